#pragma once

#include "documentos/DocumentosEmitidos.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// A tabela da tela de documentos sobre as linhas lidas de uma vez: os textos de cada célula são
// montados só quando a vista os pede (a data, o nome do contexto, a assinatura e a sua cor).
class ModeloDocumentosEmitidos final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Troca as linhas (uma recarga inteira da tabela)
    void definirLinhas(QList<DocumentosEmitidos::LinhaDaTela> linhas);
    qint64 idDaLinha(int linha) const;
    // Uma linha de cada estado de assinatura diferente (a coluna tem poucos textos distintos em
    // milhares de linhas: a largura sai deles)
    QList<int> linhasDeCadaAssinatura() const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    // "yyyy-MM-dd HH:mm:ss" -> "15/03/2025 14h05"; vazio para qualquer outro texto
    static QString dataHoraBr(const QString &criadoEm);

private:
    QString nomeDoContexto(const QString &contexto) const;

    QList<DocumentosEmitidos::LinhaDaTela> m_linhas;
    // Os nomes dos contextos, pedidos ao motor uma vez por código
    mutable QHash<QString, QString> m_nomes;
};
