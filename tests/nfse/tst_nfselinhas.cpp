/*
 * Builds small databases by hand and checks what Nfse makes of them: the month's invoice lines
 * from linhasDaCompetencia, the saved notes from notasDoCondominio and the payer of a sale's
 * commission. A test opens its own BancoTeste first, fills the tables by SQL, partly through the
 * static helpers, and then compares the result with literal values. The first argument of
 * linhasDaCompetencia chooses the issuer: a condominium id, 0 for administration fees, -1 for
 * intermediation, or a lower number for an owner. The lookups set in initTestCase are shared by
 * the whole run, while the data is not.
 */
#include "suporte/BancoTeste.h"

#include "condominio/Condominio.h"
#include "comuns/Dinheiro.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"

#include <QtTest>

// As linhas do mês de cada emissor: as cotas de um condomínio, os aluguéis de um proprietário PJ e as taxas da
// imobiliária (administração e intermediação, com as comissões de venda), e a última nota guardada de cada uma.
class TstNfseLinhas : public QObject
{
    Q_OBJECT

private:
    // As cobranças de uma linha num texto só: "01:500.00|99:Multa:25.00"
    static QString cobrancas(const Nfse::Linha &l)
    {
        // A charge without a description shows the type alone, so 500 of type 01 reads
        // "01:500.00", while one with a description gains a middle part, "99:Multa:25.00". The two
        // decimals make the comparison work in whole cents, and the join keeps the order of the
        // charges, so a change of order fails a test too.
        QStringList t;
        for (const Nfse::Cobranca &c : l.cobrancas)
            t << (c.descricao.isEmpty() ? c.tipo : c.tipo + QLatin1Char(':') + c.descricao) + QLatin1Char(':')
                     + QString::number(c.valor, 'f', 2);
        return t.join(QLatin1Char('|'));
    }
    static QList<int> ids(const QString &lista)
    {
        // "1,2,3" becomes {1, 2, 3}. Skipping empty parts matters for an empty text: without it
        // the split would give one empty piece, which toInt turns into a false id 0.
        QList<int> r;
        for (const QString &p : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
            r << p.toInt();
        return r;
    }
    static void pessoa(int id, const QString &nome, const QString &documento = QString())
    {
        // The document goes in as typed, with dots and dashes, so that the tests can see the lines
        // come back with digits alone.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"), {id, nome, documento});
    }
    static void lancamento(int id, const QVariantList &v)
    {
        // The caller gives the 13 values after the id, in the column order of the INSERT below:
        // month, person, unit, contract, cota, type, description, value, due date, situation,
        // payment date, paid value and repassar. A 0 in one of the id places stands for no link.
        QVariantList todos{id};
        // With a list on the right, this operator appends its elements one by one instead of
        // nesting the list as a single value, which is what gives the 14 bindings the statement
        // has placeholders for.
        todos << v;
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, "
                                        "tipo, descricao, valor, vencimento, situacao, pago_em, valor_pago, repassar) VALUES "
                                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         todos);
    }
    static void nota(int id, int grupo, int cota, int pessoa, const QString &mes, const QString &ambiente, const QString &situacao,
                     double valor = 10)
    {
        // Key, DPS number, message and issue day all come from the id, so a test can tell which
        // row was read: id 2 gives "chave2", "2", "mensagem 2" and day 02. The day is the
        // remainder by 9, so an id that is a multiple of 9 would give day 00. The bindings follow
        // the columns, where the value comes before the situation, unlike the parameters.
        BancoTeste::exec(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, "
                                        "situacao, chave_acesso, n_dps, mensagens, emitida_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?, ?, ?)"),
                         {id, grupo, cota, pessoa, mes, ambiente, valor, situacao, QStringLiteral("chave%1").arg(id),
                          QString::number(id), QStringLiteral("mensagem %1").arg(id), QStringLiteral("2025-04-0%1").arg(id % 9)});
    }
    // O condomínio 1 (Rua do Condomínio, 100, CEP 89600-000) com a unidade 10 (Apto 101) e a sua cota 7, paga
    // por Ana (CPF)
    static void condominio()
    {
        // Needs an open BancoTeste. Tests that call this and add their own rows must keep clear of
        // group 1, person 2, unit 10 and cota 7. The unit gets no address of its own, which is
        // what makes its line fall back on the one of the group.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cep) VALUES "
                                        "(1, 'condominio', 'Residencial Sol', 'Rua do Condomínio', '100', 'Centro', '89600-000')"));
        pessoa(2, QStringLiteral("Ana Souza"), QStringLiteral("529.982.247-25"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, inscricao_iptu) VALUES "
                                        "(10, 1, 'apartamento', 'Apto 101', '01.300')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (7, 10, 2)"));
    }

