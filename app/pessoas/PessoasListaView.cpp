/*
 * Builds the people screen: a sorted table with role filter, search box and action buttons.
 * Changing the filter, the search, the checkbox or the sort order, or a signal from the sync
 * object, leads to carregar(), which reads the whole list again, swaps the rows in the model,
 * restores the selection by id and refreshes the buttons. The actions take their id from the
 * selected row and hand the work to a PessoasView, in a dialog or hidden, or to DocumentosTarvelo.
 * The sort order and the set of columns the user resized are kept in QSettings between runs.
 */
#include "pessoas/PessoasListaView.h"

#include "pessoas/Pessoas.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosTarvelo.h"
#include "pessoas/ModeloListaPessoas.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/PessoasView.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString chaveOrdemColuna = QStringLiteral("pessoas/ordem_coluna");
const QString chaveOrdemDecrescente = QStringLiteral("pessoas/ordem_decrescente");
// Stores column numbers, not widths in pixels: these are the columns darEspacoAoConteudo must
// leave alone.
const QString chaveLargurasDoUsuario = QStringLiteral("pessoas/colunas_do_usuario");

// Quantas linhas, as de texto mais longo, se medem por coluna para achar a largura do conteúdo
constexpr int linhasMedidas = 12;

// As linhas da tela sobre a lista lida, com os textos montados só quando a tabela os pede: a
// inativa com " (inativa)" depois do nome, e em cinza
class LinhasDaTela final : public ModeloListaPessoas::Linhas
{
public:
    explicit LinhasDaTela(Pessoas::Lista lista) : m_lista(std::move(lista)) {}

    int quantas() const override { return m_lista.tamanho(); }
    int id(int linha) const override { return m_lista.id(linha); }
    QString texto(int linha, int coluna) const override
    {
        if (coluna == 0 && !m_lista.ativo(linha))
            return m_lista.texto(linha, 0) + sufixoDaInativa();
        return m_lista.texto(linha, coluna);
    }
    // Has to agree with texto(), suffix included, because darEspacoAoConteudo picks the rows to
    // measure by this count without building the strings. An inactive "Ana" counts 3 + 10 = 13 in
    // column 0.
    qsizetype tamanhoDoTexto(int linha, int coluna) const override
    {
        return m_lista.tamanhoDoTexto(linha, coluna)
               + (coluna == 0 && !m_lista.ativo(linha) ? sufixoDaInativa().size() : 0);
    }
    QVariant dado(int linha) const override { return m_lista.ativo(linha); }
    QBrush cor(int linha) const override { return m_lista.ativo(linha) ? QBrush() : m_cinza; }
    int linhaDoId(int id) const override { return m_lista.linhaDoId(id); }

private:
    // emitirDocumento removes this same text from the name cell, so the two literals must change
    // together.
    static const QString &sufixoDaInativa()
    {
        static const QString sufixo = QStringLiteral(" (inativa)");
        return sufixo;
    }

    Pessoas::Lista m_lista;
    const QBrush m_cinza{QColor(QStringLiteral("#888888"))};
};

} // namespace

