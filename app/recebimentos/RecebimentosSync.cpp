#include "recebimentos/RecebimentosSync.h"

// Ponto de extensão: a baixa automática chega com o subsistema de recebimentos.
namespace RecebimentosSync {

Notificador *notificador()
{
    static Notificador *n = new Notificador;
    return n;
}

void sincronizar(QNetworkAccessManager *) {}

} // namespace RecebimentosSync
