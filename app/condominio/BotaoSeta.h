#pragma once

#include <QPushButton>

// Botão sem texto com um triângulo cheio apontando para a esquerda (0) ou para a direita (1),
// desenhado por cima do botão comum: não depende de a fonte ter as setas.
class BotaoSeta : public QPushButton
{
    Q_OBJECT
public:
    enum Direcao { Esquerda = 0, Direita = 1 };

    explicit BotaoSeta(QWidget *parent = nullptr, int direcao = Esquerda);

    int direcao() const { return m_direcao; }

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    int m_direcao;
};
