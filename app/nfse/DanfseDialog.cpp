#include "nfse/DanfseDialog.h"
#include "comuns/TextoPuro.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/TextoPuro.h"
#include "nfse/DanfseLeitura.h"
#include "nfse/Nfse.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Nota fiscal");
const QString kTituloEmail = QStringLiteral("Enviar por e-mail");
} // namespace

DanfseDialog::DanfseDialog(int idNota, QWidget *parent)
    : QDialog(parent), m_idNota(idNota)
{
    setModal(true);
    setWindowTitle(QStringLiteral("DANFSe"));

    QString erro;
    m_lida = Danfse::ler(idNota, &m_nota, &erro);
    if (m_lida) {
        m_pdf = Danfse::pdf(m_nota);
        if (m_pdf.isEmpty()) {
            m_lida = false;
            erro = QStringLiteral("Não foi possível montar o PDF da nota.");
        }
    }

    auto *layout = new QVBoxLayout(this);
    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::PlainText);
    m_resumo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(m_resumo);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setTextFormat(Qt::PlainText);
    m_erro->setWordWrap(true);
    m_erro->setAlignment(Qt::AlignCenter);
    m_erro->setMinimumHeight(120);
    m_erro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_erro, m_lida ? 0 : 1);

    m_documento = new QPdfDocument(this);
    m_visao = new QPdfView(this);
    m_visao->setObjectName(QStringLiteral("visao"));
    m_visao->setPageMode(QPdfView::PageMode::MultiPage);
    m_visao->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_visao->setDocument(m_documento);
    layout->addWidget(m_visao, 1);

    m_situacaoEmail = new QLabel(this);
    m_situacaoEmail->setObjectName(QStringLiteral("situacaoEmail"));
    m_situacaoEmail->setTextFormat(Qt::PlainText);
    m_situacaoEmail->setWordWrap(true);
    layout->addWidget(m_situacaoEmail);

    auto *botoes = new QHBoxLayout;
    m_abrir = new QPushButton(QStringLiteral("Abrir o PDF"), this);
    m_abrir->setObjectName(QStringLiteral("abrir"));
    m_salvar = new QPushButton(QStringLiteral("Salvar o PDF..."), this);
    m_salvar->setObjectName(QStringLiteral("salvar"));
    m_email = new QPushButton(QStringLiteral("Enviar por e-mail..."), this);
    m_email->setObjectName(QStringLiteral("email"));
    m_consultar = new QPushButton(QStringLiteral("Consulta pública"), this);
    m_consultar->setObjectName(QStringLiteral("consultar"));
    m_consultar->setToolTip(QStringLiteral("Abre a nota no portal nacional da NFS-e"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("fechar"));
    for (QPushButton *b : {m_abrir, m_salvar, m_email, m_consultar})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    connect(m_abrir, &QPushButton::clicked, this, &DanfseDialog::abrir);
    connect(m_salvar, &QPushButton::clicked, this, &DanfseDialog::salvar);
    connect(m_email, &QPushButton::clicked, this, &DanfseDialog::enviarPorEmail);
    connect(m_consultar, &QPushButton::clicked, this, &DanfseDialog::consultar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    fechar->setDefault(true);

    if (m_lida) {
        const QString numero = m_nota.numero.isEmpty() ? m_nota.nDps : m_nota.numero;
        setWindowTitle(QStringLiteral("DANFSe - NFS-e ") + numero);
        QStringList partes{QStringLiteral("NFS-e ") + numero};
        if (!m_nota.unidade.isEmpty())
            partes << m_nota.unidade;
        if (m_nota.competencia.size() == 7)
            partes << m_nota.competencia.mid(5) + QLatin1Char('/') + m_nota.competencia.left(4);
        QString resumo = partes.join(QStringLiteral(" - "));
        if (m_nota.teste)
            resumo += QStringLiteral(" (teste)");
        if (m_nota.cancelada)
            resumo += QStringLiteral(" - CANCELADA");
        m_resumo->setText(resumo);
        m_erro->hide();
        m_buffer = new QBuffer(&m_pdf, this);
        m_buffer->open(QIODevice::ReadOnly);
        m_documento->load(m_buffer);
    } else {
        m_resumo->hide();
        m_erro->setText(erro);
        m_visao->hide();
    }
    m_abrir->setEnabled(m_lida);
    m_salvar->setEnabled(m_lida);
    m_consultar->setEnabled(!m_nota.chaveAcesso.isEmpty());

    Nfse::FilaEmail *fila = Nfse::FilaEmail::instancia();
    connect(fila, &Nfse::FilaEmail::mudou, this, &DanfseDialog::atualizarEmail);
    atualizarEmail();

    // Sem o PDF, só o motivo: a janela não precisa do tamanho de uma página
    QSize tamanho = m_lida ? QSize(820, 960) : QSize(560, 260);
    if (const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size() * 0.92);
    resize(tamanho);
}

DanfseDialog::~DanfseDialog()
{
    // O documento larga o buffer antes de ele sumir
    if (m_documento)
        m_documento->close();
}

void DanfseDialog::atualizarEmail()
{
    const Nfse::FilaEmail *fila = Nfse::FilaEmail::instancia();
    const QString texto = m_idNota > 0 ? fila->situacao(m_idNota) : QString();
    m_situacaoEmail->setText(texto);
    m_situacaoEmail->setVisible(!texto.isEmpty());
    m_email->setVisible(Nfse::FilaEmail::ativado());
    m_email->setEnabled(m_lida && !m_nota.cancelada && !fila->naFila(m_idNota));
}

void DanfseDialog::abrir()
{
    if (m_pdf.isEmpty())
        return;
    QString erro;
    if (!ModelosDocumento::abrirPdf(Danfse::nomeArquivo(m_nota), m_pdf, &erro))
        TextoPuro::avisar(this, kTitulo,
                             erro.isEmpty() ? QStringLiteral("O PDF da nota foi gravado, mas não abriu.")
                                            : QStringLiteral("Não foi possível abrir o PDF da nota:\n") + erro);
}

void DanfseDialog::salvar()
{
    if (m_pdf.isEmpty())
        return;
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar o DANFSe"),
                                                   QDir(pasta).filePath(Danfse::nomeArquivo(m_nota)),
                                                   QStringLiteral("PDF (*.pdf)"));
    if (caminho.isEmpty())
        return;
    if (QFileInfo(caminho).suffix().isEmpty())
        caminho += QStringLiteral(".pdf");
    // Um arquivo que já existe só é trocado quando o PDF inteiro foi escrito
    QSaveFile arquivo(caminho);
    arquivo.setDirectWriteFallback(true);
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(m_pdf) == m_pdf.size() && arquivo.flush() && arquivo.commit()) {
        TextoPuro::informar(this, kTitulo, QStringLiteral("✅ PDF salvo em:\n") + QDir::toNativeSeparators(caminho));
        return;
    }
    const QString erro = arquivo.errorString();
    arquivo.cancelWriting();
    TextoPuro::avisar(this, kTitulo, QStringLiteral("Não foi possível salvar o PDF:\n") + erro);
}

void DanfseDialog::consultar()
{
    if (m_nota.chaveAcesso.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl(Nfse::urlConsultaPublica(m_nota.chaveAcesso))))
        TextoPuro::avisar(this, kTitulo,
                             QStringLiteral("Não foi possível abrir o navegador. O endereço da consulta é:\n")
                                 + Nfse::urlConsultaPublica(m_nota.chaveAcesso));
}

void DanfseDialog::enviarPorEmail()
{
    if (!m_lida || m_nota.cancelada)
        return;
    QString email;
    QString erro;
    if (!Nfse::FilaEmail::emailDaNota(m_idNota, &email, &erro)) {
        TextoPuro::avisar(this, kTituloEmail, erro);
        return;
    }
    if (TextoPuro::perguntar(this, kTituloEmail, QStringLiteral("Enviar esta nota por e-mail para %1?").arg(email),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!Nfse::FilaEmail::instancia()->adicionar(m_idNota, &erro))
        TextoPuro::avisar(this, kTituloEmail, QStringLiteral("Não foi possível pôr a nota na fila do e-mail:\n") + erro);
    atualizarEmail();
}
