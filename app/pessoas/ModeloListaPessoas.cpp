#include "pessoas/ModeloListaPessoas.h"

#include <QFont>

ModeloListaPessoas::ModeloListaPessoas(const QStringList &cabecalhos, QObject *parent)
    : QAbstractTableModel(parent), m_cabecalhos(cabecalhos)
{
}

void ModeloListaPessoas::definirLinhas(QVector<Linha> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

int ModeloListaPessoas::linhaDoId(int id) const
{
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).id.toInt() == id)
            return i;
    return -1;
}

int ModeloListaPessoas::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_linhas.size()); }

int ModeloListaPessoas::columnCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(m_cabecalhos.size()); }

QVariant ModeloListaPessoas::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas.size() || indice.column() >= m_cabecalhos.size())
        return QVariant();
    const Linha &l = m_linhas.at(indice.row());
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return indice.column() < l.textos.size() ? l.textos.at(indice.column()) : QString();
    case Qt::ForegroundRole:
        return l.cor.style() == Qt::NoBrush ? QVariant() : QVariant(l.cor);
    case Qt::FontRole:
        if (l.negrito && indice.column() == 0) {
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return QVariant();
    default:
        break;
    }
    if (indice.column() == 0) {
        if (papel == Qt::UserRole)
            return l.id;
        if (papel == Qt::UserRole + 1)
            return l.dado;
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
