/*
 * Answers, from in-memory lists, the sync routes by which a registered computer sees its network,
 * hands over responsibility, revokes or reactivates others and decides on join requests. Each
 * handler asks barrar first and returns its answer if there is one. Changes go into the shared
 * lists first and are then logged through evento, which the events route pages out. An approval
 * adds an entry to computadores and leaves the number and wrapped key in the PedidoAberto, where
 * the new computer's polling route finds them.
 */
#include "FakeSync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Builds the error body the handlers here share: the given HTTP status and an object whose "erro"
// field holds the code.
FakeWebApi::Resposta erro(int status, const char *codigo)
{
    return FakeWebApi::Resposta::json(status, QJsonObject{{"erro", QString::fromLatin1(codigo)}});
}

} // namespace

// Names are copied into the event when it is logged, so a later rename of the computer does not
// alter old entries.
void FakeSync::evento(int computador_, const QString &acao, int alvo, const QString &alvoNome)
{
    Evento e;
    // Ids start at 1 and follow the last entry, so they rise in list order; the events route
    // relies on that to use an id as its cursor.
    e.id = eventos.isEmpty() ? 1 : eventos.last().id + 1;
    e.computador = computador_;
    if (const Computador *c = computador(computador_))
        e.nome = c->nome;
    e.acao = acao;
    e.alvo = alvo;
    e.alvoNome = alvoNome;
    // An explicit alvoNome wins. The lookup runs only for a positive target, so a refusal, logged
    // with target 0, keeps the name it was given.
    if (e.alvoNome.isEmpty() && alvo > 0)
        if (const Computador *c = computador(alvo))
            e.alvoNome = c->nome;
    e.em = QDateTime::currentDateTimeUtc();
    eventos.append(e);
}

QString FakeSync::abrirPedido(const QString &nome, const QByteArray &chavePublica)
{
    PedidoAberto p;
    // The id comes from the list size: with an empty list it is 100 + 0 + 1, so "101", then "102".
    // It stays unique as long as entries are kept after being decided.
    p.id = QString::number(100 + pedidosAbertos.size() + 1);
    p.nome = nome;
    p.chavePublica = chavePublica;
    pedidosAbertos.append(p);
    return p.id;
}

// Returns a pointer into pedidosAbertos, so callers can change the entry in place; do not keep it
// across abrirPedido, which appends to that list. An unknown id gives nullptr.
FakeSync::PedidoAberto *FakeSync::pedidoAberto(const QString &id)
{
    for (PedidoAberto &p : pedidosAbertos)
        if (p.id == id)
            return &p;
    return nullptr;
}

