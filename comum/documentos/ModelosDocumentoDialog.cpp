/*
 * Builds and runs the window where the user lists, creates, copies, edits and deletes document
 * models. Choosing a row loads the model through ArquivoDeModelos into the name, context and
 * editor widgets, and saving sends them back the same way. The controls follow m_idAtual (0 when
 * no model is shown), m_emEdicao and m_alterado, which aplicarModoEdicao turns into enabled or
 * read-only widgets. m_carregando is raised while code fills the widgets, so the signals this
 * causes don't count as user changes. Closing, changing row, creating and duplicating go through
 * confirmarDescarte first. removerCabecalho finds by shape the header that colocarCabecalho
 * inserts, so the two must change together.
 */
#include "comum/documentos/ModelosDocumentoDialog.h"

#include "comum/documentos/ArquivoDeModelos.h"
#include "comum/documentos/EditorDeModelo.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comum/texto/OndrelTexto.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QFontMetrics>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Parágrafo só de brancos (o que sobra de um cabeçalho ou um espaço antes dele)
bool soBrancos(const QTextBlock &bloco) { return bloco.text().trimmed().isEmpty(); }

// A linha horizontal que o <hr> do HTML deixa no parágrafo
bool temLinha(const QTextBlock &bloco)
{
    // The presence of the property is what counts, not its value. removerCabecalho therefore
    // clears the property to make the line go away; setting a zero width would still answer true
    // here.
    return bloco.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

QToolButton *botaoDeFormato(const QString &texto, const QString &dica, QWidget *pai)
{
    auto *b = new QToolButton(pai);
    b->setText(texto);
    b->setToolTip(dica);
    b->setMinimumWidth(28);
    return b;
}

// As setas ⯇ e ⯈ faltam em muitas fontes (saem como um quadrado): sem o caractere na fonte do botão,
// ele ganha o triângulo desenhado, na cor do texto; o texto fica para quem o procura.
void desenharSetaSeFaltar(QToolButton *b, bool paraEsquerda)
{
    // The font is asked about whole code points, hence the conversion to UCS-4. A button without
    // text leaves here too, so first() is not reached on an empty list.
    const QList<uint> letra = b->text().toUcs4();
    if (letra.isEmpty() || QFontMetrics(b->font()).inFontUcs4(letra.first()))
        return;
    // One picture per mode: these buttons are disabled outside edit mode, and the grey of the
    // disabled palette has to be painted by hand, since the triangle replaces text the style would
    // have greyed.
    QIcon icone;
    for (const QIcon::Mode modo : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap figura(16, 16);
        figura.fill(Qt::transparent);
        QPainter p(&figura);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(b->palette().color(modo == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        // In the 16 x 16 picture the left arrow has its tip at (4, 8) and its base at x = 12, from
        // y = 3 to y = 13. The right arrow is its mirror image, so both look the same size side by
        // side.
        const QPolygonF triangulo = paraEsquerda ? QPolygonF({QPointF(4, 8), QPointF(12, 3), QPointF(12, 13)})
                                                 : QPolygonF({QPointF(12, 8), QPointF(4, 3), QPointF(4, 13)});
        p.drawPolygon(triangulo);
        // The painter is closed before the pixmap is handed over, so that the icon receives a
        // finished drawing.
        p.end();
        icone.addPixmap(figura, modo);
    }
    b->setIcon(icone);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// A choice of width for the inserted picture. The label is UTF-8 text and the width is in pixels.
struct Tamanho
{
    const char *rotulo;
    int largura;
};
// The widths are the centimetres of the label at 96 pixels per inch: 3 / 2.54 * 96 = 113.4, which
// gives 113; 5 cm gives 189 and 8 cm gives 302. inserirLogomarca finds the row by the position of
// the label, so each label must be different.
const Tamanho kTamanhosDaLogo[] = {
    {"Pequena (cerca de 3 cm)", 113},
    {"Média (cerca de 5 cm)", 189},
    {"Grande (cerca de 8 cm)", 302},
};
} // namespace

// The order matters: the table has to exist before it is listed, and the combo and buttons before
// the field menu is built from them. Id 0 asks for no model in particular, so the first row is
// selected.
ModelosDocumentoDialog::ModelosDocumentoDialog(QWidget *parent)
    : QDialog(parent)
{
    ModelosDocumento::garantirTabela();
    montarJanela();
    atualizarMenuCampos();
    carregarLista(0);
}

// Creates the widgets first and connects their signals at the end, so that filling the combos and
// setting the starting values here doesn't reach slots that expect a complete window.
void ModelosDocumentoDialog::montarJanela()
{
    const ModelosDocumento::Produto &produto = ModelosDocumento::produto();
    setWindowTitle(QStringLiteral("Modelos de documentos"));
    resize(960, 640);

    auto *raiz = new QVBoxLayout(this);
    auto *colunas = new QHBoxLayout;
    raiz->addLayout(colunas, 1);

    // Coluna da esquerda: a lista e os botões que criam e apagam
    auto *esquerda = new QVBoxLayout;
    auto *titulo = new QLabel(QStringLiteral("<b>Modelos</b>"), this);
    titulo->setTextFormat(Qt::RichText);
    esquerda->addWidget(titulo);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("listaModelos"));
    m_lista->setMinimumWidth(240);
    esquerda->addWidget(m_lista, 1);
    auto *botoesLista = new QHBoxLayout;
    auto *btNovo = new QPushButton(QStringLiteral("Novo"), this);
    m_duplicar = new QPushButton(QStringLiteral("Duplicar"), this);
    m_duplicar->setToolTip(QStringLiteral("Faz uma cópia do modelo selecionado, para criar um parecido"));
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    botoesLista->addWidget(btNovo);
    botoesLista->addWidget(m_duplicar);
    botoesLista->addWidget(m_excluir);
    esquerda->addLayout(botoesLista);
    colunas->addLayout(esquerda, 0);

    // Coluna da direita: nome, contexto, barra de formatação, o texto e a dica
    auto *direita = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("nomeModelo"));
    m_nome->setMaxLength(80);
    form->addRow(QStringLiteral("Nome do modelo:"), m_nome);
    m_contexto = new QComboBox(this);
    m_contexto->setObjectName(QStringLiteral("contexto"));
    m_contexto->setToolTip(QStringLiteral("De quem é o documento: define quais campos podem ser usados"));
    // The visible text is the name and the item data is the code. The rest of the class reads and
    // looks up the data, so the name can change without touching stored models.
    for (const QString &codigo : produto.contextos)
        m_contexto->addItem(ModelosDocumento::nomeDoContexto(codigo), codigo);
    form->addRow(QStringLiteral("Documento de:"), m_contexto);
    direita->addLayout(form);

    auto *barra = new QHBoxLayout;
    auto *negrito = botaoDeFormato(QStringLiteral("N"), QStringLiteral("Negrito"), this);
    QFont f = negrito->font();
    f.setBold(true);
    negrito->setFont(f);
    auto *italico = botaoDeFormato(QStringLiteral("I"), QStringLiteral("Itálico"), this);
    f = italico->font();
    f.setItalic(true);
    italico->setFont(f);
    auto *sublinhado = botaoDeFormato(QStringLiteral("S"), QStringLiteral("Sublinhado"), this);
    f = sublinhado->font();
    f.setUnderline(true);
    sublinhado->setFont(f);
    barra->addWidget(negrito);
    barra->addWidget(italico);
    barra->addWidget(sublinhado);
    barra->addSpacing(12);
    auto *esquerdaAl = botaoDeFormato(QStringLiteral("⯇"), QStringLiteral("Alinhar à esquerda"), this);
    auto *centro = botaoDeFormato(QStringLiteral("≡"), QStringLiteral("Centralizar"), this);
    auto *direitaAl = botaoDeFormato(QStringLiteral("⯈"), QStringLiteral("Alinhar à direita"), this);
    auto *justificar = botaoDeFormato(QStringLiteral("☰"), QStringLiteral("Justificar"), this);
    desenharSetaSeFaltar(esquerdaAl, true);
    desenharSetaSeFaltar(direitaAl, false);
    for (QToolButton *b : {esquerdaAl, centro, direitaAl, justificar})
        barra->addWidget(b);
    barra->addSpacing(12);
    barra->addWidget(new QLabel(QStringLiteral("Tamanho:"), this));
    m_tamanho = new QComboBox(this);
    m_tamanho->setObjectName(QStringLiteral("tamanho"));
    for (int pt : {9, 10, 11, 12, 14, 16, 18, 20, 24})
        m_tamanho->addItem(QString::number(pt), pt);
    // Starts at the size of the editor's default letter, set further down. The lookup goes by item
    // data, so inserting another size in the list doesn't shift the choice.
    m_tamanho->setCurrentIndex(m_tamanho->findData(12));
    barra->addWidget(m_tamanho);
    barra->addSpacing(12);
    m_botaoCampo = new QToolButton(this);
    m_botaoCampo->setObjectName(QStringLiteral("inserirCampo"));
    m_botaoCampo->setText(QStringLiteral("Inserir campo"));
    m_botaoCampo->setToolTip(QStringLiteral("Coloca no texto um campo que o sistema preenche na hora de emitir"));
    m_botaoCampo->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(m_botaoCampo);
    barra->addSpacing(8);
    m_botaoLogo = new QToolButton(this);
    m_botaoLogo->setObjectName(QStringLiteral("inserirLogomarca"));
    m_botaoLogo->setText(QStringLiteral("Inserir logomarca..."));
    m_botaoLogo->setToolTip(QStringLiteral("Coloca uma imagem (a logomarca) onde está o cursor.\n"
                                           "Dica: clique no começo do documento antes, e use \"Centralizar\"\n"
                                           "para deixá-la no meio. Para trocar o tamanho, apague e insira de novo."));
    barra->addWidget(m_botaoLogo);
    barra->addSpacing(8);
    m_botaoCabecalho = new QToolButton(this);
    m_botaoCabecalho->setObjectName(QStringLiteral("inserirCabecalho"));
    m_botaoCabecalho->setText(QStringLiteral("Inserir cabeçalho"));
    m_botaoCabecalho->setToolTip(QStringLiteral("Coloca no começo do documento uma faixa com o logotipo do seu cadastro\n"
                                                "ao lado dos dados escolhidos."));
    m_botaoCabecalho->setPopupMode(QToolButton::InstantPopup);
    auto *menuCabecalho = new QMenu(m_botaoCabecalho);
    // The action carries the position of the header in the product's list, captured by value
    // because i changes on the next turn. inserirCabecalho checks that position again before using
    // it.
    for (qsizetype i = 0; i < produto.cabecalhos.size(); ++i)
        connect(menuCabecalho->addAction(produto.cabecalhos.at(i).nome), &QAction::triggered, this,
                [this, i] { inserirCabecalho(int(i)); });
    if (!produto.cabecalhos.isEmpty())
        menuCabecalho->addSeparator();
    // Removal is offered even when the product has no headers to insert, since a stored model may
    // already begin with one.
    connect(menuCabecalho->addAction(QStringLiteral("Remover cabeçalho")), &QAction::triggered, this, [this] {
        if (!removerCabecalho())
            OndrelTexto::informar(this, QStringLiteral("Cabeçalho"),
                                     QStringLiteral("Este modelo não tem cabeçalho no começo."));
    });
    m_botaoCabecalho->setMenu(menuCabecalho);
    barra->addWidget(m_botaoCabecalho);
    barra->addStretch();
    direita->addLayout(barra);

    m_editor = new EditorDeModelo(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setAcceptRichText(true);
    // A mesma letra do PDF, para o que se vê aqui ser o que sai impresso
    QFont letra;
    letra.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    letra.setPointSize(12);
    m_editor->setFont(letra);
    m_editor->document()->setDefaultFont(letra);
    direita->addWidget(m_editor, 1);

    // value(0) gives an empty entry instead of failing on an empty list, so a product without
    // contexts or fields still gets the window; the hint then shows just {}.
    const QString primeiraChave =
        ModelosDocumento::campos(produto.contextos.value(0)).value(0).chave;
    auto *dica = new QLabel(QStringLiteral("Os campos aparecem entre chaves, como <b>{") + primeiraChave
                                + QStringLiteral("}</b>. Na hora de emitir, o sistema troca cada um pelo dado de verdade. "
                                                 "Campo sem informação aparece como [preencher], para completar na emissão."),
                            this);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setStyleSheet(QStringLiteral("color: gray;"));
    dica->setWordWrap(true);
    direita->addWidget(dica);
    colunas->addLayout(direita, 1);

    // Embaixo, centrados
    auto *rodape = new QHBoxLayout;
    m_editar = new QPushButton(QStringLiteral("Editar"), this);
    m_editar->setToolTip(QStringLiteral("Libera o modelo para alterar"));
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_salvar->setEnabled(false);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    rodape->addStretch();
    rodape->addWidget(m_editar);
    rodape->addSpacing(20);
    rodape->addWidget(m_salvar);
    rodape->addSpacing(20);
    rodape->addWidget(fechar);
    rodape->addStretch();
    raiz->addLayout(rodape);

    // Enter no nome ou na lista não pode disparar "Novo" nem outro botão
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The controls that aplicarModoEdicao switches on and off as a group. A new formatting button
    // has to be added here, or it stays usable while the model is only being viewed. The name, the
    // context and the editor are left out because they have rules of their own.
    m_deEdicao = {negrito, italico, sublinhado, esquerdaAl, centro, direitaAl, justificar,
                  m_tamanho, m_botaoCampo, m_botaoLogo, m_botaoCabecalho};

    connect(negrito, &QToolButton::clicked, this, &ModelosDocumentoDialog::alternarNegrito);
    connect(italico, &QToolButton::clicked, this, &ModelosDocumentoDialog::alternarItalico);
    connect(sublinhado, &QToolButton::clicked, this, &ModelosDocumentoDialog::alternarSublinhado);
    connect(esquerdaAl, &QToolButton::clicked, this, [this] { alinhar(Qt::AlignLeft); });
    connect(centro, &QToolButton::clicked, this, [this] { alinhar(Qt::AlignHCenter); });
    connect(direitaAl, &QToolButton::clicked, this, [this] { alinhar(Qt::AlignRight); });
    connect(justificar, &QToolButton::clicked, this, [this] { alinhar(Qt::AlignJustify); });
    // activated answers to the user's choice even when the same size is picked again, so 12 can be
    // applied to one passage and then to another. A change made by code doesn't trigger it.
    connect(m_tamanho, &QComboBox::activated, this, &ModelosDocumentoDialog::escolherTamanho);
    // This signal also fires when mostrarModelo selects the stored context. The menu is then
    // rebuilt as usual, while m_carregando keeps marcarAlterado from taking the load for an edit.
    connect(m_contexto, &QComboBox::currentIndexChanged, this, [this] {
        atualizarMenuCampos();
        marcarAlterado();
    });
    connect(m_botaoLogo, &QToolButton::clicked, this, &ModelosDocumentoDialog::inserirLogomarca);
    // textChanged also comes from setHtml and clear, which is why marcarAlterado has its own
    // guards. The name uses textEdited, which setText doesn't emit.
    connect(m_editor, &QTextEdit::textChanged, this, &ModelosDocumentoDialog::marcarAlterado);
    connect(m_nome, &QLineEdit::textEdited, this, &ModelosDocumentoDialog::marcarAlterado);
    connect(m_lista, &QListWidget::currentItemChanged, this, &ModelosDocumentoDialog::trocouDeModelo);
    // Entering edit mode reloads nothing, and m_alterado is still false, so Salvar stays disabled
    // until the first real change.
    connect(m_editar, &QPushButton::clicked, this, [this] {
        m_emEdicao = true;
        aplicarModoEdicao();
        m_editor->setFocus();
    });
    connect(m_salvar, &QPushButton::clicked, this, &ModelosDocumentoDialog::salvar);
    connect(btNovo, &QPushButton::clicked, this, &ModelosDocumentoDialog::novo);
    connect(m_duplicar, &QPushButton::clicked, this, &ModelosDocumentoDialog::duplicar);
    connect(m_excluir, &QPushButton::clicked, this, &ModelosDocumentoDialog::excluir);
    // Fechar takes the same path as Esc, through the reject below, so neither one can skip the
    // question about unsaved changes.
    connect(fechar, &QPushButton::clicked, this, &ModelosDocumentoDialog::reject);
}

// The window stays open when the user cancels, and also when he chooses to save and the save
// fails, because confirmarDescarte answers false in both cases.
void ModelosDocumentoDialog::reject()
{
    if (confirmarDescarte())
        QDialog::reject();
}

// Called from many signals, some of them caused by code. A change counts when a model is shown,
// loading has ended and edit mode is on; otherwise the text merely being placed in the editor
// would enable Salvar.
void ModelosDocumentoDialog::marcarAlterado()
{
    if (m_carregando || m_idAtual <= 0 || !m_emEdicao)
        return;
    m_alterado = true;
    m_salvar->setEnabled(true);
}

// The one place that derives the state of the controls from the three fields, so it must be called
// after changing m_idAtual or m_emEdicao. There are three outcomes: no model, with everything here
// disabled; viewing, with name and text enabled but read-only, so they can still be selected and
// scrolled; and editing.
void ModelosDocumentoDialog::aplicarModoEdicao()
{
    const bool temModelo = m_idAtual > 0;
    const bool editando = temModelo && m_emEdicao;
    m_nome->setEnabled(temModelo);
    m_nome->setReadOnly(!editando);
    m_contexto->setEnabled(editando);
    m_editor->setEnabled(temModelo);
    m_editor->setReadOnly(!editando);
    for (QWidget *w : std::as_const(m_deEdicao))
        w->setEnabled(editando);
    // Edit, duplicate and delete belong to viewing. While editing, the user has to save or leave
    // the model first, so these act on what is stored and not on half-written text.
    m_editar->setEnabled(temModelo && !editando);
    m_duplicar->setEnabled(temModelo && !editando);
    m_excluir->setEnabled(temModelo && !editando);
    m_salvar->setEnabled(editando && m_alterado);
}

QString ModelosDocumentoDialog::textoDoItem(const QString &nome, const QString &contexto) const
{
    return nome + QStringLiteral("  —  ") + ModelosDocumento::nomeDoContexto(contexto);
}

// Rebuilds the list from the database and shows the model with the given id. An id that isn't
// found, such as 0, leaves linha at 0 and selects the first model.
void ModelosDocumentoDialog::carregarLista(int idSelecionar)
{
    // Clearing and refilling the list can change the current item by itself. With the flag raised,
    // trocouDeModelo ignores that instead of asking about changes or loading a model halfway
    // through.
    m_carregando = true;
    m_lista->clear();
    int linha = 0;
    const QList<ModelosDocumento::Modelo> modelos = ModelosDocumento::listar(QString());
    for (const ModelosDocumento::Modelo &m : modelos) {
        auto *item = new QListWidgetItem(textoDoItem(m.nome, m.contexto), m_lista);
        item->setData(Qt::UserRole, m.id);
        // The item entered the list when it was created with m_lista as parent, so its row is the
        // last one: for the third model the count is 3 and the row is 2.
        if (m.id == idSelecionar)
            linha = m_lista->count() - 1;
    }
    m_carregando = false;

    // With no models there is no row to select, so the fields are emptied here. The flag goes up
    // again because clearing the editor emits textChanged, and m_idAtual at 0 makes
    // aplicarModoEdicao disable the controls.
    if (modelos.isEmpty()) {
        m_carregando = true;
        m_idAtual = 0;
        m_nome->clear();
        m_editor->clear();
        atualizarMenuCampos();
        m_alterado = false;
        m_carregando = false;
        m_emEdicao = false;
        aplicarModoEdicao();
        return;
    }
    {
        // Selecting the row would otherwise call trocouDeModelo, which loads the model too.
        // Blocked, the selection changes silently and the model is loaded once, by the call after
        // this block. The list isn't empty here, so item(linha) exists.
        const QSignalBlocker bloqueio(m_lista);
        m_lista->setCurrentRow(linha);
    }
    mostrarModelo(m_lista->item(linha)->data(Qt::UserRole).toInt());
}

// Loads one model and ends in viewing mode, whatever the mode before. Callers that want to edit
// must set m_emEdicao afterwards. With id 0, or when the read fails, m_idAtual stays at 0 and the
// window shows blank, disabled fields.
void ModelosDocumentoDialog::mostrarModelo(int id)
{
    m_carregando = true;
    m_idAtual = 0;
    m_nome->clear();
    m_editor->clear();
    ArquivoDeModelos::Linha linha;
    if (id > 0 && ArquivoDeModelos::ler(id, &linha)) {
        m_idAtual = id;
        m_nome->setText(linha.nome);
        const int indice = m_contexto->findData(linha.contexto);
        // A context code that the combo doesn't have falls back to the first entry, or to -1
        // (nothing selected) when the combo is empty.
        m_contexto->setCurrentIndex(indice >= 0 ? indice : (m_contexto->count() > 0 ? 0 : -1));
        m_editor->setHtml(linha.html);
        // Has to follow setHtml, since it goes through the figures already in the document to
        // register them.
        ModelosDocumento::prepararImagens(m_editor->document());
    }
    // Called directly because the combo emits nothing when the new model has the same context as
    // the previous one.
    atualizarMenuCampos();
    m_alterado = false;
    m_carregando = false;
    m_emEdicao = false;
    aplicarModoEdicao();
}

// Rebuilds the field menu for the context in the combo, with one submenu per group in the order in
// which groups first appear. Fields of a group needn't be together: groups A, B, A give two
// submenus, with A holding two fields.
void ModelosDocumentoDialog::atualizarMenuCampos()
{
    const QString contexto = m_contexto->currentData().toString();
    auto *menu = new QMenu(m_botaoCampo);
    QList<QMenu *> submenus;
    for (const ModelosDocumento::Campo &campo : ModelosDocumento::campos(contexto)) {
        QMenu *sub = nullptr;
        for (QMenu *s : std::as_const(submenus))
            if (s->title() == campo.grupo) {
                sub = s;
                break;
            }
        if (!sub) {
            sub = menu->addMenu(campo.grupo);
            submenus.append(sub);
        }
        // This is the form that ModelosDocumento::preencher looks for when the document is issued.
        // The action captures its own copy, as the loop's variables are gone by the time the user
        // clicks.
        const QString marca = QLatin1Char('{') + campo.chave + QLatin1Char('}');
        QAction *acao = sub->addAction(campo.rotulo);
        acao->setToolTip(marca);
        connect(acao, &QAction::triggered, this, [this, marca] {
            m_editor->textCursor().insertText(marca);
            m_editor->setFocus();
        });
    }
    // O menu velho pode ser o que está disparando esta troca: só sai depois do evento
    QMenu *velho = m_botaoCampo->menu();
    // The button doesn't take ownership of the menu it is given, nor delete the one it had. The
    // old menu would live as long as the button, one more for each context change, if it weren't
    // released below.
    m_botaoCampo->setMenu(menu);
    if (velho)
        velho->deleteLater();
}

// The list has already moved when this runs, but m_idAtual still holds the previous model, so a
// save requested by confirmarDescarte goes to the right record. The save merely rewrites item
// texts, which keeps the atual pointer valid for the load that follows.
void ModelosDocumentoDialog::trocouDeModelo(QListWidgetItem *atual, QListWidgetItem *anterior)
{
    if (m_carregando)
        return;
    if (confirmarDescarte()) {
        mostrarModelo(atual ? atual->data(Qt::UserRole).toInt() : 0);
        return;
    }
    // The user chose to stay, or the save failed: the selection goes back to the model still in
    // the editor. Without the blocker, going back would count as another change of row and ask
    // again.
    const QSignalBlocker bloqueio(m_lista);
    m_lista->setCurrentItem(anterior);
}

// The record is created first and edited afterwards, so the editor works on a model that already
// has an id, and salvar needs no separate path for new ones.
void ModelosDocumentoDialog::novo()
{
    if (!confirmarDescarte())
        return;
    const QStringList &contextos = ModelosDocumento::produto().contextos;
    QString erro;
    // Without contexts configured, value(0) passes an empty code.
    const int id = ArquivoDeModelos::criar(QStringLiteral("Novo modelo"), contextos.value(0), &erro);
    if (id <= 0) {
        OndrelTexto::erro(this, QStringLiteral("Modelo"), QStringLiteral("Erro ao criar o modelo:\n") + erro);
        return;
    }
    carregarLista(id);
    // Must come after carregarLista, which ends in mostrarModelo and turns edit mode off.
    m_emEdicao = true;
    aplicarModoEdicao();
    m_nome->setFocus();
    m_nome->selectAll();
}

// The copy is made from the stored model, not from the editor. That is why pending changes are
// settled first: if the user saves them they go into the copy too.
void ModelosDocumentoDialog::duplicar()
{
    if (m_idAtual <= 0 || !confirmarDescarte())
        return;
    QString erro;
    const int id = ArquivoDeModelos::duplicar(m_idAtual, &erro);
    if (id <= 0) {
        OndrelTexto::erro(this, QStringLiteral("Modelo"), QStringLiteral("Erro ao duplicar o modelo:\n") + erro);
        return;
    }
    carregarLista(id);
    m_emEdicao = true;
    aplicarModoEdicao();
}

void ModelosDocumentoDialog::excluir()
{
    if (m_idAtual <= 0)
        return;
    QString pergunta = QStringLiteral("Excluir o modelo \"%1\"?").arg(m_nome->text().trimmed());
    const QString aviso = ModelosDocumento::produto().avisoAoExcluir;
    if (!aviso.isEmpty())
        pergunta += QStringLiteral("\n\n") + aviso;
    // No is the default button, so a hurried Enter doesn't delete anything.
    if (OndrelTexto::perguntar(this, QStringLiteral("Excluir modelo"), pergunta, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!ArquivoDeModelos::excluir(m_idAtual, &erro)) {
        OndrelTexto::avisar(this, QStringLiteral("Excluir modelo"), erro);
        return;
    }
    // The model the flag referred to is gone; the flag is lowered before another model is loaded
    // in its place.
    m_alterado = false;
    carregarLista(0);
}

// Answers true only when the model was written; confirmarDescarte depends on that to let the user
// move on. On failure the text, the flag and edit mode stay as they were, so nothing typed is lost
// and saving can be tried again.
bool ModelosDocumentoDialog::salvar()
{
    if (m_idAtual <= 0)
        return false;
    // The trimmed name is what gets checked, stored and shown in the list, so a name made of
    // spaces is refused as empty.
    const QString nome = m_nome->text().trimmed();
    if (nome.isEmpty()) {
        OndrelTexto::avisar(this, QStringLiteral("Modelo"), QStringLiteral("Dê um nome ao modelo antes de salvar."));
        m_nome->setFocus();
        return false;
    }
    const QString contexto = m_contexto->currentData().toString();
    QString erro;
    if (!ArquivoDeModelos::salvar(m_idAtual, nome, contexto, m_editor->toHtml(), &erro)) {
        OndrelTexto::erro(this, QStringLiteral("Modelo"), QStringLiteral("Erro ao salvar o modelo:\n") + erro);
        return false;
    }
    m_alterado = false;
    m_emEdicao = false;
    aplicarModoEdicao();
    // O item do modelo gravado, que pode já não ser o atual quando se salva ao trocar de modelo
    for (int i = 0; i < m_lista->count(); ++i)
        if (m_lista->item(i)->data(Qt::UserRole).toInt() == m_idAtual)
            m_lista->item(i)->setText(textoDoItem(nome, contexto));
    return true;
}

// The gate before leaving the current model: true means the caller may go on. An unchanged model
// passes without a question, and Cancel or a closed box holds the user where he is.
bool ModelosDocumentoDialog::confirmarDescarte()
{
    if (!m_alterado)
        return true;
    const auto resposta = OndrelTexto::perguntar(
        this, QStringLiteral("Modelo alterado"),
        QStringLiteral("O modelo \"%1\" foi alterado. Salvar?").arg(m_nome->text().trimmed()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (resposta == QMessageBox::Discard) {
        // Discarding lowers the flag but leaves the edited text in the editor. It disappears when
        // the caller loads another model or closes the window.
        m_alterado = false;
        m_salvar->setEnabled(false);
        return true;
    }
    // The answer is that of the save itself: with a blank name or a database error, the caller
    // must not go on and replace the text.
    if (resposta == QMessageBox::Save)
        return salvar();
    return false;
}

void ModelosDocumentoDialog::alternarNegrito()
{
    QTextCharFormat formato;
    // Anything heavier than Normal counts as bold, so semi-bold text pasted from elsewhere is
    // turned off rather than made heavier. The format carries just the weight, and merging it
    // leaves font, size and colour alone. Without a selection it applies to what is typed next.
    formato.setFontWeight(m_editor->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    m_editor->mergeCurrentCharFormat(formato);
    m_editor->setFocus();
}

void ModelosDocumentoDialog::alternarItalico()
{
    QTextCharFormat formato;
    formato.setFontItalic(!m_editor->fontItalic());
    m_editor->mergeCurrentCharFormat(formato);
    m_editor->setFocus();
}

void ModelosDocumentoDialog::alternarSublinhado()
{
    QTextCharFormat formato;
    formato.setFontUnderline(!m_editor->fontUnderline());
    m_editor->mergeCurrentCharFormat(formato);
    m_editor->setFocus();
}

// Alignment belongs to the paragraph, so it applies to the whole paragraph under the cursor, or to
// those touched by the selection.
void ModelosDocumentoDialog::alinhar(Qt::Alignment alinhamento)
{
    m_editor->setAlignment(alinhamento);
    marcarAlterado();
}

void ModelosDocumentoDialog::escolherTamanho(int indice)
{
    QTextCharFormat formato;
    // The size comes from the item data, not from the visible label. Focus then returns to the
    // editor, so that typing continues with the new size.
    formato.setFontPointSize(m_tamanho->itemData(indice).toInt());
    m_editor->mergeCurrentCharFormat(formato);
    m_editor->setFocus();
}

// --- Logomarca e cabeçalho ---

void ModelosDocumentoDialog::inserirLogomarca()
{
    if (m_idAtual <= 0)
        return;
    // A null image means there is no stored logo or it can't be opened. In that case there is
    // nothing to choose between, and the file dialog comes up directly.
    QImage imagem = ModelosDocumento::imagemDoLogotipo();
    bool escolherArquivo = imagem.isNull();
    if (!imagem.isNull()) {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Logomarca"),
                          QStringLiteral("Qual imagem colocar no modelo?"), QMessageBox::NoButton, this);
        OndrelTexto::prepararCaixa(&caixa);
        QPushButton *doCadastro = caixa.addButton(QStringLiteral("O logotipo do Meu Cadastro"), QMessageBox::AcceptRole);
        QPushButton *outra = caixa.addButton(QStringLiteral("Outra imagem..."), QMessageBox::ActionRole);
        QPushButton *cancelar = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        caixa.setDefaultButton(doCadastro);
        caixa.setEscapeButton(cancelar);
        caixa.exec();
        // Three ways out: another image leads to the file dialog, the stored logo goes on with the
        // image already loaded, and anything else, Esc included, ends without touching the
        // document.
        if (caixa.clickedButton() == outra)
            escolherArquivo = true;
        else if (caixa.clickedButton() != doCadastro)
            return;
    }
    if (escolherArquivo) {
        // Pasta de imagens que não existe faria o diálogo tomar o nome dela pelo do arquivo
        QString pasta = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QDir(pasta).exists())
            pasta = QDir::homePath();
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Escolher a logomarca"), pasta,
                                                             ModelosDocumento::filtroDeImagens());
        if (arquivo.isEmpty())
            return;
        QString erro;
        imagem = ModelosDocumento::prepararLogotipo(arquivo, &erro);
        if (imagem.isNull()) {
            OndrelTexto::avisar(this, QStringLiteral("Logomarca"), erro);
            return;
        }
    }

    QStringList tamanhos;
    for (const Tamanho &t : kTamanhosDaLogo)
        tamanhos << QString::fromUtf8(t.rotulo);
    bool ok = false;
    // The 1 preselects the second entry, the medium size, and false stops the user from typing a
    // size that isn't in the table.
    const QString escolhido = QInputDialog::getItem(this, QStringLiteral("Logomarca"),
                                                    QStringLiteral("Tamanho no documento:"), tamanhos, 1, false, &ok);
    if (!ok)
        return;
    // The labels were added in the order of the table, so the position in one is the position in
    // the other. qMax turns a label that isn't found (-1) into the first size.
    const int largura = kTamanhosDaLogo[qMax(0, int(tamanhos.indexOf(escolhido)))].largura;

    const QString uri = ModelosDocumento::imagemEmbutida(imagem);
    if (uri.isEmpty()) {
        OndrelTexto::avisar(this, QStringLiteral("Logomarca"), QStringLiteral("Não foi possível preparar a imagem."));
        return;
    }
    // The image is registered under the same URI that the format uses as its name, since the
    // document looks pictures up by that name. The URI carries the image itself, so the model's
    // HTML needs no separate file.
    m_editor->document()->addResource(QTextDocument::ImageResource, QUrl(uri), imagem);
    QTextImageFormat formato;
    formato.setName(uri);
    formato.setWidth(largura);
    // Keeps the proportions: an 800 x 400 image at width 189 gets height 94.5, rounded to 95. The
    // conversion to double avoids cutting the fraction off before rounding.
    formato.setHeight(qRound(double(largura) * imagem.height() / imagem.width()));
    QTextCursor cursor = m_editor->textCursor();
    // The picture and the paragraph break form one edit block, so a single undo takes both away.
    cursor.beginEditBlock();
    const bool noFimDoParagrafo = cursor.atBlockEnd();
    cursor.insertImage(formato);
    // Inserting the paragraph break moves the cursor to the text below. Going back to this
    // position leaves it beside the picture, so that the centre button then acts on the picture's
    // paragraph.
    const int depoisDaFigura = cursor.position();
    // A figura fica sozinha na linha, antes do resto do parágrafo
    if (!noFimDoParagrafo)
        cursor.insertBlock();
    cursor.endEditBlock();
    cursor.setPosition(depoisDaFigura);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
    marcarAlterado();
}

void ModelosDocumentoDialog::inserirCabecalho(int indice)
{
    const QList<ModelosDocumento::Cabecalho> &escolhas = ModelosDocumento::produto().cabecalhos;
    // The header needs a shown model and a montar that is set, because calling an empty
    // std::function throws an exception.
    if (indice < 0 || m_idAtual < 1 || indice >= escolhas.size() || !escolhas.at(indice).montar)
        return;
    // Até as linhas chegarem, um segundo cabeçalho não pode ser pedido
    m_botaoCabecalho->setEnabled(false);
    // montar may answer later, for instance after asking the user something, and the window may be
    // gone by then. The QPointer becomes null in that case and the answer is dropped.
    QPointer<ModelosDocumentoDialog> eu(this);
    escolhas.at(indice).montar(this, [eu](const QList<QString> &linhas) {
        if (!eu)
            return;
        // The button isn't simply enabled again: its state is worked out from the present mode,
        // which may have changed while waiting. montar therefore has to call back even without
        // data, passing an empty list.
        eu->m_botaoCabecalho->setEnabled(eu->m_idAtual > 0 && eu->m_emEdicao);
        eu->colocarCabecalho(linhas);
    });
}

void ModelosDocumentoDialog::colocarCabecalho(const QList<QString> &linhas)
{
    // Leaves before removerCabecalho, so a header already in the model survives when there is
    // nothing to replace it with.
    if (linhas.isEmpty()) {
        OndrelTexto::informar(this, QStringLiteral("Cabeçalho"),
                                 QStringLiteral("Não há dados para o cabeçalho (preencha o seu cadastro)."));
        return;
    }
    const QImage logo = ModelosDocumento::imagemDoLogotipo();
    QString celulaDaLogo;
    if (!logo.isNull()) {
        // The logo is made about as tall as the text: 17 pixels per line after the first, plus 24.
        // Four lines give 75, and an 800 x 400 logo then gets width 150. Wide logos are limited by
        // width instead: 800 x 100 would need 600, so it becomes 220 x 27.5, rounded to 28.
        double h = (linhas.size() - 1) * 17 + 24;
        double w = double(logo.width()) * h / logo.height();
        if (w > 220) {
            w = 220;
            h = double(logo.height()) * 220 / logo.width();
        }
        const int largura = qRound(w);
        const int altura = qRound(h);
        const QString uri = ModelosDocumento::logotipo();
        m_editor->document()->addResource(QTextDocument::ImageResource, QUrl(uri), logo);
        // arg fills the lowest number still free, so the calls follow the numbers and not the
        // order in the text: the URI goes to %1 and the cell width to %4. The cell is 12 pixels
        // wider than the figure, to leave room before the text.
        celulaDaLogo = QStringLiteral("<td width=\"%4\" valign=\"middle\"><img src=\"%1\" width=\"%2\" height=\"%3\"></td>")
                           .arg(uri)
                           .arg(largura)
                           .arg(altura)
                           .arg(largura + 12);
    }
    // One row for logo and text and another for the line, whose colspan matches the number of
    // columns, 1 or 2. The table is therefore never larger than 2 x 2, the limit removerCabecalho
    // uses to recognise it. The arg applies just to the last piece, so a percent sign in the lines
    // or in the 100% isn't taken for a placeholder. The lines go in as HTML, without escaping.
    const QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\"><tr>")
                         + celulaDaLogo + QStringLiteral("<td valign=\"middle\"><span style=\"font-size:10pt;\">")
                         + linhas.join(QStringLiteral("<br>"))
                         + QStringLiteral("</span></td></tr><tr><td colspan=\"%1\"><hr></td></tr></table>")
                               .arg(celulaDaLogo.isEmpty() ? 1 : 2);

    // The old header goes first, so that choosing another one replaces it instead of stacking. A
    // false answer just means there was none.
    removerCabecalho();
    QTextCursor cursor(m_editor->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    // Primeiro o parágrafo novo: o HTML colado no começo de um parágrafo passaria os formatos dele
    // ao primeiro parágrafo do modelo (o título perderia o centrado); assim ele desce inteiro
    cursor.insertBlock();
    // insertBlock left the cursor in the second paragraph, with the model's text; the table has to
    // go into the empty one above it.
    cursor.movePosition(QTextCursor::Start);
    cursor.insertHtml(html);
    // O cursor está no parágrafo depois da tabela: um parágrafo simples, sem a letra do cabeçalho
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
    marcarAlterado();

    if (logo.isNull())
        OndrelTexto::informar(this, QStringLiteral("Cabeçalho"),
                                 QStringLiteral("Cabeçalho inserido sem logotipo.\nPara ter o logotipo, escolha a "
                                                "imagem no seu cadastro (aba Dados)."));
}

// Takes the header off the start of the document and tells whether there was one. Nothing marks a
// header as such; its shape decides, either a small table or a loose horizontal line, with nothing
// but blanks above. When neither is found the document is left untouched.
bool ModelosDocumentoDialog::removerCabecalho()
{
    QTextDocument *doc = m_editor->document();

    // Forma de tabela: a primeira moldura do documento, pequena, com só brancos antes dela
    QTextTable *tabela = nullptr;
    const QList<QTextFrame *> molduras = doc->rootFrame()->childFrames();
    // Without frames value(0) is null, and the cast keeps it null, as it does for a frame that
    // isn't a table.
    if (auto *t = qobject_cast<QTextTable *>(molduras.value(0)); t && t->rows() <= 2 && t->columns() <= 2) {
        bool soBrancosAntes = true;
        // Goes through the paragraphs that come before the first cell. Text there means the table
        // belongs to the body of the model and must stay.
        for (QTextBlock b = doc->begin(); b.isValid() && b.position() < t->firstPosition(); b = b.next())
            if (!soBrancos(b)) {
                soBrancosAntes = false;
                break;
            }
        if (soBrancosAntes)
            tabela = t;
    }

    // Forma de linha: sobrou só o <hr> (as linhas da tabela apagadas à mão)
    if (!tabela) {
        // Blank paragraphs are skipped until one with the line turns up. Text found first means
        // that a line further down is part of the content, and the search ends there.
        bool achou = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (temLinha(b)) {
                achou = true;
                break;
            }
            if (!soBrancos(b))
                return false;
        }
        if (!achou)
            return false;
    }

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // Removing all the rows removes the table itself. The blank paragraphs around it remain and
    // are dealt with by the loop below.
    if (tabela)
        tabela->removeRows(0, tabela->rows());
    // Each pass looks at whatever paragraph is first now. With a blank, then the line, then a
    // title, the first pass removes the blank, the second clears the line, removes its paragraph
    // and stops, and the title is on top. The limit also ends the loop in a blank document, whose
    // last paragraph can't be removed and would be met again on each pass.
    for (int passo = 0; passo < 8; ++passo) {
        const QTextBlock primeiro = doc->begin();
        // Kept in a variable because the property is cleared below, and the end of the pass still
        // needs to know that this paragraph had the line.
        const bool linha = temLinha(primeiro);
        if (!soBrancos(primeiro) && !linha)
            break;
        if (linha) {
            QTextCursor c(primeiro);
            QTextBlockFormat formato = primeiro.blockFormat();
            // A paragraph that has both text and the line loses the line and keeps its text and
            // other formats.
            formato.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
            c.setBlockFormat(formato);
        }
        const QTextBlock seguinte = primeiro.next();
        if (soBrancos(primeiro) && seguinte.isValid()) {
            // O parágrafo de depois fica com os seus formatos, não com os do que sai
            const QTextBlockFormat formatoDoSeguinte = seguinte.blockFormat();
            const QTextCharFormat letraDoSeguinte = seguinte.charFormat();
            QTextCursor c(doc);
            c.setPosition(primeiro.position());
            // The selection runs from the start of one paragraph to the start of the next, so it
            // includes the break between them; removing it joins the two.
            c.setPosition(seguinte.position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            c.setBlockFormat(formatoDoSeguinte);
            c.setBlockCharFormat(letraDoSeguinte);
        }
        // The line is the last piece of the header, so blank paragraphs after it are the model's
        // own and stay.
        if (linha)
            break;
    }
    cursor.endEditBlock();
    marcarAlterado();
    return true;
}
