#pragma once

#include "documentos/DocumentosView.h"
#include "documentos/ValoresDocumento.h"

// O que os documentos pedem aos subsistemas de cima (imóveis, lançamentos, vendas, pessoas, assinatura),
// montado aqui, onde todos se enxergam. A partida e a janela principal os entregam; os testes também.
namespace VizinhosDosDocumentos {

ValoresDocumento::Vizinhos dosValores();
DocumentosView::Vizinhos daTela();

} // namespace VizinhosDosDocumentos
