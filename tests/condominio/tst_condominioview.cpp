/*
 * Drives CondominioView through its tabs, tables, buttons and dialogs, then checks both the texts
 * on screen and the rows left in the database. init() gives each test a new BancoTeste filled by
 * montar(), abrir() puts the screen on group 5 in March 2026, and cleanup() takes the screen down
 * before the database. The answers to dialogs and message boxes are registered with Interacao
 * before the action that brings them up. Requests to open files go to m_abridor, except where a
 * test removes that handler on purpose.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "condominio/CondominioView.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

// Quem recebe os pedidos de abrir arquivo: nenhum visualizador de verdade abre nos testes
class Abridor : public QObject
{
    Q_OBJECT
public:
    // Requests in order of arrival. init() empties the list, so a size of 1 means exactly one
    // request in the current test.
    QList<QUrl> urls;
public slots:
    // Has to stay a slot with this name and a single QUrl: setUrlHandler receives the name as text
    // and Qt calls it through the meta-object, so renaming it still compiles but the requests no
    // longer arrive.
    void abrir(const QUrl &url) { urls << url; }
};

// A tela do condomínio: as abas pelo nível em "cotas" e "despesas", a despesa nova, alterada e excluída pelos
// diálogos (com o valor zero recusado), a linha dos totais, a cota alterada e o balancete aberto.
class TstCondominioView : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Declared after m_banco so that, when the test object is destroyed, the screen goes first,
    // the same order cleanup() follows.
    std::unique_ptr<CondominioView> m_tela;
    Abridor m_abridor;

    // The ids are fixed because the tests quote them. Group 5 has units 51 and 52, with ideal
    // fractions 0.4 and 0.6 (sum 1), each owned 100% by one person. Group 6 starts without units.
    // Id 7 is both a group and a person, in separate tables.
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Sol'), "
                                        "(6, 'condominio', 'Edifício Aurora'), (7, 'condominio', 'Inativo')"));
        // Leaves two active groups out of three, the count condominiosAtivos() expects in the
        // selector.
        BancoTeste::exec(QStringLiteral("UPDATE grupos SET ativo = 0 WHERE id = 7"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Ana'), (8, 'Bruno')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES "
                                        "(51, 5, 'Apto 101', 0.4), (52, 5, 'Apto 102', 0.6)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(51, 7, 100), (52, 8, 100)"));
    }

    // Everything the screen should find at opening, the login included, must be in place before
    // this call. Calling it again builds a new screen and discards the previous one.
    void abrir()
    {
        m_tela = std::make_unique<CondominioView>();
        m_tela->show();
        m_tela->escolherCondominio(5);
        // Text in the form yyyy-MM sorts like the dates, so the comparison gives the direction:
        // from 2026-05 it takes two steps of -1, from 2025-12 three of +1. The tests then do not
        // depend on the month the screen opens on.
        while (m_tela->competencia() != QLatin1String("2026-03"))
            m_tela->irParaMes(m_tela->competencia() < QLatin1String("2026-03") ? 1 : -1);
    }
    QTabWidget *abas() const { return m_tela->findChild<QTabWidget *>(QStringLiteral("abas")); }
    // Finds the page by the title the user sees. A null result means there is no such tab, and
    // abasPorNivel() relies on that to skip the checks of a module without access.
    QWidget *aba(const QString &nome) const
    {
        for (int i = 0; i < abas()->count(); ++i)
            if (abas()->tabText(i) == nome)
                return abas()->widget(i);
        return nullptr;
    }
    QTableWidget *tabela(const QString &nome) const { return m_tela->findChild<QTableWidget *>(nome); }
    QString totais() const { return m_tela->findChild<QLabel *>(QStringLiteral("totais"))->text(); }
    static void selecionarLinha(QTableWidget *t, int linha)
    {
        t->setFocus();
        t->selectRow(linha);
    }
    // click() runs the dialog's handlers before returning, so the caller can look at
    // dlg->isVisible() right away: still visible means the dialog refused the data.
    static void gravar(QWidget *dlg)
    {
        dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

    // Logs in a user who is not an administrator, with one level per module. As
    // abasPorNivel_data() shows, 0 removes the tab, 1 only views, 2 also changes and 3 also
    // deletes. Tests that skip this call run with nobody logged in and still use every button they
    // need.
    static void entrar(int cotas, int despesas)
    {
        // The hash and the permissions text come from the application's own functions, so the row
        // has the format that Usuarios::entrar reads.
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("cotas"), cotas},
                                                                  {QStringLiteral("despesas"), despesas}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
    }

private slots:
    void initTestCase()
    {
        // The expected texts are Brazilian, as in "R$ 1.500,50". Fixing the default locale before
        // the first widget exists keeps them from depending on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The handler holds for the whole process and not for one test, so a test that removes it
        // has to register it again before ending.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // QtTest runs this before each test and also before each data row, so the four rows of
    // abasPorNivel() can all insert the same login "u".
    void init()
    {
        m_abridor.urls.clear();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        montar();
    }
    // Runs after a failed test as well. The screen goes before the database it reads, and the
    // logout keeps the levels set by entrar() from reaching the next test.
    void cleanup()
    {
        m_tela.reset();
        Usuarios::sair();
        m_banco.reset();
    }

    void condominiosAtivos()
    {
        abrir();
        auto *escolha = m_tela->findChild<QComboBox *>(QStringLiteral("condominio"));
        QCOMPARE(escolha->count(), 2);
        // The order is by name: by id, "Residencial Sol" (5) would come before "Edifício Aurora"
        // (6).
        QCOMPARE(escolha->itemText(0), QStringLiteral("Edifício Aurora"));
        QCOMPARE(m_tela->condominioAtual(), 5);
        QCOMPARE(tabela(QStringLiteral("cotas"))->rowCount(), 2);
        // Unit 51 has no row in cotas and the group has no settings, so all three cells show
        // defaults: the owner as automatic payer, the zero default quota, and charged.
        QCOMPARE(tabela(QStringLiteral("cotas"))->item(0, 2)->text(), QStringLiteral("Ana (automático)"));
        QCOMPARE(tabela(QStringLiteral("cotas"))->item(0, 3)->text(), QStringLiteral("R$ 0,00 (padrão)"));
        QCOMPARE(tabela(QStringLiteral("cotas"))->item(0, 4)->text(), QStringLiteral("cobrada"));
        // Sem dono, contrato ou responsável: a unidade não é cobrada, e a tela diz por quê
        BancoTeste::exec(QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_imovel = 52"));
        // The DELETE went straight to the database, so the screen still shows the old rows.
        // Leaving for group 6 and returning to 5 makes it read them again.
        m_tela->escolherCondominio(6);
        m_tela->escolherCondominio(5);
        QCOMPARE(tabela(QStringLiteral("cotas"))->item(1, 4)->text(), QStringLiteral("não cobrada (sem quem pague)"));
    }

    // Cada aba só com nível no módulo dela; os botões de mudar e de excluir pelo nível
    void abasPorNivel_data()
    {
        // The columns are the two levels, the titles of the tabs in order, and the buttons
        // expected to be shown or hidden in the Despesas tab.
        QTest::addColumn<int>("cotas");
        QTest::addColumn<int>("despesas");
        QTest::addColumn<QStringList>("abas");
        QTest::addColumn<QStringList>("visiveis");
        QTest::addColumn<QStringList>("escondidos");
        QTest::newRow("só despesas, ver") << 0 << 1 << QStringList{"Despesas"} << QStringList{"Balancete (PDF)"}
                                          << QStringList{"Nova despesa...", "Alterar...", "Excluir", "Saldo inicial..."};
        QTest::newRow("só cotas, alterar") << 2 << 0 << QStringList{"Cotas"} << QStringList{"Alterar..."} << QStringList{};
        QTest::newRow("cotas ver, despesas alterar")
            << 1 << 2 << QStringList{"Cotas", "Despesas"}
            << QStringList{"Nova despesa...", "Alterar...", "Saldo inicial...", "Balancete (PDF)"} << QStringList{"Excluir"};
        QTest::newRow("tudo") << 3 << 3 << QStringList{"Cotas", "Despesas"}
                              << QStringList{"Nova despesa...", "Alterar...", "Excluir", "Saldo inicial...", "Balancete (PDF)"}
                              << QStringList{};
    }
    void abasPorNivel()
    {
        QFETCH(int, cotas);
        QFETCH(int, despesas);
        QFETCH(QStringList, abas);
        QFETCH(QStringList, visiveis);
        QFETCH(QStringList, escondidos);
        entrar(cotas, despesas);
        abrir();
        QStringList vistas;
        // The this-> is needed: QFETCH declared a local list called abas, which hides the method
        // of the same name.
        for (int i = 0; i < this->abas()->count(); ++i)
            vistas << this->abas()->tabText(i);
        QCOMPARE(vistas, abas);
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // for a button allowed by level but sitting in a tab that is not in front.
        if (QWidget *c = aba(QStringLiteral("Cotas")))
            QCOMPARE(!Interacao::botao(c, QStringLiteral("Alterar..."))->isHidden(), cotas >= 2);
        // Both lists are checked only inside this tab; for Cotas the rule is the comparison with
        // level 2 just above.
        if (QWidget *d = aba(QStringLiteral("Despesas"))) {
            for (const QString &b : visiveis)
                QVERIFY2(!Interacao::botao(d, b)->isHidden(), qPrintable(b));
            for (const QString &b : escondidos)
                QVERIFY2(Interacao::botao(d, b)->isHidden(), qPrintable(b));
        }
    }

    // Despesa nova (o valor zero é recusado e o diálogo fica), alterada e excluída; os totais acompanham
    void despesaPelosDialogos()
    {
        abrir();
        QWidget *d = aba(QStringLiteral("Despesas"));
        QVERIFY(d);
        // 26 is the length of the expected sentence; the label may go on with other text after it.
        QCOMPARE(totais().left(26), QStringLiteral("Nenhuma despesa neste mês."));

        Interacao::CaixaLida recusa;
        bool gravou = false;
        // Registered before the click below because the dialog has to be filled in while that
        // click is still being handled. The lambda changes recusa and gravou by reference, and
        // both are checked once the click returns.
        Interacao::quandoModal(QStringLiteral("Despesa do condomínio"), [&](QWidget *dlg) {
            dlg->findChild<QComboBox *>(QStringLiteral("categoria"))->setCurrentText(QStringLiteral("Água e esgoto"));
            dlg->findChild<QLineEdit *>(QStringLiteral("descricao"))->setText(QStringLiteral("Água de março"));
            // The value is still untouched at this point, so the first attempt to save must bring
            // up the refusal. Its answer is registered first because the box appears during
            // gravar().
            Interacao::responderCaixa(QStringLiteral("OK"), &recusa);
            gravar(dlg);
            QVERIFY(recusa.apareceu);
            QVERIFY(dlg->isVisible());
            dlg->findChild<CampoValor *>(QStringLiteral("valor"))->definirValor(1200.5);
            dlg->findChild<QCheckBox *>(QStringLiteral("paga"))->setChecked(true);
            dlg->findChild<CampoData *>(QStringLiteral("pagoEm"))->definir(QDate(2026, 3, 10));
            gravar(dlg);
            // A QVERIFY in here leaves only the lambda. Carrying the result out in gravou lets the
            // test itself stop if the dialog was never filled in or did not close.
            gravou = !dlg->isVisible();
        });
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Nova despesa...")));
        QVERIFY(gravou);
        QCOMPARE(recusa.titulo, QStringLiteral("Despesa do condomínio"));
        QCOMPARE(recusa.texto, QStringLiteral("Informe o valor da despesa (maior que zero)."));
        // The dialog code never touched "rateavel", so finding 1 here also shows that a new
        // expense starts as shareable.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas WHERE id_grupo = 5 AND "
                                                   "competencia = '2026-03' AND valor = 1200.5 AND pago_em = '2026-03-10' "
                                                   "AND categoria = 'Água e esgoto' AND rateavel = 1")),
                 1);

        // Uma segunda, não rateável e a pagar
        Interacao::quandoModal(QStringLiteral("Despesa do condomínio"), [&](QWidget *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("descricao"))->setText(QStringLiteral("Portão"));
            dlg->findChild<CampoValor *>(QStringLiteral("valor"))->definirValor(300);
            dlg->findChild<QCheckBox *>(QStringLiteral("rateavel"))->setChecked(false);
            gravar(dlg);
        });
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Nova despesa...")));
        QTableWidget *t = tabela(QStringLiteral("despesas"));
        QCOMPARE(t->rowCount(), 2);
        // Only the first line of the label is compared. 1200.50 + 300 = 1500.50; the second
        // expense is neither shareable nor paid, so it enters just the total and the amount to
        // pay.
        QCOMPARE(totais().section(QStringLiteral("<br>"), 0, 0),
                 QStringLiteral("Total do mês: <b>R$ 1.500,50</b> · rateáveis: R$ 1.200,50 · pagas: R$ 1.200,50 · a pagar: R$ 300,00"));

        // Alterar a do portão para 450
        int linha = -1;
        // Searches by description because the test assumes no order for the rows; linha stays at
        // -1 when nothing matches.
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 1)->text() == QStringLiteral("Portão"))
                linha = i;
        QVERIFY(linha >= 0);
        selecionarLinha(t, linha);
        Interacao::quandoModal(QStringLiteral("Despesa do condomínio"), [&](QWidget *dlg) {
            auto *valor = dlg->findChild<CampoValor *>(QStringLiteral("valor"));
            // Before changing anything, confirms that the dialog opened with the data of the
            // selected expense: 300 and not shareable.
            QCOMPARE(valor->valor(), 300.0);
            QVERIFY(!dlg->findChild<QCheckBox *>(QStringLiteral("rateavel"))->isChecked());
            valor->definirValor(450);
            gravar(dlg);
        });
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Alterar...")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas WHERE descricao = 'Portão' AND valor = 450")), 1);
        // 1200.50 + 450 = 1650.50, so the label was updated after the dialog closed, with no call
        // to carregar() from the test.
        QVERIFY(totais().startsWith(QStringLiteral("Total do mês: <b>R$ 1.650,50</b>")));

        // Excluir: "Não" mantém, "Sim" apaga
        for (int i = 0; i < t->rowCount(); ++i)
            if (t->item(i, 1)->text() == QStringLiteral("Portão"))
                selecionarLinha(t, i);
        Interacao::responderCaixa(QStringLiteral("No"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Excluir")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas")), 2);
        Interacao::responderCaixa(QStringLiteral("Yes"));
        // No row is selected again here: the click counts on the selection surviving the "No".
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Excluir")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_despesas")), 1);
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(totais().startsWith(QStringLiteral("Total do mês: <b>R$ 1.200,50</b>")));

        // Outro mês não tem as despesas de março
        m_tela->irParaMes(1);
        QCOMPARE(t->rowCount(), 0);
    }

    void alterarCota()
    {
        abrir();
        QWidget *c = aba(QStringLiteral("Cotas"));
        QTableWidget *t = tabela(QStringLiteral("cotas"));
        selecionarLinha(t, 1);
        // Row 1 is "Apto 102", id 52. The qint64 is there because QCOMPARE wants the same type on
        // both sides.
        QCOMPARE(m_tela->unidadeSelecionada(), qint64(52));
        Interacao::quandoModal(QStringLiteral("Cota da unidade"), [&](QWidget *dlg) {
            // Automatic stays marked while the value and the active box change, which is why the
            // row saved below has id_responsavel = 0.
            QVERIFY(dlg->findChild<QRadioButton *>(QStringLiteral("automatico"))->isChecked());
            dlg->findChild<CampoValor *>(QStringLiteral("valorFixo"))->definirValor(512.34);
            dlg->findChild<QCheckBox *>(QStringLiteral("ativa"))->setChecked(false);
            gravar(dlg);
        });
        Interacao::clicar(Interacao::botao(c, QStringLiteral("Alterar...")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas WHERE id_imovel = 52 AND id_responsavel = 0 "
                                                   "AND valor_fixo = 512.34 AND ativo = 0")),
                 1);
        // The plain text means the quota was switched off. A unit with nobody to pay shows the
        // reason in parentheses, as condominiosAtivos() checks.
        QCOMPARE(t->item(1, 4)->text(), QStringLiteral("não cobrada"));
        // "Esta pessoa" sem ninguém escolhido é recusado
        BancoTeste::exec(QStringLiteral("UPDATE cotas SET ativo = 1"));
        // The UPDATE bypassed the screen, so the table is read again and the row selected anew
        // before the dialog is opened.
        m_tela->carregar();
        selecionarLinha(t, 1);
        Interacao::CaixaLida recusa;
        Interacao::quandoModal(QStringLiteral("Cota da unidade"), [&](QWidget *dlg) {
            dlg->findChild<QRadioButton *>(QStringLiteral("outraPessoa"))->setChecked(true);
            Interacao::responderCaixa(QStringLiteral("OK"), &recusa);
            gravar(dlg);
            QVERIFY(dlg->isVisible());
            // The refused dialog is still open, and without closing it the click that opened it
            // would have no end. The cast is needed because the lambda receives a plain QWidget,
            // which has no reject().
            static_cast<QDialog *>(dlg)->reject();
        });
        Interacao::clicar(Interacao::botao(c, QStringLiteral("Alterar...")));
        QCOMPARE(recusa.texto, QStringLiteral("Escolha quem paga, ou marque automático."));
        // The value fixed in the first edit is still there: the refused and cancelled dialog
        // changed nothing.
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("R$ 512,34 (fixa)"));
    }

    // No rateio, a fração zerada mostra o motivo na aba das cotas
    void rateioSemFracao()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo, divisao) VALUES (5, 'rateio', 'fracao')"));
        // The expense belongs to February while abrir() stops in March: the quota of a month
        // shares out the expenses of the month before. 1000 x 0.4 gives 400 for the first unit and
        // 1000 x 0.6 gives 600 for the second.
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, valor, rateavel) VALUES (5, '2026-02', 1000, 1)"));
        abrir();
        QTableWidget *t = tabela(QStringLiteral("cotas"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("R$ 400,00 (rateio)"));
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("R$ 600,00 (rateio)"));
        // With both fractions at zero there is no proportion to divide by, so the cell must show a
        // dash and not R$ 0,00, which would look like a real quota.
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET fracao_ideal = 0"));
        m_tela->carregar();
        QVERIFY(m_tela->findChild<QLabel *>(QStringLiteral("resumoCotas"))
                    ->text()
                    .contains(QStringLiteral("as unidades não têm fração ideal (em Imóveis); cadastre as frações ou divida em "
                                             "partes iguais")));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("—"));
    }

    void balanceteAberto()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, descricao, valor) VALUES (5, '2026-03', 'Luz', 80)"));
        abrir();
        QWidget *d = aba(QStringLiteral("Despesas"));
        abas()->setCurrentWidget(d);
        QPushButton *botao = qobject_cast<QPushButton *>(Interacao::botao(d, QStringLiteral("Balancete (PDF)")));
        botao->click(); // sem processar eventos: o PDF pronto só é tratado quando o laço roda
        // Enquanto o PDF é feito (fora da linha da janela): o cursor de espera, o aviso, e o botão apagado
        auto *aviso = m_tela->findChild<QLabel *>(QStringLiteral("gerandoBalancete"));
        QVERIFY(aviso);
        QVERIFY(aviso->isVisible());
        QCOMPARE(aviso->text(), QStringLiteral("⏳ Gerando o balancete de 03/2026 em PDF..."));
        QCOMPARE(m_tela->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!botao->isEnabled());
        // Waiting lets the events run, and the finished PDF is handled there. By the time the open
        // request arrives the notice, the cursor and the button must already be back to normal,
        // since they are checked with no further wait.
        QVERIFY(Interacao::esperar([&] { return !m_abridor.urls.isEmpty(); }));
        QVERIFY(!aviso->isVisible());
        QCOMPARE(m_tela->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(botao->isEnabled());
        QCOMPARE(m_abridor.urls.size(), 1);
        // Only the start of the name is compared, which leaves the ending free.
        QVERIFY(m_abridor.urls.first().fileName().startsWith(QStringLiteral("Balancete 03-2026 - Residencial Sol")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'balancete' AND id_registro = 5")), 1);
        // The month's total is also kept under a key ending in the group id, as text with two
        // decimals: 80 becomes "80.00".
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'cond_total_5'")).toString(), QStringLiteral("80.00"));
    }

    // A aba das cotas lista as unidades na ordem das listas (Casa 2 antes de Casa 10), não na do cadastro
    void cotasNaOrdemDasUnidades()
    {
        // The ids 600 to 604 follow this order, so listing by id gives 10, 2, 1, 11, 3. Plain text
        // order would give 1, 10, 11, 2, 3. Only a comparison by the number inside the name gives
        // the expected list.
        const QList<int> numeros{10, 2, 1, 11, 3};
        for (int i = 0; i < numeros.size(); ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (?, 6, ?, 0.2)"),
                             {600 + i, QStringLiteral("Casa %1").arg(numeros.at(i))});
        // Opened by hand because abrir() selects group 5; the month does not matter for the order
        // of the units.
        m_tela = std::make_unique<CondominioView>();
        m_tela->show();
        m_tela->escolherCondominio(6);
        abas()->setCurrentWidget(aba(QStringLiteral("Cotas")));
        QTableWidget *t = tabela(QStringLiteral("cotas"));
        QVERIFY(t);
        QStringList lidas;
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0))
                lidas << t->item(r, 0)->text();
        QCOMPARE(lidas, (QStringList{"Casa 1", "Casa 2", "Casa 3", "Casa 10", "Casa 11"}));
    }

    // Sem programa que abra PDF neste computador: o aviso diz que ficou em Documentos, por que não abriu e onde
    // está o arquivo gravado
    void balanceteSemLeitorDePdf()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, descricao, valor) VALUES (5, '2026-03', 'Luz', 80)"));
        QTemporaryDir temporaria;
        const QByteArray tmpAntes = qgetenv("TMPDIR");
        // Set before the screen is opened, so the PDF lands under this folder and the full path in
        // the message can be predicted.
        qputenv("TMPDIR", temporaria.path().toUtf8());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file")); // o offscreen não abre nada
        // Runs on an early exit from a failed check too; otherwise the following tests would have
        // neither m_abridor nor the original TMPDIR. Being declared after temporaria, it restores
        // the variable before the folder is deleted.
        const auto volta = qScopeGuard([&] {
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
            if (tmpAntes.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmpAntes);
        });
        abrir();
        QWidget *d = aba(QStringLiteral("Despesas"));
        abas()->setCurrentWidget(d);
        Interacao::CaixaLida caixa;
        // The answer is registered before the click because the box only comes up later, while
        // esperar() lets the events run.
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        qobject_cast<QPushButton *>(Interacao::botao(d, QStringLiteral("Balancete (PDF)")))->click();
        QVERIFY(Interacao::esperar([&] { return caixa.apareceu; }));
        const QString arquivo = QDir::toNativeSeparators(QDir::cleanPath(temporaria.path())
                                                         + QStringLiteral("/documentos/Balancete 03-2026 - Residencial Sol.pdf"));
        QCOMPARE(caixa.texto, QStringLiteral("O balancete foi guardado em Documentos, mas não abriu:\nNenhum programa deste "
                                             "computador abre arquivos PDF (instale um leitor de PDF e abra o arquivo por "
                                             "ele). O arquivo foi gravado em:\n")
                                  + arquivo);
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and
        // an empty PDF.
        QVERIFY(QFileInfo(arquivo).size() > 0);
        // Issuing is recorded even when nothing could open the file.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'balancete' AND id_registro = 5")), 1);
    }

    // A ficha do condomínio vem de quem a registrou; sem ninguém, o botão não aparece. Fechada a ficha, a tela relê a regra
    void regraDeCobranca()
    {
        // The opener is static and outlives the screens, so it is cleared first to make this test
        // start with nobody registered.
        CondominioView::definirAbridorDoGrupo({});
        abrir();
        QVERIFY(Interacao::botao(m_tela.get(), QStringLiteral("Regra de cobrança..."))->isHidden());
        int aberto = 0;
        // Plays the part of the group's form: notes which id it received and changes the rule in
        // the database, as a user would before closing it.
        CondominioView::definirAbridorDoGrupo([&aberto](QWidget *, int idGrupo) {
            aberto = idGrupo;
            BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo, modo) VALUES (?, 'rateio')"), {idGrupo});
        });
        // The current screen was built with no opener, so a new one is built to have the button
        // shown.
        abrir();
        QAbstractButton *regra = Interacao::botao(m_tela.get(), QStringLiteral("Regra de cobrança..."));
        QVERIFY(!regra->isHidden());
        Interacao::clicar(regra);
        // The lambda holds a reference to the local aberto, so it must not stay registered once
        // this test ends.
        CondominioView::definirAbridorDoGrupo({});
        QCOMPARE(aberto, 5);
        // The row was inserted by the opener, after this screen had loaded, so "rateio" can only
        // appear if the screen read the settings again.
        QVERIFY(m_tela->findChild<QLabel *>(QStringLiteral("resumoCotas"))->text().contains(QStringLiteral("<b>rateio</b>")));
    }

    void saldoInicialPeloDialogo()
    {
        abrir();
        QWidget *d = aba(QStringLiteral("Despesas"));
        Interacao::quandoModal(QStringLiteral("Saldo inicial"), [&](QWidget *dlg) {
            dlg->findChild<QCheckBox *>(QStringLiteral("usar"))->setChecked(true);
            // Index 0 is January, which together with the year 2026 is saved as "2026-01".
            dlg->findChild<QComboBox *>(QStringLiteral("mes"))->setCurrentIndex(0);
            dlg->findChild<QSpinBox *>(QStringLiteral("ano"))->setValue(2026);
            // The amount is typed without a sign and the "negativo" box supplies it: 250 with the
            // box checked is stored as "-250.00".
            dlg->findChild<CampoValor *>(QStringLiteral("valor"))->definirValor(250);
            dlg->findChild<QCheckBox *>(QStringLiteral("negativo"))->setChecked(true);
            gravar(dlg);
        });
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Saldo inicial...")));
        // The month and the value have separate keys, both ending in the group id, so each group
        // has its own opening balance.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'cond_saldo_mes_5'")).toString(), QStringLiteral("2026-01"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'cond_saldo_valor_5'")).toString(), QStringLiteral("-250.00"));
        // The screen is in March and the balance starts in January, yet the label must show it,
        // with the decimal comma and not the stored dot.
        QVERIFY(totais().contains(QStringLiteral("Saldo inicial: R$ -250,00 no começo de 01/2026.")));
    }
};

QTEST_MAIN(TstCondominioView)
#include "tst_condominioview.moc"
