#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A vistoria pelo celular: o pacote da vistoria vai cifrado ao retransmissor da API web
// ("/v1/vistorias/campo"), o vistoriador abre o link no navegador do celular e o que ele lança
// volta em envelopes cifrados que este computador abre e aplica à vistoria. O servidor só guarda
// bytes que não consegue abrir: a chave vai no fragmento do link (depois do "#"), que o navegador
// não manda ao servidor, e fica neste computador selada sob uma chave que o banco não tem.
//
// Tudo roda na thread da interface; as conclusões são chamadas uma vez só, na hora (recusas
// locais) ou quando o servidor respondeu.
namespace VistoriaCampo {

// --- Envelope ---

// O retransmissor pode ser usado nesta compilação (o AES-256-GCM do OpenSSL está ligado)
bool disponivel();
// 32 bytes aleatórios da libsodium; vazio quando a libsodium não inicia
QByteArray novaChave();
// Os dados associados de um envio do celular: rótulo + "|" + código + "|" + id do envio
QByteArray aad(const QString &codigo, const QString &idEnvio);
// Os dados associados do pacote mandado ao celular: rótulo + "|pacote"
QByteArray aadDoPacote();
// 0x01, nonce de 12 bytes, o texto cifrado e a etiqueta de 16 bytes; vazio em qualquer falha
QByteArray cifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &claro);
// O texto claro; *ok só fica verdadeiro quando a etiqueta conferiu (um texto vazio é válido)
QByteArray decifrar(const QByteArray &chave, const QByteArray &dadosAssociados, const QByteArray &envelope,
                    bool *ok = nullptr);
// Base64 com o alfabeto de URL ("-" e "_") e sem "="
QString base64url(const QByteArray &bytes);

// --- Pacote ---

// O pacote da vistoria como JSON compacto (chaves em ordem), feito agora do que está gravado
QByteArray montarPacote(int idVistoria);

// --- Sessões ---

struct Sessao
{
    bool existe = false;
    int id_vistoria = 0;
    QString codigo;
    QByteArray chave; // os 32 bytes; vazia quando a chave guardada não abre neste computador
    QString link_base;
    QString expira_em;
    qint64 ultima_seq = 0;

    // A chave guardada abre aqui: sem ela o link não serve e só resta encerrá-lo
    bool chaveAbre() const { return chave.size() == 32; }
    // link_base + "#" + base64url(chave); vazio sem chave
    QString link() const;
};

using Concluido = std::function<void(bool ok, const QString &mensagem)>;
using Situacao = std::function<void(bool ok, const QString &abertoEm, int pendentes, const QString &mensagem)>;

Sessao sessaoDa(int idVistoria);
// Uma sessão por vistoria: com uma aberta, conclui na hora com sucesso e não muda nada
void criar(int idVistoria, int dias, Concluido fim);
void atualizarPacote(int idVistoria, Concluido fim);
void situacao(int idVistoria, Situacao fim);
void encerrar(int idVistoria, Concluido fim);

// O endereço de fábrica da página do celular (TARVELO_CELULAR quando definida), sem "/" no fim
QString enderecoDaPagina();

// --- Recebimento ---

struct Recebido
{
    int itens = 0;
    int comodosNovos = 0;
    int fotos = 0;
    int naoLidos = 0;
    bool cabecalho = false;

    // Chegou algo que muda a vistoria (os não lidos sozinhos não contam)
    bool chegouAlgo() const { return itens > 0 || comodosNovos > 0 || fotos > 0 || cabecalho; }
    QString texto() const;
};

using AoReceber = std::function<void(bool ok, const Recebido &recebido, const QString &mensagem)>;

void receber(int idVistoria, AoReceber fim);
// Uma busca está em andamento (em qualquer vistoria): só uma por vez no programa
bool recebendo();

} // namespace VistoriaCampo
