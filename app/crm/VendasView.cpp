#include "crm/VendasView.h"

// Ponto de extensão: a tela chega com os interessados e as vendas.
VendasView::VendasView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Vendas"), parent)
{
}
