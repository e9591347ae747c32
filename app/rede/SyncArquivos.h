#pragma once

#include <QString>

// Controle dos arquivos guardados (documentos, fotos) trocados entre os computadores da rede.
class SyncArquivos
{
public:
    static bool preparar(QString *erro = nullptr);
};
