#include "suporte/BancoTeste.h"

#include "comuns/Dinheiro.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QLocale>
#include <QtTest>

// O cálculo do mês dos repasses: o regime de caixa (pela data do pagamento), a parte de cada dono sobre a
// soma das partes, a taxa de administração e a de intermediação, os descontos, o gravado diante do
// calculado e a ordem das linhas.
class TstRepasses : public QObject
{
    Q_OBJECT

private:
    // Pessoas: 2 Beatriz e 3 Carlos (donos), 4 Daniel e 5 Amanda (inquilinas do contrato 1); o imóvel 10
    // (Apto 101, Rua das Flores 20) do contrato 1, taxa de 10%
    static void montarBase()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Beatriz Lima'), (3, 'Carlos Souza'), "
                                        "(4, 'Daniel Rocha'), (5, 'Amanda Reis'), (6, 'Ester Fiadora')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel) VALUES (1, 10, 10, 600)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                        "(1, 4, 'locatario'), (1, 5, 'locatario'), (1, 6, 'fiador')"));
    }
    static void donos(const QList<QPair<int, double>> &lista, int imovel = 10)
    {
        for (const auto &d : lista)
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"),
                             {imovel, d.first, d.second});
    }
    // Até três donos do imóvel 10 (Beatriz 2, Carlos 3 e Gil 7), com as partes dadas, nessa ordem; os ids deles
    static QList<int> tresDonos(const QList<double> &partes)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (7, 'Gil Ramos')"));
        const QList<int> ids = {2, 3, 7};
        for (int i = 0; i < partes.size(); ++i)
            donos({{ids.at(i), partes.at(i)}});
        return ids;
    }
    static void pago(int id, int contrato, const QString &tipo, const QString &competencia, const QString &pagoEm, double valor,
                     const QString &descricao = QString(), const QString &situacao = QStringLiteral("pago"), int repassar = 1)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                        "valor_pago, pago_em, situacao, repassar) VALUES (?, ?, 4, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {id, competencia, contrato, tipo, descricao, valor, situacao == QLatin1String("pago") ? valor : 0.0,
                          pagoEm, situacao, repassar});
    }
    // O exemplo: em maio, aluguel 600 e multa 12 (na base) e 40 de água (fora dela); desconto de 150
    static void montarExemplo()
    {
        montarBase();
        donos({{2, 60}, {3, 40}});
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 600, QStringLiteral("Aluguel de maio"));
        pago(101, 1, QStringLiteral("multa"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 12);
        pago(102, 1, QStringLiteral("agua"), QStringLiteral("2025-04"), QStringLiteral("2025-05-03"), 40, QStringLiteral("  Água de abril  "));
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                        "(1, '2025-05', 1, 'Conserto da pia', 150, 'conserto')"));
    }
    static Repasses::Linha linhaDe(const QList<Repasses::Linha> &linhas, int idPessoa, int idContrato = 1)
    {
        for (const Repasses::Linha &l : linhas)
            if (l.id_pessoa == idPessoa && l.id_contrato == idContrato)
                return l;
        return Repasses::Linha();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Os números do exemplo, ao centavo
    void exemploDoMes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarExemplo();
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(linhas.size(), 2);
        const Repasses::Linha &a = linhas.at(0);
        const Repasses::Linha &c = linhas.at(1);
        QCOMPARE(a.id_pessoa, 2);
        QCOMPARE(a.proprietario, QStringLiteral("Beatriz Lima"));
        QCOMPARE(a.imovel, Imoveis::descricao(10));
        QVERIFY(!a.imovel.isEmpty());
        QCOMPARE(a.inquilino, QStringLiteral("Amanda Reis")); // a primeira pelo nome, e fiador não conta
        QCOMPARE(a.percentual, 60.0);
        QCOMPARE(a.somaDosPercentuais, 100.0);
        QVERIFY(Repasses::partesSomam100(a));
        QCOMPARE(a.recebido, 391.20);
        QCOMPARE(a.base_taxa, 367.20);
        QCOMPARE(a.taxa_pct, 10.0);
        QCOMPARE(a.taxa_valor, 36.72);
        QCOMPARE(a.descontos, 90.00);
        QCOMPARE(a.intermediacao, 0.0);
        QCOMPARE(a.valor, 264.48);
        QCOMPARE(a.valorCalculado, 264.48);
        QCOMPARE(a.id, 0);
        QVERIFY(a.repassado_em.isEmpty() && a.forma.isEmpty() && a.observacao.isEmpty());

        QCOMPARE(c.id_pessoa, 3);
        QCOMPARE(c.recebido, 260.80);
        QCOMPARE(c.base_taxa, 244.80);
        QCOMPARE(c.taxa_valor, 24.48);
        QCOMPARE(c.descontos, 60.00);
        QCOMPARE(c.valor, 176.32);

        // Os itens na ordem do pagamento, com a parte do dono e o texto da descrição (ou do tipo) e do mês
        QCOMPARE(a.itens.size(), 3);
        QCOMPARE(a.itens.at(0).pago_em, QStringLiteral("2025-05-03"));
        QCOMPARE(a.itens.at(0).descricao, QStringLiteral("Água de abril · 04/2025"));
        QCOMPARE(a.itens.at(0).valor, 24.00);
        QVERIFY(!a.itens.at(0).naBaseDaTaxa);
        QCOMPARE(a.itens.at(1).descricao, QStringLiteral("Aluguel de maio · 05/2025"));
        QCOMPARE(a.itens.at(1).valor, 360.00);
        QVERIFY(a.itens.at(1).naBaseDaTaxa);
        QCOMPARE(a.itens.at(2).descricao, Lancamentos::nomeDoTipo(QStringLiteral("multa")) + QStringLiteral(" · 05/2025"));
        QCOMPARE(a.itens.at(2).valor, 7.20);
        QVERIFY(a.itens.at(2).naBaseDaTaxa);
        QCOMPARE(c.itens.at(1).valor, 240.00);
        QCOMPARE(a.listaDescontos, (QList<QPair<QString, double>>{{QStringLiteral("Conserto da pia"), 90.0}}));
        QCOMPARE(c.listaDescontos, (QList<QPair<QString, double>>{{QStringLiteral("Conserto da pia"), 60.0}}));
    }

    // Cada dono leva a sua parte sobre a soma das partes: nunca se paga mais do que entrou
    void partesSobreASoma_data()
    {
        QTest::addColumn<QList<double>>("partes");
        QTest::addColumn<QList<double>>("recebidos");
        QTest::addColumn<double>("soma");
        QTest::newRow("dois a 100%") << QList<double>{100, 100} << QList<double>{326.00, 326.00} << 200.0;
        QTest::newRow("parte 0 conta 100") << QList<double>{0, 100} << QList<double>{326.00, 326.00} << 200.0;
        QTest::newRow("parte negativa conta 100") << QList<double>{-5, 0} << QList<double>{326.00, 326.00} << 200.0;
        QTest::newRow("um só a 50%") << QList<double>{50} << QList<double>{652.00} << 50.0;
        // 652 ÷ 3 = 217,333...: o centavo que falta fica com o de menor id (as partes são iguais)
        QTest::newRow("três a 33,33%") << QList<double>{33.33, 33.33, 33.33} << QList<double>{217.34, 217.33, 217.33} << 99.99;
        QTest::newRow("70 e 30") << QList<double>{70, 30} << QList<double>{456.40, 195.60} << 100.0;
    }
    void partesSobreASoma()
    {
        QFETCH(QList<double>, partes);
        QFETCH(QList<double>, recebidos);
        QFETCH(double, soma);
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        const QList<int> ids = tresDonos(partes);
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 600);
        pago(101, 1, QStringLiteral("agua"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 52);
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(linhas.size(), partes.size());
        for (int i = 0; i < partes.size(); ++i) {
            const Repasses::Linha l = linhaDe(linhas, ids.at(i));
            QCOMPARE(l.percentual, partes.at(i) > 0 ? partes.at(i) : 100.0);
            QCOMPARE(l.somaDosPercentuais, soma);
            // A soma a um centésimo de 100 (três a 33,33) conta como 100, como no cadastro do imóvel
            QCOMPARE(Repasses::partesSomam100(l), qAbs(soma - 100) < 0.0101);
            QCOMPARE(l.recebido, recebidos.at(i));
            QCOMPARE(l.base_taxa, Dinheiro::arredondar(l.percentual / soma * 600));
            QCOMPARE(l.taxa_valor, Dinheiro::arredondar(l.base_taxa * 10 / 100));
            QCOMPARE(l.itens.size(), 2);
            QCOMPARE(l.itens.at(0).valor + l.itens.at(1).valor, l.recebido);
        }
    }

    // Um valor repartido entre os donos soma o valor inteiro, ao centavo: o recebido, cada item, cada desconto e a
    // taxa de intermediação. O centavo do arredondamento (a mais ou a menos) fica com o dono de maior parte; entre
    // partes iguais, com o de menor id. A taxa de administração continua sobre a base arredondada de cada um.
    void partesSomamOTodo_data()
    {
        QTest::addColumn<QList<double>>("partes"); // dos donos 2, 3 e 7, nessa ordem
        QTest::addColumn<double>("recebido");      // o aluguel do mês e 10,00 de multa
        QTest::addColumn<double>("desconto");
        QTest::addColumn<double>("intermediacao");
        QTest::addColumn<QList<double>>("recebidos");
        QTest::addColumn<QList<double>>("descontos");
        QTest::addColumn<QList<double>>("intermediacoes");
        // 1.300,00 ÷ 3 = 433,333...: falta um centavo, que vai ao de menor id; 100,01 ÷ 3 = 33,336... dá 33,34 a cada
        // um, um centavo a mais, que sai do mesmo; 617,29 ÷ 3 = 205,763...: falta um centavo
        QTest::newRow("três a 33,33%") << QList<double>{33.33, 33.33, 33.33} << 1300.0 << 100.01 << 617.29
                                       << QList<double>{433.34, 433.33, 433.33} << QList<double>{33.33, 33.34, 33.34}
                                       << QList<double>{205.77, 205.76, 205.76};
        QTest::newRow("três, sem intermediação") << QList<double>{33.33, 33.33, 33.33} << 1300.0 << 100.01 << 0.0
                                                 << QList<double>{433.34, 433.33, 433.33} << QList<double>{33.33, 33.34, 33.34}
                                                 << QList<double>{0.0, 0.0, 0.0};
        // Duas metades de 100,01: 50,005 arredonda para 50,01 nos dois; o centavo a mais sai do de menor id
        QTest::newRow("duas metades") << QList<double>{50, 50} << 100.01 << 0.05 << 0.0 << QList<double>{50.00, 50.01}
                                      << QList<double>{0.02, 0.03} << QList<double>{0.0, 0.0};
        // A maior parte leva a diferença, seja qual for o id: 30% e 70% de 10,05 dão 3,02 e 7,04 (um centavo a mais)
        QTest::newRow("a maior parte") << QList<double>{30, 70} << 10.05 << 0.05 << 0.0 << QList<double>{3.02, 7.03}
                                       << QList<double>{0.02, 0.03} << QList<double>{0.0, 0.0};
        QTest::newRow("um dono") << QList<double>{100} << 1300.0 << 100.01 << 617.29 << QList<double>{1300.0}
                                 << QList<double>{100.01} << QList<double>{617.29};
    }
    void partesSomamOTodo()
    {
        QFETCH(QList<double>, partes);
        QFETCH(double, recebido);
        QFETCH(double, desconto);
        QFETCH(double, intermediacao);
        QFETCH(QList<double>, recebidos);
        QFETCH(QList<double>, descontos);
        QFETCH(QList<double>, intermediacoes);
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        const QList<int> ids = tresDonos(partes);
        // O aluguel de 05 é o 1º do contrato: com a taxa de intermediação, paga a taxa e fica fora da base
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = ? WHERE id = 1"), {intermediacao});
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"),
             Dinheiro::arredondar(recebido - 10));
        pago(101, 1, QStringLiteral("multa"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 10);
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                        "(1, '2025-05', 1, 'Conserto', ?, 'conserto')"),
                         {desconto});
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(linhas.size(), partes.size());
        double somaRecebido = 0, somaDescontos = 0, somaIntermediacao = 0, somaBase = 0;
        QList<double> somaDosItens(2, 0);
        for (int i = 0; i < partes.size(); ++i) {
            const Repasses::Linha l = linhaDe(linhas, ids.at(i));
            QCOMPARE(l.recebido, recebidos.at(i));
            QCOMPARE(l.descontos, descontos.at(i));
            QCOMPARE(l.listaDescontos, (QList<QPair<QString, double>>{{QStringLiteral("Conserto"), descontos.at(i)}}));
            QCOMPARE(l.intermediacao, intermediacoes.at(i));
            QCOMPARE(l.taxa_valor, Dinheiro::arredondar(l.base_taxa * 10 / 100));
            QCOMPARE(l.valor, Dinheiro::arredondar(l.recebido - l.taxa_valor - l.descontos - l.intermediacao));
            somaRecebido += l.recebido;
            somaDescontos += l.descontos;
            somaIntermediacao += l.intermediacao;
            somaBase += l.base_taxa;
            QCOMPARE(l.itens.size(), 2);
            for (int k = 0; k < 2; ++k)
                somaDosItens[k] += l.itens.at(k).valor;
        }
        QCOMPARE(Dinheiro::arredondar(somaRecebido), recebido);
        QCOMPARE(Dinheiro::arredondar(somaBase), intermediacao > 0 ? 10.0 : recebido);
        QCOMPARE(Dinheiro::arredondar(somaDescontos), desconto);
        QCOMPARE(Dinheiro::arredondar(somaIntermediacao), intermediacao);
        QCOMPARE(Dinheiro::arredondar(somaDosItens.at(0)), Dinheiro::arredondar(recebido - 10));
        QCOMPARE(Dinheiro::arredondar(somaDosItens.at(1)), 10.0);
    }

    // O extrato de cada dono fecha: os itens recebidos somam o "Total recebido" dele e os descontos listados somam o
    // desconto do mês, e cada item e cada desconto, somado entre os donos, é o valor inteiro. O total de cada dono é
    // o mesmo da divisão do mês inteiro (o recebido de 200,02 entre três dá 66,68, 66,67 e 66,67)
    void extratoDeCadaDonoFecha_data()
    {
        QTest::addColumn<QList<double>>("partes"); // dos donos 2, 3 e 7, nessa ordem
        QTest::addColumn<QList<double>>("itens");  // pagos no mês, na ordem do pagamento
        QTest::addColumn<QList<double>>("descontos");
        QTest::addColumn<QList<double>>("recebidos");
        QTest::addColumn<QList<double>>("totaisDosDescontos");
        QTest::newRow("três a 33,33%") << QList<double>{33.33, 33.33, 33.33} << QList<double>{100.01, 100.01}
                                       << QList<double>{100.01, 100.01} << QList<double>{66.68, 66.67, 66.67}
                                       << QList<double>{66.68, 66.67, 66.67};
        QTest::newRow("três itens pequenos") << QList<double>{33.33, 33.33, 33.33} << QList<double>{0.05, 0.05, 0.05}
                                             << QList<double>{0.01, 0.01, 0.01} << QList<double>{0.05, 0.05, 0.05}
                                             << QList<double>{0.01, 0.01, 0.01};
        QTest::newRow("duas metades") << QList<double>{50, 50} << QList<double>{10.01, 20.03, 5.05} << QList<double>{1.01, 1.03}
                                      << QList<double>{17.54, 17.55} << QList<double>{1.02, 1.02};
        QTest::newRow("60 e 40") << QList<double>{60, 40} << QList<double>{10.01, 20.03, 5.05} << QList<double>{1.01, 1.03}
                                 << QList<double>{21.05, 14.04} << QList<double>{1.22, 0.82};
    }
    void extratoDeCadaDonoFecha()
    {
        QFETCH(QList<double>, partes);
        QFETCH(QList<double>, itens);
        QFETCH(QList<double>, descontos);
        QFETCH(QList<double>, recebidos);
        QFETCH(QList<double>, totaisDosDescontos);
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        const QList<int> ids = tresDonos(partes);
        for (int i = 0; i < itens.size(); ++i)
            pago(100 + i, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-0%1").arg(i + 1), itens.at(i));
        for (int i = 0; i < descontos.size(); ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                            "(?, '2025-05', 1, ?, ?, 'conserto')"),
                             {i + 1, QStringLiteral("Conserto %1").arg(i + 1), descontos.at(i)});
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(linhas.size(), partes.size());
        QList<double> porItem(itens.size(), 0), porDesconto(descontos.size(), 0);
        for (int k = 0; k < partes.size(); ++k) {
            const Repasses::Linha l = linhaDe(linhas, ids.at(k));
            QCOMPARE(l.recebido, recebidos.at(k));
            QCOMPARE(l.descontos, totaisDosDescontos.at(k));
            QCOMPARE(l.itens.size(), itens.size());
            QCOMPARE(l.listaDescontos.size(), descontos.size());
            double somaDosItens = 0, somaDosDescontos = 0;
            for (int i = 0; i < itens.size(); ++i) {
                somaDosItens += l.itens.at(i).valor;
                porItem[i] += l.itens.at(i).valor;
            }
            for (int i = 0; i < descontos.size(); ++i) {
                somaDosDescontos += l.listaDescontos.at(i).second;
                porDesconto[i] += l.listaDescontos.at(i).second;
            }
            QCOMPARE(Dinheiro::arredondar(somaDosItens), l.recebido);
            QCOMPARE(Dinheiro::arredondar(somaDosDescontos), l.descontos);
        }
        for (int i = 0; i < itens.size(); ++i)
            QCOMPARE(Dinheiro::arredondar(porItem.at(i)), itens.at(i));
        for (int i = 0; i < descontos.size(); ++i)
            QCOMPARE(Dinheiro::arredondar(porDesconto.at(i)), descontos.at(i));
    }

    // A taxa de intermediação é cobrada uma vez por contrato: gravada num repasse, não volta noutro mês quando o
    // primeiro pagamento do 1º aluguel muda de mês depois (o recebimento desfeito e refeito no mês seguinte). O que
    // abril registrado deixou o dono devendo sai de maio, numa linha com o mês
    void intermediacaoUmaVez()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        donos({{2, 100}});
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 617.29 WHERE id = 1"));
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-04"), QStringLiteral("2025-04-20"), 40.63);
        const QList<Repasses::Linha> abril = Repasses::doMes(QStringLiteral("2025-04"));
        QCOMPARE(abril.size(), 1);
        QCOMPARE(abril.first().intermediacao, 617.29);
        QVERIFY(Repasses::marcarRepassado(QStringLiteral("2025-04"), abril.first(), QDate(2025, 5, 10), QStringLiteral("pix"),
                                          QString()));
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '2025-05-03' WHERE id = 100"));
        pago(101, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-03"), 600);
        const QList<Repasses::Linha> maio = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(maio.size(), 1);
        QCOMPARE(maio.first().intermediacao, 0.0);
        // O 1º aluguel segue fora da base (pagou a intermediação), o de maio entra
        QCOMPARE(maio.first().base_taxa, 600.0);
        QCOMPARE(maio.first().listaDescontos,
                 (QList<QPair<QString, double>>{{QStringLiteral("Saldo devedor do repasse de 04/2025"), 576.66}}));
        QCOMPARE(maio.first().valor, 3.97);
        // Abril segue com a taxa gravada
        QCOMPARE(Repasses::doMes(QStringLiteral("2025-04")).value(0).intermediacao, 617.29);
    }

    // Regime de caixa: conta o que foi pago dentro do mês (as duas pontas), o que vai ao dono e está pago
    void limitesDoMes_data()
    {
        QTest::addColumn<QString>("pagoEm");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("repassar");
        QTest::addColumn<bool>("conta");
        QTest::newRow("primeiro dia") << "2025-02-01" << "pago" << 1 << true;
        QTest::newRow("último dia") << "2025-02-28" << "pago" << 1 << true;
        QTest::newRow("dia 1 do mês seguinte") << "2025-03-01" << "pago" << 1 << false;
        QTest::newRow("último dia do mês anterior") << "2025-01-31" << "pago" << 1 << false;
        QTest::newRow("fica com a imobiliária") << "2025-02-10" << "pago" << 0 << false;
        QTest::newRow("em aberto") << "2025-02-10" << "aberto" << 1 << false;
        QTest::newRow("cancelado") << "2025-02-10" << "cancelado" << 1 << false;
    }
    void limitesDoMes()
    {
        QFETCH(QString, pagoEm);
        QFETCH(QString, situacao);
        QFETCH(int, repassar);
        QFETCH(bool, conta);
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        donos({{2, 100}});
        // A competência do lançamento não importa: vale o mês do pagamento
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, "
                                        "pago_em, situacao, repassar) VALUES (1, '2024-11', 4, 1, 'aluguel', 500, 500, ?, ?, ?)"),
                         {pagoEm, situacao, repassar});
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-02"));
        QCOMPARE(linhas.size(), conta ? 1 : 0);
        if (conta) {
            QCOMPARE(linhas.first().recebido, 500.0);
            QCOMPARE(linhas.first().itens.first().descricao, Lancamentos::nomeDoTipo(QStringLiteral("aluguel")) + QStringLiteral(" · 11/2024"));
        }
    }

    void mesVazioOuInvalido_data()
    {
        QTest::addColumn<QString>("competencia");
        QTest::newRow("mês sem nada") << "2025-06";
        QTest::newRow("texto que não é mês") << "2025-13";
        QTest::newRow("vazio") << "";
    }
    void mesVazioOuInvalido()
    {
        QFETCH(QString, competencia);
        BancoTeste b;
        QVERIFY(b.ok());
        montarExemplo();
        QVERIFY(Repasses::doMes(competencia).isEmpty());
    }

    // Só um desconto no mês: nada recebido e o líquido negativo, a parte do dono no desconto
    void soDesconto()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        donos({{2, 60}, {3, 40}});
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                        "(1, '2025-07', 1, 'IPTU', 99.99, '')"));
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-07"));
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas.at(0).recebido, 0.0);
        QCOMPARE(linhas.at(0).itens.size(), 0);
        QCOMPARE(linhas.at(0).descontos, 59.99);
        QCOMPARE(linhas.at(0).valor, -59.99);
        QCOMPARE(linhas.at(1).descontos, 40.00);
        QCOMPARE(linhas.at(1).valor, -40.00);
        QCOMPARE(Repasses::descontos(QStringLiteral("2025-07"), 1).first().tipo, QStringLiteral("outro"));
    }

    void semDono()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-08"), 600);
        // Um dono cuja pessoa sumiu também não conta
        donos({{99, 50}});
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas.first().id_pessoa, 0);
        QCOMPARE(linhas.first().proprietario, QStringLiteral("(imóvel sem proprietário cadastrado)"));
        QCOMPARE(linhas.first().percentual, 100.0);
        QCOMPARE(linhas.first().recebido, 600.0);
        QCOMPARE(linhas.first().valor, 540.0);
        QVERIFY(Repasses::partesSomam100(linhas.first()));
    }

    // A taxa de intermediação de 500: o 1º aluguel (03/2025) pago primeiro em 02/04 paga a taxa em abril e
    // fica fora da base; a segunda parte dele, paga em maio, também fica fora, sem taxa de novo
    void intermediacao_data()
    {
        QTest::addColumn<double>("taxa");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<double>("intermediacaoDaBeatriz");
        QTest::addColumn<double>("baseDaBeatriz");
        QTest::addColumn<double>("valorDaBeatriz");
        // Abril: aluguel 03 de 400 e água de 100; metade de cada dono
        QTest::newRow("mês da taxa") << 500.0 << "2025-04" << 250.0 << 0.0 << 0.0;
        // Maio: os 200 que faltavam do aluguel 03 (fora da base) e o aluguel 04 de 600 (na base)
        QTest::newRow("mês seguinte") << 500.0 << "2025-05" << 0.0 << 300.0 << 370.0;
        QTest::newRow("taxa de 0,004 não é taxa") << 0.004 << "2025-04" << 0.0 << 200.0 << 230.0;
    }
    void intermediacao()
    {
        QFETCH(double, taxa);
        QFETCH(QString, competencia);
        QFETCH(double, intermediacaoDaBeatriz);
        QFETCH(double, baseDaBeatriz);
        QFETCH(double, valorDaBeatriz);
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        donos({{2, 50}, {3, 50}});
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = ? WHERE id = 1"), {taxa});
        // O aluguel de 02/2025 foi cancelado: o primeiro mês é o 03/2025
        pago(90, 1, QStringLiteral("aluguel"), QStringLiteral("2025-02"), QString(), 600, QString(), QStringLiteral("cancelado"));
        pago(100, 1, QStringLiteral("aluguel"), QStringLiteral("2025-03"), QStringLiteral("2025-04-02"), 400);
        pago(101, 1, QStringLiteral("agua"), QStringLiteral("2025-03"), QStringLiteral("2025-04-02"), 100);
        pago(102, 1, QStringLiteral("aluguel"), QStringLiteral("2025-03"), QStringLiteral("2025-05-06"), 200);
        pago(103, 1, QStringLiteral("aluguel"), QStringLiteral("2025-04"), QStringLiteral("2025-05-06"), 600);
        const QList<Repasses::Linha> linhas = Repasses::doMes(competencia);
        QCOMPARE(linhas.size(), 2);
        const Repasses::Linha l = linhaDe(linhas, 2);
        QCOMPARE(l.intermediacao, intermediacaoDaBeatriz);
        QCOMPARE(linhaDe(linhas, 3).intermediacao, intermediacaoDaBeatriz);
        QCOMPARE(l.base_taxa, baseDaBeatriz);
        QCOMPARE(l.valor, valorDaBeatriz);
        QCOMPARE(l.valor, Dinheiro::arredondar(l.recebido - l.taxa_valor - l.descontos - l.intermediacao));
    }

    // O primeiro aluguel que conta é o do menor mês não cancelado, mesmo pago depois de outro
    void primeiroAluguelCancelado()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarBase();
        donos({{2, 100}});
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 300 WHERE id = 1"));
        pago(90, 1, QStringLiteral("aluguel"), QStringLiteral("2025-01"), QString(), 600, QString(), QStringLiteral("cancelado"));
        pago(91, 1, QStringLiteral("aluguel"), QStringLiteral("2025-03"), QStringLiteral("2025-03-05"), 600);
        pago(92, 1, QStringLiteral("aluguel"), QStringLiteral("2025-02"), QStringLiteral("2025-04-07"), 600);
        // Março: o aluguel 03 não é o primeiro (o 02 é), entra na base e não há taxa
        const Repasses::Linha marco = Repasses::doMes(QStringLiteral("2025-03")).value(0);
        QCOMPARE(marco.intermediacao, 0.0);
        QCOMPARE(marco.base_taxa, 600.0);
        // Abril: o aluguel 02 pago agora leva a taxa e fica fora da base
        const Repasses::Linha abril = Repasses::doMes(QStringLiteral("2025-04")).value(0);
        QCOMPARE(abril.intermediacao, 300.0);
        QCOMPARE(abril.base_taxa, 0.0);
        QCOMPARE(abril.valor, 300.0);
        // O 1º mês ainda em aberto: nada de taxa, e o aluguel pago entra na base
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto', pago_em = '' WHERE id = 92"));
        const Repasses::Linha semPagamento = Repasses::doMes(QStringLiteral("2025-03")).value(0);
        QCOMPARE(semPagamento.intermediacao, 0.0);
        QCOMPARE(semPagamento.base_taxa, 600.0);
    }

    // Gravado o repasse, a linha mostra o gravado; o que muda depois só aparece no calculado
    void gravadoDianteDoCalculado()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montarExemplo();
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, base_taxa, "
                                        "taxa_pct, taxa_valor, descontos, intermediacao, valor, repassado_em, forma, observacao) VALUES "
                                        "(7, '2025-05', 1, 2, 60, 391.20, 367.20, 10, 36.72, 90, 0, 264.48, '2025-06-02', 'pix', 'ok'), "
                                        "(8, '2025-05', 1, 9, 10, 1, 1, 1, 1, 1, 0, 1, '2025-06-02', 'pix', '')"));
        pago(103, 1, QStringLiteral("aluguel"), QStringLiteral("2025-06"), QStringLiteral("2025-05-30"), 100);
        BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = 50"));
        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2025-05"));
        // O repasse gravado de quem não é mais dono não vira linha
        QCOMPARE(linhas.size(), 2);
        const Repasses::Linha a = linhaDe(linhas, 2);
        QCOMPARE(a.id, 7);
        QCOMPARE(a.valor, 264.48);
        QCOMPARE(a.recebido, 391.20);
        QCOMPARE(a.repassado_em, QStringLiteral("2025-06-02"));
        QCOMPARE(a.forma, QStringLiteral("pix"));
        QCOMPARE(a.observacao, QStringLiteral("ok"));
        // a parte, os itens e o calculado são de hoje: 50% de 752 - 10% de 356 - 75
        QCOMPARE(a.percentual, 50.0);
        QCOMPARE(a.itens.size(), 4);
        QCOMPARE(a.valorCalculado, 265.40);
        const Repasses::Linha c = linhaDe(linhas, 3);
        QCOMPARE(c.id, 0);
        QCOMPARE(c.valor, c.valorCalculado);
        QCOMPARE(c.valor, 265.40);
    }

    // Pelo colador do português sem caixa: Álvaro antes de ana; nomes iguais sem a caixa vão pelo imóvel
    void ordem()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'ana'), (2, 'Álvaro'), (3, 'ANA'), (4, 'Zé'), "
                                        "(5, 'bruno')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa B'), "
                                        "(11, 'casa', 'Casa A'), (12, 'casa', 'Casa C'), (13, 'casa', 'Casa D')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(10, 1, 100), (11, 3, 100), (12, 2, 50), (12, 4, 50), (13, 5, 100)"));
        for (int c = 1; c <= 4; ++c) {
            BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (?, ?)"), {c, 9 + c});
            pago(100 + c, c, QStringLiteral("aluguel"), QStringLiteral("2025-05"), QStringLiteral("2025-05-10"), 100);
        }
        QStringList ordem;
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2025-05"))) {
            QCOMPARE(l.imovel, Imoveis::descricao(l.id_contrato + 9));
            ordem << l.proprietario + QLatin1Char('/') + l.imovel.section(QLatin1Char(' '), 1, 1);
        }
        QCOMPARE(ordem, (QStringList{QStringLiteral("Álvaro/C"), QStringLiteral("ANA/A"), QStringLiteral("ana/B"),
                                     QStringLiteral("bruno/D"), QStringLiteral("Zé/C")}));
    }
};

QTEST_MAIN(TstRepasses)
#include "tst_repasses.moc"
