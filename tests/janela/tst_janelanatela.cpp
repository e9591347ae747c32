#include "BancoTeste.h"
#include "Interacao.h"
#include "janela/TelaOffscreen.h"

#include "banco/CfgApp.h"
#include "cadastro/MeuCadastroView.h"
#include "comuns/Tema.h"
#include "janela/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// As legendas do menu que abrem tela (Sair fecha a janela)
const QStringList &legendas()
{
    static const QStringList lista = {
        QStringLiteral("Início"),       QStringLiteral("Imóveis"),           QStringLiteral("Pessoas"),
        QStringLiteral("Contratos"),    QStringLiteral("Lançamentos do mês"), QStringLiteral("Cobranças"),
        QStringLiteral("Repasses"),     QStringLiteral("Financeiro"),         QStringLiteral("Interessados"),
        QStringLiteral("Vendas"),       QStringLiteral("Chamados"),           QStringLiteral("Anúncios"),
        QStringLiteral("Nota fiscal"),  QStringLiteral("Documentos"),         QStringLiteral("Informe para o IR"),
        QStringLiteral("Configurações")};
    return lista;
}

QScrollArea *areaMenu(MainWindow *janela) { return janela->findChild<QScrollArea *>(QStringLiteral("areaMenu")); }

// Os botões do menu à vista (entradas, cabeçalhos e assuntos)
QList<QAbstractButton *> botoesDoMenu(MainWindow *janela)
{
    QList<QAbstractButton *> lista;
    for (QAbstractButton *b : areaMenu(janela)->widget()->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty())
            lista.append(b);
    return lista;
}

// Largura da legenda como o botão a desenha: em negrito (peso 600) quando marcado
int larguraDaLegenda(QAbstractButton *b)
{
    QFont fonte = b->font();
    if (b->isChecked())
        fonte.setWeight(QFont::Bold);
    return QFontMetrics(fonte).horizontalAdvance(b->text());
}

// O que o botão do menu lateral ocupa além da legenda: recuos da folha de estilo, ícone e o vão
int foraDaLegenda(QAbstractButton *b)
{
    const bool assunto = b->styleSheet().contains(QStringLiteral("padding: 5px 10px 5px 30px"));
    return (assunto ? 30 : 10) + 10 + b->iconSize().width() + 4;
}

void esperarMenu()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

// A janela de verdade numa tela de 1366 × 768 com um painel de 28 px: área livre de 1366 × 740.
class TstJanelaNaTela : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup()
    {
        m_janela.reset();
        esperarMenu();
        m_banco.reset();
    }

    void janelaCabeNaAreaLivre();
    void trocaDoMenuMantemAJanela_data();
    void trocaDoMenuMantemAJanela();
    void cadaTelaCabeNaJanela_data();
    void cadaTelaCabeNaJanela();
    void telaQuePedeDemaisNaoTiraDeMaximizada();
    void retanguloNaTela_data();
    void retanguloNaTela();
    void menuDeCimaOuDeBaixo_data();
    void menuDeCimaOuDeBaixo();
    void menuDeCimaCabeNaLargura_data();
    void menuDeCimaCabeNaLargura();
    void menuLateral_data();
    void menuLateral();
    void iconesVisiveisNoTemaEscuro();
    void nomeDoTemaNaoCobreAPasta();

private:
    MainWindow *abrirJanela(const QString &posicao)
    {
        CfgApp::salvar(QStringLiteral("menu_posicao"), posicao);
        m_janela = std::make_unique<MainWindow>();
        m_janela->show();
        esperarMenu();
        return m_janela.get();
    }

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<MainWindow> m_janela;
};

void TstJanelaNaTela::janelaCabeNaAreaLivre()
{
    MainWindow *janela = abrirJanela(QStringLiteral("direita"));
    const QRect livre = janela->screen()->availableGeometry();
    QCOMPARE(livre.size(), QSize(1366, 740));
    // A largura de partida cabe; a altura fica na da área livre
    QCOMPARE(janela->width(), 1200);
    QCOMPARE(janela->frameGeometry().height(), livre.height());
    QVERIFY(livre.contains(janela->frameGeometry()));
    QStatusBar *barra = janela->statusBar();
    QVERIFY(barra->isVisible());
    const QRect naTela(barra->mapToGlobal(QPoint(0, 0)), barra->size());
    QVERIFY2(livre.contains(naTela), qPrintable(QStringLiteral("barra de status em %1,%2 %3×%4")
                                                    .arg(naTela.x())
                                                    .arg(naTela.y())
                                                    .arg(naTela.width())
                                                    .arg(naTela.height())));
}

