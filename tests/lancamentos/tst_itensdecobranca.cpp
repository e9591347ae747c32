/*
 * Checks the charge-item catalogue from two sides: ItensCobranca, which lists, finds and saves the
 * items, and Lancamentos, which answers questions about a type from what it has cached of them.
 * Each test function, and each row of a data-driven one, opens its own BancoTeste and so starts
 * from the factory rows. States that a normal save would not produce are written with raw SQL, and
 * results are read back through the API, the table or both. The order inside a test matters where
 * the cache is involved, because a raw write does not go through salvar.
 */
#include "suporte/BancoTeste.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "lancamentos/ItensDeCobranca.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QtTest>

// O catálogo dos itens de cobrança: os 13 de fábrica, a ordem, a gravação com as suas recusas,
// os itens do sistema sempre ativos e as marcas lidas pelos lançamentos.
class TstItensDeCobranca : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, even when a check has returned
    // early. The restricted user signed in by quemSoVeNaoGrava therefore cannot stay signed in and
    // make later saves fail.
    void cleanup() { Usuarios::sair(); }

    void osTrezeDeFabrica();
    void ordemComNomesIguaisNaOrdem();
    void nomesRecusadosEAceitos_data();
    void nomesRecusadosEAceitos();
    void itemNovoGravaUmaVezSo();
    void codigoNuncaMuda();
    void itemSemLinhaVoltaAoCatalogo();
    void itensDoSistemaFicamAtivos_data();
    void itensDoSistemaFicamAtivos();
    void doCodigoDesconhecido();
    void emUso();
    void marcasPeloCacheDepoisDeGravar();
    void catalogoVazioUsaOPadrao();
    void quemSoVeNaoGrava();
};

// Compares the catalogue with the expected list position by position, so it pins down the default
// order as well as the contents. The other tests build on these ids, names and flags.
void TstItensDeCobranca::osTrezeDeFabrica()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    struct Esperado
    {
        const char *codigo;
        const char *nome;
        bool fica, soma, base;
    };
    const QList<Esperado> esperados = {
        {"aluguel", "Aluguel", true, true, true},
        {"condominio", "Condomínio", true, false, false},
        {"fundo_reserva", "Fundo de reserva", true, false, false},
        {"iptu", "IPTU", true, false, false},
        {"agua", "Água", true, false, false},
        {"luz", "Luz", true, false, false},
        {"gas", "Gás", true, false, false},
        {"seguro", "Seguro incêndio", false, false, false},
        {"fianca", "Seguro locatício (fiança)", false, false, false},
        {"despesa", "Despesa com o imóvel", true, false, false},
        {"servico", "Serviço / assistência", false, false, false},
        {"multa", "Multa / juros", true, true, true},
        {"extra", "Outro", true, false, false},
    };
    // Passing false asks for inactive items too; true would filter them out.
    const QList<ItensCobranca::Item> itens = ItensCobranca::todos(false);
    // The sizes are compared first because the loop indexes both lists with the same i; a failed
    // QCOMPARE returns before at(i) could run past the shorter one.
    QCOMPARE(itens.size(), esperados.size());
    for (int i = 0; i < itens.size(); ++i) {
        const ItensCobranca::Item &item = itens.at(i);
        const Esperado &e = esperados.at(i);
        // Ids run from 1 in list order: iptu is at index 3, so its id is 4. Other tests rely on
        // this when they use id 4 for iptu, 8 for seguro or at(id - 1).
        QCOMPARE(item.id, qint64(i + 1));
        QCOMPARE(item.codigo, QString::fromUtf8(e.codigo));
        QCOMPARE(item.nome, QString::fromUtf8(e.nome));
        QCOMPARE(item.fica_com_proprietario, e.fica);
        QCOMPARE(item.soma_nota_aluguel, e.soma);
        QCOMPARE(item.base_taxa, e.base);
        QVERIFY(item.ativo);
    }
}

