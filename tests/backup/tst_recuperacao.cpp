/*
 * Drives the asynchronous calls of BackupNuvem against a fake server and compares the results, the
 * error texts and the requests that went out. init builds a fresh database, fake API, fake backup
 * account and network manager for each test row, and cleanup searches the captured log for secrets
 * before taking them down. A test usually hands a Conclusao callback to the call, spins the event
 * loop until it fires, then reads the bytes, the error and the requests recorded by m_api.
 * Everything hangs on that order: the fake API has to be in place before a request starts, and the
 * callback's target has to outlive the reply.
 */
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>
#include <memory>

namespace {

// Already in its normal form, 12 characters in upper case, so tests can type it in lower case or
// with spaces and still compare the request with this value.
const QString kId = QStringLiteral("ABCD1234EFGH");
// The spaces at both ends are part of the password. They let the tests tell a password used as
// typed from one that was trimmed on the way.
const QString kSenha = QStringLiteral("  a senha do backup ");

// Builds a repeatable 32-byte key: byte i is semente + i * 13, cut to one char. Seed 21 gives 21,
// 34, 47 and so on. Two different seeds differ in all 32 positions, because the same offsets are
// added to both, so keys of seeds 21, 22 and 40 can't be mistaken for one another.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// Espera a conclusão e confere que ela vem uma vez só
struct Conclusao
{
    // A counter rather than a flag, so that a callback fired twice is seen as 2 and not hidden.
    int vezes = 0;
    QByteArray bytes;
    QString erro;

    // The returned callback writes through this, so the object must stay where it is, neither
    // copied nor moved, until the callback has run. The tests keep it as a local and call
    // esperar() on it.
    std::function<void(const QByteArray &, const QString &)> funcao()
    {
        return [this](const QByteArray &b, const QString &e) {
            ++vezes;
            bytes = b;
            erro = e;
        };
    }
    // Returns true only for exactly one call. If the callback has already fired inside the tested
    // function, the wait ends at once; otherwise the event loop runs for up to 20 s so that
    // replies can arrive. A second call during the extra event rounds makes vezes 2, and the
    // result is false even though the bytes may be right.
    bool esperar()
    {
        if (!QTest::qWaitFor([this] { return vezes > 0; }, 20000))
            return false;
        // Nada mais chega depois (respostas atrasadas, pedidos repetidos)
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return vezes == 1;
    }
};

} // namespace

// A recuperação da conta (a prova feita aqui com a senha ou a chave de recuperação), o chaveiro de
// uma versão e a descida das versões, contra o serviço de backup falso.
class TstRecuperacao : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase and cleanupTestCase run once, init and
    // cleanup around each row, and a slot ending in _data supplies the rows for the test it is
    // named after. Renaming one of a pair breaks that link.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void comprovanteComASenha();
    void comprovanteComAChave_data();
    void comprovanteComAChave();
    void chaveMalFormadaNemPede_data();
    void chaveMalFormadaNemPede();
    void parametrosQueNaoServem();
    void custosForaDosLimitesSaoRespostaDanificada();
    void errosDaRecuperacao_data();
    void errosDaRecuperacao();
    void semConexao();
    void recuperarDaOTokenENome();
    void chaveDaVersaoAbreComOsDoisSegredos_data();
    void chaveDaVersaoAbreComOsDoisSegredos();
    void chaveDaVersaoQueNaoAbre_data();
    void chaveDaVersaoQueNaoAbre();
    void chaveDaVersaoSemPedirQuandoJaTem();
    void chaveiroSemParametrosPedeOsDaConta();
    void chaveiroRecusado();
    void versoesEDescida();

private:
    // Declaration order matters, because members are destroyed from the last to the first: the
    // network manager goes before the fakes, and m_backup before m_api, which it was built on.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeBackup> m_backup;
    std::unique_ptr<QNetworkAccessManager> m_rede;
    // Read by the lambda that init gives to TokenNoCofre, so it stands for the token stored on
    // this computer. Tests that set it call TokenNoCofre::esquecer() right afterwards.
    QString m_token;
    // The recovery key as text, in groups parted by dashes, as returned by criarConta.
    QString m_textoChave;
    // The key that the account's first chaveiro protects, and so the value chaveDaVersao must give
    // back for it.
    QByteArray m_chaveDados;
};

void TstRecuperacao::initTestCase()
{
    // Horário de Brasília (UTC−3, sem horário de verão): o "muitas_tentativas" mostra a hora local
    qputenv("TZ", "America/Sao_Paulo");
    // Changing the environment is not enough by itself: tzset makes the C library read TZ again.
    // Without the fixed zone, the row that expects 17:05 UTC to be shown as 14h05 would depend on
    // the machine running the test.
    tzset();
    CapturaDeLog::ligar();
}

