#include "banco/Gatilhos.h"

#include "banco/Transacao.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Gatilhos {

bool sincronizar(QSqlDatabase &db, const QStringList &prefixos, const Lista &pedidos, QString *erro)
{
    auto falhar = [erro](const QSqlQuery &q, const QString &sql) {
        if (erro)
            *erro = q.lastError().text() + QLatin1Char('\n') + (sql.size() > 300 ? sql.left(300) : sql);
        return false;
    };

    QHash<QString, QString> existentes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString ler = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'");
    if (!q.exec(ler))
        return falhar(q, ler);
    while (q.next()) {
        const QString nome = q.value(0).toString();
        for (const QString &p : prefixos) {
            if (nome.startsWith(p)) {
                existentes.insert(nome, q.value(1).toString());
                break;
            }
        }
    }
    q.finish();

    QStringList comandos;
    QSet<QString> pedidosPorNome;
    for (const auto &g : pedidos) {
        pedidosPorNome.insert(g.first);
        const auto it = existentes.constFind(g.first);
        if (it != existentes.constEnd() && *it == g.second)
            continue;
        if (it != existentes.constEnd())
            comandos << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(g.first);
        comandos << g.second;
    }
    for (auto it = existentes.constBegin(); it != existentes.constEnd(); ++it)
        if (!pedidosPorNome.contains(it.key()))
            comandos << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(it.key());
    if (comandos.isEmpty())
        return true;

    Transacao tr(db);
    if (!tr.ok()) {
        if (erro)
            *erro = tr.erro();
        return false;
    }
    for (const QString &sql : comandos)
        if (!q.exec(sql))
            return falhar(q, sql);
    if (!tr.confirmar()) {
        if (erro)
            *erro = tr.erro();
        return false;
    }
    return true;
}

} // namespace Gatilhos
