// Medição dos lotes de um loteamento com as suas vendas (Loteamentos::lotes) e da recarga da tela do
// loteamento (a lista, o resumo e o mapa), cada número ao lado do seu piso: as mesmas duas consultas (os
// lotes e as vendas agrupadas) lidas até o fim pelo sqlite3 puro.
// Uso: build/bench/bench_lotes [lotes] [vendas]   (padrão 2000, 1500)
#include "apoio/Medida.h"
#include "banco/DbLocal.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace {

// Fills a temporary SQLite database with one group, its lots and sales, then times two things
// against a raw read of the same rows: the program's lot query and a full reload of the screen.
// The texts from consultasDosLotes go to piso, which gives the floor, and lado alternates that
// floor with the program's own work. The order in main matters: data folder, database, rows from
// montar, plan, and only then the raw reader and the window. A failed setup step ends the run with
// exit code 1 before anything is compared.
QStringList consultasDosLotes(int grupo)
{
    // The LEFT JOIN keeps a property that has no lote_dados row, and COALESCE then shows its
    // identificacao as the lot. In the second query, a completed sale sorts ahead of the others
    // and the highest id comes next, so the first row of each lot is its deciding sale.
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

// Both queries count as one timed run. A negative result from ler aborts the process, so a query
// that no longer matches the schema cannot pass for a very fast floor.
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

// O programa e o piso alternados, o melhor de cada
QPair<qint64, qint64> lado(const std::function<void()> &programa, const Medida::Sqlite &db, const QStringList &consultas, int vezes = 9)
{
    // -1 means nothing measured yet, so the first round is taken as it is. Each minimum is kept on
    // its own, and the two may come from different rounds.
    qint64 p = -1, f = -1;
    for (int i = 0; i < vezes; ++i) {
        const qint64 uf = piso(db, consultas);
        const qint64 up = Medida::melhorUs(programa, 1);
        f = f < 0 ? uf : std::min(f, uf);
        p = p < 0 ? up : std::min(p, up);
    }
    return {p, f};
}

// montar indexes this list with k % 7 and the next one with i % 5, so a change in either length
// must be matched there.
const char *const etapas[] = {"proposta", "aceita", "sinal", "contrato", "escritura", "concluida", "desistencia"};
const char *const situacoes[] = {"disponivel", "reservado", "aguardando", "vendido", "indisponivel"};

bool montar(int lotes, int vendas)
{
    QSqlDatabase db = QSqlDatabase::database();
    // A single transaction spares SQLite a commit per insert, which would dominate the setup time
    // with thousands of rows.
    db.transaction();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade, uf, ativo) VALUES (1, 'loteamento', 'Jardim', 'Joinville', 'SC', 1)")))
        return false;
    QSqlQuery u, l, v;
    u.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, area_terreno_m2, frente_m, ativo) VALUES (?, 1, 'terreno', ?, ?, 12, 1)"));
    l.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, valor, situacao, reservado_ate, mapa_x, mapa_y, declividade_pct) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= lotes; ++i) {
        // Blocks run from A to T: lot 19 falls in T, lot 20 in A again.
        const QString quadra = QString(QChar(u'A' + (i % 20)));
        // Multiples of 17 get a suffix, so the numbers are not all plain digits: lot 34 becomes
        // "1A", while lot 35 becomes "2".
        const QString numero = i % 17 == 0 ? QString::number(i / 20) + QStringLiteral("A") : QString::number(i / 20 + 1);
        u.addBindValue(i);
        u.addBindValue(QStringLiteral("Quadra %1 - Lote %2").arg(quadra, numero));
        u.addBindValue(300 + i % 90);
        if (!u.exec())
            return false;
        l.addBindValue(i);
        l.addBindValue(quadra);
        l.addBindValue(numero);
        l.addBindValue(90000 + i);
        l.addBindValue(QString::fromLatin1(situacoes[i % 5]));
        // Remainder 1 picks "reservado", so only reserved lots carry a deadline, and that date is
        // already past.
        l.addBindValue(i % 5 == 1 ? QStringLiteral("2020-01-01") : QString());
        // The same i % 3 test governs both coordinates, so a lot has the pair or neither. Values
        // stay in [0, 1): lot 100 gets 3/97 and 11/89. The different divisors keep the points off
        // a single diagonal.
        l.addBindValue(i % 3 == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant((i % 97) / 97.0));
        l.addBindValue(i % 3 == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant((i % 89) / 89.0));
        l.addBindValue(i % 4 == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(i % 30));
        if (!l.exec())
            return false;
    }
    v.prepare(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, valor, etapa) VALUES (?, ?, ?, ?, ?)"));
    for (int k = 1; k <= vendas; ++k) {
        v.addBindValue(k);
        // Spreads sales over ids 1 to lotes. With the defaults no lot repeats, since 7 and 2000
        // share no factor; sale 1500 lands on lot 501.
        v.addBindValue(1 + (k * 7) % lotes);
        v.addBindValue(1 + k % 50);
        v.addBindValue(150000);
        // Remainder 6 is "desistencia", which the floor query filters out: of 1500 sales, 214 drop
        // and 1286 remain.
        v.addBindValue(QString::fromLatin1(etapas[k % 7]));
        if (!v.exec())
            return false;
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is read when QApplication is constructed, so this has to come first; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir pasta;
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int lotes = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000;
    const int vendas = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1500;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        if (!montar(lotes, vendas)) {
            Medida::saida() << "a montagem falhou" << Qt::endl;
            return 1;
        }
        Medida::figura(QStringLiteral("montar %1 lotes, %2 vendas").arg(lotes).arg(vendas), t.nsecsElapsed() / 1000);
    }
    QImage planta(3000, 2000, QImage::Format_RGB32);
    planta.fill(Qt::white);
    if (!Loteamentos::salvarPlanta(1, planta, &erro)) {
        Medida::saida() << "a planta falhou: " << erro << Qt::endl;
        return 1;
    }
    // Opened after montar has committed, because another connection cannot see uncommitted rows.
    const Medida::Sqlite sqlite(DbLocal::caminhoDb());

    int n = 0;
    // The lambda stores the row count in n, which the labels of both comparisons use.
    auto [lotesUs, pisoLotes] = lado([&] { n = int(Loteamentos::lotes(1).size()); }, sqlite, consultasDosLotes(1));
    Medida::comparar(QStringLiteral("Loteamentos::lotes com as vendas (%1 lotes)").arg(n), lotesUs, pisoLotes, 3.0);

    LoteamentosView tela;
    tela.resize(1400, 900);
    tela.show();
    // Handles the pending show and first paint events here, outside the timed reloads.
    QApplication::processEvents();
    auto [recarga, pisoRecarga] = lado(
        [&] {
            // The current selection is passed back in on each reload. repaint draws at once, where
            // update would only queue the drawing and leave it out of the measurement.
            tela.carregarLotes(tela.loteSelecionado());
            tela.repaint();
        },
        sqlite, consultasDosLotes(1));
    Medida::comparar(QStringLiteral("tela do loteamento: recarga (%1 lotes, com a pintura)").arg(n), recarga, pisoRecarga, 3.0);
    return 0;
}
