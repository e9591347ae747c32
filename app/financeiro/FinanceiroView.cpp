#include "financeiro/FinanceiroView.h"

// Ponto de extensão: a tela chega com os repasses e o financeiro.
FinanceiroView::FinanceiroView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Financeiro"), parent)
{
}
