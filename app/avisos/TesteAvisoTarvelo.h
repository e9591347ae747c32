#pragma once

#include "comum/avisos/TesteAviso.h"

// O teste dos avisos do tarvelo: lembrete e cobrança de aluguel e de condomínio, pela API web
namespace TesteAvisoTarvelo {

TesteAviso::Produto produto();

} // namespace TesteAvisoTarvelo
