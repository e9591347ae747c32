#pragma once

#include "comuns/TelaBase.h"

// Tela "Nota fiscal": as notas de serviço de cada emissor.
class NfseView : public TelaBase
{
    Q_OBJECT
public:
    explicit NfseView(QWidget *parent = nullptr);

    bool escolherCondominio(int grupoEmissor);
    void configurar();
    void testarCertificado();

private:
    int m_emissor = 0;
};
