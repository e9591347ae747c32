/*
 * Turns the raw values of a backup version into the text the screens show, and builds the two
 * notices about photos. momentoLocal() and versao() read dates through the same helper, so both
 * convert to local time and treat unreadable input alike.
 */
#include "backup/TextosBackup.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "comum/json/OndrelJson.h"

#include <QDateTime>
#include <QDir>
#include <QtGlobal>

namespace TextosBackup {

namespace {

// A time with a zone is converted: "2026-03-05T17:30:00Z" becomes 14:30 on a computer at UTC-3.
// Without a zone it is taken as already local. Unreadable text gives an invalid QDateTime, which
// callers must test.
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
    // The quotes keep the h literal; bare, it would be read as the hour.
    return quando.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
           + quando.toString(QStringLiteral("HH'h'mm"));
}

// The division drops the remainder: 62,914,560 bytes give 61,440, while 500 give 0, raised to 1.
QString kb(qint64 bytes) { return Fmt::inteiro(qMax<qint64>(1, bytes / 1024)); }

QString versao(const QJsonObject &versao)
{
    const QDateTime quando = lerMomento(versao.value(QStringLiteral("criado_em")).toString());
    // O tamanho que o servidor diz; o que não é um inteiro de 64 bits de 0 em diante conta como 0
    const qint64 bytes = OndrelJson::naoNegativo(versao.value(QStringLiteral("tamanho"))).value_or(0);
    // The arg() with several strings replaces all markers in one pass, so a "%1" inside a server
    // value stays as text.
    return QStringLiteral("%1 às %2  ·  %3 KB  ·  %4")
        .arg(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
             quando.isValid() ? quando.toString(QStringLiteral("HH'h'mm")) : QString(), kb(bytes),
             comoMantida(versao.value(QStringLiteral("mantida_como")).toString()));
}

QString fotosForaDaNuvem(const QString &pastaDoBanco)
{
    // This text is HTML, so the path is escaped: a folder name with "&" or "<" would otherwise be
    // read as markup.
    return QStringLiteral("📷 <b>As fotos não vão para a nuvem.</b> O backup na nuvem leva o banco de dados (cadastros, "
                          "contratos, lançamentos, documentos emitidos). As fotos das vistorias, dos anúncios e dos "
                          "chamados são arquivos que ficam <b>só neste computador</b>, nas pastas <b>vistorias</b>, "
                          "<b>anuncios</b> e <b>chamados</b> dentro de <b>%1</b>. Copie essas pastas de tempos em tempos "
                          "para um pen drive ou outro disco: numa recuperação é essa cópia que traz as fotos de volta.")
        .arg(TextoPuro::escapar(QDir::toNativeSeparators(pastaDoBanco)));
}

QString fotosNaRecuperacao(const QString &pastaDoBanco)
{
    // The path goes in unescaped, so this text must be shown as plain text.
    return QStringLiteral("As fotos das vistorias, dos anúncios e dos chamados não vêm com o backup na nuvem: ele traz só "
                          "o banco de dados. Se você guardou as pastas vistorias, anuncios e chamados do computador "
                          "antigo (na pasta db dos dados do tarvelo), copie-as para %1 depois da recuperação.")
        .arg(QDir::toNativeSeparators(pastaDoBanco));
}

} // namespace TextosBackup