PessoasListaView::PessoasListaView(QWidget *parent)
    : TelaBase(parent)
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(18, 14, 18, 14);
    coluna->addWidget(criarTituloTela(QStringLiteral("Pessoas"), this));
    auto *intro = new QLabel(
        QStringLiteral("Um cadastro só para todo mundo: <b>proprietários, inquilinos, fiadores, condôminos e síndicos</b>. "
                       "A mesma pessoa pode ser dona de um imóvel e inquilina de outro. Os dados de contato servem para "
                       "os avisos de cobrança (WhatsApp e e-mail) e para os contratos. Dois cliques abrem a ficha."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    coluna->addWidget(intro);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    filtroPapel = new QComboBox(this);
    for (const auto &[legenda, chave] : PapeisPessoa::opcoesDoFiltro())
        filtroPapel->addItem(legenda, chave);
    filtroPapel->setToolTip(QStringLiteral("Mostrar só um tipo de pessoa (inquilinos e fiadores: de contratos ativos)"));
    linha->addWidget(filtroPapel);
    busca = new QLineEdit(this);
    busca->setObjectName(QStringLiteral("busca"));
    busca->setPlaceholderText(QStringLiteral("Buscar por nome, CPF/CNPJ, celular, e-mail ou cidade"));
    busca->setClearButtonEnabled(true);
    linha->addWidget(busca, 1);
    mostrarInativas = new QCheckBox(QStringLiteral("Mostrar também as inativas"), this);
    linha->addWidget(mostrarInativas);
    coluna->addLayout(linha);

    modelo = new ModeloListaPessoas({QStringLiteral("Nome"), QStringLiteral("CPF / CNPJ"), QStringLiteral("Celular"),
                                     QStringLiteral("E-mail"), QStringLiteral("Cidade"), QStringLiteral("Vínculos")},
                                    this);
    tabela = new QTableView(this);
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *cab = tabela->horizontalHeader();
    cab->setSectionResizeMode(0, QHeaderView::Stretch);
    cab->setSectionsClickable(true);
    cab->setSortIndicatorShown(true);
    QSettings cfg;
    // The stored number may be out of range, so it is held to the six columns of the model: 9
    // becomes 5, and a value that isn't a number reads as 0.
    ordemColuna = std::clamp(cfg.value(chaveOrdemColuna, 0).toInt(), 0, 5);
    ordemDecrescente = cfg.value(chaveOrdemDecrescente, false).toBool();
    cab->setSortIndicator(ordemColuna, ordemDecrescente ? Qt::DescendingOrder : Qt::AscendingOrder);
    for (const QVariant &c : cfg.value(chaveLargurasDoUsuario).toList())
        larguraDoUsuario << c.toInt();
    // A largura que o usuário arrasta é dele; as outras seguem o conteúdo
    cab->viewport()->installEventFilter(this);
    // sectionResized also fires when the code or the stretching changes a width, so only a resize
    // with the mouse button down counts as the user's. Column 0 is left out because it stretches,
    // and a column already recorded needs no second write.
    connect(cab, &QHeaderView::sectionResized, this, [this](int secao) {
        if (!arrastandoCabecalho || secao == 0 || larguraDoUsuario.contains(secao))
            return;
        larguraDoUsuario << secao;
        QVariantList lista;
        for (int c : std::as_const(larguraDoUsuario))
            lista << c;
        QSettings().setValue(chaveLargurasDoUsuario, lista);
    });
    coluna->addWidget(tabela, 1);

    contagem = new QLabel(this);
    contagem->setObjectName(QStringLiteral("contagem"));
    contagem->setStyleSheet(QStringLiteral("color: gray;"));
    coluna->addWidget(contagem);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    const auto botao = [this, botoes](const QString &texto, const QString &dica) {
        auto *b = new QPushButton(texto, this);
        if (!dica.isEmpty())
            b->setToolTip(dica);
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
        return b;
    };
    btNova = botao(QStringLiteral("Nova pessoa"), QStringLiteral("Cadastrar uma pessoa nova"));
    btExibir = botao(QStringLiteral("Exibir"), QStringLiteral("Abre a ficha para ver (travada)"));
    btAlterar = botao(QStringLiteral("Alterar"), QStringLiteral("Abre a ficha já liberada para mudar"));
    btDocumento = botao(QStringLiteral("Documento..."),
                        QStringLiteral("Emite um documento para esta pessoa a partir de um modelo (declaração de "
                                       "quitação, notificação de débito...)"));
    // The tips of this button and the next stay empty here because atualizarBotoes fills them in
    // according to the selected person.
    btInativar = botao(QStringLiteral("Inativar"), QString());
    btExcluir = botao(QStringLiteral("Excluir"), QString());
    botoes->addStretch();
    coluna->addLayout(botoes);

    // These connections come after the combo box is filled and the model exists: adding the first
    // item already changes the current index, and carregar would then run without a table to fill.
    connect(busca, &QLineEdit::textChanged, this, &PessoasListaView::carregar);
    connect(mostrarInativas, &QCheckBox::toggled, this, &PessoasListaView::carregar);
    connect(filtroPapel, &QComboBox::currentIndexChanged, this, &PessoasListaView::carregar);
    connect(cab, &QHeaderView::sectionClicked, this, &PessoasListaView::ordenarPor);
    // The selection model belongs to the model set on the table. Calling setModel again would
    // create another one and leave this connection on the old one.
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PessoasListaView::atualizarBotoes);
    // Going through the button's click() means that a disabled button also stops the double click.
    connect(tabela, &QTableView::doubleClicked, btExibir, &QPushButton::click);
    BuscaNaLista::ligar(busca, tabela, [this]() { btExibir->click(); });
    connect(btNova, &QPushButton::clicked, this, [this]() { abrirFicha(0, true); });
    connect(btExibir, &QPushButton::clicked, this, &PessoasListaView::exibir);
    connect(btAlterar, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, true);
    });
    connect(btDocumento, &QPushButton::clicked, this, &PessoasListaView::emitirDocumento);
    connect(btInativar, &QPushButton::clicked, this, &PessoasListaView::inativar);
    connect(btExcluir, &QPushButton::clicked, this, &PessoasListaView::excluir);
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &PessoasListaView::carregar);

    // The first load comes last because it uses the table, the model, the count label and the
    // buttons.
    carregar();
    TecladoDaTela::preparar(this);
}

