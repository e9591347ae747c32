#include "condominio/CondominioView.h"

// Ponto de extensão: a tela chega com a administração de condomínios.
CondominioView::CondominioView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Condomínio"), parent)
{
}
