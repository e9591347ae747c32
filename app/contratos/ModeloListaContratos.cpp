/*
 * Holds the loaded contracts as table rows with their shown texts already formatted, and presents
 * them through a separate list of positions. definir() fills m_linhas in query order and m_ordem
 * as 0, 1, 2 and so on, then sorts; later sorts rearrange m_ordem alone. A lookup from a shown row
 * must therefore pass through m_ordem to reach its data. data() answers texts, alignment, colours
 * and the id from those stored rows.
 */
#include "contratos/ModeloListaContratos.h"
#include "comuns/Dinheiro.h"

#include "banco/SyncLocal.h"
#include "comuns/Agrupador.h"
#include "comuns/Fmt.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

#include <algorithm>

namespace {

// Same order as the Coluna enum, which indexes this list; a new column needs an entry in both
// places.
const QStringList &cabecalhos()
{
    static const QStringList c = {QStringLiteral("Nº"),      QStringLiteral("Imóvel"),   QStringLiteral("Locatário(s)"),
                                  QStringLiteral("Aluguel"), QStringLiteral("Vence"),    QStringLiteral("Vigência"),
                                  QStringLiteral("Situação")};
    return c;
}

// Static strings, because texto() returns references and these must outlive the call.
const QString &textoDoEstado(ModeloListaContratos::Estado e)
{
    static const QString ativo = QStringLiteral("ativo"), vencido = QStringLiteral("prazo vencido"),
                         encerrado = QStringLiteral("encerrado");
    switch (e) {
    case ModeloListaContratos::Ativo:
        return ativo;
    case ModeloListaContratos::PrazoVencido:
        return vencido;
    default:
        return encerrado;
    }
}

// "yyyy-MM-dd" na forma exata (dez caracteres): a data; fora dela, inválida e quem chama vai pelo Qt
QDate dataExata(const QString &t, bool *exata)
{
    *exata = false;
    if (t.size() != 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return QDate();
    // "2027-03-05" becomes {2027, 3, 5}, read by the start and length of each part.
    int partes[3] = {0, 0, 0};
    const int inicio[3] = {0, 5, 8}, tamanho[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = inicio[p]; i < inicio[p] + tamanho[p]; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return QDate();
            partes[p] = partes[p] * 10 + (c - u'0');
        }
    // A well-formed but impossible date, such as 2027-02-30, is invalid here and leaves *exata
    // false.
    const QDate d(partes[0], partes[1], partes[2]);
    *exata = d.isValid();
    return d;
}

// Fmt::dataSqlBr sem montar um leitor de formato a cada data (milhares por carga)
QString dataBr(const QString &sql)
{
    bool exata = false;
    dataExata(sql, &exata);
    if (!exata)
        return Fmt::dataSqlBr(sql);
    // All ten characters are written below, so none stays uninitialized: "2027-03-05" gives
    // "05/03/2027".
    QString t(10, Qt::Uninitialized);
    QChar *p = t.data();
    p[0] = sql.at(8), p[1] = sql.at(9), p[2] = QLatin1Char('/'), p[3] = sql.at(5), p[4] = sql.at(6);
    p[5] = QLatin1Char('/');
    for (int i = 0; i < 4; ++i)
        p[6 + i] = sql.at(i);
    return t;
}

} // namespace

ModeloListaContratos::ModeloListaContratos(QObject *parent) : LinhasOrdenaveis(parent) {}

QString ModeloListaContratos::vigencia(const QString &inicio, const QString &fim)
{
    return dataBr(inicio) + QStringLiteral(" a ") + dataBr(fim);
}

// The end date itself still counts as in force: with fim "2027-03-05" an active contract is Ativo
// on that day and PrazoVencido from 2027-03-06. An inactive contract is Encerrado whatever its
// dates.
ModeloListaContratos::Estado ModeloListaContratos::estado(bool ativo, const QString &fim, const QDate &hoje)
{
    if (!ativo)
        return Encerrado;
    bool exata = false;
    QDate d = dataExata(fim, &exata);
    if (!exata)
        d = QDate::fromString(fim, QStringLiteral("yyyy-MM-dd"));
    // Sem data de fim (ou ilegível) não há prazo para vencer
    return d.isValid() && d < hoje ? PrazoVencido : Ativo;
}

void ModeloListaContratos::definir(std::vector<ListaDeContratos::Linha> linhas, int coluna, Qt::SortOrder ordem,
                                   const QDate &hoje)
{
    beginResetModel();
    m_linhas.clear();
    m_linhas.reserve(linhas.size());
    for (ListaDeContratos::Linha &d : linhas) {
        Linha l;
        l.numero = SyncLocal::numeroVisivel(d.id);
        l.aluguel = Dinheiro::reais(d.aluguel);
        l.vence = QStringLiteral("dia %1").arg(d.diaVencimento);
        l.vigencia = vigencia(d.inicio, d.fim);
        l.estado = estado(d.ativo, d.fim, hoje);
        // Moved last: the texts above are built from d, whose strings must not be read after the
        // move.
        l.dados = std::move(d);
        m_linhas.push_back(std::move(l));
    }
    // Starts from query order on each load, so ties of an earlier sort do not carry over and an
    // out-of-range column leaves the rows as the query gave them.
    m_ordem.resize(m_linhas.size());
    for (size_t i = 0; i < m_ordem.size(); ++i)
        m_ordem[i] = int(i);
    ordenar(m_ordem, coluna, ordem);
    endResetModel();
}

// The returned reference points into the row or to a static string, so it holds only while
// m_linhas is unchanged.
const QString &ModeloListaContratos::texto(const Linha &l, int coluna) const
{
    switch (coluna) {
    case Numero:
        return l.numero;
    case Imovel:
        return l.dados.imovel;
    case Locatarios:
        return l.dados.locatarios;
    case Aluguel:
        return l.aluguel;
    case Vence:
        return l.vence;
    case Vigencia:
        return l.vigencia;
    default:
        return textoDoEstado(l.estado);
    }
}

void ModeloListaContratos::ordenar(std::vector<int> &posicoes, int coluna, Qt::SortOrder ordem) const
{
    if (coluna < 0 || coluna >= Colunas || posicoes.size() < 2)
        return;
    const bool crescente = ordem == Qt::AscendingOrder;
    const auto &linhas = m_linhas;
    // Decrescente é "b antes de a" com o mesmo critério: o empate não se mexe nos dois sentidos
    if (coluna == Numero || coluna == Aluguel) {
        const auto numero = [&linhas, coluna](int i) {
            const ListaDeContratos::Linha &d = linhas[size_t(i)].dados;
            // A double holds whole numbers exactly up to 2^53, about 9.007e15, so ids below that
            // compare without loss.
            return coluna == Numero ? double(d.id) : d.aluguel;
        };
        std::stable_sort(posicoes.begin(), posicoes.end(), [&](int a, int b) {
            return crescente ? numero(a) < numero(b) : numero(b) < numero(a);
        });
        return;
    }
    // Vence, Vigencia and Situacao compare as shown, character by character: "dia 10" comes before
    // "dia 5".
    if (coluna != Imovel && coluna != Locatarios) {
        std::stable_sort(posicoes.begin(), posicoes.end(), [&](int a, int b) {
            const QString &ta = texto(linhas[size_t(a)], coluna), &tb = texto(linhas[size_t(b)], coluna);
            return crescente ? ta < tb : tb < ta;
        });
        return;
    }
    // O imóvel e os nomes na ordem do português das listas (acento e caixa não contam, "Apto 9" antes de
    // "Apto 10"), a chave de cada linha montada uma vez
    std::vector<QStringView> textos;
    // One text per row of m_linhas, in that order, so the indexes in posicoes also address the
    // keys; sorting moves only posicoes, and the views stay valid.
    textos.reserve(linhas.size());
    for (const Linha &l : linhas)
        textos.emplace_back(texto(l, coluna));
    Agrupador::Chaves chaves;
    Agrupador::dasListas().montar(textos, &chaves);
    std::stable_sort(posicoes.begin(), posicoes.end(), [&](int a, int b) {
        return crescente ? chaves.comparar(a, b) < 0 : chaves.comparar(b, a) < 0;
    });
}

void ModeloListaContratos::sort(int coluna, Qt::SortOrder ordem)
{
    if (coluna < 0 || coluna >= Colunas)
        return;
    // Sorts from the current order, so rows that tie keep the arrangement left by the previous
    // column: sorting by Aluguel and then by Situacao leaves the rents ordered within each
    // situation.
    reordenar(m_ordem, [&]() { ordenar(m_ordem, coluna, ordem); });
}

// Walks the shown order, so the result is a row for the view and not an index into m_linhas.
int ModeloListaContratos::linhaDoId(qint64 id) const
{
    for (size_t r = 0; r < m_ordem.size(); ++r)
        if (m_linhas[size_t(m_ordem[r])].dados.id == id)
            return int(r);
    return -1;
}

int ModeloListaContratos::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_ordem.size()); }

