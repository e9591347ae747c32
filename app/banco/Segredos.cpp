#include "banco/Segredos.h"

#include "banco/DbLocal.h"
#include "comum/cofre/Cofre.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

#include <sodium.h>

namespace Segredos {

namespace {

const char *const kColunas[] = {"token_api", "backup_chave_dados"};

bool rodar(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = q.lastError().text();
    return false;
}

// --- A chave deste computador ---

constexpr char kPrefixo[] = "sl1:";
constexpr int kTamChave = crypto_secretbox_KEYBYTES;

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

QString conta() { return QStringLiteral("segredos@") + TokenNoCofre::codigoDaPasta(DbLocal::pastaDeDados()); }

QString chaveNasConfiguracoes(const QString &c) { return QStringLiteral("segredos/chave_local/") + c; }

QByteArray deBase64(const QString &texto, int tamanho)
{
    const auto lida =
        QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!lida || lida.decoded.size() != tamanho)
        return {};
    return lida.decoded;
}

QByteArray lerDasConfiguracoes(const QString &c)
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    return deBase64(cfg.value(chaveNasConfiguracoes(c)).toString(), kTamChave);
}

bool gravarNasConfiguracoes(const QString &c, const QByteArray &chave)
{
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    cfg.setValue(chaveNasConfiguracoes(c), QString::fromLatin1(chave.toBase64()));
    cfg.sync();
    if (cfg.status() != QSettings::NoError)
        return false;
    // Só o dono lê (as gravações seguintes do QSettings mantêm as permissões do arquivo)
    QFile::setPermissions(cfg.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return lerDasConfiguracoes(c) == chave;
}

// A chave deste computador; criar: faz uma quando não há (só quem sela cria)
QByteArray chaveDoComputador(bool criar)
{
    ChaveDoComputador &m = memoria();
    const QString c = conta();
    if (m.conta == c && m.chave.size() == kTamChave)
        return m.chave;
    if (m.conta == c && m.semChave && !criar)
        return {};

    QByteArray chave;
    QString valor;
    const Cofre::Leitura leitura = Cofre::ler(TokenNoCofre::servico(), c, &valor);
    if (leitura == Cofre::Leitura::Encontrado)
        chave = deBase64(valor, kTamChave);
    if (chave.isEmpty())
        chave = lerDasConfiguracoes(c);
    if (chave.isEmpty() && criar && sodium_init() >= 0) {
        QByteArray nova(kTamChave, Qt::Uninitialized);
        randombytes_buf(nova.data(), size_t(nova.size()));
        bool semCofre = false;
        if (Cofre::gravar(TokenNoCofre::servico(), c, QString::fromLatin1(nova.toBase64()), &semCofre))
            chave = nova;
        else if ((semCofre || leitura == Cofre::Leitura::SemCofre) && gravarNasConfiguracoes(c, nova))
            chave = nova;
        else
            qWarning() << "[Segredos] a chave deste computador não foi guardada";
    }
    m.conta = c;
    m.chave = chave;
    m.semChave = chave.isEmpty();
    return m.chave;
}

} // namespace

QString selar(const QByteArray &segredo)
{
    if (segredo.isEmpty() || sodium_init() < 0)
        return {};
    const QByteArray mestra = chaveDoComputador(true);
    if (mestra.size() != kTamChave)
        return {};
    QByteArray caixa(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + segredo.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(caixa.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(segredo.constData()),
                              quint64(segredo.size()), nonce, reinterpret_cast<const unsigned char *>(mestra.constData()))
        != 0)
        return {};
    return QLatin1String(kPrefixo) + QString::fromLatin1(caixa.toBase64());
}

QByteArray abrir(const QString &selado)
{
    if (!ehSelado(selado) || sodium_init() < 0)
        return {};
    const auto lida = QByteArray::fromBase64Encoding(selado.trimmed().mid(int(qstrlen(kPrefixo))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const int sobra = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (!lida || lida.decoded.size() <= sobra)
        return {};
    const QByteArray mestra = chaveDoComputador(false);
    if (mestra.size() != kTamChave)
        return {};
    const QByteArray &caixa = lida.decoded;
    QByteArray segredo(caixa.size() - sobra, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const unsigned char *>(caixa.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(segredo.data()), bytes + crypto_secretbox_NONCEBYTES,
                                   quint64(caixa.size()) - crypto_secretbox_NONCEBYTES, bytes,
                                   reinterpret_cast<const unsigned char *>(mestra.constData()))
        != 0)
        return {};
    return segredo;
}

bool ehSelado(const QString &guardado) { return guardado.trimmed().startsWith(QLatin1String(kPrefixo)); }

void esquecerChaveDoComputador()
{
    ChaveDoComputador &m = memoria();
    if (!m.chave.isEmpty())
        sodium_memzero(m.chave.data(), size_t(m.chave.size()));
    m = ChaveDoComputador();
}

bool limpar(QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    if (!rodar(q, QStringLiteral("PRAGMA secure_delete = ON"), erro))
        return false;
    // Um esquema antigo pode não ter as colunas (nem a tabela): o que não existe fica de fora
    if (!rodar(q, QStringLiteral("PRAGMA table_info(meu_cadastro)"), erro))
        return false;
    QStringList existentes;
    while (q.next())
        existentes << q.value(1).toString();
    QStringList atribuicoes;
    QStringList preenchidas;
    for (const char *coluna : kColunas) {
        if (!existentes.contains(QLatin1String(coluna)))
            continue;
        atribuicoes << QLatin1String(coluna) + QStringLiteral(" = ''");
        preenchidas << QLatin1String(coluna) + QStringLiteral(" <> ''");
    }
    if (atribuicoes.isEmpty())
        return true;
    return rodar(q,
                 QStringLiteral("UPDATE meu_cadastro SET %1 WHERE %2")
                     .arg(atribuicoes.join(QStringLiteral(", ")), preenchidas.join(QStringLiteral(" OR "))),
                 erro);
}

bool limparCopia(const QString &caminho, QString *erro)
{
    const QString nome = QStringLiteral("segredos_da_copia");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        if (!db.open()) {
            if (erro)
                *erro = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = rodar(q, QStringLiteral("PRAGMA journal_mode = MEMORY"), erro) && limpar(db, erro);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

} // namespace Segredos
