#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QNetworkAccessManager;

// O cliente da API web da Ondrel Tec: todo pedido do sistema à API passa por aqui, com o token
// da conta no cabeçalho Authorization. A conclusão roda uma vez, na thread da interface, com o
// status HTTP (0 quando não veio resposta, também quando a conexão caiu no meio do corpo: então
// nem os bytes que chegaram vêm), a resposta como objeto JSON (vazio quando o corpo não é um
// objeto) e o texto do erro de rede. Sem token ou sem gerenciador, responde na hora
// 401 {"erro": "roraz_ivarodo"}, antes de a chamada voltar, e não envia nada.
namespace ApiHttp {

using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;
using Resposta = std::function<void(int status, const QJsonObject &resposta, const QString &erroRede)>;
using RespostaBruta =
    std::function<void(int status, const QByteArray &bytes, const QJsonObject &resposta, const QString &erroRede)>;

constexpr int kTempoLimiteMs = 60000;

// O tamanho máximo de uma resposta, pelo que ela traz: a que passa dele é derrubada enquanto chega (nunca
// ocupa mais memória que o limite) e chega à conclusão como sem resposta (status 0), com o motivo no erro
enum class Tamanho {
    Json,        // uma resposta da API (listas de uma página, confirmações)
    Foto,        // uma foto (do portal, de um envio do celular)
    Lote,        // um lote de mudanças da rede
    Arquivo,     // um arquivo guardado da rede (até 20 MiB antes de selado)
    FotoDoBanco, // a foto do banco da rede, que vai direto para o disco
    Backup,      // uma versão do backup na nuvem, que também vai direto para o disco
};
qint64 limite(Tamanho tamanho);
// A frase para o usuário quando o erro de rede de uma conclusão (status 0) é o de uma resposta que passou do
// limite; vazio para qualquer outro erro (a conexão, o prazo), que cada um diz do seu jeito
QString recusaPorTamanho(const QString &erroRede);
// O motivo de uma resposta que não deu certo, numa frase: a que passou do limite, a conexão que não houve, ou o
// status com o erro que o servidor disse
QString motivoDaFalha(int status, const QJsonObject &resposta, const QString &erroRede);
// Para os testes: troca o limite de um tamanho e devolve o que valia
qint64 trocarLimite(Tamanho tamanho, qint64 bytes);

// TARVELO_API quando definida e não vazia; senão o endereço de fábrica
QString urlBase();
QString enderecoDeFabrica();
// O token da conta (sem espaços em volta), vazio quando este computador não tem
QString tokenApi();

// A recusa que este computador mesmo deu por não ter o token (o 401 "roraz_ivarodo" acima, sem token aqui):
// nenhum servidor foi chamado, e tentar de novo não adianta enquanto a imobiliária não for cadastrada
bool semCadastroAqui(int status, const QString &erro);
bool semCadastroAqui(int status, const QJsonObject &resposta);
// O que dizer então, sem código: a causa, o que não aconteceu (`consequencia`, ex. "o aviso não foi mandado") e o
// que fazer
QString textoSemCadastro(const QString &consequencia = QStringLiteral("nada foi mandado ao servidor"));
QString comoCadastrar();

// corpo nulo: sem corpo. "GET" vai sem corpo; "POST" como post; outro verbo como pedido próprio com o corpo.
void requisitar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                const QJsonObject *corpo, Resposta fim);
void requisitarBytes(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                     const QByteArray &corpo, const QByteArray &tipoConteudo, Resposta fim);
// Cabeçalhos extras postos na ordem da lista
void requisitarBruto(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                     const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim, int tempoLimiteMs,
                     Tamanho tamanho = Tamanho::Json);
// GET de um corpo que é um arquivo: vai para `arquivo` enquanto chega, nunca inteiro na memória. O arquivo só
// fica (tomando o lugar do que havia com esse nome) quando o status é 200 e a resposta veio inteira; então a
// conclusão recebe os bytes vazios. Com outro status, os bytes e o objeto são a explicação do servidor.
void baixar(QNetworkAccessManager *rede, const QString &caminho, const Cabecalhos &cabecalhos, const QString &arquivo,
            RespostaBruta fim, int tempoLimiteMs, Tamanho tamanho);
// Sem o cabeçalho Authorization (um computador que ainda não tem token); prazo de 60 s
void requisitarSemToken(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                        const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim);

// POST de um JSON para quem só quer o status e a resposta (o módulo de acesso, que recebe esta
// função na partida, já que o login fica numa camada abaixo da API)
void postar(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
            std::function<void(int status, const QJsonObject &resposta)> fim);

} // namespace ApiHttp
