#include "documentos/DocumentosTarvelo.h"

#include "comuns/TelaIndisponivel.h"

#include <QMessageBox>

// Ponto de extensão: a emissão de documentos chega com o diálogo de emissão.
void DocumentosTarvelo::emitir(QWidget *pai, const QString &, int, const QString &titulo)
{
    QMessageBox::information(pai, QStringLiteral("Emitir documento — ") + titulo, TelaIndisponivel::texto());
}
