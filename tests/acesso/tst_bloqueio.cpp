/*
 * Drives the inactivity lock, a single shared instance, through product hooks that read one global
 * state block. Before a test, init resets that block, installs the hooks, shows a fresh fake main
 * window and hands it to the lock; cleanup waits for the lock to end before destroying the window.
 * A typical test registers a handler for the lock dialog's title and then asks for the lock, which
 * blocks while the dialog is open. The handler acts as the user, stores what it sees in locals and
 * types the password, and the locals are compared once the lock call has returned.
 */
#include "AcessoTeste.h"
#include "Interacao.h"
#include "TextoNaTela.h"

#include "comum/acesso/OndrelAcesso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// O bloqueio por inatividade do módulo de acesso, configurado com ganchos de teste.
namespace {

using OndrelAcesso::BloqueioInatividade;

// The defaults describe the ordinary case: a valid user, ten minutes, automatic lock on. A test
// changes just the fields it needs, and init assigns a new value so that nothing carries over.
struct Ganchos
{
    QString login = QStringLiteral("ana");
    QString senha = QStringLiteral("certa");
    int minutos = 10;
    // Decides whether the minutes hook exists at all, which is different from a hook that answers
    // 0. It is read inside configurar(), so a change here takes effect after another call to it.
    bool comMinutos = true;
    bool ligado = true;
    // Raised by the aoBloquear hook, so it tells how many locks really happened and not how many
    // were requested.
    int bloqueios = 0;
    // Counts right and wrong attempts alike, which lets a test prove that a password was never
    // passed on for checking.
    int verificacoes = 0;
};
Ganchos g;

// Starts from a new Produto, so a hook left out here stays at its default even if the previous
// configuration had it. The lambdas capture nothing and read g when called: changing g.login or
// g.minutos later needs no new configuration.
void configurar()
{
    OndrelAcesso::Produto p;
    p.nome = QStringLiteral("tarvelo");
    p.suporte = QStringLiteral("Fale com o suporte.");
    p.loginAtual = [] { return g.login; };
    p.verificarCredenciais = [](const QString &login, const QString &senha, QString *erro) {
        ++g.verificacoes;
        // The login is forgiving and the password is exact: "  ANA " with "certa" passes for
        // "ana", while "Certa" does not.
        if (login.trimmed().compare(g.login, Qt::CaseInsensitive) == 0 && senha == g.senha)
            return true;
        // The caller may pass no place for the message. The tests expect the dialog to show "Senha
        // incorreta." and not this text.
        if (erro)
            *erro = QStringLiteral("Login ou senha incorretos.");
        return false;
    };
    if (g.comMinutos)
        p.bloqueioMinutos = [] { return g.minutos; };
    p.bloqueioLigado = [] { return g.ligado; };
    p.aoBloquear = [] { ++g.bloqueios; };
    OndrelAcesso::configurar(p);
}

BloqueioInatividade &trava() { return BloqueioInatividade::instancia(); }
// Reaches the countdown through the object tree, as a QTimer descendant of the lock, so that tests
// can read its interval and also shorten it.
QTimer *timer() { return trava().findChild<QTimer *>(); }

// Gives null when nothing modal is active and also when the active modal is some other window,
// such as a message box, because the title has to match as well.
QDialog *dialogoDoBloqueio()
{
    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    return d && d->windowTitle() == QLatin1String("tarvelo bloqueado") ? d : nullptr;
}
// A label with that object name has to exist in the widget, since the search result is used
// directly.
QString textoDe(QWidget *d, const char *nome) { return d->findChild<QLabel *>(QLatin1String(nome))->text(); }

// Goes through the keyboard, as a user would. The field is emptied first so that text left from an
// earlier attempt doesn't join the new password, and Return submits it. With the right password
// the dialog may already be hidden when this returns.
void digitarSenha(QWidget *d, const QString &senha)
{
    auto *campo = d->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
    campo->clear();
    Interacao::digitar(campo, senha);
    QTest::keyClick(campo, Qt::Key_Return);
}

// A janela principal de mentira: pergunta ao sair se há mudança, salvo quando o bloqueio fecha
class Janela : public QWidget
{
public:
    // Stands for unsaved work: an ordinary close is then refused and counted as a question to the
    // user.
    bool mudancaPendente = false;
    // Refuses a close even when the lock itself asks for it, which is how a window that cannot be
    // closed is simulated.
    bool recusarFechar = false;
    int perguntas = 0;
    bool fechou = false;
    QLineEdit *campo;
    QPushButton *botao;
    int cliques = 0;

