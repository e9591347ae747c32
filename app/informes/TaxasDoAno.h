#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// As taxas que a imobiliária cobrou dos donos num ano, como os repasses as cobram: a de administração sobre o
// aluguel e a multa, menos o aluguel do 1º mês do contrato com taxa de intermediação (esse aluguel paga a
// intermediação), e a taxa de intermediação uma vez, no mês em que o 1º aluguel foi pago pela primeira vez. O
// informe do IR e a DIMOB contam assim, para a taxa que declaram ser a que os repasses descontaram.
namespace TaxasDoAno {

// O começo "WITH primeiros AS (...)" de uma consulta: cada contrato com taxa de intermediação e o mês do seu
// 1º aluguel não cancelado (contrato, mes)
QString comPrimeiros();
// A soma do que entra na base da taxa de administração, para a consulta de lancamentos "l" ligada a
// "LEFT JOIN primeiros pr ON pr.contrato = l.id_contrato"
QString somaDaBase();

// A taxa de intermediação do ano por contrato: o valor e o mês (1 a 12) do repasse gravado que a cobrou ou, sem
// ele, do primeiro pagamento do 1º aluguel, só quando esse mês caiu no ano
struct Intermediacao
{
    double valor = 0;
    int mes = 0;
};
// Falso com o texto do banco em *erro quando a leitura falhou (a taxa não some calada do informe)
bool intermediacoes(int ano, QHash<qint64, Intermediacao> *lidas, QString *erro);

} // namespace TaxasDoAno
