#include "documentos/DocumentosTarvelo.h"

#include "comuns/TelaIndisponivel.h"

#include <QMessageBox>

// Ponto de extensão: os contextos e modelos chegam com o subsistema de documentos.
void DocumentosTarvelo::configurar() {}

// Ponto de extensão: a emissão de documentos chega com o subsistema de documentos.
void DocumentosTarvelo::emitir(QWidget *pai, const QString &, int, const QString &titulo)
{
    QMessageBox::information(pai, QStringLiteral("Emitir documento — ") + titulo, TelaIndisponivel::texto());
}

QString DocumentosTarvelo::tituloDoContrato(int idContrato) { return QStringLiteral("Contrato %1").arg(idContrato); }

QString DocumentosTarvelo::tituloDoLancamento(int idLancamento)
{
    return QStringLiteral("Lançamento %1").arg(idLancamento);
}
