#pragma once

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

} // namespace Dinheiro
