/*
 * Runs the follow-up of pending signature requests against a fake signing service and a test
 * database, then compares the texts, the rows and the HTTP requests that result. Before a test,
 * init() builds the database, two web servers and the scripted service, and stores three PDFs with
 * ids 11 to 13. A typical test inserts rows with pedido(), scripts replies in servico->documentos,
 * and lets passada() start the client and turn the event loop until its callback fires. What
 * happened is then read from assinaturas, documentos_emitidos and the servers' request lists. The
 * replies must be scripted before the pass starts, and the last test drives the same work through
 * a timer.
 */
#include "BancoTeste.h"
#include "FakeAssinatura.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "assinatura/Assinatura.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/nfse/OndrelNfse.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

// What one pass handed to its callback. The struct outlives the callback, so a test can check the
// text, the count and how many times the callback ran.
struct Fim
{
    // Empty until the callback runs, which keeps "concluded with 0" apart from "has not concluded
    // yet"; the wait loops poll this field.
    std::optional<int> contagem;
    QString texto;
    // Expected to end at 1. A second conclusion of the same pass would overwrite the other two
    // fields unnoticed, and this count is what shows it.
    int vezes = 0;
};

// Inserts a request in the state 'aguardando' and leaves assinados to the table, which the tests
// then read back as 0. QVERIFY returns from this helper alone: a failed insert marks the test as
// failed, but the calling test carries on.
void pedido(qint64 id, qint64 idDocumento, const QString &idServico, const QString &nome, int total)
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO assinaturas (id, id_documento, autentique_id, nome, total, situacao, "
                                            "enviado_em) VALUES (?, ?, ?, ?, ?, 'aguardando', '2026-12-01 09:00:00')"),
                             {id, idDocumento, idServico, nome, total}));
}

// Joins state and signature count so that one comparison covers both, as in "assinado|2". In SQL a
// NULL on either side makes the whole expression NULL, which would arrive here as an empty string.
QString situacao(qint64 id)
{
    return BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || assinados FROM assinaturas WHERE id = ?"), {id}).toString();
}

