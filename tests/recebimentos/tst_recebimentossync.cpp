/*
 * Runs the payment search end to end: a fake HTTP server hands out pages of payments, the search
 * writes to a fresh database, and the tests then read the ledger, the payment notes, the charges,
 * the saved cursor, the signals and the log. A test fills m_paginas with pages keyed by cursor,
 * calls buscar() to run one search until no reply is alive, and compares the result. The free
 * functions at the top build the JSON, insert open ledger items and read values back. The
 * database, server, network object and signal spies are rebuilt by init() before a test or data
 * row, so the cursor and the counts start clean. Failures are provoked with SQLite triggers, which
 * are dropped again when a test wants the next search to succeed.
 */
#include "suporte/BancoTeste.h"
#include "suporte/CapturaDeLog.h"
#include "suporte/FakeWebApi.h"

#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "lancamentos/Cobrancas.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosSync.h"
#include "recebimentos/RecebimentosTarvelo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("tok-pagamentos-3190");
// Used both to register the route in init() and to filter requests in cursoresPedidos(), so the
// two must keep the same path.
const QString kPagamentos = QStringLiteral("/v1/recebimentos/pagamentos");
// The cursor the first search sends when none is saved. Tests file their first page under this
// key; if the search began from another instant, the route would not find that page and would
// answer with an empty one.
const QString kInicial = QStringLiteral("2026-01-01T00:00:00.000Z");
// 15:00 UTC, so the local day depends on the machine's zone: at UTC-3 it is noon of the 12th, at
// UTC+10 already the 13th. Expected dates therefore go through dataBr() or dataSql() instead of
// being written out.
const QString kPagoEm = QStringLiteral("2026-03-12T15:00:00Z");
// The default next cursor of pagina(). It is later than the registrado_em of the payments built
// here, so a cursor held at a payment can be told from one that moved past the page.
const QString kProximo = QStringLiteral("2026-03-20T10:00:00.000Z");

// Conta os pedidos criados e os que ainda estão vivos: a resposta é apagada depois que a conclusão rodou, e a
// próxima página é pedida dentro dela. Sem pedido vivo, a busca terminou.
class RedeContada : public QNetworkAccessManager
{
public:
    // Only grows during a test; buscar() takes the difference between two readings to get the
    // requests of one search.
    int criados = 0;
    int vivos = 0;

protected:
    // QNetworkAccessManager routes its requests through this virtual method, so counting here
    // covers the search without touching it. Replies that end in an error are counted like the
    // others.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &pedido, QIODevice *corpo) override
    {
        QNetworkReply *r = QNetworkAccessManager::createRequest(op, pedido, corpo);
        ++criados;
        ++vivos;
        // Tied to the destruction of the reply and not to finished(): at finished() the handler
        // may not yet have asked for the next page, and the count could touch zero between two
        // pages.
        connect(r, &QObject::destroyed, this, [this]() { --vivos; });
        return r;
    }
};

// Day of an ISO instant in local time, in the form the user messages show. The trailing Z makes
// the text UTC, and toLocalTime() may move it to another day: 2026-03-12T15:00:00Z at UTC-3 gives
// 12/03/2026.
QString dataBr(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}
// The same local day in the form the database columns hold, for comparing with pago_em and
// vencimento.
QString dataSql(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// A complete, valid production payment without encargos; tests spoil or extend it with com() and
// comEncargos(). The charge id is "c" plus the payment id, so P1 matches a recebimento_cobrancas
// row with cobranca_id cP1. The registrado_em ends in "|" plus the id, which makes it different
// for each payment and usable as a cursor key in m_paginas.
QJsonObject pagamento(const QString &id, const QString &referencia, qint64 valor, const QString &competencia = QStringLiteral("2026-03"))
{
    return QJsonObject{{QStringLiteral("pagamento_id"), id},
                       {QStringLiteral("cobranca_id"), QStringLiteral("c") + id},
                       {QStringLiteral("valor_centavos"), valor},
                       {QStringLiteral("devolvido_centavos"), 0},
                       {QStringLiteral("ambiente"), QStringLiteral("producao")},
                       {QStringLiteral("pago_em"), kPagoEm},
                       {QStringLiteral("registrado_em"), QStringLiteral("2026-03-12T15:00:05.000Z|") + id},
                       {QStringLiteral("referencia"),
                        QJsonObject{{QStringLiteral("id_paciente"), referencia}, {QStringLiteral("competencia"), competencia}}}};
}

// Adds the late fee and interest to a copy, leaving the caller's object as it was. The amounts are
// not added to valor_centavos, so the caller passes a value that already includes them, such as
// 51500 with 1500 of charges.
QJsonObject comEncargos(QJsonObject p, qint64 multa, qint64 juros, int dias)
{
    p.insert(QStringLiteral("encargos"), QJsonObject{{QStringLiteral("multa_centavos"), multa},
                                                     {QStringLiteral("juros_centavos"), juros},
                                                     {QStringLiteral("dias_atraso"), dias}});
    return p;
}

// Returns a copy with one key replaced. An undefined value removes the key, which is how tests
// send a payment with a missing field; JSON itself has no undefined to send.
QJsonObject com(QJsonObject p, const QString &chave, const QJsonValue &valor)
{
    if (valor.isUndefined())
        p.remove(chave);
    else
        p.insert(chave, valor);
    return p;
}

// Builds the body of one answer. A null proximo leaves proximo_desde out, while an empty but
// non-null text still sends the key with "" in it; these are two different cases for the search.
QJsonObject pagina(const QJsonArray &pagamentos, const QString &proximo = kProximo)
{
    QJsonObject o{{QStringLiteral("pagamentos"), pagamentos}};
    if (!proximo.isNull())
        o.insert(QStringLiteral("proximo_desde"), proximo);
    return o;
}

// Um lançamento em aberto do grupo do mês; devolve o id
int lancamento(const QString &referencia, const QString &tipo, double valor, const QString &vencimento,
               const QString &descricao = QStringLiteral("Item"), const QString &competencia = QStringLiteral("2026-03"))
{
    // "U-" selects the id_cota column and other prefixes id_contrato, with the unused column set
    // to 0: "C-5" gives contract 5, "U-8" gives cota 8. toInt() is 32-bit, so larger ids need an
    // INSERT of their own.
    const bool cota = referencia.startsWith(QLatin1String("U-"));
    const int n = referencia.mid(2).toInt();
    // Person 1 is the row that init() inserts, which is why messages about these items carry her
    // name. Columns such as repassar and multa_cobrada are left to the table and set afterwards by
    // the tests that need them.
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, "
                                    "valor, vencimento, situacao) VALUES (?, 1, 9, ?, ?, ?, ?, ?, ?, 'aberto')"),
                     {competencia, cota ? 0 : n, cota ? n : 0, tipo, descricao, valor, vencimento});
    // The highest id is the row just inserted because the tests add rows one after another and let
    // the database number them.
    return BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM lancamentos")).toInt();
}

// A column name cannot be a bound parameter, so it is placed in the SQL text; the callers here
// pass literals only. The id is bound normally.
QVariant coluna(const char *nome, int id)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM lancamentos WHERE id = ?").arg(QLatin1String(nome)), {id});
}

// A payment with no note reads as an empty text, so comparing with QString() asserts that nothing
// was recorded for it.
QString situacaoDoPagamento(const QString &id)
{
    return BancoTeste::valor(QStringLiteral("SELECT situacao FROM recebimento_pagamentos WHERE pagamento_id = ?"), {id}).toString();
}

// O livro inteiro como texto, para conferir que nada mudou
QString livro()
{
    // Includes amounts, status and dates, so a changed, added or removed row alters the text. It
    // does not carry id_origem, multa_cobrada or repassar; tests about those read them with
    // coluna() or a query.
    QStringList linhas;
    QSqlQuery q(QStringLiteral("SELECT id, tipo, descricao, valor, situacao, pago_em, valor_pago, forma_pagamento, vencimento "
                               "FROM lancamentos ORDER BY id"));
    while (q.next()) {
        QStringList c;
        // The limit must match the number of columns in the SELECT above; a column added there
        // without raising it would silently stay out of the comparison.
        for (int i = 0; i < 9; ++i)
            c << q.value(i).toString();
        linhas << c.join(QLatin1Char('|'));
    }
    return linhas.join(QLatin1Char('\n'));
}

// Searches the messages captured since the end of init(), which empties the list, so text from an
// earlier test or data row cannot satisfy it. as_const keeps the range loop from detaching the
// container.
bool temNoLog(const QString &trecho)
{
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        if (m.contains(trecho))
            return true;
    return false;
}

// The places are, in order: amount, name, date, reference, month and an extra note. The tests pass
// an empty text for the last one, since their payments with nothing open carry no encargos.
const QString kTextoSemAberto = QStringLiteral(
    "Chegou um PIX de R$ %1 de %2 (pago em %3, %4 de %5)%6, mas não há nada em aberto para ele: provavelmente já foi recebido à "
    "mão.\n\nConfira em Cobranças → Recebidos: pode ser pagamento em dobro (a devolução, se for o caso, é feita no app do banco).");
// Amount, name and date, then an extra note that is empty in these tests. The whole text is
// compared, so a change of wording in the program must be made here too.
const QString kTextoFalhou = QStringLiteral(
    "Não deu para fazer a baixa automática do PIX de R$ %1 de %2 (pago em %3)%4.\n\nEsse PIX precisa ser recebido à mão em Cobranças.");

} // namespace

