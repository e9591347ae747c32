// O lote recebido que não consegue entrar: anotado, mostrado e, se o usuário pedir, pulado.
#include "rede/SyncLotes.h"

#include "banco/SyncLocal.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kFalhaSeq = QStringLiteral("falha_seq");
const QString kFalhaVezes = QStringLiteral("falha_vezes");
const QString kFalhaErro = QStringLiteral("falha_erro");

long long numeroDoEstado(const QString &chave, bool *existe = nullptr)
{
    bool ok = false;
    const long long n = SyncLocal::estado(chave).toLongLong(&ok);
    if (existe)
        *existe = ok;
    return ok ? n : 0;
}

} // namespace

void SyncLotes::anotarFalha(long long seq, const QString &erro)
{
    // A mesma falha de novo soma; a de outro lote recomeça a conta
    bool temVezes = false;
    const long long vezesAntes = numeroDoEstado(kFalhaVezes, &temVezes);
    const long long vezes = numeroDoEstado(kFalhaSeq) == seq && temVezes ? vezesAntes + 1 : 1;
    // As três chaves juntas: uma conta de vezes de outro lote não pode ficar ao lado deste
    QSqlDatabase db = QSqlDatabase::database();
    const bool transacao = db.transaction();
    const bool ok = SyncLocal::gravarEstado(kFalhaSeq, QString::number(seq))
                    && SyncLocal::gravarEstado(kFalhaVezes, QString::number(vezes))
                    && SyncLocal::gravarEstado(kFalhaErro, erro.left(300));
    if (transacao && (!ok || !db.commit()))
        db.rollback();
}

long long SyncLotes::loteComFalha(int *vezes, QString *erro)
{
    long long seq = 0;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT chave, valor FROM sync_estado WHERE chave IN ('falha_seq', 'falha_vezes', 'falha_erro')"))) {
        while (q.next()) {
            const QString chave = q.value(0).toString();
            const QString valor = q.value(1).toString();
            if (chave == kFalhaSeq)
                seq = valor.toLongLong();
            else if (chave == kFalhaVezes && vezes)
                *vezes = valor.toInt();
            else if (chave == kFalhaErro && erro)
                *erro = valor;
        }
    }
    // Um lote que o número aplicado já passou (aplicado ou pulado) não está mais falhando
    return seq > ultimaSeqAplicada() ? seq : 0;
}

bool SyncLotes::pularLote(long long seq)
{
    if (seq <= 0 || ultimaSeqAplicada() >= seq)
        return false;
    QSqlDatabase db = QSqlDatabase::database();
    const bool transacao = db.transaction();
    // O número aplicado que não se grava não pula nada: a falha continua anotada
    if (!guardarUltimaSeq(seq)) {
        if (transacao)
            db.rollback();
        return false;
    }
    limparFalha(seq);
    if (transacao && !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

void SyncLotes::limparFalha(long long seq)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM sync_estado WHERE chave IN ('falha_seq', 'falha_vezes', 'falha_erro') AND "
                             "(SELECT CAST(valor AS INTEGER) FROM sync_estado WHERE chave = 'falha_seq') <= ?"));
    q.addBindValue(seq);
    q.exec();
}
