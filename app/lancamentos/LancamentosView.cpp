/*
 * Shows the entries of one month in a table, with a summary line and buttons to generate, add,
 * change, cancel or delete them. The month and year boxes form the competence text, and carregar
 * uses it to read the rows, total them and hand them to the table model. The model keeps the rows
 * in the order read and sorts only a list of indexes, composing each cell's text on demand. The
 * actions take the id from the selected row, leave the writing to Lancamentos and then call
 * carregar, so the screen is rebuilt from the database rather than patched.
 */
#include "lancamentos/LancamentosView.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/TextoPuro.h"

#include "comuns/CursorDeEspera.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/LinhasOrdenaveis.h"
#include "comuns/Agrupador.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "condominio/BotaoSeta.h"
#include "lancamentos/GerarMesDialog.h"
#include "lancamentos/LancamentoDialog.h"
#include "lancamentos/Lancamentos.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

// As linhas do mês como a tabela as mostra, sobre os lançamentos lidos: o texto de cada célula sai na hora de
// pintar (sem um item guardado por célula, que custava mais que ler o mês). A primeira célula guarda o id do
// lançamento e a da situação o código guardado (Qt::UserRole); o vencimento e o valor guardam a chave da ordem
// (PapelOrdem: a data guardada como texto, o valor como número).
class LinhasDoMes final : public LinhasOrdenaveis
{
public:
    static constexpr int PapelOrdem = Qt::UserRole + 1;
    // The order is relied on elsewhere: headerData lists its captions in this sequence, sort
    // treats everything up to Descricao as plain text, and Colunas, being last, is the column
    // count.
    enum Coluna { QuemPaga, Imovel, Tipo, Descricao, Vencimento, Valor, Situacao, Colunas };

    explicit LinhasDoMes(QObject *pai)
        : LinhasOrdenaveis(pai)
    {
    }

    // Troca as linhas (na ordem lida); `passou` diz, de cada vencimento guardado, se já venceu
    void definir(QList<Lancamentos::LinhaDoMes> linhas, const std::function<bool(const QString &)> &passou, const QColor &cinza)
    {
        // Rows, side data and order change together between begin and end, so the view never asks
        // for a cell while their sizes disagree.
        beginResetModel();
        m_linhas = std::move(linhas);
        m_cinza = cinza;
        m_tipos.clear();
        m_datas.clear();
        // Runs parallel to m_linhas: entry i belongs to read row i, whatever the order on screen.
        m_extra.assign(size_t(m_linhas.size()), Extra());
        // These maps live only during the load. Each distinct type or due date is converted once
        // and the rows keep its index: 200 rows sharing 3 due dates call `passou` 3 times.
        QHash<QString, int> tipo, data;
        for (qsizetype i = 0; i < m_linhas.size(); ++i) {
            const Lancamentos::LinhaDoMes &l = m_linhas.at(i);
            Extra &e = m_extra[size_t(i)];
            auto t = tipo.constFind(l.tipo);
            if (t == tipo.constEnd()) {
                m_tipos.append(Lancamentos::nomeDoTipo(l.tipo));
                t = tipo.insert(l.tipo, int(m_tipos.size()) - 1);
            }
            e.tipo = *t;
            auto d = data.constFind(l.vencimento);
            if (d == data.constEnd()) {
                m_datas.append({Fmt::dataSqlBr(l.vencimento), passou(l.vencimento)});
                d = data.insert(l.vencimento, int(m_datas.size()) - 1);
            }
            e.data = *d;
            // Paid and cancelled are tested first because `passou` looks only at the date: an
            // entry paid long ago would otherwise show as overdue. Any other status code counts as
            // open.
            e.estado = l.situacao == QLatin1String("pago")        ? Pago
                       : l.situacao == QLatin1String("cancelado") ? Cancelado
                       : m_datas.at(e.data).passou                ? EmAtraso
                                                                  : EmAberto;
        }
        // Starts as 0, 1, 2..., the order read. An earlier header sort is lost here, and carregar
        // gets it back by turning sorting on again.
        m_ordem.resize(size_t(m_linhas.size()));
        for (size_t i = 0; i < m_ordem.size(); ++i)
            m_ordem[i] = int(i);
        endResetModel();
    }

