/*
 * Runs the people screen: it builds the widgets, fills the list, switches the record between
 * locked and editable, and saves, inactivates or deletes a person. The state the methods share is
 * idAtual (0 when no saved person is shown, which includes a new one), editando, and
 * valoresIniciais, the snapshot that later edits are compared with. A click in the list goes
 * through selecionouNaLista to mostrarPessoa; alterar or novaPessoa takes the snapshot and unlocks
 * the fields; salvar writes valoresDaFicha and shows the stored record again. idAtual and editando
 * have to be set before travar and atualizarBotoes run, because those two derive the enabled
 * controls from them. List reads are deferred while the list panel is not visible.
 */
#include "pessoas/PessoasView.h"

#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "credito/AbaCredito.h"
#include "pessoas/ModeloListaPessoas.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/Pessoas.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

// A tela: o painel da lista, os modos da ficha, a gravação, a inativação e a exclusão. As abas da
// ficha e as suas ações ficam em PessoasViewAbas.cpp; a ficha lida e colhida, em PessoasViewFicha.cpp.

namespace {

const QString tituloPessoas = QStringLiteral("Pessoas");

} // namespace

PessoasView::PessoasView(QWidget *parent)
    : TelaBase(parent)
{
    // The network manager is a child of the screen, so Qt destroys it together with the screen.
    rede = new QNetworkAccessManager(this);
    // The widget members are null until this returns, so it has to precede the calls below. The
    // panel is not visible yet during construction, so carregarLista(0) just leaves a pending
    // request, which the panel's first Show event carries out.
    montarTela();
    carregarLista(0);
    travar(true);
    atualizarBotoes();
}

// ---------------------------------------------------------------- montagem

