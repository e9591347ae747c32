// A leitura do DXF, a geometria e a identificação dos lotes. Os DXF vêm do ezdxf (python3 do Debian) e as
// contas de conferência do próprio ezdxf, do shapely e do PROJ (tests/loteamentos/dxf_de_teste.py).
#include "loteamentos/DesenhoDxf.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace {

const char *const kPython = "/usr/bin/python3";

QList<DesenhoDxf::Polilinha> naCamada(const DesenhoDxf::Arquivo &a, const QString &camada)
{
    QList<DesenhoDxf::Polilinha> saida;
    for (const DesenhoDxf::Polilinha &p : a.polilinhas)
        if (p.camada == camada)
            saida << p;
    return saida;
}

double dist(const QPointF &a, const QPointF &b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

QByteArray dxfMinimo(const QByteArray &entidades)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + entidades + "  0\nENDSEC\n  0\nEOF\n";
}

QPolygonF retangulo(double x, double y, double w, double h)
{
    return QPolygonF({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// A sugestão das camadas contada do jeito direto: cada contorno contra cada número de cada camada (caixa,
// depois par ou ímpar), os pares na ordem em que são contados pela primeira vez
QPair<QString, QString> sugestaoDireta(const DesenhoDxf::Arquivo &a, const QString &camadaLotes)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{1,3}[A-Za-z]?$"));
    QStringList ordem;
    QHash<QString, QList<QPointF>> numeros;
    for (const DesenhoDxf::Texto &t : a.textos) {
        if (!forma.match(t.texto.trimmed()).hasMatch())
            continue;
        if (!numeros.contains(t.camada))
            ordem << t.camada;
        numeros[t.camada] << t.posicao;
    }
    QList<std::tuple<QString, QString, int>> pares;
    for (const DesenhoDxf::Polilinha &p : a.polilinhas) {
        if (!p.fechada || (!camadaLotes.isEmpty() && p.camada != camadaLotes))
            continue;
        const double area = DesenhoDxf::area(p.pontos);
        if (area < 20 || area > 20000)
            continue;
        const QRectF caixa = p.pontos.boundingRect();
        for (const QString &camada : ordem) {
            int dentro = 0;
            for (const QPointF &q : numeros.value(camada)) {
                if (q.x() < caixa.left() || q.x() > caixa.right() || q.y() < caixa.top() || q.y() > caixa.bottom())
                    continue;
                bool impar = false;
                for (qsizetype i = 0, j = p.pontos.size() - 1; i < p.pontos.size(); j = i++) {
                    const QPointF &u = p.pontos.at(i), &v = p.pontos.at(j);
                    if ((u.y() > q.y()) != (v.y() > q.y()) && q.x() < (v.x() - u.x()) * (q.y() - u.y()) / (v.y() - u.y()) + u.x())
                        impar = !impar;
                }
                dentro += impar ? 1 : 0;
            }
            if (dentro != 1)
                continue;
            auto it = std::find_if(pares.begin(), pares.end(), [&](const auto &par) {
                return std::get<0>(par) == p.camada && std::get<1>(par) == camada;
            });
            if (it == pares.end())
                pares.append({p.camada, camada, 1});
            else
                ++std::get<2>(*it);
        }
    }
    QPair<QString, QString> melhor;
    int conta = 0;
    for (const auto &[lotes, nums, n] : pares)
        if (n > conta) {
            conta = n;
            melhor = {lotes, nums};
        }
    return melhor;
}

} // namespace

class TstDesenhoDxf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QJsonObject m_ref;

    QString arquivo(const QString &nome) const { return m_dir.filePath(nome); }
    QString gravar(const QString &nome, const QByteArray &bytes)
    {
        QFile f(arquivo(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }
    QByteArray lerBytes(const QString &nome) const
    {
        QFile f(arquivo(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Os pontos de um arco: nas pontas dadas, todos a menos de 1 mm do círculo e passando perto do meio
    // (o que separa o arco certo do seu complemento no mesmo círculo)
    void conferirArco(const QPolygonF &pts, const QJsonObject &r, bool pontasTrocadas = false)
    {
        const QPointF c(r.value("cx").toDouble(), r.value("cy").toDouble());
        const double raio = r.value("r").toDouble();
        const QPointF a(r.value("ax").toDouble(), r.value("ay").toDouble());
        const QPointF b(r.value("bx").toDouble(), r.value("by").toDouble());
        const QPointF m(r.value("mx").toDouble(), r.value("my").toDouble());
        QVERIFY(pts.size() >= 3);
        QVERIFY2(dist(pts.first(), pontasTrocadas ? b : a) < 1e-3, qPrintable(QStringLiteral("início %1 %2").arg(pts.first().x()).arg(pts.first().y())));
        QVERIFY2(dist(pts.last(), pontasTrocadas ? a : b) < 1e-3, qPrintable(QStringLiteral("fim %1 %2").arg(pts.last().x()).arg(pts.last().y())));
        double perto = 1e18;
        for (const QPointF &p : pts) {
            QVERIFY2(std::fabs(dist(p, c) - raio) < 1e-3, qPrintable(QStringLiteral("fora do círculo: %1 %2").arg(p.x()).arg(p.y())));
            perto = std::min(perto, dist(p, m));
        }
        QVERIFY2(perto < 0.05 * raio + 1e-3, qPrintable(QStringLiteral("o arco do outro lado (%1)").arg(perto)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "sem /usr/bin/python3 (o comando dos testes instala)");
        const QString script = QFINDTESTDATA("loteamentos/dxf_de_teste.py");
        QVERIFY2(!script.isEmpty(), "sem tests/loteamentos/dxf_de_teste.py");
        QProcess py;
        py.start(QString::fromLatin1(kPython), {script, QStringLiteral("gerar"), m_dir.path()});
        QVERIFY(py.waitForFinished(120000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonDocument d = QJsonDocument::fromJson(lerBytes(QStringLiteral("referencias.json")));
        QVERIFY(d.isObject());
        m_ref = d.object();
    }

    void desenhoDoEzdxf()
    {
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(arquivo("completo_r2018.dxf"), &a, &erro), qPrintable(erro));
        // Blocos, inserções e o papel ficam de fora; as camadas acentuadas em UTF-8 ficam como estão
        QCOMPARE(a.camadas, QStringList({"Divisas", "Eixo_Ruas", "Espelho_Arco", "Espelho_LW", "Espelho_PL",
                                         QStringLiteral("Lotes_Área"), QStringLiteral("Números")}));
        const auto lotes = naCamada(a, QStringLiteral("Lotes_Área"));
        QCOMPARE(lotes.size(), 2);
        QVERIFY(lotes.at(0).fechada);
        QCOMPARE(lotes.at(0).pontos.size(), 4);
        QVERIFY(lotes.at(1).fechada);
        const QJsonObject r = m_ref.value("r2018").toObject();
        const QJsonArray bulges = r.value("bulges").toArray();
        // O lado em arco do lote: os pontos entre (40, 0) e (40, 30)
        const QPolygonF &curvo = lotes.at(1).pontos;
        QPolygonF arco;
        for (qsizetype i = 1; i < curvo.size() - 1; ++i)
            arco << curvo.at(i);
        conferirArco(arco, bulges.at(0).toObject());
        const auto soltos = naCamada(a, QStringLiteral("Divisas"));
        QCOMPARE(soltos.size(), 5);
        for (int i = 0; i < 5; ++i)
            conferirArco(soltos.at(i).pontos, bulges.at(i + 1).toObject());
        // Extrusão para baixo: LWPOLYLINE e POLYLINE 2D espelhadas com os bulges, como o OCS do ezdxf
        const QJsonArray espelhados = r.value("espelhados").toArray();
        QList<DesenhoDxf::Polilinha> lw = naCamada(a, QStringLiteral("Espelho_LW")), pl = naCamada(a, QStringLiteral("Espelho_PL"));
        QCOMPARE(lw.size(), 2);
        QCOMPARE(pl.size(), 2);
        int nLw = 0, nPl = 0;
        for (const QJsonValue &v : espelhados) {
            const QJsonObject e = v.toObject();
            if (e.value("camada").toString() == QLatin1String("Espelho_LW"))
                conferirArco(lw.at(nLw++).pontos, e);
            else
                conferirArco(pl.at(nPl++).pontos, e);
        }
        const auto arcoEsp = naCamada(a, QStringLiteral("Espelho_Arco"));
        QCOMPARE(arcoEsp.size(), 1);
        conferirArco(arcoEsp.at(0).pontos, r.value("arcoEspelhado").toObject(), true);
        // Os textos: o alinhado no seu segundo ponto; o MTEXT sem os códigos
        QCOMPARE(a.textos.size(), 2);
        QCOMPARE(a.textos.at(0).texto, QStringLiteral("01"));
        QCOMPARE(a.textos.at(0).camada, QStringLiteral("Números"));
        QVERIFY(dist(a.textos.at(0).posicao, QPointF(10, 15)) < 1e-9);
        QCOMPARE(a.textos.at(1).texto, QStringLiteral("Lote 2"));
        QVERIFY(dist(a.textos.at(1).posicao, QPointF(30, 15)) < 1e-9);

        // CR LF lê igual ao LF
        QByteArray crlf = lerBytes("completo_r2018.dxf");
        crlf.replace("\r\n", "\n").replace("\n", "\r\n");
        DesenhoDxf::Arquivo b;
        QVERIFY2(DesenhoDxf::ler(gravar("crlf.dxf", crlf), &b, &erro), qPrintable(erro));
        QCOMPARE(b.camadas, a.camadas);
        QCOMPARE(b.polilinhas.size(), a.polilinhas.size());
        for (qsizetype i = 0; i < a.polilinhas.size(); ++i)
            QCOMPARE(b.polilinhas.at(i).pontos, a.polilinhas.at(i).pontos);
        QCOMPARE(b.textos.at(1).texto, a.textos.at(1).texto);
    }

    void r12NaPaginaDeCodigo()
    {
        // O R12 do ezdxf sai em cp1252; as mesmas camadas acentuadas do R2018 em UTF-8
        QVERIFY(lerBytes("r12_cp1252.dxf").contains("Lotes_\xc1rea"));
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(arquivo("r12_cp1252.dxf"), &a, &erro), qPrintable(erro));
        QCOMPARE(a.camadas, QStringList({QStringLiteral("Lotes_Área"), QStringLiteral("Números")}));
        QCOMPARE(a.polilinhas.size(), 2);
        QVERIFY(a.polilinhas.at(0).fechada);
        QCOMPARE(a.polilinhas.at(0).pontos.size(), 4);
        const QPolygonF &curvo = a.polilinhas.at(1).pontos;
        QPolygonF arco;
        for (qsizetype i = 1; i < curvo.size() - 1; ++i)
            arco << curvo.at(i);
        conferirArco(arco, m_ref.value("r12").toObject().value("bulge").toObject());
        QCOMPARE(a.textos.size(), 1);
        QCOMPARE(a.textos.at(0).texto, QStringLiteral("7"));
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mensagem");
        const QByteArray completo = lerBytes("completo_r2018.dxf");
        QVERIFY(!completo.isEmpty());
        const QString linha = QStringLiteral("O DXF está com um erro na linha %1.");
        const QString naoDxf = QStringLiteral("Este arquivo não parece um DXF (o desenho do AutoCAD salvo como DXF).");
        const QString cortado = QStringLiteral("O DXF está incompleto (o arquivo foi cortado).");
        const QString semLinhas = QStringLiteral("O DXF não tem nenhuma linha no desenho (o \"modelo\").");

        QTest::newRow("binário") << "binario.dxf" << lerBytes("binario.dxf")
                                 << QStringLiteral("Este DXF está no formato binário. No programa do topógrafo, salve de "
                                                   "novo como DXF em texto (\"ASCII\").");
        QTest::newRow("texto qualquer") << "texto.dxf" << QByteArray("olá\nmundo\nde\ntexto\n") << naoDxf;
        QTest::newRow("imagem") << "imagem.dxf" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 20) << naoDxf;
        QByteArray soCr = completo;
        soCr.replace("\r\n", "\n").replace('\n', '\r');
        QTest::newRow("só CR") << "socr.dxf" << soCr << naoDxf;
        QTest::newRow("letras no código") << "letras.dxf"
                                          << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\nxx\n1\n  0\nENDSEC\n  0\nEOF\n")
                                          << linha.arg(7);
        QTest::newRow("só o papel") << "so_papel.dxf" << lerBytes("so_papel.dxf") << semLinhas;
        QTest::newRow("só textos") << "so_textos.dxf" << lerBytes("so_textos.dxf") << semLinhas;
        QTest::newRow("cortado") << "cortado.dxf" << completo.left(completo.size() * 3 / 4) << cortado;
        QTest::newRow("sem EOF") << "semeof.dxf" << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n")
                                 << cortado;
        // Cortado no meio de uma letra acentuada (a camada da primeira entidade do lote)
        const qsizetype entidades = completo.indexOf("ENTITIES");
        const qsizetype acento = completo.indexOf("Lotes_\xc3", entidades);
        QVERIFY(acento > 0);
        QTest::newRow("cortado na letra") << "cortadoletra.dxf" << completo.left(acento + 7) << cortado;
        // Um byte ruim no R2018 (que é sempre UTF-8): erro na linha dele, não outra página de código
        QByteArray ruim = completo;
        ruim[acento + 6] = '\xff';
        QTest::newRow("um byte ruim") << "byteruim.dxf" << ruim << linha.arg(completo.left(acento).count('\n') + 1);
        // Números que não são números, nan e inf: erro na linha do valor
        QTest::newRow("coordenada nan") << "nan.dxf" << dxfMinimo("  0\nLINE\n  8\nA\n 10\nnan\n 20\n0\n 11\n1\n 21\n1\n")
                                        << linha.arg(10);
        QTest::newRow("coordenada letras") << "letrasnum.dxf" << dxfMinimo("  0\nLINE\n 10\n0\n 20\n1,5\n 11\n1\n 21\n1\n")
                                           << linha.arg(10);
        QTest::newRow("raio inf") << "inf.dxf" << dxfMinimo("  0\nARC\n 10\n0\n 20\n0\n 40\ninf\n 50\n0\n 51\n90\n") << linha.arg(12);
        QTest::newRow("ângulo vazio") << "angulo.dxf" << dxfMinimo("  0\nARC\n 10\n0\n 20\n0\n 40\n1\n 50\n\n 51\n90\n")
                                      << linha.arg(14);
        QTest::newRow("bulge -nan") << "bulge.dxf"
                                    << dxfMinimo("  0\nLWPOLYLINE\n 90\n2\n 10\n0\n 20\n0\n 42\n-nan\n 10\n1\n 20\n1\n") << linha.arg(14);
        // Uma coordenada (ou um raio) longe demais para um levantamento: recusada com a linha dela
        const QString longe = QStringLiteral("O DXF tem uma coordenada fora do que um levantamento pode ter na linha %1 (mais de um bilhão "
                                             "de unidades do centro do desenho). Confira no programa do topógrafo se o desenho está em "
                                             "metros e apague o ponto perdido.");
        QTest::newRow("linha longe") << "longe.dxf" << dxfMinimo("  0\nLINE\n  8\nA\n 10\n1e12\n 20\n0\n 11\n1\n 21\n1\n")
                                     << longe.arg(10);
        QTest::newRow("vértice perdido") << "perdido.dxf"
                                         << dxfMinimo("  0\nLWPOLYLINE\n 90\n3\n 70\n1\n 10\n0\n 20\n0\n 10\n12\n 20\n0\n 10\n12\n 20\n"
                                                      "-950000000000\n")
                                         << longe.arg(22);
        QTest::newRow("raio enorme") << "raio.dxf" << dxfMinimo("  0\nARC\n 10\n0\n 20\n0\n 40\n2e9\n 50\n0\n 51\n90\n") << longe.arg(12);
        QTest::newRow("texto longe") << "textolonge.dxf"
                                     << dxfMinimo("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nTEXT\n  1\n7\n 10\n-3e10\n 20\n0\n")
                                     << longe.arg(20);
        QTest::newRow("vértice infinity") << "vertex.dxf"
                                          << dxfMinimo("  0\nPOLYLINE\n 70\n0\n  0\nVERTEX\n 10\n0\n 20\ninfinity\n  0\nVERTEX\n 10\n1\n 20\n1\n  0\nSEQEND\n")
                                          << linha.arg(14);
    }

    void recusas()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mensagem);
        const QString caminho = gravar(QStringLiteral("recusa_") + nome, bytes);
        QVERIFY(!caminho.isEmpty());
        DesenhoDxf::Arquivo a;
        a.camadas << "velha";
        QString erro;
        QVERIFY(!DesenhoDxf::ler(caminho, &a, &erro));
        QCOMPARE(erro, mensagem);
    }

    void grandeDemaisSemLer()
    {
        // Um arquivo esparso de 513 MB: recusado pelo tamanho, sem ler (nem ocupar o disco)
        const QString caminho = arquivo("grande.dxf");
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(dxfMinimo("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n")) > 0);
        QVERIFY(f.resize(DesenhoDxf::tamanhoMaximo + 1024 * 1024));
        f.close();
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY(!DesenhoDxf::ler(caminho, &a, &erro));
        QCOMPARE(erro, QStringLiteral("O DXF é grande demais (mais de 512 MB)."));
        QVERIFY(!DesenhoDxf::ler(arquivo("nao_existe.dxf"), &a, &erro));
        QCOMPARE(erro, QStringLiteral("Não consegui abrir o arquivo."));
    }

    void arcos_data()
    {
        QTest::addColumn<double>("inicio");
        QTest::addColumn<double>("fim");
        QTest::addColumn<int>("pontos");
        QTest::addColumn<double>("primeiro"); // graus
        QTest::addColumn<double>("ultimo");
        QTest::newRow("350 a 10") << 350.0 << 10.0 << 5 << 350.0 << 10.0;
        QTest::newRow("0 a 90") << 0.0 << 90.0 << 19 << 0.0 << 90.0;
        QTest::newRow("iguais") << 30.0 << 30.0 << 3 << 30.0 << 30.0;
        QTest::newRow("volta inteira") << 0.0 << 360.0 << 73 << 0.0 << 0.0;
        // Ângulos enormes: o giro fica em uma volta, sem laço e sem milhões de pontos
        QTest::newRow("1e9 graus") << 0.0 << 1e9 << 57 << 0.0 << std::fmod(1e9, 360.0);
        QTest::newRow("1e300 no início") << 1e300 << 0.0 << -1 << 0.0 << 0.0;
        QTest::newRow("-1e300 no fim") << 10.0 << -1e300 << -1 << 0.0 << 0.0;
    }

    void arcos()
    {
        QFETCH(double, inicio);
        QFETCH(double, fim);
        QFETCH(int, pontos);
        QFETCH(double, primeiro);
        QFETCH(double, ultimo);
        const QByteArray ent = "  0\nARC\n  8\nA\n 10\n100\n 20\n200\n 40\n10\n 50\n" + QByteArray::number(inicio, 'g', 17) + "\n 51\n"
                               + QByteArray::number(fim, 'g', 17) + "\n";
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(gravar("arco.dxf", dxfMinimo(ent)), &a, &erro), qPrintable(erro));
        QCOMPARE(a.polilinhas.size(), 1);
        const QPolygonF &p = a.polilinhas.at(0).pontos;
        QVERIFY(p.size() <= 73);
        for (const QPointF &q : p)
            QVERIFY(std::fabs(dist(q, QPointF(100, 200)) - 10) < 1e-6);
        if (pontos < 0)
            return;
        QCOMPARE(p.size(), pontos);
        const double r = M_PI / 180;
        QVERIFY(dist(p.first(), QPointF(100 + 10 * std::cos(primeiro * r), 200 + 10 * std::sin(primeiro * r))) < 1e-6);
        QVERIFY(dist(p.last(), QPointF(100 + 10 * std::cos(ultimo * r), 200 + 10 * std::sin(ultimo * r))) < 1e-6);
    }

    void casosDaLeitura()
    {
        // LWPOLYLINE de dois vértices marcada fechada não é fechada; o quadrado fechado tem 4 pontos, e 5 com o
        // primeiro repetido; o bulge 1 de (0,0) a (10,0) é meia volta por (5,-5) em 36 passos
        const QByteArray ent = "  0\nLWPOLYLINE\n  8\nL\n 70\n1\n 10\n0\n 20\n0\n 10\n5\n 20\n5\n"
                               "  0\nLWPOLYLINE\n  8\nQ\n 70\n1\n 10\n0\n 20\n0\n 10\n10\n 20\n0\n 10\n10\n 20\n10\n 10\n0\n 20\n10\n"
                               "  0\nLWPOLYLINE\n  8\nQ\n 70\n1\n 10\n0\n 20\n0\n 10\n10\n 20\n0\n 10\n10\n 20\n10\n 10\n0\n 20\n10\n 10\n0\n 20\n0\n"
                               "  0\nLWPOLYLINE\n  8\nB\n 10\n0\n 20\n0\n 42\n1\n 10\n10\n 20\n0\n"
                               "  0\nPOLYLINE\n  8\nP\n 70\n1\n  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n4\n 20\n0\n  0\nVERTEX\n 10\n4\n 20\n4\n"
                               "  0\nLINE\n  8\nE\n230\n-1\n 10\n3\n 20\n4\n 11\n5\n 21\n6\n"
                               "  0\nLWPOLYLINE\n  8\nE\n230\n-1\n 10\n3\n 20\n4\n 10\n5\n 20\n6\n"
                               "  0\nTEXT\n  8\nT\n  1\n  7 \n 10\n1\n 20\n2\n 11\n8\n 21\n9\n 72\n0\n 73\n0\n"
                               "  0\nTEXT\n  8\nT\n  1\n8\n 10\n1\n 20\n2\n 11\n8\n 21\n9\n 72\n1\n"
                               "  0\nMTEXT\n  8\nT\n  1\n{\\fArial|b1;Lote \\P12}\n 10\n3\n 20\n3\n"
                               "  0\nCIRCLE\n  8\nSo_circulo\n 10\n0\n 20\n0\n 40\n1\n"
                               "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(gravar("casos.dxf", dxfMinimo(ent)), &a, &erro), qPrintable(erro));
        QCOMPARE(a.camadas, QStringList({"", "B", "E", "L", "P", "Q", "T"}));
        QCOMPARE(a.polilinhas.size(), 8);
        QVERIFY(!a.polilinhas.at(0).fechada);
        QCOMPARE(a.polilinhas.at(1).pontos.size(), 4);
        QCOMPARE(a.polilinhas.at(2).pontos.size(), 5);
        const QPolygonF &b = a.polilinhas.at(3).pontos;
        QCOMPARE(b.size(), 37);
        QVERIFY(dist(b.at(18), QPointF(5, -5)) < 1e-9);
        for (const QPointF &q : b)
            QVERIFY(std::fabs(dist(q, QPointF(5, 0)) - 5) < 1e-9);
        // A POLYLINE sem SEQEND termina na entidade seguinte
        QCOMPARE(a.polilinhas.at(4).camada, QStringLiteral("P"));
        QVERIFY(a.polilinhas.at(4).fechada);
        QCOMPARE(a.polilinhas.at(4).pontos.size(), 3);
        QCOMPARE(a.polilinhas.at(5).pontos.first(), QPointF(3, 4)); // a LINE não espelha
        QCOMPARE(a.polilinhas.at(6).pontos.first(), QPointF(-3, 4));
        QCOMPARE(a.textos.size(), 3);
        QCOMPARE(a.textos.at(0).texto, QStringLiteral("7"));
        QCOMPARE(a.textos.at(0).posicao, QPointF(1, 2));
        QCOMPARE(a.textos.at(1).posicao, QPointF(8, 9));
        QCOMPARE(a.textos.at(2).texto, QStringLiteral("Lote 12"));
    }

    void areasDoShapely()
    {
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(arquivo("completo_r2018.dxf"), &a, &erro), qPrintable(erro));
        QList<QPolygonF> contornos;
        for (const DesenhoDxf::Polilinha &p : a.polilinhas)
            if (p.fechada)
                contornos << p.pontos;
        QCOMPARE(contornos.size(), 2);
        // Lotes em L e em U (o centroide cai fora) e um triângulo em coordenadas UTM
        contornos << QPolygonF({QPointF(0, 0), QPointF(30, 0), QPointF(30, 5), QPointF(5, 5), QPointF(5, 30), QPointF(0, 30)});
        contornos << QPolygonF({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(25, 30), QPointF(25, 5), QPointF(5, 5),
                                QPointF(5, 30), QPointF(0, 30)});
        contornos << QPolygonF({QPointF(700000.125, 7000000.5), QPointF(700031.25, 7000002), QPointF(700010, 7000040.75)});
        QJsonArray entrada;
        for (const QPolygonF &c : contornos) {
            QJsonArray pts;
            for (const QPointF &p : c)
                pts << QJsonArray({p.x(), p.y()});
            const QPointF d = DesenhoDxf::pontoDentro(c);
            entrada << QJsonObject({{"pontos", pts}, {"dentro", QJsonArray({d.x(), d.y()})}});
        }
        const QString caminho = gravar("contornos.json", QJsonDocument(entrada).toJson(QJsonDocument::Compact));
        QProcess py;
        py.start(QString::fromLatin1(kPython), {QFINDTESTDATA("loteamentos/dxf_de_teste.py"), QStringLiteral("conferir"), caminho});
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonArray saida = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QCOMPARE(saida.size(), contornos.size());
        for (int i = 0; i < contornos.size(); ++i) {
            const double esperada = saida.at(i).toObject().value("area").toDouble();
            QVERIFY2(std::fabs(DesenhoDxf::area(contornos.at(i)) - esperada) <= 1e-9 * esperada,
                     qPrintable(QStringLiteral("contorno %1: %2 x %3").arg(i).arg(DesenhoDxf::area(contornos.at(i)), 0, 'g', 17).arg(esperada, 0, 'g', 17)));
            QVERIFY2(saida.at(i).toObject().value("dentro").toBool(), qPrintable(QStringLiteral("ponto fora do contorno %1").arg(i)));
        }
        // O lote com o lado em arco contra o caminho achatado do próprio ezdxf: área em 0,5%, perímetro em 0,05%
        const QJsonObject ez = m_ref.value("r2018").toObject().value("contornos").toArray().at(0).toObject();
        const QPolygonF &curvo = contornos.at(1);
        double perimetro = 0;
        for (qsizetype i = 0; i < curvo.size(); ++i)
            perimetro += dist(curvo.at(i), curvo.at((i + 1) % curvo.size()));
        QVERIFY(std::fabs(DesenhoDxf::area(curvo) / ez.value("area").toDouble() - 1) < 0.005);
        QVERIFY(std::fabs(perimetro / ez.value("perimetro").toDouble() - 1) < 0.0005);
    }

    void geometria()
    {
        const QPolygonF q = retangulo(0, 0, 10, 10);
        QCOMPARE(DesenhoDxf::area(q), 100.0);
        QPolygonF inverso(q.rbegin(), q.rend());
        QCOMPARE(DesenhoDxf::area(inverso), 100.0);
        QCOMPARE(DesenhoDxf::area(QPolygonF(q) << q.first()), 100.0);
        QCOMPARE(DesenhoDxf::area(QPolygonF()), 0.0);
        QCOMPARE(DesenhoDxf::pontoDentro(retangulo(2, 4, 10, 6)), QPointF(7, 7));
        QCOMPARE(DesenhoDxf::pontoDentro(QPolygonF()), QPointF(0, 0));
        // U: o centroide cai no vão; a linha do meio dá o braço mais largo
        const QPolygonF u({QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(20, 30), QPointF(20, 10), QPointF(10, 10),
                           QPointF(10, 30), QPointF(0, 30)});
        const QPointF d = DesenhoDxf::pontoDentro(u);
        QCOMPARE(d.y(), 15.0);
        QVERIFY(d.x() == 5.0 || d.x() == 25.0);

        double lat = 99, lon = 99;
        QVERIFY(DesenhoDxf::utmParaLatLon(500000, 10000000, 22, true, &lat, &lon));
        QVERIFY(std::fabs(lat) < 1e-12);
        QCOMPARE(lon, -51.0);
        const std::initializer_list<std::tuple<double, double, int>> invalidos = {
            {99999.99, 7e6, 22}, {900000.01, 7e6, 22}, {500000.0, -1.0, 22}, {500000.0, 7e6, 0}, {500000.0, 7e6, 61}};
        for (const auto &[e, n, z] : invalidos) {
            lat = lon = 99;
            QVERIFY(!DesenhoDxf::utmParaLatLon(e, n, z, true, &lat, &lon));
            QCOMPARE(lat, 99.0);
            QCOMPARE(lon, 99.0);
        }
    }

    void utmDoProj()
    {
        const QJsonArray pontos = m_ref.value("utm").toArray();
        QVERIFY(pontos.size() >= 200);
        double pior = 0;
        for (const QJsonValue &v : pontos) {
            const QJsonObject p = v.toObject();
            double lat = 0, lon = 0;
            QVERIFY(DesenhoDxf::utmParaLatLon(p.value("leste").toDouble(), p.value("norte").toDouble(), p.value("fuso").toInt(), true,
                                              &lat, &lon));
            pior = std::max({pior, std::fabs(lat - p.value("lat").toDouble()), std::fabs(lon - p.value("lon").toDouble())});
        }
        QVERIFY2(pior < 1e-7, qPrintable(QStringLiteral("diferença de %1 grau").arg(pior)));
    }

    void frenteFundos()
    {
        // Lote 12 x 30 no meio da quadra: vizinhos dos dois lados e nos fundos, eixo da rua a 6 m da frente
        const QPolygonF lote = retangulo(0, 0, 12, 30);
        const QPolygonF esquerda = retangulo(-12, 0, 12, 30), direita = retangulo(12, 0, 12, 30), fundos = retangulo(0, 30, 12, 30);
        const QPolygonF eixo({QPointF(-100, -6), QPointF(100, -6)});
        DesenhoDxf::FrenteFundos r = DesenhoDxf::medirFrenteFundos(lote, {lote, esquerda, direita, fundos}, {eixo});
        QVERIFY2(r.ok, qPrintable(r.motivo));
        QCOMPARE(r.frente, 12.0);
        QCOMPARE(r.fundos, 12.0);
        // Sem o vizinho da esquerda e com outra rua desse lado: esquina
        const QPolygonF eixo2({QPointF(-6, -100), QPointF(-6, 100)});
        r = DesenhoDxf::medirFrenteFundos(lote, {lote, direita, fundos}, {eixo, eixo2});
        QCOMPARE(r.motivo, QStringLiteral("esquina ou mais de um lado para a rua"));
        QVERIFY(!r.ok);
        r = DesenhoDxf::medirFrenteFundos(lote, {lote, esquerda, direita, fundos}, {});
        QCOMPARE(r.motivo, QStringLiteral("sem os eixos das ruas"));
        // O eixo a 12,5 m: nenhum lado dá para a rua
        r = DesenhoDxf::medirFrenteFundos(lote, {esquerda, direita, fundos}, {QPolygonF({QPointF(-100, -12.5), QPointF(100, -12.5)})});
        QCOMPARE(r.motivo, QStringLiteral("sem lado para a rua"));
        // Um lado livre de 1,5 m perto do eixo não é frente
        const QPolygonF estreito = retangulo(0, 0, 1.5, 30);
        r = DesenhoDxf::medirFrenteFundos(estreito, {retangulo(-12, 0, 12, 30), retangulo(1.5, 0, 12, 30), retangulo(0, 30, 1.5, 30)},
                                          {eixo});
        QCOMPARE(r.motivo, QStringLiteral("sem lado para a rua"));
    }

    void frenteFundosContaAsAmostras_data()
    {
        QTest::addColumn<double>("comprimento");
        QTest::addColumn<QList<double>>("encostados"); // os trechos do lado da rua com vizinho, em frações
        QTest::addColumn<QString>("motivo");            // vazio: a frente é o lado da rua
        // 100 m: 201 amostras de meio em meio metro; o vizinho até 49,7 encosta em 100 (metade ou menos: livre),
        // até 50 em 101 (mais da metade: não é frente)
        QTest::newRow("metade em 100 m") << 100.0 << QList<double>{0, 0.497} << QString();
        QTest::newRow("mais da metade em 100 m") << 100.0 << QList<double>{0, 0.5} << QStringLiteral("sem lado para a rua");
        // Um lado de dois bilhões de unidades (um vértice perdido): as amostras não cabem num int e não se contam
        // uma a uma; com o vizinho em quase todo ele (menos perto de cada quarto), não é frente
        QTest::newRow("lado de dois bilhões") << 2e9 << QList<double>{0.01, 0.24, 0.26, 0.49, 0.51, 0.74, 0.76, 0.99}
                                             << QStringLiteral("sem lado para a rua");
        QTest::newRow("lado de dois bilhões livre") << 2e9 << QList<double>{0.01, 0.2} << QString();
    }

    // As amostras que encostam no vizinho contadas como se fosse uma a uma, em qualquer comprimento
    void frenteFundosContaAsAmostras()
    {
        QFETCH(double, comprimento);
        QFETCH(QList<double>, encostados);
        QFETCH(QString, motivo);
        const QPolygonF lote = retangulo(0, 0, comprimento, 30);
        QList<QPolygonF> vizinhos{lote};
        for (qsizetype i = 0; i + 1 < encostados.size(); i += 2)
            vizinhos << retangulo(encostados.at(i) * comprimento, -10, (encostados.at(i + 1) - encostados.at(i)) * comprimento, 10);
        const QPolygonF eixo({QPointF(-10, -6), QPointF(comprimento + 10, -6)});
        const DesenhoDxf::FrenteFundos r = DesenhoDxf::medirFrenteFundos(lote, vizinhos, {eixo});
        QCOMPARE(r.motivo, motivo);
        QCOMPARE(r.ok, motivo.isEmpty());
        if (r.ok) {
            QCOMPARE(r.frente, comprimento);
            QCOMPARE(r.fundos, comprimento);
        }
    }

    // Coordenadas enormes (o DXF as recusa, mas a conta não pode estourar): o repetido some e o lote é achado
    void identificacaoLonge()
    {
        DesenhoDxf::Arquivo a;
        const double x = 9.5e11, y = -9.5e11;
        a.polilinhas.append({QStringLiteral("L"), retangulo(x, y, 12, 30), true});
        a.polilinhas.append({QStringLiteral("L"), retangulo(x, y, 12, 30), true});
        a.polilinhas.append({QStringLiteral("L"), retangulo(x + 12, y, 12, 30), true});
        // Um contorno com um vértice perdido muito longe não some com a busca dos outros
        QPolygonF perdido = retangulo(x + 24, y, 12, 30);
        perdido.insert(2, QPointF(1e300, -1e300));
        a.polilinhas.append({QStringLiteral("L"), perdido, true});
        a.textos.append({QStringLiteral("N"), QStringLiteral("1"), QPointF(x + 6, y + 15)});
        a.textos.append({QStringLiteral("N"), QStringLiteral("2"), QPointF(x + 18, y + 15)});
        const DesenhoDxf::Identificacao r =
            DesenhoDxf::identificar(a, QStringLiteral("L"), QStringLiteral("N"), {{1, "A", "1", 360}, {2, "A", "2", 360}});
        QCOMPARE(r.contornosNaCamada, 4);
        QCOMPARE(r.numerosNaCamada, 2);
        QCOMPARE(r.lotes.at(0).contorno, 0);
        QCOMPARE(r.lotes.at(0).como, DesenhoDxf::NumeroEArea);
        QCOMPARE(r.lotes.at(1).contorno, 1);
        QCOMPARE(r.lotes.at(1).como, DesenhoDxf::NumeroEArea);
    }

    void identificacao()
    {
        // Quadras A e B com o lote 1 na mesma área; o 2 da quadra A amarra o 1 certo pelos vizinhos
        DesenhoDxf::Arquivo a;
        auto contorno = [&a](const QPolygonF &p, const QString &camada = QStringLiteral("LOTES")) {
            a.polilinhas.append({camada, p, true});
        };
        auto numero = [&a](const QString &t, QPointF pos) { a.textos.append({QStringLiteral("NUM"), t, pos}); };
        contorno(retangulo(0, 0, 12, 30));    // 0: o 2 da quadra A
        numero(QStringLiteral("02"), QPointF(6, 15));
        contorno(retangulo(12, 0, 12, 30));   // 1: o 1, ao lado do 2 (quadra A)
        numero(QStringLiteral("1"), QPointF(18, 15));
        contorno(retangulo(12, 0, 12, 30));   // repetido: some
        contorno(retangulo(200, 0, 12, 30));  // 2: o 1 sozinho (não decide)
        numero(QStringLiteral("1"), QPointF(206, 15));
        contorno(retangulo(300, 0, 10, 36.5)); // 3: 365 m² sem número, só pela área
        contorno(retangulo(400, 0, 10, 37));  // 4: nº 7 com 370 m² contra 360 (área diferente)
        numero(QStringLiteral("7a"), QPointF(405, 10));
        contorno(retangulo(500, 0, 10, 30));  // 5: dois números: fica de fora
        numero(QStringLiteral("5"), QPointF(505, 10));
        numero(QStringLiteral("6"), QPointF(505, 20));
        contorno(retangulo(600, 0, 4, 4.9975)); // 19,99 m²: contado, não fica
        contorno(retangulo(-1000, -1000, 3000, 3000)); // o contorno do loteamento: grande demais
        numero(QStringLiteral("1234"), QPointF(0, -500));
        contorno(retangulo(700, 0, 10, 10), QStringLiteral("OUTRA"));
        a.camadas = {"LOTES", "NUM", "OUTRA"};
        const QList<DesenhoDxf::LoteCadastro> cadastro = {
            {10, "A", "2", 360}, {11, "A", "1", 360}, {12, "B", "1", 360}, {13, "C", "9", 365}, {14, "C", "7A", 360}, {15, "C", "8", 0}};
        const DesenhoDxf::Identificacao r = DesenhoDxf::identificar(a, QStringLiteral("LOTES"), QStringLiteral("NUM"), cadastro);
        QCOMPARE(r.contornosNaCamada, 9);
        QCOMPARE(r.numerosNaCamada, 6);
        QCOMPARE(r.contornosComDoisNumeros, 1);
        QCOMPARE(r.contornos.size(), 5);
        QCOMPARE(r.contornos.at(0).numero, QStringLiteral("2"));
        QCOMPARE(r.contornos.at(4).numero, QStringLiteral("7A"));
        QVERIFY(r.contornos.at(3).numero.isEmpty());
        QCOMPARE(r.lotes.size(), cadastro.size());
        QCOMPARE(r.lotes.at(0).contorno, 0);
        QCOMPARE(r.lotes.at(0).como, DesenhoDxf::NumeroEArea);
        QCOMPARE(r.lotes.at(1).contorno, 1);
        QCOMPARE(r.lotes.at(1).como, DesenhoDxf::NumeroAreaVizinhos);
        // O 1 sozinho não toca ninguém: sobra para o último passo, pelo número, como área diferente
        QCOMPARE(r.lotes.at(2).contorno, 2);
        QCOMPARE(r.lotes.at(2).como, DesenhoDxf::AreaDiferente);
        QCOMPARE(r.lotes.at(3).contorno, 3);
        QCOMPARE(r.lotes.at(3).como, DesenhoDxf::SoArea);
        QCOMPARE(r.lotes.at(4).contorno, 4);
        QCOMPARE(r.lotes.at(4).como, DesenhoDxf::AreaDiferente);
        QCOMPARE(r.lotes.at(5).contorno, -1);

        // Camadas sugeridas e os textos de cada ligação
        QCOMPARE(DesenhoDxf::sugerirCamadaLotes(a), QStringLiteral("LOTES"));
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(a, QStringLiteral("LOTES")), QStringLiteral("NUM"));
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(a, QStringLiteral("OUTRA")), QString());
        QCOMPARE(DesenhoDxf::sugerirCamadaEixos(a), QString());
        a.camadas = {"EIXOS", "Eixo_Ruas", "LOTES"};
        QCOMPARE(DesenhoDxf::sugerirCamadaEixos(a), QStringLiteral("EIXOS"));
        QCOMPARE(DesenhoDxf::textoDoComo(DesenhoDxf::NumeroEArea), QStringLiteral("pelo número e a área"));
        QCOMPARE(DesenhoDxf::textoDoComo(DesenhoDxf::AreaDiferente), QStringLiteral("⚠ pelo número; a área do desenho é diferente"));
        QCOMPARE(DesenhoDxf::textoDoComo(DesenhoDxf::Como(9)), QString());

        // Dois pares com a mesma contagem: fica o contado primeiro
        DesenhoDxf::Arquivo empate;
        empate.polilinhas = {{QStringLiteral("Z"), retangulo(0, 0, 10, 10), true}, {QStringLiteral("A"), retangulo(20, 0, 10, 10), true}};
        empate.textos = {{QStringLiteral("N2"), QStringLiteral("2"), QPointF(25, 5)}, {QStringLiteral("N1"), QStringLiteral("1"), QPointF(5, 5)}};
        QCOMPARE(DesenhoDxf::sugerirCamadaLotes(empate), QStringLiteral("Z"));
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(empate, QString()), QStringLiteral("N1"));
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(empate, QStringLiteral("A")), QStringLiteral("N2"));

        // Sem lotes cadastrados: limite fixo de 5000, nenhum resultado
        const DesenhoDxf::Identificacao vazio = DesenhoDxf::identificar(a, QStringLiteral("LOTES"), QStringLiteral("NUM"), {});
        QVERIFY(vazio.lotes.isEmpty());
        QCOMPARE(vazio.contornos.size(), 5);
    }

    // A sugestão das camadas sobre desenhos de todo tipo (lotes lado a lado e uns dentro dos outros, em L,
    // números nas bordas, duas camadas com o mesmo número de acertos, um vértice perdido longe de tudo) é a
    // mesma da conta direta de cada contorno contra cada número
    void sugestaoComoAContaDireta_data()
    {
        QTest::addColumn<int>("semente");
        QTest::addColumn<int>("lotes");
        QTest::addColumn<bool>("verticePerdido");
        QTest::newRow("poucos") << 1 << 12 << false;
        QTest::newRow("empates") << 7 << 40 << false;
        QTest::newRow("muitos") << 3 << 900 << false;
        QTest::newRow("vértice longe") << 5 << 300 << true;
        QTest::newRow("outra semente") << 11 << 2500 << false;
    }
    void sugestaoComoAContaDireta()
    {
        QFETCH(int, semente);
        QFETCH(int, lotes);
        QFETCH(bool, verticePerdido);
        std::mt19937 sorte{quint32(semente)};
        auto de = [&sorte](int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte); };
        const QStringList camadasDeLotes = {QStringLiteral("LOTES"), QStringLiteral("Quadras"), QStringLiteral("DIVISAS")};
        const QStringList camadasDeTexto = {QStringLiteral("NUM"), QStringLiteral("Números"), QStringLiteral("COTAS")};
        DesenhoDxf::Arquivo a;
        const int porFila = std::max(4, int(std::sqrt(double(lotes))));
        for (int i = 0; i < lotes; ++i) {
            const double x = 500000 + (i % porFila) * 12.0, y = 7000000 + (i / porFila) * 30.0;
            const QString camada = camadasDeLotes.at(de(0, 2) == 0 ? de(1, 2) : 0);
            QPolygonF p;
            switch (de(0, 4)) {
            case 0: // em L: a caixa contém o canto vazio
                p = QPolygonF({QPointF(x, y), QPointF(x + 12, y), QPointF(x + 12, y + 15), QPointF(x + 6, y + 15),
                               QPointF(x + 6, y + 30), QPointF(x, y + 30)});
                break;
            case 1: // um pequeno dentro de um maior
                a.polilinhas.append({camada, retangulo(x + 2, y + 2, 8, 8), true});
                p = retangulo(x, y, 12, 30);
                break;
            case 2: // aberto: não conta
                a.polilinhas.append({camada, retangulo(x, y, 12, 30), false});
                continue;
            default:
                p = retangulo(x, y, 12, 30);
            }
            if (verticePerdido && i == lotes / 2)
                p.insert(1, QPointF(x + 900000, y));
            a.polilinhas.append({camada, p, true});
            // Zero, um ou dois números; às vezes na borda, às vezes no canto vazio do L, às vezes não é número
            const int quantos = de(0, 3) == 0 ? 2 : de(0, 4) == 0 ? 0 : 1;
            for (int k = 0; k < quantos; ++k) {
                QPointF pos(x + de(1, 11), y + de(1, 29));
                if (de(0, 6) == 0)
                    pos = QPointF(x + 12, y + de(0, 30));
                const QString texto = de(0, 8) == 0 ? QStringLiteral("Lote %1").arg(i) : QString::number(de(1, 999));
                a.textos.append({camadasDeTexto.at(de(0, 3) == 0 ? de(1, 2) : 0), texto, pos});
            }
        }
        // O contorno de tudo (grande demais) e um lote perdido sem número em outra camada
        a.polilinhas.append({QStringLiteral("LOTES"), retangulo(499000, 6999000, 50000, 50000), true});
        a.polilinhas.append({QStringLiteral("OUTRA"), retangulo(0, 0, 10, 10), true});
        a.camadas = camadasDeLotes + camadasDeTexto + QStringList{QStringLiteral("OUTRA")};

        const QPair<QString, QString> esperada = sugestaoDireta(a, QString());
        QVERIFY(!esperada.first.isEmpty());
        QCOMPARE(DesenhoDxf::sugerirCamadaLotes(a), esperada.first);
        for (const QString &camada : camadasDeLotes + QStringList{QStringLiteral("OUTRA"), QStringLiteral("NENHUMA")})
            QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(a, camada), sugestaoDireta(a, camada).second);
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(a, QString()), esperada.second);
    }

    void identificacaoDoEzdxf()
    {
        DesenhoDxf::Arquivo a;
        QString erro;
        QVERIFY2(DesenhoDxf::ler(arquivo("completo_r2018.dxf"), &a, &erro), qPrintable(erro));
        QCOMPARE(DesenhoDxf::sugerirCamadaLotes(a), QStringLiteral("Lotes_Área"));
        QCOMPARE(DesenhoDxf::sugerirCamadaNumeros(a, QStringLiteral("Lotes_Área")), QStringLiteral("Números"));
        QCOMPARE(DesenhoDxf::sugerirCamadaEixos(a), QStringLiteral("Eixo_Ruas"));
        const DesenhoDxf::Identificacao r =
            DesenhoDxf::identificar(a, QStringLiteral("Lotes_Área"), QStringLiteral("Números"), {{1, "A", "1", 600}, {2, "A", "2", 0}});
        // O MTEXT "Lote 2" não tem a forma de número; o 01 amarra o primeiro lote
        QCOMPARE(r.numerosNaCamada, 1);
        QCOMPARE(r.lotes.at(0).contorno, 0);
        QCOMPARE(r.lotes.at(0).como, DesenhoDxf::NumeroEArea);
        QCOMPARE(r.lotes.at(1).contorno, -1);
    }
};

QTEST_GUILESS_MAIN(TstDesenhoDxf)
#include "tst_desenhodxf.moc"
