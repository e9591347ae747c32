#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// As vistorias de um contrato (entrada, saída, intermediárias): criar, abrir no editor, o laudo e a exclusão.
class VistoriasDialog : public QDialog
{
    Q_OBJECT
public:
    VistoriasDialog(QWidget *parent, int idContrato);

    // Refaz a tabela (sem linha escolhida) e os botões
    void carregar();
    // A vistoria da linha atual; 0 sem linha ou sem célula escolhida
    int idSelecionado() const;
    void atualizarBotoes();
    // Cria a vistoria do tipo dado ("entrada", "saida", "intermediaria") e abre no editor
    void nova(const QString &tipo);
    // Abre no editor e, ao fechar, escolhe a mesma vistoria de novo
    void abrir(int idVistoria);

private:
    void emitirLaudo();
    void excluir();

    int m_idContrato = 0;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_btAbrir = nullptr;
    QPushButton *m_btLaudo = nullptr;
    QPushButton *m_btExcluir = nullptr;
};
