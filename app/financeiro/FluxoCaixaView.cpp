/*
 * Shows one month's cash flow as a table with a running balance, a month selector and a summary
 * line. The constructor builds the widgets and connects them, then calls carregar, which the
 * arrows and the check box also trigger. Each call reads the whole month again through
 * FluxoCaixa::linhasDoMes and hands the rows to the model, which works out the balances. The
 * summary is then summed from the rows the model holds, so table and totals come from the same
 * reading.
 */
#include "financeiro/FluxoCaixaView.h"

#include "comuns/MemoriaColunas.h"
#include "condominio/BotaoSeta.h"
#include "financeiro/FluxoCaixa.h"
#include "lancamentos/Lancamentos.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>
#include <vector>

// As linhas do mês com o saldo corrido: os textos saem na hora de mostrar, só das linhas à vista
class FluxoCaixaView::Modelo final : public QAbstractTableModel
{
public:
    // The order is that of the captions in headerData, and Colunas, kept last, is the column
    // count. A new column goes before it and needs its caption at the same position.
    enum Coluna { Data, Descricao, Entrada, Saida, Saldo, Colunas };

    using QAbstractTableModel::QAbstractTableModel;

    // Keeps one balance per row, in row order: an entry of 1000, an exit of 300 and an entry of 50
    // give 1000, 700 and 750. As forecast rows sit among the others by date, showing or hiding
    // them changes the balance of the rows that follow.
    void trocar(QList<FluxoCaixa::LinhaFluxo> linhas)
    {
        // Rows and balances change together inside the reset, so the view does not read new rows
        // against old balances. The reset also drops the table's selection.
        beginResetModel();
        m_linhas = std::move(linhas);
        m_saldos.clear();
        m_saldos.reserve(size_t(m_linhas.size()));
        // O saldo corre por todas as linhas, as previstas também; começa em 0 no mês
        double saldo = 0;
        for (const FluxoCaixa::LinhaFluxo &l : std::as_const(m_linhas)) {
            saldo += l.entrada - l.saida;
            m_saldos.push_back(saldo);
        }
        endResetModel();
    }
    const QList<FluxoCaixa::LinhaFluxo> &linhas() const { return m_linhas; }

    // A valid parent is a cell, and cells have no children in a table.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : Colunas; }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= m_linhas.size())
            return QVariant();
        const FluxoCaixa::LinhaFluxo &l = m_linhas.at(indice.row());
        const int coluna = indice.column();
        switch (papel) {
        case Qt::DisplayRole:
            switch (coluna) {
            case Data:
                // A due date that could not be read leaves the cell blank, but the row still
                // counts in the balance.
                return l.data.isValid() ? l.data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            case Descricao:
                return l.descricao;
            case Entrada:
                // Less than half a cent counts as nothing, so a row that is only an exit, with
                // entrada at 0, shows a blank here instead of a zero. The balance column has no
                // such cut and shows zero too.
                return l.entrada > 0.004 ? Lancamentos::dinheiro(l.entrada) : QString();
            case Saida:
                return l.saida > 0.004 ? Lancamentos::dinheiro(l.saida) : QString();
            case Saldo:
                return Lancamentos::dinheiro(m_saldos[size_t(indice.row())]);
            default:
                return QVariant();
            }
        case Qt::TextAlignmentRole:
            if (coluna == Entrada || coluna == Saida || coluna == Saldo)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        case Qt::ForegroundRole:
            // The same colour as the forecast line of the summary in carregar; change both
            // together.
            if (l.previsto)
                return QColor(QStringLiteral("#b08900"));
            return QVariant();
        default:
            return QVariant();
        }
    }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        static const QStringList legendas = {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Entrada"),
                                             QStringLiteral("Saída"), QStringLiteral("Saldo")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < legendas.size())
            return legendas.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QList<FluxoCaixa::LinhaFluxo> m_linhas;
    // Same size and order as m_linhas; data indexes it by row after checking only against
    // m_linhas.
    std::vector<double> m_saldos;
};

