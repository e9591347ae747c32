/*
 * Drives the modal dialog that edits an Encargo and checks both what it writes back and the four
 * texts it gives for a list row. Each dialog test registers a callback with quandoModal first and
 * only then calls EncargoDialog::editar, because the callback has to act while that call is still
 * running. The callback finds widgets by object name, changes them and presses a button. After
 * editar returns, the test compares its result and the Encargo it was handed. Each test function
 * builds its own BancoTeste before it touches the dialog.
 */
#include "contratos/EncargoDialog.h"
#include "comuns/CampoValor.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>

using Lancamentos::Encargo;
using namespace Interacao;

// O diálogo de uma cobrança mensal do contrato e as colunas da sua linha na ficha.
class TstEncargoDialog : public QObject
{
    Q_OBJECT

private:
    // Searches the whole widget tree by type and object name, so renaming a widget in the dialog
    // breaks these tests. A missing widget aborts the program through qFatal, since callers use
    // the pointer at once and QVERIFY cannot return from a function that has a result.
    template <typename T>
    static T *campo(QWidget *raiz, const char *nome)
    {
        T *w = raiz->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qFatal("campo %s não achado", nome);
        return w;
    }
    // Selects by the code held as item data, not by the visible label. Through setCurrentIndex, Qt
    // signals a change only when the index really differs, which is what lets a test choose the
    // same type again without it counting as a change.
    static void escolherTipo(QWidget *dlg, const QString &codigo)
    {
        QComboBox *tipo = campo<QComboBox>(dlg, "tipo");
        const int i = tipo->findData(codigo);
        QVERIFY2(i >= 0, qPrintable(codigo));
        tipo->setCurrentIndex(i);
    }
    // The combo holds a bool as item data: true is the owner, false the agency, the same meaning
    // as Encargo::repassar.
    static bool doProprietario(QWidget *dlg) { return campo<QComboBox>(dlg, "repassar")->currentData().toBool(); }

private slots:
    // Runs once before the tests, so text formatted with the default QLocale comes out Brazilian
    // whatever the machine's settings are.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void textosDaLinha_data()
    {
        // The expected cells come in a fixed order: type, monthly value, period, and who keeps the
        // money.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<int>("parcelas");
        QTest::addColumn<bool>("repassar");
        QTest::addColumn<QStringList>("celulas");
        // The first month counts as an instalment, so ten from 03/2027 end nine months later, in
        // 12/2027.
        QTest::newRow("iptu em dez") << "iptu" << "" << 120.0 << "2027-03" << 10 << true
                                     << QStringList{"IPTU", "R$ 120,00", "a partir de 03/2027, 10 parcelas, até 12/2027", "o proprietário"};
        // One instalment takes the singular word and ends in the month it starts.
        QTest::newRow("uma parcela") << "iptu" << "" << 120.0 << "2027-03" << 1 << true
                                     << QStringList{"IPTU", "R$ 120,00", "a partir de 03/2027, 1 parcela, até 03/2027", "o proprietário"};
        // Zero instalments means no end month, not an empty charge.
        QTest::newRow("todo mes") << "iptu" << "" << 120.0 << "2027-03" << 0 << true
                                  << QStringList{"IPTU", "R$ 120,00", "a partir de 03/2027, enquanto durar o contrato", "o proprietário"};
        // The description matches the type's name once its outer spaces are gone, so it is not
        // repeated after a dash.
        QTest::newRow("descricao igual ao nome") << "iptu" << " IPTU " << 120.0 << "2027-03" << 0 << true
                                                 << QStringList{"IPTU", "R$ 120,00", "a partir de 03/2027, enquanto durar o contrato", "o proprietário"};
        // An empty start month reads as the beginning of the contract, and a description of its
        // own is trimmed and joined to the type name.
        QTest::newRow("descricao propria") << "seguro" << " Porto Seguro " << 1234.5 << "" << 0 << false
                                           << QStringList{"Seguro incêndio — Porto Seguro", "R$ 1.234,50", "desde o início, enquanto durar o contrato", "a imobiliária"};
        // A code with no known name is shown as it is, so the row still has a label.
        QTest::newRow("codigo fora do catalogo") << "item_77" << "" << 0.0 << "2026-01" << 2 << false
                                                 << QStringList{"item_77", "R$ 0,00", "a partir de 01/2026, 2 parcelas, até 02/2026", "a imobiliária"};
    }

