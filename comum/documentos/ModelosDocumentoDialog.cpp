#include "comum/documentos/ModelosDocumentoDialog.h"

#include "comum/documentos/ModelosDocumento.h"

ModelosDocumentoDialog::ModelosDocumentoDialog(QWidget *parent)
    : QDialog(parent)
{
    ModelosDocumento::garantirTabela();
    setWindowTitle(QStringLiteral("Modelos de documentos"));
}
