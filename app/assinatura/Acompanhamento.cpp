/*
 * Follows signature requests until everyone has signed or someone refuses, then stores the signed
 * PDF in the database. conferirPendentes takes a snapshot of waiting requests and conferirUma
 * walks it one at a time: it asks the service, updates the row, and when all have signed calls
 * baixarAssinado and then guardarCopia. Progress travels in the arguments from callback to
 * callback, not in members. A request becomes "assinado" only together with its stored copy, so a
 * failed download leaves it waiting for the next round. iniciarAcompanhamento starts the periodic
 * rounds.
 */
#include "assinatura/Assinatura.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "comum/http/OndrelHttp.h"
#include "comuns/Arquivos.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace Assinatura {

namespace {

// Applies to each hop of the download separately, and counts time without data moving.
constexpr int kPrazoDoArquivoMs = 120000;
// Um contrato assinado, com as páginas das assinaturas, e folga
constexpr qint64 kLimiteDoPdf = 64 * 1024 * 1024;
// The first request counts as hop 0, so five redirects are followed and a sixth is refused.
constexpr int kMaximoDeSaltos = 5;
// O contexto da cópia assinada cujo original foi apagado: fica com o próprio pedido como registro
const QString kContextoSemOriginal = QStringLiteral("assinatura");

// Fills in the default port so that origins compare correctly: an https address without a port
// equals the same one with 443 written out. Any scheme other than https falls back to 80.
int portaDe(const QUrl &u) { return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80); }

// O id do serviço sem nada que saia das aspas da consulta: letras, dígitos e "-"
QString idSeguro(const QString &id)
{
    // Quotes, backslashes, braces and spaces are dropped, not escaped, because the id is pasted
    // into the query text in conferirUma. For example, ab-12"} becomes ab-12.
    QString s;
    for (const QChar c : id)
        if (c == QLatin1Char('-') || (c.unicode() < 128 ? (c.isLetterOrNumber()) : (c.isLetter() || c.isNumber())))
            s += c;
    return s;
}

// Records when the check happened and why it failed, but leaves situacao alone, so the request is
// still "aguardando" and is picked up again next time.
void anotarFalha(qint64 id, const QString &linha)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE assinaturas SET conferido_em = ?, mensagem = ? WHERE id = ?"));
    q.addBindValue(agoraTexto());
    q.addBindValue(linha);
    q.addBindValue(id);
    q.exec();
}

