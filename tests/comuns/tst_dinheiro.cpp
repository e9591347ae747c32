/*
 * Checks the conversion of reais to whole cents over a table of amounts, ties, negatives and
 * non-finite values included. Each row gives an amount and its expected cents, and the test
 * compares both the cents and the rounded reais derived from them.
 */
#include "comuns/Dinheiro.h"

#include <QTest>

#include <limits>

// O arredondamento único de dinheiro: ao centavo, metade para longe do zero.
class TstDinheiro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arredondar_data();
    void arredondar();
};

void TstDinheiro::arredondar_data()
{
    QTest::addColumn<double>("reais");
    QTest::addColumn<qint64>("centavos");
    QTest::newRow("exato") << 1234.56 << qint64(123456);
    QTest::newRow("meio centavo sobe") << 0.125 << qint64(13);
    QTest::newRow("meio centavo negativo desce") << -0.125 << qint64(-13);
    // The nearest double lies just under 1.005, and times 100 it gives about 100.49999999999999,
    // which plain rounding would take to 100. The expected 101 treats it as the tie that was
    // written.
    QTest::newRow("1,005 (double abaixo do empate)") << 1.005 << qint64(101);
    QTest::newRow("-1,005") << -1.005 << qint64(-101);
    QTest::newRow("0,285") << 0.285 << qint64(29);
    QTest::newRow("2% de 100,25") << 100.25 * 0.02 << qint64(201);
    QTest::newRow("abaixo da metade") << 24.6912 << qint64(2469);
    QTest::newRow("acima da metade") << 24.6951 << qint64(2470);
    QTest::newRow("quase meio, mas não") << 0.004999 << qint64(0);
    QTest::newRow("milhões") << 9876543.215 << qint64(987654322);
    QTest::newRow("bilhões exatos") << 12345678901.0 << Q_INT64_C(1234567890100);
    QTest::newRow("bilhões abaixo da metade") << 1234567890.1234 << Q_INT64_C(123456789012);
    QTest::newRow("zero") << 0.0 << qint64(0);
    // Neither NaN nor infinity has a value in cents; both must give 0.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << qint64(0);
}

void TstDinheiro::arredondar()
{
    QFETCH(double, reais);
    QFETCH(qint64, centavos);
    QCOMPARE(Dinheiro::centavos(reais), centavos);
    QCOMPARE(Dinheiro::arredondar(reais), double(centavos) / 100.0);
}

QTEST_GUILESS_MAIN(TstDinheiro)
#include "tst_dinheiro.moc"
