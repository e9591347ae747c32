#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// As linhas das listas de pessoas (a tela Pessoas, o painel da ficha e o escolhedor): um modelo
// só de leitura preenchido de uma vez, que aguenta dezenas de milhares de linhas sem demora.
// A primeira célula de cada linha guarda o id (Qt::UserRole) e um segundo dado (Qt::UserRole + 1).
class ModeloListaPessoas final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // O que as linhas mostram, pedido célula a célula só quando a vista desenha ou mede: as listas
    // grandes guardam as linhas como lidas e montam o texto só das que aparecem
    class Linhas
    {
    public:
        virtual ~Linhas() = default;
        virtual int quantas() const = 0;
        virtual int id(int linha) const = 0;
        virtual QString texto(int linha, int coluna) const = 0;
        // Quantos QChar tem texto(linha, coluna)
        virtual qsizetype tamanhoDoTexto(int linha, int coluna) const { return texto(linha, coluna).size(); }
        // O segundo dado da primeira célula; inválido quando não há
        virtual QVariant dado(int linha) const;
        // A cor do texto da linha; sem estilo = a cor normal
        virtual QBrush cor(int linha) const;
        // Negrito só na primeira célula
        virtual bool negrito(int linha) const;
        // A linha cujo id é este; -1 sem ela
        virtual int linhaDoId(int id) const;
    };

    // Uma linha já montada (as listas que um QSortFilterProxyModel reordena lendo cada célula)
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
    void definirLinhas(std::unique_ptr<Linhas> linhas);
    int idDaLinha(int linha) const { return m_linhas->id(linha); }
    qsizetype tamanhoDoTexto(int linha, int coluna) const { return m_linhas->tamanhoDoTexto(linha, coluna); }
    // Linha cuja primeira célula guarda o id; -1 sem ela
    int linhaDoId(int id) const { return m_linhas->linhaDoId(id); }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

private:
    QStringList m_cabecalhos;
    std::unique_ptr<Linhas> m_linhas;
};
