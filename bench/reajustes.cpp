// Medição da lista dos reajustes do mês (Reajustes::doMes e a tabela da tela) com muitos contratos.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_reajustes [contratos]   (padrão 5000)
#include "banco/DbLocal.h"
#include "condominio/BotaoSeta.h"
#include "contratos/Reajustes.h"
#include "contratos/ReajustesDialog.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// Used here for failure messages alone; the figures are printed through Medida.
QTextStream saida(stdout);

// Binds by position, so the values must come in the order of the statement's question marks.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Contratos de 1 a 6 anos, começando em qualquer mês e dia; um em 20 sem índice, um em 15 encerrado,
// um em 7 com mês de reajuste próprio, um em 5 já reajustado no ano; um ou dois locatários e um fiador.
bool montar(int total)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery p, im, gr, ct, cp;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, tipo, endereco, nr) VALUES (?, ?, ?, ?, ?, ?)"));
    gr.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'condominio', ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, mes_reajuste, ultimo_reajuste, indice_reajuste, "
                              "valor_aluguel, situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, ?)"));
    const QStringList nomes = {QStringLiteral("Ana"),   QStringLiteral("Bruno"), QStringLiteral("Célia"),
                               QStringLiteral("Diego"), QStringLiteral("Élida"), QStringLiteral("Fábio")};
    const QStringList indices = {QStringLiteral("IGP-M"), QStringLiteral("IPCA"), QStringLiteral("INPC"),
                                 QStringLiteral("IVAR")};
    // The groups come first because the properties below refer to ids 1 to 40.
    for (int g = 1; g <= 40; ++g)
        if (!exec(gr, {g, QStringLiteral("Residencial %1").arg(g)}))
            return false;
    // All dates are counted from today, so the current month has contracts due whenever this runs;
    // the exact number of rows varies with the date.
    const QDate hoje = QDate::currentDate();
    int pessoa = 0;
    for (int i = 1; i <= total; ++i) {
        // One property in three belongs to a group, with ids from 1 to 40 (property 39 goes to
        // group 40). Zero matches no group created here.
        const int grupo = i % 3 == 0 ? 1 + i % 40 : 0;
        if (!exec(im, {i, grupo, i % 11 == 0 ? QStringLiteral("") : QStringLiteral("Apto %1").arg(i), QStringLiteral("apartamento"),
                       QStringLiteral("Rua das Flores"), QString::number(i % 900)}))
            return false;
        // Seven shares no factor with 12, so the months cover the whole year, and the day stops at
        // 28 so that the date exists even in February. Contract 5 starts six years back, on 6
        // December.
        const QDate inicio = QDate(hoje.year() - 1 - i % 6, 1 + (i * 7) % 12, 1 + i % 28);
        // Zero means no month of its own; otherwise 1 to 12, as in contract 7, which gets month 8.
        const int mesProprio = i % 7 == 0 ? 1 + i % 12 : 0;
        // Goes back zero to eight months: contract 5 was adjusted five months ago and contract 45
        // today.
        const QString ultimo = i % 5 == 0 ? hoje.addMonths(-(i % 9)).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("");
        // Every multiple of 20 is also a multiple of 4, so the contracts without an index all come
        // out of the IGP-M share, which drops from one in four to one in five.
        const QString indice = i % 20 == 0 ? QStringLiteral("nenhum") : indices.at(i % indices.size());
        if (!exec(ct, {i, i, inicio.toString(QStringLiteral("yyyy-MM-dd")), mesProprio, ultimo, indice, 800.0 + (i % 50) * 37.5,
                       i % 15 == 0 ? QStringLiteral("encerrado") : QStringLiteral("ativo")}))
            return false;
        // Contracts divisible by four get two tenants and a guarantor, the others one of each. The
        // person counter never goes back, so nobody is in two contracts: 5000 contracts make 11250
        // people. The person is inserted before the link that refers to them.
        for (int k = 0; k < (i % 4 == 0 ? 3 : 2); ++k) {
            ++pessoa;
            if (!exec(p, {pessoa, nomes.at(pessoa % nomes.size()) + QStringLiteral(" Souza %1").arg(pessoa)})
                || !exec(cp, {i, pessoa, k == 0 || (k == 1 && i % 4 == 0) ? QStringLiteral("locatario") : QStringLiteral("fiador")}))
                return false;
        }
    }
    return db.commit();
}

