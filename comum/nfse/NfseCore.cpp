/*
 * Wipes a certificate's private key from memory and checks CNPJ and CPF numbers by their two check
 * digits. Both checks strip the punctuation, refuse a wrong length or one repeated digit, then
 * recompute each digit with digitoMod11.
 */
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/NfseInterno.h"
#include "comum/nfse/OndrelNfse.h"

#include <openssl/crypto.h>

namespace NfseCore {

Certificado::~Certificado() { apagarChave(); }

void Certificado::apagarChave()
{
    // The key cache goes first: it identifies its entry by this object's address, which another
    // certificate could reuse later.
    Interno::esquecerChave(this);
    // clear() alone would leave the key bytes in the heap, so they are overwritten while the size
    // is still known.
    if (!chavePem.empty())
        OPENSSL_cleanse(chavePem.data(), chavePem.size());
    chavePem.clear();
    chavePem.shrink_to_fit();
}

namespace {
bool todosIguais(const QString &d)
{
    for (const QChar c : d)
        if (c != d.at(0))
            return false;
    return true;
}

// O dígito de módulo 11 dos `n` primeiros dígitos, com os pesos dados
int digitoMod11(const QString &d, int n, const int *pesos)
{
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += (d.at(i).unicode() - '0') * pesos[i];
    const int resto = soma % 11;
    // A sum of 162 leaves 8 and gives 3; remainders 0 and 1 give 0.
    return resto < 2 ? 0 : 11 - resto;
}

QString soAscii(const QString &texto)
{
    QString r;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}
} // namespace

bool cnpjValido(const QString &texto)
{
    const QString d = soAscii(texto);
    if (d.size() != 14 || todosIguais(d))
        return false;
    static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return digitoMod11(d, 12, p1) == d.at(12).unicode() - '0' && digitoMod11(d, 13, p2) == d.at(13).unicode() - '0';
}

bool cpfValido(const QString &texto)
{
    const QString d = soAscii(texto);
    if (d.size() != 11 || todosIguais(d))
        return false;
    static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return digitoMod11(d, 9, p1) == d.at(9).unicode() - '0' && digitoMod11(d, 10, p2) == d.at(10).unicode() - '0';
}

} // namespace NfseCore
