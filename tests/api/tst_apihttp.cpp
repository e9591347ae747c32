/*
 * Drives the ApiHttp client against a fake local server and checks what goes out (verb, body,
 * headers, token) and what comes back. A completion object, Recebido, counts its calls and keeps
 * the last result, so a test can wait for the event loop and then see that the answer came once.
 * Status 0 stands for no usable answer: a broken connection, a timeout, a cut stream or a body
 * over the limit. init() resets the token and builds a new server and network manager for each
 * row, and cleanup() searches the captured log for the token.
 */
#include "FakeWebApi.h"

#include "anuncios/Anuncios.h"
#include "api/ApiHttp.h"
#include "avisos/Avisos.h"
#include "comum/http/OndrelHttp.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/nfse/OndrelNfse.h"

#include "CapturaDeLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

// O cliente da API web contra a API falsa em 127.0.0.1. Sem D-Bus: o token vem do leitor do banco.
namespace {

// Recognisable on purpose: cleanup() searches the log for this exact text.
const QString kToken = QStringLiteral("tok-segredo-4f2a");
// The reader given to TokenNoCofre returns this variable when it is called, so a test can change
// the token without configuring again.
QString g_token;

// O que a conclusão recebeu
struct Recebido
{
    // Counts calls rather than noting that one came, so a completion called twice is caught.
    int vezes = 0;
    // Neither an HTTP status nor the 0 of a request without an answer, so an untouched object
    // cannot pass for a result.
    int status = -1;
    QByteArray bytes;
    QJsonObject objeto;
    QString erro;

    // The function keeps a pointer to this object, so the object must stay in place until the
    // answer has come. That is why the tests wait on vezes before they leave the scope.
    ApiHttp::Resposta resposta()
    {
        return [this](int s, const QJsonObject &o, const QString &e) {
            ++vezes;
            status = s;
            objeto = o;
            erro = e;
        };
    }
    // Same contract for the calls that also hand over the raw body.
    ApiHttp::RespostaBruta bruta()
    {
        return [this](int s, const QByteArray &b, const QJsonObject &o, const QString &e) {
            ++vezes;
            status = s;
            bytes = b;
            objeto = o;
            erro = e;
        };
    }
};

// The object handed over with the local 401, when the request is not sent at all.
const QJsonObject kRoraz{{QStringLiteral("erro"), QStringLiteral("roraz_ivarodo")}};

// Um corpo que o gzip não encolhe demais, para o corte cair no meio do fluxo
QByteArray textoComprido()
{
    QByteArray claro;
    // 10007 is prime, so the 3000 values are all different: 0, 7919, 5831 (15838 - 10007) and so
    // on. The sequence has little repetition, and it is the same on every call, so tests can
    // compare against a fresh copy.
    for (int i = 0; i < 3000; ++i)
        claro += QByteArray::number(i * 7919 % 10007) + ' ';
    return claro;
}

} // namespace

class TstApiHttp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enderecoBase();
    void semTokenOuSemGerenciador_data();
    void semTokenOuSemGerenciador();
    void verbosECorpo_data();
    void verbosECorpo();
    void bytesComTipo();
    void brutoComCabecalhos();
    void semToken();
    void respostaQueNaoEObjeto_data();
    void respostaQueNaoEObjeto();
    void semResposta_data();
    void semResposta();
    void tempoEsgotado();
    void respostaCortada_data();
    void respostaCortada();
    void redirecionamentoNaoLevaOToken();
    void pedeSemCompressao();
    void respostaComprimida_data();
    void respostaComprimida();
    void respostaGrandeDemais_data();
    void respostaGrandeDemais();
    void leitoresDizemAFraseDoLimite_data();
    void leitoresDizemAFraseDoLimite();
    void baixarParaArquivo_data();
    void baixarParaArquivo();

private:
    // Created anew in init(), so no connection or cached state passes from one row to the next.
    QNetworkAccessManager *m_rede = nullptr;
    FakeWebApi *m_api = nullptr;
};

void TstApiHttp::initTestCase()
{
    // Points the session bus at an address that does not exist, so no keyring of the machine
    // running the tests can supply a token. It has to come before anything connects to D-Bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
    CapturaDeLog::ligar();
}

void TstApiHttp::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstApiHttp::init()
{
    // Some tests change the token, so each one starts from the known value.
    g_token = kToken;
    // The third argument is the reader of the token; it looks at g_token at the time of the call.
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), QStringLiteral("/tmp/tarvelo-nao-existe/api"),
                             [] { return g_token; }, {});
    m_rede = new QNetworkAccessManager;
    m_api = new FakeWebApi;
    QVERIFY(m_api->ouvindo());
    // From here on ApiHttp::urlBase() gives the fake server's address, as enderecoBase() confirms.
    m_api->usarComoApi();
    // Emptied last, so that cleanup() judges just what the test itself logged.
    CapturaDeLog::mensagens().clear();
}

