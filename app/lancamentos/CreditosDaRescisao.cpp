#include "lancamentos/Lancamentos.h"

#include "comuns/Dinheiro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace Lancamentos {

double CreditosDaRescisao::total() const
{
    double soma = 0;
    for (const CreditoDaRescisao &c : itens)
        soma += c.valor;
    return Dinheiro::arredondar(soma);
}

double CreditosDaRescisao::usadoNosMesesAnteriores() const
{
    double soma = 0;
    for (auto it = nosMesesAnteriores.constBegin(); it != nosMesesAnteriores.constEnd(); ++it)
        soma += it.value();
    return Dinheiro::arredondar(soma);
}

double CreditosDaRescisao::abatimento(const QString &mes) const
{
    if (competencia.isEmpty() || mes.isEmpty())
        return 0;
    if (mes == competencia)
        return Dinheiro::arredondar(total() - usadoNosMesesAnteriores());
    return nosMesesAnteriores.value(mes);
}

namespace {

// O que o pagador do acerto tem em aberto em cada mês anterior à saída, por mês, em ordem (a cobrança de outro pagador
// do contrato não leva o crédito do inquilino)
bool emAbertoAntes(qint64 idContrato, qint64 idPessoa, const QString &mes, QMap<QString, qint64> *emAberto)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT competencia, SUM(valor - COALESCE(valor_pago, 0)) FROM lancamentos WHERE id_contrato = ? "
                             "AND id_pessoa = ? AND situacao = 'aberto' AND competencia < ? GROUP BY competencia ORDER BY competencia"));
    q.addBindValue(idContrato);
    q.addBindValue(idPessoa);
    q.addBindValue(mes);
    if (!q.exec())
        return false;
    while (q.next())
        emAberto->insert(q.value(0).toString(), Dinheiro::centavos(q.value(1).toDouble()));
    return true;
}

// O que os créditos abatem hoje de cada mês anterior: o que o acerto repartiu, até o que ainda está em aberto
void ajustar(CreditosDaRescisao &c, const QMap<QString, qint64> &emAberto)
{
    c.nosMesesAnteriores.clear();
    for (auto it = c.meses.constBegin(); it != c.meses.constEnd(); ++it) {
        const qint64 parte = qMin(Dinheiro::centavos(it.value()), emAberto.value(it.key()));
        if (parte >= 1)
            c.nosMesesAnteriores.insert(it.key(), double(parte) / 100.0);
    }
}

void ajustarAoLivro(qint64 idContrato, CreditosDaRescisao &c)
{
    c.nosMesesAnteriores.clear();
    QMap<QString, qint64> emAberto;
    if (!c.meses.isEmpty() && emAbertoAntes(idContrato, c.id_pessoa, c.competencia, &emAberto))
        ajustar(c, emAberto);
}

} // namespace

CreditosDaRescisao lerCreditos(const QString &texto)
{
    CreditosDaRescisao c;
    if (texto.isEmpty())
        return c;
    const QJsonObject o = QJsonDocument::fromJson(texto.toUtf8()).object();
    const QString competencia = o.value(QStringLiteral("competencia")).toString();
    if (!inicioDaCompetencia(competencia).isValid())
        return c;
    for (const QJsonValue &v : o.value(QStringLiteral("itens")).toArray()) {
        const QJsonObject item = v.toObject();
        const double valor = item.value(QStringLiteral("valor")).toDouble();
        if (valor > 0.004)
            c.itens.append({item.value(QStringLiteral("descricao")).toString(), Dinheiro::arredondar(valor)});
    }
    if (!c.itens.isEmpty()) {
        c.competencia = competencia;
        c.id_pessoa = o.value(QStringLiteral("id_pessoa")).toVariant().toLongLong();
        // Nunca mais que os créditos, nem num mês que não é anterior à saída
        qint64 resta = Dinheiro::centavos(c.total());
        const QJsonObject meses = o.value(QStringLiteral("meses")).toObject();
        for (auto it = meses.constBegin(); it != meses.constEnd() && resta > 0; ++it) {
            const qint64 parte = qMin(resta, Dinheiro::centavos(it.value().toDouble()));
            if (parte < 1 || !inicioDaCompetencia(it.key()).isValid() || it.key() >= competencia)
                continue;
            c.meses.insert(it.key(), double(parte) / 100.0);
            resta -= parte;
        }
    }
    return c;
}

CreditosDaRescisao creditosDaRescisao(qint64 idContrato, const QString &competencia, qint64 idPessoa)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rescisao_creditos FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (!q.exec() || !q.next())
        return {};
    CreditosDaRescisao c = lerCreditos(q.value(0).toString());
    if (c.competencia.isEmpty() || competencia > c.competencia || c.id_pessoa != idPessoa)
        return {};
    ajustarAoLivro(idContrato, c);
    return c.abatimento(competencia) > 0.004 || competencia == c.competencia ? c : CreditosDaRescisao();
}

QHash<qint64, CreditosDaRescisao> creditosDasRescisoes()
{
    QHash<qint64, CreditosDaRescisao> todos;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, rescisao_creditos FROM contratos WHERE rescisao_creditos <> ''")))
        return todos;
    while (q.next()) {
        const CreditosDaRescisao c = lerCreditos(q.value(1).toString());
        if (!c.competencia.isEmpty())
            todos.insert(q.value(0).toLongLong(), c);
    }
    q.finish();
    // O que está em aberto em cada mês anterior à saída de todos eles, numa consulta só (o texto que não se lê
    // não tem mês da saída e fica de fora); na falha, nenhum abate meses anteriores, como na leitura de um
    QHash<qint64, QMap<QString, qint64>> emAberto;
    if (q.exec(QStringLiteral(
            "SELECT l.id_contrato, l.competencia, SUM(l.valor - COALESCE(l.valor_pago, 0)) FROM contratos c "
            "JOIN lancamentos l ON l.id_contrato = c.id AND l.situacao = 'aberto' AND l.competencia < "
            "(CASE WHEN json_valid(c.rescisao_creditos) THEN json_extract(c.rescisao_creditos, '$.competencia') END) "
            "AND l.id_pessoa = (CASE WHEN json_valid(c.rescisao_creditos) THEN json_extract(c.rescisao_creditos, '$.id_pessoa') END) "
            "WHERE c.rescisao_creditos <> '' GROUP BY l.id_contrato, l.competencia"))) {
        while (q.next())
            emAberto[q.value(0).toLongLong()].insert(q.value(1).toString(), Dinheiro::centavos(q.value(2).toDouble()));
    } else {
        emAberto.clear();
    }
    for (auto it = todos.begin(); it != todos.end(); ++it)
        ajustar(it.value(), emAberto.value(it.key()));
    return todos;
}

} // namespace Lancamentos
