/*
 * Checks Lancamentos::propostasDoMes, which works out what a month should charge, and
 * Lancamentos::gravar, which stores that list. Tests that need data first create a BancoTeste and
 * check ok(), then fill tables with plain SQL through the static helpers, ask for the proposals of
 * a month and compare fields and order. The helpers take no database argument, so the BancoTeste
 * object has to exist before they are called. Data-driven tests get their rows from the slot of
 * the same name ending in _data. Money is compared in whole cents, and fixed ids let one row be
 * told from another.
 */
#include "suporte/BancoTeste.h"

#include "condominio/Condominio.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/SemPagador.h"

#include <QLocale>
#include <QtTest>

#include <algorithm>

using Lancamentos::Proposta;

// A geração do mês: as propostas de cada espécie (aluguel com o primeiro mês proporcional, cobranças
// mensais por parcelas, cotas e fundos de reserva), a gravação numa transação e o que nunca sai em dobro.
class TstGeracao : public QObject
{
    Q_OBJECT

private:
    // Um contrato ativo com o seu locatário (e um fiador, que nunca paga)
    static void contrato(qint64 id, qint64 imovel, double aluguel, const QString &inicio, qint64 locatario,
                         int dia = 10, const QString &forma = QStringLiteral("vencido"))
    {
        // The bound values follow the column order, not the parameter order: dia comes before
        // inicio here and after locatario in the signature.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, "
                                        "forma_aluguel, situacao) VALUES (?, ?, ?, ?, ?, ?, 'ativo')"),
                         {id, imovel, aluguel, dia, inicio, forma});
        // Passing 0 adds no tenant, for tests that insert their own in a chosen order or need a
        // contract nobody pays.
        if (locatario > 0)
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                             {id, locatario});
        // Person 900 is on every contract made here, so a payer lookup that ignored papel could
        // return 900 and fail the id_pessoa checks.
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, 900, 'fiador')"),
                         {id});
    }
    // Keeps the relative order of the full list, so tests can still index the result by unit.
    static QList<Proposta> doTipo(const QList<Proposta> &todas, const QString &tipo)
    {
        QList<Proposta> r;
        for (const Proposta &p : todas)
            if (p.tipo == tipo)
                r << p;
        return r;
    }
    // Um condomínio com a regra dada e unidades (id, fração) sem cota
    static void condominio(qint64 grupo, const QString &modo, double fundoPct, double cotaPadrao, int dia = 5,
                           const QString &divisao = QStringLiteral("fracao"))
    {
        // The due day belongs to the group, while the charging rule goes into a separate
        // condominio_config row.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, dia_vencimento, ativo) VALUES (?, 'condominio', ?, ?, 1)"),
                         {grupo, QStringLiteral("Condomínio %1").arg(grupo), dia});
        // fundoPct is a percentage, not a factor: 10 means 10% of the unit's share. divisao has an
        // effect on the expected amounts only when modo is rateio.
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo, divisao, fundo_reserva_pct, cota_padrao) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {grupo, modo, divisao, fundoPct, cotaPadrao});
    }
    // Creates no row in cotas. Tests add one when they need a set payer or value, and leave it out
    // to check a unit that has none yet.
    static void unidade(qint64 id, qint64 grupo, double fracao = 0, int ativo = 1)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal, ativo) VALUES (?, ?, ?, ?, ?)"),
                         {id, grupo, QStringLiteral("Apto %1").arg(id), fracao, ativo});
    }
    // Counts rows in any situacao, cancelled ones included.
    static int lancados() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")); }

private slots:
    // Qt Test calls this once before the first test. The expected texts use Brazilian formats such
    // as "2,5%" and "R$ 1.000,00", so the default locale must not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Qt Test treats private slots as tests, but one ending in _data only supplies rows: the slot
    // with the same name without the suffix runs once for each row.
    void aluguel_data();
    void aluguel();
    void contratosQueNaoEntram();
    void encargos_data();
    void encargos();
    void lancadosNaoSaemDeNovo_data();
    void lancadosNaoSaemDeNovo();
    void cotaEFundo_data();
    void cotaEFundo();
    void quemPagaACota();
    void unidadeComDuasCotas();
    void rateio_data();
    void rateio();
    void semQuemPague_data();
    void semQuemPague();
    void gravarEGerarDeNovo();
    void gravarCriaACotaQueFalta();
    void falhaDesfazOMesInteiro();
    void mesInvalidoEListaVazia();
};

