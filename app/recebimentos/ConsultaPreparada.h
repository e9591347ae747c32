#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace RecebimentosConsultas {

// Preparar um comando que grava no livro ou nas cobranças compila os gatilhos da tabela (a captura da rede,
// o registro de atividades), e isso custava mais que a própria gravação: cada comando da baixa é preparado
// uma vez por conexão. Outra conexão padrão (o banco reaberto) prepara de novo; quem guarda a consulta só
// durante uma busca dispensa essa conferência (ler a conexão padrão a cada comando também custava).
inline QSqlQuery &preparada(std::optional<QSqlQuery> &q, const QString &sql, bool conferirConexao = true)
{
    if (!q || !q->driver() || q->lastQuery() != sql
        || (conferirConexao && q->driver() != QSqlDatabase::database().driver())) {
        q.emplace(QSqlDatabase::database());
        q->setForwardOnly(true);
        q->prepare(sql);
    }
    return *q;
}

} // namespace RecebimentosConsultas
