/*
 * Holds the late-payment arithmetic, the PIX rule and the texts of Cobrancas to tables of worked
 * values. Before each data row init creates a new database with contracts and quotas at known
 * rates; the tests add entries with lancar, call Cobrancas and compare the result. Rates come from
 * the contract when the entry has one, otherwise from the condominium of the quota. calcular reads
 * them from the database and calcularCom receives them, and both must agree. The ids in the data
 * tables are those inserted by init, apart from the ones that are missing on purpose.
 */
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"
#include "lancamentos/Cobrancas.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

// A conta do atraso (dias, multa, juros pro rata e total, cada passo ao centavo), de onde vêm as taxas,
// a regra do PIX, a validade do PIX, as formas de pagamento e o valor por extenso.
class TstCobrancas : public QObject
{
    Q_OBJECT

private slots:
    // The ids here are used by the tables below. Contract 4 has rates outside the accepted range,
    // 25 and -1, for the row that expects them limited to 20 and 0.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // Contrato 1: 2% e 1% ao mês; contrato 2: 10% e 3%; contrato 3: taxas vazias
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES "
                                        "(1, 1, 2, 1), (2, 1, 10, 3), (3, 1, '', ''), (4, 1, 25, -1)"));
        // Condomínio 7 com regra própria (5% e 2%); o 8 sem regra guardada (2% e 1% padrão)
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (7, 'condominio', 'Sol'), (8, 'condominio', 'Lua')"));
        // A quota finds its rule through its property and group: 17 leads to property 70, group 7
        // and 5% with 2%; 18 leads to 80 and group 8, which has no row in condominio_config.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo) VALUES (70, 7), (80, 8)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, multa_pct, juros_mes_pct) VALUES (7, 5, 2)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (17, 70, 1), (18, 80, 1)"));
    }
    // Each data row starts with an empty database, which is why calcular can insert id 5 again for
    // each of its rows.
    void cleanup() { m_banco.reset(); }

    void calcular_data();
    void calcular();
    void semLancamentoTudoZero();
    void calcularComIgualAoDoBanco();
    void regraDoAtrasoParaPix_data();
    void regraDoAtrasoParaPix();
    void regraDoPixPegaOPrimeiroVencimentoEmAberto();
    void regraDoPixSemOutraMulta_data();
    void regraDoPixSemOutraMulta();
    void calcularSemOutraMulta();
    void validadePix_data();
    void validadePix();
    void salvarValidadeLimita();
    void formas();
    void nomeDaForma_data();
    void nomeDaForma();
    void valorPorExtenso_data();
    void valorPorExtenso();
    void centenaPorExtenso_data();
    void centenaPorExtenso();

private:
    // The month is fixed at 2025-03, so the PIX tests must ask for that month to find these
    // entries. A contract or quota of 0 stands for none. The amount is written as text with two
    // decimals.
    static void lancar(int id, double valor, const QString &vencimento, int contrato, int cota,
                       const QString &situacao = QStringLiteral("aberto"))
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_cota, valor, "
                                        "vencimento, situacao) VALUES (?, '2025-03', 1, ?, ?, ?, ?, ?)"),
                         {id, contrato, cota, QString::number(valor, 'f', 2), vencimento, situacao});
    }
    std::unique_ptr<BancoTeste> m_banco;
};

