/*
 * Reads a text DXF into layers, polylines and texts, turning arcs and bulges into short straight
 * segments. DesenhoDxf::ler checks and decodes the bytes, walks the text as pairs of lines (a
 * group code, then its value) and gathers the pairs of one entity until the next code 0.
 * processarEntidade then turns them into shapes, keeping in Estado what must outlast one entity:
 * the open polyline, the layers seen and the line of the first bad number. Errors travel through
 * Estado too: the number readers record the line, and ler looks at it after each entity and gives
 * up.
 */
#include "loteamentos/DesenhoDxf.h"

#include <QCollator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

// A leitura do DXF em texto: o espaço do modelo (LINE, ARC, LWPOLYLINE, POLYLINE com VERTEX e SEQEND,
// TEXT e MTEXT). Os blocos e as suas inserções ficam de fora. O texto decodificado fica inteiro na
// memória e as linhas são pedaços dele (QStringView), sem uma cópia por linha.

namespace {

const QString msgAbrir = QStringLiteral("Não consegui abrir o arquivo.");
const QString msgBinario = QStringLiteral(
    "Este DXF está no formato binário. No programa do topógrafo, salve de novo como DXF em texto (\"ASCII\").");
const QString msgNaoDxf = QStringLiteral("Este arquivo não parece um DXF (o desenho do AutoCAD salvo como DXF).");
const QString msgLinha = QStringLiteral("O DXF está com um erro na linha %1.");
const QString msgSemLinhas = QStringLiteral("O DXF não tem nenhuma linha no desenho (o \"modelo\").");
const QString msgCortado = QStringLiteral("O DXF está incompleto (o arquivo foi cortado).");
const QString msgGrande = QStringLiteral("O DXF é grande demais (mais de 512 MB).");
const QString msgCancelado = QStringLiteral("A leitura do desenho foi cancelada.");
const QString msgForaDoAlcance = QStringLiteral(
    "O DXF tem uma coordenada fora do que um levantamento pode ter na linha %1 (mais de um bilhão de unidades do "
    "centro do desenho). Confira no programa do topógrafo se o desenho está em metros e apague o ponto perdido.");

// Onde a sequência UTF-8 deixa de valer; -1 quando vale inteira. `cortada` diz se o erro é só uma
// sequência começada e não terminada no fim dos bytes (o arquivo cortado no meio de uma letra).
qsizetype primeiroByteInvalido(const QByteArray &bytes, bool *cortada)
{
    *cortada = false;
    // The bytes are read as unsigned because a plain char may be signed, and then no byte from
    // 0x80 up would compare as expected.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int seguem = 0;
        // The allowed range of the second byte narrows for four lead bytes: 0xE0 and 0xF0 would
        // otherwise admit overlong forms, 0xED the surrogates and 0xF4 values above U+10FFFF. Lead
        // bytes 0xC0 and 0xC1 match no branch for the same overlong reason.
        unsigned char min2 = 0x80, max2 = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            seguem = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            seguem = 2;
            if (c == 0xE0)
                min2 = 0xA0;
            else if (c == 0xED)
                max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguem = 3;
            if (c == 0xF0)
                min2 = 0x90;
            else if (c == 0xF4)
                max2 = 0x8F;
        } else
            return i;
        for (int k = 1; k <= seguem; ++k) {
            // Bytes ending in E2 82 lack the third byte and count as cut; E2 followed by 41 is
            // plainly invalid and leaves cortada false. The index returned is that of the lead
            // byte in both cases.
            if (i + k >= n) {
                *cortada = true;
                return i;
            }
            const unsigned char d = p[i + k];
            if (k == 1 ? (d < min2 || d > max2) : (d < 0x80 || d > 0xBF))
                return i;
        }
        i += seguem + 1;
    }
    return -1;
}

