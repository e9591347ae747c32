#include "comum/nfse/NfseCore.h"
#include "comum/nfse/NfseInterno.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <mutex>
#include <vector>

// A assinatura XML-DSig envelopada da DPS e dos eventos: uma referência ao elemento de Id (transformações
// enveloped-signature e C14N 1.0 inclusiva), digest SHA-256 e RSA-SHA256 sobre o SignedInfo canonizado no
// lugar, dentro do documento. O C14N é o do libxml2 e a assinatura a do OpenSSL.
namespace NfseCore {

namespace {

const char *const nsDsig = "http://www.w3.org/2000/09/xmldsig#";
const char *const algC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char *const algEnvelopada = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char *const algSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
const char *const algRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";

struct LiberaDoc
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct LiberaBio
{
    void operator()(BIO *b) const { BIO_free(b); }
};
struct LiberaChave
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct LiberaX509
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct LiberaMdCtx
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

std::string falhar(std::string *erro, const std::string &motivo)
{
    ERR_clear_error(); // não deixa erros velhos do OpenSSL para quem vier depois
    if (erro)
        *erro = motivo;
    return std::string();
}

void iniciarLibxml()
{
    static const bool iniciado = [] {
        xmlInitParser();
        return true;
    }();
    (void)iniciado;
}

// Nunca pede senha no terminal: uma chave cifrada simplesmente não abre
int semSenha(char *, int, int, void *) { return 0; }

// O conjunto de nós do C14N: o elemento `apice` e tudo dentro dele (atributos e espaços de nomes de
// elementos de dentro inclusive)
int dentroDoApice(void *apice, xmlNodePtr no, xmlNodePtr pai)
{
    xmlNodePtr n = (no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) ? pai : no;
    for (; n; n = n->parent)
        if (n == static_cast<xmlNodePtr>(apice))
            return 1;
    return 0;
}

int acumular(void *destino, const char *bytes, int tamanho)
{
    static_cast<std::string *>(destino)->append(bytes, size_t(tamanho));
    return tamanho;
}

// A forma canônica (C14N 1.0 inclusiva, sem comentários) do elemento no seu lugar no documento
bool canonico(xmlDocPtr doc, xmlNodePtr apice, std::string *saida)
{
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(acumular, nullptr, saida, nullptr);
    if (!buffer)
        return false;
    const int n = xmlC14NExecute(doc, dentroDoApice, apice, XML_C14N_1_0, nullptr, 0, buffer);
    const int fechado = xmlOutputBufferClose(buffer);
    return n >= 0 && fechado >= 0;
}

std::string base64(const unsigned char *dados, size_t tamanho)
{
    std::string s(4 * ((tamanho + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(s.data()), dados, int(tamanho));
    s.resize(n < 0 ? 0 : size_t(n));
    return s;
}

bool sha256(const std::string &dados, unsigned char *resumo, unsigned *tamanho)
{
    return EVP_Digest(dados.data(), dados.size(), resumo, tamanho, EVP_sha256(), nullptr) == 1;
}

xmlNodePtr filho(xmlNodePtr pai, xmlNsPtr ns, const char *nome, const std::string &texto = std::string())
{
    return xmlNewTextChild(pai, ns, BAD_CAST nome, texto.empty() ? nullptr : BAD_CAST texto.c_str());
}

xmlNodePtr filhoComAlgoritmo(xmlNodePtr pai, xmlNsPtr ns, const char *nome, const char *algoritmo)
{
    xmlNodePtr n = filho(pai, ns, nome);
    if (n && !xmlNewProp(n, BAD_CAST "Algorithm", BAD_CAST algoritmo))
        return nullptr;
    return n;
}

// O elemento filho da raiz com o atributo Id pedido; nulo quando não há exatamente um
xmlNodePtr elementoDoId(xmlNodePtr raiz, const std::string &id, int *achados)
{
    xmlNodePtr achado = nullptr;
    *achados = 0;
    for (xmlNodePtr n = raiz->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        xmlChar *valor = xmlGetNoNsProp(n, BAD_CAST "Id");
        if (valor && id == reinterpret_cast<const char *>(valor)) {
            achado = n;
            ++*achados;
        }
        xmlFree(valor);
    }
    return *achados == 1 ? achado : nullptr;
}

bool jaAssinado(xmlNodePtr raiz)
{
    for (xmlNodePtr n = raiz->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "Signature") && n->ns
            && xmlStrEqual(n->ns->href, BAD_CAST nsDsig))
            return true;
    return false;
}


// A chave aberta fica guardada enquanto o certificado vive com a mesma chave: abrir a chave e preparar o
// RSA (cegamento, Montgomery) custa mais que a própria assinatura, e o laço de emissão assina centenas de
// notas com o mesmo certificado. Ela é solta quando a chave do certificado é apagada (o destrutor também
// apaga), quando outro certificado assina ou quando o texto da chave ou do certificado muda.
struct ChaveGuardada
{
    const Certificado *dono = nullptr;
    std::string resumoChave;       // SHA-256 do PEM da chave (só para reconhecer a mesma chave)
    std::string resumoCertificado; // SHA-256 do PEM do certificado
    std::shared_ptr<EVP_PKEY> chave;
    std::string certificadoB64;
};

std::mutex &mutexDaChave()
{
    static auto *m = new std::mutex; // nunca destruído: certificados estáticos podem morrer depois
    return *m;
}

ChaveGuardada &chaveGuardada()
{
    static auto *c = new ChaveGuardada;
    return *c;
}

std::string resumo(const std::string &texto)
{
    unsigned char r[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (EVP_Digest(texto.data(), texto.size(), r, &n, EVP_sha256(), nullptr) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char *>(r), n);
}

bool recusar(std::string *motivo, const char *texto)
{
    *motivo = texto;
    return false;
}

// Abre a chave e o certificado do titular. O BIO só lê a chave no lugar (sem cópia); o OpenSSL zera os
// números da chave ao liberá-la.
bool abrirChave(const Certificado &certificado, std::shared_ptr<EVP_PKEY> *chave, std::string *certificadoB64,
                std::string *motivo)
{
    std::unique_ptr<EVP_PKEY, LiberaChave> lida;
    {
        std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(certificado.chavePem.data(), int(certificado.chavePem.size())));
        if (bio)
            lida.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, semSenha, nullptr));
    }
    if (!lida)
        return recusar(motivo, "Não foi possível ler a chave privada do certificado.");
    if (!EVP_PKEY_is_a(lida.get(), "RSA"))
        return recusar(motivo, "A chave do certificado não é RSA; a assinatura da NFS-e exige RSA.");
    std::unique_ptr<X509, LiberaX509> x509;
    {
        std::unique_ptr<BIO, LiberaBio> bio(
            BIO_new_mem_buf(certificado.certificadoPem.data(), int(certificado.certificadoPem.size())));
        if (bio)
            x509.reset(PEM_read_bio_X509(bio.get(), nullptr, semSenha, nullptr));
    }
    if (!x509)
        return recusar(motivo, "Não foi possível ler o certificado do titular.");
    if (X509_check_private_key(x509.get(), lida.get()) != 1)
        return recusar(motivo, "A chave privada não é a do certificado.");
    unsigned char *der = nullptr;
    const int n = i2d_X509(x509.get(), &der);
    if (n <= 0)
        return recusar(motivo, "Não foi possível ler o certificado do titular.");
    *certificadoB64 = base64(der, size_t(n));
    OPENSSL_free(der);
    chave->reset(lida.release(), LiberaChave());
    return true;
}

bool chaveAberta(const Certificado &certificado, std::shared_ptr<EVP_PKEY> *chave, std::string *certificadoB64,
                 std::string *motivo)
{
    const std::string resumoChave = resumo(certificado.chavePem);
    const std::string resumoCertificado = resumo(certificado.certificadoPem);
    if (resumoChave.empty() || resumoCertificado.empty())
        return recusar(motivo, "Não foi possível ler a chave privada do certificado.");
    std::lock_guard<std::mutex> trava(mutexDaChave());
    ChaveGuardada &g = chaveGuardada();
    if (g.chave && g.dono == &certificado && g.resumoChave == resumoChave && g.resumoCertificado == resumoCertificado) {
        *chave = g.chave;
        *certificadoB64 = g.certificadoB64;
        return true;
    }
    g = ChaveGuardada();
    if (!abrirChave(certificado, chave, certificadoB64, motivo))
        return false;
    g.dono = &certificado;
    g.resumoChave = resumoChave;
    g.resumoCertificado = resumoCertificado;
    g.chave = *chave;
    g.certificadoB64 = *certificadoB64;
    return true;
}

} // namespace

