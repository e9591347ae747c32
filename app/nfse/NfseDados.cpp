#include "nfse/Nfse.h"

// Provisório: a DPS de uma linha chega com a emissão de notas.
namespace Nfse {

NfseCore::Dados dadosDaNota(const Linha &, const Config &, const std::string &, const QString &, const QString &,
                            const QString &)
{
    return NfseCore::Dados();
}

NfseCore::DadosServico dadosDaNotaServico(const Linha &, const Config &, const std::string &, const QString &,
                                          const QString &)
{
    return NfseCore::DadosServico();
}

} // namespace Nfse
