#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// As cobranças: o que um lançamento atrasado custa numa data (dias, multa, juros e total), a regra de
// atraso que vai com o PIX, a validade do PIX, as formas de pagamento e o valor por extenso do recibo.
namespace Cobrancas {

// O que o lançamento custa numa data de pagamento
struct Calculo
{
    int dias = 0;      // dias de atraso (0 quando em dia)
    double multa = 0;  // multa em reais
    double juros = 0;  // juros em reais
    double total = 0;  // valor + multa + juros
};

// O devido do lançamento na data; tudo zero quando ele não existe. Não olha a situação.
Calculo calcular(int idLancamento, const QDate &data);
// A mesma conta com o que calcular lê do banco: o valor, o vencimento guardado ("yyyy-MM-dd"), as taxas e a marca
// da multa já cobrada (o restante de um parcial atrasado: a multa de uma dívida é cobrada uma vez, e ele só rende
// juros). As listas leem tudo de uma vez e fazem a conta aqui; cada passo é arredondado ao centavo.
Calculo calcularCom(double valor, const QString &vencimento, double multaPct, double jurosMesPct, const QDate &data,
                    bool multaCobrada = false);
// O mesmo com o vencimento já lido (inválido = sem vencimento)
Calculo calcularCom(double valor, const QDate &vencimento, double multaPct, double jurosMesPct, const QDate &data,
                    bool multaCobrada = false);
// As taxas de atraso (%): as do contrato quando há contrato, senão as do condomínio da cota, senão zero
void taxasDoAtraso(int idContrato, int idCota, double *multaPct, double *jurosMesPct);

// A regra de atraso do grupo do mês ("C-id" ou "U-id") para a cobrança PIX; vazia quando não há. A multa vale só
// para a parte do grupo ainda não multada (o banco cobra uma percentagem só da cobrança inteira)
QJsonObject regraDoAtrasoParaPix(const QString &referencia, const QString &competencia);
// Dias em que o PIX ainda pode ser pago depois do vencimento (0 a 365; 365 sem configuração válida)
int validadePixDias();
// Grava presa em 0..365; falso (com o texto do banco em *erro) quando não gravou
bool salvarValidadePixDias(int dias, QString *erro = nullptr);

// (código, nome) das formas de receber, na ordem em que o recebimento as oferece
QList<QPair<QString, QString>> formas();
// O nome da forma de pagamento (também as de PIX automático e de teste); o código sem nome volta igual
QString nomeDaForma(const QString &forma);

// "mil duzentos e trinta e quatro reais e cinquenta e seis centavos"; "zero real" sem centavos
QString valorPorExtenso(double valor);
// As palavras de 1 a 999 ("cento e vinte e três"); vazio fora disso
QString centenaPorExtenso(int numero);

} // namespace Cobrancas
