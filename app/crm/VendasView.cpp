/*
 * Shows the sales under the chosen filter in a table, with the total still in negotiation and the
 * commissions to receive. The filter's code goes to Vendas::listar, and carregar turns the result
 * into ready cell texts for the model while adding up both totals in the same pass. A filter
 * change, data arriving from the network, a change inside the open ficha and the closing of that
 * ficha lead to the same carregar, which rebuilds the rows and selects the earlier sale again by
 * its id. The id travels through the first column of the model, and 0 stands for no sale in the
 * methods that read it.
 */
#include "crm/VendasView.h"

#include "comuns/BuscaNaLista.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "crm/VendaFicha.h"
#include "crm/Vendas.h"
#include "imoveis/Imoveis.h"
#include "loteamentos/Loteamentos.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

// As linhas da lista, com os textos de cada coluna feitos uma vez por carga; a primeira célula guarda o id
// (Qt::UserRole)
class ModeloListaVendas final : public QAbstractTableModel
{
public:
    // Colunas stays last, because its value is the number of columns: it sizes the texts of each
    // row and answers columnCount. A new column goes before it, in the same position as its title
    // in headerData, and carregar has to fill its text.
    enum Coluna { Numero, Imovel, Comprador, Valor, Etapa, Comissao, Colunas };

    using QAbstractTableModel::QAbstractTableModel;

    struct Linha
    {
        qint64 id = 0;
        // Indexed by Coluna, so data() hands out a stored text and formats nothing while the table
        // paints or scrolls.
        QString textos[Colunas];
        // Applied to the Etapa cell only; the other cells keep the colour of the view.
        QColor cor;
        QString dica;
    };

