#include "loteamentos/DesenhoDxf.h"

#include <QHash>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// A identificação dos lotes cadastrados no desenho: pelo número escrito dentro do contorno, pela área e
// pelas quadras dos contornos vizinhos. Só conta, sem banco e sem estado.

namespace {

bool pareceNumeroDeLote(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{1,3}[A-Za-z]?\\z"));
    return forma.match(texto.trimmed()).hasMatch();
}

QString normalizarNumero(const QString &texto)
{
    QString n = texto.trimmed().toUpper();
    while (n.size() > 1 && n.at(0) == QLatin1Char('0'))
        n.remove(0, 1);
    return n;
}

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

bool caixaContem(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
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

// Algum ponto de um perto (menos que a distância) de uma aresta do outro, nos dois sentidos
bool encostam(const QPolygonF &a, const QPolygonF &b, double distancia)
{
    auto pontosPerto = [distancia](const QPolygonF &pts, const QPolygonF &arestas) {
        const qsizetype m = arestas.size();
        for (const QPointF &p : pts)
            for (qsizetype k = 0; k < m; ++k)
                if (distanciaAoSegmento(p, arestas.at(k), arestas.at((k + 1) % m)) < distancia)
                    return true;
        return false;
    };
    return pontosPerto(a, b) || pontosPerto(b, a);
}

// Uma grade de células sobre as caixas dos contornos: a busca por ponto ou por caixa olha só as células
// que tocam, e não o desenho inteiro (milhares de lotes)
class Grade
{
public:
    explicit Grade(const QList<QRectF> &caixas) : m_caixas(caixas)
    {
        if (caixas.isEmpty())
            return;
        QRectF tudo = caixas.first();
        double somaLados = 0;
        for (const QRectF &c : caixas) {
            tudo = tudo.united(c);
            somaLados += std::max(c.width(), c.height());
        }
        m_origem = tudo.topLeft();
        m_celula = std::max(somaLados / double(caixas.size()), 1e-6);
        // Não mais que umas 4 milhões de células
        const double maxCelulas = 4e6;
        while ((tudo.width() / m_celula + 1) * (tudo.height() / m_celula + 1) > maxCelulas)
            m_celula *= 2;
        for (int i = 0; i < caixas.size(); ++i) {
            const QRectF &c = caixas.at(i);
            const int x0 = coluna(c.left()), x1 = coluna(c.right()), y0 = linha(c.top()), y1 = linha(c.bottom());
            // Uma caixa enorme (um vértice perdido longe do resto) cobriria a grade inteira: fica numa lista à
            // parte, que toda busca olha
            if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > kMaxCelulasPorCaixa) {
                m_grandes.append(i);
                continue;
            }
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    m_celulas[chave(x, y)].append(i);
        }
    }

    // Os índices das caixas que podem conter o ponto, em ordem crescente
    QList<int> noPonto(const QPointF &p) const
    {
        QList<int> saida = m_celulas.value(chave(coluna(p.x()), linha(p.y())));
        if (!m_grandes.isEmpty()) {
            saida += m_grandes;
            std::sort(saida.begin(), saida.end());
        }
        return saida;
    }

    // Os índices das caixas que podem tocar a caixa dada, em ordem crescente e sem repetição
    QList<int> naCaixa(const QRectF &r) const
    {
        QList<int> saida;
        if (m_caixas.isEmpty())
            return saida;
        const int x0 = coluna(r.left()), x1 = coluna(r.right()), y0 = linha(r.top()), y1 = linha(r.bottom());
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(m_celulas.size())) {
            for (int i = 0; i < m_caixas.size(); ++i)
                saida << i;
            return saida;
        }
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) {
                const auto it = m_celulas.constFind(chave(x, y));
                if (it != m_celulas.constEnd())
                    saida += *it;
            }
        saida += m_grandes;
        std::sort(saida.begin(), saida.end());
        saida.erase(std::unique(saida.begin(), saida.end()), saida.end());
        return saida;
    }

