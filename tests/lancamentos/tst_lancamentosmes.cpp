/*
 * Table-driven checks of the month rules: a month text in its several forms, the due date derived
 * from it, the group references, the monthly charges and a stored entry read back. A slot ending
 * in _data supplies the rows, and the slot of the same name runs once per row, taking the columns
 * by name with QFETCH. The pure functions are called directly, while the tests that need tables
 * create a BancoTeste on the stack and let it go at the end of the row. Inserts use fixed ids, so
 * each run needs a database that does not yet hold them.
 */
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"
#include "lancamentos/Lancamentos.h"

#include <QLocale>
#include <QtTest>

// A competência nas suas formas, os vencimentos (dia 31 em fevereiro, "vencimento_mes"), a forma do
// aluguel, os grupos do mês ("C-" e "U-"), as parcelas das cobranças mensais e o lançamento gravado.
class TstLancamentosMes : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is process-wide, so setting it once before the first test is enough. The
    // expected month names below, such as "março", are Portuguese.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void competencia_data();
    void competencia();
    void vencimentoComForma_data();
    void vencimentoComForma();
    void vencimentoDaConfiguracao_data();
    void vencimentoDaConfiguracao();
    void formaDoAluguel_data();
    void formaDoAluguel();
    void referencia_data();
    void referencia();
    void encargoValeNo_data();
    void encargoValeNo();
    void lancamentoGravado();
};

void TstLancamentosMes::competencia_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("br");
    QTest::addColumn<QString>("extenso");
    QTest::addColumn<bool>("valida");
    QTest::newRow("março") << "2025-03" << "03/2025" << "março de 2025" << true;
    QTest::newRow("dezembro") << "2024-12" << "12/2024" << "dezembro de 2024" << true;
    // A text that is not a month comes back unchanged from both formatters, not emptied, so
    // "2025-13" stays readable on screen. The flag in the last column covers the functions that
    // return dates.
    QTest::newRow("mês 13") << "2025-13" << "2025-13" << "2025-13" << false;
    QTest::newRow("mês 00") << "2025-00" << "2025-00" << "2025-00" << false;
    QTest::newRow("vazio") << "" << "" << "" << false;
    // A full date is refused rather than cut down to its month: just the yyyy-MM form counts.
    QTest::newRow("com o dia") << "2025-03-10" << "2025-03-10" << "2025-03-10" << false;
}

void TstLancamentosMes::competencia()
{
    QFETCH(QString, mes);
    QFETCH(QString, br);
    QFETCH(QString, extenso);
    QFETCH(bool, valida);
    QCOMPARE(Lancamentos::competenciaBr(mes), br);
    QCOMPARE(Lancamentos::competenciaPorExtenso(mes), extenso);
    // One flag serves two functions: where the month is bad, both the start date and the due date
    // must be invalid QDates.
    QCOMPARE(Lancamentos::inicioDaCompetencia(mes).isValid(), valida);
    QCOMPARE(Lancamentos::vencimento(mes, 10, QStringLiteral("vencido")).isValid(), valida);
}

void TstLancamentosMes::vencimentoComForma_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<int>("dia");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QDate>("vence");
    // "vencido" puts the due date in the month after the competence, and the day is then cut to
    // that month's length: 2025-01 with day 31 goes to February and lands on the 28th.
    QTest::newRow("31 em fevereiro") << "2025-01" << 31 << "vencido" << QDate(2025, 2, 28);
    QTest::newRow("31 em fevereiro bissexto") << "2024-01" << 31 << "vencido" << QDate(2024, 2, 29);
    QTest::newRow("antecipado no próprio mês") << "2024-01" << 31 << "antecipado" << QDate(2024, 1, 31);
    // The exact text "antecipado" is what selects the competence's own month. An empty text, or
    // one with a capital letter, falls to the following month, so 2024-01 with day 31 gives 29
    // February.
    QTest::newRow("forma vazia = vencido") << "2024-01" << 31 << "" << QDate(2024, 2, 29);
    QTest::newRow("forma com maiúscula = vencido") << "2024-01" << 5 << "Antecipado" << QDate(2024, 2, 5);
    QTest::newRow("31 em abril") << "2025-04" << 31 << "antecipado" << QDate(2025, 4, 30);
    QTest::newRow("31 antecipado em fevereiro") << "2025-02" << 31 << "antecipado" << QDate(2025, 2, 28);
    // The day is also limited from below. 0 becomes 1 in the same month, and -4 with "vencido"
    // becomes 1 April for the competence 2025-03.
    QTest::newRow("dia 0 vira 1") << "2025-03" << 0 << "antecipado" << QDate(2025, 3, 1);
    QTest::newRow("dia negativo vira 1") << "2025-03" << -4 << "vencido" << QDate(2025, 4, 1);
    // Moving to the next month carries into the year: 2025-12 falls due in January 2026.
    QTest::newRow("virada do ano") << "2025-12" << 10 << "vencido" << QDate(2026, 1, 10);
    // A bad month yields a null date, whatever the day and the form.
    QTest::newRow("não é competência") << "2025-13" << 10 << "vencido" << QDate();
}

