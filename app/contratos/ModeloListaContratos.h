#pragma once

#include "comuns/LinhasOrdenaveis.h"
#include "contratos/ListaDeContratos.h"

#include <QDate>
#include <QStringList>

#include <vector>

// As linhas da tela "Contratos": um modelo só de leitura sobre os contratos lidos, com os textos de
// cada coluna feitos uma vez por carga. A ordem é a do cabeçalho: "Nº" e "Aluguel" pelo número, as
// outras colunas pelo texto mostrado, e o empate fica na ordem em que as linhas estavam.
// A primeira célula guarda o id (Qt::UserRole) e se o contrato está ativo (Qt::UserRole + 1).
class ModeloListaContratos final : public LinhasOrdenaveis
{
    Q_OBJECT
public:
    enum Coluna { Numero, Imovel, Locatarios, Aluguel, Vence, Vigencia, Situacao, Colunas };

    explicit ModeloListaContratos(QObject *parent = nullptr);

    // Troca as linhas (na ordem da consulta) e já as põe na ordem dada, tudo num recomeço só
    void definir(std::vector<ListaDeContratos::Linha> linhas, int coluna, Qt::SortOrder ordem,
                 const QDate &hoje = QDate::currentDate());
    // A linha (na ordem mostrada) do contrato; -1 sem ele
    int linhaDoId(qint64 id) const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

    // Os textos de "Vigência" e "Situação" como a lista os mostra
    static QString vigencia(const QString &inicio, const QString &fim);
    enum Estado { Ativo, PrazoVencido, Encerrado };
    static Estado estado(bool ativo, const QString &fim, const QDate &hoje);

private:
    struct Linha
    {
        ListaDeContratos::Linha dados;
        QString numero, aluguel, vence, vigencia;
        Estado estado = Ativo;
    };
    const QString &texto(const Linha &l, int coluna) const;
    // A ordem de `posicoes` (índices em m_linhas) pela coluna, estável
    void ordenar(std::vector<int> &posicoes, int coluna, Qt::SortOrder ordem) const;

    std::vector<Linha> m_linhas; // na ordem da consulta
    std::vector<int> m_ordem;    // a linha mostrada r é m_linhas[m_ordem[r]]
};
