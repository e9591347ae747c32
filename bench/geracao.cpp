// Medição da geração do mês: propor e lançar a competência de uma carteira grande (contratos ativos
// com cobranças mensais, unidades de condomínio com cota e fundo de reserva, parte em rateio).
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_geracao [contratos] [unidades]   (padrão 5000 e 3000)
#include "banco/DbLocal.h"
#include "lancamentos/Lancamentos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include "apoio/Medida.h"

#include <functional>

namespace {

// Times how long the program takes to propose a month's charges and write them, next to plain
// sqlite3 running equivalent statements as the floor. main builds one model database, takes the
// list of proposals from it, and then hands that same list to Lancamentos::gravar and to
// pisoDaGravacao, each working on its own fresh copy. The model must be closed before it is
// copied, since only the main database file is carried over. The month is fixed: the SQL texts
// also spell out 2025-06-30 and 2025-05, and montar writes dates around them, so changing this
// constant means changing those too.
const QString mes = QStringLiteral("2025-06");

// A conexão do piso com os mesmos ajustes que a do programa (DbLocal)
void ajustar(const Medida::Sqlite &banco, bool gravacao)
{
    // These settings belong to a connection rather than to the file, so each floor connection has
    // to pass through here again.
    for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA temp_store = MEMORY", "PRAGMA busy_timeout = 5000"})
        banco.exec(QString::fromLatin1(pragma));
    // Only the writing floor needs these. They must run before BEGIN: inside a transaction SQLite
    // ignores a change of foreign_keys and cannot switch the journal to WAL. They go through ler
    // because journal_mode answers with a row.
    if (gravacao)
        for (const char *pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF", "PRAGMA secure_delete = ON",
                                   "PRAGMA journal_mode = WAL"})
            banco.ler(QString::fromLatin1(pragma));
}

