/*
 * Checks the functions behind the documents: the table of models, text and date formatting,
 * filling in of marks, PDF output, opening files on the desktop and preparation of the logo. Much
 * of this behaviour comes from a product configured for the whole process, so tests install the
 * one they need and cleanup puts an empty one back. Results are read back independently, with SQL
 * for the tables, a PDF reader and pdftotext for the documents, and plain file reads for what was
 * written. Tests that open files redirect the temporary folder and the handler for file links, so
 * nothing reaches the user's own folders or programs. Other process-wide settings, such as the
 * default locale, are restored before the checks that could end the test early.
 */
#include "suporte/BancoTeste.h"

#include "comum/documentos/ArquivoDeModelos.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <zlib.h>

// Faz as vezes do visualizador do desktop: guarda o que pediram para abrir
class AbridorFalso : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Found by the name "abrir" in setUrlHandler, so both the name and the QUrl parameter must
    // stay as they are.
    void abrir(const QUrl &url) { urls.append(url); }
};

// The bodies come further down, grouped by subject. Qt Test pairs a function with its _data twin
// by name and runs it once for each row.
class TstModelosDocumento : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each row. It also drops callbacks that point to a test's local
    // variables, before another test could call them.
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void semProdutoNaoPoeModelos();
    void semGuardaNinguemMudaOsModelos();
    void tabelaVaziaRecebeOsModelosPadrao();
    void tabelaComModeloNaoChamaOsPadrao();
    void tabelaQueFaltaECriada();
    void criacaoQueFalhaAindaTentaOsPadrao();

    void logotipoNaLinhaDeMenorId();
    void imagemEmbutidaPorTransparencia();
    void prepararLogotipoLimitaOTamanho();

    void valorPorExtenso_data();
    void valorPorExtenso();
    void valorBr_data();
    void valorBr();
    void dataBr_data();
    void dataBr();
    void dataExtensoEmPortuguesQualquerQueSejaALingua_data();
    void dataExtensoEmPortuguesQualquerQueSejaALingua();
    void juntar_data();
    void juntar();
    void nomeSeguro_data();
    void nomeSeguro();
    void preencher_data();
    void preencher();
    void produtoVazioUsaOsCodigos();
    void idNovoComESemNovoId();
    void listarPorNomeEContexto();

    void gerarPdfA4ComOTextoEAsMargens();
    void gerarPdfComLogotipoSemNumeroDePagina();
    void gerarPdfLidoPeloPdftotext();
    void prepararImagensRegistraSoDataUri();

    void abrirPdfGravaNaPastaDoProduto();
    void abrirPdfMesmoNomeSubstitui();
    void abrirPdfRecusaOQueNaoEPdfNemImagem();
    void abrirPdfVazioNaoCriaArquivo();
    void abrirPdfNomesSeguros_data();
    void abrirPdfNomesSeguros();
    void abrirPdfNaoSegueAtalhos();
    void abrirPdfSemProgramaDizPorqueEOnde_data();
    void abrirPdfSemProgramaDizPorqueEOnde();

    void prepararLogotipoRecortaABorda_data();
    void prepararLogotipoRecortaABorda();
    void prepararLogotipoArquivosRuins();
    void prepararLogotipoFiguraEnorme();
    void imagemDoLogotipoTextosRuins_data();
    void imagemDoLogotipoTextosRuins();
};

namespace {
// Modelos padrão de mentira: contam as chamadas e põem um modelo
int g_chamadas = 0;
// The callback both counts and inserts. After one call the table is no longer empty, so a further
// call to garantirTabela should leave the counter alone.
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
    // Precondition of the test: with no callback there is nothing to insert, and garantirTabela
    // must still succeed and leave the table empty.
    QVERIFY(!ModelosDocumento::produto().criarModelosPadrao);
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 0);
}

// A guarda que o produto não deu é uma recusa: sem podeMudarModelos, nenhum modelo se cria, se copia, se
// grava ou se apaga, e a tabela fica como estava
void TstModelosDocumento::semGuardaNinguemMudaOsModelos()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    ModelosDocumento::Produto semGuarda;
    semGuarda.nome = QStringLiteral("teste");
    semGuarda.contextos = {QStringLiteral("pessoa")};
    ModelosDocumento::configurar(semGuarda);
    // Plain SQL does not pass through ArquivoDeModelos, so the row can be placed even though the
    // product denies changes.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (id, nome, contexto, html) VALUES "
                                            "(900, 'Recibo', 'pessoa', '<p>{pessoa_nome}</p>')")));
    // Folds the whole table into one string, such as "900|Recibo|<p>{pessoa_nome}</p>", so a
    // single comparison detects an added, removed or changed row.
    const auto tabela = [] {
        return BancoTeste::valor(QStringLiteral("SELECT group_concat(id || '|' || nome || '|' || html, ';') FROM documento_modelos"))
            .toString();
    };
    const QString antes = tabela();
    QString erro;
    // Functions that return an id signal refusal with 0, while salvar and excluir below signal it
    // with false.
    QCOMPARE(ArquivoDeModelos::criar(QStringLiteral("Novo"), QStringLiteral("pessoa"), &erro), 0);
    QCOMPARE(erro, QStringLiteral("Este programa não disse quem pode mudar os modelos de documento; nada foi gravado."));
    QCOMPARE(ArquivoDeModelos::duplicar(900, &erro), 0);
    QVERIFY(!ArquivoDeModelos::salvar(900, QStringLiteral("Outro"), QStringLiteral("pessoa"), QStringLiteral("<p>x</p>"), &erro));
    QCOMPARE(erro, QStringLiteral("Este programa não disse quem pode mudar os modelos de documento; nada foi gravado."));
    QVERIFY(!ArquivoDeModelos::excluir(900, &erro));
    // The message for deletion ends differently from the one for writing: "nada foi excluído"
    // instead of "nada foi gravado".
    QCOMPARE(erro, QStringLiteral("Este programa não disse quem pode mudar os modelos de documento; nada foi excluído."));
    QCOMPARE(tabela(), antes);
    // Ler continua livre
    ArquivoDeModelos::Linha linha;
    QVERIFY(ArquivoDeModelos::ler(900, &linha));
    QCOMPARE(linha.nome, QStringLiteral("Recibo"));
}

void TstModelosDocumento::tabelaVaziaRecebeOsModelosPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The counter is global and keeps its value between tests, so it is reset before use.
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
    // One row of any kind is enough to hold back the default models; here it has a name and
    // nothing else.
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
    // Success leaves the error text untouched or empty, so callers can show it without checking
    // further.
    QVERIFY(erro.isEmpty());
    QCOMPARE(g_chamadas, 1);
    // The row inserted by the callback proves the order: the table was created first and the
    // defaults were put in afterwards.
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
    // Captured by reference, and the product stays configured after this function ends. No later
    // call reaches the dead variable, because cleanup replaces the product first.
    int chamadas = 0;
    ModelosDocumento::Produto p;
    p.criarModelosPadrao = [&chamadas] { ++chamadas; };
    ModelosDocumento::configurar(p);
    QString erro;
    QVERIFY(!ModelosDocumento::garantirTabela(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível criar a tabela de modelos de documento: ")), qPrintable(erro));
    // The defaults are tried even though creation failed: the row count fails as well and is
    // treated as zero.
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
    // Reading without a registration row gives an empty string, and the image built from it is
    // null.
    QCOMPARE(ModelosDocumento::logotipo(), QString());
    QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());

    // The larger id is inserted first, so a lookup that took the first inserted row would pick 8
    // and not 5.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (8, 'Oito'), (5, 'Cinco')"));
    QImage quadrado(4, 3, QImage::Format_ARGB32);
    // The half-transparent fill gives the image real transparency, so it is embedded as PNG and
    // its 4 x 3 size can be read back.
    quadrado.fill(QColor(10, 20, 30, 128));
    const QString uri = ModelosDocumento::imagemEmbutida(quadrado);
    QVERIFY(ModelosDocumento::salvarLogotipo(uri));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT logotipo FROM meu_cadastro WHERE id = 5")).toString(), uri);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT logotipo FROM meu_cadastro WHERE id = 8")).toString(), QString());
    QCOMPARE(ModelosDocumento::logotipo(), uri);
    QCOMPARE(ModelosDocumento::imagemDoLogotipo().size(), QSize(4, 3));

    // Texto que não é data URI, ou sem vírgula, não vira imagem; vazio tira o logotipo
    QVERIFY(ModelosDocumento::salvarLogotipo(QStringLiteral("data:image/png;base64")));
    // The text was saved as given; it is on reading that the missing comma makes it unusable.
    // Saving does not check the contents.
    QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());
    QVERIFY(ModelosDocumento::salvarLogotipo(QString()));
    QCOMPARE(ModelosDocumento::logotipo(), QString());
}

