#include "contratos/ReajustesDialog.h"

// Ponto de extensão: a tela chega com os reajustes.
ReajustesDialog::ReajustesDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Reajustes"));
}
