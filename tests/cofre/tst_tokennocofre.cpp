#include "cadastro/MeuCadastro.h"
#include "BancoTeste.h"
#include "CapturaDeLog.h"

#include "api/ApiHttp.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Sem cofre de credenciais (nenhum D-Bus responde, como na integração contínua): o token fica
// no banco, em meu_cadastro.token_api, e o cofre diz "sem cofre" sem travar.
namespace {


QString tokenNoBanco()
{
    return BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro ORDER BY id LIMIT 1")).toString();
}

} // namespace

class TstTokenNoCofre : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void cofreAusente();
    void contaDaPastaDeDados();
    void tokenFicaNoBanco();
    void lerGuardaEmMemoriaAteEsquecer();
    void semTokenNenhum();
};

void TstTokenNoCofre::initTestCase()
{
    // Nenhum barramento de sessão: nem o chaveiro de quem roda o teste é alcançável.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
    CapturaDeLog::ligar();
}

void TstTokenNoCofre::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstTokenNoCofre::init() { CapturaDeLog::mensagens().clear(); }

void TstTokenNoCofre::cofreAusente()
{
    QElapsedTimer relogio;
    relogio.start();
    QString valor = QStringLiteral("intacto");
    QCOMPARE(Cofre::ler(QStringLiteral("tarvelo"), QStringLiteral("token_api@x"), &valor), Cofre::Leitura::SemCofre);
    QCOMPARE(valor, QStringLiteral("intacto"));
    bool semCofre = false;
    QVERIFY(!Cofre::gravar(QStringLiteral("tarvelo"), QStringLiteral("token_api@x"), QStringLiteral("segredo-9"), &semCofre));
    QVERIFY(semCofre);
    Cofre::apagar(QStringLiteral("tarvelo"), QStringLiteral("token_api@x")); // sem cofre: nada acontece
    QVERIFY2(relogio.elapsed() < 5000, "sem D-Bus o cofre tem de responder logo");
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QStringLiteral("segredo-9")), qPrintable(m));
}

void TstTokenNoCofre::contaDaPastaDeDados()
{
    // pasta que não existe: o caminho absoluto limpo
    QCOMPARE(TokenNoCofre::codigoDaPasta(QStringLiteral("/tmp/tarvelo-nao-existe/../tarvelo-nao-existe/dados")),
             QStringLiteral("648b0078b572376a"));
    // pasta que existe: o caminho canônico (um atalho dá a mesma conta)
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("dados"));
    QVERIFY(QDir().mkpath(real));
    const QString atalho = dir.filePath(QStringLiteral("atalho"));
    QVERIFY(QFile::link(real, atalho));
    QCOMPARE(TokenNoCofre::codigoDaPasta(atalho), TokenNoCofre::codigoDaPasta(real));
    QCOMPARE(TokenNoCofre::codigoDaPasta(real + QStringLiteral("/")), TokenNoCofre::codigoDaPasta(real));
    QVERIFY(TokenNoCofre::codigoDaPasta(real) != TokenNoCofre::codigoDaPasta(dir.path()));

    TokenNoCofre::configurar(QStringLiteral("tarvelo"), real, {}, TokenNoCofre::Escritor());
    QCOMPARE(TokenNoCofre::servico(), QStringLiteral("tarvelo"));
    QCOMPARE(TokenNoCofre::conta(), QStringLiteral("token_api@") + TokenNoCofre::codigoDaPasta(real));
    QCOMPARE(TokenNoCofre::codigoDaPasta().size(), 16);
}

void TstTokenNoCofre::tokenFicaNoBanco()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, ' tok-banco-1\n')"));
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);

    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-banco-1"));
    QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tok-banco-1"));
    // sem cofre, a única cópia é a do banco, como estava
    QCOMPARE(tokenNoBanco(), QStringLiteral(" tok-banco-1\n"));
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QStringLiteral("tok-banco")), qPrintable(m));
}

void TstTokenNoCofre::lerGuardaEmMemoriaAteEsquecer()
{
    int leituras = 0;
    QString noBanco = QStringLiteral("tok-a");
    QStringList escritos;
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), QStringLiteral("/tmp/tarvelo-nao-existe/dados"),
        [&]() {
            ++leituras;
            return noBanco;
        },
        [&](const QString &t, QString *) {
            escritos.append(t);
            return true;
        });

    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-a"));
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-a"));
    QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tok-a"));
    QCOMPARE(leituras, 1);

    // um token novo no banco só vale depois de esquecer
    noBanco = QStringLiteral("tok-b");
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-a"));
    TokenNoCofre::esquecer();
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-b"));
    QCOMPARE(leituras, 2);
    // sem cofre, o escritor nunca apaga o token do banco
    QVERIFY(escritos.isEmpty());

    // configurar de novo também esquece
    noBanco = QStringLiteral("tok-c");
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), QStringLiteral("/tmp/x"), [&]() { return noBanco; },
                             TokenNoCofre::Escritor());
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-c"));
}

void TstTokenNoCofre::semTokenNenhum()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    // sem linha no cadastro
    QCOMPARE(TokenNoCofre::ler(), QString());
    // linha com espaços só: vazio também
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, '   ')"));
    TokenNoCofre::esquecer();
    QCOMPARE(TokenNoCofre::ler(), QString());
    QCOMPARE(ApiHttp::tokenApi(), QString());
}

QTEST_MAIN(TstTokenNoCofre)
#include "tst_tokennocofre.moc"
