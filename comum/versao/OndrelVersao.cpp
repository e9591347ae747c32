#include "comum/versao/OndrelVersao.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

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

namespace {

// Os números de uma versão: só dígitos separados por pontos ("0.0.25"), sem nada antes, depois ou no meio; a
// que não é assim não é versão nenhuma. Cada número sem os zeros da frente, para comparar pelo tamanho
std::optional<QStringList> numerosDaVersao(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("\\A[0-9]+(\\.[0-9]+)*\\z"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    QStringList numeros = t.split(QLatin1Char('.'));
    for (QString &n : numeros) {
        while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
            n.remove(0, 1);
    }
    // Os zeros do fim não fazem outra versão: 0.0.24.0 é a 0.0.24
    while (numeros.size() > 1 && numeros.last() == QLatin1String("0"))
        numeros.removeLast();
    return numeros;
}

} // namespace

bool eMaisNova(const QString &versao, const QString &atual)
{
    const std::optional<QStringList> nova = numerosDaVersao(versao);
    const std::optional<QStringList> minha = numerosDaVersao(atual);
    if (!nova || !minha)
        return false;
    // Número a número; o que falta vale 0. Dois números pelos dígitos: o de mais dígitos é maior
    for (qsizetype i = 0; i < qMax(nova->size(), minha->size()); ++i) {
        const QString a = nova->value(i, QStringLiteral("0"));
        const QString b = minha->value(i, QStringLiteral("0"));
        if (a.size() != b.size())
            return a.size() > b.size();
        if (a != b)
            return a > b;
    }
    return false;
}

QString caminhoDoAtualizador()
{
    const QString exe = plataforma() == QLatin1String("windows") ? QStringLiteral("instalador.exe")
                                                                  : QStringLiteral("instalador");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instalador/") + exe;
}

} // namespace OndrelVersao
