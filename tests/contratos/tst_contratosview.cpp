/*
 * Drives the contract form through its own widgets against a test database and compares what the
 * screen shows with the rows that were stored. Each test opens a database, registers the same
 * people and property, and then builds the view, usually saving a first contract through the form
 * before the behaviour under test. Widgets are found by object name or button text, so those names
 * and texts are part of what the tests depend on. Message boxes and dialogs block the call that
 * opens them, so the answer has to be arranged before the action that triggers them.
 */
#include "comuns/CampoValor.h"
#include "contratos/ContratosView.h"
#include "contratos/Reajustes.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Interacao;

namespace {

// Enquanto vive, responde "No" a toda caixa de mensagem que aparecer e guarda o texto dela
// (para conferir que nenhuma pergunta aparece; sem prazo a esperar)
class SemCaixa
{
public:
    // The timer fires inside the event loop that a blocking box runs, which is how a box gets
    // closed while the call that opened it is still waiting. The connection ends with the timer,
    // which is a member, so the captured pointer does not outlive the object.
    SemCaixa()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Other modal dialogs fail the cast and stay open, so the property picker can be used
            // while one of these objects is alive.
            if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The text is kept before closing. Tests that expect silence compare this list
                // with an empty one at the end.
                vistas << caixa->text();
                caixa->reject();
            }
        });
        m_timer.start(20);
    }
    QStringList vistas;

private:
    QTimer m_timer;
};

} // namespace

// A ficha do contrato de verdade, fora da tela: novo com os padrões, trava, "Salvar" pela fotografia,
// a pergunta de saída, encerrar/reabrir, excluir e as mensagens da conferência.
class TstContratosView : public QObject
{
    Q_OBJECT

private:
    template <typename T>
    static T *campo(QWidget *raiz, const char *nome)
    {
        // The search is by type and name together, so a widget with the right name but another
        // class also counts as not found.
        T *w = raiz->findChild<T *>(QString::fromLatin1(nome));
        // Aborts the whole test program, which is why callers use the result without checking for
        // null.
        if (!w)
            qFatal("campo %s não achado", nome);
        return w;
    }
    static void cadastro()
    {
        // The tests use these ids as literals: 11 is the usual tenant, 13 serves as guarantor and
        // broker, and 5 is the property. A BancoTeste has to be open before this runs.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (11, 'Ana'), (12, 'Bia'), (13, 'Caio')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (5, 'Casa 5')"));
    }
    // Um contrato novo preenchido pela ficha e gravado; devolve o id
    static int gravarUm(ContratosView &v)
    {
        // Fills in just what the validation demands: property, tenant and rent. It clicks the real
        // button instead of calling salvar(), so the button's state and its connection are
        // exercised too. A new contract has id 0 until it is stored, hence the callers' check for
        // an id above 0.
        v.comecarNovo();
        v.definirImovel(5);
        v.incluirLocatario(11);
        // The digits are typed as cents: 150000 becomes R$ 1.500,00.
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("150000"));
        clicar(botao(&v, QStringLiteral("Salvar")));
        return v.idContrato();
    }
    static QPushButton *btn(QWidget *v, const char *texto)
    {
        // The cast is not checked at run time, so the text must belong to a QPushButton. The
        // literal is read as UTF-8 because some button texts have accents.
        return static_cast<QPushButton *>(botao(v, QString::fromUtf8(texto)));
    }
    // As quatro colunas visíveis de uma linha das cobranças
    static QStringList linhaDaCobranca(QWidget *v, int r)
    {
        auto *t = campo<QTableWidget>(v, "tabelaEncargos");
        QStringList textos;
        // A missing cell becomes an empty text, so a half-filled row shows up as a failed
        // comparison and not as a crash.
        for (int c = 0; c < 4; ++c)
            textos << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return textos;
    }
    // Preenche o diálogo da cobrança que a ação vai abrir e confirma com "OK"
    static bool cobrancaPeloDialogo(const QString &titulo, const std::function<void(QWidget *)> &preencher,
                                    const std::function<void()> &abrir)
    {
        // The handler is registered first because abrir() does not return until the dialog closes.
        // It fills in the fields and presses OK from inside that call. The result stays false when
        // no dialog with that title appeared, so a filling function that never ran cannot pass
        // unnoticed.
        bool abriu = false;
        quandoModal(titulo, [&](QWidget *d) {
            abriu = true;
            preencher(d);
            clicar(botao(d, QStringLiteral("OK")));
        });
        abrir();
        return abriu;
    }
    static QString cobrancaGravada()
    {
        // Joins the row into one text, such as 7|iptu|120.00|2027-03|10|1, so one comparison
        // covers it. The fixed two decimals avoid 120 against 120.0, and a NULL in any column
        // would make the whole text NULL. It is meant for a table with a single charge.
        return BancoTeste::valor(QStringLiteral("SELECT id || '|' || tipo || '|' || printf('%.2f', valor) || '|' || inicio || '|' "
                                                "|| parcelas || '|' || repassar FROM contrato_encargos"))
            .toString();
    }
    // Escolhe o imóvel pelo botão "Escolher...": acha a linha com o texto no escolhedor e clica "Escolher";
    // antes de fechar o escolhedor roda depois (para esperar a pergunta que vem em seguida)
    static bool escolherImovelPeloDialogo(QWidget *v, const QString &texto, const std::function<void()> &depois)
    {
        // Set by the handler while the click at the end is still blocked in the dialog, and
        // therefore ready to be returned afterwards.
        bool achou = false;
        quandoModal(QStringLiteral("Escolher o imóvel do contrato"), [&](QWidget *d) {
            auto *tabela = d->findChild<QTableView *>();
            auto *m = tabela ? tabela->model() : nullptr;
            // Any column may match and part of the text is enough; the first matching row wins.
            // The inner break leaves only the columns, and the test on achou stops the rows.
            // Without a table or model the loop does not run.
            for (int r = 0; m && r < m->rowCount() && !achou; ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString().contains(texto)) {
                        tabela->selectRow(r);
                        achou = true;
                        break;
                    }
            // Must come before the click: choosing the property may open a question at once, and
            // by then its answer has to be waiting.
            depois();
            // When nothing matched, the dialog is cancelled. Leaving it open would keep the test
            // stuck in the click below.
            clicar(botao(d, achou ? QStringLiteral("Escolher") : QStringLiteral("Cancelar")));
        });
        clicar(btn(v, "Escolher..."));
        return achou;
    }
    // Abre a janela modal que aparecer (nenhuma é esperada) e diz se ela veio
    static bool abriuAlgumaJanela(const std::function<void()> &acao)
    {
        bool abriu = false;
        // With a delay of 0 the check waits for the next turn of an event loop. If the action
        // opens a dialog, that turn happens inside the dialog, which is noted and closed.
        QTimer::singleShot(0, qApp, [&abriu] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                abriu = true;
                d->reject();
            }
        });
        acao();
        // When no dialog opened, the pending check is still queued. Running it here matters
        // because it writes to a local variable that disappears when the function returns.
        QApplication::processEvents();
        return abriu;
    }

