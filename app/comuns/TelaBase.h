#pragma once

#include <QWidget>

class QHBoxLayout;

// Base de toda tela mostrada na área de conteúdo da janela principal.
class TelaBase : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Pode-se sair desta tela agora? Fichas com mudanças não salvas perguntam.
    virtual bool podeSair() { return true; }
    // A fileira de botões da ficha, ou nenhuma; quem hospeda a ficha acrescenta ali o seu botão.
    virtual QHBoxLayout *barraDeBotoes() { return nullptr; }
};
