/*
 * Checks how the billing settings of a group are read and saved, on a BancoTeste built anew in
 * each test. The three tests cover a group with no row, a save followed by a read, and values
 * outside the limits, both passed to the save and written by direct SQL. Each one uses its own
 * group id.
 */
#include "condominio/Condominio.h"
#include "suporte/BancoTeste.h"

#include <QTest>

// A regra de cobrança das cotas: padrão, leitura com limites e gravação com duas casas.
class TstCondominio : public QObject
{
    Q_OBJECT

private slots:
    void padraoSemLinha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // Nothing was saved for group 9, so this reads pure defaults: 2% fine, 1% monthly
        // interest, the rest zero.
        const Condominio::Config c = Condominio::config(9);
        QCOMPARE(c.modo, QStringLiteral("fixa"));
        QCOMPARE(c.divisao, QStringLiteral("fracao"));
        QCOMPARE(c.fundo_reserva_pct, 0.0);
        QCOMPARE(c.multa_pct, 2.0);
        QCOMPARE(c.juros_mes_pct, 1.0);
        QCOMPARE(c.cota_padrao, 0.0);
    }

    void idaEVolta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Condominio::Config c;
        c.modo = QStringLiteral("rateio");
        c.divisao = QStringLiteral("igual");
        c.fundo_reserva_pct = 10;
        c.multa_pct = 1.5;
        c.juros_mes_pct = 0.333;
        c.cota_padrao = 412.5;
        QVERIFY(Condominio::salvarConfig(7, c));
        // The CAST exposes the stored digits: 0.333 must already be 0.33 in the table, so rounding
        // only on reading would fail here.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT CAST(juros_mes_pct AS TEXT) FROM condominio_config WHERE id_grupo = 7")).toString(),
                 QStringLiteral("0.33"));
        const Condominio::Config lido = Condominio::config(7);
        QCOMPARE(lido.modo, QStringLiteral("rateio"));
        QCOMPARE(lido.divisao, QStringLiteral("igual"));
        QCOMPARE(lido.fundo_reserva_pct, 10.0);
        QCOMPARE(lido.multa_pct, 1.5);
        QCOMPARE(lido.juros_mes_pct, 0.33);
        QCOMPARE(lido.cota_padrao, 412.5);
    }

    void valoresForaDosLimites()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        Condominio::Config c;
        // Unknown words do not make the save fail; the row gets "fixa" and "fracao" instead, and
        // 150 is stored as 100.
        c.modo = QStringLiteral("outro");
        c.divisao = QStringLiteral("x");
        c.fundo_reserva_pct = 150;
        c.multa_pct = -3;
        c.cota_padrao = -10;
        QVERIFY(Condominio::salvarConfig(3, c));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT modo FROM condominio_config WHERE id_grupo = 3")).toString(), QStringLiteral("fixa"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT divisao FROM condominio_config WHERE id_grupo = 3")).toString(), QStringLiteral("fracao"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundo_reserva_pct FROM condominio_config WHERE id_grupo = 3")).toDouble(), 100.0);
        // Gravado fora dos limites por outro caminho: a leitura limita
        BancoTeste::exec(QStringLiteral("UPDATE condominio_config SET multa_pct = 300, juros_mes_pct = -1, cota_padrao = -5 WHERE id_grupo = 3"));
        // 300 must come back as 100 and the negatives as 0, so reading cannot count on
        // salvarConfig having limited the row.
        const Condominio::Config lido = Condominio::config(3);
        QCOMPARE(lido.multa_pct, 100.0);
        QCOMPARE(lido.juros_mes_pct, 0.0);
        QCOMPARE(lido.cota_padrao, 0.0);
    }
};

QTEST_MAIN(TstCondominio)
#include "tst_condominio.moc"
