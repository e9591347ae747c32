#include "assinatura/Assinatura.h"

// Ponto de extensão: o acompanhamento chega com o subsistema de assinatura eletrônica.
namespace Assinatura {

void iniciarAcompanhamento(QObject *) {}

} // namespace Assinatura
