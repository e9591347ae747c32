/*
 * Builds a small rental and sale scenario with plain SQL and compares what
 * Repasses::comissoesDoMes() returns for a month with amounts worked out by hand. The month tests
 * share montar(), which inserts fixed ids and so runs once for each BancoTeste; each test then
 * changes just the rows its case is about. gravar() adds the recorded repasses that decide whether
 * a contract's commission counts as passed on. The last test leaves the commissions aside and
 * reads one sale back through Vendas::carregar().
 */
#include "suporte/BancoTeste.h"

#include "crm/Vendas.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"

#include <QLocale>
#include <QtTest>

// As comissões dos corretores no mês: a parte deles na taxa de intermediação dos contratos do mês (repassada
// só quando todos os repasses que a levam estão gravados) e na comissão das vendas recebida no mês.
class TstRepassesComissoes : public QObject
{
    Q_OBJECT

private:
    // Contrato 1 do imóvel 10, intermediação de 800, corretor 8 (Bruno) com 30%; donos a 50% (2 e 3);
    // o 1º aluguel (04/2025) pago em 05/04
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Beatriz'), (3, 'Carlos'), (4, 'Dora'), "
                                        "(8, 'bruno'), (9, 'Ana')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1'), "
                                        "(11, 'casa', 'Casa 2'), (12, 'apartamento', 'Apto 3')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 50), (10, 3, 50)"));
        // The broker's share is a percentage of the fee, not of the rent: 800 × 30% = 240. The
        // rent of 2000 below matters for its month.
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, intermediacao_valor, id_corretor, corretor_pct) VALUES "
                                        "(1, 10, 800, 8, 30)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, "
                                        "pago_em, situacao) VALUES (1, '2025-04', 4, 1, 'aluguel', 2000, 2000, '2025-04-05', 'pago')"));
    }
    // Records the April repasse of one owner of contract 1. The month and contract are fixed and
    // valor is a filler of 1, since these tests look at the intermediation share and at which
    // owners have a row.
    static void gravar(int idPessoa, double intermediacao)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (competencia, id_contrato, id_pessoa, intermediacao, valor, repassado_em) "
                                        "VALUES ('2025-04', 1, ?, ?, 1, '2025-05-02')"),
                         {idPessoa, intermediacao});
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void contratoDoMes_data()
    {
        QTest::addColumn<QList<int>>("gravados");
        QTest::addColumn<bool>("repassado");
        // The fee of 800 is split between owners 2 and 3, so a single recorded row covers just 400
        // of it and the commission must stay pending.
        QTest::newRow("os dois gravados") << QList<int>{2, 3} << true;
        QTest::newRow("só um gravado") << QList<int>{2} << false;
        QTest::newRow("nenhum") << QList<int>{} << false;
    }
    void contratoDoMes()
    {
        QFETCH(QList<int>, gravados);
        QFETCH(bool, repassado);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The rows refer to contract 1 and to its owners, so montar() has to come first. Each
        // owner carries 800 × 50% = 400.
        for (int p : gravados)
            gravar(p, 400);
        const QList<Repasses::Comissao> lista = Repasses::comissoesDoMes(QStringLiteral("2025-04"));
        QCOMPARE(lista.size(), 1);
        const Repasses::Comissao &c = lista.first();
        QCOMPARE(c.id_corretor, 8);
        QCOMPARE(c.corretor, QStringLiteral("bruno"));
        QCOMPARE(c.imovel, Imoveis::descricao(10));
        QCOMPARE(c.intermediacao, 800.0);
        QCOMPARE(c.percentual, 30.0);
        // 800 × 30% = 240, the same in all three data rows: what is recorded changes repassado,
        // not the amount.
        QCOMPARE(c.valor, 240.0);
        QCOMPARE(c.repassado, repassado);
        // Fora do mês da intermediação não há comissão
        QVERIFY(Repasses::comissoesDoMes(QStringLiteral("2025-05")).isEmpty());
    }

    // Três donos a 33,33% levam um terço cada da taxa de 900 (a parte de cada um sobre a soma das partes)
    void tresDonos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // No WHERE is needed, as the table holds just the two owners of property 10 from montar().
        BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = 33.33"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 4, 33.33)"));
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 900"));
        const QList<Repasses::Comissao> lista = Repasses::comissoesDoMes(QStringLiteral("2025-04"));
        QCOMPARE(lista.size(), 1);
        // The shares add up to 99.99, so each owner bears 900 × 33.33 / 99.99 = 300 and the total
        // is exactly 900. Taking 33.33% directly would give 299.97 each and lose 0.09. The broker
        // then gets 900 × 30% = 270.
        QCOMPARE(lista.first().intermediacao, 900.0);
        QCOMPARE(lista.first().valor, 270.0);
    }

    // Sem dono, a taxa conta inteira numa linha que nunca é gravada; sem corretor ou sem parte, nada
    void semDonoSemCorretor()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("DELETE FROM imovel_proprietarios"));
        QList<Repasses::Comissao> lista = Repasses::comissoesDoMes(QStringLiteral("2025-04"));
        QCOMPARE(lista.size(), 1);
        QCOMPARE(lista.first().intermediacao, 800.0);
        // With no owner there is no recorded repasse to complete the fee, so an empty set must not
        // be taken as "all recorded".
        QVERIFY(!lista.first().repassado);
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET corretor_pct = 0"));
        QVERIFY(Repasses::comissoesDoMes(QStringLiteral("2025-04")).isEmpty());
        // The percentage goes back to 30 so that the missing broker alone explains the empty list.
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET corretor_pct = 30, id_corretor = 0"));
        QVERIFY(Repasses::comissoesDoMes(QStringLiteral("2025-04")).isEmpty());
    }

    // A venda com a comissão recebida no mês (6% de 350.000,55; 40% disso), a desistência fora; Ana antes de bruno
    void vendas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Sale 1 alone must count. The others each fail one condition: 2 was withdrawn, 3 was
        // received on the first day of the next month, 4 has no broker and 5 gives the broker 0%.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO vendas (id, id_imovel, valor, etapa, comissao_pct, id_corretor, corretor_pct, comissao_recebida_em) VALUES "
            "(1, 11, 350000.55, 'concluida', 6, 9, 40, '2025-04-28'), "
            "(2, 12, 500000, 'desistencia', 6, 9, 40, '2025-04-10'), "
            "(3, 12, 500000, 'escritura', 6, 9, 40, '2025-05-01'), "
            "(4, 12, 500000, 'escritura', 6, 0, 40, '2025-04-01'), "
            "(5, 12, 500000, 'escritura', 6, 8, 0, '2025-04-01')"));
        const QList<Repasses::Comissao> lista = Repasses::comissoesDoMes(QStringLiteral("2025-04"));
        // One sale plus the contract from montar(): both sources come back in the same list,
        // ordered by broker name.
        QCOMPARE(lista.size(), 2);
        const Repasses::Comissao &venda = lista.at(0);
        QCOMPARE(venda.corretor, QStringLiteral("Ana"));
        QCOMPARE(venda.id_corretor, 9);
        QCOMPARE(venda.imovel, QStringLiteral("Venda: ") + Imoveis::descricao(11));
        // 350000.55 × 6% = 21000.033, rounded to 21000.03; 40% of that is 8400.012, rounded to
        // 8400.01.
        QCOMPARE(venda.intermediacao, 21000.03);
        QCOMPARE(venda.percentual, 40.0);
        QCOMPARE(venda.valor, 8400.01);
        // No repasse was recorded in this test: a sale's commission counts as passed on once it is
        // received, without depending on owners' rows.
        QVERIFY(venda.repassado);
        QCOMPARE(lista.at(1).corretor, QStringLiteral("bruno"));
    }

    void carregarVenda()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // The two dates differ on purpose in the checks below: swapping comissao_recebida_em and
        // concluida_em while reading the row would show.
        BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel, valor, etapa, comissao_pct, id_corretor, corretor_pct, "
                                        "comissao_recebida_em, concluida_em) VALUES (7, 11, 250000, 'concluida', 5, 9, 35, "
                                        "'2025-04-28', '2025-04-20')"));
        const Vendas::Venda v = Vendas::carregar(7);
        QCOMPARE(v.id, qint64(7));
        QCOMPARE(v.id_imovel, qint64(11));
        QCOMPARE(v.valor, 250000.0);
        QCOMPARE(v.etapa, QStringLiteral("concluida"));
        QCOMPARE(v.comissao_pct, 5.0);
        QCOMPARE(v.id_corretor, qint64(9));
        QCOMPARE(v.corretor_pct, 35.0);
        QCOMPARE(v.comissao_recebida_em, QStringLiteral("2025-04-28"));
        QCOMPARE(v.concluida_em, QStringLiteral("2025-04-20"));
        // An id with no row gives a Venda with its defaults, so id 0 is how a caller tells that
        // nothing was found; the 6% and 'proposta' are not read from the database.
        const Vendas::Venda nenhuma = Vendas::carregar(8);
        QCOMPARE(nenhuma.id, qint64(0));
        QCOMPARE(nenhuma.comissao_pct, 6.0);
        QCOMPARE(nenhuma.etapa, QStringLiteral("proposta"));
    }
};

QTEST_MAIN(TstRepassesComissoes)
#include "tst_repassescomissoes.moc"
