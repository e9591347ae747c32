/*
 * Qt Test suite that checks the Imoveis functions against a test database, mostly by planting rows
 * in SQL, calling one function and comparing the returned text or the rows left behind. Slots
 * ending in _data feed rows to the slot of the same name, which then runs once per row. Methods
 * that touch the database open their own local BancoTeste first and check ok() before planting
 * anything. The dialog cases arm a handler through Interacao before calling the blocking chooser.
 * Labels are read both one unit at a time and in bulk, and the two readings have to agree.
 */
#include "imoveis/Imoveis.h"
#include "banco/Linha.h"
#include "pessoas/PapeisPessoa.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

// O modelo dos imóveis: vocabulários, características, rótulos e conferências de exclusão.
class TstImoveis : public QObject
{
    Q_OBJECT

private:
    // Plants a person and returns the id for use in link rows. The counter is static, so it keeps
    // growing from one test method to the next: the first person in the process gets 101, and a
    // later method may start much higher. Callers therefore have to use the returned id. Fixed ids
    // below 101, such as the 5 used further down, cannot collide with it.
    static int pessoa(const QString &nome)
    {
        static int proximo = 100;
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {++proximo, nome});
        return proximo;
    }
    // Plants a unit of type 'casa'. The street decides the rest of the address: with rua given,
    // the row also gets number 120, Centro, Joaçaba and SC; without it those fields go in as null
    // strings, which lets a test see the address come from the group instead. The complement is
    // stored either way, untrimmed. A null ident is turned into an empty string, so "no
    // identification" reaches the table as '' and not as a null value.
    static void imovel(int id, const QString &ident, int grupo = 0, const QString &rua = QString(), const QString &compl_ = QString())
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, bairro, "
                                        "cidade, uf) VALUES (?, ?, 'casa', ?, ?, ?, ?, ?, ?, ?)"),
                         {id, grupo, ident.isNull() ? QStringLiteral("") : ident, rua, rua.isEmpty() ? QString() : QStringLiteral("120"), compl_,
                          rua.isEmpty() ? QString() : QStringLiteral("Centro"), rua.isEmpty() ? QString() : QStringLiteral("Joaçaba"),
                          rua.isEmpty() ? QString() : QStringLiteral("SC")});
    }

