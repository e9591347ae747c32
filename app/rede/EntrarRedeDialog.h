#pragma once

#include <QDialog>

// Este computador pede para entrar na rede da imobiliária e espera outro computador aprovar.
// Aceito quando entrou; senão rejeitado.
class EntrarRedeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EntrarRedeDialog(QWidget *parent = nullptr);
};