// Rows for the rent. With forma vencido the due date falls in the month after the one charged,
// with antecipado in that same month. A contract that starts during the month pays only for the
// days from its start, counting the start day.
void TstGeracao::aluguel_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<double>("aluguel");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("nota");
    QTest::addColumn<QDate>("vence");
    QTest::newRow("começa no dia 1: inteiro") << "2025-06" << "2025-06-01" << 1000.0 << "vencido" << qint64(100000)
                                              << "Aluguel 06/2025" << "" << QDate(2025, 7, 10);
    // From 16 to 30 June is 30 - 16 + 1 = 15 days, so 1000.00 * 15 / 30 = 500.00.
    QTest::newRow("dia 16 de 30: 15 dias") << "2025-06" << "2025-06-16" << 1000.0 << "vencido" << qint64(50000)
                                           << "Aluguel 06/2025 (proporcional: 15 dias)" << "contrato começou em 16/06/2025"
                                           << QDate(2025, 7, 10);
    // One day of thirty: 1000.00 / 30 = 33.333..., rounded to 33.33. The text also changes to the
    // singular "1 dia".
    QTest::newRow("último dia: 1 dia") << "2025-06" << "2025-06-30" << 1000.0 << "vencido" << qint64(3333)
                                       << "Aluguel 06/2025 (proporcional: 1 dia)" << "contrato começou em 30/06/2025"
                                       << QDate(2025, 7, 10);
    // The divisor is the real length of the month, not a fixed 30: 31 - 11 + 1 = 21 days, and
    // 1000.00 * 21 / 31 = 677.419..., rounded to 677.42.
    QTest::newRow("dia 11 de 31: 21 dias") << "2025-07" << "2025-07-11" << 1000.0 << "antecipado" << qint64(67742)
                                           << "Aluguel 07/2025 (proporcional: 21 dias)" << "contrato começou em 11/07/2025"
                                           << QDate(2025, 7, 10);
    // The start day 17 no longer matters, because only the month in which the contract starts is
    // reduced.
    QTest::newRow("meses depois: inteiro") << "2025-07" << "2023-02-17" << 1234.56 << "antecipado" << qint64(123456)
                                           << "Aluguel 07/2025" << "" << QDate(2025, 7, 10);
    // A rent of zero still produces a proposal, unlike a monthly charge of zero, which produces
    // none.
    QTest::newRow("aluguel 0 sai assim mesmo") << "2025-07" << "2025-01-01" << 0.0 << "vencido" << qint64(0)
                                               << "Aluguel 07/2025" << "" << QDate(2025, 8, 10);
}

void TstGeracao::aluguel()
{
    QFETCH(QString, mes);
    QFETCH(QString, inicio);
    QFETCH(double, aluguel);
    QFETCH(QString, forma);
    QFETCH(qint64, centavos);
    QFETCH(QString, descricao);
    QFETCH(QString, nota);
    QFETCH(QDate, vence);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Tenant 0 leaves the contract with only the guarantor, so the two tenants added next have a
    // known order: 8 first, then 2.
    contrato(3, 40, aluguel, inicio, 0, 10, forma);
    // Dois locatários: paga o primeiro incluído, não o de menor número
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (3, 8, 'locatario'), "
                                    "(3, 2, 'locatario')"));
    const QList<Proposta> ps = Lancamentos::propostasDoMes(mes);
    // The database holds one contract, no monthly charges and no condominium, so exactly one
    // proposal may come out.
    QCOMPARE(ps.size(), 1);
    const Proposta &p = ps.first();
    QCOMPARE(p.competencia, mes);
    QCOMPARE(p.tipo, QStringLiteral("aluguel"));
    QCOMPARE(p.id_pessoa, 8);
    QCOMPARE(p.id_imovel, 40);
    QCOMPARE(p.id_contrato, 3);
    // Zero is how a proposal says it has no link of that kind; a rent carries only the contract,
    // the property and the person.
    QCOMPARE(p.id_cota, 0);
    QCOMPARE(p.id_encargo, 0);
    QVERIFY(p.repassar);
    // Multiplying a double by 100 may land just beside the whole number, so it is rounded before
    // the comparison with integer cents.
    QCOMPARE(qRound64(p.valor * 100), centavos);
    QCOMPARE(p.descricao, descricao);
    QCOMPARE(p.observacao, nota);
    QCOMPARE(p.vencimento, vence);
}

// Three contracts each break one condition (started by the end of the month, has a tenant, is
// active) and a fourth meets them all at the limit, starting on the last day of June.
void TstGeracao::contratosQueNaoEntram()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    contrato(1, 10, 900, QStringLiteral("2025-07-01"), 5);  // começa depois do mês
    contrato(2, 11, 900, QStringLiteral("2025-01-01"), 0);  // sem locatário (só o fiador)
    contrato(3, 12, 900, QStringLiteral("2025-01-01"), 6);  // encerrado
    contrato(4, 13, 900, QStringLiteral("2025-06-30"), 7);  // entra
    // The helper can only insert active contracts, so closing one takes an update afterwards.
    BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado' WHERE id = 3"));
    // Charges on the three excluded contracts show that leaving a contract out also leaves out its
    // monthly charges: the single proposal expected below covers both kinds.
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, valor) VALUES "
                                    "(1, 1, 'iptu', 50), (2, 2, 'iptu', 50), (3, 3, 'iptu', 50)"));
    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(ps.size(), 1);
    QCOMPARE(ps.first().id_contrato, 4);
}

