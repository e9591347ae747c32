/*
 * Checks the sign-in rules of AuthSistema against a real database, one per test: the single login
 * kept in cfg_acesso, its promotion to first administrator in usuarios, password changes and
 * resets, users wiped by a network batch, and the inactivity lock time. The tests act through
 * AuthSistema and Usuarios, then read the tables with plain SQL, so a wrong write shows even when
 * the call returned true. The current user is shared by the whole process, so it is signed out
 * before and after each test. Failures of the disk are imitated with SQLite triggers that abort a
 * write.
 */
#include "BancoTeste.h"
#include "LoteRecebido.h"

#include "comum/acesso/OndrelAcesso.h"
#include "banco/CfgApp.h"
#include "usuarios/Atividades.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "rede/SyncLotes.h"
#include "usuarios/Usuarios.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Todo o texto guardado no banco, para procurar uma senha em claro
QString tudoDoBanco()
{
    // The table list comes from the schema itself, so a table added to the program later is
    // searched too, with no change here.
    QStringList tudo;
    QSqlQuery tabelas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList nomes;
    while (tabelas.next())
        nomes << tabelas.value(0).toString();
    // SQL placeholders cannot stand for a table name, so the name is pasted into the text; it
    // comes from sqlite_master and not from anything typed.
    for (const QString &t : nomes) {
        QSqlQuery q(QStringLiteral("SELECT * FROM %1").arg(t));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                tudo << q.value(i).toString();
    }
    // The line break between cells keeps the end of one and the start of the next from forming a
    // match that no cell holds.
    return tudo.join(QLatin1Char('\n'));
}
} // namespace

class TstAuthSistema : public QObject
{
    Q_OBJECT

private slots:
    // make_unique builds the new BancoTeste before the assignment drops the old one, so cleanup()
    // empties the pointer first; otherwise two would be alive for a moment.
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    // Signs out while the database still exists, and only then drops it.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void loginUnico();
    void loginUnicoRecusas();
    void primeiroAcessoQueNaoGravaFalha();
    void comUsuarios();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // init() and cleanup() run around each row, so the rows do not share a database.
    void senhaTrocadaNaoVolta_data();
    void senhaTrocadaNaoVolta();
    void usuariosApagadosPorUmLote_data();
    void usuariosApagadosPorUmLote();
    void redefinirPorCodigoRegistra();
    void redefinirDaTelaDeEntrada();
    void redefinirSemUsuarios();
    void bloqueioMinutos_data();
    void bloqueioMinutos();
    void salvarBloqueioMinutos();
    void salvarBloqueioQueFalha();
    void moduloDeAcessoConfigurado();
    void senhaNuncaEmClaro();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstAuthSistema::loginUnico()
{
    // The row id = 1 is already in cfg_acesso of a new database, with no login in it. Having the
    // row is therefore not the same as having a configured login, and loginConfigurado() must look
    // at the content.
    QVERIFY(!AuthSistema::loginConfigurado());
    QCOMPARE(AuthSistema::loginAtual(), QString());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_acesso WHERE id = 1")), 1);
    // Sem rede: o login único vira o primeiro administrador na hora
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral(" Chefe "), QStringLiteral("s3nha")));
    QVERIFY(AuthSistema::loginConfigurado());
    // The spaces around the typed login are cut before saving: " Chefe " becomes "Chefe" in both
    // tables.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login FROM cfg_acesso")).toString(), QStringLiteral("Chefe"));
    // The two columns are glued so that one read checks both: login "Chefe" and administrador 1
    // give "Chefe1".
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || administrador FROM usuarios")).toString(), QStringLiteral("Chefe1"));
    // Defining the credentials creates the user but signs nobody in: id 0 means no current user,
    // and loginAtual() still answers with the configured login.
    QCOMPARE(Usuarios::atual().id, 0);
    QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Chefe"));
    // Com usuários, a caixa das letras não importa
    QString erro;
    QVERIFY2(AuthSistema::verificarCredenciais(QStringLiteral("chefe"), QStringLiteral("s3nha"), &erro), qPrintable(erro));
    // The current user carries the login as it was stored, "Chefe", and not as it was typed,
    // "chefe".
    QCOMPARE(Usuarios::atual().login, QStringLiteral("Chefe"));
}

