/*
 * Checks the field catalogue of each document context and the setup that hands it to the document
 * engine. The first tests query CamposDocumento directly and need no database. The later ones open
 * a BancoTeste and then call DocumentosTarvelo::configurar(), which fills the product that
 * ModelosDocumento keeps for the whole process and stores the default templates. Since that
 * product is shared state, it is reset after every test.
 */
#include "suporte/BancoTeste.h"

#include "comum/documentos/ModelosDocumento.h"
#include "documentos/CamposDocumento.h"
#include "documentos/DocumentosTarvelo.h"

#include <QtTest>

// Os contextos do tarvelo, o catálogo de campos de cada um e a configuração do motor na partida.
class TstCamposDocumento : public QObject
{
    Q_OBJECT

private slots:
    // Puts an empty product back, so no test sees the setup left by the previous one or depends on
    // the order they run in.
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void rotulos_data();
    void rotulos();
    void catalogos_data();
    void catalogos();
    void blocoComumPorUltimo();
    void chavesDistintas();
    void configurarEntregaOProduto();
    void cabecalhoChamaAConclusaoNaHora();
    void configurarDuasVezesNaoDuplica();
};

void TstCamposDocumento::rotulos_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("rotulo");
    QTest::newRow("contrato") << "contrato" << "Contrato";
    QTest::newRow("lancamento") << "lancamento" << "Lançamento (recibo)";
    QTest::newRow("balancete") << "balancete" << "Balancete do condomínio";
    QTest::newRow("repasse") << "repasse" << "Extrato de repasse";
    QTest::newRow("informe_ir") << "informe_ir" << "Informe para o IR";
    QTest::newRow("condominio") << "condominio" << "Condomínio";
    QTest::newRow("venda") << "venda" << "Venda";
    QTest::newRow("pessoa") << "pessoa" << "Pessoa";
    // An empty code gets the label of the person context instead of an empty text or an error.
    QTest::newRow("vazio") << "" << "Pessoa";
    // Codes are compared with case, so a capital letter is enough to fall back to "Pessoa".
    QTest::newRow("maiuscula") << "Contrato" << "Pessoa";
}

void TstCamposDocumento::rotulos()
{
    QFETCH(QString, codigo);
    QFETCH(QString, rotulo);
    QCOMPARE(CamposDocumento::rotuloDoContexto(codigo), rotulo);
}

void TstCamposDocumento::catalogos_data()
{
    QTest::addColumn<QString>("contexto");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<QString>("primeira");
    QTest::addColumn<QString>("rotuloDaPrimeira");
    QTest::addColumn<QString>("grupoDaPrimeira");
    // The size includes the nine common fields that close every catalogue: 30 of its own plus 9
    // makes 39. A field added to the common block changes every size in this table.
    QTest::newRow("contrato") << "contrato" << 39 << "locador_nome" << "Nome(s)" << "Locador";
    QTest::newRow("lancamento") << "lancamento" << 22 << "pessoa_nome" << "Nome de quem paga" << "Pagador";
    QTest::newRow("venda") << "venda" << 28 << "vendedor_nome" << "Nome(s)" << "Vendedor";
    QTest::newRow("pessoa") << "pessoa" << 18 << "pessoa_nome" << "Nome" << "Pessoa";
    // An unknown context gets the person catalogue, hence the same 18 fields and the same first
    // key.
    QTest::newRow("desconhecido") << "xyz" << 18 << "pessoa_nome" << "Nome" << "Pessoa";
    // O condomínio fica sem o bloco da pessoa: nenhum daqueles campos tem valor num condomínio
    QTest::newRow("condominio") << "condominio" << 14 << "condominio_nome" << "Nome" << "Condomínio";
}

void TstCamposDocumento::catalogos()
{
    QFETCH(QString, contexto);
    QFETCH(int, tamanho);
    QFETCH(QString, primeira);
    QFETCH(QString, rotuloDaPrimeira);
    QFETCH(QString, grupoDaPrimeira);
    const auto campos = CamposDocumento::camposDoContexto(contexto);
    // The size is compared first because a failed QCOMPARE leaves the function, so first() and
    // last() are never called on an empty list.
    QCOMPARE(campos.size(), tamanho);
    QCOMPARE(campos.first().chave, primeira);
    QCOMPARE(campos.first().rotulo, rotuloDaPrimeira);
    QCOMPARE(campos.first().grupo, grupoDaPrimeira);
    QCOMPARE(campos.last().chave, QStringLiteral("cidade_data"));
}