void TstModelosDocumento::imagemEmbutidaPorTransparencia()
{
    // A null image gives an empty string, not a header with no data after it.
    QCOMPARE(ModelosDocumento::imagemEmbutida(QImage()), QString());
    QImage comAlfa(10, 10, QImage::Format_ARGB32);
    comAlfa.fill(Qt::transparent);
    QVERIFY(ModelosDocumento::imagemEmbutida(comAlfa).startsWith(QStringLiteral("data:image/png;base64,")));
    // The format decides: RGB32 has no alpha channel, so the smaller JPEG is chosen, while ARGB32
    // above leads to PNG.
    QImage semAlfa(10, 10, QImage::Format_RGB32);
    semAlfa.fill(Qt::red);
    const QString jpeg = ModelosDocumento::imagemEmbutida(semAlfa);
    QVERIFY(jpeg.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    // The base64 part starts right after the first comma of the data URI.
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
    // The longer side is brought to 800 and the other follows: 2000 x 1000 times 0.4 gives 800 x
    // 400.
    QCOMPARE(pronta.size(), QSize(800, 400));
    QVERIFY(!pronta.hasAlphaChannel());

    QImage pequeno(100, 60, QImage::Format_ARGB32);
    pequeno.fill(Qt::transparent);
    const QString png = dir.filePath(QStringLiteral("pequeno.png"));
    QVERIFY(pequeno.save(png, "PNG"));
    const QImage comAlfa = ModelosDocumento::prepararLogotipo(png);
    // A small picture is not enlarged. It is entirely transparent, hence all background, and in
    // that case nothing is trimmed from it.
    QCOMPARE(comAlfa.size(), QSize(100, 60));
    QVERIFY(comAlfa.hasAlphaChannel());

    // The extension says PNG but the content is text, so the refusal has to come from the bytes.
    const QString ruim = dir.filePath(QStringLiteral("texto.png"));
    QFile f(ruim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("não é imagem");
    f.close();
    QString erro;
    QVERIFY(ModelosDocumento::prepararLogotipo(ruim, &erro).isNull());
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível abrir esta imagem:\n")), qPrintable(erro));
}

// --- Datas, dinheiro e extenso ---

void TstModelosDocumento::valorPorExtenso_data()
{
    // Amounts are whole cents in 64 bits, since rows such as 99999999999 do not fit in 32.
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("esperado");
    // The rows fix where "e" goes between groups: before the last group spoken, if it is below 100
    // or a round hundred. So 120000 cents is "mil e duzentos reais", 115000 is "mil cento e
    // cinquenta reais", and 100100100 is "um milhão mil e um reais", with no "e" before "mil". "de
    // reais" appears when nothing follows the millions or billions. The sign is dropped: -250
    // reads as 250.
    const QList<QPair<qint64, const char *>> casos = {
        {0, "zero real"},
        {1, "um centavo"},
        {50, "cinquenta centavos"},
        {100, "um real"},
        {101, "um real e um centavo"},
        {200, "dois reais"},
        {1500, "quinze reais"},
        {1400, "quatorze reais"},
        {1414, "quatorze reais e quatorze centavos"},
        {1401400, "quatorze mil e quatorze reais"},
        {2100, "vinte e um reais"},
        {10000, "cem reais"},
        {10100, "cento e um reais"},
        {12000, "cento e vinte reais"},
        {12100, "cento e vinte e um reais"},
        {31500, "trezentos e quinze reais"},
        {100000, "mil reais"},
        {100100, "mil e um reais"},
        {110000, "mil e cem reais"},
        {115000, "mil cento e cinquenta reais"},
        {120000, "mil e duzentos reais"},
        {150050, "mil e quinhentos reais e cinquenta centavos"},
        {235075, "dois mil trezentos e cinquenta reais e setenta e cinco centavos"},
        {2100000, "vinte e um mil reais"},
        {10000000, "cem mil reais"},
        {10100000, "cento e um mil reais"},
        {100000000, "um milhão de reais"},
        {200000000, "dois milhões de reais"},
        {100000001, "um milhão de reais e um centavo"},
        {100000100, "um milhão e um reais"},
        {100010000, "um milhão e cem reais"},
        // O "e" antes do último grupo dito, também quando ele é o do mil
        {100100000, "um milhão e mil reais"},
        {150000000, "um milhão e quinhentos mil reais"},
        {250000000, "dois milhões e quinhentos mil reais"},
        {253000000, "dois milhões quinhentos e trinta mil reais"},
        {110000000, "um milhão e cem mil reais"},
        {102100000, "um milhão e vinte e um mil reais"},
        {115000000, "um milhão cento e cinquenta mil reais"},
        {100100100, "um milhão mil e um reais"},
        {100123400, "um milhão mil duzentos e trinta e quatro reais"},
        {120000050, "um milhão e duzentos mil reais e cinquenta centavos"},
        {30000000000, "trezentos milhões de reais"},
        {30050000000, "trezentos milhões e quinhentos mil reais"},
        {45678901234, "quatrocentos e cinquenta e seis milhões setecentos e oitenta e nove mil e doze reais e trinta e "
                      "quatro centavos"},
        {200100000000, "dois bilhões e um milhão de reais"},
        {-250, "dois reais e cinquenta centavos"},
        {99999999999, "novecentos e noventa e nove milhões novecentos e noventa e nove mil novecentos e noventa e nove "
                      "reais e noventa e nove centavos"},
        // Acima de um bilhão de reais: as escalas seguem, sem grupo acima de 999
        {100000000000, "um bilhão de reais"},
        {200000000100, "dois bilhões e um reais"},
    };
    // The row is named after the amount, so a failure report shows directly which number was read
    // out wrongly.
    for (const auto &[centavos, texto] : casos)
        QTest::addRow("%lld", centavos) << centavos << QString::fromUtf8(texto);
}

void TstModelosDocumento::valorPorExtenso()
{
    QFETCH(qint64, centavos);
    QFETCH(QString, esperado);
    QCOMPARE(ModelosDocumento::valorPorExtenso(centavos), esperado);
}

void TstModelosDocumento::valorBr_data()
{
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("esperado");
    // Covers the points where digits have to be added: 5 cents needs two zeros to become "0,05",
    // and 100000 gets its first thousands dot as "1.000,00". With -5 the whole part is zero, so
    // the minus sign has to come from the amount itself.
    const QList<QPair<qint64, const char *>> casos = {
        {0, "0,00"},           {5, "0,05"},       {99, "0,99"},         {100, "1,00"},
        {99999, "999,99"},     {100000, "1.000,00"}, {123456, "1.234,56"}, {100000000, "1.000.000,00"},
        {12345678901, "123.456.789,01"}, {-5, "-0,05"}, {-123456, "-1.234,56"},
    };
    for (const auto &[centavos, texto] : casos)
        QTest::addRow("%lld", centavos) << centavos << QString::fromUtf8(texto);
}

void TstModelosDocumento::valorBr()
{
    QFETCH(qint64, centavos);
    QFETCH(QString, esperado);
    QCOMPARE(ModelosDocumento::valorBr(centavos), esperado);
}

void TstModelosDocumento::dataBr_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("comum") << "2026-01-05" << "05/01/2026";
    QTest::newRow("bissexto") << "2024-02-29" << "29/02/2024";
    // The pattern alone is not enough: 30 February has the right shape, but it is no date and
    // gives an empty string.
    QTest::newRow("impossivel") << "2026-02-30" << "";
    // The format must match in full. A time after the date, a leading blank or a month without its
    // zero gives an empty string, not a guess.
    QTest::newRow("com hora") << "2026-01-05 10:00:00" << "";
    QTest::newRow("vazia") << "" << "";
    QTest::newRow("ja brasileira") << "05/01/2026" << "";
    QTest::newRow("sem zeros") << "2026-1-5" << "";
    QTest::newRow("branco na frente") << " 2026-01-05" << "";
}

void TstModelosDocumento::dataBr()
{
    QFETCH(QString, data);
    QFETCH(QString, esperado);
    QCOMPARE(ModelosDocumento::dataBr(data), esperado);
}

void TstModelosDocumento::dataExtensoEmPortuguesQualquerQueSejaALingua_data()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("esperado");
    // The day is written without a leading zero, and the month name starts in lower case.
    QTest::newRow("março") << QDate(2026, 3, 5) << QStringLiteral("5 de março de 2026");
    QTest::newRow("fevereiro") << QDate(2024, 2, 1) << QStringLiteral("1 de fevereiro de 2024");
    QTest::newRow("dezembro") << QDate(2025, 12, 31) << QStringLiteral("31 de dezembro de 2025");
    QTest::newRow("inválida") << QDate() << QString();
}

