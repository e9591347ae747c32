/*
 * Builds the window that switches automatic settlement on and off for one receiving account and
 * shows how the server sees it. The local record supplies the server number, which decides
 * everything: when it is empty the window shows the plain PIX state and asks the server nothing.
 * Otherwise consultar() fetches the account list, stores either the matching account or the error
 * in two fields, and mostrar() turns those fields into text and button visibility. ligar() and
 * desligar() change the state through the server, store or clear the number locally, and finish in
 * consultar(), so the screen is redrawn from fresh data.
 */
#include "recebimentos/BaixaAutomaticaDialog.h"

#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "recebimentos/CadastroContaDialog.h"
#include "recebimentos/CertificadoPublico.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/RecebimentosLocal.h"
#include "recebimentos/ApoioDasTelas.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using OndrelRecebimentos::textoDoId;

namespace {

const QString kTituloDesligar = QStringLiteral("Desligar a baixa automática");

// A situação da conta no serviço, em palavras
QString fraseDaSituacao(const QJsonObject &conta)
{
    // The status words are compared exactly. One that is not listed here falls through to the last
    // line and appears as the server sent it, so a new status shows up raw instead of vanishing.
    const QString status = conta.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("ativa")) {
        QString frase = QStringLiteral("✔ ativa: os PIX desta conta dão baixa sozinhos");
        // A missing or non-numeric field becomes 999, which keeps the expiry warning off instead
        // of reading as zero days. With 30 the warning appears; with 31 it does not.
        const int dias = conta.value(QStringLiteral("dias_para_vencer")).toInt(999);
        if (dias <= 30)
            frase += QStringLiteral(" (⚠ o certificado vence em %1)").arg(Fmt::contagem(dias, QStringLiteral("dia"), QStringLiteral("dias")));
        return frase;
    }
    if (status == QLatin1String("aguardando_equipe"))
        return QStringLiteral("⏳ em análise pela equipe do tarvelo (você recebe um e-mail quando for liberada)");
    if (status == QLatin1String("pendente_confirmacao"))
        return QStringLiteral("✉ falta digitar o código que chegou por e-mail");
    if (status == QLatin1String("com_erro")) {
        // The server's text is joined in unescaped. The caller escapes the whole sentence before
        // it goes into a rich text label.
        const QString erro = conta.value(QStringLiteral("ultimo_erro")).toString();
        return erro.isEmpty() ? QStringLiteral("❌ com erro") : QStringLiteral("❌ com erro: ") + erro;
    }
    if (status == QLatin1String("encerrando"))
        return QStringLiteral("encerrando (as cobranças antigas ainda são acompanhadas)");
    if (status == QLatin1String("desativada"))
        return QStringLiteral("desativada");
    if (status == QLatin1String("sem_credencial"))
        return QStringLiteral("sem certificado");
    return status;
}

// Serves both the account and its nested "pendente" object, which carry the same status field. An
// empty object gives false, so callers need not test for presence first.
bool statusPendente(const QJsonObject &o)
{
    return o.value(QStringLiteral("status")).toString() == QLatin1String("pendente_confirmacao");
}

} // namespace