private slots:
    // The expected texts are in Brazilian form, such as R$ 0,62, so the locale is set once, before
    // any test builds a view.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void novoContratoComOsPadroes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        // isVisible() is false for a child whose window is not shown. Without this call the checks
        // for hidden buttons would pass for the wrong reason.
        v.show();
        QVERIFY(!btn(&v, "Salvar")->isVisible());
        QVERIFY(btn(&v, "Novo contrato")->isEnabled());
        v.comecarNovo();
        const QDate hoje = QDate::currentDate();
        // The first day of next month. On 15 March it gives 1 April, and in December addMonths()
        // moves on to January of the next year.
        const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
        QCOMPARE(campo<QDateEdit>(&v, "inicio")->date(), inicio);
        QCOMPARE(campo<QComboBox>(&v, "mes")->currentData().toInt(), inicio.month());
        QCOMPARE(campo<QSpinBox>(&v, "prazo")->value(), 30);
        // The end is the day before the term is complete: 30 months from 01/02/2027 reach
        // 01/08/2029, so the label says 31/07/2029.
        QCOMPARE(campo<QLabel>(&v, "fim")->text(),
                 QStringLiteral("termina em ") + inicio.addMonths(30).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(campo<QSpinBox>(&v, "dia")->value(), 10);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "multa")->value(), 10.0);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "juros")->value(), 1.0);
        QCOMPARE(campo<QDoubleSpinBox>(&v, "taxaAdm")->value(), 10.0);
        QCOMPARE(campo<QComboBox>(&v, "indice")->currentData().toString(), QStringLiteral("IGP-M"));
        // An empty code in the combo's data stands for a contract without guarantee.
        QCOMPARE(campo<QComboBox>(&v, "garantia")->currentData().toString(), QString());
        QCOMPARE(campo<QLabel>(&v, "imovel")->text(), QStringLiteral("(escolha o imóvel)"));
        QCOMPARE(campo<QLabel>(&v, "corretor")->text(), QStringLiteral("(nenhum)"));
        QCOMPARE(v.tituloDaFicha(), QStringLiteral("Novo contrato"));
        QVERIFY(v.emEdicao());
        QCOMPARE(v.idContrato(), 0);
        // "Salvar" acende de uma vez no contrato novo; "Novo contrato" apaga enquanto se edita
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        QVERIFY(btn(&v, "Cancelar")->isVisible());
        QVERIFY(!btn(&v, "Alterar")->isVisible());
        QVERIFY(!btn(&v, "Novo contrato")->isEnabled());
        QVERIFY(!btn(&v, "Documento...")->isEnabled());
        QVERIFY(btn(&v, "Incluir cobrança...")->isEnabled());
        QVERIFY(!btn(&v, "Retirar")->isEnabled());

        // A intermediação segue o aluguel até ser digitada à mão
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("150000"));
        // The rent typed above reaches the brokerage fee without touching that field. The cast
        // gives both sides of the comparison the same type.
        QCOMPARE(campo<CampoValor>(&v, "intermediacao")->centavos(), qint64(150000));
        digitar(campo<CampoValor>(&v, "intermediacao"), QStringLiteral("9"));
        // The value is read back instead of being assumed, since what counts is that it stays put
        // when the rent changes, not what the keystroke produced.
        const qint64 digitada = campo<CampoValor>(&v, "intermediacao")->centavos();
        digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("0"));
        QCOMPARE(campo<CampoValor>(&v, "intermediacao")->centavos(), digitada);

        // O primeiro fiador com "Sem garantia" muda a garantia para "Fiador"
        QVERIFY(v.incluirFiador(13));
        QCOMPARE(campo<QComboBox>(&v, "garantia")->currentData().toString(), QStringLiteral("fiador"));

        // "Cancelar" num contrato novo esvazia a ficha
        clicar(btn(&v, "Cancelar"));
        QVERIFY(!v.emEdicao());
        QVERIFY(!btn(&v, "Salvar")->isVisible());
        // The whole filling, recalculating and cancelling happened in the form alone; no row was
        // written.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
    }

    // An empty foco means that the case makes no claim about the cursor. For the others it is the
    // object name of the field that must receive it.
    void conferenciaRecusaComOCampoNomeado_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem imovel") << "sem imovel" << "Escolha o imóvel do contrato." << "";
        QTest::newRow("sem locatario") << "sem locatario" << "Adicione pelo menos um locatário (quem aluga)." << "";
        QTest::newRow("aluguel zero") << "aluguel zero" << "Preencha o valor do aluguel." << "aluguel";
        QTest::newRow("fiador sem fiador") << "fiador sem fiador" << "A garantia é \"Fiador\": adicione o fiador." << "";
        // The two dates in this message are the ones that the test body sets for the "validade"
        // case, so they must be changed together.
        QTest::newRow("validade antes do inicio")
            << "validade" << "A garantia vale até 15/01/2027, antes do início do contrato (01/02/2027): confira a data em \"Válida até:\"."
            << "garantiaVence";
    }
    void conferenciaRecusaComOCampoNomeado()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        v.comecarNovo();
        // Each case leaves out or spoils one single thing and fills in the rest. "aluguel zero",
        // for instance, has property and tenant, so the message about the rent can only come from
        // the rent check.
        if (caso != QLatin1String("sem imovel"))
            v.definirImovel(5);
        if (caso != QLatin1String("sem locatario"))
            v.incluirLocatario(11);
        if (caso != QLatin1String("aluguel zero"))
            digitar(campo<CampoValor>(&v, "aluguel"), QStringLiteral("120000"));
        auto *garantia = campo<QComboBox>(&v, "garantia");
        if (caso == QLatin1String("fiador sem fiador"))
            garantia->setCurrentIndex(garantia->findData(QStringLiteral("fiador")));
        // The guarantee ends on 15/01/2027, 17 days before the start on 01/02/2027. "seguro" is
        // chosen because it is a type that has a validity date.
        if (caso == QLatin1String("validade")) {
            campo<QDateEdit>(&v, "inicio")->setDate(QDate(2027, 2, 1));
            garantia->setCurrentIndex(garantia->findData(QStringLiteral("seguro")));
            campo<QDateEdit>(&v, "garantiaVence")->setDate(QDate(2027, 1, 15));
        }
        CaixaLida lida;
        // Arranged before salvar(), which does not return until its message has been answered.
        responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
        QCOMPARE(lida.texto, mensagem);
        // Asks the view which child holds its focus, which does not depend on the test window
        // being the active one on the desktop.
        if (!foco.isEmpty())
            QCOMPARE(v.focusWidget(), v.findChild<QWidget *>(foco));
        // A refused save keeps the form open for editing, so the user can correct the field
        // without losing what was typed.
        QVERIFY(v.emEdicao());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
    }

    // Contratos antigos (ou vindos da rede e de importações) guardam o mês do reajuste 0, que quer dizer o mês do
    // início: a ficha mostra esse mês e a gravação não tira o contrato do seu aniversário
    void mesDoReajusteZeroEhOMesDoInicio_data()
    {
        // Both cases start from month 0 and must show September. The second has no index stored
        // and picks one in the form, which must not bring in another month.
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("IGP-M") << "IGP-M" << "em setembro";
        QTest::newRow("sem reajuste, depois IPCA") << "nenhum" << "em setembro";
    }
    void mesDoReajusteZeroEhOMesDoInicio()
    {
        QFETCH(QString, indice);
        QFETCH(QString, mostrado);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        // Written straight into the table to get the stored 0. The start on 2019-09-15 with 30
        // months gives the end 2022-03-14, and the contract is still active after that date.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel, "
                                                "dia_vencimento, indice_reajuste, mes_reajuste, situacao) VALUES (7, 5, "
                                                "'2019-09-15', '2022-03-14', 30, 1500, 10, ?, 0, 'ativo')"),
                                 {indice}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (7, 11, "
                                                "'locatario')")));
        ContratosView v;
        v.show();
        v.abrirContrato(7, true);
        QVERIFY(v.emEdicao());
        auto *mes = campo<QComboBox>(&v, "mes");
        auto *indices = campo<QComboBox>(&v, "indice");
        if (indice == QLatin1String("nenhum"))
            indices->setCurrentIndex(indices->findData(QStringLiteral("IPCA")));
        QCOMPARE(mes->currentText(), mostrado);
        // Saving needs a change, and the due day has nothing to do with the adjustment month.
        campo<QSpinBox>(&v, "dia")->setValue(15);
        // Created right before saving, so that any box that appears is closed and recorded. A
        // question about the month would make the next checks fail instead of blocking the test.
        SemCaixa caixas;
        QVERIFY(v.salvar());
        QVERIFY(caixas.vistas.isEmpty());
        const int guardado = BancoTeste::valor(QStringLiteral("SELECT mes_reajuste FROM contratos WHERE id = 7")).toInt();
        // Either form is accepted, because 0 stands for the month of the start and the start is in
        // September, month 9. Any other number would move the anniversary.
        QVERIFY2(guardado == 0 || guardado == 9, qPrintable(QString::number(guardado)));
        // O aniversário continua em setembro: o reajuste o acha lá, e não em janeiro
        bool emSetembro = false, emJaneiro = false;
        // The stored number is not enough: the adjustment list has to agree. The contract must be
        // in the list for September 2025 and absent from January's.
        for (const Reajustes::Item &i : Reajustes::doMes(QDate(2025, 9, 1)))
            emSetembro = emSetembro || i.idContrato == 7;
        for (const Reajustes::Item &i : Reajustes::doMes(QDate(2025, 1, 1)))
            emJaneiro = emJaneiro || i.idContrato == 7;
        QVERIFY(emSetembro);
        QVERIFY(!emJaneiro);
        // Reaberto, mostra o mesmo mês
        v.abrirContrato(7, false);
        QCOMPARE(mes->currentText(), QStringLiteral("em setembro"));
    }

    // O início vazio (gravado pela rede ou por uma importação) aparece vazio, não como 14/09/1752, e a gravação
    // pede a data em vez de gravar uma inventada
    void inicioVazioPedeAData()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        // Start and end are both empty here, and the adjustment month is 0, so the form has no
        // date from which to derive either the month or the end.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel, "
                                                "dia_vencimento, indice_reajuste, mes_reajuste, situacao) VALUES (8, 5, '', '', "
                                                "12, 1200, 10, 'IGP-M', 0, 'ativo')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (8, 11, "
                                                "'locatario')")));
        ContratosView v;
        v.show();
        v.abrirContrato(8, true);
        QVERIFY(v.emEdicao());
        auto *inicio = campo<QDateEdit>(&v, "inicio");
        // Spaces are tolerated, since a date field may show a blank in place of a date.
        QVERIFY2(inicio->text().trimmed().isEmpty(), qPrintable(inicio->text()));
        // The end is worked out from the start, so the label must not contain anything shaped like
        // dd/MM/yyyy while the start is empty.
        QVERIFY2(!QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4}")).match(campo<QLabel>(&v, "fim")->text()).hasMatch(),
                 qPrintable(campo<QLabel>(&v, "fim")->text()));
        // Gives the save something to write. The check on dia_vencimento further down proves that
        // this 12 was not stored when the date was refused.
        campo<QSpinBox>(&v, "dia")->setValue(12);
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        QVERIFY(!v.salvar());
        QVERIFY(lida.apareceu);
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Preencha a data de início")), qPrintable(lida.texto));
        // The cast is there because both sides of the comparison need the same pointer type.
        QCOMPARE(v.focusWidget(), static_cast<QWidget *>(inicio));
        // A null QString equals an empty one, so this passes for the untouched empty text and
        // fails for any date made up by the form.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT inicio FROM contratos WHERE id = 8")).toString(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT dia_vencimento FROM contratos WHERE id = 8")).toInt(), 10);

        // Com a data preenchida grava, e o mês do reajuste (0, o do início) acompanha a data escolhida
        inicio->setDate(QDate(2024, 4, 20));
        QCOMPARE(campo<QComboBox>(&v, "mes")->currentText(), QStringLiteral("em abril"));
        SemCaixa caixas;
        QVERIFY(v.salvar());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT inicio FROM contratos WHERE id = 8")).toString(), QStringLiteral("2024-04-20"));
        // Twelve months from 2024-04-20, less one day. The end, which was empty, is filled in from
        // the date just chosen.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fim FROM contratos WHERE id = 8")).toString(), QStringLiteral("2025-04-19"));
        bool emAbril = false;
        // April of the following year is the first anniversary, and the contract must appear there
        // even though its month was stored as 0.
        for (const Reajustes::Item &i : Reajustes::doMes(QDate(2025, 4, 1)))
            emAbril = emAbril || i.idContrato == 8;
        QVERIFY(emAbril);
    }

    // A person may have just one role in a contract. Both additions after the first must return
    // false, and the lists must stay at one tenant and no guarantor.
    void mesmaPessoaDuasVezesERecusada()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        v.comecarNovo();
        QVERIFY(v.incluirLocatario(11));
        // The same tenant is tried again in the same role and then in the other. The record of the
        // box is created anew in each round, so a text left over from the first cannot satisfy the
        // second.
        for (bool comoFiador : {false, true}) {
            CaixaLida lida;
            responderCaixa(QStringLiteral("OK"), &lida);
            QVERIFY(!(comoFiador ? v.incluirFiador(11) : v.incluirLocatario(11)));
            QCOMPARE(lida.texto, QStringLiteral("Esta pessoa já está no contrato."));
        }
        QCOMPARE(campo<QListWidget>(&v, "locatarios")->count(), 1);
        QCOMPARE(campo<QListWidget>(&v, "fiadores")->count(), 0);
    }

    void gravaTravaESalvarAcendeSoComMudanca()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        // The signal tells the host that a contract was stored. It must come once for the save and
        // not again for the edit that is cancelled at the end.
        QSignalSpy mudou(&v, &ContratosView::mudou);
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_aluguel FROM contratos WHERE id = ?"), {id}).toDouble(), 1500.0);
        // The fee was never typed in gravarUm(), so 1500 here shows that the value copied from the
        // rent is stored as well.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT intermediacao_valor FROM contratos WHERE id = ?"), {id}).toDouble(), 1500.0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE id_contrato = ? AND id_pessoa = 11"), {id}), 1);

        // Travada: campos desligados, textos só de leitura, listas roláveis
        QVERIFY(!v.emEdicao());
        QVERIFY(!campo<CampoValor>(&v, "aluguel")->isEnabled());
        QVERIFY(!campo<QSpinBox>(&v, "dia")->isEnabled());
        QVERIFY(campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QVERIFY(campo<QListWidget>(&v, "locatarios")->isEnabled());
        QVERIFY(btn(&v, "Alterar")->isVisible() && btn(&v, "Alterar")->isEnabled());
        // While the form is locked the button stays in view but switched off; it is hidden only
        // when no contract is open.
        QVERIFY(btn(&v, "Salvar")->isVisible() && !btn(&v, "Salvar")->isEnabled());
        QVERIFY(btn(&v, "Documento...")->isEnabled());
        QVERIFY(!btn(&v, "Incluir cobrança...")->isEnabled());
        QVERIFY(v.tituloDaFicha().startsWith(QStringLiteral("Contrato nº ")));

        // Destravada sem mudança: "Salvar" apagado; uma mudança acende, desfazê-la apaga de novo
        clicar(btn(&v, "Alterar"));
        QVERIFY(v.emEdicao());
        QVERIFY(campo<CampoValor>(&v, "aluguel")->isEnabled());
        QVERIFY(!campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        QVERIFY(v.podeSair()); // sem mudança, sai sem perguntar
        campo<QSpinBox>(&v, "dia")->setValue(15);
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        // 10 is the stored due day. Going back to it must switch the button off, so the form has
        // to compare values and not merely remember that a field was touched.
        campo<QSpinBox>(&v, "dia")->setValue(10);
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        campo<QDoubleSpinBox>(&v, "corretorPct")->setValue(5); // sem corretor a parte não conta
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        campo<QPlainTextEdit>(&v, "observacoes")->setPlainText(QStringLiteral("chaves com o porteiro"));
        QVERIFY(btn(&v, "Salvar")->isEnabled());

        // "Cancelar" volta ao guardado, travado
        clicar(btn(&v, "Cancelar"));
        QVERIFY(!v.emEdicao());
        // The note typed above was never saved, so the form returns to the empty text of the
        // stored contract.
        QCOMPARE(campo<QPlainTextEdit>(&v, "observacoes")->toPlainText(), QString());
        QVERIFY(campo<QPlainTextEdit>(&v, "observacoes")->isReadOnly());
        QCOMPARE(mudou.count(), 1);
    }

    // A comissão do corretor na ficha arredonda como os repasses e a nota (7,5% de R$ 8,20 é R$ 0,62)
    void comissaoArredondaComoOsRepasses()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        // 7,5% of 8,20 is 0,615, exactly half a cent, where rounding rules give different results.
        // Broker 13 is set as well, because without one the share does not count.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 8.2, corretor_pct = 7.5, "
                                                "id_corretor = 13 WHERE id = ?"),
                                 {id}));
        // The row was changed behind the form's back, so the contract has to be opened again for
        // the label to be worked out from the new values.
        v.abrirContrato(id, false);
        QLabel *comissao = nullptr;
        // The label is located by its wording instead of an object name. If several matched, the
        // last would be used; if none did, the check below stops the test before the pointer is
        // followed.
        for (QLabel *l : v.findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("de comissão")))
                comissao = l;
        QVERIFY(comissao);
        QCOMPARE(comissao->text(), QStringLiteral("= R$ 0,62 de comissão (Repasses → Comissões do mês)"));
    }

    void perguntaDeSaida_data()
    {
        // For each answer: whether the form may be left, which due day the database holds
        // afterwards, and whether editing goes on. The day goes from 10 to 20, so 20 in the table
        // means saved and 10 means not saved.
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("sai");
        QTest::addColumn<int>("diaGuardado");
        QTest::addColumn<bool>("continuaEditando");
        QTest::newRow("Salvar") << "Salvar" << true << 20 << false;
        QTest::newRow("Descartar") << "Descartar" << true << 10 << false;
        QTest::newRow("Cancelar") << "Cancelar" << false << 10 << true;
    }
    void perguntaDeSaida()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, sai);
        QFETCH(int, diaGuardado);
        QFETCH(bool, continuaEditando);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        // Opening with true goes straight into editing, without the click on "Alterar".
        v.abrirContrato(id, true);
        QVERIFY(v.emEdicao());
        campo<QSpinBox>(&v, "dia")->setValue(20);
        CaixaLida lida;
        responderCaixa(resposta, &lida);
        // The three answers lead to three results: "Salvar" stores and lets go, "Descartar" lets
        // go without storing, and "Cancelar" holds the user in the form.
        QCOMPARE(v.podeSair(), sai);
        QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
        QCOMPARE(lida.texto, QStringLiteral("A ficha tem mudanças que não foram salvas."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT dia_vencimento FROM contratos WHERE id = ?"), {id}).toInt(), diaGuardado);
        QCOMPARE(v.emEdicao(), continuaEditando);
        // After "Cancelar" the field must still show the 20 that was typed, although the table has
        // 10. In the other two cases field and table agree.
        QCOMPARE(campo<QSpinBox>(&v, "dia")->value(), continuaEditando ? 20 : diaGuardado);
    }

    void encerrarPeloAcertoEReabrir()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        // Created after the first save, so that signal is not counted and the numbers below refer
        // to closing and reopening alone.
        QSignalSpy mudou(&v, &ContratosView::mudou);
        QCOMPARE(btn(&v, "Encerrar contrato")->toolTip(),
                 QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));

        // O acerto cancelado: nada muda
        const QString titulo = QStringLiteral("Encerrar contrato: rescisão e acerto");
        Interacao::quandoModal(titulo, [](QWidget *d) { Interacao::clicar(Interacao::botao(d, QStringLiteral("Cancelar"))); });
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"), {id}).toString(), QStringLiteral("ativo"));
        QCOMPARE(v.idContrato(), id);

        // "Só encerrar", confirmado: o contrato fecha e a ficha avisa quem a hospeda
        Interacao::quandoModal(titulo, [](QWidget *d) {
            // Two modal windows are nested here. The confirmation opens inside the click on "Só
            // encerrar", so its answer is arranged first, from within the handler of the outer
            // dialog.
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Só encerrar")));
        });
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"), {id}).toString(),
                 QStringLiteral("encerrado"));
        // Starts the count again, so the reopening further down can be checked against 1.
        mudou.clear();

        // Encerrado: a ficha mostra "Reabrir" e "Alterar" desligado
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = '2027-06-30' WHERE id = ?"), {id});
        // Reads the contract again after the update made directly in the table, which gives a
        // fixed closing date for the subtitle to be compared with.
        v.abrirContrato(id, true);
        QVERIFY(!v.emEdicao()); // encerrado abre travado mesmo pedindo para alterar
        QCOMPARE(campo<QLabel>(&v, "subtitulo")->text(), QStringLiteral("Encerrado em 30/06/2027"));
        QVERIFY(!btn(&v, "Alterar")->isEnabled());
        QCOMPARE(btn(&v, "Alterar")->toolTip(), QStringLiteral("Contrato encerrado: reabra para mudar"));
        QVERIFY(botao(&v, QStringLiteral("Reabrir")));

        // Reabrir não pergunta nada
        v.pedirEncerrarOuReabrir(id);
        QCOMPARE(mudou.count(), 1);
        // Besides the status, this shows that the closing date went back to an empty text. Were it
        // NULL, the joined value would be NULL as well and would not match "ativo|".
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao || '|' || encerrado_em FROM contratos WHERE id = ?"), {id}).toString(),
                 QStringLiteral("ativo|"));
        // The form must follow the change by itself: same contract, active again, with "Alterar"
        // available and no new call to abrirContrato().
        QVERIFY(v.ativo());
        QCOMPARE(v.idContrato(), id);
        QVERIFY(btn(&v, "Alterar")->isEnabled());
    }

    // Goes through three attempts on one contract: refused because of an entry, declined by the
    // user, and confirmed. Just the last may remove rows and emit the signal.
    void excluirPerguntaERespeitaAsRecusas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QSignalSpy mudou(&v, &ContratosView::mudou);

        // A single entry linked to the contract is enough for the refusal. It is removed
        // afterwards so that the next attempts reach the question.
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, id_contrato, competencia, id_pessoa) VALUES (1, ?, '2027-04', 11)"), {id});
        CaixaLida recusa;
        responderCaixa(QStringLiteral("OK"), &recusa);
        v.pedirExcluir(id);
        QCOMPARE(recusa.titulo, QStringLiteral("Excluir"));
        QVERIFY(recusa.texto.startsWith(QStringLiteral("Este contrato já tem aluguéis lançados")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 1);
        BancoTeste::exec(QStringLiteral("DELETE FROM lancamentos"));

        CaixaLida pergunta;
        responderCaixa(QStringLiteral("No"), &pergunta);
        v.pedirExcluir(id);
        QVERIFY(pergunta.apareceu);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 1);
        // Covers both earlier attempts: neither the refusal nor the "No" may tell the host that
        // something changed.
        QCOMPARE(mudou.count(), 0);

        // The same record is reused and filled again by this answer, so the text checked below is
        // that of the second question.
        responderCaixa(QStringLiteral("Yes"), &pergunta);
        v.pedirExcluir(id);
        QVERIFY(pergunta.texto.contains(QStringLiteral("Isso não tem volta.")));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contratos")), 0);
        // The links to the people go with the contract; leaving them would keep rows pointing to
        // an id that no longer exists.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas")), 0);
        // The deleted contract was the one open in the form, so the form has to become empty, with
        // id 0 and no "Salvar".
        QCOMPARE(v.idContrato(), 0);
        QVERIFY(!btn(&v, "Salvar")->isVisible());
    }

    // As a plain form, the view hides the contract list and the buttons for deleting and closing,
    // while the path through "Salvar" and "Alterar" goes on working.
    void modoFichaEscondeLista()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        // Called before show(), as in the other tests that use this mode, so the list is already
        // hidden when the view first appears.
        v.usarComoFicha();
        v.show();
        QVERIFY(v.barraDeBotoes());
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QVERIFY(!campo<QWidget>(&v, "listaContratos")->isVisible());
        QVERIFY(!btn(&v, "Excluir")->isVisible());
        QVERIFY(!btn(&v, "Encerrar contrato")->isVisible());
        QVERIFY(btn(&v, "Alterar")->isVisible());
    }

    // A ficha aberta pela lista (Exibir, Alterar, Novo, Encerrar, Excluir) não lê a lista de todos os contratos,
    // que ela nem mostra, nem depois de gravar; a tela inteira lê a lista quando aparece
    void fichaNaoLeALista()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        int id = 0;
        {
            // The inner block destroys this view before the next ones are built; only the id is
            // kept. The contract remains in the database for them to open.
            ContratosView v;
            v.usarComoFicha();
            v.show();
            id = gravarUm(v);
            QVERIFY(id > 0);
            // One contract exists by now, so 0 rows means that the list was not read, not that
            // there was nothing to list.
            QCOMPARE(campo<QTableWidget>(&v, "listaContratos")->rowCount(), 0);
        }
        // Here the contract is opened before the form is shown, in both modes. Appearing on screen
        // must not set off the reading of the list either.
        for (bool alterar : {false, true}) {
            ContratosView ficha;
            ficha.usarComoFicha();
            ficha.abrirContrato(id, alterar);
            ficha.show();
            QCOMPARE(ficha.idContrato(), id);
            QCOMPARE(ficha.emEdicao(), alterar);
            QCOMPARE(campo<QTableWidget>(&ficha, "listaContratos")->rowCount(), 0);
        }
        {
            // A view that is never shown, asked to act on id 0: this too must finish without
            // reading the list.
            ContratosView oculta;
            oculta.hide();
            oculta.pedirEncerrarOuReabrir(0);
            QCOMPARE(campo<QTableWidget>(&oculta, "listaContratos")->rowCount(), 0);
        }
        ContratosView tela;
        // Building the full screen does not read anything yet; the list with its one contract is
        // filled in when the screen is shown.
        QCOMPARE(campo<QTableWidget>(&tela, "listaContratos")->rowCount(), 0);
        tela.show();
        QCOMPARE(campo<QTableWidget>(&tela, "listaContratos")->rowCount(), 1);
    }

    // As cobranças mensais pela ficha: incluir pelo diálogo, gravar junto com o contrato, mudar (o mesmo id),
    // desfazer com "Cancelar" e retirar; travada, dois cliques não abrem nada
    void cobrancasMensaisPelaFicha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.resize(900, 800);
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        // The charges are on the third tab. It has to be the current one, because the
        // double-clicks below are sent to a position inside the table.
        v.findChild<QTabWidget *>()->setCurrentIndex(2);
        auto *tabela = campo<QTableWidget>(&v, "tabelaEncargos");
        QCOMPARE(tabela->rowCount(), 0);

        clicar(btn(&v, "Alterar"));
        QVERIFY(btn(&v, "Incluir cobrança...")->isEnabled());
        QVERIFY(!btn(&v, "Mudar cobrança...")->isEnabled());
        QVERIFY(!btn(&v, "Retirar")->isEnabled());
        QVERIFY(!btn(&v, "Salvar")->isEnabled());
        // The dialog only changes the list held by the form, which is why the table gains a row
        // and "Salvar" lights up while contrato_encargos stays empty.
        QVERIFY(cobrancaPeloDialogo(
            QStringLiteral("Incluir cobrança mensal"),
            [](QWidget *d) {
                auto *tipo = campo<QComboBox>(d, "tipo");
                tipo->setCurrentIndex(tipo->findData(QStringLiteral("iptu")));
                digitar(campo<QLineEdit>(d, "descricao"), QStringLiteral("IPTU")); // igual ao nome: não se repete
                // Again typed in cents: 12000 is R$ 120,00.
                digitar(campo<CampoValor>(d, "valor"), QStringLiteral("12000"));
                campo<QDateEdit>(d, "inicio")->setDate(QDate(2027, 3, 1));
                campo<QSpinBox>(d, "parcelas")->setValue(10);
            },
            [&] { clicar(btn(&v, "Incluir cobrança...")); }));
        QCOMPARE(tabela->rowCount(), 1);
        // Ten instalments counting March as the first end nine months later, in December: 03/2027
        // to 12/2027. The name shows just "IPTU" because the typed description is equal to it.
        QCOMPARE(linhaDaCobranca(&v, 0), QStringList({QStringLiteral("IPTU"), QStringLiteral("R$ 120,00"),
                                                      QStringLiteral("a partir de 03/2027, 10 parcelas, até 12/2027"),
                                                      QStringLiteral("o proprietário")}));
        // The new row becomes the current one, which is what makes "Mudar cobrança..." available
        // right away.
        QCOMPARE(tabela->currentRow(), 0);
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        QVERIFY(btn(&v, "Mudar cobrança...")->isEnabled());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 0);

        // "Salvar" grava a cobrança com o contrato; a ficha passa a conhecer o id dela
        clicar(btn(&v, "Salvar"));
        QVERIFY(!v.emEdicao());
        QCOMPARE(v.encargos().size(), 1);
        // Kept for the comparisons that follow: changing the charge has to update this row, not
        // delete it and insert another.
        const qint64 idCobranca = v.encargos().first().id;
        QVERIFY(idCobranca > 0);
        // The final 1 is the repassar column and goes with "o proprietário" on screen; after the
        // change below it is 0, with "a imobiliária".
        QCOMPARE(cobrancaGravada(), QStringLiteral("%1|iptu|120.00|2027-03|10|1").arg(idCobranca));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos WHERE id_contrato = ?"), {id}), 1);
        QCOMPARE(linhaDaCobranca(&v, 0).at(1), QStringLiteral("R$ 120,00"));

        // Travada: dois cliques na linha não abrem nada
        QApplication::processEvents();
        // The position is relative to the table's viewport, so the clicks are sent to the viewport
        // and not to the table. It is used again after unlocking, since the charge stays in the
        // first row.
        const QPoint ponto = tabela->visualItemRect(tabela->item(0, 0)).center();
        QVERIFY(!abriuAlgumaJanela([&] { QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, ponto); }));

        // Destravada, os dois cliques mudam a cobrança; ela guarda o id
        clicar(btn(&v, "Alterar"));
        QVERIFY(cobrancaPeloDialogo(
            QStringLiteral("Mudar cobrança mensal"),
            [](QWidget *d) {
                // Before changing anything, the dialog must open with the saved data of the
                // charge, not with the defaults of a new one.
                QCOMPARE(campo<QComboBox>(d, "tipo")->currentData().toString(), QStringLiteral("iptu"));
                QCOMPARE(campo<CampoValor>(d, "valor")->centavos(), qint64(12000));
                QCOMPARE(campo<QSpinBox>(d, "parcelas")->value(), 10);
                // definirValor() takes the amount in reais, unlike the typed digits and
                // centavos(): 130 here is R$ 130,00.
                campo<CampoValor>(d, "valor")->definirValor(130);
                campo<QComboBox>(d, "repassar")->setCurrentIndex(1);
            },
            [&] { QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, ponto); }));
        QCOMPARE(linhaDaCobranca(&v, 0), QStringList({QStringLiteral("IPTU"), QStringLiteral("R$ 130,00"),
                                                      QStringLiteral("a partir de 03/2027, 10 parcelas, até 12/2027"),
                                                      QStringLiteral("a imobiliária")}));
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        clicar(btn(&v, "Salvar"));
        // The same id with the new amount shows that the row was updated in place.
        QCOMPARE(cobrancaGravada(), QStringLiteral("%1|iptu|130.00|2027-03|10|0").arg(idCobranca));

        // "Cancelar" desfaz a mudança ainda não gravada
        clicar(btn(&v, "Alterar"));
        // "Mudar cobrança..." acts on the selected row, so one is selected explicitly instead of
        // relying on what remained after the save.
        tabela->selectRow(0);
        QVERIFY(cobrancaPeloDialogo(
            QStringLiteral("Mudar cobrança mensal"), [](QWidget *d) { campo<CampoValor>(d, "valor")->definirValor(999); },
            [&] { clicar(btn(&v, "Mudar cobrança...")); }));
        QCOMPARE(linhaDaCobranca(&v, 0).at(1), QStringLiteral("R$ 999,00"));
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        clicar(btn(&v, "Cancelar"));
        QVERIFY(!v.emEdicao());
        QCOMPARE(linhaDaCobranca(&v, 0).at(1), QStringLiteral("R$ 130,00"));
        // The list behind the table must go back too. If only the cells were restored, the next
        // save could still write the 999.
        QCOMPARE(v.encargos().first().valor, 130.0);
        QCOMPARE(cobrancaGravada(), QStringLiteral("%1|iptu|130.00|2027-03|10|0").arg(idCobranca));

        // "Retirar" e salvar apaga a cobrança gravada
        clicar(btn(&v, "Alterar"));
        tabela->selectRow(0);
        QVERIFY(btn(&v, "Retirar")->isEnabled());
        clicar(btn(&v, "Retirar"));
        // The row leaves the screen at once, but the stored charge is deleted only by the save
        // below.
        QCOMPARE(tabela->rowCount(), 0);
        QVERIFY(!btn(&v, "Retirar")->isEnabled());
        QVERIFY(btn(&v, "Salvar")->isEnabled());
        clicar(btn(&v, "Salvar"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 0);
        QVERIFY(v.encargos().isEmpty());
    }

    // A cobrança que o banco recusa desfaz a gravação inteira: nem o contrato muda
    void cobrancaRecusadaDesfazOContrato()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        clicar(btn(&v, "Alterar"));
        // This change to the contract itself would be accepted. It is what the end of the test
        // looks for, to see whether the contract was written without its charges.
        campo<QPlainTextEdit>(&v, "observacoes")->setPlainText(QStringLiteral("chaves com o porteiro"));
        QVERIFY(cobrancaPeloDialogo(
            QStringLiteral("Incluir cobrança mensal"), [](QWidget *d) { digitar(campo<CampoValor>(d, "valor"), QStringLiteral("5000")); },
            [&] { clicar(btn(&v, "Incluir cobrança...")); }));
        // The trigger makes SQLite abort any insertion of a charge while updates to contratos stay
        // possible, so the failure comes in the middle of the save.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON contrato_encargos BEGIN "
                                        "SELECT RAISE(ABORT, 'cobranca recusada'); END"));
        CaixaLida erro;
        responderCaixa(QStringLiteral("OK"), &erro);
        QVERIFY(!v.salvar());
        QCOMPARE(erro.titulo, QStringLiteral("Contratos"));
        QVERIFY2(erro.texto.startsWith(QStringLiteral("Não foi possível gravar as cobranças mensais do contrato:\n")),
                 qPrintable(erro.texto));
        // The database's own reason must appear after the form's sentence, so the user sees why
        // the save failed.
        QVERIFY(erro.texto.contains(QStringLiteral("cobranca recusada")));
        QVERIFY(v.emEdicao());
        // The refused charge stays on screen, with the form still editable, so that the user can
        // try again.
        QCOMPARE(campo<QTableWidget>(&v, "tabelaEncargos")->rowCount(), 1);
        // The note has to be empty as before. Finding it stored would mean that contract and
        // charges were not saved as a unit.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT observacoes FROM contratos WHERE id = ?"), {id}).toString(), QString());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_encargos")), 0);
    }

    // O tipo de garantia decide quais linhas aparecem e o nome do valor, escolhido ou vindo do contrato guardado
    void linhasDaGarantia_data()
    {
        // detalhes governs two rows, the description and the amount, and validade the date. The
        // amount's label is checked only where that row is shown.
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("detalhes");
        QTest::addColumn<bool>("validade");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("sem garantia") << "" << false << false << "";
        QTest::newRow("fiador") << "fiador" << false << false << "";
        QTest::newRow("caução") << "caucao" << true << false << "Valor da caução:";
        QTest::newRow("seguro") << "seguro" << true << true << "Cobertura:";
        QTest::newRow("título") << "titulo" << true << true << "Valor do título:";
    }
    void linhasDaGarantia()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, detalhes);
        QFETCH(bool, validade);
        QFETCH(QString, rotulo);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        // Um contrato guardado com o tipo do caso e outro com o contrário, para a ficha mudar de um para o outro
        const QString contrario = detalhes ? QString() : QStringLiteral("seguro");
        // Contract 98 gets the opposite kind and 99 the kind under test. For "fiador" the opposite
        // is "seguro", so rows that were visible have to disappear; for "caucao" it is no
        // guarantee, so they have to appear.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, valor_aluguel, garantia_tipo) VALUES "
                                        "(98, 5, '2026-01-01', '2099-01-01', 1000, ?), (99, 5, '2026-01-01', '2099-01-01', 1000, ?)"),
                         {contrario, codigo});
        ContratosView v;
        v.show();
        auto *garantia = campo<QComboBox>(&v, "garantia");
        // The rows belong to the form layout that holds the combo. It is reached through the
        // combo's parent, and the result is null if that layout is of another kind.
        auto *form = qobject_cast<QFormLayout *>(garantia->parentWidget()->layout());
        QVERIFY(form);
        // Used for both ways of reaching a type. onde tells in the failure message which one was
        // being checked. A failed check returns from the lambda alone, so the test goes on but is
        // recorded as failed.
        auto confere = [&](const char *onde) {
            QVERIFY2(form->isRowVisible(garantia), onde);
            QVERIFY2(form->isRowVisible(campo<QPlainTextEdit>(&v, "garantiaDetalhes")) == detalhes, onde);
            QVERIFY2(form->isRowVisible(campo<CampoValor>(&v, "garantiaValor")) == detalhes, onde);
            QVERIFY2(form->isRowVisible(campo<QDateEdit>(&v, "garantiaVence")) == validade, onde);
            if (detalhes)
                QCOMPARE(qobject_cast<QLabel *>(form->labelForField(campo<CampoValor>(&v, "garantiaValor")))->text(), rotulo);
        };

        v.comecarNovo();
        // Choosing the opposite first makes the second choice a real change, even when the type
        // under test is the one a new contract starts with.
        garantia->setCurrentIndex(garantia->findData(contrario));
        garantia->setCurrentIndex(garantia->findData(codigo));
        confere("escolhida no seletor");
        clicar(btn(&v, "Cancelar"));

        // Opening 98 first leaves the rows in the opposite state, so 99 passes only if loading a
        // contract rearranges them as the combo does.
        v.abrirContrato(98, false);
        v.abrirContrato(99, false);
        QCOMPARE(garantia->currentData().toString(), codigo);
        confere("do contrato guardado");
    }

    // O imóvel com outro contrato ativo: a pergunta diz com quem está, e só o "Sim" fica com ele
    void imovelJaAlugadoPergunta_data()
    {
        // The answer is the name of the button to press, and fica tells whether Casa 5 ends up in
        // the new contract.
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("fica");
        QTest::newRow("sim") << "Yes" << true;
        QTest::newRow("não") << "No" << false;
    }
    void imovelJaAlugadoPergunta()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, fica);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        ContratosView v;
        v.show();
        // This contract makes Ana the tenant of Casa 5, which is what the question about the
        // second contract has to find.
        QVERIFY(gravarUm(v) > 0);
        v.comecarNovo();
        CaixaLida lida;
        // The answer to the question is arranged from inside the picker, just before "Escolher" is
        // clicked. It is passed by value of resposta, and what was read ends up in lida.
        QVERIFY(escolherImovelPeloDialogo(&v, QStringLiteral("Casa 5"), [&] { responderCaixa(resposta, &lida); }));
        QCOMPARE(lida.titulo, QStringLiteral("Contratos"));
        QCOMPARE(lida.texto, QStringLiteral("Este imóvel já está <b>alugado para ana</b> (outro contrato ativo).<br><br>Se é uma "
                                            "renovação, encerre o contrato antigo depois. Usar este imóvel assim mesmo?"));
        // The label starts with the property's name only when it was accepted. After a "No" it
        // must go back to the invitation to choose, not stay half filled.
        QCOMPARE(campo<QLabel>(&v, "imovel")->text().startsWith(QStringLiteral("Casa 5")), fica);
        if (!fica)
            QCOMPARE(campo<QLabel>(&v, "imovel")->text(), QStringLiteral("(escolha o imóvel)"));
    }

    // O imóvel livre, ou o do próprio contrato, não pergunta nada
    void imovelLivreOuProprioNaoPergunta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        // A second property without any contract, for the case in which there is nothing to ask.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (6, 'Loja 6')"));
        ContratosView v;
        v.show();
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        // Alive for the rest of the test, so it covers both choices. Its record is compared with
        // an empty list in the last line.
        SemCaixa semCaixa;
        clicar(btn(&v, "Alterar"));
        // Casa 5 does have an active contract, but it is the one being edited, and a contract must
        // not be reported as a conflict with itself.
        QVERIFY(escolherImovelPeloDialogo(&v, QStringLiteral("Casa 5"), [] {}));
        v.comecarNovo();
        QVERIFY(escolherImovelPeloDialogo(&v, QStringLiteral("Loja 6"), [] {}));
        QVERIFY(campo<QLabel>(&v, "imovel")->text().startsWith(QStringLiteral("Loja 6")));
        QCOMPARE(semCaixa.vistas, QStringList());
    }

    // Depois do contrato novo, o anúncio publicado do imóvel: a pergunta com o código e o aviso da falha do envio
    void pausarAnuncioDepoisDoContratoNovo_data()
    {
        // resposta is empty in the cases where no question may appear, and no handler is installed
        // for them.
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("pergunta");
        QTest::newRow("publicado, pausar") << "publicado" << "Yes" << true;
        QTest::newRow("publicado, deixar") << "publicado" << "No" << true;
        QTest::newRow("pausado") << "pausado" << "" << false;
        QTest::newRow("rascunho") << "rascunho" << "" << false;
    }
    void pausarAnuncioDepoisDoContratoNovo()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, resposta);
        QFETCH(bool, pergunta);
        BancoTeste b;
        QVERIFY(b.ok());
        cadastro();
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, codigo) VALUES (5, ?, 'TV-0042')"), {situacao});
        ContratosView v;
        v.show();
        CaixaLida lida;
        CaixaLida aviso;
        // A handler of its own is used here because the test also looks at the default button and
        // has to prepare the second box before answering the first.
        if (pergunta)
            quandoModal<QMessageBox>([&](QMessageBox *caixa) {
                // Filled in by hand in the order title, text and whether it appeared, to be
                // compared after the save has returned.
                lida = {caixa->windowTitle(), caixa->text(), true};
                QCOMPARE(caixa->defaultButton(), caixa->button(QMessageBox::Yes));
                // A "Yes" leads to a failure notice, so its answer is arranged before the click
                // that starts the attempt.
                if (resposta == QLatin1String("Yes"))
                    responderCaixa(QStringLiteral("OK"), &aviso);
                caixa->button(resposta == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        // The question belongs to saving a new contract, so it is raised and answered during this
        // call, and the contract must be stored whatever the answer.
        const int id = gravarUm(v);
        QVERIFY(id > 0);
        QCOMPARE(lida.apareceu, pergunta);
        if (pergunta) {
            QCOMPARE(lida.titulo, QStringLiteral("Anúncio"));
            QCOMPARE(lida.texto, QStringLiteral("O imóvel deste contrato está anunciado no site (código TV-0042).\n\nPausar o "
                                                "anúncio agora? Ele sai das vitrines e fica guardado para publicar de novo "
                                                "quando o imóvel vagar."));
        }
        if (resposta == QLatin1String("Yes")) {
            // The notice may arrive after the save has returned, so the test waits for it instead
            // of checking at once.
            QVERIFY(esperar([&] { return aviso.apareceu; }));
            QCOMPARE(aviso.titulo, QStringLiteral("Anúncio"));
            // o envio de verdade confere o anúncio antes de mandar: este não tem nada do que o site pede
            QCOMPARE(aviso.texto, QStringLiteral("Não consegui pausar o anúncio (faça pelo menu Anúncios):\n\nFalta o título, "
                                                 "o valor do aluguel, pelo menos uma foto, a cidade e a UF no cadastro do "
                                                 "imóvel, o nome da imobiliária (Vitrine), o WhatsApp de contato (Vitrine)."));
        }

        // Salvar um contrato que já existia nunca pergunta
        SemCaixa semCaixa;
        // From here on the contract already exists. The due day is changed so that there is
        // something to save, and the advert must not be brought up again.
        clicar(btn(&v, "Alterar"));
        campo<QSpinBox>(&v, "dia")->setValue(12);
        QVERIFY(v.salvar());
        // Lets events that are still queued run, so that a question raised just after the save
        // would have its chance to appear and be recorded.
        QApplication::processEvents();
        QCOMPARE(semCaixa.vistas, QStringList());
        // The status is unchanged in every case. After "Yes" that is because pausing failed, and a
        // failed attempt must not mark the advert as paused locally.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM anuncios WHERE id_imovel = 5")).toString(), situacao);
    }
};

// The generated .moc comes after the class because a type with Q_OBJECT declared in a .cpp has its
// meta-object code compiled together with it.
QTEST_MAIN(TstContratosView)
#include "tst_contratosview.moc"
