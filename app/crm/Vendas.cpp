#include "crm/Vendas.h"

// Ponto de extensão: as etapas e as formas chegam com as vendas.
QList<QPair<QString, QString>> Vendas::etapas() { return {}; }
QString Vendas::nomeDaEtapa(const QString &etapa) { return etapa; }
QList<QPair<QString, QString>> Vendas::formasDePagamento() { return {}; }
QString Vendas::nomeDaForma(const QString &forma) { return forma; }
QString Vendas::titulo(qint64 idVenda) { return QStringLiteral("Venda nº %1").arg(idVenda); }
