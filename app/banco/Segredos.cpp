/*
 * Seals secrets under a key held outside the database and blanks the secret columns of a database
 * or of a copy of it. Sealing, opening and forgetting share one lazily built key object, and the
 * prefix tells sealed text from plain values. Cleaning a copy opens its own connection and then
 * runs the same cleaning as for a live one.
 */
#include "banco/Segredos.h"

#include "banco/ChaveLocal.h"
#include "banco/ErroDoBanco.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace Segredos {

namespace {

// These names are joined straight into the SQL in limpar, so they must stay program constants.
const char *const kColunas[] = {"token_api", "backup_chave_dados"};

bool rodar(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// A chave deste computador, fora do banco
constexpr char kPrefixo[] = "sl1:";

ChaveLocal &chaveLocal()
{
    static ChaveLocal chave(QStringLiteral("segredos@"), QStringLiteral("segredos/chave_local/"), QStringLiteral("Segredos"));
    return chave;
}

} // namespace

QString selar(const QByteArray &segredo) { return chaveLocal().selar(segredo, kPrefixo); }

// Text without the prefix never reaches the key and gives an empty result.
QByteArray abrir(const QString &selado) { return ehSelado(selado) ? chaveLocal().abrir(selado, kPrefixo) : QByteArray(); }

bool ehSelado(const QString &guardado) { return guardado.trimmed().startsWith(QLatin1String(kPrefixo)); }

void esquecerChaveDoComputador() { chaveLocal().esquecer(); }

bool limpar(QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    // Must come before the UPDATE, since it only affects content overwritten afterwards; it stays
    // on for this connection.
    if (!rodar(q, QStringLiteral("PRAGMA secure_delete = ON"), erro))
        return false;
    // Um esquema antigo pode não ter as colunas (nem a tabela): o que não existe fica de fora
    if (!rodar(q, QStringLiteral("PRAGMA table_info(meu_cadastro)"), erro))
        return false;
    QStringList existentes;
    // Column 1 of table_info is the column name; a missing table gives no rows, so limpar ends in
    // success without an UPDATE.
    while (q.next())
        existentes << q.value(1).toString();
    QStringList atribuicoes;
    QStringList preenchidas;
    for (const char *coluna : kColunas) {
        if (!existentes.contains(QLatin1String(coluna)))
            continue;
        atribuicoes << QLatin1String(coluna) + QStringLiteral(" = ''");
        // Rows already blank are not rewritten. With only token_api present, the result is UPDATE
        // meu_cadastro SET token_api = '' WHERE token_api <> ''.
        preenchidas << QLatin1String(coluna) + QStringLiteral(" <> ''");
    }
    if (atribuicoes.isEmpty())
        return true;
    return rodar(q,
                 QStringLiteral("UPDATE meu_cadastro SET %1 WHERE %2")
                     .arg(atribuicoes.join(QStringLiteral(", ")), preenchidas.join(QStringLiteral(" OR "))),
                 erro);
}

bool limparCopia(const QString &caminho, QString *erro)
{
    const QString nome = QStringLiteral("segredos_da_copia");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        if (!db.open()) {
            if (erro)
                *erro = ErroDoBanco::texto(db.lastError());
        } else {
            QSqlQuery q(db);
            // The journal mode has to change before limpar writes; if that fails, nothing is
            // blanked.
            ok = rodar(q, QStringLiteral("PRAGMA journal_mode = MEMORY"), erro) && limpar(db, erro);
            q.finish();
            db.close();
        }
    }
    // The inner block has already destroyed the query and the handle, because Qt requires that
    // none remain when a connection is removed.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

} // namespace Segredos
