#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QColor>

// O retransmissor da vistoria pelo celular ("/v1/vistorias/campo" da API web) sobre um FakeWebApi
// em 127.0.0.1, com estado: sessões, pacotes, lançamentos e confirmação, o limite de 20 sessões,
// os 5 MB do pacote. Faz também o papel do celular, com o mesmo envelope (AES-256-GCM da
// libsodium, os mesmos dados associados, a chave tirada do fragmento do link): abre o pacote e
// sela os lançamentos como a página do celular faria.
//
//     FakeVistoriaCampo relay;                 // já ouvindo, sem sessões
//     relay.usarComoApi();                     // TARVELO_API aponta para ele
//     ... VistoriaCampo::criar(...) ...
//     const QString codigo = relay.codigos().value(0);
//     relay.conhecerLink(sessao.link());       // o celular "lê o QR Code"
//     QJsonObject pacote = relay.pacoteAberto(codigo);
//     relay.lancar(codigo, QJsonObject{{"tipo", "item"}, ...});
//     relay.lancarFoto(codigo, jpeg);
//     relay.falhar("GET", "/v1/vistorias/campo/*", 503);  // a próxima resposta desse caminho
//
// Rotas do desktop (bearer token qualquer):
//   POST   /v1/vistorias/campo                      cria: "X-Conteudo-Sha256" confere (400 "sha256_diferente"),
//                                                   mais de 5 MB dá 413 "grande_demais", 20 abertas dão 409
//                                                   "sessoes_demais"; 201 {"codigo", "link_base", "expira_em"}
//   PUT    /v1/vistorias/campo/{c}/pacote           troca o pacote (as mesmas conferências); 204
//   GET    /v1/vistorias/campo/{c}                  {"expira_em", "aberto_em", "pendentes"}
//   DELETE /v1/vistorias/campo/{c}                  apaga tudo; 204
//   GET    /v1/vistorias/campo/{c}/lancamentos      ?depois=&limite= → {"lancamentos": [...], "mais"}
//   GET    /v1/vistorias/campo/{c}/arquivos/{id}    o envelope como veio
//   POST   /v1/vistorias/campo/{c}/confirmar        {"ate_seq"}: apaga até ali; {"ok": true}
// Rotas do celular (sem token, como a página do celular):
//   GET    /celular/{c}/pacote                      o pacote selado (marca "aberto_em")
//   POST   /celular/{c}/lancamentos/{id}            o envelope; "X-Tipo" "foto" para uma foto; 201 {"seq"}
// Sessão desconhecida: 404 {"erro": "sessao_nao_encontrada"}.
class FakeVistoriaCampo final
{
public:
    struct Lancamento
    {
        int seq = 0;
        QString id;
        QString tipo; // "foto" ou "json"
        QByteArray envelope;
        QString sha256; // o que a lista mostra (vazio: não mostra)
    };

    FakeVistoriaCampo();
    ~FakeVistoriaCampo();
    FakeVistoriaCampo(const FakeVistoriaCampo &) = delete;
    FakeVistoriaCampo &operator=(const FakeVistoriaCampo &) = delete;

    FakeWebApi &api() { return m_api; }
    bool ouvindo() const { return m_api.ouvindo(); }
    void usarComoApi() { m_api.usarComoApi(); }
    QList<FakeWebApi::Pedido> pedidos() const { return m_api.pedidos(); }
    // "VERBO caminho?consulta", na ordem em que chegaram
    QStringList chamadas() const;

    // --- Servidor ---
    QStringList codigos() const { return m_sessoes.keys(); }
    bool existe(const QString &codigo) const { return m_sessoes.contains(codigo); }
    QByteArray pacoteSelado(const QString &codigo) const;
    QList<Lancamento> lancamentos(const QString &codigo) const;
    int confirmadoAte(const QString &codigo) const;
    // Uma sessão aberta por outro programa (conta para o limite de 20)
    QString abrirSessaoAlheia();
    // Respostas de criação: sem "link_base", com este "codigo" (vazio: sem código)
    void semLinkBase(bool sim = true) { m_semLinkBase = sim; }
    void codigoDaProxima(const QString &codigo) { m_codigoForcado = codigo; m_forcarCodigo = true; }
    void expiraEm(const QString &texto) { m_expira = texto; }
    void abertoEm(const QString &codigo, const QString &texto);
    // Esquece a sessão no servidor (venceu): os pedidos dela passam a dar 404
    void vencer(const QString &codigo) { m_sessoes.remove(codigo); }
    // A próxima resposta a um pedido desse verbo e padrão (mesma sintaxe das rotas do FakeWebApi)
    void falhar(const QByteArray &verbo, const QString &padrao, int status, const QJsonObject &corpo = {},
                int vezes = 1);
    void falharBruto(const QByteArray &verbo, const QString &padrao, int status, const QByteArray &corpo, int vezes = 1);
    // A próxima resposta pronta (uma transferência cortada no meio, por exemplo)
    void responder(const QByteArray &verbo, const QString &padrao, const FakeWebApi::Resposta &resposta, int vezes = 1);
    // A lista de lançamentos sai nesta ordem de seq (para as páginas fora de ordem)
    void embaralharPaginas(bool sim = true) { m_embaralhar = sim; }
    // A lista repete o que já foi confirmado (um servidor que ignora "depois")
    void ignorarDepois(bool sim = true) { m_ignorarDepois = sim; }

