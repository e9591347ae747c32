/*
 * Runs one SQL statement straight on the SQLite C API and hands out its cells. The constructors
 * all lead to preparar, which leaves m_consulta null when there is nothing to run; ligar, proxima
 * and falhou test that pointer. Callers bind, call proxima until it returns false, then ask falhou
 * whether that was the end or an error. Cells may be read only while proxima has just returned
 * true.
 */
#include "banco/LeituraDireta.h"

#include "banco/ErroDoBanco.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

sqlite3 *LeituraDireta::conexao(const QSqlDatabase &db)
{
    // O driver QSQLITE expõe o seu sqlite3 como "sqlite3*"
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The handle arrives as a QVariant, so its type name is checked before the stored bytes are
    // read as a pointer.
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

LeituraDireta::LeituraDireta(const QString &sql, std::initializer_list<qint64> valores)
{
    // The false keeps Qt from opening a closed connection here; conexao then returns null and
    // preparar records the error.
    preparar(conexao(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)), sql, valores);
}

LeituraDireta::LeituraDireta(const QSqlDatabase &db, const QString &sql, std::initializer_list<qint64> valores)
{
    preparar(conexao(db), sql, valores);
}

LeituraDireta::LeituraDireta(sqlite3 *db, const QString &sql, std::initializer_list<qint64> valores)
{
    preparar(db, sql, valores);
}

namespace {

// Disco cheio, banco ocupado...: a frase de sempre; o resto como o SQLite disse
QString textoDoSqlite(sqlite3 *db)
{
    const QString texto = QString::fromUtf8(sqlite3_errmsg(db));
    const QString frase = ErroDoBanco::frase(ErroDoBanco::tipoDoTexto(texto));
    return frase.isEmpty() ? texto : frase;
}

} // namespace

void LeituraDireta::preparar(sqlite3 *db, const QString &sql, std::initializer_list<qint64> valores)
{
    if (!db) {
        m_erro = QStringLiteral("o banco de dados não está aberto");
        return;
    }
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(db, texto.constData(), int(texto.size()), &m_consulta, nullptr) != SQLITE_OK) {
        // The message belongs to the connection and later calls may replace it, so it is read
        // before the finalize.
        m_erro = textoDoSqlite(db);
        sqlite3_finalize(m_consulta);
        m_consulta = nullptr;
        return;
    }
    int i = 0;
    for (const qint64 v : valores)
        ligar(++i, v);
}

LeituraDireta::~LeituraDireta() { sqlite3_finalize(m_consulta); }

// Sets m_falhou, which makes proxima refuse to step. A statement with a failed bind therefore
// never runs with a parameter missing.
void LeituraDireta::anotarErro()
{
    m_falhou = true;
    if (m_consulta)
        m_erro = textoDoSqlite(sqlite3_db_handle(m_consulta));
}

void LeituraDireta::ligar(int i, const QString &valor)
{
    if (!m_consulta)
        return;
    const QByteArray b = valor.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, needed because b dies when this method returns.
    if (sqlite3_bind_text(m_consulta, i, b.constData(), int(b.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        anotarErro();
}

void LeituraDireta::ligar(int i, qint64 valor)
{
    if (m_consulta && sqlite3_bind_int64(m_consulta, i, valor) != SQLITE_OK)
        anotarErro();
}

bool LeituraDireta::proxima()
{
    if (!m_consulta || m_falhou)
        return false;
    // Stop at the first false: stepping a statement that reached SQLITE_DONE makes SQLite start it
    // over.
    const int r = sqlite3_step(m_consulta);
    if (r == SQLITE_ROW)
        return true;
    if (r != SQLITE_DONE)
        anotarErro();
    return false;
}

QString LeituraDireta::texto(int coluna) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_consulta, coluna));
    if (!p)
        return QString();
    // The size is asked after the text, because fetching the text may convert the cell and change
    // its length.
    const int n = sqlite3_column_bytes(m_consulta, coluna);
    if (n == 0)
        return QStringLiteral("");
    // O decodificador do Qt já passa o trecho ASCII de bloco em bloco: conferir antes byte a byte custava mais
    return QString::fromUtf8(p, n);
}

QString LeituraDireta::textoRepetido(int coluna)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_consulta, coluna));
    if (!t)
        return QString();
    const int n = sqlite3_column_bytes(m_consulta, coluna);
    // Compares raw bytes with the values already seen, so a hit skips the UTF-8 decoding. The
    // search is linear, hence the limit of 64 below; later new values are still returned, just not
    // remembered.
    for (const auto &par : m_repetidos)
        if (par.first.size() == n && std::memcmp(par.first.constData(), t, size_t(n)) == 0)
            return par.second;
    QString s = texto(coluna);
    if (m_repetidos.size() < 64)
        m_repetidos.emplace_back(QByteArray(t, n), s);
    return s;
}

QByteArrayView LeituraDireta::bytes(int coluna) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_consulta, coluna));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_consulta, coluna)) : QByteArrayView();
}

qint64 LeituraDireta::inteiro(int coluna) const { return sqlite3_column_int64(m_consulta, coluna); }

double LeituraDireta::numero(int coluna) const { return sqlite3_column_double(m_consulta, coluna); }

// Ask this before reading the cell in another type: after a conversion SQLite no longer guarantees
// the reported type. It is also how to tell NULL from a real zero, since inteiro and numero give 0
// for both.
bool LeituraDireta::nulo(int coluna) const { return sqlite3_column_type(m_consulta, coluna) == SQLITE_NULL; }
