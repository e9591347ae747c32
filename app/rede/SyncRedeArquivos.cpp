// Arquivos guardados (documentos emitidos, fotos de anúncios e de vistorias) indo e vindo pela rede.
#include "rede/SyncRede.h"

#include "rede/SyncArquivos.h"

void SyncRede::enviarArquivos(Conclusao) {}

void SyncRede::baixarArquivos() {}
