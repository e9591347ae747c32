#include "banco/Esquema.h"

#include <QSqlError>
#include <QSqlQuery>

const QList<EntradaEsquema> &listaDoEsquema()
{
    static const QList<EntradaEsquema> lista;
    return lista;
}

bool criarEsquema(QSqlDatabase &db, QString *erro)
{
    Q_UNUSED(db);
    Q_UNUSED(erro);
    return true;
}