void TstRecuperacao::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstRecuperacao::init()
{
    // cleanup normally did this already, but a failed check there returns before its resets.
    // Resetting here also means the old database is gone before the new one is built; a plain
    // assignment would build the new one while the old one still existed.
    m_rede.reset();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    // O cadastro da imobiliária (a linha 1, onde ficam os dados do backup)
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id) VALUES (1)")));
    m_token.clear();
    // The reading lambda looks at m_token on each call, so a test can change the token later
    // without configuring again. The writing lambda reports success and stores nothing.
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [this] { return m_token; },
        [](const QString &, QString *) { return true; });
    BackupNuvem::usarCofre({});
    m_api = std::make_unique<FakeWebApi>();
    m_api->usarComoApi();
    m_backup = std::make_unique<FakeBackup>(*m_api);
    m_chaveDados = chaveDeTeste(21);
    // Creates the account with chaveiro version 1, protected by both kSenha and a recovery key.
    // The tests of the recovery key depend on the text kept here.
    m_textoChave = m_backup->criarConta(kId, kSenha, m_chaveDados);
    m_rede = std::make_unique<QNetworkAccessManager>();
    // Drops what the setup itself logged, so cleanup judges only the messages of the test.
    CapturaDeLog::mensagens().clear();
}

// Runs after every row, so each test is also a check on the log. Searching for the trimmed
// password catches both forms, since it is contained in the one with spaces. The recovery key is
// searched as text and the data key as Base64.
void TstRecuperacao::cleanup()
{
    // Nenhum segredo no registro
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(kSenha.trimmed()) && !m.contains(m_textoChave) && !m.contains(QString::fromLatin1(m_chaveDados.toBase64())),
                 qPrintable(m));
    // The manager goes first, so that no request is still under way when the fake server is
    // destroyed.
    m_rede.reset();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
}

// The proof is worked out on the client from the password and the parameters the server returns.
// It must equal the one the fake account holds, which shows that both sides derive it alike.
void TstRecuperacao::comprovanteComASenha()
{
    Conclusao c;
    // O ID digitado em minúsculas e com espaços vai limpo e em maiúsculas
    BackupNuvem::comprovante(m_rede.get(), QStringLiteral("  abcd1234efgh "), true, kSenha, c.funcao());
    QVERIFY(c.esperar());
    QCOMPARE(c.erro, QString());
    QCOMPARE(c.bytes, m_backup->contas[kId].comprovanteSenha);
    // One request is enough: only the parameters are fetched, and the finished proof goes to the
    // callback, not to the server.
    QCOMPARE(m_api->pedidos().size(), 1);
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.metodo, QByteArray("GET"));
    QCOMPARE(p.caminho, QStringLiteral("/v1/backup/recuperacao/parametros"));
    QCOMPARE(p.consulta, QStringLiteral("id_sistema=ABCD1234EFGH"));
    QVERIFY(!p.tem("Authorization"));

    // A senha vai como digitada: sem os espaços das pontas é outra prova
    Conclusao aparada;
    // The third argument says which secret follows: true for the password, false for the recovery
    // key.
    BackupNuvem::comprovante(m_rede.get(), kId, true, kSenha.trimmed(), aparada.funcao());
    QVERIFY(aparada.esperar());
    // A trimmed password is not an error at this stage. It yields a proof of the usual 32 bytes
    // that simply differs, and only the server can tell that it is wrong.
    QCOMPARE(aparada.bytes.size(), 32);
    QVERIFY(aparada.bytes != c.bytes);

    // O ID vai codificado por inteiro
    Conclusao estranho;
    // Left raw, the & and the = would split the ID into a second query parameter. Only the
    // outgoing query is checked here; whether this ID yields a proof or an error is left open.
    BackupNuvem::comprovante(m_rede.get(), QStringLiteral("a&b=c d"), true, kSenha, estranho.funcao());
    QVERIFY(estranho.esperar());
    QCOMPARE(m_api->ultimo().consulta, QStringLiteral("id_sistema=A%26B%3DC%20D"));
    QCOMPARE(m_api->ultimo().query().queryItemValue(QStringLiteral("id_sistema"), QUrl::FullyDecoded), QStringLiteral("A&B=C D"));
}

void TstRecuperacao::comprovanteComAChave_data()
{
    QTest::addColumn<int>("forma");
    QTest::newRow("como na folha") << 0;
    QTest::newRow("minúsculas sem traços") << 1;
    QTest::newRow("com espaços e quebras") << 2;
}

// The same key written in three ways must give the same proof, so dashes, letter case and white
// space can't have a say in it.
void TstRecuperacao::comprovanteComAChave()
{
    QFETCH(int, forma);
    QString texto = m_textoChave;
    if (forma == 1)
        texto = texto.remove(QLatin1Char('-')).toLower();
    // Each dash becomes a space and a line break, as when the key is pasted from wrapped text.
    if (forma == 2)
        texto = texto.replace(QLatin1Char('-'), QStringLiteral(" \n"));
    Conclusao c;
    BackupNuvem::comprovante(m_rede.get(), kId, false, texto, c.funcao());
    QVERIFY(c.esperar());
    QCOMPARE(c.erro, QString());
    QCOMPARE(c.bytes, m_backup->contas[kId].comprovanteChave);
    // The proof must pass as "chave" and fail as "senha": the service keeps the two kinds apart,
    // so the type sent with a proof matters.
    QVERIFY(m_backup->confere(kId, QStringLiteral("chave"), QString::fromLatin1(c.bytes.toBase64())));
    QVERIFY(!m_backup->confere(kId, QStringLiteral("senha"), QString::fromLatin1(c.bytes.toBase64())));
    // Nem a chave nem a prova vão no pedido dos parâmetros
    QCOMPARE(m_api->pedidos().size(), 1);
    QVERIFY(m_api->ultimo().corpo.isEmpty());
}

