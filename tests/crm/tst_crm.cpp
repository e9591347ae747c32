/*
 * Runs the Crm functions against a test database and checks both what they return and what they
 * leave in the tables. init opens a BancoTeste before each test function or data row and cleanup
 * drops it, so the tests count whole tables and expect nothing but their own rows. Tests save
 * through Crm when the rule under test lives there, and insert by SQL when they need rows or times
 * that Crm would set itself. Two of them hand the same input to a Python script and compare
 * results. Just niveis logs a user in; the other tests run with no session.
 */
#include "suporte/BancoTeste.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "crm/Crm.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

#include <memory>

// O cadastro dos interessados, o histórico e a agenda, e os imóveis que combinam com o perfil.
class TstCrm : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each row of a data-driven one,
    // so rows can reuse fixed keys such as pessoa 77 or the login 'u' without clashing.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    // The login is held by Usuarios, outside this object, so it would outlive the test: without
    // sair(), what runs after niveis would inherit its limited permissions. It also runs when a
    // test stops early at a failed check.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void normalizarComoOPython();
    void gravacaoDasColunas();
    void consentimento_data();
    void consentimento();
    void atualizarApagadoFalha();
    void listarEtapasEOrdem();
    void busca_data();
    void busca();
    void ultimoContatoEProximo();
    void excluirLevaOHistorico();
    void virarPessoa_data();
    void virarPessoa();
    void niveis_data();
    void niveis();
    void historicoEAgenda();
    void combinam();
    void precoETolerancia_data();
    void precoETolerancia();
    void textoELink();
    void linkDecodificadoPeloPython();

private:
    // Inserts an active property with a blank identificacao and returns its id. The defaults of 2
    // bedrooms and 1 parking space satisfy the quartos = 2 asked for in combinam.
    static int imovel(const QString &tipo, const QString &bairro, const QString &cidade, int quartos = 2, int vagas = 1)
    {
        // Static, so ids go on rising through the whole run (101, 102, ...) even though the
        // database is replaced between tests. Tests must use the returned id and not assume a
        // number.
        static int id = 100;
        ++id;
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, bairro, cidade, uf, quartos, vagas, ativo) "
                                        "VALUES (?, ?, '', ?, ?, 'SP', ?, ?, 1)"),
                         {id, tipo, bairro, cidade, quartos, vagas});
        return id;
    }
    // Adds the listing of a property, passing 0 for the price that does not apply. The url is
    // built from the property id, so a test can work out the one to expect from the id alone.
    static void anuncio(int idImovel, const QString &situacao, const QString &negocio, double aluguel, double venda)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, negocio, valor_aluguel, valor_venda, url) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {idImovel, situacao, negocio, aluguel, venda, QStringLiteral("https://vitrine.exemplo/%1").arg(idImovel)});
    }
    // Makes a property count as rented: an 'ativo' contract with a 'locatario' attached. The same
    // number serves as the id of the person and of the contract, and starts at 501 to stay clear
    // of the ids in imovel's sequence.
    static void alugar(int idImovel)
    {
        static int contrato = 500;
        ++contrato;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, tipo_pessoa) VALUES (?, 'Inquilino', 'PF')"), {contrato});
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, 'ativo')"),
                         {contrato, idImovel});
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"),
                         {contrato, contrato});
    }
    // Creates an active, non-administrator user whose level per module comes from the list, then
    // logs in as that user. It returns false if either the insert or the login fails. The login
    // name is fixed, so call it once per test.
    static bool entrarCom(const QList<QPair<QString, int>> &niveis)
    {
        QMap<QString, int> mapa;
        for (const auto &p : niveis)
            mapa.insert(p.first, p.second);
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                 "VALUES ('u', 'Usuária', ?, 0, 1, ?)"));
        // The password is stored as the hash made by the same module that entrar belongs with,
        // since entrar below receives the plain text and has to match it.
        q.addBindValue(OndrelUsuarios::hashDaSenha(QStringLiteral("s")));
        q.addBindValue(OndrelUsuarios::jsonDePermissoes(mapa));
        return q.exec() && Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"));
    }
    // Shortcut for saving an interested person with few fields filled in. On failure it logs the
    // reason and returns the value from Crm::salvar, so a test that depends on the row should
    // check for an id above 0.
    static int novo(const QString &nome, const QString &etapa = QStringLiteral("novo"), const QString &celular = QString(),
                    const QString &bairros = QString())
    {
        Crm::Interessado i;
        i.nome = nome;
        i.etapa = etapa;
        i.celular = celular;
        i.bairros = bairros;
        QString erro;
        const int id = Crm::salvar(i, &erro);
        if (id <= 0)
            qWarning() << erro;
        return id;
    }

    std::unique_ptr<BancoTeste> m_banco;
};