// Rows for the monthly charges of a contract. The instalment number is the count of months since
// inicio plus one, and parcelas 0 means no end and no "(n/total)" in the text.
void TstGeracao::encargos_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<int>("parcelas");
    QTest::addColumn<int>("repassar");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("descricao"); // vazio = não é proposta
    QTest::addColumn<QString>("nota");
    // From March to April is one month, so this is instalment 1 + 1 = 2 of 3.
    QTest::newRow("segunda de 3") << "iptu" << "IPTU 2025" << 120.0 << "2025-03" << 3 << 1 << "2025-04"
                                  << "IPTU 2025 04/2025 (2/3)" << "";
    // The spaces around the stored description must be trimmed before the month is appended. May
    // is two months after March, hence 3/3, the last one charged.
    QTest::newRow("terceira de 3") << "iptu" << "  IPTU  " << 120.0 << "2025-03" << 3 << 1 << "2025-05"
                                   << "IPTU 05/2025 (3/3)" << "";
    // June would be instalment 4 of 3, so nothing is proposed.
    QTest::newRow("depois das parcelas") << "iptu" << "IPTU" << 120.0 << "2025-03" << 3 << 1 << "2025-06" << "" << "";
    QTest::newRow("antes do início") << "iptu" << "IPTU" << 120.0 << "2025-03" << 3 << 1 << "2025-02" << "" << "";
    // A description of blanks counts as empty and the catalogue name takes its place. With
    // parcelas 0 the charge still comes out in September 2026, twenty months after it began.
    // repassar 0 adds the note that it stays out of the transfer.
    QTest::newRow("sem descrição: o nome do item") << "seguro" << "   " << 35.5 << "2025-01" << 0 << 0 << "2026-09"
                                                   << "Seguro incêndio 09/2026"
                                                   << "fica com a imobiliária (não vai no repasse)";
    // With no catalogue name and no description, the raw code becomes the text. An empty inicio
    // sets no lower limit on the month.
    QTest::newRow("código fora do catálogo") << "zelador" << "" << 10.0 << "" << 0 << 1 << "2026-09"
                                             << "zelador 09/2026" << "";
    // Month and instalment are the same as in the first row, so the zero value alone is what keeps
    // this charge out.
    QTest::newRow("valor 0 nunca") << "iptu" << "IPTU" << 0.0 << "2025-03" << 3 << 1 << "2025-04" << "" << "";
}

void TstGeracao::encargos()
{
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    QFETCH(double, valor);
    QFETCH(QString, inicio);
    QFETCH(int, parcelas);
    QFETCH(int, repassar);
    QFETCH(QString, mes);
    QFETCH(QString, descricao);
    QFETCH(QString, nota);
    BancoTeste banco;
    QVERIFY(banco.ok());
    contrato(5, 50, 1500, QStringLiteral("2024-01-01"), 31, 31);
    // Charge 60 is a control that is due in any month, with no start, no end and a value of 80. It
    // is inserted after 70 but must come before it, which shows the order goes by id and not by
    // insertion.
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, "
                                    "repassar) VALUES (70, 5, ?, ?, ?, ?, ?, ?), (60, 5, 'agua', 'Água', 80, '', 0, 1)"),
                     {tipo, texto, valor, inicio, parcelas, repassar});
    const QList<Proposta> ps = Lancamentos::propostasDoMes(mes);
    // O aluguel primeiro, depois as cobranças pelo número
    QVERIFY(ps.size() >= 2);
    QCOMPARE(ps.at(0).tipo, QStringLiteral("aluguel"));
    QCOMPARE(ps.at(1).id_encargo, 60);
    // Rent and charge 60 are present in each row; charge 70 is the third only when the row expects
    // a description.
    QCOMPARE(ps.size(), descricao.isEmpty() ? 2 : 3);
    if (descricao.isEmpty())
        return;
    const Proposta &p = ps.at(2);
    QCOMPARE(p.tipo, tipo);
    QCOMPARE(p.id_encargo, 70);
    QCOMPARE(p.id_contrato, 5);
    QCOMPARE(p.id_imovel, 50);
    QCOMPARE(p.id_pessoa, 31);
    // The column holds 0 or 1 and the proposal a bool, so the integer is converted before
    // comparing.
    QCOMPARE(p.repassar, repassar != 0);
    QCOMPARE(qRound64(p.valor * 100), qRound64(valor * 100));
    QCOMPARE(p.descricao, descricao);
    QCOMPARE(p.observacao, nota);
    // O vencimento do aluguel (dia 31 limitado ao mês seguinte)
    QCOMPARE(p.vencimento, ps.at(0).vencimento);
    // The contract uses the default vencido, so the due date is in the next month, on day 31 or
    // the last day there is. For 2025-05 that gives 30 June 2025, and for 2025-04 it gives 31 May.
    const QDate seguinte = Lancamentos::inicioDaCompetencia(mes).addMonths(1);
    QCOMPARE(p.vencimento, QDate(seguinte.year(), seguinte.month(), seguinte.daysInMonth()));
}

// Open and paid entries both block a new proposal for the same item and month; a cancelled one
// does not.
void TstGeracao::lancadosNaoSaemDeNovo_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<bool>("bloqueia");
    QTest::newRow("aberto") << "aberto" << true;
    QTest::newRow("pago") << "pago" << true;
    QTest::newRow("cancelado") << "cancelado" << false;
}

