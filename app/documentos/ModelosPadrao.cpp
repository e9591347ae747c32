#include "documentos/ModelosPadrao.h"

// Ponto de extensão: os textos dos modelos chegam com as três levas.
void ModelosPadrao::criarModelosPadrao() {}
void ModelosPadrao::atualizarModelosPadrao() {}
QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao1() { return {}; }
QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao2() { return {}; }
QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao3() { return {}; }
