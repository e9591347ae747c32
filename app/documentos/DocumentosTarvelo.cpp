#include "documentos/DocumentosTarvelo.h"

// Ponto de extensão: os contextos e modelos chegam com o subsistema de documentos.
void DocumentosTarvelo::configurar() {}
