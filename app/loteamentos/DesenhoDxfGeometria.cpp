#include "loteamentos/DesenhoDxf.h"

#include <QPair>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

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

// Acima disto as amostras de um lado deixam de ser exatas em double (e o lado tem milhões de km)
constexpr qint64 kMaxAmostras = qint64(1) << 50;

QPointF amostra(const QPointF &a, const QPointF &b, qint64 j, qint64 k) { return a + (double(j) / double(k)) * (b - a); }

// O trecho de t (o ponto a + t·(b − a)) em que o ponto fica a menos de r do segmento [c, d]. A distância de
// um ponto que anda em linha reta até um segmento é convexa em t, então o trecho é um intervalo só: a reta
// cruzando a "cápsula" do segmento (os dois discos das pontas e a faixa entre eles). Falso quando não cruza.
bool intervaloPerto(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d, double r, double *t0, double *t1)
{
    const QPointF v = b - a;
    const double vv = QPointF::dotProduct(v, v);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    auto juntar = [&lo, &hi](double x0, double x1) {
        if (x0 < x1) {
            lo = std::min(lo, x0);
            hi = std::max(hi, x1);
        }
    };
    if (!(vv > 0)) {
        if (distanciaAoSegmento(a, c, d) < r)
            juntar(-1, 2);
    } else {
        auto disco = [&](const QPointF &p) {
            const QPointF w = a - p;
            const double wv = QPointF::dotProduct(w, v);
            const double delta = wv * wv - vv * (QPointF::dotProduct(w, w) - r * r);
            if (delta > 0) {
                const double raiz = std::sqrt(delta);
                juntar((-wv - raiz) / vv, (-wv + raiz) / vv);
            }
        };
        disco(c);
        disco(d);
        const QPointF e = d - c;
        const double ee = QPointF::dotProduct(e, e);
        if (ee > 0) {
            // A faixa: a distância à reta do segmento abaixo de r e a projeção dentro do segmento
            const double ne = std::sqrt(ee);
            const QPointF n(-e.y() / ne, e.x() / ne);
            auto faixa = [](double inicio, double passo, double minimo, double maximo, double *x0, double *x1) {
                if (std::fabs(passo) < 1e-300) {
                    if (inicio > minimo && inicio < maximo) {
                        *x0 = -1;
                        *x1 = 2;
                        return true;
                    }
                    return false;
                }
                *x0 = (minimo - inicio) / passo;
                *x1 = (maximo - inicio) / passo;
                if (*x0 > *x1)
                    std::swap(*x0, *x1);
                return true;
            };
            double p0 = 0, p1 = 0, q0 = 0, q1 = 0;
            if (faixa(QPointF::dotProduct(n, a - c), QPointF::dotProduct(n, v), -r, r, &p0, &p1)
                && faixa(QPointF::dotProduct(a - c, e) / ee, QPointF::dotProduct(v, e) / ee, 0, 1, &q0, &q1))
                juntar(std::max(p0, q0), std::min(p1, q1));
        }
    }
    if (!(lo < hi))
        return false;
    *t0 = std::clamp(lo, -1.0, 2.0);
    *t1 = std::clamp(hi, -1.0, 2.0);
    return true;
}

// Quantas das amostras j = 0..k do lado de a a b ficam a menos de 0,2 de algum vizinho: as mesmas que
// amostra por amostra, contadas pelos intervalos de cada aresta (o tempo não depende do comprimento)
qint64 amostrasQueEncostam(const QPointF &a, const QPointF &b, qint64 k, const QList<const QPolygonF *> &vizinhos)
{
    constexpr double perto = 0.2;
    QList<QPair<qint64, qint64>> trechos;
    for (const QPolygonF *v : vizinhos) {
        const qsizetype m = v->size();
        for (qsizetype i = 0; i < m; ++i) {
            const QPointF c = v->at(i), d = v->at((i + 1) % m);
            double t0 = 0, t1 = 0;
            if (!intervaloPerto(a, b, c, d, perto, &t0, &t1))
                continue;
            auto toca = [&](qint64 j) { return distanciaAoSegmento(amostra(a, b, j, k), c, d) < perto; };
            qint64 jl = std::clamp<qint64>(qint64(std::floor(t0 * double(k))) + 1, 0, k);
            qint64 jh = std::clamp<qint64>(qint64(std::ceil(t1 * double(k))) - 1, 0, k);
            // As pontas conferidas amostra por amostra (o arredondamento da conta acima erra por uma ou duas)
            for (int n = 0; n < 4 && jl > 0 && toca(jl - 1); ++n)
                --jl;
            for (int n = 0; n < 4 && jl <= jh && !toca(jl); ++n)
                ++jl;
            for (int n = 0; n < 4 && jh < k && toca(jh + 1); ++n)
                ++jh;
            for (int n = 0; n < 4 && jh >= jl && !toca(jh); ++n)
                --jh;
            if (jl <= jh && toca(jl) && toca(jh))
                trechos.append({jl, jh});
        }
    }
    std::sort(trechos.begin(), trechos.end());
    qint64 total = 0, ate = -1;
    for (const auto &[inicio, fim] : trechos) {
        if (fim <= ate)
            continue;
        total += fim - std::max(inicio, ate + 1) + 1;
        ate = fim;
    }
    return total;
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
    QList<int> candidatos;
    for (int i = 0; i < lados.size(); ++i) {
        const Lado &l = lados.at(i);
        const double len = comprimento(l.inicio, l.fim);
        if (!std::isfinite(len))
            continue;
        // Cerca de duas amostras por unidade de comprimento; a conta vai em 64 bits (um lado de 10^9 não
        // cabe num int) e nunca amostra por amostra: o tempo não cresce com o comprimento do lado
        qint64 k = len * 2 < double(kMaxAmostras) ? qint64(2 * len) : kMaxAmostras;
        if (k < 5)
            k = 4;
        const qint64 encostam = amostrasQueEncostam(l.inicio, l.fim, k, vizinhos);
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
