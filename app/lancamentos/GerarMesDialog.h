#pragma once

#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Gerar o mês": as propostas da competência para conferir, marcadas; o vencimento das cotas.
class GerarMesDialog : public QDialog
{
    Q_OBJECT
public:
    // Os reajustes anuais do mês, que são dos contratos (que usam o livro: a inclusão de volta fecharia um ciclo).
    // A partida entrega; sem as funções o diálogo não fala de reajustes
    struct ReajustesDoMes
    {
        std::function<int(const QDate &mes)> pendentes;               // quantos ainda por aplicar no mês
        std::function<void(QWidget *pai, const QDate &mes)> abrir;    // a tela dos reajustes do mês, modal
    };
    static void definirReajustes(ReajustesDoMes reajustes);

    explicit GerarMesDialog(const QString &competencia, QWidget *parent = nullptr);

    // Grava a escolha do vencimento das cotas e refaz a lista, tudo marcado de novo
    void preencher();
    const QList<Lancamentos::Proposta> &propostas() const { return m_propostas; }
    // As propostas marcadas, na ordem das linhas
    QList<Lancamentos::Proposta> marcadas() const;
    void atualizarContagem();

private:
    QString m_competencia;
    QList<Lancamentos::Proposta> m_propostas;
    QRadioButton *m_seguinte = nullptr;
    QRadioButton *m_proprio = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_contagem = nullptr;
    QPushButton *m_lancar = nullptr;
    QLabel *m_reajustes = nullptr;
    QPushButton *m_abrirReajustes = nullptr;

    // O aviso dos reajustes do mês ainda não aplicados (o aluguel deles sairia com o valor antigo)
    void atualizarReajustes();
    void abrirReajustes();
    // A janela do tamanho das colunas (o "Valor" sempre inteiro), dentro da tela
    void dimensionar();
};
