/*
 * Builds and runs the modal dialog in which the agency edits its showcase, then saves the result
 * and sends it to the site. The fields start from Anuncios::vitrine() and are copied back only
 * after the dialog is accepted, which needs a valid or empty domain. The logo is the exception:
 * choosing or removing it stores it at once. After a successful save the view is refreshed, and
 * the settings go to the site only when a slug is already stored. The reply arrives later, so its
 * callback first checks that the view still exists.
 */
#include "anuncios/AnunciosView.h"

#include "anuncios/Anuncios.h"
#include "anuncios/ModelosVitrine.h"
#include "anuncios/ModelosVitrineDialog.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/TextoPuro.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Shared by the placeholder and the refusal message, so both show the same example.
const QString kDominioExemplo = QStringLiteral("imobiliariaexemplo.com.br");

} // namespace

void AnunciosView::configurarVitrine()
{
    // Starts as a full copy of the stored settings. Fields without a widget, such as slug and url,
    // keep their loaded values, and the slug decides at the end whether anything is sent.
    Anuncios::Vitrine v = Anuncios::vitrine();
    // The choice lives in this copy while the dialog is open and reaches v only after Save, so
    // Cancel drops it.
    QString codigoModelo = v.modelo;

    // The dialog lives on the stack and exec() blocks in this function, which is why the lambdas
    // below may capture locals by reference. The widgets become its children through the layouts
    // and are destroyed with it.
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Vitrine da imobiliária"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *ajuda = new QLabel(QStringLiteral(
        "Como a sua imobiliária aparece nos anúncios e o modelo do site da sua vitrine. O WhatsApp é o do botão \"Falar no "
        "WhatsApp\" de cada anúncio. Vale a partir da próxima publicação."));
    ajuda->setWordWrap(true);
    layout->addWidget(ajuda);

    auto *form = new QFormLayout;
    auto *nome = new QLineEdit(v.nome);
    nome->setObjectName(QStringLiteral("nome"));
    form->addRow(QStringLiteral("Nome:"), nome);

    auto *linhaLogo = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("logotipo"));
    // mostrarLogo scales the picture to this size less 6 pixels each way, so it stays inside the
    // dashed border.
    logo->setFixedSize(160, 60);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("border: 1px dashed palette(mid);"));
    auto *escolherLogo = new QPushButton(QStringLiteral("Escolher..."));
    escolherLogo->setObjectName(QStringLiteral("escolherLogo"));
    escolherLogo->setToolTip(QStringLiteral("Uma imagem (PNG ou JPG) com a sua logomarca: vai no topo da vitrine e no "
                                            "cabeçalho dos documentos (é a mesma do Meu Cadastro)"));
    auto *tirarLogo = new QPushButton(QStringLiteral("Tirar"));
    tirarLogo->setObjectName(QStringLiteral("tirarLogo"));
    linhaLogo->addWidget(logo);
    linhaLogo->addWidget(escolherLogo);
    linhaLogo->addWidget(tirarLogo);
    linhaLogo->addStretch();
    form->addRow(QStringLiteral("Logotipo:"), linhaLogo);

    auto *creci = new QLineEdit(v.creci);
    creci->setObjectName(QStringLiteral("creci"));
    form->addRow(QStringLiteral("CRECI:"), creci);
    auto *whatsapp = new QLineEdit(v.whatsapp);
    whatsapp->setObjectName(QStringLiteral("whatsapp"));
    whatsapp->setPlaceholderText(QStringLiteral("(11) 91234-5678"));
    form->addRow(QStringLiteral("WhatsApp:"), whatsapp);
    auto *email = new QLineEdit(v.email);
    email->setObjectName(QStringLiteral("email"));
    form->addRow(QStringLiteral("E-mail:"), email);
    auto *portal = new QCheckBox(
        QStringLiteral("Aparecer também no portal por cidade do tarvelo (com as outras imobiliárias)"));
    portal->setChecked(v.portal);
    form->addRow(portal);
    auto *formularios = new QCheckBox(
        QStringLiteral("Formulários no site: \"Tenho interesse\" (no imóvel) e \"Procuro um imóvel\" (na vitrine)"));
    formularios->setChecked(v.formularios);
    formularios->setToolTip(QStringLiteral("Quem preencher (com o consentimento) aparece em Interessados (CRM). O site guarda "
                                           "os dados só até o tarvelo buscar."));
    form->addRow(formularios);

    auto *linhaModelo = new QHBoxLayout;
    auto *miniatura = new QLabel;
    miniatura->setObjectName(QStringLiteral("miniatura"));
    auto *pilha = new QVBoxLayout;
    auto *textoModelo = new QLabel;
    textoModelo->setObjectName(QStringLiteral("textoModelo"));
    textoModelo->setWordWrap(true);
    // Rich text is needed for the bold name, so mostrarModelo has to escape the texts that come
    // from the model list.
    textoModelo->setTextFormat(Qt::RichText);
    auto *escolherModelo = new QPushButton(QStringLiteral("Escolher..."));
    escolherModelo->setObjectName(QStringLiteral("escolherModelo"));
    pilha->addWidget(textoModelo);
    pilha->addWidget(escolherModelo, 0, Qt::AlignLeft);
    pilha->addStretch();
    linhaModelo->addWidget(miniatura);
    linhaModelo->addLayout(pilha, 1);
    form->addRow(QStringLiteral("Modelo do site:"), linhaModelo);

    auto *dominio = new QLineEdit(v.dominio);
    dominio->setObjectName(QStringLiteral("dominio"));
    dominio->setPlaceholderText(QStringLiteral("opcional, ex.: ") + kDominioExemplo);
    dominio->setToolTip(QStringLiteral("O endereço da própria imobiliária: a vitrine passa a abrir nele (a página inicial e a "
                                       "de cada imóvel). Deixe em branco para usar só o endereço no tarvelo."));
    form->addRow(QStringLiteral("Domínio próprio:"), dominio);
    auto *alerta = new QLabel(QStringLiteral(
        "⚠️ O domínio próprio só passa a valer depois que o DNS dele apontar para o tarvelo e a Ondrel Tec instalar o "
        "certificado (fale com o suporte). No DNS, mude <b>só</b> os registros A/AAAA do domínio (@) e do www; <b>nunca</b> "
        "os MX, senão o e-mail da imobiliária para."));
    alerta->setWordWrap(true);
    alerta->setTextFormat(Qt::RichText);
    form->addRow(alerta);
    layout->addLayout(form);

    // Without a stored address no label is created. The one on the agency's own domain is added
    // only below the main one, not by itself.
    if (!v.url.isEmpty()) {
        QString endereco = QStringLiteral("Endereço da vitrine: ") + v.url;
        if (!v.dominio_url.isEmpty())
            endereco += QStringLiteral("\nNo domínio próprio: ") + v.dominio_url;
        auto *rotulo = new QLabel(endereco);
        rotulo->setObjectName(QStringLiteral("enderecoVitrine"));
        // Plain text keeps the line break between the two addresses and shows any markup
        // characters literally.
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(rotulo);
    }

    auto *botoes = new QDialogButtonBox;
    botoes->addButton(QDialogButtonBox::Save)->setText(QStringLiteral("Salvar"));
    botoes->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(botoes);

    // An unknown code shows the first model of the list, as modeloVitrinePorCodigo falls back to
    // it, but codigoModelo itself is not changed by that.
    auto mostrarModelo = [&]() {
        const ModeloVitrine m = modeloVitrinePorCodigo(codigoModelo);
        miniatura->setPixmap(ModelosVitrineDialog::miniatura(m, QSize(144, 102)));
        textoModelo->setText(QStringLiteral("<b>") + m.nome.toHtmlEscaped() + QStringLiteral("</b><br>")
                             + m.descricao.toHtmlEscaped());
    };
    // Draws what is stored, not what was just picked, so after a failed save the label still tells
    // the truth. It captures the pointer by value because the lambda is copied into the two logo
    // handlers.
    auto mostrarLogo = [logo]() {
        const QString dados = ModelosDocumento::logotipo();
        QImage imagem;
        // The stored text is expected as a header, a comma and base64 data. Without a comma
        // nothing is decoded, the image stays null and the label says that there is no logo; data
        // that cannot be read as an image ends the same way.
        const qsizetype virgula = dados.indexOf(QLatin1Char(','));
        if (virgula >= 0)
            imagem.loadFromData(QByteArray::fromBase64(dados.mid(virgula + 1).toLatin1()));
        if (imagem.isNull()) {
            logo->setPixmap(QPixmap());
            logo->setText(QStringLiteral("sem logotipo"));
            return;
        }
        // The label's 160 by 60 leaves 154 by 54 for the picture. An image of 600 by 200 is
        // limited by its width and comes out at about 154 by 51.
        logo->setPixmap(QPixmap::fromImage(
            imagem.scaled(logo->width() - 6, logo->height() - 6, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    };
    mostrarModelo();
    mostrarLogo();

    // An empty result means that the chooser was cancelled, and the current model stays.
    connect(escolherModelo, &QPushButton::clicked, &dlg, [&]() {
        const QString escolhido = ModelosVitrineDialog::escolher(&dlg, codigoModelo);
        if (!escolhido.isEmpty()) {
            codigoModelo = escolhido;
            mostrarModelo();
        }
    });
    // Stores the logo right away, so Cancel in this dialog does not bring the old one back. The
    // file is read and prepared first, and an image that cannot be prepared stops here with the
    // stored logo untouched.
    connect(escolherLogo, &QPushButton::clicked, &dlg, [&dlg, mostrarLogo]() {
        const QString arquivo = QFileDialog::getOpenFileName(&dlg, QStringLiteral("Escolher o logotipo"), QString(),
                                                             ModelosDocumento::filtroDeImagens());
        if (arquivo.isEmpty())
            return;
        QString erro;
        const QImage imagem = ModelosDocumento::prepararLogotipo(arquivo, &erro);
        if (imagem.isNull()) {
            TextoPuro::avisar(&dlg, QStringLiteral("Logotipo"), erro);
            return;
        }
        if (!Anuncios::salvarLogotipo(ModelosDocumento::imagemEmbutida(imagem), &erro))
            TextoPuro::avisar(&dlg, QStringLiteral("Logotipo"), erro);
        // Runs after success and failure alike, since it reads the logo back from storage.
        mostrarLogo();
    });
    // Removing is saving an empty text, through the same rights check and with the same immediate
    // effect as choosing.
    connect(tirarLogo, &QPushButton::clicked, &dlg, [&dlg, mostrarLogo]() {
        QString erro;
        if (!Anuncios::salvarLogotipo(QString(), &erro))
            TextoPuro::avisar(&dlg, QStringLiteral("Logotipo"), erro);
        mostrarLogo();
    });
    // Save does not close the dialog directly: the domain is checked first, and a refusal keeps
    // everything typed and puts the focus on the field.
    connect(botoes, &QDialogButtonBox::accepted, &dlg, [&dlg, dominio]() {
        bool aceito = false;
        const QString limpo = Anuncios::limparDominio(dominio->text(), &aceito);
        if (aceito) {
            // The cleaned domain goes back into the field because the code after exec() reads it
            // from there.
            dominio->setText(limpo);
            dlg.accept();
            return;
        }
        TextoPuro::avisar(&dlg, QStringLiteral("Domínio próprio"),
               QLatin1Char('"') + dominio->text().trimmed() + QStringLiteral("\" não parece um domínio (ex.: ")
                   + kDominioExemplo
                   + QStringLiteral("), ou é um endereço do próprio tarvelo. Confira, ou deixe em branco."));
        dominio->setFocus();
    });
    connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);

    // Cancel ends here with nothing written except a logo changed meanwhile.
    if (dlg.exec() != QDialog::Accepted)
        return;

    v.dominio = dominio->text();
    v.nome = nome->text();
    v.creci = creci->text();
    v.whatsapp = whatsapp->text();
    v.email = email->text();
    v.portal = portal->isChecked();
    v.formularios = formularios->isChecked();
    v.modelo = codigoModelo;
    QString erro;
    // When saving fails, neither the refresh nor the sending below happens, so the site is not
    // asked to take settings that were not stored.
    if (!Anuncios::salvarVitrine(v, &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Vitrine"), QStringLiteral("A vitrine não foi gravada:\n\n") + erro);
        return;
    }
    atualizarVitrine();
    // Without a slug the work ends with the local save, and the user gets no message about the
    // site.
    if (v.slug.isEmpty())
        return;
    // Each ocupado(true) needs its ocupado(false), which comes in the callback whether the sending
    // worked or not.
    ocupado(true);
    // The view may be destroyed before the reply comes. The QPointer turns null then, and the
    // callback leaves without touching it; a captured this would dangle.
    QPointer<AnunciosView> eu(this);
    // v is not passed along, so the settings must have been stored before this call.
    Anuncios::enviarVitrine(m_rede, [eu](bool ok, const QString &texto) {
        if (!eu)
            return;
        eu->ocupado(false);
        eu->atualizarVitrine();
        // A failure to send does not undo the local save, and the warning tells the user that the
        // data is kept here.
        if (ok)
            TextoPuro::informar(eu, QStringLiteral("Vitrine"), texto);
        else
            TextoPuro::avisar(eu, QStringLiteral("Vitrine"),
                   QStringLiteral("Guardei aqui, mas não consegui mandar ao site agora:\n\n") + texto
                       + QStringLiteral("\n\nVai junto na próxima publicação."));
    });
}
