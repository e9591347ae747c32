#pragma once

// Backup criptografado na nuvem.
class BackupNuvem
{
public:
    // Verdadeiro depois que a recuperação pediu para o programa recomeçar (nesta execução)
    static bool reinicioPendente();
};