    // A valid parent means a cell, and cells have no children in a flat table.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_ordem.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(Colunas); }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        static const QStringList legendas = {QStringLiteral("Quem paga"), QStringLiteral("Imóvel"), QStringLiteral("Tipo"),
                                             QStringLiteral("Descrição"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                             QStringLiteral("Situação")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < legendas.size())
            return legendas.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() < 0 || size_t(indice.row()) >= m_ordem.size())
            return QVariant();
        // From here on the work uses the read row, not the screen row: with m_ordem = {2, 0, 1},
        // screen row 0 shows read row 2.
        const int i = m_ordem[size_t(indice.row())];
        const Lancamentos::LinhaDoMes &l = m_linhas.at(i);
        const Extra &e = m_extra[size_t(i)];
        switch (papel) {
        case Qt::DisplayRole:
            return texto(i, indice.column());
        case Qt::UserRole:
            if (indice.column() == QuemPaga)
                return l.id;
            // The stored code, not the text with its symbol: atualizarBotoes compares it with
            // "aberto", and an overdue entry still carries that code.
            if (indice.column() == Situacao)
                return l.situacao;
            return QVariant();
        case PapelOrdem:
            // The stored text rather than the dd/MM/yyyy form, whose alphabetical order is not the
            // date order.
            if (indice.column() == Vencimento)
                return l.vencimento;
            if (indice.column() == Valor)
                return l.valor;
            return QVariant();
        case Qt::ForegroundRole:
            if (indice.column() != Situacao)
                return QVariant();
            switch (e.estado) {
            case Pago:
                return QBrush(QColor(QStringLiteral("#2f9e44")));
            case Cancelado:
                // The grey comes from the screen's palette through definir, since the model is not
                // a widget and has no palette of its own.
                return QBrush(m_cinza);
            case EmAtraso:
                return QBrush(QColor(QStringLiteral("#d64545")));
            default:
                return QBrush(QColor(QStringLiteral("#b08900")));
            }
        case Qt::TextAlignmentRole:
            if (indice.column() == Valor)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
        }
    }

    // A ordem do cabeçalho: os nomes e textos na ordem do português das listas, o vencimento pela data guardada, o
    // valor pelo número e a situação pelo texto como ele é; estável (as linhas de chave igual ficam como estavam)
    void sort(int coluna, Qt::SortOrder ordem) override
    {
        // Column -1 means that no header was chosen. It arrives when sorting is enabled, and
        // returning here keeps the order read.
        if (coluna < 0 || coluna >= Colunas)
            return;
        reordenar(m_ordem, [&]() {
            const bool crescente = ordem == Qt::AscendingOrder;
            const auto ordenar = [&](auto menor) {
                // Descending order swaps the arguments instead of reversing the result, so equal
                // keys keep their current order both ways: sorting by payer after due date leaves
                // each payer's dates as they were.
                std::stable_sort(m_ordem.begin(), m_ordem.end(), [&](int a, int b) { return crescente ? menor(a, b) : menor(b, a); });
            };
            if (coluna <= Descricao) {
                // Each row's text is built once, not at every comparison. The views point into
                // `textos`, which therefore has its full size from the start and must not grow
                // afterwards.
                std::vector<QString> textos(size_t(m_linhas.size()));
                std::vector<QStringView> vistas(textos.size());
                for (size_t i = 0; i < textos.size(); ++i) {
                    textos[i] = texto(int(i), coluna);
                    vistas[i] = textos[i];
                }
                const std::vector<int> posicao = Agrupador::dasListas().posicoes(vistas);
                // Comparing integer positions replaces a language-aware comparison for every pair.
                // The type column is ordered by the name shown, not by its code.
                ordenar([&posicao](int a, int b) { return posicao[size_t(a)] < posicao[size_t(b)]; });
            } else if (coluna == Vencimento) {
                // For dates stored as yyyy-MM-dd, text order is date order: "2025-03-10" comes
                // before "2025-04-02", while "10/03/2025" would come after "02/04/2025".
                ordenar([this](int a, int b) { return m_linhas.at(a).vencimento < m_linhas.at(b).vencimento; });
            } else if (coluna == Valor) {
                ordenar([this](int a, int b) { return m_linhas.at(a).valor < m_linhas.at(b).valor; });
            } else {
                // The symbols take part in the comparison and come after the letters, so ascending
                // order is cancelled, open, overdue, paid.
                ordenar([this](int a, int b) {
                    return textoDaSituacao(m_extra[size_t(a)].estado) < textoDaSituacao(m_extra[size_t(b)].estado);
                });
            }
        });
    }

