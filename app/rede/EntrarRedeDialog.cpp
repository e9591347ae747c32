/*
 * Takes this computer into a network by one of two paths, both ending in accept(). On the first,
 * pedir() sends the typed ID and name, mostrarEspera() shows the code that came back and starts
 * the timer, and consultar() asks for the state at each tick until it is approved or
 * voltarAoInicio() frees the form again. On the second, entrarComSenha() sends a password or
 * recovery key, with no code to compare. Answers arrive in callbacks that hold a QPointer, because
 * the dialog may be gone by then.
 */
#include "rede/EntrarRedeDialog.h"

#include "backup/BackupCripto.h"
#include "comuns/TextoPuro.h"
#include "rede/SyncRede.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHostInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Rede");
const QString kTituloSenha = QStringLiteral("Entrar com a senha do backup");
} // namespace

EntrarRedeDialog::EntrarRedeDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Entrar na rede de uma imobiliária"));
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);

    auto *explicacao = new QLabel(
        QStringLiteral("Use quando a imobiliária <b>já usa o tarvelo em outro computador</b> e este vai trabalhar com os "
                       "<b>mesmos dados</b>.<br><br>1. Digite o <b>ID Sistema</b> (fica na barra de baixo do tarvelo do outro "
                       "computador) e um nome para este computador.<br>2. Aparece um <b>código de 6 números</b>.<br>3. No "
                       "outro computador aparece o pedido: confira se o código é o mesmo e clique em <b>Permitir</b>."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto *ficha = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("idSistema"));
    m_id->setPlaceholderText(QStringLiteral("Ex.: ABCD-1234-EF"));
    // The model in the placeholder has 12 characters with its hyphens, so it fits with two to
    // spare.
    m_id->setMaxLength(14);
    ficha->addRow(QStringLiteral("ID Sistema:"), m_id);
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("nomeComputador"));
    m_nome->setPlaceholderText(QStringLiteral("Ex.: Recepção, Vendedor, Notebook"));
    m_nome->setMaxLength(60);
    const QString nome = SyncRede::instancia().nomeDesteComputador();
    // A name already known to SyncRede wins; the host name is only the suggestion for a computer
    // without one.
    m_nome->setText(nome.isEmpty() ? QHostInfo::localHostName() : nome);
    ficha->addRow(QStringLiteral("Nome deste computador:"), m_nome);
    layout->addLayout(ficha);

    m_codigo = new QLabel(this);
    m_codigo->setObjectName(QStringLiteral("codigo"));
    m_codigo->setAlignment(Qt::AlignCenter);
    m_codigo->setStyleSheet(QStringLiteral("font-size: 34px; font-weight: 700; letter-spacing: 4px; padding: 10px;"));
    m_codigo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until mostrarEspera() has a code to show.
    m_codigo->hide();
    layout->addWidget(m_codigo);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    m_situacao->setWordWrap(true);
    m_situacao->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_situacao);

    m_linkSenha = new QPushButton(QStringLiteral("Nenhum computador da rede por perto? Entrar com a senha do backup"), this);
    m_linkSenha->setFlat(true);
    m_linkSenha->setCursor(Qt::PointingHandCursor);
    m_linkSenha->setStyleSheet(QStringLiteral(
        "QPushButton { color: palette(link); text-decoration: underline; border: none; background: transparent; }"));
    layout->addWidget(m_linkSenha, 0, Qt::AlignLeft);

    auto *botoes = new QDialogButtonBox(this);
    // The role only places the button. The box's accepted signal is not connected, so clicking
    // runs pedir() and leaves the dialog open.
    m_pedir = botoes->addButton(QStringLiteral("Pedir para entrar"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    m_espera = new QTimer(this);
    // Only the interval is set here; mostrarEspera() starts the timer, so nothing is asked before
    // a request exists.
    m_espera->setInterval(4000);

    connect(m_pedir, &QPushButton::clicked, this, &EntrarRedeDialog::pedir);
    connect(cancelar, &QPushButton::clicked, this, &EntrarRedeDialog::cancelar);
    connect(m_linkSenha, &QPushButton::clicked, this, &EntrarRedeDialog::entrarComSenha);
    connect(m_espera, &QTimer::timeout, this, &EntrarRedeDialog::consultar);
    // Fechado de qualquer jeito, o diálogo não consulta mais (o pedido fica, só o Cancelar o esquece)
    connect(this, &QDialog::finished, m_espera, &QTimer::stop);
}

void EntrarRedeDialog::pedir()
{
    // The ID is compared and sent without outer spaces and in capitals: " abcd-1234-ef " becomes
    // "ABCD-1234-EF".
    const QString id = m_id->text().trimmed().toUpper();
    const QString nome = m_nome->text().trimmed();
    // A first check of length only; whether the ID exists is for the answer to tell.
    if (id.size() < 6) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Digite o ID Sistema do outro computador."));
        return;
    }
    if (nome.isEmpty()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Dê um nome a este computador (ex.: Vendedor)."));
        return;
    }
    // Blocks a second click while the request is on its way; a failed answer enables the button
    // again.
    m_pedir->setEnabled(false);
    m_situacao->setText(QStringLiteral("Mandando o pedido..."));
    QPointer<EntrarRedeDialog> guarda(this);
    // The same text argument has two meanings: with ok it is the code to show, without ok it is
    // the error message.
    SyncRede::instancia().pedirEntrada(id, nome, [guarda](bool ok, const QString &texto) {
        if (!guarda)
            return;
        if (ok) {
            guarda->mostrarEspera(texto);
            return;
        }
        // The form is usable again before the message opens, and nothing touches the dialog after
        // it closes, so no second check of guarda is needed.
        guarda->m_pedir->setEnabled(true);
        guarda->m_situacao->clear();
        TextoPuro::avisar(guarda, kTitulo, texto);
    });
}

