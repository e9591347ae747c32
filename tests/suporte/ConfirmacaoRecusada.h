#pragma once

#include "BancoTeste.h"

#include <QString>

// Faz o COMMIT da conexão padrão falhar: cada escrita na tabela dada deixa uma chave estrangeira adiada
// quebrada, que o SQLite só confere ao confirmar a transação (as escritas em si passam). Serve para o que
// grava e depois confia no commit sem conferir.
//
//     QVERIFY(ConfirmacaoRecusada::ligar(QStringLiteral("anuncios")));
//     ... a operação grava, o COMMIT falha, a transação volta ...
//     QVERIFY(ConfirmacaoRecusada::desligar(QStringLiteral("anuncios")));
namespace ConfirmacaoRecusada {

inline bool ligar(const QString &tabela)
{
    if (!BancoTeste::exec(QStringLiteral("PRAGMA foreign_keys = ON"))
        || !BancoTeste::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS teste_pai (id INTEGER PRIMARY KEY)"))
        || !BancoTeste::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS teste_filho (id_pai INTEGER REFERENCES teste_pai(id) "
                                            "DEFERRABLE INITIALLY DEFERRED)")))
        return false;
    for (const char *evento : {"INSERT", "UPDATE", "DELETE"})
        if (!BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_nao_confirma_%1_%2 AFTER %2 ON %1 BEGIN "
                                             "INSERT INTO teste_filho (id_pai) VALUES (-1); END")
                                  .arg(tabela, QLatin1String(evento))))
            return false;
    return true;
}

inline bool desligar(const QString &tabela)
{
    for (const char *evento : {"INSERT", "UPDATE", "DELETE"})
        if (!BancoTeste::exec(QStringLiteral("DROP TRIGGER IF EXISTS teste_nao_confirma_%1_%2").arg(tabela, QLatin1String(evento))))
            return false;
    return BancoTeste::exec(QStringLiteral("DELETE FROM teste_filho")) && BancoTeste::exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

} // namespace ConfirmacaoRecusada
