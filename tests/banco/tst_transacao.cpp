/*
 * Runs Transacao guards against the pessoas table and counts the rows left once they go out of
 * scope. One test takes the four combinations of confirming an outer and an inner guard; the other
 * covers a guard on its own. The counts come after the blocks close because a guard undoes its
 * work when destroyed.
 */
#include "suporte/BancoTeste.h"

#include "banco/Transacao.h"

#include <QTest>

#include <memory>

// A guarda de transação, sozinha e uma dentro da outra (uma operação que grava chamando outra que grava)
class TstTransacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    static int nomes() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")); }
    static void inserir(int id) { BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, 'x')"), {id}); }

private Q_SLOTS:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup() { m_banco.reset(); }

    void dentroUmaDaOutra_data()
    {
        QTest::addColumn<bool>("confirmaDentro");
        QTest::addColumn<bool>("confirmaFora");
        QTest::addColumn<int>("ficam");
        QTest::newRow("as duas confirmadas") << true << true << 2;
        QTest::newRow("a de dentro desfeita") << false << true << 1;
        QTest::newRow("a de fora desfeita leva a de dentro") << true << false << 0;
        QTest::newRow("nenhuma confirmada") << false << false << 0;
    }
    void dentroUmaDaOutra()
    {
        QFETCH(bool, confirmaDentro);
        QFETCH(bool, confirmaFora);
        QFETCH(int, ficam);
        {
            Transacao fora;
            QVERIFY(fora.ok());
            QVERIFY(Transacao::emAndamento());
            inserir(1);
            {
                // With only the outer guard confirmed, id 1 stays and id 2 goes, so ficam is 1.
                Transacao dentro;
                QVERIFY(dentro.ok());
                inserir(2);
                if (confirmaDentro)
                    QVERIFY(dentro.confirmar());
            }
            // The end of the inner guard, confirmed or not, must leave the outer transaction open.
            QVERIFY(Transacao::emAndamento());
            if (confirmaFora)
                QVERIFY(fora.confirmar());
        }
        QVERIFY(!Transacao::emAndamento());
        QCOMPARE(nomes(), ficam);
    }

    void sozinhaDesfazNoFim()
    {
        {
            Transacao t;
            inserir(1);
        }
        QCOMPARE(nomes(), 0);
        Transacao t;
        inserir(1);
        QVERIFY(t.confirmar());
        // Confirming twice returns false, and the row already confirmed stays.
        QVERIFY(!t.confirmar());
        QCOMPARE(nomes(), 1);
    }
};

QTEST_MAIN(TstTransacao)
#include "tst_transacao.moc"
