#include "usuarios/PermissoesTela.h"

// Ponto de extensão: a regra chega com o subsistema de usuários.
void PermissoesTela::aplicar(QWidget *, const QString &) {}

int PermissoesTela::tipoDoBotao(QString) { return Nenhum; }
