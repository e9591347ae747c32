// O desenho do topógrafo: a leitura de um DXF R2018 de uns 20 MB (33 mil lotes, escrito pelo ezdxf) ao lado
// do ezdxf.readfile no mesmo arquivo e na mesma rodada, com o pico de memória; e a identificação com a
// frente e os fundos de um desenho de 2.000 lotes. Precisa do python3 do sistema com o python3-ezdxf.
#include "apoio/DesenhoDeMedida.h"
#include "apoio/Medida.h"
#include "loteamentos/DesenhoDxf.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const char *const kScript = R"PY(
import sys, time, ezdxf
from ezdxf.enums import TextEntityAlignment
caminho, n = sys.argv[1], int(sys.argv[2])
doc = ezdxf.new("R2018")
for nome in ("LOTES", "NUMEROS", "DIVISAS"):
    doc.layers.add(nome)
msp = doc.modelspace()
for i in range(n):
    q, k = divmod(i, 200)
    fila, col = divmod(k, 100)
    x0 = 700000 + col * 12.0
    y0 = 7000000 + q * 80.0 + fila * 30.0
    msp.add_lwpolyline([(x0, y0), (x0 + 6, y0), (x0 + 12, y0), (x0 + 12, y0 + 10), (x0 + 12, y0 + 20), (x0 + 12, y0 + 30),
                        (x0 + 6, y0 + 30), (x0, y0 + 30)], close=True, dxfattribs={"layer": "LOTES"})
    msp.add_line((x0, y0 - 1), (x0 + 12, y0 - 1), dxfattribs={"layer": "DIVISAS"})
    msp.add_text(str(k + 1), dxfattribs={"layer": "NUMEROS", "height": 1.5}).set_placement(
        (x0 + 6, y0 + 15), align=TextEntityAlignment.MIDDLE_CENTER)
doc.saveas(caminho)
t = time.perf_counter()
ezdxf.readfile(caminho)
print(int((time.perf_counter() - t) * 1e6))
)PY";

long picoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QPolygonF retangulo(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto &out = Medida::saida();

    // 1. A leitura contra o ezdxf
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("gerar.py"));
    const QString dxf = dir.filePath(QStringLiteral("loteamento.dxf"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write(kScript) < 0)
            return 1;
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {script, dxf, QStringLiteral("33000")});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        out << "sem o ezdxf (python3-ezdxf): " << py.readAllStandardError() << Qt::endl;
        return 1;
    }
    const qint64 ezdxfUs = py.readAllStandardOutput().trimmed().toLongLong();
    const double mb = QFileInfo(dxf).size() / 1e6;
    const long antes = picoKb();
    DesenhoDxf::Arquivo a;
    QString erro;
    qsizetype lidas = 0;
    const qint64 lerUs = Medida::melhorUs(
        [&] {
            DesenhoDxf::ler(dxf, &a, &erro);
            lidas = a.polilinhas.size();
        },
        3);
    const long depois = picoKb();
    Medida::figura(QStringLiteral("ezdxf.readfile (%1 MB)").arg(mb, 0, 'f', 1), ezdxfUs);
    Medida::figura(QStringLiteral("DesenhoDxf::ler (%1 MB)").arg(mb, 0, 'f', 1), lerUs,
                   QStringLiteral("%1 linhas, %2 textos; %3× mais rápido que o ezdxf (alvo ≥ 10×); pico de memória +%4 MB")
                       .arg(lidas)
                       .arg(a.textos.size())
                       .arg(double(ezdxfUs) / double(std::max<qint64>(lerUs, 1)), 0, 'f', 1)
                       .arg((depois - antes) / 1024.0, 0, 'f', 0));
    if (!erro.isEmpty() && lidas == 0)
        out << "erro: " << erro << Qt::endl;

    // 2. Identificação com a frente e os fundos: 2.000 lotes em 10 quadras de 2 filas de 100 (a numeração
    //    recomeça em cada quadra; a profundidade, e com ela a área, muda de quadra para quadra), um eixo de rua
    //    na frente de cada fila
    DesenhoDxf::Arquivo d;
    QList<DesenhoDxf::LoteCadastro> cadastro;
    for (int q = 0; q < 10; ++q)
        for (int fila = 0; fila < 2; ++fila)
            for (int col = 0; col < 100; ++col) {
                const double h = 30.0 + q;
                const double x = 700000 + col * 12.0, y = 7000000 + q * 80.0 + fila * h;
                d.polilinhas.append({QStringLiteral("LOTES"), retangulo(x, y, 12, h), true});
                const int numero = fila * 100 + col + 1;
                d.textos.append({QStringLiteral("NUMEROS"), QString::number(numero), QPointF(x + 6, y + h / 2)});
                cadastro.append({int(cadastro.size()) + 1, QString(QChar(u'A' + q)), QString::number(numero), 12 * h});
            }
    for (int q = 0; q < 10; ++q) {
        const double y = 7000000 + q * 80.0;
        d.polilinhas.append({QStringLiteral("EIXO"), QPolygonF({QPointF(699990, y - 6), QPointF(701210, y - 6)}), false});
        d.polilinhas.append({QStringLiteral("EIXO"), QPolygonF({QPointF(699990, y + 2 * (30.0 + q) + 6), QPointF(701210, y + 2 * (30.0 + q) + 6)}), false});
    }
    d.camadas = {QStringLiteral("EIXO"), QStringLiteral("LOTES"), QStringLiteral("NUMEROS")};
    DesenhoDxf::Identificacao r;
    const qint64 idUs = Medida::melhorUs([&] { r = DesenhoDxf::identificar(d, QStringLiteral("LOTES"), QStringLiteral("NUMEROS"), cadastro); }, 3);
    QList<QPolygonF> contornos, eixos;
    for (const DesenhoDxf::Contorno &c : r.contornos)
        contornos << c.pontos;
    for (const DesenhoDxf::Polilinha &p : d.polilinhas)
        if (!p.fechada)
            eixos << p.pontos;
    int medidos = 0;
    const qint64 ffUs = Medida::melhorUs(
        [&] {
            medidos = 0;
            for (const QPolygonF &c : contornos)
                medidos += DesenhoDxf::medirFrenteFundos(c, contornos, eixos).ok ? 1 : 0;
        },
        3);
    int ligados = 0;
    for (const DesenhoDxf::LoteIdentificado &l : r.lotes)
        ligados += l.contorno >= 0 ? 1 : 0;
    Medida::figura(QStringLiteral("identificar (2.000 lotes)"), idUs, QStringLiteral("%1 ligados").arg(ligados));
    Medida::figura(QStringLiteral("frente e fundos (2.000 lotes)"), ffUs, QStringLiteral("%1 medidos").arg(medidos));
    Medida::figura(QStringLiteral("identificar + frente e fundos"), idUs + ffUs,
                   QStringLiteral("alvo < 1000 ms: %1").arg(idUs + ffUs < 1000000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));

    // 3. A sugestão das camadas (o que o diálogo faz ao abrir: a camada dos lotes e a dos números dela) ao lado da
    //    identificação dos mesmos lotes: quadras de 2 filas de 100 lotes numerados, com os contornos das quadras
    //    e do loteamento na mesma camada (grandes demais para lote) e uma camada de cotas com números soltos
    out << Qt::endl;
    bool tudoNoAlvo = true;
    for (const int n : {10000, 22500, 90000}) {
        const DesenhoDeMedida::Loteamento g = DesenhoDeMedida::loteamento(n);
        bool acertou = false;
        const qint64 sugUs = Medida::melhorUs([&] { acertou = DesenhoDeMedida::sugerir(g.desenho); }, 3);
        const qint64 identUs = Medida::melhorUs([&] { DesenhoDeMedida::identificar(g); }, 3);
        const double razao = double(sugUs) / double(std::max<qint64>(identUs, 1));
        const bool ok = razao <= 2.0 && acertou;
        tudoNoAlvo = tudoNoAlvo && ok;
        Medida::figura(QStringLiteral("sugerir as camadas (%1 lotes)").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n)), sugUs,
                       QStringLiteral("identificar: %1 ms; razão %2× (alvo ≤ 2× a identificação): %3")
                           .arg(Medida::ms(identUs))
                           .arg(razao, 0, 'f', 2)
                           .arg(ok ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    }
    out << (tudoNoAlvo ? QStringLiteral("Todos no alvo.") : QStringLiteral("Há número ACIMA do alvo.")) << Qt::endl;
    return 0;
}