// Gives each item an existing entry in the state under test and checks whether it is proposed
// again. The rent is recognised by its contract, the monthly charge by id_encargo and the
// condominium share by its cota.
void TstGeracao::lancadosNaoSaemDeNovo()
{
    QFETCH(QString, situacao);
    QFETCH(bool, bloqueia);
    BancoTeste banco;
    QVERIFY(banco.ok());
    contrato(5, 50, 1500, QStringLiteral("2024-01-01"), 31);
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, valor) VALUES (70, 5, 'iptu', 40)"));
    condominio(1, QStringLiteral("fixa"), 10, 300);
    unidade(100, 1);
    // valor_fixo 0 means the unit has no value of its own, so the condominium's default of 300
    // applies.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo) VALUES (8, 100, 44, 0)"));
    // O que já está no mês: o aluguel, a cobrança com outro tipo (mudou depois) e a cota
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_cota, id_encargo, tipo, situacao) VALUES "
        "(1, '2025-06', 31, 5, 0, 0, 'aluguel', ?), (2, '2025-06', 31, 5, 0, 70, 'extra', ?), "
        "(3, '2025-06', 44, 0, 8, 0, 'condominio', ?), "
        "(4, '2025-05', 31, 5, 0, 0, 'aluguel', 'aberto')"),
        {situacao, situacao, situacao});
    // Charge 70 is now iptu while its entry was stored as extra, so it can only be matched by
    // id_encargo. The open May rent must not block June, which the cancelled row proves by
    // expecting one rent.
    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(doTipo(ps, QStringLiteral("aluguel")).size(), bloqueia ? 0 : 1);
    QCOMPARE(doTipo(ps, QStringLiteral("iptu")).size(), bloqueia ? 0 : 1);
    QCOMPARE(doTipo(ps, QStringLiteral("condominio")).size(), bloqueia ? 0 : 1);
    // O fundo sai mesmo com a cota já lançada
    QCOMPARE(doTipo(ps, QStringLiteral("fundo_reserva")).size(), 1);
}

// Rows for a unit's share and its reserve fund. -1 in either amount means that proposal must not
// exist, which keeps it distinct from an amount of zero.
void TstGeracao::cotaEFundo_data()
{
    QTest::addColumn<double>("valorFixo");
    QTest::addColumn<double>("cotaPadrao");
    QTest::addColumn<double>("fundoPct");
    QTest::addColumn<QString>("vencimentoMes");
    QTest::addColumn<qint64>("cota");
    QTest::addColumn<qint64>("fundo"); // -1 = sem fundo
    QTest::addColumn<QString>("descricaoFundo");
    QTest::addColumn<QString>("notaFundo");
    QTest::addColumn<QDate>("vence");
    // The unit's own 333.33 wins over the default of 200. The fund is 10% of it, 33.333, rounded
    // to 33.33.
    QTest::newRow("10% sobre 333,33") << 333.33 << 200.0 << 10.0 << "seguinte" << qint64(33333) << qint64(3333)
                                      << "Fundo de reserva 06/2025 (10%)" << "10% sobre a cota" << QDate(2025, 7, 31);
    // With no value of its own the unit pays the default of 401.00. 2.5% of that is 10.025, and
    // the half cent goes up to 10.03. With "proprio" the due date stays in June, where day 31
    // becomes 30.
    QTest::newRow("2,5% sobre a cota padrão") << 0.0 << 401.0 << 2.5 << "proprio" << qint64(40100) << qint64(1003)
                                              << "Fundo de reserva 06/2025 (2,5%)" << "2,5% sobre a cota"
                                              << QDate(2025, 6, 30);
    // A fund percentage of zero gives no fund proposal at all, rather than one with value 0.
    QTest::newRow("sem fundo") << 250.0 << 0.0 << 0.0 << "seguinte" << qint64(25000) << qint64(-1) << "" << ""
                               << QDate(2025, 7, 31);
    // With neither an own value nor a default there is no share, and so no fund either, although
    // the 10% is configured.
    QTest::newRow("sem valor: nada") << 0.0 << 0.0 << 10.0 << "seguinte" << qint64(-1) << qint64(-1) << "" << ""
                                     << QDate();
}

void TstGeracao::cotaEFundo()
{
    QFETCH(double, valorFixo);
    QFETCH(double, cotaPadrao);
    QFETCH(double, fundoPct);
    QFETCH(QString, vencimentoMes);
    QFETCH(qint64, cota);
    QFETCH(qint64, fundo);
    QFETCH(QString, descricaoFundo);
    QFETCH(QString, notaFundo);
    QFETCH(QDate, vence);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The choice of due month is a saved setting, so it has to be stored before the proposals are
    // requested.
    QVERIFY(Lancamentos::salvarVenceNoMesSeguinte(vencimentoMes == QLatin1String("seguinte")));
    condominio(2, QStringLiteral("fixa"), fundoPct, cotaPadrao, 31);
    unidade(200, 2);
    unidade(201, 2, 0, 0); // inativa
    unidade(202, 2);       // cota inativa
    // Cotas 21 and 22 have a payer and a value, so only the inactive unit in one case and the
    // inactive cota in the other can keep them out.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo, ativo) VALUES "
                                    "(20, 200, 61, ?, 1), (21, 201, 62, 100, 1), (22, 202, 63, 100, 0)"),
                     {valorFixo});
    // Condomínio inativo e prédio (não é condomínio) não entram
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (3, 'condominio', 'Parado', 0), "
                                    "(4, 'predio', 'Edifício', 1)"));
    // Units 300 and 400 are active and get a cota with payer and value below, so what excludes
    // them is their group: one is inactive, the other is not a condominium.
    unidade(300, 3);
    unidade(400, 4);
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo) VALUES (30, 300, 64, 90), "
                                    "(40, 400, 65, 90)"));

    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    // Each comparison adds 1 when that amount is expected, giving 2, 1 or 0 proposals. Any extra
    // one from the excluded units would break the count.
    QCOMPARE(ps.size(), int(cota >= 0) + int(fundo >= 0));
    if (cota < 0)
        return;
    // The share comes before its fund, and both carry the same cota, payer and due date.
    const Proposta &c = ps.at(0);
    QCOMPARE(c.tipo, QStringLiteral("condominio"));
    QCOMPARE(c.id_cota, 20);
    QCOMPARE(c.id_imovel, 200);
    QCOMPARE(c.id_pessoa, 61);
    QCOMPARE(c.id_contrato, 0);
    QCOMPARE(c.descricao, QStringLiteral("Condomínio 06/2025"));
    QCOMPARE(qRound64(c.valor * 100), cota);
    QCOMPARE(c.vencimento, vence);
    QVERIFY(c.observacao.isEmpty());
    if (fundo < 0)
        return;
    const Proposta &f = ps.at(1);
    QCOMPARE(f.tipo, QStringLiteral("fundo_reserva"));
    QCOMPARE(f.id_cota, 20);
    QCOMPARE(f.id_pessoa, 61);
    QCOMPARE(qRound64(f.valor * 100), fundo);
    QCOMPARE(f.descricao, descricaoFundo);
    QCOMPARE(f.observacao, notaFundo);
    QCOMPARE(f.vencimento, vence);
}

