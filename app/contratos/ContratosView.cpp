#include "contratos/ContratosView.h"

// Ponto de extensão: a ficha chega com os contratos.
ContratosView::ContratosView(QWidget *parent)
    : TelaBase(parent)
{
}

void ContratosView::usarComoFicha() {}
void ContratosView::comecarNovo() {}
void ContratosView::abrirContrato(int, bool) {}
QString ContratosView::tituloDaFicha() const { return QString(); }
void ContratosView::pedirEncerrarOuReabrir(int) {}
void ContratosView::pedirExcluir(int) {}
int ContratosView::idContrato() const { return 0; }
bool ContratosView::podeSair() { return true; }
