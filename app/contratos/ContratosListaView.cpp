/*
 * Shows the rental contracts in a searchable, sortable table and starts each action on them from
 * two rows of buttons. The constructor builds and wires the widgets, then makes the first load.
 * Typing in the search box, toggling the closed-contracts box and receiving network data each run
 * carregar, which refills the model, restores the selection by contract id and refreshes the
 * buttons. The actions take the id from the selected row, hand the work to a dialog or a hidden
 * ContratosView, then reload the list or just re-evaluate the buttons. m_carregando mutes
 * selection signals while a load is running.
 */
#include "contratos/ContratosListaView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "contratos/ContratosView.h"
#include "contratos/ListaDeContratos.h"
#include "contratos/ModeloListaContratos.h"
#include "contratos/ReajustesDialog.h"
#include "documentos/DocumentosTarvelo.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"
#include "vistorias/VistoriasDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

ContratosListaView::ContratosListaView(QWidget *parent)
    : TelaBase(parent)
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(18, 14, 18, 14);
    coluna->addWidget(criarTituloTela(QStringLiteral("Contratos"), this));
    auto *intro = new QLabel(
        QStringLiteral("Os <b>contratos de locação</b>: qual imóvel, quem aluga (locatário), quem garante (fiador), o "
                       "valor, o dia de vencimento e o reajuste. É daqui que saem os aluguéis de cada mês e o contrato "
                       "para imprimir. Dois cliques abrem a ficha."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    coluna->addWidget(intro);

    auto *linha = new QHBoxLayout;
    busca = new QLineEdit(this);
    busca->setObjectName(QStringLiteral("busca"));
    busca->setPlaceholderText(QStringLiteral("Buscar por imóvel, inquilino ou número do contrato"));
    busca->setClearButtonEnabled(true);
    linha->addWidget(busca, 1);
    // Starts unchecked, so the first load asks for the list without closed contracts.
    mostrarEncerrados = new QCheckBox(QStringLiteral("Mostrar também os encerrados"), this);
    linha->addWidget(mostrarEncerrados);
    coluna->addLayout(linha);

    modelo = new ModeloListaContratos(this);
    tabela = new QTableView(this);
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The indicator is set before sorting is enabled because setSortingEnabled(true) sorts at once
    // by the current indicator. carregar later reads the column and order back from this header.
    tabela->horizontalHeader()->setSortIndicator(ModeloListaContratos::Imovel, Qt::AscendingOrder);
    tabela->setSortingEnabled(true);
    coluna->addWidget(tabela, 1);

    contagem = new QLabel(this);
    contagem->setObjectName(QStringLiteral("contagem"));
    contagem->setStyleSheet(QStringLiteral("color: gray;"));
    coluna->addWidget(contagem);

    // Builds one centred row of buttons. Each pair carries the address of a member pointer, so the
    // members are unset until their row has been built; anything that uses a button must come
    // after these calls.
    const auto fileira = [this, coluna](std::initializer_list<std::pair<QPushButton **, QString>> botoes) {
        auto *l = new QHBoxLayout;
        l->addStretch();
        for (const auto &[b, texto] : botoes) {
            *b = new QPushButton(texto, this);
            l->addWidget(*b);
        }
        l->addStretch();
        coluna->addLayout(l);
    };
    fileira({{&btNovo, QStringLiteral("Novo contrato")},
             {&btExibir, QStringLiteral("Exibir")},
             {&btAlterar, QStringLiteral("Alterar")},
             {&btExcluir, QStringLiteral("Excluir")}});
    fileira({{&btDocumento, QStringLiteral("Documento...")},
             {&btVistoria, QStringLiteral("Vistoria...")},
             {&btEncerrar, QStringLiteral("Encerrar contrato")},
             {&btReajustes, QStringLiteral("Reajustes...")}});
    // Todos da mesma largura: a do texto mais largo (como nascem), com um mínimo
    const QList<QPushButton *> todos = {btNovo, btExibir, btAlterar, btExcluir, btDocumento, btVistoria, btEncerrar, btReajustes};
    // The width is the widest label, at least 84 pixels, plus 36 for padding: a widest label of
    // 110 gives 146, while one of 70 gives 84 + 36 = 120. It is measured once, with btEncerrar
    // showing its longer text, so the later switch to "Reabrir" still fits.
    int largura = 84;
    for (QPushButton *b : todos)
        largura = std::max(largura, b->fontMetrics().horizontalAdvance(b->text()));
    for (QPushButton *b : todos)
        b->setFixedWidth(largura + 36);

    btNovo->setToolTip(QStringLiteral("Cadastrar um contrato de locação (antes, cadastre o imóvel e as pessoas)"));
    btExibir->setToolTip(QStringLiteral("Abre a ficha para ver (travada)"));
    btDocumento->setToolTip(QStringLiteral("Emite um documento deste contrato a partir de um modelo (o contrato de "
                                           "locação, por exemplo), com as partes, o imóvel e os valores já preenchidos"));
    btReajustes->setToolTip(QStringLiteral("Os contratos que fazem aniversário no mês: o índice, o novo aluguel e aplicar"));
    btVistoria->setToolTip(
        QStringLiteral("As vistorias de entrada e de saída do imóvel deste contrato, com fotos, e o laudo"));

    // The two signals below carry an argument that carregar doesn't take; Qt drops it. Each change
    // of the search text therefore reads the list again.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &ContratosListaView::carregar);
    connect(busca, &QLineEdit::textChanged, this, &ContratosListaView::carregar);
    connect(mostrarEncerrados, &QCheckBox::toggled, this, &ContratosListaView::carregar);
    // Durante a carga a tabela não avisa (a carga acerta os botões uma vez, no fim)
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        if (!m_carregando)
            atualizarBotoes();
    });
    // Double click goes through the button rather than calling abrirFicha directly, so a disabled
    // btExibir also blocks this path.
    connect(tabela, &QTableView::doubleClicked, btExibir, &QPushButton::click);
    BuscaNaLista::ligar(busca, tabela, [this]() { btExibir->click(); });
    // Id 0 stands for a new contract; abrirFicha tests for it.
    connect(btNovo, &QPushButton::clicked, this, [this]() { abrirFicha(0, true); });
    connect(btExibir, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, false);
    });
    connect(btAlterar, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, true);
    });
    connect(btDocumento, &QPushButton::clicked, this, &ContratosListaView::emitirDocumento);
    connect(btVistoria, &QPushButton::clicked, this, &ContratosListaView::abrirVistorias);
    connect(btEncerrar, &QPushButton::clicked, this, &ContratosListaView::encerrarOuReabrir);
    connect(btExcluir, &QPushButton::clicked, this, &ContratosListaView::excluir);
    connect(btReajustes, &QPushButton::clicked, this, &ContratosListaView::abrirReajustes);

    // The first load needs the model, the header, the search box and the buttons, so it comes
    // after they are created and connected.
    carregar();
    TecladoDaTela::preparar(this);
}

