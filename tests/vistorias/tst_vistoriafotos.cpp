// As fotos das vistorias: em pé, em duas cópias JPEG sem metadados (conferidas pelo exiftool), com o id
// do conteúdo (conferido pelo sha256sum), repetidas recusadas, e as entradas ruins com a sua mensagem.
#include "vistorias/Vistorias.h"

#include "anuncios/Anuncios.h"
#include "rede/SyncArquivos.h"

#include "BancoTeste.h"
#include "VistoriasDeTeste.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace VistoriasDeTeste;

namespace {

// Runs an outside tool and waits up to 60 s for it. When the tool does not start or does not end
// in time, the text is null and codigo gets -1, which tells that case apart from a tool that ran
// and returned its own error code. Standard error is not returned, so a failure shows up as an
// exit code or as missing text.
QString rodar(const QString &programa, const QStringList &args, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000)) {
        if (codigo)
            *codigo = -1;
        return QString();
    }
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Encodes in memory, with no file on disk. The buffer writes straight into b, so b is declared
// first and outlives it.
QByteArray jpegDe(const QImage &img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return b;
}

} // namespace

// Each test gets a fresh database holding one inspection with two rooms. The photo tests write a
// source image, pass it through acrescentarFoto and then check three things that must agree: the
// returned id, the row in vistoria_fotos and the two JPEG files named after the id. The outside
// tools give a second opinion that does not depend on the code under test.
class TstVistoriaFotos : public QObject
{
    Q_OBJECT
    std::unique_ptr<BancoTeste> banco;
    // Ids of the inspection and its two rooms. init fills them again for each test, and they mean
    // something only in the database that banco holds at that moment.
    int v = 0, sala = 0, quarto = 0;

