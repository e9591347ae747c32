#pragma once

#include <functional>

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

// O desenho do topógrafo (DXF em texto): a leitura, a geometria dos contornos e a identificação de cada
// lote cadastrado no desenho. Só funções estáticas, sem estado entre as chamadas e sem banco.
class DesenhoDxf
{
public:
    struct Polilinha
    {
        QString camada;
        QPolygonF pontos; // pelo menos 2, arcos e bulges já em pontos, nas unidades do desenho
        bool fechada = false;
    };

    struct Texto
    {
        QString camada;
        QString texto; // já limpo, nunca vazio
        QPointF posicao;
    };

    struct Arquivo
    {
        QList<Polilinha> polilinhas;
        QList<Texto> textos;
        QStringList camadas; // as camadas usadas, em ordem alfabética
    };

    struct FrenteFundos
    {
        bool ok = false;
        double frente = 0;
        double fundos = 0;
        QString motivo;
    };

    struct LoteCadastro
    {
        int id = 0;
        QString quadra;
        QString lote;
        double area = 0;
    };

    enum Como : qint32 { Nenhum = 0, NumeroEArea = 1, NumeroAreaVizinhos = 2, SoArea = 3, AreaDiferente = 4 };

    struct Contorno
    {
        QPolygonF pontos;
        double area = 0;
        QString numero;
        int numerosDentro = 0;
    };

    struct LoteIdentificado
    {
        int id = 0;
        QString quadra;
        QString lote;
        double area = 0;
        int contorno = -1;
        Como como = Nenhum;
    };

    struct Identificacao
    {
        QList<Contorno> contornos;
        QList<LoteIdentificado> lotes;
        int contornosNaCamada = 0;
        int numerosNaCamada = 0;
        int contornosComDoisNumeros = 0;
    };

    // O arquivo inteiro: maior que isto é recusado sem ler
    static constexpr qint64 tamanhoMaximo = qint64(512) * 1024 * 1024;
    // A coordenada mais longe (em valor absoluto) que um levantamento tem: UTM em metros fica abaixo de 10^7;
    // a que passa disto é recusada com a linha
    static constexpr double maiorCoordenada = 1e9;

    // `andamento` (quando dado) recebe o quanto do arquivo já foi lido (0 a 100) e, falso, para a leitura
    static bool ler(const QString &caminho, Arquivo *arquivo, QString *erro, const std::function<bool(int porcento)> &andamento = {});

    static double area(const QPolygonF &pontos);
    static QPointF pontoDentro(const QPolygonF &pontos);
    static bool utmParaLatLon(double leste, double norte, int fuso, bool sul, double *latitude, double *longitude);
    static FrenteFundos medirFrenteFundos(const QPolygonF &lote, const QList<QPolygonF> &contornos,
                                          const QList<QPolygonF> &eixos);

    static Identificacao identificar(const Arquivo &arquivo, const QString &camadaLotes, const QString &camadaNumeros,
                                     const QList<LoteCadastro> &lotes);
    static QString sugerirCamadaLotes(const Arquivo &arquivo);
    static QString sugerirCamadaNumeros(const Arquivo &arquivo, const QString &camadaLotes);
    static QString sugerirCamadaEixos(const Arquivo &arquivo);
    static QString textoDoComo(Como como);
};
