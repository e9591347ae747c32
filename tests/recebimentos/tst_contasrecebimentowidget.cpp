/*
 * Runs the account list widget against a fresh test database and checks rows, buttons, the summary
 * line and the dialogs it opens. Accounts are written first through the static helpers, then the
 * widget is built for one group and shown, so the list it loads is already complete. The tests act
 * as a user would: select a row, click a button found by its caption, then read back the cell
 * texts and the count of the mudou signal. Modal dialogs are answered by handlers that have to be
 * registered before the click that opens them, since the click does not return while the dialog is
 * open.
 */
#include "comuns/CampoPix.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/ContasRecebimentoWidget.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace Interacao;

// A lista das contas de um grupo: as linhas, a conta das cobranças e o que cada botão faz.
class TstContasRecebimentoWidget : public QObject
{
    Q_OBJECT

private:
    // Saves one account and returns its id, which is read from the same object after salvar. A
    // test that gives no key gets the default CPF, shown in the list as 529.982.247-25.
    static int conta(int grupo, const QString &nome, const QString &tipo, const QString &pixTipo = QStringLiteral("cpf"),
                     const QString &chave = QStringLiteral("52998224725"))
    {
        ContasRecebimento::Conta c;
        c.idGrupo = grupo;
        c.nome = nome;
        c.tipo = tipo;
        c.pixTipo = pixTipo;
        c.pixChave = chave;
        // A failed save only leaves a warning in the log and the id is returned anyway, so the
        // failure shows up later, in the row and id comparisons of the test.
        if (!ContasRecebimento::salvar(c))
            qWarning("conta não gravada");
        return c.id;
    }
    static QTableWidget *tabela(QWidget *w) { return w->findChild<QTableWidget *>(); }
    // The summary label is found by its object name, and the result is used without a null check:
    // renaming the label in the widget crashes these tests instead of failing them.
    static QString linhaDasCobrancas(QWidget *w) { return w->findChild<QLabel *>(QStringLiteral("nasCobrancas"))->text(); }
    static QStringList textos(QTableWidget *t, int linha)
    {
        // A cell without an item counts as an empty string, so the list always has one entry per
        // column and can be compared whole.
        QStringList l;
        for (int c = 0; c < t->columnCount(); ++c)
            l << (t->item(linha, c) ? t->item(linha, c)->text() : QString());
        return l;
    }
    // Sets the current cell rather than clicking. With row selection on, that picks the whole row
    // and lets the buttons follow it.
    static void escolher(QTableWidget *t, int linha) { t->setCurrentCell(linha, 0); }
    // Gives null when no button has that caption. The tests use this both to reach a button and to
    // show that a caption is gone.
    static QPushButton *b(QWidget *w, const QString &texto) { return qobject_cast<QPushButton *>(botao(w, texto)); }

private slots:
    void grupoSemContas()
    {
        // Declared before the widget in every test, so it is destroyed after it: the widget never
        // outlives its database.
        BancoTeste banco;
        QVERIFY(banco.ok());
        ContasRecebimentoWidget w(0);
        w.show();
        QTableWidget *t = tabela(&w);
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->columnCount(), 4);
        QStringList cabecalhos;
        for (int c = 0; c < 4; ++c)
            cabecalhos << t->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalhos, (QStringList{"Conta", "Tipo", "Chave PIX", "Situação"}));
        QCOMPARE(linhaDasCobrancas(&w), QStringLiteral("Nas cobranças: <b>nenhuma conta: as cobranças vão sem PIX</b>"));
        QVERIFY(b(&w, "Nova conta...")->isEnabled());
        // With nothing selected, the actions that need an account stay disabled. The caption goes
        // along as the failure message, to tell which of the four broke.
        for (const char *nome : {"Alterar...", "Tornar padrão", "Desativar", "Baixa automática..."})
            QVERIFY2(!b(&w, nome)->isEnabled(), nome);
        QCOMPARE(idSelecionadoVazio(&w), 0);
    }

    void linhasDaLista()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        const int sicoob = conta(3, "Sicoob", "pix");
        const int cofre = conta(3, "", "caixa");
        const int auto1 = conta(3, "Banco do Brasil", "automatica", "cnpj", "12ABC34501DE35");
        const int ligada = conta(3, "Inter", "automatica", "email", "a@b.com");
        // The server number is set straight in the table because the helper has no parameter for
        // it. This value is what turns the situation into "ligada (nº 42)".
        BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = '42' WHERE id = ?"), {ligada});
        const int velha = conta(3, "Velha", "pix");
        ContasRecebimento::alternarAtiva(velha);
        ContasRecebimento::tornarPadrao(auto1, 3);
        // Belongs to another group: six accounts are saved, but the list of group 3 must show five
        // rows.
        conta(4, "De outro condomínio", "pix");

        ContasRecebimentoWidget w(3);
        w.show();
        QTableWidget *t = tabela(&w);
        QCOMPARE(t->rowCount(), 5);
        // The default account comes first although it was saved third; the others keep the order
        // in which they were created.
        QCOMPARE(textos(t, 0), (QStringList{"Banco do Brasil", "PIX com baixa automática", "CNPJ 12.ABC.345/01DE-35",
                                            "⭐ padrão · baixa automática ainda não ligada"}));
        QCOMPARE(textos(t, 1), (QStringList{"Sicoob", "PIX simples", "CPF 529.982.247-25", "ativa"}));
        // Saved without a name, so the type text stands in for it. The helper did store its
        // default CPF, yet a "caixa" account shows "-" in the key column.
        QCOMPARE(textos(t, 2), (QStringList{"Caixa (sem PIX)", "Caixa (sem PIX)", "-", "ativa"}));
        QCOMPARE(textos(t, 3), (QStringList{"Inter", "PIX com baixa automática", "E-mail a@b.com",
                                            "ativa · ✔ baixa automática ligada (nº 42)"}));
        QCOMPARE(textos(t, 4), (QStringList{"Velha", "PIX simples", "CPF 529.982.247-25", "desativada"}));
        QList<int> ids;
        // The account id travels in the UserRole data of column 0, which is how the tests tell
        // which account a row holds whatever its text.
        for (int i = 0; i < 5; ++i)
            ids << t->item(i, 0)->data(Qt::UserRole).toInt();
        QCOMPARE(ids, (QList<int>{auto1, sicoob, cofre, ligada, velha}));
        // Só a situação da desativada fica cinza
        QCOMPARE(t->item(4, 3)->foreground().color(), QColor("#888888"));
        // An item whose colour was never set returns a brush with no style, which shows that the
        // grey did not spread to the name.
        QVERIFY(t->item(4, 0)->foreground().style() == Qt::NoBrush);
        QCOMPARE(linhaDasCobrancas(&w), QStringLiteral("Nas cobranças: <b>Banco do Brasil (PIX com baixa automática) · CNPJ "
                                                       "12.ABC.345/01DE-35</b>"));
        QVERIFY(t->horizontalHeader()->stretchLastSection());
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void botoesSeguemAConta()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        // The first account saved in a group becomes its default without a call to tornarPadrao;
        // the checks on row 0 depend on this order.
        conta(0, "Sicoob", "pix");
        conta(0, "Inter", "automatica", "email", "a@b.com");
        ContasRecebimentoWidget w(0);
        w.show();
        QTableWidget *t = tabela(&w);
        // The pointer is kept across the reloads below, so the widget has to keep this same button
        // alive when it refreshes the list.
        QPushButton *baixa = b(&w, "Baixa automática...");
        const QString dicaDaBaixa = QStringLiteral("Ligar esta conta no banco (PIX com baixa automática), ver a situação ou desligar");
        QCOMPARE(baixa->toolTip(), dicaDaBaixa);
        QCOMPARE(b(&w, "Tornar padrão")->toolTip(), QStringLiteral("A conta padrão é a que vai nas cobranças"));

        escolher(t, 0); // Sicoob, a padrão
        QCOMPARE(w.idSelecionado(), ContasRecebimento::padrao(0).id);
        QVERIFY(b(&w, "Alterar...")->isEnabled());
        QVERIFY(!b(&w, "Tornar padrão")->isEnabled());
        QVERIFY(b(&w, "Desativar")->isEnabled());
        QVERIFY(!baixa->isEnabled());
        QCOMPARE(baixa->toolTip(), QStringLiteral("Só nas contas do tipo \"PIX com baixa automática\" (Alterar... → Tipo)"));

        escolher(t, 1); // Inter, automática ainda não ligada
        QCOMPARE(textos(t, 1).at(3), QStringLiteral("ativa · baixa automática ainda não ligada"));
        QVERIFY(b(&w, "Tornar padrão")->isEnabled());
        QVERIFY(baixa->isEnabled());
        QCOMPARE(baixa->toolTip(), dicaDaBaixa);

        // Desativada: "Reativar" e sem baixa automática
        QSignalSpy mudou(&w, &ContasRecebimentoWidget::mudou);
        clicar(b(&w, "Desativar"));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(textos(t, 1), (QStringList{"Inter", "PIX com baixa automática", "E-mail a@b.com", "desativada"}));
        // The reload after "Desativar" leaves no row selected, so the row has to be chosen again
        // before its buttons can be checked.
        escolher(t, 1);
        QVERIFY(b(&w, "Reativar"));
        QVERIFY(!b(&w, "Desativar"));
        QVERIFY(b(&w, "Reativar")->isEnabled());
        QVERIFY(!b(&w, "Tornar padrão")->isEnabled());
        QVERIFY(!baixa->isEnabled());
        clicar(b(&w, "Reativar"));
        QCOMPARE(mudou.count(), 2);
        QCOMPARE(textos(t, 1).at(3), QStringLiteral("ativa · baixa automática ainda não ligada"));
        // Depois de recarregar, nada escolhido: a legenda volta a ser "Desativar"
        QCOMPARE(w.idSelecionado(), 0);
        QVERIFY(b(&w, "Desativar") && !b(&w, "Desativar")->isEnabled());
    }

    void tornarPadraoEDesativarAPadrao()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        const int a = conta(0, "Sicoob", "pix");
        const int c = conta(0, "Inter", "pix", "email", "a@b.com");
        ContasRecebimentoWidget w(0);
        w.show();
        QTableWidget *t = tabela(&w);
        QSignalSpy mudou(&w, &ContasRecebimentoWidget::mudou);
        escolher(t, 1);
        QCOMPARE(w.idSelecionado(), c);
        clicar(b(&w, "Tornar padrão"));
        QCOMPARE(mudou.count(), 1);
        // The new default moves up to row 0 and the former one drops to row 1, so row numbers
        // taken before the click no longer point to the same accounts.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toInt(), c);
        QCOMPARE(textos(t, 0).at(3), QStringLiteral("⭐ padrão"));
        QCOMPARE(textos(t, 1).at(3), QStringLiteral("ativa"));
        QCOMPARE(linhaDasCobrancas(&w), QStringLiteral("Nas cobranças: <b>Inter (PIX simples) · E-mail a@b.com</b>"));

        // A padrão desativada passa a vez
        escolher(t, 0);
        clicar(b(&w, "Desativar"));
        QCOMPARE(mudou.count(), 2);
        // Disabling the default hands the role to the account that is still active, and the list
        // is reordered again around it.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toInt(), a);
        QCOMPARE(textos(t, 0).at(3), QStringLiteral("⭐ padrão"));
        QCOMPARE(textos(t, 1).at(3), QStringLiteral("desativada"));
    }

    // Tornar padrão ou desativar que não grava avisa, e a lista segue mostrando o que está gravado
    void trocaQueNaoGravaAvisa()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        const int a = conta(0, "Sicoob", "pix");
        conta(0, "Inter", "pix", "email", "a@b.com");
        // From here on SQLite aborts each UPDATE of this table with the text "disco cheio". The
        // trigger comes after the accounts are saved, so that it cannot disturb the setup.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON contas_recebimento "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        ContasRecebimentoWidget w(0);
        w.show();
        QTableWidget *t = tabela(&w);
        for (const char *acao : {"Tornar padrão", "Desativar"}) {
            // The default row already has "Tornar padrão" disabled, so that action runs on row 1,
            // while "Desativar" runs on row 0. Comparing with a QByteArray compares the text, not
            // the pointers.
            escolher(t, acao == QByteArray("Desativar") ? 0 : 1);
            CaixaLida aviso;
            // Has to be registered before the click, because the warning box is modal; aviso
            // receives what the box showed.
            responderCaixa(QStringLiteral("OK"), &aviso);
            clicar(b(&w, acao));
            QVERIFY2(aviso.apareceu, acao);
            QCOMPARE(aviso.titulo, QStringLiteral("Contas de recebimento"));
            QVERIFY2(aviso.texto.contains(QStringLiteral("disco cheio")), qPrintable(aviso.texto));
            // Ids and situations are the same after both refusals, so the list shows what is
            // stored and not what was asked for.
            QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toInt(), a);
            QCOMPARE(textos(t, 0).at(3), QStringLiteral("⭐ padrão"));
            QCOMPARE(textos(t, 1).at(3), QStringLiteral("ativa"));
        }
    }

    void novaContaPeloDialogo()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        ContasRecebimentoWidget w(5);
        w.show();
        QSignalSpy mudou(&w, &ContasRecebimentoWidget::mudou);

        // Cancelar não grava nem avisa
        quandoModal(QStringLiteral("Nova conta de recebimento"),
                    [&](QWidget *dlg) { clicar(botao(dlg, QStringLiteral("Cancelar"))); });
        clicar(b(&w, "Nova conta..."));
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(tabela(&w)->rowCount(), 0);

        quandoModal(QStringLiteral("Nova conta de recebimento"), [&](QWidget *dlg) {
            digitar(dlg->findChild<QLineEdit *>(QStringLiteral("nomeConta")), QStringLiteral("Cresol"));
            auto *pix = dlg->findChild<CampoPix *>();
            pix->seletorDeTipo()->setCurrentIndex(pix->seletorDeTipo()->findData(QStringLiteral("cnpj")));
            // Typed in lower case with punctuation on purpose: it is stored as 12ABC34501DE35 and
            // shown as 12.ABC.345/01DE-35, both checked below.
            digitar(pix->campoChave(), QStringLiteral("12.abc.345/01de-35"));
            clicar(botao(dlg, QStringLiteral("Salvar")));
        });
        clicar(b(&w, "Nova conta..."));
        QCOMPARE(mudou.count(), 1);
        QTableWidget *t = tabela(&w);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(textos(t, 0), (QStringList{"Cresol", "PIX simples", "CNPJ 12.ABC.345/01DE-35", "⭐ padrão"}));
        QCOMPARE(ContasRecebimento::padrao(5).pixChave, QStringLiteral("12ABC34501DE35"));
        QCOMPARE(linhaDasCobrancas(&w), QStringLiteral("Nas cobranças: <b>Cresol (PIX simples) · CNPJ 12.ABC.345/01DE-35</b>"));

        // Alterar pelo duplo clique; cancelado, nada muda
        quandoModal(QStringLiteral("Alterar a conta de recebimento"), [&](QWidget *dlg) {
            QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("nomeConta"))->text(), QStringLiteral("Cresol"));
            static_cast<QDialog *>(dlg)->reject();
        });
        escolher(t, 0);
        // Emits the table's signal directly instead of simulating the mouse. The row was selected
        // just before, and the column given is not 0, so a double click outside the name counts
        // too.
        emit t->cellDoubleClicked(0, 1);
        QCOMPARE(mudou.count(), 1);

        quandoModal(QStringLiteral("Alterar a conta de recebimento"), [&](QWidget *dlg) {
            // Puts markup in the name: the table cell must show it literally, while the rich text
            // label must show it escaped.
            substituir(dlg->findChild<QLineEdit *>(QStringLiteral("nomeConta")), QStringLiteral("Cresol <b>SC</b>"));
            clicar(botao(dlg, QStringLiteral("Salvar")));
        });
        escolher(t, 0);
        clicar(b(&w, "Alterar..."));
        QCOMPARE(mudou.count(), 2);
        QCOMPARE(textos(tabela(&w), 0).at(0), QStringLiteral("Cresol <b>SC</b>"));
        // O nome entra escapado na linha em negrito
        QCOMPARE(linhaDasCobrancas(&w),
                 QStringLiteral("Nas cobranças: <b>Cresol &lt;b&gt;SC&lt;/b&gt; (PIX simples) · CNPJ 12.ABC.345/01DE-35</b>"));
    }

    void baixaAutomaticaSempreRecarrega()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        const int id = conta(0, "Inter", "automatica", "email", "a@b.com");
        ContasRecebimentoWidget w(0);
        w.show();
        QSignalSpy mudou(&w, &ContasRecebimentoWidget::mudou);
        escolher(tabela(&w), 0);
        // O que o diálogo grava aparece na lista quando ele fecha, mesmo fechado sem mais nada
        quandoModal<QDialog>([&](QDialog *dlg) {
            // Writes to the database while the dialog is open, standing in for what the dialog may
            // store itself. Rejecting it afterwards must still reload the list and emit mudou
            // once.
            BancoTeste::exec(QStringLiteral("UPDATE contas_recebimento SET conta_servidor = '9' WHERE id = ?"), {id});
            dlg->reject();
        });
        clicar(b(&w, "Baixa automática..."));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(textos(tabela(&w), 0).at(3), QStringLiteral("⭐ padrão · ✔ baixa automática ligada (nº 9)"));
    }

private:
    // Usable in the tests above although declared down here, because member function bodies are
    // compiled with the whole class known.
    static int idSelecionadoVazio(ContasRecebimentoWidget *w) { return w->idSelecionado(); }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TstContasRecebimentoWidget)
#include "tst_contasrecebimentowidget.moc"
