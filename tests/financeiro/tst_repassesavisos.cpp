/*
 * Sends owner notices through Repasses and compares both ends: the HTTP request captured by
 * FakeWebApi and the sentence handed to the callback, which Fim records. A sending test needs a
 * fixed order: open BancoTeste, fill it with montar(), point the API at the fake server, register
 * the route, then send. The token is shared state in g_token, set again by init() so that one test
 * cannot affect the next. Phone normalising and the sentences for a missing reply are checked by
 * direct calls, with no database or server.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include "avisos/Avisos.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/documentos/ModelosDocumento.h"
#include "financeiro/Repasses.h"
#include "financeiro/RepassesApoio.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Os avisos ao proprietário pela API falsa em 127.0.0.1: o e-mail com o extrato e o WhatsApp do repasse,
// o corpo de cada um, cada resposta do servidor com a sua frase, o servidor que não responde, a conclusão
// chamada uma vez só e o aviso que falhou mandado de novo.
namespace {

// Shared by the whole program. A test that changes it also calls TokenNoCofre::esquecer(), as
// init() and semToken() do.
QString g_token;

// O que a conclusão recebeu, e quantas vezes
struct Fim
{
    // A counter rather than a flag, so a conclusion called twice shows as 2 and fails the
    // comparison with 1.
    int vezes = 0;
    bool ok = false;
    // Filled in by whatsapp() alone; with email() it stays false and says nothing.
    bool semCanal = false;
    QString texto;

    // The returned function keeps the address of this Fim, so the object must stay alive and in
    // place while a reply can still arrive.
    std::function<void(bool, const QString &)> email()
    {
        return [this](bool o, const QString &t) {
            ++vezes;
            ok = o;
            texto = t;
        };
    }
    // The two flags are ok first and semCanal second. Both are bool, so swapping them would still
    // compile.
    std::function<void(bool, bool, const QString &)> whatsapp()
    {
        return [this](bool o, bool s, const QString &t) {
            ++vezes;
            ok = o;
            semCanal = s;
            texto = t;
        };
    }
    // Espera a resposta e mais um pouco, para ver que não vem uma segunda
    bool esperar()
    {
        // Returns false after 10 seconds without a call. A conclusion that already ran inside the
        // sending call passes at once, so this serves immediate and late answers alike.
        if (!Interacao::esperar([this] { return vezes > 0; }, 10000))
            return false;
        // qWait keeps processing events, unlike a plain sleep, so a late second call would really
        // be delivered and raise vezes before the caller compares it.
        QTest::qWait(150);
        return true;
    }
};

// Checks the shape only: lowercase hexadecimal in groups of 8-4-4-4-12. The anchors make braces or
// extra characters around the key fail.
const QRegularExpression kUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. The helpers stay outside the slots section so that they are not run as tests.
class TstRepassesAvisos : public QObject
{
    Q_OBJECT

private:
    // Beatriz (2) com e-mail e celular; dois repasses gravados de maio (5,10 e 2,46) em dois contratos
    static void montar()
    {
        // The stored e-mail has spaces around it while the tests expect the destination without
        // them, so trimming is covered too. Person 4 has neither e-mail nor phone and serves the
        // refusal in emailRecusado.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email, celular, avisar_whats) VALUES "
                                        "(2, 'Beatriz Lima', '  beatriz@exemplo.com ', '(11) 98765-4321', 1), (4, 'Daniel', '', '', 1)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1'), (11, 'casa', 'Casa 2')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100), (11, 2, 100)"));
        // A fee of 0 keeps the amount passed on equal to the rent received, 5.10 and 2.46, so the
        // expected sums need no discount.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 0), (2, 11, 0)"));
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, pago_em, situacao) VALUES "
            "(1, '2025-05', 4, 1, 'aluguel', 5.10, 5.10, '2025-05-05', 'pago'), (2, '2025-05', 4, 2, 'aluguel', 2.46, 2.46, "
            "'2025-05-06', 'pago')"));
        // The two dates differ, 3 and 5 June, so a test can tell that the later one is sent. No
        // row exists for April, which the "não repassado" cases rely on.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, recebido, valor, repassado_em, "
                                        "forma) VALUES (5, '2025-05', 1, 2, 5.10, 5.10, '2025-06-03', 'pix'), "
                                        "(6, '2025-05', 2, 2, 2.46, 2.46, '2025-06-05', 'pix')"));
    }
    // The part of the body that e-mail and WhatsApp share; both must report the same sum and date
    // for the same month.
    static QJsonObject dadosEsperados(const QString &repasse)
    {
        return QJsonObject{{QStringLiteral("nome"), QStringLiteral("Beatriz Lima")},
                           {QStringLiteral("competencia"), QStringLiteral("2025-05")},
                           {QStringLiteral("valor_centavos"), 756},
                           {QStringLiteral("repasse_iso"), repasse}};
    }
    // The id is the string "2". JSON comparison tells a string from a number, so sending a bare 2
    // would fail.
    static QJsonObject referenciaEsperada()
    {
        return QJsonObject{{QStringLiteral("id_paciente"), QStringLiteral("2")}, {QStringLiteral("competencia"), QStringLiteral("2025-05")}};
    }

private slots:
    void initTestCase()
    {
        // Text formatted with the default locale must not follow the machine's own settings, since
        // expected values such as "R$ 1.000,00" are written in Brazilian format.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The function reads g_token when it is called, not now, so this single configuration
        // serves the tests with a token and the one without.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), QStringLiteral("/tmp/tarvelo-nao-existe/api"), [] { return g_token; }, {});
    }
    void init()
    {
        // Qt Test calls init() before each test and each data row. This puts back the token that
        // semToken() empties; otherwise later checks of the Authorization header would fail.
        g_token = QStringLiteral("tok-repasses");
        TokenNoCofre::esquecer();
    }

    // O corpo do e-mail, campo a campo: a soma dos gravados em centavos arredondados (5,10 + 2,46 = 756),
    // a data do último repasse e o PDF guardado agora em Documentos
    void corpoDoEmail()
    {
        // The database has to be open first: montar() inserts through static calls that receive no
        // connection.
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        QVERIFY(api.ouvindo());
        api.usarComoApi();
        api.rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{QStringLiteral("ok"), true}});
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), fim.email());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QVERIFY(fim.ok);
        QCOMPARE(fim.texto, QStringLiteral("✅ Extrato enviado por e-mail para beatriz@exemplo.com."));
        QCOMPARE(api.pedidos().size(), 1);
        const FakeWebApi::Pedido p = api.ultimo();
        QCOMPARE(p.caminho, QStringLiteral("/v1/avisos/email"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-repasses"));
        // Only the beginning is compared, so a charset after the media type is accepted.
        QVERIFY(p.cabecalho("Content-Type").startsWith("application/json"));
        QJsonObject corpo = p.json();
        // take() removes the key from the body as it reads it. The key changes with each send, so
        // it is checked by shape and the rest can then be compared whole.
        const QString chave = corpo.take(QStringLiteral("chave_envio")).toString();
        QVERIFY2(kUuid.match(chave).hasMatch(), qPrintable(chave));
        // The stored bytes are used below to build the expected attachment, which proves that what
        // was sent is identical to what was kept.
        const QByteArray pdf = BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE contexto = 'repasse' "
                                                                "AND id_registro = 2")).toByteArray();
        QVERIFY(pdf.startsWith("%PDF"));
        // Comparing the whole object makes a missing field fail, and an unexpected extra one too.
        const QJsonObject esperado{
            {QStringLiteral("tipo"), QStringLiteral("repasse")},
            {QStringLiteral("destino"), QStringLiteral("beatriz@exemplo.com")},
            {QStringLiteral("dados"), dadosEsperados(QStringLiteral("2025-06-05"))},
            {QStringLiteral("anexo"),
             QJsonObject{{QStringLiteral("nome"), QStringLiteral("extrato-2025-05.pdf")},
                         {QStringLiteral("tipo"), QStringLiteral("application/pdf")},
                         {QStringLiteral("conteudo_base64"), QString::fromLatin1(pdf.toBase64())}}},
            {QStringLiteral("referencia"), referenciaEsperada()},
        };
        QCOMPARE(corpo, esperado);
        // Looks at the raw bytes because parsed JSON does not distinguish 756 from 756.0; the
        // amount must be written as an integer.
        QVERIFY(p.corpo.contains("\"valor_centavos\":756"));
        // The JSON must go in compact form; the indented form would contain line breaks.
        QVERIFY(!p.corpo.contains('\n'));
        // Não foi aberto: o extrato do e-mail só é guardado
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 1);
    }

    // Cada resposta do servidor com a sua frase, a conclusão uma vez só
    void respostasDoEmail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("texto");
        const QString enviado = QStringLiteral("✅ Extrato enviado por e-mail para beatriz@exemplo.com.");
        const QString grande = QStringLiteral("O PDF do extrato ficou grande demais para o e-mail.");
        QTest::newRow("ok") << 200 << QJsonObject{{"ok", true}} << true << enviado;
        // A 200 without the "ok" field still counts as sent. Only an explicit false turns a 200
        // into a failure, as in the rows further down.
        QTest::newRow("sem ok") << 200 << QJsonObject{} << true << enviado;
        // Status 413 decides by itself: the error "qualquer" does not appear in the sentence. The
        // next row reaches the same sentence through the error code, with status 400.
        QTest::newRow("413") << 413 << QJsonObject{{"erro", "qualquer"}} << false << grande;
        QTest::newRow("anexo_grande") << 400 << QJsonObject{{"erro", "anexo_grande"}} << false << grande;
        // The HTTP status is 200 here, so the failure comes from the body, and this error code has
        // its own sentence.
        QTest::newRow("smtp_recusou") << 200 << QJsonObject{{"ok", false}, {"erro", "smtp_recusou"}} << false
                                      << "O servidor de e-mail do destinatário recusou a mensagem. Confira o e-mail do proprietário.";
        // The general sentence carries the status and, when there is one, the error after a comma:
        // "(500)" without an error, "(422, destino_invalido)" with it.
        QTest::newRow("ok falso sem erro") << 200 << QJsonObject{{"ok", false}} << false << "O servidor não aceitou (200).";
        QTest::newRow("500 sem erro") << 500 << QJsonObject{} << false << "O servidor não aceitou (500).";
        QTest::newRow("422 com erro") << 422 << QJsonObject{{"erro", "destino_invalido"}} << false
                                      << "O servidor não aceitou (422, destino_invalido).";
    }
    void respostasDoEmail()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, texto);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        api.usarComoApi();
        // Status and body come from the row while the send is identical in all rows, so a
        // different sentence can only come from the reply.
        api.rota("POST", QStringLiteral("/v1/avisos/email"), status, resposta);
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), fim.email());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.ok, ok);
        QCOMPARE(fim.texto, texto);
    }

    // O servidor que fecha sem responder, e depois o mesmo aviso de novo, que vai
    void emailSemRespostaEDeNovo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        api.usarComoApi();
        api.rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{QStringLiteral("ok"), true}});
        // The route stays registered but the connection is closed before any answer, so the second
        // send only needs this switch turned off.
        api.fecharSemResponder(true);
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), fim.email());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QVERIFY(!fim.ok);
        // The network error inside the parentheses comes from the system and varies, so only the
        // fixed beginning and the closing parenthesis are compared.
        QVERIFY2(fim.texto.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo. Tente de novo.\n(")), qPrintable(fim.texto));
        QVERIFY(fim.texto.endsWith(QLatin1Char(')')));
        // The fake server records the request even though it closes without answering, so the key
        // of the failed attempt can still be read.
        const QString primeiraChave = api.ultimo().json().value(QStringLiteral("chave_envio")).toString();

        api.fecharSemResponder(false);
        // Without this the count below would include the failed attempt and give 2 instead of 1.
        api.limparPedidos();
        // A second recorder keeps the two sends apart; the last line of the test uses the first
        // one to show that the retry did not call the old conclusion again.
        Fim deNovo;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), deNovo.email());
        QVERIFY(deNovo.esperar());
        QCOMPARE(deNovo.vezes, 1);
        QVERIFY(deNovo.ok);
        QCOMPARE(api.pedidos().size(), 1);
        // A retry asked for by the user is a new send with a new key, not a repetition of the old
        // one.
        QVERIFY(api.ultimo().json().value(QStringLiteral("chave_envio")).toString() != primeiraChave);
        // Each attempt generates and stores its own PDF, including the one that got no answer,
        // hence 2.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 2);
        QCOMPARE(fim.vezes, 1);
    }

    // Sem token a API responde na hora, sem enviar nada
    void semToken()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        g_token.clear();
        // Must come after emptying g_token, because init() has already set a valid token for this
        // test.
        TokenNoCofre::esquecer();
        FakeWebApi api;
        api.usarComoApi();
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), fim.email());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.texto, QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): o e-mail do extrato não foi mandado. Ponha o token da API, "
                               "que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no servidor do tarvelo\")."));
        QVERIFY(api.pedidos().isEmpty());
    }

    // O que é recusado antes do servidor: responde na hora, sem pedido (e sem PDF quando não chegou lá)
    void emailRecusado_data()
    {
        QTest::addColumn<int>("pessoa");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem e-mail") << 4 << "2025-05" << "Daniel não tem e-mail no cadastro (Pessoas).";
        // Person 99 has no row and so no name, which is why the expected sentence begins with a
        // space.
        QTest::newRow("pessoa que não existe") << 99 << "2025-05" << " não tem e-mail no cadastro (Pessoas).";
        QTest::newRow("não repassado") << 2 << "2025-04" << "Marque o repasse do mês como feito (Repassar...) antes de mandar o extrato.";
    }
    void emailRecusado()
    {
        QFETCH(int, pessoa);
        QFETCH(QString, competencia);
        QFETCH(QString, texto);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        api.usarComoApi();
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, pessoa, competencia, fim.email());
        // There is no esperar() here on purpose of the check: the conclusion must already have run
        // when the call returns.
        QCOMPARE(fim.vezes, 1);
        QVERIFY(!fim.ok);
        QCOMPARE(fim.texto, texto);
        // Gives a request sent by mistake time to reach the server; checking the empty list at
        // once would prove nothing.
        QTest::qWait(100);
        QVERIFY(api.pedidos().isEmpty());
        // Zero documents shows that the refusal comes before the PDF is generated, unlike in
        // limiteDoAnexo, where it is generated and then refused.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }

    // O limite do anexo: exatamente 2 MB vai, um byte a mais não; um extrato grande de verdade não chega ao servidor
    void limiteDoAnexo()
    {
        // 2 x 1024 x 1024 = 2097152, and the limit itself is included.
        QVERIFY(RepassesApoio::cabeNoEmail(2097152));
        QVERIFY(!RepassesApoio::cabeNoEmail(2097153));
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Um logotipo de ruído não se comprime: o PDF passa dos 2 MB
        QImage ruido(1400, 1400, QImage::Format_RGB32);
        // A fixed seed gives the same image on every run, so the size of the PDF does not depend
        // on chance.
        QRandomGenerator gerador(7);
        // 1400 x 1400 pixels with 3 random bytes each come to 5,880,000 bytes, well above the
        // limit even after the PNG and PDF are written.
        for (int y = 0; y < ruido.height(); ++y) {
            // In Format_RGB32 each pixel takes 32 bits, so the row can be written as quint32. The
            // top byte is set to 0xff and the random bits fill the three colours.
            auto *linha = reinterpret_cast<quint32 *>(ruido.scanLine(y));
            for (int x = 0; x < ruido.width(); ++x)
                linha[x] = 0xff000000u | (gerador.generate() & 0xffffffu);
        }
        // The image is encoded in memory and goes into the database as a base64 data URI, without
        // a temporary file.
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && ruido.save(&buffer, "PNG"));
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, logotipo) VALUES (1, 'Imobiliária', ?)"),
                         {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())});
        FakeWebApi api;
        api.usarComoApi();
        Fim fim;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), fim.email());
        // The size can be read although the send was refused, because the PDF is stored before its
        // size is judged.
        const qint64 tamanho = BancoTeste::valor(QStringLiteral("SELECT tamanho FROM documentos_emitidos")).toLongLong();
        // Guards the premise of the test: if the PDF came out smaller, the failure would say so
        // here instead of appearing as a wrong sentence below.
        QVERIFY2(tamanho > 2097152, "o PDF com o logotipo de ruído tinha de passar de 2 MB");
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.texto, QStringLiteral("O PDF do extrato ficou com mais de 2 MB (o limite do e-mail)."));
        QTest::qWait(100);
        QVERIFY(api.pedidos().isEmpty());
    }

    // As frases que a rede de verdade não deixa provocar: sem resposta e sem texto do erro
    void frasesSemResposta()
    {
        QString t;
        // Status 0 stands for no HTTP reply at all. With an empty error text the sentence ends
        // there, without the line in parentheses.
        QVERIFY(!RepassesApoio::respostaDoEmail(0, {}, QString(), QStringLiteral("a@b.c"), &t));
        QCOMPARE(t, QStringLiteral("Sem conexão com o servidor do tarvelo. Tente de novo."));
        // With an error text, the same sentence gains a second line holding it in parentheses.
        QVERIFY(!RepassesApoio::respostaDoEmail(0, {}, QStringLiteral("Connection refused"), QStringLiteral("a@b.c"), &t));
        QCOMPARE(t, QStringLiteral("Sem conexão com o servidor do tarvelo. Tente de novo.\n(Connection refused)"));
        QVERIFY(!RepassesApoio::respostaDoWhatsApp(0, {}, QString(), QStringLiteral("Ana"), &t));
        QCOMPARE(t, QStringLiteral("Sem conexão com o servidor do tarvelo. Tente de novo."));
    }

    void corpoDoWhatsApp()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        api.usarComoApi();
        // The empty body is enough: as with e-mail, a 200 without "ok" counts as sent.
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{});
        Fim fim;
        Repasses::avisarPorWhatsApp(2, QStringLiteral("2025-05"), fim.whatsapp());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QVERIFY(fim.ok);
        QVERIFY(!fim.semCanal);
        QCOMPARE(fim.texto, QStringLiteral("✅ Aviso do repasse enviado pelo WhatsApp para Beatriz Lima."));
        const FakeWebApi::Pedido p = api.ultimo();
        QCOMPARE(p.caminho, QStringLiteral("/v1/avisos/whatsapp"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-repasses"));
        QJsonObject corpo = p.json();
        QVERIFY(kUuid.match(corpo.take(QStringLiteral("chave_envio")).toString()).hasMatch());
        // The stored "(11) 98765-4321" becomes 11987654321 and, with 55 in front, 5511987654321.
        // Unlike the e-mail, this body has no "anexo".
        const QJsonObject esperado{
            {QStringLiteral("tipo"), QStringLiteral("repasse")},
            {QStringLiteral("destino"), QStringLiteral("5511987654321")},
            {QStringLiteral("dados"), dadosEsperados(QStringLiteral("2025-06-05"))},
            {QStringLiteral("referencia"), referenciaEsperada()},
        };
        QCOMPARE(corpo, esperado);
        // The WhatsApp notice carries no statement, so no PDF is generated or stored.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }

    void respostasDoWhatsApp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        // When true the server closes without answering, and the status and body of the row are
        // never sent.
        QTest::addColumn<bool>("fechar");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ok") << 200 << QJsonObject{{"ok", true}} << false << true
                            << "✅ Aviso do repasse enviado pelo WhatsApp para Beatriz Lima.";
        QTest::newRow("tipo_indisponivel") << 400 << QJsonObject{{"erro", "tipo_indisponivel"}} << false << false
                                           << "O modelo do aviso de repasse ainda não está liberado no WhatsApp.";
        QTest::newRow("whatsapp_nao_configurado") << 503 << QJsonObject{{"erro", "whatsapp_nao_configurado"}} << false << false
                                                  << "O WhatsApp do tarvelo ainda não está configurado no servidor.";
        // The wording differs from the e-mail's, but the rule is the same: ok false fails even
        // with a 200, and the error follows the status.
        QTest::newRow("ok falso") << 200 << QJsonObject{{"ok", false}, {"erro", "numero_bloqueado"}} << false << false
                                  << "O servidor não aceitou o WhatsApp (200, numero_bloqueado).";
        QTest::newRow("500") << 500 << QJsonObject{} << false << false << "O servidor não aceitou o WhatsApp (500).";
        // Here the text is only the beginning of the sentence; the test also checks the closing
        // parenthesis.
        QTest::newRow("sem resposta") << 200 << QJsonObject{} << true << false
                                      << "Sem conexão com o servidor do tarvelo. Tente de novo.\n(";
    }
    void respostasDoWhatsApp()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, fechar);
        QFETCH(bool, ok);
        QFETCH(QString, texto);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        FakeWebApi api;
        api.usarComoApi();
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), status, resposta);
        api.fecharSemResponder(fechar);
        Fim fim;
        Repasses::avisarPorWhatsApp(2, QStringLiteral("2025-05"), fim.whatsapp());
        QVERIFY(fim.esperar());
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.ok, ok);
        // A failure of the server or the network must not be reported as a person without a
        // channel: the owner has a valid number and accepts notices.
        QVERIFY(!fim.semCanal);
        if (fechar)
            QVERIFY2(fim.texto.startsWith(texto) && fim.texto.endsWith(QLatin1Char(')')), qPrintable(fim.texto));
        else
            QCOMPARE(fim.texto, texto);

        // Falhou: de novo, com o servidor respondendo, vai
        if (!ok) {
            api.fecharSemResponder(false);
            // Registers the same path again, and the retry depends on this new answer taking the
            // place of the row's failure.
            api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{{QStringLiteral("ok"), true}});
            Fim deNovo;
            Repasses::avisarPorWhatsApp(2, QStringLiteral("2025-05"), deNovo.whatsapp());
            QVERIFY(deNovo.esperar());
            QCOMPARE(deNovo.vezes, 1);
            QVERIFY(deNovo.ok);
            QCOMPARE(fim.vezes, 1);
        }
    }

    // Quem não tem canal (sem celular que sirva, ou não quer) e o repasse não marcado: na hora, sem pedido
    void whatsAppRecusado_data()
    {
        QTest::addColumn<QString>("celular");
        QTest::addColumn<int>("avisar");
        QTest::addColumn<QString>("competencia");
        // True when the person cannot or does not want to receive WhatsApp; false when the
        // obstacle is the month not yet passed on, which the user can resolve and try again.
        QTest::addColumn<bool>("semCanal");
        QTest::addColumn<QString>("texto");
        // This number has only 8 digits and no area code, so it yields no destination, just like
        // the empty one in the next row.
        QTest::newRow("celular curto") << "98765-432" << 1 << "2025-05" << true
                                       << "Beatriz Lima não tem celular válido no cadastro (Pessoas): o WhatsApp não foi.";
        QTest::newRow("sem celular") << "" << 1 << "2025-05" << true
                                     << "Beatriz Lima não tem celular válido no cadastro (Pessoas): o WhatsApp não foi.";
        // The number is valid here, so the refusal comes only from avisar_whats being 0.
        QTest::newRow("não quer") << "(11) 98765-4321" << 0 << "2025-05" << true
                                  << "Beatriz Lima não recebe avisos pelo WhatsApp (ficha da pessoa): o WhatsApp não foi.";
        QTest::newRow("não repassado") << "(11) 98765-4321" << 1 << "2025-04" << false
                                       << "Marque o repasse do mês como feito (Repassar...) antes de avisar.";
    }
    void whatsAppRecusado()
    {
        QFETCH(QString, celular);
        QFETCH(int, avisar);
        QFETCH(QString, competencia);
        QFETCH(bool, semCanal);
        QFETCH(QString, texto);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Changes the person created by montar(), so it must come after it. The values fill the
        // question marks in order: phone, then preference.
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET celular = ?, avisar_whats = ? WHERE id = 2"), {celular, avisar});
        FakeWebApi api;
        api.usarComoApi();
        Fim fim;
        Repasses::avisarPorWhatsApp(2, competencia, fim.whatsapp());
        // As in emailRecusado, the answer must come within the call itself, without waiting.
        QCOMPARE(fim.vezes, 1);
        QVERIFY(!fim.ok);
        QCOMPARE(fim.semCanal, semCanal);
        QCOMPARE(fim.texto, texto);
        QTest::qWait(100);
        QVERIFY(api.pedidos().isEmpty());
    }

    // Num imóvel o dono recebe e no outro fica devendo: o aviso e o e-mail dizem o que foi pago a ele (a linha
    // negativa não desconta), com a data do repasse pago; o extrato soma só o repassado e diz à parte o que ele deve
    void devendoNoutroImovel_data()
    {
        QTest::addColumn<double>("pago");
        QTest::addColumn<double>("devido");
        QTest::addColumn<int>("centavos");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("deve");
        // Netting the two would give 382.71; the expected 100000 cents shows that the debt is left
        // out of the amount reported.
        QTest::newRow("paga mais do que deve") << 1000.0 << -617.29 << 100000 << "R$ 1.000,00" << "R$ 617,29";
        // The net here is negative, 300 - 617 = -317, and the notice still goes out with the 30000
        // cents actually paid.
        QTest::newRow("deve mais do que recebe") << 300.0 << -617.0 << 30000 << "R$ 300,00" << "R$ 617,00";
    }
    void devendoNoutroImovel()
    {
        QFETCH(double, pago);
        QFETCH(double, devido);
        QFETCH(int, centavos);
        QFETCH(QString, total);
        QFETCH(QString, deve);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // arg() with %1 writes the number with a decimal point even under the Brazilian default
        // locale, as SQL requires.
        BancoTeste::exec(QStringLiteral("UPDATE repasses SET valor = %1 WHERE id = 5").arg(pago));
        // The debt gets the later date, 9 June, so the 3 June expected below proves that the date
        // comes from the paid transfer and not simply from the latest row.
        BancoTeste::exec(QStringLiteral("UPDATE repasses SET valor = %1, repassado_em = '2025-06-09' WHERE id = 6").arg(devido));
        FakeWebApi api;
        api.usarComoApi();
        api.rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{QStringLiteral("ok"), true}});
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{});
        Fim email;
        Repasses::enviarExtratoPorEmail(nullptr, 2, QStringLiteral("2025-05"), email.email());
        QVERIFY(email.esperar());
        QVERIFY2(email.ok, qPrintable(email.texto));
        Fim whats;
        Repasses::avisarPorWhatsApp(2, QStringLiteral("2025-05"), whats.whatsapp());
        QVERIFY(whats.esperar());
        QVERIFY2(whats.ok, qPrintable(whats.texto));
        QCOMPARE(api.pedidos().size(), 2);
        // Both channels go through the same checks, so e-mail and WhatsApp cannot disagree on the
        // amount or the date.
        for (const FakeWebApi::Pedido &p : api.pedidos()) {
            const QJsonObject dados = p.json().value(QStringLiteral("dados")).toObject();
            QCOMPARE(dados.value(QStringLiteral("valor_centavos")).toInt(), centavos);
            QCOMPARE(dados.value(QStringLiteral("repasse_iso")).toString().left(10), QStringLiteral("2025-06-03"));
        }
        const QString extrato = Repasses::extratoHtml(2, QStringLiteral("2025-05"));
        QVERIFY2(extrato.contains(QStringLiteral("Líquido a repassar (todos os imóveis)</td><td class='v'>") + total), qPrintable(extrato));
        // The debt is stored as a negative value but shown without the sign: -617.29 appears as R$
        // 617,29.
        QVERIFY2(extrato.contains(QStringLiteral("<b>O(a) proprietário(a) deve nos imóveis sem o que repassar</b></td><td "
                                                 "class='v'><b>")
                                  + deve),
                 qPrintable(extrato));
        // That line is for an owner who owes across all properties; it must not appear when
        // something was paid for one of them.
        QVERIFY(!extrato.contains(QStringLiteral("deve no mês (todos os imóveis)")));
    }

    void numeroWhatsApp_data()
    {
        QTest::addColumn<QString>("celular");
        QTest::addColumn<QString>("numero");
        QTest::newRow("celular com DDD") << "(11) 98765-4321" << "5511987654321";
        // Without a plus sign, 10 or 11 digits are taken as area code and number and receive 55 in
        // front; nine digits lack the area code and give an empty result.
        QTest::newRow("fixo com DDD") << "11 3333-4444" << "551133334444";
        QTest::newRow("nove dígitos") << "98765-4321" << "";
        QTest::newRow("vazio") << "" << "";
        // Twelve digits already starting with 55 are kept as they are, so the country code is not
        // added twice.
        QTest::newRow("doze dígitos sem +") << "551133334444" << "551133334444";
        // With +55 and 12 or 13 digits the result loses the plus sign and matches the form
        // produced from a local number.
        QTest::newRow("+55 com 13") << "+55 (11) 98765-4321" << "5511987654321";
        QTest::newRow("+55 com 12") << " +55 11 3333-4444" << "551133334444";
        // Eight digits do not fit a Brazilian number, so it is treated like a foreign one and
        // keeps the plus sign.
        QTest::newRow("+55 curto") << "+55 11 3333" << "+55113333";
        QTest::newRow("+ de fora") << "+1 (415) 555-0100" << "+14155550100";
        // Seven digits after the plus sign are too few and sixteen too many; the result is empty,
        // which callers can treat as no valid number.
        QTest::newRow("+ com 7") << "+1234567" << "";
        QTest::newRow("+ com 16") << "+1234567890123456" << "";
        QTest::newRow("letras") << "ligar à tarde" << "";
    }
    void numeroWhatsApp()
    {
        QFETCH(QString, celular);
        QFETCH(QString, numero);
        QCOMPARE(Avisos::numeroWhatsApp(celular), numero);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the code generated by moc has to be
// included here, after the declaration.
QTEST_MAIN(TstRepassesAvisos)
#include "tst_repassesavisos.moc"
