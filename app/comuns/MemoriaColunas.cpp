#include "comuns/MemoriaColunas.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <vector>

QString chaveDasColunas(const QStringList &legendas)
{
    const QByteArray md5 = QCryptographicHash::hash(legendas.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("colunas/") + QString::fromLatin1(md5.toHex().left(16));
}

namespace {

// As larguras lembradas de uma tabela: lidas a cada mudança, gravadas uma vez por rajada (a repartição da largura e
// o arrasto mudam várias colunas seguidas, e cada gravação escreve o arquivo das configurações inteiro) e, se a
// tabela fecha antes, ao fechar
class GravacaoDasLarguras final : public QObject
{
public:
    GravacaoDasLarguras(QTableView *tabela, const QString &chave)
        : QObject(tabela), m_tabela(tabela), m_chave(chave)
    {
    }
    ~GravacaoDasLarguras() override { gravar(); }

    void anotar()
    {
        QVariantList larguras;
        const int total = m_tabela->model() ? m_tabela->model()->columnCount() : 0;
        for (int c = 0; c < total; ++c)
            larguras.append(QVariant(m_tabela->horizontalHeader()->sectionSize(c)));
        m_larguras = larguras;
        if (!m_agendada) {
            m_agendada = true;
            QTimer::singleShot(0, this, [this]() { gravar(); });
        }
    }

private:
    void gravar()
    {
        if (!m_agendada)
            return;
        m_agendada = false;
        QSettings cfg;
        if (cfg.value(m_chave).toList() != m_larguras)
            cfg.setValue(m_chave, m_larguras);
    }

    QTableView *m_tabela;
    QString m_chave;
    QVariantList m_larguras;
    bool m_agendada = false;
};

} // namespace

void ajustarColunas(QTableView *tabela, const QList<int> &colunas)
{
    if (!tabela || !tabela->model())
        return;
    if (tabela->property("colunasProntas").toBool())
        return;
    QAbstractItemModel *modelo = tabela->model();
    QHeaderView *cabecalho = tabela->horizontalHeader();
    const int n = modelo->columnCount();

    QStringList legendas;
    for (int c = 0; c < n; ++c)
        legendas << modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString chave = chaveDasColunas(legendas);

    const QVariantList guardadas = QSettings().value(chave).toList();
    if (guardadas.size() == n) {
        for (int c = 0; c < n; ++c) {
            const int largura = guardadas[c].toInt();
            if (cabecalho->sectionResizeMode(c) == QHeaderView::Interactive && largura > 0)
                cabecalho->resizeSection(c, largura);
        }
    } else {
        if (colunas.isEmpty())
            tabela->resizeColumnsToContents();
        else
            for (int c : colunas)
                tabela->resizeColumnToContents(c);
        // Sem linhas ainda: a próxima carga ajusta de novo
        if (modelo->rowCount() == 0)
            return;
    }
    tabela->setProperty("colunasProntas", true);
    auto *gravacao = new GravacaoDasLarguras(tabela, chave);
    QObject::connect(cabecalho, &QHeaderView::sectionResized, gravacao, &GravacaoDasLarguras::anotar);
}

namespace {

// A largura que cada coluna quer (a última que alguém lhe deu, fora a repartição) e a repartição feita de novo
// quando a tabela muda de largura
class Reparticao final : public QObject
{
public:
    explicit Reparticao(QTableView *tabela)
        : QObject(tabela), m_tabela(tabela)
    {
        QHeaderView *cabecalho = tabela->horizontalHeader();
        lerLarguras();
        QObject::connect(cabecalho, &QHeaderView::sectionResized, this, [this](int coluna, int, int nova) {
            if (!m_repartindo && coluna >= 0 && coluna < int(m_querida.size()) && !esticada(coluna))
                m_querida[size_t(coluna)] = nova;
        });
        tabela->viewport()->installEventFilter(this);
        vigiarModelo();
    }

    void repartir()
    {
        QHeaderView *cabecalho = m_tabela->horizontalHeader();
        const int n = cabecalho->count();
        if (int(m_querida.size()) != n)
            lerLarguras();
        const int disponivel = m_tabela->viewport()->width();
        if (!m_tabela->isVisible() || disponivel <= 0 || n == 0)
            return;
        // A esticada quer a largura do seu conteúdo; as outras, a que tinham
        std::vector<int> querida(size_t(n), 0);
        std::vector<int> visiveis;
        for (int c = 0; c < n; ++c) {
            if (cabecalho->isSectionHidden(c))
                continue;
            visiveis.push_back(c);
            querida[size_t(c)] = esticada(c) ? std::max(larguraDoConteudo(c), cabecalho->sectionSizeHint(c)) : m_querida[size_t(c)];
        }
        // O teto: as colunas abaixo dele ficam como querem, as de cima ficam com ele, e a soma cabe
        std::vector<int> ordem = visiveis;
        std::sort(ordem.begin(), ordem.end(), [&](int a, int b) { return querida[size_t(a)] < querida[size_t(b)]; });
        int resta = disponivel;
        int teto = std::numeric_limits<int>::max();
        for (size_t k = 0; k < ordem.size(); ++k) {
            const int faltam = int(ordem.size() - k);
            if (querida[size_t(ordem[k])] * faltam > resta) {
                teto = std::max(resta / faltam, cabecalho->minimumSectionSize());
                break;
            }
            resta -= querida[size_t(ordem[k])];
        }
        m_repartindo = true;
        // A última esticada pelo cabeçalho não fica menor que a largura que lhe deram: ela também recebe a sua
        for (const int c : visiveis)
            if (!esticada(c) || cabecalho->sectionResizeMode(c) != QHeaderView::Stretch) {
                const int largura = std::min(querida[size_t(c)], teto);
                if (cabecalho->sectionSize(c) != largura)
                    cabecalho->resizeSection(c, largura);
            }
        m_repartindo = false;
    }

    bool eventFilter(QObject *observado, QEvent *evento) override
    {
        if (observado == m_tabela->viewport()) {
            if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
                ++m_geracao;
            if (evento->type() == QEvent::Resize || evento->type() == QEvent::Show)
                repartir();
        }
        return false;
    }

private:
    // A largura que o conteúdo da coluna pede nas linhas à vista (larguraDasLinhasAVista, com a quebra de linha na
    // largura da tabela): guardada enquanto os dados, as linhas à vista, a largura da tabela e a fonte não mudam,
    // porque mostrar a tabela e cada ajuste do tamanho dela na abertura pediriam a mesma conta de novo
    int larguraDoConteudo(int coluna)
    {
        if (m_tabela->model() != m_modeloVigiado)
            vigiarModelo();
        const QHeaderView *linhas = m_tabela->verticalHeader();
        const int primeira = linhas->visualIndexAt(0);
        const int ultima = linhas->visualIndexAt(m_tabela->viewport()->height());
        const int larguraDaTabela = m_tabela->width();
        for (const Medida &m : m_medidas)
            if (m.coluna == coluna && m.geracao == m_geracao && m.primeira == primeira && m.ultima == ultima
                && m.larguraDaTabela == larguraDaTabela)
                return m.largura;
        const int largura = larguraDasLinhasAVista(coluna);
        m_medidas.erase(std::remove_if(m_medidas.begin(), m_medidas.end(), [coluna](const Medida &m) { return m.coluna == coluna; }),
                        m_medidas.end());
        m_medidas.push_back({coluna, m_geracao, primeira, ultima, larguraDaTabela, largura});
        return largura;
    }

    // Qualquer mudança dos dados (ou outro modelo) vale uma medida nova
    void vigiarModelo()
    {
        for (const QMetaObject::Connection &c : m_ligacoes)
            QObject::disconnect(c);
        m_ligacoes.clear();
        ++m_geracao;
        m_modeloVigiado = m_tabela->model();
        QAbstractItemModel *modelo = m_modeloVigiado;
        if (!modelo)
            return;
        const auto mudou = [this]() { ++m_geracao; };
        m_ligacoes = {QObject::connect(modelo, &QAbstractItemModel::dataChanged, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::modelReset, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::layoutChanged, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::rowsInserted, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::rowsRemoved, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::rowsMoved, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::columnsInserted, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::columnsRemoved, this, mudou),
                      QObject::connect(modelo, &QAbstractItemModel::columnsMoved, this, mudou)};
    }

    struct Medida
    {
        int coluna, geracao, primeira, ultima, larguraDaTabela, largura;
    };

    // A coluna que o cabeçalho estica sozinho (a esticada ou a última à vista, com a última esticada)
    bool esticada(int coluna) const
    {
        const QHeaderView *cabecalho = m_tabela->horizontalHeader();
        if (cabecalho->sectionResizeMode(coluna) == QHeaderView::Stretch)
            return true;
        if (!cabecalho->stretchLastSection())
            return false;
        for (int v = cabecalho->count() - 1; v >= 0; --v) {
            const int logica = cabecalho->logicalIndex(v);
            if (!cabecalho->isSectionHidden(logica))
                return logica == coluna;
        }
        return false;
    }

    // A largura que o conteúdo da coluna pede nas linhas à vista (medir milhares de linhas a cada carga custava
    // mais que a carga, e o que não está à vista não muda o que o usuário lê)
    int larguraDasLinhasAVista(int coluna) const
    {
        const QAbstractItemModel *modelo = m_tabela->model();
        if (!modelo || modelo->rowCount() == 0)
            return 0;
        const int primeira = std::max(m_tabela->rowAt(0), 0);
        int ultima = m_tabela->rowAt(m_tabela->viewport()->height() - 1);
        if (ultima < 0)
            ultima = std::min(modelo->rowCount() - 1, primeira + 50);
        int largura = 0;
        for (int r = primeira; r <= ultima; ++r)
            if (!m_tabela->isRowHidden(r))
                largura = std::max(largura, m_tabela->sizeHintForIndex(modelo->index(r, coluna)).width());
        return largura;
    }

    void lerLarguras()
    {
        QHeaderView *cabecalho = m_tabela->horizontalHeader();
        m_querida.assign(size_t(cabecalho->count()), 0);
        for (int c = 0; c < cabecalho->count(); ++c)
            m_querida[size_t(c)] = cabecalho->sectionSize(c);
    }

    QTableView *m_tabela;
    std::vector<int> m_querida;
    bool m_repartindo = false;
    QPointer<QAbstractItemModel> m_modeloVigiado;
    std::vector<QMetaObject::Connection> m_ligacoes;
    int m_geracao = 0;
    std::vector<Medida> m_medidas;
};

} // namespace

void repartirLargura(QTableView *tabela)
{
    if (!tabela)
        return;
    // Uma repartição por tabela, achada pelo nome (a classe não tem meta-objeto próprio)
    const QString nome = QStringLiteral("reparticaoDaLargura");
    auto *r = static_cast<Reparticao *>(tabela->findChild<QObject *>(nome, Qt::FindDirectChildrenOnly));
    if (!r) {
        r = new Reparticao(tabela);
        r->setObjectName(nome);
    }
    r->repartir();
}

QLabel *criarTituloTela(const QString &texto, QWidget *parent)
{
    auto *titulo = new QLabel(parent);
    titulo->setObjectName(QStringLiteral("tituloTela"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(texto);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return titulo;
}

void embutirTela(QWidget *tela)
{
    if (!tela)
        return;
    const auto titulos = tela->findChildren<QLabel *>(QStringLiteral("tituloTela"), Qt::FindDirectChildrenOnly);
    for (QLabel *titulo : titulos)
        titulo->hide();
    if (QLayout *lay = tela->layout())
        lay->setContentsMargins(6, 6, 6, 6);
}

// ResizeToContents acompanha o conteúdo mas não deixa o usuário arrastar: as colunas passam a Interactive
// e ganham a largura do conteúdo uma vez só, quando chegam as primeiras linhas (ou as larguras lembradas).
// Uma rajada de sinais do modelo (a tabela enchida linha a linha) dá um ajuste só, no próximo giro do laço.
void ajustarColunasAoConteudo(QTableView *tabela, const QList<int> &colunas)
{
    if (!tabela || !tabela->model())
        return;
    QAbstractItemModel *modelo = tabela->model();
    QHeaderView *cabecalho = tabela->horizontalHeader();
    QList<int> lista = colunas;
    if (lista.isEmpty())
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (cabecalho->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                lista << c;
    if (lista.isEmpty())
        return;
    for (int c : std::as_const(lista))
        cabecalho->setSectionResizeMode(c, QHeaderView::Interactive);

    const QPointer<QTableView> vista(tabela);
    auto pedir = [vista, lista]() {
        if (!vista || vista->property("colunasAgendadas").toBool() || vista->property("colunasProntas").toBool())
            return;
        vista->setProperty("colunasAgendadas", true);
        QTimer::singleShot(0, vista.data(), [vista, lista]() {
            if (!vista)
                return;
            vista->setProperty("colunasAgendadas", false);
            ajustarColunas(vista.data(), lista);
        });
    };
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::modelReset, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, tabela, pedir);
    QObject::connect(modelo, &QAbstractItemModel::layoutChanged, tabela, pedir);
    pedir();
}
