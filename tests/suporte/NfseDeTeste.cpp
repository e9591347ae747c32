/*
 * Produces service invoices (NFS-e) for tests, as XML and as database rows. A set of Valores goes
 * through xml(), which writes the note with its DPS inside; guardada() turns the result into the
 * text kept in nfse_notas, and the insert functions store it beside the group, unit and charge
 * rows it refers to. Database errors are printed as warnings and reported as 0, an empty list or
 * false, so the caller has to check the result. Nothing here opens a transaction: rows written
 * before a failure stay unless the caller undoes them.
 */
#include "NfseDeTeste.h"

#include "comum/nfse/OndrelNfse.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QXmlStreamWriter>

namespace NfseDeTeste {

namespace {

const QString kNs = QStringLiteral("http://www.sped.fazenda.gov.br/nfse");
const QString kDs = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// The length alone decides: 11 characters give CPF, anything else gives CNPJ, even an empty text.
// Documents must therefore come as bare digits; a CPF with punctuation has 14 characters and would
// be tagged CNPJ.
QString doc(const QString &d) { return d.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"); }

// An empty valor still writes the element, so optional fields are tested by the caller before
// coming here.
void campo(QXmlStreamWriter &w, const QString &nome, const QString &valor) { w.writeTextElement(kNs, nome, valor); }

// Writes the structure of an XML signature. DigestValue and SignatureValue are fixed texts, not
// calculated from the note, so the block serves readers that expect the element but does not pass
// a cryptographic check. id must be the Id of the signed element, because the Reference points to
// it.
void assinaturaDeForma(QXmlStreamWriter &w, const QString &id)
{
    w.writeStartElement(kDs, QStringLiteral("Signature"));
    w.writeStartElement(kDs, QStringLiteral("SignedInfo"));
    // writeEmptyElement leaves the tag open for attributes, so Algorithm has to be written right
    // after it, before any other element.
    w.writeEmptyElement(kDs, QStringLiteral("CanonicalizationMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    w.writeEmptyElement(kDs, QStringLiteral("SignatureMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    w.writeStartElement(kDs, QStringLiteral("Reference"));
    w.writeAttribute(QStringLiteral("URI"), QLatin1Char('#') + id);
    w.writeStartElement(kDs, QStringLiteral("Transforms"));
    w.writeEmptyElement(kDs, QStringLiteral("Transform"));
    w.writeAttribute(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    // Closes Transforms; Transform was written as an empty element and needs no end of its own.
    w.writeEndElement();
    w.writeEmptyElement(kDs, QStringLiteral("DigestMethod"));
    w.writeAttribute(QStringLiteral("Algorithm"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1"));
    w.writeTextElement(kDs, QStringLiteral("DigestValue"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="));
    w.writeEndElement(); // Reference
    w.writeEndElement(); // SignedInfo
    w.writeTextElement(kDs, QStringLiteral("SignatureValue"), QStringLiteral("AAAA"));
    w.writeEndElement(); // Signature
}

} // namespace

// Builds a 50-character key: a fixed prefix of 22 digits plus n padded with zeros to 28. chave(1)
// ends in 27 zeros and a 1. The same n gives the same key, so notes that must differ need
// different numbers.
QString chave(int n)
{
    return QStringLiteral("3550308211222333000181") + QStringLiteral("%1").arg(n, 28, 10, QLatin1Char('0'));
}

QByteArray xml(const Valores &v)
{
    // Without an explicit key, the note number provides it: "12" leads to chave(12). A number that
    // is not an integer becomes 0 in toInt().
    const QString chaveNota = v.chave.isEmpty() ? chave(v.numero.toInt()) : v.chave;
    const QString prestDoc = v.prestadorDocumento;
    // Fixed-width parts make up the DPS identifier: municipality, document type (1 for 11 digits,
    // 2 otherwise), document in 14 places, series in 5 and number in 15. Series "1" becomes
    // "00001" and an 11-digit document gets three zeros in front. Longer values are not cut, so
    // they would stretch the identifier.
    const QString idDps = QStringLiteral("DPS") + v.codMunicipio + (prestDoc.size() == 11 ? QLatin1Char('1') : QLatin1Char('2'))
                          + prestDoc.rightJustified(14, QLatin1Char('0')) + v.serie.rightJustified(5, QLatin1Char('0'))
                          + v.nDps.rightJustified(15, QLatin1Char('0'));
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Both declarations come before the first start element, so they land on NFSe: kNs without a
    // prefix and kDs as "ds". Made later, the signature elements would not get the "ds" prefix
    // from the root.
    w.writeDefaultNamespace(kNs);
    w.writeNamespace(kDs, QStringLiteral("ds"));
    w.writeStartElement(kNs, QStringLiteral("NFSe"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.01"));
    w.writeStartElement(kNs, QStringLiteral("infNFSe"));
    // The signature at the end refers to this same Id, so the two expressions must change
    // together.
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFS") + chaveNota);
    campo(w, QStringLiteral("xLocEmi"), v.municipio);
    campo(w, QStringLiteral("xLocPrestacao"), v.municipio);
    campo(w, QStringLiteral("nNFSe"), v.numero);
    campo(w, QStringLiteral("cLocIncid"), v.codMunicipio);
    campo(w, QStringLiteral("xLocIncid"), v.municipio);
    campo(w, QStringLiteral("xTribNac"), v.xTribNac);
    campo(w, QStringLiteral("verAplic"), QStringLiteral("SefinNac_Pre_1.4.0"));
    campo(w, QStringLiteral("ambGer"), QStringLiteral("2"));
    campo(w, QStringLiteral("tpEmis"), QStringLiteral("1"));
    campo(w, QStringLiteral("procEmi"), QStringLiteral("1"));
    campo(w, QStringLiteral("cStat"), QStringLiteral("100"));
    campo(w, QStringLiteral("dhProc"), v.dhProc);
    campo(w, QStringLiteral("nDFSe"), QStringLiteral("4711"));

    w.writeStartElement(kNs, QStringLiteral("emit"));
    campo(w, doc(prestDoc), prestDoc);
    // Optional data is left out when empty instead of producing an empty element; the phone and
    // e-mail below follow the same rule.
    if (!v.prestadorIm.isEmpty())
        campo(w, QStringLiteral("IM"), v.prestadorIm);
    campo(w, QStringLiteral("xNome"), v.prestadorNome);
    w.writeStartElement(kNs, QStringLiteral("enderNac"));
    campo(w, QStringLiteral("xLgr"), QStringLiteral("Avenida Paulista"));
    campo(w, QStringLiteral("nro"), QStringLiteral("1000"));
    campo(w, QStringLiteral("xCpl"), QStringLiteral("Sala 12"));
    campo(w, QStringLiteral("xBairro"), QStringLiteral("Bela Vista"));
    campo(w, QStringLiteral("cMun"), v.codMunicipio);
    campo(w, QStringLiteral("UF"), QStringLiteral("SP"));
    campo(w, QStringLiteral("CEP"), QStringLiteral("01310100"));
    w.writeEndElement(); // enderNac
    if (!v.prestadorTelefone.isEmpty())
        campo(w, QStringLiteral("fone"), v.prestadorTelefone);
    if (!v.prestadorEmail.isEmpty())
        campo(w, QStringLiteral("email"), v.prestadorEmail);
    w.writeEndElement(); // emit

    w.writeStartElement(kNs, QStringLiteral("valores"));
    // A negative net value means "not given" and falls back to the gross value; 0 is kept as a
    // real net value.
    campo(w, QStringLiteral("vLiq"), OndrelNfse::valorTexto(v.valorLiquido < 0 ? v.valor : v.valorLiquido));
    w.writeEndElement();

    // A DPS como foi enviada (sem assinatura: ela é opcional aqui)
    w.writeStartElement(kNs, QStringLiteral("DPS"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.01"));
    w.writeStartElement(kNs, QStringLiteral("infDPS"));
    w.writeAttribute(QStringLiteral("Id"), idDps);
    campo(w, QStringLiteral("tpAmb"), v.ambiente);
    // The emission time repeats the processing time written above, so one field of Valores
    // controls both.
    campo(w, QStringLiteral("dhEmi"), v.dhProc);
    campo(w, QStringLiteral("verAplic"), QStringLiteral("tarvelo-teste"));
    campo(w, QStringLiteral("serie"), v.serie);
    campo(w, QStringLiteral("nDPS"), v.nDps);
    // competencia comes as year and month, so "2026-04" becomes the first day, "2026-04-01".
    campo(w, QStringLiteral("dCompet"), v.competencia + QStringLiteral("-01"));
    campo(w, QStringLiteral("tpEmit"), QStringLiteral("1"));
    campo(w, QStringLiteral("finNFSe"), QStringLiteral("0"));
    campo(w, QStringLiteral("cLocEmi"), v.codMunicipio);
    w.writeStartElement(kNs, QStringLiteral("prest"));
    campo(w, doc(prestDoc), prestDoc);
    w.writeStartElement(kNs, QStringLiteral("regTrib"));
    campo(w, QStringLiteral("opSimpNac"), QStringLiteral("1"));
    campo(w, QStringLiteral("regEspTrib"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndElement(); // prest
    w.writeStartElement(kNs, QStringLiteral("toma"));
    campo(w, doc(v.tomadorDocumento), v.tomadorDocumento);
    campo(w, QStringLiteral("xNome"), v.tomadorNome);
    w.writeEndElement();
    campo(w, QStringLiteral("indDest"), QStringLiteral("0"));
    w.writeStartElement(kNs, QStringLiteral("serv"));
    w.writeStartElement(kNs, QStringLiteral("locPrest"));
    campo(w, QStringLiteral("cLocPrestacao"), v.codMunicipio);
    w.writeEndElement();
    w.writeStartElement(kNs, QStringLiteral("cServ"));
    campo(w, QStringLiteral("cTribNac"), v.cTribNac);
    campo(w, QStringLiteral("xDescServ"), v.descricao);
    w.writeEndElement();
    w.writeEndElement(); // serv
    w.writeStartElement(kNs, QStringLiteral("valores"));
    w.writeStartElement(kNs, QStringLiteral("vServPrest"));
    // The DPS carries the gross value, even when vLiq above shows a different net one.
    campo(w, QStringLiteral("vServ"), OndrelNfse::valorTexto(v.valor));
    w.writeEndElement();
    w.writeStartElement(kNs, QStringLiteral("trib"));
    w.writeStartElement(kNs, QStringLiteral("tribMun"));
    // The presence of charges picks the code: "1" with an empty list, "4" otherwise. The same list
    // decides below whether condominios is written, so the two stay consistent.
    campo(w, QStringLiteral("tribISSQN"), v.cobrancas.isEmpty() ? QStringLiteral("1") : QStringLiteral("4"));
    campo(w, QStringLiteral("tpRetISSQN"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeStartElement(kNs, QStringLiteral("totTrib"));
    campo(w, QStringLiteral("indTotTrib"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndElement(); // trib
    w.writeEndElement(); // valores
    // The street alone decides whether the property is written. With an empty imovelLogradouro,
    // the postal code, number, complement and district are ignored.
    const bool comImovel = !v.imovelLogradouro.isEmpty();
    // The group exists if there is a property, charges or both; a plain note has no IBSCBS at all.
    if (comImovel || !v.cobrancas.isEmpty()) {
        w.writeStartElement(kNs, QStringLiteral("IBSCBS"));
        if (comImovel) {
            w.writeStartElement(kNs, QStringLiteral("imovel"));
            campo(w, QStringLiteral("cMun"), v.codMunicipio);
            w.writeStartElement(kNs, QStringLiteral("gUnidImob"));
            w.writeStartElement(kNs, QStringLiteral("end"));
            campo(w, QStringLiteral("CEP"), v.imovelCep);
            campo(w, QStringLiteral("xLgr"), v.imovelLogradouro);
            campo(w, QStringLiteral("nro"), v.imovelNumero);
            if (!v.imovelComplemento.isEmpty())
                campo(w, QStringLiteral("xCpl"), v.imovelComplemento);
            if (!v.imovelBairro.isEmpty())
                campo(w, QStringLiteral("xBairro"), v.imovelBairro);
            w.writeEndElement(); // end
            w.writeEndElement(); // gUnidImob
            w.writeEndElement(); // imovel
        }
        if (!v.cobrancas.isEmpty()) {
            w.writeStartElement(kNs, QStringLiteral("condominios"));
            campo(w, QStringLiteral("dVencOrig"), v.vencimento);
            // One gCobranca per charge, in list order, all under the single original due date
            // written above.
            for (const Cobranca &c : v.cobrancas) {
                w.writeStartElement(kNs, QStringLiteral("gCobranca"));
                campo(w, QStringLiteral("tpCobranca"), c.tipo);
                if (!c.texto.isEmpty())
                    campo(w, QStringLiteral("xTpCobranca"), c.texto);
                campo(w, QStringLiteral("vCobranca"), OndrelNfse::valorTexto(c.valor));
                w.writeEndElement();
            }
            w.writeEndElement(); // condominios
        }
        // Written for either kind of content, with fixed codes, so the group is never left with
        // only the property or the charges.
        w.writeStartElement(kNs, QStringLiteral("valores"));
        w.writeStartElement(kNs, QStringLiteral("trib"));
        campo(w, QStringLiteral("CST"), QStringLiteral("410"));
        campo(w, QStringLiteral("cClassTrib"), QStringLiteral("410012"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement(); // IBSCBS
    }
    w.writeEndElement(); // infDPS
    w.writeEndElement(); // DPS
    w.writeEndElement(); // infNFSe
    // Comes after infNFSe is closed, which makes the signature its sibling inside NFSe and not
    // part of the element it refers to.
    assinaturaDeForma(w, QStringLiteral("NFS") + chaveNota);
    w.writeEndElement(); // NFSe
    w.writeEndDocument();
    return saida;
}

// Compresses first and encodes afterwards; a reader has to undo Base64 and then gzip. Base64 is
// plain ASCII, so the Latin-1 conversion loses nothing.
QString guardada(const QByteArray &xmlNota) { return QString::fromLatin1(OndrelNfse::gzip(xmlNota).toBase64()); }

// With a positive idGrupo, builds the chain of group, property and quota before the note, each row
// using the id of the previous one. With 0 or less only the note is inserted, with id_cota 0.
// Returns the id of the note, or 0 on failure.
int inserirNota(const Valores &v, int idGrupo, const QString &unidade, const QString &situacao)
{
    // Returns 0 so that each failed step can log and leave in one statement.
    auto falhou = [](const QSqlQuery &q) {
        qWarning("NfseDeTeste: %s", qPrintable(q.lastError().text()));
        return 0;
    };
    QSqlQuery q;
    int idCota = 0;
    if (idGrupo > 0) {
        // OR IGNORE lets several notes share a group; if the id already exists, the row and its
        // name stay as they were.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO grupos (id, tipo, nome) VALUES (?, 'condominio', ?)"));
        q.addBindValue(idGrupo);
        q.addBindValue(v.prestadorNome);
        if (!q.exec())
            return falhou(q);
        q.prepare(QStringLiteral("INSERT INTO imoveis (id_grupo, tipo, identificacao, endereco, nr, complemento, bairro, cep) "
                                 "VALUES (?, 'apartamento', ?, ?, ?, ?, ?, ?)"));
        // Binding is by position, so this order has to follow the columns of the INSERT;
        // 'apartamento' is in the SQL and takes no value.
        for (const QVariant &x : {QVariant(idGrupo), QVariant(unidade), QVariant(v.imovelLogradouro), QVariant(v.imovelNumero),
                                  QVariant(v.imovelComplemento), QVariant(v.imovelBairro), QVariant(v.imovelCep)})
            q.addBindValue(x);
        if (!q.exec())
            return falhou(q);
        // Read before q is prepared again, since the next statement replaces the result that holds
        // the id.
        const int idImovel = q.lastInsertId().toInt();
        // The quota has no person behind it here: id_responsavel is stored as 0.
        q.prepare(QStringLiteral("INSERT INTO cotas (id_imovel, id_responsavel) VALUES (?, 0)"));
        q.addBindValue(idImovel);
        if (!q.exec())
            return falhou(q);
        idCota = q.lastInsertId().toInt();
    }
    // Same rule as in xml(), so the chave_acesso column and the Id inside the stored XML agree.
    const QString chaveNota = v.chave.isEmpty() ? chave(v.numero.toInt()) : v.chave;
    q.prepare(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, valor, serie, n_dps, situacao, "
                             "chave_acesso, nfse_xml_gz_b64, criado_em, emitida_em) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026-04-02 09:40:00', '2026-04-02 09:41:00')"));
    // Ten values for the ten markers, in column order. The XML is generated and stored whatever
    // the situacao, even for a note that was not issued.
    for (const QVariant &x : {QVariant(idGrupo), QVariant(idCota), QVariant(v.competencia), QVariant(v.ambiente), QVariant(v.valor),
                              QVariant(v.serie), QVariant(v.nDps), QVariant(situacao), QVariant(chaveNota),
                              QVariant(guardada(xml(v)))})
        q.addBindValue(x);
    if (!q.exec())
        return falhou(q);
    return q.lastInsertId().toInt();
}

// Creates a condominium with the given number of units, each with its own person, property, quota
// and open charge of 450. Returns the quota ids in unit order. The list is empty if any insert
// fails, and also when unidades is 0, so the caller cannot tell these cases apart by the result.
QList<int> condominioComCotas(int idGrupo, int unidades, const QString &competencia)
{
    QSqlQuery q;
    // Returns the id of the new row, with 0 for failure, which lets the result be used directly as
    // a condition.
    auto gravar = [&q](const QString &sql, const QVariantList &valores) {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("NfseDeTeste: %s", qPrintable(q.lastError().text()));
            return 0;
        }
        return q.lastInsertId().toInt();
    };
    if (!q.exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cnpj, endereco, nr, bairro, cep, cidade, uf) VALUES "
                               "(%1, 'condominio', 'Condomínio Aurora', '11.222.333/0001-81', 'Rua das Flores', '100', "
                               "'Centro', '88000000', 'Florianópolis', 'SC')")
                    .arg(idGrupo)))
        return {};
    static const char *const cpfs[] = {"52998224725", "39053344705", "11144477735"};
    QList<int> cotas;
    // For i = 2 the unit is "Apto 103" and its owner "Condômino 3". The three documents rotate, so
    // the fourth unit repeats the first one's; a test that needs distinct documents must stay
    // within three units.
    for (int i = 0; i < unidades; ++i) {
        const int pessoa = gravar(QStringLiteral("INSERT INTO pessoas (nome, cpf_cnpj) VALUES (?, ?)"),
                                  {QStringLiteral("Condômino %1").arg(i + 1), QString::fromLatin1(cpfs[i % 3])});
        // A failed step gives 0 and the following ones are skipped, so no row is tied to an id
        // that does not exist.
        const int imovel = pessoa ? gravar(QStringLiteral("INSERT INTO imoveis (id_grupo, tipo, identificacao, endereco, nr, "
                                                          "bairro, cep) VALUES (?, 'apartamento', ?, '', '', '', '')"),
                                           {idGrupo, QStringLiteral("Apto %1").arg(101 + i)})
                                  : 0;
        const int cota = imovel ? gravar(QStringLiteral("INSERT INTO cotas (id_imovel, id_responsavel) VALUES (?, ?)"), {imovel, pessoa})
                                : 0;
        // The due date is the 10th of the month given: "2026-04" gives "2026-04-10".
        if (!cota
            || !gravar(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, "
                                      "valor, vencimento, situacao) VALUES (?, ?, ?, ?, 'condominio', 'Cota', 450, ?, 'aberto')"),
                       {competencia, pessoa, imovel, cota, competencia + QStringLiteral("-10")}))
            return {};
        cotas << cota;
    }
    return cotas;
}

// Stores an issued note of 450 and a second one of 75 for the same quota, the latter with the
// given situation and number, and optionally a fine of 75 to match. The notes take the fixed ids 1
// and 2, so the table must not hold them yet.
bool notaEDiferenca(int idGrupo, int idCota, const QString &competencia, const QString &situacao, const QString &numero,
                    bool comMulta)
{
    QSqlQuery q;
    auto gravar = [&q](const QString &sql, const QVariantList &valores) {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("NfseDeTeste: %s", qPrintable(q.lastError().text()));
        // Success means no error, not that a row was written: the fine is copied from the quota's
        // existing charges, and with none to copy it inserts nothing and still counts as success.
        return !q.lastError().isValid();
    };
    // Only the key and the month are set; the XML takes everything else from the initial values of
    // Valores.
    Valores v;
    v.chave = chave(1);
    v.competencia = competencia;
    // Empty but not null: Qt binds a null QString as SQL NULL, and this keeps the number and the
    // key as empty text instead.
    const QString semTexto = QStringLiteral("");
    // The steps are joined by &&, so the first failure stops the rest and the result is false.
    // Only a "cancelada" second note gets an access key, chave(2), distinct from that of the
    // first. The fine copies one row for each charge already on the quota, so it expects exactly
    // one, as condominioComCotas leaves it.
    return gravar(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, n_dps, "
                                 "situacao, chave_acesso, nfse_xml_gz_b64, emitida_em) VALUES (1, ?, ?, 0, ?, '2', 450, '1', "
                                 "'emitida', ?, ?, '2026-01-02 10:00:00')"),
                  {idGrupo, idCota, competencia, v.chave, guardada(xml(v))})
           && gravar(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, "
                                    "n_dps, situacao, chave_acesso, mensagens) VALUES (2, ?, ?, 0, ?, '2', 75, ?, ?, ?, "
                                    "'E0312 recusada')"),
                     {idGrupo, idCota, competencia, numero.isNull() ? semTexto : numero, situacao,
                      situacao == QLatin1String("cancelada") ? chave(2) : semTexto})
           && (!comMulta
               || gravar(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, "
                                        "valor, vencimento, situacao) SELECT competencia, id_pessoa, id_imovel, id_cota, "
                                        "'multa', 'Multa do salão', 75, vencimento, 'aberto' FROM lancamentos WHERE id_cota = ?"),
                         {idCota}));
}

} // namespace NfseDeTeste
