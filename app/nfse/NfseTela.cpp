/*
 * Runs two read-only queries for the notes screen; a failed query gives the same empty list or
 * string as one that finds no rows.
 */
#include "nfse/NfseTela.h"

#include <QSqlQuery>
#include <QVariant>

namespace Nfse {

QList<QPair<int, QString>> condominiosAtivos()
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id, nome FROM grupos WHERE tipo = 'condominio' AND ativo = 1 ORDER BY nome")))
        return lista;
    while (q.next())
        lista.append({q.value(0).toInt(), q.value(1).toString()});
    return lista;
}

QString cepDoEmitente(int grupoEmissor)
{
    QSqlQuery q;
    if (grupoEmissor < -10) {
        q.prepare(QStringLiteral("SELECT cep FROM pessoas WHERE id = ?"));
        // Undoes the owner coding -id - 10: -15 becomes person 5, while -10 to 0 falls to
        // meu_cadastro below.
        q.addBindValue(-grupoEmissor - 10);
    } else if (grupoEmissor <= 0) {
        q.prepare(QStringLiteral("SELECT cep FROM meu_cadastro ORDER BY id LIMIT 1"));
    } else {
        q.prepare(QStringLiteral("SELECT cep FROM grupos WHERE id = ?"));
        q.addBindValue(grupoEmissor);
    }
    return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace Nfse
