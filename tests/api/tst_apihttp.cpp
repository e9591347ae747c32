#include "FakeWebApi.h"

#include "api/ApiHttp.h"
#include "comum/cofre/TokenNoCofre.h"

#include "CapturaDeLog.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

// O cliente da API web contra a API falsa em 127.0.0.1. Sem D-Bus: o token vem do leitor do banco.
namespace {

const QString kToken = QStringLiteral("tok-segredo-4f2a");
QString g_token;

// O que a conclusão recebeu
struct Recebido
{
    int vezes = 0;
    int status = -1;
    QByteArray bytes;
    QJsonObject objeto;
    QString erro;

    ApiHttp::Resposta resposta()
    {
        return [this](int s, const QJsonObject &o, const QString &e) {
            ++vezes;
            status = s;
            objeto = o;
            erro = e;
        };
    }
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

const QJsonObject kRoraz{{QStringLiteral("erro"), QStringLiteral("roraz_ivarodo")}};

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

private:
    QNetworkAccessManager *m_rede = nullptr;
    FakeWebApi *m_api = nullptr;
};

void TstApiHttp::initTestCase()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus");
    CapturaDeLog::ligar();
}

void TstApiHttp::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstApiHttp::init()
{
    g_token = kToken;
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), QStringLiteral("/tmp/tarvelo-nao-existe/api"),
                             [] { return g_token; }, {});
    m_rede = new QNetworkAccessManager;
    m_api = new FakeWebApi;
    QVERIFY(m_api->ouvindo());
    m_api->usarComoApi();
    CapturaDeLog::mensagens().clear();
}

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

void TstApiHttp::enderecoBase()
{
    QCOMPARE(ApiHttp::urlBase(), m_api->endereco());
    const QByteArray antes = qgetenv("TARVELO_API");
    qputenv("TARVELO_API", "");
    QCOMPARE(ApiHttp::urlBase(), ApiHttp::enderecoDeFabrica());
    qunsetenv("TARVELO_API");
    QCOMPARE(ApiHttp::urlBase(), ApiHttp::enderecoDeFabrica());
    QVERIFY(ApiHttp::enderecoDeFabrica().startsWith(QStringLiteral("https://")));
    qputenv("TARVELO_API", antes);

    // caminho com consulta: a consulta chega como veio
    m_api->rota("GET", "/v1/sync/eventos", 200, QJsonObject{{QStringLiteral("eventos"), QJsonArray()}});
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/sync/eventos?depois=0&limite=500"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/sync/eventos"));
    QCOMPARE(m_api->ultimo().query().queryItemValue(QStringLiteral("limite")), QStringLiteral("500"));
}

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
    if (!comToken)
        g_token = QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("espaços"))
                      ? QStringLiteral("  \t ")
                      : QString();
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
    QCOMPARE(r.status, 401);
    QCOMPARE(r.objeto, kRoraz);
    QCOMPARE(r.erro, QString());
    QVERIFY(r.bytes.isEmpty());
    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(m_api->pedidos().size(), 0);
}

void TstApiHttp::verbosECorpo_data()
{
    QTest::addColumn<QByteArray>("verbo");
    QTest::addColumn<bool>("comCorpo");
    QTest::addColumn<QByteArray>("corpoEsperado");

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
    m_api->rota(verbo, "/v1/anuncios/{id}", 201, QJsonObject{{QStringLiteral("id"), 77}});

    const QJsonObject corpo{{QStringLiteral("valor_centavos"), 12345}, {QStringLiteral("nome"), QStringLiteral("Conceição")}};
    Recebido r;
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
    if (!corpoEsperado.isEmpty())
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));

    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
}

void TstApiHttp::bytesComTipo()
{
    m_api->rota("PUT", "/v1/anuncios/{id}/fotos/{foto}", [](const FakeWebApi::Pedido &p) {
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("foto"), p.parametros.value(QStringLiteral("foto"))},
                                                           {QStringLiteral("tamanho"), int(p.corpo.size())}});
    });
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
    const ApiHttp::Cabecalhos cab = {{"X-Computador", "3"}, {"Content-Type", "application/octet-stream"},
                                     {"X-Repetido", "primeiro"}, {"X-Repetido", "segundo"}};
    Recebido r;
    ApiHttp::requisitarBruto(m_rede, "POST", QStringLiteral("/v1/sync/lotes"), "TRS1...", cab, r.bruta(), 120000);
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.bytes, resposta);
    QVERIFY(r.objeto.isEmpty());
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.corpo, QByteArray("TRS1..."));
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray("3"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(p.cabecalho("X-Repetido"), QByteArray("segundo")); // postos na ordem da lista
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());

    // GET: sem corpo, mesmo que um seja dado
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/sync/lotes"), "ignorado", {}, r.bruta(), 120000);
    QTRY_COMPARE(r.vezes, 2);
    QCOMPARE(m_api->ultimo().metodo, QByteArray("GET"));
    QVERIFY(m_api->ultimo().corpo.isEmpty());
}

