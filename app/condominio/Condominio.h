#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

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
    // de uma vez: unidade -> pessoa (as unidades sem ninguém ficam de fora). Com o grupo (acima de 0), o de
    // todas as unidades dele, ativas ou não (a nota fiscal das cotas pega também as inativas com lançamento)
    static QHash<qint64, qint64> pagadoresAutomaticos(int idGrupo = 0);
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
    // O rateio de um total entre as unidades do condomínio (as ativas, com a cota ativa ou sem cota), pela
    // fração ideal ou em partes iguais, em centavos inteiros: cada uma a sua parte truncada, e o que sobra vai
    // para a primeira (na ordem dos ids) de maior parte. Volta a parte das que têm quem pague; a unidade sem
    // quem pague fica com a sua parte (em *semPagador), que não é cobrada de ninguém nem passa para as outras.
    // Vazio, com o motivo em *erro, quando não há unidade cobrada ou as frações não somam nada.
    static QMap<qint64, double> dividir(int idGrupo, double total, const QString &divisao, QString *erro = nullptr,
                                        QMap<qint64, double> *semPagador = nullptr);
    // A mesma conta sobre unidades já lidas (a geração do mês lê todas de uma vez)
    static QMap<qint64, double> dividirEntre(QList<UnidadeCobrada> unidades, double total, const QString &divisao,
                                             QString *erro = nullptr, QMap<qint64, double> *semPagador = nullptr);
    // As unidades do rateio de um condomínio (as de cotasDoCondominio com a cota ativa), na ordem dos ids
    static QList<UnidadeCobrada> unidadesCobradas(int idGrupo);
    // O fundo de reserva de uma cota: valor × percentual ÷ 100 arredondado ao centavo; 0 quando um deles é 0
    // ou menos
    static double fundoDeReserva(double valor, double percentual);

    // --- As despesas do mês, as cotas das unidades, o saldo inicial e o balancete ---

    // Uma despesa do condomínio num mês (condominio_despesas)
    struct Despesa
    {
        qint64 id = 0; // 0 = nova
        int id_grupo = 0;
        QString competencia; // "yyyy-MM"
        QString categoria;
        QString descricao;
        QString fornecedor;
        double valor = 0;
        QString vencimento; // "yyyy-MM-dd" ou vazio
        QString pago_em;    // "yyyy-MM-dd"; vazio = não paga
        QString forma_pagamento;
        bool rateavel = true;
        QString observacoes;
    };
    // As categorias de despesa que a tela oferece, na ordem
    static QStringList categoriasDeDespesa();
    // O nome da categoria como a tela e o balancete mostram: a gravada pelo código curto (outra versão, uma
    // importação: "agua", "energia", "obra") vira o nome da lista ("Água e esgoto"); uma que não é da lista
    // fica como foi digitada
    static QString nomeDaCategoria(const QString &categoria);
    // As despesas do condomínio no mês, por vencimento e id; vazia sem nenhuma ou na falha (que diz a razão em *erro)
    static QList<Despesa> despesasDoMes(int idGrupo, const QString &competencia, QString *erro = nullptr);
    // As despesas pagas dentro do mês (pela data do pagamento), de qualquer competência, pelo pagamento e id
    static QList<Despesa> despesasPagasNoMes(int idGrupo, const QString &competencia, QString *erro = nullptr);
    // Grava a despesa (id 0: nova, com o id dado em despesa.id). Recusa valor de 0 ou menos, mês inválido e
    // nível abaixo de alterar em "despesas"; falso com o motivo em *erro
    static bool salvarDespesa(Despesa &despesa, QString *erro = nullptr);
    // Pede nível de excluir em "despesas"; falso (com o motivo) quando não apagou nada
    static bool excluirDespesa(qint64 id, QString *erro = nullptr);

    // A cota de uma unidade como a tela e o balancete a mostram
    struct CotaDaUnidade
    {
        qint64 imovel = 0;
        QString unidade;     // a identificação da unidade
        double fracao = 0;   // a fração ideal
        qint64 cota = 0;     // a cota (a de menor id); 0 sem cota ainda
        qint64 responsavel = 0; // quem foi escolhido para pagar; 0 = automático
        qint64 pagador = 0;  // quem paga de fato (o responsável ou o automático); 0 sem ninguém
        QString nomePagador;
        double valor_fixo = 0;
        bool ativa = true;   // sem cota ainda conta como ativa
    };
    // As unidades ativas do condomínio com a cota de cada uma, na ordem dos ids, numa consulta só
    static QList<CotaDaUnidade> cotasDoCondominio(int idGrupo);
    // Muda quem paga (0 = automático), a cota fixa e se a unidade é cobrada, na cota da unidade (criada quando
    // falta) numa transação. Pede nível de alterar em "cotas"
    static bool salvarCota(qint64 idImovel, qint64 idResponsavel, double valorFixo, bool ativa, QString *erro = nullptr);

    // O saldo inicial do balancete: o mês ("yyyy-MM", vazio sem saldo inicial) e o valor naquele começo de mês
    struct SaldoInicial
    {
        QString competencia;
        double valor = 0;
    };
    static SaldoInicial saldoInicial(int idGrupo);
    // Mês vazio tira o saldo inicial. Pede nível de alterar em "despesas"
    static bool salvarSaldoInicial(int idGrupo, const SaldoInicial &saldo, QString *erro = nullptr);

    // Os condomínios ativos, por nome: id e nome
    static QList<QPair<int, QString>> condominiosAtivos();

    // O que uma unidade pagou no mês por uma competência, num dia: a cota e o fundo de reserva
    struct Recebimento
    {
        qint64 imovel = 0;
        QString unidade;
        QString pagador;
        QString competencia;
        QString pago_em;
        double cota = 0;
        double fundo = 0;
    };
    // A parte de uma unidade no rateio das despesas do mês
    struct ParteDoRateio
    {
        qint64 imovel = 0;
        QString unidade;
        QString pagador;
        double fracao = 0;
        double valor = 0;
        double fundo = 0; // o fundo de reserva sobre a parte
    };
    // O balancete de um mês, já somado
    struct Balancete
    {
        int idGrupo = 0;
        QString condominio;
        QString competencia;
        Config regra;
        QList<Despesa> despesas;              // as do mês (a competência), que o rateio divide
        QList<Despesa> pagasDeOutrosMeses;    // as de outra competência pagas dentro do mês
        double totalDespesas = 0;
        double totalRateavel = 0;
        double despesasPagas = 0;             // o caixa: as pagas dentro do mês (pela data do pagamento), de qualquer competência
        double despesasAPagar = 0;            // as do mês ainda não pagas no fim dele
        QList<Recebimento> recebimentos;
        double totalRecebido = 0;
        double fundoRecebido = 0;
        SaldoInicial inicial;
        bool antesDoSaldoInicial = false; // o mês é anterior ao saldo inicial: não há saldo a levar
        double saldoAnterior = 0;
        double saldoFinal = 0;
        QList<ParteDoRateio> rateio;
        double fundoDoRateio = 0;
        QString erroDoRateio; // o motivo de não haver rateio (sem unidades cobradas, sem frações)
    };
    // Lê e soma o balancete do mês (poucas consultas, nenhuma por unidade). Falso com o motivo quando o
    // condomínio não existe ou o mês é inválido
    static bool montarBalancete(int idGrupo, const QString &competencia, Balancete *balancete, QString *erro = nullptr);
    static QString htmlDoBalancete(const Balancete &balancete);
    // "Balancete %1 - %2.pdf" (o mês MM-yyyy e o condomínio), seguro para arquivo
    static QString nomeDoBalancete(const Balancete &balancete);
    // Monta, faz o PDF e guarda em Documentos ('balancete', o condomínio) com o total do rateio em
    // "cond_total_%1", numa transação. O id do documento (0 na falha, com o motivo em *erro); os bytes em *pdf
    static qint64 emitirBalancete(int idGrupo, const QString &competencia, QByteArray *pdf = nullptr,
                                  QString *nomeArquivo = nullptr, QString *erro = nullptr);
    // A última parte de emitirBalancete, para quem fez o PDF fora da linha da janela: guarda o PDF do balancete
    // montado em Documentos, com o total do rateio, numa transação. O id do documento (0 na falha, com o motivo)
    static qint64 guardarBalancete(const Balancete &balancete, const QByteArray &pdf, QString *erro = nullptr);
    // O dinheiro como a tela e o balancete mostram: "R$ 1.234,56"
    static QString dinheiro(double valor);
};
