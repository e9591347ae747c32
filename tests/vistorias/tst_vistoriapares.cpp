// Os pontos da saída: a foto da entrada com a foto da saída do mesmo lugar (escolha guardada, ponto
// marcado na foto, ordem), o julgamento guardado e a semelhança das fotos.
#include "vistorias/Vistorias.h"

#include "BancoTeste.h"
#include "VistoriasDeTeste.h"

#include <QPainter>
#include <QRectF>
#include <QtTest>

#include <memory>

using namespace VistoriasDeTeste;

namespace {

// Builds a 16-character photo id by repeating the first character, so f("a") is sixteen times "a".
// The rest of the string is ignored, so ids that begin with the same letter collide.
QString f(const char *letra) { return QString(16, QLatin1Char(letra[0])); }

// "e1–s1, e2–, ..." para comparar de uma vez
QString emTexto(const QList<Vistorias::Par> &pares)
{
    // The real shape is point number, colon, entrance letter, dash, exit letter, joined by spaces,
    // as in "1:a-s 2:b-". A point without an exit photo keeps its dash with nothing after it,
    // because left(1) of an empty id is empty.
    QStringList partes;
    for (const Vistorias::Par &p : pares)
        partes << QStringLiteral("%1:%2-%3").arg(p.ponto).arg(p.fotoEntrada.left(1), p.fotoSaida.left(1));
    return partes.join(QLatin1Char(' '));
}

} // namespace