// Checks Crm::normalizar against an independent reference: Python decomposes the text (NFD), drops
// the combining marks, lowercases it and collapses whitespace. The samples mix tabs, no-break and
// em spaces, an accent typed as a separate character, letters such as Ø that have no
// decomposition, and null and blank strings.
void TstCrm::normalizarComoOPython()
{
    const QStringList nomes = {
        QStringLiteral("  São   JOSÉ "), QStringLiteral("Conceição\tdo\u00a0Araguaia"), QStringLiteral("ÂNGELA  Müller"),
        QStringLiteral("Açaí\u2003e  PÃO"), QStringLiteral("Ñandú Øre"), QStringLiteral("e\u0301 combinado"),
        QStringLiteral("\n Itaú \r\n"), QStringLiteral("İstanbul ǅemal"), QStringLiteral("ÇÇ çç"), QString(),
        QStringLiteral("   "), QStringLiteral("Niterói – RJ")};
    QJsonArray entrada;
    for (const QString &n : nomes)
        entrada.append(n);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, json, unicodedata\n"
                             "def n(t):\n"
                             "    t = unicodedata.normalize('NFD', t)\n"
                             "    t = ''.join(c for c in t if unicodedata.category(c) != 'Mn')\n"
                             "    return ' '.join(t.lower().split())\n"
                             "print(json.dumps([n(t) for t in json.load(sys.stdin)]))\n")});
    QVERIFY2(py.waitForStarted(), "sem /usr/bin/python3");
    py.write(QJsonDocument(entrada).toJson());
    // json.load reads until end of input. If the channel stayed open, Python would go on waiting
    // and waitForFinished would give up after 20 seconds.
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished(20000));
    QCOMPARE(py.exitCode(), 0);
    const QJsonArray esperado = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    // The sizes must agree before the loop: reading past the end of a QJsonArray gives an
    // undefined value whose text is empty, and that would wrongly match the blank samples.
    QCOMPARE(esperado.size(), nomes.size());
    for (int i = 0; i < nomes.size(); ++i)
        QCOMPARE(Crm::normalizar(nomes.at(i)), esperado.at(i).toString());
    // One result written out by hand, so the expected form can be read here without running the
    // script.
    QCOMPARE(Crm::normalizar(QStringLiteral("  São   JOSÉ ")), QStringLiteral("sao jose"));
}

// Saves deliberately untidy values and reads the columns by SQL, so the check covers what is
// stored and not what carregar might tidy up on the way back.
void TstCrm::gravacaoDasColunas()
{
    Crm::Interessado i;
    // After the spaces are trimmed and collapsed, the name is 10 characters plus 130 x's. The
    // stored limit is 120, so 110 x's remain; motivo_perda is cut at the same length.
    i.nome = QStringLiteral("  Ana   Paula ") + QString(130, QLatin1Char('x'));
    i.celular = QStringLiteral(" (11) 98765-4321 ");
    i.uf = QStringLiteral("sp ");
    i.valor_min = 1500.5;
    i.valor_max = 0;
    i.tipos = {QStringLiteral("casa"), QStringLiteral("sobrado")};
    i.motivo_perda = QString(130, QLatin1Char('m'));
    const int id = Crm::salvar(i);
    QVERIFY(id > 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM crm_interessados WHERE id = ?"), {id}).toString(),
             (QStringLiteral("Ana Paula ") + QString(130, QLatin1Char('x'))).left(120));
    // The phone loses its outer spaces but keeps its mask, the state is trimmed and put in
    // capitals, and the types are joined by commas. In SQL a NULL in any of the joined columns
    // would make the whole text NULL, so this also shows that a maximum of 0 is stored as 0.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT celular || '|' || uf || '|' || valor_min || '|' || valor_max || '|' || tipos "
                                              "FROM crm_interessados WHERE id = ?"),
                               {id})
                 .toString(),
             QStringLiteral("(11) 98765-4321|SP|1500.5|0|casa,sobrado"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT length(motivo_perda) FROM crm_interessados WHERE id = ?"), {id}).toInt(), 120);
    // Reading back splits the comma-separated types into the same list, and a new record has equal
    // creation and update times.
    const Crm::Interessado lido = Crm::carregar(id);
    QCOMPARE(lido.tipos, i.tipos);
    QVERIFY(lido.criado_em.isValid());
    QCOMPARE(lido.criado_em, lido.atualizado_em);
    // An unknown id is not reported as an error: carregar returns a record whose id is 0, which
    // callers can test for.
    QCOMPARE(Crm::carregar(id + 999).id, 0);
    // Um registro novo gravado duas vezes são dois interessados
    QVERIFY(Crm::salvar(i) > id);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 2);
    // A stage code without a label comes back unchanged, so a list can still show something for
    // it.
    QCOMPARE(Crm::nomeDaEtapa(QStringLiteral("xyz")), QStringLiteral("xyz"));
    QCOMPARE(Crm::nomeDaEtapa(QStringLiteral("contato")), QStringLiteral("Em contato"));
}

// The date decides whether there is consent. With a date and no text, a standard sentence is
// stored; without a date, the text is dropped and the column stays NULL. An invalid QVariant in
// gravado stands for that NULL.
void TstCrm::consentimento_data()
{
    QTest::addColumn<bool>("comData");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QVariant>("gravado");
    QTest::newRow("data sem texto") << true << QString() << QVariant(QStringLiteral("Registrado à mão no tarvelo."));
    QTest::newRow("data com texto") << true << QStringLiteral("Pediu no balcão") << QVariant(QStringLiteral("Pediu no balcão"));
    QTest::newRow("sem data") << false << QStringLiteral("Pediu no balcão") << QVariant();
}

