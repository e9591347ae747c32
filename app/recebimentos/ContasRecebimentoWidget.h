#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// As contas de recebimento de um grupo (a imobiliária é o grupo 0), com os botões de cada uma.
class ContasRecebimentoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ContasRecebimentoWidget(int idGrupo, QWidget *parent = nullptr);

    // Relê a tabela, a linha da conta das cobranças e os botões
    void carregar();
    // Liga, desliga e nomeia os botões para a conta escolhida
    void atualizarBotoes();
    // O id da conta da linha atual, 0 sem linha
    int idSelecionado() const;

signals:
    void mudou();

private:
    void novaConta();
    void alterar();
    void tornarPadrao();
    void alternarAtiva();
    void baixaAutomatica();

    int m_idGrupo;
    QTableWidget *m_tabela;
    QLabel *m_nasCobrancas;
    QPushButton *m_nova;
    QPushButton *m_alterar;
    QPushButton *m_padrao;
    QPushButton *m_ativa;
    QPushButton *m_baixa;
};
