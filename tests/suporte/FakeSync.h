#pragma once

#include "FakeWebApi.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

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
    // POST /v1/sync/computadores: o token de um computador é o anúncio da partida (responde se ele é o
    // responsável); o token da conta que ainda não é de ninguém registra um computador novo, com o
    // próximo número livre (o primeiro vira o responsável). POST /v1/sync/lotes guarda o lote na
    // sequência única da rede (o mesmo X-Lote-Id devolve o mesmo número e não entra de novo);
    // GET /v1/sync/lotes?depois=&limite= lista; GET /v1/sync/lotes/{seq} devolve o envelope.
    struct Lote
    {
        long long seq = 0;
        int computador = 0;
        QString loteId;
        QByteArray corpo; // o envelope "TRS1", como chegou
    };
    QList<Lote> lotes;
    long long ultimaSeq = 0; // o último número dado (o próximo lote leva o seguinte)
    // Lotes até este número já não estão no servidor: quem pede a lista de antes dele recebe
    // "comecar_pela_foto"
    long long lotesDescartadosAte = 0;
    bool listarSemSha256 = false;
    // > 0: o maior envelope de lote que o servidor aceita; um maior recebe 413 {"erro": "lote_grande_demais"}
    // e não é guardado
    qsizetype maiorLote = 0;
    // Põe um lote direto no servidor (o de "outro computador"); devolve o número que ele levou
    long long guardarLote(int computador, const QByteArray &envelope, const QString &loteId = QString());
    const Lote *lote(long long seq) const;
    // Para as falhas: mexe na resposta já pronta das rotas de lotes (status, corpo, cortar no meio...)
    std::function<void(const FakeWebApi::Pedido &, FakeWebApi::Resposta *)> mexerNosLotes;
    // === fim: lotes ===

    // === Fotos do banco e arquivos (FakeSyncFotos.cpp) ===
    // POST /v1/sync/fotos só do responsável e com o X-Conteudo-Sha256 certo; a última da lista é a
    // que GET /v1/sync/fotos/ultima anuncia (404 "sem_foto" com a lista vazia)
    struct Foto
    {
        QString id;
        long long ateSeq = 0;
        QByteArray bytes;
        int computador = 0;
    };
    QList<Foto> fotos;
    // Quando não nulo, vai no lugar do "sha256" verdadeiro da última foto (vazio: a chave não vai)
    std::optional<QString> shaAnunciado;
    // Mexe na resposta já pronta do arquivo de uma foto (comprimir, cortar no meio...)
    std::function<void(FakeWebApi::Resposta *)> mexerNaFoto;
    // PUT/GET /v1/sync/arquivos/{chave}: os bytes selados guardados por chave
    QHash<QString, QByteArray> arquivos;
    // Chave -> resposta dada ao PUT no lugar de guardar (status e "erro")
    QHash<QString, QPair<int, QString>> recusarArquivo;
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
    // Cada pedido também entra na lista dos pedidos a aprovar (pedidosAbertos, com o mesmo id): a
    // aprovação ou a recusa feita por lá chega na consulta de quem pediu
    QString idSistema = QStringLiteral("ABCD-1234-EF"); // a conta da imobiliária
    QList<PedidoDeEntrada> pedidosDeEntrada;
    // POST /v1/sync/entrar: o comprovante que vale (vazio: qualquer um), um erro forçado (403 com o
    // código) e a versão do chaveiro da resposta
    QByteArray comprovanteAceito;
    // Quando dada, confere a prova no lugar de comprovanteAceito (FakeBackup::confere, por exemplo)
    std::function<bool(const QString &idSistema, const QString &tipo, const QString &comprovanteBase64)> conferirComprovante;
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
    // GET /v1/sync/computadores, PUT /v1/sync/responsavel (o responsável passa para outro; quem não é
    // o responsável só o traz para si com "forcar"), POST /v1/sync/computadores/{n}/revogar e
    // /reativar (só o responsável), GET /v1/sync/pedidos, POST /v1/sync/pedidos/{id}/aprovar e
    // /recusar, GET /v1/sync/eventos?depois=&limite=
    struct Evento
    {
        long long id = 0;
        int computador = 0;
        QString nome;
        QString acao;
        int alvo = 0; // 0: sem alvo (null no JSON)
        QString alvoNome;
        QDateTime em;
    };
    QList<Evento> eventos;
    // Anota o que um computador fez, com o número seguinte e a hora de agora; os nomes saem da lista
    // de computadores quando não vêm (quem causa o evento chama: ligar, entrar, aprovar...)
    void evento(int computador, const QString &acao, int alvo = 0, const QString &alvoNome = QString());

    struct PedidoAberto
    {
        QString id;
        QString nome;
        QByteArray chavePublica;   // os bytes; na lista vão em base64
        QString situacao = QStringLiteral("aguardando"); // "aguardando", "aprovado", "recusado"
        bool expirado = false;
        QByteArray chaveEmbrulhada; // o que a aprovação mandou (80 bytes)
        int computadorDado = 0;     // o número que a aprovação deu
    };
    QList<PedidoAberto> pedidosAbertos;
    // Um pedido novo à espera de aprovação; devolve o id
    QString abrirPedido(const QString &nome, const QByteArray &chavePublica);
    PedidoAberto *pedidoAberto(const QString &id);
    // === fim: computadores e eventos ===

private:
    void rotasDeLotes();
    void rotasDeFotos();
    void rotasDeEntrada();
    void rotasDeComputadores();
};
