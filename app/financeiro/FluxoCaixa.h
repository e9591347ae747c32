#pragma once

#include <QDate>
#include <QList>
#include <QString>

// O fluxo de caixa da imobiliária num mês, dia a dia: o que os pagadores pagaram (sem as cotas de
// condomínio, que são dinheiro dos condomínios), as contas pagas, os repasses feitos aos proprietários e, se
// pedido, o que ainda falta receber e pagar no mês (os repasses que vencem nele também). Só lê: os
// lançamentos e os repasses aqui, em poucas consultas por mês, e as contas por ContasPagar::listar.
namespace FluxoCaixa {

// Uma linha do mês
struct LinhaFluxo
{
    QDate data; // o dia do pagamento; nas previstas, o do vencimento (inválida quando o texto não é data)
    QString descricao;
    double entrada = 0;
    double saida = 0;
    bool previsto = false; // ainda não recebido ou pago
};

// Os lançamentos pagos de `de` a `ate` (pago_em), sem os das cotas: descrição " - " nome de quem pagou,
// entrada = valor_pago; na ordem do pagamento. Consulta que falha não dá linha nenhuma.
QList<LinhaFluxo> recebidos(const QDate &de, const QDate &ate);
// As comissões de venda recebidas de `de` a `ate` (o dia do recebimento): "Comissão - Venda nº N - imóvel"
// e " - " o nome de quem pagou quando há; entrada = a comissão. Consulta que falha não dá linha.
QList<LinhaFluxo> comissoesRecebidas(const QDate &de, const QDate &ate);
// Os lançamentos nem pagos nem cancelados que vencem de `de` a `ate`, sem os das cotas, cujo resto
// (valor − valor_pago) passa de 0,004: "(a receber) " descrição " - " nome, entrada = o resto.
QList<LinhaFluxo> aReceber(const QDate &de, const QDate &ate);

// Os repasses feitos de `de` a `ate` (repassado_em), o caminho de todo dia da tela Repasses: saída = o
// líquido repassado, "Repasse MM/yyyy - imóvel - proprietário"; na ordem do dia. O registrado com líquido de
// R$ 0,00 ou menos (nada foi ao dono) fica de fora. Consulta que falha não dá linha.
QList<LinhaFluxo> repassados(const QDate &de, const QDate &ate);
// Os repasses que vencem no mês de `mes` (os do que foi recebido no mês anterior, no dia do repasse) e
// ainda não foram feitos nem têm a sua conta a pagar (a conta já entra como conta): "(a pagar) Repasse
// MM/yyyy - imóvel - proprietário", saída = o líquido de hoje. Só os com proprietário e líquido acima de 0,004.
QList<LinhaFluxo> repassesAPagar(const QDate &mes);

// Todas as linhas do mês de `mes` (qualquer dia dele), nesta ordem: por data (a inválida antes de todas);
// no mesmo dia o realizado antes do previsto; de resto, recebidos, comissões de venda, contas pagas, repasses feitos, a receber,
// a pagar e repasses a pagar. Um repasse entra uma vez só: a conta paga de um repasse feito fica de fora
// (o repasse já está), em qualquer dia que tenha sido paga.
QList<LinhaFluxo> linhasDoMes(const QDate &mes, bool comPrevisto);

// Somas simples, sem arredondar: o realizado e o previsto
struct Totais
{
    double entrou = 0;
    double saiu = 0;
    double aReceber = 0;
    double aPagar = 0;
    double saldo() const { return entrou - saiu; }
    double saldoPrevisto() const { return entrou - saiu + aReceber - aPagar; }
};
Totais somar(const QList<LinhaFluxo> &linhas);

} // namespace FluxoCaixa
