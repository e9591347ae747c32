// A passada dos avisos contra o servidor de avisos falso: um pedido por vez, o e-mail antes do WhatsApp, 300 ms
// entre eles; os corpos exatos; a chave de envio mantida na nova tentativa e trocada depois de marcado; a linha
// de controle, as chaves e cada linha do registro; as respostas estranhas; a cobrança no banco e a variante do
// portal; os dois pagadores de um grupo; as falhas do banco de dados ao marcar e ao registrar; o nível exigido
// para mandar à mão; a janela de horário da passada automática.
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/FakeAvisos.h"
#include "suporte/FakeRecebimentos.h"

#include "avisos/Avisos.h"
#include "comum/cofre/TokenNoCofre.h"
#include "lancamentos/Cobrancas.h"
#include "recebimentos/PixBrCode.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosTarvelo.h"
#include "recebimentos/RecebimentosVizinhos.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The token that both init functions supply through the provider given to TokenNoCofre.
// doisCanaisUmPorVez expects to find it after "Bearer " in the authorization header of the first
// request.
const QString kToken = QStringLiteral("tok-avisos-31");
// A conta sem acesso diz a causa e o que fazer, sem código e sem "tentar de novo" (não adianta antes disso)
const QString kSemCadastro =
    QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): o aviso não foi mandado. "
                   "Ponha o token da API, que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no servidor do "
                   "tarvelo\").");
// Expected for a 401 with or without "nao", and for a 403 without it. A 403 that does say "nao"
// concerns one person and gets the ordinary text with the code. The tests compare the whole
// sentence, so a change of wording in the program has to be repeated here.
const QString kContaRecusada =
    QStringLiteral("O servidor não aceitou o acesso deste computador (o token ou a conta): o aviso não foi mandado. "
                   "Confira o token da API em Configurações → Sistema; se ele estiver certo, fale com a Ondrel Tec "
                   "sobre a conta da imobiliária.");
// The due dates in the tests are chosen around this day: 5 March is already late and gives a
// cobranca, while 12 March is still ahead and gives a lembrete. Ten in the morning also falls
// inside the hours in which the automatic run sends.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(10, 0, 0));

// The outcome of one run, shared between the test and the callback that fills it in.
struct Fim
{
    // Tells a run that ended with nothing to send, (0, 0), from one that has not called back. The
    // counts start at -1 for the same reason: a check against 0 fails if the callback never ran.
    bool chegou = false;
    int enviados = -1;
    int falhas = -1;
};

// Keeps the event loop turning until the callback sets chegou, for at most 20 seconds. A timeout
// gives just a warning here; the test then fails on its own checks, because the counts are still
// -1.
std::shared_ptr<Fim> esperar(const std::shared_ptr<Fim> &f)
{
    if (!QTest::qWaitFor([f] { return f->chegou; }, 20000))
        qWarning("a passada não terminou");
    return f;
}

// The lambda holds its own copy of the shared pointer. If the run ends after esperar has given up
// and the test has returned, the callback still writes to a live Fim.
Avisos::AoTerminar anotar(const std::shared_ptr<Fim> &f)
{
    return [f](int e, int x) {
        f->chegou = true;
        f->enviados = e;
        f->falhas = x;
    };
}

// Starts a run over whatever is pending in the database and waits for its end. The tests here
// leave manual at false, so they go through the automatic run, which obeys the sending hours.
std::shared_ptr<Fim> rodar(bool manual = false)
{
    // The Fim exists before the run starts because the callback may come before Avisos::rodar
    // returns, as semNadaEDuranteOutra shows. In that case esperar finds chegou already true and
    // does not wait.
    auto f = std::make_shared<Fim>();
    Avisos::rodar(anotar(f), manual);
    return esperar(f);
}

// Sends a given list by hand, whether or not those notices are still pending. This path checks the
// level of the user in Cobranças, and a refusal comes back as (0, 0).
std::shared_ptr<Fim> enviar(const QList<Avisos::Item> &itens)
{
    auto f = std::make_shared<Fim>();
    Avisos::enviar(itens, anotar(f));
    return esperar(f);
}

// Both channels are allowed by default, but a channel with no address is left out. Passing
// QString() as the phone is therefore how most tests get exactly one request, by e-mail.
int pessoa(const QString &nome, const QString &email, const QString &celular, int avisarEmail = 1, int avisarWhats = 1)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome, email, celular, avisar_email, avisar_whats) VALUES (?, ?, ?, ?, ?)"),
                     {nome, email, celular, avisarEmail, avisarWhats});
    // The largest id is the row just inserted because the database belongs to one test and its
    // people are added one after another.
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM pessoas")).toInt();
}

// An open entry for March 2026. A contract gives the reference "C-5" for id 5 and a condominium
// share gives "U-8" for id 8; the one not used is passed as 0. Entries of one person with the same
// reference are added up into a single notice.
void lancamento(int idPessoa, int contrato, int cota, const QString &vencimento, double valor, int imovel = 0)
{
    // The property comes second in the column list but last in the parameters, so the bound values
    // below follow the SQL and not the signature. Swapping two of these integers would still
    // insert without an error.
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, valor, "
                                    "vencimento, situacao) VALUES ('2026-03', ?, ?, ?, ?, ?, ?, 'aberto')"),
                     {idPessoa, imovel, contrato, cota, valor, vencimento});
}

