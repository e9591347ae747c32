/*
 * Keeps the API token in one process-wide Config and decides where it is read from. ler tries the
 * memory copy, then the database through leitor, then the vault, and remembers whatever it found.
 * The vault account is derived from the data folder, so two installations on one machine keep
 * separate tokens.
 */
#include "comum/cofre/TokenNoCofre.h"

#include "comum/cofre/Cofre.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>
#include <optional>

namespace TokenNoCofre {

namespace {
struct Config
{
    QString servico = QStringLiteral("ondrel");
    QString pasta;
    std::function<QString()> leitor;
    Escritor escritor;
    // No value means not read yet; an empty string means read and no token found, and is cached as
    // well.
    std::optional<QString> emMemoria;
    QString erroAoApagar;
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

void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor, Escritor escritor)
{
    // Replaces the whole Config, so a cached token and an old deletion error go too.
    config() = Config{servico, pastaDeDados, std::move(leitor), std::move(escritor), std::nullopt, QString()};
}

QString servico() { return config().servico; }

QString codigoDaPasta(const QString &pastaDeDados)
{
    const QFileInfo info(pastaDeDados);
    QString caminho = info.canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist; the cleaned absolute path stands
    // in, with symbolic links unresolved.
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
        // Agora no cofre: nenhuma cópia fica no banco. Se o banco não deixar apagar, o erro
        // fica guardado (sem o token) e a próxima leitura tenta de novo.
        c.erroAoApagar.clear();
        // The vault write comes first: the database copy is cleared only once the token is stored
        // elsewhere.
        if (Cofre::gravar(c.servico, conta(), doBanco) && c.escritor) {
            QString erro;
            if (!c.escritor(QString(), &erro)) {
                c.erroAoApagar = erro.isEmpty() ? QStringLiteral("o banco não gravou") : erro;
                qWarning().noquote() << "TokenNoCofre: a cópia do token no banco não foi apagada:" << c.erroAoApagar;
            }
        }
        // Cached even if the deletion failed, so the retry happens only after esquecer or
        // configurar.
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

QString erroAoApagarDoBanco() { return config().erroAoApagar; }

} // namespace TokenNoCofre
