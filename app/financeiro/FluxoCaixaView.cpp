#include "financeiro/FluxoCaixaView.h"

FluxoCaixaView::FluxoCaixaView(QWidget *parent)
    : TelaBase(parent),
      m_mes(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
{
}

void FluxoCaixaView::carregar() {}
