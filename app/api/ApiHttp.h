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
                     const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim, int tempoLimiteMs);
// Sem o cabeçalho Authorization (um computador que ainda não tem token); prazo de 60 s
void requisitarSemToken(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                        const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim);

// POST de um JSON para quem só quer o status e a resposta (o módulo de acesso, que recebe esta
// função na partida, já que o login fica numa camada abaixo da API)
void postar(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
            std::function<void(int status, const QJsonObject &resposta)> fim);

} // namespace ApiHttp
