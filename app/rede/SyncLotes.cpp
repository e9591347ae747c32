/*
 * Groups the logged changes of this computer into lots for the server, seals and opens their
 * envelopes, and keeps the number of the last lot applied here. A change in sync_mudancas is loose
 * while its lote_id is empty; montar stamps a run of them with a new id and records the lot in
 * sync_lotes_enviados with seq 0. confirmarEnvio replaces that 0 with the server's number,
 * desmontar sets the changes loose again, and limpar trims lots that are both confirmed and passed
 * by the applied number. Until it is confirmed, a lot is rebuilt from the log and offered before
 * any new one.
 */
#include "rede/SyncLotes.h"

#include "comuns/Compactado.h"

#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "rede/FormaDoRecebimento.h"
#include "rede/SyncRede.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <sodium.h>

namespace {

const QByteArray kMagica = QByteArrayLiteral("TRS1");
// Must equal the length of kMagica: the copy in cifrar and the position of the nonce in both
// directions depend on it.
constexpr int kTamanhoMagica = 4;
constexpr int kTamanhoNonce = crypto_secretbox_NONCEBYTES; // 24
constexpr int kTamanhoChave = crypto_secretbox_KEYBYTES;   // 32
// Magia, nonce e a etiqueta da caixa: um envelope de verdade tem mais do que isto
constexpr int kMinimoEnvelope = kTamanhoMagica + kTamanhoNonce + crypto_secretbox_MACBYTES;

// 4 + 24 + 16 = 44. A libsodium with other sizes stops the build here instead of producing
// envelopes that the other computers cannot open.
static_assert(kTamanhoNonce == 24 && kTamanhoChave == 32 && kMinimoEnvelope == 44);

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Empty or invalid text gives an empty object, not an error.
QJsonObject objetoDoTexto(const QString &texto) { return QJsonDocument::fromJson(texto.toUtf8()).object(); }

} // namespace

// --- Lotes deste computador ---

QByteArray SyncLotes::jsonDoLote(const QString &loteId, int *quantidade)
{
    // The order by id keeps the changes in the order they were logged, which matters to the
    // receiver: a row has to be included before it is altered.
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT tabela, chave, operacao, colunas, mudaram, base_seq FROM sync_mudancas "
                             "WHERE lote_id = ? ORDER BY id"));
    q.addBindValue(loteId);
    QJsonArray mudancas;
    if (q.exec()) {
        while (q.next()) {
            const QString operacao = q.value(2).toString();
            QJsonObject m;
            m.insert(QStringLiteral("t"), q.value(0).toString());
            m.insert(QStringLiteral("o"), operacao);
            m.insert(QStringLiteral("k"), objetoDoTexto(q.value(1).toString()));
            m.insert(QStringLiteral("b"), q.value(5).toLongLong());
            // A deletion carries no "c"; for the other operations aplicar refuses the whole lot
            // when "c" is not an object.
            if (operacao != QLatin1String("d")) {
                const QJsonObject colunas = objetoDoTexto(q.value(3).toString());
                if (operacao == QLatin1String("i")) {
                    m.insert(QStringLiteral("c"), colunas);
                } else {
                    // An alteration sends just the columns named in mudaram, even if colunas holds
                    // more: with nome and valor stored and "valor" in mudaram, "c" has valor
                    // alone. Sending the rest would make the receiver treat untouched columns as
                    // changed. A name absent from colunas is left out, because inserting an
                    // undefined value adds no member.
                    QJsonObject mudaram;
                    const QStringList nomes = q.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                    for (const QString &nome : nomes)
                        mudaram.insert(nome, colunas.value(nome));
                    m.insert(QStringLiteral("c"), mudaram);
                }
            }
            mudancas.append(m);
        }
    }
    if (quantidade)
        *quantidade = int(mudancas.size());

    QJsonObject lote;
    lote.insert(QStringLiteral("formato"), 1);
    lote.insert(QStringLiteral("computador"), SyncLocal::computador());
    const QString nome = SyncRede::instancia().nomeDesteComputador();
    if (!nome.isEmpty())
        lote.insert(QStringLiteral("nome"), nome);
    lote.insert(QStringLiteral("lote_id"), loteId);
    lote.insert(QStringLiteral("mudancas"), mudancas);
    return QJsonDocument(lote).toJson(QJsonDocument::Compact);
}

