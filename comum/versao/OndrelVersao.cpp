#include "comum/versao/OndrelVersao.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QVersionNumber>

namespace OndrelVersao {

namespace {
const char *const kSiteDeFabrica = "https://downloads.ondreltec.com.br";
}

QString enderecoDeFabrica() { return QString::fromLatin1(kSiteDeFabrica); }

QString enderecoDoSite()
{
    const QString doAmbiente = qEnvironmentVariable("ONDREL_DOWNLOADS");
    return doAmbiente.isEmpty() ? enderecoDeFabrica() : doAmbiente;
}

QString plataforma()
{
    const QString tipo = QSysInfo::productType();
    if (tipo == QLatin1String("macos") || tipo == QLatin1String("osx"))
        return QStringLiteral("mac");
    if (tipo == QLatin1String("windows"))
        return QStringLiteral("windows");
    return QStringLiteral("linux");
}

QString enderecoDaUltima(const Programa &programa)
{
    return enderecoDoSite() + QStringLiteral("/baixar/") + programa.nomeDownload + QStringLiteral("/ultima-")
           + plataforma() + QStringLiteral(".json");
}

bool eMaisNova(const QString &versao, const QString &atual)
{
    const QVersionNumber nova = QVersionNumber::fromString(versao.trimmed());
    const QVersionNumber minha = QVersionNumber::fromString(atual.trimmed());
    if (nova.isNull() || minha.isNull())
        return false;
    return QVersionNumber::compare(nova, minha) > 0;
}

QString caminhoDoAtualizador()
{
    const QString exe = plataforma() == QLatin1String("windows") ? QStringLiteral("instalador.exe")
                                                                  : QStringLiteral("instalador");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instalador/") + exe;
}

} // namespace OndrelVersao
