#pragma once

#include "comuns/TelaBase.h"

#include <QList>

class ModeloListaPessoas;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Tela "Pessoas": a lista de pessoas e empresas com filtro por papel e busca; abre a ficha
// num diálogo e inativa, reativa e exclui pela ficha.
class PessoasListaView : public TelaBase
{
    Q_OBJECT
public:
    explicit PessoasListaView(QWidget *parent = nullptr);

    void carregar();
    void ordenarPor(int coluna);
    void atualizarBotoes();
    int idSelecionado() const;
    bool selecionadoAtivo() const;
    void selecionar(int id);
    void abrirFicha(int id, bool liberar);

protected:
    bool eventFilter(QObject *observado, QEvent *evento) override;

private:
    void darEspacoAoConteudo();
    void exibir();
    void emitirDocumento();
    void inativar();
    void excluir();

    int ordemColuna = 0;
    bool ordemDecrescente = false;
    // As colunas cuja largura o usuário escolheu arrastando o cabeçalho (lembradas): essas ficam
    bool arrastandoCabecalho = false;
    QList<int> larguraDoUsuario;

    QLineEdit *busca = nullptr;
    QCheckBox *mostrarInativas = nullptr;
    QComboBox *filtroPapel = nullptr;
    QTableView *tabela = nullptr;
    ModeloListaPessoas *modelo = nullptr;
    QLabel *contagem = nullptr;
    QPushButton *btNova = nullptr;
    QPushButton *btExibir = nullptr;
    QPushButton *btAlterar = nullptr;
    QPushButton *btDocumento = nullptr;
    QPushButton *btInativar = nullptr;
    QPushButton *btExcluir = nullptr;
};
