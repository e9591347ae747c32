/*
 * Checks the map of field keys to values that valoresDoRegistro builds for a context and a record
 * id. Before each row init opens a new BancoTeste and montar fills it with records of fixed ids,
 * so a test may change the data without touching the next one. Most checks tell a key that is
 * absent from one that is present but empty. The last tests pass the map on to
 * ModelosDocumento::preencher, to check escaping and the wording of the issued contract. The
 * neighbour functions last for the whole run, while the product configuration is reset after each
 * row.
 */
#include "suporte/BancoTeste.h"

#include "comum/documentos/ModelosDocumento.h"
#include "crm/Vendas.h"
#include "documentos/DocumentosTarvelo.h"
#include "documentos/ModelosPadrao.h"
#include "documentos/ValoresDocumento.h"
#include "janela/VizinhosDosDocumentos.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"

#include <QTextDocument>
#include <QtTest>

using Valores = QMap<QString, QString>;

// Os valores dos campos por contexto, lidos de um banco pequeno com contrato, lançamentos, pessoa,
// condomínio e vendas.
class TstValoresDocumento : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Como a partida entrega
        ValoresDocumento::definirVizinhos(VizinhosDosDocumentos::dosValores());
    }
    void cleanupTestCase() { ValoresDocumento::definirVizinhos({}); }
    // Qt Test calls this before every data row, not once per slot. If the database fails to open,
    // QVERIFY fails here and the row's test is not run.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        montar();
    }
    // Two tests install a product with DocumentosTarvelo::configurar(), which is global state;
    // putting back an empty Produto keeps it from reaching later rows. Freeing the database here
    // means the old one is gone before init creates the next.
    void cleanup()
    {
        ModelosDocumento::configurar(ModelosDocumento::Produto{});
        m_banco.reset();
    }

    void comuns();
    void semCadastroDaImobiliaria();
    void contrato_data();
    void contrato();
    void contratoSemImovelEDataImpossivel();
    void contratoQueNaoExiste();
    void lancamento_data();
    void lancamento();
    void pessoa();
    void pessoaSoFiadorESemDebitos();
    void condominio();
    void venda_data();
    void venda();
    void valoresEscapadosNoDocumento();
    void garantiaNoContratoDeLocacao_data();
    void garantiaNoContratoDeLocacao();

private:
    void montar();
    std::unique_ptr<BancoTeste> m_banco;
};

