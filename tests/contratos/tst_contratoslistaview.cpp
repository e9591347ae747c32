/*
 * Checks the contract list screen on its own: texts, colours, sorting, search, button states,
 * permissions and the dialogs it opens. Tests usually fill the database, open the screen with
 * abrir and then compare what the model and the buttons show. Rows inserted after abrir appear
 * after a reload, which several tests use to prove when one happens. Dialogs are answered by
 * handlers registered before the click that opens them, and those handlers often change the
 * database to stand for work done inside the dialog. cleanup logs out and destroys the screen
 * before the database.
 */
#include "comuns/FichaDialog.h"
#include "contratos/ContratosListaView.h"
#include "contratos/ContratosView.h"
#include "contratos/ReajustesDialog.h"
#include "documentos/DocumentosTarvelo.h"
#include "rede/SyncRede.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/VistoriasDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Looks the button up by its current text, so it also proves that the label exists. A missing one
// aborts the run through qFatal, and callers can therefore use the pointer directly.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

// Dates relative to the day of the run, in the format the tables store: hoje(-1) is yesterday,
// which keeps a contract just expired whenever the tests run.
QString hoje(int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// A tela "Contratos": colunas, busca, encerrados, botões pela seleção, recusas da exclusão e a ficha.
class TstContratosListaView : public QObject
{
    Q_OBJECT

private:
    // Declared before tela so that it is destroyed after it, since members are destroyed in
    // reverse order. cleanup follows the same order explicitly.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<ContratosListaView> tela;

    // The returned pointer is not owned by the caller and is valid until tela is reset or abrir
    // runs again. Data inserted before this call is already in the list at the first check.
    ContratosListaView *abrir()
    {
        tela = std::make_unique<ContratosListaView>();
        tela->resize(1100, 700);
        tela->show();
        QApplication::processEvents();
        return tela.get();
    }
    static void pessoa(int id, const QString &nome)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
    }
    // grupo is the id of a row in grupos; the default 0 leaves the property without one.
    static void imovel(int id, const QString &identificacao, const QString &rua, const QString &nr, int grupo = 0)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, endereco, nr) VALUES (?, ?, ?, ?, ?)"),
                         {id, grupo, identificacao, rua, nr});
    }
    // id is 64-bit and may carry large values such as 20000015. An empty fim makes a contract with
    // no end date.
    static void contrato(qint64 id, int idImovel, double aluguel, int dia, const QString &inicio, const QString &fim,
                         const QString &situacao, const QList<int> &locatarios)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio, fim, "
                                        "situacao) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {id, idImovel, aluguel, dia, inicio, fim, situacao});
        // An empty list inserts nothing, which is how a contract without tenants is made.
        for (int p : locatarios)
            BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, "
                                            "'locatario')"),
                             {id, p});
    }
    // Três contratos ativos e um encerrado, com fiador (que não aparece) e um contrato sem locatário
    static void carteira()
    {
        // The dates keep the statuses stable over time: contract 20000015 ends in 2099, 3 ended
        // yesterday, 21 has no end and 4 is closed. Contracts 3 and 4 share property 11, which
        // later exercises ties in the sort. The tenants of 20000015 are linked with Zélia first,
        // so the order shown is not just the order of the ids.
        pessoa(1, "Zélia Prado");
        pessoa(2, "Bruno Alves");
        pessoa(3, "Carla Dias");
        pessoa(4, "Fiador Fulano");
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (7, 'condominio', 'Residencial Ipê')"));
        imovel(10, "Apto 101", "", "", 7);
        imovel(11, "Casa Azul", "Rua das Flores", "45");
        imovel(12, "Sala 3", "Av. Central", "");
        contrato(20000015, 10, 1500, 5, "2024-02-01", "2099-01-31", "ativo", {1, 2});
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (20000015, 4, "
                                        "'fiador')"));
        contrato(3, 11, 900, 10, "2023-05-10", hoje(-1), "ativo", {3});
        contrato(21, 12, 12345.5, 28, "2022-01-01", "", "ativo", {});
        contrato(4, 11, 700, 1, "2020-01-01", "2022-12-31", "encerrado", {2});
    }
    static QTableView *tabela(QWidget *v) { return v->findChild<QTableView *>(); }
    // Reads in the order of the view's model, so the result reflects the current sort and filter.
    // Another role can be asked for, as linhaDoId does with the ids.
    static QStringList coluna(QWidget *v, int c, int papel = Qt::DisplayRole)
    {
        QStringList n;
        auto *m = tabela(v)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            n << m->index(r, c).data(papel).toString();
        return n;
    }
    static QStringList linha(QWidget *v, int r)
    {
        QStringList t;
        auto *m = tabela(v)->model();
        for (int c = 0; c < m->columnCount(); ++c)
            t << m->index(r, c).data().toString();
        return t;
    }
    // An empty string means the model gives no foreground for the cell, so "no colour of its own"
    // can be told apart from a colour such as "#888888".
    static QString cor(QWidget *v, int r, int c)
    {
        const QVariant d = tabela(v)->model()->index(r, c).data(Qt::ForegroundRole);
        return d.isValid() ? d.value<QBrush>().color().name() : QString();
    }
    static QString contagem(QWidget *v) { return v->findChild<QLabel *>(QStringLiteral("contagem"))->text(); }
    // Ids are compared as complete texts, so 2 does not match 21. Returns -1 when the contract is
    // filtered out or hidden.
    static int linhaDoId(QWidget *v, qint64 id) { return int(coluna(v, 0, Qt::UserRole).indexOf(QString::number(id))); }
    static void selecionarId(QWidget *v, qint64 id)
    {
        // The failed check returns from this helper and not from the test, which goes on with the
        // failure recorded.
        const int r = linhaDoId(v, id);
        QVERIFY2(r >= 0, "contrato fora da lista");
        // visualRect uses viewport coordinates, which is why the click goes to viewport() and not
        // to the table itself. A real click also exercises the selection handling that setting an
        // index would not.
        const QRect ret = tabela(v)->visualRect(tabela(v)->model()->index(r, 1));
        QTest::mouseClick(tabela(v)->viewport(), Qt::LeftButton, {}, ret.center());
        QApplication::processEvents();
    }
    // Gives tecladoDaBusca the key that its data function knows only as a local constant.
    static int baixo() { return Qt::Key_Down; }
    static void clicarCabecalho(QWidget *v, int secao)
    {
        QHeaderView *h = tabela(v)->horizontalHeader();
        // sectionViewportPosition is the left edge of the section; 5 pixels in and half the height
        // down fall inside the header cell.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, h->height() / 2));
        QApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup()
    {
        // The login is kept outside this object, so a restricted user from one test would
        // otherwise still be logged in during the next. The screen then goes before the database
        // it reads.
        Usuarios::sair();
        tela.reset();
        banco.reset();
    }

    void vaziaEContagem()
    {
        ContratosListaView *v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("0 contratos"));
        QStringList cabecalhos;
        for (int c = 0; c < tabela(v)->model()->columnCount(); ++c)
            cabecalhos << tabela(v)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabecalhos, QStringList({"Nº", "Imóvel", "Locatário(s)", "Aluguel", "Vence", "Vigência", "Situação"}));
        // The list opens sorted by the property, ascending. Tests that click this header must
        // allow for the first click reversing it.
        QCOMPARE(tabela(v)->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(tabela(v)->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(bt(v, "Novo contrato")->isEnabled());
        QVERIFY(bt(v, "Reajustes...")->isEnabled());
        // These six act on a selected contract, and with an empty list there is none.
        for (const char *b : {"Exibir", "Alterar", "Excluir", "Documento...", "Vistoria...", "Encerrar contrato"})
            QVERIFY2(!bt(v, b)->isEnabled(), b);
        QCOMPARE(bt(v, "Excluir")->toolTip(), QStringLiteral("Apaga o contrato (não tem nada ligado a ele)."));
        // Os oito da mesma largura: o texto mais largo ("Encerrar contrato") + 36
        const int largura = std::max(84, bt(v, "Encerrar contrato")->fontMetrics().horizontalAdvance("Encerrar contrato")) + 36;
        // The minimum of 84 applies before the margin is added: a text 60 pixels wide gives 84 +
        // 36 = 120, and one of 110 gives 146.
        for (const char *b : {"Novo contrato", "Exibir", "Alterar", "Excluir", "Documento...", "Vistoria...",
                              "Encerrar contrato", "Reajustes..."})
            QCOMPARE(bt(v, b)->width(), largura);
        QCOMPARE(v->findChild<QLineEdit *>()->placeholderText(),
                 QStringLiteral("Buscar por imóvel, inquilino ou número do contrato"));
        QVERIFY(!v->findChild<QCheckBox *>()->isChecked());
        // The first screen is discarded before the data changes, so the second count comes from a
        // fresh load.
        tela.reset();
        carteira();
        // Leaves contract 3 as the one still active, to check the singular form of the label.
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado' WHERE id <> 3"));
        v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("1 contrato"));
    }

    // Os textos de cada coluna, as cores e a ordem inicial pelo imóvel
    void colunasETextos()
    {
        carteira();
        ContratosListaView *v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("3 contratos"));
        QCOMPARE(coluna(v, 1), QStringList({"Apto 101 - Residencial Ipê", "Casa Azul - Rua das Flores, 45", "Sala 3 - Av. Central"}));
        // The large id is shown in two parts: 20000015 is 2 times 10,000,000 plus 15, hence
        // "2-15". Small ids such as 3 appear as they are. The tenants come out by name, although
        // Zélia was linked first.
        QCOMPARE(linha(v, 0), QStringList({"2-15", "Apto 101 - Residencial Ipê", "Bruno Alves e Zélia Prado", "R$ 1.500,00",
                                           "dia 5", "01/02/2024 a 31/01/2099", "ativo"}));
        // The stored situation is still "ativo"; the status shown comes from the end date, which
        // was yesterday.
        QCOMPARE(linha(v, 1), QStringList({"3", "Casa Azul - Rua das Flores, 45", "Carla Dias", "R$ 900,00", "dia 10",
                                           "10/05/2023 a " + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"),
                                           "prazo vencido"}));
        // Sem data de fim, nada vence
        QCOMPARE(linha(v, 2), QStringList({"21", "Sala 3 - Av. Central", "", "R$ 12.345,50", "dia 28", "01/01/2022 a ", "ativo"}));
        // Green marks a running contract and orange an expired one. The colour belongs to the
        // status cell here; the property cell of the same row has none.
        QCOMPARE(cor(v, 0, 6), QStringLiteral("#2f9e44"));
        QCOMPARE(cor(v, 1, 6), QStringLiteral("#e67700"));
        QCOMPARE(cor(v, 0, 1), QString());
        // The real id travels in Qt::UserRole, since the visible "2-15" is only a presentation.
        // The next role tells whether the contract is active, and it is false for a closed one, as
        // encerradosComACaixa checks.
        QCOMPARE(tabela(v)->model()->index(0, 0).data(Qt::UserRole).toLongLong(), 20000015);
        QVERIFY(tabela(v)->model()->index(0, 0).data(Qt::UserRole + 1).toBool());
        QCOMPARE(tabela(v)->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(tabela(v)->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!(tabela(v)->model()->flags(tabela(v)->model()->index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(tabela(v)->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    }

    // "Nº" e "Aluguel" pelo número; "Vence" pelo texto
    void ordemDasColunas_data()
    {
        QTest::addColumn<int>("secao");
        QTest::addColumn<QStringList>("crescente");
        // A text sort would give "2-15", "21", "3"; sorting by id gives 3, 21, 20000015.
        QTest::newRow("numero") << 0 << QStringList({"3", "21", "2-15"});
        // As text, "R$ 1.500,00" and "R$ 12.345,50" would both come before "R$ 900,00".
        QTest::newRow("aluguel") << 3 << QStringList({"R$ 900,00", "R$ 1.500,00", "R$ 12.345,50"});
        // Here the text order is the expected one, so "dia 5" comes last, because "5" sorts after
        // "1" and "2".
        QTest::newRow("vence") << 4 << QStringList({"dia 10", "dia 28", "dia 5"});
    }
    void ordemDasColunas()
    {
        QFETCH(int, secao);
        QFETCH(QStringList, crescente);
        carteira();
        ContratosListaView *v = abrir();
        // Selected before sorting, to check that the selection follows the contract and not the
        // row number.
        selecionarId(v, 3);
        // None of the tested sections is the initial one, so the first click sorts ascending and
        // the second reverses it.
        clicarCabecalho(v, secao);
        QCOMPARE(coluna(v, secao), crescente);
        // A linha escolhida acompanha a reordenação
        QCOMPARE(v->idSelecionado(), 3);
        // The current index has to move with the row as well, since keyboard navigation starts
        // from it.
        QCOMPARE(tabela(v)->currentIndex().row(), linhaDoId(v, 3));
        clicarCabecalho(v, secao);
        std::reverse(crescente.begin(), crescente.end());
        QCOMPARE(coluna(v, secao), crescente);
        // A ordem vale também depois de recarregar
        v->carregar();
        QCOMPARE(coluna(v, secao), crescente);
    }

    // O imóvel e os locatários ordenam na ordem do português (acento e caixa não contam, números pelo valor),
    // não pelo código das letras
    void ordemDosNomes_data()
    {
        QTest::addColumn<int>("secao");
        QTest::addColumn<QStringList>("crescente");
        // Sorting by character code would put the lowercase "ana Lima" after "Patrícia Luz", and
        // the accented initials after both.
        QTest::newRow("locatário(s)") << 2 << QStringList({"ana Lima", "Élida Reis", "Íris Melo", "Patrícia Luz"});
        // 9 comes before 10 by value, while plain text would put "Apto 10" first. "Área 2" stays
        // among the names with A, ahead of "Édícula".
        QTest::newRow("imóvel") << 1 << QStringList({"Apto 9", "Apto 10", "Área 2", "Édícula"});
    }
    void ordemDosNomes()
    {
        QFETCH(int, secao);
        QFETCH(QStringList, crescente);
        // The two lists are shuffled and paired by position, so the insertion order matches
        // neither expected result.
        const QStringList nomes = {"Patrícia Luz", "Íris Melo", "ana Lima", "Élida Reis"};
        const QStringList imoveis = {"Área 2", "Apto 10", "Édícula", "Apto 9"};
        for (int i = 0; i < 4; ++i) {
            pessoa(i + 1, nomes.at(i));
            imovel(10 + i, imoveis.at(i), "", "");
            contrato(i + 1, 10 + i, 1000, 5, "2024-01-01", "2099-01-01", "ativo", {i + 1});
        }
        ContratosListaView *v = abrir();
        clicarCabecalho(v, secao);
        // Section 1 is already ascending when the screen opens, so the click above turns it
        // descending and a second one is needed. For section 2 the first click is enough.
        if (tabela(v)->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
            clicarCabecalho(v, secao);
        QCOMPARE(coluna(v, secao), crescente);
        clicarCabecalho(v, secao);
        std::reverse(crescente.begin(), crescente.end());
        QCOMPARE(coluna(v, secao), crescente);
    }

    // Uma busca que deixa um contrato só o seleciona (com os botões da seleção ligados)
    void buscaComUmSoSeleciona()
    {
        carteira();
        ContratosListaView *v = abrir();
        // Com mais de um, nada se escolhe sozinho
        Interacao::digitar(v->findChild<QLineEdit *>(), QStringLiteral("a"));
        QVERIFY(tabela(v)->model()->rowCount() > 1);
        // 0 stands for no selection.
        QCOMPARE(v->idSelecionado(), 0);
        QVERIFY(!bt(v, "Exibir")->isEnabled());
        // One contract is left, "Carla" being the tenant of 3, so it gets selected without any
        // click.
        Interacao::substituir(v->findChild<QLineEdit *>(), QStringLiteral("Carla"));
        QCOMPARE(coluna(v, 0), QStringList({"3"}));
        QCOMPARE(v->idSelecionado(), 3);
        QVERIFY(bt(v, "Exibir")->isEnabled());
    }

    // Da busca, a seta para baixo entra na lista (na primeira linha) e Enter abre a ficha do contrato escolhido
    // (ou do único da busca); com vários e nenhum escolhido, Enter não abre nada
    void tecladoDaBusca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QString>("ficha");
        const int baixo = Qt::Key_Down, enter = Qt::Key_Return;
        QTest::newRow("um só, Enter") << "Carla" << QList<int>{enter} << "Contrato nº 3 — Casa Azul - Rua das Flores, 45";
        // "a" keeps all three contracts, in property order. The first key enters the table at
        // "Apto 101", the second moves to "Casa Azul", and Enter opens contract 3.
        QTest::newRow("para baixo duas vezes e Enter") << "a" << QList<int>{baixo, baixo, enter}
                                            << "Contrato nº 3 — Casa Azul - Rua das Flores, 45";
        QTest::newRow("vários sem escolher") << "a" << QList<int>{enter} << "";
    }
    void tecladoDaBusca()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, teclas);
        QFETCH(QString, ficha);
        carteira();
        ContratosListaView *v = abrir();
        // The keys below are sent to the widget that has the focus, so the search field must hold
        // it from the start.
        v->findChild<QLineEdit *>()->setFocus();
        Interacao::digitar(v->findChild<QLineEdit *>(), texto);
        QString titulo;
        // The case that opens nothing registers no handler, and titulo stays empty, which equals
        // the expected text.
        if (!ficha.isEmpty())
            Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
                titulo = w->windowTitle();
                Interacao::clicar(bt(w, "Fechar"));
            });
        // focusWidget is asked again for each key, because the down arrow moves the focus from the
        // field to the table and the following keys must go there.
        for (const int tecla : teclas)
            QTest::keyClick(v->focusWidget(), Qt::Key(tecla));
        QCOMPARE(titulo, ficha);
        if (teclas.contains(baixo()))
            QCOMPARE(v->focusWidget(), static_cast<QWidget *>(tabela(v)));
    }

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("numeros");
        // The search ignores case, accented letters included.
        QTest::newRow("locatário sem caixa") << "zÉLIA" << QStringList({"2-15"});
        QTest::newRow("parte do imóvel") << "rua das" << QStringList({"3"});
        QTest::newRow("condomínio") << "ipê" << QStringList({"2-15"});
        QTest::newRow("número visível") << "2-15" << QStringList({"2-15"});
        QTest::newRow("id puro") << "20000015" << QStringList({"2-15"});
        // Spaces around the text are dropped before comparing.
        QTest::newRow("id pequeno") << " 21 " << QStringList({"21"});
        // The contract number has to match in full, so the beginning of "2-15" finds nothing.
        QTest::newRow("parte do número") << "2-1" << QStringList();
        // The number is not converted before comparing, or 021 would be taken as 21.
        QTest::newRow("zero à esquerda") << "021" << QStringList();
        // No contract has the number 101; the match is in the property text "Apto 101".
        QTest::newRow("número no texto") << "101" << QStringList({"2-15"});
        QTest::newRow("fiador não conta") << "Fulano" << QStringList();
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, numeros);
        carteira();
        ContratosListaView *v = abrir();
        Interacao::digitar(v->findChild<QLineEdit *>(), texto);
        QCOMPARE(coluna(v, 0), numeros);
        // Builds the label with its singular: 1 gives "1 contrato", while 0 and 2 take the plural.
        QCOMPARE(contagem(v), QStringLiteral("%1 %2").arg(numeros.size()).arg(numeros.size() == 1 ? "contrato" : "contratos"));
    }

    // Sem os locatários, a lista sai sem os nomes; sem os contratos, vazia
    void consultaQueFalha_data()
    {
        QTest::addColumn<QString>("tabelaApagada");
        QTest::addColumn<QString>("contagem");
        QTest::addColumn<QStringList>("locatarios");
        // A failure in the tenants query must not take the contracts away: the three rows stay,
        // with the names blank.
        QTest::newRow("locatários") << "contrato_pessoas" << "3 contratos" << QStringList({"", "", ""});
        QTest::newRow("contratos") << "contratos" << "0 contratos" << QStringList();
    }
    void consultaQueFalha()
    {
        QFETCH(QString, tabelaApagada);
        QFETCH(QString, contagem);
        QFETCH(QStringList, locatarios);
        carteira();
        ContratosListaView *v = abrir();
        // The table is dropped after the first load has worked, so the failure happens in
        // carregar, which must replace the old rows and not leave them on screen.
        BancoTeste::exec("DROP TABLE " + tabelaApagada);
        v->carregar();
        // The fetched variable contagem hides the member function of the same name, hence this->.
        QCOMPARE(this->contagem(v), contagem);
        QCOMPARE(coluna(v, 2), locatarios);
    }

    // Os encerrados só com a caixa marcada: todas as células em cinza, "encerrado"
    void encerradosComACaixa()
    {
        carteira();
        ContratosListaView *v = abrir();
        QCOMPARE(linhaDoId(v, 4), -1);
        Interacao::clicar(v->findChild<QCheckBox *>());
        QCOMPARE(contagem(v), QStringLiteral("4 contratos"));
        const int r = linhaDoId(v, 4);
        QVERIFY(r >= 0);
        QCOMPARE(linha(v, r), QStringList({"4", "Casa Azul - Rua das Flores, 45", "Bruno Alves", "R$ 700,00", "dia 1",
                                           "01/01/2020 a 31/12/2022", "encerrado"}));
        // The grey covers the seven columns, unlike an active contract, where the property cell
        // has no colour.
        for (int c = 0; c < 7; ++c)
            QCOMPARE(cor(v, r, c), QStringLiteral("#888888"));
        QVERIFY(!tabela(v)->model()->index(r, 0).data(Qt::UserRole + 1).toBool());
        // Mesmo imóvel: o empate fica na ordem da consulta (o início mais novo primeiro)
        QCOMPARE(coluna(v, 0), QStringList({"2-15", "3", "4", "21"}));
        // The search and the box work together: "bruno" matches 20000015 and the closed contract
        // 4. Unchecking the box removes 4 and keeps the search in force.
        Interacao::digitar(v->findChild<QLineEdit *>(), "bruno");
        QCOMPARE(coluna(v, 0), QStringList({"2-15", "4"}));
        Interacao::clicar(v->findChild<QCheckBox *>());
        QCOMPARE(coluna(v, 0), QStringList({"2-15"}));
    }

    void botoesPelaSelecao()
    {
        carteira();
        ContratosListaView *v = abrir();
        // The closed contract 4 must be listed before it can be selected below.
        Interacao::clicar(v->findChild<QCheckBox *>());
        selecionarId(v, 3);
        QCOMPARE(v->idSelecionado(), 3);
        QVERIFY(v->selecionadoAtivo());
        for (const char *b : {"Exibir", "Alterar", "Excluir", "Documento...", "Vistoria...", "Encerrar contrato"})
            QVERIFY2(bt(v, b)->isEnabled(), b);
        QCOMPARE(bt(v, "Alterar")->toolTip(), QStringLiteral("Abre a ficha já liberada para mudar"));
        QCOMPARE(bt(v, "Encerrar contrato")->toolTip(),
                 QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));
        // A closed contract cannot be altered, and "Reabrir" takes the place of "Encerrar
        // contrato" while it is selected.
        selecionarId(v, 4);
        QVERIFY(!v->selecionadoAtivo());
        QVERIFY(!bt(v, "Alterar")->isEnabled());
        QCOMPARE(bt(v, "Alterar")->toolTip(), QStringLiteral("Contrato encerrado: reabra para mudar"));
        QPushButton *reabrir = bt(v, "Reabrir");
        QVERIFY(reabrir->isEnabled());
        QCOMPARE(reabrir->toolTip(), QStringLiteral("Volta o contrato para ativo"));
        // A seleção sobrevive à recarga enquanto o contrato está na lista
        SyncRede::instancia().dadosRecebidos();
        QCOMPARE(v->idSelecionado(), 4);
        // Unchecking the box takes contract 4 off the list, so there is no row left to keep
        // selected. The buttons return to their unselected state, with the original label and
        // hint.
        Interacao::clicar(v->findChild<QCheckBox *>());
        QCOMPARE(v->idSelecionado(), 0);
        QVERIFY(!bt(v, "Exibir")->isEnabled());
        QCOMPARE(bt(v, "Encerrar contrato")->toolTip(),
                 QStringLiteral("O inquilino saiu: marca o fim do contrato (o imóvel volta a ficar disponível)"));
    }

    // O que impede excluir, pela ordem: lançamentos, documentos, vistorias
    void recusasDaExclusao_data()
    {
        QTest::addColumn<QStringList>("ligados");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("nada") << QStringList() << QString();
        QTest::newRow("lançamentos") << QStringList({"lancamentos"}) << "já tem aluguéis lançados";
        QTest::newRow("documentos") << QStringList({"documentos"}) << "tem documentos emitidos";
        QTest::newRow("vistorias") << QStringList({"vistorias"}) << "tem vistorias";
        // The links are listed in the opposite order to the expected priority, so the reason shown
        // cannot come from the order of this list.
        QTest::newRow("lançamentos e documentos") << QStringList({"documentos", "lancamentos"}) << "já tem aluguéis lançados";
        QTest::newRow("documentos e vistorias") << QStringList({"vistorias", "documentos"}) << "tem documentos emitidos";
    }
    void recusasDaExclusao()
    {
        QFETCH(QStringList, ligados);
        QFETCH(QString, motivo);
        carteira();
        // Outro contrato com tudo ligado não conta
        BancoTeste::exec("INSERT INTO lancamentos (id, id_contrato, id_pessoa, competencia, valor) VALUES (90, 21, 3, '2024-01', 10)");
        // Contract 21 gets one link of each kind. If the check did not filter by contract, even
        // the "nada" case would refuse the deletion of 3.
        BancoTeste::exec("INSERT INTO vistorias (id, id_contrato) VALUES (91, 21)");
        BancoTeste::exec("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo) VALUES (92, 'contrato', 21, 'x.pdf')");
        // O mesmo número noutro contexto também não
        BancoTeste::exec("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo) VALUES (93, 'pessoa', 3, 'y.pdf')");
        if (ligados.contains("lancamentos"))
            BancoTeste::exec("INSERT INTO lancamentos (id, id_contrato, id_pessoa, competencia, valor) VALUES (1, 3, 3, '2024-01', 900)");
        if (ligados.contains("documentos"))
            BancoTeste::exec("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo) VALUES (2, 'contrato', 3, 'c.pdf')");
        if (ligados.contains("vistorias"))
            BancoTeste::exec("INSERT INTO vistorias (id, id_contrato) VALUES (3, 3)");
        // Opened after the links exist; selecting contract 3 then has to reflect them in the
        // button.
        ContratosListaView *v = abrir();
        selecionarId(v, 3);
        QPushButton *excluir = bt(v, "Excluir");
        // An empty motivo means the deletion is allowed. Otherwise the hint wraps the reason and
        // points to closing the contract instead.
        QCOMPARE(excluir->isEnabled(), motivo.isEmpty());
        QCOMPARE(excluir->toolTip(), motivo.isEmpty() ? QStringLiteral("Apaga o contrato (não tem nada ligado a ele).")
                                                      : "Não dá para excluir: " + motivo
                                                            + ". Use \"Encerrar contrato\" (nada se perde).");
    }

    // Dois cliques numa linha: a ficha no diálogo, com o título que ela dá
    void doisCliquesAbremAFicha()
    {
        carteira();
        ContratosListaView *v = abrir();
        QString titulo;
        bool temFicha = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            titulo = w->windowTitle();
            temFicha = w->findChild<ContratosView *>() != nullptr;
            Interacao::clicar(bt(w, "Fechar"));
        });
        // The position is taken before the clicks, while the row is in its sorted place. The
        // double click is preceded by a single one, as with a real mouse.
        const QRect ret = tabela(v)->visualRect(tabela(v)->model()->index(linhaDoId(v, 3), 2));
        QTest::mouseClick(tabela(v)->viewport(), Qt::LeftButton, {}, ret.center());
        QTest::mouseDClick(tabela(v)->viewport(), Qt::LeftButton, {}, ret.center());
        // O título é o da ficha (o cabeçalho dela)
        QCOMPARE(titulo, QStringLiteral("Contrato nº 3 — Casa Azul - Rua das Flores, 45"));
        QVERIFY(temFicha);
        QCOMPARE(v->idSelecionado(), 3);
    }

    // A lista só recarrega quando a ficha avisou que algo mudou
    void recarregaDepoisDaFichaMudar_data()
    {
        QTest::addColumn<bool>("mudou");
        QTest::newRow("mudou") << true;
        QTest::newRow("só olhou") << false;
    }
    void recarregaDepoisDaFichaMudar()
    {
        QFETCH(bool, mudou);
        carteira();
        ContratosListaView *v = abrir();
        selecionarId(v, 3);
        bool abriu = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            abriu = true;
            // The contract is inserted behind the list's back. It can appear only if the list
            // reads the database again, so its presence shows whether a reload took place.
            contrato(50, 12, 1000, 3, "2025-01-01", "2099-12-31", "ativo", {3});
            // Emits the form's signal by hand, standing for a saved change. Without it, closing
            // the form must leave the list as it was.
            if (mudou)
                Q_EMIT w->findChild<ContratosView *>()->mudou();
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Alterar"));
        QVERIFY(abriu);
        QCOMPARE(linhaDoId(v, 50) >= 0, mudou);
        QCOMPARE(contagem(v), mudou ? QStringLiteral("4 contratos") : QStringLiteral("3 contratos"));
        // Holds in both cases: a reload must not lose the selected contract.
        QCOMPARE(v->idSelecionado(), 3);
    }

    void novoContratoAbreAFicha()
    {
        // The database has no contracts here, so the button is shown to work without a selection.
        ContratosListaView *v = abrir();
        bool abriu = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            abriu = w->findChild<ContratosView *>() != nullptr;
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Novo contrato"));
        QVERIFY(abriu);
    }

    void recarregaQuandoChegaDaRede()
    {
        carteira();
        ContratosListaView *v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("3 contratos"));
        contrato(30000001, 12, 1000, 3, "2025-01-01", "2099-12-31", "ativo", {2});
        // The count is compared right after the signal, with no event processing in between, so
        // the reload must finish within the emission. 30000001 then appears as "3-1".
        Q_EMIT SyncRede::instancia().dadosRecebidos();
        QCOMPARE(contagem(v), QStringLiteral("4 contratos"));
        QVERIFY(coluna(v, 0).contains("3-1"));
    }

    // Vistorias e documentos voltam e acertam os botões na hora
    void vistoriaAcertaOsBotoes()
    {
        carteira();
        ContratosListaView *v = abrir();
        selecionarId(v, 3);
        // Confirms the starting state, so that the disabled button at the end can be put down to
        // the inspection created in the dialog.
        QVERIFY(bt(v, "Excluir")->isEnabled());
        bool abriu = false;
        Interacao::quandoModal<VistoriasDialog>([&](QWidget *w) {
            abriu = true;
            BancoTeste::exec("INSERT INTO vistorias (id, id_contrato) VALUES (1, 3)");
            // The dialog is rejected on purpose: the buttons must be checked again whatever result
            // it returns.
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt(v, "Vistoria..."));
        QVERIFY(abriu);
        QVERIFY(!bt(v, "Excluir")->isEnabled());
        QCOMPARE(bt(v, "Excluir")->toolTip(),
                 QStringLiteral("Não dá para excluir: tem vistorias. Use \"Encerrar contrato\" (nada se perde)."));
    }

    void documentoAcertaOsBotoes()
    {
        carteira();
        ContratosListaView *v = abrir();
        selecionarId(v, 3);
        // This dialog is recognised by its window title and not by its type, so the title is built
        // with the same function that names the contract.
        const QString titulo = QStringLiteral("Emitir documento — ") + DocumentosTarvelo::tituloDoContrato(3);
        bool abriu = false;
        Interacao::quandoModal(titulo, [&](QWidget *w) {
            abriu = true;
            BancoTeste::exec("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo) VALUES (1, "
                             "'contrato', 3, 'c.pdf')");
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt(v, "Documento..."));
        QVERIFY(abriu);
        QCOMPARE(bt(v, "Excluir")->toolTip(),
                 QStringLiteral("Não dá para excluir: tem documentos emitidos. Use \"Encerrar contrato\" (nada se perde)."));
    }

    void reajustesRecarregam()
    {
        carteira();
        ContratosListaView *v = abrir();
        Interacao::quandoModal<ReajustesDialog>([&](QWidget *w) {
            // Changes the rent while the dialog is open. The new value in the column proves that
            // the list is read again even after a rejected dialog.
            BancoTeste::exec("UPDATE contratos SET valor_aluguel = 990 WHERE id = 3");
            static_cast<QDialog *>(w)->reject();
        });
        Interacao::clicar(bt(v, "Reajustes..."));
        QVERIFY(coluna(v, 3).contains("R$ 990,00"));
    }

    // A regra dos botões da janela principal: nível 1 só vê, 2 muda, 3 também exclui
    void niveisEscondemBotoes_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QStringList>("visiveis");
        // Level 1 still sees the inspections button, because viewing them is allowed;
        // soVerVeAsVistorias covers what it opens.
        QTest::newRow("1") << 1 << QStringList({"Exibir", "Vistoria..."});
        QTest::newRow("2") << 2
                           << QStringList({"Novo contrato", "Exibir", "Alterar", "Documento...", "Vistoria...",
                                           "Reabrir", "Reajustes..."});
        QTest::newRow("3") << 3
                           << QStringList({"Novo contrato", "Exibir", "Alterar", "Excluir", "Documento...", "Vistoria...",
                                           "Reabrir", "Reajustes..."});
    }
    void niveisEscondemBotoes()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, visiveis);
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        // The user is not an administrator, so the level stored in the permissions is what
        // decides. The password is stored as a hash because Usuarios::entrar does a real login.
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contratos"), nivel}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        carteira();
        ContratosListaView *v = abrir();
        // Applied after the screen has been built, since it acts on the buttons that exist in it.
        PermissoesTela::aplicar(v, QStringLiteral("contratos"));
        QApplication::processEvents();
        // Com um contrato encerrado escolhido: "Reabrir" segue a mesma regra
        Interacao::clicar(v->findChild<QCheckBox *>());
        selecionarId(v, 4);
        QStringList vistos;
        // The comparison includes the order in which findChildren returns the buttons, so the
        // expected lists follow the order on the screen.
        for (QPushButton *b : v->findChildren<QPushButton *>())
            if (b->isVisible())
                vistos << b->text();
        QCOMPARE(vistos, visiveis);
    }

    // Quem só vê os contratos ("Contratos (e vistorias, rescisão)": Só ver) vê as vistorias pelo botão, só para ver:
    // a lista sem o que cria ou apaga, o laudo à mão, e o editor travado
    void soVerVeAsVistorias()
    {
        const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
        BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                        "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                         {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("contratos"), 1}})});
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        carteira();
        // Contract 3 gets one inspection with a known inspector, so the editor's content can be
        // recognised later.
        BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, vistoriador) VALUES (1, 3, "
                                        "'entrada', '2023-05-10', 'Zeca')"));
        ContratosListaView *v = abrir();
        PermissoesTela::aplicar(v, QStringLiteral("contratos"));
        QApplication::processEvents();
        selecionarId(v, 3);
        QPushButton *vistoria = bt(v, "Vistoria...");
        QVERIFY(vistoria->isVisible() && vistoria->isEnabled());

        QStringList naLista;
        // Starts at -1 so that a handler that never ran is not mistaken for an empty list.
        int linhas = -1;
        bool editorTravado = false;
        QString vistoriador;
        Interacao::quandoModal<VistoriasDialog>([&](QWidget *lista) {
            // The visibility of the buttons and the position of the row are read next, and both
            // need the window to be really on screen.
            QVERIFY(QTest::qWaitForWindowExposed(lista));
            for (QPushButton *b : lista->findChildren<QPushButton *>())
                if (b->isVisible())
                    naLista << b->text();
            auto *t = lista->findChild<QTableWidget *>();
            linhas = t->rowCount();
            // The editor opens from inside the inspections dialog, so its handler must be in place
            // before the double click below.
            Interacao::quandoModal<VistoriaDialog>([&](QWidget *editor) {
                auto *campo = editor->findChild<QLineEdit *>(QStringLiteral("vistoriador"));
                vistoriador = campo->text();
                auto *concluida = editor->findChild<QCheckBox *>();
                // Both conditions are needed: the text field is locked as read-only and the check
                // box by being disabled.
                editorTravado = campo->isReadOnly() && !concluida->isEnabled();
                static_cast<QDialog *>(editor)->reject();
            });
            // Dois cliques na linha abrem a vistoria
            const QPoint ponto = t->visualRect(t->model()->index(0, 0)).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ponto);
            QApplication::processEvents();
            Interacao::clicar(bt(lista, "Fechar"));
        });
        QTest::mouseClick(vistoria, Qt::LeftButton);
        // Nothing that creates or deletes is among the visible buttons; the report remains
        // available.
        QCOMPARE(naLista, QStringList({"Abrir", "Laudo (PDF)", "Fechar"}));
        QCOMPARE(linhas, 1);
        QCOMPARE(vistoriador, QStringLiteral("Zeca"));
        QVERIFY(editorTravado);
        // Nada mudou na vistoria
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistorias")), 1);
    }

    // Encerrar pela ficha escondida: a lista relida e o contrato continua escolhido
    void encerrarRecarregaEMantemASelecao()
    {
        carteira();
        ContratosListaView *v = abrir();
        // With the box checked, contract 3 stays listed after it is closed. Unchecked, it would
        // leave the list and the selection would be lost with it.
        Interacao::clicar(v->findChild<QCheckBox *>());
        selecionarId(v, 3);
        // O acerto pela ficha escondida: "Só encerrar", confirmado
        Interacao::quandoModal(QStringLiteral("Encerrar contrato: rescisão e acerto"), [](QWidget *d) {
            // The answer is prepared before the click, because the confirmation appears while that
            // click is being handled.
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Só encerrar")));
        });
        Interacao::clicar(bt(v, "Encerrar contrato"));
        QCOMPARE(v->idSelecionado(), 3);
        QCOMPARE(linha(v, linhaDoId(v, 3)).last(), QStringLiteral("encerrado"));
        // The new label shows that the buttons were updated for the closed state without selecting
        // the row again.
        QVERIFY(bt(v, "Reabrir")->isEnabled());
        // A ficha escondida não sobra na tela
        QVERIFY(v->findChildren<ContratosView *>().isEmpty());
    }
};

// Provides main with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstContratosListaView)
#include "tst_contratoslistaview.moc"
