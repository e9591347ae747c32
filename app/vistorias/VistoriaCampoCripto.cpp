// O envelope do retransmissor do celular (AES-256-GCM do OpenSSL) e a chave da sessão selada
// sob a chave deste computador (caixa secreta da libsodium).

#include "vistorias/VistoriaCampoInterno.h"

#include "banco/ChaveLocal.h"

#include <QCryptographicHash>
#include <QDebug>

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <memory>

namespace VistoriaCampo {

namespace {

// One version byte, the nonce, the ciphertext and the tag, in that order, make up an envelope.
// kSobra is what it adds to the text: 10 bytes of text become 1 + 12 + 10 + 16 = 39, and decifrar
// gets back 39 - 29 = 10.
constexpr char kVersao = 0x01;
constexpr int kNonce = 12;
constexpr int kEtiqueta = 16;
constexpr int kChave = 32;
constexpr int kSobra = 1 + kNonce + kEtiqueta; // 29

// sodium_init returns 0 the first time, 1 when already started and -1 on failure, so calling it
// before each use is cheap and correct.
bool sodiumPronta() { return sodium_init() >= 0; }

struct LiberaContexto
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_CIPHER_CTX, LiberaContexto>;

// The const overload reads in place through constData; the other goes through data, which detaches
// a shared QByteArray before anything writes to it.
const unsigned char *u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }
unsigned char *u(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

} // namespace

bool disponivel() { return EVP_aes_256_gcm() != nullptr; }

QByteArray novaChave()
{
    if (!sodiumPronta())
        return {};
    QByteArray chave(kChave, Qt::Uninitialized);
    randombytes_buf(chave.data(), size_t(chave.size()));
    return chave;
}

QByteArray aad(const QString &codigo, const QString &idEnvio)
{
    // The result holds at least two "|" and aadDoPacote only one, so the two can't be equal: a
    // package doesn't open as a phone submission, nor the reverse.
    return QByteArray(Interno::kRotulo) + '|' + codigo.toUtf8() + '|' + idEnvio.toUtf8();
}

QByteArray aadDoPacote() { return QByteArray(Interno::kRotulo) + "|pacote"; }

QByteArray cifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &claro)
{
    if (chave.size() != kChave || !sodiumPronta())
        return {};
    // GCM loses its protection if a nonce repeats under the same key, so each call draws a new one
    // and sends it in the envelope.
    QByteArray nonce(kNonce, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));

    Contexto c(EVP_CIPHER_CTX_new());
    if (!c)
        return {};
    QByteArray saida(1 + kNonce + claro.size() + kEtiqueta, Qt::Uninitialized);
    saida[0] = kVersao;
    memcpy(saida.data() + 1, nonce.constData(), kNonce);
    unsigned char *cifrado = u(saida) + 1 + kNonce;
    int n = 0;
    int fim = 0;
    // The cipher is chosen first, without key or nonce, because the nonce length is set on a
    // context that already has its cipher; the third call loads both.
    if (EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_EncryptInit_ex(c.get(), nullptr, nullptr, u(chave), u(nonce)) != 1)
        return {};
    // A null output pointer tells OpenSSL these bytes are authenticated but not encrypted. The
    // call still writes their length into n.
    if (!dadosAssociados.isEmpty()
        && EVP_EncryptUpdate(c.get(), nullptr, &n, u(dadosAssociados), int(dadosAssociados.size())) != 1)
        return {};
    if (!claro.isEmpty() && EVP_EncryptUpdate(c.get(), cifrado, &n, u(claro), int(claro.size())) != 1)
        return {};
    // With no text the second update doesn't run and n still holds the associated data length,
    // which would shift the pointer and the size check below.
    if (claro.isEmpty())
        n = 0;
    if (EVP_EncryptFinal_ex(c.get(), cifrado + n, &fim) != 1 || n + fim != claro.size())
        return {};
    // The tag exists only after the final step; it goes right after the ciphertext, in the last 16
    // bytes of saida.
    if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, cifrado + claro.size()) != 1)
        return {};
    return saida;
}

QByteArray decifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &envelope, bool *ok)
{
    if (ok)
        *ok = false;
    // The size test comes before at(0), so an empty envelope is never indexed. Exactly 29 bytes is
    // accepted and means an empty text.
    if (chave.size() != kChave || envelope.size() < kSobra || envelope.at(0) != kVersao)
        return {};
    const int tamanho = int(envelope.size()) - kSobra;
    const QByteArray nonce = envelope.mid(1, kNonce);
    QByteArray etiqueta = envelope.right(kEtiqueta);

    Contexto c(EVP_CIPHER_CTX_new());
    if (!c)
        return {};
    QByteArray claro(tamanho, Qt::Uninitialized);
    int n = 0;
    int fim = 0;
    if (EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_DecryptInit_ex(c.get(), nullptr, nullptr, u(chave), u(nonce)) != 1)
        return {};
    if (!dadosAssociados.isEmpty()
        && EVP_DecryptUpdate(c.get(), nullptr, &n, u(dadosAssociados), int(dadosAssociados.size())) != 1)
        return {};
    // Drops the length left by the associated data, so that n counts text bytes only, even when
    // tamanho is 0 and the next update is skipped.
    n = 0;
    if (tamanho > 0
        && EVP_DecryptUpdate(c.get(), u(claro), &n, u(envelope) + 1 + kNonce, tamanho) != 1)
        return {};
    if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, etiqueta.data()) != 1)
        return {};
    // Só o passo final confere a etiqueta: antes dele o texto claro não vale nada
    if (EVP_DecryptFinal_ex(c.get(), u(claro) + n, &fim) != 1 || n + fim != tamanho) {
        // The buffer already holds deciphered bytes here, so they are wiped before the failure is
        // returned.
        sodium_memzero(claro.data(), size_t(claro.size()));
        return {};
    }
    // An empty text and a failure both return an empty array; only this flag tells them apart.
    if (ok)
        *ok = true;
    return claro;
}

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace Interno {

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// --- A chave deste computador ---
//
// As chaves das sessões ficam no banco seladas sob uma chave que o banco não tem (ChaveLocal): uma cópia
// do banco sozinha não abre nenhum link de celular.

namespace {

constexpr char kPrefixoSelado[] = "sb1:";

ChaveLocal &chaveLocal()
{
    static ChaveLocal chave(QStringLiteral("vistoria_campo@"), QStringLiteral("vistorias/chave_celular/"),
                            QStringLiteral("VistoriaCampo"));
    return chave;
}

QByteArray deBase64(const QString &texto)
{
    // Strict decoding refuses a stray character instead of skipping it, and anything that doesn't
    // decode to 32 bytes counts as no key.
    const auto lida =
        QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != kChave)
        return {};
    return lida.decoded;
}

} // namespace

void esquecerChaveDoComputador() { chaveLocal().esquecer(); }

QString selarChave(const QByteArray &chave)
{
    if (chave.size() != kChave)
        return {};
    return chaveLocal().selar(chave, kPrefixoSelado);
}

QByteArray abrirChave(const QString &guardada)
{
    // The ":" in the prefix is not a Base64 character, so a plain stored key can't be taken for a
    // sealed one.
    if (!guardada.startsWith(QLatin1String(kPrefixoSelado)))
        return deBase64(guardada); // a chave em Base64 simples de um banco antigo
    const QByteArray chave = chaveLocal().abrir(guardada, kPrefixoSelado);
    // Callers get 32 bytes or nothing, which is what Sessao::chaveAbre tests.
    return chave.size() == kChave ? chave : QByteArray();
}

} // namespace Interno

} // namespace VistoriaCampo