// The rows fail for different reasons. Eleven groups plus one make 12, one short of a full key;
// twelve plus one make 13 groups of four, the full length, so there only the # is wrong.
void TstRecuperacao::chaveMalFormadaNemPede_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("vazia") << QString();
    QTest::newRow("um grupo a menos") << QStringLiteral("0000-").repeated(11) + QStringLiteral("0000");
    QTest::newRow("caractere inválido no lugar de um") << QStringLiteral("0000-").repeated(12) + QStringLiteral("000#");
    QTest::newRow("a senha no lugar da chave") << kSenha;
}

// The text of the key is checked before any network work, so the callback fires inside the call.
// The request count is read after esperar() has run the event loop, which would also reveal a
// request started late.
void TstRecuperacao::chaveMalFormadaNemPede()
{
    QFETCH(QString, texto);
    Conclusao c;
    BackupNuvem::comprovante(m_rede.get(), kId, false, texto, c.funcao());
    // Na hora, antes de voltar
    QCOMPARE(c.vezes, 1);
    QVERIFY(c.esperar());
    QVERIFY(c.bytes.isEmpty());
    QCOMPARE(c.erro, QStringLiteral("A chave de recuperação está incompleta ou tem caracteres inválidos. Confira com a folha "
                                    "de recuperação."));
    QCOMPARE(m_api->pedidos().size(), 0);
}

// Here the server answers 200, so the failure arises on the client, when it tries to use the
// parameters. The message is the general one, unlike the one for costs out of range in the next
// test.
void TstRecuperacao::parametrosQueNaoServem()
{
    m_api->rota("GET", "/v1/backup/recuperacao/parametros", 200,
                QJsonObject{{"parametros", QJsonObject{{"versao", 1}, {"alg", "Argon2id13"}, {"opslimit", 1}, {"memlimit", 8192}}}});
    Conclusao senha;
    BackupNuvem::comprovante(m_rede.get(), kId, true, kSenha, senha.funcao());
    QVERIFY(senha.esperar());
    QVERIFY(senha.bytes.isEmpty());
    QCOMPARE(senha.erro, QStringLiteral("Não foi possível preparar a recuperação."));

    // A chave de recuperação não precisa deles
    Conclusao chave;
    // The parameters are still requested for a recovery key, but their content plays no part in
    // its proof, so the same unusable reply does no harm.
    BackupNuvem::comprovante(m_rede.get(), kId, false, m_textoChave, chave.funcao());
    QVERIFY(chave.esperar());
    QCOMPARE(chave.bytes, m_backup->contas[kId].comprovanteChave);

    // Mas uma recusa do servidor vale para os dois
    m_api->rota("GET", "/v1/backup/recuperacao/parametros", 404, QJsonObject{{"erro", "recuperacao_recusada"}});
    // The route now answers 404 in place of the earlier 200. The refusal ends the call even though
    // the proof for the key could be worked out without the reply.
    Conclusao recusada;
    BackupNuvem::comprovante(m_rede.get(), kId, false, m_textoChave, recusada.funcao());
    QVERIFY(recusada.esperar());
    QVERIFY(recusada.bytes.isEmpty());
    QVERIFY(recusada.erro.startsWith(QStringLiteral("Não foi possível recuperar: confira o ID Sistema")));
}

