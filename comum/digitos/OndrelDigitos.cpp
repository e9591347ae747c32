/*
 * Strips text to its ASCII digits and checks CPF and CNPJ numbers by their modulo 11 check digits.
 * Both checks go in the same order: length, then characters, then the refusal of one repeated
 * character, then the arithmetic, which can index and subtract without testing because the earlier
 * steps have passed.
 */
#include "comum/digitos/OndrelDigitos.h"

namespace OndrelDigitos {

namespace {
// Só ASCII, antes de qualquer conta: um caractere cujo código dá certo na aritmética (';' é '0'
// mais 11, os algarismos arábico-índicos são múltiplos de 11 acima de '0') não é um dígito.
bool ehDigitoAscii(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool ehLetraAscii(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
} // namespace

QString soDigitos(const QString &texto)
{
    QString d;
    d.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}


bool cpfConfere(const QString &d)
{
    if (d.size() != 11)
        return false;
    for (const QChar c : d)
        if (!ehDigitoAscii(c))
            return false;
    // Eleven equal digits have to be refused here, since the sums would accept them: for
    // 11111111111 the first sum is 54, and 540 % 11 gives 1, the expected digit.
    bool iguais = true;
    for (int i = 1; i < 11; ++i)
        iguais = iguais && d.at(i) == d.at(0);
    if (iguais)
        return false;
    auto verificador = [&d](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += (d.at(i).unicode() - '0') * (n + 1 - i);
        // The digits 123456789 add up to 210, and 2100 % 11 is 10, which is written as check digit
        // 0.
        const int r = (soma * 10) % 11;
        return r == 10 ? 0 : r;
    };
    return verificador(9) == d.at(9).unicode() - '0' && verificador(10) == d.at(10).unicode() - '0';
}

bool cnpjConfere(const QString &c)
{
    if (c.size() != 14)
        return false;
    for (int i = 0; i < 14; ++i)
        if (!ehDigitoAscii(c.at(i)) && (i >= 12 || !ehLetraAscii(c.at(i))))
            return false;
    bool iguais = true;
    for (int i = 1; i < 14; ++i)
        iguais = iguais && c.at(i) == c.at(0);
    if (iguais)
        return false;
    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    auto verificador = [&c](const int *pesos, int n) {
        int soma = 0;
        // A letter counts as its code minus 48, so 'A' is worth 17 while digits keep their own
        // value.
        for (int i = 0; i < n; ++i)
            soma += (c.at(i).unicode() - 48) * pesos[i];
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return verificador(pesos1, 12) == c.at(12).unicode() - '0'
           && verificador(pesos2, 13) == c.at(13).unicode() - '0';
}

} // namespace OndrelDigitos
