#include "loteamentos/DesenhoDxf.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

// A geometria dos contornos: área, um ponto de dentro, UTM para latitude e longitude, frente e fundos.
// As tolerâncias fixas são metros (o desenho do topógrafo em UTM).

double DesenhoDxf::area(const QPolygonF &p)
{
    const qsizetype n = p.size();
    if (n < 3)
        return 0;
    // A mesma soma com os pontos medidos a partir do primeiro: em UTM (milhões de metros) a conta direta
    // perderia os decimais da área
    const QPointF o = p.at(0);
    double soma = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = p.at(i) - o;
        const QPointF b = p.at((i + 1) % n) - o;
        soma += a.x() * b.y() - a.y() * b.x();
    }
    return std::fabs(soma) / 2.0;
}

namespace {

bool dentroParImpar(const QPolygonF &p, const QPointF &q)
{
    bool dentro = false;
    const qsizetype n = p.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = p.at(i), &b = p.at(j);
        if ((a.y() > q.y()) != (b.y() > q.y()) && q.x() < (b.x() - a.x()) * (q.y() - a.y()) / (b.y() - a.y()) + a.x())
            dentro = !dentro;
    }
    return dentro;
}

double distanciaAoSegmento(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    double t = 0;
    if (l2 > 0)
        t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0);
    const double ex = p.x() - (a.x() + t * dx), ey = p.y() - (a.y() + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

struct Lado
{
    QPointF inicio, fim;
    double direcao;
};

double diferencaDeDirecao(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * M_PI);
    if (d > M_PI)
        d = 2 * M_PI - d;
    return d;
}

double comprimento(const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

bool mesmoContorno(const QPolygonF &a, const QPolygonF &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!qFuzzyCompare(a.at(i).x(), b.at(i).x()) || !qFuzzyCompare(a.at(i).y(), b.at(i).y()))
            if (!(a.at(i) == b.at(i)))
                return false;
    return true;
}

} // namespace