void FakeSync::rotasDeComputadores()
{
    api.rota("GET", QStringLiteral("/v1/sync/computadores"), [this](const FakeWebApi::Pedido &pedido) {
        if (auto barrado = barrar(pedido))
            return *barrado;
        QJsonArray lista;
        for (const Computador &c : computadores) {
            QJsonObject o{{"computador", c.numero},
                          {"nome", c.nome},
                          {"responsavel", c.numero == responsavel},
                          {"revogado", !c.ativo}};
            // A computer with no recorded contact is listed without this field, rather than with
            // an empty date.
            if (c.ultimoContato.isValid())
                o.insert("ultimo_contato_em", c.ultimoContato.toUTC().toString(Qt::ISODate));
            lista.append(o);
        }
        return FakeWebApi::Resposta::json(200, QJsonObject{{"computadores", lista}});
    });

    api.rota("PUT", QStringLiteral("/v1/sync/responsavel"), [this](const FakeWebApi::Pedido &pedido) {
        // Filled in by barrar when it lets the request through; the code below uses it without a
        // null check.
        Computador *quem = nullptr;
        if (auto barrado = barrar(pedido, &quem))
            return *barrado;
        const QJsonObject corpo = pedido.json();
        const int alvo = int(corpo.value("computador").toInteger());
        const bool forcar = corpo.value("forcar").toBool();
        const Computador *destino = computador(alvo);
        if (!destino)
            return erro(404, "computador_nao_registrado");
        if (!destino->ativo)
            return erro(409, "computador_revogado");
        // Kept because responsavel is overwritten below, while the forced takeover must still log
        // who held it before.
        const int antes = responsavel;
        // The current holder may pass responsibility to any active computer. Naming itself also
        // gets a 200, but logs nothing because nothing changed.
        if (quem->numero == antes) {
            responsavel = alvo;
            if (alvo != antes)
                evento(quem->numero, QStringLiteral("responsavel_trocado"), alvo);
            return FakeWebApi::Resposta::json(200, QJsonObject{{"responsavel", alvo}});
        }
        // Quem não é o responsável só traz a responsabilidade para si, e só forçando
        if (!forcar || alvo != quem->numero)
            return erro(403, "so_responsavel");
        // For a takeover the event's target is the computer that lost the role: if 3 forces it
        // away from 1, the actor is 3 and the target is 1.
        responsavel = alvo;
        evento(quem->numero, QStringLiteral("responsavel_forcado"), antes);
        return FakeWebApi::Resposta::json(200, QJsonObject{{"responsavel", alvo}});
    });

    // Builds the handler for both routes below. The inner lambda copies ativo, so each route keeps
    // its own value after this function has returned.
    auto mudarSituacao = [this](bool ativo) {
        return [this, ativo](const FakeWebApi::Pedido &pedido) {
            Computador *quem = nullptr;
            if (auto barrado = barrar(pedido, &quem))
                return *barrado;
            if (quem->numero != responsavel)
                return erro(403, "so_responsavel");
            const int numero = pedido.parametros.value("n").toInt();
            Computador *alvo = computador(numero);
            if (!alvo)
                return erro(404, "computador_nao_registrado");
            // Only the responsible computer gets this far, so this stops it from revoking itself
            // and leaving the network with a revoked holder. Reactivation skips the check.
            if (!ativo && numero == responsavel)
                return erro(409, "revogar_responsavel");
            alvo->ativo = ativo;
            evento(quem->numero, ativo ? QStringLiteral("reativou") : QStringLiteral("revogou"), numero);
            return FakeWebApi::Resposta::json(200, QJsonObject{{"ok", true}});
        };
    };
    api.rota("POST", QStringLiteral("/v1/sync/computadores/{n}/revogar"), mudarSituacao(false));
    api.rota("POST", QStringLiteral("/v1/sync/computadores/{n}/reativar"), mudarSituacao(true));

    api.rota("GET", QStringLiteral("/v1/sync/pedidos"), [this](const FakeWebApi::Pedido &pedido) {
        if (auto barrado = barrar(pedido))
            return *barrado;
        QJsonArray lista;
        // Decided and expired requests stay in pedidosAbertos but are left out here, so the list
        // holds only what can still be approved.
        for (const PedidoAberto &p : pedidosAbertos)
            if (p.situacao == QLatin1String("aguardando") && !p.expirado)
                lista.append(QJsonObject{{"pedido_id", p.id},
                                         {"nome", p.nome},
                                         {"chave_publica", QString::fromLatin1(p.chavePublica.toBase64())}});
        return FakeWebApi::Resposta::json(200, QJsonObject{{"pedidos", lista}});
    });

    api.rota("POST", QStringLiteral("/v1/sync/pedidos/{id}/aprovar"), [this](const FakeWebApi::Pedido &pedido) {
        Computador *quem = nullptr;
        if (auto barrado = barrar(pedido, &quem))
            return *barrado;
        PedidoAberto *p = pedidoAberto(pedido.parametros.value("id"));
        if (!p)
            return erro(404, "nao_encontrado");
        // Expiry is tested before the decision, so an expired request answers 410 whatever its
        // situacao.
        if (p->expirado)
            return erro(410, "expirado");
        if (p->situacao != QLatin1String("aguardando"))
            return erro(409, "pedido_ja_decidido");
        // fromBase64 skips invalid characters by default instead of failing, so damaged text is
        // caught by the size check that follows.
        const QByteArray embrulhada = QByteArray::fromBase64(pedido.json().value("chave_embrulhada").toString().toLatin1());
        if (embrulhada.size() != 80)
            return erro(400, "chave_invalida");
        // Takes one more than the highest number, starting from 1: computers 1 and 3 give 4, not
        // the free 2. Revoked computers remain in the list, so their numbers are not handed out
        // again.
        int numero = 1;
        for (const Computador &c : computadores)
            numero = qMax(numero, c.numero + 1);
        Computador novo;
        novo.numero = numero;
        novo.nome = p->nome;
        novo.token = QByteArrayLiteral("tok-") + QByteArray::number(numero);
        computadores.append(novo);
        // These three fields are what the polling route reads to build the approval for the new
        // computer, so they must be set together.
        p->situacao = QStringLiteral("aprovado");
        p->chaveEmbrulhada = embrulhada;
        p->computadorDado = numero;
        evento(quem->numero, QStringLiteral("aprovou_pedido"), numero);
        return FakeWebApi::Resposta::json(200, QJsonObject{{"computador", numero}});
    });

    api.rota("POST", QStringLiteral("/v1/sync/pedidos/{id}/recusar"), [this](const FakeWebApi::Pedido &pedido) {
        Computador *quem = nullptr;
        if (auto barrado = barrar(pedido, &quem))
            return *barrado;
        PedidoAberto *p = pedidoAberto(pedido.parametros.value("id"));
        if (!p)
            return erro(404, "nao_encontrado");
        if (p->situacao != QLatin1String("aguardando"))
            return erro(409, "pedido_ja_decidido");
        p->situacao = QStringLiteral("recusado");
        // A refused request never got a computer number, so the target is 0 and the requested name
        // is passed in directly.
        evento(quem->numero, QStringLiteral("recusou_pedido"), 0, p->nome);
        return FakeWebApi::Resposta::json(200, QJsonObject{{"ok", true}});
    });

    api.rota("GET", QStringLiteral("/v1/sync/eventos"), [this](const FakeWebApi::Pedido &pedido) {
        if (auto barrado = barrar(pedido))
            return *barrado;
        // A missing or unreadable value converts to 0, which lies before the first id and so
        // starts from the oldest event.
        const long long depois = pedido.query().queryItemValue("depois").toLongLong();
        int limite = pedido.query().queryItemValue("limite").toInt();
        // A missing, zero or negative limit becomes 500, and so does anything larger: 900 gives
        // 500, while 20 stays 20.
        if (limite <= 0 || limite > 500)
            limite = 500;
        QJsonArray lista;
        for (const Evento &e : eventos) {
            if (e.id <= depois)
                continue;
            if (lista.size() >= limite)
                break;
            // An event without a computer as its target sends null for "alvo", not 0; "alvo_nome"
            // may still be filled.
            lista.append(QJsonObject{{"id", e.id},
                                     {"computador", e.computador},
                                     {"nome", e.nome},
                                     {"acao", e.acao},
                                     {"alvo", e.alvo > 0 ? QJsonValue(e.alvo) : QJsonValue(QJsonValue::Null)},
                                     {"alvo_nome", e.alvoNome},
                                     {"em", e.em.toUTC().toString(Qt::ISODate)}});
        }
        return FakeWebApi::Resposta::json(200, QJsonObject{{"eventos", lista}});
    });
}
