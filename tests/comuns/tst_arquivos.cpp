#include "comuns/Arquivos.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// A gravação inteira ou nada: o nome pedido só passa a ter os bytes novos quando todos foram escritos.
class TstArquivos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gravarInteiro_data();
    void gravarInteiro();
    void naoTrocaArquivoEspecial();
    void imagemCortada_data();
    void imagemCortada();
    void pdfInteiro_data();
    void pdfInteiro();
    void aosPedacos_data();
    void aosPedacos();
};

namespace {

// Um PDF mínimo de verdade, com a tabela de referências no lugar que o "startxref" diz; linearizado, com o
// tamanho do arquivo inteiro no dicionário do começo
QByteArray pdfMinimo(bool linearizado = false)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> lugares;
    const QByteArray objetos[] = {
        linearizado ? QByteArray("<< /Linearized 1 /L 0000000000 /N 1 >>") : QByteArray("<< /Type /Catalog /Pages 2 0 R >>"),
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    for (int i = 0; i < 3; ++i) {
        lugares << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
        if (linearizado && i == 0)
            pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n0\n%%EOF\n" + QByteArray(2000, ' ') + "\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (const qsizetype l : lugares)
        pdf += QByteArray::number(l).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (linearizado)
        pdf.replace("/L 0000000000", "/L " + QByteArray::number(pdf.size()).rightJustified(10, '0'));
    return pdf;
}

// A revisão que cada assinatura acrescenta ao fim do PDF (a atualização incremental): um objeto novo, a tabela
// dele e outro "%%EOF"
QByteArray comRevisao(const QByteArray &pdf)
{
    const qsizetype anterior = pdf.lastIndexOf("startxref");
    QByteArray r = pdf;
    const qsizetype objeto = r.size();
    r += "5 0 obj\n<< /Type /Sig /Contents <" + QByteArray(600, 'a') + "> >>\nendobj\n";
    const qsizetype xref = r.size();
    r += "xref\n5 1\n" + QByteArray::number(objeto).rightJustified(10, '0') + " 00000 n \n";
    r += "trailer\n<< /Size 6 /Root 1 0 R /Prev " + pdf.mid(anterior + 10).split('\n').first() + " >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n";
    return r;
}

QByteArray png(int lado)
{
    QImage imagem(lado, lado, QImage::Format_RGB32);
    for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
            imagem.setPixel(x, y, qRgb(x * 5 % 256, y * 3 % 256, (x ^ y) % 256));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "PNG");
    return b.data();
}

QByteArray bmp(int largura, int altura)
{
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(qRgb(200, 120, 40));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "BMP");
    return b.data();
}

QByteArray riff(const QByteArray &corpo, qint64 declarado = -1)
{
    const quint32 n = quint32(declarado >= 0 ? declarado : 4 + corpo.size());
    QByteArray b = "RIFF";
    b.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char(n >> 24));
    return b + "WEBP" + corpo;
}

} // namespace

void TstArquivos::imagemCortada_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cortada");
    QTest::addColumn<bool>("inteira");
    const QByteArray p = png(64);
    QTest::newRow("PNG inteiro") << p << false << true;
    QTest::newRow("PNG sem o IEND") << p.chopped(12) << true << false;
    QTest::newRow("PNG cortado no meio") << p.left(p.size() / 2) << true << false;
    QTest::newRow("só a assinatura do PNG") << p.left(8) << true << false;
    QTest::newRow("PNG com bytes depois do fim") << p + "lixo" << false << true;
    const QByteArray vp8 = QByteArray("VP8L") + QByteArray("\x10\0\0\0", 4) + QByteArray(16, 'v');
    QTest::newRow("WebP inteiro") << riff(vp8) << false << true;
    QTest::newRow("WebP cortado") << riff(vp8).chopped(5) << true << false;
    QTest::newRow("WebP que declara menos que o cabeçalho") << riff(vp8, 2) << true << false;
    QTest::newRow("JPEG sem o fim") << QByteArray("\xFF\xD8\xFF\xE0\x00\x04" "ab", 8) << true << false;
    // Cortados antes de a assinatura acabar: ainda são o começo de uma foto, não outro formato
    QTest::newRow("PNG cortado na assinatura") << p.left(5) << true << false;
    QTest::newRow("WebP cortado antes do WEBP") << riff(vp8).left(10) << true << false;
    QTest::newRow("JPEG de dois bytes") << QByteArray("\xFF\xD8", 2) << true << false;
    // O BMP, que o programa também aceita, declara a largura, a altura e os bits de cada ponto: o Qt abre o BMP
    // cortado com o que falta em preto. A foto do portal continua só JPEG, PNG ou WebP
    const QByteArray b = bmp(40, 30); // 54 de cabeçalho + 30 linhas de 40 × 3 bytes
    QTest::newRow("BMP inteiro") << b << false << false;
    QTest::newRow("BMP cortado no meio") << b.left(b.size() / 2) << true << false;
    QTest::newRow("BMP sem o último byte") << b.chopped(1) << true << false;
    QTest::newRow("BMP só com o cabeçalho") << b.left(54) << true << false;
    QTest::newRow("BMP cortado no cabeçalho") << b.left(20) << true << false;
    QTest::newRow("BMP com bytes depois do fim") << b + "lixo" << false << false;
    QTest::newRow("outro formato") << QByteArray("GIF89a\x01\x00") << false << false;
    QTest::newRow("vazio") << QByteArray() << false << false;
}

