#pragma once

#include <QString>

// Controle dos arquivos guardados (documentos, fotos) trocados entre os computadores da rede.
class SyncArquivos
{
public:
    // A cada abertura do banco, depois de DbLocal::inicializar (a partida chama)
    static bool preparar(QString *erro = nullptr);
};
