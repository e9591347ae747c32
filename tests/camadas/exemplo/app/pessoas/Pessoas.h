#pragma once
#include "usuarios/Usuarios.h"
#include "imoveis/Imoveis.h"
