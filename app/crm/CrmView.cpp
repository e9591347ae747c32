/*
 * Shows the list of interested people in a filterable table and opens the actions on the selected
 * one. Data flows in two stages: carregar reads from Crm by stage into m_lidos, and
 * mostrarFiltrados narrows that by the typed search and hands the result to the table model.
 * Selection is tracked by record id, not by row, so each reload takes the id to select again.
 * After the list is redrawn, atualizarBotoes decides which actions are available. Actions that
 * change data end in carregar, which brings the table back in line with what is stored.
 */
#include "crm/CrmView.h"

#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/AvisoDeFundo.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "crm/Crm.h"
#include "crm/CrmFicha.h"
#include "pessoas/EscolherPessoa.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// As linhas da lista: os interessados como a listagem deu, com o texto de cada célula feito só
// quando a vista pede (a lista pode ter dezenas de milhares)
class ModeloInteressados final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Swaps the whole list inside a model reset, which makes the view drop its selection and
    // current index; the caller has to select the row again afterwards, as mostrarFiltrados does.
    void definir(QList<Crm::Interessado> lista)
    {
        beginResetModel();
        m_lista = std::move(lista);
        // Worked out once per list instead of once per painted cell, so the highlight limit stays
        // fixed until the next call to definir.
        m_amanha = QDate::currentDate().addDays(1);
        endResetModel();
    }
    const QList<Crm::Interessado> &lista() const { return m_lista; }

    // A valid parent means a child of a cell; a flat table has none, so it answers 0.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_lista.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 7; }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        // The order here must match the column numbers in data(): moving a title means moving its
        // case in the switch, the highlight on column 5 and the id on column 0.
        static const QStringList cabecalhos = {QStringLiteral("Nome"),           QStringLiteral("Celular"),
                                               QStringLiteral("Procura"),        QStringLiteral("Etapa"),
                                               QStringLiteral("Último contato"), QStringLiteral("Próxima visita"),
                                               QStringLiteral("Veio por")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < cabecalhos.size())
            return cabecalhos.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    // Answers one cell for one role, straight from m_lista. Roles not handled here return an empty
    // QVariant, which leaves the view on its defaults.
    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= m_lista.size())
            return {};
        const Crm::Interessado &i = m_lista.at(indice.row());
        // The record id travels hidden in column 0 under UserRole; idSelecionado reads it from
        // there, so the id must stay on that column.
        if (papel == Qt::UserRole && indice.column() == 0)
            return i.id;
        // Highlights visits up to the end of tomorrow, with no lower limit. If today is the 10th,
        // a visit on the 11th at 18h is coloured, so is one left behind on the 5th, and one on the
        // 12th is not.
        if (papel == Qt::ForegroundRole && indice.column() == 5 && i.proximo_compromisso.isValid()
            && i.proximo_compromisso.date() <= m_amanha)
            return QBrush(QColor(QStringLiteral("#b08900")));
        // A dica repete o texto da célula (a coluna é estreita), como texto
        if (papel == Qt::ToolTipRole)
            return TextoPuro::dica(data(indice, Qt::DisplayRole).toString());
        if (papel != Qt::DisplayRole)
            return {};
        switch (indice.column()) {
        case 0:
            return i.nome;
        case 1:
            return i.celular;
        case 2: {
            // Neighbourhoods win over the city, and the city appears only when no neighbourhood is
            // given. With the label "Alugar", bairros "Centro" and a filled city, the cell reads
            // "Alugar · Centro"; with both empty it is just "Alugar".
            QString t = rotulo(m_negocios, i.negocio);
            if (!i.bairros.isEmpty())
                t += QStringLiteral(" · ") + i.bairros;
            else if (!i.cidade.isEmpty())
                t += QStringLiteral(" · ") + i.cidade;
            return t;
        }
        case 3:
            return rotulo(m_etapas, i.etapa);
        case 4:
            return i.ultimo_contato.isValid() ? i.ultimo_contato.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case 5:
            // The quoted parts of the format are literal text: the 5th of March at 14:30 comes out
            // as "05/03 às 14h30".
            return i.proximo_compromisso.isValid() ? i.proximo_compromisso.toString(QStringLiteral("dd/MM 'às' HH'h'mm"))
                                                   : QString();
        case 6:
            return rotulo(m_origens, i.origem);
        default:
            return {};
        }
    }

private:
    // Linear search for the label of a code. A code missing from the list is returned as it is, so
    // the cell shows the raw code instead of going blank.
    static QString rotulo(const Crm::Pares &pares, const QString &codigo)
    {
        for (const auto &p : pares)
            if (p.first == codigo)
                return p.second;
        return codigo;
    }

    QList<Crm::Interessado> m_lista;
    QDate m_amanha;
    // The three label lists are fetched once when the model is built and kept, since data()
    // consults them for each painted cell.
    const Crm::Pares m_negocios = Crm::negocios();
    const Crm::Pares m_etapas = Crm::etapas();
    const Crm::Pares m_origens = Crm::origens();
};

