#pragma once

#include <QDialog>

// Editor dos modelos de documento: a lista, o nome, o contexto e o texto com os campos.
class ModelosDocumentoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModelosDocumentoDialog(QWidget *parent = nullptr);
};