void TstCrm::consentimento()
{
    QFETCH(bool, comData);
    QFETCH(QString, texto);
    QFETCH(QVariant, gravado);
    Crm::Interessado i;
    i.nome = QStringLiteral("Bia");
    if (comData)
        i.consentimento_em = QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0));
    i.consentimento_texto = texto;
    const int id = Crm::salvar(i);
    QVERIFY(id > 0);
    const QVariant t = BancoTeste::valor(QStringLiteral("SELECT consentimento_texto FROM crm_interessados WHERE id = ?"), {id});
    // A NULL column can reach Qt as a variant that is valid but null, so the value read is tested
    // with isNull, while the expected one, built empty, is tested with isValid.
    QCOMPARE(t.isNull(), !gravado.isValid());
    if (gravado.isValid())
        QCOMPARE(t.toString(), gravado.toString());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT consentimento_em IS NULL FROM crm_interessados WHERE id = ?"), {id}).toBool(),
             !comData);
    if (comData)
        QCOMPARE(Crm::carregar(id).consentimento_em, i.consentimento_em);
}

// Saving a record whose id no longer exists must fail with 0 and a message. The final count of 0
// shows that salvar does not quietly insert it again.
void TstCrm::atualizarApagadoFalha()
{
    Crm::Interessado i;
    i.nome = QStringLiteral("Carla");
    i.id = novo(i.nome);
    QVERIFY(i.id > 0);
    // Outro computador apagou: a gravação não vale como feita
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM crm_interessados WHERE id = ?"), {i.id}));
    QString erro;
    QCOMPARE(Crm::salvar(i, &erro), 0);
    QCOMPARE(erro, QStringLiteral("Interessado não encontrado."));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 0);
}

// Covers the three arguments of Crm::listar: stage, search text, and the flag that leaves out
// finished stages. The times are rewritten by SQL because rows saved one after another would not
// have predictable differences.
void TstCrm::listarEtapasEOrdem()
{
    const int a = novo(QStringLiteral("A"), QStringLiteral("novo"));
    const int b = novo(QStringLiteral("B"), QStringLiteral("perdido"));
    const int c = novo(QStringLiteral("C"), QStringLiteral("fechado"));
    const int d = novo(QStringLiteral("D"), QStringLiteral("visita"));
    // Mesmo segundo: o id maior primeiro; o alterado depois sobe
    BancoTeste::exec(QStringLiteral("UPDATE crm_interessados SET atualizado_em = '2026-01-01 10:00:00'"));
    BancoTeste::exec(QStringLiteral("UPDATE crm_interessados SET atualizado_em = '2026-01-02 10:00:00' WHERE id = ?"), {a});
    auto ids = [](const QList<Crm::Interessado> &l) {
        QList<int> r;
        for (const auto &i : l)
            r << i.id;
        return r;
    };
    // The ids rise from a to d. Row a has the later date and comes first; the other three tie and
    // follow by descending id: d, c, b.
    QCOMPARE(ids(Crm::listar(QString(), QString(), false)), (QList<int>{a, d, c, b}));
    // With the flag on, 'perdido' and 'fechado' disappear, leaving a and d. Asking for a stage by
    // name overrides the flag, as the next check shows with 'perdido'. A search made of spaces
    // counts as no search.
    QCOMPARE(ids(Crm::listar(QString(), QString(), true)), (QList<int>{a, d}));
    QCOMPARE(ids(Crm::listar(QStringLiteral("perdido"), QString(), true)), (QList<int>{b}));
    QCOMPARE(ids(Crm::listar(QString(), QStringLiteral("   "), false)).size(), 4);
}

// Text is compared without accents, case or surplus spaces, and the digits of the search are also
// looked for in the phone. "(11) 98765" becomes 1198765, which starts 11987654321; "Rua 9" matches
// no name but its 9 is in that phone. A search without digits, such as "jose", must not match
// every phone.
void TstCrm::busca_data()
{
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QStringList>("achados");
    const QStringList jose = {QStringLiteral("José da Silva"), QStringLiteral("Mora no São José")};
    QTest::newRow("sem acento") << QStringLiteral("jose") << jose;
    QTest::newRow("caixa e brancos") << QStringLiteral("JOSÉ  ") << jose;
    QTest::newRow("celular com máscara") << QStringLiteral("(11) 98765") << QStringList{QStringLiteral("Com celular")};
    QTest::newRow("celular só dígitos") << QStringLiteral("98765") << QStringList{QStringLiteral("Com celular")};
    QTest::newRow("letras e dígito") << QStringLiteral("Rua 9") << QStringList{QStringLiteral("Com celular")};
    QTest::newRow("e-mail") << QStringLiteral("EXEMPLO.COM") << QStringList{QStringLiteral("Com e-mail")};
}