void TstJanelaNaTela::trocaDoMenuMantemAJanela_data()
{
    QTest::addColumn<QString>("posicao");
    QTest::addColumn<int>("passos"); // setas para baixo desde "À direita" na caixa "Menu:"
    QTest::addColumn<bool>("maximizada");
    QTest::newRow("em cima, maximizada") << "cima" << 2 << true;
    QTest::newRow("embaixo, maximizada") << "baixo" << 3 << true;
    QTest::newRow("em cima") << "cima" << 2 << false;
    QTest::newRow("embaixo") << "baixo" << 3 << false;
    QTest::newRow("à esquerda, maximizada") << "esquerda" << 1 << true;
}

// Trocar a posição do menu com o programa aberto (Configurações → Aparência, pelo teclado como o usuário faz): a
// janela continua no estado em que estava (maximizada ou não), inteira na área livre, com o mínimo dentro dela; a
// página das Configurações com o Salvar à vista e o menu inteiro dentro da janela
void TstJanelaNaTela::trocaDoMenuMantemAJanela()
{
    QFETCH(QString, posicao);
    QFETCH(int, passos);
    QFETCH(bool, maximizada);
    MainWindow *janela = abrirJanela(QStringLiteral("direita"));
    const QRect livre = janela->screen()->availableGeometry();
    if (maximizada) {
        janela->showMaximized();
        esperarMenu();
        QVERIFY(janela->isMaximized());
    }
    const QSize antes = janela->frameGeometry().size();
    janela->abrirAssuntoConfig(QStringLiteral("Aparência"));
    esperarMenu();
    auto *cfg = qobject_cast<MeuCadastroView *>(janela->telaAtual());
    QVERIFY(cfg);
    auto *caixa = cfg->findChild<QComboBox *>(QStringLiteral("campoPosicaoMenu"));
    QVERIFY(caixa && caixa->isVisible());
    caixa->setFocus();
    for (int i = 0; i < passos; ++i) {
        QTest::keyClick(caixa, Qt::Key_Down);
        esperarMenu();
    }
    esperarMenu();
    QCOMPARE(janela->posicaoMenu(), posicao);

    QCOMPARE(janela->isMaximized(), maximizada);
    QCOMPARE(janela->frameGeometry().size(), antes);
    QVERIFY2(livre.contains(janela->frameGeometry()),
             qPrintable(QStringLiteral("janela em %1,%2 %3×%4")
                            .arg(janela->frameGeometry().x())
                            .arg(janela->frameGeometry().y())
                            .arg(janela->frameGeometry().width())
                            .arg(janela->frameGeometry().height())));
    const QSize minimo = janela->minimumSizeHint().expandedTo(janela->minimumSize());
    QVERIFY2(minimo.width() <= livre.width() && minimo.height() <= livre.height(),
             qPrintable(QStringLiteral("mínimo %1×%2").arg(minimo.width()).arg(minimo.height())));
    // O que o usuário precisa ver: o menu inteiro, a página com o Salvar e a barra de status, dentro da janela
    const QRect dentro = janela->rect();
    const auto naJanela = [janela](QWidget *w) { return QRect(w->mapTo(janela, QPoint(0, 0)), w->size()); };
    QVERIFY(dentro.contains(naJanela(areaMenu(janela))));
    QVERIFY(dentro.contains(naJanela(janela->statusBar())));
    QAbstractButton *salvar = Interacao::botao(cfg, QStringLiteral("Salvar"), true);
    QVERIFY(salvar);
    QVERIFY2(dentro.contains(naJanela(salvar)), qPrintable(QStringLiteral("Salvar em y=%1").arg(naJanela(salvar).y())));
    QVERIFY2(cfg->height() >= 300, qPrintable(QStringLiteral("página de %1 px").arg(cfg->height())));
    QVERIFY(caixa->isVisible());
}

