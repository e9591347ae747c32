/*
 * Exercises the fake HTTP server over real loopback connections. Each test builds its own
 * FakeWebApi, registers routes, sends requests and then checks both what the client received and
 * what the server recorded. Most requests go through one helper that waits in a local event loop,
 * which also lets the server answer, since both share a thread. The chunked-body test writes to a
 * raw socket instead, and the last test checks only environment variables.
 */
#include "FakeWebApi.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

// A API falsa que os testes de todos os subsistemas usam: rotas, registro dos pedidos e falhas.
namespace {

// Holds copies of what the tests compare, so nothing depends on the reply object after it is
// released. A status of 0 means no HTTP status arrived.
struct Obtido
{
    int status = 0;
    QByteArray corpo;
    QByteArray tipo;
    QNetworkReply::NetworkError erro = QNetworkReply::NoError;
};

Obtido pedir(QNetworkAccessManager &rede, const QByteArray &verbo, const QString &url, const QByteArray &corpo = {})
{
    QNetworkRequest pedido{QUrl(url)};
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    pedido.setRawHeader("X-Teste", "sim");
    QNetworkReply *r = rede.sendCustomRequest(pedido, verbo, corpo);
    QEventLoop laco;
    // finished is also emitted when a request fails, so the loop ends for a dropped connection
    // too.
    QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();
    Obtido o;
    // Without a status line the attribute is an invalid QVariant, and toInt() turns that into 0.
    o.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    o.corpo = r->readAll();
    o.tipo = r->rawHeader("Content-Type");
    o.erro = r->error();
    r->deleteLater();
    return o;
}

} // namespace

class TstFakeWebApi : public QObject
{
    Q_OBJECT
private slots:
    void rotasEPadroes();
    void registroDosPedidos();
    void corpoEmPedacos();
    void atrasoEFechamento();
    void variavelDeAmbienteVoltaAoFim();
};

void TstFakeWebApi::rotasEPadroes()
{
    FakeWebApi api;
    QVERIFY(api.ouvindo());
    QVERIFY(api.endereco().startsWith(QStringLiteral("http://127.0.0.1:")));
    api.rota("GET", "/v1/itens/{id}", 200, QJsonObject{{QStringLiteral("qual"), QStringLiteral("fixa")}});
    api.rota("GET", "/v1/itens/{id}/fotos/{foto}", [](const FakeWebApi::Pedido &p) {
        // QJsonObject keeps its keys sorted, so "foto" is written before "id" whatever the order
        // here; the expected text below relies on that.
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("id"), p.parametros.value(QStringLiteral("id"))},
                                                           {QStringLiteral("foto"), p.parametros.value(QStringLiteral("foto"))}});
    });
    // Unlike "{id}", the trailing "*" does cross "/": it matches "tarvelo/ultima-mac.json" below,
    // and the "*" verb lets a POST through.
    api.rotaBruta("*", "/baixar/*", 200, "arquivo", "text/plain");
    api.rota("DELETE", "/v1/itens/{id}", 204);
    QNetworkAccessManager rede;

    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/v1/itens/12")).corpo, QByteArray(R"({"qual":"fixa"})"));
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/v1/itens/12/fotos/a-1.jpg")).corpo,
             QByteArray(R"({"foto":"a-1.jpg","id":"12"})"));
    const Obtido bruto = pedir(rede, "POST", api.endereco() + QStringLiteral("/baixar/tarvelo/ultima-mac.json"));
    QCOMPARE(bruto.corpo, QByteArray("arquivo"));
    QCOMPARE(bruto.tipo, QByteArray("text/plain"));
    QCOMPARE(pedir(rede, "DELETE", api.endereco() + QStringLiteral("/v1/itens/12")).status, 204);
    // "{id}" não atravessa "/", e o método conta
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/v1/itens/12/outra")).status, 404);
    // The path has GET and DELETE routes but none for PUT, and the answer is still 404 rather than
    // 405.
    const Obtido semRota = pedir(rede, "PUT", api.endereco() + QStringLiteral("/v1/itens/12"));
    QCOMPARE(semRota.status, 404);
    QCOMPARE(semRota.corpo, QByteArray(R"({"erro":"rota_inexistente"})"));

    // a rota mais nova vence
    api.rota("GET", "/v1/itens/{id}", 500, QJsonObject{{QStringLiteral("erro"), QStringLiteral("quebrou")}});
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/v1/itens/12")).status, 500);
    // Clearing removes the older 200 route along with the 500 one that hid it, hence 404 next.
    api.limparRotas();
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/v1/itens/12")).status, 404);
}

