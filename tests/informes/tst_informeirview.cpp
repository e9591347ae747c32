/*
 * Drives the income tax statement screen and the DIMOB dialog as a user would, and compares what
 * they show, save and record with fixed expected texts. The tests that need rents start from a
 * fresh database, fill it with montar and fix today's date before any window is built, because the
 * year shown is derived from that date. Files that would go to the desktop viewer end up in
 * m_abridor, where the tests count them. Modal dialogs block their caller, so the handler that
 * operates a dialog is armed before the call or click that opens it. Such a handler sets a flag or
 * fills a variable that the test checks afterwards, which proves that it ran.
 */
#include "LivroDeTeste.h"

#include "informes/Dimob.h"
#include "informes/InformeIr.h"
#include "informes/InformeIrView.h"

#include "banco/CfgApp.h"
#include "suporte/AcessoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QBrush>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace Interacao;

// O visualizador de PDF do desktop, trocado nos testes: só anota o que abriria
class Abridor : public QObject
{
    Q_OBJECT
public:
    // Openings add up in arrival order until a test clears the list, so a later check has to count
    // the earlier ones too: listaEInforme clears it, then expects 1 and later 2.
    QList<QUrl> abertos;
public slots:
    // QDesktopServices calls this slot by the name given as a string in initTestCase, so the
    // compiler does not notice a rename or another parameter type. Both places change together.
    void abrir(const QUrl &url) { abertos << url; }
};

// A tela "Informe para o Imposto de Renda" e o diálogo da DIMOB dirigidos como o usuário: o ano que abre,
// as colunas de cada tipo, o aviso de CPF, os totais, o PDF pelo botão e pelo clique duplo; na DIMOB, o
// salvar que só volta depois de "Conferir", o arquivo gravado e a pasta que não deixa gravar.
class TstInformeIrView : public QObject
{
    Q_OBJECT

    Abridor m_abridor;

    // Lays down one rent that the tests can follow by hand: contract 1 rents property 10 to Daniel
    // for 1000 with a 10% fee, and the owners Beatriz and Carlos hold 60% and 40%. The amounts
    // expected in the other tests come from these numbers, so changing one here changes those
    // texts as well.
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, tipo_pessoa, nome, cpf_cnpj, endereco, nr, cep, cidade, uf) "
                                        "VALUES (1, 'PJ', 'Imobiliária Sol', '11.222.333/0001-81', 'Rua A', '1', '06010-000', "
                                        "'Osasco', 'SP')"));
        // Carlos has an empty CPF on purpose. His row shows the missing CPF warning in the list,
        // and his name appears in the DIMOB notes.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (2, 'Beatriz Lima', '529.982.247-25'), "
                                        "(3, 'Carlos Souza', ''), (4, 'Daniel Rocha', '390.533.447-05')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cep, cidade, uf) VALUES "
                                        "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20', '06010-000', 'Osasco', 'SP')"));
        // The parts add up to exactly 100, so no warning about parts shows up until
        // partesForaDe100NaTela changes one of them.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 60), "
                                        "(10, 3, 40)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel, dia_vencimento, inicio, "
                                        "situacao, forma_aluguel) VALUES (1, 10, 10, 1000, 5, '2024-01-01', 'ativo', 'antecipado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')"));
        // The December entry has to exist before it can be received, because the next step looks
        // it up by contract and month.
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-12")) > 0);
        // Received on 5 December 2024, so the rent belongs to 2024, the year the screen opens on
        // when today is 10 March 2025.
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
    }

    // O que a célula da tabela guarda no papel dado (o texto, a dica, a cor)
    static QVariant dado(QTableView *t, int linha, int coluna, int papel = Qt::DisplayRole)
    {
        // An index outside the model is invalid and gives an empty QVariant, so a wrong row or
        // column shows up as a failed comparison with an empty text.
        return t->model()->index(linha, coluna).data(papel);
    }

    // The tooltip is HTML. Letting QTextDocument read it leaves the words a person would see, so
    // the comparisons do not depend on the tags around them.
    static QString textoDaDica(const QString &dica)
    {
        QTextDocument d;
        d.setHtml(dica);
        return d.toPlainText();
    }

    // Collects the headings from left to right, so comparing the list checks names, order and
    // number of columns at once.
    static QStringList cabecalhos(QTableView *t)
    {
        QStringList l;
        for (int c = 0; c < t->model()->columnCount(); ++c)
            l << t->model()->headerData(c, Qt::Horizontal).toString();
        return l;
    }

