/*
 * Keeps one secretbox key per data folder and uses it to seal secrets into prefixed Base64 text
 * and to open them again. Both selar and abrir get the key from chave, which looks in memory, then
 * in the credential vault, then in the settings file, and remembers the outcome, even a miss.
 * selar lets chave create a missing key, abrir does not; esquecer drops what is remembered, so the
 * next call searches again.
 */
#include "banco/ChaveLocal.h"

#include "banco/DbLocal.h"
#include "banco/PastaSegura.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <sodium.h>

namespace {

constexpr int kTamChave = crypto_secretbox_KEYBYTES;

// Strict decoding: one invalid character or a wrong decoded length gives an empty array, so a
// damaged entry counts as no key. A 32-byte key takes 44 Base64 characters.
QByteArray deBase64(const QString &texto, int tamanho)
{
    const auto lida =
        QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != tamanho)
        return {};
    return lida.decoded;
}

const unsigned char *u(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

} // namespace

ChaveLocal::ChaveLocal(QString conta, QString grupo, QString quem)
    : m_conta(std::move(conta))
    , m_grupo(std::move(grupo))
    , m_quem(std::move(quem))
{
}

// The folder code makes this name change with the data folder, which is how chave notices that the
// key in memory belongs to another folder.
QString ChaveLocal::contaNoCofre() const { return m_conta + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados()); }

QString ChaveLocal::chaveNasConfiguracoes(const QString &conta) const { return m_grupo + conta; }

QByteArray ChaveLocal::lerDasConfiguracoes(const QString &conta) const
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    return deBase64(cfg.value(chaveNasConfiguracoes(conta)).toString(), kTamChave);
}

void ChaveLocal::protegerConfiguracoes()
{
    // Só o dono lê, também o arquivo que uma versão anterior deixou aberto a todos
    const QString arquivo = QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).fileName();
    if (QFileInfo::exists(arquivo))
        PastaSegura::proteger(arquivo);
}

bool ChaveLocal::gravarNasConfiguracoes(const QString &conta, const QByteArray &chave) const
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    // O arquivo existe só do dono antes de a chave entrar nele: o QSaveFile do QSettings mantém as permissões
    // de um arquivo que já existe, e um arquivo novo nasceria como a umask deixa (644) com a chave dentro
    if (!QFileInfo::exists(cfg.fileName())
        && (!PastaSegura::criar(QFileInfo(cfg.fileName()).absolutePath()) || !PastaSegura::criarVazio(cfg.fileName())))
        return false;
    PastaSegura::proteger(cfg.fileName());
    cfg.setValue(chaveNasConfiguracoes(conta), QString::fromLatin1(chave.toBase64()));
    cfg.sync();
    if (cfg.status() != QSettings::NoError)
        return false;
    PastaSegura::proteger(cfg.fileName());
    return lerDasConfiguracoes(conta) == chave;
}

QByteArray ChaveLocal::chave(bool criar)
{
    const QString conta = contaNoCofre();
    if (m_contaEmMemoria == conta && m_chave.size() == kTamChave)
        return m_chave;
    // A remembered miss answers only callers that don't create; with criar the search runs again
    // and may make the key.
    if (m_contaEmMemoria == conta && m_semChave && !criar)
        return {};

    QByteArray chave;
    QString valor;
    const Cofre::Leitura leitura = Cofre::ler(TokenNoCofre::servico(), conta, &valor);
    if (leitura == Cofre::Leitura::Encontrado)
        chave = deBase64(valor, kTamChave);
    if (chave.isEmpty())
        chave = lerDasConfiguracoes(conta);
    if (chave.isEmpty() && criar && sodium_init() >= 0) {
        QByteArray nova(kTamChave, Qt::Uninitialized);
        randombytes_buf(nova.data(), size_t(nova.size()));
        bool semCofre = false;
        // The new key is adopted only once it is stored: secrets sealed under a key held just in
        // memory would not open after a restart. The settings file takes it only when there is no
        // vault; another vault failure leaves the key empty.
        if (Cofre::gravar(TokenNoCofre::servico(), conta, QString::fromLatin1(nova.toBase64()), &semCofre))
            chave = nova;
        else if ((semCofre || leitura == Cofre::Leitura::SemCofre) && gravarNasConfiguracoes(conta, nova))
            chave = nova;
        else
            qWarning().noquote() << QStringLiteral("[%1] a chave deste computador não foi guardada").arg(m_quem);
    }
    m_contaEmMemoria = conta;
    m_chave = chave.size() == kTamChave ? chave : QByteArray();
    m_semChave = m_chave.isEmpty();
    return m_chave;
}

void ChaveLocal::esquecer()
{
    if (!m_chave.isEmpty())
        sodium_memzero(m_chave.data(), size_t(m_chave.size()));
    m_chave.clear();
    m_contaEmMemoria.clear();
    m_semChave = false;
}

QString ChaveLocal::selar(const QByteArray &segredo, const char *prefixo)
{
    if (segredo.isEmpty() || sodium_init() < 0)
        return {};
    const QByteArray mestra = chave(true);
    if (mestra.size() != kTamChave)
        return {};
    // The box is 24 bytes of nonce, 16 of MAC, then ciphertext as long as the secret: a 10-byte
    // secret makes 50 bytes, or 68 Base64 characters after the prefix.
    QByteArray caixa(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + segredo.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(caixa.data());
    // A fresh nonce for each call, because repeating one under the same key would break the
    // encryption; the same secret therefore seals to different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, u(segredo), quint64(segredo.size()), nonce, u(mestra))
        != 0)
        return {};
    return QLatin1String(prefixo) + QString::fromLatin1(caixa.toBase64());
}

QByteArray ChaveLocal::abrir(const QString &selado, const char *prefixo)
{
    const QString texto = selado.trimmed();
    if (!texto.startsWith(QLatin1String(prefixo)) || sodium_init() < 0)
        return {};
    const auto lida = QByteArray::fromBase64Encoding(texto.mid(int(qstrlen(prefixo))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const int sobra = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Exactly 40 bytes would hold an empty secret, which selar refuses to seal.
    if (!lida || lida.decoded.size() <= sobra)
        return {};
    // A key made now could not open text sealed earlier, so none is created.
    const QByteArray mestra = chave(false);
    if (mestra.size() != kTamChave)
        return {};
    const QByteArray &caixa = lida.decoded;
    QByteArray segredo(caixa.size() - sobra, Qt::Uninitialized);
    // The MAC is verified here, so a wrong key or a changed byte yields an empty result, not
    // garbled bytes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(segredo.data()), u(caixa) + crypto_secretbox_NONCEBYTES,
                                   quint64(caixa.size()) - crypto_secretbox_NONCEBYTES, u(caixa), u(mestra))
        != 0)
        return {};
    return segredo;
}