void TstModelosDocumento::dataExtensoEmPortuguesQualquerQueSejaALingua()
{
    QFETCH(QDate, data);
    QFETCH(QString, esperado);
    // A default-constructed QLocale copies the current default, which is what allows it to be put
    // back.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString texto = ModelosDocumento::dataExtenso(data);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString outraVez = ModelosDocumento::dataExtenso(data);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the German locale in force for the following tests.
    QLocale::setDefault(antes);
    QCOMPARE(texto, esperado);
    QCOMPARE(outraVez, esperado);
}

void TstModelosDocumento::juntar_data()
{
    QTest::addColumn<QStringList>("partes");
    QTest::addColumn<QString>("separador");
    QTest::addColumn<QString>("esperado");
    // Each part is trimmed and blank ones are dropped, so " Rua A ", "   ", " 10 " becomes "Rua A,
    // 10" with a single separator.
    QTest::newRow("meio em branco") << QStringList{" Rua A ", "   ", " 10 "} << ", " << "Rua A, 10";
    QTest::newRow("lista vazia") << QStringList{} << ", " << "";
    QTest::newRow("só brancos") << QStringList{"", " ", "\t"} << " - " << "";
    // The separator is used exactly as given, with its own blanks.
    QTest::newRow("separador não aparado") << QStringList{"a", "b"} << "  /  " << "a  /  b";
    QTest::newRow("um só") << QStringList{"", " João "} << ", " << "João";
}

void TstModelosDocumento::juntar()
{
    QFETCH(QStringList, partes);
    QFETCH(QString, separador);
    QFETCH(QString, esperado);
    QCOMPARE(ModelosDocumento::juntar(partes, separador), esperado);
}

void TstModelosDocumento::nomeSeguro_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    // The nine characters disappear, and the blanks that stood between them shrink to one, giving
    // "Contrato João".
    QTest::newRow("os nove entre palavras") << "Contrato \\ / : * ? \" < > | João" << "Contrato João";
    QTest::newRow("só os nove") << "\\/:*?\"<>|" << "";
    QTest::newRow("colados") << "a\\b/c:d*e?f\"g<h>i|j.pdf" << "abcdefghij.pdf";
    // Tabs and line breaks count as blanks; those at the ends vanish and those inside become a
    // single space.
    QTest::newRow("brancos") << "  Recibo \t de\n  março  " << "Recibo de março";
    // Dots are kept here, so "../x.pdf" loses only its slash. Dots at the start of a name are
    // dealt with when a file is opened, as the rows of abrirPdfNomesSeguros show.
    QTest::newRow("pontos ficam") << "../x.pdf" << "..x.pdf";
}

void TstModelosDocumento::nomeSeguro()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(ModelosDocumento::nomeSeguro(texto), esperado);
}

void TstModelosDocumento::preencher_data()
{
    using Valores = QMap<QString, QString>;
    QTest::addColumn<QString>("html");
    QTest::addColumn<Valores>("valores");
    QTest::addColumn<QStringList>("camposHtml");
    QTest::addColumn<QString>("esperado");
    // Two rules in one row: the value loses its outer blanks, and a mark without a value becomes
    // [preencher].
    QTest::newRow("aparado e faltando") << "<p>{locatario_nome} paga {contrato_valor}</p>"
                                        << Valores{{"locatario_nome", "  Ana Souza  "}} << QStringList{}
                                        << "<p>Ana Souza paga [preencher]</p>";
    QTest::newRow("escapado") << "<p>{obs}</p>" << Valores{{"obs", "a<b>&c"}} << QStringList{}
                              << "<p>a&lt;b&gt;&amp;c</p>";
    // The same value as in the row above, but "obs" is listed in camposHtml, so it goes in as
    // markup and is not escaped.
    QTest::newRow("campo html") << "<p>{obs}</p>" << Valores{{"obs", "a<b>&c"}} << QStringList{"obs"}
                                << "<p>a<b>&c</p>";
    // The name in camposHtml must match in full and in case: neither "Obs" nor "obs_x" frees "obs"
    // from being escaped.
    QTest::newRow("campo html é exato") << "{obs}" << Valores{{"obs", "<b>"}} << QStringList{"Obs", "obs_x"}
                                        << "&lt;b&gt;";
    // Double quotes are escaped, while single quotes and line breaks go through unchanged.
    QTest::newRow("aspas e quebra") << "{t}" << Valores{{"t", "\"dito\" 'assim'\nfim"}} << QStringList{}
                                    << "&quot;dito&quot; 'assim'\nfim";
    // None of these is taken as a mark, because of the capital, the digit, the blank, the missing
    // name and the accented letters. They stay in the text as they were, without [preencher].
    QTest::newRow("chaves que não são marca") << "{Nome} {n1} {a b} {} {ção}"
                                              << Valores{{"n", "x"}, {"a", "x"}} << QStringList{}
                                              << "{Nome} {n1} {a b} {} {ção}";
    // The inner pair is replaced and the outer braces remain, hence "{Ana}".
    QTest::newRow("chaves dobradas") << "{{nome}}" << Valores{{"nome", "Ana"}} << QStringList{} << "{Ana}";
    // A value made of blanks is empty after trimming and is treated as missing. The outer brackets
    // belong to the model, which is why they end up doubled.
    QTest::newRow("só brancos") << "[{nome}]" << Valores{{"nome", "   "}} << QStringList{} << "[[preencher]]";
    QTest::newRow("chave desconhecida") << "{desconhecida}" << Valores{{"nome", "Ana"}} << QStringList{}
                                        << "[preencher]";
    QTest::newRow("maiúscula no mapa não vale") << "{nome}" << Valores{{"Nome", "Ana"}} << QStringList{}
                                                << "[preencher]";
    // "{abc e abc}" holds blanks and "{nome" is never closed, so neither is replaced even though
    // both keys have values.
    QTest::newRow("desbalanceadas") << "{abc e abc} e {nome" << Valores{{"abc", "x"}, {"nome", "y"}}
                                    << QStringList{} << "{abc e abc} e {nome";
    // Adjacent marks do not disturb one another, and a key may be used again: 1, 2 and 1 give
    // "121".
    QTest::newRow("seguidas") << "{a}{b}{a}" << Valores{{"a", "1"}, {"b", "2"}} << QStringList{} << "121";
    QTest::newRow("sem marcas") << "<p>Texto</p>" << Valores{} << QStringList{} << "<p>Texto</p>";
}

void TstModelosDocumento::preencher()
{
    using Valores = QMap<QString, QString>;
    QFETCH(QString, html);
    // The alias Valores keeps the comma of QMap<QString, QString> away from the macro, which would
    // otherwise take it for two arguments.
    QFETCH(Valores, valores);
    QFETCH(QStringList, camposHtml);
    QFETCH(QString, esperado);
    ModelosDocumento::Produto p;
    // The fields allowed to hold HTML come from the configured product and not from an argument,
    // so each row has to configure its own.
    p.camposHtml = camposHtml;
    ModelosDocumento::configurar(p);
    QCOMPARE(ModelosDocumento::preencher(html, valores), esperado);
}

void TstModelosDocumento::produtoVazioUsaOsCodigos()
{
    // Without a callback the context code itself serves as the name, and the list of fields is
    // empty.
    QCOMPARE(ModelosDocumento::nomeDoContexto(QStringLiteral("contrato")), QStringLiteral("contrato"));
    QVERIFY(ModelosDocumento::campos(QStringLiteral("contrato")).isEmpty());
    ModelosDocumento::Produto p;
    p.nomeDoContexto = [](const QString &c) { return QStringLiteral("Nome de ") + c; };
    // The callback builds the key from the context it receives, so "venda_id" below proves that
    // the context was passed on.
    p.campos = [](const QString &c) { return QList<ModelosDocumento::Campo>{{c + QStringLiteral("_id"), "Id", "Geral"}}; };
    ModelosDocumento::configurar(p);
    QCOMPARE(ModelosDocumento::nomeDoContexto(QStringLiteral("venda")), QStringLiteral("Nome de venda"));
    QCOMPARE(ModelosDocumento::campos(QStringLiteral("venda")).value(0).chave, QStringLiteral("venda_id"));
}

