// Medição do informe do IR e da DIMOB com uma carteira grande: 5 mil contratos sobre um livro de 600 mil
// lançamentos (cinco anos de aluguel e condomínio, pagos no mês, com multas de vez em quando), donos em
// condomínio de partes e inquilinos com CPF. O piso faz as mesmas leituras pelo sqlite3 puro, lendo as mesmas
// colunas como texto ou número.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_informes [contratos] [lançamentos]   (padrão 5000 600000)
#include "banco/DbLocal.h"
#include "informes/Dimob.h"
#include "informes/InformeIr.h"
#include "informes/InformeIrView.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Binds the values by position and runs the prepared query. The list must follow the order of the
// placeholders; a false result makes montar give up.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// CPF de dígitos certos a partir de um número
QString cpf(qint64 n)
{
    // The base stays between 100000000 and 899999999, so it has nine digits for any n that is not
    // negative, and it only repeats after 800 million numbers.
    QString d = QString::number(100000000 + n % 800000000).left(9);
    // Weighted sum modulo 11, with weights falling from peso to 2. For n = 1 the base 100000001
    // gives 10 + 2 = 12, remainder 1, so the first digit is 0. The second sum is 11 + 3 = 14,
    // remainder 3, digit 8: the result is 10000000108.
    auto dv = [](const QString &s, int peso) {
        int soma = 0;
        for (int i = 0; i < s.size(); ++i)
            soma += s.at(i).digitValue() * (peso - i);
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    // The order matters: the second digit is calculated over ten digits, including the one just
    // added, which is why its weight starts at 11.
    d += QString::number(dv(d, 10));
    d += QString::number(dv(d, 11));
    return d;
}

// Creates, per contract, one unit, one or two owners, one tenant and two entries a month, ending
// in December of ano. Everything goes in one transaction; a failed insert inside the loop returns
// false before the commit. contratos must be above zero because it divides total.
bool montar(int contratos, int total, int ano)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    // A QSqlQuery built from SQL text runs it at once, so no exec call is needed.
    QSqlQuery(QStringLiteral("INSERT INTO meu_cadastro (id, tipo_pessoa, nome, cpf_cnpj, endereco, nr, bairro, cep, cidade, uf) VALUES "
                             "(1, 'PJ', 'Imobiliária Grande Ltda', '11.222.333/0001-81', 'Av. Central', '1000', 'Centro', "
                             "'06010-000', 'Osasco', 'SP')"));
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
                               QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Íris")};
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Ávila"), QStringLiteral("Conceição")};
    const QStringList ceps = {QStringLiteral("06010-000"), QStringLiteral("01310-100"), QStringLiteral("69945-000"),
                              QStringLiteral("72800-010"), QStringLiteral("30130-000")};
    QSqlQuery p, im, dono, ct, cp, l;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, bairro, cep, cidade, uf) VALUES (?, "
                              "'apartamento', ?, 'Rua das Flores', ?, 'Centro', ?, 'Osasco', 'SP')"));
    dono.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel, inicio, situacao) VALUES (?, ?, ?, ?, ?, "
                              "'ativo')"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, valor, vencimento, "
                             "situacao, pago_em, valor_pago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Each contract gets two entries a month, rent and condominium: 600000 / (5000 * 2) = 60
    // months. The division rounds down, so the book may end up smaller than total, and the minimum
    // of one month can make it larger.
    const int meses = std::max(1, total / (contratos * 2));
    // Counts back from December so that the last month is always in ano. With 60 months the book
    // starts in January four years earlier.
    const QDate primeiroMes = QDate(ano, 12, 1).addMonths(-(meses - 1));
    // Owners and tenants share one sequence of person ids, so neither may restart it: the ids are
    // inserted explicitly and would collide.
    qint64 idPessoa = 0, idLanc = 0;
    // First names change with each person and surnames every eight, giving 32 combinations; the
    // number at the end makes each name unique. Person 9 is "Bruno Souza 9".
    auto nome = [&](qint64 i) {
        return nomes.at(int(i % nomes.size())) + QLatin1Char(' ') + sobrenomes.at(int((i / 8) % sobrenomes.size())) +
               QStringLiteral(" %1").arg(i);
    };
    for (int c = 1; c <= contratos; ++c) {
        if (!exec(im, {c, QStringLiteral("Apto %1").arg(c), QString::number(c % 900), ceps.at(c % ceps.size())}))
            return false;
        const qint64 dono1 = ++idPessoa;
        // The person goes in before the ownership row that points to it, and || skips the second
        // insert if the first fails. The share is 60 when a second owner follows, otherwise 100.
        if (!exec(p, {dono1, nome(dono1), cpf(dono1)}) || !exec(dono, {c, dono1, c % 3 == 0 ? 60 : 100}))
            return false;
        // Every third contract gets a second owner with the remaining 40, so the shares of a unit
        // add up to 100. With 5000 contracts this creates 1666 more people.
        if (c % 3 == 0) {
            const qint64 dono2 = ++idPessoa;
            if (!exec(p, {dono2, nome(dono2), cpf(dono2)}) || !exec(dono, {c, dono2, 40}))
                return false;
        }
        const qint64 inquilino = ++idPessoa;
        if (!exec(p, {inquilino, nome(inquilino), cpf(inquilino)}) || !exec(cp, {c, inquilino}))
            return false;
        // Rents range from 900 to 2730.15 in 50 steps, and the fee below goes from 8 to 12
        // percent.
        const double aluguel = 900 + (c % 50) * 37.35;
        if (!exec(ct, {c, c, 8 + c % 5, aluguel, primeiroMes.toString(QStringLiteral("yyyy-MM-dd"))}))
            return false;
        for (int m = 0; m < meses; ++m) {
            const QDate comp = primeiroMes.addMonths(m);
            // The due day stays between 1 and 28, so the date exists in February too.
            const QDate vence(comp.year(), comp.month(), 1 + c % 28);
            const bool atraso = (c + m) % 17 == 0;
            // A late payment can cross into another month or year: due on December 28, it is paid
            // on January 6 and leaves the range of ano, because the reports filter by payment
            // date.
            const QDate pago = atraso ? vence.addDays(9) : vence;
            // Only the last month can be open, for one contract in twelve. Those rows have no
            // payment date and 0.0 paid, and the filter on 'pago' leaves them out of the sums.
            const bool aberto = m == meses - 1 && c % 12 == 0;
            // Writes one entry with the month's dates and status, advancing the shared idLanc. A
            // paid entry is paid in full, so valor and valor_pago are equal.
            auto lancar = [&](const QString &tipo, double valor) {
                return exec(l, {++idLanc, comp.toString(QStringLiteral("yyyy-MM")), inquilino, c, c, tipo, valor,
                                vence.toString(QStringLiteral("yyyy-MM-dd")), aberto ? QStringLiteral("aberto") : QStringLiteral("pago"),
                                aberto ? QString() : pago.toString(QStringLiteral("yyyy-MM-dd")), aberto ? 0.0 : valor});
            };
            // Late rent is 2.33% higher within the same 'aluguel' row: 900 becomes 920.97. The
            // condominium entry never changes with delay, and the reading queries of Piso leave it
            // out by type.
            if (!lancar(QStringLiteral("aluguel"), atraso ? aluguel * 1.0233 : aluguel) ||
                !lancar(QStringLiteral("condominio"), 350 + c % 90))
                return false;
        }
    }
    return db.commit();
}

