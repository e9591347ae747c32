/*
 * Checks the short texts that go into documents: masked CPF/CNPJ numbers, the paragraph that
 * qualifies a person, the letterhead lines and the titles of contracts and entries. The _data
 * slots fill rows, and Qt Test runs the slot of the same name once per row. Apart from the number
 * formatter, the tests open a local BancoTeste, insert what they need through its static exec and
 * compare exact strings. The neighbour functions set at the start are static state shared by all
 * the rows.
 */
#include "suporte/BancoTeste.h"

#include "documentos/DocumentosTarvelo.h"
#include "documentos/TextosDocumento.h"
#include "documentos/ValoresDocumento.h"
#include "lancamentos/Lancamentos.h"

#include <QtTest>

// CPF/CNPJ, endereço numa linha, a qualificação das partes, o cabeçalho da imobiliária e os títulos.
class TstTextosDocumento : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first row. Only competenciaBr is filled in; the other members of
    // Vizinhos keep their defaults.
    void initTestCase()
    {
        ValoresDocumento::Vizinhos v;
        v.competenciaBr = Lancamentos::competenciaBr;
        ValoresDocumento::definirVizinhos(v);
    }
    void cleanupTestCase() { ValoresDocumento::definirVizinhos({}); }

    void documentoFormatado_data();
    void documentoFormatado();
    void qualificacao_data();
    void qualificacao();
    void qualificacaoSemPessoaNaoMexeNoNome();
    void cabecalho_data();
    void cabecalho();
    void cabecalhoSemCadastro();
    void tituloDoContrato_data();
    void tituloDoContrato();
    void tituloDoLancamento_data();
    void tituloDoLancamento();
};

void TstTextosDocumento::documentoFormatado_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("saida");
    // Eleven characters take the 3-3-3-2 mask, and the fourteen of the cnpj row below take
    // 2-3-3-4-2.
    QTest::newRow("cpf digitos") << "12345678900" << "123.456.789-00";
    // Formatting an already formatted number must change nothing, so values stored with or without
    // punctuation print alike.
    QTest::newRow("cpf pontuado") << "123.456.789-00" << "123.456.789-00";
    QTest::newRow("cnpj") << "12345678000100" << "12.345.678/0001-00";
    // Letters count towards the fourteen characters and keep their place: 12, ABC, 678, 000Z, 99.
    QTest::newRow("cnpj com letras") << "12ABC678000Z99" << "12.ABC.678/000Z-99";
    // A length that fits neither mask comes back as typed; the next row shows that only the outer
    // blanks go and the dot stays.
    QTest::newRow("curto") << "1234" << "1234";
    QTest::newRow("aparado") << " 12.3 " << "12.3";
    QTest::newRow("vazio") << "" << "";
}

void TstTextosDocumento::documentoFormatado()
{
    QFETCH(QString, entrada);
    QFETCH(QString, saida);
    QCOMPARE(TextosDocumento::documentoFormatado(entrada), saida);
}

