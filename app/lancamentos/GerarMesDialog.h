#pragma once

#include "lancamentos/SemPagador.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class PropostasDoMes;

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

    // Quem lança os marcados (a tela do mês): chamada em "Lançar os marcados" com o diálogo ainda à vista, que
    // mostra o cursor de espera e o andamento enquanto a gravação anda; depois o diálogo fecha como aceito
    using Gravacao = std::function<void(const QList<Lancamentos::Proposta> &marcadas,
                                        const std::function<void(int feitas, int total)> &andamento)>;
    void definirGravacao(Gravacao gravacao) { m_gravacao = std::move(gravacao); }
    void accept() override;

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
    QTableView *m_tabela = nullptr;
    PropostasDoMes *m_modelo = nullptr;
    QLabel *m_contagem = nullptr;
    QPushButton *m_lancar = nullptr;
    QProgressBar *m_andamento = nullptr;
    QDialogButtonBox *m_botoes = nullptr;
    Gravacao m_gravacao;
    bool m_gravando = false;
    QLabel *m_reajustes = nullptr;
    QLabel *m_semPagador = nullptr; // as unidades de condomínio que ficam sem lançar, sem quem pague
    QPushButton *m_abrirReajustes = nullptr;

    // O aviso dos reajustes do mês ainda não aplicados (o aluguel deles sairia com o valor antigo)
    void mostrarSemPagador(const QList<Lancamentos::SemPagador> &semPagador);
    void atualizarReajustes();
    void abrirReajustes();
    // A janela do tamanho das colunas (o "Valor" sempre inteiro), dentro da tela
    void dimensionar();
    // "Lançando 1.742 de 3.397...": o %v e o %m da barra saem sem o ponto dos milhares
    void textoDoAndamento();
};
