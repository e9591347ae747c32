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

QList<double> repartir(double valor, const QList<Peso> &pesos)
{
    QList<double> partes;
    double soma = 0;
    for (const Peso &p : pesos)
        soma += p.peso;
    if (pesos.isEmpty() || !(soma > 0))
        return partes;
    qsizetype maior = 0;
    qint64 repartido = 0;
    QList<qint64> emCentavos;
    emCentavos.reserve(pesos.size());
    for (qsizetype i = 0; i < pesos.size(); ++i) {
        const Peso &p = pesos.at(i);
        const qint64 c = centavos(valor * p.peso / soma);
        emCentavos.append(c);
        repartido += c;
        const Peso &m = pesos.at(maior);
        if (p.peso > m.peso || (p.peso == m.peso && p.id < m.id))
            maior = i;
    }
    emCentavos[maior] += centavos(valor) - repartido;
    partes.reserve(pesos.size());
    for (const qint64 c : std::as_const(emCentavos))
        partes.append(double(c) / 100.0);
    return partes;
}

QString reaisHtml(double valor) { return reais(valor).replace(QLatin1Char(' '), QStringLiteral("&nbsp;")); }

} // namespace Dinheiro