// The payer is looked up in steps: the person set on the cota, then the first tenant of the unit's
// active contract, then the owner with the largest percentage. A unit with none of them gets no
// proposal.
void TstGeracao::quemPagaACota()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, QStringLiteral("fixa"), 0, 100);
    unidade(10, 1); // responsável na cota
    unidade(11, 1); // locatário do contrato ativo (o primeiro incluído)
    unidade(12, 1); // só proprietários: o de maior parte
    unidade(13, 1); // ninguém: não sai
    unidade(14, 1); // sem cota ainda, com proprietário
    // id_responsavel 0 means nobody is set on the cota, which sends the search on to tenants and
    // owners. Unit 14 gets no cota row at all.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (1, 10, 71), (2, 11, 0), "
                                    "(3, 12, 0), (4, 13, 0)"));
    // Tenant 81 is stored before tenant 2, so choosing by the lowest person number would give the
    // wrong payer.
    contrato(8, 11, 700, QStringLiteral("2020-01-01"), 81);
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (8, 2, 'locatario')"));
    contrato(9, 12, 700, QStringLiteral("2020-01-01"), 82); // encerrado: não conta
    BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado' WHERE id = 9"));
    // Owner 90 holds all of unit 11 and still loses to its tenant. In unit 12 the closed contract
    // is ignored, and 92 with 60% wins over 91 with 40%.
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                    "(11, 90, 100), (12, 91, 40), (12, 92, 60), (14, 93, 100)"));
    // The filter drops the rent of contract 8, which is proposed in the same month.
    QList<Proposta> ps = doTipo(Lancamentos::propostasDoMes(QStringLiteral("2025-06")), QStringLiteral("condominio"));
    // Five units and four proposals: unit 13 has nobody to pay.
    QCOMPARE(ps.size(), 4);
    QCOMPARE(ps.at(0).id_imovel, 10);
    QCOMPARE(ps.at(0).id_pessoa, 71);
    QCOMPARE(ps.at(1).id_imovel, 11);
    QCOMPARE(ps.at(1).id_pessoa, 81);
    QCOMPARE(ps.at(2).id_imovel, 12);
    QCOMPARE(ps.at(2).id_pessoa, 92);
    QCOMPARE(ps.at(3).id_imovel, 14);
    QCOMPARE(ps.at(3).id_pessoa, 93);
    // A unit without a cota row is still charged, with id_cota 0; gravar creates the missing row
    // when the list is stored.
    QCOMPARE(ps.at(3).id_cota, 0);
}

// Rows for sharing out the previous month's expenses. The shares must add up to the exact total,
// so cents lost in rounding have to go to some unit.
void TstGeracao::rateio_data()
{
    QTest::addColumn<QString>("divisao");
    QTest::addColumn<double>("despesas");
    QTest::addColumn<QList<qint64>>("cotas"); // centavos das unidades 1, 2 e 3; vazio = nada proposto
    QTest::addColumn<QString>("nota");
    // 1000.00 / 3 gives 333.33 each, or 999.99 in all; the remaining cent goes to the first unit,
    // which pays 333.34.
    QTest::newRow("fração igual: a sobra vai à primeira") << "fracao" << 1000.0 << QList<qint64>{33334, 33333, 33333}
                                                         << "rateio das despesas de 05/2025 (total R$ 1.000,00)";
    QTest::newRow("partes iguais") << "igual" << 1000.0 << QList<qint64>{33334, 33333, 33333}
                                   << "rateio das despesas de 05/2025 (total R$ 1.000,00)";
    // Without expenses nothing is charged: the default of 500 set in the test is not used as a
    // fallback in rateio mode.
    QTest::newRow("sem despesas: nada") << "fracao" << 0.0 << QList<qint64>{} << "";
}