// The tests refer to these records by id, and also rely on gaps: contracts 4 and 77, entry 99,
// person 404, group 9. Adding a row with one of those ids would break the tests for missing
// records.
void TstValoresDocumento::montar()
{
    // The literals carry accents, so they are decoded explicitly as UTF-8.
    auto exec = [](const char *sql) { BancoTeste::exec(QString::fromUtf8(sql)); };
    // The phone is three blanks to force the fallback to the mobile number, and the city has outer
    // blanks that must be trimmed.
    exec("INSERT INTO meu_cadastro (tipo_pessoa, nome, cpf_cnpj, creci, telefone, celular, email, endereco, nr, bairro, cidade, uf, cep) "
         "VALUES ('PJ', 'Imobiliária Sol', '12345678000100', '123-J', '   ', '81999998888', 'sol@ex.com', 'Rua A', '5', "
         "'Centro', ' Recife ', 'PE', '50000-000')");
    // Only Ana has details, and her street holds "<Um>" for the escaping checks. The nacionalidade
    // column is left out, yet the expected paragraphs say "brasileira", so that word comes from a
    // default; inserting an empty text here would change them.
    exec("INSERT INTO pessoas (id, nome, cpf_cnpj, estado_civil, profissao, endereco, nr, cidade, uf) VALUES "
         "(1, 'Ana', '12345678900', 'casada', 'professora', 'Rua <Um>', '1', 'Recife', 'PE'), "
         "(2, 'Beto', '', '', '', '', '', '', ''), (3, 'Caio', '', '', '', '', '', '', ''), "
         "(4, 'Dora', '', '', '', '', '', '', ''), (5, 'Edu', '', '', '', '', '', '', ''), "
         "(6, 'Síndico Sá', '', '', '', '', '', '', ''), (7, 'Gil', '', '', '', '', '', '', ''), "
         "(8, 'Corretor Cid', '', '', '', '', '', '', '')");
    // Group 2 has a blank city and no síndico (id 0), to exercise the fallbacks of the condominium
    // context.
    exec("INSERT INTO grupos (id, tipo, nome, cnpj, endereco, nr, cidade, uf, id_sindico) VALUES "
         "(1, 'condominio', 'Edifício Sol', '11222333000144', 'Av. Sete', '700', 'Curitiba', 'PR', 6), "
         "(2, 'condominio', 'Vila Sem Cidade', '', '', '', '  ', '', 0)");
    // The four units cover the city rules: 10 has neither city nor UF, 11 has a city but no UF,
    // and 13 has a city and no building. Unit 12 is inactive, for the count of units.
    exec("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, cidade, uf, matricula, inscricao_iptu, ativo) VALUES "
         "(10, 1, 'apartamento', 'Apto 101', '', '', 'M-1', 'I-1', 1), (11, 1, 'apartamento', 'Apto 102', 'Olinda', '', '', '', 1), "
         "(12, 1, 'apartamento', 'Apto 103', '', '', '', '', 0), (13, 0, 'casa', 'Casa', 'Olinda', '', '', '', 1)");
    // The smaller share is inserted first, so that the order of insertion can't pass for the order
    // by percentage.
    exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 4, 30), (10, 5, 70)");
    // Contract 1 is the complete one. Contract 2 gathers the odd cases: a property that does not
    // exist, 30 February, a value of 0.125 and a guarantee with a description but no type.
    exec("INSERT INTO contratos (id, id_imovel, finalidade, inicio, fim, prazo_meses, valor_aluguel, dia_vencimento, "
         "indice_reajuste, multa_atraso_pct, juros_mes_pct, garantia_tipo, garantia_descricao, situacao) VALUES "
         "(1, 10, 'residencial', '2026-01-01', '2026-12-31', 12, 1500.5, 5, 'IGP-M', 10, 0.5, 'caucao', 'três aluguéis', 'ativo'), "
         "(2, 999, 'comercial', '2026-02-30', '', 30, 0.125, 10, 'IPCA', 2, 1, '', 'só a descrição', 'ativo'), "
         "(3, 11, 'residencial', '2025-06-01', '', 12, 900, 10, 'IGP-M', 10, 1, 'fiador', '', 'ativo'), "
         "(5, 13, 'residencial', '', '', 12, 0, 10, 'IGP-M', 10, 1, '', '', 'ativo'), "
         "(20000015, 11, 'residencial', '', '', 12, 0, 10, 'IGP-M', 10, 1, '', '', 'encerrado')");
    // Ana is a tenant in contracts 1 and 3, both active, so the person context has to choose one.
    // Caio appears only as a guarantor.
    exec("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 1, 'locatario'), (1, 2, 'locatario'), "
         "(1, 3, 'fiador'), (3, 1, 'locatario')");
    // The latest adjustment has an empty period and a percentage with four decimals, to test the
    // default text and the rounding.
    exec("INSERT INTO contrato_reajustes (id, id_contrato, data, indice, percentual, periodo, valor_anterior, valor_novo) VALUES "
         "(1, 1, '2025-01-01', 'IGP-M', 3.5, '01/2024 a 12/2024', 1300, 1400), "
         "(2, 1, '2026-01-01', 'IGP-M', 7.1786, '', 1400, 1500.5)");
    exec("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (1, 10, 1)");
    // Ana's open entries are 3 and 4, inserted in the reverse order of their due dates. Entry 5 is
    // paid and 6 is cancelled, so neither may count as a debt. Entry 2 is the one linked to a
    // cota.
    exec("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, valor, vencimento, "
         "situacao, pago_em, valor_pago, forma_pagamento) VALUES "
         "(1, '2026-03', 2, 10, 1, 0, 'aluguel', '', 850, '2026-04-05', 'pago', '2026-04-03', 850, 'pix'), "
         "(2, '2026-03', 2, 10, 0, 1, 'condominio', ' Cota de março ', 410, '2026-03-10', 'aberto', '', 0, ''), "
         "(3, '2026-02', 1, 10, 1, 0, 'aluguel', 'Aluguel <março>', 1200, '2026-03-10', 'aberto', '', 0, ''), "
         "(4, '2026-01', 1, 10, 1, 0, 'agua', 'Água & luz', 100.5, '2026-02-10', 'aberto', '', 0, ''), "
         "(5, '2026-01', 1, 10, 1, 0, 'aluguel', '', 999, '2026-02-01', 'pago', '2026-02-01', 999, 'dinheiro'), "
         "(6, '2026-01', 1, 10, 1, 0, 'luz', '', 50, '2026-01-20', 'cancelado', '', 0, '')");
    // Sale 1 has every link filled in. Sale 20000015 has no buyer or broker (id 0), an unknown
    // property and a payment form with no label.
    exec("INSERT INTO vendas (id, id_imovel, id_comprador, valor, forma_pagamento, sinal_valor, comissao_pct, comissao_paga_por, "
         "id_corretor) VALUES (1, 10, 7, 123456.78, 'financiamento', 10000, 5.5, 'comprador', 8), "
         "(20000015, 999, 0, 350000, 'troca', 0, 6, 'vendedor', 0)");
}

