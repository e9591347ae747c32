/*
 * Checks a dialog that wraps a form widget: where its close button goes, when it may close, and
 * how it sizes and places itself on the screen. main describes an offscreen screen of fixed size
 * before starting Qt, and initTestCase confirms that size because the expected pixel values derive
 * from it. Tests of the dialog build a small form, hand it over, then read back layouts, geometry
 * or the number of close questions. Resizing after the dialog is shown arrives through the event
 * loop, so those tests wait for the change before comparing.
 */
#include "comuns/FichaDialog.h"
#include "comuns/TelaBase.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Ficha de teste: responde podeSair como mandarem e conta as perguntas.
class FichaTeste : public TelaBase
{
public:
    // With alturaConteudo at 0 there is no scroll area, and area and conteudo stay null. With
    // comBarra false barra stays null, and barraDeBotoes then tells the dialog that the form has
    // no button row.
    explicit FichaTeste(bool comBarra, int alturaConteudo = 0)
    {
        auto *coluna = new QVBoxLayout(this);
        if (alturaConteudo > 0) {
            area = new QScrollArea(this);
            area->setWidgetResizable(true);
            conteudo = new QWidget;
            auto *linhas = new QVBoxLayout(conteudo);
            auto *bloco = new QWidget(conteudo);
            bloco->setFixedHeight(alturaConteudo);
            linhas->addWidget(bloco);
            area->setWidget(conteudo);
            coluna->addWidget(area);
        }
        if (comBarra) {
            barra = new QHBoxLayout;
            barra->addWidget(new QPushButton("Alterar", this));
            barra->addWidget(new QPushButton("Salvar", this));
            // This spacing and the stretch after it are there to be dropped: fecharNaBarraDaFicha
            // expects the dialog to remove both and put its own stretches around the buttons.
            barra->addSpacing(12);
            barra->addStretch();
            coluna->addLayout(barra);
        }
    }

    bool podeSair() override
    {
        // Counted on refusals too, so a test can see that one attempt to close asks exactly once.
        ++perguntas;
        return deixar;
    }
    QHBoxLayout *barraDeBotoes() override { return barra; }

    // Needs a form built with alturaConteudo above 0, as conteudo is null otherwise. The blocks
    // are added without returning to the event loop, so the dialog meets them as one burst;
    // crescer(10, 30) adds 300 px plus the layout spacing.
    void crescer(int quantos, int altura)
    {
        for (int i = 0; i < quantos; ++i) {
            auto *b = new QWidget(conteudo);
            b->setFixedHeight(altura);
            conteudo->layout()->addWidget(b);
        }
    }

    bool deixar = true;
    int perguntas = 0;
    QHBoxLayout *barra = nullptr;
    QScrollArea *area = nullptr;
    QWidget *conteudo = nullptr;
};

// Height at which the content fits without vertical scrolling; the area must already hold a
// widget. Tests compare it with the viewport height to show that the dialog grew just enough and
// no further.
int alturaPrecisa(const QScrollArea *area)
{
    const QWidget *c = area->widget();
    return std::max(c->sizeHint().height(), c->minimumSizeHint().height());
}

// Counts the resize events of the object it is installed on and passes each event along, so that
// watching does not change how the dialog behaves.
class ContaRedimensoes : public QObject
{
public:
    int vezes = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            ++vezes;
        return QObject::eventFilter(o, e);
    }
};

// Must match the screen described in main. The centre is (639, 359), not (640, 360), because QRect
// counts its right and bottom edges as 1279 and 719. The 90% limit is 1152 × 648.
const QRect area(0, 0, 1280, 720);

} // namespace

// O diálogo de ficha numa tela de 1280 × 720.
class TstFichaDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fecharSozinhoADireita();
    void fecharNaBarraDaFicha();
    void soFechaQuandoAFichaDeixa();
    void tamanhoInicialNaTela();
    void dimensionarNaTela_data();
    void dimensionarNaTela();
    void larguraDoBotao();
    void primeiraVezCresceAteCaber();
    void primeiraVezParaEm90PorCento();
    void primeiraVezEncolheSoAAltura();
    void conteudoQueCresceComODialogoAberto();
};

