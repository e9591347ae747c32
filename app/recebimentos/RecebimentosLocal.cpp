/*
 * Asks the payment service for PIX charges and keeps a local row for each request in
 * recebimento_cobrancas. cobrar checks the account and the reference, then cobrarIntencao stores
 * an intention with its idempotency key before anything is sent, and records the answer on that
 * same row. Once a charge is active, cancelarAbertas cancels the other active ones of the same
 * reference and month, so that the tenant has only one to pay. Results reach the caller through
 * the fim callback, which may be empty. The status column drives the rest: which intention is
 * reused, what is cancelled and whether it is worth looking for payments.
 */
#include "recebimentos/RecebimentosLocal.h"

#include "comuns/TextoPuro.h"
#include "recebimentos/ConsultaPreparada.h"
#include "recebimentos/RecebimentosVizinhos.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "usuarios/Usuarios.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonValue>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>

namespace RecebimentosLocal {

namespace {

// The configuration key; gravarAmbiente stores only one of the two values below under it.
const QString kAmbiente = QStringLiteral("recebimentos_ambiente");
const QString kSandbox = QStringLiteral("sandbox");
const QString kProducao = QStringLiteral("producao");
// These statuses are compared with the service's answers and stored as received. 'ATIVA' is also
// written literally inside the SQL texts, so a change here must be repeated there.
const QString kAtiva = QStringLiteral("ATIVA");
const QString kConcluida = QStringLiteral("CONCLUIDA");
const QString kVencida = QStringLiteral("VENCIDA_SEM_PAGAMENTO");

RegraDoAtraso &regraDoAtraso()
{
    // A single slot for the whole process, returned by reference so that definirRegraDoAtraso can
    // assign to it. It may be empty, so it is tested before being called.
    static RegraDoAtraso regra;
    return regra;
}

// Local time, for criado_em and atualizado_em only. Link expiry is compared in UTC with agoraUtc,
// and the two must not be mixed.
QString agoraLocal() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Em UTC, ISO 8601 sem milissegundos (2026-03-10T15:00:00Z): o jeito em que link_expira_em é guardado
QString agoraUtc() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

QString textoDe(const QJsonValue &v) { return OndrelRecebimentos::textoDoId(v); }

// A referência do grupo do mês: "C-" ou "U-" e um número de 1 em diante
bool referenciaValida(const QString &referencia)
{
    if (!referencia.startsWith(QLatin1String("C-")) && !referencia.startsWith(QLatin1String("U-")))
        return false;
    bool ok = false;
    // Read as 64 bits, then held to the int range: "C-12" passes, "U-0" fails for being below 1,
    // and "C-2147483648" parses but is above the limit.
    const qlonglong n = referencia.mid(2).toLongLong(&ok, 10);
    return ok && n >= 1 && n <= std::numeric_limits<int>::max();
}

// A expiração do link em UTC sem milissegundos; vazia quando não é uma data
QString expiracao(const QString &texto)
{
    // Tries the format with milliseconds first, then the one without. "2026-03-10T12:00:00-03:00"
    // becomes "2026-03-10T15:00:00Z". An empty result is later treated by intencaoReaproveitavel
    // as a link with no expiry.
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid())
        return QString();
    return d.toUTC().toString(Qt::ISODate);
}

OndrelRecebimentos::Resultado falha(const OndrelRecebimentos::Resultado &base, const QString &erro, const QString &mensagem)
{
    // Starts from a copy of the base, so the service's JSON stays available to the caller next to
    // the new error.
    OndrelRecebimentos::Resultado r = base;
    r.ok = false;
    r.erro = erro;
    r.mensagem = mensagem;
    return r;
}

// O gerenciador de rede dos cancelamentos: um só para o processo, filho da aplicação
QNetworkAccessManager *redeDoModulo()
{
    // The QPointer turns null if the application deletes its child, so the static never keeps a
    // dangling address.
    static QPointer<QNetworkAccessManager> rede;
    if (!rede)
        rede = new QNetworkAccessManager(QCoreApplication::instance());
    return rede;
}

// A chave da intenção reaproveitável mais nova do grupo do mês (mesmo valor, conta e ambiente, ainda sem
// resposta ou ativa, com o link ainda valendo); vazia quando não há
QString intencaoReaproveitavel(const QString &referencia, const QString &competencia, qint64 valorCentavos,
                               const QString &contaId, const QString &ambiente, const QString &agora)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // Expiry is compared as text. That works because both sides are UTC in the same fixed format,
    // where alphabetical order is also time order; another format in link_expira_em would break
    // it.
    q.prepare(QStringLiteral("SELECT idempotencia FROM recebimento_cobrancas WHERE referencia = ? AND competencia = ? "
                             "AND valor_centavos = ? AND conta_id = ? AND ambiente = ? "
                             "AND (status IS NULL OR status = '' OR status = 'ATIVA') "
                             "AND (link_expira_em IS NULL OR link_expira_em = '' OR link_expira_em > ?) "
                             "ORDER BY id DESC LIMIT 1"));
    q.addBindValue(referencia);
    q.addBindValue(competencia);
    q.addBindValue(valorCentavos);
    q.addBindValue(contaId);
    q.addBindValue(ambiente);
    q.addBindValue(agora);
    // A failed query looks the same as no match: the caller then creates a new intention.
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

// Grava a intenção nova; falso com o texto do banco em *erro
bool gravarIntencao(const QString &referencia, const QString &competencia, qint64 valorCentavos, const QString &contaId,
                    const QString &ambiente, const QString &chave, QString *erro)
{
    // Without a positive id nothing is inserted; novoId receives the same erro pointer as the
    // caller's.
    const qint64 id = DbLocal::novoId(QStringLiteral("recebimento_cobrancas"), erro);
    if (id <= 0)
        return false;
    const QString agora = agoraLocal();
    QSqlQuery q;
    // The charge number, status, link and expiry start empty. An empty status means "no answer
    // yet", which is what lets intencaoReaproveitavel find this row again after a request that
    // failed. The binds below follow the column order.
    q.prepare(QStringLiteral("INSERT INTO recebimento_cobrancas (id, referencia, competencia, valor_centavos, conta_id, "
                             "ambiente, idempotencia, cobranca_id, status, link, link_expira_em, criado_em, atualizado_em) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(referencia);
    q.addBindValue(competencia);
    q.addBindValue(valorCentavos);
    q.addBindValue(contaId);
    q.addBindValue(ambiente);
    q.addBindValue(chave);
    q.addBindValue(agora);
    q.addBindValue(agora);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// Finds the row by its idempotency key, because the charge number is only learned from this very
// answer.
bool gravarResposta(const QString &chave, const QString &cobrancaId, const QString &status, const QString &link,
                    const QString &expira)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE recebimento_cobrancas SET cobranca_id = ?, status = ?, link = ?, link_expira_em = ?, "
                             "atualizado_em = ? WHERE idempotencia = ?"));
    q.addBindValue(cobrancaId);
    q.addBindValue(status);
    q.addBindValue(link);
    q.addBindValue(expira);
    q.addBindValue(agoraLocal());
    q.addBindValue(chave);
    if (q.exec())
        return true;
    qWarning("[Recebimentos] gravar a resposta da cobrança: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
    return false;
}

// Reuses or stores an intention, sends it, and sorts the answer by status. It can call itself
// once, with segundaTentativa true, so one request leads to at most two charges being asked for.
void cobrarIntencao(QNetworkAccessManager *rede, const QString &referencia, const QString &competencia,
                    qint64 valorCentavos, const QString &contaId, const QString &ambiente, bool segundaTentativa,
                    OndrelRecebimentos::Fim fim)
{
    // UTC, because it is compared with link_expira_em.
    const QString agora = agoraUtc();
    // A segunda tentativa sempre pede uma cobrança nova: a intenção da primeira veio numa situação que não serve
    QString chave = segundaTentativa
                        ? QString()
                        : intencaoReaproveitavel(referencia, competencia, valorCentavos, contaId, ambiente, agora);
    if (chave.isEmpty()) {
        chave = OndrelRecebimentos::novaIdempotencia();
        QString erro;
        if (!gravarIntencao(referencia, competencia, valorCentavos, contaId, ambiente, chave, &erro)) {
            qWarning("[Recebimentos] gravar a intenção de cobrança: %s", qPrintable(erro));
            // Sem a linha, nada cancelaria essa cobrança e o inquilino poderia pagar duas vezes: não se pede
            if (fim)
                fim(falha(OndrelRecebimentos::Resultado(), QStringLiteral("falha_intencao"),
                          QStringLiteral("Não foi possível gravar a cobrança no banco de dados deste computador: "
                                         "vai o PIX simples.")));
            return;
        }
    }
    // Extra charges for late payment come from the registered rule; with no rule an empty object
    // is sent.
    const QJsonObject encargos = regraDoAtraso() ? regraDoAtraso()(referencia, competencia) : QJsonObject();
    OndrelRecebimentos::criarCobranca(
        rede, valorCentavos, referencia, competencia, chave, contaId,
        [=](const OndrelRecebimentos::Resultado &r) {
            // The intention stays stored with its empty status, so a later attempt with the same
            // amount, account and environment sends the same key again.
            if (!r.ok) {
                if (fim)
                    fim(r);
                return;
            }
            const QString cobrancaId = textoDe(r.json.value(QStringLiteral("cobranca_id")));
            const QString status = r.json.value(QStringLiteral("status")).toString();
            if (cobrancaId.isEmpty())
                qWarning("[Recebimentos] a resposta da cobrança veio sem cobranca_id (situação \"%s\")",
                         qPrintable(status));
            // Sem o número da cobrança guardado, nada a cancelaria depois (o inquilino poderia pagar duas): o
            // link dela não sai; a próxima vez reaproveita a mesma intenção e o serviço devolve a mesma cobrança
            if (!gravarResposta(chave, cobrancaId, status, r.json.value(QStringLiteral("link")).toString(),
                                expiracao(r.json.value(QStringLiteral("link_expira_em")).toString()))) {
                if (fim)
                    fim(falha(r, QStringLiteral("falha_intencao"),
                              QStringLiteral("Não foi possível gravar a cobrança no banco de dados deste computador: "
                                             "vai o PIX simples.")));
                return;
            }
            const bool paga = r.json.value(QStringLiteral("paga")).toBool(false);
            // A missing status counts as active. The others are cancelled only when this charge
            // has a number: an empty third argument would make cancelarAbertas keep none,
            // including the one just created.
            if (status.isEmpty() || status == kAtiva) {
                if (!cobrancaId.isEmpty())
                    cancelarAbertas(referencia, competencia, cobrancaId);
                if (fim)
                    fim(r);
            } else if (status == kConcluida || paga) {
                if (fim)
                    fim(falha(r, QStringLiteral("cobranca_paga"),
                              QStringLiteral("Esta cobrança já foi PAGA pelo PIX. A baixa aparece em Cobranças na próxima "
                                             "busca dos pagamentos (até 5 minutos).")));
            } else if (status == kVencida) {
                if (fim)
                    fim(falha(r, QStringLiteral("pix_vencido_sem_pagamento"),
                              QStringLiteral("O PIX deste aluguel venceu sem pagamento (passou o prazo depois do "
                                             "vencimento). O inquilino paga pelo link pessoal do portal, em \"Pagar "
                                             "aluguel em atraso\".")));
            } else if (!segundaTentativa) {
                // Any other status is useless for paying, and it is already saved on the first
                // row. The second attempt takes a new key; if that one is not active either, the
                // next branch reports the failure instead of trying again.
                cobrarIntencao(rede, referencia, competencia, valorCentavos, contaId, ambiente, true, fim);
            } else if (fim) {
                fim(falha(r, QStringLiteral("cobranca_nao_ativa"),
                          QStringLiteral("Não foi possível criar uma cobrança ativa no banco (situação: %1).").arg(status)));
            }
        },
        encargos);
}

// Blocks in exec until the user closes the box. It is called when a cancellation answer shows that
// the charge had been paid.
void avisarJaPaga(const QString &cobrancaId)
{
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Atenção: PIX já pago"),
                      QStringLiteral("A cobrança por PIX nº %1 já tinha sido PAGA.\n\nA baixa automática vai registrar "
                                     "esse pagamento também. Confira em Cobranças para não ficar pagamento em dobro.")
                          .arg(cobrancaId),
                      QMessageBox::Ok);
    TextoPuro::prepararCaixa(&caixa);
    caixa.exec();
}

} // namespace