// Runs after each row, which makes the search for the token in the log part of every test here,
// including those where the request fails.
void TstApiHttp::cleanup()
{
    delete m_api;
    m_api = nullptr;
    delete m_rede;
    m_rede = nullptr;
    // o token não aparece em linha de registro nenhuma
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(kToken), qPrintable(m));
}

// TARVELO_API chooses the server. Set but empty counts the same as not set: both give the factory
// address.
void TstApiHttp::enderecoBase()
{
    QCOMPARE(ApiHttp::urlBase(), m_api->endereco());
    const QByteArray antes = qgetenv("TARVELO_API");
    qputenv("TARVELO_API", "");
    QCOMPARE(ApiHttp::urlBase(), ApiHttp::enderecoDeFabrica());
    qunsetenv("TARVELO_API");
    QCOMPARE(ApiHttp::urlBase(), ApiHttp::enderecoDeFabrica());
    QVERIFY(ApiHttp::enderecoDeFabrica().startsWith(QStringLiteral("https://")));
    // Put back before the request below, which would otherwise go to the factory address instead
    // of the fake server.
    qputenv("TARVELO_API", antes);

    // caminho com consulta: a consulta chega como veio
    m_api->rota("GET", "/v1/sync/eventos", 200, QJsonObject{{QStringLiteral("eventos"), QJsonArray()}});
    Recebido r;
    // A null object pointer means no body.
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/sync/eventos?depois=0&limite=500"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    // The server matches and reports the path without the query, so the query is checked apart.
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/sync/eventos"));
    QCOMPARE(m_api->ultimo().query().queryItemValue(QStringLiteral("limite")), QStringLiteral("500"));
}

// Three operations with three situations each. The rows for no token and for a token of spaces
// hold the same values; only the row name tells them apart.
void TstApiHttp::semTokenOuSemGerenciador_data()
{
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<bool>("comToken");
    QTest::addColumn<bool>("comGerenciador");
    for (const char *op : {"requisitar", "requisitarBytes", "requisitarBruto"}) {
        QTest::addRow("%s sem token", op) << QString::fromLatin1(op) << false << true;
        QTest::addRow("%s token só de espaços", op) << QString::fromLatin1(op) << false << true;
        QTest::addRow("%s sem gerenciador", op) << QString::fromLatin1(op) << true << false;
    }
}

void TstApiHttp::semTokenOuSemGerenciador()
{
    QFETCH(QString, operacao);
    QFETCH(bool, comToken);
    QFETCH(bool, comGerenciador);
    // Reads the row name: with "espaços" in it the token becomes blanks, otherwise empty. Renaming
    // that row would quietly turn it into a second empty-token case.
    if (!comToken)
        g_token = QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("espaços"))
                      ? QStringLiteral("  \t ")
                      : QString();
    // Answers 200 to anything, so a request that did go out would show in the status and in the
    // list of requests.
    m_api->rota("*", "*", 200, QJsonObject{{QStringLiteral("ok"), true}});
    QNetworkAccessManager *rede = comGerenciador ? m_rede : nullptr;
    const QJsonObject corpo{{QStringLiteral("a"), 1}};

    Recebido r;
    if (operacao == QLatin1String("requisitar"))
        ApiHttp::requisitar(rede, "POST", QStringLiteral("/v1/avisos/email"), &corpo, r.resposta());
    else if (operacao == QLatin1String("requisitarBytes"))
        ApiHttp::requisitarBytes(rede, "PUT", QStringLiteral("/v1/anuncios/1/fotos"), "\xff\xd8", "image/jpeg",
                                 r.resposta());
    else
        ApiHttp::requisitarBruto(rede, "GET", QStringLiteral("/v1/sync/estado"), {}, {}, r.bruta(), 120000);

    // na hora, antes de a chamada voltar
    QCOMPARE(r.vezes, 1);
    // No manager and no usable token give the same local 401, with no network error text, so a
    // caller handles both in one way.
    QCOMPARE(r.status, 401);
    QCOMPARE(r.objeto, kRoraz);
    QCOMPARE(r.erro, QString());
    QVERIFY(r.bytes.isEmpty());
    // Gives the event loop time to deliver a second completion or a late request, if there were
    // one.
    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(m_api->pedidos().size(), 0);
}