// Custos do Argon2id que o programa não grava, vindos do servidor na recuperação: recusados na hora
// como resposta danificada, sem derivar nada (uma derivação assim travaria a tela por horas)
void TstRecuperacao::custosForaDosLimitesSaoRespostaDanificada()
{
    const QString danificada = QStringLiteral("O servidor mandou os parâmetros da senha do backup fora do que o tarvelo usa "
                                              "(resposta danificada). Tente de novo mais tarde ou fale com o suporte.");
    // Starts from a valid set and changes just the two costs, so nothing else in the object can be
    // the cause of the refusal.
    QJsonObject caros = BackupCripto::Parametros::novos().paraJson();
    caros.insert(QStringLiteral("opslimit"), 300);
    caros.insert(QStringLiteral("memlimit"), 8 * 1024 * 1024);

    // Os parâmetros da recuperação
    m_api->rota("GET", "/v1/backup/recuperacao/parametros", 200, QJsonObject{{"parametros", caros}});
    // Covers both calls below. Together they must end within 10 s, which a derivation with these
    // costs would not allow.
    QElapsedTimer relogio;
    relogio.start();
    Conclusao prova;
    BackupNuvem::comprovante(m_rede.get(), kId, true, kSenha, prova.funcao());
    QVERIFY(prova.esperar());
    QVERIFY(prova.bytes.isEmpty());
    QCOMPARE(prova.erro, danificada);

    // O chaveiro de uma versão
    m_api->rota("GET", "/v1/backup/chaveiro", 200,
                QJsonObject{{"chaveiro", QJsonObject{{"formato", "kruv-chaveiro-1"}, {"parametros", caros},
                                                     {"por_senha", QJsonObject{{"nonce", "AAAA"}, {"cifra", "AAAA"}}}}}});
    Conclusao chave;
    // The final true makes the call ask the server even when this computer already holds the key.
    // The nonce and cipher in the reply are mere fillers: the expected message is about the
    // parameters, so the costs must be checked before anything is opened. Otherwise the text would
    // say that the password doesn't open the backup.
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), kId, 3, true, kSenha, chave.funcao(), true);
    QVERIFY(chave.esperar());
    QVERIFY(chave.bytes.isEmpty());
    QCOMPARE(chave.erro, danificada);
    QVERIFY2(relogio.elapsed() < 10000, qPrintable(QString::number(relogio.elapsed())));
}

// The code in "erro" decides before the HTTP status does: 403 gives two different texts here, and
// 429 without a code gets another text than 429 with "muitas_tentativas".
void TstRecuperacao::errosDaRecuperacao_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("resposta");
    QTest::addColumn<QString>("texto");

    QTest::newRow("recusada") << 403 << QJsonObject{{"erro", "recuperacao_recusada"}}
                              << "Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave de "
                                 "recuperação). Lembre que só é possível recuperar um cadastro que já tinha o backup na "
                                 "nuvem ativado.";
    // 17:05 UTC less three hours is 14:05, shown as 14h05. The row relies on the time zone set in
    // initTestCase.
    QTest::newRow("muitas tentativas, com a hora") << 429
                                                   << QJsonObject{{"erro", "muitas_tentativas"},
                                                                  {"proximo_em", "2026-03-10T17:05:00.000Z"}}
                                                   << "Muitas tentativas. Tente de novo depois das 14h05.";
    // A time that can't be parsed is treated as if none had come, so this row and the next expect
    // the same text.
    QTest::newRow("muitas tentativas, hora inválida") << 429
                                                      << QJsonObject{{"erro", "muitas_tentativas"}, {"proximo_em", "amanhã"}}
                                                      << "Muitas tentativas. Tente de novo mais tarde.";
    QTest::newRow("muitas tentativas, sem hora") << 429 << QJsonObject{{"erro", "muitas_tentativas"}}
                                                 << "Muitas tentativas. Tente de novo mais tarde.";
    QTest::newRow("id inválido") << 400 << QJsonObject{{"erro", "payload_invalido"}}
                                 << "O ID Sistema deve ter 12 letras ou números.";
    QTest::newRow("inativo") << 403 << QJsonObject{{"erro", "consultorio_inativo"}} << "Este cadastro está inativo no servidor.";
    QTest::newRow("429 sem código") << 429 << QJsonObject() << "Muitas tentativas em pouco tempo. Tente mais tarde.";
    QTest::newRow("500") << 500 << QJsonObject() << "Erro no servidor (código 500).";
}

// Checks the text first from textoErroRecuperacao directly, then at the end of a real request. The
// second part shows that status and JSON reach that function intact.
void TstRecuperacao::errosDaRecuperacao()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, resposta);
    QFETCH(QString, texto);
    QCOMPARE(BackupNuvem::textoErroRecuperacao(status, resposta, QString()), texto);

    // Pelo caminho de verdade: os parâmetros recusados, e a recuperação recusada
    m_api->rota("GET", "/v1/backup/recuperacao/parametros", status, resposta);
    // The text must be the same for both secrets, because the refusal arrives while the parameters
    // are being fetched, before either secret has been used.
    for (bool eSenha : {true, false}) {
        Conclusao c;
        BackupNuvem::comprovante(m_rede.get(), kId, eSenha, eSenha ? kSenha : m_textoChave, c.funcao());
        QVERIFY(c.esperar());
        QVERIFY(c.bytes.isEmpty());
        QCOMPARE(c.erro, texto);
    }
}

