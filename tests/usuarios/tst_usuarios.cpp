/*
 * Checks the user accounts module: password hashes, permission levels, login, saving, password
 * changes and the creation of the first administrator. Each test starts logged out on its own
 * BancoTeste database, builds accounts with criar or criarComum, and then compares what Usuarios
 * answers with what direct SQL finds in the tables. The logged-in user is state shared through
 * Usuarios and not through the test object, so it has to be cleared around every test. Accounts
 * are created before entrar, because salvar refuses to work once a common user is logged in. SQL
 * is also used to set up states that salvar itself would refuse.
 */
#include "BancoTeste.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <sodium.h>

#include <memory>

namespace {

// Builds an account from one of the ready-made profiles and returns the id that salvar wrote into
// the struct. A refusal only prints a warning and the test goes on, so the failure shows up later,
// in whichever check needed the account. The name is the login in capitals: "adm" gets "ADM".
qint64 criar(const QString &login, const QString &senha, Usuarios::Modelo modelo, bool ativo = true)
{
    Usuarios::Usuario u;
    u.login = login;
    u.nome = login.toUpper();
    u.ativo = ativo;
    Usuarios::aplicarModelo(u, modelo);
    QString erro;
    if (!Usuarios::salvar(u, senha, &erro))
        qWarning() << "criar" << login << erro;
    return u.id;
}

// Um usuário comum só com os níveis dados
qint64 criarComum(const QString &login, const QString &senha, const QMap<QString, int> &niveis, bool publica = false)
{
    // Whatever is not set here keeps the defaults of the struct, which give an active account that
    // is not an administrator. The result of salvar is dropped, so a refused account is noticed
    // only when entrar fails.
    Usuarios::Usuario u;
    u.login = login;
    u.permissoes = niveis;
    u.publicarAnuncios = publica;
    Usuarios::salvar(u, senha);
    return u.id;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the table of
// the same name plus "_data". A new test has to be declared here as a slot, or it is never run.
class TstUsuarios : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each row of a data table. The logout comes first because
    // the current user does not live in the database: a login left over would decide what the next
    // test may do. If the database does not open, Qt Test skips the body of that test.
    void init()
    {
        Usuarios::sair();
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
    }
    // Runs even when the test stopped at a failed check. Dropping the database here means the next
    // one is built only after this one is gone; an assignment in init alone would construct the
    // new object while the old still existed.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void textoDoNivel_data();
    void textoDoNivel();
    void hashArgon2id();
    void hashComOutrosParametrosVale();
    void permissoesJson_data();
    void permissoesJson();
    void jsonCompactoEmOrdem();
    void modulosEMenu();
    void semUsuarioTudoLiberado();
    void niveisDoUsuarioComum();
    void publicarAnuncios();
    void primeiroAdministradorDoLoginUnico();
    void primeiroSoNoComputadorResponsavel();
    void entrar();
    void entrarDesativado();
    void salvarRecusas();
    void ultimoAdministrador();
    void senhaEmBrancoMantemAAntiga();
    void salvarAtualizaOUsuarioAtual();
    void soAdministradorSalvaUsuarios();
    void trocarSenha();
    void modelos();
    void exigirNivel_data();
    void exigirNivel();
    void listarAtivosPrimeiroPorNome();
    void usuarioNovoSemNumeroNaoEntra();
    void usuarioGravadoNuncaENinguem();
    void peloSistema();
    void senhaDeOutroSoOAdministrador();

private:
    // Null between tests; init fills it and cleanup empties it.
    std::unique_ptr<BancoTeste> m_banco;
};

// Only 0, 1 and 2 have a text of their own. Any other number falls into the text of level 3, as
// the rows for 7 and -1 show.
void TstUsuarios::textoDoNivel_data()
{
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("texto");
    QTest::newRow("0") << 0 << QStringLiteral("Sem acesso");
    QTest::newRow("1") << 1 << QStringLiteral("Só ver");
    QTest::newRow("2") << 2 << QStringLiteral("Alterar");
    QTest::newRow("3") << 3 << QStringLiteral("Alterar e excluir");
    QTest::newRow("7") << 7 << QStringLiteral("Alterar e excluir");
    QTest::newRow("-1") << -1 << QStringLiteral("Alterar e excluir");
}

void TstUsuarios::textoDoNivel()
{
    QFETCH(int, nivel);
    QFETCH(QString, texto);
    QCOMPARE(OndrelUsuarios::textoDoNivel(nivel), texto);
}

// The accents in the password make an encoding slip visible: the same text must match, and "Acao e
// 1" must not.
void TstUsuarios::hashArgon2id()
{
    QString erro;
    const QString h = OndrelUsuarios::hashDaSenha(QStringLiteral("Ação é 1"), &erro);
    // The cost is part of the stored text: m is in KiB, so 65536 is 64 MiB, with two passes and
    // one lane. Changing the cost in the hash function means changing this prefix too.
    QVERIFY2(h.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(h));
    // 128 is the size libsodium reserves for such a string, terminator included.
    QVERIFY(h.size() <= 128);
    QVERIFY(erro.isEmpty());
    QVERIFY(!h.contains(QStringLiteral("Ação")));
    QVERIFY(OndrelUsuarios::senhaConfere(h, QStringLiteral("Ação é 1")));
    QVERIFY(!OndrelUsuarios::senhaConfere(h, QStringLiteral("Acao e 1")));
    // An empty stored hash matches nothing, not even an empty password, so an account without a
    // hash cannot be entered with a blank field.
    QVERIFY(!OndrelUsuarios::senhaConfere(QString(), QString()));
    // Sal novo a cada hash
    QVERIFY(OndrelUsuarios::hashDaSenha(QStringLiteral("Ação é 1")) != h);
}

// A stored hash carries its own salt and cost, and the check must read them from there. With this
// guarantee the default cost can change later without locking out the accounts hashed before.
void TstUsuarios::hashComOutrosParametrosVale()
{
    // sodium_init returns 1 when the library was already started, perhaps by an earlier test, so
    // only a negative value is a failure.
    QVERIFY(sodium_init() >= 0);
    char saida[crypto_pwhash_STRBYTES];
    // The length passed on is in bytes, not characters: "pão" has 3 characters and 4 bytes in
    // UTF-8. The match below holds only if senhaConfere encodes the text the same way.
    const QByteArray senha = QStringLiteral("pão").toUtf8();
    // 3 passes and 8 MiB, both different from the 2 passes and 64 MiB that hashDaSenha uses.
    QCOMPARE(crypto_pwhash_str(saida, senha.constData(), senha.size(), 3, 8 * 1024 * 1024), 0);
    QVERIFY(OndrelUsuarios::senhaConfere(QString::fromLatin1(saida), QStringLiteral("pão")));
}

// Each row gives a stored text and the text expected after reading it into a map and writing it
// back.
void TstUsuarios::permissoesJson_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado"); // o mapa escrito de novo
    QTest::newRow("vazio") << QString() << QStringLiteral("{}");
    // Text that does not parse, or that parses to something other than an object, gives an empty
    // map and no error.
    QTest::newRow("quebrado") << QStringLiteral("{pessoas:") << QStringLiteral("{}");
    QTest::newRow("lista") << QStringLiteral("[1,2]") << QStringLiteral("{}");
    QTest::newRow("normal") << QStringLiteral("{\"pessoas\": 2, \"imoveis\": 1}") << QStringLiteral("{\"imoveis\":1,\"pessoas\":2}");
    // A value that is not a whole number keeps its key but drops to level 0: 1.5 is not cut to 1
    // and the text "3" is not converted. A damaged entry therefore takes access away and does not
    // grant it.
    QTest::newRow("nao inteiro vale 0") << QStringLiteral("{\"a\": 1.5, \"b\": \"3\", \"c\": true, \"d\": 3}")
                                         << QStringLiteral("{\"a\":0,\"b\":0,\"c\":0,\"d\":3}");
    // Names outside the module list survive the round trip, so reading and writing a record does
    // not erase them.
    QTest::newRow("chave de fora fica") << QStringLiteral("{\"xyz\": 2}") << QStringLiteral("{\"xyz\":2}");
}