void TstApiHttp::semToken()
{
    m_api->rota("POST", "/v1/sync/entrada", 202, QJsonObject{{QStringLiteral("pedido"), QStringLiteral("p-1")}});
    const QByteArray json = R"({"nome":"Recepção"})";
    for (const QString &token : {kToken, QString()}) {
        g_token = token;
        TokenNoCofre::esquecer();
        Recebido r;
        ApiHttp::requisitarSemToken(m_rede, "POST", QStringLiteral("/v1/sync/entrada"), json,
                                    {{"Content-Type", "application/json"}}, r.bruta());
        QTRY_COMPARE(r.vezes, 1);
        QCOMPARE(r.status, 202);
        QCOMPARE(r.objeto.value(QStringLiteral("pedido")).toString(), QStringLiteral("p-1"));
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
    QCOMPARE(r.status, 0);
    QCOMPARE(r.erro, QStringLiteral("cancelado"));
    QCOMPARE(m_api->pedidos().size(), 2);
}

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
    QCOMPARE(r.status, status);
    QCOMPARE(r.objeto, QJsonObject());

    Recebido b;
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/portal/acessos"), {}, {}, b.bruta(), 120000);
    QTRY_COMPARE(b.vezes, 1);
    QCOMPARE(b.status, status);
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
    QVERIFY(!r.erro.contains(kToken));
    QTest::qWait(50);
    QCOMPARE(r.vezes, 1);
}

void TstApiHttp::respostaCortada_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<qsizetype>("cortarEm");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("eventos"), QJsonArray{1, 2, 3}},
                                                      {QStringLiteral("mais"), false}})
                                .toJson(QJsonDocument::Compact);
    QTest::newRow("200 cortado na metade") << 200 << QByteArray(5004, 'f') << qsizetype(100);
    QTest::newRow("200 JSON cortado") << 200 << json << qsizetype(json.size() - 1);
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
    ApiHttp::requisitarBruto(m_rede, "GET", QStringLiteral("/v1/sync/foto"), {}, {}, r.bruta(), 300);
    QTRY_COMPARE(r.vezes, 1);
    QVERIFY2(relogio.elapsed() < 2500, qPrintable(QString::number(relogio.elapsed())));
    QCOMPARE(r.status, 0);
    QVERIFY(r.bytes.isEmpty());
    QCOMPARE(r.objeto, QJsonObject());
    QVERIFY(!r.erro.isEmpty());
    QCOMPARE(m_api->pedidos().size(), 1);
}

void TstApiHttp::redirecionamentoNaoLevaOToken()
{
    FakeWebApi outro;
    outro.rota("*", "*", 200, QJsonObject{{QStringLiteral("roubado"), true}});
    const QByteArray paraFora = (outro.endereco() + QStringLiteral("/pegar")).toUtf8();
    m_api->rota("GET", "/v1/fora", [paraFora](const FakeWebApi::Pedido &) {
        return FakeWebApi::Resposta::bytes(302, {}, {}, {{"Location", paraFora}});
    });
    m_api->rota("GET", "/v1/antigo", [](const FakeWebApi::Pedido &) {
        return FakeWebApi::Resposta::bytes(301, {}, {}, {{"Location", "/v1/novo"}});
    });
    m_api->rota("GET", "/v1/novo", 200, QJsonObject{{QStringLiteral("novo"), true}});

    // no mesmo servidor, segue, com o token
    Recebido r;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/antigo"), nullptr, r.resposta());
    QTRY_COMPARE(r.vezes, 1);
    QCOMPARE(r.status, 200);
    QCOMPARE(m_api->ultimo().caminho, QStringLiteral("/v1/novo"));
    QCOMPARE(m_api->ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());

    // para outro servidor, não segue
    Recebido fora;
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/fora"), nullptr, fora.resposta());
    QTRY_COMPARE(fora.vezes, 1);
    QVERIFY(fora.status != 200);
    QTest::qWait(100);
    QCOMPARE(outro.pedidos().size(), 0);
}

QTEST_MAIN(TstApiHttp)
#include "tst_apihttp.moc"