// Windows-1252 (a página de código dos DXF antigos, R12 a R2004): igual ao Latin-1 fora de 0x80..0x9F
QString deCp1252(const QByteArray &bytes)
{
    static const char16_t altos[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Latin-1 gives one character per byte with the same number, so the loop can patch the string
    // in place without changing its length. Byte 0x85, for instance, takes entry 5 of the table.
    QString s = QString::fromLatin1(bytes);
    QChar *d = s.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = d[i].unicode();
        if (u >= 0x80 && u <= 0x9F)
            d[i] = QChar(altos[u - 0x80]);
    }
    return s;
}

// A versão do cabeçalho ($ACADVER), "AC1009" por exemplo; vazia sem ela
QByteArray versaoDoCabecalho(const QByteArray &bytes)
{
    // Both distance limits keep a chance match deep in the drawing from passing for the header.
    // The result can be shorter than six bytes when the file ends there, which is why ler checks
    // the size before comparing.
    const qsizetype i = bytes.indexOf("$ACADVER");
    if (i < 0 || i > 65536)
        return {};
    const qsizetype ac = bytes.indexOf("AC1", i);
    if (ac < 0 || ac - i > 64)
        return {};
    return bytes.mid(ac, 6);
}

// One group of an entity. The value is a view into the decoded text in ler, so that text must
// outlive the pairs and stay unchanged while they are in use.
struct Par
{
    int codigo;
    QStringView valor;
    qsizetype linha; // número (a partir de 1) da linha do valor
};

// What survives from one entity to the next. A POLYLINE arrives as several records, so its layer,
// flags and points wait here until terminarPolyline. vertices and bulges grow together: bulge i
// belongs to the segment from vertex i to the next one. Both error lines keep the first
// occurrence.
struct Estado
{
    DesenhoDxf::Arquivo *arquivo = nullptr;
    QSet<QString> camadas;
    bool polilinhaAberta = false;
    bool polilinhaFechada = false;
    bool polilinhaEspelhada = false;
    QString polilinhaCamada;
    QPolygonF vertices;
    QList<double> bulges;
    qsizetype linhaDoErro = 0; // linha de um número que não é número (0: nenhum)
    qsizetype linhaForaDoAlcance = 0; // linha de uma coordenada longe demais (0: nenhuma)
};

constexpr double grausParaRad = 0.017453292519943295;
constexpr double cincoGrausRad = 0.08726646259971647;

// Replaces each segment that has a bulge by points along its arc. The bulge is the tangent of a
// quarter of the arc's angle, positive when it turns counter-clockwise. From (0,0) to (2,0) with
// bulge 1, the angle is 180 degrees, the radius 1 and the centre (1,0); the arc starts at 180
// degrees and passes through (1,-1) halfway.
QPolygonF expandirBulges(const QPolygonF &v, const QList<double> &bulges, bool fechada)
{
    const qsizetype m = v.size();
    if (m < 2)
        return v;
    QPolygonF saida;
    saida.reserve(m + 8);
    saida << v.at(0);
    // A closed line has one more segment, from the last vertex back to the first; the modulo below
    // supplies that end point.
    const qsizetype segmentos = fechada ? m : m - 1;
    for (qsizetype i = 0; i < segmentos; ++i) {
        const QPointF a = v.at(i);
        const QPointF b = v.at((i + 1) % m);
        const double bulge = i < bulges.size() ? bulges.at(i) : 0.0;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double d = std::sqrt(dx * dx + dy * dy);
        const double theta = 4.0 * std::atan(bulge);
        // A straight segment, or two vertices in the same place, just adds the end point. Going on
        // with a zero distance would divide by zero in the normal below.
        if (std::fabs(bulge) <= 1e-9 || d < 1e-9 || std::fabs(theta) < 1e-9) {
            saida << b;
            continue;
        }
        const double raio = d / (2.0 * std::sin(std::fabs(theta) / 2.0));
        // Rounding can make the difference slightly negative for a half circle, and the square
        // root would then give NaN; the floor of zero prevents that.
        const double h = std::sqrt(std::max(raio * raio - d * d / 4.0, 0.0));
        // The normal points to the left of the chord. The centre lies on that side for a
        // counter-clockwise arc below half a turn or a clockwise one above it, and on the right
        // otherwise.
        const double g = ((theta > 0) == (std::fabs(theta) < M_PI)) ? 1.0 : -1.0;
        const double nx = -dy / d, ny = dx / d;
        const double cx = (a.x() + b.x()) / 2.0 + g * h * nx;
        const double cy = (a.y() + b.y()) / 2.0 + g * h * ny;
        const double phi0 = std::atan2(a.y() - cy, a.x() - cx);
        // Steps of at most five degrees: an arc of 12 degrees gives 2.4, rounded up to 3. The
        // minimum is two, so even a slight curve keeps one point off the chord.
        int passos = int(std::ceil(std::fabs(theta) / cincoGrausRad));
        if (passos < 3)
            passos = 2;
        for (int j = 1; j < passos; ++j) {
            const double t = phi0 + j * theta / passos;
            saida << QPointF(cx + raio * std::cos(t), cy + raio * std::sin(t));
        }
        // The end vertex is added as it was read, not computed from the angle, so neighbouring
        // segments meet exactly.
        saida << b;
    }
    // The closing segment ends on the first vertex and repeats it. A square of four vertices has
    // five points here and leaves with four, the closed flag standing for the last side.
    if (fechada && saida.size() >= 2) {
        const QPointF dif = saida.first() - saida.last();
        if (std::sqrt(dif.x() * dif.x() + dif.y() * dif.y()) < 1e-6)
            saida.removeLast();
    }
    return saida;
}

