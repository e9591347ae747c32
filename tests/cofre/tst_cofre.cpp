/*
 * Checks how secrets move between the system vault, the meu_cadastro table and memory: a value
 * found in the table is taken into the vault and its column emptied, and later reads no longer
 * need the table. The vault session is entered by the constructor, before any slot runs, and
 * initTestCase fails the whole run if that did not work. Vault accounts are derived from the data
 * folder, so configurar comes before conta. The vault outlives each test's database, which is why
 * the tests delete the entries they write, and captured log messages are searched for leaked
 * secrets.
 */
#include "cadastro/MeuCadastro.h"
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeWebApi.h"
#include "SessaoDoCofre.h"

#include "api/ApiHttp.h"
#include "backup/BackupNuvem.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// O cofre de verdade: o Secret Service do gnome-keyring numa sessão D-Bus só deste teste, com
// HOME e pastas XDG temporárias, para nunca tocar o chaveiro de quem roda os testes (SessaoDoCofre).
namespace {

// Reason why the vault session could not be entered, or empty when it could. The constructor fills
// it, and initTestCase turns it into a proper test failure.
QString g_semCofre;

// Os rótulos dos itens do chaveiro "login", lidos pelo próprio D-Bus
QStringList rotulosNoChaveiro()
{
    // Returns the printed reply as text. A command that does not start, or gives no reply within
    // 10 seconds, yields no usable text, so callers see missing labels and not an error.
    auto dbusSend = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("dbus-send"),
                QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                            QStringLiteral("--dest=org.freedesktop.secrets")}
                    + args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Two steps are needed: the collection only lists the object paths of its items, and each
    // label is then asked of its own path.
    const QString itens = dbusSend({QStringLiteral("/org/freedesktop/secrets/collection/login"),
                                    QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                    QStringLiteral("string:org.freedesktop.Secret.Collection"),
                                    QStringLiteral("string:Items")});
    QStringList rotulos;
    static const QRegularExpression caminho(QStringLiteral("object path \"([^\"]+)\""));
    // The greedy group runs to the last quote on the line, so a label containing quotes is still
    // taken whole: string "a "b" c" gives a "b" c.
    static const QRegularExpression texto(QStringLiteral("string \"(.*)\""));
    auto it = caminho.globalMatch(itens);
    while (it.hasNext()) {
        const QString saida = dbusSend({it.next().captured(1), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                        QStringLiteral("string:org.freedesktop.Secret.Item"),
                                        QStringLiteral("string:Label")});
        // Without a match captured(1) is an empty string, so the list still gets one entry per
        // item.
        rotulos.append(texto.match(saida).captured(1));
    }
    return rotulos;
}

} // namespace

