#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Vendas": as vendas com intermediação da imobiliária.
class VendasView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit VendasView(QWidget *parent = nullptr);
};
