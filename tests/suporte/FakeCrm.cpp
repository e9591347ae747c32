/*
 * Serves stored form entries or queued replies over a FakeWebApi and records what the client
 * sends. The constructor registers two routes: the GET goes to pagina(), which uses up the queued
 * replies before it builds pages from the entries, while the POST just records the confirmed
 * number. Confirming removes no entry, so what a page holds depends on the marker and limit in the
 * request.
 */
#include "FakeCrm.h"

#include <QJsonArray>
#include <QJsonDocument>

FakeCrm::Resposta FakeCrm::falha(int status, const QString &erro)
{
    Resposta r;
    r.status = status;
    if (!erro.isEmpty())
        r.json.insert(QStringLiteral("erro"), erro);
    return r;
}

FakeCrm::Resposta FakeCrm::json(int status, const QJsonObject &objeto)
{
    Resposta r;
    r.status = status;
    r.json = objeto;
    return r;
}

FakeCrm::Resposta FakeCrm::bruta(int status, const QByteArray &corpo)
{
    Resposta r;
    r.status = status;
    r.bruto = corpo;
    return r;
}

FakeCrm::FakeCrm(FakeWebApi *api)
{
    // A server passed in is not owned and must outlive this object, since m_api is a plain
    // pointer; otherwise m_proprio keeps one alive.
    if (!api) {
        m_proprio = std::make_unique<FakeWebApi>();
        api = m_proprio.get();
    }
    m_api = api;
    m_api->rota("GET", QStringLiteral("/v1/interessados"), [this](const FakeWebApi::Pedido &p) { return pagina(p); });
    m_api->rota("POST", QStringLiteral("/v1/interessados/confirmar"), [this](const FakeWebApi::Pedido &p) {
        // O número como veio: um inteiro de 64 bits que passou por double chega com outro valor
        m_confirmacoes.append(p.json().value(QStringLiteral("ate_seq")).toInteger());
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    });
}

void FakeCrm::acrescentar(QJsonObject entrada)
{
    if (!entrada.contains(QStringLiteral("seq")))
        entrada.insert(QStringLiteral("seq"), QJsonValue(m_seq + 1));
    // Explicit numbers can raise the counter but not lower it: after 10 and then 5, the next
    // automatic one is 11.
    m_seq = qMax(m_seq, entrada.value(QStringLiteral("seq")).toInteger());
    m_entradas.append(entrada);
}

FakeWebApi::Resposta FakeCrm::pagina(const FakeWebApi::Pedido &p)
{
    const QString depois = p.query().queryItemValue(QStringLiteral("depois"), QUrl::FullyDecoded);
    m_depois.append(depois);
    m_autorizacoes.append(p.cabecalho("Authorization"));
    // The request was recorded above, so scripted failures also show up in depois() and
    // autorizacoes().
    if (!m_roteiro.isEmpty()) {
        const Resposta r = m_roteiro.takeFirst();
        if (r.semResposta) {
            FakeWebApi::Resposta nada;
            nada.fecharSemResponder = true;
            return nada;
        }
        if (!r.bruto.isEmpty())
            return FakeWebApi::Resposta::bytes(r.status, r.bruto, "text/html");
        return FakeWebApi::Resposta::json(r.status, r.json);
    }
    bool ok = false;
    qint64 marca = depois.toLongLong(&ok);
    if (!ok)
        marca = 0;
    int limite = p.query().queryItemValue(QStringLiteral("limite")).toInt();
    if (limite <= 0)
        limite = 100;
    QJsonArray itens;
    qint64 ultima = marca;
    bool mais = false;
    for (const QJsonObject &e : m_entradas) {
        const qint64 seq = e.value(QStringLiteral("seq")).toInteger(qint64(e.value(QStringLiteral("seq")).toDouble()));
        if (seq <= marca)
            continue;
        // Reached only when one more entry qualifies: with entries 1, 2 and 3, depois 0 and limite
        // 2, the page holds 1 and 2, ultima_seq is 2 and mais is true; with limite 3, mais stays
        // false.
        if (itens.size() >= limite) {
            mais = true;
            break;
        }
        itens.append(e);
        ultima = qMax(ultima, seq);
    }
    QJsonObject resposta{{QStringLiteral("interessados"), itens},
                         {QStringLiteral("ultima_seq"), QJsonValue(ultima)},
                         {QStringLiteral("mais"), mais}};
    if (ajustarPagina)
        ajustarPagina(resposta);
    return FakeWebApi::Resposta::json(200, resposta);
}