class TstCofre : public QObject
{
    Q_OBJECT
public:
    // QTEST_MAIN builds the application, then this object, and only then runs the slots, so the
    // private session is in place before the first call to Cofre.
    TstCofre() { g_semCofre = SessaoDoCofre::entrar(); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gravarLerApagar();
    void rotuloDoItem();
    void tokenDoBancoVaiParaOCofre();
    void tokenSoNoCofre();
    void bancoQueNaoApagaOToken();
    void gerenciadorSomeEnquantoOCofreResponde();
    void chaveDosDadosNoCofre();
};

void TstCofre::initTestCase()
{
    // Sem o cofre de verdade o teste não prova nada: falha dizendo o que faltou
    QVERIFY2(g_semCofre.isEmpty(), qPrintable(g_semCofre));
    // O chaveiro tem de responder de verdade aqui: sem isso o teste não prova nada.
    bool semCofre = false;
    // A real write is the only proof that the service answers. When it fails, semCofre separates a
    // service that did not reply from one that refused.
    QVERIFY2(Cofre::gravar(QStringLiteral("tarvelo-sonda"), QStringLiteral("sonda"), QStringLiteral("x"), &semCofre),
             semCofre ? "o Secret Service da sessão própria não respondeu" : "o cofre recusou a gravação");
    Cofre::apagar(QStringLiteral("tarvelo-sonda"), QStringLiteral("sonda"));
    // A failure above makes Qt Test skip all the tests, so capture only begins once the vault is
    // known to work.
    CapturaDeLog::ligar();
}

// Each test searches the captured log at its end, so messages of earlier tests must not be in it.
void TstCofre::init() { CapturaDeLog::mensagens().clear(); }

void TstCofre::cleanupTestCase()
{
    CapturaDeLog::desligar();
}

// Service and account together form the key. The steps cover a missing entry, two accounts side by
// side, an overwrite, the same account under another service, and deletion.
void TstCofre::gravarLerApagar()
{
    const QString servico = QStringLiteral("tarvelo-teste");
    // Starts with a marker, because a read that finds nothing must leave the caller's variable as
    // it was.
    QString valor = QStringLiteral("antes");
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@1"), &valor), Cofre::Leitura::NaoEncontrado);
    QCOMPARE(valor, QStringLiteral("antes"));

    // Starts as true so that the false checked below must have been written by gravar.
    bool semCofre = true;
    QVERIFY(Cofre::gravar(servico, QStringLiteral("conta@1"), QStringLiteral("segredo-1"), &semCofre));
    QVERIFY(!semCofre);
    QVERIFY(Cofre::gravar(servico, QStringLiteral("conta@2"), QStringLiteral("segredo-2")));
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@1"), &valor), Cofre::Leitura::Encontrado);
    QCOMPARE(valor, QStringLiteral("segredo-1"));

    // gravar de novo troca o valor; contas e serviços não se misturam
    QVERIFY(Cofre::gravar(servico, QStringLiteral("conta@1"), QStringLiteral("segredo-1b ção")));
    // The new value has a space and accented letters, so this also shows that text outside ASCII
    // survives the round trip.
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@1"), &valor), Cofre::Leitura::Encontrado);
    QCOMPARE(valor, QStringLiteral("segredo-1b ção"));
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@2"), &valor), Cofre::Leitura::Encontrado);
    QCOMPARE(valor, QStringLiteral("segredo-2"));
    QCOMPARE(Cofre::ler(QStringLiteral("outro-servico"), QStringLiteral("conta@1"), &valor),
             Cofre::Leitura::NaoEncontrado);

    Cofre::apagar(servico, QStringLiteral("conta@1"));
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@1"), &valor), Cofre::Leitura::NaoEncontrado);
    // Deleting conta@1 must not take its neighbour of the same service along.
    QCOMPARE(Cofre::ler(servico, QStringLiteral("conta@2"), &valor), Cofre::Leitura::Encontrado);
    Cofre::apagar(servico, QStringLiteral("conta@2"));
    Cofre::apagar(servico, QStringLiteral("nunca-existiu")); // apagar o que não há não é erro

    // Every value written in this test contains "segredo", so one search covers them all.
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QStringLiteral("segredo")), qPrintable(m));
}

void TstCofre::rotuloDoItem()
{
    QVERIFY(Cofre::gravar(QStringLiteral("tarvelo"), QStringLiteral("rotulo@teste"), QStringLiteral("v")));
    const QStringList rotulos = rotulosNoChaveiro();
    QVERIFY2(rotulos.contains(QStringLiteral("Ondrel Tec - tarvelo")), qPrintable(rotulos.join(QStringLiteral(" | "))));
    Cofre::apagar(QStringLiteral("tarvelo"), QStringLiteral("rotulo@teste"));
    // The check for absence only holds if no other item with this label is left, so the remaining
    // tests must also remove what they store under this service.
    QVERIFY(!rotulosNoChaveiro().contains(QStringLiteral("Ondrel Tec - tarvelo")));
}

// Follows the token through its whole path: from the column to the vault, then replaced by a newer
// one, and finally out of reach from another data folder.
void TstCofre::tokenDoBancoVaiParaOCofre()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    // Surrounded by spaces on purpose; both the value returned and the one stored in the vault
    // must be trimmed.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, ?)"), {QStringLiteral("  tok-novo-77 ")});
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    // Saved now because the account depends on the configured folder. After the second configurar,
    // conta() names another one, and the final deletion needs this value.
    const QString conta = TokenNoCofre::conta();
    Cofre::apagar(QStringLiteral("tarvelo"), conta);

    // This first read does the move: it finds the token in the column, writes it to the vault and
    // empties the column.
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-novo-77"));
    // no cofre, sob a conta da pasta de dados, e nenhuma cópia no banco
    QString noCofre;
    QCOMPARE(Cofre::ler(QStringLiteral("tarvelo"), conta, &noCofre), Cofre::Leitura::Encontrado);
    QCOMPARE(noCofre, QStringLiteral("tok-novo-77"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(), QString());

    // o token seguinte (entrada na rede: gravado no banco, depois esquecer e ler) troca o do cofre
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET token_api = 'tok-seguinte' WHERE id = 1"));
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-novo-77")); // ainda em memória
    // Forgetting clears only the copy in memory. The next read finds a value in the column and
    // prefers it to the older one in the vault, which is how a renewed token takes over.
    TokenNoCofre::esquecer();
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-seguinte"));
    QCOMPARE(Cofre::ler(QStringLiteral("tarvelo"), conta, &noCofre), Cofre::Leitura::Encontrado);
    QCOMPARE(noCofre, QStringLiteral("tok-seguinte"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(), QString());

    // outra pasta de dados é outra conta: o token de uma não vale para a outra
    QTemporaryDir outra;
    // Only the folder changes; the open database is the same and its column is already empty. With
    // nothing in the table and no entry under the new account, the token must come out empty.
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), outra.path(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    QVERIFY(TokenNoCofre::conta() != conta);
    QCOMPARE(TokenNoCofre::ler(), QString());
    QCOMPARE(ApiHttp::tokenApi(), QString());

    Cofre::apagar(QStringLiteral("tarvelo"), conta);
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QStringLiteral("tok-")), qPrintable(m));
}

