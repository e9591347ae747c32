/*
 * Exercises the ways a computer enters the network through SyncRede: asking for entry and being
 * approved, turning the network on, and entering with the backup password or recovery key. A fresh
 * BancoTeste database and a reset SyncRede singleton precede each test, and the HTTP side is
 * played by FakeWebApi, with FakeSync and FakeBackup as the two services on top of it. SyncRede
 * reports through a callback built by conclusao(), so a test starts an operation, waits for the
 * shared result to arrive where needed, then compares the message, the rows of sync_estado and
 * meu_cadastro and the requests sent. The recurring rule is that an entry is stored whole or not
 * at all.
 */
#include "BancoTeste.h"
#include "FakeBackup.h"
#include "FakeSync.h"
#include "FakeWebApi.h"

#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "banco/SyncLocal.h"
#include "cadastro/MeuCadastro.h"
#include "comum/cofre/TokenNoCofre.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <memory>

// addColumn and QFETCH carry the enum inside a QVariant, so the type is declared to the meta-type
// system here, at global scope and before the first test that uses it as a column. initTestCase
// then registers it at run time.
Q_DECLARE_METATYPE(SyncRede::EstadoPedido)

namespace {

// kFalhaNoCadastro and kSemConexao are compared as beginnings, since a cause such as the database
// error can follow them. kRespostaInvalida is compared whole.
const QString kFalhaNoCadastro = QStringLiteral("Não consegui gravar a entrada na rede neste computador: ");
const QString kRespostaInvalida = QStringLiteral("O servidor respondeu sem o token ou com um número de computador inválido.");
const QString kSemConexao = QStringLiteral("Sem conexão com o servidor do tarvelo.");

// O resultado de uma conclusão; compartilhado com ela, que pode chegar depois do fim do teste
struct Fim
{
    // Separates a callback that reported failure from one that has not come yet. In both cases ok
    // is false, so ok and texto mean something only once this is true.
    bool chegou = false;
    bool ok = false;
    QString texto;
};
std::shared_ptr<Fim> novoFim() { return std::make_shared<Fim>(); }
SyncRede::Conclusao conclusao(const std::shared_ptr<Fim> &fim)
{
    // The lambda holds its own copy of the shared pointer, so a callback that fires after the test
    // function has returned still writes to live memory.
    return [fim](bool sucesso, const QString &t) {
        fim->chegou = true;
        fim->ok = sucesso;
        fim->texto = t;
    };
}

struct FimDoPedido
{
    bool chegou = false;
    // Aguardando is also a real answer of consultarPedido (the "aguardando" and "sem resposta"
    // rows), so this initial value proves nothing until chegou is true.
    SyncRede::EstadoPedido estado = SyncRede::Aguardando;
    QString texto;
};
std::shared_ptr<FimDoPedido> novoFimDoPedido() { return std::make_shared<FimDoPedido>(); }
// The overload is picked by the type of the shared result: a FimDoPedido gives the callback with a
// request state, a Fim gives the one with a plain success flag.
SyncRede::ConclusaoPedido conclusao(const std::shared_ptr<FimDoPedido> &fim)
{
    return [fim](SyncRede::EstadoPedido e, const QString &t) {
        fim->chegou = true;
        fim->estado = e;
        fim->texto = t;
    };
}

// Repeatable 32-byte key, with each byte 11 above the one before, modulo 256. Seed 3 gives 3, 14,
// 25 and so on; seed 42 gives 42, 53, 64. The two differ by 39 at every position, so a test that
// starts with one and expects the other can tell whether the key was really replaced.
QByteArray chaveDeTeste(char semente = 3)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 11);
    return k;
}

QString estado(const QString &chave)
{
    // A row that does not exist and a row whose value is NULL both come out as an empty string
    // here. Use estadoNulo when the difference matters.
    return BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"), {chave}).toString();
}

bool estadoNulo(const QString &chave)
{
    // True only for a row that exists with a NULL value. With no row the query returns nothing,
    // which converts to 0, so a key that was never written does not pass as cleared.
    return BancoTeste::valor(QStringLiteral("SELECT valor IS NULL FROM sync_estado WHERE chave = ?"), {chave}).toInt() == 1;
}

void gravarEstado(const QString &chave, const QString &valor)
{
    // Insert or overwrite, so a test can call it without knowing whether the key already has a
    // row. It relies on chave being unique in sync_estado.
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

QVariant cadastro(const QString &coluna)
{
    // A column name cannot be a bound parameter, so it is spliced into the text; pass only literal
    // column names. The lowest id wins if there is more than one row.
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id LIMIT 1").arg(coluna));
}

// O cadastro da imobiliária com o token da conta e a chave dos dados como um banco antigo guarda
void criarCadastro(const QByteArray &chave = chaveDeTeste())
{
    // The values are picked to differ from those of a newly created row: id 5 rather than 1,
    // backup on rather than off, keyring version 4 and a start date in 2020 rather than today.
    // That lets the tests tell a row that was kept from one that was made by the entry.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema, token_api, backup_chave_dados, "
                                    "backup_nuvem_ativo, backup_chaveiro_versao, inicio_uso) "
                                    "VALUES (5, 'Imobiliária Sol', 'VELHO-1', 'token-velho', ?, 1, 4, '2020-01-02')"),
                     {QString::fromLatin1(chave.toBase64())});
}

// Um pedido aberto como pedirEntrada grava, com um par de chaves de verdade
QByteArray abrirPedido(const QString &id, QByteArray *secreta = nullptr)
{
    // crypto_box_keypair writes 32 bytes into each buffer without checking their size, so both
    // must already have that length. The key pair is real because some tests seal a data key for
    // the public half and expect SyncRede to open it with the stored secret half.
    QByteArray pk(32, '\0'), sk(32, '\0');
    crypto_box_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    gravarEstado(QStringLiteral("pedido_id"), id);
    // The two secrets go in as plain text, while pedirEntrada leaves a sealed text starting with
    // "sl1:". Plain values must stay readable: consultarPedido is expected to send exactly
    // segredo-1 in its header.
    gravarEstado(QStringLiteral("pedido_segredo"), QStringLiteral("segredo-1"));
    gravarEstado(QStringLiteral("pedido_pk"), QString::fromLatin1(pk.toBase64()));
    gravarEstado(QStringLiteral("pedido_sk"), QString::fromLatin1(sk.toBase64()));
    gravarEstado(QStringLiteral("pedido_nome"), QStringLiteral("Recepção"));
    gravarEstado(QStringLiteral("pedido_id_sistema"), QStringLiteral("ABCD-1234-EF"));
    if (secreta)
        *secreta = sk;
    return pk;
}

QByteArray selar(const QByteArray &dados, const QByteArray &publica)
{
    // A sealed box is crypto_box_SEALBYTES (48) longer than its content: a one-time public key of
    // 32 bytes plus a 16-byte authenticator. A 32-byte data key therefore becomes 80 bytes, and
    // the output buffer must have that size before the call.
    QByteArray selada(dados.size() + int(crypto_box_SEALBYTES), '\0');
    crypto_box_seal(reinterpret_cast<unsigned char *>(selada.data()), reinterpret_cast<const unsigned char *>(dados.constData()),
                    static_cast<unsigned long long>(dados.size()), reinterpret_cast<const unsigned char *>(publica.constData()));
    return selada;
}

FakeWebApi::Tratador semResposta()
{
    // Closes the connection without any HTTP status, which the client sees as a network failure.
    // The data tables ask for it with status -1.
    return [](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r;
        r.fecharSemResponder = true;
        return r;
    };
}

QList<FakeWebApi::Pedido> pedidosPara(const FakeWebApi &api, const QString &caminho)
{
    // Matches the exact path and keeps the order of arrival. Callers that use value(0) get a
    // default request when nothing matched, so their next comparison fails instead of reading out
    // of range.
    QList<FakeWebApi::Pedido> lista;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.caminho == caminho)
            lista << p;
    return lista;
}

