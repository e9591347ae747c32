/*
 * Hands a property inspection over to a phone's browser: creates the link, shows it as a QR code,
 * sends or copies it, fetches what the phone sent and closes it again. CelularNoEditor serves the
 * inspection editor and CelularDialog is the window opened from it; neither keeps the session,
 * which is asked of VistoriaCampo::sessaoDa whenever it is needed. Requests answer through
 * callbacks, and by then the window or the editor may be gone, so those that touch them hold a
 * QPointer or a copy of EditorDoCelular and test it first.
 */
#include "vistorias/CelularDialog.h"

#include "comuns/SufixoDaContagem.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "vistorias/VistoriaCampo.h"

#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <qrcodegen.hpp>

namespace {

// Used when the environment variable TARVELO_WHATSAPP is empty or not set.
const char *const kWhatsAppDeFabrica = "https://wa.me/";

// Holds the function that opens links, shared by all the dialogs. It returns a reference so that
// trocarAbridor can replace what is stored; until then links go to the desktop's default handler.
CelularDialog::Abridor &abridor()
{
    static CelularDialog::Abridor a = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return a;
}

} // namespace

// --- O editor ---

void CelularNoEditor::mostrarSituacao(int idVistoria, QLabel *situacao, QPushButton *botao, bool concluida)
{
    // Both widgets may be null, and an editor can pass only the one it has. The button stays
    // enabled for an open session whatever the user's level, while starting a new one takes level
    // 2 in contratos: level 1 can open the window of an existing link but not begin one.
    const bool aberta = VistoriaCampo::sessaoDa(idVistoria).existe;
    if (situacao) {
        if (aberta) {
            situacao->setText(QStringLiteral("<span style='color:#2f9e44'>📱 aberta no celular</span>"));
            situacao->setToolTip(
                QStringLiteral("O que o vistoriador lançar chega aqui a cada minuto, com esta janela aberta."));
        } else {
            // The tooltip is cleared with the text, or the label would go on promising updates
            // after the link was closed.
            situacao->clear();
            situacao->setToolTip(QString());
        }
    }
    // Uma vistoria concluída ainda chega ao link aberto, mas não começa um novo
    if (botao)
        botao->setEnabled(aberta || (Usuarios::nivel(QStringLiteral("contratos")) >= 2 && !concluida));
}

// Fetches what the phone sent and passes it to the editor. The flag pedida separates a fetch the
// user asked for, which reports even an empty result or an error in a message, from the periodic
// one, which speaks up only when something came and otherwise leaves at most a note in the status.
void CelularNoEditor::receber(int idVistoria, bool pedida, const EditorDoCelular &editor)
{
    // Without a session there is nothing to fetch, and a fetch already under way is not doubled.
    // Both cases end silently, even when pedida is true.
    if (!VistoriaCampo::sessaoDa(idVistoria).existe || VistoriaCampo::recebendo())
        return;
    if (editor.existe() && editor.salvarCabecalho)
        editor.salvarCabecalho(); // o que o celular manda vale por cima do que foi digitado
    // The editor is captured by copy, so the callback does not depend on the caller's object still
    // existing.
    VistoriaCampo::receber(idVistoria, [editor, pedida](bool ok, const VistoriaCampo::Recebido &r, const QString &msg) {
        if (!editor.existe())
            return;
        // Tested before ok on purpose: a fetch that ended in an error may still have brought
        // something, and the editor must show it.
        if (r.chegouAlgo() && editor.recarregar)
            editor.recarregar();
        if (editor.mostrarSituacao)
            editor.mostrarSituacao();
        if (ok) {
            if (!r.chegouAlgo() && !pedida)
                return;
            // The text is escaped before it goes between the tags, so a character such as < coming
            // from the inspection is shown and not read as HTML.
            if (editor.mostrarResultado)
                editor.mostrarResultado(QStringLiteral("<b>📱 ") + r.texto().toHtmlEscaped() + QStringLiteral("</b>"));
            return;
        }
        if (pedida) {
            TextoPuro::avisar(editor.janela, QStringLiteral("Celular"), msg);
            return;
        }
        // A busca de cada minuto não interrompe quem está digitando
        if (editor.mostrarAvisoNaSituacao)
            editor.mostrarAvisoNaSituacao(QStringLiteral("<span style='color:#b08900'>📱 ") + msg.toHtmlEscaped()
                                          + QStringLiteral("</span>"));
    });
}

