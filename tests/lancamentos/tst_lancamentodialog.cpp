/*
 * Drives the entry editor as a user would, through LancamentosView, and then compares the
 * lancamentos table with what was typed. The dialogs are modal and block the call that opens them,
 * so each test first registers with Interacao what to do when a given window appears and only then
 * calls editarLancamento or clicks the button. Handlers can be nested, for a message box or a
 * picker opened from inside the editor. Each test function and data row gets a fresh database and
 * view from the fixture.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comuns/CampoValor.h"
#include "lancamentos/LancamentoDialog.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/LancamentosView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

QString mesAtual() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

// The editor has several line edits, so the description is found by elimination: the first one
// that is neither the money field nor the inner editor of a spin box, which is what a QDateEdit
// contains. Returns null when there is none; the callers use the result directly.
QLineEdit *descricaoDe(QWidget *d)
{
    for (QLineEdit *e : d->findChildren<QLineEdit *>())
        if (!qobject_cast<CampoValor *>(e) && !e->parent()->inherits("QAbstractSpinBox"))
            return e;
    return nullptr;
}

} // namespace

// O editor do lançamento: novo e alterar, o que ele recusa e o que ele grava.
class TstLancamentoDialog : public QObject
{
    Q_OBJECT

private:
    // The view is released before the database it reads, both in cleanup and by the reverse order
    // of member destruction. Keep tela declared after banco.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<LancamentosView> tela;

    // Builds a new view, replacing an earlier one, and lets pending events run so that it is shown
    // before a test acts on it. Tests insert their rows before calling this, so the view starts
    // with them in the table.
    LancamentosView *abrir()
    {
        tela = std::make_unique<LancamentosView>();
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    // Inserts an entry directly, bypassing the editor, which allows states the editor would
    // refuse, such as a negative value or an unknown type. Person 1, property 7 and the
    // description "Conserto" are fixed because the tests look for them later.
    static void lanc(qint64 id, double valor, const QString &situacao = QStringLiteral("aberto"),
                     const QString &tipo = QStringLiteral("extra"))
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                                        "vencimento, situacao) VALUES (?, ?, 1, 7, ?, 'Conserto', ?, '2030-01-10', ?)"),
                         {id, mesAtual(), tipo, valor, situacao});
    }
    // The column name is placed in the text with arg because SQL placeholders can stand for values
    // but not for identifiers; the id is still bound.
    static QVariant coluna(const QString &col, qint64 id)
    {
        return BancoTeste::valor(QStringLiteral("SELECT %1 FROM lancamentos WHERE id = ?").arg(col), {id});
    }

private slots:
    // Set before any widget exists, because widgets take the default locale when they are created.
    // The expected texts use the Brazilian format, such as "R$ 250,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        // Ana and Bia are in alphabetical order, so row 1 of the person picker is Bia, which
        // novoLancamento depends on.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (7, 'Casa 7')"));
    }
    void cleanup()
    {
        tela.reset();
        banco.reset();
    }

    // O valor digitado no campo: só os algarismos contam, como centavos; zero ou nada é recusado
    void valorDigitado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("gravado");
        // The separators are dropped and the last two digits are the cents: "1.000,5" leaves
        // 10005, which is 100.05, and "-3" leaves 3, which is 0.03. Refused rows expect 250.00,
        // the value already stored.
        QTest::newRow("milhar com vírgula") << "1.000,5" << true << "100.05";
        QTest::newRow("sinal de menos cai") << "-3" << true << "0.03";
        QTest::newRow("letras") << "abc" << false << "250.00";
        QTest::newRow("zero") << "0,00" << false << "250.00";
        QTest::newRow("vazio") << "" << false << "250.00";
        QTest::newRow("inteiro") << "123456" << true << "1234.56";
    }
    void valorDigitado()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, aceito);
        QFETCH(QString, gravado);
        lanc(5, 250);
        abrir();
        QStringList avisos;
        bool fechou = false;
        // Registered before editarLancamento, which does not return until the editor closes.
        Interacao::quandoModal(QStringLiteral("Alterar lançamento"), [&](QWidget *d) {
            auto *valor = d->findChild<CampoValor *>();
            QCOMPARE(valor->text(), QStringLiteral("R$ 250,00"));
            // The old text is cleared first; otherwise the typed digits would join those of
            // 250,00.
            valor->selectAll();
            QTest::keyClick(valor, Qt::Key_Backspace);
            Interacao::digitar(valor, digitado);
            // The answer to the warning is prepared before Save is clicked, because that click
            // blocks while the box is open. It is registered only when a refusal is expected, so
            // none is left waiting otherwise.
            if (!aceito)
                Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                    avisos << m->windowTitle() + QStringLiteral(": ") + m->text();
                    m->accept();
                });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
            if (!aceito) {
                QVERIFY(d->isVisible()); // continua aberto com o que foi digitado
                QCOMPARE(d->focusWidget(), static_cast<QWidget *>(valor));
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
            }
            // A failed check inside the lambda leaves just the lambda. This flag, set on its last
            // line, lets the test confirm afterwards that the whole sequence ran.
            fechou = true;
        });
        QCOMPARE(tela->editarLancamento(5), aceito);
        QVERIFY(fechou);
        QCOMPARE(avisos, aceito ? QStringList() : QStringList{QStringLiteral("Lançamento: Preencha o valor.")});
        // Formatting with two decimals compares the amount as text and avoids exact equality
        // between doubles.
        QCOMPARE(QString::number(coluna(QStringLiteral("valor"), 5).toDouble(), 'f', 2), gravado);
    }

    // Pago ou cancelado: só a recusa; o que sumiu: falso sem mensagem
    void soEmAberto()
    {
        // No handler for the editor is registered here: for paid and cancelled entries the message
        // has to come instead of the editor, and a missing id returns false silently.
        lanc(1, 10, QStringLiteral("pago"));
        lanc(2, 10, QStringLiteral("cancelado"));
        abrir();
        for (int id : {1, 2}) {
            Interacao::CaixaLida lida;
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            QVERIFY(!tela->editarLancamento(id));
            QCOMPARE(lida.titulo, QStringLiteral("Lançamento"));
            QCOMPARE(lida.texto, QStringLiteral("Só dá para mudar um lançamento em aberto."));
        }
        // Sem caixa nenhuma (uma caixa aqui prenderia o teste)
        QVERIFY(!tela->editarLancamento(999));
    }

    // Novo: sem pagador é recusado; escolhido, grava em aberto na competência, com a descrição padrão
    void novoLancamento()
    {
        // Runs with the due date in the following month and in the same month. The expected date
        // comes from Lancamentos::vencimento after the setting is saved, so it follows whichever
        // rule is active.
        for (bool seguinte : {true, false}) {
            QVERIFY(Lancamentos::salvarVenceNoMesSeguinte(seguinte));
            abrir();
            QStringList avisos;
            // The handler saves twice: first without a payer, which brings the warning and leaves
            // the editor open, then after picking a person. The picker's own handler must be
            // registered before the button that opens it is clicked.
            Interacao::quandoModal(QStringLiteral("Novo lançamento"), [&](QWidget *d) {
                QCOMPARE(d->findChild<QDateEdit *>()->date(), Lancamentos::vencimento(mesAtual(), 10));
                QCOMPARE(d->findChild<QComboBox *>()->currentData().toString(), QStringLiteral("extra"));
                d->findChild<CampoValor *>()->definirValor(80);
                Interacao::quandoModal<QMessageBox>([&](QMessageBox *m) {
                    avisos << m->text();
                    m->accept();
                });
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
                Interacao::quandoModal(QStringLiteral("Quem paga este lançamento"), [](QWidget *e) {
                    auto *t = e->findChild<QTableView *>();
                    t->selectRow(1);
                    Interacao::clicar(Interacao::botao(e, QStringLiteral("Escolher")));
                });
                Interacao::clicar(qobject_cast<QPushButton *>(d->findChild<QPushButton *>(QStringLiteral("escolherPessoa"))));
                // Spaces alone count as an empty description, so the default text is stored
                // instead.
                descricaoDe(d)->setText(QStringLiteral("   "));
                Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
            });
            // The database is shared by both passes, so this is 0 in the first and 1 in the
            // second; the later checks are relative to it.
            const int antes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos"));
            Interacao::clicar(Interacao::botao(tela.get(), QStringLiteral("Novo lançamento...")));
            QCOMPARE(avisos, QStringList{QStringLiteral("Escolha quem paga.")});
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos")), antes + 1);
            const qint64 id = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM lancamentos")).toLongLong();
            QCOMPARE(coluna(QStringLiteral("id_pessoa"), id).toInt(), 2); // Bia, a segunda pela ordem alfabética
            QCOMPARE(coluna(QStringLiteral("situacao"), id).toString(), QStringLiteral("aberto"));
            QCOMPARE(coluna(QStringLiteral("competencia"), id).toString(), mesAtual());
            // No property was chosen; toInt gives 0 for a null column as well as for a stored
            // zero.
            QCOMPARE(coluna(QStringLiteral("id_imovel"), id).toInt(), 0);
            // The default description joins the type name and the month: for 2025-03 it would be
            // "Outro 03/2025".
            QCOMPARE(coluna(QStringLiteral("descricao"), id).toString(),
                     Lancamentos::nomeDoTipo(QStringLiteral("extra")) + QLatin1Char(' ') + Lancamentos::competenciaBr(mesAtual()));
            QCOMPARE(coluna(QStringLiteral("vencimento"), id).toString(),
                     Lancamentos::vencimento(mesAtual(), 10).toString(QStringLiteral("yyyy-MM-dd")));
            QVERIFY(!coluna(QStringLiteral("criado_em"), id).toString().isEmpty());
            QCOMPARE(tela->findChild<QTableView *>()->model()->rowCount(), antes + 1); // a tela relida
        }
    }

    // Alterar: "Tirar" o imóvel, tipo fora da lista vira o primeiro; o valor negativo abre zerado
    void alterar()
    {
        // The first entry has a type missing from the catalogue, so the combo box falls on index
        // 0. Saving then replaces the stored type with the first one in the list, even though the
        // user did not touch it.
        lanc(3, 40, QStringLiteral("aberto"), QStringLiteral("tipo_que_nao_existe"));
        lanc(4, -5);
        abrir();
        const QString primeiro = Lancamentos::tipos().value(0).first;
        Interacao::quandoModal(QStringLiteral("Alterar lançamento"), [&](QWidget *d) {
            QCOMPARE(d->findChild<QComboBox *>()->currentIndex(), 0);
            QCOMPARE(descricaoDe(d)->text(), QStringLiteral("Conserto"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Tirar")));
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("imovel"))->text(), QStringLiteral("(nenhum)"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
        });
        QVERIFY(tela->editarLancamento(3));
        QCOMPARE(coluna(QStringLiteral("id_imovel"), 3).toInt(), 0);
        QCOMPARE(coluna(QStringLiteral("tipo"), 3).toString(), primeiro);
        QCOMPARE(coluna(QStringLiteral("valor"), 3).toDouble(), 40.0);

        QString valorAberto;
        Interacao::quandoModal(QStringLiteral("Alterar lançamento"), [&](QWidget *d) {
            valorAberto = d->findChild<CampoValor *>()->text();
            // The negative value is shown as zero, and zero is refused on Save. The box is
            // dismissed, Cancel closes the editor, and the stored -5 stays as it was.
            Interacao::quandoModal<QMessageBox>([](QMessageBox *m) { m->accept(); });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar")));
        });
        QVERIFY(!tela->editarLancamento(4));
        QCOMPARE(valorAberto, QStringLiteral("R$ 0,00"));
        QCOMPARE(coluna(QStringLiteral("valor"), 4).toDouble(), -5.0);
    }

    // Um lançamento sem vencimento (da rede, de uma importação) abre sem data, não com hoje nem 14/09/1752, e
    // pede a data ao salvar; nada muda até ela ser escolhida
    void semVencimentoPedeAData()
    {
        // Written by hand because lanc always sets a due date; here it is an empty text.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                                        "vencimento, situacao) VALUES (9, ?, 1, 7, 'extra', 'Conserto', 30, '', 'aberto')"),
                         {mesAtual()});
        abrir();
        QString mostrado;
        Interacao::CaixaLida lida;
        Interacao::quandoModal(QStringLiteral("Alterar lançamento"), [&](QWidget *d) {
            auto *data = d->findChild<QDateEdit *>();
            // The text is kept in a variable and checked after the editor closes, where a failure
            // ends the test itself and not just the lambda.
            mostrado = data->text();
            descricaoDe(d)->setText(QStringLiteral("Outra"));
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
            // The first Save was refused and left the editor open, so the date is filled in and
            // Save clicked again. The changed description survives the refusal and is stored by
            // the second Save.
            data->setDate(QDate(2031, 3, 15));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
        });
        QVERIFY(tela->editarLancamento(9));
        QVERIFY2(mostrado.trimmed().isEmpty(), qPrintable(mostrado));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, QStringLiteral("Preencha o vencimento."));
        QCOMPARE(coluna(QStringLiteral("vencimento"), 9).toString(), QStringLiteral("2031-03-15"));
        QCOMPARE(coluna(QStringLiteral("descricao"), 9).toString(), QStringLiteral("Outra"));
    }

    // O banco recusa a mudança: a caixa crítica com o texto do banco, falso, nada mudou
    void falhaAoGravar()
    {
        lanc(8, 30);
        // The SQLite trigger aborts updates on the table, while inserts such as the one above
        // still work. This makes the write fail after the editor has accepted the fields.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON lancamentos "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        abrir();
        Interacao::CaixaLida lida;
        // The handler does not click Cancel, so the editor has to end by itself after the failed
        // write. The error box is answered by the handler registered below, also before the call
        // that blocks.
        Interacao::quandoModal(QStringLiteral("Alterar lançamento"), [&](QWidget *d) {
            descricaoDe(d)->setText(QStringLiteral("Outra"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
        });
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!tela->editarLancamento(8));
        QCOMPARE(lida.titulo, QStringLiteral("Lançamento"));
        // The message starts with a fixed line and continues with the database's own text, so the
        // test looks for the trigger's words inside it instead of comparing the whole.
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível gravar:\n")), qPrintable(lida.texto));
        QVERIFY(lida.texto.contains(QStringLiteral("disco cheio")));
        QCOMPARE(coluna(QStringLiteral("descricao"), 8).toString(), QStringLiteral("Conserto"));
    }
};

// Widgets need a QApplication, so this uses QTEST_MAIN and not the guiless variant.
QTEST_MAIN(TstLancamentoDialog)
#include "tst_lancamentodialog.moc"