// A foto do banco como o responsável manda: este banco copiado, com as pessoas trocadas, cifrado
QByteArray fotoDaRede(const QString &pasta, const QStringList &pessoas, const QByteArray &chave)
{
    const QString copia = pasta + QStringLiteral("/rede.db");
    // VACUUM INTO refuses to write over an existing database, so a copy left by an earlier call in
    // the same folder has to go first.
    QFile::remove(copia);
    if (!BancoTeste::exec(QStringLiteral("VACUUM INTO ?"), {copia}))
        return {};
    {
        // The inner block makes the query and the connection object go out of scope before
        // removeDatabase below. Qt warns that the connection is still in use, and its queries stop
        // working, if either is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foto_da_rede"));
        db.setDatabaseName(copia);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        // Capture is turned off first, so that deleting and inserting people in the copy does not
        // record changes there. The queue of changes and the sent batches are then emptied,
        // because the copy stands for the network's data and must not carry this computer's unsent
        // work.
        QStringList comandos{QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'captura'"),
                             QStringLiteral("UPDATE atividade_sessao SET ativo = 0"), QStringLiteral("DELETE FROM pessoas"),
                             QStringLiteral("DELETE FROM sync_mudancas"), QStringLiteral("DELETE FROM sync_lotes_enviados")};
        // Names are spliced into the SQL between single quotes, so they must not contain an
        // apostrophe. Ids run from 10000001 upward in list order: the first name gets 10000001,
        // the second 10000002.
        for (int i = 0; i < pessoas.size(); ++i)
            comandos << QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (%1, '%2')").arg(10000001 + i).arg(pessoas.at(i));
        bool ok = true;
        // The && stops running commands at the first failure, and the function then returns an
        // empty array. The caller checks that the bytes are not empty, which is how such a failure
        // becomes visible.
        for (const QString &c : comandos)
            ok = ok && q.exec(c);
        // The statement is released before the connection closes, so no open statement keeps the
        // copy in use when it is encrypted below.
        q.finish();
        db.close();
        if (!ok)
            return {};
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foto_da_rede"));
    if (!BackupCripto::cifrarArquivo(copia, copia + QStringLiteral(".cif"), chave))
        return {};
    QFile f(copia + QStringLiteral(".cif"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList nomesDasPessoas()
{
    QStringList nomes;
    QSqlQuery q(QStringLiteral("SELECT nome FROM pessoas ORDER BY nome"));
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

} // namespace

class TstEntrada : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // sodium_init returns 0 the first time, 1 if the library was already initialised and -1 on
        // failure, so anything from 0 up is good. It has to run before the key pairs and sealed
        // boxes used in the tests.
        QVERIFY(sodium_init() >= 0);
        qRegisterMetaType<SyncRede::EstadoPedido>();
    }
    void init()
    {
        // The database comes first because the token vault set up below needs its folder.
        // Replacing the pointer also gives each test an empty state that no earlier test has
        // touched.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        TokenNoCofre::configurar(QStringLiteral("tarvelo-teste"), m_banco->pasta(), MeuCadastro::tokenDoBanco,
                                 MeuCadastro::gravarTokenDoBanco);
        SyncRede &s = SyncRede::instancia();
        // SyncRede is one instance for the whole run, while the database changes with each test.
        // Without this reset, a state such as Revogado or a busy flag left by one test would
        // decide how the next one starts.
        s.m_estado = SyncRede::ForaDaRede;
        s.m_mensagem.clear();
        s.m_ocupado = false;
        s.m_ultimaSincronizacao = QDateTime();
    }
    void cleanup()
    {
        // The remembered token is dropped before the database it belongs to, so the next test
        // cannot read a token from the previous one.
        TokenNoCofre::esquecer();
        m_banco.reset();
    }

    void codigoDoPedido_data();
    void codigoDoPedido();

    void pedirEntrada_data();
    void pedirEntrada();
    void pedirEntradaTrocaOPedidoAberto();
    void pedidoQueNaoGravaNaoFicaAberto();

    void consultarPedido_data();
    void consultarPedido();
    void consultarSemPedidoNaoManda();
    void respostaAtrasadaNaoApagaPedidoNovo();

    void aprovacaoQueNaoServe_data();
    void aprovacaoQueNaoServe();
    void aprovacaoAbreAChaveEEntra();
    void aprovadoPeloOutroComputador();
    void recusadoPeloOutroComputador();

    void entradaInvalida_data();
    void entradaInvalida();
    void entradaNaoFicaPelaMetade();
    void readmitido();
    void computadorNovoSemCadastro();
    void nomeDaEntrada_data();
    void nomeDaEntrada();

    void ligarRecusado_data();
    void ligarRecusado();
    void ligarComFotoQueFalha();
    void ligarPrimeiroComputador();
    void ligarNaRedeQueJaTemDados();
    void ligarSemFotoNaoResponsavel();

    void entrarComChaveMalFeita();
    void entrarComSenha_data();
    void entrarComSenha();
    void entrarComSenhaEntra_data();
    void entrarComSenhaEntra();
    void revogadoVoltaComNumeroNovo();

private:
    // Owned here rather than in each test so that the database outlives the test body and is
    // released in cleanup, after the token has been forgotten.
    std::unique_ptr<BancoTeste> m_banco;
};

// --- Código de conferência ---

void TstEntrada::codigoDoPedido_data()
{
    QTest::addColumn<QByteArray>("publica");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("codigo");

    // Bytes 0, 1, 2 up to 31, a second key that gives the code something other than repeated bytes
    // to work on.
    QByteArray crescente(32, '\0');
    for (int i = 0; i < 32; ++i)
        crescente[i] = char(i);
    // Fixed results for fixed inputs. The code is read out and compared between two computers, so
    // both must calculate it alike; a change to the calculation shows up here as a different
    // number.
    QTest::newRow("32 zeros e abc") << QByteArray(32, '\0') << "abc" << "149 356";
    // Same key as the row above with another request id: the code changes from 149 356 to 079 292,
    // so the id takes part in it. The leading zero must stay, since the code is always shown here
    // as two groups of three digits.
    QTest::newRow("zero à esquerda") << QByteArray(32, '\0') << "4" << "079 292";
    QTest::newRow("id numérico") << crescente << "57" << "477 356";
    // The accented id pins the text encoding. Turning the id into bytes with anything but UTF-8
    // would give other bytes for the accented letters and so another code.
    QTest::newRow("id com acento em UTF-8") << crescente << QStringLiteral("Pedido-ção") << "600 001";
}

void TstEntrada::codigoDoPedido()
{
    QFETCH(QByteArray, publica);
    QFETCH(QString, pedido);
    QFETCH(QString, codigo);
    QCOMPARE(SyncRede::codigoDoPedido(publica, pedido), codigo);
}

// --- Pedir para entrar ---

void TstEntrada::pedirEntrada_data()
{
    QTest::addColumn<int>("status"); // -1: sem resposta
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("idGuardado"); // vazio: nada guardado
    QTest::addColumn<QString>("mensagem");   // vazio: o código do pedido

    const QString naoEncontrei = QStringLiteral("Não encontrei uma rede com esse ID Sistema. Confira o ID (fica na barra de "
                                                "baixo do tarvelo do outro computador).");
    // The server may send the request number as a JSON number (57) or as text ("p-9"); either way
    // it is stored and compared as text.
    QTest::newRow("aceito com 201 e número") << 201 << QByteArray(R"({"pedido_id":57,"segredo_consulta":"s-57"})") << true
                                             << "57" << QString();
    QTest::newRow("aceito com 200") << 200 << QByteArray(R"({"pedido_id":"p-9","segredo_consulta":"s-9"})") << true << "p-9"
                                    << QString();
    // An id without the secret is of no use, because the later consultation has to present that
    // secret. The reply counts as a failure despite status 200, and nothing is stored.
    QTest::newRow("sem segredo") << 200 << QByteArray(R"({"pedido_id":"p-9"})") << false << QString()
                                 << "O servidor respondeu sem o número do pedido. Tente de novo.";
    QTest::newRow("resposta que não é JSON") << 200 << QByteArray("<html>ok</html>") << false << QString()
                                             << "O servidor respondeu sem o número do pedido. Tente de novo.";
    // For a 404 the status alone decides: the error word here is one that has no message of its
    // own, and the user still gets the text about the unknown ID.
    QTest::newRow("404 com qualquer erro") << 404 << QByteArray(R"({"erro":"outra_coisa"})") << false << QString()
                                           << naoEncontrei;
    QTest::newRow("id inválido") << 400 << QByteArray(R"({"erro":"id_sistema_invalido"})") << false << QString() << naoEncontrei;
    // Two rows share status 429 and differ only in the error word, so the message has to be chosen
    // by the word and not by the status.
    QTest::newRow("muitas requisições")
        << 429 << QByteArray(R"({"erro":"muitas_requisicoes"})") << false << QString()
        << "Pedidos demais deste lugar na última hora. Espere um pouco e tente de novo.";
    QTest::newRow("pedidos demais")
        << 429 << QByteArray(R"({"erro":"pedidos_demais"})") << false << QString()
        << "Há pedidos demais esperando aprovação nessa rede. Espere alguns minutos e tente de novo.";
    QTest::newRow("outro erro") << 409 << QByteArray(R"({"erro":"xyz"})") << false << QString()
                                << "O servidor respondeu 409 (xyz).";
    // The text "sem conexão" is a marker for this test and not the expected message. It makes the
    // check below compare just the beginning, since the details of a network error can vary.
    QTest::newRow("sem resposta") << -1 << QByteArray() << false << QString() << QString("sem conexão");
}

void TstEntrada::pedirEntrada()
{
    QFETCH(int, status);
    QFETCH(QByteArray, resposta);
    QFETCH(bool, ok);
    QFETCH(QString, idGuardado);
    QFETCH(QString, mensagem);

    FakeWebApi api;
    api.usarComoApi();
    if (status < 0)
        api.rota("POST", QStringLiteral("/v1/sync/pedidos"), semResposta());
    else
        api.rotaBruta("POST", QStringLiteral("/v1/sync/pedidos"), status, resposta, "application/json");

    // The repeated phrase has 23 characters, so four copies make 92 and the cut leaves 70, ten
    // more than the 60 that are sent. The 60th character happens to be a space, and the expected
    // name keeps it, so trimming after the cut would fail here. The limit counts QString
    // characters, not UTF-8 bytes.
    const QString setenta = QStringLiteral("Computador da recepção ").repeated(4).left(70);
    auto fim = novoFim();
    // The ID goes in with spaces around it and in lower case; the request body and the stored row
    // must both hold ABCD-1234-EF.
    SyncRede::instancia().pedirEntrada(QStringLiteral("  abcd-1234-ef "), setenta, conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    QCOMPARE(fim->ok, ok);

    const FakeWebApi::Pedido enviado = pedidosPara(api, QStringLiteral("/v1/sync/pedidos")).value(0);
    // Whoever asks for entry has neither a token nor a number yet, so the request must not pretend
    // to have them.
    QVERIFY(!enviado.tem("Authorization"));
    QVERIFY(!enviado.tem("X-Computador"));
    QCOMPARE(enviado.cabecalho("Content-Type"), QByteArray("application/json"));
    const QJsonObject corpo = enviado.json();
    QCOMPARE(corpo.value("id_sistema").toString(), QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(corpo.value("nome").toString(), setenta.left(60));
    const QString pkTexto = corpo.value("chave_publica").toString();
    // 32 bytes in base64 take 44 characters, padding included. The length of the text is checked
    // first because fromBase64 skips characters it does not know and could hide a malformed value.
    QCOMPARE(pkTexto.size(), 44);
    const QByteArray pk = QByteArray::fromBase64(pkTexto.toLatin1());
    QCOMPARE(pk.size(), 32);

    // In the failure rows idGuardado is empty, so this same line also checks that no request was
    // stored.
    QCOMPARE(estado(QStringLiteral("pedido_id")), idGuardado);
    QCOMPARE(SyncRede::instancia().temPedidoAberto(), ok);
    if (ok) {
        // The code shown to the user must come from the key that was really sent and the id the
        // server gave, since the approving computer calculates it from those same two values.
        QCOMPARE(fim->texto, SyncRede::codigoDoPedido(pk, idGuardado));
        QCOMPARE(estado(QStringLiteral("pedido_pk")), pkTexto);
        QCOMPARE(estado(QStringLiteral("pedido_nome")), setenta.left(60));
        QCOMPARE(estado(QStringLiteral("pedido_id_sistema")), QStringLiteral("ABCD-1234-EF"));
        QCOMPARE(SyncRede::lerSegredo(QStringLiteral("pedido_segredo")), QString::fromLatin1(resposta.contains("s-57") ? "s-57" : "s-9"));
        // Sem cofre, os dois segredos ficam selados sob a chave deste computador, nunca puros no banco
        for (const char *chave : {"pedido_segredo", "pedido_sk"}) {
            const QString guardado = estado(QString::fromLatin1(chave));
            QVERIFY2(guardado.startsWith(QLatin1String("sl1:")), qPrintable(guardado));
            QVERIFY(guardado != SyncRede::lerSegredo(QString::fromLatin1(chave)));
        }
        // A chave secreta guardada é o par da pública enviada
        const QByteArray sk = QByteArray::fromBase64(SyncRede::lerSegredo(QStringLiteral("pedido_sk")).toLatin1());
        // The size is checked before crypto_scalarmult_base, which reads exactly 32 bytes from the
        // pointer. That call derives the public key from the secret one, so equality proves the
        // stored half can open what is sealed for the public half.
        QCOMPARE(sk.size(), 32);
        QByteArray pkDaSecreta(32, '\0');
        crypto_scalarmult_base(reinterpret_cast<unsigned char *>(pkDaSecreta.data()),
                               reinterpret_cast<const unsigned char *>(sk.constData()));
        QCOMPARE(pkDaSecreta, pk);
    } else if (mensagem == QStringLiteral("sem conexão")) {
        QVERIFY2(fim->texto.startsWith(kSemConexao), qPrintable(fim->texto));
    } else {
        QCOMPARE(fim->texto, mensagem);
        // The key pair is made before the answer is known, so a refusal must leave neither half
        // behind in the database.
        QCOMPARE(estado(QStringLiteral("pedido_pk")), QString());
        QCOMPARE(estado(QStringLiteral("pedido_sk")), QString());
    }
}

void TstEntrada::pedirEntradaTrocaOPedidoAberto()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    // Gives the database a complete earlier request. The new one has to replace its id, secret and
    // name together; a mix of old id and new secret could never be consulted.
    abrirPedido(QStringLiteral("velho"));
    auto fim = novoFim();
    SyncRede::instancia().pedirEntrada(QStringLiteral("ABCD-1234-EF"), QStringLiteral("Vendedor"), conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QCOMPARE(sync.pedidosDeEntrada.size(), 1);
    const FakeSync::PedidoDeEntrada &p = sync.pedidosDeEntrada.first();
    QCOMPARE(estado(QStringLiteral("pedido_id")), p.id);
    QCOMPARE(SyncRede::lerSegredo(QStringLiteral("pedido_segredo")), p.segredo);
    QCOMPARE(estado(QStringLiteral("pedido_nome")), QStringLiteral("Vendedor"));
    QCOMPARE(fim->texto, SyncRede::codigoDoPedido(p.chavePublica, p.id));
}

// O servidor aceitou o pedido, mas ele não ficou gravado aqui: a conclusão diz isso (não mostra um
// código que nenhuma consulta vai acompanhar) e nenhum pedido fica pela metade
void TstEntrada::pedidoQueNaoGravaNaoFicaAberto()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    // The trigger makes one write fail in the middle of storing the request. The other fields are
    // checked below, and finding them empty shows that the writes before the failure were undone
    // with it.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER barra_pedido BEFORE INSERT ON sync_estado WHEN NEW.chave = "
                                            "'pedido_nome' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
    auto fim = novoFim();
    SyncRede::instancia().pedirEntrada(QStringLiteral("ABCD-1234-EF"), QStringLiteral("Vendedor"), conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    QVERIFY(!fim->ok);
    // The end of the message has to carry the database's own reason, here the text raised by the
    // trigger, so the user learns why it could not be stored.
    QVERIFY2(fim->texto.startsWith(QStringLiteral("Não consegui guardar o pedido neste computador: ")) &&
                 fim->texto.contains(QStringLiteral("disco cheio")),
             qPrintable(fim->texto));
    QVERIFY(!SyncRede::instancia().temPedidoAberto());
    for (const char *chave : {"pedido_id", "pedido_segredo", "pedido_pk", "pedido_sk", "pedido_id_sistema"})
        QVERIFY2(estado(QString::fromLatin1(chave)).isEmpty(), chave);
}

// --- Consultar o pedido ---

void TstEntrada::consultarPedido_data()
{
    QTest::addColumn<int>("status"); // -1: sem resposta
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<SyncRede::EstadoPedido>("esperado");
    QTest::addColumn<QString>("mensagem");
    // Final outcomes (refused, expired, delivered, 404, 410) close the request. Doubtful ones (no
    // connection, 500, an unknown state) keep it open, so that a passing failure does not throw
    // away a request that may still be approved.
    QTest::addColumn<bool>("fica"); // o pedido continua aberto

    QTest::newRow("aguardando") << 200 << QByteArray(R"({"estado":"aguardando"})") << SyncRede::Aguardando << QString() << true;
    QTest::newRow("recusado") << 200 << QByteArray(R"({"estado":"recusado"})") << SyncRede::Recusado
                              << "O pedido foi recusado no outro computador." << false;
    // The state word is compared without regard to case: "Expirado" here and "APROVADO" in the
    // last row are both recognised.
    QTest::newRow("expirado") << 200 << QByteArray(R"({"estado":"Expirado"})") << SyncRede::Expirado
                              << "O pedido expirou (15 minutos sem resposta). Peça de novo." << false;
    // "entregue" means the server has already handed the approval over once, so asking again
    // cannot bring it. The request ends as expired, with a message of its own.
    QTest::newRow("entregue") << 200 << QByteArray(R"({"estado":"entregue"})") << SyncRede::Expirado
                              << "A aprovação se perdeu no caminho (a internet caiu?). Peça de novo." << false;
    // An unknown word is shown back in lower case, "PENDENTE" becoming "pendente". With a reply
    // that is not JSON, the row below, there is no word to show and the message ends after the
    // colon.
    QTest::newRow("estado desconhecido") << 200 << QByteArray(R"({"estado":"PENDENTE"})") << SyncRede::FalhaNoPedido
                                         << "Resposta inesperada do servidor: pendente" << true;
    QTest::newRow("resposta que não é JSON") << 200 << QByteArray("aguardando") << SyncRede::FalhaNoPedido
                                             << "Resposta inesperada do servidor: " << true;
    QTest::newRow("404") << 404 << QByteArray(R"({"erro":"x"})") << SyncRede::Expirado << "O pedido expirou. Peça de novo."
                         << false;
    QTest::newRow("410") << 410 << QByteArray() << SyncRede::Expirado << "O pedido expirou. Peça de novo." << false;
    QTest::newRow("500") << 500 << QByteArray(R"({"erro":"quebrou"})") << SyncRede::FalhaNoPedido
                         << "O servidor respondeu 500 (quebrou)." << true;
    // Losing the connection is not a failure of the request: the state stays Aguardando and the
    // next consultation can still succeed.
    QTest::newRow("sem resposta") << -1 << QByteArray() << SyncRede::Aguardando
                                  << "Sem conexão com o servidor (tentando de novo...)" << true;
    QTest::newRow("aprovado em maiúsculas, incompleto")
        << 200 << QByteArray(R"({"estado":"APROVADO"})") << SyncRede::FalhaNoPedido
        << "A aprovação chegou incompleta (sem o token ou sem a chave). Peça de novo." << true;
}

void TstEntrada::consultarPedido()
{
    QFETCH(int, status);
    QFETCH(QByteArray, resposta);
    QFETCH(SyncRede::EstadoPedido, esperado);
    QFETCH(QString, mensagem);
    QFETCH(bool, fica);

    FakeWebApi api;
    api.usarComoApi();
    if (status < 0)
        api.rota("GET", QStringLiteral("/v1/sync/pedidos/{id}"), semResposta());
    else
        api.rotaBruta("GET", QStringLiteral("/v1/sync/pedidos/{id}"), status, resposta, "application/json");
    abrirPedido(QStringLiteral("57"));

    auto fim = novoFimDoPedido();
    SyncRede::instancia().consultarPedido(conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    QCOMPARE(fim->estado, esperado);
    QCOMPARE(fim->texto, mensagem);

    const FakeWebApi::Pedido consulta = pedidosPara(api, QStringLiteral("/v1/sync/pedidos/57")).value(0);
    QCOMPARE(consulta.metodo, QByteArray("GET"));
    // The secret travels in its own header and takes the place of a token, which the computer does
    // not have at this point.
    QCOMPARE(consulta.cabecalho("X-Segredo-Pedido"), QByteArray("segredo-1"));
    QVERIFY(!consulta.tem("Authorization"));

    QCOMPARE(SyncRede::instancia().temPedidoAberto(), fica);
    if (!fica) {
        // Closing a request leaves the rows in place with NULL values. estado() would accept a
        // missing row too, so estadoNulo is needed to pin this.
        for (const char *chave : {"pedido_id", "pedido_segredo", "pedido_pk", "pedido_sk", "pedido_nome", "pedido_id_sistema"})
            QVERIFY2(estadoNulo(QString::fromLatin1(chave)), chave);
    } else {
        QCOMPARE(estado(QStringLiteral("pedido_nome")), QStringLiteral("Recepção"));
    }
}

void TstEntrada::consultarSemPedidoNaoManda()
{
    FakeWebApi api;
    api.usarComoApi();
    auto fim = novoFimDoPedido();
    SyncRede::instancia().consultarPedido(conclusao(fim));
    // No waiting here: without an open request the callback has to run before consultarPedido
    // returns.
    QVERIFY(fim->chegou);
    QCOMPARE(fim->estado, SyncRede::FalhaNoPedido);
    QCOMPARE(fim->texto, QStringLiteral("Não há pedido aberto."));
    // Lets the event loop turn for a moment, so a request sent by mistake would have time to reach
    // the fake server before the list is checked.
    QTest::qWait(50);
    QVERIFY(api.pedidos().isEmpty());
}

void TstEntrada::respostaAtrasadaNaoApagaPedidoNovo()
{
    // A recusa do pedido velho chega depois de um pedido novo: o novo fica
    FakeWebApi api;
    api.usarComoApi();
    api.rota("GET", QStringLiteral("/v1/sync/pedidos/{id}"), [](const FakeWebApi::Pedido &) {
        auto r = FakeWebApi::Resposta::json(200, QJsonObject{{"estado", "recusado"}});
        // The delay keeps the reply on its way while the second request is stored below. Without
        // it the order of the two would depend on luck.
        r.atrasoMs = 300;
        return r;
    });
    abrirPedido(QStringLiteral("velho"));
    auto fim = novoFimDoPedido();
    SyncRede::instancia().consultarPedido(conclusao(fim));
    // Runs before the event loop gets a chance to deliver the reply. The consultation above has
    // already gone out with the old id, so its refusal concerns "velho" alone.
    abrirPedido(QStringLiteral("novo"));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    // The caller still hears about the refusal of the request it asked about. What must not happen
    // is the clean-up that follows a refusal reaching the newer request.
    QCOMPARE(fim->estado, SyncRede::Recusado);
    QCOMPARE(estado(QStringLiteral("pedido_id")), QStringLiteral("novo"));
}

// --- Concluir a entrada aprovada ---

void TstEntrada::aprovacaoQueNaoServe_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem");
    const QString incompleta = QStringLiteral("A aprovação chegou incompleta (sem o token ou sem a chave). Peça de novo.");
    const QString naoAbre = QStringLiteral("Não consegui abrir a chave dos dados que veio do outro computador.");
    QTest::newRow("sem token") << "sem token" << incompleta;
    QTest::newRow("token em branco") << "token em branco" << incompleta;
    // 48 bytes is exactly the overhead of a sealed box, which leaves no room for a key, so it is
    // reported as incomplete. From the next row on the box is long enough and the failure lies in
    // opening it or in the size of what comes out.
    QTest::newRow("selada de 48 bytes") << "48 bytes" << incompleta;
    QTest::newRow("selada para outra chave") << "outra chave" << naoAbre;
    // Sealed correctly for the right key, so it does open, into 31 bytes. The content still has to
    // be refused, because a data key has 32.
    QTest::newRow("abre com 31 bytes") << "31 bytes" << naoAbre;
    QTest::newRow("bytes quaisquer") << "lixo" << naoAbre;
}

void TstEntrada::aprovacaoQueNaoServe()
{
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    const QByteArray pk = abrirPedido(QStringLiteral("57"));
    QByteArray outraPk(32, '\0'), outraSk(32, '\0');
    crypto_box_keypair(reinterpret_cast<unsigned char *>(outraPk.data()), reinterpret_cast<unsigned char *>(outraSk.data()));

    // Starts from an approval that would work: 80 sealed bytes and a token. Each case below spoils
    // a single thing, so the message that comes back can be tied to it.
    QByteArray selada = selar(chaveDeTeste(), pk);
    QString token = QStringLiteral("tok-7");
    if (caso == QLatin1String("sem token"))
        token.clear();
    else if (caso == QLatin1String("token em branco"))
        token = QStringLiteral("   ");
    else if (caso == QLatin1String("48 bytes"))
        selada = selada.left(48);
    else if (caso == QLatin1String("outra chave"))
        selada = selar(chaveDeTeste(), outraPk);
    else if (caso == QLatin1String("31 bytes"))
        selada = selar(chaveDeTeste().left(31), pk);
    else if (caso == QLatin1String("lixo"))
        selada = QByteArray(80, 'x');
    QJsonObject aprovacao{{"estado", "aprovado"}, {"computador", 7}, {"chave_embrulhada", QString::fromLatin1(selada.toBase64())}};
    // clear() leaves a null string, so "sem token" sends no token field at all. The blank token is
    // not null and does go in, which keeps the two cases apart.
    if (!token.isNull())
        aprovacao.insert("token", token);

    auto fim = novoFimDoPedido();
    SyncRede::instancia().concluirEntrada(aprovacao, conclusao(fim));
    // concluirEntrada gets the approval directly, with no server involved, and for these cases it
    // must report back before returning.
    QVERIFY(fim->chegou);
    QCOMPARE(fim->estado, SyncRede::FalhaNoPedido);
    QCOMPARE(fim->texto, mensagem);
    // O pedido continua aberto e nada da entrada foi gravado
    QCOMPARE(estado(QStringLiteral("pedido_id")), QStringLiteral("57"));
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
}

void TstEntrada::aprovacaoAbreAChaveEEntra()
{
    // Um computador que já é o 7 (o acesso caiu) pede de novo e é aprovado com o mesmo número
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    // The server knows computer 7 and so does this database, which makes the approval a return and
    // not a new entry: the expected message says the local data stayed as it was.
    sync.admitir(QStringLiteral("Recepção"), 1);
    sync.admitir(QStringLiteral("Notebook"), 7);
    criarCadastro();
    gravarEstado(QStringLiteral("computador"), QStringLiteral("7"));

    auto pedido = novoFim();
    SyncRede::instancia().pedirEntrada(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), conclusao(pedido));
    QTRY_VERIFY_WITH_TIMEOUT(pedido->chegou, 10000);
    QVERIFY2(pedido->ok, qPrintable(pedido->texto));
    const QString id = sync.pedidosDeEntrada.first().id;
    // Not the key criarCadastro stored (seed 3), so finding this one in chave() later shows that
    // it came out of the sealed approval.
    const QByteArray chave = chaveDeTeste(42);
    QCOMPARE(sync.aprovarPedidoDeEntrada(id, chave, QStringLiteral("Recepção"), 7), 7);

    auto fim = novoFimDoPedido();
    SyncRede::instancia().consultarPedido(conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    QCOMPARE(fim->estado, SyncRede::Aprovado);
    QCOMPARE(fim->texto, QStringLiteral("Pronto: este computador (nº 7) voltou a conversar com a rede. Os dados daqui ficaram "
                                       "como estavam.\n\n(Aprovado por \"Recepção\".)"));
    QVERIFY(!SyncRede::instancia().temPedidoAberto());
    QCOMPARE(SyncRede::instancia().chave(), chave);
    QCOMPARE(TokenNoCofre::ler(), QString::fromLatin1(sync.computador(7)->token));
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("ABCD-1234-EF"));
}

void TstEntrada::aprovadoPeloOutroComputador()
{
    // As duas pontas no mesmo banco: quem pede (fora da rede) e quem aprova (o computador 1, com a
    // chave dos dados), cada uma com o seu número na hora de falar com o servidor
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    // In this test the shared database also plays the approving computer, so its registration
    // needs the key that will be sealed. The token criarCadastro stores is the same "token-velho"
    // given to Recepção below, which is how the fake server recognises the approver.
    criarCadastro(chaveDeTeste(42));
    FakeSync::Computador recepcao;
    recepcao.numero = 1;
    recepcao.nome = QStringLiteral("Recepção");
    recepcao.token = QByteArrayLiteral("token-velho");
    sync.computadores.append(recepcao);
    sync.responsavel = 1;
    SyncRede &s = SyncRede::instancia();

    auto pedido = novoFim();
    s.pedirEntrada(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), conclusao(pedido));
    QTRY_VERIFY_WITH_TIMEOUT(pedido->chegou, 10000);
    QVERIFY2(pedido->ok, qPrintable(pedido->texto));
    // Held as a copy, so that what happens to the server's list during the approval does not alter
    // the id and key used here.
    const FakeSync::PedidoDeEntrada enviado = sync.pedidosDeEntrada.first();
    // Quem aprova vê o mesmo código
    QCOMPARE(SyncRede::codigoDoPedido(enviado.chavePublica, enviado.id), pedido->texto);

    // Puts on the approver's number just for the approval. It goes back to 0 below, because
    // consulting as computer 1 would make the reply look like it belonged to another member and
    // not to a newcomer.
    gravarEstado(QStringLiteral("computador"), QStringLiteral("1"));
    auto aprovado = novoFim();
    s.aprovarPedido(enviado.id, enviado.chavePublica, conclusao(aprovado));
    QTRY_VERIFY_WITH_TIMEOUT(aprovado->chegou, 10000);
    QVERIFY2(aprovado->ok, qPrintable(aprovado->texto));
    gravarEstado(QStringLiteral("computador"), QStringLiteral("0"));

    auto fim = novoFimDoPedido();
    s.consultarPedido(conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    // A chave selada lá abriu aqui: o que falta é só guardar a entrada
    QVERIFY2(fim->texto != QStringLiteral("Não consegui abrir a chave dos dados que veio do outro computador."),
             qPrintable(fim->texto));
    QVERIFY(!s.temPedidoAberto());
    QCOMPARE(fim->estado, SyncRede::Aprovado);
    // Only the beginning and the ending are fixed. The middle depends on whether the network's
    // data came along with the entry.
    QVERIFY2(fim->texto.startsWith(QStringLiteral("Este é o computador 2 da rede")) || fim->texto.startsWith(QStringLiteral("Pronto! Este é o computador 2 da rede")),
             qPrintable(fim->texto));
    QVERIFY2(fim->texto.endsWith(QStringLiteral("\n\n(Aprovado por \"Recepção\".)")), qPrintable(fim->texto));
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("2"));
    QCOMPARE(TokenNoCofre::ler(), QString::fromLatin1(sync.computador(2)->token));
}

void TstEntrada::recusadoPeloOutroComputador()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    criarCadastro(chaveDeTeste(42));
    FakeSync::Computador recepcao;
    recepcao.numero = 1;
    recepcao.token = QByteArrayLiteral("token-velho");
    sync.computadores.append(recepcao);
    sync.responsavel = 1;
    SyncRede &s = SyncRede::instancia();

    auto pedido = novoFim();
    s.pedirEntrada(QStringLiteral("ABCD-1234-EF"), QStringLiteral("Notebook"), conclusao(pedido));
    QTRY_VERIFY_WITH_TIMEOUT(pedido->chegou, 10000);
    QVERIFY2(pedido->ok, qPrintable(pedido->texto));
    // The same change of role as in the approval: number 1 while refusing, and 0 again before the
    // asking side consults.
    gravarEstado(QStringLiteral("computador"), QStringLiteral("1"));
    auto recusado = novoFim();
    s.recusarPedido(sync.pedidosDeEntrada.first().id, conclusao(recusado));
    QTRY_VERIFY_WITH_TIMEOUT(recusado->chegou, 10000);
    QVERIFY2(recusado->ok, qPrintable(recusado->texto));
    gravarEstado(QStringLiteral("computador"), QStringLiteral("0"));

    auto fim = novoFimDoPedido();
    s.consultarPedido(conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    QCOMPARE(fim->estado, SyncRede::Recusado);
    QCOMPARE(fim->texto, QStringLiteral("O pedido foi recusado no outro computador."));
    QVERIFY(!s.temPedidoAberto());
}

// --- Guardar a entrada ---

void TstEntrada::entradaInvalida_data()
{
    QTest::addColumn<QJsonObject>("resposta");
    QTest::addColumn<int>("tamanhoDaChave");
    QTest::newRow("computador 0") << QJsonObject{{"token", "t"}, {"computador", 0}} << 32;
    // The accepted range is 1 to 213, so 0 and 214 are the first values outside it on either side.
    QTest::newRow("computador 214") << QJsonObject{{"token", "t"}, {"computador", 214}} << 32;
    QTest::newRow("computador negativo") << QJsonObject{{"token", "t"}, {"computador", -3}} << 32;
    QTest::newRow("computador fracionário") << QJsonObject{{"token", "t"}, {"computador", 2.5}} << 32;
    // Text is not refused for being text: readmitido sends "7" in quotes and is accepted. What
    // fails here is that "sete" cannot be read as a number.
    QTest::newRow("computador em texto que não é número") << QJsonObject{{"token", "t"}, {"computador", "sete"}} << 32;
    QTest::newRow("sem computador") << QJsonObject{{"token", "t"}} << 32;
    QTest::newRow("token vazio") << QJsonObject{{"token", ""}, {"computador", 3}} << 32;
    QTest::newRow("sem token") << QJsonObject{{"computador", 3}} << 32;
    QTest::newRow("chave de 31 bytes") << QJsonObject{{"token", "t"}, {"computador", 3}} << 31;
    QTest::newRow("chave de 33 bytes") << QJsonObject{{"token", "t"}, {"computador", 3}} << 33;
}

void TstEntrada::entradaInvalida()
{
    QFETCH(QJsonObject, resposta);
    QFETCH(int, tamanhoDaChave);
    criarCadastro();
    // Set to 1 beforehand so that the check at the end can notice an entry that was refused but
    // had already written its default of 0.
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    auto fim = novoFim();
    // left() cuts and leftJustified() pads, so one expression makes each size. For 31 the key
    // loses its last byte; for 32 it is unchanged; for 33 left() still gives 32 bytes and one 'k'
    // is added.
    SyncRede::instancia().gravarEntrada(QStringLiteral("ABCD-1234-EF"), QStringLiteral("Notebook"),
                                        chaveDeTeste().left(tamanhoDaChave).leftJustified(tamanhoDaChave, 'k'), resposta,
                                        conclusao(fim));
    QVERIFY(fim->chegou);
    QVERIFY(!fim->ok);
    QCOMPARE(fim->texto, kRespostaInvalida);
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("VELHO-1"));
    QCOMPARE(cadastro(QStringLiteral("token_api")).toString(), QStringLiteral("token-velho"));
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
    QCOMPARE(estado(QStringLiteral("responsavel")), QStringLiteral("1"));
    QCOMPARE(estado(QStringLiteral("foto_pendente")), QString());
}