void TstAuthSistema::loginUnicoRecusas()
{
    // The steps go from a database with no login to one with no access table, each relying on the
    // state left by the one above; moving them changes what is tested.
    QString erro;
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("x"), QStringLiteral("y"), &erro));
    QCOMPARE(erro, QStringLiteral("O login ainda não foi configurado."));
    // Two spaces count as blank, because the login is trimmed before the test for an empty one.
    QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("  "), QStringLiteral("y"), &erro));
    QCOMPARE(erro, QStringLiteral("O login não pode ficar em branco."));
    QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("a"), QString(), &erro));
    QCOMPARE(erro, QStringLiteral("A senha não pode ficar em branco."));
    // Num computador de rede que não é o responsável, o login único fica como login único
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2')"));
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Chefe"), QStringLiteral("s")));
    // With no row in usuarios, the checks below really go through the single login in cfg_acesso;
    // one promoted user would make them test the other path.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);
    QString errLogin, errSenha;
    // Here the case of the letters does matter: "chefe" is refused, while loginUnico() accepts it
    // once there are users.
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("chefe"), QStringLiteral("s"), &errLogin));
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("Chefe"), QStringLiteral("S"), &errSenha));
    QCOMPARE(errLogin, QStringLiteral("Login ou senha incorretos."));
    // A wrong login and a wrong password must give the same message, so the answer does not tell
    // which of the two was right.
    QCOMPARE(errSenha, errLogin);
    QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral(" Chefe "), QStringLiteral("s")));
    // Entering by the single login succeeds without a current user, so the id stays 0 even after a
    // correct password.
    QCOMPARE(Usuarios::atual().id, 0);
    // Only the state after both statements is tested: with the table gone, the refusal needs its
    // own message, different from the one for a login not yet configured.
    BancoTeste::exec(QStringLiteral("DELETE FROM cfg_acesso"));
    BancoTeste::exec(QStringLiteral("DROP TABLE cfg_acesso"));
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("Chefe"), QStringLiteral("s"), &erro));
    QCOMPARE(erro, QStringLiteral("Configuração de acesso não encontrada."));
}

void TstAuthSistema::primeiroAcessoQueNaoGravaFalha()
{
    // O administrador não entra: o primeiro acesso não diz que deu certo nem deixa o login gravado
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON usuarios BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    QString erro;
    // RAISE(ABORT) makes SQLite refuse the insert with the given text, and that text has to reach
    // erro so the screen can show the cause.
    QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("Chefe"), QStringLiteral("s"), &erro));
    QVERIFY2(erro.contains(QLatin1String("disco cheio")), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);
    // The first access is all or nothing. The login goes to cfg_acesso and the user to usuarios,
    // so when the second write fails the first one must not remain.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login FROM cfg_acesso WHERE id = 1")).toString(), QString());
    QVERIFY(!AuthSistema::loginConfigurado());
    // Sem poder reservar o número do administrador, também falha
    BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON sync_ids BEGIN SELECT RAISE(ABORT, 'sem espaço'); END"));
    // The same name falha serves both triggers, so the first had to be dropped before the second
    // was created. This one stops another step, the row in sync_ids, and the outcome must be the
    // same.
    QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("Chefe"), QStringLiteral("s"), &erro));
    QVERIFY2(erro.contains(QStringLiteral("sem espaço")), qPrintable(erro));
    QVERIFY(!AuthSistema::loginConfigurado());
    // With the obstacle gone the same call works, which shows that the two failures left nothing
    // behind that blocks a new attempt.
    BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Chefe"), QStringLiteral("s"), &erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login FROM usuarios")).toString(), QStringLiteral("Chefe"));
}

