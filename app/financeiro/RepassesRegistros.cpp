/*
 * Records, undoes and guards the monthly payouts to owners, together with the discounts taken from
 * them. Each of the four writing methods checks the user's level, opens a Transacao, changes its
 * own table, has ContasPagar::acompanharRepasses bring the contract's accounts up to date and
 * confirms last, so a failed step returns before the confirmation. A row in repasses is also the
 * lock on the discounts of that month and contract: to change them, the order is desfazer, edit,
 * marcarRepassado again. Refusals come back as false, with the reason in erro.
 */
#include "financeiro/Repasses.h"

#include "financeiro/RepassesApoio.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "financeiro/ContasPagar.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Local time in year-first order, so the stored texts sort in time order.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The fixed false lets a caller refuse and explain in a single return; erro may be null, and then
// the text is dropped.
bool falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return false;
}

// A frase de uma gravação recusada pelo banco: o começo diz o que não foi feito, o banco diz por quê
QString doBanco(const QString &inicio, const QString &textoDoBanco)
{
    // Trimmed first, so a reason made only of blanks counts as none: the sentence then ends in a
    // full stop instead of a colon with nothing after it.
    const QString motivo = textoDoBanco.trimmed();
    return motivo.isEmpty() ? inicio + QStringLiteral(".") : inicio + QStringLiteral(":\n") + motivo;
}

// O mês seguinte ao "yyyy-MM" dado
QString proximoMes(const QString &competencia)
{
    // Adding the month to a date, not to the text, carries the year: "2024-12" gives "2025-01".
    return Lancamentos::inicioDaCompetencia(competencia).addMonths(1).toString(QStringLiteral("yyyy-MM"));
}

// Empty means the code is not in the list. adicionarDesconto uses that to recognise an unknown
// type, and nomeDaForma to fall back on the code.
QString rotulo(const QList<QPair<QString, QString>> &lista, const QString &codigo)
{
    for (const auto &par : lista)
        if (par.first == codigo)
            return par.second;
    return QString();
}

} // namespace