// Refills the table while keeping the user's place. The selection is kept by id, not by row,
// because filtering or sorting can move the contract to another row.
void ContratosListaView::carregar()
{
    // Must be read before definir replaces the rows, since the id comes from the model itself.
    const int lembrado = idSelecionado();
    m_carregando = true;
    QHeaderView *cab = tabela->horizontalHeader();
    // The header's current column and order are passed along so that the sort the user chose
    // survives the reload.
    modelo->definir(ListaDeContratos::ler(mostrarEncerrados->isChecked(), busca->text()), cab->sortIndicatorSection(),
                    cab->sortIndicatorOrder());
    ajustarColunas(tabela);
    // Applied after ajustarColunas so that the property column takes up the width left by the
    // others.
    cab->setSectionResizeMode(ModeloListaContratos::Imovel, QHeaderView::Stretch);
    const int n = modelo->rowCount();
    contagem->setText(Fmt::contagem(n, QStringLiteral("contrato"), QStringLiteral("contratos")));
    if (lembrado > 0)
        selecionar(lembrado);
    BuscaNaLista::selecionarSeUnica(busca, tabela);
    // Called directly because the selection signals were muted above; the flag is released only
    // afterwards, so the buttons are worked out once per load.
    atualizarBotoes();
    m_carregando = false;
}

// The id travels in Qt::UserRole of column 0. Returns 0 when no row is selected, which the callers
// treat as nothing to do.
int ContratosListaView::idSelecionado() const
{
    const QModelIndex primeira = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0);
    return primeira.isValid() ? primeira.data(Qt::UserRole).toInt() : 0;
}

// Reads the active flag from Qt::UserRole + 1 of column 0. False also means no selection, so
// atualizarBotoes combines it with the id before calling a contract closed.
bool ContratosListaView::selecionadoAtivo() const
{
    const QModelIndex primeira = modelo->index(BuscaNaLista::linhaSelecionada(tabela), 0);
    return primeira.isValid() && primeira.data(Qt::UserRole + 1).toBool();
}

// Leaves the selection as it is when the id is not in the list, for example when the search text
// filters it out. Outside a load, a changed selection also refreshes the buttons through the
// signal.
void ContratosListaView::selecionar(int id)
{
    const int linha = modelo->linhaDoId(id);
    if (linha < 0)
        return;
    tabela->selectRow(linha);
    tabela->scrollTo(modelo->index(linha, 0));
}

