/*
 * Runs the dialog that lists one contract's inspections against a test database created anew for
 * each test, and checks both what the widgets show and what ends up in the tables. Each test
 * inserts its rows first and builds the dialog afterwards, so the list is filled from data already
 * in place. Clicks that open a message box or the editor need their answer registered beforehand,
 * because the results are checked as soon as the click returns. Files the dialog hands to the
 * desktop go to a fake viewer that stays registered for the whole run.
 */
#include "comuns/FocoVisivel.h"
#include "imoveis/Imoveis.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"
#include "vistorias/VistoriasDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

// O visualizador falso: anota cada arquivo que a tela mandaria o desktop abrir
class VisualizadorFalso : public QObject
{
    Q_OBJECT
public:
    // Accumulates across tests, since nothing resets it between them; a test that counts openings
    // has to clear it first.
    QList<QUrl> abertos;
public Q_SLOTS:
    // Must remain a slot with this exact name: QDesktopServices finds it through the meta-object
    // from the string "abrir", so a rename would still compile.
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

// The two ids differ on purpose-built rows, so a query that mixed up contract and property would
// not find its row by coincidence.
constexpr int kContrato = 3;
constexpr int kImovel = 5;

QPushButton *bt(QWidget *raiz, const QString &texto)
{
    // The cast also rejects a button of another class, so callers always receive a usable
    // QPushButton; otherwise qFatal ends the whole run, not just the current test.
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Um apartamento de 1 quarto e 1 banheiro com um contrato
void montar()
{
    // The contract inserted next stores this property's id, which is how the dialog, given only
    // the contract, can put the property's description in its title.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade, uf, quartos, suites, "
                                    "banheiros, vagas) VALUES (?, 'apartamento', 'Apto 101', 'Rua das Flores', '10', "
                                    "'Campinas', 'SP', 1, 0, 1, 0)"),
                     {kImovel});
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel) "
                                    "VALUES (?, ?, '2024-01-01', '2024-12-31', 12, 1000)"),
                     {kContrato, kImovel});
}

void vistoria(int id, const QString &tipo, const QString &data, int concluida = 0, int comodos = 0)
{
    // The creation time is the same for every row, so it cannot decide the order of the list; only
    // the date and the id differ.
    BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, concluida, criado_em) "
                                    "VALUES (?, ?, ?, ?, ?, '2024-01-01 10:00:00')"),
                     {id, kContrato, tipo, data, concluida});
    // Room ids derive from the inspection id: inspection 10 with two rooms gets 1001 and 1002,
    // while inspection 11 starts at 1101. The ranges stay apart up to 100 rooms per inspection.
    // With the default of 0 the loop inserts nothing.
    for (int i = 1; i <= comodos; ++i)
        BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (?, ?, ?, ?)"),
                         {id * 100 + i, id, i, QStringLiteral("Cômodo %1").arg(i)});
}

QStringList linha(QTableWidget *t, int r)
{
    QStringList celulas;
    // A cell with no item reads as an empty string, so the comparison cannot tell a missing item
    // from one with blank text.
    for (int c = 0; c < t->columnCount(); ++c)
        celulas << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return celulas;
}

// O modelo lê as vistorias postas no banco
bool modeloPronto()
{
    // Only meaningful after at least one insert. Tests call it before building the dialog, so rows
    // the model cannot read fail here and not as a puzzling row count later.
    return !Vistorias::doContrato(kContrato).isEmpty();
}

} // namespace

// A lista das vistorias de um contrato: as linhas, criar (e a pergunta da saída sem entrada), abrir
// no editor e voltar escolhida, excluir, e os botões pela regra dos contratos.
class TstVistoriasDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BancoTeste> banco;
    VisualizadorFalso visualizador;

    QTableWidget *tabela(VistoriasDialog &d) { return d.findChild<QTableWidget *>(QStringLiteral("vistorias")); }