void TstModelosDocumento::idNovoComESemNovoId()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // With no id generator the result is a null that still has the type qint64. Bound to the id
    // column it becomes NULL, and SQLite then assigns the number.
    const QVariant nulo = ModelosDocumento::idNovo(QStringLiteral("documento_modelos"));
    QVERIFY(nulo.isNull());
    QCOMPARE(nulo.metaType(), QMetaType::fromType<qint64>());
    ModelosDocumento::inserirModelo(QStringLiteral("Primeiro"), QStringLiteral("contrato"), QStringLiteral("<p>a</p>"));
    const qint64 idSqlite = BancoTeste::valor(QStringLiteral("SELECT id FROM documento_modelos WHERE nome = 'Primeiro'")).toLongLong();
    QVERIFY(idSqlite > 0);

    QStringList tabelas;
    ModelosDocumento::Produto p;
    // Records the table asked for, as the generator is given the table's name and could number
    // each one separately.
    p.novoId = [&tabelas](const QString &tabela) {
        tabelas.append(tabela);
        return qint64(30000007);
    };
    ModelosDocumento::configurar(p);
    const QVariant id = ModelosDocumento::idNovo(QStringLiteral("vendas"));
    QCOMPARE(id.metaType(), QMetaType::fromType<qint64>());
    QCOMPARE(id.toLongLong(), qint64(30000007));
    ModelosDocumento::inserirModelo(QStringLiteral("Segundo"), QStringLiteral("venda"), QStringLiteral("<p>b</p>"));
    // The first entry comes from the direct call and the second from inserirModelo, which asks for
    // an id for its own table.
    QCOMPARE(tabelas, (QStringList{"vendas", "documento_modelos"}));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || '/' || contexto || '/' || html FROM documento_modelos "
                                              "WHERE id = 30000007")).toString(),
             QStringLiteral("Segundo/venda/<p>b</p>"));
    const QString criado = BancoTeste::valor(QStringLiteral("SELECT criado_em FROM documento_modelos WHERE id = 30000007")).toString();
    QVERIFY(QDateTime::fromString(criado, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // On creation both timestamps hold the same value, so a new model can be told from one edited
    // later.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT atualizado_em FROM documento_modelos WHERE id = 30000007")).toString(), criado);
}

void TstModelosDocumento::listarPorNomeEContexto()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The names are chosen for byte order: "B" sorts before "b", and "Ávila" comes last because
    // its first byte in UTF-8 is above every ASCII letter. "vendas" is there to show that the
    // context "venda" is matched in full.
    BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html) VALUES "
                                    "('b', 'venda', '1'), ('B', 'venda', '2'), ('Ávila', 'venda', '3'), "
                                    "('a', 'vendas', '4'), ('c', '', '5'), ('A', 'contrato', '6')"));
    // Joins name, context and HTML, as in "B/venda/2", so that the order and the contents are
    // compared together.
    auto nomes = [](const QList<ModelosDocumento::Modelo> &modelos) {
        QStringList n;
        for (const auto &m : modelos)
            n.append(m.nome + QLatin1Char('/') + m.contexto + QLatin1Char('/') + m.html);
        return n;
    };
    // A ordem de texto simples do SQLite: maiúsculas antes, acentuadas depois
    QCOMPARE(nomes(ModelosDocumento::listar(QStringLiteral("venda"))),
             (QStringList{"B/venda/2", "b/venda/1", "Ávila/venda/3"}));
    // An empty context means no filter, so the model whose own context is empty is listed along
    // with the rest.
    QCOMPARE(nomes(ModelosDocumento::listar(QString())),
             (QStringList{"A/contrato/6", "B/venda/2", "a/vendas/4", "b/venda/1", "c//5", "Ávila/venda/3"}));
    QVERIFY(ModelosDocumento::listar(QStringLiteral("vend")).isEmpty());
    const auto um = ModelosDocumento::listar(QStringLiteral("contrato"));
    QCOMPARE(um.size(), 1);
    QCOMPARE(um.at(0).id, BancoTeste::valor(QStringLiteral("SELECT id FROM documento_modelos WHERE nome = 'A'")).toInt());
    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    // A missing table gives an empty list, not an error the caller would have to handle.
    QVERIFY(ModelosDocumento::listar(QString()).isEmpty());
}

// --- PDF ---

namespace {
// What could be read from a PDF. With ok false the other fields hold their defaults, so tests
// check ok before they look at the pages.
struct PdfLido
{
    bool ok = false;
    int paginas = 0;
    QSizeF tamanho;
    QStringList textos;  // por página
    QRectF caixa;        // do texto da primeira página, em pontos
    QString titulo;
    QString criador;
};

// Writes the bytes to a temporary file and loads that file with Qt's PDF reader. The file and its
// folder disappear when the function returns, so the values needed are copied into the result.
PdfLido lerPdf(const QByteArray &bytes)
{
    PdfLido lido;
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("lido.pdf"));
    QFile f(caminho);
    // A short write is a failure too; otherwise a truncated file would be blamed on the PDF
    // generator.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return lido;
    // Closing flushes the buffered bytes; the reader opens the file by its path and must find it
    // complete.
    f.close();
    QPdfDocument pdf;
    if (pdf.load(caminho) != QPdfDocument::Error::None)
        return lido;
    lido.ok = true;
    lido.paginas = pdf.pageCount();
    lido.tamanho = pdf.pagePointSize(0);
    for (int i = 0; i < lido.paginas; ++i)
        lido.textos.append(pdf.getAllText(i).text());
    // The rectangle around the text of the first page, in points, which the margin and letter size
    // checks use.
    lido.caixa = pdf.getAllText(0).boundingRectangle();
    lido.titulo = pdf.metaData(QPdfDocument::MetaDataField::Title).toString();
    lido.criador = pdf.metaData(QPdfDocument::MetaDataField::Creator).toString();
    return lido;
}

// Uma linha do texto que seja só o número da página denuncia a numeração do print do Qt
bool temNumeroDePagina(const QString &texto, int pagina)
{
    // Compares whole lines, so a page number standing alone is caught while a "1" inside a
    // sentence is not.
    for (const QString &linha : texto.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
        if (linha.trimmed() == QString::number(pagina))
            return true;
    return false;
}

// An alpha of 200 keeps the picture partly transparent, which makes imagemEmbutida choose PNG.
QString pngEmbutido(int largura, int altura)
{
    QImage figura(largura, altura, QImage::Format_ARGB32);
    figura.fill(QColor(200, 30, 30, 200));
    return ModelosDocumento::imagemEmbutida(figura);
}
} // namespace

void TstModelosDocumento::gerarPdfA4ComOTextoEAsMargens()
{
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("Tarvelo");
    ModelosDocumento::configurar(p);
    const QByteArray bytes = ModelosDocumento::gerarPdf(QStringLiteral("<p>Contrato de locação nº 12</p>"));
    QVERIFY(bytes.startsWith("%PDF-"));
    const PdfLido lido = lerPdf(bytes);
    QVERIFY(lido.ok);
    QCOMPARE(lido.paginas, 1);
    // A4 is 210 x 297 mm, about 595.3 x 841.9 points, and rounding gives 595 x 842.
    QCOMPARE(lido.tamanho.toSize(), QSize(595, 842));
    QVERIFY2(lido.textos.at(0).contains(QStringLiteral("Contrato de locação nº 12")), qPrintable(lido.textos.at(0)));
    QCOMPARE(lido.titulo, QStringLiteral("Documento - Tarvelo"));
    QCOMPARE(lido.criador, QStringLiteral("Tarvelo"));
    // 20 mm = 56,7 pt: o texto começa ali, não nos 40 mm que o print do Qt daria com as suas margens
    QVERIFY2(lido.caixa.left() > 54 && lido.caixa.left() < 62, qPrintable(QString::number(lido.caixa.left())));
    // The upper bound is looser than on the left, because the space above the letters within their
    // line adds to the 56.7 points of the margin.
    QVERIFY2(lido.caixa.top() > 54 && lido.caixa.top() < 66, qPrintable(QString::number(lido.caixa.top())));
    // Uma linha de 12 pt: nem letra miúda (diagramação noutra resolução) nem gigante
    QVERIFY2(lido.caixa.height() > 8 && lido.caixa.height() < 20, qPrintable(QString::number(lido.caixa.height())));

    ModelosDocumento::configurar(ModelosDocumento::Produto{});
    const PdfLido semNome = lerPdf(ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")));
    // Without a product name the prefix of the title stays, with its trailing blank, and the
    // creator is empty.
    QCOMPARE(semNome.titulo, QStringLiteral("Documento - "));
    QCOMPARE(semNome.criador, QString());
}

void TstModelosDocumento::gerarPdfComLogotipoSemNumeroDePagina()
{
    const QString logo = pngEmbutido(120, 60);
    // The picture goes inside the HTML as a data URI, so no file has to be found during
    // generation.
    const QByteArray umaPagina = ModelosDocumento::gerarPdf(
        QStringLiteral("<p><img src=\"%1\" width=\"120\" height=\"60\"></p><p>Recibo de aluguel</p>").arg(logo));
    const PdfLido lido = lerPdf(umaPagina);
    QVERIFY(lido.ok);
    QCOMPARE(lido.paginas, 1);
    QVERIFY(lido.textos.at(0).contains(QStringLiteral("Recibo de aluguel")));
    QVERIFY2(!temNumeroDePagina(lido.textos.at(0), 1), qPrintable(lido.textos.at(0)));
    QVERIFY(umaPagina.contains("/Image")); // a figura foi embutida

    // Várias páginas: nenhuma recebe número
    QString longo = QStringLiteral("<p><img src=\"%1\"></p>").arg(logo);
    // 150 clauses numbered 10 to 159, enough for more than one page. Their numbers stand inside a
    // sentence and cannot be mistaken for a page number.
    for (int i = 0; i < 150; ++i)
        longo += QStringLiteral("<p>Cláusula %1 do contrato</p>").arg(i + 10);
    const PdfLido varias = lerPdf(ModelosDocumento::gerarPdf(longo));
    QVERIFY(varias.ok);
    // Without a second page the loop below would prove nothing about numbering in longer
    // documents.
    QVERIFY(varias.paginas >= 2);
    for (int i = 0; i < varias.paginas; ++i)
        QVERIFY2(!temNumeroDePagina(varias.textos.at(i), i + 1), qPrintable(varias.textos.at(i)));
    // The last clause must be on the last page, so no text was cut off at a page break.
    QVERIFY(varias.textos.last().contains(QStringLiteral("Cláusula 159 do contrato")));
}

// A second opinion from a reader unrelated to Qt: the text must come out with correct accents,
// commas and word order, which also shows that the PDF holds text and not drawn shapes.
void TstModelosDocumento::gerarPdfLidoPeloPdftotext()
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!programa.isEmpty(), "falta o pdftotext (poppler-utils; ferramentas/testar.sh instala)");
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("valor.pdf"));
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ModelosDocumento::gerarPdf(QStringLiteral("<p>%1</p><p>%2</p>")
                                           .arg(ModelosDocumento::valorBr(150050), ModelosDocumento::valorPorExtenso(150050))));
    f.close();
    QProcess proc;
    // The final "-" sends the text to standard output, and -enc fixes the encoding, so the result
    // does not depend on the machine's locale.
    proc.start(programa, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), caminho, QStringLiteral("-")});
    QVERIFY(proc.waitForFinished());
    QCOMPARE(proc.exitCode(), 0);
    QStringList linhas;
    // simplified also removes the form feed that pdftotext puts at the end of a page, so a line
    // with nothing else on it is skipped.
    for (const QString &linha : QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!linha.simplified().isEmpty())
            linhas.append(linha.simplified());
    QCOMPARE(linhas, (QStringList{"1.500,50", "mil e quinhentos reais e cinquenta centavos"}));
}

