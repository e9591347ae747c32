/*
 * Asks for a login and password in one dialog that changes shape with its mode: first access,
 * entry or change of credentials. The constructor builds only the fields that the mode needs, and
 * aceitar checks them and hands the decision to AuthSistema, closing only on success.
 * autenticarNaEntrada chooses between first access and entry, and opens a new dialog while the
 * result is 2, the code entrarNaRede uses to say that the situation has changed. Pointers to
 * fields and buttons that the mode does not build stay null, so code that reads them must first
 * know the mode.
 */
#include "usuarios/LoginDialog.h"

#include "comum/acesso/SenhaDesktopDialog.h"
#include "comuns/TextoPuro.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name lets the field be found from outside by findChild or a style sheet; the parent
// owns the field.
QLineEdit *campo(const char *nome, bool senha, QWidget *pai)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(QLatin1String(nome));
    if (senha)
        c->setEchoMode(QLineEdit::Password);
    return c;
}
} // namespace

LoginDialog::LoginDialog(Modo m, QWidget *parent, Acoes acoes)
    : QDialog(parent), modo(m), m_acoes(std::move(acoes))
{
    setWindowTitle(modo == CriarAcesso ? QStringLiteral("Criar acesso ao sistema")
                   : modo == Entrar    ? QStringLiteral("Entrar no tarvelo")
                                       : QStringLiteral("Alterar login e senha"));
    setModal(true);
    setMinimumWidth(340);
    auto *layout = new QVBoxLayout(this);

    // Os usuários apagados (um lote da rede): a entrada diz isso e oferece os dois caminhos de volta
    const bool semUsuarios = modo == Entrar && Usuarios::usuariosApagados();
    // The recovery and network buttons exist in just two cases: first access, and entry after the
    // users were deleted. Their slots are connected only here, so inside them both button pointers
    // are valid.
    if (modo == CriarAcesso || semUsuarios) {
        auto *primeira = new QLabel(semUsuarios ? Usuarios::textoUsuariosApagados()
                                                : QStringLiteral("É a primeira vez que o sistema é usado."),
                                    this);
        primeira->setObjectName(semUsuarios ? QStringLiteral("avisoSemUsuarios") : QString());
        primeira->setTextFormat(Qt::PlainText);
        primeira->setWordWrap(true);
        layout->addWidget(primeira);

        botaoRecuperar = new QPushButton(semUsuarios ? QStringLiteral("Restaurar um backup de antes disso\nRecuperar os meus dados")
                                                     : QStringLiteral("Já usava o tarvelo em outro computador?\nRecuperar os meus dados"),
                                         this);
        botaoRecuperar->setToolTip(QStringLiteral("Para quem tinha o backup na nuvem ativado: use o ID Sistema e a senha de "
                                                  "backup\n(ou a chave da folha de recuperação)."));
        // Buttons in a QDialog are autoDefault unless told otherwise, and Enter on a focused one
        // would press it instead of OK.
        botaoRecuperar->setAutoDefault(false);
        botaoRecuperar->setVisible(bool(m_acoes.recuperar));
        layout->addWidget(botaoRecuperar);
        connect(botaoRecuperar, &QPushButton::clicked, this, &LoginDialog::recuperar);

        botaoRede = new QPushButton(semUsuarios ? QStringLiteral("Entrar de novo na rede da imobiliária")
                                                : QStringLiteral("Este computador vai trabalhar junto com outro?\nEntrar na rede da imobiliária"),
                                    this);
        botaoRede->setToolTip(QStringLiteral("O outro computador aprova o pedido (com um código de 6 números) e este fica com os "
                                             "mesmos dados.\nDepois, crie aqui o login e a senha deste computador."));
        botaoRede->setAutoDefault(false);
        // The order matters: redeVisivel is called only after it is known to be set, as calling an
        // empty std::function throws.
        botaoRede->setVisible(m_acoes.entrarNaRede && m_acoes.redeVisivel && m_acoes.redeVisivel());
        layout->addWidget(botaoRede);
        connect(botaoRede, &QPushButton::clicked, this, &LoginDialog::entrarNaRede);

        // Once the users were deleted no new login can be created, so the invitation to register
        // one is left out.
        if (!semUsuarios) {
            auto *ou = new QLabel(QStringLiteral("ou cadastre um login e uma senha novos, para proteger o acesso:"), this);
            ou->setWordWrap(true);
            ou->setStyleSheet(QStringLiteral("color: palette(mid);"));
            layout->addWidget(ou);
        }
    }

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    if (modo == AlterarCredenciais) {
        campoSenhaAtual = campo("campoSenhaAtual", true, this);
        form->addRow(QStringLiteral("Senha atual:"), campoSenhaAtual);
    }
    campoLogin = campo("campoLogin", false, this);
    if (modo == AlterarCredenciais)
        campoLogin->setText(AuthSistema::loginAtual());
    form->addRow(modo == AlterarCredenciais ? QStringLiteral("Novo login:") : QStringLiteral("Login:"), campoLogin);
    campoSenha = campo("campoSenha", true, this);
    form->addRow(modo == AlterarCredenciais ? QStringLiteral("Nova senha:") : QStringLiteral("Senha:"), campoSenha);
    // Entry has no confirmation field; aceitar returns from that mode before it reads
    // campoConfirmar.
    if (modo != Entrar) {
        campoConfirmar = campo("campoConfirmar", true, this);
        form->addRow(modo == AlterarCredenciais ? QStringLiteral("Confirmar nova senha:") : QStringLiteral("Confirmar senha:"),
                     campoConfirmar);
    }
    layout->addLayout(form);

    if (modo == Entrar) {
        auto *esqueci = new QPushButton(QStringLiteral("Esqueci minha senha"), this);
        esqueci->setAutoDefault(false);
        layout->addWidget(esqueci);
        connect(esqueci, &QPushButton::clicked, this, &LoginDialog::esqueciASenha);
    }

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &LoginDialog::aceitar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    (campoSenhaAtual ? campoSenhaAtual : campoLogin)->setFocus();
}