void TstValoresDocumento::comuns()
{
    const QDate hoje = QDate::currentDate();
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 77);
    // Um contrato que não existe: só os nove comuns
    QCOMPARE(v.size(), 9);
    // The letterhead values come from meu_cadastro and do not depend on the record asked for.
    QCOMPARE(v.value("eu_nome"), QStringLiteral("Imobiliária Sol"));
    QCOMPARE(v.value("eu_documento"), QStringLiteral("12.345.678/0001-00"));
    QCOMPARE(v.value("eu_creci"), QStringLiteral("123-J"));
    QCOMPARE(v.value("eu_telefone"), QStringLiteral("81999998888")); // telefone em branco: o celular
    QCOMPARE(v.value("eu_email"), QStringLiteral("sol@ex.com"));
    QCOMPARE(v.value("eu_endereco"), QStringLiteral("Rua A, 5 - Centro - Recife/PE - CEP 50000-000"));
    QCOMPARE(v.value("data_hoje"), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(v.value("data_hoje_extenso"), ModelosDocumento::dataExtenso(hoje));
    // The city is trimmed and comes without the UF, unlike in eu_endereco.
    QCOMPARE(v.value("cidade_data"), QStringLiteral("Recife, ") + ModelosDocumento::dataExtenso(hoje));

    // Once the phone is not blank it wins over the mobile, and it is only trimmed, not
    // reformatted. Asking for person 0 shows again that these keys need no record.
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET telefone = ' (81) 3333-4444 '"));
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("pessoa"), 0).value("eu_telefone"), QStringLiteral("(81) 3333-4444"));
}

void TstValoresDocumento::semCadastroDaImobiliaria()
{
    BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
    // Id 2 exists in four of the contexts but not among the sales, so the check covers both found
    // and missing records.
    for (const QString contexto : {"contrato", "lancamento", "pessoa", "condominio", "venda"}) {
        const Valores v = ValoresDocumento::valoresDoRegistro(contexto, 2);
        // Without the registration the eu_ keys must be absent, not empty, while the date keys
        // remain.
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QStringLiteral("eu_")), qPrintable(contexto + ": " + it.key()));
        QVERIFY(!v.value("data_hoje").isEmpty());
    }
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 1);
    // With no city the date stands alone, with no comma in front.
    QCOMPARE(v.value("cidade_data"), ModelosDocumento::dataExtenso(QDate::currentDate()));
    // Entry 1 is received by the agency, so without its registration there is no receiver's name.
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("lancamento"), 1).value("recebedor_nome"), QString());
}