// The network manager is a child of the dialog and is destroyed with it. The callbacks passed
// along with it hold a QPointer to the dialog and test it before touching any member.
BaixaAutomaticaDialog::BaixaAutomaticaDialog(int idConta, QWidget *parent)
    : QDialog(parent), m_idConta(idConta), m_rede(new QNetworkAccessManager(this))
{
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    setWindowTitle(QStringLiteral("Baixa automática: ") + (conta.nome.isEmpty() ? QStringLiteral("conta") : conta.nome));

    auto *lay = new QVBoxLayout(this);
    // Ties the minimum size of the window to its contents, so the wrapped texts are not squeezed
    // when mostrar() changes them.
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *explica = new QLabel(
        QStringLiteral(
            "Com a baixa automática, a cobrança do aviso é criada <b>no banco</b> (o PIX com o botão \"Pagar com PIX\") "
            "e, quando a pessoa paga, o pagamento <b>entra sozinho</b> em Cobranças, sem precisar clicar em Receber."
            "<br><br><b>Antes, no banco da conta</b> (hoje o Sicoob): libere a <b>API PIX</b> e crie o aplicativo só "
            "com os escopos cob.read, cob.write, pix.read, webhook.read e webhook.write (nunca pix.write). O banco pede "
            "o <b>certificado público</b> do titular: use o botão \"Extrair o certificado público\" abaixo.<br><br>"
            "Depois, <b>Ligar no banco</b>: o client_id do aplicativo, a chave PIX e o certificado A1 (.pfx) do "
            "titular (num condomínio, o e-CNPJ do condomínio). Cada conta nova passa pela <b>análise da equipe</b> do "
            "tarvelo."),
        this);
    explica->setObjectName(QStringLiteral("explicacao"));
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    explica->setMinimumWidth(620);
    lay->addWidget(explica);

    auto *linhaAmbiente = new QHBoxLayout;
    linhaAmbiente->addWidget(new QLabel(QStringLiteral("Ambiente:"), this));
    m_ambiente = new QComboBox(this);
    m_ambiente->setObjectName(QStringLiteral("ambiente"));
    m_ambiente->addItem(QStringLiteral("Produção (dinheiro de verdade)"), QStringLiteral("producao"));
    m_ambiente->addItem(QStringLiteral("Teste (sandbox do banco)"), QStringLiteral("sandbox"));
    m_ambiente->setToolTip(QStringLiteral("O teste só é liberado no cadastro de teste da Ondrel Tec"));
    // Item 1 is the sandbox and item 0 is production, so whatever value is not "sandbox" shows as
    // production. Keep the order of the two addItem calls in step with this index, which is used
    // again when a change of environment fails. Setting it before the connect below means that
    // opening the window does not save the environment.
    m_ambiente->setCurrentIndex(RecebimentosLocal::ambienteEmUso() == QLatin1String("sandbox") ? 1 : 0);
    linhaAmbiente->addWidget(m_ambiente);
    linhaAmbiente->addStretch();
    lay->addLayout(linhaAmbiente);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // This label interprets HTML, so names, documents and messages must be escaped before they are
    // placed in it; mostrar() does that for each piece.
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setWordWrap(true);
    m_situacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(m_situacao);

    auto *botoes = new QHBoxLayout;
    m_ligar = new QPushButton(QStringLiteral("Ligar no banco..."), this);
    m_codigo = new QPushButton(QStringLiteral("Digitar o código"), this);
    m_desligar = new QPushButton(QStringLiteral("Desligar"), this);
    auto *extrair = new QPushButton(QStringLiteral("Extrair o certificado público..."), this);
    extrair->setToolTip(QStringLiteral("O portal do banco pede só a parte pública do certificado do titular. A senha e a "
                                       "chave privada não saem deste computador."));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *b : {m_ligar, m_codigo, m_desligar, extrair})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(fechar);
    lay->addLayout(botoes);

    // Depois de o combo ter o seu item: a troca vale para o programa todo e repete a consulta
    connect(m_ambiente, &QComboBox::currentIndexChanged, this, [this](int) {
        QString erro;
        if (!RecebimentosLocal::gravarAmbiente(m_ambiente->currentData().toString(), &erro)) {
            // A escolha não ficou: a caixa volta ao ambiente que o programa continua usando
            const QSignalBlocker bloqueio(m_ambiente);
            // The blocker above keeps this reset from firing the same handler again, which would
            // try to save once more and consult twice.
            m_ambiente->setCurrentIndex(RecebimentosLocal::ambienteEmUso() == QLatin1String("sandbox") ? 1 : 0);
            TextoPuro::avisar(this, windowTitle(), QStringLiteral("Não foi possível trocar o ambiente:\n") + erro);
        }
        // Runs after a failure too. In that case the environment in use has not changed, and the
        // query simply refreshes the state.
        consultar();
    });
    connect(m_ligar, &QPushButton::clicked, this, [this] { ligar(false); });
    connect(m_codigo, &QPushButton::clicked, this, [this] { ligar(true); });
    connect(m_desligar, &QPushButton::clicked, this, &BaixaAutomaticaDialog::desligar);
    connect(extrair, &QPushButton::clicked, this, [this] { CertificadoPublico::exportar(this); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // Must come last: for an account without a number, consultar() calls mostrar() right away, and
    // that touches the label and the buttons created above.
    consultar();
}

// Asks the server about the account and hands over to mostrar(). Both result fields are emptied
// first, so an answer from an earlier query or environment cannot be mistaken for the current one.
void BaixaAutomaticaDialog::consultar()
{
    m_contaNoServidor = QJsonObject();
    m_erroDaConsulta.clear();
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    // Without a server number there is nothing to look up, and mostrar() draws the unconnected
    // state with no network call.
    if (conta.contaServidor.isEmpty()) {
        mostrar();
        return;
    }
    m_situacao->setText(QStringLiteral("Consultando o servidor..."));
    // The answer arrives later, when the dialog may already have been destroyed. The QPointer then
    // reads as null and the callback leaves without touching members.
    QPointer<BaixaAutomaticaDialog> eu(this);
    // The number is copied so that the answer is compared with the one that was asked about, even
    // if the local record changes in the meantime.
    const QString contaServidor = conta.contaServidor;
    OndrelRecebimentos::listarContas(
        m_rede, RecebimentosLocal::ambienteEmUso(), [eu, contaServidor](const OndrelRecebimentos::Resultado &r) {
            if (!eu)
                return;
            if (r.ok) {
                // The reply lists accounts and the right one is picked here by number. If none
                // matches, m_contaNoServidor stays empty with no error set, which mostrar()
                // reports as not found in this environment.
                const QJsonArray contas = r.json.value(QStringLiteral("contas")).toArray();
                for (const QJsonValue &v : contas) {
                    const QJsonObject c = v.toObject();
                    if (textoDoId(c.value(QStringLiteral("conta_id"))) == contaServidor)
                        eu->m_contaNoServidor = c;
                }
            } else {
                eu->m_erroDaConsulta = r.mensagem;
            }
            eu->mostrar();
        });
}

void BaixaAutomaticaDialog::mostrar()
{
    // The record is read again on each call because ligar() and desligar() may just have changed
    // the number.
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    const QString numero = conta.contaServidor.toHtmlEscaped();
    const bool ligada = !conta.contaServidor.isEmpty();

    // The order of the tests matters. A failed query also leaves m_contaNoServidor empty, so the
    // error has to be tested before the empty object; otherwise a network failure would be
    // reported as an account missing from the server.
    QString texto;
    if (!ligada)
        texto = QStringLiteral("<b>Ainda não ligada.</b> Até ligar, esta conta funciona como PIX simples (a chave dela vai "
                               "no aviso, e a baixa é feita à mão em Cobranças).");
    else if (!m_erroDaConsulta.isEmpty())
        texto = QStringLiteral("Ligada (conta nº %1 no servidor). Não consegui consultar a situação agora: %2")
                    .arg(numero, TextoPuro::escapar(m_erroDaConsulta));
    else if (m_contaNoServidor.isEmpty())
        texto = QStringLiteral("Ligada (conta nº %1), mas o servidor não a encontrou neste ambiente. Confira o ambiente "
                               "acima, ou ligue de novo.")
                    .arg(numero);
    else {
        texto = QStringLiteral("<b>") + fraseDaSituacao(m_contaNoServidor).toHtmlEscaped() + QStringLiteral("</b>")
                + QStringLiteral(" — conta nº %1").arg(numero);
        const QString titular = m_contaNoServidor.value(QStringLiteral("titular")).toString();
        const QString documento = m_contaNoServidor.value(QStringLiteral("documento")).toString();
        // The document is shown only next to a holder's name, so a reply without "titular" adds
        // neither.
        if (!titular.isEmpty()) {
            texto += QStringLiteral("<br>Titular: ") + titular.toHtmlEscaped();
            if (!documento.isEmpty())
                texto += QStringLiteral(" (") + documento.toHtmlEscaped() + QLatin1Char(')');
        }
        // An account can carry a second, pending registration while its certificate is being
        // replaced. Its own status then stays as it was, for example "ativa", and this line tells
        // that a code is still awaited.
        const QJsonValue pendente = m_contaNoServidor.value(QStringLiteral("pendente"));
        if (pendente.isObject() && statusPendente(pendente.toObject()))
            texto += QStringLiteral("<br>Troca de certificado em andamento: falta o código do e-mail.");
    }
    m_situacao->setText(texto);

    m_ligar->setText(ligada ? QStringLiteral("Trocar certificado...") : QStringLiteral("Ligar no banco..."));
    // The code button appears when the account itself or its pending replacement awaits the code.
    // An account that is "ativa" with a "pendente" in "pendente_confirmacao" passes through the
    // second test. A missing "pendente" becomes an empty object and counts as no.
    m_codigo->setVisible(ligada
                         && (statusPendente(m_contaNoServidor)
                             || statusPendente(m_contaNoServidor.value(QStringLiteral("pendente")).toObject())));
    m_desligar->setVisible(ligada);
    // The texts and visible buttons differ a lot between states, so the window is fitted again
    // after each redraw.
    adjustSize();
}

// Opens the registration dialog, either complete or only at the code step, and stores the number
// the server gave.
void BaixaAutomaticaDialog::ligar(bool soCodigo)
{
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    // The key is demanded only for a full registration, which sends it to the bank. Typing the
    // code uses just the account number, so that path goes ahead without a key.
    if (!soCodigo && conta.pixChave.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Baixa automática"),
                                 QStringLiteral("Preencha antes a chave PIX desta conta (Alterar...): a cobrança no banco "
                                                "usa a mesma chave.\n\nDe preferência, uma chave aleatória criada só "
                                                "para o tarvelo."));
        return;
    }
    QString novo;
    {
        // The existing number goes along, so a certificate swap refers to the same account; it is
        // empty on the first connection.
        CadastroContaDialog cadastro(m_rede, RecebimentosLocal::ambienteEmUso(), conta.contaServidor, false, apelido(),
                                     conta.pixChave, conta.pixTipo, soCodigo, this);
        // The result of exec() is not used. The server may have assigned a number even if the
        // person closes the dialog before confirming the code, so what counts is contaId(), read
        // while the dialog still exists.
        cadastro.exec();
        novo = cadastro.contaId();
    }
    // An empty number means nothing was registered, and an unchanged one is already stored, so
    // neither causes a write.
    if (!novo.isEmpty() && novo != conta.contaServidor) {
        QString erro;
        // Sem o número gravado, o código e o "Desligar" desta conta não acham a conta no serviço: quem usa anota
        if (!gravarContaServidor(m_idConta, novo, &erro))
            TextoPuro::avisar(
                this, QStringLiteral("Baixa automática"),
                QStringLiteral("A conta foi cadastrada no servidor com o nº %1, mas esse número não foi gravado neste "
                               "computador:\n\n%2\n\nAnote o nº %1 e fale com o suporte: sem ele, o código e o "
                               "\"Desligar\" não acham esta conta no servidor.")
                    .arg(novo, erro));
    }
    // Also runs after the dialog is just closed, since an upload or a code may have changed the
    // status on the server.
    consultar();
}

