#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Informe para o IR": os informes anuais de aluguéis e a DIMOB.
class InformeIrView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit InformeIrView(QWidget *parent = nullptr);
};
