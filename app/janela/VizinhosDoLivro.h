#pragma once

#include "lancamentos/GerarMesDialog.h"

// O que o livro pede aos contratos (os reajustes do mês, no "Gerar o mês"), montado aqui, onde os dois se
// enxergam. A partida entrega; os testes também.
namespace VizinhosDoLivro {

GerarMesDialog::ReajustesDoMes reajustesDoMes();

} // namespace VizinhosDoLivro