// Saves the header, sends the current package if a link already exists, and then runs the window
// modally until it closes.
void CelularNoEditor::abrirJanela(int idVistoria, const EditorDoCelular &editor)
{
    if (!editor.existe())
        return;
    if (editor.salvarCabecalho)
        editor.salvarCabecalho();
    // No monte: o editor pode fechar com a janela aberta, e leva a filha junto
    QPointer<CelularDialog> janela = new CelularDialog(editor.janela, idVistoria, editor);
    // O celular sempre recebe os cômodos e os itens como estão agora
    if (VistoriaCampo::sessaoDa(idVistoria).existe)
        VistoriaCampo::atualizarPacote(idVistoria, [](bool, const QString &) {});
    // The constructor leaves every part visible; this call picks the ones that fit the session
    // before the window appears.
    janela->atualizar();
    janela->exec();
    // If the editor closed during exec and took the window along, the QPointer is null by now and
    // deleting it does nothing. A plain pointer would be deleted twice.
    delete janela.data();
}

// --- A janela ---

CelularDialog::CelularDialog(QWidget *pai, int idVistoria, EditorDoCelular editor)
    : QDialog(pai)
    , m_idVistoria(idVistoria)
    , m_editor(std::move(editor))
{
    setWindowTitle(QStringLiteral("Vistoria pelo celular"));
    auto *coluna = new QVBoxLayout(this);
    // Keeps the window from being smaller than its contents, so it grows when atualizar reveals
    // the QR code under an already open window.
    coluna->setSizeConstraint(QLayout::SetMinimumSize);

    auto *explicacao = new QLabel(QStringLiteral(
        "O vistoriador abre esta vistoria no <b>navegador do celular</b>, sem instalar nada: lê o QR Code, marca o "
        "estado de cada item, escreve as observações, as leituras e as chaves e <b>tira as fotos</b> no imóvel. Sem "
        "sinal, o celular guarda e manda depois.<br>Tudo chega aqui sozinho, a cada minuto, com a vistoria aberta."));
    explicacao->setWordWrap(true);
    explicacao->setMinimumWidth(460);
    coluna->addWidget(explicacao);

    auto *aviso = new QLabel(QStringLiteral(
        "🔒 O link leva a <b>chave</b> desta vistoria: o servidor só guarda dados cifrados que ele não consegue abrir. "
        "Mande o link <b>só ao vistoriador</b>, pelo QR Code ou pelo <b>seu</b> WhatsApp."));
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(47, 158, 68, 0.14); border: 1px solid rgba(47, 158, "
                                        "68, 0.5); border-radius: 8px; padding: 8px; }"));
    coluna->addWidget(aviso);

    // One container for the label, the days and the button, so atualizar shows or hides the whole
    // row with a single call.
    m_linhaCriar = new QWidget(this);
    auto *linha = new QHBoxLayout(m_linhaCriar);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("O link vale por"), m_linhaCriar));
    m_dias = new QSpinBox(m_linhaCriar);
    // The link lasts from 1 to 30 days, 7 unless changed; criarLink reads the value at the moment
    // of the click.
    m_dias->setRange(1, 30);
    m_dias->setValue(7);
    SufixoDaContagem::ligar(m_dias, QStringLiteral(" dia"), QStringLiteral(" dias"));
    linha->addWidget(m_dias);
    linha->addStretch();
    m_criar = new QPushButton(QStringLiteral("Criar o link do celular"), m_linhaCriar);
    linha->addWidget(m_criar);
    coluna->addWidget(m_linhaCriar);

    m_qr = new QLabel(this);
    m_qr->setAlignment(Qt::AlignCenter);
    coluna->addWidget(m_qr);

    m_situacao = new QLabel(this);
    m_situacao->setWordWrap(true);
    m_situacao->setAlignment(Qt::AlignCenter);
    coluna->addWidget(m_situacao);

    auto *envio = new QHBoxLayout;
    m_whatsapp = new QPushButton(QStringLiteral("Mandar pelo meu WhatsApp"), this);
    m_whatsapp->setToolTip(QStringLiteral("Abre o WhatsApp deste computador (ou o WhatsApp Web) com o link pronto: "
                                          "escolha o vistoriador e envie. Vai cifrado de ponta a ponta, do seu "
                                          "WhatsApp para o dele."));
    m_copiar = new QPushButton(QStringLiteral("Copiar o link"), this);
    m_mandar = new QPushButton(QStringLiteral("Mandar as mudanças"), this);
    m_mandar->setToolTip(QStringLiteral("Mudou cômodos ou itens aqui depois de criar o link? Manda a versão nova ao "
                                        "celular (ele vê na próxima vez que abrir a página)."));
    envio->addWidget(m_whatsapp);
    envio->addWidget(m_copiar);
    envio->addWidget(m_mandar);
    coluna->addLayout(envio);

    auto *fim = new QHBoxLayout;
    m_buscar = new QPushButton(QStringLiteral("Buscar agora"), this);
    m_encerrar = new QPushButton(QStringLiteral("Encerrar o celular"), this);
    m_encerrar->setToolTip(QStringLiteral("Busca o que falta e encerra o link: ele deixa de abrir, e o servidor apaga "
                                          "tudo."));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fim->addWidget(m_buscar);
    fim->addWidget(m_encerrar);
    fim->addStretch();
    fim->addWidget(fechar);
    coluna->addLayout(fim);

    connect(m_criar, &QPushButton::clicked, this, &CelularDialog::criarLink);
    connect(m_whatsapp, &QPushButton::clicked, this, &CelularDialog::mandarPeloWhatsApp);
    connect(m_copiar, &QPushButton::clicked, this, &CelularDialog::copiarLink);
    connect(m_mandar, &QPushButton::clicked, this, &CelularDialog::mandarMudancas);
    connect(m_buscar, &QPushButton::clicked, this, &CelularDialog::buscarAgora);
    connect(m_encerrar, &QPushButton::clicked, this, &CelularDialog::encerrarCelular);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Draws each module of the code as a square of 6 pixels with a margin of 24 on every side, the
