/*
 * Builds and runs the screen where the lots of one loteamento show side by side as a table and as
 * markers or shapes on a map. The combo picks the loteamento, and its id feeds carregarLotes,
 * which reads the lots again and refills the table, the summary, the map and the buttons. Most
 * actions end there: filters, sync notices, marking, the lot form and the imports. The selected
 * table row is the shared notion of "current lot", read through loteSelecionado, and 0 stands for
 * no lot or no loteamento throughout. Marking mode sits on top: a click on the map places the
 * selected lot and the selection moves on.
 */
#include "loteamentos/LoteamentosView.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/Dinheiro.h"

#include "comum/imagem/OndrelImagem.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "loteamentos/LoteamentosTela.h"
#include "loteamentos/MapaLotes.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Creates the widgets first, then connects the signals and loads the data last, because the load
// touches the table, the map, the summary and the buttons together.
LoteamentosView::LoteamentosView(QWidget *parent)
    : TelaBase(parent)
{
    auto *lay = new QVBoxLayout(this);
    titulo = criarTituloTela(QStringLiteral("Loteamentos"), this);
    lay->addWidget(titulo);
    auto *intro = new QLabel(QStringLiteral("A <b>planta</b> do loteamento com um marcador em cada lote, na cor da situação (disponível, reservado, "
                                            "aguardando resposta, em negociação, vendido), e os dados de cada lote. Cada lote é um imóvel "
                                            "\"terreno\" (aparece em <b>Imóveis</b>, embaixo do loteamento): a venda segue em <b>Vendas</b> e o "
                                            "anúncio em <b>Anúncios</b>."),
                             this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    lay->addWidget(intro);

    auto *topo = new QHBoxLayout;
    rotuloLoteamento = new QLabel(QStringLiteral("Loteamento:"), this);
    comboLoteamento = new QComboBox(this);
    comboLoteamento->setMinimumWidth(260);
    botaoNovoLoteamento = new QPushButton(QStringLiteral("Novo loteamento..."), this);
    botaoPlanta = new QPushButton(QStringLiteral("Planta..."), this);
    botaoPlanta->setToolTip(QStringLiteral("Põe (ou troca) a planta do loteamento: uma imagem (JPG, PNG) ou o PDF"));
    botaoDesenho = new QPushButton(QStringLiteral("Desenho (DWG ou DXF)..."), this);
    botaoDesenho->setToolTip(QStringLiteral("O desenho dos lotes, do DWG ou do DXF do topógrafo: cada lote pintado inteiro na planta"));
    botaoLimparDesenho = new QPushButton(QStringLiteral("Limpar o desenho..."), this);
    botaoLimparDesenho->setToolTip(QStringLiteral("Apaga o desenho importado (os contornos dos lotes e o fundo), para importar de novo do zero"));
    botaoImportarLotes = new QPushButton(QStringLiteral("Importar lotes..."), this);
    botaoImportarLotes->setToolTip(
        QStringLiteral("Cadastra os lotes de uma planilha (CSV): quadra; lote; área; declividade [; frente; fundos; valor]"));
    topo->addWidget(rotuloLoteamento);
    topo->addWidget(comboLoteamento);
    for (QPushButton *b : {botaoNovoLoteamento, botaoPlanta, botaoDesenho, botaoLimparDesenho, botaoImportarLotes})
        topo->addWidget(b);
    topo->addStretch();
    lay->addLayout(topo);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    auto *colunaLista = new QWidget(divisor);
    colunaDaLista = colunaLista;
    auto *lista = new QVBoxLayout(colunaLista);
    lista->setContentsMargins(0, 6, 6, 0);
    auto *filtros = new QHBoxLayout;
    filtroQuadra = new QComboBox(colunaLista);
    filtroSituacao = new QComboBox(colunaLista);
    // Os filtros mostram a escolha inteira ("Todas as quadras", "Ainda sem marca na planta")
    filtroQuadra->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filtroSituacao->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data is what the filter compares: an empty key lets every situation through.
    filtroSituacao->addItem(QStringLiteral("Todas as situações"), QString());
    for (const Loteamentos::Situacao &s : Loteamentos::situacoes())
        filtroSituacao->addItem(s.nome, s.chave);
    // This key is not a situation. carregarLotes tests for it by name and asks temLugar instead of
    // comparing l.situacao().
    filtroSituacao->addItem(QStringLiteral("Ainda sem marca na planta"), QStringLiteral("#sem_marca"));
    filtros->addWidget(filtroQuadra);
    filtros->addWidget(filtroSituacao, 1);
    lista->addLayout(filtros);
    tabela = new QTableWidget(0, 7, colunaLista);
    tabela->setHorizontalHeaderLabels({QStringLiteral("Quadra"), QStringLiteral("Lote"), QStringLiteral("Área"), QStringLiteral("Decliv."),
                                       QStringLiteral("Valor"), QStringLiteral("Situação"), QStringLiteral("Planta")});
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    lista->addWidget(tabela, 1);
    resumo = new QLabel(colunaLista);
    resumo->setTextFormat(Qt::RichText);
    resumo->setWordWrap(true);
    lista->addWidget(resumo);
    auto *botoesLista = new QHBoxLayout;
    botaoNovoLote = new QPushButton(QStringLiteral("Novo lote"), colunaLista);
    botaoAbrirLote = new QPushButton(QStringLiteral("Abrir lote"), colunaLista);
    botaoMarcar = new QPushButton(QStringLiteral("Marcar na planta"), colunaLista);
    botaoMarcar->setCheckable(true);
    botaoMarcar->setToolTip(QStringLiteral("Escolha o lote na lista e clique na planta onde ele fica. Depois de marcar, a lista passa para o "
                                           "próximo lote sem marca. Clique de novo aqui (ou Esc) para parar."));
    for (QPushButton *b : {botaoNovoLote, botaoAbrirLote, botaoMarcar})
        botoesLista->addWidget(b);
    lista->addLayout(botoesLista);

    auto *plantaWidget = new QWidget(divisor);
    colunaDaPlanta = new QVBoxLayout(plantaWidget);
    colunaDaPlanta->setContentsMargins(6, 6, 0, 0);
    dica = new QLabel(plantaWidget);
    dica->setWordWrap(true);
    dica->setTextFormat(Qt::AutoText);
    dica->setStyleSheet(
        QStringLiteral("background: rgba(28, 126, 214, 0.15); border: 1px solid #1c7ed6; border-radius: 4px; padding: 4px 8px;"));
    dica->hide();
    colunaDaPlanta->addWidget(dica);
    mapa = new MapaLotes(plantaWidget);
    colunaDaPlanta->addWidget(mapa, 1);
    auto *legenda = new QHBoxLayout;
    for (const Loteamentos::Situacao &s : Loteamentos::situacoes()) {
        auto *l = new QLabel(QStringLiteral("<span style='color:%1; font-size:16px'>●</span> %2").arg(s.cor.name(), s.nome), plantaWidget);
        l->setTextFormat(Qt::RichText);
        legenda->addWidget(l);
    }
    legenda->addStretch();
    desenhoDosLotes = new QCheckBox(QStringLiteral("Desenho dos lotes"), plantaWidget);
    desenhoDosLotes->setChecked(true);
    desenhoDosLotes->setToolTip(QStringLiteral("Marcado: os lotes pintados inteiros (do desenho do topógrafo). Desmarcado: a imagem da planta, com "
                                               "os marcadores."));
    botaoGirar = new QPushButton(QStringLiteral("Girar a planta"), plantaWidget);
    botaoGirar->setToolTip(QStringLiteral("Gira a planta 90° no sentido do relógio (as marcas dos lotes giram junto)"));
    botaoVerInteira = new QPushButton(QStringLiteral("Ver a planta inteira"), plantaWidget);
    botaoVerInteira->setToolTip(QStringLiteral("Volta o zoom para a planta inteira (a rodinha do mouse aproxima; arrastar move)"));
    legenda->addWidget(desenhoDosLotes);
    legenda->addWidget(botaoGirar);
    legenda->addWidget(botaoVerInteira);
    colunaDaPlanta->addLayout(legenda);
    divisor->addWidget(colunaLista);
    divisor->addWidget(plantaWidget);
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 5);
    lay->addWidget(divisor, 1);

    // Reloading with the current selection keeps the user's row through sync notices and filter
    // changes, as long as the lot still passes the filters.
    auto recarregar = [this] { carregarLotes(loteSelecionado()); };
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, recarregar);
    // The order matters: marking ends first because it works only over the image, then the map
    // changes mode, and only then are the lots reloaded, since temLugar answers according to that
    // mode.
    connect(desenhoDosLotes, &QCheckBox::toggled, this, [this, recarregar](bool ligado) {
        marcar(false);
        mapa->usarDesenho(ligado);
        recarregar();
    });
    connect(botaoGirar, &QPushButton::clicked, this, [this] { girarPlanta(); });
    // The map gets the new image and drawing before the lots, because carregarLotes asks the map
    // about its mode, image and contours. With id 0 it gets empty ones, which clears what the
    // former loteamento left there.
    connect(comboLoteamento, &QComboBox::currentIndexChanged, this, [this] {
        marcar(false);
        const int id = idLoteamento();
        mapa->definirPlanta(id > 0 ? Loteamentos::planta(id) : QImage());
        mapa->definirDesenho(id > 0 ? Loteamentos::desenho(id) : Loteamentos::Desenho());
        carregarLotes(0);
    });
    // carregarLotes rebuilds this same combo, so it has to block the combo's signals while doing
    // it or it would call itself through this connection.
    connect(filtroQuadra, &QComboBox::currentIndexChanged, this, recarregar);
    connect(filtroSituacao, &QComboBox::currentIndexChanged, this, recarregar);
    connect(tabela, &QTableWidget::itemSelectionChanged, this, [this] { seguirSelecao(); });
    connect(tabela, &QTableWidget::cellDoubleClicked, this, [this] { abrirLote(loteSelecionado()); });
    // click() does nothing on a disabled button, so without a selected lot this does not fall into
    // abrirLote(0), which would start a new lot.
    BuscaNaLista::ligar(nullptr, tabela, [this] { botaoAbrirLote->click(); });
    connect(botaoNovoLoteamento, &QPushButton::clicked, this, [this] { novoLoteamento(); });
    connect(botaoPlanta, &QPushButton::clicked, this, [this] { importarPlanta(); });
    connect(botaoImportarLotes, &QPushButton::clicked, this, [this] { importarLotes(); });
    connect(botaoDesenho, &QPushButton::clicked, this, [this] {
        if (LoteamentosTela::importarDesenho(this, idLoteamento()))
            recarregarDesenho();
    });
    connect(botaoLimparDesenho, &QPushButton::clicked, this, [this] {
        if (LoteamentosTela::limparDesenho(this, idLoteamento()))
            recarregarDesenho();
    });
    // Id 0 asks abrirLote for a new lot in the current loteamento.
    connect(botaoNovoLote, &QPushButton::clicked, this, [this] { abrirLote(0); });
    connect(botaoAbrirLote, &QPushButton::clicked, this, [this] { abrirLote(loteSelecionado()); });
    connect(botaoMarcar, &QPushButton::toggled, this, [this](bool ligado) { marcar(ligado); });
    connect(botaoVerInteira, &QPushButton::clicked, mapa, &MapaLotes::ajustar);
    // The row is selected only if the filters let the lot show, but the form opens either way,
    // because the map receives the unfiltered list. Each row must have an item in column 0, which
    // carregarLotes guarantees by sizing the table to the exact number of rows it fills.
    connect(mapa, &MapaLotes::loteClicado, this, [this](int id) {
        for (int r = 0; r < tabela->rowCount(); ++r)
            if (tabela->item(r, 0)->data(Qt::UserRole).toInt() == id)
                tabela->selectRow(r);
        abrirLote(id);
    });
    connect(mapa, &MapaLotes::pontoClicado, this, [this](double x, double y) { marcarPonto(x, y); });

    carregarLoteamentos(0);
    PermissoesTela::aplicar(this, QStringLiteral("imoveis"));
    TecladoDaTela::preparar(this);
}

