/*
 * Drives the charges screen through its real widgets against a fresh test database and compares
 * what a user would see: cell texts, colours, totals, and which buttons show. Qt Test calls init
 * before each test function or data row and cleanup after it, so rows written by one never reach
 * the next. A screen test writes its rows first with lancar or receber, then calls abrir, then
 * clicks and reads through the small finders, which look widgets up by object name. Those finders
 * need the screen in tela, so abrir has to come before them. Two tests leave the screen out and
 * check the alphabetical order and the list model directly.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "banco/DbLocal.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "lancamentos/CobrancasLista.h"
#include "pessoas/Pessoas.h"
#include "lancamentos/CobrancasView.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QDialog>
#include <QTimer>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

// A tela "Cobranças": os dois modos, o mês, os filtros, as colunas com o atraso e a multa e os juros de
// hoje, as cores da situação, a linha dos totais (e o aviso dos meses anteriores) e os botões.
class TstCobrancasView : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> banco;
    // Declared after banco, so it is also destroyed before it: the screen goes while its database
    // still exists. cleanup keeps the same order by hand.
    std::unique_ptr<CobrancasView> tela;
    // Read once, when the test object is built. Due dates and expected texts are counted from it,
    // so the expectations hold on whatever day the tests run.
    const QDate hoje = QDate::currentDate();

    // The text form in which dates are stored. Year first means that comparing the texts gives the
    // same order as comparing the dates.
    static QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    // Lançamento do contrato 1 (2% de multa, 1% ao mês) da pessoa e do imóvel dados
    static void lancar(int id, int pessoa, double valor, const QString &vencimento, const QString &descricao = QStringLiteral("Aluguel"),
                       int imovel = 10)
    {
        // The amount goes in as text with two decimals. QString::number always writes a dot, so
        // the Brazilian default locale set in initTestCase does not turn 1234.56 into 1234,56
        // here. The competencia is fixed at 2025-01 whatever the due date is, so a row's month on
        // the screen comes from vencimento.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, descricao, "
                                        "valor, vencimento, situacao) VALUES (?, '2025-01', ?, ?, 1, ?, ?, ?, 'aberto')"),
                         {id, pessoa, imovel, descricao, QString::number(valor, 'f', 2), vencimento});
    }
    // Writes a row that is already paid, without going through Recebimento. The same date serves
    // as due date and payment date, so the row was never late, and any charge shown for it is only
    // pago minus valor: 1020.33 paid on 1000 shows as R$ 20,33.
    static void receber(int id, int pessoa, double valor, double pago, const QString &em, const QString &forma)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, descricao, "
                                        "valor, vencimento, situacao, pago_em, valor_pago, forma_pagamento) "
                                        "VALUES (?, '2025-01', ?, 10, 1, 'Aluguel', ?, ?, 'pago', ?, ?, ?)"),
                         {id, pessoa, QString::number(valor, 'f', 2), em, em, QString::number(pago, 'f', 2), forma});
    }
    // Rows written before this call are in the first load; rows written later show up only after
    // something makes the screen reload. The window is really shown, at a size that leaves room
    // for the table, because the tests ask isVisible and click at cell positions, and both need a
    // laid-out window.
    CobrancasView *abrir()
    {
        tela = std::make_unique<CobrancasView>();
        tela->resize(1200, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    QTableView *tabela() const { return tela->findChild<QTableView *>(QStringLiteral("tabela")); }
    QAbstractItemModel *modelo() const { return tabela()->model(); }
    QString celula(int linha, int coluna, int papel = Qt::DisplayRole) const
    {
        return modelo()->data(modelo()->index(linha, coluna), papel).toString();
    }
    // The row number depends on the current sort and filter, so tests look it up by the id kept
    // under Qt::UserRole in column 0 and do not hold on to it across a reload. Gives -1 when the
    // id is not listed, which some tests use to prove that a row was left out.
    int linhaDoId(int id) const
    {
        for (int r = 0; r < modelo()->rowCount(); ++r)
            if (modelo()->data(modelo()->index(r, 0), Qt::UserRole).toInt() == id)
                return r;
        return -1;
    }
    // Reads the column from top to bottom in the order on display, so comparing the result with a
    // list checks the sorting as well as the texts.
    QStringList coluna(int c) const
    {
        QStringList l;
        for (int r = 0; r < modelo()->rowCount(); ++r)
            l << celula(r, c);
        return l;
    }
    QStringList cabecalhos() const
    {
        QStringList l;
        for (int c = 0; c < modelo()->columnCount(); ++c)
            l << modelo()->headerData(c, Qt::Horizontal).toString();
        return l;
    }
    // Returns the label's raw text, with its HTML tags, so expected values must carry the same
    // tags and colours.
    QString totais() const { return tela->findChild<QLabel *>(QStringLiteral("totais"))->text(); }
    QPushButton *bt(const char *nome) const { return tela->findChild<QPushButton *>(QString::fromLatin1(nome)); }
    QComboBox *modo() const { return tela->findChild<QComboBox *>(QStringLiteral("modo")); }
    QPushButton *todos() const { return bt("todosEmAberto"); }
    QCheckBox *soAtraso() const { return tela->findChild<QCheckBox *>(QStringLiteral("soEmAtraso")); }
    QLineEdit *campoBusca() const { return tela->findChild<QLineEdit *>(QStringLiteral("busca")); }
    // Selects by a real mouse click, so the screen's own selection handling runs. The click goes
    // to the viewport, which is the widget that receives mouse events in a Qt item view, and aims
    // at column 1, which stays visible in both modes. A failed QVERIFY2 returns from this helper
    // only: the test is marked as failed, but its next lines still run.
    void selecionar(int id)
    {
        const int r = linhaDoId(id);
        QVERIFY2(r >= 0, "lançamento fora da lista");
        const QRect ret = tabela()->visualRect(modelo()->index(r, 1));
        QTest::mouseClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
    }
    // Gives the captions of the visible buttons in the fixed order of this name list, so expected
    // lists must follow that order and not the position on the screen. A button that is visible
    // but disabled still counts.
    QStringList botoesVisiveis() const
    {
        QStringList vistos;
        for (const char *nome : {"receber", "recibo", "fatura", "documento", "desfazer"})
            if (bt(nome)->isVisible())
                vistos << bt(nome)->text();
        return vistos;
    }
    // Creates an active user who is not an administrator and holds just one permission, then logs
    // in with the normal password check. The key cobrancas must match the one given to
    // PermissoesTela::aplicar, otherwise the level would not be found for the screen. cleanup logs
    // the user out again.
    void entrarComNivel(int nivel)
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("cobrancas"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private Q_SLOTS:
    // Runs once, before any screen exists. QLocale objects built without arguments from here on
    // are Brazilian, so 1020.33 formats as 1.020,33 wherever they are used.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        // The base rows that the tests count on: three people, property 10 inside a building
        // group, property 11 with no group, and contract 1 with a 2% fine and 1% a month. The
        // first name is in capitals on purpose for the search and sorting tests.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'ANA SOUZA'), (2, 'Bruno Lima'), (3, 'Célia Dias')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'predio', 'Edifício Aurora')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (10, 5, 'Apto 101'), (11, 0, 'Casa Verde')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (1, 10, 2, 1)"));
    }
    void cleanup()
    {
        // Order matters: log out while the database is still there, then destroy the screen, and
        // drop the database last, when no widget can query it any more.
        Usuarios::sair();
        tela.reset();
        banco.reset();
    }

    void montagemEModos()
    {
        abrir();
        const QDate mes(hoje.year(), hoje.month(), 1);
        QCOMPARE(tela->findChild<QLabel *>(QStringLiteral("rotuloMes"))->text(), CobrancasView::textoDoMes(mes));
        QCOMPARE(CobrancasView::textoDoMes(QDate(2026, 3, 1)), QStringLiteral("março de 2026"));
        QCOMPARE(cabecalhos(), QStringList({"Quem paga", "Imóvel", "Descrição", "Vencimento", "Atraso", "Valor",
                                            "Multa + juros", "Total hoje", "Situação"}));
        // The starting state is open charges of the current month. With no rows, the totals line
        // is the "nothing open" message and not a zero amount.
        QVERIFY(tela->porMes());
        QVERIFY(todos()->isVisible());
        QVERIFY(soAtraso()->isVisible());
        QVERIFY(!tabela()->isColumnHidden(CobrancasLista::Atraso));
        QCOMPARE(campoBusca()->placeholderText(), QStringLiteral("Buscar por pessoa ou imóvel"));
        QCOMPARE(totais(), QStringLiteral("✅ Nada em aberto que vença em %1.").arg(CobrancasView::textoDoMes(mes)));

        // Index 1 is the received mode. The table keeps its nine columns and changes three
        // headings; the delay column is hidden, not removed, so the column numbers used by celula
        // mean the same place in both modes.
        modo()->setCurrentIndex(1);
        QCOMPARE(cabecalhos(), QStringList({"Quem paga", "Imóvel", "Descrição", "Pago em", "Atraso", "Valor",
                                            "Encargos pagos", "Recebido", "Situação"}));
        QVERIFY(tabela()->isColumnHidden(CobrancasLista::Atraso));
        QVERIFY(!todos()->isVisible());
        QVERIFY(!soAtraso()->isVisible());
        QCOMPARE(totais(), QStringLiteral("0 recebimentos em %1: <b><span style='color:#2f9e44'>R$ 0,00</span></b>")
                               .arg(CobrancasView::textoDoMes(mes)));
    }

    // Atrasado, vence hoje e vence amanhã: os dias, a multa e os juros de hoje, o total e a cor
    void emAbertoComOAtrasoDeHoje_data()
    {
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("atraso");
        QTest::addColumn<QString>("encargos");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("cor");
        // Worked example on R$ 1.000,00: the fine is 2%, or 20,00, once; interest is 1% a month
        // counted by day over 30, so one day is 1000 x 0,01 / 30 = 0,33. Together 20,33. At 45
        // days the interest is 15,00 and the sum 35,00.
        QTest::newRow("ontem") << -1 << "1 dia" << "R$ 20,33" << "R$ 1.020,33" << "⚠ em atraso" << "#d64545";
        QTest::newRow("45 dias") << -45 << "45 dias" << "R$ 35,00" << "R$ 1.035,00" << "⚠ em atraso" << "#d64545";
        // The due day itself is not late: no fine, no interest and an empty delay cell. Charges
        // start on the day after.
        QTest::newRow("hoje") << 0 << "" << "R$ 0,00" << "R$ 1.000,00" << "vence hoje" << "#b08900";
        QTest::newRow("amanhã") << 1 << "" << "R$ 0,00" << "R$ 1.000,00" << "vence em 1 dia" << "#b08900";
        QTest::newRow("em 12 dias") << 12 << "" << "R$ 0,00" << "R$ 1.000,00" << "vence em 12 dias" << "#b08900";
    }
    void emAbertoComOAtrasoDeHoje()
    {
        QFETCH(int, dias);
        QFETCH(QString, atraso);
        QFETCH(QString, encargos);
        QFETCH(QString, total);
        QFETCH(QString, situacao);
        QFETCH(QString, cor);
        const QDate vence = hoje.addDays(dias);
        lancar(7, 1, 1000, iso(vence));
        abrir();
        // Leaves the month view first, since a due date 45 days back or 12 days ahead can fall
        // outside the current month and the row would not be listed.
        Interacao::clicar(todos());
        QVERIFY(!tela->porMes());
        QVERIFY(!tela->findChild<QLabel *>(QStringLiteral("rotuloMes"))->isEnabled());
        QCOMPARE(modelo()->rowCount(), 1);
        QCOMPARE(celula(0, 0), QStringLiteral("ANA SOUZA"));
        QCOMPARE(celula(0, 0, Qt::UserRole), QStringLiteral("7"));
        QCOMPARE(celula(0, 1), QStringLiteral("Apto 101 - Edifício Aurora"));
        QCOMPARE(celula(0, 2), QStringLiteral("Aluguel"));
        QCOMPARE(celula(0, 3), vence.toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(celula(0, 4), atraso);
        QCOMPARE(celula(0, 5), QStringLiteral("R$ 1.000,00"));
        QCOMPARE(celula(0, 6), encargos);
        QCOMPARE(celula(0, 7), total);
        QCOMPARE(celula(0, 8), situacao);
        QCOMPARE(modelo()->data(modelo()->index(0, 8), Qt::ForegroundRole).value<QColor>().name(), cor);
        QCOMPARE(modelo()->data(modelo()->index(0, 7), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Chaves de ordenação: a data guardada e os números
        QCOMPARE(modelo()->data(modelo()->index(0, 3), CobrancasLista::PapelChave).toString(), iso(vence));
        // The sort key for the delay is never negative: due 45 days ago gives 45, while due in 12
        // days gives 0, the same as due today.
        QCOMPARE(modelo()->data(modelo()->index(0, 4), CobrancasLista::PapelChave).toInt(), std::max(0, -dias));
        const bool atrasado = dias < 0;
        QCOMPARE(totais(), QStringLiteral("1 em aberto, <b>%1</b> hoje (com multa e juros)%2")
                               .arg(total, atrasado ? QStringLiteral(" · <span style='color:#d64545'>1 em atraso: %1</span>").arg(total)
                                                    : QString()));
    }

    // O restante de um parcial atrasado (R$ 1.234,56 vencido há 41 dias, R$ 600,00 recebidos há 10 dias): a multa
    // já foi paga, e a linha dele mostra só os juros desses dez dias; um lançamento igual que nunca foi recebido
    // paga a multa de 2% (13,44) e os mesmos juros
    void restanteSemOutraMulta()
    {
        // How the remainder comes to R$ 672,01: the payment falls 31 days after the due date, so
        // the debt is 1.234,56 plus a fine of 24,69 plus interest of 12,76, which makes 1.272,01.
        // Taking off 600,00 leaves 672,01, the very amount and due date given to row 8 so that the
        // two can be compared.
        lancar(7, 1, 1234.56, iso(hoje.addDays(-41)));
        lancar(8, 2, 672.01, iso(hoje.addDays(-10)));
        // The amount is in cents: 60000 is R$ 600,00. The payment is made before abrir so that the
        // first load already has the new row, whose id comes back in idRestante.
        const Recebimento::Gravacao g = Recebimento::receber(7, hoje.addDays(-10), 60000, QStringLiteral("pix"));
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        abrir();
        Interacao::clicar(todos());
        QCOMPARE(modelo()->rowCount(), 2);
        const int resto = linhaDoId(g.idRestante);
        const int outro = linhaDoId(8);
        QVERIFY(resto >= 0 && outro >= 0);
        QCOMPARE(celula(resto, CobrancasLista::Descricao), QStringLiteral("Aluguel (restante)"));
        QCOMPARE(celula(resto, CobrancasLista::Atraso), QStringLiteral("10 dias"));
        QCOMPARE(celula(resto, CobrancasLista::Valor), QStringLiteral("R$ 672,01"));
        // Ten days at 1% a month on 672,01 is 672,01 x 0,01 x 10 / 30 = 2,24, and nothing else.
        // Row 8 adds its own fine of 13,44 to the same interest and reaches 15,68.
        QCOMPARE(celula(resto, CobrancasLista::Encargos), QStringLiteral("R$ 2,24"));
        QCOMPARE(celula(resto, CobrancasLista::Total), QStringLiteral("R$ 674,25"));
        QCOMPARE(celula(outro, CobrancasLista::Encargos), QStringLiteral("R$ 15,68"));
        QCOMPARE(celula(outro, CobrancasLista::Total), QStringLiteral("R$ 687,69"));
        QCOMPARE(totais(), QStringLiteral("2 em aberto, <b>R$ 1.361,94</b> hoje (com multa e juros) · <span "
                                          "style='color:#d64545'>2 em atraso: R$ 1.361,94</span>"));
    }

    // Um mês sem nada que vença, com atrasados de antes: o aviso em vermelho (sem multa e juros)
    void avisoDosMesesAnteriores()
    {
        // The notice adds up 1000 + 500 + 200 = 1.700,00 in three rows. Row 3 is due today, so it
        // stays out even though the month on display is the next one, and the sum uses the plain
        // amounts, with no fine or interest.
        lancar(1, 1, 1000, iso(hoje.addDays(-1)));
        lancar(2, 2, 500, iso(hoje.addDays(-40)));
        lancar(3, 3, 300, iso(hoje));  // não é de antes de hoje
        lancar(4, 1, 200, QStringLiteral("")); // sem vencimento: nunca listado, mas conta no aviso
        abrir();
        tela->mudarMes(1);
        const QDate seguinte = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
        QCOMPARE(modelo()->rowCount(), 0);
        QCOMPARE(totais(),
                 QStringLiteral("✅ Nada em aberto que vença em %1.<br><span style='color:#d64545'>⚠ Há também 3 em atraso de "
                                "meses anteriores: R$ 1.700,00 (sem multa e juros). Clique em <b>Todos em aberto</b> para ver.</span>")
                     .arg(CobrancasView::textoDoMes(seguinte)));
        // Todos em aberto: tudo com vencimento, sem o " em " e sem o aviso
        Interacao::clicar(todos());
        // Rows 1, 2 and 3 are listed. Row 4 has an empty due date, so it is counted in the notice
        // but has no place in the list.
        QCOMPARE(modelo()->rowCount(), 3);
        QVERIFY(linhaDoId(4) < 0);
        QVERIFY(!totais().contains(QStringLiteral(" em %1").arg(CobrancasView::textoDoMes(seguinte))));
        QVERIFY(!totais().contains(QStringLiteral("meses anteriores")));
        QVERIFY(totais().startsWith(QStringLiteral("3 em aberto, <b>")));
        // A seta desliga o "Todos em aberto" e mostra o mês ao lado do que estava
        tela->mudarMes(1);
        QVERIFY(!todos()->isChecked());
        QVERIFY(tela->porMes());
        QCOMPARE(tela->findChild<QLabel *>(QStringLiteral("rotuloMes"))->text(),
                 CobrancasView::textoDoMes(seguinte.addMonths(1)));
    }

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("minúsculas acham maiúsculas") << "ana sou" << QList<int>{1};
        QTest::newRow("pelo imóvel") << "casa ver" << QList<int>{3};
        QTest::newRow("pelo prédio") << "aurora" << QList<int>{1, 2};
        // Spaces alone count as no search at all, so the three rows come back.
        QTest::newRow("só espaços") << "   " << QList<int>{1, 2, 3};
        QTest::newRow("nada") << "zzz" << QList<int>{};
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, ids);
        lancar(1, 1, 100, iso(hoje));
        lancar(2, 2, 100, iso(hoje));
        lancar(3, 3, 100, iso(hoje), QStringLiteral("Aluguel"), 11);
        abrir();
        Interacao::clicar(todos());
        // The rows are read right after setText, with no event processing in between, so the list
        // has to reload inside the text change. A search delayed by a timer would make this test
        // read the old rows.
        campoBusca()->setText(texto);
        QList<int> vistos;
        for (int r = 0; r < modelo()->rowCount(); ++r)
            vistos << celula(r, 0, Qt::UserRole).toInt();
        // Only which rows were found matters here, not their order, so the ids are sorted before
        // the comparison.
        std::sort(vistos.begin(), vistos.end());
        QCOMPARE(vistos, ids);
    }

    void soOsEmAtrasoEMostrarAtrasados()
    {
        // Seventy days back and forty days ahead are outside the current month on any date, so
        // finding these rows proves that the month limit is off.
        lancar(1, 1, 100, iso(hoje.addDays(-70)));
        lancar(2, 2, 100, iso(hoje.addDays(-1)));
        lancar(3, 3, 100, iso(hoje));
        lancar(4, 1, 100, iso(hoje.addDays(40)));
        receber(5, 2, 100, 100, iso(hoje), QStringLiteral("pix"));
        abrir();
        // Starts from the received mode on purpose: mostrarAtrasados must by itself go back to the
        // open mode, turn on both filters and leave only rows 1 and 2.
        modo()->setCurrentIndex(1);
        QCOMPARE(modelo()->rowCount(), 1);
        tela->mostrarAtrasados();
        QCOMPARE(modo()->currentData().toString(), QStringLiteral("aberto"));
        QVERIFY(todos()->isChecked());
        QVERIFY(soAtraso()->isChecked());
        QVERIFY(!tela->porMes());
        QList<int> vistos;
        for (int r = 0; r < modelo()->rowCount(); ++r)
            vistos << celula(r, 0, Qt::UserRole).toInt();
        std::sort(vistos.begin(), vistos.end());
        QCOMPARE(vistos, QList<int>({1, 2}));
        QCOMPARE(bt("receber")->isVisible(), true);
        // Desmarcar o filtro traz os que não atrasaram
        Interacao::clicar(soAtraso());
        // Without the late filter the open rows 1 to 4 show, still across all months. Row 5 is
        // paid and stays out.
        QCOMPARE(modelo()->rowCount(), 4);
    }

    void recebidosDoMes()
    {
        receber(1, 1, 1000, 1020.33, iso(hoje), QStringLiteral("pix"));
        receber(2, 2, 600, 600, iso(hoje), QStringLiteral("pix_auto"));
        // The day before the first of the month is the last day of the previous month, the closest
        // a payment can be and still stay out. It is the one row found after going back a month,
        // which also checks the singular wording.
        receber(3, 3, 100, 100, iso(QDate(hoje.year(), hoje.month(), 1).addDays(-1)), QStringLiteral("dinheiro"));
        abrir();
        modo()->setCurrentIndex(1);
        QCOMPARE(modelo()->rowCount(), 2);
        const int a = linhaDoId(1);
        const int b = linhaDoId(2);
        QCOMPARE(celula(a, 6), QStringLiteral("R$ 20,33"));
        QCOMPARE(celula(a, 7), QStringLiteral("R$ 1.020,33"));
        QCOMPARE(celula(a, 8), QStringLiteral("✅ PIX"));
        QCOMPARE(modelo()->data(modelo()->index(a, 8), Qt::ForegroundRole).value<QColor>().name(), QStringLiteral("#2f9e44"));
        QCOMPARE(celula(b, 6), QStringLiteral("R$ 0,00"));
        QCOMPARE(celula(b, 8), QStringLiteral("✅ PIX (baixa automática)"));
        QCOMPARE(celula(a, 3), hoje.toString(QStringLiteral("dd/MM/yyyy")));
        // The total adds what was received, not the original amounts: 1.020,33 + 600,00 =
        // 1.620,33.
        QCOMPARE(totais(), QStringLiteral("2 recebimentos em %1: <b><span style='color:#2f9e44'>R$ 1.620,33</span></b>")
                               .arg(CobrancasView::textoDoMes(QDate(hoje.year(), hoje.month(), 1))));
        tela->mudarMes(-1);
        QCOMPARE(modelo()->rowCount(), 1);
        QVERIFY(totais().startsWith(QStringLiteral("1 recebimento em ")));
    }

    // Pelas chaves guardadas, não pelo texto mostrado ("10 dias" antes de "2 dias" no texto)
    void ordenaPelosNumerosEDatas()
    {
        // Amounts, delays and names each give a different order, so a sort by the wrong column or
        // by text cannot pass by chance: as text, 1.000,00 would come before 200,00 and 90,00.
        lancar(1, 1, 90, iso(hoje.addDays(-2)));
        lancar(2, 2, 1000, iso(hoje.addDays(-10)));
        lancar(3, 3, 200, iso(hoje.addDays(-100)));
        abrir();
        Interacao::clicar(todos());
        tabela()->sortByColumn(CobrancasLista::Atraso, Qt::AscendingOrder);
        QCOMPARE(coluna(CobrancasLista::Atraso), QStringList({"2 dias", "10 dias", "100 dias"}));
        tabela()->sortByColumn(CobrancasLista::Valor, Qt::DescendingOrder);
        QCOMPARE(coluna(CobrancasLista::Valor), QStringList({"R$ 1.000,00", "R$ 200,00", "R$ 90,00"}));
        tabela()->sortByColumn(CobrancasLista::Data, Qt::AscendingOrder);
        // Ascending due dates are 100, 10 and 2 days ago, which belong to Célia, Bruno and Ana.
        QCOMPARE(coluna(0), QStringList({"Célia Dias", "Bruno Lima", "ANA SOUZA"}));
        // A ordem escolhida fica na recarga
        emit SyncRede::instancia().dadosRecebidos();
        // Checked straight after the emit, so the reload has to run within it and keep the sort by
        // date that was chosen above.
        QCOMPARE(coluna(0), QStringList({"Célia Dias", "Bruno Lima", "ANA SOUZA"}));
    }

    // As colunas de texto ordenam na ordem do português (acento e caixa não contam, números pelo valor),
    // não pelo código das letras ("Élida" e "Íris" não vão para depois de "Patrícia"), nos dois sentidos
    void ordenaOsTextosEmPortugues_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QStringList>("crescente");
        QTest::newRow("quem paga") << int(CobrancasLista::QuemPaga)
                                   << QStringList({"ANA SOUZA", "Élida Reis", "Íris Melo", "Patrícia Luz", "zeca"});
        // Apto 9 before Apto 10 checks that digits compare as a number; as plain text the 1 would
        // put Apto 10 first.
        QTest::newRow("imóvel") << int(CobrancasLista::Imovel)
                                << QStringList({"Apto 9", "Apto 10", "Área 2", "Édifício", "Sala 1"});
        QTest::newRow("descrição") << int(CobrancasLista::Descricao)
                                   << QStringList({"Água 03/2025", "aluguel 03/2025", "Energia", "Êxtra", "IPTU"});
    }
    void ordenaOsTextosEmPortugues()
    {
        QFETCH(int, coluna);
        QFETCH(QStringList, crescente);
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (4, 'Patrícia Luz'), (5, 'Élida Reis'), "
                                        "(6, 'Íris Melo'), (7, 'zeca')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (20, 0, 'Sala 1'), "
                                        "(21, 0, 'Apto 10'), (22, 0, 'Édifício'), (23, 0, 'Apto 9'), (24, 0, 'Área 2')"));
        // The three lists are shuffled so that the order of insertion, which is also the order of
        // due dates, is neither the ascending nor the descending one expected for any of the
        // columns.
        const QStringList descricoes = {"IPTU", "Êxtra", "aluguel 03/2025", "Energia", "Água 03/2025"};
        const QList<int> pessoas = {4, 5, 1, 6, 7};
        for (int i = 0; i < 5; ++i)
            lancar(i + 1, pessoas.at(i), 100, iso(hoje.addDays(i)), descricoes.at(i), 20 + i);
        abrir();
        Interacao::clicar(todos());
        QCOMPARE(modelo()->rowCount(), 5);
        tabela()->sortByColumn(coluna, Qt::AscendingOrder);
        // The fetched variable coluna hides the method of the same name, so the method has to be
        // called through this.
        QCOMPARE(this->coluna(coluna), crescente);
        tabela()->sortByColumn(coluna, Qt::DescendingOrder);
        QStringList decrescente = crescente;
        std::reverse(decrescente.begin(), decrescente.end());
        QCOMPARE(this->coluna(coluna), decrescente);
    }

    // A ordem alfabética feita sem o SQL é a mesma de DbLocal::ordemAlfabetica
    void ordemAlfabeticaIgualAoSql()
    {
        const QStringList nomes = {"Ávila", "avila", "AVILA", "Ana", "ana", " Beto", "beto ", "Álvaro", "Élida", "elida",
                                   "Çelso", "celso", "Úrsula", "ursula", "João", "joao", "JOÃO", "Zé", "zeca", "",
                                   "Óscar", "oscar", "Ônix", "Íris", "iris", "Ítalo", "Ana Clara", "Ana Cláudia", "ANA CLÁUDIA",
                                   "Ana Cçaudia", "Èlton", "Ümit", "123", "_x", "Ñandu", "ñandu"};
        // Removes the people from init, so that the query returns exactly the names in the list.
        // The new ids follow the list order.
        BancoTeste::exec(QStringLiteral("DELETE FROM pessoas"));
        for (int i = 0; i < nomes.size(); ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {i + 1, nomes.at(i)});
        QSqlQuery q(QStringLiteral("SELECT nome FROM pessoas ORDER BY ") + DbLocal::ordemAlfabetica(QStringLiteral("nome")));
        QStringList doSql;
        while (q.next())
            doSql << q.value(0).toString();
        std::vector<std::pair<QByteArray, QString>> chaves;
        for (const QString &n : nomes)
            chaves.emplace_back(Pessoas::chaveAlfabetica(n), n);
        // A stable sort keeps names with equal keys in list order, which is also their id order in
        // the table. An unstable one could swap them and fail the comparison for no reason in the
        // keys.
        std::stable_sort(chaves.begin(), chaves.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList daqui;
        for (const auto &c : chaves)
            daqui << c.second;
        QCOMPARE(daqui, doSql);
    }

    // Com muitos lançamentos a leitura é repartida em faixas de id lidas em outras conexões: as linhas, a
    // ordem e os totais são os mesmos de uma leitura só, nos dois modos, com e sem busca; dentro de uma
    // transação da conexão da tela (o que as outras não veem) tudo é lido nela
    void leituraEmFaixasIgualAUmaSo()
    {
        const QStringList descricoes = {"Aluguel", "Condomínio", "IPTU", "Água"};
        // Every fourth row is paid, so there are 15 received and 45 open. The open due dates run
        // from 5 days ago to 3 days ahead; with only nine dates for 45 rows there are many ties,
        // so the order inside a tie is compared too.
        for (int i = 1; i <= 60; ++i) {
            const QDate vence = hoje.addDays(i % 9 - 5);
            // For i = 4 this gives person 2, amount 104, 105 paid four days ago in cash; for i =
            // 8, person 3, amount 108, 110 paid three days ago by pix.
            if (i % 4 == 0)
                receber(i, 1 + i % 3, 100 + i, 100 + i + i % 3, iso(hoje.addDays(-(i % 5))), i % 8 == 0 ? "pix" : "dinheiro");
            else
                lancar(i, 1 + i % 3, 100 + i, iso(vence), descricoes.at(i % 4), i % 2 ? 10 : 11);
        }
        // Loads a model of its own, without the screen, and turns each row into its id and cell
        // texts joined by a bar. Two equal lists therefore mean the same rows, in the same order,
        // with the same contents.
        const auto ler = [&](const CobrancasLista::Filtro &f, CobrancasLista::Resumo *r) {
            CobrancasLista m;
            *r = m.carregar(f);
            QStringList linhas;
            for (int l = 0; l < m.rowCount(); ++l) {
                QStringList c{QString::number(m.idDaLinha(l))};
                for (int k = 0; k < m.columnCount(); ++k)
                    c << m.data(m.index(l, k)).toString();
                linhas << c.join(QLatin1Char('|'));
            }
            return linhas;
        };
        // Também com os leitores de apoio parados até a fila acabar (a máquina ocupada não os deixa andar): a linha da
        // tela lê todas as faixas sozinha, sem esperar por eles
        for (const bool parados : {false, true}) {
            for (const bool recebidos : {false, true})
                for (const QString &busca : {QString(), QStringLiteral("aurora"), QStringLiteral("bruno")}) {
                    // The hook makes a helper reader wait until the queue is empty, so it finds
                    // nothing left to read. It is set anew on each pass because the end of the
                    // pass clears it.
                    if (parados)
                        CobrancasLista::definirInicioDosLeitores([](const std::function<bool()> &filaVazia) {
                            while (!filaVazia())
                                std::this_thread::yield();
                        });
                    CobrancasLista::Filtro f;
                    f.recebidos = recebidos;
                    f.de = QStringLiteral("0000-01-01");
                    f.ate = QStringLiteral("9999-12-31");
                    f.busca = busca;
                    f.hoje = hoje;
                    CobrancasLista::Resumo um, faixas;
                    // A minimum far above the 60 rows keeps the load in one piece and gives the
                    // reference result; the minimum of 7 set next makes the same rows split into
                    // ranges.
                    CobrancasLista::definirMinimoPorParte(1000000);
                    const QStringList deUmaVez = ler(f, &um);
                    CobrancasLista::definirMinimoPorParte(7);
                    const QStringList emFaixas = ler(f, &faixas);
                    // Both settings are static and outlive this test, so they are put back before
                    // the checks: a failed check returns at once and would leave them changed for
                    // the tests that follow.
                    CobrancasLista::definirMinimoPorParte(40000);
                    CobrancasLista::definirInicioDosLeitores({});
                    // Without this, two empty results would compare as equal and prove nothing.
                    QVERIFY(!deUmaVez.isEmpty());
                    QCOMPARE(emFaixas, deUmaVez);
                    QCOMPARE(faixas.linhas, um.linhas);
                    QCOMPARE(faixas.atrasadas, um.atrasadas);
                    // The sums are doubles, and adding range by range can differ from one long
                    // addition in the last bits, so they are compared within a tenth of a cent.
                    QVERIFY(qAbs(faixas.soma - um.soma) < 0.001);
                    QVERIFY(!faixas.falhou);
                }
        }

        // Ainda não gravado: só a conexão da tela vê
        QVERIFY(QSqlDatabase::database().transaction());
        // This row exists only inside the open transaction, so a load that sent its ranges to
        // other connections would miss it. The low minimum set below would otherwise call for
        // splitting.
        lancar(100, 2, 555, iso(hoje));
        CobrancasLista::Filtro f;
        f.de = QStringLiteral("0000-01-01");
        f.ate = QStringLiteral("9999-12-31");
        f.hoje = hoje;
        CobrancasLista::definirMinimoPorParte(7);
        CobrancasLista m;
        // Loaded before the rollback, while the row is still visible to this connection. The
        // search for id 100 comes after it and relies on the rows kept in the model.
        const CobrancasLista::Resumo r = m.carregar(f);
        CobrancasLista::definirMinimoPorParte(40000);
        QVERIFY(QSqlDatabase::database().rollback());
        QVERIFY(!r.falhou);
        bool achou = false;
        for (int l = 0; l < m.rowCount(); ++l)
            achou = achou || m.idDaLinha(l) == 100;
        QVERIFY(achou);
    }

    void recarregaComOsDadosDaRede()
    {
        abrir();
        Interacao::clicar(todos());
        QCOMPARE(modelo()->rowCount(), 0);
        // Written after the screen is open, so only the signal can bring it in. The "all open"
        // choice must survive the reload.
        lancar(1, 1, 100, iso(hoje));
        emit SyncRede::instancia().dadosRecebidos();
        QCOMPARE(modelo()->rowCount(), 1);
        QVERIFY(todos()->isChecked());
    }

    void botoesPorModoESelecao()
    {
        lancar(1, 1, 100, iso(hoje));
        receber(2, 2, 100, 100, iso(hoje), QStringLiteral("pix"));
        abrir();
        QCOMPARE(botoesVisiveis(), QStringList({"Receber...", "Fatura do mês (PDF)"}));
        // With no row selected the buttons are visible but disabled: the mode decides what shows,
        // the selection what can be used.
        QVERIFY(!bt("receber")->isEnabled());
        QVERIFY(!bt("fatura")->isEnabled());
        selecionar(1);
        QCOMPARE(tela->idSelecionado(), 1);
        QVERIFY(bt("receber")->isEnabled());
        QVERIFY(bt("fatura")->isEnabled());
        modo()->setCurrentIndex(1);
        QCOMPARE(botoesVisiveis(), QStringList({"Recibo (PDF)", "Fatura do mês (PDF)", "Documento...", "Desfazer o recebimento"}));
        // Changing mode drops the selection, and 0 stands for none. Otherwise a button could act
        // on a row that is no longer in the list.
        QCOMPARE(tela->idSelecionado(), 0);
        for (const char *nome : {"recibo", "fatura", "documento", "desfazer"})
            QVERIFY(!bt(nome)->isEnabled());
        selecionar(2);
        for (const char *nome : {"recibo", "fatura", "documento", "desfazer"})
            QVERIFY(bt(nome)->isEnabled());
        // O botão chega ao recibo: sem quem assine nesta ficha, ele diz por que não sai
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(bt("recibo"));
        QCOMPARE(lida.titulo, QStringLiteral("Recibo"));
    }

    void niveisEscondemBotoes_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QStringList>("abertos");
        QTest::addColumn<QStringList>("recebidos");
        // The levels add up: 1 reads and prints, 2 also receives and opens the document, 3 also
        // undoes a receipt.
        QTest::newRow("1") << 1 << QStringList({"Fatura do mês (PDF)"}) << QStringList({"Recibo (PDF)", "Fatura do mês (PDF)"});
        QTest::newRow("2") << 2 << QStringList({"Receber...", "Fatura do mês (PDF)"})
                           << QStringList({"Recibo (PDF)", "Fatura do mês (PDF)", "Documento..."});
        QTest::newRow("3") << 3 << QStringList({"Receber...", "Fatura do mês (PDF)"})
                           << QStringList({"Recibo (PDF)", "Fatura do mês (PDF)", "Documento...", "Desfazer o recebimento"});
    }
    void niveisEscondemBotoes()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, abertos);
        QFETCH(QStringList, recebidos);
        lancar(1, 1, 100, iso(hoje));
        // The login comes before the screen is built and before the permission rule is applied to
        // it, so both already find the user's level.
        entrarComNivel(nivel);
        abrir();
        PermissoesTela::aplicar(tela.get(), QStringLiteral("cobrancas"));
        QApplication::processEvents();
        QCOMPARE(botoesVisiveis(), abertos);
        // O duplo clique numa linha em aberto recebe só a partir do nível 2
        selecionar(1);
        const QRect ret = tabela()->visualRect(modelo()->index(linhaDoId(1), 1));
        // O diálogo "Receber" que abrir é lido e cancelado
        QString titulo;
        // A modal dialog can hold the double click until it is closed, so nothing after that line
        // could close it. The timer keeps firing inside the dialog's own event loop, notes the
        // title and rejects the dialog, which leaves the charge unpaid.
        QTimer vigia;
        vigia.setInterval(20);
        connect(&vigia, &QTimer::timeout, this, [&titulo]() {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                titulo = d->windowTitle();
                d->reject();
            }
        });
        // Has to start before the double click, or nothing would be there to close the dialog.
        vigia.start();
        QTest::mouseDClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
        vigia.stop();
        // At level 1 no dialog opens, so the timer finds nothing and the title stays empty.
        QCOMPARE(titulo, nivel >= 2 ? QStringLiteral("Receber") : QString());
        modo()->setCurrentIndex(1);
        // A regra esconde de novo, na volta do laço, o que a tela mostrou
        QApplication::processEvents();
        QCOMPARE(botoesVisiveis(), recebidos);
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The class with
// Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here at the end,
// after the class.
QTEST_MAIN(TstCobrancasView)
#include "tst_cobrancasview.moc"
