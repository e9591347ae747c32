#pragma once

#include "comuns/TelaBase.h"

#include <QDate>

class QCheckBox;
class QLabel;
class QTableView;

// Tela "Fluxo de caixa" (a segunda aba do Financeiro): o dinheiro da imobiliária no mês, dia a dia, com o
// saldo e, se pedida, a previsão do que ainda entra e sai.
class FluxoCaixaView : public TelaBase
{
    Q_OBJECT
public:
    explicit FluxoCaixaView(QWidget *parent = nullptr);
    void carregar();

private:
    class Modelo;

    QDate m_mes;
    QLabel *m_rotuloMes = nullptr;
    QCheckBox *m_previsto = nullptr;
    QTableView *m_tabela = nullptr;
    Modelo *m_modelo = nullptr;
    QLabel *m_resumo = nullptr;
};
