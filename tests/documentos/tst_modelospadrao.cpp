/*
 * Checks the stock document templates from the text compiled into the program up to the rows a
 * database ends with. The database tests open a BancoTeste, install the product configuration,
 * seed or fill the table, run the version upgrade, and then compare names, counts and the stored
 * version number. The other tests read the three template waves straight from memory and check
 * their order, layout and field markers. The tables of expected names and field keys are typed
 * here by hand, so a change in the templates has to be repeated here on purpose. The product
 * configuration outlives a single test, so it is reset after each one.
 */
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "documentos/ModelosPadrao.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Os modelos que vêm com o programa: as três levas numa tabela vazia, a subida de versão que só
// acrescenta os nomes que faltam, e o vocabulário de campos que cada modelo pode usar.
class TstModelosPadrao : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, also when the test
    // failed. Without it the callbacks set by configurarComOsPadrao would still be installed when
    // the next test starts.
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    // Qt Test finds the private slots by name and runs them in declaration order. A slot ending in
    // _data fills the rows for the slot of the same name and is not a test itself, so each pair
    // must be renamed together.
    void tabelaVaziaRecebeOsQuinze();
    void versaoUmRecebeSoOsNomesQueFaltam();
    void subidaConformeAVersaoGravada_data();
    void subidaConformeAVersaoGravada();
    void rodarDeNovoNaoAcrescenta();

    void levasNaOrdem();
    void titulosEDesenho_data();
    void titulosEDesenho();
    void marcasSaoDoCatalogoDoContexto_data();
    void marcasSaoDoCatalogoDoContexto();
};

