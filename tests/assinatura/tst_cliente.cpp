/*
 * Exercises the client that talks to the signing service: checking a key, sending a stored PDF to
 * be signed, and dropping callbacks once the client is destroyed. The helper enviar() runs one
 * send to its end, and the test then examines three places: the text given to the callback, the
 * request captured by the fake service, and the row written in assinaturas. The captured multipart
 * body is parsed again by Python, so the format is judged by a reader other than the code that
 * wrote it. init() gives every test and data row a fresh database, server and valid key, which a
 * test changes before it sends.
 */
#include "BancoTeste.h"
#include "FakeAssinatura.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "assinatura/Assinatura.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// Outcome of one call as its callback reported it. ok stays empty until then, so a reported
// failure differs from no answer at all.
struct Resultado
{
    std::optional<bool> ok;
    QString texto;
    int vezes = 0;
};

// Builds a signer with a fixed role. zap chooses WhatsApp over e-mail as the channel, and assina =
// false makes someone who is listed but is not asked to sign.
Assinatura::Signatario signatario(const QString &nome, const QString &email, const QString &celular, bool zap, bool assina = true)
{
    Assinatura::Signatario s;
    s.papel = QStringLiteral("Parte");
    s.nome = nome;
    s.email = email;
    s.celular = celular;
    s.porWhatsApp = zap;
    s.assina = assina;
    return s;
}

// The "operations" part is itself JSON text inside the JSON that Python returned, hence the second
// parse. If it is absent or invalid the result is an empty object, and the comparisons on it fail.
QJsonObject operacoes(const QJsonObject &lido)
{
    return QJsonDocument::fromJson(lido.value(QStringLiteral("operations")).toString().toUtf8()).object();
}

} // namespace

