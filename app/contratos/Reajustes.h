#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// O reajuste anual do aluguel: os contratos que fazem aniversário no mês, o acumulado do índice
// no Banco Central, o aluguel novo e a gravação do reajuste com o seu histórico.
namespace Reajustes {

// Um contrato com reajuste no mês
struct Item
{
    int idContrato = 0;
    QString imovel;     // a descrição de uma linha do imóvel
    QString locatarios; // os locatários em ordem de nome, com " e " entre eles
    QString indice;     // o índice como está no contrato
    double valorAtual = 0;
};

// ok, percentual acumulado, período ("MM/yyyy a MM/yyyy") e a frase do erro pronta para mostrar
using RetornoIndice = std::function<void(bool ok, double percentual, const QString &periodo, const QString &erro)>;

// Prazo de uma consulta ao Banco Central que para de andar
constexpr int kTempoLimiteMs = 20000;
// Configuração (cfg_app) com o esquema e o servidor do serviço de séries do Banco Central
inline constexpr char kChaveEndereco[] = "banco_central_endereco";
QString enderecoDoServico();

// Os contratos ativos com reajuste no mês de `mes` (o dia não conta), pelo número do contrato
QList<Item> doMes(const QDate &mes);

// IGP-M, IPCA e INPC têm série no Banco Central; os outros índices são digitados
bool temNoBancoCentral(const QString &indice);

// O acumulado dos 12 últimos meses publicados antes do mês de `mes`. A função é chamada uma única
// vez: na hora, para um índice sem série; senão quando a resposta chega ou o prazo acaba. Quem
// chama mantém `rede` viva até lá; destruir `rede` antes encerra o pedido com erro.
void buscarIndice(QNetworkAccessManager *rede, const QString &indice, const QDate &mes, RetornoIndice concluir,
                  int tempoLimiteMs = kTempoLimiteMs);

// O aluguel reajustado, em centavos arredondados
double novoValor(double valorAtual, double percentual);

// Quem pode aplicar reajustes (alterar em Contratos); falso com a recusa pronta em *erro
bool podeAplicar(QString *erro = nullptr);

// A data gravada como último reajuste quando o do mês de `mes` é aplicado em `hoje`: hoje, mas nunca depois
// do último dia do mês do reajuste. O reajuste aplicado com atraso fica no seu mês, e o do ano seguinte vence
// no mesmo mês, por mais atrasado que este tenha sido.
QDate dataDoReajuste(const QDate &mes, const QDate &hoje);

// Grava o aluguel novo e a linha do histórico numa transação; falso com o motivo em *erro.
// Não confere se o contrato está ativo ou no mês: quem chama escolhe os contratos.
bool aplicar(int idContrato, const QString &indice, double percentual, const QString &periodo, const QDate &data,
             QString *erro = nullptr);

} // namespace Reajustes