void TstTextosDocumento::qualificacao_data()
{
    // Colunas de pessoas na ordem: tipo, nome, cpf_cnpj, rg_ie, nacionalidade, estado_civil, profissao,
    // endereco, nr, complemento, bairro, cidade, uf, cep
    QTest::addColumn<QStringList>("pessoa");
    QTest::addColumn<QString>("qualificacao");
    QTest::addColumn<QString>("endereco");

    const QString rua = QStringLiteral("Rua das Flores, 120, ap. 3 - Centro - Recife/PE - CEP 50000-000");
    // Fixes the order of the pieces for a person: nationality, marital status, profession, CPF,
    // RG, address. The blanks around the RG must be trimmed.
    QTest::newRow("pessoa completa")
        << QStringList{"PF", "Ana", "12345678900", " 4.567.890 ", "brasileira", "casada", "professora",
                       "Rua das Flores", "120", "ap. 3", "Centro", "Recife", "PE", "50000-000"}
        << "<b>Ana</b>, brasileira, casada, professora, CPF 123.456.789-00, RG 4.567.890, residente em " + rua << rua;
    // An empty column takes its label and its comma with it, so a bare name leaves no loose
    // punctuation.
    QTest::newRow("so o nome") << QStringList{"PF", "Ana", "", "", "", "", "", "", "", "", "", "", "", ""} << "<b>Ana</b>"
                               << "";
    // For PJ the rg_ie, nationality and profession are filled in but must not appear, and the
    // address is introduced by "com sede em". The empty complement and bairro leave no stray
    // separators.
    QTest::newRow("empresa")
        << QStringList{"PJ", "Sol Ltda", "12345678000100", "isento", "brasileira", "", "comércio",
                       "Av. Boa Viagem", "1000", "", "", "Recife", "PE", ""}
        << "<b>Sol Ltda</b>, CNPJ 12.345.678/0001-00, com sede em Av. Boa Viagem, 1000 - Recife/PE"
        << "Av. Boa Viagem, 1000 - Recife/PE";
    // The type is matched with its case: "pj" takes the person's path, so the profession appears
    // and the label is CPF, while the mask still follows the fourteen digits.
    QTest::newRow("pj minusculo e pessoa")
        << QStringList{"pj", "Sol", "12345678000100", "", "", "", "comércio", "", "", "", "", "", "", ""}
        << "<b>Sol</b>, comércio, CPF 12.345.678/0001-00" << "";
    QTest::newRow("so cidade e uf") << QStringList{"PF", "Ana", "", "", "", "", "", "", "", "", "", "Recife", "PE", ""}
                                    << "<b>Ana</b>, residente em Recife/PE" << "Recife/PE";
    // The CEP is printed as stored, with no mask added.
    QTest::newRow("so cep") << QStringList{"PF", "Ana", "", "", "", "", "", "", "", "", "", "", "", "50000000"}
                            << "<b>Ana</b>, residente em CEP 50000000" << "CEP 50000000";
    // Todo valor do cadastro é escapado na qualificação; o endereço devolvido fica em texto puro (o motor
    // o escapa ao preencher pessoa_endereco)
    QTest::newRow("escapes")
        << QStringList{"PF", "A & B", "", "<rg>", "<script>", "casada & feliz", "dev \"sr\"",
                       "Rua <b>Nova</b>", "1", "", "Centro & cia", "Recife", "PE", "<5>"}
        << "<b>A &amp; B</b>, &lt;script&gt;, casada &amp; feliz, dev &quot;sr&quot;, RG &lt;rg&gt;, residente em "
           "Rua &lt;b&gt;Nova&lt;/b&gt;, 1 - Centro &amp; cia - Recife/PE - CEP &lt;5&gt;"
        << "Rua <b>Nova</b>, 1 - Centro & cia - Recife/PE - CEP <5>";
    // The company's paragraph is put together differently, so its escaping needs a row of its own.
    QTest::newRow("empresa escapada")
        << QStringList{"PJ", "X<Y", "12345678000100", "", "", "", "", "Av. <i>", "", "", "", "", "", ""}
        << "<b>X&lt;Y</b>, CNPJ 12.345.678/0001-00, com sede em Av. &lt;i&gt;" << "Av. <i>";
}

void TstTextosDocumento::qualificacao()
{
    QFETCH(QStringList, pessoa);
    QFETCH(QString, qualificacao);
    QFETCH(QString, endereco);
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVariantList valores;
    // Values are bound by position, so the rows, the column list in the INSERT and the fourteen
    // placeholders must keep one order. The id is the literal 7.
    for (const QString &t : pessoa)
        valores << t;
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, tipo_pessoa, nome, cpf_cnpj, rg_ie, nacionalidade, estado_civil, "
                                    "profissao, endereco, nr, complemento, bairro, cidade, uf, cep) "
                                    "VALUES (7, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     valores);
    // The "antes" markers prove that both outputs are overwritten even when the result is empty,
    // as in the row with just a name.
    QString nome, documento = QStringLiteral("antes"), end = QStringLiteral("antes");
    QCOMPARE(TextosDocumento::qualificacaoDaPessoa(7, nome, &documento, &end), qualificacao);
    // The name comes back raw: "A & B" here, while the paragraph holds "A &amp; B".
    QCOMPARE(nome, pessoa.at(1));
    QCOMPARE(documento, TextosDocumento::documentoFormatado(pessoa.at(2)));
    QCOMPARE(end, endereco);
    // Sem os ponteiros, o mesmo parágrafo
    QString soNome;
    QCOMPARE(TextosDocumento::qualificacaoDaPessoa(7, soNome), qualificacao);
}

// When the id is not found the paragraph is empty and the outputs keep what the caller had, so
// they can't be used to tell whether the person exists.
void TstTextosDocumento::qualificacaoSemPessoaNaoMexeNoNome()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QString nome = QStringLiteral("anterior"), documento = QStringLiteral("doc");
    QCOMPARE(TextosDocumento::qualificacaoDaPessoa(99, nome, &documento), QString());
    QCOMPARE(nome, QStringLiteral("anterior"));
    QCOMPARE(documento, QStringLiteral("doc"));
}

