/*
 * Drives the financial screen as real widgets over a test database, first on its own and then
 * inside the main window. Each test gets a new database in init(), and cleanup() ends the session
 * before dropping it. The standalone tests look at the embedding of the two tabs and at when the
 * account list is read. The level test creates a user with a single permission, logs in, opens the
 * screen by name and compares the visible button texts with the list expected for that level.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/FinanceiroView.h"
#include "financeiro/FluxoCaixaView.h"
#include "janela/MainWindow.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

// A tela "Financeiro": o título, as duas abas com as telas embutidas, a saída e os botões que o nível
// de "contas_pagar" deixa, aberta pela janela principal como o menu abre.
class TstFinanceiroView : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> banco;

    // Returns the texts in the order of the names below, so an expected list must follow the same
    // order. isVisibleTo() ignores whether the ancestors of raiz are shown. A missing button
    // yields a one-item list with its name, which makes the comparison fail with a readable
    // message instead of dereferencing null.
    static QStringList botoesVisiveis(QWidget *raiz)
    {
        QStringList vistos;
        for (const char *nome : {"nova", "alterar", "pagar", "desfazer", "comprovante", "excluir", "recorrentes",
                                 "repassesDoMes"}) {
            auto *b = raiz->findChild<QPushButton *>(QString::fromLatin1(nome));
            if (!b)
                return {QStringLiteral("sem o botão ") + QString::fromLatin1(nome)};
            if (b->isVisibleTo(raiz))
                vistos << b->text();
        }
        return vistos;
    }
    // The user is not an administrator and holds only "contas_pagar", so the level under test is
    // the one permission granted. The hash must come from the same password given to entrar().
    static void entrarComNivel(int nivel)
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contas_pagar"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        // cleanup() has already emptied the pointer, so the previous database is gone before this
        // one is created.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The session is global and would carry over to the next test. It is closed while its
        // database still exists.
        Usuarios::sair();
        banco.reset();
    }

    void abasETelasEmbutidas()
    {
        FinanceiroView hub;
        hub.resize(1100, 700);
        hub.show();
        QApplication::processEvents();

        // The embedded screens use the same object name for their titles, so a recursive search
        // would find those too; only direct children are counted.
        const auto titulos = hub.findChildren<QLabel *>(QStringLiteral("tituloTela"), Qt::FindDirectChildrenOnly);
        QCOMPARE(titulos.size(), 1);
        QCOMPARE(titulos.first()->text(), QStringLiteral("Financeiro"));
        QVERIFY(titulos.first()->isVisible());
        QCOMPARE(hub.layout()->contentsMargins(), QMargins(18, 14, 18, 14));

        auto *abas = hub.findChild<QTabWidget *>();
        QVERIFY(abas);
        QCOMPARE(abas->count(), 2);
        QCOMPARE(abas->tabText(0), QStringLiteral("Contas a pagar"));
        QCOMPARE(abas->tabText(1), QStringLiteral("Fluxo de caixa"));
        QCOMPARE(abas->currentIndex(), 0);
        auto *contas = qobject_cast<ContasPagarView *>(abas->widget(0));
        auto *fluxo = qobject_cast<FluxoCaixaView *>(abas->widget(1));
        QVERIFY(contas);
        QVERIFY(fluxo);

        // Dentro da aba, a tela das contas perde o próprio título e fica com margens de 6
        const auto tituloContas = contas->findChildren<QLabel *>(QStringLiteral("tituloTela"), Qt::FindDirectChildrenOnly);
        QCOMPARE(tituloContas.size(), 1);
        QCOMPARE(tituloContas.first()->text(), QStringLiteral("Contas a pagar"));
        // The hub is shown and this tab is the current one, so not being visible means the title
        // itself was hidden.
        QVERIFY(!tituloContas.first()->isVisible());
        QCOMPARE(contas->layout()->contentsMargins(), QMargins(6, 6, 6, 6));
        // The cash flow tab is not the current one, so isVisible() would be false regardless;
        // isHidden() tells whether the label was explicitly hidden. Having no title at all is
        // accepted, just as having no layout is below.
        for (QLabel *t : fluxo->findChildren<QLabel *>(QStringLiteral("tituloTela"), Qt::FindDirectChildrenOnly))
            QVERIFY(t->isHidden());
        if (fluxo->layout())
            QCOMPARE(fluxo->layout()->contentsMargins(), QMargins(6, 6, 6, 6));

        // Trocar de aba e voltar não muda o mês das contas, e a tela pode ser deixada
        abas->setCurrentIndex(1);
        abas->setCurrentIndex(0);
        // The month is held as its first day: on 2024-05-20 the expected value is 2024-05-01.
        QCOMPARE(contas->mesMostrado(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QVERIFY(hub.podeSair());
    }

    // Voltar à aba das contas não lê a lista de novo: a conta gravada por fora só aparece na próxima carga
    void voltarAsContasNaoRecarrega()
    {
        QVERIFY2(!ContasPagar::categorias().isEmpty(), "as contas a pagar não têm categorias");
        FinanceiroView hub;
        hub.resize(1100, 700);
        hub.show();
        QApplication::processEvents();
        auto *abas = hub.findChild<QTabWidget *>();
        auto *contas = qobject_cast<ContasPagarView *>(abas->widget(0));
        auto *tabela = contas->findChild<QTableWidget *>(QStringLiteral("tabela"));
        QCOMPARE(tabela->rowCount(), 0);
        // Written straight to the table, without going through ContasPagar or the screen. Being
        // due today puts it in the month shown, so only the lack of a reload can keep it out of
        // the list.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, valor, vencimento) VALUES (1, 'Luz', '10.00', ?)"),
                         {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        QTabBar *barra = abas->tabBar();
        // Clicks at the centre of the tab follow the path of a real user, unlike
        // setCurrentIndex(). The index is checked after each click, so a click that missed could
        // not pass for a list that was not reloaded.
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(1).center());
        QCOMPARE(abas->currentIndex(), 1);
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
        QCOMPARE(abas->currentIndex(), 0);
        QCOMPARE(tabela->rowCount(), 0);
        // The explicit load takes the list from 0 to 1 row, which proves the account was there to
        // be read all along.
        contas->carregar();
        QCOMPARE(tabela->rowCount(), 1);
    }

    // Pela janela principal, como o menu abre: a regra das legendas esconde "Nova conta", "Alterar",
    // "Pagar" e "Excluir"; a tela esconde as outras quatro de quem só vê
    void niveisDasContasAPagar_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QStringList>("visiveis");
        // Same order as the names in botoesVisiveis(), because QStringList comparison depends on
        // position.
        const QStringList todos = {"Nova conta...", "Alterar...", "Pagar...", "Desfazer o pagamento", "Comprovante...",
                                   "Excluir", "Recorrentes...", "Repasses do mês..."};
        // Level 2 expects seven of the eight buttons, level 3 all eight and level 1 an empty list.
        QStringList semExcluir = todos;
        semExcluir.removeAll(QStringLiteral("Excluir"));
        QTest::newRow("só ver") << 1 << QStringList();
        QTest::newRow("alterar") << 2 << semExcluir;
        QTest::newRow("alterar e excluir") << 3 << todos;
    }
    void niveisDasContasAPagar()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, visiveis);
        // The login comes before the window is built, so the window and the screen are created
        // with this user's level already in force.
        entrarComNivel(nivel);
        MainWindow janela;
        janela.show();
        QApplication::processEvents();
        janela.abrirTela(QStringLiteral("Financeiro"));
        QApplication::processEvents();
        auto *hub = qobject_cast<FinanceiroView *>(janela.telaAtual());
        QVERIFY(hub);
        auto *contas = hub->findChild<ContasPagarView *>();
        QVERIFY(contas);
        // Visibility is measured relative to the accounts screen, so the state of the tab and of
        // the window around it does not affect the result.
        QCOMPARE(botoesVisiveis(contas), visiveis);
        // As setas do mês não têm legenda e ficam para todos
        QVERIFY(contas->findChild<QPushButton *>(QStringLiteral("mesAnterior"))->isVisibleTo(contas));
        QVERIFY(contas->findChild<QPushButton *>(QStringLiteral("proximoMes"))->isVisibleTo(contas));
        QVERIFY(janela.telaAtualPodeSair());
    }
};

QTEST_MAIN(TstFinanceiroView)
#include "tst_financeiroview.moc"
