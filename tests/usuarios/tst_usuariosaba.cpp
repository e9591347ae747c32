/*
 * Drives the users tab and the user form through their real widgets, then checks both what the
 * screen shows and what was stored. Each test starts with nobody logged in, its own BancoTeste and
 * empty settings, and fills in users with criar(). A modal dialog holds up the click that opens
 * it, so the code that will answer it is armed before the click, through quandoModal or responder.
 * Results come back through variables captured by reference and are compared after the click
 * returns. The form is also tested by itself and inside a FichaDialog, without the tab.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "Interacao.h"

#include "comuns/FichaDialog.h"
#include "usuarios/Atividades.h"
#include "usuarios/UsuarioFicha.h"
#include "usuarios/UsuariosAba.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using Interacao::quandoModal;

namespace {

// Stores a user with the password "s", which the tests later use to log in. A refused save is only
// logged: the test goes on with whatever id the struct holds.
qint64 criar(const QString &login, const QString &nome, Usuarios::Modelo modelo, bool ativo = true, bool publica = false)
{
    Usuarios::Usuario u;
    u.login = login;
    u.nome = nome;
    u.ativo = ativo;
    Usuarios::aplicarModelo(u, modelo);
    // Has to come after aplicarModelo, which sets the rights of the model. An administrator keeps
    // what the model gave; for the others, asking for publica on an Atendente makes a mix of
    // rights that the list shows as "Personalizado".
    if (modelo != Usuarios::Administrador)
        u.publicarAnuncios = publica;
    QString erro;
    if (!Usuarios::salvar(u, QStringLiteral("s"), &erro))
        qWarning() << erro;
    return u.id;
}

// Gives null when the tab has no table, which is what quemNaoEAdministradorSoTrocaASenha checks
// for.
QTableWidget *tabela(QWidget *w) { return w->findChild<QTableWidget *>(); }
QPushButton *botao(QWidget *w, const QString &t) { return static_cast<QPushButton *>(Interacao::botao(w, t)); }

// Finds a row by the login in column 1, since the row order is not the order of creation. Gives -1
// when the login is not listed.
int linhaDe(QTableWidget *t, const QString &login)
{
    for (int i = 0; i < t->rowCount(); ++i)
        if (t->item(i, 1)->text() == login)
            return i;
    return -1;
}

// A text that is not in the list gives index -1, which leaves the combo with nothing selected.
void escolher(QComboBox *c, const QString &texto) { c->setCurrentIndex(c->findText(texto)); }

// Lê e responde a próxima caixa pelo botão
struct Caixa
{
    QString titulo, texto;
};
// Arms the answer to the next box with this title, so it must be called before the action that
// opens the box. The Caixa is kept as a bare pointer and filled in later: it has to live until the
// box has been answered.
void responder(const QString &titulo, QMessageBox::StandardButton qual, Caixa *c = nullptr)
{
    // Captures by value because this runs after responder() has returned, when its parameters are
    // gone.
    quandoModal(titulo, [qual, c](QWidget *w) {
        auto *m = static_cast<QMessageBox *>(w);
        // Title and text are read before the click, because the click closes the box.
        if (c) {
            c->titulo = m->windowTitle();
            c->texto = m->text();
        }
        m->button(qual)->click();
    });
}

} // namespace

class TstUsuariosAba : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The login is not tied to any object of the test, so it is dropped here in case an
        // earlier test left someone logged in.
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // Column widths are remembered between windows; without this, one test's widths would
        // reach the next.
        QSettings().clear();
    }
    void cleanup()
    {
        // Logs out while the database still exists, and only then lets go of it.
        Usuarios::sair();
        m_banco.reset();
    }

    void semUsuarioLogadoCadastraSemTrocarSenha();
    void quemNaoEAdministradorSoTrocaASenha();
    void listaPerfisESituacao();
    void larguraDaPrimeiraColuna();
    void loginInteiro();
    void novoUsuarioPelaFicha();
    void fichaConfereSenhaEPerguntaAoSair();
    void fichaAdministradorTravaOsNiveis();
    void fichaNivelForaDaFaixa();
    void fichaExistenteSemSenhaMantem();
    // QtTest pairs this slot with the one below by its _data suffix and runs that one once for
    // each row, with init() and cleanup() around every run.
    void fecharPerguntaSoComMudanca_data();
    void fecharPerguntaSoComMudanca();
    void desativarEAtivar();
    void ultimoAdministradorNaoDesativa();

private:
    // Made in init() and released in cleanup(), so no data passes from one test to another.
    std::unique_ptr<BancoTeste> m_banco;
};

// With nobody logged in the whole register is available, but there is no password of one's own to
// change, so that button is hidden.
void TstUsuariosAba::semUsuarioLogadoCadastraSemTrocarSenha()
{
    UsuariosAba aba;
    aba.show();
    QVERIFY(tabela(&aba));
    QVERIFY(botao(&aba, QStringLiteral("Novo usuário"))->isVisible());
    QVERIFY(!botao(&aba, QStringLiteral("Trocar a minha senha..."))->isVisible());
    QVERIFY(aba.findChild<QLabel *>()->text().startsWith(QStringLiteral("<b>Quem usa o tarvelo")));
    // 0 stands for no user selected. "Exibir" needs a selection, while "Lixeira..." works without
    // one.
    QCOMPARE(aba.selecionado(), 0);
    QVERIFY(!botao(&aba, QStringLiteral("Exibir"))->isEnabled());
    QVERIFY(botao(&aba, QStringLiteral("Lixeira..."))->isEnabled());
}

void TstUsuariosAba::quemNaoEAdministradorSoTrocaASenha()
{
    criar(QStringLiteral("adm"), QString(), Usuarios::Administrador);
    criar(QStringLiteral("bia"), QString(), Usuarios::Atendente);
    // The login comes before the tab is created, because who is logged in decides what the tab
    // offers.
    QVERIFY(Usuarios::entrar(QStringLiteral("bia"), QStringLiteral("s")));
    UsuariosAba aba;
    aba.show();
    // findChild also finds hidden widgets, so this proves that the table does not exist at all,
    // not merely that it is out of sight.
    QVERIFY(!tabela(&aba));
    QVERIFY(!Interacao::botao(&aba, QStringLiteral("Novo usuário")));
    QVERIFY(botao(&aba, QStringLiteral("Trocar a minha senha..."))->isVisible());
    QCOMPARE(aba.findChild<QLabel *>()->text(),
             QStringLiteral("O cadastro dos usuários é feito por um <b>administrador</b> do tarvelo. Aqui você pode trocar a sua senha."));
}

void TstUsuariosAba::listaPerfisESituacao()
{
    // Five users, one for each case of the list: the three models, one with an extra right that
    // fits no model, and one that is disabled and has no name.
    const qint64 adm = criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    criar(QStringLiteral("at"), QStringLiteral("Ana"), Usuarios::Atendente);
    criar(QStringLiteral("co"), QStringLiteral("Caio"), Usuarios::Consulta);
    criar(QStringLiteral("pub"), QStringLiteral("Paula"), Usuarios::Atendente, true, true);
    criar(QStringLiteral("off"), QString(), Usuarios::Consulta, false);
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("s")));
    UsuariosAba aba;
    aba.show();
    QTableWidget *t = tabela(&aba);
    QCOMPARE(t->rowCount(), 5);
    QStringList linhas;
    for (int i = 0; i < t->rowCount(); ++i)
        linhas << QStringList{t->item(i, 0)->text(), t->item(i, 1)->text(), t->item(i, 2)->text(), t->item(i, 3)->text()}.join(QLatin1Char('|'));
    // "adm" was created first but is expected third, so the list has an order of its own. The user
    // without a name shows the login in the name column too.
    QCOMPARE(linhas, (QStringList{"Ana|at|Atendente|Ativo", "Caio|co|Consulta|Ativo", "Chefe|adm|★ Administrador|Ativo",
                                  "Paula|pub|Personalizado|Ativo", "off|off|Consulta|Desativado"}));
    QCOMPARE(t->item(4, 2)->foreground().color(), QColor(QStringLiteral("#888888")));
    // The first cell carries the user's id in Qt::UserRole; novoUsuarioPelaFicha reads it from
    // there to load the saved user.
    QCOMPARE(t->item(2, 0)->data(Qt::UserRole).toLongLong(), adm);
    // A própria linha nunca habilita "Desativar"
    t->selectRow(2);
    QCOMPARE(aba.selecionado(), adm);
    QVERIFY(botao(&aba, QStringLiteral("Exibir"))->isEnabled());
    QVERIFY(!botao(&aba, QStringLiteral("Desativar"))->isEnabled());
    // Row 4 is the disabled user, for whom the tab offers "Ativar" instead.
    t->selectRow(4);
    QVERIFY(botao(&aba, QStringLiteral("Ativar")));
    QVERIFY(botao(&aba, QStringLiteral("Ativar"))->isEnabled());
    // Recarregar mantém a escolha
    aba.carregar();
    QCOMPARE(t->currentRow(), 4);
}

void TstUsuariosAba::larguraDaPrimeiraColuna()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    UsuariosAba aba;
    aba.show();
    QTableWidget *t = tabela(&aba);
    // The expected pairs fit "current width plus 24, held between 220 and 360": 150 gives 174 and
    // rises to 220, 200 gives 224, 340 gives 364 and drops to 360, and 500 also ends at 360. The
    // width is set again in each round, so one result does not feed the next.
    for (const auto &[antes, depois] : {std::pair{150, 220}, std::pair{200, 224}, std::pair{340, 360}, std::pair{500, 360}}) {
        t->setColumnWidth(0, antes);
        aba.carregar();
        QCOMPARE(t->columnWidth(0), depois);
    }
}

// O login inteiro na sua coluna, também quando as larguras lembradas são de quando só havia logins curtos
void TstUsuariosAba::loginInteiro()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    {
        // This first tab lives only inside the inner block. It is shown and destroyed while "adm"
        // is the only login, so the second tab starts from widths that suited short text.
        UsuariosAba aba;
        aba.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aba));
    }
    criar(QStringLiteral("consultoria.financeira.silva"), QStringLiteral("Consultoria"), Usuarios::Consulta);
    UsuariosAba aba;
    aba.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aba));
    QTableWidget *t = tabela(&aba);
    // QTableView makes sizeHintForColumn protected, while in QAbstractItemView it is public. The
    // cast only gets past the access check: the call is virtual and still runs the table's own
    // version.
    const int precisa = static_cast<QAbstractItemView *>(t)->sizeHintForColumn(1);
    QVERIFY2(t->columnWidth(1) >= precisa, qPrintable(QStringLiteral("%1 de %2 px").arg(t->columnWidth(1)).arg(precisa)));
}

void TstUsuariosAba::novoUsuarioPelaFicha()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("s")));
    UsuariosAba aba;
    aba.show();
    QString tituloDepois;
    // Armed before the click on "Novo usuário", which returns only when the form closes. A failed
    // check in here leaves just this lambda, so tituloDepois would stay empty and the comparison
    // after the click would fail as well.
    quandoModal(QStringLiteral("Novo usuário"), [&tituloDepois](QWidget *d) {
        // Uma verificação que falha aqui não deixa a ficha aberta (o teste travaria)
        struct Fechar
        {
            QWidget *d;
            ~Fechar()
            {
                // On the normal path "Fechar" has already closed the form, and there is nothing
                // left to reject.
                if (d->isVisible())
                    static_cast<QDialog *>(d)->reject();
            }
        } fechar{d};
        // O foco inicial da ficha (em execução paralela a janela pode não estar ativa)
        QCOMPARE(d->focusWidget(), d->findChild<QLineEdit *>(QStringLiteral("campoLogin")));
        QVERIFY(!Interacao::botao(d, QStringLiteral("Alterar"), true));
        // A new form with nothing typed has nothing to save, so the button only wakes up after a
        // change.
        QVERIFY(!botao(d, QStringLiteral("Salvar"))->isEnabled());
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoLogin")), QStringLiteral("vera"));
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoNome")), QStringLiteral("Vera Lúcia"));
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoSenha")), QStringLiteral("v1"));
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoConfirmar")), QStringLiteral("v1"));
        Interacao::clicar(Interacao::botao(d, QStringLiteral("Consulta (só vê)")));
        // O modelo manteve o que foi digitado
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("campoSenha"))->text(), QStringLiteral("v1"));
        QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("nivel_configuracoes"))->currentText(), QStringLiteral("Sem acesso"));
        // Raises a single area above what the Consulta model gives. That is why the list shows
        // "Personalizado" further down and not "Consulta".
        escolher(d->findChild<QComboBox *>(QStringLiteral("nivel_imoveis")), QStringLiteral("Alterar e excluir"));
        Interacao::clicar(botao(d, QStringLiteral("Salvar")));
        // Read after saving, while the form is still open: the title has gone from "Novo usuário"
        // to the login, and the form is back in reading mode, with "Alterar" on show.
        tituloDepois = d->windowTitle();
        QVERIFY(botao(d, QStringLiteral("Alterar"))->isVisible());
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
    });
    Interacao::clicar(botao(&aba, QStringLiteral("Novo usuário")));
    QCOMPARE(tituloDepois, QStringLiteral("Usuário: vera"));
    QTableWidget *t = tabela(&aba);
    const int i = linhaDe(t, QStringLiteral("vera"));
    QVERIFY(i >= 0);
    QCOMPARE(t->item(i, 2)->text(), QStringLiteral("Personalizado"));
    const Usuarios::Usuario vera = Usuarios::carregar(t->item(i, 0)->data(Qt::UserRole).toLongLong());
    QCOMPARE(vera.nome, QStringLiteral("Vera Lúcia"));
    // The levels are stored as numbers: 1 is the "Só ver" that came from the model, 3 is the
    // "Alterar e excluir" picked by hand.
    QCOMPARE(vera.permissoes.value(QStringLiteral("pessoas")), 1);
    QCOMPARE(vera.permissoes.value(QStringLiteral("imoveis")), 3);
    // One entry for each of the 18 level combos of the form, including areas left at "Sem acesso".
    // An area added to the form changes this number and the one in
    // fichaAdministradorTravaOsNiveis.
    QCOMPARE(vera.permissoes.size(), 18);
    QVERIFY(!vera.administrador);
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("vera"), QStringLiteral("v1")));
}

// Goes through four tries in one open form: a save with different passwords, a close answered with
// Cancel, a close answered with Save that is refused, and a close answered with Discard. Only the
// last may close it.
void TstUsuariosAba::fichaConfereSenhaEPerguntaAoSair()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    UsuariosAba aba;
    aba.show();
    Caixa diferente, pergunta, recusa;
    bool ficouAberto = false, ficouAbertoComRecusa = false;
    quandoModal(QStringLiteral("Novo usuário"), [&](QWidget *d) {
        // The login is already taken on purpose. The password check comes up first, so the
        // duplicate only shows once both password fields agree.
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoLogin")), QStringLiteral("adm"));
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoSenha")), QStringLiteral("a"));
        Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoConfirmar")), QStringLiteral("b"));
        responder(QStringLiteral("Usuário"), QMessageBox::Ok, &diferente);
        Interacao::clicar(botao(d, QStringLiteral("Salvar")));
        // Fechar com mudanças: Cancelar fica
        responder(QStringLiteral("Usuário"), QMessageBox::Cancel, &pergunta);
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
        ficouAberto = d->isVisible();
        // Salvar com recusa (login que já existe) também fica
        d->findChild<QLineEdit *>(QStringLiteral("campoConfirmar"))->setText(QStringLiteral("a"));
        responder(QStringLiteral("Usuário"), QMessageBox::Save);
        // Both boxes are titled "Usuário": the question, and then the refusal that appears after
        // Save. The zero timer arms the second answer only when events next run, after the answer
        // to the question is in place. With d as its context, the timer dies with the form.
        QTimer::singleShot(0, d, [&recusa]() {
            responder(QStringLiteral("Usuário"), QMessageBox::Ok, &recusa);
        });
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
        // The refusal may be answered a little after the click returns, so this keeps events
        // running until its text arrives.
        QTRY_VERIFY(!recusa.texto.isEmpty());
        ficouAbertoComRecusa = d->isVisible();
        QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("campoLogin"))->text(), QStringLiteral("adm"));
        // Discard lets the form close without saving. Without it the form would stay open and the
        // click on "Novo usuário" would not return.
        responder(QStringLiteral("Usuário"), QMessageBox::Discard);
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
    });
    Interacao::clicar(botao(&aba, QStringLiteral("Novo usuário")));
    QCOMPARE(diferente.texto, QStringLiteral("A senha e a confirmação estão diferentes."));
    QCOMPARE(pergunta.texto, QStringLiteral("Há mudanças não salvas. Salvar antes de sair?"));
    QVERIFY(ficouAberto);
    QCOMPARE(recusa.texto, QStringLiteral("Já existe um usuário com esse login."));
    QVERIFY(ficouAbertoComRecusa);
    // Still only "adm": none of the tries stored anything.
    QCOMPARE(tabela(&aba)->rowCount(), 1);
}

void TstUsuariosAba::fichaAdministradorTravaOsNiveis()
{
    UsuarioFicha f;
    // Id 0 opens a blank form for a new user; the second argument opens it for editing, while
    // false opens it for reading, as in fichaExistenteSemSenhaMantem.
    f.abrir(0, true);
    f.show();
    auto *adm = Interacao::botao(&f, QStringLiteral("Administrador: tudo liberado, cadastra usuários e administra a rede"));
    auto *combo = f.findChild<QComboBox *>(QStringLiteral("nivel_pessoas"));
    auto *publicar = f.findChild<QCheckBox *>();
    QVERIFY(combo->isEnabled());
    // Being an administrator grants everything, so the levels and the publishing right lock as
    // soon as the box is ticked, with no save needed.
    static_cast<QCheckBox *>(adm)->setChecked(true);
    QVERIFY(!combo->isEnabled());
    // The form has more than one check box, and the first one found need not be the publishing
    // one, so it is picked by the start of its text.
    for (QCheckBox *c : f.findChildren<QCheckBox *>())
        if (c->text().startsWith(QStringLiteral("Pode publicar")))
            publicar = c;
    QVERIFY(!publicar->isEnabled());
    QCOMPARE(f.findChildren<QComboBox *>().size(), 18);
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemText(1), QStringLiteral("Só ver"));
    // The number kept with each entry is what goes into the user's permissions; here entry 3
    // carries level 3.
    QCOMPARE(combo->itemData(3).toInt(), 3);
    QCOMPARE(f.titulo(), QStringLiteral("Novo usuário"));
}

void TstUsuariosAba::fichaNivelForaDaFaixa()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    Usuarios::Usuario u;
    u.login = QStringLiteral("x");
    // The form knows levels 0 to 3. Saving directly lets a 7 into the database, which the form
    // itself has no entry for.
    u.permissoes = {{QStringLiteral("pessoas"), 7}};
    QVERIFY(Usuarios::salvar(u, QStringLiteral("s")));
    UsuarioFicha f;
    f.abrir(u.id, true);
    f.show();
    // No entry matches 7, so nothing is selected. An area with no stored level at all is
    // different: it shows "Sem acesso".
    QCOMPARE(f.findChild<QComboBox *>(QStringLiteral("nivel_pessoas"))->currentIndex(), -1);
    QCOMPARE(f.findChild<QComboBox *>(QStringLiteral("nivel_vendas"))->currentText(), QStringLiteral("Sem acesso"));
    QCOMPARE(f.titulo(), QStringLiteral("Usuário: x"));
    f.findChild<QLineEdit *>(QStringLiteral("campoNome"))->setText(QStringLiteral("X"));
    QVERIFY(f.salvar());
    // A combo with nothing selected is saved as 0, no access, so the unknown 7 does not survive.
    // The default of -1 tells a stored 0 from a missing entry.
    QCOMPARE(Usuarios::carregar(u.id).permissoes.value(QStringLiteral("pessoas"), -1), 0);
}

void TstUsuariosAba::fichaExistenteSemSenhaMantem()
{
    const qint64 id = criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    // There is only one user, so the query needs no WHERE to reach the right row.
    const QString hash = BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM usuarios")).toString();
    UsuarioFicha f;
    f.abrir(id, false);
    f.show();
    QVERIFY(f.findChild<QLineEdit *>(QStringLiteral("campoLogin"))->isReadOnly());
    QVERIFY(botao(&f, QStringLiteral("Alterar"))->isVisible());
    QVERIFY(!botao(&f, QStringLiteral("Cancelar"))->isVisible());
    // With nothing changed the form may be left at once, and no question appears that would need
    // an answer.
    QVERIFY(f.podeSair());
    Interacao::clicar(botao(&f, QStringLiteral("Alterar")));
    QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("campoSenha"))->placeholderText(), QStringLiteral("(em branco = continua a mesma)"));
    Interacao::substituir(f.findChild<QLineEdit *>(QStringLiteral("campoNome")), QStringLiteral("Chefão"));
    QVERIFY(botao(&f, QStringLiteral("Salvar"))->isEnabled());
    Interacao::clicar(botao(&f, QStringLiteral("Salvar")));
    // Joins both columns to check them together: the name is the new one and the hash is still the
    // one read at the start, since the password field was left blank.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || senha_hash FROM usuarios")).toString(), QStringLiteral("Chefão") + hash);
    // "Cancelar" de um usuário salvo descarta o que mudou
    Interacao::clicar(botao(&f, QStringLiteral("Alterar")));
    Interacao::substituir(f.findChild<QLineEdit *>(QStringLiteral("campoNome")), QStringLiteral("Outro"));
    Interacao::clicar(botao(&f, QStringLiteral("Cancelar")));
    QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("campoNome"))->text(), QStringLiteral("Chefão"));
    QVERIFY(f.findChild<QLineEdit *>(QStringLiteral("campoNome"))->isReadOnly());
}

// O que se faz na ficha antes de fechar, só pelo teclado e pelos botões de modelo
enum class Gesto { Tab, Nome, NomeEVolta, SenhaEVolta, MesmoModelo, OutroModelo, NivelEVolta };
// QtTest keeps table values as QVariant, and this makes Gesto fit in one for addColumn and QFETCH.
Q_DECLARE_METATYPE(Gesto)

void TstUsuariosAba::fecharPerguntaSoComMudanca_data()
{
    QTest::addColumn<bool>("novo");
    QTest::addColumn<Gesto>("gesto");
    QTest::addColumn<bool>("pergunta");
    // Six gestures on a new form and the same six on a stored one make 12 rows, and the one after
    // the loop makes 13. The values follow the order of the columns above.
    for (const bool novo : {true, false}) {
        const QByteArray q = novo ? "novo: " : "gravado: ";
        QTest::newRow(q + "só Tab pelos campos") << novo << Gesto::Tab << false;
        QTest::newRow(q + "nome digitado") << novo << Gesto::Nome << true;
        QTest::newRow(q + "nome digitado e apagado") << novo << Gesto::NomeEVolta << false;
        QTest::newRow(q + "senha digitada e apagada") << novo << Gesto::SenhaEVolta << false;
        QTest::newRow(q + "nível trocado e voltado") << novo << Gesto::NivelEVolta << false;
        QTest::newRow(q + "outro modelo") << novo << Gesto::OutroModelo << true;
    }
    // O modelo que dá os mesmos níveis que a ficha já tinha
    QTest::newRow("gravado: o mesmo modelo") << false << Gesto::MesmoModelo << false;
}

void TstUsuariosAba::fecharPerguntaSoComMudanca()
{
    QFETCH(bool, novo);
    QFETCH(Gesto, gesto);
    QFETCH(bool, pergunta);
    // Created for the "novo" rows as well, so that the end of the test can show that no user was
    // added and this one did not change.
    const qint64 id = criar(QStringLiteral("bia"), QStringLiteral("Beatriz Araújo"), Usuarios::Atendente);
    QVERIFY(id > 0);
    auto *ficha = new UsuarioFicha;
    FichaDialog dialogo(nullptr, ficha, QSize(700, 600));
    ficha->abrir(novo ? 0 : id, true);
    dialogo.show();
    dialogo.activateWindow();
    // Keys and focusWidget() depend on the window being active, so nothing is typed before that.
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    auto *nome = ficha->findChild<QLineEdit *>(QStringLiteral("campoNome"));
    auto *senha = ficha->findChild<QLineEdit *>(QStringLiteral("campoSenha"));
    auto *nivel = ficha->findChild<QComboBox *>(QStringLiteral("nivel_pessoas"));
    nome->setFocus();
    // Puts the cursor at the end with nothing selected. Typing then adds to the name, and
    // Backspace removes just what was typed.
    nome->end(false);
    QApplication::processEvents();
    switch (gesto) {
    case Gesto::Tab: {
        // O Tab passa por todos os campos, até o último da ficha (as caixas de várias linhas não o prendem)
        QSet<QWidget *> visitados;
        for (int i = 0; i < 30; ++i) {
            // Read again in each round, because the Tab has moved the focus.
            QWidget *foco = QApplication::focusWidget();
            QVERIFY(foco);
            visitados << foco;
            QTest::keyClick(foco, Qt::Key_Tab);
        }
        QVERIFY(visitados.contains(nivel));
        break;
    }
    case Gesto::Nome:
        Interacao::digitar(nome, QStringLiteral("ç"));
        break;
    case Gesto::NomeEVolta:
        // Two characters, so two Backspaces bring back the exact starting text. The form must
        // compare values and not just note that a key was pressed.
        Interacao::digitar(nome, QStringLiteral("Zé"));
        QTest::keyClick(nome, Qt::Key_Backspace);
        QTest::keyClick(nome, Qt::Key_Backspace);
        break;
    case Gesto::SenhaEVolta:
        senha->setFocus();
        Interacao::digitar(senha, QStringLiteral("x"));
        QTest::keyClick(senha, Qt::Key_Backspace);
        break;
    case Gesto::NivelEVolta:
        nivel->setFocus();
        // Down and then Up returns to the start only if the starting level is not the last entry:
        // there, Down would do nothing and Up would leave another level.
        QTest::keyClick(nivel, Qt::Key_Down);
        QTest::keyClick(nivel, Qt::Key_Up);
        break;
    case Gesto::MesmoModelo:
        // "bia" was created from this same model, so applying it again changes no level.
        Interacao::clicar(botao(ficha, QStringLiteral("Atendente (altera, não exclui)")));
        break;
    case Gesto::OutroModelo:
        Interacao::clicar(botao(ficha, QStringLiteral("Consulta (só vê)")));
        break;
    }
    // Esc is answered with Cancel if the question appears. So the dialog stays open exactly when
    // there was a question, and the same flag serves both checks below.
    const Interacao::CaixaLida lida = Interacao::fecharComEsc(&dialogo, QStringLiteral("Cancel"));
    QCOMPARE(lida.apareceu, pergunta);
    QCOMPARE(dialogo.isVisible(), pergunta);
    if (pergunta) {
        QCOMPARE(lida.texto, QStringLiteral("Há mudanças não salvas. Salvar antes de sair?"));
        QVERIFY(Interacao::fecharComEsc(&dialogo, QStringLiteral("Discard")).apareceu);
        QVERIFY(!dialogo.isVisible());
    }
    // Holds for every row: closing, with or without the question, stored nothing.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    QCOMPARE(Usuarios::carregar(id).nome, QStringLiteral("Beatriz Araújo"));
}

void TstUsuariosAba::desativarEAtivar()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    const qint64 bia = criar(QStringLiteral("bia"), QStringLiteral("Bia"), Usuarios::Atendente);
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("s")));
    UsuariosAba aba;
    aba.show();
    QTableWidget *t = tabela(&aba);
    t->selectRow(linhaDe(t, QStringLiteral("bia")));
    Caixa c;
    // The first answer is No and must leave the user active; the second is Yes.
    responder(QStringLiteral("Usuários"), QMessageBox::No, &c);
    Interacao::clicar(botao(&aba, QStringLiteral("Desativar")));
    QCOMPARE(c.texto, QStringLiteral("Desativar \"bia\"?\n\nEle não entra mais no tarvelo, em nenhum computador. Dá para ativar de novo depois."));
    QVERIFY(Usuarios::carregar(bia).ativo);
    responder(QStringLiteral("Usuários"), QMessageBox::Yes);
    Interacao::clicar(botao(&aba, QStringLiteral("Desativar")));
    QVERIFY(!Usuarios::carregar(bia).ativo);
    // Disabling "bia" left the logged-in administrator's own access as it was.
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("s")));
    // The list has changed since the last selection, so the row is looked up again by login.
    t->selectRow(linhaDe(t, QStringLiteral("bia")));
    QCOMPARE(t->item(linhaDe(t, QStringLiteral("bia")), 3)->text(), QStringLiteral("Desativado"));
    responder(QStringLiteral("Usuários"), QMessageBox::Yes, &c);
    Interacao::clicar(botao(&aba, QStringLiteral("Ativar")));
    QCOMPARE(c.texto, QStringLiteral("Ativar \"bia\" de novo?"));
    QVERIFY(Usuarios::carregar(bia).ativo);
}

void TstUsuariosAba::ultimoAdministradorNaoDesativa()
{
    criar(QStringLiteral("adm"), QStringLiteral("Chefe"), Usuarios::Administrador);
    UsuariosAba aba; // ninguém logado: o administrador aparece como qualquer outro
    aba.show();
    tabela(&aba)->selectRow(0);
    Caixa recusa;
    responder(QStringLiteral("Usuários"), QMessageBox::Yes);
    // The refusal has the same title as the question, so its answer is armed by a zero timer,
    // after the Yes. It runs in the tab's context, as fichaConfereSenhaEPerguntaAoSair does with
    // the form.
    QTimer::singleShot(0, &aba, [&recusa]() { responder(QStringLiteral("Usuários"), QMessageBox::Ok, &recusa); });
    Interacao::clicar(botao(&aba, QStringLiteral("Desativar")));
    QTRY_COMPARE(recusa.texto, QStringLiteral("Precisa haver pelo menos um usuário administrador ativo: marque outro antes."));
    // The refusal stored nothing: the only administrator is still active, although the question
    // was answered with Yes.
    QCOMPARE(tabela(&aba)->item(0, 3)->text(), QStringLiteral("Ativo"));
}

QTEST_MAIN(TstUsuariosAba)
#include "tst_usuariosaba.moc"
