/*
 * Shows the repair requests in a table and leads from there to the record, the portal access
 * dialog and the portal fetch. ModeloChamados holds the rows and turns each into text, colours and
 * tooltips, while the view keeps the filter, the selection and the counter. carregar is the one
 * refresh path: the network sync signal, a filter change, a changed or closed record and a
 * finished portal fetch all end there. Since each refresh resets the model, the selection is
 * carried across by request id and not by row number.
 */
#include "chamados/ChamadosView.h"

#include "chamados/ChamadoFicha.h"
#include "chamados/ChamadosTela.h"
#include "comuns/AvisoDeFundo.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {
// The position in this list is the column number used by the cases in data() and by the stretched
// section 3 in the view. Inserting or moving a title means changing those numbers too.
const QStringList kColunas = {QStringLiteral("Nº"),         QStringLiteral("Aberto em"), QStringLiteral("Imóvel"),
                              QStringLiteral("Problema"),   QStringLiteral("Prioridade"), QStringLiteral("Situação"),
                              QStringLiteral("Custo")};
} // namespace

// Takes the rows by value and moves them in. The swap must sit between the begin and end calls,
// because the view drops its old indexes and its selection on a reset.
void ModeloChamados::definir(std::vector<Chamados::Linha> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children, so both counts are 0
// for it.
int ModeloChamados::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_linhas.size()); }

int ModeloChamados::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(kColunas.size()); }

QVariant ModeloChamados::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < kColunas.size())
        return kColunas.at(secao);
    return {};
}

// Answers one cell for one role; a combination not handled falls through to an empty QVariant,
// which leaves the view's default.
QVariant ModeloChamados::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= int(m_linhas.size()))
        return {};
    const Chamados::Linha &l = m_linhas[size_t(indice.row())];
    const int coluna = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (coluna) {
        case 0:
            return QString::number(l.id);
        case 1:
            return l.aberto_em.isValid() ? l.aberto_em.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case 2:
            return l.imovel;
        case 3: {
            // simplified() folds line breaks and repeated spaces so the text fits one row: "pia\n
            // pingando" becomes "pia pingando". With a blank description just the category name
            // remains, without the colon. The tooltip is built from the unfolded text.
            const QString texto = l.descricao.simplified();
            return texto.isEmpty() ? Chamados::nomeDaCategoria(l.categoria)
                                   : Chamados::nomeDaCategoria(l.categoria) + QStringLiteral(": ") + texto;
        }
        case 4:
            // Any value other than "urgente" is shown as normal.
            return l.prioridade == QLatin1String("urgente") ? QStringLiteral("⚠ Urgente") : QStringLiteral("Normal");
        case 5: {
            QString t = Chamados::nomeDaSituacao(l.situacao);
            // The day is added just for a scheduled request with a valid date, for example " para
            // 05/03" after the name of the situation.
            if (l.situacao == QLatin1String("agendado") && l.agendado_para.isValid())
                t += QStringLiteral(" para ") + l.agendado_para.toString(QStringLiteral("dd/MM"));
            return t;
        }
        case 6:
            // The cost appears once the request is concluded; until then the cell stays empty, so
            // a 0,00 is not mistaken for a real cost. Separators follow the default locale: 1234.5
            // gives R$ 1.234,50 in Brazilian Portuguese.
            return l.situacao == QLatin1String("concluido") ? QStringLiteral("R$ ") + QLocale().toString(l.custo, 'f', 2)
                                                            : QString();
        }
        break;
    case Qt::UserRole:
        // The raw id, kept apart from the displayed text. selecionado() reads it from column 0 to
        // know which request a row stands for.
        if (coluna == 0)
            return l.id;
        break;
    case Qt::ToolTipRole:
        if (coluna == 3)
            return TextoPuro::dica(l.descricao);
        if (coluna == 6 && l.situacao == QLatin1String("concluido"))
            return QStringLiteral("Quem pagou: ") + Chamados::nomeDeQuemPaga(l.quem_paga);
        break;
    case Qt::ForegroundRole:
        if (coluna == 4 && l.prioridade == QLatin1String("urgente"))
            return QBrush(QColor(QStringLiteral("#d64545")));
        if (coluna == 5) {
            if (l.situacao == QLatin1String("concluido"))
                return QBrush(QColor(QStringLiteral("#2f9e44")));
            if (l.situacao == QLatin1String("cancelado"))
                return QBrush(QColor(QStringLiteral("#888888")));
            // Every situation that is neither concluded nor cancelled gets this colour, so open
            // and scheduled requests look alike here.
            return QBrush(QColor(QStringLiteral("#b08900")));
        }
        break;
    case Qt::TextAlignmentRole:
        if (coluna == 0 || coluna == 6)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

