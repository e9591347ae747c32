/*
 * Builds a small networked setup for tests: a database, a fake web API that the application is
 * pointed at, and a fake sync service on top of it holding two computers. After construction the
 * process has no token; serComputador picks which computer it acts as, writing the number to the
 * database and the token to a string shared by the whole process, which TokenNoCofre reads through
 * a callback. esperarRespostas runs an action and turns it into a wait, counting the replies that
 * come back from the current fake server.
 */
#include "RedeDeTeste.h"

#include "comum/cofre/TokenNoCofre.h"
#include "rede/SyncRede.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

namespace {
// A function-local static, so the callback given to TokenNoCofre::configurar captures no object
// and can still be called after this one is gone.
QString &tokenAtual()
{
    static QString token;
    return token;
}
} // namespace

RedeDeTeste::RedeDeTeste()
    : m_banco(std::make_unique<BancoTeste>())
    , m_api(std::make_unique<FakeWebApi>())
{
    m_api->usarComoApi();
    m_sync = std::make_unique<FakeSync>(*m_api);
    FakeSync::Computador recepcao;
    recepcao.numero = 1;
    recepcao.nome = QStringLiteral("Recepção");
    recepcao.token = QByteArrayLiteral("tok-1");
    recepcao.ultimoContato = QDateTime::currentDateTimeUtc();
    FakeSync::Computador notebook;
    notebook.numero = 2;
    notebook.nome = QStringLiteral("Notebook");
    notebook.token = QByteArrayLiteral("tok-2");
    notebook.ultimoContato = QDateTime::currentDateTimeUtc().addSecs(-3600);
    m_sync->computadores = {recepcao, notebook};
    m_sync->responsavel = 1;
    tokenAtual().clear();
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return tokenAtual(); }, {});
    TokenNoCofre::esquecer();
    BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária Teste')"));
}

RedeDeTeste::~RedeDeTeste()
{
    tokenAtual().clear();
    TokenNoCofre::esquecer();
    // FakeSync was built on a reference to the API object, so it goes before it.
    m_sync.reset();
    m_api.reset();
    m_banco.reset();
}

bool RedeDeTeste::ok() const { return m_banco->ok() && m_api->ouvindo(); }

void RedeDeTeste::serComputador(int numero)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES ('computador', ?) ON CONFLICT(chave) DO "
                                    "UPDATE SET valor = excluded.valor"),
                     {QString::number(numero)});
    const FakeSync::Computador *c = m_sync->computador(numero);
    // A number with no computer behind it leaves the token empty.
    tokenAtual() = c ? QString::fromLatin1(c->token) : QString();
    TokenNoCofre::esquecer();
}

void RedeDeTeste::gravarChave(const QByteArray &chave)
{
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ?"), {QString::fromLatin1(chave.toBase64())});
}

QByteArray RedeDeTeste::chaveDeTeste()
{
    QByteArray chave;
    // 32 fixed bytes, 0x40 to 0x5F, so each call gives the same key.
    for (int i = 0; i < 32; ++i)
        chave.append(char(0x40 + i));
    return chave;
}

bool RedeDeTeste::esperarRespostas(int n, const std::function<void()> &acao)
{
    // Só contam as respostas do servidor de agora: um pedido que ficou de um teste anterior (para um
    // servidor que já não existe) também termina, e não é deste
    const QString base = qEnvironmentVariable("TARVELO_API");
    int contadas = 0;
    QEventLoop laco;
    const QMetaObject::Connection ligacao =
        QObject::connect(SyncRede::instancia().rede(), &QNetworkAccessManager::finished, &laco, [&](QNetworkReply *resposta) {
            if (resposta->url().toString().startsWith(base) && ++contadas >= n)
                laco.quit();
        });
    acao();
    // The action may have run events itself and already brought the n replies; the quit would then
    // be spent and the loop would wait for nothing.
    if (contadas < n) {
        QTimer::singleShot(10000, &laco, [&laco] { laco.exit(1); });
        laco.exec();
    }
    QObject::disconnect(ligacao);
    return contadas >= n;
}
