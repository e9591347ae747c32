// Medição da lista de vendas ("Todas" com 3.000 vendas) e dos lotes de um loteamento com as suas vendas, cada
// número ao lado do seu piso: as mesmas consultas lidas até o fim pelo sqlite3 puro.
// Uso: build/bench/bench_vendas [vendas] [lotes]   (padrão 3000, 1500)
#include "apoio/Medida.h"
#include "banco/DbLocal.h"
#include "crm/Vendas.h"
#include "crm/VendasView.h"
#include "loteamentos/Loteamentos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace {

// CASE reads the date column that belongs to the sale's current stage. The LEFT JOINs keep a sale
// whose property, group or buyer has no row, and "i.id IS NOT NULL" tells the two cases apart for
// the property. IN yields 0 or 1, so open sales come before concluded and abandoned ones, newest
// proposal first, with the id settling equal dates.
const QString consultaDaLista = QStringLiteral(
    "SELECT v.id, v.id_imovel, v.id_comprador, v.valor, v.etapa, CASE v.etapa WHEN 'proposta' THEN v.proposta_em "
    "WHEN 'aceita' THEN v.aceita_em WHEN 'sinal' THEN v.sinal_em WHEN 'contrato' THEN v.contrato_em "
    "WHEN 'escritura' THEN v.escritura_em WHEN 'concluida' THEN v.concluida_em WHEN 'desistencia' THEN v.desistencia_em "
    "ELSE '' END, v.comissao_pct, v.comissao_recebida_em, i.id IS NOT NULL, i.identificacao, i.tipo, i.endereco, i.nr, "
    "COALESCE(g.nome, ''), p.nome FROM vendas v LEFT JOIN imoveis i ON i.id = v.id_imovel LEFT JOIN grupos g ON "
    "g.id = i.id_grupo LEFT JOIN pessoas p ON p.id = v.id_comprador WHERE 1 = 1 ORDER BY v.etapa IN ('concluida', "
    "'desistencia'), v.proposta_em DESC, v.id DESC");

// The first query gives one row per active lot of the group, even without a lote_dados row, in
// which case the lot name falls back to identificacao. The second gives the sales that were not
// abandoned, ordered so that the first row for each property is the concluded sale if there is
// one, otherwise the one with the highest id.
QStringList consultasDosLotes(int grupo)
{
    return {QStringLiteral("SELECT i.id, i.id_grupo, l.quadra, COALESCE(l.lote, i.identificacao), i.area_terreno_m2, "
                           "i.frente_m, l.fundos_m, l.declividade_pct, i.caracteristicas, l.valor, l.situacao, "
                           "l.reservado_ate, l.id_interessado, l.observacoes, l.mapa_x, l.mapa_y, l.id_imovel FROM imoveis i "
                           "LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE i.id_grupo = %1 AND i.ativo = 1")
                .arg(grupo),
            QStringLiteral("SELECT v.id_imovel, v.id, v.etapa, v.id_comprador FROM vendas v WHERE v.etapa <> 'desistencia' "
                           "AND v.id_imovel IN (SELECT id FROM imoveis WHERE id_grupo = %1 AND ativo = 1) "
                           "ORDER BY v.id_imovel, CASE WHEN v.etapa = 'concluida' THEN 0 ELSE 1 END, v.id DESC")
                .arg(grupo)};
}

// Times one pass over the queries, in microseconds. A query that fails aborts the bench, because
// an error returns quickly and would otherwise pass for a very low floor. The minimum over several
// passes is taken by lado.
qint64 piso(const Medida::Sqlite &db, const QStringList &consultas)
{
    return Medida::melhorUs(
        [&] {
            for (const QString &sql : consultas)
                if (db.ler(sql) < 0)
                    qFatal("consulta do piso não roda: %s", qPrintable(sql));
        },
        1);
}

// O programa e o piso alternados, o melhor de cada: numa máquina com carga, ela cai igual sobre os dois
QPair<qint64, qint64> lado(const std::function<void()> &programa, const Medida::Sqlite &db, const QStringList &consultas,
                           int vezes = 9)
{
    // -1 means "not measured yet", so the first round stores its time as it is. Starting from 0
    // would make std::min return 0 whatever was measured.
    qint64 p = -1, f = -1;
    for (int i = 0; i < vezes; ++i) {
        // Floor and program run back to back in each round, but their minimums are kept apart, so
        // the two results may come from different rounds.
        const qint64 uf = piso(db, consultas);
        const qint64 up = Medida::melhorUs(programa, 1);
        f = f < 0 ? uf : std::min(f, uf);
        p = p < 0 ? up : std::min(p, up);
    }
    // Program first, floor second: the structured bindings in main depend on this order.
    return {p, f};
}

