#include "backup/BackupNuvem.h"

// Ponto de extensão: o backup na nuvem chega com o subsistema de backup. Até lá nenhuma
// recuperação pede para recomeçar.
bool BackupNuvem::reinicioPendente() { return false; }