namespace {

// The settings key under which the applied template version is stored as text. It has to match the
// key the upgrade reads and writes, otherwise the version checks here would look at an unrelated
// entry.
const QString kVersao = QStringLiteral("modelos_padrao_versao");

// The texts are UTF-8 literals with accents, so comparisons go through QString::fromUtf8 and never
// through a Latin-1 conversion.
struct Esperado
{
    const char *nome;
    const char *contexto;
};

// As quinze, na ordem em que entram numa tabela vazia
const QList<Esperado> kQuinze = {
    {"Contrato de locação residencial", "contrato"},
    {"Contrato de locação comercial", "contrato"},
    {"Recibo de pagamento", "lancamento"},
    {"Declaração de quitação", "pessoa"},
    {"Notificação de débito", "pessoa"},
    {"Termo de vistoria", "contrato"},
    {"Distrato (fim do contrato)", "contrato"},
    {"Comunicado de reajuste do aluguel", "contrato"},
    {"Declaração de residência", "pessoa"},
    {"Edital de convocação de assembleia", "condominio"},
    {"Comunicado aos condôminos", "condominio"},
    {"Autorização de venda", "venda"},
    {"Proposta de compra", "venda"},
    {"Recibo de sinal (arras)", "venda"},
    {"Promessa de compra e venda", "venda"},
};

// O vocabulário dos modelos: as chaves do catálogo de cada contexto, e as comuns a todos
const QStringList kComuns = {"eu_nome",  "eu_documento", "eu_creci",          "eu_telefone", "eu_email",
                             "eu_endereco", "data_hoje", "data_hoje_extenso", "cidade_data"};

// A key may appear under several contexts: imovel_descricao is listed for contrato, lancamento and
// venda. Each list holds only what its context adds to kComuns, so the two must be joined before a
// marker is judged.
const QMap<QString, QStringList> kPorContexto = {
    {"contrato",
     {"locador_nome", "locador_qualificacao", "locatario_nome", "locatario_qualificacao", "fiador_nome",
      "fiador_qualificacao", "imovel_descricao", "imovel_endereco", "imovel_cidade", "imovel_matricula", "imovel_iptu",
      "contrato_numero", "contrato_finalidade", "contrato_inicio", "contrato_fim", "contrato_prazo_meses",
      "contrato_valor", "contrato_valor_extenso", "contrato_dia_vencimento", "contrato_indice", "contrato_multa",
      "contrato_juros", "contrato_garantia", "reajuste_data", "reajuste_indice", "reajuste_percentual",
      "reajuste_periodo", "reajuste_valor_anterior", "reajuste_valor_novo", "reajuste_valor_novo_extenso"}},
    {"lancamento",
     {"pessoa_nome", "pessoa_documento", "lancamento_descricao", "lancamento_competencia", "lancamento_vencimento",
      "lancamento_valor", "pagamento_valor", "pagamento_valor_extenso", "pagamento_data", "pagamento_forma",
      "imovel_descricao", "recebedor_nome", "recebedor_documento"}},
    {"pessoa",
     {"pessoa_nome", "pessoa_documento", "pessoa_endereco", "pessoa_qualificacao", "pessoa_debitos_total",
      "pessoa_debitos_total_extenso", "pessoa_debitos_lista", "pessoa_imovel_endereco", "pessoa_contrato_inicio"}},
    {"venda",
     {"vendedor_nome", "vendedor_qualificacao", "comprador_nome", "comprador_qualificacao", "imovel_descricao",
      "imovel_endereco", "imovel_cidade", "imovel_matricula", "imovel_iptu", "venda_numero", "venda_valor",
      "venda_valor_extenso", "venda_forma_pagamento", "venda_sinal", "venda_sinal_extenso", "venda_comissao_pct",
      "venda_comissao_valor", "venda_comissao_pagador", "corretor_nome"}},
    {"condominio", {"condominio_nome", "condominio_cnpj", "condominio_endereco", "sindico_nome", "condominio_unidades"}},
};

// Joins the waves in version order, 5 + 6 + 4 templates, which is the order kQuinze expects. A
// further wave would have to be added here for the layout and marker tests to reach it.
QList<ModelosPadrao::ModeloPadrao> todos()
{
    return ModelosPadrao::modelosPadraoVersao1() + ModelosPadrao::modelosPadraoVersao2()
           + ModelosPadrao::modelosPadraoVersao3();
}

// O produto como a partida o configura, no que toca aos modelos padrão
void configurarComOsPadrao()
{
    // Fields not set here keep their defaults. The callback criarModelosPadrao is what lets an
    // empty table be filled, and novoId hands id creation to DbLocal, so the tests use the same id
    // source as the database layer.
    ModelosDocumento::Produto p;
    p.nome = QStringLiteral("tarvelo");
    p.criarModelosPadrao = ModelosPadrao::criarModelosPadrao;
    p.novoId = [](const QString &tabela) { return DbLocal::novoId(tabela); };
    ModelosDocumento::configurar(p);
}

// Returns names in id order, which stands for insertion order here. The list comparisons therefore
// also depend on later rows getting higher ids.
QStringList nomesPorId()
{
    QStringList nomes;
    // A QSqlQuery built without a connection uses the default one, so the calling test must
    // already have its BancoTeste open.
    QSqlQuery q(QStringLiteral("SELECT nome FROM documento_modelos ORDER BY id"));
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

// The name is bound as a parameter, so accents and parentheses need no escaping. The match is
// exact, including case.
int quantosComONome(const QString &nome)
{
    return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos WHERE nome = ?"), {nome});
}

// Um banco que recebeu só a leva 1, antes de a versão existir
void soALevaUm()
{
    // Inserts directly and leaves the version setting untouched, which is what makes the result
    // look like a database from before versions were recorded. Both callers install the product
    // configuration first.
    for (const ModelosPadrao::ModeloPadrao &m : ModelosPadrao::modelosPadraoVersao1())
        ModelosDocumento::inserirModelo(m.nome, m.contexto, m.html);
}

} // namespace

void TstModelosPadrao::tabelaVaziaRecebeOsQuinze()
{
    // Declared before any query in the test, so it is destroyed last and the queries are gone
    // before the test database closes.
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Proves that the table already exists and is empty before the configuration is installed, so
    // the rows counted later come from the calls below.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 0);
    configurarComOsPadrao();
    QVERIFY(ModelosDocumento::garantirTabela());
    ModelosPadrao::atualizarModelosPadrao();

    QSqlQuery q(QStringLiteral("SELECT nome, contexto, html, criado_em FROM documento_modelos ORDER BY id"));
    int i = 0;
    while (q.next()) {
        // Guards the at(i) calls that follow: a sixteenth row would otherwise index past the end
        // of kQuinze instead of giving a readable failure.
        QVERIFY2(i < kQuinze.size(), "modelos demais");
        QCOMPARE(q.value(0).toString(), QString::fromUtf8(kQuinze.at(i).nome));
        QCOMPARE(q.value(1).toString(), QString::fromUtf8(kQuinze.at(i).contexto));
        QVERIFY(!q.value(2).toString().isEmpty());
        QVERIFY(!q.value(3).toString().isEmpty());
        ++i;
    }
    // The loop alone would pass on a table with too few rows, or none. This final count closes
    // that gap.
    QCOMPARE(i, 15);
    QCOMPARE(CfgApp::valor(kVersao), QStringLiteral("3"));
}

// Starts from 5 stock rows plus 2 of the user's own. The upgrade adds all 6 of wave 2 and 3 of the
// 4 in wave 3, giving 16 rows.
void TstModelosPadrao::versaoUmRecebeSoOsNomesQueFaltam()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    configurarComOsPadrao();
    soALevaUm();
    // O usuário renomeou um da leva 1, mudou o texto de outro, tem um modelo seu com o nome de um
    // padrão da leva 3 (noutro contexto) e outro que difere de um padrão só nas maiúsculas
    BancoTeste::exec(QStringLiteral("UPDATE documento_modelos SET nome = 'Meu recibo' WHERE nome = 'Recibo de pagamento'"));
    BancoTeste::exec(QStringLiteral("UPDATE documento_modelos SET html = '<p>meu texto</p>' "
                                    "WHERE nome = 'Contrato de locação residencial'"));
    ModelosDocumento::inserirModelo(QStringLiteral("Proposta de compra"), QStringLiteral("contrato"),
                                    QStringLiteral("<p>minha proposta</p>"));
    ModelosDocumento::inserirModelo(QStringLiteral("termo de vistoria"), QStringLiteral("contrato"),
                                    QStringLiteral("<p>vistoria minha</p>"));
    // Confirms the starting point: no version has been recorded, which the upgrade must treat like
    // version 1.
    QVERIFY(CfgApp::valor(kVersao).isEmpty());

