/*
 * Drives the contract termination dialog through its widgets against a test database, then checks
 * what it showed and what it left in the tables. montar writes the contract, executar registers an
 * action for the modal window and calls Rescisao::executar, and Tela gives that action the widgets
 * by object name. Answers to message boxes are registered before the click that opens them,
 * because a modal box holds up the code that follows. Once the dialog is closed, contrato and
 * lancamentos turn the tables into short strings to compare. File links go to a Visualizador,
 * whose list is emptied before each test.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/CampoValor.h"
#include "contratos/Rescisao.h"
#include "imoveis/Imoveis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Interacao;

namespace {

// The id is bound into the inserts, but encerrarComOAcerto also has it written as a plain 7 in its
// SQL and in the expected PDF name, so a change here must be made there too.
constexpr int kContrato = 7;
// Serves twice: executar finds the modal window by this title, and abrePreenchido compares it with
// windowTitle.
const QString kTitulo = QStringLiteral("Encerrar contrato: rescisão e acerto");

// Stands in for the system's file viewer. It must be a QObject with a slot, because
// QDesktopServices calls the handler by method name.
class Visualizador : public QObject
{
    Q_OBJECT
public:
    // Grows by one per opened link and outlives a single test, so init clears it. Its size tells
    // whether a document was opened, and how often.
    QList<QUrl> abertos;
public Q_SLOTS:
    // The name is passed as the text "abrir" in initTestCase; renaming the slot without that
    // string would still compile, but links would no longer arrive here.
    void abrir(const QUrl &url) { abertos.append(url); }
};

// Um contrato de 30 meses desde 15/01/2023, aluguel de 1.000,00, dois locatários
void montar(const QString &garantia, int prazo = 30)
{
    // The angle brackets in one name show whether the dialog escapes HTML. One tenant has a
    // document and the other an empty one, so the term can be checked for both cases.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (11, 'Ana Souza', '111.222.333-44'), "
                                    "(12, 'Bruno <Lima>', '')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) "
                                    "VALUES (3, 'apartamento', 'Apto 101', 'Rua das Flores', '10')"));
    // The guarantee value is 2000 whatever the type, so the "fiador" case proves that the type,
    // not the amount, decides whether a credit appears. A term of 0 stands for a contract with no
    // fixed end, as semPrazo expects.
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, prazo_meses, valor_aluguel, garantia_tipo, "
                                    "garantia_valor) VALUES (?, 3, '2023-01-15', ?, 1000, ?, 2000)"),
                     {kContrato, prazo, garantia});
    // Person 12 goes in before person 11, and the texts expected later name the tenants in that
    // same order, not by id or alphabet.
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                    "(?, 12, 'locatario'), (?, 11, 'locatario')"),
                     {kContrato, kContrato});
    // This rent is for July 2024. With an exit on 10/06/2024 it falls after the exit, so it is the
    // charge that a settlement cancels and that "Só encerrar" leaves open.
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                    "descricao, valor, vencimento, situacao) VALUES "
                                    "(1, '2024-07', 12, 3, ?, 'aluguel', 'Aluguel 07/2024', 1000, '2024-07-10', 'aberto')"),
                     {kContrato});
}

// Gives the contract as "situation|closing date", for example "encerrado|2024-06-10".
QString contrato()
{
    // In SQL, || with a NULL operand gives NULL, so the "ativo|" expected by the tests also says
    // that an open contract keeps an empty text in encerrado_em, not a NULL.
    return BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {kContrato})
        .toString();
}

// Gives the whole table as one string of "type:situation:value" parts in id order, so a single
// comparison also catches a row that should not be there.
QString lancamentos()
{
    // The inner SELECT puts the rows in id order before group_concat joins them, and printf fixes
    // two decimals, so 1000 reads "1000.00". An empty table gives NULL, which becomes an empty
    // string.
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT group_concat(tipo || ':' || situacao || ':' || printf('%.2f', valor), ' ') FROM "
                          "(SELECT * FROM lancamentos ORDER BY id)"));
    return q.next() ? q.value(0).toString() : QString();
}

// Os widgets do diálogo aberto
struct Tela
{
    // Valid while the dialog is open; the struct owns none of these widgets and is built anew by
    // executar inside the modal callback.
    QWidget *w = nullptr;
    QDateEdit *saida = nullptr;
    QDateEdit *vencimento = nullptr;
    CampoValor *proporcional = nullptr;
    QDoubleSpinBox *multa = nullptr;
    QCheckBox *dispensar = nullptr;
    CampoValor *valorMulta = nullptr;
    QTableWidget *tabela = nullptr;
    QLabel *resumo = nullptr;
    QLabel *textoAluguel = nullptr;
    QLabel *textoMulta = nullptr;

    // The lookup needs both the object name and the widget type to match. findChild gives nullptr
    // otherwise, which is why completa has to be checked before the pointers are used.
    explicit Tela(QWidget *dialogo) : w(dialogo)
    {
        saida = w->findChild<QDateEdit *>(QStringLiteral("dataSaida"));
        vencimento = w->findChild<QDateEdit *>(QStringLiteral("vencimento"));
        proporcional = w->findChild<CampoValor *>(QStringLiteral("aluguelProporcional"));
        multa = w->findChild<QDoubleSpinBox *>(QStringLiteral("multaAlugueis"));
        dispensar = w->findChild<QCheckBox *>(QStringLiteral("dispensarMulta"));
        valorMulta = w->findChild<CampoValor *>(QStringLiteral("valorMulta"));
        tabela = w->findChild<QTableWidget *>(QStringLiteral("itens"));
        resumo = w->findChild<QLabel *>(QStringLiteral("resumo"));
        textoAluguel = w->findChild<QLabel *>(QStringLiteral("textoAluguel"));
        textoMulta = w->findChild<QLabel *>(QStringLiteral("textoMulta"));
    }
    // True when all ten lookups succeeded. executar tests it first, so a renamed widget ends in a
    // failed check and not in a null pointer inside an action.
    bool completa() const
    {
        return saida && vencimento && proporcional && multa && dispensar && valorMulta && tabela && resumo && textoAluguel
               && textoMulta;
    }
    // Turns the rows into "description|kind|value", such as "Devolução da caução|Crédito|R$
    // 2.000,00". The description is a plain table item and may be missing, giving an empty text;
    // the other two columns hold a combo box and a value field, read as cell widgets.
    QStringList linhas() const
    {
        QStringList l;
        for (int r = 0; r < tabela->rowCount(); ++r)
            l << QStringLiteral("%1|%2|%3").arg(tabela->item(r, 0) ? tabela->item(r, 0)->text() : QString(),
                                               qobject_cast<QComboBox *>(tabela->cellWidget(r, 1))->currentText(),
                                               qobject_cast<CampoValor *>(tabela->cellWidget(r, 2))->text());
        return l;
    }
};

// Takes the PDF through a temporary file and returns its text, or an empty string if writing or
// loading fails; the caller's search for expected parts then fails.
QString textoDoPdf(const QByteArray &bytes)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("termo.pdf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    // Closing flushes the buffered bytes; without it QPdfDocument could read an incomplete file.
    f.close();
    QPdfDocument pdf;
    if (pdf.load(f.fileName()) != QPdfDocument::Error::None)
        return {};
    QString texto;
    for (int i = 0; i < pdf.pageCount(); ++i)
        texto += pdf.getAllText(i).text() + QLatin1Char('\n');
    // Line breaks in the PDF depend on the layout. Collapsing all white space to single spaces
    // lets a sentence be found even when it wraps.
    return texto.simplified();
}

} // namespace

// Each slot builds its own contract and leaves nothing for the next one, so the tests can run
// alone or in any order.
class TstRescisaoDialog : public QObject
{
    Q_OBJECT

    Visualizador visualizador;
    // Held by pointer so that init can make a new database for each test and cleanup can destroy
    // it while the test object lives on.
    std::unique_ptr<BancoTeste> banco;

    // Abre o diálogo do contrato, roda a ação nele e devolve o resultado de executar
    static bool executar(std::function<void(Tela &)> acao)
    {
        // Tells "the dialog was cancelled" from "the dialog was not shown", which could both end
        // in false.
        bool rodou = false;
        // Registered before Rescisao::executar, since that call stays inside the dialog until the
        // action closes it. The captured locals remain alive for that whole time.
        quandoModal(kTitulo, [&](QWidget *w) {
            rodou = true;
            Tela t(w);
            // A failed check in a callback returns from that lambda, not from the test slot, so
            // the lines after the dialog closes still run and may report more failures.
            QVERIFY(t.completa());
            acao(t);
        });
        // The result seen by the tests is true when the contract was closed, with or without a
        // settlement, and false after Cancelar.
        const bool r = Rescisao::executar(nullptr, kContrato);
        if (!rodou)
            qWarning("o diálogo não apareceu");
        return r;
    }

private Q_SLOTS:
    // QDesktopServices keeps a raw pointer to the handler, so cleanupTestCase removes it before
    // the test object and its visualizador go away.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        // A data-driven test passes here once per row, so both rows of abrePreenchido can insert
        // the same ids without a clash.
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        visualizador.abertos.clear();
    }
    void cleanup() { banco.reset(); }

    // O diálogo abre preenchido: hoje, vencimento em 5 dias, 3 aluguéis, a caução como crédito
    void abrePreenchido_data()
    {
        // Column names and types must match the QFETCH lines in abrePreenchido, because Qt Test
        // looks them up by text at run time.
        QTest::addColumn<QString>("garantia");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("caução") << "caucao" << QStringList{"Devolução da caução|Crédito|R$ 2.000,00"};
        QTest::newRow("fiador") << "fiador" << QStringList();
    }
    void abrePreenchido()
    {
        QFETCH(QString, garantia);
        QFETCH(QStringList, linhas);
        montar(garantia);
        const bool r = executar([&](Tela &t) {
            QCOMPARE(t.w->windowTitle(), kTitulo);
            QCOMPARE(t.saida->date(), QDate::currentDate());
            // With no exit date chosen yet, the due date is already five days after the exit date,
            // the same distance that recalcula sees after changing it.
            QCOMPARE(t.vencimento->date(), QDate::currentDate().addDays(5));
            QCOMPARE(t.saida->displayFormat(), QStringLiteral("dd/MM/yyyy"));
            QCOMPARE(t.multa->value(), 3.0);
            QCOMPARE(t.multa->suffix(), QStringLiteral(" aluguéis"));
            QVERIFY(!t.dispensar->isChecked());
            QCOMPARE(t.linhas(), linhas);
            QCOMPARE(t.tabela->columnCount(), 3);
            QCOMPARE(t.tabela->horizontalHeaderItem(1)->text(), QStringLiteral("É"));
            // O contrato e os locatários (o nome escapado, sem o documento)
            const QList<QLabel *> rotulos = t.w->findChildren<QLabel *>();
            // The heading is searched among all labels by its text. startsWith leaves whatever
            // follows the line break free, while the escaped "&lt;Lima&gt;" proves that the name
            // is not taken as a tag.
            bool achou = false;
            for (QLabel *l : rotulos)
                if (l->text().startsWith(QStringLiteral("Encerrar o contrato de <b>")
                                         + ModelosDocumento::escaparHtml(Imoveis::descricao(3))
                                         + QStringLiteral("</b> com <b>Bruno &lt;Lima&gt;; Ana Souza</b>.<br>")))
                    achou = true;
            QVERIFY(achou);
            for (const QString &b : {QStringLiteral("Encerrar com o acerto"), QStringLiteral("Só encerrar"),
                                     QStringLiteral("Cancelar"), QStringLiteral("Acrescentar"), QStringLiteral("Remover")})
                QVERIFY2(botao(t.w, b), qPrintable(b));
            clicar(botao(t.w, QStringLiteral("Cancelar")));
        });
        // Cancelar não encerra nada
        QVERIFY(!r);
        // Contract and rent must read exactly as montar left them: opening the dialog and letting
        // it calculate writes nothing.
        QCOMPARE(contrato(), QStringLiteral("ativo|"));
        QCOMPARE(lancamentos(), QStringLiteral("aluguel:aberto:1000.00"));
    }

    // As datas e a multa recalculam; o vencimento sozinho não
    void recalcula()
    {
        montar(QStringLiteral("caucao"));
        executar([](Tela &t) {
            // Changing the exit date drives the rest: the due date moves to 15/06, five days
            // later, and rent, fine and summary are worked out again.
            t.saida->setDate(QDate(2024, 6, 10));
            QCOMPARE(t.vencimento->date(), QDate(2024, 6, 15));
            // Ten days of a 30-day month: 1000 × 10 / 30 = 333.33.
            QCOMPARE(t.proporcional->text(), QStringLiteral("R$ 333,33"));
            QCOMPARE(t.textoAluguel->text(),
                     QStringLiteral("Aluguel de 06/2024: R$ 1.000,00 por 10 de 30 dias = R$ 333,33.<br>O aluguel de 06/2024 "
                                    "ainda não foi lançado: será lançado com o valor proporcional."));
            // Thirty months from 15/01/2023 end on 14/07/2025, which is 912 days counting both
            // ends; from 10/06/2024 to that end there are 399.
            QCOMPARE(t.textoMulta->text(), QStringLiteral("O prazo vai até 14/07/2025: faltam 399 de 912 dias. Multa = "
                                                          "aluguel × multa do contrato × 399 / 912."));
            // 1000 × 3 × 399 / 912 = 1312.50, with the three rents the dialog proposes by default.
            QCOMPARE(t.valorMulta->text(), QStringLiteral("R$ 1.312,50"));
            // Debits are 333.33 + 1312.50 = 1645.83. The deposit of 2000.00 exceeds them by
            // 354.17, so the balance is in the tenant's favour.
            QCOMPARE(t.resumo->text(),
                     QStringLiteral("<b>Resumo</b><br>Débitos: <b>R$ 1.645,83</b> · Créditos: <b>R$ 2.000,00</b><br><b>Saldo "
                                    "a devolver ao inquilino: R$ 354,17</b><br><span style='color:gray'>Serão cancelados "
                                    "(depois da saída): Aluguel 07/2024</span>"));

            // Two rents in place of three: 1000 × 2 × 399 / 912 = 875.00.
            t.multa->setValue(2);
            QCOMPARE(t.valorMulta->text(), QStringLiteral("R$ 875,00"));

            // O proporcional digitado vale até a próxima mudança da data, da multa ou da dispensa
            t.proporcional->definirValor(500);
            QVERIFY(t.resumo->text().contains(QStringLiteral("Débitos: <b>R$ 1.375,00</b>")));
            // The link between the dates goes one way: the exit date moves the due date, but a due
            // date set by hand leaves the exit date and the typed rent alone.
            t.vencimento->setDate(QDate(2024, 6, 30));
            QCOMPARE(t.proporcional->text(), QStringLiteral("R$ 500,00"));
            QCOMPARE(t.saida->date(), QDate(2024, 6, 10));
            // The waiver recalculates, so the typed 500.00 gives way to 333.33 and the fine drops
            // to zero. Its fields are locked while the checkbox stays enabled to undo it, and the
            // due date of 30/06 is kept.
            t.dispensar->setChecked(true);
            QCOMPARE(t.proporcional->text(), QStringLiteral("R$ 333,33"));
            QCOMPARE(t.valorMulta->text(), QStringLiteral("R$ 0,00"));
            QVERIFY(!t.multa->isEnabled());
            QVERIFY(!t.valorMulta->isEnabled());
            QVERIFY(t.dispensar->isEnabled());
            QCOMPARE(t.vencimento->date(), QDate(2024, 6, 30));

            // Depois do fim do prazo, nada de multa
            t.dispensar->setChecked(false);
            t.saida->setDate(QDate(2025, 7, 20));
            QCOMPARE(t.textoMulta->text(), QStringLiteral("O prazo terminou em 14/07/2025: não há multa por sair antes."));
            QVERIFY(!t.dispensar->isEnabled());
            QVERIFY(!t.multa->isEnabled());

            // Uma linha nova e a troca de débito para crédito mudam o resumo
            clicar(botao(t.w, QStringLiteral("Acrescentar")));
            // Row 0 is still the deposit, so the new line lands at index 1 and becomes the current
            // one, ready to be filled in.
            QCOMPARE(t.tabela->rowCount(), 2);
            QCOMPARE(t.tabela->currentRow(), 1);
            t.tabela->item(1, 0)->setText(QStringLiteral("Pintura"));
            qobject_cast<CampoValor *>(t.tabela->cellWidget(1, 2))->definirValor(100);
            const QString antes = t.resumo->text();
            // Index 1 of the combo is the credit. The new line starts as a debit, and after the
            // switch its 100.00 joins the deposit: 2000.00 + 100.00 = 2100.00.
            qobject_cast<QComboBox *>(t.tabela->cellWidget(1, 1))->setCurrentIndex(1);
            QVERIFY(t.resumo->text() != antes);
            QVERIFY2(t.resumo->text().contains(QStringLiteral("Créditos: <b>R$ 2.100,00</b>")), qPrintable(t.resumo->text()));
            // Remover works on the current line, so the test points at row 1 explicitly; the
            // credits going back to 2000.00 show that the deposit was not the one removed.
            t.tabela->setCurrentCell(1, 0);
            clicar(botao(t.w, QStringLiteral("Remover")));
            QCOMPARE(t.tabela->rowCount(), 1);
            QVERIFY(t.resumo->text().contains(QStringLiteral("Créditos: <b>R$ 2.000,00</b>")));
            clicar(botao(t.w, QStringLiteral("Cancelar")));
        });
        QCOMPARE(contrato(), QStringLiteral("ativo|"));
    }

    void semPrazo()
    {
        // A term of 0 means there is no end date to count from. The waiver is locked along with
        // both fine fields, since there is nothing to waive.
        montar(QStringLiteral("fiador"), 0);
        executar([](Tela &t) {
            QCOMPARE(t.textoMulta->text(), QStringLiteral("O contrato não tem prazo definido: sem multa por prazo."));
            QVERIFY(!t.dispensar->isEnabled());
            QVERIFY(!t.multa->isEnabled());
            QVERIFY(!t.valorMulta->isEnabled());
            clicar(botao(t.w, QStringLiteral("Cancelar")));
        });
    }

    // "Só encerrar": "Não" deixa tudo como está e o diálogo aberto; "Sim" encerra sem lançar nada
    void soEncerrar()
    {
        montar(QStringLiteral("caucao"));
        const bool r = executar([](Tela &t) {
            t.saida->setDate(QDate(2024, 6, 10));
            CaixaLida lida;
            // The answer is prepared before the click, which comes back after the box has been
            // closed; lida then holds the title and text to compare.
            responderCaixa(QStringLiteral("No"), &lida);
            clicar(botao(t.w, QStringLiteral("Só encerrar")));
            QCOMPARE(lida.titulo, QStringLiteral("Só encerrar"));
            QCOMPARE(lida.texto, QStringLiteral("Encerrar o contrato em 10/06/2024 sem lançar nenhum acerto?\n\nAs "
                                                "cobranças já lançadas ficam como estão."));
            // After "No" the same dialog must still be open, because the second attempt below uses
            // its widgets again.
            QVERIFY(t.w->isVisible());
            QCOMPARE(contrato(), QStringLiteral("ativo|"));
            responderCaixa(QStringLiteral("Yes"));
            clicar(botao(t.w, QStringLiteral("Só encerrar")));
        });
        QVERIFY(r);
        QCOMPARE(contrato(), QStringLiteral("encerrado|2024-06-10"));
        // The July rent stays open even though the contract ended in June: this path leaves
        // existing charges alone, unlike the settlement, which cancels them.
        QCOMPARE(lancamentos(), QStringLiteral("aluguel:aberto:1000.00"));
        QVERIFY(visualizador.abertos.isEmpty());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }

    // "Encerrar com o acerto": pergunta com o que vai acontecer, lança, encerra, guarda e abre o termo
    void encerrarComOAcerto()
    {
        // Tried first so that an environment unable to make a PDF fails here with its own message,
        // and not later through a term that lacks its text.
        if (ModelosDocumento::gerarPdf(QStringLiteral("<p>x</p>")).isEmpty())
            QFAIL("o motor não fez PDF neste ambiente");
        montar(QStringLiteral("caucao"));
        CaixaLida pergunta;
        const bool r = executar([&](Tela &t) {
            t.saida->setDate(QDate(2024, 6, 10));
            clicar(botao(t.w, QStringLiteral("Acrescentar")));
            // Row 1 now has a value but no description, which is the case the first attempt must
            // refuse before anything is written.
            qobject_cast<CampoValor *>(t.tabela->cellWidget(1, 2))->definirValor(450);
            // Com valor e sem descrição não passa
            CaixaLida recusa;
            responderCaixa(QStringLiteral("OK"), &recusa);
            clicar(botao(t.w, QStringLiteral("Encerrar com o acerto")));
            QCOMPARE(recusa.texto, QStringLiteral("Escreva a descrição de cada débito ou crédito."));
            QVERIFY(t.w->isVisible());
            QCOMPARE(contrato(), QStringLiteral("ativo|"));

            // The outer spaces must be gone in the stored description, and the ampersand must
            // survive both the table and the HTML from which the term is made.
            t.tabela->item(1, 0)->setText(QStringLiteral("  Pintura & massa  "));
            quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                // Title and text are copied before the click, because the click on Yes ends the
                // box.
                pergunta = {caixa->windowTitle(), caixa->text(), true};
                caixa->button(QMessageBox::Yes)->click();
            });
            clicar(botao(t.w, QStringLiteral("Encerrar com o acerto")));
        });
        QVERIFY(r);
        QCOMPARE(pergunta.titulo, QStringLiteral("Encerrar com o acerto"));
        // Debits are 333.33 + 1312.50 + 450.00 = 2095.83 against a credit of 2000.00, which leaves
        // 95.83 to pay. The credit is smaller than the debts, so it is used up in full.
        QCOMPARE(pergunta.texto,
                 QStringLiteral("Confirma?\n\n• o contrato é encerrado em 10/06/2024;\n• o aluguel do mês da saída fica em "
                                "R$ 333,33;\n• é lançada a multa rescisória de R$ 1.312,50;\n• são lançados 1 outro(s) "
                                "débito(s);\n• são cancelada(s) 1 cobrança(s) de depois da saída;\n• os créditos (R$ "
                                "2.000,00) quitam R$ 2.000,00 das cobranças em aberto até a saída, das mais antigas às mais "
                                "novas;\n• o termo de rescisão (PDF) fica em Documentos.\n\nSaldo a pagar pelo inquilino: R$ 95,83"));
        QCOMPARE(contrato(), QStringLiteral("encerrado|2024-06-10"));
        // A caução quita o aluguel, a multa e parte da pintura: fica em aberto o saldo do termo
        QCOMPARE(lancamentos(), QStringLiteral("aluguel:cancelado:1000.00 aluguel:pago:333.33 multa:pago:1312.50 "
                                               "extra:pago:354.17 extra:aberto:95.83"));
        // The split shows in the descriptions too: the open part is a row of its own, marked
        // "(restante)". Both come without the typed outer spaces.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(descricao, '|') FROM (SELECT descricao FROM lancamentos "
                                                  "WHERE tipo = 'extra' ORDER BY id)"))
                     .toString(),
                 QStringLiteral("Pintura & massa|Pintura & massa (restante)"));
        // O termo: guardado sob o contrato e aberto pelo visualizador (de mentira)
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' "
                                                   "AND id_registro = 7 AND nome_arquivo = 'Rescisao contrato 7 - Bruno Lima.pdf'")),
                 1);
        QCOMPARE(visualizador.abertos.size(), 1);
        // No WHERE is needed, since the database is new and this closing stores the one document
        // in it.
        const QString texto =
            textoDoPdf(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos")).toByteArray());
        // The parts are looked for one by one, so their order in the term is free. Here the name
        // reads "<Lima>" again, as the escaping belongs to the HTML and not to the text, and 15/06
        // is the exit date plus five days.
        for (const QString &parte :
             {QStringLiteral("Termo de rescisão e acerto de contas"), QStringLiteral("Bruno <Lima>; Ana Souza (111.222.333-44)"),
              QStringLiteral("Entrega das chaves: 10/06/2024"), QStringLiteral("R$ 1.312,50"), QStringLiteral("Pintura & massa"),
              QStringLiteral("Devolução da caução"), QStringLiteral("A pagar pelo(a) locatário(a): R$ 95,83, até 15/06/2024."),
              QStringLiteral("10 de junho de 2024.")})
            QVERIFY2(texto.contains(parte), qPrintable(parte + QStringLiteral("\n\n") + texto));
    }

    // O banco recusa o acerto: nada muda, a razão é dita e o diálogo fica aberto
    void gravacaoQueFalha()
    {
        montar(QStringLiteral("caucao"));
        // The trigger refuses just the fine, so the other writes of the settlement could succeed.
        // Finding contract and charges unchanged below proves that none of them remains.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON lancamentos WHEN NEW.tipo = 'multa' "
                                        "BEGIN SELECT RAISE(ABORT, 'multa recusada'); END"));
        const bool r = executar([](Tela &t) {
            t.saida->setDate(QDate(2024, 6, 10));
            CaixaLida aviso;
            // Two boxes follow one another: the confirmation, then the failure notice. The answer
            // to the second is prepared before Yes is clicked, because that click sets off the
            // write that fails.
            quandoModal<QMessageBox>([&aviso](QMessageBox *caixa) {
                responderCaixa(QStringLiteral("OK"), &aviso);
                caixa->button(QMessageBox::Yes)->click();
            });
            clicar(botao(t.w, QStringLiteral("Encerrar com o acerto")));
            QCOMPARE(aviso.titulo, QStringLiteral("Rescisão"));
            QVERIFY2(aviso.texto.startsWith(QStringLiteral("Não foi possível gravar o acerto (nada foi mudado):\n")),
                     qPrintable(aviso.texto));
            // The trigger's own message has to reach the user, so the database error is passed on
            // and not swapped for a general phrase.
            QVERIFY(aviso.texto.contains(QStringLiteral("multa recusada")));
            QVERIFY(t.w->isVisible());
            clicar(botao(t.w, QStringLiteral("Cancelar")));
        });
        QVERIFY(!r);
        QCOMPARE(contrato(), QStringLiteral("ativo|"));
        QCOMPARE(lancamentos(), QStringLiteral("aluguel:aberto:1000.00"));
        QVERIFY(visualizador.abertos.isEmpty());
    }

    // O aluguel do mês da saída foi recebido em outro computador com o diálogo aberto: a gravação recusa, diz
    // para conferir, o diálogo mostra o acerto refeito e a confirmação seguinte grava sem mexer no recebido
    void aluguelRecebidoEnquantoIsso()
    {
        // Without a guarantee there is no credit line, so the settlement below comes down to the
        // rent alone.
        montar(QString());
        // Unlike the other tests, the rent for the month of the exit is already charged and open,
        // so the dialog would adjust it instead of creating one.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "descricao, valor, vencimento, situacao) VALUES (2, '2024-06', 12, 3, ?, 'aluguel', "
                                        "'Aluguel 06/2024', 1000, '2024-06-10', 'aberto')"),
                         {kContrato});
        const bool r = executar([](Tela &t) {
            t.saida->setDate(QDate(2024, 6, 10));
            t.dispensar->setChecked(true);
            QVERIFY(t.textoAluguel->text().contains(QStringLiteral("já está lançado")));
            // Written straight to the database while the dialog still holds what it read before.
            // The rent it believes open is now paid, which makes its calculation out of date.
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'pago', valor_pago = 1000, pago_em = "
                                                    "'2024-06-08' WHERE id = 2")));
            CaixaLida aviso;
            quandoModal<QMessageBox>([&aviso](QMessageBox *caixa) {
                responderCaixa(QStringLiteral("OK"), &aviso);
                caixa->button(QMessageBox::Yes)->click();
            });
            clicar(botao(t.w, QStringLiteral("Encerrar com o acerto")));
            QVERIFY(aviso.apareceu);
            QVERIFY2(aviso.texto.contains(QStringLiteral("calcule o acerto de novo")), qPrintable(aviso.texto));
            QVERIFY(t.w->isVisible());
            QCOMPARE(contrato(), QStringLiteral("ativo|"));
            // The refusal also made the dialog read the charges again: its text goes from "já está
            // lançado" to "já foi pago" without any field being touched.
            QVERIFY2(t.textoAluguel->text().contains(QStringLiteral("já foi pago")), qPrintable(t.textoAluguel->text()));
            // The second try needs one answer, the confirmation, as the figures on screen now
            // agree with the database.
            quandoModal<QMessageBox>([](QMessageBox *caixa) { caixa->button(QMessageBox::Yes)->click(); });
            clicar(botao(t.w, QStringLiteral("Encerrar com o acerto")));
        });
        QVERIFY(r);
        QCOMPARE(contrato(), QStringLiteral("encerrado|2024-06-10"));
        // Os 20 dias pagos e não usados voltam no aluguel negativo do mês
        QCOMPARE(lancamentos(), QStringLiteral("aluguel:cancelado:1000.00 aluguel:pago:1000.00 aluguel:pago:-666.67"));
    }
};

// Makes the application object that widgets need and runs the private slots. The .moc include
// after it is required because the Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TstRescisaoDialog)
#include "tst_rescisaodialog.moc"
