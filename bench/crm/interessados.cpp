// Medição dos interessados: a tela "Interessados" com 20.000 interessados e 150.000 atividades (abrir e
// cada tecla da busca) e os imóveis que combinam com um perfil numa carteira de 10.000 unidades
// (6.000 alugadas, 1.500 anúncios). Cada consulta sai ao lado do seu piso: as mesmas linhas pelo sqlite3.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_interessados   (CRM_PARTES=1 imprime também as partes)
#include "banco/DbLocal.h"
#include "crm/Crm.h"
#include "crm/CrmView.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// The sizes below drive both the filling loops and the printed labels, so changing one keeps the
// two in step.
constexpr int kInteressados = 20000;
constexpr int kAtividades = 150000;
constexpr int kUnidades = 10000;
constexpr int kAlugadas = 6000;
constexpr int kAnuncios = 1500;

// Binds by position and reports failure by its return value alone. Each run rewinds the bind
// position, which lets the loops below reuse one prepared statement per table.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Fills every table inside one transaction and stops at the first insert that fails; the rows
// become visible to the plain SQLite connection after the commit at the end.
bool montar()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    const QStringList nomes = {QStringLiteral("Ana"),   QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
                               QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Hugo"),
                               QStringLiteral("Íris"),  QStringLiteral("João")};
    const QStringList sobrenomes = {QStringLiteral("Silva"),   QStringLiteral("Souza"), QStringLiteral("Oliveira"),
                                    QStringLiteral("Pereira"), QStringLiteral("Ávila"), QStringLiteral("Conceição")};
    const QStringList bairros = {QStringLiteral("Centro"), QStringLiteral("São José"), QStringLiteral("Batel"),
                                 QStringLiteral("Água Verde"), QStringLiteral("Cabral"), QStringLiteral("Portão")};
    const QStringList etapas = {QStringLiteral("novo"),    QStringLiteral("contato"), QStringLiteral("visita"),
                                QStringLiteral("proposta"), QStringLiteral("fechado"), QStringLiteral("perdido")};
    const QStringList tipos = {QStringLiteral("apartamento"), QStringLiteral("casa"), QStringLiteral("sobrado"),
                               QStringLiteral("sala"), QStringLiteral("kitnet")};
    // Counted back from today so that the data keeps the same age whenever the program runs. The
    // last person is created 20000 * 800 seconds later, about 185 days, so even the update three
    // days afterwards is in the past.
    const QDateTime base(QDate::currentDate().addDays(-200), QTime(8, 0));
    // Year-first with fixed widths, so comparing dates as text gives time order; the queries below
    // compare and sort them that way.
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QSqlQuery i, a, im, an, p, ct, cp;
    i.prepare(QStringLiteral("INSERT INTO crm_interessados (id, nome, celular, email, origem, negocio, etapa, tipos, cidade, uf, "
                             "bairros, valor_min, valor_max, quartos, consentimento_em, consentimento_texto, criado_em, "
                             "atualizado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Curitiba', 'PR', ?, '0.00', ?, ?, ?, ?, ?, ?)"));
    // Etapa follows k % 6, and the last two of the six values are closed ones, so 13334 of the
    // 20000 people remain in progress.
    for (int k = 1; k <= kInteressados; ++k) {
        const QDateTime criado = base.addSecs(qint64(k) * 800);
        // One person in three has consent; for the others both consent columns receive a null
        // string and not an empty one.
        const bool consentiu = k % 3 == 0;
        // The surname changes every ten people: 120 gives index 0 in both lists, "Ana Silva 120",
        // which the typed search "silva 12" is meant to find. Phone parts stay within 1000 to
        // 9999, always four digits. The two districts are neighbours in the list, and the modulo
        // wraps the last one back to the first.
        if (!exec(i, {k, nomes.at(k % nomes.size()) + QLatin1Char(' ') + sobrenomes.at((k / 10) % sobrenomes.size()) +
                             QStringLiteral(" %1").arg(k),
                      QStringLiteral("(41) 9%1-%2").arg(1000 + k % 9000).arg(1000 + (k * 7) % 9000),
                      QStringLiteral("pessoa%1@exemplo.com").arg(k), k % 4 == 0 ? QStringLiteral("site") : QStringLiteral("balcao"),
                      k % 3 == 0 ? QStringLiteral("venda") : QStringLiteral("aluguel"), etapas.at(k % etapas.size()),
                      tipos.at(k % tipos.size()), bairros.at(k % bairros.size()) + QStringLiteral(", ") + bairros.at((k + 1) % bairros.size()),
                      QStringLiteral("%1.00").arg(1000 + (k % 20) * 250), k % 4,
                      consentiu ? QVariant(criado.toString(fmt)) : QVariant(QMetaType::fromType<QString>()),
                      consentiu ? QVariant(QStringLiteral("Pelo formulário do site.")) : QVariant(QMetaType::fromType<QString>()),
                      criado.toString(fmt), criado.addDays(3).toString(fmt)}))
            return false;
    }
    a.prepare(QStringLiteral("INSERT INTO crm_atividades (id, id_interessado, em, tipo, descricao, agendado_para, feito) "
                             "VALUES (?, ?, ?, ?, 'contato', ?, ?)"));
    for (int k = 1; k <= kAtividades; ++k) {
        // 7919 shares no factor with 20000, so every 20000 consecutive activities touch each
        // person once, giving 7 or 8 per person. Neighbouring rows belong to distant people:
        // activity 1 goes to 7920 and activity 2 to 15839. The largest product, 150000 * 7919 =
        // 1187850000, fits an int.
        const int lead = 1 + (k * 7919) % kInteressados;
        // One activity in ten is open. Since k % 10 is tied to the person chosen above, the open
        // ones gather on the 2000 people numbered 1, 11, 21 and so on, whose activities are all
        // open.
        const bool aberta = k % 10 == 0;
        const QDateTime em = base.addSecs(qint64(k) * 100);
        // Open visits are scheduled from 100 hours ago to 390 hours ahead: k = 510 gives -90 hours
        // and k = 990 gives +390. So both overdue and future visits exist. Finished activities
        // carry no schedule.
        if (!exec(a, {k, lead, em.toString(fmt), aberta ? QStringLiteral("visita") : QStringLiteral("ligacao"),
                      aberta ? QVariant(QDateTime::currentDateTime().addSecs(qint64(k % 500 - 100) * 3600).toString(fmt))
                             : QVariant(QMetaType::fromType<QString>()),
                      aberta ? 0 : 1}))
            return false;
    }
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, bairro, cidade, uf, quartos, vagas, ativo) "
                              "VALUES (?, ?, ?, 'Rua das Flores', ?, ?, 'Curitiba', 'PR', ?, ?, 1)"));
    an.prepare(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, negocio, valor_aluguel, valor_venda, url) "
                              "VALUES (?, ?, ?, ?, ?, ?)"));
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, tipo_pessoa) VALUES (?, ?, 'PF')"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, 'ativo')"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    // The same k serves as id of the unit, the tenant and the contract, which keeps the links easy
    // to follow: contract 5 joins unit 5 to person 5.
    for (int k = 1; k <= kUnidades; ++k) {
        // Rooms go from 1 to 4 and parking spaces from 0 to 2. No group is given, so the join with
        // grupos in the last floor query finds none and returns an empty name.
        if (!exec(im, {k, tipos.at(k % tipos.size()), QStringLiteral("Unidade %1").arg(k), QString::number(k),
                       bairros.at(k % bairros.size()), 1 + k % 4, k % 3}))
            return false;
        // Units up to 6000 receive an active contract with a tenant, the two conditions by which
        // the floor query further down counts a unit as occupied.
        if (k <= kAlugadas) {
            if (!exec(p, {k, QStringLiteral("Inquilino %1").arg(k)}) || !exec(ct, {k, k}) || !exec(cp, {k, k}))
                return false;
        }
        // Os anúncios: metade entre as alugadas (só venda), metade entre as vagas
        if (k % 4 == 0 && k <= kAnuncios * 4) {
            const QString negocio = k <= kAlugadas ? QStringLiteral("venda")
                                                   : (k % 8 == 0 ? QStringLiteral("aluguel_venda") : QStringLiteral("aluguel"));
            if (!exec(an, {k, k % 3 == 0 ? QStringLiteral("publicado") : QStringLiteral("rascunho"), negocio, 1000 + k % 3000,
                           200000 + k * 10, QStringLiteral("https://vitrine.exemplo/%1").arg(k)}))
                return false;
        }
    }
    return db.commit();
}

