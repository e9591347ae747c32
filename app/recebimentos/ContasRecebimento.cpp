/*
 * Reads and writes the receiving accounts of each group, keeping one active account marked as the
 * default whenever a group has active ones. Reads go through lerConta, which turns a row into a
 * Conta, and a record with id 0 stands for no account. The writes check the user's level first and
 * hand any refusal or database error back through the optional erro. Saving and switching an
 * account on or off also repair the group's default mark, in the same transaction as the change
 * itself.
 */
#include "recebimentos/ContasRecebimento.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "usuarios/Usuarios.h"

#include "comum/pix/OndrelPix.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Fields are fetched by column name, so the queries that end here select every column and their
// order does not matter. The query must already stand on a valid row.
ContasRecebimento::Conta lerConta(const QSqlQuery &q)
{
    ContasRecebimento::Conta c;
    c.id = q.value(QStringLiteral("id")).toInt();
    c.idGrupo = q.value(QStringLiteral("id_grupo")).toInt();
    c.nome = q.value(QStringLiteral("nome")).toString();
    c.tipo = q.value(QStringLiteral("tipo")).toString();
    c.banco = q.value(QStringLiteral("banco")).toString();
    c.pixTipo = q.value(QStringLiteral("pix_tipo")).toString();
    c.pixChave = q.value(QStringLiteral("pix_chave")).toString();
    c.recebedor = q.value(QStringLiteral("recebedor")).toString();
    c.cidade = q.value(QStringLiteral("cidade")).toString();
    c.contaServidor = q.value(QStringLiteral("conta_servidor")).toString();
    // Only a stored 1 counts as true; null or another number reads as false.
    c.padrao = q.value(QStringLiteral("padrao")).toInt() == 1;
    c.ativo = q.value(QStringLiteral("ativo")).toInt() == 1;
    return c;
}

// Values are bound by position, so the list must follow the order of the question marks in the
// SQL. A failed query and an empty result both give the default record, which callers recognise by
// id < 1.
ContasRecebimento::Conta umaConta(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return ContasRecebimento::Conta();
    return lerConta(q);
}

// A chave como as pessoas a leem: o CPF e o CNPJ (também o alfanumérico) com pontos, barra e traço
QString chaveFormatada(const QString &tipo, const QString &chave)
{
    // Only a key of exactly 11 characters is cut up: 12345678901 becomes 123.456.789-01. Other
    // lengths fall through and are shown as stored, and so are the other key types.
    if (tipo == QLatin1String("cpf") && chave.size() == 11)
        return chave.mid(0, 3) + QLatin1Char('.') + chave.mid(3, 3) + QLatin1Char('.') + chave.mid(6, 3)
               + QLatin1Char('-') + chave.mid(9, 2);
    // Cuts at 2, 5, 8 and 12: 12345678000195 becomes 12.345.678/0001-95.
    if (tipo == QLatin1String("cnpj") && chave.size() == 14)
        return chave.mid(0, 2) + QLatin1Char('.') + chave.mid(2, 3) + QLatin1Char('.') + chave.mid(5, 3)
               + QLatin1Char('/') + chave.mid(8, 4) + QLatin1Char('-') + chave.mid(12, 2);
    return chave;
}

} // namespace

ContasRecebimento::Conta ContasRecebimento::padrao(int idGrupo)
{
    // Sorting by padrao descending puts the marked row before the unmarked ones, and id breaks the
    // tie, so a group with active accounts still gets one when no mark is set.
    return umaConta(QStringLiteral("SELECT * FROM contas_recebimento WHERE id_grupo = ? AND ativo = 1 "
                                   "ORDER BY padrao DESC, id LIMIT 1"),
                    {idGrupo});
}

ContasRecebimento::Conta ContasRecebimento::porId(int id)
{
    return umaConta(QStringLiteral("SELECT * FROM contas_recebimento WHERE id = ?"), {id});
}

QList<ContasRecebimento::Conta> ContasRecebimento::listar(int idGrupo, bool soAtivas)
{
    QList<Conta> contas;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The %1 takes only one of two fixed pieces of SQL; the group goes in as a bound value.
    q.prepare(QStringLiteral("SELECT * FROM contas_recebimento WHERE id_grupo = ?%1 ORDER BY padrao DESC, id")
                  .arg(soAtivas ? QStringLiteral(" AND ativo = 1") : QString()));
    q.addBindValue(idGrupo);
    if (!q.exec())
        return contas;
    while (q.next())
        contas.append(lerConta(q));
    return contas;
}