// Replaces the previous rule; it applies to charges requested from then on.
void definirRegraDoAtraso(RegraDoAtraso regra) { regraDoAtraso() = std::move(regra); }

// A "U-" reference leads from the unit's share to its property and group, and to that group's
// default account. Anything else gets the default account of group 0, whatever its format: cobrar
// validates the reference separately.
ContasRecebimento::Conta contaDaReferencia(const QString &referencia)
{
    if (!referencia.startsWith(QLatin1String("U-")))
        return ContasRecebimento::padrao(0);
    bool ok = false;
    qlonglong idCota = referencia.mid(2).toLongLong(&ok, 10);
    // A number that does not parse, as in "U-abc", is looked up as id 0.
    if (!ok)
        idCota = 0;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT i.id_grupo FROM cotas c JOIN imoveis i ON i.id = c.id_imovel WHERE c.id = ?"));
    q.addBindValue(idCota);
    // A failed query and a share that is not found both give a default Conta, not the agency's
    // account.
    if (!q.exec() || !q.next())
        return ContasRecebimento::Conta();
    const int grupo = q.value(0).toInt();
    // A cota fora de condomínio não cai na conta da imobiliária: o dinheiro do condomínio não é dela
    if (grupo <= 0)
        return ContasRecebimento::Conta();
    return ContasRecebimento::padrao(grupo);
}