// A coluna da lista fica da largura que as colunas da tabela pedem (cada número inteiro, sem a barra de rolar de
// lado), os filtros e os botões; a planta fica com o resto. Nunca mais que a metade da tela: numa tela estreita
// a planta continua à vista.
void LoteamentosView::acomodarLista()
{
    QHeaderView *cabecalho = tabela->horizontalHeader();
    const int ultima = tabela->columnCount() - 1;
    int colunas = 0;
    for (int c = 0; c <= ultima; ++c) {
        // Takes the widest of the current width, the contents and the header. The cast is needed
        // because QTableView makes sizeHintForColumn protected while QAbstractItemView has it
        // public; the call is virtual, so the table's own version still runs.
        int largura = std::max({cabecalho->sectionSize(c), static_cast<QAbstractItemView *>(tabela)->sizeHintForColumn(c),
                                cabecalho->sectionSizeHint(c)});
        // A última, esticada, não fica mais estreita que a largura com que nasceu
        if (c == ultima && cabecalho->stretchLastSection())
            largura = std::max(largura, cabecalho->defaultSectionSize());
        colunas += largura;
    }
    const QMargins m = colunaDaLista->layout()->contentsMargins();
    // The vertical scroll bar's width is reserved even while it is hidden, so the columns do not
    // get squeezed when a longer list brings it up.
    const int daTabela = colunas + 2 * tabela->frameWidth() + tabela->verticalScrollBar()->sizeHint().width() + m.left()
                         + m.right();
    const QScreen *tela = screen();
    const int limite = tela ? tela->availableGeometry().width() / 2 : 640;
    // The column must fit both the table and the rest of the layout, but the screen limit wins.
    // With a table of 700, a layout minimum of 620 and a screen 1280 wide, max gives 700 and the
    // limit of 640 is what remains.
    colunaDaLista->setMinimumWidth(std::min(std::max(daTabela, colunaDaLista->layout()->minimumSize().width()), limite));
}

