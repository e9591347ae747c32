#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
// === desenho ===
#include <QByteArray>
#include <QPolygonF>
#include <QStringList>
// === fim desenho ===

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
    // === desenho ===
    // O desenho importado: o contorno de cada lote ativo (pelo id do imóvel, 3 pontos ou mais) e as linhas do
    // fundo da planta (2 pontos ou mais), nas coordenadas do desenho
    struct Desenho
    {
        QHash<int, QPolygonF> contornos;
        QList<QPolygonF> fundo;
    };
    static Desenho desenho(int idGrupo);
    // Grava o documento de contornos ("formato" "tarvelo-loteamento") numa transação só: os contornos, a
    // latitude e a longitude, a frente e os fundos de cada lote e o fundo da planta. Sem nenhum lote que
    // combine, nada fica gravado. contornos: quantos gravou; naoCadastrados: os do documento sem lote
    // cadastrado; semContorno: os cadastrados que não receberam contorno deste documento.
    static bool importarDesenho(int idGrupo, const QByteArray &dados, int *contornos, QStringList *naoCadastrados,
                                QStringList *semContorno, QString *erro);
    // === fim desenho ===
    static QList<int> lotesSemVenda(int idGrupo);
};
