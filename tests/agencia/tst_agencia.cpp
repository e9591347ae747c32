/*
 * Generates the small fake agency once into a test database and then checks the result by reading
 * it. The tests share that database and the generator's outcome, and none of them writes to it, so
 * their order doesn't matter. They look at table sizes and broken rules, at the variety of the
 * data, at the document digits, and finally at the monthly cash flow, computed by the program and
 * again straight from the books.
 */
#include "suporte/BancoTeste.h"

#include "../../bench/apoio/Agencia.h"
#include "financeiro/FluxoCaixa.h"

#include <QSet>
#include <QtTest>

// A imobiliária de mentira das medições (bench/apoio/Agencia.h), a pequena com um ano de livro: nasce pelas
// operações dos modelos e cumpre o que o programa exige de cada linha.
class TstAgencia : public QObject
{
    Q_OBJECT

private slots:
    // The database has to exist before the generator runs, as the generator fills it. The date is
    // fixed so that the counts don't depend on the day of the run. A failure here makes Qt Test
    // skip the test functions.
    void initTestCase()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        Agencia::Tamanho t = Agencia::tamanho(QStringLiteral("pequena"));
        t.anos = 1;
        Agencia::Gerador g(t, QDate(2026, 6, 15));
        m_resultado = g.gerar();
        QVERIFY2(m_resultado.ok, qPrintable(m_resultado.erro));
    }
    void cleanupTestCase() { m_banco.reset(); }

    // The first four rows expect exact sizes. The others count violations of a rule, so their
    // expected value is 0 and a higher result tells how many cases break it.
    void tamanhos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("esperado");
        QTest::newRow("pessoas") << "SELECT COUNT(*) FROM pessoas WHERE id > 0" << 800;
        QTest::newRow("imóveis") << "SELECT COUNT(*) FROM imoveis" << 400;
        QTest::newRow("grupos") << "SELECT COUNT(*) FROM grupos WHERE id > 0" << 16;
        QTest::newRow("contratos ativos") << "SELECT COUNT(*) FROM contratos WHERE situacao = 'ativo'" << 200;
        QTest::newRow("imóvel sem dono") << "SELECT COUNT(*) FROM imoveis i WHERE NOT EXISTS (SELECT 1 FROM imovel_proprietarios ip "
                                            "WHERE ip.id_imovel = i.id)" << 0;
        // The tolerance absorbs binary rounding in the sum but not a missing hundredth: three
        // shares of 33.33 give 99.99, which is 0.01 away and is counted.
        QTest::newRow("partes fora de 100") << "SELECT COUNT(*) FROM (SELECT SUM(percentual) s FROM imovel_proprietarios GROUP BY "
                                               "id_imovel HAVING abs(s - 100) > 0.001)" << 0;
        QTest::newRow("contrato sem locatário") << "SELECT COUNT(*) FROM contratos c WHERE NOT EXISTS (SELECT 1 FROM contrato_pessoas cp "
                                                   "WHERE cp.id_contrato = c.id AND cp.papel = 'locatario')" << 0;
        QTest::newRow("dois ativos no imóvel") << "SELECT COUNT(*) FROM (SELECT id_imovel FROM contratos WHERE situacao = 'ativo' "
                                                  "GROUP BY id_imovel HAVING COUNT(*) > 1)" << 0;
        // Cancelled entries are left out, so a cancelled rent and its replacement in the same
        // month are not a repetition.
        QTest::newRow("aluguel repetido no mês") << "SELECT COUNT(*) FROM (SELECT 1 FROM lancamentos WHERE id_contrato > 0 AND tipo = "
                                                    "'aluguel' AND situacao <> 'cancelado' GROUP BY id_contrato, competencia HAVING "
                                                    "COUNT(*) > 1)" << 0;
        // The type is part of the key here: one quota may have entries of different types in the
        // same month.
        QTest::newRow("cota repetida no mês") << "SELECT COUNT(*) FROM (SELECT 1 FROM lancamentos WHERE id_cota > 0 AND situacao <> "
                                                 "'cancelado' GROUP BY id_cota, competencia, tipo HAVING COUNT(*) > 1)" << 0;
        QTest::newRow("pago sem data") << "SELECT COUNT(*) FROM lancamentos WHERE situacao = 'pago' AND (pago_em IS NULL OR pago_em = '')"
                                       << 0;
        // The person is part of the key because a contract may pay several owners in the same
        // month.
        QTest::newRow("repasse repetido") << "SELECT COUNT(*) FROM (SELECT 1 FROM repasses GROUP BY competencia, "
                                                          "id_contrato, id_pessoa HAVING COUNT(*) > 1)" << 0;
    }
    void tamanhos()
    {
        QFETCH(QString, sql);
        QFETCH(int, esperado);
        QCOMPARE(BancoTeste::contar(sql), esperado);
    }

    // Há de tudo (os reajustes só depois de um ano de contrato, fora daqui): encerrados, livro pago e em aberto, repasses, contas pagas, documentos, cotas
    void haDeTudo()
    {
        QVERIFY(m_resultado.encerrados > 0);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE situacao = 'pago'")) > 1000);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE situacao = 'aberto'")) > 0);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM repasses")) > 0);
        // The comparison leaves out both the empty text and NULL, since NULL <> '' is not true in
        // SQL.
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_pagar WHERE pago_em <> ''")) > 0);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")) >= 200);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id_cota > 0")) > 0);
        QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contrato_pessoas WHERE papel = 'fiador'")) > 0);
    }

    // Cada CPF e CNPJ com os dígitos certos, nenhum repetido
    void documentosValidos()
    {
        QSqlQuery q(QStringLiteral("SELECT tipo_pessoa, cpf_cnpj FROM pessoas WHERE id > 0"));
        QSet<QString> vistos;
        int n = 0;
        while (q.next()) {
            // Compares digits alone, so the same number written with and without punctuation
            // counts as repeated.
            const QString digitos = OndrelDigitos::soDigitos(q.value(1).toString());
            if (q.value(0).toString() == QLatin1String("PJ"))
                QVERIFY2(OndrelDigitos::cnpjConfere(digitos), qPrintable(digitos));
            else
                QVERIFY2(OndrelDigitos::cpfConfere(digitos), qPrintable(digitos));
            QVERIFY2(!vistos.contains(digitos), qPrintable(digitos));
            vistos.insert(digitos);
            ++n;
        }
        // Also catches a query that failed: next() would return false at once and the loop would
        // have checked nothing.
        QCOMPARE(n, 800);
    }

    // O fluxo de caixa de cada mês do ano fecha com os livros: entrou o que o livro diz pago no mês (sem as
    // cotas dos condomínios) e saiu o que os repasses registrados e as contas pagas dizem, cada repasse uma
    // vez (a conta paga de um repasse registrado é o mesmo dinheiro)
    void fluxoDeCaixaFechaComOsLivros()
    {
        // Amounts are compared as whole cents, because sums of doubles rarely match bit for bit:
        // 0.1 + 0.2 becomes exactly 30.
        const auto centavos = [](double v) { return qRound64(v * 100.0); };
        // Binds the two dates in the order of the question marks, as ISO text. BETWEEN includes
        // both ends, so the last day of the month counts.
        const auto soma = [](const QString &sql, const QDate &de, const QDate &ate) {
            return BancoTeste::valor(sql, {de.toString(Qt::ISODate), ate.toString(Qt::ISODate)}).toDouble();
        };
        double repassadoNoAno = 0;
        // Covers thirteen months, June 2025 to June 2026 with both included, so the month of the
        // generator's date is checked too.
        for (QDate mes(2025, 6, 1); mes <= QDate(2026, 6, 1); mes = mes.addMonths(1)) {
            // Going to the next month and back one day gives the right end for any length:
            // 2026-02-01 leads to 2026-03-01 and then to 2026-02-28.
            const QDate fim = mes.addMonths(1).addDays(-1);
            const double entrou = soma(QStringLiteral("SELECT COALESCE(SUM(valor_pago), 0) FROM lancamentos WHERE situacao = 'pago' "
                                                      "AND id_cota = 0 AND pago_em BETWEEN ? AND ?"),
                                       mes, fim);
            const double repassado =
                soma(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM repasses WHERE repassado_em BETWEEN ? AND ?"), mes, fim);
            // Rebuilds the transfer's key as competencia|id_contrato|id_pessoa and drops the bills
            // that carry it. Without this, a transfer of 500 with its own paid bill would count as
            // 1000 going out.
            const double contas = soma(QStringLiteral("SELECT COALESCE(SUM(valor_pago), 0) FROM contas_pagar c WHERE pago_em BETWEEN ? "
                                                      "AND ? AND NOT EXISTS (SELECT 1 FROM repasses r WHERE c.chave_repasse = "
                                                      "r.competencia || '|' || r.id_contrato || '|' || r.id_pessoa)"),
                                       mes, fim);
            repassadoNoAno += repassado;
            const FluxoCaixa::Totais t = FluxoCaixa::somar(FluxoCaixa::linhasDoMes(mes, false));
            const QByteArray onde = mes.toString(QStringLiteral("yyyy-MM")).toLatin1();
            QVERIFY2(centavos(t.entrou) == centavos(entrou),
                     qPrintable(QStringLiteral("%1: entrou %2, o livro diz %3").arg(onde).arg(t.entrou, 0, 'f', 2).arg(entrou, 0, 'f', 2)));
            QVERIFY2(centavos(t.saiu) == centavos(repassado + contas),
                     qPrintable(QStringLiteral("%1: saiu %2, os repasses e as contas dizem %3 + %4")
                                    .arg(onde).arg(t.saiu, 0, 'f', 2).arg(repassado, 0, 'f', 2).arg(contas, 0, 'f', 2)));
        }
        // Months with nothing in them would agree as 0 = 0, so the year must contain real
        // transfers for the comparison to mean anything.
        QVERIFY(repassadoNoAno > 1000);
    }

private:
    // Held for the whole run, as the test functions query the database that it opened.
    std::unique_ptr<BancoTeste> m_banco;
    Agencia::Resultado m_resultado;
};

QTEST_MAIN(TstAgencia)
#include "tst_agencia.moc"
