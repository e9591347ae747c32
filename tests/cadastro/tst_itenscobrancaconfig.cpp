/*
 * Exercises the charge-items settings page through its widgets and then compares two results: the
 * texts and colours in the table, and the item read back with ItensCobranca::doCodigo or a count
 * on the table. Every run of a test gets its own BancoTeste, so the 13 starting items are the
 * baseline for row positions and counts. Dialogs and message boxes are answered by handlers that
 * must be registered before the click that opens them. Values seen inside a dialog are copied to
 * local flags and checked after the click returns. The access test also needs its user logged in
 * before the page is built.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "cadastro/MeuCadastroView.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "lancamentos/ItensCobrancaConfig.h"
#include "lancamentos/ItensDeCobranca.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using Interacao::botao;
using Interacao::clicar;
using Interacao::substituir;

namespace {

// Searches by object name through all descendants, so it works both on a bare ItensCobrancaConfig
// and on the stacked page that contains one. Gives null when there is no such table.
QTableWidget *tabela(QWidget *pagina) { return pagina->findChild<QTableWidget *>(QStringLiteral("tabelaItensCobranca")); }

// First row whose column 0 matches the name exactly, including case, or -1 when none does. A row
// number found before a rename still serves afterwards only if the item keeps its position.
int linhaDoNome(QTableWidget *t, const QString &nome)
{
    for (int i = 0; i < t->rowCount(); ++i)
        if (t->item(i, 0)->text() == nome)
            return i;
    return -1;
}

// Joins the cells of one row in column order, so that a single comparison covers name, owner, the
// two marks and the status. Every cell must hold an item, because item() returns null for an empty
// one.
QStringList textosDaLinha(QTableWidget *t, int linha)
{
    QStringList textos;
    for (int c = 0; c < t->columnCount(); ++c)
        textos << t->item(linha, c)->text();
    return textos;
}

// Creates an active user who is not an administrator, whose only listed permission is
// "configuracoes" at the given level, and logs in as that user. The hash is made from the same "s"
// used to log in. The login is fixed, so this counts on the new database that init provides.
void entrarComNivel(int nivel)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), nivel}})});
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
}

// Um diálogo que se abra na ação seguinte é fechado e contado; o relógio morre com a página, então
// nada fica esperando para o teste seguinte
void fecharModalSeAbrir(QWidget *pagina, int *abertos)
{
    // The page is the timer's context object, so destroying it cancels a pending shot. If the next
    // action opens a modal dialog, that dialog's own event loop lets the shot fire after 200 ms.
    // The counter is held by pointer and must still exist at that moment.
    QTimer::singleShot(200, pagina, [abertos]() {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++*abertos;
            d->reject();
        }
    });
}

} // namespace

// A página dos itens de cobrança nas configurações, dirigida como o usuário: a lista, o diálogo do
// item com as recusas, desativar com a pergunta, reativar sem ela e os níveis de acesso.
class TstItensCobrancaConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again for each data row, so changes made
    // by one row never reach the next.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    void cleanup()
    {
        // The session ends while the database still exists; only then is the database dropped.
        Usuarios::sair();
        m_banco.reset();
    }

    void paginaDasConfiguracoesMostraOCatalogo();
    void itensDoSistemaNaoDesativam_data();
    void itensDoSistemaNaoDesativam();
    void desativarPerguntaEReativarNao();
    void itemNovoComRecusasNoDialogo_data();
    void itemNovoComRecusasNoDialogo();
    void linhaFicaDepoisDeRecarregar();
    void nivelDoUsuario_data();
    void nivelDoUsuario();

private:
    // Owned here and emptied in cleanup. Without that reset, init would build the new database
    // while the old one was still alive, since make_unique runs before the assignment releases the
    // previous object.
    std::unique_ptr<BancoTeste> m_banco;
};

void TstItensCobrancaConfig::paginaDasConfiguracoesMostraOCatalogo()
{
    // Reaches the page through the registration view instead of building it directly, which also
    // proves that the subject name leads to it.
    MeuCadastroView tela;
    tela.mostrarAssunto(QStringLiteral("Itens de cobrança"));
    QWidget *pagina = tela.findChild<QStackedWidget *>()->currentWidget();
    QVERIFY(pagina->findChild<ItensCobrancaConfig *>());
    QTableWidget *t = tabela(pagina);
    QVERIFY(t);
    QCOMPARE(t->columnCount(), 5);
    QStringList cabecalhos;
    for (int c = 0; c < 5; ++c)
        cabecalhos << t->horizontalHeaderItem(c)->text();
    QCOMPARE(cabecalhos, (QStringList{"Item", "Fica com", "Soma na nota do aluguel", "Base da taxa de adm.", "Situação"}));
    QVERIFY(t->verticalHeader()->isHidden());
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(t->minimumHeight() >= 320);

    // With 13 items the last row is 12. A mark that is off appears as a dash, not as "não".
    QCOMPARE(t->rowCount(), 13);
    QCOMPARE(textosDaLinha(t, 0), (QStringList{"Aluguel", "o proprietário", "sim", "sim", "ativo"}));
    QCOMPARE(textosDaLinha(t, 7), (QStringList{"Seguro incêndio", "a imobiliária", "—", "—", "ativo"}));
    QCOMPARE(t->item(12, 0)->text(), QStringLiteral("Outro"));
    QCOMPARE(t->item(0, 4)->foreground().color(), QColor(QStringLiteral("#2f9e44")));
    // The status cell uses one colour twice: opaque for the text and with alpha 40 out of 255 for
    // the background. QColor equality includes alpha, so it has to be set before the second
    // comparison.
    QColor fundo(QStringLiteral("#2f9e44"));
    fundo.setAlpha(40);
    QCOMPARE(t->item(0, 4)->background().color(), fundo);

    const QLabel *dica = pagina->findChild<QLabel *>(QStringLiteral("dicaItensCobranca"));
    QVERIFY(dica);
    QVERIFY(dica->wordWrap());
    QVERIFY(dica->text().startsWith(QStringLiteral("Os itens que se cobram do inquilino ou do condômino")));
    QVERIFY(dica->text().endsWith(QStringLiteral("Confirme com a contabilidade.")));

    // Sem linha escolhida só o "Novo item..." vale
    QVERIFY(botao(pagina, QStringLiteral("Novo item..."))->isEnabled());
    QVERIFY(!botao(pagina, QStringLiteral("Alterar..."))->isEnabled());
    QVERIFY(!botao(pagina, QStringLiteral("Desativar"))->isEnabled());
}

void TstItensCobrancaConfig::itensDoSistemaNaoDesativam_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("aluguel") << "Aluguel";
    QTest::newRow("multa") << "Multa / juros";
}

// O aluguel e a multa: sem desativar, com a nota no diálogo, e o nome e as marcas ainda mudam
void TstItensCobrancaConfig::itensDoSistemaNaoDesativam()
{
    QFETCH(QString, nome);
    ItensCobrancaConfig pagina;
    pagina.show();
    QTableWidget *t = tabela(&pagina);
    const int linha = linhaDoNome(t, nome);
    QVERIFY(linha >= 0);
    t->selectRow(linha);
    QVERIFY(botao(&pagina, QStringLiteral("Alterar..."))->isEnabled());
    QAbstractButton *desativar = botao(&pagina, QStringLiteral("Desativar"));
    QVERIFY(desativar && !desativar->isEnabled());
    pagina.ativarDesativar(); // nem chamando direto
    QCOMPARE(t->item(linha, 4)->text(), QStringLiteral("ativo"));

    // An assertion inside the handler would return only from the lambda, so the result is carried
    // out in this flag and verified after the click.
    bool temNota = false;
    Interacao::quandoModal(QStringLiteral("Alterar item de cobrança"), [&](QWidget *w) {
        const QLabel *nota = w->findChild<QLabel *>(QStringLiteral("notaItemDoSistema"));
        temNota = nota && nota->text() == QStringLiteral("Item do sistema: dá para mudar o nome e as marcas, mas não desativar.");
        auto *campoNome = w->findChild<QLineEdit *>(QStringLiteral("campoNomeItem"));
        QCOMPARE(campoNome->text(), nome);
        substituir(campoNome, nome + QStringLiteral(" do mês"));
        QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("campoBaseTaxa"))->isChecked());
        w->findChild<QCheckBox *>(QStringLiteral("campoBaseTaxa"))->setChecked(false);
        auto *ficaCom = w->findChild<QComboBox *>(QStringLiteral("campoFicaCom"));
        // The combo shows a longer text than the table, which has just "a imobiliária". findText
        // gives -1 if the wording changes, and that would clear the choice.
        ficaCom->setCurrentIndex(ficaCom->findText(QStringLiteral("a imobiliária (não entra no repasse)")));
        clicar(botao(w, QStringLiteral("Salvar")));
    });
    clicar(botao(&pagina, QStringLiteral("Alterar...")));
    QVERIFY(temNota);
    // For "Aluguel" the row becomes "Aluguel do mês", "a imobiliária", "sim", "—", "ativo". The
    // third column stays "sim" because the handler did not touch that mark.
    QCOMPARE(textosDaLinha(t, linha), (QStringList{nome + QStringLiteral(" do mês"), "a imobiliária", "sim", "—", "ativo"}));
    // The code does not follow the name, so the renamed item is still found by it.
    const QString codigo = nome == QLatin1String("Aluguel") ? QStringLiteral("aluguel") : QStringLiteral("multa");
    const ItensCobranca::Item gravado = ItensCobranca::doCodigo(codigo);
    QCOMPARE(gravado.nome, nome + QStringLiteral(" do mês"));
    QVERIFY(!gravado.base_taxa);
    QVERIFY(!gravado.fica_com_proprietario);
    QVERIFY(gravado.ativo);

    // Um item comum não tem a nota
    t->selectRow(linhaDoNome(t, QStringLiteral("IPTU")));
    bool semNota = false;
    Interacao::quandoModal(QStringLiteral("Alterar item de cobrança"), [&](QWidget *w) {
        semNota = !w->findChild<QLabel *>(QStringLiteral("notaItemDoSistema"));
        clicar(botao(w, QStringLiteral("Cancelar")));
    });
    clicar(botao(&pagina, QStringLiteral("Alterar...")));
    QVERIFY(semNota);
    // Proves that the disabled button belonged to the selected item and not to the page as a
    // whole.
    QVERIFY(botao(&pagina, QStringLiteral("Desativar"))->isEnabled());
}

void TstItensCobrancaConfig::desativarPerguntaEReativarNao()
{
    ItensCobrancaConfig pagina;
    pagina.show();
    QTableWidget *t = tabela(&pagina);
    const int linha = linhaDoNome(t, QStringLiteral("Gás"));
    t->selectRow(linha);
    // The pointer is kept because this button's label switches between "Desativar" and "Reativar";
    // a search by the old text would miss it after the first change.
    QAbstractButton *terceiro = botao(&pagina, QStringLiteral("Desativar"));
    QVERIFY(terceiro->isEnabled());

    // "Não" não muda nada
    Interacao::CaixaLida lida;
    // The answer is registered first, since the question appears during the click itself.
    Interacao::responderCaixa(QStringLiteral("No"), &lida);
    clicar(terceiro);
    QVERIFY(lida.apareceu);
    QCOMPARE(lida.titulo, QStringLiteral("Desativar item"));
    QCOMPARE(lida.texto, QStringLiteral("Desativar \"Gás\"? Ele some da lista de escolha; as cobranças já feitas e as "
                                        "mensais dos contratos continuam como estão."));
    QVERIFY(ItensCobranca::doCodigo(QStringLiteral("gas")).ativo);
    QCOMPARE(t->item(linha, 4)->text(), QStringLiteral("ativo"));

    Interacao::responderCaixa(QStringLiteral("Yes"));
    clicar(terceiro);
    QVERIFY(!ItensCobranca::doCodigo(QStringLiteral("gas")).ativo);
    QCOMPARE(t->rowCount(), 13); // continua na lista
    QCOMPARE(t->currentRow(), linha);
    QCOMPARE(t->item(linha, 4)->text(), QStringLiteral("desativado"));
    QColor cor(QStringLiteral("#b08900"));
    QCOMPARE(t->item(linha, 4)->foreground().color(), cor);
    cor.setAlpha(40);
    QCOMPARE(t->item(linha, 4)->background().color(), cor);
    QCOMPARE(terceiro->text(), QStringLiteral("Reativar"));

    // Reativar não pergunta
    int perguntas = 0;
    // Armed before the click so that an unexpected question would be closed and counted instead of
    // blocking the test.
    fecharModalSeAbrir(&pagina, &perguntas);
    clicar(terceiro);
    QCOMPARE(perguntas, 0);
    QVERIFY(ItensCobranca::doCodigo(QStringLiteral("gas")).ativo);
    QCOMPARE(t->item(linha, 4)->text(), QStringLiteral("ativo"));
    QCOMPARE(terceiro->text(), QStringLiteral("Desativar"));
}

void TstItensCobrancaConfig::itemNovoComRecusasNoDialogo_data()
{
    // Each row pairs a refused name with its warning. Spaces alone count as empty, and the
    // duplicate check ignores case: "fundo DE reserva" collides with an existing item.
    QTest::addColumn<QString>("recusado");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("vazio") << "" << "Digite o nome do item.";
    QTest::newRow("só espaços") << "   " << "Digite o nome do item.";
    QTest::newRow("repetido") << "IPTU" << "Já existe um item com esse nome.";
    QTest::newRow("repetido em outra caixa") << "fundo DE reserva" << "Já existe um item com esse nome.";
}

// Um nome recusado deixa o diálogo aberto com o aviso; o nome bom grava com as escolhas do diálogo
void TstItensCobrancaConfig::itemNovoComRecusasNoDialogo()
{
    QFETCH(QString, recusado);
    QFETCH(QString, mensagem);
    ItensCobrancaConfig pagina;
    pagina.show();
    QTableWidget *t = tabela(&pagina);

    Interacao::CaixaLida aviso;
    bool abertoDepoisDoAviso = false;
    bool comecaVazio = false;
    Interacao::quandoModal(QStringLiteral("Novo item de cobrança"), [&](QWidget *w) {
        auto *nome = w->findChild<QLineEdit *>(QStringLiteral("campoNomeItem"));
        auto *ficaCom = w->findChild<QComboBox *>(QStringLiteral("campoFicaCom"));
        auto *soma = w->findChild<QCheckBox *>(QStringLiteral("campoSomaNota"));
        auto *base = w->findChild<QCheckBox *>(QStringLiteral("campoBaseTaxa"));
        // A new item starts without a name, with the owner as the one who keeps the amount, and
        // with both marks off.
        comecaVazio = nome->text().isEmpty() && ficaCom->currentData().toBool() && !soma->isChecked()
                      && !base->isChecked() && nome->maxLength() == 60
                      && nome->placeholderText() == QStringLiteral("ex.: Taxa de lixo")
                      && !w->findChild<QLabel *>(QStringLiteral("notaItemDoSistema"));
        substituir(nome, recusado);
        // Registered inside the dialog's handler because the warning opens on top of it, during
        // the Salvar click.
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        clicar(botao(w, QStringLiteral("Salvar")));
        abertoDepoisDoAviso = w->isVisible();
        substituir(nome, QStringLiteral("Taxa de lixo"));
        // Index 1 is the choice that does not leave the amount with the owner, as the saved item
        // confirms below. The base mark is left alone and must be stored as false.
        ficaCom->setCurrentIndex(1);
        soma->setChecked(true);
        clicar(botao(w, QStringLiteral("Salvar")));
    });
    clicar(botao(&pagina, QStringLiteral("Novo item...")));
    QVERIFY(comecaVazio);
    QVERIFY(aviso.apareceu);
    QCOMPARE(aviso.titulo, QStringLiteral("Item de cobrança"));
    QCOMPARE(aviso.texto, mensagem);
    QVERIFY(abertoDepoisDoAviso);

    // 13 items plus one: the refused attempt inserted nothing, and only the second Salvar did.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), 14);
    const ItensCobranca::Item novo = ItensCobranca::doCodigo(QStringLiteral("item_14"));
    QCOMPARE(novo.nome, QStringLiteral("Taxa de lixo"));
    QVERIFY(!novo.fica_com_proprietario);
    QVERIFY(novo.soma_nota_aluguel);
    QVERIFY(!novo.base_taxa);
    QVERIFY(novo.ativo);
    QCOMPARE(t->rowCount(), 14);
    QCOMPARE(textosDaLinha(t, 13), (QStringList{"Taxa de lixo", "a imobiliária", "sim", "—", "ativo"}));
}

void TstItensCobrancaConfig::linhaFicaDepoisDeRecarregar()
{
    ItensCobrancaConfig pagina;
    QTableWidget *t = tabela(&pagina);
    t->selectRow(5);
    // Outro computador mudou o nome: aparece ao recarregar, na mesma linha
    BancoTeste::exec(QStringLiteral("UPDATE itens_cobranca SET nome = 'Energia' WHERE codigo = 'luz'"));
    // Reads the changed name from the database while row 5 stays chosen.
    pagina.carregar();
    QCOMPARE(t->currentRow(), 5);
    QCOMPARE(t->item(5, 0)->text(), QStringLiteral("Energia"));
    // In Qt the current row and the selected row are separate states, so both are checked.
    QVERIFY(t->item(5, 0)->isSelected());
    // O duplo clique abre o diálogo da linha
    bool abriu = false;
    Interacao::quandoModal(QStringLiteral("Alterar item de cobrança"), [&](QWidget *w) {
        abriu = w->findChild<QLineEdit *>(QStringLiteral("campoNomeItem"))->text() == QStringLiteral("Energia");
        static_cast<QDialog *>(w)->reject();
    });
    // Emits the signal directly, which reaches the page's handler without simulating the mouse on
    // a page that was never shown.
    emit t->cellDoubleClicked(5, 0);
    QVERIFY(abriu);
}

void TstItensCobrancaConfig::nivelDoUsuario_data()
{
    QTest::addColumn<int>("nivel");
    QTest::newRow("só ver") << 1;
    QTest::newRow("alterar") << 2;
}

void TstItensCobrancaConfig::nivelDoUsuario()
{
    QFETCH(int, nivel);
    // Must come before the page is built, so that the page starts with this user's level.
    entrarComNivel(nivel);
    ItensCobrancaConfig pagina;
    pagina.show();
    QTableWidget *t = tabela(&pagina);
    QCOMPARE(t->rowCount(), 13);
    t->selectRow(linhaDoNome(t, QStringLiteral("Luz")));
    // Level 1 sees all the rows but has the three buttons disabled even with a row selected; level
    // 2 has them enabled.
    const bool pode = nivel >= 2;
    QCOMPARE(botao(&pagina, QStringLiteral("Novo item..."))->isEnabled(), pode);
    QCOMPARE(botao(&pagina, QStringLiteral("Alterar..."))->isEnabled(), pode);
    QCOMPARE(botao(&pagina, QStringLiteral("Desativar"))->isEnabled(), pode);
    if (pode)
        return;
    // O duplo clique e as chamadas diretas não abrem nada (um diálogo aberto seria fechado e contado)
    int abertos = 0;
    // Armed again before each action, so each of the three has its own timer in case a dialog
    // opens.
    fecharModalSeAbrir(&pagina, &abertos);
    emit t->cellDoubleClicked(t->currentRow(), 0);
    fecharModalSeAbrir(&pagina, &abertos);
    pagina.editar(true);
    fecharModalSeAbrir(&pagina, &abertos);
    pagina.editar(false);
    QCOMPARE(abertos, 0);
    QVERIFY(ItensCobranca::doCodigo(QStringLiteral("luz")).ativo);
}

// Supplies main with the application object that widgets need and runs the slots. The moc include
// follows because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstItensCobrancaConfig)
#include "tst_itenscobrancaconfig.moc"
