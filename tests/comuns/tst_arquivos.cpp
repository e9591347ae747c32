#include "comuns/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
};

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
