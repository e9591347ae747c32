#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// As peças do cliente do portal que os pedidos dividem: os textos de erro e de aviso, as regras de
// número, de categoria e de foto. Só o cliente do portal (e os testes dele) as usam.
namespace Chamados::Portal {

// O gerenciador de rede de todos os pedidos do portal, filho do aplicativo, criado no primeiro uso
QNetworkAccessManager *rede();

// O endereço público do portal: TARVELO_PORTAL quando definida; o nome do servidor entra nas mensagens
QString enderecoDoPortal();
QString hostDoPortal();

QString textoDoErroDoPortal(int status, const QJsonObject &resposta, const QString &erroRede);
QString textoDoAvisoWhatsApp(const QJsonValue &aviso);
QString acrescentarLinha(const QString &texto, const QString &linha);

// Os dígitos do celular com o 55 na frente (10 ou 11 dígitos); vazio quando não é um celular válido
QString numeroWhatsApp(const QString &celular);
// Um id (número ou texto) como texto; número inteiro sem casas. O número que não é inteiro de 64 bits
// não é id nenhum: vazio
QString textoDoId(const QJsonValue &v);
// Um número de registro (número, ou texto numérico) de 0 em diante; ausente ou nulo vale 0. O que não é
// um inteiro de 64 bits de 0 em diante (1.5, 1e19, "dez", -4) não vale nada: nada volta, com o motivo
std::optional<qint64> inteiro(const QJsonValue &v, QString *motivo = nullptr);
// Um trecho de caminho: o id com tudo o que não é letra, dígito ou -._~ em %XX
QString segmento(const QString &id);

// A categoria de um chamado novo do portal: o código, ou a regra dos trechos do texto
QString categoriaDoPortal(const QString &texto);
// O nome de foto que se busca: só letras, dígitos, ".", "-" e "_", sem ponto na frente
bool nomeDeFotoValido(const QString &nome);

// O estado que o portal mostra ao inquilino, do estado do chamado e da autorização
QString situacaoNoPortal(const QString &situacao, const QString &autorizacao);
// O dia às 09:00 da hora local, no deslocamento de agora, em ISO 8601 ("Z" quando zero)
QString agendadoPara(const QDate &dia, const QDateTime &agora = QDateTime::currentDateTime());

} // namespace Chamados::Portal