void TstFakeWebApi::registroDosPedidos()
{
    FakeWebApi api;
    api.rota("POST", "/v1/avisos/email", 200);
    QNetworkAccessManager rede;
    pedir(rede, "POST", api.endereco() + QStringLiteral("/v1/avisos/email?lote=3&x=%C3%A7"), R"({"para":"a@b.com"})");
    QCOMPARE(api.pedidos().size(), 1);
    const FakeWebApi::Pedido p = api.ultimo();
    QCOMPARE(p.metodo, QByteArray("POST"));
    QCOMPARE(p.caminho, QStringLiteral("/v1/avisos/email"));
    // The query is recorded still percent-encoded and without the "?"; %C3%A7 becomes "ç" only
    // when decoded through query().
    QCOMPARE(p.consulta, QStringLiteral("lote=3&x=%C3%A7"));
    QCOMPARE(p.query().queryItemValue(QStringLiteral("x"), QUrl::FullyDecoded), QStringLiteral("ç"));
    // The header was sent as "X-Teste", so this lookup proves that case is ignored.
    QCOMPARE(p.cabecalho("x-teste"), QByteArray("sim"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
    QCOMPARE(p.json().value(QStringLiteral("para")).toString(), QStringLiteral("a@b.com"));
    api.limparPedidos();
    QVERIFY(api.pedidos().isEmpty());
}

void TstFakeWebApi::corpoEmPedacos()
{
    FakeWebApi api;
    api.rota("PUT", "/v1/backup/arquivo", [](const FakeWebApi::Pedido &p) {
        return FakeWebApi::Resposta::bytes(200, p.corpo, "application/octet-stream");
    });
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, api.porta());
    QVERIFY(s.waitForConnected(3000));
    // Chunk sizes are hexadecimal byte counts: 5 for "KRUVB", 3 for "K01", then 0 to end the body.
    // The handler must see the 8 joined bytes without the framing.
    s.write("PUT /v1/backup/arquivo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "5\r\nKRUVB\r\n3\r\nK01\r\n0\r\n\r\n");
    // o servidor roda nesta mesma thread: esperar processando eventos, não bloqueado no socket
    QByteArray resposta;
    // The comma expression drains the socket on every poll and then tests the state, so the wait
    // ends only once the server closes the connection.
    QTRY_VERIFY((resposta += s.readAll(), s.state() == QAbstractSocket::UnconnectedState));
    resposta += s.readAll();
    QVERIFY2(resposta.startsWith("HTTP/1.1 200 OK\r\n"), resposta.constData());
    QVERIFY(resposta.endsWith("\r\n\r\nKRUVBK01"));
    QCOMPARE(api.ultimo().corpo, QByteArray("KRUVBK01"));
}

void TstFakeWebApi::atrasoEFechamento()
{
    FakeWebApi api;
    api.rota("GET", "/lento", [](const FakeWebApi::Pedido &) {
        FakeWebApi::Resposta r = FakeWebApi::Resposta::json(200, QJsonObject());
        r.atrasoMs = 300;
        return r;
    });
    api.rota("GET", "/rapido", 200);
    QNetworkAccessManager rede;
    QElapsedTimer relogio;
    relogio.start();
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/lento")).status, 200);
    // The limit sits 10 ms under the 300 ms delay to tolerate a timer that fires slightly early.
    QVERIFY(relogio.elapsed() >= 290);

    // This stays in force until it is called with false. "/rapido" has a route, so the failure
    // comes from the closed connection.
    api.fecharSemResponder();
    const Obtido fechado = pedir(rede, "GET", api.endereco() + QStringLiteral("/rapido"));
    QCOMPARE(fechado.status, 0);
    QVERIFY(fechado.erro != QNetworkReply::NoError);
    // o pedido fica registrado mesmo sem resposta (o Qt ainda tenta uma segunda vez)
    QVERIFY(api.pedidos().size() >= 2);
    api.fecharSemResponder(false);
    // Here the delay is set on the server, as "/rapido" has none of its own.
    api.atrasar(200);
    relogio.restart();
    QCOMPARE(pedir(rede, "GET", api.endereco() + QStringLiteral("/rapido")).status, 200);
    QVERIFY(relogio.elapsed() >= 190);
}

void TstFakeWebApi::variavelDeAmbienteVoltaAoFim()
{
    // One variable starts with a value and the other unset, covering both states that must come
    // back.
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    qunsetenv("ONDREL_TESTE_SITE");
    {
        // The inner block matters: the variables are restored when api is destroyed at its end.
        FakeWebApi api;
        api.usarComoApi();
        api.apontar("ONDREL_TESTE_SITE");
        QCOMPARE(qEnvironmentVariable("TARVELO_API"), api.endereco());
        QCOMPARE(qEnvironmentVariable("ONDREL_TESTE_SITE"), api.endereco());
    }
    QCOMPARE(qEnvironmentVariable("TARVELO_API"), QStringLiteral("http://127.0.0.1:9"));
    // Checks for absence, because an empty variable would still count as set.
    QVERIFY(!qEnvironmentVariableIsSet("ONDREL_TESTE_SITE"));
}

QTEST_MAIN(TstFakeWebApi)
#include "tst_fakewebapi.moc"