QPointF DesenhoDxf::pontoDentro(const QPolygonF &p)
{
    const qsizetype n = p.size();
    if (n == 0)
        return QPointF(0, 0);
    // O centroide a partir do primeiro ponto (a mesma conta, sem perder os decimais em UTM)
    const QPointF o = p.at(0);
    double a2 = 0, cx = 0, cy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = p.at(i) - o;
        const QPointF b = p.at((i + 1) % n) - o;
        const double c = a.x() * b.y() - a.y() * b.x();
        a2 += c;
        cx += (a.x() + b.x()) * c;
        cy += (a.y() + b.y()) * c;
    }
    if (std::fabs(a2) > 1e-9) {
        const QPointF centro = o + QPointF(cx / (3 * a2), cy / (3 * a2));
        if (dentroParImpar(p, centro))
            return centro;
    }
    const QRectF r = p.boundingRect();
    for (const double f : {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8}) {
        const double y = r.y() + r.height() * f;
        QList<double> cruzamentos;
        for (qsizetype j = 0; j < n; ++j) {
            const QPointF &a = p.at(j);
            const QPointF &b = p.at((j + 1) % n);
            if ((a.y() <= y) != (b.y() <= y))
                cruzamentos << a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
        }
        std::sort(cruzamentos.begin(), cruzamentos.end());
        double largura = -1, meio = 0;
        for (qsizetype k = 0; k + 1 < cruzamentos.size(); k += 2) {
            const double w = cruzamentos.at(k + 1) - cruzamentos.at(k);
            if (w > largura) {
                largura = w;
                meio = (cruzamentos.at(k) + cruzamentos.at(k + 1)) / 2;
            }
        }
        if (largura > 0)
            return QPointF(meio, y);
    }
    return QPointF(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

bool DesenhoDxf::utmParaLatLon(double leste, double norte, int fuso, bool sul, double *latitude, double *longitude)
{
    if (!(leste >= 100000 && leste <= 900000 && norte >= 0 && norte <= 10000000 && fuso >= 1 && fuso <= 60))
        return false;
    constexpr double a = 6378137.0;
    constexpr double e2 = 0.006694380022900787;
    constexpr double el2 = 0.006739496775478957;
    constexpr double grau = 57.29577951308232;
    const double y = sul ? norte - 10000000.0 : norte;
    const double m = y / 0.9996;
    const double mu = m / 6367449.145908449;
    const double phi1 = mu + 0.0025188265967581876 * std::sin(2 * mu) + 3.700949071964013e-6 * std::sin(4 * mu)
                        + 7.447813877211132e-9 * std::sin(6 * mu);
    const double s = std::sin(phi1), c = std::cos(phi1), t = std::tan(phi1);
    const double tt = t * t;
    const double cc = el2 * c * c;
    const double w = 1 - e2 * s * s;
    const double n = a / std::sqrt(w);
    const double r = 6335439.327083875 / std::pow(w, 1.5);
    const double d = (leste - 500000.0) / (0.9996 * n);
    const double d2 = d * d, d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d, d6 = d4 * d2;
    const double lat = grau
                       * (phi1
                          - (n * t / r)
                                * (d2 / 2 - (5 + 3 * tt + 10 * cc - 4 * cc * cc - 0.060655470979310615) * d4 / 24
                                   + (61 + 90 * tt + 298 * cc + 45 * tt * tt - 1.6983531874206972 - 3 * cc * cc) * d6 / 720));
    const double lon = 6.0 * fuso - 183.0
                       + grau * (d - (1 + 2 * tt + cc) * d3 / 6 + (5 - 2 * cc + 28 * tt - 3 * cc * cc + 0.05391597420383166 + 24 * tt * tt) * d5 / 120) / c;
    *latitude = lat;
    *longitude = lon;
    return true;
}

DesenhoDxf::FrenteFundos DesenhoDxf::medirFrenteFundos(const QPolygonF &lote, const QList<QPolygonF> &contornos,
                                                        const QList<QPolygonF> &eixos)
{
    FrenteFundos r;
    auto falha = [&r](const char *motivo) {
        r.ok = false;
        r.frente = r.fundos = 0;
        r.motivo = QString::fromUtf8(motivo);
        return r;
    };
    if (eixos.isEmpty())
        return falha("sem os eixos das ruas");

    const QRectF caixa = lote.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5);
    QList<const QPolygonF *> vizinhos;
    for (const QPolygonF &c : contornos) {
        if (!caixa.intersects(c.boundingRect()))
            continue;
        if (mesmoContorno(c, lote))
            continue;
        vizinhos << &c;
    }

    QList<Lado> lados;
    const qsizetype n = lote.size();
    if (n > 2) {
        for (qsizetype i = 1; i <= n; ++i) {
            const QPointF a = lote.at(i - 1), b = lote.at(i % n);
            if (comprimento(a, b) < 1e-6)
                continue;
            const double dir = std::atan2(b.y() - a.y(), b.x() - a.x());
            if (!lados.isEmpty() && diferencaDeDirecao(dir, lados.last().direcao) < 0.20943951023931956)
                lados.last().fim = b;
            else
                lados.append({a, b, dir});
        }
        if (lados.size() > 2 && diferencaDeDirecao(lados.first().direcao, lados.last().direcao) < 0.20943951023931956) {
            lados.first().inicio = lados.last().inicio;
            lados.removeLast();
        }
    }

    auto distanciaAoEixo = [&eixos](const QPointF &p) {
        double melhor = 1e18;
        for (const QPolygonF &e : eixos)
            if (e.size() >= 2)
                for (qsizetype k = 1; k < e.size(); ++k)
                    melhor = std::min(melhor, distanciaAoSegmento(p, e.at(k - 1), e.at(k)));
        return melhor;
    };
    auto encostaEmVizinho = [&vizinhos](const QPointF &p) {
        for (const QPolygonF *v : vizinhos) {
            const qsizetype m = v->size();
            for (qsizetype k = 0; k < m; ++k)
                if (distanciaAoSegmento(p, v->at(k), v->at((k + 1) % m)) < 0.2)
                    return true;
        }
        return false;
    };

    QList<int> candidatos;
    for (int i = 0; i < lados.size(); ++i) {
        const Lado &l = lados.at(i);
        const double len = comprimento(l.inicio, l.fim);
        int k = int(2 * len);
        if (k < 5)
            k = 4;
        int encostam = 0;
        for (int j = 0; j <= k; ++j) {
            const QPointF s = l.inicio + (double(j) / k) * (l.fim - l.inicio);
            if (encostaEmVizinho(s))
                ++encostam;
        }
        if (2 * encostam > k)
            continue;
        const QPointF meio = (l.inicio + l.fim) / 2;
        if (distanciaAoEixo(meio) <= 12 && len >= 2)
            candidatos << i;
    }
    if (candidatos.isEmpty())
        return falha("sem lado para a rua");
    if (candidatos.size() > 1)
        return falha("esquina ou mais de um lado para a rua");
    const Lado &frente = lados.at(candidatos.first());
    int fundo = -1;
    double longe = -1;
    for (int i = 0; i < lados.size(); ++i) {
        if (i == candidatos.first())
            continue;
        const double d = distanciaAoSegmento((lados.at(i).inicio + lados.at(i).fim) / 2, frente.inicio, frente.fim);
        if (d > longe) {
            longe = d;
            fundo = i;
        }
    }
    if (fundo < 0)
        return falha("formato irregular");
    r.ok = true;
    r.frente = comprimento(frente.inicio, frente.fim);
    r.fundos = comprimento(lados.at(fundo).inicio, lados.at(fundo).fim);
    r.motivo.clear();
    return r;
}
