#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// Condomínio: a regra de cobrança das cotas de cada condomínio.
class Condominio
{
public:
    struct Config
    {
        QString modo = QStringLiteral("fixa");      // 'fixa' cota fixa, 'rateio' das despesas do mês anterior
        QString divisao = QStringLiteral("fracao"); // 'fracao' pela fração ideal, 'igual' em partes iguais
        double fundo_reserva_pct = 0;
        double multa_pct = 2;
        double juros_mes_pct = 1;
        double cota_padrao = 0;

        bool operator==(const Config &) const = default;
    };

    // A regra guardada do grupo, ou a padrão quando não há (ou a leitura falha)
    static Config config(int idGrupo);
    // Confere o nível do usuário em "imoveis" (alterar); falso com o erro do banco em *erro
    static bool salvarConfig(int idGrupo, const Config &config, QString *erro = nullptr);
    // Se há algum condomínio ativo (o menu só mostra "Condomínio" quando há)
    static bool haCondominioAtivo();

    // Quem paga a cota da unidade: o responsável dela, quando há; senão o primeiro locatário (na ordem em
    // que foram incluídos) do contrato ativo da unidade, senão o proprietário de maior parte; 0 sem ninguém
    static int quemPaga(int idImovel, int idResponsavel);
    // O mesmo pagador automático (sem responsável) de todas as unidades ativas dos condomínios ativos, lido
    // de uma vez: unidade -> pessoa (as unidades sem ninguém ficam de fora)
    static QHash<qint64, qint64> pagadoresAutomaticos();
    // A cota do mês de uma unidade de cota fixa: o valor fixo dela, senão a cota padrão do condomínio
    static double valorDaCota(double valorFixo, const Config &regra);
    // A cota da unidade (a de menor id, ativa ou não); criada (sem responsável, fixa, valor 0, ativa) quando
    // não há. 0 quando não deu (o erro do banco em *erro)
    static qint64 garantirCota(qint64 idImovel, QString *erro = nullptr);
    // O mês antes de "yyyy-MM"; vazio quando não é um mês
    static QString competenciaAnterior(const QString &competencia);
    // A soma das despesas do condomínio no mês (só as rateáveis, se pedido); 0 sem nenhuma ou na falha
    static double totalDespesas(int idGrupo, const QString &competencia, bool soRateaveis);

    // Uma unidade que entra no rateio
    struct UnidadeCobrada
    {
        qint64 imovel = 0;
        double fracao = 0;
        qint64 pagador = 0; // sem pagador (0) a unidade não é cobrada
    };
    // O rateio de um total entre as unidades cobradas do condomínio (as ativas, com a cota ativa ou sem cota,
    // que têm quem pague), pela fração ideal ou em partes iguais, em centavos inteiros: cada uma a sua parte
    // truncada, e o que sobra vai para a primeira (na ordem dos ids) de maior parte. Vazio, com o motivo em
    // *erro, quando não há unidade cobrada ou as frações não somam nada.
    static QMap<qint64, double> dividir(int idGrupo, double total, const QString &divisao, QString *erro = nullptr);
    // A mesma conta sobre unidades já lidas (a geração do mês lê todas de uma vez)
    static QMap<qint64, double> dividirEntre(QList<UnidadeCobrada> unidades, double total, const QString &divisao,
                                             QString *erro = nullptr);
    // As unidades do rateio de um condomínio, na ordem dos ids, cada uma com o seu pagador
    static QList<UnidadeCobrada> unidadesCobradas(int idGrupo);
    // O fundo de reserva de uma cota: valor × percentual ÷ 100 arredondado ao centavo; 0 quando um deles é 0
    // ou menos
    static double fundoDeReserva(double valor, double percentual);
};