// O texto do PDF pelo pdftotext (poppler), não por nós
QString textoDoPdf(const QByteArray &pdf)
{
    // Removed with its contents when the function returns, so p must have finished reading by
    // then.
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("a.pdf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return QString();
    // Flushes the buffered bytes to disk; without it the other process could read a shorter file.
    f.close();
    QProcess p;
    // The "-" makes pdftotext write to standard output instead of a file next to the PDF.
    p.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    // The result is not examined: if the program is absent or takes over 30 s, the text comes back
    // empty or partial and the caller's contains() check fails.
    p.waitForFinished(30000);
    // simplified() turns line breaks and runs of spaces into single spaces, so a sentence wrapped
    // by the page layout still matches as one phrase.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// O acompanhamento dos pedidos que aguardam: uma passada pede um documento de cada vez, conta
// quem assinou, marca a recusa, baixa o PDF assinado (a chave só para a origem do serviço) e
// guarda a cópia junto com o novo estado, uma vez só
class TstAcompanhamento : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    // The origin of the service: it answers the status queries and, by default, serves the signed
    // file too.
    std::unique_ptr<FakeWebApi> api;
    // A second HTTP server, used as a foreign origin for the file. Tests check that no file
    // request reaches it.
    std::unique_ptr<FakeWebApi> outra;
    // Built on top of *api and given *outra, so it has to be destroyed before both.
    std::unique_ptr<FakeAssinatura> servico;
    // Both PDFs are made once in initTestCase() and shared by the tests; a test that needs a
    // damaged file changes servico->pdfAssinado, not these.
    QByteArray original;
    QByteArray assinado;

    // Runs one complete pass and returns what it reported. The local client is declared after f,
    // so it is destroyed first and cannot call back into a result that is gone.
    Fim passada(Assinatura::Cliente *cliente = nullptr)
    {
        Fim f;
        Assinatura::Cliente proprio;
        (cliente ? cliente : &proprio)->conferirPendentes([&f](int n, const QString &t) {
            f.contagem = n;
            f.texto = t;
            ++f.vezes;
        });
        // The conclusion is expected from the event loop, even when there is nothing to do. An
        // earlier one logs a warning and does not fail the test.
        if (f.vezes != 0)
            qWarning("a conclusão chegou antes de a chamada voltar");
        Interacao::esperar([&] { return f.contagem.has_value(); }, 30000);
        // Keeps the event loop turning a little longer, so that a repeated conclusion has the
        // chance to raise vezes.
        QTest::qWait(10);
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The two PDFs share the heading, but the sentence about the electronic signature exists
        // in the second one alone. Finding it in a stored copy proves that the downloaded bytes
        // were kept, not the original's.
        original = ModelosDocumento::gerarPdf(QStringLiteral("<h1>Contrato de locação</h1>"));
        assinado = ModelosDocumento::gerarPdf(QStringLiteral("<h1>Contrato de locação</h1><p>Documento assinado eletronicamente por todos</p>"));
        QVERIFY(assinado.startsWith("%PDF"));
    }
    // Runs before every test function and again for every data row, so a row that damages a reply,
    // a token or a table does not affect the next.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        // Empties the persistent settings, which outlive the objects recreated here.
        QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).clear();
        api = std::make_unique<FakeWebApi>();
        api->apontar("TARVELO_ASSINATURA");
        outra = std::make_unique<FakeWebApi>();
        servico = std::make_unique<FakeAssinatura>(*api);
        servico->servirArquivoEm(*outra);
        servico->pdfAssinado = assinado;
        // Saves the key that the fake service accepts; tests about a wrong or absent key overwrite
        // it afterwards.
        Assinatura::salvarToken(servico->chave);
        // Three stored originals are the baseline for the counts below: 3 rows in
        // documentos_emitidos mean that no copy was saved, 4 mean one copy.
        QVERIFY(FakeAssinatura::guardarDocumento(11, QStringLiteral("contrato"), 50, QStringLiteral("Contrato Ana.pdf"), original));
        QVERIFY(FakeAssinatura::guardarDocumento(12, QStringLiteral("contrato"), 51, QStringLiteral("Contrato Bia.pdf"), original));
        QVERIFY(FakeAssinatura::guardarDocumento(13, QStringLiteral("pessoa"), 7, QStringLiteral("Declaração.pdf"), original));
    }
    // Reverse order of creation: the scripted service goes first because it refers to the servers.
    void cleanup()
    {
        servico.reset();
        outra.reset();
        api.reset();
        banco.reset();
    }

    // Covers the two early exits, no pending request and no key. Both still conclude with a text,
    // and neither sends anything over the network.
    void nadaAFazer()
    {
        Fim f = passada();
        QCOMPARE(f.texto, QStringLiteral("Nenhum documento aguardando assinatura."));
        QCOMPARE(*f.contagem, 0);
        pedido(1, 11, "doc-a", "Contrato Ana", 2);
        // An empty token counts as no key. The pending row inserted above is needed to get past
        // the first exit.
        Assinatura::salvarToken(QString());
        f = passada();
        QCOMPARE(f.texto, QStringLiteral("Configure a chave da Autentique antes (Documentos → Assinatura digital)."));
        QCOMPARE(f.vezes, 1);
        QCOMPARE(api->pedidos().size(), 0);
    }

    // Um completa, um é recusado, um não responde: contagem 1 e três linhas na ordem dos ids
    void passadaDeTres()
    {
        // Inserted as 3, 1, 2 on purpose: the expected order doc-a, doc-b, doc-c can then come
        // from sorting by id, not from insertion order. Nothing is scripted for doc-c, hence
        // "document not found".
        pedido(3, 13, "doc-c", "Declaração", 1);
        pedido(1, 11, "doc-a", "Contrato Ana", 2);
        pedido(2, 12, "doc-b", "Contrato Bia", 3);
        // The values are total signers, signatures, refusals, file address and an optional
        // replacement reply. Here 2 of 2 signed and a file exists, so the request can finish.
        servico->documentos["doc-a"] = {2, 2, 0, servico->enderecoDoArquivo("doc-a"), {}};
        // One refusal is enough to end the request, even with 2 of 3 signed; those 2 are still
        // recorded, giving "recusado|2".
        servico->documentos["doc-b"] = {3, 2, 1, QString(), {}};
        const Fim f = passada();
        // The count covers signed documents that were downloaded and stored; the refusal and the
        // failed query add lines to the text but not to this number.
        QCOMPARE(*f.contagem, 1);
        QCOMPARE(f.texto, QStringLiteral("✅ Contrato Ana: assinado por todos. O PDF assinado está em Documentos.\n"
                                         "❌ Contrato Bia: alguém recusou a assinatura.\n"
                                         "Declaração: A Autentique respondeu: document not found"));
        QCOMPARE(servico->consultados, QStringList({"doc-a", "doc-b", "doc-c"}));

        // A cópia: mesmo contexto e registro, o nome com " (assinado).pdf", os bytes baixados
        const qint64 copia = BancoTeste::valor("SELECT id_documento_assinado FROM assinaturas WHERE id = 1").toLongLong();
        // Ids 11 to 13 belong to the originals, so a larger id proves a new row rather than an
        // overwritten one.
        QVERIFY(copia > 13);
        QCOMPARE(BancoTeste::valor("SELECT contexto || '|' || id_registro || '|' || nome_arquivo || '|' || tamanho "
                                   "FROM documentos_emitidos WHERE id = ?", {copia}).toString(),
                 QStringLiteral("contrato|50|Contrato Ana (assinado).pdf|%1").arg(assinado.size()));
        QVERIFY(textoDoPdf(BancoTeste::valor("SELECT conteudo FROM documentos_emitidos WHERE id = ?", {copia}).toByteArray())
                    .contains(QLatin1String("Documento assinado eletronicamente por todos")));
        QCOMPARE(situacao(1), QStringLiteral("assinado|2"));
        // The state is found from the copy's id as well as from the original's id, 11.
        QCOMPARE(Assinatura::situacaoDoDocumento(copia).texto(), QStringLiteral("✅ Assinado"));
        QCOMPARE(Assinatura::situacaoDoDocumento(11).texto(), QStringLiteral("✅ Assinado"));
        QVERIFY(!BancoTeste::valor("SELECT assinado_em FROM assinaturas WHERE id = 1").toString().isEmpty());
        QCOMPARE(situacao(2), QStringLiteral("recusado|2"));
        QCOMPARE(situacao(3), QStringLiteral("aguardando|0"));
        // A failed query does not end the request, but its text and the time of the attempt are
        // stored in the row.
        QCOMPARE(BancoTeste::valor("SELECT mensagem FROM assinaturas WHERE id = 3").toString(),
                 QStringLiteral("Declaração: A Autentique respondeu: document not found"));
        QVERIFY(!BancoTeste::valor("SELECT conferido_em FROM assinaturas WHERE id = 3").toString().isEmpty());
        // Na mesma origem do serviço, o arquivo foi pedido com a chave
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*api, true), 1);

        // Na próxima, só o que ainda aguarda; a resposta boa limpa a mensagem
        servico->consultados.clear();
        servico->documentos["doc-c"] = {1, 0, 0, QString(), {}};
        const Fim g = passada();
        QCOMPARE(servico->consultados, QStringList({"doc-c"}));
        // A request with no signature yet is no news: the pass concludes with an empty text.
        QCOMPARE(g.texto, QString());
        QCOMPARE(BancoTeste::valor("SELECT mensagem FROM assinaturas WHERE id = 3").toString(), QString());
    }

    // A recusa que não ficou gravada aqui não é dada como sabida: a linha diz o que falhou, e a
    // próxima conferência pergunta de novo
    void situacaoQueNaoGrava()
    {
        pedido(2, 12, "doc-b", "Contrato Bia", 3);
        servico->documentos["doc-b"] = {3, 2, 1, QString(), {}};
        // The trigger aborts updates that set situacao, while other statements on the table still
        // work. This gives a pass in which the service replies well and the local write fails.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER barra_situacao BEFORE UPDATE OF situacao ON assinaturas "
                                                "BEGIN SELECT RAISE(ABORT, 'banco travado'); END")));
        const Fim f = passada();
        QCOMPARE(*f.contagem, 0);
        QVERIFY2(f.texto.startsWith(QStringLiteral("Contrato Bia: a situação não foi gravada neste computador (")) &&
                     f.texto.contains(QStringLiteral("banco travado")) &&
                     f.texto.endsWith(QStringLiteral("Tento de novo na próxima conferência.")),
                 qPrintable(f.texto));
        // The refusal must not be announced while the row still says 'aguardando', or the user
        // would be told of it again on the next pass.
        QVERIFY(!f.texto.contains(QStringLiteral("recusou")));
        // assinados also stays at 0 although the service reported 2, so the count is not saved
        // apart from the state.
        QCOMPARE(situacao(2), QStringLiteral("aguardando|0"));

        // With the trigger gone, the same reply is asked for again and now goes through, which
        // shows that the failure left the request retryable.
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER barra_situacao")));
        servico->consultados.clear();
        const Fim g = passada();
        QCOMPARE(servico->consultados, QStringList({"doc-b"}));
        QCOMPARE(g.texto, QStringLiteral("❌ Contrato Bia: alguém recusou a assinatura."));
        QCOMPARE(situacao(2), QStringLiteral("recusado|2"));
    }

    void parciais_data()
    {
        QTest::addColumn<int>("totalAqui");
        QTest::addColumn<int>("totalLa");
        QTest::addColumn<int>("assinaram");
        QTest::addColumn<bool>("comArquivo");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("baixados");
        QTest::newRow("2 de 3") << 3 << 3 << 2 << true << "aguardando|2" << 0;
        // The total stored here decides, and it also caps the count: 3 signatures against a local
        // total of 2 finish the request and are saved as 2.
        QTest::newRow("mais assinados que o total") << 2 << 3 << 3 << true << "assinado|2" << 1;
        // Everyone signed, but there is nothing to download. The count 2 is saved and the request
        // stays open, so a later pass can still get the file.
        QTest::newRow("todos sem o endereço do arquivo") << 2 << 2 << 2 << false << "aguardando|2" << 0;
        // With a plain "signed >= total", 2 >= 0 would finish this request. A local total of zero
        // must never count as complete, and the count capped by it is saved as 0.
        QTest::newRow("total zero") << 0 << 2 << 2 << true << "aguardando|0" << 0;
    }
    void parciais()
    {
        QFETCH(int, totalAqui);
        QFETCH(int, totalLa);
        QFETCH(int, assinaram);
        QFETCH(bool, comArquivo);
        QFETCH(QString, estado);
        QFETCH(int, baixados);
        pedido(1, 11, "doc-a", "Contrato Ana", totalAqui);
        servico->documentos["doc-a"] = {totalLa, assinaram, 0, comArquivo ? servico->enderecoDoArquivo("doc-a") : QString(), {}};
        const Fim f = passada();
        QCOMPARE(situacao(1), estado);
        QCOMPARE(*f.contagem, baixados);
        // Partial progress changes the row without producing a line; text appears here just when a
        // copy was stored.
        QCOMPARE(f.texto.isEmpty(), baixados == 0);
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*api, true), baixados);
        // The 3 originals plus one copy per download.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos"), 3 + baixados);
    }

    // Respostas ruins do serviço e do arquivo: a linha de cada uma, o pedido segue aguardando, nada guardado
    void respostasRuins_data()
    {
        // caso selects a branch of the switch in respostasRuins(), so the numbers in both places
        // must move together. linha is compared as a prefix.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("linha");
        const QString naoVeio = QStringLiteral("Contrato Ana: assinado, mas o PDF assinado não veio (%1). Tento de novo na próxima conferência.");
        QTest::newRow("sem JSON") << 0 << "Contrato Ana: A Autentique respondeu com o código 200.";
        QTest::newRow("sem data") << 1 << "Contrato Ana: A Autentique respondeu com o código 200.";
        QTest::newRow("errors sem texto") << 2 << "Contrato Ana: A Autentique respondeu com o código 400.";
        QTest::newRow("signatures não é lista") << 3 << "Contrato Ana: A Autentique respondeu com o código 200.";
        QTest::newRow("signatures sem objetos") << 4 << "Contrato Ana: A Autentique respondeu com o código 200.";
        QTest::newRow("401") << 5 << "Contrato Ana: A Autentique não aceitou a chave (token). Confira em Documentos → Assinatura digital.";
        QTest::newRow("500") << 6 << "Contrato Ana: A Autentique respondeu com o código 500.";
        // Ends at the colon because the rest is the network error text, which varies by system;
        // the rows that end at an open parenthesis do so for the same reason.
        QTest::newRow("sem resposta") << 7 << "Contrato Ana: Sem resposta da Autentique: ";
        QTest::newRow("HTML no lugar do PDF") << 8 << naoVeio.arg("a resposta não é um PDF");
        QTest::newRow("transferência cortada") << 9 << "Contrato Ana: assinado, mas o PDF assinado não veio (";
        // Plain HTTP is accepted for the service's own origin, which these tests use throughout,
        // but refused for any other.
        QTest::newRow("outra origem por HTTP") << 10 << naoVeio.arg("o endereço do arquivo não é seguro (sem HTTPS)");
        QTest::newRow("desvio para outra origem por HTTP") << 11 << naoVeio.arg("o endereço do arquivo não é seguro (sem HTTPS)");
        QTest::newRow("arquivo que não existe") << 12 << naoVeio.arg("código 404");
        // O PDF em gzip que chega cortado (a conexão cai, ou cortado na origem com o tamanho dele) e o PDF cortado
        // na origem numa resposta completa: nada é guardado como "assinado"
        QTest::newRow("gzip com a conexão que cai") << 13 << "Contrato Ana: assinado, mas o PDF assinado não veio (";
        QTest::newRow("gzip cortado na origem") << 14 << naoVeio.arg("a resposta comprimida chegou incompleta");
        QTest::newRow("PDF cortado na origem") << 15 << naoVeio.arg("o PDF veio cortado, sem o fim do arquivo");
        // A situação do documento em gzip cortado na origem, com o tamanho do pedaço: não é um "código 200"
        QTest::newRow("situação em gzip cortada") << 16
                                                  << "Contrato Ana: Sem resposta da Autentique: a resposta comprimida chegou incompleta. "
                                                     "Confira a internet e tente de novo.";
    }
    void respostasRuins()
    {
        QFETCH(int, caso);
        QFETCH(QString, linha);
        pedido(1, 11, "doc-a", "Contrato Ana", 2);
        // Starts from a document that would succeed, with 2 of 2 signed and a valid file. Each
        // case then spoils one thing, so the expected line can be traced to that change.
        FakeAssinatura::Documento d{2, 2, 0, servico->enderecoDoArquivo("doc-a"), {}};
        // The field resposta takes a function, so this wraps a ready reply in one; the copy
        // captured by value outlives the switch.
        const auto fixo = [](const FakeWebApi::Resposta &r) { return [r] { return r; }; };
        switch (caso) {
        case 0: d.resposta = fixo(FakeWebApi::Resposta::bytes(200, "<html>manutenção</html>", "text/html")); break;
        case 1: d.resposta = fixo(FakeWebApi::Resposta::json(200, QJsonObject{{"dados", 1}})); break;
        // The message inside errors is an object instead of a string, so there is no text to quote
        // and the status code is reported.
        case 2: d.resposta = fixo(FakeWebApi::Resposta::json(400, QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", QJsonObject{{"x", 1}}}}}}})); break;
        case 3: d.resposta = fixo(FakeWebApi::Resposta::json(200, QJsonObject{{"data", QJsonObject{{"document", QJsonObject{{"id", "doc-a"}, {"signatures", "todas"}}}}}})); break;
        case 4: d.resposta = fixo(FakeWebApi::Resposta::json(200, QJsonObject{{"data", QJsonObject{{"document", QJsonObject{{"id", "doc-a"}, {"signatures", QJsonArray{1, 2}}}}}}})); break;
        // Replaces the good key saved in init(), and the service then answers the query with a
        // refusal.
        case 5: Assinatura::salvarToken(QStringLiteral("vencida")); break;
        case 6: d.resposta = fixo(FakeWebApi::Resposta::bytes(500, "", "text/plain")); break;
        case 7: api->fecharSemResponder(); break;
        // Served from the right address as a successful download; what gives it away is the
        // content, which does not begin like a PDF.
        case 8: servico->pdfAssinado = "<!DOCTYPE html><html>Entre na sua conta</html>"; break;
        case 9: servico->cortarArquivoEm = assinado.size() / 2; break;
        case 10: d.arquivo = servico->enderecoDoArquivo("doc-a", outra.get()); break;
        // The first address belongs to the service and is accepted; the refusal has to come from
        // checking the redirect target as well.
        case 11: d.arquivo = servico->desvio("doc-a", servico->enderecoDoArquivo("doc-a", outra.get())); break;
        case 12: d.arquivo = api->endereco() + QStringLiteral("/nada/doc-a.pdf"); break;
        case 13:
            servico->comprimirArquivo = true;
            servico->cortarArquivoEm = 3000;
            break;
        case 14:
            servico->comprimirArquivo = true;
            servico->pdfAssinado = assinado; // o corte fica no gzip, pelo roteiro abaixo
            break;
        // Multiplies before dividing so the integer division drops less: 10,050 bytes give 4,422,
        // while dividing first would give 4,400. The beginning still looks like a PDF, and only
        // the end is lacking.
        case 15: servico->pdfAssinado = assinado.left(assinado.size() * 44 / 100); break;
        case 16: {
            const QByteArray situacao = QJsonDocument(QJsonObject{{"data", QJsonObject{{"document", QJsonObject{
                                                                      {"id", "doc-a"}, {"signatures", QJsonArray{}}}}}}})
                                            .toJson();
            // Thirty bytes of the gzip stream are sent as a whole HTTP body, so the transfer
            // itself ends well and the loss shows up just when decompressing.
            d.resposta = fixo(FakeWebApi::Resposta::bytes(200, OndrelNfse::gzip(situacao).left(30), "application/json",
                                                          {{"Content-Encoding", "gzip"}}));
            break;
        }
        }
        if (caso == 14) {
            // Os primeiros 3.000 bytes do gzip, servidos com o tamanho deles: a resposta chega "inteira"
            const QByteArray gz = OndrelNfse::gzip(assinado).left(3000);
            api->rotaBruta("GET", "/arquivos/doc-a.pdf", 200, gz, "application/pdf", {{"Content-Encoding", "gzip"}});
        }
        servico->documentos["doc-a"] = d;
        const Fim f = passada();
        QCOMPARE(f.vezes, 1);
        QCOMPARE(*f.contagem, 0);
        QVERIFY2(f.texto.startsWith(linha), qPrintable(f.texto));
        // Cases 8 to 15 got a good status reply and failed at the download, so their line must
        // promise another attempt.
        if (caso >= 8 && caso <= 15) // os do PDF assinado
            QVERIFY(f.texto.endsWith(QStringLiteral("Tento de novo na próxima conferência.")));
        QCOMPARE(BancoTeste::valor("SELECT situacao FROM assinaturas WHERE id = 1").toString(), QStringLiteral("aguardando"));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos"), 3);
        // toInt() gives 0 for a NULL column as well, so this holds whether the link to the copy is
        // NULL or zero.
        QCOMPARE(BancoTeste::valor("SELECT id_documento_assinado FROM assinaturas WHERE id = 1").toInt(), 0);
        // A outra origem nunca viu a chave (nem o pedido, por HTTP)
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*outra, true), 0);
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*outra, false), 0);
    }

    // O desvio dentro da origem do serviço é seguido, com a chave
    void desvioNaMesmaOrigem()
    {
        pedido(1, 11, "doc-a", "Contrato Ana", 1);
        // The redirect target is a relative path, which must be resolved against the service's
        // address before the origins are compared.
        servico->documentos["doc-a"] = {1, 1, 0, servico->desvio("doc-a", "/arquivos/doc-a.pdf"), {}};
        const Fim f = passada();
        QCOMPARE(*f.contagem, 1);
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*api, true), 1);
        QCOMPARE(situacao(1), QStringLiteral("assinado|1"));
    }

    // Outra origem por HTTPS (direto ou por um desvio da origem do serviço): o arquivo vem, sem a chave
    void outraOrigemHttps_data()
    {
        QTest::addColumn<bool>("desvio");
        QTest::newRow("direto") << false;
        QTest::newRow("desvio da origem do serviço") << true;
    }
    void outraOrigemHttps()
    {
        QFETCH(bool, desvio);
        ArquivoHttps https;
        QVERIFY2(https.ouvindo(), qPrintable(https.erro()));
        ArquivoHttps::confiar();
        https.pdf = assinado;
        const QString la = https.endereco() + QStringLiteral("/arquivos/doc-a.pdf");
        pedido(1, 11, "doc-a", "Contrato Ana", 1);
        servico->documentos["doc-a"] = {1, 1, 0, desvio ? servico->desvio("doc-a", la) : la, {}};
        const Fim f = passada();
        QVERIFY2(*f.contagem == 1, qPrintable(f.texto));
        // The list has one entry per file request: a single false means that exactly one request
        // arrived, and without the authorization header.
        QCOMPARE(https.comAutorizacao, QList<bool>({false}));
        // O salto pela origem do serviço levou a chave; o de fora, não
        int desvios = 0;
        // Counts the hops through the service: 0 for the direct address, 1 for the redirect.
        for (const FakeWebApi::Pedido &p : api->pedidos())
            if (p.caminho.startsWith(QLatin1String("/desvio/"))) {
                ++desvios;
                QVERIFY(p.tem("authorization"));
            }
        QCOMPARE(desvios, desvio ? 1 : 0);
        const qint64 copia = BancoTeste::valor("SELECT id_documento_assinado FROM assinaturas WHERE id = 1").toLongLong();
        QCOMPARE(BancoTeste::valor("SELECT conteudo FROM documentos_emitidos WHERE id = ?", {copia}).toByteArray(), assinado);
    }

    // Um id com aspas, chaves e brancos chega à consulta sem eles
    void idSeguro()
    {
        // Letters, digits and the hyphen stay, accented letters included: do"c gives doc, the
        // brackets, spaces and backslash vanish, and x-1 and é remain, which makes docx-1é. No
        // such document is scripted, so the result of the pass is not checked.
        pedido(1, 11, QStringLiteral("do\"c}) { x-1 \\ é"), "Contrato Ana", 1);
        passada();
        QCOMPARE(servico->consultados, QStringList({QStringLiteral("docx-1é")}));
    }

    // O original apagado: a cópia fica sob o contexto "assinatura", com o pedido como registro, e
    // o pedido termina (não é baixado de novo a cada passada)
    void originalApagado()
    {
        pedido(1, 11, "doc-a", "Contrato Ana", 1);
        servico->documentos["doc-a"] = {1, 1, 0, servico->enderecoDoArquivo("doc-a"), {}};
        // Deleted before the pass, so context and record can no longer be copied from the
        // original; the file name comes from the request's own nome.
        QVERIFY(BancoTeste::exec("DELETE FROM documentos_emitidos WHERE id = 11"));
        const Fim f = passada();
        QCOMPARE(*f.contagem, 1);
        const qint64 copia = BancoTeste::valor("SELECT id_documento_assinado FROM assinaturas WHERE id = 1").toLongLong();
        QCOMPARE(BancoTeste::valor("SELECT contexto || '|' || id_registro || '|' || nome_arquivo FROM documentos_emitidos WHERE id = ?",
                                   {copia}).toString(),
                 QStringLiteral("assinatura|1|Contrato Ana (assinado).pdf"));
        // The second pass finds nothing pending, and the file request count below is still 1.
        QCOMPARE(passada().texto, QStringLiteral("Nenhum documento aguardando assinatura."));
        QCOMPARE(FakeAssinatura::pedidosDoArquivo(*api, true), 1);
    }

    // Duas passadas ao mesmo tempo sobre o mesmo pedido: uma cópia só
    void duasPassadas()
    {
        pedido(1, 11, "doc-a", "Contrato Ana", 1);
        servico->documentos["doc-a"] = {1, 1, 0, servico->enderecoDoArquivo("doc-a"), {}};
        Assinatura::Cliente a, b;
        Fim fa, fb;
        // Both passes start before the event loop runs again, so neither can see the other's
        // result when it begins.
        a.conferirPendentes([&](int n, const QString &t) { fa.contagem = n; fa.texto = t; });
        b.conferirPendentes([&](int n, const QString &t) { fb.contagem = n; fb.texto = t; });
        QVERIFY(Interacao::esperar([&] { return fa.contagem && fb.contagem; }, 30000));
        // Whichever pass stores first counts 1; the other must find the request already finished
        // and report 0, in either order.
        QCOMPARE(*fa.contagem + *fb.contagem, 1);
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM documentos_emitidos"), 4);
    }

    // O acompanhamento da janela: meia hora entre as passadas, nada sem pedido aguardando
    void acompanhamento()
    {
        // Stands in for the window. The timer is found among its children, so it is destroyed
        // along with its parent.
        QObject janela;
        Assinatura::iniciarAcompanhamento(&janela);
        auto *timer = janela.findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 30 * 60 * 1000);
        QVERIFY(timer->isActive());
        // Fires the signal by name instead of waiting 1,800,000 ms for the interval. The 100 ms
        // that follow give an unwanted request time to show up.
        QMetaObject::invokeMethod(timer, "timeout");
        QTest::qWait(100);
        QCOMPARE(api->pedidos().size(), 0);
        pedido(1, 11, "doc-a", "Contrato Ana", 2);
        servico->documentos["doc-a"] = {2, 1, 0, QString(), {}};
        QMetaObject::invokeMethod(timer, "timeout");
        // The request reaching the server is not the end of the work: the row is written after the
        // reply, so the next line waits on the database.
        QVERIFY(api->esperarPedidos(1));
        QVERIFY(Interacao::esperar([] { return situacao(1) == QLatin1String("aguardando|1"); }));
        // Sem chave, nada
        api->limparPedidos();
        Assinatura::salvarToken(QString());
        QMetaObject::invokeMethod(timer, "timeout");
        QTest::qWait(100);
        QCOMPARE(api->pedidos().size(), 0);

        // Num computador da rede que não é o responsável, o timer não fala com o serviço; o botão da tela fala
        Assinatura::salvarToken(servico->chave);
        // The upsert works whether or not the keys already exist in sync_estado. With these two
        // values, this computer is not the responsible one.
        for (const auto &[chave, valor] : {std::pair{"computador", "5"}, std::pair{"responsavel", "0"}})
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) "
                                                    "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"),
                                     {QString::fromLatin1(chave), QString::fromLatin1(valor)}));
        QMetaObject::invokeMethod(timer, "timeout");
        QTest::qWait(100);
        QCOMPARE(api->pedidos().size(), 0);
        // Calls the client directly, without the timer, so the restriction does not apply. The
        // single request is the status query: with 1 of 2 signed there is no file to fetch.
        passada();
        QCOMPARE(api->pedidos().size(), 1);
    }
};

// The test class is declared in this .cpp, so its moc output has to be included below; without it
// the program would not link.
QTEST_MAIN(TstAcompanhamento)
#include "tst_acompanhamento.moc"
