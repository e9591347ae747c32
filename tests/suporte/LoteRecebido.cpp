/*
 * Builds a batch of changes as JSON and, apart from that, reads and seeds the database for
 * synchronization tests. The constructor fills the batch header, each builder method appends one
 * change and returns the object for chaining, and json() joins the two parts. The static methods
 * use no batch: one turns the tables into comparable text and the other records a local change.
 */
#include "LoteRecebido.h"

#include "BancoTeste.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

LoteRecebido::LoteRecebido(int computador, const QString &nome)
{
    m_lote.insert(QStringLiteral("formato"), 1);
    m_lote.insert(QStringLiteral("computador"), computador);
    if (!nome.isEmpty())
        m_lote.insert(QStringLiteral("nome"), nome);
    // The id is fixed, so two batches built in one test carry the same lote_id.
    m_lote.insert(QStringLiteral("lote_id"), QStringLiteral("lote-de-teste"));
}

namespace {
// Invalid JSON, or a root that is not an object, gives an empty object and no error.
QJsonObject objetoDe(const QString &texto) { return QJsonDocument::fromJson(texto.toUtf8()).object(); }

QJsonObject comum(const QString &tabela, const char *o, qint64 base)
{
    QJsonObject m;
    m.insert(QStringLiteral("t"), tabela);
    m.insert(QStringLiteral("o"), QLatin1String(o));
    // Zero is a real value: the builders' default still writes "b": 0.
    if (base >= 0)
        m.insert(QStringLiteral("b"), base);
    return m;
}
} // namespace

LoteRecebido &LoteRecebido::inclusao(const QString &tabela, const QString &c, qint64 base)
{
    QJsonObject m = comum(tabela, "i", base);
    const QJsonObject colunas = objetoDe(c);
    // The key is taken from the columns: {"id": 7, "nome": "X"} gives k {"id": 7}. Without an id
    // there, k comes out empty.
    m.insert(QStringLiteral("k"), QJsonObject{{QStringLiteral("id"), colunas.value(QStringLiteral("id"))}});
    m.insert(QStringLiteral("c"), colunas);
    return mudanca(m);
}

LoteRecebido &LoteRecebido::alteracao(const QString &tabela, qint64 id, const QString &c, qint64 base)
{
    QJsonObject m = comum(tabela, "u", base);
    m.insert(QStringLiteral("k"), QJsonObject{{QStringLiteral("id"), id}});
    m.insert(QStringLiteral("c"), objetoDe(c));
    return mudanca(m);
}

LoteRecebido &LoteRecebido::exclusao(const QString &tabela, qint64 id, qint64 base)
{
    QJsonObject m = comum(tabela, "d", base);
    m.insert(QStringLiteral("k"), QJsonObject{{QStringLiteral("id"), id}});
    return mudanca(m);
}

LoteRecebido &LoteRecebido::mudanca(const QJsonObject &m)
{
    m_mudancas.append(m);
    return *this;
}

QByteArray LoteRecebido::json() const
{
    // Works on a copy, so json() can be called again after more changes are added.
    QJsonObject lote = m_lote;
    lote.insert(QStringLiteral("mudancas"), m_mudancas);
    return QJsonDocument(lote).toJson(QJsonDocument::Compact);
}

QString LoteRecebido::retrato()
{
    QStringList tabelas;
    {
        // Sorting by name keeps the table order stable between two snapshots.
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (q.next())
            tabelas << q.value(0).toString();
    }
    QString texto;
    for (const QString &t : std::as_const(tabelas)) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // A table that cannot be read is marked with "?" and the snapshot goes on.
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(t))) {
            texto += t + QStringLiteral(": ?\n");
            continue;
        }
        texto += t + QStringLiteral(":\n");
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i)
                valores << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            texto += valores.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return texto;
}

void LoteRecebido::mudancaLocal(const QString &tabela, qint64 id, const QString &operacao, const QString &mudaram,
                                const QString &lote, qint64 seq, qint64 base, const QString &criadaEm)
{
    const QString quando = criadaEm.isEmpty()
                               ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                               : criadaEm;
    // The key is stored as JSON text: id 7 becomes {"id":7}.
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, criada_em, "
                                    "lote_id, base_seq) VALUES (?, json_object('id', ?), ?, '', ?, ?, ?, ?)"),
                     {tabela, id, operacao, mudaram, quando, lote, base});
    // An empty lote leaves the change unpacked, with no row in sync_lotes_enviados.
    if (!lote.isEmpty())
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES (?, ?, ?)"),
                         {lote, seq, quando});
}