// four modules of quiet space that QR readers expect. A code of 33 modules gives 33 * 6 + 48 = 246
// pixels a side.
QImage CelularDialog::imagemDoQr(const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    try {
        const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int n = qr.getSize();
        QImage imagem(n * 6 + 48, n * 6 + 48, QImage::Format_RGB32);
        // The background must be filled, since a new QImage has undefined contents and only the
        // dark modules are painted below.
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (qr.getModule(x, y))
                    pintor.fillRect(24 + 6 * x, 24 + 6 * y, 6, 6, Qt::black);
        return imagem;
    } catch (const qrcodegen::data_too_long &) {
        // A text too long for a QR code gives a null image, and the label then shows no code; the
        // link can still be copied or sent.
        return QImage();
    }
}

// Turns an ISO date and time, with or without milliseconds, into local time for display: 18:05 UTC
// reads 15h05 on a computer at UTC-3. Text that cannot be parsed gives an empty string, so the
// sentence around it appears without a date.
QString CelularDialog::dataParaLer(const QString &iso)
{
    QDateTime quando = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    if (!quando.isValid())
        return QString();
    return quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm"));
}

QUrl CelularDialog::linkDoWhatsApp(const QString &linkDoCelular)
{
    QString base = qEnvironmentVariable("TARVELO_WHATSAPP").trimmed();
    if (base.isEmpty())
        base = QString::fromLatin1(kWhatsAppDeFabrica);
    // Message and link are encoded together. Characters such as & or # inside the link would
    // otherwise end the text parameter early and cut the link short.
    const QByteArray texto =
        QUrl::toPercentEncoding(QStringLiteral("Vistoria do imóvel: abra no celular ") + linkDoCelular);
    // The base is joined as it stands and read in strict mode: it must already be a valid encoded
    // address without a query of its own, or the resulting URL comes out wrong or invalid.
    return QUrl::fromEncoded(base.toUtf8() + "?text=" + texto, QUrl::StrictMode);
}

// Returns the previous function, so whoever swaps it can put it back later. The swap affects every
// dialog, because the stored function is shared.
CelularDialog::Abridor CelularDialog::trocarAbridor(Abridor novo)
{
    Abridor antigo = abridor();
    abridor() = std::move(novo);
    return antigo;
}