// Called after the drawing was imported or erased. The map must get the contours before the lots
// are reloaded, because temLugar and the buttons read them from the map.
void LoteamentosView::recarregarDesenho()
{
    mapa->definirDesenho(Loteamentos::desenho(idLoteamento()));
    carregarLotes(loteSelecionado());
}

// Ties the screen to a single loteamento: selects it, hides the means of changing it and puts its
// name in the title.
void LoteamentosView::escolherLoteamento(int idGrupo)
{
    const int i = comboLoteamento->findData(idGrupo);
    if (i >= 0) {
        // When the index changes, the combo's own signal does the loading. When it is already the
        // current one no signal comes, and the data loaded with that index stays.
        comboLoteamento->setCurrentIndex(i);
    } else {
        // Um loteamento que não está na lista (inativo, apagado): nenhum no lugar dele, nunca outro
        const QSignalBlocker bloqueio(comboLoteamento);
        // With the signals blocked the combo's handler does not run, so the lines below do its
        // work by hand: leave marking, empty the map and reload. The item's id 0 makes
        // idLoteamento() return 0, which leaves the list empty and the loteamento buttons
        // disabled.
        comboLoteamento->clear();
        comboLoteamento->addItem(QStringLiteral("(loteamento inativo ou apagado)"), 0);
        marcar(false);
        mapa->definirPlanta(QImage());
        mapa->definirDesenho(Loteamentos::Desenho());
        carregarLotes(0);
    }
    comboLoteamento->hide();
    rotuloLoteamento->hide();
    botaoNovoLoteamento->hide();
    titulo->setText(comboLoteamento->currentText());
}

