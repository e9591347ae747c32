#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "comum/openssl/OndrelOpenSsl.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QtDebug>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

// A abertura do certificado A1 (.pfx/.p12): a senha confere o arquivo, a chave privada acha o certificado
// do titular entre os de dentro (os outros são a cadeia) e o documento sai das extensões da ICP-Brasil.
// Os erros do OpenSSL vão só para o log; o usuário lê o motivo em português.
namespace OndrelNfse {

namespace {

// Um A1 de verdade tem poucos KB; um arquivo maior não é lido
constexpr qint64 tamanhoMaximoPfx = 64 * 1024;

struct LiberaBio { void operator()(BIO *b) const { BIO_free(b); } };
struct LiberaPkcs12 { void operator()(PKCS12 *p) const { PKCS12_free(p); } };
struct LiberaChave { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct LiberaX509 { void operator()(X509 *x) const { X509_free(x); } };
struct LiberaPilha { void operator()(STACK_OF(X509) *s) const { sk_X509_pop_free(s, X509_free); } };
struct LiberaNomes { void operator()(GENERAL_NAMES *n) const { GENERAL_NAMES_free(n); } };

using Bio = std::unique_ptr<BIO, LiberaBio>;

// Registra no log (e limpa) a fila de erros do OpenSSL, para não sobrar para quem usar o OpenSSL depois
void registrarErros(const char *etapa)
{
    unsigned long e;
    char texto[256];
    while ((e = ERR_get_error()) != 0) {
        ERR_error_string_n(e, texto, sizeof(texto));
        qWarning("abrirCertificado (%s): %s", etapa, texto);
    }
}

// O conteúdo de um BIO de memória, com a memória do BIO zerada depois
void tirarDoBio(BIO *bio, std::string *destino)
{
    BUF_MEM *m = nullptr;
    BIO_get_mem_ptr(bio, &m);
    if (!m || !m->data)
        return;
    destino->assign(m->data, m->length);
    OPENSSL_cleanse(m->data, m->max);
}

bool pemDoCertificado(X509 *x, std::string *destino)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), x) != 1)
        return false;
    std::string pem;
    tirarDoBio(bio.get(), &pem);
    destino->append(pem);
    return !pem.empty();
}

// Um texto ASN.1 em UTF-8; a OCTET STRING (como alguns emissores gravam o otherName) vai como está
QByteArray textoAsn1(const ASN1_STRING *s)
{
    if (!s)
        return QByteArray();
    if (ASN1_STRING_type(s) == V_ASN1_OCTET_STRING)
        return QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    unsigned char *utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return QByteArray();
    QByteArray r(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

bool soAscii(const QByteArray &d)
{
    for (const char c : d)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool tudoZero(const QByteArray &d)
{
    for (const char c : d)
        if (c != '0')
            return false;
    return true;
}

// Os otherName da ICP-Brasil no nome alternativo: o CNPJ da empresa (2.16.76.1.3.3) ou os dados da
// pessoa física (2.16.76.1.3.1: nascimento em 8 posições e o CPF nas 11 seguintes). O 2.16.76.1.3.4
// (o responsável pelo e-CNPJ) nunca é o titular. Campos não informados vêm com zeros.
std::string documentoDasExtensoes(X509 *x)
{
    std::unique_ptr<GENERAL_NAMES, LiberaNomes> nomes(
        static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(x, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes)
        return std::string();
    QByteArray cnpj, cpf;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME *g = sk_GENERAL_NAME_value(nomes.get(), i);
        if (g->type != GEN_OTHERNAME || !g->d.otherName || !g->d.otherName->type_id || !g->d.otherName->value)
            continue;
        char oid[80];
        if (OBJ_obj2txt(oid, sizeof(oid), g->d.otherName->type_id, 1) <= 0)
            continue;
        const ASN1_TYPE *valor = g->d.otherName->value;
        if (valor->type == V_ASN1_BOOLEAN || valor->type == V_ASN1_NULL || valor->type == V_ASN1_OBJECT
            || valor->type == V_ASN1_SEQUENCE || valor->type == V_ASN1_SET)
            continue;
        const QByteArray texto = textoAsn1(valor->value.asn1_string).trimmed();
        if (qstrcmp(oid, "2.16.76.1.3.3") == 0 && cnpj.isEmpty()) {
            const QByteArray d = texto.left(14);
            if (d.size() == 14 && soAscii(d) && !tudoZero(d))
                cnpj = d;
        } else if (qstrcmp(oid, "2.16.76.1.3.1") == 0 && cpf.isEmpty()) {
            const QByteArray d = texto.mid(8, 11);
            if (d.size() == 11 && soAscii(d) && !tudoZero(d))
                cpf = d;
        }
    }
    if (!cnpj.isEmpty())
        return cnpj.toStdString();
    return cpf.toStdString();
}

QString nomeComum(X509 *x)
{
    const X509_NAME *assunto = X509_get_subject_name(x);
    const int i = X509_NAME_get_index_by_NID(assunto, NID_commonName, -1);
    if (i < 0)
        return QString();
    return QString::fromUtf8(textoAsn1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(assunto, i))));
}

// "NOME:CNPJ" (ou "NOME:CPF") no nome comum: os dígitos depois dos dois-pontos, 14 ou 11
std::string documentoDoNomeComum(const QString &cn)
{
    const int dp = cn.indexOf(QLatin1Char(':'));
    if (dp < 0)
        return std::string();
    QByteArray d;
    for (const QChar c : cn.mid(dp + 1))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(char(c.unicode()));
    if ((d.size() != 14 && d.size() != 11) || tudoZero(d))
        return std::string();
    return d.toStdString();
}

bool dataDe(const ASN1_TIME *t, QDateTime *saida)
{
    struct tm tm = {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return false;
    *saida = QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                       Qt::UTC);
    return saida->isValid();
}

// Falso quando o arquivo não abre; `grandeDemais` quando passa do tamanho de um A1 (nem é lido)
bool lerArquivo(const QString &arquivo, QByteArray *dados, bool *grandeDemais)
{
    *grandeDemais = false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > tamanhoMaximoPfx) {
        *grandeDemais = true;
        return true;
    }
    *dados = f.read(tamanhoMaximoPfx + 1); // o tamanho de um arquivo especial pode não vir em size()
    if (dados->size() > tamanhoMaximoPfx) {
        dados->clear();
        *grandeDemais = true;
    }
    return f.error() == QFileDevice::NoError;
}

} // namespace

