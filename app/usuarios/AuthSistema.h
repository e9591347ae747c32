#pragma once

#include "comum/acesso/OndrelAcesso.h"

#include <QString>

// A fachada do login: com usuários, trabalha sobre a tabela usuarios; antes do primeiro, sobre o
// login único de cfg_acesso. Também guarda os minutos do bloqueio e configura o módulo de acesso.
class AuthSistema
{
public:
    static bool loginConfigurado();
    // O login do usuário atual; sem usuário, o login único guardado; senão vazio
    static QString loginAtual();
    static bool definirCredenciais(const QString &login, const QString &senha, QString *erro = nullptr);
    static bool verificarCredenciais(const QString &login, const QString &senha, QString *erro = nullptr);
    // A senha trocada pelo código do e-mail (só a do login que a tela de senha fixou), com registro
    static bool redefinirPorCodigo(const QString &login, const QString &senha, QString *erro = nullptr);
    static int bloqueioMinutos();
    // Falso (com o erro do driver) quando não gravou; o bloqueio só muda quando gravou
    static bool salvarBloqueioMinutos(int minutos, QString *erro = nullptr);
    // O módulo de acesso fala com a API do fabricante pela função dada (ApiHttp::postar na partida)
    using ChamadaDaApi = decltype(OndrelAcesso::Produto::chamarApi);
    static void configurarModuloAcesso(ChamadaDaApi chamarApi);
};