void TstItensDeCobranca::ordemComNomesIguaisNaOrdem()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Mesma ordem: o nome desempata sem acentos nem caixa; um valor diferente de 1 não é marca
    BancoTeste::exec(QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome, ordem, ativo, base_taxa) VALUES "
                                    "(20, 'z', 'zelador', 100, 1, 2), (21, 'a', 'Ágio', 100, 1, 0), "
                                    "(22, 'b', 'banho', 100, 0, 0), (23, 'c', 'Caução', 0, 1, 1)"));
    QStringList nomes;
    for (const ItensCobranca::Item &i : ItensCobranca::todos(false))
        nomes << i.nome;
    // Order 0 comes before the factory items, which start with a higher order, so the highest id
    // inserted here is listed first.
    QCOMPARE(nomes.first(), QStringLiteral("Caução"));
    // Caução plus the 13 factory items fill indexes 0 to 13, so mid(14) holds just the three rows
    // with order 100. By raw character code "Ágio" would sort after "zelador"; coming first shows
    // that the accent is ignored.
    QCOMPARE(nomes.mid(14), (QStringList{QStringLiteral("Ágio"), QStringLiteral("banho"), QStringLiteral("zelador")}));

    const QList<ItensCobranca::Item> ativos = ItensCobranca::todos(true);
    // 13 factory rows plus 4 inserted make 17, less the inactive "banho".
    QCOMPARE(ativos.size(), 16);
    for (const ItensCobranca::Item &i : ativos)
        QVERIFY(i.codigo != QLatin1String("b"));
    QVERIFY(!ItensCobranca::doCodigo(QStringLiteral("z")).base_taxa);
    // doCodigo finds inactive items as well. The false has to come from the row, since the blank
    // item returned for an unknown code has ativo true.
    QVERIFY(!ItensCobranca::doCodigo(QStringLiteral("b")).ativo);
}

void TstItensDeCobranca::nomesRecusadosEAceitos_data()
{
    QTest::addColumn<qint64>("id"); // 0 = item novo
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("erro"); // vazio = grava
    QTest::addColumn<QString>("gravado");

    const QString vazio = QStringLiteral("Digite o nome do item.");
    const QString repetido = QStringLiteral("Já existe um item com esse nome.");
    // An id of 0 takes the insert path and the other ids the update path, so both refusals are
    // tried on new and on existing items.
    QTest::newRow("vazio") << qint64(0) << "" << vazio << "";
    QTest::newRow("só espaços") << qint64(4) << " \t  " << vazio << "";
    QTest::newRow("outro já tem") << qint64(0) << "IPTU" << repetido << "";
    // Spaces are trimmed and collapsed before the comparison: this becomes "multa / JUROS", which
    // equals "Multa / juros" once ASCII case is ignored.
    QTest::newRow("caixa ASCII") << qint64(0) << "  multa   /  JUROS " << repetido << "";
    // Id 6 is luz, so the name belongs to another item. Only the G differs in case; the "á" is
    // already the same character, so the names match.
    QTest::newRow("caixa ASCII com acento") << qint64(6) << "gás" << repetido << "";
    QTest::newRow("outro existente") << qint64(4) << "Luz" << repetido << "";
    // Id 4 is iptu itself. The search for a repeated name has to leave out the item being saved,
    // or no item could be saved without renaming it.
    QTest::newRow("o próprio nome") << qint64(4) << "IPTU" << "" << "IPTU";
    QTest::newRow("o próprio, outra caixa") << qint64(4) << " iptu " << "" << "iptu";
    // lower() do banco não dobra letras acentuadas: "água" não é "Água" (nem "gÁs" é "Gás")
    QTest::newRow("acento em outra caixa") << qint64(0) << "água" << "" << "água";
    QTest::newRow("acento maiúsculo") << qint64(0) << "GÁS" << "" << "GÁS";
    // Inner runs of spaces and tabs become one space and the ends are trimmed, and this cleaned
    // text is what gets stored.
    QTest::newRow("espaços de dentro") << qint64(0) << "  Taxa \t de   lixo " << "" << "Taxa de lixo";
}

// Runs one row of the table above: load or create the item, set the name, save, then check either
// that nothing changed or that exactly the cleaned name was stored.
void TstItensDeCobranca::nomesRecusadosEAceitos()
{
    QFETCH(qint64, id);
    QFETCH(QString, nome);
    QFETCH(QString, erro);
    QFETCH(QString, gravado);
    BancoTeste banco;
    QVERIFY(banco.ok());
    const int antes = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca"));
    // For a new item no row has id 0, so this read and the one after a refusal see the same
    // absence; for an existing item it keeps the name that must survive.
    const QString nomeAntes = BancoTeste::valor(QStringLiteral("SELECT nome FROM itens_cobranca WHERE id = ?"), {id}).toString();

    // Index id - 1 works because the untouched factory list is ordered by id from 1; the next
    // check confirms that the right item was picked.
    ItensCobranca::Item item = id ? ItensCobranca::todos(false).at(int(id) - 1) : ItensCobranca::Item();
    QCOMPARE(item.id, id);
    item.nome = nome;
    QString mensagem;
    const bool ok = ItensCobranca::salvar(item, &mensagem);
    QCOMPARE(ok, erro.isEmpty());
    if (!ok) {
        QCOMPARE(mensagem, erro);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), antes);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM itens_cobranca WHERE id = ?"), {id}).toString(),
                 nomeAntes);
        return;
    }
    // salvar writes the cleaned name back into the caller's item, so the object and the row agree
    // after a save.
    QCOMPARE(item.nome, gravado);
    // Uses item.id rather than the fetched id, because a new item receives its number during the
    // save.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM itens_cobranca WHERE id = ?"), {item.id}).toString(),
             gravado);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), antes + (id ? 0 : 1));
}

