#include "avisos/TesteAvisoTarvelo.h"

// Provisório: o produto do teste chega com os avisos.
TesteAviso::Produto TesteAvisoTarvelo::produto() { return {}; }