void TstCobrancas::calcular_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("vencimento");
    QTest::addColumn<int>("contrato");
    QTest::addColumn<int>("cota");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QDate>("pagamento");
    QTest::addColumn<int>("dias");
    QTest::addColumn<double>("multa");
    QTest::addColumn<double>("juros");
    QTest::addColumn<double>("total");

    // The same date as the due date of the first row: paying on the day is not late.
    const QDate dia10(2025, 4, 10);
    // Zero days on the due date and also before it: an early payment gives 0, not a negative
    // count, and so no fine and no interest.
    QTest::newRow("no vencimento") << 1000.0 << "2025-04-10" << 1 << 0 << "aberto" << dia10 << 0 << 0.0 << 0.0 << 1000.0;
    QTest::newRow("antes do vencimento") << 1000.0 << "2025-04-10" << 1 << 0 << "aberto" << QDate(2025, 4, 2) << 0 << 0.0
                                         << 0.0 << 1000.0;
    // The fine is charged once, 2% of 1000 = 20. Interest is the monthly rate over 30 for each
    // day: 10 ÷ 30 = 0.333, rounded to 0.33.
    QTest::newRow("um dia") << 1000.0 << "2025-04-10" << 1 << 0 << "aberto" << QDate(2025, 4, 11) << 1 << 20.0 << 0.33
                            << 1020.33;
    // The fine stays at 20 however many days pass; the interest grows, 10 ÷ 30 × 45 = 15.
    QTest::newRow("45 dias") << 1000.0 << "2025-04-10" << 1 << 0 << "aberto" << QDate(2025, 5, 25) << 45 << 20.0 << 15.0
                             << 1035.0;
    // 10% de 333,35 = 33,335 -> 33,34 (metade para longe do zero); juros 3%/30 = 0,33335 ao dia, 7 dias
    // = 2,33345 -> 2,33; o total soma os passos já arredondados
    QTest::newRow("arredonda cada passo") << 333.35 << "2025-04-10" << 2 << 0 << "aberto" << QDate(2025, 4, 17) << 7
                                          << 33.34 << 2.33 << 369.02;
    // Empty rates count as zero, not as the 2% and 1% default of the quotas. The days are still
    // counted.
    QTest::newRow("taxas vazias no contrato") << 500.0 << "2025-04-10" << 3 << 0 << "aberto" << QDate(2025, 5, 10) << 30
                                              << 0.0 << 0.0 << 500.0;
    QTest::newRow("contrato que não existe") << 500.0 << "2025-04-10" << 99 << 0 << "aberto" << QDate(2025, 5, 10) << 30
                                             << 0.0 << 0.0 << 500.0;
    // 5% of 300 = 15 for the fine; 2% a month is 6, and 15 of 30 days make 3.
    QTest::newRow("cota com regra do condomínio") << 300.0 << "2025-04-10" << 0 << 17 << "aberto" << QDate(2025, 4, 25)
                                                  << 15 << 15.0 << 3.0 << 318.0;
    // The default rates: 2% of 300 = 6, and a full 30 days at 1% = 3.
    QTest::newRow("cota sem regra: 2% e 1%") << 300.0 << "2025-04-10" << 0 << 18 << "aberto" << QDate(2025, 5, 10) << 30
                                             << 6.0 << 3.0 << 309.0;
    // A missing quota takes the default rates, unlike a missing contract, which gives zero.
    QTest::newRow("cota que não existe: regra padrão") << 300.0 << "2025-04-10" << 0 << 99 << "aberto"
                                                       << QDate(2025, 5, 10) << 30 << 6.0 << 3.0 << 309.0;
    // O contrato manda mesmo quando há cota
    QTest::newRow("contrato antes da cota") << 1000.0 << "2025-04-10" << 1 << 17 << "aberto" << QDate(2025, 4, 11) << 1
                                            << 20.0 << 0.33 << 1020.33;
    // With neither contract nor quota there is no default either. The days are 20 in April, 31 in
    // May and 10 in June, 61 in all.
    QTest::newRow("avulso sem taxas") << 1000.0 << "2025-04-10" << 0 << 0 << "aberto" << QDate(2025, 6, 10) << 61 << 0.0
                                      << 0.0 << 1000.0;
    // Without a due date nothing is late, even with a payment years later.
    QTest::newRow("sem vencimento") << 1000.0 << "" << 1 << 0 << "aberto" << QDate(2030, 1, 1) << 0 << 0.0 << 0.0 << 1000.0;
    // Well formed but not in the calendar, so it is handled like a missing due date and not moved
    // to March.
    QTest::newRow("vencimento que não é data") << 1000.0 << "2025-02-30" << 1 << 0 << "aberto" << QDate(2030, 1, 1) << 0
                                               << 0.0 << 0.0 << 1000.0;
    // A situação não conta: o recibo de um pago e o cancelado mostram a mesma conta
    QTest::newRow("pago") << 1000.0 << "2025-04-10" << 1 << 0 << "pago" << QDate(2025, 4, 11) << 1 << 20.0 << 0.33
                          << 1020.33;
    QTest::newRow("cancelado") << 1000.0 << "2025-04-10" << 1 << 0 << "cancelado" << QDate(2025, 5, 25) << 45 << 20.0
                               << 15.0 << 1035.0;
}