// O repasse e a conta do repasse com a mesma chave mudam juntos, numa transação (ponto de salvamento
// quando quem chama já tem uma, como o pagar das contas a pagar): ou os dois, ou nenhum.
bool Repasses::marcarRepassado(const QString &competencia, const Linha &linha, const QDate &data, const QString &forma,
                               const QString &observacao, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("repasses"), 2, erro))
        return false;
    if (linha.id_pessoa <= 0)
        return falhar(erro, QStringLiteral("O imóvel não tem proprietário cadastrado (Imóveis → Proprietários)."));
    // Checked before anything is written because proximoMes, further down, does its date
    // arithmetic on this same month.
    if (!Lancamentos::inicioDaCompetencia(competencia).isValid())
        return falhar(erro, QStringLiteral("O mês do repasse não é válido."));
    if (linha.id_contrato <= 0)
        return falhar(erro, QStringLiteral("O repasse não tem contrato."));
    if (!data.isValid())
        return falhar(erro, QStringLiteral("Informe a data do repasse."));
    // Um líquido de zero ou menos também se grava (a taxa de intermediação do 1º aluguel pequeno, um desconto
    // maior que o mês): o mês fica registrado com o que o proprietário deve, e a taxa, cobrada
    if (!std::isfinite(linha.valor))
        return falhar(erro, QStringLiteral("O líquido do repasse não é um valor válido."));

    // The duplicate check, the new row and the change to the account all run inside this
    // transaction. Any return before confirmar leaves without confirming them.
    Transacao t;
    if (!t.ok())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o repasse"), t.erro()));

    QSqlQuery q;
    // Month, contract and person together identify a payout, so two owners of the same property
    // are marked one by one and neither blocks the other.
    q.prepare(QStringLiteral("SELECT repassado_em FROM repasses WHERE competencia = ? AND id_contrato = ? AND id_pessoa = ?"));
    q.addBindValue(competencia);
    q.addBindValue(linha.id_contrato);
    q.addBindValue(linha.id_pessoa);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o repasse"), ErroDoBanco::texto(q.lastError())));
    if (q.next()) {
        // A stored date that can't be read becomes an empty text, and the message then leaves out
        // the "(em ...)" part instead of showing empty brackets.
        const QString em = QDate::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
        return falhar(erro, QStringLiteral("O repasse de %1 a %2 já está marcado%3. Para marcar de novo, desfaça-o antes.")
                                .arg(Lancamentos::competenciaBr(competencia), linha.proprietario,
                                     em.isEmpty() ? QString() : QStringLiteral(" (em %1)").arg(em)));
    }
    // Releases the result set before the same query object is prepared again for the insert.
    q.finish();

    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("repasses"), &erroId);
    if (id <= 0)
        return falhar(erro, doBanco(QStringLiteral("Não foi possível reservar o número do repasse"), erroId));

    // Day and amount are turned into text once and bound in both tables, so the payout and its
    // account carry exactly the same values.
    const QString dia = data.toString(QStringLiteral("yyyy-MM-dd"));
    const QString valor = RepassesApoio::duasCasas(linha.valor);
    q.prepare(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, base_taxa, "
                             "taxa_pct, taxa_valor, descontos, valor, intermediacao, repassado_em, forma, observacao, criado_em) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The placeholders have no names: the sixteen binds must follow the order of the column list.
    // A column added to the INSERT needs its bind at the same position.
    q.addBindValue(id);
    q.addBindValue(competencia);
    q.addBindValue(linha.id_contrato);
    q.addBindValue(linha.id_pessoa);
    // These six fill percentual through descontos, in that order. The row keeps the figures as
    // they stood on the day of marking, which is what lets the screen compare them later with a
    // fresh calculation.
    for (double v : {linha.percentual, linha.recebido, linha.base_taxa, linha.taxa_pct, linha.taxa_valor, linha.descontos})
        q.addBindValue(RepassesApoio::duasCasas(v));
    q.addBindValue(valor);
    q.addBindValue(RepassesApoio::duasCasas(linha.intermediacao));
    q.addBindValue(dia);
    q.addBindValue(forma);
    q.addBindValue(observacao.trimmed());
    q.addBindValue(agora());
    if (!q.exec() || q.numRowsAffected() != 1)
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o repasse"), ErroDoBanco::texto(q.lastError())));

    // A conta do repasse ainda não paga fica paga junto; a já paga à mão fica como está. Sem o que repassar,
    // nada vai ao proprietário: a conta em aberto sai (nunca paga com R$ 0,00 e o valor antigo na lista, nem
    // um pagamento negativo), como a geração das contas tira a do repasse que ficou sem o que pagar
    if (linha.valor > 0.004) {
        // The limit sits below half a cent, so leftovers of floating-point sums count as zero:
        // 0.003 takes the DELETE branch, 0.01 is paid.
        q.prepare(QStringLiteral("UPDATE contas_pagar SET pago_em = ?, valor_pago = ?, forma = ? "
                                 "WHERE chave_repasse = ? AND (pago_em = '' OR pago_em IS NULL)"));
        q.addBindValue(dia);
        q.addBindValue(valor);
        q.addBindValue(forma);
    } else {
        q.prepare(QStringLiteral("DELETE FROM contas_pagar WHERE chave_repasse = ? AND (pago_em = '' OR pago_em IS NULL)"));
    }
    // The key is the last placeholder in both statements, after three values in the UPDATE and
    // alone in the DELETE, hence the single bind after the if.
    q.addBindValue(chave(competencia, linha.id_contrato, linha.id_pessoa));
    // Only an SQL error stops here. Touching no row is accepted, since the account may not exist
    // or may already have been paid by hand.
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível pagar a conta do repasse"), ErroDoBanco::texto(q.lastError())));
    // O que este mês deixa o dono devendo (ou deixa de deixar) muda o líquido dos meses seguintes: as contas deles seguem
    QString erroDasContas;
    // Starts at the following month because this month's account was settled just above; desfazer,
    // which reopens it, starts at the month itself.
    if (!ContasPagar::acompanharRepasses(proximoMes(competencia), linha.id_contrato, &erroDasContas))
        return falhar(erro, erroDasContas);

    if (!t.confirmar())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o repasse"), t.erro()));
    return true;
}

