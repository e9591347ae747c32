#include "comum/documentos/EmitirDocumentoDialog.h"

EmitirDocumentoDialog::EmitirDocumentoDialog(const QString &, int, const QString &titulo, Guardar, const QString &,
                                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Emitir documento — ") + titulo);
}