void TstCrm::busca()
{
    QFETCH(QString, busca);
    QFETCH(QStringList, achados);
    novo(QStringLiteral("José da Silva"));
    novo(QStringLiteral("Mora no São José"), QStringLiteral("novo"), QString(), QStringLiteral("Centro, São José"));
    novo(QStringLiteral("Com celular"), QStringLiteral("novo"), QStringLiteral("11987654321"));
    Crm::Interessado e;
    e.nome = QStringLiteral("Com e-mail");
    e.email = QStringLiteral("fulana@exemplo.com");
    QVERIFY(Crm::salvar(e) > 0);
    QStringList nomes;
    for (const auto &i : Crm::listar(QString(), busca, false))
        nomes << i.nome;
    // Both lists are sorted because this test is about which records are found; listarEtapasEOrdem
    // deals with the order.
    nomes.sort();
    achados.sort();
    QCOMPARE(nomes, achados);
}

// Derives the last contact and the next appointment from the history. The last contact is the
// newest entry already done; the next appointment is the nearest open one still ahead. The second
// person has no history and must get neither date, so values cannot leak between rows.
void TstCrm::ultimoContatoEProximo()
{
    const int id = novo(QStringLiteral("Dora"));
    const int outro = novo(QStringLiteral("Sem nada"));
    const QDateTime agora = QDateTime::currentDateTime();
    // Inserts by SQL because Crm::registrar stamps the time of the entry itself, and this test
    // needs entries with chosen times.
    auto atividade = [id](const QString &em, const QVariant &agendado, int feito) {
        static int n = 9000;
        BancoTeste::exec(QStringLiteral("INSERT INTO crm_atividades (id, id_interessado, em, tipo, agendado_para, feito) "
                                        "VALUES (?, ?, ?, 'nota', ?, ?)"),
                         {++n, id, em, agendado, feito});
    };
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    atividade(QStringLiteral("2026-01-05 10:00:00"), QVariant(), 1);
    atividade(QStringLiteral("2026-02-05 10:00:00"), QVariant(), 1);
    atividade(QStringLiteral("2026-03-05 10:00:00"), agora.addDays(-1).toString(fmt), 0); // passou: não é o próximo
    atividade(QStringLiteral("2026-03-05 10:00:00"), agora.addDays(3).toString(fmt), 0);
    atividade(QStringLiteral("2026-03-05 10:00:00"), agora.addDays(9).toString(fmt), 0);
    // The same expectations are checked without a search and with one. Both names contain "a", so
    // the search leaves the result at two rows.
    for (const QString &busca : {QString(), QStringLiteral("a")}) {
        const auto lista = Crm::listar(QString(), busca, false);
        QCOMPARE(lista.size(), 2);
        for (const auto &i : lista) {
            if (i.id == outro) {
                QVERIFY(!i.ultimo_contato.isValid());
                QVERIFY(!i.proximo_compromisso.isValid());
            } else {
                // The three March entries are later but still open, so they do not count as
                // contacts and 5 February stands.
                QCOMPARE(i.ultimo_contato, QDateTime(QDate(2026, 2, 5), QTime(10, 0)));
                // Compared as text to the second: agora carries milliseconds, which the inserted
                // format does not keep. Of the dates at -1, +3 and +9 days, the one at +3 is
                // expected.
                QCOMPARE(i.proximo_compromisso.toString(fmt), agora.addDays(3).toString(fmt));
            }
        }
    }
}

// Deleting a person must take that person's history along and leave the others alone. Three
// entries are registered, two of them for the person deleted, so one person and one entry remain.
void TstCrm::excluirLevaOHistorico()
{
    const int id = novo(QStringLiteral("Eva"));
    const int fica = novo(QStringLiteral("Fica"));
    for (int alvo : {id, id, fica}) {
        Crm::Atividade a;
        a.id_interessado = alvo;
        QVERIFY(Crm::registrar(a) > 0);
    }
    QString erro;
    QVERIFY2(Crm::excluir(id, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_atividades")), 1);
    // Uma exclusão que falha no meio deixa as duas tabelas como estavam
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER barra BEFORE DELETE ON crm_interessados BEGIN "
                                            "SELECT RAISE(ABORT, 'travado'); END")));
    // The trigger blocks deletion in crm_interessados alone. The count of crm_atividades below
    // then shows that the history is not lost when the person's own row cannot be deleted, and the
    // database's message has to reach the caller.
    QVERIFY(!Crm::excluir(fica, &erro));
    QVERIFY(erro.contains(QStringLiteral("travado")));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_atividades")), 1);
}

// Decides when an interested person is linked to someone already in pessoas. Person 77 has +55 11
// 98765-4321: "(11) 98765-4321" shares the last nine digits, 987654321, and links. "8765-4321" has
// eight and does not, though that number ends in them. The e-mail links by itself, whatever its
// case.
void TstCrm::virarPessoa_data()
{
    QTest::addColumn<QString>("celular");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("liga");
    QTest::newRow("mesmos 9 dígitos") << QStringLiteral("(11) 98765-4321") << QString() << true;
    QTest::newRow("8 dígitos não casa") << QStringLiteral("8765-4321") << QString() << false;
    QTest::newRow("e-mail em maiúsculas") << QStringLiteral("8765-4321") << QStringLiteral("ANA@EXEMPLO.COM") << true;
}

