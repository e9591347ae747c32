// Medição da tela Contratos com uma carteira grande: contratos com locatários, fiadores, imóveis
// (soltos e em condomínios) e proprietários.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_contratos [contratos]   (padrão 5000)
#include "banco/DbLocal.h"
#include "contratos/ContratosListaView.h"
#include "contratos/ListaDeContratos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Binds the values in the order of the question marks and runs the statement. Running a QSqlQuery
// also rewinds its bind position, so one prepared statement can be filled again for the next row
// without being prepared again.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (q.exec())
        return true;
    // A failure prints the SQL and the driver's message here, so callers need only pass the false
    // upwards.
    Medida::saida() << q.lastQuery() << ": " << q.lastError().text() << Qt::endl;
    return false;
}

// Um imóvel para cada contrato e meio (uns com contratos antigos encerrados), 1 em 6 num condomínio,
// um ou dois locatários e um fiador por contrato, um ou dois donos por imóvel; 1 em 5 encerrado.
bool montar(int total)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction surrounds all the inserts; without it SQLite would commit each row
    // separately and filling the tables would dominate the run.
    db.transaction();
    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"),
                               QStringLiteral("Diego"), QStringLiteral("Élida"), QStringLiteral("Fábio"),
                               QStringLiteral("Gisele"), QStringLiteral("Hugo"), QStringLiteral("Íris"),
                               QStringLiteral("João")};
    const QStringList sobrenomes = {QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Oliveira"),
                                    QStringLiteral("Pereira"), QStringLiteral("Ávila"), QStringLiteral("Costa"),
                                    QStringLiteral("Martins"), QStringLiteral("Araújo")};
    const QStringList ruas = {QStringLiteral("Rua das Palmeiras"), QStringLiteral("Av. Beira-Mar"),
                              QStringLiteral("Rua XV de Novembro"), QStringLiteral("Rua São João")};
    QSqlQuery p, g, im, ip, ct, cp;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr) VALUES (?, 'condominio', ?, ?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) VALUES (?, ?, ?, ?, ?, ?)"));
    ip.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, fim, situacao) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, ?)"));
    // Three people per contract, because contract i below uses positions i*3, i*3+1 and i*3+2.
    // With this total no two contracts share a tenant or guarantor.
    const int pessoas = total * 3;
    // The first name changes with every i and the surname with every ten: 23 gives index 3 and
    // index 2, "Diego Oliveira 23". The number at the end keeps names unique. The modulo by 899
    // plus 100 keeps each document group at three digits, 100 to 998.
    for (int i = 1; i <= pessoas; ++i)
        if (!exec(p, {i,
                      nomes.at(i % nomes.size()) + QLatin1Char(' ') + sobrenomes.at((i / 10) % sobrenomes.size())
                          + QStringLiteral(" %1").arg(i),
                      QStringLiteral("%1.%2.%3-%4").arg(100 + i % 899).arg(100 + (i * 3) % 899).arg(100 + (i * 7) % 899).arg(10 + i % 89)}))
            return false;
    // The added 1 keeps the count above zero for small totals, since it is the divisor in the
    // group choice below. 5000 contracts give 84 groups.
    const int grupos = total / 60 + 1;
    for (int i = 1; i <= grupos; ++i)
        if (!exec(g, {i, QStringLiteral("Condomínio %1").arg(i), ruas.at(i % ruas.size()), QString::number(100 + i)}))
            return false;
    // 5000 contracts give 3334 properties. Contracts wrap around them, so contracts 1 and 3335
    // both fall on property 2, and 1666 properties end up with two contracts.
    const int imoveis = total * 2 / 3 + 1;
    for (int i = 1; i <= imoveis; ++i) {
        // Zero marks a property outside a group. With 84 groups, multiples of 6 reach just groups
        // 1, 7, 13 and so on up to 79, so about 555 units are spread over 14 groups.
        const int grupo = i % 6 == 0 ? 1 + i % grupos : 0;
        // A unit in a group leaves its own address and number empty, since the group row holds
        // them. Every fourth property has two owners at 50 percent. At 5000 contracts they are
        // always different people: the two formulas meet when 4*i is a multiple of 15000, first at
        // 3750, past the last property.
        if (!exec(im, {i, grupo, i % 3 == 0 ? QStringLiteral("casa") : QStringLiteral("apartamento"),
                       i % 17 == 0 ? QStringLiteral("") : QStringLiteral("Apto %1").arg(i),
                       grupo ? QStringLiteral("") : ruas.at(i % ruas.size()), grupo ? QStringLiteral("") : QString::number(i)})
            || !exec(ip, {i, 1 + (i * 7) % pessoas, i % 4 == 0 ? 50 : 100})
            || (i % 4 == 0 && !exec(ip, {i, 1 + (i * 11) % pessoas, 50})))
            return false;
    }
    const QDate base(2015, 1, 1);
    for (int i = 1; i <= total; ++i) {
        // Starts are spread over 3650 days from 2015, so they reach late December 2024. The
        // situation comes from i % 5 and not from these dates.
        const QDate inicio = base.addDays((i * 37) % 3650);
        // The due day stays between 1 and 28, so it exists in every month, and rent runs from 800
        // to 4999. Contract 3 gets tenants 10 and 11 and guarantor 12; contract 1 gets tenant 4
        // and guarantor 6.
        if (!exec(ct, {i, 1 + i % imoveis, 800 + (i * 53) % 4200, 1 + i % 28, inicio.toString(Qt::ISODate),
                       inicio.addMonths(30).toString(Qt::ISODate), i % 5 == 0 ? QStringLiteral("encerrado") : QStringLiteral("ativo")})
            || !exec(cp, {i, 1 + (i * 3) % pessoas, QStringLiteral("locatario")})
            || (i % 3 == 0 && !exec(cp, {i, 1 + (i * 3 + 1) % pessoas, QStringLiteral("locatario")}))
            || !exec(cp, {i, 1 + (i * 3 + 2) % pessoas, QStringLiteral("fiador")}))
            return false;
    }
    return db.commit();
}

