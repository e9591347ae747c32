#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// O lado esquerdo da tela dos imóveis: a busca, a árvore de prédios/condomínios/loteamentos com as
// unidades, e os botões de cadastrar. A árvore só é montada quando aparece (a ficha dentro de um
// diálogo esconde este lado e nunca paga por ela).
class ImoveisArvore : public QWidget
{
    Q_OBJECT
public:
    // O que um nó é: 0 o nó dos avulsos, 1 uma unidade, 2 um grupo
    enum Tipo { Avulsos = 0, Unidade = 1, Grupo = 2 };

    explicit ImoveisArvore(QWidget *parent = nullptr);

    // Monta de novo (já, se visível; senão ao aparecer)
    void carregar();
    // Marca o nó sem avisar (o escolhido volta a ser marcado a cada montagem)
    void marcar(Tipo tipo, int id);
    void desmarcar();
    bool mostrandoInativos() const;
    void permitirNovos(bool permitir);

signals:
    void escolheu(ImoveisArvore::Tipo tipo, int id);
    void pediuNovoImovel();
    void pediuNovoGrupo();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void montar();
    void marcarNaArvore();
    void mudouNaArvore();

    QLineEdit *m_busca = nullptr;
    QCheckBox *m_inativos = nullptr;
    QTreeWidget *m_arvore = nullptr;
    QPushButton *m_novoImovel = nullptr;
    QPushButton *m_novoGrupo = nullptr;
    bool m_pendente = true;
    Tipo m_tipoMarcado = Avulsos;
    int m_idMarcado = 0;
};