// A cópia assinada e o estado do pedido juntos, uma vez só: falso (e nada gravado) em qualquer falha
bool guardarCopia(qint64 idPedido, qint64 idDocumento, const QString &nome, const QByteArray &pdf)
{
    // A cópia assinada chega do serviço no acompanhamento: quem grava é o sistema
    const Usuarios::PeloSistema sistema;
    // The queries below name no connection, so they use this same default one and fall inside the
    // transaction.
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return false;
    // These values stand when the original document has no row to read: the copy is then filed
    // under the signature request itself. Otherwise the copy inherits the original's context and
    // record, and appears beside it.
    QString contexto = kContextoSemOriginal;
    qint64 registro = idPedido;
    {
        // The inner block destroys the SELECT before the writes and the commit.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT contexto, id_registro FROM documentos_emitidos WHERE id = ?"));
        q.addBindValue(idDocumento);
        if (q.exec() && q.next()) {
            contexto = q.value(0).toString();
            registro = q.value(1).toLongLong();
        }
    }
    // An id of zero or less counts as failure; the steps below are skipped and the transaction is
    // rolled back.
    const qint64 novo = DbLocal::novoId(QStringLiteral("documentos_emitidos"));
    bool ok = novo > 0;
    if (ok) {
        QSqlQuery ins;
        ins.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, "
                                   "conteudo, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        ins.addBindValue(novo);
        ins.addBindValue(contexto);
        ins.addBindValue(registro);
        ins.addBindValue(nome + QStringLiteral(" (assinado).pdf"));
        ins.addBindValue(qint64(pdf.size()));
        ins.addBindValue(pdf);
        ins.addBindValue(agoraTexto());
        ok = ins.exec();
    }
    if (ok) {
        QSqlQuery up;
        // The condition on situacao guards against storing twice. If another check has already
        // finished this request, no row changes, ok becomes false and the rollback also removes
        // the document just inserted.
        up.prepare(QStringLiteral("UPDATE assinaturas SET situacao = 'assinado', id_documento_assinado = ?, assinado_em = ? "
                                  "WHERE id = ? AND situacao = 'aguardando'"));
        up.addBindValue(novo);
        up.addBindValue(agoraTexto());
        up.addBindValue(idPedido);
        ok = up.exec() && up.numRowsAffected() == 1;
    }
    // A failed commit falls through to the rollback as well, so true is returned just when both
    // the document and the new state are stored.
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

// Decides whether the service key may be sent to an address. Scheme, host and effective port must
// all match; scheme and host ignore letter case, and an invalid address on either side gives
// false.
bool Cliente::mesmaOrigemDoServico(const QUrl &endereco)
{
    const QUrl servico(enderecoDoServico());
    return endereco.isValid() && servico.isValid()
           && endereco.scheme().compare(servico.scheme(), Qt::CaseInsensitive) == 0
           && endereco.host().compare(servico.host(), Qt::CaseInsensitive) == 0 && portaDe(endereco) == portaDe(servico);
}

// The service's own origin is accepted with whatever scheme it is configured with; any other host
// must use https. Addresses without a host are refused first.
bool Cliente::podeBuscar(const QUrl &endereco)
{
    if (!endereco.isValid() || endereco.host().isEmpty())
        return false;
    if (mesmaOrigemDoServico(endereco))
        return true;
    return endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Fetches the signed PDF, calling itself once per redirect. fim receives either the bytes and an
// empty error, or empty bytes and the reason; conferirUma relies on that to tell the outcomes
// apart. A refused address calls fim before this function returns.
void Cliente::baixarAssinado(const QUrl &endereco, int saltos, std::function<void(const QByteArray &, const QString &)> fim)
{
    if (!podeBuscar(endereco)) {
        fim(QByteArray(), QStringLiteral("o endereço do arquivo não é seguro (sem HTTPS)"));
        return;
    }
    QNetworkRequest req(endereco);
    req.setTransferTimeout(kPrazoDoArquivoMs);
    // Cada salto é conferido aqui: a chave só vai para a origem do próprio serviço
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each hop builds a new request, so a key sent to the service is not carried along when the
    // next hop leads to another host.
    if (mesmaOrigemDoServico(endereco))
        req.setRawHeader("Authorization", QByteArrayLiteral("Bearer ") + token().toUtf8());
    OndrelHttp::pedirSemCompressao(req);
    QNetworkReply *r = acompanhada(m_rede->get(req), kLimiteDoPdf);
    connect(r, &QNetworkReply::finished, this, [this, r, endereco, saltos, fim] {
        r->deleteLater();
        // Without an HTTP response the attribute is empty and this is 0. That case is let past the
        // status test below so that OndrelHttp::inteira can supply the real reason.
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl destino = r->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status >= 300 && status < 400 && destino.isValid()) {
            if (saltos >= kMaximoDeSaltos) {
                fim(QByteArray(), QStringLiteral("redirecionamentos demais"));
                return;
            }
            // A redirect target may be relative, so it is resolved against the current address.
            // The new call runs podeBuscar again, which stops a redirect to plain http on another
            // host.
            baixarAssinado(endereco.resolved(destino), saltos + 1, fim);
            return;
        }
        // Only 200 goes on: even another success code such as 206, a partial body, is reported as
        // an error.
        if (status != 0 && status != 200) {
            fim(QByteArray(), QStringLiteral("código %1").arg(status));
            return;
        }
        // Uma transferência que caiu no meio também começa com "%PDF": só vale a que chegou inteira (sem erro e,
        // com o tamanho declarado, com todos os bytes)
        QByteArray bytes;
        QString motivo;
        if (!OndrelHttp::inteira(r, &bytes, &motivo)) {
            fim(QByteArray(), motivo);
            return;
        }
        if (!bytes.startsWith("%PDF")) {
            fim(QByteArray(), QStringLiteral("a resposta não é um PDF"));
            return;
        }
        // O PDF cortado na origem chega numa resposta completa: guardado, ficaria "assinado" e nunca mais viria
        if (!Arquivos::pdfInteiro(bytes)) {
            fim(QByteArray(), QStringLiteral("o PDF veio cortado, sem o fim do arquivo"));
            return;
        }
        fim(bytes, QString());
    });
}

// With idDocumento 0 the check covers all waiting requests; another value limits it to that
// document. The value is bound twice because the query has two positional markers for it.
void Cliente::conferirPendentes(FimDaConferencia fim, qint64 idDocumento)
{
    // The ids are collected before any request starts, so later updates do not disturb the
    // reading. Requests created during the round wait for the next one.
    QList<long long> ids;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id FROM assinaturas WHERE situacao = 'aguardando' AND (? = 0 OR id_documento = ?) ORDER BY id"));
    q.addBindValue(idDocumento);
    q.addBindValue(idDocumento);
    if (q.exec())
        while (q.next())
            ids.append(q.value(0).toLongLong());
    // A conclusão sempre depois de a chamada voltar, como a de um pedido de rede
    if (ids.isEmpty()) {
        QTimer::singleShot(0, this, [fim] { fim(0, QStringLiteral("Nenhum documento aguardando assinatura.")); });
        return;
    }
    // Tested after the empty list, so someone with nothing pending is not asked to configure a
    // key.
    if (token().isEmpty()) {
        QTimer::singleShot(0, this, [fim] {
            fim(0, QStringLiteral("Configure a chave da Autentique antes (Documentos → Assinatura digital)."));
        });
        return;
    }
    QTimer::singleShot(0, this, [this, ids, fim] { conferirUma(ids, 0, {}, fim); });
}

// Handles the first id and passes the rest on. The list, the count and the report lines are copied
// into each callback, so two rounds running together do not share them. Each path in the reply
// handler must end by calling conferirUma again; otherwise the round stops and fim is never
// called.
void Cliente::conferirUma(QList<long long> ids, int contagem, QList<QString> linhas, FimDaConferencia fim)
{
    // The loop repeats only to skip rows that can't be read. Once a request is sent, the function
    // returns and the reply handler continues the round, so one document is queried at a time.
    while (!ids.isEmpty()) {
        const qint64 id = ids.takeFirst();
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT autentique_id, id_documento, nome, total FROM assinaturas WHERE id = ?"));
        q.addBindValue(id);
        // The row may have been deleted since the ids were collected; it is skipped without a line
        // in the report.
        if (!q.exec() || !q.next())
            continue;
        const QString idServico = idSeguro(q.value(0).toString());
        const qint64 idDocumento = q.value(1).toLongLong();
        const QString nome = q.value(2).toString();
        const int total = q.value(3).toInt();

        // The key is read again for each document, so one changed during the round is used from
        // the next request.
        QNetworkRequest req = requisicaoGraphQL(token());
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QString consulta = QStringLiteral("query { document(id: \"") + idServico
                                 + QStringLiteral("\") { id files { signed } signatures { name email signed { created_at } "
                                                  "rejected { created_at } } } }");
        QNetworkReply *r = acompanhada(m_rede->post(req, corpoGraphQL(consulta)));
        connect(r, &QNetworkReply::finished, this,
                [this, r, ids, contagem, linhas, fim, id, idDocumento, nome, total]() mutable {
                    r->deleteLater();
                    // A situação que caiu no meio não vale: conta como resposta sem o documento
                    const QJsonObject obj = objetoDaResposta(r);
                    const QJsonObject doc = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("document")).toObject();
                    // Um documento sem a lista de assinaturas (ou com algo que não é assinatura nela) não se
                    // conta: vale como resposta sem o documento
                    const QJsonValue assinaturas = doc.value(QStringLiteral("signatures"));
                    // An empty signature list passes this test: it counts zero signatures and the
                    // request keeps waiting. A missing list, or an entry that is not an object,
                    // counts as a failed answer.
                    bool valido = !doc.isEmpty() && assinaturas.isArray();
                    for (const QJsonValue &s : assinaturas.toArray())
                        valido = valido && s.isObject();
                    if (!valido) {
                        const QString linha = nome + QStringLiteral(": ") + textoDoErro(r, obj);
                        linhas.append(linha);
                        // The same line goes to the row and to the report, so the reason remains
                        // readable after an automatic round, whose report is discarded.
                        anotarFalha(id, linha);
                        conferirUma(ids, contagem, linhas, fim);
                        return;
                    }
                    // signed and rejected count when they are objects; null or absent means the
                    // person has not done it yet.
                    int assinados = 0;
                    bool recusou = false;
                    for (const QJsonValue &s : assinaturas.toArray()) {
                        const QJsonObject o = s.toObject();
                        if (o.value(QStringLiteral("signed")).isObject())
                            ++assinados;
                        if (o.value(QStringLiteral("rejected")).isObject())
                            recusou = true;
                    }
                    // One refusal outweighs any number of signatures. With total 3, two signatures
                    // give "aguardando" and three give "assinado". A total below 1 never
                    // completes, since zero signatures would otherwise count as everyone.
                    const QString nova = recusou                               ? QStringLiteral("recusado")
                                         : (total < 1 || assinados < total) ? QStringLiteral("aguardando")
                                                                              : QStringLiteral("assinado");
                    {
                        QSqlQuery up;
                        // "assinado" is not written here: the CASE keeps the current state until
                        // guardarCopia stores the file, and that function requires "aguardando".
                        // "recusado" is written at once, which takes the request out of later
                        // rounds.
                        up.prepare(QStringLiteral("UPDATE assinaturas SET assinados = ?, conferido_em = ?, mensagem = '', "
                                                  "situacao = CASE WHEN ? = 'assinado' THEN situacao ELSE ? END WHERE id = ?"));
                        // Keeps the stored count between 0 and total: four signatures with total 3
                        // are stored as 3, and a negative total gives 0.
                        up.addBindValue(std::min(assinados, std::max(total, 0)));
                        up.addBindValue(agoraTexto());
                        up.addBindValue(nova);
                        up.addBindValue(nova);
                        up.addBindValue(id);
                        // A situação que não ficou gravada não é contada como sabida: a próxima conferência pergunta de novo
                        if (!up.exec()) {
                            linhas.append(nome + QStringLiteral(": a situação não foi gravada neste computador (")
                                          + ErroDoBanco::texto(up.lastError()) + QStringLiteral("). Tento de novo na próxima conferência."));
                            conferirUma(ids, contagem, linhas, fim);
                            return;
                        }
                    }
                    if (nova == QLatin1String("recusado"))
                        linhas.append(QStringLiteral("❌ ") + nome + QStringLiteral(": alguém recusou a assinatura."));
                    // Waiting and refused requests end here; only a fully signed one goes on to
                    // the download.
                    if (nova != QLatin1String("assinado")) {
                        conferirUma(ids, contagem, linhas, fim);
                        return;
                    }
                    const QJsonValue arquivo = doc.value(QStringLiteral("files")).toObject().value(QStringLiteral("signed"));
                    const QString endereco = arquivo.isString() ? arquivo.toString().trimmed() : QString();
                    // Everyone has signed but the service gave no file address. The row is still
                    // "aguardando", so the next round asks again, and no line is added to the
                    // report.
                    if (endereco.isEmpty()) {
                        conferirUma(ids, contagem, linhas, fim);
                        return;
                    }
                    // A relative address is completed with the service's own; an absolute one is
                    // kept as it came and judged by podeBuscar.
                    const QUrl url = QUrl(enderecoDoServico()).resolved(QUrl(endereco));
                    baixarAssinado(url, 0, [this, ids, contagem, linhas, fim, id, idDocumento, nome](
                                               const QByteArray &pdf, const QString &erro) mutable {
                        // Empty bytes are the failure signal of baixarAssinado. The state was left
                        // unchanged above, so the promised new attempt happens in the next round.
                        if (pdf.isEmpty()) {
                            linhas.append(nome + QStringLiteral(": assinado, mas o PDF assinado não veio (") + erro
                                          + QStringLiteral("). Tento de novo na próxima conferência."));
                        } else if (guardarCopia(id, idDocumento, nome, pdf)) {
                            // Counts stored copies, not signed documents, so a signed request
                            // whose PDF did not arrive is left out of the total given to fim.
                            ++contagem;
                            linhas.append(QStringLiteral("✅ ") + nome
                                          + QStringLiteral(": assinado por todos. O PDF assinado está em Documentos."));
                        }
                        conferirUma(ids, contagem, linhas, fim);
                    });
                });
        // The rest of the list lives on in the handler's copy of ids; the local one is finished.
        return;
    }
    // Reached when the list is empty. The count may be 0 and the text empty, for instance when the
    // documents are simply still waiting.
    fim(contagem, QStringList(linhas).join(QLatin1Char('\n')));
}