ChamadosView::ChamadosView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Chamados"), this));
    auto *explica = new QLabel(
        QStringLiteral("Os pedidos de conserto nos imóveis (vazamento, elétrica, telhado...): quem pediu, o que é, quando o "
                       "prestador vai e o que foi feito. Ao <b>concluir</b>, o custo vai sozinho para quem paga: um "
                       "<b>desconto no repasse</b> do proprietário, ou uma <b>cobrança junto com o aluguel</b> do inquilino."),
        this);
    explica->setTextFormat(Qt::RichText);
    explica->setWordWrap(true);
    layout->addWidget(explica);

    auto *linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    m_filtro = new QComboBox(this);
    // The second argument is the filter value carregar hands to Chamados::lista; the label is for
    // the user alone.
    m_filtro->addItem(QStringLiteral("Abertos e agendados"), QStringLiteral("abertos"));
    m_filtro->addItem(QStringLiteral("Concluídos"), QStringLiteral("concluido"));
    m_filtro->addItem(QStringLiteral("Cancelados"), QStringLiteral("cancelado"));
    m_filtro->addItem(QStringLiteral("Todos"), QStringLiteral("todos"));
    linhaFiltro->addWidget(m_filtro);
    linhaFiltro->addStretch(1);
    layout->addLayout(linhaFiltro);

    m_modelo = new ModeloChamados(this);
    m_tabela = new QTableView(this);
    // The model is attached without a proxy, so a table row number equals the position in
    // linhas(). carregar relies on this when it selects a row again.
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(m_tabela, 1);

    m_contador = new QLabel(this);
    m_contador->setObjectName(QStringLiteral("contadorChamados"));
    m_contador->setTextFormat(Qt::RichText);
    layout->addWidget(m_contador);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto *btNovo = new QPushButton(QStringLiteral("Novo chamado"), this);
    btNovo->setToolTip(QStringLiteral("Registrar um pedido de conserto"));
    m_abrir = new QPushButton(QStringLiteral("Abrir..."), this);
    m_abrir->setToolTip(QStringLiteral("Abre a ficha do chamado escolhido (dois cliques também abrem)"));
    auto *btPortal = new QPushButton(QStringLiteral("Portal..."), this);
    btPortal->setToolTip(QStringLiteral("Dá ao inquilino (ou ao proprietário) o acesso ao portal: o inquilino abre chamados "
                                        "pelo celular; o proprietário autoriza os consertos"));
    auto *btBuscar = new QPushButton(QStringLiteral("Buscar do portal"), this);
    btBuscar->setToolTip(QStringLiteral("Traz os chamados abertos pelos inquilinos no portal e as respostas dos proprietários"));
    for (QPushButton *b : {btNovo, m_abrir, btPortal, btBuscar}) {
        ajustarLarguraDoBotao(b);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    layout->addLayout(botoes);

    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &ChamadosView::carregar);
    // Connected after the combo is filled, because adding the first item already emits
    // currentIndexChanged, and carregar would then run before the model and table exist. The first
    // load is therefore called explicitly at the end of the constructor.
    connect(m_filtro, &QComboBox::currentIndexChanged, this, &ChamadosView::carregar);
    // setModel gives the table a new selection model, so this connection has to come after it.
    // Setting another model later would leave the connection on the old one.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChamadosView::atualizarBotoes);
    connect(m_tabela, &QTableView::doubleClicked, this, [this]() {
        if (selecionado() > 0)
            abrirFicha(selecionado());
    });
    // Going through click() keeps the button's own rule: a disabled button ignores it, so nothing
    // opens without a selection.
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { m_abrir->click(); });
    connect(m_abrir, &QPushButton::clicked, this, [this]() {
        if (selecionado() > 0)
            abrirFicha(selecionado());
    });
    // Id 0 stands for a request that does not exist yet.
    connect(btNovo, &QPushButton::clicked, this, [this]() { abrirFicha(0); });
    connect(btPortal, &QPushButton::clicked, this, &ChamadosView::darAcessoAoPortal);
    connect(btBuscar, &QPushButton::clicked, this, [this]() { buscarDoPortal(true); });
    // A busca sozinha, depois de a tela aparecer, quando algum acesso ao portal está de pé
    QTimer::singleShot(400, this, [this]() {
        if (Chamados::temAcessoAtivo())
            buscarDoPortal(false);
    });

    carregar();
    TecladoDaTela::preparar(this);
}