SyncLotes::LoteMontado SyncLotes::pendenteDeEnvio()
{
    LoteMontado lote;
    QSqlQuery q;
    q.setForwardOnly(true);
    // Oldest first. criado_em counts whole seconds, so rowid settles lots made within the same
    // second.
    if (!q.exec(QStringLiteral("SELECT lote_id FROM sync_lotes_enviados WHERE seq = 0 ORDER BY criado_em, rowid LIMIT 1"))
        || !q.next())
        return lote;
    lote.id = q.value(0).toString();
    q.finish();
    lote.json = jsonDoLote(lote.id, &lote.quantidade);
    return lote;
}

SyncLotes::LoteMontado SyncLotes::montar(int limite)
{
    // O lote não confirmado vai de novo, igual, antes de qualquer lote novo
    LoteMontado lote = pendenteDeEnvio();
    if (!lote.id.isEmpty())
        return lote;

    // O corte sai da estimativa (caracteres dos textos guardados e 40 por mudança), antes de montar o JSON.
    // Ele nunca separa o recebimento de um lançamento do restante que o recebimento separou (a inclusão
    // logo depois dele, que aponta para ele): os dois vão e são aplicados juntos
    qint64 primeiro = 0, ultimo = 0;
    {
        // The break below can leave this query with unread rows; the block destroys it before the
        // transaction starts.
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, IFNULL(length(colunas), 0) + IFNULL(length(chave), 0) + 40, %1, %2 "
                                   "FROM sync_mudancas WHERE lote_id = '' ORDER BY id")
                        .arg(FormaDoRecebimento::lancamentoDaMudanca(), FormaDoRecebimento::origemDaMudanca())))
            return {};
        qint64 soma = 0;
        bool algum = false;
        qint64 lancamentoAnterior = 0;
        while (q.next()) {
            soma += q.value(1).toLongLong();
            const qint64 origem = q.value(3).toLongLong();
            const bool restoDoAnterior = origem > 0 && origem == lancamentoAnterior;
            // The first change goes in whatever its size, or one larger than the limit would never
            // leave. With a limit of 100 and changes of 60 and 50, the sum of 110 closes the lot
            // after the first, unless the second is the remainder split from it.
            if (algum && soma > limite && !restoDoAnterior)
                break;
            const qint64 id = q.value(0).toLongLong();
            if (!algum)
                primeiro = id;
            ultimo = id;
            algum = true;
            // Updated on each accepted change, so the exception holds for the row right after the
            // receipt and no further.
            lancamentoAnterior = q.value(2).toLongLong();
        }
        if (!algum)
            return {};
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return {};
    QSqlQuery marcar;
    // The test for an empty lote_id keeps changes inside the id range that already belong to
    // another lot from being taken over.
    marcar.prepare(QStringLiteral("UPDATE sync_mudancas SET lote_id = ? WHERE lote_id = '' AND id >= ? AND id <= ?"));
    marcar.addBindValue(id);
    marcar.addBindValue(primeiro);
    marcar.addBindValue(ultimo);
    QSqlQuery inserir;
    inserir.prepare(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES (?, 0, ?)"));
    inserir.addBindValue(id);
    inserir.addBindValue(agora());
    // Stamp and lot row must be stored together. A stamped change without its row in
    // sync_lotes_enviados would be found neither by pendenteDeEnvio nor by the next montar.
    if (!marcar.exec() || !inserir.exec() || !db.commit()) {
        db.rollback();
        return {};
    }

    lote.id = id;
    // Built from the stamped rows by the same method that serves a resend, so both carry the same
    // changes.
    lote.json = jsonDoLote(id, &lote.quantidade);
    return lote;
}