QString ContasRecebimento::nomeDoTipo(const QString &tipo)
{
    if (tipo == QLatin1String("caixa"))
        return QStringLiteral("Caixa (sem PIX)");
    if (tipo == QLatin1String("automatica"))
        return QStringLiteral("PIX com baixa automática");
    // An empty or unknown code also ends here, which agrees with the dialog, where an account
    // without a type starts as 'pix'.
    return QStringLiteral("PIX simples");
}

QStringList ContasRecebimento::tipos()
{
    return {QStringLiteral("pix"), QStringLiteral("automatica"), QStringLiteral("caixa")};
}

QString ContasRecebimento::descrever(const Conta &conta)
{
    // Callers can pass the result of padrao() straight in, because the empty record gets a
    // sentence of its own.
    if (conta.id < 1)
        return QStringLiteral("nenhuma conta: as cobranças vão sem PIX");
    const QString tipo = nomeDoTipo(conta.tipo);
    // An account named Principal of type 'pix' gives "Principal (PIX simples)"; without a name,
    // only the type is shown. The key follows after a dot, except for 'caixa' or when there is no
    // key.
    QString texto = conta.nome.isEmpty() ? tipo : conta.nome + QStringLiteral(" (") + tipo + QLatin1Char(')');
    if (conta.tipo != QLatin1String("caixa") && !conta.pixChave.isEmpty())
        texto += QStringLiteral(" · ") + OndrelPix::nomeDoTipo(OndrelPix::tipoDoCodigo(conta.pixTipo))
                 + QLatin1Char(' ') + chaveFormatada(conta.pixTipo, conta.pixChave);
    return texto;
}

namespace {
const QString kContaSumiu = QStringLiteral("A conta não existe mais (foi apagada, talvez em outro computador da rede).");
} // namespace

