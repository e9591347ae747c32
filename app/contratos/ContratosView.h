#pragma once

#include "comuns/TelaBase.h"

// A ficha do contrato de locação: imóvel, partes, valores, garantia e cobranças mensais.
class ContratosView : public TelaBase
{
    Q_OBJECT
public:
    explicit ContratosView(QWidget *parent = nullptr);

    // Modo ficha (dentro de um FichaDialog, aberto pela lista)
    void usarComoFicha();
    void comecarNovo();
    void abrirContrato(int idContrato, bool alterar);
    QString tituloDaFicha() const;
    void pedirEncerrarOuReabrir(int idContrato);
    void pedirExcluir(int idContrato);
    // O contrato mostrado; 0 quando nenhum (ou um novo ainda não salvo)
    int idContrato() const;

    bool podeSair() override;

signals:
    void mudou();
};