bool SyncLotes::confirmarEnvio(const QString &loteId, long long seq)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE sync_lotes_enviados SET seq = ? WHERE lote_id = ?"));
    q.addBindValue(seq);
    q.addBindValue(loteId);
    // An id with no matching lot also gives false, since the update then touches no row.
    return q.exec() && q.numRowsAffected() > 0;
}

bool SyncLotes::desmontar(const QString &loteId, QString *erro)
{
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Só o lote que o servidor não confirmou: o confirmado já está na ordem da rede
    QSqlQuery lote;
    lote.prepare(QStringLiteral("DELETE FROM sync_lotes_enviados WHERE lote_id = ? AND seq = 0"));
    lote.addBindValue(loteId);
    QSqlQuery mudancas;
    // This update does not look at seq; it depends on the delete running first. If that removes no
    // row, the lot was confirmed or does not exist, and the method leaves before the changes are
    // set loose.
    mudancas.prepare(QStringLiteral("UPDATE sync_mudancas SET lote_id = '' WHERE lote_id = ?"));
    mudancas.addBindValue(loteId);
    if (!lote.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(lote.lastError());
        return false;
    }
    // Lido logo depois do comando: o SQLite conta as linhas do último comando da conexão
    if (lote.numRowsAffected() != 1) {
        if (erro)
            *erro = QStringLiteral("o lote não está mais à espera de confirmação");
        return false;
    }
    if (!mudancas.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(mudancas.lastError());
        return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

void SyncLotes::limpar()
{
    const long long u = ultimaSeqAplicada();
    // With nothing applied yet, no lot can have been passed.
    if (u <= 0)
        return;
    const QString limite = QDateTime::currentDateTime().addDays(-30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return;
    // Os lotes confirmados que o número aplicado já passou perdem a imagem da linha; o resto fica para
    // as regras de conflito verem quais colunas este computador mudou
    QSqlQuery esvaziar;
    // Skips rows already emptied, so repeated calls do not rewrite them. Lots with seq 0 are left
    // out because jsonDoLote still needs their colunas for a resend.
    esvaziar.prepare(QStringLiteral("UPDATE sync_mudancas SET colunas = '' WHERE colunas <> '' AND lote_id IN "
                                    "(SELECT lote_id FROM sync_lotes_enviados WHERE seq > 0 AND seq <= ?)"));
    esvaziar.addBindValue(u);
    // Passados 30 dias do lote, saem as mudanças e o próprio lote
    QSqlQuery apagarMudancas;
    apagarMudancas.prepare(QStringLiteral("DELETE FROM sync_mudancas WHERE lote_id IN (SELECT lote_id FROM "
                                          "sync_lotes_enviados WHERE seq > 0 AND seq <= ? AND criado_em < ?)"));
    apagarMudancas.addBindValue(u);
    apagarMudancas.addBindValue(limite);
    QSqlQuery apagarLotes;
    apagarLotes.prepare(QStringLiteral("DELETE FROM sync_lotes_enviados WHERE seq > 0 AND seq <= ? AND criado_em < ?"));
    apagarLotes.addBindValue(u);
    apagarLotes.addBindValue(limite);
    // The order matters: both updates of sync_mudancas find their lots through
    // sync_lotes_enviados, so the lots go last. With 40 applied, lot 38 from 31 days ago
    // disappears, lot 39 from yesterday just loses colunas, and lot 41 stays whole.
    if (!esvaziar.exec() || !apagarMudancas.exec() || !apagarLotes.exec() || !db.commit())
        db.rollback();
}

// --- Envelope ---

QByteArray SyncLotes::cifrar(const QByteArray &dados, const QByteArray &chave)
{
    // sodium_init gives 1 when the library is already initialized, so a negative result is the one
    // that means failure.
    if (sodium_init() < 0 || chave.size() != kTamanhoChave)
        return {};
    // Compressed before encrypting, because encrypted bytes look random and would not shrink.
    const QByteArray compactado = qCompress(dados, 6);
    // 100 compressed bytes make an envelope of 4 + 24 + 16 + 100 = 144. Leaving it uninitialized
    // is fine because the magic, the nonce and the box together fill every byte.
    QByteArray envelope(kTamanhoMagica + kTamanhoNonce + crypto_secretbox_MACBYTES + compactado.size(), Qt::Uninitialized);
    memcpy(envelope.data(), kMagica.constData(), kTamanhoMagica);
    auto *nonce = reinterpret_cast<unsigned char *>(envelope.data() + kTamanhoMagica);
    // A new nonce on each call: repeating one with the same key would break the secrecy of the
    // box. It also means that the same data gives a different envelope each time.
    randombytes_buf(nonce, kTamanhoNonce);
    if (crypto_secretbox_easy(reinterpret_cast<unsigned char *>(envelope.data() + kTamanhoMagica + kTamanhoNonce),
                              reinterpret_cast<const unsigned char *>(compactado.constData()),
                              static_cast<unsigned long long>(compactado.size()), nonce,
                              reinterpret_cast<const unsigned char *>(chave.constData()))
        != 0)
        return {};
    return envelope;
}

QByteArray SyncLotes::decifrar(const QByteArray &envelope, const QByteArray &chave, qint64 limite, bool *acimaDoLimite)
{
    if (acimaDoLimite)
        *acimaDoLimite = false;
    // The length is checked before any position is computed. Beyond 44 bytes, the box holds its
    // tag and at least one byte, so the sizes below cannot become negative.
    if (sodium_init() < 0 || chave.size() != kTamanhoChave || envelope.size() <= kMinimoEnvelope
        || !envelope.startsWith(kMagica))
        return {};
    const auto *nonce = reinterpret_cast<const unsigned char *>(envelope.constData() + kTamanhoMagica);
    const auto *caixa = reinterpret_cast<const unsigned char *>(envelope.constData() + kTamanhoMagica + kTamanhoNonce);
    const qsizetype tamanhoCaixa = envelope.size() - kTamanhoMagica - kTamanhoNonce;
    QByteArray compactado(tamanhoCaixa - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // The tag is verified here: a wrong key, or a changed byte in the nonce or the box, ends in an
    // empty result.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(compactado.data()), caixa,
                                   static_cast<unsigned long long>(tamanhoCaixa), nonce,
                                   reinterpret_cast<const unsigned char *>(chave.constData()))
        != 0)
        return {};
    // Autêntico mas menor do que o cabeçalho do tamanho: nada a abrir
    if (compactado.size() < 4)
        return {};
    // O tamanho declarado não é de confiança (quem tem a chave pode ter feito o envelope): o texto só
    // sai até o limite, sem reservar antes o que os 4 bytes pedem
    QByteArray texto;
    if (!Compactado::abrir(compactado, limite, &texto, acimaDoLimite))
        return {};
    return texto;
}

// --- Último lote aplicado ---

bool SyncLotes::guardarUltimaSeq(long long seq, QString *erro)
{
    // The same entry that aplicar writes inside its own transaction; it calls this method for lots
    // that came from this computer.
    return SyncLocal::gravarEstado(QStringLiteral("ultima_seq"), QString::number(seq), erro);
}

long long SyncLotes::ultimaSeqAplicada()
{
    bool ok = false;
    const long long seq = SyncLocal::estado(QStringLiteral("ultima_seq")).toLongLong(&ok);
    // A missing or non-numeric value reads as 0, which limpar takes as nothing applied yet.
    return ok ? seq : 0;
}

bool SyncLotes::lerLote(const QByteArray &json, QJsonObject *lote, QString *erro)
{
    // Invalid JSON becomes an empty object, whose missing formato reads as 0 and falls into the
    // same refusal. *lote is left untouched then.
    const QJsonObject objeto = QJsonDocument::fromJson(json).object();
    if (objeto.value(QStringLiteral("formato")).toInteger(0) != 1) {
        if (erro)
            *erro = QStringLiteral("lote em formato desconhecido (atualize o tarvelo)");
        return false;
    }
    if (lote)
        *lote = objeto;
    return true;
}
