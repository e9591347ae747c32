// Medição da tela Cobranças com uma carteira grande: "Todos em aberto" sobre 300 mil lançamentos, com a
// multa e os juros de hoje em cada linha (contratos e cotas de condomínio), e a busca e a ordenação.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_cobrancas [lançamentos]   (padrão 300000)
#include "banco/DbLocal.h"
#include "lancamentos/CobrancasView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// Binds by position, so the list must follow the order of the question marks. After exec() Qt
// starts binding again at the first one, which lets the same prepared query serve thousands of
// rows.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Uma pessoa por contrato ou cota; 12 meses de lançamentos por pagador, vencendo do ano passado até o mês
// que vem; um em dez pagadores é de cota de condomínio (a regra do condomínio, às vezes guardada)
bool montar(int total)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction around all the inserts: otherwise SQLite would commit, and sync to disk, for
    // each row.
    db.transaction();
    // 300,000 entries give 25,000 payers. The division rounds down, so 100 gives 8 payers and 96
    // entries; below 12 there is still one payer, and the inner loop stops at the total.
    const int pagadores = std::max(1, total / 12);
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
                               QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Íris")};
    // The surname moves on only every 8 payers while the first name changes each time, so all 32
    // pairs appear. Payer 9 is "Bruno Souza 9". The number keeps names distinct, and the accented
    // ones give the search and the sort something to deal with.
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Ávila"), QStringLiteral("Costa")};
    QSqlQuery p, g, cc, im, ct, co, l;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'condominio', ?)"));
    cc.prepare(QStringLiteral("INSERT INTO condominio_config (id_grupo, multa_pct, juros_mes_pct) VALUES (?, 2, 1)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, endereco, nr) VALUES (?, ?, ?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (?, ?, ?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, ?)"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                             "descricao, valor, vencimento, situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'aberto')"));
    // Only even groups get a row in condominio_config, with a 2% fine and 1% monthly interest; odd
    // groups have none.
    for (int grupo = 1; grupo <= 200; ++grupo)
        if (!exec(g, {grupo, QStringLiteral("Condomínio %1").arg(grupo)}) || (grupo % 2 == 0 && !exec(cc, {grupo})))
            return false;
    // Twelve months ending in the current one: m = 0 is eleven months back and m = 11 is this
    // month. Run in March 2026, it covers 2025-04 to 2026-03.
    const QDate primeiro = QDate::currentDate().addMonths(-11);
    qint64 id = 0;
    for (int i = 1; i <= pagadores; ++i) {
        const QString nome = nomes.at(i % nomes.size()) + QLatin1Char(' ') + sobrenomes.at((i / 8) % sobrenomes.size())
                             + QStringLiteral(" %1").arg(i);
        // Payers 10, 20, 30 and so on owe condominium fees, the rest rent. Payer 30 lands in group
        // 31, payer 9 (a multiple of 3) in group 10 with a rent contract, payer 7 in no group,
        // written as 0.
        const bool cota = i % 10 == 0;
        const int grupo = cota || i % 3 == 0 ? 1 + i % 200 : 0;
        if (!exec(p, {i, nome})
            || !exec(im, {i, grupo, QStringLiteral("Apto %1").arg(i), QStringLiteral("Rua das Flores"), QString::number(i % 900)}))
            return false;
        // The person, the unit and the contract or fee all share the number i, so the entries
        // below can point to any of them without looking up an id.
        if (cota ? !exec(co, {i, i, i}) : !exec(ct, {i, i, 10, 1}))
            return false;
        // Between 800 and 2,630.15, the same for all twelve months of a payer: payer 1 owes 837.35
        // and payer 50 is back at 800.
        const double valor = 800 + (i % 50) * 37.35;
        for (int m = 0; m < 12 && id < total; ++m) {
            const QDate mes = primeiro.addMonths(m);
            // The day stays between 1 and 28, so the date is valid in February too.
            const QDate vence(mes.year(), mes.month(), 1 + (i % 28));
            const QString comp = mes.toString(QStringLiteral("yyyy-MM"));
            // Exactly one of id_contrato and id_cota is filled and the other is 0. The value goes
            // as text with two decimals and a dot, whatever the locale.
            if (!exec(l, {++id, comp, i, i, cota ? 0 : i, cota ? i : 0, cota ? QStringLiteral("condominio") : QStringLiteral("aluguel"),
                          (cota ? QStringLiteral("Condomínio ") : QStringLiteral("Aluguel ")) + mes.toString(QStringLiteral("MM/yyyy")),
                          QString::number(valor, 'f', 2), vence.toString(QStringLiteral("yyyy-MM-dd"))}))
                return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0, which builds one payer and no entries.
    const int total = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300000;
    QTemporaryDir pasta;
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
        // A failure is only marked on the printed line; the measurements go on with whatever is in
        // the database.
        const bool ok = montar(total);
        Medida::figura(QStringLiteral("montar %1 lançamentos em aberto").arg(total), t.nsecsElapsed() / 1000,
                       ok ? QString() : QStringLiteral("(FALHOU)"));
        QSqlQuery(QStringLiteral("ANALYZE"));
    }

    // O piso: as mesmas consultas da carga, lidas até o fim pelo sqlite3 puro
    const QStringList consultas = {
        QStringLiteral("SELECT id, nome FROM pessoas"),
        QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i "
                       "LEFT JOIN grupos g ON g.id = i.id_grupo"),
        QStringLiteral("SELECT id, multa_atraso_pct, juros_mes_pct FROM contratos"),
        QStringLiteral("SELECT c.id, i.id_grupo FROM cotas c JOIN imoveis i ON i.id = c.id_imovel"),
        QStringLiteral("SELECT id, id_pessoa, id_imovel, descricao, vencimento, valor, valor_pago, forma_pagamento, id_contrato, "
                       "id_cota FROM lancamentos NOT INDEXED WHERE situacao = 'aberto' AND vencimento BETWEEN '0000-01-01' AND "
                       "'9999-12-31'"),
    };
    // Opened after the data is in place, on the same file the application uses. The entries query
    // has NOT INDEXED, so the floor for that table is one full scan.
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    // All five queries count as one run, since a load of the screen needs all of them; this sum is
    // what the reload is compared with.
    const qint64 piso = Medida::melhorUs([&] {
        for (const QString &sql : consultas)
            banco.ler(sql);
    });

    // Parallel to consultas: the loop pairs them by index, so a query added or moved there must be
    // added or moved here.
    const QStringList nomesDasConsultas = {QStringLiteral("pessoas"), QStringLiteral("imóveis"), QStringLiteral("contratos"),
                                           QStringLiteral("cotas"), QStringLiteral("lançamentos")};
    for (int i = 0; i < consultas.size(); ++i)
        Medida::figura(QStringLiteral("  piso: ") + nomesDasConsultas.at(i), Medida::melhorUs([&] { banco.ler(consultas.at(i)); }, 3));

    CobrancasView tela;
    tela.resize(1200, 760);
    tela.show();
    QApplication::processEvents();
    // Found by object name, so these strings must match the names set in the view.
    auto *todos = tela.findChild<QPushButton *>(QStringLiteral("todosEmAberto"));
    auto *tabela = tela.findChild<QTableView *>(QStringLiteral("tabela"));
    {
        QElapsedTimer t;
        t.start();
        // setChecked() emits toggled only when the state changes, so the button has to be
        // unchecked at this point. Timed once, because a second load would no longer be the first.
        todos->setChecked(true);
        Medida::figura(QStringLiteral("Todos em aberto: a primeira carga"), t.nsecsElapsed() / 1000,
                       QStringLiteral("%1 linhas").arg(tabela->model()->rowCount()));
    }
    // The button is still checked, so this reloads the same full list.
    const qint64 carga = Medida::melhorUs([&] { tela.carregar(); });
    Medida::comparar(QStringLiteral("Todos em aberto: recarregar (%1 linhas)").arg(tabela->model()->rowCount()), carga, piso, 3);
    // Times are in microseconds: 200000 is the 200 ms target.
    Medida::figura(QStringLiteral("  alvo da carga: 200 ms"), carga, carga <= 200000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));

    // Leaves the table showing what this call selects; the searches and sorts below start from
    // there.
    const qint64 atrasados = Medida::melhorUs([&] { tela.mostrarAtrasados(); });
    Medida::figura(QStringLiteral("mostrarAtrasados (%1 linhas)").arg(tabela->model()->rowCount()), atrasados);

    auto *busca = tela.findChild<QLineEdit *>(QStringLiteral("busca"));
    for (const QString &texto : {QStringLiteral("silva"), QStringLiteral("Condomínio 17")}) {
        const qint64 us = Medida::melhorUs([&] {
            // Without clearing, repeated runs would set the text already there, and QLineEdit
            // emits no textChanged for that. The price is that each run also includes the reload
            // for the empty search.
            busca->clear();
            busca->setText(texto);
        });
        Medida::figura(QStringLiteral("busca \"%1\" (%2 linhas, com a recarga sem busca)").arg(texto).arg(tabela->model()->rowCount()), us);
    }
    // Removes the last search, so the sorts work on the list without a text filter.
    busca->clear();
    // Odd columns go up and even ones down: 7 and 1 ascending, 4 and 0 descending.
    for (int coluna : {4, 7, 1, 0}) {
        const qint64 us = Medida::melhorUs([&] { tabela->sortByColumn(coluna, coluna % 2 ? Qt::AscendingOrder : Qt::DescendingOrder); }, 3);
        Medida::figura(QStringLiteral("ordenar pela coluna %1").arg(coluna), us);
    }
    return 0;
}