// O piso: as mesmas duas consultas pelo sqlite3 puro (todos os ativos com o imóvel; os locatários dos do mês)
qint64 piso(const QList<Reajustes::Item> &itens)
{
    // The second query needs the contracts already chosen for the month, so Reajustes::doMes must
    // have run before. With no items the list becomes IN (), which SQLite accepts and answers with
    // no rows.
    QStringList ids;
    for (const Reajustes::Item &i : itens)
        ids << QString::number(i.idContrato);
    const QStringList consultas = {
        QStringLiteral("SELECT c.id, c.id_imovel, c.inicio, c.mes_reajuste, c.ultimo_reajuste, c.indice_reajuste, "
                       "c.valor_aluguel, i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') "
                       "FROM contratos c LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
                       "WHERE c.situacao = 'ativo' ORDER BY c.id"),
        QStringLiteral("SELECT cp.id_contrato, p.nome FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa "
                       "WHERE cp.papel = 'locatario' AND cp.id_contrato IN (%1) ORDER BY cp.id_contrato, p.nome")
            .arg(ids.join(QLatin1Char(','))),
    };
    // Opened once, outside the timed block, so the floor is pure reading.
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    return Medida::melhorUs([&] {
        for (const QString &sql : consultas)
            banco.ler(sql);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any window exists, because widgets take the default locale when they are created
    // and show numbers and dates by it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int total = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        saida << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    if (!montar(total)) {
        saida << "não montou os contratos" << Qt::endl;
        return 1;
    }
    const QDate hoje = QDate::currentDate();
    const QDate mes(hoje.year(), hoje.month(), 1);

    QList<Reajustes::Item> itens;
    // Each round overwrites itens; the last result gives the floor its ids and the report its row
    // count.
    const qint64 doMes = Medida::melhorUs([&] { itens = Reajustes::doMes(mes); });
    const qint64 pisoMes = piso(itens);
    Medida::comparar(QStringLiteral("Reajustes::doMes: %1 de %2 contratos").arg(itens.size()).arg(total), doMes, pisoMes);

    // A tela: montar (com a carga da tabela) e a troca de mês, que recarrega; o alvo é < 150 ms
    int linhas = 0;
    // The dialog is built and destroyed in every round, and both count. It is never shown here, so
    // painting stays out.
    const qint64 abrir = Medida::melhorUs([&] {
        ReajustesDialog d;
        linhas = d.findChild<QTableWidget *>()->rowCount();
    });
    Medida::comparar(QStringLiteral("ReajustesDialog: abrir com %1 linhas").arg(linhas), abrir, pisoMes);

    // A second dialog, kept open to the end, since the next measurements act on a visible window.
    ReajustesDialog d;
    d.show();
    QApplication::processEvents();
    // Found by object name; if the name changes in the dialog, findChild returns null and the
    // clicks below would go through a null pointer.
    auto *seguinte = d.findChild<BotaoSeta *>(QStringLiteral("mesSeguinte"));
    auto *anterior = d.findChild<BotaoSeta *>(QStringLiteral("mesAnterior"));
    // Going forward and back leaves the dialog on the month where it started, so each round does
    // the same work. That means two loads, hence the doubled floor.
    const qint64 trocar = Medida::melhorUs([&] {
        seguinte->click();
        anterior->click();
        QApplication::processEvents();
    });
    Medida::comparar(QStringLiteral("ReajustesDialog: mês seguinte e volta (2 cargas)"), trocar, 2 * pisoMes);

    auto *igpm = d.findChild<QDoubleSpinBox *>(QStringLiteral("percentual_IGP-M"));
    double v = 1;
    // The value must change each round (1.25, 1.5, 1.75...), because a spin box does not emit
    // valueChanged when it is given the value it already has, and nothing would be recalculated.
    const qint64 recalcular = Medida::melhorUs([&] {
        igpm->setValue(v += 0.25);
        QApplication::processEvents();
    });
    Medida::figura(QStringLiteral("ReajustesDialog: percentual digitado (recálculo)"), recalcular,
                   QStringLiteral("%1 linhas").arg(linhas));
    return 0;
}
