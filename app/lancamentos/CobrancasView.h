#pragma once

#include "comuns/TelaBase.h"

#include <QDate>

class BotaoSeta;
class CobrancasLista;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Tela "Cobranças": o que falta receber (com os dias de atraso e a multa e os juros de hoje) e o que
// entrou no mês; dela saem o recebimento, o recibo, a fatura do mês e os documentos do lançamento.
class CobrancasView : public TelaBase
{
    Q_OBJECT
public:
    explicit CobrancasView(QWidget *parent = nullptr);

    // Lê de novo a tabela, os cabeçalhos, o mês e a linha dos totais
    void carregar();
    void atualizarBotoes();
    // Um mês só à vista: sempre em Recebidos; em Em aberto, a não ser com "Todos em aberto"
    bool porMes() const;
    void mudarMes(int n);
    // O id do lançamento da linha escolhida; 0 sem nenhuma
    int idSelecionado() const;
    // Passa a mostrar as cobranças em aberto e atrasadas de todos os meses
    void mostrarAtrasados();

    void recibo();
    void receber();
    void desfazerRecebimento();

    // "março de 2026"
    static QString textoDoMes(const QDate &mes);

private:
    bool modoAberto() const;
    void fatura();
    void documento();
    void duploClique();

    QComboBox *m_modo = nullptr;
    BotaoSeta *m_anterior = nullptr;
    BotaoSeta *m_proximo = nullptr;
    QLabel *m_rotuloMes = nullptr;
    QPushButton *m_todos = nullptr;
    QCheckBox *m_soAtraso = nullptr;
    QLineEdit *m_busca = nullptr;
    QTableView *m_tabela = nullptr;
    CobrancasLista *m_modelo = nullptr;
    QLabel *m_totais = nullptr;
    QPushButton *m_receber = nullptr;
    QPushButton *m_recibo = nullptr;
    QPushButton *m_fatura = nullptr;
    QPushButton *m_documento = nullptr;
    QPushButton *m_desfazer = nullptr;
    QDate m_mes;
};