    // A tabela não está vazia: garantirTabela não põe nada, a subida põe as levas 2 e 3
    QVERIFY(ModelosDocumento::garantirTabela());
    // 5 from wave 1 plus the 2 user rows. The renamed row still counts, so the total shows that
    // the missing stock name was not put back.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 7);
    ModelosPadrao::atualizarModelosPadrao();
    QCOMPARE(CfgApp::valor(kVersao), QStringLiteral("3"));

    // The existing rows come first, in their old order and with the user's names, because the
    // upgrade may only append after them.
    QStringList esperado = {QStringLiteral("Contrato de locação residencial"), QStringLiteral("Contrato de locação comercial"),
                            QStringLiteral("Meu recibo"),                      QStringLiteral("Declaração de quitação"),
                            QStringLiteral("Notificação de débito"),           QStringLiteral("Proposta de compra"),
                            QStringLiteral("termo de vistoria")};
    for (const ModelosPadrao::ModeloPadrao &m : ModelosPadrao::modelosPadraoVersao2())
        esperado << m.nome;
    // This name is already in the list above as the user's own template, so wave 3 contributes
    // only its other three.
    for (const ModelosPadrao::ModeloPadrao &m : ModelosPadrao::modelosPadraoVersao3())
        if (m.nome != QLatin1String("Proposta de compra"))
            esperado << m.nome;
    QCOMPARE(nomesPorId(), esperado);

