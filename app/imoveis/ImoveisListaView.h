#pragma once

#include "janela/TelaBase.h"

// Tela "Imóveis": unidades agrupadas sob prédio, condomínio ou loteamento.
class ImoveisListaView : public TelaBase
{
    Q_OBJECT
public:
    explicit ImoveisListaView(QWidget *parent = nullptr);

signals:
    // Ao fim de cada recarga da lista
    void listaMudou();
};
