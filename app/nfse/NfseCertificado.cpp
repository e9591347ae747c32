#include "nfse/Nfse.h"
#include "comum/nfse/OndrelNfse.h"

// Provisório: a conferência do certificado e o cancelamento chegam com a emissão de notas.
namespace Nfse {

std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &arquivo, const QString &senha, QString *erro)
{
    return OndrelNfse::abrirCertificado(arquivo, senha, erro);
}

QString conferirCertificado(const NfseCore::Certificado &, int) { return QStringLiteral("Ainda não disponível."); }

void testarConexao(const QString &ambiente, const std::shared_ptr<NfseCore::Certificado> &certificado,
                   std::function<void(bool, const QString &)> concluir)
{
    OndrelNfse::testarConexao(ambiente, certificado, std::move(concluir), nullptr);
}

void cancelarNota(int, const std::shared_ptr<NfseCore::Certificado> &, const QString &, const QString &,
                  std::function<void(bool, const QString &)> concluir)
{
    concluir(false, QStringLiteral("Ainda não disponível."));
}

bool temCancelamentoPorGravar(int) { return false; }

bool gravarCancelamentoDeNovo(int, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("Não há cancelamento por gravar.");
    return false;
}

} // namespace Nfse
