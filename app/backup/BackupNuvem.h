#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QWidget;

// Backup na nuvem, cifrado de ponta a ponta.
namespace BackupNuvem {

enum ResultadoEnvio { Enviado = 0, Pulado = 1, Erro = 2 };

// Envia uma versão nova quando o backup está ligado, este computador é o que envia e (sem forçar)
// os dados mudaram; a conclusão é chamada uma vez
void enviar(QNetworkAccessManager *rede, bool forcar, std::function<void(ResultadoEnvio, const QString &)> fim);
// Ao fechar o programa: envia e espera no máximo 90 s, com "Pular desta vez" depois de 700 ms
void enviarAoFechar(QWidget *parent);
// Verdadeiro depois que a recuperação pediu para o programa recomeçar (nesta execução)
bool reinicioPendente();

// A chave dos dados da imobiliária (32 bytes; vazia quando este computador não tem), guardada no cofre
QByteArray chaveDados();
bool gravarChaveDados(const QByteArray &chave);

// A prova de recuperação da conta, feita aqui com a senha do backup (eSenha) ou a chave de
// recuperação; o segredo nunca sai do computador. A conclusão vem uma vez: (prova, "") ou ("", frase)
void comprovante(QNetworkAccessManager *rede, const QString &idSistema, bool eSenha, const QString &segredo,
                 std::function<void(const QByteArray &, const QString &)> fim);
// A chave dos dados aberta do chaveiro da versão dada (0: a atual) com a senha ou a chave de
// recuperação. Conclusão uma vez: (chave, "") ou ("", frase)
void chaveDaVersao(QNetworkAccessManager *rede, const QString &token, const QString &idSistema, int versao, bool eSenha,
                   const QString &segredo, std::function<void(const QByteArray &, const QString &)> fim,
                   bool perguntarSempre = false);

} // namespace BackupNuvem
