/*
 * Runs the search for people who filled in the site's forms against a fake server and a test
 * database, then checks what was recorded, confirmed and told to the user. A typical test fills a
 * FakeCrm with entries, makes it the API with usarComoApi(), starts Crm::buscarDoSite through
 * buscarEEsperar() and compares the outcome with SQL counts, the stored mark and the requests the
 * server saw. The mark, kept in the setting crm_site_seq, ties the tests together: it is sent as
 * "depois", moves past entries already dealt with, and is what gets confirmed. Ordinary pages and
 * fields come first, followed by failures, repeats and odd sequence numbers.
 */
#include "suporte/BancoTeste.h"
#include "suporte/FakeCrm.h"
#include "suporte/Interacao.h"

#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "crm/Crm.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

// A busca dos interessados dos formulários do site, contra o servidor falso.
class TstCrmSite : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so every row starts
    // with its own database and no mark left over from the previous one. If the check on the
    // database fails here, the test function itself is not run.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        // The token source is a function, so a test can swap it: semToken() puts in one that
        // returns empty text. Here it returns "tok", which paginasEMarca() expects to see in the
        // authorization header.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        TokenNoCofre::esquecer();
    }
    void cleanup() { m_banco.reset(); }

    // Qt Test runs private slots in the order of this list, wherever their bodies stand. A slot
    // whose name ends in _data is not a test: it builds the rows for the slot of the same name,
    // which then runs once per row. A new test has to be declared here to run at all.
    void paginasEMarca();
    void entradasRepetidasESemId();
    void campos();
    void perfilDoAnuncio_data();
    void perfilDoAnuncio();
    void perfilComTiposErrados();
    void consentimento_data();
    void consentimento();
    void nota_data();
    void nota();
    void respostasRuins_data();
    void respostasRuins();
    void falhaNaTerceiraPagina();
    void marcaQueNaoENumero();
    void umaBuscaPorVez();
    void semToken();
    void entradaQueNaoGrava_data();
    void entradaQueNaoGrava();
    void primeiraEntradaQueNaoGrava();
    void maisSemAndarAMarca();
    void marcaDe64Bits();
    void entradaSemNome();
    void entradaQueVoltaEntraUmaVez_data();
    void entradaQueVoltaEntraUmaVez();
    void confirmaONumeroExato_data();
    void confirmaONumeroExato();
    void entradaSemNumeroDecididaUmaVez_data();
    void entradaSemNumeroDecididaUmaVez();
    void confirmacaoQueFalha_data();
    void confirmacaoQueFalha();

private:
    // What the callback of a search reported. The starting values tell "never called" from a real
    // answer: novos is -1 until the callback comes, while a search that finds nothing gives 0.
    // vezes counts the calls, so that a callback arriving twice can be noticed.
    struct Fim
    {
        bool chegou = false;
        bool ok = false;
        int novos = -1;
        QString mensagem;
        int vezes = 0;
    };
    // Starts a search and returns without waiting. The callback writes through the pointer, so the
    // Fim must stay alive until the callback has come. The tests for a second search and for the
    // missing token use it directly, because they look at the result before any waiting.
    static void buscar(Fim *f)
    {
        Crm::buscarDoSite([f](bool ok, int novos, const QString &mensagem) {
            f->chegou = true;
            f->ok = ok;
            f->novos = novos;
            f->mensagem = mensagem;
            ++f->vezes;
        });
    }
    // Starts a search and waits until its callback has set chegou. QVERIFY cannot be used here,
    // since it returns without a value and this function returns a Fim. A search that does not
    // finish in time therefore only warns, and the caller sees ok false and novos -1.
    static Fim buscarEEsperar()
    {
        Fim f;
        buscar(&f);
        if (!Interacao::esperar([&f] { return f.chegou; }, 15000))
            qWarning() << "a busca não terminou";
        return f;
    }
    // A minimal entry with id, name and phone. It carries no "seq": the fake server numbers such
    // entries itself, following on from the last one, so the first is 1, and one added after seq
    // 40 becomes 41. Tests that need a certain number insert "seq" themselves.
    static QJsonObject entrada(const QString &id, const QString &nome = QStringLiteral("Fulana"))
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}, {QStringLiteral("celular"), QStringLiteral("11 90000-0000")}};
    }
    // The stored mark as text, "0" when none was saved. It is compared as text because a test may
    // store something that is not a number, such as "abc".
    static QString marca() { return CfgApp::valor(QStringLiteral("crm_site_seq"), QStringLiteral("0")); }

    std::unique_ptr<BancoTeste> m_banco;
};

