#include "banco/Desenho.h"

#include "banco/LeituraDireta.h"

namespace Desenho {

Objetos lerObjetos(const QSqlDatabase &db)
{
    Objetos o;
    LeituraDireta q(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')"));
    while (q.proxima()) {
        const QByteArrayView tipo = q.bytes(0);
        QSet<QString> *destino = tipo == "table" ? &o.tabelas : tipo == "index" ? &o.indices : nullptr;
        if (destino)
            destino->insert(q.texto(1));
    }
    o.ok = !q.falhou();
    if (!o.ok) {
        o.erro = q.erro();
        o.tabelas.clear();
        o.indices.clear();
    }
    return o;
}

bool lerColunas(const QSqlDatabase &db, const QStringList &tabelas, QHash<QString, QList<Coluna>> *colunas, QString *erro)
{
    // Um PRAGMA por tabela direto no SQLite custa a metade do pragma_table_info(?) preparado uma
    // vez (que prepara o mesmo PRAGMA por dentro, a cada tabela)
    for (const QString &t : tabelas) {
        QString nome = t;
        LeituraDireta q(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(nome.replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        QList<Coluna> lista;
        while (q.proxima())
            lista.append(Coluna{q.texto(1), q.texto(2), q.inteiro(5) > 0});
        if (q.falhou()) {
            if (erro)
                *erro = q.erro();
            return false;
        }
        if (!lista.isEmpty())
            colunas->insert(t, lista);
    }
    return true;
}

} // namespace Desenho
