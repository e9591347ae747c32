/*
 * Drives the person chooser dialog as a user would and checks which id comes back, and also checks
 * the text that joins a name to its document. Each run starts on a new test database, gets its
 * people through direct inserts and then opens the dialog through the real entry point. Because
 * that call returns a result just when the dialog ends, the clicks, keys and readings happen in a
 * callback registered beforehand. What the callback reads goes into plain values, and the
 * comparisons are made after the dialog has closed.
 */
#include "pessoas/EscolherPessoa.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

// O escolhedor de pessoa que as outras telas usam e o nome seguido do documento.
class TstEscolherPessoa : public QObject
{
    Q_OBJECT

private:
    // Rebuilt around every test and every data row, so tests can reuse ids such as 1 and 2 without
    // colliding.
    std::unique_ptr<BancoTeste> banco;

    // Values are bound by position, so their order must follow the column list. Ids are chosen by
    // the caller, which lets a test compare the chooser's result with a known person. By default
    // the person is active and of type PF.
    static void pessoa(int id, const QString &nome, const QString &doc = QString(), const QString &celular = QString(),
                       int ativo = 1, const QString &tipo = QStringLiteral("PF"))
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, celular, ativo, tipo_pessoa) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {id, nome, doc, celular, ativo, tipo});
    }

    // Holds copies of what the dialog showed, since the widgets can't be relied on once the call
    // has returned. The two Escolher flags start at the opposite of what listaOsDoPapelPrimeiro
    // expects, so a callback that never ran makes that test fail.
    struct Lido
    {
        QString titulo;
        QString dica;
        QString placeholder;
        QStringList cabecalhos;
        QStringList nomes;
        QList<bool> negrito;
        bool escolherLigadoAntes = true;
        bool escolherLigadoDepois = false;
        bool foco = false;
    };

    // Reads column 0 straight from the model, so the list keeps the row order the table displays
    // and includes any role suffix in the text.
    static QStringList nomesDa(QTableView *t)
    {
        QStringList n;
        for (int r = 0; r < t->model()->rowCount(); ++r)
            n << t->model()->index(r, 0).data().toString();
        return n;
    }

    // Abre o escolhedor, deixa a função agir sobre o diálogo e devolve o resultado
    static int escolherCom(const QString &papel, const std::function<void(QDialog *, Lido &)> &agir, Lido *lido = nullptr)
    {
        Lido local;
        // A caller that doesn't need the readings passes nothing, and the callback then writes to
        // the local copy instead of testing for null.
        Lido &l = lido ? *lido : local;
        // Must be registered before escolher, which blocks while the dialog is open. Capturing by
        // reference works because the dialog ends before this function returns.
        Interacao::quandoModal<QDialog>([&](QDialog *dlg) {
            auto *t = dlg->findChild<QTableView *>();
            l.titulo = dlg->windowTitle();
            l.dica = dlg->findChild<QLabel *>()->text();
            l.placeholder = dlg->findChild<QLineEdit *>()->placeholderText();
            for (int c = 0; c < t->model()->columnCount(); ++c)
                l.cabecalhos << t->model()->headerData(c, Qt::Horizontal).toString();
            // hasFocus also needs an active window, which a test run may not get. The dialog's own
            // focusWidget covers that case, as it names the field that holds focus inside the
            // window.
            l.foco = dlg->findChild<QLineEdit *>()->hasFocus() || dlg->focusWidget() == dlg->findChild<QLineEdit *>();
            // Read before agir, so it shows the button's state while the test has selected nothing
            // yet.
            l.escolherLigadoAntes = Interacao::botao(dlg, "Escolher")->isEnabled();
            agir(dlg, l);
            // Ends a dialog that agir left open, for otherwise escolher would keep waiting.
            // Callbacks that just read the list depend on this.
            if (dlg->isVisible())
                dlg->reject();
        });
        // The 0 leaves nobody out of the list; deixaUmDeFora passes a real id in that position.
        return EscolherPessoa::escolher(nullptr, QStringLiteral("Escolher o corretor"), 0, papel);
    }

