#pragma once

#include "comuns/TelaBase.h"

#include <QDate>

// Tela "Fluxo de caixa" (a segunda aba do Financeiro): o dinheiro da imobiliária no mês, dia a dia, com o
// saldo e, se pedida, a previsão do que ainda entra e sai.
class FluxoCaixaView : public TelaBase
{
    Q_OBJECT
public:
    explicit FluxoCaixaView(QWidget *parent = nullptr);
    void carregar();

private:
    QDate m_mes;
};