void BaixaAutomaticaDialog::desligar()
{
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    if (conta.contaServidor.isEmpty())
        return;
    // "No" is the default button, so a hasty Enter does not switch the account off.
    const auto resposta = TextoPuro::perguntar(
        this, kTituloDesligar,
        QStringLiteral("Desligar a baixa automática da conta \"%1\"?\n\nAs cobranças em aberto continuam sendo "
                       "acompanhadas até vencerem. A conta continua na lista, com o PIX simples (a chave dela).")
            .arg(conta.nome),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    // Stays off until the answer arrives, so a second click cannot send the request twice. The
    // callback turns it back on whether it succeeded or failed.
    m_desligar->setEnabled(false);
    QPointer<BaixaAutomaticaDialog> eu(this);
    const int idConta = m_idConta;
    OndrelRecebimentos::desativarConta(m_rede, conta.contaServidor, [eu, idConta](const OndrelRecebimentos::Resultado &r) {
        if (!eu)
            return;
        eu->m_desligar->setEnabled(true);
        // An account the server already reports as switched off counts as success: all that
        // remains is to clear the number here. Stopping at that error would leave the local record
        // connected with no way to undo it from this window.
        if (!r.ok && r.erro != QLatin1String("conta_ja_desativada")) {
            TextoPuro::avisar(eu, kTituloDesligar, r.mensagem);
            return;
        }
        QString erro;
        // The number is cleared only after the server has agreed, because it is what identifies
        // the account in a new attempt. After a refusal it stays stored and the button can be used
        // again.
        if (!gravarContaServidor(idConta, QString(), &erro)) {
            TextoPuro::avisar(eu, kTituloDesligar,
                                    QStringLiteral("A baixa automática foi desligada no servidor, mas esta conta não foi "
                                                   "atualizada neste computador:\n\n%1")
                                        .arg(erro));
            // The dialog may have been destroyed while the message was open, so the pointer is
            // tested again before the last call.
            if (!eu)
                return;
        }
        // With the number cleared this goes straight to the unconnected state. If the local write
        // failed, the old number is still there and the server is asked again.
        eu->consultar();
    });
}

// Chooses the name sent with the registration: the group's name if there is one, otherwise one
// built from the account's name. Either is cut to 40 characters.
QString BaixaAutomaticaDialog::apelido() const
{
    const ContasRecebimento::Conta conta = ContasRecebimento::porId(m_idConta);
    if (conta.idGrupo > 0) {
        const QString grupo = ContasRecebimento::nomeDoGrupo(conta.idGrupo).trimmed();
        // A group whose name is empty or only spaces is ignored, and the name is then built from
        // the account.
        if (!grupo.isEmpty())
            return grupo.left(40);
    }
    if (conta.nome.isEmpty())
        return QStringLiteral("Aluguéis");
    // The prefix takes 11 of the 40 characters, so at most the first 29 of the account's name
    // remain.
    return (QStringLiteral("Aluguéis - ") + conta.nome).left(40);
}

// Static, so the callback in desligar() can store the result using only the account id it
// captured.
bool BaixaAutomaticaDialog::gravarContaServidor(int idConta, const QString &contaServidor, QString *erro)
{
    return ContasRecebimento::gravarContaServidor(idConta, contaServidor, erro);
}