// Runs the floor's reads over a connection it only borrows: Medida::Sqlite must outlive it. Most
// column values are fetched and dropped, because what counts is the cost of reading them; only the
// ids needed by the next query are kept.
class Piso
{
public:
    explicit Piso(sqlite3 *db)
        : m_db(db)
    {
    }

    // As leituras da DIMOB: o recebido do ano, os contratos e imóveis, os inquilinos, os donos
    qint64 dimob(const std::string &de, const std::string &ate)
    {
        std::vector<qint64> contratos;
        qint64 linhas = 0;
        ler("SELECT tipo_pessoa, nome, cpf_cnpj, endereco, nr, complemento, bairro, cep, cidade, uf FROM meu_cadastro ORDER BY id LIMIT 1",
            {}, [&](sqlite3_stmt *st) {
                // The returned text is ignored on purpose: the call makes SQLite deliver the
                // column as text, and that work belongs in the floor.
                for (int c = 0; c < 10; ++c)
                    sqlite3_column_text(st, c);
            });
        // The 2 in GROUP BY is the second column, the month, so a contract yields at most twelve
        // rows. Dates are compared as text, which works because yyyy-MM-dd sorts in calendar
        // order; BETWEEN includes both ends.
        ler("SELECT l.id_contrato, CAST(strftime('%m', l.pago_em) AS INTEGER), SUM(l.valor_pago) FROM lancamentos l WHERE l.situacao = "
            "'pago' AND l.id_contrato > 0 AND l.tipo IN ('aluguel', 'multa') AND l.pago_em BETWEEN ? AND ? GROUP BY l.id_contrato, 2",
            {de, ate}, [&](sqlite3_stmt *st) {
                const qint64 c = sqlite3_column_int64(st, 0);
                // Compares only with the last id kept, which is enough when the months of a
                // contract arrive together. A repeated id would only lengthen the list, since IN
                // gives the same result.
                if (contratos.empty() || contratos.back() != c)
                    contratos.push_back(c);
                sqlite3_column_int64(st, 1);
                sqlite3_column_double(st, 2);
                ++linhas;
            });
        // The whole id list travels as one JSON parameter, so the SQL text stays the same for any
        // number of contracts and the limit on bound variables is not reached.
        const std::string ids = json(contratos);
        std::vector<qint64> imoveis;
        ler("SELECT c.id, c.inicio, c.taxa_adm_pct, i.id, i.endereco, i.nr, i.complemento, i.bairro, i.cep, i.cidade, i.uf FROM "
            "contratos c JOIN imoveis i ON i.id = c.id_imovel WHERE c.id IN (SELECT value FROM json_each(?))",
            {ids}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
                sqlite3_column_double(st, 2);
                imoveis.push_back(sqlite3_column_int64(st, 3));
                for (int c = 4; c <= 10; ++c)
                    sqlite3_column_text(st, c);
            });
        ler("SELECT cp.id_contrato, p.nome, p.cpf_cnpj FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa WHERE cp.papel = "
            "'locatario' AND cp.id_contrato IN (SELECT value FROM json_each(?)) ORDER BY cp.id_contrato, p.nome",
            {ids}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
                sqlite3_column_text(st, 2);
            });
        // std::unique removes only neighbouring duplicates, hence the sort first. Repeats appear
        // when several contracts share a unit.
        std::sort(imoveis.begin(), imoveis.end());
        imoveis.erase(std::unique(imoveis.begin(), imoveis.end()), imoveis.end());
        ler("SELECT ip.id_imovel, p.nome, p.cpf_cnpj, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
            "WHERE ip.id_imovel IN (SELECT value FROM json_each(?)) ORDER BY ip.id_imovel, p.nome",
            {json(imoveis)}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
                sqlite3_column_text(st, 2);
                sqlite3_column_double(st, 3);
            });
        // Counts only the contract and month rows of the payments query, not the rows of the other
        // reads.
        return linhas;
    }

    // As leituras do informe do ano: o pago por contrato, pagador e mês, os donos, os imóveis e as pessoas
    qint64 informe(const std::string &de, const std::string &ate)
    {
        // pessoas is filled in two stages, payers here and owners further down, so the query for
        // names has to come last.
        std::vector<qint64> imoveis, pessoas;
        qint64 linhas = 0;
        ler("SELECT l.id_contrato, l.id_pessoa, CAST(strftime('%m', l.pago_em) AS INTEGER), SUM(l.valor_pago), c.id_imovel, "
            "c.taxa_adm_pct FROM lancamentos l JOIN contratos c ON c.id = l.id_contrato WHERE l.situacao = 'pago' AND "
            "l.id_contrato > 0 AND l.tipo IN ('aluguel', 'multa') AND l.pago_em BETWEEN ? AND ? GROUP BY l.id_contrato, l.id_pessoa, 3",
            {de, ate}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                pessoas.push_back(sqlite3_column_int64(st, 1));
                sqlite3_column_int64(st, 2);
                sqlite3_column_double(st, 3);
                imoveis.push_back(sqlite3_column_int64(st, 4));
                sqlite3_column_double(st, 5);
                ++linhas;
            });
        // Each month row adds its unit again, up to twelve times per contract and payer, so the
        // list is reduced before it feeds the two queries below.
        std::sort(imoveis.begin(), imoveis.end());
        imoveis.erase(std::unique(imoveis.begin(), imoveis.end()), imoveis.end());
        const std::string ids = json(imoveis);
        // The LEFT JOIN keeps an ownership row even if its person does not exist, unlike the inner
        // JOIN in dimob. The name serves only for ordering and is not read.
        ler("SELECT ip.id_imovel, ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip LEFT JOIN pessoas p ON p.id = ip.id_pessoa "
            "WHERE ip.id_imovel IN (SELECT value FROM json_each(?)) ORDER BY ip.id_imovel, p.nome, ip.id_pessoa",
            {ids}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                pessoas.push_back(sqlite3_column_int64(st, 1));
                sqlite3_column_double(st, 2);
            });
        ler("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i LEFT JOIN grupos g ON g.id = "
            "i.id_grupo WHERE i.id IN (SELECT value FROM json_each(?))",
            {ids}, [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                for (int c = 1; c <= 5; ++c)
                    sqlite3_column_text(st, c);
            });
        // Runs after both stages have added their ids, so someone who is payer and owner, or owner
        // of several units, is looked up once.
        std::sort(pessoas.begin(), pessoas.end());
        pessoas.erase(std::unique(pessoas.begin(), pessoas.end()), pessoas.end());
        ler("SELECT id, nome, cpf_cnpj FROM pessoas WHERE id IN (SELECT value FROM json_each(?))", {json(pessoas)},
            [&](sqlite3_stmt *st) {
                sqlite3_column_int64(st, 0);
                sqlite3_column_text(st, 1);
                sqlite3_column_text(st, 2);
            });
        return linhas;
    }

