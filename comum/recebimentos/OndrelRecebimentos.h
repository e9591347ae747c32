#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

class QNetworkAccessManager;

// Cliente do serviço de recebimentos da Ondrel (caminhos "/v1/recebimentos/"): contas com baixa automática,
// cobranças PIX no banco e os pagamentos recebidos. Não conhece o banco de dados nem o transporte da API web:
// o produto o configura uma vez, na partida, com o seu Programa. Toda chamada é assíncrona e termina com um
// Resultado, que traz a mensagem pronta para mostrar quando a chamada falhou.
namespace OndrelRecebimentos {

using RespostaHttp = std::function<void(int status, const QJsonObject &resposta, const QString &erroRede)>;

struct Programa
{
    QString nome; // vazio: as mensagens dizem "programa"
    // SHA-256 da chave pública do serviço, 64 dígitos hexadecimais; entradas vazias nunca casam
    QStringList impressoesAceitas;
    // Manda um pedido: gerenciador, verbo, caminho ("/v1/recebimentos/..."), corpo (nulo = sem corpo), resposta
    std::function<void(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                       const QJsonObject *corpo, RespostaHttp fim)>
        requisitar;
    // Os textos de erro do próprio produto (vazio = o produto não tem texto para essa resposta)
    std::function<QString(int status, const QJsonObject &resposta)> textoDoErro;
};

struct Resultado
{
    bool ok = false;  // status de 200 a 299
    int status = 0;   // 0 = sem resposta (ou falha do selo)
    QString erro;     // o "erro" da resposta, ou "falha_selo" / "chave_nao_conferida"
    QString mensagem; // o texto para o usuário quando não deu certo
    QJsonObject json; // a resposta (vazia quando não era um objeto JSON)
};

using Fim = std::function<void(const Resultado &)>;

void configurar(const Programa &programa);

void listarBancos(QNetworkAccessManager *rede, Fim fim);
void listarContas(QNetworkAccessManager *rede, const QString &ambiente, Fim fim);
// contaId vazio: conta nova (POST); senão recadastra a conta (PUT). O certificado, a senha e o token são
// apagados na memória que os guarda, também a das cópias de quem chamou que dividem o mesmo dado.
void enviarConta(QNetworkAccessManager *rede, const QString &contaId, const QString &ambiente, bool daEmpresa,
                 const QString &apelido, const QString &banco, const QString &clientId, const QString &chavePix,
                 QByteArray certificado, QString senha, QString tokenSandbox, Fim fim);
void mudarApelido(QNetworkAccessManager *rede, const QString &contaId, const QString &apelido, Fim fim);
void confirmarConta(QNetworkAccessManager *rede, const QString &contaId, const QString &codigo, Fim fim);
void desativarConta(QNetworkAccessManager *rede, const QString &contaId, Fim fim);
void criarCobranca(QNetworkAccessManager *rede, qint64 valorCentavos, const QString &referencia,
                   const QString &competencia, const QString &idempotencia, const QString &contaId, Fim fim,
                   const QJsonObject &encargos = QJsonObject());
void consultarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim);
void cancelarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim);
void buscarPagamentos(QNetworkAccessManager *rede, const QString &desde, Fim fim);
void simuladoPagar(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim);
void simuladoDevolver(QNetworkAccessManager *rede, const QString &cobrancaId, qint64 valorCentavos, Fim fim);

// Um UUID novo, sem chaves, em minúsculas
QString novaIdempotencia();
// Um id da resposta do serviço, que vem ora como texto, ora como número, como texto: um número vira o seu
// decimal simples ("42", não "42.0" nem "4.2e+01"); outro valor dá o texto vazio
QString textoDoId(const QJsonValue &valor);
// O texto para o usuário de uma chamada que falhou
QString mensagemDeErro(int status, const QJsonObject &resposta, const QString &erroRede);
// SHA-256 dos bytes da chave (texto base64), em 64 dígitos hexadecimais minúsculos
QString impressaoDigital(const QString &chaveBase64);
bool impressaoAceita(const QString &impressao);
// Caixa selada (crypto_box_seal) do texto para a chave de 32 bytes, em base64; vazio com *erro preenchido.
// O texto é apagado em qualquer caso (também nas cópias que dividem o mesmo dado).
QString selar(const QByteArray &chavePublica, QByteArray texto, QString *erro);

// Apaga o conteúdo guardado sem separar a cópia (quem divide o mesmo dado passa a ler zeros ou espaços) e
// esvazia a variável
void apagar(QByteArray &bytes);
void apagar(QString &texto);

} // namespace OndrelRecebimentos
