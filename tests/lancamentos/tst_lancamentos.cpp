/*
 * Checks the texts Lancamentos and Cobrancas give for codes and months: the ordered list of active
 * charge types, the name of a type, a month as MM/yyyy and the name of a payment method. The three
 * lookups share one rule, that input they do not recognise comes back unchanged. Only the
 * catalogue test opens a database; the other two are called without one.
 */
#include "suporte/BancoTeste.h"

#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"

#include <QtTest>

// O catálogo dos itens de cobrança, o mês em texto e os nomes das formas de pagamento.
class TstLancamentos : public QObject
{
    Q_OBJECT

private slots:
    void catalogoDosItens();
    void competenciaBr_data();
    void competenciaBr();
    void nomeDaForma_data();
    void nomeDaForma();
};

void TstLancamentos::catalogoDosItens()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Antes da primeira leitura (o banco de cada teste é outro arquivo, lido de novo)
    BancoTeste::exec(QStringLiteral("UPDATE itens_cobranca SET ativo = 0 WHERE codigo = 'gas'"));
    // Order 2 is shared with condominio to force a tie. The row leaves ativo out, so it has to be
    // active by the table's default to appear in tipos().
    BancoTeste::exec(QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome, ordem) VALUES (20, 'zelador', 'Zelador', 2)"));
    const auto tipos = Lancamentos::tipos();
    QCOMPARE(tipos.size(), 13); // 13 de fábrica, um inativo, um novo
    QCOMPARE(tipos.at(0), qMakePair(QStringLiteral("aluguel"), QStringLiteral("Aluguel")));
    // Mesma ordem: desempata pelo nome
    QCOMPARE(tipos.at(1).first, QStringLiteral("condominio"));
    QCOMPARE(tipos.at(2).first, QStringLiteral("zelador"));
    QCOMPARE(tipos.last(), qMakePair(QStringLiteral("extra"), QStringLiteral("Outro")));
    for (const auto &t : tipos)
        QVERIFY(t.first != QLatin1String("gas"));
    // O inativo ainda tem nome; o código desconhecido volta como veio
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("gas")), QStringLiteral("Gás"));
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("multa")), QStringLiteral("Multa / juros"));
    // The lookup is case-sensitive, so "Aluguel" is an unknown code returned as it came; it merely
    // looks the same as the name of aluguel.
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("Aluguel")), QStringLiteral("Aluguel"));
    QCOMPARE(Lancamentos::nomeDoTipo(QStringLiteral("xyz")), QStringLiteral("xyz"));
}

void TstLancamentos::competenciaBr_data()
{
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("texto");
    QTest::newRow("marco") << "2025-03" << "03/2025";
    // A month outside 1 to 12 is not reformatted to "13/2025" but returned as given, and so is an
    // empty text.
    QTest::newRow("mes 13") << "2025-13" << "2025-13";
    QTest::newRow("vazio") << "" << "";
}

void TstLancamentos::competenciaBr()
{
    QFETCH(QString, mes);
    QFETCH(QString, texto);
    QCOMPARE(Lancamentos::competenciaBr(mes), texto);
}

void TstLancamentos::nomeDaForma_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("pix") << "pix" << "PIX";
    QTest::newRow("dinheiro") << "dinheiro" << "Dinheiro";
    QTest::newRow("transferencia") << "transferencia" << "Transferência / depósito";
    QTest::newRow("boleto") << "boleto" << "Boleto";
    QTest::newRow("cheque") << "cheque" << "Cheque";
    QTest::newRow("cartao") << "cartao" << "Cartão";
    QTest::newRow("pix_auto") << "pix_auto" << "PIX (baixa automática)";
    QTest::newRow("pix_teste") << "pix_teste" << "PIX de TESTE";
    // "Pix" does not match the code "pix", so it comes back as typed and not as "PIX".
    QTest::newRow("desconhecida") << "Pix" << "Pix";
    QTest::newRow("vazia") << "" << "";
}

void TstLancamentos::nomeDaForma()
{
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    QCOMPARE(Cobrancas::nomeDaForma(codigo), nome);
}

QTEST_GUILESS_MAIN(TstLancamentos)
#include "tst_lancamentos.moc"