private slots:
    // Each row gives a type code with its display name, the base type it falls back on and whether
    // it counts as commercial. Name and base are independent: 'predio' is shown as "Prédio
    // inteiro", yet its base is 'sala' and it is commercial, while 'chacara' is reduced to 'casa'.
    void tipos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("comercial");
        QTest::newRow("geminado") << "geminado" << "Casa geminada" << "casa" << false;
        QTest::newRow("vazio") << "" << "" << "" << false;
        // An unknown code comes back unchanged as both name and base. The capital letter is enough
        // to make it unknown: the base stays "Casa" instead of becoming 'casa', so codes are
        // matched with exact case.
        QTest::newRow("Casa maiúsculo") << "Casa" << "Casa" << "Casa" << false;
        QTest::newRow("predio") << "predio" << "Prédio inteiro" << "sala" << true;
        QTest::newRow("vaga") << "vaga" << "Vaga de garagem" << "vaga" << false;
        QTest::newRow("chacara") << "chacara" << "Chácara / sítio" << "casa" << false;
        QTest::newRow("rural") << "rural" << "Fazenda / área rural" << "terreno" << false;
        QTest::newRow("barracao") << "barracao" << "Barracão / galpão" << "barracao" << true;
    }
    void tipos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, base);
        QFETCH(bool, comercial);
        QCOMPARE(Imoveis::nomeDoTipo(tipo), nome);
        QCOMPARE(Imoveis::tipoBase(tipo), base);
        QCOMPARE(Imoveis::tipoComercial(tipo), comercial);
    }

    // The decimal mark is the point, and a comma or semicolon separates the two numbers.
    // "-23,5505, -46,6333" thus breaks into four pieces and is refused instead of being read as
    // some other place. A space alone does not separate. The limits are inclusive: latitude 90 and
    // longitude -180 pass, 91 and -180.5 do not.
    void coordenadas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("vírgula") << "-23.5505, -46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("ponto e vírgula") << "-23.5505;-46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("vírgulas repetidas") << "-23.5505 ,, -46.6333" << true << -23.5505 << -46.6333;
        QTest::newRow("limites") << "90, -180" << true << 90.0 << -180.0;
        QTest::newRow("vírgula decimal") << "-23,5505, -46,6333" << false << 0.0 << 0.0;
        QTest::newRow("latitude 91") << "91, 10" << false << 0.0 << 0.0;
        QTest::newRow("longitude -180.5") << "10, -180.5" << false << 0.0 << 0.0;
        QTest::newRow("um número") << "-23.5" << false << 0.0 << 0.0;
        QTest::newRow("vazio") << "" << false << 0.0 << 0.0;
        QTest::newRow("só espaço") << "-23.5 -46.6" << false << 0.0 << 0.0;
    }
    void coordenadas()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        QFETCH(double, lat);
        QFETCH(double, lon);
        // Both outputs start at 7, a value no row expects, so a refused text can be seen to leave
        // the caller's variables untouched. For "91, 10" the call returns false and la and lo must
        // still be 7, even though the second number was valid by itself.
        double la = 7, lo = 7;
        QCOMPARE(Imoveis::lerCoordenadas(texto, &la, &lo), valida);
        QCOMPARE(la, valida ? lat : 7.0);
        QCOMPARE(lo, valida ? lon : 7.0);
    }
    void textoQueNaoEPosicao()
    {
        double lat = 7, lon = 7;
        QVERIFY(!Imoveis::lerCoordenadas(QStringLiteral("perto da praça"), &lat, &lon));
        QCOMPARE(lon, 7.0);
    }

    // The first read of an empty database fills the table with the 24 factory features, numbered
    // from 1, so 'energia', the last, has ordem 24. Reading again through the other function must
    // leave the count at 24: the filling happens once, not on each read.
    void caracteristicasSemeadasUmaVez()
    {
        // The fixture has to exist before any query, and ok() is checked so that a database that
        // did not open stops the method here. Methods reuse small ids such as 1, 5 and 9, so they
        // count on starting without rows planted by another one.
        BancoTeste b;
        QVERIFY(b.ok());
        const auto lista = Imoveis::caracteristicas(false);
        QCOMPARE(lista.size(), 24);
        QCOMPARE(lista.first().first, QStringLiteral("sacada"));
        QCOMPARE(lista.last().second, QStringLiteral("Energia elétrica"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")), 24);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM imovel_caracteristicas WHERE codigo = 'energia'")).toInt(), 24);
        Imoveis::listaDeCaracteristicas();
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_caracteristicas")), 24);
        // Todas escondidas: a leitura das ativas cai nas 24 de fábrica
        BancoTeste::exec(QStringLiteral("UPDATE imovel_caracteristicas SET ativo = 0"));
        QCOMPARE(Imoveis::caracteristicas(false).size(), 24);
        // The fallback to the factory list affects only what the active reading returns. The full
        // list used for editing still reports the stored flag, so hidden features show there as
        // hidden.
        QCOMPARE(Imoveis::listaDeCaracteristicas().first().ativo, false);
    }

    // A code is derived from the name by removing accents, lowering the case, joining words with
    // underscores and dropping digits and punctuation: "Água quente 24h" gives agua_quente_h. The
    // set holds the codes already taken and the function adds each new one to it, so "Sala de
    // Jogos!", which reduces to the same base as the first name, receives the suffix _b. A base as
    // short as "x" gets the prefix carac_.
    void codigosDasCaracteristicas()
    {
        QSet<QString> usados;
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Sala de jogos"), &usados), QStringLiteral("sala_de_jogos"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Água quente 24h"), &usados), QStringLiteral("agua_quente_h"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("Sala de Jogos!"), &usados), QStringLiteral("sala_de_jogos_b"));
        QCOMPARE(Imoveis::codigoDaCaracteristica(QStringLiteral("X"), &usados), QStringLiteral("carac_x"));
        // 26 nomes que dão a mesma base: o código continua único
        QSet<QString> cheio;
        // The return value is ignored because the set itself is the evidence. The plain code plus
        // the suffixes b to z make only 26 different codes, so the 27th call has to go beyond a
        // single letter; if it repeated a code, the set would end with fewer than 27 entries.
        for (int i = 0; i < 27; ++i)
            Imoveis::codigoDaCaracteristica(QStringLiteral("Piscina"), &cheio);
        QCOMPARE(cheio.size(), 27);
    }

    // Saving numbers the features by their position in the list, starting at 1, and gives a code
    // to items that arrive without one. It must also respect rows that appeared in the table after
    // the list was read.
    void salvarCaracteristicasReordenaENaoSobrescreve()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        QList<Imoveis::Caracteristica> lista = Imoveis::listaDeCaracteristicas();
        // Takes 'energia' from the last place to the first. After saving it has ordem 1, and
        // 'sacada', which was first, is pushed to 2.
        lista.move(23, 0);
        // An empty code marks a new item. The two additions take positions 25 and 26. The first
        // checks that outer and repeated spaces are collapsed to "Sala de jogos"; the second
        // checks that a long name is cut to 40 characters, ending in "quarenta l".
        lista << Imoveis::Caracteristica{QString(), QStringLiteral("  Sala   de jogos  "), true};
        lista << Imoveis::Caracteristica{QString(), QStringLiteral("Um nome comprido que passa de quarenta letras"), false};
        // Uma linha que outro computador gravou depois de o editor abrir, com o código que o nome daria
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_caracteristicas (codigo, nome, ordem, ativo) VALUES ('sala_de_jogos', 'Da rede', 99, 1)"));
        // The row planted above is not in lista, so a code chosen by looking at the list alone
        // would be sala_de_jogos and would clash with it. The new item has to come out as
        // sala_de_jogos_b while the existing row keeps the name "Da rede".
        QString erro;
        QVERIFY2(Imoveis::salvarCaracteristicas(lista, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE codigo = 'sala_de_jogos'")).toString(),
                 QStringLiteral("Da rede"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE codigo = 'sala_de_jogos_b'")).toString(),
                 QStringLiteral("Sala de jogos"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM imovel_caracteristicas WHERE ordem = 26")).toString(),
                 QStringLiteral("Um nome comprido que passa de quarenta l"));
        QCOMPARE(Imoveis::caracteristicas(true).first().first, QStringLiteral("energia"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ordem FROM imovel_caracteristicas WHERE codigo = 'sacada'")).toInt(), 2);
    }

    // Four units cover the ways a label is put together. The description starts with the
    // identification, or with the type name if that is empty, followed by the group's name or,
    // without a group, by street and number. Unit 1 becomes "Apto 101 - Edifício Aurora", unit 2
    // "Casa - Rua das Flores, 120", unit 3 just "Sala comercial", and unit 4 shows its unknown
    // type code as it is.
    void rotulos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cidade, uf) VALUES "
                                        "(5, 'predio', 'Edifício Aurora', 'Rua A', '10', 'bloco B', 'Centro', 'Curitiba', 'PR')"));
        imovel(1, QStringLiteral("Apto 101"), 5, QString(), QStringLiteral(" apto 3 "));
        imovel(2, QString(), 0, QStringLiteral("Rua das Flores"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (3, 'sala', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, complemento, cidade) VALUES (4, 'xyz', '', ' fundos ', 'Lages')"));
        QCOMPARE(Imoveis::descricao(1), QStringLiteral("Apto 101 - Edifício Aurora"));
        QCOMPARE(Imoveis::descricao(2), QStringLiteral("Casa - Rua das Flores, 120"));
        QCOMPARE(Imoveis::descricao(3), QStringLiteral("Sala comercial"));
        QCOMPARE(Imoveis::descricao(4), QStringLiteral("xyz"));
        QCOMPARE(Imoveis::descricao(0), QString());
        // De muitas de uma vez, o mesmo texto; o id que não existe não vem
        const QHash<qint64, QString> varias = Imoveis::descricoes({1, 2, 3, 4, 0, 99});
        // Six ids go in and four texts come out: 0 and 99 match no unit and are left out of the
        // hash instead of being mapped to an empty text. Code that uses the bulk form has to allow
        // for missing keys.
        QCOMPARE(varias.size(), 4);
        for (const int id : {1, 2, 3, 4})
            QCOMPARE(varias.value(id), Imoveis::descricao(id));
        QVERIFY(!varias.contains(99));
        QVERIFY(Imoveis::descricoes({}).isEmpty());
        // Unit 1 has no street, so it borrows the group's whole address, and its own complement,
        // trimmed, is added after the group's: "bloco B, apto 3". Unit 4 has a complement and a
        // city but neither street nor group, and the result is the trimmed complement alone.
        QCOMPARE(Imoveis::enderecoCompleto(1), QStringLiteral("Rua A, 10, bloco B, apto 3 - Centro - Curitiba/PR"));
        QCOMPARE(Imoveis::enderecoCompleto(2), QStringLiteral("Rua das Flores, 120 - Centro - Joaçaba/SC"));
        QCOMPARE(Imoveis::enderecoCompleto(4), QStringLiteral("fundos"));
        QCOMPARE(Imoveis::enderecoCompleto(0), QString());

        const int ana = pessoa(QStringLiteral("Ana")), bia = pessoa(QStringLiteral("Bia")), caio = pessoa(QStringLiteral("Caio"));
        // The owners are inserted as Caio 25, Bia 50, Ana 25 and must be read as "Bia, Ana e
        // Caio". The largest share comes first, and with equal shares Ana precedes Caio although
        // she was inserted after him.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (1, ?, 25), (1, ?, 50), (1, ?, 25), (2, ?, 100)"),
                         {caio, bia, ana, ana});
        QCOMPARE(Imoveis::proprietarios(1), QStringLiteral("Bia, Ana e Caio"));
        QCOMPARE(Imoveis::proprietarios(2), QStringLiteral("Ana"));
        QCOMPARE(Imoveis::proprietarios(3), QString());
        // Only an active contract makes a unit rented, and only those with the role 'locatario'
        // are named. Ana is a guarantor on contract 1 and stays out of "Alugado para Bia e Caio";
        // unit 2 has a tenant, but its contract is closed, so it reads as available. Id 0 also
        // reads as available.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 1, 'ativo'), (2, 2, 'encerrado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, ?, 'locatario'), (1, ?, 'locatario'), (1, ?, 'fiador'), "
                                        "(2, ?, 'locatario')"),
                         {caio, bia, ana, ana});
        QCOMPARE(Imoveis::situacao(1), QStringLiteral("Alugado para Bia e Caio"));
        QCOMPARE(Imoveis::situacao(2), QStringLiteral("Disponível"));
        QCOMPARE(Imoveis::situacao(0), QStringLiteral("Disponível"));

        // Os rótulos de todas de uma vez dão os mesmos textos
        const auto todos = Imoveis::rotulos(false);
        QCOMPARE(todos.size(), 4);
        for (const Imoveis::Rotulo &r : todos) {
            QCOMPARE(r.descricao, Imoveis::descricao(r.id));
            QCOMPARE(r.enderecoCompleto, Imoveis::enderecoCompleto(r.id));
            QCOMPARE(r.situacao, Imoveis::situacao(r.id));
            QCOMPARE(Imoveis::textoDosProprietarios(r.donos), Imoveis::proprietarios(r.id));
        }
    }

    // A tabela compacta das listas dá os mesmos textos dos rótulos, e a ordem alfabética deles
    void tabelaDeRotulos()
    {
        // The data here is deliberately awkward: accents, mixed case, numbers inside names, stray
        // spaces, empty fields and the euro sign, which lies outside Latin-1 while the accented
        // Portuguese letters are inside it. Texts of both kinds have to come out of the compact
        // table unchanged.
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cidade, uf) VALUES "
                                        "(5, 'predio', 'Edifício Ébano', 'Rua Ângelo', '10', ' bloco B ', '', 'Joaçaba', 'SC')"));
        const QStringList idents = {QStringLiteral("b 2"),    QStringLiteral("Ébano"),   QStringLiteral("apto 3"),
                                    QStringLiteral("Apto 10"), QStringLiteral("  Zeta"), QString(),
                                    QStringLiteral("Loja €1"), QStringLiteral("ação")};
        // Ids are i + 1. Odd i puts the unit in group 5, and i divisible by 3 gives it a street of
        // its own, which yields the four combinations: units 2, 6 and 8 have only the group, 1 and
        // 7 only a street, unit 4 has both, and 3 and 5 have neither. The null name at i = 5 is
        // unit 6.
        for (int i = 0; i < idents.size(); ++i)
            imovel(i + 1, idents.at(i), i % 2 ? 5 : 0, i % 3 ? QString() : QStringLiteral("Rua São João"), QStringLiteral(" fundos "));
        // Each matrícula carries the id, so a text taken from the wrong unit is noticed at once.
        // Unit 2 receives an unknown type to check that the table passes such a code through like
        // the labels do.
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET matricula = 'M-' || id, tipo = CASE id WHEN 2 THEN 'xyz' ELSE tipo END"));
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET ativo = 0 WHERE id = 7"));
        const int ana = pessoa(QStringLiteral("Ana")), joao = pessoa(QStringLiteral("João")), ze = pessoa(QStringLiteral("Zé €"));
        // Unit 2 has its smaller share inserted first, Ana 30 and then João 70, so insertion order
        // would give the wrong result. Unit 7 is inactive but still has an owner.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (2, ?, 30), (2, ?, 70), (3, ?, 100), (7, ?, 100)"),
                         {ana, joao, ze, ana});
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 4, 'ativo'), (2, 3, 'ativo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, ?, 'locatario'), (1, ?, 'locatario'), (2, ?, 'locatario')"),
                         {ze, ana, joao});

        // A ordem das listas: sem acento e sem caixa, os números pelo valor (3 antes de 10); espaços das pontas não contam
        QStringList ordem;
        for (const Imoveis::Rotulo &r : Imoveis::rotulos(false))
            ordem << r.identificacao;
        QCOMPARE(ordem, (QStringList{QString(), QStringLiteral("ação"), QStringLiteral("apto 3"), QStringLiteral("Apto 10"),
                                     QStringLiteral("b 2"), QStringLiteral("Ébano"), QStringLiteral("Loja €1"), QStringLiteral("  Zeta")}));
        // With true, the inactive unit 7 is left out, so 7 of the 8 remain.
        QCOMPARE(Imoveis::rotulos(true).size(), 7);

        // Asks for all the units and all the texts, so that this table can serve as the reference
        // for the reduced ones below.
        const Imoveis::TabelaDeRotulos tabela = Imoveis::tabelaDeRotulos(false, Imoveis::Para::Tudo);
        QCOMPARE(int(tabela.unidades().size()), 8);
        for (const Imoveis::Rotulo &r : Imoveis::rotulos(false)) {
            const int pos = tabela.posicaoDe(r.id);
            // posicaoDe answers -1 for an id it does not hold. The check has to come before the
            // cast to size_t on the next line, where -1 would turn into a huge index.
            QVERIFY(pos >= 0);
            const Imoveis::TabelaDeRotulos::Unidade &u = tabela.unidades()[size_t(pos)];
            QCOMPARE(u.id, r.id);
            QCOMPARE(u.idGrupo, r.idGrupo);
            QCOMPARE(u.ativo, r.ativo);
            QCOMPARE(tabela.codigoDoTipo(u), r.tipo);
            QCOMPARE(tabela.nomeDoTipo(u), Imoveis::nomeDoTipo(r.tipo));
            // nome() replaces an empty identification with the type name, while the identificacao
            // text on its own stays empty. Unit 6 is the case that shows the difference.
            QCOMPARE(tabela.nome(u), r.identificacao.isEmpty() ? Imoveis::nomeDoTipo(r.tipo) : r.identificacao);
            QCOMPARE(tabela.texto(u.identificacao), r.identificacao);
            QCOMPARE(tabela.texto(u.endereco), r.endereco);
            QCOMPARE(tabela.texto(u.matricula), QStringLiteral("M-%1").arg(r.id));
            QCOMPARE(tabela.texto(u.descricao), Imoveis::descricao(r.id));
            QCOMPARE(tabela.texto(u.enderecoCompleto), Imoveis::enderecoCompleto(r.id));
            QCOMPARE(tabela.texto(u.situacao), Imoveis::situacao(r.id));
            // The flag and the text are stored separately, so they are compared here: alugado has
            // to be true exactly when the text is something other than "Disponível".
            QCOMPARE(u.alugado, Imoveis::situacao(r.id) != QStringLiteral("Disponível"));
            // Inside the table the owners are joined with commas only. The "e" before the last
            // name belongs to textoDosProprietarios, so "João, Ana" here corresponds to "João e
            // Ana" there.
            QCOMPARE(tabela.texto(u.donos), r.donos.join(QStringLiteral(", ")));
            QStringList donos;
            // Owner names for all units sit in one shared array, and a unit owns the stretch that
            // begins at primeiroDono and runs for quantosDonos entries. A unit without owners has
            // a count of 0 and the loop does not run.
            for (int d = u.primeiroDono; d < u.primeiroDono + u.quantosDonos; ++d)
                donos << tabela.texto(tabela.nomesDosDonos()[size_t(d)]).toString();
            QCOMPARE(donos, r.donos);
            QCOMPARE(Imoveis::textoDosProprietarios(r.donos), Imoveis::proprietarios(r.id));
        }
        // These expectations are written out, so the comparison does not depend on two readings
        // agreeing with each other. In the address of unit 2 the street and number come from the
        // group, both complements are trimmed, and the empty bairro is skipped without leaving a
        // doubled dash.
        QCOMPARE(tabela.texto(tabela.unidades()[size_t(tabela.posicaoDe(2))].donos), QStringLiteral("João, Ana"));
        QCOMPARE(tabela.texto(tabela.unidades()[size_t(tabela.posicaoDe(4))].situacao), QStringLiteral("Alugado para Ana e Zé €"));
        QCOMPARE(tabela.texto(tabela.unidades()[size_t(tabela.posicaoDe(2))].enderecoCompleto),
                 QStringLiteral("Rua Ângelo, 10, bloco B, fundos - Joaçaba/SC"));
        QCOMPARE(tabela.posicaoDe(99), -1);
        // Cada tela com o que ela mostra (os mesmos textos), só as ativas com soAtivos
        const Imoveis::TabelaDeRotulos lista = Imoveis::tabelaDeRotulos(true, Imoveis::Para::Lista);
        const Imoveis::TabelaDeRotulos escolhedor = Imoveis::tabelaDeRotulos(true, Imoveis::Para::Escolhedor);
        QCOMPARE(int(lista.unidades().size()), 7);
        QCOMPARE(int(escolhedor.unidades().size()), 7);
        // Both reduced tables hold the same active units in the same order, so one index serves l
        // and e. The full table also contains unit 7, which shifts positions, so t has to be found
        // by id. Each table carries only what its screen needs: the list has an empty descricao,
        // and the chooser has no owner entries.
        for (size_t i = 0; i < lista.unidades().size(); ++i) {
            const Imoveis::TabelaDeRotulos::Unidade &l = lista.unidades()[i], &e = escolhedor.unidades()[i],
                                                   &t = tabela.unidades()[size_t(tabela.posicaoDe(l.id))];
            QVERIFY(l.id != 7);
            QCOMPARE(e.id, l.id);
            QVERIFY(lista.texto(l.descricao).isEmpty());
            QCOMPARE(lista.texto(l.matricula), tabela.texto(t.matricula));
            QCOMPARE(lista.texto(l.donos), tabela.texto(t.donos));
            QCOMPARE(lista.texto(l.enderecoCompleto), tabela.texto(t.enderecoCompleto));
            QCOMPARE(escolhedor.texto(e.descricao), tabela.texto(t.descricao));
            QCOMPARE(escolhedor.texto(e.enderecoCompleto), tabela.texto(t.enderecoCompleto));
            QCOMPARE(escolhedor.texto(e.situacao), tabela.texto(t.situacao));
            QCOMPARE(escolhedor.nome(e), tabela.nome(t));
            QCOMPARE(e.quantosDonos, 0);
        }
        QCOMPARE(escolhedor.emOrdemAlfabetica().size(), size_t(7));
    }

    // O escolhedor: as ativas em ordem alfabética, a busca na descrição e no endereço (não na matrícula)
    void escolhedor_data()
    {
        // descricoes holds the rows expected after the search, in display order, and escolhido the
        // id returned when the first of them is chosen. An empty list goes with 0, because the
        // dialog is then cancelled.
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QStringList>("descricoes");
        QTest::addColumn<int>("escolhido");
        // Pela identificação, na ordem das listas de unidades (os números pelo valor: 9 antes de 10): a vazia (o
        // nome do tipo na descrição) primeiro
        QTest::newRow("tudo") << QString()
                              << QStringList{QStringLiteral("Casa - Rua das Flores, 120"), QStringLiteral("apto 9 - Edifício Aurora"),
                                             QStringLiteral("Apto 10 - Edifício Aurora"), QStringLiteral("Édna - Rua Sete, 120")}
                              << 12;
        // Upper-case text has to find both "apto 9" and "Apto 10". The inactive "Apto 1 inativo"
        // would match as well and would come first, so its absence shows that inactive units are
        // left out.
        QTest::newRow("sem caixa") << QStringLiteral("APTO")
                                   << QStringList{QStringLiteral("apto 9 - Edifício Aurora"), QStringLiteral("Apto 10 - Edifício Aurora")}
                                   << 10;
        // Neither unit has "bloco B" in its own row. It is found only because the search looks at
        // the finished address, which includes what comes from the group.
        QTest::newRow("pelo endereço do grupo") << QStringLiteral("bloco b")
                                                << QStringList{QStringLiteral("apto 9 - Edifício Aurora"),
                                                               QStringLiteral("Apto 10 - Edifício Aurora")}
                                                << 10;
        // The stored name begins with a capital É, so ignoring case has to work for accented
        // letters and not just for plain ASCII ones.
        QTest::newRow("acento") << QStringLiteral("édna") << QStringList{QStringLiteral("Édna - Rua Sete, 120")} << 13;
        QTest::newRow("matrícula não") << QStringLiteral("MAT-") << QStringList{} << 0;
    }
    // Opens the real chooser dialog, applies the search, records what its three columns show and
    // chooses the first row. The handler only collects: a failing QCOMPARE inside a lambda would
    // return from the lambda alone, so the comparisons are made after the dialog has closed.
    void escolhedor()
    {
        QFETCH(QString, busca);
        QFETCH(QStringList, descricoes);
        QFETCH(int, escolhido);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cidade, uf) VALUES "
                                        "(5, 'predio', 'Edifício Aurora', 'Rua A', '10', 'bloco B', 'Centro', 'Curitiba', 'PR')"));
        imovel(10, QStringLiteral("apto 9"), 5);
        imovel(11, QStringLiteral("Apto 10"), 5);
        imovel(12, QString(), 0, QStringLiteral("Rua das Flores"));
        imovel(13, QStringLiteral("Édna"), 0, QStringLiteral("Rua Sete"));
        imovel(14, QStringLiteral("Apto 1 inativo"), 5);
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET matricula = 'MAT-' || id"));
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET ativo = 0 WHERE id = 14"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 12, 'ativo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas VALUES (1, ?, 'locatario')"), {pessoa(QStringLiteral("Rui"))});

        QStringList lidas, enderecos, situacoes;
        // Has to be armed before escolher is called, since that call does not return while the
        // dialog is open. For the same reason both branches of the handler end the dialog: one
        // through the Escolher button, the other with reject(), which makes escolher return 0.
        Interacao::quandoModal<QDialog>([&](QDialog *dlg) {
            auto *tabela = dlg->findChild<QTableView *>();
            if (!busca.isEmpty())
                dlg->findChild<QLineEdit *>()->setText(busca);
            QAbstractItemModel *m = tabela->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                lidas << m->index(r, 0).data().toString();
                enderecos << m->index(r, 1).data().toString();
                situacoes << m->index(r, 2).data().toString();
            }
            if (m->rowCount() > 0) {
                tabela->selectRow(0);
                Interacao::clicar(Interacao::botao(dlg, QStringLiteral("Escolher")));
            } else {
                dlg->reject();
            }
        });
        QCOMPARE(Imoveis::escolher(nullptr, QStringLiteral("Escolher o imóvel")), escolhido);
        QCOMPARE(lidas, descricoes);
        // Addresses and situations are compared only for the unfiltered row, where the four active
        // units appear. Units 10 and 11 show the group's address, and unit 12 is the only one with
        // an active contract.
        if (busca.isEmpty()) {
            QCOMPARE(enderecos, (QStringList{QStringLiteral("Rua das Flores, 120 - Centro - Joaçaba/SC"),
                                             QStringLiteral("Rua A, 10, bloco B - Centro - Curitiba/PR"),
                                             QStringLiteral("Rua A, 10, bloco B - Centro - Curitiba/PR"),
                                             QStringLiteral("Rua Sete, 120 - Centro - Joaçaba/SC")}));
            QCOMPARE(situacoes, (QStringList{QStringLiteral("Alugado para Rui"), QStringLiteral("Disponível"),
                                             QStringLiteral("Disponível"), QStringLiteral("Disponível")}));
        }
    }

    // O teclado do escolhedor: da busca, a seta para baixo entra na lista (na primeira linha) e Enter toma a
    // linha selecionada ou a única; com várias e nenhuma escolhida, Enter não fecha
    void tecladoDoEscolhedor_data()
    {
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<int>("escolhido");
        QTest::addColumn<bool>("ficouAberto");
        // Keys are kept as int so that they fit the QList<int> column, and are turned back into
        // Qt::Key when they are sent.
        const int baixo = Qt::Key_Down, enter = Qt::Key_Return;
        QTest::newRow("uma só, Enter") << QStringLiteral("édna") << QList<int>{enter} << 13 << false;
        // Na ordem das listas de unidades: apto 9 antes de Apto 10
        QTest::newRow("para baixo e Enter") << QStringLiteral("apto") << QList<int>{baixo, enter} << 10 << false;
        // The first press moves from the search box to the first row, apto 9 with id 10; the
        // second moves on to Apto 10 with id 11, which Enter then takes.
        QTest::newRow("duas vezes para baixo") << QStringLiteral("apto") << QList<int>{baixo, baixo, enter} << 11 << false;
        // Two rows match and none is selected, so Enter must do nothing. The dialog stays open,
        // the handler rejects it and the result is 0.
        QTest::newRow("várias sem escolher") << QStringLiteral("apto") << QList<int>{enter} << 0 << true;
        QTest::newRow("nenhuma") << QStringLiteral("xyz") << QList<int>{baixo, enter} << 0 << true;
    }
    // Drives the chooser with the keyboard alone and records whether it was still open after the
    // last key. This tells "Enter did nothing" apart from "the dialog closed without a choice",
    // both of which return 0.
    void tecladoDoEscolhedor()
    {
        QFETCH(QString, busca);
        QFETCH(QList<int>, teclas);
        QFETCH(int, escolhido);
        QFETCH(bool, ficouAberto);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'predio', 'Edifício Aurora')"));
        imovel(10, QStringLiteral("apto 9"), 5);
        imovel(11, QStringLiteral("Apto 10"), 5);
        imovel(13, QStringLiteral("Édna"), 0, QStringLiteral("Rua Sete"));
        bool aberto = false;
        int linhas = 0;
        bool escolherLigado = false;
        Interacao::quandoModal<QDialog>([&](QDialog *dlg) {
            Interacao::digitar(dlg->findChild<QLineEdit *>(), busca);
            // The row count and the button state are read right after typing, before any key is
            // sent, because moving into the list selects a row and could change the button.
            linhas = dlg->findChild<QTableView *>()->model()->rowCount();
            escolherLigado = Interacao::botao(dlg, QStringLiteral("Escolher"))->isEnabled();
            // The focused widget is asked for again on each key, since the down arrow passes the
            // focus from the search box to the list. Enter comes last in each row of data, so no
            // key is sent after the dialog may have closed.
            for (const int tecla : teclas)
                QTest::keyClick(dlg->focusWidget(), Qt::Key(tecla));
            aberto = dlg->isVisible();
            if (aberto)
                dlg->reject();
        });
        QCOMPARE(Imoveis::escolher(nullptr, QStringLiteral("Escolher o imóvel")), escolhido);
        QCOMPARE(aberto, ficouAberto);
        // Uma linha só fica selecionada já na busca, com o Escolher ligado
        QCOMPARE(escolherLigado, linhas == 1);
    }

    // Each row plants one link to unit 1 and gives the reason expected for refusing to delete it,
    // where an empty text means that deletion is allowed. A closed contract still blocks, because
    // the history counts. A lote_dados row blocks only when id_interessado is not 0: with 0 the
    // answer is empty, with 7 it names the waiting interested party.
    void motivos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("nada") << "" << "";
        QTest::newRow("contrato encerrado") << "INSERT INTO contratos (id_imovel, situacao) VALUES (1, 'encerrado')"
                                            << "já teve contrato de locação";
        QTest::newRow("anúncio rascunho") << "INSERT INTO anuncios (id_imovel) VALUES (1)" << "tem anúncio (Anúncios)";
        QTest::newRow("lote sem interessado") << "INSERT INTO lote_dados (id_imovel, id_interessado) VALUES (1, 0)" << "";
        QTest::newRow("lote com interessado") << "INSERT INTO lote_dados (id_imovel, id_interessado) VALUES (1, 7)"
                                              << "é um lote aguardando a resposta de um interessado";
        QTest::newRow("documento") << "INSERT INTO documentos_emitidos (contexto, id_registro, nome_arquivo) VALUES ('imovel', 1, 'x.pdf')"
                                   << "tem documentos emitidos";
    }
    // The unit goes in before the row's SQL, which refers to it by the fixed id 1. The comparison
    // is with the whole message, so a different reason showing up first would also fail.
    void motivos()
    {
        QFETCH(QString, sql);
        QFETCH(QString, motivo);
        BancoTeste b;
        QVERIFY(b.ok());
        imovel(1, QStringLiteral("Sala 1"));
        if (!sql.isEmpty())
            BancoTeste::exec(sql);
        QCOMPARE(Imoveis::motivoParaNaoExcluir(1), motivo);
    }

    // Walks one group through its reasons for not being deleted, then checks what happens when one
    // of the queries behind the answer cannot run.
    void motivosDoGrupoEConferenciaQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome) VALUES (5, 'Ed. Sol')"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QString());
        imovel(1, QStringLiteral("Apto 1"), 5);
        // Inactive units still count as being inside the group, so hiding them does not free it
        // for deletion.
        BancoTeste::exec(QStringLiteral("UPDATE imoveis SET ativo = 0"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QStringLiteral("tem imóveis (ou lotes) dentro dele"));
        // The units have to be gone before the next check, otherwise their reason could be the one
        // returned and the receiving account would not be seen.
        BancoTeste::exec(QStringLiteral("DELETE FROM imoveis"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_recebimento (id_grupo, nome) VALUES (5, 'PIX')"));
        QCOMPARE(Imoveis::motivoParaNaoExcluirGrupo(5), QStringLiteral("tem contas de recebimento (PIX)"));
        // Uma conferência que não roda bloqueia com o seu próprio motivo (antes: liberava a exclusão)
        imovel(2, QStringLiteral("Sala 2"));
        // Without this table one of the checks on the unit fails in SQL. An empty reason would
        // mean "may be deleted", so the failure has to come back as a reason of its own, and
        // excluir has to return false with the row still there.
        BancoTeste::exec(QStringLiteral("DROP TABLE cotas"));
        QVERIFY(Imoveis::motivoParaNaoExcluir(2).startsWith(QStringLiteral("não deu para conferir o que está ligado a ele")));
        QVERIFY(!Imoveis::excluir(false, 2));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id = 2")), 1);
    }

    // Deleting a unit or group and its dependent rows must be all or nothing. The first half
    // forces a failure midway and looks for leftovers; the second repeats the deletion without the
    // obstacle and does the same for a group. The first argument of excluir and definirAtivo is
    // true for a group and false for a unit.
    void excluirEmUmaTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        imovel(1, QStringLiteral("Lote 1"));
        const int ana = pessoa(QStringLiteral("Ana"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios VALUES (1, ?, 100)"), {ana});
        BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel) VALUES (1)"));
        // The trigger makes the deletion from lote_dados fail with a recognisable message.
        // Whatever had been deleted by then has to come back, so both the unit and its owner link
        // are counted afterwards, and the database's own text has to reach erro after the fixed
        // prefix.
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE DELETE ON lote_dados BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        QString erro;
        QVERIFY(!Imoveis::excluir(false, 1, &erro));
        QVERIFY(erro.startsWith(QStringLiteral("Não foi possível apagar:\n")));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 1);
        BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
        QVERIFY(Imoveis::excluir(false, 1, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_dados")), 0);

        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome) VALUES (5, 'Cond')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_config (id_grupo) VALUES (5)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO loteamento_planta (id_grupo) VALUES (5)"));
        // Being inactive does not prevent deletion: the group is switched off first and then
        // removed together with its configuration and plan.
        QVERIFY(Imoveis::definirAtivo(true, 5, false, &erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM grupos WHERE id = 5")).toInt(), 0);
        QVERIFY(Imoveis::excluir(true, 5, &erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM condominio_config")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM loteamento_planta")), 0);
    }

    // A unidade ou o grupo apagado em outro computador enquanto a ficha estava aberta: a gravação falha com o
    // motivo, e nada se grava em nome dele (a dona não vira "proprietária de 1 imóvel" de um imóvel que não há)
    void gravarQueFoiApagadoNaoGravaNada_data()
    {
        // tabela names the table that has to end up empty for each kind of record: the dependent
        // one that saving would fill, or grupos itself for a building.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("unidade") << "unidade" << "imovel_proprietarios";
        QTest::newRow("condomínio") << "condominio" << "condominio_config";
        QTest::newRow("loteamento") << "loteamento" << "loteamento_planta";
        QTest::newRow("prédio") << "predio" << "grupos";
    }
    // Replays the sequence load, delete behind the form's back, save. In SQL an UPDATE that
    // matches no row is not an error, so saving has to notice by itself that the record is gone;
    // otherwise it would go on to write owners or settings for an id that no longer exists.
    void gravarQueFoiApagadoNaoGravaNada()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, 'Dona')"));
        QString erro;
        int id = 9;
        // Starts as true, so the check below passes only if the save function really returned
        // false.
        bool gravou = true;
        if (tipo == QLatin1String("unidade")) {
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (9, 'casa', 'Casa 1')"));
            Imoveis::Unidade u;
            QVERIFY(Imoveis::carregarUnidade(id, &u));
            BancoTeste::exec(QStringLiteral("DELETE FROM imoveis WHERE id = 9"));
            u.identificacao = QStringLiteral("Casa 1A");
            // Links person 5 as owner, just as idSindico does in the group branch. If any of this
            // were written, the person would show a role and be blocked from deletion, which the
            // two PapeisPessoa checks below would reveal.
            u.proprietarios = {{5, 100.0}};
            gravou = Imoveis::gravarImovel(&id, u, &erro);
        } else {
            BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (9, ?, 'Sol')"), {tipo});
            Imoveis::Grupo g;
            QVERIFY(Imoveis::carregarGrupo(id, &g));
            BancoTeste::exec(QStringLiteral("DELETE FROM grupos WHERE id = 9"));
            g.nome = QStringLiteral("Sol Nascente");
            g.matricula = QStringLiteral("12.345");
            g.idSindico = 5;
            gravou = Imoveis::gravarGrupo(&id, g, &erro);
        }
        QVERIFY(!gravou);
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu());
        // A failed save must not touch the caller's id. Were it reset or replaced, another attempt
        // from the same form could be taken for a new record.
        QCOMPARE(id, 9);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imoveis")), 0);
        QCOMPARE(PapeisPessoa::vinculos(5), QString());
        QCOMPARE(PapeisPessoa::motivoParaNaoExcluir(5), QString());
        // Inativar o que não existe mais também não é sucesso
        erro.clear();
        // The first argument is true for the three group types and false for the unit. erro was
        // cleared just before, so the message compared next can only come from this call.
        QVERIFY(!Imoveis::definirAtivo(tipo != QLatin1String("unidade"), 9, false, &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar:\n") + Linha::textoDoRegistroQueSumiu());
    }

    // Apagar leva junto o que é só do registro: o contorno do lote; a regra das notas, o prestador e o
    // desenho do loteamento. O de outro registro fica.
    void excluirLevaOQueESoDele()
    {
        // Works with pairs: one record is deleted and its twin stays. Looking at the twin catches
        // a deletion that forgot its WHERE clause, which a check on the deleted id alone would let
        // through.
        BancoTeste b;
        QVERIFY(b.ok());
        imovel(1, QStringLiteral("Lote 1"));
        imovel(2, QStringLiteral("Lote 2"));
        for (int id : {1, 2})
            BancoTeste::exec(QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, '[[0,0],[1,0],[1,1]]')"), {id});
        QString erro;
        QVERIFY2(Imoveis::excluir(false, 1, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_contorno WHERE id_imovel = 1")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_contorno WHERE id_imovel = 2")), 1);

        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'loteamento', 'Vale'), (6, 'condominio', 'Sol')"));
        // Gives both groups one row in each of the five dependent tables. The inserts are verified
        // because a row that never went in would make the "nothing left" count below meaningless.
        for (int g : {5, 6})
            for (const char *t : {"condominio_config", "loteamento_planta", "loteamento_desenho", "nfse_config", "nfse_prestador"})
                QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO %1 (id_grupo) VALUES (?)").arg(QLatin1String(t)), {g}));
        QVERIFY2(Imoveis::excluir(true, 5, &erro), qPrintable(erro));
        // Each string holds a table and its key column, so adding "= 5" or "= 6" completes the
        // query: "grupos WHERE id" becomes SELECT COUNT(*) FROM grupos WHERE id = 5. The column
        // differs because grupos uses its own id and the others use id_grupo.
        for (const char *t : {"grupos WHERE id", "condominio_config WHERE id_grupo", "loteamento_planta WHERE id_grupo",
                              "loteamento_desenho WHERE id_grupo", "nfse_config WHERE id_grupo", "nfse_prestador WHERE id_grupo"}) {
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1 = 5").arg(QLatin1String(t))), 0);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1 = 6").arg(QLatin1String(t))), 1);
        }
    }

    // Mixes counts that divide 100 exactly at two decimals, such as 1, 2 and 10, with others that
    // leave a remainder, such as 3, 6, 7 and 9.
    void partesIguais_data()
    {
        QTest::addColumn<int>("quantos");
        for (int n : {1, 2, 3, 6, 7, 9, 10})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void partesIguais()
    {
        QFETCH(int, quantos);
        const QList<double> partes = Imoveis::partesIguais(quantos);
        QCOMPARE(partes.size(), quantos);
        double soma = 0;
        for (double p : partes)
            soma += p;
        // Shares are doubles, so the sum is compared with a tolerance of one hundredth. For 3
        // owners plain rounding would give 3 x 33.33 = 99.99; the missing 0.01 goes to the last
        // share, which becomes 33.34.
        QVERIFY(std::abs(soma - 100.0) <= 0.01);
        if (quantos == 3)
            QCOMPARE(partes, (QList<double>{33.33, 33.33, 33.34}));
    }

    // Saving a unit also stamps its listing as changed, in the same transaction. The first half
    // checks the stamp, the second that a failure there undoes the unit as well.
    void gravarMarcaOAnuncioNaMesmaTransacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, 'Dona')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (9, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, alterado_em) VALUES (9, 'publicado', '2000-01-01 00:00:00')"));
        int id = 9;
        QString erro;
        Imoveis::Unidade u;
        QVERIFY(Imoveis::carregarUnidade(id, &u));
        u.identificacao = QStringLiteral("Casa 1A");
        u.proprietarios = {{5, 100.0}};
        QVERIFY2(Imoveis::gravarImovel(&id, u, &erro), qPrintable(erro));
        // The stamp is text with the year first, so comparing strings also compares dates. The
        // planted value is older than the limit, so only a stamp written by the save can pass.
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT alterado_em FROM anuncios WHERE id_imovel = 9")).toString()
                > QStringLiteral("2020"));

        // O anúncio que não grava desfaz a unidade e os proprietários
        BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON anuncios BEGIN SELECT RAISE(ABORT, 'travado'); END"));
        u.identificacao = QStringLiteral("Casa 1B");
        // Emptying the owners gives the rollback something to show: if the save had been kept in
        // part, the link count would drop to 0 or the name would be "Casa 1B". Both must stay as
        // the previous successful save left them.
        u.proprietarios.clear();
        QVERIFY(!Imoveis::gravarImovel(&id, u, &erro));
        QVERIFY(erro.contains(QStringLiteral("travado")));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT identificacao FROM imoveis WHERE id = 9")).toString(), QStringLiteral("Casa 1A"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM imovel_proprietarios WHERE id_imovel = 9")), 1);
    }
};

// Supplies main(), which creates the application object that the dialog tests need and runs the
// private slots. The moc include after it is required because a class with Q_OBJECT is declared in
// this .cpp and not in a header.
QTEST_MAIN(TstImoveis)
#include "tst_imoveis.moc"