    Janela()
    {
        auto *l = new QVBoxLayout(this);
        campo = new QLineEdit(this);
        botao = new QPushButton(QStringLiteral("Salvar"), this);
        l->addWidget(campo);
        l->addWidget(botao);
        connect(botao, &QPushButton::clicked, this, [this]() { ++cliques; });
        // veuCobreEAcompanha compares the veil with exactly this size, so the two must change
        // together.
        resize(400, 300);
    }

protected:
    // The order of the tests matters. While locked, or when told to refuse, the close is ignored
    // without counting a question. A pending change then stops the close unless the lock is the
    // one closing. With mudancaPendente true and fechandoPeloBloqueio() true, execution falls
    // through to the end: fechou becomes true and perguntas stays 0. This also requires
    // bloqueado() to be false by the time the lock closes the window.
    void closeEvent(QCloseEvent *e) override
    {
        if (BloqueioInatividade::instancia().bloqueado() || recusarFechar) {
            e->ignore();
            return;
        }
        if (mudancaPendente && !BloqueioInatividade::instancia().fechandoPeloBloqueio()) {
            ++perguntas;
            e->ignore();
            return;
        }
        fechou = true;
        e->accept();
    }
};

} // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so the rows of
// a table don't share a window or hook state.
class TstBloqueio : public QObject
{
    Q_OBJECT

private slots:
    // The state is reset before configurar() because that call reads comMinutos. The window must
    // be on screen before the lock receives it, as the tests rely on focus, clicks and visible
    // children. A failure here makes Qt Test skip the test function.
    void init()
    {
        g = Ganchos();
        configurar();
        m_janela = std::make_unique<Janela>();
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        trava().iniciar(m_janela.get());
    }
    void cleanup()
    {
        // Nenhum bloqueio deve sobrar de um teste para o outro
        if (trava().bloqueado() && dialogoDoBloqueio())
            digitarSenha(dialogoDoBloqueio(), g.senha);
        // Keeps the event loop running while it waits, so a lock still closing can finish. The
        // window goes last because the lock was started with it.
        QTRY_VERIFY(!trava().bloqueado());
        m_janela.reset();
    }

    void minutos_data();
    void minutos();
    void desligadoSoNaMao();
    void semLoginNaoBloqueia();
    void ctrlLDeQualquerJanela_data();
    void ctrlLDeQualquerJanela();
    void textos();
    void entradaReiniciaOTempo();
    void naoFechaComEscNemComOX();
    void senhaErradaEEspera();
    void dialogoCresceComOTextoELimpaNaEspera();
    void soQuemEstavaUsando();
    void loginComMarcacaoApareceComoE();
    void veuCobreEAcompanha();
    void veuEscuroEmJanelaVazia();
    void veuNaoSeDeixaFechar();
    void outrasJanelasNaoRecebemNada();
    void janelaModalNovaFicaPorBaixo();
    void fecharDescartaSemPerguntarATela();
    void fecharRecusadoBloqueiaDeNovoComAMesmaEspera();
    void fecharPodeSerDesistido();

private:
    std::unique_ptr<Janela> m_janela;
};

// The last column is the value the lock must really use: a missing hook, zero and negative answers
// fall back to 10, and large answers stop at 120.
void TstBloqueio::minutos_data()
{
    QTest::addColumn<bool>("comGancho");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<int>("efetivo");
    QTest::newRow("sem gancho") << false << 0 << 10;
    QTest::newRow("zero") << true << 0 << 10;
    QTest::newRow("negativo") << true << -3 << 10;
    QTest::newRow("um") << true << 1 << 1;
    QTest::newRow("500") << true << 500 << 120;
}

