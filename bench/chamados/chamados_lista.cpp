// Medição da lista de chamados: 30 mil chamados sobre 10 mil unidades (400 em aberto), a consulta da lista
// (com a descrição do imóvel na mesma consulta) ao lado das mesmas linhas pelo sqlite3 puro, e a tela
// inteira em "Todos" e no filtro de abertura.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_chamados_lista
#include "banco/DbLocal.h"
#include "chamados/Chamados.h"
#include "chamados/ChamadosView.h"

#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "apoio/Medida.h"

namespace {

// The first 400 ids are the open ones: the CASE in montar() tests g <= %2, so ids 1 to 400 are
// 'aberto' or 'agendado' and later ids are finished or cancelled.
constexpr int kUnidades = 10000;
constexpr int kChamados = 30000;
constexpr int kAbertos = 400;

// Runs the inserts in order (groups, units, tickets) and stops at the first that fails, printing
// its SQL. It needs the default database connection already open, because the queries name none.
bool montar()
{
    // Prefix that gives the INSERT after it a table c with g from 1 to n, so SQLite makes the rows
    // itself instead of receiving one statement per row.
    const auto serie = [](int n) { return QStringLiteral("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) ").arg(n); };
    // Even units go to group g % 200 + 1 (unit 2 to group 3), odd ones to group 0. Tickets use g %
    // 10000 + 1, so each unit gets three. Ticket 400 is 'agendado', 401 'concluido', 410
    // 'cancelado'. The two arg() calls apply only to the last literal; "% 7" and "% 10" survive
    // them because a space after the sign means it is no place marker.
    const QStringList comandos = {
        serie(200) + QStringLiteral("INSERT INTO grupos (id, nome) SELECT g, 'Edifício ' || g FROM c"),
        serie(kUnidades) + QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) SELECT g, "
                                          "CASE WHEN g % 2 = 0 THEN g % 200 + 1 ELSE 0 END, 'apartamento', 'Apto ' || g, "
                                          "'Rua das Flores', g FROM c"),
        serie(kChamados) + QStringLiteral("INSERT INTO chamados (id, id_imovel, aberto_em, categoria, prioridade, descricao, situacao, "
                                          "agendado_para, custo, quem_paga) SELECT g, (g % %1) + 1, date('2020-01-01', '+' || (g % 2000) || ' days'), "
                                          "'hidraulica', CASE WHEN g % 7 = 0 THEN 'urgente' ELSE 'normal' END, "
                                          "'Vazamento   embaixo da pia número ' || g, CASE WHEN g <= %2 THEN "
                                          "(CASE WHEN g % 2 = 0 THEN 'agendado' ELSE 'aberto' END) WHEN g % 10 = 0 THEN 'cancelado' "
                                          "ELSE 'concluido' END, CASE WHEN g % 4 = 0 THEN '2026-03-10' ELSE '' END, 150.5, "
                                          "'proprietario' FROM c")
                               .arg(kUnidades)
                               .arg(kAbertos),
    };
    for (const QString &sql : comandos) {
        QSqlQuery q;
        if (!q.exec(sql)) {
            Medida::saida() << sql << Qt::endl;
            return false;
        }
    }
    // Gathers planner statistics once the rows are in, so that they describe the full tables.
    QSqlQuery(QStringLiteral("ANALYZE"));
    return true;
}

// A mesma consulta da lista (Chamados::sqlDaLista), lida pelo sqlite3 puro; a ordem a lista faz fora do banco
QString sqlDaLista(const QString &onde) { return Chamados::sqlDaLista() + onde; }

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // Applies to QSettings objects created afterwards, so it is set before the database and the
    // view come up.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    if (!montar())
        return 1;
    const Medida::Sqlite puro(DbLocal::caminhoDb());

    size_t linhas = 0;
    const qint64 todos = Medida::melhorUs([&]() { linhas = Chamados::lista(QStringLiteral("todos")).size(); });
    // The floor passes an empty filter and so reads the whole list query; the quotient against it
    // shows what Chamados::lista adds on top of SQLite.
    const qint64 pisoTodos = Medida::melhorUs([&]() { puro.ler(sqlDaLista(QString())); });
    Medida::comparar(QStringLiteral("Chamados::lista(\"todos\"): %1 linhas").arg(linhas), todos, pisoTodos, 3);

    const qint64 abertos = Medida::melhorUs([&]() { linhas = Chamados::lista(QStringLiteral("abertos")).size(); });
    // The clause is glued to the end of Chamados::sqlDaLista(), so that text must keep the alias c
    // and end where a WHERE may follow.
    const qint64 pisoAbertos =
        Medida::melhorUs([&]() { puro.ler(sqlDaLista(QStringLiteral(" WHERE c.situacao IN ('aberto', 'agendado')"))); });
    Medida::comparar(QStringLiteral("Chamados::lista(\"abertos\"): %1 linhas").arg(linhas), abertos, pisoAbertos, 3);

    ChamadosView tela;
    tela.resize(1200, 800);
    tela.show();
    // Lets the first show and layout finish here, outside the timed reloads.
    QApplication::processEvents();
    auto *filtro = tela.findChild<QComboBox *>();
    // processEvents() is inside the measure, so the work that carregar() leaves queued in the
    // event loop counts too.
    const qint64 telaAbertos = Medida::melhorUs([&]() {
        tela.carregar();
        QApplication::processEvents();
    });
    Medida::figura(QStringLiteral("ChamadosView, abertos e agendados (alvo < 50 ms)"), telaAbertos);
    filtro->setCurrentIndex(3);
    const qint64 telaTodos = Medida::melhorUs([&]() {
        tela.carregar();
        QApplication::processEvents();
    });
    Medida::figura(QStringLiteral("ChamadosView, Todos (alvo < 250 ms)"), telaTodos);
    return 0;
}
