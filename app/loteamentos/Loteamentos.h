#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPolygonF>
#include <QString>
#include <QStringList>
// === desenho ===
#include <QByteArray>
#include <QPolygonF>
#include <QStringList>
// === fim desenho ===

#include <functional>
#include <memory>
#include <vector>

class QObject;
namespace TrabalhoDeFundo {
class Andamento;
}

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
        QString titulo() const;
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
    // cadastrado; semContorno: os cadastrados que não receberam contorno deste documento; semLocalizacao (quando
    // dado): os que receberam o contorno sem a latitude e a longitude. Cada gravação é conferida: a que falha
    // desfaz tudo e diz qual foi.
    static bool importarDesenho(int idGrupo, const QByteArray &dados, int *contornos, QStringList *naoCadastrados,
                                QStringList *semContorno, QString *erro, QStringList *semLocalizacao = nullptr);
    // O resultado do documento gravado fora da linha da janela: o de importarDesenho
    struct ImportacaoDoDesenho
    {
        bool ok = false;
        bool cancelada = false; // parada por quem pediu: nada ficou gravado
        int contornos = 0;
        QStringList naoCadastrados;
        QStringList semContorno;
        QStringList semLocalizacao;
        QString erro;
    };
    // A mesma gravação numa conexão própria, fora da linha da janela (como importarCsvAoFundo): aoAndar com o
    // quanto foi (0 a 100), aoTerminar uma vez com o resultado; sem o nível, aoTerminar na hora e nada começa
    static std::shared_ptr<TrabalhoDeFundo::Andamento> importarDesenhoAoFundo(QObject *dono, int idGrupo, const QByteArray &dados,
                                                                             std::function<void(int porcento)> aoAndar,
                                                                             std::function<void(const ImportacaoDoDesenho &)> aoTerminar);
    // === fim desenho ===

    // O que a limpeza completa tirou e o que ficou
    struct ResumoLimpeza
    {
        int contornos = 0;
        int lotesApagados = 0;
        int lotesMantidos = 0;
        bool plantaApagada = false;
    };

    static const QList<Situacao> &situacoes();
    static Situacao situacao(const QString &chave);
    // Quantos lotes estão na situação, como os resumos dizem: agrupados e com o nome dela em minúsculas, no
    // singular só para 1 ("1 disponível", "1.001 disponíveis", "3 aguardando resposta")
    static QString contarNaSituacao(qint64 quantos, const Situacao &situacao);
    // As situações que se escolhem à mão (todas menos "negociacao", que vem da venda)
    static QList<Situacao> situacoesManuais();
    // Formas canônicas: maiúsculas, sem "QUADRA"/"QD." nem "LOTE" na frente, o número inteiro sem zeros à esquerda
    static QString normalizarQuadra(const QString &quadra);
    static QString normalizarLote(const QString &lote);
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
    static QList<Loteamento> lista();
    static int criar(const QString &nome, const QString &cidade, const QString &uf, const QString &matricula, QString *erro);
    // Grava o lote numa transação; recusa outro lote do loteamento com a mesma quadra e número
    static bool salvar(Lote &lote, QString *erro);
    static bool marcarNoMapa(int idImovel, double x, double y, QString *erro);
    static QString nomeDoInteressado(int id);
    static QList<QPair<int, QString>> interessados();

    // A planta (imagem JPEG guardada no banco)
    static bool salvarPlanta(int idGrupo, const QImage &imagem, QString *erro);
    static QImage planta(int idGrupo);
    static bool girarPlanta(int idGrupo, QString *erro);

    // A planilha de lotes: cada linha grava inteira ou nada; erro recebe o relatório também no sucesso. As
    // colunas vão pela posição (colunasDaPlanilha); um cabeçalho com os nomes em outra ordem é recusado inteiro.
    // Cada número é lido como foi escrito: o que não é número, o negativo e o que se lê de dois jeitos são
    // ditos na linha, que fica de fora.
    static bool importarCsv(int idGrupo, const QString &texto, int idProprietario, int *criados, int *atualizados,
                            QString *erro);
    // O resultado da planilha importada fora da linha da janela: o de importarCsv
    struct ImportacaoDaPlanilha
    {
        bool ok = false;        // algum lote criado ou atualizado
        bool cancelada = false; // parada por quem pediu: nada ficou gravado
        int criados = 0;
        int atualizados = 0;
        QString texto; // o relatório (o erro de importarCsv)
    };
    // A mesma importação fora da linha da janela, numa conexão própria: aoAndar vem na linha da janela com o
    // quanto foi gravado (0 a 100) e aoTerminar, uma vez, com o resultado. Sem o nível de alterar, aoTerminar
    // vem na hora com a recusa e nada começa (nulo). O andamento devolvido cancela; sumir o dono também
    static std::shared_ptr<TrabalhoDeFundo::Andamento> importarCsvAoFundo(QObject *dono, int idGrupo, const QString &texto,
                                                                         int idProprietario, std::function<void(int porcento)> aoAndar,
                                                                         std::function<void(const ImportacaoDaPlanilha &)> aoTerminar);
    // "Quadra; Lote; Área (m²); Declividade (%); Frente (m); Fundos (m); Valor (R$)": a ordem lida
    static QString colunasDaPlanilha();
    // O maior de cada número do lote, o que a ficha mostra e grava: a planilha e o desenho não passam disso
    static constexpr double maiorArea = 9999999;
    static constexpr double maiorMedida = 99999;
    static constexpr double maiorDeclividade = 1000;
    static constexpr double maiorValor = 999999999.99;

    static bool limparDesenho(int idGrupo, int *removidos, QString *erro);
    // Os lotes que podem sair: livres ou indisponíveis, sem venda, interessado nem outro registro ligado
    static QList<int> lotesSemVenda(int idGrupo);
    // Apaga os lotes numa transação, conferindo cada um de novo lá dentro: o que ganhou venda, interessado
    // ou outro registro desde a lista fica (mantidos conta esses)
    static bool apagarLotes(const QList<int> &ids, int *apagados, QString *erro, int *mantidos = nullptr);
    static bool limparTudo(int idGrupo, ResumoLimpeza *resumo, QString *erro);

    // A ordem dos lotes (quadra mais curta antes; depois letra a letra; os números inteiros antes dos
    // outros e entre si pelo valor; o resto pelo texto): uma ordem fraca estrita
    static bool antes(const QString &quadraA, const QString &loteA, const QString &quadraB, const QString &loteB);

    // O texto da recusa a quem só pode ver os imóveis
    static QString textoSemPermissao();
};
