/*
 * Drives the activity history, the trash and the password change dialogs as a user would, against
 * a database rebuilt for each test. Modal dialogs block their caller, so a test first registers
 * with quandoModal what to do when a window with a given title appears, and only then opens it.
 * The callback reads the dialog, clicks in it and closes it; the final checks run once the
 * blocking call has returned. Rows are prepared with direct SQL, and what happens after
 * Atividades::iniciarSessao is what the history is expected to list.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "Interacao.h"

#include "usuarios/Atividades.h"
#include "usuarios/AtividadesDialog.h"
#include "usuarios/TrocarSenha.h"
#include "usuarios/UsuariosAba.h"
#include "usuarios/Usuarios.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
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

// Plain copy of what a dialog displayed, taken while it is open so that it can be compared after
// the dialog has closed.
struct Visto
{
    QString titulo;
    QString explicacao;
    QStringList cabecalhos;
    QStringList linhas; // colunas juntas por " | "
    // One colour per row, taken from the last column and in the same order as linhas.
    QList<QColor> cores;
    QSize tamanho;
};

// Expects at least one QLabel, a QTableWidget and an item in every header and cell, since none of
// the pointers is checked. With several labels, the first one found counts as the explanation. An
// empty table still gives its headers, with linhas and cores left empty.
Visto ler(QWidget *d)
{
    Visto v;
    v.titulo = d->windowTitle();
    v.explicacao = d->findChild<QLabel *>()->text();
    auto *t = d->findChild<QTableWidget *>();
    for (int c = 0; c < t->columnCount(); ++c)
        v.cabecalhos << t->horizontalHeaderItem(c)->text();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cs;
        for (int c = 0; c < t->columnCount(); ++c)
            cs << t->item(r, c)->text();
        v.linhas << cs.join(QStringLiteral(" | "));
        // The description is the last column in both layouts: index 1 in the history and index 2
        // in the trash, which also has "Quem".
        v.cores << t->item(r, t->columnCount() - 1)->foreground().color();
    }
    v.tamanho = d->size();
    return v;
}

QPushButton *botao(QWidget *w, const QString &t) { return static_cast<QPushButton *>(Interacao::botao(w, t)); }

// Registers the answer to a message box that is still to open, so it must be called before the
// click that opens it. When texto is given, it is filled before the button closes the box, and it
// must still exist at that moment.
void responder(const QString &titulo, QMessageBox::StandardButton qual, QString *texto = nullptr)
{
    quandoModal(titulo, [qual, texto](QWidget *w) {
        auto *m = static_cast<QMessageBox *>(w);
        if (texto)
            *texto = m->text();
        m->button(qual)->click();
    });
}

} // namespace

class TstAtividadesDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. Leaving the session, creating a new database
    // and clearing the settings keep one test from influencing the next.
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        QSettings().clear();
        m_adm = Usuarios::Usuario();
        m_adm.login = QStringLiteral("adm");
        // The name contains markup on purpose: historicoVazio expects it to appear literally in
        // the window title.
        m_adm.nome = QStringLiteral("Chefe <b>");
        // The model goes in before salvar, so that the saved user already carries it.
        Usuarios::aplicarModelo(m_adm, Usuarios::Administrador);
        QVERIFY(Usuarios::salvar(m_adm, QStringLiteral("a")));
        QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("a")));
    }
    // Leaves the session while the test database still exists, then destroys the database.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void historicoVazio();
    void historicoComMarcaECores();
    void restaurarPeloHistorico();
    void lixeiraTrazAPessoaInteira();
    void atualizarLeDeNovo();
    void trocarSenha();

private:
    std::unique_ptr<BancoTeste> m_banco;
    Usuarios::Usuario m_adm;
};

void TstAtividadesDialog::historicoVazio()
{
    UsuariosAba aba;
    aba.show();
    aba.findChild<QTableWidget *>()->selectRow(0);
    Visto v;
    quandoModal(QStringLiteral("Histórico: Chefe <b>"), [&v](QWidget *d) {
        v = ler(d);
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
    });
    Interacao::clicar(botao(&aba, QStringLiteral("Histórico...")));
    // The bold name here is the login, whereas the title uses the full name. The count is 0
    // because this test never calls iniciarSessao.
    QCOMPARE(v.explicacao, QStringLiteral("O que <b>adm</b> fez no tarvelo, o mais novo em cima (as últimas 0 atividades, de todos "
                                          "os computadores da rede)."));
    QCOMPARE(v.cabecalhos, (QStringList{QStringLiteral("Quando"), QStringLiteral("O que fez")}));
    QVERIFY(v.linhas.isEmpty());
    // 860 por 520, dentro de 90% da tela
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The smaller value wins on each axis. An available area of 1920 by 1000 gives 860 by 520,
    // while 800 by 500 gives 720 by 450, because 90% is then below the fixed size.
    QCOMPARE(v.tamanho, QSize(std::min(860, area.width() * 9 / 10), std::min(520, area.height() * 9 / 10)));
}

void TstAtividadesDialog::historicoComMarcaECores()
{
    // Inserted before the session starts, so these two rows are not among the three activities
    // expected below.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia')"));
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'x' WHERE id = 2"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 1"));
    // Fixed times replace the real ones so that order and formatting can be compared exactly. Each
    // action occurs once here, so each UPDATE touches a single row.
    BancoTeste::exec(QStringLiteral("UPDATE atividades SET em = '2024-03-05 14:07:09' WHERE acao = 'entrou'"));
    BancoTeste::exec(QStringLiteral("UPDATE atividades SET em = '2024-03-05 14:08:00' WHERE acao = 'alterou'"));
    BancoTeste::exec(QStringLiteral("UPDATE atividades SET em = 'ontem' WHERE acao = 'excluiu'"));
    const QString login = QStringLiteral("adm");
    Visto v;
    // Both flags start at the opposite of the expected result, so a row that is never visited
    // makes the test fail.
    bool restaurarNaLinhaDoAlterou = true, restaurarNaExclusao = false;
    quandoModal(QStringLiteral("H"), [&](QWidget *d) {
        v = ler(d);
        auto *t = d->findChild<QTableWidget *>();
        QCOMPARE(t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        for (int r = 0; r < t->rowCount(); ++r) {
            t->selectRow(r);
            if (t->item(r, 1)->text().startsWith(QStringLiteral("alterou")))
                restaurarNaLinhaDoAlterou = botao(d, QStringLiteral("Restaurar"))->isEnabled();
            if (t->item(r, 1)->text().startsWith(QStringLiteral("excluiu")))
                restaurarNaExclusao = botao(d, QStringLiteral("Restaurar"))->isEnabled();
        }
        static_cast<QDialog *>(d)->reject();
    });
    mostrarAtividades(nullptr, QStringLiteral("H"), QStringLiteral("%1 linhas"), [login] { return Atividades::doUsuario(login, 1000); },
                      false);
    QCOMPARE(v.explicacao, QStringLiteral("3 linhas"));
    // "ontem" não é data: fica como está (e, por texto, vem primeiro)
    QCOMPARE(v.linhas, (QStringList{QStringLiteral("ontem | excluiu Pessoa \"Ana\"  ↩ pode restaurar"),
                                    QStringLiteral("05/03/2024 14:08 | alterou Pessoa \"Bia\" (e-mail)"),
                                    QStringLiteral("05/03/2024 14:07 | entrou no tarvelo")}));
    QCOMPARE(v.cores.at(0), QColor(QStringLiteral("#c0392b")));
    QCOMPARE(v.cores.at(2), QColor(QStringLiteral("#888888")));
    // An alteration cannot be restored from the history; a deletion can.
    QVERIFY(!restaurarNaLinhaDoAlterou);
    QVERIFY(restaurarNaExclusao);
}

void TstAtividadesDialog::restaurarPeloHistorico()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 1"));
    QString pergunta, resposta;
    bool desabilitouDepois = false;
    Visto depois;
    quandoModal(QStringLiteral("H"), [&](QWidget *d) {
        auto *t = d->findChild<QTableWidget *>();
        t->selectRow(0);
        responder(QStringLiteral("Restaurar"), QMessageBox::Yes, &pergunta);
        // The question and the confirmation share the title "Restaurar". The zero timer runs only
        // when control is back in an event loop, so the second answer is registered after the
        // first instead of together with it.
        QTimer::singleShot(0, d, [&resposta] { responder(QStringLiteral("Restaurar"), QMessageBox::Ok, &resposta); });
        Interacao::clicar(botao(d, QStringLiteral("Restaurar")));
        // A filled resposta proves that the confirmation was shown and answered; only then is the
        // table read again.
        QTRY_VERIFY(!resposta.isEmpty());
        desabilitouDepois = !botao(d, QStringLiteral("Restaurar"))->isEnabled();
        depois = ler(d);
        static_cast<QDialog *>(d)->reject();
    });
    mostrarAtividades(nullptr, QStringLiteral("H"), QStringLiteral("%1"), [] { return Atividades::doUsuario(QStringLiteral("adm"), 1000); },
                      false);
    QCOMPARE(pergunta, QStringLiteral("Trazer de volta?\n\nexcluiu Pessoa \"Ana\""));
    QCOMPARE(resposta, QStringLiteral("\"Ana\" está de volta."));
    QVERIFY(desabilitouDepois);
    // Sign-in, deletion and restoration make three rows. Bringing the person back shows up as one
    // "restaurou" entry, at the top because it is the newest.
    QCOMPARE(depois.linhas.size(), 3);
    QVERIFY(depois.linhas.first().endsWith(QStringLiteral("restaurou Pessoa \"Ana\"")));
    QCOMPARE(depois.cores.first(), QColor(QStringLiteral("#2e9e5b")));
    // A exclusão perdeu a marca
    QVERIFY(!depois.linhas.join(QLatin1Char('\n')).contains(QStringLiteral("pode restaurar")));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
}

void TstAtividadesDialog::lixeiraTrazAPessoaInteira()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (5, 'Ana Lima', '111')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, pix_tipo, pix_chave, banco) VALUES (5, 'cpf', '111', 'Banco X')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (5, 'inquilino'), (5, 'fiador')"));
    // The deletion belongs to "outro" while adm is the one signed in, which shows that the trash
    // covers other users' activities too.
    Atividades::iniciarSessao(QStringLiteral("outro"), QStringLiteral("PC"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 5"));
    // The payment and role rows go in separate statements after the person, yet the trash must
    // show one line and bring all three tables back.
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas_pagamento WHERE id_pessoa = 5"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = 5"));

    UsuariosAba aba;
    aba.show();
    Visto v, depois;
    quandoModal(QStringLiteral("Lixeira"), [&](QWidget *d) {
        v = ler(d);
        d->findChild<QTableWidget *>()->selectRow(0);
        responder(QStringLiteral("Restaurar"), QMessageBox::Yes);
        QTimer::singleShot(0, d, [] { responder(QStringLiteral("Restaurar"), QMessageBox::Ok); });
        Interacao::clicar(botao(d, QStringLiteral("Restaurar")));
        QTRY_VERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")) == 1);
        // The person may be back in the table before the confirmation is answered, so the event
        // loop gets a little longer before the dialog is read.
        QTest::qWait(50);
        depois = ler(d);
        Interacao::clicar(botao(d, QStringLiteral("Fechar")));
    });
    Interacao::clicar(botao(&aba, QStringLiteral("Lixeira...")));
    QCOMPARE(v.cabecalhos, (QStringList{QStringLiteral("Quando"), QStringLiteral("Quem"), QStringLiteral("O que fez")}));
    QCOMPARE(v.explicacao, QStringLiteral("O que foi <b>excluído</b> e ainda pode voltar (1), de todos os usuários e computadores. "
                                          "Escolha e clique em <b>Restaurar</b>. Contratos ainda não voltam por aqui."));
    QCOMPARE(v.linhas.size(), 1);
    QVERIFY(v.linhas.first().endsWith(QStringLiteral(" | outro | excluiu Pessoa \"Ana Lima\""))); // sem a marca na lixeira
    QCOMPARE(depois.linhas.size(), 0);
    // Joins two columns in one check: '111' and 'Banco X' give "111Banco X". In SQL a NULL on
    // either side would make the whole result NULL.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pix_chave || banco FROM pessoas_pagamento WHERE id_pessoa = 5")).toString(),
             QStringLiteral("111Banco X"));
    // The inner ORDER BY makes the list independent of storage order: the roles went in as
    // inquilino, fiador and are expected as "fiador,inquilino".
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(papel) FROM (SELECT papel FROM pessoa_papeis WHERE id_pessoa = 5 ORDER BY papel)")).toString(),
             QStringLiteral("fiador,inquilino"));
}

void TstAtividadesDialog::atualizarLeDeNovo()
{
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    int antes = -1, depois = -1;
    quandoModal(QStringLiteral("H"), [&](QWidget *d) {
        antes = d->findChild<QTableWidget *>()->rowCount();
        // Recorded while the dialog is already open, so the row can only appear if the button runs
        // the query again: 1 row before, 2 after.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Nova')"));
        Interacao::clicar(botao(d, QStringLiteral("Atualizar")));
        depois = d->findChild<QTableWidget *>()->rowCount();
        QVERIFY(d->isVisible());
        static_cast<QDialog *>(d)->reject();
    });
    mostrarAtividades(nullptr, QStringLiteral("H"), QStringLiteral("%1"), [] { return Atividades::doUsuario(QStringLiteral("adm"), 1000); },
                      false);
    QCOMPARE(antes, 1);
    QCOMPARE(depois, 2);
}

void TstAtividadesDialog::trocarSenha()
{
    QStringList avisos;
    bool fechou = false;
    quandoModal(QStringLiteral("Trocar a minha senha"), [&](QWidget *d) {
        QCOMPARE(d->findChild<QLabel *>()->text(), QStringLiteral("Usuário: <b>adm</b>"));
        auto *atual = d->findChild<QLineEdit *>(QStringLiteral("campoSenhaAtual"));
        auto *nova = d->findChild<QLineEdit *>(QStringLiteral("campoSenhaNova"));
        auto *repetida = d->findChild<QLineEdit *>(QStringLiteral("campoRepetida"));
        QCOMPARE(nova->echoMode(), QLineEdit::Password);
        // Fills the three fields, submits and stores the message received. The answer is
        // registered before the click, and the wait keeps the local texto alive until the message
        // box has written to it.
        auto tentar = [&](const QString &a, const QString &n, const QString &r) {
            atual->setText(a);
            nova->setText(n);
            repetida->setText(r);
            QString texto;
            responder(QStringLiteral("Trocar a minha senha"), QMessageBox::Ok, &texto);
            Interacao::clicar(botao(d, QStringLiteral("Trocar a senha")));
            QTRY_VERIFY(!texto.isEmpty());
            avisos << texto;
        };
        // A senha atual errada é vista antes da nova vazia
        tentar(QStringLiteral("errada"), QString(), QString());
        // After a wrong current password, the focus returns to that field with its text selected,
        // ready to be typed over.
        QCOMPARE(d->focusWidget(), atual);
        QCOMPARE(atual->selectedText(), QStringLiteral("errada"));
        // The new password is empty and the repetition is "x", so they also differ; the expected
        // message shows that emptiness is tested first.
        tentar(QStringLiteral("a"), QString(), QStringLiteral("x"));
        // "nova" and "Nova" differ only in case, which is enough to be refused. The dialog must
        // stay open after each refusal.
        tentar(QStringLiteral("a"), QStringLiteral("nova"), QStringLiteral("Nova"));
        QVERIFY(d->isVisible());
        tentar(QStringLiteral("a"), QStringLiteral("nova"), QStringLiteral("nova"));
        QTRY_VERIFY(!d->isVisible());
        // A failed check inside the callback returns only from the callback, so this flag tells
        // the test that every step was reached.
        fechou = true;
    });
    TrocarSenha::abrir(nullptr);
    QVERIFY(fechou);
    QCOMPARE(avisos, (QStringList{QStringLiteral("A senha atual não confere."), QStringLiteral("Digite a senha nova."),
                                  QStringLiteral("A senha nova e a repetição estão diferentes."),
                                  QStringLiteral("Senha trocada. Vale em todos os computadores da rede.")}));
    // Checks the stored password as well as the message: "nova" must now be accepted in place of
    // the "a" saved by init.
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("nova")));
}

// Generates main with the application object that widgets need. The .moc include follows because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstAtividadesDialog)
#include "tst_atividadesdialog.moc"
