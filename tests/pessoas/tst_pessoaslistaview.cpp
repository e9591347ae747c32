/*
 * Drives the people list through its real widgets against a test database, then compares what the
 * table, buttons, settings and rows hold afterwards. A test usually seeds rows with pessoa() and
 * then calls abrir(), because the screen reads the database as it opens; rows inserted later show
 * up after a reload. Record windows and message boxes are modal, so their handler is registered
 * before the click that opens them, and its results are compared once that click returns. The
 * database and the screen are rebuilt for each test and each data row.
 */
#include "comuns/FichaDialog.h"
#include "pessoas/PessoasListaView.h"
#include "rede/SyncRede.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

namespace {

// Looks the button up by its visible text, in the list or in a dialog. It returns a value, so it
// cannot use QVERIFY, which returns void on failure; qFatal ends the whole run instead of letting
// a null pointer reach the caller.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

} // namespace

// A tela "Pessoas": lista com filtro, busca e ordem lembrada; abre a ficha, inativa e exclui.
class TstPessoasListaView : public QObject
{
    Q_OBJECT

private:
    // Declared before the screen so that member destruction, which runs in reverse order, also
    // drops the screen first.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<PessoasListaView> tela;

    // The returned pointer is owned by tela and dies with the next abrir() or reset(). The
    // assignment builds the new screen before deleting the old one, so tests that reopen call
    // tela.reset() first and two screens do not coexist.
    PessoasListaView *abrir()
    {
        tela = std::make_unique<PessoasListaView>();
        tela->resize(1100, 700);
        tela->show();
        // Lets the show and layout events run, so that positions and widths are real before a test
        // clicks or measures.
        QApplication::processEvents();
        return tela.get();
    }
    // The extra text is pasted into the SET clause as raw SQL, so it takes literals written in the
    // test: "uf = 'SC'" becomes UPDATE pessoas SET uf = 'SC' WHERE id = ?. Columns not named there
    // keep the defaults of the table.
    static void pessoa(int id, const QString &nome, const QString &extra = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
        if (!extra.isEmpty())
            BancoTeste::exec(QStringLiteral("UPDATE pessoas SET %1 WHERE id = ?").arg(extra), {id});
    }
    static QTableView *tabela(QWidget *v) { return v->findChild<QTableView *>(); }
    // Reads the display text from the model the view is using, in its current row order, so one
    // comparison checks both the content and the sorting.
    static QStringList coluna(QWidget *v, int c)
    {
        QStringList n;
        auto *m = tabela(v)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            n << m->index(r, c).data().toString();
        return n;
    }
    static QString contagem(QWidget *v) { return v->findChild<QLabel *>(QStringLiteral("contagem"))->text(); }
    // Qt keeps the current cell and the selection apart, so both are set. The row counts from 0 in
    // the order shown at that moment, not by id.
    static void selecionarLinha(QWidget *v, int linha)
    {
        tabela(v)->setCurrentIndex(tabela(v)->model()->index(linha, 0));
        tabela(v)->selectRow(linha);
        QApplication::processEvents();
    }
    static void clicarCabecalho(QWidget *v, int secao)
    {
        QHeaderView *h = tabela(v)->horizontalHeader();
        // Five pixels in from the left edge, at mid height, lands on the section itself; on the
        // border a press could start a resize instead of a sort.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, h->height() / 2));
        QApplication::processEvents();
    }

private Q_SLOTS:
    // QTest calls this before each test and each data row. A failed check here makes QTest skip
    // the test body.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    // Also runs when a check made the test return early with the screen still open. The screen
    // goes first, while its database still exists.
    void cleanup()
    {
        tela.reset();
        banco.reset();
    }