int ModeloListaContratos::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : Colunas; }

QVariant ModeloListaContratos::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= int(m_ordem.size()) || indice.column() >= Colunas)
        return QVariant();
    const Linha &l = m_linhas[size_t(m_ordem[size_t(indice.row())])];
    const int coluna = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        return texto(l, coluna);
    case Qt::TextAlignmentRole:
        if (coluna == Numero || coluna == Aluguel)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole: {
        static const QBrush cinza(QColor(QStringLiteral("#888888"))), verde(QColor(QStringLiteral("#2f9e44"))),
            laranja(QColor(QStringLiteral("#e67700")));
        // Grey covers the whole row of an inactive contract and goes first, so the next test deals
        // only with active ones, whose state is Ativo or PrazoVencido.
        if (!l.dados.ativo)
            return cinza;
        if (coluna == Situacao)
            return l.estado == PrazoVencido ? laranja : verde;
        return QVariant();
    }
    case Qt::UserRole:
        return coluna == Numero ? QVariant(qint64(l.dados.id)) : QVariant();
    case Qt::UserRole + 1:
        return coluna == Numero ? QVariant(l.dados.ativo) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ModeloListaContratos::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < Colunas)
        return cabecalhos().at(secao);
    // Vertical headers and other roles go to the Qt default, which numbers the rows from 1.
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

Qt::ItemFlags ModeloListaContratos::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
