/*
 * Exercises ImoveisListaView through its real widgets: every test opens a test database, inserts
 * rows, builds the list and then compares the cells, labels, buttons and saved settings with
 * expected text. The list reads the database and QSettings while it is being constructed, so rows
 * and remembered values must be in place before the object exists. Small static helpers read the
 * table through its model by row and column, which makes the expected positions depend on the
 * sorting and on which groups are open. Settings are wiped before each test and the user is logged
 * out after it, so no test inherits the state of another. Modal dialogs are answered by handlers
 * registered before the click that opens them.
 */
#include "imoveis/ImoveisListaView.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace Interacao;

// A lista "Imóveis": unidades sob o seu prédio, condomínio ou loteamento, com as contagens.
class TstImoveisListaView : public QObject
{
    Q_OBJECT

private:
    // Shared fixture that most tests build on. Row numbers, counts and labels expected further
    // down are derived from these rows, so a change here shifts them: three groups, eight units,
    // six of them inside a group and two standing alone.
    static void montar()
    {
        // The addresses are filled to different degrees on purpose of the formatting checks: group
        // 1 has every part, group 2 lacks the number and the state, group 3 has only city and
        // state.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES "
                                        "(1, 'predio', 'Edifício Aurora', 'Rua A', '10', 'Centro', 'Curitiba', 'PR'), "
                                        "(2, 'condominio', 'Condomínio Solar', 'Rua B', '', 'Jardim América', 'Lages', ''), "
                                        "(3, 'loteamento', 'Loteamento Palmeiras', '', '', '', 'Joaçaba', 'SC')"));
        // An id_grupo of 0 marks a unit with no group, as in 30 and 31. Unit 31 has an empty
        // identificacao, so the list shows its type, "Casa", as its name. "apto 9" and "Apto 10"
        // differ in case and in digit count to test the sorting, and the lots are inserted out of
        // order for the same reason.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, cidade, uf) VALUES "
                                        "(10, 1, 'apartamento', 'Apto 10', '', '', '', ''), "
                                        "(11, 1, 'apartamento', 'apto 9', '', '', '', ''), "
                                        "(12, 2, 'casa_condominio', 'Casa 1', '', '', '', ''), "
                                        "(20, 3, 'terreno', 'Lote 2', '', '', '', ''), "
                                        "(21, 3, 'terreno', 'Lote 10', '', '', '', ''), "
                                        "(22, 3, 'terreno', 'Lote 1', '', '', '', ''), "
                                        "(30, 0, 'barracao', 'Barracão 2', 'Rua C', '5', 'Lages', 'SC'), "
                                        "(31, 0, 'casa', '', 'Rua D', '', '', '')"));
        // Each lot gets a different situation, so the group row reads "3 lotes · 1 disponível" and
        // each lot row has its own text to check.
        BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, situacao) VALUES "
                                        "(20, 'A', '2', 'reservado'), (21, 'A', '10', 'vendido'), (22, 'A', '1', 'disponivel')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (50, 'Maria Souza'), (51, 'João Lima')"));
        // Unit 11 has two owners, which the list joins as "Maria Souza, João Lima". Unit 31 is
        // left without an owner for the test that sorts by that column.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (11, 50, 70), (11, 51, 30), (30, 51, 100)"));
        // The active contract, together with the 'locatario' row below, turns the situation of
        // unit 12 into "Alugado para João Lima". It also makes that unit impossible to delete,
        // which lembradosEBotoes relies on.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 12, 'ativo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, 51, 'locatario')"));
    }
    // Reads one column from top to bottom in the order shown, so a single comparison checks
    // content, sorting and which groups are open. An empty model gives an empty list.
    static QStringList coluna(QTableView *t, int c)
    {
        QStringList textos;
        for (int r = 0; r < t->model()->rowCount(); ++r)
            textos << texto(t, r, c);
        return textos;
    }
    static QString texto(QTableView *t, int r, int c) { return t->model()->index(r, c).data().toString(); }
    // A cell with no colour of its own yields a default QBrush, whose colour is black, so a
    // missing colour fails the comparison instead of crashing.
    static QColor cor(QTableView *t, int r, int c) { return t->model()->index(r, c).data(Qt::ForegroundRole).value<QBrush>().color(); }
    static bool negrito(QTableView *t, int r, int c) { return t->model()->index(r, c).data(Qt::FontRole).value<QFont>().bold(); }

