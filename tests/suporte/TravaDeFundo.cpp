/*
 * Watches the steps of background jobs through a callback that runs on the thread taking the step,
 * and blocks the first one whose text starts with the given prefix until soltar(). The flags are
 * atomic and the list has a mutex because the job's thread writes them while the test's thread
 * reads.
 */
#include "TravaDeFundo.h"

#include "comuns/TrabalhoDeFundo.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

TravaDeFundo::TravaDeFundo(const QString &passo)
    : m_passo(passo)
{
    TrabalhoDeFundo::vigiarPassos([this](const QString &p) {
        {
            // The lock ends with this block, before the wait below, so passos() can be read while
            // a job is held.
            QMutexLocker l(&m_trava);
            m_passos << p;
        }
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            m_naJanela.store(true);
        if (!m_segurou.load() && p.startsWith(m_passo)) {
            m_segurou.store(true);
            m_chegou.store(true);
            // Nunca preso para sempre: um teste que falhou antes de soltar não trava os seguintes
            m_solta.tryAcquire(1, 30000);
        }
    });
}

TravaDeFundo::~TravaDeFundo()
{
    // Release first, or the wait would be for a job still held; the callback goes last because it
    // uses this object.
    soltar();
    esperarTodos();
    TrabalhoDeFundo::vigiarPassos({});
}

bool TravaDeFundo::esperarChegar(int ms) { return QTest::qWaitFor([this] { return m_chegou.load(); }, ms); }

void TravaDeFundo::soltar() { m_solta.release(1); }

QStringList TravaDeFundo::passos() const
{
    QMutexLocker l(&m_trava);
    return m_passos;
}

bool TravaDeFundo::esperarTodos(int ms)
{
    const bool acabou = QTest::qWaitFor([] { return TrabalhoDeFundo::emAndamento() == 0; }, ms);
    // O fim de cada um chega à linha da janela como evento
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return acabou;
}

bool TravaDeFundo::cancelarNoPasso(const QString &passo, const std::function<std::shared_ptr<TrabalhoDeFundo::Andamento>()> &comecar,
                                   const std::function<bool()> &acabou)
{
    TravaDeFundo trava(passo);
    const std::shared_ptr<TrabalhoDeFundo::Andamento> andamento = comecar();
    // On this early return the destructor of trava still releases the job.
    if (!andamento || !trava.esperarChegar())
        return false;
    andamento->cancelar();
    trava.soltar();
    return QTest::qWaitFor(acabou, 30000) && !trava.algumNaJanela();
}
