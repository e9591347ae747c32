#include "Interacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace Interacao {

void digitar(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        Qt::Key tecla = Qt::Key_unknown;
        if (c.isLetterOrNumber() && c.unicode() < 128)
            tecla = Qt::Key(c.toUpper().unicode());
        else if (c == QLatin1Char(' '))
            tecla = Qt::Key_Space;
        QKeyEvent aperta(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
        QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(alvo, &aperta);
        QApplication::sendEvent(alvo, &solta);
    }
    QApplication::processEvents();
}

void substituir(QWidget *alvo, const QString &texto)
{
    QTest::keyClick(alvo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(alvo, Qt::Key_Backspace);
    digitar(alvo, texto);
}

QAbstractButton *botao(QWidget *raiz, const QString &texto, bool soVisiveis)
{
    const auto botoes = raiz->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : botoes) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (t == texto && (!soVisiveis || b->isVisibleTo(raiz)))
            return b;
    }
    return nullptr;
}

void clicar(QAbstractButton *b)
{
    if (b)
        b->click();
    QApplication::processEvents();
}

void aoAparecerModal(std::function<void(QWidget *)> acao, int limiteMs)
{
    auto *timer = new QTimer(qApp);
    auto prazo = QDeadlineTimer(limiteMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, acao, prazo]() {
        QWidget *m = QApplication::activeModalWidget();
        if (m && m->isVisible()) {
            timer->stop();
            timer->deleteLater();
            acao(m);
            return;
        }
        if (prazo.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

void responderCaixa(const QString &textoBotao, CaixaLida *lida, int limiteMs)
{
    aoAparecerModal(
        [textoBotao, lida](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            if (!caixa)
                return;
            if (lida) {
                lida->apareceu = true;
                lida->titulo = caixa->windowTitle();
                lida->texto = caixa->text();
            }
            for (QAbstractButton *b : caixa->buttons()) {
                QString t = b->text();
                t.remove(QLatin1Char('&'));
                if (t == textoBotao) {
                    b->click();
                    return;
                }
            }
            caixa->reject();
        },
        limiteMs);
}

bool esperar(const std::function<bool()> &condicao, int limiteMs)
{
    QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

} // namespace Interacao