// Points TARVELO_API elsewhere after init has set up the fake API, so the connection itself fails
// and there is no HTTP status to translate. The text must then carry the network's own reason
// between the parentheses.
void TstRecuperacao::semConexao()
{
    // Uma porta onde ninguém ouve
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    Conclusao c;
    BackupNuvem::comprovante(m_rede.get(), kId, true, kSenha, c.funcao());
    QVERIFY(c.esperar());
    QVERIFY(c.bytes.isEmpty());
    QVERIFY2(c.erro.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo (")) && c.erro.endsWith(QStringLiteral(").")),
             qPrintable(c.erro));
    // Makes sure that the reason in parentheses isn't empty. strlen counts the ã as two bytes, so
    // the bare sentence counts 42 while the QString has 41 characters; the reason must therefore
    // have at least two.
    QVERIFY(c.erro.size() > int(strlen("Sem conexão com o servidor do tarvelo ().")));

    Conclusao k;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("tok"), kId, 0, true, kSenha, k.funcao(), true);
    QVERIFY(k.esperar());
    QVERIFY(k.bytes.isEmpty());
    QVERIFY(k.erro.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo (")));
    m_api->usarComoApi();

    // Sem gerenciador de rede: termina na hora, uma vez
    Conclusao semRede;
    BackupNuvem::comprovante(nullptr, kId, true, kSenha, semRede.funcao());
    QCOMPARE(semRede.vezes, 1);
    QVERIFY(semRede.bytes.isEmpty());
    QVERIFY(!semRede.erro.isEmpty());
}

// recuperar joins two steps: it fetches the parameters and works out the proof, then sends ID,
// type and proof to the recovery route. That is why ultimo() is the second request here.
void TstRecuperacao::recuperarDaOTokenENome()
{
    for (bool eSenha : {true, false}) {
        int vezes = 0;
        bool ok = false;
        QString erro, token, nome;
        BackupNuvem::recuperar(m_rede.get(), QStringLiteral(" abcd1234efgh"), eSenha, eSenha ? kSenha : m_textoChave,
                               [&](bool s, const QString &e, const QString &t, const QString &n) {
                                   ++vezes;
                                   ok = s;
                                   erro = e;
                                   token = t;
                                   nome = n;
                               });
        QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 20000));
        QVERIFY2(ok, qPrintable(erro));
        QVERIFY(token.startsWith(QStringLiteral("token-recuperado-")));
        QCOMPARE(nome, QStringLiteral("Imobiliária de Teste"));
        const QJsonObject corpo = m_api->ultimo().json();
        QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/recuperacao"));
        QVERIFY(!m_api->ultimo().tem("Authorization"));
        QCOMPARE(corpo.value(QStringLiteral("id_sistema")).toString(), kId);
        QCOMPARE(corpo.value(QStringLiteral("tipo")).toString(), eSenha ? QStringLiteral("senha") : QStringLiteral("chave"));
        // The body may carry the proof but not the password. The trimmed form is searched, as it
        // would be found with or without the outer spaces.
        QVERIFY(!m_api->ultimo().corpo.contains(kSenha.trimmed().toUtf8()));
        QCOMPARE(vezes, 1);
        // Nada é gravado aqui
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(), QString());
    }

    int vezes = 0;
    QString erro;
    // The parameters are requested by ID alone, so a wrong password passes that step and is
    // refused only when the proof is sent.
    BackupNuvem::recuperar(m_rede.get(), kId, true, QStringLiteral("senha errada"),
                           [&](bool s, const QString &e, const QString &t, const QString &n) {
                               ++vezes;
                               // A failing QVERIFY leaves only the lambda, not the test. The count
                               // is raised before it, so the wait below still ends.
                               QVERIFY(!s && t.isEmpty() && n.isEmpty());
                               erro = e;
                           });
    QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 20000));
    QVERIFY(erro.startsWith(QStringLiteral("Não foi possível recuperar: confira o ID Sistema")));
}

// After the second activation, versions 1 and 2 exist, and 0 asks for the current one, which is 2.
// Rows 0 and 2 therefore expect the new key and rows 1 the first.
void TstRecuperacao::chaveDaVersaoAbreComOsDoisSegredos_data()
{
    QTest::addColumn<bool>("eSenha");
    QTest::addColumn<int>("versao");
    QTest::newRow("senha, atual") << true << 0;
    QTest::newRow("chave, atual") << false << 0;
    QTest::newRow("senha, versão 1") << true << 1;
    QTest::newRow("chave, versão 1") << false << 1;
    QTest::newRow("senha, versão 2") << true << 2;
    QTest::newRow("chave, versão 2") << false << 2;
}

// An old version must still open with the secrets of its own time: version 1 takes kSenha or
// m_textoChave and gives m_chaveDados, even though the account has since moved on to other
// secrets.
void TstRecuperacao::chaveDaVersaoAbreComOsDoisSegredos()
{
    QFETCH(bool, eSenha);
    QFETCH(int, versao);
    // Uma ativação depois, em outro computador: chave dos dados, senha e chave de recuperação novas
    const QByteArray nova = chaveDeTeste(22);
    const QString senhaNova = QStringLiteral("outra senha");
    const QString textoNovo = m_backup->novoChaveiro(kId, senhaNova, nova);
    const bool daPrimeira = versao == 1;
    const QString segredo = daPrimeira ? (eSenha ? kSenha : m_textoChave) : (eSenha ? senhaNova : textoNovo);

    Conclusao c;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), kId, versao, eSenha, segredo, c.funcao());
    QVERIFY(c.esperar());
    QCOMPARE(c.erro, QString());
    QCOMPARE(c.bytes, daPrimeira ? m_chaveDados : nova);
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.caminho, QStringLiteral("/v1/backup/chaveiro"));
    // Version 0 is sent as no query at all, not as versao=0.
    QCOMPARE(p.consulta, versao > 0 ? QStringLiteral("versao=%1").arg(versao) : QString());
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer token-da-conta"));
    // One request suffices, since the chaveiro brings its own password parameters.
    QCOMPARE(m_api->pedidos().size(), 1);
}

