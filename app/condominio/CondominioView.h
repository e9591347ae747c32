#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Condomínio": as cotas e as despesas de cada condomínio.
class CondominioView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit CondominioView(QWidget *parent = nullptr);
};
