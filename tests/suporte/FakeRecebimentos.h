#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// O serviço de recebimentos falso (os caminhos "/v1/recebimentos/" da API web) sobre um FakeWebApi em
// 127.0.0.1, com o seu próprio par de chaves da libsodium: abre as credenciais seladas de verdade.
//
//     FakeRecebimentos servico;          // já ouvindo, com um banco e nenhuma conta
//     servico.usarComoApi();             // TARVELO_API aponta para ele (o token vem do TokenNoCofre)
//     programa.impressoesAceitas = {servico.impressao()};
//     servico.falhar("POST", "/v1/recebimentos/cobrancas", 429, "muitas_cobrancas");
//     ... QCOMPARE(servico.cobrancas().size(), 1); servico.credenciais(contaId).value("senha") ...
//
// Rotas (todas respondem JSON):
//   GET    chave-publica                {"chave_publica": base64 da chave pública}
//   GET    bancos                       {"bancos": a lista de definirBancos}
//   GET    contas?ambiente=X            {"contas": as contas do ambiente (todas sem o parâmetro)}
//   POST   contas                       conta nova "pendente_confirmacao"; 400 "selo_invalido" quando o selo não
//                                       abre; responde {"conta_id", "certificado", "codigo_enviado_para"}
//   PUT    contas/{id}                  recadastra (a conta ativa ganha "pendente"); a mesma resposta
//   PATCH  contas/{id}                  troca o "apelido"
//   POST   contas/{id}/confirmar        {"codigo"}: certo → {"status": statusAoConfirmar}; errado → 400
//                                       "codigo_incorreto" com "tentativas_restantes"; nada pendente → 409
//   DELETE contas/{id}                  "desativada" (409 "conta_ja_desativada" na segunda vez)
//   POST   cobrancas                    uma cobrança por "idempotencia": a mesma chave devolve a mesma cobrança
//                                       (409 "idempotencia_conflito" se o valor ou a conta mudam)
//   GET    cobrancas/{id}               a cobrança
//   DELETE cobrancas/{id}               cancela (a paga fica "CONCLUIDA" e responde assim)
//   GET    pagamentos?desde=X           o tratador, senão a próxima página da fila, senão nenhuma
//   POST   simulado/pagar/{id}          a cobrança fica "CONCLUIDA"
//   POST   simulado/devolver/{id}       {"ok": true}
// Conta e cobrança inexistentes: 404 "conta_nao_encontrada" / "cobranca_nao_encontrada". Os ids são textos
// de números ("501", "502"... e "7001", "7002"...). Cada pedido fica em pedidos(), na ordem.
class FakeRecebimentos final
{
public:
    FakeRecebimentos();
    ~FakeRecebimentos();
    FakeRecebimentos(const FakeRecebimentos &) = delete;
    FakeRecebimentos &operator=(const FakeRecebimentos &) = delete;

    FakeWebApi &api() { return m_api; } // o servidor por baixo: atrasar, rotas próprias (a mais nova vence)...
    bool ouvindo() const { return m_api.ouvindo(); }
    void usarComoApi() { m_api.usarComoApi(); }
    QList<FakeWebApi::Pedido> pedidos() const { return m_api.pedidos(); }
    // Os pedidos como "VERBO caminho" (sem a consulta), na ordem em que chegaram
    QStringList chamadas() const;

    // A chave do serviço (crypto_box_keypair, uma por objeto)
    QByteArray chavePublica() const { return m_publica; } // 32 bytes
    QByteArray chaveSecreta() const { return m_secreta; } // 32 bytes
    QString chavePublicaBase64() const;
    QString impressao() const; // SHA-256 da chave pública, 64 dígitos hexadecimais minúsculos
    // O texto que a rota da chave entrega em "chave_publica" (vazio volta à chave verdadeira)
    void responderChave(const QString &texto) { m_chaveRespondida = texto; }
    // Abre um "credenciais_seladas" com a chave secreta; objeto vazio e *ok falso quando não abre ou não é JSON
    QJsonObject abrir(const QString &seladas, bool *ok = nullptr) const;