// Comparing the rewritten text tests the reading and the writing together; a fixed key order is
// what makes the comparison possible.
void TstUsuarios::permissoesJson()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(OndrelUsuarios::jsonDePermissoes(OndrelUsuarios::permissoesDeJson(texto)), esperado);
}

void TstUsuarios::jsonCompactoEmOrdem()
{
    // "vendas" is listed first but must be written last: QMap keeps its keys sorted, so equal maps
    // give identical text.
    QMap<QString, int> m{{QStringLiteral("vendas"), 3}, {QStringLiteral("anuncios"), 0}};
    QCOMPARE(OndrelUsuarios::jsonDePermissoes(m), QStringLiteral("{\"anuncios\":0,\"vendas\":3}"));
    QCOMPARE(OndrelUsuarios::jsonDePermissoes({}), QStringLiteral("{}"));
}

// The list pairs the internal key of a module with the text shown for it, and its order matters.
// Adding a module changes the 18 here and also the 18 in the test of the profiles.
void TstUsuarios::modulosEMenu()
{
    const auto &m = Usuarios::modulos();
    QCOMPARE(m.size(), 18);
    QCOMPARE(m.first().first, QStringLiteral("imoveis"));
    QCOMPARE(m.at(2).second, QStringLiteral("Contratos (e vistorias, rescisão)"));
    QCOMPARE(m.last().first, QStringLiteral("configuracoes"));
    QCOMPARE(m.last().second, QStringLiteral("Configurações (Meu Cadastro, avisos, contas...)"));
    // The menu text and the key need not resemble each other, so the link between them is a
    // mapping and not a conversion of the text.
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Financeiro")), QStringLiteral("contas_pagar"));
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Interessados")), QStringLiteral("crm"));
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Lançamentos do mês")), QStringLiteral("lancamentos"));
    // A menu entry without a module gives an empty key. A common user has level 3 for the empty
    // key, so such an entry ends up open to everyone.
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Início")), QString());
    // This is a key, not a menu text, and the lookup does not accept it.
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("pessoas")), QString());
    QCOMPARE(Usuarios::moduloDoMenu(QStringLiteral("Condomínio")), QString());
}