void TstEntrada::entradaNaoFicaPelaMetade()
{
    // O último passo da gravação falha: nem o cadastro nem o estado da rede ficam pela metade
    criarCadastro();
    // A new entry turns capture off while it waits for the network's data. Capture starts on here
    // so that the check at the end can show a failed entry leaves it as it was.
    SyncLocal::ligarCaptura(true);
    // The abort hits the write of foto_pendente, after the registration and the other state have
    // been touched. The old values found below can only be there if those writes were undone too.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER barra_foto BEFORE INSERT ON sync_estado WHEN NEW.chave = "
                                            "'foto_pendente' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
    auto fim = novoFim();
    SyncRede::instancia().gravarEntrada(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), chaveDeTeste(42),
                                        QJsonObject{{"token", "tok-3"}, {"computador", 3}, {"responsavel", true},
                                                    {"chaveiro_versao", 9}},
                                        conclusao(fim));
    QVERIFY(fim->chegou);
    QVERIFY(!fim->ok);
    QVERIFY2(fim->texto.startsWith(kFalhaNoCadastro), qPrintable(fim->texto));
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("VELHO-1"));
    QCOMPARE(cadastro(QStringLiteral("token_api")).toString(), QStringLiteral("token-velho"));
    QCOMPARE(cadastro(QStringLiteral("backup_nuvem_ativo")).toInt(), 1);
    QCOMPARE(cadastro(QStringLiteral("backup_chaveiro_versao")).toInt(), 4);
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
    QCOMPARE(estado(QStringLiteral("responsavel")), QString());
    QCOMPARE(estado(QStringLiteral("nome")), QString());
    QVERIFY(SyncLocal::capturaLigada());
    // chave() must still give the old key. A new key left in use beside the old registration would
    // not match the network this computer still belongs to.
    QCOMPARE(SyncRede::instancia().chave(), chaveDeTeste());
}