// The tests share one scenario: a contract with an entrance and an exit based on it, both with a
// room called "Sala". Photos are added by the test itself, and pares() of the exit is then
// compared with the expected points.
class TstVistoriaPares : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    // Row ids filled again by init(); salaE belongs to the entrance and salaS to the exit, and
    // mixing them up would put a photo in a room of the other inspection.
    int entrada = 0, saida = 0, salaE = 0, salaS = 0;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so a row never sees
    // the photos or choices of the row before it.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        const int c = contrato(imovel(QStringLiteral("casa")));
        entrada = vistoria(c, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The last argument makes the entrance the base of the exit. Without that link pares() has
        // nothing to pair, as semBaseNaoHaPontos shows.
        saida = vistoria(c, QStringLiteral("saida"), QStringLiteral("2025-01-10"), entrada);
        salaE = comodo(entrada, QStringLiteral("Sala"), 1);
        salaS = comodo(saida, QStringLiteral("Sala"), 1);
    }
    // Assigning a new object in init() would build it while the old one still existed; releasing
    // it here keeps two test databases from being alive together.
    void cleanup() { banco.reset(); }

    void semBaseNaoHaPontos()
    {
        const int sozinha = vistoria(1, QStringLiteral("saida"), QStringLiteral("2025-01-10"));
        // The entrance does have a photo, so the empty list comes from the missing base and not
        // from a lack of photos. An id that does not exist gives an empty list too.
        foto(entrada, salaE, f("1"), 1);
        QVERIFY(Vistorias::pares(sozinha).isEmpty());
        QVERIFY(Vistorias::pares(987654).isEmpty());
    }

    // Cada linha: as fotos da entrada e as da saída ("s1" = foto s, ligada ao ponto 1 quando traz ">e"),
    // as escolhas guardadas ("e:s") e o resultado esperado
    void pareamento_data()
    {
        QTest::addColumn<QStringList>("fotosEntrada");
        QTest::addColumn<QStringList>("fotosSaida");
        QTest::addColumn<QStringList>("escolhas");
        QTest::addColumn<QString>("esperado");
        // With no link and no choice the exit photos are handed out in order: a takes s, b takes
        // t, and c remains a point with no exit photo.
        QTest::newRow("pela ordem, sobra um ponto") << QStringList{"a", "b", "c"} << QStringList{"s", "t"} << QStringList{}
                                                    << "1:a-s 2:b-t 3:c-";
        // The link wins over the order: a takes t although t comes second, t leaves the queue, and
        // b takes the first free photo, s.
        QTest::newRow("ligada ao primeiro") << QStringList{"a", "b", "c"} << QStringList{"s", "t>a"} << QStringList{}
                                            << "1:a-t 2:b-s 3:c-";
        // A saved choice is honoured even for a photo already in use: a takes s by its link, then
        // b takes s again by its choice.
        QTest::newRow("ligada e escolhida: a mesma em dois pontos") << QStringList{"a", "b"} << QStringList{"s>a"}
                                                                    << QStringList{"b:s"} << "1:a-s 2:b-s";
        // The same data with the points swapped. Now b comes first and takes s by choice, so when
        // a is reached its linked photo is already taken and the point stays empty.
        QTest::newRow("escolhida antes da ligada") << QStringList{"b", "a"} << QStringList{"s>a"} << QStringList{"b:s"}
                                                   << "1:b-s 2:a-";
        // The choice names x, which is not among the exit photos, so it is passed over and a takes
        // s by order.
        QTest::newRow("escolhida que sumiu volta às regras") << QStringList{"a", "b"} << QStringList{"s", "t"}
                                                             << QStringList{"a:x"} << "1:a-s 2:b-t";
        // The photo s is linked to z, which is no entrance photo here. It is still not handed out
        // by order, so a takes t and b gets nothing.
        QTest::newRow("ligada a outro ponto fica fora da fila") << QStringList{"a", "b"} << QStringList{"s>z", "t"}
                                                                << QStringList{} << "1:a-t 2:b-";
    }
    void pareamento()
    {
        QFETCH(QStringList, fotosEntrada);
        QFETCH(QStringList, fotosSaida);
        QFETCH(QStringList, escolhas);
        QFETCH(QString, esperado);
        int ordem = 0;
        for (const QString &e : fotosEntrada)
            foto(entrada, salaE, QString(16, e.at(0)), ++ordem);
        ordem = 0;
        for (const QString &s : fotosSaida) {
            // "t>a" splits into the photo t and the entrance photo a it is linked to; "s" alone
            // gives one part and the link goes in as a null string. The order restarts at 1
            // because it counts within the exit room.
            const QStringList partes = s.split(QLatin1Char('>'));
            foto(saida, salaS, QString(16, partes.at(0).at(0)), ++ordem, partes.size() > 1 ? QString(16, partes.at(1).at(0)) : QString());
        }
        for (const QString &e : escolhas) {
            const QStringList partes = e.split(QLatin1Char(':'));
            // A fresh Par for each choice, with just the two photos set, so no judgement or value
            // is carried from one choice to the next.
            Vistorias::Par p;
            p.fotoEntrada = QString(16, partes.at(0).at(0));
            p.fotoSaida = QString(16, partes.at(1).at(0));
            QVERIFY(Vistorias::salvarPar(saida, p));
        }
        const QList<Vistorias::Par> pares = Vistorias::pares(saida);
        QCOMPARE(emTexto(pares), esperado);
        for (const Vistorias::Par &p : pares) {
            QCOMPARE(p.comodo, QStringLiteral("Sala"));
            QCOMPARE(p.idComodoSaida, salaS);
        }
    }

    void numeracaoCorridaEComodosSemFoto()
    {
        // A room without photos adds no point, so B sits between the two others and leaves no gap
        // in the numbering.
        const int b = comodo(entrada, QStringLiteral("B"), 2);
        const int c = comodo(entrada, QStringLiteral("Cozinha"), 3);
        comodo(saida, QStringLiteral("cozinha"), 2); // outro nome: não é o mesmo cômodo
        Q_UNUSED(b);
        foto(entrada, salaE, f("a"), 1);
        foto(entrada, salaE, f("b"), 2);
        foto(entrada, c, f("c"), 1);
        const QList<Vistorias::Par> pares = Vistorias::pares(saida);
        QCOMPARE(pares.size(), 3);
        // The numbering runs through the whole inspection: Sala has points 1 and 2, and the first
        // photo of Cozinha is 3, not 1.
        QCOMPARE(pares.at(2).ponto, 3);
        QCOMPARE(pares.at(2).comodo, QStringLiteral("Cozinha"));
        // Zero says that no exit room has this exact name; with no room there are no photos to
        // hand out, so the point has an empty exit photo.
        QCOMPARE(pares.at(2).idComodoSaida, 0);
        QVERIFY(pares.at(2).fotoSaida.isEmpty());
    }

    void guardadoVoltaEASemelhancaSoComAMesmaFoto()
    {
        foto(entrada, salaE, f("a"), 1);
        foto(saida, salaS, f("s"), 1);
        foto(saida, salaS, f("t"), 2);
        Vistorias::Par p;
        p.fotoEntrada = f("a");
        p.fotoSaida = f("s");
        p.resultado = QStringLiteral("mudou");
        p.observacao = QStringLiteral("  mancha na parede ");
        p.valorReparo = 12.5;
        p.semelhanca = 0.42;
        QVERIFY(Vistorias::salvarPar(saida, p));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_reparo FROM vistoria_pares")).toDouble(), 12.5);
        Vistorias::Par lido = Vistorias::pares(saida).first();
        QCOMPARE(lido.observacao, QStringLiteral("mancha na parede"));
        QCOMPARE(lido.valorReparo, 12.5);
        QCOMPARE(lido.semelhanca, 0.42);
        QCOMPARE(lido.resultado, QStringLiteral("mudou"));

        // A foto escolhida sai: o ponto volta às regras, guarda o julgamento e perde a semelhança
        QVERIFY(Vistorias::removerFoto(saida, f("s")));
        // The stored choice still names s, which is gone, so the point falls back to the order and
        // takes t, the one photo left.
        lido = Vistorias::pares(saida).first();
        QCOMPARE(lido.fotoSaida, f("t"));
        QCOMPARE(lido.resultado, QStringLiteral("mudou"));
        QCOMPARE(lido.valorReparo, 12.5);
        // The 0.42 was measured between a and s and would be false for a and t, so it is given
        // back as -1, the value for "not measured".
        QCOMPARE(lido.semelhanca, -1.0);

        // Ligar a foto ao ponto é só marcar a coluna
        QVERIFY(Vistorias::ligarFotoAoPonto(saida, f("t"), f("a")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_foto_base FROM vistoria_fotos WHERE id = ?"), {f("t")}).toString(), f("a"));
    }

    void dosNomesRepetidosCadaEntradaTiraDaMesmaSaida()
    {
        const int sala2 = comodo(entrada, QStringLiteral("Sala"), 2);
        comodo(saida, QStringLiteral("Sala"), 2); // a segunda de mesmo nome não conta
        // Both entrance rooms called "Sala" match the first "Sala" of the exit, and each starts
        // with all its photos free. So s serves a and then b, while inside a single room the order
        // hands a photo out once.
        foto(entrada, salaE, f("a"), 1);
        foto(entrada, sala2, f("b"), 1);
        foto(saida, salaS, f("s"), 1);
        QCOMPARE(emTexto(Vistorias::pares(saida)), QStringLiteral("1:a-s 2:b-s"));
    }

    void semelhanca()
    {
        const QString pasta = banco->pasta() + QStringLiteral("/sem");
        QImage base = imagem(480, 360, 11);
        const QString a = gravarImagem(pasta, QStringLiteral("a.png"), base, "PNG");
        // The nines are a marker that no real region would have, since regions come back as
        // fractions; they show later whether the function wrote to it.
        QRectF regiao(9, 9, 9, 9);
        QVERIFY(qAbs(Vistorias::semelhanca(a, a, &regiao) - 1.0) < 1e-9);

        // Uniformes: sem variância, r = 0
        QImage cinza(480, 360, QImage::Format_RGB32);
        cinza.fill(QColor(128, 128, 128));
        const QString u = gravarImagem(pasta, QStringLiteral("u.png"), cinza, "PNG");
        // Correlation divides by the spread of the pixels, which is zero in a flat image. The
        // agreed answer is 0, even for a file compared with itself, and not the result of a
        // division by zero.
        QCOMPARE(Vistorias::semelhanca(u, u), 0.0);

        // O negativo: correlação negativa vira 0
        QImage negativo = base;
        negativo.invertPixels();
        QCOMPARE(Vistorias::semelhanca(a, gravarImagem(pasta, QStringLiteral("n.png"), negativo, "PNG")), 0.0);

        // Ilegível: -1 e a região como estava
        regiao = QRectF(9, 9, 9, 9);
        QCOMPARE(Vistorias::semelhanca(a, pasta + QStringLiteral("/nada.png"), &regiao), -1.0);
        QCOMPARE(regiao, QRectF(9, 9, 9, 9));

        // Mais clara por igual e com um bloco mudado: a região aponta o bloco, não o brilho
        QImage mudada(480, 360, QImage::Format_RGB32);
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 480; ++x) {
                const QRgb p = base.pixel(x, y);
                mudada.setPixel(x, y, qRgb(qMin(255, qRed(p) + 20), qMin(255, qGreen(p) + 20), qMin(255, qBlue(p) + 20)));
            }
        {
            QPainter pintor(&mudada);
            // O bloco de coluna 5, linha 2 da janela (64 × 48 a partir de 4, 3 na amostra de 72 × 54)
            const double ex = 480.0 / 72, ey = 360.0 / 54;
            pintor.fillRect(QRectF((4 + 5 * 8) * ex, (3 + 2 * 8) * ey, 8 * ex, 8 * ey), Qt::black);
        }
        const double s = Vistorias::semelhanca(a, gravarImagem(pasta, QStringLiteral("m.png"), mudada, "PNG"), &regiao);
        QVERIFY(s > 0 && s < 1);
        // The region is a fraction of the 64 × 48 window, not of the whole photo: x = 40 / 64 =
        // 0.625, y = 16 / 48 = 0.333, width 8 / 64 = 0.125 and height 8 / 48 = 0.167.
        QCOMPARE(regiao.x(), 5 * 8 * 0.015625);
        QCOMPARE(regiao.y(), 2 * 8 / 48.0);
        QCOMPARE(regiao.width(), 0.125);
        QCOMPARE(regiao.height(), 0.16666666666666666);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc must be included after
// it; without that the meta-object code would be missing at link time.
QTEST_MAIN(TstVistoriaPares)
#include "tst_vistoriapares.moc"