void PessoasView::montarTela()
{
    layoutTela = new QVBoxLayout(this);
    layoutTela->setContentsMargins(18, 14, 18, 14);
    tituloTela = criarTituloTela(tituloPessoas, this);
    layoutTela->addWidget(tituloTela);
    introducao = new QLabel(
        QStringLiteral("Um cadastro só para todo mundo: <b>proprietários, inquilinos, fiadores, condôminos e síndicos</b>. "
                       "A mesma pessoa pode ser dona de um imóvel e inquilina de outro. Os dados de contato servem para "
                       "os avisos de cobrança (WhatsApp e e-mail) e para os contratos."),
        this);
    introducao->setTextFormat(Qt::RichText);
    introducao->setWordWrap(true);
    layoutTela->addWidget(introducao);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    layoutTela->addWidget(divisor, 1);

    // Painel da lista
    painelLista = new QWidget(divisor);
    auto *colunaLista = new QVBoxLayout(painelLista);
    colunaLista->setContentsMargins(0, 8, 8, 0);
    auto *linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Mostrar:"), painelLista));
    filtroPapel = new QComboBox(painelLista);
    // The label is what the user sees; the key travels as item data, and preencherLista passes
    // that key to the query. Changing a label therefore does not affect the filter.
    for (const auto &[legenda, chave] : PapeisPessoa::opcoesDoFiltro())
        filtroPapel->addItem(legenda, chave);
    filtroPapel->setToolTip(QStringLiteral("Mostrar só um tipo de pessoa (inquilinos e fiadores: de contratos ativos)"));
    linhaFiltro->addWidget(filtroPapel);
    buscaLista = new QLineEdit(painelLista);
    buscaLista->setObjectName(QStringLiteral("buscaLista"));
    buscaLista->setPlaceholderText(QStringLiteral("Buscar por nome, CPF/CNPJ, celular ou e-mail"));
    buscaLista->setClearButtonEnabled(true);
    linhaFiltro->addWidget(buscaLista, 1);
    colunaLista->addLayout(linhaFiltro);
    mostrarInativas = new QCheckBox(QStringLiteral("Mostrar também as inativas"), painelLista);
    colunaLista->addWidget(mostrarInativas);
    modelo = new ModeloListaPessoas({QStringLiteral("Nome"), QStringLiteral("CPF / CNPJ"), QStringLiteral("Celular"),
                                     QStringLiteral("Vínculos")},
                                    this);
    ordenado = new QSortFilterProxyModel(this);
    ordenado->setSourceModel(modelo);
    tabela = new QTableView(painelLista);
    tabela->setModel(ordenado);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabela->horizontalHeader()->setStretchLastSection(true);
    // The column and direction are set before sorting is enabled, because setSortingEnabled sorts
    // at once by whatever the header currently indicates. The list thus opens by name, ascending.
    tabela->sortByColumn(0, Qt::AscendingOrder);
    tabela->setSortingEnabled(true);
    colunaLista->addWidget(tabela, 1);
    btNova = new QPushButton(QStringLiteral("Nova pessoa"), painelLista);
    btNova->setToolTip(QStringLiteral("Cadastrar uma pessoa nova"));
    colunaLista->addWidget(btNova);
    // Lets eventFilter see the panel's Show event, which is the moment a postponed list read is
    // carried out.
    painelLista->installEventFilter(this);

    // A ficha
    auto *rolagem = new QScrollArea(divisor);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget(rolagem);
    auto *colunaFicha = new QVBoxLayout(conteudo);
    colunaFicha->setContentsMargins(8, 8, 0, 0);
    cabecalho = new QLabel(conteudo);
    cabecalho->setObjectName(QStringLiteral("cabecalho"));
    cabecalho->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    colunaFicha->addWidget(cabecalho);
    subtitulo = new QLabel(conteudo);
    subtitulo->setObjectName(QStringLiteral("subtitulo"));
    subtitulo->setWordWrap(true);
    subtitulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    colunaFicha->addWidget(subtitulo);
    abas = new QTabWidget(conteudo);
    // The tab builders have to run before the connections at the end of this method: the fields
    // connected there, such as tipo, documento and cep, are still null at this point.
    abas->addTab(montarAbaDados(), QStringLiteral("Dados"));
    abas->addTab(montarAbaPapeis(), QStringLiteral("Papéis"));
    abas->addTab(montarAbaPagar(), QStringLiteral("Dados para pagar"));
    abaNota = abas->addTab(montarAbaNota(), QStringLiteral("Nota fiscal"));
    abas->addTab(montarAbaPortal(), QStringLiteral("Portal"));
    credito = new AbaCredito(abas);
    abaCredito = abas->addTab(credito, QStringLiteral("Crédito"));
    // The tab is hidden rather than left out, so its index stays valid in abaCredito and the tab
    // positions are the same for users with and without access to credit.
    abas->setTabVisible(abaCredito, Usuarios::nivel(QStringLiteral("credito")) > 0);
    colunaFicha->addWidget(abas);

    barra = new QHBoxLayout;
    btAlterar = new QPushButton(QStringLiteral("Alterar"), conteudo);
    btAlterar->setToolTip(QStringLiteral("Libera a ficha para mudar os dados"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), conteudo);
    btCancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    btSalvar = new QPushButton(QStringLiteral("Salvar"), conteudo);
    btSalvar->setToolTip(QStringLiteral("Grava as mudanças (só acende quando algo ficou diferente)"));
    btDocumento = new QPushButton(QStringLiteral("Documento..."), conteudo);
    btDocumento->setToolTip(QStringLiteral("Emite um documento para esta pessoa a partir de um modelo (declaração de "
                                           "quitação, notificação de débito...)"));
    btInativar = new QPushButton(QStringLiteral("Inativar"), conteudo);
    btExcluir = new QPushButton(QStringLiteral("Excluir"), conteudo);
    btExcluir->setToolTip(
        QStringLiteral("Apaga a pessoa. Só é possível sem vínculos (imóveis, contratos, cotas, lançamentos)."));
    barra->addWidget(btAlterar);
    barra->addWidget(btCancelar);
    barra->addWidget(btSalvar);
    barra->addStretch();
    barra->addWidget(btDocumento);
    barra->addWidget(btInativar);
    barra->addWidget(btExcluir);
    colunaFicha->addLayout(barra);
    colunaFicha->addStretch();
    rolagem->setWidget(conteudo);

    divisor->addWidget(painelLista);
    divisor->addWidget(rolagem);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 4);

    // Ligações
    const auto recarregar = [this]() { carregarLista(idAtual); };
    connect(buscaLista, &QLineEdit::textChanged, this, recarregar);
    connect(mostrarInativas, &QCheckBox::toggled, this, recarregar);
    connect(filtroPapel, &QComboBox::currentIndexChanged, this, recarregar);
    // The view gets a new selection model in setModel, so this connection has to be made after the
    // model is set. Setting another model later would leave it attached to the old selection
    // model.
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PessoasView::selecionouNaLista);
    connect(btNova, &QPushButton::clicked, this, &PessoasView::novaPessoa);
    connect(tipo, &QComboBox::currentIndexChanged, this, [this]() {
        tipoMudou();
        atualizarBotoes();
    });

    // textEdited fires for typing but not for setText, so filling the field from a stored record
    // does not go through the mask. The mask depends on the type chosen at that moment: CNPJ for a
    // company, CPF otherwise.
    connect(documento, &QLineEdit::textEdited, this, [this]() {
        if (ehPj())
            Fmt::formatCnpj(documento);
        else
            Fmt::formatCpf(documento);
        // A máscara escreve sem sinais: o Salvar confere o texto pontuado
        atualizarBotoes();
    });
    connect(nascimento, &QLineEdit::textEdited, this, [this]() { Fmt::formatData(nascimento); });
    connect(cep, &QLineEdit::textEdited, this, [this]() { Fmt::formatCep(cep); });
    connect(telefone, &QLineEdit::textEdited, this, [this]() { Fmt::formatTelefone(telefone); });
    connect(celular, &QLineEdit::textEdited, this, [this]() { Fmt::formatTelefone(celular); });
    connect(uf, &QLineEdit::textEdited, this, [this]() {
        // setText moves the cursor to the end, so the position is saved and put back. Typing "s"
        // in front of "P" leaves the cursor at 1; setText("SP") would move it to 2, and the
        // restore returns it to 1. The setText does not emit textEdited, so the handler does not
        // call itself.
        const int pos = uf->cursorPosition();
        uf->setText(uf->text().toUpper());
        uf->setCursorPosition(pos);
    });
    connect(btBuscarCep, &QPushButton::clicked, this, &PessoasView::buscarCep);
    connect(autoPapeis, &QCheckBox::toggled, this, &PessoasView::autoPapeisMudou);
    for (QCheckBox *c : std::as_const(caixasDoCadastro))
        connect(c, &QCheckBox::toggled, this, &PessoasView::atualizarBotoes);
    // The roles are recomputed first, so that the button check afterwards compares the record as
    // it stands once the click has taken full effect.
    for (QCheckBox *c : std::as_const(caixasDePapel))
        connect(c, &QCheckBox::toggled, this, [this]() {
            atualizarPapeis();
            atualizarBotoes();
        });
    connect(btEscolherFoto, &QPushButton::clicked, this, &PessoasView::escolherFoto);
    connect(btRemoverFoto, &QPushButton::clicked, this, &PessoasView::removerFoto);
    connect(btConfigurarNota, &QPushButton::clicked, this, &PessoasView::configurarNota);
    connect(btTestarCertificado, &QPushButton::clicked, this, &PessoasView::testarCertificado);
    connect(btPortal, &QPushButton::clicked, this, &PessoasView::darAcessoAoPortal);
    connect(btDocumento, &QPushButton::clicked, this, &PessoasView::emitirDocumento);
    connect(btAlterar, &QPushButton::clicked, this, &PessoasView::alterar);
    connect(btCancelar, &QPushButton::clicked, this, &PessoasView::cancelar);
    connect(btSalvar, &QPushButton::clicked, this, &PessoasView::salvar);
    connect(btInativar, &QPushButton::clicked, this, &PessoasView::inativarOuReativar);
    connect(btExcluir, &QPushButton::clicked, this, &PessoasView::excluir);

    // These use textChanged, which also fires when code fills a field, so atualizarBotoes runs
    // many times while a record loads. That stays cheap because it does not collect the form's
    // values unless editando is true.
    for (QLineEdit *campo : {nome, documento, rgIe, nascimento, profissao, nacionalidade, cep, endereco, nr, complemento,
                             bairro, cidade, uf, telefone, celular, email, pixChave, banco, agencia, conta, titular,
                             titularDoc, creci, oab})
        connect(campo, &QLineEdit::textChanged, this, &PessoasView::atualizarBotoes);
    connect(observacoes, &QPlainTextEdit::textChanged, this, &PessoasView::atualizarBotoes);
    connect(estadoCivil, &QComboBox::currentIndexChanged, this, &PessoasView::atualizarBotoes);
    connect(pixTipo, &QComboBox::currentIndexChanged, this, &PessoasView::atualizarBotoes);
    connect(servico, &QComboBox::currentTextChanged, this, &PessoasView::atualizarBotoes);
    for (QCheckBox *c : {avisarWhats, avisarEmail, fornecedor, fotoNoSite})
        connect(c, &QCheckBox::toggled, this, &PessoasView::atualizarBotoes);

    // Puts the empty form and its type-dependent parts into a consistent state before the screen
    // is first shown.
    limparFicha();
    tipoMudou();
}