void TstJanelaNaTela::cadaTelaCabeNaJanela_data()
{
    QTest::addColumn<QString>("posicao");
    for (const char *p : {"direita", "esquerda", "cima", "baixo"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

// Nenhuma tela, em nenhuma posição do menu, pede mais do que a janela maximizada numa tela de 1366 × 740 tem: a
// janela não sai de maximizada nem cresce, e cada tela cabe inteira na área do conteúdo
void TstJanelaNaTela::cadaTelaCabeNaJanela()
{
    QFETCH(QString, posicao);
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (tipo, nome, ativo) VALUES ('condominio', 'Jardim', 1)")));
    MainWindow *janela = abrirJanela(posicao);
    janela->showMaximized();
    esperarMenu();
    const QSize maximizada = janela->size();
    const QRect livre = janela->screen()->availableGeometry();
    auto *conteudo = janela->findChild<QFrame *>(QStringLiteral("areaConteudo"));
    QStringList todas = legendas();
    todas << QStringLiteral("Condomínio");
    for (const QString &legenda : std::as_const(todas)) {
        janela->abrirTela(legenda);
        esperarMenu();
        QCOMPARE(janela->nomeTelaAtual(), legenda);
        QVERIFY2(janela->isMaximized(), qPrintable(legenda));
        QCOMPARE(janela->size(), maximizada);
        QVERIFY(livre.contains(janela->frameGeometry()));
        QWidget *tela = janela->telaAtual() ? static_cast<QWidget *>(janela->telaAtual()) : nullptr;
        if (!tela)
            continue;
        const QSize pede = tela->minimumSizeHint().expandedTo(tela->minimumSize());
        QVERIFY2(pede.width() <= conteudo->width() && pede.height() <= conteudo->height(),
                 qPrintable(QStringLiteral("%1 pede %2×%3 numa área de %4×%5")
                                .arg(legenda)
                                .arg(pede.width())
                                .arg(pede.height())
                                .arg(conteudo->width())
                                .arg(conteudo->height())));
    }
}

// Uma tela que pede mais altura do que a tela do computador tem: a janela maximizada fica como está, o mínimo dela
// não passa da área livre, e de volta ao tamanho normal ela continua inteira à vista
void TstJanelaNaTela::telaQuePedeDemaisNaoTiraDeMaximizada()
{
    MainWindow *janela = abrirJanela(QStringLiteral("cima"));
    const QRect livre = janela->screen()->availableGeometry();
    janela->showMaximized();
    esperarMenu();
    const QSize maximizada = janela->size();
    auto *grande = new QWidget;
    grande->setMinimumSize(900, 2000);
    janela->exibirNaAreaConteudo(grande);
    esperarMenu();
    QVERIFY(janela->isMaximized());
    QCOMPARE(janela->size(), maximizada);
    QVERIFY2(janela->minimumSize().height() <= livre.height(), qPrintable(QString::number(janela->minimumSize().height())));
    janela->showNormal();
    esperarMenu();
    QVERIFY(!janela->isMaximized());
    QVERIFY2(livre.contains(janela->frameGeometry()),
             qPrintable(QStringLiteral("%1×%2").arg(janela->frameGeometry().width()).arg(janela->frameGeometry().height())));
}

void TstJanelaNaTela::retanguloNaTela_data()
{
    QTest::addColumn<QRect>("livre");
    QTest::addColumn<QRect>("janela");
    QTest::addColumn<QMargins>("moldura");
    QTest::addColumn<QSize>("minimo");
    QTest::addColumn<QRect>("esperado");
    const QRect tela(0, 0, 1366, 768);
    // 1200 × 760 sob um título de 20 px numa tela de 768: a moldura passaria 13 px da borda de baixo
    QTest::newRow("título de 20 px") << tela << QRect(83, 24, 1200, 760) << QMargins(1, 20, 1, 1) << QSize(480, 360)
                                     << QRect(83, 20, 1200, 747);
    QTest::newRow("já cabe") << tela << QRect(100, 50, 1000, 600) << QMargins(1, 20, 1, 1) << QSize(480, 360)
                             << QRect(100, 50, 1000, 600);
    QTest::newRow("antes da moldura") << tela << QRect(83, 4, 1200, 760) << QMargins() << QSize(480, 360)
                                      << QRect(83, 4, 1200, 760);
    QTest::newRow("painel embaixo, passando da direita")
        << QRect(0, 0, 1366, 740) << QRect(300, 10, 1200, 760) << QMargins(2, 2, 2, 2) << QSize(480, 360)
        << QRect(164, 2, 1200, 736);
    QTest::newRow("painel em cima") << QRect(0, 32, 1366, 736) << QRect(50, 0, 800, 600) << QMargins() << QSize(480, 360)
                                    << QRect(50, 32, 800, 600);
    QTest::newRow("o mínimo vale") << QRect(0, 0, 1024, 600) << QRect(0, 0, 1200, 760) << QMargins() << QSize(800, 650)
                                   << QRect(0, 0, 1024, 650);
}

// A conta do ajuste à tela com a moldura que o gerenciador de janelas pôs
void TstJanelaNaTela::retanguloNaTela()
{
    QFETCH(QRect, livre);
    QFETCH(QRect, janela);
    QFETCH(QMargins, moldura);
    QFETCH(QSize, minimo);
    QFETCH(QRect, esperado);
    QCOMPARE(MainWindow::retanguloNaTela(livre, janela, moldura, minimo), esperado);
}

void TstJanelaNaTela::menuDeCimaOuDeBaixo_data()
{
    QTest::addColumn<QString>("posicao");
    QTest::newRow("em cima") << "cima";
    QTest::newRow("embaixo") << "baixo";
}

void TstJanelaNaTela::menuDeCimaOuDeBaixo()
{
    QFETCH(QString, posicao);
    MainWindow *janela = abrirJanela(posicao);
    janela->resize(1366, 740);
    esperarMenu();
    QScrollArea *area = areaMenu(janela);
    QWidget *vista = area->viewport();
    // A barra de rolagem fica fora dos botões, na altura que o menu reserva para ela
    QVERIFY2(area->widget()->height() <= vista->height(),
             qPrintable(QStringLiteral("%1 em %2").arg(area->widget()->height()).arg(vista->height())));

    for (const QString &legenda : legendas()) {
        janela->abrirTela(legenda);
        esperarMenu();
        QCOMPARE(janela->nomeTelaAtual(), legenda);
        // Cada legenda inteira, também a marcada (em negrito); a marcada à vista sem rolar à mão
        for (QAbstractButton *b : botoesDoMenu(janela)) {
            const int recuo = qobject_cast<QToolButton *>(b) && b->isCheckable() ? 12 : 8;
            QVERIFY2(larguraDaLegenda(b) + recuo <= b->width(),
                     qPrintable(QStringLiteral("\"%1\" %2 px em %3").arg(b->text()).arg(larguraDaLegenda(b)).arg(b->width())));
            if (b->isChecked()) {
                const QRect r(b->mapTo(vista, QPoint(0, 0)), b->size());
                QVERIFY2(vista->rect().contains(r), qPrintable(legenda));
            }
        }
    }
    // Todas as entradas se alcançam: rolando até cada uma, ela fica inteira à vista
    for (QAbstractButton *b : botoesDoMenu(janela)) {
        area->ensureWidgetVisible(b, 0, 0);
        const QRect r(b->mapTo(vista, QPoint(0, 0)), b->size());
        QVERIFY2(vista->rect().contains(r), qPrintable(b->text()));
    }
    // A roda do mouse rola o menu para o lado
    QScrollBar *barra = area->horizontalScrollBar();
    if (barra->maximum() > 0) {
        barra->setValue(0);
        QWheelEvent roda(QPointF(10, 10), vista->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista, &roda);
        QVERIFY(barra->value() > 0);
    }
}

void TstJanelaNaTela::menuDeCimaCabeNaLargura_data()
{
    QTest::addColumn<QString>("posicao");
    QTest::addColumn<QString>("tema");
    QTest::newRow("em cima") << "cima" << "verde_agua";
    QTest::newRow("embaixo") << "baixo" << "verde_agua";
    QTest::newRow("em cima, letra de gibi") << "cima" << "gibi";
    QTest::newRow("embaixo, letra de terminal") << "baixo" << "terminal";
}

// Em cima ou embaixo, numa janela de 1366 px, o menu inteiro à vista sem rolar, cada legenda e cada
// cabeçalho de seção inteiros; lido o lugar de cada entrada uma vez, o clique em cada lugar abre a entrada
// que estava lá (marcar uma não tira as outras do lugar), e o cabeçalho clicado fica sob o ponteiro
void TstJanelaNaTela::menuDeCimaCabeNaLargura()
{
    QFETCH(QString, posicao);
    QFETCH(QString, tema);
    // Com um condomínio ativo, todas as entradas
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (tipo, nome, ativo) VALUES ('condominio', 'Jardim', 1)")));
    QVERIFY(CfgApp::salvarTema(tema));
    MainWindow *janela = abrirJanela(posicao);
    janela->resize(1366, 740);
    esperarMenu();
    QCOMPARE(janela->width(), 1366);
    QScrollArea *area = areaMenu(janela);
    QWidget *vista = area->viewport();
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY2(area->widget()->width() <= vista->width() && area->widget()->height() <= vista->height(),
             qPrintable(QStringLiteral("menu de %1 × %2 numa vista de %3 × %4")
                            .arg(area->widget()->width())
                            .arg(area->widget()->height())
                            .arg(vista->width())
                            .arg(vista->height())));

    QStringList todas = legendas();
    todas.insert(todas.indexOf(QStringLiteral("Nota fiscal")), QStringLiteral("Condomínio"));
    QList<QPair<QString, QPoint>> lugares;
    QHash<QString, QAbstractButton *> cabecalhos;
    for (QAbstractButton *b : botoesDoMenu(janela)) {
        const QRect r(b->mapTo(vista, QPoint(0, 0)), b->size());
        QVERIFY2(vista->rect().contains(r), qPrintable(QStringLiteral("\"%1\" fora da vista").arg(b->text())));
        // A legenda inteira, também em negrito (como fica marcada)
        QFont negrito = b->font();
        negrito.setWeight(QFont::Bold);
        const int largura = QFontMetrics(negrito).horizontalAdvance(b->text());
        QVERIFY2(largura + 8 <= b->width(),
                 qPrintable(QStringLiteral("\"%1\" %2 px num botão de %3").arg(b->text()).arg(largura).arg(b->width())));
        if (!b->isCheckable() && b->text().startsWith(QStringLiteral("▾ ")))
            cabecalhos.insert(b->text().mid(2), b);
    }
    QCOMPARE(cabecalhos.size(), 3);
    for (const QString &legenda : std::as_const(todas)) {
        QAbstractButton *b = nullptr;
        for (QAbstractButton *c : botoesDoMenu(janela))
            if (c->toolTip().startsWith(QStringLiteral("<b>") + legenda.toHtmlEscaped() + QStringLiteral("</b>")))
                b = c;
        QVERIFY2(b, qPrintable(legenda));
        lugares.append({legenda, b->mapTo(janela, b->rect().center())});
    }
    for (const auto &[legenda, ponto] : std::as_const(lugares)) {
        auto *sob = qobject_cast<QAbstractButton *>(janela->childAt(ponto));
        QVERIFY2(sob, qPrintable(legenda));
        QTest::mouseClick(sob, Qt::LeftButton, Qt::NoModifier, sob->mapFrom(janela, ponto));
        esperarMenu();
        QCOMPARE(janela->nomeTelaAtual(), legenda);
        QCOMPARE(janela->width(), 1366);
    }
    // Fechar e abrir uma seção: o cabeçalho fica onde estava, e o que vem antes dele também
    for (const QString &secao : {QStringLiteral("Dia a dia"), QStringLiteral("Cadastros")}) {
        QAbstractButton *cabecalho = cabecalhos.value(secao);
        const QPoint ponto = cabecalho->mapTo(janela, cabecalho->rect().center());
        QTest::mouseClick(cabecalho, Qt::LeftButton);
        esperarMenu();
        QCOMPARE(cabecalho->text(), QStringLiteral("▸ ") + secao);
        QCOMPARE(janela->childAt(ponto), static_cast<QWidget *>(cabecalho));
        QTest::mouseClick(cabecalho, Qt::LeftButton);
        esperarMenu();
        QCOMPARE(cabecalho->text(), QStringLiteral("▾ ") + secao);
        QCOMPARE(janela->childAt(ponto), static_cast<QWidget *>(cabecalho));
    }
}

void TstJanelaNaTela::menuLateral_data()
{
    QTest::addColumn<QString>("posicao");
    QTest::newRow("à direita") << "direita";
    QTest::newRow("à esquerda") << "esquerda";
}

void TstJanelaNaTela::menuLateral()
{
    QFETCH(QString, posicao);
    MainWindow *janela = abrirJanela(posicao);
    QScrollArea *area = areaMenu(janela);
    QWidget *vista = area->viewport();

    auto conferir = [&](const QString &onde) {
        esperarMenu();
        // O menu não fica mais largo que a área: o destaque não passa sob a barra de rolagem
        QVERIFY2(area->widget()->width() <= vista->width(), qPrintable(onde));
        QVERIFY(area->horizontalScrollBar()->maximum() == 0);
        for (QAbstractButton *b : botoesDoMenu(janela)) {
            const QRect r(b->mapTo(vista, QPoint(0, 0)), b->size());
            // A legenda inteira dentro do botão (o recuo da direita corta o texto), e o botão à vista
            const int precisa = foraDaLegenda(b) + larguraDaLegenda(b);
            QVERIFY2(precisa <= b->width() && r.right() < vista->width(),
                     qPrintable(QStringLiteral("%1: \"%2\" pede %3 num botão de %4 que termina em %5 de %6")
                                    .arg(onde, b->text())
                                    .arg(precisa)
                                    .arg(b->width())
                                    .arg(r.right())
                                    .arg(vista->width())));
            if (b->isChecked())
                QVERIFY2(vista->rect().contains(r), qPrintable(onde + QStringLiteral(": ") + b->text()));
        }
    };
    for (const QString &legenda : legendas()) {
        if (legenda == QLatin1String("Configurações"))
            continue;
        janela->abrirTela(legenda);
        conferir(legenda);
    }
    for (const auto &assunto : MeuCadastroView::assuntos()) {
        janela->abrirAssuntoConfig(assunto.second);
        QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Configurações"));
        conferir(assunto.second);
    }
}

void TstJanelaNaTela::iconesVisiveisNoTemaEscuro()
{
    CfgApp::salvarTema(QStringLiteral("grafite"));
    MainWindow *janela = abrirJanela(QStringLiteral("direita"));
    janela->abrirAssuntoConfig(QStringLiteral("Assinatura digital"));
    esperarMenu();
    const QColor fundo = QApplication::palette().color(QPalette::Window);
    for (QAbstractButton *b : botoesDoMenu(janela)) {
        if (b->icon().isNull())
            continue;
        // Algum ponto do ícone se destaca do fundo do menu (o ✍ da fonte de texto vinha preto)
        const QImage imagem = b->icon().pixmap(b->iconSize()).toImage();
        double melhor = 1;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                if (c.alpha() > 200)
                    melhor = qMax(melhor, Tema::contraste(c, fundo));
            }
        QVERIFY2(melhor >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(b->text()).arg(melhor)));
    }
}

// O nome do tema na barra de status nunca fica sobre o rótulo da pasta de dados: o rótulo sai enquanto a
// mensagem está à vista (também quando ela chega com a janela ainda escondida) e volta depois
void TstJanelaNaTela::nomeDoTemaNaoCobreAPasta()
{
    m_janela = std::make_unique<MainWindow>();
    MainWindow *janela = m_janela.get();
    auto *pasta = janela->findChild<QLabel *>(QStringLiteral("rotuloPastaDeDados"));
    QVERIFY(pasta);
    const auto sobrepoe = [&]() {
        return !janela->statusBar()->currentMessage().isEmpty() && pasta->isVisible();
    };
    janela->alternarTema();
    janela->show();
    esperarMenu();
    QVERIFY(!janela->statusBar()->currentMessage().isEmpty());
    QVERIFY2(!sobrepoe(), "a mensagem do tema e o rótulo da pasta à vista juntos");
    janela->statusBar()->clearMessage();
    esperarMenu();
    QVERIFY(pasta->isVisible());
    janela->alternarTema();
    esperarMenu();
    QVERIFY(!sobrepoe());
    janela->statusBar()->clearMessage();
    esperarMenu();
    QVERIFY(pasta->isVisible());
}

int main(int argc, char *argv[]) { return rodarNaTela<TstJanelaNaTela>(argc, argv, 1366, 740); }

#include "tst_janelanatela.moc"