// The entry goes through the database and is read back by id, so the table also covers how the
// amount, the date and the rates are read.
void TstCobrancas::calcular()
{
    QFETCH(double, valor);
    QFETCH(QString, vencimento);
    QFETCH(int, contrato);
    QFETCH(int, cota);
    QFETCH(QString, situacao);
    QFETCH(QDate, pagamento);
    QFETCH(int, dias);
    QFETCH(double, multa);
    QFETCH(double, juros);
    QFETCH(double, total);
    lancar(5, valor, vencimento, contrato, cota, situacao);
    const Cobrancas::Calculo c = Cobrancas::calcular(5, pagamento);
    QCOMPARE(c.dias, dias);
    // QCOMPARE allows doubles a relative difference of about one in 10^12, so a cent too many
    // fails; where 0.0 is expected only an exact zero passes.
    QCOMPARE(c.multa, multa);
    QCOMPARE(c.juros, juros);
    QCOMPARE(c.total, total);
}

// No entry is inserted, so id 404 does not exist. The result is a zeroed calculation, total
// included.
void TstCobrancas::semLancamentoTudoZero()
{
    const Cobrancas::Calculo c = Cobrancas::calcular(404, QDate(2025, 4, 11));
    QCOMPARE(c.dias, 0);
    QCOMPARE(c.multa, 0.0);
    QCOMPARE(c.juros, 0.0);
    QCOMPARE(c.total, 0.0);
}

void TstCobrancas::calcularComIgualAoDoBanco()
{
    // A conta das listas (taxas já lidas) é a mesma do lançamento lido do banco
    lancar(6, 1234.57, QStringLiteral("2025-01-31"), 2, 0);
    // These dates give 0, 1, 31 and 365 days late, passing through the end of February and of the
    // year.
    for (const QDate &d : {QDate(2025, 1, 31), QDate(2025, 2, 1), QDate(2025, 3, 3), QDate(2026, 1, 31)}) {
        const Cobrancas::Calculo a = Cobrancas::calcular(6, d);
        // 10 and 3 repeat the rates of contract 2 in init; changing them there without changing
        // them here breaks the comparison.
        const Cobrancas::Calculo b = Cobrancas::calcularCom(1234.57, QStringLiteral("2025-01-31"), 10, 3, d);
        QCOMPARE(a.dias, b.dias);
        QCOMPARE(a.multa, b.multa);
        QCOMPARE(a.juros, b.juros);
        QCOMPARE(a.total, b.total);
    }
    // Started at -1 so that an output left unwritten is noticed. The second call finds 5 and 2 in
    // them and must overwrite both with 0.
    double multa = -1;
    double juros = -1;
    Cobrancas::taxasDoAtraso(0, 17, &multa, &juros);
    QCOMPARE(multa, 5.0);
    QCOMPARE(juros, 2.0);
    Cobrancas::taxasDoAtraso(0, 0, &multa, &juros);
    QCOMPARE(multa, 0.0);
    QCOMPARE(juros, 0.0);
}