// The positions matter: venda picks the stage with k % 7 and decides which dates to fill from the
// same remainder (2 is sinal, 5 is concluida). Reordering the array without changing those tests
// would give sales dates that do not match their stage.
const char *const etapas[] = {"proposta", "aceita", "sinal", "contrato", "escritura", "concluida", "desistencia"};

// Fills the database through the default connection, inside one transaction, with values derived
// from counters, so the same arguments give the same rows. Any failed insert returns false before
// the commit, and main then ends the bench.
bool montar(int vendas, int lotes)
{
    QSqlDatabase db = QSqlDatabase::database();
    // Without a surrounding transaction SQLite would commit each insert on its own, and thousands
    // of rows would take far longer to write.
    db.transaction();
    QSqlQuery q;
    const int pessoas = 2000;
    q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    for (int i = 1; i <= pessoas; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Pessoa %1 da Silva").arg(i));
        // Gives a distinct 11-digit text per person, such as 10000000001 for i = 1. The LL suffix
        // matters because the sum does not fit in 32 bits.
        q.addBindValue(QString::number(10000000000LL + i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, ?, ?)"));
    // Group 1 is the only loteamento and receives all the lots; groups 2 to 40 are buildings for
    // the other properties.
    for (int g = 1; g <= 40; ++g) {
        q.addBindValue(g);
        q.addBindValue(g == 1 ? QStringLiteral("loteamento") : QStringLiteral("predio"));
        q.addBindValue(QStringLiteral("Grupo %1").arg(g));
        if (!q.exec())
            return false;
    }
    QSqlQuery u, l, v;
    u.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, ativo) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    l.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, valor, situacao) VALUES (?, ?, ?, ?, 'disponivel')"));
    // Os lotes do loteamento 1 primeiro, depois os imóveis das vendas
    for (int i = 1; i <= lotes + vendas; ++i) {
        const bool lote = i <= lotes;
        // Group 0 has no row in grupos and stands for a property outside any group. The rest
        // spread over 2 to 40: with 1500 lots, i = 1502 gives 2 + 1502 % 39 = 22, while i = 1504
        // is divisible by 4 and gives 0.
        const int grupo = lote ? 1 : (i % 4 == 0 ? 0 : 2 + i % 39);
        u.addBindValue(i);
        u.addBindValue(grupo);
        u.addBindValue(lote ? QStringLiteral("terreno") : QStringLiteral("apartamento"));
        u.addBindValue(lote ? QStringLiteral("Lote %1").arg(i) : (i % 10 == 0 ? QString(QLatin1String("")) : QStringLiteral("Apto %1").arg(i)));
        u.addBindValue(grupo == 0 ? QStringLiteral("Rua %1").arg(i) : QString(QLatin1String("")));
        u.addBindValue(grupo == 0 ? QString::number(i) : QString(QLatin1String("")));
        if (!u.exec())
            return false;
        // Only lots get a lote_dados row. The blocks run from Q0 to Q11, so lot 12 falls in Q0 and
        // lot 13 in Q1.
        if (lote) {
            l.addBindValue(i);
            l.addBindValue(QStringLiteral("Q%1").arg(i % 12));
            l.addBindValue(QString::number(i));
            l.addBindValue(80000 + i);
            if (!l.exec())
                return false;
        }
    }
    v.prepare(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, valor, etapa, proposta_em, sinal_em, "
                             "concluida_em, comissao_pct, comissao_recebida_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // As vendas: uma em cada dois lotes (algumas com duas) e o resto nos outros imóveis
    qint64 id = 0;
    // Inserts one sale, with k as the source of all its variations. The ids grow with k (id is k +
    // 1 here), and the captured id is also what the loops below compare with the requested total.
    const auto venda = [&](int imovel, int k) {
        const QString etapa = QString::fromLatin1(etapas[k % 7]);
        v.addBindValue(++id);
        v.addBindValue(imovel);
        // One sale in nine has buyer 0, which matches no person and exercises the LEFT JOIN on
        // pessoas. The others stay within 1 to 2000: k = 2000 gives 1 + 0 = 1.
        v.addBindValue(k % 9 == 0 ? 0 : 1 + k % pessoas);
        // The amount is bound as text with two decimals: k = 1 gives 151000.50 and k = 499 gives
        // 649249.50, then the series repeats.
        v.addBindValue(QString::number(150000 + (k % 500) * 1000.5, 'f', 2));
        v.addBindValue(etapa);
        // Proposal dates repeat after 700 sales, so longer lists contain ties that the id has to
        // break. ISO text sorts in date order, which the ORDER BY relies on.
        v.addBindValue(QDate(2025, 1, 1).addDays(k % 700).toString(Qt::ISODate));
        v.addBindValue(k % 7 >= 2 ? QDate(2025, 2, 1).addDays(k % 600).toString(Qt::ISODate) : QString(QLatin1String("")));
        v.addBindValue(k % 7 == 5 ? QDate(2025, 6, 1).addDays(k % 300).toString(Qt::ISODate) : QString(QLatin1String("")));
        v.addBindValue(QStringLiteral("6.00"));
        v.addBindValue(k % 3 == 0 ? QDate(2025, 7, 1).addDays(k % 200).toString(Qt::ISODate) : QString(QLatin1String("")));
        return v.exec();
    };
    int k = 0;
    // Visits the odd lots, and those with i % 6 == 1 get a second sale: lots 1 and 7 have two, 3
    // and 5 have one. With the defaults this makes 750 + 250 = 1000 sales, leaving 2000 for the
    // other properties.
    for (int i = 1; i <= lotes && id < vendas; i += 2) {
        if (!venda(i, k++))
            return false;
        if (i % 6 == 1 && id < vendas && !venda(i, k++))
            return false;
    }
    // One sale per property from here on. It cannot run past the inserted properties, since montar
    // created as many of them after the lots as there are sales in total.
    for (int i = lotes + 1; id < vendas; ++i)
        if (!venda(i, k++))
            return false;
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads the platform when QApplication is built, so this has to come first. A platform
    // chosen by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir pasta;
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int vendas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 3000;
    const int lotes = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1500;
    // The folder must be chosen before inicializar, so that the database is created in the
    // temporary folder, which is removed at the end.
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        if (!montar(vendas, lotes)) {
            Medida::saida() << "a montagem falhou" << Qt::endl;
            return 1;
        }
        Medida::figura(QStringLiteral("montar %1 vendas, %2 lotes").arg(vendas).arg(lotes), t.nsecsElapsed() / 1000);
    }
    // This reader is opened after montar has committed; before the commit, another connection
    // would not see the rows.
    const Medida::Sqlite sqlite(DbLocal::caminhoDb());

    int n = 0;
    auto [listar, pisoListar] = lado([&] { n = int(Vendas::listar(QStringLiteral("todas")).size()); }, sqlite, {consultaDaLista});
    Medida::comparar(QStringLiteral("Vendas::listar(\"todas\") (%1 linhas)").arg(n), listar, pisoListar, 3.0);

    VendasView tela;
    tela.resize(1200, 700);
    tela.show();
    auto *filtro = tela.findChild<QComboBox *>();
    // The filter is switched before timing, so that each carregar below loads the full list and is
    // comparable with consultaDaLista.
    filtro->setCurrentIndex(filtro->findData(QStringLiteral("todas")));
    // Same floor as the plain listing: the difference between the two comparisons shows what the
    // view adds on top of reading the sales.
    auto [recarga, pisoRecarga] = lado([&] { tela.carregar(); }, sqlite, {consultaDaLista});
    Medida::comparar(QStringLiteral("tela \"Vendas\": \"Todas\" (%1 linhas)").arg(tela.findChild<QTableView *>()->model()->rowCount()),
                     recarga, pisoRecarga, 3.0);
    // A new view is built and destroyed in each of the 3 runs, so construction, first display and
    // the change of filter are all inside the time, unlike the reload measured above.
    Medida::figura(QStringLiteral("tela \"Vendas\": abrir e trocar para \"Todas\""), Medida::melhorUs([] {
                       VendasView v;
                       v.resize(1200, 700);
                       v.show();
                       auto *f = v.findChild<QComboBox *>();
                       f->setCurrentIndex(f->findData(QStringLiteral("todas")));
                   }, 3),
                   QStringLiteral("(duas cargas: a de abrir e a de \"Todas\"; alvo < 100 ms cada)"));

    int nLotes = 0;
    // Group 1 is the one montar filled with lots, and the floor queries receive the same number.
    auto [lotesUs, pisoLotes] = lado([&] { nLotes = int(Loteamentos::lotes(1).size()); }, sqlite, consultasDosLotes(1));
    Medida::comparar(QStringLiteral("Loteamentos::lotes com as vendas (%1 lotes)").arg(nLotes), lotesUs, pisoLotes, 3.0);
    return 0;
}
