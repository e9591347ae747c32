/*
 * Builds the dialog that hands a person a portal link, and offers it to other screens through two
 * free functions. The dialog's state is the pair m_pessoa and m_contrato: predefinir fills it from
 * the caller, escolher from the user's pick, and trocarPapel clears it. When the person changes,
 * atualizarAcessos rereads that person's accesses and from them sets the status text and the
 * revoke button. darAcesso and revogar pass the state to Chamados and finish in callbacks, so both
 * hold the dialog through a QPointer.
 */
#include "chamados/ChamadosTela.h"

#include "chamados/Chamados.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/EscolherPessoa.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

AcessoPortalDialog::AcessoPortalDialog(QWidget *pai)
    : QDialog(pai)
{
    setWindowTitle(QStringLiteral("Acesso ao portal"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto *intro = new QLabel(
        QStringLiteral("O <b>inquilino</b> recebe um link pessoal para abrir chamados de conserto pelo celular, com fotos, e "
                       "acompanhar o andamento. O <b>proprietário</b> recebe um link para autorizar (ou não) os consertos que "
                       "você pedir. O link vai por e-mail (ou WhatsApp) e vale 12 meses; dar o acesso de novo troca o link."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    // Word wrap lets a label shrink to a narrow, very tall column; the minimum width keeps the
    // introduction readable.
    intro->setMinimumWidth(460);
    layout->addWidget(intro);

    m_inquilino = new QRadioButton(QStringLiteral("Inquilino de um imóvel (escolha o imóvel)"), this);
    m_proprietario = new QRadioButton(QStringLiteral("Proprietário (escolha a pessoa)"), this);
    // Checked before the toggled connection further down exists. Otherwise trocarPapel would run
    // here and use m_nome and m_situacao, which are still null.
    m_inquilino->setChecked(true);
    layout->addWidget(m_inquilino);
    layout->addWidget(m_proprietario);

    auto *linhaPessoa = new QHBoxLayout;
    m_nome = new QLabel(QStringLiteral("(ninguém escolhido)"), this);
    m_nome->setObjectName(QStringLiteral("pessoaDoAcesso"));
    // The name comes from stored data, so it is shown literally even if it contains characters
    // that look like markup.
    m_nome->setTextFormat(Qt::PlainText);
    auto *btEscolher = new QPushButton(QStringLiteral("Escolher..."), this);
    linhaPessoa->addWidget(m_nome, 1);
    linhaPessoa->addWidget(btEscolher);
    layout->addLayout(linhaPessoa);

    m_envio = new QComboBox(this);
    // The second argument is the value darAcesso passes to Chamados::criarAcesso. The label can be
    // reworded freely, but the value is part of that call.
    m_envio->addItem(QStringLiteral("Mandar o link por e-mail"), QStringLiteral("email"));
    m_envio->addItem(QStringLiteral("Mandar o link pelo WhatsApp"), QStringLiteral("whatsapp"));
    m_envio->addItem(QStringLiteral("Não mandar: vou copiar e mandar eu mesmo"), QStringLiteral("nenhum"));
    layout->addWidget(m_envio);

    auto *linhaLink = new QHBoxLayout;
    m_link = new QLineEdit(this);
    m_link->setReadOnly(true);
    m_link->setPlaceholderText(QStringLiteral("o link aparece aqui"));
    m_copiar = new QPushButton(QStringLiteral("Copiar o link"), this);
    m_copiar->setEnabled(false);
    linhaLink->addWidget(m_link, 1);
    linhaLink->addWidget(m_copiar);
    layout->addLayout(linhaLink);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("acessosAtivos"));
    m_situacao->setWordWrap(true);
    layout->addWidget(m_situacao);

    auto *botoes = new QHBoxLayout;
    m_revogar = new QPushButton(QStringLiteral("Revogar o acesso desta pessoa"), this);
    m_revogar->setEnabled(false);
    m_dar = new QPushButton(QStringLiteral("Dar o acesso"), this);
    auto *btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(m_revogar);
    botoes->addStretch(1);
    botoes->addWidget(m_dar);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);

    // The two radio buttons share a parent and exclude each other, so switching either way toggles
    // m_inquilino once. One connection therefore covers both directions.
    connect(m_inquilino, &QRadioButton::toggled, this, [this](bool) { trocarPapel(); });
    connect(btEscolher, &QPushButton::clicked, this, &AcessoPortalDialog::escolher);
    connect(m_copiar, &QPushButton::clicked, this, [this]() { QApplication::clipboard()->setText(m_link->text()); });
    connect(m_revogar, &QPushButton::clicked, this, &AcessoPortalDialog::revogar);
    connect(m_dar, &QPushButton::clicked, this, &AcessoPortalDialog::darAcesso);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Presets the person for a caller that already knows who it is. With an id of 0 or less it changes
// nothing, and the dialog opens with nobody chosen and the tenant role checked.
void AcessoPortalDialog::predefinir(int idPessoa, int idContrato, bool comoInquilino)
{
    if (idPessoa <= 0)
        return;
    m_pessoa = idPessoa;
    // A contract goes with the tenant role only; for an owner it is stored as 0, as escolher does.
    m_contrato = comoInquilino ? idContrato : 0;
    {
        // Without the blockers, changing the role would fire toggled, and trocarPapel would reset
        // to 0 the person and contract stored just above.
        const QSignalBlocker b1(m_inquilino);
        const QSignalBlocker b2(m_proprietario);
        m_inquilino->setChecked(comoInquilino);
        // For an owner this is the call that makes the switch: Qt refuses to uncheck the checked
        // button of an exclusive group, so the line before has no effect until this one checks the
        // other button.
        m_proprietario->setChecked(!comoInquilino);
    }
    m_nome->setText(EscolherPessoa::nomeComDocumento(idPessoa));
    atualizarAcessos();
}

// Rebuilds the status text from the accesses that are not revoked. With no person, or no such
// access, the text becomes empty and the revoke button is disabled, so a click on it implies a
// person with something to revoke.
void AcessoPortalDialog::atualizarAcessos()
{
    QStringList linhas;
    if (m_pessoa > 0)
        for (const Chamados::AcessoPortal &a : Chamados::acessosDaPessoa(m_pessoa)) {
            if (a.revogado)
                continue;
            // The stored ISO instant is converted to local time before the day is taken. For
            // example, 2030-01-01T01:00:00.000Z shows as 31/12/2029 on a machine three hours
            // behind UTC.
            const QDateTime expira = QDateTime::fromString(a.expira_em, Qt::ISODateWithMs).toLocalTime();
            linhas << QStringLiteral("%1 ativo (vale até %2)")
                          .arg(a.papel == QLatin1String("locador") ? QStringLiteral("Acesso de proprietário")
                                                                   : QStringLiteral("Acesso de inquilino"),
                               expira.toString(QStringLiteral("dd/MM/yyyy")));
        }
    m_situacao->setText(linhas.join(QStringLiteral("<br>")));
    m_revogar->setEnabled(!linhas.isEmpty());
}

void AcessoPortalDialog::escolher()
{
    // For a tenant the user picks the property, and the person is derived in two steps: property
    // to active contract, contract to tenant. For an owner the person is picked directly.
    if (m_inquilino->isChecked()) {
        const int imovel = Imoveis::escolher(this, QStringLiteral("O imóvel do inquilino"));
        if (imovel <= 0)
            return;
        const qint64 contrato = Chamados::contratoAtivo(imovel);
        if (contrato <= 0) {
            m_contrato = 0;
            TextoPuro::informar(this, QStringLiteral("Portal"), QStringLiteral("Este imóvel não tem contrato ativo."));
            return;
        }
        m_contrato = contrato;
        m_pessoa = Chamados::inquilinoDoContrato(contrato);
    } else {
        // A result of 0 or less counts as nobody: the label goes back to its placeholder and the
        // revoke button is disabled.
        m_pessoa = EscolherPessoa::escolher(this, QStringLiteral("O proprietário"), 0, QString());
        m_contrato = 0;
    }
    m_nome->setText(m_pessoa > 0 ? EscolherPessoa::nomeComDocumento(m_pessoa) : QStringLiteral("(ninguém escolhido)"));
    atualizarAcessos();
}

// A person picked as tenant must not carry over to the owner role, or the reverse, so a role
// change drops both person and contract.
void AcessoPortalDialog::trocarPapel()
{
    m_pessoa = 0;
    m_contrato = 0;
    m_nome->setText(QStringLiteral("(ninguém escolhido)"));
    atualizarAcessos();
}

void AcessoPortalDialog::darAcesso()
{
    if (m_pessoa <= 0) {
        TextoPuro::informar(this, QStringLiteral("Portal"), QStringLiteral("Escolha quem vai ter o acesso."));
        return;
    }
    // Disabled until the answer arrives, so a second click cannot send another request that would
    // replace the link just being made.
    m_dar->setEnabled(false);
    QPointer<AcessoPortalDialog> guarda(this);
    Chamados::criarAcesso(m_inquilino->isChecked() ? QStringLiteral("inquilino") : QStringLiteral("locador"), m_pessoa,
                          m_contrato, m_envio->currentData().toString(),
                          [guarda](bool ok, const QString &mensagem, const QString &link) {
                              if (!guarda)
                                  return;
                              // Re-enabled before the result is tested, so the user can try again
                              // after a failure.
                              guarda->m_dar->setEnabled(true);
                              if (!ok) {
                                  TextoPuro::avisar(guarda, QStringLiteral("Portal"), mensagem);
                                  return;
                              }
                              guarda->m_link->setText(link);
                              guarda->m_copiar->setEnabled(!link.isEmpty());
                              guarda->atualizarAcessos();
                              TextoPuro::informar(guarda, QStringLiteral("Portal"), mensagem);
                          });
}

void AcessoPortalDialog::revogar()
{
    if (TextoPuro::perguntar(this, QStringLiteral("Revogar"), QStringLiteral("Revogar o acesso? O link deixa de abrir na hora."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    QPointer<AcessoPortalDialog> guarda(this);
    for (const Chamados::AcessoPortal &a : Chamados::acessosDaPessoa(m_pessoa)) {
        if (a.revogado)
            continue;
        // One request goes out per access, each with its own answer. With two active accesses and
        // one refusal, the user gets one warning, and the refreshed list is read again after each
        // reply.
        Chamados::revogarAcesso(a.id_acesso, [guarda](bool ok, const QString &mensagem) {
            if (!guarda)
                return;
            if (!ok)
                TextoPuro::avisar(guarda, QStringLiteral("Portal"), mensagem);
            // Tested again because the dialog may have been destroyed while the warning was open.
            if (guarda)
                guarda->atualizarAcessos();
        });
    }
}

namespace ChamadosTela {

// The dialog lives on the stack and dies when exec returns, so an answer from Chamados that comes
// after closing finds the QPointer null and is dropped. predefinir has to come before exec, which
// blocks until the dialog closes.
void darAcessoAoPortal(QWidget *pai, int idPessoa, int idContrato, bool comoInquilino)
{
    AcessoPortalDialog dialogo(pai);
    dialogo.predefinir(idPessoa, idContrato, comoInquilino);
    dialogo.exec();
}

// Packs what the person's record needs into a struct of callables, so that screen does not have to
// know Chamados. The expiry is passed on as stored text, unformatted, together with the role.
PessoasView::Portal portalDaPessoa()
{
    PessoasView::Portal p;
    p.acessosAtivos = [](int idPessoa) {
        QList<QPair<QString, QString>> ativos;
        for (const Chamados::AcessoPortal &a : Chamados::acessosDaPessoa(idPessoa))
            if (!a.revogado)
                ativos.append({a.papel, a.expira_em});
        return ativos;
    };
    p.darAcesso = &darAcessoAoPortal;
    return p;
}

} // namespace ChamadosTela
