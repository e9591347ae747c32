/*
 * Answers the e-mail and WhatsApp notice routes and keeps two records: every request handled, and
 * one delivery per key. A request first consumes a matching scripted answer; without one it goes
 * through validation, then the refusal switches, then delivery. Both paths deliver through
 * entregar(), so a key delivered by a scripted answer is seen as repeated by the next request. The
 * routes capture the object, which must outlive their use when the FakeWebApi belongs to someone
 * else.
 */
#include "FakeAvisos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

// Optional fields are left out when empty, so falha(503, "") sends only "ok": false.
FakeAvisos::Resposta FakeAvisos::falha(int status, const QString &erro, const QString &tentarDeNovo, const QString &mensagem)
{
    Resposta r;
    r.status = status;
    r.json.insert(QStringLiteral("ok"), false);
    if (!erro.isEmpty())
        r.json.insert(QStringLiteral("erro"), erro);
    if (!tentarDeNovo.isEmpty())
        r.json.insert(QStringLiteral("tentar_de_novo"), tentarDeNovo);
    if (!mensagem.isEmpty())
        r.json.insert(QStringLiteral("mensagem"), mensagem);
    return r;
}

FakeAvisos::Resposta FakeAvisos::semResposta(bool entregar)
{
    Resposta r;
    r.semResposta = true;
    r.entregar = entregar;
    return r;
}

FakeAvisos::Resposta FakeAvisos::json(int status, const QJsonObject &objeto, bool entregar)
{
    Resposta r;
    r.status = status;
    r.json = objeto;
    r.entregar = entregar;
    return r;
}

FakeAvisos::Resposta FakeAvisos::bruta(int status, const QByteArray &corpo, bool entregar)
{
    Resposta r;
    r.status = status;
    r.bruto = corpo;
    r.entregar = entregar;
    return r;
}

FakeAvisos::FakeAvisos()
    : m_proprio(std::make_unique<FakeWebApi>())
    , m_api(m_proprio.get())
{
    instalar();
}

FakeAvisos::FakeAvisos(FakeWebApi &api)
    : m_api(&api)
{
    instalar();
}

FakeAvisos::~FakeAvisos() = default;

void FakeAvisos::instalar()
{
    // The clock starts before the routes exist, so each request's time is measured from a running
    // clock.
    m_relogio.start();
    m_api->rota("POST", QStringLiteral("/v1/avisos/email"),
                [this](const FakeWebApi::Pedido &p) { return atender(QStringLiteral("email"), p); });
    m_api->rota("POST", QStringLiteral("/v1/avisos/whatsapp"),
                [this](const FakeWebApi::Pedido &p) { return atender(QStringLiteral("whatsapp"), p); });
}

void FakeAvisos::roteiro(const QString &canal, const Resposta &resposta) { m_roteiro.append({canal, resposta}); }