void TstEntrada::readmitido()
{
    criarCadastro();
    // The number already stored equals the one in the reply, and that is what makes this a
    // readmission: the local data stays, and no photo of the database is requested.
    gravarEstado(QStringLiteral("computador"), QStringLiteral("7"));
    gravarEstado(QStringLiteral("nome"), QStringLiteral("Notebook"));
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("0"));
    SyncRede &s = SyncRede::instancia();
    s.m_estado = SyncRede::Revogado;
    s.m_mensagem = QStringLiteral("revogado");

    auto fim = novoFim();
    // Starts with values that cannot be right, -1 and "?", so the comparison below also fails if
    // the lambda never fills them in.
    auto naConclusao = std::make_shared<QPair<int, QString>>(-1, QStringLiteral("?"));
    // The lambda notes the state as it is inside the callback, before SyncRede goes on to the next
    // cycle. Read after the call, it would already be Sincronizando.
    s.gravarEntrada(QStringLiteral(" abcd-1234-ef"), QStringLiteral("Outro nome"), chaveDeTeste(42),
                    QJsonObject{{"token", "tok-7"}, {"computador", "7"}, {"responsavel", true}},
                    [fim, naConclusao](bool ok, const QString &texto) {
                        *naConclusao = {int(SyncRede::instancia().estadoAtual()), SyncRede::instancia().mensagem()};
                        conclusao(fim)(ok, texto);
                    });
    QVERIFY(fim->chegou);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QCOMPARE(fim->texto, QStringLiteral("Pronto: este computador (nº 7) voltou a conversar com a rede. Os dados daqui ficaram "
                                       "como estavam."));
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-7"));
    QCOMPARE(s.chave(), chaveDeTeste(42));
    QCOMPARE(cadastro(QStringLiteral("backup_nuvem_ativo")).toInt(), 1);
    // The reply brings no chaveiro_versao, so the stored 4 stays. In computadorNovoSemCadastro the
    // reply brings 6, and that is what gets stored.
    QCOMPARE(cadastro(QStringLiteral("backup_chaveiro_versao")).toInt(), 4);
    QVERIFY(SyncLocal::capturaLigada());
    QCOMPARE(estado(QStringLiteral("responsavel")), QStringLiteral("1"));
    // A readmitted computer keeps its name; the one passed to the call, "Outro nome", is ignored.
    // For a new number the given name is stored, as nomeDaEntrada shows.
    QCOMPARE(estado(QStringLiteral("nome")), QStringLiteral("Notebook"));
    QCOMPARE(estado(QStringLiteral("foto_pendente")), QStringLiteral("0"));
    // Revogado and its message have to be gone before the caller is told of the success, or the
    // screen could show both at once.
    QCOMPARE(naConclusao->first, int(SyncRede::MudancasAEnviar));
    QCOMPARE(naConclusao->second, QString());
    // E a troca recomeça logo depois
    QCOMPARE(s.estadoAtual(), SyncRede::Sincronizando);
}

