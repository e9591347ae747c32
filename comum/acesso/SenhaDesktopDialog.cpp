/*
 * Guides the user through a forgotten password in three pages: ask for an e-mailed code, confirm
 * it, choose the new password. Each step calls the server through the product's chamarApi hook and
 * waits in a local event loop, so the slots read as straight code while events keep flowing.
 * Confirming the code yields an authorisation held in memory; concluir presents it to the server
 * and, once accepted, has definirCredenciais store the password. The new password itself is not
 * put in the request. The chamando flag stops a second step or a cancel from cutting into a
 * pending call.
 */
#include "comum/acesso/SenhaDesktopDialog.h"

#include "comum/acesso/OndrelAcesso.h"
#include "comum/digitos/CampoDeDigitos.h"
#include "comum/texto/OndrelTexto.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace OndrelAcesso {

namespace {
// Twenty-five seconds, also restored when usarEsperaMs receives zero or a negative number.
constexpr int kEsperaPadraoMs = 25000;
int &esperaConfigurada()
{
    static int ms = kEsperaPadraoMs;
    return ms;
}
const char *const kCaminhoSolicitar = "/v1/consultorio/senha/solicitar";
const char *const kCaminhoConfirmar = "/v1/consultorio/senha/confirmar";
const char *const kCaminhoConcluir = "/v1/consultorio/senha/concluir";

// The text is rendered as HTML, so callers must escape plain values before putting them in.
QLabel *rotulo(const QString &html, QWidget *pai)
{
    auto *l = new QLabel(html, pai);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    return l;
}
} // namespace

int SenhaDesktopDialog::esperaMs() { return esperaConfigurada(); }

// Shared by the dialogs of the whole process; chamar reads it when it starts waiting, so a wait
// already running keeps its old limit.
void SenhaDesktopDialog::usarEsperaMs(int ms) { esperaConfigurada() = ms > 0 ? ms : kEsperaPadraoMs; }

// Blocks until the dialog closes and returns true only when the new password was stored.
bool SenhaDesktopDialog::redefinir(QWidget *parent, const QString &login)
{
    const Produto &p = produto();
    // Both hooks are required before starting, so the user does not get through the e-mail steps
    // to find that nothing can be stored.
    if (!p.chamarApi || !p.definirCredenciais) {
        OndrelTexto::informar(parent, QStringLiteral("Esqueci minha senha"),
                                 QStringLiteral("Recurso não configurado neste programa. ") + p.suporte);
        return false;
    }
    if (login.trimmed().isEmpty()) {
        OndrelTexto::informar(parent, QStringLiteral("Esqueci minha senha"),
                                 QStringLiteral("Digite primeiro o seu login: a senha nova vale só para ele."));
        return false;
    }
    SenhaDesktopDialog d(parent, login.trimmed());
    d.exec();
    return d.concluido;
}

SenhaDesktopDialog::SenhaDesktopDialog(QWidget *parent, const QString &loginFixo)
    : QDialog(parent), login(loginFixo)
{
    montar();
}