void TstLancamentosMes::vencimentoComForma()
{
    QFETCH(QString, mes);
    QFETCH(int, dia);
    QFETCH(QString, forma);
    QFETCH(QDate, vence);
    QCOMPARE(Lancamentos::vencimento(mes, dia, forma), vence);
}

void TstLancamentosMes::vencimentoDaConfiguracao_data()
{
    QTest::addColumn<bool>("gravar");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<bool>("seguinte");
    QTest::addColumn<QDate>("vence");
    // An absent key and a stored empty text are different cases. With no key the due date goes to
    // the following month, but a stored value other than the exact "seguinte", the empty one
    // included, means the competence's own month.
    QTest::newRow("sem a chave: seguinte") << false << "" << true << QDate(2025, 2, 28);
    QTest::newRow("seguinte") << true << "seguinte" << true << QDate(2025, 2, 28);
    QTest::newRow("proprio") << true << "proprio" << false << QDate(2025, 1, 31);
    QTest::newRow("vazio guardado") << true << "" << false << QDate(2025, 1, 31);
    QTest::newRow("Seguinte com maiúscula") << true << "Seguinte" << false << QDate(2025, 1, 31);
}

void TstLancamentosMes::vencimentoDaConfiguracao()
{
    QFETCH(bool, gravar);
    QFETCH(QString, guardado);
    QFETCH(bool, seguinte);
    QFETCH(QDate, vence);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Removing the key first makes the "sem a chave" row truly keyless, whatever a new database
    // starts with.
    BancoTeste::exec(QStringLiteral("DELETE FROM cfg_app WHERE chave = 'vencimento_mes'"));
    if (gravar)
        QVERIFY(CfgApp::salvar(QStringLiteral("vencimento_mes"), guardado));
    QCOMPARE(Lancamentos::venceNoMesSeguinte(), seguinte);
    // Without a form argument the due date follows the stored setting: January with day 31 gives
    // 28 February or 31 January.
    QCOMPARE(Lancamentos::vencimento(QStringLiteral("2025-01"), 31), vence);

    // Gravar pela própria operação guarda os dois textos e muda a regra
    QVERIFY(Lancamentos::salvarVenceNoMesSeguinte(!seguinte));
    // The flipped rule is written as one of the two known words, whatever was there before. A row
    // that began with "" or "Seguinte" therefore ends with "seguinte" stored.
    QCOMPARE(CfgApp::valor(QStringLiteral("vencimento_mes")),
             seguinte ? QStringLiteral("proprio") : QStringLiteral("seguinte"));
    QCOMPARE(Lancamentos::venceNoMesSeguinte(), !seguinte);
    // The expected dates are the reverse of those in the row, because the setting has just been
    // inverted.
    QCOMPARE(Lancamentos::vencimento(QStringLiteral("2025-01"), 31), seguinte ? QDate(2025, 1, 31) : QDate(2025, 2, 28));
}

void TstLancamentosMes::formaDoAluguel_data()
{
    QTest::addColumn<qint64>("contrato");
    QTest::addColumn<QString>("forma");
    // These ids point at the contracts inserted by the test body. 99 is left out there on purpose,
    // to show that a contract that does not exist also gives "vencido".
    QTest::newRow("antecipado") << qint64(1) << "antecipado";
    QTest::newRow("Antecipado com maiúscula") << qint64(2) << "vencido";
    QTest::newRow("vencido") << qint64(3) << "vencido";
    QTest::newRow("vazio") << qint64(4) << "vencido";
    QTest::newRow("sem contrato") << qint64(99) << "vencido";
}

void TstLancamentosMes::formaDoAluguel()
{
    QFETCH(qint64, contrato);
    QFETCH(QString, forma);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The four contracts are inserted again for each row, with the same ids. Sharing one database
    // between rows would make the second insert collide.
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, forma_aluguel) VALUES (1, 1, 'antecipado'), "
                                    "(2, 1, 'Antecipado'), (3, 1, 'vencido'), (4, 1, '')"));
    QCOMPARE(Lancamentos::formaDoAluguel(contrato), forma);
}