void TstBloqueio::minutos()
{
    QFETCH(bool, comGancho);
    QFETCH(int, resposta);
    QFETCH(int, efetivo);
    g.comMinutos = comGancho;
    g.minutos = resposta;
    // Configures again because the presence of the hook may have changed, then reloads so that the
    // running lock takes up the new answer.
    configurar();
    trava().recarregar();
    QCOMPARE(trava().minutos(), efetivo);
    // Minutes become milliseconds: the row "500" is held to 120, so the interval must be 120 *
    // 60000 = 7200000.
    QCOMPARE(timer()->interval(), efetivo * 60000);
    QVERIFY(timer()->isActive());
    QVERIFY(timer()->isSingleShot());
}

void TstBloqueio::desligadoSoNaMao()
{
    g.ligado = false;
    trava().recarregar();
    QVERIFY(!timer()->isActive());
    // With the automatic lock on, input restarts the count. Here the same input must not start a
    // timer that is switched off.
    QTest::mouseMove(m_janela.get(), QPoint(10, 10));
    QTest::keyClick(m_janela->campo, Qt::Key_A);
    QVERIFY(!timer()->isActive());
    QString texto;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&texto](QWidget *d) {
        texto = textoDe(d, "textoDoBloqueio");
        digitarSenha(d, g.senha);
    });
    // A lock requested by hand works even with the automatic one off, and its text mentions no
    // minutes because no time ran out.
    trava().bloquearAgora();
    QCOMPARE(texto, QStringLiteral("Programa bloqueado.\nDigite a sua senha para continuar."));
    QVERIFY(!trava().bloqueado());
    QVERIFY(!timer()->isActive()); // desligado: depois de desbloquear, continua sem contar
}

void TstBloqueio::ctrlLDeQualquerJanela_data()
{
    QTest::addColumn<QString>("onde");
    QTest::newRow("janela principal") << QStringLiteral("principal");
    QTest::newRow("ficha modal aberta") << QStringLiteral("ficha");
    QTest::newRow("outra janela") << QStringLiteral("outra");
}

