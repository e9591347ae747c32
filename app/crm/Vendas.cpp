#include "crm/Vendas.h"

#include "imoveis/Imoveis.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString rotuloNaLista(const QList<QPair<QString, QString>> &lista, const QString &codigo)
{
    for (const auto &par : lista)
        if (par.first == codigo)
            return par.second;
    return codigo;
}

} // namespace

QList<QPair<QString, QString>> Vendas::etapas()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("proposta"), QStringLiteral("Proposta")},
        {QStringLiteral("aceita"), QStringLiteral("Proposta aceita")},
        {QStringLiteral("sinal"), QStringLiteral("Sinal pago")},
        {QStringLiteral("contrato"), QStringLiteral("Contrato assinado")},
        {QStringLiteral("escritura"), QStringLiteral("Escritura / registro")},
        {QStringLiteral("concluida"), QStringLiteral("Concluída")},
        {QStringLiteral("desistencia"), QStringLiteral("Desistência")},
    };
    return lista;
}

QString Vendas::nomeDaEtapa(const QString &etapa) { return rotuloNaLista(etapas(), etapa); }

QList<QPair<QString, QString>> Vendas::formasDePagamento()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("avista"), QStringLiteral("À vista")},
        {QStringLiteral("financiamento"), QStringLiteral("Financiamento bancário")},
        {QStringLiteral("parcelado"), QStringLiteral("Parcelado com o vendedor")},
        {QStringLiteral("permuta"), QStringLiteral("Permuta (com ou sem torna)")},
    };
    return lista;
}

QString Vendas::nomeDaForma(const QString &forma) { return rotuloNaLista(formasDePagamento(), forma); }

QString Vendas::titulo(qint64 idVenda)
{
    QString descricao;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM vendas WHERE id = ?"));
    q.addBindValue(idVenda);
    if (q.exec() && q.next())
        descricao = Imoveis::descricao(q.value(0).toInt());
    const QString titulo = QStringLiteral("Venda nº %1").arg(idVenda);
    return descricao.isEmpty() ? titulo : titulo + QStringLiteral(" - ") + descricao;
}