void TstRecuperacao::chaveDaVersaoQueNaoAbre_data()
{
    QTest::addColumn<bool>("eSenha");
    QTest::addColumn<QString>("segredo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("senha errada") << true << "senha errada" << "A senha de backup não abre este backup.";
    QTest::newRow("senha sem os espaços") << true << kSenha.trimmed() << "A senha de backup não abre este backup.";
    // Well formed but made from seed 40, so it can fail only when the chaveiro is opened.
    QTest::newRow("chave de outra conta") << false << BackupCripto::chaveRecuperacaoParaTexto(chaveDeTeste(40))
                                          << "A chave de recuperação não abre este backup.";
    // Here a malformed key gets the same text as a wrong one, whereas comprovante has a separate
    // message for it.
    QTest::newRow("chave mal formada") << false << "1234" << "A chave de recuperação não abre este backup.";
}

void TstRecuperacao::chaveDaVersaoQueNaoAbre()
{
    QFETCH(bool, eSenha);
    QFETCH(QString, segredo);
    QFETCH(QString, texto);
    Conclusao c;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), kId, 0, eSenha, segredo, c.funcao(), true);
    QVERIFY(c.esperar());
    QVERIFY(c.bytes.isEmpty());
    QCOMPARE(c.erro, texto);
}

// The stored key is used without a request when three things hold together: no token was passed,
// the version equals the stored one, and the call isn't told to ask every time.
void TstRecuperacao::chaveDaVersaoSemPedirQuandoJaTem()
{
    // Este computador tem a chave do chaveiro 1, e o token da conta
    QVERIFY(BackupNuvem::gravarChaveDados(m_chaveDados));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chaveiro_versao = 1, id_sistema = ? WHERE id = 1"),
                             {kId}));
    m_token = QStringLiteral("token-da-conta");
    TokenNoCofre::esquecer();

    Conclusao atalho;
    // The password is wrong on purpose: getting the key anyway proves that it wasn't looked at.
    BackupNuvem::chaveDaVersao(m_rede.get(), QString(), QString(), 1, true, QStringLiteral("nem precisa"), atalho.funcao());
    QCOMPARE(atalho.vezes, 1); // na hora
    QVERIFY(atalho.esperar());
    QCOMPARE(atalho.bytes, m_chaveDados);
    QCOMPARE(m_api->pedidos().size(), 0);

    // Sempre perguntar, outro token, outra versão ou a atual (0): pede ao servidor
    struct Caso
    {
        QString token;
        int versao;
        bool sempre;
    };
    // Each case breaks one of the three conditions. In the second, the token passed equals the
    // account's own, yet passing one is enough to go to the server; in the third, 0 asks for the
    // current version, though that is also version 1.
    const QList<Caso> casos = {{QString(), 1, true}, {QStringLiteral("token-da-conta"), 1, false}, {QString(), 0, false}};
    for (const Caso &caso : casos) {
        m_api->limparPedidos();
        Conclusao c;
        // On this path the chaveiro really is opened, so the right password is needed now.
        BackupNuvem::chaveDaVersao(m_rede.get(), caso.token, QString(), caso.versao, true, kSenha, c.funcao(), caso.sempre);
        QVERIFY(c.esperar());
        QCOMPARE(c.erro, QString());
        QCOMPARE(c.bytes, m_chaveDados);
        QCOMPARE(m_api->pedidos().size(), 1);
        // With an empty token argument, the header carries the account's own token, the one
        // m_token supplies.
        QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer token-da-conta"));
    }

    // Versão pedida que não é a deste computador: pede, e o servidor não tem
    m_api->limparPedidos();
    Conclusao outra;
    BackupNuvem::chaveDaVersao(m_rede.get(), QString(), QString(), 5, true, kSenha, outra.funcao());
    QVERIFY(outra.esperar());
    QVERIFY(outra.bytes.isEmpty());
    QCOMPARE(outra.erro, QStringLiteral("Erro no servidor (código 404)."));
    QCOMPARE(m_api->ultimo().consulta, QStringLiteral("versao=5"));
}

