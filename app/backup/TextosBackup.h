#pragma once

#include <QJsonObject>
#include <QString>

// Os textos das telas do backup na nuvem que mais de uma tela mostra.
namespace TextosBackup {

// Um momento ISO 8601 (milissegundos opcionais) na hora deste computador: "05/03/2026 às 14h30";
// vazio quando não dá para ler
QString momentoLocal(const QString &iso);

// A linha de uma versão guardada: "%1 às %2  ·  %3 KB  ·  %4" (data, hora, tamanho em KB, no
// mínimo 1, e como a versão é mantida)
QString versao(const QJsonObject &versao);

} // namespace TextosBackup
