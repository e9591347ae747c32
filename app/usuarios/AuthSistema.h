#pragma once

#include <QString>

// Quem está usando o sistema e a configuração do módulo de acesso.
class AuthSistema
{
public:
    static void configurarModuloAcesso();
    static QString loginAtual();
};