// Reverses marcarRepassado: reopens the account, deletes the payout and then has the accounts
// recalculated from that month on. Asking twice is harmless: the second call finds no row and
// returns true.
bool Repasses::desfazer(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("repasses"), 2, erro))
        return false;
    Transacao t;
    if (!t.ok())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível desfazer o repasse"), t.erro()));
    QSqlQuery q;
    // Read before the DELETE, because month, contract and person exist only in this row and the
    // account's key is built from them.
    q.prepare(QStringLiteral("SELECT competencia, id_contrato, id_pessoa FROM repasses WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível desfazer o repasse"), ErroDoBanco::texto(q.lastError())));
    if (!q.next())
        return true; // já não há o que desfazer
    const QString mesDoRepasse = q.value(0).toString();
    const int contratoDoRepasse = q.value(1).toInt();
    const QString chaveDoRepasse = chave(mesDoRepasse, contratoDoRepasse, q.value(2).toInt());
    q.finish();

    // A conta do repasse volta a ficar em aberto, também a que foi paga à mão
    q.prepare(QStringLiteral("UPDATE contas_pagar SET pago_em = '', valor_pago = 0, forma = '' WHERE chave_repasse = ?"));
    // When the net was zero or less, marcarRepassado deleted the open account, so this may touch
    // no row, and that is not an error.
    q.addBindValue(chaveDoRepasse);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível reabrir a conta do repasse"), ErroDoBanco::texto(q.lastError())));

    q.prepare(QStringLiteral("DELETE FROM repasses WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível desfazer o repasse"), ErroDoBanco::texto(q.lastError())));
    // A conta que voltou a ficar em aberto vale o líquido de hoje, e as dos meses seguintes perdem (ou ganham) o que
    // este mês deixava o dono devendo
    QString erroDasContas;
    // Called after the DELETE, so the accounts are brought up to date with the payout already
    // gone.
    if (!ContasPagar::acompanharRepasses(mesDoRepasse, contratoDoRepasse, &erroDasContas))
        return falhar(erro, erroDasContas);

    if (!t.confirmar())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível desfazer o repasse"), t.erro()));
    return true;
}

// Lists in order of id, which keeps the same sequence on each reading. A query that fails gives an
// empty list.
QList<Repasses::Desconto> Repasses::descontos(const QString &competencia, int idContrato)
{
    QList<Desconto> lista;
    QSqlQuery q;
    // The rows are read once from start to end, so Qt need not keep the earlier ones. It has to be
    // set before exec.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, descricao, valor, tipo FROM repasse_descontos WHERE competencia = ? AND id_contrato = ? "
                             "ORDER BY id"));
    q.addBindValue(competencia);
    q.addBindValue(idContrato);
    if (!q.exec())
        return lista;
    while (q.next()) {
        Desconto d;
        d.id = q.value(0).toInt();
        d.descricao = q.value(1).toString();
        d.valor = q.value(2).toDouble();
        d.tipo = q.value(3).toString();
        // A row stored without a type is read as "outro", the same value adicionarDesconto writes
        // for a type it doesn't know.
        if (d.tipo.isEmpty())
            d.tipo = QStringLiteral("outro");
        lista.append(d);
    }
    return lista;
}

// Returns the reason for the lock, and empty when the discounts may change. A failed check also
// returns a text, so a caller that tests only for empty refuses in doubt; naoConferiu tells the
// two cases apart. The lock covers the whole contract: one owner already paid is enough, even if
// the other is still open.
QString Repasses::descontosTravados(const QString &competencia, int idContrato, bool *naoConferiu)
{
    if (naoConferiu)
        *naoConferiu = false;
    if (idContrato <= 0 || competencia.isEmpty())
        return QString();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM repasses WHERE competencia = ? AND id_contrato = ? LIMIT 1"));
    q.addBindValue(competencia);
    q.addBindValue(idContrato);
    if (!q.exec()) {
        if (naoConferiu)
            *naoConferiu = true;
        return doBanco(QStringLiteral("Não foi possível conferir se o repasse de %1 já foi feito")
                           .arg(Lancamentos::competenciaBr(competencia)),
                       ErroDoBanco::texto(q.lastError()));
    }
    if (!q.next())
        return QString();
    return QStringLiteral("O repasse de %1 deste contrato já foi feito, com os descontos de então. Para mudar os "
                          "descontos, desfaça o repasse antes (tela Repasses).")
        .arg(Lancamentos::competenciaBr(competencia));
}

