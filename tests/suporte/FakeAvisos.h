#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

// O servidor de avisos falso (POST "/v1/avisos/email" e "/v1/avisos/whatsapp" da API web), como o de verdade:
// entrega no máximo uma mensagem por "chave_envio" e responde "repetido" a uma chave já entregue, com o mesmo
// aviso_id. Fica num FakeWebApi próprio ou no de outro serviço falso (o dos recebimentos, que responde no mesmo
// endereço da API):
//
//     FakeAvisos avisos;                        // servidor próprio, já ouvindo
//     avisos.usarComoApi();
//     FakeAvisos avisos(recebimentos.api());    // ou as rotas dos avisos no servidor dos recebimentos
//     avisos.roteiro("whatsapp", FakeAvisos::falha(503, ""));       // o próximo pedido de WhatsApp
//     avisos.roteiro("", FakeAvisos::semResposta());                // o próximo pedido, de qualquer canal
//     ... avisos.pedidos().at(0).corpo, avisos.entregas().size() ...
//
// Sem roteiro, o pedido é entregue: 200 {"ok": true, "aviso_id": "9001"..., "repetido": false}, e "pix": {} quando
// a mensagem leva o PIX (pix_copia_cola ou recebimento_cobranca_id). Um pedido sem "destino" ou sem
// "chave_envio" recebe 400 "pedido_invalido". recusarPortal: todo pedido com "portal" recebe 409
// "sem_acesso_portal" (a imobiliária sem o portal); semWhatsApp: todo WhatsApp recebe 422
// "whatsapp_nao_configurado". O roteiro vem antes dessas duas regras.
class FakeAvisos final
{
public:
    // Uma resposta com roteiro
    struct Resposta
    {
        int status = 200;
        QJsonObject json;
        QByteArray bruto;        // quando não vazio, vai no lugar do JSON (uma resposta que não é JSON)
        bool entregar = false;   // a mensagem sai antes da resposta (a chave fica conhecida)
        bool semResposta = false; // fecha a conexão sem responder
        int atrasoMs = 0;
    };
    static Resposta falha(int status, const QString &erro, const QString &tentarDeNovo = QString(),
                          const QString &mensagem = QString());
    // Entregue (ou não) e a conexão fechada sem resposta: o Qt manda o mesmo pedido outra vez
    static Resposta semResposta(bool entregar = true);
    static Resposta json(int status, const QJsonObject &objeto, bool entregar = false);
    static Resposta bruta(int status, const QByteArray &corpo, bool entregar = false);

    // Um pedido como chegou, com o instante (ms desde a criação do falso) da chegada e da resposta
    struct Pedido
    {
        QString canal; // "email" ou "whatsapp"
        QJsonObject corpo;
        QString chave; // "chave_envio"
        qint64 chegouMs = 0;
        qint64 respondidoMs = 0; // o instante em que a resposta saiu (chegada + atraso)
        bool entregue = false;   // este pedido entregou a mensagem
        bool repetido = false;   // respondido como chave já entregue
        QByteArray cabecalhoAutorizacao;
    };
    struct Entrega
    {
        QString canal;
        QString destino;
        QString chave;
        QString avisoId;
        QJsonObject corpo;
    };

    FakeAvisos();
    explicit FakeAvisos(FakeWebApi &api);
    ~FakeAvisos();
    FakeAvisos(const FakeAvisos &) = delete;
    FakeAvisos &operator=(const FakeAvisos &) = delete;

    FakeWebApi &api() { return *m_api; }
    bool ouvindo() const { return m_api->ouvindo(); }
    void usarComoApi() { m_api->usarComoApi(); }

    // canal "" = qualquer; as respostas saem na ordem em que entraram
    void roteiro(const QString &canal, const Resposta &resposta);
    void limparRoteiro() { m_roteiro.clear(); }
    void recusarPortal(bool sim = true) { m_recusarPortal = sim; }
    void semWhatsApp(bool sim = true) { m_semWhatsApp = sim; }
    // Atraso de toda resposta (para ver que um pedido só sai depois da resposta do anterior)
    void atrasar(int ms) { m_atrasoMs = ms; }

    QList<Pedido> pedidos() const { return m_pedidos; }
    QList<Entrega> entregas() const { return m_entregas; }
    // A chave já foi entregue?
    bool conhece(const QString &chave) const { return m_porChave.contains(chave); }
    bool esperarPedidos(int n, int limiteMs = 10000);

private:
    void instalar();
    FakeWebApi::Resposta atender(const QString &canal, const FakeWebApi::Pedido &p);
    int entregar(const QString &canal, const QJsonObject &corpo, const QString &chave);

    std::unique_ptr<FakeWebApi> m_proprio;
    FakeWebApi *m_api = nullptr;
    QElapsedTimer m_relogio;
    QList<QPair<QString, Resposta>> m_roteiro;
    QList<Pedido> m_pedidos;
    QList<Entrega> m_entregas;
    QHash<QString, int> m_porChave; // chave → posição em m_entregas
    bool m_recusarPortal = false;
    bool m_semWhatsApp = false;
    int m_atrasoMs = 0;
    int m_proximoId = 9001;
};