// Cada linha do registro: canal|sucesso|detalhe|aviso_id, na ordem do id
QStringList registro()
{
    QStringList r;
    // In SQL, joining with a NULL gives NULL, so a NULL in one of the four columns would turn its
    // whole line into an empty string and fail the comparison. A field that is merely empty keeps
    // its bars, as in "email|1||9001".
    QSqlQuery q(QStringLiteral("SELECT canal || '|' || sucesso || '|' || detalhe || '|' || aviso_id FROM avisos_log ORDER BY id"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// A causa gravada em cada linha do registro, na ordem do id
QStringList causas()
{
    QStringList r;
    QSqlQuery q;
    // The failure is recorded with the database error, so that a query that cannot run is not
    // mistaken for an empty log. qFail does not leave the function: the list is still returned,
    // empty.
    if (!q.exec(QStringLiteral("SELECT causa FROM avisos_log ORDER BY id")))
        QTest::qFail(qPrintable(QStringLiteral("ler a causa: ") + q.lastError().text()), __FILE__, __LINE__);
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// A row here means that the notice is done for the day. With 0 rows it is still pending and the
// next run takes it up again.
int controles() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_controle")); }
// Keys kept for notices not yet marked. For one notice on one channel this count mirrors
// controles(): marked gives 1 control row and 0 keys, to be retried gives 0 and 1.
int chaves() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")); }

// Accepts lowercase hexadecimal without braces. Both ends are anchored, so a key with the
// "-portal" suffix does not pass until the suffix is cut off.
bool ehUuid(const QString &s)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return uuid.match(s).hasMatch();
}

} // namespace

// Lets a list of scripted replies travel as a column of respostas_data. The macro has to stand at
// global scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(FakeAvisos::Resposta)

class TstAvisosEnvio : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Declared after the database, so it would also be destroyed before it if cleanup did not get
    // that far.
    std::unique_ptr<FakeAvisos> m_avisos;

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // fresh database and fake server are what let the tests expect exact counts and ids that start
    // at 9001.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The provider is set first and the remembered token dropped after it. Tests that need a
        // computer without a token repeat the same two calls with an empty provider; they need not
        // restore it, since the next init does.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_avisos = std::make_unique<FakeAvisos>();
        QVERIFY(m_avisos->ouvindo());
        m_avisos->usarComoApi();
        // With the clock fixed, the result depends neither on the real date nor on the hour at
        // which the tests run.
        Avisos::definirRelogio([] { return kAgora; });
        CapturaDeLog::ligar();
        // Some tests require that no line of a certain kind was logged, so messages left from an
        // earlier test must not be counted.
        CapturaDeLog::mensagens().clear();
    }

    // The order matters: a run still in progress uses the server and the database, so both are
    // kept until rodando() is false, and the server goes before the database.
    void cleanup()
    {
        CapturaDeLog::desligar();
        Avisos::definirRelogio({});
        QTRY_VERIFY(!Avisos::rodando());
        m_avisos.reset();
        m_banco.reset();
    }

    // Um lembrete pelos dois canais: o e-mail, 300 ms depois o WhatsApp, cada um só depois da resposta do outro
    void doisCanaisUmPorVez()
    {
        const QString nome = QStringLiteral("Ana ") + QString(126, QLatin1Char('x')); // 130 caracteres
        const int ana = pessoa(nome, QStringLiteral(" ana@exemplo.com "), QStringLiteral("(11) 98765-4321"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (7, 'sala', ?)"),
                         {QString(90, QLatin1Char('S'))});
        // Two entries of the same contract and month become one notice, with the earlier due date
        // and the sum of the values.
        lancamento(ana, 5, 0, QStringLiteral("2026-03-12"), 1000.50, 7);
        lancamento(ana, 5, 0, QStringLiteral("2026-03-15"), 200.00, 7);
        // A slow reply makes an overlap visible: if the WhatsApp request did not wait for the
        // e-mail's answer, it would arrive before respondidoMs and the difference checked below
        // would be negative.
        m_avisos->atrasar(60);

        const auto fim = rodar();
        QVERIFY(fim->chegou);
        // The count is of notices and not of channels: two requests go out, but they belong to one
        // reminder.
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(fim->falhas, 0);

        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos.at(0).canal, QStringLiteral("email"));
        QCOMPARE(pedidos.at(1).canal, QStringLiteral("whatsapp"));
        // The pause is measured from the reply to the first request up to the arrival of the
        // second. The limit of 299 leaves one millisecond of slack under the 300 of the pause.
        QVERIFY2(pedidos.at(1).chegouMs - pedidos.at(0).respondidoMs >= 299,
                 qPrintable(QStringLiteral("%1 → %2").arg(pedidos.at(0).respondidoMs).arg(pedidos.at(1).chegouMs)));
        QCOMPARE(pedidos.at(0).cabecalhoAutorizacao, QByteArray("Bearer ") + kToken.toUtf8());

        // The name is cut from 130 to 120 characters and the property from 90 to 80. The due date
        // is the earlier of the two, and 1000.50 + 200.00 = 1200.50 is sent as 120050 whole cents.
        const QJsonObject dados{{QStringLiteral("nome"), nome.left(120)},
                                {QStringLiteral("assunto"), QStringLiteral("aluguel")},
                                {QStringLiteral("imovel"), QString(80, QLatin1Char('S'))},
                                {QStringLiteral("competencia"), QStringLiteral("2026-03")},
                                {QStringLiteral("vencimento_iso"), QStringLiteral("2026-03-12")},
                                {QStringLiteral("valor_centavos"), 120050}};
        const QJsonObject referencia{{QStringLiteral("id_paciente"), QStringLiteral("C-5")},
                                     {QStringLiteral("competencia"), QStringLiteral("2026-03")}};
        // The whole body is compared, so an extra or missing field fails as well. The key differs
        // from run to run, so it is copied from the request into the expected object and its shape
        // is checked apart.
        for (int i = 0; i < 2; ++i) {
            QJsonObject esperado{{QStringLiteral("tipo"), QStringLiteral("lembrete")},
                                 {QStringLiteral("destino"), i == 0 ? QStringLiteral("ana@exemplo.com") : QStringLiteral("5511987654321")},
                                 {QStringLiteral("referencia"), referencia},
                                 {QStringLiteral("dados"), dados},
                                 {QStringLiteral("chave_envio"), pedidos.at(i).chave}};
            QCOMPARE(pedidos.at(i).corpo, esperado);
            QVERIFY2(ehUuid(pedidos.at(i).chave), qPrintable(pedidos.at(i).chave));
        }
        // Each channel needs a key of its own. The server treats a known key as a repeat, so with
        // a shared one the WhatsApp message would be taken for the e-mail already delivered.
        QVERIFY(pedidos.at(0).chave != pedidos.at(1).chave);
        // pedidos() holds the requests that arrived and entregas() what was really delivered. They
        // agree here; the retry tests depend on the difference between them.
        QCOMPARE(m_avisos->entregas().size(), 2);

        QCOMPARE(registro(), (QStringList{QStringLiteral("email|1||9001"), QStringLiteral("whatsapp|1||9002")}));
        // One control row covers both channels, stamped with the time of the set clock.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tipo || '|' || referencia || '|' || competencia || '|' || ultimo_em "
                                                  "FROM avisos_controle")).toString(),
                 QStringLiteral("lembrete|C-5|2026-03|2026-03-10 10:00:00"));
        QCOMPARE(chaves(), 0);
        // The log keeps the normalised destination, not the phone as typed. The value reads 1200.5
        // because SQLite writes the number as text without the final zero.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT destino || '|' || valor || '|' || id_pessoa || '|' || data_hora "
                                                  "FROM avisos_log WHERE canal = 'whatsapp'")).toString(),
                 QStringLiteral("5511987654321|1200.5|%1|2026-03-10 10:00:00").arg(ana));
        QVERIFY(CapturaDeLog::mensagens().contains(QStringLiteral("[Avisos] rodada: 1 enviados, 0 com falha")));

        // Marcado: a próxima rodada do mesmo dia não manda nada e não escreve a linha do resumo
        CapturaDeLog::mensagens().clear();
        // The captured log was emptied just before, otherwise the summary of the first run would
        // still be found by the filter below.
        const auto outra = rodar();
        QCOMPARE(outra->enviados, 0);
        QCOMPARE(outra->falhas, 0);
        QCOMPARE(m_avisos->pedidos().size(), 2);
        QVERIFY(CapturaDeLog::mensagens().filter(QStringLiteral("rodada")).isEmpty());
    }

    // 503 sem conselho: tenta de novo com a mesma chave; depois de marcado, um envio novo leva uma chave nova
    void tentaDeNovoComAMesmaChave()
    {
        const int bia = pessoa(QStringLiteral("Bia"), QStringLiteral("bia@exemplo.com"), QString());
        lancamento(bia, 6, 0, QStringLiteral("2026-03-11"), 500.00);
        // The list is taken now because pendentes no longer returns this notice once it is marked.
        // It is used at the end to send the same notice by hand.
        const QList<Avisos::Item> itens = Avisos::pendentes(kAgora.date());
        QCOMPARE(itens.size(), 1);
        // A scripted reply serves one request. The second run therefore meets the normal behaviour
        // of the fake and succeeds without further preparation.
        m_avisos->roteiro(QString(), FakeAvisos::falha(503, QString()));

        auto fim = rodar();
        QCOMPARE(fim->enviados, 0);
        QCOMPARE(fim->falhas, 1);
        QCOMPARE(registro(), QStringList{QStringLiteral("email|0|O servidor recusou (código 503). Tenta de novo depois.|")});
        QCOMPARE(controles(), 0);
        // The key outlives the failed run in the database. A server that fails may already have
        // passed the message on, and the same key is what lets it recognise the second request.
        QCOMPARE(chaves(), 1);
        QVERIFY(CapturaDeLog::mensagens().contains(QStringLiteral("[Avisos] rodada: 0 enviados, 1 com falha")));

        fim = rodar();
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(m_avisos->pedidos().size(), 2);
        QCOMPARE(m_avisos->pedidos().at(1).chave, m_avisos->pedidos().at(0).chave);
        QCOMPARE(registro().last(), QStringLiteral("email|1||9001"));
        QCOMPARE(controles(), 1);
        QCOMPARE(chaves(), 0);

        // À mão, o mesmo aviso outra vez: chave nova, entregue de novo (a pessoa pediu)
        QVERIFY(Avisos::pendentes(kAgora.date()).isEmpty());
        // Marking deleted the old key, so this send creates another one and the server does not
        // see a repeat. Of the three requests two were delivered, since the 503 delivered nothing.
        fim = enviar(itens);
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(m_avisos->pedidos().size(), 3);
        QVERIFY(m_avisos->pedidos().at(2).chave != m_avisos->pedidos().at(0).chave);
        QCOMPARE(m_avisos->entregas().size(), 2);
    }

    // Sem resposta: o Qt manda o mesmo pedido de novo, com a mesma chave; uma entrega, uma linha no registro
    void conexaoFechadaSemResposta()
    {
        const int caio = pessoa(QStringLiteral("Caio"), QStringLiteral("caio@exemplo.com"), QString());
        lancamento(caio, 8, 0, QStringLiteral("2026-03-10"), 300.00);
        // With true the fake delivers the message and then closes the connection without a reply.
        // The second request is therefore flagged as a repeat, although the program made a single
        // send.
        m_avisos->roteiro(QString(), FakeAvisos::semResposta(true));

        const auto fim = rodar();
        QCOMPARE(fim->enviados, 1);
        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos.at(1).chave, pedidos.at(0).chave);
        QVERIFY(pedidos.at(1).repetido);
        QCOMPARE(m_avisos->entregas().size(), 1);
        // The text in parentheses comes from the answer to the second request, which says that the
        // message had already gone out. The id is still that of the first delivery, 9001.
        QCOMPARE(registro(), QStringList{QStringLiteral("email|1|(já tinha saído)|9001")});
        QCOMPARE(controles(), 1);
    }

    // One reply per row, with what must be logged and whether the notice is marked. A "sim" or
    // "nao" from the server normally decides about trying again; without a known word the status
    // does. The refusal of the account and a key still in processing go back to the queue even
    // with "nao".
    void respostas_data()
    {
        QTest::addColumn<QList<FakeAvisos::Resposta>>("respostas");
        QTest::addColumn<int>("sucesso");
        // The tilde is for text that depends on the network error reported by Qt; the other rows
        // are compared in full.
        QTest::addColumn<QString>("detalhe"); // "~x" = começa com x
        QTest::addColumn<QString>("avisoId");
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<QString>("causa"); // o código gravado com a falha ("" no sucesso)

        using R = FakeAvisos;
        auto uma = [](const FakeAvisos::Resposta &r) { return QList<FakeAvisos::Resposta>{r}; };
        QTest::newRow("400 nao") << uma(R::falha(400, QStringLiteral("destino_invalido"), QStringLiteral("nao"))) << 0
                                 << "O servidor recusou (código 400, destino_invalido)." << "" << true << "recusado";
        // A 200 whose body cannot be read is a failure in the log, yet the notice is marked and
        // does not go out again in the next run.
        QTest::newRow("não é JSON") << uma(R::bruta(200, "<html>oi</html>", true)) << 0 << "O servidor recusou (código 200)."
                                    << "" << true << "recusado";
        // The id is stored even when the reply does not count as a success, so the log can still
        // be matched with the server.
        QTest::newRow("sem ok") << uma(R::json(200, QJsonObject{{QStringLiteral("aviso_id"), QStringLiteral("5")}})) << 0
                                << "O servidor recusou (código 200)." << "5" << true << "recusado";
        // Success needs the JSON boolean true. The text "true" is of another type and counts as a
        // refusal.
        QTest::newRow("ok em texto") << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), QStringLiteral("true")}})) << 0
                                     << "O servidor recusou (código 200)." << "" << true << "recusado";
        QTest::newRow("200 ok falso") << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), false}})) << 0
                                      << "O servidor recusou (código 200)." << "" << true << "recusado";
        // An id that comes as a number is written to the log as text, the same as one that comes
        // as a string.
        QTest::newRow("aviso_id número") << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("aviso_id"), 123456}}, true))
                                         << 1 << "" << "123456" << true << "";
        // The id is cut to 20 characters: of the 30 sevens sent, 20 are stored.
        QTest::newRow("aviso_id longo")
            << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("aviso_id"), QString(30, QLatin1Char('7'))}}, true))
            << 1 << "" << QString(20, QLatin1Char('7')) << true << "";
        // The detail is put together from up to three parts in a fixed order: already sent, with
        // the PIX, and the reason for the missing button. An empty pix object is enough for the
        // second part, so its presence counts and not its content.
        QTest::newRow("PIX e botão ignorado")
            << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("repetido"), true},
                                            {QStringLiteral("pix"), QJsonObject()}, {QStringLiteral("pix_ignorado"), QStringLiteral("sem_chave")}}))
            << 1 << "(já tinha saído) com o PIX (sem o botão do PIX: sem_chave)" << "" << true << "";
        // Unlike sem_chave in the row above, this reason adds nothing to the detail.
        QTest::newRow("template sem PIX")
            << uma(R::json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("pix_ignorado"), QStringLiteral("template_desligado")}}))
            << 1 << "" << "" << true << "";
        QTest::newRow("erro desconhecido") << uma(R::falha(418, QStringLiteral("erro_novo"))) << 0
                                           << "O servidor recusou (código 418, erro_novo)." << "" << true << "recusado";
        // A word that is neither yes nor no is ignored and the status decides, so this 400 ends
        // like one without a word.
        QTest::newRow("palavra desconhecida num 400") << uma(R::falha(400, QString(), QStringLiteral("talvez"))) << 0
                                                      << "O servidor recusou (código 400)." << "" << true << "recusado";
        // The word is understood in capitals and with the tilde, so the notice is marked despite
        // the 500. The cause still follows the status, which shows that cause and marking are
        // decided separately.
        QTest::newRow("NÃO em maiúsculas") << uma(R::falha(500, QString(), QStringLiteral("NÃO"))) << 0
                                           << "O servidor recusou (código 500)." << "" << true << "servidor_ocupado";
        // The opposite case: "sim" makes a 400 go back to the queue, while the cause stays
        // recusado.
        QTest::newRow("sim num 400") << uma(R::falha(400, QString(), QStringLiteral("sim"))) << 0
                                     << "O servidor recusou (código 400). Tenta de novo depois." << "" << false << "recusado";
        QTest::newRow("429") << uma(R::falha(429, QStringLiteral("muitos"))) << 0
                             << "O servidor recusou (código 429, muitos). Tenta de novo depois." << "" << false << "servidor_ocupado";
        // Here "nao" is not obeyed. Another request with this key is still being handled and its
        // result is unknown, so marking the notice could lose it. The kept key prevents a double
        // delivery on the retry.
        QTest::newRow("chave em processamento") << uma(R::falha(409, QStringLiteral("chave_em_processamento"), QStringLiteral("nao"))) << 0
                                                << "O servidor recusou (código 409, chave_em_processamento). Tenta de novo depois."
                                                << "" << false << "servidor_ocupado";
        QTest::newRow("WhatsApp fora do ar") << uma(R::falha(503, QStringLiteral("whatsapp_indisponivel"))) << 0
                                             << "O WhatsApp está fora do ar agora; o envio é tentado de novo. Tenta de novo depois."
                                             << "" << false << "servidor_ocupado";
        // A sentence sent by the server replaces the one with the code. The outer spaces are
        // removed and the tags stay as plain characters.
        QTest::newRow("mensagem com marcação")
            << uma(R::falha(400, QStringLiteral("x"), QString(), QStringLiteral("  <b>Saldo</b> & <i>fim</i>  "))) << 0
            << "<b>Saldo</b> & <i>fim</i>" << "" << true << "recusado";
        // Two silent replies are needed because Qt itself repeats the request when the connection
        // closes without an answer. With one, the repeat would succeed and the row would not see a
        // failure.
        QTest::newRow("sem conexão") << QList<FakeAvisos::Resposta>{R::semResposta(false), R::semResposta(false)} << 0
                                     << "~Sem conexão com o servidor (" << "" << false << "sem_conexao";
        // O acesso da conta recusado não é recusa para a pessoa: o aviso do dia volta na próxima rodada
        QTest::newRow("401") << uma(R::falha(401, QStringLiteral("token_invalido"))) << 0 << kContaRecusada << ""
                             << false << "acesso_recusado";
        QTest::newRow("401 com nao") << uma(R::falha(401, QStringLiteral("token_invalido"), QStringLiteral("nao"))) << 0
                                     << kContaRecusada << "" << false << "acesso_recusado";
        QTest::newRow("403 da conta") << uma(R::falha(403, QStringLiteral("consultorio_inativo"))) << 0 << kContaRecusada
                                      << "" << false << "acesso_recusado";
        // The same status as the row above with the opposite result: "nao" on a 403 means that
        // this person is refused, so the notice is marked and will not be tried again.
        QTest::newRow("403 com nao") << uma(R::falha(403, QStringLiteral("optou_por_sair"), QStringLiteral("nao"))) << 0
                                     << "O servidor recusou (código 403, optou_por_sair)." << "" << true << "recusado";
    }

    // Cada resposta estranha vira uma linha com o texto certo; o aviso não se perde (fica no registro ou volta)
    void respostas()
    {
        // The person has just an e-mail address, so the reply under test meets one notice on one
        // channel and must leave exactly one log line.
        QFETCH(QList<FakeAvisos::Resposta>, respostas);
        QFETCH(int, sucesso);
        QFETCH(QString, detalhe);
        QFETCH(QString, avisoId);
        QFETCH(bool, marcado);
        QFETCH(QString, causa);
        const int dani = pessoa(QStringLiteral("Dani"), QStringLiteral("dani@exemplo.com"), QString());
        lancamento(dani, 9, 0, QStringLiteral("2026-03-13"), 80.00);
        for (const FakeAvisos::Resposta &r : respostas)
            m_avisos->roteiro(QString(), r);

        const auto fim = rodar();
        QVERIFY(fim->chegou);
        QCOMPARE(fim->enviados, sucesso);
        // There is a single notice, so it is either sent or failed and the two counts add up to 1.
        QCOMPARE(fim->falhas, 1 - sucesso);
        const QStringList linhas = registro();
        QCOMPARE(linhas.size(), 1);
        // The pieces are channel, success, detail and id. The split holds because none of the
        // expected details contains a bar.
        const QStringList partes = linhas.first().split(QLatin1Char('|'));
        QCOMPARE(partes.at(1).toInt(), sucesso);
        if (detalhe.startsWith(QLatin1Char('~'))) {
            QVERIFY2(partes.at(2).startsWith(detalhe.mid(1)) && partes.at(2).endsWith(QLatin1String("). Tenta de novo depois.")),
                     qPrintable(partes.at(2)));
        } else {
            QCOMPARE(partes.at(2), detalhe);
        }
        QCOMPARE(partes.at(3), avisoId);
        QCOMPARE(causas(), QStringList{causa});
        QCOMPARE(controles(), marcado ? 1 : 0);
        // A marked notice has no use for its key, and one that comes back must keep it for the
        // next attempt.
        QCOMPARE(chaves(), marcado ? 0 : 1);
    }

    // O texto de uma recusa (o do teste do aviso também) segue a mesma regra da causa: a recusa da conta
    // diz o que fazer, a de um aviso diz o código; sem token é a falta do cadastro
    void mensagemDeErroComoACausa_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<bool>("comToken");
        QTest::addColumn<QString>("esperada");

        QTest::newRow("401") << 401 << QJsonObject{{"erro", "token_invalido"}} << true << kContaRecusada;
        QTest::newRow("403 da conta") << 403 << QJsonObject{{"erro", "consultorio_inativo"}} << true << kContaRecusada;
        QTest::newRow("403 com nao") << 403 << QJsonObject{{"erro", "optou_por_sair"}, {"tentar_de_novo", "nao"}} << true
                                     << "O servidor recusou (código 403, optou_por_sair).";
        // The status is the same 401 that gives kContaRecusada with a token. Without one on this
        // computer the cause is local, so the text tells the user to enter it.
        QTest::newRow("sem token") << 401 << QJsonObject{{"erro", "roraz_ivarodo"}} << false << kSemCadastro;
        // The server's own sentence wins even over the fixed text for a refused account.
        QTest::newRow("com a frase do servidor") << 403 << QJsonObject{{"erro", "consultorio_inativo"}, {"mensagem", "Conta suspensa."}}
                                                 << true << "Conta suspensa.";
    }

    // Calls mensagemDeErro directly, without sending anything, so the wording is tested apart from
    // the run that logs it.
    void mensagemDeErroComoACausa()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, resposta);
        QFETCH(bool, comToken);
        QFETCH(QString, esperada);
        if (!comToken) {
            TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
            TokenNoCofre::esquecer();
        }
        QCOMPARE(Avisos::mensagemDeErro(status, resposta, QString()), esperada);
    }

    // Sem token neste computador nada sai, e nada do dia é dado por feito: com o token de volta, os
    // mesmos avisos saem na rodada seguinte
    void semTokenNaoDaPorFeito()
    {
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
        TokenNoCofre::esquecer();
        // Dani has both channels and Edu has one. That explains the numbers below: 2 notices fail
        // but 3 log lines are written, and later 2 notices are sent with 3 deliveries.
        const int dani = pessoa(QStringLiteral("Dani"), QStringLiteral("dani@exemplo.com"), QStringLiteral("11987650000"));
        lancamento(dani, 9, 0, QStringLiteral("2026-03-13"), 80.00);
        const int edu = pessoa(QStringLiteral("Edu"), QStringLiteral("edu@exemplo.com"), QString());
        lancamento(edu, 10, 0, QStringLiteral("2026-03-13"), 90.00);

        auto fim = rodar();
        QVERIFY(fim->chegou);
        QCOMPARE(fim->enviados, 0);
        QCOMPARE(fim->falhas, 2);
        QCOMPARE(m_avisos->entregas().size(), 0);
        // Marking these notices would lose them for the day, although nothing had been sent. With
        // no control rows they are still pending when the token comes back.
        QCOMPARE(controles(), 0);
        for (const QString &linha : registro())
            QVERIFY2(linha.contains(QStringLiteral("|0|") + kSemCadastro + QStringLiteral("|")), qPrintable(linha));
        // Sem token é a imobiliária sem cadastro neste computador, não um token recusado
        QCOMPARE(causas(), QStringList(3, QStringLiteral("sem_cadastro")));

        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        fim = rodar();
        QVERIFY(fim->chegou);
        QCOMPARE(fim->enviados, 2);
        QCOMPARE(m_avisos->entregas().size(), 3);
        QCOMPARE(controles(), 2);
    }

    // Só WhatsApp, sem WhatsApp no servidor: a linha que falhou, e o e-mail na mesma vez
    void whatsappNaoConfiguradoVaiPorEmail()
    {
        // The person accepts WhatsApp and not e-mail, but has an address on file. It is used
        // because the server cannot send by WhatsApp at all.
        const int edu = pessoa(QStringLiteral("Edu"), QStringLiteral("edu@exemplo.com"), QStringLiteral("11987650000"), 0, 1);
        lancamento(edu, 10, 0, QStringLiteral("2026-03-10"), 100.00);
        m_avisos->semWhatsApp();

        const auto fim = rodar();
        // The notice counts as sent because one channel got through. The failed WhatsApp attempt
        // shows in the log and not in the failure count.
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(fim->falhas, 0);
        QCOMPARE(registro(),
                 (QStringList{QStringLiteral("whatsapp|0|O WhatsApp do tarvelo ainda não está configurado no servidor (foi só o e-mail).|"),
                              QStringLiteral("email|1||9001")}));
        QCOMPARE(causas(), (QStringList{QStringLiteral("whatsapp_nao_configurado"), QString()}));
        QCOMPARE(m_avisos->pedidos().at(0).corpo.value(QStringLiteral("destino")).toString(), QStringLiteral("5511987650000"));
        QCOMPARE(m_avisos->pedidos().at(1).corpo.value(QStringLiteral("destino")).toString(), QStringLiteral("edu@exemplo.com"));
        // The pause between requests also applies to the e-mail that replaces the WhatsApp
        // message.
        QVERIFY(m_avisos->pedidos().at(1).chegouMs - m_avisos->pedidos().at(0).respondidoMs >= 299);
        QCOMPARE(controles(), 1);
    }

    // Dois pagadores do mesmo grupo: cada um com a sua chave e a sua entrega; um que volta deixa o grupo sem marca
    void doisPagadoresDoMesmoGrupo()
    {
        const int f1 = pessoa(QStringLiteral("Fábio"), QStringLiteral("fabio@exemplo.com"), QString());
        const int f2 = pessoa(QStringLiteral("Flora"), QStringLiteral("flora@exemplo.com"), QString());
        // Both entries belong to contract 11, so the two payers share one reference and one
        // control row, but each gets a separate notice and key.
        lancamento(f1, 11, 0, QStringLiteral("2026-03-12"), 600.00);
        lancamento(f2, 11, 0, QStringLiteral("2026-03-12"), 400.00);
        // O segundo pagador (em qualquer ordem) recebe 503
        m_avisos->roteiro(QString(), FakeAvisos::json(200, QJsonObject{{QStringLiteral("ok"), true}}, true));
        m_avisos->roteiro(QString(), FakeAvisos::falha(503, QString()));

        auto fim = rodar();
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(fim->falhas, 1);
        // The control row belongs to the group, not to the person. Marking it after the first
        // payer would hide the second one from the next run.
        QCOMPARE(controles(), 0);
        // The key of the payer already served is kept too, because that notice goes out again
        // together with the failed one.
        QCOMPARE(chaves(), 2);
        QCOMPARE(m_avisos->entregas().size(), 1);
        // The order of the two payers is not assumed, so the test remembers who was served first
        // in order to recognise that person in the second run.
        const QString primeiro = m_avisos->pedidos().at(0).corpo.value(QStringLiteral("destino")).toString();

        // A rodada seguinte manda os dois de novo, com as mesmas chaves: o que já saiu não sai outra vez
        fim = rodar();
        QCOMPARE(fim->enviados, 2);
        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), 4);
        QSet<QString> chavesVistas;
        for (const FakeAvisos::Pedido &p : pedidos)
            chavesVistas.insert(p.chave);
        // Four requests with two distinct keys: each payer's key was used in both runs.
        QCOMPARE(chavesVistas.size(), 2);
        QCOMPARE(m_avisos->entregas().size(), 2);
        QSet<QString> destinos;
        for (const FakeAvisos::Entrega &e : m_avisos->entregas())
            destinos.insert(e.destino);
        QCOMPARE(destinos, (QSet<QString>{QStringLiteral("fabio@exemplo.com"), QStringLiteral("flora@exemplo.com")}));
        // In the second run the server must see a repeat just for the payer served in the first.
        // The other request is a first delivery.
        for (const FakeAvisos::Pedido &p : pedidos.mid(2))
            QCOMPARE(p.repetido, p.corpo.value(QStringLiteral("destino")).toString() == primeiro);
        QCOMPARE(controles(), 1);
        QCOMPARE(chaves(), 0);
        // One success from the first run and two from the second, because an answer of "already
        // sent" is also logged as a success.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_log WHERE sucesso = 1 AND id_pessoa IN (?, ?)"), {f1, f2}), 3);
    }

    // A linha de controle que não grava: as chaves ficam (e o aviso sai de novo com elas, sem entrega dobrada)
    void controleQueNaoGravaGuardaAsChaves()
    {
        const int gil = pessoa(QStringLiteral("Gil"), QStringLiteral("gil@exemplo.com"), QString());
        lancamento(gil, 12, 0, QStringLiteral("2026-03-10"), 90.00);
        // The trigger makes SQLite reject the insert with this message, which stands in for a full
        // disk. Dropping it later brings the table back to normal.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava_controle BEFORE INSERT ON avisos_controle "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        auto fim = rodar();
        // The message did leave, so it counts as sent even though it could not be marked.
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(controles(), 0);
        // The keys may go only once the control row is written. If they were deleted first, the
        // next run would send with a new key and the person would receive the message twice.
        QCOMPARE(chaves(), 1);
        QVERIFY2(!CapturaDeLog::mensagens().filter(QRegularExpression(QStringLiteral("^\\[Avisos\\] marcar .*disco cheio"))).isEmpty(),
                 qPrintable(CapturaDeLog::mensagens().join(QLatin1Char('\n'))));

        BancoTeste::exec(QStringLiteral("DROP TRIGGER trava_controle"));
        fim = rodar();
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(m_avisos->pedidos().size(), 2);
        QCOMPARE(m_avisos->pedidos().at(1).chave, m_avisos->pedidos().at(0).chave);
        QCOMPARE(m_avisos->entregas().size(), 1);
        QCOMPARE(controles(), 1);
        QCOMPARE(chaves(), 0);
    }

    // O registro que não grava é avisado no log; o aviso saiu e é marcado
    void registroQueNaoGravaVaiAoLog()
    {
        const int hel = pessoa(QStringLiteral("Hel"), QStringLiteral("hel@exemplo.com"), QString());
        lancamento(hel, 13, 0, QStringLiteral("2026-03-10"), 90.00);
        // The same device, now on the log table. Marking must not depend on the log, or a log that
        // cannot be written would send the same notice in run after run.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER trava_log BEFORE INSERT ON avisos_log BEGIN SELECT RAISE(ABORT, 'somente leitura'); END"));
        const auto fim = rodar();
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_log")), 0);
        QVERIFY(!CapturaDeLog::mensagens().filter(QRegularExpression(QStringLiteral("^\\[Avisos\\] gravar o registro.*somente leitura"))).isEmpty());
        QCOMPARE(controles(), 1);
    }

    // Mandar à mão exige o nível 2 em Cobranças, dentro da operação
    void enviarExigeNivelDois()
    {
        const int ivo = pessoa(QStringLiteral("Ivo"), QStringLiteral("ivo@exemplo.com"), QString());
        lancamento(ivo, 14, 0, QStringLiteral("2026-03-10"), 90.00);
        const QList<Avisos::Item> itens = Avisos::pendentes(kAgora.date());
        QCOMPARE(itens.size(), 1);
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("cobrancas"), 1));
        auto fim = enviar(itens);
        // A refused send still calls back, with (0, 0), so the caller is not left waiting. The
        // refusal itself is seen in the log line checked below.
        QVERIFY(fim->chegou);
        QCOMPARE(fim->enviados, 0);
        QCOMPARE(fim->falhas, 0);
        QVERIFY(!Avisos::rodando());
        // Lets the event loop run a little longer, so that a request leaving late would reach the
        // fake before the count is checked.
        QTest::qWait(100);
        QCOMPARE(m_avisos->pedidos().size(), 0);
        QVERIFY(!CapturaDeLog::mensagens().filter(QStringLiteral("[Avisos] envio à mão recusado: O seu usuário não pode alterar em")).isEmpty());
        // Without this the second send would meet the same level 1 user and be refused as well.
        Usuarios::sair();

        // Sem usuário (o programa sem login), todos os níveis
        fim = enviar(itens);
        QCOMPARE(fim->enviados, 1);
    }

    // Nada a mandar: (0, 0) sem linha de resumo; uma segunda rodada durante outra recebe (0, 0) na hora; um item sem
    // canal conta como falha e é marcado
    void semNadaEDuranteOutra()
    {
        CapturaDeLog::mensagens().clear();
        auto fim = rodar();
        QCOMPARE(fim->enviados, 0);
        QCOMPARE(fim->falhas, 0);
        QVERIFY(CapturaDeLog::mensagens().filter(QStringLiteral("[Avisos]")).isEmpty());

        const int jo = pessoa(QStringLiteral("Jô"), QStringLiteral("jo@exemplo.com"), QString());
        lancamento(jo, 15, 0, QStringLiteral("2026-03-10"), 90.00);
        // value(0) gives a default item instead of failing when the list is empty; the check on
        // porEmail in the next line catches that case.
        Avisos::Item semCanal = Avisos::pendentes(kAgora.date()).value(0);
        QVERIFY(semCanal.porEmail);
        semCanal.porEmail = false;
        auto primeira = std::make_shared<Fim>();
        // Called directly and not through the helper, which would wait for the end. The second run
        // has to start while this one is still open.
        Avisos::enviar({semCanal}, anotar(primeira));
        // Even with no request to make, the run is still open when enviar returns and ends later,
        // from the event loop.
        QVERIFY(Avisos::rodando());
        const auto segunda = std::make_shared<Fim>();
        Avisos::rodar(anotar(segunda), false);
        // Checked without waiting: the run that is turned away must call back before Avisos::rodar
        // returns.
        QVERIFY(segunda->chegou);
        QCOMPARE(segunda->enviados, 0);
        esperar(primeira);
        QCOMPARE(primeira->falhas, 1);
        QCOMPARE(m_avisos->pedidos().size(), 0);
        QCOMPARE(controles(), 1);
    }

    // Both ends are tested from both sides: 06:59:59 is out and 07:00 is in, 20:59:59 is in and
    // 21:00 is out. The second column serves as the number of requests and as the number of
    // notices sent.
    void janelaDeHorario_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<int>("pedidos");
        QTest::newRow("06:59") << QTime(6, 59, 59) << 0;
        QTest::newRow("07:00") << QTime(7, 0) << 1;
        QTest::newRow("20:59") << QTime(20, 59, 59) << 1;
        QTest::newRow("21:00") << QTime(21, 0) << 0;
    }

    // A passada automática só sai das 7h às 20h59, e pelo dia do mesmo relógio
    void janelaDeHorario()
    {
        QFETCH(QTime, hora);
        QFETCH(int, pedidos);
        const QDateTime quando(QDate(2026, 3, 10), hora);
        // Replaces the clock set by init. The hour is copied into the lambda, which cleanup
        // removes afterwards.
        Avisos::definirRelogio([quando] { return quando; });
        const int lu = pessoa(QStringLiteral("Lu"), QStringLiteral("lu@exemplo.com"), QString());
        lancamento(lu, 16, 0, QStringLiteral("2026-03-13"), 90.00); // lembrete a partir do dia 10
        const auto fim = rodar();
        // Outside the hours the run still calls back, with 0. If it merely did nothing, the count
        // would be -1 and this would fail.
        QCOMPARE(fim->enviados, pedidos);
        QCOMPARE(m_avisos->pedidos().size(), pedidos);
        if (pedidos)
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultimo_em FROM avisos_controle")).toString(),
                     quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
};

