/*
 * Turns a chosen model into a document for one record: the model's HTML is filled with the
 * record's values, adjusted by the user in the text box and made into a PDF. Choosing a model,
 * reloading the list and returning from the model editor all end in modeloEscolhido, which
 * rebuilds the text and forgets the previous PDF. gerar makes the PDF, passes it to the storing
 * function and only then keeps its bytes and name. abrirPdf and salvarCopia work from those kept
 * bytes, so text changed afterwards reaches them only through another gerar.
 */
#include "comum/documentos/EmitirDocumentoDialog.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comum/documentos/ModelosDocumentoDialog.h"
#include "comum/texto/OndrelTexto.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

EmitirDocumentoDialog::EmitirDocumentoDialog(const QString &contexto, int idRegistro, const QString &titulo,
                                             Guardar guardar, const QString &ondeFica, QWidget *parent)
    : QDialog(parent)
    , m_contexto(contexto)
    , m_idRegistro(idRegistro)
    , m_titulo(titulo)
    , m_guardar(std::move(guardar))
    , m_ondeFica(ondeFica)
{
    // A tabela existe (com os modelos padrão quando estava vazia) antes de listar
    ModelosDocumento::garantirTabela();

    setWindowTitle(QStringLiteral("Emitir documento — ") + m_titulo);
    resize(760, 680);

    auto *layout = new QVBoxLayout(this);

    auto *linhaModelo = new QHBoxLayout;
    linhaModelo->addWidget(new QLabel(QStringLiteral("Modelo:"), this));
    m_modelos = new QComboBox(this);
    m_modelos->setObjectName(QStringLiteral("modelo"));
    m_modelos->setMinimumWidth(300);
    linhaModelo->addWidget(m_modelos, 1);
    auto *editar = new QPushButton(QStringLiteral("Editar modelos..."), this);
    editar->setToolTip(QStringLiteral("Criar ou alterar os modelos de documento"));
    linhaModelo->addWidget(editar);
    layout->addLayout(linhaModelo);

    auto *explicacao = new QLabel(
        QStringLiteral("Confira o texto abaixo. Dá para ajustar o que precisar <b>só neste documento</b> (o modelo não "
                       "muda). O que aparecer como [preencher] é informação que o sistema não tem: complete aqui antes "
                       "de gerar."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    m_texto = new QTextEdit(this);
    m_texto->setObjectName(QStringLiteral("texto"));
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(12);
    // The families are tried in order, so a system without the first one uses the next. This font
    // applies where the model's HTML sets none.
    m_texto->document()->setDefaultFont(fonte);
    layout->addWidget(m_texto, 1);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("situacao"));
    // Nomes de arquivo e caminhos aparecem como foram escritos
    m_situacao->setTextFormat(Qt::PlainText);
    m_situacao->setWordWrap(true);
    layout->addWidget(m_situacao);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    m_gerar = new QPushButton(QStringLiteral("Gerar PDF"), this);
    m_gerar->setToolTip(QStringLiteral("Gera o PDF e guarda ") + m_ondeFica);
    botoes->addWidget(m_gerar);
    m_abrir = new QPushButton(QStringLiteral("Abrir PDF"), this);
    m_abrir->setEnabled(false);
    botoes->addWidget(m_abrir);
    m_salvarCopia = new QPushButton(QStringLiteral("Salvar cópia..."), this);
    m_salvarCopia->setEnabled(false);
    m_salvarCopia->setToolTip(
        QStringLiteral("Salva o PDF numa pasta à sua escolha (por exemplo, para assinar pelo portal gov.br)"));
    botoes->addWidget(m_salvarCopia);
    botoes->addSpacing(20);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(fechar);
    botoes->addStretch();
    layout->addLayout(botoes);

    connect(m_modelos, &QComboBox::currentIndexChanged, this, [this] { modeloEscolhido(); });
    connect(editar, &QPushButton::clicked, this, [this] { editarModelos(); });
    connect(m_gerar, &QPushButton::clicked, this, [this] { gerar(); });
    connect(m_abrir, &QPushButton::clicked, this, [this] { abrirPdf(); });
    connect(m_salvarCopia, &QPushButton::clicked, this, [this] { salvarCopia(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // Comes last because it ends in modeloEscolhido, which touches the text box, the status label
    // and the buttons created above. The 0 asks for no particular model, so the first one is
    // chosen.
    carregarModelos(0);
}

void EmitirDocumentoDialog::carregarModelos(int idModelo)
{
    {
        // Clearing and filling the list changes the current index along the way, and each change
        // would rebuild the text for a passing selection. The inner block lifts the blocking
        // before the single explicit call.
        const QSignalBlocker bloqueio(m_modelos);
        m_modelos->clear();
        for (const ModelosDocumento::Modelo &m : ModelosDocumento::listar(m_contexto))
            m_modelos->addItem(m.nome, m.id);
        // findData gives -1 when the wanted model is no longer listed; the first row then takes
        // its place, and an empty list is left with no selection.
        const int indice = m_modelos->findData(idModelo);
        m_modelos->setCurrentIndex(indice >= 0 ? indice : (m_modelos->count() > 0 ? 0 : -1));
    }
    // A troca acima foi feita com os sinais bloqueados
    modeloEscolhido();
}

void EmitirDocumentoDialog::modeloEscolhido()
{
    // The kept PDF belongs to the model chosen before, so it is dropped together with its buttons
    // and status text, even if no new text can be loaded below.
    m_ultimoPdf.clear();
    m_ultimoNome.clear();
    m_abrir->setEnabled(false);
    m_salvarCopia->setEnabled(false);
    m_situacao->clear();

    const int id = m_modelos->count() > 0 ? m_modelos->currentData().toInt() : 0;
    // Without a model there is nothing to generate, and the message placed in the text box must
    // not become a PDF.
    m_gerar->setEnabled(id > 0);
    if (id <= 0) {
        m_texto->setPlainText(QStringLiteral("Nenhum modelo de documento de ")
                              + ModelosDocumento::nomeDoContexto(m_contexto).toLower()
                              + QStringLiteral(". Use \"Editar modelos...\" para criar um."));
        return;
    }

    // O modelo pode ter sumido desde a lista: então o texto fica como está
    QString html;
    // The list is read again instead of keeping the HTML in the combo box, so a model changed
    // since the list was filled shows its current content.
    bool achou = false;
    for (const ModelosDocumento::Modelo &m : ModelosDocumento::listar(m_contexto))
        if (m.id == id) {
            html = m.html;
            achou = true;
            break;
        }
    if (!achou)
        return;

    // A product that supplies no values function gives an empty map, and the model is still filled
    // and shown.
    const auto &valores = ModelosDocumento::produto().valores;
    const QMap<QString, QString> campos = valores ? valores(m_contexto, m_idRegistro) : QMap<QString, QString>();
    // This replaces the whole text, so adjustments made for the previous choice are lost, also
    // when the same model is reloaded after editing the models.
    m_texto->setHtml(ModelosDocumento::preencher(html, campos));
    // Works on the document that setHtml has just filled, so it has to come after it.
    ModelosDocumento::prepararImagens(m_texto->document());
}

void EmitirDocumentoDialog::editarModelos()
{
    // The choice is remembered by id and not by row, since models may be added, removed or renamed
    // in the editor and the rows may move.
    const int id = m_modelos->count() > 0 ? m_modelos->currentData().toInt() : 0;
    {
        ModelosDocumentoDialog editor(this);
        editor.exec();
    }
    // Runs however the editor was closed, because its result is not looked at.
    carregarModelos(id);
}

void EmitirDocumentoDialog::gerar()
{
    // Both forms come from the text box and not from the model: the HTML, with the user's
    // adjustments, becomes the PDF, and the plain text serves only the search for blanks, where
    // formatting tags cannot split the marker.
    const QString html = m_texto->toHtml();
    const QString texto = m_texto->toPlainText();

    // The marker is searched without its closing bracket, so "[preencher: cargo]" is found as well
    // as "[preencher]". The answer No is the default, so Enter alone does not generate an
    // incomplete document.
    if (texto.contains(QLatin1String("[preencher"))
        && OndrelTexto::perguntar(this, QStringLiteral("Campos em branco"),
                                 QStringLiteral("Ainda há informações a preencher ([preencher]) no documento.\n\n"
                                                "Gerar assim mesmo?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;

    const QByteArray pdf = ModelosDocumento::gerarPdf(html);
    if (pdf.isEmpty()) {
        OndrelTexto::erro(this, QStringLiteral("Documento"), QStringLiteral("Não foi possível gerar o PDF."));
        return;
    }

    // Model "Recibo" and title "Pedido 12" give "Recibo - Pedido 12 - " followed by today's date
    // and ".pdf" before nomeSeguro handles it. The date uses hyphens because a slash would
    // separate folders in a path.
    const QString nome = ModelosDocumento::nomeSeguro(m_modelos->currentText() + QStringLiteral(" - ") + m_titulo
                                                      + QStringLiteral(" - ")
                                                      + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))
                                                      + QStringLiteral(".pdf"));

    // Sem quem guarde, o documento conta como guardado
    QString erro;
    // On failure the method leaves before the fields change, so a PDF generated earlier from the
    // same model can still be opened and copied.
    if (m_guardar && !m_guardar(nome, pdf, &erro)) {
        OndrelTexto::erro(this, QStringLiteral("Documento"),
                              QStringLiteral("O PDF foi gerado, mas não foi possível guardar:\n") + erro);
        return;
    }

    // Bytes and name are set together, as the other two buttons use them as a pair.
    m_ultimoPdf = pdf;
    m_ultimoNome = nome;
    m_abrir->setEnabled(true);
    m_salvarCopia->setEnabled(true);
    OndrelTexto::rotulo(m_situacao, QStringLiteral("✅ PDF gerado e guardado ") + m_ondeFica + QStringLiteral(": ") + nome);
}

void EmitirDocumentoDialog::abrirPdf()
{
    if (m_ultimoPdf.isEmpty())
        return;
    QString erro;
    if (!ModelosDocumento::abrirPdf(m_ultimoNome, m_ultimoPdf, &erro))
        OndrelTexto::avisar(this, QStringLiteral("Documento"), QStringLiteral("Não foi possível abrir o PDF:\n") + erro);
}

void EmitirDocumentoDialog::salvarCopia()
{
    if (m_ultimoPdf.isEmpty())
        return;
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar cópia do PDF"),
                                                         QDir(pasta).filePath(m_ultimoNome),
                                                         QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled the dialog, so no message is shown.
    if (caminho.isEmpty())
        return;

    // Grava num temporário ao lado e só troca o nome no fim: um arquivo que já existia com esse nome
    // nunca fica cortado pela metade (disco cheio, limite de tamanho, pasta que some). Um dispositivo
    // ou outro arquivo especial não é trocado por um arquivo comum
    QString erro;
    const QFileInfo destino(caminho);
    if (destino.exists() && !destino.isFile()) {
        erro = QStringLiteral("%1 não é um arquivo comum.").arg(QDir::toNativeSeparators(caminho));
    } else {
        // Each step runs only if the one before it succeeded, and a write that accepts fewer bytes
        // than the PDF has counts as a failure. Only commit puts the new content under the chosen
        // name.
        QSaveFile arquivo(caminho);
        // O flush antes do commit: o commit sozinho não vê a escrita que parou no meio ao esvaziar o buffer
        if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(m_ultimoPdf) == m_ultimoPdf.size() && arquivo.flush()
            && arquivo.commit()) {
            OndrelTexto::rotulo(m_situacao, QStringLiteral("✅ Cópia salva em: ") + caminho);
            return;
        }
        // The reason is read while the file object still holds it, before cancelWriting discards
        // the unfinished temporary.
        erro = arquivo.errorString();
        arquivo.cancelWriting();
    }
    OndrelTexto::erro(this, QStringLiteral("Documento"), QStringLiteral("Não foi possível salvar o arquivo:\n") + erro);
}
