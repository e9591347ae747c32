/*
 * Runs the registration of an account for automatic settlement in two steps: sending the bank data
 * with the certificate, then confirming a code received by e-mail. The bank list comes from the
 * server and decides which fields are shown and required; m_listaUsavel records whether it holds a
 * usable bank. Each change passes through conferirCampos(), which lists what is missing and
 * enables sending. enviar() repeats the checks, asks for confirmation, and only then takes the
 * secrets out of the fields and hands them over. The returned number is kept in m_contaId, which
 * confirmar() needs, and the dialog can also open directly at the code step.
 */
#include "recebimentos/CadastroContaDialog.h"

#include "comum/pix/OndrelPix.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comuns/Fmt.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "recebimentos/ApoioDasTelas.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QVBoxLayout>


namespace {

// Os valores de cada banco, no item do seletor
constexpr int kPapelId = Qt::UserRole;
// The two requirement flags belong to the bank's entry for the current environment, so the same
// bank may ask for different things in production and in the sandbox. carregarBancos() fills them;
// exigeCertificado() and exigeToken() read them.
constexpr int kPapelCertificado = Qt::UserRole + 1;
constexpr int kPapelToken = Qt::UserRole + 2;
// Unlike the two flags above, the portal and the scopes come from the bank itself and do not vary
// with the environment.
constexpr int kPapelPortal = Qt::UserRole + 3;
constexpr int kPapelEscopos = Qt::UserRole + 4;

// Um A1 de verdade tem poucos KB
constexpr qint64 kTamanhoMaximoPfx = 64 * 1024;

const QString kEstiloNota = QStringLiteral("QLabel { background: rgba(47, 158, 68, 0.12); border: 1px solid rgba(47, 158, "
                                           "68, 0.45); border-radius: 8px; padding: 8px 10px; }");

void aviso(QWidget *pai, const QString &titulo, const QString &texto) { TextoPuro::avisar(pai, titulo, texto); }

// Vazio ou só espaços, sem fazer cópia aparada do texto (que pode ser um segredo)
bool vazioAparado(const QString &texto)
{
    // An empty text never enters the loop and counts as blank, as does one made of spaces. With "
    // a" the loop stops at the second character and the answer is false.
    for (const QChar c : texto)
        if (!c.isSpace())
            return false;
    return true;
}

// Formats a server timestamp as a day in the computer's time zone. An instant at 01:00 UTC
// therefore shows as the previous day in a zone three hours behind. Empty or unreadable text gives
// a dash.
QString dataDe(const QString &iso)
{
    const QDateTime d = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return d.isValid() ? d.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

} // namespace

// contaId is empty for a new account and holds the server number when a certificate is replaced or
// only the code is missing. The widgets must exist before the type and the key are filled in, so
// montar() comes first.
CadastroContaDialog::CadastroContaDialog(QNetworkAccessManager *rede, const QString &ambiente, const QString &contaId,
                                         bool daEmpresa, const QString &apelido, const QString &chavePix,
                                         const QString &tipoChave, bool soCodigo, QWidget *parent)
    : QDialog(parent), m_rede(rede), m_ambiente(ambiente), m_contaId(contaId), m_daEmpresa(daEmpresa), m_apelido(apelido)
{
    setWindowTitle(QStringLiteral("Baixa automática: %1%2")
                       .arg(m_apelido, m_ambiente == QLatin1String("sandbox") ? QStringLiteral(" — TESTE") : QString()));
    montar(soCodigo);
    if (!tipoChave.isEmpty()) {
        // The search goes by the stored type code, not by the visible name. An unknown code
        // returns -1 and the first type stays selected.
        const int i = m_tipoChave->findData(tipoChave);
        if (i >= 0)
            m_tipoChave->setCurrentIndex(i);
    }
    // montar() has already connected textChanged, so filling in a key here also updates the list
    // of missing fields.
    m_chave->setText(chavePix);
}

// Builds both steps whichever mode was asked for, because bancoMudou() and conferirCampos() touch
// the widgets of the first step even when only the code step is shown.
void CadastroContaDialog::montar(bool soCodigo)
{
    setMinimumWidth(560);
    auto *lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    if (!soCodigo) {
        auto *explica = new QLabel(
            QStringLiteral(
                "Com a conta cadastrada aqui, os inquilinos e condôminos pagam por PIX e o pagamento é <b>baixado "
                "sozinho</b> em Cobranças.<br><br><b>Tenha em mãos:</b><br>• o <b>client_id</b> do aplicativo criado no "
                "portal de desenvolvedores do banco;<br>• uma <b>chave PIX só para o tarvelo</b> (de preferência uma "
                "chave aleatória nova);<br>• o <b>certificado digital A1</b> do titular da conta (arquivo .pfx; num "
                "condomínio, o e-CNPJ do condomínio) e a <b>senha</b> dele;<br>• acesso ao <b>seu e-mail</b> (o do "
                "cadastro do tarvelo), para o código de confirmação."),
            this);
        explica->setObjectName(QStringLiteral("explicacao"));
        explica->setTextFormat(Qt::RichText);
        explica->setWordWrap(true);
        explica->setMinimumWidth(560);
        lay->addWidget(explica);
    }

    // 1. Os dados da conta no banco
    m_dados = new QGroupBox(QStringLiteral("1. Dados da conta no banco"), this);
    m_formDados = new QFormLayout(m_dados);

    m_banco = new QComboBox(m_dados);
    m_banco->setObjectName(QStringLiteral("banco"));
    // conferirCampos() recognises the search in progress by the first word of this text. If the
    // wording changes, the test there has to change with it.
    m_banco->addItem(QStringLiteral("Buscando os bancos no servidor..."));
    m_banco->setEnabled(false);
    m_banco->setToolTip(m_ambiente == QLatin1String("sandbox")
                            ? QStringLiteral("Ambiente de teste: nenhum dinheiro de verdade.")
                            : QStringLiteral("Os bancos que aparecem apagados ainda não estão disponíveis (em breve)."));
    m_formDados->addRow(QStringLiteral("Banco:"), m_banco);

    m_portal = new QLabel(m_dados);
    m_portal->setObjectName(QStringLiteral("portal"));
    m_portal->setTextFormat(Qt::RichText);
    // O endereço vem da lista de bancos do servidor: o clique passa pela conferência (só http e https)
    m_portal->setOpenExternalLinks(false);
    connect(m_portal, &QLabel::linkActivated, this, [](const QString &link) { TextoPuro::abrirEndereco(link); });
    m_portal->setWordWrap(true);
    m_formDados->addRow(m_portal);
    // The row stays hidden until bancoMudou() finds a bank that has a portal address.
    m_formDados->setRowVisible(m_portal, false);

    m_tipoChave = new QComboBox(m_dados);
    m_tipoChave->setObjectName(QStringLiteral("tipoChave"));
    // Each item shows the type's name and stores its code, which is what conferirCampos() and
    // enviar() read back. The first in the list is the default when the caller gives no type.
    for (OndrelPix::TipoChave t : {OndrelPix::Aleatoria, OndrelPix::Cnpj, OndrelPix::Cpf, OndrelPix::Email, OndrelPix::Celular})
        m_tipoChave->addItem(OndrelPix::nomeDoTipo(t), OndrelPix::codigoDoTipo(t));
    m_formDados->addRow(QStringLiteral("Tipo da chave PIX:"), m_tipoChave);

    m_chave = new QLineEdit(m_dados);
    m_chave->setObjectName(QStringLiteral("chavePix"));
    m_chave->setMaxLength(77);
    m_chave->setToolTip(QStringLiteral("Uma chave PIX SÓ para o tarvelo (de preferência uma chave aleatória nova), sem "
                                       "webhook de outro sistema."));
    m_formDados->addRow(QStringLiteral("Chave PIX:"), m_chave);

    m_clientId = new QLineEdit(m_dados);
    m_clientId->setObjectName(QStringLiteral("clientId"));
    m_formDados->addRow(QStringLiteral("client_id:"), m_clientId);

    // The path and its button share one container so that setRowVisible() can hide them together
    // as a single form row.
    m_linhaArquivo = new QWidget(m_dados);
    auto *layArquivo = new QHBoxLayout(m_linhaArquivo);
    layArquivo->setContentsMargins(0, 0, 0, 0);
    m_arquivo = new QLineEdit(m_linhaArquivo);
    m_arquivo->setObjectName(QStringLiteral("arquivo"));
    // The path comes only from the file picker. setText() still emits textChanged, so choosing a
    // file is noticed by conferirCampos().
    m_arquivo->setReadOnly(true);
    m_arquivo->setPlaceholderText(QStringLiteral("arquivo .pfx do certificado digital A1"));
    auto *escolher = new QPushButton(QStringLiteral("Escolher..."), m_linhaArquivo);
    layArquivo->addWidget(m_arquivo, 1);
    layArquivo->addWidget(escolher);
    m_formDados->addRow(QStringLiteral("Certificado:"), m_linhaArquivo);

    m_senha = new QLineEdit(m_dados);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_formDados->addRow(QStringLiteral("Senha do certificado:"), m_senha);

    m_token = new QLineEdit(m_dados);
    m_token->setObjectName(QStringLiteral("token"));
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setToolTip(QStringLiteral("O token fixo do ambiente de teste (sandbox), que o portal do banco mostra."));
    m_formDados->addRow(QStringLiteral("Token do teste (sandbox):"), m_token);

    auto *selo = new QLabel(QStringLiteral("🔒 O certificado e a senha são <b>selados neste computador</b> com a chave do "
                                           "servidor do tarvelo, e só lá podem ser abertos. <b>Não ficam guardados "
                                           "aqui.</b>"),
                            m_dados);
    selo->setTextFormat(Qt::RichText);
    selo->setWordWrap(true);
    selo->setStyleSheet(kEstiloNota);
    m_formDados->addRow(selo);

    m_falta = new QLabel(m_dados);
    m_falta->setObjectName(QStringLiteral("falta"));
    m_falta->setTextFormat(Qt::PlainText);
    m_falta->setWordWrap(true);
    m_falta->setStyleSheet(QStringLiteral("color: #b08900;"));
    m_formDados->addRow(m_falta);

    m_enviar = new QPushButton(QStringLiteral("Enviar"), m_dados);
    // Starts disabled; conferirCampos() turns it on once nothing is missing.
    m_enviar->setEnabled(false);
    m_formDados->addRow(QString(), m_enviar);
    lay->addWidget(m_dados);

    // 2. O código que chega por e-mail
    m_passoCodigo = new QGroupBox(QStringLiteral("2. Código de confirmação"), this);
    auto *formCodigo = new QFormLayout(m_passoCodigo);
    m_explicaCodigo = new QLabel(m_passoCodigo);
    m_explicaCodigo->setObjectName(QStringLiteral("explicaCodigo"));
    m_explicaCodigo->setTextFormat(Qt::RichText);
    m_explicaCodigo->setWordWrap(true);
    formCodigo->addRow(m_explicaCodigo);
    m_codigo = new QLineEdit(m_passoCodigo);
    m_codigo->setObjectName(QStringLiteral("codigo"));
    m_codigo->setMaxLength(6);
    // The pattern has to accept fewer than six digits, or typing could not even begin. The full
    // length is demanded separately by the handler that enables the confirm button: "12345" is
    // accepted in the field but keeps the button off.
    m_codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_codigo));
    m_codigo->setPlaceholderText(QStringLiteral("6 números"));
    formCodigo->addRow(QStringLiteral("Código:"), m_codigo);
    m_confirmar = new QPushButton(QStringLiteral("Confirmar"), m_passoCodigo);
    m_confirmar->setEnabled(false);
    formCodigo->addRow(QString(), m_confirmar);
    auto *spam = new QLabel(QStringLiteral("Não chegou? Confira a caixa de spam (lixo eletrônico)."), m_passoCodigo);
    spam->setStyleSheet(QStringLiteral("color: gray; font-size: small;"));
    formCodigo->addRow(spam);
    m_passoCodigo->hide();
    lay->addWidget(m_passoCodigo);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // Server messages reach this rich text label, so each one is escaped before being inserted.
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setWordWrap(true);
    m_situacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(m_situacao);

    auto *linhaFechar = new QHBoxLayout;
    linhaFechar->addStretch();
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    linhaFechar->addWidget(fechar);
    lay->addLayout(linhaFechar);

    connect(escolher, &QPushButton::clicked, this, &CadastroContaDialog::escolherArquivo);
    connect(m_tipoChave, &QComboBox::currentIndexChanged, this, &CadastroContaDialog::conferirCampos);
    // The secret fields are included, so emptying them in enviar() also runs the check and brings
    // them back to the list of what is missing.
    for (QLineEdit *campo : {m_chave, m_clientId, m_arquivo, m_senha, m_token})
        connect(campo, &QLineEdit::textChanged, this, &CadastroContaDialog::conferirCampos);
    connect(m_banco, &QComboBox::currentIndexChanged, this, &CadastroContaDialog::bancoMudou);
    connect(m_codigo, &QLineEdit::textChanged, this,
            [this](const QString &codigo) { m_confirmar->setEnabled(codigo.size() == 6); });
    connect(m_enviar, &QPushButton::clicked, this, &CadastroContaDialog::enviar);
    connect(m_confirmar, &QPushButton::clicked, this, &CadastroContaDialog::confirmar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Called by hand because no selection signal has been emitted since the connections were made.
    // It sets the visible rows, the tooltip and the send button for the state before the bank list
    // arrives.
    bancoMudou();

    // The code step needs only the account number received in the constructor, so the bank data is
    // hidden and the list is not fetched.
    if (soCodigo) {
        m_dados->hide();
        mostrarPassoCodigo(
            QStringLiteral("Digite o código de 6 números enviado por e-mail (vale 15 minutos a partir do envio)."));
    } else {
        carregarBancos();
    }
}

