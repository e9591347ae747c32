#include "nfse/Nfse.h"
#include "comum/nfse/OndrelNfse.h"

#include <QSqlQuery>
#include <QVariant>

// A DPS de uma linha: os registros do núcleo preenchidos com a linha e a configuração do emissor. Nada é
// validado aqui: o que falta ou está errado chega à validação do núcleo, que a emissão mostra como recusa.
namespace Nfse {

namespace {

std::string u8(const QString &texto) { return texto.toUtf8().toStdString(); }

// O texto numa linha só, sem os caracteres que a Sefin recusa, no tamanho do campo
std::string limpo(const QString &texto, int tamanho) { return u8(OndrelNfse::textoParaNota(texto, false, tamanho)); }

std::string decimalComPonto(const QString &texto) { return u8(texto.trimmed().replace(QLatin1Char(','), QLatin1Char('.'))); }

// O prestador é o dono do certificado: 11 dígitos são um CPF
std::string elementoDoPrestador(const std::string &documento) { return documento.size() == 11 ? "CPF" : "CNPJ"; }

// O código NBS: o de imóvel não residencial só quando todos os imóveis da nota são comerciais
QString codigoNbs(const Linha &linha, const Config &config)
{
    QString codigo = config.nbs_res;
    const auto &comercial = vizinhos().tipoComercial;
    if (!config.nbs_nres.isEmpty() && comercial) {
        QSqlQuery q;
        if (config.id_grupo < -10) {
            q.prepare(QStringLiteral("SELECT tipo FROM imoveis WHERE id = ?"));
            q.addBindValue(linha.id_imovel);
        } else {
            // Na nota da imobiliária contam todos os imóveis do proprietário que a recebe
            q.prepare(QStringLiteral("SELECT i.tipo FROM imovel_proprietarios ip JOIN imoveis i ON i.id = ip.id_imovel "
                                     "WHERE ip.id_pessoa = ?"));
            q.addBindValue(linha.id_pessoa);
        }
        if (q.exec()) {
            bool algum = false;
            bool todos = true;
            while (todos && q.next()) {
                algum = true;
                todos = comercial(q.value(0).toString());
            }
            if (algum && todos)
                codigo = config.nbs_nres;
        }
    }
    QString digitos;
    for (const QChar c : codigo)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

// O que as duas DPS (a da cota e a de serviço) levam igual: o ambiente, a hora, o aplicativo, a série e o
// número, a competência, o município de quem emite e o documento dele
template <typename D>
void preencherCabecalho(D &d, const Config &config, const std::string &documentoCertificado, const QString &numero,
                        const QString &competencia)
{
    d.tpAmb = u8(config.ambiente);
    d.dhEmi = u8(OndrelNfse::dhEmiAgora());
    d.verAplic = u8(versaoDoAplicativo());
    d.serie = u8(config.serie);
    d.nDPS = u8(numero);
    d.dCompet = u8(OndrelNfse::dataCompetencia(competencia));
    d.cLocEmi = u8(config.cod_municipio);
    d.prestElemento = elementoDoPrestador(documentoCertificado);
    d.prestDocumento = documentoCertificado;
}

} // namespace

NfseCore::Dados dadosDaNota(const Linha &linha, const Config &config, const std::string &documentoCertificado,
                            const QString &numero, const QString &competencia, const QString &nomeCondominio)
{
    NfseCore::Dados d;
    preencherCabecalho(d, config, documentoCertificado, numero, competencia);
    d.tomaElemento = u8(linha.tipo_documento);
    d.tomaDocumento = u8(linha.documento);
    d.tomaNome = limpo(linha.nome, 150);
    d.cTribNac = u8(config.ctrib_nac);
    d.xDescServ = u8(montarDescricao(config.descricao_modelo, linha, competencia, nomeCondominio));
    d.CEP = u8(linha.cep);
    d.xLgr = limpo(linha.endereco, 255);
    d.nro = limpo(linha.nr, 60);
    d.xCpl = limpo(linha.complemento, 156);
    d.xBairro = limpo(linha.bairro, 60);
    d.inscImobFisc = limpo(linha.inscricao_iptu, 30);
    d.dVencOrig = u8(linha.vencimento.toString(QStringLiteral("yyyy-MM-dd")));
    for (const Cobranca &c : linha.cobrancas) {
        NfseCore::Cobranca g;
        g.tpCobranca = u8(c.tipo);
        g.xTpCobranca = limpo(c.descricao, 150);
        g.vCobranca = u8(OndrelNfse::valorTexto(c.valor));
        d.cobrancas.push_back(g);
    }
    d.CST = u8(config.cst);
    d.cClassTrib = u8(config.c_class_trib);
    return d;
}

NfseCore::DadosServico dadosDaNotaServico(const Linha &linha, const Config &config,
                                          const std::string &documentoCertificado, const QString &numero,
                                          const QString &competencia)
{
    NfseCore::DadosServico d;
    preencherCabecalho(d, config, documentoCertificado, numero, competencia);
    d.IM = limpo(config.inscricao_municipal, 15);
    d.opSimpNac = u8(config.op_simp_nac);
    d.regApTribSN = u8(config.reg_ap_trib_sn);
    d.regEspTrib = u8(config.reg_esp_trib);
    d.tomaElemento = u8(linha.tipo_documento);
    d.tomaDocumento = u8(linha.documento);
    d.tomaNome = limpo(linha.nome, 150);
    d.cTribNac = u8(config.ctrib_nac);
    // O {condominio} da nota de serviço é sempre a imobiliária, também no aluguel em nome do proprietário
    d.xDescServ = u8(montarDescricao(config.descricao_modelo, linha, competencia, nomeDoEmitente(0)));
    d.cNBS = u8(codigoNbs(linha, config));
    d.vServ = u8(OndrelNfse::valorTexto(linha.total));
    d.tribISSQN = u8(config.trib_issqn);
    // A alíquota só vai quando o ISSQN é tributável
    if (config.trib_issqn == QLatin1String("1"))
        d.pAliq = decimalComPonto(config.aliquota_iss);
    d.pTotTribSN = decimalComPonto(config.p_tot_trib_sn);
    d.pisCofins = config.piscofins;
    d.ibsCbs = config.ibscbs;
    d.cIndOp = u8(config.cindop.trimmed());
    d.CST = u8(config.cst_servico.trimmed());
    d.cClassTrib = u8(config.cclass_servico.trimmed());
    if (config.id_grupo < -10) {
        // O aluguel leva o imóvel no grupo do IBS/CBS; as taxas da imobiliária, não
        d.imovel = true;
        d.inscImobFisc = limpo(linha.inscricao_iptu, 30);
        d.CEP = u8(linha.cep);
        d.xLgr = limpo(linha.endereco, 255);
        d.nro = limpo(linha.nr, 60);
        d.xCpl = limpo(linha.complemento, 156);
        d.xBairro = limpo(linha.bairro, 60);
    }
    return d;
}

} // namespace Nfse