// With nobody logged in, every question gets the most open answer, even for a module name that
// does not exist. The other tests depend on this to create accounts before the first login.
void TstUsuarios::semUsuarioTudoLiberado()
{
    QCOMPARE(Usuarios::atual().id, 0);
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 3);
    QCOMPARE(Usuarios::nivel(QStringLiteral("qualquer")), 3);
    QVERIFY(Usuarios::ehAdministrador());
    QVERIFY(Usuarios::podeCadastrarUsuarios());
    QVERIFY(Usuarios::podePublicarAnuncios());
}

void TstUsuarios::niveisDoUsuarioComum()
{
    criarComum(QStringLiteral("ana"), QStringLiteral("s1"), {{QStringLiteral("pessoas"), 1}, {QStringLiteral("imoveis"), 2}});
    QVERIFY(Usuarios::entrar(QStringLiteral("ana"), QStringLiteral("s1")));
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 1);
    QCOMPARE(Usuarios::nivel(QStringLiteral("imoveis")), 2);
    // A module missing from the user's map counts as level 0, so forgetting to list one closes it.
    QCOMPARE(Usuarios::nivel(QStringLiteral("contratos")), 0);
    // The empty key means "no module" and is open even to a common user.
    QCOMPARE(Usuarios::nivel(QString()), 3);
    QVERIFY(!Usuarios::ehAdministrador());
    QVERIFY(!Usuarios::podeCadastrarUsuarios());
}

// Publishing needs both the flag and at least level 2 in "anuncios". User a has the flag and level
// 2 and passes; b has the flag but level 1; c has level 3 but no flag.
void TstUsuarios::publicarAnuncios()
{
    criarComum(QStringLiteral("a"), QStringLiteral("s"), {{QStringLiteral("anuncios"), 2}}, true);
    criarComum(QStringLiteral("b"), QStringLiteral("s"), {{QStringLiteral("anuncios"), 1}}, true);
    criarComum(QStringLiteral("c"), QStringLiteral("s"), {{QStringLiteral("anuncios"), 3}}, false);
    QVERIFY(Usuarios::entrar(QStringLiteral("a"), QStringLiteral("s")));
    QVERIFY(Usuarios::podePublicarAnuncios());
    // A successful entrar replaces the current user directly, with no logout in between.
    QVERIFY(Usuarios::entrar(QStringLiteral("b"), QStringLiteral("s")));
    QVERIFY(!Usuarios::podePublicarAnuncios());
    QVERIFY(Usuarios::entrar(QStringLiteral("c"), QStringLiteral("s")));
    QVERIFY(!Usuarios::podePublicarAnuncios());
}