void TstGeracao::rateio()
{
    QFETCH(QString, divisao);
    QFETCH(double, despesas);
    QFETCH(QList<qint64>, cotas);
    QFETCH(QString, nota);
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, QStringLiteral("rateio"), 10, 500, 5, divisao);
    // The fractions add up to 0.6, not 1, so each unit's part is its fraction over the sum: 0.2 /
    // 0.6, one third. Using 0.2 directly would charge only 60% of the expenses.
    unidade(1, 1, 0.2);
    unidade(2, 1, 0.2);
    unidade(3, 1, 0.2);
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (1, 1, 11), (2, 2, 12), (3, 3, 13)"));
    // Só as rateáveis do mês anterior contam
    BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, valor, rateavel) VALUES "
                                    "(1, '2025-05', ?, 1), (1, '2025-05', 700, 0), (1, '2025-06', 900, 1), (2, '2025-05', 50, 1)"),
                     {despesas});
    // For June only the first expense row counts. The others are marked as not shared (700),
    // belong to June itself (900) or belong to another group (50), and any of them would change
    // both the shares and the total in the note.
    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    const QList<Proposta> quotas = doTipo(ps, QStringLiteral("condominio"));
    QCOMPARE(quotas.size(), cotas.size());
    // Each share brings its own 10% fund, so the two kinds have equal counts, both zero when there
    // are no expenses.
    QCOMPARE(doTipo(ps, QStringLiteral("fundo_reserva")).size(), cotas.size());
    for (int i = 0; i < cotas.size(); ++i) {
        QCOMPARE(quotas.at(i).id_imovel, i + 1);
        QCOMPARE(qRound64(quotas.at(i).valor * 100), cotas.at(i));
        QCOMPARE(quotas.at(i).observacao, nota);
    }
}

// A unidade sem quem pague não é lançada, fica dita na proposta com a sua cota, e a parte dela no rateio não
// passa para as outras
void TstGeracao::semQuemPague_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("divisao");
    QTest::addColumn<QList<qint64>>("cotas");  // centavos lançados para as unidades 1 e 2
    QTest::addColumn<qint64>("daSemPagador"); // centavos da unidade 3, sem quem pague
    // R$ 300,00 em três de fração igual: 100,00 cada, e não 150,00 para as duas que têm quem pague
    QTest::newRow("rateio pela fração") << "rateio" << "fracao" << QList<qint64>{10000, 10000} << qint64(10000);
    QTest::newRow("rateio em partes iguais") << "rateio" << "igual" << QList<qint64>{10000, 10000} << qint64(10000);
    // In fixa mode each unit owes the default of 500.00, and the 300.00 of expenses plays no part.
    QTest::newRow("cota fixa") << "fixa" << "fracao" << QList<qint64>{50000, 50000} << qint64(50000);
}

void TstGeracao::semQuemPague()
{
    QFETCH(QString, modo);
    QFETCH(QString, divisao);
    QFETCH(QList<qint64>, cotas);
    QFETCH(qint64, daSemPagador);
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, modo, 10, 500, 5, divisao);
    unidade(1, 1, 0.2);
    unidade(2, 1, 0.2);
    unidade(3, 1, 0.2);
    // Unit 3 has a cota but no person on it, and it has no contract or owner either, so the search
    // for a payer ends with nobody.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (1, 1, 11), (2, 2, 12), (3, 3, 0)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, valor, rateavel) VALUES "
                                    "(1, '2025-05', 300, 1)"));
    // The second argument is an optional output list that receives the units left without a payer;
    // the other tests call without it.
    QList<Lancamentos::SemPagador> semPagador;
    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"), &semPagador);
    const QList<Proposta> quotas = doTipo(ps, QStringLiteral("condominio"));
    QCOMPARE(quotas.size(), cotas.size());
    for (int i = 0; i < cotas.size(); ++i) {
        QCOMPARE(quotas.at(i).id_imovel, i + 1);
        QCOMPARE(qRound64(quotas.at(i).valor * 100), cotas.at(i));
    }
    // One entry for the unit, not one for the share and another for the fund. Its value is the
    // share alone: 100.00 in the rateio rows, without the 10% on top.
    QCOMPARE(semPagador.size(), 1);
    QCOMPARE(semPagador.at(0).id_imovel, 3);
    QCOMPARE(qRound64(semPagador.at(0).valor * 100), daSemPagador);
}