void TstCrmSite::paginasEMarca()
{
    FakeCrm site;
    site.usarComoApi();
    // With 100 entries to a page, 230 make two full pages and one of 30. The requests should
    // therefore ask for what comes after 0, 100 and 200, and the confirmations should carry the
    // last number of each page: 100, 200 and 230.
    for (int i = 1; i <= 230; ++i)
        site.acrescentar(entrada(QStringLiteral("s%1").arg(i)));
    const Fim f = buscarEEsperar();
    QVERIFY(f.ok);
    QCOMPARE(f.novos, 230);
    QCOMPARE(f.mensagem, QStringLiteral("230 interessado(s) novo(s) do site."));
    QCOMPARE(site.depois(), (QStringList{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("200")}));
    QCOMPARE(site.confirmacoes(), (QList<qint64>{100, 200, 230}));
    QCOMPARE(site.autorizacoes().first(), QByteArrayLiteral("Bearer tok"));
    QCOMPARE(marca(), QStringLiteral("230"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE origem = 'site' AND etapa = 'novo'")), 230);
    // Each person comes in with one note, already marked as done, so this count has to equal the
    // count of people.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_atividades WHERE tipo = 'nota' AND feito = 1")), 230);

    // De novo: nada novo, a mesma marca pedida e confirmada
    const Fim outra = buscarEEsperar();
    QVERIFY(outra.ok);
    QCOMPARE(outra.novos, 0);
    QCOMPARE(outra.mensagem, QStringLiteral("Nenhum interessado novo do site."));
    QCOMPARE(site.depois().last(), QStringLiteral("230"));
    // A search that brings nothing still confirms the current mark, so the server hears 230 a
    // second time.
    QCOMPARE(site.confirmacoes().last(), 230);

    // Um só: a mensagem no singular da conta
    site.acrescentar(entrada(QStringLiteral("s231")));
    QCOMPARE(buscarEEsperar().mensagem, QStringLiteral("1 interessado(s) novo(s) do site."));
}

// Six entries arrive and two are recorded: the first "a1" and the one numbered 12345678901. The
// second "a1" and 77 are repeats, and the last two have no usable id. With the person saved
// beforehand the table ends with 3 rows.
void TstCrmSite::entradasRepetidasESemId()
{
    FakeCrm site;
    site.usarComoApi();
    // Saved by hand with the text "77" as server id, so that the entry whose id is the number 77
    // has something to match. It fails to match if ids are compared before being turned into the
    // same kind of text.
    Crm::Interessado ja;
    ja.nome = QStringLiteral("Já veio");
    ja.id_servidor = QStringLiteral("77");
    QVERIFY(Crm::salvar(ja) > 0);
    site.acrescentar(entrada(QStringLiteral("a1")));
    site.acrescentar(entrada(QStringLiteral("a1"), QStringLiteral("Repetida")));
    QJsonObject numero = entrada(QString());
    numero.insert(QStringLiteral("id"), 77); // número: "77", já importado
    site.acrescentar(numero);
    QJsonObject decimal = entrada(QString());
    // Too large for 32 bits, and long enough that the default text form of a double would be
    // 1.23457e+10. The id has to be stored with its digits written out, as the query below checks.
    decimal.insert(QStringLiteral("id"), 12345678901.0);
    site.acrescentar(decimal);
    QJsonObject semId = entrada(QString());
    semId.remove(QStringLiteral("id"));
    // The jump to 40 makes the next entry 41. Both lack an id and are not recorded, yet the mark
    // must end at 41: an entry that is passed over still counts as dealt with, otherwise it would
    // come back in every search.
    semId.insert(QStringLiteral("seq"), 40);
    site.acrescentar(semId);
    QJsonObject nulo = entrada(QString());
    nulo.insert(QStringLiteral("id"), QJsonValue::Null);
    site.acrescentar(nulo);
    const Fim f = buscarEEsperar();
    QVERIFY(f.ok);
    QCOMPARE(f.novos, 2);
    QCOMPARE(marca(), QStringLiteral("41"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'a1'")), 1);
    // When an id appears twice, the first one to arrive is kept, and the later one does not
    // overwrite its name.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM crm_interessados WHERE id_servidor = 'a1'")).toString(),
             QStringLiteral("Fulana"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = '12345678901'")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 3);
}

// Sends one entry with many fields filled in and one nearly bare, then checks how each value is
// read. Text and numbers are mixed on purpose: the property id "12" becomes 12, and the minimum
// value "1500.75" becomes 1500.75.
void TstCrmSite::campos()
{
    FakeCrm site;
    site.usarComoApi();
    // The tags in the name must be stored exactly as they came, neither removed nor escaped, so
    // whoever shows the name has to treat it as plain text.
    QJsonObject e = entrada(QStringLiteral("c1"), QStringLiteral("Carla <b>Souza</b>"));
    e.insert(QStringLiteral("email"), QStringLiteral("carla@exemplo.com"));
    e.insert(QStringLiteral("contato_preferido"), QString());
    e.insert(QStringLiteral("id_imovel"), QStringLiteral("12"));
    e.insert(QStringLiteral("perfil"),
             QJsonObject{{QStringLiteral("negocio"), QStringLiteral("ambos")},
                         {QStringLiteral("tipos"), QJsonArray{QStringLiteral("casa"), 3, QStringLiteral("sobrado")}},
                         {QStringLiteral("cidade"), QStringLiteral("Campinas")},
                         {QStringLiteral("uf"), QStringLiteral("sp")},
                         {QStringLiteral("bairros"), QJsonArray{QStringLiteral("Centro"), QStringLiteral("Cambuí")}},
                         {QStringLiteral("valor_min"), QStringLiteral("1500.75")},
                         {QStringLiteral("valor_max"), 3000},
                         {QStringLiteral("quartos"), 2},
                         {QStringLiteral("vagas"), 1.5}});
    site.acrescentar(e);
    QJsonObject sem = entrada(QStringLiteral("c2"));
    // A preferred contact that is not text falls back to "whatsapp". The other entry sends empty
    // text, which is a valid answer and stays empty.
    sem.insert(QStringLiteral("contato_preferido"), 5);
    site.acrescentar(sem);
    QVERIFY(buscarEEsperar().ok);
    const auto lista = Crm::listar(QString(), QString(), false);
    QCOMPARE(lista.size(), 2);
    // The order in which listar() returns the two is not assumed. Each is picked by its server id.
    const Crm::Interessado c = lista.at(0).id_servidor == QLatin1String("c1") ? lista.at(0) : lista.at(1);
    const Crm::Interessado s = lista.at(0).id_servidor == QLatin1String("c1") ? lista.at(1) : lista.at(0);
    QCOMPARE(c.nome, QStringLiteral("Carla <b>Souza</b>"));
    QCOMPARE(c.email, QStringLiteral("carla@exemplo.com"));
    QCOMPARE(c.contato_preferido, QString());
    QCOMPARE(s.contato_preferido, QStringLiteral("whatsapp"));
    QCOMPARE(c.origem, QStringLiteral("site"));
    QCOMPARE(c.etapa, QStringLiteral("novo"));
    QCOMPARE(c.id_imovel_interesse, 12);
    QCOMPARE(c.negocio, QStringLiteral("aluguel"));
    // The 3 in the middle of the list is not text and is dropped, while the types on both sides of
    // it are kept.
    QCOMPARE(c.tipos, (QStringList{QStringLiteral("casa"), QStringLiteral("sobrado")}));
    QCOMPARE(c.cidade, QStringLiteral("Campinas"));
    QCOMPARE(c.uf, QStringLiteral("SP"));
    QCOMPARE(c.bairros, QStringLiteral("Centro, Cambuí"));
    QCOMPARE(c.valor_min, 1500.75);
    QCOMPARE(c.valor_max, 3000.0);
    QCOMPARE(c.quartos, 2);
    // 1.5 is not a whole number, so it becomes 0 and is not rounded to 1 or 2.
    QCOMPARE(c.vagas, 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_imovel FROM crm_atividades WHERE id_interessado = ?"), {c.id}).toInt(), 12);
}

// Rows where the entry brings no usable profile: none at all, an empty object, and plain text in
// place of an object. In each case the profile has to be built from the advertised property
// instead, with "aluguel_venda" turning into "ambos".
void TstCrmSite::perfilDoAnuncio_data()
{
    QTest::addColumn<QString>("negocioDoAnuncio");
    QTest::addColumn<QJsonValue>("perfil");
    QTest::addColumn<QString>("negocio");
    QTest::newRow("aluguel e venda") << QStringLiteral("aluguel_venda") << QJsonValue() << QStringLiteral("ambos");
    QTest::newRow("venda, perfil vazio") << QStringLiteral("venda") << QJsonValue(QJsonObject()) << QStringLiteral("venda");
    QTest::newRow("aluguel, perfil que não é objeto") << QStringLiteral("aluguel") << QJsonValue(QStringLiteral("x"))
                                                      << QStringLiteral("aluguel");
}

void TstCrmSite::perfilDoAnuncio()
{
    QFETCH(QString, negocioDoAnuncio);
    QFETCH(QJsonValue, perfil);
    QFETCH(QString, negocio);
    // The property row supplies type, district, city and state, and the row in anuncios supplies
    // the kind of business. Both have to exist before the search, which looks them up through
    // id_imovel 7.
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, bairro, cidade, uf, ativo) VALUES "
                                    "(7, 'sobrado', 'Centro', 'Campinas', 'SP', 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, negocio) VALUES (7, ?)"), {negocioDoAnuncio});
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QStringLiteral("p1"));
    e.insert(QStringLiteral("id_imovel"), 7);
    // A default QJsonValue() is null, and here it means that the "perfil" key is left out of the
    // entry. The empty object and the text "x" are sent as they are.
    if (!perfil.isUndefined() && !perfil.isNull())
        e.insert(QStringLiteral("perfil"), perfil);
    site.acrescentar(e);
    QVERIFY(buscarEEsperar().ok);
    const Crm::Interessado i = Crm::listar(QString(), QString(), false).value(0);
    QCOMPARE(i.negocio, negocio);
    QCOMPARE(i.tipos, QStringList{QStringLiteral("sobrado")});
    QCOMPARE(i.bairros, QStringLiteral("Centro"));
    QCOMPARE(i.cidade, QStringLiteral("Campinas"));
    QCOMPARE(i.uf, QStringLiteral("SP"));
    QCOMPARE(i.valor_max, 0.0);
}

// A value of the wrong type must not stop the entry from coming in. It is recorded with that field
// at its default: empty text, an empty list, 0, or "aluguel" for the kind of business.
void TstCrmSite::perfilComTiposErrados()
{
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QStringLiteral("t1"));
    // Some of these differ only slightly from values accepted in campos(). "1.500,00" cannot be
    // read as a number and gives 0, where "1500.75" was read. The room count "3" as text gives 0,
    // where the number 2 was kept. A single type given as text, not as a list, gives no types.
    e.insert(QStringLiteral("perfil"), QJsonObject{{QStringLiteral("negocio"), 3},
                                                   {QStringLiteral("tipos"), QStringLiteral("casa")},
                                                   {QStringLiteral("cidade"), 12},
                                                   {QStringLiteral("bairros"), QJsonObject()},
                                                   {QStringLiteral("valor_min"), QStringLiteral("1.500,00")},
                                                   {QStringLiteral("valor_max"), QJsonArray{1}},
                                                   {QStringLiteral("quartos"), QStringLiteral("3")}});
    e.insert(QStringLiteral("id_imovel"), QStringLiteral("sete"));
    site.acrescentar(e);
    QVERIFY(buscarEEsperar().ok);
    const Crm::Interessado i = Crm::listar(QString(), QString(), false).value(0);
    QCOMPARE(i.id_servidor, QStringLiteral("t1"));
    QCOMPARE(i.negocio, QStringLiteral("aluguel"));
    QVERIFY(i.tipos.isEmpty());
    QCOMPARE(i.cidade, QString());
    QCOMPARE(i.bairros, QString());
    QCOMPARE(i.valor_min, 0.0);
    QCOMPARE(i.valor_max, 0.0);
    QCOMPARE(i.quartos, 0);
    QCOMPARE(i.id_imovel_interesse, 0);
}

// The three readable dates fall in the same second. 12:30:15 UTC is also 09:30:15 at three hours
// behind, so the offset has to be applied and not ignored. Expected values go through
// toLocalTime(), which keeps the rows valid in whatever time zone the test runs.
void TstCrmSite::consentimento_data()
{
    QTest::addColumn<QJsonValue>("em");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDateTime>("gravada");
    QTest::addColumn<QString>("textoGravado");
    const QDateTime utc(QDate(2026, 3, 4), QTime(12, 30, 15), Qt::UTC);
    QTest::newRow("com fração e Z") << QJsonValue(QStringLiteral("2026-03-04T12:30:15.250Z")) << QString()
                                    << utc.addMSecs(250).toLocalTime() << QStringLiteral("Pelo formulário do site.");
    QTest::newRow("com deslocamento") << QJsonValue(QStringLiteral("2026-03-04T09:30:15-03:00")) << QStringLiteral("Aceito")
                                      << utc.toLocalTime() << QStringLiteral("Aceito");
    // Consent text made only of spaces counts as missing and gets the default sentence, just like
    // empty text.
    QTest::newRow("sem fração") << QJsonValue(QStringLiteral("2026-03-04T12:30:15Z")) << QStringLiteral("  ")
                                << utc.toLocalTime() << QStringLiteral("Pelo formulário do site.");
    // Without a readable date there is no consent to record, so the text is left empty as well,
    // even though "Aceito" was sent. The same holds when the date is a number and not text.
    QTest::newRow("ilegível") << QJsonValue(QStringLiteral("04/03/2026")) << QStringLiteral("Aceito") << QDateTime() << QString();
    QTest::newRow("número") << QJsonValue(1741091415) << QStringLiteral("Aceito") << QDateTime() << QString();
}

void TstCrmSite::consentimento()
{
    QFETCH(QJsonValue, em);
    QFETCH(QString, texto);
    QFETCH(QDateTime, gravada);
    QFETCH(QString, textoGravado);
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QStringLiteral("k1"));
    e.insert(QStringLiteral("consentimento_em"), em);
    e.insert(QStringLiteral("consentimento_texto"), texto);
    site.acrescentar(e);
    QVERIFY(buscarEEsperar().ok);
    const Crm::Interessado i = Crm::listar(QString(), QString(), false).value(0);
    // O banco guarda até o segundo
    QCOMPARE(i.consentimento_em.isValid(), gravada.isValid());
    if (gravada.isValid()) {
        // The seconds show that it is the same instant, and the formatted text shows that it is
        // expressed in local time. A date left in UTC would pass the first check and fail the
        // second on a machine in another zone. The 250 ms of the first row are lost in both forms.
        QCOMPARE(i.consentimento_em.toSecsSinceEpoch(), gravada.toSecsSinceEpoch());
        QCOMPARE(i.consentimento_em.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 gravada.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QCOMPARE(i.consentimento_texto, textoGravado);
}

// The note has a fixed opening chosen by "tipo", then the advert code if there is one, then the
// message on a line of its own. With no "tipo" it reads as interest, and a message that is not
// text, such as 5, leaves out the message line.
void TstCrmSite::nota_data()
{
    QTest::addColumn<QJsonObject>("campos");
    QTest::addColumn<QString>("nota");
    QTest::newRow("procura com mensagem") << QJsonObject{{QStringLiteral("tipo"), QStringLiteral("procura")},
                                                         {QStringLiteral("mensagem"), QStringLiteral("Quero 2 quartos")}}
                                          << QStringLiteral("Pelo site: \"Procuro um imóvel\".\nMensagem: Quero 2 quartos");
    QTest::newRow("interesse com código") << QJsonObject{{QStringLiteral("tipo"), QStringLiteral("interesse")},
                                                         {QStringLiteral("codigo_anuncio"), QStringLiteral("AP-12")}}
                                          << QStringLiteral("Pelo site: \"Tenho interesse\" no AP-12.");
    QTest::newRow("sem tipo nem código") << QJsonObject{{QStringLiteral("mensagem"), 5}}
                                         << QStringLiteral("Pelo site: \"Tenho interesse\".");
}

void TstCrmSite::nota()
{
    QFETCH(QJsonObject, campos);
    QFETCH(QString, nota);
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QStringLiteral("n1"));
    for (auto it = campos.begin(); it != campos.end(); ++it)
        e.insert(it.key(), it.value());
    site.acrescentar(e);
    QVERIFY(buscarEEsperar().ok);
    // No WHERE is needed: the database is new for each row and the single entry makes a single
    // activity.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT descricao FROM crm_atividades")).toString(), nota);
}

// Each row is one answer from the server, raw when "bruto" has content and JSON otherwise. The
// mark starts at 5 in the test, so the last column shows whether the answer moved it. An empty
// expected message means that only the beginning of the text is checked.
void TstCrmSite::respostasRuins_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bruto");
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("marca");
    // A 200 whose body is not JSON is taken as a page with no entries, not as an error, and the
    // mark stays where it was.
    QTest::newRow("sem JSON") << 200 << QByteArrayLiteral("<html>oi</html>") << QJsonObject() << true
                              << QStringLiteral("Nenhum interessado novo do site.") << QStringLiteral("5");
    // The page's own "ultima_seq" can move the mark without any entry, here from 5 to 9. The next
    // row shows the limit: with 2, below the mark, it stays at 5.
    QTest::newRow("sem interessados") << 200 << QByteArray() << QJsonObject{{QStringLiteral("ultima_seq"), 9}} << true
                                      << QStringLiteral("Nenhum interessado novo do site.") << QStringLiteral("9");
    QTest::newRow("ultima_seq abaixo da marca") << 200 << QByteArray()
                                                << QJsonObject{{QStringLiteral("interessados"), QJsonArray()},
                                                               {QStringLiteral("ultima_seq"), 2}}
                                                << true << QStringLiteral("Nenhum interessado novo do site.") << QStringLiteral("5");
    QTest::newRow("404") << 404 << QByteArray() << QJsonObject() << false
                         << QStringLiteral("O servidor ainda não tem os interessados do site.") << QStringLiteral("5");
    QTest::newRow("500 com erro") << 500 << QByteArray() << QJsonObject{{QStringLiteral("erro"), QStringLiteral("caiu")}} << false
                                  << QStringLiteral("O servidor respondeu 500 (caiu).") << QStringLiteral("5");
    QTest::newRow("403 com erro que não é texto")
        << 403 << QByteArray() << QJsonObject{{QStringLiteral("erro"), 3}} << false << QString() << QStringLiteral("5");
}

