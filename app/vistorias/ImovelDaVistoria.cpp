/*
 * Looks up a contract's id_imovel with a bound query; a NULL column also comes out as 0.
 */
#include "vistorias/ImovelDaVistoria.h"

#include <QSqlQuery>
#include <QVariant>

int ImovelDaVistoria::doContrato(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}