// Checks go from cheap to costly: blank fields, then the mode's own rules, then the database. The
// login is trimmed but the password is used exactly as typed, so spaces in it count. Any failure
// leaves the dialog open with the fields as they were.
void LoginDialog::aceitar()
{
    const QString login = campoLogin->text().trimmed();
    const QString senha = campoSenha->text();
    if (login.isEmpty()) {
        TextoPuro::avisar(this, QStringLiteral("Campo obrigatório"), QStringLiteral("Informe o login."));
        return;
    }
    if (senha.isEmpty()) {
        TextoPuro::avisar(this, QStringLiteral("Campo obrigatório"), QStringLiteral("Informe a senha."));
        return;
    }
    QString erro;
    if (modo == Entrar) {
        if (AuthSistema::verificarCredenciais(login, senha, &erro))
            accept();
        else
            TextoPuro::avisar(this, QStringLiteral("Não foi possível entrar"), erro);
        return;
    }
    if (senha != campoConfirmar->text()) {
        TextoPuro::avisar(this, QStringLiteral("Senhas diferentes"), QStringLiteral("A senha e a confirmação não coincidem."));
        return;
    }
    // alvo is the login whose password will be written. Without users it is the typed one, which
    // then replaces the stored login; with users it goes back to the current login, so typing
    // "novo" while "atual" is in use changes the password of "atual".
    QString alvo = login;
    if (modo == AlterarCredenciais) {
        // The current password is checked against the login in use, not against the new one typed
        // in the form.
        if (!AuthSistema::verificarCredenciais(AuthSistema::loginAtual(), campoSenhaAtual->text(), &erro)) {
            TextoPuro::avisar(this, QStringLiteral("Senha atual incorreta"), erro);
            return;
        }
        // Com usuários, só a senha de quem está usando muda (os logins mudam na tela de usuários)
        if (Usuarios::existemUsuarios())
            alvo = AuthSistema::loginAtual();
    }
    if (AuthSistema::definirCredenciais(alvo, senha, &erro))
        accept();
    else
        TextoPuro::erro(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível salvar:\n") + erro);
}

void LoginDialog::recuperar()
{
    // Rejecting closes the dialog with a result other than 2, so autenticarNaEntrada leaves its
    // loop and returns false while the program restarts.
    if (m_acoes.recuperar && m_acoes.recuperar(this))
        reject();
}

// After joining the network there are three outcomes: users arrived, so the dialog reopens for
// entry; none arrived in entry mode, so it reopens as well; none arrived on first access, so this
// same dialog goes on to create the login.
void LoginDialog::entrarNaRede()
{
    if (!m_acoes.entrarNaRede || !m_acoes.entrarNaRede(this))
        return;
    // Os usuários da rede chegaram, ativos ou não: daqui em diante só eles entram. Criar um login aqui trocaria a
    // senha de um deles sem a atual (e abriria o programa sem usuário, com todos os direitos)
    if (Usuarios::existemUsuarios()) {
        TextoPuro::informar(this, QStringLiteral("Rede"),
                                 QStringLiteral("Pronto. Agora entre com o seu login e a sua senha do tarvelo (os mesmos dos "
                                                "outros computadores)."));
        // 2 differs from Rejected (0) and Accepted (1), so it can be told apart from giving up and
        // from getting in.
        done(2);
        return;
    }
    // Na entrada sem os usuários, nada a criar aqui: a entrada volta, e segue dizendo que eles faltam
    if (modo == Entrar) {
        done(2);
        return;
    }
    // Only first access gets this far. The network step is done and the dialog stays open, so both
    // buttons are switched off to keep it from being started again.
    botaoRecuperar->setEnabled(false);
    botaoRede->setEnabled(false);
    botaoRede->setText(QStringLiteral("✅ Este computador já está na rede\nAgora crie o login e a senha dele"));
}

void LoginDialog::esqueciASenha()
{
    // A senha nova vale só para o login que está sendo digitado aqui
    const QString login = campoLogin->text().trimmed();
    if (login.isEmpty()) {
        TextoPuro::avisar(this, QStringLiteral("Campo obrigatório"), QStringLiteral("Informe o login."));
        campoLogin->setFocus();
        return;
    }
    // The login is fixed before the reset screen opens. The focus then goes to the password, since
    // the login is already filled in.
    OndrelAcesso::SenhaDesktopDialog::redefinir(this, login);
    campoSenha->setFocus();
}

// The mode is fixed when a dialog is built, so each turn creates a new one and asks
// loginConfigurado() again. For example, a first access that brings users from the network ends
// with 2, and the next turn opens in entry mode.
bool LoginDialog::autenticarNaEntrada(QWidget *parent, const Acoes &acoes)
{
    Usuarios::criarPrimeiroSePreciso();
    int resultado = QDialog::Rejected;
    do {
        LoginDialog d(AuthSistema::loginConfigurado() ? Entrar : CriarAcesso, parent, acoes);
        resultado = d.exec();
    } while (resultado == 2);
    return resultado == QDialog::Accepted;
}

bool LoginDialog::alterarCredenciais(QWidget *parent)
{
    // No actions are passed, because this mode does not build the buttons that would use them.
    LoginDialog d(AlterarCredenciais, parent);
    return d.exec() == QDialog::Accepted;
}
