// Medição da baixa automática do PIX: uma busca de 10 páginas de 500 pagamentos, de ponta a ponta por um
// serviço falso local (127.0.0.1), cada pagamento contra um grupo do mês de dois lançamentos em aberto num livro
// de 600 mil lançamentos (um terço dos pagamentos divide o aluguel); a baixa de um pagamento ao lado de uma
// transação do sqlite3 puro que marca um lançamento pago; e valeBuscarPagamentos com 50 mil pagamentos e 20
// mil cobranças guardados.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_recebimentos
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/RecebimentosSync.h"
#include "recebimentos/RecebimentosTarvelo.h"
#include "suporte/FakeWebApi.h"

#include "comum/cofre/TokenNoCofre.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// kContratos has to stay a multiple of kPorPagina, because the division that gives the number of
// pages is whole: with 5,200 contracts there would still be 10 pages, 200 payments would be left
// out and baixas == kContratos would not hold.
constexpr int kContratos = 5000;   // um grupo do mês em aberto por contrato, um pagamento por grupo
constexpr int kMesesPagos = 118;   // 5.000 × (118 pagos + 2 em aberto) = 600.000 lançamentos
constexpr int kPorPagina = 500;
// Comes right after the paid months: 118 of them from 2016-05 end in 2026-02. The due dates,
// descriptions and payment dates below repeat this month as fixed text and have to change with it.
const QString kMes = QStringLiteral("2026-03");

// Binds by position from 0, so the list follows the order of the ? marks in a query already
// prepared. On failure it prints the SQL and the error, and the false lets the caller stop before
// its commit.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec()) {
        Medida::saida() << q.lastQuery() << ": " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

// O livro, em SQL puro: cada contrato com 118 meses de aluguel já pago e, no mês da busca, o aluguel (dia 10)
// e o condomínio (dia 5) em aberto, e a cobrança ativa no banco
bool montarLivro()
{
    // Yields 1 to kContratos. The .arg() calls further down apply to the literal beside them,
    // before the +, so their numbering starts again at %1; the %Y-%m of strftime is not a numbered
    // marker and passes through.
    const QString contratos = QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) ").arg(kContratos);
    // Each contract has a block of 120 ids: 118 paid months, then the open rent and the open fee.
    // Contract 2 has 121 to 238 paid, 239 and 240 open, so the blocks don't overlap. The charge of
    // 180000 cents is 1500 of rent plus 300 of condominium.
    const QStringList comandos = {
        contratos + QStringLiteral("INSERT INTO pessoas (id, nome) SELECT i, 'Inquilino ' || i FROM c"),
        contratos + QStringLiteral("INSERT INTO contratos (id, id_imovel) SELECT i, i FROM c"),
        contratos + QStringLiteral(", m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < %1) "
                                   "INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                                   "vencimento, situacao, pago_em, valor_pago, forma_pagamento) "
                                   "SELECT (i - 1) * %2 + k + 1, strftime('%Y-%m', date('2016-05-01', '+' || k || ' months')), i, i, i, "
                                   "'aluguel', 'Aluguel', 1500, date('2016-05-10', '+' || k || ' months'), 'pago', "
                                   "date('2016-05-10', '+' || k || ' months'), 1500, 'pix' FROM c, m")
                        .arg(kMesesPagos - 1)
                        .arg(kMesesPagos + 2),
        contratos + QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                                   "vencimento, situacao) SELECT (i - 1) * %1 + %2, '%3', i, i, i, 'aluguel', 'Aluguel 03/2026', 1500, "
                                   "'2026-03-10', 'aberto' FROM c")
                        .arg(kMesesPagos + 2)
                        .arg(kMesesPagos + 1)
                        .arg(kMes),
        contratos + QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                                   "vencimento, situacao) SELECT (i - 1) * %1 + %2, '%3', i, i, i, 'condominio', 'Condomínio 03/2026', "
                                   "300, '2026-03-05', 'aberto' FROM c")
                        .arg(kMesesPagos + 2)
                        .arg(kMesesPagos + 2)
                        .arg(kMes),
        contratos + QStringLiteral("INSERT INTO recebimento_cobrancas (id, referencia, competencia, valor_centavos, conta_id, ambiente, "
                                   "idempotencia, cobranca_id, status) SELECT i, 'C-' || i, '%1', 180000, '77', 'producao', "
                                   "'chave-' || i, 'cob-' || i, 'ATIVA' FROM c")
                        .arg(kMes),
        QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome, tipo, conta_servidor, padrao, ativo) "
                       "VALUES (0, 'Banco', 'automatica', '77', 1, 1)"),
    };
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction, so a command that fails leaves nothing committed.
    db.transaction();
    for (const QString &sql : comandos) {
        QSqlQuery q;
        if (!q.exec(sql)) {
            Medida::saida() << sql << ": " << q.lastError().text() << Qt::endl;
            return false;
        }
    }
    return db.commit();
}