// Returns the button bar just in loose-record mode, so usarComoFicha has to be called before a
// host asks for it. In the normal screen the result is null and the buttons stay under the record.
QHBoxLayout *PessoasView::barraDeBotoes() { return comoFicha ? barra : nullptr; }

bool PessoasView::eventFilter(QObject *observado, QEvent *evento)
{
    // A read happens on Show only if a request is waiting, so hiding and showing the panel again
    // does not repeat the query. The event is not consumed; the base class still receives it.
    if (observado == painelLista && evento->type() == QEvent::Show && listaPendente)
        preencherLista();
    return TelaBase::eventFilter(observado, evento);
}

// ---------------------------------------------------------------- modos

bool PessoasView::ehPj() const { return tipo->currentData().toString() == QLatin1String("PJ"); }

// Switches the whole record between reading and editing. Text fields become read-only instead of
// disabled, so their content can still be selected and copied. It reads idAtual and fotoB64, so
// both must already describe the person being shown.
void PessoasView::travar(bool travado)
{
    for (QLineEdit *e : {nome, documento, rgIe, nascimento, profissao, nacionalidade, cep, endereco, nr, complemento,
                         bairro, cidade, uf, telefone, celular, email})
        e->setReadOnly(travado);
    observacoes->setReadOnly(travado);
    for (QWidget *w : std::initializer_list<QWidget *>{tipo, estadoCivil, avisarEmail, avisarWhats, btBuscarCep,
                                                        fornecedor, servico, pixTipo, btEscolherFoto, btRemoverFoto,
                                                        fotoNoSite, autoPapeis})
        w->setEnabled(!travado);
    for (QCheckBox *c : std::as_const(caixasDePapel))
        c->setEnabled(!travado);
    // Runs after the loop that enables or disables the role boxes in bulk, so whatever it sets on
    // those boxes is not overwritten.
    aplicarAutoPapeis();
    // These three buttons work the other way round from the fields: they are available while the
    // record is locked and belongs to a saved person, and off during editing. For a new person
    // idAtual is 0, so they are off in both modes.
    if (travado) {
        for (QPushButton *b : {btConfigurarNota, btTestarCertificado, btPortal})
            b->setEnabled(idAtual > 0);
    } else {
        for (QPushButton *b : {btConfigurarNota, btTestarCertificado, btPortal})
            b->setEnabled(false);
        // The loop above has just enabled this button along with the others; with no photo there
        // is nothing to remove, so it is turned off again.
        btRemoverFoto->setEnabled(!fotoB64.isEmpty());
    }
    creci->setReadOnly(travado);
    oab->setReadOnly(travado);
    for (QLineEdit *e : {pixChave, banco, agencia, conta, titular, titularDoc})
        e->setReadOnly(travado);
}

