#pragma once

#include <QList>
#include <QString>

class QSqlQuery;

// Os textos que nomeiam as partes nos documentos: CPF/CNPJ pontuado, endereço numa linha, a qualificação
// (HTML, nome em negrito) e as linhas do cabeçalho com os dados da imobiliária.
namespace TextosDocumento {

// 11 caracteres -> 000.000.000-00, 14 -> 00.000.000/0000-00 (letras ficam); outro tamanho volta aparado
QString documentoFormatado(const QString &texto);
// "Rua, nr, complemento - bairro - cidade/UF - CEP ..." da linha em que a consulta está (texto puro)
QString enderecoEmLinha(const QSqlQuery &linha);
// O parágrafo de qualificação da pessoa, em HTML, com todo valor do cadastro escapado. Põe o nome guardado
// em `nome` e, quando pedidos, o documento pontuado e o endereço (texto puro). Sem a pessoa: vazio, e
// nada muda nas saídas.
QString qualificacaoDaPessoa(int idPessoa, QString &nome, QString *documento = nullptr, QString *endereco = nullptr);
// As linhas (HTML) do cabeçalho "Logotipo + meus dados"; vazia sem o cadastro da imobiliária
QList<QString> linhasDoCabecalho();

} // namespace TextosDocumento
