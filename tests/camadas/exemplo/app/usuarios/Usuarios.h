#pragma once
#include "banco/DbLocal.h"
#include "comuns/Fmt.h"
