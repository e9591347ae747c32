/*
 * Reads and writes text settings by key in the cfg_app table, over the default database
 * connection. The theme is one such setting, kept under the key "tema".
 */
#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString CfgApp::valor(const QString &chave, const QString &padrao)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = ? LIMIT 1"));
    q.addBindValue(chave);
    if (q.exec() && q.next())
        return q.value(0).toString();
    // A missing row and a failed query both end here; a row holding an empty value has already
    // returned as empty, without the default.
    return padrao;
}

bool CfgApp::salvar(const QString &chave, const QString &valor, QString *erro)
{
    QSqlQuery q;
    if (q.prepare(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES (?, ?) "
                                 "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"))) {
        q.addBindValue(chave);
        q.addBindValue(valor);
        if (q.exec())
            return true;
    }
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

QString CfgApp::tema() { return valor(QStringLiteral("tema"), QString()); }

bool CfgApp::salvarTema(const QString &nome, QString *erro) { return salvar(QStringLiteral("tema"), nome, erro); }