// Timer and client are children of pai and are deleted with it, so pai must live as long as the
// checks should run.
void iniciarAcompanhamento(QObject *pai)
{
    auto *timer = new QTimer(pai);
    auto *cliente = new Cliente(pai);
    const auto tique = [cliente] {
        // Runs on each tick, so a key configured later, or the task moving to this computer, takes
        // effect without a restart.
        if (token().isEmpty() || !SyncRede::tarefaDesteComputador())
            return;
        QSqlQuery q;
        // Looks for a single waiting row, so a tick with nothing pending ends without starting a
        // round.
        if (!q.exec(QStringLiteral("SELECT 1 FROM assinaturas WHERE situacao = 'aguardando' LIMIT 1")) || !q.next())
            return;
        // Nobody sees the report of an automatic round, so the callback ignores it; it must still
        // be a callable function, because conferirUma invokes it at the end.
        cliente->conferirPendentes([](int, const QString &) {}, 0);
    };
    QObject::connect(timer, &QTimer::timeout, pai, tique);
    // The repeating timer first fires after a full 30 minutes (1,800,000 ms), so the single shot
    // below adds an earlier check 90 seconds after the start.
    timer->start(30 * 60 * 1000);
    QTimer::singleShot(90 * 1000, pai, tique);
}

} // namespace Assinatura
