#include "nfse/DanfseLeitura.h"

// Provisório: a leitura da nota guardada chega com o núcleo completo.
namespace Danfse {

bool ler(int, Nota *, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("Nota não encontrada.");
    return false;
}

} // namespace Danfse