private:
    // Builds the text for json_each: ids 3 and 7 become [3,7]. An empty list becomes [], which
    // yields no rows, so the IN matches nothing and the query remains valid.
    static std::string json(const std::vector<qint64> &ids)
    {
        std::string t = "[";
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i)
                t += ',';
            t += std::to_string(ids[i]);
        }
        return t + "]";
    }
    // Prepares the SQL, binds the values as text and calls linha for each row. If the SQL does not
    // compile it returns without calling linha.
    template <class F>
    void ler(const char *sql, std::initializer_list<std::string> valores, F linha)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return;
        int i = 0;
        // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // it copy the text, so the binding does not depend on the caller's strings.
        for (const std::string &v : valores)
            sqlite3_bind_text(st, ++i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        // Text pointers from a row are valid only until the next step, so linha must use or copy
        // them before it returns.
        while (sqlite3_step(st) == SQLITE_ROW)
            linha(st);
        sqlite3_finalize(st);
    }

    // Borrowed, never closed here.
    sqlite3 *m_db;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Text that is not a number becomes 0, and contratos must be positive because montar divides
    // by it.
    const int contratos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    const int total = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 600000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // Applies only to QSettings objects created afterwards, so it has to come before any screen is
    // built.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    // The previous year is already complete, so all twelve months of due dates are in the past.
    const int ano = QDate::currentDate().year() - 1;
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(contratos, total, ano);
        QSqlQuery n(QStringLiteral("SELECT COUNT(*) FROM lancamentos"));
        // A failed build does not end the run; the figure is marked with FALHOU. The count comes
        // from the table itself, so it shows what was really written, and -1 means the count
        // returned no row.
        Medida::figura(QStringLiteral("montar %1 contratos").arg(contratos), t.nsecsElapsed() / 1000,
                       (ok ? QString() : QStringLiteral("(FALHOU) ")) +
                           QStringLiteral("%1 lançamentos").arg(n.next() ? n.value(0).toLongLong() : -1));
        // Stores the table statistics in the database for SQLite's query planner. It runs before
        // the plain connection opens, so that both sides can plan with them.
        QSqlQuery(QStringLiteral("ANALYZE"));
    }
    const std::string de = QStringLiteral("%1-01-01").arg(ano).toStdString(), ate = QStringLiteral("%1-12-31").arg(ano).toStdString();
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    // Declared after banco and therefore destroyed before it, as the borrowed pointer requires.
    Piso piso(banco.db());

    // A tabela de municípios carrega uma vez por execução: fora da medida, como na tela depois do primeiro uso
    const qint64 tabela = Medida::melhorUs([] { Dimob::codigoMunicipio(QStringLiteral("06010-000"), QString(), QString()); }, 1);
    // Measured in a single round, because a second search would find the table already loaded and
    // hide the cost of loading.
    Medida::figura(QStringLiteral("tabela de municípios (primeira busca, com a carga)"), tabela);

    qint64 linhasDimob = 0;
    const qint64 pisoDimob = Medida::melhorUs([&] { linhasDimob = piso.dimob(de, ate); });
    Dimob::Resultado r;
    const qint64 dimob = Medida::melhorUs([&] { r = Dimob::gerar(ano, QStringLiteral("529.982.247-25"), false, QString()); });
    // Each arg call fills the lowest placeholder left, so the calls must follow the numbering. The
    // last one adds the errors, or nothing when there are none.
    Medida::saida() << QStringLiteral("DIMOB de %1: %2 linhas de recebido, %3 locações, %4 avisos, %5 bytes%6")
                           .arg(ano)
                           .arg(linhasDimob)
                           .arg(r.locacoes)
                           .arg(r.avisos.size())
                           .arg(r.arquivo.size())
                           .arg(r.erros.isEmpty() ? QString() : QStringLiteral(" ERROS: ") + r.erros.join(QStringLiteral("; ")))
                    << Qt::endl;
    Medida::comparar(QStringLiteral("Dimob::gerar do ano"), dimob, pisoDimob, 3);
    // Times are in microseconds, so 1000000 is one second. The target is fixed and does not scale
    // with the sizes given on the command line.
    Medida::figura(QStringLiteral("  alvo: 1 s"), dimob, dimob <= 1000000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));

    qint64 linhasInforme = 0;
    // Measured once and used for both lists below, since the same reads bring owners and payers.
    const qint64 pisoInforme = Medida::melhorUs([&] { linhasInforme = piso.informe(de, ate); });
    for (const bool donos : {true, false}) {
        QList<InformeIr::Resumo> lista;
        const qint64 us = Medida::melhorUs([&] { lista = InformeIr::doAno(ano, donos); });
        Medida::comparar(QStringLiteral("InformeIr::doAno, %1 (%2 pessoas, %3 linhas)")
                             .arg(donos ? QStringLiteral("proprietários") : QStringLiteral("inquilinos"))
                             .arg(lista.size())
                             .arg(linhasInforme),
                         us, pisoInforme, 3);
    }

    // A tela: abrir (a lista dos proprietários) e trocar para os inquilinos
    InformeIr::definirHoje([ano] { return QDate(ano, 12, 1); });
    // -1 marks that there is no time yet, so the first round always replaces it; after that the
    // lowest stays.
    qint64 abrir = -1, trocar = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // The window is never shown, so the opening time is that of the constructor alone.
        InformeIrView tela;
        const qint64 a = t.nsecsElapsed() / 1000;
        abrir = abrir < 0 ? a : std::min(abrir, a);
        // Takes the first combo box found in the screen. Another one placed ahead of it would
        // silently change what is measured below.
        auto *tipo = tela.findChild<QComboBox *>();
        t.restart();
        // Setting an index that is already current emits no signal, which is why each round needs
        // a new screen.
        tipo->setCurrentIndex(1);
        const qint64 b = t.nsecsElapsed() / 1000;
        trocar = trocar < 0 ? b : std::min(trocar, b);
    }
    // 500000 microseconds are the 500 ms of the target. Passing it only changes the text, never
    // the exit code.
    Medida::figura(QStringLiteral("InformeIrView: abrir com os proprietários"), abrir,
                   abrir <= 500000 ? QStringLiteral("alvo 500 ms: ok") : QStringLiteral("alvo 500 ms: ACIMA"));
    Medida::figura(QStringLiteral("InformeIrView: trocar para os inquilinos"), trocar,
                   trocar <= 500000 ? QStringLiteral("alvo 500 ms: ok") : QStringLiteral("alvo 500 ms: ACIMA"));
    return 0;
}