// Binds by position, so the list must hold one value per question mark, in the order of the SQL.
// After exec, Qt starts counting positions from the first again, which lets montar reuse one
// prepared query for many rows.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// A carteira: contratos (1 em 12 encerrado, 1 em 9 começando no meio do mês) com locatário e fiador,
// IPTU em 10 parcelas em 1 de 3, seguro que fica com a imobiliária em 1 de 5; condomínios de 100 unidades,
// 1 em 4 em rateio das despesas, com fundo de reserva; metade das cotas sem responsável (quem paga é o
// locatário ou o proprietário).
bool montar(int contratos, int unidades)
{
    // The queries below name no connection and so use this default one, which puts every insert in
    // a single transaction instead of one commit per row. A failed insert returns before the
    // commit, and main then ends the run.
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery pe, im, ip, ct, cp, en, gr, cf, co, de;
    pe.prepare(QStringLiteral("INSERT INTO pessoas (id, tipo_pessoa, nome) VALUES (?, 'PF', ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (?, ?, ?, ?)"));
    ip.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, valor_aluguel, dia_vencimento, forma_aluguel, "
                              "situacao) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, ?)"));
    en.prepare(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, "
                              "repassar) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    gr.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, dia_vencimento) VALUES (?, 'condominio', ?, ?)"));
    cf.prepare(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo, divisao, fundo_reserva_pct, cota_padrao) "
                              "VALUES (?, ?, ?, ?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo) VALUES (?, ?, ?, ?)"));
    de.prepare(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, valor, rateavel) VALUES (?, ?, ?, ?)"));
    // People are split into id ranges: tenants 1 to contratos, guarantors up to 2 * contratos,
    // then one owner per unit, and ten spare. With 5000 and 3000 that is 1-5000, 5001-10000,
    // 10001-13000 and 13010 in all. The inserts below compute ids from these ranges, so they must
    // change together.
    const int pessoas = contratos * 2 + unidades + 10;
    for (int i = 1; i <= pessoas; ++i)
        if (!exec(pe, {i, QStringLiteral("Pessoa %1").arg(i)}))
            return false;
    // Imóveis soltos dos contratos: 1..contratos; unidades de condomínio depois
    for (int i = 1; i <= contratos; ++i) {
        // Closed contracts are there to be filtered out: the proposal queries take only situacao
        // 'ativo'. With 5000 contracts, 416 are closed.
        const bool encerrado = i % 12 == 0;
        // Multiples of 9 start on day 2, 11 or 20 of the month being billed; contract 9 gives 2 +
        // 9, so 2025-06-11. The others start between 2020 and 2024: contract 13 gives 2023-05-15.
        // There i % 9 is at most 8, so the month stays at one digit and the fixed 0 before it is
        // enough.
        const QString inicio = i % 9 == 0 ? QStringLiteral("2025-06-%1").arg(2 + i % 27, 2, 10, QLatin1Char('0'))
                                          : QStringLiteral("20%1-0%2-15").arg(20 + i % 5).arg(1 + i % 9);
        // Group 0 keeps these properties out of the condominiums, whose ids start at 1. The owner
        // comes from the same range as the unit owners, through i % unidades. The due day runs
        // from 1 to 31, so some contracts carry a day that June does not have.
        if (!exec(im, {i, 0, QStringLiteral("Casa %1").arg(i), 0}) || !exec(ip, {i, 2 * contratos + 1 + i % unidades, 100})
            || !exec(ct, {i, i, inicio, 800 + (i % 40) * 25.5, 1 + i % 31,
                          i % 4 == 0 ? QStringLiteral("antecipado") : QStringLiteral("vencido"),
                          encerrado ? QStringLiteral("encerrado") : QStringLiteral("ativo")})
            || !exec(cp, {i, i, QStringLiteral("locatario")}) || !exec(cp, {i, contratos + i, QStringLiteral("fiador")}))
            return false;
        // Even ids go to this charge and odd ids to the next one, so a contract with both never
        // collides: contract 15 gets 30 and 31. Ten monthly instalments from 2025-02 reach
        // 2025-11, which leaves the measured month inside the plan.
        if (i % 3 == 0 && !exec(en, {i * 2, i, QStringLiteral("iptu"), QStringLiteral("IPTU"), 95.4, QStringLiteral("2025-02"), 10, 1}))
            return false;
        if (i % 5 == 0 && !exec(en, {i * 2 + 1, i, QStringLiteral("seguro"), QString(), 31.9, QString(), 0, 0}))
            return false;
    }
    const int porCondominio = 100;
    // Units are numbered from 0 and their properties follow those of the contracts. With 5000
    // contracts, unit 250 falls in group 3, property 5251, and belongs to person 10251.
    for (int u = 0; u < unidades; ++u) {
        const int grupo = 1 + u / porCondominio;
        const int imovel = contratos + 1 + u;
        // The first unit of each block of 100 creates the group, its rules and its expenses,
        // before any unit refers to them.
        if (u % porCondominio == 0) {
            // Groups divisible by 8 are also divisible by 4, so equal division appears only under
            // apportionment. In 30 groups, 7 apportion, and 3 of those (8, 16 and 24) divide
            // equally.
            const bool rateio = grupo % 4 == 0;
            // The expenses are dated one month before the billed one, which is where the
            // apportionment query looks. The 1200 row has rateavel 0 and must stay out of the sum,
            // leaving 38750.77.
            if (!exec(gr, {grupo, QStringLiteral("Condomínio %1").arg(grupo), 5 + grupo % 20})
                || !exec(cf, {grupo, rateio ? QStringLiteral("rateio") : QStringLiteral("fixa"),
                              grupo % 8 == 0 ? QStringLiteral("igual") : QStringLiteral("fracao"), grupo % 3 == 0 ? 0 : 10,
                              420})
                || (rateio && !exec(de, {grupo, QStringLiteral("2025-05"), 38750.77, 1}))
                || (rateio && !exec(de, {grupo, QStringLiteral("2025-05"), 1200, 0})))
                return false;
        }
        const int dono = 2 * contratos + 1 + u;
        // No contract points at these units, so the tenant query for condominiums finds nothing
        // here, and odd units, with responsible 0, have only their owner on record. Every fifth
        // unit has a fixed value of 0.
        if (!exec(im, {imovel, grupo, QStringLiteral("Apto %1").arg(u), 0.01 + (u % 7) * 0.001})
            || !exec(ip, {imovel, dono, 100}) || !exec(co, {u + 1, imovel, u % 2 == 0 ? dono : 0, u % 5 == 0 ? 0 : 380 + u % 50}))
            return false;
    }
    return db.commit();
}