private Q_SLOTS:
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    // Dropping the database here matters for order: assigning a new one in init would otherwise
    // build it before the previous one was destroyed.
    void cleanup() { banco.reset(); }

    void listaOsDoPapelPrimeiro()
    {
        pessoa(1, "Bruno Dias");
        pessoa(2, "Ana Souza");
        pessoa(3, "Élida Corretora");
        pessoa(4, "Carla Corretora");
        pessoa(5, "Zeca Inativo", "", "", 0);
        // Person 5 gets the role too, so being inactive is the one reason for Zeca to be missing
        // from the list.
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (3, 'corretor'), (4, 'corretor'), (5, 'corretor')");
        Lido l;
        const int id = escolherCom(
            "corretor",
            [](QDialog *dlg, Lido &lido) {
                auto *t = dlg->findChild<QTableView *>();
                lido.nomes = nomesDa(t);
                // A row whose model gives no font yields a default QFont, which isn't bold and is
                // recorded as false.
                for (int r = 0; r < t->model()->rowCount(); ++r)
                    lido.negrito << (t->model()->index(r, 0).data(Qt::FontRole).value<QFont>().weight() == QFont::Bold);
                // Picks the second row, not the first, so the test can tell the selected person
                // from a mere first entry: the order is Carla (4), Élida (3), hence the expected
                // id 3.
                t->selectRow(1);
                lido.escolherLigadoDepois = Interacao::botao(dlg, "Escolher")->isEnabled();
                Interacao::clicar(Interacao::botao(dlg, "Escolher"));
            },
            &l);
        QCOMPARE(l.titulo, QStringLiteral("Escolher o corretor"));
        QCOMPARE(l.dica, QStringLiteral("Busque pelo nome, CPF/CNPJ ou celular e dê dois cliques (ou Escolher). Quem não "
                                        "estiver na lista é cadastrado antes em <b>Pessoas</b>."));
        QCOMPARE(l.placeholder, QStringLiteral("Buscar..."));
        QCOMPARE(l.cabecalhos, QStringList({"Nome", "CPF / CNPJ", "Celular"}));
        // Os corretores primeiro (acento e caixa não contam na ordem), marcados; inativos nunca
        QCOMPARE(l.nomes, QStringList({"Carla Corretora  (corretor)", "Élida Corretora  (corretor)", "Ana Souza",
                                       "Bruno Dias"}));
        QCOMPARE(l.negrito, QList<bool>({true, true, false, false}));
        QVERIFY(!l.escolherLigadoAntes);
        QVERIFY(l.escolherLigadoDepois);
        QVERIFY(l.foco);
        QCOMPARE(id, 3);
    }

    void semPapelSoAOrdemAlfabetica()
    {
        // Lower case and an accent are mixed on purpose. Ordering by character code would give
        // Carla, bruno, Álvaro, while the expected order ignores both.
        pessoa(1, "bruno");
        pessoa(2, "Álvaro");
        pessoa(3, "Carla");
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (3, 'corretor')");
        Lido l;
        // With an empty role Carla gets neither priority nor the suffix, even though she is
        // registered as corretor.
        escolherCom(QString(), [](QDialog *dlg, Lido &lido) { lido.nomes = nomesDa(dlg->findChild<QTableView *>()); }, &l);
        QCOMPARE(l.nomes, QStringList({"Álvaro", "bruno", "Carla"}));
    }

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("nome") << "silva" << QStringList{"Ana Silva"};
        // Punctuation is ignored on both sides: "123.456" becomes 123456, which is found in
        // 12345678909.
        QTest::newRow("dígitos do CPF com pontuação") << "123.456" << QStringList{"Bruno 123"};
        // "(48) 9 9" reduces to 4899, the start of 48998765432, so spacing that differs from the
        // stored number still matches.
        QTest::newRow("dígitos do celular") << "(48) 9 9" << QStringList{"Ana Silva"};
        QTest::newRow("só dígitos") << "4899" << QStringList{"Ana Silva"};
        // Text without digits reduces to an empty digit string, which every document contains.
        // Comparing it would list everybody, so such a search must look at names alone.
        QTest::newRow("sem dígitos não casa documento") << "Carla" << QStringList{"Carla"};
        QTest::newRow("nome com dígitos") << "123" << QStringList{"Bruno 123"};
        QTest::newRow("nada") << "xyz" << QStringList{};
        QTest::newRow("vazia") << "" << QStringList{"Ana Silva", "Bruno 123", "Carla"};
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, nomes);
        pessoa(1, "Ana Silva", "111.444.777-35", "(48) 99876-5432");
        pessoa(2, "Bruno 123", "123.456.789-09", "(47) 3333-1111");
        pessoa(3, "Carla", "11.222.333/0001-81", "", 1, "PJ");
        // Shares both the name and the start of the phone with person 1, so the "silva" and "4899"
        // searches would return two rows if inactive people were let in.
        pessoa(4, "Ana Silva Inativa", "", "(48) 99876-0000", 0);
        Lido l;
        escolherCom(
            QString(),
            [texto](QDialog *dlg, Lido &lido) {
                auto *t = dlg->findChild<QTableView *>();
                // Selects a row before typing so the search has a selection to undo. With "xyz" no
                // row is left and Escolher must be off; with "silva" the single match turns it on
                // again.
                t->selectRow(0);
                Interacao::digitar(dlg->findChild<QLineEdit *>(), texto);
                lido.nomes = nomesDa(t);
                lido.escolherLigadoDepois = Interacao::botao(dlg, "Escolher")->isEnabled();
            },
            &l);
        QCOMPARE(l.nomes, nomes);
        // Cada busca refaz a lista e desfaz a seleção; a que deixa uma pessoa só a seleciona
        if (!texto.isEmpty())
            QCOMPARE(l.escolherLigadoDepois, nomes.size() == 1);
    }

    void cancelarOuSemSelecaoDaZero()
    {
        pessoa(1, "Ana");
        QCOMPARE(escolherCom(QString(), [](QDialog *dlg, Lido &) { Interacao::clicar(Interacao::botao(dlg, "Cancelar")); }), 0);
        QCOMPARE(escolherCom(QString(), [](QDialog *dlg, Lido &) { dlg->close(); }), 0);
        // Accepting without a selection still gives 0. Ana is the only person listed, so this also
        // shows that a lone row isn't taken before a search.
        QCOMPARE(escolherCom(QString(), [](QDialog *dlg, Lido &) { dlg->accept(); }), 0);
    }

    void doisCliquesEscolhem()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        const int id = escolherCom(QString(), [](QDialog *dlg, Lido &) {
            auto *t = dlg->findChild<QTableView *>();
            // Row 1 is Bia, and column 2 is her empty phone cell: a double click counts anywhere
            // on the row, not just on the name.
            const QModelIndex celula = t->model()->index(1, 2);
            // visualRect is in viewport coordinates, which is why the clicks go to the viewport
            // and not to the table itself.
            const QPoint ponto = t->visualRect(celula).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ponto);
        });
        QCOMPARE(id, 2);
    }

    // O teclado da busca: a seta para baixo passa para a lista (na primeira linha), Enter toma a linha
    // selecionada ou a única; com várias e nenhuma escolhida, Enter não fecha
    void tecladoDaBusca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<int>("escolhido");
        QTest::addColumn<bool>("ficouAberto");
        const int baixo = Qt::Key_Down, enter = Qt::Key_Return;
        QTest::newRow("uma só, Enter") << "Élida" << QList<int>{enter} << 3 << false;
        QTest::newRow("Enter do teclado numérico") << "Élida" << QList<int>{int(Qt::Key_Enter)} << 3 << false;
        // The search lists Carla (4) and then Élida (3). One Down lands on the first row and gives
        // 4; a second Down, in the next case, gives 3.
        QTest::newRow("para baixo e Enter") << "Corretora" << QList<int>{baixo, enter} << 4 << false;
        QTest::newRow("duas vezes para baixo") << "Corretora" << QList<int>{baixo, baixo, enter} << 3 << false;
        QTest::newRow("Page Down") << "Corretora" << QList<int>{int(Qt::Key_PageDown), enter} << 4 << false;
        // The 0 comes from escolherCom rejecting the dialog that Enter left open.
        QTest::newRow("várias sem escolher") << "Corretora" << QList<int>{enter} << 0 << true;
        QTest::newRow("nenhuma") << "xyz" << QList<int>{baixo, enter} << 0 << true;
    }
    void tecladoDaBusca()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, teclas);
        QFETCH(int, escolhido);
        QFETCH(bool, ficouAberto);
        pessoa(1, "Bruno Dias");
        // Ids run against the alphabetical order, so confusing a row's position with its id order
        // would show up in the result.
        pessoa(3, "Élida Corretora");
        pessoa(4, "Carla Corretora");
        bool aberto = false;
        int linhas = 0;
        bool escolherLigado = false;
        const int id = escolherCom(QString(), [&](QDialog *dlg, Lido &) {
            auto *busca = dlg->findChild<QLineEdit *>();
            Interacao::digitar(busca, texto);
            // The row count and button state are taken before any key is sent, so they describe
            // the effect of the search alone.
            linhas = dlg->findChild<QTableView *>()->model()->rowCount();
            escolherLigado = Interacao::botao(dlg, "Escolher")->isEnabled();
            // The target is looked up again for each key because Down moves focus from the search
            // field to the list, and the next key must go there.
            for (const int tecla : teclas)
                QTest::keyClick(dlg->focusWidget(), Qt::Key(tecla),
                                tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // Read inside the callback, before escolherCom closes whatever is still open;
            // afterwards it would tell nothing about the keys.
            aberto = dlg->isVisible();
        });
        QCOMPARE(id, escolhido);
        QCOMPARE(aberto, ficouAberto);
        // Uma linha só fica selecionada já na busca, com o Escolher ligado
        QCOMPARE(escolherLigado, linhas == 1);
    }

    // Calls escolher directly because escolherCom fixes the third argument at 0. Passing 1 removes
    // Ana and leaves Bia.
    void deixaUmDeFora()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        QStringList nomes;
        Interacao::quandoModal<QDialog>([&](QDialog *w) {
            nomes = nomesDa(w->findChild<QTableView *>());
            w->reject();
        });
        EscolherPessoa::escolher(nullptr, "x", 1, QString());
        QCOMPARE(nomes, QStringList({"Bia"}));
    }

    void nomeComDocumento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("PJ") << "PJ" << "11.222.333/0001-81" << 1 << "Fulana (CNPJ 11.222.333/0001-81)";
        QTest::newRow("PF") << "PF" << "529.982.247-25" << 1 << "Fulana (CPF 529.982.247-25)";
        // Only the exact "PJ" selects the CNPJ label, so lower-case "pj" falls to CPF. The
        // document is printed as stored, without adding punctuation.
        QTest::newRow("outro tipo") << "pj" << "52998224725" << 1 << "Fulana (CPF 52998224725)";
        QTest::newRow("sem documento") << "PJ" << "" << 1 << "Fulana";
        // An inactive person still gets a name here, unlike in the chooser's list.
        QTest::newRow("inativa") << "PF" << "529.982.247-25" << 0 << "Fulana (CPF 529.982.247-25)";
    }
    void nomeComDocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, doc);
        QFETCH(int, ativo);
        QFETCH(QString, esperado);
        pessoa(7, "Fulana", doc, "", ativo, tipo);
        QCOMPARE(EscolherPessoa::nomeComDocumento(7), esperado);
        // Id 8 was never inserted, and an unknown id gives an empty string.
        QCOMPARE(EscolherPessoa::nomeComDocumento(8), QString());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstEscolherPessoa)
#include "tst_escolherpessoa.moc"
