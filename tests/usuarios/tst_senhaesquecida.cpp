/*
 * Drives the forgotten-password dialog against a fake web API, from asking for a code to storing
 * the new password. The dialog's pages are 0 (ask for the code), 1 (type it) and 2 (choose the
 * password), and each step sends one POST to kSolicitar, kConfirmar or kConcluir. init() makes
 * these three routes answer 200; a test then replaces one route or delays the answers before
 * clicking. Results are read from the page index, the error label, the recorded requests and the
 * local database. Handlers for modal windows are registered before the action that opens them,
 * since that action returns after the window has closed.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "FakeWebApi.h"
#include "Interacao.h"

#include "comum/acesso/OndrelAcesso.h"
#include "comum/acesso/SenhaDesktopDialog.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Atividades.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/LoginDialog.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

// A senha esquecida com os ganchos do produto, contra a API falsa em 127.0.0.1.
namespace {

using OndrelAcesso::SenhaDesktopDialog;
// The token reader configured in init() returns this variable. After changing it, call
// TokenNoCofre::esquecer() as the tests do, so the next read starts afresh.
QString g_token;

const QString kSolicitar = QStringLiteral("/v1/consultorio/senha/solicitar");
const QString kConfirmar = QStringLiteral("/v1/consultorio/senha/confirmar");
const QString kConcluir = QStringLiteral("/v1/consultorio/senha/concluir");

// d must contain a QStackedWidget, as the result is used unchecked. Tests with a local variable of
// the same name have to write ::pagina.
int pagina(QWidget *d) { return d->findChild<QStackedWidget *>()->currentIndex(); }
// Gives an empty string while the label is hidden, so comparing with a message checks the text and
// that the user can see it.
QString erro(QWidget *d)
{
    auto *l = d->findChild<QLabel *>(QStringLiteral("erro"));
    return l->isVisibleTo(d) ? l->text() : QString();
}
QLineEdit *campo(QWidget *d, const char *nome) { return d->findChild<QLineEdit *>(QLatin1String(nome)); }
void clicar(QWidget *d, const char *legenda) { Interacao::clicar(Interacao::botao(d, QString::fromUtf8(legenda))); }

// Return submits the code, so the page may already have changed when this comes back. Clearing
// first matters on a second attempt: "12" left in the field followed by "123456" would give
// "121234", since the field takes six digits.
void digitarCodigo(QWidget *d, const QString &codigo)
{
    QLineEdit *c = campo(d, "campoCodigo");
    c->setFocus();
    c->clear();
    c->setCursorPosition(0);
    Interacao::digitar(c, codigo);
    QTest::keyClick(c, Qt::Key_Return);
}

// Return in the confirmation field submits. The fields are not cleared first, so this expects them
// blank; an empty argument simply types nothing, which is how the missing password is tested.
void novaSenha(QWidget *d, const QString &senha, const QString &confirmacao)
{
    campo(d, "campoSenha")->setFocus();
    Interacao::digitar(campo(d, "campoSenha"), senha);
    campo(d, "campoConfirmar")->setFocus();
    Interacao::digitar(campo(d, "campoConfirmar"), confirmacao);
    QTest::keyClick(campo(d, "campoConfirmar"), Qt::Key_Return);
}

} // namespace

class TstSenhaEsquecida : public QObject
{
    Q_OBJECT

private slots:
    // Points the session bus at a socket path that is not meant to exist, before the first test,
    // so D-Bus services of the desktop session do not take part.
    void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvelo-sem-dbus"); }
    // The order matters: the token file location comes from m_banco, and the fake API must be
    // listening before it is set as the address to call. Two accounts with known old passwords are
    // stored so that a test can tell whose password changed.
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        g_token = QStringLiteral("tok-123");
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return g_token; }, TokenNoCofre::Escritor());
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        // The angle brackets in the masked address are there on purpose: peloLoginDoComecoAoFim
        // expects them escaped as &lt; and &gt; in the rich text.
        m_api->rota("POST", kSolicitar, 200, QJsonObject{{QStringLiteral("email_mascarado"), QStringLiteral("a***@<imob>.com")}});
        m_api->rota("POST", kConfirmar, 200, QJsonObject{{QStringLiteral("autorizacao"), QStringLiteral("aut-1")}});
        m_api->rota("POST", kConcluir, 200, QJsonObject{{QStringLiteral("ok"), true}});
        AuthSistema::configurarModuloAcesso(ApiHttp::postar);
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("adm-velha")));
        Usuarios::Usuario ana;
        ana.login = QStringLiteral("ana");
        QVERIFY(Usuarios::salvar(ana, QStringLiteral("ana-velha")));
    }
    void cleanup()
    {
        // Zero brings back the normal waiting time. semRespostaNoPrazo depends on this, as it
        // expects 25000 before setting its own value.
        SenhaDesktopDialog::usarEsperaMs(0);
        m_api.reset();
        Usuarios::sair();
        m_banco.reset();
    }

    void peloLoginDoComecoAoFim();
    void soOLoginFixadoMuda();
    void confirmarFalhas_data();
    void confirmarFalhas();
    void codigoClicadoNoMeio();
    void pedidoFalhas_data();
    void pedidoFalhas();
    void concluirFalhas_data();
    void concluirFalhas();
    void conferenciasLocais();
    void naoGravouNesteComputador();
    void cancelarDuranteAChamada();
    void semGanchosNaoAbre();
    void semRespostaNoPrazo();
    void peloBloqueioSoQuemEstavaUsando();

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
};

// Walks the whole path from the login window. "Ana" is typed with a capital: the dialog shows it
// as typed, yet the password changed and the activity recorded belong to the stored login "ana".
void TstSenhaEsquecida::peloLoginDoComecoAoFim()
{
    LoginDialog login(LoginDialog::Entrar);
    login.show();
    campo(&login, "campoLogin")->setFocus();
    Interacao::digitar(campo(&login, "campoLogin"), QStringLiteral("Ana"));

    QString textoCodigo, loginDaSenhaNova, caixa;
    bool loginSoLeitura = false;
    // Runs while the dialog is open, inside the click further down. Values are copied out to the
    // local variables and compared after the click returns.
    Interacao::quandoModal(QStringLiteral("Esqueci minha senha"), [&](QWidget *d) {
        QCOMPARE(pagina(d), 0);
        QVERIFY(d->findChild<QLabel *>()->parent());
        clicar(d, "Enviar o código");
        // Checked without waiting, because the click returns after the answer has been handled;
        // the dialog runs an event loop during the call.
        QCOMPARE(pagina(d), 1);
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("Enviamos")))
                textoCodigo = l->text();
        digitarCodigo(d, QStringLiteral("123456"));
        QCOMPARE(pagina(d), 2);
        loginDaSenhaNova = campo(d, "campoLogin")->text();
        loginSoLeitura = campo(d, "campoLogin")->isReadOnly();
        // Set before novaSenha, whose final Return opens this message box and waits for it to be
        // closed.
        Interacao::quandoModal(QStringLiteral("Senha redefinida"), [&caixa](QWidget *m) {
            caixa = static_cast<QMessageBox *>(m)->text();
            static_cast<QMessageBox *>(m)->accept();
        });
        novaSenha(d, QStringLiteral("nova-ção"), QStringLiteral("nova-ção"));
    });
    Interacao::clicar(Interacao::botao(&login, QStringLiteral("Esqueci minha senha")));

    QCOMPARE(textoCodigo, QStringLiteral("Enviamos um código para <b>a***@&lt;imob&gt;.com</b>.<br>Digite-o abaixo (vale 10 minutos; são 5 tentativas)."));
    QCOMPARE(loginDaSenhaNova, QStringLiteral("Ana"));
    QVERIFY(loginSoLeitura);
    QCOMPARE(caixa, QStringLiteral("A senha de acesso ao tarvelo foi redefinida."));

    // Os três pedidos, com o token da conta e só o que cada um precisa
    const auto pedidos = m_api->pedidos();
    QCOMPARE(pedidos.size(), 3);
    QCOMPARE(pedidos.at(0).caminho, kSolicitar);
    // The empty object shows that the login is not sent; the server knows the account by the token
    // alone.
    QCOMPARE(pedidos.at(0).corpo, QByteArray("{}"));
    QCOMPARE(pedidos.at(0).cabecalho("Authorization"), QByteArray("Bearer tok-123"));
    QCOMPARE(pedidos.at(1).caminho, kConfirmar);
    QCOMPARE(pedidos.at(1).json(), (QJsonObject{{QStringLiteral("codigo"), QStringLiteral("123456")}}));
    QCOMPARE(pedidos.at(2).caminho, kConcluir);
    QCOMPARE(pedidos.at(2).json(), (QJsonObject{{QStringLiteral("autorizacao"), QStringLiteral("aut-1")}}));
    // The new password stays on this computer. Searching for "nova" avoids the accented part of
    // the password, which could be written in more than one way in JSON.
    for (const auto &p : pedidos)
        QVERIFY(!p.corpo.contains("nova"));

    // A senha nova não entra sozinha: o login continua aberto e entra com ela
    QVERIFY(login.isVisible());
    // Id 0 means that nobody is logged in.
    QCOMPARE(Usuarios::atual().id, 0);
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("ana"), QStringLiteral("nova-ção")));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("adm-velha")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || '/' || acao FROM atividades")).toString(), QStringLiteral("ana/redefiniu"));
    campo(&login, "campoSenha")->setFocus();
    Interacao::digitar(campo(&login, "campoSenha"), QStringLiteral("nova-ção"));
    QTest::keyClick(campo(&login, "campoSenha"), Qt::Key_Return);
    QTRY_COMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(Usuarios::atual().login, QStringLiteral("ana"));
}

void TstSenhaEsquecida::soOLoginFixadoMuda()
{
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    clicar(&d, "Enviar o código");
    digitarCodigo(&d, QStringLiteral("654321"));
    QCOMPARE(pagina(&d), 2);
    // Mesmo trocando o texto do campo por fora, a senha nova é só do login fixado
    campo(&d, "campoLogin")->setText(QStringLiteral("adm"));
    // Answers the success box that novaSenha is about to open; without it the test would stay
    // blocked there.
    Interacao::responderCaixa(QStringLiteral("OK"));
    novaSenha(&d, QStringLiteral("tomada"), QStringLiteral("tomada"));
    QTRY_COMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("adm-velha")));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("ana"), QStringLiteral("tomada")));
}

// The page column tells whether the user can try again. A wrong code, another kind of 429 and a
// 200 without "autorizacao" stay on page 1; used-up attempts, 404 and 410 go back to page 0 for a
// new request. A "mensagem" from the server is shown trimmed and takes the place of the general
// text.
void TstSenhaEsquecida::confirmarFalhas_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("resposta");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("mensagem");
    // Ends just before the support contact, which is why confirmarFalhas compares with startsWith.
    const QString semRedefinicao = QStringLiteral("O servidor do tarvelo ainda não tem a redefinição da senha. Fale com o suporte: ");
    QTest::newRow("esgotadas") << 429 << QJsonObject{{"erro", "tentativas_esgotadas"}} << 0
                               << QStringLiteral("Não foi possível confirmar o código (erro 429).");
    QTest::newRow("429 outro") << 429 << QJsonObject{{"erro", "devagar"}} << 1
                               << QStringLiteral("Não foi possível confirmar o código (erro 429).");
    QTest::newRow("404") << 404 << QJsonObject() << 0 << semRedefinicao;
    QTest::newRow("410 com mensagem") << 410 << QJsonObject{{"mensagem", "  O código venceu.  "}} << 0 << QStringLiteral("O código venceu.");
    QTest::newRow("errado") << 400 << QJsonObject{{"mensagem", "Código errado."}} << 1 << QStringLiteral("Código errado.");
    QTest::newRow("200 sem autorizacao") << 200 << QJsonObject() << 1 << QStringLiteral("Não foi possível confirmar o código (erro 200).");
}

void TstSenhaEsquecida::confirmarFalhas()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, resposta);
    QFETCH(int, pagina);
    QFETCH(QString, mensagem);
    // Replaces the successful route from init() for this test; it has to happen before the code is
    // submitted.
    m_api->rota("POST", kConfirmar, status, resposta);
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    clicar(&d, "Enviar o código");
    digitarCodigo(&d, QStringLiteral("111111"));
    QCOMPARE(::pagina(&d), pagina);
    QVERIFY2(erro(&d).startsWith(mensagem), qPrintable(erro(&d)));
    // Staying on the code page means another attempt, so the field must be empty and focused,
    // ready for typing.
    if (pagina == 1) {
        QCOMPARE(campo(&d, "campoCodigo")->text(), QString());
        QVERIFY(campo(&d, "campoCodigo")->hasFocus());
    }
}

// O código do e-mail clicado no meio do campo vazio: os 6 números digitados vão inteiros (a máscara punha o cursor
// onde se clicou e perdia os primeiros)
void TstSenhaEsquecida::codigoClicadoNoMeio()
{
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    // The click below is placed from the field's width and height, so the window must be on screen
    // and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    clicar(&d, "Enviar o código");
    QLineEdit *c = campo(&d, "campoCodigo");
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() / 2, c->height() / 2));
    Interacao::digitar(c, QStringLiteral("654321"));
    QCOMPARE(c->text(), QStringLiteral("654321"));
    // Um sétimo número não entra
    Interacao::digitar(c, QStringLiteral("9"));
    QCOMPARE(c->text(), QStringLiteral("654321"));
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(::pagina(&d), 2);
    QCOMPARE(m_api->ultimo().json(), (QJsonObject{{QStringLiteral("codigo"), QStringLiteral("654321")}}));
}

// In the second row the server closes the connection without answering, so the status 0 is just a
// filler and the message speaks of the connection instead of an error number.
void TstSenhaEsquecida::pedidoFalhas_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("fecharSemResponder");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("500") << 500 << false << QStringLiteral("Não foi possível enviar o código (erro 500). Tente de novo.");
    QTest::newRow("sem resposta") << 0 << true << QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo.");
}

void TstSenhaEsquecida::pedidoFalhas()
{
    QFETCH(int, status);
    QFETCH(bool, fecharSemResponder);
    QFETCH(QString, mensagem);
    m_api->rota("POST", kSolicitar, status, QJsonObject());
    m_api->fecharSemResponder(fecharSemResponder);
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    clicar(&d, "Enviar o código");
    // The dialog stays on the first page, where the same button can be pressed again.
    QCOMPARE(pagina(&d), 0);
    QCOMPARE(erro(&d), mensagem);
}

// A 401 means the authorization is no longer accepted, so the dialog returns to page 0. A 500
// keeps page 2, where the user can submit the same password again.
void TstSenhaEsquecida::concluirFalhas_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("401") << 401 << 0 << QStringLiteral("A confirmação venceu. Peça um código novo.");
    QTest::newRow("500") << 500 << 2 << QStringLiteral("Não foi possível concluir (erro 500). Tente de novo.");
}

void TstSenhaEsquecida::concluirFalhas()
{
    QFETCH(int, status);
    QFETCH(int, pagina);
    QFETCH(QString, mensagem);
    m_api->rota("POST", kConcluir, status, QJsonObject());
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    clicar(&d, "Enviar o código");
    digitarCodigo(&d, QStringLiteral("123456"));
    novaSenha(&d, QStringLiteral("x"), QStringLiteral("x"));
    QCOMPARE(::pagina(&d), pagina);
    QCOMPARE(erro(&d), mensagem);
    // The local password is written after the server accepts the last step, so a failure there
    // must leave the old one working.
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("ana"), QStringLiteral("ana-velha")));
    if (status == 401) {
        // A autorização foi descartada: sem código novo, nada sai
        m_api->limparPedidos();
        clicar(&d, "Enviar o código");
        // One request means the click asked for a new code and did not send the old authorization
        // again.
        QCOMPARE(m_api->pedidos().size(), 1);
    }
}

// Input errors must be caught before calling the server. The recorded requests are cleared after
// each successful step, so the zero counts cover just the rejected input.
void TstSenhaEsquecida::conferenciasLocais()
{
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    clicar(&d, "Enviar o código");
    m_api->limparPedidos();
    digitarCodigo(&d, QStringLiteral("12"));
    QCOMPARE(erro(&d), QStringLiteral("Digite os 6 números do código."));
    QCOMPARE(m_api->pedidos().size(), 0);
    digitarCodigo(&d, QStringLiteral("123456"));
    QCOMPARE(pagina(&d), 2);
    m_api->limparPedidos();
    novaSenha(&d, QString(), QString());
    QCOMPARE(erro(&d), QStringLiteral("Informe a nova senha."));
    novaSenha(&d, QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(erro(&d), QStringLiteral("A senha e a confirmação não coincidem."));
    QCOMPARE(m_api->pedidos().size(), 0);
}

// The server accepts all three steps because it does not receive the login; the failure comes at
// the local write, as "ninguem" has no account here. The code has been spent by then, so the
// dialog goes back to page 0.
void TstSenhaEsquecida::naoGravouNesteComputador()
{
    SenhaDesktopDialog d(nullptr, QStringLiteral("ninguem"));
    d.show();
    clicar(&d, "Enviar o código");
    digitarCodigo(&d, QStringLiteral("123456"));
    novaSenha(&d, QStringLiteral("x"), QStringLiteral("x"));
    QCOMPARE(pagina(&d), 0);
    QCOMPARE(erro(&d), QStringLiteral("O servidor confirmou, mas não foi possível gravar a senha neste computador:\nUsuário não "
                                      "encontrado.\n\nPeça um código novo e tente de novo."));
    // Counts the whole table, so it also relies on init() leaving no activity behind.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), 0);
}

// The answer takes 800 ms and the timer fires at 300 ms, in the middle of the call. Cancelar and
// Escape must do nothing at that point; the second Cancelar, after the answer, closes the dialog
// and makes redefinir return false.
void TstSenhaEsquecida::cancelarDuranteAChamada()
{
    m_api->atrasar(800);
    // Both start with the value that would fail the final checks, so a handler that did not run
    // cannot pass unnoticed.
    bool abertoDuranteAChamada = false;
    bool resultado = true;
    Interacao::quandoModal(QStringLiteral("Esqueci minha senha"), [&](QWidget *d) {
        QTimer::singleShot(300, d, [&abertoDuranteAChamada, d]() {
            clicar(d, "Cancelar");
            QTest::keyClick(d, Qt::Key_Escape);
            abertoDuranteAChamada = d->isVisible();
        });
        clicar(d, "Enviar o código");
        QVERIFY(d->isVisible());
        clicar(d, "Cancelar");
    });
    resultado = SenhaDesktopDialog::redefinir(nullptr, QStringLiteral("ana"));
    QVERIFY(abertoDuranteAChamada);
    QVERIFY(!resultado);
}

// Without the function that calls the API, redefinir must show a message and return false instead
// of opening the dialog. init() configures the module again, so the removed function does not
// carry over to the next test.
void TstSenhaEsquecida::semGanchosNaoAbre()
{
    OndrelAcesso::Produto p = OndrelAcesso::produto();
    p.chamarApi = nullptr;
    OndrelAcesso::configurar(p);
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    QVERIFY(!SenhaDesktopDialog::redefinir(nullptr, QStringLiteral("ana")));
    QCOMPARE(lida.titulo, QStringLiteral("Esqueci minha senha"));
    QVERIFY(lida.texto.startsWith(QStringLiteral("Recurso não configurado neste programa. Fale com o suporte: ")));
}

// Covers two cases: a call refused at once for lack of a token, and a server slower than the
// dialog's limit.
void TstSenhaEsquecida::semRespostaNoPrazo()
{
    // Sem token, o cliente responde na hora (401): o diálogo não fica esperando os 25 segundos
    g_token.clear();
    TokenNoCofre::esquecer();
    {
        SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
        d.show();
        QElapsedTimer t;
        t.start();
        clicar(&d, "Enviar o código");
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(erro(&d), QStringLiteral("Não foi possível enviar o código (erro 401). Tente de novo."));
        // No request was recorded: the 401 came from the client itself, not from the fake server.
        QCOMPARE(m_api->pedidos().size(), 0);
    }
    g_token = QStringLiteral("tok-123");
    TokenNoCofre::esquecer();
    // O prazo de verdade é de 25 s; aqui um curto, com o servidor respondendo depois dele
    QCOMPARE(SenhaDesktopDialog::esperaMs(), 25000);
    SenhaDesktopDialog::usarEsperaMs(300);
    m_api->atrasar(900);
    SenhaDesktopDialog d(nullptr, QStringLiteral("ana"));
    d.show();
    QElapsedTimer t;
    t.start();
    clicar(&d, "Enviar o código");
    // The limit is 300 ms and the answer takes 900 ms. The lower bound leaves 50 ms for timer
    // tolerance, and ending before 900 ms proves that the dialog gave up by itself.
    QVERIFY2(t.elapsed() >= 250 && t.elapsed() < 900, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(erro(&d), QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo."));
    // A resposta atrasada, quando vier, não muda nada
    m_api->atrasar(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_api->pedidos().size(), 1, 2000);
    // Waits past the late answer: at least 300 + 800 = 1100 ms after the click, against a delay of
    // 900 ms.
    QTest::qWait(800);
    QCOMPARE(pagina(&d), 0);
    QCOMPARE(erro(&d), QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo."));
}

// Resets the password from the lock window. The dialog must use the login in session, "adm", and
// leave "ana" unchanged.
void TstSenhaEsquecida::peloBloqueioSoQuemEstavaUsando()
{
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("adm-velha")));
    // The computer name given here is the one expected in the activity row, "adm/PC".
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    QWidget janela;
    janela.show();
    auto &trava = OndrelAcesso::BloqueioInatividade::instancia();
    trava.iniciar(&janela);
    QString loginDaSenhaNova;
    bool continuouBloqueado = false;
    // Three windows are nested here: the lock, the reset dialog and its success box. Each handler
    // is set from inside the one before, ahead of the click that opens its window.
    Interacao::quandoModal(QStringLiteral("tarvelo bloqueado"), [&](QWidget *bloqueio) {
        Interacao::quandoModal(QStringLiteral("Esqueci minha senha"), [&](QWidget *d) {
            clicar(d, "Enviar o código");
            digitarCodigo(d, QStringLiteral("123456"));
            loginDaSenhaNova = campo(d, "campoLogin")->text();
            Interacao::responderCaixa(QStringLiteral("OK"));
            novaSenha(d, QStringLiteral("adm-nova"), QStringLiteral("adm-nova"));
        });
        Interacao::clicar(Interacao::botao(bloqueio, QStringLiteral("Esqueci minha senha")));
        // Read after the reset dialog has closed: a new password alone must not unlock.
        continuouBloqueado = bloqueio->isVisible() && trava.bloqueado();
        // A senha velha não vale mais; a nova desbloqueia
        auto *senha = bloqueio->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
        Interacao::digitar(senha, QStringLiteral("adm-velha"));
        QTest::keyClick(senha, Qt::Key_Return);
        QVERIFY(bloqueio->isVisible());
        // Typed without clearing the field, so the refused attempt must have left it ready for new
        // text.
        Interacao::digitar(senha, QStringLiteral("adm-nova"));
        QTest::keyClick(senha, Qt::Key_Return);
    });
    // Returns after the lock window closes, so the handler above has finished and its variables
    // can be checked.
    trava.bloquearAgora();
    QCOMPARE(loginDaSenhaNova, QStringLiteral("adm"));
    QVERIFY(continuouBloqueado);
    QVERIFY(!trava.bloqueado());
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("ana"), QStringLiteral("ana-velha")));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || '/' || computador FROM atividades WHERE acao = 'redefiniu'")).toString(),
             QStringLiteral("adm/PC"));
    // A troca pelo código não deixou também uma linha 'alterou' do gatilho
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao = 'alterou'")), 0);
}

QTEST_MAIN(TstSenhaEsquecida)
#include "tst_senhaesquecida.moc"