private:
    enum Estado : quint8 { EmAberto, EmAtraso, Pago, Cancelado };
    // What definir works out for each row. `tipo` and `data` are indexes into m_tipos and m_datas,
    // valid only for the lists built in the same call.
    struct Extra
    {
        int tipo = 0;
        int data = 0;
        Estado estado = EmAberto;
    };
    struct Data
    {
        QString texto; // "dd/MM/yyyy"; vazio quando o guardado não é data
        bool passou = false;
    };

    // Used both to paint and to sort the status column, so a change of wording or symbol here also
    // changes the sort order.
    static QString textoDaSituacao(Estado e)
    {
        switch (e) {
        case Pago:
            return QStringLiteral("✅ pago");
        case Cancelado:
            return QStringLiteral("cancelado");
        case EmAtraso:
            return QStringLiteral("⚠ em atraso");
        default:
            return QStringLiteral("em aberto");
        }
    }

    // O texto da célula da linha lida `i`
    QString texto(int i, int coluna) const
    {
        // Takes a read row, so sort can call it while m_ordem is being rearranged; data converts
        // the screen row before calling.
        const Lancamentos::LinhaDoMes &l = m_linhas.at(i);
        const Extra &e = m_extra[size_t(i)];
        switch (coluna) {
        case QuemPaga:
            return l.nome;
        case Imovel:
            return l.imovel;
        case Tipo:
            return m_tipos.at(e.tipo);
        case Descricao:
            return l.descricao;
        case Vencimento:
            return m_datas.at(e.data).texto;
        case Valor:
            return Lancamentos::dinheiro(l.valor);
        default:
            return textoDaSituacao(e.estado);
        }
    }

    QList<Lancamentos::LinhaDoMes> m_linhas;
    std::vector<Extra> m_extra;
    QStringList m_tipos;
    QList<Data> m_datas;
    QColor m_cinza;
    std::vector<int> m_ordem; // a linha da vista -> a linha lida
};