void TstLancamentosMes::referencia_data()
{
    QTest::addColumn<QString>("texto");
    // The group type travels as an int, which QtTest can store and print without the enum being
    // registered as a metatype.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<qint64>("id");
    QTest::newRow("contrato") << "C-12" << int(Lancamentos::Grupo::Contrato) << qint64(12);
    QTest::newRow("cota") << "U-7" << int(Lancamentos::Grupo::Cota) << qint64(7);
    QTest::newRow("id da faixa de um computador") << "C-30000001" << int(Lancamentos::Grupo::Contrato)
                                                  << qint64(30000001);
    // Ids must be positive. "U--3" has the right prefix and a readable number, -3, and is still
    // refused; a refused text leaves the id at 0.
    QTest::newRow("zero") << "C-0" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("negativo") << "U--3" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("sem número") << "C-" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("não é número") << "C-abc" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    // What follows the prefix has to be digits from end to end. The row with a space matters
    // because Qt's own text-to-number conversion skips surrounding whitespace and would accept "
    // 12".
    QTest::newRow("número com sobra") << "C-12x" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("espaço") << "C- 12" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("letra minúscula") << "c-12" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("outra letra") << "X-12" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
    QTest::newRow("vazio") << "" << int(Lancamentos::Grupo::Nenhum) << qint64(0);
}

void TstLancamentosMes::referencia()
{
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    QFETCH(qint64, id);
    const Lancamentos::Grupo g = Lancamentos::lerReferencia(texto);
    QCOMPARE(int(g.tipo), tipo);
    QCOMPARE(g.id, id);
    // Validity is nothing more than having a type other than Nenhum.
    QCOMPARE(g.valido(), tipo != int(Lancamentos::Grupo::Nenhum));
    // Ida e volta: a referência escrita é a que se lê
    if (g.tipo == Lancamentos::Grupo::Contrato) {
        QCOMPARE(Lancamentos::referenciaDoContrato(g.id), texto);
        // With the contract id filled and the cota at 0, the entry's reference is the contract's;
        // the cota branch checks the mirror case.
        QCOMPARE(Lancamentos::referenciaDoLancamento(g.id, 0), texto);
    } else if (g.tipo == Lancamentos::Grupo::Cota) {
        QCOMPARE(Lancamentos::referenciaDaCota(g.id), texto);
        QCOMPARE(Lancamentos::referenciaDoLancamento(0, g.id), texto);
    }
    // An entry tied to neither a contract nor a cota has an empty reference.
    QCOMPARE(Lancamentos::referenciaDoLancamento(0, 0), QString());
}

void TstLancamentosMes::encargoValeNo_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<int>("parcelas");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<bool>("vale");
    // Instalments are counted from the start month, which is the first one. Three from 2025-03
    // cover March, April and May, so 2025-06, three months on, is already outside.
    QTest::newRow("primeira de 3") << 100.0 << "2025-03" << 3 << "2025-03" << true;
    QTest::newRow("terceira de 3") << 100.0 << "2025-03" << 3 << "2025-05" << true;
    QTest::newRow("depois das 3") << 100.0 << "2025-03" << 3 << "2025-06" << false;
    QTest::newRow("antes do início") << 100.0 << "2025-03" << 3 << "2025-02" << false;
    // Zero instalments means no end date, not zero charges.
    QTest::newRow("sem parcelas: para sempre") << 100.0 << "2025-03" << 0 << "2031-01" << true;
    // With no start month there is nothing to count from, so the limit of 2 is ignored and the
    // charge applies in whatever month is asked.
    QTest::newRow("sem início vale sempre") << 100.0 << "" << 2 << "2019-07" << true;
    // The zero amount decides alone: April is the second of the three months and would otherwise
    // count.
    QTest::newRow("valor 0 nunca") << 0.0 << "2025-03" << 3 << "2025-04" << false;
    // A malformed start is not treated like an empty one. Empty means without limit, while
    // "2025-13" switches the charge off.
    QTest::newRow("início inválido nunca") << 100.0 << "2025-13" << 0 << "2026-04" << false;
    // The month asked about needs two digits, so "2026-4" matches nothing even for a charge with
    // no end.
    QTest::newRow("mês inválido") << 100.0 << "2025-03" << 0 << "2026-4" << false;
}

void TstLancamentosMes::encargoValeNo()
{
    QFETCH(double, valor);
    QFETCH(QString, inicio);
    QFETCH(int, parcelas);
    QFETCH(QString, mes);
    QFETCH(bool, vale);
    Lancamentos::Encargo e;
    e.valor = valor;
    e.inicio = inicio;
    e.parcelas = parcelas;
    QCOMPARE(Lancamentos::encargoValeNo(e, mes), vale);
}

