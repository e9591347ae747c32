#pragma once

#include "pessoas/Pessoas.h"
