#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// O que vale de uma resposta HTTP que chegou ao fim (sinal finished)
namespace OndrelHttp {

// Para todo pedido cujo corpo importa: pede a resposta sem compressão. Quando é o Qt que pede (gzip, deflate,
// br, zstd) e descomprime por conta própria, o corpo comprimido cortado no meio sai como a parte que deu para
// descomprimir, sem erro nenhum, e o tamanho declarado some: não haveria como saber se chegou tudo.
void pedirSemCompressao(QNetworkRequest &pedido);

// Acompanha o corpo desde o pedido (chamada logo depois do get/post): lê enquanto chega, até `limite` bytes
// (0: sem limite). A resposta que passa dele é derrubada ali mesmo e fica sem corpo (inteira diz o motivo),
// sem nunca ocupar mais memória que o limite. Com `destino` (aberto para gravar, de quem chama), o corpo de um
// status 2xx vai para ele enquanto chega, em vez de ficar na memória; o de outro status (a explicação do
// servidor) fica na memória.
void acompanhar(QNetworkReply *resposta, qint64 limite, QIODevice *destino = nullptr);

// A resposta chegou inteira: sem erro de transporte (a conexão caiu, o prazo acabou, o TLS falhou,
// redirecionamentos demais), dentro do limite de acompanhar e, quando o servidor declarou o tamanho, com todos
// os bytes prometidos. Um corpo comprimido que o servidor mandou mesmo assim (gzip ou deflate) vem
// descomprimido e só vale quando o fluxo chega ao fim; outra compressão não se lê, e o corpo que o Qt
// descomprimiu sozinho (o pedido não passou por pedirSemCompressao) não se confere: os dois não valem.
// Um status de erro do próprio servidor (404, 500...) com o corpo inteiro conta como inteira: o corpo é a
// resposta dele. Falso com o motivo em *motivo; então o corpo não é resposta nenhuma e quem chama age como se
// nada tivesse chegado. *corpo: o corpo como o servidor o quis dizer (vazio quando foi para o destino de
// acompanhar, e quando a resposta não é inteira).
bool inteira(QNetworkReply *resposta, QByteArray *corpo, QString *motivo = nullptr);

// O pedido não teve resposta do servidor (a conexão caiu, o prazo acabou, o TLS falhou): não há status
// que valha, mesmo que o cabeçalho tenha chegado antes da queda
bool erroDeTransporte(QNetworkReply *resposta);

// O texto de uma resposta que caiu no meio, para quem não tem o errorString do Qt à mão
QString textoDeIncompleta(qint64 chegou, qint64 declarado);
// O texto da resposta que passou do limite
QString textoDeGrandeDemais(qint64 limite);
// O motivo (de inteira) é o da resposta que passou do limite: quem diz "sem conexão" para o status 0 diz isto
bool grandeDemais(const QString &motivo);
// A frase para o usuário quando o motivo (de inteira, ou o erro de rede que o repassa) é o da resposta que passou
// do limite; vazio para qualquer outro (a conexão, o prazo), que cada leitor diz do seu jeito
QString recusaPorTamanho(const QString &motivo);
// Um tamanho em bytes para o usuário ("40 MB", "1,5 GB", "800 KB")
QString tamanhoLegivel(qint64 bytes);

} // namespace OndrelHttp
