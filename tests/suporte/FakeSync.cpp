/*
 * Installs the fake service's routes and decides whether a request may pass, matching its Bearer
 * token to a computer.
 */
#include "FakeSync.h"

FakeSync::FakeSync(FakeWebApi &api_)
    : api(api_)
{
    rotasDeComputadores();
    rotasDeLotes();
    rotasDeFotos();
    rotasDeEntrada();
}

FakeSync::Computador *FakeSync::computadorDoToken(const FakeWebApi::Pedido &pedido)
{
    const QByteArray autorizacao = pedido.cabecalho("Authorization");
    if (!autorizacao.startsWith("Bearer "))
        return nullptr;
    const QByteArray token = autorizacao.mid(7).trimmed();
    for (Computador &c : computadores)
        if (!token.isEmpty() && c.token == token)
            return &c;
    return nullptr;
}

FakeSync::Computador *FakeSync::computador(int numero)
{
    for (Computador &c : computadores)
        if (c.numero == numero)
            return &c;
    return nullptr;
}

std::optional<FakeWebApi::Resposta> FakeSync::barrar(const FakeWebApi::Pedido &pedido, Computador **quem)
{
    Computador *c = computadorDoToken(pedido);
    // Filled before the checks, so the caller also learns which computer got the 403; with the 401
    // it is nullptr.
    if (quem)
        *quem = c;
    if (!c)
        return FakeWebApi::Resposta::json(401, QJsonObject{{"erro", "token_invalido"}});
    if (!c->ativo)
        return FakeWebApi::Resposta::json(403, QJsonObject{{"erro", "computador_revogado"}});
    c->ultimoContato = QDateTime::currentDateTimeUtc();
    return std::nullopt;
}