void TstCrmSite::respostasRuins()
{
    QFETCH(int, status);
    QFETCH(QByteArray, bruto);
    QFETCH(QJsonObject, json);
    QFETCH(bool, ok);
    QFETCH(QString, mensagem);
    QFETCH(QString, marca);
    CfgApp::salvar(QStringLiteral("crm_site_seq"), QStringLiteral("5"));
    FakeCrm site;
    site.usarComoApi();
    site.roteiro(bruto.isEmpty() ? FakeCrm::json(status, json) : FakeCrm::bruta(status, bruto));
    const Fim f = buscarEEsperar();
    QCOMPARE(f.ok, ok);
    QCOMPARE(f.novos, 0);
    if (mensagem.isEmpty())
        QVERIFY2(f.mensagem.startsWith(QStringLiteral("O servidor respondeu 403 (")), qPrintable(f.mensagem));
    else
        QCOMPARE(f.mensagem, mensagem);
    // The class name is needed because the local variable created by QFETCH has the same name and
    // hides the function.
    QCOMPARE(TstCrmSite::marca(), marca);
    // Any answer taken as a page leads to one confirmation, even an empty page. After an error
    // status nothing may be confirmed.
    QCOMPARE(site.confirmacoes().size(), ok ? 1 : 0);
}

void TstCrmSite::falhaNaTerceiraPagina()
{
    FakeCrm site;
    site.usarComoApi();
    for (int i = 1; i <= 205; ++i)
        site.acrescentar(entrada(QStringLiteral("f%1").arg(i)));
    // As duas primeiras páginas como o servidor dá; a terceira quebra
    int paginas = 0;
    // Called for each page the server gives. The 503 is scheduled while the second page is being
    // prepared, so it falls on the request for the third. The confirmation of 200 still goes
    // through, as the list below shows.
    site.ajustarPagina = [&paginas, &site](QJsonObject &) {
        if (++paginas == 2)
            site.roteiro(FakeCrm::falha(503, QStringLiteral("manutencao")));
    };
    const Fim f = buscarEEsperar();
    QVERIFY(!f.ok);
    // A failure halfway does not undo the earlier pages. The 200 people stay, the mark is 200, and
    // the next search only has to bring the remaining 5.
    QCOMPARE(f.novos, 200);
    QCOMPARE(f.mensagem, QStringLiteral("O servidor respondeu 503 (manutencao)."));
    QCOMPARE(marca(), QStringLiteral("200"));
    QCOMPARE(site.confirmacoes(), (QList<qint64>{100, 200}));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 200);
}

