/*
 * Checks how table column widths are fitted to their content, saved in QSettings under a key made
 * from the captions, and split so that the columns fit the table. The table tests fill a model
 * with preencher, attach it to a QTableView, call ajustarColunas or repartirLargura, and read the
 * widths back from the view or from QSettings. QSettings is the state the tests share, so it is
 * cleared before each one. The split tests show the table first, because the result depends on its
 * real viewport width. A separate test covers the screen title label.
 */
#include "BancoTeste.h"

#include "comuns/MemoriaColunas.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {
// Rebuilds the model from scratch with one long text per cell. The text is wider than the short
// captions, so a column above 100 pixels was measured by its content. With linhas at 0 only the
// captions remain.
void preencher(QStandardItemModel &m, const QStringList &legendas, int linhas)
{
    m.clear();
    m.setColumnCount(legendas.size());
    m.setHorizontalHeaderLabels(legendas);
    for (int l = 0; l < linhas; ++l) {
        QList<QStandardItem *> itens;
        for (int c = 0; c < legendas.size(); ++c)
            itens << new QStandardItem(QStringLiteral("valor %1 bem mais comprido que a legenda").arg(l));
        m.appendRow(itens);
    }
}
} // namespace

class TstMemoriaColunas : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so widths saved by one cannot be applied in the
    // next.
    void init() { m_banco = std::make_unique<BancoTeste>(false); QSettings().clear(); }
    void cleanup() { m_banco.reset(); }

    void chave();
    void semLinhasTentaDeNovo();
    void lembraEntreTelasComAsMesmasLegendas();
    void quantidadeDiferenteIgnorada();
    void esticadaContinuaEsticada();
    void repartirLargura_data();
    void repartirLargura();
    void esticadaMedeDeNovoQuandoOConteudoMuda();
    void titulo();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstMemoriaColunas::chave()
{
    // md5("Nome|CPF/CNPJ") em hexadecimal, 16 primeiros
    const QByteArray md5 = QCryptographicHash::hash("Nome|CPF/CNPJ", QCryptographicHash::Md5).toHex().left(16);
    QCOMPARE(chaveDasColunas({QStringLiteral("Nome"), QStringLiteral("CPF/CNPJ")}), QStringLiteral("colunas/") + QString::fromLatin1(md5));
    // "colunas/" has 8 characters and the shortened hash 16, so the key is 24 long.
    QCOMPARE(chaveDasColunas({QStringLiteral("Nome"), QStringLiteral("CPF/CNPJ")}).size(), 8 + 16);
}

void TstMemoriaColunas::semLinhasTentaDeNovo()
{
    QStandardItemModel m;
    preencher(m, {QStringLiteral("A"), QStringLiteral("B")}, 0);
    QTableView t;
    t.setModel(&m);
    ajustarColunas(&t);
    // Without rows there is no content to measure, so the table must not be marked as done;
    // otherwise the later call with rows would be skipped.
    QVERIFY(!t.property("colunasProntas").toBool());
    preencher(m, {QStringLiteral("A"), QStringLiteral("B")}, 3);
    ajustarColunas(&t);
    QVERIFY(t.property("colunasProntas").toBool());
    QVERIFY(t.columnWidth(0) > 100); // ajustada ao conteúdo
    // depois de pronta, uma recarga não mexe nas larguras
    t.setColumnWidth(0, 77);
    preencher(m, {QStringLiteral("A"), QStringLiteral("B")}, 3);
    // Set again because preencher clears the model, which removes the view's columns and their
    // widths with them.
    t.setColumnWidth(0, 77);
    ajustarColunas(&t);
    QCOMPARE(t.columnWidth(0), 77);
}

void TstMemoriaColunas::lembraEntreTelasComAsMesmasLegendas()
{
    const QStringList legendas = {QStringLiteral("Nome"), QStringLiteral("Cidade"), QStringLiteral("UF")};
    {
        QStandardItemModel m;
        preencher(m, legendas, 2);
        QTableView t;
        t.setModel(&m);
        ajustarColunas(&t);
        t.setColumnWidth(1, 213);
        t.setColumnHidden(2, true);
    }
    // The test runs no event loop turn after changing the widths, so they must have been saved by
    // the time the table was destroyed.
    const QVariantList guardado = QSettings().value(chaveDasColunas(legendas)).toList();
    QCOMPARE(guardado.size(), 3);
    QCOMPARE(guardado[1].toInt(), 213);
    // A hidden column is saved as width 0.
    QCOMPARE(guardado[2].toInt(), 0);

    QStandardItemModel m2;
    preencher(m2, legendas, 1);
    QTableView outra;
    outra.setModel(&m2);
    ajustarColunas(&outra);
    QCOMPARE(outra.columnWidth(1), 213);
    QVERIFY(outra.columnWidth(2) > 0); // largura 0 guardada não é aplicada
}

