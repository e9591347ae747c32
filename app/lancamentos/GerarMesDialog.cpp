#include "lancamentos/GerarMesDialog.h"

#include "comuns/CursorDeEspera.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "pessoas/Pessoas.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

GerarMesDialog::ReajustesDoMes &reajustesGuardados()
{
    static GerarMesDialog::ReajustesDoMes r;
    return r;
}

QList<qint64> semRepetir(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

// As propostas como a tabela as mostra, com a marca de cada uma (a primeira coluna): os textos saem na hora de
// pintar, sem um item guardado por célula
class PropostasDoMes final : public QAbstractTableModel
{
public:
    explicit PropostasDoMes(QObject *pai)
        : QAbstractTableModel(pai)
    {
    }

    // Troca as linhas (todas marcadas), com o nome de quem paga e a descrição do imóvel de cada uma
    void definir(const QList<Lancamentos::Proposta> &propostas, const QHash<qint64, QString> &pessoas,
                 const QHash<qint64, QString> &imoveis)
    {
        beginResetModel();
        m_linhas.clear();
        m_linhas.reserve(propostas.size());
        QHash<QDate, QString> datas; // os vencimentos se repetem: cada um escrito uma vez
        for (const Lancamentos::Proposta &p : propostas) {
            auto data = datas.constFind(p.vencimento);
            if (data == datas.constEnd())
                data = datas.insert(p.vencimento, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
            m_linhas.append({pessoas.value(p.id_pessoa), p.id_imovel > 0 ? imoveis.value(p.id_imovel) : QString(), p.descricao,
                             p.observacao.isEmpty() ? QString() : TextoPuro::dica(p.observacao), *data,
                             Lancamentos::dinheiro(p.valor), true});
        }
        endResetModel();
    }
    bool marcada(int linha) const { return linha >= 0 && linha < m_linhas.size() && m_linhas.at(linha).marcada; }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 5; }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        static const QStringList legendas = {QStringLiteral("Quem paga"), QStringLiteral("Imóvel"), QStringLiteral("Descrição"),
                                             QStringLiteral("Vencimento"), QStringLiteral("Valor")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < legendas.size())
            return legendas.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        if (!indice.isValid())
            return Qt::NoItemFlags;
        return indice.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
    }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() < 0 || indice.row() >= m_linhas.size())
            return QVariant();
        const Linha &l = m_linhas.at(indice.row());
        switch (papel) {
        case Qt::DisplayRole:
            switch (indice.column()) {
            case 0:
                return l.quem;
            case 1:
                return l.imovel;
            case 2:
                return l.descricao;
            case 3:
                return l.vencimento;
            default:
                return l.valor;
            }
        case Qt::CheckStateRole:
            return indice.column() == 0 ? QVariant(l.marcada ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::ToolTipRole:
            return indice.column() == 2 && !l.dica.isEmpty() ? QVariant(l.dica) : QVariant();
        case Qt::TextAlignmentRole:
            return indice.column() == 4 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &indice, const QVariant &valor, int papel) override
    {
        if (!indice.isValid() || indice.column() != 0 || papel != Qt::CheckStateRole || indice.row() >= m_linhas.size())
            return false;
        const bool marcar = valor.toInt() == Qt::Checked;
        if (m_linhas[indice.row()].marcada == marcar)
            return true;
        m_linhas[indice.row()].marcada = marcar;
        emit dataChanged(indice, indice, {Qt::CheckStateRole});
        return true;
    }

private:
    struct Linha
    {
        QString quem, imovel, descricao, dica, vencimento, valor;
        bool marcada = true;
    };
    QList<Linha> m_linhas;
};

void GerarMesDialog::definirReajustes(ReajustesDoMes reajustes) { reajustesGuardados() = std::move(reajustes); }

