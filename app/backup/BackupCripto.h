#pragma once

#include <QByteArray>
#include <QString>

// Criptografia do backup: o arquivo cifrado do backup (também a foto do banco da rede) e a chave
// de recuperação escrita na folha de recuperação.
namespace BackupCripto {

// Lê a origem inteira, compacta (zlib 9) e grava o destino no formato cifrado do backup
bool cifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro = nullptr);
// O caminho de volta: abre o arquivo cifrado e grava o banco
bool decifrarArquivo(const QString &origem, const QString &destino, const QByteArray &chave, QString *erro = nullptr);
// Os 32 bytes da chave de recuperação quando o texto é uma chave bem formada; senão vazio
QByteArray chaveRecuperacaoDeTexto(const QString &texto);

} // namespace BackupCripto