// Either links to person 77 or creates a new person, and in both cases records the id in the
// interested person's row. That stored id is what a repeated call must respect, or each click
// would add another person.
void TstCrm::virarPessoa()
{
    QFETCH(QString, celular);
    QFETCH(QString, email);
    QFETCH(bool, liga);
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, tipo_pessoa, celular, email) VALUES "
                                    "(77, 'Ana Existente', 'PF', '+55 11 98765-4321', 'ana@exemplo.com')"));
    Crm::Interessado i;
    i.nome = QStringLiteral("Ana Nova");
    i.celular = celular;
    i.email = email;
    const int id = Crm::salvar(i);
    QString erro;
    const int pessoa = Crm::virarPessoa(id, &erro);
    QVERIFY2(pessoa > 0, qPrintable(erro));
    QCOMPARE(pessoa == 77, liga);
    QCOMPARE(Crm::carregar(id).id_pessoa, pessoa);
    // De novo: a mesma pessoa, nenhuma a mais
    QCOMPARE(Crm::virarPessoa(id), pessoa);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), liga ? 1 : 2);
    if (!liga)
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || '|' || tipo_pessoa || '|' || observacoes FROM pessoas "
                                                  "WHERE id = ?"),
                                   {pessoa})
                     .toString(),
                 QStringLiteral("Ana Nova|PF|Veio do CRM (interessado)."));
}

// Levels build on one another: 1 views, 2 also changes, 3 also deletes. The pessoas level is
// chosen to separate the two modules: level 3 there does not help someone with 1 in crm, and level
// 2 in crm is not enough with 1 in pessoas.
void TstCrm::niveis_data()
{
    QTest::addColumn<int>("crm");
    QTest::addColumn<int>("pessoas");
    QTest::newRow("só ver") << 1 << 3;
    QTest::newRow("alterar") << 2 << 1;
    QTest::newRow("excluir") << 3 << 2;
}

// Tries each writing operation under one level and compares the outcome with the minimum it needs:
// 2 to save, register or mark, 3 to delete. virarPessoa touches two modules and needs 2 in both.
void TstCrm::niveis()
{
    QFETCH(int, crm);
    QFETCH(int, pessoas);
    // Gravados antes, por quem pode tudo
    const int id = novo(QStringLiteral("Gil"));
    Crm::Atividade a;
    a.id_interessado = id;
    const int atividade = Crm::registrar(a);
    QVERIFY(atividade > 0);
    // From here on the calls are subject to the user's levels. The records above had to exist
    // first, since level 1 could not create them.
    QVERIFY(entrarCom({{QStringLiteral("crm"), crm}, {QStringLiteral("pessoas"), pessoas}}));

    QString erro;
    Crm::Interessado i = Crm::carregar(id);
    QCOMPARE(Crm::salvar(i, &erro) > 0, crm >= 2);
    QCOMPARE(Crm::registrar(a, &erro) > 0, crm >= 2);
    QCOMPARE(Crm::marcarFeito(atividade, false, &erro), crm >= 2);
    if (crm < 2)
        QCOMPARE(erro, QStringLiteral("O seu usuário não pode alterar em Interessados. Fale com o administrador do tarvelo."));
    // Without clearing, the "só ver" row would still hold the refusal from marcarFeito, and the
    // check below would pass even if virarPessoa gave no message.
    erro.clear();
    QCOMPARE(Crm::virarPessoa(id, &erro) > 0, crm >= 2 && pessoas >= 2);
    QCOMPARE(erro.isEmpty(), crm >= 2 && pessoas >= 2);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), crm >= 2 && pessoas >= 2 ? 1 : 0);
    // The entry goes before the person: excluir removes the history as well, so in the opposite
    // order excluirAtividade would have nothing left to delete at level 3.
    QCOMPARE(Crm::excluirAtividade(atividade, &erro), crm >= 3);
    QCOMPARE(Crm::excluir(id, &erro), crm >= 3);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), crm >= 3 ? 0 : 1);
}