// The reference is a letter, a hyphen and an id: C-1 reaches contract 1 and U-17 reaches quota 17.
// Whatever does not fit this form gives no rule.
void TstCobrancas::regraDoAtrasoParaPix_data()
{
    QTest::addColumn<QString>("referencia");
    QTest::addColumn<bool>("temRegra");
    QTest::addColumn<double>("multa");
    QTest::addColumn<double>("juros");
    QTest::newRow("contrato") << "C-1" << true << 2.0 << 1.0;
    // Contract 4 stores 25 and -1; the rule for the bank carries 20 and 0.
    QTest::newRow("limites 20 e 0") << "C-4" << true << 20.0 << 0.0;
    QTest::newRow("cota") << "U-17" << true << 5.0 << 2.0;
    QTest::newRow("letra pequena") << "c-1" << false << 0.0 << 0.0;
    QTest::newRow("outra letra") << "X-1" << false << 0.0 << 0.0;
    QTest::newRow("número zero") << "C-0" << false << 0.0 << 0.0;
    QTest::newRow("não é número") << "C-um" << false << 0.0 << 0.0;
    // 99999999999 is above 2147483647, the largest 32-bit int, and must be refused rather than
    // wrap round to some other id.
    QTest::newRow("não cabe num int") << "C-99999999999" << false << 0.0 << 0.0;
    // Contract 2 exists and has rates, but its one entry in the test is paid, so nothing is left
    // to charge.
    QTest::newRow("grupo sem lançamento em aberto") << "C-2" << false << 0.0 << 0.0;
}

void TstCobrancas::regraDoAtrasoParaPix()
{
    QFETCH(QString, referencia);
    QFETCH(bool, temRegra);
    QFETCH(double, multa);
    QFETCH(double, juros);
    // The same four entries are there for each row, so the rows differ only in the reference they
    // look up.
    lancar(1, 100, QStringLiteral("2025-04-10"), 1, 0);
    lancar(2, 100, QStringLiteral("2025-04-10"), 4, 0);
    lancar(3, 100, QStringLiteral("2025-04-12"), 0, 17);
    lancar(4, 100, QStringLiteral("2025-04-10"), 2, 0, QStringLiteral("pago"));
    const QJsonObject regra = Cobrancas::regraDoAtrasoParaPix(referencia, QStringLiteral("2025-03"));
    QCOMPARE(!regra.isEmpty(), temRegra);
    // An empty object means no rule. The checks below would read its missing keys as zero, so they
    // are left out.
    if (!temRegra)
        return;
    // The four values checked here and vencimento_iso, which the next tests check; a key more or
    // less fails.
    QCOMPARE(regra.size(), 5);
    QCOMPARE(regra.value(QStringLiteral("multa_percentual")).toDouble(), multa);
    QCOMPARE(regra.value(QStringLiteral("juros_mes_percentual")).toDouble(), juros);
    // The default of -1 tells a missing key from a real 0, which toInt() alone would give in both
    // cases.
    QCOMPARE(regra.value(QStringLiteral("carencia_dias")).toInt(-1), 0);
    // No validity is stored in this test, and 365 is also what validadePixDias gives then.
    QCOMPARE(regra.value(QStringLiteral("validade_apos_vencimento_dias")).toInt(), 365);
}

// Four candidates in the group: the 15th was inserted first, the 1st is earliest but paid, and one
// has no due date. The answer is the 8th, the earliest among the open ones that have a date.
void TstCobrancas::regraDoPixPegaOPrimeiroVencimentoEmAberto()
{
    lancar(1, 100, QStringLiteral("2025-04-15"), 1, 0);
    lancar(2, 100, QStringLiteral("2025-04-08"), 1, 0);
    lancar(3, 100, QStringLiteral("2025-04-01"), 1, 0, QStringLiteral("pago"));
    lancar(4, 100, QString(), 1, 0);
    const QJsonObject regra = Cobrancas::regraDoAtrasoParaPix(QStringLiteral("C-1"), QStringLiteral("2025-03"));
    QCOMPARE(regra.value(QStringLiteral("vencimento_iso")).toString(), QStringLiteral("2025-04-08"));
    // The due dates are in April but the entries belong to 2025-03: the group is chosen by
    // competencia, so asking for 2025-04 finds nothing.
    QVERIFY(Cobrancas::regraDoAtrasoParaPix(QStringLiteral("C-1"), QStringLiteral("2025-04")).isEmpty());
}