std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &arquivo, const QString &senha, QString *erro)
{
    const auto falha = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        registrarErros("ao falhar");
        return std::shared_ptr<NfseCore::Certificado>();
    };
    if (erro)
        erro->clear();

    if (arquivo.trimmed().isEmpty()) {
        const QString onde = programa().ondeEscolherCertificado.trimmed();
        return falha(onde.isEmpty() ? QStringLiteral("Escolha o arquivo do certificado (.pfx).")
                                    : QStringLiteral("Escolha o arquivo do certificado (.pfx) ") + onde
                                          + QLatin1Char('.'));
    }

    QByteArray dados;
    bool grandeDemais = false;
    if (!lerArquivo(arquivo, &dados, &grandeDemais)) {
        QString m = QStringLiteral("Não foi possível abrir o arquivo do certificado:\n") + arquivo;
        const QString dica = programa().dicaCertificadoInvalido.trimmed();
        if (!dica.isEmpty())
            m += QLatin1Char('\n') + dica;
        return falha(m);
    }
    if (grandeDemais)
        return falha(QStringLiteral("O arquivo escolhido é grande demais para ser um certificado A1 (tem mais de "
                                    "64 KB). Confira se é o arquivo .pfx do certificado."));

    OndrelOpenSsl::carregarProvedores();
    ERR_clear_error();

    const QString naoEPfx = QStringLiteral("O arquivo escolhido não é um certificado A1 (.pfx ou .p12) ou está "
                                           "danificado.");
    std::unique_ptr<PKCS12, LiberaPkcs12> p12;
    {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(dados.constData());
        p12.reset(d2i_PKCS12(nullptr, &p, long(dados.size())));
    }
    if (!p12) {
        registrarErros("leitura do PKCS#12");
        return falha(naoEPfx);
    }

    // A senha: em UTF-8, como o OpenSSL a converte; a vazia pode ter sido gravada como "" ou como nenhuma
    QByteArray senhaUtf8 = senha.toUtf8();
    const auto apagarSenha = qScopeGuard([&senhaUtf8] {
        if (!senhaUtf8.isEmpty())
            OPENSSL_cleanse(senhaUtf8.data(), size_t(senhaUtf8.size()));
        senhaUtf8.clear();
    });
    const char *senhaC = senhaUtf8.constData();
    if (PKCS12_mac_present(p12.get())) {
        bool confere = PKCS12_verify_mac(p12.get(), senhaC, int(senhaUtf8.size())) == 1;
        if (!confere && senhaUtf8.isEmpty()) {
            ERR_clear_error();
            confere = PKCS12_verify_mac(p12.get(), nullptr, 0) == 1;
            if (confere)
                senhaC = nullptr;
        }
        if (!confere) {
            // O MAC que não confere não deixa erro na fila; um erro ali é o cálculo que não deu (algoritmo
            // que este OpenSSL não tem, arquivo estragado)
            const bool senhaErrada = ERR_peek_error() == 0;
            if (senhaErrada)
                qWarning("abrirCertificado: a senha não confere com o MAC do arquivo");
            registrarErros("conferência da senha");
            return falha(senhaErrada ? QStringLiteral("A senha do certificado está errada.")
                                     : QStringLiteral("Não foi possível conferir a senha do certificado: o arquivo "
                                                      "usa um formato que este programa não lê ou está danificado."));
        }
    }

    EVP_PKEY *chaveBruta = nullptr;
    X509 *certBruto = nullptr;
    STACK_OF(X509) *outrosBrutos = nullptr;
    const int lido = PKCS12_parse(p12.get(), senhaC, &chaveBruta, &certBruto, &outrosBrutos);
    std::unique_ptr<EVP_PKEY, LiberaChave> chave(chaveBruta);
    std::unique_ptr<X509, LiberaX509> certDoParse(certBruto);
    std::unique_ptr<STACK_OF(X509), LiberaPilha> outros(outrosBrutos);
    if (lido != 1) {
        registrarErros("abertura do PKCS#12");
        return falha(PKCS12_mac_present(p12.get())
                         ? QStringLiteral("Não foi possível ler o conteúdo do certificado A1: o arquivo usa uma "
                                          "criptografia que este programa não lê ou está danificado.")
                         : QStringLiteral("A senha do certificado está errada ou o arquivo está danificado."));
    }
    if (!chave)
        return falha(QStringLiteral("O arquivo não tem a chave privada do certificado. Exporte o certificado A1 "
                                    "de novo, marcando a opção de incluir a chave privada."));

    // Todos os certificados do arquivo, na ordem em que vieram; o do titular é o da chave
    std::vector<X509 *> todos;
    if (certDoParse)
        todos.push_back(certDoParse.get());
    for (int i = 0; outros && i < sk_X509_num(outros.get()); ++i)
        todos.push_back(sk_X509_value(outros.get(), i));
    X509 *titular = nullptr;
    for (X509 *x : todos) {
        ERR_set_mark();
        const bool daChave = X509_check_private_key(x, chave.get()) == 1;
        ERR_pop_to_mark();
        if (daChave) {
            titular = x;
            break;
        }
    }
    if (!titular)
        return falha(QStringLiteral("A chave privada do arquivo não é a do certificado. Exporte o certificado A1 "
                                    "de novo, com a chave privada."));
    if (EVP_PKEY_get_base_id(chave.get()) != EVP_PKEY_RSA)
        return falha(QStringLiteral("A chave do certificado não é RSA. A NFS-e nacional só aceita certificado A1 "
                                    "com chave RSA."));

    QDateTime inicio, fim;
    if (!dataDe(X509_get0_notBefore(titular), &inicio) || !dataDe(X509_get0_notAfter(titular), &fim)) {
        registrarErros("validade");
        return falha(QStringLiteral("Não foi possível ler a validade do certificado."));
    }
    const QDateTime agoraUtc = QDateTime::currentDateTimeUtc();
    const QDate vence = fim.toLocalTime().date();
    if (fim < agoraUtc)
        return falha(QStringLiteral("O certificado venceu em ") + vence.toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(". Renove o certificado A1."));
    if (inicio > agoraUtc)
        return falha(QStringLiteral("O certificado só começa a valer em ")
                     + inicio.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(". Confira a data e a hora do computador."));

    const QString cn = nomeComum(titular);
    std::string documento = documentoDasExtensoes(titular);
    if (documento.empty())
        documento = documentoDoNomeComum(cn);
    if (documento.empty())
        return falha(QStringLiteral("Não foi possível ler o CNPJ do certificado. Ele é um A1 ICP-Brasil (e-CNPJ)?"));

    auto c = std::make_shared<NfseCore::Certificado>();
    c->nome = cn.section(QLatin1Char(':'), 0, 0).trimmed().toStdString();
    c->documento = documento;
    c->validade = vence.toString(QStringLiteral("yyyy-MM-dd"));
    bool pemOk = pemDoCertificado(titular, &c->certificadoPem);
    for (X509 *x : todos)
        if (x != titular && X509_cmp(x, titular) != 0)
            pemOk = pemDoCertificado(x, &c->cadeiaPem) && pemOk;
    {
        Bio bio(BIO_new(BIO_s_mem()));
        pemOk = bio && PEM_write_bio_PrivateKey(bio.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1
                && pemOk;
        if (bio)
            tirarDoBio(bio.get(), &c->chavePem);
    }
    if (!pemOk || c->chavePem.empty() || c->certificadoPem.empty()) {
        registrarErros("PEM");
        return falha(QStringLiteral("Não foi possível preparar o certificado para assinar."));
    }
    registrarErros("depois de abrir");
    return c;
}

} // namespace OndrelNfse
