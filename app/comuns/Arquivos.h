#pragma once

#include <QByteArray>
#include <QString>

// Gravação de arquivos inteiros.
namespace Arquivos {

// Grava os bytes por um nome temporário e só no fim troca pelo nome pedido: ou o arquivo fica
// inteiro, ou o que já existia com o mesmo nome continua como estava. Falso quando não gravou, com
// o motivo do sistema em erro (o texto do arquivo, antes de a gravação ser desfeita).
bool gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro = nullptr);

} // namespace Arquivos