// Brings the window in line with the session, in one of three forms: no session shows only the row
// that creates the link; a session whose key opens shows the QR code and all the actions; a
// session whose key does not open shows only the status and the button that ends it.
void CelularDialog::atualizar()
{
    const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
    const bool aberta = s.existe;
    const bool comChave = aberta && s.chaveAbre();
    m_linhaCriar->setVisible(!aberta);
    m_qr->setVisible(comChave);
    m_situacao->setVisible(aberta);
    // Sem a chave o link não serve para nada: resta encerrá-lo
    for (QPushButton *b : {m_whatsapp, m_copiar, m_mandar, m_buscar})
        b->setVisible(comChave);
    m_encerrar->setVisible(aberta);
    // The old code and text are removed, not just hidden, so a closed link leaves nothing behind
    // in the labels.
    if (!aberta) {
        m_qr->clear();
        m_situacao->clear();
        return;
    }
    if (comChave)
        m_qr->setPixmap(QPixmap::fromImage(imagemDoQr(s.link())));
    else
        m_qr->clear();

    const QString validade = QStringLiteral("Vale até <b>") + dataParaLer(s.expira_em) + QStringLiteral("</b>.");
    if (!comChave) {
        m_situacao->setText(validade + QStringLiteral("<br><span style='color:#b08900'>")
                            + QStringLiteral("A chave deste link do celular não abre neste computador (o banco veio de "
                                             "outro computador?). Encerre o celular e crie um link novo.")
                                  .toHtmlEscaped()
                            + QStringLiteral("</span>"));
        return;
    }
    // The validity is shown at once, and the answer from situacao replaces it later with the
    // fuller text.
    m_situacao->setText(validade);
    QPointer<CelularDialog> eu(this);
    const int id = m_idVistoria;
    VistoriaCampo::situacao(id, [eu, id](bool ok, const QString &abertoEm, int pendentes, const QString &msg) {
        if (!eu)
            return;
        // The session is read again because it may have changed between the request and the
        // answer.
        const VistoriaCampo::Sessao agora = VistoriaCampo::sessaoDa(id);
        QString texto = QStringLiteral("Vale até <b>") + dataParaLer(agora.expira_em) + QStringLiteral("</b>.<br>");
        // An error comes first, since the other values mean nothing without a good answer.
        // Otherwise an empty abertoEm means the phone has not opened the link, and the count of
        // waiting items is added only above zero.
        if (!ok)
            texto += QStringLiteral("<span style='color:#b08900'>") + msg.toHtmlEscaped() + QStringLiteral("</span>");
        else if (!abertoEm.isEmpty())
            texto += QStringLiteral("✅ O celular abriu em ") + dataParaLer(abertoEm)
                     + (pendentes > 0 ? QStringLiteral(". %1 envio(s) esperando para chegar aqui.").arg(Fmt::inteiro(pendentes))
                                      : QStringLiteral("."));
        else
            texto += QStringLiteral("O celular ainda não abriu o link.");
        eu->m_situacao->setText(texto);
    });
}

void CelularDialog::criarLink()
{
    // Disabled until the answer comes, so a second click cannot ask for another link meanwhile.
    // The callback enables it again on success and on failure, leaving it ready for a new try.
    m_criar->setEnabled(false);
    QPointer<CelularDialog> eu(this);
    const EditorDoCelular editor = m_editor;
    VistoriaCampo::criar(m_idVistoria, m_dias->value(), [eu, editor](bool ok, const QString &msg) {
        if (!eu)
            return;
        eu->m_criar->setEnabled(true);
        if (ok) {
            // The session exists now, so this swaps the creation row for the QR code and the
            // actions.
            eu->atualizar();
            if (editor.existe() && editor.mostrarSituacao)
                editor.mostrarSituacao();
            return;
        }
        TextoPuro::avisar(eu, QStringLiteral("Celular"), msg);
    });
}

void CelularDialog::mandarPeloWhatsApp()
{
    const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
    // The session is read at the click, not kept from when the window was drawn; if its key no
    // longer opens, no link is sent. copiarLink does the same.
    if (!s.chaveAbre())
        return;
    abridor()(linkDoWhatsApp(s.link()));
}

