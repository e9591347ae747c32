/*
 * Builds the texts that identify people and the agency: punctuated documents, one-line addresses,
 * the qualification paragraph and the header lines. The address helper reads columns by name from
 * a row the caller has already fetched, and the other two database functions fetch their own row
 * and pass it on. Addresses and documents stay plain text until they are placed into HTML, where
 * they are escaped.
 */
#include "documentos/TextosDocumento.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString texto(const QSqlQuery &q, const char *coluna) { return q.value(QLatin1String(coluna)).toString(); }

QString esc(const QString &t) { return ModelosDocumento::escaparHtml(t); }

// (81) 3333-4444 e (81) 99999-8888; outro número de dígitos fica como foi digitado
QString telefoneFormatado(const QString &t)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    QString d = t;
    d.remove(naoDigito);
    if (d.size() == 10)
        return QStringLiteral("(%1) %2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6, 4));
    if (d.size() == 11)
        return QStringLiteral("(%1) %2-%3").arg(d.left(2), d.mid(2, 5), d.mid(7, 4));
    // Returns the typed text t and not the digits in d, so an extension or a foreign number keeps
    // its signs.
    return t;
}

// This is already HTML, so parts are escaped before being joined with it; escaping the joined line
// would print the entities literally.
const QString kSeparadorDoCabecalho = QStringLiteral(" &nbsp;·&nbsp; ");

} // namespace

QString TextosDocumento::documentoFormatado(const QString &texto)
{
    static const QRegularExpression sobra(QStringLiteral("[^0-9A-Za-z]"));
    QString s = texto;
    s.remove(sobra);
    // The length is taken after the punctuation is removed, so "11.222.333/0001-81" and
    // "11222333000181" both have 14 characters and give the same result.
    if (s.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2));
    if (s.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 3), s.mid(9, 2));
    return texto.trimmed();
}

// The query must be positioned on a row and its SELECT must bring endereco, nr, complemento,
// bairro, cidade, uf and cep under those names.
QString TextosDocumento::enderecoEmLinha(const QSqlQuery &linha)
{
    const QString rua = ModelosDocumento::juntar(
        {texto(linha, "endereco"), texto(linha, "nr"), texto(linha, "complemento")}, QStringLiteral(", "));
    const QString cidade = ModelosDocumento::juntar({texto(linha, "cidade"), texto(linha, "uf")}, QStringLiteral("/"));
    const QString cep = texto(linha, "cep");
    // The prefix is added only to a stored value; otherwise an address without a postal code would
    // end in a bare "CEP ".
    const QString postal = cep.isEmpty() ? QString() : QStringLiteral("CEP ") + cep;
    return ModelosDocumento::juntar({rua, texto(linha, "bairro"), cidade, postal}, QStringLiteral(" - "));
}

QString TextosDocumento::qualificacaoDaPessoa(int idPessoa, QString &nome, QString *documento, QString *endereco)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    // Leaves before any output is written, which is why the caller's variables keep their values
    // when the person is not found.
    if (!q.exec() || !q.next())
        return QString();

    const bool empresa = texto(q, "tipo_pessoa") == QLatin1String("PJ");
    const QString doc = documentoFormatado(texto(q, "cpf_cnpj"));
    const QString end = enderecoEmLinha(q);
    // The name goes out unescaped, for use as plain text; only the copy placed in the paragraph is
    // escaped.
    nome = texto(q, "nome");
    if (documento)
        *documento = doc;
    if (endereco)
        *endereco = end;

    // Tudo o que vem do cadastro entra escapado: um "<" no endereço ou na profissão não vira marcação
    // dentro do contrato (a chave da qualificação entra no modelo sem escape)
    QList<QString> partes{QStringLiteral("<b>") + esc(nome) + QStringLiteral("</b>")};
    // A company gets only its document and seat. Nationality, marital status, profession and RG
    // are read just for the other kinds of person.
    if (empresa) {
        if (!doc.isEmpty())
            partes << QStringLiteral("CNPJ ") + esc(doc);
        if (!end.isEmpty())
            partes << QStringLiteral("com sede em ") + esc(end);
    } else {
        partes << esc(texto(q, "nacionalidade")) << esc(texto(q, "estado_civil")) << esc(texto(q, "profissao"));
        if (!doc.isEmpty())
            partes << QStringLiteral("CPF ") + esc(doc);
        const QString rg = texto(q, "rg_ie").trimmed();
        if (!rg.isEmpty())
            partes << QStringLiteral("RG ") + esc(rg);
        if (!end.isEmpty())
            partes << QStringLiteral("residente em ") + esc(end);
    }
    return ModelosDocumento::juntar(partes, QStringLiteral(", "));
}

QList<QString> TextosDocumento::linhasDoCabecalho()
{
    QSqlQuery q;
    // Only the row with the lowest id counts as the agency's own record.
    if (!q.exec(QStringLiteral("SELECT * FROM meu_cadastro ORDER BY id LIMIT 1")) || !q.next())
        return {};

    QList<QString> linhas{QStringLiteral("<span style=\"font-size:14pt;\"><b>") + esc(texto(q, "nome").trimmed())
                          + QStringLiteral("</b></span>")};

    QStringList registro;
    const QString doc = documentoFormatado(texto(q, "cpf_cnpj"));
    if (!doc.isEmpty())
        registro << (texto(q, "tipo_pessoa") == QLatin1String("PJ") ? QStringLiteral("CNPJ ") : QStringLiteral("CPF "))
                        + esc(doc);
    const QString creci = texto(q, "creci").trimmed();
    if (!creci.isEmpty())
        registro << QStringLiteral("CRECI ") + esc(creci);
    if (!registro.isEmpty())
        linhas << registro.join(kSeparadorDoCabecalho);

    const QString end = enderecoEmLinha(q);
    if (!end.isEmpty())
        linhas << esc(end);

    QStringList contato;
    for (const char *coluna : {"telefone", "celular", "email"}) {
        const QString t = texto(q, coluna).trimmed();
        if (t.isEmpty())
            continue;
        // The e-mail skips the phone format: an address containing exactly 10 or 11 digits would
        // otherwise be reduced to those digits and printed as a phone number.
        const bool telefone = qstrcmp(coluna, "email") != 0;
        contato << esc(telefone ? telefoneFormatado(t) : t);
    }
    if (!contato.isEmpty())
        linhas << contato.join(kSeparadorDoCabecalho);
    return linhas;
}
