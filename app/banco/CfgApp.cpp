#include "banco/CfgApp.h"

#include <QSqlQuery>
#include <QVariant>

QString CfgApp::valor(const QString &chave, const QString &padrao)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = ? LIMIT 1"));
    q.addBindValue(chave);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return padrao;
}

void CfgApp::salvar(const QString &chave, const QString &valor)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES (?, ?) "
                             "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"));
    q.addBindValue(chave);
    q.addBindValue(valor);
    q.exec();
}

QString CfgApp::tema() { return valor(QStringLiteral("tema"), QString()); }

void CfgApp::salvarTema(const QString &nome) { salvar(QStringLiteral("tema"), nome); }