void TstValoresDocumento::contrato_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::newRow("locador_nome") << "locador_nome" << "Edu e Dora"; // 70% antes de 30%
    // Names are joined with " e ", qualifications with "; ", since a qualification already has
    // commas inside. Both lists follow the same order by share.
    QTest::newRow("locador_qualificacao") << "locador_qualificacao" << "<b>Edu</b>, brasileira; <b>Dora</b>, brasileira";
    QTest::newRow("locatario_nome") << "locatario_nome" << "Ana e Beto";
    // This value is HTML, so the street arrives already escaped. Beto, with no details, is reduced
    // to his name and nationality.
    QTest::newRow("locatario_qualificacao")
        << "locatario_qualificacao"
        << "<b>Ana</b>, brasileira, casada, professora, CPF 123.456.789-00, residente em Rua &lt;Um&gt;, 1 - Recife/PE; "
           "<b>Beto</b>, brasileira";
    QTest::newRow("fiador_nome") << "fiador_nome" << "Caio";
    // Unit 10 has no city of its own, so both city and UF come from building 1.
    QTest::newRow("imovel_cidade") << "imovel_cidade" << "Curitiba/PR";
    QTest::newRow("imovel_matricula") << "imovel_matricula" << "M-1";
    QTest::newRow("imovel_iptu") << "imovel_iptu" << "I-1";
    QTest::newRow("contrato_numero") << "contrato_numero" << "1";
    QTest::newRow("contrato_finalidade") << "contrato_finalidade" << "residencial";
    QTest::newRow("contrato_inicio") << "contrato_inicio" << "01/01/2026";
    QTest::newRow("contrato_fim") << "contrato_fim" << "31/12/2026";
    QTest::newRow("contrato_prazo_meses") << "contrato_prazo_meses" << "12";
    // Amounts use a dot for thousands and a comma with two decimals: 1500.5 becomes 1.500,50.
    QTest::newRow("contrato_valor") << "contrato_valor" << "1.500,50";
    QTest::newRow("contrato_valor_extenso") << "contrato_valor_extenso" << "mil e quinhentos reais e cinquenta centavos";
    QTest::newRow("contrato_dia_vencimento") << "contrato_dia_vencimento" << "5";
    QTest::newRow("contrato_indice") << "contrato_indice" << "IGP-M";
    // Percentages always show two decimals in these rows and carry no % sign: 10 becomes 10,00 and
    // 0.5 becomes 0,50.
    QTest::newRow("contrato_multa") << "contrato_multa" << "10,00";
    QTest::newRow("contrato_juros") << "contrato_juros" << "0,50";
    // The stored code "caucao" is replaced by its label, and the description follows after a
    // colon.
    QTest::newRow("contrato_garantia") << "contrato_garantia" << "Caução (depósito): três aluguéis";
    QTest::newRow("reajuste_data") << "reajuste_data" << "01/01/2026"; // o último por id
    QTest::newRow("reajuste_indice") << "reajuste_indice" << "IGP-M";
    // 7.1786 is rounded to two decimals, not cut, which would give 7,17.
    QTest::newRow("reajuste_percentual") << "reajuste_percentual" << "7,18";
    // Adjustment 2 has no period, so this default text is used; the period of adjustment 1 must
    // not leak in.
    QTest::newRow("reajuste_periodo") << "reajuste_periodo" << "últimos 12 meses";
    QTest::newRow("reajuste_valor_anterior") << "reajuste_valor_anterior" << "1.400,00";
    QTest::newRow("reajuste_valor_novo") << "reajuste_valor_novo" << "1.500,50";
    QTest::newRow("reajuste_valor_novo_extenso") << "reajuste_valor_novo_extenso" << "mil e quinhentos reais e cinquenta centavos";
}

void TstValoresDocumento::contrato()
{
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 1);
    // Without this check, a row expecting an empty value would pass on a missing key too.
    QVERIFY2(v.contains(chave), qPrintable(chave));
    QCOMPARE(v.value(chave), valor);
    // Description and address are compared with what Imoveis returns, so their format can change
    // without breaking this test. The checks on the prefix and on emptiness keep two empty strings
    // from passing as equal.
    QCOMPARE(v.value("imovel_descricao"), Imoveis::descricao(10));
    QVERIFY(v.value("imovel_descricao").startsWith(QStringLiteral("Apto 101")));
    QCOMPARE(v.value("imovel_endereco"), Imoveis::enderecoCompleto(10));
    QVERIFY(!v.value("imovel_endereco").isEmpty());
}

