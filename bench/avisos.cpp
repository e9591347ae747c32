// Medição dos avisos: a regra do vencimento (Avisos::pendentes) sobre um livro de 600 mil lançamentos com 15 mil
// grupos em aberto (5 mil contratos e 10 mil cotas), 2 mil deles vencendo hoje, ao lado da consulta agrupada sozinha
// pelo sqlite3 puro; e problemas(30) e historico(500) sobre 600 mil linhas do registro com 5 mil falhas recentes,
// ao lado das mesmas consultas pelo sqlite3 puro.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_avisos
#include "avisos/Avisos.h"
#include "banco/DbLocal.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

constexpr int kGrupos = 15000;   // 1..5000 contratos, 5001..15000 cotas
constexpr int kContratos = 5000;
// The paid months start at 2023-01 and the 38th is 2026-02, so they stop just before 2026-03, the
// month of the open entries.
constexpr int kPagosPorGrupo = 38; // 15.000 × (38 pagos + 2 em aberto) = 600.000 lançamentos
// The dates in the data are laid out around this fixed instant, so the result does not depend on
// the day the benchmark runs: the 12th is two days ahead and the control rows of March 8 are two
// days back.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(10, 0, 0));

// O grupo g: lembrete (1..1000, vence dia 12), cobrança sem controle (1001..2000), cobrança já feita há 2 dias
// (2001..5000), cotas que vencem dia 25 (5001..15000)
bool montarLivro()
{
    // Prefix shared by most commands: c yields the numbers 1 to kGrupos. It ends without a
    // statement, so a command can either go straight to its INSERT or add more tables to the WITH
    // after a comma.
    const QString grupos = QStringLiteral("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) ").arg(kGrupos);
    // Exactly one of the two expressions is non-zero for each group: g = 5000 gives contract 5000
    // and cota 0, while g = 5001 gives contract 0 and cota 1.
    const QString contrato = QStringLiteral("CASE WHEN g <= %1 THEN g ELSE 0 END").arg(kContratos);
    const QString cota = QStringLiteral("CASE WHEN g > %1 THEN g - %1 ELSE 0 END").arg(kContratos);
    // CASE stops at the first match, so the second branch covers only groups 1001 to 5000.
    const QString vence = QStringLiteral("CASE WHEN g <= 1000 THEN '2026-03-12' WHEN g <= %1 THEN '2026-03-01' ELSE '2026-03-25' END")
                              .arg(kContratos);
    // Each arg call applies to its own literal and not to grupos, whose number is already filled
    // in. In the paid entries the first arg fills %1 and the next one fills %2 and %3 together;
    // the '%Y-%m' of strftime is left alone because arg looks only for digits after the percent
    // sign. Each group gets two open entries, 1500 and 300, which add up to 1800. The last command
    // adds 15000 x 12 x 2 = 360000 control rows, all from months of 2025, as volume that does not
    // match the open month.
    const QStringList comandos = {
        grupos + QStringLiteral("INSERT INTO pessoas (id, nome, email, celular) SELECT g, 'Pagador ' || g, 'p' || g || '@exemplo.com', "
                                "'11 9' || (80000000 + g) FROM c"),
        grupos + QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) SELECT g, 'apartamento', 'Apto ' || g, "
                                "'Rua das Flores', g FROM c"),
        grupos + QStringLiteral(", m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < %1) "
                                "INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, valor, vencimento, "
                                "situacao, pago_em, valor_pago) SELECT strftime('%Y-%m', date('2023-01-01', '+' || k || ' months')), g, g, %2, %3, "
                                "'aluguel', 1500, date('2023-01-10', '+' || k || ' months'), 'pago', date('2023-01-10', '+' || k || ' months'), "
                                "1500 FROM c, m")
                     .arg(kPagosPorGrupo - 1)
                     .arg(contrato, cota),
        grupos + QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, valor, vencimento, "
                                "situacao) SELECT '2026-03', g, g, %1, %2, 'aluguel', 1500, %3, 'aberto' FROM c")
                     .arg(contrato, cota, vence),
        grupos + QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, valor, vencimento, "
                                "situacao) SELECT '2026-03', g, g, %1, %2, 'condominio', 300, %3, 'aberto' FROM c")
                     .arg(contrato, cota, vence),
        // O controle: as cobranças de há 2 dias e, de cada grupo, os lembretes e cobranças dos meses antigos
        QStringLiteral("WITH RECURSIVE c(g) AS (SELECT 2001 UNION ALL SELECT g + 1 FROM c WHERE g < %1) INSERT INTO avisos_controle "
                       "(tipo, referencia, competencia, ultimo_em) SELECT 'cobranca', 'C-' || g, '2026-03', '2026-03-08 09:00:00' FROM c")
            .arg(kContratos),
        grupos + QStringLiteral(", m(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM m WHERE k < 11), t(tipo) AS (VALUES ('lembrete'), ('cobranca')) "
                                "INSERT INTO avisos_controle (tipo, referencia, competencia, ultimo_em) SELECT t.tipo, "
                                "CASE WHEN g <= %1 THEN 'C-' || g ELSE 'U-' || (g - %1) END, "
                                "strftime('%Y-%m', date('2025-01-01', '+' || k || ' months')), '2025-06-01 08:00:00' FROM c, m, t")
                     .arg(kContratos),
    };
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction for all commands: the load is much faster, and a failure in the middle
    // leaves none of it behind.
    db.transaction();
    for (const QString &sql : comandos) {
        QSqlQuery q;
        if (!q.exec(sql)) {
            // Prints the whole command with the error, since the list is generated and its
            // position alone would say little.
            Medida::saida() << sql << ": " << q.lastError().text() << Qt::endl;
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

// O registro: 600 mil linhas em dois anos; nos últimos 30 dias, 5 mil falhas que nada substituiu (grupos 1..5000 por
// e-mail) e 10 mil sucessos (cada falha com uma tentativa anterior que também falhou, e cotas que saíram)
bool montarRegistro()
{
    // The id ranges follow one another without overlap, 605000 rows in all. The first batch
    // advances 97 seconds per row and ends in October 2025, so its failures, one in ten, fall
    // outside the 30 days before kAgora. The second and third write the same reference, month,
    // person and channel for each i; the second ends on March 4 and the third starts on March 8,
    // so each failure of the second has a later one and only the 5000 of the third remain. The
    // fourth holds only successes.
    const QStringList comandos = {
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 585000) INSERT INTO avisos_log "
                       "(id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, valor, sucesso, detalhe) "
                       "SELECT i, datetime('2024-01-01 08:00:00', '+' || (i * 97) || ' seconds'), 'lembrete', "
                       "CASE WHEN i % 2 THEN 'email' ELSE 'whatsapp' END, 'C-' || (1 + i % 5000), "
                       "strftime('%Y-%m', datetime('2024-01-01 08:00:00', '+' || (i * 97) || ' seconds')), 1 + i % 5000, 'x', 1800, "
                       "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END, '' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO avisos_log "
                       "(id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, valor, sucesso, detalhe) "
                       "SELECT 585000 + i, datetime('2026-03-01 08:00:00', '+' || (i * 60) || ' seconds'), 'cobranca', 'email', "
                       "'C-' || i, '2026-03', i, 'p' || i || '@exemplo.com', 1800, 0, 'O servidor recusou (código 503).' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO avisos_log "
                       "(id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, valor, sucesso, detalhe) "
                       "SELECT 590000 + i, datetime('2026-03-08 10:00:00', '+' || (i * 10) || ' seconds'), 'cobranca', 'email', "
                       "'C-' || i, '2026-03', i, 'p' || i || '@exemplo.com', 1800, 0, 'O servidor recusou (código 503).' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) INSERT INTO avisos_log "
                       "(id, data_hora, tipo, canal, referencia, competencia, id_pessoa, destino, valor, sucesso, detalhe) "
                       "SELECT 595000 + i, datetime('2026-02-20 08:00:00', '+' || (i * 90) || ' seconds'), 'lembrete', 'whatsapp', "
                       "'U-' || i, '2026-03', 5000 + i, '5511', 1800, 1, '' FROM n"),
    };
    QSqlDatabase db = QSqlDatabase::database();
    // As in montarLivro, all batches go in together or not at all.
    db.transaction();
    for (const QString &sql : comandos) {
        QSqlQuery q;
        if (!q.exec(sql)) {
            Medida::saida() << sql << ": " << q.lastError().text() << Qt::endl;
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

qint64 contar(const QString &sql)
{
    QSqlQuery q;
    // -1 stands for a failed query or one without rows, so it cannot be confused with a count of
    // zero.
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// Executa com parâmetros de texto e lê tudo, cada coluna como texto
qint64 lerComParametros(const Medida::Sqlite &s, const QString &sql, const QStringList &parametros)
{
    sqlite3_stmt *st = nullptr;
    // The temporary UTF-8 text lives until the end of this expression, which is enough because
    // SQLite reads it during the call. The -1 makes it read up to the terminating zero.
    if (sqlite3_prepare_v2(s.db(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    // SQLITE_STATIC tells SQLite not to copy the bound text, so these bytes must stay alive until
    // the statement is finalized. Appending to the list may move the QByteArray objects but not
    // the buffers they point to.
    QList<QByteArray> guardados;
    for (int i = 0; i < parametros.size(); ++i) {
        guardados << parametros.at(i).toUtf8();
        // SQLite numbers parameters from 1, hence i + 1.
        sqlite3_bind_text(st, i + 1, guardados.last().constData(), int(guardados.last().size()), SQLITE_STATIC);
    }
    qint64 n = 0;
    const int colunas = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Asking for each column as text makes SQLite fetch and convert the value; stepping alone
        // would leave out part of the cost of reading the result.
        for (int c = 0; c < colunas; ++c)
            sqlite3_column_text(st, c);
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    // problemas(30) receives a number of days and no date, so the clock is fixed at kAgora to make
    // its window match the dates written in the data.
    Avisos::definirRelogio([] { return kAgora; });
    {
        QElapsedTimer t;
        t.start();
        // The log is not loaded if the ledger failed, and the figure below is printed in either
        // case.
        const bool ok = montarLivro() && montarRegistro();
        Medida::figura(QStringLiteral("montar %1 lançamentos e %2 linhas do registro")
                           .arg(contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")))
                           .arg(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_log"))),
                       t.nsecsElapsed() / 1000, ok ? QString() : QStringLiteral("(FALHOU)"));
        if (!ok)
            return 1;
        // Gathers the statistics SQLite's planner uses to choose indexes. It runs after the load,
        // so it describes the full tables, and before puro is opened, so both connections plan
        // with the same statistics.
        QSqlQuery(QStringLiteral("ANALYZE"));
    }
    const Medida::Sqlite puro(DbLocal::caminhoDb());

    // --- A regra do vencimento ---
    int itens = 0;
    const qint64 programa = Medida::melhorUs([&] { itens = int(Avisos::pendentes(kAgora.date()).size()); });
    // Paid entries stay out, and the two open entries of each group collapse into one row with the
    // sum 1800 and the earliest due date, which gives 15000 rows.
    const QString agrupada = QStringLiteral(
        "SELECT l.id_pessoa, l.id_contrato, l.id_cota, l.competencia, MIN(l.vencimento), SUM(l.valor), MAX(l.id_imovel) "
        "FROM lancamentos l WHERE l.situacao = 'aberto' AND (l.id_contrato > 0 OR l.id_cota > 0) "
        "GROUP BY l.id_pessoa, l.id_contrato, l.id_cota, l.competencia");
    qint64 grupos = 0;
    // ler returns the number of rows read, printed next to the number of notices so the two sizes
    // can be compared.
    const qint64 piso = Medida::melhorUs([&] { grupos = puro.ler(agrupada); });
    Medida::comparar(QStringLiteral("pendentes: %1 avisos de %2 grupos").arg(itens).arg(grupos), programa, piso, 2.0);
    // Microseconds again: 150000 is 150 ms. The result is only printed and does not change the
    // exit code.
    Medida::saida() << "  pendentes abaixo de 150 ms: " << (programa < 150000 ? "ok" : "ACIMA") << Qt::endl;

    // --- O registro ---
    int falhas = 0;
    int podem = 0;
    const qint64 programaProblemas = Medida::melhorUs([&] {
        const QList<Avisos::Problema> p = Avisos::problemas(30);
        falhas = int(p.size());
        // Reset inside the lambda because it runs several times; otherwise the count would pile up
        // across repetitions.
        podem = 0;
        for (const Avisos::Problema &x : p)
            podem += x.podeMandar ? 1 : 0;
    });
    // O piso: as mesmas consultas que problemas faz (as falhas com as pessoas; o que está em aberto delas, com os imóveis)
    const QString desde = kAgora.addDays(-30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A failure counts only if no later attempt exists for the same reference, month, person and
    // channel, whether that attempt worked or not; on equal times the higher id is the later one.
    // Contract C-1 failed on March 1 and again on March 8, so only the second row comes out. The
    // parameter is the start of the window, 2026-02-08 10:00:00, in the year-first format of the
    // column, so comparing text compares dates.
    const QString sqlFalhas = QStringLiteral(
        "SELECT a.data_hora, a.tipo, a.canal, a.referencia, a.competencia, a.id_pessoa, a.detalhe, p.nome, a.destino, a.valor, "
        "p.id, p.email, p.celular, p.avisar_email, p.avisar_whats FROM avisos_log a LEFT JOIN pessoas p ON p.id = a.id_pessoa WHERE a.sucesso = 0 AND a.data_hora >= ? "
        "AND NOT EXISTS (SELECT 1 FROM avisos_log b WHERE b.referencia = a.referencia AND b.competencia = a.competencia "
        "AND b.id_pessoa = a.id_pessoa AND b.canal = a.canal AND b.data_hora >= a.data_hora "
        "AND (b.data_hora > a.data_hora OR b.id > a.id)) ORDER BY a.data_hora DESC, a.id DESC");
    // Each key is [position, contract, month, person], so i = 1 becomes [0, 1, "2026-03", 1]. The
    // array is built outside the measurement.
    QJsonArray chaves;
    for (int i = 1; i <= 5000; ++i)
        chaves.append(QJsonArray{i - 1, i, QStringLiteral("2026-03"), i});
    auto json = [](const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); };
    // json_each turns the single parameter into one row per key, so 5000 keys need one query
    // instead of 5000. The entries are grouped by key before the property and its group are
    // joined, so each key joins them once; for contract 1 the inner query gives sum 1800 and n =
    // 2. The %1 takes the name of the column to match.
    const QString base = QStringLiteral(
        "SELECT x.k, x.venc, x.soma, x.n, i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM ("
        "SELECT json_extract(j.value, '$[0]') AS k, MIN(l.vencimento) AS venc, SUM(l.valor) AS soma, "
        "MAX(l.id_imovel) AS imovel, COUNT(*) AS n FROM json_each(?) j JOIN lancamentos l ON l.%1 = json_extract(j.value, '$[1]') "
        "AND l.competencia = json_extract(j.value, '$[2]') AND l.id_pessoa = json_extract(j.value, '$[3]') "
        "AND l.situacao = 'aberto' GROUP BY j.key) x LEFT JOIN imoveis i ON i.id = x.imovel LEFT JOIN grupos g ON g.id = i.id_grupo");
    qint64 linhasPiso = 0;
    const qint64 pisoProblemas = Medida::melhorUs([&] {
        // Only the first query's row count is kept, to be printed beside the failures the program
        // found. Turning the keys into JSON text happens inside the measured call.
        linhasPiso = lerComParametros(puro, sqlFalhas, {desde});
        // (as falhas são todas de contratos: a perna das cotas não roda)
        lerComParametros(puro, base.arg(QStringLiteral("id_contrato")), {json(chaves)});
    });
    Medida::comparar(QStringLiteral("problemas(30): %1 falhas (%2 podem ir), piso %3").arg(falhas).arg(podem).arg(linhasPiso),
                     programaProblemas, pisoProblemas);
    // The limit here is 100 ms, and it too is only reported.
    Medida::saida() << "  problemas abaixo de 100 ms: " << (programaProblemas < 100000 ? "ok" : "ACIMA") << Qt::endl;

    int linhas = 0;
    const qint64 programaHistorico = Medida::melhorUs([&] { linhas = int(Avisos::historico(500).size()); });
    const qint64 pisoHistorico = Medida::melhorUs([&] {
        // The id breaks ties between equal times, so the order is fully defined before LIMIT cuts
        // it. With this data the 500 rows are the last ones of the third batch, i from 4501 to
        // 5000. The LEFT JOIN keeps log rows whose person is not found.
        puro.ler(QStringLiteral("SELECT a.data_hora, a.tipo, a.canal, a.referencia, a.competencia, p.nome, a.destino, a.detalhe, "
                                "a.valor, a.sucesso, a.id_pessoa FROM avisos_log a LEFT JOIN pessoas p ON p.id = a.id_pessoa "
                                "ORDER BY a.data_hora DESC, a.id DESC LIMIT 500"));
    });
    Medida::comparar(QStringLiteral("historico(500): %1 linhas").arg(linhas), programaHistorico, pisoHistorico);
    Medida::saida() << "  historico abaixo de 100 ms: " << (programaHistorico < 100000 ? "ok" : "ACIMA") << Qt::endl;
    // Reached even when a time is over its limit; only a failure to open or fill the database
    // returns 1.
    return 0;
}