// Builds the widgets, sets today's month, connects the signals and only then loads. Setting the
// boxes before connecting them avoids loads in the middle of construction, when the table and
// buttons do not exist yet.
LancamentosView::LancamentosView(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Lançamentos do mês"), this));
    auto *dica = new QLabel(
        QStringLiteral("O que cada pessoa vai pagar em cada mês: <b>aluguel</b>, <b>condomínio</b>, IPTU, água, luz e "
                       "extras. Escolha o mês e clique em <b>Gerar o mês</b>: o sistema monta os aluguéis dos contratos "
                       "ativos e as cotas de condomínio que ainda faltam, e mostra para você conferir antes de lançar."),
        this);
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto *linhaMes = new QHBoxLayout;
    linhaMes->addWidget(new QLabel(QStringLiteral("Mês (competência):"), this));
    auto *anterior = new BotaoSeta(this, BotaoSeta::Esquerda);
    anterior->setFixedWidth(36);
    anterior->setToolTip(QStringLiteral("Mês anterior"));
    m_mes = new QComboBox(this);
    // Each item carries its month number, 1 to 12, while its index runs from 0 to 11; competencia
    // reads the number and irParaMes sets the index.
    for (int m = 1; m <= 12; ++m)
        m_mes->addItem(QLocale().monthName(m, QLocale::LongFormat), m);
    m_ano = new QSpinBox(this);
    // The range comes before the value: a spin box starts with a maximum of 99 and would cut the
    // year down to it.
    m_ano->setRange(2020, 2100);
    auto *proximo = new BotaoSeta(this, BotaoSeta::Direita);
    proximo->setFixedWidth(36);
    proximo->setToolTip(QStringLiteral("Próximo mês"));
    const QDate hoje = QDate::currentDate();
    m_mes->setCurrentIndex(hoje.month() - 1);
    m_ano->setValue(hoje.year());
    linhaMes->addWidget(anterior);
    linhaMes->addWidget(m_mes);
    linhaMes->addWidget(m_ano);
    linhaMes->addWidget(proximo);
    linhaMes->addStretch(1);
    layout->addLayout(linhaMes);

    m_modelo = new LinhasDoMes(this);
    m_tabela = new QTableView(this);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    // Sem coluna escolhida a lista fica na ordem lida (pagador, vencimento) até um clique no cabeçalho
    m_tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the column marked in the header, which is why the mark is
    // cleared first.
    m_tabela->setSortingEnabled(true);
    layout->addWidget(m_tabela, 1);

    m_resumo = new QLabel(this);
    m_resumo->setTextFormat(Qt::RichText);
    layout->addWidget(m_resumo);

    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch(1);
    // Buttons enter the row in the order they are created, so the calls below also set their order
    // on screen.
    auto botao = [&](const QString &texto, const QString &explicacao) {
        auto *b = new QPushButton(texto, this);
        b->setToolTip(explicacao);
        ajustarLarguraDoBotao(b);
        linhaBotoes->addWidget(b);
        return b;
    };
    m_gerar = botao(QStringLiteral("Gerar o mês..."),
                    QStringLiteral("Monta os aluguéis e as cotas de condomínio que faltam neste mês, para conferir e lançar"));
    m_novo = botao(QStringLiteral("Novo lançamento..."),
                   QStringLiteral("Um lançamento avulso: IPTU, água, luz, conserto, multa..."));
    m_alterar = botao(QStringLiteral("Alterar..."),
                      QStringLiteral("Muda valor, vencimento ou descrição de um lançamento em aberto"));
    m_cancelar = botao(QStringLiteral("Cancelar lançamento"),
                       QStringLiteral("Marca como cancelado (não será cobrado). Fica no histórico."));
    m_excluir = botao(QStringLiteral("Excluir"), QStringLiteral("Apaga um lançamento em aberto lançado por engano"));
    linhaBotoes->addStretch(1);
    layout->addLayout(linhaBotoes);

    // Data arriving from the network reloads the month, so changes made on another computer appear
    // without touching the screen.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &LancamentosView::carregar);
    connect(m_mes, &QComboBox::currentIndexChanged, this, &LancamentosView::carregar);
    connect(m_ano, &QSpinBox::valueChanged, this, &LancamentosView::carregar);
    connect(anterior, &QPushButton::clicked, this, [this] { irParaMes(-1); });
    connect(proximo, &QPushButton::clicked, this, [this] { irParaMes(1); });
    // The selection model is created by setModel, so this connection has to come after it; giving
    // the table another model would leave it tied to the old one.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LancamentosView::atualizarBotoes);
    connect(m_tabela, &QTableView::doubleClicked, this, &LancamentosView::aoClicarDuasVezes);
    BuscaNaLista::ligar(nullptr, m_tabela, [this]() { aoClicarDuasVezes(); });
    connect(m_gerar, &QPushButton::clicked, this, &LancamentosView::gerarOMes);
    connect(m_novo, &QPushButton::clicked, this, &LancamentosView::novoLancamento);
    connect(m_alterar, &QPushButton::clicked, this, &LancamentosView::alterarLancamento);
    connect(m_cancelar, &QPushButton::clicked, this, &LancamentosView::cancelarLancamento);
    connect(m_excluir, &QPushButton::clicked, this, &LancamentosView::excluirLancamento);

    // The boxes already hold today's month and will send no signal for it, so the first load is
    // asked for here.
    carregar();
    TecladoDaTela::preparar(this);
}

