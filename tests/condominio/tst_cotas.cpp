#include "condominio/Condominio.h"
#include "suporte/BancoTeste.h"

#include <QTest>

#include <memory>

// As contas das cotas: quem paga cada unidade, a cota fixa, a cota garantida, o mês anterior, o total das
// despesas, o rateio pela fração ideal e em partes iguais (os centavos que sobram) e o fundo de reserva.
class TstCotas : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

    // Condomínio 5 com as unidades 51, 52, 53 (frações dadas); a 54 está desativada
    static void unidades(const QList<double> &fracoes)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Residencial Sol')"));
        for (int i = 0; i < fracoes.size(); ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (?, 5, ?, ?)"),
                             {51 + i, QStringLiteral("Apto %1").arg(i + 1), fracoes.at(i)});
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal, ativo) "
                                        "VALUES (54, 5, 'Apto 4', 0.5, 0)"));
    }
    static void dono(int imovel, int pessoa, double pct = 100)
    {
        BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO pessoas (id, nome) VALUES (?, ?)"), {pessoa, QStringLiteral("P%1").arg(pessoa)});
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"),
                         {imovel, pessoa, pct});
    }

private Q_SLOTS:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup() { m_banco.reset(); }

    void quemPaga()
    {
        unidades({1, 1, 1});
        dono(51, 7, 30);
        dono(51, 8, 70);
        dono(52, 9);
        // A unidade 52 tem contrato ativo: o primeiro locatário incluído paga (não o de menor id)
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 52, 'ativo'), (2, 53, 'encerrado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                        "(1, 30, 'fiador'), (1, 21, 'locatario'), (1, 20, 'locatario'), (2, 22, 'locatario')"));
        QCOMPARE(Condominio::quemPaga(51, 0), 8);  // o de maior parte
        QCOMPARE(Condominio::quemPaga(51, 40), 40); // o responsável vale antes de tudo
        QCOMPARE(Condominio::quemPaga(52, 0), 21);
        QCOMPARE(Condominio::quemPaga(53, 0), 0);   // contrato encerrado e sem dono
        const QHash<qint64, qint64> todos = Condominio::pagadoresAutomaticos();
        QCOMPARE(todos.value(51), 8);
        QCOMPARE(todos.value(52), 21);
        QVERIFY(!todos.contains(53));
    }

    void contasSimples()
    {
        Condominio::Config regra;
        regra.cota_padrao = 350;
        QCOMPARE(Condominio::valorDaCota(420, regra), 420.0);
        QCOMPARE(Condominio::valorDaCota(0, regra), 350.0);
        QCOMPARE(Condominio::fundoDeReserva(333.33, 10), 33.33);
        QCOMPARE(Condominio::fundoDeReserva(0.25, 10), 0.03); // 0,025 vai para cima
        QCOMPARE(Condominio::fundoDeReserva(0, 10), 0.0);
        QCOMPARE(Condominio::fundoDeReserva(100, 0), 0.0);
        QCOMPARE(Condominio::competenciaAnterior(QStringLiteral("2026-01")), QStringLiteral("2025-12"));
        QCOMPARE(Condominio::competenciaAnterior(QStringLiteral("2026-07")), QStringLiteral("2026-06"));
        QCOMPARE(Condominio::competenciaAnterior(QStringLiteral("2026-13")), QString());
        QCOMPARE(Condominio::competenciaAnterior(QStringLiteral("abc")), QString());
    }

    void garantirCota()
    {
        unidades({1});
        const qint64 nova = Condominio::garantirCota(51);
        QVERIFY(nova > 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas WHERE id = ? AND id_imovel = 51 AND "
                                                   "id_responsavel = 0 AND calculo = 'fixo' AND valor_fixo = 0 AND ativo = 1"),
                                    {nova}),
                 1);
        QCOMPARE(Condominio::garantirCota(51), nova);
        // A de menor id, mesmo desativada
        BancoTeste::exec(QStringLiteral("UPDATE cotas SET ativo = 0"));
        QCOMPARE(Condominio::garantirCota(51), nova);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cotas")), 1);
    }

    void totalDespesas()
    {
        unidades({1});
        BancoTeste::exec(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, descricao, valor, rateavel) VALUES "
                                        "(5, '2026-03', 'Água', 1200.50, 1), (5, '2026-03', 'Obra', 800, 0), "
                                        "(5, '2026-04', 'Luz', 99, 1), (6, '2026-03', 'Outro', 10, 1)"));
        QCOMPARE(Condominio::totalDespesas(5, QStringLiteral("2026-03"), true), 1200.50);
        QCOMPARE(Condominio::totalDespesas(5, QStringLiteral("2026-03"), false), 2000.50);
        QCOMPARE(Condominio::totalDespesas(5, QStringLiteral("2026-05"), false), 0.0);
    }

    void dividir_data()
    {
        QTest::addColumn<QList<double>>("fracoes");
        QTest::addColumn<QString>("divisao");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("valores"); // das unidades 51, 52, 53
        // 100,00 em três: 33,33 cada e o centavo que sobra na primeira das maiores
        QTest::newRow("iguais, sobra um centavo") << QList<double>{1, 1, 1} << "igual" << 100.0 << QList<double>{33.34, 33.33, 33.33};
        QTest::newRow("iguais, sem sobra") << QList<double>{0, 0, 0} << "igual" << 90.0 << QList<double>{30, 30, 30};
        // 1000,00 por 0,2 / 0,3 / 0,5: exatos
        QTest::newRow("fração exata") << QList<double>{0.2, 0.3, 0.5} << "fracao" << 1000.0 << QList<double>{200, 300, 500};
        // 100,00 por 1/1/2: 25,00 / 25,00 / 50,00
        QTest::newRow("fração com a maior") << QList<double>{1, 1, 2} << "fracao" << 100.0 << QList<double>{25, 25, 50};
        // 10,00 por 1/1/1 pela fração: 3,33 cada e o centavo que sobra na primeira
        QTest::newRow("fração, sobra na primeira") << QList<double>{1, 1, 1} << "fracao" << 10.0 << QList<double>{3.34, 3.33, 3.33};
        // 0,05 por 1/2/2: 0,01 / 0,02 / 0,02 → sobra nenhuma
        QTest::newRow("centavos miúdos") << QList<double>{1, 2, 2} << "fracao" << 0.05 << QList<double>{0.01, 0.02, 0.02};
        // 0,07 por 1/2/3: 0,01 / 0,02 / 0,03 = 0,06; o centavo vai para a de maior parte (a 53)
        QTest::newRow("sobra na de maior parte") << QList<double>{1, 2, 3} << "fracao" << 0.07 << QList<double>{0.01, 0.02, 0.04};
    }
    void dividir()
    {
        QFETCH(QList<double>, fracoes);
        QFETCH(QString, divisao);
        QFETCH(double, total);
        QFETCH(QList<double>, valores);
        unidades(fracoes);
        for (int i = 0; i < 3; ++i)
            dono(51 + i, 7 + i);
        dono(54, 20); // desativada: fica de fora
        QString erro;
        const QMap<qint64, double> r = Condominio::dividir(5, total, divisao, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(r.keys(), QList<qint64>({51, 52, 53}));
        double soma = 0;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.value(51 + i), valores.at(i));
            soma += r.value(51 + i);
        }
        QCOMPARE(qRound64(soma * 100), qRound64(total * 100));
    }

    // Quem não tem quem pague (nem a cota desativada) fica de fora; sem ninguém cobrado, ou sem frações, o motivo
    void dividirSemUnidadesOuFracoes()
    {
        unidades({0, 0, 0});
        QString erro;
        QVERIFY(Condominio::dividir(5, 100, QStringLiteral("igual"), &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("o condomínio não tem unidades cobradas (com dono, inquilino ou quem paga, em Cotas de condomínio)"));
        dono(52, 8);
        dono(53, 9);
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, ativo) VALUES (1, 53, 0, 0)"));
        erro.clear();
        QVERIFY(Condominio::dividir(5, 100, QStringLiteral("fracao"), &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("as unidades não têm fração ideal (em Imóveis); cadastre as frações ou divida em partes iguais"));
        erro.clear();
        QMap<qint64, double> semPagador;
        const QMap<qint64, double> r = Condominio::dividir(5, 100, QStringLiteral("igual"), &erro, &semPagador);
        // A 53 com a cota desativada fica de fora; a 51 sem ninguém fica com a sua metade, que não é cobrada
        QCOMPARE(r.keys(), QList<qint64>({52}));
        QCOMPARE(r.value(52), 50.0);
        QCOMPARE(semPagador.keys(), QList<qint64>({51}));
        QCOMPARE(semPagador.value(51), 50.0);
    }

    // A unidade sem quem pague fica com a sua parte: as outras pagam só a delas
    void semQuemPagueFicaComASuaParte_data()
    {
        QTest::addColumn<QList<double>>("fracoes");
        QTest::addColumn<QString>("divisao");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<int>>("donos"); // das unidades 51, 52, 53; 0 = sem quem pague
        QTest::addColumn<QList<double>>("partes"); // a parte de cada uma, cobrada ou não
        // R$ 300,00 em três de fração igual, a 53 sem ninguém: 100,00 para cada, não 150,00 para as duas
        QTest::newRow("fração igual, a última sem ninguém") << QList<double>{1, 1, 1} << "fracao" << 300.0 << QList<int>{7, 8, 0}
                                                            << QList<double>{100, 100, 100};
        QTest::newRow("partes iguais, a primeira sem ninguém") << QList<double>{0, 0, 0} << "igual" << 300.0 << QList<int>{0, 8, 9}
                                                               << QList<double>{100, 100, 100};
        // 1000,00 por 0,2 / 0,3 / 0,5 com a maior sem ninguém: 200,00 e 300,00 cobrados, os 500,00 dela não
        QTest::newRow("a maior sem ninguém") << QList<double>{0.2, 0.3, 0.5} << "fracao" << 1000.0 << QList<int>{7, 8, 0}
                                             << QList<double>{200, 300, 500};
        // 100,00 em três: o centavo que sobra fica na primeira das maiores, cobrada ou não
        QTest::newRow("o centavo na sem ninguém") << QList<double>{1, 1, 1} << "igual" << 100.0 << QList<int>{0, 8, 9}
                                                  << QList<double>{33.34, 33.33, 33.33};
    }
    void semQuemPagueFicaComASuaParte()
    {
        QFETCH(QList<double>, fracoes);
        QFETCH(QString, divisao);
        QFETCH(double, total);
        QFETCH(QList<int>, donos);
        QFETCH(QList<double>, partes);
        unidades(fracoes);
        for (int i = 0; i < 3; ++i)
            if (donos.at(i) > 0)
                dono(51 + i, donos.at(i));
        QString erro;
        QMap<qint64, double> semPagador;
        const QMap<qint64, double> r = Condominio::dividir(5, total, divisao, &erro, &semPagador);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        for (int i = 0; i < 3; ++i) {
            const qint64 u = 51 + i;
            QCOMPARE(r.contains(u), donos.at(i) > 0);
            QCOMPARE(semPagador.contains(u), donos.at(i) == 0);
            QCOMPARE(donos.at(i) > 0 ? r.value(u) : semPagador.value(u), partes.at(i));
        }
    }
};

QTEST_MAIN(TstCotas)
#include "tst_cotas.moc"