void TstValoresDocumento::contratoSemImovelEDataImpossivel()
{
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 2);
    // 2026-02-30 is not a real date, so the value is empty, but the key stays in the map, as the
    // next line requires.
    QCOMPARE(v.value("contrato_inicio"), QString());
    QVERIFY(v.contains("contrato_inicio"));
    // 0.125 is exact in binary, so this is a true tie and shows that halves round up: 0,13, not
    // 0,12.
    QCOMPARE(v.value("contrato_valor"), QStringLiteral("0,13"));
    // With no type, the description stands alone, with no label or colon.
    QCOMPARE(v.value("contrato_garantia"), QStringLiteral("só a descrição"));
    // As partes existem, vazias; sem o imóvel, nenhuma das cinco chaves dele; sem reajuste, nenhuma reajuste_
    for (const char *chave : {"locador_nome", "locatario_nome", "fiador_nome", "fiador_qualificacao"}) {
        // Contract 2 has no people at all, yet the keys of the three roles must exist.
        QVERIFY2(v.contains(chave), chave);
        QCOMPARE(v.value(chave), QString());
    }
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        QVERIFY2(!it.key().startsWith(QStringLiteral("imovel_")) && !it.key().startsWith(QStringLiteral("reajuste_")),
                 qPrintable(it.key()));
    // Um imóvel com cidade própria e sem UF em lugar nenhum: só a cidade
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 5).value("imovel_cidade"), QStringLiteral("Olinda"));
    // Na unidade de um prédio a UF que falta vem do prédio
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 3).value("imovel_cidade"), QStringLiteral("Olinda/PR"));
    // The opposite case of contract 2: a type with no description gives the label alone.
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 3).value("contrato_garantia"), QStringLiteral("Fiador"));
    // The number uses the same two-part form as the contract's title, 20000015 becoming 2-15.
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 20000015).value("contrato_numero"),
             QStringLiteral("2-15"));
}

// Id 4 lies between existing contracts, so the search must be exact. What is left are the nine
// common keys, with no empty party keys.
void TstValoresDocumento::contratoQueNaoExiste()
{
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 4);
    QCOMPARE(v.size(), 9);
    QVERIFY(!v.contains("locador_nome"));
}

void TstValoresDocumento::lancamento_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor"); // "-" = a chave não existe
    // The payer is the person on the entry itself, Beto, and not the contract's first tenant, Ana.
    QTest::newRow("pagador") << 1 << "pessoa_nome" << "Beto";
    // Present but empty, which is not the same as the "-" used further down.
    QTest::newRow("documento vazio") << 1 << "pessoa_documento" << "";
    // An entry with no description takes the label of its type, "aluguel" becoming Aluguel.
    QTest::newRow("descricao do tipo") << 1 << "lancamento_descricao" << "Aluguel";
    QTest::newRow("competencia") << 1 << "lancamento_competencia" << "03/2026";
    QTest::newRow("vencimento") << 1 << "lancamento_vencimento" << "05/04/2026";
    QTest::newRow("valor") << 1 << "lancamento_valor" << "850,00";
    QTest::newRow("pago") << 1 << "pagamento_valor" << "850,00";
    QTest::newRow("pago extenso") << 1 << "pagamento_valor_extenso" << "oitocentos e cinquenta reais";
    QTest::newRow("pago em") << 1 << "pagamento_data" << "03/04/2026";
    QTest::newRow("forma") << 1 << "pagamento_forma" << "PIX";
    QTest::newRow("recebe a imobiliaria") << 1 << "recebedor_nome" << "Imobiliária Sol";
    QTest::newRow("documento da imobiliaria") << 1 << "recebedor_documento" << "12.345.678/0001-00";
    QTest::newRow("descricao aparada") << 2 << "lancamento_descricao" << "Cota de março";
    // An entry that is not paid has no payment keys at all, instead of a value of 0,00.
    QTest::newRow("aberto sem pagamento") << 2 << "pagamento_valor" << "-";
    QTest::newRow("aberto sem forma") << 2 << "pagamento_forma" << "-";
    // The cota changes the receiver: entry 2 concerns unit 10, which belongs to group 1, so name
    // and CNPJ are those of Edifício Sol and not of the agency.
    QTest::newRow("cota: recebe o condominio") << 2 << "recebedor_nome" << "Edifício Sol";
    QTest::newRow("cota: cnpj do condominio") << 2 << "recebedor_documento" << "11.222.333/0001-44";
    QTest::newRow("cancelado sem pagamento") << 6 << "pagamento_data" << "-";
    QTest::newRow("sem lancamento") << 99 << "lancamento_valor" << "-";
}

void TstValoresDocumento::lancamento()
{
    QFETCH(int, id);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("lancamento"), id);
    // "-" is a marker of these rows, not a value. The early return also skips the property check
    // below, which could not hold for entry 99.
    if (valor == QLatin1String("-")) {
        QVERIFY2(!v.contains(chave), qPrintable(chave));
        return;
    }
    QVERIFY2(v.contains(chave), qPrintable(chave));
    QCOMPARE(v.value(chave), valor);
    // The remaining rows use entries 1 and 2, both of unit 10, so one fixed id is enough.
    QCOMPARE(v.value("imovel_descricao"), Imoveis::descricao(10));
}