void TstLancamentosMes::lancamentoGravado()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The distance is signed and runs from the first month to the second: November 2024 to
    // February 2025 is 3, and swapping them gives -3.
    QCOMPARE(Lancamentos::mesesEntre(QStringLiteral("2024-11"), QStringLiteral("2025-02")), 3);
    QCOMPARE(Lancamentos::mesesEntre(QStringLiteral("2025-02"), QStringLiteral("2024-11")), -3);
    // An unreadable month yields -1, so a caller that tests for zero or more leaves it out as
    // well.
    QCOMPARE(Lancamentos::mesesEntre(QStringLiteral(""), QStringLiteral("2024-11")), -1);

    // Entry 5 fills nearly every column with distinct ids and dates, so two columns swapped in the
    // reading would show up. Entry 6 leaves dates empty and ids at 0, to exercise the missing
    // values.
    BancoTeste::exec(QStringLiteral(
        "INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, valor, "
        "vencimento, situacao, pago_em, valor_pago, forma_pagamento, criado_em, id_encargo, repassar) VALUES "
        "(5, '2025-03', 9, 4, 2, 0, 'iptu', 'IPTU 03/2025 (1/3)', 120.5, '2025-04-10', 'pago', '2025-04-12', 124.9, "
        "'pix', '2025-03-01 08:00:00', 77, 0), (6, '2025-03', 9, 0, 0, 0, 'extra', 'Chave', 15, '', 'aberto', '', 0, '', "
        "'', 0, 1)"));
    bool achou = false;
    const Lancamentos::Lancamento l = Lancamentos::lancamento(5, &achou);
    QVERIFY(achou);
    QCOMPARE(l.id, 5);
    QCOMPARE(l.competencia, QStringLiteral("2025-03"));
    QCOMPARE(l.id_pessoa, 9);
    QCOMPARE(l.id_imovel, 4);
    QCOMPARE(l.id_contrato, 2);
    QCOMPARE(l.tipo, QStringLiteral("iptu"));
    QCOMPARE(l.descricao, QStringLiteral("IPTU 03/2025 (1/3)"));
    // Amounts are compared in rounded cents, 120.5 becoming 12050, which avoids relying on exact
    // equality between doubles.
    QCOMPARE(qRound(l.valor * 100), 12050);
    QCOMPARE(l.vencimento, QDate(2025, 4, 10));
    QCOMPARE(l.situacao, QStringLiteral("pago"));
    QCOMPARE(l.pago_em, QDate(2025, 4, 12));
    QCOMPARE(qRound(l.valor_pago * 100), 12490);
    QCOMPARE(l.forma_pagamento, QStringLiteral("pix"));
    QCOMPARE(l.criado_em, QStringLiteral("2025-03-01 08:00:00"));
    QCOMPARE(l.id_encargo, 77);
    QVERIFY(!l.repassar);
    const Lancamentos::Lancamento avulso = Lancamentos::lancamento(6, &achou);
    QVERIFY(achou);
    // Empty text in a date column has to turn into a null date.
    QVERIFY(avulso.vencimento.isNull());
    QVERIFY(avulso.pago_em.isNull());
    QVERIFY(avulso.repassar);
    QCOMPARE(Lancamentos::referenciaDoLancamento(avulso.id_contrato, avulso.id_cota), QString());
    // The flag is still true from the previous call, so this also proves that a failed search sets
    // it to false.
    Lancamentos::lancamento(99, &achou);
    QVERIFY(!achou);

    // O que conta como lançado: não cancelado, pela coluna do grupo, mês e tipo
    QVERIFY(Lancamentos::existeLancamento(QStringLiteral("id_contrato"), 2, QStringLiteral("2025-03"), QStringLiteral("iptu")));
    // From here each check changes one argument of the successful call above: first the month,
    // then the type.
    QVERIFY(!Lancamentos::existeLancamento(QStringLiteral("id_contrato"), 2, QStringLiteral("2025-04"), QStringLiteral("iptu")));
    QVERIFY(!Lancamentos::existeLancamento(QStringLiteral("id_contrato"), 2, QStringLiteral("2025-03"), QStringLiteral("aluguel")));
    // Entry 5 does have person 9, this month and this type. The answer is still no, because
    // id_pessoa is not accepted as a group column.
    QVERIFY(!Lancamentos::existeLancamento(QStringLiteral("id_pessoa"), 9, QStringLiteral("2025-03"), QStringLiteral("iptu")));
    // Cancelling frees the slot: the call that found the entry before must now find nothing.
    BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = 5"));
    QVERIFY(!Lancamentos::existeLancamento(QStringLiteral("id_contrato"), 2, QStringLiteral("2025-03"), QStringLiteral("iptu")));
}

// This runner starts a QCoreApplication without any GUI. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstLancamentosMes)
#include "tst_lancamentosmes.moc"