bool ContasRecebimento::salvar(Conta &conta, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, erro))
        return false;
    const bool caixa = conta.tipo == QLatin1String("caixa");
    // The key is dropped here too, whatever the caller sent, so a 'caixa' row never stores one
    // through this method.
    const QString pixTipo = caixa ? QString() : conta.pixTipo;
    const QString pixChave = caixa ? QString() : conta.pixChave;
    // A conta e a marca de padrão do grupo vão juntas: o grupo nunca fica com contas ativas e nenhuma padrão
    Transacao t;
    // Returns before confirmar() skip the commit, so the account and the default mark are stored
    // together or not at all.
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    QSqlQuery q;
    if (conta.id < 1) {
        QString erroId;
        const qint64 novo = DbLocal::novoId(QStringLiteral("contas_recebimento"), &erroId);
        if (novo < 1) {
            if (erro)
                *erro = erroId;
            return false;
        }
        // A new row always enters unmarked; the check further down gives it the mark if the group
        // has no active default.
        q.prepare(QStringLiteral("INSERT INTO contas_recebimento (id, nome, tipo, banco, pix_tipo, pix_chave, recebedor, "
                                 "cidade, id_grupo, padrao, ativo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1)"));
        q.addBindValue(novo);
        q.addBindValue(conta.nome.trimmed());
        q.addBindValue(conta.tipo);
        q.addBindValue(conta.banco.trimmed());
        q.addBindValue(pixTipo);
        q.addBindValue(pixChave);
        q.addBindValue(conta.recebedor.trimmed());
        q.addBindValue(conta.cidade.trimmed());
        q.addBindValue(conta.idGrupo);
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
        conta.id = int(novo);
        conta.padrao = false;
        conta.ativo = true;
    } else {
        // Group, default mark, active flag and conta_servidor are left out on purpose of this
        // statement's scope: tornarPadrao, alternarAtiva and gravarContaServidor change the last
        // three.
        q.prepare(QStringLiteral("UPDATE contas_recebimento SET nome = ?, tipo = ?, banco = ?, pix_tipo = ?, pix_chave = ?, "
                                 "recebedor = ?, cidade = ? WHERE id = ?"));
        q.addBindValue(conta.nome.trimmed());
        q.addBindValue(conta.tipo);
        q.addBindValue(conta.banco.trimmed());
        q.addBindValue(pixTipo);
        q.addBindValue(pixChave);
        q.addBindValue(conta.recebedor.trimmed());
        q.addBindValue(conta.cidade.trimmed());
        q.addBindValue(conta.id);
        if (!q.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
        // An UPDATE that matches no id still succeeds as a statement, so the row count is what
        // tells that the account is gone.
        if (q.numRowsAffected() < 1) {
            if (erro)
                *erro = kContaSumiu;
            return false;
        }
    }
    // The caller's record receives the same trimmed texts and key that were bound above, so it
    // matches the row.
    conta.nome = conta.nome.trimmed();
    conta.banco = conta.banco.trimmed();
    conta.recebedor = conta.recebedor.trimmed();
    conta.cidade = conta.cidade.trimmed();
    conta.pixTipo = pixTipo;
    conta.pixChave = pixChave;

    // A primeira conta de um grupo (ou a que sobra sem padrão) passa a ser a padrão
    QSqlQuery tem;
    tem.prepare(QStringLiteral("SELECT 1 FROM contas_recebimento WHERE id_grupo = ? AND padrao = 1 AND ativo = 1 LIMIT 1"));
    tem.addBindValue(conta.idGrupo);
    if (!tem.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(tem.lastError());
        return false;
    }
    // With active accounts 4 and 7 and no mark, 4 becomes the default even if 7 is the one being
    // saved. If the group has only inactive accounts, the inner SELECT yields null, no row matches
    // and the statement still succeeds.
    if (!tem.next()) {
        QSqlQuery fixa;
        fixa.prepare(QStringLiteral("UPDATE contas_recebimento SET padrao = 1 WHERE id = (SELECT id FROM contas_recebimento "
                                    "WHERE id_grupo = ? AND ativo = 1 ORDER BY id LIMIT 1)"));
        fixa.addBindValue(conta.idGrupo);
        if (!fixa.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(fixa.lastError());
            return false;
        }
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

bool ContasRecebimento::tornarPadrao(int id, int idGrupo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, erro))
        return false;
    QSqlQuery q;
    // One statement sets and clears the marks, so no transaction is needed. In a group with 3
    // (marked), 5 and 8, choosing 5 leaves 3 with 0, 5 with 1 and 8 with 0.
    q.prepare(QStringLiteral("UPDATE contas_recebimento SET padrao = CASE WHEN id = ? THEN 1 ELSE 0 END WHERE id_grupo = ?"));
    q.addBindValue(id);
    q.addBindValue(idGrupo);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

bool ContasRecebimento::alternarAtiva(int id, QString *erro)
{
    // The account is read before the permission check because its current state decides which
    // level is required, and its group is needed by the repair below.
    const Conta conta = porId(id);
    if (conta.id < 1) {
        if (erro)
            *erro = kContaSumiu;
        return false;
    }
    // Desativar é o botão de excluir; reativar, o de alterar
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), conta.ativo ? 3 : 2, erro))
        return false;
    const int novo = conta.ativo ? 0 : 1;
    // As duas juntas: o grupo não fica com contas ativas e nenhuma padrão por uma falha no meio
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    QSqlQuery q;
    // The new state is bound twice: once as the flag, once to choose the CASE branch. Switching
    // off clears the mark, while switching on keeps whatever was stored.
    q.prepare(QStringLiteral("UPDATE contas_recebimento SET ativo = ?, padrao = CASE WHEN ? = 0 THEN 0 ELSE padrao END "
                             "WHERE id = ?"));
    q.addBindValue(novo);
    q.addBindValue(novo);
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    QSqlQuery fixa;
    // This must run after the update above, since it looks at the new state. Switching off the
    // default 4 while 9 is active moves the mark to 9; switching off the last active account
    // leaves the group without one.
    fixa.prepare(QStringLiteral("UPDATE contas_recebimento SET padrao = 1 WHERE id = (SELECT id FROM contas_recebimento "
                                "WHERE id_grupo = ? AND ativo = 1 ORDER BY id LIMIT 1) AND NOT EXISTS (SELECT 1 FROM "
                                "contas_recebimento WHERE id_grupo = ? AND padrao = 1 AND ativo = 1)"));
    fixa.addBindValue(conta.idGrupo);
    fixa.addBindValue(conta.idGrupo);
    if (!fixa.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(fixa.lastError());
        return false;
    }
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

bool ContasRecebimento::gravarContaServidor(int id, const QString &contaServidor, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = ? WHERE id = ?"));
    // An empty QVariant binds as SQL null, so "not linked" is stored as null and not as an empty
    // text.
    q.addBindValue(contaServidor.isEmpty() ? QVariant() : QVariant(contaServidor));
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("A conta de recebimento não existe mais neste computador.");
        return false;
    }
    return true;
}

QString ContasRecebimento::nomeDoGrupo(int idGrupo)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT nome FROM grupos WHERE id = ?"));
    q.addBindValue(idGrupo);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}
