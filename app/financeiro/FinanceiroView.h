#pragma once

#include "comuns/TelaBase.h"

class ContasPagarView;
class FluxoCaixaView;
class QTabWidget;

// Tela "Financeiro": as contas a pagar e o fluxo de caixa, em duas abas.
class FinanceiroView : public TelaBase
{
    Q_OBJECT
public:
    explicit FinanceiroView(QWidget *parent = nullptr);
    bool podeSair() override;

private:
    QTabWidget *m_abas = nullptr;
    ContasPagarView *m_contas = nullptr;
    FluxoCaixaView *m_fluxo = nullptr;
};