void TstCamposDocumento::blocoComumPorUltimo()
{
    const QStringList comuns = {"eu_nome",  "eu_documento", "eu_creci",          "eu_telefone", "eu_email",
                                "eu_endereco", "data_hoje", "data_hoje_extenso", "cidade_data"};
    for (const QString contexto : {"contrato", "lancamento", "pessoa", "condominio", "venda"}) {
        const auto campos = CamposDocumento::camposDoContexto(contexto);
        QStringList fim;
        // Collects the last nine keys, one for each entry in comuns. For the 39 contract fields
        // that means indexes 30 to 38.
        for (int i = campos.size() - 9; i < campos.size(); ++i)
            fim << campos.at(i).chave;
        QCOMPARE(fim, comuns);
        QCOMPARE(campos.at(campos.size() - 9).grupo, QStringLiteral("Meus dados"));
        QCOMPARE(campos.last().grupo, QStringLiteral("Datas"));
        QVERIFY(campos.last().rotulo.startsWith(QStringLiteral("Cidade e data (")));
        // The example in the label carries a fixed date, so the test gives the same result on any
        // day. The city between the two checked ends is left open.
        QVERIFY(campos.last().rotulo.endsWith(QStringLiteral(", 2 de outubro de 2026)")));
    }
    // Ordem do menu do contrato: as partes, o imóvel, o contrato e o reajuste
    const auto contrato = CamposDocumento::camposDoContexto(QStringLiteral("contrato"));
    // Positions count from zero and depend on the blocks before them: a field added to the
    // parties, now 0 to 5, shifts all three. Index 29 is the last one before the common block.
    QCOMPARE(contrato.at(6).chave, QStringLiteral("imovel_descricao"));
    QCOMPARE(contrato.at(11).chave, QStringLiteral("contrato_numero"));
    QCOMPARE(contrato.at(29).chave, QStringLiteral("reajuste_valor_novo_extenso"));
    const auto venda = CamposDocumento::camposDoContexto(QStringLiteral("venda"));
    // A sale has its own seller and buyer fields, so the generic person keys must not show up in
    // its menu.
    for (const auto &c : venda)
        QVERIFY2(!c.chave.startsWith(QStringLiteral("pessoa_")), qPrintable(c.chave));
}

void TstCamposDocumento::chavesDistintas()
{
    // 77 chaves distintas no total; cada chave só com letras minúsculas e sublinhado (as marcas do motor)
    QSet<QString> chaves;
    for (const QString contexto : {"contrato", "lancamento", "pessoa", "condominio", "venda"})
        for (const auto &c : CamposDocumento::camposDoContexto(contexto)) {
            // The pattern is anchored at both ends, so a digit, a capital or an accent anywhere in
            // a key fails, and the message names that key.
            QVERIFY2(QRegularExpression(QStringLiteral("^[a-z_]+$")).match(c.chave).hasMatch(), qPrintable(c.chave));
            chaves.insert(c.chave);
        }
    // The five catalogues hold 39 + 22 + 18 + 14 + 28 = 121 entries. Counting the nine common keys
    // once instead of five times leaves 85, and eight more repeats between contexts bring it to
    // 77.
    QCOMPARE(chaves.size(), 77);
}