void adicionar(Estado &e, const QString &camada, const QPolygonF &pontos, bool fechada)
{
    if (pontos.size() < 2)
        return;
    // Closed needs more than two points, counted after the bulges are expanded: two vertices with
    // bulge 1 form a full circle and stay closed, while two straight ones become an open line. A
    // layer is recorded only along with something drawn on it.
    e.arquivo->polilinhas.append({camada, pontos, fechada && pontos.size() > 2});
    e.camadas.insert(camada);
}

void terminarPolyline(Estado &e)
{
    // Called by SEQEND, by the other entities that may follow and at the end of the reading. The
    // flag makes the repeated calls harmless, and a polyline that lost its SEQEND is still kept.
    if (!e.polilinhaAberta)
        return;
    e.polilinhaAberta = false;
    adicionar(e, e.polilinhaCamada, expandirBulges(e.vertices, e.bulges, e.polilinhaFechada), e.polilinhaFechada);
    e.vertices.clear();
    e.bulges.clear();
}

// Um número em notação C (ponto decimal), inteiro no texto: "1,5", "12 m", "nan" e "inf" não são números.
// Direto dos caracteres, sem o caminho do QLocale (que é a maior parte do tempo num DXF de milhões de linhas).
bool paraDouble(QStringView v, double *saida)
{
    v = v.trimmed();
    // from_chars refuses a leading plus sign, which the text may carry, so it is taken off first.
    if (v.startsWith(QLatin1Char('+')))
        v = v.mid(1);
    if (v.isEmpty() || v.size() > 64)
        return false;
    char buf[64];
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c > 127)
            return false;
        buf[i] = char(c);
    }
    const char *fim = buf + v.size();
    const auto r = std::from_chars(buf, fim, *saida);
    // The end pointer must reach the end of the text, or "12 m" would pass as 12. from_chars
    // accepts "nan" and "inf", hence the last test.
    return r.ec == std::errc() && r.ptr == fim && std::isfinite(*saida);
}

// Um inteiro de 32 bits em base 10 (o código de grupo e os sinalizadores)
bool paraInt(QStringView v, int *saida)
{
    v = v.trimmed();
    if (v.isEmpty())
        return false;
    bool negativo = false;
    qsizetype i = 0;
    if (v.at(0) == QLatin1Char('-') || v.at(0) == QLatin1Char('+')) {
        negativo = v.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == v.size())
        return false;
    qint64 n = 0;
    for (; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        // The limit is one above the largest int, so that -2147483648 can get through; the
        // positive 2147483648 is refused after the sign is applied. Stopping here also keeps a
        // long row of digits from overflowing the 64-bit sum.
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negativo)
        n = -n;
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return false;
    *saida = int(n);
    return true;
}

