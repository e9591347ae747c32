// Medição da abertura do banco e dos ids com captura ligada, cada número ao lado do seu piso no
// sqlite3 puro. Uso: build/bench/bench_banco [linhas]   (padrão 200000 lançamentos)
#include "apoio/Medida.h"

#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "janela/Partida.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

namespace {

// Fills a fresh database in a temporary folder, then times the program's own database layer
// against equivalent work done straight in sqlite3 on the same file. The program goes through the
// shared default QSqlDatabase connection, while the floor opens its own, so main closes the former
// before starting the latter. The id routines both end in a rollback, which leaves the rows from
// montar as the common starting point. Failures gather in one flag that decides the exit code, so
// a bad round still lets the later figures print.
constexpr int kIds = 100000;

bool montar(int linhas)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction around all the rows, so SQLite commits once rather than once per insert.
    db.transaction();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO lancamentos (id, id_contrato, id_imovel, id_pessoa, competencia, tipo, descricao, "
                             "valor, vencimento, situacao) VALUES (?, ?, ?, ?, ?, 'aluguel', 'Aluguel', ?, ?, ?)"));
    for (int i = 1; i <= linhas; ++i) {
        // Spreads the rows over 120 months, January 2016 to December 2025. For i = 125, mes is 5,
        // which gives competencia 2016-06 and vencimento 2016-06-10.
        const int mes = i % 120;
        q.addBindValue(i);
        q.addBindValue(1 + i % 900);
        q.addBindValue(1 + i % 1000);
        q.addBindValue(1 + i % 2500);
        q.addBindValue(QStringLiteral("%1-%2").arg(2016 + mes / 12).arg(1 + mes % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(1500.0 + (i % 300));
        q.addBindValue(QStringLiteral("%1-%2-10").arg(2016 + mes / 12).arg(1 + mes % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(i % 7 == 0 ? QStringLiteral("aberto") : QStringLiteral("pago"));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

const char *const kInsercao = "INSERT INTO lancamentos (id, id_pessoa, competencia, descricao, valor, situacao) VALUES (?, 1, "
                              "'2026-12', 'Aluguel', 1000, 'aberto')";

// O programa: novoId e a inclusão, numa transação desfeita no fim (cada rodada parte do mesmo banco)
bool idsPeloPrograma()
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return false;
    QSqlQuery q;
    q.prepare(QLatin1String(kInsercao));
    // The flag stops the loop at the first id that is not positive or insert that fails; the
    // rollback below runs either way.
    bool ok = true;
    for (int i = 0; i < kIds && ok; ++i) {
        const qint64 id = DbLocal::novoId(QStringLiteral("lancamentos"));
        q.bindValue(0, id);
        ok = id > 0 && q.exec();
    }
    db.rollback();
    return ok;
}

// O piso: os mesmos comandos de novoId (computador, maior id, próximo lembrado, sequência,
// gravação do próximo) e a inclusão, preparados uma vez no sqlite3 puro
bool idsPeloSqlite(sqlite3 *db)
{
    const char *const sqls[] = {"SELECT valor FROM sync_estado WHERE chave = ?",
                                "SELECT MAX(id) FROM lancamentos WHERE id >= ? AND id < ?",
                                "SELECT proximo FROM sync_ids WHERE tabela = ?",
                                "SELECT seq FROM sqlite_sequence WHERE name = ?",
                                "INSERT INTO sync_ids (tabela, proximo) VALUES (?, ?) ON CONFLICT(tabela) DO UPDATE SET "
                                "proximo = excluded.proximo",
                                kInsercao};
    // As mesmas regras de conexão que o programa liga ao abrir
    for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA synchronous = NORMAL", "PRAGMA temp_store = MEMORY"})
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    // Zeroed so that each slot starts as a null statement; the order matches sqls, and the loop
    // below addresses the statements by these indexes.
    sqlite3_stmt *st[6] = {};
    for (int i = 0; i < 6; ++i)
        if (sqlite3_prepare_v2(db, sqls[i], -1, &st[i], nullptr) != SQLITE_OK)
            return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    for (int i = 0; i < kIds && ok; ++i) {
        // SQLITE_STATIC lets sqlite3 keep the pointer without copying, which suits a literal that
        // outlives the statement.
        sqlite3_bind_text(st[0], 1, "computador", -1, SQLITE_STATIC);
        const qint64 n = sqlite3_step(st[0]) == SQLITE_ROW ? sqlite3_column_int64(st[0], 0) : 0;
        sqlite3_reset(st[0]);
        // Each computer number owns a half-open block of ten million ids: n = 3 gives 30000000 up
        // to but excluding 40000000. With no row, or a zero, the block starts at 1 instead.
        const qint64 inicio = n > 0 ? n * 10000000LL : 1, fim = inicio + 10000000LL;
        qint64 candidato = inicio;
        sqlite3_bind_int64(st[1], 1, inicio);
        sqlite3_bind_int64(st[1], 2, fim);
        // MAX without GROUP BY returns a row even when nothing matches, so an empty block shows up
        // as NULL, not as a missing row; candidato then stays at inicio.
        if (sqlite3_step(st[1]) == SQLITE_ROW && sqlite3_column_type(st[1], 0) != SQLITE_NULL)
            candidato = std::max(candidato, sqlite3_column_int64(st[1], 0) + 1);
        // A statement that has returned a row must be reset before it can be bound again on the
        // next pass.
        sqlite3_reset(st[1]);
        for (int s : {2, 3}) {
            sqlite3_bind_text(st[s], 1, "lancamentos", -1, SQLITE_STATIC);
            // proximo is already the next id to hand out, while seq is the last one used, hence
            // the extra 1 for statement 3 only. With a seq of 200000 the candidate is at least
            // 200001.
            if (sqlite3_step(st[s]) == SQLITE_ROW)
                candidato = std::max(candidato, sqlite3_column_int64(st[s], 0) + (s == 3 ? 1 : 0));
            sqlite3_reset(st[s]);
        }
        sqlite3_bind_text(st[4], 1, "lancamentos", -1, SQLITE_STATIC);
        // Stores the id after the one about to be inserted, so the next pass finds candidato + 1
        // here as well as through MAX(id).
        sqlite3_bind_int64(st[4], 2, candidato + 1);
        ok = sqlite3_step(st[4]) == SQLITE_DONE;
        sqlite3_reset(st[4]);
        sqlite3_bind_int64(st[5], 1, candidato);
        ok = ok && sqlite3_step(st[5]) == SQLITE_DONE;
        sqlite3_reset(st[5]);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Statements have to be finalized before their connection can close completely; finalizing a
    // null one does nothing.
    for (sqlite3_stmt *s : st)
        sqlite3_finalize(s);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0, and montar then commits without inserting a row.
    const int linhas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200000;
    QTemporaryDir pasta;
    // Has to come before abrirBanco, so that the database is created in the temporary folder,
    // which QTemporaryDir removes on exit.
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!Partida::abrirBanco(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!montar(linhas)) {
        Medida::saida() << "não montou o banco" << Qt::endl;
        return 1;
    }
    // Closing comes before the size and the elapsed time are read, so the montar figure includes
    // the cost of closing.
    DbLocal::fechar();
    const QString caminho = DbLocal::caminhoDb();
    Medida::figura(QStringLiteral("montar %1 lançamentos").arg(linhas), t.nsecsElapsed() / 1000,
                   QStringLiteral("%1 MiB").arg(QFileInfo(caminho).size() / (1024 * 1024)));

    // Abrir o banco atual (sem migração) contra abrir, ligar o WAL e ler o esquema no sqlite3
    bool ok = true;
    const qint64 abrir = Medida::melhorUs([&ok] {
        DbLocal::fechar();
        // The call stands to the left of && on purpose: with ok first, one failure would
        // short-circuit the later rounds and they would time nothing but the close.
        ok = DbLocal::inicializar() && ok;
    });
    const qint64 abrirTudo = Medida::melhorUs([&ok] {
        DbLocal::fechar();
        ok = Partida::abrirBanco() && ok;
    });
    // The last round above leaves the program's connection open; it is closed here so the floor
    // opens the file without it.
    DbLocal::fechar();
    // The connection is built inside the lambda so that every round pays for opening it, and
    // reading sqlite_master makes sqlite3 actually load the schema, which it otherwise puts off.
    const qint64 pisoAbrir = Medida::melhorUs([&caminho] {
        Medida::Sqlite s(caminho, false);
        s.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        s.ler(QStringLiteral("SELECT * FROM sqlite_master"));
    });
    Medida::comparar(QStringLiteral("abrir o banco (DbLocal::inicializar)"), abrir, pisoAbrir, 2.0);
    Medida::comparar(QStringLiteral("  com a troca de arquivos e a auditoria (partida)"), abrirTudo, pisoAbrir);

    // 100000 ids e inclusões com a captura ligada
    if (!Partida::abrirBanco(&erro)) {
        Medida::saida() << "não reabriu: " << erro << Qt::endl;
        return 1;
    }
    SyncLocal::ligarCaptura(true);
    const qint64 ids = Medida::melhorUs([&ok] { ok = idsPeloPrograma() && ok; }, 3);
    DbLocal::fechar();
    qint64 pisoIds = 0;
    {
        // The block's scope closes this connection before the program opens the database again
        // below. Unlike the opening floor, it is shared by the rounds, so opening it is not timed.
        Medida::Sqlite s(caminho, false);
        pisoIds = Medida::melhorUs([&ok, &s] { ok = idsPeloSqlite(s.db()) && ok; }, 3);
    }
    Medida::comparar(QStringLiteral("%1 novoId + inclusões, captura ligada").arg(kIds), ids, pisoIds, 1.5);

    // A atualização inteira, sem piso (cópia de segurança e os 18 passos)
    Partida::abrirBanco();
    // Only the stored version number goes back to 1; the tables and rows remain as they are.
    QSqlQuery().exec(QStringLiteral("PRAGMA user_version = 1"));
    SyncLocal::ligarCaptura(false);
    DbLocal::fechar();
    // Restarted after the close, so the figure covers inicializar and the version check only.
    t.restart();
    // inicializar has to run first, since versaoBanco then confirms that the upgrade reached the
    // current version.
    ok = DbLocal::inicializar() && DbLocal::versaoBanco() == DbLocal::versaoAtual && ok;
    Medida::figura(QStringLiteral("atualizar v1 -> v19 (cópia incluída)"), t.nsecsElapsed() / 1000);
    DbLocal::fechar();
    if (!ok)
        Medida::saida() << "ALGUMA MEDIÇÃO FALHOU" << Qt::endl;
    return ok ? 0 : 1;
}