void TstModelosDocumento::prepararImagensRegistraSoDataUri()
{
    ModelosDocumento::prepararImagens(nullptr); // nada a fazer, nada quebra
    const QString boa = pngEmbutido(7, 5);
    // Correct base64 whose bytes are no picture, so decoding the text works and reading the image
    // fails.
    const QString ruim = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("nada").toBase64());
    const QString semVirgula = QStringLiteral("data:image/png;base64");
    QTextDocument doc;
    // One picture sits in a table cell and is repeated in a paragraph, so the search has to go
    // into tables. "arquivo.png" is an ordinary file name and not a data URI.
    doc.setHtml(QStringLiteral("<table><tr><td><img src=\"%1\"></td></tr></table><p><img src=\"%2\"> <img src=\"%3\"> "
                               "<img src=\"arquivo.png\"> <img src=\"%1\"></p>")
                    .arg(boa, ruim, semVirgula));
    ModelosDocumento::prepararImagens(&doc);
    // The document keeps its images under their address, and here the address is the entire data
    // URI.
    const QVariant registrada = doc.resource(QTextDocument::ImageResource, QUrl(boa));
    QCOMPARE(registrada.value<QImage>().size(), QSize(7, 5));
    QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(ruim)).value<QImage>().isNull());
    QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(semVirgula)).value<QImage>().isNull());
}

// --- Abrir no desktop ---

