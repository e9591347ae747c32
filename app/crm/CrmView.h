#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Interessados": quem procura imóvel, o funil e as visitas.
class CrmView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit CrmView(QWidget *parent = nullptr);
};
