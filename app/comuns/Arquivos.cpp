#include "comuns/Arquivos.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool Arquivos::gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro)
{
    // O temporário trocado pelo nome final tomaria o lugar de um dispositivo (ou de um canal) com esse nome
    const QFileInfo destino(caminho);
    if (destino.exists() && !destino.isFile()) {
        if (erro)
            *erro = QStringLiteral("%1 não é um arquivo comum.").arg(QDir::toNativeSeparators(caminho));
        return false;
    }
    QSaveFile arquivo(caminho);
    // O flush antes do commit: o commit sozinho não vê a escrita que parou no meio ao esvaziar o buffer
    // (disco cheio, limite de tamanho), e poria no lugar um arquivo cortado
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.flush() && arquivo.commit())
        return true;
    if (erro)
        *erro = arquivo.errorString();
    arquivo.cancelWriting();
    return false;
}