void TstValoresDocumento::pessoa()
{
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("pessoa"), 1);
    QCOMPARE(v.value("pessoa_nome"), QStringLiteral("Ana"));
    QCOMPARE(v.value("pessoa_documento"), QStringLiteral("123.456.789-00"));
    QCOMPARE(v.value("pessoa_endereco"), QStringLiteral("Rua <Um>, 1 - Recife/PE")); // texto puro: o motor escapa
    // The same address appears in two forms: plain in pessoa_endereco and escaped inside the
    // qualification, which is HTML.
    QVERIFY(v.value("pessoa_qualificacao").contains(QStringLiteral("residente em Rua &lt;Um&gt;, 1")));
    // Fevereiro antes de março; só os abertos; a descrição e o mês escapados, o resto da linha não
    QCOMPARE(v.value("pessoa_debitos_lista"),
             QStringLiteral("• Água &amp; luz (01/2026), vencimento 10/02/2026: R$ 100,50<br>"
                            "• Aluguel &lt;março&gt; (02/2026), vencimento 10/03/2026: R$ 1.200,00"));
    // 100.50 from entry 4 plus 1,200.00 from entry 3; the paid 999 and the cancelled 50 stay out.
    QCOMPARE(v.value("pessoa_debitos_total"), QStringLiteral("1.300,50"));
    QCOMPARE(v.value("pessoa_debitos_total_extenso"), QStringLiteral("mil e trezentos reais e cinquenta centavos"));
    // Locatária de dois contratos ativos: o começado em 2026
    QCOMPARE(v.value("pessoa_imovel_endereco"), Imoveis::enderecoCompleto(10));
    // Contract 3 began on 2025-06-01 and contract 1 on 2026-01-01, so the later start wins.
    QCOMPARE(v.value("pessoa_contrato_inicio"), QStringLiteral("01/01/2026"));
    // Qualquer código fora dos cinco é pessoa
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("outro"), 1), v);
}

void TstValoresDocumento::pessoaSoFiadorESemDebitos()
{
    // Caio's link to contract 1 is as guarantor, which must not bring in the contract's address or
    // start date.
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("pessoa"), 3);
    // With no debts the list holds a phrase, so the sentence in a document still reads well, and
    // the total is a written zero.
    QCOMPARE(v.value("pessoa_debitos_lista"), QStringLiteral("nenhum valor em aberto"));
    QCOMPARE(v.value("pessoa_debitos_total"), QStringLiteral("0,00"));
    QCOMPARE(v.value("pessoa_debitos_total_extenso"), QStringLiteral("zero real"));
    // Here the keys are absent, while an unknown person still gets the four personal keys, empty.
    QVERIFY(!v.contains("pessoa_imovel_endereco"));
    QVERIFY(!v.contains("pessoa_contrato_inicio"));
    // Pessoa que não existe: as quatro chaves vazias, os débitos no padrão
    const Valores n = ValoresDocumento::valoresDoRegistro(QStringLiteral("pessoa"), 404);
    for (const char *chave : {"pessoa_qualificacao", "pessoa_nome", "pessoa_documento", "pessoa_endereco"}) {
        QVERIFY2(n.contains(chave), chave);
        QCOMPARE(n.value(chave), QString());
    }
    QCOMPARE(n.value("pessoa_debitos_lista"), QStringLiteral("nenhum valor em aberto"));
}

