#include "recebimentos/RecebimentosLocal.h"

// Ponto de extensão: o pedido de cancelamento ao serviço chega com o cliente das cobranças PIX.
// Até lá nenhum cancelamento é pedido.
int RecebimentosLocal::cancelarAbertas(const QString &referencia, const QString &competencia, const QString &manter)
{
    Q_UNUSED(referencia);
    Q_UNUSED(competencia);
    Q_UNUSED(manter);
    return 0;
}