// Os pagamentos do contrato i: o mês inteiro, ou (um em três) 100,00 a menos, que divide o aluguel
QJsonObject pagamento(int i)
{
    // Of the 5000, 1666 are multiples of 3 and pay 1700 of the 1800 open. The cob- and C- texts
    // below have to match the charges written by montarLivro.
    const qint64 valor = i % 3 == 0 ? 170000 : 180000;
    return QJsonObject{{QStringLiteral("pagamento_id"), QStringLiteral("pag-%1").arg(i)},
                       {QStringLiteral("cobranca_id"), QStringLiteral("cob-%1").arg(i)},
                       {QStringLiteral("valor_centavos"), valor},
                       {QStringLiteral("devolvido_centavos"), 0},
                       {QStringLiteral("ambiente"), QStringLiteral("producao")},
                       {QStringLiteral("pago_em"), QStringLiteral("2026-03-09T14:00:00.000Z")},
                       {QStringLiteral("registrado_em"), QStringLiteral("2026-03-09T14:00:%1.000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("referencia"), QJsonObject{{QStringLiteral("id_paciente"), QStringLiteral("C-%1").arg(i)},
                                                                  {QStringLiteral("competencia"), kMes}}}};
}

QString cursorDaPagina(int k)
{
    // Cursors are compared as exact text, so the minute has two digits: k = 3 gives 15:03. The
    // fixed text for k = 0 is what the first request has to carry in desde to receive payments.
    return k == 0 ? QStringLiteral("2026-01-01T00:00:00.000Z") : QStringLiteral("2026-03-09T15:%1:00.000Z").arg(k, 2, 10, QLatin1Char('0'));
}

// Os pedidos ainda vivos: a resposta é apagada depois da conclusão, e a próxima página é pedida dentro dela
class RedeContada : public QNetworkAccessManager
{
public:
    int vivos = 0;

protected:
    // A request counts from its creation until its reply is destroyed, not until it finishes. With
    // this as context, Qt drops the connection if the manager goes first, and the lambda doesn't
    // touch a dead counter.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &pedido, QIODevice *corpo) override
    {
        QNetworkReply *r = QNetworkAccessManager::createRequest(op, pedido, corpo);
        ++vivos;
        connect(r, &QObject::destroyed, this, [this]() { --vivos; });
        return r;
    }
};