void TstAuthSistema::comUsuarios()
{
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    // Com usuários, definir troca só a senha daquele login
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ADM"), QStringLiteral("b")));
    // "ADM" finds the user "adm" and the stored spelling stays: the login passed here only chooses
    // whose password changes, it does not rename.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login FROM usuarios")).toString(), QStringLiteral("adm"));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("b")));
    QString erro;
    // Once there are users, an unknown login is refused instead of created; otherwise this call
    // would be a way to add accounts.
    QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("outro"), QStringLiteral("b"), &erro));
    QCOMPARE(erro, QStringLiteral("Usuário não encontrado."));
    QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("adm"), QStringLiteral("b")));
    QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("adm"));
}

// Each row names one way of changing the password, and its text picks the branch in
// senhaTrocadaNaoVolta(). A text that matches neither of the first two falls into the last branch,
// the reset by code, so a new row needs its own branch.
void TstAuthSistema::senhaTrocadaNaoVolta_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("alterar login e senha") << QStringLiteral("credenciais");
    QTest::newRow("ficha do usuário") << QStringLiteral("ficha");
    QTest::newRow("código por e-mail") << QStringLiteral("codigo");
}

// A senha do primeiro acesso, trocada depois, nunca mais abre o programa: nem quando todos os usuários foram
// desativados (aqui, ou por um lote de outro computador), quando o login único voltava a valer com ela e com
// todos os direitos; quem foi desativado ouve que foi desativado
void TstAuthSistema::senhaTrocadaNaoVolta()
{
    QFETCH(QString, como);
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("velha")));
    // One row here shows that the single login has already become a user, so the changes below act
    // on a user and not on a first access.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    QString erro;
    if (como == QLatin1String("credenciais")) {
        QVERIFY2(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("nova"), &erro), qPrintable(erro));
    } else if (como == QLatin1String("ficha")) {
        // The id is read from the table because it is not a fixed number; with a single user the
        // SELECT needs no WHERE.
        Usuarios::Usuario adm = Usuarios::carregar(BancoTeste::valor(QStringLiteral("SELECT id FROM usuarios")).toLongLong());
        QVERIFY2(Usuarios::salvar(adm, QStringLiteral("nova"), &erro), qPrintable(erro));
    } else {
        QVERIFY2(AuthSistema::redefinirPorCodigo(QStringLiteral("adm"), QStringLiteral("nova"), &erro), qPrintable(erro));
    }
    // O login único acompanha a senha do administrador que nasceu dele
    QVERIFY(OndrelUsuarios::senhaConfere(BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM cfg_acesso")).toString(),
                                         QStringLiteral("nova")));

    // The UPDATE goes straight to the table, past the checks in Usuarios::salvar(), because the
    // point is the state of the database and not who caused it.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE usuarios SET ativo = 0")));
    QVERIFY(AuthSistema::loginConfigurado());
    // The old password gets the general refusal and only the current one hears that the account is
    // deactivated, so the state of the account is told just to someone who knows its password.
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("adm"), QStringLiteral("velha"), &erro));
    QCOMPARE(erro, QStringLiteral("Login ou senha incorretos."));
    QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("adm"), QStringLiteral("nova"), &erro));
    QCOMPARE(erro, QStringLiteral("Este usuário está desativado. Fale com o administrador do tarvelo."));
    QVERIFY(!Usuarios::logado());
    // Nenhum administrador novo com a senha do primeiro acesso
    Usuarios::criarPrimeiroSePreciso();
    // A deactivated user still counts as an existing one: the row is there, so no first
    // administrator is created and the count stays 1.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    // Trocar a senha também segue pelo usuário (e não pelo login único)
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("outra"), &erro));
    QVERIFY(OndrelUsuarios::senhaConfere(BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM usuarios")).toString(),
                                         QStringLiteral("outra")));
}

