#pragma once

#include <QLayout>
#include <QList>

// O menu de cima ou de baixo em fileiras que quebram na largura da janela, em vez de uma fileira só que
// passa da borda e pede rolagem (e com a rolagem o clique caía noutra entrada). Os itens de um grupo ficam
// juntos na mesma fileira (o cabeçalho de uma seção com a primeira entrada dela); os grupos da ponta
// ("Configurações" e "Sair") ficam na ponta direita da última fileira.
// A altura conta também os itens escondidos e todas as fileiras têm a altura do item mais alto: abrir ou
// fechar uma seção, ou marcar uma entrada, não muda a altura do menu nem tira do lugar o que veio antes.
class FluxoDoMenu final : public QLayout
{
public:
    explicit FluxoDoMenu(QWidget *pai);
    ~FluxoDoMenu() override;

    // Os itens acrescentados daqui em diante formam um grupo novo; `folgaAntes` separa o grupo do anterior
    // na mesma fileira (o começo de uma seção)
    void novoGrupo(bool naPonta = false, int folgaAntes = 0);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int indice) const override;
    QLayoutItem *takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &retangulo) override;

private:
    struct Item
    {
        QLayoutItem *item;
        int grupo;
    };
    // Arruma os itens na área dada e devolve a altura usada; só move os itens quando `aplicar`.
    // `todos` conta também os escondidos (para a altura que não muda).
    int arrumar(const QRect &area, bool aplicar, bool todos) const;
    int alturaDaFileira() const;
    QList<int> largurasDosGrupos(bool todos) const;

    struct Grupo
    {
        bool naPonta;
        int folgaAntes;
    };
    QList<Item> m_itens;
    QList<Grupo> m_grupos;
};
