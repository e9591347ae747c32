#include "backup/BackupCripto.h"

namespace BackupCripto {

bool cifrarArquivo(const QString &, const QString &, const QByteArray &, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("Chave de backup inválida.");
    return false;
}

bool decifrarArquivo(const QString &, const QString &, const QByteArray &, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("Chave de backup inválida.");
    return false;
}

QByteArray chaveRecuperacaoDeTexto(const QString &) { return {}; }

} // namespace BackupCripto