void PessoasView::atualizarBotoes()
{
    btAlterar->setVisible(!editando);
    btAlterar->setEnabled(idAtual > 0);
    btCancelar->setVisible(editando);
    // Saving needs edit mode, a name that is not blank, and either a new person or a real
    // difference from the snapshot. Changing "Ana" to "Anna" lights the button and changing it
    // back turns it off, since values are compared rather than keystrokes counted. A name made
    // only of spaces is trimmed to empty and keeps it off.
    btSalvar->setEnabled(editando && (idAtual == 0 || valoresDaFicha() != valoresIniciais)
                         && !nome->text().trimmed().isEmpty());
    // Inactivating, deleting and issuing a document act on the stored person, so they are off
    // while there may be unsaved edits on the form.
    const bool mostrando = idAtual > 0 && !editando;
    btInativar->setEnabled(mostrando);
    if (ativa) {
        btInativar->setText(QStringLiteral("Inativar"));
        btInativar->setToolTip(QStringLiteral("Tira a pessoa da lista (sem apagar nada). Dá para reativar depois."));
    } else {
        btInativar->setText(QStringLiteral("Reativar"));
        btInativar->setToolTip(QStringLiteral("Volta a mostrar a pessoa na lista"));
    }
    btExcluir->setEnabled(mostrando);
    btDocumento->setEnabled(mostrando);
    btNova->setEnabled(true);
}

