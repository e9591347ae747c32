#include "rede/PedidoEntrada.h"

// Ponto de extensão: a aprovação de pedidos chega com o subsistema de rede.
namespace PedidoEntrada {

void perguntar(QWidget *, const QString &, const QString &, const QByteArray &) {}

} // namespace PedidoEntrada
