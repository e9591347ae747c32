#include "comuns/Dinheiro.h"

#include <QLocale>

#include <cmath>

namespace Dinheiro {

qint64 centavos(double reais)
{
    if (!std::isfinite(reais))
        return 0;
    const double c = reais * 100.0;
    // O double de 1,005 fica um fio abaixo de 100,5 centavos; a folga devolve o empate decimal
    // que a pessoa digitou ou que a conta quis dizer, sem mexer em valores longe da metade.
    const double folga = std::abs(c) * 1e-14 + 1e-9;
    return static_cast<qint64>(c >= 0 ? std::floor(c + 0.5 + folga) : std::ceil(c - 0.5 - folga));
}

double arredondar(double reais) { return static_cast<double>(centavos(reais)) / 100.0; }

QString reais(double valor)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("R$ ") + brasil.toString(arredondar(valor), 'f', 2);
}

QString reaisHtml(double valor) { return reais(valor).replace(QLatin1Char(' '), QStringLiteral("&nbsp;")); }

} // namespace Dinheiro
