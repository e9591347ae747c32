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

namespace {

double somaDosPesos(const QList<Peso> &pesos)
{
    double soma = 0;
    for (const Peso &p : pesos)
        soma += p.peso;
    return soma;
}

// Quem leva a diferença dos arredondamentos: o de maior peso, entre iguais o de menor id
qsizetype quemLevaADiferenca(const QList<Peso> &pesos)
{
    qsizetype maior = 0;
    for (qsizetype i = 1; i < pesos.size(); ++i) {
        const Peso &p = pesos.at(i);
        const Peso &m = pesos.at(maior);
        if (p.peso > m.peso || (p.peso == m.peso && p.id < m.id))
            maior = i;
    }
    return maior;
}

} // namespace

QList<double> repartir(double valor, const QList<Peso> &pesos)
{
    // Um valor só: a parte acumulada é a própria parte
    const QList<QList<double>> partes = repartirCada({valor}, pesos);
    return partes.isEmpty() ? QList<double>() : partes.first();
}

QList<QList<double>> repartirCada(const QList<double> &valores, const QList<Peso> &pesos)
{
    QList<QList<double>> partes;
    const double soma = somaDosPesos(pesos);
    if (pesos.isEmpty() || !(soma > 0))
        return partes;
    const qsizetype maior = quemLevaADiferenca(pesos);
    // Em centavos inteiros: o acumulado dos valores e o que cada um já levou dele
    qint64 acumulado = 0;
    QList<qint64> levado(pesos.size(), 0);
    partes.reserve(valores.size());
    for (const double valor : valores) {
        const qint64 doValor = centavos(valor);
        acumulado += doValor;
        QList<double> deste(pesos.size(), 0.0);
        qint64 repartido = 0;
        for (qsizetype k = 0; k < pesos.size(); ++k) {
            if (k == maior)
                continue;
            const qint64 ate = centavos(double(acumulado) / 100.0 * pesos.at(k).peso / soma);
            deste[k] = double(ate - levado.at(k)) / 100.0;
            repartido += ate - levado.at(k);
            levado[k] = ate;
        }
        deste[maior] = double(doValor - repartido) / 100.0;
        partes.append(deste);
    }
    return partes;
}

QString reaisHtml(double valor) { return reais(valor).replace(QLatin1Char(' '), QStringLiteral("&nbsp;")); }

} // namespace Dinheiro
