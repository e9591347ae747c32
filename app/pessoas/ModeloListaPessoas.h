#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QStringList>
#include <QVariant>
#include <QVector>

// As linhas das listas de pessoas (a tela Pessoas, o painel da ficha e o escolhedor): um modelo
// só de leitura preenchido de uma vez, que aguenta dezenas de milhares de linhas sem demora.
// A primeira célula de cada linha guarda o id (Qt::UserRole) e um segundo dado (Qt::UserRole + 1).
class ModeloListaPessoas final : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Linha
    {
        QStringList textos;
        QVariant id;
        QVariant dado;
        QBrush cor;           // sem estilo = a cor normal do texto
        bool negrito = false; // só a primeira célula
    };

    explicit ModeloListaPessoas(const QStringList &cabecalhos, QObject *parent = nullptr);

    void definirLinhas(QVector<Linha> linhas);
    const Linha &linha(int i) const { return m_linhas.at(i); }
    // Linha cuja primeira célula guarda o id; -1 sem ela
    int linhaDoId(int id) const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

private:
    QStringList m_cabecalhos;
    QVector<Linha> m_linhas;
};
