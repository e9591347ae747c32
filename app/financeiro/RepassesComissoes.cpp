#include "financeiro/Repasses.h"

#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "crm/Vendas.h"
#include "imoveis/Imoveis.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// A taxa de intermediação do mês de um contrato, somada das partes dos donos como estão nas linhas
struct TaxaDoMes
{
    double valor = 0;
    bool repassado = true;
    QString imovel;
};

} // namespace

// O que cada corretor ganhou no mês: a parte dele na intermediação dos contratos cujo primeiro aluguel
// foi pago no mês e na comissão das vendas recebida no mês. Só cálculo: nada é gravado.
QList<Repasses::Comissao> Repasses::comissoesDoMes(const QString &competencia)
{
    QList<Comissao> lista;

    // Os contratos na ordem do id, com a taxa das linhas do mês
    // Só os contratos que têm taxa de intermediação, ou um repasse do mês gravado com ela: as linhas deles são
    // as mesmas do mês inteiro
    QStringList comTaxa;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id FROM contratos WHERE intermediacao_valor > 0.004 AND id > 0 UNION "
                                 "SELECT id_contrato FROM repasses WHERE competencia = ? AND intermediacao > 0.004 AND id_contrato > 0"));
        q.addBindValue(competencia);
        if (q.exec())
            while (q.next())
                comTaxa << q.value(0).toString();
    }
    QMap<int, TaxaDoMes> taxas;
    const QList<Linha> linhas =
        comTaxa.isEmpty() ? QList<Linha>() : calcular(competencia, QLatin1Char('[') + comTaxa.join(QLatin1Char(',')) + QLatin1Char(']'));
    for (const Linha &l : linhas) {
        if (l.intermediacao < 0.005)
            continue;
        TaxaDoMes &t = taxas[l.id_contrato];
        t.valor += l.intermediacao;
        t.repassado = t.repassado && l.id > 0;
        t.imovel = l.imovel;
    }
    if (!taxas.isEmpty()) {
        QStringList ids;
        for (auto it = taxas.cbegin(); it != taxas.cend(); ++it)
            ids << QString::number(it.key());
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT c.id, c.id_corretor, c.corretor_pct, p.nome FROM contratos c "
                                 "LEFT JOIN pessoas p ON p.id = c.id_corretor "
                                 "WHERE c.id IN (SELECT value FROM json_each(?)) ORDER BY c.id"));
        q.addBindValue(QStringLiteral("[") + ids.join(QLatin1Char(',')) + QStringLiteral("]"));
        if (q.exec()) {
            while (q.next()) {
                const int idCorretor = q.value(1).toInt();
                const double pct = q.value(2).toDouble();
                if (idCorretor < 1 || pct <= 0)
                    continue;
                const TaxaDoMes &t = taxas[q.value(0).toInt()];
                Comissao c;
                c.id_corretor = idCorretor;
                c.corretor = q.value(3).toString();
                c.imovel = t.imovel;
                c.intermediacao = Dinheiro::arredondar(t.valor);
                c.percentual = pct;
                c.valor = Dinheiro::arredondar(c.intermediacao * c.percentual / 100.0);
                c.repassado = t.repassado;
                lista.append(c);
            }
        }
    }

    // As vendas cuja comissão a imobiliária recebeu no mês
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM vendas WHERE etapa <> 'desistencia' AND id_corretor > 0 AND corretor_pct > 0 "
                             "AND comissao_recebida_em LIKE ? ORDER BY id"));
    q.addBindValue(competencia + QStringLiteral("-%"));
    QList<qint64> vendas;
    if (q.exec())
        while (q.next())
            vendas << q.value(0).toLongLong();
    for (qint64 id : std::as_const(vendas)) {
        const Vendas::Venda v = Vendas::carregar(id);
        Comissao c;
        c.id_corretor = int(v.id_corretor);
        q.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE id = ?"));
        q.addBindValue(v.id_corretor);
        if (q.exec() && q.next())
            c.corretor = q.value(0).toString();
        c.imovel = QStringLiteral("Venda: ") + Imoveis::descricao(int(v.id_imovel));
        c.intermediacao = Dinheiro::arredondar(v.valor * v.comissao_pct / 100.0);
        c.percentual = v.corretor_pct;
        c.valor = v.id_corretor > 0 ? Dinheiro::arredondar(c.intermediacao * c.percentual / 100.0) : 0;
        c.repassado = true;
        lista.append(c);
    }

    const Agrupador &ordem = Agrupador::dasListas();
    std::stable_sort(lista.begin(), lista.end(), [&ordem](const Comissao &a, const Comissao &b) {
        const int c = ordem.comparar(a.corretor, b.corretor);
        return c != 0 ? c < 0 : ordem.comparar(a.imovel, b.imovel) < 0;
    });
    return lista;
}
