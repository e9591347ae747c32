#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Cobranças": o que está em aberto e em atraso, e o recebimento.
class CobrancasView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit CobrancasView(QWidget *parent = nullptr);

    // Passa a mostrar as cobranças em aberto e atrasadas de todos os meses
    void mostrarAtrasados();
};
