// Pedidos de entrada a aprovar, eventos da rede e os computadores da rede.
#include "rede/SyncRede.h"

void SyncRede::conferirPedidos() {}

void SyncRede::conferirEventos() {}