// As consultas que a proposta do mês faz (as mesmas linhas e colunas), pelo sqlite3 puro
QStringList consultasDaProposta(const Medida::Sqlite &banco)
{
    // These seven queries run whatever the portfolio holds; the loop further down adds one or two
    // per active condominium. If the program's own reading changes, this list has to follow, or
    // the comparison loses its meaning.
    QStringList sql{
        QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'vencimento_mes'"),
        QStringLiteral("SELECT id_contrato, id_cota, id_encargo, tipo FROM lancamentos WHERE competencia = '%1' AND "
                       "COALESCE(situacao, '') <> 'cancelado'").arg(mes),
        QStringLiteral("SELECT c.id, c.id_imovel, c.valor_aluguel, c.dia_vencimento, c.inicio, c.forma_aluguel, "
                       "(SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE cp.id_contrato = c.id AND cp.papel = "
                       "'locatario' ORDER BY cp.rowid LIMIT 1) FROM contratos c WHERE c.situacao = 'ativo' AND c.inicio "
                       "<= '2025-06-30' ORDER BY c.id"),
        QStringLiteral("SELECT e.id_contrato, e.id, e.tipo, e.descricao, e.valor, e.inicio, e.parcelas, e.repassar FROM "
                       "contrato_encargos e JOIN contratos c ON c.id = e.id_contrato WHERE c.situacao = 'ativo' AND "
                       "c.inicio <= '2025-06-30' ORDER BY e.id_contrato, e.id"),
        QStringLiteral("SELECT COALESCE(c.id, 0), i.id, COALESCE(c.id_responsavel, 0), COALESCE(c.valor_fixo, 0), "
                       "g.dia_vencimento, g.id, i.fracao_ideal FROM imoveis i JOIN grupos g ON g.id = i.id_grupo LEFT "
                       "JOIN cotas c ON c.id_imovel = i.id WHERE i.ativo = 1 AND g.tipo = 'condominio' AND g.ativo = 1 "
                       "AND COALESCE(c.ativo, 1) = 1 ORDER BY g.id, i.id, c.id"),
        QStringLiteral("SELECT c.id_imovel, (SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE cp.id_contrato = c.id AND "
                       "cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) FROM contratos c JOIN imoveis i ON i.id = "
                       "c.id_imovel JOIN grupos g ON g.id = i.id_grupo WHERE i.ativo = 1 AND g.tipo = 'condominio' AND "
                       "g.ativo = 1 AND c.situacao = 'ativo' ORDER BY c.id"),
        QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa FROM imovel_proprietarios ip JOIN imoveis i ON i.id = "
                       "ip.id_imovel JOIN grupos g ON g.id = i.id_grupo WHERE i.ativo = 1 AND g.tipo = 'condominio' AND "
                       "g.ativo = 1 AND ip.id_pessoa > 0 ORDER BY ip.id_imovel, ip.percentual DESC, ip.id_pessoa"),
    };
    // A regra de cada condomínio e, nos de rateio, o total das despesas do mês anterior
    sqlite3_stmt *st = nullptr;
    // This lookup only decides which queries to list. The callers build the list before they start
    // timing, so its cost stays out of the floor.
    sqlite3_prepare_v2(banco.db(), "SELECT g.id, COALESCE(cc.modo, '') FROM grupos g LEFT JOIN condominio_config cc ON "
                                   "cc.id_grupo = g.id WHERE g.tipo = 'condominio' AND g.ativo = 1 ORDER BY g.id",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const qint64 g = sqlite3_column_int64(st, 0);
        sql << QStringLiteral("SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao FROM "
                              "condominio_config WHERE id_grupo = %1").arg(g);
        // The expense total is added only for groups in apportionment. With 30 active groups, 7 of
        // them apportioning, the loop adds 37 queries to the seven fixed ones. A group without a
        // configuration row yields an empty mode and gets no sum.
        if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))) == QLatin1String("rateio"))
            sql << QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM condominio_despesas WHERE id_grupo = %1 AND "
                                  "competencia = '2025-05' AND rateavel = 1").arg(g);
    }
    sqlite3_finalize(st);
    return sql;
}

