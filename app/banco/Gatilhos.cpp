/*
 * Brings the triggers stored in the database in line with a requested list. It reads the stored
 * text through LeituraDireta, works out a list of DROP and CREATE commands in memory, and opens a
 * transaction when that list is not empty. Names outside the given prefixes are never dropped.
 */
#include "banco/Gatilhos.h"

#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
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
            *erro = ErroDoBanco::texto(q.lastError()) + QLatin1Char('\n') + (sql.size() > 300 ? sql.left(300) : sql);
        return false;
    };

    // Os gatilhos que o banco tem, lidos direto do SQLite: são centenas de textos longos
    QHash<QString, QString> existentes;
    {
        // The braces end the reader before the commands below change the schema, so its statement
        // is already finalized by then.
        const QString ler = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'");
        LeituraDireta l(db, ler);
        while (l.proxima()) {
            const QString nome = l.texto(0);
            for (const QString &p : prefixos) {
                if (nome.startsWith(p)) {
                    existentes.insert(nome, QString::fromUtf8(l.bytes(1)));
                    break;
                }
            }
        }
        if (l.falhou()) {
            if (erro)
                *erro = l.erro() + QLatin1Char('\n') + ler;
            return false;
        }
    }

    // With A and B stored, and A unchanged, B reworded and C new in the request, the commands are
    // DROP B, CREATE B, CREATE C. A stored D that nobody asks for is dropped at the end.
    QStringList comandos;
    QSet<QString> pedidosPorNome;
    for (const auto &g : pedidos) {
        pedidosPorNome.insert(g.first);
        const auto it = existentes.constFind(g.first);
        // The comparison is exact, so a difference in spacing alone makes the trigger be
        // recreated.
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

    QSqlQuery q(db);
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
