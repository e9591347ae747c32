/*
 * Qt Test suite that fills a test database with plain SQL and checks what PapeisPessoa reads back:
 * the fixed role lists, the text describing a person's links, the SQL condition behind the list
 * filter and the reason that blocks a deletion. A new BancoTeste is built before each test
 * function and each data row and dropped afterwards, so the tests reuse the same small ids without
 * clashing. The _data slots supply rows to the slot of the same name, which inserts the people,
 * runs the row's SQL and compares exact texts. Helpers and queries share the default database
 * connection.
 */
#include "pessoas/PapeisPessoa.h"
#include "suporte/BancoTeste.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

// Os papéis de uma pessoa, o texto dos vínculos, o filtro das listas e as conferências antes de apagar.
class TstPapeisPessoa : public QObject
{
    Q_OBJECT

private:
    // Owned by the test that is running: init replaces it and cleanup releases it, so no query may
    // outlive the slot that created it.
    std::unique_ptr<BancoTeste> banco;

    // The id is passed in rather than generated, so rows of other tables can point at a known
    // person. The name has a default because these tests never compare it.
    static void pessoa(int id, const QString &nome = QStringLiteral("Fulana"))
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
    }
    static void rodarTodos(const QStringList &sqls)
    {
        for (const QString &s : sqls)
            BancoTeste::exec(s);
    }
    // Returns the ids that the filter condition selects, running it as real SQL instead of
    // comparing its text, so the condition may be rewritten freely as long as it picks the same
    // people.
    static QList<int> filtradas(const QString &chave, bool respeitar)
    {
        QString sql = QStringLiteral("SELECT id FROM pessoas");
        const QString c = PapeisPessoa::condicaoDoFiltro(chave, respeitar);
        // An empty condition means no filter: the WHERE has to be left out too, or the statement
        // would not parse.
        if (!c.isEmpty())
            sql += QStringLiteral(" WHERE ") + c;
        // Without a fixed order the comparison with literal id lists could fail by chance.
        sql += QStringLiteral(" ORDER BY id");
        QSqlQuery q;
        // A condition with invalid SQL yields -1, an id no test uses, so it can't pass for a
        // filter that found nobody.
        if (!q.exec(sql))
            return {-1};
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and, in data-driven ones, before every row. A
    // failed check here makes Qt Test skip the function, so no test runs on a database that didn't
    // open.
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
    }
    void cleanup() { banco.reset(); }

    // Fixes both the contents and the order of the lists. The parts of each entry are gathered
    // into separate lists, so a failure shows which part changed.
    void listasFixas()
    {
        const auto &m = PapeisPessoa::manuais();
        QCOMPARE(m.size(), 5);
        QStringList chaves, singulares, plurais, femininos;
        for (const auto &p : m) {
            chaves << p.chave;
            singulares << p.singular;
            plurais << p.plural;
            femininos << p.feminino;
        }
        QCOMPARE(chaves, QStringList({"socio", "corretor", "funcionario", "advogado", "vistoriador"}));
        QCOMPARE(singulares, QStringList({"Sócio(a) da empresa", "Corretor(a)", "Funcionário(a)", "Advogado(a)",
                                          "Vistoriador(a)"}));
        QCOMPARE(plurais, QStringList({"Sócios da empresa", "Corretores", "Funcionários", "Advogados", "Vistoriadores"}));
        // These lowercase feminine forms are the ones that show up in the vinculos texts, such as
        // "corretora (CRECI SC 12345)", so a change here changes those texts too.
        QCOMPARE(femininos, QStringList({"sócia da empresa", "corretora", "funcionária", "advogada", "vistoriadora"}));
        QCOMPARE(PapeisPessoa::chavesDoCadastro(),
                 QStringList({"proprietario", "inquilino", "fiador", "condomino", "sindico"}));

        QStringList legendas, chavesFiltro;
        // Caption and key are compared apart, but by position: the eighth caption, "Sócios da
        // empresa", goes with the eighth key, "socio". An option added in the middle has to enter
        // both expected lists at the same place.
        for (const auto &[legenda, chave] : PapeisPessoa::opcoesDoFiltro()) {
            legendas << legenda;
            chavesFiltro << chave;
        }
        QCOMPARE(legendas, QStringList({"Todas", "Proprietários de imóveis", "Inquilinos", "Fiadores", "Condôminos",
                                        "Síndicos", "Fornecedores", "Sócios da empresa", "Corretores", "Funcionários",
                                        "Advogados", "Vistoriadores", "Sem vínculos nem papéis"}));
        QCOMPARE(chavesFiltro, QStringList({"", "proprietario", "inquilino", "fiador", "condomino", "sindico",
                                            "fornecedor", "socio", "corretor", "funcionario", "advogado",
                                            "vistoriador", "sem"}));
    }

    // Each row holds the statements to run once person 1 exists and the exact text expected. A
    // null text means the statements create no link worth showing.
    void vinculos_data()
    {
        QTest::addColumn<QStringList>("sqls");
        QTest::addColumn<QString>("esperado");
        const QString imovel = QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (%1, 1)");
        // Chained arg calls fill the lowest numbered marker left, so contrato.arg(1).arg("ativo")
        // puts 1 in %1 and then ativo in %2, giving VALUES (1, 1, 'ativo'). The property is 1 in
        // every contract.
        const QString contrato = QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (%1, 1, '%2')");
        const QString parte = QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (%1, 1, '%2')");

        QTest::newRow("nada") << QStringList() << QString();
        QTest::newRow("1 imóvel") << QStringList{imovel.arg(1)} << "proprietária de 1 imóvel";
        QTest::newRow("2 imóveis") << QStringList{imovel.arg(1), imovel.arg(2)} << "proprietária de 2 imóveis";
        // Unlike properties, a single contract is shown without a number; the count appears from
        // two contracts on, as the next row shows.
        QTest::newRow("inquilina") << QStringList{contrato.arg(1).arg("ativo"), parte.arg(1).arg("locatario")}
                                   << "inquilina";
        // Three tenant rows, but contract 3 is closed, so the text counts 2.
        QTest::newRow("inquilina em 2, um encerrado")
            << QStringList{contrato.arg(1).arg("ativo"), contrato.arg(2).arg("ativo"), contrato.arg(3).arg("encerrado"),
                           parte.arg(1).arg("locatario"), parte.arg(2).arg("locatario"), parte.arg(3).arg("locatario")}
            << "inquilina em 2 contratos";
        QTest::newRow("só contrato encerrado")
            << QStringList{contrato.arg(1).arg("encerrado"), parte.arg(1).arg("locatario")} << QString();
        // Guarantors get no count, however many active contracts they stand for: three here, and
        // still just "fiadora".
        QTest::newRow("fiadora de 3")
            << QStringList{contrato.arg(1).arg("ativo"), contrato.arg(2).arg("ativo"), contrato.arg(3).arg("ativo"),
                           parte.arg(1).arg("fiador"), parte.arg(2).arg("fiador"), parte.arg(3).arg("fiador")}
            << "fiadora";
        QTest::newRow("condômina") << QStringList{"INSERT INTO cotas (id_imovel, id_responsavel, ativo) VALUES (1, 1, 1)"}
                                   << "condômina";
        QTest::newRow("cota inativa") << QStringList{"INSERT INTO cotas (id_imovel, id_responsavel, ativo) VALUES (1, 1, 0)"}
                                      << QString();
        QTest::newRow("síndica") << QStringList{"INSERT INTO grupos (id, nome, id_sindico, ativo) VALUES (1, 'C', 1, 1)"}
                                 << "síndica";
        QTest::newRow("síndica de grupo inativo")
            << QStringList{"INSERT INTO grupos (id, nome, id_sindico, ativo) VALUES (1, 'C', 1, 0)"} << QString();
        QTest::newRow("fornecedora sem serviço")
            << QStringList{"INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (1, 1, '')"}
            << "fornecedora";
        QTest::newRow("fornecedora de limpeza")
            << QStringList{"INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (1, 1, 'Limpeza')"}
            << "fornecedora (Limpeza)";
        // Having a row in pessoas_pagamento is not enough: with the fornecedor flag at 0 the
        // service is ignored as well.
        QTest::newRow("dados de pagar sem fornecedor")
            << QStringList{"INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (1, 0, 'Limpeza')"}
            << QString();
        // The stored registration has a blank at each end and comes out trimmed, after the prefix
        // that belongs to the role: OAB for advogado, CRECI for corretor.
        QTest::newRow("advogada com OAB")
            << QStringList{"INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'advogado', ' 12345-F ')"}
            << "advogada (OAB 12345-F)";
        // A NULL registration drops the whole parenthesis, prefix included.
        QTest::newRow("corretora sem CRECI")
            << QStringList{"INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'corretor', NULL)"}
            << "corretora";
        // Fixes the order of the parts and the comma between them: links taken from properties and
        // contracts first, then the supplier with its service, then the roles kept in
        // pessoa_papeis.
        QTest::newRow("exemplo completo")
            << QStringList{imovel.arg(1), imovel.arg(2), imovel.arg(3), contrato.arg(1).arg("ativo"),
                           contrato.arg(2).arg("ativo"), parte.arg(1).arg("locatario"), parte.arg(2).arg("locatario"),
                           "INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (1, 1, 'Encanador')",
                           "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'corretor', 'SC 12345')"}
            << "proprietária de 3 imóveis, inquilina em 2 contratos, fornecedora (Encanador), corretora (CRECI SC 12345)";
        // The cadastro_manual row switches off the links deduced from other tables: property 1 is
        // not mentioned, and the stored fiador and inquilino are used instead. They follow the
        // fixed order, not the insertion order, so inquilina comes before fiadora. The note
        // "(marcado à mão)" appears once, after the last of these roles, and supplier and
        // vistoriador are unaffected by the marker.
        QTest::newRow("marcado à mão")
            << QStringList{imovel.arg(1), "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'cadastro_manual', '')",
                           "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'fiador', '')",
                           "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'inquilino', '')",
                           "INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (1, 1, 'Pintor')",
                           "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'vistoriador', NULL)"}
            << "inquilina, fiadora (marcado à mão), fornecedora (Pintor), vistoriadora";
        // The marker alone hides the property and puts nothing in its place, so the text is empty.
        QTest::newRow("marcador sem papel do cadastro")
            << QStringList{imovel.arg(1), "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'cadastro_manual', '')"}
            << QString();
    }
    void vinculos()
    {
        QFETCH(QStringList, sqls);
        QFETCH(QString, esperado);
        pessoa(1);
        rodarTodos(sqls);
        QCOMPARE(PapeisPessoa::vinculos(1), esperado);
        // O mesmo texto pela leitura em lote
        QCOMPARE(PapeisPessoa::vinculos(QList<int>{1, 2}).value(1), esperado);
    }

    // Em lote, muitas pessoas (acima do tanto que a consulta filtra por id) dão os mesmos textos
    void vinculosEmLoteIguaisAUmaAUma()
    {
        // The steps 3, 7 and 11 share no factor, so the 700 people cover every mix of the three
        // links, from none at all (person 1) to all three (231, 462 and 693).
        QList<int> ids;
        for (int i = 1; i <= 700; ++i) {
            pessoa(i);
            ids << i;
            if (i % 3 == 0)
                BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (?, ?)"),
                                 {i, i});
            if (i % 7 == 0)
                BancoTeste::exec(QStringLiteral("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (?, 'corretor', ?)"),
                                 {i, QStringLiteral("SC %1").arg(i)});
            if (i % 11 == 0)
                BancoTeste::exec(QStringLiteral("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor, servico) VALUES (?, 1, 'Limpeza')"),
                                 {i});
        }
        // The same people go through a large batch and a small one of the first 40, so both ways
        // of reading have to agree with the single reading.
        for (const QList<int> &lote : {ids, ids.mid(0, 40)}) {
            const QHash<int, QString> textos = PapeisPessoa::vinculos(lote);
            // People without links must have an entry too: a batch that left out person 1 would
            // come up short here.
            QCOMPARE(textos.size(), lote.size());
            for (int id : lote)
                QCOMPARE(textos.value(id), PapeisPessoa::vinculos(id));
        }
        // 231 is 3 x 7 x 11, the first person with all three links. The literal text guards
        // against both readings being wrong in the same way.
        QCOMPARE(PapeisPessoa::vinculos(231), QStringLiteral("proprietária de 1 imóvel, fornecedora (Limpeza), corretora (CRECI SC 231)"));
        QCOMPARE(PapeisPessoa::vinculos(QList<int>()).size(), 0);
    }

    // The two roles asked about live in different tables: corretor is a row of pessoa_papeis,
    // while fornecedor is the flag in pessoas_pagamento. tem has to answer for both, and registro
    // trims what it returns.
    void temERegistro()
    {
        pessoa(1);
        BancoTeste::exec("INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (1, 'corretor', ' SC 9 ')");
        BancoTeste::exec("INSERT INTO pessoas_pagamento (id_pessoa, fornecedor) VALUES (1, 1)");
        QVERIFY(PapeisPessoa::tem(1, "corretor"));
        QVERIFY(PapeisPessoa::tem(1, "fornecedor"));
        QVERIFY(!PapeisPessoa::tem(1, "advogado"));
        QCOMPARE(PapeisPessoa::registro(1, "corretor"), QStringLiteral("SC 9"));
        QCOMPARE(PapeisPessoa::registro(1, "advogado"), QString());
    }

    void filtro()
    {
        // 1 dona de imóvel; 2 marcada à mão sem papel do cadastro (mas dona de imóvel); 3 marcada à mão com
        // proprietario (sem imóvel); 4 fornecedora com marcador; 5 só o marcador; 6 corretora;
        // 7 nada; 8 inquilina de contrato encerrado; 9 inquilina de contrato ativo
        for (int i = 1; i <= 9; ++i)
            pessoa(i);
        rodarTodos({"INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 1), (2, 2)",
                    "INSERT INTO pessoa_papeis (id_pessoa, papel, registro) VALUES (2, 'cadastro_manual', ''), "
                    "(3, 'cadastro_manual', ''), (3, 'proprietario', ''), (4, 'cadastro_manual', ''), "
                    "(5, 'cadastro_manual', ''), (6, 'corretor', '')",
                    "INSERT INTO pessoas_pagamento (id_pessoa, fornecedor) VALUES (4, 1)",
                    "INSERT INTO contratos (id, id_imovel, situacao) VALUES (1, 1, 'encerrado'), (2, 1, 'ativo')",
                    "INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 8, 'locatario'), (2, 9, 'locatario')"});
        // With the second argument true the marker rules: person 2 loses the role despite owning
        // property 2, and person 3 has it from the stored row alone. With false only real
        // ownership counts, so the two swap places.
        QCOMPARE(filtradas("proprietario", true), QList<int>({1, 3}));
        QCOMPARE(filtradas("proprietario", false), QList<int>({1, 2}));
        QCOMPARE(filtradas("inquilino", true), QList<int>({9}));
        // The supplier role doesn't depend on the marker, so person 4 is found in both modes.
        QCOMPARE(filtradas("fornecedor", true), QList<int>({4}));
        QCOMPARE(filtradas("fornecedor", false), QList<int>({4}));
        QCOMPARE(filtradas("corretor", true), QList<int>({6}));
        // The marker row is not a role, so person 5 counts as having none, and a closed contract
        // leaves person 8 here as well. Person 2 stays out in both modes: the property still
        // counts for this filter, although the marker hides it from "proprietario".
        QCOMPARE(filtradas("sem", true), QList<int>({5, 7, 8}));
        QCOMPARE(filtradas("sem", false), QList<int>({5, 7, 8}));
        QCOMPARE(PapeisPessoa::condicaoDoFiltro(QString(), true), QString());
        // A key outside the known list must give an empty condition instead of reaching the SQL.
        // The match is exact, so "Corretor" with a capital letter is unknown too.
        QCOMPARE(PapeisPessoa::condicaoDoFiltro("qualquer'; DROP TABLE pessoas; --", true), QString());
        QCOMPARE(PapeisPessoa::condicaoDoFiltro("Corretor", true), QString());
    }

    // One statement per row, each in its own database, so the reason returned can come only from
    // that table. Refusing a deletion is stricter than showing a link: closed, inactive and
    // revoked records count as well.
    void motivos_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("proprietária") << "INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 1)"
                                      << "é proprietária de imóvel";
        // Contract 9 is never inserted: the participation row is enough to block, without looking
        // at the contract's situation.
        QTest::newRow("contrato encerrado")
            << "INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (9, 1, 'fiador')"
            << "já esteve num contrato de locação";
        // The same inactive share gives no text in vinculos, yet it keeps the person from being
        // deleted.
        QTest::newRow("cota inativa") << "INSERT INTO cotas (id_imovel, id_responsavel, ativo) VALUES (1, 1, 0)"
                                      << "é responsável por cota de condomínio";
        QTest::newRow("lançamento") << "INSERT INTO lancamentos (competencia, id_pessoa) VALUES ('2024-01', 1)"
                                    << "tem lançamentos";
        QTest::newRow("síndica") << "INSERT INTO grupos (nome, id_sindico, ativo) VALUES ('C', 1, 0)"
                                 << "é síndica de condomínio";
        // Buyer and broker are separate columns of vendas that share one reason, so each needs its
        // own row.
        QTest::newRow("compradora") << "INSERT INTO vendas (id_imovel, id_comprador) VALUES (1, 1)"
                                    << "está numa venda (compradora ou corretora)";
        QTest::newRow("corretora da venda") << "INSERT INTO vendas (id_imovel, id_corretor) VALUES (1, 1)"
                                            << "está numa venda (compradora ou corretora)";
        QTest::newRow("corretora de contrato") << "INSERT INTO contratos (id_imovel, id_corretor) VALUES (1, 1)"
                                               << "é a corretora de um contrato";
        QTest::newRow("anúncio") << "INSERT INTO anuncios (id_imovel, id_corretor) VALUES (1, 1)"
                                 << "é a corretora de um anúncio";
        QTest::newRow("captadora") << "INSERT INTO imoveis (identificacao, id_captador) VALUES ('A', 1)"
                                   << "é a captadora de um imóvel";
        QTest::newRow("interessado") << "INSERT INTO crm_interessados (nome, id_pessoa) VALUES ('X', 1)"
                                     << "está em Interessados (corretora ou cadastrada de lá)";
        QTest::newRow("conta a pagar") << "INSERT INTO contas_pagar (descricao, id_pessoa) VALUES ('X', 1)"
                                       << "tem conta a pagar";
        QTest::newRow("recorrente") << "INSERT INTO contas_pagar_recorrentes (descricao, id_pessoa) VALUES ('X', 1)"
                                    << "tem conta a pagar recorrente";
        QTest::newRow("repasse") << "INSERT INTO repasses (competencia, id_contrato, id_pessoa) VALUES ('2024-01', 1, 1)"
                                 << "tem repasses";
        QTest::newRow("chamado") << "INSERT INTO chamados (id_imovel, id_solicitante) VALUES (1, 1)"
                                 << "abriu chamado de conserto";
        QTest::newRow("nota") << "INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, id_pessoa) "
                                 "VALUES (1, 0, '2024-01', '2', 1)"
                              << "tem nota fiscal";
        QTest::newRow("documento") << "INSERT INTO documentos_emitidos (contexto, id_registro, nome_arquivo) "
                                      "VALUES ('pessoa', 1, 'a.pdf')"
                                   << "tem documentos emitidos";
        // id_registro is a number whose table depends on contexto: record 1 of a property is not
        // person 1, and a check by number alone would block the wrong person.
        QTest::newRow("documento de imóvel") << "INSERT INTO documentos_emitidos (contexto, id_registro, nome_arquivo) "
                                                "VALUES ('imovel', 1, 'a.pdf')"
                                             << QString();
        QTest::newRow("aviso") << "INSERT INTO avisos_log (data_hora, tipo, canal, referencia, competencia, id_pessoa) "
                                  "VALUES ('2024-01-01 10:00:00', 'x', 'email', 'C-1', '2024-01', 1)"
                               << "já recebeu avisos (o histórico ficaria sem dono)";
        QTest::newRow("portal revogado") << "INSERT INTO portal_acessos (id_acesso, id_pessoa, revogado) VALUES ('a', 1, 1)"
                                         << "tem acesso ao portal (revogue e use Inativar)";
        QTest::newRow("consulta de crédito") << "INSERT INTO credito_consultas (id, id_pessoa) VALUES (1, 1)"
                                             << "tem consultas de crédito guardadas";
        // The person's own rows don't block, since Pessoas::excluir removes them together with the
        // person.
        QTest::newRow("só as linhas dela")
            << "INSERT INTO pessoa_papeis (id_pessoa, papel) VALUES (1, 'corretor')" << QString();
        QTest::newRow("outra pessoa") << "INSERT INTO lancamentos (competencia, id_pessoa) VALUES ('2024-01', 2)"
                                      << QString();
    }
    void motivos()
    {
        QFETCH(QString, sql);
        QFETCH(QString, motivo);
        pessoa(1);
        // Person 2 exists for the row "outra pessoa", where the entry belongs to someone else and
        // person 1 must stay deletable.
        pessoa(2);
        BancoTeste::exec(sql);
        QCOMPARE(PapeisPessoa::motivoParaNaoExcluir(1), motivo);
    }

    // The property is inserted last and still wins, so the reason follows the order of the checks,
    // not that of the rows.
    void primeiroMotivoVence()
    {
        pessoa(1);
        BancoTeste::exec("INSERT INTO grupos (nome, id_sindico) VALUES ('C', 1)");
        BancoTeste::exec("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 1)");
        QCOMPARE(PapeisPessoa::motivoParaNaoExcluir(1), QStringLiteral("é proprietária de imóvel"));
    }

    // Uma conferência que não roda não deixa apagar: não dá para saber se havia algo ali
    void conferenciaQueFalhaImpede()
    {
        pessoa(1);
        // With the table gone its check can't run, which makes the SQL error itself the subject of
        // the test.
        BancoTeste::exec("DROP TABLE avisos_log");
        const QString motivo = PapeisPessoa::motivoParaNaoExcluir(1);
        QVERIFY2(motivo.startsWith(QStringLiteral("não foi possível conferir os vínculos dela (")), qPrintable(motivo));
        QVERIFY(motivo.contains(QStringLiteral("avisos_log")));
        // The reason comes without a final period because Pessoas::excluir places it inside its
        // own sentence and adds the period there.
        QVERIFY(!motivo.endsWith(QLatin1Char('.')));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the generated .moc has to be included after it;
// without it the meta-object would be missing at link time.
QTEST_MAIN(TstPapeisPessoa)
#include "tst_papeispessoa.moc"