// Fills the bank selector from the server and selects the first usable bank. It works
// asynchronously, and the form can already be filled in while the answer is awaited.
void CadastroContaDialog::carregarBancos()
{
    // The dialog can be closed before the answer comes, and the callback then finds a null pointer
    // and stops.
    QPointer<CadastroContaDialog> eu(this);
    OndrelRecebimentos::listarBancos(m_rede, [eu](const OndrelRecebimentos::Resultado &r) {
        if (!eu)
            return;
        QComboBox *banco = eu->m_banco;
        if (!r.ok) {
            {
                // Clearing and refilling the selector would emit currentIndexChanged in the middle
                // of the change. The signals are held back and the check is called explicitly
                // afterwards.
                const QSignalBlocker quieto(banco);
                banco->clear();
                banco->addItem(QStringLiteral("(não foi possível buscar os bancos)"));
            }
            eu->m_situacao->setText(QStringLiteral("❌ ")
                                    + TextoPuro::escapar(r.mensagem
                                               + QStringLiteral("\n\nFeche esta janela e abra de novo para tentar outra vez.")));
            eu->conferirCampos();
            return;
        }
        // Stays at -1 while no available bank has been found, which is also how the code below
        // recognises that there is none.
        int primeiro = -1;
        {
            const QSignalBlocker quieto(banco);
            banco->clear();
            // Individual items can be disabled only through the underlying model. QComboBox uses a
            // QStandardItemModel by default, and the null test covers the case where the cast
            // fails.
            auto *modelo = qobject_cast<QStandardItemModel *>(banco->model());
            const QJsonArray bancos = r.json.value(QStringLiteral("bancos")).toArray();
            for (const QJsonValue &v : bancos) {
                const QJsonObject b = v.toObject();
                QJsonObject entrada;
                bool temAmbiente = false;
                // Looks for the entry of the environment in use. Without one, entrada stays empty,
                // both requirement flags become false, and the bank is listed as unavailable.
                for (const QJsonValue &a : b.value(QStringLiteral("ambientes")).toArray())
                    if (a.toObject().value(QStringLiteral("ambiente")).toString() == eu->m_ambiente) {
                        entrada = a.toObject();
                        temAmbiente = true;
                        break;
                    }
                // Both conditions are needed. A bank marked available but offering only "producao"
                // appears greyed out with "(em breve)" when the dialog runs in "sandbox".
                const bool disponivel = b.value(QStringLiteral("disponivel")).toBool() && temAmbiente;
                QStringList escopos;
                for (const QJsonValue &e : b.value(QStringLiteral("escopos")).toArray())
                    escopos << e.toString();
                banco->addItem(b.value(QStringLiteral("nome")).toString()
                               + (disponivel ? QString() : QStringLiteral(" (em breve)")));
                // addItem() appends, so the new item is the last one and its data is attached to
                // that index.
                const int i = banco->count() - 1;
                banco->setItemData(i, b.value(QStringLiteral("id")).toString(), kPapelId);
                banco->setItemData(i, entrada.value(QStringLiteral("exige_certificado")).toBool(), kPapelCertificado);
                banco->setItemData(i, entrada.value(QStringLiteral("exige_token_sandbox")).toBool(), kPapelToken);
                banco->setItemData(i, b.value(QStringLiteral("portal")).toString(), kPapelPortal);
                banco->setItemData(i, escopos, kPapelEscopos);
                // Unavailable banks remain visible but cannot be chosen. Among the others, only
                // the first one found is remembered as the initial choice.
                if (!disponivel) {
                    if (modelo && modelo->item(i))
                        modelo->item(i)->setEnabled(false);
                } else if (primeiro < 0) {
                    primeiro = i;
                }
            }
            // Becomes true only with at least one available bank. A list made entirely of greyed
            // out banks still counts as unusable and keeps sending blocked.
            eu->m_listaUsavel = primeiro >= 0;
            if (banco->count() == 0)
                banco->addItem(QStringLiteral("(nenhum banco)"));
            banco->setEnabled(eu->m_listaUsavel);
            // With no usable bank, item 0 is shown just so the selector has a text; the selector
            // is disabled and m_listaUsavel is false, so it is not treated as a choice.
            banco->setCurrentIndex(primeiro >= 0 ? primeiro : 0);
        }
        // Runs after the blocker's scope has ended and stands in for the signal it suppressed, so
        // the rows match the selected bank.
        eu->bancoMudou();
    });
}

