#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"

// Provisório: o cliente da API nacional chega com o núcleo completo.
namespace OndrelNfse {

void enviarDps(const std::shared_ptr<NfseCore::Certificado> &, const QString &, const QString &, bool, MontadorDps,
               std::function<void(const Resposta &)> concluir, QObject *)
{
    Resposta r;
    r.situacao = QStringLiteral("pendente");
    r.mensagem = QStringLiteral("O envio ainda não está disponível.");
    concluir(r);
}

void cancelar(const std::shared_ptr<NfseCore::Certificado> &, const QString &, const QString &, const QString &,
              const QString &, std::function<void(const RespostaCancelamento &)> concluir, QObject *)
{
    RespostaCancelamento r;
    r.mensagem = QStringLiteral("O cancelamento ainda não está disponível.");
    concluir(r);
}

void testarConexao(const QString &, const std::shared_ptr<NfseCore::Certificado> &,
                   std::function<void(bool, const QString &)> concluir, QObject *)
{
    concluir(false, QStringLiteral("O teste ainda não está disponível."));
}

} // namespace OndrelNfse
