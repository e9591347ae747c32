/*
 * Types into the real forms with simulated clicks and keys, then checks both what the date or
 * money field shows and what reaches the database. Every test gets its own BancoTeste from init,
 * fills fields mostly through digitarNoCampo, and saves through the form's button or its salvar.
 * Dialogs and message boxes are answered by callbacks that must be registered before the click or
 * call that opens them. The expected texts are in dd/mm/yyyy, while the stored dates are compared
 * as yyyy-mm-dd.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comuns/CampoValor.h"
#include "condominio/CondominioView.h"
#include "contratos/ContratosView.h"
#include "financeiro/ContasPagarView.h"
#include "pessoas/PessoasView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// As datas e o dinheiro digitados nas fichas de verdade, como um usuário novo digita: clicando no campo
// (onde calhar), com ou sem as barras, por cima do que estava. Nenhuma data que não existe vira outra.
class TstDatasNasFichas : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    // A linha de texto do campo (a do editor de data, ou o próprio campo de texto)
    static QLineEdit *linhaDe(QWidget *campo)
    {
        // A plain text field is its own line. A date editor is not a QLineEdit but holds one as a
        // child, so the search below finds it. The result is null when the widget has neither.
        if (auto *l = qobject_cast<QLineEdit *>(campo))
            return l;
        return campo->findChild<QLineEdit *>();
    }

    // Clica no campo (no meio, ou à esquerda do texto), opcionalmente seleciona tudo, e digita
    static void digitarNoCampo(QWidget *campo, const QString &como, const QString &texto)
    {
        QLineEdit *l = linhaDe(campo);
        // On failure QVERIFY returns only from this helper; the calling test is marked as failed
        // but carries on.
        QVERIFY(l);
        const int x = como == QLatin1String("clique à esquerda") ? 3 : l->width() / 2;
        QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(x, l->height() / 2));
        // The selection has to come after the click, because a click drops any selection. With
        // everything selected, the first key typed replaces the old content.
        if (como == QLatin1String("ctrl+a"))
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        Interacao::digitar(campo, texto);
    }

    // Reads the text on screen rather than a date value, so a date that does not exist can be
    // compared as it was typed. The field must hold a line, since null is not checked here.
    static QString texto(QWidget *campo) { return linhaDe(campo)->text(); }

    // A ficha de uma pessoa nova, com o nome já dado; o campo do nascimento
    static QWidget *novaPessoa(PessoasView *pessoas)
    {
        pessoas->resize(1200, 800);
        pessoas->show();
        Interacao::clicar(Interacao::botao(pessoas, QStringLiteral("Nova pessoa")));
        pessoas->findChild<QLineEdit *>(QStringLiteral("nome"))->setText(QStringLiteral("Fulana"));
        // The returned field belongs to the view, so it can be used only while that PessoasView
        // lives. It is asked for as a plain QWidget because digitarNoCampo and texto find the line
        // inside by themselves.
        return pessoas->findChild<QWidget *>(QStringLiteral("nascimento"));
    }

    static void condominio()
    {
        // The group goes in before the unit that refers to it. Its id 5 is the one
        // telaDoCondominio selects, so this has to run before that screen is created.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Sol')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (51, 5, 'Apto 101', 1)"));
    }

    static std::unique_ptr<CondominioView> telaDoCondominio()
    {
        auto tela = std::make_unique<CondominioView>();
        tela->resize(1100, 700);
        tela->show();
        tela->escolherCondominio(5);
        // Steps one month at a time, so the test does not depend on the month the screen opens in.
        // Year-month text sorts in date order: from "2026-05" it goes back twice, from "2025-12"
        // it goes forward three times.
        while (tela->competencia() != QLatin1String("2026-03"))
            tela->irParaMes(tela->competencia() < QLatin1String("2026-03") ? 1 : -1);
        return tela;
    }

    static QWidget *abaDespesas(CondominioView *tela)
    {
        auto *abas = tela->findChild<QTabWidget *>(QStringLiteral("abas"));
        // The tab is found by its title, so reordering tabs does not matter, and it is made
        // current so its buttons are on screen for the click. Null means that no tab has that
        // title.
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == QLatin1String("Despesas")) {
                abas->setCurrentIndex(i);
                return abas->widget(i);
            }
        return nullptr;
    }

private Q_SLOTS:
    // Set before any view exists, so widgets that follow the default locale format alike whatever
    // the machine's own settings are.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        // Runs before every test function and again before every data row, so the queries below
        // can read a table without a WHERE and expect just the row saved by that run.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    // The views are local to the test functions and are already destroyed when this runs, so none
    // of them outlives its database.
    void cleanup() { m_banco.reset(); }

    // "Nova despesa" do condomínio: o valor digitado depois de um clique à esquerda de R$ 0,00, o vencimento
    // e o pagamento com e sem as barras
    void novaDespesaComoSeDigita_data()
    {
        // The rows vary only the way of typing. All of them must end in 20/12/2026 and 21/12/2026,
        // which is why the expected dates are constants in the test and not columns.
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("pagoEm");
        QTest::newRow("sem barras, clique no meio") << "clique no meio" << "20122026" << "21122026";
        QTest::newRow("com barras, clique à esquerda") << "clique à esquerda" << "20/12/2026" << "21/12/2026";
        QTest::newRow("sem barras, por cima de tudo") << "ctrl+a" << "20122026" << "21/12/2026";
    }
    void novaDespesaComoSeDigita()
    {
        QFETCH(QString, como);
        QFETCH(QString, vencimento);
        QFETCH(QString, pagoEm);
        condominio();
        auto tela = telaDoCondominio();
        QWidget *aba = abaDespesas(tela.get());
        QVERIFY(aba);
        // These live outside the callback so the checks can wait until the dialog has closed. A
        // failing QCOMPARE inside the lambda would return from the lambda alone and leave the
        // dialog open.
        bool gravou = false;
        Interacao::CaixaLida recusa;
        QString valorMostrado, vencimentoMostrado, pagoMostrado;
        Interacao::quandoModal(QStringLiteral("Despesa do condomínio"), [&](QWidget *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("descricao"))->setText(QStringLiteral("Portão"));
            auto *valor = dlg->findChild<CampoValor *>(QStringLiteral("valor"));
            // The digits are read as cents, even with the cursor left of the initial text: 45000
            // becomes R$ 450,00.
            digitarNoCampo(valor, QStringLiteral("clique à esquerda"), QStringLiteral("45000"));
            valorMostrado = valor->text();
            QWidget *venc = dlg->findChild<QWidget *>(QStringLiteral("vencimento"));
            digitarNoCampo(venc, como, vencimento);
            vencimentoMostrado = texto(venc);
            dlg->findChild<QCheckBox *>(QStringLiteral("paga"))->setChecked(true);
            QWidget *pago = dlg->findChild<QWidget *>(QStringLiteral("pagoEm"));
            digitarNoCampo(pago, QStringLiteral("ctrl+a"), pagoEm);
            pagoMostrado = texto(pago);
            // Nenhuma recusa: a espera curta acaba aqui, antes do próximo caso
            Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &recusa, 300);
            dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            // click() runs the dialog's handler before returning, so a dialog no longer visible
            // here has accepted the data.
            gravou = !dlg->isVisible();
            // A refused dialog is closed by hand; otherwise it would stay open and the comparisons
            // after the click would not be reached.
            if (!gravou)
                static_cast<QDialog *>(dlg)->reject();
        });
        Interacao::clicar(Interacao::botao(aba, QStringLiteral("Nova despesa...")));
        // Outlasts the 300 ms given to the optional box answer, which holds a pointer to the local
        // recusa and so must finish before this function returns.
        QTest::qWait(350);
        // Compared first so that, if the form refused, the failure output shows the message it
        // gave. Empty text means no box appeared.
        QCOMPARE(recusa.texto, QString());
        QCOMPARE(valorMostrado, QStringLiteral("R$ 450,00"));
        QCOMPARE(vencimentoMostrado, QStringLiteral("20/12/2026"));
        QCOMPARE(pagoMostrado, QStringLiteral("21/12/2026"));
        QVERIFY(gravou);
        // One string checks three columns together. In SQL, joining with a NULL gives NULL, so a
        // missing value also fails the comparison.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor || '|' || vencimento || '|' || pago_em FROM condominio_despesas"))
                     .toString(),
                 QStringLiteral("450|2026-12-20|2026-12-21"));
    }

    // Um vencimento que não existe: a despesa não se grava, a mensagem diz qual data, e o campo continua
    // com o que foi digitado (nem 28/02, nem o de antes)
    void despesaComDataQueNaoExiste()
    {
        condominio();
        auto tela = telaDoCondominio();
        QWidget *aba = abaDespesas(tela.get());
        Interacao::CaixaLida lida;
        QString depois;
        bool aberto = false;
        Interacao::quandoModal(QStringLiteral("Despesa do condomínio"), [&](QWidget *dlg) {
            // A valid amount is given so that it cannot be the reason for the refusal.
            dlg->findChild<CampoValor *>(QStringLiteral("valor"))->definirValor(80);
            QWidget *venc = dlg->findChild<QWidget *>(QStringLiteral("vencimento"));
            digitarNoCampo(venc, QStringLiteral("clique no meio"), QStringLiteral("31022027"));
            // Registered before the click on OK, because the message box opens while that click is
            // still being handled.
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            // Read after the message is dismissed and before reject(), which would hide the dialog
            // and make a refusal look like a save.
            aberto = dlg->isVisible();
            depois = texto(venc);
            static_cast<QDialog *>(dlg)->reject();
        });
        Interacao::clicar(Interacao::botao(aba, QStringLiteral("Nova despesa...")));
        QVERIFY(aberto);
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, QStringLiteral("Vencimento: a data 31/02/2027 não existe. Confira o dia e o mês."));
        QCOMPARE(depois, QStringLiteral("31/02/2027"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas")), 0);
    }

    // O "Início" do contrato: 31/02/2027 não vira 28/02/2027 calado, e Ctrl+A com os dígitos troca a data
    void inicioDoContrato()
    {
        // Property, tenant and rent are all filled in, and the same contract is saved at the end
        // with only the date changed. That shows the date alone caused the first refusal.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (5, 'Casa 5')"));
        ContratosView v;
        v.resize(1200, 800);
        v.show();
        v.comecarNovo();
        v.definirImovel(5);
        v.incluirLocatario(11);
        Interacao::digitar(v.findChild<CampoValor *>(QStringLiteral("aluguel")), QStringLiteral("150000"));
        auto *inicio = v.findChild<QAbstractSpinBox *>(QStringLiteral("inicio"));
        QVERIFY(inicio);
        digitarNoCampo(inicio, QStringLiteral("ctrl+a"), QStringLiteral("31/02/2027"));
        QCOMPARE(texto(inicio), QStringLiteral("31/02/2027"));
        // The date is read through the property system, so the test needs no knowledge of the
        // editor's concrete class. The text may show 31/02, but the value behind it must not have
        // slid to the last day of February.
        QVERIFY(inicio->property("date").toDate() != QDate(2027, 2, 28));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QCOMPARE(lida.texto, QStringLiteral("Início: a data 31/02/2027 não existe. Confira o dia e o mês."));
        QCOMPARE(texto(inicio), QStringLiteral("31/02/2027"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);

        // The refused form stays usable: selecting all and typing 01032027 replaces the bad date,
        // and the next salvar stores 2027-03-01.
        digitarNoCampo(inicio, QStringLiteral("ctrl+a"), QStringLiteral("01032027"));
        QCOMPARE(texto(inicio), QStringLiteral("01/03/2027"));
        QVERIFY(v.salvar());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT inicio FROM contratos")).toString(), QStringLiteral("2027-03-01"));
    }

    // O vencimento da conta a pagar e o nascimento da pessoa leem os mesmos dígitos do mesmo jeito
    void mesmosDigitosEmOutrasFichas_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::newRow("sem barras") << "20121990";
        QTest::newRow("com barras") << "20/12/1990";
    }
    void mesmosDigitosEmOutrasFichas()
    {
        QFETCH(QString, digitado);
        ContasPagarView contas;
        contas.resize(1200, 700);
        contas.show();
        QString mostrado;
        Interacao::quandoModal(QStringLiteral("Nova conta a pagar"), [&](QWidget *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("descricao"))->setText(QStringLiteral("Conserto"));
            dlg->findChild<CampoValor *>(QStringLiteral("valor"))->definirValor(120);
            QWidget *venc = dlg->findChild<QWidget *>(QStringLiteral("vencimento"));
            digitarNoCampo(venc, QStringLiteral("clique no meio"), digitado);
            // The text is copied before saving, since the field belongs to the dialog and the
            // comparison happens after the dialog is done.
            mostrado = texto(venc);
            Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Salvar")));
        });
        Interacao::clicar(contas.findChild<QPushButton *>(QStringLiteral("nova")));
        QCOMPARE(mostrado, QStringLiteral("20/12/1990"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT vencimento FROM contas_pagar")).toString(), QStringLiteral("1990-12-20"));

        PessoasView pessoas;
        QWidget *nascimento = novaPessoa(&pessoas);
        digitarNoCampo(nascimento, QStringLiteral("clique no meio"), digitado);
        QCOMPARE(texto(nascimento), QStringLiteral("20/12/1990"));
        QVERIFY(pessoas.salvar());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nascimento FROM pessoas")).toString(), QStringLiteral("1990-12-20"));
    }

    // O "Nascimento" da pessoa fica um campo de texto com a máscara, mas lê os dígitos como os campos de data:
    // 31/02 não se grava nem vira outra data (a mensagem diz o campo), e por cima de tudo 20122026 vale
    void nascimentoQueNaoExiste_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        // The second column is what the mask must show. Seven digits, 2012199, give 20/12/199, a
        // year cut short that has to be refused like a day that does not exist.
        QTest::newRow("sem barras") << "31021990" << "31/02/1990";
        QTest::newRow("com barras") << "31/02/1990" << "31/02/1990";
        QTest::newRow("pela metade") << "2012199" << "20/12/199";
    }
    void nascimentoQueNaoExiste()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        PessoasView pessoas;
        QWidget *nascimento = novaPessoa(&pessoas);
        digitarNoCampo(nascimento, QStringLiteral("clique no meio"), digitado);
        QCOMPARE(texto(nascimento), mostrado);
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!pessoas.salvar());
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, QStringLiteral("A data de nascimento não é válida (dd/mm/aaaa)."));
        // The same text is compared before and after the attempt, so a refusal that cleared or
        // corrected the field would be caught.
        QCOMPARE(texto(nascimento), mostrado);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);

        digitarNoCampo(nascimento, QStringLiteral("ctrl+a"), QStringLiteral("20122026"));
        QCOMPARE(texto(nascimento), QStringLiteral("20/12/2026"));
        QVERIFY(pessoas.salvar());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nascimento FROM pessoas")).toString(), QStringLiteral("2026-12-20"));
    }
};

QTEST_MAIN(TstDatasNasFichas)
#include "tst_datasnasfichas.moc"