// Adapts the form to the selected bank: visible rows, portal link and scope list. It also runs
// without a usable list, in which case the default values apply.
void CadastroContaDialog::bancoMudou()
{
    const bool certificado = exigeCertificado();
    const bool token = exigeToken();
    // Hiding is only visual and does not erase what was typed. conferirCampos() and enviar()
    // therefore ask for the requirements again instead of looking at whether a field has text.
    m_formDados->setRowVisible(m_linhaArquivo, certificado);
    m_formDados->setRowVisible(m_senha, certificado);
    m_formDados->setRowVisible(m_token, token);

    // Without a usable list the current item is only a notice or an unavailable bank, so its data
    // is ignored.
    const QString portal = m_listaUsavel ? m_banco->currentData(kPapelPortal).toString() : QString();
    if (!portal.isEmpty()) {
        // The address appears twice, in the link and as its text, and is escaped because the
        // server supplied it and the label reads HTML.
        m_portal->setText(QStringLiteral("O aplicativo da API PIX é criado em <a href=\"%1\">%1</a>.").arg(portal.toHtmlEscaped()));
        m_formDados->setRowVisible(m_portal, true);
    } else {
        m_portal->clear();
        m_formDados->setRowVisible(m_portal, false);
    }

    QStringList escopos = m_listaUsavel ? m_banco->currentData(kPapelEscopos).toStringList() : QStringList();
    // These defaults apply when there is no usable list or when the bank sends no scopes, so the
    // tooltip does not end in an empty list.
    if (escopos.isEmpty())
        escopos = {QStringLiteral("cob.read"), QStringLiteral("cob.write"), QStringLiteral("pix.read"),
                   QStringLiteral("webhook.read"), QStringLiteral("webhook.write")};
    m_clientId->setToolTip(TextoPuro::dica(QStringLiteral("O client_id do aplicativo criado no portal de desenvolvedores do banco, só com os "
                                          "escopos ")
                           + escopos.join(QStringLiteral(", ")) + QLatin1Char('.')));
    // A different bank may require other fields, so what is missing has to be worked out again.
    conferirCampos();
    adjustSize();
}