// Qt Test runs this first and skips the remaining tests if it fails, so a wrong screen shows up
// here and not as a series of odd pixel differences.
void TstFichaDialog::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), area);
}

// A form without a button row gets one from the dialog, below the form: a stretch followed by the
// button, which ends up at the right with a fixed width of 170.
void TstFichaDialog::fecharSozinhoADireita()
{
    auto *ficha = new FichaTeste(false);
    FichaDialog dlg(nullptr, ficha, QSize(720, 600));
    // The dialog becomes the parent of the form, so the form dies with it and the tests do not
    // delete it.
    QCOMPARE(ficha->parentWidget(), &dlg);
    QPushButton *fechar = qobject_cast<QPushButton *>(Interacao::botao(&dlg, "Fechar"));
    QVERIFY(fechar);
    QCOMPARE(fechar->minimumWidth(), 170);
    QCOMPARE(fechar->maximumWidth(), 170);
    auto *coluna = qobject_cast<QVBoxLayout *>(dlg.layout());
    QCOMPARE(coluna->count(), 2);
    QCOMPARE(coluna->itemAt(0)->widget(), ficha);
    QCOMPARE(coluna->stretch(0), 1);
    auto *linha = qobject_cast<QHBoxLayout *>(coluna->itemAt(1)->layout());
    QVERIFY(linha);
    QCOMPARE(linha->count(), 2);
    QVERIFY(linha->itemAt(0)->spacerItem());
    QCOMPARE(linha->itemAt(1)->widget(), fechar);
}

// The form's row starts with four items: two buttons, a spacing and a stretch. Two are dropped and
// three are added, which makes five.
void TstFichaDialog::fecharNaBarraDaFicha()
{
    auto *ficha = new FichaTeste(true);
    FichaDialog dlg(nullptr, ficha, QSize(720, 600));
    QHBoxLayout *barra = ficha->barra;
    // Espaçamento e estica da ficha saem; fica estica, botões da ficha, "Fechar", estica.
    QCOMPARE(barra->count(), 5);
    QVERIFY(barra->itemAt(0)->spacerItem());
    QCOMPARE(qobject_cast<QPushButton *>(barra->itemAt(1)->widget())->text(), QString("Alterar"));
    QCOMPARE(qobject_cast<QPushButton *>(barra->itemAt(2)->widget())->text(), QString("Salvar"));
    auto *fechar = qobject_cast<QPushButton *>(barra->itemAt(3)->widget());
    QCOMPARE(fechar->text(), QString("Fechar"));
    QVERIFY(barra->itemAt(4)->spacerItem());
    QCOMPARE(fechar->width(), 120);
    QCOMPARE(fechar->minimumWidth(), 120);
    // With the button inside the form's own row, the dialog's column holds the form and nothing
    // else.
    QCOMPARE(qobject_cast<QVBoxLayout *>(dlg.layout())->count(), 1);
}

