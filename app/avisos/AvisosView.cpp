#include "avisos/AvisosView.h"

// Ponto de extensão: a checagem diária chega com o subsistema de avisos.
void AvisosView::checagemDiaria(QWidget *) {}
