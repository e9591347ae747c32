#include "usuarios/AuthSistema.h"

// Ponto de extensão: o login e o módulo de acesso chegam com o subsistema de usuários.
void AuthSistema::configurarModuloAcesso() {}

QString AuthSistema::loginAtual() { return QString(); }