    // Bancos
    void definirBancos(const QJsonArray &bancos) { m_bancos = bancos; }
    static QJsonObject banco(const QString &id, const QString &nome, bool disponivel = true,
                             bool exigeTokenSandbox = false);

    // Contas
    QJsonArray contas() const;
    QJsonObject conta(const QString &contaId) const;
    QJsonObject credenciais(const QString &contaId) const; // as do último envio aberto dessa conta
    QString adicionarConta(const QJsonObject &conta);     // uma conta já cadastrada; devolve o conta_id
    void definirCodigo(const QString &codigo) { m_codigo = codigo; }            // padrão "123456"
    void statusAoConfirmar(const QString &status) { m_statusAoConfirmar = status; } // padrão "ativa"
    void definirCertificado(const QJsonObject &certificado) { m_certificado = certificado; } // o da resposta do envio

    // Cobranças
    QJsonArray cobrancas() const;
    QJsonObject cobranca(const QString &cobrancaId) const;
    // O status das próximas cobranças novas, na ordem; depois delas, "ATIVA". "CONCLUIDA" sai com "paga" true.
    void statusDasNovas(const QStringList &emOrdem) { m_statusDasNovas = emOrdem; }
    void mudarStatus(const QString &cobrancaId, const QString &status);
    QStringList cancelamentos() const { return m_cancelamentos; } // os ids, na ordem dos DELETE aceitos
    // O primeiro pedido de cobrança cria a cobrança e fecha a conexão sem responder (o Qt manda o mesmo
    // pedido de novo, com a mesma idempotencia, e recebe a mesma cobrança)
    void fecharPrimeiraCobranca(bool sim = true) { m_fecharPrimeira = sim; }

    // Pagamentos
    void enfileirarPagina(const QJsonObject &pagina) { m_paginas.append(pagina); }
    void tratarPagamentos(std::function<QJsonObject(const QString &desde)> tratador) { m_tratarPagamentos = std::move(tratador); }

    // Erros: o pedido com o verbo dado cujo caminho casa o padrão (como nas rotas do FakeWebApi: "{id}", "*" no
    // fim) recebe `status` com {"erro": erro} e as chaves de `extras`; `vezes` -1 = sempre. O erro mais novo vence.
    void falhar(const QByteArray &metodo, const QString &padrao, int status, const QString &erro,
                const QJsonObject &extras = QJsonObject(), int vezes = -1);
    void limparFalhas() { m_falhas.clear(); }

private:
    struct Falha;
    using Tratador = std::function<FakeWebApi::Resposta(const FakeWebApi::Pedido &)>;
    void servir(const QByteArray &metodo, const QString &caminho, Tratador tratador);
    FakeWebApi::Resposta criarCobranca(const FakeWebApi::Pedido &p);
    FakeWebApi::Resposta enviarConta(const FakeWebApi::Pedido &p, const QString &contaId);
    qsizetype indiceDaConta(const QString &contaId) const;
    qsizetype indiceDaCobranca(const QString &cobrancaId) const;

    FakeWebApi m_api;
    QByteArray m_publica, m_secreta;
    QString m_chaveRespondida;
    QJsonArray m_bancos;
    QList<QJsonObject> m_contas;
    QHash<QString, QJsonObject> m_credenciais;
    QHash<QString, int> m_tentativas;
    QString m_codigo = QStringLiteral("123456");
    QString m_statusAoConfirmar = QStringLiteral("ativa");
    QJsonObject m_certificado;
    QList<QJsonObject> m_cobrancas;
    QStringList m_statusDasNovas;
    QStringList m_cancelamentos;
    bool m_fecharPrimeira = false;
    bool m_primeiraFechada = false;
    QList<QJsonObject> m_paginas;
    std::function<QJsonObject(const QString &)> m_tratarPagamentos;
    QList<std::shared_ptr<Falha>> m_falhas;
    int m_proximaConta = 501;
    int m_proximaCobranca = 7001;
};