// Covers a move that succeeds only halfway: the vault accepts the token but the database refuses
// to clear its copy.
void TstCofre::bancoQueNaoApagaOToken()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, token_api) VALUES (1, 'tok-preso-5')"));
    // Blocks updates only, so the token can still be read from the table while every attempt to
    // empty the column fails.
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON meu_cadastro BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    const QString conta = TokenNoCofre::conta();
    Cofre::apagar(QStringLiteral("tarvelo"), conta);

    // O token vale (está no cofre); a cópia do banco ficou, e o porquê também, sem o token
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-preso-5"));
    // The reason given by the database has to be available to the caller, but without the token,
    // since the text may be shown or logged.
    QVERIFY2(TokenNoCofre::erroAoApagarDoBanco().contains(QLatin1String("disco cheio")),
             qPrintable(TokenNoCofre::erroAoApagarDoBanco()));
    QVERIFY(!TokenNoCofre::erroAoApagarDoBanco().contains(QLatin1String("tok-")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(),
             QStringLiteral("tok-preso-5"));
    // Com o banco de volta, a leitura seguinte apaga
    BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
    // Without this the token would come from memory and the clearing would not be tried again. On
    // the new read it works, and the stored error goes back to empty.
    TokenNoCofre::esquecer();
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-preso-5"));
    QCOMPARE(TokenNoCofre::erroAoApagarDoBanco(), QString());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(), QString());
    Cofre::apagar(QStringLiteral("tarvelo"), conta);
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QStringLiteral("tok-")), qPrintable(m));
}

void TstCofre::tokenSoNoCofre()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)"));
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    // The trailing newline matters: left in, it would end up inside the Authorization header. The
    // request below must carry exactly "Bearer tok-cofre".
    QVERIFY(Cofre::gravar(QStringLiteral("tarvelo"), TokenNoCofre::conta(), QStringLiteral(" tok-cofre \n")));

    FakeWebApi api;
    api.usarComoApi();
    api.rota("GET", "/v1/eu", 200, QJsonObject{{QStringLiteral("ok"), true}});
    QNetworkAccessManager rede;
    // -1 is a value no answer gives, so 200 can only come from the callback.
    int status = -1;
    ApiHttp::requisitar(&rede, "GET", QStringLiteral("/v1/eu"), nullptr,
                        [&](int s, const QJsonObject &, const QString &) { status = s; });
    QTRY_COMPARE(status, 200);
    QCOMPARE(api.ultimo().cabecalho("Authorization"), QByteArray("Bearer tok-cofre"));
    // Reading from the vault must not write the token back into the table.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(), QString());
    Cofre::apagar(QStringLiteral("tarvelo"), TokenNoCofre::conta());
}