// O piso da lista: as mesmas duas consultas (os interessados em aberto e as atividades em sequência)
qint64 pisoDaLista(const Medida::Sqlite &s)
{
    // The first query returns the 13334 open people already sorted, and the second returns all
    // 150000 activities without grouping. Any matching of activities to people is therefore left
    // out of the floor.
    return Medida::melhorUs([&] {
        s.ler(QStringLiteral("SELECT id, nome, celular, email, contato_preferido, origem, negocio, etapa, id_corretor, id_pessoa, "
                             "id_imovel_interesse, tipos, cidade, uf, bairros, valor_min, valor_max, quartos, vagas, observacoes, "
                             "motivo_perda, consentimento_em, consentimento_texto, id_servidor, criado_em, atualizado_em FROM "
                             "crm_interessados WHERE etapa NOT IN ('fechado', 'perdido') ORDER BY atualizado_em DESC, id DESC"));
        s.ler(QStringLiteral("SELECT id_interessado, feito, em, agendado_para FROM crm_atividades"));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built, since the platform is chosen at that point and no display
    // is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    // Must precede inicializar, so that the database is created in the temporary folder, which is
    // deleted when main returns.
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!montar()) {
        Medida::saida() << "não montou" << Qt::endl;
        return 1;
    }
    Medida::figura(QStringLiteral("montar %1 interessados, %2 atividades, %3 unidades").arg(kInteressados).arg(kAtividades).arg(kUnidades),
                   t.nsecsElapsed() / 1000);
    // Takes the path from the connection already open, so the plain reader works on the very file
    // that was just filled.
    const QString caminho = QSqlDatabase::database().databaseName();
    const Medida::Sqlite s(caminho);
    // Read once, so every grouping query below compares schedules with the same moment.
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // Tests only whether the variable exists, so even an empty value or 0 turns the partial
    // figures on.
    if (qEnvironmentVariableIsSet("CRM_PARTES")) {
        Medida::figura(QStringLiteral("piso: interessados"), Medida::melhorUs([&] {
                           s.ler(QStringLiteral("SELECT * FROM crm_interessados WHERE etapa NOT IN ('fechado', 'perdido') "
                                                "ORDER BY atualizado_em DESC, id DESC"));
                       }));
        // MAX and MIN ignore the nulls that CASE yields for rows that do not match, giving each
        // person's latest finished activity and nearest schedule still ahead.
        Medida::figura(QStringLiteral("piso: agrupamento"), Medida::melhorUs([&] {
                           s.ler(QStringLiteral("SELECT id_interessado, MAX(CASE WHEN feito = 1 THEN em END), MIN(CASE WHEN feito = 0 "
                                                "AND agendado_para >= '%1' THEN agendado_para END) FROM crm_atividades GROUP BY "
                                                "id_interessado").arg(agora));
                       }));
        Medida::figura(QStringLiteral("piso: atividades em sequência"), Medida::melhorUs([&] {
                           s.ler(QStringLiteral("SELECT id_interessado, feito, em, agendado_para FROM crm_atividades"));
                       }));
        // NOT INDEXED forbids SQLite from using an index on the table, so this figure set against
        // the grouping above shows what an index contributes.
        Medida::figura(QStringLiteral("piso: agrupamento sem índice"), Medida::melhorUs([&] {
                           s.ler(QStringLiteral("SELECT id_interessado, MAX(CASE WHEN feito = 1 THEN em END), MIN(CASE WHEN feito = 0 "
                                                "AND agendado_para >= '%1' THEN agendado_para END) FROM crm_atividades NOT INDEXED "
                                                "GROUP BY id_interessado").arg(agora));
                       }));
    }
    // A lista: Crm::listar dos em andamento contra as mesmas consultas no sqlite3
    qsizetype linhas = 0;
    // Measured in its own statement so that the number of rows is already known when the label is
    // built on the next one.
    const qint64 lista = Medida::melhorUs([&] { linhas = Crm::listar(QString(), QString(), true).size(); });
    Medida::comparar(QStringLiteral("Crm::listar (em andamento, %1 linhas)").arg(linhas), lista, pisoDaLista(s), 3);

    // A busca: a mesma leitura, o filtro na memória e o agrupamento só dos que ficaram
    const qint64 busca = Medida::melhorUs([&] { linhas = Crm::listar(QString(), QStringLiteral("jose"), false).size(); });
    Medida::figura(QStringLiteral("Crm::listar (todos, busca \"jose\", %1 linhas)").arg(linhas), busca);

    // A tela: abrir e cada tecla da busca
    {
        // Abrir: construir, mostrar e pintar a tela (a anterior sai fora da medida), a melhor de três,
        // ao lado das mesmas duas consultas no sqlite3
        CrmView *tela = nullptr;
        qint64 abrir = -1;
        // Deleting the previous view and draining its events happens before the clock starts; on
        // the first round the pointer is null and delete does nothing. The third view stays alive
        // for the search measurements.
        for (int vez = 0; vez < 3; ++vez) {
            delete tela;
            QApplication::processEvents();
            QElapsedTimer relogio;
            relogio.start();
            tela = new CrmView;
            // An intermediate reading; the clock keeps running, so the final value includes
            // construction as well as showing and painting.
            const qint64 construir = relogio.nsecsElapsed() / 1000;
            tela->resize(1200, 700);
            tela->show();
            QApplication::processEvents();
            const qint64 us = relogio.nsecsElapsed() / 1000;
            // Printed after the final reading, so the output does not enter the time.
            if (qEnvironmentVariableIsSet("CRM_PARTES"))
                Medida::figura(QStringLiteral("  construir / construir, mostrar e pintar"), construir,
                               Medida::ms(us) + QStringLiteral(" ms"));
            abrir = abrir < 0 ? us : qMin(abrir, us);
        }
        Medida::comparar(QStringLiteral("CrmView: abrir (alvo < 150 ms)"), abrir, pisoDaLista(s), 3);
        Medida::figura(QStringLiteral("CrmView: abrir"), abrir, abrir < 150000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
        // Taken without a name, so the search field must be the first QLineEdit found inside the
        // view.
        auto *campo = tela->findChild<QLineEdit *>();
        if (qEnvironmentVariableIsSet("CRM_PARTES")) {
            Medida::figura(QStringLiteral("CrmView::carregar"), Medida::melhorUs([&] { tela->carregar(0); }));
            // Repeats the reload and adds the events that follow; the difference from the previous
            // figure is the cost of the deferred work, such as painting.
            Medida::figura(QStringLiteral("processEvents depois de carregar"), Medida::melhorUs([&] {
                               tela->carregar(0);
                               QApplication::processEvents();
                           }));
        }
        const QString palavra = QStringLiteral("silva 12");
        // A primeira tecla depois de uma leitura normaliza os textos de todos; as seguintes só filtram
        {
            // Reloading puts the view back in the state right after a read. The key is then timed
            // once only, because a repetition without another reload would measure an ordinary
            // key.
            tela->carregar(0);
            QApplication::processEvents();
            QElapsedTimer primeira;
            primeira.start();
            campo->setText(palavra.left(1));
            QApplication::processEvents();
            const qint64 us = primeira.nsecsElapsed() / 1000;
            Medida::figura(QStringLiteral("CrmView: primeira tecla depois de abrir (alvo < 100 ms)"), us,
                           us < 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
        }
        // Holds the largest of the per-key results, so a single slow key cannot hide behind fast
        // ones.
        qint64 pior = 0;
        // Cada tecla, a melhor de três (a máquina é dividida com outras compilações): volta ao texto de
        // antes, sem medir, e mede a tecla
        for (int n = 1; n <= palavra.size(); ++n) {
            qint64 melhor = -1;
            for (int vez = 0; vez < 3; ++vez) {
                // Goes back one letter so that the timed call is a real change: for n = 8 the text
                // goes from "silva 1" to "silva 12". Setting an equal text would emit no
                // textChanged.
                campo->setText(palavra.left(n - 1));
                QApplication::processEvents();
                QElapsedTimer tecla;
                tecla.start();
                campo->setText(palavra.left(n));
                // Inside the clock, so the result includes repainting the list as the person
                // typing would see it.
                QApplication::processEvents();
                const qint64 us = tecla.nsecsElapsed() / 1000;
                melhor = melhor < 0 ? us : qMin(melhor, us);
            }
            pior = qMax(pior, melhor);
        }
        Medida::figura(QStringLiteral("CrmView: pior tecla de \"%1\" (alvo < 100 ms)").arg(palavra), pior,
                       pior < 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
        // The view is held by a plain pointer, so it has to be released here, after the last use
        // of campo, which belongs to it.
        delete tela;
    }

    // Os imóveis que combinam: um perfil largo (aluguel ou compra, qualquer tipo e bairro)
    Crm::Interessado perfil;
    perfil.negocio = QStringLiteral("ambos");
    perfil.cidade = QStringLiteral("Curitiba");
    qsizetype sugestoes = 0;
    const qint64 combinam = Medida::melhorUs([&] { sugestoes = Crm::imoveisQueCombinam(perfil).size(); });
    const qint64 pisoCombinam = Medida::melhorUs([&] {
        // The first query returns the 6000 units occupied by a tenant under an active contract.
        s.ler(QStringLiteral("SELECT DISTINCT c.id_imovel FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND "
                             "cp.papel = 'locatario' JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.situacao = 'ativo'"));
        // Left joins keep units without an advert or a group, so all 10000 active units are read.
        // Choosing which ones match the profile is not part of the floor.
        s.ler(QStringLiteral("SELECT i.id, i.tipo, i.bairro, i.cidade, i.uf, i.quartos, i.vagas, a.situacao, a.negocio, "
                             "a.valor_aluguel, a.valor_venda, a.url, i.identificacao, i.endereco, i.nr, COALESCE(g.nome, '') "
                             "FROM imoveis i LEFT JOIN anuncios a ON a.id_imovel = i.id LEFT JOIN grupos g ON g.id = i.id_grupo "
                             "WHERE i.ativo = 1"));
    });
    Medida::comparar(QStringLiteral("Crm::imoveisQueCombinam (%1 sugestões)").arg(sugestoes), combinam, pisoCombinam, 3);
    // The value is in microseconds, so 100000 is the 100 ms target.
    Medida::figura(QStringLiteral("Crm::imoveisQueCombinam (alvo < 100 ms)"), combinam,
                   combinam < 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    return 0;
}
