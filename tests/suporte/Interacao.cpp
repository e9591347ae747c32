/*
 * Drives real widgets from a test: sends keys and clicks, finds buttons and windows, and answers
 * modal windows. A modal window usually runs its own event loop inside the call that opens it, so
 * the answer has to be armed before the test triggers that call; a polling timer then fires inside
 * the nested loop. The handlers by title, by type and for message boxes share esperarModal, while
 * fecharComEsc uses a timer that lives only as long as the call.
 */
#include "Interacao.h"
#include "TextoNaTela.h"

#include "comuns/Tema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace Interacao {

void digitar(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        Qt::Key tecla = Qt::Key_unknown;
        // Qt::Key values for ASCII letters and digits equal the uppercase character code, so 'a'
        // gives Key_A (0x41). Other characters, such as 'ç', go with Key_unknown and rely on the
        // text carried by the event.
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
        // isVisibleTo judges visibility relative to raiz, so a button can match even while raiz
        // itself is not on screen.
        if (t == texto && (!soVisiveis || b->isVisibleTo(raiz)))
            return b;
    }
    return nullptr;
}

void clicar(QAbstractButton *b)
{
    // A null button is tolerated, so the result of botao can be passed straight in; a missing
    // button then goes unnoticed here.
    if (b)
        b->click();
    QApplication::processEvents();
}

namespace {

bool ehModal(const QWidget *w)
{
    return w && w->isVisible() && w->isWindow() && w->windowModality() != Qt::NonModal;
}

void esperarModal(const std::function<bool(QWidget *)> &combina, const QString &descricao,
                  const std::function<void(QWidget *)> &acao, int limiteMs, bool obrigatoria = true)
{
    // As que já estavam abertas ficam de fora: a esperada é a que a ação do teste vai abrir
    QList<QPointer<QWidget>> jaAbertas;
    // QPointer turns null when a widget dies, so a new window allocated at the same address is not
    // taken for an old one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (ehModal(w))
            jaAbertas << QPointer<QWidget>(w);

    // The wait outlives this function, so the timer is on the heap with the application as parent.
    // Once the wait ends, by a match or by the deadline, the handler stops it and schedules its
    // deletion.
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer prazo(limiteMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, combina, descricao, acao, prazo, jaAbertas, limiteMs, obrigatoria]() {
        auto nova = [&jaAbertas, &combina](QWidget *w) {
            if (!ehModal(w) || !combina(w))
                return false;
            for (const QPointer<QWidget> &a : jaAbertas)
                if (a == w)
                    return false;
            return true;
        };
        // The active modal window is tried first; the other top-level windows are searched only
        // when it does not match.
        QWidget *achada = nova(QApplication::activeModalWidget()) ? QApplication::activeModalWidget() : nullptr;
        if (!achada)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (nova(w)) {
                    achada = w;
                    break;
                }
        if (achada) {
            // Stopped before the action runs, because the action may open a nested event loop,
            // where another tick would run it a second time.
            timer->stop();
            timer->deleteLater();
            acao(achada);
            return;
        }
        // The deadline is looked at after the search, so a window found on the last tick is still
        // accepted.
        if (!prazo.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (!obrigatoria)
            return;
        QWidget *aberta = QApplication::activeModalWidget();
        const QString msg = QStringLiteral("a janela esperada (%1) não apareceu em %2 ms; aberta: %3")
                                .arg(descricao)
                                .arg(limiteMs)
                                .arg(aberta ? QStringLiteral("%1 \"%2\"")
                                                  .arg(QString::fromLatin1(aberta->metaObject()->className()),
                                                       aberta->windowTitle())
                                            : QStringLiteral("nenhuma"));
        // qFail records the failure and comes back, so the close below still runs and lets a
        // blocked exec() return.
        QTest::qFail(qPrintable(msg), __FILE__, __LINE__);
        if (auto *d = qobject_cast<QDialog *>(aberta))
            d->reject();
        else if (aberta)
            aberta->close();
    });
    timer->start(20);
}


} // namespace

void quandoModal(const QString &titulo, std::function<void(QWidget *)> acao, int limiteMs)
{
    esperarModal([titulo](QWidget *w) { return w->windowTitle() == titulo; }, QStringLiteral("título \"%1\"").arg(titulo),
                 acao, limiteMs);
}

