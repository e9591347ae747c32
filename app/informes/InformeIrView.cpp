/*
 * Shows the year's rents per owner or tenant and starts the PDF of the selected person or the
 * DIMOB dialog. Both filter fields lead to carregar(), which reads the year and type, refills
 * `resumos` and passes that same list to the table model along with tooltips and warning flags.
 * The model writes the cell texts only when asked and keeps each row's position under Qt::UserRole
 * in the first column. emitirEscolhido() uses that position to index `resumos`, so the view's list
 * and the model's must be replaced together, in the same order.
 */
#include "informes/InformeIrView.h"
#include "comuns/Dinheiro.h"

#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "informes/Dimob.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QAbstractTableModel>
#include <QBrush>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace {

// As larguras que cada tipo de tabela já teve nesta execução (as colunas só alargam)
QList<int> &largurasDoTipo(bool proprietario)
{
    // Static, so the widths outlive the screen and are found again when it is reopened. The two
    // types need separate lists because their tables have different columns. The caller gets a
    // reference and grows the list in place.
    static QList<int> donos, inquilinos;
    return proprietario ? donos : inquilinos;
}

QString dinheiro(double valor) { return Dinheiro::reais(valor); }

const QColor &amarelo()
{
    // Built on the first call, so the color text is not parsed again at every repaint.
    static const QColor c(QStringLiteral("#b08900"));
    return c;
}

} // namespace

// Os resumos do ano como a tabela os mostra: os textos de cada célula saem na hora de pintar (o dinheiro de milhares
// de pessoas não é escrito de uma vez). A primeira célula guarda a posição do resumo (Qt::UserRole).
class ResumosDoAno final : public QAbstractTableModel
{
public:
    explicit ResumosDoAno(QObject *pai)
        : QAbstractTableModel(pai)
    {
    }

    // Uma linha por resumo (a lista é compartilhada, não copiada); `dicas` e `foraDe100` de cada uma (os imóveis, e se
    // as partes de algum não somam 100%)
    void definir(const QList<InformeIr::Resumo> &resumos, const QStringList &cabecalhos, QStringList dicas, std::vector<char> foraDe100)
    {
        // A full reset, because switching type changes the columns as well as the rows. `dicas`
        // and `foraDe100` must have one entry per summary: data() indexes them by row, checking
        // the row only against m_resumos.
        beginResetModel();
        m_resumos = resumos;
        m_cabecalhos = cabecalhos;
        m_dicas = std::move(dicas);
        m_foraDe100 = std::move(foraDe100);
        endResetModel();
    }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override
    {
        // A flat table: a valid parent is a cell, and cells have no children.
        return pai.isValid() ? 0 : int(m_resumos.size());
    }
    // The headers decide how many columns exist. With the four tenant headers, the fee and net
    // columns that data() can compute are not shown.
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_cabecalhos.size()); }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_cabecalhos.size())
            return m_cabecalhos.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        // Only the row is checked here; an unexpected column falls into the default branches below
        // and gives an empty value.
        if (!indice.isValid() || indice.row() < 0 || indice.row() >= rowCount())
            return QVariant();
        const int i = indice.row();
        const InformeIr::Resumo &r = m_resumos.at(i);
        const int coluna = indice.column();
        switch (papel) {
        case Qt::DisplayRole:
            switch (coluna) {
            case 0:
                return r.nome;
            case 1:
                return r.cpfCnpj.isEmpty() ? QStringLiteral("⚠ falta o CPF/CNPJ") : r.cpfCnpj;
            case 2:
                return Fmt::inteiro(r.blocos.size());
            case 3:
                return dinheiro(r.totalBruto);
            case 4:
                return dinheiro(r.totalTaxa);
            case 5:
                // Net is worked out at paint time and not stored: 1000.00 gross with a fee of
                // 80.00 shows 920.00.
                return dinheiro(r.totalBruto - r.totalTaxa);
            default:
                return QVariant();
            }
        case Qt::UserRole:
            // Equal to the row, since the model does not sort. Other columns return nothing, so a
            // reader must ask column 0.
            return coluna == 0 ? QVariant(i) : QVariant();
        case Qt::ForegroundRole:
            // Yellow marks two separate things: the missing document in column 1, and in column 2
            // a property whose shares do not add up to 100%.
            if ((coluna == 1 && r.cpfCnpj.isEmpty()) || (coluna == 2 && m_foraDe100[size_t(i)]))
                return QBrush(amarelo());
            return QVariant();
        case Qt::ToolTipRole:
            return coluna == 2 ? QVariant(m_dicas.at(i)) : QVariant();
        case Qt::TextAlignmentRole:
            if (coluna == 2)
                return int(Qt::AlignCenter);
            if (coluna >= 3)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
        }
    }

