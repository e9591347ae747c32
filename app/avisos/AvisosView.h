#pragma once

class QWidget;

// As janelas dos avisos fora das passadas automáticas.
class AvisosView
{
public:
    AvisosView() = delete;

    // Uma vez por dia, no horário de trabalho: oferece reenviar o que falhou
    static void checagemDiaria(QWidget *parent);
};