// Reloads the rows for the current filter, selects the same request again and rewrites the
// counter.
void ChamadosView::carregar()
{
    // Must be read before definir, whose reset clears the selection.
    const qint64 antes = selecionado();
    m_modelo->definir(Chamados::lista(m_filtro->currentData().toString()));
    const auto &linhas = m_modelo->linhas();
    if (antes > 0)
        for (size_t i = 0; i < linhas.size(); ++i)
            if (linhas[i].id == antes) {
                // The request may have moved: if id 42 was in row 3 and a new one now stands above
                // it, row 4 is selected. If the filter no longer includes it, nothing is selected.
                m_tabela->selectRow(int(i));
                break;
            }
    ajustarColunas(m_tabela);
    // Set again after ajustarColunas so that the problem column ends up taking the spare width,
    // whatever mode that call left it in.
    m_tabela->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    // These totals are asked for without the filter, so the counter speaks of open requests even
    // while the table lists concluded ones.
    const auto [abertos, urgentes] = Chamados::abertos();
    if (abertos <= 0) {
        m_contador->setText(QStringLiteral("Nenhum chamado aberto. ✅"));
    } else {
        const QString parteUrgente =
            urgentes <= 0 ? QString()
                          : QStringLiteral(", <span style='color:#d64545'>%1 urgente%2</span>")
                                .arg(urgentes)
                                .arg(urgentes == 1 ? QString() : QStringLiteral("s"));
        // With 3 open and 1 urgent the text reads "3 chamados abertos, 1 urgente."; with 1 open
        // and none urgent, "1 chamado aberto."
        m_contador->setText(QStringLiteral("<b>%1</b> %2 aberto%3%4.")
                                .arg(abertos)
                                .arg(abertos == 1 ? QStringLiteral("chamado") : QStringLiteral("chamados"),
                                     abertos == 1 ? QString() : QStringLiteral("s"), parteUrgente));
    }
    // Needed here because a model reset clears the selection without emitting selectionChanged, so
    // the button would otherwise keep its old state.
    atualizarBotoes();
}

// Returns the id of the selected request, or 0 when there is none; callers test for a value above
// 0.
qint64 ChamadosView::selecionado() const
{
    const QModelIndex primeira = m_modelo->index(BuscaNaLista::linhaSelecionada(m_tabela), 0);
    return primeira.isValid() ? primeira.data(Qt::UserRole).toLongLong() : 0;
}

void ChamadosView::atualizarBotoes() { m_abrir->setEnabled(selecionado() > 0); }

// Opens the record in a modal dialog and returns when it is closed; the list is refreshed on each
// mudou while it is open and once more afterwards.
void ChamadosView::abrirFicha(qint64 id)
{
    auto *ficha = new ChamadoFicha;
    FichaDialog dialogo(this, ficha, QSize(760, 760));
    PermissoesTela::aplicar(ficha, QStringLiteral("chamados"));
    connect(ficha, &ChamadoFicha::mudou, this, &ChamadosView::carregar);
    // The permissions and the mudou connection are in place before the record is loaded, and the
    // title is read after it, when the form knows which request it shows.
    ficha->abrir(id);
    dialogo.setWindowTitle(ficha->titulo());
    ajustarAoConteudo(&dialogo, true);
    vigiarConteudo(&dialogo);
    dialogo.exec();
    carregar();
}

// Starts a fetch whose answer arrives in the callback. The flag decides two things: under whose
// permission the fetch runs, and how loudly the result is reported.
void ChamadosView::buscarDoPortal(bool pedidaPeloUsuario)
{
    QPointer<ChamadosView> guarda(this);
    // A busca sozinha, ao abrir a tela, é do sistema (o que os inquilinos mandaram entra para quem só vê
    // também); a do botão é do usuário, e pede o nível de alterar
    std::optional<Usuarios::PeloSistema> sistema;
    // The optional builds the PeloSistema object for the automatic fetch alone, yet keeps it alive
    // until this function returns. Declared inside the if, it would be gone before the call below.
    // A callback that runs after the return is no longer covered by it.
    if (!pedidaPeloUsuario)
        sistema.emplace();
    Chamados::buscarDoPortal([guarda, pedidaPeloUsuario](bool ok, int novos, const QString &mensagem) {
        if (!guarda)
            return;
        // Reloads on failure as well, since some requests may have come in before the error.
        guarda->carregar();
        // An automatic fetch that brings nothing new stays silent, even when it failed. After a
        // click on the button the user gets a message either way.
        if (!pedidaPeloUsuario) {
            // A busca sozinha chega no meio do trabalho na tela: não abre caixa
            if (novos > 0)
                AvisoDeFundo::avisar(guarda, !ok, QStringLiteral("Portal"), mensagem);
            return;
        }
        if (ok)
            TextoPuro::informar(guarda, QStringLiteral("Portal"), mensagem);
        else
            TextoPuro::avisar(guarda, QStringLiteral("Portal"), mensagem);
    });
}

// With person 0, predefinir leaves the dialog untouched, so the user chooses the role and the
// person there.
void ChamadosView::darAcessoAoPortal() { ChamadosTela::darAcessoAoPortal(this, 0, 0, true); }
