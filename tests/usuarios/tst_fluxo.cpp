/*
 * Walks a single database through a whole story using the real windows: first access, a restricted
 * user, refusals, a deletion, its restoration and the history of it all. The steps depend on one
 * another and cannot be run apart. Each visit follows the same order: sign in, open the session in
 * Atividades, work, close the session, sign out; the history is credited to whoever had the
 * session open. Modal windows hold the calling line until they close, so the answer to each is
 * armed before the action that opens it.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "Interacao.h"

#include "usuarios/Atividades.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/LoginDialog.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/UsuariosAba.h"
#include "usuarios/Usuarios.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using Interacao::quandoModal;

// Do banco novo ao usuário que só vê: o primeiro login, o cadastro de um usuário "Só ver" em
// Pessoas, o que ele vê e o que o modelo recusa, o histórico com o login e a lixeira.
class TstFluxo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // QSettings lives outside the database and outlasts the process, so what an earlier run
        // left there is erased to give each run the same start.
        QSettings().clear();
        AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    }
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void doBancoNovoAoUsuarioQueSoVe();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstFluxo::doBancoNovoAoUsuarioQueSoVe()
{
    // Banco novo: pede o primeiro login
    AcessoTeste::criarAcessoQuandoAparecer(QStringLiteral("chefe"), QStringLiteral("c1"));
    // The call returns only when the window closes; without the helper armed just above, the test
    // would wait here for someone to type.
    QVERIFY(LoginDialog::autenticarNaEntrada());
    Atividades::iniciarSessao(AuthSistema::loginAtual(), QStringLiteral("PC-1"));
    Atividades::encerrarSessao();

    // Próxima partida: entra o administrador e cadastra "vera", que só vê Pessoas
    AcessoTeste::entrarQuandoAparecer(QStringLiteral("chefe"), QStringLiteral("c1"));
    QVERIFY(LoginDialog::autenticarNaEntrada());
    // Unlike the first access, which signs in with no current user, this entry goes through
    // usuarios and so has the administrator right that the registration below needs.
    QVERIFY(Usuarios::atual().administrador);
    Atividades::iniciarSessao(AuthSistema::loginAtual(), QStringLiteral("PC-1"));
    {
        // The inner block destroys the tab before the administrator signs out further down.
        UsuariosAba aba;
        aba.show();
        quandoModal(QStringLiteral("Novo usuário"), [](QWidget *d) {
            Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoLogin")), QStringLiteral("vera"));
            Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoSenha")), QStringLiteral("v1"));
            Interacao::digitar(d->findChild<QLineEdit *>(QStringLiteral("campoConfirmar")), QStringLiteral("v1"));
            // The model comes first because it fills in the levels; the exception for Pessoas is
            // chosen on top of it, and the reverse order would let the model replace it.
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Atendente (altera, não exclui)")));
            auto *pessoas = d->findChild<QComboBox *>(QStringLiteral("nivel_pessoas"));
            pessoas->setCurrentIndex(pessoas->findText(QStringLiteral("Só ver")));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Salvar")));
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar")));
        });
        Interacao::clicar(Interacao::botao(&aba, QStringLiteral("Novo usuário")));
        // Two rows: "chefe", created by the first access, and the new "vera".
        QCOMPARE(aba.findChild<QTableWidget *>()->rowCount(), 2);
    }
    // Plain SQL is enough for the history: the inserts are recorded under the open session, and
    // the end of the test expects "incluiu Pessoa" from "chefe".
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Ana Lima')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, pix_tipo, pix_chave) VALUES (7, 'email', 'ana@x.com')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (7, 'proprietario')"));
    Atividades::encerrarSessao();
    Usuarios::sair();

    // "vera" entra: os botões de mudar e excluir somem, e o modelo recusa sem botão nenhum
    AcessoTeste::entrarQuandoAparecer(QStringLiteral("VERA"), QStringLiteral("v1"));
    QVERIFY(LoginDialog::autenticarNaEntrada());
    Atividades::iniciarSessao(AuthSistema::loginAtual(), QStringLiteral("PC-1"));
    // Level 1 is what "Só ver" saved in the user's form, read back after she signed in.
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 1);
    QWidget tela;
    auto *l = new QVBoxLayout(&tela);
    for (const char *legenda : {"Nova pessoa", "Alterar...", "Excluir", "Fechar"})
        l->addWidget(new QPushButton(QString::fromUtf8(legenda)));
    tela.show();
    PermissoesTela::aplicar(&tela, Usuarios::moduloDoMenu(QStringLiteral("Pessoas")));
    QStringList visiveis;
    // isVisible() is true only for a button whose window is shown, hence tela.show() before; with
    // the window closed the list would be empty whatever the permissions.
    for (auto *b : tela.findChildren<QPushButton *>())
        if (b->isVisible())
            visiveis << b->text();
    QCOMPARE(visiveis, QStringList{QStringLiteral("Fechar")});
    QString erro;
    // Changing asks for level 2 and she has 1. This call passes through no button, so hiding them
    // cannot be the only barrier.
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, &erro));
    QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo."));
    // She edits a copy of her own record and asks to become administrator; salvar() must refuse by
    // the rights of who is signed in, not by those written in the record.
    Usuarios::Usuario ela = Usuarios::atual();
    ela.administrador = true;
    QVERIFY(!Usuarios::salvar(ela, QString(), &erro));
    QCOMPARE(erro, QStringLiteral("Só um administrador do tarvelo cadastra e altera usuários."));
    Atividades::encerrarSessao();
    Usuarios::sair();

    // O administrador exclui a pessoa; ela volta inteira da lixeira
    AcessoTeste::entrarQuandoAparecer(QStringLiteral("chefe"), QStringLiteral("c1"));
    QVERIFY(LoginDialog::autenticarNaEntrada());
    Atividades::iniciarSessao(AuthSistema::loginAtual(), QStringLiteral("PC-1"));
    // The person is spread over three tables, and each deletion is its own statement; a single
    // restoration must bring all three back.
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 7"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas_pagamento WHERE id_pessoa = 7"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoa_papeis WHERE id_pessoa = 7"));
    {
        UsuariosAba aba;
        aba.show();
        // Three windows open one on top of the other, so each answer is armed inside the one below
        // it: the bin, the confirmation, and the message with the result.
        quandoModal(QStringLiteral("Lixeira"), [](QWidget *d) {
            d->findChild<QTableWidget *>()->selectRow(0);
            quandoModal(QStringLiteral("Restaurar"), [](QWidget *m) {
                static_cast<QMessageBox *>(m)->button(QMessageBox::Yes)->click();
                // Both boxes are titled "Restaurar", so the second answer is armed only after Yes
                // was clicked on the first; armed earlier, it could catch the box still open.
                quandoModal(QStringLiteral("Restaurar"), [](QWidget *m2) { static_cast<QMessageBox *>(m2)->accept(); });
            });
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Restaurar")));
            // QTRY_COMPARE keeps the event loop turning until the row is back, and the short wait
            // after it leaves time for the last box to close before "Fechar" is clicked.
            QTRY_COMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
            QTest::qWait(50);
            Interacao::clicar(Interacao::botao(d, QStringLiteral("Fechar")));
        });
        Interacao::clicar(Interacao::botao(&aba, QStringLiteral("Lixeira...")));
    }
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pix_chave FROM pessoas_pagamento WHERE id_pessoa = 7")).toString(),
             QStringLiteral("ana@x.com"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT papel FROM pessoa_papeis WHERE id_pessoa = 7")).toString(),
             QStringLiteral("proprietario"));

    // Cada mudança aparece no histórico de quem a fez
    QStringList doChefe;
    for (const auto &a : Atividades::doUsuario(QStringLiteral("chefe"), 1000))
        doChefe << a.descricao;
    // Only the presence of each text is required, since the administrator's history holds other
    // lines too; on failure the message shows the whole list.
    for (const QString &esperado : {QStringLiteral("incluiu Usuário \"vera\""), QStringLiteral("incluiu Pessoa \"Ana Lima\""),
                                    QStringLiteral("excluiu Pessoa \"Ana Lima\""), QStringLiteral("restaurou Pessoa \"Ana Lima\""),
                                    QStringLiteral("entrou no tarvelo"), QStringLiteral("saiu do tarvelo")})
        QVERIFY2(doChefe.contains(esperado), qPrintable(esperado + QStringLiteral(" em ") + doChefe.join(QLatin1Char(';'))));
    QStringList daVera;
    for (const auto &a : Atividades::doUsuario(QStringLiteral("vera"), 1000))
        daVera << a.descricao;
    // Here the list must match exactly, newest first: one exit and one entry. It also shows that
    // her refused attempts left no line as if something had changed.
    QCOMPARE(daVera, (QStringList{QStringLiteral("saiu do tarvelo"), QStringLiteral("entrou no tarvelo")}));
}

QTEST_MAIN(TstFluxo)
#include "tst_fluxo.moc"
