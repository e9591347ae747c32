#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// A DIMOB: a declaração anual das imobiliárias pessoa jurídica à Receita, com os aluguéis que passaram por
// elas, no arquivo de largura fixa que o programa da Receita (PGD DIMOB) importa: o cabeçalho, o declarante
// (R01), uma locação por proprietário de cada contrato com aluguel recebido no ano (R02) e o fim (T9).
namespace Dimob {

struct Resultado
{
    QByteArray arquivo;  // o arquivo pronto, em Latin-1; vazio quando há erros
    QStringList avisos;  // o que o programa da Receita vai apontar; o arquivo sai assim mesmo
    QStringList erros;   // o que impede o arquivo
    int locacoes = 0;    // quantos R02
};

// O arquivo do ano; só lê o banco. cpfResponsavel e recibo como digitados (só os dígitos contam).
Resultado gerar(int ano, const QString &cpfResponsavel, bool retificadora, const QString &recibo);

// O código do município na tabela da Receita ("0643"), pela faixa do CEP ou, sem ela, pela UF e o nome;
// vazio quando não acha
QString codigoMunicipio(const QString &cep, const QString &cidade, const QString &uf);
// O texto em ASCII simples: sem acentos, o que não é ASCII imprimível vira espaço, brancos juntados
QString ascii(const QString &texto);

// O CPF de quem responde pela empresa (configuração "dimob_cpf_responsavel"), como foi digitado
QString cpfResponsavel();
// Guarda o CPF do responsável; pede o nível de alterar em "informe_ir". Falso com a recusa ou o texto do banco.
bool salvarCpfResponsavel(const QString &cpf, QString *erro = nullptr);

// O diálogo "DIMOB": confere os dados do ano e salva o arquivo
void abrirDialogo(QWidget *pai, int ano);

} // namespace Dimob
