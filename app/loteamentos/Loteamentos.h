#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// Loteamentos: os lotes de cada loteamento, as situações, a planta e o desenho.
class Loteamentos
{
public:
    struct Situacao
    {
        QString chave;
        QString nome;
        QColor cor;
    };

    struct Lote
    {
        int id = 0;
        int idGrupo = 0;
        QString quadra;
        QString lote;
        double area = 0;
        double frente = 0;
        double fundos = 0;
        double declividade = -1;
        QString caracteristicas;
        double valor = 0;
        QString situacaoManual = QStringLiteral("disponivel");
        QDate reservadoAte;
        int idInteressado = 0;
        QString observacoes;
        double mapaX = -1;
        double mapaY = -1;
        qint64 idVenda = 0;
        QString etapaVenda;
        int idComprador = 0;

        QString situacao() const;
    };

    struct Loteamento
    {
        int id = 0;
        QString nome;
        QString cidade;
        QString uf;
        QString matricula;
        int lotes = 0;
        bool temPlanta = false;
    };

    struct Desenho
    {
        int contornos = 0; // lotes ativos com contorno
    };

    static const QList<Situacao> &situacoes();
    static Situacao situacao(const QString &chave);
    static bool ehLoteamento(int idGrupo);
    // Os lotes ativos do loteamento, cada um com a sua venda, na ordem do loteamento
    static QList<Lote> lotes(int idGrupo);
    // O imóvel como lote (ativo ou não), com a sua venda; o valor é o de lote_dados, 0 sem ele. Id 0 sem o imóvel.
    static Lote carregar(int idImovel);
    // Os lotes ativos de todos os loteamentos numa consulta, só com o que a lista de imóveis mostra: a
    // situação de hoje (posição em situacoes(); -1 para um código que não está lá). Juntos por
    // loteamento (em ordem de id do loteamento) e, dentro de cada um, na ordem do loteamento.
    struct LoteNaLista
    {
        int id = 0;
        int idGrupo = 0;
        int situacao = 0;
    };
    static std::vector<LoteNaLista> lotesNaLista();
    static Loteamento carregarLoteamento(int idGrupo);
    static Desenho desenho(int idGrupo);
    static QList<int> lotesSemVenda(int idGrupo);
};
