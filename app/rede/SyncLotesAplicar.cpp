// Aplicação de um lote recebido de outro computador: regras de conflito, avisos e valores únicos.
#include "rede/SyncLotes.h"

QStringList SyncLotes::tirarSubstituicoes() { return {}; }
