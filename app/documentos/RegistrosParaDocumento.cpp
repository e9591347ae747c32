/*
 * Runs one fixed query per kind of record and turns each row into a Registro, the id plus its
 * display texts in column order. Titles, dates and some stored codes are made readable through the
 * helper namespaces first. Nothing is kept between calls, so a list reflects the database at the
 * moment it is asked for.
 */
#include "documentos/RegistrosParaDocumento.h"

#include "documentos/ValoresDocumento.h"

#include "banco/DbLocal.h"

#include "comum/documentos/ModelosDocumento.h"
#include "documentos/DocumentosTarvelo.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace RegistrosParaDocumento {

QList<Registro> contratos()
{
    QList<Registro> r;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The comparison yields 1 for an active contract and 0 for another, so DESC on it puts the
    // active ones first.
    if (!q.exec(QStringLiteral("SELECT id, situacao, inicio FROM contratos ORDER BY situacao = 'ativo' DESC, id DESC")))
        return r;
    while (q.next()) {
        const int id = q.value(0).toInt();
        r.append({id, {DocumentosTarvelo::tituloDoContrato(id), ModelosDocumento::dataBr(q.value(2).toString()),
                       q.value(1).toString()}});
    }
    return r;
}

QList<Registro> lancamentosPagos()
{
    QList<Registro> r;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The LEFT JOIN keeps a paid entry that has no matching person; its first column is then
    // empty.
    if (!q.exec(QStringLiteral("SELECT l.id, p.nome, l.descricao, l.tipo, l.competencia, l.valor_pago, l.pago_em "
                               "FROM lancamentos l LEFT JOIN pessoas p ON p.id = l.id_pessoa "
                               "WHERE l.situacao = 'pago' ORDER BY l.pago_em DESC, l.id DESC LIMIT 300")))
        return r;
    const QLocale local;
    while (q.next()) {
        QString oque = q.value(2).toString().trimmed();
        // A blank description falls back to the name of the entry's type, so this column still
        // says what was paid.
        if (oque.isEmpty())
            oque = ValoresDocumento::nomeDoTipo(q.value(3).toString());
        r.append({q.value(0).toInt(),
                  {q.value(1).toString(), oque, ValoresDocumento::competenciaBr(q.value(4).toString()),
                   QStringLiteral("R$ ") + local.toString(q.value(5).toDouble(), 'f', 2),
                   ModelosDocumento::dataBr(q.value(6).toString())}});
    }
    return r;
}

QList<Registro> condominios()
{
    QList<Registro> r;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, nome, cidade FROM grupos WHERE tipo = 'condominio' AND ativo = 1 ORDER BY ")
                + DbLocal::ordemAlfabetica(QStringLiteral("nome"))))
        return r;
    while (q.next())
        r.append({q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()}});
    return r;
}

QList<Registro> vendas()
{
    QList<Registro> r;
    QSqlQuery q;
    q.setForwardOnly(true);
    // Here the test sorts ascending: 0 for a sale in progress comes before 1 for a concluded or
    // abandoned one.
    if (!q.exec(QStringLiteral("SELECT id, etapa FROM vendas ORDER BY etapa IN ('concluida', 'desistencia'), id DESC")))
        return r;
    while (q.next()) {
        const int id = q.value(0).toInt();
        r.append({id, {ValoresDocumento::tituloDaVenda(id), ValoresDocumento::etapaDaVenda(q.value(1).toString())}});
    }
    return r;
}

} // namespace RegistrosParaDocumento