// Follows notes and a visit through the history, the agenda and the list. The visit is set seven
// days ahead of the current date, so it is still in the future whenever the test runs.
void TstCrm::historicoEAgenda()
{
    const int id = novo(QStringLiteral("Helena"));
    const QDateTime agora = QDateTime::currentDateTime();
    Crm::Atividade nota;
    nota.id_interessado = id;
    nota.descricao = QStringLiteral("  ligou  ");
    // This value is expected to be ignored: registrar stamps the current time. The check further
    // down finds the first note within 60 seconds of now, not a year back.
    nota.em = agora.addYears(-1);
    const int n1 = Crm::registrar(nota);
    const int n2 = Crm::registrar(nota);
    Crm::Atividade visita;
    visita.id_interessado = id;
    visita.tipo = QStringLiteral("visita");
    visita.feito = false;
    visita.agendado_para = QDateTime(agora.date().addDays(7), QTime(10, 0));
    const int v = Crm::registrar(visita);
    QVERIFY(n1 > 0 && n2 > n1 && v > n2);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao FROM crm_atividades WHERE id = ?"), {n1}).toString(),
             QStringLiteral("ligou"));
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT agendado_para IS NULL FROM crm_atividades WHERE id = ?"), {n1}).toBool());
    QVERIFY(qAbs(Crm::atividades(id).last().em.secsTo(agora)) < 60);
    QList<int> ordem;
    for (const auto &a : Crm::atividades(id))
        ordem << a.id;
    // Newest first. The three entries may be registered within the same second, and then the
    // higher id comes first.
    QCOMPARE(ordem, (QList<int>{v, n2, n1}));

    // A agenda: os dois extremos inclusive, só em aberto, só de interessado que existe
    const QDateTime de(agora.date().addDays(7), QTime(0, 0, 0));
    // The visit is at 10:00:00, so a range ending at that instant includes it and one ending a
    // second earlier does not.
    QCOMPARE(Crm::agenda(de, QDateTime(agora.date().addDays(7), QTime(10, 0, 0))).size(), 1);
    QCOMPARE(Crm::agenda(de, QDateTime(agora.date().addDays(7), QTime(9, 59, 59))).size(), 0);
    // registrar accepts an entry for a person who does not exist, so it is the agenda that has to
    // leave it out. The copy has the same time as the visit, yet the size stays 1.
    Crm::Atividade orfa = visita;
    orfa.id_interessado = 424242;
    QVERIFY(Crm::registrar(orfa) > 0);
    const auto agenda = Crm::agenda(de, de.addDays(1));
    QCOMPARE(agenda.size(), 1);
    QCOMPARE(agenda.first().nome, QStringLiteral("Helena"));
    QCOMPARE(agenda.first().agendado_para, visita.agendado_para);
    // The visit's time is still ahead, so its absence from the agenda, and later from
    // proximo_compromisso, comes from its being marked done and not from its date.
    QVERIFY(Crm::marcarFeito(v, true));
    QVERIFY(Crm::agenda(de, de.addDays(1)).isEmpty());
    // Feita, a visita vale como último contato pela hora em que foi registrada
    const auto listado = Crm::listar(QString(), QStringLiteral("Helena"), false);
    QCOMPARE(listado.size(), 1);
    QVERIFY(!listado.first().proximo_compromisso.isValid());
    QVERIFY(qAbs(listado.first().ultimo_contato.secsTo(agora)) < 60);
    QString erro;
    // An unknown id is a failure with a message, not a silent success.
    QVERIFY(!Crm::marcarFeito(999999, true, &erro));
    QCOMPARE(erro, QStringLiteral("Registro do histórico não encontrado."));
    QVERIFY(Crm::excluirAtividade(v));
    // The two notes remain. The entry for 424242 belongs to another id and does not appear in this
    // history.
    QCOMPARE(Crm::atividades(id).size(), 2);
    QCOMPARE(Crm::nomeDaAtividade(QStringLiteral("visita")), QStringLiteral("Visita"));
    QCOMPARE(Crm::nomeDaAtividade(QStringLiteral("abc")), QStringLiteral("abc"));
}