// Three pasts that all end with no users at all: the first administrator renamed, a second
// administrator added, and a database without the mark that users once existed. The text in each
// row selects the preparation in the test.
void TstAuthSistema::usuariosApagadosPorUmLote_data()
{
    QTest::addColumn<QString>("antes");
    QTest::newRow("adm virou chefe, com senha nova") << QStringLiteral("renomeado");
    QTest::newRow("outra administradora, e a senha do primeiro acesso nunca trocada") << QStringLiteral("maria");
    QTest::newRow("banco de uma versão anterior, que já tinha usuários") << QStringLiteral("antigo");
}

// Um lote da rede apaga todas as linhas de usuarios (nenhuma tela faz isso): a senha do primeiro acesso,
// que ficou em cfg_acesso, não volta a abrir o programa como administrador, nem cria um de novo. O login diz
// que os usuários se foram e como voltar; um acesso novo também é recusado, nesta partida e nas seguintes
void TstAuthSistema::usuariosApagadosPorUmLote()
{
    QFETCH(QString, antes);
    // O computador responsável da rede, o único que promove o login único
    for (const auto &[chave, valor] : {std::pair{"computador", "1"}, std::pair{"responsavel", "1"}, std::pair{"captura", "1"}})
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES (?, ?)"),
                                 {QLatin1String(chave), QLatin1String(valor)}));
    // computador and responsavel hold the same value, so the first access becomes an administrator
    // here, unlike in loginUnicoRecusas(), where it stays a single login.
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("primeira")));
    QString erro;
    if (antes == QLatin1String("renomeado")) {
        // The user is loaded, changed and saved under the same id, so the row is renamed and no
        // second one appears.
        Usuarios::Usuario adm = Usuarios::carregar(BancoTeste::valor(QStringLiteral("SELECT id FROM usuarios")).toLongLong());
        adm.login = QStringLiteral("chefe");
        QVERIFY2(Usuarios::salvar(adm, QStringLiteral("nova"), &erro), qPrintable(erro));
    } else {
        // The first administrator stays, so this branch ends with two users. The "antigo" row
        // passes through here too, before losing its mark below.
        Usuarios::Usuario maria;
        maria.login = QStringLiteral("maria");
        Usuarios::aplicarModelo(maria, Usuarios::Administrador);
        QVERIFY2(Usuarios::salvar(maria, QStringLiteral("m"), &erro), qPrintable(erro));
    }
    if (antes == QLatin1String("antigo")) {
        // O banco como uma versão anterior o deixou: usuários, e nada que diga que eles existiram
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM cfg_app WHERE chave = 'usuarios_existiram'")));
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER IF EXISTS usuarios_existiram")));
        // Reopening comes before the batch on purpose: the database is opened without the mark
        // while the users are still in the table, and the refusals further down must hold for it
        // as well.
        QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));
    }

    LoteRecebido lote(2);
    QSqlQuery ids(QStringLiteral("SELECT id FROM usuarios"));
    int apagados = 0;
    while (ids.next()) {
        lote.exclusao(QStringLiteral("usuarios"), ids.value(0).toLongLong());
        ++apagados;
    }
    // Guards the preparation: the renamed case has one user and the others two, "adm" and "maria".
    // Without it, an empty read would build a batch that deletes nothing.
    QCOMPARE(apagados, antes == QLatin1String("renomeado") ? 1 : 2);
    QVERIFY2(SyncLotes::aplicar(lote.json(), 5, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);

    const QString apagadosTexto = QStringLiteral(
        "Não há mais nenhum usuário do tarvelo neste computador: os usuários foram apagados (por uma mudança que veio "
        "da rede), e o login do primeiro acesso não vale mais. Para voltar a entrar, restaure um backup de antes disso "
        "ou entre de novo na rede da imobiliária.");
    // The second turn runs after reabrir(), so the refusals must come from what the database holds
    // and not from something remembered in memory since the batch.
    for (int partida = 0; partida < 2; ++partida) {
        // The login still counts as configured with usuarios empty; answering false would lead to
        // the offer of creating a first access, which is refused below.
        QVERIFY(AuthSistema::loginConfigurado());
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("adm"), QStringLiteral("primeira"), &erro));
        QCOMPARE(erro, apagadosTexto);
        QVERIFY(!Usuarios::logado());
        // Nem um acesso novo, nem a senha redefinida pelo código do e-mail: ninguém vira administrador
        QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("novo"), QStringLiteral("n"), &erro));
        QCOMPARE(erro, apagadosTexto);
        QVERIFY(!AuthSistema::redefinirPorCodigo(QStringLiteral("adm"), QStringLiteral("n"), &erro));
        QCOMPARE(erro, apagadosTexto);
        // True means here that nothing went wrong, not that a user was created: the count on the
        // next line is still 0.
        QVERIFY(Usuarios::criarPrimeiroSePreciso());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);
        // Shows that the refused password is really still stored. Even in the "renomeado" case,
        // where the user was saved as "chefe" with "nova", cfg_acesso kept "primeira".
        QVERIFY(OndrelUsuarios::senhaConfere(BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM cfg_acesso")).toString(),
                                             QStringLiteral("primeira")));
        QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));
    }

    // Os usuários de volta (a rede manda de novo, ou um backup): entra-se por eles
    LoteRecebido volta(2);
    // The batch carries a hash and not the password, so hashDaSenha() prepares one that "a" will
    // match when she signs in.
    volta.inclusao(QStringLiteral("usuarios"),
                   QStringLiteral(R"({"id":20000001,"login":"ana","senha_hash":"%1","administrador":1,"ativo":1})")
                       .arg(OndrelUsuarios::hashDaSenha(QStringLiteral("a"))));
    QVERIFY2(SyncLotes::aplicar(volta.json(), 6, &erro), qPrintable(erro));
    // The refusal is not for good: one active user back in the table is enough, and the sign-in
    // goes through usuarios again.
    QVERIFY2(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("a"), &erro), qPrintable(erro));
    QCOMPARE(Usuarios::atual().login, QStringLiteral("ana"));
}

