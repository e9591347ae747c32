#include "lancamentos/CobrancasView.h"

// Ponto de extensão: a tela chega com os lançamentos e as cobranças.
CobrancasView::CobrancasView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Cobranças"), parent)
{
}

void CobrancasView::mostrarAtrasados() {}
