#pragma once

#include "comum/credito/ConsultaCredito.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QSqlQuery;

// O lado do produto do módulo de crédito: a linha das configurações (credito_config, sempre id 1) e o
// histórico das consultas (credito_consultas), cada uma com a resposta crua do SPC comprimida.
namespace ConsultaCredito {

// As configurações guardadas; sem linha ou com falha na leitura, os padrões (códigos vazios, produção)
Config config();
// Grava a linha id 1 (códigos sem espaços nas pontas); pede o nível "Alterar" em Configurações.
// Falso com o motivo em erro
bool salvarConfig(const Config &config, QString *erro = nullptr);
// Guarda uma consulta feita, com um id novo (o id do registro é ignorado); 0 com o motivo em erro
qint64 gravar(const Consulta &consulta, const QByteArray &resposta, QString *erro = nullptr);
// As consultas da pessoa, a mais nova primeiro, sem ler as respostas
QList<Consulta> consultasDaPessoa(int idPessoa);
// Uma consulta e, quando resposta não é nula e a linha existe, a resposta crua decodificada
Consulta carregar(qint64 id, QByteArray *resposta = nullptr);
// Preenche o registro com as 13 primeiras colunas da linha atual da consulta
Consulta lerConsulta(const QSqlQuery &q);

// A pessoa a consultar como está no cadastro (nome, CPF/CNPJ como digitado, "PF"/"PJ"); existe falso
// quando não há linha ou a leitura falha
struct PessoaDoCadastro
{
    bool existe = false;
    QString nome;
    QString cpfCnpj;
    QString tipoPessoa;
};
PessoaDoCadastro pessoaDoCadastro(int idPessoa);

// A resposta no formato da coluna resposta_gz_b64 e de volta (vazia quando não dá para ler)
QString codificarResposta(const QByteArray &resposta);
QByteArray decodificarResposta(const QString &texto);

} // namespace ConsultaCredito