private:
    QList<InformeIr::Resumo> m_resumos;
    QStringList m_cabecalhos;
    QStringList m_dicas;
    // One flag per row, 0 or 1. With char each flag is an ordinary element, unlike the packed bits
    // of vector<bool>.
    std::vector<char> m_foraDe100;
};

InformeIrView::InformeIrView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Informe para o Imposto de Renda"), this));

    auto *explicacao = new QLabel(
        QStringLiteral("Os aluguéis do ano, para a declaração: o <b>informe de rendimentos</b> de cada proprietário (aluguel "
                       "recebido, taxa de administração e líquido, mês a mês) e o <b>comprovante de aluguéis pagos</b> de cada "
                       "inquilino. Escolha o ano e a pessoa e clique em <b>Informe (PDF)</b>."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Ano:"), this));
    campoAno = new QSpinBox(this);
    campoAno->setRange(2000, 2100);
    campoAno->setToolTip(QStringLiteral("O ano-calendário (o da declaração do ano seguinte)"));
    const QDate hoje = InformeIr::hoje();
    // Through June the screen opens on the previous year, afterwards on the current one: March
    // 2025 gives 2024, July 2025 gives 2025.
    campoAno->setValue(hoje.month() <= 6 ? hoje.year() - 1 : hoje.year());
    linha->addWidget(campoAno);
    linha->addSpacing(12);
    campoTipo = new QComboBox(this);
    // The second text is the key that proprietario() compares, so the visible label can change
    // freely but the key cannot. As the first item added, this one becomes the initial choice.
    campoTipo->addItem(QStringLiteral("Proprietários (rendimentos)"), QStringLiteral("proprietario"));
    campoTipo->addItem(QStringLiteral("Inquilinos (aluguéis pagos)"), QStringLiteral("inquilino"));
    linha->addWidget(campoTipo);
    linha->addStretch();
    layout->addLayout(linha);

    modelo = new ResumosDoAno(this);
    tabela = new QTableView(this);
    // setModel() gives the table a new selection model, so it has to come before the
    // selectionChanged connection below; calling it again later would leave that connection on the
    // old one.
    tabela->setModel(modelo);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tabela, 1);

    rotuloTotal = new QLabel(this);
    rotuloTotal->setTextFormat(Qt::RichText);
    layout->addWidget(rotuloTotal);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botaoInforme = new QPushButton(QStringLiteral("Informe (PDF)..."), this);
    botaoInforme->setToolTip(QStringLiteral("Gera o PDF da pessoa escolhida (fica em Documentos)"));
    auto *botaoDimob = new QPushButton(QStringLiteral("DIMOB (arquivo)..."), this);
    botaoDimob->setToolTip(QStringLiteral("O arquivo da DIMOB do ano, para importar no programa da Receita\n(só para imobiliárias e "
                                          "administradoras pessoa jurídica)"));
    ajustarLarguraDoBotao(botaoInforme);
    ajustarLarguraDoBotao(botaoDimob);
    botoes->addWidget(botaoInforme);
    botoes->addWidget(botaoDimob);
    botoes->addStretch();
    layout->addLayout(botoes);

    // Connected only now, after the fields have their initial values and the table exists.
    // Earlier, filling them would have run carregar() with `modelo` and `tabela` still null. The
    // first load is the explicit call below.
    connect(campoAno, &QSpinBox::valueChanged, this, &InformeIrView::carregar);
    connect(campoTipo, &QComboBox::currentIndexChanged, this, &InformeIrView::carregar);
    connect(tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { botaoInforme->setEnabled(!tabela->selectionModel()->selectedIndexes().isEmpty()); });
    connect(botaoInforme, &QPushButton::clicked, this, &InformeIrView::emitirEscolhido);
    connect(tabela, &QTableView::doubleClicked, this, &InformeIrView::emitirEscolhido);
    // Depends on the year alone; the type and the selected row do not matter.
    connect(botaoDimob, &QPushButton::clicked, this, [this]() { Dimob::abrirDialogo(this, campoAno->value()); });

    carregar();
    TecladoDaTela::preparar(this);
}

bool InformeIrView::proprietario() const { return campoTipo->currentData().toString() == QLatin1String("proprietario"); }

