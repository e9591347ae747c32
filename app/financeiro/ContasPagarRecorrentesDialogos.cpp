#include "financeiro/ContasPagarView.h"

void ContasPagarView::recorrentes() {}
void ContasPagarView::repassesDoMes() {}