    void textosDaLinha()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, descricao);
        QFETCH(double, valor);
        QFETCH(QString, inicio);
        QFETCH(int, parcelas);
        QFETCH(bool, repassar);
        QFETCH(QStringList, celulas);
        BancoTeste banco;
        QVERIFY(banco.ok());
        Encargo e;
        e.tipo = tipo;
        e.descricao = descricao;
        e.valor = valor;
        e.inicio = inicio;
        e.parcelas = parcelas;
        e.repassar = repassar;
        QCOMPARE(EncargoDialog::textosDaLinha(e), celulas);
    }

    void novaCobrancaPeloDialogo()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        Encargo e;
        // The month is kept as yyyy-MM, while the date field needs a full date: 2026-08 opens as 1
        // August 2026.
        e.inicio = QStringLiteral("2026-08");
        bool viu = false;
        quandoModal(QStringLiteral("Incluir cobrança mensal"), [&viu](QWidget *dlg) {
            viu = true;
            // Os itens que a geração e o encerramento lançam sozinhos não aparecem
            QComboBox *tipo = campo<QComboBox>(dlg, "tipo");
            QCOMPARE(tipo->currentData().toString(), QStringLiteral("extra"));
            for (const char *fora : {"aluguel", "fundo_reserva", "multa"})
                QCOMPARE(tipo->findData(QString::fromLatin1(fora)), -1);
            // An exact count, so adding or removing an offered type means changing this number
            // too.
            QCOMPARE(tipo->count(), 10);
            QCOMPARE(campo<QLineEdit>(dlg, "descricao")->placeholderText().left(15), QStringLiteral("ex.: IPTU 2027,"));
            QCOMPARE(campo<QDateEdit>(dlg, "inicio")->date(), QDate(2026, 8, 1));
            QCOMPARE(campo<QSpinBox>(dlg, "parcelas")->text(), QStringLiteral("todas (enquanto durar o contrato)"));
            escolherTipo(dlg, QStringLiteral("iptu"));
            QVERIFY(doProprietario(dlg));
            digitar(campo<QLineEdit>(dlg, "descricao"), QStringLiteral("  Carnê   IPTU "));
            CampoValor *valor = campo<CampoValor>(dlg, "valor");
            // Typed digits fill the value from the centavos up: 12000 becomes R$ 120,00.
            digitar(valor, QStringLiteral("12000"));
            QCOMPARE(valor->text(), QStringLiteral("R$ 120,00"));
            campo<QDateEdit>(dlg, "inicio")->setDate(QDate(2027, 3, 1));
            campo<QSpinBox>(dlg, "parcelas")->setValue(10);
            QCOMPARE(campo<QSpinBox>(dlg, "parcelas")->text(), QStringLiteral("10 parcelas"));
            clicar(botao(dlg, QStringLiteral("OK")));
        });
        // The last argument is true for a new charge and false for an existing one, and the window
        // title awaited by quandoModal follows it.
        QVERIFY(EncargoDialog::editar(nullptr, &e, true));
        // Without this flag the test could pass with its callback, and the checks inside it, never
        // having run.
        QVERIFY(viu);
        QCOMPARE(e.id, 0);
        QCOMPARE(e.tipo, QStringLiteral("iptu"));
        // Outer spaces are dropped and the three inner ones shrink to one.
        QCOMPARE(e.descricao, QStringLiteral("Carnê IPTU"));
        QCOMPARE(e.valor, 120.0);
        QCOMPARE(e.inicio, QStringLiteral("2027-03"));
        QCOMPARE(e.parcelas, 10);
        QVERIFY(e.repassar);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(EncargoDialog::textosDaLinha(e),
                 (QStringList{"IPTU — Carnê IPTU", "R$ 120,00", "a partir de 03/2027, 10 parcelas, até 12/2027", "o proprietário"}));
    }

    void trocarTipoMudaComQuemFica()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        // Gravada como da imobiliária, embora o IPTU seja do proprietário: abrir não muda a escolha
        Encargo e;
        e.id = 5;
        e.tipo = QStringLiteral("iptu");
        e.descricao = QStringLiteral("Carnê");
        e.valor = 120;
        e.inicio = QStringLiteral("2027-03");
        e.parcelas = 10;
        e.repassar = false;
        quandoModal(QStringLiteral("Mudar cobrança mensal"), [](QWidget *dlg) {
            QCOMPARE(campo<QComboBox>(dlg, "tipo")->currentText(), QStringLiteral("IPTU"));
            QCOMPARE(campo<QLineEdit>(dlg, "descricao")->text(), QStringLiteral("Carnê"));
            QCOMPARE(campo<CampoValor>(dlg, "valor")->text(), QStringLiteral("R$ 120,00"));
            QCOMPARE(campo<QDateEdit>(dlg, "inicio")->text(), QStringLiteral("03/2027"));
            QCOMPARE(campo<QSpinBox>(dlg, "parcelas")->value(), 10);
            QVERIFY(!doProprietario(dlg));
            escolherTipo(dlg, QStringLiteral("iptu"));
            QVERIFY(!doProprietario(dlg)); // o mesmo tipo não é troca
            // Insurance belongs to the agency, which was already selected, so it takes the return
            // to IPTU below to show the choice following the type.
            escolherTipo(dlg, QStringLiteral("seguro"));
            QCOMPARE(campo<QComboBox>(dlg, "tipo")->currentText(), QStringLiteral("Seguro incêndio"));
            QVERIFY(!doProprietario(dlg));
            escolherTipo(dlg, QStringLiteral("iptu"));
            QVERIFY(doProprietario(dlg));
            escolherTipo(dlg, QStringLiteral("seguro"));
            QVERIFY(!doProprietario(dlg));
            escolherTipo(dlg, QStringLiteral("agua"));
            QVERIFY(doProprietario(dlg));
            clicar(botao(dlg, QStringLiteral("OK")));
        });
        QVERIFY(EncargoDialog::editar(nullptr, &e, false));
        QCOMPARE(e.id, 5);
        QCOMPARE(e.tipo, QStringLiteral("agua"));
        QVERIFY(e.repassar);
        // Changing the type leaves the typed description alone.
        QCOMPARE(e.descricao, QStringLiteral("Carnê"));
    }

    void cancelarNaoMudaNada()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        Encargo e;
        e.tipo = QStringLiteral("iptu");
        e.valor = 50;
        e.repassar = true;
        quandoModal(QStringLiteral("Mudar cobrança mensal"), [](QWidget *dlg) {
            // In the dialog this also moves the choice to the agency, so repassar still being true
            // afterwards shows that widget state did not leak into the Encargo.
            escolherTipo(dlg, QStringLiteral("seguro"));
            digitar(campo<QLineEdit>(dlg, "descricao"), QStringLiteral("Outra"));
            clicar(botao(dlg, QStringLiteral("Cancelar")));
        });
        QVERIFY(!EncargoDialog::editar(nullptr, &e, false));
        QCOMPARE(e.tipo, QStringLiteral("iptu"));
        QVERIFY(e.descricao.isEmpty());
        QVERIFY(e.repassar);
    }

    void valorZeroNaoFecha()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        Encargo e;
        CaixaLida lida;
        bool continuouAberto = false;
        quandoModal(QStringLiteral("Incluir cobrança mensal"), [&lida, &continuouAberto](QWidget *dlg) {
            CampoValor *valor = campo<CampoValor>(dlg, "valor");
            QCOMPARE(valor->text(), QStringLiteral("R$ 0,00"));
            // Prepared before the click, because the message box opens while that click is being
            // handled.
            responderCaixa(QStringLiteral("OK"), &lida);
            clicar(botao(dlg, QStringLiteral("OK")));
            continuouAberto = dlg->isVisible();
            digitar(valor, QStringLiteral("5"));
            clicar(botao(dlg, QStringLiteral("OK")));
        });
        QVERIFY(EncargoDialog::editar(nullptr, &e, true));
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Cobrança mensal"));
        QCOMPARE(lida.texto, QStringLiteral("Digite o valor por mês."));
        QVERIFY(continuouAberto);
        // A single typed 5 is five centavos. Comparing whole centavos avoids depending on how a
        // double holds 0.05.
        QCOMPARE(qRound(e.valor * 100), 5);
    }

    void tipoInativoAbreNoPrimeiroOferecido()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        // Must run before the dialog opens, as the list it offers then has to lack this code.
        BancoTeste::exec(QStringLiteral("UPDATE itens_cobranca SET ativo = 0 WHERE codigo = 'iptu'"));
        Encargo e;
        e.id = 9;
        e.tipo = QStringLiteral("iptu");
        e.valor = 10;
        e.repassar = false;
        quandoModal(QStringLiteral("Mudar cobrança mensal"), [](QWidget *dlg) {
            QComboBox *tipo = campo<QComboBox>(dlg, "tipo");
            QCOMPARE(tipo->findData(QStringLiteral("iptu")), -1);
            QCOMPARE(tipo->currentIndex(), 0);
            QCOMPARE(tipo->currentData().toString(), QStringLiteral("condominio"));
            QVERIFY(!doProprietario(dlg)); // abrir não aplica a regra do tipo
            clicar(botao(dlg, QStringLiteral("OK")));
        });
        QVERIFY(EncargoDialog::editar(nullptr, &e, false));
        // OK writes back the type on show, so the charge leaves IPTU although nobody touched the
        // list.
        QCOMPARE(e.tipo, QStringLiteral("condominio"));
        QVERIFY(!e.repassar);
    }
};

// Supplies main with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstEncargoDialog)
#include "tst_encargodialog.moc"
