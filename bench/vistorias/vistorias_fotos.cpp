// Medição da importação de fotos de 12 megapixels (4000 × 3000) para uma vistoria: as duas cópias sem
// metadados, o id e a linha (Vistorias::acrescentarFoto), ao lado do ImageMagick fazendo as mesmas duas
// cópias dos mesmos arquivos (convert -auto-orient -resize 1600x1600 -strip -quality 85, e a de 480).
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_vistorias_fotos [fotos]
#include "banco/DbLocal.h"
#include "vistorias/Vistorias.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "apoio/Medida.h"

namespace {

// Uma foto de 12 MP com jeito de foto: fundo em degradê, formas e granulação (o JPEG fica com uns 3 a 5 MB)
QImage foto(int semente)
{
    // Four bytes per pixel, so each picture takes 48 MB in memory. The 32-bit format is also what
    // lets the loop below treat a row as an array of QRgb.
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient fundo(0, 0, 4000, 3000);
    fundo.setColorAt(0, QColor::fromHsv((semente * 41) % 360, 60, 230));
    fundo.setColorAt(1, QColor::fromHsv((semente * 41 + 120) % 360, 120, 90));
    p.fillRect(img.rect(), fundo);
    // Seeding with the photo number makes a given build produce the same pictures on each run, so
    // timings can be compared, while different numbers give different content.
    QRandomGenerator r{quint32(semente)};
    for (int i = 0; i < 120; ++i) {
        p.setBrush(QColor::fromHsv(r.bounded(360), r.bounded(40, 200), r.bounded(40, 250)));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r.bounded(4000), r.bounded(3000), r.bounded(50, 700), r.bounded(50, 500));
    }
    // The painter must be done with the image before its pixels are written directly below.
    p.end();
    // The grain touches 12 million pixels, so it writes through the row pointer; going through
    // setPixel would be much slower.
    for (int y = 0; y < 3000; ++y) {
        QRgb *linha = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < 4000; ++x) {
            // Gives -12 to 11. The same amount is added to the three channels, so the grain
            // changes brightness rather than colour.
            const int g = int(r.bounded(24)) - 12;
            const QRgb c = linha[x];
            // Without the clamp, 250 + 11 = 261 would be cut to its low 8 bits and become 5,
            // leaving dark specks in bright areas.
            linha[x] = qRgb(qBound(0, qRed(c) + g, 255), qBound(0, qGreen(c) + g, 255), qBound(0, qBlue(c) + g, 255));
        }
    }
    return img;
}

// Runs ImageMagick and waits for it, for up to two minutes. Returns false if it does not start,
// does not finish in time or exits with an error.
bool convert(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("convert"), args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Zero, negative or non-numeric arguments become 1, which keeps the divisions by quantas below
    // valid.
    const int quantas = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "banco: " << erro << Qt::endl;
        return 1;
    }
    QSqlQuery q;
    // The inspection is inserted directly with id 1, the number the calls below use.
    q.exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data) VALUES (1, 1, 'entrada', '2024-01-10')"));
    const int comodo = Vistorias::acrescentarComodo(1, QStringLiteral("Sala"), false);

    const QString origem = pasta.path() + QStringLiteral("/origem");
    QDir().mkpath(origem);
    QStringList arquivos;
    qint64 bytes = 0;
    for (int i = 0; i < quantas; ++i) {
        const QString a = origem + QStringLiteral("/foto%1.jpg").arg(i);
        // The seed i + 1 makes each file different; two equal files would be refused as a repeated
        // photo.
        foto(i + 1).save(a, "JPG", 92);
        bytes += QFileInfo(a).size();
        arquivos << a;
    }
    Medida::saida() << quantas << " fotos de 4000 × 3000, " << bytes / quantas / 1024 << " KiB em média" << Qt::endl;

    // O programa: cada foto uma vez (o id vem do conteúdo: a segunda vez seria recusada como repetida)
    QElapsedTimer t;
    qint64 pior = 0;
    qint64 usPrograma = 0;
    for (const QString &a : arquivos) {
        // start() resets the timer, so each photo is timed alone and the slowest can be told apart
        // from the average.
        t.start();
        if (Vistorias::acrescentarFoto(1, comodo, a, &erro).isEmpty()) {
            Medida::saida() << "foto: " << erro << Qt::endl;
            return 1;
        }
        const qint64 us = t.nsecsElapsed() / 1000;
        usPrograma += us;
        pior = qMax(pior, us);
    }

    // Stays 0 when ImageMagick is not installed, and the comparison at the end then has no real
    // floor.
    qint64 usPiso = 0;
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        Medida::saida() << "sem o convert do ImageMagick: só a figura do programa" << Qt::endl;
    } else {
        const QString destino = pasta.path() + QStringLiteral("/magick");
        QDir().mkpath(destino);
        int i = 0;
        for (const QString &a : arquivos) {
            // Covers both conversions, including the start of two processes and two decodings of
            // the original.
            t.start();
            const QString base = destino + QStringLiteral("/%1").arg(i++);
            // The size is a box that keeps the proportions: 4000 × 3000 becomes 1600 × 1200 here
            // and 480 × 360 in the second call.
            convert({a, QStringLiteral("-auto-orient"), QStringLiteral("-resize"), QStringLiteral("1600x1600"), QStringLiteral("-strip"),
                     QStringLiteral("-quality"), QStringLiteral("85"), base + QStringLiteral("-g.jpg")});
            convert({a, QStringLiteral("-auto-orient"), QStringLiteral("-resize"), QStringLiteral("480x480"), QStringLiteral("-strip"),
                     QStringLiteral("-quality"), QStringLiteral("85"), base + QStringLiteral("-m.jpg")});
            usPiso += t.nsecsElapsed() / 1000;
        }
    }
    // Both totals are divided by the number of photos, so the comparison is of averages per photo.
    Medida::comparar(QStringLiteral("importar uma foto de 12 MP (as duas cópias)"), usPrograma / quantas, usPiso / quantas, 2.0);
    Medida::figura(QStringLiteral("a foto mais lenta"), pior, pior < 500000 ? QStringLiteral("alvo < 500 ms: ok") : QStringLiteral("alvo < 500 ms: ACIMA"));
    return 0;
}
