#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;

// O que vale de uma resposta HTTP que chegou ao fim (sinal finished)
namespace OndrelHttp {

// A resposta chegou inteira: sem erro de transporte (a conexão caiu, o prazo acabou, o TLS falhou,
// redirecionamentos demais) e, quando o servidor declarou o tamanho, com todos os bytes prometidos.
// Um status de erro do próprio servidor (404, 500...) com o corpo inteiro conta como inteira: o corpo
// é a resposta dele. Falso com o motivo em *motivo; então o corpo não é resposta nenhuma e quem chama
// age como se nada tivesse chegado. corpo: o que readAll deu.
bool inteira(QNetworkReply *resposta, const QByteArray &corpo, QString *motivo = nullptr);
// O mesmo para quem leu o corpo aos pedaços: recebidos = quantos bytes do corpo chegaram ao todo
bool inteira(QNetworkReply *resposta, qint64 recebidos, QString *motivo = nullptr);

// O pedido não teve resposta do servidor (a conexão caiu, o prazo acabou, o TLS falhou): não há status
// que valha, mesmo que o cabeçalho tenha chegado antes da queda
bool erroDeTransporte(QNetworkReply *resposta);

// O texto de uma resposta que caiu no meio, para quem não tem o errorString do Qt à mão
QString textoDeIncompleta(qint64 chegou, qint64 declarado);

} // namespace OndrelHttp
