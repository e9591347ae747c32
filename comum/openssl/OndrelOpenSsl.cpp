#include "comum/openssl/OndrelOpenSsl.h"

#include <QtDebug>

#include <openssl/err.h>
#include <openssl/provider.h>

namespace OndrelOpenSsl {

// Carregar o "legacy" tira o carregamento automático do "default", que então entra junto
bool carregarProvedores()
{
    static const bool carregados = [] {
        OSSL_PROVIDER *legado = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER *padrao = OSSL_PROVIDER_load(nullptr, "default");
        if (!legado)
            qWarning("OpenSSL: o provedor \"legacy\" não carregou; .pfx antigos não abrem");
        if (!padrao)
            qWarning("OpenSSL: o provedor \"default\" não carregou");
        ERR_clear_error();
        return legado && padrao;
    }();
    return carregados;
}

} // namespace OndrelOpenSsl