void TstCofre::gerenciadorSomeEnquantoOCofreResponde()
{
    // A primeira leitura do token espera o cofre num laço local; se o gerenciador sumir nesse meio,
    // a conclusão recebe 0, {} e "cancelado", e nada é enviado.
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    QVERIFY(Cofre::gravar(QStringLiteral("tarvelo"), TokenNoCofre::conta(), QStringLiteral("tok-x")));
    // The token must not be in memory, otherwise requisitar would not wait for the vault and the
    // local loop in which the manager dies would never run.
    TokenNoCofre::esquecer();

    FakeWebApi api;
    api.usarComoApi();
    auto *rede = new QNetworkAccessManager;
    // A timer of 0 fires as soon as an event loop runs, and the first one to run is the loop
    // inside requisitar. The manager is therefore deleted in the middle of that call.
    QTimer::singleShot(0, rede, [rede]() { delete rede; });
    int chamadas = 0, status = -1;
    // Filled beforehand so that the empty object seen below proves the callback delivered {}.
    QJsonObject resposta{{QStringLiteral("x"), 1}};
    QString erro;
    ApiHttp::requisitar(rede, "POST", QStringLiteral("/v1/avisos/email"), nullptr,
                        [&](int s, const QJsonObject &r, const QString &e) {
                            ++chamadas;
                            status = s;
                            resposta = r;
                            erro = e;
                        });
    // Checked without waiting: the callback has to run before requisitar returns, and exactly
    // once.
    QCOMPARE(chamadas, 1);
    QCOMPARE(status, 0);
    QVERIFY(resposta.isEmpty());
    QCOMPARE(erro, QStringLiteral("cancelado"));
    // Leaves time for a late request or a second callback to show up before both are ruled out.
    QTest::qWait(100);
    QCOMPARE(api.pedidos().size(), 0);
    QCOMPARE(chamadas, 1);
    Cofre::apagar(QStringLiteral("tarvelo"), TokenNoCofre::conta());
}

// A chave dos dados do backup (e da rede) no cofre de verdade: a do banco vai para lá e sai do banco
void TstCofre::chaveDosDadosNoCofre()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    // The key is 32 raw bytes, while the table and the vault hold it as base64 text of 44
    // characters. Each key here repeats a different letter, so they cannot be mistaken for one
    // another.
    const QByteArray antiga(32, 'a');
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, backup_chave_dados) VALUES (1, ?)"),
                     {QString::fromLatin1(antiga.toBase64())});
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), banco.pasta(), MeuCadastro::tokenDoBanco,
                             MeuCadastro::gravarTokenDoBanco);
    BackupNuvem::usarCofre({});
    const QString conta = BackupNuvem::contaNoCofre();
    // The account carries the code of the data folder, so two installations on one machine keep
    // separate keys.
    QCOMPARE(conta, QStringLiteral("backup_chave_dados@") + TokenNoCofre::codigoDaPasta(banco.pasta()));
    Cofre::apagar(QStringLiteral("tarvelo"), conta);
    auto coluna = [] {
        return BancoTeste::valor(QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro WHERE id = 1")).toString();
    };
    // An entry that is not found becomes an empty string, so one comparison checks both presence
    // and content.
    auto noCofre = [&conta] {
        QString valor;
        return Cofre::ler(QStringLiteral("tarvelo"), conta, &valor) == Cofre::Leitura::Encontrado ? valor : QString();
    };

    // This read moves the key, as with the token: it returns the decoded bytes, leaves the base64
    // in the vault and empties the column.
    QCOMPARE(BackupNuvem::chaveDados(), antiga);
    QCOMPARE(noCofre(), QString::fromLatin1(antiga.toBase64()));
    QCOMPARE(coluna(), QString());

    const QByteArray nova(32, 'n');
    // A new key goes straight to the vault; the column must stay empty and not receive a copy.
    QVERIFY(BackupNuvem::gravarChaveDados(nova));
    QCOMPARE(noCofre(), QString::fromLatin1(nova.toBase64()));
    QCOMPARE(coluna(), QString());
    QCOMPARE(BackupNuvem::chaveDados(), nova);

    // O banco restaurado traz a sua chave: ela troca a do cofre
    const QByteArray restaurada(32, 'r');
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ? WHERE id = 1"),
                     {QString::fromLatin1(restaurada.toBase64())});
    // The key in the table wins over the one in the vault. A restored database comes with data
    // encrypted under its own key, and keeping the newer one would leave that data unreadable.
    QCOMPARE(BackupNuvem::chaveDados(), restaurada);
    QCOMPARE(noCofre(), QString::fromLatin1(restaurada.toBase64()));
    QCOMPARE(coluna(), QString());

    Cofre::apagar(QStringLiteral("tarvelo"), conta);
    BackupNuvem::usarCofre({});
    // Looks for all three keys in base64, the form in which they are handed to the vault and the
    // table.
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        for (const QByteArray &k : {antiga, nova, restaurada})
            QVERIFY2(!m.contains(QString::fromLatin1(k.toBase64())), qPrintable(m));
}

QTEST_MAIN(TstCofre)
#include "tst_cofre.moc"