// Covers the move from the single login in cfg_acesso to the table of users: the old login becomes
// the first administrator, under the name found in meu_cadastro.
void TstUsuarios::primeiroAdministradorDoLoginUnico()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imobiliária Sol')"));
    const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("velha"));
    // The spaces around the login are there on purpose: the new account must get it trimmed, while
    // this row has to keep them.
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO cfg_acesso (id, login, senha_hash) VALUES (1, '  chefe ', ?)"), {hash});
    QVERIFY(!Usuarios::temUsuarios());
    Usuarios::criarPrimeiroSePreciso();
    QVERIFY(Usuarios::temUsuarios());
    QSqlQuery q(QStringLiteral("SELECT login, nome, senha_hash, administrador, ativo, publicar_anuncios, permissoes, criado_em "
                               "FROM usuarios"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("chefe"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Imobiliária Sol"));
    // The hash is copied as it is. The old password is not known at this point, so this is what
    // keeps it working after the move.
    QCOMPARE(q.value(2).toString(), hash);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toInt(), 1);
    QCOMPARE(q.value(6).toString(), QStringLiteral("{}"));
    QVERIFY(QDateTime::fromString(q.value(7).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    QVERIFY(!q.next());
    QVERIFY(Usuarios::entrar(QStringLiteral("CHEFE"), QStringLiteral("velha")));
    // Uma segunda vez não cria outro
    Usuarios::criarPrimeiroSePreciso();
    // The call can be repeated: once a user exists, it adds nothing.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    // cfg_acesso fica como estava
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT login FROM cfg_acesso WHERE id = 1")).toString(), QStringLiteral("  chefe "));
}

// On a network, only the computer marked as responsible creates the first administrator; otherwise
// each computer could create its own.
void TstUsuarios::primeiroSoNoComputadorResponsavel()
{
    const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("x"));
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO cfg_acesso (id, login, senha_hash) VALUES (1, 'chefe', ?)"), {hash});
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('computador', '4')"));
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('responsavel', '0')"));
    Usuarios::criarPrimeiroSePreciso();
    // Computer 4 is not responsible yet, so the call leaves the table empty even though cfg_acesso
    // has a login ready.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 0);
    BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'responsavel'"));
    Usuarios::criarPrimeiroSePreciso();
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    // O id vem da faixa do computador 4
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT id FROM usuarios")).toLongLong() >= 40000000);
}

void TstUsuarios::entrar()
{
    criar(QStringLiteral("Maria"), QStringLiteral("certa"), Usuarios::Atendente);
    QString erroLogin, erroSenha;
    QVERIFY(!Usuarios::entrar(QStringLiteral("joana"), QStringLiteral("certa"), &erroLogin));
    QVERIFY(!Usuarios::entrar(QStringLiteral("maria"), QStringLiteral("errada"), &erroSenha));
    QCOMPARE(erroLogin, QStringLiteral("Login ou senha incorretos."));
    // An unknown login and a wrong password give the same message, so the answer does not reveal
    // which logins exist.
    QCOMPARE(erroSenha, erroLogin);
    QCOMPARE(Usuarios::atual().id, 0);
    // The login is trimmed and compared without regard to case, but the current user keeps the
    // stored spelling, "Maria".
    QVERIFY(Usuarios::entrar(QStringLiteral("  MARIA "), QStringLiteral("certa")));
    QCOMPARE(Usuarios::atual().login, QStringLiteral("Maria"));
    const qint64 id = Usuarios::atual().id;
    // Tentativa errada não muda quem está logado
    QVERIFY(!Usuarios::entrar(QStringLiteral("maria"), QStringLiteral("x")));
    // A failed attempt must leave the session untouched and not log the person out.
    QCOMPARE(Usuarios::atual().id, id);
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("mArIa "), QStringLiteral("certa")));
    // Case is ignored in the login only; in the password it counts.
    QVERIFY(!Usuarios::senhaConfere(QStringLiteral("maria"), QStringLiteral("Certa")));
}

// The password is checked before the active flag. The notice about a disabled account therefore
// appears only to someone who knows its password.
void TstUsuarios::entrarDesativado()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    criar(QStringLiteral("zé"), QStringLiteral("certa"), Usuarios::Consulta, false);
    QVERIFY(Usuarios::temUsuarios());
    QString erro;
    QVERIFY(!Usuarios::entrar(QStringLiteral("zé"), QStringLiteral("certa"), &erro));
    QCOMPARE(erro, QStringLiteral("Este usuário está desativado. Fale com o administrador do tarvelo."));
    // The same disabled account with a wrong password gets the general message again.
    QVERIFY(!Usuarios::entrar(QStringLiteral("zé"), QStringLiteral("errada"), &erro));
    QCOMPARE(erro, QStringLiteral("Login ou senha incorretos."));
    // senhaConfere also refuses a disabled account, even with the right password.
    QVERIFY(!Usuarios::senhaConfere(QStringLiteral("zé"), QStringLiteral("certa")));
    // Só desativados: ninguém conta como usuário
    BancoTeste::exec(QStringLiteral("UPDATE usuarios SET ativo = 0"));
    // temUsuarios counts active accounts only, so a table with nothing but disabled ones answers
    // as if it were empty.
    QVERIFY(!Usuarios::temUsuarios());
}