bool FakeAvisos::esperarPedidos(int n, int limiteMs)
{
    QDeadlineTimer prazo(limiteMs);
    // Running the event loop here is what lets requests arrive during the wait. The count covers
    // requests since creation, not since this call, and a request counts once handled, even if its
    // delayed answer has not gone out.
    while (m_pedidos.size() < n && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_pedidos.size() >= n;
}

int FakeAvisos::entregar(const QString &canal, const QJsonObject &corpo, const QString &chave)
{
    // A known key returns the position of its first delivery, even if the channel or body differs
    // now. Positions stay valid because m_entregas only grows.
    const auto it = m_porChave.constFind(chave);
    if (it != m_porChave.cend())
        return *it;
    Entrega e;
    e.canal = canal;
    e.destino = corpo.value(QStringLiteral("destino")).toString();
    e.chave = chave;
    e.avisoId = QString::number(m_proximoId++);
    e.corpo = corpo;
    m_entregas.append(e);
    m_porChave.insert(chave, int(m_entregas.size() - 1));
    return int(m_entregas.size() - 1);
}

FakeWebApi::Resposta FakeAvisos::atender(const QString &canal, const FakeWebApi::Pedido &p)
{
    Pedido reg;
    reg.canal = canal;
    reg.corpo = p.json();
    reg.chave = reg.corpo.value(QStringLiteral("chave_envio")).toString();
    reg.chegouMs = m_relogio.elapsed();
    reg.cabecalhoAutorizacao = p.cabecalho("Authorization");

    // Each exit of atender() must pass through here, or the request would be missing from
    // pedidos().
    auto responder = [&](FakeWebApi::Resposta r, int atraso) {
        // The larger delay wins, they are not added: 200 in the script and 500 overall give 500.
        // The answer time recorded below is this calculation, not a measurement.
        r.atrasoMs = qMax(atraso, m_atrasoMs);
        reg.respondidoMs = reg.chegouMs + r.atrasoMs;
        m_pedidos.append(reg);
        return r;
    };

    // O roteiro primeiro: a primeira resposta deste canal (ou de qualquer um)
    for (qsizetype i = 0; i < m_roteiro.size(); ++i) {
        // Entries for the other channel are skipped and keep their place. With "email" then "" in
        // the queue, a WhatsApp request takes the second and leaves the first.
        if (!m_roteiro.at(i).first.isEmpty() && m_roteiro.at(i).first != canal)
            continue;
        // Removed as it is used, so each entry answers one request. It also skips the validation
        // and refusals below.
        const Resposta r = m_roteiro.takeAt(i).second;
        if (r.entregar && !reg.chave.isEmpty()) {
            // Must be read before entregar(), which makes the key known; afterwards every request
            // would look repeated.
            reg.repetido = m_porChave.contains(reg.chave);
            entregar(canal, reg.corpo, reg.chave);
            reg.entregue = !reg.repetido;
        }
        FakeWebApi::Resposta saida = r.bruto.isEmpty() ? FakeWebApi::Resposta::json(r.status, r.json)
                                                       : FakeWebApi::Resposta::bytes(r.status, r.bruto, "text/html");
        saida.fecharSemResponder = r.semResposta;
        return responder(saida, r.atrasoMs);
    }

    // The refusals return before entregar(), so the key stays unknown and a later valid request
    // with it is delivered as new.
    if (reg.chave.isEmpty() || reg.corpo.value(QStringLiteral("destino")).toString().isEmpty())
        return responder(FakeWebApi::Resposta::json(400, QJsonObject{{QStringLiteral("ok"), false},
                                                                     {QStringLiteral("erro"), QStringLiteral("pedido_invalido")}}),
                         0);
    const QJsonObject dados = reg.corpo.value(QStringLiteral("dados")).toObject();
    // Only a JSON true triggers this; a text or a number in "portal" counts as false.
    if (m_recusarPortal && dados.value(QStringLiteral("portal")).toBool(false))
        return responder(FakeWebApi::Resposta::json(409, QJsonObject{{QStringLiteral("ok"), false},
                                                                     {QStringLiteral("erro"), QStringLiteral("sem_acesso_portal")}}),
                         0);
    if (m_semWhatsApp && canal == QLatin1String("whatsapp"))
        return responder(FakeWebApi::Resposta::json(422, QJsonObject{{QStringLiteral("ok"), false},
                                                                     {QStringLiteral("erro"),
                                                                      QStringLiteral("whatsapp_nao_configurado")},
                                                                     {QStringLiteral("tentar_de_novo"), QStringLiteral("nao")}}),
                         0);

    reg.repetido = m_porChave.contains(reg.chave);
    const int n = entregar(canal, reg.corpo, reg.chave);
    reg.entregue = !reg.repetido;
    // For a repeated key, n points to the first delivery, so the answer carries the original id:
    // 9001 again, not 9002.
    QJsonObject r{{QStringLiteral("ok"), true},
                  {QStringLiteral("aviso_id"), m_entregas.at(n).avisoId},
                  {QStringLiteral("repetido"), reg.repetido}};
    // The presence of either field is enough, whatever its value, even null.
    if (dados.contains(QStringLiteral("pix_copia_cola")) || dados.contains(QStringLiteral("recebimento_cobranca_id")))
        r.insert(QStringLiteral("pix"), QJsonObject{{QStringLiteral("botao"), true}});
    return responder(FakeWebApi::Resposta::json(200, r), 0);
}