// O piso da gravação: numa transação, as mesmas inclusões com o mesmo id reservado a cada linha
// (as consultas de DbLocal::novoId) e os mesmos valores, pelo sqlite3 puro
void pisoDaGravacao(const QString &caminho, const QList<Lancamentos::Proposta> &propostas)
{
    Medida::Sqlite banco(caminho, false);
    // Has to come before BEGIN, because some of these settings do not take effect inside a
    // transaction.
    ajustar(banco, true);
    sqlite3 *db = banco.db();
    // Each statement is compiled once here and then reused for every proposal through reset, so
    // the loop pays only for running it.
    auto preparar = [db](const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    };
    banco.exec(QStringLiteral("BEGIN"));
    // Reads what the month already holds, inside the transaction and before the first insert, so
    // this cost counts in the floor.
    banco.ler(QStringLiteral("SELECT id_contrato, id_cota, id_encargo, tipo FROM lancamentos WHERE competencia = '%1' AND "
                             "COALESCE(situacao, '') <> 'cancelado'").arg(mes));
    sqlite3_stmt *estado = preparar("SELECT valor FROM sync_estado WHERE chave = 'computador'");
    sqlite3_stmt *maior = preparar("SELECT MAX(id) FROM lancamentos WHERE id >= 1 AND id < 10000000");
    sqlite3_stmt *lembrado = preparar("SELECT proximo FROM sync_ids WHERE tabela = 'lancamentos'");
    sqlite3_stmt *seq = preparar("SELECT seq FROM sqlite_sequence WHERE name = 'lancamentos'");
    // The first reservation creates the row for this table and later ones overwrite it, so
    // sync_ids keeps a single next id.
    sqlite3_stmt *gravar = preparar("INSERT INTO sync_ids (tabela, proximo) VALUES ('lancamentos', ?) "
                                    "ON CONFLICT(tabela) DO UPDATE SET proximo = excluded.proximo");
    sqlite3_stmt *ins = preparar("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, "
                                 "tipo, descricao, valor, vencimento, situacao, criado_em, id_encargo, repassar) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'aberto', ?, ?, ?)");
    const QByteArray agora = QByteArrayLiteral("2025-06-01 10:00:00");
    for (const Lancamentos::Proposta &p : propostas) {
        // The value is not used; the step is there so that the floor pays for this read on every
        // row.
        sqlite3_step(estado);
        sqlite3_reset(estado);
        qint64 id = 1;
        // MAX over no rows still returns one row, holding NULL, hence the type check. The id is
        // the largest of three candidates: highest id plus one, the remembered next id, and the
        // sequence plus one. With an empty table and nothing remembered it stays 1.
        if (sqlite3_step(maior) == SQLITE_ROW && sqlite3_column_type(maior, 0) != SQLITE_NULL)
            id = sqlite3_column_int64(maior, 0) + 1;
        // Reset ends the read and lets the statement run again for the next proposal, when MAX
        // must see the row just inserted.
        sqlite3_reset(maior);
        if (sqlite3_step(lembrado) == SQLITE_ROW)
            id = qMax(id, sqlite3_column_int64(lembrado, 0));
        sqlite3_reset(lembrado);
        if (sqlite3_step(seq) == SQLITE_ROW)
            id = qMax(id, sqlite3_column_int64(seq, 0) + 1);
        sqlite3_reset(seq);
        // Stores the id after the one taken: taking 1 saves 2, which the next turn reads back
        // through lembrado.
        sqlite3_bind_int64(gravar, 1, id + 1);
        sqlite3_step(gravar);
        sqlite3_reset(gravar);

        const QByteArray competencia = p.competencia.toUtf8();
        const QByteArray tipo = p.tipo.toUtf8();
        const QByteArray descricao = p.descricao.toUtf8();
        // The amount is bound as text with two decimals, so 825.5 goes in as 825.50.
        const QByteArray valor = QByteArray::number(p.valor, 'f', 2);
        const QByteArray vence = p.vencimento.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_int64(ins, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the bytes. Bindings survive reset, while these arrays
        // end with each turn of the loop.
        sqlite3_bind_text(ins, 2, competencia.constData(), int(competencia.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 3, p.id_pessoa);
        sqlite3_bind_int64(ins, 4, p.id_imovel);
        sqlite3_bind_int64(ins, 5, p.id_contrato);
        sqlite3_bind_int64(ins, 6, p.id_cota);
        sqlite3_bind_text(ins, 7, tipo.constData(), int(tipo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 8, descricao.constData(), int(descricao.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 9, valor.constData(), int(valor.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 10, vence.constData(), int(vence.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 11, agora.constData(), int(agora.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 12, p.id_encargo);
        sqlite3_bind_int64(ins, 13, p.repassar ? 1 : 0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    // The statements are released before the COMMIT, so none is still active when the transaction
    // ends.
    for (sqlite3_stmt *st : {estado, maior, lembrado, seq, gravar, ins})
        sqlite3_finalize(st);
    banco.exec(QStringLiteral("COMMIT"));
}

bool abrir(const QString &pasta)
{
    // Closes whatever database was open before switching folders; the folder must be set before
    // inicializar, which opens the database there.
    DbLocal::fechar();
    DbLocal::usarPastaDeDados(pasta);
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return false;
    }
    return true;
}

QString copiar(const QString &modelo, const QString &pasta)
{
    QDir().mkpath(pasta + QStringLiteral("/db"));
    const QString destino = pasta + QStringLiteral("/db/tarvelo.db");
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(destino);
    QFile::copy(modelo, destino);
    return destino;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt needs the application object in place before it loads the SQL driver.
    QCoreApplication app(argc, argv);
    const int contratos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    const int unidades = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3000;
    QTemporaryDir raiz;
    const QString pastaModelo = raiz.path() + QStringLiteral("/modelo");
    if (!abrir(pastaModelo))
        return 1;
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(contratos, unidades);
        Medida::figura(QStringLiteral("montar %1 contratos e %2 unidades").arg(contratos).arg(unidades), t.nsecsElapsed() / 1000,
                       ok ? QString() : QStringLiteral("(FALHOU)"));
        if (!ok)
            return 1;
    }

    // Propor: só lê; o melhor de 5 contra as mesmas consultas pelo sqlite3 puro
    QList<Lancamentos::Proposta> propostas;
    // Each run replaces the list, and the last one feeds every write below. Its ids stay valid in
    // the copies because they are copies of this same file.
    const qint64 propor = Medida::melhorUs([&] { propostas = Lancamentos::propostasDoMes(mes); });
    qint64 pisoPropor = 0;
    {
        const Medida::Sqlite banco(DbLocal::caminhoDb());
        ajustar(banco, false);
        const QStringList consultas = consultasDaProposta(banco);
        pisoPropor = Medida::melhorUs([&] {
            for (const QString &sql : consultas)
                banco.ler(sql);
        });
    }
    Medida::comparar(QStringLiteral("propostasDoMes: %1 propostas").arg(propostas.size()), propor, pisoPropor);
    // The floor connection above has already ended with its block. Closing the last connection
    // lets SQLite move the -wal contents into the main file, the only one that copiar takes.
    DbLocal::fechar();
    const QString modelo = pastaModelo + QStringLiteral("/db/tarvelo.db");

    // Lançar: cada vez numa cópia nova do banco montado (a gravação muda o banco); o melhor de 3
    qint64 lancar = -1;
    // In the timings, -1 means that no round has been measured yet, so the first round sets the
    // value and later ones can only lower it.
    qint64 pisoLancar = -1;
    int gravados = 0;
    qint64 deNovo = -1;
    int propostasDeNovo = -1;
    qint64 pisoDeNovo = 0;
    for (int vez = 0; vez < 3; ++vez) {
        const QString pasta = raiz.path() + QStringLiteral("/vez%1").arg(vez);
        copiar(modelo, pasta);
        if (!abrir(pasta))
            return 1;
        QString erro;
        QElapsedTimer t;
        t.start();
        gravados = Lancamentos::gravar(propostas, &erro);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (gravados < 0) {
            Medida::saida() << "gravar falhou: " << erro << Qt::endl;
            return 1;
        }
        lancar = lancar < 0 ? us : qMin(lancar, us);
        // O mês de novo: tudo já lançado, nada a propor
        const qint64 de = Medida::melhorUs([&] { propostasDeNovo = int(Lancamentos::propostasDoMes(mes).size()); }, 3);
        deNovo = deNovo < 0 ? de : qMin(deNovo, de);
        // One round is enough, as every copy ends up with the same charges. The query list is
        // rebuilt on this database, and the program still has it open.
        if (vez == 0) {
            // O piso de novo: as mesmas consultas com o mês já lançado
            const Medida::Sqlite banco(DbLocal::caminhoDb());
            ajustar(banco, false);
            const QStringList consultas = consultasDaProposta(banco);
            pisoDeNovo = Medida::melhorUs([&] {
                for (const QString &sql : consultas)
                    banco.ler(sql);
            }, 3);
        }
        DbLocal::fechar();

        // The floor gets its own untouched copy, without the rows that gravar has just written,
        // and the copying stays outside the clock.
        const QString caminhoPiso = copiar(modelo, raiz.path() + QStringLiteral("/piso%1").arg(vez));
        QElapsedTimer p;
        p.start();
        // The time covers the whole function, including opening the connection, the settings and
        // preparing the statements.
        pisoDaGravacao(caminhoPiso, propostas);
        const qint64 pus = p.nsecsElapsed() / 1000;
        pisoLancar = pisoLancar < 0 ? pus : qMin(pisoLancar, pus);
    }
    Medida::comparar(QStringLiteral("gravar: %1 lançamentos numa transação").arg(gravados), lancar, pisoLancar);
    Medida::comparar(QStringLiteral("propostasDoMes de novo: %1 propostas").arg(propostasDeNovo), deNovo, pisoDeNovo);
    // Adds the two best times, which were measured separately, so this is not the length of any
    // single run.
    const qint64 total = propor + lancar;
    Medida::comparar(QStringLiteral("propor e lançar o mês"), total, pisoPropor + pisoLancar);
    // Times are in microseconds, so 1000000 is the 1000 ms target, and exactly that much already
    // prints ACIMA. Missing the target only changes the text; the exit code stays 0.
    Medida::saida() << QStringLiteral("alvo: propor e lançar abaixo de 1000 ms: %1")
                           .arg(total < 1000000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"))
                    << Qt::endl;
    return 0;
}
