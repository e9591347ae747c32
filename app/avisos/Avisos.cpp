#include "avisos/Avisos.h"

// Ponto de extensão: os avisos chegam com o subsistema de avisos. Nenhuma passada começa.
namespace Avisos {

void rodar(std::function<void(int, int)> aoTerminar, bool)
{
    if (aoTerminar)
        aoTerminar(0, 0);
}

} // namespace Avisos