// corpoEsperado is what must reach the server, which differs from what was given in the GET row.
void TstApiHttp::verbosECorpo_data()
{
    QTest::addColumn<QByteArray>("verbo");
    QTest::addColumn<bool>("comCorpo");
    QTest::addColumn<QByteArray>("corpoEsperado");

    // QJsonObject keeps its keys sorted, so nome comes first although the test lists
    // valor_centavos first. The text is compact UTF-8, compared byte by byte.
    const QByteArray compacto = R"({"nome":"Conceição","valor_centavos":12345})";
    QTest::newRow("GET sem corpo mesmo com um dado") << QByteArray("GET") << true << QByteArray();
    QTest::newRow("POST com corpo") << QByteArray("POST") << true << compacto;
    QTest::newRow("POST sem corpo") << QByteArray("POST") << false << QByteArray();
    QTest::newRow("PUT com corpo") << QByteArray("PUT") << true << compacto;
    QTest::newRow("PATCH com corpo") << QByteArray("PATCH") << true << compacto;
    QTest::newRow("DELETE com corpo") << QByteArray("DELETE") << true << compacto;
    QTest::newRow("DELETE sem corpo") << QByteArray("DELETE") << false << QByteArray();
}

void TstApiHttp::verbosECorpo()
{
    QFETCH(QByteArray, verbo);
    QFETCH(bool, comCorpo);
    QFETCH(QByteArray, corpoEsperado);
    // 201 instead of 200 shows that the server's status is passed on as it is.
    m_api->rota(verbo, "/v1/anuncios/{id}", 201, QJsonObject{{QStringLiteral("id"), 77}});

    const QJsonObject corpo{{QStringLiteral("valor_centavos"), 12345}, {QStringLiteral("nome"), QStringLiteral("Conceição")}};
    Recebido r;
    // The object is handed over by address and lives on this stack frame, which lasts until the
    // answer has come.
    ApiHttp::requisitar(m_rede, verbo, QStringLiteral("/v1/anuncios/9"), comCorpo ? &corpo : nullptr, r.resposta());
    QCOMPARE(r.vezes, 0); // a resposta vem depois, pelo laço de eventos
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 201);
    QCOMPARE(r.objeto, (QJsonObject{{QStringLiteral("id"), 77}}));
    QCOMPARE(r.erro, QString());

    QCOMPARE(m_api->pedidos().size(), 1);
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.metodo, verbo);
    QCOMPARE(p.caminho, QStringLiteral("/v1/anuncios/9"));
    QCOMPARE(p.parametros.value(QStringLiteral("id")), QStringLiteral("9"));
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
    QCOMPARE(p.corpo, corpoEsperado);
    // The type is checked only where there is a body to describe.
    if (!corpoEsperado.isEmpty())
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));

    // After a finished reply, a short wait shows that the completion does not run again.
    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
}

void TstApiHttp::bytesComTipo()
{
    // The server echoes the photo's id and the size it received, so the reply itself shows that
    // path and body arrived whole.
    m_api->rota("PUT", "/v1/anuncios/{id}/fotos/{foto}", [](const FakeWebApi::Pedido &p) {
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("foto"), p.parametros.value(QStringLiteral("foto"))},
                                                           {QStringLiteral("tamanho"), int(p.corpo.size())}});
    });
    // The length is given because the data has zero bytes in it: without it the copy would stop at
    // the first one, after 4 bytes instead of 12.
    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12);
    Recebido r;
    ApiHttp::requisitarBytes(m_rede, "PUT", QStringLiteral("/v1/anuncios/5/fotos/f1"), jpeg, "image/jpeg", r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.objeto.value(QStringLiteral("foto")).toString(), QStringLiteral("f1"));
    QCOMPARE(r.objeto.value(QStringLiteral("tamanho")).toInt(), 12);
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.corpo, jpeg);
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("image/jpeg"));
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
}

void TstApiHttp::brutoComCabecalhos()
{
    const QByteArray resposta = "\x01\x02 lote \x00\x03";
    m_api->rotaBruta("POST", "/v1/sync/lotes", 200, resposta, "application/octet-stream", {{"X-Seq", "41"}});
    // Headers are a list, not a map, so the same name can come twice.
    const ApiHttp::Cabecalhos cab = {{"X-Computador", "3"}, {"Content-Type", "application/octet-stream"},
                                     {"X-Repetido", "primeiro"}, {"X-Repetido", "segundo"}};
    Recebido r;
    ApiHttp::requisitarBruto(m_rede, "POST", QStringLiteral("/v1/sync/lotes"), "TRS1...", cab, r.bruta(), 120000);
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.bytes, resposta);
    // A body that is not JSON leaves the object empty and is still handed over as bytes.
    QVERIFY(r.objeto.isEmpty());
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.corpo, QByteArray("TRS1..."));
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray("3"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(p.cabecalho("X-Repetido"), QByteArray("segundo")); // postos na ordem da lista
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());

    // GET: sem corpo, mesmo que um seja dado
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/sync/lotes"), "ignorado", {}, r.bruta(), 120000);
    // The same Recebido serves both calls, so the second answer brings the count to 2.
    QTRY_COMPARE(r.vezes, 2);
    QCOMPARE(m_api->ultimo().metodo, QByteArray("GET"));
    QVERIFY(m_api->ultimo().corpo.isEmpty());
}

