/*
 * Plays the server side of a computer joining the network, either by a request that another
 * computer approves or by a recovery proof. A request lives in two lists under one id:
 * PedidoAberto is what the approver sees and PedidoDeEntrada is what the newcomer polls with its
 * secret. The polling route carries a decision from the first to the second and hands out the
 * approval once. Tests can also approve directly through aprovarPedidoDeEntrada. That method and
 * the proof route both register the computer through admitir.
 */
#include "FakeSync.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

#include <sodium.h>

namespace {

// bounded(256) yields 0 to 255, so every byte value can occur. Callers turn the result into hex,
// which doubles the length: 6 bytes become 12 characters.
QByteArray aleatorio(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

FakeSync::PedidoDeEntrada *FakeSync::pedidoDeEntrada(const QString &id)
{
    for (PedidoDeEntrada &p : pedidosDeEntrada)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Registers a computer or readmits a known one. The reference returned points into computadores,
// so use it before anything else is appended there.
FakeSync::Computador &FakeSync::admitir(const QString &nome, int numero)
{
    // Zero or a negative number means "pick one": the highest in use plus one, or 1 for an empty
    // list. A positive number is used as given, even if it leaves a gap.
    if (numero <= 0) {
        numero = 1;
        for (const Computador &c : computadores)
            numero = std::max(numero, c.numero + 1);
    }
    const QByteArray token = "tok-" + QByteArray::number(numero) + "-" + aleatorio(6).toHex();
    // A known number keeps its entry but gets a new token and becomes active again, so a revoked
    // computer can return under the same number. An empty name leaves the old one in place.
    if (Computador *c = computador(numero)) {
        c->token = token;
        c->ativo = true;
        if (!nome.isEmpty())
            c->nome = nome;
        return *c;
    }
    Computador novo;
    novo.numero = numero;
    novo.nome = nome;
    novo.token = token;
    computadores.append(novo);
    return computadores.last();
}

// Approves without going through the HTTP route, sealing chaveDados for the requester's public
// key. Returns the computer number, or 0 if the request is unknown, libsodium does not start or
// the key has the wrong size.
int FakeSync::aprovarPedidoDeEntrada(const QString &id, const QByteArray &chaveDados, const QString &aprovadoPor, int numero)
{
    PedidoDeEntrada *p = pedidoDeEntrada(id);
    // crypto_box_seal reads a fixed number of bytes from the public key pointer, so a shorter key
    // must be turned away before the call.
    if (!p || sodium_init() < 0 || p->chavePublica.size() != int(crypto_box_PUBLICKEYBYTES))
        return 0;
    // A sealed box is longer than its content by crypto_box_SEALBYTES, which is 48: a 32-byte key
    // gives 80 bytes. The buffer must have its full size before libsodium writes to it.
    QByteArray selada(chaveDados.size() + int(crypto_box_SEALBYTES), '\0');
    crypto_box_seal(reinterpret_cast<unsigned char *>(selada.data()), reinterpret_cast<const unsigned char *>(chaveDados.constData()),
                    static_cast<unsigned long long>(chaveDados.size()),
                    reinterpret_cast<const unsigned char *>(p->chavePublica.constData()));
    const Computador &c = admitir(p->nome, numero);
    // Mirrors the decision in the approver's list, so the request stops being shown as waiting and
    // cannot be decided a second time there.
    if (PedidoAberto *aberto = pedidoAberto(id)) {
        aberto->situacao = QStringLiteral("aprovado");
        aberto->chaveEmbrulhada = selada;
        aberto->computadorDado = c.numero;
    }
    // Because estado leaves "aguardando" here, the polling route skips its own derivation and
    // sends this prepared aprovacao, including the aprovadoPor given by the test.
    p->estado = QStringLiteral("aprovado");
    p->aprovacao = QJsonObject{{"token", QString::fromLatin1(c.token)},
                               {"computador", c.numero},
                               {"responsavel", responsavel == c.numero},
                               {"nome", c.nome},
                               {"chaveiro_versao", chaveiroVersao},
                               {"chave_embrulhada", QString::fromLatin1(selada.toBase64())},
                               {"aprovado_por", QJsonObject{{"nome", aprovadoPor}}}};
    return c.numero;
}

void FakeSync::rotasDeEntrada()
{
    // Pedido de um computador sem token: só a conta e a chave pública de 32 bytes
    api.rota("POST", QStringLiteral("/v1/sync/pedidos"), [this](const FakeWebApi::Pedido &pedido) {
        const QJsonObject corpo = pedido.json();
        if (corpo.value("id_sistema").toString() != idSistema)
            return FakeWebApi::Resposta::json(404, QJsonObject{{"erro", "nao_encontrado"}});
        const QByteArray chave = QByteArray::fromBase64(corpo.value("chave_publica").toString().toLatin1());
        if (chave.size() != 32)
            return FakeWebApi::Resposta::json(400, QJsonObject{{"erro", "chave_invalida"}});
        PedidoDeEntrada p;
        // abrirPedido creates the approver's entry and supplies the id. Both lists must share it,
        // since the polling route looks up one from the other.
        p.id = abrirPedido(corpo.value("nome").toString(), chave);
        // Twelve random bytes, so 24 hex characters. The requester has no token yet, and this
        // secret is what it must send back when it polls.
        p.segredo = QString::fromLatin1(aleatorio(12).toHex());
        p.idSistema = idSistema;
        p.nome = corpo.value("nome").toString();
        p.chavePublica = chave;
        pedidosDeEntrada.append(p);
        return FakeWebApi::Resposta::json(201, QJsonObject{{"pedido_id", p.id}, {"segredo_consulta", p.segredo}});
    });

    // A situação do pedido; a aprovação sai uma vez só, depois o pedido conta como entregue
    api.rota("GET", QStringLiteral("/v1/sync/pedidos/{id}"), [this](const FakeWebApi::Pedido &pedido) {
        PedidoDeEntrada *p = pedidoDeEntrada(pedido.parametros.value("id"));
        if (!p)
            return FakeWebApi::Resposta::json(404, QJsonObject{{"erro", "pedido_inexistente"}});
        if (QString::fromLatin1(pedido.cabecalho("X-Segredo-Pedido")) != p->segredo)
            return FakeWebApi::Resposta::json(403, QJsonObject{{"erro", "segredo_invalido"}});
        // Decidido pelo lado de quem aprova (as rotas de aprovar e recusar)
        if (const PedidoAberto *aberto = pedidoAberto(p->id); aberto && p->estado == QLatin1String("aguardando")) {
            // Expiry comes first: a request that was decided but not yet polled is reported as
            // expired if expirado is set.
            if (aberto->expirado)
                p->estado = QStringLiteral("expirado");
            else if (aberto->situacao == QLatin1String("recusado"))
                p->estado = QStringLiteral("recusado");
            else if (aberto->situacao == QLatin1String("aprovado"))
                if (const Computador *c = computador(aberto->computadorDado)) {
                    // The approver's name is taken from the event log. The loop does not stop at a
                    // match, so the latest approval event for this computer number wins.
                    QString aprovador;
                    for (const Evento &e : eventos)
                        if (e.acao == QLatin1String("aprovou_pedido") && e.alvo == c->numero)
                            aprovador = e.nome;
                    p->estado = QStringLiteral("aprovado");
                    p->aprovacao = QJsonObject{{"token", QString::fromLatin1(c->token)},
                                               {"computador", c->numero},
                                               {"responsavel", responsavel == c->numero},
                                               {"nome", c->nome},
                                               {"chaveiro_versao", chaveiroVersao},
                                               {"chave_embrulhada", QString::fromLatin1(aberto->chaveEmbrulhada.toBase64())},
                                               {"aprovado_por", QJsonObject{{"nome", aprovador}}}};
                }
        }
        // The state is copied into the answer before it changes below, so the first poll says
        // "aprovado" with the token and key, and the next one says only "entregue".
        QJsonObject resposta{{"estado", p->estado}};
        if (p->estado == QLatin1String("aprovado")) {
            for (auto it = p->aprovacao.begin(); it != p->aprovacao.end(); ++it)
                resposta.insert(it.key(), it.value());
            p->estado = QStringLiteral("entregue");
        }
        return FakeWebApi::Resposta::json(200, resposta);
    });

    // Entrada pela prova da senha do backup ou da chave de recuperação
    api.rota("POST", QStringLiteral("/v1/sync/entrar"), [this](const FakeWebApi::Pedido &pedido) {
        const QJsonObject corpo = pedido.json();
        if (corpo.value("id_sistema").toString() != idSistema)
            return FakeWebApi::Resposta::json(404, QJsonObject{{"erro", "nao_encontrado"}});
        // Lets a test force a refusal with a code of its choice; it is checked before the proof is
        // even decoded.
        if (!erroDaEntrada.isEmpty())
            return FakeWebApi::Resposta::json(403, QJsonObject{{"erro", erroDaEntrada}});
        if (computadores.isEmpty())
            return FakeWebApi::Resposta::json(409, QJsonObject{{"erro", "rede_nao_ligada"}});
        const QByteArray prova = QByteArray::fromBase64(corpo.value("comprovante").toString().toLatin1());
        // A conferirComprovante callback, if set, decides alone and receives the text still in
        // base64. Otherwise the decoded proof must not be empty and must equal comprovanteAceito,
        // or may be anything when no accepted proof was configured.
        const bool confere = conferirComprovante
                                 ? conferirComprovante(idSistema, corpo.value("tipo").toString(), corpo.value("comprovante").toString())
                                 : !prova.isEmpty() && (comprovanteAceito.isEmpty() || prova == comprovanteAceito);
        if (!confere)
            return FakeWebApi::Resposta::json(403, QJsonObject{{"erro", "recuperacao_recusada"}});
        const Computador &c = admitir(corpo.value("nome").toString());
        // Has to happen before the answer is built, because "responsavel" below is worked out by
        // comparing the two numbers.
        if (corpo.value("assumir").toBool())
            responsavel = c.numero;
        return FakeWebApi::Resposta::json(200, QJsonObject{{"token", QString::fromLatin1(c.token)},
                                                           {"computador", c.numero},
                                                           {"responsavel", responsavel == c.numero},
                                                           {"nome", c.nome},
                                                           {"chaveiro_versao", chaveiroVersao}});
    });
}
