#pragma once

#include <QProxyStyle>

// O controle com o foco do teclado marcado com um anel de duas cores: a de texto que mais se destaca do
// fundo dele (a letra do botão no botão, o texto da janela em volta das caixas de marcar, o texto da
// seleção numa linha selecionada) e, por dentro, a que mais se destaca dela. No Fusion a marca sai na cor
// da seleção escurecida, que some na face dos botões de quase todos os temas: quem anda com Tab não via
// onde estava. A letra da tecla Alt dos botões preparados (TecladoDaTela) sai sublinhada. Em toda lista e
// tabela Tab sai dela para o controle seguinte (as setas andam nas células; o editor aberto numa célula
// segue com Tab para a próxima). Toda parada do Tab se vê: o botão com folha de estilo própria também leva o
// anel, a área de rolagem (que não mostra foco) não é parada, e o controle que ganha o foco pelo teclado
// dentro dela entra à vista.
class FocoVisivel : public QProxyStyle
{
public:
    // Sobre o estilo dado; fica dono dele
    explicit FocoVisivel(QStyle *base);

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcao, QPainter *p,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement elemento, const QStyleOption *opcao, QPainter *p,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl controle, const QStyleOptionComplex *opcao, QPainter *p,
                            const QWidget *widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;

    // O estilo do programa (o Fusion com as abas na cor da janela e o foco à vista) na aplicação, quando
    // ela ainda não o tem
    static void usarNaAplicacao();
};