// Adding a widget to another layout takes it out of the one it was in, so the two buttons leave
// the legend row for a new row below it.
void LoteamentosView::moverBotoesDaPlanta(QPushButton *extra)
{
    auto *linha = new QHBoxLayout;
    linha->addWidget(botaoGirar);
    linha->addWidget(botaoVerInteira);
    linha->addStretch();
    // extra may be null. When given, it becomes a child of the map column's widget once the row
    // joins that layout.
    if (extra)
        linha->addWidget(extra);
    colunaDaPlanta->addLayout(linha);
}

// The placeholder items carry 0, and an empty combo also gives 0, so callers test for an id above
// 0.
int LoteamentosView::idLoteamento() const { return comboLoteamento->currentData().toInt(); }

// The lot id is kept only in the first column's item, so the selected row is found from whichever
// of its cells comes first. Returns 0 without a selection.
int LoteamentosView::loteSelecionado() const
{
    const QList<QTableWidgetItem *> itens = tabela->selectedItems();
    if (itens.isEmpty())
        return 0;
    const QTableWidgetItem *chave = tabela->item(itens.first()->row(), 0);
    return chave ? chave->data(Qt::UserRole).toInt() : 0;
}

// Fills the combo and shows idGrupo, or the first loteamento when idGrupo is 0 or no longer in the
// list.
void LoteamentosView::carregarLoteamentos(int idGrupo)
{
    // Without this, clear() and the first addItem would each fire the combo's handler and load the
    // map and lots for a half-filled list. The load is done once, below, by hand.
    const QSignalBlocker bloqueio(comboLoteamento);
    comboLoteamento->clear();
    for (const Loteamentos::Loteamento &l : Loteamentos::lista())
        comboLoteamento->addItem(l.cidade.isEmpty() ? l.nome : l.nome + QStringLiteral(" (") + l.cidade + QLatin1Char(')'), l.id);
    if (comboLoteamento->count() == 0)
        comboLoteamento->addItem(QStringLiteral("(nenhum: clique em \"Novo loteamento...\")"), 0);
    // findData returns -1 when the id is missing and max turns it into 0, the first item. There is
    // always a first item, because an empty list received the placeholder.
    comboLoteamento->setCurrentIndex(idGrupo > 0 ? std::max(0, comboLoteamento->findData(idGrupo)) : 0);
    const int id = idLoteamento();
    mapa->definirPlanta(id > 0 ? Loteamentos::planta(id) : QImage());
    mapa->definirDesenho(id > 0 ? Loteamentos::desenho(id) : Loteamentos::Desenho());
    carregarLotes(0);
}

// Whether the lot can be seen on the map as it is now. The answer changes with the mode: a lot
// with a mark but no contour has a place over the image and none in the drawing.
bool LoteamentosView::temLugar(const Loteamentos::Lote &l) const
{
    if (mapa->modoDesenho())
        return mapa->desenhoAtual().contornos.contains(l.id);
    // A negative coordinate means "not marked"; 0 is a valid position, on the edge.
    return l.mapaX >= 0 && l.mapaY >= 0;
}

