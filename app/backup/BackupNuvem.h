#pragma once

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

} // namespace BackupNuvem