// A conferência da imagem inteira vale para os formatos que o programa aceita: o PNG lido bloco a bloco até o
// IEND, o WebP pelo tamanho do RIFF, o JPEG até o fim da imagem; e a foto cortada no disco conta como faltando
void TstArquivos::imagemCortada()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cortada);
    QFETCH(bool, inteira);
    QCOMPARE(Arquivos::imagemCortada(bytes), cortada);
    QCOMPARE(Arquivos::imagemInteira(bytes), inteira);
    QTemporaryDir tmp;
    const QString caminho = tmp.filePath(QStringLiteral("foto.jpg"));
    QVERIFY(Arquivos::gravarInteiro(caminho, bytes));
    // O arquivo vazio (o que uma versão antiga deixou ao parar) não é foto inteira de formato nenhum
    QCOMPARE(Arquivos::fotoInteiraNoDisco(caminho), !cortada && !bytes.isEmpty());
}

void TstArquivos::pdfInteiro_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("inteiro");
    const QByteArray pdf = pdfMinimo();
    const QByteArray linear = pdfMinimo(true);
    QTest::newRow("inteiro") << pdf << true;
    QTest::newRow("sem a quebra do fim") << pdf.chopped(1) << true;
    QTest::newRow("com espaço depois do fim") << pdf + "\r\n  \n" << true;
    QTest::newRow("cortado a 44%") << pdf.left(pdf.size() * 44 / 100) << false;
    QTest::newRow("sem o %%EOF") << pdf.left(pdf.lastIndexOf("%%EOF")) << false;
    QTest::newRow("startxref fora do arquivo") << QByteArray(pdf).replace("startxref\n", "startxref\n9") << false;
    QTest::newRow("não é PDF") << QByteArray("<html>%%EOF</html>") << false;
    QTest::newRow("linearizado inteiro") << linear << true;
    // O linearizado cortado logo depois do primeiro "%%EOF" (o da primeira página) parece terminar ali
    QTest::newRow("linearizado cortado depois da primeira página") << linear.left(linear.indexOf("%%EOF") + 15) << false;
    // O assinado traz uma revisão depois da outra: cortado no meio da última, o "%%EOF" da anterior ainda fica
    // perto do fim, e o que vem depois dele é o começo da revisão que não chegou
    const QByteArray assinado = comRevisao(pdf);
    QTest::newRow("assinado inteiro") << assinado << true;
    QTest::newRow("assinado cortado na última revisão") << assinado.left(pdf.size() + 300) << false;
    QTest::newRow("assinado cortado logo depois do %%EOF anterior") << assinado.left(pdf.size() + 3) << false;
    QTest::newRow("assinado cortado antes do último %%EOF") << assinado.left(assinado.lastIndexOf("%%EOF") + 3) << false;
}

void TstArquivos::pdfInteiro()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inteiro);
    QCOMPARE(Arquivos::pdfInteiro(bytes), inteiro);
}

void TstArquivos::aosPedacos_data()
{
    QTest::addColumn<bool>("conclui");
    QTest::addColumn<bool>("atalhoNoLugar");
    QTest::newRow("concluído troca o que havia") << true << false;
    QTest::newRow("descartado deixa o que havia") << false << false;
    QTest::newRow("um atalho no lugar é trocado, nunca seguido") << true << true;
}

// O arquivo que chega aos pedaços vai para um temporário e só concluído toma o lugar do nome pedido, com o
// SHA-256 do que passou por ele; nada sobra na pasta
void TstArquivos::aosPedacos()
{
    QFETCH(bool, conclui);
    QFETCH(bool, atalhoNoLugar);
    QTemporaryDir tmp;
    QTemporaryDir fora;
    const QString caminho = tmp.filePath(QStringLiteral("recebido.bin"));
    const QString alvoDoAtalho = fora.filePath(QStringLiteral("de-outro.txt"));
    QVERIFY(Arquivos::gravarInteiro(atalhoNoLugar ? alvoDoAtalho : caminho, "o de antes"));
    if (atalhoNoLugar)
        QVERIFY(QFile::link(alvoDoAtalho, caminho));
    {
        Arquivos::AosPedacos a(caminho);
        QString erro;
        QVERIFY2(a.abrir(&erro), qPrintable(erro));
        QCOMPARE(a.dispositivo()->write("pedaço 1, "), qint64(11));
        QCOMPARE(a.dispositivo()->write("pedaço 2"), qint64(9));
        QCOMPARE(a.sha256Hex(), QCryptographicHash::hash(QByteArray("pedaço 1, pedaço 2"), QCryptographicHash::Sha256).toHex());
        if (conclui)
            QVERIFY2(a.concluir(&erro), qPrintable(erro));
    }
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), conclui ? QByteArray("pedaço 1, pedaço 2") : QByteArray("o de antes"));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("recebido.bin")});
    if (atalhoNoLugar) {
        QVERIFY(!QFileInfo(caminho).isSymLink());
        QFile deOutro(alvoDoAtalho);
        QVERIFY(deOutro.open(QIODevice::ReadOnly));
        QCOMPARE(deOutro.readAll(), QByteArray("o de antes"));
    }
}

