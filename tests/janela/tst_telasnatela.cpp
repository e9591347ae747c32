#include "BancoTeste.h"
#include "janela/TelaOffscreen.h"

#include "banco/CfgApp.h"
#include "cadastro/InicioView.h"
#include "cadastro/MeuCadastroView.h"
#include "janela/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// As legendas do menu que abrem tela, na ordem do menu ("Sair" fecha a janela)
const QStringList &legendas()
{
    static const QStringList lista = {
        QStringLiteral("Início"),       QStringLiteral("Imóveis"),           QStringLiteral("Pessoas"),
        QStringLiteral("Contratos"),    QStringLiteral("Lançamentos do mês"), QStringLiteral("Cobranças"),
        QStringLiteral("Repasses"),     QStringLiteral("Financeiro"),         QStringLiteral("Interessados"),
        QStringLiteral("Vendas"),       QStringLiteral("Chamados"),           QStringLiteral("Anúncios"),
        QStringLiteral("Condomínio"),   QStringLiteral("Nota fiscal"),        QStringLiteral("Documentos"),
        QStringLiteral("Informe para o IR"), QStringLiteral("Configurações")};
    return lista;
}

void esperarTelas()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QApplication::processEvents();
}

QScrollArea *areaMenu(MainWindow *janela) { return janela->findChild<QScrollArea *>(QStringLiteral("areaMenu")); }

// A entrada do menu com a legenda (a de "Configurações" no menu lateral leva a seta dos assuntos)
QAbstractButton *entrada(MainWindow *janela, const QString &legenda)
{
    for (QAbstractButton *b : areaMenu(janela)->widget()->findChildren<QAbstractButton *>()) {
        const QString texto = b->text();
        if (texto == legenda || texto == legenda + QStringLiteral("  ▸") || texto == legenda + QStringLiteral("  ▾"))
            return b;
        // No menu de cima ou de baixo algumas legendas são curtas; a dica leva a inteira
        if (b->toolTip().startsWith(QStringLiteral("<b>") + legenda.toHtmlEscaped() + QStringLiteral("</b>")))
            return b;
    }
    return nullptr;
}

// Clica como o usuário: rola o menu até a entrada e aperta no meio dela
void clicarNoMenu(MainWindow *janela, QAbstractButton *b)
{
    areaMenu(janela)->ensureWidgetVisible(b, 0, 0);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    esperarTelas();
}

// Uma imobiliária com de tudo um pouco: cada cartão do Início com o seu texto mais comprido
void preencherImobiliaria()
{
    const QString ontem = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const QString amanha = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, ativo) VALUES (1, 'Maria Aparecida dos Santos', 1), "
                                            "(2, 'Construtora Horizonte Azul Empreendimentos Imobiliários Ltda', 1)")));
    QVERIFY(BancoTeste::exec(
        QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (1, 'condominio', 'Condomínio Residencial Jardim das "
                       "Acácias', 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, ativo) VALUES (1, 1, 1), (2, 1, 1), (3, 0, 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, valor, vencimento, "
                                            "situacao) VALUES (?, 1, 1, 123456.78, ?, 'aberto'), (?, 2, 2, 9876.54, ?, 'aberto')"),
                             {mes, ontem, mes, ontem}));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (descricao, vencimento, valor) VALUES "
                                            "('Conta de luz do escritório', ?, 345.67), ('Manutenção', ?, 1234.56)"),
                             {ontem, amanha}));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO chamados (id_imovel, prioridade, situacao, descricao) VALUES "
                                            "(1, 'urgente', 'aberto', 'Vazamento'), (2, 'normal', 'agendado', 'Pintura')")));
}

} // namespace

// Cada tela da janela principal numa tela de 1366 × 768, com a janela maximizada: nenhuma pede
// mais que a tela tem, antes e depois do cadastro da imobiliária.
class TstTelasNaTela : public QObject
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
        esperarTelas();
        m_banco.reset();
    }

    void cadaTelaCabe_data();
    void cadaTelaCabe();
    void menuNumaLetraSo();
    void cliqueNoMenuFicaSobOPonteiro_data();
    void cliqueNoMenuFicaSobOPonteiro();

private:
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<MainWindow> m_janela;
};

void TstTelasNaTela::cadaTelaCabe_data()
{
    QTest::addColumn<bool>("cadastrada");
    QTest::addColumn<QString>("posicao");
    QTest::newRow("primeira entrada, menu à direita") << false << "direita";
    QTest::newRow("imobiliária cadastrada, menu à direita") << true << "direita";
    QTest::newRow("primeira entrada, menu em cima") << false << "cima";
    QTest::newRow("imobiliária cadastrada, menu embaixo") << true << "baixo";
}