// Gathers what is missing in a single list that both enables the button and forms the message, so
// the two cannot disagree. It runs at each edit and shows no message box.
void CadastroContaDialog::conferirCampos()
{
    QStringList falta;
    if (!m_listaUsavel) {
        // Separates a finished search without a usable bank from one still under way. In both the
        // selector is disabled; only the text set in montar() tells them apart.
        if (!m_banco->isEnabled() && !m_banco->currentText().startsWith(QLatin1String("Buscando")))
            falta << QStringLiteral("um banco liberado para este ambiente (ainda não há)");
        else
            falta << QStringLiteral("a lista de bancos (buscando no servidor)");
    }
    // A blank key and an invalid one get different messages. Validity depends on the chosen type,
    // which is why changing the type also runs this check.
    if (vazioAparado(m_chave->text()))
        falta << QStringLiteral("a chave PIX");
    else if (OndrelPix::normalizarChave(OndrelPix::tipoDoCodigo(m_tipoChave->currentData().toString()), m_chave->text())
                 .isEmpty())
        falta << QStringLiteral("uma chave PIX válida para o tipo escolhido");
    if (vazioAparado(m_clientId->text()))
        falta << QStringLiteral("o client_id");
    if (exigeCertificado() && m_arquivo->text().isEmpty())
        falta << QStringLiteral("o certificado (.pfx)");
    // Only a truly empty password counts as missing, since spaces may be part of it, and enviar()
    // sends it untrimmed. The token is trimmed before sending, so one made only of spaces is
    // treated as missing.
    if (exigeCertificado() && m_senha->text().isEmpty())
        falta << QStringLiteral("a senha do certificado");
    if (exigeToken() && vazioAparado(m_token->text()))
        falta << QStringLiteral("o token do teste (sandbox)");

    m_enviar->setEnabled(falta.isEmpty());
    m_falta->setText(falta.isEmpty() ? QString()
                                     : QStringLiteral("Falta: ") + falta.join(QStringLiteral(", ")) + QLatin1Char('.'));
    m_falta->setVisible(!falta.isEmpty());
}

