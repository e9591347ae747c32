// Medição da lista "Imóveis", da tela dos imóveis e do escolhedor de imóvel, cada número ao lado do seu
// piso: as mesmas consultas lidas até o fim pelo sqlite3 puro.
// Uso: build/bench/bench_imoveis [unidades] [grupos] [pessoas]   (padrão 10000, 400, 12000)
#include "apoio/Medida.h"
#include "banco/DbLocal.h"
#include "imoveis/Imoveis.h"
#include "imoveis/ImoveisListaView.h"
#include "imoveis/ImoveisView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

namespace {

// As consultas que os rótulos, a lista e o escolhedor fazem (unidades, inquilinos, donos; grupos e lotes)
const QStringList consultasDosRotulos = {
    QStringLiteral("SELECT i.id, i.id_grupo, i.tipo, i.identificacao, i.endereco, i.nr, i.complemento, i.bairro, "
                   "i.cidade, i.uf, i.matricula, i.ativo, COALESCE(g.nome, ''), COALESCE(g.endereco, ''), "
                   "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                   "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.ativo = 1 ORDER BY i.id"),
    QStringLiteral("SELECT c.id_imovel, p.nome FROM contratos c "
                   "JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND cp.papel = 'locatario' "
                   "JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.situacao = 'ativo'  "
                   "ORDER BY c.id_imovel, p.nome"),
    QStringLiteral("SELECT ip.id_imovel, p.nome FROM imovel_proprietarios ip "
                   "JOIN pessoas p ON p.id = ip.id_pessoa  ORDER BY ip.id_imovel, ip.percentual DESC, p.nome")};
// Built from consultasDosRotulos, so it has to stay below it: globals of one source file are
// initialised in the order they are defined. The list needs the three label queries plus the
// groups and the lot data. The groups query keeps id 0 even when inactive, the id that montar
// gives to units outside any group.
const QStringList consultasDaLista = consultasDosRotulos
                                     + QStringList{
                                         QStringLiteral("SELECT id, tipo, nome, endereco, nr, bairro, cidade, uf, ativo FROM grupos "
                                                        "WHERE ativo = 1 OR id = 0"),
                                         QStringLiteral("SELECT i.id, i.id_grupo, l.quadra, COALESCE(l.lote, i.identificacao), "
                                                        "l.situacao, l.reservado_ate FROM imoveis i LEFT JOIN lote_dados l ON "
                                                        "l.id_imovel = i.id WHERE i.id_grupo IN (SELECT id FROM grupos WHERE tipo = "
                                                        "'loteamento') AND i.ativo = 1 ORDER BY i.id_grupo, i.id")};
// O escolhedor mostra descrição, endereço e situação: não lê os donos
const QStringList consultasDoEscolhedor = consultasDosRotulos.mid(0, 2);

// Runs the queries once and returns the time in microseconds. A negative result from ler stops the
// program through qFatal, because a query that fails early would give a falsely low floor. There
// is a single round here since lado does the repeating.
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

// O programa e o piso medidos alternados, o melhor de cada em `vezes`: numa máquina com carga, a
// carga cai igual sobre os dois
QPair<qint64, qint64> lado(const std::function<void()> &programa, const Medida::Sqlite &db, const QStringList &consultas,
                           int vezes = 9)
{
    // -1 means nothing measured yet. Without the test below, std::min would keep the -1 for good.
    qint64 p = -1, f = -1;
    for (int i = 0; i < vezes; ++i) {
        const qint64 uf = piso(db, consultas);
        const qint64 up = Medida::melhorUs(programa, 1);
        f = f < 0 ? uf : std::min(f, uf);
        p = p < 0 ? up : std::min(p, up);
    }
    // Program first, floor second: callers unpack the pair in this order with structured bindings,
    // and both halves have the same type, so a swap would compile unnoticed.
    return {p, f};
}

// Takes the first table view found under the widget and counts the top-level rows of its model.
// The widget must already own a table with a model set, as neither pointer is tested.
int linhasDe(QWidget *tela) { return tela->findChild<QTableView *>()->model()->rowCount(); }

// Fills the database with a portfolio whose values derive from the row numbers, so equal arguments
// give equal data. The first failed insert returns false before the commit, and main then ends the
// run. grupos and pessoas must be above zero because they are used as divisors.
bool montar(int unidades, int grupos, int pessoas)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction for everything: otherwise SQLite would commit each insert by itself, which
    // is far slower with tens of thousands of rows.
    db.transaction();
    QSqlQuery q;
    // Prepared once and executed per row. addBindValue fills the placeholders by position and
    // starts again at the first one after each exec, so the order of the calls must match the
    // column list.
    q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    for (int i = 1; i <= pessoas; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Pessoa %1 da Silva").arg(i));
        // Gives a distinct eleven-digit number per person, such as 10000000001 for i = 1. The
        // check digits are not calculated.
        q.addBindValue(QStringLiteral("%1").arg(10000000000LL + i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES (?, ?, ?, ?, ?, 'Centro', 'Curitiba', 'PR')"));
    for (int g = 1; g <= grupos; ++g) {
        // Every tenth group is a loteamento, odd ones are predio and the remaining even ones
        // condominio. With 400 groups that makes 40, 200 and 160.
        const QString tipo = g % 10 == 0 ? QStringLiteral("loteamento") : g % 2 ? QStringLiteral("predio") : QStringLiteral("condominio");
        q.addBindValue(g);
        q.addBindValue(tipo);
        q.addBindValue(QStringLiteral("Grupo %1").arg(g));
        q.addBindValue(QStringLiteral("Rua %1").arg(g));
        q.addBindValue(QString::number(g));
        if (!q.exec())
            return false;
    }
    // 4% avulsas, o resto distribuído pelos grupos
    QSqlQuery u, lote, dono, contrato, parte;
    u.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, cidade, uf, matricula) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 'Curitiba', 'PR', ?)"));
    lote.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, situacao) VALUES (?, ?, ?, ?)"));
    dono.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    contrato.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, ?)"));
    parte.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    // One unit in 25 is the 4%: 10000 units give 400 outside any group.
    const int avulsas = unidades / 25;
    for (int i = 1; i <= unidades; ++i) {
        // The lowest ids go to group 0 and the others rotate over 1 to grupos, the ids inserted
        // above. With the defaults, unit 401 lands in 1 + 401 % 400 = 2.
        const int g = i <= avulsas ? 0 : 1 + (i % grupos);
        // Repeats the rule that made the group a loteamento. The two must change together, or the
        // lot query, which filters by that group type, would find units without lot data.
        const bool ehLote = g > 0 && g % 10 == 0;
        u.addBindValue(i);
        u.addBindValue(g);
        u.addBindValue(ehLote ? QStringLiteral("terreno") : i % 3 ? QStringLiteral("apartamento") : QStringLiteral("sala"));
        u.addBindValue(ehLote ? QStringLiteral("Lote %1").arg(i) : QStringLiteral("Apto %1").arg(i));
        u.addBindValue(g == 0 ? QStringLiteral("Rua Avulsa %1").arg(i) : QString(QLatin1String("")));
        u.addBindValue(g == 0 ? QString::number(i) : QString(QLatin1String("")));
        u.addBindValue(QStringLiteral("ap %1").arg(i));
        u.addBindValue(QStringLiteral("M-%1").arg(i));
        if (!u.exec())
            return false;
        if (ehLote) {
            lote.addBindValue(i);
            lote.addBindValue(QStringLiteral("Q%1").arg(i % 7));
            lote.addBindValue(QString::number(i));
            lote.addBindValue(i % 4 ? QStringLiteral("disponivel") : QStringLiteral("vendido"));
            if (!lote.exec())
                return false;
        }
        // 12.000 donos: um por unidade e um segundo em cada cinco
        const int nDonos = i % 5 == 0 ? 2 : 1;
        // The step of 13 separates the two owners of a unit: with 12000 people, unit 5 gets people
        // 36 and 49. The shares add up to 100 in both cases, either 100 or 50 + 50.
        for (int d = 0; d < nDonos; ++d) {
            dono.addBindValue(i);
            dono.addBindValue(1 + (i * 7 + d * 13) % pessoas);
            dono.addBindValue(nDonos == 1 ? 100.0 : 50.0);
            if (!dono.exec())
                return false;
        }
        // Even units get a contract with the unit's own id, and only multiples of four are active.
        // From 10000 units come 5000 contracts, 2500 of them read by the tenants query.
        if (i % 2 == 0) {
            contrato.addBindValue(i);
            contrato.addBindValue(i);
            contrato.addBindValue(i % 4 == 0 ? QStringLiteral("ativo") : QStringLiteral("encerrado"));
            if (!contrato.exec())
                return false;
            parte.addBindValue(i);
            parte.addBindValue(1 + (i * 11) % pessoas);
            if (!parte.exec())
                return false;
        }
    }
    return db.commit();
}
} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks the platform plugin when it is constructed. A
    // value already set by the user is kept, so the windows can still be seen on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application and the windows, so it is destroyed after them and the
    // folder is removed last.
    QTemporaryDir pasta;
    // Configurações do usuário numa pasta temporária: a medição não mexe nas de verdade
    qputenv("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so grupos and pessoas need valid positive
    // values before they reach montar.
    const int unidades = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int grupos = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 400;
    const int pessoas = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 12000;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        if (!montar(unidades, grupos, pessoas)) {
            Medida::saida() << "a montagem falhou" << Qt::endl;
            return 1;
        }
        Medida::figura(QStringLiteral("montar %1 unidades, %2 grupos, %3 pessoas").arg(unidades).arg(grupos).arg(pessoas),
                       t.nsecsElapsed() / 1000);
    }
    // A second connection to the same file. It is opened after the commit in montar, since another
    // connection cannot see uncommitted rows.
    const Medida::Sqlite sqlite(DbLocal::caminhoDb());

    auto [rotulos, pisoRotulos] = lado([] { Imoveis::rotulos(true); }, sqlite, consultasDosRotulos);
    Medida::comparar(QStringLiteral("rótulos de todas (Imoveis::rotulos)"), rotulos, pisoRotulos);

    // A lista "Imóveis": abrir e mostrar (loteamentos fechados; as larguras das colunas ficam lembradas
    // desde a primeira vez, como na tela de verdade) e recarregar com tudo aberto
    int linhas = 0;
    // Each round creates, shows and destroys a window, so the time includes the destruction.
    // linhas keeps the count of the last round for the label below.
    auto [abrir, pisoAbrir] = lado(
        [&] {
            ImoveisListaView lista;
            lista.resize(1200, 700);
            lista.show();
            linhas = linhasDe(&lista);
        },
        sqlite, consultasDaLista);
    Medida::comparar(QStringLiteral("lista \"Imóveis\": abrir (%1 linhas)").arg(linhas), abrir, pisoAbrir, 2.0);
    // This window stays alive for the reload, search and sort figures. Opening all the groups
    // happens outside the measured part.
    ImoveisListaView lista;
    lista.resize(1200, 700);
    lista.show();
    lista.abrirFecharTodos(true);
    auto [recarga, pisoRecarga] = lado([&] { lista.carregar(); }, sqlite, consultasDaLista);
    Medida::comparar(QStringLiteral("lista: recarga com tudo aberto (%1 linhas)").arg(linhasDe(&lista)), recarga, pisoRecarga, 2.0);
    // Clearing the field also prepares the next round: setText with the text already there emits
    // no change signal, so later rounds would measure nothing.
    Medida::figura(QStringLiteral("lista: uma tecla da busca (\"Pessoa 77\")"), Medida::melhorUs([&] {
                       lista.findChild<QLineEdit *>()->setText(QStringLiteral("Pessoa 77"));
                       lista.findChild<QLineEdit *>()->clear();
                   }, 3),
                   QStringLiteral("(digitar e apagar: duas recargas)"));
    Medida::figura(QStringLiteral("lista: ordenar por proprietário"), Medida::melhorUs([&] {
                       lista.ordenarPor(4);
                   }, 3));

    // O escolhedor: abrir com todas as ativas (fecha assim que aparece)
    auto [escolhedor, pisoEscolhedor] = lado(
        [] {
            // Queued before the call because escolher holds this thread until the dialog closes.
            // The timer fires inside the dialog's own event loop and closes it, which lets the
            // call return and the round end.
            QTimer::singleShot(0, [] {
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            Imoveis::escolher(nullptr, QStringLiteral("Escolher o imóvel"));
        },
        sqlite, consultasDoEscolhedor);
    Medida::comparar(QStringLiteral("escolhedor de imóvel: abrir"), escolhedor, pisoEscolhedor, 2.0);
    // Stays 0 if the timer finds no modal window, so a zero in the report means that nothing was
    // typed.
    qint64 tecla = 0;
    // Capturing tecla by reference works because escolher returns only after the dialog is closed,
    // while the variable is still in scope. The typing is timed inside the open dialog, so opening
    // it does not count.
    QTimer::singleShot(0, [&tecla] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            tecla = Medida::melhorUs([m] {
                m->findChild<QLineEdit *>()->setText(QStringLiteral("Apto 77"));
                m->findChild<QLineEdit *>()->clear();
            }, 3);
            // Closes only after the three rounds; this is what releases the escolher call below.
            m->close();
        }
    });
    Imoveis::escolher(nullptr, QStringLiteral("Escolher o imóvel"));
    Medida::figura(QStringLiteral("escolhedor: uma tecla da busca (\"Apto 77\")"), tecla, QStringLiteral("(digitar e apagar)"));

    // A tela dos imóveis escondida (ficha dentro de um diálogo) não monta a árvore; aparecendo, monta
    Medida::figura(QStringLiteral("tela dos imóveis escondida (ficha)"), Medida::melhorUs([] { ImoveisView tela; }));
    Medida::figura(QStringLiteral("tela dos imóveis mostrada (árvore)"), Medida::melhorUs([] {
                       ImoveisView tela;
                       tela.show();
                   }, 3));
    // Never shown, so the figure covers the unit's form without the tree. With the defaults it
    // opens unit 5000, which has two owners and an active contract.
    ImoveisView tela;
    Medida::figura(QStringLiteral("ficha de uma unidade"), Medida::melhorUs([&] { tela.abrirImovel(unidades / 2, false); }));
    return 0;
}
