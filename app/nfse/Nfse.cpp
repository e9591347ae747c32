#include "nfse/Nfse.h"
#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"

// Provisório: a configuração guardada chega com a emissão de notas; até lá, o padrão.
namespace Nfse {

Config config(int grupoEmissor)
{
    Config c;
    c.id_grupo = grupoEmissor;
    return c;
}

bool salvarConfig(const Config &) { return false; }

QString descricaoPadrao() { return QStringLiteral("Cota condominial de {competencia} - {unidade} - {condominio}"); }
QString descricaoPadraoImobiliaria() { return QStringLiteral("Taxa de administração de imóveis - {imoveis}"); }
QString descricaoPadraoIntermediacao()
{
    return QStringLiteral("Taxa de intermediação de locação de {competencia} - {imoveis}");
}
QString descricaoPadraoAluguel() { return QStringLiteral("Aluguel de {competencia} - {imoveis}"); }

QString nomeDoAmbiente(const QString &ambiente) { return OndrelNfse::nomeDoAmbiente(ambiente); }

QString urlConsultaPublica(const QString &chaveAcesso) { return OndrelNfse::urlConsultaPublica(chaveAcesso); }

QString tipoCobranca(const QString &tipoDoItem)
{
    if (tipoDoItem == QLatin1String("condominio"))
        return QStringLiteral("01");
    if (tipoDoItem == QLatin1String("iptu"))
        return QStringLiteral("04");
    if (tipoDoItem == QLatin1String("fundo_reserva"))
        return QStringLiteral("05");
    return QStringLiteral("99");
}

QString nomeDoTipoCobranca(const QString &codigo) { return Danfse::nomeDoTipoCobranca(codigo); }

QString nomeDoEmitente(int) { return QString(); }

QString versaoDoAplicativo() { return QStringLiteral("Tarvelo 0.0.24"); }

QByteArray gzip(const QByteArray &dados) { return OndrelNfse::gzip(dados); }

} // namespace Nfse
