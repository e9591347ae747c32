#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Os lançamentos do livro mensal: o que cada pagador deve, mês a mês.
namespace Lancamentos {

// (código, nome) dos itens de cobrança ativos, na ordem do catálogo (ordem, depois nome)
QList<QPair<QString, QString>> tipos();
// O nome do item de cobrança; o próprio código quando nenhum item o tem
QString nomeDoTipo(const QString &tipo);
// "yyyy-MM" -> "MM/yyyy"; outro texto volta como veio
QString competenciaBr(const QString &competencia);

} // namespace Lancamentos
