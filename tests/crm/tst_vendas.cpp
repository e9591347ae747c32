/*
 * Checks the stage list, the payment forms, their names and the sale title directly against
 * Vendas, without opening a window. The lists and names are compared with fixed texts, while
 * titulo opens its own test database and fills it with one property and two sales.
 */
#include "suporte/BancoTeste.h"

#include "crm/Vendas.h"
#include "imoveis/Imoveis.h"

#include <QtTest>

// As etapas, as formas de pagamento e o título de uma venda.
class TstVendas : public QObject
{
    Q_OBJECT

private slots:
    void listas();
    void nomes_data();
    void nomes();
    void titulo();
};

void TstVendas::listas()
{
    const auto etapas = Vendas::etapas();
    QCOMPARE(etapas.size(), 7);
    QCOMPARE(etapas.first(), qMakePair(QStringLiteral("proposta"), QStringLiteral("Proposta")));
    QCOMPARE(etapas.last(), qMakePair(QStringLiteral("desistencia"), QStringLiteral("Desistência")));
    const auto formas = Vendas::formasDePagamento();
    QCOMPARE(formas.size(), 4);
    QCOMPARE(formas.first(), qMakePair(QStringLiteral("avista"), QStringLiteral("À vista")));
    QCOMPARE(formas.last(), qMakePair(QStringLiteral("permuta"), QStringLiteral("Permuta (com ou sem torna)")));
}

void TstVendas::nomes_data()
{
    QTest::addColumn<bool>("etapa");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("aceita") << true << "aceita" << "Proposta aceita";
    QTest::newRow("escritura") << true << "escritura" << "Escritura / registro";
    QTest::newRow("concluida") << true << "concluida" << "Concluída";
    // An empty code gives an empty name, and text that matches no code comes back as it was given,
    // as "troca" does in the last row.
    QTest::newRow("etapa vazia") << true << "" << "";
    QTest::newRow("rotulo nao e codigo") << true << "Proposta" << "Proposta";
    QTest::newRow("financiamento") << false << "financiamento" << "Financiamento bancário";
    QTest::newRow("parcelado") << false << "parcelado" << "Parcelado com o vendedor";
    QTest::newRow("forma desconhecida") << false << "troca" << "troca";
}

void TstVendas::nomes()
{
    QFETCH(bool, etapa);
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    QCOMPARE(etapa ? Vendas::nomeDaEtapa(codigo) : Vendas::nomeDaForma(codigo), nome);
}

void TstVendas::titulo()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES (10, 'casa', 'Casa azul', 'Rua A', '5')"));
    // Sale 2 points to property 999, which is not inserted, so its title has to stop after the
    // number.
    BancoTeste::exec(QStringLiteral("INSERT INTO vendas (id, id_imovel) VALUES (1, 10), (2, 999)"));
    // Without a description the next comparison would say nothing about how the property enters
    // the title.
    QVERIFY(!Imoveis::descricao(10).isEmpty());
    QCOMPARE(Vendas::titulo(1), QStringLiteral("Venda nº 1 - ") + Imoveis::descricao(10));
    QCOMPARE(Vendas::titulo(2), QStringLiteral("Venda nº 2")); // o imóvel sumiu
    // No sale has this id: the title still comes out, with the number written without thousands
    // separators.
    QCOMPARE(Vendas::titulo(20000015), QStringLiteral("Venda nº 20000015"));
}

// No widget is created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstVendas)
#include "tst_vendas.moc"