void TstCrmSite::marcaQueNaoENumero()
{
    CfgApp::salvar(QStringLiteral("crm_site_seq"), QStringLiteral("abc"));
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar(entrada(QStringLiteral("m1")));
    site.acrescentar(entrada(QStringLiteral("m2")));
    // Puts the page's "ultima_seq" below the number of its last entry. The mark must still reach
    // 2, taken from the entries themselves. If only "ultima_seq" were used it would stop at 1, and
    // the second entry would be asked for again.
    site.ajustarPagina = [](QJsonObject &p) { p.insert(QStringLiteral("ultima_seq"), 1); };
    const Fim f = buscarEEsperar();
    QVERIFY(f.ok);
    // The stored text is sent to the server unchanged, even when it is not a number.
    QCOMPARE(site.depois().first(), QStringLiteral("abc"));
    QCOMPARE(marca(), QStringLiteral("2"));
}

void TstCrmSite::umaBuscaPorVez()
{
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar(entrada(QStringLiteral("u1")));
    // Keeps the first search open while the second is asked for.
    site.api().atrasar(300);
    Fim primeira, segunda;
    buscar(&primeira);
    buscar(&segunda);
    // Checked with no waiting in between: the refusal has to come from inside the call itself. The
    // later counts of 1 show that the refused call neither took over nor repeated the callback of
    // the first.
    QVERIFY(segunda.chegou);
    QVERIFY(!segunda.ok);
    QCOMPARE(segunda.novos, 0);
    QCOMPARE(segunda.mensagem, QStringLiteral("Já estou buscando."));
    QVERIFY(Interacao::esperar([&primeira] { return primeira.chegou; }, 15000));
    QVERIFY(primeira.ok);
    QCOMPARE(primeira.novos, 1);
    QCOMPARE(primeira.vezes, 1);
    QCOMPARE(segunda.vezes, 1);
}

