/*
 * Drives the owners' payout screen as a user would, with real clicks and dialogs, and compares the
 * table, the totals line, the buttons, the message boxes and the database rows with exact expected
 * values. Each test starts on a fresh database that init() seeds, adds its own receipts, discounts
 * or recorded payouts, and only then opens the screen, which shows what Repasses::doMes works out
 * from them. Modal dialogs block the click that opens them, so their handlers are armed before
 * that click. The notice tests talk to a fake web API, and opened files land in a recorder object
 * instead of a viewer.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeWebApi.h"
#include "suporte/Interacao.h"

#include "comum/cofre/TokenNoCofre.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "financeiro/Repasses.h"
#include "financeiro/RepassesView.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

// Recebe as aberturas de arquivo no lugar do visualizador do sistema
class AbridorFalso : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the test object, not one test, so init() empties it. The checks on its size
    // count only what the current test opened.
    QList<QUrl> abertos;
public Q_SLOTS:
    // QDesktopServices calls the handler by the method name "abrir" given in initTestCase(), so
    // this must stay an invokable slot that takes one QUrl. Renaming it would break the link at
    // run time, not at compile time.
    void abrir(const QUrl &url) { abertos << url; }
};

// A tela "Repasses": o mês, as linhas de cada contrato e proprietário com a situação, os totais, os botões
// por nível e as ações (repassar, desfazer, descontos, extrato, aviso ao proprietário, comissões).
// As linhas vêm do cálculo do mês (Repasses::doMes): os testes gravam no banco o que ele lê.
class TstRepassesView : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> banco;
    // Declared after the database, so that if cleanup() did not run the screen would still be
    // destroyed before it: members die in reverse order.
    std::unique_ptr<RepassesView> tela;
    // A plain member whose address is handed to QDesktopServices. That registration has to be
    // dropped in cleanupTestCase(), before this object dies.
    AbridorFalso abridor;

    // O mês que a tela abre: até o dia 15, o anterior
    static QDate mesInicial()
    {
        // On 10 March this gives 1 February, and on 16 March it gives 1 March. The month picked
        // has therefore run at least 15 days, so the days the tests pay on (5 to 10) are already
        // in the past. The rule has to match the one the screen uses to choose its opening month,
        // or the seeded rows would fall in a month that is not on display.
        const QDate hoje = QDate::currentDate();
        const QDate primeiro(hoje.year(), hoje.month(), 1);
        return hoje.day() <= 15 ? primeiro.addMonths(-1) : primeiro;
    }
    // The yyyy-MM key, the form in which the month goes into the competencia columns and into
    // Repasses::doMes.
    static QString mes() { return mesInicial().toString(QStringLiteral("yyyy-MM")); }
    // Day numbers count from 1, hence d - 1: dia(5) is the 5th of the month on screen. This is the
    // form written to the database, while ddmm() gives the same day as the situation column prints
    // it.
    static QString dia(int d) { return mesInicial().addDays(d - 1).toString(QStringLiteral("yyyy-MM-dd")); }
    static QString ddmm(int d) { return mesInicial().addDays(d - 1).toString(QStringLiteral("dd/MM")); }

    // Writes a receipt that is already paid in full: the amount due and the amount paid are the
    // same, and the row is flagged to be passed on. The payer is person 3, whom init() makes the
    // tenant of all four contracts. The payment day matters because the screen gathers the month
    // by payment date.
    static void pago(int id, int contrato, const QString &tipo, double valor, int noDia, const QString &descricao = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                        "situacao, pago_em, valor_pago, repassar) VALUES (?, ?, 3, ?, ?, ?, ?, 'pago', ?, ?, 1)"),
                         {id, mes(), contrato, tipo, descricao, QString::number(valor, 'f', 2), dia(noDia),
                          QString::number(valor, 'f', 2)});
    }
    // The discount belongs to the contract, not to an owner, so the value given is the whole one
    // and the month's calculation splits it by share. 150,00 on contract 1 reaches the 60% owner
    // as 90,00.
    static void desconto(int id, int contrato, const QString &descricao, double valor, const QString &tipo = QStringLiteral("conserto"))
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {id, mes(), contrato, descricao, QString::number(valor, 'f', 2), tipo});
    }
    // Inserts a payout as if it had been recorded earlier, without going through the dialog. The
    // share, received, fee and discount figures are fixed to those of the 60% owner in exemplo()
    // (391.20 - 36.72 - 90 = 264.48), whoever the person passed is. Only the person, net value,
    // day and payment form vary, so a test that needs other breakdown figures cannot use this as
    // it stands.
    static void repassado(int id, int contrato, int pessoa, double valor, int noDia, const QString &forma)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, "
                                        "base_taxa, taxa_pct, taxa_valor, descontos, valor, repassado_em, forma) "
                                        "VALUES (?, ?, ?, ?, 60, 391.20, 367.20, 10, 36.72, 90, ?, ?, ?)"),
                         {id, mes(), contrato, pessoa, QString::number(valor, 'f', 2), dia(noDia), forma});
    }
    // O exemplo de sempre: no contrato 1 (Apto 101, 10%, Ana 60% e Bruno 40%) entram 600,00 de aluguel e
    // 12,00 de multa (na base da taxa) e 40,00 de despesa (fora dela), com um conserto de 150,00
    static void exemplo()
    {
        // Total in: 652,00, of which 612,00 bear the 10% fee. The 60% owner gets 391,20 - 36,72 -
        // 90,00 = 264,48 and the 40% owner gets 260,80 - 24,48 - 60,00 = 176,32. Many expected
        // texts below come from these numbers, so changing an amount here means working them out
        // again.
        pago(101, 1, QStringLiteral("aluguel"), 600, 5);
        pago(102, 1, QStringLiteral("multa"), 12, 5);
        pago(103, 1, QStringLiteral("despesa"), 40, 6, QStringLiteral("Despesa do portão"));
        desconto(201, 1, QStringLiteral("Conserto do chuveiro"), 150);
    }
    // As linhas precisam do cálculo de verdade (Repasses::doMes); sem ele, o teste fica para depois
    static bool semCalculo() { return Repasses::doMes(mes()).isEmpty(); }

    // Data must be in the database before this call; rows written later show up only after
    // carregar() or a change of month. The window is really shown and its events processed,
    // because isVisible() is false for the children of a hidden window and the mouse helpers need
    // laid-out cells to aim at.
    RepassesView *abrir()
    {
        tela = std::make_unique<RepassesView>();
        tela->resize(1200, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    // Looked up by object name at each call rather than cached, so it follows whichever screen
    // tela holds. These lookups need a live tela, and the object names are part of what the tests
    // rely on.
    QTableWidget *tabela() const { return tela->findChild<QTableWidget *>(QStringLiteral("tabela")); }
    QPushButton *bt(const char *nome) const { return tela->findChild<QPushButton *>(QString::fromLatin1(nome)); }
    QString resumo() const { return tela->findChild<QLabel *>(QStringLiteral("resumo"))->text(); }
    // Gives back the label itself, not its text as resumo() does, because the tests also check
    // whether it is visible.
    QLabel *avisos() const { return tela->findChild<QLabel *>(QStringLiteral("avisos")); }
    QString rotuloMes() const { return tela->findChild<QLabel *>(QStringLiteral("rotuloMes"))->text(); }
    // A cell with no item reads "<nada>", so it cannot pass for a cell whose text is empty. The
    // same holds for dica(): comparing it with an empty string proves that the cell exists and has
    // no tooltip.
    QString texto(int r, int c) const { return tabela()->item(r, c) ? tabela()->item(r, c)->text() : QStringLiteral("<nada>"); }
    QString dica(int r, int c) const { return tabela()->item(r, c) ? tabela()->item(r, c)->toolTip() : QStringLiteral("<nada>"); }
    // Gives the first row in screen order for that owner. An owner with several properties needs
    // the second argument to be told apart.
    int linhaDe(const QString &dono, const QString &imovel = QString()) const
    {
        for (int r = 0; r < tabela()->rowCount(); ++r)
            if (texto(r, 0) == dono && (imovel.isEmpty() || texto(r, 1) == imovel))
                return r;
        // No match is -1, which selecionar() reports as a failure before it clicks.
        return -1;
    }
    void selecionar(int r)
    {
        // A failed QVERIFY2 inside a helper returns from the helper alone; the caller goes on,
        // with the test already marked as failed.
        QVERIFY2(r >= 0, "linha fora da tabela");
        // Aims at the middle of the cell in column 1. Selection is by whole row, so one cell is
        // enough, and a real click goes through the same selection path that switches the buttons
        // on and off.
        const QRect ret = tabela()->visualRect(tabela()->model()->index(r, 1));
        QTest::mouseClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
    }
    // O clique antes do duplo: a tabela só aceita o duplo clique na célula em que o botão desceu
    void duploClique(int r)
    {
        const QRect ret = tabela()->visualRect(tabela()->model()->index(r, 1));
        QTest::mouseClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QTest::mouseDClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
    }
    // Gives the captions, not the object names, in the fixed order of the list below. Expected
    // lists must follow that order whatever the layout on screen.
    QStringList habilitados() const
    {
        QStringList l;
        for (const char *nome : {"descontos", "repassar", "desfazer", "extrato", "avisar", "mandarDeNovo", "comissoes"})
            if (bt(nome)->isEnabled())
                l << bt(nome)->text();
        return l;
    }
    QStringList visiveis() const
    {
        // Same names and order as habilitados(), but about visibility: permission levels hide
        // buttons, while the state of the selected row only disables them.
        QStringList l;
        for (const char *nome : {"descontos", "repassar", "desfazer", "extrato", "avisar", "mandarDeNovo", "comissoes"})
            if (bt(nome)->isVisible())
                l << bt(nome)->text();
        return l;
    }
    // Roda a ação e diz se alguma janela modal abriu nela (a janela é recusada na hora, sem esperar prazo);
    // com deixarCaixas, as caixas de mensagem ficam para quem as responde
    static QString modalQueAbriu(const std::function<void()> &acao, bool deixarCaixas = false)
    {
        // Stays empty when no window opened, which is how the tests state that an action did
        // nothing. If several modal windows open one after the other, the last title stands.
        QString titulo;
        QTimer vigia;
        // acao() does not return while a modal dialog runs its own event loop, so the window has
        // to be closed from inside that loop, which a timer can do. An untitled window is reported
        // by its class name, so that it is not mistaken for "nothing opened".
        QObject::connect(&vigia, &QTimer::timeout, &vigia, [&titulo, deixarCaixas]() {
            QWidget *w = QApplication::activeModalWidget();
            if (w && !(deixarCaixas && qobject_cast<QMessageBox *>(w))) {
                titulo = w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            }
        });
        // A zero interval fires on each pass of the event loop, so the dialog is refused almost as
        // soon as it becomes the active modal window.
        vigia.start(0);
        acao();
        // Gives one more pass to a window that was only scheduled while acao() ran, before the
        // timer stops.
        QApplication::processEvents();
        vigia.stop();
        return titulo;
    }
    // Creates an ordinary active user whose only permission is the given level in "repasses", then
    // logs in through the normal path. The login alone hides nothing in these tests: they open the
    // screen and then call PermissoesTela::aplicar. cleanup() ends the session, so the next test
    // does not inherit the level.
    void entrarComNivel(int nivel)
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("repasses"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts use a decimal comma and a dot for thousands (R$ 997.821,98). Without
        // a fixed default locale they would depend on the machine that runs the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // From here on a file URL opened through QDesktopServices goes to the recorder, so the
        // tests that produce a PDF do not start a viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &abridor, "abrir");
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), QStringLiteral("/tmp/tarvelo-nao-existe/api"),
                                 [] { return QStringLiteral("tok-repasses"); }, {});
    }
    // Qt keeps a pointer to the recorder until it is told otherwise, so the handler goes before
    // the test object does.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        // Runs before each test and each data row. The database comes first because the inserts
        // below go through BancoTeste's static calls, which need it ready.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        abridor.abertos.clear();
        // Only person 1 has an e-mail address and a mobile number, which is why the notice tests
        // that really send use that owner. Person 4 has neither and serves avisoSemCanais().
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO pessoas (id, nome, email, celular, avisar_whats) VALUES "
            "(1, 'Ana Souza', 'ana@exemplo.com.br', '(11) 98765-4321', 1), (2, 'Bruno Lima', '', '', 1), "
            "(3, 'Carla Dias', '', '', 1), (4, 'Davi Rocha', '', '', 1), (5, 'Eva Prado', '', '', 1), "
            "(6, 'Fábio Nunes', '', '', 1)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'predio', 'Edifício Aurora')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (10, 5, 'Apto 101'), "
                                        "(11, 5, 'Apto 102'), (12, 5, 'Apto 103'), (13, 5, 'Apto 104')"));
        // Contract 4 charges no administration fee, so its net is simply what came in minus the
        // discounts. The tests about an owner in debt use it for that reason: a lone 80,00
        // discount gives exactly -80,00.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10), (2, 11, 10), "
                                        "(3, 12, 10), (4, 13, 0)"));
        // Person 3 is the tenant in all four contracts, matching the payer that pago() writes.
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 3, 'locatario'), "
                                        "(2, 3, 'locatario'), (3, 3, 'locatario'), (4, 3, 'locatario')"));
        // Apto 101: 60% + 40%; Apto 102: duas partes de 100% (somam 200%); Apto 103 sem dono; Apto 104: Fábio
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(10, 1, 60), (10, 2, 40), (11, 4, 100), (11, 5, 100), (13, 6, 100)"));
    }
    void cleanup()
    {
        // Runs after failed tests too. The screen is destroyed before the database it reads from,
        // and resetting it again is harmless when a test has already closed it.
        Usuarios::sair();
        tela.reset();
        banco.reset();
    }

    // Covers the screen with no data in the month: nothing is inserted beyond the base of init(),
    // and nobody logs in, so no button has been hidden by a permission level.
    void montagem()
    {
        abrir();
        QCOMPARE(tela->competencia(), mes());
        QCOMPARE(rotuloMes(), Lancamentos::competenciaPorExtenso(mes()));
        QStringList titulos;
        for (QLabel *l : tela->findChildren<QLabel *>())
            titulos << l->text();
        QVERIFY(titulos.contains(QStringLiteral("Repasses aos proprietários")));
        QVERIFY(titulos.contains(QStringLiteral("Recebido em:")));
        QVERIFY(tela->findChild<QLabel *>(QStringLiteral("dica"))->text().startsWith(
            QStringLiteral("O que entrou dos inquilinos no mês (pela <b>data do pagamento</b>)")));
        QStringList cabecalhos;
        for (int c = 0; c < tabela()->columnCount(); ++c)
            cabecalhos << tabela()->horizontalHeaderItem(c)->text();
        // The other tests address cells by these positions: 0 owner, 3 received, 4 fee, 5
        // discounts, 6 net, 7 situation. Moving a column means revising the numbers passed to
        // texto(), dica() and item().
        QCOMPARE(cabecalhos, QStringList({"Proprietário", "Imóvel", "Inquilino", "Recebido", "Taxa adm.", "Descontos",
                                          "A repassar", "Situação"}));
        QCOMPARE(tabela()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tabela()->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(tabela()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!tabela()->verticalHeader()->isVisible());
        QCOMPARE(bt("mesAnterior")->toolTip(), QStringLiteral("Mês anterior"));
        QCOMPARE(bt("proximoMes")->toolTip(), QStringLiteral("Próximo mês"));
        QCOMPARE(bt("mesAnterior")->width(), 34);
        QCOMPARE(visiveis(), QStringList({"Descontos...", "Repassar...", "Desfazer", "Extrato (PDF)...", "Avisar o proprietário",
                                          "Mandar de novo", "Comissões do mês..."}));
        QCOMPARE(bt("desfazer")->toolTip(), QStringLiteral("Volta para \"a repassar\" (ex.: marcado por engano)"));
        QCOMPARE(bt("repassar")->toolTip(), QStringLiteral("Confere os valores e marca como repassado (data e forma)"));
        // Mês sem nada: tabela vazia, o texto do mês vazio e só as comissões
        QCOMPARE(tabela()->rowCount(), 0);
        QCOMPARE(resumo(), QStringLiteral("Nada recebido dos inquilinos em %1.").arg(Lancamentos::competenciaPorExtenso(mes())));
        // The commissions button belongs to the month, not to a row, so it stays enabled on an
        // empty table. The other six need a selected row.
        QCOMPARE(habilitados(), QStringList({"Comissões do mês..."}));
        QVERIFY(!avisos()->isVisible());
        // Sem linha escolhida as ações não abrem nada
        QCOMPARE(modalQueAbriu([this]() { tela->repassar(); }), QString());
        QCOMPARE(modalQueAbriu([this]() { tela->desfazer(); }), QString());
        QCOMPARE(modalQueAbriu([this]() { tela->editarDescontos(); }), QString());
        QCOMPARE(tela->linhaSelecionada(), -1);
    }

    void setasDoMes()
    {
        abrir();
        // With a start of 2026-03, the clicks go to 2026-02 and then two steps on to 2026-04;
        // mudarMes(-13) then lands on 2025-03. The long jump checks that the month arithmetic
        // crosses a year boundary.
        const QDate inicio = mesInicial();
        Interacao::clicar(bt("mesAnterior"));
        QCOMPARE(tela->competencia(), inicio.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
        QCOMPARE(rotuloMes(), Lancamentos::competenciaPorExtenso(tela->competencia()));
        // The totals line has to name the new month as well, which shows that the arrows reload
        // the data and do not just change the heading.
        QCOMPARE(resumo(), QStringLiteral("Nada recebido dos inquilinos em %1.")
                               .arg(Lancamentos::competenciaPorExtenso(tela->competencia())));
        Interacao::clicar(bt("proximoMes"));
        Interacao::clicar(bt("proximoMes"));
        QCOMPARE(tela->competencia(), inicio.addMonths(1).toString(QStringLiteral("yyyy-MM")));
        tela->mudarMes(-13);
        QCOMPARE(tela->competencia(), inicio.addMonths(-12).toString(QStringLiteral("yyyy-MM")));
        QCOMPARE(rotuloMes(), Lancamentos::competenciaPorExtenso(tela->competencia()));
    }

    // O nível em "repasses": abaixo de 2 somem os botões que alteram; o resto fica para todos
    void botoesPorNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QStringList>("vistos");
        // Kept in the order visiveis() reports. The three buttons that change data come before
        // these in that order, so the rows below can build the full list by putting them in front.
        const QStringList sempre = {"Extrato (PDF)...", "Avisar o proprietário", "Mandar de novo", "Comissões do mês..."};
        QTest::newRow("só ver") << 1 << sempre;
        QTest::newRow("alterar") << 2 << (QStringList{"Descontos...", "Repassar...", "Desfazer"} + sempre);
        QTest::newRow("alterar e excluir") << 3 << (QStringList{"Descontos...", "Repassar...", "Desfazer"} + sempre);
    }
    void botoesPorNivel()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, vistos);
        // Ties the menu caption to the module key that entrarComNivel() writes into the
        // permissions. If the two differed, the level would be read from another module and the
        // rest of the test would check something else.
        QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Repasses")), QStringLiteral("repasses"));
        entrarComNivel(nivel);
        abrir();
        // The hiding is applied from outside, on a screen that is already open, so it has to come
        // after abrir(). The next test step then reloads, since a reload updates the buttons and
        // must leave the hidden ones hidden.
        PermissoesTela::aplicar(tela.get(), Usuarios::moduloDoMenu(QStringLiteral("Repasses")));
        QApplication::processEvents();
        QCOMPARE(visiveis(), vistos);
        // Recarregar (trocar o mês) não traz de volta o que sumiu
        Interacao::clicar(bt("proximoMes"));
        QCOMPARE(visiveis(), vistos);
    }

    void comissoesSemNenhuma()
    {
        abrir();
        const QString titulo = QStringLiteral("Comissões dos corretores - ") + Lancamentos::competenciaPorExtenso(mes());
        QString total;
        QStringList cabecalhos;
        // Starts at -1 so that a dialog that did not open cannot be confused with a table of zero
        // rows.
        int linhas = -1;
        // Armed before the click because the click returns only after the dialog closes. The
        // callback copies what it needs into local variables, and the comparisons come afterwards,
        // when the dialog is gone.
        Interacao::quandoModal(titulo, [&](QWidget *w) {
            total = w->findChild<QLabel *>(QStringLiteral("total"))->text();
            auto *t = w->findChild<QTableWidget *>(QStringLiteral("comissoes"));
            linhas = t->rowCount();
            for (int c = 0; c < t->columnCount(); ++c)
                cabecalhos << t->horizontalHeaderItem(c)->text();
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
        });
        Interacao::clicar(bt("comissoes"));
        QCOMPARE(linhas, 0);
        QCOMPARE(cabecalhos, QStringList({"Corretor", "Imóvel", "Intermediação", "Parte", "Comissão"}));
        QCOMPARE(total, QStringLiteral("Nenhuma comissão neste mês."));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // O aviso a quem não tem e-mail nem celular: a caixa de alerta com as duas frases, e a falha fica na tela
    void avisoSemCanais()
    {
        abrir();
        Interacao::CaixaLida lida;
        // Begins as NoIcon, so the later comparison with Warning also proves that the handler
        // really read a box.
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
            lida.apareceu = true;
            lida.titulo = m->windowTitle();
            lida.texto = m->text();
            icone = m->icon();
            m->accept();
        });
        // Takes the id of the person, not a table row: the month is empty here and the notice is
        // still attempted, then reported as failed on both channels.
        tela->mandarExtrato(4);
        // The box may come up after the call has returned, so the test runs the event loop until
        // the handler has read it.
        QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Avisar o proprietário"));
        QCOMPARE(icone, QMessageBox::Warning);
        QVERIFY(avisos()->isVisible());
        QVERIFY2(avisos()->text().contains(QStringLiteral("❌ O aviso a")), qPrintable(avisos()->text()));
        QCOMPARE(lida.texto, QStringLiteral("Davi Rocha não tem e-mail no cadastro (Pessoas).\n\nDavi Rocha não tem celular "
                                            "válido no cadastro (Pessoas): o WhatsApp não foi."));
        QVERIFY2(avisos()->text().contains(QStringLiteral("não foi (o e-mail): Davi Rocha não tem e-mail no cadastro")),
                 qPrintable(avisos()->text()));
    }

    // ----- Daqui em diante as linhas vêm do cálculo do mês -----

    void linhasDoExemplo()
    {
        exemplo();
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        const QString imovel = Imoveis::descricao(10);
        const int ana = linhaDe(QStringLiteral("Ana Souza"));
        const int bruno = linhaDe(QStringLiteral("Bruno Lima"));
        // The two owners of one contract sit on adjacent rows, the 60% one first.
        QVERIFY(ana >= 0 && bruno == ana + 1);
        // The first cell carries the row's index as user data, and it must equal the row where the
        // cell is shown.
        QCOMPARE(tabela()->item(ana, 0)->data(Qt::UserRole).toInt(), ana);
        // 60% of the 652,00 received is 391,20; the fee is 10% of 60% of 612,00, that is 36,72;
        // the share of the 150,00 discount is 90,00. The net is 391,20 - 36,72 - 90,00 = 264,48.
        const QStringList esperado = {"Ana Souza", imovel, "Carla Dias", "R$ 391,20", "R$ 36,72", "R$ 90,00", "R$ 264,48",
                                      "A repassar"};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(texto(ana, c), esperado.at(c));
        QCOMPARE(texto(bruno, 6), QStringLiteral("R$ 176,32"));
        QCOMPARE(dica(ana, 0), QStringLiteral("A parte dele(a) no imóvel: 60,00%"));
        // The tooltip gives the base of the fee, 367,20, and not the 391,20 received: the 40,00
        // expense is passed on without a fee.
        QCOMPARE(dica(ana, 4), QStringLiteral("10,00% sobre R$ 367,20 (aluguel, multa e juros)"));
        QCOMPARE(dica(ana, 5), QStringLiteral("Conserto do chuveiro: R$ 90,00"));
        QCOMPARE(dica(ana, 6), QString());
        QCOMPARE(tabela()->item(ana, 7)->foreground().color(), QColor(QStringLiteral("#b08900")));
        QCOMPARE(tabela()->item(ana, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // No warning icon here, since the shares of this property add up to 100%;
        // partesQueNaoSomam100() covers the other case.
        QVERIFY(tabela()->item(ana, 0)->icon().isNull());
        // 264,48 + 176,32 = 440,80 still to be paid, and 36,72 + 24,48 = 61,20 in fees, which is
        // 10% of 612,00.
        QCOMPARE(resumo(), QStringLiteral("<b>A repassar:</b> R$ 440,80 (2 repasses) &nbsp;·&nbsp; <b>Já repassado:</b> R$ 0,00 "
                                          "&nbsp;·&nbsp; <b>Taxas de administração do mês:</b> R$ 61,20"));
        QCOMPARE(habilitados(), QStringList({"Comissões do mês..."}));
        selecionar(ana);
        QCOMPARE(tela->linhaSelecionada(), ana);
        // Undo and the notice stay off because this payout has not been recorded yet; situacoes()
        // shows them on for a recorded row.
        QCOMPARE(habilitados(), QStringList({"Descontos...", "Repassar...", "Extrato (PDF)...", "Comissões do mês..."}));
    }

    // A situação de cada linha: sem dono, nada a repassar (líquido zero ou negativo) e o repassado com e sem diferença
    void situacoes_data()
    {
        QTest::addColumn<double>("guardado");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("cor");
        QTest::addColumn<bool>("comDica");
        // The calculated net is 264,48 in the three rows. The difference shown is calculated minus
        // stored: 264,48 - 264,46 = 0,02 means more came in later, and 264,48 - 264,50 = -0,02
        // means some was taken back. Equal values give no suffix, no tooltip and a green cell.
        QTest::newRow("igual") << 264.48 << QString() << "#2f9e44" << false;
        QTest::newRow("entrou mais") << 264.46 << " · ⚠ diferença de R$ 0,02" << "#b08900" << true;
        QTest::newRow("saiu") << 264.50 << " · ⚠ diferença de R$ -0,02" << "#b08900" << true;
    }
    void situacoes()
    {
        QFETCH(double, guardado);
        QFETCH(QString, situacao);
        QFETCH(QString, cor);
        QFETCH(bool, comDica);
        exemplo();
        // Only the 60% owner is recorded; the other owner of the same contract stays open, which
        // keeps one ordinary row in the table beside the special ones.
        repassado(301, 1, 1, guardado, 8, QStringLiteral("pix"));
        pago(104, 3, QStringLiteral("aluguel"), 300, 7);           // Apto 103, sem dono
        desconto(202, 4, QStringLiteral("IPTU"), 80, QStringLiteral("iptu")); // Apto 104: só desconto, líquido negativo
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        const int ana = linhaDe(QStringLiteral("Ana Souza"));
        // A recorded row shows the value that was stored, even when the calculation now gives
        // another one. The new figure appears only in the tooltip.
        QCOMPARE(texto(ana, 6), QStringLiteral("R$ %1").arg(QLocale().toString(guardado, 'f', 2)));
        QCOMPARE(texto(ana, 7), QStringLiteral("✅ Repassado em %1 (PIX)").arg(ddmm(8)) + situacao);
        QCOMPARE(tabela()->item(ana, 7)->foreground().color(), QColor(cor));
        QCOMPARE(!dica(ana, 7).isEmpty(), comDica);
        if (comDica)
            QCOMPARE(dica(ana, 7), QStringLiteral("Depois do repasse o valor mudou (entrou mais dinheiro, ou um recebimento foi "
                                                  "desfeito).\nHoje o líquido seria R$ 264,48. Desfaça e repasse de novo, ou "
                                                  "acerte no mês seguinte."));
        const int semDono = linhaDe(QStringLiteral("(imóvel sem proprietário cadastrado)"));
        QCOMPARE(texto(semDono, 7), QStringLiteral("Sem proprietário no imóvel"));
        QCOMPARE(tabela()->item(semDono, 7)->foreground().color(), QColor(QStringLiteral("#d64545")));
        // O líquido negativo diz o que o proprietário deve, e não entra no "a repassar"
        const int fabio = linhaDe(QStringLiteral("Fábio Nunes"));
        QCOMPARE(texto(fabio, 6), QStringLiteral("R$ -80,00"));
        QCOMPARE(texto(fabio, 7), QStringLiteral("O proprietário deve R$ 80,00"));
        QCOMPARE(tabela()->item(fabio, 7)->foreground().color(), QColor(QStringLiteral("#b08900")));
        // Só o Bruno está a repassar; a Ana já foi
        QCOMPARE(resumo(), QStringLiteral("<b>A repassar:</b> R$ 176,32 (1 repasse) &nbsp;·&nbsp; <b>Já repassado:</b> %1 "
                                          "&nbsp;·&nbsp; <b>Taxas de administração do mês:</b> R$ 91,20 &nbsp;·&nbsp; <b>Os "
                                          "proprietários devem:</b> R$ 80,00")
                               .arg(QStringLiteral("R$ %1").arg(QLocale().toString(guardado, 'f', 2))));

        // Os botões de cada linha e o duplo clique, que segue a mesma regra de "Repassar..."
        selecionar(semDono);
        // With no owner there is nobody to pay or send a statement to, so only the discounts and
        // the month's commissions remain.
        QCOMPARE(habilitados(), QStringList({"Descontos...", "Comissões do mês..."}));
        QCOMPARE(modalQueAbriu([&]() { duploClique(semDono); }), QString());
        // O mês que deixa o proprietário devendo também se registra (Repassar...)
        selecionar(fabio);
        QCOMPARE(habilitados(), QStringList({"Descontos...", "Repassar...", "Extrato (PDF)...", "Comissões do mês..."}));
        // modalQueAbriu() refuses the dialog as soon as it opens, so this proves that the double
        // click reaches it without recording anything, and the rows are unchanged for the checks
        // that follow.
        QCOMPARE(modalQueAbriu([&]() { duploClique(fabio); }), QStringLiteral("Repassar ao proprietário"));
        selecionar(ana);
        // The discounts button stays on after the payout is recorded; what gets locked is the
        // content of its dialog, as descontosTravados() shows.
        QCOMPARE(habilitados(), QStringList({"Descontos...", "Desfazer", "Extrato (PDF)...", "Avisar o proprietário",
                                             "Comissões do mês..."}));
        QCOMPARE(modalQueAbriu([&]() { duploClique(ana); }), QString());
        QCOMPARE(modalQueAbriu([&]() { duploClique(linhaDe(QStringLiteral("Bruno Lima"))); }),
                 QStringLiteral("Repassar ao proprietário"));
    }

    // Registrar o mês em que o proprietário deve: a conta diz o que ele deve, o registro grava o líquido negativo,
    // a linha fica registrada com o que ele deve, e o total já repassado não desconta nada
    void repassarONegativo()
    {
        // No rent comes in on this contract, so the month is just this discount and the net is
        // -80,00, the full value because the property has a single owner.
        desconto(202, 4, QStringLiteral("IPTU"), 80, QStringLiteral("iptu"));
        abrir();
        selecionar(linhaDe(QStringLiteral("Fábio Nunes")));
        QString conta, depois;
        QStringList botoes;
        Interacao::quandoModal(QStringLiteral("Repassar ao proprietário"), [&](QWidget *w) {
            conta = w->findChild<QLabel *>(QStringLiteral("conta"))->text();
            // Nada foi pago: a caixa diz que o mês ficou registrado e não oferece o aviso do repasse
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                depois = caixa->text();
                for (QAbstractButton *b : caixa->buttons())
                    botoes << b->text();
                Interacao::clicar(Interacao::botao(caixa, QStringLiteral("Agora não")));
            });
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Marcar como repassado")));
        });
        Interacao::clicar(bt("repassar"));
        // Goes on only when no modal window is left, so the database and the table are read after
        // the whole chain has finished.
        QVERIFY(Interacao::esperar([]() { return !QApplication::activeModalWidget(); }));
        QVERIFY2(conta.endsWith(QStringLiteral("<tr><td><b>Líquido a repassar</b></td><td align='right'><b>R$ -80,00</b></td>"
                                               "</tr></table><br><span style='color:#b08900'>⚠ Não há o que repassar neste mês: "
                                               "<b>o proprietário deve R$ 80,00</b>. Marcar registra o mês com as taxas e os "
                                               "descontos cobrados; nada é pago a ele.</span>")),
                 qPrintable(conta));
        // Formatted to two decimals in SQL, so the check is a plain text comparison and does not
        // depend on how a floating-point number prints.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses WHERE id_pessoa = 6")).toString(),
                 QStringLiteral("-80.00"));
        const int fabio = linhaDe(QStringLiteral("Fábio Nunes"));
        QCOMPARE(depois, QStringLiteral("✅ Mês registrado: o proprietário deve R$ 80,00.\n\nO extrato do mês para Fábio Nunes:"));
        // Sorted first, because the order in which a message box lists its buttons is not what is
        // being checked.
        botoes.sort();
        QCOMPARE(botoes, QStringList({"Agora não", "Só gerar o PDF"}));
        // The form reads PIX because the test leaves the dialog's preselected choice alone. The
        // date is today's, the dialog's default, and not a day of the month on screen.
        QCOMPARE(texto(fabio, 7), QStringLiteral("✅ Registrado em %1 (PIX) · o proprietário deve R$ 80,00")
                                      .arg(QDate::currentDate().toString(QStringLiteral("dd/MM"))));
        // The debt has a total of its own. Adding the recorded -80,00 to what was already paid
        // would make that total look smaller than the money that really left.
        QCOMPARE(resumo(), QStringLiteral("<b>A repassar:</b> R$ 0,00 (0 repasses) &nbsp;·&nbsp; <b>Já repassado:</b> R$ 0,00 "
                                          "&nbsp;·&nbsp; <b>Taxas de administração do mês:</b> R$ 0,00 &nbsp;·&nbsp; <b>Os "
                                          "proprietários devem:</b> R$ 80,00"));
    }

    // O desconto maior que o que o mês tem a repassar pergunta antes, dizendo quanto o proprietário fica devendo;
    // "Não" não grava nada, "Sim" grava; o que cabe no mês não pergunta
    void descontoQueDeixaDevendo()
    {
        // The contract has no administration fee, so the month has exactly 2.178,01 to pass on,
        // the limit both halves of the test play against.
        pago(106, 4, QStringLiteral("aluguel"), 2178.01, 10);
        abrir();
        selecionar(linhaDe(QStringLiteral("Fábio Nunes")));
        QStringList perguntas;
        QList<int> gravados;
        Interacao::quandoModal(QStringLiteral("Descontos do repasse"), [&](QWidget *w) {
            auto *descricao = w->findChild<QLineEdit *>(QStringLiteral("descricao"));
            auto *valor = w->findChild<QLineEdit *>(QStringLiteral("valor"));
            auto *incluir = Interacao::botao(w, QStringLiteral("Incluir"));
            Interacao::digitar(descricao, QStringLiteral("Reforma do telhado"));
            // The money field takes digits as cents, so this is R$ 999.999,99. Against 2.178,01 it
            // leaves 2.178,01 - 999.999,99 = -997.821,98, the debt quoted in the question and
            // later shown in the table.
            Interacao::digitar(valor, QStringLiteral("99999999"));
            Interacao::CaixaLida pergunta;
            Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
            Interacao::clicar(incluir);
            perguntas << pergunta.titulo + QStringLiteral(": ") + pergunta.texto;
            // Counted inside the dialog, right after each answer, so the result is 0 after "No"
            // and 1 after "Yes". A count taken after closing could not tell which answer wrote the
            // row.
            gravados << BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos"));
            QCOMPARE(descricao->text(), QStringLiteral("Reforma do telhado")); // o que foi digitado fica
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(incluir);
            gravados << BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos"));
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt("descontos"));
        QCOMPARE(perguntas, QStringList({QStringLiteral("Descontos: Com este desconto, Fábio Nunes fica devendo R$ 997.821,98 no "
                                                        "repasse de %1 (o líquido do mês fica negativo).\n\nIncluir assim mesmo?")
                                             .arg(Lancamentos::competenciaBr(mes()))}));
        QCOMPARE(gravados, QList<int>({0, 1}));
        QCOMPARE(texto(linhaDe(QStringLiteral("Fábio Nunes")), 6), QStringLiteral("R$ -997.821,98"));

        // O que cabe no que o mês tem a repassar não pergunta
        BancoTeste::exec(QStringLiteral("DELETE FROM repasse_descontos"));
        // The delete above went straight to the database, so the screen has to be told to read the
        // month again before the row is used.
        tela->carregar();
        selecionar(linhaDe(QStringLiteral("Fábio Nunes")));
        QString caixa;
        Interacao::quandoModal(QStringLiteral("Descontos do repasse"), [&](QWidget *w) {
            Interacao::digitar(w->findChild<QLineEdit *>(QStringLiteral("descricao")), QStringLiteral("Chuveiro"));
            // R$ 2.178,01, exactly the month's net. It brings the net to 0,00, which is not a
            // debt, so the question must not appear: this is the boundary of the rule.
            Interacao::digitar(w->findChild<QLineEdit *>(QStringLiteral("valor")), QStringLiteral("217801"));
            // Uma caixa que aparecesse no "Incluir" seria lida e recusada aqui
            QTimer vigia;
            QObject::connect(&vigia, &QTimer::timeout, &vigia, [&caixa]() {
                if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    caixa = m->text();
                    m->done(QMessageBox::No);
                }
            });
            vigia.start(0);
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Incluir")));
            QApplication::processEvents();
            vigia.stop();
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt("descontos"));
        // Empty means that no message box came up during the inclusion. The two checks after it
        // confirm that the discount was written all the same.
        QCOMPARE(caixa, QString());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos")), 1);
        QCOMPARE(texto(linhaDe(QStringLiteral("Fábio Nunes")), 6), QStringLiteral("R$ 0,00"));
    }

    // Hiding a button does not stop a double click on the table, so that way into the payout
    // dialog needs a permission check of its own: level 1 opens nothing and level 2 opens the
    // dialog.
    void duploCliqueSoComNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("abriu");
        QTest::newRow("só ver") << 1 << QString();
        QTest::newRow("alterar") << 2 << "Repassar ao proprietário";
    }
    void duploCliqueSoComNivel()
    {
        QFETCH(int, nivel);
        QFETCH(QString, abriu);
        exemplo();
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        entrarComNivel(nivel);
        abrir();
        // Applied after abrir(), as in botoesPorNivel(), because it acts on the widgets of a
        // screen that already exists.
        PermissoesTela::aplicar(tela.get(), QStringLiteral("repasses"));
        QCOMPARE(modalQueAbriu([&]() { duploClique(linhaDe(QStringLiteral("Ana Souza"))); }), abriu);
    }

    // No mês do 1º aluguel: a intermediação entra nos descontos da linha e a comissão do corretor aparece
    void intermediacaoEComissoes()
    {
        exemplo();
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Gil Corretor')"));
        // Sets a 500,00 placement fee on the contract and gives the broker 30% of it. The fee is
        // charged to the owners by share, while the commission is worked out on the whole amount.
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 500, id_corretor = 7, corretor_pct = 30 "
                                        "WHERE id = 1"));
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        const int ana = linhaDe(QStringLiteral("Ana Souza"));
        // 60% of the 500,00 placement fee is 300,00, and 60% of the 150,00 repair is 90,00, so the
        // column shows 390,00 and the tooltip lists both parts.
        QCOMPARE(texto(ana, 5), QStringLiteral("R$ 390,00"));
        QCOMPARE(dica(ana, 5), QStringLiteral("Taxa de intermediação (1º aluguel do contrato): R$ 300,00\nConserto do chuveiro: "
                                              "R$ 90,00"));
        // O 1º aluguel paga a intermediação, não a taxa: a base fica só com a multa
        QCOMPARE(texto(ana, 4), QStringLiteral("R$ 0,72"));
        QCOMPARE(texto(ana, 6), QStringLiteral("R$ 0,48"));

        QStringList linha;
        QString total;
        Interacao::quandoModal(QStringLiteral("Comissões dos corretores - ") + Lancamentos::competenciaPorExtenso(mes()),
                               [&](QWidget *w) {
                                   auto *t = w->findChild<QTableWidget *>(QStringLiteral("comissoes"));
                                   // The row count sits in the loop condition so that item(0, c)
                                   // is read only when there is exactly one row. With none or
                                   // several, the list stays empty and the comparison below fails
                                   // in the normal way, not with a null item.
                                   for (int c = 0; t->rowCount() == 1 && c < t->columnCount(); ++c)
                                       linha << t->item(0, c)->text();
                                   total = w->findChild<QLabel *>(QStringLiteral("total"))->text();
                                   Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
                               });
        Interacao::clicar(bt("comissoes"));
        // 30% of 500,00 is 150,00, not divided among the owners. The property text carries a note
        // because no payout of this contract has been recorded yet.
        QCOMPARE(linha, QStringList({"Gil Corretor", Imoveis::descricao(10) + " (repasse ainda não feito)", "R$ 500,00",
                                     "30,00%", "R$ 150,00"}));
        QCOMPARE(total, QStringLiteral("Total das comissões: R$ 150,00"));
    }

    // Repassar: a conta no diálogo, a gravação com a forma e a observação, "Agora não", e desfazer
    void repassarEDesfazer()
    {
        exemplo();
        // With no placement fee the rent stays in the base of the administration fee, so the
        // account shows 36,72 and not the 0,72 of intermediacaoEComissoes().
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 0 WHERE id = 1"));
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        selecionar(linhaDe(QStringLiteral("Ana Souza")));
        QString conta;
        QString formaEscolhida;
        QStringList formas;
        Interacao::quandoModal(QStringLiteral("Repassar ao proprietário"), [&](QWidget *w) {
            conta = w->findChild<QLabel *>(QStringLiteral("conta"))->text();
            auto *forma = w->findChild<QComboBox *>(QStringLiteral("forma"));
            for (int i = 0; i < forma->count(); ++i)
                formas << forma->itemText(i);
            // Picks something other than the default to prove that the choice is carried through.
            // The item's data, "transferencia", is what gets stored, and its caption is what the
            // situation column prints.
            forma->setCurrentIndex(1);
            formaEscolhida = forma->currentData().toString();
            QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("data"))->date(), QDate::currentDate());
            auto *obs = w->findChild<QLineEdit *>(QStringLiteral("observacao"));
            QCOMPARE(obs->placeholderText(), QStringLiteral("opcional (ex.: comprovante nº ...)"));
            Interacao::digitar(obs, QStringLiteral("comprovante 123"));
            // Answers the box that follows the recording, so it has to be armed before the click
            // on the next line.
            Interacao::responderCaixa(QStringLiteral("Agora não"));
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Marcar como repassado")));
        });
        Interacao::clicar(bt("repassar"));
        QVERIFY(Interacao::esperar([]() { return !QApplication::activeModalWidget(); }));
        QCOMPARE(formas, QStringList({"PIX", "Transferência / TED", "Depósito", "Dinheiro", "Cheque"}));
        QCOMPARE(formaEscolhida, QStringLiteral("transferencia"));
        // The account is HTML, so the property description goes in escaped. The fee line gives the
        // rate, and each discount gets a line with this owner's share of it.
        QCOMPARE(conta, QStringLiteral("<b>Ana Souza</b><br>%1 · %2<br><br><table>"
                                       "<tr><td>Recebido</td><td align='right'>R$ 391,20</td></tr>"
                                       "<tr><td>(−) Taxa de administração (10,00%)</td><td align='right'>R$ 36,72</td></tr>"
                                       "<tr><td>(−) Conserto do chuveiro</td><td align='right'>R$ 90,00</td></tr>"
                                       "<tr><td><b>Líquido a repassar</b></td><td align='right'><b>R$ 264,48</b></td></tr>"
                                       "</table>")
                              .arg(Imoveis::descricao(10).toHtmlEscaped(), Lancamentos::competenciaPorExtenso(mes())));
        // Joins net value, form and observation into one text, so a single comparison covers what
        // the dialog wrote for this owner.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) || '|' || forma || '|' || observacao FROM repasses "
                                                  "WHERE id_pessoa = 1"))
                     .toString(),
                 QStringLiteral("264.48|transferencia|comprovante 123"));
        // A mesma linha fica escolhida, agora repassada; "Agora não" não gerou extrato nenhum
        const int ana = linhaDe(QStringLiteral("Ana Souza"));
        // Recording reloads the table, and the selection has to survive that, because the undo
        // step below acts on the selected row.
        QCOMPARE(tela->linhaSelecionada(), ana);
        QCOMPARE(texto(ana, 7), QStringLiteral("✅ Repassado em %1 (Transferência / TED)")
                                    .arg(QDate::currentDate().toString(QStringLiteral("dd/MM"))));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);

        Interacao::CaixaLida pergunta;
        Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
        Interacao::clicar(bt("desfazer"));
        QCOMPARE(pergunta.titulo, QStringLiteral("Desfazer"));
        QCOMPARE(pergunta.texto, QStringLiteral("Voltar o repasse de Ana Souza (%1, R$ 264,48) para \"a repassar\"?\n\nUse quando "
                                                "foi marcado por engano. O valor volta a ser calculado com o que foi recebido.")
                                     .arg(Imoveis::descricao(10)));
        // Answering "No" leaves the recorded payout in place; only the "Yes" further down removes
        // it.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 1);
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(bt("desfazer"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        // After the undo the same owner is still selected and the row is calculated again, which
        // brings the situation back to open.
        QCOMPARE(tela->linhaSelecionada(), linhaDe(QStringLiteral("Ana Souza")));
        QCOMPARE(texto(tela->linhaSelecionada(), 7), QStringLiteral("A repassar"));
    }

    // Cancelar não grava; "Só gerar o PDF" guarda e abre o extrato sem mandar nada
    void cancelarESoOPdf()
    {
        exemplo();
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        // Set up before the screen opens, so that any request made during the test is counted; the
        // last check wants none.
        FakeWebApi api;
        api.usarComoApi();
        abrir();
        selecionar(linhaDe(QStringLiteral("Bruno Lima")));
        // The dialog's cancel button has to leave the table of payouts empty, or the count of 1
        // after the second attempt would prove nothing.
        Interacao::quandoModal(QStringLiteral("Repassar ao proprietário"),
                               [](QWidget *w) { Interacao::clicar(Interacao::botao(w, QStringLiteral("Cancelar"))); });
        Interacao::clicar(bt("repassar"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);

        Interacao::CaixaLida depois;
        Interacao::quandoModal(QStringLiteral("Repassar ao proprietário"), [&depois](QWidget *w) {
            Interacao::responderCaixa(QStringLiteral("Só gerar o PDF"), &depois);
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Marcar como repassado")));
        });
        Interacao::clicar(bt("repassar"));
        QVERIFY(Interacao::esperar([]() { return !QApplication::activeModalWidget(); }));
        QCOMPARE(depois.titulo, QStringLiteral("Repassar"));
        QCOMPARE(depois.texto, QStringLiteral("✅ Marcado como repassado.\n\nO extrato do mês para Bruno Lima:"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses WHERE id_pessoa = 2")), 1);
        // The statement is filed as an issued document even though it was not sent to anyone.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'repasse' "
                                                   "AND id_registro = 2")),
                 1);
        // Exactly one file was opened, caught by the recorder that initTestCase() registered.
        QCOMPARE(abridor.abertos.size(), 1);
        QCOMPARE(api.pedidos().size(), 0);
    }

    // As partes do Apto 102 somam 200%: a linha tem o alerta, o resumo avisa e "Repassar..." pergunta antes
    void partesQueNaoSomam100()
    {
        // Each owner has 100% out of a total of 200%, so each gets half: 500,00 received minus a
        // 50,00 fee is 450,00. Taking the 100% at face value would pay out the 1.000,00 twice.
        pago(105, 2, QStringLiteral("aluguel"), 1000, 10);
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        const int davi = linhaDe(QStringLiteral("Davi Rocha"));
        QVERIFY(davi >= 0);
        QCOMPARE(texto(davi, 6), QStringLiteral("R$ 450,00"));
        QVERIFY(!tabela()->item(davi, 0)->icon().isNull());
        QVERIFY2(dica(davi, 0).contains(QStringLiteral("somam 200,00%, e não 100%")), qPrintable(dica(davi, 0)));
        // The warning about the sum takes the place of the usual line with the owner's share; the
        // two do not appear together.
        QVERIFY(!dica(davi, 0).contains(QStringLiteral("A parte dele(a)")));
        QVERIFY2(resumo().contains(QStringLiteral("<br>")) && resumo().contains(QStringLiteral("não somam 100%")),
                 qPrintable(resumo()));
        selecionar(davi);

        Interacao::CaixaLida alerta;
        Interacao::responderCaixa(QStringLiteral("No"), &alerta);
        // With deixarCaixas on, the watcher leaves the question to the handler armed just above
        // and refuses only other windows. The empty result shows that after "No" the payout dialog
        // did not open.
        QCOMPARE(modalQueAbriu([this]() { Interacao::clicar(bt("repassar")); }, true), QString());
        QCOMPARE(alerta.titulo, QStringLiteral("Repassar"));
        QVERIFY2(alerta.texto.startsWith(QStringLiteral("As partes dos proprietários de %1 somam 200,00%, e não 100%.")
                                             .arg(Imoveis::descricao(11))),
                 qPrintable(alerta.texto));
        QVERIFY(alerta.texto.contains(QStringLiteral("Davi Rocha fica com 100,00% de 200,00%")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);

        // Three windows follow one click: the question about the shares, the payout dialog and the
        // box after recording. The first two are armed here; the third is armed inside the dialog.
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::quandoModal(QStringLiteral("Repassar ao proprietário"), [](QWidget *w) {
            Interacao::responderCaixa(QStringLiteral("Agora não"));
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Marcar como repassado")));
        });
        Interacao::clicar(bt("repassar"));
        QVERIFY(Interacao::esperar([]() { return !QApplication::activeModalWidget(); }));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM repasses WHERE id_pessoa = 4")).toDouble(), 450.0);
    }

    // Os descontos do mês: a sugestão pelo tipo, "Incluir" só com descrição e valor, excluir com pergunta
    void descontos()
    {
        exemplo();
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        selecionar(linhaDe(QStringLiteral("Ana Souza")));
        const QString mesBr = Lancamentos::competenciaBr(mes());
        // Collects in order the texts seen while the dialog is open, to compare them in one go
        // after it closes.
        QStringList passos;
        Interacao::quandoModal(QStringLiteral("Descontos do repasse"), [&](QWidget *w) {
            auto *lista = w->findChild<QTableWidget *>(QStringLiteral("lista"));
            auto *tipo = w->findChild<QComboBox *>(QStringLiteral("tipo"));
            auto *descricao = w->findChild<QLineEdit *>(QStringLiteral("descricao"));
            auto *valor = w->findChild<QLineEdit *>(QStringLiteral("valor"));
            auto *incluir = Interacao::botao(w, QStringLiteral("Incluir"));
            auto *excluir = Interacao::botao(w, QStringLiteral("Excluir"));
            QVERIFY(!w->findChild<QLabel *>(QStringLiteral("travado")));
            QCOMPARE(lista->rowCount(), 1);
            QCOMPARE(lista->item(0, 0)->text(), QStringLiteral("Conserto do chuveiro"));
            // The first cell of each row carries the id of the discount as user data, here the 201
            // inserted by exemplo().
            QCOMPARE(lista->item(0, 0)->data(Qt::UserRole).toInt(), 201);
            QCOMPARE(lista->item(0, 1)->text(), QStringLiteral("Conserto / manutenção"));
            QCOMPARE(lista->item(0, 2)->text(), QStringLiteral("R$ 150,00"));
            QCOMPARE(tipo->currentData().toString(), QStringLiteral("conserto"));
            QVERIFY(!incluir->isEnabled());
            QVERIFY(!excluir->isEnabled());
            // Choosing a type fills in a description with the month. The second choice replaces
            // the first suggestion, since nobody has typed over it yet.
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("iptu")));
            passos << descricao->text();
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("condominio")));
            passos << descricao->text() << descricao->placeholderText();
            QVERIFY(!incluir->isEnabled()); // sem valor
            Interacao::digitar(valor, QStringLiteral("0"));
            QVERIFY(!incluir->isEnabled()); // R$ 0,00
            // Digits are cents, so this is R$ 45,00. The button turns on only now, with both a
            // description and a value above zero.
            Interacao::digitar(valor, QStringLiteral("4500"));
            QVERIFY(incluir->isEnabled());
            Interacao::clicar(incluir);
            QCOMPARE(lista->rowCount(), 2);
            // After an inclusion the form goes back to its starting state: empty description, R$
            // 0,00 and the repair type.
            passos << descricao->text() << valor->text() << tipo->currentData().toString();
            QVERIFY(!incluir->isEnabled());
            // Só espaços não valem como descrição; o que a pessoa digitou não é trocado pela sugestão
            Interacao::digitar(descricao, QStringLiteral("   "));
            Interacao::digitar(valor, QStringLiteral("100"));
            QVERIFY(!incluir->isEnabled());
            Interacao::substituir(descricao, QStringLiteral("Tarifa"));
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("iptu")));
            passos << descricao->text();

            lista->selectRow(0);
            QVERIFY(excluir->isEnabled());
            Interacao::CaixaLida pergunta;
            Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
            Interacao::clicar(excluir);
            passos << pergunta.titulo + QStringLiteral(": ") + pergunta.texto;
            QCOMPARE(lista->rowCount(), 2);
            // Refusing the question keeps the row selected, so the deletion can be tried again
            // without choosing it anew.
            QVERIFY(excluir->isEnabled());
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(excluir);
            QCOMPARE(lista->rowCount(), 1);
            // The row left is the one included in this dialog, which shows that the selected
            // discount was deleted and not the latest one.
            QCOMPARE(lista->item(0, 2)->text(), QStringLiteral("R$ 45,00"));
            Interacao::clicar(w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close));
        });
        Interacao::clicar(bt("descontos"));
        QCOMPARE(passos, QStringList({"IPTU " + mesBr, "Condomínio " + mesBr, "a descrição", "", "R$ 0,00", "conserto",
                                      "Tarifa", "Descontos: Excluir o desconto \"Conserto do chuveiro\"?"}));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao || '|' || tipo || '|' || printf('%.2f', valor) FROM repasse_descontos"))
                     .toString(),
                 QStringLiteral("Condomínio %1|condominio|45.00").arg(mesBr));
        // Ao fechar, a tela recarrega: a Ana tem agora 60% de 45,00 de desconto
        QCOMPARE(texto(linhaDe(QStringLiteral("Ana Souza")), 5), QStringLiteral("R$ 27,00"));
    }

    // Repassado o de um dos donos, os descontos do contrato ficam travados para os dois
    void descontosTravados()
    {
        exemplo();
        // The recorded payout is the other owner's; the dialog below is opened from the row of the
        // owner who is still open.
        repassado(301, 1, 2, 176.32, 8, QStringLiteral("pix"));
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        abrir();
        selecionar(linhaDe(QStringLiteral("Ana Souza")));
        bool travado = false;
        QList<bool> ligados;
        Interacao::quandoModal(QStringLiteral("Descontos do repasse"), [&](QWidget *w) {
            auto *aviso = w->findChild<QLabel *>(QStringLiteral("travado"));
            travado = aviso && aviso->text().startsWith(QStringLiteral("🔒 Este contrato já foi repassado neste mês."));
            QCOMPARE(w->findChild<QTableWidget *>(QStringLiteral("lista"))->rowCount(), 1);
            // A row is selected first so that the delete button, normally off without a selection,
            // can only be off because of the lock.
            w->findChild<QTableWidget *>(QStringLiteral("lista"))->selectRow(0);
            for (const char *nome : {"tipo", "descricao", "valor", "incluir", "excluir"})
                ligados << w->findChild<QWidget *>(QString::fromLatin1(nome))->isEnabled();
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt("descontos"));
        QVERIFY(travado);
        QCOMPARE(ligados, QList<bool>({false, false, false, false, false}));
    }

    // O aviso: o e-mail vai, o WhatsApp falha; a falha fica na tela e "Mandar de novo" manda só o WhatsApp
    void avisoQueFalhaEMandarDeNovo()
    {
        exemplo();
        repassado(301, 1, 1, 264.48, 8, QStringLiteral("pix"));
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        FakeWebApi api;
        api.usarComoApi();
        api.rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{"ok", true}});
        // The fake server answers 200 with ok set to false: the failure is in the body, so a
        // client that looked only at the HTTP status would take it as sent.
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200,
                 QJsonObject{{"ok", false}, {"erro", "whatsapp_nao_configurado"}});
        abrir();
        selecionar(linhaDe(QStringLiteral("Ana Souza")));
        QVERIFY(!bt("mandarDeNovo")->isEnabled());

        Interacao::CaixaLida caixa;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        // Each round needs its own handler and a cleared record, or the wait below would be met by
        // the box of the round before.
        const auto ler = [&]() {
            caixa = {};
            Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                caixa.apareceu = true;
                caixa.titulo = m->windowTitle();
                caixa.texto = m->text();
                icone = m->icon();
                m->accept();
            });
        };
        ler();
        Interacao::clicar(bt("avisar"));
        QVERIFY(!bt("avisar")->isEnabled()); // não sai um segundo aviso enquanto o primeiro não volta
        // Waits on the event loop, since the box comes only after both requests have been
        // answered; the limit is wide to suit slow machines.
        QVERIFY(Interacao::esperar([&]() { return caixa.apareceu; }, 15000));
        QCOMPARE(caixa.titulo, QStringLiteral("Avisar o proprietário"));
        QCOMPARE(icone, QMessageBox::Warning);
        QCOMPARE(caixa.texto, QStringLiteral("✅ Extrato enviado por e-mail para ana@exemplo.com.br.\n\nO WhatsApp do tarvelo "
                                             "ainda não está configurado no servidor."));
        QVERIFY(avisos()->isVisible());
        QVERIFY2(avisos()->text().contains(QStringLiteral("O aviso a <b>Ana Souza</b> não foi (o WhatsApp): O WhatsApp do "
                                                          "tarvelo ainda não está configurado no servidor.")),
                 qPrintable(avisos()->text()));
        QVERIFY(bt("mandarDeNovo")->isEnabled());
        // One request per channel: the failed WhatsApp was not tried again by itself.
        QCOMPARE(api.pedidos().size(), 2);

        // Só o que não foi sai de novo
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{{"ok", true}});
        // Clears the log, so the count after the second round covers that round alone. One
        // request, to the WhatsApp path, proves that the e-mail did not go out twice.
        api.limparPedidos();
        ler();
        Interacao::clicar(bt("mandarDeNovo"));
        QVERIFY(Interacao::esperar([&]() { return caixa.apareceu; }, 15000));
        QCOMPARE(icone, QMessageBox::Information);
        QCOMPARE(caixa.texto, QStringLiteral("✅ Aviso do repasse enviado pelo WhatsApp para Ana Souza."));
        QCOMPARE(api.pedidos().size(), 1);
        QCOMPARE(api.pedidos().first().caminho, QStringLiteral("/v1/avisos/whatsapp"));
        // Once the pending channel succeeds, the failure notice goes away and the resend button
        // turns off, because nothing is left to send.
        QVERIFY(!avisos()->isVisible());
        QVERIFY(!bt("mandarDeNovo")->isEnabled());
        QVERIFY(bt("avisar")->isEnabled());
    }

    // Fechada a tela enquanto o e-mail vai, o WhatsApp não sai e nenhuma caixa aparece
    void telaFechadaNoMeioDoAviso()
    {
        exemplo();
        repassado(301, 1, 1, 264.48, 8, QStringLiteral("pix"));
        QVERIFY2(!semCalculo(), "o cálculo dos repasses do mês voltou vazio com lançamentos pagos no mês");
        FakeWebApi api;
        api.usarComoApi();
        // Holds the answers back for 200 ms, so the screen can be closed while the e-mail is still
        // on its way.
        api.atrasar(200);
        api.rota("POST", QStringLiteral("/v1/avisos/email"), 200, QJsonObject{{"ok", true}});
        api.rota("POST", QStringLiteral("/v1/avisos/whatsapp"), 200, QJsonObject{{"ok", true}});
        abrir();
        selecionar(linhaDe(QStringLiteral("Ana Souza")));
        Interacao::clicar(bt("avisar"));
        // Waits until the server has the request. Closing earlier could mean that nothing was
        // sent, and the test would pass without checking anything.
        QVERIFY(api.esperarPedidos(1));
        // Destroys the screen rather than hiding it, so the answer arrives with its receiver gone.
        // From here on the helpers that go through tela cannot be used.
        tela.reset();
        Interacao::CaixaLida caixa;
        Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &caixa, 1500);
        // The result is ignored on purpose: in the good case no box comes and the full time runs
        // out, which also gives an unwanted WhatsApp request time to show up in the list below.
        Interacao::esperar([&]() { return caixa.apareceu; }, 1500);
        QVERIFY(!caixa.apareceu);
        for (const FakeWebApi::Pedido &p : api.pedidos())
            QCOMPARE(p.caminho, QStringLiteral("/v1/avisos/email"));
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The .moc include
// after it is required because the Q_OBJECT classes are defined in this .cpp and not in a header.
QTEST_MAIN(TstRepassesView)
#include "tst_repassesview.moc"