void TstCamposDocumento::configurarEntregaOProduto()
{
    // The database has to be open before configurar(), which writes the default templates to it.
    BancoTeste banco;
    QVERIFY(banco.ok());
    DocumentosTarvelo::configurar();
    const auto &p = ModelosDocumento::produto();
    QCOMPARE(p.nome, QStringLiteral("tarvelo"));
    // These are the contexts offered for templates. The statement, transfer and income tax codes
    // have labels in rotulos_data() but are not in this list.
    QCOMPARE(p.contextos, QStringList({"contrato", "lancamento", "pessoa", "condominio", "venda"}));
    // Values of these keys go into the document as HTML, so whatever fills them must escape its
    // own plain text. Keys outside the list are escaped by the engine, as the last check here
    // shows.
    QCOMPARE(p.camposHtml, QStringList({"locador_qualificacao", "locatario_qualificacao", "fiador_qualificacao",
                                        "pessoa_qualificacao", "pessoa_debitos_lista", "vendedor_qualificacao",
                                        "comprador_qualificacao"}));
    QCOMPARE(p.avisoAoExcluir, QStringLiteral("Os documentos já emitidos com ele continuam guardados em Documentos."));
    QCOMPARE(ModelosDocumento::nomeDoContexto(QStringLiteral("lancamento")), QStringLiteral("Lançamento (recibo)"));
    QCOMPARE(ModelosDocumento::campos(QStringLiteral("contrato")).size(), 39);
    // All three callbacks must be set; an empty std::function would throw when called.
    QVERIFY(p.valores && p.criarModelosPadrao && p.novoId);
    // Os ids dos modelos vêm da faixa deste computador
    QVERIFY(ModelosDocumento::idNovo(QStringLiteral("documento_modelos")).toLongLong() > 0);

    // Qualificação com "<b>" entra como HTML; o mesmo texto no nome sai escapado
    const QString html = ModelosDocumento::preencher(QStringLiteral("{pessoa_qualificacao}|{pessoa_nome}"),
                                                     {{"pessoa_qualificacao", "<b>Ana</b>"}, {"pessoa_nome", "<b>Ana</b>"}});
    QCOMPARE(html, QStringLiteral("<b>Ana</b>|&lt;b&gt;Ana&lt;/b&gt;"));
}

void TstCamposDocumento::cabecalhoChamaAConclusaoNaHora()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, creci) VALUES ('Imobiliária Sol', '1234-J')"));
    DocumentosTarvelo::configurar();
    const auto &cabecalhos = ModelosDocumento::produto().cabecalhos;
    QCOMPARE(cabecalhos.size(), 1);
    QCOMPARE(cabecalhos.first().nome, QStringLiteral("Logotipo + meus dados"));
    QList<QString> recebidas;
    int chamadas = 0;
    // The null parent works because this header asks the user nothing. The lambda captures locals
    // by reference, which relies on being called before montar() returns.
    cabecalhos.first().montar(nullptr, [&](const QList<QString> &linhas) {
        ++chamadas;
        recebidas = linhas;
    });
    // Read right after the call, so it proves both that the callback has already run and that it
    // ran just once.
    QCOMPARE(chamadas, 1);
    // Only the name and the CRECI were filled in, and the empty details add no blank lines.
    QCOMPARE(recebidas, QList<QString>({"<span style=\"font-size:14pt;\"><b>Imobiliária Sol</b></span>", "CRECI 1234-J"}));
}

void TstCamposDocumento::configurarDuasVezesNaoDuplica()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    DocumentosTarvelo::configurar();
    // The count is taken from the database and not written as a number, so adding a default
    // template does not break this test.
    const int depoisDaPrimeira = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos"));
    const QString versao = BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'modelos_padrao_versao'")).toString();
    DocumentosTarvelo::configurar();
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), depoisDaPrimeira);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'modelos_padrao_versao'")).toString(), versao);
    // Looks for a name repeated within one context, which the equal totals above could not reveal
    // if the first run had already stored a template twice.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM (SELECT nome, contexto FROM documento_modelos "
                                               "GROUP BY nome, contexto HAVING COUNT(*) > 1)")),
             0);

    // Um modelo do usuário numa tabela que já tem linhas: a partida não põe os padrão de novo
    BancoTeste::exec(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html) VALUES ('Meu recibo', 'lancamento', 'x')"));
    DocumentosTarvelo::configurar();
    // The extra one is the user's own template, so the third run added and removed nothing.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), depoisDaPrimeira + 1);
}

// Runs without a GUI application, so tests added here cannot create widgets.
QTEST_GUILESS_MAIN(TstCamposDocumento)
#include "tst_camposdocumento.moc"
