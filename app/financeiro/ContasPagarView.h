#pragma once

#include "comuns/TelaBase.h"

#include "financeiro/ContasPagar.h"

#include <QDate>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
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
    // A conta carregada com o id; nula quando não está na lista
    const ContasPagar::Conta *contaDaLista(int id) const;
    void totais(double aPagar, double vencidas, double pago);
    void duploClique();

    // Ajudas do editor da conta
    static void mostrarFavorecido(QLabel *nome, int idPessoa, QLabel *dados);
    static void mostrarImovel(QLabel *rotulo, int idImovel, const ContasPagar::Conta &conta, QCheckBox *desconto,
                              bool deRepasse, QComboBox *tipoDesconto);
    static int contratoAtivoDoImovel(int idImovel);

    QDate m_mes;
    QList<ContasPagar::Conta> m_contas;

    QComboBox *m_situacao = nullptr;
    QComboBox *m_categoria = nullptr;
    QLabel *m_rotuloMes = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_totais = nullptr;
    QPushButton *m_nova = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_pagar = nullptr;
    QPushButton *m_desfazer = nullptr;
    QPushButton *m_comprovante = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_recorrentes = nullptr;
    QPushButton *m_repasses = nullptr;
};
