#pragma once
#include "pessoas/Pessoas.h"
#include "janela/MainWindow.h"