void TstEntrada::computadorNovoSemCadastro()
{
    // The deletion runs before capture is turned on. From there on capture is active, so the count
    // of zero changes for meu_cadastro further down shows that the entry itself avoids recording
    // the row it creates.
    BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
    SyncLocal::ligarCaptura(true);
    auto fim = novoFim();
    SyncRede::instancia().gravarEntrada(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), chaveDeTeste(42),
                                        QJsonObject{{"token", "tok-3"}, {"computador", 3}, {"chaveiro_versao", 6}},
                                        conclusao(fim));
    // A entrada já está gravada quando a foto do banco começa a vir
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 1);
    QCOMPARE(cadastro(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(cadastro(QStringLiteral("inicio_uso")).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Off even though the computer now holds the data key: a new entry does not start sending
    // backups from this computer, while a readmitted one keeps the setting it had.
    QCOMPARE(cadastro(QStringLiteral("backup_nuvem_ativo")).toInt(), 0);
    QCOMPARE(cadastro(QStringLiteral("backup_chaveiro_versao")).toInt(), 6);
    QCOMPARE(TokenNoCofre::ler(), QStringLiteral("tok-3"));
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("3"));
    QCOMPARE(estado(QStringLiteral("responsavel")), QStringLiteral("0"));
    // Marks that the network's data is still owed to this computer. It is stored together with the
    // entry.
    QCOMPARE(estado(QStringLiteral("foto_pendente")), QStringLiteral("1"));
    // O cadastro criado aqui não vai para a rede como mudança deste computador
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'meu_cadastro'")), 0);
    // While the photo is still on its way, capture has to be off, or rows written by its arrival
    // could be taken for changes made here. If the callback has already come, that stage is over
    // and there is nothing to check.
    if (!fim->chegou)
        QVERIFY(!SyncLocal::capturaLigada());
}

void TstEntrada::nomeDaEntrada_data()
{
    QTest::addColumn<QString>("dado");
    QTest::addColumn<QJsonValue>("doServidor");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("o nome dado") << "Vendedor" << QJsonValue("Servidor") << "Vendedor";
    QTest::newRow("vazio: o do servidor") << "" << QJsonValue("Servidor") << "Servidor";
    // Spaces alone count as no name, so the server's name is used just as for an empty one.
    QTest::newRow("em branco: o do servidor") << "   " << QJsonValue("Servidor") << "Servidor";
    // Undefined makes the test leave the field out of the reply. With no name on either side the
    // stored "antigo" is still replaced, by an empty one.
    QTest::newRow("nenhum") << "" << QJsonValue(QJsonValue::Undefined) << "";
}

void TstEntrada::nomeDaEntrada()
{
    QFETCH(QString, dado);
    QFETCH(QJsonValue, doServidor);
    QFETCH(QString, guardado);
    criarCadastro();
    gravarEstado(QStringLiteral("nome"), QStringLiteral("antigo"));
    QJsonObject resposta{{"token", "tok-4"}, {"computador", 4}};
    if (!doServidor.isUndefined())
        resposta.insert("nome", doServidor);
    auto fim = novoFim();
    SyncRede::instancia().gravarEntrada(QStringLiteral("ABCD-1234-EF"), dado, chaveDeTeste(42), resposta, conclusao(fim));
    QCOMPARE(estado(QStringLiteral("nome")), guardado);
    // Number 4 is new to this computer, so the backup is turned off, unlike in readmitido. The
    // keyring version and the start date of the existing row stay, since the reply has nothing to
    // replace them with.
    QCOMPARE(cadastro(QStringLiteral("backup_nuvem_ativo")).toInt(), 0);
    QCOMPARE(cadastro(QStringLiteral("backup_chaveiro_versao")).toInt(), 4);
    QCOMPARE(cadastro(QStringLiteral("inicio_uso")).toString(), QStringLiteral("2020-01-02"));
}

// --- Ligar a rede ---

void TstEntrada::ligarRecusado_data()
{
    QTest::addColumn<bool>("comChave");
    QTest::addColumn<int>("status"); // -1: sem resposta; 0: nenhum pedido deve sair
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<int>("statusDaFoto"); // 0: a consulta da foto não deve sair
    QTest::addColumn<QByteArray>("respostaDaFoto");
    QTest::addColumn<int>("estadoFinal");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("computador");

    // The number in the reply is repeated in the message. A reply with no readable number, such as
    // the one that is not JSON, counts as 0 and gets this same text.
    const QString foraDaFaixa = QStringLiteral("O servidor deu a este computador o número %1, fora do que o tarvelo aceita (1 a "
                                               "213). Fale com o suporte.");
    QTest::newRow("sem a chave dos dados")
        << false << 0 << QByteArray() << 0 << QByteArray() << int(SyncRede::ForaDaRede)
        << "Ligue antes o backup na nuvem (Configurações → Sistema): a chave dele é a chave que protege os dados da rede, e "
           "é com a recuperação do backup que os outros computadores entram."
        << "0";
    QTest::newRow("número 0") << true << 200 << QByteArray(R"({"computador":0,"responsavel":true})") << 0 << QByteArray()
                              << int(SyncRede::Erro) << foraDaFaixa.arg(0) << "0";
    QTest::newRow("número 214") << true << 200 << QByteArray(R"({"computador":214})") << 0 << QByteArray()
                                << int(SyncRede::Erro) << foraDaFaixa.arg(214) << "0";
    QTest::newRow("resposta que não é JSON") << true << 200 << QByteArray("ok") << 0 << QByteArray() << int(SyncRede::Erro)
                                             << foraDaFaixa.arg(0) << "0";
    QTest::newRow("registro sem resposta") << true << -1 << QByteArray() << 0 << QByteArray() << int(SyncRede::SemConexao)
                                           << "sem conexão" << "0";
    QTest::newRow("registro recusado") << true << 403 << QByteArray(R"({"erro":"so_responsavel"})") << 0 << QByteArray()
                                       << int(SyncRede::Erro) << "Só o computador RESPONSÁVEL da rede pode fazer isso." << "0";
    // 213 is the highest accepted number, so registration passes and the photo is looked up. The
    // 404 there carries "x" and not "sem_foto"; only the latter means a network that has no photo
    // yet, so this one ends the attempt.
    QTest::newRow("213, foto 404 com outro erro")
        << true << 200 << QByteArray(R"({"computador":213,"responsavel":false})") << 404 << QByteArray(R"({"erro":"x"})")
        << int(SyncRede::Erro) << "O servidor respondeu 404 (x)." << "0";
    QTest::newRow("foto 500") << true << 200 << QByteArray(R"({"computador":4})") << 500 << QByteArray()
                              << int(SyncRede::Erro) << "O servidor respondeu 500." << "0";
}

void TstEntrada::ligarRecusado()
{
    QFETCH(bool, comChave);
    QFETCH(int, status);
    QFETCH(QByteArray, resposta);
    QFETCH(int, statusDaFoto);
    QFETCH(QByteArray, respostaDaFoto);
    QFETCH(int, estadoFinal);
    QFETCH(QString, mensagem);
    QFETCH(QString, computador);

    FakeWebApi api;
    api.usarComoApi();
    if (status < 0)
        api.rota("POST", QStringLiteral("/v1/sync/computadores"), semResposta());
    else
        api.rotaBruta("POST", QStringLiteral("/v1/sync/computadores"), status, resposta, "application/json");
    api.rotaBruta("GET", QStringLiteral("/v1/sync/fotos/ultima"), statusDaFoto, respostaDaFoto, "application/json");
    criarCadastro(comChave ? chaveDeTeste() : QByteArray());
    // Checks the fixture itself. Without a readable key the call would stop at the missing backup,
    // and the rows about the server's replies would fail for an unrelated reason.
    if (comChave && SyncRede::instancia().chave().isEmpty())
        QFAIL("a chave do cadastro não foi lida");

    const QString setentaECinco = QStringLiteral("Computador do escritório ").repeated(4).left(75);
    SyncRede &s = SyncRede::instancia();
    // The screen can ask beforehand whether the network may be turned on. The answer has to agree
    // with ligar(), which refuses in the same case without sending anything.
    QCOMPARE(s.impedimentoParaLigar().isEmpty(), comChave);
    auto fim = novoFim();
    s.ligar(setentaECinco, conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    QVERIFY(!fim->ok);
    if (mensagem == QStringLiteral("sem conexão"))
        QVERIFY2(fim->texto.startsWith(kSemConexao), qPrintable(fim->texto));
    else
        QCOMPARE(fim->texto, mensagem);
    QCOMPARE(int(s.estadoAtual()), estadoFinal);
    // The busy flag has to be released on each of these failures; left set, it would hold up
    // whatever SyncRede does next.
    QVERIFY(!s.m_ocupado);
    QCOMPARE(estado(QStringLiteral("computador")), computador);
    QVERIFY(!SyncLocal::capturaLigada());

    const auto registros = pedidosPara(api, QStringLiteral("/v1/sync/computadores"));
    QCOMPARE(registros.isEmpty(), status == 0);
    if (!registros.isEmpty()) {
        QCOMPARE(registros.first().json().value("nome").toString(), setentaECinco.left(60));
        // Registration uses the account's existing token but no computer number, because the
        // number is what the reply is going to give.
        QCOMPARE(registros.first().cabecalho("Authorization"), QByteArray("Bearer token-velho"));
        QVERIFY(!registros.first().tem("X-Computador"));
    }
    const auto fotos = pedidosPara(api, QStringLiteral("/v1/sync/fotos/ultima"));
    QCOMPARE(fotos.isEmpty(), statusDaFoto == 0);
    if (!fotos.isEmpty()) {
        // A consulta já leva o número novo; a falha devolve o computador para fora da rede
        QVERIFY(fotos.first().tem("X-Computador"));
        // The name stored along with the registration remains after the failure; it is the number
        // that goes back to 0.
        QCOMPARE(estado(QStringLiteral("nome")), setentaECinco.left(60));
    }
    // When the number is out of range, the explanation goes to the callback alone and mensagem()
    // stays empty.
    if (estadoFinal == SyncRede::Erro && fotos.isEmpty() && status == 200)
        QCOMPARE(s.mensagem(), QString());
}

void TstEntrada::ligarComFotoQueFalha()
{
    FakeWebApi api;
    api.usarComoApi();
    api.rota("POST", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"computador", 5}, {"responsavel", false}});
    api.rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), 200, QJsonObject{{"seq", 10}});
    criarCadastro();
    auto fim = novoFim();
    SyncRede::instancia().ligar(QStringLiteral("Recepção"), conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    // A foto não veio (a rota dela não existe aqui): o computador sai da rede de novo
    QVERIFY(!fim->ok);
    QVERIFY2(fim->texto.startsWith(QStringLiteral("Não consegui trazer os dados da rede: ")), qPrintable(fim->texto));
    // The number 5 was accepted and used to ask for the photo. It must be given up again,
    // otherwise this computer would count as a member without having the network's data.
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
    QCOMPARE(SyncRede::instancia().estadoAtual(), SyncRede::Erro);
    QVERIFY(!SyncRede::instancia().m_ocupado);
    QVERIFY(!SyncLocal::capturaLigada());
}

