#pragma once

#include <QList>
#include <QPair>
#include <QString>

// As vendas de imóveis com intermediação da imobiliária.
namespace Vendas {

// As etapas, na ordem do funil, como (código, rótulo)
QList<QPair<QString, QString>> etapas();
// O rótulo da etapa; outro texto volta como veio
QString nomeDaEtapa(const QString &etapa);
// As formas de pagamento como (código, rótulo)
QList<QPair<QString, QString>> formasDePagamento();
QString nomeDaForma(const QString &forma);
// "Venda nº %1", com " - " e a descrição do imóvel quando há
QString titulo(qint64 idVenda);

// Uma venda como gravada (datas "yyyy-MM-dd", vazias quando a etapa não chegou)
struct Venda
{
    qint64 id = 0;
    qint64 id_imovel = 0;
    qint64 id_comprador = 0;
    double valor = 0; // o preço
    QString forma_pagamento = QStringLiteral("avista");
    double sinal_valor = 0;
    QString etapa = QStringLiteral("proposta");
    QString proposta_em, aceita_em, sinal_em, contrato_em, escritura_em, concluida_em, desistencia_em;
    double comissao_pct = 6; // a comissão da imobiliária, % do preço
    QString comissao_paga_por = QStringLiteral("vendedor");
    qint64 id_corretor = 0;
    double corretor_pct = 0; // a parte do corretor na comissão, %
    QString comissao_recebida_em;
    QString observacoes;
};
// A venda gravada; a que não se deixa ler volta com os valores padrão (id 0)
Venda carregar(qint64 idVenda);
// Quem paga a comissão: o comprador ("comprador") ou o dono do imóvel vendido com a maior parte; 0 sem nenhum
int pagadorDaComissao(const Venda &venda);

} // namespace Vendas