void CadastroContaDialog::escolherArquivo()
{
    const QString caminho = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado digital (.pfx)"), QString(),
                                                         QStringLiteral("Certificado (*.pfx *.p12);;Todos os arquivos (*)"));
    // Cancelling returns an empty path, and the file chosen earlier is kept.
    if (!caminho.isEmpty())
        m_arquivo->setText(caminho);
}

// Checks everything again with a specific message and the focus on the field at fault, then
// confirms, and only at the end takes the secrets. Each early return happens before that point, so
// the person loses nothing already typed.
void CadastroContaDialog::enviar()
{
    const OndrelPix::TipoChave tipo = OndrelPix::tipoDoCodigo(m_tipoChave->currentData().toString());
    QString erroChave;
    // The normalised key, not the typed text, is what the confirmation shows and what is sent.
    const QString chave = OndrelPix::normalizarChave(tipo, m_chave->text(), &erroChave);
    if (chave.isEmpty()) {
        aviso(this, QStringLiteral("Chave PIX"), erroChave);
        m_chave->setFocus();
        return;
    }
    const QString clientId = m_clientId->text().trimmed();
    if (clientId.isEmpty()) {
        aviso(this, QStringLiteral("client_id"), QStringLiteral("Preencha o client_id do aplicativo no portal do banco."));
        m_clientId->setFocus();
        return;
    }
    if (!m_listaUsavel) {
        aviso(this, QStringLiteral("Banco"), QStringLiteral("Nenhum banco liberado para este ambiente."));
        return;
    }
    // The requirements are read once and reused for the checks, the confirmation text and the
    // taking of the secrets, so all three follow the same rule.
    const bool precisaCertificado = exigeCertificado();
    const bool precisaToken = exigeToken();
    if (precisaCertificado && m_senha->text().isEmpty()) {
        aviso(this, QStringLiteral("Certificado"), QStringLiteral("Digite a senha do certificado."));
        m_senha->setFocus();
        return;
    }
    if (precisaToken && vazioAparado(m_token->text())) {
        aviso(this, QStringLiteral("Token"), QStringLiteral("Digite o token do ambiente de teste do banco."));
        m_token->setFocus();
        return;
    }
    const QString caminho = m_arquivo->text();
    // Sem buffer do QIODevice: os bytes do certificado ficam só no QByteArray que vai para o envio
    QFile arquivo(caminho);
    if (precisaCertificado) {
        // The file is opened before the confirmation, so a path that cannot be read is reported
        // early, but its contents are read only after the person agrees.
        if (caminho.isEmpty() || !arquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            aviso(this, QStringLiteral("Certificado"), QStringLiteral("Escolha o arquivo .pfx do certificado."));
            return;
        }
        // Tested before reading, so a large file chosen by mistake is not loaded into memory. The
        // limit is 65,536 bytes: a file of exactly that size passes and one byte more is refused.
        if (arquivo.size() > kTamanhoMaximoPfx) {
            aviso(this, QStringLiteral("Certificado"), QStringLiteral("Esse arquivo é grande demais para ser um certificado .pfx."));
            return;
        }
    }

    // Shows the values that will be sent, but of the secrets only the file name and a note that
    // the token is filled in.
    QString conferir = QStringLiteral("Conferir antes de enviar:\n\nBanco: %1\nChave PIX (%2): %3\nclient_id: %4")
                           .arg(m_banco->currentText(), m_tipoChave->currentText(), chave, clientId);
    if (precisaCertificado)
        conferir += QStringLiteral("\nCertificado: ") + QFileInfo(caminho).fileName();
    if (precisaToken)
        conferir += QStringLiteral("\nToken do teste: (preenchido)");
    conferir += QStringLiteral("\n\nEstá tudo certo?");
    if (TextoPuro::perguntar(this, QStringLiteral("Enviar a conta"), conferir, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes)
        != QMessageBox::Yes)
        return;

    // Os segredos passam ao cliente como as únicas referências (ele os apaga onde estão, sem separar cópias):
    // os campos soltam os seus textos e nada aqui guarda outra cópia
    QByteArray certificado;
    // Without a certificate requirement this and the certificate bytes stay empty, even if
    // something was typed before the bank was changed.
    QString senha;
    if (precisaCertificado) {
        certificado = arquivo.readAll();
        arquivo.close();
        // Emptying the field fires conferirCampos(), which already lists the password as missing
        // while the upload runs. After a failure it has to be typed again.
        senha = ApoioDasTelas::tirarDoCampo(m_senha);
    }
    QString token;
    if (precisaToken) {
        QString bruto = ApoioDasTelas::tirarDoCampo(m_token);
        // With nothing to trim, trimmed() returns a string that shares the memory of the original,
        // so wiping bruto could destroy the token about to be sent. For "abc" both sizes are 3 and
        // nothing is wiped; for " abc " they are 3 and 5, and the original is wiped.
        token = bruto.trimmed();
        // Aparado de verdade é outra memória: a do texto bruto é apagada aqui
        if (token.size() != bruto.size())
            OndrelRecebimentos::apagar(bruto);
    }

    // Covers a bank that requires neither secret, for which no field was emptied and the button
    // would otherwise still accept a second click.
    m_enviar->setEnabled(false);
    m_enviar->setText(QStringLiteral("Enviando..."));
    m_situacao->setText(QStringLiteral("Conferindo a chave do servidor e enviando o certificado selado..."));

    QPointer<CadastroContaDialog> eu(this);
    // The secrets are moved, not copied, so this function keeps no usable reference after the
    // call. m_contaId goes along and is empty for an account that has no number yet.
    OndrelRecebimentos::enviarConta(
        m_rede, m_contaId, m_ambiente, m_daEmpresa, m_apelido, m_banco->currentData(kPapelId).toString(), clientId, chave,
        std::move(certificado), std::move(senha), std::move(token), [eu](const OndrelRecebimentos::Resultado &r) {
            if (!eu)
                return;
            eu->m_enviar->setText(QStringLiteral("Enviar"));
            eu->m_enviar->setEnabled(true);
            // On failure the first step stays open with the other fields intact, ready for another
            // attempt.
            if (!r.ok) {
                eu->m_situacao->setText(QStringLiteral("❌ ") + TextoPuro::escapar(r.mensagem));
                // A senha e o token saíram dos campos: o botão volta conforme o que falta
                eu->conferirCampos();
                return;
            }
            // Uma resposta sem o número não apaga o que já se sabia da conta
            const QString contaId = OndrelRecebimentos::textoDoId(r.json.value(QStringLiteral("conta_id")));
            // confirmar() sends this number along with the code, so it has to be stored before the
            // second step is shown.
            if (!contaId.isEmpty())
                eu->m_contaId = contaId;
            // If the reply has no certificate data this is an empty object: the holder and
            // document come out blank and the date becomes a dash.
            const QJsonObject cert = r.json.value(QStringLiteral("certificado")).toObject();
            QString texto = QStringLiteral("✅ Certificado aceito: <b>%1</b> (%2), válido até %3.")
                                .arg(cert.value(QStringLiteral("titular")).toString().toHtmlEscaped(),
                                     cert.value(QStringLiteral("documento")).toString().toHtmlEscaped(),
                                     dataDe(cert.value(QStringLiteral("vence_em")).toString()));
            if (cert.value(QStringLiteral("alerta_vencimento")).toBool())
                texto += QStringLiteral("<br>⚠ Atenção: o certificado vence em %1. Renove logo.")
                             .arg(Fmt::contagem(cert.value(QStringLiteral("dias_para_vencer")).toInt(), QStringLiteral("dia"),
                                                QStringLiteral("dias")));
            if (cert.value(QStringLiteral("formato")).toString() == QLatin1String("regravado"))
                texto += QStringLiteral("<br>(O certificado estava num formato antigo e foi convertido no servidor, com a "
                                        "mesma senha.)");
            eu->m_situacao->setText(texto);
            // The send button was turned on again above, but disabling the group also disables
            // everything inside it, so the accepted data can no longer be edited or sent again.
            eu->m_dados->setEnabled(false);
            eu->m_dados->setTitle(QStringLiteral("1. Dados da conta no banco — ✅ enviados"));
            eu->mostrarPassoCodigo(QStringLiteral("Enviamos um código de 6 números para <b>%1</b>. Ele vale 15 minutos.")
                                       .arg(r.json.value(QStringLiteral("codigo_enviado_para")).toString().toHtmlEscaped()));
            // The second step has just become visible, so the size is recalculated before the
            // window is fitted to the screen.
            eu->adjustSize();
            redimensionarNaTela(eu, eu->size()); // cresceu aberto: inteiro na tela
        });
}

