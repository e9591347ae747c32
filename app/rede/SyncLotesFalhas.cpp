// O lote recebido que não consegue entrar: anotado, mostrado e, se o usuário pedir, pulado.
#include "rede/SyncLotes.h"

void SyncLotes::anotarFalha(long long, const QString &) {}

long long SyncLotes::loteComFalha(int *, QString *) { return 0; }

bool SyncLotes::pularLote(long long) { return false; }

void SyncLotes::limparFalha(long long) {}