void PessoasView::selecionouNaLista()
{
    // Selection changes made by preencherLista and marcarNaLista are ignored here; otherwise
    // reloading the list would reopen a person or ask about unsaved changes.
    if (enchendoLista)
        return;
    const QModelIndexList selecionadas = tabela->selectionModel()->selectedIndexes();
    if (selecionadas.isEmpty())
        return;
    // The selected row is a position in the sorted proxy, not in the source model, so the id is
    // read through the proxy. It is copied now because podeSair may save and reload the list,
    // after which the row could belong to someone else.
    const int id = ordenado->index(selecionadas.first().row(), 0).data(Qt::UserRole).toInt();
    if (editando) {
        if (podeSair()) {
            mostrarPessoa(id);
            // Salvar no caminho recarrega a lista na pessoa salva: a seleção volta para a escolhida
            marcarNaLista(id);
        } else {
            // The user chose to stay, or saving failed: the highlight has already moved to the
            // clicked row, so the list is reloaded to bring it back to the person still being
            // edited.
            carregarLista(idAtual);
        }
        return;
    }
    // Selecting the person already on screen does not load the record again.
    if (id != idAtual)
        mostrarPessoa(id);
}

void PessoasView::novaPessoa()
{
    // Refusing to leave, or a failed save, keeps the current edit untouched.
    if (editando && !podeSair())
        return;
    tabela->clearSelection();
    idAtual = 0;
    limparFicha();
    mostrarTitulo(QStringLiteral("Nova pessoa"));
    // The snapshot is taken after the form is cleared, defaults included, so a new record that
    // nobody has typed in counts as unchanged and podeSair lets it go without a question.
    valoresIniciais = valoresDaFicha();
    // Quem só vê as pessoas recebe a ficha travada: nada a digitar, nada a salvar ao fechar
    editando = Usuarios::podeAlterar(QStringLiteral("pessoas"));
    travar(!editando);
    atualizarBotoes();
    nome->setFocus();
}