private slots:
    // QtTest calls this once before the first test function, and the setting is global to Nfse, so
    // it holds for the data rows of every test below.
    void initTestCase() { Nfse::definirVizinhos(VizinhosDaNota::dasLinhas()); }
    // Puts an empty set of lookups in place after the last test, so the registered ones do not
    // outlive the run.
    void cleanupTestCase() { Nfse::definirVizinhos({}); }

    // Os lançamentos de uma cota no mês: cada um "tipo|descrição|valor|vencimento|situação", na ordem do id
    void cota_data()
    {
        // The test reads the columns by name with QFETCH, so name and type here must match those
        // in cota(), and the rows must fill the four columns in this order.
        QTest::addColumn<QStringList>("lancamentos");
        QTest::addColumn<QString>("cobrancas"); // vazia: a cota não tem linha
        QTest::addColumn<QString>("vencimento");
        QTest::addColumn<QString>("contados");
        // The cancelled 500 is out, and 0.004 rounds to 0.00, so nothing is left to charge and the
        // cota must give no line at all, rather than a line of zero.
        QTest::newRow("só cancelado e abaixo de meio centavo")
            << QStringList{"condominio||500|2025-04-10|cancelado", "extra|Chave|0.004|2025-04-10|aberto"} << "" << "" << "";
        // 300 + 200 = 500: a paid lançamento counts as much as an open one, and the cancelled 90
        // stays out of both the sum and the counted ids. The second one has no due date, so the
        // first supplies it.
        QTest::newRow("dois condomínios numa cobrança 01")
            << QStringList{"condominio||300|2025-04-10|aberto", "condominio||200||pago", "condominio||90|2025-04-10|cancelado"}
            << "01:500.00" << "2025-04-10" << "1,2";
        // The spaces around the text and the ending "(restante)" must not split a charge: 20 + 5 =
        // 25 under one description. The other description keeps its own charge, although both are
        // of type 99.
        QTest::newRow("multa e o restante juntos, outra descrição à parte")
            << QStringList{"multa|Multa de março|20|2025-04-10|pago", "multa|  Multa de março (restante) |5|2025-04-10|aberto",
                           "extra|Chave|10|2025-04-10|aberto"}
            << "99:Multa de março:25.00|99:Chave:10.00" << "2025-04-10" << "1,2,3";
        // A description made of spaces counts as empty, so both fall under the item's name and add
        // up: 30 + 12.5 = 42.50.
        QTest::newRow("99 sem descrição leva o nome do item")
            << QStringList{"agua||30|2025-04-10|aberto", "agua|   |12.5|2025-04-10|aberto"} << "99:Água:42.50" << "2025-04-10" << "1,2";
        // The second iptu joins the charge the first one opened, 40 + 10 = 50, instead of opening
        // another after the fundo. The charges therefore stand in the order in which their type
        // first appears.
        QTest::newRow("iptu 04 e fundo 05, cada um uma vez")
            << QStringList{"iptu||40|2025-04-10|aberto", "fundo_reserva||25|2025-04-10|aberto", "iptu||10|2025-04-10|aberto"}
            << "04:50.00|05:25.00" << "2025-04-10" << "1,2,3";
        // The extra comes first and is due earlier, yet the date is taken from the condominio
        // lançamento. The order of the charges is not affected by this and still follows the ids.
        QTest::newRow("o vencimento do condomínio ganha")
            << QStringList{"extra|Chave|10|2025-04-05|aberto", "condominio||300|2025-04-10|aberto"} << "99:Chave:10.00|01:300.00"
            << "2025-04-10" << "1,2";
        // The condominio's text is not an ISO date, and April has no day 31, so it gives no valid
        // date and the iptu's is used. An unreadable date is treated like a missing one, and the
        // amount still counts.
        QTest::newRow("condomínio sem data: a primeira válida dos outros")
            << QStringList{"condominio||300|31/04/2025|aberto", "iptu||40|2025-04-07|aberto", "fundo_reserva||25|2025-04-09|aberto"}
            << "01:300.00|04:40.00|05:25.00" << "2025-04-07" << "1,2,3";
        QTest::newRow("sem vencimento nenhum") << QStringList{"condominio||300||aberto"} << "01:300.00" << "" << "1";
    }
    void cota()
    {
        QFETCH(QStringList, lancamentos);
        QFETCH(QString, cobrancas);
        QFETCH(QString, vencimento);
        QFETCH(QString, contados);
        BancoTeste banco;
        QVERIFY(banco.ok());
        // Has to follow the opening of the database, as it inserts rows. The lançamentos below
        // hang on its cota 7.
        condominio();
        // Restarts at 0 for each data row, so the first lançamento has id 1, which is what the
        // "contados" column relies on.
        int id = 0;
        for (const QString &l : lancamentos) {
            // The split keeps empty parts, so "condominio||300||aberto" still gives five pieces
            // and c[4] exists. A data row must therefore carry all four bars, even around empty
            // fields.
            const QStringList c = l.split(QLatin1Char('|'));
            // The paid value is 0 even where the situation is "pago", so the expected sums show
            // that a cota's charge is built from the value of the lançamento, not from what was
            // received.
            lancamento(++id, {"2025-03", 2, 10, 0, 7, c[0], c[1], c[2].toDouble(), c[3], c[4], QString(), 0, 1});
        }
        // Outro mês da mesma cota não entra
        lancamento(50, {"2025-02", 2, 10, 0, 7, "condominio", "", 999, "2025-03-10", "aberto", "", 0, 1});
        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(1, QStringLiteral("2025-03"), QStringLiteral("2"));
        // An empty expected text marks the rows that give no line. The return is needed because
        // the checks below take the first element, which an empty list does not have.
        if (cobrancas.isEmpty()) {
            QVERIFY(linhas.isEmpty());
            return;
        }
        QCOMPARE(linhas.size(), 1);
        const Nfse::Linha &l = linhas.first();
        // The class name is needed here: QFETCH made a local variable called cobrancas, which
        // hides the static function of the same name.
        QCOMPARE(TstNfseLinhas::cobrancas(l), cobrancas);
        // An empty text turns into an invalid QDate, and two invalid dates compare equal, so this
        // also covers the row without any due date.
        QCOMPARE(l.vencimento, QDate::fromString(vencimento, Qt::ISODate));
        QCOMPARE(l.lancamentos, ids(contados));
        // The total must agree with the listed charges, or the note would state a sum its own
        // items do not give. QCOMPARE allows a tiny relative difference between doubles, so the
        // noise of the additions does not matter.
        double soma = 0;
        for (const Nfse::Cobranca &c : l.cobrancas)
            soma += c.valor;
        QCOMPARE(l.total, soma);
    }

    // As unidades na ordem da identificação, o endereço da unidade ou do condomínio, a cota sem quem paga
    void cotasDoCondominio()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        condominio();
        // Unit 11 has a full address of its own, 12 has blanks, and 13 belongs to group 2. The
        // identifications are out of step with the ids, so sorting by id would give another order
        // than the one checked below.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, bairro, "
                                        "cep) VALUES (11, 1, 'apartamento', 'Apto 001', 'Rua Própria', '5', 'Bloco B', 'Vila', "
                                        "'89.601-111'), (12, 1, 'apartamento', 'Apto 201', '', '', '', '', ''), (13, 2, "
                                        "'apartamento', 'Apto 301', '', '', '', '', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (2, 'condominio', 'Outro')"));
        // A cota 9 aponta para quem não existe; a 8, para ninguém
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, ativo) VALUES (8, 11, 0, 0), (9, 12, 77, 1), "
                                        "(6, 13, 2, 1)"));
        // Lançamentos sem pagador: a nota fica com quem a aba das cotas diz que paga
        for (int cota : {6, 7, 8, 9})
            lancamento(cota, {"2025-03", 0, 0, 0, cota, "condominio", "", 100 + cota, "2025-04-10", "aberto", "", 0, 1});
        // Four cotas were charged but three lines are expected, since cota 6 is on the unit of
        // group 2. Each value is 100 plus the cota's number, so an amount tells which cota it came
        // from. Cota 8 is inactive and still has its line, because the month was charged.
        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(1, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas[0].unidade, QStringLiteral("Apto 001"));
        QCOMPARE(linhas[0].id_cota, 8);
        QCOMPARE(linhas[0].id_imovel, 11);
        // With no payer on the lançamento, no responsible person, no contract and no owner, the
        // person stays 0 and the name empty. The line is kept all the same, so the charged amount
        // does not vanish from the list.
        QCOMPARE(linhas[0].id_pessoa, 0);
        QVERIFY(linhas[0].nome.isEmpty());
        // The CEP comes back as eight digits, whatever punctuation the table holds.
        QCOMPARE(linhas[0].cep, QStringLiteral("89601111"));
        QCOMPARE(linhas[0].endereco, QStringLiteral("Rua Própria"));
        QCOMPARE(linhas[0].nr, QStringLiteral("5"));
        QCOMPARE(linhas[0].complemento, QStringLiteral("Bloco B"));
        QCOMPARE(linhas[0].bairro, QStringLiteral("Vila"));
        QCOMPARE(linhas[1].unidade, QStringLiteral("Apto 101"));
        QCOMPARE(linhas[1].id_pessoa, 2);
        QCOMPARE(linhas[1].nome, QStringLiteral("Ana Souza"));
        // The document is reduced to digits as well, and its kind is given apart: eleven digits
        // make a CPF.
        QCOMPARE(linhas[1].documento, QStringLiteral("52998224725"));
        QCOMPARE(linhas[1].tipo_documento, QStringLiteral("CPF"));
        // From here on the address is that of group 1, as unit 10 has none. The IPTU registration
        // still comes from the unit.
        QCOMPARE(linhas[1].cep, QStringLiteral("89600000"));
        QCOMPARE(linhas[1].endereco, QStringLiteral("Rua do Condomínio"));
        QCOMPARE(linhas[1].nr, QStringLiteral("100"));
        QCOMPARE(linhas[1].complemento, QStringLiteral("Apto 101")); // sem complemento, a identificação
        QCOMPARE(linhas[1].bairro, QStringLiteral("Centro"));
        QCOMPARE(linhas[1].inscricao_iptu, QStringLiteral("01.300"));
        QCOMPARE(linhas[2].unidade, QStringLiteral("Apto 201"));
        QCOMPARE(linhas[2].id_pessoa, 0); // a pessoa não existe
        // 100 + 9: the line of cota 9 keeps its charge even though its payer could not be found.
        QCOMPARE(linhas[2].cobrancas.first().valor, 109.0);
        // No note was saved, so the note id is 0. The other fields are filled for owners or for
        // the administration fees in the tests further down, and must stay empty for a
        // condominium.
        for (const Nfse::Linha &l : linhas) {
            QCOMPARE(l.id_nota, 0);
            QVERIFY(!l.com_repasse);
            QVERIFY(l.detalhes.isEmpty());
            QVERIFY(l.competencias.isEmpty());
        }
    }

    // A cota sem responsável é paga por quem a aba das cotas mostra "(automático)": o primeiro locatário do
    // contrato ativo, senão o dono de maior parte; a nota vai para a mesma pessoa, e a unidade inativa também
    void cotaSemResponsavelTemOPagadorAutomatico()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        condominio();
        pessoa(30, QStringLiteral("Bruno Dono"), QStringLiteral("111.444.777-35"));
        pessoa(31, QStringLiteral("Carla Inquilina"), QStringLiteral("390.533.447-05"));
        pessoa(32, QStringLiteral("Davi Sócio"), QStringLiteral("153.509.460-56"));
        // One unit for each way of finding the payer: 14 gets a contract, 15 two owners, and 16 is
        // inactive with a single owner.
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, ativo) VALUES (14, 1, "
                                        "'apartamento', 'Apto 102', 1), (15, 1, 'apartamento', 'Apto 103', 1), (16, 1, "
                                        "'apartamento', 'Apto 104', 0)"));
        // On unit 15 the 40% owner is inserted before the 60% one and has the higher id, so the
        // expected person 30 is found by comparing shares, not by taking the first row.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (14, 30, 100), "
                                        "(15, 32, 40), (15, 30, 60), (16, 32, 100)"));
        // Unit 14 also has an owner with 100%. The active contract makes the tenant, person 31, go
        // before that owner.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao, inicio) VALUES (40, 14, 'ativo', "
                                        "'2024-01-01')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (40, 31, 'locatario')"));
        // A responsible person of 0 is what leaves the choice automatic. The cotas themselves are
        // active, also the one of the inactive unit 16.
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, ativo) VALUES (20, 14, 0, 1), "
                                        "(21, 15, 0, 1), (22, 16, 0, 1)"));
        // Sem pagador nos lançamentos, vale o pagador da aba
        for (int cota : {7, 20, 21, 22})
            lancamento(cota, {"2025-03", 0, 0, 0, cota, "condominio", "", 300, "2025-04-10", "aberto", "", 0, 1});

        // Payer by unit as the cotas tab works it out. Checking 31 and 30 here and the same ids on
        // the lines below ties the two modules together: a change of the rule in one of them alone
        // makes this test fail.
        QHash<qint64, qint64> daAba;
        for (const Condominio::CotaDaUnidade &c : Condominio::cotasDoCondominio(1))
            daAba.insert(c.imovel, c.pagador);
        QCOMPARE(daAba.value(14), 31);
        QCOMPARE(daAba.value(15), 30);

        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(1, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(linhas.size(), 4);
        // Holds pointers into linhas, so that list must stay alive and unchanged while the map is
        // used. The lines come in the order of the units, hence the lookup by cota.
        QHash<int, const Nfse::Linha *> porCota;
        for (const Nfse::Linha &l : linhas)
            porCota.insert(l.id_cota, &l);
        QCOMPARE(porCota.value(7)->id_pessoa, 2); // o responsável escolhido continua valendo
        QCOMPARE(porCota.value(20)->id_pessoa, 31);
        QCOMPARE(porCota.value(20)->nome, QStringLiteral("Carla Inquilina"));
        QCOMPARE(porCota.value(20)->documento, QStringLiteral("39053344705"));
        QCOMPARE(porCota.value(21)->id_pessoa, 30);
        QCOMPARE(porCota.value(21)->nome, QStringLiteral("Bruno Dono"));
        // The unit is inactive, but its owner is still found and the note has someone to go to.
        QCOMPARE(porCota.value(22)->id_pessoa, 32);
        // Other problems may be reported for these lines; the check is just that a missing payer
        // is not among them. The full text is printed on failure, to show which line complained.
        for (const Nfse::Linha &l : linhas)
            QVERIFY2(!Nfse::problemaDaLinha(l).contains(QStringLiteral("não tem quem paga")), qPrintable(Nfse::problemaDaLinha(l)));
    }

    // O tomador da nota da cota é quem o mês foi cobrado (o pagador do lançamento), não quem pagaria hoje: a locação
    // gravada depois na unidade não muda a nota de setembro, cobrada do dono e paga por ele. O lançamento da cota
    // vale sobre os outros do mês; só sem pagador nenhum vale o da aba das cotas (o responsável, senão o automático)
    void tomadorDaCotaEhQuemFoiCobrado_data()
    {
        QTest::addColumn<QStringList>("lancamentos"); // "tipo|pagador"
        QTest::addColumn<int>("responsavel");
        QTest::addColumn<int>("tomador");
        // The tenant's contract starts in November and the month asked for is September, so the
        // person charged then, 30, must stay on the note.
        QTest::newRow("cobrada do dono, locação depois") << QStringList{"condominio|30"} << 0 << 30;
        // The fine comes first by id and names person 31, yet the condominio lançamento decides.
        // Taking the payer of the first row would give the wrong person here.
        QTest::newRow("a cota vale sobre a multa") << QStringList{"multa|31", "condominio|30"} << 0 << 30;
        // A payer of 0 on the condominio lançamento does not end the search: the fine's payer is
        // used before any rule about the unit is tried.
        QTest::newRow("só a multa tem pagador") << QStringList{"condominio|0", "multa|30"} << 0 << 30;
        QTest::newRow("o cobrado vale sobre o responsável") << QStringList{"condominio|30"} << 2 << 30;
        // With nobody on the lançamentos the rule of the cotas tab applies as it stands now, so
        // the later tenant, 31, is the answer even for September.
        QTest::newRow("sem pagador: o automático") << QStringList{"condominio|0"} << 0 << 31;
        // Same lançamento as the row before, but the cota names person 2, who goes before the
        // automatic tenant.
        QTest::newRow("sem pagador: o responsável") << QStringList{"condominio|0"} << 2 << 2;
    }
    void tomadorDaCotaEhQuemFoiCobrado()
    {
        QFETCH(QStringList, lancamentos);
        QFETCH(int, responsavel);
        QFETCH(int, tomador);
        BancoTeste banco;
        QVERIFY(banco.ok());
        condominio();
        pessoa(30, QStringLiteral("Bruno Dono"), QStringLiteral("111.444.777-35"));
        pessoa(31, QStringLiteral("Carla Inquilina"), QStringLiteral("390.533.447-05"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (14, 1, 'apartamento', "
                                        "'Apto 102')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (14, 30, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, ativo) VALUES (20, 14, ?, 1)"), {responsavel});
        int id = 0;
        for (const QString &l : lancamentos) {
            const QStringList c = l.split(QLatin1Char('|'));
            // The second piece is the payer. The month is September while the payment falls in
            // October, and the line is still asked for by the month charged.
            lancamento(++id, {"2025-09", c[1].toInt(), 14, 0, 20, c[0], "", 275.0, "2025-10-10", "pago", "2025-10-08", 275.0, 1});
        }
        // Depois, a locação da unidade: hoje o pagador automático é a inquilina
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao, inicio) VALUES (40, 14, 'ativo', "
                                        "'2025-11-01')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (40, 31, 'locatario')"));
        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(1, QStringLiteral("2025-09"), QStringLiteral("2"));
        // Looked up by cota, so the test does not depend on how many lines there are or on their
        // order. The pointer is into linhas, which lives until the end of the test.
        const Nfse::Linha *nota = nullptr;
        for (const Nfse::Linha &l : linhas)
            if (l.id_cota == 20)
                nota = &l;
        QVERIFY(nota);
        QCOMPARE(nota->id_pessoa, tomador);
        // The name must belong to the person whose id is on the line. This catches a line that
        // takes the id from the lançamento and the name from the unit's present payer.
        const QHash<int, QString> nomes{{2, QStringLiteral("Ana Souza")}, {30, QStringLiteral("Bruno Dono")},
                                        {31, QStringLiteral("Carla Inquilina")}};
        QCOMPARE(nota->nome, nomes.value(tomador));
    }

    // A última nota do ambiente (a de id maior, em qualquer situação); a do outro ambiente e a de outro mês não
    void notaDaCota_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<int>("nota");
        // Notes 1 and 3 are both of environment 2. The rejected note 3 is expected although an
        // issued one exists, because the id decides and not the situation.
        QTest::newRow("teste") << "2" << 3;
        QTest::newRow("produção") << "1" << 2;
    }
    void notaDaCota()
    {
        QFETCH(QString, ambiente);
        QFETCH(int, nota);
        BancoTeste banco;
        QVERIFY(banco.ok());
        condominio();
        lancamento(1, {"2025-03", 2, 10, 0, 7, "condominio", "", 300, "2025-04-10", "aberto", "", 0, 1});
        // The class name is needed because the local int nota hides the helper. This note keeps
        // the default value of 10, so the check for 300 at the end fails if an older note's value
        // is read.
        TstNfseLinhas::nota(1, 1, 7, 2, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        TstNfseLinhas::nota(2, 1, 7, 2, QStringLiteral("2025-03"), QStringLiteral("1"), QStringLiteral("emitida"), 300);
        TstNfseLinhas::nota(3, 1, 7, 2, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("rejeitada"), 300);
        // Has the highest id and the environment being asked for, so its month alone must keep it
        // out.
        TstNfseLinhas::nota(4, 1, 7, 2, QStringLiteral("2025-02"), ambiente, QStringLiteral("pendente"));
        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(1, QStringLiteral("2025-03"), ambiente);
        QCOMPARE(linhas.size(), 1);
        const Nfse::Linha &l = linhas.first();
        QCOMPARE(l.id_nota, nota);
        QCOMPARE(l.situacao, nota == 3 ? QStringLiteral("rejeitada") : QStringLiteral("emitida"));
        QCOMPARE(l.chave_acesso, QStringLiteral("chave%1").arg(nota));
        QCOMPARE(l.mensagens, QStringLiteral("mensagem %1").arg(nota));
        QCOMPARE(l.n_dps, QString::number(nota));
        QCOMPARE(l.valor_nota, 300.0);
    }

    // A parte do dono PJ no aluguel pela regra dos repasses: a sua parte (a que não passa de 0 conta 100) sobre a
    // soma das partes dos donos do imóvel, arredondada ao centavo para longe do zero
    void parteDoDono_data()
    {
        // QVariant columns let a row store a number or an empty text in the percentage. An invalid
        // QVariant is never written: it means that the second owner is not inserted.
        QTest::addColumn<QVariant>("parte"); // a do dono PJ (texto vazio: gravada vazia)
        QTest::addColumn<QVariant>("outro"); // a do outro dono; inválido = não há outro
        QTest::addColumn<double>("pago");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("descricao");
        // A full share leaves the description without a percentage; the rows with a partial share
        // show it in brackets, with two decimals and a comma.
        QTest::newRow("dono único com 100") << QVariant(100) << QVariant() << 1000.0 << 1000.0 << "Loja 3";
        QTest::newRow("dono único sem parte") << QVariant(0) << QVariant() << 1000.0 << 1000.0 << "Loja 3";
        QTest::newRow("dono único com parte vazia") << QVariant(QStringLiteral("")) << QVariant() << 1000.0 << 1000.0 << "Loja 3";
        // 500,005 para cada um daria 1.000,02: o centavo a mais sai do dono de menor id (o PJ, 5), e as duas notas somam o pago
        QTest::newRow("metade, o centavo fica com um só") << QVariant(50) << QVariant(50) << 1000.01 << 500.00 << "Loja 3 (50,00%)";
        // The missing share counts as 100, and 100 + 50 = 150 is the whole: 100 / 150 = 66.67%, so
        // 900 gives 600. The sum of the shares is the divisor, not 100.
        QTest::newRow("sem parte com outro a 50") << QVariant(0) << QVariant(50) << 900.0 << 600.0 << "Loja 3 (66,67%)";
        QTest::newRow("parte vazia com outro a 50") << QVariant(QStringLiteral("")) << QVariant(50) << 900.0 << 600.0 << "Loja 3 (66,67%)";
        // 50 / 50 is the whole rent. An incomplete register of owners does not leave half of the
        // money out of the notes.
        QTest::newRow("50 sem o outro cadastrado") << QVariant(50) << QVariant() << 900.0 << 900.0 << "Loja 3";
        // 333.33 × 0.30 = 99.999, which rounds to 100.00.
        QTest::newRow("30 e 70") << QVariant(30) << QVariant(70) << 333.33 << 100.0 << "Loja 3 (30,00%)";
        // 0.4 × 1% = 0.004 rounds to zero, so the tenant gets no line. The empty description tells
        // the test to expect that.
        QTest::newRow("parte abaixo de meio centavo") << QVariant(1) << QVariant(99) << 0.4 << 0.0 << "";
    }
    void parteDoDono()
    {
        QFETCH(QVariant, parte);
        QFETCH(QVariant, outro);
        QFETCH(double, pago);
        QFETCH(double, valor);
        QFETCH(QString, descricao);
        BancoTeste banco;
        QVERIFY(banco.ok());
        pessoa(5, QStringLiteral("Lojas Reunidas Ltda"), QStringLiteral("11.222.333/0001-81"));
        pessoa(6, QStringLiteral("Sócio"));
        pessoa(20, QStringLiteral("Bruna Inquilina"), QStringLiteral("529.982.247-25"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cep) VALUES "
                                        "(12, 'loja', 'Loja 3', 'Rua A', '7', '89600000')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (12, 5, ?)"),
                         {parte});
        if (outro.isValid())
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (12, 6, ?)"),
                             {outro});
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (3, 12)"));
        // The lançamento names contract 3 and no unit, so unit 12 has to be reached through the
        // contract.
        lancamento(1, {"2025-03", 20, 0, 3, 0, "aluguel", "", pago, "2025-03-05", "pago", "2025-03-05", pago, 1});
        // An owner's issuer number is -10 minus the person's id: -15 is person 5, and -16 and -17
        // in the next test are persons 6 and 7.
        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(-15, QStringLiteral("2025-03"), QStringLiteral("2"));
        if (descricao.isEmpty()) {
            QVERIFY(linhas.isEmpty());
            return;
        }
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(cobrancas(linhas.first()), QStringLiteral("99:%1:%2").arg(descricao, QString::number(valor, 'f', 2)));
        QCOMPARE(linhas.first().total, valor);
        // The detail gives the owner's part, not the full rent, and writes it the Brazilian way:
        // 1000 becomes "1.000,00". The percentage appears in the charge and not here.
        QCOMPARE(linhas.first().detalhes,
                 QStringList{QStringLiteral("Aluguel Loja 3 - 03/2025: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2)});
    }

    // Os aluguéis pagos no mês de um dono PJ: um inquilino com duas unidades, o mês cobrado antes, o reembolso só
    // nos detalhes, quem só pagou reembolso fica sem linha, na ordem do nome
    void aluguel()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        pessoa(5, QStringLiteral("Lojas Reunidas Ltda"), QStringLiteral("11.222.333/0001-81"));
        pessoa(6, QStringLiteral("Outro Dono"));
        pessoa(20, QStringLiteral("Bruna Costa"), QStringLiteral("529.982.247-25"));
        pessoa(21, QStringLiteral("Álvaro Lima"), QStringLiteral("11.222.333/0001-81"));
        pessoa(23, QStringLiteral("Dora Reis"));
        // Unit 10 takes its address from the building, apart from its own complement, unit 12 has
        // no identification to put in a description, and unit 13 is there for the other owner.
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cep) VALUES "
                                        "(1, 'predio', 'Edifício Sol', 'Avenida Um', '300', 'Centro', '89600-100')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr, complemento, bairro, "
                                        "cep, inscricao_iptu) VALUES (10, 1, 'sala', 'Sala 1', '', '', 'Fundos', '', '', 'I-10'), "
                                        "(11, 0, 'sala', 'Sala 2', 'Rua B', '9', '', 'Vila', '89600-200', 'I-11'), "
                                        "(12, 0, 'loja', '', 'Rua C', '1', '', '', '89600-300', ''), "
                                        "(13, 0, 'loja', 'Loja 9', 'Rua D', '2', '', '', '89600-400', '')"));
        // Person 5 owns all of 10 and 11, half of 12 and nothing of 13; person 6 has the rest.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(10, 5, 100), (11, 5, 100), (12, 5, 50), (12, 6, 50), (13, 6, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (1, 10), (2, 11), (3, 12), (4, 13)"));
        // Bruna: o aluguel da Sala 2 (de fevereiro) e o da Sala 1, mais o seguro (reembolso); o lançamento com
        // imóvel próprio (a Sala 1) no contrato 4, de imóvel de outro dono
        lancamento(101, {"2025-03", 20, 0, 2, 0, "aluguel", "", 800, "", "pago", "2025-03-06", 0, 1});
        // The id is lower than that of the row inserted just before, so the lines must sort by id
        // and not by insertion. Here 1010.50 was paid on a value of 1000 and the paid amount is
        // expected, while in 101 the paid value is 0 and the 800 of the lançamento is used.
        lancamento(100, {"2025-02", 20, 0, 1, 0, "aluguel", "Aluguel de fevereiro", 1000, "", "pago", "2025-03-02", 1010.5, 1});
        // The last value, repassar, is 0: this makes it a reimbursement, which is listed in the
        // details and left out of the amounts.
        lancamento(102, {"2025-03", 20, 0, 1, 0, "seguro", "", 45.9, "", "pago", "2025-03-05", 45.9, 0});
        // Unit 10 is written on the lançamento itself and contract 4 leads to unit 13. The
        // lançamento's own unit wins, so this fine belongs to person 5.
        lancamento(103, {"2025-03", 20, 10, 4, 0, "multa", "", 20, "", "pago", "2025-03-20", 20, 1});
        // Álvaro: a loja sem identificação, metade
        lancamento(104, {"2025-03", 21, 0, 3, 0, "aluguel", "", 700, "", "pago", "2025-03-08", 700, 1});
        // Dora: só reembolso; e o que não conta (pago em abril, em aberto, sem contrato, de imóvel de outro)
        lancamento(105, {"2025-03", 23, 0, 1, 0, "seguro", "", 50, "", "pago", "2025-03-05", 50, 0});
        // The payment date decides the month: this one is of March but was paid in April and is
        // out, while number 100 is of February, was paid in March and is in.
        lancamento(106, {"2025-03", 20, 0, 1, 0, "aluguel", "", 1000, "", "pago", "2025-04-01", 1000, 1});
        lancamento(107, {"2025-03", 20, 0, 1, 0, "aluguel", "", 1000, "", "aberto", "", 0, 1});
        // Unit 10 belongs to person 5, but without a contract the payment is not taken as rent.
        lancamento(108, {"2025-03", 20, 10, 0, 0, "aluguel", "", 1000, "", "pago", "2025-03-01", 1000, 1});
        lancamento(109, {"2025-03", 20, 0, 4, 0, "aluguel", "", 1000, "", "pago", "2025-03-01", 1000, 1});

        const QList<Nfse::Linha> linhas = Nfse::linhasDaCompetencia(-15, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(linhas.size(), 2);
        const Nfse::Linha &a = linhas[0];
        // The accented name sorts before the B, as a reader expects. A plain comparison of
        // character codes would put it last.
        QCOMPARE(a.nome, QStringLiteral("Álvaro Lima"));
        QCOMPARE(a.tipo_documento, QStringLiteral("CNPJ"));
        QCOMPARE(a.id_imovel, 12);
        // Unit 12 has no identification, so the item's name takes its place. Half of 700 is 350.
        QCOMPARE(cobrancas(a), QStringLiteral("99:Aluguel (50,00%):350.00"));
        QCOMPARE(a.unidade, QString());
        QCOMPARE(a.detalhes, QStringList{QStringLiteral("Aluguel - 03/2025: 350,00")});

        const Nfse::Linha &b = linhas[1];
        QCOMPARE(b.nome, QStringLiteral("Bruna Costa"));
        QCOMPARE(b.id_pessoa, 20);
        QCOMPARE(b.documento, QStringLiteral("52998224725"));
        QCOMPARE(b.id_imovel, 10); // o imóvel da primeira linha dela (id 100)
        QCOMPARE(b.cep, QStringLiteral("89600100"));
        QCOMPARE(b.endereco, QStringLiteral("Avenida Um"));
        QCOMPARE(b.nr, QStringLiteral("300"));
        QCOMPARE(b.complemento, QStringLiteral("Fundos"));
        QCOMPARE(b.bairro, QStringLiteral("Centro"));
        QCOMPARE(b.inscricao_iptu, QStringLiteral("I-10"));
        // Rent is described by the unit alone, while another type puts its item name before the
        // unit. That is why the 20.00 of Sala 1 is not merged with its rent.
        QCOMPARE(cobrancas(b), QStringLiteral("99:Sala 1:1010.50|99:Sala 2:800.00|99:Multa / juros - Sala 1:20.00"));
        // 1010.50 + 800 + 20; the 45.90 reimbursement is not in it, and its id 102 is missing from
        // the list below as well.
        QCOMPARE(b.total, 1830.5);
        QCOMPARE(b.lancamentos, (QList<int>{100, 101, 103}));
        // The months of the lançamentos behind the line, without repeats and in order, since one
        // payment month may settle charges of several.
        QCOMPARE(b.competencias, (QStringList{QStringLiteral("2025-02"), QStringLiteral("2025-03")}));
        QCOMPARE(b.unidade, QStringLiteral("Sala 1; Sala 2"));
        // A lançamento with its own description shows it, the others show the item's name. The
        // reimbursement stays visible here with a remark, so the details may add up to more than
        // the note.
        QCOMPARE(b.detalhes, (QStringList{QStringLiteral("Aluguel de fevereiro Sala 1 - 02/2025: 1.010,50"),
                                          QStringLiteral("Aluguel Sala 2 - 03/2025: 800,00"),
                                          QStringLiteral("Seguro incêndio - 03/2025: 45,90 (reembolso, não compõe o valor da nota)"),
                                          QStringLiteral("Multa / juros - 03/2025: 20,00")}));
        QVERIFY(!b.com_repasse);
        // None of these lançamentos has a due date, so the line has none either.
        QVERIFY(!b.vencimento.isValid());

        // A nota guardada de cada inquilino, do emissor e do ambiente
        nota(1, -15, 0, 20, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        nota(2, -15, 0, 20, QStringLiteral("2025-03"), QStringLiteral("1"), QStringLiteral("cancelada"));
        // Saved for person 21 under issuer 0, so it must not turn up on that person's line of
        // issuer -15, whose note id stays 0 below.
        nota(3, 0, 0, 21, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        const QList<Nfse::Linha> comNota = Nfse::linhasDaCompetencia(-15, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(comNota[0].id_nota, 0);
        QCOMPARE(comNota[1].id_nota, 1);
        QCOMPARE(Nfse::linhasDaCompetencia(-15, QStringLiteral("2025-03"), QStringLiteral("1"))[1].situacao, QStringLiteral("cancelada"));
        // O outro dono vê a sua metade da loja e o aluguel da Loja 9, mas não a multa da Sala 1 no contrato dela
        const QList<Nfse::Linha> outro = Nfse::linhasDaCompetencia(-16, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(outro.size(), 2);
        QCOMPARE(cobrancas(outro[0]), QStringLiteral("99:Aluguel (50,00%):350.00"));
        QCOMPARE(cobrancas(outro[1]), QStringLiteral("99:Loja 9:1000.00"));
        QCOMPARE(outro[1].lancamentos, QList<int>{109});
        // The tenant does have notes saved for this month, but under the other owner's issuer
        // number.
        QCOMPARE(outro[1].id_nota, 0);
        // No person 7 exists: an unknown owner gives an empty list.
        QVERIFY(Nfse::linhasDaCompetencia(-17, QStringLiteral("2025-03"), QStringLiteral("2")).isEmpty());
    }

    // As taxas da imobiliária: um dono com dois contratos (e os lançamentos da base de cada um), outro sem imóvel
    // achado; na intermediação, as comissões de venda de quem paga
    void imobiliaria()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        pessoa(30, QStringLiteral("Otávio Rocha"), QStringLiteral("529.982.247-25"));
        pessoa(31, QStringLiteral("Maria Dias"), QStringLiteral("11.222.333/0001-81"));
        pessoa(40, QStringLiteral("Zeca Comprador"));
        pessoa(41, QStringLiteral("Vera Vendedora"));
        pessoa(42, QStringLiteral("Sócio Menor"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (2, 'predio', 'Edifício Sol')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) VALUES "
                                        "(10, 2, 'apartamento', 'Apto 101', '', ''), (11, 0, 'casa', '', 'Rua A', '5'), "
                                        "(12, 0, 'sala', 'Sala 3', '', ''), (13, 0, 'casa', 'Casa 4', 'Rua B', '')"));
        // On unit 11 person 30 has no share and counts as 100 beside the other's 50. On unit 13
        // person 41 has the larger part, which decides who pays a seller's commission.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(10, 30, 100), (11, 30, 0), (11, 42, 50), (12, 31, 100), (13, 41, 60), (13, 42, 40)"));
        // Contract 4 points to a unit that does not exist, to see what a fee without a unit looks
        // like.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (1, 10), (2, 11), (3, 12), (4, 99)"));
        // 501, 502 and 504 carry an administration fee and 503 just an intermediation fee, so they
        // fall into different issuers. 505 is of another month, and 506 has both fees at zero and
        // must appear in neither list.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, taxa_valor, "
                                        "intermediacao) VALUES (501, '2025-03', 1, 30, 100, 100, 0), (502, '2025-03', 2, 30, 100, "
                                        "80, 0), (503, '2025-03', 3, 31, 100, 0, 700), (504, '2025-03', 4, 31, 0, 50, 0), "
                                        "(505, '2025-02', 1, 30, 100, 90, 0), (506, '2025-03', 5, 31, 100, 0, 0)"));
        // Contrato 1: a multa de fevereiro e o aluguel (na base), o condomínio (fora); contrato 2: o aluguel
        // (na base); o que não conta: não repassado, pago em abril, em aberto
        lancamento(1, {"2025-03", 9, 0, 1, 0, "aluguel", "", 1000, "", "pago", "2025-03-05", 1000, 1});
        // Paid on the last day of March, so it counts, while number 6, paid on the first day of
        // April, does not: both ends of the month are covered.
        lancamento(2, {"2025-02", 9, 0, 1, 0, "multa", "Multa", 20, "", "pago", "2025-03-31", 20, 1});
        lancamento(3, {"2025-03", 9, 0, 1, 0, "condominio", "", 300, "", "pago", "2025-03-05", 300, 1});
        lancamento(4, {"2025-03", 9, 0, 2, 0, "aluguel", "", 800, "", "pago", "2025-03-01", 800, 1});
        lancamento(5, {"2025-03", 9, 0, 2, 0, "aluguel", "", 800, "", "pago", "2025-03-01", 800, 0});
        lancamento(6, {"2025-03", 9, 0, 2, 0, "aluguel", "", 800, "", "pago", "2025-04-01", 800, 1});
        lancamento(7, {"2025-03", 9, 0, 2, 0, "aluguel", "", 800, "", "aberto", "", 0, 1});

        // The expected texts below are built from these descriptions, so a change in the way
        // Imoveis writes them does not break the invoice checks. One of them is compared with a
        // literal to pin the format.
        const QString d10 = Imoveis::descricao(10), d11 = Imoveis::descricao(11), d12 = Imoveis::descricao(12),
                      d13 = Imoveis::descricao(13);
        QCOMPARE(d10, QStringLiteral("Apto 101 - Edifício Sol"));
        QVERIFY(!d11.isEmpty());

        const QList<Nfse::Linha> adm = Nfse::linhasDaCompetencia(0, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(adm.size(), 2);
        QCOMPARE(adm[0].nome, QStringLiteral("Maria Dias"));
        // The unit of contract 4 is not found, so the charge is described by the name of the fee
        // instead.
        QCOMPARE(cobrancas(adm[0]), QStringLiteral("99:Taxa de administração:50.00"));
        // For the agency's issuers this list holds ids of repasses, not of lançamentos. Code that
        // reads the field has to know the issuer first.
        QCOMPARE(adm[0].lancamentos, QList<int>{504});
        QVERIFY(adm[0].com_repasse);
        // Contract 4 received nothing in the month, so there is no base to show even though a fee
        // was recorded.
        QCOMPARE(adm[0].base_taxa, 0.0);
        QVERIFY(adm[0].unidade.isEmpty());
        const Nfse::Linha &o = adm[1];
        QCOMPARE(o.nome, QStringLiteral("Otávio Rocha"));
        QCOMPARE(o.tipo_documento, QStringLiteral("CPF"));
        // The line gathers fees from two units, so it is tied to no single unit or cota.
        QCOMPARE(o.id_imovel, 0);
        QCOMPARE(o.id_cota, 0);
        QCOMPARE(cobrancas(o), QStringLiteral("99:%1:100.00|99:%2:80.00").arg(d10, d11));
        QCOMPARE(o.total, 180.0);
        QCOMPARE(o.lancamentos, (QList<int>{501, 502}));
        QCOMPARE(o.unidade, d10 + QStringLiteral("; ") + d11);
        QVERIFY(o.com_repasse);
        // No contrato 2 o dono sem parte divide com o sócio de 50: fica com 100/150 do aluguel, como no repasse
        QCOMPARE(o.detalhes, (QStringList{QStringLiteral("Multa / juros %1 - 02/2025: 20,00").arg(d10),
                                          QStringLiteral("Aluguel %1 - 03/2025: 1.000,00").arg(d10),
                                          QStringLiteral("Aluguel %1 - 03/2025: 533,33").arg(d11)}));
        // 20 + 1000 + 533.33. The last is 800 × 100 / 150. The 300 of condominio is not part of
        // the base, and neither are the three lançamentos of contract 2 that do not count.
        QCOMPARE(o.base_taxa, 1553.33);
        QVERIFY(o.cep.isEmpty() && o.endereco.isEmpty() && o.nr.isEmpty());

        // Intermediação: os repasses com a taxa, depois as vendas com comissão recebida no mês
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO vendas (id, id_imovel, id_comprador, valor, etapa, comissao_pct, comissao_paga_por, comissao_recebida_em) "
            "VALUES (1, 12, 40, 300000, 'concluida', 6, 'comprador', '2025-03-15'), "
            "(2, 13, 40, 200000.5, 'escritura', 5, 'vendedor', '2025-03-20'), "
            "(3, 12, 40, 100000, 'desistencia', 6, 'comprador', '2025-03-10'), "
            "(4, 12, 40, 100000, 'concluida', 6, 'comprador', '2025-04-02'), "
            "(5, 99, 40, 100000, 'concluida', 6, 'vendedor', '2025-03-02'), "
            "(6, 13, 31, 100000, 'concluida', 4, 'comprador', '2025-03-25'), "
            "(7, 12, 40, 100000, 'concluida', 6, 'comprador', '')"));
        // Three sales count: number 1 for the buyer 40, number 2 for the owner 41 and number 6 for
        // person 31. The others drop out because the sale was given up (3), the commission came in
        // April (4), the unit has no owner to charge (5) or no receipt date is set (7). Sale 2
        // counts although it is not yet concluded.
        const QList<Nfse::Linha> inter = Nfse::linhasDaCompetencia(-1, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(inter.size(), 3);
        QCOMPARE(inter[0].nome, QStringLiteral("Maria Dias"));
        // One person may owe both kinds: the 700 of repasse 503, then 4% of 100000 = 4000 as the
        // buyer in sale 6. They share one line, with the repasse first.
        QCOMPARE(cobrancas(inter[0]), QStringLiteral("99:%1:700.00|99:Venda: %2:4000.00").arg(d12, d13));
        QCOMPARE(inter[0].total, 4700.0);
        // Just the repasse is listed. The id of the sale comes from another table and would be
        // mistaken for a repasse here.
        QCOMPARE(inter[0].lancamentos, QList<int>{503});
        QCOMPARE(inter[0].unidade, d12 + QStringLiteral("; ") + d13);
        QVERIFY(!inter[0].com_repasse);
        QVERIFY(inter[0].detalhes.isEmpty());
        QCOMPARE(inter[1].id_pessoa, 40);
        QCOMPARE(inter[1].nome, QStringLiteral("Zeca Comprador"));
        QCOMPARE(cobrancas(inter[1]), QStringLiteral("99:Venda: %1:18000.00").arg(d12));
        QVERIFY(inter[1].lancamentos.isEmpty());
        QCOMPARE(inter[2].id_pessoa, 41); // o dono de maior parte do imóvel vendido
        // 5% of 200000.50 is 10000.025, rounded up to the cent.
        QCOMPARE(cobrancas(inter[2]), QStringLiteral("99:Venda: %1:10000.03").arg(d13));

        // A nota guardada: a 0 e a −1 ficam separadas
        nota(1, 0, 0, 30, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        nota(2, -1, 0, 31, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        // Person 30 has no intermediation line this month, so this note shows nowhere. It has a
        // higher id than note 1, and yet the administration line below must keep note 1.
        nota(3, -1, 0, 30, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("emitida"));
        const QList<Nfse::Linha> adm2 = Nfse::linhasDaCompetencia(0, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(adm2[0].id_nota, 0);
        QCOMPARE(adm2[1].id_nota, 1);
        const QList<Nfse::Linha> inter2 = Nfse::linhasDaCompetencia(-1, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(inter2[0].id_nota, 2);
        QCOMPARE(inter2[1].id_nota, 0);
    }

    // A nota da administração lista a base da taxa como o repasse a contou: o 1º aluguel do contrato com taxa de
    // intermediação paga a intermediação e fica de fora; a multa paga junto entra
    void administracaoSemOPrimeiroAluguel()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        pessoa(30, QStringLiteral("Otávio Rocha"), QStringLiteral("529.982.247-25"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 30, 100)"));
        // A fee of 10% together with an intermediation of 500: the second is what takes the first
        // rent out of the base.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, intermediacao_valor) VALUES (1, 10, 10, "
                                        "500)"));
        // The stored repasse agrees with the rule: the base is the fine alone, 20, and 10% of it
        // is 2. The rent of 1000 is covered by the 500 of intermediation.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, base_taxa, "
                                        "taxa_valor, intermediacao) VALUES (501, '2025-03', 1, 30, 100, 20, 2, 500)"));
        lancamento(1, {"2025-03", 9, 0, 1, 0, "aluguel", "", 1000, "", "pago", "2025-03-05", 1000, 1});
        lancamento(2, {"2025-03", 9, 0, 1, 0, "multa", "Multa", 20, "", "pago", "2025-03-05", 20, 1});
        const QList<Nfse::Linha> adm = Nfse::linhasDaCompetencia(0, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(adm.size(), 1);
        // The details have to leave the rent out as well. Listing it would show 1020 beside a base
        // of 20.
        QCOMPARE(adm.first().detalhes, QStringList{QStringLiteral("Multa / juros %1 - 03/2025: 20,00").arg(Imoveis::descricao(10))});
        QCOMPARE(adm.first().base_taxa, 20.0);
    }

    // Três donos a 33,33% e dois aluguéis de 100,01 no mês: a base de cada um na nota da administração é a que o
    // repasse gravou (a parte dele nos 200,02 do mês), e os lançamentos listados na nota somam essa base
    void administracaoComABaseDoRepasse()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        pessoa(30, QStringLiteral("Ana"), QStringLiteral("529.982.247-25"));
        pessoa(31, QStringLiteral("Bia"), QStringLiteral("111.444.777-35"));
        pessoa(32, QStringLiteral("Caio"), QStringLiteral("123.456.789-09"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        // The shares add up to 99.99, and each is taken over that sum, so every owner has exactly
        // a third.
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 30, 33.33), "
                                        "(10, 31, 33.33), (10, 32, 33.33)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10)"));
        lancamento(1, {"2025-03", 9, 0, 1, 0, "aluguel", "", 100.01, "", "pago", "2025-03-05", 100.01, 1});
        lancamento(2, {"2025-03", 9, 0, 1, 0, "aluguel", "", 100.01, "", "pago", "2025-03-06", 100.01, 1});
        QHash<int, double> bases;
        // The repasses are calculated and recorded by the real module instead of being inserted by
        // SQL, so the invoice reads what it would find in use. The list is made once, before the
        // loop, so marking one owner does not change the rows still to come.
        for (const Repasses::Linha &r : Repasses::doMes(QStringLiteral("2025-03"))) {
            QString erro;
            QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2025-03"), r, QDate(2025, 4, 10), QStringLiteral("pix"), QString(), &erro),
                     qPrintable(erro));
            bases.insert(r.id_pessoa, r.base_taxa);
        }
        // 200.02 / 3 = 66.673, or 66.67 each, which adds up to 200.01. The cent left over goes to
        // person 30, hence 66.68.
        QCOMPARE(bases.value(30), 66.68);
        const QList<Nfse::Linha> adm = Nfse::linhasDaCompetencia(0, QStringLiteral("2025-03"), QStringLiteral("2"));
        QCOMPARE(adm.size(), 3);
        for (const Nfse::Linha &l : adm) {
            // Rounding by lançamento would give 100.01 / 3 = 33.34 twice, or 66.68 for all three
            // owners, 200.04 in total. The base must be the recorded one, and the listed amounts
            // have to be fitted to it.
            QCOMPARE(l.base_taxa, bases.value(l.id_pessoa));
            double listados = 0;
            // Reads the amount back from the text after the last ": ", so "33,34" becomes 33.34. A
            // change in the format of the details breaks this sum.
            for (const QString &d : l.detalhes)
                listados += QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(d.section(QStringLiteral(": "), -1));
            // Rounded first, as adding doubles may leave a trace far below a cent.
            QCOMPARE(Dinheiro::arredondar(listados), l.base_taxa);
        }
    }

    void pagadorDaComissao_data()
    {
        QTest::addColumn<QString>("pagaPor");
        QTest::addColumn<int>("imovel");
        QTest::addColumn<int>("pagador");
        // The buyer is on the sale itself, so the owners of unit 13 play no part.
        QTest::newRow("comprador") << "comprador" << 13 << 40;
        // The 40% owner is inserted first, so the 60% one is found by share and not by position.
        QTest::newRow("vendedor: a maior parte") << "vendedor" << 13 << 41;
        // Unit 99 has no owners, and the payer is then 0 rather than the buyer.
        QTest::newRow("vendedor sem dono") << "vendedor" << 99 << 0;
    }
    void pagadorDaComissao()
    {
        QFETCH(QString, pagaPor);
        QFETCH(int, imovel);
        QFETCH(int, pagador);
        BancoTeste banco;
        QVERIFY(banco.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(13, 42, 40), (13, 41, 60)"));
        Nfse::VendaDaNota v;
        BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, id_comprador, valor, comissao_paga_por) VALUES "
                                        "(1, ?, 40, 1000, ?)"),
                         {imovel, pagaPor});
        // Goes straight to the lookup registered in initTestCase, without building any line. No
        // row was put in imoveis, so the sale must be read even when its unit is not there.
        v = Nfse::vizinhos().venda(1);
        QCOMPARE(v.pagador, pagador);
        QCOMPARE(v.id_imovel, qint64(imovel));
        QCOMPARE(v.valor, 1000.0);
    }

    void notasDoCondominio()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        condominio();
        pessoa(3, QStringLiteral("Beto"));
        // The four notes differ in month, environment, group and cota, so that each filter can be
        // seen at work. Number 3 belongs to group 2 and must not appear in any list below.
        nota(1, 1, 7, 2, QStringLiteral("2025-02"), QStringLiteral("2"), QStringLiteral("emitida"), 300);
        nota(2, 1, 7, 2, QStringLiteral("2025-03"), QStringLiteral("1"), QStringLiteral("rejeitada"), 310);
        nota(3, 2, 7, 2, QStringLiteral("2025-03"), QStringLiteral("1"), QStringLiteral("emitida"));
        nota(4, 1, 99, 3, QStringLiteral("2025-03"), QStringLiteral("2"), QStringLiteral("pendente"), 5.5);
        // An empty month means no filter by month. Unlike the lines, this list mixes both
        // environments and keeps every saved note, the highest id first: 4, 2, 1.
        const QList<Nfse::NotaGravada> todas = Nfse::notasDoCondominio(1, QString());
        QCOMPARE(todas.size(), 3);
        QCOMPARE(todas[0].id, 4);
        // The note is kept with a blank unit. Its name comes from the person on the note, so a
        // removed cota does not hide what was issued.
        QCOMPARE(todas[0].unidade, QString()); // a cota não existe
        QCOMPARE(todas[0].nome, QStringLiteral("Beto"));
        QCOMPARE(todas[0].valor, 5.5);
        QCOMPARE(todas[1].id, 2);
        QCOMPARE(todas[2].id, 1);
        const Nfse::NotaGravada &n = todas[1];
        QCOMPARE(n.id_cota, 7);
        QCOMPARE(n.competencia, QStringLiteral("2025-03"));
        QCOMPARE(n.ambiente, QStringLiteral("1"));
        QCOMPARE(n.unidade, QStringLiteral("Apto 101"));
        QCOMPARE(n.nome, QStringLiteral("Ana Souza"));
        QCOMPARE(n.valor, 310.0);
        QCOMPARE(n.situacao, QStringLiteral("rejeitada"));
        QCOMPARE(n.chave_acesso, QStringLiteral("chave2"));
        QCOMPARE(n.n_dps, QStringLiteral("2"));
        QCOMPARE(n.emitida_em, QStringLiteral("2025-04-02"));
        QCOMPARE(n.mensagens, QStringLiteral("mensagem 2"));
        // A null text and an empty one have to act alike, both listing all months.
        QCOMPARE(Nfse::notasDoCondominio(1, QStringLiteral("")).size(), 3);
        // March has a note in each environment and both are returned.
        const QList<Nfse::NotaGravada> marco = Nfse::notasDoCondominio(1, QStringLiteral("2025-03"));
        QCOMPARE(marco.size(), 2);
        QCOMPARE(marco[0].id, 4);
        QCOMPARE(marco[1].id, 2);
        QVERIFY(Nfse::notasDoCondominio(1, QStringLiteral("2025-01")).isEmpty());
    }
};

// Makes a main without a graphical application, so the tests run with no display. The .moc include
// after it is needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstNfseLinhas)
#include "tst_nfselinhas.moc"
