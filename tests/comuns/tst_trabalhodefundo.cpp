#include "comuns/TrabalhoDeFundo.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

// O trabalho de fundo: roda fora da linha da janela, o andamento e o fim chegam a ela (o andamento só enquanto o
// dono existe, o fim sempre, uma vez), e o dono que some, o cancelamento de todos e a saída param o trabalho.
class TstTrabalhoDeFundo : public QObject
{
    Q_OBJECT

private slots:
    void rodaForaEChegaNaJanela()
    {
        QObject dono;
        std::atomic<QThread *> linhaDoTrabalho{nullptr};
        QThread *linhaDoFim = nullptr;
        QStringList andou;
        int fins = 0;
        bool cancelou = true;
        TrabalhoDeFundo::rodar(
            &dono,
            [&linhaDoTrabalho](TrabalhoDeFundo::Andamento &a) {
                linhaDoTrabalho = QThread::currentThread();
                a.informar(QStringLiteral("copiando"));
                a.informar(QStringLiteral("copiando")); // repetido: não vai de novo
                for (int p : {0, 0, 50, 50, 100})
                    a.informar(QStringLiteral("cifrando"), p);
            },
            [&](bool cancelado) {
                ++fins;
                cancelou = cancelado;
                linhaDoFim = QThread::currentThread();
            },
            [&andou](const QString &passo, int porcento) { andou << QStringLiteral("%1 %2").arg(passo).arg(porcento); });
        QVERIFY(QTest::qWaitFor([&fins] { return fins > 0; }, 10000));
        QTest::qWait(20);
        QCOMPARE(fins, 1);
        QVERIFY(!cancelou);
        QVERIFY(linhaDoTrabalho.load() != nullptr);
        QVERIFY(linhaDoTrabalho.load() != QCoreApplication::instance()->thread());
        QCOMPARE(linhaDoFim, QCoreApplication::instance()->thread());
        QCOMPARE(andou, (QStringList{QStringLiteral("copiando -1"), QStringLiteral("cifrando 0"), QStringLiteral("cifrando 50"),
                                     QStringLiteral("cifrando 100")}));
        QCOMPARE(TrabalhoDeFundo::emAndamento(), 0);
    }

    // O dono que some cancela o trabalho e não recebe mais andamento; o fim vem do mesmo jeito (quem passou o
    // fim guarda o que é seu)
    void donoQueSomeCancela()
    {
        auto dono = std::make_unique<QObject>();
        QSemaphore segue;
        std::atomic<bool> viuCancelado{false};
        int andamentos = 0;
        int fins = 0;
        bool cancelou = false;
        TrabalhoDeFundo::rodar(
            dono.get(),
            [&](TrabalhoDeFundo::Andamento &a) {
                segue.tryAcquire(1, 10000);
                viuCancelado = a.cancelado();
                a.informar(QStringLiteral("depois"));
            },
            [&](bool cancelado) {
                ++fins;
                cancelou = cancelado;
            },
            [&andamentos](const QString &, int) { ++andamentos; });
        dono.reset();
        segue.release();
        QVERIFY(QTest::qWaitFor([&fins] { return fins > 0; }, 10000));
        QTest::qWait(20);
        QVERIFY(viuCancelado.load());
        QVERIFY(cancelou);
        QCOMPARE(fins, 1);
        QCOMPARE(andamentos, 0);
    }

    // Fechando o programa: todos os que rodam são cancelados de uma vez, também os sem dono
    void cancelarTodos()
    {
        QSemaphore segue;
        std::atomic<int> cancelados{0};
        int fins = 0;
        for (int i = 0; i < 3; ++i)
            TrabalhoDeFundo::rodar(
                nullptr,
                [&](TrabalhoDeFundo::Andamento &a) {
                    segue.tryAcquire(1, 10000);
                    if (a.cancelado())
                        ++cancelados;
                },
                [&fins](bool) { ++fins; });
        QTRY_COMPARE(TrabalhoDeFundo::emAndamento(), 3);
        TrabalhoDeFundo::cancelarTodos();
        segue.release(3);
        QVERIFY(QTest::qWaitFor([&fins] { return fins == 3; }, 10000));
        QCOMPARE(cancelados.load(), 3);
        QCOMPARE(TrabalhoDeFundo::emAndamento(), 0);
    }
};

QTEST_MAIN(TstTrabalhoDeFundo)
#include "tst_trabalhodefundo.moc"
