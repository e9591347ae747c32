/*
 * Reads celular and email from the lowest-id row of meu_cadastro; both stay empty on no row or a
 * failed query.
 */
#include "avisos/AvisosContato.h"

#include <QSqlQuery>
#include <QVariant>

AvisosContato::Contato AvisosContato::daImobiliaria()
{
    Contato c;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT celular, email FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        c.celular = q.value(0).toString();
        c.email = q.value(1).toString();
    }
    return c;
}