private Q_SLOTS:
    // The handler takes over every "file" URL opened through QDesktopServices, so no real viewer
    // starts during the run. The viewer is a member of the test object and therefore outlives the
    // registration, which cleanupTestCase removes.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        // cleanup has already released the previous database, so two never exist at once;
        // assigning over a live pointer would build the new one before destroying the old.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        montar();
    }
    void cleanup()
    {
        // Ends the login that the permission test makes, so the level does not leak into the next
        // test. It runs while the database still exists, and also after a test that failed.
        Usuarios::sair();
        banco.reset();
    }

    void semVistorias()
    {
        VistoriasDialog d(nullptr, kContrato);
        QCOMPARE(d.windowTitle(), QStringLiteral("Vistorias · ") + Imoveis::descricao(kImovel));
        QCOMPARE(tabela(d)->rowCount(), 0);
        for (const char *b : {"Abrir", "Laudo (PDF)", "Excluir"})
            QVERIFY2(!bt(&d, QString::fromUtf8(b))->isEnabled(), b);
        // Zero stands for "nothing selected", so it can never be a real inspection id.
        QCOMPARE(d.idSelecionado(), 0);
    }

    // Data vazia primeiro, a mesma data pela ordem do id; as quatro colunas
    void linhasNaOrdem()
    {
        // Inserted in the reverse of the expected order (11, 10, 9), so a list that merely kept
        // insertion order would fail.
        vistoria(11, QStringLiteral("saida"), QStringLiteral("2024-03-05"));
        vistoria(10, QStringLiteral("entrada"), QStringLiteral("2024-03-05"), 1, 2);
        vistoria(9, QStringLiteral("intermediaria"), QString());
        QVERIFY(modeloPronto());
        VistoriasDialog d(nullptr, kContrato);
        QTableWidget *t = tabela(d);
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(linha(t, 0), (QStringList{"Intermediária", "", "0", "Em andamento"}));
        QCOMPARE(linha(t, 1), (QStringList{"Entrada", "05/03/2024", "2", "Concluída"}));
        QCOMPARE(linha(t, 2), (QStringList{"Saída", "05/03/2024", "0", "Em andamento"}));
        // The inspection id travels in the user role of the first column, which ties a row to its
        // record whatever the sorting.
        QCOMPARE(t->item(1, 0)->data(Qt::UserRole).toInt(), 10);
        t->selectRow(1);
        QCOMPARE(d.idSelecionado(), 10);
        QVERIFY(bt(&d, "Abrir")->isEnabled());
        QVERIFY(bt(&d, "Excluir")->isEnabled());

        // O laudo da escolhida fica entre os documentos do contrato e abre
        visualizador.abertos.clear();
        // The file name checked below joins the type, the contract number and the date, with
        // hyphens in place of the slashes shown in the table: 05/03/2024 becomes 05-03-2024.
        Interacao::clicar(bt(&d, "Laudo (PDF)"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos WHERE contexto = 'contrato' "
                                                  "AND id_registro = ?"),
                                   {kContrato})
                     .toString(),
                 QStringLiteral("Vistoria de entrada - contrato 3 - 05-03-2024.pdf"));
        QCOMPARE(visualizador.abertos.size(), 1);
    }

    // A saída sem entrada pergunta antes; com "No" nada nasce, com "Yes" nasce e abre no editor
    void saidaSemEntradaPergunta_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("vistorias");
        // The number is the total left in the table: the intermediate inspection inserted by the
        // test, plus the new one when the answer is "Yes".
        QTest::newRow("não") << "No" << 1;
        QTest::newRow("sim") << "Yes" << 2;
    }
    void saidaSemEntradaPergunta()
    {
        QFETCH(QString, resposta);
        QFETCH(int, vistorias);
        // An intermediate inspection does not count as an entry one, so the question must still
        // appear even though the contract already has a row.
        vistoria(9, QStringLiteral("intermediaria"), QStringLiteral("2024-02-01"));
        QVERIFY(modeloPronto());
        VistoriasDialog d(nullptr, kContrato);
        CaixaLida pergunta;
        Interacao::responderCaixa(resposta, &pergunta);
        QString tituloDoEditor;
        // The editor is expected only after "Yes", so its handler is registered only then. It
        // closes the editor with reject, and the new inspection must remain all the same: the row
        // is created before editing, not on acceptance.
        if (resposta == QLatin1String("Yes"))
            Interacao::quandoModal<VistoriaDialog>([&](VistoriaDialog *e) {
                tituloDoEditor = e->windowTitle();
                e->reject();
            });
        Interacao::clicar(bt(&d, "Nova de saída"));
        QVERIFY(pergunta.apareceu);
        QCOMPARE(pergunta.titulo, QStringLiteral("Vistoria de saída"));
        QCOMPARE(pergunta.texto, QStringLiteral("Este contrato não tem vistoria de entrada: a de saída vai começar com os "
                                                "cômodos do imóvel, sem comparação. Continuar?"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistorias")), vistorias);
        QCOMPARE(tabela(d)->rowCount(), vistorias);
        if (vistorias == 2) {
            QCOMPARE(tituloDoEditor, QStringLiteral("Vistoria de saída · ") + Imoveis::descricao(kImovel));
            // A nova volta escolhida depois do editor
            const int nova = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM vistorias")).toInt();
            QCOMPARE(d.idSelecionado(), nova);
            QVERIFY(bt(&d, "Laudo (PDF)")->isEnabled());
        } else {
            QCOMPARE(d.idSelecionado(), 0);
        }
    }

    // Com a entrada, a saída nasce sem perguntar; o que o editor gravou aparece na linha, que volta escolhida
    void editorFechadoVoltaComOQueMudou()
    {
        vistoria(10, QStringLiteral("entrada"), QStringLiteral("2024-01-10"), 0, 2);
        QVERIFY(modeloPronto());
        VistoriasDialog d(nullptr, kContrato);
        CaixaLida nenhuma;
        bool editou = false;
        Interacao::quandoModal<VistoriaDialog>([&](VistoriaDialog *e) {
            editou = true;
            // The date and the checkbox are changed and the editor is left with Escape, so the
            // test requires the edits to be stored without any confirming button. The checkbox is
            // looked up by type alone, so another one placed ahead of it in the editor would be
            // picked instead.
            e->findChild<QDateEdit *>(QStringLiteral("data"))->setDate(QDate(2024, 12, 20));
            e->findChild<QCheckBox *>()->setChecked(true);
            QTest::keyClick(e, Qt::Key_Escape);
        });
        Interacao::clicar(bt(&d, "Nova de saída"));
        QVERIFY(editou);
        QTableWidget *t = tabela(d);
        QCOMPARE(t->rowCount(), 2);
        const int nova = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM vistorias")).toInt();
        QCOMPARE(d.idSelecionado(), nova);
        // The row is taken from the selection, which the previous check tied to the new id, so the
        // test does not depend on where the changed date sorts it.
        const int r = t->currentRow();
        // The two rooms come from the entry inspection, which the new one records as its base in
        // id_base.
        QCOMPARE(linha(t, r), (QStringList{"Saída", "20/12/2024", "2", "Concluída"}));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_base FROM vistorias WHERE id = ?"), {nova}).toInt(), 10);
    }

    void excluir_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("ficam");
        QTest::newRow("não") << "No" << 2;
        QTest::newRow("sim") << "Yes" << 1;
    }
    void excluir()
    {
        QFETCH(QString, resposta);
        QFETCH(int, ficam);
        vistoria(10, QStringLiteral("entrada"), QStringLiteral("2024-01-10"), 0, 2);
        vistoria(11, QStringLiteral("saida"), QStringLiteral("2024-12-10"), 0, 1);
        QVERIFY(modeloPronto());
        VistoriasDialog d(nullptr, kContrato);
        // Row 0 is inspection 10, because its January date sorts ahead of the December one; the
        // checks below rely on that.
        tabela(d)->selectRow(0);
        CaixaLida pergunta;
        Interacao::responderCaixa(resposta, &pergunta);
        Interacao::clicar(bt(&d, "Excluir"));
        QCOMPARE(pergunta.titulo, QStringLiteral("Excluir"));
        QCOMPARE(pergunta.texto, QStringLiteral("Apagar esta vistoria, com os cômodos, os itens e as fotos?\n\nIsso não tem "
                                                "volta (o laudo já emitido continua em Documentos)."));
        QCOMPARE(tabela(d)->rowCount(), ficam);
        // Counts the rooms of inspection 10 to prove that deletion takes the dependent rows too: 2
        // remain after "No", 0 after "Yes".
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = 10")),
                 ficam == 2 ? 2 : 0);
        // Recusada, nada muda (a linha continua escolhida); feita, a lista volta sem escolha
        QCOMPARE(d.idSelecionado(), ficam == 2 ? 10 : 0);
        QCOMPARE(bt(&d, "Excluir")->isEnabled(), ficam == 2);
    }

    // A regra dos botões dos contratos: nível 1 só vê, 2 cria, 3 também exclui
    void botoesPeloNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<bool>("cria");
        QTest::addColumn<bool>("exclui");
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("2") << 2 << true << false;
        QTest::newRow("3") << 3 << true << true;
    }
    void botoesPeloNivel()
    {
        QFETCH(int, nivel);
        QFETCH(bool, cria);
        QFETCH(bool, exclui);
        // The login comes before the dialog is built, so the level is already in force when its
        // buttons are set up.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), nivel));
        VistoriasDialog d(nullptr, kContrato);
        for (const char *b : {"Nova de entrada", "Nova de saída", "Intermediária"})
            QVERIFY2(!bt(&d, QString::fromUtf8(b))->isHidden() == cria, b);
        QCOMPARE(!bt(&d, "Excluir")->isHidden(), exclui);
        for (const char *b : {"Abrir", "Laudo (PDF)", "Fechar"})
            QVERIFY2(!bt(&d, QString::fromUtf8(b))->isHidden(), b);
    }
    // Com o estilo do programa (o da partida), Tab sai da lista e chega a um botão, sem andar nas células
    void tabSaiDaLista()
    {
        vistoria(10, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        vistoria(11, QStringLiteral("saida"), QStringLiteral("2024-12-20"));
        QVERIFY(modeloPronto());
        FocoVisivel::usarNaAplicacao();
        VistoriasDialog d(nullptr, kContrato);
        d.show();
        d.activateWindow();
        // Keyboard focus only settles in an active window, so the focus checks below would be
        // unreliable without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTableWidget *t = tabela(d);
        t->setCurrentCell(0, 0);
        t->setFocus(Qt::TabFocusReason);
        QVERIFY(t->hasFocus());
        // By default a QTableWidget uses Tab to move to the next cell; the unchanged row and
        // column show that the key went to the focus chain instead.
        QTest::keyClick(t, Qt::Key_Tab);
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(t->currentColumn(), 0);
        auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget());
        // The cast gives null when focus is on something other than a push button, and the failure
        // message then names the class that holds it, or "nada" if no widget does.
        QVERIFY2(b && d.isAncestorOf(b), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nada");
    }
};

// Creates the QApplication that widgets need before running the tests. The moc output is included
// after it because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TstVistoriasDialog)
#include "tst_vistoriasdialog.moc"