void TstEntrada::ligarPrimeiroComputador()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    api.rota("POST", QStringLiteral("/v1/sync/computadores"), [&sync](const FakeWebApi::Pedido &p) {
        FakeSync::Computador c;
        c.numero = 1;
        c.nome = p.json().value("nome").toString();
        // Drops the 7 characters of "Bearer " and keeps the token, so the fake server recognises
        // this computer in the synchronisation that follows registration.
        c.token = p.cabecalho("Authorization").mid(7);
        sync.computadores.append(c);
        sync.responsavel = 1;
        return FakeWebApi::Resposta::json(200, QJsonObject{{"computador", 1}, {"responsavel", true}});
    });
    // "sem_foto" is the answer of a network that has no data yet. The computer then starts from
    // its own data instead of stopping.
    api.rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), 404, QJsonObject{{"erro", "sem_foto"}});
    criarCadastro();
    // A leftover from an earlier network. Numbering starts over in a new one, and keeping 33 would
    // make this computer pass over the first batches.
    gravarEstado(QStringLiteral("ultima_seq"), QStringLiteral("33"));
    auto fim = novoFim();
    SyncRede &s = SyncRede::instancia();
    s.ligar(QStringLiteral("Recepção"), conclusao(fim));
    // Two waits in the order things happen: first the photo is asked for, then the stored sequence
    // goes to 0. The final callback comes only after the synchronisation that follows.
    QTRY_VERIFY_WITH_TIMEOUT(!pedidosPara(api, QStringLiteral("/v1/sync/fotos/ultima")).isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(estado(QStringLiteral("ultima_seq")), QStringLiteral("0"), 10000);
    QCOMPARE(estado(QStringLiteral("responsavel")), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QCOMPARE(fim->texto, QStringLiteral("Rede ligada: este é o computador 1 e o responsável. Os outros computadores entram pela "
                                       "recuperação do backup e depois por \"Entrar na rede\"."));
    QCOMPARE(s.estadoAtual(), SyncRede::EmDia);
    QVERIFY(SyncLocal::capturaLigada());
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("1"));
}

