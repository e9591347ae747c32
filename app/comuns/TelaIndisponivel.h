#pragma once

#include "comuns/TelaBase.h"

// Tela de uma parte do programa que ainda não chegou: diz isso ao usuário e nada mais.
class TelaIndisponivel : public TelaBase
{
    Q_OBJECT
public:
    explicit TelaIndisponivel(const QString &titulo, QWidget *parent = nullptr);

    static QString texto();
};
