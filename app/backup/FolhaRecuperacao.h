#pragma once

#include <QDateTime>
#include <QString>

// A folha de recuperação do backup na nuvem: o ID Sistema e a chave de recuperação, para salvar em
// PDF e imprimir, ou copiar. Nada disto guarda a chave em lugar nenhum.
namespace FolhaRecuperacao {

// meu_cadastro da linha 1, sem espaços nas pontas (vazio sem a linha)
QString idSistema();
QString nomeDaImobiliaria();

// "tarvelo - Folha de recuperacao - %1.pdf" (sem acentos no nome do arquivo)
QString nomeDoArquivo(const QString &idSistema);
// O texto para a área de transferência
QString textoParaCopiar(const QString &idSistema, const QString &textoChave);
// O HTML da folha, com os dados escapados
QString html(const QString &nome, const QDateTime &geradaEm, const QString &idSistema, const QString &textoChave);
// A folha num PDF A4 de 300 dpi, gravado por inteiro ou não gravado; falso quando não gravou
bool gravarPdf(const QString &caminho, const QString &html);

} // namespace FolhaRecuperacao
