#include "vistorias/Vistorias.h"

// Ponto de extensão: os reparos chegam com as vistorias.
QList<Vistorias::Reparo> Vistorias::reparosParaAcerto(int) { return {}; }