void quandoModalDoTipo(const QMetaObject &tipo, std::function<void(QWidget *)> acao, int limiteMs)
{
    // The pointer is used after this call returns, so tipo must live as long as the wait, as a
    // staticMetaObject does. cast() also accepts subclasses of the type.
    const QMetaObject *t = &tipo;
    esperarModal([t](QWidget *w) { return t->cast(w) != nullptr; },
                 QStringLiteral("tipo %1").arg(QString::fromLatin1(tipo.className())), acao, limiteMs);
}

namespace {

void responder(const QString &textoBotao, CaixaLida *lida, int limiteMs, bool obrigatoria)
{
    esperarModal(
        [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; }, QStringLiteral("tipo QMessageBox"),
        [textoBotao, lida](QWidget *w) {
            auto *caixa = static_cast<QMessageBox *>(w);
            // Written only when the box appears, so lida has to stay valid until then. It is
            // filled before the click, because the click may close and destroy the box.
            if (lida) {
                lida->apareceu = true;
                lida->titulo = caixa->windowTitle();
                lida->texto = caixa->text();
                lida->lido = TextoNaTela::lidoDaCaixa(caixa);
            }
            for (QAbstractButton *b : caixa->buttons()) {
                QString t = b->text();
                t.remove(QLatin1Char('&'));
                if (t == textoBotao) {
                    b->click();
                    return;
                }
            }
            QTest::qFail(qPrintable(QStringLiteral("a caixa \"%1\" não tem o botão \"%2\"").arg(caixa->text(), textoBotao)),
                         __FILE__, __LINE__);
            // Without the wanted button the box is rejected, so the test fails instead of hanging.
            caixa->reject();
        },
        limiteMs, obrigatoria);
}

} // namespace

void responderCaixa(const QString &textoBotao, CaixaLida *lida, int limiteMs)
{
    responder(textoBotao, lida, limiteMs, true);
}

void responderCaixaSeAparecer(const QString &textoBotao, CaixaLida *lida, int limiteMs)
{
    responder(textoBotao, lida, limiteMs, false);
}

CaixaLida fecharComEsc(QWidget *janela, const QString &textoBotao)
{
    CaixaLida lida;
    QTimer vigia;
    // The captures by reference hold because vigia is local and is destroyed before lida, which
    // was declared earlier.
    QObject::connect(&vigia, &QTimer::timeout, &vigia, [&lida, &textoBotao]() {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Only the first box is read and answered; apareceu keeps later ticks from overwriting
        // what was read.
        if (!caixa || lida.apareceu)
            return;
        lida = {caixa->windowTitle(), caixa->text(), true, TextoNaTela::lidoDaCaixa(caixa)};
        for (QAbstractButton *b : caixa->buttons())
            if (b->text().remove(QLatin1Char('&')) == textoBotao) {
                b->click();
                return;
            }
        QTest::qFail(qPrintable(QStringLiteral("a caixa \"%1\" não tem o botão \"%2\"").arg(caixa->text(), textoBotao)),
                     __FILE__, __LINE__);
        caixa->reject();
    });
    vigia.start(20);
    // If Esc opens a box with exec(), keyClick returns only after vigia has answered it, so lida
    // is already filled at the return.
    QTest::keyClick(janela, Qt::Key_Escape);
    QApplication::processEvents();
    return lida;
}

QWidget *janelaAberta(const QString &titulo)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == titulo)
            return w;
    return nullptr;
}

bool esperar(const std::function<bool()> &condicao, int limiteMs)
{
    QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        // The condition is tested before the deadline, so it is evaluated at least once, even with
        // a limit of 0.
        if (prazo.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

int pontosQueSeDestacam(const QImage &antes, const QImage &depois)
{
    int n = 0;
    // Only the area common to both images is compared; points outside it are not counted.
    for (int y = 0; y < antes.height() && y < depois.height(); ++y)
        for (int x = 0; x < antes.width() && x < depois.width(); ++x)
            if (Tema::contraste(antes.pixelColor(x, y), depois.pixelColor(x, y)) >= 3.0)
                ++n;
    return n;
}

void assentarTelas()
{
    // processEvents does not deliver DeferredDelete events, so widgets released with deleteLater
    // are destroyed here first. The second pass below takes the events that the first one posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::processEvents();
}

QAbstractItemView *maiorLista(QWidget *tela)
{
    QAbstractItemView *maior = nullptr;
    // Compares by area among visible views; on a tie the first one found stays, and with none
    // visible the result is null.
    for (QAbstractItemView *v : tela->findChildren<QAbstractItemView *>())
        if (v->isVisible() && (!maior || v->width() * v->height() > maior->width() * maior->height()))
            maior = v;
    return maior;
}

} // namespace Interacao
