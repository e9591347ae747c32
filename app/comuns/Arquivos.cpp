#include "comuns/Arquivos.h"

#include <QSaveFile>

bool Arquivos::gravarInteiro(const QString &caminho, const QByteArray &bytes, QString *erro)
{
    QSaveFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.commit())
        return true;
    if (erro)
        *erro = arquivo.errorString();
    arquivo.cancelWriting();
    return false;
}