void TstBloqueio::ctrlLDeQualquerJanela()
{
    QFETCH(QString, onde);
    bool bloqueou = false;
    // O bloqueio aparece por cima do que estiver aberto; a senha o desfaz
    const auto esperarBloqueio = [&bloqueou] {
        // Has to be registered before the key is sent, since the handler must be waiting when the
        // modal dialog takes over the event loop.
        Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&bloqueou](QWidget *d) {
            bloqueou = trava().bloqueado();
            digitarSenha(d, g.senha);
        });
    };
    if (onde == QLatin1String("principal")) {
        esperarBloqueio();
        QTest::keyClick(m_janela->campo, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(bloqueou);
        QVERIFY(m_janela->campo->text().isEmpty()); // a tecla não vira texto
    } else if (onde == QLatin1String("ficha")) {
        QDialog ficha(m_janela.get());
        ficha.setWindowTitle(QStringLiteral("Ficha"));
        auto *campo = new QLineEdit(&ficha);
        bool continuouAberta = false;
        // exec() blocks, so everything done with the sheet open has to happen in this handler. The
        // lock handler is registered inside it, giving two nested modals, and reject() at the end
        // is what lets exec() return.
        Interacao::quandoModal(QStringLiteral("Ficha"), [&](QWidget *) {
            esperarBloqueio();
            campo->setFocus();
            QTest::keyClick(campo, Qt::Key_L, Qt::ControlModifier);
            QTRY_VERIFY(bloqueou);
            // Read after the unlock: locking over an open sheet must not close it and lose what
            // the user was doing.
            continuouAberta = ficha.isVisible();
            ficha.reject();
        });
        ficha.exec();
        QVERIFY(bloqueou);
        QVERIFY(continuouAberta);
        QVERIFY(campo->text().isEmpty());
    } else {
        // This window has no parent, so the shortcut has to work across the application and not
        // just within the main window's family.
        QWidget outra;
        auto *campo = new QLineEdit(&outra);
        outra.show();
        esperarBloqueio();
        QTest::keyClick(campo, Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(bloqueou);
    }
    QTRY_VERIFY(!trava().bloqueado());
    // Outras teclas com Ctrl não bloqueiam
    QTest::keyClick(m_janela->campo, Qt::Key_K, Qt::ControlModifier);
    // The modifiers must be exactly Ctrl: adding Shift makes it another shortcut. Pending events
    // are then processed, so that a lock opened with a delay would also be noticed.
    QTest::keyClick(m_janela->campo, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QVERIFY(!trava().bloqueado());
}

// Covers the two conditions without which a lock request is ignored: someone logged in and a way
// to check the password.
void TstBloqueio::semLoginNaoBloqueia()
{
    g.login.clear();
    trava().bloquearAgora();
    QVERIFY(!trava().bloqueado());
    OndrelAcesso::Produto semVerificar = OndrelAcesso::produto();
    // Supplies a login again because g.login is empty by now. The missing verifier is then the one
    // thing left that can prevent the lock.
    semVerificar.loginAtual = [] { return QStringLiteral("ana"); };
    semVerificar.verificarCredenciais = nullptr;
    OndrelAcesso::configurar(semVerificar);
    trava().bloquear();
    QVERIFY(!trava().bloqueado());
    // An ignored request must not notify the product either.
    QCOMPARE(g.bloqueios, 0);
}

void TstBloqueio::textos()
{
    // The pair covers the singular "1 minuto" and the plural "25 minutos".
    for (const auto &[minutos, esperado] :
         {std::pair{1, "Bloqueado após 1 minuto sem uso.\nDigite a sua senha para continuar."},
          std::pair{25, "Bloqueado após 25 minutos sem uso.\nDigite a sua senha para continuar."}}) {
        // No recarregar() follows, so the text is right only if the lock asks the hook again
        // before showing it.
        g.minutos = minutos;
        QString texto, login, titulo;
        bool soLeitura = false;
        Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
            texto = textoDe(d, "textoDoBloqueio");
            auto *campoLogin = d->findChild<QLineEdit *>(QStringLiteral("campoLogin"));
            login = campoLogin->text();
            soLeitura = campoLogin->isReadOnly();
            QVERIFY(d->findChild<QLineEdit *>(QStringLiteral("campoSenha"))->hasFocus());
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("campoSenha"))->echoMode(), QLineEdit::Password);
            QVERIFY(Interacao::botao(d, QStringLiteral("Fechar o tarvelo")));
            QCOMPARE(Interacao::botao(d, QStringLiteral("Fechar o tarvelo"))->toolTip(),
                     QStringLiteral("Fecha o tarvelo (como ao fechar normalmente)"));
            QCOMPARE(Interacao::botao(d, QStringLiteral("Esqueci minha senha"))->toolTip(),
                     QStringLiteral("Redefine a senha de acesso ao programa por um código enviado ao e-mail do cadastro"));
            QCOMPARE(d->width(), 380);
            digitarSenha(d, g.senha);
        });
        trava().bloquear(); // o que o tempo esgotado chama
        QCOMPARE(texto, QString::fromUtf8(esperado));
        QCOMPARE(login, QStringLiteral("ana"));
        QVERIFY(soLeitura);
    }
    QCOMPARE(g.bloqueios, 2);
    // With the automatic lock on, the countdown has to be running again after the unlock.
    QVERIFY(timer()->isActive());
}

