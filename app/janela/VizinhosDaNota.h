#pragma once

#include "nfse/Nfse.h"

// O que as linhas da nota fiscal pedem ao livro, aos imóveis e às vendas, montado aqui, onde todos se
// enxergam. A partida os entrega; os testes e as medições também.
namespace VizinhosDaNota {

Nfse::Vizinhos dasLinhas();

} // namespace VizinhosDaNota