// O restante de um parcial atrasado já pagou a multa: a cobrança no banco leva a multa só sobre a parte do grupo
// que ainda não foi multada (a percentagem é uma só para a cobrança inteira); os juros continuam
void TstCobrancas::regraDoPixSemOutraMulta_data()
{
    QTest::addColumn<double>("multado");    // o valor em aberto do grupo com a multa já cobrada
    QTest::addColumn<double>("semMulta");   // o que ainda não foi multado (0: nenhum)
    QTest::addColumn<double>("multa");
    QTest::newRow("só o restante") << 672.01 << 0.0 << 0.0;
    // The contract's 2% is scaled by the share not yet fined: 2 × 300 ÷ 600 = 1. In the next row
    // it is 2 × 100 ÷ 400 = 0.5.
    QTest::newRow("metade") << 300.0 << 300.0 << 1.0;
    QTest::newRow("um quarto sem multa") << 300.0 << 100.0 << 0.5;
    QTest::newRow("arredondada a duas casas") << 672.01 << 100.0 << 0.26; // 2% × 100 ÷ 772,01 = 0,259
    QTest::newRow("nada multado") << 0.0 << 400.0 << 2.0;
}

void TstCobrancas::regraDoPixSemOutraMulta()
{
    QFETCH(double, multado);
    QFETCH(double, semMulta);
    QFETCH(double, multa);
    // An amount of 0 means that the entry is not inserted at all, instead of inserted with no
    // value.
    if (multado > 0) {
        lancar(1, multado, QStringLiteral("2025-04-20"), 1, 0);
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET multa_cobrada = 1 WHERE id = 1"));
    }
    if (semMulta > 0)
        lancar(2, semMulta, QStringLiteral("2025-04-10"), 1, 0);
    // If these 500 were counted as not yet fined, the row with two halves would give 2 × 800 ÷
    // 1100 = 1.45 instead of 1.
    lancar(3, 500, QStringLiteral("2025-04-10"), 1, 0, QStringLiteral("pago")); // pago: fora da conta
    const QJsonObject regra = Cobrancas::regraDoAtrasoParaPix(QStringLiteral("C-1"), QStringLiteral("2025-03"));
    QCOMPARE(regra.size(), 5);
    QCOMPARE(regra.value(QStringLiteral("multa_percentual")).toDouble(), multa);
    // Interest is not scaled by the share: it stays at the contract's 1% in each row.
    QCOMPARE(regra.value(QStringLiteral("juros_mes_percentual")).toDouble(), 1.0);
    // An entry already fined still counts for the due date: alone it gives the 20th, and with the
    // other one present the earlier 10th wins.
    QCOMPARE(regra.value(QStringLiteral("vencimento_iso")).toString(),
             semMulta > 0 ? QStringLiteral("2025-04-10") : QStringLiteral("2025-04-20"));
}

// O lançamento com a multa já cobrada (o restante de um parcial atrasado) só rende juros; a conta das listas é a
// mesma
void TstCobrancas::calcularSemOutraMulta()
{
    // From 10 March to 19 April is 21 + 19 = 40 days. Interest is 6.7201 ÷ 30 × 40 = 8.96, and
    // 672.01 + 8.96 = 680.97.
    lancar(6, 672.01, QStringLiteral("2025-03-10"), 1, 0);
    // Set by hand after the insert, because lancar does not fill multa_cobrada.
    BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET multa_cobrada = 1 WHERE id = 6"));
    const Cobrancas::Calculo c = Cobrancas::calcular(6, QDate(2025, 4, 19));
    QCOMPARE(c.dias, 40);
    QCOMPARE(c.multa, 0.0);
    QCOMPARE(c.juros, 8.96);
    QCOMPARE(c.total, 680.97);
    // The last argument says that the fine was already charged. Left out, as in the final check,
    // the fine of 13.44 comes in: 672.01 + 13.44 + 8.96 = 694.41.
    const Cobrancas::Calculo l = Cobrancas::calcularCom(672.01, QStringLiteral("2025-03-10"), 2, 1, QDate(2025, 4, 19), true);
    QCOMPARE(l.multa, c.multa);
    QCOMPARE(l.total, c.total);
    // Sem a marca, a multa de 2% entra
    QCOMPARE(Cobrancas::calcularCom(672.01, QStringLiteral("2025-03-10"), 2, 1, QDate(2025, 4, 19)).total, 694.41);
}