void TstMemoriaColunas::quantidadeDiferenteIgnorada()
{
    const QStringList legendas = {QStringLiteral("X"), QStringLiteral("Y")};
    // Three widths for two columns. They are also far narrower than the content, so a width above
    // 100 below proves that the list was not applied.
    QSettings().setValue(chaveDasColunas(legendas), QVariantList{15, 15, 15});
    QStandardItemModel m;
    preencher(m, legendas, 2);
    QTableView t;
    t.setModel(&m);
    ajustarColunas(&t, {1});
    QVERIFY(t.columnWidth(1) > 100);
    QCOMPARE(QSettings().value(chaveDasColunas(legendas)).toList().size(), 3); // nada gravado ainda
    t.setColumnWidth(0, 90);
    QCoreApplication::processEvents(); // gravada no giro seguinte do laço
    QCOMPARE(QSettings().value(chaveDasColunas(legendas)).toList().size(), 2);
}

void TstMemoriaColunas::esticadaContinuaEsticada()
{
    const QStringList legendas = {QStringLiteral("Um"), QStringLiteral("Dois")};
    QSettings().setValue(chaveDasColunas(legendas), QVariantList{50, 40});
    QStandardItemModel m;
    preencher(m, legendas, 2);
    QTableView t;
    t.resize(600, 300);
    t.setModel(&m);
    t.horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    ajustarColunas(&t);
    QCOMPARE(t.columnWidth(0), 50);
    // The saved 40 must not win: in a 600 pixel table, column 0 takes 50 and the stretched column
    // keeps the rest.
    QVERIFY(t.columnWidth(1) > 40);
}

// As colunas largas encolhem por igual até todas caberem na tabela; as estreitas ficam; com mais espaço,
// voltam à largura que tinham
void TstMemoriaColunas::repartirLargura_data()
{
    QTest::addColumn<QList<int>>("larguras");
    // Index of the stretched column, or -1 for none. Its entry in larguras is a 0 that is never
    // set on the table.
    QTest::addColumn<int>("esticada");
    // -1: a esticada, que fica com o resto; -2: encolhida, com a largura das outras encolhidas
    QTest::addColumn<QList<int>>("repartidas");
    // The viewport is 700 wide: the narrow columns keep 60 + 80 = 140, and the remaining 560 gives
    // 280 to each wide one.
    QTest::newRow("duas largas") << QList<int>{60, 900, 500, 80} << -1 << QList<int>{60, 280, 280, 80};
    // 700 - 60 - 100 - 80 leaves 460 for the only wide column.
    QTest::newRow("uma larga") << QList<int>{60, 900, 100, 80} << -1 << QList<int>{60, 460, 100, 80};
    // The stretched column's long text makes it compete as a wide one: 560 is shared by two, so
    // column 1 gets 280.
    QTest::newRow("com a esticada") << QList<int>{60, 900, 0, 80} << 2 << QList<int>{60, 280, -1, 80};
    QTest::newRow("já cabe") << QList<int>{60, 100, 120, 80} << -1 << QList<int>{60, 100, 120, 80};
    // A última esticada pelo cabeçalho (setStretchLastSection) conta como a esticada
    QTest::newRow("última esticada") << QList<int>{60, 900, 500, 0} << 3 << QList<int>{60, -2, -2, -1};
}

// This method has the same name as the function under test and hides it inside the class, so the
// call needs the leading "::".
void TstMemoriaColunas::repartirLargura()
{
    QFETCH(QList<int>, larguras);
    QFETCH(int, esticada);
    QFETCH(QList<int>, repartidas);
    QStandardItemModel m;
    preencher(m, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, 3);
    // A esticada quer mais que o que sobra para ela: a largura do seu texto mais largo
    for (int r = 0; r < 3; ++r)
        m.setItem(r, 2, new QStandardItem(QString(200, QLatin1Char('x'))));
    QTableView t;
    t.setModel(&m);
    t.horizontalHeader()->setMinimumSectionSize(20);
    // With no row header, frame or vertical scroll bar, the viewport is exactly as wide as the
    // table, which the expected numbers rely on.
    t.verticalHeader()->hide();
    t.setFrameShape(QFrame::NoFrame);
    t.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < larguras.size(); ++c)
        if (c != esticada)
            t.setColumnWidth(c, larguras.at(c));
    if (esticada == 3)
        t.horizontalHeader()->setStretchLastSection(true);
    else if (esticada >= 0)
        t.horizontalHeader()->setSectionResizeMode(esticada, QHeaderView::Stretch);
    t.resize(700, 300);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    ::repartirLargura(&t);
    QCOMPARE(t.viewport()->width(), 700);
    QList<int> encolhidas;
    for (int c = 0; c < repartidas.size(); ++c) {
        if (repartidas.at(c) >= 0)
            QCOMPARE(t.columnWidth(c), repartidas.at(c));
        else if (repartidas.at(c) == -2)
            encolhidas << t.columnWidth(c);
    }
    for (const int largura : std::as_const(encolhidas)) {
        QCOMPARE(largura, encolhidas.first());
        // Below 500, the smaller of the two starting widths, so both columns really shrank.
        QVERIFY(largura < 500);
    }
    // Nada passa da borda: sem rolar para o lado, a última coluna inteira à vista
    QHeaderView *h = t.horizontalHeader();
    QApplication::processEvents(); // a tabela refaz a faixa da rolagem na volta do laço
    QCOMPARE(t.horizontalScrollBar()->maximum(), 0);
    QVERIFY(h->sectionViewportPosition(3) + h->sectionSize(3) <= t.viewport()->width());
    if (esticada == 2)
        QVERIFY(t.columnWidth(esticada) >= 200);

    // Com a tabela larga, cada uma volta à sua largura
    t.resize(3000, 300);
    // repartirLargura is not called again: resizing alone must restore the widths.
    QCOMPARE(t.viewport()->width(), 3000);
    for (int c = 0; c < larguras.size(); ++c)
        if (c != esticada)
            QCOMPARE(t.columnWidth(c), larguras.at(c));
}

