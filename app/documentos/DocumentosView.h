#pragma once

#include "comuns/TelaIndisponivel.h"

// Tela "Documentos": os documentos emitidos, por contexto e registro.
class DocumentosView : public TelaIndisponivel
{
    Q_OBJECT
public:
    explicit DocumentosView(QWidget *parent = nullptr);
};