// Freezes the ID and the name, since the code on screen belongs to the request made with them.
// voltarAoInicio() undoes each of these steps, so a change here needs its pair there.
void EntrarRedeDialog::mostrarEspera(const QString &codigo)
{
    m_id->setEnabled(false);
    m_nome->setEnabled(false);
    m_pedir->hide();
    TextoPuro::rotulo(m_codigo, codigo);
    m_codigo->show();
    m_situacao->setText(
        QStringLiteral("⏳ Aguardando a aprovação no outro computador...\n(o pedido vale por 15 minutos)"));
    m_espera->start();
}

void EntrarRedeDialog::consultar()
{
    // A tick that comes before the last answer is dropped, so a slow server never has two queries
    // from this dialog at once. With an answer that takes 10 s, the ticks at 4 s and 8 s do
    // nothing.
    if (m_consultando)
        return;
    m_consultando = true;
    QPointer<EntrarRedeDialog> guarda(this);
    SyncRede::instancia().consultarPedido([guarda](SyncRede::EstadoPedido estado, const QString &mensagem) {
        if (!guarda)
            return;
        // Cleared before the switch, so every state, the failed one included, lets the next tick
        // ask again.
        guarda->m_consultando = false;
        switch (estado) {
        case SyncRede::Aguardando:
            // An empty message keeps the text already on screen.
            if (!mensagem.isEmpty())
                TextoPuro::rotulo(guarda->m_situacao, QStringLiteral("⏳ ") + mensagem);
            break;
        case SyncRede::Aprovado:
            // Stops before the message opens: the box runs its own event loop, and the timer would
            // go on asking behind it.
            guarda->m_espera->stop();
            TextoPuro::informar(guarda, kTitulo, mensagem);
            // Checked again because the dialog can be destroyed while the message is open.
            if (guarda)
                guarda->accept();
            break;
        case SyncRede::Recusado:
        case SyncRede::Expirado:
            // Refused and expired end the same way: the message is shown and the user can ask
            // again from the form.
            guarda->voltarAoInicio(mensagem);
            break;
        case SyncRede::FalhaNoPedido:
            // The timer is left running here, so the next tick is the new attempt.
            TextoPuro::rotulo(guarda->m_situacao, QStringLiteral("⚠ ") + mensagem + QStringLiteral("\n(tentando de novo...)"));
            break;
        }
    });
}