void TstValoresDocumento::condominio()
{
    const QString hoje = ModelosDocumento::dataExtenso(QDate::currentDate());
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("condominio"), 1);
    QCOMPARE(v.value("condominio_nome"), QStringLiteral("Edifício Sol"));
    QCOMPARE(v.value("condominio_cnpj"), QStringLiteral("11.222.333/0001-44"));
    QCOMPARE(v.value("condominio_endereco"), QStringLiteral("Av. Sete, 700 - Curitiba/PR"));
    QCOMPARE(v.value("sindico_nome"), QStringLiteral("Síndico Sá"));
    QCOMPARE(v.value("condominio_unidades"), QStringLiteral("2")); // a inativa não conta
    // The building's own city takes the place of the agency's in the date line.
    QCOMPARE(v.value("cidade_data"), QStringLiteral("Curitiba, ") + hoje);
    // The síndico is a person, but must not bring pessoa_ keys into this context.
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        QVERIFY2(!it.key().startsWith(QStringLiteral("pessoa_")), qPrintable(it.key()));

    const Valores semCidade = ValoresDocumento::valoresDoRegistro(QStringLiteral("condominio"), 2);
    // Group 2's city is just blanks, which counts as empty, so the date line goes back to the
    // agency's Recife.
    QCOMPARE(semCidade.value("cidade_data"), QStringLiteral("Recife, ") + hoje);
    QCOMPARE(semCidade.value("sindico_nome"), QString());
    QCOMPARE(semCidade.value("condominio_unidades"), QStringLiteral("0"));
    // An unknown condominium leaves the nine common keys, as an unknown contract does.
    QCOMPARE(ValoresDocumento::valoresDoRegistro(QStringLiteral("condominio"), 9).size(), 9);
}

void TstValoresDocumento::venda_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    // The sellers are not stored in the sale: they are the owners of unit 10, in the same order by
    // share as the landlords.
    QTest::newRow("vendedores") << 1 << "vendedor_nome" << "Edu e Dora";
    QTest::newRow("qualificacoes") << 1 << "vendedor_qualificacao" << "<b>Edu</b>, brasileira; <b>Dora</b>, brasileira";
    QTest::newRow("comprador") << 1 << "comprador_nome" << "Gil";
    QTest::newRow("comprador qualificado") << 1 << "comprador_qualificacao" << "<b>Gil</b>, brasileira";
    QTest::newRow("cidade") << 1 << "imovel_cidade" << "Curitiba/PR";
    QTest::newRow("numero") << 1 << "venda_numero" << "1";
    QTest::newRow("valor") << 1 << "venda_valor" << "123.456,78";
    QTest::newRow("forma") << 1 << "venda_forma_pagamento" << "Financiamento bancário";
    QTest::newRow("sinal") << 1 << "venda_sinal" << "10.000,00";
    QTest::newRow("sinal extenso") << 1 << "venda_sinal_extenso" << "dez mil reais";
    QTest::newRow("comissao pct") << 1 << "venda_comissao_pct" << "5,50";
    // 5.5% of 123,456.78 is 6,790.1229, rounded to cents.
    QTest::newRow("comissao arredondada") << 1 << "venda_comissao_valor" << "6.790,12";
    QTest::newRow("paga o comprador") << 1 << "venda_comissao_pagador" << "comprador(a)";
    QTest::newRow("corretor") << 1 << "corretor_nome" << "Corretor Cid";
    // A sale shows its id whole, where a contract with the same id shows 2-15.
    QTest::newRow("numero sem forma visivel") << 20000015 << "venda_numero" << "20000015";
    QTest::newRow("valor redondo") << 20000015 << "venda_valor" << "350.000,00";
    QTest::newRow("extenso") << 20000015 << "venda_valor_extenso" << "trezentos e cinquenta mil reais";
    // 6% of 350,000 is exactly 21,000.
    QTest::newRow("comissao 6") << 20000015 << "venda_comissao_valor" << "21.000,00";
    QTest::newRow("comissao 6 pct") << 20000015 << "venda_comissao_pct" << "6,00";
    // A payment form with no label is shown as stored.
    QTest::newRow("forma desconhecida") << 20000015 << "venda_forma_pagamento" << "troca";
    QTest::newRow("paga o vendedor") << 20000015 << "venda_comissao_pagador" << "vendedor(a)";
    QTest::newRow("sinal zero") << 20000015 << "venda_sinal_extenso" << "zero real";
    // Without a buyer or owners the name keys stay, empty, so a template still finds them.
    QTest::newRow("sem comprador") << 20000015 << "comprador_nome" << "";
    QTest::newRow("sem vendedores") << 20000015 << "vendedor_nome" << "";
}

void TstValoresDocumento::venda()
{
    QFETCH(int, id);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    const Valores v = ValoresDocumento::valoresDoRegistro(QStringLiteral("venda"), id);
    QVERIFY2(v.contains(chave), qPrintable(chave));
    QCOMPARE(v.value(chave), valor);
    // Broker and property behave differently from the parties: when missing, their keys are not in
    // the map at all.
    if (id == 20000015) {
        QVERIFY(!v.contains("corretor_nome"));
        QVERIFY(!v.contains("imovel_descricao"));
    }
}

