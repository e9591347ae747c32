#include "recebimentos/RecebimentosTarvelo.h"

// Ponto de extensão: o serviço de recebimentos chega com o subsistema de recebimentos.
void RecebimentosTarvelo::configurar() {}