// Only the exact sandbox value selects the sandbox; an unset or unknown setting means production.
QString ambienteEmUso() { return CfgApp::valor(kAmbiente) == kSandbox ? kSandbox : kProducao; }

bool gravarAmbiente(const QString &ambiente, QString *erro)
{
    // The permission comes first: without level 2 in "cobrancas" nothing is written and erro goes
    // back to the caller.
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, erro))
        return false;
    return CfgApp::salvar(kAmbiente, ambiente == kSandbox ? kSandbox : kProducao, erro);
}

// Tells whether a search for payments could find anything: a linked active account, a numbered
// charge still open, or a settled payment from the last 90 days. One hit is enough.
bool valeBuscarPagamentos()
{
    const QString limite =
        QDateTime::currentDateTimeUtc().addDays(-90).toString(Qt::ISODateWithMs);
    // Cada uma para na primeira linha achada, pelos índices de situação
    const QStringList consultas = {
        QStringLiteral("SELECT 1 FROM contas_recebimento WHERE tipo = 'automatica' AND conta_servidor <> '' "
                       "AND ativo = 1 LIMIT 1"),
        // Com poucas situações diferentes, as estatísticas do ANALYZE levam o SQLite a varrer a tabela inteira
        QStringLiteral("SELECT 1 FROM recebimento_cobrancas INDEXED BY receb_cob_status WHERE status IN ('', 'ATIVA') "
                       "AND cobranca_id <> '' LIMIT 1"),
        QStringLiteral("SELECT 1 FROM recebimento_cobrancas INDEXED BY receb_cob_status WHERE status IS NULL "
                       "AND cobranca_id <> '' LIMIT 1"),
        QStringLiteral("SELECT 1 FROM recebimento_pagamentos WHERE situacao = 'baixado' AND pago_em >= ? LIMIT 1"),
    };
    // A query that fails counts as finding nothing. SQLite refuses INDEXED BY when the named index
    // does not exist, so removing receb_cob_status would silence the two charge checks.
    for (const QString &sql : consultas) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(sql);
        // Only the payments query has a placeholder, so the limit is bound just there.
        if (sql.contains(QLatin1Char('?')))
            q.addBindValue(limite);
        if (q.exec() && q.next())
            return true;
    }
    return false;
}