    // Source images go here, inside the folder of the test database but away from db/vistorias,
    // where the stored copies go. It dereferences banco, so it can be used only between init and
    // cleanup.
    QString pasta() const { return banco->pasta() + QStringLiteral("/entrada"); }

private Q_SLOTS:
    // When a check fails here, Qt Test runs none of the test functions, so a missing tool is
    // reported once by name instead of as a string of odd failures later.
    void initTestCase()
    {
        for (const char *ferramenta : {"convert", "exiftool", "sha256sum"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(ferramenta)).isEmpty(),
                     qPrintable(QStringLiteral("falta %1 (ferramentas/testar.sh instala)").arg(QLatin1String(ferramenta))));
    }
    // Runs before each test function and before each data row, so rows cannot see each other's
    // photos. The database has to be ready first, because the helpers below insert into it.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        v = vistoria(contrato(imovel(QStringLiteral("casa"))), QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        sala = comodo(v, QStringLiteral("Sala"), 1);
        quarto = comodo(v, QStringLiteral("Quarto"), 2);
    }
    // Qt Test calls this after a failed test too, so a broken case does not hand its database to
    // the next one.
    void cleanup() { banco.reset(); }

    // The answer is false just for a complete JPEG without metadata. Empty data, a PNG signature
    // and a JPEG cut at 10 bytes give true, so a caller that wants a clean file can treat "not a
    // whole JPEG" and "has metadata" alike.
    void temMetadados()
    {
        const QByteArray limpo = jpegDe(imagem(64, 48, 1));
        QVERIFY(!Anuncios::temMetadados(limpo));
        QVERIFY(Anuncios::temMetadados(QByteArray()));
        QVERIFY(Anuncios::temMetadados(QByteArrayLiteral("\x89PNG\r\n\x1a\n")));
        // Um APP1 (o lugar do EXIF e do XMP) logo depois do início
        QByteArray comApp1 = limpo;
        // Offset 2 is right after the two-byte start marker. The segment length counts itself and
        // the payload: 2 + 6 = 8 bytes. The literal is split because the E of Exif is a
        // hexadecimal digit and would otherwise be read as part of the \x08 escape.
        comApp1.insert(2, QByteArrayLiteral("\xFF\xE1\x00\x08" "Exif\x00\x00"));
        QVERIFY(Anuncios::temMetadados(comApp1));
        QVERIFY(Anuncios::temMetadados(limpo.left(10)));
    }

    // The second argument is the largest side in pixels and the third the largest size in bytes;
    // 614400 is 600 KiB and 81920 is 80 KiB. An empty result means that no acceptable JPEG could
    // be made.
    void jpegLimpo()
    {
        // Transparente vira branco; pequena não cresce; grande reduz no maior lado
        QImage vazada(40, 30, QImage::Format_ARGB32);
        vazada.fill(Qt::transparent);
        const QByteArray b = Anuncios::jpegLimpo(vazada, 1600, 614400);
        QVERIFY(!b.isEmpty());
        QVERIFY(!Anuncios::temMetadados(b));
        const QImage lida = QImage::fromData(b);
        QCOMPARE(lida.size(), QSize(40, 30));
        // The limit is 245 and not 255 because JPEG is lossy and white may come back slightly off.
        QVERIFY(qGray(lida.pixel(20, 15)) > 245);
        // The longer side rules: 2000 becomes 480, a factor of 0.24, so 500 becomes 120.
        QCOMPARE(QImage::fromData(Anuncios::jpegLimpo(imagem(2000, 500, 3), 480, 81920)).size(), QSize(480, 120));
        // Ruído que não cabe nem na qualidade 40
        QImage ruido(800, 800, QImage::Format_RGB32);
        // A fixed seed gives the same noise in each run, so the outcome does not depend on chance.
        quint32 s = 12345;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 800; ++x) {
                // The unsigned product wraps around at 32 bits, which is well defined.
                // Neighbouring pixels end up with little in common, the worst case for JPEG
                // compression.
                s = s * 1103515245u + 12345u;
                ruido.setPixel(x, y, s);
            }
        // 20000 bytes for 640000 pixels leaves a quarter of a bit per pixel. The function must
        // give up with an empty result and not hand back a file above the limit.
        QVERIFY(Anuncios::jpegLimpo(ruido, 800, 20000).isEmpty());
        QVERIFY(Anuncios::jpegLimpo(QImage(), 800, 20000).isEmpty());
    }

    // A foto do celular guardada de lado com a marca de orientação fica em pé, sem EXIF nem XMP
    void deLadoFicaEmPe()
    {
        // Os pixels em retrato (3000 × 4000) com um bloco vermelho no canto de cima à esquerda; a marca
        // "right-top" manda girar 90° no sentido do relógio: a foto de verdade é 4000 × 3000, com o bloco
        // no canto de cima à direita
        QImage pixels(3000, 4000, QImage::Format_RGB32);
        // Blue everywhere and red in one corner: the corner where the red ends up later tells
        // which way the picture was turned.
        pixels.fill(QColor(30, 90, 200));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 600; ++x)
                pixels.setPixel(x, y, qRgb(230, 20, 20));
        const QString cru = gravarImagem(pasta(), QStringLiteral("cru.jpg"), pixels);
        const QString arquivo = pasta() + QStringLiteral("/celular.jpg");
        int codigo = 0;
        rodar(QStringLiteral("convert"), {cru, QStringLiteral("-orient"), QStringLiteral("right-top"), arquivo}, &codigo);
        QCOMPARE(codigo, 0);
        // O ImageMagick 6 do Debian só grava a marca de orientação que já exista no EXIF: o exiftool põe a
        // marca (6, "gire 90° no sentido do relógio") com a câmera, a posição e o XMP de um celular
        rodar(QStringLiteral("exiftool"), {QStringLiteral("-overwrite_original"), QStringLiteral("-n"), QStringLiteral("-Orientation=6"),
                                           QStringLiteral("-Make=Celular de Teste"),
                                           QStringLiteral("-GPSLatitude=25.43"), QStringLiteral("-GPSLatitudeRef=S"),
                                           QStringLiteral("-XMP:Creator=Vistoriador"), arquivo},
              &codigo);
        QCOMPARE(codigo, 0);
        // Reads the mark back before the real test. Without this, an input that had lost its mark
        // would make the later checks fail for the wrong reason. The three -s options print the
        // bare value.
        QCOMPARE(rodar(QStringLiteral("exiftool"), {QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-s"),
                                                    QStringLiteral("-n"), QStringLiteral("-Orientation"), arquivo})
                     .trimmed(),
                 QStringLiteral("6"));

        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        // The id becomes part of file names and of the paths sent over the network, so its shape
        // is checked too: 16 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(id).hasMatch());
        const QString grande = Vistorias::arquivoFoto(v, id, true);
        const QString pequena = Vistorias::arquivoFoto(v, id, false);
        // sha256sum prints the hash first, so the first 16 characters are the start of the digest.
        // The id comes from the bytes of the large stored copy, not from the source file: changing
        // how that copy is encoded changes the ids of photos added afterwards.
        QCOMPARE(rodar(QStringLiteral("sha256sum"), {grande}).left(16), id);

        // What one stored copy must satisfy: its path, its exact size in pixels and its largest
        // size in bytes.
        struct Esperado
        {
            QString caminho;
            QSize tamanho;
            qint64 limite;
        };
        // Upright the photo is 4000 × 3000. A largest side of 1600 is a factor of 0.4 and gives
        // 1600 × 1200; 480 is a factor of 0.12 and gives 480 × 360. If the mark were ignored, the
        // large copy would come out as 1200 × 1600.
        for (const Esperado &e : {Esperado{grande, QSize(1600, 1200), 614400}, Esperado{pequena, QSize(480, 360), 81920}}) {
            QVERIFY(QFileInfo(e.caminho).size() <= e.limite);
            // -a keeps repeated tags and -G0 puts the group in front of each one, which is what
            // makes the search for [EXIF] and [XMP] below possible.
            const QString grupos = rodar(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-G0"), QStringLiteral("-s"), e.caminho});
            QVERIFY2(!grupos.contains(QLatin1String("[EXIF]")) && !grupos.contains(QLatin1String("[XMP]")), qPrintable(grupos));
            QVERIFY2(!grupos.contains(QLatin1String("GPS")) && !grupos.contains(QLatin1String("Celular")), qPrintable(grupos));
            const QStringList lados = rodar(QStringLiteral("exiftool"), {QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-s"),
                                                                           QStringLiteral("-ImageWidth"), QStringLiteral("-ImageHeight"), e.caminho})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lados, (QStringList{QString::number(e.tamanho.width()), QString::number(e.tamanho.height())}));
            QFile f(e.caminho);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!Anuncios::temMetadados(f.readAll()));
            const QImage img(e.caminho);
            // The 600-pixel block shrinks to 240 pixels in the large copy and to 72 in the small
            // one, so a point 5 pixels from the edges is inside it in both. The colour limits are
            // loose because of the JPEG loss.
            const QRgb canto = img.pixel(img.width() - 5, 5);
            QVERIFY2(qRed(canto) > 180 && qBlue(canto) < 100, "o bloco vermelho tem de ir para cima à direita");
            // The opposite corner must be blue, which rules out a copy that was resized but not
            // turned.
            QVERIFY(qBlue(img.pixel(5, 5)) > 150);
        }
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_comodo FROM vistoria_fotos WHERE id_vistoria = ? AND id = ?"), {v, id}).toInt(),
                 sala);
        QCOMPARE(Vistorias::fotosDoComodo(v, sala), QStringList{id});
    }

    // A rede acha as fotos pelas linhas e pelos nomes fixos, e leva os bytes gravados
    void aRedeAchaAsFotos()
    {
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, gravarImagem(pasta(), QStringLiteral("r.jpg"), imagem(800, 600, 12)), &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        QVERIFY(SyncArquivos::preparar(&erro));
        QStringList caminhos;
        for (const SyncArquivos::Arquivo &a : SyncArquivos::paraEnviar(100))
            caminhos << a.caminho;
        // The network path is the inspection id, then the photo id and a fixed ending: -g.jpg for
        // the large copy, -m.jpg for the small one. SyncArquivos and Vistorias both rely on this
        // layout, so a change in one of them has to be made in the other.
        const QString base = QStringLiteral("db/vistorias/%1/%2").arg(v).arg(id);
        QVERIFY2(caminhos.contains(base + QStringLiteral("-g.jpg")) && caminhos.contains(base + QStringLiteral("-m.jpg")),
                 qPrintable(caminhos.join(QLatin1Char(' '))));
        // Both modules must arrive at the same place on disk, the network side from its path and
        // the inspection side from the ids.
        QCOMPARE(SyncArquivos::caminhoNoDisco(base + QStringLiteral("-g.jpg")), Vistorias::arquivoFoto(v, id, true));
        QFile f(Vistorias::arquivoFoto(v, id, false));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(SyncArquivos::ler(SyncArquivos::Arquivo{SyncArquivos::chaveDoArquivo(base + QStringLiteral("-m.jpg")),
                                                          base + QStringLiteral("-m.jpg"), 0}),
                 f.readAll());
    }

    // 63 megapixels: mais que o limite de memória do leitor do Qt, e ainda assim entra
    void fotoEnorme()
    {
        // One byte per pixel keeps the source near 63 MB in memory; in a 32-bit format it would
        // take four times as much.
        QImage enorme(9000, 7000, QImage::Format_Grayscale8);
        enorme.fill(90);
        // A light square of 1000 × 1000 in the top left corner. Filling by memset works because
        // one pixel is one byte in this format.
        for (int y = 0; y < 1000; ++y)
            memset(enorme.scanLine(y), 230, 1000);
        const QString arquivo = gravarImagem(pasta(), QStringLiteral("enorme.jpg"), enorme);
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        const QImage grande(Vistorias::arquivoFoto(v, id, true));
        QCOMPARE(grande.width(), 1600);
        // 7000 × 1600 / 9000 is 1244.4, so one pixel of slack covers either way of rounding.
        QVERIFY(qAbs(grande.height() - 1244) <= 1);
        // The square is about 178 pixels wide after the reduction, so (20, 20) falls inside it and
        // (1500, 1000) well outside. Together they show that the picture was really decoded and
        // not left blank.
        QVERIFY(qGray(grande.pixel(20, 20)) > 200);
        QVERIFY(qGray(grande.pixel(1500, 1000)) < 120);
    }

    void pequenaNaoCresceETransparenteFicaBranca()
    {
        QImage png(300, 200, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        // Only the top left quarter is opaque black. The rest stays transparent, with colour
        // values that are also zero: without a white background it would turn black and look the
        // same as this block.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x)
                png.setPixel(x, y, qRgba(0, 0, 0, 255));
        const QString arquivo = gravarImagem(pasta(), QStringLiteral("vazada.png"), png, "PNG");
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        // 300 × 200 is below both 1600 and 480, so the large and the small copy keep the source
        // size.
        for (bool g : {true, false}) {
            const QImage img(Vistorias::arquivoFoto(v, id, g));
            QCOMPARE(img.size(), QSize(300, 200));
            QVERIFY(qGray(img.pixel(250, 150)) > 245);
            QVERIFY(qGray(img.pixel(20, 20)) < 20);
        }
    }

    void repetidaRecusadaEmOutraVistoriaAceita()
    {
        const QString arquivo = gravarImagem(pasta(), QStringLiteral("a.jpg"), imagem(800, 600, 7));
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY(!id.isEmpty());
        // The same source gives the same large copy and therefore the same id, which is how a
        // repeated photo is recognised.
        QCOMPARE(Vistorias::acrescentarFoto(v, sala, arquivo, &erro), QString());
        QCOMPARE(erro, QStringLiteral("Esta foto já está na vistoria."));
        // Another room does not help: a photo may appear once per inspection, not once per room.
        QCOMPARE(Vistorias::acrescentarFoto(v, quarto, arquivo, &erro), QString());
        QCOMPARE(erro, QStringLiteral("Esta foto já está na vistoria."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 1);
        // The refused attempts lead to the same file names as the accepted photo, so they must not
        // take its files away.
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(v, id, true)));

        // The 1 counts on init having created the first contract of a new database.
        const int outra = vistoria(1, QStringLiteral("saida"), QStringLiteral("2024-05-01"));
        const int sala2 = comodo(outra, QStringLiteral("Sala"), 1);
        // The id alone does not identify a row, since two inspections can hold the same photo.
        // Queries need id_vistoria as well.
        QCOMPARE(Vistorias::acrescentarFoto(outra, sala2, arquivo, &erro), id);
        // O cômodo tem de ser da vistoria
        QCOMPARE(Vistorias::acrescentarFoto(outra, sala, gravarImagem(pasta(), QStringLiteral("b.jpg"), imagem(640, 480, 8)), &erro),
                 QString());
        // The picture is a new one, so the refusal can come only from the room belonging to the
        // other inspection and not from the rule on repeated photos.
        QVERIFY(erro.contains(QStringLiteral("cômodo")));
    }

    void ordemDepoisDaMaior()
    {
        foto(v, sala, QStringLiteral("1111111111111111"), 1);
        foto(v, sala, QStringLiteral("2222222222222222"), 2);
        foto(v, sala, QStringLiteral("5555555555555555"), 5);
        // The numbers tell the possible rules apart. Counting the photos of the room would give 4
        // and the highest order of the whole inspection would give 41; the highest of the room
        // plus one gives 6.
        foto(v, quarto, QStringLiteral("9999999999999999"), 40);
        const QString id = Vistorias::acrescentarFoto(v, sala, gravarImagem(pasta(), QStringLiteral("c.jpg"), imagem(640, 480, 9)));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM vistoria_fotos WHERE id = ?"), {id}).toInt(), 6);
        QCOMPARE(Vistorias::fotosDoComodo(v, sala).last(), id);
    }

    // tipo chooses the bad file that entradasRuins builds and comeco is the expected message. It
    // is the full text except in the last row, where the folder follows and changes from run to
    // run.
    void entradasRuins_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("comeco");
        // O motivo sempre em português (o leitor do Qt responde em inglês)
        QTest::newRow("texto com nome de jpg") << "texto"
                                               << "Não consegui abrir a imagem (não é uma imagem que este computador lê; use JPEG, PNG, WebP "
                                                  "ou BMP).";
        QTest::newRow("jpeg cortado") << "cortado" << "Não consegui abrir a imagem (o arquivo está incompleto).";
        QTest::newRow("png cortado") << "pngcortado" << "Não consegui abrir a imagem (o arquivo está danificado ou não é uma imagem).";
        QTest::newRow("heic") << "heic" << "Não consegui abrir a imagem (formato HEIC, que este computador não lê: converta a foto para JPEG).";
        QTest::newRow("arquivo que não existe") << "nenhum" << "Não consegui abrir a imagem (o arquivo não foi encontrado).";
        QTest::newRow("pasta das fotos ocupada") << "ocupada" << "Não consegui gravar a foto em ";
    }
    void entradasRuins()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, comeco);
        QString arquivo = pasta() + QStringLiteral("/ruim.jpg");
        QDir().mkpath(pasta());
        // Tied to ruim.jpg from here on. The branches that point arquivo elsewhere open a file
        // object of their own.
        QFile f(arquivo);
        if (tipo == QLatin1String("texto")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto não é uma foto\n");
        } else if (tipo == QLatin1String("cortado")) {
            const QByteArray b = jpegDe(imagem(1200, 900, 4));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Half of the bytes keeps the header whole, so the file is still recognised as a JPEG
            // and the message can say that it is incomplete.
            f.write(b.left(b.size() / 2));
        } else if (tipo == QLatin1String("pngcortado")) {
            QByteArray b;
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            imagem(1200, 900, 4).save(&buf, "PNG");
            arquivo = pasta() + QStringLiteral("/ruim.png");
            QFile p(arquivo);
            QVERIFY(p.open(QIODevice::WriteOnly));
            p.write(b.left(b.size() / 2));
        } else if (tipo == QLatin1String("heic")) {
            arquivo = pasta() + QStringLiteral("/foto.heic");
            QFile h(arquivo);
            QVERIFY(h.open(QIODevice::WriteOnly));
            // The first box declares 0x18 = 24 bytes: six fields of four bytes, up to the second
            // "heic". The literal is split because the f of ftyp is a hexadecimal digit and would
            // join the \x18 escape.
            h.write(QByteArrayLiteral("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00mif1heic") + QByteArray(4000, '\x11'));
        } else if (tipo == QLatin1String("nenhum")) {
            arquivo = pasta() + QStringLiteral("/nao-existe.jpg");
        } else if (tipo == QLatin1String("ocupada")) {
            arquivo = gravarImagem(pasta(), QStringLiteral("boa.jpg"), imagem(640, 480, 5));
            // Opening a file does not create folders, so the parent must exist before the blocking
            // file can be put in place.
            QDir().mkpath(banco->pasta() + QStringLiteral("/db/vistorias"));
            QFile ocupa(Vistorias::pastaDasFotos(v)); // um arquivo no lugar da pasta
            QVERIFY(ocupa.open(QIODevice::WriteOnly));
        }
        // Flushes the text or the cut JPEG to disk before it is read. In the rows that did not
        // open f this does nothing.
        f.close();
        QString erro;
        QCOMPARE(Vistorias::acrescentarFoto(v, sala, arquivo, &erro), QString());
        if (tipo == QLatin1String("ocupada"))
            QVERIFY2(erro.startsWith(comeco), qPrintable(erro));
        else
            QCOMPARE(erro, comeco);
        QVERIFY2(erro.endsWith(QLatin1Char('.')), qPrintable(erro));
        if (tipo == QLatin1String("ocupada"))
            QVERIFY(erro.contains(QDir::toNativeSeparators(Vistorias::pastaDasFotos(v))));
        // A refusal must leave no row behind, whatever step it came from.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 0);
    }

    // A linha da foto que o banco não grava não deixa os dois arquivos dela na pasta da vistoria; os arquivos
    // de uma foto que já está lá (a mesma foto de novo) ficam
    void fotoSemLinhaNaoDeixaArquivos_data()
    {
        QTest::addColumn<bool>("repetida");
        QTest::newRow("a linha recusada pelo banco") << false;
        QTest::newRow("a mesma foto de novo") << true;
    }
    void fotoSemLinhaNaoDeixaArquivos()
    {
        QFETCH(bool, repetida);
        QString erro;
        const QString outra = gravarImagem(pasta(), QStringLiteral("outra.jpg"), imagem(640, 480, 8));
        // Goes in before the trigger exists. Its two files are the ones that must survive the
        // failed attempt in both rows.
        const QString ficou = Vistorias::acrescentarFoto(v, sala, outra, &erro);
        QVERIFY2(!ficou.isEmpty(), qPrintable(erro));
        const QString arquivo = gravarImagem(pasta(), QStringLiteral("nova.jpg"), imagem(640, 480, 9));
        // In the repeated case the photo is stored once here, so that the attempt below is the
        // second. Otherwise a trigger makes the database refuse the row after the picture itself
        // has proved acceptable.
        if (repetida)
            QVERIFY2(!Vistorias::acrescentarFoto(v, sala, arquivo, &erro).isEmpty(), qPrintable(erro));
        else
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_fotos "
                                                    "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END")));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // also show as a difference.
        const QStringList antes = QDir(Vistorias::pastaDasFotos(v)).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(Vistorias::acrescentarFoto(v, sala, arquivo, &erro), QString());
        QVERIFY2(erro.contains(repetida ? QStringLiteral("Esta foto já está na vistoria.") : QStringLiteral("gravação recusada")),
                 qPrintable(erro));
        QCOMPARE(QDir(Vistorias::pastaDasFotos(v)).entryList(QDir::Files | QDir::Hidden), antes);
        // Two files per photo: two stored photos make 4, one makes 2. This guards the comparison
        // above against two lists that match because both are empty.
        QCOMPARE(antes.size(), repetida ? 4 : 2);
        QVERIFY(antes.contains(ficou + QStringLiteral("-g.jpg")) && antes.contains(ficou + QStringLiteral("-m.jpg")));
    }

    // A foto do celular com o vídeo curto guardado depois da imagem (megabytes com marcadores de JPEG) entra
    void fotoDeCelularComVideo()
    {
        // The length is given because the data contains zero bytes; without it the array would
        // stop at the first one.
        QByteArray video("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom", 24);
        // 131072 blocks of 16 bytes make 2 MiB. Each block holds FF DA and FF D8, so a scan that
        // runs past the end of the image keeps meeting what look like JPEG markers.
        for (int i = 0; i < 2 * 1024 * 1024 / 16; ++i)
            video += QByteArray("\x01\xFF\xDA\x00\x02\x55\xFF\xD8\x10\x20\x30\x40\x50\x60\x70\x80", 16);
        QDir().mkpath(pasta());
        const QString arquivo = pasta() + QStringLiteral("/PXL_20240101.MP.jpg");
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpegDe(imagem(1200, 900, 7)) + video);
        f.close();
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        // 1200 × 900 is under the limit of 1600, so the size must come through unchanged.
        QCOMPARE(QImage(Vistorias::arquivoFoto(v, id, true)).size(), QSize(1200, 900));
    }

    void webpAbre()
    {
        // The test has to write its own WebP, hence the question to the writer. It fails instead
        // of skipping, so a machine without the plugin is noticed.
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QFAIL("falta o leitor de WebP (qt6-image-formats-plugins)");
        const QString arquivo = gravarImagem(pasta(), QStringLiteral("foto.webp"), imagem(1000, 750, 6), "WEBP");
        QString erro;
        const QString id = Vistorias::acrescentarFoto(v, sala, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        QCOMPARE(QImage(Vistorias::arquivoFoto(v, id, false)).size(), QSize(480, 360));
    }

    void removerFoto()
    {
        const QString id = Vistorias::acrescentarFoto(v, sala, gravarImagem(pasta(), QStringLiteral("d.jpg"), imagem(640, 480, 10)));
        QVERIFY(!id.isEmpty());
        // A pair that points to the photo, to see what removal does to it. The row must still be
        // there afterwards, as the count of 1 below requires.
        BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_pares (id_vistoria, foto_entrada) VALUES (?, ?)"), {v, id});
        QVERIFY(Vistorias::removerFoto(v, id));
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(v, id, true)));
        QVERIFY(!QFile::exists(Vistorias::arquivoFoto(v, id, false)));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_pares")), 1);
        // Sem a linha, os arquivos que sobraram com o nome dela saem do mesmo jeito
        QFile sobra(Vistorias::arquivoFoto(v, id, false));
        QVERIFY(sobra.open(QIODevice::WriteOnly));
        sobra.close();
        // Removal succeeds even with no row left, so it can be repeated to finish a cleanup that
        // stopped halfway.
        QVERIFY(Vistorias::removerFoto(v, id));
        QVERIFY(!QFile::exists(sobra.fileName()));
    }
};

// The class is declared in a .cpp file, so the .moc generated from it has to be included here,
// after the class.
QTEST_MAIN(TstVistoriaFotos)
#include "tst_vistoriafotos.moc"
