/*
 * Drives the login window as a person would, in its modes for entering, creating the access and
 * changing the credentials, and checks messages, results and what was saved. Windows and message
 * boxes are answered by handlers armed beforehand, which run once the window appears. Some tests
 * open the window through the static calls of LoginDialog, which wait for it to close; others
 * build it and only show it, so they can go on working with it. The current user and one
 * environment variable belong to the whole process and are reset around each test.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "Interacao.h"

#include "janela/Partida.h"
#include "backup/RecuperacaoDialog.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/LoginDialog.h"
#include "usuarios/Usuarios.h"

#include <QTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using Interacao::quandoModal;

namespace {

// Lê a próxima caixa de mensagem (título e texto) e a fecha com OK
struct Caixa
{
    // Both texts start empty and change only when a box is read, so waiting for the title also
    // means waiting for the box.
    QString titulo;
    QString texto;
};
// Only arms the reading and returns at once; call it before the action that opens the box. The
// Caixa is filled in later through the pointer, so it must live until then.
void lerCaixa(Caixa *c)
{
    Interacao::quandoModal<QMessageBox>([c](QMessageBox *caixa) {
        // Title and text are copied before accept(), because the box may no longer exist once it
        // closes.
        c->titulo = caixa->windowTitle();
        c->texto = caixa->text();
        caixa->accept();
    });
}

// isVisibleTo(d) asks whether the button would appear with d shown, so hidden offers are left out
// whether or not the window itself is on screen.
QStringList legendasVisiveis(QWidget *d)
{
    QStringList v;
    for (auto *b : d->findChildren<QPushButton *>())
        if (b->isVisibleTo(d))
            v << b->text();
    return v;
}

} // namespace

class TstLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Usuarios::sair();
        // ofertasDaPrimeiraVez() sets this variable and does not clear it, so init() and cleanup()
        // do; left set, it would make the network offer appear in other tests.
        qunsetenv("TARVELO_REDE_TESTE");
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    }
    void cleanup()
    {
        Usuarios::sair();
        qunsetenv("TARVELO_REDE_TESTE");
        m_banco.reset();
    }

    void primeiraVezCriaOAdministrador();
    void primeiroAcessoQueNaoGravaAvisa();
    void entrarRecusas_data();
    void entrarRecusas();
    void senhaTrocadaNaoVoltaComTodosDesativados();
    void cancelarNaPartidaSaiComZero();
    void criarAcessoConfereConfirmacao();
    void alterarCredenciaisSoDoLogado();
    void alterarLoginUnico();
    void ofertasDaPrimeiraVez();
    void acoesDadasDeFora();
    void redeComUsuariosTodosDesativados();
    void esqueciSemLogin();
    void usuariosApagadosNaEntrada();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstLoginDialog::primeiraVezCriaOAdministrador()
{
    // Filled in only by the handler: the comparison after the call fails if the window did not
    // appear or had another title.
    QString titulo;
    quandoModal(QStringLiteral("Criar acesso ao sistema"), [&titulo](QWidget *d) {
        titulo = d->windowTitle();
        // A QVERIFY that fails in here marks the test as failed but leaves only the lambda, not
        // the test function around it.
        QVERIFY(legendasVisiveis(d).contains(QStringLiteral("Já usava o tarvelo em outro computador?\nRecuperar os meus dados")));
        // The accents in the password are there to show that it goes through the field and the
        // hash unchanged: the second start types it again and must get in.
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoLogin"), QStringLiteral("  Chefe ")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("pão de açúcar")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("pão de açúcar")}});
    });
    QVERIFY(LoginDialog::autenticarNaEntrada(nullptr, Partida::acoesDoLogin()));
    QCOMPARE(titulo, QStringLiteral("Criar acesso ao sistema"));
    // Three columns in one text: "Chefe", administrador 1 and ativo 1 give "Chefe11".
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || administrador || ativo FROM usuarios")).toString(),
             QStringLiteral("Chefe11"));
    // Esta primeira vez entra sem usuário atual: tudo liberado
    QCOMPARE(Usuarios::atual().id, 0);
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 3);
    QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Chefe"));

    // A partida seguinte pede o login, e a caixa das letras não importa
    titulo.clear();
    // The title was emptied just above, so the one from the first window cannot pass for the one
    // of this window.
    quandoModal(QStringLiteral("Entrar no tarvelo"), [&titulo](QWidget *d) {
        titulo = d->windowTitle();
        QVERIFY(legendasVisiveis(d).contains(QStringLiteral("Esqueci minha senha")));
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoLogin"), QStringLiteral("chefe")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("pão de açúcar")}});
    });
    QVERIFY(LoginDialog::autenticarNaEntrada());
    QCOMPARE(titulo, QStringLiteral("Entrar no tarvelo"));
    QCOMPARE(Usuarios::atual().login, QStringLiteral("Chefe"));
}

void TstLoginDialog::primeiroAcessoQueNaoGravaAvisa()
{
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON usuarios BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    Interacao::CaixaLida lida;
    bool continuouAberto = false;
    quandoModal(QStringLiteral("Criar acesso ao sistema"), [&lida, &continuouAberto](QWidget *d) {
        // The answer to the error box is armed before the fields are filled in, because the box
        // opens during the click and holds it until closed.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoLogin"), QStringLiteral("Chefe")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("s")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("s")}});
        // Read after the error box has closed: the window must still be there so the person can
        // try again.
        continuouAberto = d->isVisible();
        // Nothing else closes this window after the failure; without this, autenticarNaEntrada()
        // would not return.
        static_cast<QDialog *>(d)->reject();
    });
    QVERIFY(!LoginDialog::autenticarNaEntrada());
    QVERIFY(continuouAberto);
    QCOMPARE(lida.titulo, QStringLiteral("Erro"));
    QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível salvar:\n")), qPrintable(lida.texto));
    QVERIFY2(lida.texto.contains(QLatin1String("disco cheio")), qPrintable(lida.texto));
    // The failed attempt must leave no login behind, so that the next start offers to create the
    // access again.
    QVERIFY(!AuthSistema::loginConfigurado());
}

void TstLoginDialog::entrarRecusas_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("login errado") << "joao" << "certa" << "Não foi possível entrar" << "Login ou senha incorretos.";
    QTest::newRow("senha errada") << "ana" << "errada" << "Não foi possível entrar" << "Login ou senha incorretos.";
    // "zé" appears twice: with the right password he hears that he is deactivated, with a wrong
    // one he gets the same text as anybody else.
    QTest::newRow("desativado") << "zé" << "certa" << "Não foi possível entrar"
                                << "Este usuário está desativado. Fale com o administrador do tarvelo.";
    QTest::newRow("desativado senha errada") << "zé" << "x" << "Não foi possível entrar" << "Login ou senha incorretos.";
    // Empty fields are caught before the credentials are checked, hence another title and a
    // message naming the missing field.
    QTest::newRow("sem login") << "" << "certa" << "Campo obrigatório" << "Informe o login.";
    QTest::newRow("sem senha") << "ana" << "" << "Campo obrigatório" << "Informe a senha.";
}

void TstLoginDialog::entrarRecusas()
{
    QFETCH(QString, login);
    QFETCH(QString, senha);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    // Both have the password "certa" and differ in being active, so the row "zé" with "certa" can
    // fail only because he is deactivated.
    for (const auto &[l, ativo] : {std::pair{"ana", true}, std::pair{"zé", false}}) {
        Usuarios::Usuario u;
        u.login = QString::fromUtf8(l);
        u.ativo = ativo;
        u.administrador = ativo;
        QVERIFY(Usuarios::salvar(u, QStringLiteral("certa")));
    }
    // Shown with show() and not exec(), so the test continues and can look at the window after the
    // refusal.
    LoginDialog d(LoginDialog::Entrar);
    d.show();
    Caixa c;
    lerCaixa(&c);
    AcessoTeste::preencherEEntrar(&d, {{QStringLiteral("campoLogin"), login}, {QStringLiteral("campoSenha"), senha}});
    // Waits for the handler to fill in the title; the text is copied in the same step, so it can
    // be compared right after.
    QTRY_COMPARE(c.titulo, titulo);
    QCOMPARE(c.texto, texto);
    // O diálogo fica aberto, com o que foi digitado
    QVERIFY(d.isVisible());
    // The login field must keep exactly what was typed, including the empty text of the row with
    // no login.
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("campoLogin"))->text(), login);
    QCOMPARE(Usuarios::atual().id, 0);
}

void TstLoginDialog::senhaTrocadaNaoVoltaComTodosDesativados()
{
    // O primeiro acesso vira o administrador; a senha dele é trocada; um lote de outro computador desativa todos
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("velha")));
    // The user exists by now, so this second call changes the password and creates nothing.
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("nova")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE usuarios SET ativo = 0")));
    QVERIFY(AuthSistema::loginConfigurado());

    // One window serves both attempts, which also shows that it still works after a refusal.
    LoginDialog d(LoginDialog::Entrar);
    d.show();
    for (const auto &[senha, texto] : {std::pair{"velha", "Login ou senha incorretos."},
                                       std::pair{"nova", "Este usuário está desativado. Fale com o administrador do tarvelo."}}) {
        // A new Caixa for each turn: the title is the same in both, and a value left from the
        // first would end the wait of the second too early.
        Caixa c;
        lerCaixa(&c);
        AcessoTeste::preencherEEntrar(&d, {{QStringLiteral("campoLogin"), QStringLiteral("adm")},
                                           {QStringLiteral("campoSenha"), QString::fromUtf8(senha)}});
        QTRY_COMPARE(c.titulo, QStringLiteral("Não foi possível entrar"));
        QCOMPARE(c.texto, QString::fromUtf8(texto));
        QVERIFY(d.isVisible());
    }
    // The window was never accepted, so the refusals did not let anyone in by way of its result
    // either.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(Usuarios::atual().id, 0);
    // E ninguém virou administrador de novo com a senha do primeiro acesso
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
}

void TstLoginDialog::cancelarNaPartidaSaiComZero()
{
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    // The test lets go of its database here, because Partida::rodar() goes through the program's
    // start by itself.
    m_banco->fechar();
    quandoModal(QStringLiteral("Entrar no tarvelo"), [](QWidget *d) {
        // Sem a tradução carregada o botão é "Cancel"; com ela, "Cancelar"
        QAbstractButton *cancelar = Interacao::botao(d, QStringLiteral("Cancel"));
        Interacao::clicar(cancelar ? cancelar : Interacao::botao(d, QStringLiteral("Cancelar")));
    });
    // Giving up at the login is a normal way out and not an error, so the program must end with 0.
    QCOMPARE(Partida::rodar(*qApp), 0);
    // Ninguém entrou: nada no registro
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), 0);
}

void TstLoginDialog::criarAcessoConfereConfirmacao()
{
    LoginDialog d(LoginDialog::CriarAcesso);
    d.show();
    Caixa c;
    lerCaixa(&c);
    AcessoTeste::preencherEEntrar(&d, {{QStringLiteral("campoLogin"), QStringLiteral("a")},
                                       {QStringLiteral("campoSenha"), QStringLiteral("um")},
                                       {QStringLiteral("campoConfirmar"), QStringLiteral("dois")}});
    QTRY_COMPARE(c.titulo, QStringLiteral("Senhas diferentes"));
    QCOMPARE(c.texto, QStringLiteral("A senha e a confirmação não coincidem."));
    // The passwords "um" and "dois" differ, so the window must stop before saving: not even the
    // login may be stored.
    QVERIFY(!AuthSistema::loginConfigurado());
}

void TstLoginDialog::alterarCredenciaisSoDoLogado()
{
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    Usuarios::Usuario bia;
    bia.login = QStringLiteral("bia");
    QVERIFY(Usuarios::salvar(bia, QStringLiteral("b")));
    // Signs in as "bia", who has no administrator right, with "adm" also registered: the test
    // needs two accounts to show which one is touched.
    QVERIFY(Usuarios::entrar(QStringLiteral("bia"), QStringLiteral("b")));

    // Senha atual errada: recusa e nada muda
    Caixa c;
    quandoModal(QStringLiteral("Alterar login e senha"), [](QWidget *d) {
        // The login field opens filled in with the current user's login; it is then replaced by
        // "adm", someone else's.
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("campoLogin"))->text(), QStringLiteral("bia"));
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoSenhaAtual"), QStringLiteral("errada")},
                                          {QStringLiteral("campoLogin"), QStringLiteral("adm")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("nova")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("nova")}});
    });
    // A caixa da recusa aparece por cima; depois cancela o diálogo
    quandoModal(QStringLiteral("Senha atual incorreta"), [&c](QWidget *w) {
        c.texto = static_cast<QMessageBox *>(w)->text();
        static_cast<QMessageBox *>(w)->accept();
        // O diálogo já estava aberto por baixo da caixa: volta a ele quando ela fechar
        QTimer::singleShot(0, [] {
            // The handler of the box has no pointer to the window under it, so the window is found
            // by its title. The cast gives null if it has already closed, and then nothing is
            // done.
            if (auto *d = qobject_cast<QDialog *>(Interacao::janelaAberta(QStringLiteral("Alterar login e senha"))))
                d->reject();
        });
    });
    // False because the window was rejected after the refusal; a wrong current password must not
    // count as a change.
    QVERIFY(!LoginDialog::alterarCredenciais());
    QCOMPARE(c.texto, QStringLiteral("Login ou senha incorretos."));

    // Outro login digitado em "Novo login:": só a senha de quem está logado muda
    quandoModal(QStringLiteral("Alterar login e senha"), [](QWidget *d) {
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoSenhaAtual"), QStringLiteral("b")},
                                          {QStringLiteral("campoLogin"), QStringLiteral("adm")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("nova")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("nova")}});
    });
    QVERIFY(LoginDialog::alterarCredenciais());
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("bia"), QStringLiteral("nova")));
    // The check that matters most: the "adm" typed as the new login must not send the new password
    // to the administrator's account.
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("a")));
    // The typed login did not rename her either; with users registered, this window changes only
    // the password.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE login = 'bia'")), 1);
}

void TstLoginDialog::alterarLoginUnico()
{
    // Keeps the access as a single login, with no row in usuarios.
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '3')"));
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("loja"), QStringLiteral("a")));
    quandoModal(QStringLiteral("Alterar login e senha"), [](QWidget *d) {
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoSenhaAtual"), QStringLiteral("a")},
                                          {QStringLiteral("campoLogin"), QStringLiteral("loja2")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("b")},
                                          {QStringLiteral("campoConfirmar"), QStringLiteral("b")}});
    });
    QVERIFY(LoginDialog::alterarCredenciais());
    // In this mode the login itself does change, from "loja" to "loja2", unlike in
    // alterarCredenciaisSoDoLogado(), where the typed login is ignored.
    QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("loja2"), QStringLiteral("b")));
}

void TstLoginDialog::ofertasDaPrimeiraVez()
{
    {
        // The inner block closes this window before the variable is set, so the two halves use
        // separate windows, each built under its own setting.
        LoginDialog d(LoginDialog::CriarAcesso, nullptr, Partida::acoesDoLogin());
        d.show();
        QVERIFY(!Interacao::botao(&d, QStringLiteral("Este computador vai trabalhar junto com outro?\nEntrar na rede da imobiliária"), true));
        // A recuperação abre; fechada sem restaurar, o login continua aberto
        bool avisou = false;
        quandoModal(QStringLiteral("Já possuo um ID"), [&avisou](QWidget *w) {
            // The cast checks that it is the recovery window itself and not another one with the
            // same title.
            avisou = qobject_cast<RecuperacaoDialog *>(w) != nullptr;
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(Interacao::botao(&d, QStringLiteral("Já usava o tarvelo em outro computador?\nRecuperar os meus dados")));
        QVERIFY(avisou);
        QVERIFY(d.isVisible());
    }
    // Set before the next window is built, so that the network offer is already on when it
    // appears.
    qputenv("TARVELO_REDE_TESTE", "1");
    LoginDialog d(LoginDialog::CriarAcesso, nullptr, Partida::acoesDoLogin());
    d.show();
    QPushButton *rede = static_cast<QPushButton *>(
        Interacao::botao(&d, QStringLiteral("Este computador vai trabalhar junto com outro?\nEntrar na rede da imobiliária"), true));
    QVERIFY(rede);
    quandoModal(QStringLiteral("Entrar na rede de uma imobiliária"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    Interacao::clicar(rede);
    QVERIFY(d.isVisible());
    // Giving up on the network must leave the offer usable for another try, so the button has to
    // be enabled again.
    QVERIFY(rede->isEnabled());
}

void TstLoginDialog::acoesDadasDeFora()
{
    const QString recuperar = QStringLiteral("Já usava o tarvelo em outro computador?\nRecuperar os meus dados");
    const QString rede = QStringLiteral("Este computador vai trabalhar junto com outro?\nEntrar na rede da imobiliária");
    {
        // Sem ações, nenhuma das duas ofertas
        LoginDialog d(LoginDialog::CriarAcesso);
        d.show();
        QVERIFY(!Interacao::botao(&d, recuperar, true));
        QVERIFY(!Interacao::botao(&d, rede, true));
    }
    // One counter for both actions: 1 after the network button and 2 after the recovery button
    // show that each click called exactly one of them.
    int chamadas = 0;
    LoginDialog::Acoes acoes;
    acoes.entrarNaRede = [&chamadas](QWidget *pai) {
        ++chamadas;
        // Succeeds only if the window passes itself or another widget as parent; with null the
        // checks for having joined would fail.
        return pai != nullptr;
    };
    acoes.redeVisivel = [] { return true; };
    acoes.recuperar = [&chamadas](QWidget *) {
        ++chamadas;
        return true; // vai reiniciar
    };
    {
        LoginDialog d(LoginDialog::CriarAcesso, nullptr, acoes);
        d.show();
        Interacao::clicar(Interacao::botao(&d, rede, true));
        QCOMPARE(chamadas, 1);
        // Entrou na rede sem usuários: falta criar o login deste computador
        QVERIFY(d.isVisible());
        // Joining brought no users, so the window stays and the offer turns into a notice that the
        // login still has to be created.
        QVERIFY(Interacao::botao(&d, QStringLiteral("✅ Este computador já está na rede\nAgora crie o login e a senha dele")));
        // Once in the network, recovering other data is switched off, though the button is still
        // found.
        QVERIFY(!Interacao::botao(&d, recuperar)->isEnabled());
    }
    LoginDialog d(LoginDialog::CriarAcesso, nullptr, acoes);
    d.show();
    Interacao::clicar(Interacao::botao(&d, recuperar, true));
    QCOMPARE(chamadas, 2);
    // When the recovery announces a restart, the window closes as rejected, so that nobody goes on
    // into the program with the old data.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
}

void TstLoginDialog::redeComUsuariosTodosDesativados()
{
    // Os dados da rede chegam com os usuários dela todos desativados: este computador não cria um login por cima
    // de um deles (a senha de quem foi desativado seria trocada sem a atual, e o programa abriria com todos os
    // direitos); entra-se pelos usuários, e quem foi desativado ouve que foi
    LoginDialog::Acoes acoes;
    acoes.redeVisivel = [] { return true; };
    // Stands for the arrival of the network's data: it writes one deactivated user and returns
    // what salvar() gave, so joining counts as done only if the user was written.
    acoes.entrarNaRede = [](QWidget *) {
        Usuarios::Usuario u;
        u.login = QStringLiteral("zé");
        u.ativo = false;
        return Usuarios::salvar(u, QStringLiteral("antiga"));
    };
    LoginDialog d(LoginDialog::CriarAcesso, nullptr, acoes);
    d.show();
    Caixa c;
    lerCaixa(&c);
    Interacao::clicar(Interacao::botao(&d, QStringLiteral("Este computador vai trabalhar junto com outro?\nEntrar na rede da imobiliária"), true));
    QTRY_COMPARE(c.titulo, QStringLiteral("Rede"));
    QCOMPARE(c.texto, QStringLiteral("Pronto. Agora entre com o seu login e a sua senha do tarvelo (os mesmos dos outros computadores)."));
    // 2 is neither Accepted (1) nor Rejected (0): the window closes without letting anyone in and
    // without giving up, so that the login can be asked for next.
    QCOMPARE(d.result(), 2);
    QVERIFY(!d.isVisible());
    QVERIFY(!Interacao::botao(&d, QStringLiteral("✅ Este computador já está na rede\nAgora crie o login e a senha dele")));

    // Reaberto, pede o login; a senha de "zé" é a de antes e ninguém entrou
    QVERIFY(AuthSistema::loginConfigurado());
    QString erro;
    // With the earlier password he hears that he is deactivated and not that it is wrong, which
    // shows that the password was not replaced.
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("zé"), QStringLiteral("antiga"), &erro));
    QCOMPARE(erro, QStringLiteral("Este usuário está desativado. Fale com o administrador do tarvelo."));
    QCOMPARE(Usuarios::atual().id, 0);
}

void TstLoginDialog::esqueciSemLogin()
{
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    LoginDialog d(LoginDialog::Entrar);
    d.show();
    Caixa c;
    lerCaixa(&c);
    // The login field is still empty, and the recovery needs to know whose password to reset, so
    // it asks for the login first.
    Interacao::clicar(Interacao::botao(&d, QStringLiteral("Esqueci minha senha")));
    QTRY_COMPARE(c.titulo, QStringLiteral("Campo obrigatório"));
    QCOMPARE(c.texto, QStringLiteral("Informe o login."));
}

void TstLoginDialog::usuariosApagadosNaEntrada()
{
    // O primeiro acesso virou "adm"; uma segunda administradora entrou; depois todas as linhas de usuarios
    // saíram (um lote da rede). A entrada diz que os usuários se foram e oferece os dois caminhos de volta; o
    // login do primeiro acesso, com a senha de sempre, não abre o programa
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("primeira")));
    Usuarios::Usuario maria;
    maria.login = QStringLiteral("maria");
    Usuarios::aplicarModelo(maria, Usuarios::Administrador);
    QVERIFY(Usuarios::salvar(maria, QStringLiteral("m")));
    // Straight in the table, after two users were saved: what remains is a single login in
    // cfg_acesso and a usuarios table that once had rows.
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM usuarios")));

    // The same text is written out in tst_authsistema.cpp, so a change in the wording has to be
    // made in both.
    const QString apagados = QStringLiteral(
        "Não há mais nenhum usuário do tarvelo neste computador: os usuários foram apagados (por uma mudança que veio "
        "da rede), e o login do primeiro acesso não vale mais. Para voltar a entrar, restaure um backup de antes disso "
        "ou entre de novo na rede da imobiliária.");
    // Both actions do nothing and answer false; they are given only so that the window has two
    // ways back to offer.
    LoginDialog::Acoes acoes;
    acoes.redeVisivel = [] { return true; };
    acoes.entrarNaRede = [](QWidget *) { return false; };
    acoes.recuperar = [](QWidget *) { return false; };
    QString aviso;
    QStringList botoes;
    Caixa c;
    // Capturing the local variables by reference works because autenticarNaEntrada() does not
    // return before the window closes, so they are still alive when this runs.
    quandoModal(QStringLiteral("Entrar no tarvelo"), [&](QWidget *d) {
        // The label is found by its object name and read only if visible, so a hidden notice
        // leaves aviso empty and fails the comparison.
        if (auto *rotulo = d->findChild<QLabel *>(QStringLiteral("avisoSemUsuarios")); rotulo && rotulo->isVisibleTo(d))
            aviso = rotulo->text();
        botoes = legendasVisiveis(d);
        lerCaixa(&c);
        AcessoTeste::preencherEEntrar(d, {{QStringLiteral("campoLogin"), QStringLiteral("adm")},
                                          {QStringLiteral("campoSenha"), QStringLiteral("primeira")}});
        // The closing waits for the next turn of the event loop, after this handler has returned.
        // With d as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, d, [d] { static_cast<QDialog *>(d)->reject(); });
    });
    QVERIFY(!LoginDialog::autenticarNaEntrada(nullptr, acoes));
    QCOMPARE(aviso, apagados);
    // Both captions differ from the ones shown at the first access, because here they speak of
    // going back to something that existed.
    QVERIFY2(botoes.contains(QStringLiteral("Restaurar um backup de antes disso\nRecuperar os meus dados")),
             qPrintable(botoes.join(QLatin1Char('|'))));
    QVERIFY2(botoes.contains(QStringLiteral("Entrar de novo na rede da imobiliária")), qPrintable(botoes.join(QLatin1Char('|'))));
    QCOMPARE(c.titulo, QStringLiteral("Não foi possível entrar"));
    // The notice in the window and the refusal after the attempt carry the same text, so the
    // person is not told that the password is wrong.
    QCOMPARE(c.texto, apagados);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);
    QVERIFY(!Usuarios::logado());
}

QTEST_MAIN(TstLoginDialog)
#include "tst_logindialog.moc"
