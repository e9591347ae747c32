#pragma once

#include "janela/TelaBase.h"

// Tela "Pessoas": a lista de pessoas e empresas com filtro por papel e busca.
class PessoasListaView : public TelaBase
{
    Q_OBJECT
public:
    explicit PessoasListaView(QWidget *parent = nullptr);
};