    // --- Celular ---
    // A chave tirada do fragmento do link; falso quando o link não traz uma de 32 bytes
    bool conhecerLink(const QString &link);
    QByteArray chave() const { return m_chave; }
    // O pacote aberto com a chave; vazio quando não abre
    QJsonObject pacoteAberto(const QString &codigo) const;
    // Sela e lança; devolve o id do lançamento. idFixo: usa este id (vazio: um novo)
    QString lancar(const QString &codigo, const QJsonObject &entrada, const QString &idFixo = QString());
    QString lancarFoto(const QString &codigo, const QByteArray &jpeg, const QString &idFixo = QString());
    // Lança bytes quaisquer (envelope estragado, outro id nos dados associados...)
    QString lancarBruto(const QString &codigo, const QString &tipo, const QByteArray &envelope,
                        const QString &id = QString(), const QString &sha256 = QStringLiteral("auto"));
    // O envelope do celular: 0x01, nonce, AES-256-GCM (libsodium), etiqueta
    QByteArray selar(const QByteArray &dadosAssociados, const QByteArray &claro) const;
    QByteArray abrir(const QByteArray &dadosAssociados, const QByteArray &envelope, bool *ok = nullptr) const;
    static QByteArray dadosAssociados(const QString &codigo, const QString &id);
    static QByteArray dadosDoPacote();
    static QString sha256(const QByteArray &bytes);

private:
    struct Sessao
    {
        QByteArray pacote;
        QString expira;
        QString abertoEm;
        int diasPedidos = 0;
        QList<Lancamento> lancamentos;
        int confirmado = 0;
    };
    struct Falha
    {
        QByteArray verbo;
        QString padrao;
        FakeWebApi::Resposta resposta;
        int vezes = 1;
    };
    void montarRotas();
    bool falhaPendente(const FakeWebApi::Pedido &p, FakeWebApi::Resposta *resposta);
    FakeWebApi::Resposta receberPacote(const FakeWebApi::Pedido &p, const QString &codigo, bool novo);

    FakeWebApi m_api;
    QMap<QString, Sessao> m_sessoes;
    QList<Falha> m_falhas;
    QByteArray m_chave;
    int m_proximoCodigo = 1;
    int m_proximoSeq = 1;
    int m_proximoId = 1;
    QString m_expira = QStringLiteral("2027-01-05T12:00:00.000Z");
    QString m_codigoForcado;
    bool m_forcarCodigo = false;
    bool m_semLinkBase = false;
    bool m_embaralhar = false;
    bool m_ignorarDepois = false;
};

// Vistorias montadas direto no banco para os testes do celular (sem passar pelo modelo)
namespace VistoriaDeTeste {

int novoImovel(const QString &identificacao, const QString &endereco = QString(), const QString &nr = QString(),
               const QString &cidade = QString());
int novoContrato(int idImovel);
int novaVistoria(int idContrato, const QString &tipo = QStringLiteral("entrada"), int idBase = 0,
                 const QString &data = QStringLiteral("2026-12-01"));
int novoComodo(int idVistoria, const QString &nome, int ordem);
int novoItem(int idComodo, const QString &nome, int ordem, const QString &estado = QString(),
             const QString &observacao = QString());
// Um JPEG de verdade, com um desenho que muda com a semente
QByteArray jpeg(int largura, int altura, int semente, int qualidade = 85);
// Uma foto já na vistoria: a linha e os dois arquivos (o id é o que o teste dá)
bool novaFoto(int idVistoria, int idComodo, const QString &idFoto, int ordem, const QByteArray &grande,
              const QByteArray &pequena, const QString &idFotoBase = QString());

} // namespace VistoriaDeTeste
