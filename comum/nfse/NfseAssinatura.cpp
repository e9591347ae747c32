#include "comum/nfse/NfseCore.h"

// Provisório: a assinatura XML chega com o núcleo completo.
namespace NfseCore {

std::string assinarXml(const std::string &, const std::string &, const Certificado &, std::string *erro)
{
    if (erro)
        *erro = "A assinatura ainda não está disponível.";
    return std::string();
}

} // namespace NfseCore
