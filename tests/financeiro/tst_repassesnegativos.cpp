#include "suporte/BancoTeste.h"

#include "financeiro/ContasPagar.h"
#include "financeiro/FluxoCaixa.h"
#include "financeiro/Repasses.h"
#include "informes/InformeIr.h"
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"

#include <QLocale>
#include <QtTest>

// O mês em que a taxa e os descontos passam do que entrou (o 1º aluguel pequeno, proporcional, que paga a taxa de
// intermediação): o líquido é negativo, o mês se registra assim mesmo, e a taxa é cobrada uma vez só e chega às
// notas, às comissões e ao informe; nada é pago ao proprietário, nem pela conta do repasse nem no caixa.
class TstRepassesNegativos : public QObject
{
    Q_OBJECT

    // O contrato 1 (taxa de 10%, intermediação de 617,29, o corretor Gil com 30%) do imóvel 10, de Beatriz (60%) e
    // Carlos (40%). O 1º aluguel (08/2026, R$ 39,82 proporcional) pago com atraso, R$ 40,63, em 20/08; o de 09/2026,
    // R$ 1.000,00, em 05/09. A conta do repasse de agosto da Beatriz, de quando ainda se esperava um repasse.
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (2, 'Beatriz Lima', 'bia@exemplo.com.br'), "
                                        "(3, 'Carlos Souza', ''), (4, 'Daniel Rocha', ''), (7, 'Gil Corretor', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (10, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 60), "
                                        "(10, 3, 40)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, intermediacao_valor, id_corretor, "
                                        "corretor_pct) VALUES (1, 10, 10, 617.29, 7, 30)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')"));
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, pago_em, situacao, repassar) "
            "VALUES (1, '2026-08', 4, 1, 'aluguel', 39.82, 40.63, '2026-08-20', 'pago', 1), "
            "(2, '2026-09', 4, 1, 'aluguel', 1000, 1000, '2026-09-05', 'pago', 1)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, descricao, id_pessoa, categoria, valor, id_contrato, competencia, "
                                        "chave_repasse, vencimento) VALUES (50, 'Repasse 08/2026 - Casa 1', 2, 'repasse', 500, 1, "
                                        "'2026-08', '2026-08|1|2', '2026-09-10')"));
    }
    static Repasses::Linha linhaDe(const QList<Repasses::Linha> &linhas, int idPessoa)
    {
        for (const Repasses::Linha &l : linhas)
            if (l.id_pessoa == idPessoa)
                return l;
        return Repasses::Linha();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    }
    void cleanupTestCase() { Nfse::definirVizinhos({}); }

    void oMesQuePagaATaxa()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar();
        const QString agosto = QStringLiteral("2026-08");
        const QList<Repasses::Linha> linhas = Repasses::doMes(agosto);
        QCOMPARE(linhas.size(), 2);
        const Repasses::Linha bia = linhaDe(linhas, 2);
        const Repasses::Linha carlos = linhaDe(linhas, 3);
        // O 1º aluguel paga a intermediação, fora da base da taxa de administração; as partes somam o todo
        QCOMPARE(bia.recebido, 24.38);
        QCOMPARE(carlos.recebido, 16.25);
        QCOMPARE(bia.taxa_valor + carlos.taxa_valor, 0.0);
        QCOMPARE(bia.intermediacao, 370.37);
        QCOMPARE(carlos.intermediacao, 246.92);
        QCOMPARE(bia.valor, -345.99);
        QCOMPARE(carlos.valor, -230.67);

        // A conta do repasse não paga o que o proprietário não tem a receber
        QString erro;
        QVERIFY(!ContasPagar::pagar(50, QDate(2026, 9, 10), 500, QStringLiteral("pix"), &erro));
        QCOMPARE(erro, QStringLiteral("O repasse de 08/2026 a Beatriz Lima não tem o que pagar: hoje o líquido é R$ -345,99. "
                                      "Registre o mês na tela Repasses (Repassar...)."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pago_em FROM contas_pagar WHERE id = 50")).toString(), QString());

        // O mês se registra, com o que cada um deve
        for (const Repasses::Linha &l : linhas)
            QVERIFY2(Repasses::marcarRepassado(agosto, l, QDate(2026, 9, 10), QStringLiteral("pix"), QString(), &erro),
                     qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT printf('%.2f', SUM(intermediacao)) || '|' || printf('%.2f', SUM(valor)) "
                                                  "FROM repasses WHERE id_contrato = 1"))
                     .toString(),
                 QStringLiteral("617.29|-576.66"));
        // A conta do repasse que estava em aberto sai: nenhuma lista a mostra "paga" com R$ 0,00 e o valor antigo
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE id = 50")), 0);
        // Nem nasce conta de repasse para quem fica devendo
        QCOMPARE(ContasPagar::gerarDosRepasses(agosto, &erro), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar")), 0);

        // O corretor: a comissão sobre a taxa inteira, com os repasses feitos
        const QList<Repasses::Comissao> comissoes = Repasses::comissoesDoMes(agosto);
        QCOMPARE(comissoes.size(), 1);
        QCOMPARE(comissoes.first().intermediacao, 617.29);
        QCOMPARE(comissoes.first().valor, 185.19);
        QVERIFY(comissoes.first().repassado);

        // As notas da intermediação: uma por dono, somando a taxa; nenhuma de administração (não houve)
        const QList<Nfse::Linha> notas = Nfse::linhasDaCompetencia(-1, agosto, QStringLiteral("2"));
        QCOMPARE(notas.size(), 2);
        QCOMPARE(notas.at(0).nome, QStringLiteral("Beatriz Lima"));
        QCOMPARE(notas.at(0).total, 370.37);
        QCOMPARE(notas.at(1).total, 246.92);
        QVERIFY(Nfse::linhasDaCompetencia(0, agosto, QStringLiteral("2")).isEmpty());

        // O caixa: nada foi aos donos, nem pelo repasse nem pela conta
        QVERIFY(FluxoCaixa::repassados(QDate(2026, 8, 1), QDate(2026, 9, 30)).isEmpty());
        const FluxoCaixa::Totais setembro = FluxoCaixa::somar(FluxoCaixa::linhasDoMes(QDate(2026, 9, 1), true));
        QCOMPARE(setembro.saiu, 0.0);
        QCOMPARE(setembro.entrou, 1000.0);

        // O mês seguinte não cobra a taxa de novo, o 1º aluguel não volta à base, e o que cada um ficou devendo em
        // agosto sai dele, numa linha com o mês
        const QList<Repasses::Linha> seguinte = Repasses::doMes(QStringLiteral("2026-09"));
        QCOMPARE(linhaDe(seguinte, 2).intermediacao + linhaDe(seguinte, 3).intermediacao, 0.0);
        QCOMPARE(linhaDe(seguinte, 2).listaDescontos,
                 (QList<QPair<QString, double>>{{QStringLiteral("Saldo devedor do repasse de 08/2026"), 345.99}}));
        QCOMPARE(linhaDe(seguinte, 2).valor, 194.01);
        QCOMPARE(linhaDe(seguinte, 3).valor, 129.33);

        // O informe do IR: a taxa do mês é a que o repasse cobrou (a intermediação, sem taxa de administração
        // sobre o 1º aluguel), e o líquido de agosto é o do repasse
        QString erroDoInforme;
        const QList<InformeIr::Resumo> informes = InformeIr::doAno(2026, true, &erroDoInforme);
        QVERIFY2(erroDoInforme.isEmpty(), qPrintable(erroDoInforme));
        QCOMPARE(informes.size(), 2);
        const InformeIr::Resumo &informe = informes.at(0);
        QCOMPARE(informe.nome, QStringLiteral("Beatriz Lima"));
        QCOMPARE(informe.blocos.size(), 1);
        QCOMPARE(informe.blocos.first().meses.size(), 2);
        QCOMPARE(informe.blocos.first().meses.at(0).mes, 8);
        QCOMPARE(informe.blocos.first().meses.at(0).bruto, 24.38);
        QCOMPARE(informe.blocos.first().meses.at(0).taxa, 370.37);
        QCOMPARE(informe.blocos.first().meses.at(1).taxa, 60.0);
        QCOMPARE(informe.totalTaxa, 430.37);
        QCOMPARE(informes.at(1).totalTaxa, 286.92);
        QCOMPARE(informes.at(0).totalBruto + informes.at(1).totalBruto, 1040.63);

        // O extrato diz com todas as letras que não houve repasse e quanto ela deve; o aviso de repasse não sai
        const QString extrato = Repasses::extratoHtml(2, agosto);
        QVERIFY2(extrato.contains(QStringLiteral("<b>Não há o que repassar: o(a) proprietário(a) deve neste mês</b></td><td "
                                                 "class='v'><b>R$ 345,99</b>")),
                 qPrintable(extrato));
        QVERIFY(extrato.contains(QStringLiteral("Registrado em 10/09/2026")));
        bool chamou = false;
        QString mensagem;
        Repasses::enviarExtratoPorEmail(nullptr, 2, agosto, [&](bool foi, const QString &texto) {
            chamou = !foi;
            mensagem = texto;
        });
        QVERIFY(chamou);
        QCOMPARE(mensagem, QStringLiteral("Não houve repasse a Beatriz Lima em 08/2026: o líquido do mês é R$ -345,99. O extrato "
                                          "(PDF) mostra a conta."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }
    // A taxa gravada no repasse de julho (o 1º aluguel pago em 30/07, desfeito e pago de novo em 20/08): agosto não a
    // cobra de novo, e o informe a põe em julho, o mês do repasse que a descontou, e não no do pagamento de hoje
    void aTaxaGravadaNoutroMes()
    {
        BancoTeste b;
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        montar();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO repasses (competencia, id_contrato, id_pessoa, recebido, intermediacao, "
                                                "valor, repassado_em, forma) VALUES ('2026-07', 1, 2, 24.38, 370.37, -345.99, "
                                                "'2026-08-05', 'pix'), ('2026-07', 1, 3, 16.25, 246.92, -230.67, '2026-08-05', 'pix')")));
        const QList<Repasses::Linha> agosto = Repasses::doMes(QStringLiteral("2026-08"));
        QCOMPARE(linhaDe(agosto, 2).intermediacao + linhaDe(agosto, 3).intermediacao, 0.0);
        QString erro;
        const QList<InformeIr::Resumo> informes = InformeIr::doAno(2026, true, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(informes.size(), 2);
        QHash<int, double> taxaDoMes;
        for (const auto &m : informes.at(0).blocos.first().meses)
            taxaDoMes[m.mes] += m.taxa;
        QCOMPARE(taxaDoMes.value(7), 370.37);
        QCOMPARE(taxaDoMes.value(8), 0.0);
        QCOMPARE(taxaDoMes.value(9), 60.0);
        QCOMPARE(informes.at(0).totalTaxa, 430.37);
    }
};

QTEST_MAIN(TstRepassesNegativos)
#include "tst_repassesnegativos.moc"