    // A leva 1 não volta pela subida; o que o usuário tem com o mesmo nome fica como está
    QCOMPARE(quantosComONome(QStringLiteral("Recibo de pagamento")), 0);
    // The user's row has context contrato while the stock one has venda. A count of 1 shows that
    // the name alone decides whether a template is missing.
    QCOMPARE(quantosComONome(QStringLiteral("Proposta de compra")), 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos WHERE nome = 'Proposta de compra'")).toString(),
             QStringLiteral("<p>minha proposta</p>"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT html FROM documento_modelos "
                                              "WHERE nome = 'Contrato de locação residencial'")).toString(),
             QStringLiteral("<p>meu texto</p>"));
    // The count is 1 although the user's "termo de vistoria" is also in the table. Names differing
    // only in case are different names, so the stock template was added beside it.
    QCOMPARE(quantosComONome(QStringLiteral("Termo de vistoria")), 1);

    // Nunca duas vezes; e, na versão 3, apagar um padrão é definitivo
    ModelosPadrao::atualizarModelosPadrao();
    // Compares the whole list, not just its size, so a row swapped for another or moved to a new
    // position would also fail.
    QCOMPARE(nomesPorId(), esperado);
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos WHERE nome = 'Autorização de venda'"));
    ModelosPadrao::atualizarModelosPadrao();
    // Both startup steps run after the deletion. The table still has 15 rows, so it does not count
    // as empty and is not refilled, and version 3 leaves the upgrade nothing to add.
    QVERIFY(ModelosDocumento::garantirTabela());
    QCOMPARE(quantosComONome(QStringLiteral("Autorização de venda")), 0);
    QCOMPARE(nomesPorId().size(), esperado.size() - 1);
}

// Each row gives a stored version, the number of templates the upgrade should add to the 5 of wave
// 1, and the version left afterwards. Ten means waves 2 and 3 (6 + 4), four means wave 3 alone.
void TstModelosPadrao::subidaConformeAVersaoGravada_data()
{
    QTest::addColumn<bool>("gravada");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<int>("acrescentados");
    QTest::addColumn<QString>("versaoFinal");

    // This differs from the row "vazia": here the setting is never written, there it is written as
    // an empty text. Both must end up like version 1.
    QTest::newRow("sem versão") << false << QString() << 10 << "3";
    QTest::newRow("1") << true << "1" << 10 << "3";
    QTest::newRow("vazia") << true << "" << 10 << "3";
    QTest::newRow("letras") << true << "dois" << 10 << "3";
    // The value exceeds 2147483647, the largest signed 32-bit integer, so it must be handled as
    // unreadable text and not as a very high version, which would add nothing.
    QTest::newRow("fora dos 32 bits") << true << "99999999999" << 10 << "3";
    QTest::newRow("2") << true << "2" << 4 << "3";
    QTest::newRow("3") << true << "3" << 0 << "3";
    // A version above the newest known wave adds nothing and must not be lowered to 3.
    QTest::newRow("10") << true << "10" << 0 << "10";
}

void TstModelosPadrao::subidaConformeAVersaoGravada()
{
    QFETCH(bool, gravada);
    QFETCH(QString, versao);
    QFETCH(int, acrescentados);
    QFETCH(QString, versaoFinal);

    BancoTeste banco;
    QVERIFY(banco.ok());
    configurarComOsPadrao();
    // garantirTabela is not called in this test, so every added row is the work of the upgrade.
    soALevaUm();
    if (gravada)
        QVERIFY(CfgApp::salvar(kVersao, versao));
    ModelosPadrao::atualizarModelosPadrao();
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")), 5 + acrescentados);
    QCOMPARE(CfgApp::valor(kVersao), versaoFinal);
    // Com a versão 2 só a leva 3 é considerada
    if (versao == QLatin1String("2")) {
        // The database holds only wave 1 yet claims version 2, as if the user had deleted all of
        // wave 2. Those templates must stay away while wave 3 still arrives.
        QCOMPARE(quantosComONome(QStringLiteral("Termo de vistoria")), 0);
        QCOMPARE(quantosComONome(QStringLiteral("Recibo de sinal (arras)")), 1);
    }
}