// A busca dos pagamentos e a baixa automática: o cursor, as páginas, a divisão do lançamento que o PIX não
// cobre, a multa e os juros no aluguel, o que passa do aberto, nada em aberto, os pagamentos de teste, o mesmo
// pagamento listado de novo e as devoluções, a baixa que falha no meio (nada muda), a anotação junto da baixa,
// as falhas contadas por busca e as respostas que não servem.
class TstRecebimentosSync : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new one and cleanup() can choose the order of
    // destruction. The database goes last because the other objects work while it is open.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<RedeContada> m_rede;
    // One entry per emission of baixasFeitas. Argument 0 is the number of payments settled, 1
    // tells whether they were test payments, and 2 is the list of texts, one per payment.
    std::unique_ptr<QSignalSpy> m_baixas;
    // One entry per warning, with the text as argument 0. Tests clear it between searches when
    // they want only the warnings of the next one.
    std::unique_ptr<QSignalSpy> m_avisos;
    // Read by the route when a request arrives, not when it is registered, so a test can add or
    // replace pages between two searches.
    QMap<QString, QJsonObject> m_paginas; // pelo cursor pedido; sem página: vazia, sem mover o cursor

    // Uma busca até o fim; devolve quantos pedidos ela fez
    int buscar()
    {
        // criados is never reset, so the starting value is kept to count only this search.
        const int antes = m_rede->criados;
        RecebimentosSync::sincronizar(m_rede.get());
        // The first request is created before sincronizar() returns, so an unchanged count means
        // the search decided not to ask, and there is nothing to wait for.
        if (m_rede->criados == antes)
            return 0;
        // qWaitFor runs the event loop, without which no reply would be processed. After 20
        // seconds it only logs a warning and returns the count so far; the assertions of the
        // calling test then decide.
        if (!QTest::qWaitFor([this] { return m_rede->vivos == 0; }, 20000))
            qWarning("a busca não terminou");
        return m_rede->criados - antes;
    }

    QStringList avisos() const
    {
        // Flattens the spy into plain texts so a test can compare the whole list, including its
        // order and length, with one QCOMPARE.
        QStringList l;
        for (const auto &a : *m_avisos)
            l << a.at(0).toString();
        return l;
    }

    QStringList cursoresPedidos() const
    {
        // Covers the requests since init(), not just the last search, so tests that search several
        // times look at last(). FullyDecoded gives back the ":" and "|" of the cursor as they were
        // before URL encoding.
        QStringList l;
        for (const auto &p : m_api->pedidos())
            if (p.caminho == kPagamentos)
                l << p.query().queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
        return l;
    }

    // Read from the saved configuration, so it shows what the next search will start from. It is
    // empty until a search stores one.
    QString cursor() const { return CfgApp::valor(QStringLiteral("recebimentos_desde")); }