void cobrar(QNetworkAccessManager *rede, const QString &referencia, const QString &competencia, qint64 valorCentavos,
            OndrelRecebimentos::Fim fim)
{
    const ContasRecebimento::Conta conta = contaDaReferencia(referencia);
    // Linked account, positive amount and month are all required; otherwise the caller gets
    // sem_baixa_automatica and no request is made. This comes before the reference check, so a bad
    // reference on an account without the link is reported as this case.
    if (conta.tipo != QLatin1String("automatica") || valorCentavos <= 0 || conta.contaServidor.isEmpty()
        || competencia.isEmpty()) {
        if (fim)
            fim(falha(OndrelRecebimentos::Resultado(), QStringLiteral("sem_baixa_automatica"),
                      QStringLiteral("A conta desta cobrança não tem baixa automática ligada: vai o PIX simples.")));
        return;
    }
    // Um pagamento de uma referência que não é de contrato nem de cota nunca acharia o que baixar
    if (!referenciaValida(referencia)) {
        qWarning("[Recebimentos] cobrança pedida com a referência inválida \"%s\"", qPrintable(referencia));
        if (fim)
            fim(falha(OndrelRecebimentos::Resultado(), QStringLiteral("referencia_invalida"),
                      QStringLiteral("A referência desta cobrança (%1) não é de um contrato nem de uma cota: vai o PIX "
                                     "simples.")
                          .arg(referencia)));
        return;
    }
    // The environment is read once here and passed along, so the second attempt uses the same one
    // as the first.
    cobrarIntencao(rede, referencia, competencia, valorCentavos, conta.contaServidor, ambienteEmUso(), false,
                   std::move(fim));
}

