#pragma once

#include "comuns/TelaBase.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class LinhasDoMes;

// Tela "Lançamentos do mês": o que cada pagador deve no mês, os totais, a geração do mês e os avulsos. As linhas
// vêm do livro numa leitura só e a tabela as lê por um QAbstractTableModel (sem um item por célula).
class LancamentosView : public TelaBase
{
    Q_OBJECT
public:
    explicit LancamentosView(QWidget *parent = nullptr);

    void carregar();
    void atualizarBotoes();
    QString competencia() const;
    void irParaMes(int delta);
    int idSelecionado() const;

    void gerarOMes();
    void novoLancamento();
    void alterarLancamento();
    bool editarLancamento(int id);
    void cancelarLancamento();
    void excluirLancamento();

private:
    void aoClicarDuasVezes();

    QComboBox *m_mes = nullptr;
    QSpinBox *m_ano = nullptr;
    QLabel *m_resumo = nullptr;
    QTableView *m_tabela = nullptr;
    LinhasDoMes *m_modelo = nullptr;
    QPushButton *m_gerar = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_excluir = nullptr;
};
