#pragma once

#include <QString>

// O que os diálogos da assinatura leem do banco (as telas não rodam SQL)
namespace Assinatura::Interno {

// O documento guardado: nome do arquivo, contexto e registro; falso quando não há a linha
bool lerDocumento(qint64 idDocumento, QString *nomeArquivo, QString *contexto, qint64 *idRegistro);

} // namespace Assinatura::Interno
