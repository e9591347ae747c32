#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Os nomes legíveis (tipo e nome do registro, nome da coluna, valor encurtado) e as frases que contam
// ao usuário o que a aplicação de um lote recebido fez com os valores de cada computador.
class SyncRotulos
{
public:
    // "Pessoa", "Imóvel"...; uma tabela fora da lista fica com o próprio nome
    static QString rotuloDaTabela(const QString &tabela);
    // "e-mail", "CPF/CNPJ"...; as outras colunas com os sublinhados trocados por espaços
    static QString rotuloDaColuna(const QString &coluna);
    // O texto do valor numa linha só, com no máximo 40 caracteres e "…"; "(vazio)" quando não há nada
    static QString textoDoValor(const QVariant &valor);
    // O tipo do registro e, quando ele tem uma coluna de nome preenchida, o nome entre aspas
    static QString rotuloDoRegistro(const QString &tabela, const QSet<QString> &colunas, const QString &condicao,
                                    const QVariantList &valores);
    // O rótulo de um registro que ainda não existe aqui, com o nome tirado das colunas recebidas
    static QString rotuloDasColunas(const QString &tabela, const QVariantMap &colunas);
    // A primeira coluna de nome (nome, descricao, identificacao, login, titulo, endereco) que está no conjunto
    static QString colunaDeNome(const QSet<QString> &colunas);

    // As frases; rotulo = rótulo do registro, origem = "computador 2" ou "computador "Sala"", valores já em texto
    static QString valorMantido(const QString &rotulo, const QString &coluna, const QVariant &aqui, const QVariant &recebido,
                                const QString &origem);
    static QString valorTrocado(const QString &rotulo, const QString &coluna, const QVariant &antes, const QVariant &recebido,
                                const QString &origem);
    static QString alteracoesPerdidas(const QString &rotulo, const QString &origem);
    static QString valorLocalMudou(const QString &rotulo, const QString &coluna, const QString &valor, const QString &origem,
                                   const QString &novo);
    static QString valorRecebidoMudou(const QString &tabela, const QString &coluna, const QString &origem,
                                      const QString &valor, const QString &novo);
    static QString duplicadoDescartadoAqui(const QString &rotulo, const QString &origem);
    static QString duplicadoMantidoAqui(const QString &rotulo, const QString &origem);
    static QString valorJaUsadoAqui(const QString &rotulo, const QStringList &colunas, const QString &origem);
    static QString alteracaoRecusada(const QString &rotulo, const QString &origem, const QStringList &colunas);
    static QString inclusaoRecusada(const QString &rotulo, const QString &origem, const QStringList &colunas);
    static QString possivelDuplicado(const QVariant &nomeRecebido, const QString &origem, const QVariant &nomeLocal,
                                     const QString &documento);
    static QString registrosLigados(const QString &rotulo, const QString &origem, qint64 total);
    // Dois recebimentos do mesmo lançamento, cada um num computador. Um recebimento é o valor recebido e
    // o dia ("yyyy-MM-dd"); restanteLa > 0 quando o recebimento que ficou deixou esse tanto em aberto
    static QString recebimentoDesfeitoAqui(const QString &rotulo, const QString &origem, double recebidoLa,
                                           const QString &diaLa, double restanteLa, double recebidoAqui,
                                           const QString &diaAqui);
    // O recebimento daqui que não valeu já tinha sido desfeito aqui: o lançamento fica pago pelo de lá
    static QString recebimentoDeLaSobreODesfeitoAqui(const QString &rotulo, const QString &origem, double recebidoLa,
                                                     const QString &diaLa, double restanteLa);
    static QString recebimentoDescartado(const QString &rotulo, const QString &origem, double recebidoLa,
                                         const QString &diaLa, double recebidoAqui, const QString &diaAqui);
    // Um recebimento e uma mudança do valor do mesmo lançamento, cada um num computador: valorAqui quando o
    // valor foi mudado aqui (e o recebimento veio do outro); antes quando o outro sincronizou antes. O
    // lançamento ficou com o valor, o recebido (e o dia do recebimento), o que falta em aberto e o recebido a mais
    static QString valorERecebimento(const QString &rotulo, const QString &origem, bool valorAqui, bool antes, double valor,
                                     double recebido, const QString &dia, double emAberto, double aMais);
    static QString ligadoAApagado(const QString &tabela, const QString &origem, const QString &tabelaApagada);

private:
    static QString rotulosDasColunas(const QStringList &colunas);
};
