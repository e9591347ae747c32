#include "informes/InformeIrView.h"

// Ponto de extensão: a tela chega com os informes de imposto de renda.
InformeIrView::InformeIrView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Informe para o IR"), parent)
{
}
