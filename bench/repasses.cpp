// Medição dos repasses do mês com uma carteira grande: 5 mil contratos sobre um livro de 600 mil lançamentos
// (cinco anos de aluguel e condomínio pagos no mês seguinte), com donos em condomínio de partes, descontos,
// repasses já gravados e taxas de intermediação. O piso faz as mesmas consultas pelo sqlite3 puro, lendo as
// mesmas colunas como texto ou número, e monta as mesmas listas de ids.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_repasses [contratos] [lançamentos]   (padrão 5000 600000)
#include "banco/DbLocal.h"
#include "financeiro/Repasses.h"

#include <QCoreApplication>
#include <QDate>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// addBindValue fills the ? marks in order and the count starts again after exec, so the same
// prepared query serves row after row. Nothing is printed on failure; montar returns false at
// once.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Cada contrato com o seu imóvel, um inquilino (um em quatro com dois) e um dono (um em três com dois, 60/40);
// um em cinco tem taxa de intermediação e começou num mês diferente. O livro: todo mês o aluguel e o
// condomínio, pagos no mês seguinte; um em dez contratos tem também o seguro, que fica com a imobiliária.
bool montar(int contratos, int total, const QString &mes)
{
    // Everything goes in one transaction: a commit for each of the 600 thousand rows would
    // dominate the setup, and a failure returns before the commit.
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
                               QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Íris")};
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Ávila"), QStringLiteral("Costa")};
    QSqlQuery p, g, im, dono, ct, cp, l, d, r;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'predio', ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) VALUES (?, ?, 'apartamento', ?, ?, ?)"));
    dono.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, intermediacao_valor, valor_aluguel, id_corretor, "
                              "corretor_pct) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                             "vencimento, situacao, pago_em, valor_pago, repassar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    d.prepare(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES (?, ?, ?, ?, ?, 'conserto')"));
    r.prepare(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, base_taxa, taxa_pct, "
                             "taxa_valor, descontos, intermediacao, valor, repassado_em, forma) VALUES (?, ?, ?, ?, 100, 1000, 1000, 10, "
                             "100, 0, 0, 900, ?, 'pix')"));
    for (int grupo = 1; grupo <= 300; ++grupo)
        if (!exec(g, {grupo, QStringLiteral("Edifício %1").arg(grupo)}))
            return false;
    const QDate medido = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // Os meses de cada contrato: quem tem intermediação começou há 1 a 24 meses; os outros dividem o resto do
    // livro (dois lançamentos por mês, três com o seguro)
    std::vector<int> meses(size_t(contratos) + 1, 0);
    qint64 recentes = 0;
    qint64 porMesDosOutros = 0;
    for (int c = 1; c <= contratos; ++c) {
        const int porMes = c % 10 == 3 ? 3 : 2;
        if (c % 5 == 0) {
            // From 1 to 24 months: c = 5 gives 5, c = 100 gives 24 and c = 105 gives 1, a contract
            // whose first rent is paid in the measured month. A multiple of 5 doesn't end in 3, so
            // porMes is 2 here.
            meses[size_t(c)] = 1 + (c / 5 + 3) % 24;
            recentes += qint64(meses[size_t(c)]) * porMes;
        } else {
            porMesDosOutros += porMes;
        }
    }
    // Avoids dividing by zero when the other group has no contract, as with contratos = 0.
    const qint64 porMesDeTodos = std::max<qint64>(1, porMesDosOutros);
    // Rounds up, so the book doesn't fall short of total. With 5000 and 600000, recentes is 25000
    // and the others write 8500 rows a month: 575000 / 8500 goes up to 68 months and the book ends
    // with 603000 rows. The outer max keeps one month when total is smaller than recentes.
    const int mesesDosOutros = int(std::max<qint64>(1, (total - recentes + porMesDeTodos - 1) / porMesDeTodos));
    for (int c = 1; c <= contratos; ++c)
        if (c % 5 != 0)
            meses[size_t(c)] = mesesDosOutros;
    // Ids are given here and not by the database, so later rows can point to a person just
    // written. Owners and tenants share idPessoa: contract 1 uses 1 and 2, contract 3 uses 5, 6
    // and 7.
    qint64 idPessoa = 0;
    qint64 idLanc = 0;
    qint64 idDesc = 0;
    qint64 idRep = 0;
    // The 8 is the length of nomes: the surname moves on after each round of first names, so i = 9
    // gives Bruno Souza 9. The number keeps names distinct once the 32 combinations run out.
    auto nome = [&](qint64 i) {
        return nomes.at(int(i % nomes.size())) + QLatin1Char(' ') + sobrenomes.at(int((i / 8) % sobrenomes.size()))
               + QStringLiteral(" %1").arg(i);
    };
    for (int c = 1; c <= contratos; ++c) {
        // Stays within the 300 groups created above. Since 300 is a multiple of 4, groups 1, 5, 9
        // and so on up to 297 get no property.
        const int grupo = c % 4 == 0 ? 0 : 1 + c % 300;
        if (!exec(im, {c, grupo, QStringLiteral("Apto %1").arg(c), QStringLiteral("Rua das Flores"), QString::number(c % 900)}))
            return false;
        const qint64 dono1 = ++idPessoa;
        if (!exec(p, {dono1, nome(dono1)}) || !exec(dono, {c, dono1, c % 3 == 0 ? 60 : 100}))
            return false;
        if (c % 3 == 0) {
            const qint64 dono2 = ++idPessoa;
            if (!exec(p, {dono2, nome(dono2)}) || !exec(dono, {c, dono2, 40}))
                return false;
        }
        const qint64 inquilino = ++idPessoa;
        if (!exec(p, {inquilino, nome(inquilino)}) || !exec(cp, {c, inquilino}))
            return false;
        if (c % 4 == 0) {
            const qint64 outro = ++idPessoa;
            if (!exec(p, {outro, nome(outro)}) || !exec(cp, {c, outro}))
                return false;
        }
        const double aluguel = 900 + (c % 50) * 37.35;
        // Has to be the same condition used for the months above, or the fee would fall on a
        // contract with a long history. The fee is one rent, and since c is then a multiple of 5,
        // 1 + c % 20 gives brokers 1, 6, 11 or 16.
        const bool comIntermediacao = c % 5 == 0;
        // Os corretores são as pessoas 1 a 20
        if (!exec(ct, {c, c, 8 + c % 5, comIntermediacao ? aluguel : 0.0, aluguel, comIntermediacao ? 1 + c % 20 : 0,
                       comIntermediacao ? 30 : 0}))
            return false;
        // O último mês de cada contrato é o anterior ao medido (pago no medido)
        const bool seguro = c % 10 == 3;
        for (int m = meses[size_t(c)]; m >= 1; --m) {
            const QDate comp = medido.addMonths(-m);
            const QString competencia = comp.toString(QStringLiteral("yyyy-MM"));
            // The day goes from 1 to 28, which exists in every month, so addMonths(1) keeps it and
            // the row for m = 1 is paid inside the measured month.
            const QDate vence(comp.year(), comp.month(), 1 + c % 28);
            const QDate pago = vence.addMonths(1);
            // No mês medido, um em doze ainda em aberto
            const bool aberto = m == 1 && c % 12 == 0;
            // An open row has an empty pago_em and valor_pago 0. repassar goes into the column the
            // floor filters by; the insurance has 0 and stays out of its first query.
            auto lancar = [&](const QString &tipo, const QString &descricao, double valor, int repassar) {
                return exec(l, {++idLanc, competencia, inquilino, c, c, tipo, descricao, QString::number(valor, 'f', 2),
                                vence.toString(QStringLiteral("yyyy-MM-dd")), aberto ? QStringLiteral("aberto") : QStringLiteral("pago"),
                                aberto ? QString() : pago.toString(QStringLiteral("yyyy-MM-dd")), aberto ? 0.0 : valor, repassar});
            };
            if (!lancar(QStringLiteral("aluguel"), QStringLiteral("Aluguel ") + comp.toString(QStringLiteral("MM/yyyy")), aluguel, 1)
                || !lancar(QStringLiteral("condominio"), QString(), 350 + c % 90, 1)
                || (seguro && !lancar(QStringLiteral("seguro"), QStringLiteral("Seguro incêndio"), 45.9, 0)))
                return false;
        }
        // A discount of 80 to 119. Contract 84 is also a multiple of 12, with nothing paid in the
        // month, and enters the floor's list of contracts through the discount alone.
        if (c % 7 == 0 && !exec(d, {++idDesc, mes, c, QStringLiteral("Conserto do chuveiro"), 80 + c % 40}))
            return false;
        // A multiple of 9 is a multiple of 3, so these contracts have two owners, and the saved
        // row belongs to the first; the second has none.
        if (c % 9 == 0 && !exec(r, {++idRep, mes, c, dono1, medido.addDays(20).toString(QStringLiteral("yyyy-MM-dd"))}))
            return false;
    }
    return db.commit();
}