CrmView::CrmView(QWidget *parent)
    : TelaBase(parent)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(18, 14, 18, 14);
    raiz->addWidget(criarTituloTela(QStringLiteral("Interessados"), this));
    auto *explica = new QLabel(
        QStringLiteral("Quem procura um imóvel para <b>alugar</b> ou <b>comprar</b>: o contato, a etapa (novo, em contato, "
                       "visita, proposta, fechado ou perdido), o que procura e o histórico. Na ficha, <b>Imóveis que "
                       "combinam</b> mostra os seus imóveis do perfil, para mandar pelo WhatsApp. Dois cliques abrem a ficha."),
        this);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    raiz->addWidget(explica);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    m_filtro = new QComboBox(this);
    m_filtro->addItem(QStringLiteral("Em andamento"), QStringLiteral("#abertos"));
    for (const auto &e : Crm::etapas())
        m_filtro->addItem(e.second, e.first);
    m_filtro->addItem(QStringLiteral("Todos"), QString());
    linha->addWidget(m_filtro);
    m_busca = new QLineEdit(this);
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome, celular, e-mail ou bairro"));
    m_busca->setClearButtonEnabled(true);
    linha->addWidget(m_busca, 1);
    raiz->addLayout(linha);

    m_tabela = new QTableView(this);
    // The table is the model's parent, so both go away together.
    m_modelo = new ModeloInteressados(m_tabela);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A largura das colunas pelas primeiras linhas, não por milhares delas
    m_tabela->horizontalHeader()->setResizeContentsPrecision(200);
    raiz->addWidget(m_tabela, 1);

    m_contagem = new QLabel(this);
    m_contagem->setStyleSheet(QStringLiteral("color: gray;"));
    raiz->addWidget(m_contagem);

    m_btNovo = new QPushButton(QStringLiteral("Novo interessado"), this);
    m_btExibir = new QPushButton(QStringLiteral("Exibir"), this);
    m_btExibir->setToolTip(QStringLiteral("Abre a ficha para ver (travada)"));
    m_btAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_btAlterar->setToolTip(QStringLiteral("Abre a ficha já liberada para mudar"));
    m_btAgendar = new QPushButton(QStringLiteral("Agendar visita..."), this);
    m_btPessoas = new QPushButton(QStringLiteral("Cadastrar em Pessoas"), this);
    m_btPessoas->setToolTip(
        QStringLiteral("Fechou negócio? Cria (ou liga) o cadastro dele em Pessoas, para o contrato ou a venda"));
    m_btExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    m_btExcluir->setToolTip(QStringLiteral("Apaga o interessado e todo o histórico dele (inclusive se ele pedir, pela LGPD)"));
    auto *btSite = new QPushButton(QStringLiteral("Buscar do site"), this);
    btSite->setToolTip(
        QStringLiteral("Traz os interessados dos formulários do site (Anúncios → Vitrine... → Formulários no site)"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    // btSite stays a local because, unlike the buttons kept as members, nothing enables or
    // disables it after construction.
    for (QPushButton *b : {m_btNovo, m_btExibir, m_btAlterar, m_btAgendar, m_btPessoas, m_btExcluir, btSite}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    raiz->addLayout(botoes);

    // Cadastrar em Pessoas inclui uma pessoa: pede alterar em Interessados e em Pessoas (o modelo confere de novo)
    if (Usuarios::nivel(QStringLiteral("crm")) < 2 || Usuarios::nivel(QStringLiteral("pessoas")) < 2) {
        // Local copy of the pointer, so the predicate captures just this button and matches it by
        // address.
        QPushButton *pessoas = m_btPessoas;
        OndrelUsuarios::esconderBotoes(this, [pessoas](QPushButton *b) { return b == pessoas; });
    }

    // The connections come after the combo was filled, so adding its items did not trigger a load.
    // This one rereads when data arrives from the network and keeps the same person selected by
    // id.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, [this]() { carregar(idSelecionado()); });
    connect(m_filtro, &QComboBox::currentIndexChanged, this, [this]() { carregar(idSelecionado()); });
    // Typing only filters again what m_lidos already holds; changing the stage, just above, needs
    // a new read.
    connect(m_busca, &QLineEdit::textChanged, this, [this]() { mostrarFiltrados(idSelecionado()); });
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CrmView::atualizarBotoes);
    // Goes through the button instead of calling abrirFicha: click() does nothing on a disabled
    // button, so a double click obeys the same rule as the button.
    connect(m_tabela, &QTableView::doubleClicked, this, [this]() { m_btExibir->click(); });
    BuscaNaLista::ligar(m_busca, m_tabela, [this]() { m_btExibir->click(); });
    // Id 0 stands for a new record; abrirFicha takes that branch and ignores the alterar argument.
    connect(m_btNovo, &QPushButton::clicked, this, [this]() { abrirFicha(0, true, false); });
    connect(m_btExibir, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, false, false);
    });
    connect(m_btAlterar, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado(); id > 0)
            abrirFicha(id, true, false);
    });
    connect(m_btAgendar, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado(); id > 0)
            abrirFicha(id, false, true);
    });
    connect(m_btPessoas, &QPushButton::clicked, this, &CrmView::cadastrarEmPessoas);
    connect(m_btExcluir, &QPushButton::clicked, this, &CrmView::excluir);
    connect(btSite, &QPushButton::clicked, this, [this]() { buscarDoSite(true); });

    // Id 0 matches no one, so the screen opens without restoring a selection.
    carregar(0);
    // The automatic fetch runs only with the setting at "1", and 300 ms later so that the
    // constructor finishes first. With this as context, the timer is dropped if the screen is
    // destroyed before that.
    if (CfgApp::valor(QStringLiteral("anuncio_formularios"), QStringLiteral("0")) == QLatin1String("1"))
        QTimer::singleShot(300, Qt::PreciseTimer, this, [this]() { buscarDoSite(false); });
    TecladoDaTela::preparar(this);
}

