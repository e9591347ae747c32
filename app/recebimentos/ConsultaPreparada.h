#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace RecebimentosConsultas {

// Preparar um comando que grava no livro ou nas cobranças compila os gatilhos da tabela (a captura da rede,
// o registro de atividades), e isso custava mais que a própria gravação: cada comando da baixa é preparado
// uma vez por conexão. Outra conexão padrão (o banco reaberto) prepara de novo.
inline QSqlQuery &preparada(std::optional<QSqlQuery> &q, const QString &sql)
{
    const QSqlDatabase db = QSqlDatabase::database();
    if (!q || !q->driver() || q->driver() != db.driver() || q->lastQuery() != sql) {
        q.emplace(db);
        q->setForwardOnly(true);
        q->prepare(sql);
    }
    return *q;
}

} // namespace RecebimentosConsultas