private slots:
    // Qt Test runs this before every test function and every data row. The list saves its sort
    // column, direction and open groups in QSettings, so without the wipe the result would depend
    // on the order of the tests.
    void init()
    {
        QSettings().clear();
    }
    // Runs even when a check has failed and left the test early, so the user logged in by
    // usuarioQueSoVe does not stay logged in for later tests.
    void cleanup() { Usuarios::sair(); }

    // Na largura de uma tela de 1366 pontos, com muitos donos num imóvel e um endereço comprido, as colunas
    // repartem a largura: "Situação" fica inteira à vista, sem rolar para o lado
    void situacaoAVistaNaTelaEstreita()
    {
        // Declared before the list in each test: locals are destroyed in reverse order, so the
        // list goes away before the database object does.
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QStringList donos;
        // Ids 60 to 71 stay clear of people 50 and 51 from the fixture. Unit 30 ends up with 13
        // owners, counting João Lima, which makes its owners text far wider than the column can
        // be.
        for (int i = 0; i < 12; ++i) {
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"),
                             {60 + i, QStringLiteral("Proprietária Número %1 da Silva Albuquerque").arg(i)});
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (30, ?, 1)"), {60 + i});
        }
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET endereco = 'Avenida Governador Jorge Lacerda de Albuquerque "
                                        "e Silva Prolongamento Norte', complemento = 'Bloco B, sala comercial dos fundos' "
                                        "WHERE id = 31"));
        ImoveisListaView lista;
        lista.resize(1366 - 220, 700); // a área da tela ao lado do menu
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        // Loads again now that the window is exposed, so the column widths are worked out from the
        // real viewport and not from the size the table had before it was shown.
        lista.carregar();
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        QHeaderView *h = tabela->horizontalHeader();
        // A scroll bar maximum of 0 means the columns fit in the viewport and there is nothing to
        // scroll to.
        QCOMPARE(tabela->horizontalScrollBar()->maximum(), 0);
        // Column 5 is the last one checked: its left edge plus its width must not pass the right
        // edge of the viewport. The message prints the positions, since a plain failure would not
        // tell by how much it overflowed.
        QVERIFY2(h->sectionViewportPosition(5) + h->sectionSize(5) <= tabela->viewport()->width(),
                 qPrintable(QStringLiteral("Situação de %1 a %2, a tabela mostra %3")
                                .arg(h->sectionViewportPosition(5))
                                .arg(h->sectionViewportPosition(5) + h->sectionSize(5))
                                .arg(tabela->viewport()->width())));
        // A coluna da situação tem a largura do seu texto
        QVERIFY(h->sectionSize(5) >= static_cast<QAbstractItemView *>(tabela)->sizeHintForColumn(5));
    }

    void agrupaEConta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        ImoveisListaView lista;
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        auto *contagem = lista.findChild<QLabel *>(QStringLiteral("contagem"));
        // Groups come first in name order, each followed by its units, and the units without a
        // group close the list. A loteamento starts closed while the other groups start open, so
        // its lots are absent here. "apto 9" precedes "Apto 10" because the numbers compare by
        // value and case is ignored.
        QCOMPARE(coluna(tabela, 0), (QStringList{QStringLiteral("▾ Condomínio Solar"), QStringLiteral("      Casa 1"),
                                                 QStringLiteral("▾ Edifício Aurora"), QStringLiteral("      apto 9"),
                                                 QStringLiteral("      Apto 10"), QStringLiteral("▸ Loteamento Palmeiras"),
                                                 QStringLiteral("Barracão 2"), QStringLiteral("Casa")}));
        QCOMPARE(coluna(tabela, 5), (QStringList{QStringLiteral("1 unidade"), QStringLiteral("Alugado para João Lima"),
                                                 QStringLiteral("2 unidades"), QStringLiteral("Disponível"), QStringLiteral("Disponível"),
                                                 QStringLiteral("3 lotes · 1 disponível"), QStringLiteral("Disponível"),
                                                 QStringLiteral("Disponível")}));
        QCOMPARE(texto(tabela, 0, 1), QStringLiteral("Condomínio"));
        // Empty parts take their separators with them: with no number there is no comma, and with
        // no state there is no slash. The next line shows the full form, "Rua A, 10 - Centro -
        // Curitiba/PR".
        QCOMPARE(texto(tabela, 0, 3), QStringLiteral("Rua B - Jardim América - Lages"));
        QCOMPARE(texto(tabela, 2, 3), QStringLiteral("Rua A, 10 - Centro - Curitiba/PR"));
        QCOMPARE(texto(tabela, 3, 2), QStringLiteral("Edifício Aurora"));
        // Row 3 is "apto 9", stored with a blank address, so it shows the address of its building.
        QCOMPARE(texto(tabela, 3, 3), QStringLiteral("Rua A, 10 - Centro - Curitiba/PR"));
        QCOMPARE(texto(tabela, 3, 4), QStringLiteral("Maria Souza, João Lima"));
        QCOMPARE(texto(tabela, 7, 1), QStringLiteral("Casa"));
        QCOMPARE(cor(tabela, 3, 5), QColor(QStringLiteral("#2f9e44")));
        QVERIFY(negrito(tabela, 0, 0));
        QVERIFY(negrito(tabela, 0, 1));
        QVERIFY(!negrito(tabela, 1, 0));
        // Only unit rows present in the table count: 1 in the condominium, 2 in the building and 2
        // without a group make 5. The three lots are left out while their group is closed, but the
        // group itself counts.
        QCOMPARE(contagem->text(), QStringLiteral("5 imóveis · 3 prédios/condomínios"));

        // Abrir o loteamento: os lotes na ordem do loteamento, com a cor da situação
        QSignalSpy mudou(&lista, &ImoveisListaView::listaMudou);
        // Selects the building first, so that the check on selecionado shows the selection
        // surviving the rebuild of the rows. The spy is already listening, so the single signal
        // expected covers both calls.
        lista.selecionar(true, 1);
        // Group 3 starts closed, so this call opens it, and its id is saved in
        // imoveis/grupos_abertos.
        lista.abrirFechar(3, true);
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/grupos_abertos")).toString(), QStringLiteral("3"));
        QCOMPARE(lista.selecionado().id, 1);
        // The position is looked up by the open arrow, so this also depends on the group being
        // drawn as open: indexOf would return -1 otherwise. The lots sit at lote + 1 to lote + 3.
        const int lote = coluna(tabela, 0).indexOf(QStringLiteral("▾ Loteamento Palmeiras"));
        QCOMPARE(coluna(tabela, 0).mid(lote + 1, 3),
                 (QStringList{QStringLiteral("      Lote 1"), QStringLiteral("      Lote 2"), QStringLiteral("      Lote 10")}));
        QCOMPARE(texto(tabela, lote + 2, 5), QStringLiteral("Reservado"));
        QCOMPARE(cor(tabela, lote + 3, 5), QColor(QStringLiteral("#d64545")));
        QCOMPARE(contagem->text(), QStringLiteral("8 imóveis · 3 prédios/condomínios"));

        // "Fechar todos": só as linhas dos grupos e as avulsas; pela regra da lista, as unidades de um
        // grupo fechado não entram na contagem (ela conta as linhas escritas)
        clicar(botao(&lista, QStringLiteral("▸ Fechar todos")));
        QCOMPARE(coluna(tabela, 0), (QStringList{QStringLiteral("▸ Condomínio Solar"), QStringLiteral("▸ Edifício Aurora"),
                                                 QStringLiteral("▸ Loteamento Palmeiras"), QStringLiteral("Barracão 2"),
                                                 QStringLiteral("Casa")}));
        QCOMPARE(contagem->text(), QStringLiteral("2 imóveis · 3 prédios/condomínios"));
        clicar(botao(&lista, QStringLiteral("▾ Abrir todos")));
        QCOMPARE(contagem->text(), QStringLiteral("8 imóveis · 3 prédios/condomínios"));
        clicar(botao(&lista, QStringLiteral("▸ Fechar todos")));
        // The ids are saved in ascending order, 1,2,3, although the rows show group 2 first.
        // Closing everything also empties the list of opened groups, so group 3 is no longer
        // remembered as open.
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/grupos_fechados")).toString(), QStringLiteral("1,2,3"));
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/grupos_abertos")).toString(), QString());
    }

    void buscaEOrdem()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        ImoveisListaView lista;
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        auto *contagem = lista.findChild<QLabel *>(QStringLiteral("contagem"));
        auto *busca = lista.findChild<QLineEdit *>();
        // The search also looks at the owners: "maria" matches only unit 11. Its building stays as
        // the heading, and "Apto 10" disappears although it belongs to the same building.
        digitar(busca, QStringLiteral("maria"));
        QCOMPARE(coluna(tabela, 0), (QStringList{QStringLiteral("▾ Edifício Aurora"), QStringLiteral("      apto 9")}));
        QCOMPARE(contagem->text(), QStringLiteral("1 imóvel · 1 prédio/condomínio"));
        // The text matches the district of the group, "Jardim América", and brings in the unit
        // under it, whose own address is blank.
        substituir(busca, QStringLiteral("jardim amé"));
        QCOMPARE(coluna(tabela, 0), (QStringList{QStringLiteral("▾ Condomínio Solar"), QStringLiteral("      Casa 1")}));
        substituir(busca, QStringLiteral("casa"));
        QVERIFY(coluna(tabela, 0).contains(QStringLiteral("Casa")));
        substituir(busca, QStringLiteral("nada disso"));
        QCOMPARE(tabela->model()->rowCount(), 0);
        QCOMPARE(contagem->text(), QStringLiteral("0 imóveis · 0 prédios/condomínios"));
        substituir(busca, QString());

        // Por proprietário: quem não tem dono vai para o fim nas duas ordens
        lista.ordenarPor(4);
        // The three groups take the first six rows: three headings, plus one unit in the
        // condominium and two in the building. Rows 6 and 7 are therefore the units without a
        // group, and "Casa", with no owner, must be last.
        QCOMPARE(coluna(tabela, 0).mid(6), (QStringList{QStringLiteral("Barracão 2"), QStringLiteral("Casa")}));
        // A second call with the same column reverses the direction. Only the filled values are
        // reversed, so "Casa" stays at the end.
        lista.ordenarPor(4);
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/ordem_decrescente")).toBool(), true);
        QCOMPARE(coluna(tabela, 0).mid(6), (QStringList{QStringLiteral("Barracão 2"), QStringLiteral("Casa")}));
        QCOMPARE(coluna(tabela, 0).first(), QStringLiteral("▸ Loteamento Palmeiras"));
        // Moving to another column starts again in ascending order, which is why the saved flag
        // returns to false.
        lista.ordenarPor(0);
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/ordem_coluna")).toInt(), 0);
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/ordem_decrescente")).toBool(), false);
    }

    // O título do diálogo da ficha acompanha o registro mostrado
    void tituloDaFichaSegueORegistro()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        ImoveisListaView lista;
        lista.selecionar(true, 2);
        QString depoisDeCadastrar;
        // The handler is registered before the click because the click does not return until the
        // dialog closes. It must reject the dialog itself or the test would hang. The title is
        // copied inside the handler and compared after the click has returned.
        quandoModal(QStringLiteral("Condomínio Solar"), [&](QWidget *dlg) {
            clicar(botao(dlg, QStringLiteral("Cadastrar uma unidade neste condomínio")));
            depoisDeCadastrar = dlg->windowTitle();
            static_cast<QDialog *>(dlg)->reject();
        });
        clicar(botao(&lista, QStringLiteral("Exibir")));
        QCOMPARE(depoisDeCadastrar, QStringLiteral("Novo imóvel"));

        QString depoisDeSalvar;
        quandoModal(QStringLiteral("Novo prédio / condomínio / loteamento"), [&](QWidget *dlg) {
            digitar(dlg->findChild<QLineEdit *>(QStringLiteral("nomeGrupo")), QStringLiteral("Residencial Aurora"));
            // Saving leaves the dialog open, with its title changed from the generic text to the
            // name just typed. That is why the handler still has to reject it.
            clicar(botao(dlg, QStringLiteral("Salvar")));
            depoisDeSalvar = dlg->windowTitle();
            static_cast<QDialog *>(dlg)->reject();
        });
        clicar(botao(&lista, QStringLiteral("Novo prédio / condomínio / loteamento")));
        QCOMPARE(depoisDeSalvar, QStringLiteral("Residencial Aurora"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM grupos WHERE nome = 'Residencial Aurora'")), 1);
    }

    void usuarioQueSoVe()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        Usuarios::Usuario u;
        u.login = QStringLiteral("vera");
        // Level 1 on "imoveis" lets the user look but not change anything, as the final list of
        // visible buttons shows.
        u.permissoes = {{QStringLiteral("imoveis"), 1}};
        QVERIFY(Usuarios::salvar(u, QStringLiteral("s3nha")));
        QVERIFY(Usuarios::entrar(QStringLiteral("vera"), QStringLiteral("s3nha")));
        ImoveisListaView lista;
        lista.show();
        PermissoesTela::aplicar(&lista, QStringLiteral("imoveis"));
        // Selecting comes after the permissions on purpose of the check: the selection updates the
        // buttons, and that update must not bring back those that the permissions have hidden.
        lista.selecionar(false, 31);
        QTest::qWait(20);
        QStringList visiveis;
        for (QPushButton *p : lista.findChildren<QPushButton *>())
            if (p->isVisibleTo(&lista))
                visiveis << p->text();
        // findChildren follows the object tree, not the screen, so the texts are sorted to make
        // the comparison independent of that order. The arrows sort after the letters.
        visiveis.sort();
        QCOMPARE(visiveis, (QStringList{QStringLiteral("Exibir"), QStringLiteral("▸ Fechar todos"), QStringLiteral("▾ Abrir todos")}));
    }

    // A ordem de cada coluna pelo agrupador do português: números pelo valor, sem caixa, acento só no
    // empate; o vazio vai para o fim nas duas ordens e o empate vai pelo nome; os lotes, pela ordem do
    // loteamento (invertida na decrescente)
    void ordemDasColunas_data()
    {
        // These names and types must match the QFETCH calls in ordemDasColunas, and each row
        // streams its values in this same order.
        QTest::addColumn<int>("ordem");
        QTest::addColumn<bool>("decrescente");
        QTest::addColumn<QStringList>("avulsas");
        QTest::addColumn<QStringList>("lotes");
        const QStringList lotes = {QStringLiteral("      Lote 1"), QStringLiteral("      Lote 2"), QStringLiteral("      Lote 10")};
        const QStringList invertidos = {QStringLiteral("      Lote 10"), QStringLiteral("      Lote 2"), QStringLiteral("      Lote 1")};
        // "Édna" falls between "Casa" and "sala 9" because its accent weighs only in a tie, and
        // "sala 9" precedes "Sala 10" because 9 is less than 10.
        QTest::newRow("imóvel") << 0 << false
                                << QStringList{QStringLiteral("Barracão 2"), QStringLiteral("Casa"), QStringLiteral("Édna"),
                                               QStringLiteral("sala 9"), QStringLiteral("Sala 10"), QStringLiteral("Zeca")}
                                << lotes;
        QTest::newRow("imóvel decrescente") << 0 << true
                                            << QStringList{QStringLiteral("Zeca"), QStringLiteral("Sala 10"), QStringLiteral("sala 9"),
                                                           QStringLiteral("Édna"), QStringLiteral("Casa"), QStringLiteral("Barracão 2")}
                                            << invertidos;
        QTest::newRow("endereço") << 3 << false
                                  << QStringList{QStringLiteral("Barracão 2"), QStringLiteral("Casa"), QStringLiteral("Édna"),
                                                 QStringLiteral("sala 9"), QStringLiteral("Sala 10"), QStringLiteral("Zeca")}
                                  << lotes;
        // Only "Casa" in Rua D and "Barracão 2" in Rua C have an address, so they lead in reverse
        // order. The four blank ones stay last, but their tie by name is also reversed, from
        // "Zeca" to "Édna".
        QTest::newRow("endereço decrescente") << 3 << true
                                              << QStringList{QStringLiteral("Casa"), QStringLiteral("Barracão 2"), QStringLiteral("Zeca"),
                                                             QStringLiteral("Sala 10"), QStringLiteral("sala 9"), QStringLiteral("Édna")}
                                              << invertidos;
        // The types run barracao, casa, loja, sala. Two shops and two rooms tie, and the name
        // decides: "Édna" before "Zeca", "sala 9" before "Sala 10".
        QTest::newRow("tipo") << 1 << false
                              << QStringList{QStringLiteral("Barracão 2"), QStringLiteral("Casa"), QStringLiteral("Édna"),
                                             QStringLiteral("Zeca"), QStringLiteral("sala 9"), QStringLiteral("Sala 10")}
                              << lotes;
        // Fora da coluna do imóvel, os lotes também vão pelo texto: Vendido, Reservado, Disponível
        QTest::newRow("situação decrescente") << 5 << true
                                              << QStringList{QStringLiteral("sala 9"), QStringLiteral("Édna"), QStringLiteral("Casa"),
                                                             QStringLiteral("Barracão 2"), QStringLiteral("Zeca"), QStringLiteral("Sala 10")}
                                              << QStringList{QStringLiteral("      Lote 10"), QStringLiteral("      Lote 2"),
                                                             QStringLiteral("      Lote 1")};
    }
    void ordemDasColunas()
    {
        QFETCH(int, ordem);
        QFETCH(bool, decrescente);
        QFETCH(QStringList, avulsas);
        QFETCH(QStringList, lotes);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES "
                                        "(40, 0, 'sala', 'Sala 10'), (41, 0, 'sala', 'sala 9'), (42, 0, 'loja', 'Édna'), "
                                        "(43, 0, 'loja', 'Zeca')"));
        // Gives "Sala 10" and "Zeca" different tenants, so the situation column has distinct texts
        // to order besides "Disponível".
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (2, 40, 'ativo'), (3, 43, 'ativo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (2, 51, 'locatario'), (3, 50, 'locatario')"));
        ImoveisListaView lista;
        // Opens the loteamento, closed by default, since otherwise its lots would have no rows to
        // compare.
        lista.abrirFechar(3, true);
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        // Clicar de novo na mesma coluna inverte a ordem
        lista.ordenarPor(ordem);
        // The first call reverses the direction if the column was already the active one, so the
        // result is read from the settings and a second call is made only when it is not the one
        // wanted.
        if (QSettings().value(QStringLiteral("imoveis/ordem_decrescente")).toBool() != decrescente)
            lista.ordenarPor(ordem);
        QCOMPARE(QSettings().value(QStringLiteral("imoveis/ordem_decrescente")).toBool(), decrescente);
        const QStringList linhas = coluna(tabela, 0);
        // Units without a group are always the last rows, so counting back from the end finds them
        // whatever the order of the groups above.
        QCOMPARE(linhas.mid(linhas.size() - avulsas.size()), avulsas);
        const int loteamento = int(linhas.indexOf(QStringLiteral("▾ Loteamento Palmeiras")));
        QVERIFY(loteamento >= 0);
        QCOMPARE(linhas.mid(loteamento + 1, 3), lotes);
    }

    void lembradosEBotoes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Spoiled settings must not stop the list from loading: column 9 lies beyond the six
        // columns, and the saved groups hold an empty piece and one that is not a number. The
        // valid "3" must still open the loteamento.
        QSettings().setValue(QStringLiteral("imoveis/ordem_coluna"), 9);
        QSettings().setValue(QStringLiteral("imoveis/grupos_abertos"), QStringLiteral("3,,x"));
        ImoveisListaView lista;
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        QVERIFY(coluna(tabela, 0).contains(QStringLiteral("▾ Loteamento Palmeiras")));
        QVERIFY(lista.aberto(0, true)); // o pedaço "x" vira 0
        auto *excluir = botao(&lista, QStringLiteral("Excluir"));
        QVERIFY(!excluir->isEnabled());
        QVERIFY(!botao(&lista, QStringLiteral("Exibir"))->isEnabled());
        // Unit 12 has a contract, so Excluir stays disabled and its tooltip gives the reason.
        // Because the unit belongs to a group, the tooltip of the button for a new unit speaks of
        // that group.
        lista.selecionar(false, 12);
        QVERIFY(!excluir->isEnabled());
        QCOMPARE(excluir->toolTip(), QStringLiteral("Não dá para excluir: já teve contrato de locação. Use \"Inativar\" (sai da lista e nada se perde)."));
        QCOMPARE(botao(&lista, QStringLiteral("Novo imóvel"))->toolTip(), QStringLiteral("Cadastrar um imóvel neste prédio/condomínio"));
        lista.selecionar(false, 31);
        QVERIFY(excluir->isEnabled());
        QCOMPARE(botao(&lista, QStringLiteral("Novo imóvel"))->toolTip(),
                 QStringLiteral("Cadastrar um imóvel (avulso, ou escolha o prédio na ficha)"));

        // Inativar pela lista: a pergunta da ficha aparece por cima; com "Mostrar também os inativos", volta como Reativar
        responderCaixa(QStringLiteral("Yes"));
        clicar(botao(&lista, QStringLiteral("Inativar")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM imoveis WHERE id = 31")).toInt(), 0);
        QVERIFY(!coluna(tabela, 0).contains(QStringLiteral("Casa")));
        clicar(lista.findChild<QCheckBox *>());
        // The unit had left the list when it was made inactive, so it is selected again once the
        // checkbox has brought it back.
        lista.selecionar(false, 31);
        QCOMPARE(botao(&lista, QStringLiteral("Reativar"))->toolTip(), QStringLiteral("Volta a mostrar na lista"));
        // The row is taken from the current index, which selecionar has just set, so the check
        // does not depend on where the unit sits among the others.
        QCOMPARE(texto(tabela, tabela->currentIndex().row(), 5), QStringLiteral("inativo"));
    }
    // Os lotes na busca: os que não são só número (cadastrados como imóveis do loteamento, "Lote 10") na ordem das
    // unidades, com os números pelo valor; e o nome do loteamento inteiro na coluna do grupo, que a primeira carga
    // (com o loteamento fechado e só o prédio de nome curto à vista) tinha medido estreita
    void lotesNaBusca()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade, uf) VALUES (1, 'predio', 'Ed. A', '', ''), "
                                        "(3, 'loteamento', 'LoteamentoJardimDasPalmeiras', 'Joaçaba', 'SC')"));
        // No lote_dados rows are added here, so the order has to come from the names alone. By id
        // it would be 2, 10, 1, 9, while by the value of the number it is 1, 2, 9, 10.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (10, 1, 'sala', 'Sala 1'), "
                                        "(20, 3, 'terreno', 'Lote 2'), (21, 3, 'terreno', 'Lote 10'), (22, 3, 'terreno', 'Lote 1'), "
                                        "(23, 3, 'terreno', 'Lote 9')"));
        ImoveisListaView lista;
        lista.resize(1366 - 220, 700);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto *tabela = lista.findChild<QTableView *>(QStringLiteral("tabelaImoveis"));
        // Confirms that the loteamento is closed before the search, so the rows found next appear
        // because the search opens the group.
        QVERIFY(!coluna(tabela, 0).contains(QStringLiteral("      Lote 1")));
        substituir(lista.findChild<QLineEdit *>(), QStringLiteral("lote"));
        QCOMPARE(coluna(tabela, 0), (QStringList{QStringLiteral("▾ LoteamentoJardimDasPalmeiras"), QStringLiteral("      Lote 1"),
                                                 QStringLiteral("      Lote 2"), QStringLiteral("      Lote 9"), QStringLiteral("      Lote 10")}));
        QCOMPARE(texto(tabela, 1, 2), QStringLiteral("LoteamentoJardimDasPalmeiras"));
        QHeaderView *h = tabela->horizontalHeader();
        // The widths must follow the rows found by the search, with the long group name in column
        // 2, and still leave nothing to scroll sideways.
        for (const int c : {1, 2})
            QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView *>(tabela)->sizeHintForColumn(c),
                     qPrintable(QStringLiteral("coluna %1: %2 de %3").arg(c).arg(h->sectionSize(c)).arg(static_cast<QAbstractItemView *>(tabela)->sizeHintForColumn(c))));
        QCOMPARE(tabela->horizontalScrollBar()->maximum(), 0);
    }
};

// Supplies main with the application object that widgets need and runs the private slots as tests.
// The moc include below is required because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TstImoveisListaView)
#include "tst_imoveislistaview.moc"
