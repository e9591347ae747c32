#include "comum/cofre/TokenNoCofre.h"

#include "comum/cofre/Cofre.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace TokenNoCofre {

namespace {
struct Config
{
    QString servico = QStringLiteral("ondrel");
    QString pasta;
    std::function<QString()> leitor;
    std::function<void(const QString &)> escritor;
    std::optional<QString> emMemoria;
};
Config &config()
{
    static Config c;
    return c;
}
QString pastaConfigurada()
{
    const QString &p = config().pasta;
    return p.isEmpty() ? QCoreApplication::applicationDirPath() : p;
}
} // namespace

void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor,
                std::function<void(const QString &)> escritor)
{
    config() = Config{servico, pastaDeDados, std::move(leitor), std::move(escritor), std::nullopt};
}

QString servico() { return config().servico; }

QString codigoDaPasta(const QString &pastaDeDados)
{
    const QFileInfo info(pastaDeDados);
    QString caminho = info.canonicalFilePath();
    if (caminho.isEmpty())
        caminho = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(caminho.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

QString codigoDaPasta() { return codigoDaPasta(pastaConfigurada()); }

QString conta() { return QStringLiteral("token_api@") + codigoDaPasta(); }

QString ler()
{
    Config &c = config();
    if (c.emMemoria)
        return *c.emMemoria;

    // O banco primeiro: quando tem token, é um token novo (ou o sistema não tem cofre).
    const QString doBanco = c.leitor ? c.leitor().trimmed() : QString();
    if (!doBanco.isEmpty()) {
        if (Cofre::gravar(c.servico, conta(), doBanco) && c.escritor)
            c.escritor(QString()); // agora no cofre: nenhuma cópia fica no banco
        c.emMemoria = doBanco;
        return doBanco;
    }

    QString doCofre;
    if (Cofre::ler(c.servico, conta(), &doCofre) != Cofre::Leitura::Encontrado)
        doCofre.clear();
    c.emMemoria = doCofre.trimmed();
    return *c.emMemoria;
}

void esquecer() { config().emMemoria.reset(); }

} // namespace TokenNoCofre
