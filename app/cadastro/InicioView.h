#pragma once

#include "comuns/TelaBase.h"

class QLayout;
class QLabel;

// Tela inicial: o que está atrasado, o que vence logo e o que está pendente, um cartão por assunto.
class InicioView : public TelaBase
{
    Q_OBJECT
public:
    explicit InicioView(QWidget *parent = nullptr);

    // Refaz os cartões (também quando chegam dados de outro computador).
    void recarregar();

signals:
    // Pede à janela principal uma tela: uma legenda do menu, ou "Cobranças em atraso"
    void irPara(const QString &tela);

private:
    QLabel *m_saudacao;
    QLayout *m_grade;
    QLabel *m_vazio;
};
