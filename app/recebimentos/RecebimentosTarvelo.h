#pragma once

// Configura o cliente do serviço de recebimentos para o tarvelo.
namespace RecebimentosTarvelo {
void configurar();
}