void TstCrmSite::semToken()
{
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
    TokenNoCofre::esquecer();
    FakeCrm site;
    site.usarComoApi();
    Fim f;
    buscar(&f);
    // With no token the callback comes before buscarDoSite() returns, and no request reaches the
    // server.
    QVERIFY(f.chegou);
    QCOMPARE(f.mensagem, QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): os interessados do site não foram buscados. Ponha o token da API, "
                               "que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no servidor do tarvelo\")."));
    QVERIFY(site.api().pedidos().isEmpty());
    // Sem servidor nenhum: sem conexão
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
    TokenNoCofre::esquecer();
    // Points the search away from the fake server, to a local port where nobody is expected to
    // answer. The token is back by now, so the message has to be about the connection and not
    // about the missing token.
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    const Fim semConexao = buscarEEsperar();
    QCOMPARE(semConexao.mensagem, QStringLiteral("Sem conexão com o servidor do tarvelo."));
}

// Uma entrada que não fica gravada (o interessado ou a nota com a mensagem) para a busca nela: nada dela fica
// pela metade, a marca fica antes dela, só o que foi gravado é confirmado e o usuário sabe o que faltou.
// Sem o gatilho, a busca seguinte traz ela e as que vieram depois.
void TstCrmSite::entradaQueNaoGrava_data()
{
    QTest::addColumn<QString>("gatilho");
    QTest::newRow("o interessado") << "BEFORE INSERT ON crm_interessados WHEN NEW.nome = 'Quebra'";
    // Here the person has been accepted and only the note is refused. The test still expects a
    // single person in the table, so the person and the note have to be written together, and a
    // refused note must take its person with it.
    QTest::newRow("a nota") << "BEFORE INSERT ON crm_atividades WHEN NEW.descricao LIKE '%vazamento no banheiro%'";
}