void TstTelasNaTela::cadaTelaCabe()
{
    QFETCH(bool, cadastrada);
    QFETCH(QString, posicao);
    preencherImobiliaria();
    if (cadastrada)
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imobiliária Bom Lar')")));
    QVERIFY(CfgApp::salvar(QStringLiteral("menu_posicao"), posicao));

    m_janela = std::make_unique<MainWindow>();
    MainWindow *janela = m_janela.get();
    janela->showMaximized();
    esperarTelas();
    const QRect livre = janela->screen()->availableGeometry();
    QCOMPARE(livre.size(), QSize(1366, 768));

    auto conferir = [&](const QString &onde) {
        // O que a janela pede (a tela, o menu e a barra de status), com a moldura, cabe na tela
        const QSize moldura = janela->frameGeometry().size() - janela->geometry().size();
        const QSize pede = janela->minimumSizeHint().expandedTo(janela->minimumSize()) + moldura;
        QVERIFY2(pede.width() <= livre.width() && pede.height() <= livre.height(),
                 qPrintable(QStringLiteral("%1 pede %2 × %3").arg(onde).arg(pede.width()).arg(pede.height())));
        QVERIFY2(janela->isMaximized(), qPrintable(onde + QStringLiteral(": a janela deixou de estar maximizada")));
        QVERIFY2(livre.contains(janela->frameGeometry()),
                 qPrintable(QStringLiteral("%1: a janela foi a %2 × %3")
                                .arg(onde)
                                .arg(janela->frameGeometry().width())
                                .arg(janela->frameGeometry().height())));
        QStatusBar *barra = janela->statusBar();
        QVERIFY2(livre.contains(QRect(barra->mapToGlobal(QPoint(0, 0)), barra->size())),
                 qPrintable(onde + QStringLiteral(": a barra de status saiu da tela")));
        QWidget *menu = areaMenu(janela);
        QVERIFY2(livre.contains(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size())),
                 qPrintable(onde + QStringLiteral(": o menu saiu da tela")));
    };

    QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Início"));
    QVERIFY(janela->findChild<QPushButton *>(QStringLiteral("cartao_cadastroPendente")) ? !cadastrada : cadastrada);
    conferir(QStringLiteral("Início ao entrar"));

    for (const QString &legenda : legendas()) {
        QAbstractButton *b = entrada(janela, legenda);
        QVERIFY2(b && b->isVisible(), qPrintable(legenda));
        clicarNoMenu(janela, b);
        QCOMPARE(janela->nomeTelaAtual(), legenda);
        conferir(legenda);
    }
    // Os assuntos das Configurações, no menu lateral; no menu de cima ou de baixo, na lista da tela
    for (const auto &assunto : MeuCadastroView::assuntos()) {
        janela->abrirAssuntoConfig(assunto.second);
        esperarTelas();
        QCOMPARE(janela->nomeTelaAtual(), QStringLiteral("Configurações"));
        conferir(QStringLiteral("Configurações > ") + assunto.second);
    }

    // De volta ao Início, a janela segue maximizada
    clicarNoMenu(janela, entrada(janela, QStringLiteral("Início")));
    QVERIFY(qobject_cast<InicioView *>(janela->telaAtual()));
    conferir(QStringLiteral("Início na volta"));
    QCOMPARE(janela->frameGeometry(), livre);
}

