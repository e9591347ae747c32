#include "crm/CrmView.h"

// Ponto de extensão: a tela chega com os interessados e as vendas.
CrmView::CrmView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Interessados"), parent)
{
}