// The month is padded to two digits, e.g. "2025-03". The query compares the text exactly, and
// inicioDaCompetencia refuses anything that is not 7 characters long.
QString LancamentosView::competencia() const
{
    return QStringLiteral("%1-%2").arg(m_ano->value()).arg(m_mes->currentData().toInt(), 2, 10, QLatin1Char('0'));
}

// Every path that changes what is shown ends here: the month boxes, the network and the actions.
// It reads the whole month again and replaces all the rows.
void LancamentosView::carregar()
{
    const QString mes = competencia();
    QList<Lancamentos::LinhaDoMes> linhas = Lancamentos::lancamentosDoMes(mes);
    // One date serves both the totals and the rows, so a load that crosses midnight cannot add up
    // an entry as overdue and paint it as open.
    const QDate hoje = QDate::currentDate();

    const bool antes = m_tabela->blockSignals(true);
    // Sorting stays off while the rows are replaced. Turning it on again below sorts the new rows
    // by the column the user had chosen, since definir goes back to the order read.
    m_tabela->setSortingEnabled(false);
    // The totals come before definir because the list is moved into the model there and must not
    // be read afterwards.
    const Lancamentos::TotaisDoMes t = Lancamentos::totaisDoMes(linhas, hoje);
    m_modelo->definir(
        std::move(linhas),
        [&hoje](const QString &vencimento) {
            // Only the due date is filled in, so emAtraso decides by the date alone, with the same
            // rule the totals use: due yesterday is overdue, due today is not, and a text that is
            // not a date counts as overdue.
            Lancamentos::LinhaDoMes emAberto;
            emAberto.vencimento = vencimento;
            return Lancamentos::emAtraso(emAberto, hoje);
        },
        palette().color(QPalette::Disabled, QPalette::Text));
    m_tabela->setSortingEnabled(true);
    ajustarColunas(m_tabela);
    repartirLargura(m_tabela);

    const QString extenso = Lancamentos::competenciaPorExtenso(mes);
    // The count and the total leave cancelled entries out: a table of 5 rows with 1 cancelled
    // reads "4 lançamento(s)".
    if (t.quantos >= 1) {
        const QString atraso = t.emAtraso > 0 ? QStringLiteral(" (<span style='color:%1'>%2 em atraso</span>)")
                                                    .arg(QStringLiteral("#d64545"), Lancamentos::dinheiro(t.emAtraso))
                                              : QString();
        // The eight texts go in through a single arg call, so a "%" followed by a digit inside one
        // of them is not taken for another marker.
        m_resumo->setText(QStringLiteral("<b>%1</b>: %2 lançamento(s), total <b>%3</b> · recebido <span style='color:%4'>%5"
                                         "</span> · em aberto <span style='color:%6'>%7</span>%8")
                              .arg(extenso, Fmt::inteiro(t.quantos), Lancamentos::dinheiro(t.total),
                                   QStringLiteral("#2f9e44"), Lancamentos::dinheiro(t.recebido),
                                   QStringLiteral("#b08900"), Lancamentos::dinheiro(t.emAberto), atraso));
    } else {
        m_resumo->setText(QStringLiteral("Nada lançado em <b>%1</b> ainda. Clique em <b>Gerar o mês</b>.").arg(extenso));
    }
    // Replacing the rows clears the selection without a selectionChanged signal, so the buttons
    // must be updated by hand.
    atualizarBotoes();
    // Restores the earlier state rather than simply unblocking, so a caller that had already
    // blocked the table keeps it blocked.
    m_tabela->blockSignals(antes);
}

