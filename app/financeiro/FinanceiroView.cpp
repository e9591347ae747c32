#include "financeiro/FinanceiroView.h"

FinanceiroView::FinanceiroView(QWidget *parent)
    : TelaBase(parent)
{
}

bool FinanceiroView::podeSair() { return true; }