// Returns -1 when the query fails or gives no row, so an error can't pass for a count of 0.
qint64 contar(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt chooses the platform plugin while QApplication is built, so a later qputenv would have no
    // effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    // The folder has to be set before inicializar, and setPath before the first QSettings, since
    // it doesn't change objects that already exist.
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montarLivro();
        Medida::figura(QStringLiteral("montar %1 lançamentos").arg(contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos"))),
                       t.nsecsElapsed() / 1000, ok ? QString() : QStringLiteral("(FALHOU)"));
        if (!ok)
            return 1;
        // ANALYZE runs as soon as the object is built, and after the load, so the planner's
        // statistics describe the full tables.
        QSqlQuery(QStringLiteral("ANALYZE"));
    }

    // O serviço falso: 10 páginas de 500, cada uma apontando para a seguinte
    FakeWebApi api;
    api.usarComoApi();
    QList<QByteArray> paginas;
    // Page k carries payments k * 500 + 1 to k * 500 + 500; k = 9 ends at 5000. The JSON is ready
    // before the clock starts, so building it isn't measured.
    for (int k = 0; k < kContratos / kPorPagina; ++k) {
        QJsonArray lista;
        for (int j = 1; j <= kPorPagina; ++j)
            lista.append(pagamento(k * kPorPagina + j));
        paginas << QJsonDocument(QJsonObject{{QStringLiteral("pagamentos"), lista},
                                             {QStringLiteral("proximo_desde"), cursorDaPagina(k + 1)}})
                       .toJson(QJsonDocument::Compact);
    }
    api.rota("GET", QStringLiteral("/v1/recebimentos/pagamentos"), [&paginas](const FakeWebApi::Pedido &p) {
        const QString desde = p.query().queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
        for (int k = 0; k < paginas.size(); ++k)
            if (desde == cursorDaPagina(k))
                return FakeWebApi::Resposta::bytes(200, paginas.at(k), "application/json");
        // A cursor that belongs to no page gets an empty list and comes back unchanged. The last
        // page points to cursorDaPagina(10), which falls here.
        return FakeWebApi::Resposta::bytes(200, QByteArray("{\"pagamentos\": [], \"proximo_desde\": \"") + desde.toUtf8() + "\"}",
                                           "application/json");
    });
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), pasta.path(), [] { return QStringLiteral("tok-medida"); }, {});
    RecebimentosTarvelo::configurar();

    RedeContada rede;
    int baixas = 0;
    QEventLoop laco;
    QObject::connect(RecebimentosSync::notificador(), &RecebimentosSync::Notificador::baixasFeitas, &laco,
                     [&](int quantidade, bool, const QStringList &) {
                         baixas = quantidade;
                         laco.quit();
                     });
    // Without the signal the loop ends after 120 s with baixas at 0, and the result reads ACIMA
    // whatever the time.
    QTimer::singleShot(120000, &laco, &QEventLoop::quit);
    QElapsedTimer total;
    total.start();
    RecebimentosSync::sincronizar(&rede);
    laco.exec();
    const qint64 busca = total.nsecsElapsed() / 1000;
    const qint64 divididos = contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE descricao LIKE '%(restante)'"));
    // busca is in microseconds, so 3000000 is the 3000 ms target. The page figure counts the
    // requests received, and would include one answered with an empty list.
    Medida::figura(QStringLiteral("busca de %1 páginas, %2 baixas").arg(api.pedidos().size()).arg(baixas), busca,
                   QStringLiteral("%1 divididos · alvo 3000 ms: %2")
                       .arg(divididos)
                       .arg(busca <= 3000000 && baixas == kContratos ? QStringLiteral("ok") : QStringLiteral("ACIMA")));

    // A mesma busca outra vez: os 5.000 já anotados (a rede, o JSON e a leitura de cada um, sem baixa)
    CfgApp::salvar(QStringLiteral("recebimentos_desde"), QString());
    QElapsedTimer denovo;
    denovo.start();
    // No baixa is expected, so there is no signal to wait for. Because the next request is created
    // before the previous reply is destroyed, vivos stays above 0 between pages; the first request
    // has to exist by the time sincronizar returns.
    RecebimentosSync::sincronizar(&rede);
    while (rede.vivos > 0 && denovo.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const qint64 soBusca = denovo.nsecsElapsed() / 1000;
    Medida::figura(QStringLiteral("a mesma busca, tudo já anotado"), soBusca);

    // A baixa por pagamento, ao lado da transação mínima do sqlite3 puro: marcar um lançamento pago
    const qint64 porPagamento = busca / kContratos;
    // The repeat costs the network and the reading, so the difference is the baixa: 2500000 and
    // 500000 µs give 500 µs per payment with the search and 400 without. The max gives 0 when the
    // repeat is the slower of the two.
    const qint64 baixaSemBusca = std::max<qint64>(0, busca - soBusca) / kContratos;
    {
        const Medida::Sqlite banco(DbLocal::caminhoDb(), false);
        // synchronous belongs to the connection, not to the file, so this new connection has to
        // set it for itself; it weighs on the cost of each COMMIT below.
        sqlite3_exec(banco.db(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(banco.db(),
                           "UPDATE lancamentos SET situacao = 'pago', pago_em = '2026-03-09', valor_pago = 300, "
                           "forma_pagamento = 'pix_auto' WHERE id = ? AND situacao = 'aberto'",
                           -1, &st, nullptr);
        // Os lançamentos em aberto que sobraram (os restantes), um por transação
        QList<qint64> ids;
        QSqlQuery q(QStringLiteral("SELECT id FROM lancamentos WHERE situacao = 'aberto'"));
        while (q.next())
            ids << q.value(0).toLongLong();
        QElapsedTimer t;
        t.start();
        for (qint64 id : std::as_const(ids)) {
            sqlite3_exec(banco.db(), "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(st, 1, id);
            sqlite3_step(st);
            // Without the reset the next bind would be refused, since SQLite takes no new values
            // on a statement that was stepped and not reset.
            sqlite3_reset(st);
            sqlite3_exec(banco.db(), "COMMIT", nullptr, nullptr, nullptr);
        }
        // Mean per transaction. With no open lançamento it is 0, without dividing by zero, and the
        // max below hands comparar 1 in its place.
        const qint64 piso = ids.isEmpty() ? 0 : t.nsecsElapsed() / 1000 / ids.size();
        sqlite3_finalize(st);
        const auto linha = [piso](const QString &nome, qint64 us) {
            Medida::comparar(nome, us, std::max<qint64>(piso, 1), 5);
            Medida::figura(QStringLiteral("  alvo 1 ms"), us, us <= 1000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
        };
        Medida::saida() << "por pagamento: " << porPagamento << " µs com a busca, " << baixaSemBusca
                        << " µs sem a rede e a leitura; piso " << piso << " µs (" << ids.size() << " transações)" << Qt::endl;
        linha(QStringLiteral("baixa por pagamento, com a busca"), porPagamento);
        linha(QStringLiteral("baixa por pagamento, sem a rede e a leitura"), baixaSemBusca);
    }

    // Vale buscar? O pior caso (nada vale: as três consultas rodam) com 50 mil pagamentos e 20 mil cobranças
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        // These updates retire what the earlier steps left current: the active account, the ATIVA
        // charges and the payments of March. Any of them could bring an early yes and spare the
        // remaining queries.
        QSqlQuery(QStringLiteral("UPDATE contas_recebimento SET ativo = 0"));
        QSqlQuery(QStringLiteral("UPDATE recebimento_cobrancas SET status = 'CONCLUIDA'"));
        QSqlQuery(QStringLiteral("UPDATE recebimento_pagamentos SET pago_em = '2025-06-01T12:00:00.000Z'"));
        QSqlQuery c, p;
        c.prepare(QStringLiteral("INSERT INTO recebimento_cobrancas (id, referencia, competencia, valor_centavos, idempotencia, "
                                 "cobranca_id, status) VALUES (?, 'C-1', '2025-01', 100, ?, ?, ?)"));
        p.prepare(QStringLiteral("INSERT INTO recebimento_pagamentos (pagamento_id, situacao, pago_em) VALUES (?, ?, ?)"));
        // Ids go on from 5001, after the charges of montarLivro, and bring the table to 20000. Odd
        // ones are CONCLUIDA and even ones CANCELADA, so none is ATIVA.
        for (int i = kContratos + 1; i <= 20000; ++i)
            if (!exec(c, {i, QStringLiteral("velha-%1").arg(i), QStringLiteral("v%1").arg(i),
                          i % 2 ? QStringLiteral("CONCLUIDA") : QStringLiteral("CANCELADA")}))
                return 1;
        const QDateTime hoje = QDateTime::currentDateTimeUtc();
        // Adds 45000 to the payments recorded by the search, 50000 in total when it recorded its
        // 5000. The age is 100 days plus i % 300: i = 5001 is 301 days old, and the range goes
        // from 100 to 399.
        for (int i = kContratos + 1; i <= 50000; ++i)
            if (!exec(p, {QStringLiteral("antigo-%1").arg(i), i % 5 ? QStringLiteral("baixado") : QStringLiteral("sem_aberto"),
                          hoje.addDays(-100 - i % 300).toString(Qt::ISODateWithMs)}))
                return 1;
        db.commit();
        QSqlQuery(QStringLiteral("ANALYZE"));
        const qint64 cobrancas = contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_cobrancas"));
        const qint64 pagamentos = contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos"));
        bool vale = true;
        // A sample is 100 calls, divided by 100 afterwards, so a call of a few microseconds isn't
        // lost in the clock's rounding. The ok also asks for a no: a quick yes would not be the
        // worst case, and vale starts as true for the same reason.
        const qint64 us = Medida::melhorUs([&vale] {
            for (int i = 0; i < 100; ++i)
                vale = RecebimentosLocal::valeBuscarPagamentos();
        }) / 100;
        Medida::figura(QStringLiteral("valeBuscarPagamentos (%1 pagamentos, %2 cobranças)").arg(pagamentos).arg(cobrancas), us,
                       QStringLiteral("%1 µs, %2 · alvo 2 ms: %3")
                           .arg(us)
                           .arg(vale ? QStringLiteral("vale") : QStringLiteral("não vale"))
                           .arg(us <= 2000 && !vale ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    }
    return 0;
}
