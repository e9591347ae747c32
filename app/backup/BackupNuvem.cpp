#include "backup/BackupNuvem.h"

// Ponto de extensão: o backup na nuvem chega com o subsistema de backup. Até lá ele está desligado.
namespace BackupNuvem {

void enviar(QNetworkAccessManager *, bool, std::function<void(ResultadoEnvio, const QString &)> fim)
{
    if (fim)
        fim(Pulado, QString());
}

void enviarAoFechar(QWidget *) {}

// Nenhuma recuperação pede para recomeçar enquanto o backup não chega
bool reinicioPendente() { return false; }

} // namespace BackupNuvem
