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

Vendas::Venda Vendas::carregar(qint64 idVenda)
{
    Venda v;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, id_imovel, id_comprador, valor, forma_pagamento, sinal_valor, etapa, proposta_em, "
                             "aceita_em, sinal_em, contrato_em, escritura_em, concluida_em, desistencia_em, comissao_pct, "
                             "comissao_paga_por, id_corretor, corretor_pct, comissao_recebida_em, observacoes FROM vendas "
                             "WHERE id = ?"));
    q.addBindValue(idVenda);
    if (!q.exec() || !q.next())
        return v;
    auto t = [&q](int i) { return q.value(i).toString(); };
    v.id = q.value(0).toLongLong();
    v.id_imovel = q.value(1).toLongLong();
    v.id_comprador = q.value(2).toLongLong();
    v.valor = q.value(3).toDouble();
    v.forma_pagamento = t(4);
    v.sinal_valor = q.value(5).toDouble();
    v.etapa = t(6);
    v.proposta_em = t(7);
    v.aceita_em = t(8);
    v.sinal_em = t(9);
    v.contrato_em = t(10);
    v.escritura_em = t(11);
    v.concluida_em = t(12);
    v.desistencia_em = t(13);
    v.comissao_pct = q.value(14).toDouble();
    v.comissao_paga_por = t(15);
    v.id_corretor = q.value(16).toLongLong();
    v.corretor_pct = q.value(17).toDouble();
    v.comissao_recebida_em = t(18);
    v.observacoes = t(19);
    return v;
}

int Vendas::pagadorDaComissao(const Venda &venda)
{
    if (venda.comissao_paga_por == QLatin1String("comprador"))
        return int(venda.id_comprador);
    // O vendedor: o dono do imóvel vendido com a maior parte
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel = ? ORDER BY percentual DESC LIMIT 1"));
    q.addBindValue(venda.id_imovel);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}