// When the chaveiro lacks "parametros", opening it by password takes a second request, to the
// route used for recovery.
void TstRecuperacao::chaveiroSemParametrosPedeOsDaConta()
{
    FakeBackup::Conta &conta = m_backup->contas[kId];
    // value() returns a copy, so the changed object has to be inserted again under version 1.
    QJsonObject chaveiro = conta.chaveiros.value(1);
    chaveiro.remove(QStringLiteral("parametros"));
    conta.chaveiros.insert(1, chaveiro);

    Conclusao senha;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), QStringLiteral(" abcd1234efgh "), 0, true, kSenha,
                               senha.funcao(), true);
    QVERIFY(senha.esperar());
    QCOMPARE(senha.erro, QString());
    QCOMPARE(senha.bytes, m_chaveDados);
    // First the chaveiro, with the token, then the parameters, without it. The ID typed with
    // spaces and in lower case is cleaned for the second request.
    QCOMPARE(m_api->pedidos().size(), 2);
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/backup/recuperacao/parametros"));
    QCOMPARE(m_api->ultimo().consulta, QStringLiteral("id_sistema=ABCD1234EFGH"));
    QVERIFY(!m_api->ultimo().tem("Authorization"));

    // A chave de recuperação não precisa deles
    m_api->limparPedidos();
    Conclusao chave;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), kId, 0, false, m_textoChave, chave.funcao(), true);
    QVERIFY(chave.esperar());
    QCOMPARE(chave.bytes, m_chaveDados);
    QCOMPARE(m_api->pedidos().size(), 1);

    // Os parâmetros recusados: a frase da recuperação
    m_api->rota("GET", "/v1/backup/recuperacao/parametros", 429, QJsonObject{{"erro", "muitas_tentativas"}});
    // The chaveiro itself still arrives; it is the second request that fails, and its error
    // becomes the result of the whole call.
    Conclusao recusada;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-da-conta"), kId, 0, true, kSenha, recusada.funcao(), true);
    QVERIFY(recusada.esperar());
    QVERIFY(recusada.bytes.isEmpty());
    QCOMPARE(recusada.erro, QStringLiteral("Muitas tentativas. Tente de novo mais tarde."));
}

// A token that the service doesn't accept must lead to the text about this computer being
// disconnected, whether the token is unknown or absent.
void TstRecuperacao::chaveiroRecusado()
{
    // Token que o serviço não conhece (o computador de antes, depois de uma recuperação)
    Conclusao c;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("token-velho"), kId, 0, true, kSenha, c.funcao(), true);
    QVERIFY(c.esperar());
    QVERIFY(c.bytes.isEmpty());
    QCOMPARE(c.erro, QStringLiteral("Este computador não está mais conectado a este cadastro (o ID pode ter sido recuperado em "
                                    "outro computador). Verifique em \"Meu Cadastro\"."));

    // Sem token nenhum: o pedido vai sem Authorization e é recusado do mesmo jeito
    Conclusao semToken;
    BackupNuvem::chaveDaVersao(m_rede.get(), QString(), kId, 0, true, kSenha, semToken.funcao(), true);
    QVERIFY(semToken.esperar());
    QCOMPARE(semToken.erro, c.erro);
    QVERIFY(!m_api->ultimo().tem("Authorization"));

    // Um token da rede que o serviço reconhece pela conta
    m_backup->contaDoTokenDeFora = [](const QByteArray &t) { return t == "tok-computador-2" ? kId : QString(); };
    // The hook just set ties one more token to kId and answers others with an empty ID. The
    // account then opens as with its own token, here using the recovery key.
    Conclusao daRede;
    BackupNuvem::chaveDaVersao(m_rede.get(), QStringLiteral("tok-computador-2"), kId, 0, false, m_textoChave, daRede.funcao(), true);
    QVERIFY(daRede.esperar());
    QCOMPARE(daRede.bytes, m_chaveDados);
}