// Follows one object through two saves. The first must fill in id and codigo on the object, and
// the second depends on that id to find the row again.
void TstItensDeCobranca::itemNovoGravaUmaVezSo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    ItensCobranca::Item item;
    item.nome = QStringLiteral("Taxa de lixo");
    item.fica_com_proprietario = false;
    item.soma_nota_aluguel = true;
    item.codigo = QStringLiteral("qualquer"); // o código do item novo vem do número
    QString erro;
    QVERIFY2(ItensCobranca::salvar(item, &erro), qPrintable(erro));
    QCOMPARE(item.id, qint64(14)); // depois dos 13 de fábrica, na faixa deste computador
    QCOMPARE(item.codigo, QStringLiteral("item_14"));

    // A QSqlQuery built without arguments uses the default connection, the one BancoTeste has
    // opened. Reading the raw columns shows what was stored, without the conversions of
    // ItensCobranca.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("SELECT codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ativo, "
                                  "ordem, alterado_em FROM itens_cobranca WHERE id = 14")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("item_14"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Taxa de lixo"));
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 1);
    // The test gives no order; 100 is what the save assigns to a new item, which places it after
    // the factory ones.
    QCOMPARE(q.value(6).toInt(), 100);
    const QDateTime gravadoEm = QDateTime::fromString(q.value(7).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(gravadoEm.isValid());
    // The text carries no time zone, so QDateTime reads it as local time, the same base as
    // currentDateTime. The two-minute margin allows for a slow run, and qAbs accepts a difference
    // in either direction.
    QVERIFY(qAbs(gravadoEm.secsTo(QDateTime::currentDateTime())) < 120);

    // O mesmo objeto gravado de novo muda a linha, não inclui outra
    item.nome = QStringLiteral("Taxa do lixo");
    item.base_taxa = true;
    QVERIFY(ItensCobranca::salvar(item, &erro));
    // Still 14: the id filled in by the first save turned this one into an update, and the count
    // stays at 13 + 1.
    QCOMPARE(item.id, qint64(14));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca")), 14);
    QCOMPARE(ItensCobranca::doCodigo(QStringLiteral("item_14")).nome, QStringLiteral("Taxa do lixo"));
    QVERIFY(ItensCobranca::doCodigo(QStringLiteral("item_14")).base_taxa);
    // Na lista, o item novo vem depois dos de fábrica (ordem 100)
    QCOMPARE(ItensCobranca::todos(false).last().codigo, QStringLiteral("item_14"));
}

// On an update the codigo held by the object is ignored while the name is written. Entries and
// contract charges refer to an item by its code, so changing it would cut them off from the item.
void TstItensDeCobranca::codigoNuncaMuda()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    ItensCobranca::Item item = ItensCobranca::doCodigo(QStringLiteral("iptu"));
    item.codigo = QStringLiteral("imposto");
    item.nome = QStringLiteral("IPTU parcelado");
    QVERIFY(ItensCobranca::salvar(item));
    // Joining the three columns checks them in one comparison: code and order 4 kept, name
    // changed.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT codigo || '|' || nome || '|' || ordem FROM itens_cobranca "
                                              "WHERE id = 4"))
                 .toString(),
             QStringLiteral("iptu|IPTU parcelado|4"));
}

void TstItensDeCobranca::itemSemLinhaVoltaAoCatalogo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Um item com número e sem linha (a inclusão que falhou depois de dar o número): gravar inclui,
    // nunca diz que gravou sem ter gravado
    ItensCobranca::Item item;
    // A nonzero id normally means an update, but an UPDATE for id 40 would match no row and still
    // succeed. salvar has to notice that and insert the row under the given id.
    item.id = 40;
    item.codigo = QStringLiteral("item_40");
    item.nome = QStringLiteral("Portaria");
    QString erro;
    QVERIFY2(ItensCobranca::salvar(item, &erro), qPrintable(erro));
    QCOMPARE(ItensCobranca::doCodigo(QStringLiteral("item_40")).id, qint64(40));
    // Order 100 in the condition shows that this insert gets the same default order as an ordinary
    // new item.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca WHERE id = 40 AND ordem = 100")), 1);
}