void PessoasView::alterar()
{
    // Without a saved person or the right to change people this returns silently and the record
    // stays locked. abrirPessoa with liberar set relies on that: the person is still shown, for
    // reading.
    if (idAtual == 0 || !Usuarios::podeAlterar(QStringLiteral("pessoas")))
        return;
    valoresIniciais = valoresDaFicha();
    editando = true;
    travar(false);
    atualizarBotoes();
    nome->setFocus();
}

void PessoasView::cancelar()
{
    // Drops the edits without asking. Edit mode ends first; then a saved person is loaded again
    // over the typed values, while a new one, which has nothing stored, goes back to an empty
    // locked form.
    editando = false;
    if (idAtual <= 0) {
        limparFicha();
        travar(true);
    } else {
        mostrarPessoa(idAtual);
    }
    atualizarBotoes();
    // A ficha solta de uma pessoa nova não tem o que mostrar depois de cancelar
    if (comoFicha && idAtual <= 0)
        Q_EMIT pediuFechar();
}

// ---------------------------------------------------------------- uso pela tela Pessoas

void PessoasView::usarComoFicha()
{
    // An explicit hide survives the parent being shown, so the panel stays invisible and
    // carregarLista merely records its request: the loose record does not pay for a list query.
    painelLista->hide();
    tituloTela->hide();
    introducao->hide();
    btInativar->hide();
    btExcluir->hide();
    layoutTela->setContentsMargins(6, 6, 6, 6);
    comoFicha = true;
}

void PessoasView::abrirPessoa(int id, bool liberar)
{
    // The person has to be loaded first: alterar checks idAtual and takes its snapshot from the
    // fields as they are at that moment.
    mostrarPessoa(id);
    if (liberar)
        alterar();
}

void PessoasView::comecarNova() { novaPessoa(); }

void PessoasView::pedirInativar(int id)
{
    // inativarOuReativar takes no id; it works on idAtual, ativa and the name on the form, so the
    // person is shown first even when the screen itself is hidden. pedirExcluir follows the same
    // order.
    mostrarPessoa(id);
    inativarOuReativar();
}

void PessoasView::pedirExcluir(int id)
{
    mostrarPessoa(id);
    excluir();
}

QString PessoasView::tituloDaFicha() const { return cabecalho->text(); }

void PessoasView::mostrarTitulo(const QString &titulo)
{
    // An unchanged title emits no signal, so reloading the same person after a save does not make
    // the host window update again.
    if (titulo == cabecalho->text())
        return;
    TextoPuro::rotulo(cabecalho, titulo);
    Q_EMIT tituloMudou(titulo);
}

// ---------------------------------------------------------------- gravação

bool PessoasView::salvar()
{
    // Checks run in the order right, field validation, repeated document, write. A failure or
    // refusal at any of them returns false with idAtual, editando and the typed values unchanged,
    // so the user can correct and try again; podeSair passes this result on to decide whether the
    // screen may be left.
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, &erro)) {
        TextoPuro::avisar(this, tituloPessoas, erro);
        return false;
    }
    QWidget *campo = nullptr;
    if (!validar(&erro, &campo)) {
        TextoPuro::avisar(this, tituloPessoas, erro);
        // validar may report an error without naming a field; in that case the message is shown
        // and neither tab nor focus changes.
        if (campo) {
            // O campo pode estar noutra aba
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(campo))
                    abas->setCurrentIndex(i);
            campo->setFocus();
        }
        return false;
    }

    const QString doc = documento->text().trimmed();
    // A person without a document skips this check, so several may be left blank. A repeated
    // document is a warning, not a block.
    if (!doc.isEmpty()) {
        const QString outra = Pessoas::nomeComOMesmoDocumento(doc, idAtual);
        if (!outra.isEmpty()) {
            // The box renders HTML, so the other person's name is escaped; a name such as "Silva &
            // Filhos <SP>" would otherwise be read as markup. The three values go into one arg
            // call, which fills the places in a single pass, so a "%3" inside a value is not
            // replaced in turn. No is the default answer.
            const auto resposta = TextoPuro::caixaHtml(
                this, QMessageBox::Question, tituloPessoas,
                QStringLiteral("O %1 %2 já está no cadastro de <b>%3</b>.<br><br>Salvar assim mesmo?")
                    .arg(ehPj() ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), doc, outra.toHtmlEscaped()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (resposta != QMessageBox::Yes)
                return false;
        }
    }

    Pessoas::Gravacao g;
    if (!Pessoas::gravar(idAtual, valoresDaFicha(), &g, &erro)) {
        TextoPuro::erro(this, tituloPessoas, erro);
        return false;
    }
    // For a new person this turns 0 into the id of the stored record. It has to come before the
    // reload and mostrarPessoa, which use it to highlight and show that person.
    idAtual = g.id;

    editando = false;
    carregarLista(idAtual);
    mostrarPessoa(idAtual);
    Q_EMIT mudou();
    return true;
}