// No menu lateral, com os assuntos das Configurações à mostra e a barra de rolagem: as entradas na
// letra do programa, os assuntos nos 13 px deles, nenhuma diminuída para caber, e cada legenda inteira
void TstTelasNaTela::menuNumaLetraSo()
{
    QVERIFY(CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("direita")));
    m_janela = std::make_unique<MainWindow>();
    MainWindow *janela = m_janela.get();
    janela->showMaximized();
    esperarTelas();
    clicarNoMenu(janela, entrada(janela, QStringLiteral("Configurações")));
    QScrollArea *area = areaMenu(janela);
    QVERIFY(area->verticalScrollBar()->isVisible());
    const int letra = QFontInfo(QApplication::font()).pixelSize();
    QStringList assuntos;
    for (const auto &a : MeuCadastroView::assuntos())
        assuntos << a.second;
    int vistos = 0;
    for (QPushButton *b : area->widget()->findChildren<QPushButton *>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->text().startsWith(QStringLiteral("▾")))
            continue;
        ++vistos;
        // "Nota fiscal" é entrada e também assunto: o assunto tem o recuo dos assuntos
        const bool assunto =
            assuntos.contains(b->text()) && b->styleSheet().contains(QStringLiteral("padding: 5px 10px 5px 30px"));
        QCOMPARE(QFontInfo(b->font()).pixelSize(), assunto ? 13 : letra);
        // Inteira, também em negrito (a marcada)
        QFont negrito = b->font();
        negrito.setWeight(QFont::Bold);
        const int fora = (assunto ? 30 : 10) + 10 + b->iconSize().width() + 4;
        QVERIFY2(fora + QFontMetrics(negrito).horizontalAdvance(b->text()) <= b->width(),
                 qPrintable(QStringLiteral("\"%1\" num botão de %2").arg(b->text()).arg(b->width())));
        QVERIFY(b->mapTo(area->viewport(), QPoint(b->width(), 0)).x() <= area->viewport()->width());
    }
    QVERIFY(vistos > assuntos.size());
}

void TstTelasNaTela::cliqueNoMenuFicaSobOPonteiro_data()
{
    QTest::addColumn<QString>("antes");   // a tela aberta antes
    QTest::addColumn<QString>("fechada"); // uma seção do menu fechada antes, ou nenhuma
    QTest::addColumn<QString>("clique");  // o que está sob o ponteiro no clique
    QTest::addColumn<QString>("abre");    // a tela que o clique abre
    QTest::newRow("recolhe os assuntos") << "Configurações" << "" << "Configurações  ▾" << "Configurações";
    QTest::newRow("um assunto de outra tela") << "Documentos" << "" << "Sistema" << "Configurações";
    QTest::newRow("fecha uma seção") << "Configurações" << "" << "▾ Documentos" << "Configurações";
    QTest::newRow("sai da seção fechada") << "Cobranças" << "Dia a dia" << "Informe para o IR" << "Informe para o IR";
}

// Rolado o menu até o fim, o clique abre o que estava sob o ponteiro, e o que foi clicado continua
// ali depois que o menu recolhe ou mostra as suas partes: o clique seguinte cai onde o usuário vê
void TstTelasNaTela::cliqueNoMenuFicaSobOPonteiro()
{
    QFETCH(QString, antes);
    QFETCH(QString, fechada);
    QFETCH(QString, clique);
    QFETCH(QString, abre);
    preencherImobiliaria();
    QVERIFY(CfgApp::salvar(QStringLiteral("menu_posicao"), QStringLiteral("direita")));
    QVERIFY(CfgApp::salvar(QStringLiteral("menu_secoes_fechadas"), fechada));
    m_janela = std::make_unique<MainWindow>();
    MainWindow *janela = m_janela.get();
    janela->showMaximized();
    esperarTelas();
    // Os assuntos das Configurações à mostra, e depois a tela de antes
    clicarNoMenu(janela, entrada(janela, QStringLiteral("Configurações")));
    if (antes != QStringLiteral("Configurações"))
        clicarNoMenu(janela, entrada(janela, antes));
    QCOMPARE(janela->nomeTelaAtual(), antes);

    QScrollArea *area = areaMenu(janela);
    QWidget *vista = area->viewport();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY2(area->verticalScrollBar()->maximum() > 0, "o menu cabe sem rolar: nada a conferir");
    QAbstractButton *alvo = nullptr;
    for (QAbstractButton *b : area->widget()->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text() == clique)
            alvo = b;
    QVERIFY2(alvo, qPrintable(clique));
    const QPoint ponto = alvo->mapTo(vista, alvo->rect().center());
    QVERIFY2(vista->rect().contains(ponto), qPrintable(clique));
    QCOMPARE(vista->childAt(ponto), static_cast<QWidget *>(alvo));

    QTest::mouseClick(alvo, Qt::LeftButton, Qt::NoModifier, alvo->rect().center());
    esperarTelas();
    QCOMPARE(janela->nomeTelaAtual(), abre);
    // O que foi clicado segue sob o ponteiro (a legenda pode ter trocado a seta)
    auto *sob = qobject_cast<QAbstractButton *>(vista->childAt(ponto));
    QVERIFY2(sob == alvo, qPrintable(QStringLiteral("sob o ponteiro: \"%1\"").arg(sob ? sob->text() : QStringLiteral("nada"))));
}

int main(int argc, char *argv[]) { return rodarNaTela<TstTelasNaTela>(argc, argv, 1366, 768); }

#include "tst_telasnatela.moc"
