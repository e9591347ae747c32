/*
 * Builds INSERT and UPDATE commands for one row from pairs of column and value, on the default
 * connection. Table and column names are checked by conferir against a cached column list before
 * they enter the SQL text, while values travel as bound parameters. gravar chooses between
 * atualizar and inserir by the id. The cache outlives the connection, so esquecerColunas has to be
 * called when the schema or the open database changes.
 */
#include "banco/Linha.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

QHash<QString, QSet<QString>> &colunasLidas()
{
    static QHash<QString, QSet<QString>> c;
    return c;
}

bool nomeSeguro(const QString &nome)
{
    if (nome.isEmpty())
        return false;
    for (const QChar c : nome)
        if (!(c == QLatin1Char('_') || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

// The reference points into the cache. Use it at once, since a later insert may move the entries
// and esquecerColunas destroys them.
const QSet<QString> &colunasDe(const QString &tabela)
{
    auto it = colunasLidas().find(tabela);
    if (it != colunasLidas().end())
        return *it;
    QSet<QString> nomes;
    if (nomeSeguro(tabela)) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
            while (q.next())
                nomes.insert(q.value(1).toString());
    }
    // Tabela sem colunas (inexistente) não fica lembrada: pode ser criada depois
    if (nomes.isEmpty()) {
        static const QSet<QString> vazio;
        return vazio;
    }
    return *colunasLidas().insert(tabela, nomes);
}

bool conferir(const QString &tabela, const Linha::Valores &valores, QString *erro)
{
    // Checked first, because in a missing table any column would fail and the message would blame
    // the column.
    if (colunasDe(tabela).isEmpty()) {
        if (erro)
            *erro = QStringLiteral("a tabela %1 não existe").arg(tabela);
        return false;
    }
    for (const auto &par : valores)
        if (!Linha::temColuna(tabela, par.first)) {
            if (erro)
                *erro = QStringLiteral("coluna inválida (%1.%2)").arg(tabela, par.first);
            return false;
        }
    return true;
}

} // namespace

QString Linha::textoDoRegistroQueSumiu()
{
    return QStringLiteral("Este registro não existe mais: foi apagado (talvez em outro computador da rede) depois de "
                          "aberto aqui.");
}

bool Linha::temColuna(const QString &tabela, const QString &coluna)
{
    // The match is case-sensitive, unlike SQLite's own, so names must be spelled as in the table.
    return colunasDe(tabela).contains(coluna);
}

bool Linha::inserir(const QString &tabela, const Valores &valores, qint64 *id, QString *erro)
{
    if (!conferir(tabela, valores, erro))
        return false;
    qint64 novo = 0;
    // A null id leaves the column out of the INSERT, *id == 0 reserves a new number, and another
    // value is used as given.
    if (id && *id == 0) {
        novo = DbLocal::novoId(tabela);
        if (novo <= 0) {
            if (erro)
                *erro = QStringLiteral("não foi possível reservar um número novo em %1").arg(tabela);
            return false;
        }
    } else if (id) {
        novo = *id;
    }
    QStringList nomes;
    QStringList marcas;
    if (id) {
        nomes << QStringLiteral("id");
        marcas << QStringLiteral("?");
    }
    for (const auto &par : valores) {
        nomes << par.first;
        marcas << QStringLiteral("?");
    }
    QSqlQuery q;
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabela, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))))) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // Binding is positional and follows the order of nomes: with an id and the column nome, the
    // command is (id, nome) VALUES (?, ?), so the id goes first.
    if (id)
        q.addBindValue(novo);
    for (const auto &par : valores)
        q.addBindValue(par.second);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // Written back only after the INSERT succeeded; on failure the caller's *id keeps its earlier
    // value.
    if (id)
        *id = novo;
    return true;
}

bool Linha::atualizar(const QString &tabela, const Valores &valores, const QString &colunaChave, const QVariant &chave,
                      QString *erro)
{
    if (!conferir(tabela, valores, erro))
        return false;
    if (!temColuna(tabela, colunaChave)) {
        if (erro)
            *erro = QStringLiteral("coluna inválida (%1.%2)").arg(tabela, colunaChave);
        return false;
    }
    // With nothing to set the call succeeds without touching the database, so it does not prove
    // that the row exists.
    if (valores.isEmpty())
        return true;
    QStringList sets;
    for (const auto &par : valores)
        sets << par.first + QStringLiteral(" = ?");
    QSqlQuery q;
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(tabela, sets.join(QStringLiteral(", ")), colunaChave))) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    for (const auto &par : valores)
        q.addBindValue(par.second);
    // The key fills the last placeholder, the one in the WHERE, so it is bound after the values.
    q.addBindValue(chave);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    // Nenhuma linha mudou: o registro foi apagado (em outro computador da rede, por exemplo) depois de
    // aberto. Não é gravação: quem chamou não deve escrever mais nada em nome dele.
    if (q.numRowsAffected() < 1) {
        // SQLite counts rows matched by the WHERE even if the new values equal the old, so zero
        // does not mean "nothing to change".
        if (erro)
            *erro = textoDoRegistroQueSumiu();
        return false;
    }
    return true;
}

bool Linha::gravar(const QString &tabela, qint64 *id, const Valores &valores, QString *erro)
{
    // The id pointer must not be null. A negative number is reset to 0 below, which makes inserir
    // reserve a new one.
    if (*id > 0)
        return atualizar(tabela, valores, QStringLiteral("id"), *id, erro);
    *id = 0;
    return inserir(tabela, valores, id, erro);
}

void Linha::esquecerColunas()
{
    colunasLidas().clear();
}