void TstApiHttp::semToken()
{
    m_api->rota("POST", "/v1/sync/entrada", 202, QJsonObject{{QStringLiteral("pedido"), QStringLiteral("p-1")}});
    const QByteArray json = R"({"nome":"Recepção"})";
    // Goes once with a token available and once without: the request must leave in both cases, and
    // never with Authorization.
    for (const QString &token : {kToken, QString()}) {
        g_token = token;
        // Comes after g_token changes, so that the pass starts from the new value and not from one
        // read earlier.
        TokenNoCofre::esquecer();
        Recebido r;
        ApiHttp::requisitarSemToken(m_rede, "POST", QStringLiteral("/v1/sync/entrada"), json,
                                    {{"Content-Type", "application/json"}}, r.bruta());
        QTRY_COMPARE(r.vezes, 1);
        QCOMPARE(r.status, 202);
        QCOMPARE(r.objeto.value(QStringLiteral("pedido")).toString(), QStringLiteral("p-1"));
        // The raw completion gets both forms of a JSON answer, the text as sent and the parsed
        // object.
        QCOMPARE(r.bytes, QByteArray(R"({"pedido":"p-1"})"));
        const FakeWebApi::Pedido p = m_api->ultimo();
        QVERIFY2(!p.tem("Authorization"), p.cabecalho("Authorization").constData());
        QCOMPARE(p.corpo, json);
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
    }

    // sem gerenciador: nada sai, e a conclusão diz que não houve resposta
    Recebido r;
    ApiHttp::requisitarSemToken(nullptr, "GET", QStringLiteral("/v1/sync/entrada/p-1"), {}, {}, r.bruta());
    QCOMPARE(r.vezes, 1);
    // Differs from the calls that need a token, where having no manager gives 401: here it is
    // status 0 with "cancelado".
    QCOMPARE(r.status, 0);
    QCOMPARE(r.erro, QStringLiteral("cancelado"));
    // Two passes of the loop, two requests: the call without a manager added none.
    QCOMPARE(m_api->pedidos().size(), 2);
}

// Bodies that do not parse to a JSON object. The quoted text and the list are valid JSON, yet they
// give an empty object like the broken ones.
void TstApiHttp::respostaQueNaoEObjeto_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::newRow("lista") << 200 << QByteArray("[1,2,3]");
    QTest::newRow("texto") << 200 << QByteArray("tudo certo");
    QTest::newRow("vazio") << 204 << QByteArray();
    QTest::newRow("texto JSON") << 200 << QByteArray("\"ok\"");
    QTest::newRow("JSON quebrado") << 200 << QByteArray("{\"a\":");
    QTest::newRow("página de erro") << 502 << QByteArray("<html>Bad gateway</html>");
}

void TstApiHttp::respostaQueNaoEObjeto()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    m_api->rotaBruta("GET", "/v1/portal/acessos", status, corpo, "text/plain");
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/portal/acessos"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    // The status is kept even when the body cannot be read: 200 with plain text is not turned into
    // an error.
    QCOMPARE(r.status, status);
    QCOMPARE(r.objeto, QJsonObject());

    Recebido b;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/acessos"), {}, {}, b.bruta(), 120000);
    QTRY_COMPARE(b.vezes, 1);
    QCOMPARE(b.status, status);
    // requisitar() has no way to hand over this text; the raw variant gives it byte for byte.
    QCOMPARE(b.bytes, corpo);
    QCOMPARE(b.objeto, QJsonObject());
}

void TstApiHttp::semResposta_data()
{
    QTest::addColumn<bool>("portaFechada");
    QTest::newRow("servidor fecha sem responder") << false;
    QTest::newRow("ninguém na porta") << true;
}

void TstApiHttp::semResposta()
{
    QFETCH(bool, portaFechada);
    m_api->rota("POST", "/v1/avisos/whatsapp", 200, QJsonObject{{QStringLiteral("ok"), true}});
    // The route above would answer 200, but the server closes the connection first, so status 0
    // can only come from the closing.
    m_api->fecharSemResponder();
    if (portaFechada)
        qputenv("TARVELO_API", "http://127.0.0.1:9");
    const QJsonObject corpo{{QStringLiteral("para"), QStringLiteral("5511987654321")}};
    Recebido r;
    ApiHttp::requisitar(m_rede, "POST", QStringLiteral("/v1/avisos/whatsapp"), &corpo, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.objeto, QJsonObject());
    QVERIFY(!r.erro.isEmpty());
    // The error text may be shown or logged, so it must not carry the token.
    QVERIFY(!r.erro.contains(kToken));
    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
}

