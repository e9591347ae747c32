// O envelope do retransmissor do celular (AES-256-GCM do OpenSSL) e a chave da sessão selada
// sob a chave deste computador (caixa secreta da libsodium).

#include "vistorias/VistoriaCampoInterno.h"

#include "banco/DbLocal.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QSettings>

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <memory>

namespace VistoriaCampo {

namespace {

constexpr char kVersao = 0x01;
constexpr int kNonce = 12;
constexpr int kEtiqueta = 16;
constexpr int kChave = 32;
constexpr int kSobra = 1 + kNonce + kEtiqueta; // 29

bool sodiumPronta() { return sodium_init() >= 0; }

struct LiberaContexto
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexto = std::unique_ptr<EVP_CIPHER_CTX, LiberaContexto>;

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
    return QByteArray(Interno::kRotulo) + '|' + codigo.toUtf8() + '|' + idEnvio.toUtf8();
}

QByteArray aadDoPacote() { return QByteArray(Interno::kRotulo) + "|pacote"; }

QByteArray cifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &claro)
{
    if (chave.size() != kChave || !sodiumPronta())
        return {};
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
    if (EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_EncryptInit_ex(c.get(), nullptr, nullptr, u(chave), u(nonce)) != 1)
        return {};
    if (!dadosAssociados.isEmpty()
        && EVP_EncryptUpdate(c.get(), nullptr, &n, u(dadosAssociados), int(dadosAssociados.size())) != 1)
        return {};
    if (!claro.isEmpty() && EVP_EncryptUpdate(c.get(), cifrado, &n, u(claro), int(claro.size())) != 1)
        return {};
    if (claro.isEmpty())
        n = 0;
    if (EVP_EncryptFinal_ex(c.get(), cifrado + n, &fim) != 1 || n + fim != claro.size())
        return {};
    if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, cifrado + claro.size()) != 1)
        return {};
    return saida;
}

QByteArray decifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &envelope, bool *ok)
{
    if (ok)
        *ok = false;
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
    n = 0;
    if (tamanho > 0
        && EVP_DecryptUpdate(c.get(), u(claro), &n, u(envelope) + 1 + kNonce, tamanho) != 1)
        return {};
    if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, etiqueta.data()) != 1)
        return {};
    // Só o passo final confere a etiqueta: antes dele o texto claro não vale nada
    if (EVP_DecryptFinal_ex(c.get(), u(claro) + n, &fim) != 1 || n + fim != tamanho) {
        sodium_memzero(claro.data(), size_t(claro.size()));
        return {};
    }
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
// As chaves das sessões ficam no banco seladas sob uma chave que o banco não tem: uma cópia do
// banco sozinha (a do dia, a da nuvem, a de outro computador da rede) não abre nenhum link de
// celular. A chave do computador fica no cofre de credenciais; onde não há cofre, no arquivo de
// configurações do usuário, legível só por ele.

namespace {

constexpr char kPrefixoSelado[] = "sb1:";

struct ChaveDoComputador
{
    QString conta; // a pasta de dados a que a chave em memória pertence
    QByteArray chave;
    // Já se procurou e não havia: abrir não volta ao cofre a cada leitura (cada ida roda um laço local)
    bool semChave = false;
};

ChaveDoComputador &memoria()
{
    static ChaveDoComputador m;
    return m;
}

QString contaNoCofre()
{
    return QStringLiteral("vistoria_campo@") + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados());
}

QString chaveNasConfiguracoes(const QString &conta) { return QStringLiteral("vistorias/chave_celular/") + conta; }

QByteArray deBase64(const QString &texto)
{
    const auto lida =
        QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != kChave)
        return {};
    return lida.decoded;
}

QByteArray lerDoArquivo(const QString &conta)
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    return deBase64(cfg.value(chaveNasConfiguracoes(conta)).toString());
}

bool gravarNoArquivo(const QString &conta, const QByteArray &chave)
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    cfg.setValue(chaveNasConfiguracoes(conta), QString::fromLatin1(chave.toBase64()));
    cfg.sync();
    if (cfg.status() != QSettings::NoError)
        return false;
    // Só o dono lê (as gravações seguintes do QSettings mantêm as permissões do arquivo)
    QFile::setPermissions(cfg.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return lerDoArquivo(conta) == chave;
}

// A chave deste computador; criar: faz uma quando não há (só quem sela cria)
QByteArray chaveDoComputador(bool criar)
{
    ChaveDoComputador &m = memoria();
    const QString conta = contaNoCofre();
    if (m.conta == conta && m.chave.size() == kChave)
        return m.chave;
    if (m.conta == conta && m.semChave && !criar)
        return {};

    QByteArray chave;
    QString valor;
    const Cofre::Leitura leitura = Cofre::ler(TokenNoCofre::servico(), conta, &valor);
    if (leitura == Cofre::Leitura::Encontrado)
        chave = deBase64(valor);
    if (chave.isEmpty())
        chave = lerDoArquivo(conta);
    if (chave.isEmpty() && criar) {
        const QByteArray nova = novaChave();
        if (nova.isEmpty())
            return {};
        bool semCofre = false;
        if (Cofre::gravar(TokenNoCofre::servico(), conta, QString::fromLatin1(nova.toBase64()), &semCofre)) {
            chave = nova;
        } else if (semCofre || leitura == Cofre::Leitura::SemCofre) {
            if (gravarNoArquivo(conta, nova))
                chave = nova;
        } else {
            qWarning() << "[VistoriaCampo] o cofre recusou a chave deste computador";
        }
    }
    m.conta = conta;
    m.chave = chave.size() == kChave ? chave : QByteArray();
    m.semChave = m.chave.isEmpty();
    return m.chave;
}

} // namespace

void esquecerChaveDoComputador()
{
    ChaveDoComputador &m = memoria();
    if (!m.chave.isEmpty())
        sodium_memzero(m.chave.data(), size_t(m.chave.size()));
    m = ChaveDoComputador();
}

QString selarChave(const QByteArray &chave)
{
    if (chave.size() != kChave || !sodiumPronta())
        return {};
    const QByteArray mestra = chaveDoComputador(true);
    if (mestra.size() != crypto_secretbox_KEYBYTES)
        return {};
    QByteArray caixa(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + chave.size(), Qt::Uninitialized);
    unsigned char *nonce = u(caixa);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, u(chave), size_t(chave.size()), nonce, u(mestra))
        != 0)
        return {};
    return QLatin1String(kPrefixoSelado) + QString::fromLatin1(caixa.toBase64());
}

QByteArray abrirChave(const QString &guardada)
{
    if (!guardada.startsWith(QLatin1String(kPrefixoSelado)))
        return deBase64(guardada); // a chave em Base64 simples de um banco antigo
    if (!sodiumPronta())
        return {};
    const auto lida = QByteArray::fromBase64Encoding(guardada.mid(int(strlen(kPrefixoSelado))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + kChave)
        return {};
    const QByteArray mestra = chaveDoComputador(false);
    if (mestra.size() != crypto_secretbox_KEYBYTES)
        return {};
    const QByteArray &caixa = lida.decoded;
    QByteArray chave(kChave, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(u(chave), u(caixa) + crypto_secretbox_NONCEBYTES,
                                   size_t(caixa.size()) - crypto_secretbox_NONCEBYTES, u(caixa), u(mestra))
        != 0)
        return {};
    return chave;
}

} // namespace Interno

} // namespace VistoriaCampo