void TstCrmSite::entradaQueNaoGrava()
{
    QFETCH(QString, gatilho);
    // RAISE(ABORT) makes the insert fail with the text 'disco cheio', which has to reach the
    // message shown to the user. The condition is put in with a single arg(), so the percent signs
    // of its LIKE are left alone.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar(entrada(QStringLiteral("e1")));
    QJsonObject quebra = entrada(QStringLiteral("e2"), QStringLiteral("Quebra"));
    quebra.insert(QStringLiteral("mensagem"), QStringLiteral("Vi o anúncio; tem vazamento no banheiro?"));
    site.acrescentar(quebra);
    site.acrescentar(entrada(QStringLiteral("e3")));
    const Fim f = buscarEEsperar();
    QVERIFY(f.chegou);
    QVERIFY(!f.ok);
    // Only e1 counts. The search stops at e2 and does not go on to e3: recording e3 would move the
    // mark to 3, and e2 would never be asked for again.
    QCOMPARE(f.novos, 1);
    QVERIFY2(f.mensagem.startsWith(QStringLiteral("1 interessado(s) novo(s) do site.\n\nNão consegui gravar neste computador um "
                                                  "interessado que veio do site:\n")),
             qPrintable(f.mensagem));
    QVERIFY2(f.mensagem.contains(QStringLiteral("disco cheio")), qPrintable(f.mensagem));
    QVERIFY(f.mensagem.endsWith(QStringLiteral("\n\nEle e os que vieram depois dele continuam no servidor e voltam na próxima busca.")));
    QCOMPARE(marca(), QStringLiteral("1"));
    QCOMPARE(site.confirmacoes(), QList<qint64>{1});
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_atividades")), 1);

    QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
    const Fim depois = buscarEEsperar();
    QVERIFY(depois.ok);
    QCOMPARE(depois.novos, 2);
    // The request after the failure starts from 1, the last number recorded, which is what brings
    // e2 and e3 back. e2 then arrives with its full note.
    QCOMPARE(site.depois().last(), QStringLiteral("1"));
    QCOMPARE(marca(), QStringLiteral("3"));
    QCOMPARE(site.confirmacoes().last(), 3);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT a.descricao FROM crm_atividades a JOIN crm_interessados i ON i.id = a.id_interessado "
                                              "WHERE i.id_servidor = 'e2'"))
                 .toString(),
             QStringLiteral("Pelo site: \"Tenho interesse\".\nMensagem: Vi o anúncio; tem vazamento no banheiro?"));
}

// A primeira entrada da página não grava: nada se confirma e a marca não anda, nem pelo "ultima_seq"
void TstCrmSite::primeiraEntradaQueNaoGrava()
{
    CfgApp::salvar(QStringLiteral("crm_site_seq"), QStringLiteral("4"));
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON crm_interessados BEGIN SELECT RAISE(ABORT, 'travado'); END")));
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QStringLiteral("p5"));
    e.insert(QStringLiteral("seq"), 5);
    site.acrescentar(e);
    // On a page recorded in full, 9 would become the new mark. Here entry 5 failed, and accepting
    // 9 would skip it for good, so the mark has to stay at 4.
    site.ajustarPagina = [](QJsonObject &p) { p.insert(QStringLiteral("ultima_seq"), 9); };
    const Fim f = buscarEEsperar();
    QVERIFY(!f.ok);
    QCOMPARE(f.novos, 0);
    // With nobody recorded the message starts directly with the failure. The line with the count
    // appears only when there is something to count.
    QVERIFY2(f.mensagem.startsWith(QStringLiteral("Não consegui gravar neste computador um interessado que veio do site:\n")),
             qPrintable(f.mensagem));
    QCOMPARE(marca(), QStringLiteral("4"));
    QVERIFY(site.confirmacoes().isEmpty());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 0);
}

// "mais" sem a marca andar não gira para sempre: a busca termina, e a seguinte começa
void TstCrmSite::maisSemAndarAMarca()
{
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar(entrada(QStringLiteral("m1")));
    site.acrescentar(entrada(QStringLiteral("m2")));
    // Every page claims that there is more. The first moves the mark from 0 to 2, so a second is
    // requested. That one brings nothing and leaves the mark at 2, and this is what ends the
    // search, giving the requests 0 and 2.
    site.ajustarPagina = [](QJsonObject &p) { p.insert(QStringLiteral("mais"), true); };
    const Fim f = buscarEEsperar();
    QVERIFY(f.chegou);
    QVERIFY(f.ok);
    QCOMPARE(f.novos, 2);
    QCOMPARE(f.mensagem, QStringLiteral("2 interessado(s) novo(s) do site."));
    QCOMPARE(site.depois(), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    QCOMPARE(marca(), QStringLiteral("2"));
    // Nada ficou preso em "Já estou buscando."
    const Fim outra = buscarEEsperar();
    QVERIFY(outra.ok);
    QCOMPARE(outra.mensagem, QStringLiteral("Nenhum interessado novo do site."));
    // Three requests in total: two from the first search and only one from this one, because its
    // first page already leaves the mark in place.
    QCOMPARE(site.depois().size(), 3);
}

// A marca acima de 2³¹ segue dali, sem voltar a 0
void TstCrmSite::marcaDe64Bits()
{
    CfgApp::salvar(QStringLiteral("crm_site_seq"), QStringLiteral("3000000000"));
    FakeCrm site;
    site.usarComoApi();
    QJsonObject velha = entrada(QStringLiteral("v1"));
    // One below the stored mark, so it is already dealt with and must not come in. The other entry
    // is one above it. Both numbers are beyond 2147483647, the largest 32-bit signed value, and
    // small enough for a double to hold exactly.
    velha.insert(QStringLiteral("seq"), 2999999999.0);
    site.acrescentar(velha);
    QJsonObject nova = entrada(QStringLiteral("n1"));
    nova.insert(QStringLiteral("seq"), 3000000001.0);
    site.acrescentar(nova);
    const Fim f = buscarEEsperar();
    QVERIFY(f.ok);
    QCOMPARE(f.novos, 1);
    QCOMPARE(site.depois().first(), QStringLiteral("3000000000"));
    QCOMPARE(marca(), QStringLiteral("3000000001"));
    QCOMPARE(site.confirmacoes(), QList<qint64>{3000000001LL});
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'v1'")), 0);
    // Uma página sem "ultima_seq" não faz a marca voltar
    site.ajustarPagina = [](QJsonObject &p) { p.remove(QStringLiteral("ultima_seq")); };
    const Fim nada = buscarEEsperar();
    QVERIFY(nada.ok);
    QCOMPARE(site.depois().last(), QStringLiteral("3000000001"));
    QCOMPARE(marca(), QStringLiteral("3000000001"));
    QCOMPARE(site.confirmacoes().last(), 3000000001LL);
}

// The class with Q_OBJECT is declared in this .cpp, so the code generated by moc has to be
// included here. The test bodies that follow still run, because Qt Test finds the slots by their
// declarations in the class.
QTEST_MAIN(TstCrmSite)
#include "tst_crmsite.moc"

// O que o site não mandou é texto vazio: o interessado sem nome entra (com o nome vazio), e os que vêm
// depois dele também; nada prende as buscas seguintes
void TstCrmSite::entradaSemNome()
{
    FakeCrm site;
    site.usarComoApi();
    site.acrescentar(QJsonObject{{QStringLiteral("seq"), 1}, {QStringLiteral("id"), QStringLiteral("a1")}});
    // Null and a number in fields that should be text. Like the missing fields of the first entry,
    // they must not reach the database as NULL.
    QJsonObject nulos{{QStringLiteral("id"), QStringLiteral("a2")}, {QStringLiteral("nome"), QJsonValue::Null},
                      {QStringLiteral("celular"), 11}, {QStringLiteral("email"), QJsonValue::Null}};
    site.acrescentar(nulos);
    site.acrescentar(entrada(QStringLiteral("a3"), QStringLiteral("Bia")));
    const Fim f = buscarEEsperar();
    QVERIFY2(f.ok, qPrintable(f.mensagem));
    QCOMPARE(f.novos, 3);
    QCOMPARE(f.mensagem, QStringLiteral("3 interessado(s) novo(s) do site."));
    QCOMPARE(marca(), QStringLiteral("3"));
    QCOMPARE(site.confirmacoes(), QList<qint64>{3});
    for (const char *id : {"a1", "a2"}) {
        const QVariant nome = BancoTeste::valor(QStringLiteral("SELECT nome FROM crm_interessados WHERE id_servidor = ?"),
                                                {QString::fromLatin1(id)});
        // Both checks are needed: a NULL also turns into empty text with toString(), so only
        // isNull() tells the two apart.
        QVERIFY(!nome.isNull());
        QCOMPARE(nome.toString(), QString());
    }
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE celular IS NULL OR email IS NULL")), 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM crm_interessados WHERE id_servidor = 'a3'")).toString(),
             QStringLiteral("Bia"));
    const Fim outra = buscarEEsperar();
    QVERIFY(outra.ok);
    QCOMPARE(outra.mensagem, QStringLiteral("Nenhum interessado novo do site."));
}

