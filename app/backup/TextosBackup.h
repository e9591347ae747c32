#pragma once

#include <QJsonObject>
#include <QString>

// Os textos das telas do backup na nuvem que mais de uma tela mostra.
namespace TextosBackup {

// Um momento ISO 8601 (milissegundos opcionais) na hora deste computador: "05/03/2026 às 14h30";
// vazio quando não dá para ler
QString momentoLocal(const QString &iso);

// Um tamanho em KB, no mínimo 1, com os milhares agrupados: "61.440"
QString kb(qint64 bytes);

// A linha de uma versão guardada: "%1 às %2  ·  %3 KB  ·  %4" (data, hora, tamanho em KB, no
// mínimo 1, e como a versão é mantida)
QString versao(const QJsonObject &versao);

// As fotos (das vistorias, dos anúncios e dos chamados) são arquivos ao lado do banco, e o backup na nuvem
// leva só o banco. Onde elas ficam, dada a pasta do banco (a pasta "db" da pasta de dados): para a janela
// do backup (HTML, com a pasta escapada) e para a recuperação (texto puro)
QString fotosForaDaNuvem(const QString &pastaDoBanco);
QString fotosNaRecuperacao(const QString &pastaDoBanco);

} // namespace TextosBackup
