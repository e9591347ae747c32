#pragma once

#include <QString>

// Busca de versão nova no site de downloads da Ondrel Tec e o atualizador que vem junto com o programa.
namespace OndrelVersao {

struct Programa
{
    QString nomeDownload = QStringLiteral("programa"); // o nome no caminho do site de downloads
    QString nomeExibicao = QStringLiteral("programa"); // o nome nos textos para o usuário
    QString versaoAtual = QStringLiteral("0");
};

// ONDREL_DOWNLOADS quando definida e não vazia; senão o endereço de fábrica
QString enderecoDoSite();
QString enderecoDeFabrica();
// "mac", "windows" ou "linux"
QString plataforma();
// O endereço do arquivo que descreve a última versão publicada
QString enderecoDaUltima(const Programa &programa);
// Verdadeiro só quando "versao" é maior que a atual, número a número (os zeros do fim não contam). Uma versão
// é só dígitos separados por pontos; qualquer outra coisa (letras, espaços, ";" no meio) não é versão nova
bool eMaisNova(const QString &versao, const QString &atual);
// O atualizador: a pasta "instalador" ao lado do programa
QString caminhoDoAtualizador();

} // namespace OndrelVersao
