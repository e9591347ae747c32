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

} // namespace Vendas
