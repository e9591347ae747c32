#pragma once

#include "nfse/Nfse.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// As linhas do mês da tela "Nota fiscal" numa tabela: uma linha por Nfse::Linha, com a marca de emitir, os
// textos de cada coluna e a situação da nota (pintada, e trocada durante a emissão). Os textos saem das linhas
// só quando a vista pede, e a carga troca tudo de uma vez (a taxa de administração de uma imobiliária grande
// tem milhares de proprietários).
class NfseTabelaModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Coluna { Marca = 0, Unidade, QuemPaga, Documento, Cobrancas, Valor, Situacao, NColunas };

    // Na coluna da unidade: Qt::UserRole é a chave da linha (id_cota, ou id_pessoa quando não há cota)
    static constexpr int PapelNota = Qt::UserRole + 1;     // id_nota (0 sem nota)
    static constexpr int PapelSituacao = Qt::UserRole + 2; // situacao da última nota
    static constexpr int PapelChave = Qt::UserRole + 3;    // chave_acesso da última nota
    static constexpr int PapelValor = Qt::UserRole + 4;    // na coluna do valor: o total como número

    explicit NfseTabelaModelo(QObject *parent = nullptr);

    // As legendas das colunas 1 a 6 e as linhas novas, num reset só; as marcas e o andamento anteriores somem.
    // `emitidos`: o que as notas emitidas de cada linha somam, pela chave (a linha que passou disso se marca para
    // a nota da diferença); `soNotas`: as notas emitidas que nenhuma linha mostra, listadas no fim, sem marca
    void carregar(const QStringList &legendas, QList<Nfse::Linha> linhas, const QHash<int, double> &emitidos = {},
                  const QList<Nfse::Linha> &soNotas = {});

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int papel = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    const Nfse::Linha &linha(int r) const { return m_linhas.at(r); }
    // A linha só mostra uma nota emitida (a linha dela mudou ou saiu do mês)
    bool soNota(int r) const { return r >= m_linhas.size() - m_soNotas; }
    // O total da linha menos o que as suas notas emitidas somam (0 sem nota emitida ou quando bate)
    double diferenca(int r) const { return m_diferencas.at(r); }
    // O que falta para emitir a linha (vazio quando ela pode ser emitida)
    const QString &problema(int r) const { return m_problemas.at(r); }
    // A linha se marca: a nota não foi emitida e não falta dado
    bool marcavel(int r) const;
    bool marcada(int r) const { return m_marcadas.contains(r); }
    // A chave da linha (Qt::UserRole da coluna da unidade)
    static int chave(const Nfse::Linha &l) { return l.id_cota >= 1 ? l.id_cota : l.id_pessoa; }
    // A primeira linha com a chave dada; -1 quando não há
    int linhaDaChave(int chave) const;
    // As chaves das linhas marcadas (e que se marcam), na ordem da tabela
    QList<int> chavesMarcadas() const;
    // Marca as linhas que se marcam; um aviso só para a coluna inteira
    void marcarTodas();
    // O andamento da emissão na situação da linha: o texto e as cores da situação, e a dica
    void marcarSituacao(int r, const QString &situacao, const QString &dica);

    // "R$ " e o valor com duas casas, em português
    static QString dinheiro(double valor);

private:
    // A célula da situação: o texto, as cores (vazias = as normais da tabela) e a dica
    struct Pintura
    {
        QString texto;
        QBrush frente;
        QBrush fundo;
        QString dica;
    };
    static Pintura pintar(const QString &situacao);
    QString texto(int r, int coluna) const;

    QStringList m_legendas;
    QList<Nfse::Linha> m_linhas;
    QStringList m_problemas;
    QList<Pintura> m_situacoes;
    QSet<int> m_marcadas; // as linhas marcadas
    QList<double> m_diferencas;
    QList<bool> m_pedeNota; // sem nota emitida, ou acima do que as notas emitidas dela somam
    qsizetype m_soNotas = 0; // as últimas linhas, só de nota
};