// A cobrança com baixa automática: o id da cobrança do banco; o PIX vencido vai pelo portal e, sem o portal, com o PIX
class TstAvisosCobrancaNoBanco : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Declared before the notices server, which is built on its API and must therefore be
    // destroyed first.
    std::unique_ptr<FakeRecebimentos> m_servico;
    std::unique_ptr<FakeAvisos> m_avisos;

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_servico = std::make_unique<FakeRecebimentos>();
        // The notices fake is attached to the API of the payments fake, so both answer at one
        // address. That is why usarComoApi is called once, on the payments service.
        m_avisos = std::make_unique<FakeAvisos>(m_servico->api());
        m_servico->usarComoApi();
        RecebimentosTarvelo::configurar();
        RecebimentosLocal::definirRegraDoAtraso(&Cobrancas::regraDoAtrasoParaPix);
        // The id returned by the fake is stored in conta_servidor, which ties the local account to
        // the one on the server. Group 0 is used for the contracts here;
        // cotaComPixVencidoVaiComOPix adds another account for group 4.
        const QString conta = m_servico->adicionarConta({{QStringLiteral("ambiente"), QStringLiteral("producao")}});
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, conta_servidor, "
                                        "padrao, ativo) VALUES (0, 'Banco', 'automatica', 'email', 'pix@imobiliaria.com.br', ?, 1, 1)"),
                         {conta});
        // O PIX simples sai com o nome e a cidade da imobiliária
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, cidade) VALUES ('Imobiliária Teste', 'São Paulo')"));
        Avisos::definirRelogio([] { return kAgora; });
    }

    // The notices server goes before the payments service whose API it uses, and both stay until
    // no run is in progress.
    void cleanup()
    {
        Avisos::definirRelogio({});
        QTRY_VERIFY(!Avisos::rodando());
        m_avisos.reset();
        m_servico.reset();
        m_banco.reset();
    }

    // 5 March is late and gives a cobranca, for which one charge is created at the bank. 12 March
    // gives a lembrete, which must not create any, so a single POST is expected for the two
    // notices.
    void cobrancaLevaOIdDoBanco()
    {
        const int p = pessoa(QStringLiteral("Mel"), QStringLiteral("mel@exemplo.com"), QString());
        lancamento(p, 20, 0, QStringLiteral("2026-03-05"), 1500.00);
        lancamento(p, 21, 0, QStringLiteral("2026-03-12"), 700.00); // lembrete: nem cobrança no banco, nem PIX
        const auto fim = rodar();
        QCOMPARE(fim->enviados, 2);
        QCOMPARE(m_servico->chamadas().filter(QStringLiteral("POST /v1/recebimentos/cobrancas")).size(), 1);
        const QString cobranca = m_servico->cobrancas().first().toObject().value(QStringLiteral("cobranca_id")).toString();
        QVERIFY(!cobranca.isEmpty());
        for (const FakeAvisos::Pedido &pedido : m_avisos->pedidos()) {
            const QJsonObject dados = pedido.corpo.value(QStringLiteral("dados")).toObject();
            const bool ehCobranca = pedido.corpo.value(QStringLiteral("tipo")).toString() == QLatin1String("cobranca");
            QCOMPARE(dados.value(QStringLiteral("recebimento_cobranca_id")).toString(), ehCobranca ? cobranca : QString());
            QVERIFY(!dados.contains(QStringLiteral("portal")));
            QVERIFY(!dados.contains(QStringLiteral("pix_copia_cola")));
            // A missing field also reads as an empty string in the comparison above, so this line
            // checks that the reminder does not carry the field at all.
            QCOMPARE(dados.contains(QStringLiteral("recebimento_cobranca_id")), ehCobranca);
        }
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT detalhe FROM avisos_log WHERE tipo = 'cobranca'")).toString(),
                 QStringLiteral("com o PIX"));
    }

    // Um grupo dividido entre dois pagadores não ganha cobrança no banco: a cobrança é uma por grupo e mês, e a do
    // segundo cancelaria a que foi ao primeiro. Cada um recebe o PIX simples do seu valor.
    void grupoDivididoVaiComOPixSimples()
    {
        const int a = pessoa(QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com"), QString());
        const int b = pessoa(QStringLiteral("Bia"), QStringLiteral("bia@exemplo.com"), QString());
        lancamento(a, 30, 0, QStringLiteral("2026-03-05"), 600.00);
        lancamento(b, 30, 0, QStringLiteral("2026-03-05"), 400.00);
        const auto fim = rodar();
        QCOMPARE(fim->enviados, 2);
        // The filter names no method, so it would catch a charge that was created as well as one
        // that was looked up or cancelled.
        QCOMPARE(m_servico->chamadas().filter(QStringLiteral("/v1/recebimentos/cobrancas")).size(), 0);
        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), 2);
        QSet<qint64> valores;
        for (const FakeAvisos::Pedido &pedido : pedidos) {
            const QJsonObject dados = pedido.corpo.value(QStringLiteral("dados")).toObject();
            QVERIFY(!dados.contains(QStringLiteral("recebimento_cobranca_id")));
            // A PIX copy-and-paste code opens with field 00, length 02, value 01, so the prefix
            // shows that a real code was sent.
            QVERIFY(dados.value(QStringLiteral("pix_copia_cola")).toString().startsWith(QLatin1String("000201")));
            valores.insert(dados.value(QStringLiteral("valor_centavos")).toInteger());
        }
        // Each payer is charged their own part in cents, 600.00 as 60000 and 400.00 as 40000, and
        // not the 1000.00 of the group. A set is used because the order of the two is not fixed.
        QCOMPARE(valores, (QSet<qint64>{60000, 40000}));
    }

    // A cota do condomínio com baixa automática cuja cobrança o banco recusa pelo prazo do PIX vai com o PIX do
    // condomínio: o portal é só do aluguel
    void cotaComPixVencidoVaiComOPix()
    {
        const QString conta = m_servico->adicionarConta({{QStringLiteral("ambiente"), QStringLiteral("producao")}});
        // The account is found by a chain that these inserts build: reference U-8, share 8,
        // property 41, group 4, account of group 4.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade) VALUES (4, 'condominio', 'Ed. Sol', 'Lages')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (41, 4, 'Apto 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (8, 41, 0)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, pix_tipo, pix_chave, recebedor, "
                                        "conta_servidor, padrao, ativo) VALUES (4, 'Banco', 'automatica', 'email', "
                                        "'pix@edsol.com.br', 'Condominio Ed Sol', ?, 1, 1)"),
                         {conta});
        // Checks the chain before the run, so that a mistake in the inserted rows is not mistaken
        // for a fault in the sending.
        QCOMPARE(RecebimentosLocal::contaDaReferencia(QStringLiteral("U-8")).contaServidor, conta);
        const int p = pessoa(QStringLiteral("Caio"), QStringLiteral("caio@exemplo.com"), QString());
        lancamento(p, 0, 8, QStringLiteral("2026-03-01"), 450.00, 41);
        // The payments fake answers the creation of the charge with this error, the same one that
        // sends a rent notice to the portal in pixVencidoVaiPeloPortal.
        m_servico->falhar("POST", QStringLiteral("/v1/recebimentos/cobrancas"), 422, QStringLiteral("prazo_do_pix_vencido"));
        const auto fim = rodar();
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(m_servico->chamadas().filter(QStringLiteral("POST /v1/recebimentos/cobrancas")).size(), 1);
        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), 1);
        const QJsonObject dados = pedidos.first().corpo.value(QStringLiteral("dados")).toObject();
        QVERIFY(!dados.contains(QStringLiteral("portal")));
        QVERIFY(!pedidos.first().chave.endsWith(QLatin1String("-portal")));
        // The expected code is computed by the program's own function for 45000 cents, so this
        // shows that the right reference, month and value were used. The next check looks for the
        // condominium's key in the text itself, which rules out the agency's account.
        QCOMPARE(dados.value(QStringLiteral("pix_copia_cola")).toString(),
                 PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-8"), QStringLiteral("2026-03"), 45000));
        QVERIFY(dados.value(QStringLiteral("pix_copia_cola")).toString().contains(QLatin1String("pix@edsol.com.br")));
    }

    // O banco recusa pelo prazo do PIX: vai o portal ("-portal" na chave); sem o portal, 300 ms depois, o PIX
    void pixVencidoVaiPeloPortal_data()
    {
        QTest::addColumn<bool>("semPortal");
        QTest::newRow("com o portal") << false;
        QTest::newRow("sem o portal") << true;
    }

    void pixVencidoVaiPeloPortal()
    {
        QFETCH(bool, semPortal);
        const int p = pessoa(QStringLiteral("Nei"), QStringLiteral("nei@exemplo.com"), QString());
        lancamento(p, 22, 0, QStringLiteral("2026-03-01"), 1000.00);
        m_servico->falhar("POST", QStringLiteral("/v1/recebimentos/cobrancas"), 422, QStringLiteral("prazo_do_pix_vencido"));
        // Decides whether the fake accepts the portal variant. When it refuses, the run must fall
        // back to the plain PIX by itself, inside the same notice.
        m_avisos->recusarPortal(semPortal);

        const auto fim = rodar();
        QCOMPARE(fim->enviados, 1);
        const QList<FakeAvisos::Pedido> pedidos = m_avisos->pedidos();
        QCOMPARE(pedidos.size(), semPortal ? 2 : 1);
        const QJsonObject primeiro = pedidos.at(0).corpo.value(QStringLiteral("dados")).toObject();
        QCOMPARE(primeiro.value(QStringLiteral("portal")), QJsonValue(true));
        QVERIFY(!primeiro.contains(QStringLiteral("pix_copia_cola")));
        // The suffix gives the portal variant a key of its own. With the same key for both, the
        // server could take the later PIX message for a repeat of the portal one.
        QVERIFY(pedidos.at(0).chave.endsWith(QLatin1String("-portal")));
        // "-portal" has 7 characters; without them the key must be an ordinary UUID.
        QVERIFY(ehUuid(pedidos.at(0).chave.chopped(7)));
        if (semPortal) {
            const QJsonObject segundo = pedidos.at(1).corpo.value(QStringLiteral("dados")).toObject();
            QVERIFY(!segundo.contains(QStringLiteral("portal")));
            QVERIFY(segundo.value(QStringLiteral("pix_copia_cola")).toString().startsWith(QLatin1String("000201")));
            // The second attempt goes back to the base key, so the two variants differ by the
            // suffix alone.
            QCOMPARE(pedidos.at(1).chave, pedidos.at(0).chave.chopped(7));
            QVERIFY(pedidos.at(1).chegouMs - pedidos.at(0).respondidoMs >= 299);
        }
        // One log line in both cases, and a successful one: the refusal of the portal is a step
        // within the notice and is not logged as a failure.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM avisos_log")), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT sucesso FROM avisos_log")).toInt(), 1);
    }
};

// Runs the two classes one after the other under a single QApplication, which supplies the event
// loop that the timers and the network need.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int r = 0;
    {
        // The inner block destroys this object before the second class starts, so its servers and
        // database do not live on beside the others.
        TstAvisosEnvio t;
        // qExec returns the number of failures. Joining the results with OR keeps the exit code
        // different from zero if either class fails; 2 and 1, for example, give 3, so it is not a
        // total.
        r |= QTest::qExec(&t, argc, argv);
    }
    {
        TstAvisosCobrancaNoBanco t;
        r |= QTest::qExec(&t, argc, argv);
    }
    return r;
}

#include "tst_avisosenvio.moc"