void TstBloqueio::entradaReiniciaOTempo()
{
    g.minutos = 1;
    trava().recarregar();
    // Must come after recarregar(), which sets the interval from the minutes. The hook still
    // answers 1, so the text says one minute although the timer fires after 300 ms.
    timer()->setInterval(300);
    timer()->start();
    // Mexer no programa adia o bloqueio
    for (int i = 0; i < 5; ++i) {
        // Five waits of 120 ms add up to 600 ms, twice the interval, while no single gap reaches
        // 300 ms. The program stays unlocked only if the keys really restart the count.
        QTest::qWait(120);
        QTest::keyClick(m_janela->campo, Qt::Key_A);
    }
    QVERIFY(!trava().bloqueado());
    QString texto;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&texto](QWidget *d) {
        texto = textoDe(d, "textoDoBloqueio");
        digitarSenha(d, g.senha);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!texto.isEmpty(), 3000);
    QVERIFY(texto.startsWith(QStringLiteral("Bloqueado após 1 minuto sem uso.")));
}

void TstBloqueio::naoFechaComEscNemComOX()
{
    bool continuou = false;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&continuou](QWidget *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        // Escape, close() and reject() are separate ways out of a QDialog, and all three must be
        // refused. The short wait that follows gives a delayed close the chance to show itself.
        static_cast<QDialog *>(d)->reject();
        QTest::qWait(30);
        continuou = d->isVisible() && trava().bloqueado();
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QVERIFY(continuou);
}

void TstBloqueio::senhaErradaEEspera()
{
    QStringList erros;
    // Starts at -1 so that a handler that never ran cannot pass for the expected 0.
    int verificacoesNaEspera = -1;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        // The fifth wrong password starts the wait. Entries 0 to 3 therefore carry the plain
        // message, entry 4 adds the 30 seconds, and entry 5 comes from the attempt made during the
        // wait.
        for (int i = 0; i < 5; ++i) {
            digitarSenha(d, QStringLiteral("errada"));
            erros << textoDe(d, "linhaDeErro");
            QVERIFY(d->findChild<QLineEdit *>(QStringLiteral("campoSenha"))->text().isEmpty());
        }
        // Durante a espera nem a senha certa é tentada, e a tentativa não conta
        const int antes = g.verificacoes;
        digitarSenha(d, g.senha);
        erros << textoDe(d, "linhaDeErro");
        verificacoesNaEspera = g.verificacoes - antes;
        QVERIFY(d->isVisible());
        // Os 30 segundos de espera não cabem no teste: sai do bloqueio por aqui
        static_cast<QDialog *>(d)->accept();
    });
    trava().bloquearAgora();
    QCOMPARE(erros.size(), 6);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(erros.at(i), QStringLiteral("Senha incorreta."));
    QCOMPARE(erros.at(4), QStringLiteral("Senha incorreta. Muitas tentativas: aguarde 30 segundos."));
    // Accepts 29 as well because a second may tick over between the fifth error and the next
    // attempt.
    QVERIFY2(erros.at(5) == QStringLiteral("Muitas tentativas. Aguarde 30 segundos.")
                 || erros.at(5) == QStringLiteral("Muitas tentativas. Aguarde 29 segundos."),
             qPrintable(erros.at(5)));
    QCOMPARE(verificacoesNaEspera, 0);
}

// Cada rótulo do diálogo com a altura que o seu texto pede na largura que tem (a linha vermelha que
// quebra em duas não fica apertada numa linha só, nem o título espremido)
static QString apertado(QWidget *d)
{
    // Stops at the first label that is too short and returns a description with its numbers; an
    // empty string means that everything fits.
    for (QLabel *r : d->findChildren<QLabel *>()) {
        if (!r->isVisible())
            continue;
        // A label that wraps needs a height that depends on its width, so it is asked for its
        // current width; the others give their size hint. A label 16 px high that needs 32 px for
        // two lines is reported.
        const int pede = r->hasHeightForWidth() ? r->heightForWidth(r->width()) : r->sizeHint().height();
        if (r->height() < pede || r->height() < r->minimumSizeHint().height())
            return QStringLiteral("\"%1\" com %2 px de altura, pede %3").arg(r->text()).arg(r->height()).arg(pede);
    }
    // Without a layout whose height depends on width, heightForWidth() gives -1 and this condition
    // cannot hold.
    if (d->height() < d->heightForWidth(d->width()))
        return QStringLiteral("diálogo com %1 px de altura, pede %2").arg(d->height()).arg(d->heightForWidth(d->width()));
    return QString();
}

