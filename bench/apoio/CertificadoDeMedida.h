#pragma once

// Uma chave RSA-2048 e um certificado autoassinado dela, feitos pelo OpenSSL na hora, para as medições que
// assinam (nenhuma chave fica no repositório).
#include "comum/nfse/NfseCore.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

namespace CertificadoDeMedida {

inline std::string pem(BIO *bio)
{
    char *dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    return n > 0 ? std::string(dados, size_t(n)) : std::string();
}

// Uma chave RSA-2048 e um certificado autoassinado dela, em PEM
inline bool gerar(EVP_PKEY **chave, NfseCore::Certificado *c)
{
    *chave = EVP_RSA_gen(2048);
    if (!*chave)
        return false;
    X509 *x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    X509_set_pubkey(x, *chave);
    X509_NAME *nome = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("CONDOMINIO DE MEDIDA:11222333000181"),
                               -1, -1, 0);
    X509_set_issuer_name(x, nome);
    const bool assinado = X509_sign(x, *chave, EVP_sha256()) > 0;
    BIO *bc = BIO_new(BIO_s_mem());
    BIO *bk = BIO_new(BIO_s_mem());
    const bool ok = assinado && PEM_write_bio_X509(bc, x) && PEM_write_bio_PrivateKey(bk, *chave, nullptr, nullptr, 0, nullptr, nullptr);
    c->certificadoPem = pem(bc);
    c->chavePem = pem(bk);
    BIO_free(bc);
    BIO_free(bk);
    X509_free(x);
    c->nome = "CONDOMINIO DE MEDIDA";
    c->documento = "11222333000181";
    return ok && !c->chavePem.empty();
}

} // namespace CertificadoDeMedida
