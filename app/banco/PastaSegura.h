#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Pastas e arquivos da pasta de dados: só do dono (700 nas pastas, 600 nos arquivos), qualquer que seja a
// umask, e sem nunca gravar através de um atalho (link simbólico) deixado lá dentro. O banco guarda senhas,
// documentos e dados bancários de pessoas: nenhuma outra conta do computador lê, e um atalho plantado não
// desvia uma gravação para outro lugar.
namespace PastaSegura {

// Cria a pasta e as que faltam até ela, só para o dono, e deixa só para o dono as que já existem abaixo da
// pasta de dados. Falso, com o motivo pronto para mostrar, quando alguma delas (abaixo da pasta de dados)
// é um atalho ou não é uma pasta
bool criar(const QString &pasta, QString *erro = nullptr);

// Grava os bytes por um nome temporário (criado só para o dono, nunca um atalho) e troca pelo nome pedido no
// fim: ou o arquivo fica inteiro, ou o que existia continua. Um atalho com o nome pedido é trocado pelo
// arquivo, nunca seguido; a pasta tem de existir (criar) e não pode passar por um atalho. Falso com o
// motivo em *erro
bool gravar(const QString &caminho, const QByteArray &bytes, QString *erro = nullptr);

// Cria um arquivo novo e vazio só para o dono (o destino de um VACUUM INTO), numa pasta que já existe. Falso
// quando já existe alguma coisa com esse nome (um atalho inclusive) ou a pasta recusou
bool criarVazio(const QString &caminho, QString *erro = nullptr);

// O caminho fica abaixo da pasta de dados
bool dentro(const QString &caminho);

// Um atalho (link simbólico) com esse nome, mesmo quebrado
bool ehAtalho(const QString &caminho);
// Algum pedaço do caminho abaixo da pasta de dados (ele mesmo incluído) é um atalho
bool passaPorAtalho(const QString &caminho);

// Só o dono: o grupo e os outros perdem tudo (755 vira 700, 644 vira 600; o que o dono não tinha ele
// continua sem ter); um atalho fica como está (mudar o modo seguiria o atalho)
void proteger(const QString &caminho);
// A pasta e tudo o que há nela, sem entrar em atalhos: o que versões anteriores criaram aberto a todos. Não
// toca na tela nem no banco (roda fora da linha da janela); `continuar` é consultada a cada arquivo e, falsa,
// para no meio. Verdadeiro quando percorreu tudo
bool protegerTudo(const QString &pasta, const std::function<bool()> &continuar = {});

// Texto da recusa de um atalho, para quem confere por conta própria
QString recusaDeAtalho(const QString &caminho);

} // namespace PastaSegura