// Follows a version all the way: an empty list, two stored versions, download, decryption, then
// the ways in which a download can fail. The steps build on one another, so their order counts.
void TstRecuperacao::versoesEDescida()
{
    m_token = QStringLiteral("token-da-conta");
    TokenNoCofre::esquecer();
    int vezes = 0;
    QJsonArray lista;
    // Starts with text in it, so finding it empty later proves that the callback wrote to it.
    QString erro = QStringLiteral("sobra");
    BackupNuvem::listarVersoes(m_rede.get(), QString(), [&](const QJsonArray &v, const QString &e) {
        ++vezes;
        lista = v;
        erro = e;
    });
    QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 20000));
    QCOMPARE(erro, QString());
    QVERIFY(lista.isEmpty());

    // Um banco cifrado com a chave da conta, guardado como versão
    QFile banco(m_banco->pasta() + QStringLiteral("/v.db"));
    QVERIFY(banco.open(QIODevice::WriteOnly));
    banco.write(QByteArray(5000, 'b'));
    banco.close();
    QVERIFY(BackupCripto::cifrarArquivo(banco.fileName(), m_banco->pasta() + QStringLiteral("/v.bin"), m_chaveDados));
    QFile cifrado(m_banco->pasta() + QStringLiteral("/v.bin"));
    QVERIFY(cifrado.open(QIODevice::ReadOnly));
    const QByteArray bytes = cifrado.readAll();
    // Stored straight into the fake under version 1 of the chaveiro, with an ID the test chose, so
    // that it can be downloaded by name below.
    m_backup->guardarVersao(kId, QStringLiteral("v-1"), bytes, 1);
    // A outra pelo envio do serviço falso (o hash confere, o chaveiro vai no cabeçalho)
    int enviado = 0;
    // Both the body and the hash use bytes + "x"; they must change together. enviado starts at 0,
    // so the wait ends only once a real HTTP status has come.
    ApiHttp::requisitarBruto(
        m_rede.get(), "POST", QStringLiteral("/v1/backup/versoes"), bytes + "x",
        {{"X-Backup-Sha256", QCryptographicHash::hash(bytes + "x", QCryptographicHash::Sha256).toHex()},
         {"X-Backup-Chaveiro-Versao", "1"}},
        [&](int status, const QByteArray &, const QJsonObject &, const QString &) { enviado = status; }, 60000);
    QVERIFY(QTest::qWaitFor([&] { return enviado != 0; }, 20000));
    QCOMPARE(enviado, 201);

    // Without this reset, the wait below would end at once on the count left by the first listing.
    vezes = 0;
    BackupNuvem::listarVersoes(m_rede.get(), QString(), [&](const QJsonArray &v, const QString &e) {
        ++vezes;
        lista = v;
        erro = e;
    });
    QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 20000));
    QCOMPARE(lista.size(), 2);
    // The newest version comes first: the upload is at index 0 and v-1 at index 1.
    QCOMPARE(lista.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("versao-2"));
    QCOMPARE(lista.at(0).toObject().value(QStringLiteral("chaveiro_versao")).toInt(), 1);
    QCOMPARE(lista.at(1).toObject().value(QStringLiteral("tamanho")).toInteger(), bytes.size());
    QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer token-da-conta"));

    QString destino = m_banco->pasta() + QStringLiteral("/baixado.bin");
    // Captures destino by reference, so assigning a new path later redirects the downloads that
    // follow. It returns true only if the call succeeded and progress reported more than zero
    // bytes; a timeout also counts as false, so the failure cases compare the message as well.
    auto baixar = [&](const QString &id, QString *mensagem) {
        int n = 0;
        bool ok = false;
        qint64 recebidos = 0;
        BackupNuvem::baixarVersao(
            m_rede.get(), QString(), id, destino, [&](qint64 r, qint64) { recebidos = r; },
            [&](bool s, const QString &e) {
                ++n;
                ok = s;
                *mensagem = e;
            });
        if (!QTest::qWaitFor([&] { return n > 0; }, 20000))
            return false;
        return ok && recebidos > 0;
    };
    QString mensagem;
    QVERIFY2(baixar(QStringLiteral("v-1"), &mensagem), qPrintable(mensagem));
    QFile baixado(destino);
    QVERIFY(baixado.open(QIODevice::ReadOnly));
    // The file is saved still encrypted, byte for byte. Decrypting it is a separate step that
    // takes the data key.
    QCOMPARE(baixado.readAll(), bytes);
    baixado.close();
    QVERIFY(BackupCripto::decifrarArquivo(destino, m_banco->pasta() + QStringLiteral("/volta.db"), m_chaveDados));

    // O hash em maiúsculas confere; um hash que não bate, ou nenhum, não grava nada
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    m_api->rotaBruta("GET", "/v1/backup/versoes/maiusculo", 200, bytes, "application/octet-stream",
                     {{"X-Backup-Sha256", hash.toUpper()}});
    // Removes the file left by the download before, otherwise the check that it exists would prove
    // nothing.
    QFile::remove(destino);
    QVERIFY2(baixar(QStringLiteral("maiusculo"), &mensagem), qPrintable(mensagem));
    QVERIFY(QFile::exists(destino));
    QFile::remove(destino);
    m_api->rotaBruta("GET", "/v1/backup/versoes/errado", 200, bytes + "y", "application/octet-stream",
                     {{"X-Backup-Sha256", hash}});
    m_api->rotaBruta("GET", "/v1/backup/versoes/semhash", 200, bytes);
    // The hash sent for "errado" is that of bytes, while the body has one more byte. "semhash" has
    // an intact body but no hash header, and gets the same message: a missing hash is a failure,
    // not a reason to skip the check.
    for (const QString &id : {QStringLiteral("errado"), QStringLiteral("semhash")}) {
        QVERIFY(!baixar(id, &mensagem));
        QCOMPARE(mensagem, QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo."));
        QVERIFY(!QFile::exists(destino));
    }
    QVERIFY(!baixar(QStringLiteral("nao-existe"), &mensagem));
    QCOMPARE(mensagem, QStringLiteral("Erro no servidor (código 404)."));
    // Destino que não se pode criar
    destino = m_banco->pasta() + QStringLiteral("/nao/existe/baixado.bin");
    // The folder in the new path doesn't exist. v-1 was downloaded successfully above, so only the
    // destination can explain this failure.
    QVERIFY(!baixar(QStringLiteral("v-1"), &mensagem));
    QCOMPARE(mensagem, QStringLiteral("Não foi possível gravar o arquivo baixado."));
}

// The class with Q_OBJECT is defined in this .cpp, so the output of moc has to be included here,
// after the definition.
QTEST_MAIN(TstRecuperacao)
#include "tst_recuperacao.moc"
