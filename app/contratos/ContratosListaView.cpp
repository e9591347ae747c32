#include "contratos/ContratosListaView.h"

// Ponto de extensão: a tela chega com os contratos.
ContratosListaView::ContratosListaView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Contratos"), parent)
{
}