// Rereads from Crm by the chosen stage and selects the row of the given id again, if it is still
// in the result. Pass 0 to leave nothing selected.
void CrmView::carregar(int id)
{
    const QString filtro = m_filtro->currentData().toString();
    const bool abertos = filtro == QLatin1String("#abertos");
    // For "#abertos" the stage goes empty and the flag goes true; for a stage code, the code goes
    // and the flag is false.
    m_lidos = Crm::listar(abertos ? QString() : filtro, QString(), abertos);
    // Must be emptied on each read: mostrarFiltrados notices stale texts only by their count, and
    // a new list of 40 people over an old one of 40 would be searched with the old texts.
    m_textos.clear();
    mostrarFiltrados(id);
}

// Applies the search to m_lidos, fills the model, restores the selection and refreshes count and
// buttons. Does not read the list from Crm again.
void CrmView::mostrarFiltrados(int id)
{
    const QString busca = Crm::normalizar(m_busca->text());
    const QString digitosDaBusca = Crm::digitos(m_busca->text());
    QList<Crm::Interessado> lista;
    if (busca.isEmpty()) {
        lista = m_lidos;
    } else {
        // Os textos normalizados só na primeira tecla depois de uma leitura: abrir a tela não paga por eles
        if (m_textos.size() != size_t(m_lidos.size())) {
            m_textos.clear();
            m_textos.reserve(size_t(m_lidos.size()));
            for (const Crm::Interessado &i : std::as_const(m_lidos))
                m_textos.push_back(Crm::textosDaBusca(i));
        }
        // m_textos[k] belongs to m_lidos[k]; the two lists must keep the same order and size for
        // this pairing to hold.
        for (qsizetype k = 0; k < m_lidos.size(); ++k)
            if (Crm::casaNaBusca(m_textos[size_t(k)], busca, digitosDaBusca))
                lista.append(m_lidos.at(k));
    }
    // Without the block, the reset and selectRow would each fire atualizarBotoes, which may read a
    // record from Crm. The previous states are kept and put back, so a block made by a caller is
    // not undone here.
    const bool bloqueado = m_tabela->blockSignals(true);
    const bool selecaoBloqueada = m_tabela->selectionModel()->blockSignals(true);
    // The row and the count are taken before the list is moved into the model, because after
    // std::move it can no longer be relied on.
    int linha = -1;
    for (int r = 0; r < lista.size() && linha < 0; ++r)
        if (lista.at(r).id == id)
            linha = r;
    const qsizetype quantos = lista.size();
    m_modelo->definir(std::move(lista));
    ajustarColunas(m_tabela, {});
    // Set again after ajustarColunas, so the name column keeps taking the spare width.
    m_tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (linha >= 0)
        m_tabela->selectRow(linha);
    BuscaNaLista::selecionarSeUnica(m_busca, m_tabela);
    m_contagem->setText(Fmt::contagem(quantos, QStringLiteral("interessado"), QStringLiteral("interessados")));
    m_tabela->selectionModel()->blockSignals(selecaoBloqueada);
    // The single refresh that replaces the blocked signals; it comes after the selection is final.
    atualizarBotoes();
    m_tabela->blockSignals(bloqueado);
}

// Returns 0 when no row is selected: a row outside the model gives an invalid index. Callers treat
// 0 as "nobody".
int CrmView::idSelecionado() const
{
    const QModelIndex primeira = m_modelo->index(BuscaNaLista::linhaSelecionada(m_tabela), 0);
    return primeira.isValid() ? primeira.data(Qt::UserRole).toInt() : 0;
}

