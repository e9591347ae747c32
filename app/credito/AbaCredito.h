#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// A aba "Crédito" da ficha da pessoa: as consultas de crédito guardadas e uma consulta nova.
class AbaCredito : public QWidget
{
    Q_OBJECT
public:
    explicit AbaCredito(QWidget *parent = nullptr);

    // A pessoa cujas consultas a aba mostra (recarrega na hora)
    void definirPessoa(int idPessoa);
    // Refaz a lista, a explicação e o estado dos botões
    void carregar();
    // "Consultar crédito (SPC)..."
    void consultar();
    // "Ver o resultado..." e o clique duplo numa linha
    void abrirSelecionada();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // A tabela nasce quando a aba aparece: a ficha da pessoa não ganha outra tabela antes de mostrar a aba
    void criarTabela();
    void preencherTabela();

    int m_idPessoa = 0;
    QLabel *m_explicacao = nullptr;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_consultar = nullptr;
    QPushButton *m_ver = nullptr;
};
