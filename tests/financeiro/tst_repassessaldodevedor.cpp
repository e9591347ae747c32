#include "suporte/BancoTeste.h"

#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"
#include "financeiro/RepassesView.h"
#include "informes/InformeIr.h"
#include "lancamentos/Lancamentos.h"

#include <QApplication>
#include <QLocale>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// Os donos do imóvel: (pessoa, parte)
using Donos = QList<QPair<int, double>>;

// O que um mês registrado deixa o proprietário devendo (o 1º aluguel pequeno que paga a taxa de intermediação, um
// desconto maior que o mês) vai para os repasses seguintes do mesmo contrato, numa linha de desconto com o mês, até
// ser coberto; a conta do repasse e o extrato o mostram, e o informe do IR segue contando o aluguel e a taxa de cada
// mês como foram. O contrato que acaba com o proprietário devendo diz isso na tela dos repasses.
class TstRepassesSaldoDevedor : public QObject
{
    Q_OBJECT

    // O contrato 1 (taxa de 10%, intermediação de 555,55) do imóvel 10; o 1º aluguel (03/2026, R$ 27,13 proporcional)
    // pago em 20/03, o de 04/2026 (R$ 1.482,23) em 05/04. Os donos e as partes vêm de cada caso
    static void montar(const Donos &donos)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Ana Souza'), (3, 'Bruno Lima'), "
                                        "(4, 'Carla Dias'), (9, 'Davi Inquilino')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        for (const auto &d : donos)
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, ?, ?)"),
                             {d.first, d.second});
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, intermediacao_valor) "
                                        "VALUES (1, 10, 10, 555.55)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 9, 'locatario')"));
        pago(1, QStringLiteral("2026-03"), 27.13, QStringLiteral("2026-03-20"));
        pago(2, QStringLiteral("2026-04"), 1482.23, QStringLiteral("2026-04-05"));
    }
    static void pago(int id, const QString &competencia, double valor, const QString &em)
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_imovel, tipo, valor, "
                                        "valor_pago, pago_em, situacao, repassar) VALUES (?, ?, 9, 1, 10, 'aluguel', ?, ?, ?, "
                                        "'pago', 1)"),
                         {id, competencia, valor, valor, em});
    }
    // O mês registrado, linha a linha, como a tela o faz
    static void registrar(const QString &competencia, const QDate &em)
    {
        for (const Repasses::Linha &l : Repasses::doMes(competencia)) {
            QString erro;
            QVERIFY2(Repasses::marcarRepassado(competencia, l, em, QStringLiteral("pix"), QString(), &erro), qPrintable(erro));
        }
    }
    // "nome:líquido" de cada linha do mês, pela ordem da tela
    static QStringList liquidos(const QString &competencia)
    {
        QStringList l;
        for (const Repasses::Linha &r : Repasses::doMes(competencia))
            l << QStringLiteral("%1:%2").arg(r.proprietario, QString::number(r.valor, 'f', 2));
        return l;
    }
    static Repasses::Linha linhaDe(const QString &competencia, int idPessoa)
    {
        for (const Repasses::Linha &l : Repasses::doMes(competencia))
            if (l.id_pessoa == idPessoa)
                return l;
        return Repasses::Linha();
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Março registrado negativo; abril desconta o que cada um ficou devendo, com o mês, e a conta do repasse de abril
    // é do que sobra. As partes do 1º aluguel e da taxa fecham o todo (o centavo fica com a maior parte)
    void oMesSeguinteDescontaODevido_data()
    {
        QTest::addColumn<Donos>("donos");
        QTest::addColumn<QStringList>("marco");
        QTest::addColumn<QStringList>("devidos");  // o que cada um leva de março para abril
        QTest::addColumn<QStringList>("abril");
        QTest::newRow("três donos de 33,33%, 33,33% e 33,34%")
            << Donos{{2, 33.33}, {3, 33.33}, {4, 33.34}}
            << QStringList{"Ana Souza:-176.12", "Bruno Lima:-176.12", "Carla Dias:-176.18"}
            << QStringList{"176.12", "176.12", "176.18"}
            << QStringList{"Ana Souza:268.51", "Bruno Lima:268.51", "Carla Dias:268.57"};
        QTest::newRow("dois donos de 50%")
            << Donos{{2, 50}, {3, 50}} << QStringList{"Ana Souza:-264.21", "Bruno Lima:-264.21"}
            << QStringList{"264.21", "264.21"} << QStringList{"Ana Souza:402.79", "Bruno Lima:402.80"};
    }
    void oMesSeguinteDescontaODevido()
    {
        QFETCH(Donos, donos);
        QFETCH(QStringList, marco);
        QFETCH(QStringList, devidos);
        QFETCH(QStringList, abril);
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar(donos);
        QCOMPARE(liquidos(QStringLiteral("2026-03")), marco);
        registrar(QStringLiteral("2026-03"), QDate(2026, 4, 10));

        const QList<Repasses::Linha> linhas = Repasses::doMes(QStringLiteral("2026-04"));
        QCOMPARE(linhas.size(), donos.size());
        for (int i = 0; i < linhas.size(); ++i) {
            const Repasses::Linha &l = linhas.at(i);
            QCOMPARE(QString::number(l.saldoDevedor, 'f', 2), devidos.at(i));
            QCOMPARE(l.mesDoSaldoDevedor, QStringLiteral("2026-03"));
            QVERIFY(!l.listaDescontos.isEmpty());
            QCOMPARE(l.listaDescontos.first().first, QStringLiteral("Saldo devedor do repasse de 03/2026"));
            QCOMPARE(QString::number(l.listaDescontos.first().second, 'f', 2), devidos.at(i));
            QCOMPARE(QString::number(l.descontos, 'f', 2), devidos.at(i));
            QCOMPARE(l.intermediacao, 0.0);
        }
        QCOMPARE(liquidos(QStringLiteral("2026-04")), abril);

        // A conta do repasse de abril é do que sobra, e o extrato mostra a linha do que ficou devendo
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2026-04"), &erro), int(donos.size()));
        QStringList contas;
        for (const ContasPagar::Conta &c : ContasPagar::listar(QStringLiteral("todas"), QDate(), QDate(), QStringLiteral("repasse")))
            contas << QStringLiteral("%1:%2").arg(c.nome_pessoa, QString::number(c.valor, 'f', 2));
        contas.sort();
        QCOMPARE(contas, abril);
        const QString extrato = Repasses::extratoHtml(2, QStringLiteral("2026-04"));
        QVERIFY2(extrato.contains(QStringLiteral("<tr><td colspan='2'>(−) Saldo devedor do repasse de 03/2026</td><td class='v'>R$ %1"
                                                 "</td></tr>")
                                      .arg(QLocale().toString(devidos.first().toDouble(), 'f', 2))),
                 qPrintable(extrato));

        // Abril registrado cobre o que março deixou: maio não desconta nada
        registrar(QStringLiteral("2026-04"), QDate(2026, 5, 10));
        pago(3, QStringLiteral("2026-05"), 1482.23, QStringLiteral("2026-05-05"));
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2026-05"))) {
            QCOMPARE(l.saldoDevedor, 0.0);
            QVERIFY(l.listaDescontos.isEmpty());
        }

        // O informe do IR conta o aluguel e a taxa de cada mês como foram (a taxa de março é a intermediação)
        const QList<InformeIr::Resumo> informes = InformeIr::doAno(2026, true, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(informes.size(), donos.size());
        double bruto = 0, taxa = 0;
        for (const InformeIr::Resumo &r : informes) {
            bruto += r.totalBruto;
            taxa += r.totalTaxa;
        }
        QCOMPARE(QString::number(bruto, 'f', 2), QStringLiteral("2991.59"));
        QCOMPARE(QString::number(taxa, 'f', 2), QStringLiteral("851.99"));
    }

    // O que abril não cobre (um conserto grande) passa a maio, agora com o mês de abril
    void ateSerCoberto()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar({{2, 50}, {3, 50}});
        registrar(QStringLiteral("2026-03"), QDate(2026, 4, 10));
        QString erro;
        QVERIFY2(Repasses::adicionarDesconto(QStringLiteral("2026-04"), 1, QStringLiteral("conserto"), QStringLiteral("Telhado"),
                                             1000, &erro),
                 qPrintable(erro));
        QCOMPARE(liquidos(QStringLiteral("2026-04")), QStringList({"Ana Souza:-97.21", "Bruno Lima:-97.20"}));
        registrar(QStringLiteral("2026-04"), QDate(2026, 5, 10));
        pago(3, QStringLiteral("2026-05"), 1482.23, QStringLiteral("2026-05-05"));
        const Repasses::Linha ana = linhaDe(QStringLiteral("2026-05"), 2);
        QCOMPARE(ana.listaDescontos, (QList<QPair<QString, double>>{{QStringLiteral("Saldo devedor do repasse de 04/2026"), 97.21}}));
        QCOMPARE(liquidos(QStringLiteral("2026-05")), QStringList({"Ana Souza:569.79", "Bruno Lima:569.81"}));
    }

    // Registrado maio antes de abril, maio leva o que março deixou e abril não o desconta de novo
    void registradoForaDeOrdem()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar({{2, 50}, {3, 50}});
        registrar(QStringLiteral("2026-03"), QDate(2026, 4, 10));
        pago(3, QStringLiteral("2026-05"), 1482.23, QStringLiteral("2026-05-05"));
        QCOMPARE(liquidos(QStringLiteral("2026-04")), QStringList({"Ana Souza:402.79", "Bruno Lima:402.80"}));
        QCOMPARE(liquidos(QStringLiteral("2026-05")), QStringList({"Ana Souza:402.79", "Bruno Lima:402.80"}));
        registrar(QStringLiteral("2026-05"), QDate(2026, 6, 10));
        QCOMPARE(liquidos(QStringLiteral("2026-04")), QStringList({"Ana Souza:667.00", "Bruno Lima:667.01"}));
        // O registrado segue o que gravou, sem diferença
        const Repasses::Linha maio = linhaDe(QStringLiteral("2026-05"), 2);
        QCOMPARE(maio.valor, 402.79);
        QCOMPARE(maio.valorCalculado, 402.79);
    }

    // O contrato encerrado com o proprietário devendo: nos meses seguintes, sem aluguel, a linha de quem deve fica na
    // tela dizendo isso (a de quem não deve não aparece), e a conta do repasse não nasce
    void contratoEncerradoDevendo()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar({{2, 50}, {3, 50}});
        BancoTeste::exec(QStringLiteral("DELETE FROM lancamentos WHERE id = 2"));
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET situacao = 'encerrado', encerrado_em = '2026-03-31' WHERE id = 1"));
        const Repasses::Linha ana = linhaDe(QStringLiteral("2026-03"), 2);
        QString erro;
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2026-03"), ana, QDate(2026, 4, 10), QStringLiteral("pix"), QString(), &erro),
                 qPrintable(erro));
        for (const QString &mes : {QStringLiteral("2026-04"), QStringLiteral("2026-07")}) {
            const QList<Repasses::Linha> linhas = Repasses::doMes(mes);
            QCOMPARE(linhas.size(), 1);
            QCOMPARE(linhas.first().id_pessoa, 2);
            QCOMPARE(linhas.first().recebido, 0.0);
            QCOMPARE(linhas.first().valor, -264.21);
            QVERIFY(linhas.first().contratoEncerrado);
        }
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2026-04"), &erro), 0);

        RepassesView tela;
        tela.mudarMes(Lancamentos::mesesEntre(tela.competencia(), QStringLiteral("2026-04")));
        QCOMPARE(tela.competencia(), QStringLiteral("2026-04"));
        auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        QCOMPARE(tabela->rowCount(), 1);
        QCOMPARE(tabela->item(0, 5)->text(), QStringLiteral("R$ 264,21"));
        QCOMPARE(tabela->item(0, 5)->toolTip(), QStringLiteral("Saldo devedor do repasse de 03/2026: R$ 264,21"));
        QCOMPARE(tabela->item(0, 7)->text(), QStringLiteral("Contrato encerrado: o proprietário deve R$ 264,21"));
    }
};

QTEST_MAIN(TstRepassesSaldoDevedor)
#include "tst_repassessaldodevedor.moc"