// Derives the button states from the selected row. An active contract enables btAlterar and offers
// closing; a closed one disables btAlterar and offers reopening; with no row, the row-dependent
// buttons are off and the label goes back to "Encerrar contrato". btNovo and btReajustes don't
// depend on a row and are left alone.
void ContratosListaView::atualizarBotoes()
{
    const int id = idSelecionado();
    const bool selecionado = id > 0;
    const bool ativo = selecionado && selecionadoAtivo();
    for (QPushButton *b : {btExibir, btDocumento, btVistoria, btEncerrar})
        b->setEnabled(selecionado);
    btAlterar->setEnabled(ativo);
    const bool encerrado = selecionado && !ativo;
    btAlterar->setToolTip(encerrado ? QStringLiteral("Contrato encerrado: reabra para mudar")
                                    : QStringLiteral("Abre a ficha já liberada para mudar"));
    if (encerrado) {
        btEncerrar->setText(QStringLiteral("Reabrir"));
        btEncerrar->setToolTip(QStringLiteral("Volta o contrato para ativo"));
    } else {
        btEncerrar->setText(QStringLiteral("Encerrar contrato"));
        btEncerrar->setToolTip(QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));
    }
    // The reason is looked up again on each refresh, not stored with the row. An empty reason
    // alone isn't enough to enable deletion, as it is also empty without a selection.
    const QString motivo = selecionado ? ListaDeContratos::motivoParaNaoExcluir(id) : QString();
    btExcluir->setEnabled(selecionado && motivo.isEmpty());
    btExcluir->setToolTip(TextoPuro::dica(motivo.isEmpty() ? QStringLiteral("Apaga o contrato (não tem nada ligado a ele).")
                                           : QStringLiteral("Não dá para excluir: ") + motivo
                                                 + QStringLiteral(". Use \"Encerrar contrato\" (nada se perde).")));
}

// Opens the contract form in a modal dialog; an id below 1 starts a new contract and liberar is
// then ignored. The list is reloaded only if the form reported a change.
void ContratosListaView::abrirFicha(int id, bool liberar)
{
    auto *ficha = new ContratosView;
    ficha->usarComoFicha();
    FichaDialog dialogo(this, ficha, QSize(860, 780));
    PermissoesTela::aplicar(ficha, QStringLiteral("contratos"));
    bool algoMudou = false;
    connect(ficha, &ContratosView::mudou, &dialogo, [&algoMudou]() { algoMudou = true; });
    if (id < 1)
        ficha->comecarNovo();
    else
        ficha->abrirContrato(id, liberar);
    // O título segue o contrato mostrado (o novo, depois de salvo, passa a ter o número)
    const auto titular = [&dialogo](const QString &titulo) {
        dialogo.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Contrato") : titulo);
    };
    titular(ficha->tituloDaFicha());
    connect(ficha, &ContratosView::tituloMudou, &dialogo, titular);
    ajustarAoConteudo(&dialogo, true);
    vigiarConteudo(&dialogo);
    dialogo.exec();
    if (algoMudou) {
        // Taken from the form, not from the parameter: a new contract came in as 0 and has its
        // number only after being saved. Selecting it after the reload replaces the selection
        // carregar restored.
        const int idFicha = ficha->idContrato();
        carregar();
        if (idFicha > 0)
            selecionar(idFicha);
    }
}

void ContratosListaView::emitirDocumento()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    DocumentosTarvelo::emitir(this, QStringLiteral("contrato"), id, DocumentosTarvelo::tituloDoContrato(id),
                              QStringLiteral("contratos"));
    // Contratos.h lists issued documents among the reasons that bar deletion, so btExcluir has to
    // be evaluated again. The rows need no reload.
    atualizarBotoes();
}

void ContratosListaView::abrirVistorias()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    VistoriasDialog dialogo(this, id);
    dialogo.exec();
    // An inspection recorded in the dialog can likewise bar deletion.
    atualizarBotoes();
}

void ContratosListaView::encerrarOuReabrir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    {
        // The form is used without being shown, only for its closing and reopening routine. The
        // inner block destroys it before the list is reloaded.
        ContratosView oculta(this);
        oculta.hide();
        oculta.pedirEncerrarOuReabrir(id);
    }
    carregar();
    selecionar(id);
}

void ContratosListaView::excluir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    {
        ContratosView oculta(this);
        oculta.hide();
        oculta.pedirExcluir(id);
    }
    // Once the contract is gone, the id remembered by carregar matches no row and selecionar
    // simply returns.
    carregar();
}

// Works without a selected row, since the dialog deals with the contracts due in a month. The
// reload brings in any rents changed there.
void ContratosListaView::abrirReajustes()
{
    ReajustesDialog dialogo(this);
    dialogo.exec();
    carregar();
}
