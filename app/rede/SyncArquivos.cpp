#include "rede/SyncArquivos.h"

#include <QSqlError>
#include <QSqlQuery>

bool SyncArquivos::preparar(QString *erro)
{
    QSqlQuery q;
    for (const char *sql : {"CREATE TABLE IF NOT EXISTS sync_arquivos_ok (chave CHAR(64) PRIMARY KEY, em DATETIME DEFAULT '')",
                            "CREATE TABLE IF NOT EXISTS sync_arquivos_espera (chave CHAR(64) PRIMARY KEY, ate DATETIME DEFAULT '')"}) {
        if (!q.exec(QLatin1String(sql))) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    return true;
}
