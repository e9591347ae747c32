#include "rede/SyncArquivos.h"

#include <QSqlError>
#include <QSqlQuery>

bool SyncArquivos::preparar(QString *erro)
{
    // As duas tabelas vêm da passada do esquema; aqui a troca só confere que pode usá-las
    QSqlQuery q;
    for (const char *sql : {"SELECT COUNT(*) FROM sync_arquivos_ok", "SELECT COUNT(*) FROM sync_arquivos_espera"}) {
        if (!q.exec(QLatin1String(sql))) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    return true;
}