private slots:
    void initTestCase()
    {
        // The expected texts use Brazilian formatting, such as R$ 1.000,00. The locale is set
        // before any screen exists, so the result does not follow the language of the machine
        // running the tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // From here on, opening a local file through QDesktopServices calls abrir instead of
        // starting a PDF viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
    }
    void cleanupTestCase()
    {
        // Qt would otherwise keep a handler pointing at m_abridor, which dies with this test
        // object. The null clock drops the last fixed date installed by a test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        InformeIr::definirHoje(nullptr);
    }

    // De janeiro a junho a tela abre no ano anterior; de julho em diante, no ano corrente
    void anoQueAbre_data()
    {
        // The rows sit on both sides of the turn: 30 June 2025 still gives 2024, and one day
        // later, 1 July, gives 2025.
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("ano");
        QTest::newRow("março") << QDate(2025, 3, 10) << 2024;
        QTest::newRow("30 de junho") << QDate(2025, 6, 30) << 2024;
        QTest::newRow("julho") << QDate(2025, 7, 1) << 2025;
    }
    void anoQueAbre()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, ano);
        BancoTeste b;
        QVERIFY(b.ok());
        // The clock is set before the view is built, since the year is read right after
        // construction with no other step in between. The lambda keeps its own copy of the date.
        InformeIr::definirHoje([hoje] { return hoje; });
        InformeIrView tela;
        QCOMPARE(tela.findChild<QSpinBox *>()->value(), ano);
    }

    // Os dois tipos, o aviso de CPF que falta, os totais e o PDF da linha do clique duplo
    void listaEInforme()
    {
        // Declared before the view, so it is destroyed after it and the screen has a database for
        // its whole life.
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // In March the screen opens on the previous year, 2024, which is where montar put the
        // rent.
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        InformeIrView tela;
        tela.resize(900, 500);
        tela.show();
        // The clicks further down use the position of a cell, which needs a window already shown
        // and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        auto *tabela = tela.findChild<QTableView *>();
        auto *tipo = tela.findChild<QComboBox *>();
        auto *pdf = botao(&tela, QStringLiteral("Informe (PDF)..."));
        // The totals label is recognised by its text, not by an object name. The pointer is kept,
        // because the same label is read again after the type and the year change.
        QLabel *total = nullptr;
        for (QLabel *l : tela.findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("aluguéis de")))
                total = l;
        QVERIFY(total);
        // The owners' list has six columns. The column numbers used below, such as 3 for the rents
        // and 5 for the net amount, follow this order.
        QCOMPARE(cabecalhos(tabela), (QStringList{QStringLiteral("Proprietário"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Imóveis"),
                                                  QStringLiteral("Aluguéis recebidos"), QStringLiteral("Taxa de administração"),
                                                  QStringLiteral("Líquido")}));
        QCOMPARE(tabela->model()->rowCount(), 2);
        QCOMPARE(dado(tabela, 0, 0).toString(), QStringLiteral("Beatriz Lima"));
        // Beatriz holds 60% of 1000, which is 600. The 10% fee on her part is 60, and 600 less 60
        // leaves 540 in the last column.
        QCOMPARE(dado(tabela, 0, 3).toString(), QStringLiteral("R$ 600,00"));
        QCOMPARE(dado(tabela, 0, 4).toString(), QStringLiteral("R$ 60,00"));
        QCOMPARE(dado(tabela, 0, 5).toString(), QStringLiteral("R$ 540,00"));
        // With no CPF registered, the cell carries the warning and its own colour instead of
        // staying blank.
        QCOMPARE(dado(tabela, 1, 1).toString(), QStringLiteral("⚠ falta o CPF/CNPJ"));
        QCOMPARE(dado(tabela, 1, 1, Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#b08900")));
        // The cell shows how many properties the person has, and the tooltip says which ones.
        QCOMPARE(dado(tabela, 1, 2).toString(), QStringLiteral("1"));
        QCOMPARE(textoDaDica(dado(tabela, 1, 2, Qt::ToolTipRole).toString()), QStringLiteral("Apto 101 - Rua das Flores, 20"));
        QCOMPARE(total->text(), QStringLiteral("2 pessoas · aluguéis de 2024: <b>R$ 1.000,00</b>"));
        // With no row selected there is nobody to issue a statement for, so the button starts
        // disabled.
        QVERIFY(!pdf->isEnabled());

        // O clique duplo na linha de Carlos emite o dele
        tabela->selectRow(1);
        QVERIFY(pdf->isEnabled());
        // Starts the count from zero, so the double click alone accounts for the one opening
        // expected below.
        m_abridor.abertos.clear();
        // visualRect answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the table itself.
        const QRect celula = tabela->visualRect(tabela->model()->index(1, 3));
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        // Keeps checking for a while, as the file may be opened after the click has returned.
        // Exactly one opening is expected from the click and double click together.
        QTRY_COMPARE(m_abridor.abertos.size(), 1);
        // Record 3 is Carlos, so this proves that the document came from the clicked row and not
        // from Beatriz on the first one.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'informe_ir' AND "
                                                   "id_registro = 3")),
                 1);

        // Os inquilinos: quatro colunas, uma pessoa
        tipo->setCurrentIndex(1);
        // Choosing the second type swaps the columns of the same table, so the column numbers used
        // for the owners no longer apply from here on.
        QCOMPARE(tabela->model()->columnCount(), 4);
        QCOMPARE(cabecalhos(tabela).last(), QStringLiteral("Aluguéis pagos"));
        QCOMPARE(tabela->model()->rowCount(), 1);
        // Daniel paid the whole 1000. The split between owners does not touch the tenants' list,
        // and a single person brings the singular form.
        QCOMPARE(total->text(), QStringLiteral("1 pessoa · aluguéis de 2024: <b>R$ 1.000,00</b>"));
        // Changing the type drops the earlier selection, so the button is off again until a row is
        // chosen.
        QVERIFY(!pdf->isEnabled());
        tabela->selectRow(0);
        clicar(pdf);
        // Two in all: the owner's statement from before plus this one.
        QTRY_COMPARE(m_abridor.abertos.size(), 2);
        // The stored file name is built from the kind of statement, the year and the person's
        // name.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE nome_arquivo = 'Aluguéis pagos "
                                                   "2024 - Daniel Rocha.pdf'")),
                 1);

        // Um ano sem nada
        tela.findChild<QSpinBox *>()->setValue(2023);
        // Changing the year reloads the list at once. An empty year gets a sentence of its own
        // instead of a total of zero.
        QCOMPARE(tabela->model()->rowCount(), 0);
        QCOMPARE(total->text(), QStringLiteral("Nenhum aluguel recebido em 2023."));
    }

    // As partes dos donos que não somam 100%: a DIMOB avisa, e a tela do informe também (no total e na dica dos
    // imóveis de quem tem um desses)
    void partesForaDe100NaTela()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Beatriz goes from 60 to 80 while Carlos keeps 40, so the parts of property 10 add up to
        // 120%.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = 80 WHERE id_pessoa = 2")));
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        InformeIrView tela;
        tela.show();
        auto *tabela = tela.findChild<QTableView *>();
        QLabel *total = nullptr;
        for (QLabel *l : tela.findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("aluguéis de")))
                total = l;
        QVERIFY(total);
        // The warning joins the totals text and names the property, so the user knows which
        // registration to look at.
        QVERIFY2(total->text().contains(QStringLiteral("As partes dos proprietários não somam 100%")), qPrintable(total->text()));
        QVERIFY(total->text().contains(QStringLiteral("Apto 101 - Rua das Flores, 20")));
        QCOMPARE(tabela->model()->rowCount(), 2);
        // Both owners share the property, so both tooltips carry the 120,00% warning, while the
        // cell keeps showing just the count of 1.
        for (int r = 0; r < 2; ++r) {
            QVERIFY2(textoDaDica(dado(tabela, r, 2, Qt::ToolTipRole).toString()).contains(QStringLiteral("somam 120,00%")),
                     qPrintable(dado(tabela, r, 2, Qt::ToolTipRole).toString()));
            QCOMPARE(dado(tabela, r, 2).toString(), QStringLiteral("1"));
        }
        // Com as partes certas, nada de aviso
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = 60 WHERE id_pessoa = 2")));
        // Setting a spin box to the value it already has emits no change. Going to 2023 and back
        // to 2024 makes the screen read the corrected parts.
        tela.findChild<QSpinBox *>()->setValue(2023);
        tela.findChild<QSpinBox *>()->setValue(2024);
        QVERIFY(!total->text().contains(QStringLiteral("não somam")));
        QVERIFY(!textoDaDica(dado(tabela, 0, 2, Qt::ToolTipRole).toString()).contains(QStringLiteral("somam")));
    }

    // A leitura que falha é dita na tela, não como ano vazio
    void leituraQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // With the table renamed, the query for the rents fails, which is different from a query
        // that finds no rows. The rows stay intact and one more rename brings them back.
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE lancamentos RENAME TO lancamentos_fora")));
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        InformeIrView tela;
        bool dito = false;
        // The view reads on construction, so the message is already in one of its labels without
        // the window being shown.
        for (QLabel *l : tela.findChildren<QLabel *>())
            dito = dito || l->text().contains(QStringLiteral("Não foi possível ler os aluguéis de 2024"));
        QVERIFY(dito);
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE lancamentos_fora RENAME TO lancamentos")));
    }

    // A DIMOB: o CPF errado desliga o salvar até "Conferir"; o arquivo gravado e a pasta que não deixa
    void dialogoDaDimob()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        QTemporaryDir dir;
        const QString destino = dir.filePath(QStringLiteral("DIMOB-2024.txt"));
        // Set near the end of the handler. A check that fails inside it leaves the handler early,
        // and the flag stays false for the test to notice.
        bool feito = false;
        QString proposto;
        // Armed before abrirDialogo, which returns after the dialog is closed. Everything in this
        // block runs while that call is still waiting.
        quandoModal(QStringLiteral("DIMOB"), [&](QWidget *w) {
            auto *dlg = qobject_cast<QDialog *>(w);
            // The fields are found by object name, so the names ano, cpf and resultado in the
            // dialog are relied on here.
            auto *ano = dlg->findChild<QSpinBox *>(QStringLiteral("ano"));
            auto *cpf = dlg->findChild<QLineEdit *>(QStringLiteral("cpf"));
            auto *caixa = dlg->findChild<QPlainTextEdit *>(QStringLiteral("resultado"));
            auto *salvar = botao(dlg, QStringLiteral("Salvar o arquivo..."));
            QCOMPARE(ano->value(), 2024);
            // The last year on offer is that of the fixed date, 2025, although the year asked for
            // was 2024.
            QCOMPARE(ano->maximum(), 2025);
            // The dialog checks the data on opening. With no CPF stored yet, it lists what is
            // missing and keeps the save button off.
            QVERIFY(caixa->toPlainText().startsWith(QStringLiteral("❌ Falta isto para gerar o arquivo:")));
            QVERIFY(!salvar->isEnabled());
            // CPF errado, depois o certo: só "Conferir" religa
            substituir(cpf, QStringLiteral("529.982.247-24"));
            // This CPF differs from the valid one in its last check digit alone, 24 against 25, so
            // it has the right length and still fails.
            clicar(botao(dlg, QStringLiteral("Conferir")));
            QVERIFY(!salvar->isEnabled());
            substituir(cpf, QStringLiteral("529.982.247-25"));
            // Typing a good CPF is not enough: the button reflects the last run of "Conferir", not
            // the current text.
            QVERIFY(!salvar->isEnabled());
            clicar(botao(dlg, QStringLiteral("Conferir")));
            QVERIFY(salvar->isEnabled());
            // There is one contract, but it has two owners, and the file counts 2 locações.
            QVERIFY2(caixa->toPlainText().startsWith(QStringLiteral("✅ 2 locações no arquivo de 2024.")), qPrintable(caixa->toPlainText()));
            // The missing CPF of an owner is reported as something to check and does not prevent
            // saving, unlike the CPF of the person responsible.
            QVERIFY(caixa->toPlainText().contains(QStringLiteral("confira o CPF/CNPJ do proprietário Carlos Souza.")));

            // Salvar numa pasta em que nem o administrador grava: a caixa crítica, e nada fica gravado
            quandoModal<QFileDialog>([&](QFileDialog *fd) {
                // fileNameEdit is the name Qt gives the file name field in its own file dialog, so
                // this relies on the Qt dialog and not on the one of the desktop.
                auto *campo = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                proposto = campo ? campo->text() : QString();
                campo->setText(QStringLiteral("/sys/DIMOB-2024.txt"));
                // QFileDialog declares accept as protected. The call goes through the public one
                // of QDialog and, being virtual, still runs the version of the file dialog.
                static_cast<QDialog *>(fd)->accept();
            });
            CaixaLida lida;
            // The answers to the file dialog and to the message box are both waiting before the
            // click, because the click returns after the two have closed.
            responderCaixa(QStringLiteral("OK"), &lida);
            clicar(salvar);
            QCOMPARE(lida.titulo, QStringLiteral("DIMOB"));
            QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível gravar o arquivo:\n")), qPrintable(lida.texto));
            QVERIFY(!QFile::exists(QStringLiteral("/sys/DIMOB-2024.txt")));

            // Agora grava: o arquivo é o de Dimob::gerar, e o CPF fica guardado
            quandoModal<QFileDialog>([&](QFileDialog *fd) {
                fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(destino);
                static_cast<QDialog *>(fd)->accept();
            });
            CaixaLida ok;
            responderCaixa(QStringLiteral("OK"), &ok);
            clicar(salvar);
            QVERIFY2(ok.texto.startsWith(QStringLiteral("✅ Arquivo gravado:\n")), qPrintable(ok.texto));
            QFile gravado(destino);
            QVERIFY(gravado.open(QIODevice::ReadOnly));
            // The bytes on disk have to equal what Dimob::gerar returns for the same year and CPF,
            // so any conversion while writing would show here.
            QCOMPARE(gravado.readAll(), Dimob::gerar(2024, QStringLiteral("529.982.247-25"), false, QString()).arquivo);
            // Saving leaves the dialog open, so the handler has to close it for abrirDialogo to
            // return.
            QVERIFY(dlg->isVisible());
            feito = true;
            dlg->reject();
        });
        Dimob::abrirDialogo(nullptr, 2024);
        QVERIFY(feito);
        QVERIFY(proposto.endsWith(QStringLiteral("DIMOB-2024.txt")));
        // After the successful save, the CPF is stored with its punctuation, just as it was typed.
        QCOMPARE(CfgApp::valor(QStringLiteral("dimob_cpf_responsavel")), QStringLiteral("529.982.247-25"));
    }

    // Quem só vê os informes gera o arquivo da DIMOB, mas o CPF digitado não fica guardado: a caixa diz por
    // quê, e a configuração continua a que era
    void soVerNaoGuardaOCpf()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The earlier CPF is stored before the restricted user logs in. It differs from the one
        // typed later, so the end of the test can tell which of the two remained.
        CfgApp::salvar(QStringLiteral("dimob_cpf_responsavel"), QStringLiteral("111.444.777-35"));
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("informe_ir"), 1));
        QString erro;
        // Calling it directly gives the exact refusal text, which is compared here and reused
        // below as the second half of the dialog's message.
        QVERIFY(!Dimob::salvarCpfResponsavel(QStringLiteral("529.982.247-25"), &erro));
        QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Informe para o IR. Fale com o administrador do tarvelo."));
        QTemporaryDir dir;
        const QString destino = dir.filePath(QStringLiteral("DIMOB-2024.txt"));
        bool feito = false;
        quandoModal(QStringLiteral("DIMOB"), [&](QWidget *w) {
            auto *dlg = qobject_cast<QDialog *>(w);
            // The dialog proposes the stored CPF, which the test then replaces by another valid
            // one.
            QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("cpf"))->text(), QStringLiteral("111.444.777-35"));
            substituir(dlg->findChild<QLineEdit *>(QStringLiteral("cpf")), QStringLiteral("529.982.247-25"));
            clicar(botao(dlg, QStringLiteral("Conferir")));
            CaixaLida recusa;
            // One click on save brings two message boxes and a file dialog. The refusal to store
            // goes to recusa and the success to gravado, so all the answers are armed before the
            // click.
            responderCaixa(QStringLiteral("OK"), &recusa);
            quandoModal<QFileDialog>([&](QFileDialog *fd) {
                fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(destino);
                static_cast<QDialog *>(fd)->accept();
            });
            CaixaLida gravado;
            responderCaixa(QStringLiteral("OK"), &gravado);
            clicar(botao(dlg, QStringLiteral("Salvar o arquivo...")));
            QCOMPARE(recusa.texto, QStringLiteral("O CPF do responsável não ficou guardado para a próxima vez:\n") + erro);
            QVERIFY2(gravado.texto.startsWith(QStringLiteral("✅ Arquivo gravado:\n")), qPrintable(gravado.texto));
            feito = true;
            dlg->reject();
        });
        Dimob::abrirDialogo(nullptr, 2024);
        QVERIFY(feito);
        QFile arquivo(destino);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        // The file carries the CPF that was typed, while the configuration below still has the old
        // one: the level limits what is stored, not what is generated.
        QCOMPARE(arquivo.readAll(), Dimob::gerar(2024, QStringLiteral("529.982.247-25"), false, QString()).arquivo);
        QCOMPARE(CfgApp::valor(QStringLiteral("dimob_cpf_responsavel")), QStringLiteral("111.444.777-35"));
        // Ends the restricted session, so the next test does not run with this user's level.
        Usuarios::sair();
    }

    // O ano fora da faixa vai para a ponta mais perto; a retificadora liga o recibo
    void anoERetificadora()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Stored as eleven plain digits. The dialog accepts it this way too, as the save button is
        // enabled on opening further down.
        CfgApp::salvar(QStringLiteral("dimob_cpf_responsavel"), QStringLiteral("52998224725"));
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
        // Each pair is the year asked for and the year shown: 1999 rises to the first one, 2005,
        // and 2031 falls to the year of the fixed date, 2025.
        for (const auto &[pedido, mostrado] : {qMakePair(1999, 2005), qMakePair(2031, 2025)}) {
            // Zero is outside the range of years, so a handler that did not run fails the
            // comparison below.
            int visto = 0;
            quandoModal(QStringLiteral("DIMOB"), [&](QWidget *w) {
                visto = w->findChild<QSpinBox *>(QStringLiteral("ano"))->value();
                qobject_cast<QDialog *>(w)->reject();
            });
            Dimob::abrirDialogo(nullptr, pedido);
            QCOMPARE(visto, mostrado);
        }
        quandoModal(QStringLiteral("DIMOB"), [&](QWidget *w) {
            auto *recibo = w->findChild<QLineEdit *>(QStringLiteral("recibo"));
            auto *caixa = w->findChild<QPlainTextEdit *>(QStringLiteral("resultado"));
            auto *salvar = botao(w, QStringLiteral("Salvar o arquivo..."));
            // With a valid CPF already stored, the check made on opening passes and saving is
            // possible at once.
            QVERIFY(salvar->isEnabled());
            QVERIFY(!recibo->isEnabled());
            clicar(botao(w, QStringLiteral("É retificadora (corrige uma DIMOB já entregue)")));
            QVERIFY(recibo->isEnabled());
            // Ticking the box enables the receipt field but leaves the save button as it was. The
            // missing receipt counts when "Conferir" runs, and that turns the button off.
            QVERIFY(salvar->isEnabled());
            clicar(botao(w, QStringLiteral("Conferir")));
            QVERIFY(!salvar->isEnabled());
            QVERIFY(caixa->toPlainText().contains(QStringLiteral("informe o número do recibo")));
            qobject_cast<QDialog *>(w)->reject();
        });
        Dimob::abrirDialogo(nullptr, 2024);
    }
};

// Generates a main that creates the application and runs the private slots. The moc file is
// included below because classes with Q_OBJECT are declared in this .cpp.
QTEST_MAIN(TstInformeIrView)
#include "tst_informeirview.moc"
