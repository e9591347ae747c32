#pragma once

#include <QtGlobal>

// A parte de cada proprietário no imóvel, como os repasses, o informe do IR e a DIMOB a contam: a parte
// gravada que não passa de 0 (vazia, zero, negativa ou texto) vale 100, e cada dono leva a sua parte sobre
// a soma das partes do imóvel. Partes que somam 100 dão a conta de sempre (parte × valor ÷ 100); as que
// não somam nunca declaram nem repassam mais do que entrou.
namespace PartesDosDonos {

// A parte gravada (em %) como ela conta
inline double parte(double percentual) { return percentual > 0 ? percentual : 100.0; }

// A parte do valor que cabe a um dono: valor × parte ÷ soma das partes do imóvel (soma sem sentido = 100)
inline double doValor(double valor, double parte, double somaDasPartes)
{
    const double soma = somaDasPartes > 0 ? somaDasPartes : 100.0;
    return valor * parte / soma;
}

// A parte de um dono no imóvel, em %, já sobre a soma (60 e 60 dão 50 cada)
inline double efetiva(double parte, double somaDasPartes) { return doValor(100.0, parte, somaDasPartes); }

// As partes somam 100, com a folga de um centésimo que três partes de 33,33 (99,99) pedem? Em centésimos
// inteiros: somada em double, 60 + 39,99 ficava a menos de 0,01 de 100 e 33,33 × 3 a mais, e o mesmo
// centésimo de diferença era aceito numa e recusado na outra. O cadastro do imóvel, os repasses e a DIMOB
// usam esta mesma regra.
inline bool somam100(double somaDasPartes)
{
    if (!(somaDasPartes > -1e12 && somaDasPartes < 1e12))
        return false;
    const double centesimos = somaDasPartes * 100.0;
    const qint64 inteiros = qint64(centesimos >= 0 ? centesimos + 0.5 : centesimos - 0.5);
    return qAbs(inteiros - 10000) <= 1;
}

} // namespace PartesDosDonos