void TstBloqueio::dialogoCresceComOTextoELimpaNaEspera()
{
    QStringList apertos;
    // The expected result is an empty string, so the starting value must be something else to
    // reveal a handler that never got this far.
    QString naEspera = QStringLiteral("(não leu)");
    int largura = 0;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        apertos << apertado(d);
        auto *campo = d->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
        for (int i = 0; i < 5; ++i) {
            digitarSenha(d, QStringLiteral("errada"));
            // The new error text changes the layout through posted events. They have to be handled
            // before measuring, or the old sizes would be read.
            QApplication::processEvents();
            apertos << apertado(d);
        }
        largura = d->width();
        // Na espera, o que foi digitado sai do campo (não se junta ao que vier depois)
        Interacao::digitar(campo, QStringLiteral("certa"));
        QTest::keyClick(campo, Qt::Key_Return);
        QApplication::processEvents();
        naEspera = campo->text();
        apertos << apertado(d);
        static_cast<QDialog *>(d)->accept();
    });
    trava().bloquearAgora();
    for (const QString &a : std::as_const(apertos))
        QVERIFY2(a.isEmpty(), qPrintable(a));
    // One measurement before typing, five after the errors and one during the wait: 7 shows that
    // the handler ran to its end.
    QCOMPARE(apertos.size(), 7);
    // The dialog may grow in height for longer messages, but its width must stay the same.
    QCOMPARE(largura, 380);
    QCOMPARE(naEspera, QString());
}

void TstBloqueio::soQuemEstavaUsando()
{
    QString erroOutro;
    bool passouComCaixa = false;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        auto *login = d->findChild<QLineEdit *>(QStringLiteral("campoLogin"));
        // The field is read-only for the user, yet setText() still works from code. The password
        // typed next is the right one, so the refusal can only come from the login.
        login->setText(QStringLiteral("bob"));
        digitarSenha(d, g.senha);
        erroOutro = textoDe(d, "linhaDeErro");
        login->setText(QStringLiteral("  ANA "));
        digitarSenha(d, g.senha);
        passouComCaixa = !d->isVisible();
    });
    trava().bloquearAgora();
    QCOMPARE(erroOutro, QStringLiteral("Só quem estava usando desbloqueia (ana). Outra pessoa: feche o tarvelo e entre com o seu login."));
    QVERIFY(passouComCaixa);
}

void TstBloqueio::loginComMarcacaoApareceComoE()
{
    // O login de quem estava usando vai na linha do erro como foi cadastrado, nunca lido como HTML
    g.login = QStringLiteral("<i>ana</i>");
    configurar();
    QString lido;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        d->findChild<QLineEdit *>(QStringLiteral("campoLogin"))->setText(QStringLiteral("bob"));
        digitarSenha(d, g.senha);
        lido = TextoNaTela::lido(d->findChild<QLabel *>(QStringLiteral("linhaDeErro")));
        // The same characters, tags included, must also be accepted as the login that unlocks.
        d->findChild<QLineEdit *>(QStringLiteral("campoLogin"))->setText(g.login);
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QCOMPARE(lido, QStringLiteral("Só quem estava usando desbloqueia (<i>ana</i>). Outra pessoa: feche o tarvelo e entre com "
                                  "o seu login."));
}

void TstBloqueio::veuCobreEAcompanha()
{
    QSize tamanho;
    QSize depois;
    bool naFrente = false;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        QWidget *veu = nullptr;
        // The veil has no name to search for, so it is recognised as the visible direct child that
        // is neither the field nor the button. Another kind of child added to Janela would make
        // this ambiguous.
        for (QWidget *w : m_janela->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPushButton *>(w) && w->isVisible())
                veu = w;
        QVERIFY(veu);
        tamanho = veu->size();
        // childAt() returns the topmost visible child at that point, so getting the veil at the
        // centre of the field proves that it lies above it.
        naFrente = m_janela->childAt(m_janela->campo->geometry().center()) == veu;
        m_janela->resize(640, 480);
        QTRY_COMPARE(veu->size(), QSize(640, 480));
        depois = veu->size();
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QCOMPARE(tamanho, QSize(400, 300));
    QCOMPARE(depois, QSize(640, 480));
    QVERIFY(naFrente);
    // Desbloqueado: o véu sai
    QTRY_VERIFY(m_janela->childAt(m_janela->campo->geometry().center()) == m_janela->campo);
}