bool Repasses::adicionarDesconto(const QString &competencia, int idContrato, const QString &tipo, const QString &descricao,
                                 double valor, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("repasses"), 2, erro))
        return false;
    if (!Lancamentos::inicioDaCompetencia(competencia).isValid())
        return falhar(erro, QStringLiteral("O mês do desconto não é válido."));
    if (idContrato <= 0)
        return falhar(erro, QStringLiteral("O desconto precisa de um contrato."));
    // Trimmed before the empty test, so blanks alone are refused; beyond 120 characters the text
    // is cut without warning.
    const QString texto = descricao.trimmed().left(120);
    if (texto.isEmpty())
        return falhar(erro, QStringLiteral("Escreva o que é o desconto."));
    if (!std::isfinite(valor))
        return falhar(erro, QStringLiteral("O valor do desconto não é válido."));
    // The text of the lock serves directly as the error message.
    if (const QString trava = descontosTravados(competencia, idContrato); !trava.isEmpty())
        return falhar(erro, trava);

    // O desconto e as contas dos repasses que ele muda, juntos
    Transacao t;
    if (!t.ok())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o desconto"), t.erro()));
    QString erroId;
    const qint64 id = DbLocal::novoId(QStringLiteral("repasse_descontos"), &erroId);
    if (id <= 0)
        return falhar(erro, doBanco(QStringLiteral("Não foi possível reservar o número do desconto"), erroId));
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, criado_em, tipo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(competencia);
    q.addBindValue(idContrato);
    q.addBindValue(texto);
    q.addBindValue(RepassesApoio::duasCasas(valor));
    q.addBindValue(agora());
    // An unknown type does not block the entry: "iptu" is stored as it came, a code outside the
    // list becomes "outro".
    q.addBindValue(nomeDoTipoDeDesconto(tipo).isEmpty() ? QStringLiteral("outro") : tipo);
    if (!q.exec() || q.numRowsAffected() != 1)
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o desconto"), ErroDoBanco::texto(q.lastError())));
    QString erroDasContas;
    // Starts at the discount's own month, whose net has just changed.
    if (!ContasPagar::acompanharRepasses(competencia, idContrato, &erroDasContas))
        return falhar(erro, erroDasContas);
    if (!t.confirmar())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível gravar o desconto"), t.erro()));
    return true;
}

// Takes month and contract from the stored row, not from the caller, so the lock is tested on the
// payout the discount really belongs to.
bool Repasses::excluirDesconto(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("repasses"), 2, erro))
        return false;
    QSqlQuery q;
    Transacao t;
    if (!t.ok())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível excluir o desconto"), t.erro()));
    q.prepare(QStringLiteral("SELECT competencia, id_contrato FROM repasse_descontos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível excluir o desconto"), ErroDoBanco::texto(q.lastError())));
    QString mes;
    // Stays zero when the discount is already gone: the DELETE then touches nothing, the accounts
    // are left alone and the result is still true.
    int contrato = 0;
    if (q.next()) {
        mes = q.value(0).toString();
        contrato = q.value(1).toInt();
        if (const QString trava = descontosTravados(mes, contrato); !trava.isEmpty())
            return falhar(erro, trava);
    }
    q.finish();
    q.prepare(QStringLiteral("DELETE FROM repasse_descontos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível excluir o desconto"), ErroDoBanco::texto(q.lastError())));
    QString erroDasContas;
    if (contrato > 0 && !ContasPagar::acompanharRepasses(mes, contrato, &erroDasContas))
        return falhar(erro, erroDasContas);
    if (!t.confirmar())
        return falhar(erro, doBanco(QStringLiteral("Não foi possível excluir o desconto"), t.erro()));
    return true;
}

// The code goes to the database and the label to the screen, so a label may be reworded freely,
// but a changed code orphans the rows stored with it.
QList<QPair<QString, QString>> Repasses::tiposDeDesconto()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("conserto"), QStringLiteral("Conserto / manutenção")},
        {QStringLiteral("iptu"), QStringLiteral("IPTU pago pelo proprietário")},
        {QStringLiteral("condominio"), QStringLiteral("Condomínio pago pelo proprietário")},
        {QStringLiteral("outro"), QStringLiteral("Outro")},
    };
    return lista;
}

QString Repasses::nomeDoTipoDeDesconto(const QString &tipo) { return rotulo(tiposDeDesconto(), tipo); }

// Separate from the list above: a type added there counts as not deductible until it is named here
// too.
bool Repasses::tipoDeDescontoDedutivel(const QString &tipo)
{
    return tipo == QLatin1String("iptu") || tipo == QLatin1String("condominio");
}

// marcarRepassado stores the form as given, without checking it against this list.
QList<QPair<QString, QString>> Repasses::formas()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("transferencia"), QStringLiteral("Transferência / TED")},
        {QStringLiteral("deposito"), QStringLiteral("Depósito")},
        {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
        {QStringLiteral("cheque"), QStringLiteral("Cheque")},
    };
    return lista;
}

// Unlike the discount types, an unknown form is shown by its own code: "pix" gives "PIX", a code
// outside the list appears as it was stored.
QString Repasses::nomeDaForma(const QString &forma)
{
    const QString nome = rotulo(formas(), forma);
    return nome.isEmpty() ? forma : nome;
}