GerarMesDialog::GerarMesDialog(const QString &competencia, QWidget *parent)
    : QDialog(parent)
    , m_competencia(competencia)
{
    setWindowTitle(QStringLiteral("Gerar o mês"));
    // Cresce com a tela (pode ser maximizada); o tamanho certo vem depois de preenchida, pelas colunas
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(820, 520);
    auto *layout = new QVBoxLayout(this);

    auto *texto = new QLabel(QStringLiteral("Aluguéis e cotas de condomínio de <b>%1</b> que ainda não foram lançados. "
                                            "Desmarque o que não deve ser cobrado e confira os valores.")
                                 .arg(Lancamentos::competenciaPorExtenso(competencia)),
                             this);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    layout->addWidget(texto);

    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Cotas de condomínio vencem:"), this);
    rotulo->setToolTip(QStringLiteral("Os aluguéis seguem a \"competência\" de cada contrato (mês anterior à emissão "
                                      "da nota, o padrão, ou o mês da emissão)"));
    m_seguinte = new QRadioButton(QStringLiteral("no mês seguinte"), this);
    m_proprio = new QRadioButton(QStringLiteral("no próprio mês"), this);
    auto *grupo = new QButtonGroup(this);
    grupo->addButton(m_seguinte);
    grupo->addButton(m_proprio);
    (Lancamentos::venceNoMesSeguinte() ? m_seguinte : m_proprio)->setChecked(true);
    linha->addWidget(rotulo);
    linha->addWidget(m_seguinte);
    linha->addWidget(m_proprio);
    linha->addStretch(1);
    layout->addLayout(linha);

    // Os contratos que fazem aniversário no mês sem o reajuste aplicado: lançados agora, saem com o valor antigo
    auto *linhaReajustes = new QHBoxLayout;
    m_reajustes = new QLabel(this);
    m_reajustes->setObjectName(QStringLiteral("reajustesPendentes"));
    m_reajustes->setTextFormat(Qt::RichText);
    m_reajustes->setWordWrap(true);
    m_abrirReajustes = new QPushButton(QStringLiteral("Abrir os reajustes do mês..."), this);
    m_abrirReajustes->setToolTip(QStringLiteral("Aplica os reajustes do mês antes de lançar: o aluguel novo já sai nesta geração"));
    linhaReajustes->addWidget(m_reajustes, 1);
    linhaReajustes->addWidget(m_abrirReajustes);
    layout->addLayout(linhaReajustes);
    connect(m_abrirReajustes, &QPushButton::clicked, this, &GerarMesDialog::abrirReajustes);

    m_semPagador = new QLabel(this);
    m_semPagador->setObjectName(QStringLiteral("semQuemPague"));
    m_semPagador->setTextFormat(Qt::RichText);
    m_semPagador->setWordWrap(true);
    m_semPagador->hide();
    layout->addWidget(m_semPagador);

    m_modelo = new PropostasDoMes(this);
    m_tabela = new QTableView(this);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    // A descrição fica com a sobra; o vencimento e o valor, sempre inteiros (o texto pede para conferir o valor)
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    cabecalho->setStretchLastSection(false);
    cabecalho->setSectionResizeMode(2, QHeaderView::Stretch);
    // (do tamanho do conteúdo, medido uma vez a cada lista feita: o modo que segue o conteúdo sozinho mede mil
    // linhas de novo a cada ajuste da janela)
    cabecalho->setSectionResizeMode(3, QHeaderView::Fixed);
    cabecalho->setSectionResizeMode(4, QHeaderView::Fixed);
    layout->addWidget(m_tabela, 1);

    m_contagem = new QLabel(this);
    m_contagem->setTextFormat(Qt::RichText);
    layout->addWidget(m_contagem);
    // O andamento da gravação dos marcados (só enquanto grava)
    m_andamento = new QProgressBar(this);
    m_andamento->setObjectName(QStringLiteral("andamento"));
    connect(m_andamento, &QProgressBar::valueChanged, this, &GerarMesDialog::textoDoAndamento);
    m_andamento->hide();
    layout->addWidget(m_andamento);

    auto *botoes = new QDialogButtonBox(this);
    m_botoes = botoes;
    m_lancar = botoes->addButton(QStringLiteral("Lançar os marcados"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);

    // A escolha vale na hora (também se o diálogo for cancelado depois): as cotas propostas seguem ela. A que
    // não fica gravada é dita e volta à gravada, para a prévia seguir o que a tela mostra
    connect(m_seguinte, &QRadioButton::toggled, this, [this] {
        QString erro;
        if (!Lancamentos::salvarVenceNoMesSeguinte(m_seguinte->isChecked(), &erro)) {
            const bool seguinte = Lancamentos::venceNoMesSeguinte();
            const QSignalBlocker bloqueio(m_seguinte);
            (seguinte ? m_seguinte : m_proprio)->setChecked(true);
            TextoPuro::avisar(this, QStringLiteral("Gerar o mês"),
                              QStringLiteral("Não foi possível guardar quando as cotas vencem:\n") + erro);
        }
        preencher();
    });
    connect(m_modelo, &QAbstractItemModel::dataChanged, this, [this] { atualizarContagem(); });
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    preencher();
    atualizarReajustes();
    dimensionar();
}

void GerarMesDialog::accept()
{
    if (!m_gravacao || m_gravando) {
        QDialog::accept();
        return;
    }
    const QList<Lancamentos::Proposta> lista = marcadas();
    m_gravando = true;
    // Enquanto grava nada mais anda na janela: o diálogo fica à vista, travado, com o cursor de espera e a barra
    // do andamento pintada na hora (sem rodar o laço de eventos no meio da transação)
    CursorDeEspera espera;
    for (QWidget *w : std::initializer_list<QWidget *>{m_tabela, m_seguinte, m_proprio, m_botoes, m_abrirReajustes})
        w->setEnabled(false);
    m_andamento->setRange(0, std::max(1, int(lista.size())));
    m_andamento->setValue(0);
    textoDoAndamento();
    m_andamento->show();
    if (layout())
        layout()->activate();
    repaint();
    // A barra anda de 2% em 2%: cada passo é uma pintura na hora, que também custa
    const int passo = std::max(1, int(lista.size()) / 50);
    m_gravacao(lista, [this, passo](int feitas, int total) {
        if (feitas % passo == 0 || feitas == total)
            m_andamento->setValue(feitas);
    });
    QDialog::accept();
}

void GerarMesDialog::mostrarSemPagador(const QList<Lancamentos::SemPagador> &semPagador)
{
    m_semPagador->setVisible(!semPagador.isEmpty());
    if (semPagador.isEmpty()) {
        m_semPagador->clear();
        return;
    }
    QList<qint64> ids;
    for (const Lancamentos::SemPagador &u : semPagador)
        ids << u.id_imovel;
    const QHash<qint64, QString> nomes = Imoveis::descricoes(semRepetir(ids));
    QStringList unidades;
    for (const Lancamentos::SemPagador &u : semPagador)
        unidades << TextoPuro::escapar(nomes.value(u.id_imovel)) + QStringLiteral(" (") + Lancamentos::dinheiro(u.valor)
                        + QLatin1Char(')');
    m_semPagador->setText(
        QStringLiteral("<span style='color:#b08900'>⚠ Sem quem pague, fora desta geração: %1. A cota delas não passa "
                       "para as outras unidades; escolha quem paga em Condomínio → Cotas.</span>")
            .arg(unidades.join(QStringLiteral("; "))));
}

void GerarMesDialog::textoDoAndamento()
{
    m_andamento->setFormat(QStringLiteral("Lançando %1 de %2...")
                               .arg(Fmt::inteiro(m_andamento->value()), Fmt::inteiro(m_andamento->maximum())));
    // Sem %v no texto a barra só se pinta de novo quando a faixa cresce: o número novo aparece já
    if (m_andamento->isVisible())
        m_andamento->repaint();
}

void GerarMesDialog::atualizarReajustes()
{
    const ReajustesDoMes &r = reajustesGuardados();
    const QDate mes = Lancamentos::inicioDaCompetencia(m_competencia);
    const int pendentes = r.pendentes && mes.isValid() ? r.pendentes(mes) : 0;
    m_reajustes->setVisible(pendentes > 0);
    m_abrirReajustes->setVisible(pendentes > 0 && bool(r.abrir));
    if (pendentes > 0)
        m_reajustes->setText(
            QStringLiteral("<span style='color:#b08900'>⚠ %1 em <b>%2</b> e ainda não %3 o reajuste do ano aplicado: lançado "
                           "agora, o aluguel sai com o valor antigo.</span>")
                .arg(pendentes == 1 ? QStringLiteral("1 contrato faz aniversário")
                                    : QStringLiteral("%1 contratos fazem aniversário").arg(Fmt::inteiro(pendentes)),
                     Lancamentos::competenciaPorExtenso(m_competencia), pendentes == 1 ? QStringLiteral("tem") : QStringLiteral("têm")));
}

void GerarMesDialog::abrirReajustes()
{
    const ReajustesDoMes &r = reajustesGuardados();
    const QDate mes = Lancamentos::inicioDaCompetencia(m_competencia);
    if (!r.abrir || !mes.isValid())
        return;
    r.abrir(this, mes);
    // Os aluguéis reajustados mudam as propostas: a lista é refeita (tudo marcado de novo)
    preencher();
    atualizarReajustes();
}

void GerarMesDialog::dimensionar()
{
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect disponivel = tela->availableGeometry();
    // Quem paga e o imóvel não passam de um terço da largura cada: a descrição, o vencimento e o valor cabem
    const int maximo = disponivel.width() * 9 / 10;
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    for (int c : {0, 1})
        if (cabecalho->sectionSize(c) > maximo / 3)
            cabecalho->resizeSection(c, maximo / 3);
    int colunas = 0;
    for (int c = 0; c < m_modelo->columnCount(); ++c)
        colunas += c == 2 ? qMax(static_cast<QAbstractItemView *>(m_tabela)->sizeHintForColumn(2), 120) : cabecalho->sectionSize(c);
    const int margens = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 24;
    const int largura = qMin(maximo, qMax(820, colunas + m_tabela->verticalScrollBar()->sizeHint().width()
                                                   + 2 * m_tabela->frameWidth() + margens + 8));
    const int altura = qMin(disponivel.height() * 9 / 10, qMax(520, disponivel.height() * 3 / 4));
    resize(largura, altura);
}

void GerarMesDialog::preencher()
{
    QList<Lancamentos::SemPagador> semPagador;
    m_propostas = Lancamentos::propostasDoMes(m_competencia, &semPagador);
    mostrarSemPagador(semPagador);

    const bool antes = m_tabela->blockSignals(true);
    // Os nomes e os imóveis de todas as propostas numa consulta cada, não uma por linha
    QList<qint64> idsPessoas, idsImoveis;
    for (const Lancamentos::Proposta &p : std::as_const(m_propostas)) {
        idsPessoas << p.id_pessoa;
        if (p.id_imovel > 0)
            idsImoveis << p.id_imovel;
    }
    m_modelo->definir(m_propostas, Pessoas::nomesComDocumento(semRepetir(idsPessoas)), Imoveis::descricoes(semRepetir(idsImoveis)));
    // O vencimento e o valor do tamanho do conteúdo (a mesma conta do cabeçalho que segue o conteúdo)
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    for (int c : {3, 4})
        cabecalho->resizeSection(c, std::clamp(std::max(static_cast<QAbstractItemView *>(m_tabela)->sizeHintForColumn(c),
                                                        cabecalho->sectionSizeHint(c)),
                                               cabecalho->minimumSectionSize(), cabecalho->maximumSectionSize()));
    ajustarColunas(m_tabela, {0, 1});
    m_tabela->blockSignals(antes);
    atualizarContagem();
}

QList<Lancamentos::Proposta> GerarMesDialog::marcadas() const
{
    QList<Lancamentos::Proposta> lista;
    for (int i = 0; i < m_modelo->rowCount() && i < m_propostas.size(); ++i)
        if (m_modelo->marcada(i))
            lista << m_propostas.at(i);
    return lista;
}

void GerarMesDialog::atualizarContagem()
{
    int quantos = 0;
    double soma = 0;
    for (int i = 0; i < m_modelo->rowCount() && i < m_propostas.size(); ++i)
        if (m_modelo->marcada(i)) {
            ++quantos;
            soma += m_propostas.at(i).valor;
        }
    m_contagem->setText(QStringLiteral("%1 marcado(s), total <b>%2</b>").arg(Fmt::inteiro(quantos), Lancamentos::dinheiro(soma)));
    m_lancar->setEnabled(quantos > 0);
}