// O piso: as mesmas consultas de Repasses::doMes pelo sqlite3 puro, lidas até o fim, e as listas de ids entre elas
class Piso
{
public:
    // Keeps the pointer without taking ownership: the connection has to outlive the object and
    // isn't closed here.
    explicit Piso(sqlite3 *db)
        : m_db(db)
    {
    }

    // Works as a chain: the first three queries gather contract ids, these select the contracts,
    // and the contracts give the properties and the ones with a fee for the last queries. Columns
    // are read and dropped, so the floor pays for fetching them. Returns the rows of the first
    // query: with the default sizes 416 multiples of 12 are still open, which leaves 4584
    // contracts × 2 = 9168.
    qint64 rodar(const std::string &mes, const std::string &primeiro, const std::string &ultimo)
    {
        std::vector<qint64> contratos;
        std::unordered_map<qint64, int> visto;
        // emplace tells whether the id was new, so repeats are dropped and the vector keeps the
        // order of first appearance.
        auto anotar = [&](qint64 id) {
            if (visto.emplace(id, int(contratos.size())).second)
                contratos.push_back(id);
        };
        qint64 linhas = 0;
        // BETWEEN takes both ends and compares text, which gives date order because the dates are
        // yyyy-MM-dd.
        ler("SELECT id_contrato, pago_em, tipo, descricao, competencia, valor_pago FROM lancamentos WHERE situacao = 'pago' AND "
            "pago_em BETWEEN ? AND ? AND repassar = 1 AND id_contrato > 0 ORDER BY pago_em, id",
            {primeiro, ultimo}, [&](sqlite3_stmt *st) {
                anotar(sqlite3_column_int64(st, 0));
                sqlite3_column_text(st, 1);
                sqlite3_column_text(st, 2);
                sqlite3_column_text(st, 3);
                sqlite3_column_text(st, 4);
                sqlite3_column_double(st, 5);
                ++linhas;
            });
        ler("SELECT id_contrato, id, descricao, valor, tipo FROM repasse_descontos WHERE competencia = ? AND id_contrato > 0 ORDER BY id",
            {mes}, [&](sqlite3_stmt *st) {
                anotar(sqlite3_column_int64(st, 0));
                sqlite3_column_int64(st, 1);
                sqlite3_column_text(st, 2);
                sqlite3_column_double(st, 3);
                sqlite3_column_text(st, 4);
            });
        ler("SELECT id_contrato, id_pessoa, id, recebido, base_taxa, taxa_pct, taxa_valor, descontos, valor, repassado_em, forma, "
            "observacao, intermediacao FROM repasses WHERE competencia = ? AND id_contrato > 0",
            {mes}, [&](sqlite3_stmt *st) {
                anotar(sqlite3_column_int64(st, 0));
                // Read by position, so the ranges have to follow the SELECT: 1 and 2 are ids, 3 to
                // 8 numbers, 9 to 11 text.
                for (int c = 1; c <= 2; ++c)
                    sqlite3_column_int64(st, c);
                for (int c = 3; c <= 8; ++c)
                    sqlite3_column_double(st, c);
                for (int c = 9; c <= 11; ++c)
                    sqlite3_column_text(st, c);
                sqlite3_column_double(st, 12);
            });
        // The whole list goes as a single JSON value that json_each opens into rows, so the SQL
        // stays the same for any number of contracts.
        const std::string ids = json(contratos);
        std::vector<qint64> imoveis;
        std::vector<qint64> comTaxa;
        ler("SELECT c.id, c.id_imovel, c.taxa_adm_pct, c.intermediacao_valor, i.id, i.identificacao, i.tipo, i.endereco, i.nr, "
            "COALESCE(g.nome, '') FROM contratos c LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
            "WHERE c.id IN (SELECT value FROM json_each(?))",
            {ids}, [&](sqlite3_stmt *st) {
                imoveis.push_back(sqlite3_column_int64(st, 1));
                sqlite3_column_double(st, 2);
                // 0.004 is less than half a cent, so a floating-point residue counts as no fee.
                // The count in main uses the same limit.
                if (sqlite3_column_double(st, 3) > 0.004)
                    comTaxa.push_back(sqlite3_column_int64(st, 0));
                for (int c = 5; c <= 9; ++c)
                    sqlite3_column_text(st, c);
            });
        // MIN with GROUP BY leaves one row per contract, with the first name in text order where
        // there are two tenants.
        ler("SELECT cp.id_contrato, MIN(p.nome) FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa WHERE cp.papel = "
            "'locatario' AND cp.id_contrato IN (SELECT value FROM json_each(?)) GROUP BY cp.id_contrato",
            {ids}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
            });
        // unique removes only neighbouring repeats, so the sort has to come first.
        std::sort(imoveis.begin(), imoveis.end());
        imoveis.erase(std::unique(imoveis.begin(), imoveis.end()), imoveis.end());
        ler("SELECT ip.id_imovel, ip.id_pessoa, p.nome, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = "
            "ip.id_pessoa WHERE ip.id_imovel IN (SELECT value FROM json_each(?)) ORDER BY ip.id_imovel, p.nome",
            {json(imoveis)}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_int64(st, 1);
                sqlite3_column_text(st, 2);
                sqlite3_column_double(st, 3);
            });
        // For each contract with a fee, finds the month of its first rent that isn't cancelled,
        // then the earliest payment of that month. Contract 105, with a single month, gets a date
        // in the measured month. The + in +l.situacao keeps SQLite from using an index on that
        // column for the term.
        if (!comTaxa.empty())
            ler("SELECT x.id, x.mes, (SELECT MIN(l.pago_em) FROM lancamentos l WHERE l.id_contrato = x.id AND l.competencia = x.mes "
                "AND l.tipo = 'aluguel' AND +l.situacao = 'pago') FROM (SELECT j.value AS id, (SELECT l.competencia FROM lancamentos "
                "l WHERE l.id_contrato = j.value AND l.tipo = 'aluguel' AND l.situacao <> 'cancelado' ORDER BY l.competencia "
                "LIMIT 1) AS mes FROM json_each(?) j) x",
                {json(comTaxa)}, [&](sqlite3_stmt *st) {
                    sqlite3_column_int64(st, 0);
                    sqlite3_column_text(st, 1);
                    sqlite3_column_text(st, 2);
                });
        return linhas;
    }