// Sends the code for the number in m_contaId, received in the constructor or from enviar().
// Success closes the dialog; failure leaves it open for another attempt.
void CadastroContaDialog::confirmar()
{
    const QString codigo = m_codigo->text();
    if (codigo.size() != 6) {
        aviso(this, QStringLiteral("Código"), QStringLiteral("O código tem 6 números."));
        return;
    }
    // Keeps a second click from sending the same code while the answer is pending. The callback
    // restores the button and its text before looking at the result.
    m_confirmar->setEnabled(false);
    m_confirmar->setText(QStringLiteral("Confirmando..."));
    QPointer<CadastroContaDialog> eu(this);
    OndrelRecebimentos::confirmarConta(m_rede, m_contaId, codigo, [eu](const OndrelRecebimentos::Resultado &r) {
        if (!eu)
            return;
        eu->m_confirmar->setEnabled(true);
        eu->m_confirmar->setText(QStringLiteral("Confirmar"));
        // The code stays in the field, so a mistyped digit can be corrected without typing it all
        // again.
        if (!r.ok) {
            eu->m_situacao->setText(QStringLiteral("❌ ") + TextoPuro::escapar(r.mensagem));
            return;
        }
        // Only this status needs a further explanation, since the account is not working yet. With
        // any other successful answer the dialog simply closes.
        if (r.json.value(QStringLiteral("status")).toString() == QLatin1String("aguardando_equipe")) {
            TextoPuro::informar(
                eu, QStringLiteral("Conta enviada"),
                QStringLiteral("Tudo certo com o certificado e com o banco.\n\nAgora a conta passa pela análise da equipe "
                               "do tarvelo (que confere se você pode receber por esta conta). Você recebe um e-mail "
                               "quando ela for liberada."));
            // The dialog may be gone by the time the message is closed, so the pointer is tested
            // again before accept().
            if (!eu)
                return;
        }
        // Ends the exec() in BaixaAutomaticaDialog::ligar(), which then reads the number and
        // queries the new status.
        eu->accept();
    });
}

// Reached from montar() when only the code is missing and from enviar() after the data is
// accepted. The explanation is read as HTML, so callers escape what they insert into it.
void CadastroContaDialog::mostrarPassoCodigo(const QString &explicacao)
{
    m_explicaCodigo->setText(explicacao);
    m_passoCodigo->show();
    // Erasing an earlier code emits textChanged, which also turns the confirm button off until six
    // new digits are typed.
    m_codigo->clear();
    m_codigo->setFocus();
}

bool CadastroContaDialog::exigeCertificado() const
{
    // Without a usable list the answer is yes, so the certificate and password rows are visible
    // from the start and stay on the list of what is missing.
    return !m_listaUsavel || m_banco->currentData(kPapelCertificado).toBool();
}

bool CadastroContaDialog::exigeToken() const
{
    // The default is the opposite of the certificate's: the token is requested only when a usable
    // bank says it needs one, so the row does not appear while the list is unknown.
    return m_listaUsavel && m_banco->currentData(kPapelToken).toBool();
}
