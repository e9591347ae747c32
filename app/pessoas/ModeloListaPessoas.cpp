/*
 * Serves a flat, read-only table whose rows come from a replaceable Linhas object. The views call
 * data(), which passes each request on to that object, so a large list can build its text on
 * demand while LinhasMontadas serves rows built beforehand. Both forms of definirLinhas() end in
 * one model reset, which drops the views' selection and indexes.
 */
#include "pessoas/ModeloListaPessoas.h"

#include <QFont>

namespace {

// As linhas já montadas, como vieram
class LinhasMontadas final : public ModeloListaPessoas::Linhas
{
public:
    explicit LinhasMontadas(QVector<ModeloListaPessoas::Linha> linhas) : m_linhas(std::move(linhas)) {}

    int quantas() const override { return int(m_linhas.size()); }
    int id(int linha) const override { return m_linhas.at(linha).id.toInt(); }
    // A row may bring fewer texts than there are headers; the columns it lacks show empty instead
    // of reading past the list.
    QString texto(int linha, int coluna) const override
    {
        const QStringList &t = m_linhas.at(linha).textos;
        return coluna < t.size() ? t.at(coluna) : QString();
    }
    // Has to agree with texto().size(), but reads the length without building a QString to return.
    qsizetype tamanhoDoTexto(int linha, int coluna) const override
    {
        const QStringList &t = m_linhas.at(linha).textos;
        return coluna < t.size() ? t.at(coluna).size() : 0;
    }
    QVariant dado(int linha) const override { return m_linhas.at(linha).dado; }
    QBrush cor(int linha) const override { return m_linhas.at(linha).cor; }
    bool negrito(int linha) const override { return m_linhas.at(linha).negrito; }

private:
    QVector<ModeloListaPessoas::Linha> m_linhas;
};

} // namespace

QVariant ModeloListaPessoas::Linhas::dado(int) const { return QVariant(); }

QBrush ModeloListaPessoas::Linhas::cor(int) const { return QBrush(); }

bool ModeloListaPessoas::Linhas::negrito(int) const { return false; }

// A linear search that returns the first match, so its cost grows with the list; a source that
// keeps its ids in order can override it with something faster.
int ModeloListaPessoas::Linhas::linhaDoId(int idProcurado) const
{
    for (int i = 0, n = quantas(); i < n; ++i)
        if (id(i) == idProcurado)
            return i;
    return -1;
}

// Starts with an empty list rather than a null pointer, since the other methods use m_linhas
// without checking it.
ModeloListaPessoas::ModeloListaPessoas(const QStringList &cabecalhos, QObject *parent)
    : QAbstractTableModel(parent), m_cabecalhos(cabecalhos), m_linhas(std::make_unique<LinhasMontadas>(QVector<Linha>()))
{
}

void ModeloListaPessoas::definirLinhas(QVector<Linha> linhas)
{
    definirLinhas(std::make_unique<LinhasMontadas>(std::move(linhas)));
}

void ModeloListaPessoas::definirLinhas(std::unique_ptr<Linhas> linhas)
{
    beginResetModel();
    // A null argument becomes an empty list, keeping m_linhas non-null. The swap sits between
    // begin and end because the old rows are destroyed here and the views must not use indexes
    // into them.
    m_linhas = linhas ? std::move(linhas) : std::make_unique<LinhasMontadas>(QVector<Linha>());
    endResetModel();
}

// A valid parent has no children: this is a table, and answering the count there would make it
// look like a tree.
int ModeloListaPessoas::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : m_linhas->quantas(); }

int ModeloListaPessoas::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_cabecalhos.size()); }

QVariant ModeloListaPessoas::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas->quantas() || indice.column() >= m_cabecalhos.size())
        return QVariant();
    const int linha = indice.row();
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_linhas->texto(linha, indice.column());
    case Qt::ForegroundRole: {
        const QBrush cor = m_linhas->cor(linha);
        // An invalid QVariant lets the view use its normal text color; returning the brush without
        // style would not say that.
        return cor.style() == Qt::NoBrush ? QVariant() : QVariant(cor);
    }
    case Qt::FontRole:
        if (indice.column() == 0 && m_linhas->negrito(linha)) {
            // Only the weight is set, so the delegate can take the family and size from the view's
            // own font.
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return QVariant();
    default:
        break;
    }
    // The id and the second datum answer only in the first column; asking another cell of the row
    // gives an invalid QVariant, which toInt() would turn into 0.
    if (indice.column() == 0) {
        if (papel == Qt::UserRole)
            return m_linhas->id(linha);
        if (papel == Qt::UserRole + 1)
            return m_linhas->dado(linha);
    }
    return QVariant();
}

QVariant ModeloListaPessoas::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < m_cabecalhos.size())
        return m_cabecalhos.at(secao);
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

Qt::ItemFlags ModeloListaPessoas::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag the cells can't be edited, even though data() also answers the
    // edit role.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
