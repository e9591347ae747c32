#include "backup/TextosBackup.h"

#include <QDateTime>
#include <QtGlobal>

namespace TextosBackup {

namespace {

QDateTime lerMomento(const QString &iso)
{
    const QDateTime quando = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    return quando.isValid() ? quando.toLocalTime() : QDateTime();
}

QString comoMantida(const QString &codigo)
{
    if (codigo == QLatin1String("diaria"))
        return QStringLiteral("diária");
    if (codigo == QLatin1String("mais_recente"))
        return QStringLiteral("a mais recente");
    // "semanal" e "mensal" já se escrevem assim; um código novo do servidor aparece como veio
    return codigo;
}

} // namespace

QString momentoLocal(const QString &iso)
{
    const QDateTime quando = lerMomento(iso);
    if (!quando.isValid())
        return QString();
    return quando.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
           + quando.toString(QStringLiteral("HH'h'mm"));
}

QString versao(const QJsonObject &versao)
{
    const QDateTime quando = lerMomento(versao.value(QStringLiteral("criado_em")).toString());
    const qint64 bytes = qint64(versao.value(QStringLiteral("tamanho")).toDouble());
    const qint64 kb = qMax<qint64>(1, bytes / 1024);
    return QStringLiteral("%1 às %2  ·  %3 KB  ·  %4")
        .arg(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
             quando.isValid() ? quando.toString(QStringLiteral("HH'h'mm")) : QString(), QString::number(kb),
             comoMantida(versao.value(QStringLiteral("mantida_como")).toString()));
}

} // namespace TextosBackup
