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

bool intermediacoes(int ano, QHash<qint64, Intermediacao> *lidas, QString *erro)
{
    QHash<qint64, Intermediacao> r;
    // Gravada num repasse, a taxa fica no mês desse repasse (o mês dos pagamentos que ele repassou), como nos repasses
    // e nas notas: o 1º pagamento pode ter mudado de mês depois. Sem repasse que a cobrou, o mês do 1º pagamento.
    // "+x.situacao": o pagamento do 1º aluguel se acha pelo contrato e pelo mês (lanc_contrato); pelo índice da
    // situação o SQLite percorria todos os pagos do livro para cada contrato (segundos numa imobiliária média)
    LeituraDireta l(comPrimeiros()
                    + QStringLiteral("SELECT pr.contrato, c.intermediacao_valor, COALESCE(g.mes || '-01', (SELECT MIN(x.pago_em) FROM "
                                     "lancamentos x WHERE x.id_contrato = pr.contrato AND x.tipo = 'aluguel' AND +x.situacao = "
                                     "'pago' AND x.competencia = pr.mes)) FROM primeiros pr JOIN contratos c ON c.id = pr.contrato "
                                     "LEFT JOIN (SELECT id_contrato, MIN(competencia) AS mes FROM repasses WHERE intermediacao > "
                                     "0.004 GROUP BY id_contrato) g ON g.id_contrato = pr.contrato"));
    while (l.proxima()) {
        const QDate pago = QDate::fromString(l.texto(2), QStringLiteral("yyyy-MM-dd"));
        if (pago.isValid() && pago.year() == ano)
            r.insert(l.inteiro(0), Intermediacao{l.numero(1), pago.month()});
    }
    if (l.falhou()) {
        if (erro)
            *erro = l.erro();
        return false;
    }
    *lidas = std::move(r);
    return true;
}

} // namespace TaxasDoAno