// A entrada que volta (o servidor ignorou "depois", ou a repete na página) entra uma vez só: nem o
// interessado que o usuário já apagou daqui volta por ela
void TstCrmSite::entradaQueVoltaEntraUmaVez_data()
{
    // When true, the row is deleted between the two searches. Looking for the id in the table is
    // then not enough to recognise the entry, and only its number, already behind the mark, shows
    // that it was dealt with.
    QTest::addColumn<bool>("apagado");
    QTest::newRow("ainda aqui") << false;
    QTest::newRow("apagado aqui") << true;
}

void TstCrmSite::entradaQueVoltaEntraUmaVez()
{
    QFETCH(bool, apagado);
    FakeCrm site;
    site.usarComoApi();
    const QJsonObject velha{{QStringLiteral("seq"), 1}, {QStringLiteral("id"), QStringLiteral("r1")},
                            {QStringLiteral("nome"), QStringLiteral("Rita")}};
    site.acrescentar(velha);
    QVERIFY(buscarEEsperar().ok);
    QCOMPARE(marca(), QStringLiteral("1"));
    if (apagado)
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM crm_interessados WHERE id_servidor = 'r1'")));
    site.acrescentar(entrada(QStringLiteral("r2"), QStringLiteral("Rui")));
    // Rebuilds the second page as r1, r2, r1, with r1 still carrying seq 1 while the mark is 1.
    // Only r2 may come in, and the trailing r1 must not pull the mark back from 2.
    site.ajustarPagina = [velha](QJsonObject &p) {
        QJsonArray lista = p.value(QStringLiteral("interessados")).toArray();
        lista.prepend(velha);
        lista.append(velha);
        p.insert(QStringLiteral("interessados"), lista);
    };
    const Fim f = buscarEEsperar();
    QVERIFY2(f.ok, qPrintable(f.mensagem));
    QCOMPARE(f.novos, 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'r1'")), apagado ? 0 : 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'r2'")), 1);
    QCOMPARE(marca(), QStringLiteral("2"));
}

// A confirmação vai com o número inteiro exato: passado por double, 9007199254740995 iria como
// 9007199254740996 e o servidor apagaria uma entrada que não foi lida. O id que é número fica como veio
void TstCrmSite::confirmaONumeroExato_data()
{
    QTest::addColumn<qint64>("seq");
    // The values are odd and above 2^53, so a double cannot hold them. The first would round down
    // to 9007199254740992 and leave the entry unconfirmed, while the second rounds up. The last is
    // near the top of the 64-bit range.
    QTest::newRow("2^53 + 1") << qint64(9007199254740993LL);
    QTest::newRow("2^53 + 3") << qint64(9007199254740995LL);
    QTest::newRow("2^62 + 1") << qint64(4611686018427387905LL);
}

void TstCrmSite::confirmaONumeroExato()
{
    QFETCH(qint64, seq);
    FakeCrm site;
    site.usarComoApi();
    QJsonObject e = entrada(QString());
    e.insert(QStringLiteral("id"), QJsonValue(seq));
    e.insert(QStringLiteral("seq"), QJsonValue(seq));
    site.acrescentar(e);
    const Fim f = buscarEEsperar();
    QVERIFY2(f.ok, qPrintable(f.mensagem));
    QCOMPARE(f.novos, 1);
    QCOMPARE(site.confirmacoes(), QList<qint64>{seq});
    // The raw bytes of the request are compared, not a parsed value, since parsing could round the
    // number and hide the difference. This also requires plain digits, with no exponent or
    // decimals.
    QByteArray corpo;
    for (const FakeWebApi::Pedido &p : site.api().pedidos())
        if (p.caminho == QLatin1String("/v1/interessados/confirmar"))
            corpo = p.corpo;
    QCOMPARE(corpo, QByteArray("{\"ate_seq\":") + QByteArray::number(seq) + '}');
    QCOMPARE(marca(), QString::number(seq));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = ?"), {QString::number(seq)}), 1);
}

