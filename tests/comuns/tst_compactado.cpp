#include "comuns/Compactado.h"

#include <QElapsedTimer>
#include <QTest>

#include <zlib.h>

namespace {

// O fluxo zlib de verdade dos bytes, sem o cabeçalho
QByteArray zlibDe(const QByteArray &dados)
{
    uLongf tamanho = compressBound(uLong(dados.size()));
    QByteArray saida(qsizetype(tamanho), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(saida.data()), &tamanho, reinterpret_cast<const Bytef *>(dados.constData()),
              uLong(dados.size()), 9);
    saida.resize(qsizetype(tamanho));
    return saida;
}

// Os 4 bytes do tamanho declarado, como o qCompress escreve
QByteArray cabecalho(quint32 tamanho)
{
    QByteArray c(4, '\0');
    c[0] = char(tamanho >> 24);
    c[1] = char(tamanho >> 16);
    c[2] = char(tamanho >> 8);
    c[3] = char(tamanho);
    return c;
}

} // namespace

// Os bytes compactados que vêm de fora (um lote, um arquivo, um backup, uma resposta guardada) abertos
// sem confiar no tamanho que dizem ter
class TstCompactado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void abreOQueOQCompressFaz_data();
    void abreOQueOQCompressFaz();
    void recusa_data();
    void recusa();
    void aosPedacos();
};

void TstCompactado::abreOQueOQCompressFaz_data()
{
    QTest::addColumn<QByteArray>("dados");
    QTest::newRow("vazio") << QByteArray();
    QTest::newRow("um byte") << QByteArray("x");
    QTest::newRow("texto") << QByteArray("{\"formato\":1,\"mudancas\":[]}").repeated(50);
    QByteArray variado(300000, '\0');
    for (int i = 0; i < variado.size(); ++i)
        variado[i] = char((i * 7919) % 251);
    QTest::newRow("300 KB variados") << variado;
}

void TstCompactado::abreOQueOQCompressFaz()
{
    QFETCH(QByteArray, dados);
    for (int nivel : {1, 6, 9}) {
        QByteArray aberto("lixo");
        bool acima = true;
        QVERIFY(Compactado::abrir(qCompress(dados, nivel), dados.size(), &aberto, &acima));
        QCOMPARE(aberto, dados);
        QVERIFY(!acima);
    }
}

void TstCompactado::recusa_data()
{
    QTest::addColumn<QByteArray>("compactado");
    QTest::addColumn<qint64>("limite");
    QTest::addColumn<bool>("acimaDoLimite");

    // 9 bytes que dizem ter 4 GiB: o qUncompress reservaria 4 GiB antes de ver o que há
    QTest::newRow("9 bytes dizendo 4 GiB") << cabecalho(0xffffffffu) + zlibDe("x").left(5) << qint64(64 << 20) << true;
    QTest::newRow("zlib de verdade dizendo 4 GiB") << cabecalho(0xffffffffu) + zlibDe("x") << qint64(64 << 20) << true;
    // Declara o que cabe, mas dá mais: para no que foi declarado
    QTest::newRow("dá mais que declara") << cabecalho(100) + zlibDe(QByteArray(1 << 20, '\0')) << qint64(64 << 20) << false;
    QTest::newRow("dá menos que declara") << cabecalho(200) + zlibDe(QByteArray(100, 'a')) << qint64(64 << 20) << false;
    // Honesto, mas maior que o limite de quem abre
    QTest::newRow("honesto acima do limite") << qCompress(QByteArray(1001, 'z')) << qint64(1000) << true;
    QTest::newRow("zlib estragado") << cabecalho(10) + QByteArray("não é zlib") << qint64(1000) << false;
    QTest::newRow("zlib cortado") << cabecalho(5000) + zlibDe(QByteArray(5000, 'q')).left(8) << qint64(10000) << false;
    QTest::newRow("lixo depois do fim") << qCompress(QByteArray("abc")) + "xyz" << qint64(1000) << false;
    QTest::newRow("menos que o cabeçalho") << QByteArray("\0\0", 2) << qint64(1000) << false;
    QTest::newRow("vazio") << QByteArray() << qint64(1000) << false;
}

void TstCompactado::recusa()
{
    QFETCH(QByteArray, compactado);
    QFETCH(qint64, limite);
    QFETCH(bool, acimaDoLimite);
    QElapsedTimer relogio;
    relogio.start();
    QByteArray aberto("lixo");
    bool acima = !acimaDoLimite;
    QVERIFY(!Compactado::abrir(compactado, limite, &aberto, &acima));
    QVERIFY(aberto.isEmpty());
    QCOMPARE(acima, acimaDoLimite);
    QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
}

// O fluxo aos pedaços (um byte por vez, até): o mesmo resultado, sem juntar nada além do que sai
void TstCompactado::aosPedacos()
{
    QByteArray dados(2 * 1024 * 1024, '\0');
    for (int i = 0; i < dados.size(); i += 3)
        dados[i] = char(i % 97);
    const QByteArray compactado = qCompress(dados, 6);
    for (const qsizetype passo : {qsizetype(1), qsizetype(7), qsizetype(65536), compactado.size()}) {
        QByteArray saiu;
        qint64 maiorPedaco = 0;
        Compactado::Fluxo fluxo(dados.size(), [&](const char *d, qint64 n) {
            saiu.append(d, qsizetype(n));
            maiorPedaco = qMax(maiorPedaco, n);
            return true;
        });
        QVERIFY(!fluxo.terminou());
        for (qsizetype i = 0; i < compactado.size(); i += passo)
            QVERIFY(fluxo.dar(compactado.constData() + i, qMin(passo, compactado.size() - i)));
        QCOMPARE(fluxo.declarado(), qint64(dados.size()));
        QVERIFY(fluxo.terminou());
        QCOMPARE(saiu, dados);
        QVERIFY(maiorPedaco <= 65536);
        // Nada depois do fim
        QVERIFY(!fluxo.dar("x", 1));
        QVERIFY(!fluxo.terminou());
    }
    // O receptor que recusa para o fluxo, e diz que a falha foi dele
    Compactado::Fluxo recusado(dados.size(), [](const char *, qint64) { return false; });
    QVERIFY(!recusado.dar(compactado.constData(), compactado.size()));
    QVERIFY(recusado.receptorFalhou());
    QVERIFY(!recusado.terminou());
}

QTEST_GUILESS_MAIN(TstCompactado)
#include "tst_compactado.moc"