void InformeIrView::carregar()
{
    const bool donos = proprietario();
    const int ano = campoAno->value();
    QString erro;
    // `erro` is looked at only at the end, so the table is refilled with whatever came back even
    // when the read failed.
    resumos = InformeIr::doAno(ano, donos, &erro);

    const QStringList cabecalhos =
        donos ? QStringList{QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Imóveis"),
                            QStringLiteral("Aluguéis recebidos"), QStringLiteral("Taxa de administração"), QStringLiteral("Líquido")}
              : QStringList{QStringLiteral("Inquilino"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Imóveis"),
                            QStringLiteral("Aluguéis pagos")};

    double soma = 0;
    QStringList imoveisForaDe100; // os imóveis cujas partes dos donos não somam 100%, uma vez cada
    // A property with two owners appears in two rows; the set lets it into the notice once, while
    // the list keeps the order in which properties were found.
    QSet<QString> jaAvisados;
    QStringList dicas;
    std::vector<char> foraDe100(size_t(resumos.size()), 0);
    dicas.reserve(resumos.size());
    for (int i = 0; i < resumos.size(); ++i) {
        const InformeIr::Resumo &r = resumos.at(i);
        QStringList imoveis;
        for (const InformeIr::Bloco &b : r.blocos) {
            // Shares concern owners only. For tenants the notice stays empty, so no row is flagged
            // and the footer has no warning.
            const QString aviso = donos ? InformeIr::avisoDasPartes(b) : QString();
            imoveis << (aviso.isEmpty() ? b.imovel : b.imovel + QStringLiteral(" — ⚠ ") + aviso);
            if (!aviso.isEmpty() && !jaAvisados.contains(b.imovel)) {
                jaAvisados.insert(b.imovel);
                imoveisForaDe100 << b.imovel;
            }
            // Once set, the flag stays: a later property without a notice does not clear it for
            // the row.
            foraDe100[size_t(i)] = foraDe100[size_t(i)] || !aviso.isEmpty();
        }
        dicas << TextoPuro::dica(imoveis.join(QLatin1Char('\n')));
        soma += r.totalBruto;
    }
    // After the moves `dicas` and `foraDe100` must not be read again; the footer uses only
    // `imoveisForaDe100` and `soma`.
    modelo->definir(resumos, cabecalhos, std::move(dicas), std::move(foraDe100));

    ajustarColunas(tabela, {});
    repartirLargura(tabela);
    // Runs after the two adjustments because it starts from the widths they left. The last column
    // is skipped, since the header stretches it to fill the rest.
    if (modelo->columnCount() > 1) {
        QList<int> &larguras = largurasDoTipo(donos);
        // On the first load of a type the list is empty; zeros make the measured width win.
        while (larguras.size() < modelo->columnCount() - 1)
            larguras.append(0);
        for (int c = 0; c < modelo->columnCount() - 1; ++c) {
            // Keeps the larger value: measured 120 against a remembered 150 stays at 150, and a
            // later 180 raises both the column and the memory to 180.
            const int largura = qMax(tabela->columnWidth(c), larguras.at(c));
            tabela->setColumnWidth(c, largura);
            larguras[c] = largura;
        }
    }

    // The error is tested before the empty list, otherwise a failed read would look like a year
    // without rents. The label is rich text, hence the escaping.
    if (!erro.isEmpty())
        rotuloTotal->setText(QStringLiteral("<span style='color:#c0392b'>%1</span>").arg(erro.toHtmlEscaped()));
    else if (resumos.isEmpty())
        rotuloTotal->setText(QStringLiteral("Nenhum aluguel recebido em %1.").arg(ano));
    else
        rotuloTotal->setText(QStringLiteral("%1 · aluguéis de %2: <b>R$ %3</b>")
                                 .arg(Fmt::contagem(resumos.size(), QStringLiteral("pessoa"), QStringLiteral("pessoas")))
                                 .arg(ano)
                                 .arg(QLocale().toString(soma, 'f', 2))
                             + (imoveisForaDe100.isEmpty()
                                    ? QString()
                                    : QStringLiteral("<br><span style='color:#b08900'>⚠ As partes dos proprietários não somam 100% "
                                                     "em: %1. A parte de cada um foi contada sobre a soma: confira no imóvel.</span>")
                                          .arg(TextoPuro::escapar(imoveisForaDe100.join(QStringLiteral("; "))))));
    // The model reset clears the selection without emitting selectionChanged, so the button has to
    // be turned off by hand.
    botaoInforme->setEnabled(false);
}

void InformeIrView::emitirEscolhido()
{
    // Selecting a row yields one index per column, all in the same row, so the first is enough.
    const QModelIndexList escolhidos = tabela->selectionModel()->selectedIndexes();
    if (escolhidos.isEmpty())
        return;
    // Goes back to column 0, the only one carrying the position; the range is checked before
    // `resumos` is indexed.
    const int i = modelo->index(escolhidos.first().row(), 0).data(Qt::UserRole).toInt();
    if (i >= 0 && i < resumos.size())
        InformeIr::emitir(this, resumos.at(i), campoAno->value(), proprietario());
}