// O cliente do serviço: a conferência da chave, o envio multipart (lido de volta pelo Python) com
// o pedido anotado em assinaturas, e os textos das falhas
class TstCliente : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<FakeWebApi> api;
    std::unique_ptr<FakeAssinatura> servico;
    QByteArray pdf;

    // Sends and waits up to 20 s for the callback. The client is local and lives through the wait,
    // because destroying it would cancel the conclusion.
    Resultado enviar(qint64 id, const QList<Assinatura::Signatario> &lista, const QString &mensagem = QString())
    {
        Resultado r;
        Assinatura::Cliente cliente;
        cliente.enviar(id, lista, mensagem, [&r](bool ok, const QString &texto) {
            r.ok = ok;
            r.texto = texto;
            ++r.vezes;
        });
        Interacao::esperar([&] { return r.ok.has_value(); }, 20000);
        // Gives a second, unwanted callback time to arrive before vezes is read.
        QTest::qWait(20);
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One PDF for all tests; envioMultipart() compares the bytes received by the service with
        // it.
        pdf = ModelosDocumento::gerarPdf(QStringLiteral("<h1>Contrato de locação</h1><p>Partes e imóvel.</p>"));
        QVERIFY(pdf.startsWith("%PDF"));
    }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).clear();
        api = std::make_unique<FakeWebApi>();
        api->apontar("TARVELO_ASSINATURA");
        servico = std::make_unique<FakeAssinatura>(*api);
        Assinatura::salvarToken(servico->chave);
    }
    void cleanup()
    {
        // The scripted service was built on the server, so it is released first.
        servico.reset();
        api.reset();
        banco.reset();
    }

    void conferirChave_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("texto");
        // The literal in this row has to match the key that the fake service accepts.
        QTest::newRow("boa") << "chave-da-imobiliaria-123" << true << "Conta: Imobiliária Modelo (contato@modelo.com.br)";
        QTest::newRow("recusada") << "outra" << false
                                  << "A Autentique não aceitou a chave (token). Confira em Documentos → Assinatura digital.";
    }
    void conferirChave()
    {
        QFETCH(QString, chave);
        QFETCH(bool, ok);
        QFETCH(QString, texto);
        // Stores a key different from both rows. The header compared below then proves that the
        // key passed as argument was used, which lets a key be tried before it is saved.
        Assinatura::salvarToken(QStringLiteral("a-guardada-nao-vale"));
        Resultado r;
        Assinatura::Cliente cliente;
        cliente.conferirChave(chave, [&r](bool k, const QString &t) {
            r.ok = k;
            r.texto = t;
        });
        QVERIFY(Interacao::esperar([&] { return r.ok.has_value(); }));
        QCOMPARE(*r.ok, ok);
        QCOMPARE(r.texto, texto);
        const FakeWebApi::Pedido p = api->ultimo();
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer ") + chave.toUtf8());
        QCOMPARE(p.cabecalho("content-type"), QByteArray("application/json"));
        // Compared byte by byte, so even a change of spacing in the query fails here.
        QCOMPARE(p.corpo, QByteArray(R"({"query":"query { me { name email } }"})"));
    }

    // Três partes na ordem, o map exato, os bytes do PDF guardado; o nome do arquivo sem quebras nem
    // controles e com apóstrofo no lugar das aspas
    void envioMultipart_data()
    {
        // The same file name yields two names: the document name, which travels inside JSON and
        // just loses its extension, and the name in the part's header, which has to be cleaned.
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("nomeNoServico");
        QTest::addColumn<QString>("nomeDaParte");
        QTest::addColumn<bool>("teste");
        QTest::newRow("simples, teste") << "Contrato de locação - Ana.pdf" << "Contrato de locação - Ana"
                                        << "Contrato de locação - Ana.pdf" << true;
        // The extension is recognised in any case: LAUDO.PDF becomes LAUDO as the document name,
        // and the part keeps the name as it is.
        QTest::newRow("PDF maiúsculo") << "LAUDO.PDF" << "LAUDO" << "LAUDO.PDF" << false;
        QTest::newRow("aspas") << "Termo \"final\".pdf" << "Termo \"final\"" << "Termo 'final'.pdf" << false;
        // In a multipart header a line break would start a new header, so CR, LF and the control
        // character are dropped there. In the document name they stay, since JSON escapes them.
        QTest::newRow("quebras e controles") << "Recibo\r\nContent-Type: text/html\u0007.pdf"
                                             << "Recibo\r\nContent-Type: text/html\u0007" << "ReciboContent-Type: text/html.pdf" << true;
    }
    void envioMultipart()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, nomeNoServico);
        QFETCH(QString, nomeDaParte);
        QFETCH(bool, teste);
        Assinatura::salvarModoTeste(teste);
        QVERIFY(FakeAssinatura::guardarDocumento(3, QStringLiteral("contrato"), 50, arquivo, pdf));
        // Caio does not sign, so he must be missing from the signers, from the stored total and
        // from the "2 pessoas" in the text.
        const Resultado r = enviar(3, {signatario("Ana", "ana@x.com", "", false),
                                       signatario("Bia", "", "(11) 98888-7777", true),
                                       signatario("Caio", "caio@x.com", "", false, false)},
                                   QStringLiteral("  Por favor, assine.  "));
        QCOMPARE(r.vezes, 1);
        QVERIFY2(*r.ok, qPrintable(r.texto));
        QCOMPARE(r.texto, QStringLiteral("✅ Enviado para assinar (2 pessoas).")
                              + (teste ? QStringLiteral(" MODO DE TESTE: não vale e é apagado em poucos dias.") : QString()));
        QCOMPARE(servico->envios.size(), 1);
        const FakeAssinatura::Envio &e = servico->envios.first();
        QCOMPARE(e.autorizacao, QByteArray("Bearer ") + servico->chave.toUtf8());

        const QJsonObject lido = FakeAssinatura::lerComPython(e);
        QVERIFY2(!lido.contains("erro"), qPrintable(lido.value("erro").toString()));
        QCOMPARE(lido.value("partes").toArray(), QJsonArray({"operations", "map", "file"}));
        QCOMPARE(lido.value("tipos").toArray(), QJsonArray({"", "", "application/pdf"}));
        // The map says that the part called "file" fills the variable "file"; the service could
        // not match the two without it.
        QCOMPARE(lido.value("map").toString(), QStringLiteral(R"({"file": ["variables.file"]})"));
        QCOMPARE(QByteArray::fromBase64(lido.value("bytes").toString().toLatin1()), pdf);
        QCOMPARE(lido.value("arquivo").toString(), nomeDaParte);
        // Nenhum cabeçalho a mais saiu do nome do arquivo
        QCOMPARE(lido.value("cabecalhos").toArray().at(2).toInt(), 2);

        const QJsonObject ops = operacoes(lido);
        const QString query = ops.value("query").toString();
        // Compares presence with the flag, so it fails both when test mode lacks the sandbox
        // argument and when a real send carries it.
        QCOMPARE(query.contains(QLatin1String("createDocument(sandbox: true, document: $document")), teste);
        QVERIFY(query.contains(QLatin1String("createDocument(")));
        const QJsonObject vars = ops.value("variables").toObject();
        // The variable must exist and be null, as a placeholder for the file part. contains()
        // tells this apart from a variable that was left out.
        QVERIFY(vars.value("file").isNull() && vars.contains("file"));
        const QJsonObject doc = vars.value("document").toObject();
        QCOMPARE(doc.value("name").toString(), nomeNoServico);
        // The blanks around the message were trimmed.
        QCOMPARE(doc.value("message").toString(), QStringLiteral("Por favor, assine."));
        QCOMPARE(doc.value("reminder").toString(), QStringLiteral("WEEKLY"));
        QCOMPARE(doc.value("refusable").toBool(), true);
        // The order of the list is kept. An e-mail signer goes with the address alone, while a
        // WhatsApp signer needs name and phone: (11) 98888-7777 is reduced to its digits and
        // prefixed, giving +5511988887777.
        QCOMPARE(vars.value("signers").toArray(),
                 QJsonArray({QJsonObject{{"email", "ana@x.com"}, {"action", "SIGN"}},
                             QJsonObject{{"name", "Bia"}, {"phone", "+5511988887777"},
                                         {"delivery_method", "DELIVERY_METHOD_WHATSAPP"}, {"action", "SIGN"}}}));

        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM assinaturas"), 1);
        // total counts the two who sign, and assinados starts at 0. The id returned by the service
        // is stored, because later status queries depend on it.
        QCOMPARE(BancoTeste::valor("SELECT id_documento || '|' || autentique_id || '|' || total || '|' || assinados || '|' || "
                                   "situacao || '|' || teste FROM assinaturas")
                     .toString(),
                 QStringLiteral("3|doc-1|2|0|aguardando|%1").arg(teste ? 1 : 0));
        QCOMPARE(BancoTeste::valor("SELECT nome FROM assinaturas").toString(), nomeNoServico);
        QVERIFY(QDateTime::fromString(BancoTeste::valor("SELECT enviado_em FROM assinaturas").toString(),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        // The contact is saved in the form that was sent, with the normalised phone, along with
        // the channel that was used.
        QCOMPARE(QJsonDocument::fromJson(BancoTeste::valor("SELECT signatarios FROM assinaturas").toByteArray()).array(),
                 QJsonArray({QJsonObject{{"papel", "Parte"}, {"nome", "Ana"}, {"por", "email"}, {"contato", "ana@x.com"}},
                             QJsonObject{{"papel", "Parte"}, {"nome", "Bia"}, {"por", "whatsapp"}, {"contato", "+5511988887777"}}}));
    }

    // Nome longo: o serviço recebe 200 caracteres, o registro guarda todos; mensagem só de brancos não vai
    void limites()
    {
        Assinatura::salvarModoTeste(false);
        const QString longo = QString(250, QLatin1Char('n'));
        QVERIFY(FakeAssinatura::guardarDocumento(4, QStringLiteral("pessoa"), 1, longo + QStringLiteral(".pdf"), pdf));
        Resultado r = enviar(4, {signatario("Ana", "ana@x.com", "", false)}, QStringLiteral("   \n "));
        QVERIFY(*r.ok);
        QCOMPARE(r.texto, QStringLiteral("✅ Enviado para assinar (1 pessoa)."));
        QJsonObject doc = operacoes(FakeAssinatura::lerComPython(servico->envios.last())).value("variables").toObject().value("document").toObject();
        // The name has 250 characters without the extension; the service gets the first 200, while
        // the row below keeps all 250.
        QCOMPARE(doc.value("name").toString(), longo.left(200));
        // After trimming, nothing is left of the message, so the field is omitted instead of being
        // sent empty.
        QVERIFY(!doc.contains("message"));
        QCOMPARE(BancoTeste::valor("SELECT nome FROM assinaturas").toString(), longo);
        QVERIFY(!operacoes(FakeAssinatura::lerComPython(servico->envios.last())).value("query").toString().contains("sandbox"));

        // The leading space shows the order of the steps: trimming first and then cutting gives
        // 500 letters, while cutting first would leave 499.
        r = enviar(4, {signatario("Ana", "ana@x.com", "", false)}, QStringLiteral(" ") + QString(600, QLatin1Char('m')));
        doc = operacoes(FakeAssinatura::lerComPython(servico->envios.last())).value("variables").toObject().value("document").toObject();
        QCOMPARE(doc.value("message").toString(), QString(500, QLatin1Char('m')));
    }

    // Falhas: o texto de cada uma, nenhum pedido anotado
    void falhas_data()
    {
        // caso selects the fault that falhas() prepares. Rows 5 and 8 have an empty texto because
        // their message contains a system-dependent part and is checked by its beginning and end.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem os bytes") << 0 << "O PDF deste documento não está guardado aqui (talvez ainda venha pela rede).";
        QTest::newRow("401") << 1 << "A Autentique não aceitou a chave (token). Confira em Documentos → Assinatura digital.";
        QTest::newRow("500") << 2 << "A Autentique respondeu com o código 500.";
        QTest::newRow("200 com errors") << 3 << "A Autentique respondeu: arquivo grande demais";
        QTest::newRow("id com aspas só") << 4 << "A Autentique respondeu com o código 200.";
        QTest::newRow("sem resposta") << 5 << "";
        // O id em número que não é inteiro de 64 bits não é id nenhum (nunca vira outro)
        QTest::newRow("id 1e19") << 6 << "A Autentique respondeu com o código 200.";
        QTest::newRow("id com casas") << 7 << "A Autentique respondeu com o código 200.";
        QTest::newRow("resposta cortada no meio") << 8 << "";
    }
    void falhas()
    {
        QFETCH(int, caso);
        QFETCH(QString, texto);
        // For case 0 the row exists but its content is a null value, which is different from the
        // document not being there.
        QVERIFY(FakeAssinatura::guardarDocumento(5, QStringLiteral("contrato"), 1, QStringLiteral("A.pdf"),
                                                 caso == 0 ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(pdf)));
        if (caso == 1)
            Assinatura::salvarToken(QStringLiteral("errada"));
        if (caso == 2)
            servico->respostaDoEnvio = [] { return FakeWebApi::Resposta::bytes(500, "<html>erro</html>", "text/html"); };
        if (caso == 3)
            servico->respostaDoEnvio = [] {
                return FakeWebApi::Resposta::json(200, QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "arquivo grande demais"}}}}});
            };
        // The status is 200 and the id field is present, but it has nothing but blanks, so it
        // counts as no id.
        if (caso == 4)
            servico->respostaDoEnvio = [] {
                return FakeWebApi::Resposta::json(200, QJsonObject{{"data", QJsonObject{{"createDocument", QJsonObject{{"id", "  "}}}}}});
            };
        if (caso == 5)
            api->fecharSemResponder();
        // 1e19 is above 9,223,372,036,854,775,807, the largest signed 64-bit integer, and 1.5 is
        // not whole. Rounding or clamping either would record the id of some other document.
        if (caso == 6 || caso == 7)
            servico->respostaDoEnvio = [caso] {
                return FakeWebApi::Resposta::json(
                    200, QJsonObject{{"data", QJsonObject{{"createDocument", QJsonObject{{"id", caso == 6 ? 1e19 : 1.5}}}}}});
            };
        // The full reply would carry a valid id, but the body stops after 20 bytes, so it has to
        // be treated as a lost connection and not as a reply.
        if (caso == 8)
            servico->respostaDoEnvio = [] {
                FakeWebApi::Resposta r =
                    FakeWebApi::Resposta::json(200, QJsonObject{{"data", QJsonObject{{"createDocument", QJsonObject{{"id", "doc-9"}}}}}});
                r.cortarCorpoEm = 20;
                return r;
            };
        const Resultado r = enviar(5, {signatario("Ana", "ana@x.com", "", false)});
        QCOMPARE(r.vezes, 1);
        QVERIFY(!*r.ok);
        if (caso == 5 || caso == 8)
            QVERIFY2(r.texto.startsWith(QLatin1String("Sem resposta da Autentique: ")) && r.texto.endsWith(". Confira a internet e tente de novo."),
                     qPrintable(r.texto));
        else
            QCOMPARE(r.texto, texto);
        // Holds for all cases: without a usable id there is nothing to follow, and a row here
        // would stay pending.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM assinaturas"), 0);
        // The missing PDF is noticed before any request goes out.
        if (caso == 0)
            QCOMPARE(api->pedidos().size(), 0);
    }

    // O documento criado lá mas não anotado aqui: o texto diz isso
    void naoAnotou()
    {
        QVERIFY(FakeAssinatura::guardarDocumento(6, QStringLiteral("contrato"), 1, QStringLiteral("A.pdf"), pdf));
        // Aborts the insert, which happens after the service has already created the document. ok
        // is then false although the send itself worked, and the text has to tell the two apart so
        // that the user does not simply send again.
        QVERIFY(BancoTeste::exec("CREATE TRIGGER recusa BEFORE INSERT ON assinaturas BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        const Resultado r = enviar(6, {signatario("Ana", "ana@x.com", "", false)});
        QVERIFY(!*r.ok);
        QVERIFY2(r.texto.startsWith(QStringLiteral("O documento foi para a Autentique, mas não deu para anotar aqui: ")), qPrintable(r.texto));
        QVERIFY(r.texto.contains(QLatin1String("disco cheio")));
    }

    // O cliente destruído antes da resposta: a conclusão nunca chega
    void clienteDestruido()
    {
        QVERIFY(FakeAssinatura::guardarDocumento(7, QStringLiteral("contrato"), 1, QStringLiteral("A.pdf"), pdf));
        // Holds the replies for 300 ms, so that both requests are still open when the client is
        // deleted.
        api->atrasar(300);
        int chamadas = 0;
        {
            auto *cliente = new Assinatura::Cliente;
            cliente->enviar(7, {signatario("Ana", "ana@x.com", "", false)}, QString(), [&](bool, const QString &) { ++chamadas; });
            cliente->conferirChave(servico->chave, [&](bool, const QString &) { ++chamadas; });
            // Without this wait the client could be deleted before its requests left, and the case
            // of a reply arriving later would not be covered.
            QVERIFY(api->esperarPedidos(2));
            // No row is pending yet, so this call has nothing to ask the service; its conclusion
            // is merely queued in the event loop when the delete comes.
            cliente->conferirPendentes([&](int, const QString &) { ++chamadas; });
            delete cliente;
        }
        // Longer than the delay, so the replies have time to arrive; the callbacks must stay
        // silent even then.
        QTest::qWait(600);
        QCOMPARE(chamadas, 0);
        // Sem o PDF: nem a conclusão adiada chega
        QVERIFY(BancoTeste::exec("UPDATE documentos_emitidos SET conteudo = NULL"));
        auto *cliente = new Assinatura::Cliente;
        // Fails for lack of content without using the network. The delete on the next line must
        // still cancel the queued conclusion.
        cliente->enviar(7, {}, QString(), [&](bool, const QString &) { ++chamadas; });
        delete cliente;
        QTest::qWait(50);
        QCOMPARE(chamadas, 0);
    }
};

// Supplies main() with the application object and event loop that the network replies and the
// waits rely on.
QTEST_MAIN(TstCliente)
#include "tst_cliente.moc"
