#pragma once

#include "comuns/TelaBase.h"

#include "financeiro/ContasPagar.h"

#include <QDate>
#include <QList>
#include <QString>

class QTableWidgetItem;

// Tela "Contas a pagar" (a primeira aba do Financeiro): as contas do mês, os filtros, os totais e os botões.
class ContasPagarView : public TelaBase
{
    Q_OBJECT
public:
    explicit ContasPagarView(QWidget *parent = nullptr);

    void carregar();
    void atualizarBotoes();
    void mudarMes(int meses);
    int idSelecionado() const;
    // O primeiro dia do mês mostrado
    QDate mesMostrado() const { return m_mes; }

    // Diálogos das contas
    void editar(int id);
    void pagar();
    void desfazer();
    void comprovante();
    void excluir();

    // Diálogos das recorrentes e das contas dos repasses do mês
    void recorrentes();
    void repassesDoMes();

    // O texto de dinheiro e a célula das tabelas do Financeiro
    static QString dinheiro(double valor);
    static QTableWidgetItem *itemDeTabela(const QString &texto, bool alinhado = false);

private:
    QDate m_mes;
    QList<ContasPagar::Conta> m_contas;
};
