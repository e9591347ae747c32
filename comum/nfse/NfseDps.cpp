/*
 * Turns a filled DPS or cancellation record into signed XML. The signing functions validate first,
 * then write the elements through one Escritor and hand the text to assinarXml together with the
 * Id of the element to sign. The order of the calls on the writer is the order of the elements in
 * the XML, so moving a call changes the document. On failure the result is an empty string, with
 * the reason in erro when the caller passed one.
 */
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/NfseInterno.h"

#include <libxml/xmlwriter.h>

// A montagem da DPS (cota condominial e serviço) e do pedido de cancelamento: o XML sai do escritor do
// libxml2, na ordem do leiaute 1.01, numa linha só, e vai para a assinatura envelopada (NfseAssinatura.cpp).
// Só entram os valores já conferidos pela validação; opcional vazio não é escrito.
namespace NfseCore {

namespace {

const char *const nsNfse = "http://www.sped.fazenda.gov.br/nfse";

// Completa com zeros à esquerda até `tamanho` (não corta: a validação recusa o que passa)
std::string comZeros(const std::string &s, size_t tamanho)
{
    return s.size() >= tamanho ? s : std::string(tamanho - s.size(), '0') + s;
}

// A template because Dados and DadosServico share field names but no base type. With a 7-digit
// municipality the Id has 3 + 7 + 1 + 14 + 5 + 15 = 45 characters: a CPF gets three zeros in front
// and serie "1" becomes "00001". Nothing is checked here, so an overlong field makes a longer Id.
template <class D>
std::string montarId(const D &d)
{
    return "DPS" + d.cLocEmi + (d.prestElemento == "CPF" ? "1" : "2") + comZeros(d.prestDocumento, 14)
           + comZeros(d.serie, 5) + comZeros(d.nDPS, 15);
}

void falha(std::string *erro, const std::string &motivo)
{
    if (erro)
        *erro = motivo;
}

// O escritor de XML do libxml2 sobre um buffer na memória, sem indentação. Um erro em qualquer passo
// deixa o resultado vazio.
class Escritor
{
public:
    Escritor()
    {
        m_buffer = xmlBufferCreate();
        m_w = m_buffer ? xmlNewTextWriterMemory(m_buffer, 0) : nullptr;
        // If the buffer or the writer could not be created, m_ok stays false and the writing
        // methods do nothing, so callers need no test until terminar.
        m_ok = m_w != nullptr;
        if (m_ok)
            conferir(xmlTextWriterStartDocument(m_w, nullptr, "UTF-8", nullptr));
    }
    ~Escritor()
    {
        // The writer is freed before the buffer because freeing it flushes pending text into that
        // buffer. After terminar m_w is null and this step is skipped.
        if (m_w)
            xmlFreeTextWriter(m_w);
        if (m_buffer)
            xmlBufferFree(m_buffer);
    }
    // Both pointers are owned, so a copy would free them twice.
    Escritor(const Escritor &) = delete;
    Escritor &operator=(const Escritor &) = delete;

    // A raiz, com o espaço de nomes da NFS-e como padrão e a versão do leiaute
    void raiz(const char *nome, const std::string &versao)
    {
        if (m_ok)
            conferir(xmlTextWriterStartElementNS(m_w, nullptr, BAD_CAST nome, BAD_CAST nsNfse));
        // An attribute can be written only while the start tag is still open, so this comes before
        // any child. The same holds for the Id after abrir.
        atributo("versao", versao);
    }
    void abrir(const char *nome)
    {
        if (m_ok)
            conferir(xmlTextWriterStartElement(m_w, BAD_CAST nome));
    }
    // Closes the innermost open element; it takes no name, so each abrir must be paired by
    // position.
    void fechar()
    {
        if (m_ok)
            conferir(xmlTextWriterEndElement(m_w));
    }
    void atributo(const char *nome, const std::string &valor)
    {
        if (m_ok)
            conferir(xmlTextWriterWriteAttribute(m_w, BAD_CAST nome, BAD_CAST valor.c_str()));
    }
    // Writes the element even when the value is empty; seHouver is the variant for optional
    // fields. The writer escapes characters such as & and <, so values must arrive as plain text,
    // not already escaped.
    void elemento(const char *nome, const std::string &valor)
    {
        if (m_ok)
            conferir(xmlTextWriterWriteElement(m_w, BAD_CAST nome, BAD_CAST valor.c_str()));
    }
    void seHouver(const char *nome, const std::string &valor)
    {
        if (!valor.empty())
            elemento(nome, valor);
    }

