#pragma once
// O desenho de um loteamento para as medições da importação: quadras de 2 filas de 100 lotes de 12 × 30 m
// numerados de 1 a 200 (a numeração recomeça em cada quadra), com os contornos das quadras na mesma camada (grandes
// demais para lote) e uma camada de cotas com números soltos; e o cadastro dos mesmos lotes (quadra, número e área)
#include "loteamentos/DesenhoDxf.h"

#include <QList>
#include <QPolygonF>
#include <QString>

namespace DesenhoDeMedida {

inline QPolygonF retangulo(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

struct Loteamento
{
    DesenhoDxf::Arquivo desenho;
    QList<DesenhoDxf::LoteCadastro> cadastro;
};

inline Loteamento loteamento(int lotes)
{
    Loteamento l;
    const int quadras = (lotes + 199) / 200;
    for (int i = 0; i < lotes; ++i) {
        const int q = i / 200, k = i % 200, fila = k / 100, col = k % 100;
        const double x = 700000 + (q % 20) * 1260.0 + col * 12.0, y = 7000000 + (q / 20) * 80.0 + fila * 30.0;
        l.desenho.polilinhas.append({QStringLiteral("LOTES"), retangulo(x, y, 12, 30), true});
        l.desenho.textos.append({QStringLiteral("NUMEROS"), QString::number(k + 1), QPointF(x + 6, y + 15)});
        l.desenho.textos.append({QStringLiteral("COTAS"), QString::number(12), QPointF(x + 6, y + 0.5)});
        l.cadastro.append({i + 1, QString::number(q + 1), QString::number(k + 1), 360});
    }
    for (int q = 0; q < quadras; ++q)
        l.desenho.polilinhas.append(
            {QStringLiteral("LOTES"), retangulo(700000 + (q % 20) * 1260.0, 7000000 + (q / 20) * 80.0, 1200, 60), true});
    l.desenho.camadas = {QStringLiteral("COTAS"), QStringLiteral("LOTES"), QStringLiteral("NUMEROS")};
    return l;
}

// O que o diálogo da importação faz ao abrir: a camada dos lotes e a dos números dela; verdadeiro quando acertou
inline bool sugerir(const DesenhoDxf::Arquivo &desenho)
{
    const QString lotes = DesenhoDxf::sugerirCamadaLotes(desenho);
    return lotes == QLatin1String("LOTES") && DesenhoDxf::sugerirCamadaNumeros(desenho, lotes) == QLatin1String("NUMEROS");
}

inline void identificar(const Loteamento &l)
{
    DesenhoDxf::identificar(l.desenho, QStringLiteral("LOTES"), QStringLiteral("NUMEROS"), l.cadastro);
}

} // namespace DesenhoDeMedida
