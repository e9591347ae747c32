#include "chamados/ChamadosView.h"

// Ponto de extensão: a tela chega com os chamados e o portal.
ChamadosView::ChamadosView(QWidget *parent)
    : TelaIndisponivel(QStringLiteral("Chamados"), parent)
{
}