void SenhaDesktopDialog::montar()
{
    const Produto &p = produto();
    setWindowTitle(QStringLiteral("Esqueci minha senha"));
    setModal(true);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    // The order of the addWidget calls below gives the indexes that irPara uses through Pagina:
    // request, code, new password. Moving a page means changing both.
    paginas = new QStackedWidget(this);
    layout->addWidget(paginas);

    // Pedido
    auto *pedido = new QWidget(paginas);
    auto *lp = new QVBoxLayout(pedido);
    lp->addWidget(rotulo(QStringLiteral("Vamos enviar um <b>código de 6 números</b> para o e-mail %1 (o mesmo do cadastro no "
                                        "servidor). Ele vale 10 minutos.")
                             .arg(p.origemDoEmail.toHtmlEscaped()),
                         pedido));
    lp->addWidget(rotulo(textoDoAviso(), pedido));
    botaoEnviar = new QPushButton(QStringLiteral("Enviar o código"), pedido);
    lp->addWidget(botaoEnviar);
    paginas->addWidget(pedido);

    // Código
    auto *codigo = new QWidget(paginas);
    auto *lc = new QVBoxLayout(codigo);
    textoDoCodigo = rotulo(QString(), codigo);
    lc->addWidget(textoDoCodigo);
    auto *fc = new QFormLayout;
    campoCodigo = new QLineEdit(codigo);
    campoCodigo->setObjectName(QStringLiteral("campoCodigo"));
    campoCodigo->setMaxLength(6);
    // Só os 6 números, guardados onde se digita (a máscara, clicada no meio, escrevia por cima e perdia números)
    OndrelDigitos::usarNoCampo(campoCodigo, 6);
    campoCodigo->setPlaceholderText(QStringLiteral("6 números"));
    fc->addRow(QStringLiteral("Código:"), campoCodigo);
    lc->addLayout(fc);
    botaoConfirmar = new QPushButton(QStringLiteral("Confirmar o código"), codigo);
    botaoReenviar = new QPushButton(QStringLiteral("Enviar um código novo"), codigo);
    lc->addWidget(botaoConfirmar);
    lc->addWidget(botaoReenviar);
    paginas->addWidget(codigo);

    // Senha nova
    auto *nova = new QWidget(paginas);
    auto *ln = new QVBoxLayout(nova);
    ln->addWidget(rotulo(QStringLiteral("Código confirmado. Defina o login e a <b>nova senha de acesso ao programa</b>."), nova));
    ln->addWidget(rotulo(textoDoAviso(), nova));
    auto *fn = new QFormLayout;
    campoLogin = new QLineEdit(login, nova);
    campoLogin->setObjectName(QStringLiteral("campoLogin"));
    // The reset applies to the login given to redefinir, so it is shown here but cannot be
    // changed.
    campoLogin->setReadOnly(true);
    campoSenha = new QLineEdit(nova);
    campoSenha->setObjectName(QStringLiteral("campoSenha"));
    campoSenha->setEchoMode(QLineEdit::Password);
    campoConfirmar = new QLineEdit(nova);
    campoConfirmar->setObjectName(QStringLiteral("campoConfirmar"));
    campoConfirmar->setEchoMode(QLineEdit::Password);
    fn->addRow(QStringLiteral("Login:"), campoLogin);
    fn->addRow(QStringLiteral("Nova senha:"), campoSenha);
    fn->addRow(QStringLiteral("Confirmar a senha:"), campoConfirmar);
    ln->addLayout(fn);
    botaoRedefinir = new QPushButton(QStringLiteral("Redefinir a senha"), nova);
    ln->addWidget(botaoRedefinir);
    paginas->addWidget(nova);

    erro = new QLabel(this);
    erro->setObjectName(QStringLiteral("erro"));
    erro->setStyleSheet(QStringLiteral("color: #C0392B;"));
    erro->setWordWrap(true);
    erro->hide();
    layout->addWidget(erro);

    auto *linha = new QHBoxLayout;
    linha->addStretch();
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setAutoDefault(false);
    linha->addWidget(cancelar);
    layout->addLayout(linha);

    // Enter chega ao botão padrão da página: "Confirmar o código" no código, "Redefinir a senha" na senha nova
    for (QPushButton *b : {botaoEnviar, botaoConfirmar, botaoReenviar, botaoRedefinir})
        b->setAutoDefault(false);
    connect(botaoEnviar, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    connect(botaoReenviar, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    connect(botaoConfirmar, &QPushButton::clicked, this, &SenhaDesktopDialog::confirmar);
    connect(botaoRedefinir, &QPushButton::clicked, this, &SenhaDesktopDialog::concluir);
    connect(cancelar, &QPushButton::clicked, this, &SenhaDesktopDialog::reject);

    // Comes last because irPara touches the pages, the error line and the buttons created above.
    irPara(Pedido, QString());
}

// The product's own notice is used as HTML, just as it comes. The fallback escapes the product
// name because it goes into the same kind of label.
QString SenhaDesktopDialog::textoDoAviso() const
{
    const Produto &p = produto();
    if (!p.avisoDaRedefinicao.isEmpty())
        return p.avisoDaRedefinicao;
    return QStringLiteral("Isto redefine a senha de <b>acesso ao %1</b> neste computador. Os seus dados não mudam.")
        .arg(p.nome.toHtmlEscaped());
}

void SenhaDesktopDialog::irPara(Pagina pagina, const QString &mensagem)
{
    paginas->setCurrentIndex(pagina);
    OndrelTexto::rotulo(erro, mensagem);
    erro->setVisible(!mensagem.isEmpty());
    QPushButton *padrao = pagina == Pedido ? botaoEnviar : pagina == Codigo ? botaoConfirmar : botaoRedefinir;
    // Making this button the default takes that role from the previous page's button, so Enter
    // follows the visible page.
    padrao->setDefault(true);
    // Entering the code page empties the field, so digits of an earlier code do not mix with the
    // new one.
    if (pagina == Codigo) {
        campoCodigo->clear();
        campoCodigo->setFocus();
    } else if (pagina == NovaSenha) {
        campoSenha->setFocus();
    }
    adjustSize();
}

// Calls must come in pairs, because Qt stacks override cursors and one missing restore leaves the
// wait cursor on. The Cancel button lies outside the pages and stays enabled; reject() is what
// ignores it during a call.
void SenhaDesktopDialog::ocupado(bool sim)
{
    chamando = sim;
    paginas->setEnabled(!sim);
    if (sim)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Makes the asynchronous hook look synchronous. Returns the status given by the hook, or 0 when
// nothing came in time, in which case resposta is left untouched.
int SenhaDesktopDialog::chamar(const QString &caminho, const QJsonObject &pedido, QJsonObject *resposta)
{
    struct Volta
    {
        bool veio = false;
        int status = 0;
        QJsonObject resposta;
    };
    // Held by a shared pointer because the callback may outlive this call: a late answer must not
    // write to a stack variable that is gone.
    auto volta = std::make_shared<Volta>();
    QEventLoop laco;
    // The callback carries its own copy of this pointer, which turns null when the loop is
    // destroyed on return. That is how a late answer gets ignored; a second answer is stopped by
    // veio.
    QPointer<QEventLoop> guarda(&laco);
    produto().chamarApi(&rede, caminho, pedido, [volta, guarda](int status, const QJsonObject &r) {
        if (!guarda || volta->veio)
            return;
        volta->veio = true;
        volta->status = status;
        volta->resposta = r;
        guarda->quit();
    });
    // The hook may answer before returning. Its quit() would then have hit a loop not yet running,
    // and exec() would wait for the whole time limit.
    if (!volta->veio) {
        // With the loop as context, the pending timeout is dropped once the loop is destroyed.
        QTimer::singleShot(esperaConfigurada(), &laco, &QEventLoop::quit);
        laco.exec();
    }
    // Uma resposta que chega depois da espera não vale mais
    guarda.clear();
    if (!volta->veio)
        return 0;
    if (resposta)
        *resposta = volta->resposta;
    return volta->status;
}

// The first match wins: no answer, the server's own text, a 404 without text, then the caller's
// fallback. A 500 with an empty "mensagem" therefore shows the fallback with its error number.
QString SenhaDesktopDialog::mensagemDoServidor(int status, const QJsonObject &resposta, const QString &padrao) const
{
    if (status == 0)
        return QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo.");
    const QString mensagem = resposta.value(QStringLiteral("mensagem")).toString().trimmed();
    if (!mensagem.isEmpty())
        return mensagem;
    if (status == 404)
        return QStringLiteral("O servidor do %1 ainda não tem a redefinição da senha. ").arg(produto().nome) + produto().suporte;
    return padrao;
}

void SenhaDesktopDialog::solicitar()
{
    // Waiting in chamar keeps delivering events, so a slot could start again before the first call
    // has finished.
    if (chamando)
        return;
    ocupado(true);
    QJsonObject r;
    const int status = chamar(QLatin1String(kCaminhoSolicitar), QJsonObject(), &r);
    ocupado(false);
    if (status == 200) {
        // A new code starts the confirmation over, so an authorisation from an earlier one is
        // dropped.
        autorizacao.clear();
        textoDoCodigo->setText(QStringLiteral("Enviamos um código para <b>%1</b>.<br>Digite-o abaixo (vale 10 minutos; são 5 "
                                              "tentativas).")
                                   .arg(r.value(QStringLiteral("email_mascarado")).toString().toHtmlEscaped()));
        irPara(Codigo, QString());
        return;
    }
    // The resend button uses this slot too, so a failed resend also returns to the first page.
    irPara(Pedido, mensagemDoServidor(status, r,
                                      QStringLiteral("Não foi possível enviar o código (erro %1). Tente de novo.").arg(status)));
}

void SenhaDesktopDialog::confirmar()
{
    if (chamando)
        return;
    const QString codigo = campoCodigo->text().trimmed();
    // The length alone is not enough: "12 456" has six characters but one is a blank.
    if (codigo.size() != 6 || codigo.contains(QLatin1Char('_')) || codigo.contains(QLatin1Char(' '))) {
        erro->setText(QStringLiteral("Digite os 6 números do código."));
        erro->show();
        return;
    }
    ocupado(true);
    QJsonObject r;
    const int status = chamar(QLatin1String(kCaminhoConfirmar), QJsonObject{{QStringLiteral("codigo"), codigo}}, &r);
    ocupado(false);
    const QString recebida = r.value(QStringLiteral("autorizacao")).toString();
    // A 200 without an authorisation is treated as a failure, since the last step could not go on
    // without it.
    if (status == 200 && !recebida.isEmpty()) {
        autorizacao = recebida;
        irPara(NovaSenha, QString());
        return;
    }
    const QString mensagem =
        mensagemDoServidor(status, r, QStringLiteral("Não foi possível confirmar o código (erro %1).").arg(status));
    // For these answers a new code has to be requested, so the user goes back to the first page. A
    // 429 with another "erro" value, like the remaining failures, stays here for another try.
    if (status == 404 || status == 410
        || (status == 429 && r.value(QStringLiteral("erro")).toString() == QLatin1String("tentativas_esgotadas"))) {
        irPara(Pedido, mensagem);
        return;
    }
    OndrelTexto::rotulo(erro, mensagem);
    erro->show();
    campoCodigo->clear();
    campoCodigo->setFocus();
}

// The local checks come before the call, so an empty or mistyped password does not use up the
// authorisation.
void SenhaDesktopDialog::concluir()
{
    if (chamando)
        return;
    const QString senha = campoSenha->text();
    auto mostrar = [this](const QString &texto) {
        OndrelTexto::rotulo(erro, texto);
        erro->show();
    };
    if (login.isEmpty()) {
        mostrar(QStringLiteral("Informe o login."));
        return;
    }
    if (senha.isEmpty()) {
        mostrar(QStringLiteral("Informe a nova senha."));
        return;
    }
    if (senha != campoConfirmar->text()) {
        mostrar(QStringLiteral("A senha e a confirmação não coincidem."));
        return;
    }
    if (autorizacao.isEmpty()) {
        irPara(Pedido, QStringLiteral("A confirmação venceu. Peça um código novo."));
        return;
    }
    ocupado(true);
    QJsonObject r;
    const int status = chamar(QLatin1String(kCaminhoConcluir), QJsonObject{{QStringLiteral("autorizacao"), autorizacao}}, &r);
    ocupado(false);
    const Produto &p = produto();
    if (status == 200) {
        QString falha;
        // Stored only after the server has accepted. The authorisation is dropped whether or not
        // storing works, which is why a failure here sends the user back for a new code.
        const bool gravou = p.definirCredenciais(login, senha, &falha);
        autorizacao.clear();
        if (!gravou) {
            irPara(Pedido, QStringLiteral("O servidor confirmou, mas não foi possível gravar a senha neste computador:\n") + falha
                               + QStringLiteral("\n\nPeça um código novo e tente de novo."));
            return;
        }
        campoSenha->clear();
        campoConfirmar->clear();
        // This is the value redefinir returns, set before the message box and accept().
        concluido = true;
        QString texto = QStringLiteral("A senha de acesso ao %1 foi redefinida.").arg(p.nome);
        if (!p.textoAposRedefinir.isEmpty())
            texto += QStringLiteral("\n\n") + p.textoAposRedefinir;
        OndrelTexto::informar(this, QStringLiteral("Senha redefinida"), texto);
        accept();
        return;
    }
    // A 401 means the authorisation is no longer accepted, so it is dropped and the steps start
    // over. Other failures, a missing answer included, keep it and the typed password so the user
    // can press the button again.
    if (status == 401) {
        autorizacao.clear();
        irPara(Pedido, mensagemDoServidor(401, r, QStringLiteral("A confirmação venceu. Peça um código novo.")));
        return;
    }
    mostrar(mensagemDoServidor(status, r, QStringLiteral("Não foi possível concluir (erro %1). Tente de novo.").arg(status)));
}

// Cancel, Esc and closing the window come through here. They are ignored during a call because
// chamar is still waiting inside this dialog; otherwise the authorisation is forgotten before
// closing.
void SenhaDesktopDialog::reject()
{
    if (chamando)
        return;
    autorizacao.clear();
    QDialog::reject();
}

} // namespace OndrelAcesso