// Um número do desenho: o que não é número (ou é "nan", "inf") marca a linha do erro
double numero(Estado &e, const Par &p)
{
    double v = 0;
    if (!paraDouble(p.valor, &v)) {
        // The first bad line is kept because the message should point to where the trouble starts.
        // The 0 returned merely lets the entity finish; ler fails right after it.
        if (e.linhaDoErro == 0)
            e.linhaDoErro = p.linha;
        return 0;
    }
    return v;
}

// Uma coordenada (ou um raio) do desenho: longe demais não é levantamento nenhum (um ponto perdido, outra
// unidade) e faria as medidas e as chaves das contas estourarem; marca a linha
double coordenada(Estado &e, const Par &p)
{
    const double v = numero(e, p);
    if (std::fabs(v) > DesenhoDxf::maiorCoordenada && e.linhaForaDoAlcance == 0)
        e.linhaForaDoAlcance = p.linha;
    return v;
}

// Unlike numero, an unreadable value gives 0 without marking an error: the flags then count as not
// set.
int inteiro(const Par &p)
{
    int v = 0;
    return paraInt(p.valor, &v) ? v : 0;
}

QString limparMtext(QString t)
{
    static const QRegularExpression codigos(QStringLiteral("\\\\[A-Za-z][^;\\\\{}]*;"));
    static const QRegularExpression sublinhados(QStringLiteral("\\\\[LlOoKk]"));
    // Line breaks must go first: the pattern for formatting codes would otherwise take "\PLote;"
    // whole and lose the word. In order, "{\H2.5;Lote 12}\P300 m" loses its break, its height code
    // and its braces, and ends as "Lote 12 300 m".
    t.replace(QLatin1String("\\P"), QLatin1String(" "));
    t.remove(codigos);
    t.remove(sublinhados);
    t.remove(QLatin1Char('{'));
    t.remove(QLatin1Char('}'));
    return t.simplified();
}

