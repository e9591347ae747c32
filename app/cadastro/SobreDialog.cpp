/*
 * Shows the program and database versions, the data folder and the library licences, read from a
 * folder on disk. The constructor lists the folder's files and keeps each full path in its list
 * item. Selecting a row then makes mostrarLicenca() read that file into the text box, so a licence
 * is loaded only when it is looked at. Without files, a message takes the place of the text and
 * the folder button is not created.
 */
#include "cadastro/SobreDialog.h"

#include "banco/DbLocal.h"
#include "comuns/FichaDialog.h"
#include "comuns/Versao.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// An empty pastaLicencas falls back to pastaDasLicencas(). The chosen folder stays in m_pasta,
// which the list, the message and the folder button all use.
SobreDialog::SobreDialog(QWidget *parent, const QString &pastaLicencas)
    : QDialog(parent), m_pasta(pastaLicencas.isEmpty() ? pastaDasLicencas() : pastaLicencas),
      m_lista(new QListWidget(this)), m_texto(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Sobre o tarvelo"));
    auto *lay = new QVBoxLayout(this);

    auto *topo = new QHBoxLayout;
    // A missing image resource gives a null pixmap, and the dialog then opens without a logo
    // instead of with a blank space.
    const QPixmap logo(QStringLiteral(":/resources/images/logo_tarvelo.png"));
    if (!logo.isNull()) {
        auto *imagem = new QLabel(this);
        imagem->setPixmap(logo.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        topo->addWidget(imagem, 0, Qt::AlignTop);
    }
    auto *texto = new QLabel(this);
    texto->setObjectName(QStringLiteral("textoSobre"));
    texto->setTextFormat(Qt::RichText);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto->setWordWrap(true);
    // The label reads HTML, so the version and the path are escaped: a folder with & or < in its
    // name would otherwise break the text. The path is the last arg(), so a %1 inside it is not
    // taken as a placeholder.
    texto->setText(QStringLiteral("<b style='font-size:17px'>tarvelo</b> versão %1<br>"
                                  "<span style='color:gray'>por Ondrel Tec</span><br><br>"
                                  "Versão do banco de dados: %2<br>Pasta de dados: %3")
                       .arg(Versao::texto().toHtmlEscaped())
                       .arg(DbLocal::versaoBanco())
                       .arg(QDir::toNativeSeparators(DbLocal::pastaDeDados()).toHtmlEscaped()));
    topo->addWidget(texto, 1);
    lay->addLayout(topo);

    lay->addWidget(new QLabel(QStringLiteral("Licenças das bibliotecas que o tarvelo usa:"), this));
    auto *meio = new QHBoxLayout;
    m_lista->setMaximumWidth(260);
    m_texto->setReadOnly(true);
    m_texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    meio->addWidget(m_lista);
    meio->addWidget(m_texto, 1);
    lay->addLayout(meio, 1);

    const QDir pasta(m_pasta);
    const QStringList arquivos = pasta.exists() ? pasta.entryList(QDir::Files, QDir::Name) : QStringList();
    for (const QString &arquivo : arquivos) {
        // Only the last extension is dropped from the name shown: "abc-1.2.txt" becomes "abc-1.2".
        // Creating the item with m_lista as parent already inserts it in the list.
        auto *item = new QListWidgetItem(QFileInfo(arquivo).completeBaseName(), m_lista);
        item->setData(Qt::UserRole, pasta.filePath(arquivo));
    }
    if (arquivos.isEmpty())
        m_texto->setPlainText(QStringLiteral("As licenças não foram encontradas em %1.")
                                  .arg(QDir::toNativeSeparators(m_pasta)));
    // Must be connected before setCurrentRow(0) below, because that call is what loads the first
    // licence.
    connect(m_lista, &QListWidget::currentRowChanged, this, &SobreDialog::mostrarLicenca);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    if (!arquivos.isEmpty()) {
        auto *abrirPasta = botoes->addButton(QStringLiteral("Abrir a pasta das licenças"), QDialogButtonBox::ActionRole);
        connect(abrirPasta, &QPushButton::clicked, this,
                [this]() { QDesktopServices::openUrl(QUrl::fromLocalFile(m_pasta)); });
    }
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(botoes);

    if (!arquivos.isEmpty())
        m_lista->setCurrentRow(0);
    dimensionarNaTela(this, QSize(820, 560), QSize(560, 400));
}

QString SobreDialog::pastaDasLicencas() { return QCoreApplication::applicationDirPath() + QStringLiteral("/licencas"); }

// Safe to call with any row number: item() gives null for -1 or a row past the end, and the text
// on screen then stays. A file that cannot be opened replaces the text with a message, so the
// previous licence does not remain under the wrong name.
void SobreDialog::mostrarLicenca(int linha)
{
    QListWidgetItem *item = m_lista->item(linha);
    if (!item)
        return;
    QFile arquivo(item->data(Qt::UserRole).toString());
    if (!arquivo.open(QIODevice::ReadOnly)) {
        m_texto->setPlainText(QStringLiteral("Não foi possível abrir %1.").arg(QDir::toNativeSeparators(arquivo.fileName())));
        return;
    }
    m_texto->setPlainText(QString::fromUtf8(arquivo.readAll()));
}