void TstModelosPadrao::rodarDeNovoNaoAcrescenta()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    configurarComOsPadrao();
    QVERIFY(ModelosDocumento::garantirTabela());
    ModelosPadrao::atualizarModelosPadrao();
    // Serves as the reference for both later comparisons, so the second start and the refill must
    // give the same names in the same order.
    const QStringList primeira = nomesPorId();
    QCOMPARE(primeira.size(), 15);

    // Uma segunda partida: nada novo
    QVERIFY(ModelosDocumento::garantirTabela());
    ModelosPadrao::atualizarModelosPadrao();
    QCOMPARE(nomesPorId(), primeira);

    // Esvaziada pelo usuário, recebe as quinze de novo, uma vez só
    BancoTeste::exec(QStringLiteral("DELETE FROM documento_modelos"));
    // The stored version is already 3, and at that version the upgrade adds nothing, so the refill
    // has to come from this call. The upgrade that follows must not add the templates a second
    // time.
    QVERIFY(ModelosDocumento::garantirTabela());
    ModelosPadrao::atualizarModelosPadrao();
    QCOMPARE(nomesPorId(), primeira);
    QCOMPARE(CfgApp::valor(kVersao), QStringLiteral("3"));
}

// Needs no database. The wave sizes are checked one by one because moving a template between waves
// could keep the total at 15 while changing what older databases receive.
void TstModelosPadrao::levasNaOrdem()
{
    const QList<ModelosPadrao::ModeloPadrao> lista = todos();
    QCOMPARE(ModelosPadrao::modelosPadraoVersao1().size(), 5);
    QCOMPARE(ModelosPadrao::modelosPadraoVersao2().size(), 6);
    QCOMPARE(ModelosPadrao::modelosPadraoVersao3().size(), 4);
    QCOMPARE(lista.size(), kQuinze.size());
    for (int i = 0; i < lista.size(); ++i) {
        QCOMPARE(lista.at(i).nome, QString::fromUtf8(kQuinze.at(i).nome));
        QCOMPARE(lista.at(i).contexto, QString::fromUtf8(kQuinze.at(i).contexto));
    }
}