void EntrarRedeDialog::voltarAoInicio(const QString &mensagem)
{
    // The timer stops first, as the message below keeps the event loop alive and a tick could
    // bring another answer under it.
    m_espera->stop();
    QPointer<EntrarRedeDialog> guarda(this);
    TextoPuro::avisar(this, kTitulo, mensagem);
    if (!guarda)
        return;
    m_codigo->hide();
    m_id->setEnabled(true);
    m_nome->setEnabled(true);
    // The button was disabled by pedir() and hidden by mostrarEspera(), so it needs both calls to
    // come back.
    m_pedir->show();
    m_pedir->setEnabled(true);
    m_situacao->clear();
}

// Unlike closing the window, this also drops the request through SyncRede::cancelarPedido(), and
// it does so before reject() ends the dialog.
void EntrarRedeDialog::cancelar()
{
    m_espera->stop();
    SyncRede::cancelarPedido();
    reject();
}

void EntrarRedeDialog::entrarComSenha()
{
    const QString id = m_id->text().trimmed().toUpper();
    const QString nome = m_nome->text().trimmed();
    // The same two limits as in pedir(), joined in one message, because this path sends the ID and
    // the name too.
    if (id.size() < 6 || nome.isEmpty()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("Digite antes o ID Sistema e o nome deste computador."));
        return;
    }
    QPointer<EntrarRedeDialog> guarda(this);
    // True only on an explicit Yes. No is the default button, so pressing Enter without reading
    // does not take over the responsible role.
    const bool assumir =
        TextoPuro::perguntar(this, kTituloSenha,
                              QStringLiteral("O computador RESPONSÁVEL da rede foi perdido (roubado, quebrado)?\n\nSim: este "
                                             "passa a ser o responsável na hora (e daqui você tira o perdido da rede).\nNão: "
                                             "este só entra na rede."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
    if (!guarda)
        return;
    bool ok = false;
    const QString texto = QInputDialog::getText(this, kTituloSenha,
                                                QStringLiteral("Senha do backup na nuvem da imobiliária\n(ou a chave da folha "
                                                               "de recuperação):"),
                                                QLineEdit::Password, QString(), &ok);
    // Three ways out without sending anything: the dialog is gone, the user cancelled, or the text
    // is only spaces. The trim is just for this test and does not change the text.
    if (!guarda || !ok || texto.trimmed().isEmpty())
        return;
    // Uma chave de recuperação bem formada vai sem os espaços em volta; a senha vai como foi digitada
    const bool eChave = !BackupCripto::chaveRecuperacaoDeTexto(texto).isEmpty();
    const QString segredo = eChave ? texto.trimmed() : texto;

    if (m_situacao->text().isEmpty()) {
        m_linkSenha->setEnabled(false);
        m_pedir->setEnabled(false);
        m_situacao->setText(QStringLiteral("Entrando com a senha do backup..."));
    }
    // The third argument is true for a password and false for a recovery key, so it must agree
    // with how segredo was prepared above.
    SyncRede::instancia().entrarComSenha(id, nome, !eChave, segredo, assumir, [guarda](bool entrou, const QString &mensagem) {
        if (!guarda)
            return;
        guarda->m_situacao->clear();
        guarda->m_linkSenha->setEnabled(true);
        guarda->m_pedir->setEnabled(true);
        if (entrou) {
            TextoPuro::informar(guarda, kTitulo, mensagem);
            // The message may have outlived the dialog, so guarda is tested once more before
            // accept().
            if (guarda)
                guarda->accept();
        } else {
            TextoPuro::avisar(guarda, kTitulo, mensagem);
        }
    });
}