void TstItensDeCobranca::itensDoSistemaFicamAtivos_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("ativo");
    QTest::newRow("aluguel") << "aluguel" << true;
    QTest::newRow("multa") << "multa" << true;
    QTest::newRow("gás desativa") << "gas" << false;
    QTest::newRow("outro desativa") << "extra" << false;
}

// Tries to deactivate an item while also changing its name and a flag. For aluguel and multa the
// save succeeds but puts ativo back to true, instead of refusing the whole change.
void TstItensDeCobranca::itensDoSistemaFicamAtivos()
{
    QFETCH(QString, codigo);
    QFETCH(bool, ativo);
    BancoTeste banco;
    QVERIFY(banco.ok());
    ItensCobranca::Item item = ItensCobranca::doCodigo(codigo);
    // An unknown code gives id 0, and saving that would insert a new item, so the test first makes
    // sure that the code was found.
    QVERIFY(item.id > 0);
    item.ativo = false;
    item.nome = item.nome + QStringLiteral(" novo");
    // Inverting the value guarantees a change whatever the factory setting: true to false for
    // aluguel and multa, false to true for gas and extra.
    item.base_taxa = !item.base_taxa;
    QString erro;
    QVERIFY2(ItensCobranca::salvar(item, &erro), qPrintable(erro));
    // The correction is made in the caller's object too: for aluguel, ativo was set to false above
    // and comes back true.
    QCOMPARE(item.ativo, ativo);
    const ItensCobranca::Item lido = ItensCobranca::doCodigo(codigo);
    QCOMPARE(lido.ativo, ativo);
    // Nome e marcas mudam também nos do sistema
    QCOMPARE(lido.nome, item.nome);
    QCOMPARE(lido.base_taxa, item.base_taxa);
}

// An unknown code yields a blank item with id 0, not an error, so callers have to test the id. The
// flags of that item are its defaults: stays with the owner and active, with the other two off.
void TstItensDeCobranca::doCodigoDesconhecido()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // "Aluguel" differs from a real code only in its capital letter, so codes are matched
    // case-sensitively.
    for (const QString &codigo : {QStringLiteral("xyz"), QStringLiteral("Aluguel"), QString()}) {
        const ItensCobranca::Item item = ItensCobranca::doCodigo(codigo);
        QCOMPARE(item.id, qint64(0));
        QVERIFY(item.codigo.isEmpty());
        QVERIFY(item.nome.isEmpty());
        QVERIFY(item.fica_com_proprietario);
        QVERIFY(item.ativo);
        QVERIFY(!item.soma_nota_aluguel);
        QVERIFY(!item.base_taxa);
    }
    const ItensCobranca::Item seguro = ItensCobranca::doCodigo(QStringLiteral("seguro"));
    QCOMPARE(seguro.id, qint64(8));
    // A known code with this flag off shows that the true values above are defaults of the blank
    // item and not a fixed answer.
    QVERIFY(!seguro.fica_com_proprietario);
}

// An item counts as in use when its code appears in lancamentos or in contrato_encargos; each
// table gets one row so that both lookups are exercised. "IPTU" stays unused because the match is
// case-sensitive.
void TstItensDeCobranca::emUso()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(!ItensCobranca::emUso(QStringLiteral("iptu")));
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, tipo) VALUES (1, '2025-03', 1, 'iptu')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_encargos (id, id_contrato, tipo) VALUES (1, 1, 'agua')"));
    QVERIFY(ItensCobranca::emUso(QStringLiteral("iptu")));
    QVERIFY(ItensCobranca::emUso(QStringLiteral("agua")));
    QVERIFY(!ItensCobranca::emUso(QStringLiteral("luz")));
    QVERIFY(!ItensCobranca::emUso(QStringLiteral("IPTU")));
}