// Numbers are limited to 0 to 365, so -5 becomes 0 and 400 becomes 365. Text that is not a number
// falls back to the default of 365 and is not read as 0.
void TstCobrancas::validadePix_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<int>("dias");
    QTest::newRow("sem configuração") << QString() << 365;
    QTest::newRow("30") << "30" << 30;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("acima de 365") << "400" << 365;
    QTest::newRow("negativo") << "-5" << 0;
    QTest::newRow("não é número") << "um ano" << 365;
}

void TstCobrancas::validadePix()
{
    QFETCH(QString, guardado);
    QFETCH(int, dias);
    // Null, not just empty, marks the row where nothing is stored, so that the default for a
    // missing key is what gets tested.
    if (!guardado.isNull())
        CfgApp::salvar(QStringLiteral("pix_validade_dias"), guardado);
    QCOMPARE(Cobrancas::validadePixDias(), dias);
}

// The stored text is read directly from CfgApp. Reading through validadePixDias would limit the
// value again and hide a 500 written as it came.
void TstCobrancas::salvarValidadeLimita()
{
    Cobrancas::salvarValidadePixDias(500);
    QCOMPARE(CfgApp::valor(QStringLiteral("pix_validade_dias")), QStringLiteral("365"));
    Cobrancas::salvarValidadePixDias(-3);
    QCOMPARE(CfgApp::valor(QStringLiteral("pix_validade_dias")), QStringLiteral("0"));
    Cobrancas::salvarValidadePixDias(45);
    QCOMPARE(Cobrancas::validadePixDias(), 45);
}

void TstCobrancas::formas()
{
    const auto lista = Cobrancas::formas();
    const QStringList codigos = {"pix", "dinheiro", "transferencia", "boleto", "cheque", "cartao"};
    // Compared before the loop, because the index has to be valid in both lists. The loop then
    // fixes the order too, not just the contents.
    QCOMPARE(lista.size(), codigos.size());
    for (int i = 0; i < lista.size(); ++i)
        QCOMPARE(lista.at(i).first, codigos.at(i));
    QCOMPARE(lista.at(2).second, QStringLiteral("Transferência / depósito"));
    // As da baixa automática têm nome, mas não são oferecidas
    for (const auto &f : lista)
        QVERIFY(!f.first.startsWith(QLatin1String("pix_")));
}

void TstCobrancas::nomeDaForma_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("pix") << "pix" << "PIX";
    QTest::newRow("dinheiro") << "dinheiro" << "Dinheiro";
    QTest::newRow("transferência") << "transferencia" << "Transferência / depósito";
    QTest::newRow("boleto") << "boleto" << "Boleto";
    QTest::newRow("cheque") << "cheque" << "Cheque";
    QTest::newRow("cartão") << "cartao" << "Cartão";
    // Codes with the pix_ prefix have a name here although formas() does not list them.
    QTest::newRow("baixa automática") << "pix_auto" << "PIX (baixa automática)";
    QTest::newRow("teste") << "pix_teste" << "PIX de TESTE";
    // A code without a name comes back unchanged, and an empty one stays empty.
    QTest::newRow("desconhecida") << "permuta" << "permuta";
    QTest::newRow("maiúscula não casa") << "PIX" << "PIX";
    QTest::newRow("vazia") << "" << "";
}