void TstAuthSistema::redefinirPorCodigoRegistra()
{
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    Usuarios::Usuario ana;
    ana.login = QStringLiteral("Ana");
    // salvar() fills in ana.id, which the check of the logged record number depends on.
    QVERIFY(Usuarios::salvar(ana, QStringLiteral("velha")));
    // Com a sessão de outro aberta (o bloqueio): uma linha só, a da redefinição
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    // Counted after the session starts, so that only what the reset adds is measured, whatever was
    // logged before it.
    const int antes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades"));
    QVERIFY(AuthSistema::redefinirPorCodigo(QStringLiteral("ana"), QStringLiteral("nova")));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("ana"), QStringLiteral("nova")));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), antes + 1);
    QSqlQuery q(QStringLiteral("SELECT login, computador, acao, tabela, registro, colunas FROM atividades ORDER BY rowid DESC LIMIT 1"));
    QVERIFY(q.next());
    // The line belongs to the account that was reset, in its stored spelling "Ana", and not to the
    // open session of "adm"; the computer, on the other hand, is the one of that session.
    QCOMPARE(q.value(0).toString(), QStringLiteral("Ana"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("PC"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("redefiniu"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("usuarios"));
    QCOMPARE(q.value(4).toLongLong(), ana.id);
    QCOMPARE(Atividades::doUsuario(QStringLiteral("ana"), 5).first().descricao,
             QStringLiteral("redefiniu a senha de \"Ana\" com um código enviado por e-mail (quem estava no tarvelo: \"adm\")"));
    // O registro segue ligado depois
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'x')"));
    // The reset plus this insert make antes + 2. If the reset left the automatic log switched off,
    // the insert would go unrecorded and the count would stop at antes + 1.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), antes + 2);
    // Login que não existe: nada muda, nada é registrado
    QString erro;
    QVERIFY(!AuthSistema::redefinirPorCodigo(QStringLiteral("ninguem"), QStringLiteral("x"), &erro));
    QCOMPARE(erro, QStringLiteral("Usuário não encontrado."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), antes + 2);
}

void TstAuthSistema::redefinirDaTelaDeEntrada()
{
    // Da tela de entrada ninguém entrou ainda: o histórico diz a conta redefinida e que não havia ninguém
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    Usuarios::Usuario ana;
    ana.login = QStringLiteral("Ana");
    QVERIFY(Usuarios::salvar(ana, QStringLiteral("velha")));
    QVERIFY(AuthSistema::redefinirPorCodigo(QStringLiteral("ana"), QStringLiteral("nova")));
    const QList<Atividades::Atividade> h = Atividades::doUsuario(QStringLiteral("ana"), 5);
    // No session was opened in this test, so the reset must write its own line without relying on
    // Atividades::iniciarSessao().
    QCOMPARE(h.size(), 1);
    QCOMPARE(h.first().login, QStringLiteral("Ana"));
    QCOMPARE(h.first().descricao, QStringLiteral("redefiniu a senha de \"Ana\" com um código enviado por e-mail (quem estava "
                                                 "no tarvelo: ninguém, foi na tela de entrada)"));
}

void TstAuthSistema::redefinirSemUsuarios()
{
    // This value keeps the first access as a single login, so the reset has no user to act on and
    // must change cfg_acesso.
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '2')"));
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("loja"), QStringLiteral("a")));
    // Antes de alguém entrar (na tela de login), a redefinição fica registrada assim mesmo
    QVERIFY(AuthSistema::redefinirPorCodigo(QStringLiteral("loja"), QStringLiteral("b")));
    QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("loja"), QStringLiteral("b")));
    // Three columns are glued with slashes into one text. The table logged is cfg_acesso, because
    // there is no row of usuarios to point at.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login || '/' || acao || '/' || tabela FROM atividades")).toString(),
             QStringLiteral("loja/redefiniu/cfg_acesso"));
    // No session gave a computer name, so the reset must find one by itself; it varies with the
    // machine, hence only the check that it is not empty.
    QVERIFY(!BancoTeste::valor(QStringLiteral("SELECT computador FROM atividades")).toString().isEmpty());
}

