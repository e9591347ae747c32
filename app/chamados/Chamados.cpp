#include "chamados/Chamados.h"

// Ponto de extensão: o portal chega com o subsistema de chamados; até lá ninguém tem acesso.
QList<Chamados::AcessoPortal> Chamados::acessosDaPessoa(int) { return {}; }
