#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Anúncios": os imóveis publicados na vitrine e no portal.
class AnunciosView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit AnunciosView(QWidget *parent = nullptr);
};