// The titles are compared with the raw HTML, so they carry tags such as the <br> in the edital
// row. The assinaturas column holds a fragment that must appear in the signature area, and recuo
// tells whether some paragraph indents its first line.
void TstModelosPadrao::titulosEDesenho_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<int>("pontos");
    QTest::addColumn<QString>("assinaturas");
    QTest::addColumn<bool>("recuo");

    // Shared by the four rows whose signature area names the tenant: both leases, the inspection
    // and the termination.
    const QString locacao = QStringLiteral("LOCATÁRIO(A)");
    QTest::newRow("residencial") << "Contrato de locação residencial" << "CONTRATO DE LOCAÇÃO RESIDENCIAL" << 15 << locacao << false;
    QTest::newRow("comercial") << "Contrato de locação comercial" << "CONTRATO DE LOCAÇÃO NÃO RESIDENCIAL (COMERCIAL)" << 15
                               << locacao << false;
    QTest::newRow("recibo") << "Recibo de pagamento" << "RECIBO" << 16 << "{recebedor_documento}" << false;
    QTest::newRow("quitação") << "Declaração de quitação" << "DECLARAÇÃO DE QUITAÇÃO" << 16 << "{eu_documento}" << true;
    QTest::newRow("notificação") << "Notificação de débito" << "NOTIFICAÇÃO DE DÉBITO" << 16 << "{eu_telefone} · {eu_email}" << true;
    QTest::newRow("vistoria") << "Termo de vistoria" << "TERMO DE VISTORIA DO IMÓVEL" << 15 << locacao << false;
    QTest::newRow("distrato") << "Distrato (fim do contrato)" << "DISTRATO DE CONTRATO DE LOCAÇÃO" << 15 << locacao << true;
    QTest::newRow("reajuste") << "Comunicado de reajuste do aluguel" << "COMUNICADO DE REAJUSTE DO ALUGUEL" << 15
                              << "{eu_telefone} · {eu_email}" << true;
    QTest::newRow("residência") << "Declaração de residência" << "DECLARAÇÃO DE RESIDÊNCIA" << 16 << "{eu_documento}" << true;
    QTest::newRow("edital") << "Edital de convocação de assembleia"
                            << "EDITAL DE CONVOCAÇÃO<br>ASSEMBLEIA GERAL [preencher: ORDINÁRIA / EXTRAORDINÁRIA]" << 15
                            << "Síndico(a)" << true;
    QTest::newRow("comunicado") << "Comunicado aos condôminos" << "COMUNICADO AOS CONDÔMINOS" << 15 << "Síndico(a)" << true;
    QTest::newRow("autorização") << "Autorização de venda" << "AUTORIZAÇÃO DE VENDA" << 15 << "AUTORIZADA" << false;
    QTest::newRow("proposta") << "Proposta de compra" << "PROPOSTA DE COMPRA DE IMÓVEL" << 15 << "DE ACORDO (PROPRIETÁRIO)" << false;
    QTest::newRow("sinal") << "Recibo de sinal (arras)" << "RECIBO DE SINAL (ARRAS)" << 15 << "VENDEDOR(A)" << true;
    QTest::newRow("promessa") << "Promessa de compra e venda" << "INSTRUMENTO PARTICULAR DE PROMESSA DE COMPRA E VENDA"
                              << 15 << "INTERMEDIADORA · CRECI {eu_creci}" << false;
}

void TstModelosPadrao::titulosEDesenho()
{
    QFETCH(QString, nome);
    QFETCH(QString, titulo);
    QFETCH(int, pontos);
    QFETCH(QString, assinaturas);
    QFETCH(bool, recuo);

    QString html;
    // A name that matches no template leaves html empty, so a misspelled row fails at the check
    // after the loop rather than on a confusing title mismatch.
    for (const ModelosPadrao::ModeloPadrao &m : todos())
        if (m.nome == nome)
            html = m.html;
    QVERIFY(!html.isEmpty());
    // O título é o primeiro parágrafo, centrado, em negrito, no tamanho da sua classe
    QVERIFY2(html.startsWith(QStringLiteral("<p align=\"center\"><b><span style=\"font-size:%1pt;\">%2</span></b></p>")
                                 .arg(pontos)
                                 .arg(titulo)),
             qPrintable(html.left(160)));
    // Cidade e data à direita, antes das assinaturas, que fecham o texto
    const int data = html.indexOf(QStringLiteral("<p align=\"right\">{cidade_data}.</p>"));
    // indexOf gives -1 when the paragraph is missing. Position 0 is already taken by the title, so
    // a valid result is always positive.
    QVERIFY(data > 0);
    // The search starts at the date, so the same words earlier in the body do not count. If
    // nothing follows, the result is -1, which is not greater than data.
    QVERIFY(html.indexOf(assinaturas, data) > data);
    QVERIFY(html.contains(QStringLiteral("<br><br>") + QString(31, QLatin1Char('_')))
            || html.contains(QStringLiteral("<br><br>") + QString(39, QLatin1Char('_'))));
    // Nenhuma marca fora do formato do preenchimento (chaves com maiúsculas, acentos ou espaços)
    static const QRegularExpression chaveTorta(QStringLiteral("\\{[^{}]*[^a-z_{}][^{}]*\\}"));
    // The pattern needs at least one character outside a-z and underscore between the braces.
    // {eu_nome} passes, while {Nome}, {eu nome} or {valor2} would be caught and shown in the
    // failure message.
    QVERIFY2(!chaveTorta.match(html).hasMatch(), qPrintable(chaveTorta.match(html).captured()));

    // Declarações e avisos recuam a primeira linha, e o recuo chega ao texto rico que o editor e o PDF usam
    QTextDocument documento;
    documento.setHtml(html);
    bool recuou = false;
    // One block with an indent above 40 is enough. The comparison after the loop works both ways,
    // so a template marked false fails if any block is indented that far.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
        recuou = recuou || b.blockFormat().textIndent() > 40;
    QCOMPARE(recuou, recuo);
}