    void vazioEContagem()
    {
        PessoasListaView *v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("0 pessoas"));
        QStringList cabecalhos;
        for (int c = 0; c < tabela(v)->model()->columnCount(); ++c)
            cabecalhos << tabela(v)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabecalhos, QStringList({"Nome", "CPF / CNPJ", "Celular", "E-mail", "Cidade", "Vínculos"}));
        QVERIFY(bt(v, "Nova pessoa")->isEnabled());
        // These act on a selected person, and an empty list has none.
        for (const char *b : {"Exibir", "Alterar", "Documento...", "Inativar", "Excluir"})
            QVERIFY2(!bt(v, b)->isEnabled(), b);
        // With nothing selected the tooltip is still the one for a person that can be deleted,
        // although the button is disabled.
        QCOMPARE(bt(v, "Excluir")->toolTip(), QStringLiteral("Apaga a pessoa (não tem nada ligado a ela)."));
        QCOMPARE(bt(v, "Exibir")->width(), 120);
        // The next row is written straight to the database, so a new screen is opened to read it.
        // One person also checks the singular form of the count.
        tela.reset();
        pessoa(1, "Ana");
        v = abrir();
        QCOMPARE(contagem(v), QStringLiteral("1 pessoa"));
    }

    void ordemSalvaLimitada_data()
    {
        QTest::addColumn<int>("salva");
        QTest::addColumn<int>("usada");
        // The table has six columns, 0 to 5. A saved 9 comes down to 5, a saved -2 goes up to 0,
        // and 3 stays as it is.
        QTest::newRow("acima") << 9 << 5;
        QTest::newRow("abaixo") << -2 << 0;
        QTest::newRow("dentro") << 3 << 3;
    }
    void ordemSalvaLimitada()
    {
        QFETCH(int, salva);
        QFETCH(int, usada);
        // Saved before abrir(), because the screen takes its initial order from the settings. The
        // descending flag must survive even when the column number is clamped.
        QSettings().setValue("pessoas/ordem_coluna", salva);
        QSettings().setValue("pessoas/ordem_decrescente", true);
        PessoasListaView *v = abrir();
        QCOMPARE(tabela(v)->horizontalHeader()->sortIndicatorSection(), usada);
        QCOMPARE(tabela(v)->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Por cidade: quem não tem cidade vai para o fim nos dois sentidos; a mesma cidade vai pelo nome
    void ordenarPorCidade()
    {
        pessoa(1, "Bia", "cidade = 'Joinville', uf = 'SC'");
        pessoa(2, "Ana", "cidade = 'Blumenau'");
        pessoa(3, "Caio", "cidade = 'Joinville', uf = 'SC'");
        pessoa(4, "Duda");
        pessoa(5, "Eva", "uf = 'SC'");
        pessoa(6, "Abel");
        PessoasListaView *v = abrir();
        QCOMPARE(coluna(v, 0), QStringList({"Abel", "Ana", "Bia", "Caio", "Duda", "Eva"}));
        clicarCabecalho(v, 4);
        // Eva has a state but no city, so her cell reads "/SC": it is not empty, and the slash
        // sorts ahead of letters. Abel and Duda have empty cells and go last, in name order.
        QCOMPARE(coluna(v, 4), QStringList({"/SC", "Blumenau", "Joinville/SC", "Joinville/SC", "", ""}));
        QCOMPARE(coluna(v, 0), QStringList({"Eva", "Ana", "Bia", "Caio", "Abel", "Duda"}));
        QCOMPARE(QSettings().value("pessoas/ordem_coluna").toInt(), 4);
        QCOMPARE(QSettings().value("pessoas/ordem_decrescente").toBool(), false);
        clicarCabecalho(v, 4);
        // The second click reverses the cities and also the names within a city, so Caio now
        // precedes Bia and Duda precedes Abel. The two empty cells stay at the end instead of
        // moving to the top.
        QCOMPARE(coluna(v, 0), QStringList({"Caio", "Bia", "Ana", "Eva", "Duda", "Abel"}));
        QCOMPARE(QSettings().value("pessoas/ordem_decrescente").toBool(), true);
        QCOMPARE(tabela(v)->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Outra coluna começa crescente
        v->ordenarPor(0);
        QCOMPARE(coluna(v, 0), QStringList({"Abel", "Ana", "Bia", "Caio", "Duda", "Eva"}));
        // Column 7 does not exist; the call must leave the saved column at 0.
        v->ordenarPor(7);
        QCOMPARE(QSettings().value("pessoas/ordem_coluna").toInt(), 0);
        // A ordem lembrada vale na próxima vez
        v->ordenarPor(4);
        tela.reset();
        v = abrir();
        // Column 4 was last used descending, but coming back to it from column 0 started ascending
        // again, and that is the order the new screen restores.
        QCOMPARE(coluna(v, 0), QStringList({"Eva", "Ana", "Bia", "Caio", "Abel", "Duda"}));
    }

    // Celular pelos dígitos, com números comparados como números
    void ordenarPorCelular()
    {
        pessoa(1, "Ana", "celular = '(11) 10'");
        pessoa(2, "Bia", "celular = '112'");
        pessoa(3, "Caio", "celular = '(11) 9-'");
        PessoasListaView *v = abrir();
        v->ordenarPor(2);
        // The digits are 1110 for Ana, 112 for Bia and 119 for Caio. As numbers that gives 112,
        // 119, 1110; compared as text, 1110 would come first.
        QCOMPARE(coluna(v, 0), QStringList({"Bia", "Caio", "Ana"}));
    }

    // Cada coluna tem espaço para o seu texto, também o que chegou depois da primeira carga (que mediu
    // as larguras): o nome estica no que sobra; a largura que o usuário arrastou fica
    void colunasCabemOConteudo()
    {
        pessoa(1, "Ana", "cpf_cnpj = '529.982.247-25', celular = '(47) 99999-0000', email = 'a@b.com'");
        // Opened with just the short row, so the first measurement of the widths knows nothing of
        // the long texts inserted below.
        PessoasListaView *v = abrir();
        // Wide enough for the long texts to fit side by side; the check on the total header length
        // depends on it.
        v->resize(1600, 900);
        QApplication::processEvents();
        pessoa(2, "Imobiliária Exemplo Ltda", "tipo_pessoa = 'PJ', cpf_cnpj = '11.222.333/0001-81', "
                                              "email = 'financeiro.contasapagar@imobiliariaexemplo.com.br', "
                                              "cidade = 'Florianópolis', uf = 'SC'");
        BancoTeste::exec("INSERT INTO imoveis (id, identificacao) VALUES (1, 'Apto 1'), (2, 'Apto 2')");
        // Two ownership links for person 2 produce the "2 imóveis" in the links column.
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 2), (2, 2)");
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (2, 1, 'Administradora de condomínio')");
        v->carregar();
        QApplication::processEvents();
        // A largura que o texto de cada coluna pede (a medida da própria vista)
        QAbstractItemView *t = tabela(v);
        QHeaderView *h = tabela(v)->horizontalHeader();
        // Confirms that the long row was loaded before the widths are judged; without it they
        // could pass on the old short texts. Row 1 is the company, since Ana sorts first.
        QVERIFY(coluna(v, 5).at(1).startsWith("proprietária de 2 imóveis"));
        // Column 0 is checked separately because it stretches. The hint is asked through a
        // QAbstractItemView pointer because QTableView redeclares sizeHintForColumn as protected,
        // so the call would not compile on a QTableView.
        for (int c = 1; c < 6; ++c)
            QVERIFY2(h->sectionSize(c) >= t->sizeHintForColumn(c),
                     qPrintable(QStringLiteral("coluna %1: %2 < %3").arg(c).arg(h->sectionSize(c)).arg(t->sizeHintForColumn(c))));
        QVERIFY(h->sectionSize(0) >= t->sizeHintForColumn(0));
        // The stretched name may take just the space left over: the sections together must not
        // exceed the viewport, or a horizontal scroll would be needed.
        QVERIFY(h->length() <= t->viewport()->width());

        // O usuário estreita o e-mail arrastando a borda: a largura dele fica nas próximas cargas
        const int antes = h->sectionSize(3);
        // The last pixel of section 3 falls in the border zone where the header starts a resize.
        // The drag then goes 80 pixels to the left.
        const QPoint borda(h->sectionViewportPosition(3) + antes - 1, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, borda);
        QTest::mouseMove(h->viewport(), borda - QPoint(80, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, borda - QPoint(80, 0));
        QApplication::processEvents();
        const int escolhida = h->sectionSize(3);
        // Asks for narrower, not for exactly 80 pixels less. The width actually reached is what
        // the later loads are compared with.
        QVERIFY2(escolhida < antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(escolhida)));
        v->carregar();
        // A reload must not measure this column again, or it would grow back to fit the long
        // e-mail.
        QCOMPARE(h->sectionSize(3), escolhida);
        tela.reset();
        v = abrir();
        v->resize(1600, 900);
        QApplication::processEvents();
        // The width must also outlive the screen: this is a new object, with no drag done on it.
        QCOMPARE(tabela(v)->horizontalHeader()->sectionSize(3), escolhida);
    }

    void acentosECaixaNaOrdem()
    {
        pessoa(1, "élida");
        pessoa(2, "Eduardo");
        pessoa(3, "zeca");
        pessoa(4, "Ana");
        PessoasListaView *v = abrir();
        // Plain code point order would give Ana, Eduardo, zeca, élida, as lowercase follows
        // uppercase and é follows z. Here case and accent do not decide.
        QCOMPARE(coluna(v, 0), QStringList({"Ana", "Eduardo", "élida", "zeca"}));
        // Sorting by the column already in use flips the direction, here from ascending to
        // descending.
        v->ordenarPor(0);
        QCOMPARE(coluna(v, 0), QStringList({"zeca", "élida", "Eduardo", "Ana"}));
    }

    void buscaEFiltro_data()
    {
        QTest::addColumn<QString>("busca");
        // The filter is a position in the combo box, so inserting or moving an entry there changes
        // what these rows test.
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QStringList>("nomes");
        // Ana Inativa also lives in Joinville, but inactive people stay hidden while the checkbox
        // is off.
        QTest::newRow("cidade") << "joinville" << 0 << QStringList{"Ana"};
        // "Silva" leaves an empty string once reduced to digits, and an empty string is contained
        // in any number. The mobile comparison must be skipped, or other people would match.
        QTest::newRow("sem dígitos não casa celular") << "Silva" << 0 << QStringList{"Bia Silva"};
        // The typed text reduces to 4899, which is found at the start of 48998761234.
        QTest::newRow("dígitos do celular") << "(48) 99" << 0 << QStringList{"Bia Silva"};
        QTest::newRow("e-mail") << "exemplo.com" << 0 << QStringList{"Ana"};
        QTest::newRow("proprietários") << "" << 1 << QStringList{"Caio"};
        QTest::newRow("sem vínculos") << "" << 12 << QStringList{"Ana", "Bia Silva"};
        // The letter "a" occurs in the three active names; the filter then leaves the one owner,
        // so both conditions must hold together.
        QTest::newRow("busca e filtro") << "a" << 1 << QStringList{"Caio"};
    }
    void buscaEFiltro()
    {
        QFETCH(QString, busca);
        QFETCH(int, filtro);
        QFETCH(QStringList, nomes);
        pessoa(1, "Ana", "cidade = 'Joinville', email = 'ana@exemplo.com'");
        pessoa(2, "Bia Silva", "celular = '(48) 99876-1234'");
        pessoa(3, "Caio", "cidade = 'Blumenau'");
        pessoa(4, "Ana Inativa", "cidade = 'Joinville', ativo = 0");
        // The link row alone makes Caio an owner; no property is inserted.
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 3)");
        PessoasListaView *v = abrir();
        v->findChild<QComboBox *>()->setCurrentIndex(filtro);
        Interacao::digitar(v->findChild<QLineEdit *>("busca"), busca);
        QCOMPARE(coluna(v, 0), nomes);
        QCOMPARE(contagem(v), QStringLiteral("%1 %2").arg(nomes.size()).arg(nomes.size() == 1 ? "pessoa" : "pessoas"));
    }

    void inativasEmCinza()
    {
        pessoa(1, "Ana", "ativo = 0, cidade = 'Itajaí', uf = 'SC'");
        pessoa(2, "Bia");
        PessoasListaView *v = abrir();
        QCOMPARE(coluna(v, 0), QStringList({"Bia"}));
        v->findChild<QCheckBox *>()->setChecked(true);
        QCOMPARE(coluna(v, 0), QStringList({"Ana (inativa)", "Bia"}));
        auto *m = tabela(v)->model();
        for (int c = 0; c < 6; ++c)
            QCOMPARE(m->index(0, c).data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#888888"));
        // An active row returns no colour at all, so the view falls back to its palette.
        QVERIFY(!m->index(1, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("Itajaí/SC"));
        selecionarLinha(v, 0);
        QCOMPARE(v->idSelecionado(), 1);
        QVERIFY(!v->selecionadoAtivo());
        // The same action changes its label with the state of the selected person. Finding
        // "Reativar" is part of the check, since bt() aborts when the text is absent.
        QCOMPARE(bt(v, "Reativar")->toolTip(), QStringLiteral("Volta a mostrar a pessoa na lista"));
        selecionarLinha(v, 1);
        QCOMPARE(bt(v, "Inativar")->toolTip(), QStringLiteral("Tira a pessoa da lista sem apagar nada (dá para reativar depois)"));
    }

    // Quem tem lançamento não pode ser excluído: o botão fica apagado e a dica diz por quê
    void comLancamentoExcluirDesligado()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        BancoTeste::exec("INSERT INTO lancamentos (competencia, id_pessoa) VALUES ('2024-05', 1)");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        QVERIFY(!bt(v, "Excluir")->isEnabled());
        QCOMPARE(bt(v, "Excluir")->toolTip(),
                 QStringLiteral("Não dá para excluir: tem lançamentos. Use \"Inativar\" (sai da lista e nada se perde)."));
        for (const char *b : {"Exibir", "Alterar", "Documento...", "Inativar"})
            QVERIFY2(bt(v, b)->isEnabled(), b);
        // Moving to a person with no entries must bring back both the enabled button and its usual
        // tooltip.
        selecionarLinha(v, 1);
        QVERIFY(bt(v, "Excluir")->isEnabled());
        QCOMPARE(bt(v, "Excluir")->toolTip(), QStringLiteral("Apaga a pessoa (não tem nada ligado a ela)."));
    }

    void novaPessoaPelaFicha()
    {
        pessoa(1, "Zilda");
        PessoasListaView *v = abrir();
        QString titulo;
        QString tituloSalva;
        bool semListaNaFicha = false;
        // Registered before the click on "Nova pessoa", which does not return until the dialog
        // closes. That is also why the lambda can capture local variables by reference.
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            titulo = w->windowTitle();
            // The dialog does contain a table, just hidden, so its visibility is tested and not
            // its absence.
            semListaNaFicha = !w->findChild<QTableView *>()->isVisible() && !Interacao::botao(w, "Excluir", true);
            auto *nome = w->findChild<QLineEdit *>(QStringLiteral("nome"));
            Interacao::digitar(nome, QStringLiteral("Ana Nova"));
            Interacao::clicar(bt(w, "Salvar"));
            // Salva, a ficha mostra a pessoa: o título deixa de ser "Nova pessoa"
            tituloSalva = w->windowTitle();
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Nova pessoa"));
        QCOMPARE(titulo, QStringLiteral("Nova pessoa"));
        QCOMPARE(tituloSalva, QStringLiteral("Ana Nova"));
        QVERIFY(semListaNaFicha);
        QCOMPARE(coluna(v, 0), QStringList({"Ana Nova", "Zilda"}));
        // The id was assigned on saving, so it is read back by name. The new person must end up
        // selected after the reload.
        QCOMPARE(v->idSelecionado(), BancoTeste::valor("SELECT id FROM pessoas WHERE nome = 'Ana Nova'").toInt());
    }

    // "Cancelar" numa pessoa nova fecha a ficha: no diálogo não há lista nem "Nova pessoa" para seguir
    void cancelarPessoaNovaFechaAFicha()
    {
        pessoa(1, "Zilda");
        PessoasListaView *v = abrir();
        bool fechou = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            Interacao::digitar(w->findChild<QLineEdit *>(QStringLiteral("nome")), QStringLiteral("Desisto"));
            Interacao::clicar(bt(w, "Cancelar"));
            fechou = Interacao::esperar([w]() { return !w->isVisible(); }, 3000);
            // If cancelling did not close the dialog, this closes it, so the click below can
            // return and the test fails on QVERIFY instead of hanging.
            if (!fechou)
                Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Nova pessoa"));
        QVERIFY(fechou);
        QCOMPARE(coluna(v, 0), QStringList({"Zilda"}));
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }

    // O título da ficha segue a pessoa: a inativada ganha "  (inativa)" na mesma janela
    void tituloSegueAFicha()
    {
        pessoa(1, "Ana");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        QString antes;
        QString depois;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            antes = w->windowTitle();
            auto *nome = w->findChild<QLineEdit *>(QStringLiteral("nome"));
            Interacao::substituir(nome, QStringLiteral("Ana Paula"));
            Interacao::clicar(bt(w, "Salvar"));
            depois = w->windowTitle();
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Alterar"));
        QCOMPARE(antes, QStringLiteral("Ana"));
        QCOMPARE(depois, QStringLiteral("Ana Paula"));
    }

    // Da busca, a seta para baixo entra na lista (na primeira linha) e Enter abre a ficha da pessoa escolhida
    // ou da única da busca, que já fica selecionada; com várias e nenhuma escolhida, Enter não abre nada
    void tecladoDaBusca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QString>("ficha");
        const int baixo = Qt::Key_Down, enter = Qt::Key_Return;
        QTest::newRow("uma só, Enter") << "Élida" << QList<int>{enter} << "Élida Reis";
        // "a" matches the three people. The first Down enters the table at Ana Souza, the second
        // moves to Bruna Lima, and Enter opens her record.
        QTest::newRow("para baixo duas vezes e Enter") << "a" << QList<int>{baixo, baixo, enter} << "Bruna Lima";
        // An empty title means that no dialog is expected.
        QTest::newRow("várias sem escolher") << "a" << QList<int>{enter} << "";
    }
    void tecladoDaBusca()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, teclas);
        QFETCH(QString, ficha);
        pessoa(1, "Ana Souza");
        pessoa(2, "Bruna Lima");
        pessoa(3, "Élida Reis");
        PessoasListaView *v = abrir();
        auto *busca = v->findChild<QLineEdit *>(QStringLiteral("busca"));
        busca->setFocus();
        Interacao::digitar(busca, texto);
        // The button is enabled exactly when the search leaves one row, which shows that a single
        // match gets selected without a click.
        QCOMPARE(bt(v, "Exibir")->isEnabled(), tabela(v)->model()->rowCount() == 1);
        QString titulo;
        // With no dialog expected, no handler is registered; titulo then stays empty and equals
        // ficha.
        if (!ficha.isEmpty())
            Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
                titulo = w->windowTitle();
                Interacao::clicar(bt(w, "Fechar"));
            });
        // The focused widget is asked for again at each key, because the first Down moves the
        // focus from the search box to the table.
        for (const int tecla : teclas)
            QTest::keyClick(v->focusWidget(), Qt::Key(tecla));
        QCOMPARE(titulo, ficha);
    }

    void exibirSemMudarNaoRecarrega()
    {
        pessoa(1, "Ana");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        QString titulo;
        bool travada = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            titulo = w->windowTitle();
            travada = w->findChild<QLineEdit *>(QStringLiteral("nome"))->isReadOnly();
            // Works as a marker: Bia enters the database behind the screen, so she would appear in
            // the list if closing the unchanged record caused a reload.
            BancoTeste::exec("INSERT INTO pessoas (id, nome) VALUES (2, 'Bia')");
            Interacao::clicar(bt(w, "Fechar"));
        });
        // Dois cliques abrem a ficha travada
        const QModelIndex celula = tabela(v)->model()->index(0, 1);
        const QPoint ponto = tabela(v)->visualRect(celula).center();
        // visualRect gives viewport coordinates, so the clicks go to the viewport. A plain click
        // comes before the double one, as with a real mouse.
        QTest::mouseClick(tabela(v)->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(tabela(v)->viewport(), Qt::LeftButton, {}, ponto);
        QCOMPARE(titulo, QStringLiteral("Ana"));
        QVERIFY(travada);
        QCOMPARE(coluna(v, 0), QStringList({"Ana"}));
    }

    void alterarAbreLiberada()
    {
        pessoa(1, "Ana");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        bool liberada = false;
        Interacao::quandoModal<FichaDialog>([&](QWidget *w) {
            auto *nome = w->findChild<QLineEdit *>(QStringLiteral("nome"));
            liberada = !nome->isReadOnly();
            // setText emits textChanged but not textEdited, so saving here cannot rely on typed
            // input.
            nome->setText("Ana Maria");
            Interacao::clicar(bt(w, "Salvar"));
            Interacao::clicar(bt(w, "Fechar"));
        });
        Interacao::clicar(bt(v, "Alterar"));
        QVERIFY(liberada);
        QCOMPARE(coluna(v, 0), QStringList({"Ana Maria"}));
        QCOMPARE(v->idSelecionado(), 1);
    }

    void inativarPelaLista()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        CaixaLida lida;
        Interacao::responderCaixa("Yes", &lida);
        Interacao::clicar(bt(v, "Inativar"));
        QCOMPARE(lida.titulo, QStringLiteral("Inativar"));
        QCOMPARE(coluna(v, 0), QStringList({"Bia"}));
        // Zero means no selection: the one on Ana must not slide to Bia, who takes over her row.
        QCOMPARE(v->idSelecionado(), 0);
        // Reads the flag itself, 0 or 1, instead of a number of rows.
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 0);
        // Reativar pela lista, sem pergunta
        v->findChild<QCheckBox *>()->setChecked(true);
        // With inactive people shown, Ana is back at row 0, ahead of Bia.
        selecionarLinha(v, 0);
        Interacao::clicar(bt(v, "Reativar"));
        QCOMPARE(BancoTeste::contar("SELECT ativo FROM pessoas WHERE id = 1"), 1);
        QCOMPARE(coluna(v, 0), QStringList({"Ana", "Bia"}));
        QCOMPARE(v->idSelecionado(), 1);
    }

    void excluirPelaLista()
    {
        pessoa(1, "Ana");
        pessoa(2, "Bia");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 1);
        CaixaLida lida;
        Interacao::responderCaixa("Yes", &lida);
        Interacao::clicar(bt(v, "Excluir"));
        QCOMPARE(lida.texto, QStringLiteral("Apagar <b>Bia</b> do cadastro?<br><br>Isso não tem volta."));
        QCOMPARE(coluna(v, 0), QStringList({"Ana"}));
        // The row is really gone from the table, unlike inactivation, which just clears the flag.
        QCOMPARE(BancoTeste::contar("SELECT COUNT(*) FROM pessoas"), 1);
    }

    void documentoDepoisBloqueiaExcluir()
    {
        // Being inactive does not block deletion; the button starts enabled and it is the issued
        // document that disables it.
        pessoa(1, "Ana", "ativo = 0");
        PessoasListaView *v = abrir();
        v->findChild<QCheckBox *>()->setChecked(true);
        selecionarLinha(v, 0);
        QVERIFY(bt(v, "Excluir")->isEnabled());
        QString titulo;
        // This dialog is awaited by its window title, which carries the person's name, and not by
        // its class.
        Interacao::quandoModal(QStringLiteral("Emitir documento — Ana"), [&](QWidget *w) {
            titulo = w->windowTitle();
            // O que a emissão faria: guardar o documento da pessoa
            BancoTeste::exec("INSERT INTO documentos_emitidos (contexto, id_registro, nome_arquivo) VALUES ('pessoa', 1, 'a.pdf')");
            qobject_cast<QDialog *>(w)->accept();
        });
        Interacao::clicar(bt(v, "Documento..."));
        QCOMPARE(titulo, QStringLiteral("Emitir documento — Ana"));
        // The row is not selected again, so the screen itself must re-evaluate the person once the
        // dialog closes.
        QVERIFY(!bt(v, "Excluir")->isEnabled());
        QVERIFY(bt(v, "Excluir")->toolTip().contains(QStringLiteral("tem documentos emitidos")));
    }

    void recarregaQuandoARedeTraz()
    {
        pessoa(1, "Ana");
        PessoasListaView *v = abrir();
        selecionarLinha(v, 0);
        pessoa(2, "Aaron");
        // No events are processed between the signal and the checks, so the reload must finish
        // inside the emit.
        Q_EMIT SyncRede::instancia().dadosRecebidos();
        QCOMPARE(coluna(v, 0), QStringList({"Aaron", "Ana"}));
        // Aaron pushes Ana from row 0 to row 1; the selection must follow the id and not the row.
        QCOMPARE(v->idSelecionado(), 1);
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The .moc include after
// it is required because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TstPessoasListaView)
#include "tst_pessoaslistaview.moc"