bool PessoasView::podeSair()
{
    // An untouched edit may be left without a question. editando is not cleared on this path, so
    // the caller has to set the next state, as cancelar, novaPessoa and mostrarPessoa's callers
    // do.
    if (!editando || valoresDaFicha() == valoresIniciais)
        return true;
    QMessageBox caixa(QMessageBox::Question, tituloPessoas, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    TextoPuro::prepararCaixa(&caixa);
    QPushButton *btSalvarCaixa = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *btDescartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.exec();
    // Choosing to save allows leaving only if the save succeeds; a validation error or a refused
    // duplicate keeps the user on the record.
    if (caixa.clickedButton() == btSalvarCaixa)
        return salvar();
    if (caixa.clickedButton() == btDescartar) {
        editando = false;
        if (idAtual > 0) {
            mostrarPessoa(idAtual);
        } else {
            limparFicha();
            travar(true);
        }
        atualizarBotoes();
        return true;
    }
    // Reached through the Cancelar button, or by closing the box, which Qt maps to that reject
    // button.
    return false;
}

// ---------------------------------------------------------------- lista, inativar, excluir

void PessoasView::carregarLista(int id)
{
    // Just the latest request is kept: several calls made while the panel is hidden end in one
    // read, which highlights the last id asked for.
    idListaPedido = id;
    listaPendente = true;
    // Na ficha solta a lista não aparece: só é lida quando ficar à vista
    if (painelLista->isVisible())
        preencherLista();
}

void PessoasView::preencherLista()
{
    const QVector<Pessoas::ItemDaLista> itens = Pessoas::lista(
        filtroPapel->currentData().toString(), mostrarInativas->isChecked(), buscaLista->text(), false);
    QVector<ModeloListaPessoas::Linha> linhas;
    linhas.reserve(itens.size());
    // Inactive people are drawn in the palette's disabled text colour, so the grey follows the
    // active theme.
    const QBrush cinza = palette().brush(QPalette::Disabled, QPalette::Text);
    for (const Pessoas::ItemDaLista &i : itens) {
        ModeloListaPessoas::Linha l;
        l.id = i.id;
        l.textos = QStringList{i.ativo ? i.nome : i.nome + QStringLiteral(" (inativa)"), i.cpfCnpj, i.celular,
                               i.vinculos};
        if (!i.ativo)
            l.cor = cinza;
        linhas.append(std::move(l));
    }

    // A seleção que some ou volta com a carga não mostra ninguém de novo
    enchendoLista = true;
    modelo->definirLinhas(std::move(linhas));
    ajustarColunas(tabela);
    enchendoLista = false;
    listaPendente = false;
    // Comes after the rows are in place, because it looks the person up in the model that was just
    // filled.
    marcarNaLista(idListaPedido);
}

void PessoasView::marcarNaLista(int id)
{
    // An id of 0 means nobody should be highlighted, and a person outside the current filter has
    // no row; both end as -1 and leave the selection alone.
    const int linhaFonte = id > 0 ? modelo->linhaDoId(id) : -1;
    if (linhaFonte < 0)
        return;
    // The source row is translated to its sorted position: a person in source row 5 may be
    // displayed in row 0, and selecting by the source number would highlight someone else.
    const QModelIndex i = ordenado->mapFromSource(modelo->index(linhaFonte, 0));
    if (tabela->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        return;
    // Highlighting from code must not count as a click. The flag is a plain bool, not a counter,
    // so preencherLista calls this method after it has finished with its own use of the flag.
    enchendoLista = true;
    tabela->selectRow(i.row());
    enchendoLista = false;
}

void PessoasView::inativarOuReativar()
{
    if (idAtual == 0)
        return;
    // The earlier state is kept in a local because it decides the required level, the question,
    // the new value and what is shown afterwards, while showing the person again may refresh
    // ativa.
    const bool estavaAtiva = ativa;
    QString erro;
    // Inactivating asks for level 3, the same as deleting; reactivating asks for level 2, the same
    // as saving, and goes ahead without a confirmation.
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), estavaAtiva ? 3 : 2, &erro)) {
        TextoPuro::avisar(this, tituloPessoas, erro);
        return;
    }
    if (estavaAtiva) {
        const QString v = PapeisPessoa::vinculos(idAtual);
        QString pergunta = QStringLiteral("Inativar <b>%1</b>?<br><br>A pessoa sai da lista, mas nada é apagado. Dá para "
                                          "reativar depois (marque \"Mostrar também as inativas\").")
                               .arg(nome->text().toHtmlEscaped());
        // Existing links only add a warning here, since nothing is erased. In excluir, a reason
        // from PapeisPessoa stops the operation.
        if (!v.isEmpty())
            pergunta += QStringLiteral("<br><br>Atenção: ela ainda tem vínculos (") + v.toHtmlEscaped()
                        + QStringLiteral(").");
        if (TextoPuro::caixaHtml(this, QMessageBox::Question, QStringLiteral("Inativar"), pergunta,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (!Pessoas::definirAtiva(idAtual, !estavaAtiva, &erro)) {
        TextoPuro::erro(this, tituloPessoas, erro);
        return;
    }
    Q_EMIT mudou();
    // The person stays on screen if they were reactivated or if inactive people are being listed.
    // Otherwise they have left the list, so the record is cleared as well.
    if (!estavaAtiva || mostrarInativas->isChecked()) {
        carregarLista(idAtual);
        mostrarPessoa(idAtual);
    } else {
        idAtual = 0;
        carregarLista(0);
        limparFicha();
        travar(true);
        atualizarBotoes();
    }
}

void PessoasView::excluir()
{
    if (idAtual == 0)
        return;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("pessoas"), 3, &erro)) {
        TextoPuro::avisar(this, tituloPessoas, erro);
        return;
    }
    // Checked before the confirmation, so the user is not asked to confirm a deletion that would
    // then be refused; the message points to inactivation instead.
    const QString motivo = PapeisPessoa::motivoParaNaoExcluir(idAtual);
    if (!motivo.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Excluir"),
                                 QStringLiteral("Esta pessoa não pode ser apagada: ") + motivo
                                     + QStringLiteral(". O histórico ficaria sem dono.\n\nUse \"Inativar\": ela sai da "
                                                      "lista e nada se perde."));
        return;
    }
    if (TextoPuro::caixaHtml(this, QMessageBox::Question, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar <b>%1</b> do cadastro?<br><br>Isso não tem volta.")
                                  .arg(nome->text().toHtmlEscaped()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // If the deletion fails, the error is shown and the record stays open as it was.
    if (!Pessoas::excluir(idAtual, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Excluir"), erro);
        return;
    }
    Q_EMIT mudou();
    // The id is zeroed before the calls below: travar and atualizarBotoes read it, and with the
    // old value they would leave the buttons enabled for a person who no longer exists.
    idAtual = 0;
    carregarLista(0);
    limparFicha();
    travar(true);
    atualizarBotoes();
}