void CrmView::atualizarBotoes()
{
    const int id = idSelecionado();
    for (QPushButton *b : {m_btExibir, m_btAlterar, m_btAgendar, m_btExcluir})
        b->setEnabled(id > 0);
    // The record is read only when someone is selected, thanks to the short circuit. Someone
    // already linked to a person (id_pessoa above 0) cannot be registered again.
    m_btPessoas->setEnabled(id > 0 && Crm::carregar(id).id_pessoa <= 0);
}

// Opens the record in a modal dialog: new when id is 0, otherwise locked, unlocked for editing
// (alterar) or going straight to a visit (agendar). The list is reloaded only if the record
// reported a change.
void CrmView::abrirFicha(int id, bool alterar, bool agendar)
{
    auto *ficha = new CrmFicha;
    FichaDialog dialogo(this, ficha, QSize(860, 760));
    PermissoesTela::aplicar(ficha, QStringLiteral("crm"));
    bool mudou = false;
    // Capturing the local by reference works because exec() blocks until the dialog closes, and
    // the connection ends with the dialog, in this same function.
    connect(ficha, &CrmFicha::mudou, &dialogo, [&mudou]() { mudou = true; });
    if (id > 0) {
        ficha->mostrar(id);
        // Editing is released only if the record still has an id after mostrar, that is, if there
        // is something loaded to edit.
        if (alterar && ficha->idInteressado() > 0)
            ficha->liberarEdicao();
    } else {
        ficha->comecarNovo();
    }
    dialogo.setWindowTitle(ficha->tituloDaFicha());
    // Da altura do que a ficha mostra: no tamanho de partida sobrava uma faixa vazia embaixo do formulário
    ajustarAoConteudo(&dialogo, true);
    vigiarConteudo(&dialogo);
    // A zero timer waits for the event loop that exec() starts, so the visit is asked for with the
    // dialog already running; a direct call here would come before it.
    if (agendar)
        QTimer::singleShot(0, ficha, [ficha]() { ficha->registrar(QStringLiteral("visita")); });
    dialogo.exec();
    // A new record only has its id inside the ficha, so that one is preferred; without it, the id
    // received is used.
    if (mudou)
        carregar(ficha->idInteressado() > 0 ? ficha->idInteressado() : id);
}

void CrmView::cadastrarEmPessoas()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    QString erro;
    // A result of 0 or less means failure, with the reason in erro. The list is reloaded in both
    // cases.
    const int pessoa = Crm::virarPessoa(id, &erro);
    if (pessoa <= 0)
        TextoPuro::avisar(this, QStringLiteral("Pessoas"), QStringLiteral("Não foi possível cadastrar:\n") + erro);
    else
        TextoPuro::informar(this, QStringLiteral("Pessoas"),
                                 QStringLiteral("✅ ") + EscolherPessoa::nomeComDocumento(pessoa)
                                     + QStringLiteral(" está em Pessoas (complete o CPF e o endereço lá)."));
    carregar(id);
}

void CrmView::excluir()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    const Crm::Interessado i = Crm::carregar(id);
    // With NoButton as the default, no answer is marked in advance. Anything other than Yes,
    // closing the box included, keeps the record.
    if (TextoPuro::perguntar(this, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar ") + i.nome + QStringLiteral(" e todo o histórico dele?\n\nIsso não tem volta."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Crm::excluir(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Excluir"), erro);
    // Reloads even after a failed deletion, so the list shows what is really stored; 0 because the
    // selected person may be gone.
    carregar(0);
}

// Starts the fetch and deals with the answer in a callback. avisar is true when the user asked by
// the button, and then any result is told in a box; false is for the automatic fetch.
void CrmView::buscarDoSite(bool avisar)
{
    // The answer may arrive after the screen was closed; QPointer turns null in that case and the
    // callback leaves without touching it.
    QPointer<CrmView> eu(this);
    Crm::buscarDoSite([eu, avisar](bool ok, int novos, const QString &mensagem) {
        if (!eu)
            return;
        // Looks at novos and not at ok, so people who did arrive are shown even if the fetch ended
        // with an error.
        if (novos > 0)
            eu->carregar(eu->idSelecionado());
        if (!avisar) {
            // A busca sozinha, ao abrir a tela, chega no meio do trabalho nela: não abre caixa
            if (novos > 0)
                AvisoDeFundo::avisar(eu, !ok, QStringLiteral("Interessados"), mensagem);
            return;
        }
        if (ok)
            TextoPuro::informar(eu, QStringLiteral("Interessados"), mensagem);
        else
            TextoPuro::avisar(eu, QStringLiteral("Interessados"), mensagem);
    });
}
