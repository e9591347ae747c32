#include "suporte/BancoTeste.h"

#include "financeiro/ContasPagar.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Recebimento.h"

#include <QLocale>
#include <QSqlQuery>
#include <QtTest>

// A conta a pagar de um repasse ainda não feito segue o repasse: um desconto, um recebimento, um recebimento desfeito
// e um repasse desfeito mudam o líquido do mês, e a lista, a baixa, o previsto do caixa e o cartão do início dizem o
// de agora. O caixa conta toda conta paga, também a de um repasse que o mês registrou depois sem o que pagar.
class TstContasDosRepasses : public QObject
{
    Q_OBJECT

    // O contrato 1 (taxa de 10%) da Casa 1, de Ana (60%) e Bruno (40%), alugada a Davi: R$ 1.500,00 de aluguel de
    // 12/2026 pagos em 05/12. Os repasses de dezembro: Ana 810,00 e Bruno 540,00; as contas deles vencem em 10/01/2027
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Ana Souza'), (3, 'Bruno Lima'), "
                                        "(9, 'Davi Inquilino')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 60), "
                                        "(10, 3, 40)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 9, 'locatario')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_imovel, tipo, "
                                        "descricao, valor, valor_pago, pago_em, situacao, forma_pagamento) VALUES (1, '2026-12', 9, "
                                        "1, 10, 'aluguel', 'Aluguel 12/2026', 1500, 1500, '2026-12-05', 'pago', 'pix')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('repasse_dia', '10')"));
    }
    static int contaDe(int idPessoa)
    {
        return BancoTeste::valor(QStringLiteral("SELECT id FROM contas_pagar WHERE chave_repasse = ?"),
                                 {Repasses::chave(QStringLiteral("2026-12"), 1, idPessoa)})
            .toInt();
    }
    // "nome:valor" das contas dos repasses, como a lista "A pagar" de janeiro as dá, e como estão gravadas
    static QStringList naLista()
    {
        QStringList l;
        for (const ContasPagar::Conta &c : ContasPagar::listar(QStringLiteral("apagar"), QDate(2027, 1, 1), QDate(2027, 1, 31),
                                                               QStringLiteral("repasse")))
            l << QStringLiteral("%1:%2").arg(c.nome_pessoa, QString::number(c.valor, 'f', 2));
        return l;
    }
    static QStringList gravadas()
    {
        QStringList l;
        QSqlQuery q(QStringLiteral("SELECT p.nome, c.valor FROM contas_pagar c JOIN pessoas p ON p.id = c.id_pessoa "
                                   "WHERE c.chave_repasse <> '' ORDER BY p.nome"));
        while (q.next())
            l << QStringLiteral("%1:%2").arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'f', 2));
        return l;
    }
    // O que o previsto de janeiro tem a pagar
    static double aPagarEmJaneiro() { return FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2027, 1, 1), true)).aPagar; }
    static Repasses::Linha linhaDe(int idPessoa)
    {
        for (const Repasses::Linha &l : Repasses::doMes(QStringLiteral("2026-12")))
            if (l.id_pessoa == idPessoa)
                return l;
        return Repasses::Linha();
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // O desconto depois das contas do mês: a conta gravada, a da lista, a da baixa, o previsto e o cartão do início
    // passam ao líquido de agora; tirado o desconto, voltam
    void oDescontoMudaAConta()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar();
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2026-12"), &erro), 2);
        QCOMPARE(naLista(), QStringList({"Ana Souza:810.00", "Bruno Lima:540.00"}));

        QVERIFY2(Repasses::adicionarDesconto(QStringLiteral("2026-12"), 1, QStringLiteral("conserto"),
                                             QStringLiteral("Conserto do portão"), 100, &erro),
                 qPrintable(erro));
        QCOMPARE(gravadas(), QStringList({"Ana Souza:750.00", "Bruno Lima:500.00"}));
        QCOMPARE(naLista(), QStringList({"Ana Souza:750.00", "Bruno Lima:500.00"}));
        const ContasPagar::Conta ana = ContasPagar::carregar(contaDe(2));
        QCOMPARE(ana.valor, 750.0);
        QVERIFY(ana.peloRepasse);
        QCOMPARE(aPagarEmJaneiro(), 1250.0);
        int quantas = 0;
        double soma = 0;
        QVERIFY(ContasPagar::emAbertoAte(QDate(2027, 1, 31), &quantas, &soma));
        QCOMPARE(quantas, 2);
        QCOMPARE(soma, 1250.0);

        // A baixa grava o que a conta mostra, e o repasse com ele
        QVERIFY2(ContasPagar::pagar(ana.id, QDate(2027, 1, 8), ana.valor, QStringLiteral("pix"), &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor_pago) FROM contas_pagar WHERE id = ?"), {ana.id})
                     .toString(),
                 QStringLiteral("750.00"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses WHERE id_pessoa = 2")).toString(),
                 QStringLiteral("750.00"));
        QCOMPARE(FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2027, 1, 1), false)).saiu, 750.0);

        // O repasse desfeito: a conta volta a ficar em aberto com o líquido de hoje (o desconto agora fora)
        const int idDesconto = BancoTeste::valor(QStringLiteral("SELECT id FROM repasse_descontos")).toInt();
        QVERIFY2(ContasPagar::desfazerPagamento(ana.id, &erro), qPrintable(erro));
        QVERIFY2(Repasses::excluirDesconto(idDesconto, &erro), qPrintable(erro));
        QCOMPARE(gravadas(), QStringList({"Ana Souza:810.00", "Bruno Lima:540.00"}));
        QCOMPARE(aPagarEmJaneiro(), 1350.0);

        // Um desconto que deixa os dois devendo tira as contas: ninguém tem o que receber
        QVERIFY2(Repasses::adicionarDesconto(QStringLiteral("2026-12"), 1, QStringLiteral("outro"), QStringLiteral("Reforma"), 2000,
                                             &erro),
                 qPrintable(erro));
        QCOMPARE(gravadas(), QStringList());
    }

    // O recebimento (e o desfazer dele) de depois das contas: a lista e a baixa dizem o líquido de agora
    void oRecebimentoMudaAConta()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar();
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2026-12"), &erro), 2);
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_imovel, tipo, descricao, "
                                        "valor, vencimento, situacao) VALUES (2, '2026-11', 9, 1, 10, 'aluguel', 'Aluguel 11/2026', "
                                        "200, '2026-12-10', 'aberto')"));
        const Recebimento::Gravacao g = Recebimento::receber(2, QDate(2026, 12, 20), 20000, QStringLiteral("pix"), QDate(2026, 12, 30));
        QCOMPARE(int(g.resultado), int(Recebimento::Resultado::Gravado));
        // + 200,00 no mês: Ana 120,00 − 12,00 de taxa; Bruno 80,00 − 8,00
        QCOMPARE(naLista(), QStringList({"Ana Souza:918.00", "Bruno Lima:612.00"}));
        QCOMPARE(ContasPagar::carregar(contaDe(3)).valor, 612.0);
        QCOMPARE(aPagarEmJaneiro(), 1530.0);
        QVERIFY2(Recebimento::desfazer(2, &erro), qPrintable(erro));
        QCOMPARE(naLista(), QStringList({"Ana Souza:810.00", "Bruno Lima:540.00"}));
        // Pela conta, o repasse sai com o líquido de agora
        QVERIFY2(ContasPagar::pagar(contaDe(3), QDate(2027, 1, 9), 540, QStringLiteral("pix"), &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses WHERE id_pessoa = 3")).toString(),
                 QStringLiteral("540.00"));
    }

    // A conta paga pelas contas a pagar quando o mês não tinha linha do repasse (o recebimento fora desfeito), e o mês
    // registrado depois com líquido negativo: o dinheiro que saiu pela conta está no caixa do dia em que saiu
    void contaPagaAntesDoMesRegistrado()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar();
        QString erro;
        QCOMPARE(ContasPagar::gerarDosRepasses(QStringLiteral("2026-12"), &erro), 2);
        QVERIFY2(Recebimento::desfazer(1, &erro), qPrintable(erro));
        QVERIFY(Repasses::doMes(QStringLiteral("2026-12")).isEmpty());
        const int ana = contaDe(2);
        QVERIFY2(ContasPagar::pagar(ana, QDate(2027, 1, 8), 810, QStringLiteral("pix"), &erro), qPrintable(erro));
        QVERIFY2(Repasses::adicionarDesconto(QStringLiteral("2026-12"), 1, QStringLiteral("iptu"), QStringLiteral("IPTU"), 50, &erro),
                 qPrintable(erro));
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2026-12"), linhaDe(2), QDate(2027, 1, 9), QStringLiteral("pix"), QString(),
                                           &erro),
                 qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', valor) FROM repasses WHERE id_pessoa = 2")).toString(),
                 QStringLiteral("-30.00"));
        const QList<FluxoCaixa::LinhaFluxo> janeiro = FluxoCaixa::linhasDoMes(QDate(2027, 1, 1), false);
        QCOMPARE(janeiro.size(), 1);
        QCOMPARE(janeiro.first().data, QDate(2027, 1, 8));
        QCOMPARE(janeiro.first().descricao, QStringLiteral("Repasse 12/2026 - Casa 1 - Ana Souza"));
        QCOMPARE(janeiro.first().saida, 810.0);
        // A conta de Bruno, que o desconto deixou sem o que pagar, saiu; o repasse dele feito pela tela (depois de mais um
        // aluguel) sai pelo registro, uma vez
        QCOMPARE(contaDe(3), 0);
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, id_imovel, tipo, valor, "
                                        "valor_pago, pago_em, situacao) VALUES (3, '2026-12', 9, 1, 10, 'aluguel', 1000, 1000, "
                                        "'2026-12-28', 'pago')"));
        QVERIFY2(Repasses::marcarRepassado(QStringLiteral("2026-12"), linhaDe(3), QDate(2027, 1, 9), QStringLiteral("pix"), QString(),
                                           &erro),
                 qPrintable(erro));
        QCOMPARE(FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2027, 1, 1), false)).saiu, 810.0 + 340.0);
    }
};

QTEST_MAIN(TstContasDosRepasses)
#include "tst_contasdosrepasses.moc"
