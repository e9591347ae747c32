#pragma once
#include "comum/mod/Mod.h"
#include "usuarios/Usuarios.h"
