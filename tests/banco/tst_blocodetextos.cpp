#include "banco/BlocoDeTextos.h"

#include <QTest>

// Os textos das listas grandes guardados num bloco só: cada um volta como o QString que o SQLite
// daria, com o mesmo tamanho contado sobre os bytes, o nulo como nulo e o vazio como vazio.
class TstBlocoDeTextos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textoETamanhoComoOQString_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray("Ana Silva 123");
        QTest::newRow("acentos") << QByteArray("Jo\xC3\xA3o \xC3\x81vila");
        QTest::newRow("tres bytes") << QByteArray("\xE2\x82\xAC 10"); // €
        QTest::newRow("quatro bytes") << QByteArray("a\xF0\x9F\x98\x80z"); // fora do plano básico
        QTest::newRow("marca de ordem") << QByteArray("\xEF\xBB\xBF" "Ana");
        QTest::newRow("marca de ordem no meio") << QByteArray("Ana\xEF\xBB\xBF");
        QTest::newRow("não caractere") << QByteArray("a\xEF\xBF\xBF\xEF\xB7\x90z");
        QTest::newRow("continuação solta") << QByteArray("a\x80z");
        QTest::newRow("sequência cortada") << QByteArray("ab\xC3");
        QTest::newRow("forma longa") << QByteArray("\xC0\xA0x");
        QTest::newRow("substituto") << QByteArray("\xED\xA0\x80");
        QTest::newRow("acima do unicode") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("byte proibido") << QByteArray("\xFFok");
        QTest::newRow("oito ascii e um acento") << QByteArray("abcdefgh\xC3\xA9");
    }
    void textoETamanhoComoOQString()
    {
        QFETCH(QByteArray, utf8);
        BlocoDeTextos bloco;
        // No meio de outros, para o começo e o fim de cada um contarem
        bloco.acrescentar(QByteArrayView("antes"));
        const int i = bloco.acrescentar(QByteArrayView(utf8));
        bloco.acrescentar(QByteArrayView("depois"));
        const QString esperado = QString::fromUtf8(utf8);
        QCOMPARE(bloco.texto(i), esperado);
        QCOMPARE(bloco.tamanho(i), esperado.size());
        QCOMPARE(bloco.bytes(i).toByteArray(), utf8);
        QVERIFY(!bloco.nulo(i));
        QCOMPARE(bloco.texto(i - 1), QStringLiteral("antes"));
        QCOMPARE(bloco.texto(i + 1), QStringLiteral("depois"));
    }

    void nuloEVazio()
    {
        BlocoDeTextos bloco;
        const int nulo = bloco.acrescentar(QByteArrayView());
        const int vazio = bloco.acrescentar(QByteArrayView("", 0));
        QVERIFY(bloco.nulo(nulo));
        QVERIFY(bloco.texto(nulo).isNull());
        QVERIFY(bloco.bytes(nulo).isNull());
        QVERIFY(!bloco.nulo(vazio));
        QVERIFY(!bloco.texto(vazio).isNull());
        QVERIFY(bloco.texto(vazio).isEmpty());
        QVERIFY(!bloco.bytes(vazio).isNull());
        QCOMPARE(bloco.tamanho(vazio), 0);
    }

    // Muitos textos: o bloco cresce (com e sem reserva, e devolvendo a sobra) sem perder nenhum
    void muitosTextos()
    {
        for (const int reserva : {0, 10, 100000}) {
            BlocoDeTextos bloco;
            bloco.reservar(reserva, reserva * 8);
            QStringList esperados;
            for (int i = 0; i < 5000; ++i) {
                const QString t = i % 7 == 0 ? QStringLiteral("Célia %1").arg(i) : QString::number(i * 31);
                esperados << t;
                QCOMPARE(bloco.acrescentar(QByteArrayView(t.toUtf8())), i);
            }
            bloco.devolverSobra();
            QCOMPARE(bloco.quantos(), 5000);
            for (int i = 0; i < 5000; ++i) {
                QCOMPARE(bloco.texto(i), esperados.at(i));
                QCOMPARE(bloco.tamanho(i), esperados.at(i).size());
            }
        }
    }
};

QTEST_MAIN(TstBlocoDeTextos)
#include "tst_blocodetextos.moc"