namespace {
// Pasta temporária só do teste e o abridor falso no lugar do visualizador
struct AmbienteDeAbrir
{
    QTemporaryDir dir;
    // Member initialisers run before the constructor body, so this still reads the original value.
    QByteArray tmpAntes = qgetenv("TMPDIR");
    AbridorFalso abridor;
    AmbienteDeAbrir()
    {
        // Qt takes the temporary folder from TMPDIR on Unix, so what abrirPdf writes ends up
        // inside dir and goes away with it.
        qputenv("TMPDIR", dir.path().toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
    }
    ~AmbienteDeAbrir()
    {
        // The handler is removed in the destructor body, while abridor still exists; members are
        // destroyed after the body has run.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // An empty value is treated as not set, so the variable is removed instead of being left
        // behind empty.
        if (tmpAntes.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntes);
    }
    // Canonical because the temporary folder may be reached through a link, and the tests compare
    // paths as text.
    QString raiz() const { return QDir(dir.path()).canonicalPath(); }
    QString caminho(const QString &sub) const { return raiz() + QLatin1Char('/') + sub; }
    // Walks subfolders and includes hidden files, so a forgotten temporary file would spoil the
    // counts and the comparisons.
    QStringList arquivos() const
    {
        QStringList lista;
        QDirIterator it(raiz(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            lista.append(it.next());
        return lista;
    }
};

// An unreadable file gives an empty array, so comparing with known contents also checks that the
// file is there.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes a tiny picture in memory, giving bytes with the real signature of the format asked for.
QByteArray bytesDeImagem(const char *formato)
{
    QImage figura(4, 4, QImage::Format_RGB32);
    figura.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    figura.save(&buffer, formato);
    return bytes;
}

// It has the PDF signature and no pages. That is enough here, since the type is judged by the
// first bytes and nothing in these tests draws it.
const QByteArray kPdf("%PDF-1.4\n%conteudo de teste\n");
} // namespace

void TstModelosDocumento::abrirPdfGravaNaPastaDoProduto()
{
    AmbienteDeAbrir amb;
    // Confirms that the redirection works before anything is written; otherwise the files would go
    // to the real temporary folder.
    QCOMPARE(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).canonicalPath(), amb.raiz());
    const QByteArray pdf = ModelosDocumento::gerarPdf(QStringLiteral("<p>Termo</p>"));
    QString erro;
    QVERIFY2(ModelosDocumento::abrirPdf(QStringLiteral("Termo 1.pdf"), pdf, &erro), qPrintable(erro));
    const QString sem = amb.caminho(QStringLiteral("documentos/Termo 1.pdf"));
    QCOMPARE(amb.abridor.urls, QList<QUrl>{QUrl::fromLocalFile(sem)});
    QCOMPARE(lerArquivo(sem), pdf);
    // Os documentos têm dados pessoais: a pasta é só do dono
    QCOMPARE(QFileInfo(amb.caminho(QStringLiteral("documentos"))).permissions() & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The product name becomes the folder name after cleaning. Forbidden characters vanish,
    // leading blanks and dots are dropped, and if nothing is left, as with "..", the folder falls
    // back to "documentos".
    const QList<QPair<QString, QString>> produtos = {{"Tar/ve:lo", "Tarvelo"}, {"..", "documentos"}, {" .oculto", "oculto"}};
    for (const auto &[nome, pasta] : produtos) {
        ModelosDocumento::Produto p;
        p.nome = nome;
        ModelosDocumento::configurar(p);
        amb.abridor.urls.clear();
        QVERIFY(ModelosDocumento::abrirPdf(QStringLiteral("a.pdf"), kPdf));
        const QString esperado = amb.caminho(pasta + QStringLiteral("/a.pdf"));
        QCOMPARE(amb.abridor.urls, QList<QUrl>{QUrl::fromLocalFile(esperado)});
        QCOMPARE(lerArquivo(esperado), kPdf);
    }
}

void TstModelosDocumento::abrirPdfMesmoNomeSubstitui()
{
    AmbienteDeAbrir amb;
    // The first file is 5000 bytes longer, so writing over it without cutting it short would leave
    // a tail of x behind.
    const QByteArray longo = kPdf + QByteArray(5000, 'x');
    QVERIFY(ModelosDocumento::abrirPdf(QStringLiteral("Recibo.pdf"), longo));
    QVERIFY(ModelosDocumento::abrirPdf(QStringLiteral("Recibo.pdf"), kPdf));
    QCOMPARE(amb.abridor.urls.size(), 2);
    QCOMPARE(amb.abridor.urls.at(0), amb.abridor.urls.at(1));
    QCOMPARE(lerArquivo(amb.abridor.urls.at(1).toLocalFile()), kPdf); // substituído, não emendado
    // One file in total: neither a numbered second copy nor a temporary file remains.
    QCOMPARE(amb.arquivos().size(), 1);
}

void TstModelosDocumento::abrirPdfRecusaOQueNaoEPdfNemImagem()
{
    // The type is taken from the bytes alone; no name is passed in.
    QCOMPARE(ModelosDocumento::tipoDosBytes(kPdf), QStringLiteral("pdf"));
    QCOMPARE(ModelosDocumento::tipoDosBytes(bytesDeImagem("JPEG")), QStringLiteral("jpg"));
    QCOMPARE(ModelosDocumento::tipoDosBytes(bytesDeImagem("PNG")), QStringLiteral("png"));
    // BMP is a picture that Qt can read, but it is not among the types that may be opened.
    QCOMPARE(ModelosDocumento::tipoDosBytes(bytesDeImagem("BMP")), QString());
    // Shorter than the signature, so the comparison must cope with input that ends too soon.
    QCOMPARE(ModelosDocumento::tipoDosBytes(QByteArray("%PD")), QString());
    QCOMPARE(ModelosDocumento::tipoDosBytes(QByteArray()), QString());

    AmbienteDeAbrir amb;
    // Each one fails by content. "pagina.pdf" even has the right extension and contains %PDF-, but
    // not at the beginning.
    const QList<QPair<QString, QByteArray>> ruins = {
        {"run.sh", "#!/bin/sh\nrm -rf ~\n"},
        {"atalho.desktop", "[Desktop Entry]\nExec=xterm\n"},
        {"pagina.pdf", "<html>%PDF-</html>"},
        {"figura.bmp", bytesDeImagem("BMP")},
    };
    for (const auto &[nome, bytes] : ruins) {
        QString erro;
        QVERIFY(!ModelosDocumento::abrirPdf(nome, bytes, &erro));
        QCOMPARE(erro, QStringLiteral("O arquivo guardado não é um PDF nem uma imagem; por segurança não foi aberto."));
    }
    QVERIFY(amb.abridor.urls.isEmpty());
    // The refusal comes before writing, so not even a file left unopened is found in the folder.
    QVERIFY(amb.arquivos().isEmpty());
}

void TstModelosDocumento::abrirPdfVazioNaoCriaArquivo()
{
    AmbienteDeAbrir amb;
    QString erro;
    QVERIFY(!ModelosDocumento::abrirPdf(QStringLiteral("vazio.pdf"), QByteArray(), &erro));
    QVERIFY(!erro.isEmpty());
    // An empty document must not leave an empty file behind under the requested name.
    QVERIFY(!QFileInfo::exists(amb.caminho(QStringLiteral("documentos/vazio.pdf"))));
    QVERIFY(amb.abridor.urls.isEmpty());
    QVERIFY(!ModelosDocumento::abrirPdf(QStringLiteral("vazio.pdf"), QByteArray())); // sem texto de erro, igual
}

void TstModelosDocumento::abrirPdfNomesSeguros_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("esperado"); // vazio: recusado com texto de erro
    const QByteArray jpg = bytesDeImagem("JPEG");
    const QByteArray png = bytesDeImagem("PNG");
    QTest::newRow("comum") << "Contrato 1.pdf" << kPdf << "Contrato 1.pdf";
    QTest::newRow("sem extensão") << "Recibo" << kPdf << "Recibo.pdf";
    // The extension follows the bytes: "x.desktop" with PDF content is written as "x.pdf", so the
    // desktop treats it as a document and not as a launcher.
    QTest::newRow("desktop") << "x.desktop" << kPdf << "x.pdf";
    QTest::newRow("script") << "run.sh" << png << "run.png";
    QTest::newRow("oculto") << ".bashrc" << kPdf << "bashrc.pdf";
    // The slashes are removed first and then the leading dots, which turns "../../etc/passwd" into
    // "etcpasswd" and keeps the file in the product's folder.
    QTest::newRow("subida") << "../../etc/passwd" << kPdf << "etcpasswd.pdf";
    // An extension that already fits the content is kept as written, here in capitals.
    QTest::newRow("proibidos") << " a:b*c?\"<>|.PDF " << kPdf << "abc.PDF";
    // jpeg and jpg are both accepted for JPEG bytes, so this name stays, while "foto.png" in the
    // next row is corrected to jpg.
    QTest::newRow("jpeg mantido") << "foto.jpeg" << jpg << "foto.jpeg";
    QTest::newRow("extensão trocada") << "foto.png" << jpg << "foto.jpg";
    // ".2026" is part of the name and not an extension, so ".pdf" is added after it and the year
    // is not lost.
    QTest::newRow("ponto com número") << "Recibo 12.2026" << kPdf << "Recibo 12.2026.pdf";
    QTest::newRow("ponto no fim") << "Recibo." << kPdf << "Recibo.pdf";
    // Names from which nothing is left after cleaning are refused; no substitute name is invented
    // for them.
    QTest::newRow("dois pontos") << ".." << kPdf << "";
    QTest::newRow("barra") << "/" << kPdf << "";
    QTest::newRow("pontos e brancos") << " . . " << kPdf << "";
    QTest::newRow("vazio") << "" << kPdf << "";
}

void TstModelosDocumento::abrirPdfNomesSeguros()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, esperado);
    AmbienteDeAbrir amb;
    QString erro;
    const bool ok = ModelosDocumento::abrirPdf(nome, bytes, &erro);
    // An empty expectation stands for refusal: an error text must be given, and nothing may be
    // written or opened.
    if (esperado.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY(!erro.isEmpty());
        QVERIFY(amb.arquivos().isEmpty());
        QVERIFY(amb.abridor.urls.isEmpty());
        return;
    }
    QVERIFY2(ok, qPrintable(erro));
    const QString caminho = amb.caminho(QStringLiteral("documentos/") + esperado);
    QCOMPARE(amb.abridor.urls, QList<QUrl>{QUrl::fromLocalFile(caminho)});
    // The complete list of files is compared, so a file written elsewhere under the folder would
    // be noticed as well.
    QCOMPARE(amb.arquivos(), QStringList{caminho});
    QCOMPARE(lerArquivo(caminho), bytes);
}

void TstModelosDocumento::abrirPdfNaoSegueAtalhos()
{
    AmbienteDeAbrir amb;
    const QString alvo = amb.caminho(QStringLiteral("alvo.txt"));
    QFile f(alvo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("original");
    f.close();
    QVERIFY(QDir().mkpath(amb.caminho(QStringLiteral("documentos"))));
    // A link is placed beforehand under the very name that will be written. Writing through it
    // would overwrite alvo.txt.
    QVERIFY(QFile::link(alvo, amb.caminho(QStringLiteral("documentos/x.pdf"))));
    QVERIFY(ModelosDocumento::abrirPdf(QStringLiteral("x.pdf"), kPdf));
    // The target keeps its contents, and in place of the link there is now an ordinary file with
    // the new bytes.
    QCOMPARE(lerArquivo(alvo), QByteArray("original"));
    QVERIFY(!QFileInfo(amb.caminho(QStringLiteral("documentos/x.pdf"))).isSymLink());
    QCOMPARE(lerArquivo(amb.caminho(QStringLiteral("documentos/x.pdf"))), kPdf);

    // A subpasta trocada por um atalho para outro lugar: nada é gravado
    QVERIFY(QDir(amb.caminho(QStringLiteral("documentos"))).removeRecursively());
    QVERIFY(QDir().mkpath(amb.caminho(QStringLiteral("outra"))));
    // Now the folder itself is a link to "outra". Replacing the file is not enough against this,
    // so the folder is checked before anything is written.
    QVERIFY(QFile::link(amb.caminho(QStringLiteral("outra")), amb.caminho(QStringLiteral("documentos"))));
    amb.abridor.urls.clear();
    QString erro;
    QVERIFY(!ModelosDocumento::abrirPdf(QStringLiteral("y.pdf"), kPdf, &erro));
    QVERIFY2(erro.contains(QStringLiteral("não é uma pasta deste usuário")), qPrintable(erro));
    // The folder behind the link stays empty, which proves that the refusal came before the write.
    QVERIFY(QDir(amb.caminho(QStringLiteral("outra"))).isEmpty());
    QVERIFY(amb.abridor.urls.isEmpty());
}

// Sem programa que abra o tipo (o offscreen não abre nada, e nenhum abridor falso está posto): o arquivo
// fica gravado e o erro diz por que não abriu e onde ele está
void TstModelosDocumento::abrirPdfSemProgramaDizPorqueEOnde_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("porque");
    QTest::newRow("pdf") << "Balancete 06-2026 - Ed. Sol.pdf" << kPdf << "Balancete 06-2026 - Ed. Sol.pdf"
                         << "Nenhum programa deste computador abre arquivos PDF";
    // The name has no extension and the bytes are PNG, so ".png" is added, and the reason speaks
    // of images instead of PDF.
    QTest::newRow("png") << "Recibo da conta" << bytesDeImagem("PNG") << "Recibo da conta.png"
                         << "Nenhum programa deste computador abre arquivos de imagem";
}