// The button, Escape and close() must each go through podeSair once: three refusals make 3
// questions, and the click that is accepted makes 4. A permitted close still ends with the result
// Rejected.
void TstFichaDialog::soFechaQuandoAFichaDeixa()
{
    auto *ficha = new FichaTeste(true);
    ficha->deixar = false;
    FichaDialog dlg(nullptr, ficha, QSize(720, 600));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Interacao::clicar(Interacao::botao(&dlg, "Fechar"));
    QVERIFY(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    dlg.close();
    QVERIFY(dlg.isVisible());
    QCOMPARE(ficha->perguntas, 3);

    ficha->deixar = true;
    Interacao::clicar(Interacao::botao(&dlg, "Fechar"));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(ficha->perguntas, 4);
}

// The wanted height of 720 is cut to 90% of the screen, 648, while the width of 900 is below its
// limit of 1152 and stays.
void TstFichaDialog::tamanhoInicialNaTela()
{
    FichaDialog dlg(nullptr, new FichaTeste(false), QSize(900, 720));
    QCOMPARE(dlg.size(), QSize(900, 648));
    QCOMPARE(dlg.minimumSize(), QSize(480, 360));
    // Centro da área (639, 359) menos meio tamanho.
    QCOMPARE(dlg.pos(), QPoint(189, 35));
}

// The position is the screen centre minus half the size in integer division: 801 × 401 gives 639 -
// 400 = 239 and 359 - 200 = 159. A minimum above the 90% limit is lowered to it as well, since Qt
// would otherwise hold the window at the larger minimum.
void TstFichaDialog::dimensionarNaTela_data()
{
    QTest::addColumn<QSize>("desejado");
    QTest::addColumn<QSize>("minimo");
    QTest::addColumn<QSize>("tamanho");
    QTest::addColumn<QSize>("minimoFinal");
    QTest::addColumn<QPoint>("posicao");
    QTest::newRow("cabe") << QSize(760, 460) << QSize(480, 360) << QSize(760, 460) << QSize(480, 360)
                          << QPoint(259, 129);
    QTest::newRow("grande demais") << QSize(1400, 900) << QSize(480, 360) << QSize(1152, 648) << QSize(480, 360)
                                   << QPoint(63, 35);
    QTest::newRow("mínimo grande demais") << QSize(1400, 900) << QSize(2000, 1000) << QSize(1152, 648)
                                          << QSize(1152, 648) << QPoint(63, 35);
    QTest::newRow("ímpar") << QSize(801, 401) << QSize(100, 100) << QSize(801, 401) << QSize(100, 100)
                           << QPoint(239, 159);
}

// The free function is called with a leading :: because this method has the same name and would
// hide it.
void TstFichaDialog::dimensionarNaTela()
{
    QFETCH(QSize, desejado);
    QFETCH(QSize, minimo);
    QFETCH(QSize, tamanho);
    QFETCH(QSize, minimoFinal);
    QFETCH(QPoint, posicao);
    QWidget pai;
    QDialog janela(&pai);
    ::dimensionarNaTela(&janela, desejado, minimo);
    QCOMPARE(janela.size(), tamanho);
    QCOMPARE(janela.minimumSize(), minimoFinal);
    QCOMPARE(janela.pos(), posicao);
}

// The width is the text width plus 36, with a floor of 120, so 84 px is the widest text that still
// gives 120.
void TstFichaDialog::larguraDoBotao()
{
    QPushButton curto("OK");
    ajustarLarguraDoBotao(&curto);
    QCOMPARE(curto.width(), 120);
    QCOMPARE(curto.maximumWidth(), 120);
    QPushButton longo("Gerar os recibos de todos os lançamentos do mês");
    const int texto = longo.fontMetrics().horizontalAdvance(longo.text());
    // Below 85 px the floor would apply and the comparison after it would no longer test the sum.
    QVERIFY(texto >= 85);
    ajustarLarguraDoBotao(&longo);
    QCOMPARE(longo.width(), texto + 36);
    // Na divisa: 84 px dá 120 e 85 px dá 121.
    QPushButton divisa;
    QString legenda;
    // Adds the narrow letter i until one more would reach 85 px, which keeps the caption just
    // under the edge whatever the font.
    while (divisa.fontMetrics().horizontalAdvance(legenda + "i") < 85)
        legenda += "i";
    divisa.setText(legenda);
    ajustarLarguraDoBotao(&divisa);
    QCOMPARE(divisa.width(), 120);
    // The loop above stopped because another i reaches 85 px, so this step crosses the edge. The
    // width is measured again because the font decides whether w is 85 or a little more.
    for (const char *letra : {"i", "l", "j", "t", "f", "r", "a", "e", "x"}) {
        const int w = divisa.fontMetrics().horizontalAdvance(legenda + letra);
        if (w >= 85) {
            divisa.setText(legenda + letra);
            ajustarLarguraDoBotao(&divisa);
            QCOMPARE(divisa.width(), w + 36);
            break;
        }
    }
}

void TstFichaDialog::primeiraVezCresceAteCaber()
{
    auto *ficha = new FichaTeste(true, 400);
    FichaDialog dlg(nullptr, ficha, QSize(800, 400));
    dlg.ajustarAoConteudo(true);
    dlg.vigiarConteudo();
    QCOMPARE(dlg.size(), QSize(800, 400)); // escondido: o ajuste espera a primeira aparição
    dlg.show();
    QVERIFY(Interacao::esperar([&] { return dlg.height() > 400; }));
    // Gives a later adjustment time to arrive, so the comparisons see the settled size and not a
    // passing one.
    QTest::qWait(50);
    QCOMPARE(ficha->area->viewport()->height(), alturaPrecisa(ficha->area));
    QCOMPARE(dlg.width(), 800);
    QVERIFY(area.contains(dlg.geometry()));
}

// Content of 2000 px cannot fit on the screen, so growth stops at 648 and the rest is left to
// scrolling.
void TstFichaDialog::primeiraVezParaEm90PorCento()
{
    auto *ficha = new FichaTeste(false, 2000);
    FichaDialog dlg(nullptr, ficha, QSize(800, 400));
    dlg.ajustarAoConteudo(true);
    dlg.show();
    QVERIFY(Interacao::esperar([&] { return dlg.height() > 400; }));
    QTest::qWait(50);
    QCOMPARE(dlg.height(), 648);
    QVERIFY(area.contains(dlg.geometry()));
}

// Content of 40 px needs less than the dialog's minimum height, so the height drops from 600 only
// as far as 360.
void TstFichaDialog::primeiraVezEncolheSoAAltura()
{
    auto *ficha = new FichaTeste(true, 40);
    FichaDialog dlg(nullptr, ficha, QSize(800, 600));
    dlg.ajustarAoConteudo(true);
    dlg.show();
    QVERIFY(Interacao::esperar([&] { return dlg.height() < 600; }));
    QTest::qWait(50);
    QCOMPARE(dlg.height(), 360);
    QCOMPARE(dlg.width(), 800);
}

// ajustarAoConteudo is not called here, so the growth comes from vigiarConteudo alone. A whole
// burst of new blocks must lead to a single resize, not one per block.
void TstFichaDialog::conteudoQueCresceComODialogoAberto()
{
    auto *ficha = new FichaTeste(true, 100);
    FichaDialog dlg(nullptr, ficha, QSize(800, 420));
    dlg.vigiarConteudo();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::qWait(50);
    ContaRedimensoes conta;
    // Installed once the window has settled, so that the resizes of the first appearance are not
    // counted.
    dlg.installEventFilter(&conta);
    const int antes = dlg.height();
    ficha->crescer(10, 30);
    QVERIFY(Interacao::esperar([&] { return dlg.height() > antes; }));
    QTest::qWait(100);
    QCOMPARE(conta.vezes, 1);
    QCOMPARE(ficha->area->viewport()->height(), alturaPrecisa(ficha->area));
    // Mais uma rajada: cresce até os 90% e continua dentro da área.
    ficha->crescer(20, 30);
    // Twenty more blocks need at least 600 px, more than is left below the limit of 648.
    QVERIFY(Interacao::esperar([&] { return conta.vezes == 2; }));
    QTest::qWait(100);
    QCOMPARE(conta.vezes, 2);
    QCOMPARE(dlg.height(), 648);
    QVERIFY(area.contains(dlg.geometry()));
    QCOMPARE(dlg.width(), 800);
}

// QApplication picks its platform while it is constructed, so the file and the environment
// variable must be ready before that. The process id in the file name keeps parallel runs apart,
// and a file that cannot be opened ends the program with 2.
int main(int argc, char *argv[])
{
    // Uma tela offscreen de 1280 × 720 para as contas de 90%.
    const QString config = QDir::temp().filePath(QStringLiteral("tarvelo-tela-%1.json").arg(QCoreApplication::applicationPid()));
    QFile arquivo(config);
    if (!arquivo.open(QIODevice::WriteOnly))
        return 2;
    arquivo.write(R"({"screens":[{"name":"Tela","x":0,"y":0,"width":1280,"height":720,)"
                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    arquivo.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    // Declared outside the block below, whose end destroys the application before its
    // configuration file is removed.
    int r = 0;
    {
        QApplication app(argc, argv);
        TstFichaDialog teste;
        r = QTest::qExec(&teste, argc, argv);
    }
    QFile::remove(config);
    return r;
}

#include "tst_fichadialog.moc"