// Builds one property per rule and checks which are suggested, for which kind of deal and with how
// many points. One property can give two suggestions, one for rent and one for sale. City and
// neighbourhood match regardless of accents and case.
void TstCrm::combinam()
{
    const int livre = imovel(QStringLiteral("apartamento"), QStringLiteral("São José"), QStringLiteral("São Paulo"));
    anuncio(livre, QStringLiteral("publicado"), QStringLiteral("aluguel_venda"), 1500, 350000);
    const int semAnuncio = imovel(QStringLiteral("sobrado"), QStringLiteral("Centro"), QStringLiteral("Sao Paulo"));
    const int alugado = imovel(QStringLiteral("casa"), QStringLiteral("centro"), QStringLiteral("SÃO PAULO"));
    anuncio(alugado, QStringLiteral("pausado"), QStringLiteral("venda"), 0, 300000);
    alugar(alugado);
    const int soVenda = imovel(QStringLiteral("casa"), QStringLiteral("Centro"), QStringLiteral("São Paulo"));
    anuncio(soVenda, QStringLiteral("rascunho"), QStringLiteral("venda"), 0, 280000);
    // These two must stay out: a neighbourhood has to match as a whole, so "São José do Norte" is
    // not "sao jose", and Campinas is another city. The next one falls short with 1 bedroom.
    imovel(QStringLiteral("casa"), QStringLiteral("São José do Norte"), QStringLiteral("São Paulo"));
    imovel(QStringLiteral("casa"), QStringLiteral("Centro"), QStringLiteral("Campinas"));
    const int pequeno = imovel(QStringLiteral("casa"), QStringLiteral("Centro"), QStringLiteral("São Paulo"), 1, 0);
    Q_UNUSED(pequeno);

    Crm::Interessado i;
    i.nome = QStringLiteral("Ana Paula");
    i.negocio = QStringLiteral("ambos");
    i.cidade = QStringLiteral("SAO PAULO");
    // The blank items between the last commas must be ignored and not taken as a neighbourhood
    // that matches anything.
    i.bairros = QStringLiteral("sao jose, centro, ,");
    i.quartos = 2;
    // "sobrado" is not in the list, but it is accepted as a kind of "casa", without the point
    // given to a direct match.
    i.tipos = {QStringLiteral("casa"), QStringLiteral("apartamento")};
    i.valor_max = 1500;
    const auto lista = Crm::imoveisQueCombinam(i);
    QStringList vistos;
    for (const auto &s : lista)
        vistos << QStringLiteral("%1:%2:%3:%4").arg(s.id_imovel).arg(s.negocio).arg(s.valor).arg(s.pontos);
    // livre/aluguel 1500: publicado 2 + bairro 3 + até o máximo 2 + tipo 1 = 8; sem anúncio: bairro 3, tipo pela base 0;
    // venda acima de 1650 fica de fora
    QCOMPARE(vistos, (QStringList{QStringLiteral("%1:aluguel:1500:8").arg(livre), QStringLiteral("%1:aluguel:0:3").arg(semAnuncio)}));
    QCOMPARE(lista.first().url, QStringLiteral("https://vitrine.exemplo/%1").arg(livre));
    QCOMPARE(lista.first().tipo, QStringLiteral("Apartamento"));
    // A property with no listing is still suggested, for rent, with value 0 and no url. The price
    // limit does not exclude it, as there is no price to compare.
    QCOMPARE(lista.at(1).url, QString());

    // Sem teto: as vendas entram (o alugado dá venda, não aluguel; a só de venda não dá aluguel)
    i.valor_max = 0;
    vistos.clear();
    // Without a ceiling the 2 price points go: livre drops from 8 to 6 in rent and has 6 in sale.
    // The two houses get 3 for the neighbourhood and 1 for the type, nothing for a draft or paused
    // listing, and 280000 comes before 300000.
    for (const auto &s : Crm::imoveisQueCombinam(i))
        vistos << QStringLiteral("%1:%2:%3").arg(s.id_imovel).arg(s.negocio).arg(s.pontos);
    // Empate nos pontos: o mais barato primeiro
    QCOMPARE(vistos, (QStringList{QStringLiteral("%1:aluguel:6").arg(livre), QStringLiteral("%1:venda:6").arg(livre),
                                  QStringLiteral("%1:venda:4").arg(soVenda), QStringLiteral("%1:venda:4").arg(alugado),
                                  QStringLiteral("%1:aluguel:3").arg(semAnuncio)}));

    // "sobrado" casa direto (1 ponto); negócio desconhecido não dá nada
    i.tipos = {QStringLiteral("sobrado")};
    i.negocio = QStringLiteral("aluguel");
    const auto sobrado = Crm::imoveisQueCombinam(i);
    // livre is also for rent, but an apartment is not among the types asked for, so one suggestion
    // is left: 3 for the neighbourhood plus 1 for the type.
    QCOMPARE(sobrado.size(), 1);
    QCOMPARE(sobrado.first().pontos, 4);
    i.negocio = QStringLiteral("permuta");
    QVERIFY(Crm::imoveisQueCombinam(i).isEmpty());
}

// Price limits have a 10% margin, with its edge included, and 0 means no limit. With a ceiling of
// 1000, a price of 1000 earns 2 points, 1100 is accepted with none and 1100.01 is out. With a
// floor of 1000, 900 is still in and 899.99 is not.
void TstCrm::precoETolerancia_data()
{
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<double>("preco");
    QTest::addColumn<int>("pontos"); // -1 = fora
    QTest::newRow("teto + 10%") << 0.0 << 1000.0 << 1100.0 << 0;
    QTest::newRow("acima do teto + 10%") << 0.0 << 1000.0 << 1100.01 << -1;
    QTest::newRow("no teto") << 0.0 << 1000.0 << 1000.0 << 2;
    QTest::newRow("piso - 10%") << 1000.0 << 0.0 << 900.0 << 0;
    QTest::newRow("abaixo do piso - 10%") << 1000.0 << 0.0 << 899.99 << -1;
}

// The profile has just the price limits and the listing is a draft, so nothing else gives points
// and the score shows the effect of the price alone.
void TstCrm::precoETolerancia()
{
    QFETCH(double, minimo);
    QFETCH(double, maximo);
    QFETCH(double, preco);
    QFETCH(int, pontos);
    const int id = imovel(QStringLiteral("sala"), QStringLiteral("Centro"), QStringLiteral("Curitiba"));
    anuncio(id, QStringLiteral("rascunho"), QStringLiteral("aluguel"), preco, 0);
    Crm::Interessado i;
    i.valor_min = minimo;
    i.valor_max = maximo;
    const auto lista = Crm::imoveisQueCombinam(i);
    QCOMPARE(lista.size(), pontos < 0 ? 0 : 1);
    if (pontos >= 0)
        QCOMPARE(lista.first().pontos, pontos);
}

