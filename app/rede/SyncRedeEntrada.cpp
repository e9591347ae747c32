// Ligar a rede, pedir para entrar, entrar com a senha do backup e guardar a entrada.
#include "rede/SyncRede.h"
