/*
 * Drives the accounts payable screen as a user would, with clicks, double clicks and typing, and
 * checks both what it shows and what ends up in the database. Rows go in first and the screen is
 * opened after them, so that its first load already finds them; widgets are then found by object
 * name. Dialogs hold the click that opens them until they close, so the code that answers a dialog
 * or a message box is registered before that click and runs during it. Many tests set a flag
 * inside that code and check it afterwards, since a dialog that never opened would otherwise go
 * unnoticed. Dates are counted from today, because the screen opens on the current month.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/CampoValor.h"
#include "contratos/Contratos.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// O teste que lê, grava ou paga contas precisa do modelo das contas respondendo (as categorias)
#define EXIGE_MODELO() QVERIFY2(!ContasPagar::categorias().isEmpty(), "as contas a pagar não têm categorias")

// A tela "Contas a pagar": o mês, os filtros, as linhas com a situação e as cores, os totais, os botões
// que seguem a escolha e os diálogos da conta (editor, baixa, desfazer, comprovante e excluir).
class TstContasPagarView : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> banco;
    // Empty until abrir runs, and the helpers below use it without checking, so a test has to open
    // the screen before calling them.
    std::unique_ptr<ContasPagarView> tela;
    // Read once, when the test object is created. Fixtures and expected texts use the same day, so
    // "due today" or "overdue by one day" mean the same on both sides.
    const QDate hoje = QDate::currentDate();
    const QString br = QStringLiteral("dd/MM/yyyy");

    // The form in which dates are written to the database. As text, it also sorts in date order.
    static QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

    // Uma conta direto no banco; os extras são colunas de contas_pagar com o valor a gravar
    static void conta(int id, const QString &descricao, double valor, const QString &vencimento,
                      const QList<QPair<QString, QVariant>> &extras = {})
    {
        QStringList colunas = {QStringLiteral("id"), QStringLiteral("descricao"), QStringLiteral("valor"),
                               QStringLiteral("vencimento")};
        // The value goes as text with two decimals and a point, whatever the default locale: 250.5
        // becomes "250.50".
        QVariantList valores = {id, descricao, QString::number(valor, 'f', 2), vencimento};
        // The name and the value are added in the same step, which keeps the two lists aligned.
        // The column names go into the SQL text, so they come from the tests themselves, and the
        // values are bound to the question marks.
        for (const auto &e : extras) {
            colunas << e.first;
            valores << e.second;
        }
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i)
            marcas << QStringLiteral("?");
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (%1) VALUES (%2)")
                             .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                         valores);
    }
    // Five accounts that cover the states of the list. Open: 1 is due today, 2 was due yesterday
    // and is discounted from the repasse, 3 has no due date. Paid today: 4, for less than was
    // owed, and 5. The open ones add up to 100.00 + 250.50 + 80.00 = 430.50, and the paid ones to
    // 95.00 + 300.00 = 395.00. Changing a value here changes the totals expected in several tests.
    void contasDeExemplo()
    {
        conta(1, QStringLiteral("Conta de luz"), 100, iso(hoje), {{"id_pessoa", 1}, {"categoria", "escritorio"}});
        conta(2, QStringLiteral("Conserto do chuveiro"), 250.5, iso(hoje.addDays(-1)),
              {{"categoria", "fornecedor"}, {"id_imovel", 10}, {"id_contrato", 1}, {"descontar_repasse", 1}});
        // An empty string and not a null one: Qt binds a null QString as NULL, and this row is
        // meant to hold an empty text as its due date.
        conta(3, QStringLiteral("IPTU"), 80, QString(""), {{"categoria", "imposto"}});
        // Paid 95.00 for a debt of 99.90, so a list that showed the wrong one of the two values
        // would be noticed. No document 7 is inserted by the test; the number alone is enough for
        // the row to show the clip.
        conta(4, QStringLiteral("Internet"), 99.9, iso(hoje),
              {{"id_pessoa", 2}, {"categoria", "escritorio"}, {"pago_em", iso(hoje)}, {"valor_pago", "95.00"},
               {"forma", "pix"}, {"id_doc_comprovante", 7}});
        conta(5, QStringLiteral("Contador"), 300, iso(hoje),
              {{"categoria", "escritorio"}, {"pago_em", iso(hoje)}, {"valor_pago", "300.00"}});
    }

    // Call it after the rows, and the login if there is one, are in place. Showing the window and
    // letting the events run gives the table its real layout, which the clicks by coordinates
    // need.
    ContasPagarView *abrir()
    {
        tela = std::make_unique<ContasPagarView>();
        tela->resize(1200, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    // Searched for again on each call, by object name. These names are therefore part of what the
    // screen must keep, and renaming a widget there breaks the tests here.
    QTableWidget *tabela() const { return tela->findChild<QTableWidget *>(QStringLiteral("tabela")); }
    QString celula(int linha, int coluna) const
    {
        const QTableWidgetItem *item = tabela()->item(linha, coluna);
        // A missing cell gets a text of its own, so it can't be mistaken for a cell that exists
        // and is empty, which several rows do have.
        return item ? item->text() : QStringLiteral("<sem célula>");
    }
    QStringList linha(int r) const
    {
        QStringList l;
        for (int c = 0; c < tabela()->columnCount(); ++c)
            l << celula(r, c);
        return l;
    }
    // The account's id travels in the UserRole data of the first column. The list comes out in the
    // order shown, so comparing it checks the contents and the sorting together.
    QList<int> ids() const
    {
        QList<int> l;
        for (int r = 0; r < tabela()->rowCount(); ++r)
            l << tabela()->item(r, 0)->data(Qt::UserRole).toInt();
        return l;
    }
    // Column 6 is the situation, whose text colour tells paid, open and overdue accounts apart.
    QString cor(int r) const { return tabela()->item(r, 6)->foreground().color().name(); }
    QString totais() const { return tela->findChild<QLabel *>(QStringLiteral("totais"))->text(); }
    QString rotuloMes() const { return tela->findChild<QLabel *>(QStringLiteral("rotuloMes"))->text(); }
    QPushButton *bt(const char *nome) const { return tela->findChild<QPushButton *>(QString::fromLatin1(nome)); }
    QComboBox *situacao() const { return tela->findChild<QComboBox *>(QStringLiteral("situacao")); }
    QComboBox *categoria() const { return tela->findChild<QComboBox *>(QStringLiteral("categoria")); }
    static QString textoDoMes(const QDate &d) { return Lancamentos::competenciaPorExtenso(d.toString(QStringLiteral("yyyy-MM"))); }
    // Selects with a real click in the middle of the description's neighbour, column 1, so the
    // screen reacts as it does to the user. A check that fails in here leaves this helper but not
    // the test that called it, which goes on already marked as failed.
    void selecionar(int id)
    {
        const int r = static_cast<int>(ids().indexOf(id));
        QVERIFY2(r >= 0, "conta fora da lista");
        const QRect ret = tabela()->visualItemRect(tabela()->item(r, 1));
        QTest::mouseClick(tabela()->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
        QCOMPARE(tela->idSelecionado(), id);
    }
    // Gives the captions of the enabled buttons among the five that depend on the chosen row, in
    // the fixed order of the list below. Buttons that work without a row, such as "nova", are left
    // out.
    QStringList ligados() const
    {
        QStringList l;
        for (const char *nome : {"alterar", "pagar", "desfazer", "comprovante", "excluir"})
            if (bt(nome)->isEnabled())
                l << bt(nome)->text();
        return l;
    }
    static QStringList textosDoCombo(const QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // Escolhe no escolhedor de imóveis a unidade que a busca acha
    static void escolherImovelQuandoAbrir(const QString &busca)
    {
        // The search text is captured by value because this function has already returned when the
        // dialog opens and the code runs.
        Interacao::quandoModal(QStringLiteral("O imóvel desta conta (um conserto, um IPTU...)"), [busca](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            dlg->findChild<QLineEdit *>()->setText(busca);
            auto *t = dlg->findChild<QTableView *>();
            // A single result is required before choosing: selecting row 0 of a longer list could
            // pick another property and still look right.
            QCOMPARE(t->model()->rowCount(), 1);
            t->selectRow(0);
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Escolher")));
        });
    }
    // No editor da conta: o conserto do portão de R$ 150,00 no Apto 101, descontado do repasse
    void consertoDoPortaoDescontado(QDialog *dlg)
    {
        Interacao::digitar(dlg->findChild<QLineEdit *>(QStringLiteral("descricao")), QStringLiteral("Conserto do portão"));
        // The field takes digits as cents, so typing 15000 gives R$ 150,00.
        Interacao::digitar(dlg->findChild<CampoValor *>(QStringLiteral("valor")), QStringLiteral("15000"));
        // Registered before the click on the next line, which opens the property dialog on top of
        // the editor and doesn't return until a property is chosen.
        escolherImovelQuandoAbrir(QStringLiteral("Apto 101"));
        Interacao::clicar(dlg->findChild<QPushButton *>(QStringLiteral("escolherImovel")));
        // click() does nothing on a disabled box, so the order matters: the property with an
        // active contract has to be chosen first.
        dlg->findChild<QCheckBox *>(QStringLiteral("descontar"))->click();
    }
    // Creates an ordinary user whose level on the contas_pagar screen is the one given, and logs
    // in as that user. The database must already exist, and cleanup ends the session.
    void entrarComNivel(int nivel)
    {
        // The stored hash comes from the application's own function, so the login that follows
        // goes through the normal password check.
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contas_pagar"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private Q_SLOTS:
    // The expected texts have amounts such as "R$ 430,50" and month names, so the locale is fixed
    // and doesn't depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'ANA SOUZA'), (2, 'Bruno Lima')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'predio', 'Edifício Aurora')"));
        // Property 10 belongs to the building and receives the contracts inserted below. Property
        // 11 stands alone with no contract, and serves the cases in which the discount must stay
        // off.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao) VALUES (10, 5, 'Apto 101'), "
                                        "(11, 0, 'Casa Verde')"));
        // O imóvel 10 tem dois contratos ativos (o 2 é o mais novo) e um encerrado ainda mais novo
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, situacao) VALUES "
                                        "(1, 10, '2023-01-01', 'ativo'), (2, 10, '2024-06-01', 'ativo'), "
                                        "(3, 10, '2025-02-01', 'encerrado')"));
    }
    void cleanup()
    {
        // The session outlives the database object, so it is ended first and the next test doesn't
        // start logged in. The screen then goes before the database it reads from.
        Usuarios::sair();
        tela.reset();
        banco.reset();
    }

    void montagem()
    {
        abrir();
        // The screen keeps the month as its first day, which is why the comparison is not with
        // today's date.
        QCOMPARE(tela->mesMostrado(), QDate(hoje.year(), hoje.month(), 1));
        QCOMPARE(rotuloMes(), textoDoMes(hoje));
        QVERIFY(tela->findChild<QLabel *>(QStringLiteral("dica"))->text().startsWith(
            QStringLiteral("O que a imobiliária tem a pagar, num lugar só: os <b>repasses</b> aos proprietários")));
        QCOMPARE(textosDoCombo(situacao()), QStringList({"A pagar", "Pagas", "Todas"}));
        // The hidden values are what counts for the search: "apagar", "pagas" and "todas" are the
        // words used for the situation, whatever the captions say.
        QCOMPARE(situacao()->itemData(0).toString(), QStringLiteral("apagar"));
        QCOMPARE(situacao()->itemData(1).toString(), QStringLiteral("pagas"));
        QCOMPARE(situacao()->itemData(2).toString(), QStringLiteral("todas"));
        QCOMPARE(categoria()->itemText(0), QStringLiteral("Todas as categorias"));
        QCOMPARE(categoria()->itemData(0).toString(), QString());
        // One more than the model has, because of "Todas as categorias" at the top with empty
        // data. In the loop, item i + 1 therefore answers to category i.
        QCOMPARE(categoria()->count(), 1 + ContasPagar::categorias().size());
        for (int i = 0; i < ContasPagar::categorias().size(); ++i) {
            QCOMPARE(categoria()->itemText(i + 1), ContasPagar::categorias().at(i).second);
            QCOMPARE(categoria()->itemData(i + 1).toString(), ContasPagar::categorias().at(i).first);
        }
        QStringList cabecalhos;
        for (int c = 0; c < tabela()->columnCount(); ++c)
            cabecalhos << tabela()->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalhos, QStringList({"Vencimento", "Favorecido", "Descrição", "Categoria", "Imóvel", "Valor", "Situação"}));
        // The description takes the width left over by the other columns.
        QCOMPARE(tabela()->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
        QCOMPARE(tabela()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(bt("mesAnterior")->toolTip(), QStringLiteral("Mês anterior"));
        QCOMPARE(bt("proximoMes")->toolTip(), QStringLiteral("Próximo mês"));
        QCOMPARE(bt("mesAnterior")->width(), 34);
        QCOMPARE(bt("pagar")->toolTip(), QStringLiteral("Mostra a chave PIX / o banco do favorecido e dá a baixa (data, valor e forma)"));
        QCOMPARE(bt("comprovante")->toolTip(), QStringLiteral("Guarda o comprovante (PDF ou foto) em Documentos, junto da conta"));

        // Sem linha escolhida, só o que não depende dela
        QCOMPARE(ligados(), QStringList());
        // These three act on the month or open their own dialogs, so they stay enabled with no row
        // chosen.
        QVERIFY(bt("nova")->isEnabled());
        QVERIFY(bt("recorrentes")->isEnabled());
        QVERIFY(bt("repassesDoMes")->isEnabled());
        QVERIFY(tela->podeSair());
    }

    // Sem contas: a contagem 0 e só as partes que a situação pede
    void totaisSemContas_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("a pagar") << 0 << "0 conta(s) · A pagar: <b>R$ 0,00</b>";
        QTest::newRow("pagas") << 1 << "0 conta(s) · Pago: <b>R$ 0,00</b>";
        QTest::newRow("todas") << 2 << "0 conta(s) · A pagar: <b>R$ 0,00</b> · Pago: <b>R$ 0,00</b>";
    }
    void totaisSemContas()
    {
        QFETCH(int, indice);
        QFETCH(QString, esperado);
        abrir();
        // For index 0 nothing changes, as it is already the current one, and the total comes from
        // the load made on opening. The other two make the screen load again.
        situacao()->setCurrentIndex(indice);
        QCOMPARE(totais(), esperado);
        QCOMPARE(tabela()->rowCount(), 0);
    }

    // Doze meses para trás e doze para a frente voltam ao mesmo mês; o rótulo segue cada passo
    void setasDoMes()
    {
        abrir();
        const QDate inicio(hoje.year(), hoje.month(), 1);
        // Twelve steps always cross a change of year, whatever the month in which the test runs.
        for (int i = 1; i <= 12; ++i) {
            Interacao::clicar(bt("mesAnterior"));
            QCOMPARE(tela->mesMostrado(), inicio.addMonths(-i));
            QCOMPARE(rotuloMes(), textoDoMes(inicio.addMonths(-i)));
        }
        QCOMPARE(rotuloMes(), textoDoMes(inicio.addYears(-1)));
        for (int i = 1; i <= 12; ++i) {
            Interacao::clicar(bt("proximoMes"));
            // After the twelve steps back, step i forward stands i - 12 months from the start: the
            // first at -11 and the last at 0.
            QCOMPARE(rotuloMes(), textoDoMes(inicio.addMonths(i - 12)));
        }
        QCOMPARE(tela->mesMostrado(), inicio);
        // A jump of more than two years in one call, in place of the single steps of the arrows.
        // The day must still be the first of the month.
        tela->mudarMes(-25);
        QCOMPARE(tela->mesMostrado(), inicio.addMonths(-25));
        QCOMPARE(tela->mesMostrado().day(), 1);
    }

    // O contrato que o desconto leva: o ativo de início mais recente do imóvel
    void contratoAtivoDoImovel()
    {
        // Contract 2 started in 2024-06 and wins over contract 1, from 2023-01. Contract 3 started
        // later than both, but it is closed and doesn't count.
        QCOMPARE(Contratos::ativoDoImovel(10), 2);
        // 0 means that no active contract exists. The same answer serves for property 0, that is,
        // no property chosen.
        QCOMPARE(Contratos::ativoDoImovel(11), 0);
        QCOMPARE(Contratos::ativoDoImovel(0), 0);
        // With contract 2 closed, the older active one takes its place. The closed ones, 2 and 3,
        // are passed over even though both started later.
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado' WHERE id = 2"));
        QCOMPARE(Contratos::ativoDoImovel(10), 1);
    }

    // Conta nova: os valores de partida e as duas conferências do "Salvar", com o diálogo aberto
    void novaContaConfere()
    {
        abrir();
        // Becomes true near the end of the dialog's code. If the dialog never opened, or a check
        // stopped that code halfway, the test fails on it after the click.
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Nova conta a pagar"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("favorecido"))->text(), QStringLiteral("(nenhum)"));
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("dadosParaPagar"))->text(), QString());
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("imovel"))->text(), QStringLiteral("(nenhum)"));
            QCOMPARE(dlg->findChild<QDateEdit *>(QStringLiteral("vencimento"))->date(), hoje);
            auto *valor = dlg->findChild<CampoValor *>(QStringLiteral("valor"));
            QCOMPARE(valor->text(), QStringLiteral("R$ 0,00"));
            auto *descontar = dlg->findChild<QCheckBox *>(QStringLiteral("descontar"));
            // With no property there is no contract to discount from, so the box starts disabled
            // and its hint says why.
            QVERIFY(!descontar->isEnabled());
            QVERIFY(!descontar->isChecked());
            QCOMPARE(descontar->toolTip(), QStringLiteral("Só para um imóvel com contrato ativo."));
            QVERIFY(!dlg->findChild<QComboBox *>(QStringLiteral("tipoDesconto"))->isEnabled());
            // The note about the repasse belongs to accounts with a repasse key, and a new account
            // has none.
            QVERIFY(!dlg->findChild<QLabel *>(QStringLiteral("notaRepasse")));
            auto *descricao = dlg->findChild<QLineEdit *>(QStringLiteral("descricao"));
            QCOMPARE(descricao->maxLength(), 120);
            QCOMPARE(descricao->placeholderText(), QStringLiteral("ex.: Conserto do chuveiro - Apto 201; Aluguel do escritório"));
            // This test doesn't demand the model's categories, so the list is compared just when
            // there is one.
            if (!ContasPagar::categorias().isEmpty()) {
                auto *cat = dlg->findChild<QComboBox *>(QStringLiteral("categoria"));
                // "Repasse ao proprietário" is not offered here: accounts of that kind come from
                // the repasses and are not typed in by hand.
                QCOMPARE(textosDoCombo(cat), QStringList({"Fornecedor / conserto", "Despesa do escritório",
                                                          "Imposto / taxa", "Outros"}));
                QCOMPARE(cat->currentText(), QStringLiteral("Fornecedor / conserto"));
            }

            QAbstractButton *salvar = Interacao::botao(dlg, QStringLiteral("Salvar"));
            Interacao::CaixaLida lida;
            // The answer is registered before the click because the message box holds the click
            // until somebody presses OK.
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(salvar);
            QCOMPARE(lida.titulo, QStringLiteral("Contas a pagar"));
            QCOMPARE(lida.texto, QStringLiteral("Escreva a descrição da conta."));
            // A refused save must leave the editor open, so that what was typed isn't lost.
            QVERIFY(dlg->isVisible());

            // Só espaços contam como vazio
            Interacao::digitar(descricao, QStringLiteral("   "));
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(salvar);
            QCOMPARE(lida.texto, QStringLiteral("Escreva a descrição da conta."));

            // Replaces the three spaces; typing would add to them. The description is now valid,
            // and the next save gets as far as the second check, on the value, which is still R$
            // 0,00.
            Interacao::substituir(descricao, QStringLiteral("Conserto do portão"));
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(salvar);
            QCOMPARE(lida.texto, QStringLiteral("Preencha o valor da conta."));
            QVERIFY(dlg->isVisible());
            viu = true;
            // Closes the editor so that the click on "nova" can return. Cancelling must leave no
            // row behind, as the count at the end confirms.
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
        });
        Interacao::clicar(bt("nova"));
        QVERIFY(viu);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
    }

    // Alterar uma conta que outro caminho apagou avisa e não grava uma conta nova no lugar
    void alterarContaQueSumiu()
    {
        abrir();
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // Called directly because there is no row to click: id 77 stands for an account that was
        // deleted after the list was loaded.
        tela->editar(77);
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Contas a pagar"));
        QCOMPARE(lida.texto, QStringLiteral("A conta não existe mais."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
    }

    // O imóvel decide a caixa do desconto: sem contrato ativo fica desligada; com ele, ligada
    void imovelLigaODesconto()
    {
        abrir();
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Nova conta a pagar"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            auto *descontar = dlg->findChild<QCheckBox *>(QStringLiteral("descontar"));
            auto *tipo = dlg->findChild<QComboBox *>(QStringLiteral("tipoDesconto"));
            auto *rotulo = dlg->findChild<QLabel *>(QStringLiteral("imovel"));
            auto *escolher = dlg->findChild<QPushButton *>(QStringLiteral("escolherImovel"));

            // Each answer serves one opening of the property dialog, so it is registered again
            // before each click on "escolherImovel".
            escolherImovelQuandoAbrir(QStringLiteral("Casa Verde"));
            Interacao::clicar(escolher);
            QCOMPARE(rotulo->text(), Imoveis::descricao(11));
            QVERIFY(!descontar->isEnabled());
            QCOMPARE(descontar->toolTip(), QStringLiteral("Só para um imóvel com contrato ativo."));

            escolherImovelQuandoAbrir(QStringLiteral("Apto 101"));
            Interacao::clicar(escolher);
            QCOMPARE(rotulo->text(), Imoveis::descricao(10));
            QVERIFY(descontar->isEnabled());
            // Choosing a property with an active contract makes the discount possible but doesn't
            // turn it on. That stays a decision of the user.
            QVERIFY(!descontar->isChecked());
            QCOMPARE(descontar->toolTip(), QStringLiteral("Entra nos descontos do repasse do mês do vencimento (tela "
                                                          "Repasses), dividido entre os proprietários."));
            // The type of discount follows the box and not the property: it is enabled just while
            // the discount is ticked.
            QVERIFY(!tipo->isEnabled());
            descontar->click();
            QVERIFY(tipo->isEnabled());
            descontar->click();
            QVERIFY(!tipo->isEnabled());
            // The third click leaves the box ticked, so that "Nenhum" below has a tick to remove.
            // With the box already clear, that check would prove nothing.
            descontar->click();

            // "Nenhum" tira o imóvel e a marca
            Interacao::clicar(dlg->findChild<QPushButton *>(QStringLiteral("semImovel")));
            QCOMPARE(rotulo->text(), QStringLiteral("(nenhum)"));
            QVERIFY(!descontar->isEnabled());
            QVERIFY(!descontar->isChecked());
            QVERIFY(!tipo->isEnabled());
            viu = true;
            // The dialog is left without saving, which lets the click that opened it return.
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt("nova"));
        QVERIFY(viu);
    }

    // As linhas de "A pagar": a sem vencimento (vazio), a vencida e a de hoje, com textos, cores e totais
    void linhasAPagar()
    {
        EXIGE_MODELO();
        contasDeExemplo();
        abrir();
        // The account with no due date comes first, then the overdue one, then the one due today.
        QCOMPARE(ids(), QList<int>({3, 2, 1}));
        QCOMPARE(linha(0), QStringList({"", "", "IPTU", "Imposto / taxa", "", "R$ 80,00", "A pagar"}));
        QCOMPARE(cor(0), QStringLiteral("#b08900"));
        // The mark of the discount is added to the description with two spaces before it, and the
        // comparison is exact. "Vencida há 1 dia(s)" counts from yesterday to today.
        QCOMPARE(linha(1), QStringList({hoje.addDays(-1).toString(br), "", "Conserto do chuveiro  (desconta do repasse)",
                                        "Fornecedor / conserto", Imoveis::descricao(10), "R$ 250,50", "Vencida há 1 dia(s)"}));
        QCOMPARE(cor(1), QStringLiteral("#d64545"));
        QCOMPARE(linha(2), QStringList({hoje.toString(br), "ANA SOUZA", "Conta de luz", "Despesa do escritório", "",
                                        "R$ 100,00", "A pagar"}));
        QCOMPARE(cor(2), QStringLiteral("#b08900"));
        QCOMPARE(tabela()->item(0, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // 80.00 + 250.50 + 100.00 = 430.50, and of these just the 250.50 is overdue. Neither the
        // account due today nor the undated one counts as late.
        QCOMPARE(totais(), QStringLiteral("3 conta(s) · A pagar: <b>R$ 430,50</b> (<span style='color:#d64545'>vencidas: "
                                          "R$ 250,50</span>)"));

        // Num mês mais adiante, as vencidas de antes continuam na lista (a de hoje não, nem a sem vencimento,
        // que não vence em mês nenhum: fica no mês de hoje)
        tela->mudarMes(2);
        QCOMPARE(ids(), QList<int>({2}));
        QCOMPARE(totais(), QStringLiteral("1 conta(s) · A pagar: <b>R$ 250,50</b> (<span style='color:#d64545'>vencidas: "
                                          "R$ 250,50</span>)"));
        // Paid accounts don't follow the rule of the overdue ones: two months ahead none was paid,
        // and the list is empty.
        situacao()->setCurrentIndex(1);
        QCOMPARE(totais(), QStringLiteral("0 conta(s) · Pago: <b>R$ 0,00</b>"));
    }

    // "Pagas": a data e a forma da baixa, o clipe do comprovante e o valor pago (não o devido)
    void linhasPagasETodas()
    {
        EXIGE_MODELO();
        contasDeExemplo();
        abrir();
        situacao()->setCurrentIndex(1);
        // Both were paid today, and 5 comes before 4. In "Todas", further down, those due on the
        // same day come the other way round, as 1, 4 and 5.
        QCOMPARE(ids(), QList<int>({5, 4}));
        // From column 5 on there are just the value and the situation. Account 5 has no form of
        // payment stored, so its text ends at the date, with no brackets after it.
        QCOMPARE(linha(0).mid(5), QStringList({"R$ 300,00", "Paga em " + hoje.toString(br)}));
        // The 95.00 is what was paid; the debt was 99.90. The form and the clip come after the
        // date because this account has both.
        QCOMPARE(linha(1).mid(5), QStringList({"R$ 95,00", "Paga em " + hoje.toString(br) + " (PIX) 📎"}));
        QCOMPARE(linha(1).at(1), QStringLiteral("Bruno Lima"));
        QCOMPARE(cor(0), QStringLiteral("#2f9e44"));
        QCOMPARE(totais(), QStringLiteral("2 conta(s) · Pago: <b>R$ 395,00</b>"));

        // "Todas": as que vencem no mês, pagas ou não (a sem vencimento não tem mês)
        situacao()->setCurrentIndex(2);
        // When the test runs on the first day of a month, yesterday belongs to the month before
        // and account 2 is out of this list. The expectations have to follow: four rows with
        // 350.50 to pay, or three rows with 100.00.
        const bool ontemNoMes = hoje.addDays(-1).month() == hoje.month();
        QCOMPARE(tabela()->rowCount(), ontemNoMes ? 4 : 3);
        QVERIFY(!ids().contains(3));
        QCOMPARE(totais(), ontemNoMes ? QStringLiteral("4 conta(s) · A pagar: <b>R$ 350,50</b> (<span style='color:#d64545'>"
                                                       "vencidas: R$ 250,50</span>) · Pago: <b>R$ 395,00</b>")
                                      : QStringLiteral("3 conta(s) · A pagar: <b>R$ 100,00</b> · Pago: <b>R$ 395,00</b>"));
        // The filter is chosen by its hidden value. It leaves out account 2, which is of a
        // supplier, so the result from here on is the same on any day of the month.
        categoria()->setCurrentIndex(categoria()->findData(QStringLiteral("escritorio")));
        QCOMPARE(ids(), QList<int>({1, 4, 5}));
        QCOMPARE(totais(), QStringLiteral("3 conta(s) · A pagar: <b>R$ 100,00</b> · Pago: <b>R$ 395,00</b>"));
    }

    // Os botões seguem a conta escolhida: paga desfaz; em aberto altera, paga e exclui; o comprovante sempre
    void botoesSeguemAEscolha()
    {
        EXIGE_MODELO();
        contasDeExemplo();
        abrir();
        // "Todas" is needed to have a paid account and an open one in the same list.
        situacao()->setCurrentIndex(2);
        QCOMPARE(ligados(), QStringList());
        selecionar(4);
        QCOMPARE(ligados(), QStringList({"Desfazer o pagamento", "Comprovante..."}));
        selecionar(1);
        QCOMPARE(ligados(), QStringList({"Alterar...", "Pagar...", "Comprovante...", "Excluir"}));
        // Recarregar tira a escolha
        tela->carregar();
        // Loading again rebuilds the rows, and a choice kept from before could point to another
        // account. The buttons have to go off together with it.
        QCOMPARE(tela->idSelecionado(), 0);
        QCOMPARE(ligados(), QStringList());
    }

    // Quem só vê não abre o editor com o duplo clique; quem altera, sim
    void duploCliquePeloNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("titulo");
        // The empty title stands for no dialog at all.
        QTest::newRow("1") << 1 << QString();
        QTest::newRow("2") << 2 << QStringLiteral("Alterar a conta");
    }
    void duploCliquePeloNivel()
    {
        EXIGE_MODELO();
        QFETCH(int, nivel);
        QFETCH(QString, titulo);
        contasDeExemplo();
        // The login comes before the screen is opened, and the permissions are applied to the
        // screen afterwards, with the user already known.
        entrarComNivel(nivel);
        abrir();
        PermissoesTela::aplicar(tela.get(), QStringLiteral("contas_pagar"));
        selecionar(1);
        QString visto;
        // At level 1 nothing should open, so the test can't wait for a dialog by title. The timer
        // looks every 20 ms for an active modal dialog, notes its title and rejects it, which also
        // frees the double click that opened it.
        QTimer vigia;
        vigia.setInterval(20);
        connect(&vigia, &QTimer::timeout, this, [&visto]() {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                visto = d->windowTitle();
                d->reject();
            }
        });
        vigia.start();
        const int r = static_cast<int>(ids().indexOf(1));
        QTest::mouseDClick(tabela()->viewport(), Qt::LeftButton, {}, tabela()->visualItemRect(tabela()->item(r, 1)).center());
        QApplication::processEvents();
        // Stopped before the comparison. If no dialog came up, the title is still empty, as level
        // 1 expects.
        vigia.stop();
        QCOMPARE(visto, titulo);
    }

    // Uma conta nova com desconto: o contrato ativo mais novo do imóvel e o mês do vencimento vão junto
    void novaContaComDesconto()
    {
        EXIGE_MODELO();
        abrir();
        Interacao::quandoModal(QStringLiteral("Nova conta a pagar"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            consertoDoPortaoDescontado(dlg);
            auto *tipo = dlg->findChild<QComboBox *>(QStringLiteral("tipoDesconto"));
            // The type of the discount is separate from the account's category: here it is changed
            // to "iptu" while the category stays at its starting value, "fornecedor".
            tipo->setCurrentIndex(tipo->findData(QStringLiteral("iptu")));
            Interacao::digitar(dlg->findChild<QPlainTextEdit *>(QStringLiteral("observacoes")), QStringLiteral("portão da frente"));
            // No question is expected on saving: property 10 has no owner registered in this test,
            // so there is nobody who could be left owing.
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(bt("nova"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 1);
        const int id = BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar")).toInt();
        const ContasPagar::Conta c = ContasPagar::carregar(id);
        QCOMPARE(c.descricao, QStringLiteral("Conserto do portão"));
        QCOMPARE(c.valor, 150.0);
        QCOMPARE(c.categoria, QStringLiteral("fornecedor"));
        // The due date was not touched, so it stays at today, and the month stored further down is
        // derived from it.
        QCOMPARE(c.vencimento, hoje);
        QCOMPARE(c.id_imovel, 10);
        // Nobody typed a contract. It comes from the property, with the same choice that
        // contratoAtivoDoImovel checks: the newest active one, and neither 1 nor 3.
        QCOMPARE(c.id_contrato, 2);
        QCOMPARE(c.competencia, hoje.toString(QStringLiteral("yyyy-MM")));
        QVERIFY(c.descontar_repasse);
        // Saving the account also creates the discount on the repasse, and the account keeps its
        // id. That link is what lets the discount be removed together with the account.
        QVERIFY(c.id_desconto > 0);
        QCOMPARE(c.tipo_desconto, QStringLiteral("iptu"));
        QCOMPARE(c.observacoes, QStringLiteral("portão da frente"));
        // A tela recarregou: a conta nova está na lista, sem escolha
        QCOMPARE(ids(), QList<int>({id}));
        QCOMPARE(celula(0, 2), QStringLiteral("Conserto do portão  (desconta do repasse)"));
    }

    // A conta descontada do repasse que passa do que o mês tem a repassar pergunta antes, dizendo quanto o
    // proprietário fica devendo: "Não" deixa o editor aberto com o que foi digitado; "Sim" grava
    void descontoQueDeixaDevendo()
    {
        EXIGE_MODELO();
        // The owner is what makes the question appear, as it needs a name to say who will owe.
        // Nothing was received in the month, so the whole 150.00 of the discount becomes debt.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
        abrir();
        QStringList perguntas;
        int gravadasDepoisDoNao = -1;
        Interacao::quandoModal(QStringLiteral("Nova conta a pagar"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            consertoDoPortaoDescontado(dlg);
            Interacao::CaixaLida nao;
            Interacao::responderCaixa(QStringLiteral("No"), &nao);
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
            perguntas << nao.titulo + QStringLiteral(": ") + nao.texto;
            QVERIFY(dlg->isVisible());
            // Counted with the editor still open, between the "No" and the "Yes". Counted after
            // the dialog, it would already include the row that the "Yes" saved.
            gravadasDepoisDoNao = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar"));
            // Saving again asks again, so a second answer is needed even though nothing in the
            // editor has changed.
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(bt("nova"));
        QCOMPARE(perguntas, QStringList({QStringLiteral("Contas a pagar: Com este desconto, Bruno Lima fica devendo R$ 150,00 no "
                                                        "repasse de %1 (o líquido do mês fica negativo).\n\nGravar assim mesmo?")
                                             .arg(hoje.toString(QStringLiteral("MM/yyyy")))}));
        QCOMPARE(gravadasDepoisDoNao, 0);
        // A single account and a single discount: the first attempt, answered with "No", must not
        // have left a copy of either.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE descontar_repasse = 1")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos WHERE valor = 150")), 1);
    }

    // Alterar com a marca do desconto: sem contrato pega o do imóvel; a recorrente fica no mês dela;
    // desmarcar tira o contrato
    void alterarODesconto_data()
    {
        QTest::addColumn<int>("contratoAntes");
        QTest::addColumn<int>("recorrente");
        QTest::addColumn<QString>("competenciaAntes");
        QTest::addColumn<bool>("marcadaAntes");
        QTest::addColumn<bool>("marcar");
        QTest::addColumn<int>("contrato");
        QTest::addColumn<QString>("competencia");
        const QString mes = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        // Ticking the box on an account with no contract takes the property's newest active one,
        // 2, and the month of the due date.
        QTest::newRow("marcar sem contrato") << 0 << 0 << "" << false << true << 2 << mes;
        // The account is due today but belongs to March 2025 of its recurring record. Ticking the
        // discount adds the contract and must not move the account out of that month.
        QTest::newRow("recorrente fica no mês") << 0 << 5 << "2025-03" << false << true << 2 << "2025-03";
        // Contract 1 stays although 2 is newer: a contract already stored is not replaced. The
        // month does change, from 2025-01 to that of the due date, just by saving with the box
        // ticked.
        QTest::newRow("contrato que já tinha") << 1 << 0 << "2025-01" << true << true << 1 << mes;
        // Unticking removes the contract and leaves the month as it was, 2025-01, since there is
        // no longer a discount to place.
        QTest::newRow("desmarcar tira o contrato") << 1 << 0 << "2025-01" << true << false << 0 << "2025-01";
    }
    void alterarODesconto()
    {
        EXIGE_MODELO();
        QFETCH(int, contratoAntes);
        QFETCH(int, recorrente);
        QFETCH(QString, competenciaAntes);
        QFETCH(bool, marcadaAntes);
        QFETCH(bool, marcar);
        QFETCH(int, contrato);
        QFETCH(QString, competencia);
        conta(1, QStringLiteral("Reparo"), 120, iso(hoje),
              {{"id_imovel", 10}, {"id_contrato", contratoAntes}, {"id_recorrente", recorrente},
               {"competencia", competenciaAntes}, {"descontar_repasse", marcadaAntes ? 1 : 0}});
        abrir();
        selecionar(1);
        Interacao::quandoModal(QStringLiteral("Alterar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            auto *descontar = dlg->findChild<QCheckBox *>(QStringLiteral("descontar"));
            QVERIFY(descontar->isEnabled());
            QCOMPARE(descontar->isChecked(), marcadaAntes);
            // Clicks just when the state has to change. In the row that starts ticked and stays
            // ticked, the save happens with nothing altered in the dialog.
            if (descontar->isChecked() != marcar)
                descontar->click();
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(bt("alterar"));
        const ContasPagar::Conta c = ContasPagar::carregar(1);
        QCOMPARE(c.descontar_repasse, marcar);
        QCOMPARE(c.id_contrato, contrato);
        QCOMPARE(c.competencia, competencia);
        // The link with the recurring record must survive an edit in all four cases, as it has no
        // field in what this test changes.
        QCOMPARE(c.id_recorrente, recorrente);
    }

    // A conta de um repasse: favorecido, imóvel, valor, categoria e desconto travados; só o resto muda
    void alterarContaDeRepasse()
    {
        EXIGE_MODELO();
        // The key joins month, contract and owner, "2025-01|1|2". It is the key, more than the
        // category, that ties the account to a line of the repasses.
        conta(1, QStringLiteral("Repasse 01/2025 - Apto 101"), 900, iso(hoje),
              {{"id_pessoa", 2}, {"categoria", "repasse"}, {"id_contrato", 1}, {"competencia", "2025-01"},
               {"chave_repasse", "2025-01|1|2"}});
        abrir();
        selecionar(1);
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Alterar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            auto *nota = dlg->findChild<QLabel *>(QStringLiteral("notaRepasse"));
            QVERIFY(nota);
            QCOMPARE(nota->text(), QStringLiteral("Conta de um repasse (tela Repasses): o favorecido, o imóvel e o valor vêm de lá."));
            for (const char *nome : {"escolherFavorecido", "escolherImovel", "semImovel"})
                QVERIFY2(!dlg->findChild<QPushButton *>(QString::fromLatin1(nome))->isEnabled(), nome);
            QVERIFY(!dlg->findChild<CampoValor *>(QStringLiteral("valor"))->isEnabled());
            auto *cat = dlg->findChild<QComboBox *>(QStringLiteral("categoria"));
            QVERIFY(!cat->isEnabled());
            // The four categories of a new account plus the one of the repasse, which has to be in
            // the list for the locked field to show it.
            QCOMPARE(cat->count(), 5);
            QCOMPARE(cat->currentText(), QStringLiteral("Repasse ao proprietário"));
            QVERIFY(!dlg->findChild<QCheckBox *>(QStringLiteral("descontar"))->isEnabled());
            QVERIFY(!dlg->findChild<QComboBox *>(QStringLiteral("tipoDesconto"))->isEnabled());
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("favorecido"))->text(), QStringLiteral("Bruno Lima"));
            // Bruno has no payment data in this test, so the editor shows where to fill it in,
            // instead of leaving the space empty.
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("dadosParaPagar"))->text(),
                     QStringLiteral("Sem dados para pagar (Pessoas → \"Fornecedor e dados para pagar\")."));
            Interacao::substituir(dlg->findChild<QLineEdit *>(QStringLiteral("descricao")), QStringLiteral("Repasse de janeiro"));
            viu = true;
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(bt("alterar"));
        QVERIFY(viu);
        // The locked fields are saved along with the rest, so each is read back here. One that
        // lost its value while disabled would break the link with the repasse without any sign on
        // the screen.
        const ContasPagar::Conta c = ContasPagar::carregar(1);
        QCOMPARE(c.descricao, QStringLiteral("Repasse de janeiro"));
        QCOMPARE(c.id_pessoa, 2);
        QCOMPARE(c.categoria, QStringLiteral("repasse"));
        QCOMPARE(c.valor, 900.0);
        QCOMPARE(c.id_contrato, 1);
        QCOMPARE(c.competencia, QStringLiteral("2025-01"));
        QCOMPARE(c.chave_repasse, QStringLiteral("2025-01|1|2"));
    }

    // A conta sem vencimento abre com o campo vazio e continua sem ele depois de gravada
    void semVencimentoNaoSePerde()
    {
        EXIGE_MODELO();
        conta(3, QStringLiteral("IPTU"), 80, QString(""), {{"categoria", "imposto"}});
        abrir();
        selecionar(3);
        QCOMPARE(celula(0, 0), QString());
        Interacao::quandoModal(QStringLiteral("Alterar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            // A QDateEdit always holds some date inside, so the absence of one has to be seen in
            // the text it displays. Trimming lets a blank made of spaces count as empty.
            QCOMPARE(dlg->findChild<QDateEdit *>(QStringLiteral("vencimento"))->text().trimmed(), QString());
            Interacao::substituir(dlg->findChild<QLineEdit *>(QStringLiteral("descricao")), QStringLiteral("IPTU 2026"));
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(bt("alterar"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao FROM contas_pagar WHERE id = 3")).toString(),
                 QStringLiteral("IPTU 2026"));
        // Gravada de novo sem data, fica sem data de verdade (NULL), e continua na lista do mês de hoje
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = 3 AND vencimento IS NULL")), 1);
        // The row began with an empty text and ends as NULL. Either way it loads as an invalid
        // date, and today's date, which a new account starts with, must not slip in during the
        // save.
        QVERIFY(!ContasPagar::carregar(3).vencimento.isValid());
        QCOMPARE(ids(), QList<int>({3}));
        QCOMPARE(celula(0, 0), QString());
        QCOMPARE(celula(0, 6), QStringLiteral("A pagar"));
    }

    // Conta paga não se altera (nem pelo duplo clique)
    void alterarContaPaga()
    {
        EXIGE_MODELO();
        contasDeExemplo();
        abrir();
        situacao()->setCurrentIndex(1);
        selecionar(4);
        // The button is off, but the double click reaches the row by another way, so the refusal
        // has to be made there too.
        QVERIFY(!bt("alterar")->isEnabled());
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        const int r = static_cast<int>(ids().indexOf(4));
        QTest::mouseDClick(tabela()->viewport(), Qt::LeftButton, {}, tabela()->visualItemRect(tabela()->item(r, 1)).center());
        // Waits for the answer to the box and doesn't assume that it has already come when the
        // double click returns.
        QVERIFY(Interacao::esperar([&]() { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Contas a pagar"));
        QCOMPARE(lida.texto, QStringLiteral("Esta conta já foi paga. Para mudar, desfaça o pagamento antes."));
    }

    // A baixa: como pagar (com "&" do titular intacto), copiar a chave, o valor e a forma; sem guardar o
    // comprovante a conta fica paga sem o clipe
    void pagarComPix()
    {
        EXIGE_MODELO();
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, pix_tipo, pix_chave, titular) VALUES "
                                        "(1, 'cpf_cnpj', '123.456.789-09', 'Ana & Filhos')"));
        contasDeExemplo();
        abrir();
        selecionar(1);
        // Taken from the model, so the label is compared with what the model says now and the test
        // doesn't fix the wording of that part.
        const QString dados = ContasPagar::dadosParaPagar(1);
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Pagar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("cabecalho"))->text(),
                     QStringLiteral("<b>Conta de luz</b><br>ANA SOUZA · vence em %1 · R$ 100,00").arg(hoje.toString(br)));
            auto *comoPagar = dlg->findChild<QLabel *>(QStringLiteral("comoPagar"));
            QCOMPARE(comoPagar->text(), QStringLiteral("1) Pague no seu banco: ") + dados);
            QVERIFY(comoPagar->text().contains(QStringLiteral("Ana & Filhos")));
            // As plain text, the holder's name appears just as stored. Read as rich text,
            // characters such as "&" or "<" could be taken for markup.
            QCOMPARE(comoPagar->textFormat(), Qt::PlainText);
            auto *copiar = dlg->findChild<QPushButton *>(QStringLiteral("copiarChave"));
            QVERIFY(copiar);
            QCOMPARE(copiar->text(), QStringLiteral("Copiar a chave PIX"));
            Interacao::clicar(copiar);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123.456.789-09"));
            // The caption of the button is the only sign to the user that the key was copied, so
            // it is checked along with the clipboard.
            QCOMPARE(copiar->text(), QStringLiteral("✅ Copiada"));
            QCOMPARE(dlg->findChild<QDateEdit *>(QStringLiteral("pagoEm"))->date(), hoje);
            auto *valor = dlg->findChild<CampoValor *>(QStringLiteral("valorPago"));
            // The value starts at what is owed, and here the user may change it, unlike in the
            // account of a repasse.
            QCOMPARE(valor->text(), QStringLiteral("R$ 100,00"));
            auto *forma = dlg->findChild<QComboBox *>(QStringLiteral("forma"));
            QStringList formas;
            for (const auto &f : ContasPagar::formas())
                formas << f.second;
            QCOMPARE(textosDoCombo(forma), formas);
            QCOMPARE(forma->currentData().toString(), QStringLiteral("pix"));
            QVERIFY(!dlg->findChild<QLabel *>(QStringLiteral("notaRepasse")));
            // Digits are cents again: 9000 becomes R$ 90,00, less than the 100.00 owed. The stored
            // payment has to be the typed one.
            Interacao::substituir(valor, QStringLiteral("9000"));
            viu = true;
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Dar a baixa")));
        });
        Interacao::CaixaLida lida;
        // This box comes up after the payment dialog closes but still within the click on "pagar",
        // so both answers are registered before that click.
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        Interacao::clicar(bt("pagar"));
        QVERIFY(viu);
        QCOMPARE(lida.titulo, QStringLiteral("Contas a pagar"));
        QCOMPARE(lida.texto, QStringLiteral("✅ Baixa feita.\n\nGuardar agora o comprovante do pagamento?"));
        const ContasPagar::Conta c = ContasPagar::carregar(1);
        QCOMPARE(c.pago_em, hoje);
        QCOMPARE(c.valor_pago, 90.0);
        QCOMPARE(c.forma, QStringLiteral("pix"));
        // Answering "No" leaves the payment recorded and the receipt empty, so the offer to store
        // a receipt doesn't decide whether the account is paid.
        QCOMPARE(c.id_doc_comprovante, 0);
        // Em "A pagar" ela saiu; em "Pagas" aparece com o que foi pago
        QVERIFY(!ids().contains(1));
        situacao()->setCurrentIndex(1);
        // The row is looked up again because the list was loaded with another filter and the
        // positions have changed.
        const int r = static_cast<int>(ids().indexOf(1));
        QVERIFY(r >= 0);
        QCOMPARE(celula(r, 5), QStringLiteral("R$ 90,00"));
        QCOMPARE(celula(r, 6), QStringLiteral("Paga em %1 (PIX)").arg(hoje.toString(br)));
    }

    // A conta de um repasse depois de um desconto: o diálogo mostra o líquido de agora, o valor não se troca, e o
    // gravado (na conta e no repasse) é o que foi mostrado; o repasse que muda com o diálogo aberto não grava nada
    void pagarContaDeRepasseDepoisDoDesconto()
    {
        EXIGE_MODELO();
        // A month's repasses are due in the month after it, so last month's accounts are on the
        // list that the screen opens with.
        const QString mesPassado = hoje.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
        // Two owners, 60% and 40%. The expected amounts fit a fee of 10%, which the test doesn't
        // set: 1500 - 150 - 100 of discount = 1250, that is, 750.00 for Ana and 500.00 for Bruno.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 1, 60), "
                                        "(10, 2, 40)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_imovel, tipo, valor, "
                                        "valor_pago, pago_em, situacao) VALUES (1, ?, 2, 1, 10, 'aluguel', 1500, 1500, ?, 'pago')"),
                         {mesPassado, mesPassado + QStringLiteral("-05")});
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(mesPassado, &erro), 2);
        QVERIFY2(Repasses::adicionarDesconto(mesPassado, 1, QStringLiteral("conserto"), QStringLiteral("Conserto"), 100, &erro),
                 qPrintable(erro));
        // Finds the account through the key of the repasse on contract 1. The id is asked for each
        // time and never assumed.
        const auto contaDe = [&](int pessoa) {
            return BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse = ?"),
                                     {Repasses::chave(mesPassado, 1, pessoa)})
                .toInt();
        };
        abrir();
        selecionar(contaDe(1));
        // The account was generated before the discount, yet the list already shows the lower
        // value without the test generating the month again.
        QCOMPARE(celula(int(ids().indexOf(contaDe(1))), 5), QStringLiteral("R$ 750,00"));
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Pagar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            QVERIFY(dlg->findChild<QLabel *>(QStringLiteral("cabecalho"))->text().endsWith(QStringLiteral(" · R$ 750,00")));
            auto *valor = dlg->findChild<CampoValor *>(QStringLiteral("valorPago"));
            QCOMPARE(valor->text(), QStringLiteral("R$ 750,00"));
            // The amount of a repasse comes from the calculation, so it can't be typed over here.
            // If it could, the account and the repasse might record different payments.
            QVERIFY(!valor->isEnabled());
            viu = true;
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Dar a baixa")));
        });
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        Interacao::clicar(bt("pagar"));
        QVERIFY(viu);
        QCOMPARE(lida.texto, QStringLiteral("✅ Baixa feita.\n\nGuardar agora o comprovante do pagamento?"));
        // Formatted by the database with two decimals, so the comparison is made on text and not
        // on floating point numbers.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor_pago) FROM contas_pagar WHERE id = ?"), {contaDe(1)})
                     .toString(),
                 QStringLiteral("750.00"));
        // Paying the account also records the repasse, and the two must carry the same amount.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses WHERE id_pessoa = 1")).toString(),
                 QStringLiteral("750.00"));

        // O de Bruno muda enquanto a baixa está aberta (outro desconto, de outro computador): nada se grava
        selecionar(contaDe(2));
        // Cleared before the second dialog. Left true by the first one, it would hide a dialog
        // that didn't open.
        viu = false;
        Interacao::quandoModal(QStringLiteral("Pagar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            QCOMPARE(dlg->findChild<CampoValor *>(QStringLiteral("valorPago"))->text(), QStringLiteral("R$ 500,00"));
            // Inserted by SQL while the dialog is open, so the application has no chance to update
            // the account or the value on display. The new net is 1250 - 50 = 1200, and 40% of it
            // is 480.00, while the dialog still says 500.00.
            BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) "
                                            "VALUES (900, ?, 1, 'Outro', 50, 'outro')"),
                             {mesPassado});
            viu = true;
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Dar a baixa")));
        });
        Interacao::CaixaLida aviso;
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        Interacao::clicar(bt("pagar"));
        QVERIFY(viu);
        QCOMPARE(aviso.titulo, QStringLiteral("Contas a pagar"));
        QCOMPARE(aviso.texto, QStringLiteral("O repasse mudou enquanto a baixa estava aberta: hoje ele é de R$ 480,00, não de "
                                             "R$ 500,00. Nada foi gravado; dê a baixa de novo."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pago_em FROM contas_pagar WHERE id = ?"), {contaDe(2)}).toString(), QString());
        // The refusal covers both sides: the account stays unpaid and no repasse is recorded.
        // Either one alone would leave them disagreeing.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses WHERE id_pessoa = 2")), 0);
        // After the refusal the list shows the current amount, so a new attempt starts from
        // 480.00.
        QCOMPARE(celula(int(ids().indexOf(contaDe(2))), 5), QStringLiteral("R$ 480,00"));
    }

    // Favorecido sem dados para pagar e valor guardado negativo: o aviso longo, sem botão de copiar, R$ 0,00
    void pagarSemDadosEValorNegativo()
    {
        EXIGE_MODELO();
        // The negative value is placed by SQL, and the key makes this the account of a repasse,
        // which brings up the note checked below.
        conta(1, QStringLiteral("Ajuste"), -5, iso(hoje), {{"id_pessoa", 2}, {"chave_repasse", "2025-01|1|2"},
                                                            {"categoria", "repasse"}});
        abrir();
        selecionar(1);
        bool viu = false;
        Interacao::quandoModal(QStringLiteral("Pagar a conta"), [&](QWidget *w) {
            auto *dlg = static_cast<QDialog *>(w);
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("comoPagar"))->text(),
                     QStringLiteral("Sem chave PIX nem banco no cadastro do favorecido (Pessoas → \"Fornecedor e dados "
                                    "para pagar\")."));
            QVERIFY(!dlg->findChild<QPushButton *>(QStringLiteral("copiarChave")));
            // The field doesn't show the -5 that is stored: an amount below zero appears as R$
            // 0,00.
            QCOMPARE(dlg->findChild<CampoValor *>(QStringLiteral("valorPago"))->text(), QStringLiteral("R$ 0,00"));
            auto *nota = dlg->findChild<QLabel *>(QStringLiteral("notaRepasse"));
            QVERIFY(nota);
            QCOMPARE(nota->text(), QStringLiteral("É um repasse: a baixa também marca \"Repassado\" na tela Repasses (com o "
                                                  "valor de agora)."));
            viu = true;
            // Cancelling is part of the test: the account has to remain unpaid, as the last line
            // checks.
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Cancelar")));
        });
        Interacao::clicar(bt("pagar"));
        QVERIFY(viu);
        QVERIFY(!ContasPagar::carregar(1).pago_em.isValid());
    }

    void desfazerOPagamento()
    {
        EXIGE_MODELO();
        contasDeExemplo();
        abrir();
        situacao()->setCurrentIndex(1);
        selecionar(5);
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        Interacao::clicar(bt("desfazer"));
        QCOMPARE(lida.titulo, QStringLiteral("Desfazer"));
        QCOMPARE(lida.texto, QStringLiteral("Voltar esta conta para \"a pagar\"?"));
        // With "No" the account stays paid, so the same row can be used for the "Yes".
        QVERIFY(ContasPagar::carregar(5).pago_em.isValid());
        // Chosen again so that the second attempt doesn't depend on whether the first one kept the
        // selection.
        selecionar(5);
        Interacao::responderCaixa(QStringLiteral("Yes"), &lida);
        Interacao::clicar(bt("desfazer"));
        const ContasPagar::Conta c = ContasPagar::carregar(5);
        QVERIFY(!c.pago_em.isValid());
        // Undoing clears the date, the amount and the form together. If an amount stayed behind,
        // the account would be open and still show money paid.
        QCOMPARE(c.valor_pago, 0.0);
        QCOMPARE(c.forma, QString());
        QCOMPARE(ids(), QList<int>({4}));
    }

    // A pergunta leva os dois parágrafos (o do desconto primeiro); "Não" deixa a conta
    void excluirContaRecorrenteComDesconto()
    {
        EXIGE_MODELO();
        // The discount that the account will point to through id_desconto = 9. It has to exist in
        // the table for its removal to be seen at the end.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) "
                                        "VALUES (9, ?, 1, 'Chuveiro', 120, 'conserto')"),
                         {hoje.toString(QStringLiteral("yyyy-MM"))});
        conta(1, QStringLiteral("Chuveiro"), 120, iso(hoje),
              {{"id_imovel", 10}, {"id_contrato", 1}, {"descontar_repasse", 1}, {"id_desconto", 9}, {"id_recorrente", 4},
               {"competencia", hoje.toString(QStringLiteral("yyyy-MM"))}});
        abrir();
        selecionar(1);
        // The text depends on the account: the paragraph about the discount is there because it is
        // discounted from the repasse, and the one about the month because it has a recurring
        // record.
        const QString pergunta = QStringLiteral("Apagar a conta \"Chuveiro\"?\n\nO desconto dela no repasse do proprietário "
                                                "também sai.\n\nÉ de uma conta recorrente: neste mês ela não volta (para "
                                                "parar todo mês, mude em Recorrentes).");
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("No"), &lida);
        Interacao::clicar(bt("excluir"));
        QCOMPARE(lida.titulo, QStringLiteral("Excluir"));
        QCOMPARE(lida.texto, pergunta);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 1);
        selecionar(1);
        Interacao::responderCaixa(QStringLiteral("Yes"), &lida);
        Interacao::clicar(bt("excluir"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
        // The discount leaves with the account. If it stayed, the owner would go on being charged
        // for an expense that no longer exists.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasse_descontos")), 0);
        QCOMPARE(tabela()->rowCount(), 0);
    }

    // O comprovante: só PDF, JPEG ou PNG pelos primeiros bytes e até 5 MB; a tela mostra o aviso do modelo
    void comprovante_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("guardado");
        QTest::addColumn<QString>("aviso"); // vazio = qualquer aviso do modelo, titulado "Comprovante"
        // The length is given as 8, the size of the signature that opens a PNG. Zeros fill the
        // rest: the start of the file is enough for it to be accepted, without a real picture.
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        png += QByteArray(200, '\0');
        QByteArray pdfGrande("%PDF-1.4\n");
        // The limit is 5 x 1024 x 1024 = 5242880 bytes. The filler makes up what the header
        // leaves, so this file has exactly one byte too many and the next one sits right on the
        // limit.
        pdfGrande += QByteArray(5242881 - pdfGrande.size(), 'x');
        QByteArray pdfNoLimite("%PDF-1.4\n");
        pdfNoLimite += QByteArray(5242880 - pdfNoLimite.size(), 'x');
        // The capital letters in the extension are deliberate: the name must not get in the way of
        // a valid file.
        QTest::newRow("png") << "foto.PNG" << png << true << "";
        QTest::newRow("pdf de 5 MB") << "recibo.pdf" << pdfNoLimite << true << "";
        QTest::newRow("pdf de 5 MB e 1 byte") << "grande.pdf" << pdfGrande << false
                                              << "O arquivo tem mais de 5 MB. Use um PDF ou uma foto menor.";
        // The reverse case: the extension says PDF, but the contents don't begin like one, so the
        // file is refused.
        QTest::newRow("texto com nome de pdf") << "nota.pdf" << QByteArray("isto não é um PDF") << false << "";
    }
    void comprovante()
    {
        EXIGE_MODELO();
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, guardado);
        QFETCH(QString, aviso);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(nome);
        {
            // The file closes at the end of this block, which writes its contents to disk before
            // the screen opens it by its path.
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        contasDeExemplo();
        abrir();
        situacao()->setCurrentIndex(1);
        // Account 5 is paid and starts with no receipt, so both the new document and the clip in
        // its row can be put down to this click.
        selecionar(5);
        Interacao::quandoModal<QFileDialog>([&](QFileDialog *d) {
            // "fileNameEdit" is the name field inside Qt's own file dialog, so this step needs
            // that dialog and not the system's.
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(caminho);
            // Called through QDialog because accept is protected in QFileDialog. The call still
            // reaches the file dialog's own version, as the function is virtual.
            static_cast<QDialog *>(d)->accept();
        });
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(bt("comprovante"));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Comprovante"));
        // The document is tied to the account by the context and the record's id, and it is
        // counted on that basis. The account in turn keeps the document's id, checked just below.
        const int docs = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = "
                                                           "'conta_pagar' AND id_registro = 5"));
        if (guardado) {
            QCOMPARE(lida.texto, QStringLiteral("✅ Guardado em Documentos, junto da conta."));
            QCOMPARE(docs, 1);
            QVERIFY(ContasPagar::carregar(5).id_doc_comprovante > 0);
            QVERIFY(celula(static_cast<int>(ids().indexOf(5)), 6).endsWith(QStringLiteral(" 📎")));
        } else {
            QVERIFY(lida.texto != QStringLiteral("✅ Guardado em Documentos, junto da conta."));
            QVERIFY(!lida.texto.isEmpty());
            if (!aviso.isEmpty())
                QCOMPARE(lida.texto, aviso);
            // A refused file must leave no trace: no document stored, no id in the account and no
            // clip in the row.
            QCOMPARE(docs, 0);
            QCOMPARE(ContasPagar::carregar(5).id_doc_comprovante, 0);
            QVERIFY(!celula(static_cast<int>(ids().indexOf(5)), 6).contains(QStringLiteral("📎")));
        }
    }
};

// Supplies main with a QApplication, which the widgets need. As in the other test, the class is
// declared in a .cpp and so depends on the .moc included after it.
QTEST_MAIN(TstContasPagarView)
#include "tst_contaspagarview.moc"
