/*
 * Holds the SQL and the tests that define a receipt in one place: two commands write it (the paid
 * entry and its remainder), and the other functions recognise those same columns and the id_origem
 * link when they come back as JSON or as rows of changes. A column added to the paid command must
 * also go into colunas().
 */
#include "rede/FormaDoRecebimento.h"

#include "comum/json/OndrelJson.h"

#include <QJsonValue>

#include <cmath>

namespace FormaDoRecebimento {

QString comandoDoPago(bool parcial)
{
    // The partial form puts ", valor = ?" between the payment form and the WHERE, so the values to
    // bind go from four to five and the id is still the last.
    return QStringLiteral("UPDATE lancamentos SET situacao = 'pago', pago_em = ?, valor_pago = ?, forma_pagamento = ?%1 "
                          "WHERE id = ? AND situacao = 'aberto'")
        .arg(parcial ? QStringLiteral(", valor = ?") : QString());
}

QString comandoDoRestante()
{
    // Copies from the origin row, so an id that does not exist inserts nothing. COALESCE on
    // descricao matters because in SQL NULL || ' (restante)' would be NULL.
    return QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                          "descricao, valor, vencimento, situacao, criado_em, id_encargo, repassar, id_origem, multa_cobrada) "
                          "SELECT ?, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                          "COALESCE(descricao, '') || ' (restante)', ?, COALESCE(?, vencimento), 'aberto', ?, "
                          "COALESCE(id_encargo, 0), COALESCE(repassar, 1), id, COALESCE(?, multa_cobrada, 0) "
                          "FROM lancamentos WHERE id = ?");
}

const QSet<QString> &colunas()
{
    static const QSet<QString> lista = {QStringLiteral("situacao"), QStringLiteral("pago_em"), QStringLiteral("valor_pago"),
                                        QStringLiteral("forma_pagamento"), QStringLiteral("valor")};
    return lista;
}

bool poePago(const QJsonObject &c) { return c.value(QStringLiteral("situacao")).toString() == QLatin1String("pago"); }

qint64 origem(const QJsonObject &c)
{
    // Como a coluna INTEGER guarda: o número inteiro, ou o texto que é um número inteiro
    const QJsonValue v = c.value(QStringLiteral("id_origem"));
    if (v.isString()) {
        // Só os dígitos: o toLongLong pararia num NUL e leria o texto como a origem dos dígitos antes dele
        const qint64 n = OndrelJson::naoNegativo(v, OndrelJson::Texto::Aceita).value_or(0);
        return n > 0 ? n : 0;
    }
    // Whole positive numbers below 2^53 pass, the range where a double still holds each integer
    // exactly: 12.0 gives 12, while 12.5, -3 and a missing value give 0.
    const double d = v.toDouble();
    if (!v.isDouble() || std::trunc(d) != d || d <= 0 || d >= 9007199254740992.0)
        return 0;
    return qint64(d);
}

QString lancamentoDaMudanca()
{
    return QStringLiteral("CASE WHEN tabela = 'lancamentos' THEN json_extract(chave, '$.id') END");
}

QString origemDaMudanca()
{
    // The test for empty colunas comes before json_extract, which raises an error in SQLite on
    // text that is not JSON.
    return QStringLiteral("CASE WHEN tabela = 'lancamentos' AND operacao = 'i' AND colunas <> '' "
                          "THEN json_extract(colunas, '$.id_origem') END");
}

} // namespace FormaDoRecebimento