void TstCrmSite::entradaSemNumeroDecididaUmaVez_data()
{
    QTest::addColumn<QJsonValue>("seq");
    QTest::newRow("seq 0") << QJsonValue(0);
    QTest::newRow("seq que não se lê") << QJsonValue(QStringLiteral("abc"));
    QTest::newRow("seq com casas") << QJsonValue(1.5);
    QTest::newRow("sem seq") << QJsonValue(QJsonValue::Undefined);
}

// A entrada sem número (0, ou um que não se lê) não fica atrás da marca, e o servidor a repete a cada busca: ela
// entra uma vez, e a que o usuário apagou não volta nas buscas seguintes
void TstCrmSite::entradaSemNumeroDecididaUmaVez()
{
    QFETCH(QJsonValue, seq);
    FakeCrm site;
    site.usarComoApi();
    QJsonObject semNumero = entrada(QStringLiteral("z1"), QStringLiteral("Zilda"));
    // An undefined value stands for an entry with no "seq" key at all, as opposed to one whose
    // value cannot be read.
    if (seq.isUndefined())
        semNumero.remove(QStringLiteral("seq"));
    else
        semNumero.insert(QStringLiteral("seq"), seq);
    // The entry is added to the finished page and not through acrescentar(), which would give a
    // number to an entry that has none. Because the function runs for each page, the entry comes
    // back in every search, whatever mark is sent.
    site.ajustarPagina = [semNumero](QJsonObject &p) {
        QJsonArray lista = p.value(QStringLiteral("interessados")).toArray();
        lista.append(semNumero);
        p.insert(QStringLiteral("interessados"), lista);
    };
    site.acrescentar(entrada(QStringLiteral("a1"), QStringLiteral("Ana")));
    const Fim f = buscarEEsperar();
    QVERIFY2(f.ok, qPrintable(f.mensagem));
    QCOMPARE(f.novos, 2);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'z1'")), 1);
    // Only the numbered entry takes part in the confirmation. The one without a number is recorded
    // but neither moves the mark nor changes what is confirmed.
    QCOMPARE(site.confirmacoes(), QList<qint64>{1});

    // Ainda aqui: não se repete; apagada aqui: não volta
    const Fim segunda = buscarEEsperar();
    QVERIFY(segunda.ok);
    QCOMPARE(segunda.novos, 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'z1'")), 1);
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM crm_interessados WHERE id_servidor = 'z1'")));
    // The row is gone and there is no number to compare with the mark, so the search must remember
    // this id somewhere other than in the person's row. The second round shows that the memory
    // lasts and is not used up by the first.
    for (int i = 0; i < 2; ++i) {
        const Fim depois = buscarEEsperar();
        QVERIFY(depois.ok);
        QCOMPARE(depois.novos, 0);
        QCOMPARE(depois.mensagem, QStringLiteral("Nenhum interessado novo do site."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados WHERE id_servidor = 'z1'")), 0);
    }
    QCOMPARE(site.confirmacoes().last(), 1);
}

void TstCrmSite::confirmacaoQueFalha_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("servidor quebrado") << 500 << QStringLiteral("O servidor respondeu 500 (quebrou).");
    // Status 0 is this test's own sign for a connection closed with no answer. The test then
    // installs a route that hangs up in place of one that returns a status.
    QTest::newRow("sem conexão") << 0 << QStringLiteral("Sem conexão com o servidor do tarvelo.");
}

// O que veio está gravado, mas o servidor não ficou sabendo: a busca não diz que deu tudo certo, e a entrada
// que ele manda de novo não se repete aqui
void TstCrmSite::confirmacaoQueFalha()
{
    QFETCH(int, status);
    QFETCH(QString, motivo);
    FakeCrm site;
    site.usarComoApi();
    for (int i = 1; i <= 3; ++i)
        site.acrescentar(entrada(QStringLiteral("c%1").arg(i)));
    // Only the confirmation route is replaced. The pages still come from the fake server, so the
    // three entries arrive and are recorded before anything fails.
    if (status == 0)
        site.api().rota("POST", QStringLiteral("/v1/interessados/confirmar"), [](const FakeWebApi::Pedido &) {
            FakeWebApi::Resposta nada;
            nada.fecharSemResponder = true;
            return nada;
        });
    else
        site.api().rota("POST", QStringLiteral("/v1/interessados/confirmar"), status,
                        QJsonObject{{QStringLiteral("erro"), QStringLiteral("quebrou")}});
    const Fim f = buscarEEsperar();
    QVERIFY(f.chegou);
    QVERIFY2(!f.ok, qPrintable(f.mensagem));
    QCOMPARE(f.novos, 3);
    // The message has to carry three things: how many came in, that the server was not told, and
    // the reason. The count comes first so the user knows that those people are already here.
    QVERIFY2(f.mensagem.startsWith(QStringLiteral("3 interessado(s) novo(s) do site.")), qPrintable(f.mensagem));
    QVERIFY2(f.mensagem.contains(QStringLiteral("o servidor não ficou sabendo")), qPrintable(f.mensagem));
    QVERIFY2(f.mensagem.contains(motivo), qPrintable(f.mensagem));
    // The mark moves when the entries are recorded, not when the server accepts the confirmation.
    QCOMPARE(marca(), QStringLiteral("3"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 3);

    // O servidor volta e manda as mesmas três: nenhuma entra de novo, e agora a confirmação vai
    site.api().limparRotas();
    // A second fake server on top of the same API, so the address used by the search does not
    // change. It starts with its own entries and an empty list of confirmations, which is why
    // exactly one, with 3, is expected below.
    FakeCrm deNovo(&site.api());
    for (int i = 1; i <= 3; ++i)
        deNovo.acrescentar(entrada(QStringLiteral("c%1").arg(i)));
    const Fim g = buscarEEsperar();
    QVERIFY2(g.ok, qPrintable(g.mensagem));
    QCOMPARE(g.novos, 0);
    QCOMPARE(deNovo.confirmacoes(), QList<qint64>{3});
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM crm_interessados")), 3);
}
