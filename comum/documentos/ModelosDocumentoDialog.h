#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class EditorDeModelo;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;

// Editor dos modelos de documento: a lista, o nome, o contexto e o texto com os campos.
// Só mostra até "Editar"; sair de um modelo alterado pergunta antes. Não conhece o produto:
// contextos, campos e cabeçalhos vêm do Produto do motor.
class ModelosDocumentoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModelosDocumentoDialog(QWidget *parent = nullptr);

public Q_SLOTS:
    // Fecha só quando nada se perde (Fechar, o X da janela e Esc passam por aqui)
    void reject() override;

private:
    void montarJanela();
    void marcarAlterado();
    void aplicarModoEdicao();
    void carregarLista(int idSelecionar);
    void mostrarModelo(int id);
    void atualizarMenuCampos();
    void novo();
    void duplicar();
    void excluir();
    bool salvar();
    bool confirmarDescarte();
    void inserirLogomarca();
    void inserirCabecalho(int indice);
    void colocarCabecalho(const QList<QString> &linhas);
    bool removerCabecalho();

    void trocouDeModelo(QListWidgetItem *atual, QListWidgetItem *anterior);
    void alternarNegrito();
    void alternarItalico();
    void alternarSublinhado();
    void alinhar(Qt::Alignment alinhamento);
    void escolherTamanho(int indice);
    QString textoDoItem(const QString &nome, const QString &contexto) const;

    QListWidget *m_lista = nullptr;
    QLineEdit *m_nome = nullptr;
    QComboBox *m_contexto = nullptr;
    EditorDeModelo *m_editor = nullptr;
    QToolButton *m_botaoCampo = nullptr;
    QToolButton *m_botaoLogo = nullptr;
    QToolButton *m_botaoCabecalho = nullptr;
    QComboBox *m_tamanho = nullptr;
    QPushButton *m_editar = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_duplicar = nullptr;
    QPushButton *m_excluir = nullptr;
    // Os onze que só valem editando: N I S, os quatro alinhamentos, o tamanho, campo, logomarca, cabeçalho
    QList<QWidget *> m_deEdicao;

    bool m_emEdicao = false;
    int m_idAtual = 0;
    bool m_alterado = false;
    bool m_carregando = false;
};
