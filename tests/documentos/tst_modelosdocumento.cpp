#include "suporte/BancoTeste.h"

#include "documentos/ModelosDocumento.h"

#include <QtTest>

class TstModelosDocumento : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void semProdutoNaoPoeModelos();
    void tabelaVaziaRecebeOsModelosPadrao();
    void tabelaComModeloNaoChamaOsPadrao();
    void tabelaQueFaltaECriada();
    void criacaoQueFalhaAindaTentaOsPadrao();
};

namespace {
// Modelos padrão de mentira: contam as chamadas e põem um modelo
int g_chamadas = 0;
ModelosDocumento::Produto produtoQueConta()
{
    ModelosDocumento::Produto p;
    p.criarModelosPadrao = [] {
        ++g_chamadas;
        BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html) VALUES ('Recibo', 'lancamento', '')"));
    };
    return p;
}
} // namespace

void TstModelosDocumento::semProdutoNaoPoeModelos()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(!ModelosDocumento::produto().criarModelosPadrao);
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 0);
}

void TstModelosDocumento::tabelaVaziaRecebeOsModelosPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 1);

    // Esvaziada pelo usuário, volta a receber os padrão na próxima vez
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos"));
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 2);
}

void TstModelosDocumento::tabelaComModeloNaoChamaOsPadrao()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome) VALUES ('Meu contrato')"));
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(g_chamadas, 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 1);
}

void TstModelosDocumento::tabelaQueFaltaECriada()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    g_chamadas = 0;
    ModelosDocumento::configurar(produtoQueConta());
    QString erro;
    QVERIFY2(ModelosDocumento::garantirTabela(&erro), qPrintable(erro));
    QVERIFY(erro.isEmpty());
    QCOMPARE(g_chamadas, 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome || '/' || contexto FROM documento_modelos")).toString(),
             QStringLiteral("Recibo/lancamento"));
}

void TstModelosDocumento::criacaoQueFalhaAindaTentaOsPadrao()
{
    // Um índice com o nome da tabela impede o CREATE; a contagem falha e conta como vazia.
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("DROP TABLE documento_modelos"));
    BancoTeste::exec(QStringLiteral("CREATE INDEX documento_modelos ON cfg_app(valor)"));
    int chamadas = 0;
    ModelosDocumento::Produto p;
    p.criarModelosPadrao = [&chamadas] { ++chamadas; };
    ModelosDocumento::configurar(p);
    QString erro;
    QVERIFY(!ModelosDocumento::garantirTabela(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível criar a tabela de modelos de documento: ")), qPrintable(erro));
    QCOMPARE(chamadas, 1);
    QVERIFY(!ModelosDocumento::garantirTabela()); // sem texto de erro, o mesmo resultado
    QCOMPARE(chamadas, 2);
}

QTEST_MAIN(TstModelosDocumento)
#include "tst_modelosdocumento.moc"