void TstModelosDocumento::abrirPdfSemProgramaDizPorqueEOnde()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, arquivo);
    QFETCH(QString, porque);
    QTemporaryDir dir;
    const QByteArray tmpAntes = qgetenv("TMPDIR");
    // Redirects the folder by hand instead of using AmbienteDeAbrir, which would also install the
    // fake handler and make the opening succeed.
    qputenv("TMPDIR", dir.path().toUtf8());
    // Starts with other text, so the startsWith check below shows that the message replaces it and
    // is not appended to it.
    QString erro = QStringLiteral("antes");
    const bool abriu = ModelosDocumento::abrirPdf(nome, bytes, &erro);
    // Restored before the first check, since a failing check returns from the function and would
    // leave TMPDIR pointing to a deleted folder.
    if (tmpAntes.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpAntes);
    QVERIFY(!abriu);
    const QString caminho = QDir::cleanPath(dir.path()) + QStringLiteral("/documentos/") + arquivo;
    // The file is kept although it could not be opened, so the path given in the message leads
    // somewhere.
    QCOMPARE(lerArquivo(caminho), bytes);
    QVERIFY2(erro.startsWith(porque), qPrintable(erro));
    QVERIFY2(erro.contains(QDir::toNativeSeparators(caminho)), qPrintable(erro));
}

// --- O logotipo ---

void TstModelosDocumento::prepararLogotipoRecortaABorda_data()
{
    QTest::addColumn<QByteArray>("formato");
    QTest::addColumn<QSize>("tamanho");
    QTest::addColumn<QColor>("fundo");
    QTest::addColumn<QRect>("conteudo");
    QTest::addColumn<QSize>("esperado");
    // Conteúdo alinhado aos blocos de 16 pixels do JPEG, para a compressão não borrar a borda
    QTest::newRow("jpeg borda larga, margem 10") << QByteArray("JPEG") << QSize(2000, 1000) << QColor(Qt::white)
                                                 << QRect(496, 304, 160, 96) << QSize(180, 116);
    // The content of 1808 x 800 with a margin of 10 on each side gives 1828 x 820. Fitted into 800
    // x 400, the width decides: 800 * 820 / 1828 gives a height of 358.
    QTest::newRow("jpeg recortado e limitado") << QByteArray("JPEG") << QSize(2000, 1000) << QColor(Qt::white)
                                               << QRect(96, 96, 1808, 800)
                                               << QSize(1828, 820).scaled(800, 400, Qt::KeepAspectRatio);
    // A small picture gets a margin of 2: 30 + 4 by 10 + 4 gives 34 x 14.
    QTest::newRow("png 100x60 margem 2") << QByteArray("PNG") << QSize(100, 60) << QColor(Qt::transparent)
                                         << QRect(20, 20, 30, 10) << QSize(34, 14);
    // The content touches the top left corner, so the margin fits only on the right and at the
    // bottom: 10 + 2 gives 12 on each side.
    QTest::newRow("na beirada") << QByteArray("PNG") << QSize(100, 60) << QColor(Qt::transparent)
                                << QRect(0, 0, 10, 10) << QSize(12, 12);
    // 250 in each channel counts as white. The 5 x 5 mark with a margin of 2 gives 9 x 9.
    QTest::newRow("quase branco é fundo") << QByteArray("PNG") << QSize(100, 60) << QColor(250, 250, 250)
                                          << QRect(40, 30, 5, 5) << QSize(9, 9);
    // Black with an alpha of 15 is hardly visible and counts as background, whatever its colour.
    QTest::newRow("quase transparente é fundo") << QByteArray("PNG") << QSize(100, 60) << QColor(0, 0, 0, 15)
                                                << QRect(40, 30, 5, 5) << QSize(9, 9);
    // An invalid rectangle means that nothing is drawn. With no content to frame, the picture
    // keeps its size instead of shrinking to nothing.
    QTest::newRow("só fundo não se corta") << QByteArray("PNG") << QSize(100, 60) << QColor(Qt::white) << QRect()
                                           << QSize(100, 60);
}

void TstModelosDocumento::prepararLogotipoRecortaABorda()
{
    QFETCH(QByteArray, formato);
    QFETCH(QSize, tamanho);
    QFETCH(QColor, fundo);
    QFETCH(QRect, conteudo);
    QFETCH(QSize, esperado);
    // The background decides the format: a transparent one needs ARGB32, and the result has to
    // keep the alpha channel all the way to the data URI.
    const bool alfa = fundo.alpha() < 255;
    QImage figura(tamanho, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    figura.fill(fundo);
    if (conteudo.isValid()) {
        // The painter lives in this block alone, so it has finished with the image before the
        // image is saved.
        QPainter pintor(&figura);
        pintor.fillRect(conteudo, QColor(20, 20, 120));
    }
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("logo.") + QString::fromLatin1(formato).toLower());
    // Quality 100 limits JPEG noise around the content, which could otherwise count as content and
    // shift the measured size.
    QVERIFY(figura.save(arquivo, formato.constData(), 100));
    QString erro;
    const QImage pronta = ModelosDocumento::prepararLogotipo(arquivo, &erro);
    QVERIFY2(!pronta.isNull(), qPrintable(erro));
    QCOMPARE(pronta.size(), esperado);
    QCOMPARE(pronta.hasAlphaChannel(), alfa);
    const QString uri = ModelosDocumento::imagemEmbutida(pronta);
    QVERIFY(uri.startsWith(alfa ? QStringLiteral("data:image/png;base64,") : QStringLiteral("data:image/jpeg;base64,")));
}

void TstModelosDocumento::prepararLogotipoArquivosRuins()
{
    QTemporaryDir dir;
    QImage figura(50, 50, QImage::Format_RGB32);
    figura.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    figura.save(&buffer, "PNG");
    // O motivo vem em português (o errorString do Qt diria "Unsupported image format" ou "Unable to read image data")
    QByteArray heic("\0\0\0\x18" "ftypheic" "\0\0\0\0" "mif1heic", 24);
    // Only the start of the data identifies the format; the rest is filler, so the reason has to
    // come from the header and not from an attempt to decode it.
    heic += QByteArray(200, 'x');
    struct Ruim {
        QString nome;
        QByteArray bytes;
        QString motivo;
    };
    // The 40 bytes of "cortado.png" still carry the PNG signature, so the reason is damage, while
    // text and an empty file are not recognised as pictures at all.
    const QList<Ruim> ruins = {
        {"texto.txt", "só um texto", "não é uma imagem que este computador lê"},
        {"cortado.png", png.left(40), "danificado"},
        {"vazio.jpg", QByteArray(), "não é uma imagem que este computador lê"},
        {"foto.heic", heic, "formato HEIC, que este computador não lê"},
    };
    for (const Ruim &ruim : ruins) {
        QFile f(dir.filePath(ruim.nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ruim.bytes);
        f.close();
        QString erro;
        QVERIFY(ModelosDocumento::prepararLogotipo(f.fileName(), &erro).isNull());
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível abrir esta imagem:\n")), qPrintable(erro));
        QVERIFY2(erro.contains(ruim.motivo), qPrintable(ruim.nome + QStringLiteral(": ") + erro));
    }
    QString erro;
    QVERIFY(ModelosDocumento::prepararLogotipo(dir.filePath(QStringLiteral("nao-existe.png")), &erro).isNull());
    // A missing file has its own reason and is not reported as damaged or unknown.
    QCOMPARE(erro, QStringLiteral("Não foi possível abrir esta imagem:\no arquivo não foi encontrado"));
    QVERIFY(ModelosDocumento::prepararLogotipo(dir.filePath(QStringLiteral("nao-existe.png"))).isNull()); // sem texto
}

namespace {
// PNG de largura x altura em cinza (1 canal) ou colorido (3), escuro nas linhas [escuraDe, escuraAte) e
// claro no resto, escrito linha a linha: a figura inteira nunca fica na memória do teste
bool gravarPng(const QString &arquivo, int largura, int altura, int canais, int escuraDe, int escuraAte)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the checksum covers type and data, which is why it starts 4 bytes in. QDataStream writes
    // big-endian by default, as PNG requires.
    auto pedaco = [&f](const char *tipo, const QByteArray &dados) {
        QByteArray c;
        QDataStream(&c, QIODevice::WriteOnly) << quint32(dados.size());
        c += tipo;
        c += dados;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(c.constData() + 4), uInt(c.size() - 4)));
        QByteArray fim;
        QDataStream(&fim, QIODevice::WriteOnly) << crc;
        f.write(c + fim);
    };
    // The length is given because these bytes are binary and are not to be treated as text.
    f.write("\x89PNG\r\n\x1A\n", 8);
    QByteArray cabecalho;
    // Width and height, then 8 bits per channel, then the colour type: 2 for RGB or 0 for grey.
    // The three zeros are the standard compression, the standard filtering and no interlacing.
    QDataStream(&cabecalho, QIODevice::WriteOnly) << quint32(largura) << quint32(altura) << quint8(8)
                                                  << quint8(canais == 3 ? 2 : 0) << quint8(0) << quint8(0) << quint8(0);
    pedaco("IHDR", cabecalho);
    z_stream z{};
    // Level 1 favours speed; the rows repeat, so even weak compression makes the file small.
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    // One row has a filter byte followed by the pixels: 20000 wide with 3 channels takes 60001
    // bytes. Two ready-made rows are enough for the whole picture.
    QByteArray clara(qsizetype(largura) * canais + 1, char(0xFF)), escura(qsizetype(largura) * canais + 1, char(0x20));
    QByteArray comprimido;
    clara[0] = escura[0] = 0; // filtro "nenhum" em cada linha
    QByteArray saida(1 << 16, Qt::Uninitialized);
    // Runs once more than there are rows. The extra pass has no input and tells zlib to finish the
    // stream.
    for (int y = 0; y <= altura; ++y) {
        const bool ultima = y == altura;
        QByteArray &linha = (y >= escuraDe && y < escuraAte) ? escura : clara;
        z.next_in = ultima ? nullptr : reinterpret_cast<Bytef *>(linha.data());
        z.avail_in = ultima ? 0 : uInt(linha.size());
        int r = Z_OK;
        // One call may not empty zlib: the loop goes on while the output buffer comes back full
        // and, in the last pass, until the end of the stream is reported. Stopping sooner would
        // lose compressed data.
        do {
            z.next_out = reinterpret_cast<Bytef *>(saida.data());
            z.avail_out = uInt(saida.size());
            r = deflate(&z, ultima ? Z_FINISH : Z_NO_FLUSH);
            // avail_out is the part of the buffer left unused, so the difference is what this call
            // produced.
            comprimido.append(saida.constData(), saida.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (ultima && r != Z_STREAM_END));
    }
    deflateEnd(&z);
    pedaco("IDAT", comprimido);
    pedaco("IEND", QByteArray());
    return f.error() == QFileDevice::NoError;
}
} // namespace