bool atualizarSituacao(const QString &cobrancaId, const QString &status, QString *erro)
{
    // Sem o número, o UPDATE pegaria todas as intenções ainda sem resposta
    if (cobrancaId.isEmpty())
        return true;
    // A baixa automática grava a situação a cada pagamento: preparada uma vez por conexão
    static std::optional<QSqlQuery> consulta;
    QSqlQuery &q = RecebimentosConsultas::preparada(
        consulta, QStringLiteral("UPDATE recebimento_cobrancas SET status = ?, atualizado_em = ? WHERE cobranca_id = ?"));
    // The query object is reused between calls, so the values are set by position, each replacing
    // the one from the previous call.
    q.bindValue(0, status);
    q.bindValue(1, agoraLocal());
    q.bindValue(2, cobrancaId);
    if (q.exec())
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// Collects the numbers first and sends the requests afterwards. The count returned is of
// cancellations requested, not confirmed; a failed query gives 0.
int cancelarAbertas(const QString &referencia, const QString &competencia, const QString &manter)
{
    QStringList ids;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        // Two intentions can hold the same charge number, so grouping sends one cancellation per
        // charge, oldest first.
        q.prepare(QStringLiteral("SELECT cobranca_id FROM recebimento_cobrancas WHERE referencia = ? AND competencia = ? "
                                 "AND status = 'ATIVA' AND cobranca_id <> '' GROUP BY cobranca_id ORDER BY MIN(id)"));
        q.addBindValue(referencia);
        q.addBindValue(competencia);
        if (!q.exec())
            return 0;
        while (q.next()) {
            const QString id = q.value(0).toString();
            // With manter empty, every number found is cancelled.
            if (manter.isEmpty() || id != manter)
                ids << id;
        }
    }
    for (const QString &id : ids) {
        // The callback holds its own copy of the id, since the list and the loop variable are gone
        // once this function returns.
        OndrelRecebimentos::cancelarCobranca(redeDoModulo(), id, [id](const OndrelRecebimentos::Resultado &r) {
            if (r.ok) {
                const QJsonValue status = r.json.value(QStringLiteral("status"));
                if (!status.isString() || status.toString().isEmpty()) {
                    // Sem a situação não há o que gravar: a linha fica ativa e o próximo cancelamento tenta de novo
                    qWarning("[Recebimentos] o cancelamento da cobrança PIX %s veio sem a situação", qPrintable(id));
                    return;
                }
                QString erro;
                if (!atualizarSituacao(id, status.toString(), &erro))
                    qWarning("[Recebimentos] gravar a situação da cobrança PIX %s: %s", qPrintable(id), qPrintable(erro));
                // The cancellation was answered normally but the charge turns out to be settled,
                // so the user is warned about a possible double payment.
                if (status.toString() == kConcluida)
                    avisarJaPaga(id);
            } else if (r.erro == QLatin1String("cobranca_paga")) {
                QString erro;
                // The refusal itself says the charge was paid, so the status is set here;
                // otherwise the row would stay active and be cancelled again next time.
                if (!atualizarSituacao(id, kConcluida, &erro))
                    qWarning("[Recebimentos] gravar a situação da cobrança PIX %s: %s", qPrintable(id), qPrintable(erro));
            } else {
                // The row keeps its 'ATIVA' status, so the next call for the same reference and
                // month tries this charge again.
                qWarning("[Recebimentos] não foi possível cancelar a cobrança PIX %s: %s", qPrintable(id),
                         qPrintable(r.mensagem));
            }
        });
    }
    return int(ids.size());
}

} // namespace RecebimentosLocal
