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

QString textoDosCreditos(const CreditosDaRescisao &creditos)
{
    QJsonArray itens;
    for (const CreditoDaRescisao &c : creditos.itens)
        itens.append(QJsonObject{{QStringLiteral("descricao"), c.descricao},
                                 {QStringLiteral("valor"), Dinheiro::arredondar(c.valor)}});
    if (itens.isEmpty() || creditos.competencia.isEmpty())
        return QString();
    const QJsonObject o{{QStringLiteral("competencia"), creditos.competencia},
                        {QStringLiteral("id_pessoa"), creditos.id_pessoa},
                        {QStringLiteral("itens"), itens}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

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
    }
    return c;
}

CreditosDaRescisao creditosDaRescisao(qint64 idContrato, const QString &competencia)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rescisao_creditos FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    if (!q.exec() || !q.next())
        return {};
    const CreditosDaRescisao c = lerCreditos(q.value(0).toString());
    return c.competencia == competencia ? c : CreditosDaRescisao();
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
    return todos;
}

} // namespace Lancamentos