// A largura que a esticada pede é guardada entre um ajuste e outro, mas os dados mudados (o texto mais largo, as
// linhas novas) valem uma medida nova: a repartição fica a mesma de uma tabela aberta já com eles
void TstMemoriaColunas::esticadaMedeDeNovoQuandoOConteudoMuda()
{
    // Opens a 700 pixel table whose stretched last column holds letras characters. The widths are
    // set after the model, since the columns exist only from then on.
    const auto montar = [](QStandardItemModel &m, QTableView &t, int letras) {
        preencher(m, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, 3);
        for (int r = 0; r < 3; ++r)
            m.setItem(r, 3, new QStandardItem(QString(letras, QLatin1Char('x'))));
        t.setModel(&m);
        t.horizontalHeader()->setMinimumSectionSize(20);
        t.verticalHeader()->hide();
        t.setFrameShape(QFrame::NoFrame);
        t.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t.setColumnWidth(0, 60);
        t.setColumnWidth(1, 900);
        t.setColumnWidth(2, 500);
        t.horizontalHeader()->setStretchLastSection(true);
        t.resize(700, 300);
        t.show();
    };
    const auto larguras = [](QTableView &t) {
        QList<int> l;
        for (int c = 0; c < 4; ++c)
            l << t.columnWidth(c);
        return l;
    };
    QStandardItemModel curto, longo;
    QTableView mudada, nova;
    montar(curto, mudada, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&mudada));
    ::repartirLargura(&mudada);
    const QList<int> antes = larguras(mudada);
    for (int r = 0; r < 3; ++r)
        curto.item(r, 3)->setText(QString(60, QLatin1Char('x')));
    ::repartirLargura(&mudada);
    // The reference: this table has the 60 letter text from the start, so no earlier measurement
    // can affect it.
    montar(longo, nova, 60);
    QVERIFY(QTest::qWaitForWindowExposed(&nova));
    ::repartirLargura(&nova);
    QCOMPARE(larguras(mudada), larguras(nova));
    // Makes sure the longer text does change the split; otherwise the comparison above would pass
    // even with an outdated measurement.
    QVERIFY(larguras(nova) != antes);
    // Uma linha nova, mais larga ainda
    curto.appendRow({new QStandardItem(), new QStandardItem(), new QStandardItem(), new QStandardItem(QString(90, QLatin1Char('x')))});
    longo.appendRow({new QStandardItem(), new QStandardItem(), new QStandardItem(), new QStandardItem(QString(90, QLatin1Char('x')))});
    ::repartirLargura(&mudada);
    QTableView outra;
    QStandardItemModel maisLongo;
    montar(maisLongo, outra, 60);
    // Added before the split is requested, so the first explicit call already finds the 90 letter
    // row.
    maisLongo.appendRow({new QStandardItem(), new QStandardItem(), new QStandardItem(), new QStandardItem(QString(90, QLatin1Char('x')))});
    QVERIFY(QTest::qWaitForWindowExposed(&outra));
    ::repartirLargura(&outra);
    QCOMPARE(larguras(mudada), larguras(outra));
}

void TstMemoriaColunas::titulo()
{
    QWidget pai;
    // The label is a child of pai and is destroyed with it. The tags in the text must show
    // literally, hence the plain text format checked below.
    QLabel *l = criarTituloTela(QStringLiteral("<b>Pessoas</b>"), &pai);
    QCOMPARE(l->parent(), &pai);
    QCOMPARE(l->objectName(), QStringLiteral("tituloTela"));
    QCOMPARE(l->textFormat(), Qt::PlainText);
    QCOMPARE(l->text(), QStringLiteral("<b>Pessoas</b>"));
    QCOMPARE(l->alignment(), Qt::AlignCenter);
    QCOMPARE(l->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(l->styleSheet().contains(QLatin1String("font-size: 18px")));
}

// Creates the QApplication that the widgets need and runs the tests. The .moc include follows
// because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstMemoriaColunas)
#include "tst_memoriacolunas.moc"