void TstEntrada::ligarNaRedeQueJaTemDados()
{
    // A rede já tem uma foto (mandada por este mesmo banco como o computador 1); depois disso um
    // cadastro some daqui, e ligar como o computador 2 traz de volta os dados da rede
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    criarCadastro();
    FakeSync::Computador primeiro;
    primeiro.numero = 1;
    // The same token criarCadastro stores, so that the fake server accepts the photo sent below as
    // coming from computer 1.
    primeiro.token = QByteArrayLiteral("token-velho");
    sync.computadores.append(primeiro);
    sync.responsavel = 1;
    gravarEstado(QStringLiteral("computador"), QStringLiteral("1"));
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (77, 'Maria da Rede')")));
    auto foto = novoFim();
    // The photo is made by the real code and encrypted with this database's key, so the later
    // download also shows that what mandarFoto writes can be read back.
    SyncRede::instancia().mandarFoto(0, conclusao(foto));
    QTRY_VERIFY_WITH_TIMEOUT(foto->chegou, 20000);
    QVERIFY2(foto->ok, qPrintable(foto->texto));
    QCOMPARE(sync.fotos.size(), 1);

    // From here the person exists only in the photo. Finding id 77 again at the end proves that
    // the network's data really replaced the local data.
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 77")));
    gravarEstado(QStringLiteral("computador"), QStringLiteral("0"));
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0"));
    api.rota("POST", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"computador", 2}, {"responsavel", false}});
    auto fim = novoFim();
    SyncRede &s = SyncRede::instancia();
    s.ligar(QStringLiteral("Vendedor"), conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 30000);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QCOMPARE(fim->texto, QStringLiteral("Este computador entrou na rede (computador 2) e já está com os dados dela."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id = 77")), 1);
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("2"));
    QVERIFY(SyncLocal::capturaLigada());
    QVERIFY(!s.m_ocupado);
}

void TstEntrada::ligarSemFotoNaoResponsavel()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    api.rota("POST", QStringLiteral("/v1/sync/computadores"), [&sync](const FakeWebApi::Pedido &p) {
        FakeSync::Computador c;
        // Number 2 and not the responsible computer, though the network still has no photo. The
        // entry goes on with the local data, and the final message leaves out the mention of the
        // responsible computer.
        c.numero = 2;
        c.token = p.cabecalho("Authorization").mid(7);
        sync.computadores.append(c);
        return FakeWebApi::Resposta::json(200, QJsonObject{{"computador", 2}, {"responsavel", false}});
    });
    api.rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), 404, QJsonObject{{"erro", "sem_foto"}});
    criarCadastro();
    auto fim = novoFim();
    SyncRede &s = SyncRede::instancia();
    s.ligar(QStringLiteral("Vendedor"), conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    // A captura liga antes do primeiro ciclo; o número fica mesmo que o ciclo falhe
    QVERIFY(SyncLocal::capturaLigada());
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("2"));
    QCOMPARE(estado(QStringLiteral("responsavel")), QStringLiteral("0"));
    QCOMPARE(estado(QStringLiteral("ultima_seq")), QStringLiteral("0"));
    QVERIFY(!s.m_ocupado);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QCOMPARE(fim->texto, QStringLiteral("Rede ligada: este é o computador 2."));
}

// --- Entrar com a senha do backup ---

void TstEntrada::entrarComChaveMalFeita()
{
    // A chave de recuperação que não se lê para no comprovante: nada vai para a entrada
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    QString esperado;
    // Asks the backup code for its own error on the same malformed key, so the test does not
    // repeat the wording. The callback writes to a local by reference, and the wait below keeps
    // that local alive until it has run.
    BackupNuvem::comprovante(SyncRede::instancia().rede(), QStringLiteral("ABCD-1234-EF"), false, QStringLiteral("ABC-123"),
                             [&esperado](const QByteArray &, const QString &erro) { esperado = erro; });
    QTRY_VERIFY_WITH_TIMEOUT(!esperado.isEmpty(), 10000);
    // Clears what the call above may have sent, so the requests seen later belong to
    // entrarComSenha.
    api.limparPedidos();

    auto fim = novoFim();
    SyncRede::instancia().entrarComSenha(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), false,
                                         QStringLiteral("ABC-123"), false, conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 10000);
    QVERIFY(!fim->ok);
    QCOMPARE(fim->texto, esperado);
    QVERIFY(pedidosPara(api, QStringLiteral("/v1/sync/entrar")).isEmpty());
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
}

void TstEntrada::entrarComSenha_data()
{
    QTest::addColumn<QString>("erroForcado"); // o erro que o servidor dá à entrada
    QTest::addColumn<bool>("assumir");
    QTest::addColumn<int>("versao");
    QTest::addColumn<QString>("mensagem"); // começo da mensagem

    QTest::newRow("chave recusada") << "recuperacao_recusada" << false << 1
                                    << "A chave de recuperação não confere com esse ID Sistema.";
    QTest::newRow("tentativas demais") << "muitas_tentativas" << true << 1
                                       << "Tentativas demais. Espere alguns minutos e tente de novo.";
    QTest::newRow("rede não ligada") << "rede_nao_ligada" << false << 1
                                     << "Essa imobiliária ainda não ligou a rede. No computador principal, vá em Configurações "
                                        "→ Usuários e rede e clique em Ligar a rede.";
    QTest::newRow("outro erro") << "xyz" << false << 1 << "O servidor respondeu 403 (xyz).";
    // The server accepts the entry here, but the keyring cannot be fetched. The call still has to
    // fail, because without the data key the computer could not read anything from the network.
    QTest::newRow("entrada aceita, chaveiro que não abre") << "" << true << 3 << "Não consegui abrir a chave dos dados: ";
    QTest::newRow("sem versão do chaveiro") << "" << false << 0 << "Não consegui abrir a chave dos dados: ";
}

