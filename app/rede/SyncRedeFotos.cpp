// Fotos do banco: a cópia cifrada do banco que o responsável manda e quem entra baixa.
#include "rede/SyncRede.h"

void SyncRede::baixarEAplicarFoto(std::function<void(bool, long long, const QString &)>) {}

void SyncRede::mandarFoto(long long, Conclusao) {}