void TstBloqueio::veuEscuroEmJanelaVazia()
{
    QWidget pequena;
    pequena.setWindowFlag(Qt::FramelessWindowHint);
    pequena.setFixedSize(8, 8);
    pequena.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pequena));
    QColor cor;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        // grab() paints the window together with its children, veil included. The window has no
        // content of its own, so the pixel near the centre must be the veil's colour.
        cor = pequena.grab().toImage().pixelColor(4, 4);
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QCOMPARE(cor, QColor(25, 28, 33));
}

void TstBloqueio::veuNaoSeDeixaFechar()
{
    bool continuaVelado = false;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        QWidget *veu = m_janela->childAt(m_janela->campo->geometry().center());
        QVERIFY(veu && veu != m_janela->campo);
        // Closing and hiding are tried one after the other; the veil must be visible and on top
        // again shortly afterwards, with the lock still held.
        veu->close();
        veu->hide();
        QTest::qWait(30);
        continuaVelado = veu->isVisible() && m_janela->childAt(m_janela->campo->geometry().center()) == veu;
        QVERIFY(trava().bloqueado());
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QVERIFY(continuaVelado);
}

void TstBloqueio::outrasJanelasNaoRecebemNada()
{
    QString digitado;
    int cliques = -1;
    int cliquesNaNova = -1;
    bool novaVelada = false;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        // Foco forçado e teclas mandadas direto para a janela de baixo
        m_janela->activateWindow();
        m_janela->campo->setFocus();
        Interacao::digitar(m_janela->campo, QStringLiteral("invasão"));
        QTest::keyClick(m_janela->campo, Qt::Key_X);
        QTest::mouseClick(m_janela->botao, Qt::LeftButton);
        digitado = m_janela->campo->text();
        cliques = m_janela->cliques;
        // Uma janela que aparece durante o bloqueio também fica velada e surda
        QWidget nova;
        auto *b = new QPushButton(QStringLiteral("Aprovar"), &nova);
        int n = 0;
        connect(b, &QPushButton::clicked, &nova, [&n]() { ++n; });
        nova.resize(200, 100);
        nova.show();
        QTest::qWait(50);
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::keyClick(b, Qt::Key_Space);
        // Copied out because n and the new window exist only inside this handler, while the
        // comparison comes after the lock has ended.
        cliquesNaNova = n;
        novaVelada = nova.childAt(b->geometry().center()) != b;
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QCOMPARE(digitado, QString());
    QCOMPARE(cliques, 0);
    QCOMPARE(cliquesNaNova, 0);
    QVERIFY(novaVelada);
    // Depois de desbloquear tudo volta a funcionar
    Interacao::digitar(m_janela->campo, QStringLiteral("ok"));
    QCOMPARE(m_janela->campo->text(), QStringLiteral("ok"));
}