// Besides returning false, a refusal must name its reason, leave the id at 0 and write no row.
void TstUsuarios::salvarRecusas()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    struct Caso
    {
        QString login;
        QString senha;
        QString erro;
    };
    // A blank password is an error only for a new account; on an existing one it means "keep the
    // current". The third case collides with "adm" only after trimming and ignoring case.
    const QList<Caso> casos = {
        {QStringLiteral("   "), QStringLiteral("x"), QStringLiteral("O login não pode ficar em branco.")},
        {QStringLiteral("novo"), QString(), QStringLiteral("Defina a senha do usuário novo.")},
        {QStringLiteral(" ADM "), QStringLiteral("x"), QStringLiteral("Já existe um usuário com esse login.")},
    };
    for (const Caso &c : casos) {
        Usuarios::Usuario u;
        u.login = c.login;
        QString erro;
        QVERIFY(!Usuarios::salvar(u, c.senha, &erro));
        QCOMPARE(erro, c.erro);
        QCOMPARE(u.id, 0);
    }
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
    // O login volta aparado para quem chamou
    Usuarios::Usuario u;
    u.login = QStringLiteral("  bia  ");
    u.nome = QStringLiteral("  Bia Souza ");
    QVERIFY(Usuarios::salvar(u, QStringLiteral("s")));
    // salvar changes the struct it receives, so the caller goes on with the login exactly as it
    // was stored.
    QCOMPARE(u.login, QStringLiteral("bia"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM usuarios WHERE id = ?"), {u.id}).toString(),
             QStringLiteral("Bia Souza"));
    // Apagada em outro computador com a ficha aberta: gravar não é sucesso, nem a recria
    BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE id = ?"), {u.id});
    // The struct still has the id of the deleted row, so salvar takes this for a change to an
    // existing account and not for a new one.
    u.nome = QStringLiteral("Bia S.");
    QString erro;
    QVERIFY(!Usuarios::salvar(u, QString(), &erro));
    QCOMPARE(erro, QStringLiteral("Este usuário não existe mais (foi apagado, talvez em outro computador da rede)."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 1);
}

// The rule looks at what would remain after saving: at least one account that is both
// administrator and active.
void TstUsuarios::ultimoAdministrador()
{
    const qint64 adm = criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    // Joins the three fields into one text, so a single comparison later shows that neither
    // refused save changed any of them.
    const QString antes = BancoTeste::valor(QStringLiteral("SELECT permissoes || administrador || ativo FROM usuarios")).toString();
    Usuarios::Usuario u = Usuarios::carregar(adm);
    u.administrador = false;
    QString erro;
    QVERIFY(!Usuarios::salvar(u, QString(), &erro));
    QCOMPARE(erro, QStringLiteral("Precisa haver pelo menos um usuário administrador ativo: marque outro antes."));
    // Loads the record again so that this attempt changes only the active flag, without the
    // administrator flag removed above.
    u = Usuarios::carregar(adm);
    u.ativo = false;
    QVERIFY(!Usuarios::salvar(u, QString(), &erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT permissoes || administrador || ativo FROM usuarios")).toString(), antes);
    // Salvo sem mudança, passa
    u = Usuarios::carregar(adm);
    QVERIFY(Usuarios::salvar(u, QString()));
    // Sem nenhum administrador ativo: um usuário existente não passa, um novo passa
    BancoTeste::exec(QStringLiteral("UPDATE usuarios SET administrador = 0"));
    u = Usuarios::carregar(adm);
    u.nome = QStringLiteral("outro nome");
    // Only the name changes here, and the save is still refused: the rule judges the final state,
    // not whether this save caused it.
    QVERIFY(!Usuarios::salvar(u, QString(), &erro));
    QCOMPARE(erro, QStringLiteral("Precisa haver pelo menos um usuário administrador ativo: marque outro antes."));
    // A new account is exempt from the rule. Tests that create only common users, with no
    // administrator at all, depend on that.
    Usuarios::Usuario novo;
    novo.login = QStringLiteral("novo");
    QVERIFY(Usuarios::salvar(novo, QStringLiteral("n")));
}

// A blank password on an existing account leaves the hash alone, and the creation date does not
// move either.
void TstUsuarios::senhaEmBrancoMantemAAntiga()
{
    const qint64 id = criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    const QString hash = BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM usuarios")).toString();
    const QString criado = BancoTeste::valor(QStringLiteral("SELECT criado_em FROM usuarios")).toString();
    Usuarios::Usuario u = Usuarios::carregar(id);
    u.nome = QStringLiteral("Novo Nome");
    QVERIFY(Usuarios::salvar(u, QString()));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT senha_hash FROM usuarios")).toString(), hash);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT criado_em FROM usuarios")).toString(), criado);
    // The same struct is saved again, now with a password, and only then does the hash change.
    QVERIFY(Usuarios::salvar(u, QStringLiteral("nova")));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("nova")));
}

void TstUsuarios::salvarAtualizaOUsuarioAtual()
{
    const qint64 id = criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    // The second administrator is required: without it, taking the flag from "adm" would be
    // refused as the removal of the last one.
    criar(QStringLiteral("adm2"), QStringLiteral("a"), Usuarios::Administrador);
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("a")));
    Usuarios::Usuario u = Usuarios::carregar(id);
    Usuarios::aplicarModelo(u, Usuarios::Consulta);
    u.nome = QStringLiteral("Só vê");
    QVERIFY(Usuarios::salvar(u, QString()));
    // Saving the record of the logged-in user refreshes the current user at once. Otherwise the
    // old administrator rights would last until the next login.
    QCOMPARE(Usuarios::atual().nome, QStringLiteral("Só vê"));
    QVERIFY(!Usuarios::atual().administrador);
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 1);
}

// The rule is enforced inside salvar, so it holds even when a screen forgets to hide its button.
void TstUsuarios::soAdministradorSalvaUsuarios()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    const qint64 id = criar(QStringLiteral("atendente"), QStringLiteral("b"), Usuarios::Atendente);
    QVERIFY(Usuarios::entrar(QStringLiteral("atendente"), QStringLiteral("b")));
    // Sem o botão: o próprio modelo recusa
    Usuarios::Usuario u = Usuarios::carregar(id);
    // The user tries to promote their own record. Owning the record is no exception for salvar,
    // although it is one for trocarSenha.
    Usuarios::aplicarModelo(u, Usuarios::Administrador);
    QString erro;
    QVERIFY(!Usuarios::salvar(u, QString(), &erro));
    QCOMPARE(erro, QStringLiteral("Só um administrador do tarvelo cadastra e altera usuários."));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT administrador FROM usuarios WHERE id = ?"), {id}).toInt(), 0);
    Usuarios::Usuario novo;
    novo.login = QStringLiteral("intruso");
    QVERIFY(!Usuarios::salvar(novo, QStringLiteral("x"), &erro));
    // Still the two accounts created at the start.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), 2);
}

