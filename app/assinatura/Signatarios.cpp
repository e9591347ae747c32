/*
 * Reads from the database who should sign a document, estimates what the sending costs and tells
 * how a signature stands. sugeridos picks its queries by the context of the document and passes
 * each person found to daPessoa, which loads the contact data and chooses the channel. All of it
 * uses Qt's default connection. A failed query looks the same as one without rows: the lists come
 * out shorter, the fields stay at their defaults, and lerDocumento returns false.
 */
#include "assinatura/Assinatura.h"
#include "assinatura/Interno.h"
#include "comuns/Fmt.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace Assinatura {

namespace {

// O e-mail ganha do celular: WhatsApp só para quem não tem e-mail
void escolherCanal(Signatario *s) { s->porWhatsApp = s->email.isEmpty() && !s->celular.isEmpty(); }

// The SQL must have exactly one placeholder, for the id, and the wanted id in its first column.
QList<int> idsDaConsulta(const QString &sql, qint64 id)
{
    QList<int> ids;
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(id);
    if (q.exec())
        while (q.next())
            ids.append(q.value(0).toInt());
    return ids;
}

} // namespace

// When the person isn't found, the signer still comes back with the id and role but no contact,
// for the user to fill in.
Signatario daPessoa(int idPessoa, const QString &papel)
{
    Signatario s;
    s.idPessoa = idPessoa;
    s.papel = papel;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, email, celular FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    if (q.exec() && q.next()) {
        s.nome = q.value(0).toString();
        s.email = q.value(1).toString().trimmed();
        s.celular = q.value(2).toString().trimmed();
    }
    // Has to follow the trimming: an e-mail made of spaces would otherwise win over the phone.
    escolherCanal(&s);
    return s;
}

QList<Signatario> sugeridos(const QString &contexto, qint64 idRegistro)
{
    QList<Signatario> lista;
    QList<int> jaListados;
    const auto incluir = [&](int idPessoa, const QString &papel) {
        // A person enters once, with the first role found: an owner who is also a guarantor
        // appears only as "Locador". The order of the calls below therefore decides the role. Ids
        // of zero, such as from a null column, are dropped.
        if (idPessoa <= 0 || jaListados.contains(idPessoa))
            return;
        jaListados.append(idPessoa);
        lista.append(daPessoa(idPessoa, papel));
    };

    if (contexto == QLatin1String("contrato")) {
        // The owner with the largest share comes first.
        for (int id : idsDaConsulta(QStringLiteral("SELECT ip.id_pessoa FROM imovel_proprietarios ip JOIN contratos c "
                                                   "ON c.id_imovel = ip.id_imovel WHERE c.id = ? ORDER BY ip.percentual DESC"),
                                    idRegistro))
            incluir(id, QStringLiteral("Locador"));
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id_pessoa, papel FROM contrato_pessoas WHERE id_contrato = ? ORDER BY papel DESC, rowid"));
        q.addBindValue(idRegistro);
        // Any role other than "fiador" is shown as "Locatário".
        if (q.exec())
            while (q.next())
                incluir(q.value(0).toInt(), q.value(1).toString() == QLatin1String("fiador") ? QStringLiteral("Fiador")
                                                                                              : QStringLiteral("Locatário"));
    } else if (contexto == QLatin1String("venda")) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT id_imovel, id_comprador FROM vendas WHERE id = ?"));
        q.addBindValue(idRegistro);
        if (q.exec() && q.next()) {
            const qint64 imovel = q.value(0).toLongLong();
            const int comprador = q.value(1).toInt();
            for (int id : idsDaConsulta(QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel = ? "
                                                       "ORDER BY percentual DESC"),
                                        imovel))
                incluir(id, QStringLiteral("Vendedor"));
            incluir(comprador, QStringLiteral("Comprador"));
        }
    } else if (contexto == QLatin1String("pessoa")) {
        // Here, and in "repasse" below, the record id is itself the id of the person.
        incluir(int(idRegistro), QStringLiteral("Destinatário"));
    } else if (contexto == QLatin1String("repasse")) {
        incluir(int(idRegistro), QStringLiteral("Proprietário"));
    }

    // A própria imobiliária, sempre por último
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT nome, email, celular FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        Signatario s;
        s.papel = QStringLiteral("Imobiliária");
        s.nome = q.value(0).toString();
        s.email = q.value(1).toString().trimmed();
        s.celular = q.value(2).toString().trimmed();
        escolherCanal(&s);
        // Appended directly, without idPessoa, so the check for repeated people doesn't apply to
        // it.
        lista.append(s);
    }
    return lista;
}

double custoEstimado(const QList<Signatario> &lista)
{
    // The fixed part counts even with nobody marked. Two people by e-mail and one by WhatsApp give
    // 0.06 + 2 × 0.013 + 0.12 = 0.206.
    double custo = 0.06;
    for (const Signatario &s : lista)
        if (s.assina)
            custo += s.porWhatsApp ? 0.12 : 0.013;
    return custo;
}

// Waiting shows how many are still to sign: with total 3 and assinados 1, "Aguardando 2 de 3". An
// unknown or empty state gives an empty text, without the "(teste)" suffix.
QString Situacao::texto() const
{
    QString t;
    if (situacao == QLatin1String("assinado"))
        t = QStringLiteral("✅ Assinado");
    else if (situacao == QLatin1String("recusado"))
        t = QStringLiteral("❌ Recusado");
    else if (situacao == QLatin1String("erro"))
        t = QStringLiteral("⚠ Erro");
    else if (situacao == QLatin1String("aguardando"))
        t = QStringLiteral("⏳ Aguardando %1 de %2").arg(Fmt::inteiro(total - assinados), Fmt::inteiro(total));
    if (teste && !t.isEmpty())
        t += QStringLiteral(" (teste)");
    return t;
}

Situacao situacaoDoDocumento(qint64 idDocumento)
{
    Situacao s;
    QSqlQuery q;
    // Matches both the document that was sent and its signed copy, which is why the id is bound
    // twice. If it was sent more than once, the highest id wins.
    q.prepare(QStringLiteral("SELECT id, situacao, assinados, total, teste FROM assinaturas "
                             "WHERE id_documento = ? OR id_documento_assinado = ? ORDER BY id DESC LIMIT 1"));
    q.addBindValue(idDocumento);
    q.addBindValue(idDocumento);
    if (q.exec() && q.next()) {
        s.id = q.value(0).toLongLong();
        s.situacao = q.value(1).toString();
        s.assinados = q.value(2).toInt();
        s.total = q.value(3).toInt();
        s.teste = q.value(4).toInt() != 0;
    }
    return s;
}

QString agoraTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace Assinatura

// The three outputs are written only when it returns true, and must not be null.
bool Assinatura::Interno::lerDocumento(qint64 idDocumento, QString *nomeArquivo, QString *contexto, qint64 *idRegistro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome_arquivo, contexto, id_registro FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(idDocumento);
    if (!q.exec() || !q.next())
        return false;
    *nomeArquivo = q.value(0).toString();
    *contexto = q.value(1).toString();
    *idRegistro = q.value(2).toLongLong();
    return true;
}
