#pragma once

#include <QMap>
#include <QSqlQuery>
#include <QString>

// O que se grava de uma pessoa: a linha de pessoas, os dados para pagar, os papéis e a foto;
// a inativação e a exclusão. Cada operação confere antes o nível do usuário em "pessoas".
namespace Pessoas {

// O que uma gravação deixou de gravar depois da linha da pessoa (ela fica gravada assim mesmo)
struct Gravacao
{
    int id = 0; // a pessoa gravada (a nova recebe o seu id aqui)
};

// Grava o mapa de valores da ficha (chaves sem prefixo: colunas de pessoas; "#": dados para pagar;
// "@": papéis e foto) na pessoa idAtual, ou numa pessoa nova com idAtual 0, numa transação. Falso
// quando algo não foi gravado (ou o nível do usuário em "pessoas" não deixa); então nada foi gravado.
bool gravar(int idAtual, const QMap<QString, QString> &valores, Gravacao *resultado, QString *erro = nullptr);

// A consulta das listas de pessoas (tela Pessoas e painel da ficha), já executada e ordenada pelo nome:
// as colunas pedidas, o filtro de papel, as inativas ou não e a busca por nome, documento (também só
// os dígitos), celular (só os dígitos), e-mail e, quando pedido, a cidade. Inativa quando falhou.
QSqlQuery consultaDaLista(const QString &colunas, const QString &filtroPapel, bool comInativas, const QString &busca,
                          bool buscaNaCidade);

// O nome de outra pessoa (ativa ou não) com exatamente este documento; vazio quando não há
QString nomeComOMesmoDocumento(const QString &documento, int idAtual);

// Inativa (ativa = false, pede o nível de excluir) ou reativa a pessoa (o de alterar)
bool definirAtiva(int idPessoa, bool ativa, QString *erro = nullptr);

// Apaga a pessoa e as linhas só dela, numa transação; recusa quando algo ainda se refere a ela
bool excluir(int idPessoa, QString *erro = nullptr);

} // namespace Pessoas