    std::string terminar()
    {
        // Ending the document also closes elements left open, so a forgotten fechar gives wrongly
        // nested XML rather than an error here.
        if (m_ok)
            conferir(xmlTextWriterEndDocument(m_w));
        // This must come before the buffer is read, or the tail of the XML could be missing. The
        // Escritor cannot write any more afterwards.
        xmlFreeTextWriter(m_w); // descarrega no buffer
        m_w = nullptr;
        if (!m_ok)
            return std::string();
        return std::string(reinterpret_cast<const char *>(xmlBufferContent(m_buffer)), size_t(xmlBufferLength(m_buffer)));
    }

private:
    void conferir(int rc)
    {
        // Errors stick: nothing sets m_ok back to true, so one failed step discards the whole
        // text.
        if (rc < 0)
            m_ok = false;
    }

    xmlBufferPtr m_buffer = nullptr;
    xmlTextWriterPtr m_w = nullptr;
    bool m_ok = false;
};

// Um percentual já validado com duas casas ("2.5" → "2.50")
std::string percentual(const std::string &valor)
{
    long long c = 0;
    // A value that centavos refuses is returned unchanged.
    return Interno::centavos(valor, 2, &c) ? Interno::textoDeCentavos(c) : valor;
}

// O começo de infDPS até o tomador e o indDest, igual nas duas DPS
template <class D>
void escreverCabecalho(Escritor &w, const D &d)
{
    w.elemento("tpAmb", d.tpAmb);
    w.elemento("dhEmi", d.dhEmi);
    w.elemento("verAplic", d.verAplic);
    w.elemento("serie", d.serie);
    w.elemento("nDPS", d.nDPS);
    w.elemento("dCompet", d.dCompet);
    w.elemento("tpEmit", "1");   // quem emite a DPS é o prestador
    w.elemento("finNFSe", "0");  // NFS-e regular
    w.elemento("cLocEmi", d.cLocEmi);
}

// The tag of the document is data: tomaElemento "CPF" writes a CPF element holding tomaDocumento.
// indDest is a sibling that follows toma, so it is written after the closing call.
template <class D>
void escreverTomador(Escritor &w, const D &d)
{
    w.abrir("toma");
    w.elemento(d.tomaElemento.c_str(), d.tomaDocumento);
    w.seHouver("xNome", d.tomaNome);
    w.seHouver("fone", d.fone);
    w.seHouver("email", d.email);
    w.fechar();
    w.elemento("indDest", "0"); // o destinatário é o próprio tomador
}

template <class D>
void escreverServico(Escritor &w, const D &d)
{
    w.abrir("serv");
    w.abrir("locPrest");
    // The place of service is taken from the issuing municipality; the records have no separate
    // field for it.
    w.elemento("cLocPrestacao", d.cLocEmi);
    w.fechar();
    w.abrir("cServ");
    w.elemento("cTribNac", d.cTribNac);
    w.seHouver("cNBS", d.cNBS);
    w.elemento("xDescServ", d.xDescServ);
    w.fechar();
    w.fechar();
}

// O imóvel do IBSCBS: município, inscrição e endereço da unidade
template <class D>
void escreverImovel(Escritor &w, const D &d)
{
    w.abrir("imovel");
    w.elemento("cMun", d.cLocEmi);
    w.abrir("gUnidImob");
    w.seHouver("inscImobFisc", d.inscImobFisc);
    w.abrir("end");
    w.elemento("CEP", d.CEP);
    w.elemento("xLgr", d.xLgr);
    w.elemento("nro", d.nro);
    w.seHouver("xCpl", d.xCpl);
    w.seHouver("xBairro", d.xBairro);
    // Closes end, then gUnidImob, then imovel.
    w.fechar();
    w.fechar();
    w.fechar();
}

// This valores belongs inside IBSCBS and is separate from the one directly under infDPS that
// carries vServ, so the caller must have IBSCBS open.
template <class D>
void escreverTribIbsCbs(Escritor &w, const D &d)
{
    w.abrir("valores");
    w.abrir("trib");
    w.elemento("CST", d.CST);
    w.elemento("cClassTrib", d.cClassTrib);
    w.fechar();
    w.fechar();
}

// total must be the sum of d.cobrancas in cents, as dpsAssinada computes it. Charges of 350.00 and
// 25.50 are 35000 + 2550 = 37550, written as 375.50; whole cents keep the sum free of
// floating-point rounding.
std::string xmlDaCota(const Dados &d, long long total)
{
    Escritor w;
    w.raiz("DPS", d.versao);
    w.abrir("infDPS");
    w.atributo("Id", idDps(d));
    escreverCabecalho(w, d);
    w.abrir("prest");
    w.elemento(d.prestElemento.c_str(), d.prestDocumento);
    w.abrir("regTrib");
    w.elemento("opSimpNac", d.opSimpNac);
    w.elemento("regEspTrib", "0"); // o condomínio não tem regime especial
    w.fechar();
    w.fechar();
    escreverTomador(w, d);
    escreverServico(w, d);
    w.abrir("valores");
    w.abrir("vServPrest");
    w.elemento("vServ", Interno::textoDeCentavos(total)); // a soma das cobranças
    w.fechar();
    w.abrir("trib");
    w.abrir("tribMun");
    w.elemento("tribISSQN", d.tribISSQN);
    w.elemento("tpRetISSQN", d.tpRetISSQN);
    w.fechar();
    w.abrir("totTrib");
    w.elemento("indTotTrib", "0"); // sem estimativa dos tributos
    w.fechar();
    w.fechar();
    w.fechar();
    w.abrir("IBSCBS");
    escreverImovel(w, d);
    w.abrir("condominios");
    w.elemento("dVencOrig", d.dVencOrig);
    for (const Cobranca &c : d.cobrancas) {
        long long centavos = 0;
        // The result is not tested because dpsAssinada has already run validar; another caller
        // would have to do the same.
        Interno::centavos(c.vCobranca, 15, &centavos);
        w.abrir("gCobranca");
        w.elemento("tpCobranca", c.tpCobranca);
        w.seHouver("xTpCobranca", c.xTpCobranca);
        w.elemento("vCobranca", Interno::textoDeCentavos(centavos));
        w.fechar();
    }
    w.fechar();
    escreverTribIbsCbs(w, d);
    w.fechar();
    w.fechar(); // infDPS
    w.fechar(); // DPS
    return w.terminar();
}

std::string xmlDoServico(const DadosServico &d)
{
    Escritor w;
    w.raiz("DPS", d.versao);
    w.abrir("infDPS");
    w.atributo("Id", idDps(d));
    escreverCabecalho(w, d);
    w.abrir("prest");
    w.elemento(d.prestElemento.c_str(), d.prestDocumento);
    w.seHouver("IM", d.IM);
    w.abrir("regTrib");
    w.elemento("opSimpNac", d.opSimpNac);
    // For other values of opSimpNac a filled regApTribSN is left out of the XML without an error.
    if (d.opSimpNac == "3")
        w.seHouver("regApTribSN", d.regApTribSN);
    w.elemento("regEspTrib", d.regEspTrib);
    w.fechar();
    w.fechar();
    escreverTomador(w, d);
    escreverServico(w, d);
    long long valor = 0;
    // Relies on validarServico having accepted vServ, as the result is not tested.
    Interno::centavos(d.vServ, 15, &valor);
    w.abrir("valores");
    w.abrir("vServPrest");
    w.elemento("vServ", Interno::textoDeCentavos(valor));
    w.fechar();
    w.abrir("trib");
    w.abrir("tribMun");
    w.elemento("tribISSQN", d.tribISSQN);
    w.elemento("tpRetISSQN", d.tpRetISSQN);
    // Tested here instead of through seHouver, so that percentual is not given an empty text.
    if (!d.pAliq.empty())
        w.elemento("pAliq", percentual(d.pAliq));
    w.fechar();
    if (d.pisCofins) {
        w.abrir("tribFed");
        w.abrir("piscofins");
        w.elemento("CST", "00"); // só a situação: nenhum valor de PIS/COFINS destacado
        w.fechar();
        w.fechar();
    }
    w.abrir("totTrib");
    // Exactly one of the two is written: the percentage when given, otherwise the indicator "0".
    if (!d.pTotTribSN.empty())
        w.elemento("pTotTribSN", percentual(d.pTotTribSN));
    else
        w.elemento("indTotTrib", "0");
    w.fechar();
    w.fechar();
    w.fechar();
    // Without ibsCbs the fields cIndOp, CST, cClassTrib and the property are ignored, even when
    // imovel is true.
    if (d.ibsCbs) {
        w.abrir("IBSCBS");
        w.seHouver("cIndOp", d.cIndOp);
        if (d.imovel)
            escreverImovel(w, d);
        escreverTribIbsCbs(w, d);
        w.fechar();
    }
    w.fechar(); // infDPS
    w.fechar(); // DPS
    return w.terminar();
}

} // namespace

std::string idDps(const Dados &d) { return montarId(d); }
std::string idDps(const DadosServico &d) { return montarId(d); }

std::string dpsAssinada(const Dados &d, const Certificado &certificado, std::string *erro)
{
    // Validation must precede the sum and the XML, which do not check the amounts again. The
    // certificate is checked later, inside assinarXml.
    const QString problemas = validar(d);
    if (!problemas.isEmpty()) {
        falha(erro, problemas.toStdString());
        return std::string();
    }
    long long total = 0;
    Interno::somaDasCobrancas(d, &total);
    const std::string xml = xmlDaCota(d, total);
    if (xml.empty()) {
        falha(erro, "Não foi possível montar o XML da DPS.");
        return std::string();
    }
    // The Id is computed again from the same unchanged d, so it equals the attribute in the XML;
    // assinarXml fails if no child of the root carries it.
    return assinarXml(xml, idDps(d), certificado, erro);
}

std::string dpsServicoAssinada(const DadosServico &d, const Certificado &certificado, std::string *erro)
{
    const QString problemas = validarServico(d);
    if (!problemas.isEmpty()) {
        falha(erro, problemas.toStdString());
        return std::string();
    }
    const std::string xml = xmlDoServico(d);
    if (xml.empty()) {
        falha(erro, "Não foi possível montar o XML da DPS.");
        return std::string();
    }
    return assinarXml(xml, idDps(d), certificado, erro);
}

std::string cancelamentoAssinado(const Cancelamento &c, const Certificado &certificado, std::string *erro)
{
    // Checked before anything else, unlike in the DPS functions, because the holder's document is
    // needed for the validation and for the author element.
    if (certificado.chavePem.empty() || certificado.certificadoPem.empty()) {
        falha(erro, "O certificado não está carregado.");
        return std::string();
    }
    const QString problemas = Interno::validarCancelamento(c, certificado.documento);
    if (!problemas.isEmpty()) {
        falha(erro, problemas.toStdString());
        return std::string();
    }
    // "PRE" + chave de acesso (50) + código do evento (6) + número do pedido (3)
    const std::string id = "PRE" + c.chNFSe + "101101" + comZeros(c.nPedRegEvento, 3);
    // The Id has 3 + 50 + 6 + 3 = 62 characters. Request "1" appears there as "001", while
    // nPedRegEvento keeps the unpadded "1".
    Escritor w;
    w.raiz("pedRegEvento", "1.01");
    w.abrir("infPedReg");
    w.atributo("Id", id);
    w.elemento("tpAmb", c.tpAmb);
    w.elemento("verAplic", c.verAplic);
    w.elemento("dhEvento", c.dhEvento);
    // The author is the certificate holder: 11 digits select CPFAutor, any other length CNPJAutor.
    w.elemento(certificado.documento.size() == 11 ? "CPFAutor" : "CNPJAutor", certificado.documento);
    w.elemento("chNFSe", c.chNFSe);
    w.elemento("nPedRegEvento", c.nPedRegEvento);
    w.abrir("e101101");
    w.elemento("xDesc", "Cancelamento de NFS-e");
    w.elemento("cMotivo", c.cMotivo);
    w.elemento("xMotivo", c.xMotivo);
    w.fechar();
    w.fechar();
    w.fechar();
    const std::string xml = w.terminar();
    if (xml.empty()) {
        falha(erro, "Não foi possível montar o XML do cancelamento.");
        return std::string();
    }
    // Uses the same id string that was written as the attribute, so the signature reference
    // matches infPedReg.
    return assinarXml(xml, id, certificado, erro);
}

} // namespace NfseCore
