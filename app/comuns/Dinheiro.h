#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// O único arredondamento de dinheiro do sistema: ao centavo, metade para longe do zero.
// Todo passo calculado (multa, juros, rateio, cota-parte...) passa por aqui.
namespace Dinheiro {

// O valor em centavos inteiros (12,345 → 1235; -0,125 → -13; não finito → 0).
qint64 centavos(double reais);
// O valor em reais já arredondado ao centavo.
double arredondar(double reais);
// "R$ 1.234,56": o valor arredondado ao centavo (como acima), escrito como se escreve no Brasil; não finito → R$ 0,00.
// Toda tela, PDF e texto que mostra dinheiro escreve por aqui, para o mesmo valor dar o mesmo centavo em todo lugar.
QString reais(double valor);
// O mesmo para o HTML dos PDFs: "R$&nbsp;1.234,56", que a linha não parte entre o "R$" e o número. Numa célula
// de tabela estreita o texto ainda quebra no meio do número: a célula vai com white-space: nowrap.
QString reaisHtml(double valor);

// Um pedaço de uma divisão: quem leva (o id, que desempata) e o seu peso (a parte do dono no imóvel...)
struct Peso
{
    qint64 id = 0;
    double peso = 0;
};
// Reparte um valor pelos pesos sem sobrar nem faltar centavo: cada um leva valor × peso ÷ soma dos pesos
// arredondado ao centavo, e a diferença que os arredondamentos deixam, para mais ou para menos, fica com o
// de maior peso (entre pesos iguais, o de menor id). A regra não depende da ordem dos pesos: quem reparte o
// mesmo valor entre as mesmas pessoas dá a mesma parte a cada uma. As partes voltam na ordem dos pesos;
// vazia sem peso (ou com pesos que somam zero ou menos).
QList<double> repartir(double valor, const QList<Peso> &pesos);
// Reparte cada valor de uma lista pelos mesmos pesos, de modo que as duas somas fechem: as partes de cada valor somam
// o valor, e as partes de cada um somam a parte dele na soma dos valores (a de repartir: o extrato de um dono lista os
// itens dele e o total, e os itens somam o total). Cada um, fora o que leva a diferença, recebe a parte acumulada
// arredondada menos a que já levou; o que leva a diferença fica com o que sobra de cada valor. O resultado vem por
// valor ([valor][peso], os pesos na ordem dada); vazio sem peso (ou com pesos que somam zero ou menos).
QList<QList<double>> repartirCada(const QList<double> &valores, const QList<Peso> &pesos);

} // namespace Dinheiro