namespace Interno {

void esquecerChave(const Certificado *certificado)
{
    std::lock_guard<std::mutex> trava(mutexDaChave());
    if (chaveGuardada().dono == certificado)
        chaveGuardada() = ChaveGuardada();
}

} // namespace Interno

std::string assinarXml(const std::string &xml, const std::string &idReferencia, const Certificado &certificado,
                       std::string *erro)
{
    if (certificado.chavePem.empty() || certificado.certificadoPem.empty())
        return falhar(erro, "O certificado não está carregado.");
    if (idReferencia.empty())
        return falhar(erro, "Falta o Id do elemento a assinar.");
    if (xml.empty() || xml.size() > size_t(INT_MAX))
        return falhar(erro, "O XML a assinar está vazio ou grande demais.");

    std::shared_ptr<EVP_PKEY> chave;
    std::string certificadoB64;
    std::string motivo;
    if (!chaveAberta(certificado, &chave, &certificadoB64, &motivo))
        return falhar(erro, motivo);

    // O documento: sem rede, sem DTD e sem expandir entidades
    iniciarLibxml();
    std::unique_ptr<xmlDoc, LiberaDoc> doc(
        xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return falhar(erro, "O XML a assinar não é válido.");
    if (doc->intSubset || doc->extSubset)
        return falhar(erro, "O XML a assinar não pode ter DTD.");
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    if (!raiz)
        return falhar(erro, "O XML a assinar não tem elemento raiz.");
    if (jaAssinado(raiz))
        return falhar(erro, "O XML já está assinado.");
    int achados = 0;
    xmlNodePtr referencia = elementoDoId(raiz, idReferencia, &achados);
    if (!referencia)
        return falhar(erro, achados > 1 ? "O Id " + idReferencia + " aparece mais de uma vez no XML."
                                        : "O XML não tem o elemento de Id " + idReferencia + ".");

    // O resumo do elemento referenciado (a assinatura ainda não está no documento, e a transformação
    // enveloped-signature não mudaria nada nele)
    std::string forma;
    if (!canonico(doc.get(), referencia, &forma))
        return falhar(erro, "Não foi possível canonizar o XML a assinar.");
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned tamanhoResumo = 0;
    if (!sha256(forma, resumo, &tamanhoResumo))
        return falhar(erro, "Não foi possível calcular o resumo do XML.");

    // Signature, sem prefixo, último filho da raiz
    xmlNodePtr assinatura = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "Signature", nullptr);
    if (!assinatura)
        return falhar(erro, "Não foi possível montar a assinatura.");
    xmlNsPtr ns = xmlNewNs(assinatura, BAD_CAST nsDsig, nullptr);
    xmlSetNs(assinatura, ns);
    xmlAddChild(raiz, assinatura);
    xmlNodePtr signedInfo = filho(assinatura, ns, "SignedInfo");
    bool ok = ns && signedInfo && filhoComAlgoritmo(signedInfo, ns, "CanonicalizationMethod", algC14n)
              && filhoComAlgoritmo(signedInfo, ns, "SignatureMethod", algRsaSha256);
    xmlNodePtr ref = ok ? filho(signedInfo, ns, "Reference") : nullptr;
    ok = ok && ref && xmlNewProp(ref, BAD_CAST "URI", BAD_CAST("#" + idReferencia).c_str());
    xmlNodePtr transformacoes = ok ? filho(ref, ns, "Transforms") : nullptr;
    ok = ok && transformacoes && filhoComAlgoritmo(transformacoes, ns, "Transform", algEnvelopada)
         && filhoComAlgoritmo(transformacoes, ns, "Transform", algC14n)
         && filhoComAlgoritmo(ref, ns, "DigestMethod", algSha256)
         && filho(ref, ns, "DigestValue", base64(resumo, tamanhoResumo));
    if (!ok)
        return falhar(erro, "Não foi possível montar a assinatura.");

    // O SignedInfo canonizado no lugar: herda o espaço de nomes do Signature
    std::string infoCanonica;
    if (!canonico(doc.get(), signedInfo, &infoCanonica))
        return falhar(erro, "Não foi possível canonizar o SignedInfo.");
    std::vector<unsigned char> valor;
    {
        std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
        size_t tamanho = 0;
        const auto *dados = reinterpret_cast<const unsigned char *>(infoCanonica.data());
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave.get()) != 1
            || EVP_DigestSign(ctx.get(), nullptr, &tamanho, dados, infoCanonica.size()) != 1)
            return falhar(erro, "Não foi possível assinar o XML com a chave do certificado.");
        valor.resize(tamanho);
        if (EVP_DigestSign(ctx.get(), valor.data(), &tamanho, dados, infoCanonica.size()) != 1)
            return falhar(erro, "Não foi possível assinar o XML com a chave do certificado.");
        valor.resize(tamanho);
    }
    xmlNodePtr keyInfo = nullptr;
    xmlNodePtr x509Data = nullptr;
    ok = filho(assinatura, ns, "SignatureValue", base64(valor.data(), valor.size()))
         && (keyInfo = filho(assinatura, ns, "KeyInfo")) && (x509Data = filho(keyInfo, ns, "X509Data"))
         && filho(x509Data, ns, "X509Certificate", certificadoB64);
    if (!ok)
        return falhar(erro, "Não foi possível montar a assinatura.");

    // Uma serialização só, em UTF-8, sem indentação
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return falhar(erro, "Não foi possível gravar o XML assinado.");
    xmlSaveCtxtPtr gravador = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    const long gravados = gravador ? xmlSaveTree(gravador, raiz) : -1;
    const int fechado = gravador ? xmlSaveClose(gravador) : -1;
    std::string saida;
    if (gravados >= 0 && fechado >= 0) {
        saida = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        saida.append(reinterpret_cast<const char *>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
    if (saida.empty())
        return falhar(erro, "Não foi possível gravar o XML assinado.");
    if (erro)
        erro->clear();
    return saida;
}

} // namespace NfseCore