void TstArquivos::gravarInteiro_data()
{
    QTest::addColumn<QString>("pasta"); // vazia: uma pasta temporária do teste
    QTest::addColumn<QByteArray>("anterior"); // nulo: não havia arquivo com o nome
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("limite"); // maior tamanho de arquivo que o processo pode escrever (0: sem limite)
    QTest::addColumn<bool>("grava");

    const QByteArray grande(64 * 1024, 'x');
    QTest::newRow("grava inteiro") << QString() << QByteArray() << QByteArrayLiteral("conteúdo\n\0fim") << 0 << true;
    QTest::newRow("troca o que existia") << QString() << QByteArrayLiteral("antigo, mais comprido") << QByteArrayLiteral("novo") << 0 << true;
    QTest::newRow("vazio") << QString() << QByteArrayLiteral("antigo") << QByteArray("") << 0 << true;
    QTest::newRow("pasta que não se escreve") << QStringLiteral("/sys") << QByteArray() << QByteArrayLiteral("x") << 0 << false;
    QTest::newRow("pasta que não existe") << QStringLiteral("nao/existe") << QByteArray() << QByteArrayLiteral("x") << 0 << false;
    QTest::newRow("falha no meio guarda o anterior inteiro") << QString() << QByteArrayLiteral("antigo") << grande << 4096 << false;
    // Menor que o buffer do arquivo: a escrita só falha ao esvaziá-lo, já no fim
    QTest::newRow("falha ao esvaziar o buffer guarda o anterior") << QString() << QByteArrayLiteral("antigo")
                                                                 << QByteArray(8 * 1024, 'y') << 2048 << false;
}

// Um dispositivo ou um canal com o nome pedido não é trocado por um arquivo comum
void TstArquivos::naoTrocaArquivoEspecial()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString canal = tmp.filePath(QStringLiteral("canal"));
    QCOMPARE(mkfifo(QFile::encodeName(canal).constData(), 0600), 0);
    QString erro;
    QVERIFY(!Arquivos::gravarInteiro(canal, QByteArrayLiteral("x"), &erro));
    QVERIFY2(erro.contains(QStringLiteral("não é um arquivo comum")), qPrintable(erro));
    QVERIFY(!QFileInfo(canal).isFile());
    QVERIFY(QFileInfo::exists(canal));
    QVERIFY(!Arquivos::gravarInteiro(tmp.path(), QByteArrayLiteral("x"), &erro));
    QVERIFY(QFileInfo(tmp.path()).isDir());
}

void TstArquivos::gravarInteiro()
{
    QFETCH(QString, pasta);
    QFETCH(QByteArray, anterior);
    QFETCH(QByteArray, bytes);
    QFETCH(int, limite);
    QFETCH(bool, grava);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = pasta.startsWith(QLatin1Char('/')) ? pasta : pasta.isEmpty() ? tmp.path() : tmp.filePath(pasta);
    const QString caminho = dir + QStringLiteral("/tarvelo-arquivos-teste.txt");
    if (!anterior.isNull()) {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(anterior), anterior.size());
    }

    // Um disco que enche no meio: acima do limite a escrita falha (sem o sinal que mataria o processo)
    rlimit antes {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    if (limite > 0) {
        rlimit novo = antes;
        novo.rlim_cur = rlim_t(limite);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &novo), 0);
    }
    QString erro;
    const bool ok = Arquivos::gravarInteiro(caminho, bytes, &erro);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAntes);

    QCOMPARE(ok, grava);
    QCOMPARE(erro.isEmpty(), grava);
    QFile f(caminho);
    if (grava || !anterior.isNull()) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), grava ? bytes : anterior);
    } else {
        QVERIFY(!f.exists());
    }
    // Nenhum temporário fica para trás na pasta
    if (!pasta.startsWith(QLatin1Char('/')) && QDir(dir).exists())
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvelo-arquivos-teste.txt")});
}

QTEST_GUILESS_MAIN(TstArquivos)
#include "tst_arquivos.moc"