// Follows one month through its whole life: propose, store, propose again, store the same list
// again, cancel and delete entries, then move on to the next month.
void TstGeracao::gravarEGerarDeNovo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // 15 of 30 days of 1500 gives 750.00. Being antecipado, the rent is due on 10 June even though
    // the contract only starts on the 16th.
    contrato(5, 50, 1500, QStringLiteral("2025-06-16"), 31, 10, QStringLiteral("antecipado"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo, descricao, valor, inicio, parcelas, "
                                    "repassar) VALUES (70, 5, 'seguro', '', 35.5, '2025-06', 12, 0)"));
    condominio(1, QStringLiteral("fixa"), 10, 0);
    unidade(100, 1);
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo) VALUES (8, 100, 44, 333.33)"));

    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(ps.size(), 4);
    QString erro;
    // gravar returns how many entries it stored; 0 means there was nothing new, and a failure
    // gives -1.
    QCOMPARE(Lancamentos::gravar(ps, &erro), 4);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    // O que foi gravado, coluna a coluna (o dinheiro em texto com dois decimais)
    const QString linhas = BancoTeste::valor(QStringLiteral(
        "SELECT group_concat(l, ';') FROM (SELECT competencia || '|' || id_pessoa || '|' || id_imovel || '|' || id_contrato "
        "|| '|' || id_cota || '|' || tipo || '|' || descricao || '|' || printf('%.2f', valor) || '|' || vencimento || '|' || "
        "situacao || '|' || pago_em || '|' || valor_pago || '|' || forma_pagamento || '|' || id_encargo || '|' || repassar "
        "AS l FROM lancamentos ORDER BY id)")).toString();
    // Rows come out in the order of the proposal list. New entries are open with no payment data,
    // repassar is 0 only for the insurance, and the condominium rows are due on 5 July, the month
    // after, while the rent and insurance stay in June.
    QCOMPARE(linhas, QStringLiteral(
        "2025-06|31|50|5|0|aluguel|Aluguel 06/2025 (proporcional: 15 dias)|750.00|2025-06-10|aberto||0||0|1;"
        "2025-06|31|50|5|0|seguro|Seguro incêndio 06/2025 (1/12)|35.50|2025-06-10|aberto||0||70|0;"
        "2025-06|44|100|0|8|condominio|Condomínio 06/2025|333.33|2025-07-05|aberto||0||0|1;"
        "2025-06|44|100|0|8|fundo_reserva|Fundo de reserva 06/2025 (10%)|33.33|2025-07-05|aberto||0||0|1"));
    // Equal minimum and maximum prove that all the rows share one timestamp.
    const QString criado = BancoTeste::valor(QStringLiteral("SELECT MIN(criado_em) || '|' || MAX(criado_em) FROM lancamentos")).toString();
    const QStringList pontas = criado.split(QLatin1Char('|'));
    QCOMPARE(pontas.at(0), pontas.at(1)); // a mesma hora para o mês inteiro
    QVERIFY(QDateTime::fromString(pontas.at(0), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());

    // De novo: nada a propor; e a mesma lista gravada outra vez não duplica nada
    QVERIFY(Lancamentos::propostasDoMes(QStringLiteral("2025-06")).isEmpty());
    // gravar checks again what is already stored instead of relying on the list, so an old list
    // gives 0 and no error.
    QCOMPARE(Lancamentos::gravar(ps, &erro), 0);
    QCOMPARE(lancados(), 4);
    // Cancelado volta a ser proposto; apagado também
    BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE tipo = 'aluguel'"));
    BancoTeste::exec(QStringLiteral("DELETE FROM lancamentos WHERE tipo = 'fundo_reserva'"));
    // Only the two entries just removed come back; the insurance and the condominium share are
    // still open and keep blocking their own proposals.
    const QList<Proposta> faltam = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(faltam.size(), 2);
    QCOMPARE(faltam.at(0).tipo, QStringLiteral("aluguel"));
    QCOMPARE(faltam.at(1).tipo, QStringLiteral("fundo_reserva"));
    // A próxima competência: o aluguel inteiro e a parcela 2
    const QList<Proposta> julho = Lancamentos::propostasDoMes(QStringLiteral("2025-07"));
    // June entries do not block July, so all four kinds are proposed again.
    QCOMPARE(julho.size(), 4);
    QCOMPARE(julho.at(0).descricao, QStringLiteral("Aluguel 07/2025"));
    QCOMPARE(qRound64(julho.at(0).valor * 100), 150000);
    QCOMPARE(julho.at(1).descricao, QStringLiteral("Seguro incêndio 07/2025 (2/12)"));
}

// A unit with an owner but no cota row is charged from the default of 250. Storing the proposals
// has to create that row once and link both entries to it.
void TstGeracao::gravarCriaACotaQueFalta()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, QStringLiteral("fixa"), 10, 250);
    unidade(100, 1);
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (100, 93)"));
    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(ps.size(), 2);
    // Both proposals still carry 0, so gravar cannot take them as two different cotas: it must
    // reuse the row made for the first when it reaches the second.
    QCOMPARE(ps.at(0).id_cota, 0);
    QCOMPARE(ps.at(1).id_cota, 0);
    // The error argument can be left out.
    QCOMPARE(Lancamentos::gravar(ps), 2);
    // Uma cota nova, a mesma para a cota do mês e o fundo
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas WHERE id_imovel = 100 AND id_responsavel = 0 "
                                               "AND calculo = 'fixo' AND valor_fixo = 0 AND ativo = 1")),
             1);
    // The stored entries must point at the new row's real id and not keep the 0 they had in the
    // proposals.
    const qint64 cota = BancoTeste::valor(QStringLiteral("SELECT id FROM cotas WHERE id_imovel = 100")).toLongLong();
    QVERIFY(cota > 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_cota = ?"), {cota}), 2);
    // Daqui em diante a unidade tem cota (valor 0: a cota padrão) e o mês não sai de novo
    QVERIFY(Lancamentos::propostasDoMes(QStringLiteral("2025-06")).isEmpty());
    // In July the new cota has no payer and no value, so the owner still pays and the default of
    // 250 still applies, with its fund.
    QCOMPARE(Lancamentos::propostasDoMes(QStringLiteral("2025-07")).size(), 2);
}

