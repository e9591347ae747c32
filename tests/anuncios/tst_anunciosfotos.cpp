/*
 * Runs the photo intake of property 3 end to end: an image file goes in through
 * Anuncios::adicionarFoto, and the test then checks the two stored JPEGs, the row in anuncio_fotos
 * and the error text. Each test gets its own database and temporary folder from init(), so counts
 * and file listings start from zero. Stored files are measured with command-line tools, which must
 * be installed, so that Qt does not vouch for its own output. The later tests feed hand-built byte
 * strings and real JPEGs to the two byte-level checks, temMetadados and jpegCortado.
 */
#include "anuncios/Anuncios.h"
#include "banco/DbLocal.h"
#include "DadosAnuncios.h"
#include "comuns/Arquivos.h"
#include "suporte/BancoTeste.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using DadosAnuncios::rodar;

// As fotos do anúncio: os dois JPEG limpos, os nomes, os limites e as imagens ruins. Os arquivos guardados são
// conferidos por fora (exiftool, identify, sha256sum).
class TstAnunciosFotos : public QObject
{
    Q_OBJECT

private:
    // Both pointers live for one test only: init() fills them and cleanup() frees them and sets
    // them back to null.
    BancoTeste *m_banco = nullptr;
    QTemporaryDir *m_dir = nullptr;

    // Writes a source image into the temporary folder and returns its path. With a null format Qt
    // chooses the encoder from the file suffix. A failed save only warns and still returns the
    // path, so the failure shows up in the caller's next check.
    QString salvar(const QImage &img, const QString &nome, const char *formato = nullptr, int qualidade = 90)
    {
        const QString caminho = m_dir->filePath(nome);
        if (!img.save(caminho, formato, qualidade))
            qWarning("não salvou %s", qPrintable(nome));
        return caminho;
    }
    // Asks ImageMagick for the size, giving text such as "1600x1200". The output is trimmed
    // because a line break at the end would spoil the exact comparison.
    static QString medidas(const QString &arquivo)
    {
        return rodar(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), arquivo}).trimmed();
    }