// cortarEm is how many bytes of the body really leave, while the whole size is declared.
void TstApiHttp::respostaCortada_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<qsizetype>("cortarEm");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("eventos"), QJsonArray{1, 2, 3}},
                                                      {QStringLiteral("mais"), false}})
                                .toJson(QJsonDocument::Compact);
    QTest::newRow("200 cortado na metade") << 200 << QByteArray(5004, 'f') << qsizetype(100);
    // One byte short: just the closing brace is lost, so a check by size is put to its narrowest
    // case.
    QTest::newRow("200 JSON cortado") << 200 << json << qsizetype(json.size() - 1);
    // Three bytes promised and none sent: an empty body must not be taken for a complete one.
    QTest::newRow("200 sem corpo nenhum") << 200 << QByteArray("abc") << qsizetype(0);
    QTest::newRow("404 cortado") << 404 << QByteArray("{\"erro\": \"nao_achei\"}") << qsizetype(5);
}

// A conexão que cai no meio do corpo (o tamanho prometido não chegou) não é resposta: status 0, nada
// de corpo, e o motivo no erro de rede, como quando nada chega
void TstApiHttp::respostaCortada()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(qsizetype, cortarEm);
    // Captured by value, because the handler runs later, from the event loop.
    m_api->rota("*", "/v1/portal/fotos/f2", [=](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(status, corpo, "application/json");
        r.cortarCorpoEm = cortarEm;
        return r;
    });
    Recebido b;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f2"), {}, {}, b.bruta(), 120000);
    QTRY_COMPARE(b.vezes, 1);
    QCOMPARE(b.status, 0);
    QCOMPARE(b.bytes, QByteArray());
    QCOMPARE(b.objeto, QJsonObject());
    QVERIFY(!b.erro.isEmpty());

    // The same cut through the JSON variant, which has no bytes to show and must still report
    // status 0.
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f2"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.objeto, QJsonObject());
    QVERIFY(!r.erro.isEmpty());

    // Inteira, a mesma resposta vale como sempre (o 404 com o corpo do servidor também)
    m_api->rotaBruta("GET", "/v1/portal/fotos/f2", status, corpo, "application/json");
    Recebido inteira;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f2"), {}, {}, inteira.bruta(), 120000);
    QTRY_COMPARE(inteira.vezes, 1);
    QCOMPARE(inteira.status, status);
    QCOMPARE(inteira.bytes, corpo);
}

void TstApiHttp::tempoEsgotado()
{
    m_api->rota("GET", "/v1/sync/foto", 200, QJsonObject{{QStringLiteral("tarde"), true}});
    m_api->atrasar(3000);
    QElapsedTimer relogio;
    relogio.start();
    Recebido r;
    // The last argument is the time allowed, in milliseconds: 300 against a server that waits
    // 3000.
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/sync/foto"), {}, {}, r.bruta(), 300);
    QTRY_COMPARE(r.vezes, 1);
    // The bound lies under the server's 3000 ms, so the end came from the client's own limit and
    // not from the late answer.
    QVERIFY2(relogio.elapsed() < 2500, qPrintable(QString::number(relogio.elapsed())));
    QCOMPARE(r.status, 0);
    QVERIFY(r.bytes.isEmpty());
    QCOMPARE(r.objeto, QJsonObject());
    QVERIFY(!r.erro.isEmpty());
    // The request did reach the server, and a timeout does not send it again.
    QCOMPARE(m_api->pedidos().size(), 1);
}

void TstApiHttp::redirecionamentoNaoLevaOToken()
{
    // A second server on a port of its own, which makes it another origin although the host is the
    // same. It accepts any request, so it would record one that followed the redirect.
    FakeWebApi outro;
    outro.rota("*", "*", 200, QJsonObject{{QStringLiteral("roubado"), true}});
    const QByteArray paraFora = (outro.endereco() + QStringLiteral("/pegar")).toUtf8();
    m_api->rota("GET", "/v1/fora", [paraFora](const FakeWebApi::Pedido &) {
        return FakeWebApi::Resposta::bytes(302, {}, {}, {{"Location", paraFora}});
    });
    m_api->rota("GET", "/v1/antigo", [](const FakeWebApi::Pedido &) {
        // A relative Location stays on the same server.
        return FakeWebApi::Resposta::bytes(301, {}, {}, {{"Location", "/v1/novo"}});
    });
    m_api->rota("GET", "/v1/novo", 200, QJsonObject{{QStringLiteral("novo"), true}});

    // no mesmo servidor, segue, com o token
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/antigo"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/novo"));
    // The request recorded last is the second hop, so the token went along with the redirect.
    QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());

    // para outro servidor, não segue
    Recebido fora;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/fora"), nullptr, fora.resposta());
    QTRY_COMPARE(fora.vezes, 1);
    // Any outcome but the other server's 200 will do; what matters is the count below, taken after
    // a pause for a late request.
    QVERIFY(fora.status != 200);
    QTest::qWait(100);
    QCOMPARE(outro.pedidos().size(), 0);
}