// O piso: as mesmas consultas lidas até o fim pelo sqlite3 puro
qint64 piso(const QStringList &consultas)
{
    // The connection is opened outside the lambda, so the measurement covers reading the rows and
    // not opening the file.
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    return Medida::melhorUs([&] {
        for (const QString &sql : consultas)
            banco.ler(sql);
    });
}

// Looks the label up by object name and dereferences it directly, so the view must contain a
// QLabel named "contagem".
QString contagem(QWidget *tela) { return tela->findChild<QLabel *>(QStringLiteral("contagem"))->text(); }

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication is built, because the platform plugin is chosen there. It also
    // replaces any value given in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int total = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    // The database and settings go into this folder, which is removed when main returns, on the
    // early exits too. The data folder has to be set before the database is initialised.
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    // On Linux this moves user settings into the temporary folder, so the clear() in the first
    // measurement does not reach the user's own. It affects QSettings objects created afterwards,
    // hence its place before the first view.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    if (!montar(total)) {
        Medida::saida() << "não montou a carteira" << Qt::endl;
        return 1;
    }
    Medida::saida() << total << " contratos" << Qt::endl;

    const QStringList ativos = ListaDeContratos::consultas(false), todos = ListaDeContratos::consultas(true);
    // Both floors are measured once, right after filling, and reused below as the reference for
    // the screen timings.
    const qint64 pisoAtivos = piso(ativos), pisoTodos = piso(todos);

    // A primeira vez do usuário: sem larguras lembradas, as colunas se ajustam ao conteúdo
    {
        QString linhas;
        const qint64 us = Medida::melhorUs(
            [&] {
                // Cleared inside the lambda because widths stored by one round would turn the next
                // into an ordinary opening.
                QSettings().clear();
                ContratosListaView tela;
                linhas = contagem(&tela);
            },
            3);
        Medida::comparar(QStringLiteral("tela montada, 1ª vez (%1)").arg(linhas), us, pisoAtivos);
    }
    {
        QString linhas;
        // Here the settings are left alone between rounds. Destroying the view also falls inside
        // the measured time, as it does above.
        const qint64 us = Medida::melhorUs([&] {
            ContratosListaView tela;
            linhas = contagem(&tela);
        });
        Medida::comparar(QStringLiteral("tela montada com a lista (%1)").arg(linhas), us, pisoAtivos);
    }

    auto tela = std::make_unique<ContratosListaView>();
    tela->resize(1200, 760);
    tela->show();
    // Showing and processing events first keeps the initial layout and painting out of the reload
    // time.
    QApplication::processEvents();
    Medida::comparar(QStringLiteral("recarregar (%1)").arg(contagem(tela.get())), Medida::melhorUs([&] { tela->carregar(); }),
                     pisoAtivos);

    auto *busca = tela->findChild<QLineEdit *>(QStringLiteral("busca"));
    for (const QString &texto : {QStringLiteral("Condomínio 7"), QStringLiteral("silva"), QStringLiteral("2345"),
                                 QStringLiteral("Apto 1")}) {
        // Só a busca conta: a volta à lista inteira fica fora do tempo
        qint64 us = -1;
        for (int vez = 0; vez < 5; ++vez) {
            // Clearing is also what makes each repetition count: QLineEdit emits no textChanged
            // when the text set equals the current one.
            busca->clear();
            QElapsedTimer t;
            t.start();
            // textChanged is emitted before setText returns, so directly connected handlers are
            // timed, while painting waits for the event loop and is not.
            busca->setText(texto);
            const qint64 agora = t.nsecsElapsed() / 1000;
            // -1 means no sample yet; after that the smallest of the five is kept.
            us = us < 0 ? agora : std::min(us, agora);
        }
        Medida::comparar(QStringLiteral("busca \"%1\" (%2)").arg(texto, contagem(tela.get())), us, pisoAtivos);
    }
    busca->clear();

    auto *encerrados = tela->findChild<QCheckBox *>();
    {
        QString comTodos;
        const qint64 us = Medida::melhorUs([&] {
            // Unchecking first guarantees that the next call changes the state and emits its
            // signal. The floor adds both lists because both states are visited. The box ends up
            // checked, so sorting and row selection below work on the longer list.
            encerrados->setChecked(false);
            encerrados->setChecked(true);
            comTodos = contagem(tela.get());
        });
        Medida::comparar(QStringLiteral("encerrados: desmarcar e marcar (%1)").arg(comTodos), us, pisoAtivos + pisoTodos);
    }

    auto *tabela = tela->findChild<QTableView *>();
    QHeaderView *cab = tabela->horizontalHeader();
    for (int c : {0, 2, 3, 5, 1})
        Medida::figura(QStringLiteral("ordenar por \"%1\"").arg(tabela->model()->headerData(c, Qt::Horizontal).toString()),
                       Medida::melhorUs([&] {
                           // Each run asks for the opposite of the current order, so the rows have
                           // to be rearranged every time.
                           cab->setSortIndicator(c, cab->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                                   : Qt::AscendingOrder);
                       }));

    {
        // Taken after the last sort, because a plain QModelIndex must not be kept across changes
        // to the model.
        const QModelIndex meio = tabela->model()->index(tabela->model()->rowCount() / 2, 0);
        const qint64 id = meio.data(Qt::UserRole).toLongLong();
        const QString n = QString::number(id);
        const qint64 us = Medida::melhorUs([&] {
            // Selecting a row that is already selected changes nothing, so the selection is
            // dropped before each round.
            tabela->clearSelection();
            tabela->selectRow(meio.row());
        });
        Medida::comparar(QStringLiteral("escolher uma linha (botões e conferências)"), us,
                         piso({QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_contrato = ") + n,
                               QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' AND "
                                              "id_registro = ")
                                   + n,
                               QStringLiteral("SELECT COUNT(*) FROM vistorias WHERE id_contrato = ") + n}));
    }
    return 0;
}