    // Replaces every row at once. The reset makes the view forget its current row and its
    // selection, so whoever wants to keep them must read the id before calling this and look it up
    // again afterwards.
    void definir(std::vector<Linha> linhas)
    {
        // The swap has to stay between the two calls, since views may hold indexes into the old
        // rows until the reset is announced.
        beginResetModel();
        m_linhas = std::move(linhas);
        endResetModel();
    }
    // The position of a sale in the current load, or -1 when the filter no longer brings it.
    // Positions change with each load, so the id is what may be kept between loads.
    int linhaDoId(qint64 id) const
    {
        for (size_t i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].id == id)
                return int(i);
        return -1;
    }

    // A cell has no children in a flat table, hence 0 for a valid parent; the same goes for the
    // columns below.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : Colunas; }
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override
    {
        if (!indice.isValid() || indice.row() >= int(m_linhas.size()))
            return {};
        const Linha &l = m_linhas[size_t(indice.row())];
        const int c = indice.column();
        switch (papel) {
        case Qt::DisplayRole:
            return l.textos[c];
        case Qt::UserRole:
            // Only the first column answers with the id. Asked on another column, the empty value
            // would turn into 0, which reads as no selection.
            return c == Numero ? QVariant(l.id) : QVariant();
        case Qt::TextAlignmentRole:
            if (c == Numero || c == Valor || c == Comissao)
                return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        case Qt::ForegroundRole:
            return c == Etapa ? QVariant(l.cor) : QVariant();
        case Qt::ToolTipRole:
            return c == Comissao ? QVariant(TextoPuro::dica(l.dica)) : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override
    {
        static const QStringList cabecalhos = {QStringLiteral("Nº"),    QStringLiteral("Imóvel"),
                                               QStringLiteral("Comprador"), QStringLiteral("Valor"),
                                               QStringLiteral("Etapa"), QStringLiteral("Comissão")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < Colunas)
            return cabecalhos.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }
    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    std::vector<Linha> m_linhas;
};

namespace {

QString dinheiro(const QLocale &, double valor) { return Dinheiro::reais(valor); }

// 5 becomes "05" and 12 stays "12"; day 5 of month 3 therefore comes out as "05/03".
QString doisDigitos(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// "dd/MM" e "dd/MM/yyyy" sem o analisador de formatos (milhares por carga)
QString diaEMes(const QDate &d) { return doisDigitos(d.day()) + QLatin1Char('/') + doisDigitos(d.month()); }
// Expects a valid date, because an invalid one has day and month 0 and would print zeros. The
// callers test isValid() first.
QString dataBr(const QDate &d) { return diaEMes(d) + QLatin1Char('/') + QString::number(d.year()); }

} // namespace

// Builds the widgets from top to bottom, then the connections, then the first load. That order
// matters: carregar uses the filter, the model, the table, the totals and the Abrir button, so all
// of them must exist before it can run.
VendasView::VendasView(QWidget *parent)
    : TelaBase(parent)
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(18, 14, 18, 14);
    coluna->addWidget(criarTituloTela(QStringLiteral("Vendas"), this));
    auto *intro = new QLabel(
        QStringLiteral("As vendas de imóveis em que você faz a intermediação: o imóvel, o comprador, o valor e as etapas "
                       "(proposta, sinal, contrato, escritura), com o andamento anotado; e a sua <b>comissão</b> (com a "
                       "parte do corretor). Os documentos (autorização de venda, proposta, recibo de sinal, contrato) "
                       "saem em <b>Documentos</b> e podem ir para a assinatura digital."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    coluna->addWidget(intro);

    auto *linhaFiltro = new QHBoxLayout;
    linhaFiltro->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    filtro = new QComboBox(this);
    // The second value is the code that Vendas::listar receives; the visible text can change
    // without touching the query.
    filtro->addItem(QStringLiteral("Em andamento"), QStringLiteral("andamento"));
    filtro->addItem(QStringLiteral("Concluídas"), QStringLiteral("concluida"));
    filtro->addItem(QStringLiteral("Desistências"), QStringLiteral("desistencia"));
    filtro->addItem(QStringLiteral("Todas"), QStringLiteral("todas"));
    linhaFiltro->addWidget(filtro);
    linhaFiltro->addStretch();
    coluna->addLayout(linhaFiltro);

    modelo = new ModeloListaVendas(this);
    tabela = new QTableView(this);
    // Must come before the connections to selectionModel(), because setModel gives the table a new
    // selection model and earlier connections would stay on the old one.
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    coluna->addWidget(tabela, 1);

    totais = new QLabel(this);
    totais->setObjectName(QStringLiteral("totais"));
    totais->setTextFormat(Qt::RichText);
    coluna->addWidget(totais);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *btNova = new QPushButton(QStringLiteral("Nova venda"), this);
    btNova->setToolTip(QStringLiteral("Registrar uma negociação (começa como proposta)"));
    btAbrir = new QPushButton(QStringLiteral("Abrir..."), this);
    ajustarLarguraDoBotao(btNova);
    ajustarLarguraDoBotao(btAbrir);
    botoes->addWidget(btNova);
    botoes->addWidget(btAbrir);
    botoes->addStretch();
    coluna->addLayout(botoes);

    // Connected only after the items were added: the first addItem already changes the current
    // index and would have called carregar with no model yet.
    connect(filtro, &QComboBox::currentIndexChanged, this, &VendasView::carregar);
    // Selection and current row can change separately, and selecionada() depends on both, so the
    // button follows the two signals.
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &VendasView::atualizarAbrir);
    connect(tabela->selectionModel(), &QItemSelectionModel::currentChanged, this, &VendasView::atualizarAbrir);
    connect(tabela, &QTableView::doubleClicked, this, [this]() {
        if (const qint64 id = selecionada())
            abrirFicha(id, 0);
    });
    // Goes through the button instead of calling abrirFicha, so nothing happens while the button
    // is disabled: click() ignores a disabled button.
    BuscaNaLista::ligar(nullptr, tabela, [this]() { btAbrir->click(); });
    connect(btAbrir, &QPushButton::clicked, this, [this]() {
        if (const qint64 id = selecionada())
            abrirFicha(id, 0);
    });
    connect(btNova, &QPushButton::clicked, this, &VendasView::novaVenda);
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &VendasView::carregar);

    carregar();
    TecladoDaTela::preparar(this);
}

qint64 VendasView::selecionada() const
{
    // Without a selected row the index comes out invalid, and the answer is 0.
    const QModelIndex numero = modelo->index(BuscaNaLista::linhaSelecionada(tabela), ModeloListaVendas::Numero);
    return numero.isValid() ? numero.data(Qt::UserRole).toLongLong() : 0;
}

void VendasView::carregar()
{
    // Read before the model is replaced, as the reset clears the selection.
    const qint64 lembrada = selecionada();
    qint64 emNegociacao = 0, aReceber = 0; // em centavos, para a soma não juntar sobras
    std::vector<ModeloListaVendas::Linha> linhas;
    const QList<Vendas::Linha> vendas = Vendas::listar(filtro->currentData().toString());
    linhas.reserve(size_t(vendas.size()));
    const QColor verde(QStringLiteral("#2f9e44")), cinza(QStringLiteral("#888888")), amarelo(QStringLiteral("#b08900"));
    const QString aDefinir = QStringLiteral("(a definir)");
    const QLocale local;
    for (const Vendas::Linha &v : vendas) {
        ModeloListaVendas::Linha l;
        l.id = v.id;
        l.textos[ModeloListaVendas::Numero] = QString::number(v.id);
        l.textos[ModeloListaVendas::Imovel] = v.imovel;
        // An id below 1 means that the sale has no buyer yet.
        l.textos[ModeloListaVendas::Comprador] = v.id_comprador < 1 ? aDefinir : v.comprador;
        l.textos[ModeloListaVendas::Valor] = dinheiro(local, v.valor);
        QString etapa = Vendas::nomeDaEtapa(v.etapa);
        if (v.dataDaEtapa.isValid())
            etapa += QStringLiteral(" (") + diaEMes(v.dataDaEtapa) + QLatin1Char(')');
        l.textos[ModeloListaVendas::Etapa] = etapa;
        // Any stage other than the two final ones gets the yellow, including a code that the
        // funnel doesn't know.
        l.cor = v.etapa == QLatin1String("concluida") ? verde : v.etapa == QLatin1String("desistencia") ? cinza : amarelo;
        const bool recebida = v.comissaoRecebidaEm.isValid();
        l.textos[ModeloListaVendas::Comissao] = dinheiro(local, v.comissao) + (recebida ? QStringLiteral(" ✅") : QString());
        l.dica = recebida ? QStringLiteral("Recebida em ") + dataBr(v.comissaoRecebidaEm)
                          : QStringLiteral("Ainda não recebida");
        // The two totals follow different rules. An open sale of 300000 with an unpaid commission
        // of 18000 adds to both; once concluded, it leaves the first and its 18000 stays in the
        // second until received; a withdrawal adds to neither.
        if (Vendas::aberta(v.etapa))
            emNegociacao += Dinheiro::centavos(v.valor);
        if (v.etapa != QLatin1String("desistencia") && !recebida)
            aReceber += Dinheiro::centavos(v.comissao);
        linhas.push_back(std::move(l));
    }
    modelo->definir(std::move(linhas));
    // A sale that left the filter, such as one just concluded under "Em andamento", gives -1 and
    // the list stays with nothing selected.
    const int linha = lembrada > 0 ? modelo->linhaDoId(lembrada) : -1;
    if (linha >= 0)
        tabela->selectionModel()->setCurrentIndex(modelo->index(linha, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ajustarColunas(tabela);
    tabela->horizontalHeader()->setSectionResizeMode(ModeloListaVendas::Imovel, QHeaderView::Stretch);
    if (modelo->rowCount() == 0)
        totais->setText(QStringLiteral("Nenhuma venda nesta lista."));
    else
        totais->setText(QStringLiteral("Em negociação: <b>%1</b> · comissões a receber: <b>%2</b>")
                            .arg(dinheiro(local, double(emNegociacao) / 100), dinheiro(local, double(aReceber) / 100)));
    // Needed even with nothing selected: a model reset clears the selection without emitting its
    // signals, and the button would stay enabled for a row that is gone.
    atualizarAbrir();
}

void VendasView::atualizarAbrir() { btAbrir->setEnabled(selecionada() > 0); }

// Checks the permission before asking for the property, so a user who can't change sales doesn't
// go through the choice for nothing. Leaving without a property gives no id above 0, and no ficha
// opens.
void VendasView::novaVenda()
{
    if (!podeAlterarVendas(this))
        return;
    const int idImovel = Imoveis::escolher(this, QStringLiteral("Escolher o imóvel à venda"));
    if (idImovel > 0)
        abrirFicha(0, idImovel);
}

// Runs the ficha until the dialog closes, refreshing the list behind it at each mudou. After a new
// sale the list keeps the row selected earlier, since carregar remembers the selection and not the
// id just saved.
void VendasView::abrirFicha(qint64 idVenda, int idImovel)
{
    auto *ficha = new VendaFicha;
    FichaDialog dialogo(this, ficha, QSize(780, 820));
    PermissoesTela::aplicar(ficha, QStringLiteral("vendas"));
    connect(ficha, &VendaFicha::mudou, this, &VendasView::carregar);
    // The sale id wins over the property: (7, 0) opens sale 7, and (0, 25) starts a new one for
    // property 25 with the value stored for it.
    if (idVenda > 0 || idImovel < 1)
        ficha->abrir(idVenda);
    else
        ficha->abrirNova(idImovel, Loteamentos::carregar(idImovel).valor);
    dialogo.setWindowTitle(ficha->titulo());
    dialogo.ajustarAoConteudo(true);
    dialogo.vigiarConteudo();
    dialogo.exec();
    carregar();
}