// A click on the current column flips the direction; another column starts ascending. From column
// 0 ascending, clicking 0 gives descending, and then clicking 3 gives column 3 ascending. The
// model is not sorted in place: the new order is applied by the query that carregar runs.
void PessoasListaView::ordenarPor(int coluna)
{
    if (coluna < 0 || coluna > 5)
        return;
    if (coluna == ordemColuna) {
        ordemDecrescente = !ordemDecrescente;
    } else {
        ordemColuna = coluna;
        ordemDecrescente = false;
    }
    // Set from the fields so the arrow matches them even when this method is called from code and
    // not by a header click.
    tabela->horizontalHeader()->setSortIndicator(ordemColuna,
                                                 ordemDecrescente ? Qt::DescendingOrder : Qt::AscendingOrder);
    QSettings cfg;
    cfg.setValue(chaveOrdemColuna, ordemColuna);
    cfg.setValue(chaveOrdemDecrescente, ordemDecrescente);
    carregar();
}

void PessoasListaView::carregar()
{
    // Remembered as an id, before the rows are replaced, since the same person may land on another
    // row or drop out of the list.
    const int lembrado = idSelecionado();
    // The list is read completely before the model is touched. A query that fails yields an empty
    // list, so the table is then emptied and the count is 0.
    auto linhas = std::make_unique<LinhasDaTela>(Pessoas::listar(filtroPapel->currentData().toString(),
                                                                 mostrarInativas->isChecked(), busca->text(), true,
                                                                 ordemColuna, ordemDecrescente));
    {
        // Silences only the signals of the table object itself. The model, the header and the
        // selection model are separate objects and keep emitting, which is why the resize handler
        // still needs its mouse flag.
        const QSignalBlocker bloqueio(tabela);
        modelo->definirLinhas(std::move(linhas));
        ajustarColunas(tabela);
        // Applied again after ajustarColunas and before the other columns grow, so that the name
        // column gives up or takes the remaining space.
        tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        darEspacoAoConteudo();
    }
    const int n = modelo->rowCount();
    contagem->setText(Fmt::contagem(n, QStringLiteral("pessoa"), QStringLiteral("pessoas")));
    if (lembrado > 0)
        selecionar(lembrado);
    BuscaNaLista::selecionarSeUnica(busca, tabela);
    // Called explicitly because a model reset clears the selection without emitting
    // selectionChanged, which would leave the buttons showing the previous person's state.
    atualizarBotoes();
}

