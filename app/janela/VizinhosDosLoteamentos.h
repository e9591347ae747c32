#pragma once

#include "loteamentos/LoteamentosTela.h"

// O que a ficha do lote pede a Interessados e a Vendas (que enxergam os loteamentos, e não o contrário),
// montado aqui, onde todos se enxergam. A partida os entrega; os testes também.
namespace VizinhosDosLoteamentos {

LoteamentosTela::Vizinhos dasFichas();

} // namespace VizinhosDosLoteamentos
