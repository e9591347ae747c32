#pragma once

#include "comum/nfse/Danfse.h"

namespace Danfse {

// A nota `idNota` de nfse_notas (com a unidade da cota) e a sua NFS-e guardada; falso com o motivo
// pronto para mostrar ("Nota não encontrada.", a NFS-e que não se lê ou que ainda não chegou)
bool ler(int idNota, Nota *nota, QString *erro = nullptr);

} // namespace Danfse