void TstAuthSistema::bloqueioMinutos_data()
{
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<int>("minutos");
    // A null QString stands for nothing stored, which the test tells apart from an empty text.
    // What is missing or not a number gives 10; a number out of range goes to the nearest limit,
    // so -4 gives 1 and 500 gives 120.
    QTest::newRow("padrao") << QString() << 10;
    QTest::newRow("letras") << QStringLiteral("dez") << 10;
    QTest::newRow("zero") << QStringLiteral("0") << 1;
    QTest::newRow("negativo") << QStringLiteral("-4") << 1;
    QTest::newRow("500") << QStringLiteral("500") << 120;
    QTest::newRow("30") << QStringLiteral("30") << 30;
}

void TstAuthSistema::bloqueioMinutos()
{
    QFETCH(QString, guardado);
    QFETCH(int, minutos);
    // isNull() and not isEmpty(): only the null row must leave the key out of cfg_app.
    if (!guardado.isNull())
        CfgApp::salvar(QStringLiteral("bloqueio_minutos"), guardado);
    QCOMPARE(AuthSistema::bloqueioMinutos(), minutos);
}

void TstAuthSistema::salvarBloqueioMinutos()
{
    AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    // The limits are applied on saving as well as on reading: 0 is stored as "1" and 999 as "120",
    // so cfg_app does not keep the value out of range.
    AuthSistema::salvarBloqueioMinutos(0);
    QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("1"));
    AuthSistema::salvarBloqueioMinutos(999);
    QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("120"));
    AuthSistema::salvarBloqueioMinutos(7);
    // O bloqueio que está rodando passa a usar o tempo novo na hora
    auto *timer = OndrelAcesso::BloqueioInatividade::instancia().findChild<QTimer *>();
    // The timer is looked up as a child object of the lock; findChild() gives null when there is
    // none, so this comes before the first use of the pointer.
    QVERIFY(timer);
    // The timer counts in milliseconds: 7 minutes are 7 * 60000 = 420000.
    QCOMPARE(timer->interval(), 7 * 60000);
    QCOMPARE(OndrelAcesso::BloqueioInatividade::instancia().minutos(), 7);
}