void PessoasListaView::darEspacoAoConteudo()
{
    // Larguras medidas uma vez (na primeira carga, ou lembradas) cortariam o que veio depois: um CNPJ
    // depois de um CPF, um e-mail mais longo, os vínculos que a pessoa ganhou. Cada coluna que o
    // usuário não arrastou cresce até caber o seu texto mais largo; o nome estica no que sobra.
    // Mede-se só as linhas de texto mais longo de cada coluna, não as milhares.
    const int linhas = modelo->rowCount();
    if (linhas == 0)
        return;
    QHeaderView *cab = tabela->horizontalHeader();
    for (int c = 1; c < modelo->columnCount(); ++c) {
        if (larguraDoUsuario.contains(c) || cab->isSectionHidden(c))
            continue;
        // Character count only picks the candidates; the width in pixels decides. Several are kept
        // because a shorter text with wide letters can be wider than a longer one. The extra
        // reserved place holds the thirteenth entry until it is dropped.
        std::vector<std::pair<qsizetype, int>> maiores; // (tamanho do texto, linha)
        maiores.reserve(linhasMedidas + 1);
        for (int r = 0; r < linhas; ++r) {
            const qsizetype n = modelo->tamanhoDoTexto(r, c);
            // With twelve kept and the shortest at 14 characters, a row of 14 or fewer is skipped
            // without sorting. The descending sort below keeps that shortest entry at the back.
            if (maiores.size() == linhasMedidas && n <= maiores.back().first)
                continue;
            maiores.emplace_back(n, r);
            std::sort(maiores.begin(), maiores.end(), std::greater<>());
            if (maiores.size() > linhasMedidas)
                maiores.pop_back();
        }
        // Starting from the header's own hint keeps the column title readable when all the texts
        // are short.
        int largura = cab->sectionSizeHint(c);
        for (const auto &[tamanho, r] : maiores)
            largura = std::max(largura, tabela->sizeHintForIndex(modelo->index(r, c)).width()
                                            + (tabela->showGrid() ? 1 : 0)); // a linha da grade, como a vista mede
        // This step only widens: a column at 110 that needs 140 goes to 140, and one at 140 that
        // needs 90 is left as it is. Columns therefore don't shrink here while the user types a
        // search.
        if (cab->sectionSize(c) < largura)
            cab->resizeSection(c, largura);
    }
}

// Tracks whether the mouse button is down on the header, for the sectionResized handler. The
// double click counts too, because double-clicking a column edge resizes it. Events are passed on
// to the base class, so the header still reacts to them.
bool PessoasListaView::eventFilter(QObject *observado, QEvent *evento)
{
    if (observado == tabela->horizontalHeader()->viewport()) {
        if (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonDblClick)
            arrastandoCabecalho = true;
        else if (evento->type() == QEvent::MouseButtonRelease)
            arrastandoCabecalho = false;
    }
    return TelaBase::eventFilter(observado, evento);
}

// Returns 0 when no row is selected; the callers treat that as nothing to act on.
int PessoasListaView::idSelecionado() const
{
    const QModelIndex primeira = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0);
    if (!primeira.isValid())
        return 0;
    return primeira.data(Qt::UserRole).toInt();
}

// False means either an inactive person or no selection, so atualizarBotoes tests the selection
// first.
bool PessoasListaView::selecionadoAtivo() const
{
    const QModelIndex primeira = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0);
    return primeira.isValid() && primeira.data(Qt::UserRole + 1).toBool();
}

// An id that is not in the current list leaves the selection untouched, as happens when a person
// just made inactive is hidden by the checkbox.
void PessoasListaView::selecionar(int id)
{
    const int linha = modelo->linhaDoId(id);
    if (linha < 0)
        return;
    tabela->selectRow(linha);
    tabela->scrollTo(modelo->index(linha, 0));
}