private:
    int coluna(double x) const { return int(std::clamp(std::floor((x - m_origem.x()) / m_celula), -1e6, 1e6)); }
    int linha(double y) const { return int(std::clamp(std::floor((y - m_origem.y()) / m_celula), -1e6, 1e6)); }
    static qint64 chave(int x, int y) { return (qint64(x) << 32) ^ qint64(quint32(y)); }

    static constexpr double kMaxCelulasPorCaixa = 4096;

    QList<QRectF> m_caixas;
    QList<int> m_grandes;
    QPointF m_origem;
    double m_celula = 1;
    QHash<qint64, QList<int>> m_celulas;
};

struct Trabalho
{
    QPolygonF pontos;
    QRectF caixa;
    double area = 0;
    QString numero;
    int numerosDentro = 0;
};

QPair<QString, QString> sugerirCamadas(const DesenhoDxf::Arquivo &arquivo, const QString &camadaLotes)
{
    // As camadas dos textos com cara de número de lote, na ordem em que aparecem, e a posição de cada número
    QStringList ordemCamadas;
    QHash<QString, int> indiceDaCamada;
    struct Numero
    {
        QPointF posicao;
        int camada;
    };
    std::vector<Numero> numeros;
    for (const DesenhoDxf::Texto &t : arquivo.textos) {
        if (!pareceNumeroDeLote(t.texto))
            continue;
        auto it = indiceDaCamada.constFind(t.camada);
        if (it == indiceDaCamada.constEnd()) {
            it = indiceDaCamada.insert(t.camada, int(ordemCamadas.size()));
            ordemCamadas << t.camada;
        }
        numeros.push_back({t.posicao, *it});
    }
    // Os contornos do tamanho de um lote, na ordem do desenho
    std::vector<const DesenhoDxf::Polilinha *> contornos;
    QList<QRectF> caixas;
    for (const DesenhoDxf::Polilinha &p : arquivo.polilinhas) {
        if (!p.fechada || (!camadaLotes.isEmpty() && p.camada != camadaLotes))
            continue;
        const double a = DesenhoDxf::area(p.pontos);
        if (a < 20 || a > 20000)
            continue;
        contornos.push_back(&p);
        caixas << p.pontos.boundingRect();
    }
    if (contornos.empty() || numeros.empty())
        return {};

    // Quantos números de cada camada caem dentro de cada contorno (basta saber se é um só): cada número olha,
    // pela grade, só os contornos perto dele, e não o desenho inteiro
    const Grade grade(caixas);
    std::vector<std::vector<std::pair<int, int>>> dentro(contornos.size()); // (camada, quantos até 2)
    for (const Numero &n : numeros)
        for (const int k : grade.noPonto(n.posicao)) {
            if (!caixaContem(caixas.at(k), n.posicao) || !dentroParImpar(contornos[size_t(k)]->pontos, n.posicao))
                continue;
            std::vector<std::pair<int, int>> &doContorno = dentro[size_t(k)];
            const auto it = std::find_if(doContorno.begin(), doContorno.end(),
                                         [&n](const std::pair<int, int> &c) { return c.first == n.camada; });
            if (it == doContorno.end())
                doContorno.push_back({n.camada, 1});
            else if (it->second < 2)
                ++it->second;
        }

    // A contagem dos pares (camada do contorno, camada dos números com um número só dentro), na ordem dos
    // contornos e, em cada um, na das camadas de texto: o primeiro par contado ganha o empate
    struct Par
    {
        QString lotes, numeros;
        int conta;
    };
    QList<Par> pares;
    QHash<QString, int> posicaoDoPar;
    for (size_t k = 0; k < contornos.size(); ++k) {
        std::vector<std::pair<int, int>> &doContorno = dentro[k];
        std::sort(doContorno.begin(), doContorno.end());
        for (const auto &[camadaTexto, quantos] : doContorno) {
            if (quantos != 1)
                continue;
            const QString &camada = contornos[k]->camada;
            const QString chave = camada + QChar(0) + ordemCamadas.at(camadaTexto);
            auto it = posicaoDoPar.find(chave);
            if (it == posicaoDoPar.end()) {
                it = posicaoDoPar.insert(chave, int(pares.size()));
                pares.append({camada, ordemCamadas.at(camadaTexto), 0});
            }
            ++pares[*it].conta;
        }
    }
    QPair<QString, QString> melhor;
    int melhorConta = 0;
    for (const Par &p : pares)
        if (p.conta > melhorConta) {
            melhorConta = p.conta;
            melhor = {p.lotes, p.numeros};
        }
    return melhor;
}

} // namespace

