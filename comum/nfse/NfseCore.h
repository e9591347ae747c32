#pragma once

#include <QString>
#include <string>
#include <vector>

// O núcleo da NFS-e: o certificado aberto, os registros da DPS, a validação, o XML assinado e o evento
// de cancelamento. Os valores vão em texto UTF-8 (std::string), como entram no XML.
namespace NfseCore {

// Um certificado A1 aberto. A chave privada fica só na memória e é zerada quando o objeto morre.
struct Certificado
{
    std::string nome;           // o titular (UTF-8)
    std::string documento;      // CNPJ (14) ou CPF (11), só dígitos
    QString validade;           // "yyyy-MM-dd"
    std::string chavePem;       // a chave privada (PEM); vazia: não assina mais
    std::string certificadoPem; // o certificado do titular (PEM)
    std::string cadeiaPem;      // os certificados intermediários (PEM, um após o outro); pode ser vazio

    Certificado() = default;
    Certificado(const Certificado &) = delete;
    Certificado &operator=(const Certificado &) = delete;
    ~Certificado();

    // Sobrescreve a chave com zeros e a esvazia
    void apagarChave();
};

bool cnpjValido(const QString &texto);
bool cpfValido(const QString &texto);

struct Cobranca
{
    std::string tpCobranca;  // "01".."05" ou "99"
    std::string xTpCobranca; // descrição (opcional)
    std::string vCobranca;   // "123.45"
};

// A DPS da cota condominial
struct Dados
{
    std::string versao = "1.01";
    std::string tpAmb = "2";
    std::string dhEmi;
    std::string verAplic;
    std::string serie = "1";
    std::string nDPS;
    std::string dCompet;
    std::string cLocEmi; // também cLocPrestacao e o cMun do imóvel
    std::string prestElemento = "CNPJ";
    std::string prestDocumento;
    std::string tomaElemento = "CPF";
    std::string tomaDocumento;
    std::string tomaNome;
    std::string fone;
    std::string email;
    std::string opSimpNac = "1";
    std::string cTribNac = "990501";
    std::string cNBS;
    std::string xDescServ;
    std::string tribISSQN = "4";
    std::string tpRetISSQN = "1";
    // O imóvel
    std::string CEP;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string inscImobFisc;
    // O condomínio
    std::string dVencOrig;
    std::string CST = "410";
    std::string cClassTrib = "410012";
    std::vector<Cobranca> cobrancas;
};

// A DPS de serviço: as taxas da imobiliária e o aluguel de proprietário PJ
struct DadosServico
{
    std::string versao = "1.01";
    std::string tpAmb = "2";
    std::string dhEmi;
    std::string verAplic;
    std::string serie = "1";
    std::string nDPS;
    std::string dCompet;
    std::string cLocEmi; // também cLocPrestacao e o cMun do imóvel
    std::string prestElemento = "CNPJ";
    std::string prestDocumento;
    std::string IM;
    std::string opSimpNac = "1";
    std::string regApTribSN;
    std::string regEspTrib = "0";
    std::string tomaElemento = "CPF";
    std::string tomaDocumento;
    std::string tomaNome;
    std::string fone;
    std::string email;
    std::string cTribNac = "171201";
    std::string cNBS;
    std::string xDescServ;
    std::string vServ;
    std::string tribISSQN = "1";
    std::string tpRetISSQN = "1";
    std::string pAliq;
    std::string pTotTribSN;
    bool pisCofins = true; // escreve o grupo federal do PIS/COFINS
    bool ibsCbs = false;   // escreve o grupo IBSCBS
    std::string cIndOp;
    std::string CST = "200";
    std::string cClassTrib = "200046";
    bool imovel = false;   // escreve o imóvel dentro do IBSCBS
    std::string inscImobFisc;
    std::string CEP;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
};

// "DPS" + município (7) + tipo do prestador (1 CPF, 2 CNPJ) + documento (14) + série (5) + número (15)
std::string idDps(const Dados &d);
std::string idDps(const DadosServico &d);

// Os problemas, um por linha; vazio quando a DPS pode ser montada
QString validar(const Dados &d);
QString validarServico(const DadosServico &d);

// A DPS completa e assinada; vazia em falha, com o motivo em `erro`
std::string dpsAssinada(const Dados &d, const Certificado &certificado, std::string *erro);
std::string dpsServicoAssinada(const DadosServico &d, const Certificado &certificado, std::string *erro);

// O pedido de registro do evento de cancelamento (e101101) assinado; vazio em falha, com o motivo
struct Cancelamento
{
    std::string tpAmb = "2";
    std::string verAplic;
    std::string dhEvento;
    std::string chNFSe;         // 50 dígitos
    std::string nPedRegEvento = "1";
    std::string cMotivo;        // "1", "2" ou "9"
    std::string xMotivo;
};
std::string cancelamentoAssinado(const Cancelamento &c, const Certificado &certificado, std::string *erro);

// A assinatura XML-DSig envelopada: `xml` é o documento inteiro, `idReferencia` o Id do elemento assinado
// (filho da raiz). A assinatura entra como último filho da raiz. Vazio em falha, com o motivo.
std::string assinarXml(const std::string &xml, const std::string &idReferencia, const Certificado &certificado,
                       std::string *erro);

} // namespace NfseCore
