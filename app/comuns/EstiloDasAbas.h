#pragma once

#include <QProxyStyle>

// O Fusion com uma mudança só: o painel das abas (e a aba escolhida, que se emenda nele) na cor da
// janela, não na cor dos botões. Na cor dos botões, o texto desabilitado, as dicas e os botões
// desabilitados das fichas sumiam no painel em todos os temas; na cor da janela eles têm o mesmo
// fundo do resto da tela.
class EstiloDasAbas : public QProxyStyle
{
public:
    // Sobre o estilo dado (o Fusion da partida); fica dono dele
    explicit EstiloDasAbas(QStyle *base);

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption *opcao, QPainter *p,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement elemento, const QStyleOption *opcao, QPainter *p,
                     const QWidget *widget = nullptr) const override;
};