// Nobody is logged in here, so any account may be changed; the rules for a logged-in user have
// their own test.
void TstUsuarios::trocarSenha()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    criar(QStringLiteral("Inativo"), QStringLiteral("velha"), Usuarios::Consulta, false);
    QString erro;
    QVERIFY(!Usuarios::trocarSenha(QStringLiteral("adm"), QString(), &erro));
    QCOMPARE(erro, QStringLiteral("A senha não pode ficar em branco."));
    QVERIFY(!Usuarios::trocarSenha(QStringLiteral("ninguem"), QStringLiteral("x"), &erro));
    QCOMPARE(erro, QStringLiteral("Usuário não encontrado."));
    QVERIFY(Usuarios::trocarSenha(QStringLiteral(" ADM "), QStringLiteral("b"), &erro));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("b")));
    // The password of a disabled account can be changed, but senhaConfere answers false while it
    // is disabled. That is why the row is activated by SQL before the check.
    QVERIFY(Usuarios::trocarSenha(QStringLiteral("inativo"), QStringLiteral("nova"), &erro));
    BancoTeste::exec(QStringLiteral("UPDATE usuarios SET ativo = 1"));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("inativo"), QStringLiteral("nova")));
}

void TstUsuarios::modelos()
{
    Usuarios::Usuario u;
    u.login = QStringLiteral("x");
    u.nome = QStringLiteral("X");
    u.ativo = false;
    // A key from outside the module list, to show that a profile replaces the whole map and does
    // not merge into it.
    u.permissoes.insert(QStringLiteral("lixo"), 2);
    Usuarios::aplicarModelo(u, Usuarios::Administrador);
    QVERIFY(u.administrador && u.publicarAnuncios);
    // 18 and not 19: the stray key is gone and every module has an entry.
    QCOMPARE(u.permissoes.size(), 18);
    for (int n : u.permissoes)
        QCOMPARE(n, 3);
    QCOMPARE(u.login, QStringLiteral("x"));
    // A profile sets only rights; the login and the active flag stay as they were.
    QVERIFY(!u.ativo);

    Usuarios::aplicarModelo(u, Usuarios::Consulta);
    QVERIFY(!u.administrador && !u.publicarAnuncios);
    // The default of -1 tells a stored 0 apart from a missing key, which would also read as 0.
    QCOMPARE(u.permissoes.value(QStringLiteral("configuracoes"), -1), 0);
    QCOMPARE(u.permissoes.value(QStringLiteral("pessoas")), 1);
    QCOMPARE(u.permissoes.value(QStringLiteral("credito")), 1);

    Usuarios::aplicarModelo(u, Usuarios::Atendente);
    QVERIFY(!u.administrador && !u.publicarAnuncios);
    for (const auto &m : Usuarios::modulos()) {
        const bool soVe = QStringList{QStringLiteral("nfse"), QStringLiteral("repasses"), QStringLiteral("configuracoes"),
                                      QStringLiteral("informe_ir")}
                              .contains(m.first);
        // Four modules are view only, the others allow changes. A module missing from the map
        // would read as 0 and fail on either side, so this also proves that every module was
        // filled in.
        QCOMPARE(u.permissoes.value(m.first), soVe ? 1 : 2);
    }
    QVERIFY(!u.permissoes.contains(QStringLiteral("lixo")));
}

// The required level picks the wording: 1 speaks of no access, 2 of changing and 3 of deleting.
// Rows that pass expect an empty message.
void TstUsuarios::exigirNivel_data()
{
    QTest::addColumn<QString>("modulo");
    QTest::addColumn<int>("minimo");
    QTest::addColumn<bool>("passa");
    QTest::addColumn<QString>("erro");
    QTest::newRow("ver pode") << QStringLiteral("pessoas") << 1 << true << QString();
    QTest::newRow("alterar nao") << QStringLiteral("pessoas") << 2 << false
                                 << QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo.");
    // The message says just "Contratos", without the part in parentheses that follows it in the
    // module list.
    QTest::newRow("excluir nao") << QStringLiteral("contratos") << 3 << false
                                 << QStringLiteral("O seu usuário não pode excluir em Contratos. Fale com o administrador do tarvelo.");
    QTest::newRow("sem acesso") << QStringLiteral("cotas") << 1 << false
                                << QStringLiteral("O seu usuário não tem acesso a Cotas de condomínio. Fale com o administrador do tarvelo.");
    QTest::newRow("alterar em imoveis") << QStringLiteral("imoveis") << 3 << true << QString();
}