void TstBloqueio::janelaModalNovaFicaPorBaixo()
{
    // Um aviso modal de um trabalho em segundo plano abre durante o bloqueio: um diálogo do
    // bloqueio abre por cima dele, e só depois da senha o aviso pode ser respondido.
    QMessageBox::StandardButton resposta = QMessageBox::NoButton;
    bool avisoRespondidoNoBloqueio = false;
    int dialogosDoBloqueio = 0;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *) {
        ++dialogosDoBloqueio;
        // Deferred to the event loop because question() blocks: called directly, it would hold up
        // this handler before the second one below was registered.
        QTimer::singleShot(0, m_janela.get(), [&]() {
            resposta = QMessageBox::question(m_janela.get(), QStringLiteral("Pedido de entrada"), QStringLiteral("Aprovar?"));
        });
        Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d2) {
            ++dialogosDoBloqueio;
            // O aviso está lá, mas não responde enquanto bloqueado
            QMessageBox *aviso = nullptr;
            // The active modal is now the second lock dialog, so the message box has to be looked
            // for among the top-level windows.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
                    aviso = m;
            QVERIFY(aviso);
            QTest::keyClick(aviso, Qt::Key_Y, Qt::AltModifier);
            QTest::keyClick(aviso, Qt::Key_Return);
            QTest::qWait(30);
            // resposta changes only when question() returns, so NoButton means that neither Alt+Y
            // nor Return got through.
            avisoRespondidoNoBloqueio = resposta != QMessageBox::NoButton;
            digitarSenha(d2, g.senha);
            // Desbloqueado: o aviso (já aberto) responde
            QTimer::singleShot(0, aviso, [aviso] { aviso->button(QMessageBox::Yes)->click(); });
        });
    });
    trava().bloquearAgora();
    // Waiting here also keeps the locals captured by the timers and handlers alive until the
    // answer has arrived.
    QTRY_VERIFY(resposta != QMessageBox::NoButton);
    QCOMPARE(dialogosDoBloqueio, 2);
    QVERIFY(!avisoRespondidoNoBloqueio);
    QVERIFY(!trava().bloqueado());
}

void TstBloqueio::fecharDescartaSemPerguntarATela()
{
    m_janela->mudancaPendente = true;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [](QWidget *d) {
        // Registered before the click, because the click opens a confirmation box that blocks
        // until it is answered.
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar o tarvelo")));
    });
    trava().bloquearAgora();
    QVERIFY(m_janela->fechou);
    QCOMPARE(m_janela->perguntas, 0);
    QVERIFY(!trava().bloqueado());
    // Both flags must be down once the window has closed, or a later ordinary close would be
    // treated as one made by the lock.
    QVERIFY(!trava().fechandoPeloBloqueio());
}

void TstBloqueio::fecharRecusadoBloqueiaDeNovoComAMesmaEspera()
{
    m_janela->recusarFechar = true;
    QString erroNoNovo;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        for (int i = 0; i < 5; ++i)
            digitarSenha(d, QStringLiteral("errada"));
        // O novo bloqueio, depois do fechar recusado, continua na mesma espera
        Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d2) {
            // The password is right, so a waiting message here proves that the count of attempts
            // survives from one dialog to the next. Closing and locking again is no shortcut
            // around the wait.
            digitarSenha(d2, g.senha);
            erroNoNovo = textoDe(d2, "linhaDeErro");
            m_janela->recusarFechar = false;
            static_cast<QDialog *>(d2)->accept(); // só o teste sai sem esperar os 30 s
        });
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar o tarvelo")));
    });
    trava().bloquearAgora();
    QTRY_VERIFY(!erroNoNovo.isEmpty());
    QVERIFY(erroNoNovo.startsWith(QStringLiteral("Muitas tentativas. Aguarde ")));
    QVERIFY(!m_janela->fechou);
}

void TstBloqueio::fecharPodeSerDesistido()
{
    QString pergunta;
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *d) {
        Interacao::CaixaLida *lida = new Interacao::CaixaLida;
        Interacao::responderCaixa(QStringLiteral("No"), lida);
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar o tarvelo")));
        // The click returns only after the box has been answered, so the title and text are filled
        // in by now. They are copied before the record is deleted.
        pergunta = lida->titulo + QLatin1Char('|') + lida->texto;
        delete lida;
        QVERIFY(trava().bloqueado());
        QVERIFY(d->isVisible());
        digitarSenha(d, g.senha);
    });
    trava().bloquearAgora();
    QCOMPARE(pergunta, QStringLiteral("Fechar o tarvelo|Fechar o tarvelo agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido."));
    QVERIFY(!m_janela->fechou);
}

QTEST_MAIN(TstBloqueio)
#include "tst_bloqueio.moc"
