#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Repasses": o que repassar a cada proprietário no mês.
class RepassesView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit RepassesView(QWidget *parent = nullptr);
};
