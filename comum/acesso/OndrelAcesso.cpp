/*
 * Locks the running program behind the password of whoever was using it, after idle time or on
 * Ctrl+L. An event filter on the application restarts a single-shot timer on user input; when that
 * timer fires, bloquear veils the visible top-level windows and runs a modal password dialog in a
 * nested event loop. The dialog's result code then leads to unlocking or to closing the program.
 * While the lock holds, the same filter swallows input meant for widgets outside the password
 * dialog and veils windows that show up later. Texts and hooks come from one shared Produto, and
 * the lock does not engage until configurar has supplied a current login and a credential check.
 */
#include "comum/acesso/OndrelAcesso.h"

#include "comum/acesso/SenhaDesktopDialog.h"
#include "comum/texto/OndrelTexto.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace OndrelAcesso {

namespace {

// The function-local static is built on first use. References returned by produto() stay valid,
// but configurar assigns over this same object, so what they show can change.
Produto &produtoConfigurado()
{
    static Produto p;
    return p;
}

// O véu sobre uma janela: a imagem dela borrada e escurecida. Enquanto o bloqueio vale, não se
// deixa fechar nem esconder.
class Ofuscador : public QWidget
{
public:
    // The veil is a child of the window it covers, so it moves with it and is destroyed with it.
    explicit Ofuscador(QWidget *alvo)
        : QWidget(alvo), m_alvo(alvo)
    {
        const QPixmap foto = alvo->grab();
        if (!foto.isNull() && foto.width() > 10) {
            // Shrinking to a fortieth and stretching back with smooth filtering makes the blur: an
            // 800 x 600 grab goes down to 20 x 15 and back up. std::max keeps a side at 1 where
            // the division gives 0, as with a window 30 pixels high.
            const QSize pequeno(std::max(1, foto.width() / 40), std::max(1, foto.height() / 40));
            QPixmap borrada = foto.scaled(pequeno, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .scaled(foto.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QPainter p(&borrada);
            // Black at alpha 140 of 255 takes away a bit more than half of the brightness.
            p.fillRect(borrada.rect(), QColor(0, 0, 0, 140));
            p.end();
            m_imagem = borrada;
        }
        setGeometry(0, 0, alvo->width(), alvo->height());
        // Watching the target lets the veil follow its size; without this a window that grows
        // would uncover its new area.
        alvo->installEventFilter(this);
        raise();
        show();
    }

    // Has to come before hide(): a veil that is still fixed schedules its own return in hideEvent.
    void liberar() { m_fixo = false; }

    bool eventFilter(QObject *observado, QEvent *evento) override
    {
        // LayoutRequest counts as well as Resize, and raise() puts the veil back above sibling
        // widgets. The event is not consumed, so the target still handles it.
        if (observado == m_alvo && (evento->type() == QEvent::Resize || evento->type() == QEvent::LayoutRequest)) {
            setGeometry(0, 0, m_alvo->width(), m_alvo->height());
            raise();
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Without a picture (failed grab, or a window at most 10 pixels wide) an opaque fill still
        // hides the contents.
        if (m_imagem.isNull())
            p.fillRect(rect(), QColor(25, 28, 33));
        else
            p.drawPixmap(rect(), m_imagem);
    }
    void closeEvent(QCloseEvent *evento) override
    {
        if (m_fixo)
            evento->ignore();
        else
            QWidget::closeEvent(evento);
    }
    void hideEvent(QHideEvent *evento) override
    {
        // Showing again waits for the next turn of the event loop, because the widget is still in
        // the middle of being hidden here. Both conditions are read again at that time: liberar
        // may have run, or the target itself may be hidden, which hides its children too. Using
        // the veil as context drops the call if it is destroyed first.
        QWidget::hideEvent(evento);
        if (m_fixo)
            QTimer::singleShot(0, this, [this]() {
                if (m_fixo && m_alvo->isVisible()) {
                    show();
                    raise();
                }
            });
    }

private:
    QWidget *m_alvo;
    QPixmap m_imagem;
    bool m_fixo = true;
};

// O diálogo da senha do bloqueio: não fecha com Esc nem com o fechar da janela.
class DialogoSenha : public QDialog
{
public:
    // The failure count and the waiting deadline are references into the lock object, so a dialog
    // opened later in the same lock goes on from the same values.
    DialogoSenha(QWidget *pai, int minutosMostrados, int &falhas, QDateTime &bloqueadoAte)
        : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_falhas(falhas),
          m_bloqueadoAte(bloqueadoAte)
    {
        const Produto &p = produto();
        setWindowTitle(p.nome + QStringLiteral(" bloqueado"));
        setWindowModality(Qt::ApplicationModal);
        setFixedWidth(380);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(28, 22, 28, 22);
        layout->setSpacing(10);

        auto *titulo = new QLabel(QStringLiteral("🔒 ") + p.nome + QStringLiteral(" bloqueado"), this);
        QFont f = titulo->font();
        f.setWeight(QFont::Bold);
        f.setPointSize(f.pointSize() + 4);
        titulo->setFont(f);
        titulo->setAlignment(Qt::AlignCenter);
        layout->addWidget(titulo);

        auto *texto = new QLabel(this);
        texto->setObjectName(QStringLiteral("textoDoBloqueio"));
        texto->setAlignment(Qt::AlignCenter);
        texto->setWordWrap(true);
        // Zero marks a lock asked for by hand. It cannot be mistaken for a real time, since
        // minutos() returns at least 1.
        if (minutosMostrados == 0)
            texto->setText(QStringLiteral("Programa bloqueado.\nDigite a sua senha para continuar."));
        else
            texto->setText(QStringLiteral("Bloqueado após %1 minuto%2 sem uso.\nDigite a sua senha para continuar.")
                               .arg(minutosMostrados)
                               .arg(minutosMostrados == 1 ? QString() : QStringLiteral("s")));
        layout->addWidget(texto);

        layout->addWidget(new QLabel(QStringLiteral("Login:"), this));
        m_campoLogin = new QLineEdit(p.loginAtual ? p.loginAtual() : QString(), this);
        m_campoLogin->setObjectName(QStringLiteral("campoLogin"));
        m_campoLogin->setReadOnly(true);
        layout->addWidget(m_campoLogin);

        layout->addWidget(new QLabel(QStringLiteral("Senha:"), this));
        m_campoSenha = new QLineEdit(this);
        // rodarDialogo finds the field by this name and uses the result without a null test, so
        // both names must change together.
        m_campoSenha->setObjectName(QStringLiteral("campoSenha"));
        m_campoSenha->setEchoMode(QLineEdit::Password);
        layout->addWidget(m_campoSenha);

        m_linhaDeErro = new QLabel(this);
        m_linhaDeErro->setObjectName(QStringLiteral("linhaDeErro"));
        // A linha leva o login de quem estava usando: texto puro, nunca lido como HTML
        m_linhaDeErro->setTextFormat(Qt::PlainText);
        m_linhaDeErro->setStyleSheet(QStringLiteral("color: #C0392B;"));
        m_linhaDeErro->setWordWrap(true);
        m_linhaDeErro->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_linhaDeErro);

        auto *desbloquear = new QPushButton(QStringLiteral("Desbloquear"), this);
        desbloquear->setDefault(true);
        layout->addWidget(desbloquear);
        connect(desbloquear, &QPushButton::clicked, this, [this]() { tentar(); });

        auto *esqueci = new QPushButton(QStringLiteral("Esqueci minha senha"), this);
        // A QDialog button is auto-default unless told otherwise, and Enter would press it while
        // it has the focus.
        esqueci->setAutoDefault(false);
        esqueci->setToolTip(p.dicaEsqueciSenha.isEmpty()
                                ? QStringLiteral("Redefine a senha de acesso ao programa por um código enviado ao e-mail do cadastro")
                                : p.dicaEsqueciSenha);
        layout->addWidget(esqueci);
        // A senha nova vale só para quem estava usando; depois, desbloqueia com ela
        connect(esqueci, &QPushButton::clicked, this, [this]() {
            // The login is read at the moment of the click. With no hook it is empty, and
            // redefinir then refuses with a message.
            SenhaDesktopDialog::redefinir(this, produto().loginAtual ? produto().loginAtual() : QString());
            m_campoSenha->setFocus();
        });

        auto *fechar = new QPushButton(QStringLiteral("Fechar o ") + p.nome, this);
        fechar->setAutoDefault(false);
        fechar->setToolTip(p.dicaFechar.isEmpty() ? QStringLiteral("Fecha o %1 (como ao fechar normalmente)").arg(p.nome)
                                                  : p.dicaFechar);
        layout->addWidget(fechar);
        connect(fechar, &QPushButton::clicked, this, [this]() {
            const QString nome = produto().nome;
            const auto r = OndrelTexto::perguntar(
                this, QStringLiteral("Fechar o ") + nome,
                QStringLiteral("Fechar o %1 agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido.").arg(nome),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            // 2 lies outside QDialog's own Rejected (0) and Accepted (1); rodarDialogo reads it as
            // the request to close the program.
            if (r == QMessageBox::Yes)
                done(2);
        });
        // Enter no campo da senha chega ao botão padrão, "Desbloquear"
        acomodar();
    }

    // Esc reaches QDialog through reject(), so an empty body keeps the dialog open. Closing by
    // code goes through done() or accept().
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *evento) override { evento->ignore(); }

private:
    // A largura é fixa e os textos quebram em linhas: a altura acompanha o que eles pedem nessa largura
    // (o layout de uma janela de largura fixa com texto que quebra não cresce sozinho, e a linha
    // vermelha de duas linhas ficava espremida numa, com o título apertado)
    void acomodar()
    {
        // The minimum left by an earlier message is dropped before measuring, so a shorter text
        // can lower it again. The dialog grows when it is too short but is not shrunk here.
        setMinimumHeight(0);
        layout()->activate();
        // A layout whose height does not depend on its width answers -1, and the size is then left
        // alone.
        const int altura = heightForWidth(width());
        if (altura <= 0)
            return;
        setMinimumHeight(altura);
        if (height() < altura)
            resize(width(), altura);
    }

    void mostrarErro(const QString &texto)
    {
        m_linhaDeErro->setText(texto);
        acomodar();
    }

    // Checks run in order: waiting period, login, password. A try made during the wait does not
    // reach the counter; a login mismatch counts as a failure just like a wrong password.
    void tentar()
    {
        const Produto &p = produto();
        const QDateTime agora = QDateTime::currentDateTime();
        if (m_bloqueadoAte.isValid() && agora < m_bloqueadoAte) {
            // O que foi digitado na espera não vale: não fica para se juntar à próxima digitação
            m_campoSenha->clear();
            m_campoSenha->setFocus();
            const qint64 ms = agora.msecsTo(m_bloqueadoAte);
            // Rounds up, so 1 ms left reads as 1 second and 1001 ms as 2. The test above
            // guarantees at least 1 ms, so the text cannot say 0.
            const qint64 segundos = (ms + 999) / 1000;
            mostrarErro(segundos == 1 ? QStringLiteral("Muitas tentativas. Aguarde 1 segundo.")
                                      : QStringLiteral("Muitas tentativas. Aguarde %1 segundos.").arg(segundos));
            return;
        }
        const QString logado = p.loginAtual ? p.loginAtual() : QString();
        QString erro;
        bool ok = false;
        // Compared with the login in force now, not the one from when the dialog opened. Upper and
        // lower case are treated as equal.
        if (m_campoLogin->text().trimmed().compare(logado, Qt::CaseInsensitive) != 0) {
            erro = QStringLiteral("Só quem estava usando desbloqueia (") + logado + QStringLiteral("). Outra pessoa: feche o ")
                   + p.nome + QStringLiteral(" e entre com o seu login.");
        } else if (p.verificarCredenciais) {
            ok = p.verificarCredenciais(m_campoLogin->text(), m_campoSenha->text(), &erro);
        }
        if (ok) {
            m_campoSenha->clear();
            accept();
            return;
        }
        m_campoSenha->clear();
        m_campoSenha->setFocus();
        // The count is not reset when a wait begins: failures 1 to 4 just show the error, the 5th
        // starts 30 seconds of waiting, 6 to 9 show the error again and the 10th starts another
        // wait.
        ++m_falhas;
        if (m_falhas % 5 != 0) {
            // The prefix recognises the login message built above; other text returned by the hook
            // gives way to the generic one. Rewording that message means changing this test too.
            mostrarErro(erro.startsWith(QStringLiteral("Só quem")) ? erro : QStringLiteral("Senha incorreta."));
        } else {
            m_bloqueadoAte = QDateTime::currentDateTime().addSecs(30);
            mostrarErro(QStringLiteral("Senha incorreta. Muitas tentativas: aguarde %1 segundos.").arg(30));
        }
    }

    QLineEdit *m_campoLogin;
    QLineEdit *m_campoSenha;
    QLabel *m_linhaDeErro;
    int &m_falhas;
    QDateTime &m_bloqueadoAte;
};

// Wider than the list of events that restart the idle timer: releases, shortcuts, drag and drop
// and input methods must also be held back while locked.
bool ehEntrada(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

// Keeps a copy. The idle interval and the on/off state are taken from the hooks in recarregar, so
// call that afterwards if the lock is already running.
void configurar(const Produto &p) { produtoConfigurado() = p; }

const Produto &produto() { return produtoConfigurado(); }

BloqueioInatividade &BloqueioInatividade::instancia()
{
    static BloqueioInatividade b;
    return b;
}

BloqueioInatividade::BloqueioInatividade()
    : m_timer(new QTimer(this))
{
    // Single shot: activity restarts the countdown, and one quiet interval yields one timeout.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &BloqueioInatividade::bloquear);
}

BloqueioInatividade::~BloqueioInatividade() = default;

// The filter sits on the application object, so it sees events for the program's windows without
// registering them one by one. Calling this again just switches the main window and restarts the
// countdown.
void BloqueioInatividade::iniciar(QWidget *janela)
{
    m_janela = janela;
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    recarregar();
}

// Ten minutes without a hook or when it answers below 1; otherwise the answer capped at 120. So 0
// gives 10, 45 stays 45 and 500 gives 120.
int BloqueioInatividade::minutos() const
{
    int m = 10;
    if (produto().bloqueioMinutos) {
        m = produto().bloqueioMinutos();
        if (m < 1)
            m = 10;
    }
    return std::clamp(m, 1, 120);
}

// Rereads the hooks and restarts the countdown. During a lock the timer stays stopped, and
// desbloquear starts it again. Switching the idle lock off does not affect Ctrl+L, which does not
// look at m_ligado.
void BloqueioInatividade::recarregar()
{
    m_timer->setInterval(minutos() * 60000);
    m_ligado = produto().bloqueioLigado ? produto().bloqueioLigado() : true;
    if (!m_ligado) {
        m_timer->stop();
        return;
    }
    if (!m_bloqueado)
        m_timer->start();
}

void BloqueioInatividade::bloquearAgora()
{
    if (m_bloqueado)
        return;
    // bloquear reads this flag before opening the dialog, to choose the text without minutes. The
    // call blocks until that dialog is resolved.
    m_manual = true;
    bloquear();
    m_manual = false;
}

void BloqueioInatividade::bloquear()
{
    // Taken and cleared before the early returns, so a lock that does not take place leaves
    // nothing behind for a later one.
    const bool manterContagem = m_manterContagem;
    m_manterContagem = false;
    if (m_bloqueado)
        return;
    const Produto &p = produto();
    // With no known user or no way to check a password, nobody could unlock, so the lock is not
    // started.
    if (!p.loginAtual || p.loginAtual().isEmpty() || !p.verificarCredenciais)
        return;
    // Set before the hook and the veils run, so that a nested call returns at once and the event
    // filter already treats the program as locked.
    m_bloqueado = true;
    m_timer->stop();
    if (p.aoBloquear)
        p.aoBloquear();
    // A new lock starts counting from zero; one reopened after a refused close keeps its failures
    // and any wait in progress.
    if (!manterContagem) {
        m_falhas = 0;
        m_bloqueadoAte = QDateTime();
    }
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas)
        if (w->isVisible())
            velar(w);
    m_minutosMostrados = m_manual ? 0 : minutos();
    rodarDialogo();
}

// Um diálogo da senha por vez no alto da pilha: se outra janela modal aparece durante o
// bloqueio (um aviso de um trabalho em segundo plano), outro diálogo abre por cima dela.
void BloqueioInatividade::rodarDialogo()
{
    // The dialog's parent can be destroyed while exec() runs and take the dialog with it. The
    // QPointer then turns null, and the delete below does nothing.
    QPointer<QDialog> dialogo = new DialogoSenha(m_janela, m_minutosMostrados, m_falhas, m_bloqueadoAte);
    m_dialogos << dialogo;
    dialogo->findChild<QLineEdit *>(QStringLiteral("campoSenha"))->setFocus();
    const int resultado = dialogo->exec();
    m_dialogos.removeAll(dialogo);
    m_dialogos.removeAll(nullptr);
    delete dialogo.data();
    if (!m_bloqueado)
        return; // resolvido por outro diálogo do mesmo bloqueio
    // Still locked here, so this dialog decides. If it ended with neither result, another is
    // opened, unless one from an outer or inner call is still there to hold the lock.
    if (resultado == 2)
        fecharPeloBloqueio();
    else if (resultado == QDialog::Accepted)
        desbloquear();
    else if (m_dialogos.isEmpty())
        rodarDialogo();
}

void BloqueioInatividade::desbloquear()
{
    // Must be false before the other dialogs are ended: their exec() calls return into
    // rodarDialogo, which leaves early on this flag instead of unlocking again. The loop uses a
    // copy because those calls remove entries from m_dialogos.
    m_bloqueado = false;
    const auto outros = m_dialogos;
    for (const QPointer<QDialog> &d : outros)
        if (d)
            d->done(QDialog::Accepted);
    tirarVeus();
    m_falhas = 0;
    m_bloqueadoAte = QDateTime();
    if (m_ligado)
        m_timer->start();
}

void BloqueioInatividade::fecharPeloBloqueio()
{
    m_bloqueado = false;
    const auto outros = m_dialogos;
    for (const QPointer<QDialog> &d : outros)
        if (d)
            d->done(QDialog::Rejected);
    // The window may be deleted by its own close, so it is tested again through a QPointer
    // afterwards.
    QPointer<QWidget> janela = m_janela;
    bool fechou = true;
    if (janela) {
        // Raised just around close(), which is when the window can ask fechandoPeloBloqueio(). The
        // veils stay up until close() returns, so the contents remain covered meanwhile.
        m_fechando = true;
        fechou = janela->close();
        m_fechando = false;
    }
    tirarVeus();
    // Both outcomes are queued, which lets the nested dialog loops unwind first. A refused close
    // locks again with the same failure count; a closed or vanished window ends the program.
    if (!fechou && janela) {
        // A janela não fechou: o programa não fica aberto sem a senha
        QTimer::singleShot(0, this, [this]() {
            m_manterContagem = true;
            bloquear();
        });
    } else {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

void BloqueioInatividade::velar(QWidget *janela)
{
    m_veus << QPointer<QWidget>(new Ofuscador(janela));
}

void BloqueioInatividade::tirarVeus()
{
    // The list is emptied before the veils are taken down. The cast further on relies on velar
    // being the one place that fills it, with Ofuscador objects.
    const auto veus = m_veus;
    m_veus.clear();
    for (const QPointer<QWidget> &v : veus) {
        if (!v)
            continue;
        static_cast<Ofuscador *>(v.data())->liberar();
        v->hide();
        v->deleteLater();
    }
}

// Walks up the parents, so windows opened with the password dialog as parent, such as the password
// reset and the closing question, count as part of the lock.
bool BloqueioInatividade::pertenceAoBloqueio(QObject *objeto) const
{
    for (QObject *o = objeto; o; o = o->parent()) {
        for (const QPointer<QDialog> &d : m_dialogos)
            if (d && o == d.data())
                return true;
    }
    return false;
}

bool BloqueioInatividade::eventFilter(QObject *observado, QEvent *evento)
{
    const QEvent::Type tipo = evento->type();
    if (!m_bloqueado) {
        // Ctrl+L bloqueia de qualquer janela do programa, também com uma ficha (modal) aberta:
        // o pedido de atalho é aceito para a tecla chegar aqui, e o bloqueio roda depois dela
        if ((tipo == QEvent::ShortcutOverride || tipo == QEvent::KeyPress) && m_janela) {
            const auto *tecla = static_cast<QKeyEvent *>(evento);
            // The keypad flag is masked out, then Ctrl must be the sole modifier: Ctrl+Shift+L
            // does not lock. Auto-repeated presses are swallowed without asking for another lock.
            if (tecla->key() == Qt::Key_L && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
                evento->accept();
                if (tipo == QEvent::KeyPress && !tecla->isAutoRepeat())
                    QTimer::singleShot(0, this, [this]() { bloquearAgora(); });
                return true;
            }
        }
        if (m_ligado
            && (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseMove || tipo == QEvent::KeyPress
                || tipo == QEvent::Wheel || tipo == QEvent::TouchBegin))
            m_timer->start();
        return false;
    }

    // Bloqueado: só o diálogo da senha (e o que ele abre) recebe o que o usuário faz
    if (ehEntrada(tipo)) {
        // Input can be addressed to an object that is not a widget, so the nearest widget above it
        // is judged. Where there is none, the event passes.
        QObject *dono = observado;
        while (dono && !dono->isWidgetType())
            dono = dono->parent();
        if (dono && !pertenceAoBloqueio(dono))
            return true;
        return false;
    }
    if (tipo == QEvent::Show && observado->isWidgetType()) {
        auto *w = static_cast<QWidget *>(observado);
        const Qt::WindowType t = w->windowType();
        // Tooltips and popups are left without a veil, as are windows belonging to the password
        // dialog.
        if (w->isWindow() && t != Qt::ToolTip && t != Qt::Popup && !pertenceAoBloqueio(w)
            && !dynamic_cast<Ofuscador *>(w)) {
            QPointer<QWidget> nova(w);
            // Handled after the Show event is over, when the lock may have ended or the window may
            // be gone, hence the new checks. A modal window from elsewhere would block the
            // password dialog beneath it, so another one is opened on top.
            QTimer::singleShot(0, this, [this, nova]() {
                if (!m_bloqueado || !nova || !nova->isVisible())
                    return;
                velar(nova);
                QWidget *modal = QApplication::activeModalWidget();
                if (modal && !pertenceAoBloqueio(modal))
                    rodarDialogo();
            });
        }
    }
    return false;
}

} // namespace OndrelAcesso