void TstTextosDocumento::cabecalho_data()
{
    // tipo, nome, cpf_cnpj, creci, endereco, nr, cidade, uf, telefone, celular, email
    QTest::addColumn<QStringList>("cadastro");
    QTest::addColumn<QStringList>("linhas");
    // The first line is the name inside this styled span; sep joins the pieces that share a line.
    const QString nome = QStringLiteral("<span style=\"font-size:14pt;\"><b>%1</b></span>");
    const QString sep = QStringLiteral(" &nbsp;·&nbsp; ");
    // The name is trimmed, and lines with nothing to show are left out instead of returned empty.
    QTest::newRow("so o nome") << QStringList{"PF", " Sol ", "", "", "", "", "", "", "", "", ""}
                               << QStringList{nome.arg("Sol")};
    // Eleven phone digits split 2-5-4, so 81999998888 becomes (81) 99999-8888; a number already
    // punctuated is unchanged.
    QTest::newRow("completo")
        << QStringList{"PJ", "Sol & Lua", "12345678000100", " 123-J ", "Rua A", "5", "Recife", "PE", "(81) 3333-4444",
                       "81999998888", "sol@ex.com"}
        << QStringList{nome.arg("Sol &amp; Lua"), "CNPJ 12.345.678/0001-00" + sep + "CRECI 123-J", "Rua A, 5 - Recife/PE",
                       "(81) 3333-4444" + sep + "(81) 99999-8888" + sep + "sol@ex.com"};
    // Text that is not a phone number is kept as typed, and with no CRECI the document line has no
    // separator.
    QTest::newRow("cpf e ramal") << QStringList{"PF", "Ana", "12345678900", "", "", "", "", "", "ramal 12", "", ""}
                                 << QStringList{nome.arg("Ana"), "CPF 123.456.789-00", "ramal 12"};
    QTest::newRow("telefone e email") << QStringList{"PF", "Ana", "", "", "", "", "", "", "8133334444", "", "a@b.c"}
                                      << QStringList{nome.arg("Ana"), "(81) 3333-4444" + sep + "a@b.c"};
    QTest::newRow("escapes") << QStringList{"PF", "<Ana>", "", "<1>", "Rua <x>", "", "", "", "<tel>", "", "a<b"}
                             << QStringList{nome.arg("&lt;Ana&gt;"), "CRECI &lt;1&gt;", "Rua &lt;x&gt;",
                                            "&lt;tel&gt;" + sep + "a&lt;b"};
}

void TstTextosDocumento::cabecalho()
{
    QFETCH(QStringList, cadastro);
    QFETCH(QStringList, linhas);
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVariantList valores;
    for (const QString &t : cadastro)
        valores << t;
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (tipo_pessoa, nome, cpf_cnpj, creci, endereco, nr, cidade, uf, "
                                    "telefone, celular, email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     valores);
    // Uma segunda linha, de id maior, não conta
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, email) VALUES ('Outra', 'x@y.z')"));
    QCOMPARE(QStringList(TextosDocumento::linhasDoCabecalho()), linhas);
}

// An empty table must give an empty list, not one line holding an empty name.
void TstTextosDocumento::cabecalhoSemCadastro()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(TextosDocumento::linhasDoCabecalho().isEmpty());
}

void TstTextosDocumento::tituloDoContrato_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("imovel e primeiro locatario") << qint64(1) << "Apto 101 - Ana";
    QTest::newRow("sem locatario") << qint64(2) << "Apto 101";
    // Contract 3 points to property 99, which is not inserted, so the title is the tenant alone,
    // with no dash.
    QTest::newRow("imovel que sumiu") << qint64(3) << "Ana";
    // Contract 4 exists but has neither part, which gives an empty title; the "Contrato N"
    // fallback is for an id with no row.
    QTest::newRow("nada") << qint64(4) << "";
    QTest::newRow("sem contrato") << qint64(15) << "Contrato 15";
    // The id is shown in two parts: 20000015 is 2 followed by 0000015, hence 2-15.
    QTest::newRow("sem contrato de outro computador") << qint64(20000015) << "Contrato 2-15";
}

void TstTextosDocumento::tituloDoContrato()
{
    QFETCH(qint64, id);
    QFETCH(QString, titulo);
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Beto has the lower id on purpose: sorting by person id would put him first, while the
    // expected title follows the order of entry in contrato_pessoas.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Beto'), (2, 'Ana')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (10, 'Apto 101')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (1, 10), (2, 10), (3, 99), (4, 98)"));
    // Ana entra primeiro, Beto depois; o fiador não conta
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES "
                                    "(1, 1, 'fiador'), (1, 2, 'locatario'), (1, 1, 'locatario'), (3, 2, 'locatario')"));
    QCOMPARE(DocumentosTarvelo::tituloDoContrato(int(id)), titulo);
}

void TstTextosDocumento::tituloDoLancamento_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("titulo");
    // The month is written with a dash in titles, 2025-03 becoming 03-2025.
    QTest::newRow("pagador e mes") << 1 << "Ana - 03-2025";
    QTest::newRow("sem pessoa") << 2 << "03-2025";
    QTest::newRow("sem mes") << 3 << "Ana";
    // There is no month 13, so the stored text is used unchanged.
    QTest::newRow("mes invalido fica") << 4 << "Ana - 2025-13";
    // Unlike a contract, an entry shows its id whole, not split in two.
    QTest::newRow("sem lancamento") << 20000015 << "Lançamento 20000015";
}

void TstTextosDocumento::tituloDoLancamento()
{
    QFETCH(int, id);
    QFETCH(QString, titulo);
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (5, 'Ana')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, id_pessoa, competencia) VALUES "
                                    "(1, 5, '2025-03'), (2, 77, '2025-03'), (3, 5, ''), (4, 5, '2025-13')"));
    QCOMPARE(DocumentosTarvelo::tituloDoLancamento(id), titulo);
}

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstTextosDocumento)
#include "tst_textosdocumento.moc"