void CelularDialog::copiarLink()
{
    const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
    if (!s.chaveAbre())
        return;
    QApplication::clipboard()->setText(s.link());
    m_copiar->setText(QStringLiteral("✅ Copiado"));
    QPushButton *botao = m_copiar;
    // The button is the timer's context object: if the window closes within the two seconds, Qt
    // drops the call instead of touching a deleted button.
    QTimer::singleShot(2000, Qt::CoarseTimer, botao, [botao] { botao->setText(QStringLiteral("Copiar o link")); });
}

void CelularDialog::mandarMudancas()
{
    // Stores what is still only typed in the editor before the package is renewed.
    if (m_editor.existe() && m_editor.salvarCabecalho)
        m_editor.salvarCabecalho();
    QPointer<CelularDialog> eu(this);
    VistoriaCampo::atualizarPacote(m_idVistoria, [eu](bool ok, const QString &msg) {
        if (!eu)
            return;
        if (ok)
            TextoPuro::informar(eu, QStringLiteral("Celular"),
                                     QStringLiteral("✅ Mandado. O celular vê a versão nova na próxima vez que abrir (ou "
                                                    "recarregar) a página."));
        else
            TextoPuro::avisar(eu, QStringLiteral("Celular"), msg);
        // The message above runs its own event loop, during which the window can be destroyed, so
        // the pointer is tested a second time.
        if (eu)
            eu->atualizar();
    });
}

void CelularDialog::buscarAgora()
{
    // The fetch goes through the editor's own function, so the results land in its fields and
    // labels.
    if (m_editor.existe() && m_editor.receber)
        m_editor.receber(true);
    QPointer<CelularDialog> eu(this);
    // That function gives this window no answer, so the status is refreshed after a fixed 1.5
    // seconds.
    QTimer::singleShot(1500, this, [eu] {
        if (eu)
            eu->atualizar();
    });
}

// Ends the link in a fixed order: confirm, save the header, fetch what is left, and only then
// close. Fetching has to come first because closing erases what the server still holds.
void CelularDialog::encerrarCelular()
{
    if (TextoPuro::perguntar(this, QStringLiteral("Encerrar o celular"),
                              QStringLiteral("Buscar o que falta e encerrar o link do celular?\n\nDepois disso o link não "
                                             "abre mais e o servidor apaga tudo o que guardava desta vistoria."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    if (m_editor.existe() && m_editor.salvarCabecalho)
        m_editor.salvarCabecalho();
    QPointer<CelularDialog> eu(this);
    const EditorDoCelular editor = m_editor;
    const int id = m_idVistoria;
    VistoriaCampo::receber(id, [eu, editor, id](bool recebeu, const VistoriaCampo::Recebido &r, const QString &msg) {
        // Runs before the result is checked, and even if this window is gone, so whatever arrived
        // appears in the editor.
        if (editor.existe() && editor.recarregar)
            editor.recarregar();
        if (!recebeu) {
            // O que não chegou o servidor apaga ao encerrar: só com o "sim" de alguém. Fechada a janela do
            // celular, pergunta o editor; sem nenhum dos dois, o link fica aberto (nada se perde)
            QWidget *pai = eu ? static_cast<QWidget *>(eu.data()) : editor.janela.data();
            if (!pai)
                return;
            if (TextoPuro::perguntar(pai, QStringLiteral("Celular"),
                                     msg + QStringLiteral("\n\nEncerrar mesmo assim? O que não chegou se perde."),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
                != QMessageBox::Yes)
                return;
        }
        // The summary is built here as a string of its own, because r is only a reference passed
        // to this callback and the answer from encerrar may come after it has ended.
        const QString resumo = recebeu ? r.texto() + QStringLiteral("\n\n") : QString();
        VistoriaCampo::encerrar(id, [eu, editor, resumo](bool ok, const QString &erro) {
            // The editor's status is updated even when the window has already closed; only the
            // message and the refresh below need the window.
            if (editor.existe() && editor.mostrarSituacao)
                editor.mostrarSituacao();
            if (!eu)
                return;
            TextoPuro::informar(eu, QStringLiteral("Celular"),
                                     resumo + (ok ? QStringLiteral("✅ O link do celular foi encerrado.") : erro));
            // Tested again after the message, for the same reason as in mandarMudancas. After a
            // successful closing the window returns to the row that creates a link.
            if (eu)
                eu->atualizar();
        });
    });
}
