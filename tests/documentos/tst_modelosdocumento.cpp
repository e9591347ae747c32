#include "suporte/BancoTeste.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class TstModelosDocumento : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void semProdutoNaoPoeModelos();
    void tabelaVaziaRecebeOsModelosPadrao();
    void tabelaComModeloNaoChamaOsPadrao();
    void tabelaQueFaltaECriada();
    void criacaoQueFalhaAindaTentaOsPadrao();

    void logotipoNaLinhaDeMenorId();
    void imagemEmbutidaPorTransparencia();
    void prepararLogotipoLimitaOTamanho();
};

namespace {
// Modelos padrão de mentira: contam as chamadas e põem um modelo
int g_chamadas = 0;
ModelosDocumento::Produto produtoQueConta()
{
    ModelosDocumento::Produto p;
    p.criarModelosPadrao = [] {
        ++g_chamadas;
        BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html) VALUES ('Recibo', 'lancamento', '')"));
    };
    return p;
}
} // namespace

void TstModelosDocumento::semProdutoNaoPoeModelos()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(!ModelosDocumento::produto().criarModelosPadrao);
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 0);
}

void TstModelosDocumento::tabelaVaziaRecebeOsModelosPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 1);

    // Esvaziada pelo usuário, volta a receber os padrão na próxima vez
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos"));
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 2);
}

void TstModelosDocumento::tabelaComModeloNaoChamaOsPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome) VALUES ('Meu contrato')"));
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 1);
}

void TstModelosDocumento::tabelaQueFaltaECriada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QString erro;
    QVERIFY2(ModelosDocumento::garantirTabela(&erro), qPrintable(erro));
    QVERIFY(erro.isEmpty());
    QCOMPARE(g_chamadas, 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || '/' || contexto FROM documento_modelos")).toString(),
             QStringLiteral("Recibo/lancamento"));
}

void TstModelosDocumento::criacaoQueFalhaAindaTentaOsPadrao()
{
    // Um índice com o nome da tabela impede o CREATE; a contagem falha e conta como vazia.
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    BancoTeste::exec(QStringLiteral("CREATE INDEX documento_modelos ON cfg_app(valor)"));
    int chamadas = 0;
    ModelosDocumento::Produto p;
    p.criarModelosPadrao = [&chamadas] { ++chamadas; };
    ModelosDocumento::configurar(p);
    QString erro;
    QVERIFY(!ModelosDocumento::garantirTabela(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível criar a tabela de modelos de documento: ")), qPrintable(erro));
    QCOMPARE(chamadas, 1);
    QVERIFY(!ModelosDocumento::garantirTabela()); // sem texto de erro, o mesmo resultado
    QCOMPARE(chamadas, 2);
}

void TstModelosDocumento::logotipoNaLinhaDeMenorId()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Sem linha do cadastro: nada a gravar nem a ler
    QVERIFY(!ModelosDocumento::salvarLogotipo(QStringLiteral("data:image/png;base64,AAAA")));
    QCOMPARE(ModelosDocumento::logotipo(), QString());
    QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());

    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (8, 'Oito'), (5, 'Cinco')"));
    QImage quadrado(4, 3, QImage::Format_ARGB32);
    quadrado.fill(QColor(10, 20, 30, 128));
    const QString uri = ModelosDocumento::imagemEmbutida(quadrado);
    QVERIFY(ModelosDocumento::salvarLogotipo(uri));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT logotipo FROM meu_cadastro WHERE id = 5")).toString(), uri);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT logotipo FROM meu_cadastro WHERE id = 8")).toString(), QString());
    QCOMPARE(ModelosDocumento::logotipo(), uri);
    QCOMPARE(ModelosDocumento::imagemDoLogotipo().size(), QSize(4, 3));

    // Texto que não é data URI, ou sem vírgula, não vira imagem; vazio tira o logotipo
    QVERIFY(ModelosDocumento::salvarLogotipo(QStringLiteral("data:image/png;base64")));
    QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());
    QVERIFY(ModelosDocumento::salvarLogotipo(QString()));
    QCOMPARE(ModelosDocumento::logotipo(), QString());
}

void TstModelosDocumento::imagemEmbutidaPorTransparencia()
{
    QCOMPARE(ModelosDocumento::imagemEmbutida(QImage()), QString());
    QImage comAlfa(10, 10, QImage::Format_ARGB32);
    comAlfa.fill(Qt::transparent);
    QVERIFY(ModelosDocumento::imagemEmbutida(comAlfa).startsWith(QStringLiteral("data:image/png;base64,")));
    QImage semAlfa(10, 10, QImage::Format_RGB32);
    semAlfa.fill(Qt::red);
    const QString jpeg = ModelosDocumento::imagemEmbutida(semAlfa);
    QVERIFY(jpeg.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    const QByteArray bytes = QByteArray::fromBase64(jpeg.mid(jpeg.indexOf(QLatin1Char(',')) + 1).toLatin1());
    QVERIFY(bytes.startsWith("\xFF\xD8")); // cabeçalho JPEG
}

void TstModelosDocumento::prepararLogotipoLimitaOTamanho()
{
    QTemporaryDir dir;
    QImage grande(2000, 1000, QImage::Format_RGB32);
    grande.fill(Qt::blue);
    const QString jpg = dir.filePath(QStringLiteral("grande.jpg"));
    QVERIFY(grande.save(jpg, "JPEG"));
    const QImage pronta = ModelosDocumento::prepararLogotipo(jpg);
    QCOMPARE(pronta.size(), QSize(800, 400));
    QVERIFY(!pronta.hasAlphaChannel());

    QImage pequeno(100, 60, QImage::Format_ARGB32);
    pequeno.fill(Qt::transparent);
    const QString png = dir.filePath(QStringLiteral("pequeno.png"));
    QVERIFY(pequeno.save(png, "PNG"));
    const QImage comAlfa = ModelosDocumento::prepararLogotipo(png);
    QCOMPARE(comAlfa.size(), QSize(100, 60));
    QVERIFY(comAlfa.hasAlphaChannel());

    const QString ruim = dir.filePath(QStringLiteral("texto.png"));
    QFile f(ruim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("não é imagem");
    f.close();
    QString erro;
    QVERIFY(ModelosDocumento::prepararLogotipo(ruim, &erro).isNull());
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível abrir esta imagem:\n")), qPrintable(erro));
}

QTEST_MAIN(TstModelosDocumento)
#include "tst_modelosdocumento.moc"
