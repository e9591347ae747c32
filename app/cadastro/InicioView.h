#pragma once

#include "janela/TelaBase.h"

// Tela inicial: o que está atrasado, o que vence logo e o que está pendente.
class InicioView : public TelaBase
{
    Q_OBJECT
public:
    explicit InicioView(QWidget *parent = nullptr);

signals:
    // Pede à janela principal uma tela: uma legenda do menu, ou "Cobranças em atraso"
    void irPara(const QString &tela);
};