// Makes one insert in the middle of the list fail and checks that nothing remains: no entries, no
// new cota and no ids used up.
void TstGeracao::falhaDesfazOMesInteiro()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, QStringLiteral("fixa"), 10, 250);
    unidade(100, 1);
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (100, 93)"));
    contrato(5, 50, 1500, QStringLiteral("2024-01-01"), 31);
    contrato(6, 51, 1100, QStringLiteral("2024-01-01"), 32);
    contrato(7, 52, 1200, QStringLiteral("2024-01-01"), 33);
    QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    // Three rents, one share and one fund.
    QCOMPARE(ps.size(), 5);
    // A cota (que cria a linha de cotas) vem antes da que falha, a terceira
    std::rotate(ps.begin(), ps.begin() + 3, ps.end());
    // After moving the first three to the end the order is share, fund, contract 5, 6, 7. Two
    // entries and a new cota are therefore already written when the third insert fails, which
    // gives the rollback something to undo.
    QCOMPARE(ps.at(0).tipo, QStringLiteral("condominio"));
    QCOMPARE(ps.at(2).id_contrato, 5);
    // RAISE(ABORT) makes only the inserts for contract 5 fail, and its message is what must reach
    // the caller through erro.
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_teste BEFORE INSERT ON lancamentos WHEN NEW.id_contrato = 5 "
                                    "BEGIN SELECT RAISE(ABORT, 'lançamento recusado'); END"));
    const int cotasAntes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas"));
    // The next id for lancamentos is kept in a table, so it has to return to its earlier value
    // together with the rows.
    const QVariant idsAntes = BancoTeste::valor(QStringLiteral("SELECT proximo FROM sync_ids WHERE tabela = 'lancamentos'"));
    QString erro;
    QCOMPARE(Lancamentos::gravar(ps, &erro), -1);
    QVERIFY2(erro.contains(QStringLiteral("lançamento recusado")), qPrintable(erro));
    QCOMPARE(lancados(), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas")), cotasAntes);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT proximo FROM sync_ids WHERE tabela = 'lancamentos'")), idsAntes);
    // Sem a recusa, o mesmo mês sai inteiro
    BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa_teste"));
    // The same list is used again, still with id_cota 0. It works because the failed attempt left
    // no entries that would count as already stored.
    QCOMPARE(Lancamentos::gravar(ps, &erro), 5);
    QCOMPARE(lancados(), 5);
}

void TstGeracao::mesInvalidoEListaVazia()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // An active contract with a tenant is present, so the empty results below come from the
    // invalid month and not from a lack of data.
    contrato(5, 50, 1500, QStringLiteral("2024-01-01"), 31);
    QVERIFY(Lancamentos::propostasDoMes(QStringLiteral("2025-13")).isEmpty());
    QVERIFY(Lancamentos::propostasDoMes(QString()).isEmpty());
    // The starting text shows that storing an empty list returns 0 without writing to erro.
    QString erro = QStringLiteral("intocado");
    QCOMPARE(Lancamentos::gravar({}, &erro), 0);
    QCOMPARE(erro, QStringLiteral("intocado"));
    QCOMPARE(lancados(), 0);
}

void TstGeracao::unidadeComDuasCotas()
{
    // Dois computadores criaram a cota da mesma unidade antes de sincronizar: vale a que a aba das cotas
    // mostra (a de menor id), com o seu pagador, o seu valor e se é cobrada
    BancoTeste banco;
    QVERIFY(banco.ok());
    condominio(1, QStringLiteral("fixa"), 10, 250);
    unidade(100, 1);
    unidade(101, 1);
    // In each unit the lower id decides, and its inactive state counts too: cota 12 charges unit
    // 100, while 16 keeps unit 101 from being charged although cota 20 is active.
    BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, valor_fixo, ativo) VALUES "
                                    "(15, 100, 62, 500, 1), (12, 100, 61, 300, 1), (16, 101, 64, 400, 0), (20, 101, 63, 0, 1)"));
    // The screen's list and the proposals must choose the same cota, so both are checked against
    // the same data.
    const QList<Condominio::CotaDaUnidade> aba = Condominio::cotasDoCondominio(1);
    QCOMPARE(aba.size(), 2);
    QCOMPARE(aba.at(0).cota, 12);
    QCOMPARE(aba.at(0).pagador, 61);
    QCOMPARE(aba.at(1).cota, 16);
    QVERIFY(!aba.at(1).ativa);

    const QList<Proposta> ps = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(ps.size(), 2);
    QCOMPARE(ps.at(0).tipo, QStringLiteral("condominio"));
    QCOMPARE(ps.at(0).id_cota, 12);
    QCOMPARE(ps.at(0).id_pessoa, 61);
    QCOMPARE(qRound64(ps.at(0).valor * 100), 30000);
    QCOMPARE(ps.at(1).tipo, QStringLiteral("fundo_reserva"));
    QCOMPARE(ps.at(1).id_cota, 12);
    // 10% of the 300.00 of cota 12, not of the 500.00 of cota 15.
    QCOMPARE(qRound64(ps.at(1).valor * 100), 3000);

    // A cota do mês lançada pela outra cota da unidade (no outro computador) conta como lançada: na proposta
    // e na gravação de uma lista feita antes
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_cota, tipo, "
                                            "valor, situacao) VALUES (900, '2025-06', 62, 100, 15, 'condominio', 500, 'aberto')")));
    // The entry above was stored under cota 15 while proposals use 12, so the match has to be made
    // by unit. The fund has no entry yet and remains.
    const QList<Proposta> depois = Lancamentos::propostasDoMes(QStringLiteral("2025-06"));
    QCOMPARE(depois.size(), 1);
    QCOMPARE(depois.at(0).tipo, QStringLiteral("fundo_reserva"));
    // ps was built before that entry existed and still holds the share. gravar has to skip it and
    // store only the fund, or unit 100 would be charged twice for June.
    QCOMPARE(Lancamentos::gravar(ps), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_imovel = 100 AND tipo = 'condominio'")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_imovel = 101")), 0);
    QVERIFY(Lancamentos::propostasDoMes(QStringLiteral("2025-06")).isEmpty());
}

// Builds a main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstGeracao)
#include "tst_geracao.moc"
