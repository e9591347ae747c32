#pragma once

// O miolo do retransmissor do celular, repartido entre os arquivos VistoriaCampo*.cpp (e à vista
// dos testes). Quem usa a vistoria pelo celular inclui só VistoriaCampo.h.

#include "vistorias/VistoriaCampo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;

namespace VistoriaCampo::Interno {

// O rótulo dos dados associados: 17 caracteres ASCII, o mesmo na página do celular
inline constexpr char kRotulo[] = "tarvelo-campo-v01";
// Prazo de cada pedido ao retransmissor
inline constexpr int kPrazoMs = 120000;
inline constexpr int kPaginaLimite = 200;

// SHA-256 em hexadecimal minúsculo
QString sha256Hex(const QByteArray &bytes);

// A chave da sessão como fica na coluna "chave": selada sob a chave deste computador (guardada
// pelo Cofre; onde não há cofre, no arquivo de configurações do usuário, só dele). Vazio quando
// não deu para selar.
QString selarChave(const QByteArray &chave);
// Abre o que a coluna guarda (também a chave em Base64 simples de um banco antigo); vazia quando
// não abre neste computador
QByteArray abrirChave(const QString &guardada);
// Esquece a chave deste computador em memória (os testes trocam de pasta de dados)
void esquecerChaveDoComputador();

// O gerenciador de rede de todos os pedidos do retransmissor, filho da aplicação
QNetworkAccessManager *rede();

// Uma sessão cuja chave guardada não abre neste computador (o banco veio de outro)
QString textoDaChaveQueNaoAbre();
// O texto para o usuário de um pedido que falhou
QString textoDoErroDoCelular(int status, const QJsonObject &resposta, const QString &erroRede);
// Esquece a sessão aqui: mapas de ids, fotos à espera, a linha e os arquivos "campo-*.jpg"
void esquecerSessao(const QString &codigo, int idVistoria);

// Um id do servidor que pode entrar num caminho de arquivo ou de pedido: 1 a 60 de [A-Za-z0-9_-]
bool idAceitavel(const QString &id);
// O arquivo em que uma foto do celular espera a sua descrição
QString arquivoDoCelular(int idVistoria, const QString &idEnvio);

} // namespace VistoriaCampo::Interno