void TstItensDeCobranca::marcasPeloCacheDepoisDeGravar()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // These reads fill the cache with the factory values. Without them the checks after the save
    // would pass even if saving did not refresh anything.
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("gas")), QStringLiteral("Gás"));
    QVERIFY(Lancamentos::tipoFicaComProprietario(QStringLiteral("gas")));
    QVERIFY(!Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("gas")));
    QVERIFY(!Lancamentos::tipoSomaNaNotaDoAluguel(QStringLiteral("gas")));
    QVERIFY(Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("aluguel")));
    QVERIFY(Lancamentos::tipoSomaNaNotaDoAluguel(QStringLiteral("multa")));
    QCOMPARE(Lancamentos::tipos().size(), 13);

    // A gravação deste computador vale na hora para os lançamentos, sem esperar o cache vencer
    ItensCobranca::Item gas = ItensCobranca::doCodigo(QStringLiteral("gas"));
    // Each field is set to the opposite of its factory value, so a stale answer would show up in
    // any of the checks below.
    gas.nome = QStringLiteral("Gás encanado");
    gas.fica_com_proprietario = false;
    gas.base_taxa = true;
    gas.soma_nota_aluguel = true;
    gas.ativo = false;
    QVERIFY(ItensCobranca::salvar(gas));
    // Gas is now inactive, yet its name and flags still resolve, which entries already made with
    // that type need. Deactivating removes it only from tipos().
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("gas")), QStringLiteral("Gás encanado"));
    QVERIFY(!Lancamentos::tipoFicaComProprietario(QStringLiteral("gas")));
    QVERIFY(Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("gas")));
    QVERIFY(Lancamentos::tipoSomaNaNotaDoAluguel(QStringLiteral("gas")));
    const auto tipos = Lancamentos::tipos();
    QCOMPARE(tipos.size(), 12);
    for (const auto &t : tipos)
        QVERIFY(t.first != QLatin1String("gas"));

    ItensCobranca::Item novo;
    novo.nome = QStringLiteral("Portaria");
    QVERIFY(ItensCobranca::salvar(novo));
    // novo.codigo was filled in by salvar. Order 100 puts the item last, and its presence shows
    // that an insert refreshes the cache as an update does.
    QCOMPARE(Lancamentos::tipos().last(), qMakePair(novo.codigo, QStringLiteral("Portaria")));
    QCOMPARE(Lancamentos::nomeDoTipo(novo.codigo), QStringLiteral("Portaria"));
}

// With no catalogue rows Lancamentos falls back to built-in answers: aluguel and multa are in the
// fee base, aluguel alone of the two is added to the rent invoice, seguro stays with the owner,
// and a name is the code itself.
void TstItensDeCobranca::catalogoVazioUsaOPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Antes da primeira leitura deste banco
    BancoTeste::exec(QStringLiteral("DELETE FROM itens_cobranca"));
    QVERIFY(Lancamentos::tipos().isEmpty());
    QVERIFY(Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("multa")));
    QVERIFY(Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("aluguel")));
    QVERIFY(!Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("Aluguel")));
    // The factory row of multa has this flag on, so false can only come from the fallback. The
    // seguro check below works the same way, with its factory value being false.
    QVERIFY(!Lancamentos::tipoSomaNaNotaDoAluguel(QStringLiteral("multa")));
    QVERIFY(Lancamentos::tipoSomaNaNotaDoAluguel(QStringLiteral("aluguel")));
    QVERIFY(Lancamentos::tipoFicaComProprietario(QStringLiteral("seguro")));
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("seguro")), QStringLiteral("seguro"));
    // O catálogo vazio é lido de novo a cada chamada: o item que chega já vale
    BancoTeste::exec(QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome, base_taxa) VALUES (1, 'multa', 'Multa', 0)"));
    // The row says 0 while the fallback for multa says true, so a catalogue row wins over the
    // fallback as soon as it exists.
    QVERIFY(!Lancamentos::tipoNaBaseDaTaxa(QStringLiteral("multa")));
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("multa")), QStringLiteral("Multa"));
}

// Signs in a non-administrator whose level for configuracoes is 1 and expects salvar to refuse
// both the update and the insert. The other tests save with nobody signed in.
void TstItensDeCobranca::quemSoVeNaoGrava()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("configuracoes"), 1}})});
    // The login has to succeed here, otherwise the refusals below would not be testing this user's
    // permissions.
    QVERIFY(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s")));
    ItensCobranca::Item item = ItensCobranca::doCodigo(QStringLiteral("luz"));
    item.nome = QStringLiteral("Energia");
    QString erro;
    QVERIFY(!ItensCobranca::salvar(item, &erro));
    QVERIFY(!erro.isEmpty());
    ItensCobranca::Item novo;
    novo.nome = QStringLiteral("Portaria");
    // The error pointer is optional, as in this call; the refusal is still reported by the return
    // value.
    QVERIFY(!ItensCobranca::salvar(novo));
    // A refused new item keeps id 0, so the caller's object does not look as if it had been saved.
    QCOMPARE(novo.id, qint64(0));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM itens_cobranca WHERE nome IN ('Energia', 'Portaria')")),
             0);
}

// No widgets are involved, so a QCoreApplication is enough. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstItensDeCobranca)
#include "tst_itensdecobranca.moc"
