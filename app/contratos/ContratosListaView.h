#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Contratos": a lista dos contratos de locação.
class ContratosListaView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit ContratosListaView(QWidget *parent = nullptr);
};