void TstUsuarios::exigirNivel()
{
    QFETCH(QString, modulo);
    QFETCH(int, minimo);
    QFETCH(bool, passa);
    QFETCH(QString, erro);
    // "cotas" is left out on purpose, which gives it level 0 for the row without access.
    criarComum(QStringLiteral("u"), QStringLiteral("s"),
               {{QStringLiteral("pessoas"), 1}, {QStringLiteral("contratos"), 2}, {QStringLiteral("imoveis"), 3}});
    QString recusa;
    // This call must also leave the message empty, since the same variable is compared at the end
    // of the rows that pass.
    QVERIFY(Usuarios::exigirNivel(modulo, minimo, &recusa)); // ninguém logado: tudo pode
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
    QCOMPARE(Usuarios::exigirNivel(modulo, minimo, &recusa), passa);
    QCOMPARE(recusa, erro);
}

void TstUsuarios::listarAtivosPrimeiroPorNome()
{
    Usuarios::Usuario u;
    // The names tell the ordering rules apart: "ana" comes before "Beto" only if case is ignored,
    // and "Álvaro" would be first by name but goes last for being inactive.
    for (const auto &[login, nome, ativo] : {std::tuple{"z", "Álvaro", false}, std::tuple{"b", "Beto", true},
                                             std::tuple{"a", "ana", true}, std::tuple{"c", "Édson", true}}) {
        Usuarios::Usuario n;
        n.login = QString::fromUtf8(login);
        n.nome = QString::fromUtf8(nome);
        n.ativo = ativo;
        QVERIFY(Usuarios::salvar(n, QStringLiteral("s")));
    }
    QStringList nomes;
    for (const auto &x : Usuarios::listar())
        nomes << x.nome;
    QCOMPARE(nomes, (QStringList{QStringLiteral("ana"), QStringLiteral("Beto"), QStringLiteral("Édson"), QStringLiteral("Álvaro")}));
    // An id that does not exist gives a struct with id 0, not an error.
    QCOMPARE(Usuarios::carregar(999).id, 0);
}

// Sem o número de linha deste computador, o usuário novo ficaria com id 0, que as regras de acesso já
// leram como "ninguém entrou" (tudo liberado): a gravação é recusada e nada entra
void TstUsuarios::usuarioNovoSemNumeroNaoEntra()
{
    // Has to come before the triggers, because this account needs a number of its own.
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    const int antes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios"));
    // One trigger stops inserts and the other updates, so the reservation fails whether or not
    // sync_ids already has a row for this table.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER sem_numero_a BEFORE INSERT ON sync_ids WHEN NEW.tabela = 'usuarios' "
                                            "BEGIN SELECT RAISE(ABORT, 'sem número'); END")));
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER sem_numero_b BEFORE UPDATE ON sync_ids WHEN NEW.tabela = 'usuarios' "
                                            "BEGIN SELECT RAISE(ABORT, 'sem número'); END")));
    Usuarios::Usuario u;
    u.login = QStringLiteral("rita");
    u.permissoes = {{QStringLiteral("pessoas"), 1}};
    QString erro;
    QVERIFY(!Usuarios::salvar(u, QStringLiteral("s"), &erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível reservar o número do usuário: ")), qPrintable(erro));
    // The text raised by the trigger reaches the caller, so the cause in the database is not
    // hidden behind the general message.
    QVERIFY2(erro.contains(QStringLiteral("sem número")), qPrintable(erro));
    QCOMPARE(u.id, 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios")), antes);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE id = 0 OR login = 'rita'")), 0);
}

// Um usuário gravado com id 0 (de um banco em que o número falhou) entra como ele mesmo: os níveis dele
// valem, e não os de "ninguém entrou"
void TstUsuarios::usuarioGravadoNuncaENinguem()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    const QString hash = OndrelUsuarios::hashDaSenha(QStringLiteral("s"));
    // Inserted by SQL because salvar refuses to store an account without a number.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (id, login, nome, senha_hash, administrador, ativo, "
                                            "publicar_anuncios, permissoes) VALUES (0, 'zero', 'Zero', ?, 0, 1, 0, ?)"),
                             {hash, OndrelUsuarios::jsonDePermissoes({{QStringLiteral("pessoas"), 1}})}));
    QVERIFY(!Usuarios::logado());
    QString erro;
    QVERIFY2(Usuarios::entrar(QStringLiteral("zero"), QStringLiteral("s"), &erro), qPrintable(erro));
    // logado is true while the id is 0, so the id alone cannot tell whether somebody is logged in.
    QVERIFY(Usuarios::logado());
    QCOMPARE(Usuarios::atual().id, 0);
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 1);
    QCOMPARE(Usuarios::nivel(QStringLiteral("contratos")), 0);
    QVERIFY(!Usuarios::ehAdministrador());
    QVERIFY(!Usuarios::podeCadastrarUsuarios());
    QVERIFY(!Usuarios::podePublicarAnuncios());
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, &erro));
    QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo."));
    Usuarios::Usuario outro;
    outro.login = QStringLiteral("outro");
    QVERIFY(!Usuarios::salvar(outro, QStringLiteral("x"), &erro));
    QCOMPARE(erro, QStringLiteral("Só um administrador do tarvelo cadastra e altera usuários."));
    Usuarios::sair();
    QVERIFY(!Usuarios::logado());
    // After the logout the same module goes back from level 1 to 3, the answer for nobody logged
    // in.
    QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 3);
}

