#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Lançamentos do mês": o que cada pagador deve no mês.
class LancamentosView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit LancamentosView(QWidget *parent = nullptr);
};
