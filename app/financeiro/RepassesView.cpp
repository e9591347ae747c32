#include "financeiro/RepassesView.h"

// Ponto de extensão: a tela chega com os repasses e o financeiro.
RepassesView::RepassesView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Repasses"), parent)
{
}
