#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Chamados": os pedidos de conserto nos imóveis.
class ChamadosView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit ChamadosView(QWidget *parent = nullptr);
};