void TstAuthSistema::salvarBloqueioQueFalha()
{
    AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    // This first save must work so that the key already exists: the trigger below stops only an
    // UPDATE, and the next save has to be one.
    QVERIFY(AuthSistema::salvarBloqueioMinutos(7));
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON cfg_app BEGIN SELECT RAISE(ABORT, 'travado'); END"));
    QString erro;
    QVERIFY(!AuthSistema::salvarBloqueioMinutos(30, &erro));
    QVERIFY2(erro.contains(QLatin1String("travado")), qPrintable(erro));
    // The stored value and the running lock must agree after a failure, both still at 7; the lock
    // may take the new time only once it has been written.
    QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("7"));
    QCOMPARE(OndrelAcesso::BloqueioInatividade::instancia().minutos(), 7);
}

void TstAuthSistema::moduloDeAcessoConfigurado()
{
    AuthSistema::configurarModuloAcesso(ApiHttp::postar);
    // A reference to the settings the module really uses, taken before any login exists; the calls
    // through it at the end depend on that.
    const OndrelAcesso::Produto &p = OndrelAcesso::produto();
    QCOMPARE(p.nome, QStringLiteral("tarvelo"));
    QVERIFY(p.suporte.startsWith(QStringLiteral("Fale com o suporte: ")));
    QVERIFY(p.suporte.endsWith(QLatin1Char('.')));
    QCOMPARE(p.origemDoEmail, QStringLiteral("do seu Meu Cadastro"));
    QVERIFY(p.avisoDaRedefinicao.isEmpty() && p.textoAposRedefinir.isEmpty() && p.dicaEsqueciSenha.isEmpty()
            && p.dicaFechar.isEmpty());
    // These functions are the module's only way into the program, so they must be filled in; the
    // two on the next line are left unset on purpose.
    QVERIFY(p.loginAtual && p.verificarCredenciais && p.definirCredenciais && p.chamarApi && p.bloqueioMinutos);
    QVERIFY(!p.bloqueioLigado && !p.aoBloquear);
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), QStringLiteral("a")));
    // The login was defined after p was taken and still shows up, so the function asks at the
    // moment of the call and keeps no earlier answer.
    QCOMPARE(p.loginAtual(), QStringLiteral("adm"));
    // The error destination is optional: null is passed here and the check still answers.
    QVERIFY(p.verificarCredenciais(QStringLiteral("adm"), QStringLiteral("a"), nullptr));
}

void TstAuthSistema::senhaNuncaEmClaro()
{
    // The word "Segredo" is part of this password and of the variants ending in 2 and 3, so one
    // search at the end covers every password written below.
    const QString senha = QStringLiteral("Segredo-Único-42");
    QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("adm"), senha));
    // With the session open the changes below are logged, and the log is one more place where a
    // password could end up.
    Atividades::iniciarSessao(QStringLiteral("adm"), QStringLiteral("PC"));
    Usuarios::Usuario u;
    u.login = QStringLiteral("bia");
    QVERIFY(Usuarios::salvar(u, senha));
    QVERIFY(Usuarios::trocarSenha(QStringLiteral("bia"), senha + QStringLiteral("2")));
    QVERIFY(AuthSistema::redefinirPorCodigo(QStringLiteral("bia"), senha + QStringLiteral("3")));
    // Whatever is recorded about the deleted row is part of the search too, so the deletion has to
    // come before tudoDoBanco().
    BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE login = 'bia'"));
    const QString banco = tudoDoBanco();
    QVERIFY(!banco.contains(QStringLiteral("Segredo")));
}

// QTEST_MAIN supplies main(). The .moc include after it is needed because the class with Q_OBJECT
// is declared in a .cpp and not in a header.
QTEST_MAIN(TstAuthSistema)
#include "tst_authsistema.moc"
