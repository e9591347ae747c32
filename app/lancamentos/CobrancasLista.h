#pragma once

#include "comuns/LinhasOrdenaveis.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include <vector>

struct sqlite3;

// As linhas da tela "Cobranças": o que está em aberto (com os dias de atraso e a multa e os juros da data)
// ou o que foi recebido num período. Tudo é lido de uma vez, em poucas consultas (os lançamentos, os nomes,
// os imóveis e as taxas de atraso), e a conta do atraso de cada linha é a de Cobrancas::calcularCom. Com muitos
// lançamentos, a leitura deles é repartida em faixas de id, numa fila que a linha da tela lê junto com poucos leitores
// de apoio em conexões só de leitura.
// A primeira célula guarda o id do lançamento (Qt::UserRole); as colunas de data, dias e valores guardam a
// chave de ordenação em PapelChave (a data guardada como texto, os dias e os valores como números).
class CobrancasLista final : public LinhasOrdenaveis
{
    Q_OBJECT
public:
    enum Coluna { QuemPaga, Imovel, Descricao, Data, Atraso, Valor, Encargos, Total, Situacao, Colunas };
    static constexpr int PapelChave = Qt::UserRole + 1;

    // O que carregar
    struct Filtro
    {
        bool recebidos = false; // falso: em aberto (por vencimento); verdadeiro: recebidos (por data do pagamento)
        QString de, ate;        // "yyyy-MM-dd", as duas pontas dentro
        QString busca;          // parte do nome de quem paga ou do imóvel, sem diferença de maiúsculas; vazia = tudo
        bool soAtrasados = false;
        QDate hoje;             // a data da multa e dos juros (e do "vence em")
    };
    // O que as linhas carregadas somam (a linha dos totais)
    struct Resumo
    {
        int linhas = 0;
        double soma = 0; // da coluna Total / Recebido
        int atrasadas = 0;
        double somaAtrasadas = 0;
        bool falhou = false;
    };

    explicit CobrancasLista(QObject *parent = nullptr);

    // Lê de novo e troca as linhas (na ordem da consulta: por vencimento e nome, ou pagamento mais recente)
    Resumo carregar(const Filtro &filtro);
    // Em aberto com vencimento antes de `antes` e antes de `hoje` (também os sem vencimento): quantos e a soma
    // do valor; falso quando a consulta falha
    static bool anteriores(const QString &antes, const QString &hoje, int *quantos, double *soma);

    // Para os testes: a partir de quantos ids a leitura é repartida entre várias conexões; e o que cada leitor de
    // apoio faz antes de pegar tarefas (um leitor que a máquina ocupada não deixa andar), com o que diz se a fila
    // já acabou
    static void definirMinimoPorParte(qint64 ids);
    static void definirInicioDosLeitores(std::function<void(const std::function<bool()> &filaVazia)> inicio);

    void definirCabecalho(int coluna, const QString &texto);
    int idDaLinha(int linha) const;

    // "R$ 1.234,56" (o sinal de menos depois do "R$ ")
    static QString dinheiro(double valor);
    // "1 dia", "%1 dias"
    static QString textoDias(int dias);

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    // Estável: as linhas de chave igual ficam na ordem da consulta
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    // Sem textos dentro: as 300 mil linhas de uma carteira grande se copiam como memória
    struct Linha
    {
        int id = 0;
        int pessoa = -1; // em m_nomes; -1 sem pessoa
        int imovel = -1; // em m_imoveis; -1 sem imóvel
        int dias = 0;    // de atraso
        int diasParaVencer = 0;
        int indiceData = 0; // em m_datas: o vencimento ou o pago_em
        int descricao = 0;  // em m_descricoes
        int forma = 0;      // em m_formas (só recebidos)
        bool recebido = false;
        double valor = 0;
        double encargos = 0; // multa + juros de hoje, ou o que se pagou além do valor
        double total = 0;
    };
    struct DataLida
    {
        QString texto; // como guardada
        QDate data;    // inválida quando o texto não é "yyyy-MM-dd"
    };
    struct Parte;
    static void lerParte(sqlite3 *db, const Filtro &filtro, const void *taxasDoAtraso, qint64 de, qint64 ate, Parte &parte);
    const DataLida &dataDe(const Linha &l) const { return m_datas[size_t(l.indiceData)]; }
    const Linha &linha(int i) const { return m_linhas[size_t(m_ordem[size_t(i)])]; }
    QString textoDaSituacao(const Linha &l) const;
    // A permutação das linhas na ordem da coluna (chamada por sort, dentro da reordenação)
    void ordenarPor(int coluna, Qt::SortOrder ordem);

    QStringList m_cabecalhos;
    QStringList m_nomes;   // de quem paga, cada pessoa uma vez
    QStringList m_imoveis; // a descrição de cada imóvel que aparece, uma vez
    std::vector<DataLida> m_datas;
    QStringList m_descricoes;
    QStringList m_formas;
    std::vector<Linha> m_linhas;
    std::vector<int> m_ordem; // a linha da vista -> a linha lida
};
