/*
 * Drives two dialogs through the accounts payable screen, the recurring bills one and the one that
 * creates the owners' repasse bills, then checks both what they showed and what reached the
 * database. A modal dialog holds the call that opens it, so each test first registers a callback
 * for the window title, then calls recorrentes() or repassesDoMes(). The callback acts inside the
 * open dialog, copies what it sees into locals of the test and closes the dialog; most comparisons
 * come after the call returns. Each run has its own database and screen, and rows are inserted
 * with plain SQL, so a test controls exactly what exists before the dialog opens.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "banco/CfgApp.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/ContasPagarView.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// A missing button ends the whole test program through qFatal, so the result is never null and
// callers can chain click() or isVisible() on it. Stopping there also avoids leaving a modal
// dialog open with nobody to close it.
QAbstractButton *bt(QWidget *raiz, const QString &texto)
{
    QAbstractButton *b = Interacao::botao(raiz, texto);
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Goes back by the days already passed: on the 17th it adds 1 - 17 = -16 days and lands on the
// 1st. Month arithmetic starts from this date because addMonths shortens a day that the target
// month lacks, and day 1 exists in every month.
QDate primeiroDoMes() { return QDate::currentDate().addDays(1 - QDate::currentDate().day()); }
QString competencia(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM")); }

// Used as a guard before the checks that depend on the category list, so that an empty list fails
// with its own message and not with a confusing difference further on.
bool semCategorias() { return ContasPagar::categorias().isEmpty(); }

// O aluguel do Apto 101 (de Carlos, com 100%) pago no dia 5 do mês passado, por Gisele; o dia do pagamento
QDate aluguelDoMesPassado(double valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Carlos Dono'), (3, 'Gisele Inquilina')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                    "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '10')"));
    // A single owner with 100% means one repasse, and so one bill, for the month; the tests that
    // use this data count on exactly one.
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel) VALUES (1, 10, ?)"), {valor});
    // One month back from the 1st, plus four days, is the 5th: run in March, it gives 5 February.
    // That month is also the one the repasse dialog offers as its first choice.
    const QDate pago = primeiroDoMes().addMonths(-1).addDays(4);
    // The fixed id 50 is what the tests later pass to Recebimento::desfazer to undo this receipt.
    // The entry is fully paid, with valor_pago equal to valor, and has repassar set to 1.
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                    "valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES (50, ?, 3, 10, 1, "
                                    "'aluguel', 'Aluguel', ?, ?, 'pago', ?, ?, 1)"),
                     {competencia(pago), valor, pago.toString(Qt::ISODate), pago.toString(Qt::ISODate), valor});
    return pago;
}

// Creates an active user who is not an administrator and whose only listed permission is
// contas_pagar at the given level, then logs in through the real login. The stored hash has to
// come from the same password, "s", that is typed on entry.
void entrarComNivel(int nivel)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contas_pagar"), nivel}})});
    QString erro;
    QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
}

// Value 150.5 and day 12 are fixed, which is why the table tests expect "R$ 150,50" and "12" in
// every row. An empty ate stands for no final month, shown as plain "Ativa".
void recorrente(int id, const QString &descricao, bool ativo, const QString &ate, const QString &desde = QStringLiteral(""))
{
    BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar_recorrentes (id, descricao, categoria, valor, dia, desde, ate, ativo) "
                                    "VALUES (?, ?, 'escritorio', 150.5, 12, ?, ?, ?)"),
                     {id, descricao, desde, ate, ativo ? 1 : 0});
}

// O que o editor mostrava ao abrir
struct Editor
{
    QString titulo;
    QString descricao;
    QString dica;
    // The zero and false defaults differ from what a new editor must show (120 characters, days 1
    // to 28, day 10, active), so an editor that never opened cannot pass for a correct one.
    int tamanho = 0;
    QString favorecido;
    QStringList categorias;
    QString categoria;
    int diaMinimo = 0;
    int diaMaximo = 0;
    int dia = 0;
    bool ativa = false;
};

// Has to run while the editor is open; it copies plain values, so the result can still be compared
// after the window is gone. The fields are found by object name and used directly, so renaming one
// in the editor means changing it here too.
Editor lerEditor(QWidget *e)
{
    Editor lido;
    lido.titulo = e->windowTitle();
    auto *descricao = e->findChild<QLineEdit *>(QStringLiteral("descricao"));
    lido.descricao = descricao->text();
    lido.dica = descricao->placeholderText();
    lido.tamanho = descricao->maxLength();
    lido.favorecido = e->findChild<QLabel *>(QStringLiteral("favorecido"))->text();
    auto *categoria = e->findChild<QComboBox *>(QStringLiteral("categoria"));
    // Items are kept in the order of the list, because novaRecorrente compares the whole list,
    // order included.
    for (int i = 0; i < categoria->count(); ++i)
        lido.categorias << categoria->itemText(i);
    lido.categoria = categoria->currentText();
    auto *dia = e->findChild<QSpinBox *>(QStringLiteral("dia"));
    lido.diaMinimo = dia->minimum();
    lido.diaMaximo = dia->maximum();
    lido.dia = dia->value();
    // Looked up by type alone, so this reads the first check box found in the editor. Another one
    // added there could take its place.
    lido.ativa = e->findChild<QCheckBox *>()->isChecked();
    return lido;
}

} // namespace

// Os diálogos das contas recorrentes e das contas dos repasses do mês, pela tela das contas a pagar.
class TstRecorrentesRepasses : public QObject
{
    Q_OBJECT

private:
    // Declared before the screen on purpose: members are destroyed in reverse order, so even
    // without cleanup() the screen would go before the database it works on.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<ContasPagarView> tela;

    // Replaces any earlier screen and runs the pending events, so the window has really been shown
    // before the test touches it. Rows inserted before this call are there when the screen opens;
    // rows inserted after it are not.
    ContasPagarView *abrir()
    {
        tela = std::make_unique<ContasPagarView>();
        tela->resize(1100, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }

private slots:
    // The expected texts are Brazilian ("R$ 129,90", month names), so the locale is set once,
    // before any widget exists, and does not depend on the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // QtTest calls this before each test function and again for each data row, so no row sees what
    // another wrote. If the database cannot be opened, the check fails here and the test body is
    // not run.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    // Runs after failed tests too. The order matters: the screen goes while the database still
    // exists, then the session is closed so that the next test starts with nobody logged in, and
    // the database goes last.
    void cleanup()
    {
        tela.reset();
        Usuarios::sair();
        banco.reset();
    }

    // O diálogo das recorrentes: título, tamanho, colunas e botões; o Excluir só para quem exclui
    void dialogoDasRecorrentes_data()
    {
        QTest::addColumn<int>("nivel"); // 0 = ninguém entrou (todos os direitos)
        QTest::addColumn<bool>("excluir");
        QTest::newRow("sem usuário") << 0 << true;
        QTest::newRow("alterar e excluir") << 3 << true;
        QTest::newRow("alterar") << 2 << false;
    }
    void dialogoDasRecorrentes()
    {
        QFETCH(int, nivel);
        QFETCH(bool, excluir);
        // The login comes before the screen is opened, so screen and dialog are both built under
        // that user's rights.
        if (nivel > 0)
            entrarComNivel(nivel);
        abrir();
        QSize tamanho;
        QStringList legendas;
        QString dica;
        // Starts as the opposite of the expected answer: if the callback never ran, the comparison
        // at the end would fail instead of passing by luck.
        bool excluirVisivel = !excluir;
        QString dicaExcluir;
        bool fechouAMao = false;
        // Registered before recorrentes(), which returns only once the dialog is closed. Capturing
        // by reference works because these locals outlive that call.
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            tamanho = d->size();
            auto *t = d->findChild<QTableWidget *>();
            for (int c = 0; c < t->columnCount(); ++c)
                legendas << t->horizontalHeaderItem(c)->text();
            // Takes the first label found, so the explanation has to stay ahead of any other label
            // in the dialog.
            dica = d->findChild<QLabel *>()->text();
            excluirVisivel = bt(d, QStringLiteral("Excluir"))->isVisible();
            dicaExcluir = bt(d, QStringLiteral("Excluir"))->toolTip();
            for (const QString &b : {QStringLiteral("Nova..."), QStringLiteral("Alterar...")})
                QVERIFY(bt(d, b)->isVisible());
            // Sem linha escolhida, Alterar e Excluir não fazem nada (nenhuma janela nova)
            bt(d, QStringLiteral("Alterar..."))->click();
            bt(d, QStringLiteral("Excluir"))->click();
            // True only if this dialog is still the topmost modal window after the two clicks,
            // which shows that neither opened an editor or a question over it.
            fechouAMao = QApplication::activeModalWidget() == d;
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QVERIFY(fechouAMao);
        QCOMPARE(tamanho, QSize(760, 420));
        QCOMPARE(legendas, (QStringList{QStringLiteral("Descrição"), QStringLiteral("Favorecido"), QStringLiteral("Valor"),
                                        QStringLiteral("Dia"), QStringLiteral("Situação")}));
        QCOMPARE(dica, QStringLiteral("As contas que se repetem todo mês. A conta do mês aparece sozinha em Contas a pagar (no dia "
                                      "escolhido), quando a tela é aberta."));
        QCOMPARE(excluirVisivel, excluir);
        QCOMPARE(dicaExcluir, QStringLiteral("Apaga a recorrente (as contas já geradas ficam)"));
    }

    // A nova começa no dia 10, ativa, sem favorecido; o dia fica de 1 a 28 (0 e 32 não entram de jeito nenhum)
    void novaRecorrente()
    {
        abrir();
        Editor lido;
        QList<int> diasDigitados;
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            // The inner callback must be registered before "Nova..." is clicked, because the
            // editor opens inside that click. The order is: outer callback, click, inner callback,
            // "Cancelar", back to the outer callback, "Fechar".
            Interacao::quandoModal(QStringLiteral("Nova conta recorrente"), [&](QWidget *e) {
                lido = lerEditor(e);
                auto *dia = e->findChild<QSpinBox *>(QStringLiteral("dia"));
                // Three days outside the range, then a valid one. What the box turns 32, 0 or 29
                // into is not fixed by the test, only that it stays from 1 to 28; the final 15
                // shows that a valid day is still accepted.
                for (const QString &texto : {QStringLiteral("32"), QStringLiteral("0"), QStringLiteral("29"), QStringLiteral("15")}) {
                    Interacao::substituir(dia, texto);
                    // Makes the spin box turn the typed text into its value at once, without
                    // waiting for Enter or for the focus to leave.
                    dia->interpretText();
                    diasDigitados << dia->value();
                }
                bt(e, QStringLiteral("Cancelar"))->click();
            });
            bt(d, QStringLiteral("Nova..."))->click();
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QCOMPARE(lido.titulo, QStringLiteral("Nova conta recorrente"));
        QCOMPARE(lido.descricao, QString());
        QCOMPARE(lido.dica, QStringLiteral("ex.: Aluguel do escritório; Contador; Internet"));
        QCOMPARE(lido.tamanho, 120);
        QCOMPARE(lido.favorecido, QStringLiteral("(nenhum)"));
        QCOMPARE(lido.diaMinimo, 1);
        QCOMPARE(lido.diaMaximo, 28);
        QCOMPARE(lido.dia, 10);
        QVERIFY(lido.ativa);
        // Without this count the loop below would pass on an empty list, that is, with the editor
        // never opened.
        QCOMPARE(diasDigitados.size(), 4);
        for (int d : diasDigitados)
            QVERIFY2(d >= 1 && d <= 28, qPrintable(QString::number(d)));
        QVERIFY(!diasDigitados.contains(0));
        QCOMPARE(diasDigitados.last(), 15);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes")), 0);

        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        // O repasse ao proprietário não é recorrente; a nova vem como despesa do escritório
        QCOMPARE(lido.categorias, (QStringList{QStringLiteral("Fornecedor / conserto"), QStringLiteral("Despesa do escritório"),
                                               QStringLiteral("Imposto / taxa"), QStringLiteral("Outros")}));
        QCOMPARE(lido.categoria, QStringLiteral("Despesa do escritório"));
    }

    // Sem descrição ou sem valor: a mesma mensagem, o editor fica aberto e nada é gravado
    void recusaSemDescricaoOuValor_data()
    {
        QTest::addColumn<QString>("descricao");
        // With the last two digits as cents, 5000 is R$ 50,00. In the first two rows only the
        // description is at fault and in the last two only the value, so each rule is tested
        // alone.
        QTest::addColumn<QString>("valor"); // os dígitos digitados (os dois últimos são os centavos)
        QTest::newRow("sem descrição") << QString() << QStringLiteral("5000");
        QTest::newRow("só espaços") << QStringLiteral("   ") << QStringLiteral("5000");
        QTest::newRow("sem valor") << QStringLiteral("Internet") << QString();
        QTest::newRow("valor zero") << QStringLiteral("Internet") << QStringLiteral("0");
    }
    void recusaSemDescricaoOuValor()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, valor);
        abrir();
        Interacao::CaixaLida caixa;
        bool continuouAberto = false;
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            Interacao::quandoModal(QStringLiteral("Nova conta recorrente"), [&](QWidget *e) {
                Interacao::digitar(e->findChild<QLineEdit *>(QStringLiteral("descricao")), descricao);
                Interacao::digitar(e->findChild<QLineEdit *>(QStringLiteral("valor")), valor);
                // The answer is prepared before "Salvar" because the message box holds that click
                // until someone presses OK.
                Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
                bt(e, QStringLiteral("Salvar"))->click();
                // Read after the box has been answered: still visible means the refusal did not
                // close the editor. "Cancelar" is then needed to let the outer dialog go on.
                continuouAberto = e->isVisible();
                bt(e, QStringLiteral("Cancelar"))->click();
            });
            bt(d, QStringLiteral("Nova..."))->click();
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Recorrente"));
        QCOMPARE(caixa.texto, QStringLiteral("Preencha a descrição e o valor."));
        QVERIFY(continuouAberto);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes")), 0);
    }

    // Gravada pelo editor: os campos vão ao banco e a tabela mostra a nova
    void salvarANova()
    {
        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        abrir();
        QStringList linha;
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            Interacao::quandoModal(QStringLiteral("Nova conta recorrente"), [&](QWidget *e) {
                // The spaces around the word are there to be cut: both the table and the database
                // must have just "Internet".
                Interacao::digitar(e->findChild<QLineEdit *>(QStringLiteral("descricao")), QStringLiteral("  Internet  "));
                Interacao::digitar(e->findChild<QLineEdit *>(QStringLiteral("valor")), QStringLiteral("12990"));
                // The box already holds the initial 10, so its text is replaced and not typed
                // after.
                Interacao::substituir(e->findChild<QSpinBox *>(QStringLiteral("dia")), QStringLiteral("15"));
                bt(e, QStringLiteral("Salvar"))->click();
            });
            bt(d, QStringLiteral("Nova..."))->click();
            auto *t = d->findChild<QTableWidget *>();
            // With any other number of rows the list stays empty and the comparison after the
            // dialog fails cleanly, without reading a cell that may not exist.
            if (t->rowCount() == 1)
                for (int c = 0; c < t->columnCount(); ++c)
                    linha << t->item(0, c)->text();
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QCOMPARE(linha, (QStringList{QStringLiteral("Internet"), QString(), QStringLiteral("R$ 129,90"), QStringLiteral("15"),
                                     QStringLiteral("Ativa")}));
        // The starting month, desde, is never filled in by the test: a new recurring bill has to
        // receive the current month by itself. The count of 1 covers all the fields in one query.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes WHERE descricao = 'Internet' "
                                                   "AND dia = 15 AND valor = 129.9 AND categoria = 'escritorio' AND ativo = 1 "
                                                   "AND desde = ?"),
                                    {competencia(QDate::currentDate())}),
                 1);
    }

    // A situação de cada uma, as ativas primeiro; o duplo clique abre a escolhida para alterar
    void situacoesEAlterar()
    {
        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        // Inserted out of order on purpose. The expected order is Beta, Zeta, Alfa: the active
        // ones by description, then the stopped one, although Alfa would come first by name alone.
        recorrente(1, QStringLiteral("Zeta"), true, QString());
        recorrente(2, QStringLiteral("Alfa"), false, QStringLiteral("2026-06"));
        recorrente(3, QStringLiteral("Beta"), true, QStringLiteral("2026-06"));
        abrir();
        QList<QStringList> linhas;
        Editor lido;
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            auto *t = d->findChild<QTableWidget *>();
            for (int r = 0; r < t->rowCount(); ++r)
                linhas << QStringList{t->item(r, 0)->text(), t->item(r, 2)->text(), t->item(r, 3)->text(), t->item(r, 4)->text()};
            Interacao::quandoModal(QStringLiteral("Alterar a recorrente"), [&](QWidget *e) {
                lido = lerEditor(e);
                bt(e, QStringLiteral("Cancelar"))->click();
            });
            // Emits the signal of a double click on the third row. That row is Alfa, with id 2, so
            // the editor's contents show that the row leads to the right record after sorting.
            emit t->cellDoubleClicked(2, 0);
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas.at(0), (QStringList{QStringLiteral("Beta"), QStringLiteral("R$ 150,50"), QStringLiteral("12"),
                                            QStringLiteral("Ativa até ") + Lancamentos::competenciaPorExtenso(QStringLiteral("2026-06"))}));
        QCOMPARE(linhas.at(1), (QStringList{QStringLiteral("Zeta"), QStringLiteral("R$ 150,50"), QStringLiteral("12"), QStringLiteral("Ativa")}));
        // Alfa also has a final month, but being stopped wins over it, so no "até" appears.
        QCOMPARE(linhas.at(2), (QStringList{QStringLiteral("Alfa"), QStringLiteral("R$ 150,50"), QStringLiteral("12"), QStringLiteral("Parada")}));
        QCOMPARE(lido.titulo, QStringLiteral("Alterar a recorrente"));
        QCOMPARE(lido.descricao, QStringLiteral("Alfa"));
        QCOMPARE(lido.dia, 12);
        QVERIFY(!lido.ativa);
    }

    // Excluir pergunta com a descrição; a recorrente sai e as contas que ela gerou ficam
    void excluirDeixaAsContas()
    {
        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        recorrente(1, QStringLiteral("Contador"), false, QString());
        // Linked to recurring bill 1 through id_recorrente, as a generated bill would be; the
        // fixed id 5 lets the end of the test find this very row.
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, valor, vencimento, competencia, id_recorrente) "
                                        "VALUES (5, 'Contador', 150.5, '2025-01-12', '2025-01', 1)"));
        abrir();
        Interacao::CaixaLida pergunta;
        int linhasDepois = -1;
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) {
            auto *t = d->findChild<QTableWidget *>();
            // A row has to be chosen first, since "Excluir" does nothing without one.
            t->setCurrentCell(0, 0);
            Interacao::responderCaixa(QStringLiteral("Yes"), &pergunta);
            bt(d, QStringLiteral("Excluir"))->click();
            linhasDepois = t->rowCount();
            bt(d, QStringLiteral("Fechar"))->click();
        });
        tela->recorrentes();
        QCOMPARE(pergunta.titulo, QStringLiteral("Excluir"));
        QCOMPARE(pergunta.texto, QStringLiteral("Apagar a recorrente \"Contador\"? As contas já geradas ficam."));
        QCOMPARE(linhasDepois, 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar_recorrentes")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = 5")), 1);
    }

    // Fechado pelo botão da janela, o diálogo também gera as contas do mês mostrado
    void fecharPelaJanelaGeraAsContas()
    {
        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        abrir();
        // Inserted only after the screen is open, because opening it also generates the month's
        // bills. This way the bill counted at the end can only come from closing the dialog.
        recorrente(1, QStringLiteral("Aluguel do escritório"), true, QString());
        Interacao::quandoModal(QStringLiteral("Contas recorrentes"), [&](QWidget *d) { d->close(); });
        tela->recorrentes();
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id_recorrente = 1 AND competencia = ?"),
                                    {competencia(tela->mesMostrado())}),
                 1);
    }

    // Num computador da rede que não é o responsável, só o aviso de quem cria as contas
    void repassesSoNoResponsavel()
    {
        BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2'), "
                                        "('responsavel', '0')"));
        // Confirms that the two rows above really make this computer one that is not responsible;
        // otherwise the rest would be testing the ordinary path.
        QVERIFY(!SyncRede::tarefaDesteComputador());
        abrir();
        const QDate antes = tela->mesMostrado();
        Interacao::CaixaLida caixa;
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        tela->repassesDoMes();
        QCOMPARE(caixa.titulo, QStringLiteral("Repasses do mês"));
        QCOMPARE(caixa.texto, SyncRede::textoSoResponsavel(QStringLiteral("Criar as contas dos repasses")));
        QCOMPARE(tela->mesMostrado(), antes);
    }

    // Os seis meses (o atual e os cinco antes), o passado escolhido; Cancelar não guarda nem o dia
    void repassesOfereceSeisMeses()
    {
        abrir();
        const QDate antes = tela->mesMostrado();
        QStringList textos, codigos;
        int escolhido = -1;
        int dia = 0, minimo = 0, maximo = 0;
        QString dica, explicacao;
        Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
            auto *mes = d->findChild<QComboBox *>(QStringLiteral("recebidoEm"));
            for (int i = 0; i < mes->count(); ++i) {
                textos << mes->itemText(i);
                codigos << mes->itemData(i).toString();
            }
            escolhido = mes->currentIndex();
            auto *spin = d->findChild<QSpinBox *>(QStringLiteral("dia"));
            dia = spin->value();
            minimo = spin->minimum();
            maximo = spin->maximum();
            explicacao = spin->toolTip();
            dica = d->findChild<QLabel *>()->text();
            // The day is changed just before cancelling, so the absence of repasse_dia in cfg_app
            // shows that the change was dropped, not that there was nothing to save.
            spin->setValue(20);
            bt(d, QStringLiteral("Cancelar"))->click();
        });
        tela->repassesDoMes();
        QStringList esperados, extensos;
        // Counts back from the current month: in February 2025 the codes run 2025-02, 2025-01,
        // 2024-12 and so on to 2024-09. Index 1, the initial choice, is therefore last month.
        for (int i = 0; i < 6; ++i) {
            esperados << competencia(primeiroDoMes().addMonths(-i));
            extensos << Lancamentos::competenciaPorExtenso(esperados.last());
        }
        QCOMPARE(codigos, esperados);
        QCOMPARE(textos, extensos);
        QCOMPARE(escolhido, 1);
        QCOMPARE(dia, ContasPagar::diaDoRepasse());
        QCOMPARE(minimo, 1);
        QCOMPARE(maximo, 28);
        QCOMPARE(explicacao, QStringLiteral("O repasse do que foi recebido num mês vence neste dia do mês seguinte (fica guardado)"));
        QVERIFY(dica.startsWith(QStringLiteral("Cria as contas a pagar dos repasses aos proprietários: o que foi <b>recebido</b>")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave = 'repasse_dia'")), 0);
        QCOMPARE(tela->mesMostrado(), antes);
    }

    // Criar as contas que o banco recusa não é "nenhuma conta nova": a caixa diz o que falhou, e nada fica gravado
    void criarAsContasQueFalham()
    {
        const QDate pago = aluguelDoMesPassado(1000);
        // This trigger makes SQLite refuse every insert into contas_pagar with a known text, which
        // must then appear in the message box. It stands in for a real write error.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha BEFORE INSERT ON contas_pagar "
                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        abrir();
        Interacao::CaixaLida caixa;
        Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
            QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("recebidoEm"))->currentData().toString(), competencia(pago));
            Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
            bt(d, QStringLiteral("Criar as contas"))->click();
        });
        tela->repassesDoMes();
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Repasses do mês"));
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não foi possível criar as contas dos repasses:\n")), qPrintable(caixa.texto));
        QVERIFY2(caixa.texto.contains(QStringLiteral("disco cheio")), qPrintable(caixa.texto));
        QVERIFY(!caixa.texto.contains(QStringLiteral("Nenhuma conta nova")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
    }

    // A conta em aberto de um repasse que um recebimento desfeito deixou sem valor sai na rodada seguinte, e a caixa
    // diz quantas saíram; a tela das contas a pagar do mês do vencimento fica sem ela (a de um desconto sai já com ele)
    void contaQueFicouSemValorSai()
    {
        aluguelDoMesPassado(500);
        abrir();
        // One full round of the dialog with the month it offers, last month, returning the box
        // that was shown. It runs twice on the same screen, so the table pointer taken below
        // serves both rounds.
        const auto rodar = [this]() {
            Interacao::CaixaLida caixa;
            Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
                Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
                bt(d, QStringLiteral("Criar as contas"))->click();
            });
            tela->repassesDoMes();
            return caixa;
        };
        auto *tabela = tela->findChild<QTableWidget *>(QStringLiteral("tabela"));
        QVERIFY(tabela);
        Interacao::CaixaLida primeira = rodar();
        QCOMPARE(primeira.texto, QStringLiteral("✅ 1 conta(s) de repasse criada(s)."));
        QCOMPARE(tabela->rowCount(), 1);

        QString erro;
        // With the only receipt undone, the owner's share falls from R$ 500,00 to zero while the
        // bill from the first round is still open; that is the case the second round has to clear.
        QVERIFY2(Recebimento::desfazer(50, &erro), qPrintable(erro));
        Interacao::CaixaLida segunda = rodar();
        QCOMPARE(segunda.titulo, QStringLiteral("Repasses do mês"));
        QCOMPARE(segunda.texto, QStringLiteral("1 conta(s) de repasse em aberto removida(s): o repasse ficou sem o que pagar ao "
                                               "proprietário (o líquido do mês é de R$ 0,00 ou menos)."));
        QCOMPARE(tabela->rowCount(), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);
    }

    // A conta que não pôde sair (o banco recusou tirar) é dita como tal, e não como criação que falhou; fica como estava
    void contaQueNaoPodeSair()
    {
        const QDate pago = aluguelDoMesPassado(500);
        abrir();
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(competencia(pago), &erro), 1);
        QVERIFY2(Recebimento::desfazer(50, &erro), qPrintable(erro));
        // Created last: the bill must exist and the receipt be undone first, so that the refusal
        // hits the removal made by the dialog and not the preparation.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER teste_falha BEFORE DELETE ON contas_pagar "
                                        "BEGIN SELECT RAISE(ABORT, 'conta travada'); END"));
        Interacao::CaixaLida caixa;
        Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
            Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
            bt(d, QStringLiteral("Criar as contas"))->click();
        });
        tela->repassesDoMes();
        QVERIFY(caixa.apareceu);
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não foi possível tirar as contas em aberto dos repasses que ficaram sem o "
                                                       "que pagar ao proprietário:\n")),
                 qPrintable(caixa.texto));
        QVERIFY2(caixa.texto.contains(QStringLiteral("conta travada")), qPrintable(caixa.texto));
        QVERIFY2(!caixa.texto.contains(QStringLiteral("criar")), qPrintable(caixa.texto));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE pago_em = ''")), 1);
    }

    // "Criar as contas" guarda o dia, avisa o resultado e leva a tela ao mês seguinte ao escolhido, em "A pagar"
    void criarAsContasVaiAoMesSeguinte()
    {
        abrir();
        QComboBox *situacao = nullptr;
        // The filter is recognised by having an entry with the data "apagar", not by name or
        // position.
        for (QComboBox *c : tela->findChildren<QComboBox *>())
            if (c->findData(QStringLiteral("apagar")) >= 0)
                situacao = c;
        // Moved away from "A pagar" first, so that finding index 0 at the end proves the screen
        // changed the filter itself.
        if (situacao)
            situacao->setCurrentIndex(situacao->findData(QStringLiteral("todas")));
        Interacao::CaixaLida caixa;
        Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
            // Index 3 is three months back, and its repasses fall due one month later, hence the
            // expected -2: run in June, March is chosen and the screen goes to April.
            d->findChild<QComboBox *>(QStringLiteral("recebidoEm"))->setCurrentIndex(3);
            d->findChild<QSpinBox *>(QStringLiteral("dia"))->setValue(25);
            Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
            bt(d, QStringLiteral("Criar as contas"))->click();
        });
        tela->repassesDoMes();
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Repasses do mês"));
        QCOMPARE(tela->mesMostrado(), primeiroDoMes().addMonths(-2));

        QVERIFY2(!semCategorias(), "as contas a pagar não têm categorias");
        // The database has no receipts here, so no bill is created; the day is saved and the
        // screen changes month all the same.
        QCOMPARE(caixa.texto, QStringLiteral("Nenhuma conta nova: os repasses desse mês já têm conta, já foram feitos ou não há o que "
                                             "repassar."));
        QCOMPARE(CfgApp::valor(QStringLiteral("repasse_dia"), QString()), QStringLiteral("25"));
        // O dia guardado volta na próxima vez
        int dia = 0;
        Interacao::quandoModal(QStringLiteral("Repasses do mês"), [&](QWidget *d) {
            dia = d->findChild<QSpinBox *>(QStringLiteral("dia"))->value();
            bt(d, QStringLiteral("Cancelar"))->click();
        });
        tela->repassesDoMes();
        QCOMPARE(dia, 25);

        // Checked before the pointer is used, since the search above leaves it null when no combo
        // box matches.
        QVERIFY2(situacao, "a tela das contas a pagar não tem a escolha da situação");
        QCOMPARE(situacao->currentIndex(), 0);
    }
};

QTEST_MAIN(TstRecorrentesRepasses)
#include "tst_recorrentesrepasses.moc"