// O pedido diz que a resposta vem sem compressão: a que o Qt pede por conta própria (gzip, deflate, br, zstd)
// ele mesmo descomprime, e a cortada sai como a parte que deu, sem erro nenhum
void TstApiHttp::pedeSemCompressao()
{
    m_api->rota("GET", "/v1/portal/eventos", 200, QJsonObject{{QStringLiteral("eventos"), QJsonArray()}});
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/portal/eventos?depois=0"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    // With this header set by hand, Qt leaves compressed replies undecoded. A server may compress
    // all the same, and respostaComprimida() covers that.
    QCOMPARE(m_api->ultimo().cabecalho("Accept-Encoding"), QByteArray("identity"));
}

// In cortarEm, -1 sends the body as given. vale says whether the answer must be accepted.
void TstApiHttp::respostaComprimida_data()
{
    QTest::addColumn<QByteArray>("codificacao");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<qsizetype>("cortarEm");
    QTest::addColumn<bool>("vale");
    const QByteArray claro = textoComprido();
    const QByteArray gz = OndrelNfse::gzip(claro);
    const QByteArray zlib = qCompress(claro).mid(4); // o qCompress põe o tamanho na frente do fluxo zlib
    QTest::newRow("gzip inteiro") << QByteArray("gzip") << gz << qsizetype(-1) << true;
    QTest::newRow("deflate inteiro") << QByteArray("deflate") << zlib << qsizetype(-1) << true;
    // Half of the body under the full declared length: the connection ends early, and that alone
    // gives it away.
    QTest::newRow("gzip cortado, com o tamanho inteiro declarado") << QByteArray("gzip") << gz << gz.size() / 2 << false;
    // Here the shortened body has a length that matches, so the transfer looks complete; the
    // missing end of the gzip stream is the one sign of the cut.
    QTest::newRow("gzip cortado na origem, com o tamanho dele") << QByteArray("gzip") << gz.left(gz.size() / 2)
                                                                << qsizetype(-1) << false;
    QTest::newRow("deflate cortado na origem") << QByteArray("deflate") << zlib.left(zlib.size() / 2) << qsizetype(-1)
                                               << false;
    // A proper beginning followed by bytes that do not belong to the stream: what was decoded up
    // to there must not be handed over.
    QTest::newRow("gzip danificado") << QByteArray("gzip") << gz.left(40) + QByteArray(200, 'x') << qsizetype(-1) << false;
    // An encoding that cannot be decoded gives no answer, rather than compressed bytes passed off
    // as the content.
    QTest::newRow("br, que não se lê aqui") << QByteArray("br") << QByteArray("\x1b\x03\x00\xf8\x25\x00\xa2") << qsizetype(-1)
                                           << false;
}

// O corpo comprimido que o servidor manda mesmo assim vale só quando o fluxo chega ao fim: o cortado, com ou
// sem o tamanho certo declarado, é sem resposta em todos os caminhos
void TstApiHttp::respostaComprimida()
{
    QFETCH(QByteArray, codificacao);
    QFETCH(QByteArray, corpo);
    QFETCH(qsizetype, cortarEm);
    QFETCH(bool, vale);
    m_api->rota("GET", "/v1/vistorias/campo/c1/arquivos/a1", [=](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(200, corpo, "application/octet-stream",
                                                             {{"Content-Encoding", codificacao}});
        r.cortarCorpoEm = cortarEm;
        return r;
    });
    Recebido b;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/vistorias/campo/c1/arquivos/a1"), {}, {}, b.bruta(), 120000,
                             ApiHttp::Tamanho::Foto);
    QTRY_COMPARE(b.vezes, 1);
    if (vale) {
        QCOMPARE(b.status, 200);
        // The caller gets the decoded content and need not look at Content-Encoding.
        QCOMPARE(b.bytes, textoComprido());
        QCOMPARE(b.erro, QString());
        return;
    }
    QCOMPARE(b.status, 0);
    QCOMPARE(b.bytes, QByteArray());
    QVERIFY(!b.erro.isEmpty());
    // A conexão que cai tem o texto do Qt; o corte na origem, o da conferência do fluxo
    if (cortarEm < 0)
        QVERIFY2(b.erro.contains(QLatin1String("comprimida")), qPrintable(b.erro));
}

