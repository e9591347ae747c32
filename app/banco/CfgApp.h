#pragma once

#include <QString>

// Configurações do programa neste computador (tabela cfg_app). Cada leitor passa o seu padrão.
class CfgApp
{
public:
    static QString valor(const QString &chave, const QString &padrao = QString());
    // Falso quando não gravou (o texto do driver em *erro); quem está numa transação a desfaz
    static bool salvar(const QString &chave, const QString &valor, QString *erro = nullptr);

    static QString tema();
    static bool salvarTema(const QString &nome, QString *erro = nullptr);
};