void PessoasListaView::atualizarBotoes()
{
    const int id = idSelecionado();
    const bool selecionado = id > 0;
    for (QPushButton *b : {btExibir, btAlterar, btDocumento, btInativar})
        b->setEnabled(selecionado);
    btNova->setEnabled(true);
    if (!selecionado || selecionadoAtivo()) {
        btInativar->setText(QStringLiteral("Inativar"));
        btInativar->setToolTip(QStringLiteral("Tira a pessoa da lista sem apagar nada (dá para reativar depois)"));
    } else {
        btInativar->setText(QStringLiteral("Reativar"));
        btInativar->setToolTip(QStringLiteral("Volta a mostrar a pessoa na lista"));
    }
    // An empty reason means the person can be deleted. Otherwise the button is disabled and the
    // reason goes into its tip.
    const QString motivo = selecionado ? PapeisPessoa::motivoParaNaoExcluir(id) : QString();
    btExcluir->setEnabled(selecionado && motivo.isEmpty());
    btExcluir->setToolTip(TextoPuro::dica(motivo.isEmpty()
                              ? QStringLiteral("Apaga a pessoa (não tem nada ligado a ela).")
                              : QStringLiteral("Não dá para excluir: ") + motivo
                                    + QStringLiteral(". Use \"Inativar\" (sai da lista e nada se perde).")));
}

// An id of 0 opens a blank form, and liberar then has no effect; for an existing person it says
// whether the form opens unlocked. The call blocks until the dialog closes, so the lambdas can
// safely capture local variables by reference.
void PessoasListaView::abrirFicha(int id, bool liberar)
{
    auto *ficha = new PessoasView;
    ficha->usarComoFicha();
    FichaDialog dialogo(this, ficha, QSize(820, 760));
    PermissoesTela::aplicar(ficha, QStringLiteral("pessoas"));
    bool algoMudou = false;
    connect(ficha, &PessoasView::mudou, &dialogo, [&algoMudou]() { algoMudou = true; });
    if (id <= 0)
        ficha->comecarNova();
    else
        ficha->abrirPessoa(id, liberar);
    ajustarAoConteudo(&dialogo, true);
    vigiarConteudo(&dialogo);
    // O título segue a pessoa mostrada (a nova, depois de salva, passa a ter o nome)
    const auto titular = [&dialogo](const QString &titulo) {
        dialogo.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Pessoa") : titulo);
    };
    titular(ficha->tituloDaFicha());
    connect(ficha, &PessoasView::tituloMudou, &dialogo, titular);
    // Queued so that the dialog closes only after the form's code that emitted the signal has
    // returned.
    connect(ficha, &PessoasView::pediuFechar, &dialogo, &QDialog::reject, Qt::QueuedConnection);
    dialogo.exec();
    if (algoMudou) {
        // Taken from the form and not from the parameter: for a new person the parameter is still
        // 0, while the form holds the id of the saved one, which can then be selected.
        const int idFicha = ficha->idAtualDaFicha();
        carregar();
        if (idFicha > 0)
            selecionar(idFicha);
    }
}

void PessoasListaView::exibir()
{
    if (const int id = idSelecionado())
        abrirFicha(id, false);
}

void PessoasListaView::emitirDocumento()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    QString nome = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0).data().toString();
    nome.remove(QStringLiteral(" (inativa)"));
    DocumentosTarvelo::emitir(this, QStringLiteral("pessoa"), id, nome, QStringLiteral("pessoas"));
    atualizarBotoes();
}

void PessoasListaView::inativar()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    {
        // It has a parent but lives on the stack, so it must be destroyed at the end of this
        // block, while the parent still exists; its destructor removes it from the parent's
        // children.
        PessoasView oculta(this);
        oculta.hide();
        oculta.pedirInativar(id);
    }
    carregar();
    selecionar(id);
}

void PessoasListaView::excluir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    {
        PessoasView oculta(this);
        oculta.hide();
        oculta.pedirExcluir(id);
    }
    // If the person is still there, carregar selects the same row again by its id; if not, the id
    // is simply not found.
    carregar();
}