DesenhoDxf::Identificacao DesenhoDxf::identificar(const Arquivo &arquivo, const QString &camadaLotes,
                                                  const QString &camadaNumeros, const QList<LoteCadastro> &lotes)
{
    Identificacao r;

    // 1. Os contornos fechados da camada, sem os repetidos (mesma área e mesmo centro)
    QList<Trabalho> trabalho;
    // Células de 0,1 pelo centro da caixa, para achar os repetidos. A chave é o par de células (nada de
    // multiplicar: em coordenadas enormes a conta estouraria 64 bits), cada uma limitada ao que um double
    // conta inteiro
    QHash<QPair<qint64, qint64>, QList<int>> porCentro;
    auto celula = [](double v, int d) {
        const double c = std::floor(v / 0.1);
        return qint64(std::isfinite(c) ? std::clamp(c, -4e15, 4e15) : 0.0) + d;
    };
    auto celulaDoCentro = [&celula](const QPointF &c, int dx, int dy) { return qMakePair(celula(c.x(), dx), celula(c.y(), dy)); };
    for (const Polilinha &p : arquivo.polilinhas) {
        if (p.camada != camadaLotes || !p.fechada)
            continue;
        ++r.contornosNaCamada;
        const double a = area(p.pontos);
        if (a < 20)
            continue;
        const QRectF caixa = p.pontos.boundingRect();
        const QPointF centro = caixa.center();
        bool repetido = false;
        for (int dx = -1; dx <= 1 && !repetido; ++dx)
            for (int dy = -1; dy <= 1 && !repetido; ++dy)
                for (const int k : porCentro.value(celulaDoCentro(centro, dx, dy))) {
                    const Trabalho &t = trabalho.at(k);
                    const QPointF d = t.caixa.center() - centro;
                    if (std::fabs(t.area - a) < 0.05 && std::hypot(d.x(), d.y()) < 0.05) {
                        repetido = true;
                        break;
                    }
                }
        if (repetido)
            continue;
        porCentro[celulaDoCentro(centro, 0, 0)].append(int(trabalho.size()));
        trabalho.append({p.pontos, caixa, a, QString(), 0});
    }

    // 2. Os números: cada um vai para o menor contorno que o contém
    {
        QList<QRectF> caixas;
        caixas.reserve(trabalho.size());
        for (const Trabalho &t : trabalho)
            caixas << t.caixa;
        const Grade grade(caixas);
        for (const Texto &t : arquivo.textos) {
            if (t.camada != camadaNumeros || !pareceNumeroDeLote(t.texto))
                continue;
            ++r.numerosNaCamada;
            int dono = -1;
            for (const int k : grade.noPonto(t.posicao)) {
                const Trabalho &c = trabalho.at(k);
                if (!caixaContem(c.caixa, t.posicao) || !dentroParImpar(c.pontos, t.posicao))
                    continue;
                if (dono < 0 || c.area < trabalho.at(dono).area)
                    dono = k;
            }
            if (dono < 0)
                continue;
            Trabalho &c = trabalho[dono];
            const QString normal = normalizarNumero(t.texto);
            if (c.numerosDentro == 0)
                c.numerosDentro = 1;
            else if (normal != c.numero)
                ++c.numerosDentro;
            if (c.numero.isEmpty())
                c.numero = normal;
        }
    }

    // 3. O limite de tamanho (os contornos das quadras e do loteamento inteiro ficam de fora)
    double maiorArea = 0;
    for (const LoteCadastro &l : lotes)
        maiorArea = std::max(maiorArea, l.area);
    const double limite = maiorArea > 0 ? 1.5 * maiorArea : 5000.0;
    QList<QRectF> caixasDosContornos;
    for (const Trabalho &t : trabalho) {
        if (t.area > limite)
            continue;
        if (t.numerosDentro >= 2) {
            ++r.contornosComDoisNumeros;
            continue;
        }
        r.contornos.append({t.pontos, t.area, t.numero, t.numerosDentro});
        caixasDosContornos << t.caixa;
    }
    const int nContornos = int(r.contornos.size());
    const int nLotes = int(lotes.size());

    QList<QString> loteNormal;
    loteNormal.reserve(nLotes);
    QHash<QString, QList<int>> lotesPorNumero;
    for (int i = 0; i < nLotes; ++i) {
        loteNormal << normalizarNumero(lotes.at(i).lote);
        lotesPorNumero[loteNormal.last()].append(i);
    }

    QHash<int, int> loteDoContorno, contornoDoLote;
    QHash<int, Como> comoDoLote;
    auto ligar = [&](int contorno, int lote, Como como) {
        loteDoContorno.insert(contorno, lote);
        contornoDoLote.insert(lote, contorno);
        comoDoLote.insert(lote, como);
    };

    // 4. Candidatos pelo número e a área
    QList<QList<int>> candidatos(nContornos);
    for (int c = 0; c < nContornos; ++c) {
        const Contorno &ct = r.contornos.at(c);
        if (ct.numero.isEmpty())
            continue;
        for (const int i : lotesPorNumero.value(ct.numero)) {
            const LoteCadastro &l = lotes.at(i);
            if (l.area <= 0 || std::fabs(ct.area - l.area) <= std::max(0.01 * l.area, 1.0))
                candidatos[c] << i;
        }
    }

    // 5. Um candidato só: ligado, salvo quando o mesmo lote é o único de dois contornos
    {
        QHash<int, int> vezes;
        for (int c = 0; c < nContornos; ++c)
            if (candidatos.at(c).size() == 1)
                ++vezes[candidatos.at(c).first()];
        for (int c = 0; c < nContornos; ++c)
            if (candidatos.at(c).size() == 1 && vezes.value(candidatos.at(c).first()) == 1)
                ligar(c, candidatos.at(c).first(), NumeroEArea);
    }

    // 6. Pelas quadras dos vizinhos já ligados, até uma passada não ligar nada
    {
        const Grade grade(caixasDosContornos);
        bool ligou = true;
        while (ligou) {
            ligou = false;
            for (int c = 0; c < nContornos; ++c) {
                if (candidatos.at(c).size() < 2 || loteDoContorno.contains(c))
                    continue;
                const QRectF crescida = caixasDosContornos.at(c).adjusted(-0.2, -0.2, 0.2, 0.2);
                QSet<QString> quadras;
                for (const int o : grade.naCaixa(crescida)) {
                    const auto it = loteDoContorno.constFind(o);
                    if (it == loteDoContorno.constEnd() || o == c || !crescida.intersects(caixasDosContornos.at(o)))
                        continue;
                    if (encostam(r.contornos.at(c).pontos, r.contornos.at(o).pontos, 0.15))
                        quadras.insert(lotes.at(*it).quadra);
                }
                int escolhido = -1, quantos = 0;
                for (const int i : candidatos.at(c))
                    if (!contornoDoLote.contains(i) && quadras.contains(lotes.at(i).quadra)) {
                        escolhido = i;
                        ++quantos;
                    }
                if (quantos == 1) {
                    ligar(c, escolhido, NumeroAreaVizinhos);
                    ligou = true;
                }
            }
        }
    }

    // 7. Só pela área, nos contornos sem número
    for (int c = 0; c < nContornos; ++c) {
        const Contorno &ct = r.contornos.at(c);
        if (!ct.numero.isEmpty() || loteDoContorno.contains(c))
            continue;
        int escolhido = -1, quantos = 0;
        for (int i = 0; i < nLotes && quantos < 2; ++i) {
            const LoteCadastro &l = lotes.at(i);
            if (!contornoDoLote.contains(i) && l.area > 0 && std::fabs(ct.area - l.area) <= 0.1) {
                escolhido = i;
                ++quantos;
            }
        }
        if (quantos == 1)
            ligar(c, escolhido, SoArea);
    }

    // 8. Pelo número, com a área diferente (até 5%)
    QHash<QString, QList<int>> contornosPorNumero;
    for (int c = 0; c < nContornos; ++c)
        if (!r.contornos.at(c).numero.isEmpty())
            contornosPorNumero[r.contornos.at(c).numero].append(c);
    for (int i = 0; i < nLotes; ++i) {
        const LoteCadastro &l = lotes.at(i);
        if (contornoDoLote.contains(i) || l.area <= 0 || loteNormal.at(i).isEmpty())
            continue;
        int melhor = -1;
        double menorDif = 0;
        for (const int c : contornosPorNumero.value(loteNormal.at(i))) {
            if (loteDoContorno.contains(c))
                continue;
            const double dif = std::fabs(r.contornos.at(c).area - l.area) / l.area;
            if (dif <= 0.05 && (melhor < 0 || dif < menorDif)) {
                melhor = c;
                menorDif = dif;
            }
        }
        if (melhor < 0)
            continue;
        bool outro = false;
        for (const int j : lotesPorNumero.value(loteNormal.at(i))) {
            if (j == i || contornoDoLote.contains(j) || lotes.at(j).area <= 0)
                continue;
            if (std::fabs(r.contornos.at(melhor).area - lotes.at(j).area) / lotes.at(j).area <= 0.05) {
                outro = true;
                break;
            }
        }
        if (!outro)
            ligar(melhor, i, AreaDiferente);
    }

    // 9. Um resultado por lote cadastrado, na ordem recebida
    r.lotes.reserve(nLotes);
    for (int i = 0; i < nLotes; ++i) {
        const LoteCadastro &l = lotes.at(i);
        LoteIdentificado li{l.id, l.quadra, l.lote, l.area, -1, Nenhum};
        const auto it = contornoDoLote.constFind(i);
        if (it != contornoDoLote.constEnd()) {
            li.contorno = *it;
            li.como = comoDoLote.value(i);
        }
        r.lotes.append(li);
    }
    return r;
}

QString DesenhoDxf::sugerirCamadaLotes(const Arquivo &arquivo) { return sugerirCamadas(arquivo, QString()).first; }

QString DesenhoDxf::sugerirCamadaNumeros(const Arquivo &arquivo, const QString &camadaLotes)
{
    return sugerirCamadas(arquivo, camadaLotes).second;
}

QString DesenhoDxf::sugerirCamadaEixos(const Arquivo &arquivo)
{
    for (const QString &c : arquivo.camadas)
        if (c.contains(QLatin1String("EIXO"), Qt::CaseInsensitive))
            return c;
    return QString();
}

QString DesenhoDxf::textoDoComo(Como como)
{
    switch (como) {
    case NumeroEArea: return QStringLiteral("pelo número e a área");
    case NumeroAreaVizinhos: return QStringLiteral("pelo número, a área e os vizinhos");
    case SoArea: return QStringLiteral("⚠ só pela área (o número não está dentro do contorno)");
    case AreaDiferente: return QStringLiteral("⚠ pelo número; a área do desenho é diferente");
    case Nenhum: break;
    }
    return QString();
}
