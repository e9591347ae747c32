#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <functional>

// Criptografia do backup na nuvem: a chave mestra da senha do backup (Argon2id), as subchaves, a
// chave de recuperação escrita na folha de recuperação, o registro trancado de um segredo curto,
// o arquivo cifrado do backup (também a foto do banco da rede) e o SHA-256 de um arquivo.
// Funções sem estado sobre a libsodium; chaves e segredos andam como bytes.
namespace BackupCripto {

// Os parâmetros do Argon2id, guardados com cada chaveiro e com os dados de recuperação
struct Parametros
{
    qint32 versao = 1;
    quint64 opslimit = 0;
    quint64 memlimit = 0;
    QByteArray sal; // 16 bytes

    // versão 1, 3 passadas, 256 MiB, sal novo de 16 bytes
    static Parametros novos();
    QJsonObject paraJson() const;
    // Sempre devolve o que leu; *aceitavel diz se servem (algoritmo "argon2id13", versão 1, sal de 16
    // bytes e custos dentro dos limites abaixo). *foraDosLimites diz se só os custos é que não servem:
    // parâmetros assim vêm de uma resposta danificada (ou feita para travar quem deriva a chave)
    static Parametros deJson(const QJsonObject &json, bool *aceitavel = nullptr, bool *foraDosLimites = nullptr);
    // Os custos que o programa aceita: do mínimo da libsodium ao que ele mesmo grava (novos)
    bool custosAceitaveis() const;
};

// Os rótulos de contexto das subchaves (8 bytes cada): fixos para sempre, o servidor guarda provas
// e chaveiros feitos com eles
extern const char kContextoSenha[8];
extern const char kContextoChave[8];

// As subchaves de cada lado (números fixos das derivações)
constexpr quint64 kSubchaveEmbrulho = 1;
constexpr quint64 kSubchaveComprovante = 2;

QByteArray aleatorio(int bytes);
// A chave mestra (32 bytes) da senha do backup, exatamente como digitada; vazia quando falha
QByteArray derivarMestre(const QString &senha, const Parametros &parametros);
// Subchave de 32 bytes; vazia quando a chave não tem 32 bytes
QByteArray subchave(const QByteArray &chave, quint64 numero, const char contexto[8]);

// As derivações de cada lado: a chave que embrulha a chave dos dados e a prova mandada ao servidor
QByteArray embrulhoDaSenha(const QByteArray &mestre);
QByteArray comprovanteDaSenha(const QByteArray &mestre);
QByteArray embrulhoDaChave(const QByteArray &chaveRecuperacao);
QByteArray comprovanteDaChave(const QByteArray &chaveRecuperacao);

// A chave de recuperação (32 bytes) em 13 grupos de 4 caracteres do alfabeto de Crockford
QString chaveRecuperacaoParaTexto(const QByteArray &chave);
// Os 32 bytes da chave de recuperação quando o texto é uma chave bem formada (maiúsculas ou
// minúsculas, com ou sem traços e espaços, "I"/"L" lidos como "1" e "O" como "0"); senão vazio
QByteArray chaveRecuperacaoDeTexto(const QString &texto);

// O segredo trancado sob a chave: {"nonce": base64, "cifra": base64}
QJsonObject trancar(const QByteArray &segredo, const QByteArray &chave);
// O segredo de volta; vazio quando não abre (tamanhos errados, outra chave, registro mexido)
QByteArray destrancar(const QJsonObject &registro, const QByteArray &chave);

// Lê a origem inteira, compacta (zlib 9) e grava o destino no formato cifrado do backup
bool cifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro = nullptr);
// O andamento de uma cifra longa: recebe a parte da origem já lida (0 a 1); devolvendo falso, a cifra para
// e o destino não fica
using Andamento = std::function<bool(double feito)>;
// O mesmo arquivo, com a origem lida e compactada aos pedaços (sem o banco inteiro na memória)
bool cifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro,
                   const Andamento &andamento);
// O caminho de volta: abre o arquivo cifrado e grava o banco
bool decifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro = nullptr);

// O SHA-256 do arquivo em 64 dígitos hexadecimais minúsculos; vazio quando não abre
QString sha256Arquivo(const QString &caminho);

} // namespace BackupCripto
