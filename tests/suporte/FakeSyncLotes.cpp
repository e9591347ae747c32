/*
 * Plays the server's batch log: computers register, post opaque batches, and read back what others
 * posted by sequence number. guardarLote gives each batch the next number and appends it, so lotes
 * stays in rising order, which the listing depends on for paging. Every answer here, errors
 * included, passes through comFalhas, where a test hook may alter it after the state has already
 * changed.
 */
#include "FakeSync.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using Pedido = FakeWebApi::Pedido;
using Resposta = FakeWebApi::Resposta;

QString hexSha256(const QByteArray &dados)
{
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

Resposta erro(int status, const char *codigo) { return Resposta::json(status, QJsonObject{{"erro", codigo}}); }

} // namespace

// Stores without any check for a repeated loteId; the POST route does that first. With ultimaSeq
// at 7, the batch gets 8.
long long FakeSync::guardarLote(int computador, const QByteArray &envelope, const QString &loteId)
{
    Lote l;
    l.seq = ++ultimaSeq;
    l.computador = computador;
    l.loteId = loteId;
    l.corpo = envelope;
    lotes.append(l);
    return l.seq;
}

// The pointer leads into lotes, so use it before another batch is stored. An unknown number gives
// nullptr.
const FakeSync::Lote *FakeSync::lote(long long seq) const
{
    for (const Lote &l : lotes)
        if (l.seq == seq)
            return &l;
    return nullptr;
}

void FakeSync::rotasDeLotes()
{
    // Takes the response by value, so the hook edits a copy and never the stored batch. Since it
    // runs last, a test can replace the answer to a batch that was in fact saved, which is how a
    // lost reply is imitated.
    const auto comFalhas = [this](const Pedido &p, Resposta r) {
        if (mexerNosLotes)
            mexerNosLotes(p, &r);
        return r;
    };

    // Registro (ligar a rede) e anúncio da partida, apartados pelo token
    api.rota("POST", QStringLiteral("/v1/sync/computadores"), [this, comFalhas](const Pedido &p) {
        // A token that belongs to a computer makes this a start-up announcement: no new entry is
        // made, and only a non-empty name updates the old one. Any other token must be the
        // account's.
        if (Computador *c = computadorDoToken(p)) {
            if (auto barrado = barrar(p))
                return comFalhas(p, *barrado);
            const QString nome = p.json().value("nome").toString();
            if (!nome.isEmpty())
                c->nome = nome;
            return comFalhas(p, Resposta::json(200, QJsonObject{{"responsavel", c->numero == responsavel}}));
        }
        const QByteArray autorizacao = p.cabecalho("Authorization");
        // With no tokenDaConta configured, registration is refused outright, whatever the header
        // says.
        if (tokenDaConta.isEmpty() || autorizacao != "Bearer " + tokenDaConta)
            return comFalhas(p, erro(401, "token_invalido"));
        Computador novo;
        // Finds the highest number in use and then adds one, so computers 1 and 3 lead to 4.
        for (const Computador &c : std::as_const(computadores))
            novo.numero = qMax(novo.numero, c.numero);
        ++novo.numero;
        novo.nome = p.json().value("nome").toString();
        novo.token = tokenDaConta;
        novo.ultimoContato = QDateTime::currentDateTimeUtc();
        computadores.append(novo);
        // Zero stands for "nobody yet", so the first computer to register becomes responsible and
        // later ones do not.
        if (responsavel == 0)
            responsavel = novo.numero;
        return comFalhas(p, Resposta::json(200, QJsonObject{{"computador", novo.numero},
                                                            {"responsavel", novo.numero == responsavel}}));
    });

    api.rota("POST", QStringLiteral("/v1/sync/lotes"), [this, comFalhas](const Pedido &p) {
        Computador *c = nullptr;
        if (auto barrado = barrar(p, &c))
            return comFalhas(p, *barrado);
        // The number in the header must agree with the computer that the token identified.
        if (p.cabecalho("X-Computador") != QByteArray::number(c->numero))
            return comFalhas(p, erro(400, "computador_diferente"));
        const QString loteId = QString::fromLatin1(p.cabecalho("X-Lote-Id"));
        if (loteId.size() != 36)
            return comFalhas(p, erro(400, "lote_id_invalido"));
        if (QString::fromLatin1(p.cabecalho("X-Lote-Sha256")) != hexSha256(p.corpo))
            return comFalhas(p, erro(400, "sha256_diferente"));
        // A maiorLote of 0 turns the limit off; a batch of exactly the limit still passes.
        if (maiorLote > 0 && p.corpo.size() > maiorLote)
            return comFalhas(p, erro(413, "lote_grande_demais"));
        // O mesmo lote de novo (a resposta se perdeu) recebe o número que já tinha
        for (const Lote &l : std::as_const(lotes))
            if (l.loteId == loteId)
                return comFalhas(p, Resposta::json(200, QJsonObject{{"seq", l.seq}}));
        const long long seq = guardarLote(c->numero, p.corpo, loteId);
        return comFalhas(p, Resposta::json(200, QJsonObject{{"seq", seq}}));
    });

    api.rota("GET", QStringLiteral("/v1/sync/lotes"), [this, comFalhas](const Pedido &p) {
        if (auto barrado = barrar(p))
            return comFalhas(p, *barrado);
        const QUrlQuery consulta = p.query();
        // Both parameters are required here: a missing one converts with ok set to false and gets
        // a 400, not a default.
        bool okDepois = false, okLimite = false;
        const long long depois = consulta.queryItemValue("depois").toLongLong(&okDepois);
        const int limite = consulta.queryItemValue("limite").toInt(&okLimite);
        if (!okDepois || !okLimite || depois < 0 || limite < 1)
            return comFalhas(p, erro(400, "parametro_invalido"));
        // Batches up to lotesDescartadosAte count as gone. If that is 10, a reader at 9 has missed
        // one and is sent to the snapshot, while a reader at 10 carries on normally.
        if (depois < lotesDescartadosAte)
            return comFalhas(p, Resposta::json(200, QJsonObject{{"lotes", QJsonArray()}, {"mais", false},
                                                                {"comecar_pela_foto", true}}));
        QJsonArray lista;
        bool mais = false;
        for (const Lote &l : std::as_const(lotes)) {
            if (l.seq <= depois)
                continue;
            // Tested only once another newer batch has turned up, so "mais" is exact: with a limit
            // of 2, three newer batches give true and two give false.
            if (lista.size() >= limite) {
                mais = true;
                break;
            }
            QJsonObject item{{"seq", l.seq}, {"computador", l.computador}};
            if (!listarSemSha256)
                item.insert("sha256", hexSha256(l.corpo));
            lista.append(item);
        }
        return comFalhas(p, Resposta::json(200, QJsonObject{{"lotes", lista}, {"mais", mais}, {"comecar_pela_foto", false}}));
    });

    api.rota("GET", QStringLiteral("/v1/sync/lotes/{seq}"), [this, comFalhas](const Pedido &p) {
        if (auto barrado = barrar(p))
            return comFalhas(p, *barrado);
        const Lote *l = lote(p.parametros.value("seq").toLongLong());
        if (!l)
            return comFalhas(p, erro(404, "lote_inexistente"));
        return comFalhas(p, Resposta::bytes(200, l->corpo));
    });
}