void TstModelosDocumento::prepararLogotipoFiguraEnorme()
{
    {
        // Colorida de 20.000 x 8.000 (640 MB em 32 bits, bem acima do limite de leitura do Qt): lida já
        // reduzida a 4000 x 1600, a faixa escura (linhas 400 a 1199) é achada, margem 16, 832 de altura
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("enorme.png"));
        // Rows 2000 to 5999 are dark. Reduced five times they become 400 to 1199, which are the
        // rows the trimming has to find.
        QVERIFY(gravarPng(arquivo, 20000, 8000, 3, 2000, 6000));
        // Makes sure the picture really exceeds Qt's limit, which is given in megabytes; with a
        // larger limit the test would not exercise the reduced reading.
        QVERIFY(qint64(QImageReader::allocationLimit()) * 1024 * 1024 < qint64(20000) * 8000 * 4);
        QString erro;
        const QImage pronta = ModelosDocumento::prepararLogotipo(arquivo, &erro);
        QVERIFY2(!pronta.isNull(), qPrintable(erro));
        QCOMPARE(pronta.width(), 800);
        // 800 dark rows plus two margins of 16 make 832. Going from 4000 to 800 wide divides that
        // by 5, which is 166.4, and one pixel is allowed for rounding.
        QVERIFY2(qAbs(pronta.height() - 166) <= 1, qPrintable(QString::number(pronta.height())));
        QVERIFY(!pronta.hasAlphaChannel());
    }
    {
        // Em cinza o leitor do Qt decodifica inteira antes de reduzir: 8000 x 5000 passa do limite
        // comum e cabe no maior; 20000 x 8000 não cabe e o motivo é dito em português
        QTemporaryDir dir;
        const QString cinza = dir.filePath(QStringLiteral("cinza.png"));
        // The same kind of picture with a single channel, dark from row 1000 to 3999, so the
        // result again shows whether it was read in full.
        QVERIFY(gravarPng(cinza, 8000, 5000, 1, 1000, 4000));
        QString erro;
        const QImage pronta = ModelosDocumento::prepararLogotipo(cinza, &erro);
        QVERIFY2(!pronta.isNull(), qPrintable(erro));
        QCOMPARE(pronta.width(), 800);
        QCOMPARE(QImageReader::allocationLimit(), 128); // o limite do processo volta ao que era

        const QString enorme = dir.filePath(QStringLiteral("cinza-enorme.png"));
        QVERIFY(gravarPng(enorme, 20000, 8000, 1, 2000, 6000));
        QVERIFY(ModelosDocumento::prepararLogotipo(enorme, &erro).isNull());
        QCOMPARE(erro, QStringLiteral("Não foi possível abrir esta imagem:\nA figura tem 20000 x 8000 pixels, grande "
                                      "demais para ser lida. Reduza-a num editor de imagens e tente de novo."));
        // The limit is process-wide, so it has to be put back on the failing path too and not just
        // after a successful read.
        QCOMPARE(QImageReader::allocationLimit(), 128);
    }
    QTemporaryDir dir;
    // Long and thin shapes: 20000 x 50 ends as 800 x 2 and 6000 x 120 as 800 x 16. They are filled
    // with one strong colour that is not background, so nothing is trimmed.
    const QList<QPair<QByteArray, QSize>> figuras = {{"PNG", QSize(20000, 50)}, {"JPEG", QSize(6000, 120)}};
    for (const auto &[formato, tamanho] : figuras) {
        QImage faixa(tamanho, QImage::Format_RGB32);
        faixa.fill(QColor(30, 60, 200));
        const QString arquivo = dir.filePath(QStringLiteral("faixa.") + QString::fromLatin1(formato).toLower());
        QVERIFY(faixa.save(arquivo, formato.constData()));
        QString erro;
        const QImage pronta = ModelosDocumento::prepararLogotipo(arquivo, &erro);
        QVERIFY2(!pronta.isNull(), qPrintable(erro));
        QVERIFY(erro.isEmpty());
        QCOMPARE(pronta.width(), 800);
        QCOMPARE(pronta.height(), qMax(1, tamanho.height() * 800 / tamanho.width()));
    }
    // Tão fina que a escala daria altura zero: fica com um pixel
    QImage fio(20000, 3, QImage::Format_RGB32);
    fio.fill(Qt::black);
    const QString arquivo = dir.filePath(QStringLiteral("fio.png"));
    QVERIFY(fio.save(arquivo, "PNG"));
    // 3 * 800 / 20000 is 0.12, which would round to a height of zero and give a null image.
    QCOMPARE(ModelosDocumento::prepararLogotipo(arquivo).size(), QSize(800, 1));
}

void TstModelosDocumento::imagemDoLogotipoTextosRuins_data()
{
    QTest::addColumn<QString>("texto");
    // A genuine picture, so in the rows that reuse its base64 the prefix is the one thing wrong.
    const QString png = pngEmbutido(3, 3);
    const QString base64 = png.mid(png.indexOf(QLatin1Char(',')) + 1);
    QTest::newRow("vazio") << QString();
    QTest::newRow("não é data uri") << QStringLiteral("logo.png");
    QTest::newRow("sem vírgula") << QStringLiteral("data:image/png;base64");
    // The prefix is compared with its case: the payload is a good PNG and is still refused.
    QTest::newRow("maiúsculas") << QStringLiteral("DATA:IMAGE/PNG;base64,") + base64;
    // The declared type has to be an image, even when the bytes behind it are one.
    QTest::newRow("não é imagem") << QStringLiteral("data:text/plain;base64,") + base64;
    QTest::newRow("bytes que não são figura") << QStringLiteral("data:image/png;base64,")
                                                     + QString::fromLatin1(QByteArray("nada de figura").toBase64());
    QTest::newRow("lixo") << QStringLiteral("data:image/png;base64,!!!###");
}

void TstModelosDocumento::imagemDoLogotipoTextosRuins()
{
    QFETCH(QString, texto);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // The row has to exist, because salvarLogotipo returns false when there is no registration to
    // write to.
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária')"));
    // Saving accepts all these texts, so it is the reading side that has to answer with a null
    // image instead of a broken one.
    QVERIFY(ModelosDocumento::salvarLogotipo(texto));
    QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());
}

// Supplies main for this test program. The .moc include after it is needed because the Q_OBJECT
// classes are declared in a .cpp file.
QTEST_MAIN(TstModelosDocumento)
#include "tst_modelosdocumento.moc"
