#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;

// Cliente do SPC Brasil (consulta de CPF/CNPJ e lista de produtos do operador), a leitura da resposta do birô
// e o relatório da consulta. Não conhece o produto: os textos dele vêm de configurar e os endereços de
// definirEnderecos. A senha de WebService chega como bytes e é zerada antes de a função voltar.
namespace ConsultaCredito {

// Os textos do produto que o módulo põe nas mensagens e no relatório
struct Programa
{
    QString nome = QStringLiteral("tarvelo");
    QString ondeConfigurar = QStringLiteral("Configurações → Consulta de crédito");
    QString usoExclusivo = QStringLiteral("da imobiliária");
};
void configurar(const Programa &programa);
const Programa &programa();

// Os endereços do birô (produção e treinamento), só https://; um que não é https:// é recusado (falso) e o
// anterior fica. Os padrões são os do SPC, a confirmar com a CDL.
bool definirEnderecos(const QString &producao, const QString &treinamento);
// O endereço (origem, sem barra no fim) do ambiente: "producao" é a produção; qualquer outro, o treinamento
QString enderecoDoAmbiente(const QString &ambiente);

// As configurações da consulta
struct Config
{
    QString operador;
    QString produtoPf;
    QString produtoPj;
    QString ambiente = QStringLiteral("producao"); // "producao" ou "treinamento"
};

// Um produto que o birô libera para o operador
struct Produto
{
    QString codigo;
    QString nome;
};

// Um quadro da resposta (um tipo de registro)
struct Quadro
{
    QString titulo;
    int quantidadeTotal = 0;
    double valorTotal = 0;
    bool restritivo = false;
    QStringList linhas;
};

// A resposta lida
struct Resultado
{
    bool ok = false;
    QString erro; // o texto para o usuário quando não ok
    bool restricao = false;
    QString protocolo;
    QDateTime data; // inválida sem "data" numérica
    bool dataIlegivel = false; // "data" veio número, mas fora de qualquer data (o relatório diz que é ilegível)
    QString nome;
    QString documento;
    QString situacao;
    QStringList basesInoperantes;
    QList<Quadro> quadros;
};

// Uma consulta guardada (a tabela credito_consultas; nome não é coluna)
struct Consulta
{
    qint64 id = 0;
    int idPessoa = 0;
    QString nome;
    QString fonte = QStringLiteral("spc");
    QString documento;
    QString tipo;
    QString produto;
    QString ambiente;
    QString protocolo;
    bool restricao = false;
    QString autorizacaoData;
    QString autorizacaoForma;
    QString usuario;
    QString consultadoEm;
};

using AoConsultar = std::function<void(const Resultado &resultado, const QByteArray &resposta)>;
using AoListar = std::function<void(const QList<Produto> &produtos, const QString &erro)>;

QString documentoFormatado(const QString &documento);
QString nomeDoAmbiente(const QString &ambiente);
const QList<QPair<QString, QString>> &formasDeAutorizacao();
QString nomeDaForma(const QString &codigo);

// A consulta de um CPF ("F") ou CNPJ ("J"); a senha é zerada e esvaziada antes de voltar. A conclusão
// recebe os bytes crus da resposta só quando o resultado é ok; roda uma vez, nunca depois de a rede sumir.
void consultar(QNetworkAccessManager *rede, const Config &config, const QString &tipo, const QString &documento,
               QByteArray &senha, AoConsultar concluir);
// Os produtos liberados para o operador (SOAP); a senha é zerada e esvaziada antes de voltar
void listarProdutos(QNetworkAccessManager *rede, const Config &config, QByteArray &senha, AoListar concluir);

// O envelope SOAP da lista de produtos (uma linha, sem declaração XML)
QByteArray envelopeDaListaDeProdutos();
// Os tempos de transferência (ms); os testes encurtam
void definirTempos(int consultaMs, int produtosMs);

Resultado interpretar(int status, const QByteArray &corpo);

// O relatório da consulta em HTML
QString html(const Resultado &resultado, const Consulta &consulta, const QString &nomeDaPessoa);
// "R$ 1.234,50"; "(valor ilegível)" para um número fora de qualquer valor de dívida
QString valorEmReais(double valor);

} // namespace ConsultaCredito