private slots:
    // Runs once for the class. The log capture has to be on before the first search, or temNoLog()
    // would have nothing to look through.
    void initTestCase()
    {
        CapturaDeLog::ligar();
        RecebimentosTarvelo::configurar();
    }
    void cleanupTestCase() { CapturaDeLog::desligar(); }

    // Qt Test calls this before each test and again before each data row. If a QVERIFY here fails,
    // the test body is skipped but cleanup() still runs, which is fine because resetting an empty
    // unique_ptr does nothing.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // Takes its folder from the database object made just above, so it must come after it and
        // be repeated for each new database.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        m_paginas.clear();
        // Looks up the page by the decoded cursor. For a cursor with no page it answers an empty
        // list and sends the same cursor back, so a search that gets there stops and leaves the
        // cursor where it was.
        m_api->rota("GET", kPagamentos, [this](const FakeWebApi::Pedido &p) {
            const QString desde = p.query().queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
            return FakeWebApi::Resposta::json(200, m_paginas.value(desde, pagina({}, desde)));
        });
        m_rede = std::make_unique<RedeContada>();
        // The notifier is shared by the whole process while the spies are new for each test, so an
        // emission from an earlier test is not counted in this one.
        m_baixas = std::make_unique<QSignalSpy>(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::baixasFeitas);
        m_avisos = std::make_unique<QSignalSpy>(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::aviso);
        // A conta ligada no banco (vale buscar) e quem paga
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, conta_servidor, padrao, ativo) "
                                        "VALUES (0, 'Banco', 'automatica', '77', 1, 1)"));
        // Id 1 is the id_pessoa that lancamento() writes, and this name is the one expected in
        // details and warnings.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Maria Souza')"));
        // Done last so that messages from the setup itself cannot be taken for messages of the
        // search under test.
        CapturaDeLog::mensagens().clear();
    }

    // Spies go first, then the network object before the server it talks to, and the database at
    // the end. Runs after failed tests as well, so one failure does not leave objects behind for
    // the next.
    void cleanup()
    {
        m_baixas.reset();
        m_avisos.reset();
        m_rede.reset();
        m_api.reset();
        m_banco.reset();
    }

    // A primeira busca pede desde o começo de 2026; o cursor da resposta fica para a próxima
    void cursorDaPrimeiraBusca()
    {
        QVERIFY(cursor().isEmpty());
        m_paginas.insert(kInicial, pagina({}, kProximo));
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursoresPedidos(), QStringList{kInicial});
        QCOMPARE(cursor(), kProximo);
        // No page is filed under kProximo, so the route answers with an empty list and the same
        // cursor. What matters here is the cursor sent in this second request.
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursoresPedidos().last(), kProximo);
        // Two searches without payments must not emit the signal at all, not even with a count of
        // zero.
        QCOMPARE(m_baixas->count(), 0);
    }

    // Quando nem se pergunta ao serviço
    void quandoNaoBusca_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("sem rede") << "sem rede";
        QTest::newRow("não vale buscar") << "não vale";
        QTest::newRow("outro computador é o responsável") << "outro computador";
    }
    void quandoNaoBusca()
    {
        QFETCH(QString, caso);
        // Calls sincronizar() directly because buscar() always passes the test's network object. A
        // null pointer must be noticed before anything uses it.
        if (caso == QLatin1String("sem rede")) {
            RecebimentosSync::sincronizar(nullptr);
        } else {
            // Turns off the only receiving account, the one init() inserted. The other case writes
            // this computer as 2 and the one in charge as 0, so the two differ.
            if (caso == QLatin1String("não vale"))
                BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET ativo = 0"));
            else
                BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2'), "
                                                "('responsavel', '0')"));
            // Zero here means that no request was even created, not merely that none was answered.
            QCOMPARE(buscar(), 0);
        }
        // Gives a request that might have been sent the chance to arrive before the server's list
        // is checked; otherwise an empty list would prove less.
        QCoreApplication::processEvents();
        QCOMPARE(m_api->pedidos().size(), 0);
    }

    // Uma busca por vez: a segunda chamada, com a primeira no ar, não pede nada
    void umaBuscaPorVez()
    {
        // The delay keeps the first answer pending. The event loop does not run between the two
        // calls below either, so the second one surely finds the first still unfinished.
        m_api->atrasar(300);
        RecebimentosSync::sincronizar(m_rede.get());
        RecebimentosSync::sincronizar(m_rede.get());
        QCOMPARE(m_rede->criados, 1);
        QVERIFY(QTest::qWaitFor([this] { return m_rede->vivos == 0; }, 20000));
        // After the first search ends, a new one must be accepted. This shows that the "in
        // progress" state is released and not left set by the refused call.
        m_api->atrasar(0);
        QCOMPARE(buscar(), 1);
    }

    // Página de 499 termina a busca; de 500 com o cursor andando, pede a próxima; de 500 com o cursor parado
    // ou vazio, para
    void paginas_data()
    {
        // The page size decides whether more may follow, and the cursor decides whether asking
        // again would make sense. An empty cursorFinal means no cursor was stored, although the
        // payments of the page were noted.
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("proximo");
        QTest::addColumn<int>("pedidos");
        QTest::addColumn<QString>("cursorFinal");
        QTest::newRow("499, cursor andou") << 499 << kProximo << 1 << kProximo;
        // The second request asks from kProximo, gets the empty page with the same cursor and ends
        // there: two requests in all.
        QTest::newRow("500, cursor andou") << 500 << kProximo << 2 << kProximo;
        // The answer repeats the cursor that was asked for. Going on would fetch the same 500
        // payments without end, so the search stops after one request.
        QTest::newRow("500, cursor parado") << 500 << kInicial << 1 << "";
        // The literal "" becomes an empty but non-null QString, so pagina() does send
        // proximo_desde, with no text in it.
        QTest::newRow("500, sem cursor") << 500 << "" << 1 << "";
    }
    void paginas()
    {
        QFETCH(int, tamanho);
        QFETCH(QString, proximo);
        QFETCH(int, pedidos);
        QFETCH(QString, cursorFinal);
        // Sandbox payments are noted without touching the ledger, so hundreds of them can fill a
        // page without an open item for each.
        QJsonArray lista;
        // Pagamentos de teste com o programa em produção: só anotados
        for (int i = 0; i < tamanho; ++i)
            lista.append(com(pagamento(QStringLiteral("T%1").arg(i), QStringLiteral("C-5"), 100), QStringLiteral("ambiente"),
                             QStringLiteral("sandbox")));
        m_paginas.insert(kInicial, pagina(lista, proximo));
        QCOMPARE(buscar(), pedidos);
        QCOMPARE(cursor(), cursorFinal);
        if (pedidos == 2)
            QCOMPARE(cursoresPedidos(), (QStringList{kInicial, kProximo}));
        // Only the full page with a repeated cursor is checked for this log line.
        if (tamanho == 500 && proximo == kInicial)
            QVERIFY(temNoLog(QStringLiteral("a página veio cheia e o cursor não andou")));
        // The count must equal the page size in all four cases: stopping early or keeping the old
        // cursor does not discard the notes already made.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos WHERE situacao = 'ignorado_teste'")),
                 tamanho);
    }

    // 300,00 para dois abertos (250,00 de aluguel no dia 10 e 100,00 de outro tipo no dia 5): o de outro tipo
    // pago inteiro, o aluguel dividido em 200,00 pagos e 50,00 em aberto
    void pagamentoQueDivideOAluguel()
    {
        // Inserted first but due later than the other item, so paying by insertion order would
        // give a different split. With due date order, 100.00 goes to the item of the 5th and the
        // remaining 200.00 to this one, leaving 50.00.
        const int aluguel = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"),
                                       QStringLiteral("Aluguel 03/2026"));
        const int outro = lancamento(QStringLiteral("C-5"), QStringLiteral("condominio"), 100, QStringLiteral("2026-03-05"));
        // De outro grupo e de outro mês: não mudam
        const int outroContrato = lancamento(QStringLiteral("C-6"), QStringLiteral("aluguel"), 80, QStringLiteral("2026-03-01"));
        const int outroMes = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 80, QStringLiteral("2026-02-01"),
                                        QStringLiteral("Item"), QStringLiteral("2026-02"));
        // Its cobranca_id is the "c" plus id that pagamento() gives P1, so settling the payment
        // must also close this charge.
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-5', '2026-03', 30000, 'k1', 'cP1', 'ATIVA')"));
        m_paginas.insert(kInicial, pagina({pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000)}));
        // Em rede: cada lançamento baixado é uma mudança só (o pago e o valor do parcial juntos), e o restante
        // vem logo atrás, apontando para o lançamento de que saiu
        BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'"));
        QCOMPARE(buscar(), 1);
        // Turns the captured changes into one line in the order they were made. An insert shows
        // the id_origem of the new row, an update shows the row id and its changed columns. With
        // ids 2 and 1 for the two items it reads "u 2 situacao,...;u 1 valor,situacao,...;i de 1".
        // The amount and the paid fields of the split item must be in one update; two separate
        // ones would appear as an extra "u" entry.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(operacao || ' ' || CASE operacao WHEN 'i' THEN 'de ' || "
                                                  "json_extract(colunas, '$.id_origem') ELSE json_extract(chave, '$.id') || ' ' || "
                                                  "mudaram END, ';') FROM (SELECT * FROM sync_mudancas WHERE tabela = "
                                                  "'lancamentos' ORDER BY id)"))
                     .toString(),
                 QStringLiteral("u %1 situacao,pago_em,valor_pago,forma_pagamento;u %2 valor,situacao,pago_em,valor_pago,"
                                "forma_pagamento;i de %2")
                     .arg(outro)
                     .arg(aluguel));

        QCOMPARE(coluna("situacao", outro).toString(), QStringLiteral("pago"));
        QCOMPARE(coluna("valor_pago", outro).toDouble(), 100.0);
        QCOMPARE(coluna("forma_pagamento", outro).toString(), QStringLiteral("pix_auto"));
        QCOMPARE(coluna("pago_em", outro).toString(), dataSql(kPagoEm));
        QCOMPARE(coluna("situacao", aluguel).toString(), QStringLiteral("pago"));
        QCOMPARE(coluna("valor", aluguel).toDouble(), 200.0);
        QCOMPARE(coluna("valor_pago", aluguel).toDouble(), 200.0);
        // The remainder is a new row recognised by its description, the old one plus "
        // (restante)".
        const int resto = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE descricao = 'Aluguel 03/2026 (restante)'")).toInt();
        QVERIFY(resto > 0);
        QCOMPARE(coluna("situacao", resto).toString(), QStringLiteral("aberto"));
        QCOMPARE(coluna("valor", resto).toDouble(), 50.0);
        // This payment carried no fee or interest, so the remainder keeps the original due date
        // instead of taking the payment date.
        QCOMPARE(coluna("vencimento", resto).toString(), QStringLiteral("2026-03-10"));
        QCOMPARE(coluna("id_contrato", resto).toInt(), 5);
        QCOMPARE(coluna("tipo", resto).toString(), QStringLiteral("aluguel"));
        QCOMPARE(coluna("repassar", resto).toInt(), 1);
        // The link back to the item it was split from; other tests use it to find the remainder.
        QCOMPARE(coluna("id_origem", resto).toInt(), aluguel);
        QVERIFY(!coluna("criado_em", resto).toString().isEmpty());
        // Matching only the contract, or only the month, would have paid one of these two, and the
        // one of the other month is the oldest due for contract 5.
        for (int id : {outroContrato, outroMes})
            QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("aberto"));

        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        // The ids are listed in the order they were paid. The remainder is not listed, since this
        // payment paid nothing of it.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT lancamentos FROM recebimento_pagamentos")).toString(),
                 QStringLiteral("%1,%2").arg(outro).arg(aluguel));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = 'cP1'")).toString(),
                 QStringLiteral("CONCLUIDA"));
        // One emission with a count of 1: it counts payments, not the two ledger items that were
        // paid.
        QCOMPARE(m_baixas->count(), 1);
        QCOMPARE(m_baixas->at(0).at(0).toInt(), 1);
        QCOMPARE(m_baixas->at(0).at(1).toBool(), false);
        QCOMPARE(m_baixas->at(0).at(2).toStringList(),
                 QStringList{QStringLiteral("Maria Souza — R$ 300,00, pago em %1").arg(dataBr(kPagoEm))});
        QCOMPARE(avisos(), QStringList());
        QCOMPARE(cursor(), kProximo);
    }

    // O restante que o PIX não cobre segue ligado à cobrança mensal de que veio e com o mesmo repasse: o item que
    // não vai para o dono continua fora do repasse depois de pago
    void restanteGuardaOEncargoEORepasse_data()
    {
        QTest::addColumn<int>("encargo");
        QTest::addColumn<int>("repassar");
        QTest::newRow("item do contrato, repassado") << 0 << 1;
        QTest::newRow("cobrança mensal que não vai ao dono") << 31 << 0;
    }
    void restanteGuardaOEncargoEORepasse()
    {
        QFETCH(int, encargo);
        QFETCH(int, repassar);
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("extra"), 250, QStringLiteral("2026-03-10"),
                                  QStringLiteral("Taxa de expediente"));
        // lancamento() does not take these two columns, so they are set after the insert and
        // before the search.
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET id_encargo = ?, repassar = ? WHERE id = ?"), {encargo, repassar, id});
        // 200.00 against an open 250.00 forces a split and leaves 50.00, so there is a remainder
        // whose copied columns can be checked.
        m_paginas.insert(kInicial, pagina({pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 20000)}));
        QCOMPARE(buscar(), 1);
        const int resto =
            BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE descricao = 'Taxa de expediente (restante)'")).toInt();
        QVERIFY(resto > 0);
        QCOMPARE(coluna("valor", resto).toDouble(), 50.0);
        // Both values must be copied from the original. With 31 and 0, a remainder that fell back
        // to table defaults would lose its link to the monthly charge and could be passed on to
        // the owner.
        QCOMPARE(coluna("id_encargo", resto).toInt(), encargo);
        QCOMPARE(coluna("repassar", resto).toInt(), repassar);
        // The split must not alter these columns on the original item either.
        QCOMPARE(coluna("id_encargo", id).toInt(), encargo);
        QCOMPARE(coluna("repassar", id).toInt(), repassar);
    }

    // A multa e os juros pagos vão para o aluguel, até o total deles; o que passa disso não vai ao livro, mas é
    // avisado
    void encargos_data()
    {
        // The charges actually taken are the smaller of what exceeds the open total and what the
        // payment declares. With 515.00 for an item of 500.00 and 5.00 declared, the item records
        // 505.00 and the other 10.00 is reported as extra.
        QTest::addColumn<QStringList>("tipos"); // abertos de 500,00 e 100,00, nessa ordem de vencimento
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<qint64>("encargos");
        QTest::addColumn<int>("alvo"); // índice do lançamento que leva os encargos
        QTest::addColumn<double>("valorPagoNoAlvo");
        QTest::addColumn<QString>("sobra"); // vazio: sem aviso
        QTest::newRow("515 com 15 de encargos") << QStringList{"aluguel"} << qint64(51500) << qint64(1500) << 0 << 515.0 << "";
        QTest::newRow("515 com 5 de encargos") << QStringList{"aluguel"} << qint64(51500) << qint64(500) << 0 << 505.0 << "10,00";
        QTest::newRow("aluguel depois de outro tipo") << QStringList{"condominio", "aluguel"} << qint64(61500) << qint64(1500) << 1
                                                      << 115.0 << "";
        // With no rent among the open items, the first one paid takes the charges: 500.00 plus
        // 15.00 on item 0, and 100.00 on item 1.
        QTest::newRow("sem aluguel: o primeiro pago") << QStringList{"condominio", "taxa"} << qint64(61500) << qint64(1500) << 0
                                                      << 515.0 << "";
        QTest::newRow("sem encargos, sobra toda") << QStringList{"aluguel"} << qint64(50750) << qint64(0) << 0 << 500.0 << "7,50";
    }
    void encargos()
    {
        QFETCH(QStringList, tipos);
        QFETCH(qint64, valor);
        QFETCH(qint64, encargos);
        QFETCH(int, alvo);
        QFETCH(double, valorPagoNoAlvo);
        QFETCH(QString, sobra);
        QList<int> ids;
        // The first item is 500.00 due on the 1st and the second 100.00 due on the 2nd, so the
        // order of the list is also the order of payment.
        for (int i = 0; i < tipos.size(); ++i)
            ids << lancamento(QStringLiteral("U-8"), tipos.at(i), i == 0 ? 500 : 100, QStringLiteral("2026-03-0%1").arg(i + 1));
        // Splits the charges in two parts whose sum stays exact despite integer division: 1500
        // gives 500 and 1000, 500 gives 166 and 334. With zero the encargos object is still sent,
        // with 12 days in it.
        m_paginas.insert(kInicial, pagina({comEncargos(pagamento(QStringLiteral("P1"), QStringLiteral("U-8"), valor), encargos / 3,
                                                       encargos - encargos / 3, 12)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(coluna("valor_pago", ids.at(alvo)).toDouble(), valorPagoNoAlvo);
        for (int id : ids)
            QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("pago"));
        // No new row: the payments here cover the open total, so nothing may be split off.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), int(ids.size()));
        QCOMPARE(m_baixas->count(), 1);
        const QString detalhe = m_baixas->at(0).at(2).toStringList().value(0);
        // The expected text prints whole reais followed by ",00", which holds because the charges
        // in the data are multiples of 100 cents. A row with broken cents would need another
        // format.
        if (encargos > 0)
            QVERIFY2(detalhe.endsWith(QStringLiteral(" (com multa e juros: R$ %1,00, 12 dias de atraso)").arg(encargos / 100)),
                     qPrintable(detalhe));
        else
            QVERIFY(!detalhe.contains(QStringLiteral("multa")));
        // An empty sobra requires that no warning was given; otherwise exactly one must name the
        // extra amount, the payer and the date.
        if (sobra.isEmpty()) {
            QCOMPARE(avisos(), QStringList());
        } else {
            QCOMPARE(avisos().size(), 1);
            QVERIFY2(avisos().at(0).contains(QStringLiteral("veio com R$ %1 a mais").arg(sobra)), qPrintable(avisos().at(0)));
            QVERIFY(avisos().at(0).contains(QStringLiteral("Maria Souza")));
            QVERIFY(avisos().at(0).contains(dataBr(kPagoEm)));
        }
    }

    // O PIX que não cobre o devido paga primeiro a multa e os juros que ele traz, depois o valor, como o recebimento à
    // mão: R$ 1.234,56 com 31 dias de atraso, multa 24,69 e juros 12,76, devido 1.272,01. O restante é o devido
    // menos o pago, vence no dia do pagamento e, com a multa já cobrada, rende só os juros: dez dias depois, 1% ao
    // mês dele. O restante de um restante guarda a marca; o PIX sem multa nem juros deixa o restante como antes.
    void pagamentoCurtoPagaPrimeiroAMultaEOsJuros_data()
    {
        // The expected amounts follow from the total due. For 600.00: 24.69 plus 12.76 is 37.45,
        // so 562.55 goes to the value; 1272.01 less 600.00 leaves 672.01; ten days at 1% a month
        // add 2.24, giving 674.25.
        QTest::addColumn<double>("aberto");
        QTest::addColumn<bool>("multaCobrada"); // o aberto já é o restante de um parcial atrasado
        QTest::addColumn<qint64>("multa");
        QTest::addColumn<qint64>("juros");
        QTest::addColumn<qint64>("pago");
        QTest::addColumn<QString>("valor");     // o que fica no pago: a parte do valor que o PIX pagou
        QTest::addColumn<QString>("restante");  // vazio: sem restante
        QTest::addColumn<QString>("devido10");  // o restante dez dias depois do pagamento
        QTest::newRow("600,00") << 1234.56 << false << qint64(2469) << qint64(1276) << qint64(60000) << "562.55" << "672.01"
                                << "674.25";
        // 20.00 does not even cover the 37.45 of charges, so none of it reduces the value. The
        // item is still closed, with value 0.00, and the remainder is 1272.01 less 20.00, that is
        // 1252.01.
        QTest::newRow("menos que a multa e os juros") << 1234.56 << false << qint64(2469) << qint64(1276) << qint64(2000) << "0.00"
                                                      << "1252.01" << "1256.18";
        // Mais que o valor, menos que o devido: antes a multa levava só a sobra, e os 22,01 sumiam
        QTest::newRow("mais que o valor, menos que o devido") << 1234.56 << false << qint64(2469) << qint64(1276) << qint64(125000)
                                                              << "1212.55" << "22.01" << "22.08";
        // Exactly 1234.56 plus 37.45. The value stays whole and no remainder row may appear, hence
        // the two empty columns.
        QTest::newRow("o devido inteiro") << 1234.56 << false << qint64(2469) << qint64(1276) << qint64(127201) << "1234.56" << ""
                                          << "";
        // 672,01 já com a multa, dez dias depois: só os juros (2,24) antes do valor
        QTest::newRow("restante de um restante") << 672.01 << true << qint64(0) << qint64(224) << qint64(30000) << "297.76"
                                                 << "374.25" << "375.50";
        // Sem multa nem juros no PIX, o restante fica com o vencimento de antes, sem a marca: 41 dias de atraso,
        // multa 12,69 e juros 8,67
        QTest::newRow("PIX sem multa nem juros") << 1234.56 << false << qint64(0) << qint64(0) << qint64(60000) << "600.00"
                                                 << "634.56" << "655.92";
    }
    void pagamentoCurtoPagaPrimeiroAMultaEOsJuros()
    {
        QFETCH(double, aberto);
        QFETCH(bool, multaCobrada);
        QFETCH(qint64, multa);
        QFETCH(qint64, juros);
        QFETCH(qint64, pago);
        QFETCH(QString, valor);
        QFETCH(QString, restante);
        QFETCH(QString, devido10);
        // Contract 5, the one of "C-5", with a 2% late fee and 1% interest a month. The
        // calculation at the end of the test needs these rates to produce devido10.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (5, 9, 2, 1)"));
        const QDate dia = QDate::fromString(dataSql(kPagoEm), Qt::ISODate);
        // Due dates are counted back from the local payment day, so the days late come out the
        // same in any time zone: 31 for a first payment, 10 for the remainder of an earlier one.
        const QString vencimento = dia.addDays(multaCobrada ? -10 : -31).toString(Qt::ISODate);
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), aberto, vencimento, QStringLiteral("Aluguel 02/2026"));
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET multa_cobrada = ? WHERE id = ?"), {multaCobrada ? 1 : 0, id});
        m_paginas.insert(kInicial, pagina({comEncargos(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), pago), multa, juros,
                                                       multaCobrada ? 10 : 31)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("pago"));
        // Compared as text with two decimals so that the binary noise of a double does not matter.
        QCOMPARE(QString::number(coluna("valor", id).toDouble(), 'f', 2), valor);
        // valor_pago holds the whole payment, charges included, while valor holds only the part
        // that reduced the item: 600.00 and 562.55 in the first row.
        QCOMPARE(coluna("valor_pago", id).toDouble(), double(pago) / 100.0);
        QCOMPARE(avisos(), QStringList());
        const int resto = BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE id_origem = ?"), {id}).toInt();
        // A query that finds no row converts to 0, so this one line checks both that a remainder
        // exists when expected and that none exists otherwise.
        QCOMPARE(resto > 0, !restante.isEmpty());
        if (restante.isEmpty())
            return;
        // Hides the helper function of the same name from here on, so the helper can only be
        // called above this line.
        const bool comEncargos = multa + juros > 0;
        QCOMPARE(QString::number(coluna("valor", resto).toDouble(), 'f', 2), restante);
        QCOMPARE(coluna("situacao", resto).toString(), QStringLiteral("aberto"));
        QCOMPARE(coluna("descricao", resto).toString(), QStringLiteral("Aluguel 02/2026 (restante)"));
        // When the payment carried charges, lateness was settled up to that day, so counting
        // starts again from it. Without charges the old due date stays, or the days already late
        // would be forgiven.
        QCOMPARE(coluna("vencimento", resto).toString(), comEncargos ? dia.toString(Qt::ISODate) : vencimento);
        // The mark is set by charges in this payment or inherited from an item that already had
        // it. It keeps the late fee from being charged a second time on the same debt.
        QCOMPARE(coluna("multa_cobrada", resto).toInt(), comEncargos || multaCobrada ? 1 : 0);
        // Ten days after the payment the remainder is 10 days late if its due date was moved, and
        // 41 days late if it was not; the latter gives 634.56 plus 12.69 plus 8.67, or 655.92.
        QCOMPARE(QString::number(Cobrancas::calcular(resto, dia.addDays(10)).total, 'f', 2), devido10);
    }

    // Dois em aberto e um PIX curto: a multa e os juros dele (10,50) se repartem pelos valores (3,00 dos 100,00 e
    // 7,50 dos 250,00), e cada lançamento paga, na ordem do vencimento, primeiro a sua parte; o que não cabe fica no
    // restante do último pago, e o que vem depois dele fica como estava, sem a multa paga
    void pagamentoCurtoDeDoisAbertos_data()
    {
        // The charges of 10.50 are shared in proportion to 100.00 and 250.00. When the condominium
        // fee comes first it takes 103.00, which leaves 97.00: 7.50 of charges and 89.50 of value,
        // so 160.50 remains. When the rent comes first it takes the whole 200.00, of which 192.50
        // is value, and 57.50 remains.
        QTest::addColumn<bool>("aluguelPrimeiro");
        QTest::addColumn<QString>("condominio"); // valor|valor_pago|situacao
        QTest::addColumn<QString>("aluguel");
        QTest::addColumn<QString>("restante");   // valor|multa_cobrada; vazio: sem restante
        QTest::newRow("condomínio antes") << false << "100.00|103.00|pago" << "89.50|97.00|pago" << "160.50|1";
        QTest::newRow("aluguel antes") << true << "100.00|0.00|aberto" << "192.50|200.00|pago" << "57.50|1";
    }
    void pagamentoCurtoDeDoisAbertos()
    {
        QFETCH(bool, aluguelPrimeiro);
        QFETCH(QString, condominio);
        QFETCH(QString, aluguel);
        QFETCH(QString, restante);
        const int idAluguel = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250,
                                         aluguelPrimeiro ? QStringLiteral("2026-03-05") : QStringLiteral("2026-03-10"),
                                         QStringLiteral("Aluguel 03/2026"));
        const int idCondominio = lancamento(QStringLiteral("C-5"), QStringLiteral("condominio"), 100,
                                            aluguelPrimeiro ? QStringLiteral("2026-03-10") : QStringLiteral("2026-03-05"));
        // 700 plus 350 cents are the 10.50 to be shared; the days late go only as information
        // along with them.
        m_paginas.insert(kInicial, pagina({comEncargos(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 20000), 700, 350, 5)}));
        QCOMPARE(buscar(), 1);
        // Joins amount, paid amount and status in one text, with SQLite doing the rounding to two
        // decimals. The untouched item shows 0.00 as its paid amount.
        const auto linha = [](int id) {
            return BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|%.2f|', valor, valor_pago) || situacao FROM lancamentos "
                                                    "WHERE id = ?"),
                                     {id})
                .toString();
        };
        QCOMPARE(linha(idCondominio), condominio);
        QCOMPARE(linha(idAluguel), aluguel);
        // In both orders the rent is the last item paid, so the remainder hangs from it. It is due
        // on the payment day and carries the late fee mark.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f|', valor) || multa_cobrada || '|' || vencimento FROM "
                                                  "lancamentos WHERE id_origem = ?"),
                                   {idAluguel})
                     .toString(),
                 restante + QLatin1Char('|') + dataSql(kPagoEm));
        // Whether paid in full or not reached at all, the other item keeps its own due date and is
        // not marked.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT multa_cobrada || '|' || vencimento FROM lancamentos WHERE id = ?"),
                                   {idCondominio})
                     .toString(),
                 aluguelPrimeiro ? QStringLiteral("0|2026-03-10") : QStringLiteral("0|2026-03-05"));
        // 103.00 plus 97.00 in one order and 0.00 plus 200.00 in the other: the paid amounts must
        // add up to the payment, with no cent lost in the sharing.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT SUM(valor_pago) FROM lancamentos")).toDouble(), 200.0);
        QCOMPARE(avisos(), QStringList());
    }

    // Nada em aberto (recebido à mão antes): anotado, avisado, e a cobrança fica concluída; o mesmo para uma
    // referência que não é de contrato nem de cota, e para um valor zero
    void nadaEmAberto_data()
    {
        // The expected name is the person's when the reference leads to a known contract, and the
        // raw reference when it cannot be read as one.
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("nome");
        QTest::newRow("recebido à mão") << "C-5" << qint64(30000) << "Maria Souza";
        QTest::newRow("referência sem número") << "C-abc" << qint64(30000) << "C-abc";
        QTest::newRow("referência de outra letra") << "X-5" << qint64(30000) << "X-5";
        QTest::newRow("referência zero") << "U-0" << qint64(30000) << "U-0";
        QTest::newRow("valor zero") << "C-5" << qint64(0) << "Maria Souza";
    }
    void nadaEmAberto()
    {
        QFETCH(QString, referencia);
        QFETCH(qint64, valor);
        QFETCH(QString, nome);
        // Só o que já foi pago: o nome vem dele
        const int pago = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id = ?"), {pago});
        // For the zero amount the item is made open again. The outcome must still be sem_aberto,
        // so a payment of nothing does not close or split an item that is really open.
        if (valor == 0)
            BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto' WHERE id = ?"), {pago});
        const QString antes = livro();
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES (?, '2026-03', 30000, 'k1', 'cP1', 'ATIVA')"),
                         {referencia});
        m_paginas.insert(kInicial, pagina({pagamento(QStringLiteral("P1"), referencia, valor)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(livro(), antes);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("sem_aberto"));
        // No ledger item was paid, so the list of ids stays empty, although the payment itself is
        // noted.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT lancamentos FROM recebimento_pagamentos")).toString(), QString());
        // The charge was paid at the bank even though no item matched it, so it must not stay
        // active.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("CONCLUIDA"));
        QCOMPARE(m_baixas->count(), 0);
        const QString reais = valor == 0 ? QStringLiteral("0,00") : QStringLiteral("300,00");
        QCOMPARE(avisos(), QStringList{kTextoSemAberto.arg(reais, nome, dataBr(kPagoEm), referencia, QStringLiteral("2026-03"), QString())});
    }

    // O PIX de teste com o programa em produção só é anotado; no ambiente de teste ele dá baixa como de teste
    void pagamentoDeTeste_data()
    {
        // The environment in use decides whether a test payment counts, while the payment's own
        // environment decides the payment form: a real one seen in the test environment is still
        // pix_auto.
        QTest::addColumn<QString>("ambienteEmUso");
        QTest::addColumn<QString>("pagamentoEm");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("forma"); // vazio: o livro não muda
        QTest::newRow("teste em produção") << "producao" << "sandbox" << "ignorado_teste" << "";
        QTest::newRow("teste no ambiente de teste") << "sandbox" << "sandbox" << "baixado" << "pix_teste";
        QTest::newRow("real no ambiente de teste") << "sandbox" << "producao" << "baixado" << "pix_auto";
    }
    void pagamentoDeTeste()
    {
        QFETCH(QString, ambienteEmUso);
        QFETCH(QString, pagamentoEm);
        QFETCH(QString, situacao);
        QFETCH(QString, forma);
        // Must come before the search, which compares this saved environment with the one in the
        // payment.
        RecebimentosLocal::gravarAmbiente(ambienteEmUso);
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-5', '2026-03', 30000, 'k1', 'cP1', 'ATIVA')"));
        const QString antes = livro();
        m_paginas.insert(kInicial, pagina({com(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000), QStringLiteral("ambiente"),
                                               pagamentoEm)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), situacao);
        QCOMPARE(avisos(), QStringList());
        if (forma.isEmpty()) {
            // A test payment seen in production is noted and nothing more: no ledger change, no
            // signal, no warning, and the charge stays active.
            QCOMPARE(livro(), antes);
            QCOMPARE(m_baixas->count(), 0);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("ATIVA"));
            return;
        }
        const bool teste = pagamentoEm == QLatin1String("sandbox");
        QCOMPARE(coluna("forma_pagamento", id).toString(), forma);
        QCOMPARE(m_baixas->count(), 1);
        // The flag follows the payment and not the environment in use, so it is false for the real
        // payment of the third row. The text gets its " (TESTE)" ending by the same rule.
        QCOMPARE(m_baixas->at(0).at(1).toBool(), teste);
        QCOMPARE(m_baixas->at(0).at(2).toStringList().value(0),
                 QStringLiteral("Maria Souza — R$ 300,00, pago em %1%2").arg(dataBr(kPagoEm), teste ? QStringLiteral(" (TESTE)") : QString()));
    }

    // O mesmo pagamento listado duas vezes dá baixa uma vez; a devolução feita depois no banco é avisada uma
    // vez, só com o que cresceu, e o livro não muda
    void mesmoPagamentoEDevolucoes()
    {
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        // A second open item with the same amount and month. If the repeated payment were
        // processed twice, this one would be paid too and the count of paid items would be 2.
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-11"));
        const QJsonObject p = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000);
        m_paginas.insert(kInicial, pagina({p, p}, QStringLiteral("2026-03-13T00:00:00.000Z")));
        QCOMPARE(buscar(), 1);
        QCOMPARE(m_baixas->count(), 1);
        QCOMPARE(m_baixas->at(0).at(0).toInt(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE situacao = 'pago'")), 1);
        QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("pago"));
        const QString depoisDaBaixa = livro();

        const QString refundTexto = QStringLiteral("O PIX de R$ 300,00 de Maria Souza (pago em %1) teve R$ %2 DEVOLVIDOS pelo app do "
                                                   "banco.\n\nCobranças não foi alterado sozinho: confira e, se for o caso, use "
                                                   "\"Desfazer o recebimento\" e receba de novo o valor que ficou.");
        // The refunded amount in a listing is a running total, and only its growth is reported:
        // 3000 gives 30,00, the same 3000 again gives no warning, and 5000 gives 20,00.
        const QList<QPair<qint64, QString>> listagens = {{3000, QStringLiteral("30,00")}, {3000, QString()}, {5000, QStringLiteral("20,00")}};
        QString desde = QStringLiteral("2026-03-13T00:00:00.000Z");
        int n = 0;
        // Each round files its page under the cursor the previous one returned, so the three
        // searches run forward through the dates 21, 22 and 23.
        for (const auto &[devolvido, aviso] : listagens) {
            const QString proximo = QStringLiteral("2026-03-2%1T00:00:00.000Z").arg(++n);
            m_paginas.insert(desde, pagina({com(p, QStringLiteral("devolvido_centavos"), devolvido)}, proximo));
            desde = proximo;
            // Cleared so that the comparison sees only the warning of this round.
            m_avisos->clear();
            QCOMPARE(buscar(), 1);
            QCOMPARE(avisos(), aviso.isEmpty() ? QStringList() : QStringList{refundTexto.arg(dataBr(kPagoEm), aviso)});
            // The stored total follows the listing even in the round without a warning; the next
            // difference is taken from it.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos")).toLongLong(), devolvido);
        }
        QCOMPARE(livro(), depoisDaBaixa);
        QCOMPARE(m_baixas->count(), 1);
    }

    // Já com devolução na primeira vez: baixa pelo valor pago e avisa
    void chegaJaComDevolucao()
    {
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        m_paginas.insert(kInicial, pagina({com(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000),
                                               QStringLiteral("devolvido_centavos"), 1250)}));
        QCOMPARE(buscar(), 1);
        // The full 300.00 and not 287.50: the refund is reported but does not reduce what the item
        // records as paid.
        QCOMPARE(coluna("valor_pago", id).toDouble(), 300.0);
        QCOMPARE(avisos(), QStringList{QStringLiteral("O PIX de R$ 300,00 de Maria Souza (pago em %1) já veio com R$ 12,50 DEVOLVIDOS "
                                                      "pelo app do banco.\n\nA baixa foi feita pelo valor pago. Confira em Cobranças.")
                                           .arg(dataBr(kPagoEm))});
    }

    // A baixa que falha no meio (a divisão não grava) não muda nada do grupo do mês e prende o cursor no
    // pagamento; os outros da página seguem. Na terceira busca com falha ele fica "falhou", o usuário é avisado
    // e o cursor passa.
    void falhaNoMeioEAsTresBuscas()
    {
        const int outro = lancamento(QStringLiteral("C-5"), QStringLiteral("condominio"), 100, QStringLiteral("2026-03-05"));
        const int aluguel = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"));
        const int deOutro = lancamento(QStringLiteral("C-7"), QStringLiteral("aluguel"), 100, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-5', '2026-03', 30000, 'k1', 'cP1', 'ATIVA')"));
        // Rejects only the row of a remainder. P1 brings 300.00 for 350.00 open and needs one, so
        // it fails after items were already updated; P2 pays its item in full and is not affected.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_restante BEFORE INSERT ON lancamentos "
                                        "WHEN NEW.descricao LIKE '%(restante)' BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"));
        const QJsonObject falha = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000);
        const QJsonObject bom = pagamento(QStringLiteral("P2"), QStringLiteral("C-7"), 10000);
        // Listado duas vezes na mesma página: conta uma falha só por busca
        m_paginas.insert(kInicial, pagina({falha, bom, falha}));
        // The registrado_em of the failing payment is what the cursor should be held at. A page
        // must be filed under it, or the next search would receive the empty default page.
        const QString pinado = falha.value(QStringLiteral("registrado_em")).toString();
        m_paginas.insert(pinado, pagina({falha, bom}));

        QCOMPARE(buscar(), 1);
        QCOMPARE(coluna("situacao", outro).toString(), QStringLiteral("aberto"));
        // The condominium item was updated before the insert failed, so finding it untouched shows
        // that the whole payment was undone and not just the last step.
        QCOMPARE(coluna("valor_pago", outro).toDouble(), 0.0);
        QCOMPARE(coluna("situacao", aluguel).toString(), QStringLiteral("aberto"));
        QCOMPARE(coluna("valor", aluguel).toDouble(), 250.0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 3);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("ATIVA"));
        // The failure of P1 is contained: P2, listed after it on the same page, is settled and
        // kept.
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P2")), QStringLiteral("baixado"));
        QCOMPARE(coluna("situacao", deOutro).toString(), QStringLiteral("pago"));
        QCOMPARE(cursor(), pinado);
        QVERIFY(temNoLog(QStringLiteral("[Recebimentos] falha na baixa do pagamento P1 - falha ao gravar a baixa")));
        QCOMPARE(m_baixas->count(), 1);
        // The user is not told yet, because the next search will try again.
        QCOMPARE(avisos(), QStringList());

        // A segunda busca pede de novo desde ele e falha outra vez
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursoresPedidos().last(), pinado);
        QCOMPARE(cursor(), pinado);
        QCOMPARE(avisos(), QStringList());
        QCOMPARE(m_baixas->count(), 1); // o P2 já anotado não conta de novo

        // A terceira desiste: "falhou", o aviso e o cursor que anda
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("falhou"));
        QCOMPARE(avisos(), QStringList{kTextoFalhou.arg(QStringLiteral("300,00"), QStringLiteral("Maria Souza"), dataBr(kPagoEm), QString())});
        QCOMPARE(cursor(), kProximo);
        QCOMPARE(coluna("situacao", aluguel).toString(), QStringLiteral("aberto"));
        // The counter is dropped once the payment is given up, so nothing about it stays in the
        // configuration.
        QVERIFY(CfgApp::valor(QStringLiteral("recebimentos_falhas")).isEmpty());

        // Anotado como falhou, nunca mais é baixado sozinho
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_sem_restante"));
        // The payment is listed again with the obstacle gone, so only the note "falhou" can keep
        // it from being settled. The user was told to receive it by hand, and settling it now
        // would count it twice.
        m_paginas.insert(kProximo, pagina({falha}, QStringLiteral("2026-04-01T00:00:00.000Z")));
        QCOMPARE(buscar(), 1);
        QCOMPARE(coluna("situacao", aluguel).toString(), QStringLiteral("aberto"));
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("falhou"));
    }

    // A falha que passa: a segunda busca dá baixa e esquece a contagem
    void falhaQuePassa()
    {
        // Inserted before the trigger below, which rejects any insert into lancamentos and would
        // also refuse this one.
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_restante BEFORE INSERT ON lancamentos "
                                        "BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"));
        // 200.00 for an item of 250.00, so the payment needs a remainder row and runs into the
        // trigger.
        const QJsonObject p = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 20000);
        m_paginas.insert(kInicial, pagina({p}));
        m_paginas.insert(p.value(QStringLiteral("registrado_em")).toString(), pagina({p}));
        QCOMPARE(buscar(), 1);
        // The failures are stored as a JSON object from payment id to number of failed searches,
        // here {"P1": 1}.
        QCOMPARE(QJsonDocument::fromJson(CfgApp::valor(QStringLiteral("recebimentos_falhas")).toUtf8()).object().value(QStringLiteral("P1")).toInt(), 1);
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_sem_restante"));
        QCOMPARE(buscar(), 1);
        QCOMPARE(coluna("valor_pago", id).toDouble(), 200.0);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        QVERIFY(CfgApp::valor(QStringLiteral("recebimentos_falhas")).isEmpty());
        QCOMPARE(cursor(), kProximo);
    }

    // A anotação vai na mesma transação da baixa: sem ela o livro volta como estava, e na próxima busca (o
    // cursor preso lista o pagamento de novo) a baixa é feita uma vez só, sem pegar o "(restante)"
    void anotacaoJuntoDaBaixa()
    {
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"),
                                  QStringLiteral("Aluguel"));
        const QString antes = livro();
        // Lets the ledger changes go through and rejects the note that comes with them, so a
        // ledger equal to the earlier copy means both share one transaction.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_anotacao BEFORE INSERT ON recebimento_pagamentos "
                                        "BEGIN SELECT RAISE(ABORT, 'anotação recusada'); END"));
        const QJsonObject p = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 20000);
        m_paginas.insert(kInicial, pagina({p}));
        // The same payment must be available under its own registrado_em, since the held cursor
        // will ask from there.
        m_paginas.insert(p.value(QStringLiteral("registrado_em")).toString(), pagina({p}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(livro(), antes);
        QVERIFY(temNoLog(QStringLiteral("[Recebimentos] anotar o pagamento:")));
        QCOMPARE(m_baixas->count(), 0);
        QCOMPARE(cursor(), p.value(QStringLiteral("registrado_em")).toString());

        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_sem_anotacao"));
        QCOMPARE(buscar(), 1);
        QCOMPARE(coluna("valor_pago", id).toDouble(), 200.0);
        // One open item of 50.00 and two rows in all. Had the first split survived, the second
        // search would have applied the payment again, starting with that remainder.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE situacao = 'aberto' AND valor = 50")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 2);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        QCOMPARE(m_baixas->count(), 1);
    }

    // O que não ficou gravado não passa: a anotação "ignorado_teste" ou "sem_aberto", a situação da cobrança
    // paga e a devolução anotada que falham não deixam nada pela metade, não avisam, e prendem o cursor no
    // pagamento; a busca seguinte (sem a falha) grava tudo, uma vez
    void registroQueNaoGravaPrendeOCursor_data()
    {
        // caso is also the status expected at the end, except for the refund. gatilho is the
        // middle of a CREATE TRIGGER statement: it names the write that will be refused.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("ignorado_teste") << "ignorado_teste"
                                        << "BEFORE INSERT ON recebimento_pagamentos WHEN NEW.situacao = 'ignorado_teste'";
        QTest::newRow("sem_aberto") << "sem_aberto" << "BEFORE INSERT ON recebimento_pagamentos WHEN NEW.situacao = 'sem_aberto'";
        // The note would be accepted here, but closing the charge is refused; the note must then
        // be undone with it.
        QTest::newRow("cobrança sem nada aberto") << "sem_aberto" << "BEFORE UPDATE ON recebimento_cobrancas";
        QTest::newRow("cobrança da baixa") << "baixado" << "BEFORE UPDATE ON recebimento_cobrancas";
        QTest::newRow("devolução") << "devolucao" << "BEFORE UPDATE ON recebimento_pagamentos";
    }
    void registroQueNaoGravaPrendeOCursor()
    {
        QFETCH(QString, caso);
        QFETCH(QString, gatilho);
        const int id = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        // Marks the only item as paid so that the payment finds nothing open.
        if (caso == QLatin1String("sem_aberto"))
            BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago' WHERE id = ?"), {id});
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-5', '2026-03', 30000, 'k1', 'cP1', 'ATIVA')"));
        QJsonObject p = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000);
        if (caso == QLatin1String("ignorado_teste"))
            p.insert(QStringLiteral("ambiente"), QStringLiteral("sandbox"));
        // A refund needs a payment that is already noted. It is settled in a normal search first,
        // then the cursor is set back to the start and the payment is listed again with 30.00
        // refunded.
        if (caso == QLatin1String("devolucao")) {
            m_paginas.insert(kInicial, pagina({p}));
            QCOMPARE(buscar(), 1);
            QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
            CfgApp::salvar(QStringLiteral("recebimentos_desde"), kInicial);
            p.insert(QStringLiteral("devolvido_centavos"), 3000);
            m_avisos->clear();
        }
        const QString preso = p.value(QStringLiteral("registrado_em")).toString();
        m_paginas.insert(kInicial, pagina({p}));
        m_paginas.insert(preso, pagina({p}));
        // Taken after the preparation, so in the refund case it already contains the settled item.
        const QString antes = livro();
        // Already 1 in the refund case, because of the search that prepared it; comparing with
        // this value instead of 0 serves all the rows.
        const int baixasAntes = int(m_baixas->count());
        // Created only now, so the preparing search could still write. QVERIFY matters here: a
        // mistyped trigger would fail to be created and the test would be checking an ordinary
        // search.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
        QCOMPARE(buscar(), 1);
        QCOMPARE(livro(), antes);
        // A warning for something that was not stored would be repeated by the next search, so it
        // has to wait until the write succeeds.
        QCOMPARE(avisos(), QStringList());
        QCOMPARE(int(m_baixas->count()), baixasAntes);
        QCOMPARE(cursor(), preso);
        if (caso == QLatin1String("devolucao")) {
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos")).toLongLong(), 0LL);
        } else {
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos")), 0);
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("ATIVA"));
        }

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        // Asks again from the held cursor, finds the same payment and this time may write
        // everything.
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursor(), kProximo);
        if (caso == QLatin1String("devolucao")) {
            QCOMPARE(avisos().size(), 1);
            QVERIFY2(avisos().at(0).contains(QStringLiteral("R$ 30,00 DEVOLVIDOS")), qPrintable(avisos().at(0)));
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos")).toLongLong(), 3000LL);
            return;
        }
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), caso);
        // An ignored test payment does not close the charge; the other statuses reached here do.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(),
                 caso == QLatin1String("ignorado_teste") ? QStringLiteral("ATIVA") : QStringLiteral("CONCLUIDA"));
        QCOMPARE(avisos().size(), caso == QLatin1String("sem_aberto") ? 1 : 0);
        QCOMPARE(int(m_baixas->count()), caso == QLatin1String("baixado") ? 1 : 0);
        if (caso == QLatin1String("ignorado_teste"))
            QCOMPARE(livro(), antes);
        else
            QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("pago"));
    }

    // O contrato de outro computador, com id acima de 2^31: a referência dele acha o que está em aberto; os dias
    // de atraso que não são um inteiro de 64 bits contam como 0 (e não como um número qualquer)
    void referenciaDe64Bits()
    {
        // 4294967297 is 2^32 + 1, which becomes 1 when cut to 32 bits. The second item belongs to
        // contract 1 to catch exactly that. The rows are inserted directly because lancamento()
        // reads the number with toInt().
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                                        "descricao, valor, vencimento, situacao) VALUES ('2026-03', 1, 9, 4294967297, 0, 'aluguel', "
                                        "'Aluguel', 300, '2026-03-10', 'aberto')"));
        const int id = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM lancamentos")).toInt();
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                                        "descricao, valor, vencimento, situacao) VALUES ('2026-03', 1, 9, 1, 0, 'aluguel', "
                                        "'Aluguel', 300, '2026-03-10', 'aberto')"));
        const int doUm = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM lancamentos")).toInt();
        // 315.00 is the 300.00 of the item plus 10.00 and 5.00 of charges, so it closes the item
        // with nothing left over.
        m_paginas.insert(kInicial, pagina({comEncargos(pagamento(QStringLiteral("P1"), QStringLiteral("C-4294967297"), 31500), 1000,
                                                       500, 0)}));
        // comEncargos() takes the days as an int, so the payment is taken back out of the page and
        // the field replaced by 1.3e23, which no 64-bit integer can hold.
        QJsonObject p = m_paginas.value(kInicial).value(QStringLiteral("pagamentos")).toArray().at(0).toObject();
        QJsonObject encargos = p.value(QStringLiteral("encargos")).toObject();
        encargos.insert(QStringLiteral("dias_atraso"), 1.3e23);
        p.insert(QStringLiteral("encargos"), encargos);
        m_paginas.insert(kInicial, pagina({p}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        QCOMPARE(coluna("situacao", id).toString(), QStringLiteral("pago"));
        QCOMPARE(coluna("valor_pago", id).toDouble(), 315.0);
        // Contract 1 must stay open; if it were paid, the reference would have been truncated.
        QCOMPARE(coluna("situacao", doUm).toString(), QStringLiteral("aberto"));
        QCOMPARE(avisos(), QStringList());
        QCOMPARE(m_baixas->count(), 1);
        // The bad number of days becomes 0 and costs nothing else: the fee and interest are still
        // accepted and shown.
        QCOMPARE(m_baixas->at(0).at(2).toStringList().value(0),
                 QStringLiteral("Maria Souza — R$ 315,00, pago em %1 (com multa e juros: R$ 15,00, 0 dias de atraso)").arg(dataBr(kPagoEm)));
    }

    // Sem registrado_em a falha não prende o cursor: o usuário é avisado já, e o pagamento fica "falhou"
    void falhaSemRegistro()
    {
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_restante BEFORE INSERT ON lancamentos "
                                        "BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"));
        // Without registrado_em there is no point at which to hold the cursor and no later search
        // that would surely list the payment again. It is given up at the first failure instead of
        // the third.
        m_paginas.insert(kInicial, pagina({com(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 20000),
                                               QStringLiteral("registrado_em"), QJsonValue::Undefined)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("falhou"));
        QCOMPARE(avisos(), QStringList{kTextoFalhou.arg(QStringLiteral("200,00"), QStringLiteral("Maria Souza"), dataBr(kPagoEm), QString())});
        QCOMPARE(cursor(), kProximo);
    }

    // Sem registrado_em o pagamento não prende o cursor: quando a anotação dele não grava ("falhou", "ignorado_teste",
    // a devolução), a página inteira volta (nem a baixa do outro pagamento fica) e o cursor fica onde estava; a busca
    // seguinte pede a página de novo e anota
    void semRegistroQueNaoAnotaVoltaAPagina_data()
    {
        // The refused write is the note of a payment that cannot hold the cursor. Going past the
        // page would lose it, so the only way to keep it is to undo the page.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("falhou") << "falhou" << "BEFORE INSERT ON recebimento_pagamentos WHEN NEW.situacao = 'falhou'";
        QTest::newRow("ignorado_teste") << "ignorado_teste"
                                        << "BEFORE INSERT ON recebimento_pagamentos WHEN NEW.situacao = 'ignorado_teste'";
        QTest::newRow("devolução") << "devolucao" << "BEFORE UPDATE ON recebimento_pagamentos";
    }
    void semRegistroQueNaoAnotaVoltaAPagina()
    {
        QFETCH(QString, caso);
        QFETCH(QString, gatilho);
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"));
        const int outro = lancamento(QStringLiteral("C-7"), QStringLiteral("aluguel"), 100, QStringLiteral("2026-03-10"));
        // 200.00 leaves a remainder and so can be made to fail; the other cases use 250.00, which
        // covers the item exactly.
        QJsonObject p = com(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), caso == QLatin1String("falhou") ? 20000 : 25000),
                            QStringLiteral("registrado_em"), QJsonValue::Undefined);
        // This trigger stays for the whole test. It makes the payment itself fail, while the one
        // created later refuses the note about that failure; after the second is dropped, the note
        // "falhou" can be written.
        if (caso == QLatin1String("falhou"))
            BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_restante BEFORE INSERT ON lancamentos "
                                            "BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"));
        if (caso == QLatin1String("ignorado_teste"))
            p.insert(QStringLiteral("ambiente"), QStringLiteral("sandbox"));
        // Settles the payment first and sets the cursor back, so the next listing differs only by
        // the refund.
        if (caso == QLatin1String("devolucao")) {
            m_paginas.insert(kInicial, pagina({p}));
            QCOMPARE(buscar(), 1);
            QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
            QVERIFY(CfgApp::salvar(QStringLiteral("recebimentos_desde"), kInicial));
            p.insert(QStringLiteral("devolvido_centavos"), 3000);
            m_avisos->clear();
        }
        const int baixasAntes = int(m_baixas->count());
        // Empty in the first two cases and kInicial in the refund case, where it was saved by
        // hand; both lead the next search to the same page.
        const QString cursorAntes = cursor();
        // P2 is sound and would be settled alone. It is here to show that undoing the page takes
        // it back too.
        m_paginas.insert(kInicial, pagina({p, pagamento(QStringLiteral("P2"), QStringLiteral("C-7"), 10000)}));
        const QString antes = livro();
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursor(), cursorAntes);
        QCOMPARE(livro(), antes);
        QCOMPARE(coluna("situacao", outro).toString(), QStringLiteral("aberto"));
        // No note for P2 either; if one had stayed, the next search would take it as done and its
        // item would remain open.
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P2")), QString());
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), caso == QLatin1String("devolucao") ? QStringLiteral("baixado") : QString());
        QCOMPARE(avisos(), QStringList());
        QCOMPARE(int(m_baixas->count()), baixasAntes);
        QVERIFY2(temNoLog(QStringLiteral("[Recebimentos] gravar a página dos pagamentos:")),
                 qPrintable(CapturaDeLog::mensagens().join(QLatin1Char('\n'))));

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursor(), kProximo);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), caso == QLatin1String("devolucao") ? QStringLiteral("baixado") : caso);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P2")), QStringLiteral("baixado"));
        QCOMPARE(coluna("situacao", outro).toString(), QStringLiteral("pago"));
        // One warning for the failure or the refund, and none for the ignored test payment. The
        // undone page must not have added another.
        QCOMPARE(avisos().size(), caso == QLatin1String("ignorado_teste") ? 0 : 1);
        if (caso == QLatin1String("devolucao"))
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos WHERE pagamento_id = 'P1'"))
                         .toLongLong(),
                     3000LL);
    }

    // Uma emissão de baixasFeitas por busca, com as baixas de todas as páginas
    void umAvisoDeBaixasPorBusca()
    {
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        // An amount above one thousand, so the thousands separator in the text, 1.450,50, is
        // checked as well.
        lancamento(QStringLiteral("U-6"), QStringLiteral("condominio"), 1450.5, QStringLiteral("2026-03-10"));
        QJsonArray primeira;
        // 499 test payments plus one real one make a page of exactly 500, which is what makes the
        // search ask for the next page.
        for (int i = 0; i < 499; ++i)
            primeira.append(com(pagamento(QStringLiteral("T%1").arg(i), QStringLiteral("C-5"), 100), QStringLiteral("ambiente"),
                                QStringLiteral("sandbox")));
        primeira.append(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000));
        m_paginas.insert(kInicial, pagina(primeira, kProximo));
        m_paginas.insert(kProximo, pagina({pagamento(QStringLiteral("P2"), QStringLiteral("U-6"), 145050)}, QStringLiteral("2026-04-01T00:00:00.000Z")));
        QCOMPARE(buscar(), 2);
        QCOMPARE(m_baixas->count(), 1);
        // Counts the payments settled across the two pages and leaves out the 499 that were only
        // noted.
        QCOMPARE(m_baixas->at(0).at(0).toInt(), 2);
        QCOMPARE(m_baixas->at(0).at(2).toStringList(),
                 (QStringList{QStringLiteral("Maria Souza — R$ 300,00, pago em %1").arg(dataBr(kPagoEm)),
                              QStringLiteral("Maria Souza — R$ 1.450,50, pago em %1").arg(dataBr(kPagoEm))}));
        QCOMPARE(cursor(), QStringLiteral("2026-04-01T00:00:00.000Z"));
    }

    // A página cuja transação não fica gravada (o COMMIT falha): nada dela fica no banco nem é contado para fora
    // (nem baixa, nem aviso, nem falha contada), o cursor fica no começo dela e o registro diz por quê; a página
    // de antes fica. Na busca seguinte a página é feita inteira, com os avisos e a falha contada.
    void paginaQueNaoGrava()
    {
        const int c5 = lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        const int c7 = lancamento(QStringLiteral("C-7"), QStringLiteral("aluguel"), 100, QStringLiteral("2026-03-10"));
        const int c8 = lancamento(QStringLiteral("C-8"), QStringLiteral("aluguel"), 250, QStringLiteral("2026-03-10"));
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-7', '2026-03', 10000, 'k7', 'cP2', 'ATIVA')"));
        // P0 is already noted as settled with nothing refunded, so when the page lists it with
        // 10.00 refunded the only work left is to update the note and warn.
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_pagamentos (pagamento_id, referencia, competencia, valor_centavos, "
                                        "devolvido_centavos, situacao, pago_em) VALUES ('P0', 'C-9', '2026-03', 5000, 0, 'baixado', ?)"),
                         {kPagoEm});
        // O COMMIT falha: uma restrição adiada quebrada quando um lançamento do contrato 7 fica pago
        BancoTeste::exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Stays empty, so any row that points to it breaks the foreign key.
        BancoTeste::exec(QStringLiteral("CREATE TABLE teste_pai (id INTEGER PRIMARY KEY)"));
        // The deferred constraint is checked at COMMIT and not at the insert. The statements of
        // the page all succeed and only the commit is refused, which a RAISE(ABORT) trigger could
        // not reproduce.
        BancoTeste::exec(QStringLiteral("CREATE TABLE teste_filho (id_pai INTEGER REFERENCES teste_pai(id) DEFERRABLE INITIALLY DEFERRED)"));
        // Limited to contract 7, which appears only on the second page, so the first page can
        // still commit.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_commit_recusado AFTER UPDATE ON lancamentos WHEN NEW.id_contrato = 7 "
                                        "AND NEW.situacao = 'pago' BEGIN INSERT INTO teste_filho VALUES (1); END"));
        // Makes P3 fail on its own, since 200.00 for 250.00 needs a remainder. The second page
        // thus holds a refund, a good payment and a failure, each with something to report.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_sem_restante BEFORE INSERT ON lancamentos "
                                        "WHEN NEW.descricao LIKE '%(restante)' BEGIN SELECT RAISE(ABORT, 'restante recusado'); END"));

        QJsonArray primeira;
        for (int i = 0; i < 499; ++i)
            primeira.append(com(pagamento(QStringLiteral("T%1").arg(i), QStringLiteral("C-5"), 100), QStringLiteral("ambiente"),
                                QStringLiteral("sandbox")));
        primeira.append(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000));
        const QJsonObject falha = pagamento(QStringLiteral("P3"), QStringLiteral("C-8"), 20000);
        m_paginas.insert(kInicial, pagina(primeira, kProximo));
        m_paginas.insert(kProximo, pagina({com(pagamento(QStringLiteral("P0"), QStringLiteral("C-9"), 5000), QStringLiteral("devolvido_centavos"), 1000),
                                           pagamento(QStringLiteral("P2"), QStringLiteral("C-7"), 10000), falha},
                                          QStringLiteral("2026-04-01T00:00:00.000Z")));

        // The full first page leads to the second request, and the refused commit ends the search
        // there.
        QCOMPARE(buscar(), 2);
        // A primeira página ficou e é contada
        QCOMPARE(coluna("situacao", c5).toString(), QStringLiteral("pago"));
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        QCOMPARE(m_baixas->count(), 1);
        QCOMPARE(m_baixas->at(0).at(0).toInt(), 1);
        QCOMPARE(m_baixas->at(0).at(2).toStringList(),
                 QStringList{QStringLiteral("Maria Souza — R$ 300,00, pago em %1").arg(dataBr(kPagoEm))});
        // Da segunda nada
        QCOMPARE(coluna("situacao", c7).toString(), QStringLiteral("aberto"));
        QCOMPARE(coluna("valor", c8).toDouble(), 250.0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), 3);
        // The row inserted by the trigger is gone, so the transaction was really rolled back and
        // not left open.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM teste_filho")), 0);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P2")), QString());
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P3")), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos WHERE pagamento_id = 'P0'")).toInt(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("ATIVA"));
        QCOMPARE(avisos(), QStringList());
        // The failure of P3 must not be counted either; the page will be done again, and counting
        // it now would bring the payment closer to being given up.
        QVERIFY(CfgApp::valor(QStringLiteral("recebimentos_falhas")).isEmpty());
        // The cursor stored with the first page remains, so the next search asks only for the
        // second.
        QCOMPARE(cursor(), kProximo);
        // The end of the text is SQLite's own message, so the log tells the cause and not just
        // that the page was lost.
        QVERIFY2(temNoLog(QStringLiteral("[Recebimentos] gravar a página dos pagamentos: FOREIGN KEY constraint failed")),
                 qPrintable(CapturaDeLog::mensagens().join(QLatin1Char('\n'))));

        // Com o banco de volta, a página inteira
        BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_commit_recusado"));
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursoresPedidos().last(), kProximo);
        QCOMPARE(coluna("situacao", c7).toString(), QStringLiteral("pago"));
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P2")), QStringLiteral("baixado"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("CONCLUIDA"));
        // One emission from each of the two searches. The second counts only P2, since P1 was
        // reported before.
        QCOMPARE(m_baixas->count(), 2);
        QCOMPARE(m_baixas->at(1).at(0).toInt(), 1);
        QCOMPARE(avisos().size(), 1);
        QVERIFY2(avisos().at(0).contains(QStringLiteral("teve R$ 10,00 DEVOLVIDOS")), qPrintable(avisos().at(0)));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos WHERE pagamento_id = 'P0'")).toInt(), 1000);
        QCOMPARE(coluna("valor", c8).toDouble(), 250.0);
        // The count is 1 although P3 has now been tried in two searches: only the page that was
        // stored counts.
        QCOMPARE(QJsonDocument::fromJson(CfgApp::valor(QStringLiteral("recebimentos_falhas")).toUtf8()).object().value(QStringLiteral("P3")).toInt(), 1);
        // With the page stored, the usual rule applies again and the cursor is held at the payment
        // that failed.
        QCOMPARE(cursor(), falha.value(QStringLiteral("registrado_em")).toString());
    }

    // Respostas e pagamentos que não servem: o livro intacto, e cada um termina num registro, numa anotação ou
    // num aviso
    void entradaRuim_data()
    {
        // An empty cursorFinal means the answer as a whole was unusable and will be asked for
        // again. With kProximo the page was accepted and only the payment in it was bad, so the
        // search moves on.
        QTest::addColumn<QByteArray>("corpo"); // a página inteira, como vem
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cursorFinal");
        QTest::addColumn<QString>("log");            // vazio: nada a conferir
        QTest::addColumn<QString>("pagamentoId");    // o que fica anotado (vazio: nada)
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("aviso");          // trecho do aviso (vazio: nenhum)

        // Serialises to bytes because the body is sent raw, so that rows such as the first one can
        // hold something that is not JSON.
        const auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
        const QJsonObject p = pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000);
        QTest::newRow("não é JSON") << QByteArray("isto não é json") << 200 << "" << "não traz a lista dos pagamentos" << "" << "" << "";
        QTest::newRow("lista que não é lista") << json(QJsonObject{{"pagamentos", QJsonObject{}}, {"proximo_desde", kProximo}}) << 200
                                               << "" << "não traz a lista dos pagamentos" << "" << "" << "";
        // The null QString makes pagina() leave the key out.
        QTest::newRow("sem proximo_desde") << json(pagina({}, QString())) << 200 << "" << "sem proximo_desde" << "" << "" << "";
        QTest::newRow("erro do serviço") << json(QJsonObject{{"erro", "erro_que_o_programa_nao_conhece"}}) << 400 << ""
                                         << "[Recebimentos] buscar os pagamentos: Erro no servidor" << "" << "" << "";
        // Without an id there is nothing to file a note under or to recognise the payment by
        // later, so the log line is the only trace.
        QTest::newRow("sem pagamento_id") << json(pagina({com(p, "pagamento_id", QJsonValue::Undefined)})) << 200 << kProximo
                                          << "pagamento sem pagamento_id" << "" << "" << "";
        QTest::newRow("pagamento_id vazio") << json(pagina({com(p, "pagamento_id", "")})) << 200 << kProximo
                                            << "pagamento sem pagamento_id" << "" << "" << "";
        QTest::newRow("item que não é objeto") << json(pagina({QJsonValue(7)})) << 200 << kProximo << "não é um pagamento" << "" << "" << "";
        // Invalid data will not improve by asking again. The payment is noted as "falhou" and the
        // user warned in the first search, without the three tries given to a failed write,
        // although registrado_em is present.
        QTest::newRow("valor negativo") << json(pagina({com(p, "valor_centavos", -30000)})) << 200 << kProximo << "valores inválidos"
                                        << "P1" << "falhou" << "Não deu para fazer a baixa automática";
        QTest::newRow("valor que não é número") << json(pagina({com(p, "valor_centavos", "trezentos")})) << 200 << kProximo
                                                << "valores inválidos" << "P1" << "falhou" << "Não deu para fazer a baixa automática";
        // 300.5 cents is refused and not rounded, since an amount in cents has to be a whole
        // number.
        QTest::newRow("centavos quebrados") << json(pagina({com(p, "valor_centavos", 300.5)})) << 200 << kProximo << "valores inválidos"
                                            << "P1" << "falhou" << "Não deu para fazer a baixa automática";
        QTest::newRow("multa negativa") << json(pagina({comEncargos(p, -100, 0, 3)})) << 200 << kProximo << "valores inválidos" << "P1"
                                        << "falhou" << "Não deu para fazer a baixa automática";
        // The warning repeats the date as it came, because it could not be converted; this is the
        // only hint the user gets to find the payment at the bank.
        QTest::newRow("data que não se lê") << json(pagina({com(p, "pago_em", "12/03/2026")})) << 200 << kProximo
                                            << "data do pagamento inválida" << "P1" << "falhou" << "(pago em 12/03/2026)";
        QTest::newRow("sem data") << json(pagina({com(p, "pago_em", QJsonValue::Undefined)})) << 200 << kProximo
                                  << "data do pagamento inválida" << "P1" << "falhou" << "(pago em data desconhecida)";
        // The text "C-5" in place of the object is not taken as a reference, even though contract
        // 5 has an open item; the payment ends up as one with nothing open.
        QTest::newRow("referência que não é objeto") << json(pagina({com(p, "referencia", "C-5")})) << 200 << kProximo << "" << "P1"
                                                     << "sem_aberto" << "mas não há nada em aberto";
        // O número da referência com um NUL no meio não é o contrato dos dígitos antes dele
        const QJsonObject comNul{{QStringLiteral("id_paciente"), QString::fromUtf8("C-5\0" "9", 5)},
                                 {QStringLiteral("competencia"), QStringLiteral("2026-03")}};
        // The length of 5 is given to fromUtf8 so that the text keeps the NUL and the 9 after it.
        // Read only up to the NUL it would be "C-5" and would pay the open item inserted by the
        // test.
        QTest::newRow("referência com NUL no número") << json(pagina({com(p, "referencia", comNul)})) << 200 << kProximo << "" << "P1"
                                                      << "sem_aberto" << "mas não há nada em aberto";
    }
    void entradaRuim()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        QFETCH(QString, cursorFinal);
        QFETCH(QString, log);
        QFETCH(QString, pagamentoId);
        QFETCH(QString, situacao);
        QFETCH(QString, aviso);
        // An open item that matches the base payment exactly, so a bad value let through would
        // show as a change in the ledger.
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        const QString antes = livro();
        // Replaces the route of init() with a fixed status and body, served whatever the cursor
        // asked for.
        m_api->rotaBruta("GET", kPagamentos, status, corpo, "application/json");
        QCOMPARE(buscar(), 1);
        QCOMPARE(livro(), antes);
        QCOMPARE(cursor(), cursorFinal);
        if (!log.isEmpty())
            QVERIFY2(temNoLog(log), qPrintable(CapturaDeLog::mensagens().join(QLatin1Char('\n'))));
        // A payment with a usable id leaves exactly one note; the other cases leave none.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos")), pagamentoId.isEmpty() ? 0 : 1);
        if (!pagamentoId.isEmpty())
            QCOMPARE(situacaoDoPagamento(pagamentoId), situacao);
        QCOMPARE(m_baixas->count(), 0);
        if (aviso.isEmpty()) {
            QCOMPARE(avisos(), QStringList());
        } else {
            QCOMPARE(avisos().size(), 1);
            QVERIFY2(avisos().at(0).contains(aviso), qPrintable(avisos().at(0)));
        }
    }

    // Sem resposta nenhuma: a busca termina calada e o cursor fica
    void semResposta()
    {
        // The server accepts the connection and closes it without answering, so the search sees a
        // network failure and not an HTTP status.
        m_api->fecharSemResponder(true);
        QCOMPARE(buscar() >= 1, true);
        QCOMPARE(cursor(), QString());
        // Being offline is an ordinary situation, so no message with the prefix of this module may
        // appear in the log.
        for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
            QVERIFY2(!m.contains(QStringLiteral("[Recebimentos]")), qPrintable(m));
        m_api->fecharSemResponder(false);
        // The first page is filed under kInicial again because the failed search stored no cursor.
        // Getting it also shows that the failure did not leave the search marked as running.
        m_paginas.insert(kInicial, pagina({}, kProximo));
        QCOMPARE(buscar(), 1);
        QCOMPARE(cursor(), kProximo);
    }

    // Ids em número viram texto: o pagamento anotado e a cobrança concluída
    void idsEmNumero()
    {
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        // The charge id is stored as the text 678 while the payment carries the number 678; the
        // charge is closed only if the number is turned into the same text.
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia, "
                                        "cobranca_id, status) VALUES ('C-5', '2026-03', 30000, 'k1', '678', 'ATIVA')"));
        QJsonObject p = pagamento(QStringLiteral("x"), QStringLiteral("C-5"), 30000);
        p.insert(QStringLiteral("pagamento_id"), 12345);
        p.insert(QStringLiteral("cobranca_id"), 678);
        m_paginas.insert(kInicial, pagina({p}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("12345")), QStringLiteral("baixado"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT cobranca_id FROM recebimento_pagamentos")).toString(), QStringLiteral("678"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QStringLiteral("CONCLUIDA"));
    }

    // Um pagamento sem cobrança não conclui as intenções ainda sem resposta
    void pagamentoSemCobrancaNaoMexeNasIntencoes()
    {
        lancamento(QStringLiteral("C-5"), QStringLiteral("aluguel"), 300, QStringLiteral("2026-03-10"));
        // This charge has no cobranca_id and no status: it was created but has no answer from the
        // service yet. A payment without a charge id must not match it through the missing value
        // on both sides.
        BancoTeste::exec(QStringLiteral("INSERT INTO recebimento_cobrancas (referencia, competencia, valor_centavos, idempotencia) "
                                        "VALUES ('C-9', '2026-03', 100, 'k1')"));
        m_paginas.insert(kInicial, pagina({com(pagamento(QStringLiteral("P1"), QStringLiteral("C-5"), 30000), QStringLiteral("cobranca_id"),
                                               QJsonValue::Undefined)}));
        QCOMPARE(buscar(), 1);
        QCOMPARE(situacaoDoPagamento(QStringLiteral("P1")), QStringLiteral("baixado"));
        // The status must still be empty; CONCLUIDA here would mean the charge was closed by a
        // payment for another contract.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT status FROM recebimento_cobrancas")).toString(), QString());
    }
};

// Generates main() with the Qt application object that the network classes and qWaitFor need. The
// include after it brings in the moc output, required because the class with Q_OBJECT is declared
// in a .cpp.
QTEST_MAIN(TstRecebimentosSync)
#include "tst_recebimentossync.moc"
