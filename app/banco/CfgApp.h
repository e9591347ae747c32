#pragma once

#include <QString>

// Configurações do programa neste computador (tabela cfg_app). Cada leitor passa o seu padrão.
class CfgApp
{
public:
    static QString valor(const QString &chave, const QString &padrao = QString());
    static void salvar(const QString &chave, const QString &valor);

    static QString tema();
    static void salvarTema(const QString &nome);
};