void TstEntrada::entrarComSenha()
{
    QFETCH(QString, erroForcado);
    QFETCH(bool, assumir);
    QFETCH(int, versao);
    QFETCH(QString, mensagem);

    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    sync.erroDaEntrada = erroForcado;
    sync.chaveiroVersao = versao;
    api.rota("GET", QStringLiteral("/v1/backup/recuperacao/parametros"), 200, QJsonObject{{"parametros", QJsonObject()}});
    // The keyring is refused on purpose in this test, so even the rows without a forced error end
    // in failure.
    api.rota("GET", QStringLiteral("/v1/backup/chaveiro"), 404, QJsonObject{{"erro", "sem_chaveiro"}});
    // 32 bytes zero numa chave de recuperação bem formada, com espaços em volta
    const QString chaveDeRecuperacao = QStringLiteral("0000-").repeated(12) + QStringLiteral("0000");
    const QString setenta = QStringLiteral("Notebook da diretoria ").repeated(4).left(70);

    auto fim = novoFim();
    SyncRede::instancia().entrarComSenha(QStringLiteral(" abcd-1234-ef "), setenta, false, chaveDeRecuperacao, assumir,
                                         conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 20000);
    const auto entradas = pedidosPara(api, QStringLiteral("/v1/sync/entrar"));
    QVERIFY(!fim->ok);
    QVERIFY2(fim->texto.startsWith(mensagem), qPrintable(fim->texto));

    QCOMPARE(entradas.size(), 1);
    const FakeWebApi::Pedido &entrada = entradas.first();
    QVERIFY(!entrada.tem("Authorization"));
    QVERIFY(!entrada.tem("X-Computador"));
    const QJsonObject corpo = entrada.json();
    QCOMPARE(corpo.value("id_sistema").toString(), QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(corpo.value("tipo").toString(), QStringLiteral("chave"));
    QCOMPARE(QByteArray::fromBase64(corpo.value("comprovante").toString().toLatin1()).size(), 32);
    QCOMPARE(corpo.value("nome").toString(), setenta.left(60));
    // The field is left out when not asked for and is never sent as false.
    QCOMPARE(corpo.contains("assumir"), assumir);
    if (assumir)
        QCOMPARE(corpo.value("assumir"), QJsonValue(true));
    // O segredo nunca sai do computador
    QVERIFY(!entrada.corpo.contains("0000-0000"));

    const auto chaveiros = pedidosPara(api, QStringLiteral("/v1/backup/chaveiro"));
    // The keyring is asked for only after the entry has been accepted: with a forced error no
    // request for it may go out, and without one it must.
    QCOMPARE(chaveiros.isEmpty(), !erroForcado.isEmpty());
    if (!chaveiros.isEmpty()) {
        // Version 3 gives the query "versao=3". With 0 the server did not say which version, so
        // the parameter is left out.
        QCOMPARE(chaveiros.first().consulta, versao > 0 ? QStringLiteral("versao=%1").arg(versao) : QString());
        // The token is the one just received in the reply to the entry, used before it is stored
        // anywhere on this computer.
        QVERIFY(chaveiros.first().cabecalho("Authorization").startsWith("Bearer tok-"));
    }
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
    // The server has admitted the computer, yet nothing is written here until the key opens.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
}

void TstEntrada::entrarComSenhaEntra_data()
{
    QTest::addColumn<bool>("eSenha");
    QTest::addColumn<bool>("assumir");
    QTest::addColumn<bool>("certo");
    QTest::newRow("senha, só entra") << true << false << true;
    QTest::newRow("chave da folha, assume") << false << true << true;
    QTest::newRow("senha errada") << true << false << false;
}

void TstEntrada::entrarComSenhaEntra()
{
    // O backup de verdade (comprovante e chaveiro) contra o serviço falso do backup; a entrada
    // confere a prova com ele
    QFETCH(bool, eSenha);
    QFETCH(bool, assumir);
    QFETCH(bool, certo);
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    FakeBackup backup(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    sync.responsavel = 1;
    const QByteArray chaveDaRede = chaveDeTeste(42);
    // criarConta returns the recovery key of the printed sheet. The account can be opened by it or
    // by the password, and both lead to the same data key.
    const QString folha = backup.criarConta(QStringLiteral("ABCD-1234-EF"), QStringLiteral("senha do backup"), chaveDaRede);
    // Links the two fakes: the entry service asks the backup service whether the proof is right,
    // so a wrong password is refused by a real check and not by a forced error. Both objects are
    // captured by reference and live until the end of this function.
    sync.conferirComprovante = [&backup](const QString &id, const QString &tipo, const QString &prova) {
        return backup.confere(id, tipo, prova);
    };
    // The other direction of the link. The token used to fetch the keyring was issued by the entry
    // service, so the fake backup has to ask which account it belongs to; an unknown token gets an
    // empty account.
    backup.contaDoTokenDeFora = [&sync](const QByteArray &token) {
        for (const FakeSync::Computador &c : sync.computadores)
            if (c.token == token)
                return QStringLiteral("ABCD-1234-EF");
        return QString();
    };
    // The wrong password is the right one with a single extra character.
    const QString segredo = !eSenha ? folha : certo ? QStringLiteral("senha do backup") : QStringLiteral("senha do backup!");

    auto fim = novoFim();
    SyncRede::instancia().entrarComSenha(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), eSenha, segredo, assumir,
                                         conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 30000);
    if (!certo) {
        QVERIFY(!fim->ok);
        QCOMPARE(fim->texto, QStringLiteral("A senha de backup não confere com esse ID Sistema."));
        QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("0"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")), 0);
        return;
    }
    // Número novo: a entrada fica gravada; a foto da rede vem depois (aqui a rede ainda não tem)
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    QVERIFY2(fim->texto.startsWith(QStringLiteral("Este é o computador 2 da rede")) || fim->texto.startsWith(QStringLiteral("Pronto! Este é o computador 2")),
             qPrintable(fim->texto));
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("2"));
    QCOMPARE(estado(QStringLiteral("nome")), QStringLiteral("Notebook"));
    QCOMPARE(estado(QStringLiteral("responsavel")), assumir ? QStringLiteral("1") : QStringLiteral("0"));
    // Checked on both sides: taking over moves the role to computer 2 at the server as well as in
    // sync_estado; otherwise computer 1 keeps it.
    QCOMPARE(sync.responsavel, assumir ? 2 : 1);
    QCOMPARE(SyncRede::instancia().chave(), chaveDaRede);
    QCOMPARE(TokenNoCofre::ler(), QString::fromLatin1(sync.computador(2)->token));
    QCOMPARE(cadastro(QStringLiteral("id_sistema")).toString(), QStringLiteral("ABCD-1234-EF"));
    QCOMPARE(cadastro(QStringLiteral("backup_chaveiro_versao")).toInt(), sync.chaveiroVersao);
}

// De ponta a ponta: o computador 2 tem uma mudança ainda não enviada, é tirado da rede, muda mais
// uma coisa e entra de novo pela senha do backup com outro número. Os dados da rede chegam (o que
// não tinha saído daqui fica de fora, e a conclusão conta as duas e diz onde estavam) e o que se muda
// depois sai para a rede.
void TstEntrada::revogadoVoltaComNumeroNovo()
{
    FakeWebApi api;
    api.usarComoApi();
    FakeSync sync(api);
    FakeBackup backup(api);
    sync.admitir(QStringLiteral("Recepção"), 1);
    sync.responsavel = 1;
    const QByteArray chaveDaRede = chaveDeTeste(42);
    backup.criarConta(QStringLiteral("ABCD-1234-EF"), QStringLiteral("senha do backup"), chaveDaRede);
    sync.conferirComprovante = [&backup](const QString &id, const QString &tipo, const QString &prova) {
        return backup.confere(id, tipo, prova);
    };
    backup.contaDoTokenDeFora = [&sync](const QByteArray &token) {
        for (const FakeSync::Computador &c : sync.computadores)
            if (c.token == token)
                return QStringLiteral("ABCD-1234-EF");
        return QString();
    };
    const QByteArray token = sync.admitir(QStringLiteral("Notebook"), 2).token;

    criarCadastro(chaveDaRede);
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET token_api = ?"), {QString::fromLatin1(token)}));
    // The token was changed directly in the table, so any remembered one is dropped and the next
    // read takes the new value.
    TokenNoCofre::esquecer();
    gravarEstado(QStringLiteral("computador"), QStringLiteral("2"));
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0"));
    SyncLotes::guardarUltimaSeq(0);
    QTemporaryDir fora;
    // The photo is at sequence 0 and was sent by computer 1. It is made now, before the local
    // inserts below, and its people are replaced by one name, so the final list can tell network
    // data from local data.
    sync.fotos.append({QStringLiteral("f1"), 0,
                       fotoDaRede(fora.path(), {QStringLiteral("Maria da Rede")}, chaveDaRede), 1});
    QVERIFY(!sync.fotos.first().bytes.isEmpty());
    SyncLocal::ligarCaptura(true);
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (20000001, 'Antes de sair')")));
    // One change waiting, captured but not sent. It is the first of the two that the closing
    // message counts.
    QCOMPARE(SyncLocal::pendentes(), 1);

    // Tirado da rede: o ciclo fica sabendo na lista dos lotes, e a captura desliga
    sync.computador(2)->ativo = false;
    SyncRede &s = SyncRede::instancia();
    auto ciclo = novoFim();
    // The cycle ends with an error because the server no longer accepts computer 2. That is where
    // the state becomes Revogado and capture stops.
    s.sincronizar(conclusao(ciclo));
    QTRY_VERIFY_WITH_TIMEOUT(ciclo->chegou, 20000);
    QVERIFY(!ciclo->ok);
    QCOMPARE(s.estadoAtual(), SyncRede::Revogado);
    QVERIFY(!SyncLocal::capturaLigada());
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (20000002, 'Enquanto fora')")));
    // Still 1: with capture off the second person was written to the table but not to the queue.
    // The two would be missed if only the queue were counted.
    QCOMPARE(SyncLocal::pendentes(), 1);

    // Entra de novo pela senha do backup: número novo, a foto da rede no lugar dos dados daqui
    auto fim = novoFim();
    s.entrarComSenha(QStringLiteral("abcd-1234-ef"), QStringLiteral("Notebook"), true, QStringLiteral("senha do backup"),
                     false, conclusao(fim));
    QTRY_VERIFY_WITH_TIMEOUT(fim->chegou, 30000);
    QVERIFY2(fim->ok, qPrintable(fim->texto));
    // The count is 2 although just one change was in the queue, so it must also include what was
    // written while capture was off. Both records are named so that the user can enter them again.
    QCOMPARE(fim->texto, QStringLiteral("Pronto! Este é o computador 3 da rede e já está com os dados da imobiliária.\n\n"
                                       "2 alteração(ões) feita(s) neste computador sem chegar à rede ficaram de fora: os dados "
                                       "daqui agora são os da rede. Estavam em: Pessoa \"Antes de sair\", Pessoa \"Enquanto "
                                       "fora\"."));
    // The photo was copied from this database when its number was still 2. Finding 3 shows that
    // the computer's own identity is not overwritten by the data that arrives.
    QCOMPARE(estado(QStringLiteral("computador")), QStringLiteral("3"));
    QCOMPARE(estado(QStringLiteral("foto_pendente")), QStringLiteral("0"));
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Maria da Rede")});
    QVERIFY(SyncLocal::capturaLigada());
    // The old unsent changes are gone along with the data they referred to; sending them later
    // would bring back records the network never had.
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 0);
    QVERIFY(!s.m_ocupado);
    QCOMPARE(s.estadoAtual(), SyncRede::EmDia);

    // O que se muda agora é capturado e sai no ciclo seguinte, como lote do computador 3
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (30000001, 'Depois de voltar')")));
    QCOMPARE(SyncLocal::pendentes(), 1);
    auto depois = novoFim();
    s.sincronizar(conclusao(depois));
    QTRY_VERIFY_WITH_TIMEOUT(depois->chegou, 20000);
    QVERIFY2(depois->ok, qPrintable(depois->texto));
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 0);
    QCOMPARE(sync.lotes.size(), 1);
    // The number outside the encrypted body and the one inside it, read below, have to agree on
    // the new computer.
    QCOMPARE(sync.lotes.first().computador, 3);
    // Decrypted with the network's key and not with whatever this computer holds, which shows that
    // the others could read the batch.
    const QJsonObject lote = QJsonDocument::fromJson(SyncLotes::decifrar(sync.lotes.first().corpo, chaveDaRede)).object();
    QCOMPARE(lote.value("computador").toInt(), 3);
    const QByteArray mudancas = QJsonDocument(lote.value("mudancas").toArray()).toJson(QJsonDocument::Compact);
    QVERIFY2(mudancas.contains("Depois de voltar"), mudancas.constData());
    // Neither of the two people left out may reappear: the batch holds what was changed after
    // coming back.
    QVERIFY(!mudancas.contains("Enquanto fora"));
    QVERIFY(!mudancas.contains("Antes de sair"));
}

// Supplies the main function that runs the slots. The .moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstEntrada)
#include "tst_entrada.moc"
