/*
 * Runs a query and hands out its rows one at a time, straight from a SQLite statement when the
 * default connection exposes one, otherwise through a QSqlQuery. The constructor picks the path,
 * and a non-null m_st tells the other methods which one is in use. Column getters read the current
 * row, so proxima() must have returned true first.
 */
#include "imoveis/LeitorDeLinhas.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

namespace {

sqlite3 *conexaoSqlite()
{
    const QVariant h = QSqlDatabase::database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant stores the sqlite3* itself, so constData() points to that pointer and needs one
    // more dereference.
    return *static_cast<sqlite3 *const *>(h.constData());
}

} // namespace

LeitorDeLinhas::LeitorDeLinhas(const QString &sql, std::initializer_list<qint64> valores)
{
    if (sqlite3 *db = conexaoSqlite()) {
        const QByteArray texto = sql.toUtf8();
        if (sqlite3_prepare_v2(db, texto.constData(), int(texto.size()), &m_st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
            return;
        }
        int i = 0;
        // SQLite numbers parameters from 1, hence the pre-increment: the first value goes to index
        // 1.
        for (qint64 v : valores)
            sqlite3_bind_int64(m_st, ++i, v);
        m_ok = true;
        return;
    }
    m_q = std::make_unique<QSqlQuery>();
    m_q->setForwardOnly(true);
    m_q->prepare(sql);
    for (qint64 v : valores)
        m_q->addBindValue(v);
    m_ok = m_q->exec();
}

LeitorDeLinhas::~LeitorDeLinhas()
{
    if (m_st)
        sqlite3_finalize(m_st);
}

bool LeitorDeLinhas::proxima()
{
    if (!m_ok)
        return false;
    if (m_st) {
        // On this path, ok() after the loop tells a normal end (still true) from a read error
        // (false).
        const int r = sqlite3_step(m_st);
        if (r == SQLITE_ROW)
            return true;
        // Erro no meio: o que foi lido fica, como num QSqlQuery que para de dar linhas
        m_ok = r == SQLITE_DONE;
        return false;
    }
    return m_q->next();
}

qint64 LeitorDeLinhas::inteiro(int coluna) const
{
    return m_st ? sqlite3_column_int64(m_st, coluna) : m_q->value(coluna).toLongLong();
}

double LeitorDeLinhas::numero(int coluna) const
{
    return m_st ? sqlite3_column_double(m_st, coluna) : m_q->value(coluna).toDouble();
}

QString LeitorDeLinhas::texto(int coluna) const
{
    if (!m_st)
        return m_q->value(coluna).toString();
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, coluna));
    // Como o QSqlQuery: NULL vira texto nulo, vazio vira vazio
    if (!t)
        return QString();
    // The byte count is asked for after the text, so it measures the UTF-8 form just produced.
    return QString::fromUtf8(t, sqlite3_column_bytes(m_st, coluna));
}

QString LeitorDeLinhas::textoRepetido(int coluna)
{
    if (!m_st)
        return texto(coluna);
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, coluna));
    if (!t)
        return QString();
    const int n = sqlite3_column_bytes(m_st, coluna);
    // Raw bytes are compared before any decoding, so a repeated value skips the UTF-16 conversion.
    for (const auto &par : m_repetidos)
        if (par.first.size() == n && memcmp(par.first.constData(), t, size_t(n)) == 0)
            return par.second;
    QString s = QString::fromUtf8(t, n);
    // The cap keeps the linear search short; a 65th distinct value is still returned, just not
    // remembered.
    if (m_repetidos.size() < 64)
        m_repetidos.emplace_back(QByteArray(t, n), s);
    return s;
}

bool LeitorDeLinhas::nulo(int coluna) const
{
    return m_st ? sqlite3_column_type(m_st, coluna) == SQLITE_NULL : m_q->value(coluna).isNull();
}