// declarado tells whether the server announces the size. Without it, the excess can be noticed
// only by counting what arrives.
void TstApiHttp::respostaGrandeDemais_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("declarado");
    QTest::newRow("200 com o tamanho declarado") << 200 << true;
    QTest::newRow("200 sem tamanho, aos pedaços") << 200 << false;
    // An error status is no exception: the oversized body is refused and the 500 itself gives way
    // to status 0.
    QTest::newRow("500 grande") << 500 << true;
}

// A resposta que passa do limite do que ela traz é derrubada enquanto chega e não vira corpo: status 0, e o
// motivo numa frase
void TstApiHttp::respostaGrandeDemais()
{
    QFETCH(int, status);
    QFETCH(bool, declarado);
    // trocarLimite() returns the limit it replaces, which goes back at the end because it is
    // shared by later requests. A small limit keeps the bodies small: 200 KB against 64 KB.
    const qint64 antes = ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, 64 * 1024);
    const QByteArray grande(200 * 1024, 'x');
    m_api->rota("GET", "/v1/portal/fotos/{nome}", [=](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(status, grande, "image/jpeg");
        r.semTamanho = !declarado;
        return r;
    });
    Recebido b;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f1"), {}, {}, b.bruta(), 120000,
                             ApiHttp::Tamanho::Foto);
    QTRY_COMPARE(b.vezes, 1);
    QCOMPARE(b.status, 0);
    QVERIFY(b.bytes.isEmpty());
    // The figure in the sentence comes from the limit in force, 64 * 1024 bytes, and not from the
    // size of the reply.
    QCOMPARE(b.erro, QStringLiteral("a resposta do servidor passou de 64 KB, o máximo para o que ela traz, e foi recusada"));

    // No limite, passa; e o limite de uma foto não vale para o que é de outro tamanho
    m_api->rotaBruta("GET", "/v1/portal/fotos/f2", 200, grande.left(64 * 1024), "image/jpeg");
    Recebido noLimite;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f2"), {}, {}, noLimite.bruta(), 120000,
                             ApiHttp::Tamanho::Foto);
    QTRY_COMPARE(noLimite.vezes, 1);
    QCOMPARE(noLimite.status, 200);
    QCOMPARE(noLimite.bytes.size(), 64 * 1024);
    // The same 200 KB that were refused as a photo pass as a batch, so each kind of content has a
    // limit of its own and callers must name the right kind.
    Recebido lote;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/fotos/f1"), {}, {}, lote.bruta(), 120000,
                             ApiHttp::Tamanho::Lote);
    QTRY_COMPARE(lote.vezes, 1);
    QCOMPARE(lote.status, status);
    ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, antes);
}

// The number chooses the branch of the switch in the test below.
void TstApiHttp::leitoresDizemAFraseDoLimite_data()
{
    QTest::addColumn<int>("leitor");
    QTest::newRow("anúncios") << 0;
    QTest::newRow("avisos por e-mail e WhatsApp") << 1;
    QTest::newRow("pagamentos") << 2;
}

// A resposta derrubada no limite chega a quem a pediu como sem resposta (status 0): cada leitor diz a frase do
// limite, não "sem conexão" (a conexão estava boa, e tentar de novo daria o mesmo)
void TstApiHttp::leitoresDizemAFraseDoLimite()
{
    QFETCH(int, leitor);
    // The network error as ApiHttp words it. The readers have to recognise it by its text, since
    // the status is 0 as in any other failure.
    const QString erroRede = OndrelHttp::textoDeGrandeDemais(16 * 1024 * 1024);
    QString texto;
    switch (leitor) {
    case 0: texto = Anuncios::textoDoErro(0, QString(), erroRede); break;
    case 1: texto = Avisos::mensagemDeErro(0, QJsonObject(), erroRede); break;
    case 2: texto = OndrelRecebimentos::mensagemDeErro(0, QJsonObject(), erroRede); break;
    }
    // One sentence for all three readers, so the user sees the same words whichever part of the
    // program asked.
    QCOMPARE(texto, QStringLiteral("A resposta do servidor passou de 16 MB, o máximo para o que ela traz, e foi recusada: nada "
                                   "dela foi usado."));
    // A conexão que caiu continua dita como antes
    QVERIFY(!Anuncios::textoDoErro(0, QString(), QStringLiteral("Connection refused")).contains(QLatin1String("passou de")));
}