void TstModelosPadrao::marcasSaoDoCatalogoDoContexto_data()
{
    // The rows come from the templates themselves, with the name as row label, so a template added
    // to one of the three waves is checked without a change here.
    QTest::addColumn<QString>("contexto");
    QTest::addColumn<QString>("html");
    for (const ModelosPadrao::ModeloPadrao &m : todos())
        QTest::newRow(m.nome.toUtf8().constData()) << m.contexto << m.html;
}

void TstModelosPadrao::marcasSaoDoCatalogoDoContexto()
{
    QFETCH(QString, contexto);
    QFETCH(QString, html);

    // O vocabulário digitado tem as 77 chaves distintas do catálogo
    QSet<QString> todasAsChaves(kComuns.begin(), kComuns.end());
    // Iterating a QMap yields its values, the key lists. The common keys and the lists hold 9 + 30
    // + 13 + 9 + 19 + 5 = 85 entries; 8 are repeats across contexts, which the set drops, leaving
    // 77.
    for (const QStringList &chaves : kPorContexto)
        for (const QString &c : chaves)
            todasAsChaves.insert(c);
    QCOMPARE(todasAsChaves.size(), 77);

    // value() returns an empty list for an unknown context, which would leave only the common keys
    // allowed and blame the markers. This check reports the real cause first.
    QVERIFY(kPorContexto.contains(contexto));
    QSet<QString> permitidas(kComuns.begin(), kComuns.end());
    for (const QString &c : kPorContexto.value(contexto))
        permitidas.insert(c);

    // The capture group excludes the braces, so captured(1) can be looked up directly among the
    // allowed keys.
    static const QRegularExpression marca(QStringLiteral("\\{([a-z_]+)\\}"));
    int marcas = 0;
    for (auto it = marca.globalMatch(html); it.hasNext();) {
        const QString chave = it.next().captured(1);
        QVERIFY2(permitidas.contains(chave), qPrintable(QStringLiteral("{%1} não é do contexto %2").arg(chave, contexto)));
        ++marcas;
    }
    // Without this, a template with no markers at all would pass, since the loop would never run a
    // check.
    QVERIFY(marcas > 0);

    // Preenchido com todas as chaves do contexto, não sobra marca; sobram só os "[preencher" fixos
    QMap<QString, QString> valores;
    for (const QString &c : permitidas)
        valores.insert(c, QStringLiteral("x"));
    // The filler "x" contains no braces, so any marker still found afterwards was left by
    // preencher and not brought in by a value.
    const QString cheio = ModelosDocumento::preencher(html, valores);
    QVERIFY(!marca.match(cheio).hasMatch());
    // Compares with the count in the template instead of a fixed number, so templates with many
    // blanks and those with none follow the same rule: filling neither removes nor adds one.
    QCOMPARE(cheio.count(QStringLiteral("[preencher")), html.count(QStringLiteral("[preencher")));
}

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstModelosPadrao)
#include "tst_modelospadrao.moc"
