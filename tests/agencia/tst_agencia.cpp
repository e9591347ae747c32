#include "suporte/BancoTeste.h"

#include "../../bench/apoio/Agencia.h"

#include <QSet>
#include <QtTest>

// A imobiliária de mentira das medições (bench/apoio/Agencia.h), a pequena com um ano de livro: nasce pelas
// operações dos modelos e cumpre o que o programa exige de cada linha.
class TstAgencia : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("partes fora de 100") << "SELECT COUNT(*) FROM (SELECT SUM(percentual) s FROM imovel_proprietarios GROUP BY "
                                               "id_imovel HAVING abs(s - 100) > 0.001)" << 0;
        QTest::newRow("contrato sem locatário") << "SELECT COUNT(*) FROM contratos c WHERE NOT EXISTS (SELECT 1 FROM contrato_pessoas cp "
                                                   "WHERE cp.id_contrato = c.id AND cp.papel = 'locatario')" << 0;
        QTest::newRow("dois ativos no imóvel") << "SELECT COUNT(*) FROM (SELECT id_imovel FROM contratos WHERE situacao = 'ativo' "
                                                  "GROUP BY id_imovel HAVING COUNT(*) > 1)" << 0;
        QTest::newRow("aluguel repetido no mês") << "SELECT COUNT(*) FROM (SELECT 1 FROM lancamentos WHERE id_contrato > 0 AND tipo = "
                                                    "'aluguel' AND situacao <> 'cancelado' GROUP BY id_contrato, competencia HAVING "
                                                    "COUNT(*) > 1)" << 0;
        QTest::newRow("cota repetida no mês") << "SELECT COUNT(*) FROM (SELECT 1 FROM lancamentos WHERE id_cota > 0 AND situacao <> "
                                                 "'cancelado' GROUP BY id_cota, competencia, tipo HAVING COUNT(*) > 1)" << 0;
        QTest::newRow("pago sem data") << "SELECT COUNT(*) FROM lancamentos WHERE situacao = 'pago' AND (pago_em IS NULL OR pago_em = '')"
                                       << 0;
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
            const QString digitos = OndrelDigitos::soDigitos(q.value(1).toString());
            if (q.value(0).toString() == QLatin1String("PJ"))
                QVERIFY2(OndrelDigitos::cnpjConfere(digitos), qPrintable(digitos));
            else
                QVERIFY2(OndrelDigitos::cpfConfere(digitos), qPrintable(digitos));
            QVERIFY2(!vistos.contains(digitos), qPrintable(digitos));
            vistos.insert(digitos);
            ++n;
        }
        QCOMPARE(n, 800);
    }

private:
    std::unique_ptr<BancoTeste> m_banco;
    Agencia::Resultado m_resultado;
};

QTEST_MAIN(TstAgencia)
#include "tst_agencia.moc"
