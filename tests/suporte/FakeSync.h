#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// O serviço de sincronização da rede (/v1/sync/...) de mentira, sobre um FakeWebApi: vários
// computadores de uma imobiliária, cada um com o seu token, o responsável, as revogações, uma
// sequência única de lotes (o X-Lote-Id repetido não entra duas vezes), fotos do banco, arquivos
// guardados, pedidos de entrada, eventos e a entrada pela prova do backup.
//
//     FakeWebApi api; api.usarComoApi();
//     FakeSync sync(api);           // instala as rotas
//     sync.tokenDaConta = "tok-1";  // o token com que o primeiro computador liga a rede
//
// O estado é público: os testes leem e mexem nele direto.
class FakeSync
{
public:
    struct Computador
    {
        int numero = 0;
        QString nome;
        QByteArray token;
        bool ativo = true;
        QDateTime ultimoContato;
    };

    explicit FakeSync(FakeWebApi &api);

    FakeWebApi &api;
    QByteArray tokenDaConta = QByteArrayLiteral("token-da-conta");
    QList<Computador> computadores;
    int responsavel = 0;

    // O computador do pedido pelo token do "Authorization: Bearer"; nullptr quando o token não é de
    // nenhum (ou o pedido não traz token)
    Computador *computadorDoToken(const FakeWebApi::Pedido &pedido);
    Computador *computador(int numero);
    // 401 {"erro": "token_invalido"} / 403 {"erro": "computador_revogado"} quando o pedido não pode
    // passar; nullopt quando o computador do token está ativo (e anota o último contato)
    std::optional<FakeWebApi::Resposta> barrar(const FakeWebApi::Pedido &pedido, Computador **quem = nullptr);

    // === Lotes (FakeSyncLotes.cpp) ===
    // === fim: lotes ===

    // === Fotos do banco e arquivos (FakeSyncFotos.cpp) ===
    // === fim: fotos e arquivos ===

    // === Pedidos de entrada e entrada pela prova (FakeSyncEntrada.cpp) ===
    // Um pedido de entrada de um computador que ainda não está na rede
    struct PedidoDeEntrada
    {
        QString id;
        QString segredo; // o X-Segredo-Pedido da consulta
        QString idSistema;
        QString nome;
        QByteArray chavePublica;
        QString estado = QStringLiteral("aguardando"); // aguardando, aprovado, recusado, expirado, entregue
        QJsonObject aprovacao; // vai junto com "aprovado" na consulta (token, computador, chave_embrulhada...)
    };
    QString idSistema = QStringLiteral("ABCD-1234-EF"); // a conta da imobiliária
    QList<PedidoDeEntrada> pedidosDeEntrada;
    int proximoPedido = 1;
    // POST /v1/sync/entrar: o comprovante que vale (vazio: qualquer um), um erro forçado (403 com o
    // código) e a versão do chaveiro da resposta
    QByteArray comprovanteAceito;
    QString erroDaEntrada;
    int chaveiroVersao = 1;

    PedidoDeEntrada *pedidoDeEntrada(const QString &id);
    // Um computador novo (ou de volta, quando o número já existe), com token novo
    Computador &admitir(const QString &nome, int numero = 0);
    // Aprova como um computador da rede: sela a chave dos dados para a chave pública do pedido e
    // admite o computador (numero 0: um número novo). A próxima consulta entrega a aprovação, uma
    // vez. Devolve o número dado; 0 quando o pedido não existe
    int aprovarPedidoDeEntrada(const QString &id, const QByteArray &chaveDados, const QString &aprovadoPor, int numero = 0);
    // === fim: entrada ===

    // === Computadores, responsável e eventos (FakeSyncComputadores.cpp) ===
    // === fim: computadores e eventos ===

private:
    void rotasDeLotes();
    void rotasDeFotos();
    void rotasDeEntrada();
    void rotasDeComputadores();
};