private slots:
    void init()
    {
        // The database has to exist before imovel() can record property 3 in it, and every photo
        // in these tests hangs from that property.
        m_banco = new BancoTeste;
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        m_dir = new QTemporaryDir;
        DadosAnuncios::imovel(3, QStringLiteral("casa"));
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
        delete m_banco;
        m_banco = nullptr;
    }

    void tamanhos_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("altura");
        QTest::addColumn<QString>("grande");
        QTest::addColumn<QString>("pequena");
        // The longer side is brought down to 1600 and to 480, and the other side follows. Here
        // 4000 to 1600 is a factor of 0.4, so 3000 becomes 1200; for the small copy 0.12 gives
        // 360.
        QTest::newRow("4000 x 3000") << 4000 << 3000 << "1600x1200" << "480x360";
        QTest::newRow("lado menor 300") << 1000 << 300 << "1000x300" << "480x144";
        // An image already below both limits keeps its size in both files; nothing is enlarged.
        QTest::newRow("menor que as duas") << 460 << 320 << "460x320" << "460x320";
        // The factor for the small copy is 480 / 20000 = 0.024, and 400 x 0.024 = 9.6 is expected
        // as 9, so the fraction is dropped and not rounded. The 300 pixel minimum applies to the
        // source, which is why a stored height of 32 is fine.
        QTest::newRow("20.000 de largura") << 20000 << 400 << "1600x32" << "480x9";
    }
    void tamanhos()
    {
        QFETCH(int, largura);
        QFETCH(int, altura);
        const QString arquivo = salvar(DadosAnuncios::imagem(largura, altura), QStringLiteral("f.png"));
        QString erro;
        int lado = 0;
        const QString id = Anuncios::adicionarFoto(3, arquivo, &erro, &lado);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        // The side handed back is that of the source, not of the stored copy: 4000 for the first
        // row, although the large file is 1600 wide.
        QCOMPARE(lado, std::max(largura, altura));
        const QString g = Anuncios::arquivoFoto(3, id, true);
        const QString m = Anuncios::arquivoFoto(3, id, false);
        // Pins the layout on disk: a folder per property inside the data folder, with the photo id
        // as the file name and a suffix for the size.
        QCOMPARE(g, DbLocal::pastaDeDados() + QStringLiteral("/db/anuncios/3/") + id + QStringLiteral("-g.jpg"));
        QTEST(medidas(g), "grande");
        QTEST(medidas(m), "pequena");
        // The ceilings are 600 x 1024 bytes for the large file and 80 x 1024 for the small one,
        // and they hold for every row, including the 4000 x 3000 image.
        QVERIFY(QFileInfo(g).size() <= 614400);
        QVERIFY(QFileInfo(m).size() <= 81920);
        // o id são os 16 primeiros dígitos do SHA-256 do arquivo grande
        QCOMPARE(rodar(QStringLiteral("sha256sum"), {g}).left(16), id);
        // A file that could not be read arrives here as empty bytes, and temMetadados answers true
        // for those, so a failed read cannot pass as a file without metadata.
        QVERIFY(!Anuncios::temMetadados(DadosAnuncios_ler(g)));
        const Anuncios::Anuncio a = Anuncios::carregar(3);
        QCOMPARE(a.fotos.size(), 1);
        // The first photo of an advert becomes its cover without anyone choosing it.
        QVERIFY(a.fotos.first().capa);
    }

    // Do celular: deitada com a etiqueta de orientação e o GPS; guardada em pé e sem nada disso
    void deLadoComGps()
    {
        const QString arquivo = m_dir->filePath(QStringLiteral("celular.jpg"));
        int codigo = 0;
        // Draws a blue 1200 x 800 image with a red square in the top left corner. The square is
        // what later shows which way the picture was turned.
        rodar(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1200x800"), QStringLiteral("xc:blue"),
                                          QStringLiteral("-fill"), QStringLiteral("red"), QStringLiteral("-draw"),
                                          QStringLiteral("rectangle 0,0 200,200"), arquivo},
              &codigo);
        QCOMPARE(codigo, 0);
        // With -n exiftool takes the orientation as a raw number. Value 6 means the picture must
        // be turned 90 degrees clockwise to be seen upright, which moves the top left corner to
        // the top right.
        rodar(QStringLiteral("exiftool"),
              {QStringLiteral("-overwrite_original"), QStringLiteral("-n"), QStringLiteral("-Orientation=6"),
               QStringLiteral("-GPSLatitude=27.2172"), QStringLiteral("-GPSLatitudeRef=S"), QStringLiteral("-GPSLongitude=51.5"),
               QStringLiteral("-GPSLongitudeRef=W"), QStringLiteral("-Make=Celular"), arquivo},
              &codigo);
        QCOMPARE(codigo, 0);
        // Proves the source really carries GPS data. Without this, finding none in the stored
        // files would prove nothing.
        QVERIFY(rodar(QStringLiteral("exiftool"), {QStringLiteral("-GPSLatitude"), arquivo}).contains(QStringLiteral("27")));
        QString erro;
        const QString id = Anuncios::adicionarFoto(3, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        for (const bool g : {true, false}) {
            const QString guardado = Anuncios::arquivoFoto(3, id, g);
            const QString tags = rodar(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-G1"), guardado});
            // "[XMP" is left without its closing bracket because exiftool names those groups with
            // a suffix, such as XMP-dc. The whole tag list is printed if one of the groups turns
            // up.
            QVERIFY2(!tags.contains(QStringLiteral("[GPS]")) && !tags.contains(QStringLiteral("[IFD0]"))
                         && !tags.contains(QStringLiteral("[XMP")) && !tags.contains(QStringLiteral("[ExifIFD]")),
                     qPrintable(tags));
            // em pé: a marca vermelha do canto de cima à esquerda foi para o canto de cima à direita
            QCOMPARE(medidas(guardado), g ? QStringLiteral("800x1200") : QStringLiteral("320x480"));
            // The red square covers 200 of 800 pixels in the large file and about 80 of 320 in the
            // small one, so a point 5 pixels from the right edge is well inside it in both. The
            // threshold of 200 leaves room for JPEG loss.
            const QImage img(guardado);
            QVERIFY(img.pixelColor(img.width() - 5, 5).red() > 200);
            QVERIFY(img.pixelColor(5, 5).blue() > 200);
        }
    }

    void transparenteFicaBranco()
    {
        const QString arquivo = salvar(DadosAnuncios::imagem(800, 600, QImage::Format_ARGB32), QStringLiteral("t.png"));
        QString erro;
        const QString id = Anuncios::adicionarFoto(3, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        const QImage img(Anuncios::arquivoFoto(3, id, true));
        // JPEG has no transparency, so the transparent area needs a background colour. The row is
        // scaled with the stored height: 598 stays 598 when the height is 600. Channels need only
        // exceed 245 because compression may shift pure white a little.
        const QColor canto = img.pixelColor(2, 598 * img.height() / 600);
        QVERIFY2(canto.red() > 245 && canto.green() > 245 && canto.blue() > 245, qPrintable(canto.name()));
    }

    void webp()
    {
        // WebP comes from a separate Qt plugin, so its absence is reported as a missing package
        // and not as a refused photo.
        QVERIFY2(QImageReader::supportedImageFormats().contains("webp"),
                 "falta o leitor de WebP do Qt (qt6-image-formats-plugins; ferramentas/testar.sh instala)");
        const QString arquivo = salvar(DadosAnuncios::imagem(900, 600), QStringLiteral("f.webp"), "WEBP");
        QString erro;
        QVERIFY2(!Anuncios::adicionarFoto(3, arquivo, &erro).isEmpty(), qPrintable(erro));
    }

    void imagensRuins_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("não é imagem") << QByteArray("isto é um texto") << QStringLiteral("Não consegui abrir a imagem (");
        // The length 24 is given because the literal contains zero bytes, where QByteArray would
        // otherwise stop. The literal is split after \x18 because the "f" that follows would be
        // read as another hex digit.
        QTest::newRow("HEIC") << QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00mif1heic", 24) + QByteArray(200, 'x')
                              << QStringLiteral("Não consegui abrir a imagem (formato HEIC");
        // Empty content is a signal to the test body to build a real image that is too small; no
        // empty file is written. The "cortada" row works the same way.
        QTest::newRow("pequena") << QByteArray() << QStringLiteral("A foto é pequena demais (menos de 300 pixels). Use uma foto "
                                                                  "maior.");
        QTest::newRow("cortada") << QByteArray("cortada") << QStringLiteral("Não consegui abrir a imagem (");
    }
    void imagensRuins()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, inicio);
        QString arquivo = m_dir->filePath(QStringLiteral("ruim.jpg"));
        if (conteudo.isEmpty()) {
            // 299 is one pixel under the minimum on the shorter side. The 1000 x 300 row in
            // tamanhos_data() shows that 300 itself is accepted.
            arquivo = salvar(DadosAnuncios::imagem(1000, 299), QStringLiteral("pequena.png"));
        } else if (conteudo == "cortada") {
            // Keeps the first half of a valid JPEG, so the header is right and the picture data
            // ends early. The QFile inside the block closes at its end, which puts the bytes on
            // disk before adicionarFoto reads them.
            const QString inteira = salvar(DadosAnuncios::imagem(1200, 900), QStringLiteral("inteira.jpg"), "JPEG");
            const QByteArray bytes = DadosAnuncios_ler(inteira);
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes.left(bytes.size() / 2));
        } else {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        QString erro;
        QVERIFY(Anuncios::adicionarFoto(3, arquivo, &erro).isEmpty());
        QVERIFY2(erro.startsWith(inicio), qPrintable(erro));
        // A refused image must not leave a row behind either.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), 0);
    }

    // A linha da foto que o banco não grava não deixa os dois arquivos dela em db/anuncios/<id>/; os arquivos de
    // uma foto que já está no anúncio (a mesma foto de novo) ficam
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
        const QString ficou = Anuncios::adicionarFoto(3, salvar(DadosAnuncios::imagem(800, 600), QStringLiteral("a.png")), &erro);
        QVERIFY2(!ficou.isEmpty(), qPrintable(erro));
        // Same size as the first photo but another content. The id comes from the stored bytes, so
        // this one gets its own id and its own pair of files.
        QImage outra = DadosAnuncios::imagem(800, 600);
        outra.fill(Qt::darkGreen);
        const QString arquivo = salvar(outra, QStringLiteral("b.png"));
        // Both cases make the next call fail, for different reasons. When repeated, the photo is
        // already stored under the same id; otherwise a trigger aborts each insert from here on,
        // after the first photo has gone in normally.
        if (repetida)
            QVERIFY2(!Anuncios::adicionarFoto(3, arquivo, &erro).isEmpty(), qPrintable(erro));
        else
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON anuncio_fotos "
                                                    "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END")));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be noticed. entryList sorts by name, which makes the two listings comparable as they
        // are.
        const QStringList antes = QDir(Anuncios::pastaDasFotos(3)).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(Anuncios::adicionarFoto(3, arquivo, &erro), QString());
        QVERIFY2(erro.contains(repetida ? QStringLiteral("Esta foto já está no anúncio.") : QStringLiteral("gravação recusada")),
                 qPrintable(erro));
        QCOMPARE(QDir(Anuncios::pastaDasFotos(3)).entryList(QDir::Files | QDir::Hidden), antes);
        // Each photo has two files: two photos give 4 when repeated, and the first photo alone
        // gives 2. This also keeps the comparison above from passing on two empty lists.
        QCOMPARE(antes.size(), repetida ? 4 : 2);
        QVERIFY(antes.contains(ficou + QStringLiteral("-g.jpg")) && antes.contains(ficou + QStringLiteral("-m.jpg")));
    }

    void vinteNoMaximoESemRepetir()
    {
        const QString primeira = salvar(DadosAnuncios::imagem(640, 480), QStringLiteral("0.png"));
        QString erro;
        QVERIFY(!Anuncios::adicionarFoto(3, primeira, &erro).isEmpty());
        QVERIFY(Anuncios::adicionarFoto(3, primeira, &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("Esta foto já está no anúncio."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), 1);
        // The first photo is already in, so 19 more reach the limit of 20. Two coloured pixels
        // that move with i make each image different enough to get its own id after compression.
        for (int i = 1; i < 20; ++i) {
            QImage img = DadosAnuncios::imagem(640, 480);
            img.setPixelColor(i, i, QColor(i * 10, 0, 0));
            img.setPixelColor(i + 1, i, QColor(0, i * 10, 0));
            QVERIFY2(!Anuncios::adicionarFoto(3, salvar(img, QStringLiteral("%1.png").arg(i)), &erro).isEmpty(), qPrintable(erro));
        }
        // Another size makes this a new photo, so the refusal has to come from the limit and not
        // from the check for repeats.
        QVERIFY(Anuncios::adicionarFoto(3, salvar(DadosAnuncios::imagem(700, 500), QStringLiteral("21.png")), &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("O anúncio já tem 20 fotos (o máximo)."));
        const Anuncios::Anuncio a = Anuncios::carregar(3);
        QCOMPARE(a.fotos.size(), 20);
        QCOMPARE(a.fotos.last().ordem, 20);
        // tirar uma leva os dois arquivos
        const QString id = a.fotos.at(4).id;
        // Takes out the fifth of the twenty. The row and both files must go together, leaving 19.
        QVERIFY(Anuncios::removerFoto(3, id));
        QVERIFY(!QFile::exists(Anuncios::arquivoFoto(3, id, true)));
        QVERIFY(!QFile::exists(Anuncios::arquivoFoto(3, id, false)));
        QCOMPARE(Anuncios::carregar(3).fotos.size(), 19);
    }

    void temMetadados_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tem");
        // Bytes that cannot be recognised as a JPEG count as having metadata, so the doubtful case
        // falls on the side of refusal.
        QTest::newRow("vazio") << QByteArray() << true;
        QTest::newRow("não começa com FF D8") << QByteArray("\x89PNG\r\n\x1a\n", 8) << true;
        // The segment length 00 04 counts its own two bytes plus two of content. The walk
        // therefore lands exactly on FF DA, where the scan starts. The next row differs only in
        // the marker, E0 in place of E1, and is accepted.
        QTest::newRow("APP1 antes da imagem") << QByteArray("\xFF\xD8\xFF\xE1\x00\x04\x00\x00\xFF\xDA\x00\x02", 12) << true;
        QTest::newRow("só APP0") << QByteArray("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xDA\x00\x02", 12) << false;
    }
    void temMetadados()
    {
        QFETCH(QByteArray, bytes);
        QTEST(Anuncios::temMetadados(bytes), "tem");
    }

    void jpegCortado_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cortado");
        // The smallest whole file: start marker, a scan header of length 2, two bytes of picture
        // data and the end marker FF D9.
        QTest::newRow("inteiro") << QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x11\x22\xFF\xD9", 10) << false;
        QTest::newRow("sem o fim") << QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x11\x22", 8) << true;
        // Depois do fim da imagem vem outra coisa (com cara de varredura): a imagem acabou inteira antes
        QTest::newRow("outra varredura depois do fim")
            << QByteArray("\xFF\xD8\xFF\xDA\x00\x02\xFF\xD9\xFF\xDA\x00\x02\x11", 13) << false;
        // The segment announces 16 bytes but only 4 remain, counting the length field itself.
        QTest::newRow("segmento cortado") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10\x00\x00", 8) << true;
        // Inside picture data FF 00 is an ordinary FF byte, FF D3 is a restart marker, and the
        // extra FF before FF D9 is padding. None of them may be taken for the end or for a cut.
        QTest::newRow("bytes soltos antes do fim") << QByteArray("\xFF\xD8\xFF\xDA\x00\x02\x11\xFF\x00\x22\xFF\xD3\x33\xFF\xFF\xD9", 16)
                                                  << false;
        // JPEG de verdade (o do Qt, o progressivo), inteiros, com o vídeo de celular depois, e cortados
        const QByteArray normal = jpeg(false), progressivo = jpeg(true);
        // An empty array means the encoder failed, and the rows below would then test nothing.
        QVERIFY(!normal.isEmpty() && !progressivo.isEmpty());
        QTest::newRow("JPEG inteiro") << normal << false;
        QTest::newRow("progressivo inteiro") << progressivo << false;
        QTest::newRow("com o vídeo depois") << normal + videoDeCelular() << false;
        QTest::newRow("progressivo com o vídeo depois") << progressivo + videoDeCelular() << false;
        QTest::newRow("cortado na metade") << normal.left(normal.size() / 2) << true;
        QTest::newRow("sem os dois últimos bytes") << normal.left(normal.size() - 2) << true;
        QTest::newRow("progressivo cortado") << progressivo.left(progressivo.size() * 2 / 3) << true;
        // For a picture with three components the scan marker takes 2 bytes and its header 12, so
        // adding 14 cuts right where the picture data would begin.
        QTest::newRow("cortado logo depois da varredura") << normal.left(normal.indexOf("\xFF\xDA") + 14) << true;
        QTest::newRow("sem varredura") << QByteArray("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) << true;
        // Anything that does not start as a JPEG is not called cut, even with a scan marker
        // inside. temMetadados answers the other way for the same PNG signature.
        QTest::newRow("não é JPEG") << QByteArray("\x89PNG\r\n\x1a\n\xFF\xDA", 10) << false;
    }
    void jpegCortado()
    {
        QFETCH(QByteArray, bytes);
        QTEST(Arquivos::jpegCortado(bytes), "cortado");
    }

    // A foto do celular com o vídeo curto depois da imagem (megabytes, com marcadores de JPEG no meio) entra;
    // a mesma cortada é recusada. A caixa de abrir só oferece o que este computador lê.
    void fotoDeCelularComVideo()
    {
        const QByteArray inteira = jpeg(false);
        const QString arquivo = m_dir->filePath(QStringLiteral("PXL_20240101_120000.MP.jpg"));
        {
            // The inner block closes the file, and so flushes it, before it is read back by path.
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inteira + videoDeCelular());
        }
        QString erro;
        const QString id = Anuncios::adicionarFoto(3, arquivo, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        QCOMPARE(medidas(Anuncios::arquivoFoto(3, id, true)), QStringLiteral("1200x900"));

        const QString cortada = m_dir->filePath(QStringLiteral("cortada.jpg"));
        {
            QFile f(cortada);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Dropping the last 100 bytes removes the end marker with no video after it, so only
            // the missing end can cause the refusal.
            f.write(inteira.left(inteira.size() - 100));
        }
        QVERIFY(Anuncios::adicionarFoto(3, cortada, &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("Não consegui abrir a imagem (o arquivo está cortado: copie a foto de novo)."));
        QCOMPARE(Anuncios::carregar(3).fotos.size(), 1);
    }

    void filtroSoDoQueLe()
    {
        const QString filtro = Anuncios::filtroDeFotos();
        QVERIFY2(filtro.startsWith(QStringLiteral("Imagens (*.jpg *.jpeg *.png")), qPrintable(filtro));
        const QList<QByteArray> lidos = QImageReader::supportedImageFormats();
        // Comparing the two answers checks both directions: a format that can be read must be
        // offered, and one that cannot must not be.
        for (const char *f : {"heic", "heif", "webp", "bmp"})
            QCOMPARE(filtro.contains(QStringLiteral("*.") + QLatin1String(f)), lidos.contains(QByteArray(f)));
    }

    void motivosEmPortugues_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("erro");
        QTest::newRow("texto") << QByteArray("isto é um texto") << QStringLiteral("Não consegui abrir a imagem (não é uma imagem que este "
                                                                                  "computador lê; use JPEG, PNG, WebP ou BMP).");
        // The file starts with a full JFIF header, has a quantisation table too short to hold any
        // values, and still closes with FF D9. It is therefore reported as damaged and not as cut.
        QTest::newRow("JPEG estragado") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB"
                                                      "\x00\x03\x00\xFF\xD9", 27)
                                        << QStringLiteral("Não consegui abrir a imagem (o arquivo está danificado ou não é uma imagem).");
        QTest::newRow("HEIC") << QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00mif1heic", 24) + QByteArray(200, 'x')
                              << QStringLiteral("Não consegui abrir a imagem (formato HEIC, que este computador não lê: converta a foto para "
                                                "JPEG).");
        QTest::newRow("não existe") << QByteArray() << QStringLiteral("Não consegui abrir a imagem (o arquivo não foi encontrado).");
    }
    // Todo motivo de recusa em português, nunca o texto do leitor do Qt
    void motivosEmPortugues()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, erro);
        const QString arquivo = m_dir->filePath(QStringLiteral("foto.jpg"));
        // Empty content means the file is not created at all, which gives the "não existe" row its
        // missing path.
        if (!conteudo.isEmpty()) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        QString e;
        QVERIFY(Anuncios::adicionarFoto(3, arquivo, &e).isEmpty());
        QCOMPARE(e, erro);
    }