void TstCobrancas::nomeDaForma()
{
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    QCOMPARE(Cobrancas::nomeDaForma(codigo), nome);
}

void TstCobrancas::valorPorExtenso_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("1") << 1.0 << "um real";
    // Below one real the text has just the centavos, with no "zero reais" before them.
    QTest::newRow("0,01") << 0.01 << "um centavo";
    QTest::newRow("1,01") << 1.01 << "um real e um centavo";
    QTest::newRow("100") << 100.0 << "cem reais";
    QTest::newRow("101") << 101.0 << "cento e um reais";
    // One thousand is "mil", without "um" before it, while a million does take "um".
    QTest::newRow("1.000") << 1000.0 << "mil reais";
    // The last group is joined with "e" when it is a round hundred, as here, or below 100, as in
    // 2.021. In 1.234,56 it is neither, so "mil duzentos" has no "e" between them.
    QTest::newRow("1.100") << 1100.0 << "mil e cem reais";
    QTest::newRow("2.021") << 2021.0 << "dois mil e vinte e um reais";
    QTest::newRow("1.234,56") << 1234.56 << "mil duzentos e trinta e quatro reais e cinquenta e seis centavos";
    // "de" comes before "reais" when the amount ends in whole millions or billions; with thousands
    // or units after them, as in the next rows, it does not.
    QTest::newRow("1.000.000") << 1000000.0 << "um milhão de reais";
    QTest::newRow("2.500.000") << 2500000.0 << "dois milhões e quinhentos mil reais";
    QTest::newRow("1.001.000") << 1001000.0 << "um milhão e mil reais";
    // Compare with 2.500.000: there the thousands are a round hundred and take "e"; 530 is not, so
    // "dois milhões" is followed directly by "quinhentos".
    QTest::newRow("2.530.000") << 2530000.0 << "dois milhões quinhentos e trinta mil reais";
    QTest::newRow("2.530.000,05") << 2530000.05 << "dois milhões quinhentos e trinta mil reais e cinco centavos";
    QTest::newRow("1.000.001") << 1000001.0 << "um milhão e um reais";
    // Above the 2147483647 of a 32-bit int even before the amount is turned into centavos.
    QTest::newRow("3.000.000.000") << 3000000000.0 << "três bilhões de reais";
    QTest::newRow("15,50") << 15.5 << "quinze reais e cinquenta centavos";
    // Rounded to centavos before it is split: 0.999 becomes 1.00 and is written in the singular,
    // with no 99 centavos.
    QTest::newRow("0,999 arredonda") << 0.999 << "um real";
    QTest::newRow("0,004 não tem centavo") << 0.004 << "zero real";
    QTest::newRow("0") << 0.0 << "zero real";
    // Negative amounts give the same text as zero, without the number or a sign.
    QTest::newRow("negativo") << -5.0 << "zero real";
}

void TstCobrancas::valorPorExtenso()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(Cobrancas::valorPorExtenso(valor), texto);
}

// Valid from 1 to 999. Both 0 and 1000 give an empty text; the word "zero" belongs to
// valorPorExtenso. 100 alone is "cem", and "cento" once something follows it, as in 101.
void TstCobrancas::centenaPorExtenso_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("texto");
    QTest::newRow("123") << 123 << "cento e vinte e três";
    QTest::newRow("200") << 200 << "duzentos";
    QTest::newRow("21") << 21 << "vinte e um";
    QTest::newRow("101") << 101 << "cento e um";
    QTest::newRow("100") << 100 << "cem";
    QTest::newRow("14") << 14 << "quatorze";
    QTest::newRow("999") << 999 << "novecentos e noventa e nove";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1000") << 1000 << "";
}

void TstCobrancas::centenaPorExtenso()
{
    QFETCH(int, numero);
    QFETCH(QString, texto);
    QCOMPARE(Cobrancas::centenaPorExtenso(numero), texto);
}

QTEST_MAIN(TstCobrancas)
#include "tst_cobrancas.moc"