void TstValoresDocumento::valoresEscapadosNoDocumento()
{
    // Do banco ao documento: o "<" do endereço e da descrição sai como texto nas chaves HTML e nas de texto
    DocumentosTarvelo::configurar();
    // This key already holds HTML, so preencher must insert it without escaping it again.
    const QString modelo = QStringLiteral("<p>{locatario_qualificacao}.</p>");
    const QString html = ModelosDocumento::preencher(modelo, ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 1));
    QVERIFY2(html.contains(QStringLiteral("Rua &lt;Um&gt;, 1")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("<Um>")));
    // Puts a plain-text key beside an HTML one: the first must be escaped while filling in, the
    // second left alone.
    const QString endereco = ModelosDocumento::preencher(QStringLiteral("{pessoa_endereco}|{pessoa_debitos_lista}"),
                                                         ValoresDocumento::valoresDoRegistro(QStringLiteral("pessoa"), 1));
    QVERIFY2(endereco.startsWith(QStringLiteral("Rua &lt;Um&gt;, 1 - Recife/PE|• Água &amp; luz")), qPrintable(endereco));
    // "&amp;lt;" is what a "<" becomes when escaped twice.
    QVERIFY(!endereco.contains(QStringLiteral("&amp;lt;")));
}

void TstValoresDocumento::garantiaNoContratoDeLocacao_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("clausula"); // o texto da cláusula da garantia no contrato de locação emitido
    // The final full stop belongs to the template: the value of contrato_garantia has none, and
    // the expected text must not double it.
    QTest::newRow("fiador") << "fiador" << "" << "Fiador.";
    QTest::newRow("caução") << "caucao" << "Três aluguéis depositados" << "Caução (depósito): Três aluguéis depositados.";
    QTest::newRow("seguro") << "seguro" << "Apólice 77 da Seguradora X" << "Seguro-fiança: Apólice 77 da Seguradora X.";
    QTest::newRow("título") << "titulo" << "" << "Título de capitalização.";
    QTest::newRow("sem garantia, só a descrição") << "" << "Combinado à parte" << "Combinado à parte.";
    // A code with no label goes into the clause as it is, instead of leaving it empty.
    QTest::newRow("código desconhecido fica como está") << "carta" << "" << "carta.";
}

void TstValoresDocumento::garantiaNoContratoDeLocacao()
{
    QFETCH(QString, tipo);
    QFETCH(QString, descricao);
    QFETCH(QString, clausula);
    // Both columns are replaced together; otherwise contract 1's "três aluguéis" would remain in
    // the rows with no description.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET garantia_tipo = ?, garantia_descricao = ? WHERE id = 1"),
                             {tipo, descricao}));
    DocumentosTarvelo::configurar();
    QString modelo;
    // The template is found by its context and by the field it uses, not by name. The loop does
    // not stop at a match, so if several fit, the last one is used.
    for (const ModelosPadrao::ModeloPadrao &m : ModelosPadrao::modelosPadraoVersao1())
        if (m.contexto == QLatin1String("contrato") && m.html.contains(QStringLiteral("{contrato_garantia}")))
            modelo = m.html;
    // Stops here if no template has the field, instead of failing later with a misleading text.
    QVERIFY(!modelo.isEmpty());
    // Turning the HTML into plain text leaves tags and entities out of the comparison, and
    // simplified() folds line breaks and repeated blanks into single spaces.
    QTextDocument doc;
    doc.setHtml(ModelosDocumento::preencher(modelo, ValoresDocumento::valoresDoRegistro(QStringLiteral("contrato"), 1)));
    const QString texto = doc.toPlainText().simplified();
    // Joining heading and clause in one search requires the guarantee to come right after its
    // heading, not just somewhere in the contract.
    QVERIFY2(texto.contains(QStringLiteral("DA GARANTIA. ") + clausula), qPrintable(texto));
}

// The test class is declared in a .cpp, so the .moc include below is what brings in the code
// Q_OBJECT needs.
QTEST_GUILESS_MAIN(TstValoresDocumento)
#include "tst_valoresdocumento.moc"
