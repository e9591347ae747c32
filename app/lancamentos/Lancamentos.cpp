#include "lancamentos/Lancamentos.h"

#include <QDate>

// Ponto de extensão: o catálogo dos itens chega com o livro mensal.
QList<QPair<QString, QString>> Lancamentos::tipos() { return {}; }

QString Lancamentos::nomeDoTipo(const QString &tipo) { return tipo; }

QString Lancamentos::competenciaBr(const QString &competencia)
{
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : competencia;
}