void processarEntidade(Estado &e, QStringView nome, const std::vector<Par> &pares)
{
    QString camada;
    bool papel = false;
    double extrusaoZ = 1;
    // A first pass for what applies to the whole entity: layer, paper space and extrusion. It has
    // to finish before the points are read, because the extrusion may come after them in the file
    // and decides whether they are mirrored.
    for (const Par &p : pares) {
        if (p.codigo == 8)
            camada = p.valor.trimmed().toString();
        else if (p.codigo == 67)
            papel = p.valor.trimmed() == QLatin1String("1");
        else if (p.codigo == 230)
            extrusaoZ = numero(e, p);
    }
    const bool espelhada = extrusaoZ < 0;

    if (nome == QLatin1String("VERTEX")) {
        // Vertices of a polyline in paper space end up here too: that POLYLINE never opens one, so
        // its vertices find nothing to join and are dropped.
        if (!e.polilinhaAberta)
            return;
        double x = 0, y = 0, bulge = 0;
        int flags = 0;
        for (const Par &p : pares) {
            switch (p.codigo) {
            case 10: x = coordenada(e, p); break;
            case 20: y = coordenada(e, p); break;
            case 42: bulge = numero(e, p); break;
            case 70: flags = inteiro(p); break;
            default: break;
            }
        }
        // Bit 16 marks a control point of a spline's frame, which isn't on the drawn curve.
        if (flags & 16)
            return;
        // Os vértices estão no sistema da POLYLINE: com a extrusão para baixo, o desenho é o espelho
        if (e.polilinhaEspelhada) {
            x = -x;
            bulge = -bulge;
        }
        e.vertices << QPointF(x, y);
        e.bulges << bulge;
        return;
    }
    if (nome == QLatin1String("SEQEND")) {
        terminarPolyline(e);
        return;
    }
    if (nome == QLatin1String("POLYLINE")) {
        // Closes a previous polyline before its fields are overwritten. It comes before the paper
        // space test so that a skipped POLYLINE can't leave the earlier one open to receive its
        // vertices.
        terminarPolyline(e);
        if (papel)
            return;
        int flags = 0;
        for (const Par &p : pares)
            if (p.codigo == 70)
                flags = inteiro(p);
        e.polilinhaAberta = true;
        e.polilinhaCamada = camada;
        e.polilinhaFechada = flags & 1;
        // Só a polilinha 2D tem o sistema da extrusão; a 3D e as malhas estão no sistema do mundo
        e.polilinhaEspelhada = espelhada && (flags & (8 | 16 | 64)) == 0;
        e.vertices.clear();
        e.bulges.clear();
        return;
    }
    // Any other entity ends an open polyline, even one this reader doesn't draw.
    terminarPolyline(e);
    if (papel)
        return;

    if (nome == QLatin1String("LINE")) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (const Par &p : pares) {
            switch (p.codigo) {
            case 10: x1 = coordenada(e, p); break;
            case 20: y1 = coordenada(e, p); break;
            case 11: x2 = coordenada(e, p); break;
            case 21: y2 = coordenada(e, p); break;
            default: break;
            }
        }
        adicionar(e, camada, QPolygonF({QPointF(x1, y1), QPointF(x2, y2)}), false);
    } else if (nome == QLatin1String("ARC")) {
        double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0;
        for (const Par &p : pares) {
            switch (p.codigo) {
            case 10: cx = coordenada(e, p); break;
            case 20: cy = coordenada(e, p); break;
            case 40: r = coordenada(e, p); break;
            case 50: a0 = numero(e, p); break;
            case 51: a1 = numero(e, p); break;
            default: break;
            }
        }
        if (espelhada) {
            cx = -cx;
            // Mirroring reverses the direction, so the two angles swap places to keep the arc
            // counter-clockwise: 0 to 90 becomes 90 to 180.
            const double b0 = 180.0 - a1, b1 = 180.0 - a0;
            a0 = b0;
            a1 = b1;
        }
        // O giro do arco fica em 0..360 graus: ângulos enormes não viram laço nem milhões de pontos
        double giro = a1 - a0;
        // Two finite but huge angles can overflow when subtracted; each is then reduced to one
        // turn before the difference is taken.
        if (!std::isfinite(giro))
            giro = std::fmod(a1, 360.0) - std::fmod(a0, 360.0);
        // From 350 to 10 the difference is -340, which becomes a sweep of 20 degrees across zero.
        // A sweep of 720 reduces to 0 and is put back to 360, so a full circle doesn't vanish.
        if (giro < 0 || giro > 360) {
            const bool maisDeUmaVolta = giro > 360;
            giro = std::fmod(giro, 360.0);
            if (giro < 0)
                giro += 360.0;
            if (maisDeUmaVolta && giro == 0)
                giro = 360.0;
        }
        a0 = std::fmod(a0, 360.0);
        // One step for every five degrees or less, with a minimum of two: 20 degrees gives 4 steps
        // and 5 points, since both ends are included.
        int n = int(std::ceil(giro / 5.0));
        if (n < 3)
            n = 2;
        QPolygonF pts;
        pts.reserve(n + 1);
        for (int i = 0; i <= n; ++i) {
            const double t = (i * giro / n + a0) * grausParaRad;
            pts << QPointF(cx + r * std::cos(t), cy + r * std::sin(t));
        }
        adicionar(e, camada, pts, false);
    } else if (nome == QLatin1String("LWPOLYLINE")) {
        QPolygonF v;
        QList<double> bulges;
        bool xPendente = false;
        double x = 0;
        bool fechada = false;
        for (const Par &p : pares) {
            switch (p.codigo) {
            case 10:
                x = coordenada(e, p);
                xPendente = true;
                break;
            case 20:
                // A vertex is born when the Y that follows an X arrives, and its bulge of 0 is
                // added with it so the two lists keep the same length. A Y without an X before it
                // is ignored.
                if (xPendente) {
                    v << QPointF(espelhada ? -x : x, coordenada(e, p));
                    bulges << 0.0;
                    xPendente = false;
                }
                break;
            case 42:
                // The bulge comes after its vertex, so it replaces the 0 of the last one. Its sign
                // flips with the mirror, which reverses the turn.
                if (!v.isEmpty()) {
                    const double b = numero(e, p);
                    bulges.last() = espelhada ? -b : b;
                }
                break;
            case 70: fechada = inteiro(p) & 1; break;
            default: break;
            }
        }
        adicionar(e, camada, expandirBulges(v, bulges, fechada), fechada);
    } else if (nome == QLatin1String("TEXT") || nome == QLatin1String("MTEXT")) {
        const bool ehTexto = nome == QLatin1String("TEXT");
        QString principal, pedacos;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool justificado = false;
        for (const Par &p : pares) {
            switch (p.codigo) {
            case 1: principal = p.valor.toString(); break;
            case 3: pedacos += p.valor; break;
            case 10: x1 = coordenada(e, p); break;
            case 20: y1 = coordenada(e, p); break;
            case 11: x2 = coordenada(e, p); break;
            case 21: y2 = coordenada(e, p); break;
            case 72:
            case 73:
                // In TEXT a nonzero alignment moves the anchor to the second point (codes 11 and
                // 21). In MTEXT the same codes mean something else, so they are left alone.
                if (ehTexto && inteiro(p) != 0)
                    justificado = true;
                break;
            default: break;
            }
        }
        // Long MTEXT comes in chunks under code 3 with the last piece under code 1, so the chunks
        // go in front.
        const QString bruto = pedacos + principal;
        const QString texto = ehTexto ? bruto.simplified() : limparMtext(bruto);
        if (texto.isEmpty())
            return;
        QPointF pos = (ehTexto && justificado) ? QPointF(x2, y2) : QPointF(x1, y1);
        if (espelhada)
            pos.setX(-pos.x());
        e.arquivo->textos.append({camada, texto, pos});
        e.camadas.insert(camada);
    }
}

} // namespace