// Pins down the message and the link letter by letter. The greeting uses the first name, and parts
// without data are left out: the sale below has no neighbourhood or bedrooms, so its line goes
// straight from the type to the price.
void TstCrm::textoELink()
{
    Crm::Interessado i;
    i.nome = QStringLiteral("Ana Paula");
    Crm::Sugestao s;
    s.tipo = QStringLiteral("Apartamento");
    s.bairro = QStringLiteral("Centro");
    s.quartos = 2;
    s.valor = 1500;
    s.negocio = QStringLiteral("aluguel");
    QCOMPARE(Crm::textoDaSugestao(i, {s}),
             QStringLiteral("Olá, Ana! Separei imóveis que combinam com o que você procura:\n"
                            "• Apartamento no Centro, 2 quarto(s) — aluguel R$ 1.500,00\nQuer agendar uma visita?"));
    Crm::Sugestao venda;
    venda.tipo = QStringLiteral("Casa");
    venda.negocio = QStringLiteral("venda");
    venda.valor = 350000;
    venda.url = QStringLiteral("https://vitrine.exemplo/9");
    QCOMPARE(Crm::textoDaSugestao(i, {venda}).section(QLatin1Char('\n'), 1, 2),
             QStringLiteral("• Casa — R$ 350.000,00\n  https://vitrine.exemplo/9"));
    // With no suggestions the greeting and the closing question still come out, with no empty line
    // between them.
    QCOMPARE(Crm::textoDaSugestao(i, {}),
             QStringLiteral("Olá, Ana! Separei imóveis que combinam com o que você procura:\nQuer agendar uma visita?"));

    const QString base = Crm::enderecoDoWhatsApp();
    QVERIFY(base.startsWith(QLatin1String("https://")));
    // Mask characters are dropped and 55 is put before an 11-digit number. A number that already
    // has it does not get it twice, and one of eight digits is left without it. An empty phone
    // gives a link with no number. In the text, a space becomes %20 and a line break %0A.
    QCOMPARE(Crm::linkWhatsApp(QStringLiteral("(11) 98765-4321"), QStringLiteral("a b\nc")),
             base + QStringLiteral("5511987654321?text=a%20b%0Ac"));
    QCOMPARE(Crm::linkWhatsApp(QStringLiteral("+55 11 98765-4321"), QStringLiteral("x")), base + QStringLiteral("5511987654321?text=x"));
    QCOMPARE(Crm::linkWhatsApp(QStringLiteral("8765-4321"), QStringLiteral("x")), base + QStringLiteral("87654321?text=x"));
    QCOMPARE(Crm::linkWhatsApp(QString(), QStringLiteral("x")), base + QStringLiteral("?text=x"));
    // The environment variable replaces the base address at the time of the call. It belongs to
    // the whole process, so it is removed at the end to keep it from reaching the test that
    // follows.
    qputenv("TARVELO_WHATSAPP", "https://zap.exemplo/conversa/");
    QCOMPARE(Crm::linkWhatsApp(QStringLiteral("8765-4321"), QStringLiteral("x")),
             QStringLiteral("https://zap.exemplo/conversa/87654321?text=x"));
    qunsetenv("TARVELO_WHATSAPP");
}

// Sends a message full of reserved characters, accents, line breaks and an emoji through
// linkWhatsApp and has Python's URL parser decode it. What comes back must equal the original.
void TstCrm::linkDecodificadoPeloPython()
{
    const QString mensagem = QStringLiteral("Olá, Zé! Çà & 100%?=#+ ~._-\n• Casa — R$ 1.500,00\n  https://x.exemplo/a?b=c 😀");
    const QString link = Crm::linkWhatsApp(QStringLiteral("11 98765 4321"), mensagem);
    const QString texto = link.section(QStringLiteral("?text="), 1);
    // Só o que não é reservado fica como está; o resto é %XX maiúsculo
    for (const QChar c : texto)
        QVERIFY2(c.isLetterOrNumber() || QStringLiteral("-._~%").contains(c) , qPrintable(texto));
    // Looks for a lowercase hex digit inside an escape: "%c3" and "%Cc" would match, while "%20b"
    // does not, because there the b comes after a complete escape.
    QVERIFY(!texto.contains(QRegularExpression(QStringLiteral("%[0-9A-F]?[a-f]"))));
    QProcess py;
    // An unescaped # would end the query early and lose the rest of the message. A failed assert
    // or bytes that are not valid UTF-8 end the script with a non-zero exit code, checked below.
    // The output is written as bytes so that the system's locale does not affect it.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys, urllib.parse\n"
                                                    "u = urllib.parse.urlsplit(sys.stdin.read())\n"
                                                    "q = u.query\n"
                                                    "assert q.startswith('text=')\n"
                                                    "sys.stdout.buffer.write((u.path + '|' + urllib.parse.unquote(q[5:], errors='strict')).encode('utf-8'))\n")});
    QVERIFY2(py.waitForStarted(), "sem /usr/bin/python3");
    py.write(link.toUtf8());
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished(20000));
    QCOMPARE(py.exitCode(), 0);
    const QString volta = QString::fromUtf8(py.readAllStandardOutput());
    // The part before the first bar is the path, which must be the base path followed by the
    // number with 55 in front; everything after it is the decoded message.
    QCOMPARE(volta.section(QLatin1Char('|'), 0, 0), QUrl(Crm::enderecoDoWhatsApp()).path() + QStringLiteral("5511987654321"));
    QCOMPARE(volta.section(QLatin1Char('|'), 1), mensagem);
}

// Creates an application object without a graphical interface, so the tests run where there is no
// display. The include after it brings in the code moc generates, needed because a Q_OBJECT class
// is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstCrm)
#include "tst_crm.moc"