// caso picks both what the server sends and what is expected afterwards. In 0 alone the old file
// is replaced.
void TstApiHttp::baixarParaArquivo_data()
{
    QTest::addColumn<int>("caso");
    QTest::newRow("inteiro") << 0;
    QTest::newRow("cortado no meio") << 1;
    QTest::newRow("gzip cortado na origem") << 2;
    QTest::newRow("passou do limite") << 3;
    QTest::newRow("404 com a explicação") << 4;
}

// O corpo que é um arquivo vai para o disco enquanto chega; o arquivo só fica, no lugar do que havia, quando a
// resposta veio inteira e é 200. Nada de temporário sobra
void TstApiHttp::baixarParaArquivo()
{
    QFETCH(int, caso);
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("foto-recebida.cif"));
    {
        QFile velho(destino);
        QVERIFY(velho.open(QIODevice::WriteOnly));
        velho.write("o de antes");
    }
    const qint64 antes = ApiHttp::trocarLimite(ApiHttp::Tamanho::FotoDoBanco, 100 * 1024);
    QByteArray arquivo;
    // Numbers 0 to 8999 with commas: 34890 digits and 9000 commas make 43890 bytes, well under the
    // limit of 102400, so the whole file passes.
    for (int i = 0; i < 9000; ++i)
        arquivo += QByteArray::number(i) + ',';
    m_api->rota("GET", "/v1/sync/fotos/{id}", [=](const FakeWebApi::Pedido &) {
        switch (caso) {
        case 1: {
            FakeWebApi::Resposta r = FakeWebApi::Resposta::bytes(200, arquivo);
            // The full size is declared and 21945 bytes are sent, so the transfer itself breaks
            // off.
            r.cortarCorpoEm = arquivo.size() / 2;
            return r;
        }
        case 2:
            // 500 bytes with a matching length: the transfer ends well, and only the unfinished
            // gzip stream shows that the file is not whole.
            return FakeWebApi::Resposta::bytes(200, OndrelNfse::gzip(arquivo).left(500), "application/octet-stream",
                                               {{"Content-Encoding", "gzip"}});
        case 3: return FakeWebApi::Resposta::bytes(200, QByteArray(300 * 1024, 'z'));
        case 4: return FakeWebApi::Resposta::json(404, QJsonObject{{QStringLiteral("erro"), QStringLiteral("foto_nao_encontrada")}});
        default: return FakeWebApi::Resposta::bytes(200, arquivo);
        }
    });
    Recebido b;
    ApiHttp::baixar(m_rede, QStringLiteral("/v1/sync/fotos/f7"), {{"X-Computador", "2"}}, destino, b.bruta(), 120000,
                    ApiHttp::Tamanho::FotoDoBanco);
    QTRY_COMPARE(b.vezes, 1);
    // Put back before the checks that follow, so that one of them failing does not leave the small
    // limit to other tests.
    ApiHttp::trocarLimite(ApiHttp::Tamanho::FotoDoBanco, antes);
    QFile lido(destino);
    QVERIFY(lido.open(QIODevice::ReadOnly));
    const QByteArray noDisco = lido.readAll();
    // Data is gathered under the destination's name plus ".recebendo"; neither success nor failure
    // may leave it behind.
    QVERIFY(!QFile::exists(destino + QStringLiteral(".recebendo")));
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("foto-recebida.cif")});
    QCOMPARE(m_api->ultimo().cabecalho("X-Computador"), QByteArray("2"));
    // The content goes to disk and not to the completion. The 404 is the exception, since its body
    // is an explanation for the caller.
    QVERIFY(b.bytes.isEmpty() || caso == 4);
    if (caso == 0) {
        QCOMPARE(b.status, 200);
        QCOMPARE(noDisco, arquivo);
        return;
    }
    // All the failures, the 404 among them, leave the earlier file as it was.
    QCOMPARE(noDisco, QByteArray("o de antes"));
    if (caso == 4) {
        QCOMPARE(b.status, 404);
        // The server's explanation reaches the caller as an object and is not written over the
        // photo.
        QCOMPARE(b.objeto.value(QStringLiteral("erro")).toString(), QStringLiteral("foto_nao_encontrada"));
        return;
    }
    // Cases 1 to 3: a 200 was sent, but the file did not come whole, so it counts as no answer.
    QCOMPARE(b.status, 0);
    QVERIFY(!b.erro.isEmpty());
    if (caso == 3)
        QVERIFY2(b.erro.contains(QLatin1String("passou de 100 KB")), qPrintable(b.erro));
}

QTEST_MAIN(TstApiHttp)
#include "tst_apihttp.moc"