// m_mes starts on day 1: on the 17th, addDays(1 - 17) goes back 16 days. Day 1 exists in every
// month, so addMonths never has to shorten the day when the arrows move it.
FluxoCaixaView::FluxoCaixaView(QWidget *parent)
    : TelaBase(parent),
      m_mes(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Fluxo de caixa"), this));

    auto *dica = new QLabel(
        QStringLiteral("O dinheiro da imobiliária no mês, dia a dia: as <b>entradas</b> (o que os inquilinos pagaram) e as "
                       "<b>saídas</b> (as contas pagas: repasses, fornecedores, escritório), com o saldo. Marque "
                       "<b>previsto</b> para ver também o que falta receber e pagar no mês. Os condomínios ficam de fora "
                       "(o dinheiro é deles: veja o balancete de cada um)."),
        this);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *linhaMes = new QHBoxLayout;
    auto *anterior = new BotaoSeta(this, BotaoSeta::Esquerda);
    anterior->setFixedWidth(34);
    m_rotuloMes = new QLabel(this);
    m_rotuloMes->setObjectName(QStringLiteral("mes"));
    m_rotuloMes->setAlignment(Qt::AlignCenter);
    m_rotuloMes->setMinimumWidth(150);
    m_rotuloMes->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *proximo = new BotaoSeta(this, BotaoSeta::Direita);
    proximo->setFixedWidth(34);
    m_previsto = new QCheckBox(QStringLiteral("Mostrar o previsto (a receber e a pagar)"), this);
    // Checked before toggled is connected, so this does not load anything; the first load is the
    // call that ends the constructor.
    m_previsto->setChecked(true);
    linhaMes->addWidget(anterior);
    linhaMes->addWidget(m_rotuloMes);
    linhaMes->addWidget(proximo);
    linhaMes->addSpacing(16);
    linhaMes->addWidget(m_previsto);
    linhaMes->addStretch(1);
    layout->addLayout(linhaMes);

    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    // The table is the model's parent and deletes it.
    m_modelo = new Modelo(m_tabela);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    layout->addWidget(m_tabela, 1);

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setTextFormat(Qt::RichText);
    m_resumo->setWordWrap(true);
    layout->addWidget(m_resumo);

    connect(anterior, &QPushButton::clicked, this, [this] {
        m_mes = m_mes.addMonths(-1);
        carregar();
    });
    connect(proximo, &QPushButton::clicked, this, [this] {
        m_mes = m_mes.addMonths(1);
        carregar();
    });
    connect(m_previsto, &QCheckBox::toggled, this, &FluxoCaixaView::carregar);

    // Comes last because carregar uses the label, the check box, the table, the model and the
    // summary without testing for null.
    carregar();
}

void FluxoCaixaView::carregar()
{
    m_rotuloMes->setText(Lancamentos::competenciaPorExtenso(m_mes.toString(QStringLiteral("yyyy-MM"))));
    // Read once, so the rows and the summary follow the same choice.
    const bool comPrevisto = m_previsto->isChecked();
    m_modelo->trocar(FluxoCaixa::linhasDoMes(m_mes, comPrevisto));

    ajustarColunas(m_tabela);
    // Set after ajustarColunas on every load, so the description ends up taking the width the
    // other columns leave.
    m_tabela->horizontalHeader()->setSectionResizeMode(Modelo::Descricao, QHeaderView::Stretch);

    // With 5000 in, 3000 out, 800 to receive and 500 to pay, saldo gives 2000 and saldoPrevisto
    // 2300. The last row's balance matches the second when the forecast is shown, and the first
    // when it is not.
    const FluxoCaixa::Totais t = FluxoCaixa::somar(m_modelo->linhas());
    QString resumo = QStringLiteral("Entrou: <b>%1</b> · Saiu: <b>%2</b> · Saldo do mês: <b>%3</b>")
                         .arg(Lancamentos::dinheiro(t.entrou), Lancamentos::dinheiro(t.saiu), Lancamentos::dinheiro(t.saldo()));
    if (comPrevisto)
        resumo += QStringLiteral("<br><span style='color:#b08900'>Previsto: a receber %1 · a pagar %2 · saldo previsto %3</span>")
                      .arg(Lancamentos::dinheiro(t.aReceber), Lancamentos::dinheiro(t.aPagar),
                           Lancamentos::dinheiro(t.saldoPrevisto()));
    m_resumo->setText(resumo);
}
