/*
 * Drives the OndrelRecebimentos calls, configured by RecebimentosTarvelo, against a
 * FakeRecebimentos server that records the requests it gets. Before each test, init builds a new
 * database, token source, server and network manager, and cleanup takes them down and empties the
 * configuration, which is shared by the whole process. A test passes the callback of an Espera to
 * an asynchronous call, waits for the Resultado, then checks both that result and what the server
 * recorded.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeRecebimentos.h"

#include "comum/cofre/TokenNoCofre.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "recebimentos/RecebimentosTarvelo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

using OndrelRecebimentos::Resultado;

namespace {

const QString kToken = QStringLiteral("tok-tarvelo-recebimentos-9032");
// Read by the lambda that init hands to TokenNoCofre, so a test can change the token midway;
// semToken calls esquecer() after doing so.
QString g_token;

// textoProprio compares this text exactly, so a change to the product's wording has to be made
// here too.
const QString kPrazoDoProduto = QStringLiteral(
    "O prazo do PIX deste aluguel já terminou (vencimento + a validade das Configurações). O inquilino paga pelo "
    "link pessoal do portal, em \"Pagar aluguel em atraso\".");

struct Espera
{
    // Shared with the callback, so a reply that arrives after a timed-out test has destroyed its
    // Espera still writes to live memory. The optional tells "no reply yet" from a default
    // Resultado.
    std::shared_ptr<std::optional<Resultado>> r = std::make_shared<std::optional<Resultado>>();
    OndrelRecebimentos::Fim fim()
    {
        // Captures a copy of the pointer, not this, for that same reason.
        return [r2 = r](const Resultado &res) { *r2 = res; };
    }
    // Runs the event loop while waiting, returns as soon as the callback has written, and gives
    // false after 15 seconds.
    bool esperar() { return QTest::qWaitFor([this] { return r->has_value(); }, 15000); }
    // Without a reply this yields a default Resultado, so check esperar() first.
    Resultado resultado() const { return r->value_or(Resultado()); }
};

} // namespace

// A configuração do tarvelo: o nome nas mensagens, a impressão da chave da compilação, os pedidos pela API
// web (com o token no cabeçalho) e o texto próprio do prazo do PIX.
class TstRecebimentosTarvelo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeRecebimentos> m_servico;
    QNetworkAccessManager *m_rede = nullptr;

private slots:
    // Code that opens the session bus after this fails to connect, rather than reaching the
    // desktop services of whoever runs the tests.
    void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus"); }

    // Qt Test also runs this before each data row, so the three rows of textoProprio don't share
    // recorded requests or programmed failures.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        g_token = kToken;
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return g_token; }, {});
        TokenNoCofre::esquecer();
        m_servico = std::make_unique<FakeRecebimentos>();
        QVERIFY(m_servico->ouvindo());
        m_servico->usarComoApi();
        m_rede = new QNetworkAccessManager(this);
        RecebimentosTarvelo::configurar();
    }

    void cleanup()
    {
        // Goes before the server, taking along any replies still open, which are its children.
        delete m_rede;
        m_rede = nullptr;
        m_servico.reset();
        m_banco.reset();
        OndrelRecebimentos::configurar(OndrelRecebimentos::Programa());
    }

    void nomeNasMensagens()
    {
        // Status 0 stands for no HTTP answer at all, and the network's own text goes in the
        // brackets.
        QCOMPARE(OndrelRecebimentos::mensagemDeErro(0, QJsonObject(), QStringLiteral("Host not found")),
                 QStringLiteral("Sem conexão com o servidor do tarvelo (Host not found)."));
        QCOMPARE(OndrelRecebimentos::mensagemDeErro(409, QJsonObject{{QStringLiteral("erro"), QStringLiteral("banco_nao_disponivel")}},
                                                    QString()),
                 QStringLiteral("Este banco ainda não está disponível no tarvelo."));
    }

    // Só a impressão da compilação é aceita
    void impressaoDaCompilacao()
    {
        const QString impressao = RecebimentosTarvelo::impressaoDaChave();
        static const QRegularExpression hexa(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        QVERIFY2(hexa.match(impressao).hasMatch(), qPrintable(impressao));
        QVERIFY(OndrelRecebimentos::impressaoAceita(impressao));
        QVERIFY(OndrelRecebimentos::impressaoAceita(impressao.toUpper()));
        QString outra = impressao;
        // Changes one digit but keeps the length and the hexadecimal form: "a3..." becomes
        // "03...", and "03..." becomes "13...". The refusal can then come only from the value.
        outra[0] = outra.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QVERIFY(!OndrelRecebimentos::impressaoAceita(outra));
        QVERIFY(!OndrelRecebimentos::impressaoAceita(QString()));
        QVERIFY(!OndrelRecebimentos::impressaoAceita(m_servico->impressao())); // a chave nova do serviço falso
    }

    // Os pedidos vão pela API web: o endereço dela, o token no cabeçalho, o corpo em JSON compacto
    void pedidosPelaApiWeb()
    {
        Espera e;
        OndrelRecebimentos::listarBancos(m_rede, e.fim());
        QVERIFY(e.esperar());
        const Resultado r = e.resultado();
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.json.value(QStringLiteral("bancos")).toArray().size(), 1);
        FakeWebApi::Pedido p = m_servico->pedidos().last();
        QCOMPARE(p.metodo, QByteArray("GET"));
        QCOMPARE(p.caminho, QStringLiteral("/v1/recebimentos/bancos"));
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QVERIFY(p.corpo.isEmpty());

        Espera c;
        // The amount is in centavos: 125050 is R$ 1.250,50.
        OndrelRecebimentos::criarCobranca(m_rede, 125050, QStringLiteral("C-12"), QStringLiteral("2026-03"),
                                          QStringLiteral("chave-1"), QStringLiteral("501"), c.fim());
        QVERIFY(c.esperar());
        QVERIFY2(c.resultado().ok, qPrintable(c.resultado().mensagem));
        // The list still holds the earlier GET, so the POST is the last entry.
        p = m_servico->pedidos().last();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QVERIFY(p.cabecalho("content-type").startsWith("application/json"));
        // Parsing the body and writing it back compactly must give the same bytes, so extra spaces
        // or line breaks would fail here.
        QCOMPARE(p.corpo, QJsonDocument(p.json()).toJson(QJsonDocument::Compact));
        QCOMPARE(p.json().value(QStringLiteral("valor_centavos")).toInteger(), 125050);
        QCOMPARE(m_servico->cobrancas().size(), 1);
    }

    // Sem token a API web responde na hora, sem pedido nenhum
    void semToken()
    {
        g_token.clear();
        TokenNoCofre::esquecer();
        Espera e;
        OndrelRecebimentos::listarBancos(m_rede, e.fim());
        // Checked without esperar(): the callback must have run before listarBancos returned.
        QVERIFY(e.r->has_value());
        const Resultado r = e.resultado();
        QCOMPARE(r.status, 401);
        QCOMPARE(r.erro, QStringLiteral("roraz_ivarodo"));
        QVERIFY2(r.mensagem.contains(QStringLiteral("tarvelo")), qPrintable(r.mensagem));
        // Gives a request sent by mistake time to reach the server; without this wait, the empty
        // list would prove little.
        QTest::qWait(50);
        QVERIFY(m_servico->pedidos().isEmpty());
    }

    void textoProprio_data()
    {
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("prazo do PIX: o texto do tarvelo") << QStringLiteral("prazo_do_pix_vencido") << kPrazoDoProduto;
        // The code is matched with its case, so this spelling misses the product's text and gets
        // the generic message with status 410.
        QTest::newRow("outra caixa: a tabela") << QStringLiteral("Prazo_Do_Pix_Vencido")
                                               << QStringLiteral("Erro no servidor (código 410).");
        QTest::newRow("outro código: a tabela") << QStringLiteral("cobranca_paga") << QStringLiteral("Essa cobrança já foi paga.");
    }

    // O texto do produto chega pela resposta de verdade do serviço
    void textoProprio()
    {
        QFETCH(QString, erro);
        QFETCH(QString, mensagem);
        // Makes the server answer this POST with status 410 and the row's error code.
        m_servico->falhar("POST", "/v1/recebimentos/cobrancas", 410, erro);
        Espera e;
        OndrelRecebimentos::criarCobranca(m_rede, 1000, QStringLiteral("U-3"), QStringLiteral("2026-02"),
                                          OndrelRecebimentos::novaIdempotencia(), QStringLiteral("501"), e.fim());
        QVERIFY(e.esperar());
        const Resultado r = e.resultado();
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 410);
        QCOMPARE(r.erro, erro);
        QCOMPARE(r.mensagem, mensagem);
    }

    // Um serviço cuja chave não é a da compilação não recebe o certificado
    void chaveDeOutroServico()
    {
        Espera e;
        OndrelRecebimentos::enviarConta(m_rede, QString(), QStringLiteral("sandbox"), false, QString(), QStringLiteral("inter"),
                                        QStringLiteral("c"), QStringLiteral("k"), QByteArray("pfx", 3),
                                        QStringLiteral("senha"), QString(), e.fim());
        QVERIFY(e.esperar());
        const Resultado r = e.resultado();
        QCOMPARE(r.erro, QStringLiteral("chave_nao_conferida"));
        QCOMPARE(r.mensagem, QStringLiteral("Não foi possível conferir a chave do servidor. Nada foi enviado.\n\nSe o "
                                            "problema continuar, atualize o tarvelo ou fale com o suporte."));
        // Compares the whole list of calls: the public key was fetched and nothing followed it, so
        // neither the certificate nor its password left the program.
        QCOMPARE(m_servico->chamadas(), QStringList{"GET /v1/recebimentos/chave-publica"});
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it.
QTEST_MAIN(TstRecebimentosTarvelo)
#include "tst_recebimentostarvelo.moc"