private:
    // Um JPEG de 1200 x 900 feito pelo Qt (progressivo ou não)
    static QByteArray jpeg(bool progressivo)
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, "jpeg");
        w.setQuality(85);
        w.setProgressiveScanWrite(progressivo);
        // An encoding failure becomes an empty array, which jpegCortado_data() checks before using
        // it.
        return w.write(DadosAnuncios::imagem(1200, 900)) ? bytes : QByteArray();
    }
    // O que os celulares guardam depois da imagem: um MP4 curto, com bytes que parecem marcadores de JPEG
    // (começo, varredura) e nenhum fim de imagem depois da última varredura
    static QByteArray videoDeCelular()
    {
        QByteArray v("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom", 24);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated. The loop
        // appends 786432 values of 4 bytes, which is 3 MiB.
        QRandomGenerator gerador(3);
        for (int i = 0; i < 3 * 1024 * 1024 / 4; ++i) {
            const quint32 x = gerador.generate();
            v.append(reinterpret_cast<const char *>(&x), 4);
        }
        // The search resumes at the same position because the pair found there has just been
        // changed and no longer matches.
        for (qsizetype i = v.indexOf("\xFF\xD9"); i >= 0; i = v.indexOf("\xFF\xD9", i))
            v[i + 1] = '\xD8'; // nenhum fim de imagem no vídeo
        // Each replacement has the length of what it replaces, 12 bytes, so the array keeps its
        // size and the other positions stay valid. The last one sits 300 bytes before the end.
        for (const qsizetype onde : {qsizetype(1000), qsizetype(500000), qsizetype(2000000), v.size() - 300})
            v.replace(onde, 12, QByteArray("\xFF\xD8\xFF\xE1\x00\x04\x00\x00\xFF\xDA\x00\x02", 12));
        return v;
    }
    static QByteArray DadosAnuncios_ler(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Supplies main() and runs each private slot as a test, with the _data slots feeding rows to their
// namesakes. The moc file is included below because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstAnunciosFotos)
#include "tst_anunciosfotos.moc"