// *arquivo is emptied first and filled as the entities are read. After a false result it may hold
// part of a drawing, so the caller should use it only when this returns true.
bool DesenhoDxf::ler(const QString &caminho, Arquivo *arquivo, QString *erro, const std::function<bool(int porcento)> &andamento)
{
    *arquivo = Arquivo();
    auto falhar = [erro](const QString &m) {
        if (erro)
            *erro = m;
        return false;
    };
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return falhar(msgAbrir);
    if (f.size() > tamanhoMaximo)
        return falhar(msgGrande);
    QByteArray bytes = f.readAll();
    f.close();
    // Checked again because the size reported before reading can fall short, as when the file
    // grows in between.
    if (bytes.size() > tamanhoMaximo)
        return falhar(msgGrande);
    // Tested before decoding, or a binary file would end in a misleading message about a bad line
    // or a file that isn't a DXF.
    if (bytes.startsWith("AutoCAD Binary DXF"))
        return falhar(msgBinario);

    // UTF-8 quando vale inteiro; senão a página de código dos DXF antigos. Um DXF de 2007 em diante é sempre
    // UTF-8: um byte inválido nele é erro do arquivo, não outra página de código.
    QString texto;
    bool cortada = false;
    const qsizetype invalido = primeiroByteInvalido(bytes, &cortada);
    if (invalido < 0)
        texto = QString::fromUtf8(bytes);
    else {
        const QByteArray versao = versaoDoCabecalho(bytes);
        // Versions have the same length and compare in text order: "AC1018" comes before "AC1021"
        // and falls through to the old code page, as does a file without a version.
        if (versao.size() == 6 && versao >= "AC1021") {
            if (cortada)
                return falhar(msgCortado);
            return falhar(msgLinha.arg(bytes.left(invalido).count('\n') + 1));
        }
        texto = deCp1252(bytes);
    }
    bytes = QByteArray();

    const QStringView t(texto);
    if (t.count(QLatin1Char('\n')) + 1 < 4 || !t.contains(QLatin1String("SECTION")) || !t.contains(QLatin1String("ENTITIES")))
        return falhar(msgNaoDxf);

    Estado e;
    e.arquivo = arquivo;
    QString secao;
    bool coletando = false;
    QStringView entidade;
    std::vector<Par> pares;
    pares.reserve(64);
    bool fim = false;

    qsizetype pos = 0;
    qsizetype numeroLinha = 0; // linhas já lidas
    const qsizetype total = t.size();
    auto proximaLinha = [&](QStringView *linha) {
        // A text that ends in a line break yields one last empty line. The main loop then finds no
        // value to pair with it and stops, instead of refusing the empty text as a group code.
        if (pos > total)
            return false;
        qsizetype nl = t.indexOf(QLatin1Char('\n'), pos);
        if (nl < 0)
            nl = total;
        *linha = t.mid(pos, nl - pos);
        pos = nl + 1;
        ++numeroLinha;
        return true;
    };

    QStringView linhaCodigo, linhaValor;
    while (!fim && proximaLinha(&linhaCodigo)) {
        const qsizetype numeroDoCodigo = numeroLinha;
        if (andamento && numeroDoCodigo % 8192 == 1 && !andamento(int(pos * 100 / std::max<qsizetype>(total, 1))))
            return falhar(msgCancelado);
        if (!proximaLinha(&linhaValor))
            break; // uma última linha sem par fica de fora
        int codigo = 0;
        if (!paraInt(linhaCodigo, &codigo))
            return falhar(msgLinha.arg(numeroDoCodigo));
        if (linhaValor.endsWith(QLatin1Char('\r')))
            linhaValor.chop(1);
        // Code 0 starts a new record, which is also the sign that the previous one is complete.
        // The pending entity is processed before EOF is examined, so the last one isn't lost when
        // ENDSEC is absent.
        if (codigo == 0) {
            if (coletando) {
                processarEntidade(e, entidade, pares);
                if (e.linhaDoErro > 0)
                    return falhar(msgLinha.arg(e.linhaDoErro));
                if (e.linhaForaDoAlcance > 0)
                    return falhar(msgForaDoAlcance.arg(e.linhaForaDoAlcance));
            }
            const QStringView valor = linhaValor.trimmed();
            if (valor == QLatin1String("EOF")) {
                fim = true;
                break;
            }
            // Both words clear the section name, and the code 2 that follows SECTION supplies the
            // new one. Entities are gathered only under ENTITIES, which is what leaves the
            // contents of blocks out.
            if (valor == QLatin1String("SECTION") || valor == QLatin1String("ENDSEC")) {
                secao.clear();
                coletando = false;
            } else if (secao == QLatin1String("ENTITIES")) {
                coletando = true;
                entidade = valor;
                pares.clear();
            } else
                coletando = false;
        } else if (codigo == 2 && !coletando && secao.isEmpty())
            secao = linhaValor.trimmed().toString();
        else if (coletando)
            pares.push_back({codigo, linhaValor, numeroLinha});
    }
    // Sem o registro EOF o arquivo acabou antes do fim: o que faltou não é lido como se fosse o desenho todo
    if (!fim)
        return falhar(msgCortado);
    // Adds a polyline still open at the end of the file, before the layers are listed and the
    // drawing is tested for being empty.
    terminarPolyline(e);

    QCollator collator;
    QStringList camadas(e.camadas.cbegin(), e.camadas.cend());
    // The set has no order of its own, so the names are sorted by the collator's language rules,
    // which place accented letters as a reader expects.
    std::sort(camadas.begin(), camadas.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    arquivo->camadas = camadas;
    // A drawing with texts but no lines is refused as well.
    if (arquivo->polilinhas.isEmpty())
        return falhar(msgSemLinhas);
    return true;
}
