#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Financeiro": contas a pagar e fluxo de caixa.
class FinanceiroView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit FinanceiroView(QWidget *parent = nullptr);
};
