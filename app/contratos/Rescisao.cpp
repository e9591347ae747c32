#include "contratos/Rescisao.h"

// Ponto de extensão: o acerto chega com o encerramento.
bool Rescisao::executar(QWidget *, int) { return false; }
