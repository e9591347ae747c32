#include "comum/nfse/NfseCore.h"

// Provisório: a montagem e a validação da DPS chegam com o núcleo completo.
namespace NfseCore {

std::string idDps(const Dados &) { return std::string(); }
std::string idDps(const DadosServico &) { return std::string(); }
QString validar(const Dados &) { return QStringLiteral("A DPS ainda não pode ser montada."); }
QString validarServico(const DadosServico &) { return QStringLiteral("A DPS ainda não pode ser montada."); }

std::string dpsAssinada(const Dados &, const Certificado &, std::string *erro)
{
    if (erro)
        *erro = "A DPS ainda não pode ser montada.";
    return std::string();
}

std::string dpsServicoAssinada(const DadosServico &, const Certificado &, std::string *erro)
{
    if (erro)
        *erro = "A DPS ainda não pode ser montada.";
    return std::string();
}

std::string cancelamentoAssinado(const Cancelamento &, const Certificado &, std::string *erro)
{
    if (erro)
        *erro = "O cancelamento ainda não pode ser montado.";
    return std::string();
}

} // namespace NfseCore