// Reads the lots again and redoes everything that depends on them. idSelecionar is the lot to
// leave selected; with 0, or with a lot the filters hide, no row ends up selected.
void LoteamentosView::carregarLotes(int idSelecionar)
{
    const int id = idLoteamento();
    lotes = id > 0 ? Loteamentos::lotes(id) : QList<Loteamentos::Lote>();
    {
        // Blocked because clearing and refilling the combo would call this method again through
        // currentIndexChanged.
        const QSignalBlocker b(filtroQuadra);
        const QString antes = filtroQuadra->currentData().toString();
        filtroQuadra->clear();
        filtroQuadra->addItem(QStringLiteral("Todas as quadras"), QString());
        QSet<QString> vistas;
        for (const Loteamentos::Lote &l : lotes)
            if (!l.quadra.isEmpty() && !vistas.contains(l.quadra)) {
                // Quadras enter the filter once each, in the order they first appear in the lots;
                // lots with no quadra add no entry and show only under "Todas as quadras".
                vistas.insert(l.quadra);
                filtroQuadra->addItem(QStringLiteral("Quadra ") + l.quadra, l.quadra);
            }
        // Puts back the quadra chosen before the refill. If its last lot is gone, findData gives
        // -1 and the filter returns to "Todas as quadras".
        filtroQuadra->setCurrentIndex(std::max(0, filtroQuadra->findData(antes)));
    }
    const QString quadra = filtroQuadra->currentData().toString(), situacao = filtroSituacao->currentData().toString();
    // Keeps the refill and the selectRow below from calling seguirSelecao, which outside marking
    // mode would call mapa->centralizar at every reload. The selection itself still happens, since
    // the selection model is another object.
    tabela->blockSignals(true);
    tabela->setUpdatesEnabled(false);
    tabela->setRowCount(0);
    // As linhas que entram, contadas antes: a tabela cresce uma vez só
    int linhas = 0;
    for (const Loteamentos::Lote &l : lotes) {
        if (!quadra.isEmpty() && quadra != l.quadra)
            continue;
        // This test and the one in the filling loop must stay the same. If they differed, the
        // table would have rows with no items or lots with no row to go to, and the code that
        // reads column 0 counts on an item there.
        if (situacao == QLatin1String("#sem_marca") ? temLugar(l) : (!situacao.isEmpty() && situacao != l.situacao()))
            continue;
        ++linhas;
    }
    tabela->setRowCount(linhas);
    int r = 0;
    QHash<QString, int> contagem;
    double areaTotal = 0, vendidoTotal = 0;
    int semLugar = 0;
    const QLocale local;
    auto celula = [](const QString &texto, bool direita) {
        auto *item = new QTableWidgetItem(texto);
        if (direita)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // The totals are added before the filters are applied, so the summary speaks of the whole
    // loteamento. With three lots of 300 m² and a filter that shows one, the table has one row and
    // the summary still says three lots and 900 m².
    for (const Loteamentos::Lote &l : lotes) {
        const QString s = l.situacao();
        ++contagem[s];
        areaTotal += l.area;
        if (s == QLatin1String("vendido"))
            vendidoTotal += l.valor;
        const bool lugar = temLugar(l);
        if (!lugar)
            ++semLugar;
        if (!quadra.isEmpty() && quadra != l.quadra)
            continue;
        if (situacao == QLatin1String("#sem_marca") ? lugar : (!situacao.isEmpty() && situacao != s))
            continue;
        auto *chave = celula(l.quadra, false);
        // This is the id that loteSelecionado and the click on the map look for; the other columns
        // do not carry it.
        chave->setData(Qt::UserRole, l.id);
        tabela->setItem(r, 0, chave);
        tabela->setItem(r, 1, celula(l.lote, false));
        tabela->setItem(r, 2, celula(local.toString(l.area, 'f', 2) + QStringLiteral(" m²"), true));
        // Only a negative slope counts as unknown: 0 is a real value and is shown as a percentage.
        // For the price below, 0 already means none.
        tabela->setItem(r, 3, celula(l.declividade < 0 ? QStringLiteral("—") : local.toString(l.declividade, 'f', 1) + QLatin1Char('%'), true));
        tabela->setItem(r, 4, celula(l.valor <= 0 ? QStringLiteral("—") : Dinheiro::reais(l.valor), true));
        const Loteamentos::Situacao sit = Loteamentos::situacao(s);
        auto *itemSituacao = celula(QStringLiteral("● ") + sit.nome, false);
        itemSituacao->setForeground(sit.cor);
        QString dicaSituacao;
        // The name of the interested person appears for a sold lot only when no sale is linked to
        // it (idVenda 0 or less). In the cases not listed here the tooltip stays empty.
        if (s == QLatin1String("aguardando") && l.idInteressado > 0)
            dicaSituacao = QStringLiteral("Aguardando: ") + Loteamentos::nomeDoInteressado(l.idInteressado);
        else if (s == QLatin1String("vendido") && l.idVenda <= 0 && l.idInteressado > 0)
            dicaSituacao = QStringLiteral("Comprador: ") + Loteamentos::nomeDoInteressado(l.idInteressado);
        else if (s == QLatin1String("reservado") && l.reservadoAte.isValid())
            dicaSituacao = QStringLiteral("Reservado até ") + l.reservadoAte.toString(QStringLiteral("dd/MM/yyyy"))
                           + (l.idInteressado > 0 ? QStringLiteral(" para ") + Loteamentos::nomeDoInteressado(l.idInteressado) : QString());
        itemSituacao->setToolTip(TextoPuro::dica(dicaSituacao));
        tabela->setItem(r, 5, itemSituacao);
        tabela->setItem(r, 6, celula(lugar ? QStringLiteral("✓") : QStringLiteral("—"), false));
        // Reached only by lots that passed the filters, so r is the row just filled.
        if (l.id == idSelecionar && idSelecionar > 0)
            tabela->selectRow(r);
        ++r;
    }
    tabela->setUpdatesEnabled(true);
    // The columns are adjusted first because acomodarLista starts from their current widths.
    ajustarColunas(tabela);
    acomodarLista();
    // The map gets all the lots, not only the filtered ones: the filters act on the table alone.
    mapa->definirLotes(lotes);
    // Asks the table instead of using idSelecionar, because the filters may have left that lot
    // out; the map then gets 0.
    mapa->selecionar(loteSelecionado());
    if (!lotes.isEmpty()) {
        QStringList partes;
        for (const Loteamentos::Situacao &s : Loteamentos::situacoes())
            partes << QStringLiteral("<span style='color:%1'>●</span> %2").arg(s.cor.name(), Loteamentos::contarNaSituacao(contagem.value(s.chave), s));
        QString texto = QStringLiteral("<b>%1</b> (%2): ").arg(Fmt::contagem(lotes.size(), QStringLiteral("lote"), QStringLiteral("lotes"))).arg(local.toString(areaTotal, 'f', 2) + QStringLiteral(" m²"))
                        + partes.join(QStringLiteral(" · "));
        if (vendidoTotal > 0)
            texto += QStringLiteral("<br>Vendido: <b>") + Dinheiro::reais(vendidoTotal) + QStringLiteral("</b>");
        // The advice depends on the mode: in the drawing what is missing is a contour, over the
        // image it is a mark. With neither image nor contours there is nowhere to mark, so nothing
        // is said.
        if (semLugar > 0) {
            if (mapa->modoDesenho())
                texto += QStringLiteral("<br>%1 lote(s) sem contorno no desenho (para eles, desmarque \"Desenho dos lotes\" e use a marca na "
                                        "imagem).")
                             .arg(Fmt::inteiro(semLugar));
            else if (mapa->temPlanta() || mapa->temContornos())
                texto += QStringLiteral("<br>%1 lote(s) ainda sem marca na planta (\"Marcar na planta\").").arg(Fmt::inteiro(semLugar));
        }
        resumo->setText(texto);
    } else {
        resumo->setText(id > 0 ? QStringLiteral("Nenhum lote ainda: \"Importar lotes...\" (da planilha) ou \"Novo lote\".") : QString());
    }
    atualizarBotoes();
    // The selection signal was held back during the refill, so in marking mode the tip has to be
    // brought up to date by hand, to name the lot that is now selected.
    tabela->blockSignals(false);
    if (marcando)
        seguirSelecao();
}

// Called at the end of each reload and selection change, since what is allowed depends on the
// loteamento, the selected lot and what the map holds.
void LoteamentosView::atualizarBotoes()
{
    const bool escolhido = idLoteamento() > 0;
    for (QPushButton *b : {botaoPlanta, botaoImportarLotes, botaoNovoLote, botaoDesenho})
        b->setEnabled(escolhido);
    botaoAbrirLote->setEnabled(loteSelecionado() > 0);
    // Marks are placed over the image, so marking needs an image, at least one lot and the drawing
    // mode off.
    botaoMarcar->setEnabled(escolhido && mapa->temPlanta() && !lotes.isEmpty() && !mapa->modoDesenho());
    botaoLimparDesenho->setEnabled(escolhido && mapa->temContornos());
    // The switch makes sense only when there are two views to choose from, the contours and the
    // image.
    desenhoDosLotes->setVisible(mapa->temContornos() && mapa->temPlanta());
}

// Brings the map, the tip and the buttons into line with the selected row. While marking it only
// selects the lot and leaves centralizar out, since the user is aiming at a spot on the map.
void LoteamentosView::seguirSelecao()
{
    const int id = loteSelecionado();
    if (marcando)
        mapa->selecionar(id);
    else
        mapa->centralizar(id);
    if (marcando)
        for (const Loteamentos::Lote &l : lotes)
            if (l.id == id) {
                // The label detects rich text by itself and this text has tags, so the lot's title
                // is escaped to keep a "<" or "&" typed in it from being read as markup.
                dica->setText(QStringLiteral("📍 Clique na planta onde fica: <b>") + l.titulo().toHtmlEscaped() + QStringLiteral("</b>")
                              + (l.mapaX >= 0 && l.mapaY >= 0 ? QStringLiteral(" (já marcado: o clique muda o lugar)") : QString())
                              + QStringLiteral(". Clique em \"Marcar na planta\" de novo para parar."));
                break;
            }
    atualizarBotoes();
}

// Turns marking mode on or off, both from the button and from code that needs it off, such as a
// change of loteamento. Only turning it on asks for permission.
void LoteamentosView::marcar(bool ligar)
{
    // The button is already checked when its toggled signal arrives, so a refusal has to uncheck
    // it, with signals blocked to avoid coming back here with false.
    if (ligar && !LoteamentosTela::podeAlterarImoveis(this)) {
        const QSignalBlocker b(botaoMarcar);
        botaoMarcar->setChecked(false);
        return;
    }
    // Set before any reload below, because carregarLotes looks at it to decide whether to update
    // the tip.
    marcando = ligar;
    {
        // Calls that do not come from the button leave it in its old state, so it is matched here
        // without firing toggled again.
        const QSignalBlocker b(botaoMarcar);
        botaoMarcar->setChecked(ligar);
    }
    mapa->modoMarcar(ligar);
    dica->setVisible(ligar);
    // With nothing selected, starts from the first lot with no mark. If all have one, the
    // selection stays empty and the user picks a lot to move.
    if (ligar && loteSelecionado() == 0)
        for (const Loteamentos::Lote &l : lotes)
            if (l.mapaX < 0 || l.mapaY < 0) {
                // This call replaces the lotes list the loop is walking through, so the break
                // right after it is required: going on would use iterators of the old list.
                carregarLotes(l.id);
                break;
            }
    if (ligar)
        seguirSelecao();
}

// Handles a click on the map in marking mode: stores the point for the selected lot and moves to
// the next one without a mark. On failure the selection stays where it is, so the user can try
// again.
void LoteamentosView::marcarPonto(double x, double y)
{
    const int id = loteSelecionado();
    if (id == 0) {
        dica->setText(QStringLiteral("📍 Escolha primeiro o lote na lista."));
        return;
    }
    QString erro;
    if (!Loteamentos::marcarNoMapa(id, x, y, &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Loteamentos"), QStringLiteral("Não foi possível marcar: ") + erro);
        return;
    }
    // The search only goes forward from the lot just marked and does not wrap around. With lots A,
    // B, C and D, where A and D have no mark, marking B leads to D, not back to A. If none is left
    // ahead, the same lot stays selected.
    int proximo = id;
    bool passou = false;
    for (const Loteamentos::Lote &l : lotes) {
        if (passou && (l.mapaX < 0 || l.mapaY < 0) && l.id > 0) {
            proximo = l.id;
            break;
        }
        // Set after the test above, so the lot just marked, which in this list still has its old
        // coordinates, cannot be chosen as its own successor.
        if (l.id == id)
            passou = true;
    }
    carregarLotes(proximo);
}

// Opens the form of an existing lot, or of a new one when idImovel is 0, and reloads if the form
// reports a change. After a new lot the reload gets 0 and selects nothing.
void LoteamentosView::abrirLote(int idImovel)
{
    const int grupo = idLoteamento();
    if (grupo <= 0)
        return;
    Loteamentos::Lote lote;
    if (idImovel > 0) {
        // Read again by id instead of taken from the lotes list, which may be older than the last
        // change.
        lote = Loteamentos::carregar(idImovel);
    } else {
        // Permission is asked here only for a new lot; an existing one opens with paraAlterar
        // false.
        if (!LoteamentosTela::podeAlterarImoveis(this))
            return;
        lote.idGrupo = grupo;
    }
    if (LoteamentosTela::abrirFichaDoLote(this, lote, false))
        carregarLotes(idImovel);
}

// Asks for the data in a dialog and creates the loteamento. The fields are not checked here: criar
// receives the text as typed and answers with an id below 1 and the reason when it refuses.
void LoteamentosView::novoLoteamento()
{
    if (!LoteamentosTela::podeAlterarImoveis(this))
        return;
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Novo loteamento"));
    auto *form = new QFormLayout(&dlg);
    auto *nome = new QLineEdit(&dlg);
    nome->setPlaceholderText(QStringLiteral("ex.: Residencial Jardim das Flores"));
    auto *cidade = new QLineEdit(&dlg);
    auto *uf = new QLineEdit(&dlg);
    uf->setMaxLength(2);
    uf->setMaximumWidth(50);
    auto *linha = new QHBoxLayout;
    linha->addWidget(cidade, 1);
    linha->addWidget(new QLabel(QStringLiteral("UF:"), &dlg));
    linha->addWidget(uf);
    auto *matricula = new QLineEdit(&dlg);
    matricula->setPlaceholderText(QStringLiteral("a matrícula do loteamento no registro de imóveis"));
    form->addRow(QStringLiteral("Nome:"), nome);
    form->addRow(QStringLiteral("Cidade:"), linha);
    form->addRow(QStringLiteral("Matrícula:"), matricula);
    auto *botoes = new QDialogButtonBox(&dlg);
    QPushButton *criar = botoes->addButton(QStringLiteral("Criar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    Q_UNUSED(criar);
    connect(botoes, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(botoes);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString erro;
    const int id = Loteamentos::criar(nome->text(), cidade->text(), uf->text(), matricula->text(), &erro);
    if (id < 1) {
        TextoPuro::avisar(this, QStringLiteral("Loteamentos"), erro);
        return;
    }
    // Refills the combo so that the new loteamento is in it and selected, with its still empty
    // list of lots.
    carregarLoteamentos(id);
    TextoPuro::informar(this, QStringLiteral("Loteamentos"),
                             QStringLiteral("Loteamento criado. Agora:\n1. \"Planta...\": a imagem (ou o PDF) da planta;\n2. \"Importar "
                                            "lotes...\": os lotes da planilha (ou \"Novo lote\", um a um);\n3. \"Marcar na planta\": clique "
                                            "onde fica cada lote."));
}

// Reads an image or the first page of a PDF, stores it as the loteamento's planta and shows it.
// Both ways leave the result in imagem, and a null image means failure, whichever way it came.
void LoteamentosView::importarPlanta()
{
    const int id = idLoteamento();
    if (id < 1 || !LoteamentosTela::podeAlterarImoveis(this))
        return;
    // O PDF e as imagens que este computador lê (sem o leitor de WebP ou de TIFF, eles não são oferecidos)
    QStringList padroes{QStringLiteral("*.pdf")};
    const QList<QByteArray> lidos = QImageReader::supportedImageFormats();
    for (const char *formato : {"jpg", "jpeg", "png", "webp", "bmp", "tif", "tiff"})
        if (lidos.contains(QByteArray(formato)))
            padroes << QStringLiteral("*.") + QLatin1String(formato);
    const QString caminho = QFileDialog::getOpenFileName(this, QStringLiteral("Planta do loteamento"), QDir::homePath(),
                                                         QStringLiteral("Planta (") + padroes.join(QLatin1Char(' ')) + QLatin1Char(')'));
    if (caminho.isEmpty())
        return;
    // Inside this method the name stands for the message title and hides the member label titulo.
    const QString titulo = QStringLiteral("Planta");
    QImage imagem;
    QString motivo;
    if (caminho.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfDocument pdf;
        if (pdf.load(caminho) != QPdfDocument::Error::None || pdf.pageCount() < 1) {
            TextoPuro::avisar(this, titulo, QStringLiteral("Não consegui abrir este PDF."));
            return;
        }
        // If the page has no size, nothing is rendered and imagem stays null, which leads to the
        // warning below.
        const QSizeF pontos = pdf.pagePointSize(0);
        const double maior = std::max(pontos.width(), pontos.height());
        if (maior > 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Scales the page so that its longer side has about 4000 pixels, keeping the
            // proportions. A page of 500 x 1000 points gives s = 4 and an image of 2000 x 4000;
            // one 8000 points long would be reduced by half.
            const double s = 4000 / maior;
            imagem = pdf.render(0, QSize(int(pontos.width() * s), int(pontos.height() * s)));
            QApplication::restoreOverrideCursor();
        }
    } else {
        // A planta escaneada pode passar do limite de memória do leitor: o limite maior vale só para esta
        // leitura (as fotos lidas depois continuam com o de sempre)
        const int limiteAntes = QImageReader::allocationLimit();
        // The limit is in megabytes and static, shared by all the image readers of the program, so
        // it must be put back on success and on failure alike. That is why nothing returns between
        // here and the restoring line.
        QImageReader::setAllocationLimit(1024);
        QImageReader leitor(caminho);
        // Applies the orientation stored in the file, so a photo taken with the camera turned
        // comes in upright.
        leitor.setAutoTransform(true);
        imagem = leitor.read();
        if (imagem.isNull())
            motivo = OndrelImagem::motivo(leitor, caminho);
        QImageReader::setAllocationLimit(limiteAntes);
    }
    if (imagem.isNull()) {
        TextoPuro::avisar(this, titulo,
                          motivo.isEmpty() ? QStringLiteral("Não consegui abrir este arquivo. Tente uma imagem JPG ou PNG.")
                                           : QStringLiteral("Não consegui abrir este arquivo (%1). Tente uma imagem JPG ou PNG.")
                                                 .arg(motivo));
        return;
    }
    QString erro;
    if (!Loteamentos::salvarPlanta(id, imagem, &erro)) {
        TextoPuro::avisar(this, titulo, erro);
        return;
    }
    // The map shows the planta as read back from storage, not the image just opened, so the screen
    // matches what the next opening will show.
    mapa->definirPlanta(Loteamentos::planta(id));
    // The marking button, the drawing switch and the summary depend on the map having an image, so
    // they are redone now, with the same lot selected.
    carregarLotes(loteSelecionado());
    TextoPuro::informar(this, titulo,
                             QStringLiteral("Planta guardada. A rodinha do mouse aproxima e afasta; arrastar move a planta.\n\nSe ela ficou "
                                            "deitada, use \"Girar a planta\".\n\nAs marcas dos lotes ficam no mesmo lugar se a planta nova "
                                            "for a mesma (só com outra resolução). Se mudou o desenho, confira as marcas."));
}

void LoteamentosView::importarLotes()
{
    // Reloads the list of loteamentos too, not just the lots. The id is read before the combo is
    // cleared, so the same loteamento comes back selected, with no lot chosen.
    if (LoteamentosTela::importarLotes(this, idLoteamento()))
        carregarLoteamentos(idLoteamento());
}

// Turns the stored planta and then reads it and the lots again, so that the map works with the
// stored positions and not with the ones from before the turn.
void LoteamentosView::girarPlanta()
{
    const int id = idLoteamento();
    // Contours alone are enough to turn: the image is not required.
    if (id <= 0 || (!mapa->temPlanta() && !mapa->temContornos()))
        return;
    if (!LoteamentosTela::podeAlterarImoveis(this))
        return;
    QString erro;
    if (!Loteamentos::girarPlanta(id, &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Planta"), erro);
        return;
    }
    mapa->definirPlanta(Loteamentos::planta(id));
    carregarLotes(loteSelecionado());
}
