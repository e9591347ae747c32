#pragma once
#include "comum/mod/Outro.h"
#include "banco/DbLocal.h"
