#include "informes/TaxasDoAno.h"

#include "banco/LeituraDireta.h"

#include <QDate>

namespace TaxasDoAno {

QString comPrimeiros()
{
    return QStringLiteral("WITH primeiros AS (SELECT c.id AS contrato, (SELECT MIN(x.competencia) FROM lancamentos x WHERE "
                          "x.id_contrato = c.id AND x.tipo = 'aluguel' AND x.situacao <> 'cancelado') AS mes FROM contratos c "
                          "WHERE c.intermediacao_valor > 0.004) ");
}

QString somaDaBase()
{
    return QStringLiteral("SUM(CASE WHEN l.tipo = 'aluguel' AND l.competencia = pr.mes THEN 0 ELSE l.valor_pago END)");
}

QHash<qint64, Intermediacao> intermediacoes(int ano)
{
    QHash<qint64, Intermediacao> r;
    // "+x.situacao": o pagamento do 1º aluguel se acha pelo contrato e pelo mês (lanc_contrato); pelo índice da
    // situação o SQLite percorria todos os pagos do livro para cada contrato (segundos numa imobiliária média)
    LeituraDireta l(comPrimeiros()
                    + QStringLiteral("SELECT pr.contrato, c.intermediacao_valor, (SELECT MIN(x.pago_em) FROM lancamentos x WHERE "
                                     "x.id_contrato = pr.contrato AND x.tipo = 'aluguel' AND +x.situacao = 'pago' AND "
                                     "x.competencia = pr.mes) FROM primeiros pr JOIN contratos c ON c.id = pr.contrato"));
    while (l.proxima()) {
        const QDate pago = QDate::fromString(l.texto(2), QStringLiteral("yyyy-MM-dd"));
        if (pago.isValid() && pago.year() == ano)
            r.insert(l.inteiro(0), Intermediacao{l.numero(1), pago.month()});
    }
    return r;
}

} // namespace TaxasDoAno
