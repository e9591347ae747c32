#include "lancamentos/LancamentosView.h"

// Ponto de extensão: a tela chega com os lançamentos e as cobranças.
LancamentosView::LancamentosView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Lançamentos do mês"), parent)
{
}
