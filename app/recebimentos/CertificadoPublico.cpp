/*
 * Opens an A1 certificate file on this computer, keeps its public part as PEM and posts that to
 * the server, which answers with a link and an id. Control runs in three steps, each unlocking the
 * next: lerCertificado fills m_pem, extrair trades it for m_certificadoId, and avisarEquipe uses
 * that id to send the team an optional message. Changing the path or reading again goes back
 * through zerarResultado, which drops what the previous step produced. Both requests answer
 * through callbacks that may arrive after the dialog has closed, so they check a QPointer first,
 * and their failures become user text in textoDoErro.
 */
#include "recebimentos/CertificadoPublico.h"

#include "api/ApiHttp.h"
#include "comum/openssl/OndrelOpenSsl.h"
#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comuns/Fmt.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "recebimentos/ApoioDasTelas.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace CertificadoPublico {

namespace {

// Counted in QString units (UTF-16), so an emoji outside the basic plane takes two of the 500. The
// label, the counter, the check before sending and the error text all read this one value; the
// server has its own check, answered as payload_invalido.
constexpr int kMaximoRecado = 500;
// Um A1 de verdade tem poucos KB; um arquivo maior não é lido
constexpr qint64 kTamanhoMaximoPfx = 64 * 1024;

const QString kTitulo = QStringLiteral("Certificado");
const QString kTituloEquipe = QStringLiteral("Enviar para a equipe");
// Kept as a constant because avisarEquipe swaps the button caption for "Enviando..." and has to
// put exactly this one back.
const QString kEnviarEquipe = QStringLiteral("Enviar para a equipe");
const QString kEstiloContador = QStringLiteral("color: gray; font-size: small;");
const QString kEstiloContadorEstourado = QStringLiteral("color: #d64545; font-size: small;");

// A missing or non-string field becomes an empty string and then an invalid date, which the
// callers test with isValid(). A time with an offset is converted to the local zone, so the day
// may change: 2025-03-10T01:30:00.000Z read at UTC-3 is 09/03 at 22:30.
QDateTime momentoDe(const QJsonValue &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toLocalTime();
}

QString soData(const QJsonValue &v)
{
    const QDateTime d = momentoDe(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

// Leaves the year out, as in "10/03 às 14h05". The " às " is joined outside the format because a
// bare "s" there would be replaced by the seconds; the "h" is quoted for the same kind of reason.
QString dataHora(const QJsonValue &v)
{
    const QDateTime d = momentoDe(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") + d.toString(QStringLiteral("HH'h'mm"))
                       : QStringLiteral("-");
}

// O texto para o usuário de uma resposta que não deu certo
QString textoDoErro(int status, const QJsonObject &resposta, const QString &erroRede)
{
    // Status 0 means there is no HTTP answer to read. A refusal because of size also arrives with
    // status 0, so it has to be recognised before the generic "no connection" text below takes it.
    if (const QString recusa = ApiHttp::recusaPorTamanho(erroRede); status == 0 && !recusa.isEmpty())
        return recusa;
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do tarvelo (%1).").arg(erroRede);
    // Empty when the body has no "erro" field; no comparison by code then matches and the choice
    // falls to the status tests near the end.
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("certificado_vencido"))
        return QStringLiteral("Este certificado está vencido. Renove-o antes de continuar (o banco não aceita certificado "
                              "vencido).");
    if (erro == QLatin1String("certificado_ainda_nao_valido"))
        return QStringLiteral("Este certificado ainda não começou a valer. Confira a data do seu computador ou aguarde.");
    if (erro == QLatin1String("certificado_de_autoridade"))
        return QStringLiteral("Este arquivo é de uma autoridade certificadora, não o seu certificado. Escolha o .pfx da sua "
                              "empresa (e-CNPJ) ou o seu (e-CPF).");
    if (erro == QLatin1String("certificado_sem_documento") || erro == QLatin1String("certificado_documento_divergente"))
        return QStringLiteral("O certificado não traz um CNPJ ou CPF válido do padrão ICP-Brasil. Ele precisa ser um e-CNPJ "
                              "ou e-CPF do tipo A1.");
    if (erro == QLatin1String("certificado_ilegivel") || erro == QLatin1String("formato_invalido"))
        return QStringLiteral("O servidor não conseguiu ler o certificado. Tente de novo; se continuar, fale com a equipe.");
    if (erro == QLatin1String("certificado_grande"))
        return QStringLiteral("O certificado é maior do que o esperado. Fale com a equipe do tarvelo.");
    if (erro == QLatin1String("muitos_certificados"))
        return QStringLiteral("Muitos certificados diferentes extraídos hoje. Tente de novo amanhã.");
    if (erro == QLatin1String("payload_invalido"))
        return QStringLiteral("O recado pode ter até %1 caracteres.").arg(kMaximoRecado);
    if (erro == QLatin1String("certificado_nao_encontrado"))
        return QStringLiteral("Certificado não encontrado. Extraia o certificado de novo.");
    if (erro == QLatin1String("link_vencido"))
        return QStringLiteral("O prazo de 7 dias terminou. Extraia o certificado de novo.");
    // The one code whose text needs a second field of the answer. If pode_avisar_equipe_em is
    // missing, dataHora puts "-" in place of the date.
    if (erro == QLatin1String("muitos_avisos"))
        return QStringLiteral("O certificado já foi enviado para a equipe muitas vezes hoje. Você poderá enviar novamente "
                              "em %1.")
            .arg(dataHora(resposta.value(QStringLiteral("pode_avisar_equipe_em"))));
    const QString mensagem = resposta.value(QStringLiteral("mensagem")).toString();
    // The server's own sentence is shown here in place of a fixed text. With an empty message the
    // code falls through to the later tests, and usually ends as the generic text with the status
    // number.
    if (erro == QLatin1String("smtp_recusou") && !mensagem.isEmpty())
        return mensagem;
    if (erro == QLatin1String("certificado_nao_configurado"))
        return QStringLiteral("Não foi possível enviar para a equipe agora. Tente mais tarde.");
    // Tested after the specific codes on purpose of order: a 429 that carries muitos_avisos or
    // muitos_certificados has already returned its more precise text, and what is left gets this
    // general one.
    if (status == 429 || erro == QLatin1String("muitas_requisicoes"))
        return QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos.");
    if (erro == QLatin1String("consultorio_inativo"))
        return QStringLiteral("Este cadastro está inativo no servidor.");
    // Comes after consultorio_inativo, so a 401 carrying that code is reported as an inactive
    // registration and not as a token problem.
    if (status == 401)
        return QStringLiteral("Este computador não tem acesso ao servidor do tarvelo: o token da API web está faltando ou "
                              "foi recusado.");
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

// O diálogo vive só durante exportar(); nada dele fica gravado
class Dialogo : public QDialog
{
public:
    explicit Dialogo(QWidget *pai);

private:
    void lerCertificado();
    void extrair();
    void avisarEquipe();
    void caminhoMudou();
    void zerarResultado();
    void aplicarAvisos(const QJsonObject &resposta, const QString &inicio);
    // The path is trimmed but the password is not, since spaces may be part of it. An empty
    // password keeps the button off.
    void conferirLer() { m_ler->setEnabled(!m_arquivo->text().trimmed().isEmpty() && !m_senha->text().isEmpty()); }

    // Child of the dialog, so it is destroyed together with it.
    QNetworkAccessManager *m_rede;
    // Empty unless the last read passed every check in lerCertificado. That makes it the condition
    // for extracting: extrair returns at once when it is empty, and zerarResultado uses it to
    // decide whether the button is on.
    QByteArray m_pem;
    // Given by the server on extraction and placed in the path of the team request. Empty means
    // there is nothing to send, and avisarEquipe returns without doing anything.
    QString m_certificadoId;

    QLineEdit *m_arquivo;
    QLineEdit *m_senha;
    QLabel *m_info;
    QWidget *m_linhaLink;
    QLineEdit *m_link;
    QWidget *m_areaRecado;
    QPlainTextEdit *m_recado;
    QLabel *m_contador;
    QLabel *m_avisos;
    QPushButton *m_ler;
    QPushButton *m_extrair;
    QPushButton *m_enviar;
};

// Builds the widgets first and connects the signals last, so no handler can run while a member
// pointer it uses is still unset. The link row, the message area and the notices start hidden and
// show up as the steps succeed.
Dialogo::Dialogo(QWidget *pai) : QDialog(pai), m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Certificado público"));
    auto *lay = new QVBoxLayout(this);
    // Makes the layout impose its minimum size on the dialog, so the areas that appear later are
    // not squeezed into the height it had when it opened.
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *intro = new QLabel(
        QStringLiteral("A API PIX do seu banco precisa só da <b>parte pública</b> do seu certificado digital.<br><br>Aqui, o "
                       "sistema abre o certificado <b>neste computador</b>, mostra os dados para você conferir e guarda "
                       "<b>só a parte pública</b> no servidor do tarvelo por 7 dias, com um link para quem for configurar "
                       "a API: você, um técnico seu, ou a equipe do tarvelo."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setMinimumWidth(720);
    lay->addWidget(intro);

    auto *form = new QFormLayout;
    auto *linhaArquivo = new QHBoxLayout;
    m_arquivo = new QLineEdit(this);
    m_arquivo->setObjectName(QStringLiteral("arquivo"));
    m_arquivo->setPlaceholderText(QStringLiteral("arquivo .pfx do certificado digital A1"));
    auto *escolher = new QPushButton(QStringLiteral("Escolher..."), this);
    linhaArquivo->addWidget(m_arquivo, 1);
    linhaArquivo->addWidget(escolher);
    form->addRow(QStringLiteral("Certificado:"), linhaArquivo);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha do certificado:"), m_senha);
    lay->addLayout(form);

    auto *nota = new QLabel(
        QStringLiteral("🔒 <b>O certificado completo (.pfx) e a senha NÃO são gravados nem enviados a ninguém.</b> A senha é "
                       "usada só para abrir o arquivo, aqui neste computador, e é apagada logo em seguida. Para o servidor "
                       "vai <b>só a parte pública</b>, que não dá acesso à sua conta."),
        this);
    nota->setTextFormat(Qt::RichText);
    nota->setWordWrap(true);
    nota->setStyleSheet(QStringLiteral("QLabel { background: rgba(47, 158, 68, 0.12); border: 1px solid rgba(47, 158, 68, "
                                       "0.45); border-radius: 8px; padding: 8px 10px; }"));
    lay->addWidget(nota);

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setTextFormat(Qt::RichText);
    m_info->setWordWrap(true);
    lay->addWidget(m_info);

    m_linhaLink = new QWidget(this);
    auto *layLink = new QHBoxLayout(m_linhaLink);
    layLink->setContentsMargins(0, 0, 0, 0);
    m_link = new QLineEdit(m_linhaLink);
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setReadOnly(true);
    auto *copiar = new QPushButton(QStringLiteral("Copiar"), m_linhaLink);
    layLink->addWidget(m_link, 1);
    layLink->addWidget(copiar);
    m_linhaLink->hide();
    lay->addWidget(m_linhaLink);

    m_areaRecado = new QWidget(this);
    m_areaRecado->setObjectName(QStringLiteral("areaRecado"));
    auto *layRecado = new QVBoxLayout(m_areaRecado);
    layRecado->setContentsMargins(0, 6, 0, 0);
    layRecado->addWidget(
        new QLabel(QStringLiteral("Recado para a equipe (opcional, até %1 caracteres):").arg(kMaximoRecado), m_areaRecado));
    m_recado = new QPlainTextEdit(m_areaRecado);
    m_recado->setObjectName(QStringLiteral("recado"));
    m_recado->setFixedHeight(70);
    m_recado->setPlaceholderText(QStringLiteral("Ex.: quem vai configurar a API do banco é o técnico João, telefone (11) "
                                                "98765-4321."));
    layRecado->addWidget(m_recado);
    m_contador = new QLabel(QStringLiteral("0/%1").arg(kMaximoRecado), m_areaRecado);
    m_contador->setObjectName(QStringLiteral("contador"));
    m_contador->setAlignment(Qt::AlignRight);
    m_contador->setStyleSheet(kEstiloContador);
    layRecado->addWidget(m_contador);
    m_areaRecado->hide();
    lay->addWidget(m_areaRecado);

    m_avisos = new QLabel(this);
    m_avisos->setObjectName(QStringLiteral("avisos"));
    m_avisos->setTextFormat(Qt::RichText);
    m_avisos->setWordWrap(true);
    m_avisos->hide();
    lay->addWidget(m_avisos);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_ler = new QPushButton(QStringLiteral("Ler o certificado"), this);
    m_extrair = new QPushButton(QStringLiteral("Extrair"), this);
    m_extrair->setToolTip(QStringLiteral("Guarda só a parte pública no servidor por 7 dias e gera o link para quem for "
                                         "configurar."));
    m_enviar = new QPushButton(kEnviarEquipe, this);
    m_enviar->setToolTip(QStringLiteral("Manda um e-mail para a equipe do tarvelo, com o certificado público e o seu "
                                        "recado."));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *b : {m_ler, m_extrair, m_enviar, fechar})
        botoes->addWidget(b);
    // Both fields start empty, so reading is off too; conferirLer turns it on from the textChanged
    // signals connected below.
    for (QPushButton *b : {m_ler, m_extrair, m_enviar})
        b->setEnabled(false);
    lay->addLayout(botoes);

    // Fires for typed text and also for the setText of the file picker, so both ways of giving a
    // path discard the earlier certificate.
    connect(m_arquivo, &QLineEdit::textChanged, this, [this] { caminhoMudou(); });
    connect(m_senha, &QLineEdit::textChanged, this, [this] { conferirLer(); });
    connect(escolher, &QPushButton::clicked, this, [this] {
        const QString caminho = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado digital (.pfx)"), QString(),
                                                             QStringLiteral("Certificado (*.pfx *.p12);;Todos os arquivos (*)"));
        // Cancelling the picker returns an empty string; the path already in the field, and the
        // certificate read from it, are then kept.
        if (!caminho.isEmpty())
            m_arquivo->setText(caminho);
    });
    connect(copiar, &QPushButton::clicked, this, [this, copiar] {
        QApplication::clipboard()->setText(m_link->text());
        copiar->setText(QStringLiteral("Copiado!"));
        // The button is the context object of the timer, so if the dialog is closed within the two
        // seconds the lambda does not run on a destroyed button.
        QTimer::singleShot(2000, copiar, [copiar] { copiar->setText(QStringLiteral("Copiar")); });
    });
    connect(m_recado, &QPlainTextEdit::textChanged, this, [this] {
        // Counts the raw text, while avisarEquipe measures it trimmed: 500 characters plus a final
        // line break show 501/500 in red, yet can still be sent.
        const int n = int(m_recado->toPlainText().size());
        m_contador->setText(QStringLiteral("%1/%2").arg(n).arg(kMaximoRecado));
        // Exactly 500 stays gray and 501 turns red. The field does not cut the text; the refusal
        // happens when sending.
        m_contador->setStyleSheet(n > kMaximoRecado ? kEstiloContadorEstourado : kEstiloContador);
    });
    connect(m_ler, &QPushButton::clicked, this, [this] { lerCertificado(); });
    connect(m_extrair, &QPushButton::clicked, this, [this] { extrair(); });
    connect(m_enviar, &QPushButton::clicked, this, [this] { avisarEquipe(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Forgets what came from the server and keeps m_pem. Callers that also want to discard the
// certificate must clear m_pem before calling, because the last line reads it.
void Dialogo::zerarResultado()
{
    m_certificadoId.clear();
    m_linhaLink->hide();
    m_areaRecado->hide();
    m_avisos->hide();
    m_enviar->setEnabled(false);
    // After an expired link or an unknown id m_pem is still there, so the user can extract again
    // without retyping the password. From caminhoMudou and lerCertificado it is already empty and
    // the button goes off.
    m_extrair->setEnabled(!m_pem.isEmpty());
}

// Runs on every change of the path text, even one typed character, because the PEM in memory
// belongs to the file that was named before.
void Dialogo::caminhoMudou()
{
    m_pem.clear();
    m_info->clear();
    zerarResultado();
    m_extrair->setEnabled(false);
    conferirLer();
}

void Dialogo::lerCertificado()
{
    // Cleared before anything can fail, so every early return below leaves the dialog with nothing
    // to extract.
    m_pem.clear();
    zerarResultado();
    m_extrair->setEnabled(false);

    // Opened before the password is touched: if the path is wrong, the password stays in its field
    // and only the path needs correcting.
    QFile arquivo(m_arquivo->text().trimmed());
    if (!arquivo.open(QIODevice::ReadOnly)) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível abrir o arquivo escolhido."));
        return;
    }
    // De um arquivo que abriu, a senha sai do campo (sem deixar cópia nele) e não volta: digita-se de novo
    QString senha = ApoioDasTelas::tirarDoCampo(m_senha);
    // The import takes bytes, so the password exists twice for a moment. The QString is wiped
    // right away, and from here on every way out must wipe senhaBytes.
    QByteArray senhaBytes = senha.toUtf8();
    OndrelRecebimentos::apagar(senha);

    // Checked before any content is read. Exactly 65536 bytes still passes; 65537 is refused.
    if (arquivo.size() > kTamanhoMaximoPfx) {
        OndrelRecebimentos::apagar(senhaBytes);
        arquivo.close();
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Esse arquivo é grande demais para ser um certificado .pfx."));
        return;
    }

    QSslKey chave;
    QSslCertificate certificado;
    QList<QSslCertificate> cadeia;
    bool importou = false;
    // Without SSL support importou stays false and the user gets the same message as for a wrong
    // password or an unreadable format.
    if (QSslSocket::supportsSsl()) {
        // Os .pfx antigos (RC2) só abrem com os provedores "legacy" e "default" do OpenSSL carregados
        OndrelOpenSsl::carregarProvedores();
        importou = QSslCertificate::importPkcs12(&arquivo, &chave, &certificado, &cadeia, senhaBytes);
    }
    // Logo depois, dê no que der: a chave privada e a senha não ficam na memória
    chave.clear();
    OndrelRecebimentos::apagar(senhaBytes);
    arquivo.close();
    cadeia.clear();

    // The key, the password and the chain are already cleared at this point, so this return has
    // nothing left to wipe.
    if (!importou || certificado.isNull()) {
        TextoPuro::avisar(this, kTitulo,
                             QStringLiteral("Não foi possível abrir o certificado.\n\nConfira a senha. Se ela estiver certa, "
                                            "o arquivo pode estar num formato que este computador não consegue ler; nesse "
                                            "caso, fale com a equipe do tarvelo."));
        return;
    }

    // A subject may carry more than one common name, and Qt returns them as a list; they are
    // joined with spaces into one line.
    const QString titular = certificado.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' '));
    const QString emissor = certificado.issuerInfo(QSslCertificate::CommonName).join(QLatin1Char(' '));
    const QDateTime vence = certificado.expiryDate().toLocalTime();
    // An unreadable date does not count as expired. A certificate that is not yet valid is not
    // caught here; the server answers it with certificado_ainda_nao_valido.
    const bool vencido = vence.isValid() && vence < QDateTime::currentDateTime();
    // The names come from the file and the label renders rich text, hence the escaping. Passing
    // the four values in a single arg() call also matters: in chained calls a name containing "%2"
    // would be taken as a placeholder.
    m_info->setText(
        QStringLiteral("<b>Titular:</b> %1<br><b>Emitido por:</b> %2<br><b>Válido até:</b> %3%4")
            .arg(titular.toHtmlEscaped(), emissor.toHtmlEscaped(), vence.toString(QStringLiteral("dd/MM/yyyy")),
                 vencido ? QStringLiteral("<br><span style='color:#d64545;'><b>Este certificado está VENCIDO.</b> "
                                          "Renove-o antes de continuar.</span>")
                         : QStringLiteral("<br><br>Confira os dados e clique em <b>Extrair</b>.")));
    // The holder and the date stay on screen for checking, but m_pem is still empty, so Extrair
    // remains off.
    if (vencido)
        return;

    const QByteArray pem = certificado.toPem();
    // Last check before the text is kept for sending: it must begin as a certificate and must not
    // contain the word found in private key headers. On failure m_pem stays empty.
    if (!pem.startsWith("-----BEGIN CERTIFICATE-----") || pem.contains("PRIVATE")) {
        TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível preparar a parte pública do certificado."));
        return;
    }
    m_pem = pem;
    m_extrair->setEnabled(true);
    m_extrair->setFocus();
    adjustSize();
}

// Posts the PEM and shows the link. On success the button stays disabled, so the same reading is
// not sent twice; it comes back through a new reading or through zerarResultado.
void Dialogo::extrair()
{
    if (m_pem.isEmpty())
        return;
    m_extrair->setEnabled(false);
    m_extrair->setText(QStringLiteral("Extraindo..."));
    const QJsonObject corpo{{QStringLiteral("pem"), QString::fromLatin1(m_pem)}};
    // The dialog is a local variable of exportar and can be closed while the request is pending.
    // QPointer turns null when it is destroyed, whereas a captured "this" would dangle.
    QPointer<Dialogo> eu(this);
    ApiHttp::requisitar(m_rede, "POST", QStringLiteral("/v1/certificado-publico"), &corpo,
                        [eu](int status, const QJsonObject &resposta, const QString &erroRede) {
                            if (!eu)
                                return;
                            eu->m_extrair->setText(QStringLiteral("Extrair"));
                            // Both 200 and 201 count as success. On any other status m_pem is
                            // intact, so turning the button back on is enough to allow a retry.
                            if (status != 200 && status != 201) {
                                eu->m_extrair->setEnabled(true);
                                TextoPuro::avisar(eu, kTitulo, textoDoErro(status, resposta, erroRede));
                                return;
                            }
                            eu->m_certificadoId =
                                OndrelRecebimentos::textoDoId(resposta.value(QStringLiteral("certificado_id")));
                            QString texto =
                                QStringLiteral("<b style='color:#2f9e44;'>✅ Certificado extraído.</b> Copie o link abaixo e "
                                               "passe para quem for configurar a API PIX do banco, ou clique em <b>Enviar "
                                               "para a equipe</b>.<br><br><b>Titular:</b> %1<br><b>Documento:</b> "
                                               "%2<br><b>Válido até:</b> %3")
                                    .arg(resposta.value(QStringLiteral("titular")).toString().toHtmlEscaped(),
                                         resposta.value(QStringLiteral("documento")).toString().toHtmlEscaped(),
                                         soData(resposta.value(QStringLiteral("valido_ate"))));
                            // An absent field reads as false, so no warning appears unless the
                            // server asks for one.
                            if (resposta.value(QStringLiteral("alerta_vencimento")).toBool())
                                texto += QStringLiteral("<br><span style='color:#b08900;'><b>Atenção:</b> este certificado "
                                                        "vence em %1. Lembre-se de renová-lo.</span>")
                                             .arg(Fmt::contagem(resposta.value(QStringLiteral("dias_para_vencer")).toInt(),
                                                                QStringLiteral("dia"), QStringLiteral("dias")));
                            texto += QStringLiteral("<br><br>O link vale até %1:")
                                         .arg(soData(resposta.value(QStringLiteral("link_expira_em"))));
                            eu->m_info->setText(texto);
                            eu->m_link->setText(resposta.value(QStringLiteral("link")).toString());
                            eu->m_linhaLink->show();
                            eu->m_areaRecado->show();
                            // Must run even on a first extraction, since it is what enables the
                            // team button. The answer may also report an earlier send and a
                            // waiting time.
                            eu->aplicarAvisos(resposta, QString());
                            eu->adjustSize();
                            // Order matters: the hidden rows are shown first, adjustSize grows the
                            // dialog to fit them, and only then is the new size passed on.
                            redimensionarNaTela(eu, eu->size()); // cresceu aberto: inteiro na tela
                        });
}

// Decides, from the two dates in a server answer, whether the team button is on and what the
// notice says. The inicio text goes into a rich text label without escaping, so callers must pass
// fixed markup, as both kinds of call here do.
void Dialogo::aplicarAvisos(const QJsonObject &resposta, const QString &inicio)
{
    QString texto = inicio;
    const QDateTime ultimo = momentoDe(resposta.value(QStringLiteral("ultimo_aviso_equipe_em")));
    if (ultimo.isValid()) {
        if (!texto.isEmpty())
            texto += QStringLiteral("<br>");
        texto += QStringLiteral("Último envio para a equipe: %1.")
                     .arg(dataHora(resposta.value(QStringLiteral("ultimo_aviso_equipe_em"))));
    }
    const QDateTime pode = momentoDe(resposta.value(QStringLiteral("pode_avisar_equipe_em")));
    // A missing or past date releases the button. With 15h00 in the answer and 14h20 on this
    // computer, it stays off and the notice names 15h00. The comparison uses the local clock and
    // is made once, when the answer arrives.
    if (pode.isValid() && pode > QDateTime::currentDateTime()) {
        texto += QStringLiteral("<br><span style='color:#b08900;'>Você poderá enviar novamente em %1.</span>")
                     .arg(dataHora(resposta.value(QStringLiteral("pode_avisar_equipe_em"))));
        m_enviar->setEnabled(false);
    } else {
        // avisarEquipe disables the button before its request, and after a success this line is
        // what can turn it on again.
        m_enviar->setEnabled(true);
    }
    m_avisos->setText(texto);
    m_avisos->setVisible(!texto.isEmpty());
}

void Dialogo::avisarEquipe()
{
    if (m_certificadoId.isEmpty())
        return;
    const QString recado = m_recado->toPlainText().trimmed();
    // Measured after trimming, because the trimmed text is what gets sent.
    if (recado.size() > kMaximoRecado) {
        TextoPuro::avisar(this, QStringLiteral("Recado"),
                             QStringLiteral("O recado pode ter até %1 caracteres.").arg(kMaximoRecado));
        return;
    }
    m_enviar->setEnabled(false);
    m_enviar->setText(QStringLiteral("Enviando..."));
    // With no message the body is still sent, as an empty object; "observacao" is included only
    // when there is text.
    QJsonObject corpo;
    if (!recado.isEmpty())
        corpo.insert(QStringLiteral("observacao"), recado);
    QPointer<Dialogo> eu(this);
    ApiHttp::requisitar(
        m_rede, "POST", QStringLiteral("/v1/certificado-publico/") + m_certificadoId + QStringLiteral("/avisar-equipe"),
        &corpo, [eu](int status, const QJsonObject &resposta, const QString &erroRede) {
            if (!eu)
                return;
            eu->m_enviar->setText(kEnviarEquipe);
            if (status == 200) {
                eu->aplicarAvisos(resposta, QStringLiteral("<b style='color:#2f9e44;'>✅ Enviado para a equipe do "
                                                           "tarvelo.</b>"));
                // Clearing the text fires textChanged, which also takes the counter back to 0/500
                // in gray.
                eu->m_recado->clear();
                eu->adjustSize();
                redimensionarNaTela(eu, eu->size()); // cresceu aberto: inteiro na tela
                return;
            }
            const QString erro = resposta.value(QStringLiteral("erro")).toString();
            // The id is of no more use in these two cases, so the link and the message area are
            // hidden and Extrair is offered again. For muitos_avisos the answer's date sets the
            // button, and any other failure just turns it back on for a retry.
            if (erro == QLatin1String("certificado_nao_encontrado") || erro == QLatin1String("link_vencido"))
                eu->zerarResultado();
            else if (erro == QLatin1String("muitos_avisos"))
                eu->aplicarAvisos(resposta, QString());
            else
                eu->m_enviar->setEnabled(true);
            TextoPuro::avisar(eu, kTituloEquipe, textoDoErro(status, resposta, erroRede));
        });
}

} // namespace

// Blocks until the dialog closes. Its result is ignored, so Fechar and Esc amount to the same, and
// leaving the function destroys the dialog with its PEM, its id and its network manager.
void exportar(QWidget *pai)
{
    Dialogo dialogo(pai);
    dialogo.exec();
}

} // namespace CertificadoPublico
