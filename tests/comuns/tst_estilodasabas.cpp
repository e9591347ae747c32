#include "comuns/EstiloDasAbas.h"
#include "comuns/Tema.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

// O painel das abas na cor da janela (o Fusion o clareia um pouco): o texto desabilitado das fichas (as caixas de marcar travadas)
// fica no fundo para o qual as cores do tema foram pensadas, em todos os temas.
class TstEstiloDasAbas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new EstiloDasAbas(QStyleFactory::create(QStringLiteral("Fusion")))); }
    void cleanup() { Tema::aplicarNaAplicacao(Tema::temaPadrao()); }
    void painelNaCorDaJanela_data();
    void painelNaCorDaJanela();
};

namespace {
bool perto(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
}
} // namespace

void TstEstiloDasAbas::painelNaCorDaJanela_data()
{
    QTest::addColumn<QString>("tema");
    for (const QString &t : Tema::nomesTemas())
        QTest::newRow(qPrintable(t)) << t;
}

void TstEstiloDasAbas::painelNaCorDaJanela()
{
    QFETCH(QString, tema);
    Tema::aplicarNaAplicacao(tema);
    const QPalette p = QApplication::palette();

    QTabWidget abas;
    auto *pagina = new QWidget;
    auto *lay = new QVBoxLayout(pagina);
    auto *caixa = new QCheckBox(QStringLiteral("por e-mail"), pagina);
    caixa->setEnabled(false);
    lay->addWidget(caixa);
    lay->addStretch();
    abas.addTab(pagina, QStringLiteral("Dados"));
    abas.addTab(new QWidget, QStringLiteral("Papéis"));
    abas.resize(400, 240);
    abas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&abas));

    const QImage imagem = abas.grab().toImage();
    // Um ponto do painel longe da caixa e da borda, e o meio da aba escolhida
    const QPoint noPainel = pagina->mapTo(&abas, QPoint(pagina->width() - 20, pagina->height() - 20));
    const QColor painel = imagem.pixelColor(noPainel);
    QVERIFY2(perto(painel, p.color(QPalette::Window)),
             qPrintable(QStringLiteral("painel %1, janela %2").arg(painel.name(), p.color(QPalette::Window).name())));
    const QRect aba = abas.tabBar()->tabRect(0);
    const QColor escolhida = imagem.pixelColor(abas.tabBar()->mapTo(&abas, QPoint(aba.left() + 4, aba.center().y())));
    QVERIFY2(perto(escolhida, painel), qPrintable(escolhida.name() + QStringLiteral(" no painel ") + painel.name()));
    // O texto de todos os dias e o desabilitado leem-se melhor ali que na cor dos botões
    const QColor desabilitado = p.color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(Tema::contraste(p.color(QPalette::WindowText), painel) >= 4.5);
    QVERIFY(Tema::contraste(desabilitado, painel) >= Tema::contraste(desabilitado, p.color(QPalette::Button)));
}

QTEST_MAIN(TstEstiloDasAbas)
#include "tst_estilodasabas.moc"
