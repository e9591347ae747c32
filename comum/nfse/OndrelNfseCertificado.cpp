#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"

// Provisório: a abertura do A1 chega com o núcleo completo.
namespace OndrelNfse {

std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &, const QString &, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("O certificado ainda não pode ser aberto.");
    return nullptr;
}

} // namespace OndrelNfse