// O que o sistema grava sozinho (trabalhos de fundo, lotes da rede) passa pela guarda enquanto o trecho
// dele está aberto, só nesta linha de execução; o nível do usuário para as telas não muda
void TstUsuarios::peloSistema()
{
    criarComum(QStringLiteral("vera"), QStringLiteral("s"), {{QStringLiteral("pessoas"), 1}});
    QVERIFY(Usuarios::entrar(QStringLiteral("vera"), QStringLiteral("s")));
    QVERIFY(!Usuarios::peloSistema());
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2));
    {
        // The permission lasts as long as this object, so it needs a name: an unnamed temporary
        // would be destroyed at the end of its own line and the checks below would fail.
        const Usuarios::PeloSistema sistema;
        QVERIFY(Usuarios::peloSistema());
        QVERIFY(Usuarios::exigirNivel(QStringLiteral("pessoas"), 3));
        QVERIFY(Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2));
        // Only exigirNivel opens up. nivel still answers 1, so screens that ask for the level keep
        // showing what the user may do.
        QCOMPARE(Usuarios::nivel(QStringLiteral("pessoas")), 1);
        {
            const Usuarios::PeloSistema dentro;
            QVERIFY(Usuarios::exigirNivel(QStringLiteral("pessoas"), 3));
        }
        // The inner object has already ended; closing it must not close the outer one, so nested
        // use has to be supported.
        QVERIFY(Usuarios::exigirNivel(QStringLiteral("pessoas"), 3));
        // Starts as true, the opposite of the expected result, so a thread that never ran the call
        // would fail the test.
        bool naOutraLinha = true;
        QThread *linha = QThread::create([&naOutraLinha] { naOutraLinha = Usuarios::exigirNivel(QStringLiteral("pessoas"), 2); });
        linha->start();
        // The lambda writes to a local variable by reference, so the thread must have finished
        // before the value is read.
        QVERIFY(linha->wait(10000));
        delete linha;
        QVERIFY(!naOutraLinha);
    }
    QVERIFY(!Usuarios::peloSistema());
    QString erro;
    QVERIFY(!Usuarios::exigirNivel(QStringLiteral("pessoas"), 2, &erro));
    QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Pessoas. Fale com o administrador do tarvelo."));
}

// A própria senha, cada um troca; a de outro, só o administrador (o código do esquecimento vai pelo sistema)
void TstUsuarios::senhaDeOutroSoOAdministrador()
{
    criar(QStringLiteral("adm"), QStringLiteral("a"), Usuarios::Administrador);
    criar(QStringLiteral("vera"), QStringLiteral("v"), Usuarios::Atendente);
    QVERIFY(Usuarios::entrar(QStringLiteral("vera"), QStringLiteral("v")));
    QString erro;
    // Unlike salvar, trocarSenha is open to a common user, but only for their own account.
    QVERIFY(!Usuarios::trocarSenha(QStringLiteral("adm"), QStringLiteral("minha"), &erro));
    QCOMPARE(erro, QStringLiteral("Só um administrador do tarvelo troca a senha de outro usuário."));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("adm"), QStringLiteral("a")));
    // The login is typed in another case and must still be recognised as the user's own.
    QVERIFY2(Usuarios::trocarSenha(QStringLiteral("VERA"), QStringLiteral("v2"), &erro), qPrintable(erro));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("vera"), QStringLiteral("v2")));
    {
        const Usuarios::PeloSistema sistema;
        // The same change refused above passes inside the system block, with vera still logged in.
        QVERIFY(Usuarios::trocarSenha(QStringLiteral("adm"), QStringLiteral("a2"), &erro));
    }
    // Logging in with "a2" proves that the new password was stored, and makes the administrator
    // current for the last step.
    QVERIFY(Usuarios::entrar(QStringLiteral("adm"), QStringLiteral("a2")));
    QVERIFY(Usuarios::trocarSenha(QStringLiteral("vera"), QStringLiteral("v3"), &erro));
    QVERIFY(Usuarios::senhaConfere(QStringLiteral("vera"), QStringLiteral("v3")));
}

// Generates the main function that runs the class. The include after it is needed because a class
// with Q_OBJECT is defined in a .cpp, so its moc output has to be compiled together with it.
QTEST_MAIN(TstUsuarios)
#include "tst_usuarios.moc"