// Change, cancel and delete need a selected row with the code "aberto", which includes overdue
// ones. This reflects the last load; the database commands check the status again.
void LancamentosView::atualizarBotoes()
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    const bool aberto = linha >= 0
                        && m_modelo->index(linha, LinhasDoMes::Situacao).data(Qt::UserRole).toString() == QLatin1String("aberto");
    m_alterar->setEnabled(aberto);
    m_cancelar->setEnabled(aberto);
    m_excluir->setEnabled(aberto);
    m_gerar->setEnabled(true);
    m_novo->setEnabled(true);
}

void LancamentosView::irParaMes(int delta)
{
    // Going through a date carries the year along: December 2025 plus 1 gives January 2026.
    const QDate d = QDate(m_ano->value(), m_mes->currentData().toInt(), 1).addMonths(delta);
    // Without the block, going from December 2025 to January 2026 would load twice, the first time
    // for January 2025. With both boxes silent, carregar is called once, after both have their new
    // value.
    const bool antesMes = m_mes->blockSignals(true);
    const bool antesAno = m_ano->blockSignals(true);
    m_mes->setCurrentIndex(d.month() - 1);
    m_ano->setValue(d.year());
    carregar();
    m_mes->blockSignals(antesMes);
    m_ano->blockSignals(antesAno);
}

// Returns 0 when no row is selected, and the callers take that as nothing to do.
int LancamentosView::idSelecionado() const
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    return linha < 0 ? 0 : m_modelo->index(linha, LinhasDoMes::QuemPaga).data(Qt::UserRole).toInt();
}

void LancamentosView::gerarOMes()
{
    const QString tarefa = QStringLiteral("Gerar o mês");
    // Checked before the dialog is built, so a computer that may not do this task gets the
    // explanation and no proposals are prepared.
    if (!SyncRede::tarefaDesteComputador()) {
        TextoPuro::informar(this, tarefa, SyncRede::textoSoResponsavel(tarefa));
        return;
    }
    const QString mes = competencia();
    GerarMesDialog dialogo(mes, this);
    // The proposals are ready once the dialog is constructed, so an empty month gets a message and
    // the dialog is never shown.
    if (dialogo.propostas().isEmpty()) {
        TextoPuro::informar(this, tarefa,
                                 QStringLiteral("Não há nada a lançar em %1: todos os contratos ativos e as cotas já estão "
                                                "lançados (ou ainda não há contratos).")
                                     .arg(Lancamentos::competenciaPorExtenso(mes)));
        return;
    }
    // Os marcados são gravados com o diálogo ainda à vista, que mostra o andamento
    QString erro;
    // Stays negative until the recording gives a count, so a negative value after the dialog is
    // treated as a failure and zero as a valid result.
    int feitos = -1;
    // O diálogo só fecha aceito depois de gravar (o accept dele chama a gravação)
    dialogo.definirGravacao([&](const QList<Lancamentos::Proposta> &marcadas, const std::function<void(int, int)> &andamento) {
        feitos = Lancamentos::gravar(marcadas, &erro, andamento);
    });
    if (dialogo.exec() != QDialog::Accepted)
        return;
    if (feitos < 0) {
        TextoPuro::erro(this, tarefa, QStringLiteral("Não foi possível lançar:\n") + erro);
        return;
    }
    {
        // O mês relido também prende a janela um instante: sob o cursor de espera, com a tela já sem o diálogo
        CursorDeEspera espera;
        // Repaints at once: carregar keeps the event loop busy, and the area the dialog covered
        // would otherwise be redrawn only after it. The block ends before the message, so the wait
        // cursor is gone by then.
        window()->repaint();
        carregar();
    }
    TextoPuro::informar(this, tarefa,
                             QStringLiteral("✅ %1 lançamento(s) feito(s) em %2.")
                                 .arg(Fmt::inteiro(feitos), Lancamentos::competenciaPorExtenso(mes)));
}

