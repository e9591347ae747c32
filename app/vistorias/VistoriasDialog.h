#pragma once

#include <QDialog>

// As vistorias de um contrato (entrada, saída, intermediárias).
class VistoriasDialog : public QDialog
{
    Q_OBJECT
public:
    VistoriasDialog(QWidget *parent, int idContrato);
};
