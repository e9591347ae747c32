#pragma once

#include <QPushButton>

class QBoxLayout;
class QLabel;

// Botão sem texto com um triângulo cheio apontando para a esquerda (0) ou para a direita (1),
// desenhado por cima do botão comum: não depende de a fonte ter as setas.
class BotaoSeta : public QPushButton
{
    Q_OBJECT
public:
    enum Direcao { Esquerda = 0, Direita = 1 };

    explicit BotaoSeta(QWidget *parent = nullptr, int direcao = Esquerda);

    int direcao() const { return m_direcao; }

    // As setas do mês com o rótulo do mês entre elas ("mesAnterior", "rotuloMes", "proximoMes"), postas no
    // fim de `linha`; quem chama liga os cliques e escreve o rótulo
    struct SetasDoMes
    {
        BotaoSeta *anterior = nullptr;
        QLabel *rotulo = nullptr;
        BotaoSeta *proximo = nullptr;
    };
    static SetasDoMes criarSetasDoMes(QWidget *pai, QBoxLayout *linha);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    int m_direcao;
};