void LancamentosView::novoLancamento()
{
    // Id 0 asks editarLancamento for a new entry in the month on screen.
    if (editarLancamento(0))
        carregar();
}

void LancamentosView::alterarLancamento()
{
    const int id = idSelecionado();
    if (id > 0 && editarLancamento(id))
        carregar();
}

void LancamentosView::aoClicarDuasVezes()
{
    // Level 2 is also what salvarAvulso requires, so a user below it does not open an editor that
    // could not save. An entry that is not open is turned away later, in editarLancamento.
    if (Usuarios::nivel(QStringLiteral("lancamentos")) >= 2)
        alterarLancamento();
}

// Serves both new and existing entries. True means that the entry was recorded, and the callers
// reload only then; giving up or failing leaves the table as it is.
bool LancamentosView::editarLancamento(int id)
{
    Lancamentos::Lancamento l;
    if (id > 0) {
        bool achou = false;
        // Reads the entry from the database instead of using the table row, which lacks fields
        // such as the contract and may be older than a change made on another computer.
        l = Lancamentos::lancamento(id, &achou);
        if (!achou)
            return false;
        // The button followed the status at the last load, and a double click does not go through
        // the button, so the status just read decides.
        if (l.situacao != QLatin1String("aberto")) {
            TextoPuro::informar(this, QStringLiteral("Lançamento"),
                                     QStringLiteral("Só dá para mudar um lançamento em aberto."));
            return false;
        }
    } else {
        l.competencia = competencia();
        l.tipo = QStringLiteral("extra");
        // Suggests day 10 according to the saved setting: for "2025-03" that is 2025-04-10 when
        // entries fall due in the following month, or 2025-03-10 when in the month itself.
        l.vencimento = Lancamentos::vencimento(l.competencia, 10);
    }
    LancamentoDialog dialogo(l, this);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // A copy that can be changed, because salvarAvulso fills in the id, status and creation time
    // of a new entry. An entry closed while the editor was open comes back as an error.
    Lancamentos::Lancamento gravar = dialogo.resultado();
    QString erro;
    if (!Lancamentos::salvarAvulso(gravar, &erro)) {
        TextoPuro::erro(this, QStringLiteral("Lançamento"), QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    return true;
}

void LancamentosView::cancelarLancamento()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    // "No" is the default button, so pressing Enter without reading cancels nothing.
    if (TextoPuro::perguntar(this, QStringLiteral("Cancelar lançamento"),
                              QStringLiteral("Cancelar este lançamento?\n\nEle não será cobrado, mas fica no histórico "
                                             "como \"cancelado\"."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    if (!Lancamentos::cancelarEmAberto(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Cancelar lançamento"), QStringLiteral("Não foi possível cancelar:\n") + erro);
    // Reloads after a refusal too: the usual reason is that the entry is no longer open, and the
    // table should then show its present status.
    carregar();
}

// Unlike cancelling, this removes the row from the database, so the entry leaves the list instead
// of staying there as cancelled.
void LancamentosView::excluirLancamento()
{
    const int id = idSelecionado();
    if (id == 0)
        return;
    if (TextoPuro::perguntar(this, QStringLiteral("Excluir lançamento"),
                              QStringLiteral("Apagar este lançamento?\n\nUse só para um lançamento feito por engano. Isso "
                                             "não tem volta.\n(Um aluguel apagado volta a aparecer no \"Gerar o mês\".)"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QString erro;
    // The command deletes only while the entry is still open; one paid after the list was loaded
    // stays and produces the warning.
    if (!Lancamentos::excluirEmAberto(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Excluir lançamento"), QStringLiteral("Não foi possível apagar:\n") + erro);
    // As with cancelling, the list is read again whether or not the deletion worked.
    carregar();
}