private:
    static std::string json(const std::vector<qint64> &ids)
    {
        // An empty list gives [], from which json_each yields no rows.
        std::string t = "[";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i)
                t += ',';
            t += std::to_string(ids[i]);
        }
        return t + "]";
    }
    // linha receives the statement on its current row, and the text pointers it reads there are
    // valid only until the next step.
    template <class F>
    void ler(const char *sql, std::initializer_list<std::string> valores, F linha)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return;
        // SQLite numbers parameters from 1, hence ++i before use. SQLITE_TRANSIENT makes it copy
        // the text.
        int i = 0;
        for (const std::string &v : valores)
            sqlite3_bind_text(st, ++i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            linha(st);
        sqlite3_finalize(st);
    }

    sqlite3 *m_db;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int contratos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    const int total = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 600000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    // Last month relative to today, so the data moves with the calendar. addMonths adjusts the
    // day: on 31 March it gives the end of February, and the month is still right.
    const QString mes = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(contratos, total, mes);
        QSqlQuery n(QStringLiteral("SELECT COUNT(*) FROM lancamentos"));
        Medida::figura(QStringLiteral("montar %1 contratos").arg(contratos), t.nsecsElapsed() / 1000,
                       (ok ? QString() : QStringLiteral("(FALHOU) "))
                           + QStringLiteral("%1 lançamentos").arg(n.next() ? n.value(0).toLongLong() : -1));
        QSqlQuery(QStringLiteral("ANALYZE"));
    }

    const QString primeiro = mes + QStringLiteral("-01");
    // First day plus a month minus a day: 2026-02-01 goes to 2026-03-01 and back to 2026-02-28.
    const QString ultimo = QDate::fromString(primeiro, QStringLiteral("yyyy-MM-dd")).addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    Piso piso(banco.db());
    qint64 pagos = 0;
    const qint64 pisoUs = Medida::melhorUs([&] {
        pagos = piso.rodar(mes.toStdString(), primeiro.toStdString(), ultimo.toStdString());
    });

    QList<Repasses::Linha> linhas;
    const qint64 programa = Medida::melhorUs([&] { linhas = Repasses::doMes(mes); });
    int gravadas = 0;
    int comIntermediacao = 0;
    for (const Repasses::Linha &l : std::as_const(linhas)) {
        // Each comparison adds 0 or 1; an id above 0 marks a line already saved.
        gravadas += l.id > 0;
        comIntermediacao += l.intermediacao > 0.004;
    }
    Medida::saida() << QStringLiteral("o mês %1: %2 lançamentos pagos, %3 linhas (%4 gravadas, %5 com intermediação)")
                           .arg(mes)
                           .arg(pagos)
                           .arg(linhas.size())
                           .arg(gravadas)
                           .arg(comIntermediacao)
                    << Qt::endl;
    Medida::comparar(QStringLiteral("Repasses do mês (%1 linhas)").arg(linhas.size()), programa, pisoUs, 3);
    Medida::figura(QStringLiteral("  alvo: 300 ms"), programa, programa <= 300000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));

    // The statement is for one owner, so the first line that has one supplies the id; 0 stays if
    // there is none.
    int dono = 0;
    for (const Repasses::Linha &l : std::as_const(linhas))
        if (l.id_pessoa > 0) {
            dono = l.id_pessoa;
            break;
        }
    const qint64 extrato = Medida::melhorUs([&] { Repasses::extratoHtml(dono, mes); }, 3);
    Medida::figura(QStringLiteral("extrato de um proprietário (HTML)"), extrato);
    QList<Repasses::Comissao> comissoes;
    const qint64 us = Medida::melhorUs([&] { comissoes = Repasses::comissoesDoMes(mes); }, 3);
    Medida::figura(QStringLiteral("comissões do mês (%1 linhas)").arg(comissoes.size()), us);
    return 0;
}
