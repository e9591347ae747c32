#include "documentos/DocumentosTarvelo.h"

// Ponto de extensão: os contextos e modelos chegam com o subsistema de documentos.
void DocumentosTarvelo::configurar() {}

QString DocumentosTarvelo::tituloDoContrato(int idContrato) { return QStringLiteral("Contrato %1").arg(idContrato); }

QString DocumentosTarvelo::tituloDoLancamento(int idLancamento)
{
    return QStringLiteral("Lançamento %1").arg(idLancamento);
}
