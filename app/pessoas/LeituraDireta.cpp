/*
 * Reads a query forward through the SQLite handle that Qt's default connection already holds,
 * copying cells straight into Qt types. The use runs in one order: construct with the SQL, bind
 * the parameters, then call proxima() and read cells while it returns true. A failed preparation
 * leaves the statement null, and a failed bind or step sets m_falhou.
 */
#include "pessoas/LeituraDireta.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

// O sqlite3 por trás da conexão padrão do Qt (o driver QSQLITE o expõe como "sqlite3*")
sqlite3 *conexao()
{
    // The false keeps Qt from opening the connection as a side effect of asking for it.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the pointer itself, so its data is the address of a sqlite3*; the type
    // name checked above is what makes this cast valid.
    return *static_cast<sqlite3 *const *>(h.constData());
}

} // namespace

LeituraDireta::LeituraDireta(const QString &sql)
{
    sqlite3 *db = conexao();
    if (!db)
        return;
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(db, texto.constData(), int(texto.size()), &m_consulta, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_consulta);
        m_consulta = nullptr;
    }
}

// Finalizing a null statement does nothing, so a failed preparation needs no check here.
LeituraDireta::~LeituraDireta() { sqlite3_finalize(m_consulta); }

void LeituraDireta::ligar(int i, const QString &valor)
{
    if (!m_consulta)
        return;
    const QByteArray b = valor.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `b` dies when this
    // method returns. The length is in UTF-8 bytes, not in characters.
    if (sqlite3_bind_text(m_consulta, i, b.constData(), int(b.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_falhou = true;
}

void LeituraDireta::ligar(int i, qint64 valor)
{
    if (m_consulta && sqlite3_bind_int64(m_consulta, i, valor) != SQLITE_OK)
        m_falhou = true;
}

bool LeituraDireta::proxima()
{
    // A failed bind stops the reading here; otherwise the query would run with that parameter as
    // NULL.
    if (!m_consulta || m_falhou)
        return false;
    const int r = sqlite3_step(m_consulta);
    if (r == SQLITE_ROW)
        return true;
    if (r != SQLITE_DONE)
        m_falhou = true;
    return false;
}

QString LeituraDireta::texto(int coluna) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_consulta, coluna));
    if (!p)
        return QString();
    // Asked only after sqlite3_column_text(), which may convert the cell and so change its length.
    // A NULL cell has already returned a null QString, while an empty one gives a non-null empty
    // QString.
    const int n = sqlite3_column_bytes(m_consulta, coluna);
    if (n == 0)
        return QStringLiteral("");
    // O texto só ASCII (quase tudo: documentos, telefones, e-mails) vai pelo caminho curto do Latin-1
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return QString::fromUtf8(p, n);
    return QString::fromLatin1(p, n);
}

// Columns count from 0, unlike the parameters of ligar(). The value is 32 bits wide and a NULL
// cell reads as 0.
int LeituraDireta::inteiro(int coluna) const { return sqlite3_column_int(m_consulta, coluna); }

QByteArrayView LeituraDireta::bytes(int coluna) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_consulta, coluna));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_consulta, coluna)) : QByteArrayView();
}
