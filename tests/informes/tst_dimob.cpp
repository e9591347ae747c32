/*
 * Exercises the DIMOB generation from end to end against a test database opened anew in each test
 * that needs one. The helpers register the agency and the lettings, the rent goes through the
 * generation and receipt calls of LivroDeTeste, and Dimob::gerar returns the errors, the notices,
 * the number of lettings and the bytes of the file. Those bytes are split into lines and read by
 * fixed positions, so the expected values are tied to column numbers. Order matters in the setup:
 * the agency, the property with its owners and contract, the month generated, the receipt, and
 * only then any damage done to the tables. Some tests also compare the result with InformeIr or
 * hand the file to an external python3 reader.
 */
#include "LivroDeTeste.h"

#include "informes/Dimob.h"
#include "informes/InformeIr.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A DIMOB: o código do município pela tabela do projeto, a dobra para ASCII, os erros que impedem o arquivo
// (na ordem), o arquivo campo a campo, os avisos, e o arquivo inteiro conferido por um leitor à parte
// (python3 com o leiaute da Receita e o banco de teste).
class TstDimob : public QObject
{
    Q_OBJECT

    static const QString &cpfOk()
    {
        // The local static lives until the program ends, which is what lets the function return a
        // reference. The dotted form is used on purpose in most tests; the error table also passes
        // the same digits without dots.
        static const QString cpf = QStringLiteral("529.982.247-25");
        return cpf;
    }

    // The defaults form a registration that gerar accepts without errors. The UF is in lower case
    // so that the R01 test can require it as SP in the file. Each parameter can be spoiled alone,
    // as the error table does with the type, the CNPJ and the city.
    static void agencia(const QString &tipo = QStringLiteral("PJ"), const QString &cnpj = QStringLiteral("11.222.333/0001-81"),
                        const QString &cep = QStringLiteral("06010-000"), const QString &cidade = QStringLiteral("Osasco"),
                        const QString &uf = QStringLiteral("sp"))
    {
        // QVERIFY leaves the function it is written in with a plain return, so the helpers that
        // use it have to be void. The id is fixed at 1, so a test calls this once per database.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, tipo_pessoa, nome, cpf_cnpj, endereco, nr, complemento, "
                                                "bairro, cep, cidade, uf) VALUES (1, ?, 'Imobiliária São João Ltda', ?, 'Av. dos "
                                                "Autonomistas', '100', 'sala 2', 'Centro', ?, ?, ?)"),
                                 {tipo, cnpj, cep, cidade, uf}));
    }

    // Contrato 1 no imóvel 10 (Rua das Flores, 20 - Centro, Osasco), inquilino Daniel; donos dados
    static void locacao(const QList<QPair<QString, QVariant>> &donos, const QString &inicio = QStringLiteral("2024-01-15"),
                        int idContrato = 1, double taxa = 10)
    {
        // The tenant has id 4 in each letting, and OR IGNORE lets a test call this helper several
        // times in the same database. Id 4 is also written by hand in the tests that insert an
        // entry or a fine for him.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT OR IGNORE INTO pessoas (id, nome, cpf_cnpj) VALUES (4, 'Daniel Rocha', "
                                                "'390.533.447-05')")));
        // The property id is the contract id plus 9: contract 1 uses property 10, contract 1234567
        // uses 1234576. Tests that alter a property afterwards rely on this sum.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, bairro, cep, cidade, uf) "
                                                "VALUES (?, 'apartamento', 'Apto', 'Rua das Flores', '20', 'Centro', '06010-000', "
                                                "'Osasco', 'SP')"),
                                 {idContrato + 9}));
        // Owners are numbered in the order given, from 20 plus ten times the contract: 30 and 31
        // for contract 1, 40 for contract 2, 50 for contract 3. Up to ten owners fit before the
        // ids run into those of the next contract.
        int id = 20 + idContrato * 10;
        // An empty list leaves the property with no owner at all, which the notices test uses.
        for (const auto &d : donos) {
            // All owners share one CPF, so the tests tell them apart by name and by their place in
            // the file, not by document.
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"),
                                     {id, d.first, QStringLiteral("111.444.777-35")}));
            // The share is bound as the QVariant it came in, so a null, a text or a negative
            // number reaches the column as the test wrote it.
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"),
                                     {idContrato + 9, id, d.second}));
            ++id;
        }
        // The rent starts at 1000 and falls due on day 5. Receiving on day 5 therefore adds no
        // fine or interest, and the expected centavos can be worked out from the rent alone.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel, dia_vencimento, "
                                                "inicio, situacao, forma_aluguel) VALUES (?, ?, ?, 1000, 5, ?, 'ativo', 'antecipado')"),
                                 {idContrato, idContrato + 9, taxa, inicio}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, 4, 'locatario')"),
                                 {idContrato}));
    }

    // O aluguel de março do contrato, no valor dado, gerado e recebido pelo livro
    static void marco(int contrato, double valor)
    {
        // The value has to change before the month is generated, because the generation makes the
        // March entry from the contract.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET valor_aluguel = ? WHERE id = ?"), {valor, contrato}));
        // A negative number means that the generation failed and 0 that nothing was entered; both
        // stop the helper here, before the receipt.
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-03")) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(contrato, QStringLiteral("2024-03")), QDate(2024, 3, 5)));
    }

    // Latin-1 turns each byte into one character, so a position in the string is the same as a
    // position in the file even if a stray byte above 127 got in.
    static QStringList linhas(const Dimob::Resultado &r)
    {
        QStringList l = QString::fromLatin1(r.arquivo).split(QStringLiteral("\r\n"));
        // The last record also ends in CRLF, and the split then leaves an empty piece after it.
        // Without removing it, each line count in the tests would be one too high. An empty file
        // gives an empty list.
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // O campo de posições ini a fim (contadas de 1)
    static QString campo(const QString &linha, int ini, int fim) { return linha.mid(ini - 1, fim - ini + 1); }
    // Os centavos do aluguel e da comissão do mês m de um R02
    static QPair<qint64, qint64> doMes(const QString &r02, int m)
    {
        // Each month takes 42 positions from 191 on, and the first 28 hold the rent and the
        // commission, 14 each. March starts at 191 + 42 * 2 = 275, with the rent in 275-288 and
        // the commission in 289-302. December ends at 694, just before the field checked at 695.
        const int ini = 191 + 42 * (m - 1);
        return {campo(r02, ini, ini + 13).toLongLong(), campo(r02, ini + 14, ini + 27).toLongLong()};
    }

private slots:
    void municipio_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("codigo");
        // The codes are compared as text, since a number would lose the zero at the front of 0643.
        QTest::newRow("Acrelândia pela faixa") << "69945-000" << "" << "" << "0643";
        QTest::newRow("Osasco pela faixa") << "06010-000" << "" << "" << "6789";
        // This row and the next mark the edge of a range: 72800-010 is found by CEP alone, while
        // 72800-000 is in no range and needs the city and the UF.
        QTest::newRow("Luziânia, não Brasília") << "72800-010" << "" << "" << "9445";
        QTest::newRow("fora das faixas cai no nome") << "72800-000" << "Luziânia" << "GO" << "9445";
        // A CEP without eight digits is not completed with a zero; the search goes to the name,
        // which matches without regard to accents or case.
        QTest::newRow("sete dígitos cai no nome") << "0100100" << "sao paulo" << "sp" << "7107";
        QTest::newRow("sem CEP, pelo nome") << "" << "SÃO PAULO" << "SP" << "7107";
        // The name counts only together with its UF, so a São Paulo in RJ gives an empty code, not
        // the one from SP.
        QTest::newRow("nome de outra UF") << "" << "Sao Paulo" << "RJ" << "";
        // Blanks around the city are ignored, but the next row shows that a blank in the UF is
        // not: " DF" finds nothing.
        QTest::newRow("brancos na cidade") << "" << "  Brasília " << "DF" << "9701";
        QTest::newRow("branco na UF") << "" << "Brasília" << " DF" << "";
        QTest::newRow("CEP com pontos") << "06.010-000" << "" << "" << "6789";
        // A city with no CEP range in the table must not be taken for the range of zeros. The row
        // below finds that same city by name, with code 1182.
        QTest::newRow("linha sem faixa não pega o zero") << "00000-000" << "" << "" << "";
        QTest::newRow("linha sem faixa pelo nome") << "00000-000" << "Boa Esperança do Norte" << "MT" << "1182";
        QTest::newRow("nada") << "" << "" << "" << "";
        // There is no approximate match: one missing letter gives an empty code, which gerar turns
        // into an error for the agency and a notice for a property.
        QTest::newRow("cidade errada") << "" << "Osaco" << "SP" << "";
    }
    void municipio()
    {
        QFETCH(QString, cep);
        QFETCH(QString, cidade);
        QFETCH(QString, uf);
        QFETCH(QString, codigo);
        QCOMPARE(Dimob::codigoMunicipio(cep, cidade, uf), codigo);
    }

    void ascii_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dobrado");
        // The apostrophe is already printable ASCII and stays; only the accent is folded.
        QTest::newRow("apóstrofo") << QStringLiteral("Olho d'Água") << QStringLiteral("Olho d'Agua");
        QTest::newRow("tabulação") << QStringLiteral("São Tomé\tdas Letras") << QStringLiteral("Sao Tome das Letras");
        // The dash has no counterpart and is dropped, and the two blanks left around it become
        // one. The ordinal sign becomes a plain letter.
        QTest::newRow("ordinal e travessão") << QStringLiteral("1ª Vara – Centro") << QStringLiteral("1a Vara Centro");
        // Double blanks inside the text shrink to one and the blank at the end goes away, so the
        // width of a field is filled only by its own padding.
        QTest::newRow("cedilha e til") << QStringLiteral("Conceição  Irmãos ") << QStringLiteral("Conceicao Irmaos");
        // The emoji takes two UTF-16 units in a QString; neither may leave a trace, and the blanks
        // on each side become one.
        QTest::newRow("emoji") << QStringLiteral("Casa 🏠 Azul") << QStringLiteral("Casa Azul");
        QTest::newRow("grau") << QStringLiteral("Nº 5") << QStringLiteral("No 5");
    }
    void ascii()
    {
        QFETCH(QString, texto);
        QFETCH(QString, dobrado);
        QCOMPARE(Dimob::ascii(texto), dobrado);
    }

    // Os erros que impedem o arquivo, todos juntos e na ordem dos passos; sem o cadastro, só ele
    void erros_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("retificadora");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QStringList>("esperados");
        // The messages are compared whole, so a change of wording in Dimob has to be repeated
        // here.
        const QString pj = QStringLiteral("A DIMOB é da pessoa jurídica: o Meu Cadastro precisa ser de pessoa jurídica, com o CNPJ.");
        const QString cpf = QStringLiteral("Informe o CPF do responsável pela empresa perante a Receita (um CPF válido).");
        const QString rec = QStringLiteral("Na retificadora, informe o número do recibo da declaração que está sendo corrigida.");
        const QString mun = QStringLiteral("Confira o CEP, a cidade e a UF do Meu Cadastro (o município não foi achado na tabela da Receita).");
        const QString cnpj = QStringLiteral("11.222.333/0001-81");
        QTest::newRow("tudo certo") << "PJ" << cnpj << "Osasco" << cpfOk() << false << "" << QStringList();
        QTest::newRow("PF") << "PF" << cnpj << "Osasco" << cpfOk() << false << "" << QStringList{pj};
        // The person type is compared with its case: "pj" is refused just like "PF".
        QTest::newRow("pj minúsculo") << "pj" << cnpj << "Osasco" << cpfOk() << false << "" << QStringList{pj};
        QTest::newRow("CNPJ de 13") << "PJ" << "11.222.333/0001-8" << "Osasco" << cpfOk() << false << "" << QStringList{pj};
        // Only the last check digit differs from the good CPF, so this row shows that the digits
        // are verified and not just counted.
        QTest::newRow("CPF errado") << "PJ" << cnpj << "Osasco" << "529.982.247-24" << false << "" << QStringList{cpf};
        QTest::newRow("CPF vazio") << "PJ" << cnpj << "Osasco" << "" << false << "" << QStringList{cpf};
        QTest::newRow("CPF sem pontos") << "PJ" << cnpj << "Osasco" << "52998224725" << false << "" << QStringList();
        // A receipt made only of punctuation and blanks has no digits and counts as not given.
        QTest::newRow("retificadora sem recibo") << "PJ" << cnpj << "Osasco" << cpfOk() << true << " .-" << QStringList{rec};
        QTest::newRow("cidade errada, sem CEP") << "PJ" << cnpj << "Osaco" << cpfOk() << false << "" << QStringList{mun};
        // With everything wrong, the four messages must come in this order: company, CPF, receipt,
        // municipality. One error does not hide the others.
        QTest::newRow("todos") << "PF" << "" << "Osaco" << "1" << true << "" << QStringList{pj, cpf, rec, mun};
    }
    void erros()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, cnpj);
        QFETCH(QString, cidade);
        QFETCH(QString, cpf);
        QFETCH(bool, retificadora);
        QFETCH(QString, recibo);
        QFETCH(QStringList, esperados);
        BancoTeste b;
        QVERIFY(b.ok());
        // The CEP goes in empty so that the municipality depends on the city name alone. With the
        // default CEP, "Osaco" would still be found by its range and the rows that expect the
        // municipality error would fail.
        agencia(tipo, cnpj, QString(), cidade);
        const Dimob::Resultado r = Dimob::gerar(2024, cpf, retificadora, recibo);
        QCOMPARE(r.erros, esperados);
        // There is a file exactly when no error is expected. Even a year without rent gives bytes,
        // so an empty array can only mean a refusal.
        QCOMPARE(r.arquivo.isEmpty(), !esperados.isEmpty());
        if (!esperados.isEmpty())
            QVERIFY(r.avisos.isEmpty());
    }
    void semCadastroEFalhaDeLeitura()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // The CPF is empty and the correction has no receipt, yet neither error may appear:
        // without the registration the checks stop at the first step.
        QCOMPARE(Dimob::gerar(2024, QString(), true, QString()).erros,
                 QStringList{QStringLiteral("Preencha o Meu Cadastro (Configurações).")});
        agencia();
        locacao({{QStringLiteral("Ana"), 100}});
        marco(1, 1000);
        // Renaming the table makes the reading of the owners fail after the rent has been entered
        // and received normally. A failed reading must become an error, not a letting that
        // silently lost its owners.
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE imovel_proprietarios RENAME TO ip_fora")));
        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QCOMPARE(r.erros.size(), 1);
        // Only the beginning is compared, because the text after the colon describes the failure
        // itself.
        QVERIFY2(r.erros.at(0).startsWith(QStringLiteral("Não foi possível ler os proprietários: ")), qPrintable(r.erros.at(0)));
        QVERIFY(r.arquivo.isEmpty());
        QCOMPARE(r.locacoes, 0);
    }

    // A taxa de intermediação que não se lê para a DIMOB e o informe do IR, como as outras leituras: sem ela o arquivo
    // declararia a comissão do mês sem a taxa
    void intermediacaoQueNaoSeLe()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        locacao({{QStringLiteral("Ana"), 100}});
        // The fee is set before the first rent is received, so this contract really has a fee that
        // the reading of the transfers has to find.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 617.29 WHERE id = 1")));
        marco(1, 1000);
        // The table is taken away only after the receipt, so that what fails is the reading done
        // by the two reports.
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE repasses RENAME TO repasses_fora")));
        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QCOMPARE(r.erros.size(), 1);
        QVERIFY2(r.erros.at(0).startsWith(QStringLiteral("Não foi possível ler as taxas de intermediação: ")), qPrintable(r.erros.at(0)));
        QVERIFY(r.arquivo.isEmpty());
        QString erro;
        // The income report answers the same failure in its own way: an empty list with the reason
        // in erro.
        QVERIFY(InformeIr::doAno(2024, true, &erro).isEmpty());
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível ler os aluguéis de 2024: ")), qPrintable(erro));
        // With the table back, both reports must work on the same data, which proves that the
        // missing table was the only cause of the refusal.
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE repasses_fora RENAME TO repasses")));
        QVERIFY(Dimob::gerar(2024, cpfOk(), false, QString()).erros.isEmpty());
        QVERIFY(!InformeIr::doAno(2024, true, &erro).isEmpty());
    }

    // Um ano sem aluguel: cabeçalho, R01 e T9; o R01 campo a campo
    void anoVazioEDeclarante()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // The CPF with blanks and the receipt with dots, hyphen and a final blank are reduced to
        // their digits before they are checked and written.
        const Dimob::Resultado r = Dimob::gerar(2024, QStringLiteral("529 982 247 25"), true, QStringLiteral("12.345.678-90 "));
        QVERIFY(r.erros.isEmpty());
        QCOMPARE(r.locacoes, 0);
        const QStringList l = linhas(r);
        // The three lines are the header, the R01 and the T9; with no rent received there is no
        // R02 between them.
        QCOMPARE(l.size(), 3);
        QVERIFY(r.arquivo.endsWith("\r\n"));
        // The padding is part of the record: 5 characters plus 369 blanks make a header of 374.
        QCOMPARE(l.at(0), QStringLiteral("DIMOB") + QString(369, QLatin1Char(' ')));
        const QString r01 = l.at(1);
        QCOMPARE(r01.size(), 270);
        QCOMPARE(campo(r01, 1, 3), QStringLiteral("R01"));
        QCOMPARE(campo(r01, 4, 17), QStringLiteral("11222333000181"));
        QCOMPARE(campo(r01, 18, 21), QStringLiteral("2024"));
        // Position 22 holds the 1 of a correction and the ten after it hold the receipt, so
        // 12.345.678-90 appears as 1 followed by 1234567890.
        QCOMPARE(campo(r01, 22, 32), QStringLiteral("11234567890"));
        QCOMPARE(campo(r01, 33, 43), QStringLiteral("00000000000"));
        QCOMPARE(campo(r01, 44, 103), QStringLiteral("Imobiliaria Sao Joao Ltda").leftJustified(60));
        QCOMPARE(campo(r01, 104, 114), QStringLiteral("52998224725"));
        // The street, number, complement, district and city share one field of 120, joined with a
        // comma and hyphens and filled with blanks on the right.
        QCOMPARE(campo(r01, 115, 234), QStringLiteral("Av. dos Autonomistas, 100 - sala 2 - Centro - Osasco").leftJustified(120));
        // The UF was registered as "sp" and goes out in capitals, followed by the four digits of
        // the municipality.
        QCOMPARE(campo(r01, 235, 240), QStringLiteral("SP6789"));
        QCOMPARE(l.at(2), QStringLiteral("T9") + QString(100, QLatin1Char(' ')));
    }
    void recibo_data()
    {
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QString>("campo");
        QTest::newRow("dez com pontos") << "12.345.678-90 " << "1234567890";
        // The field has ten positions: a longer receipt loses digits at the front, so 123456789012
        // keeps 3456789012, and a shorter one gains zeros at the front.
        QTest::newRow("doze guarda os últimos") << "123456789012" << "3456789012";
        QTest::newRow("três com zeros") << "123" << "0000000123";
    }
    void recibo()
    {
        QFETCH(QString, recibo);
        QFETCH(QString, campo);
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // The class name is needed because the fetched variable campo hides the method of the same
        // name in this function. Reading from 23 skips the correction mark at 22.
        QCOMPARE(TstDimob::campo(linhas(Dimob::gerar(2024, cpfOk(), true, recibo)).at(1), 23, 32), campo);
        // Sem retificadora o recibo não vai
        QCOMPARE(TstDimob::campo(linhas(Dimob::gerar(2024, cpfOk(), false, recibo)).at(1), 22, 32), QStringLiteral("00000000000"));
    }

    // As locações: uma por dono, a parte de cada um ao centavo, a comissão sobre a parte
    void locacoesPorDono()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // Zélia is given first and gets id 30, Ana gets 31. The file still has to bring Ana first,
        // so the order of the records is not that of the ids.
        locacao({{QStringLiteral("Zélia Conceição"), 50}, {QStringLiteral("Ana"), 50}});
        // An odd number of centavos is what makes the split interesting: 10001 cannot be halved.
        marco(1, 100.01);
        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QVERIFY2(r.erros.isEmpty(), qPrintable(r.erros.join('\n')));
        QVERIFY2(r.avisos.isEmpty(), qPrintable(r.avisos.join('\n')));
        QCOMPARE(r.locacoes, 2);
        const QStringList l = linhas(r);
        QCOMPARE(l.size(), 5);
        // Index 0 is the header and 1 the R01, so the lettings begin at 2.
        const QString ana = l.at(2), zelia = l.at(3);
        QCOMPARE(ana.size(), 799);
        QCOMPARE(campo(ana, 22, 28), QStringLiteral("0000001"));
        QCOMPARE(campo(zelia, 22, 28), QStringLiteral("0000002"));
        // Documents go without punctuation, aligned left in 14 positions; a CPF of 11 digits
        // leaves three blanks.
        QCOMPARE(campo(ana, 29, 42), QStringLiteral("11144477735   "));
        QCOMPARE(campo(ana, 43, 102), QStringLiteral("Ana").leftJustified(60));
        QCOMPARE(campo(zelia, 43, 102), QStringLiteral("Zelia Conceicao").leftJustified(60));
        QCOMPARE(campo(ana, 103, 116), QStringLiteral("39053344705   "));
        QCOMPARE(campo(ana, 117, 176), QStringLiteral("Daniel Rocha").leftJustified(60));
        QCOMPARE(campo(ana, 177, 182), QStringLiteral("1     "));
        // The start date 2024-01-15 is written as day, month and year with no separators.
        QCOMPARE(campo(ana, 183, 190), QStringLiteral("15012024"));
        // 50,005 para cada uma daria 100,02: o centavo a mais sai da dona de menor id, e as partes somam o recebido
        QCOMPARE(doMes(ana, 3), qMakePair(qint64(5001), qint64(500)));
        QCOMPARE(doMes(zelia, 3), qMakePair(qint64(5000), qint64(500)));
        for (int m : {1, 2, 4, 12})
            QCOMPARE(doMes(ana, m), qMakePair(qint64(0), qint64(0)));
        QCOMPARE(campo(ana, 695, 695), QStringLiteral("U"));
        QCOMPARE(campo(ana, 696, 755), QStringLiteral("Rua das Flores, 20 - Centro").leftJustified(60));
        // Eight digits of the CEP are followed directly by the four of the municipality.
        QCOMPARE(campo(ana, 756, 767), QStringLiteral("060100006789"));
        QCOMPARE(campo(ana, 788, 789), QStringLiteral("SP"));
    }
    void umDonoDeMarco()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        locacao({{QStringLiteral("Ana"), 100}});
        marco(1, 1234.56);
        const QString r02 = linhas(Dimob::gerar(2024, cpfOk(), false, QString())).at(2);
        // Ten per cent of 1234,56 is 123,456, which rounds up to 123,46, that is 12346 centavos.
        QCOMPARE(doMes(r02, 3), qMakePair(qint64(123456), qint64(12346)));
    }

    // O aluguel negativo que o acerto da rescisão lança (os dias pagos e não usados que voltam ao inquilino) não vai
    // negativo nem some: abate os meses antes dele, o mais recente antes, e o ano de cada dono fecha com o informe de
    // rendimentos; o que nenhum mês do ano cobre é dito num aviso
    void mesNegativoAbateOsDeAntes_data()
    {
        QTest::addColumn<QStringList>("recebidos"); // os meses de 2024 recebidos, 1.000,00 cada
        QTest::addColumn<int>("mesNegativo");
        // In the first case Ana's 740,74 takes the 600,00 of April and another 140,74 from March,
        // which leaves 459,26, or 45926. Bia's 493,82 takes 400,00 and then 93,82, which leaves
        // 306,18, or 30618.
        QTest::addColumn<QList<qint64>>("ana");      // os centavos do aluguel de Ana (60%) de janeiro a junho
        QTest::addColumn<QList<qint64>>("bia");      // os de Bia (40%)
        QTest::addColumn<QString>("aviso");     // o que o aviso diz que ficou de fora; vazio sem aviso
        // -1.234,56: Ana -740,74 e Bia -493,82; abril zera (600,00 / 400,00) e março fica com o resto
        QTest::newRow("abate abril e março") << QStringList{QStringLiteral("2024-03"), QStringLiteral("2024-04")} << 5
                                             << QList<qint64>{0, 0, 45926, 0, 0, 0} << QList<qint64>{0, 0, 30618, 0, 0, 0} << QString();
        // Só março antes: 600,00 e 400,00 cobrem uma parte, e o resto (Ana 140,74, Bia 93,82) fica de fora, dito
        QTest::newRow("mais do que o ano recebeu") << QStringList{QStringLiteral("2024-03")} << 4
                                                   << QList<qint64>{0, 0, 0, 0, 0, 0} << QList<qint64>{0, 0, 0, 0, 0, 0}
                                                   << QStringLiteral("Ana passa do recebido antes no ano (R$ 140,74 ficaram de fora");
    }
    void mesNegativoAbateOsDeAntes()
    {
        QFETCH(QStringList, recebidos);
        QFETCH(int, mesNegativo);
        QFETCH(QList<qint64>, ana);
        QFETCH(QList<qint64>, bia);
        QFETCH(QString, aviso);
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        locacao({{QStringLiteral("Ana"), 60}, {QStringLiteral("Bia"), 40}});
        // Each month is received on its due day at the contract's 1000,00, so the positive months
        // are round and what is missing in the file comes only from the negative entry.
        for (const QString &mes : recebidos) {
            QVERIFY(LivroDeTeste::gerarMes(mes) > 0);
            QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, mes), QDate::fromString(mes + QStringLiteral("-05"), Qt::ISODate)));
        }
        // The month is filled to two digits because the competência is text in the form 2024-05.
        const QString competencia = QStringLiteral("2024-%1").arg(mesNegativo, 2, 10, QLatin1Char('0'));
        // The entry goes straight in as already paid, with the same negative amount in valor and
        // valor_pago, instead of passing through the receipt. It carries the payment form kept for
        // the termination.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, "
                                                "valor, vencimento, situacao, pago_em, valor_pago, forma_pagamento) VALUES (?, 4, 10, 1, "
                                                "'aluguel', 'Aluguel já pago: dias não usados (rescisão)', -1234.56, ?, 'pago', ?, "
                                                "-1234.56, ?)"),
                                 {competencia, competencia + QStringLiteral("-20"), competencia + QStringLiteral("-20"),
                                  Lancamentos::kFormaDaRescisao}));
        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QVERIFY2(r.erros.isEmpty(), qPrintable(r.erros.join('\n')));
        // The notice must be there when something is left over and must be absent when the earlier
        // months cover it all.
        QCOMPARE(r.avisos.join('\n').contains(QStringLiteral("ficaram de fora")), !aviso.isEmpty());
        if (!aviso.isEmpty())
            QVERIFY2(r.avisos.join('\n').contains(aviso), qPrintable(r.avisos.join('\n')));
        const QStringList l = linhas(r);
        QCOMPARE(l.size(), 5);
        QString erro;
        const QList<InformeIr::Resumo> ir = InformeIr::doAno(2024, true, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(ir.size(), 2);
        // Both reports must list Ana before Bia, since the same index is used to compare the R02
        // with the income report.
        for (int k = 0; k < 2; ++k) {
            const QString r02 = l.at(2 + k);
            const QList<qint64> &esperado = k == 0 ? ana : bia;
            qint64 aluguel = 0, comissao = 0;
            for (int m = 1; m <= 12; ++m) {
                const QPair<qint64, qint64> v = doMes(r02, m);
                // Neither the rent nor the commission may go below zero in any month, even in the
                // one that received the negative entry.
                QVERIFY(v.first >= 0 && v.second >= 0);
                // The expected lists stop at June; the later months still enter the sums below, so
                // a stray value there would show up when the year is compared.
                if (m <= 6)
                    QCOMPARE(v.first, esperado.at(m - 1));
                aluguel += v.first;
                comissao += v.second;
            }
            // Coberto, o ano de cada dono é o do informe de rendimentos, aluguel e taxa
            if (aviso.isEmpty()) {
                // For Ana in the first case both sides are 1200,00 - 740,74 = 459,26. When part of
                // the amount stays out of the file the two totals differ by that part, so the
                // comparison is made only when no notice is expected.
                QCOMPARE(aluguel, qRound64(ir.at(k).totalBruto * 100));
                QCOMPARE(comissao, qRound64(ir.at(k).totalTaxa * 100));
            }
        }
    }

    // A comissão é a que os repasses cobraram: o 1º aluguel paga a taxa de intermediação (sem a de administração), no
    // mês em que foi pago, repartida entre os donos sem sobrar centavo; depois, a taxa de administração
    void comissaoDaIntermediacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        locacao({{QStringLiteral("Ana"), 60}, {QStringLiteral("Bia"), 40}});
        // The amount does not divide evenly between 60% and 40%, so the split has to round and
        // still close on 617,29.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 617.29 WHERE id = 1")));
        marco(1, 1000);
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-04")) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-04")), QDate(2024, 4, 5)));
        const QStringList l = linhas(Dimob::gerar(2024, cpfOk(), false, QString()));
        const QString ana = l.at(2), bia = l.at(3);
        // 60% of 617,29 is 370,374 and 40% is 246,916. Rounded they give 37037 and 24692, which
        // add up to 61729, and no 10% is charged on top in March.
        QCOMPARE(doMes(ana, 3), qMakePair(qint64(60000), qint64(37037)));
        QCOMPARE(doMes(bia, 3), qMakePair(qint64(40000), qint64(24692)));
        // From the second rent on only the 10% applies: 60,00 on Ana's 600,00 and 40,00 on Bia's
        // 400,00.
        QCOMPARE(doMes(ana, 4), qMakePair(qint64(60000), qint64(6000)));
        QCOMPARE(doMes(bia, 4), qMakePair(qint64(40000), qint64(4000)));
    }

    // A parte que não passa de 0 vale 100, e cada dono leva a sua sobre a soma: nunca mais que o recebido
    void partesForaDe100_data()
    {
        // The column is a QVariant so that one table can hold numbers, nulls and text for the
        // share.
        QTest::addColumn<QVariant>("parteAna");
        QTest::addColumn<QVariant>("parteBia");
        QTest::addColumn<qint64>("centavosAna");
        QTest::addColumn<qint64>("centavosBia");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("60 e 40") << QVariant(60) << QVariant(40) << qint64(60000) << qint64(40000) << false;
        // Zero counts as 100, so the sum is 140: 1000,00 * 100 / 140 gives 714,29 and 1000,00 * 40
        // / 140 gives 285,71, which together are still 1000,00.
        QTest::newRow("zero e 40") << QVariant(0) << QVariant(40) << qint64(71429) << qint64(28571) << true;
        // Two missing shares count as 100 each, out of 200, and the owners get half each. The
        // result looks regular, so the notice is what tells the user to check the property.
        QTest::newRow("nulo e nulo") << QVariant() << QVariant() << qint64(50000) << qint64(50000) << true;
        QTest::newRow("texto e negativo") << QVariant(QStringLiteral("x")) << QVariant(-10) << qint64(50000) << qint64(50000) << true;
    }
    void partesForaDe100()
    {
        QFETCH(QVariant, parteAna);
        QFETCH(QVariant, parteBia);
        QFETCH(qint64, centavosAna);
        QFETCH(qint64, centavosBia);
        QFETCH(bool, aviso);
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        locacao({{QStringLiteral("Ana"), parteAna}, {QStringLiteral("Bia"), parteBia}});
        marco(1, 1000);
        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        const QStringList l = linhas(r);
        QCOMPARE(doMes(l.at(2), 3).first, centavosAna);
        QCOMPARE(doMes(l.at(3), 3).first, centavosBia);
        // The search is for a whole item of the list, so the text has to match from the contract
        // number to the full stop.
        const QString texto = QStringLiteral("Contrato 1 (Rua das Flores, 20 - Centro): as partes dos proprietários não somam 100% "
                                             "(confira no imóvel).");
        QCOMPARE(r.avisos.contains(texto), aviso);
    }

    // Os avisos, na ordem: número longo, início, CEP/cidade/UF, inquilino, donos; o contrato sumido
    void avisos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // Contrato 1234567 (7 dígitos): sem início válido, CEP de 7 dígitos, sem inquilino, dono sem CPF válido
        locacao({{QStringLiteral("Ana"), 100}}, QStringLiteral("2024-01-01"), 1234567);
        // Contrato 10000123 (de outro computador da rede): imóvel sem dono
        locacao({}, QStringLiteral("2024-02-01"), 10000123);
        // Contrato 3: some depois de receber
        locacao({{QStringLiteral("Caio"), 100}}, QStringLiteral("2024-01-01"), 3);
        // The month is generated and received while the three contracts are still complete. The
        // damage comes afterwards, so the faulty records already have rent that the file must deal
        // with.
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-03")) > 0);
        for (int c : {1234567, 10000123, 3})
            QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(c, QStringLiteral("2024-03")), QDate(2024, 3, 5)));
        // The received entry outlives its contract, and the report must name it in a notice
        // instead of dropping the amount without a word.
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM contratos WHERE id = 3")));
        // There is no month 13, so the text is not empty but gives no date; it is treated like a
        // missing one.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET inicio = '2024-13-01' WHERE id = 1234567")));
        // All three ways to the municipality are closed: seven digits in the CEP, a misspelt city
        // and a UF with a blank. Property 1234576 is the one of contract 1234567.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE imoveis SET cep = '0601000', cidade = 'Osaco', uf = 'sp ' WHERE id = ?"), {1234576}));
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM contrato_pessoas WHERE id_contrato = 1234567")));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET cpf_cnpj = '123' WHERE nome = 'Ana'")));

        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QVERIFY(r.erros.isEmpty());
        const QString c1 = QStringLiteral("Contrato 1234567 (Rua das Flores, 20 - Centro)");
        // Contract 10000123 is shown as 1-123. That has five characters, so the notice about a
        // number longer than six does not apply to it.
        const QString c2 = QStringLiteral("Contrato 1-123 (Rua das Flores, 20 - Centro)");
        // The whole list is compared, so both the set and the order count: contract 3 comes before
        // 1234567 and 10000123, although it was created last.
        QCOMPARE(r.avisos,
                 (QStringList{QStringLiteral("Contrato 3: o contrato ou o imóvel não foi achado (ficou de fora)."),
                              c1 + QStringLiteral(": o número do contrato tem mais de 6 caracteres e vai cortado no arquivo (123456)."),
                              c1 + QStringLiteral(": falta a data de início do contrato."),
                              c1 + QStringLiteral(": confira o CEP, a cidade e a UF do imóvel."),
                              c1 + QStringLiteral(": o contrato não tem inquilino."),
                              c1 + QStringLiteral(": confira o CPF/CNPJ do proprietário Ana."),
                              c2 + QStringLiteral(": o imóvel não tem proprietário cadastrado (ficou de fora).")}));
        // Only the contract that could not be found and the property without owner stay out.
        // Contract 1234567 has five notices and is declared all the same.
        QCOMPARE(r.locacoes, 1);
        const QString r02 = linhas(r).at(2);
        // An invalid document is still written with the digits it has; the notice is what asks for
        // it to be corrected.
        QCOMPARE(campo(r02, 29, 42), QStringLiteral("123           "));
        QCOMPARE(campo(r02, 103, 176), QString(74, QLatin1Char(' ')));
        // The number is cut to its first six digits, 123456, and the eight zeros stand for the
        // missing date.
        QCOMPARE(campo(r02, 177, 190), QStringLiteral("12345600000000"));
        // The seven digits of the CEP gain a zero at the front, 00601000, and the municipality not
        // found becomes 0000.
        QCOMPARE(campo(r02, 756, 767), QStringLiteral("006010000000"));
    }

    // A unidade de um prédio guarda o endereço no prédio (o padrão da unidade nova): o registro leva o endereço,
    // o CEP, o município e a UF do prédio, com o complemento da unidade, como o resto do programa mostra; e o
    // imóvel sem endereço nenhum é nomeado pela descrição no aviso, nunca por "()"
    void enderecoDaUnidadeVemDoPredio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // The address exists only in the building, with the UF in lower case, so whatever appears
        // in the record of the unit was taken from here.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, complemento, bairro, cep, cidade, "
                                                "uf) VALUES (50, 'predio', 'Edifício Acre', 'Av. Brasil', '500', 'Torre B', "
                                                "'Jardim', '69945-000', 'Acrelândia', 'ac')")));
        // Unit 11 belongs to building 50 and has only its complement; house 12 belongs to no group
        // and has no address anywhere. The rows are written by hand because the locacao helper
        // gives each property a street.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, complemento) VALUES "
                                                "(11, 50, 'apartamento', 'Apto 71', 'Apto 71'), (12, 0, 'casa', 'Casa 9', '')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (4, 'Daniel Rocha', "
                                                "'390.533.447-05'), (30, 'Ana Dona', '111.444.777-35')")));
        // Contracts 2 and 3 keep the rule of the contract id plus 9, so they point to properties
        // 11 and 12, both owned by Ana Dona with 100%.
        for (int c : {2, 3}) {
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, 30, "
                                                    "100)"),
                                     {c + 9}));
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel, dia_vencimento, "
                                                    "inicio, situacao, forma_aluguel) VALUES (?, ?, 10, 1000, 5, '2024-01-15', 'ativo', "
                                                    "'antecipado')"),
                                     {c, c + 9}));
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, 4, "
                                                    "'locatario')"),
                                     {c}));
        }
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-03")) > 0);
        for (int c : {2, 3})
            QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(c, QStringLiteral("2024-03")), QDate(2024, 3, 5)));

        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QVERIFY(r.erros.isEmpty());
        QCOMPARE(r.locacoes, 2);
        const QString r02 = linhas(r).at(2);
        // The complement of the building comes before that of the unit, and both are kept.
        QCOMPARE(campo(r02, 696, 755), QStringLiteral("Av. Brasil, 500 - Torre B, Apto 71 - Jardim").leftJustified(60));
        QCOMPARE(campo(r02, 756, 763), QStringLiteral("69945000"));
        QCOMPARE(campo(r02, 764, 767), QStringLiteral("0643"));
        QCOMPARE(campo(r02, 788, 789), QStringLiteral("AC"));
        // Só a casa sem endereço tem aviso, nomeada pela descrição
        QCOMPARE(r.avisos, QStringList{QStringLiteral("Contrato 3 (Casa 9): confira o CEP, a cidade e a UF do imóvel.")});
        for (const QString &a : r.avisos)
            QVERIFY2(!a.contains(QStringLiteral("()")), qPrintable(a));
    }

    // Nomes e endereços que não são ASCII simples, longos ou com marcas: o arquivo segue ASCII imprimível, de
    // largura fixa; e o leitor à parte confere o arquivo inteiro de um livro de verdade contra o banco
    void arquivoConferidoPorOutroLeitor()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        agencia();
        // The first name joins a tab, accents, an emoji and more than 60 characters, so it passes
        // through folding, cutting and padding in one record.
        locacao({{QStringLiteral("Zé\tda Conceição 🏠 Filho de Um Nome Muito Comprido Que Passa Dos Sessenta Caracteres"), 60},
                 {QStringLiteral("Ana"), 40}});
        locacao({{QStringLiteral("Bia"), 100}}, QStringLiteral("2023-06-01"), 2, 8.5);
        // Rui's zero counts as 100 beside Lia's 50, so the external reader also has to agree on a
        // division by 150.
        locacao({{QStringLiteral("Rui"), 0}, {QStringLiteral("Lia"), 50}}, QStringLiteral("2023-06-01"), 3, 12);
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE imoveis SET complemento = 'Bloco <B> – 3º', bairro = 'São José' WHERE id = 11")));
        // The charge is entered each month beside the rent of contract 2. The loop below looks up
        // only entries of type aluguel, so the 450 stays open and must not appear as rent.
        QVERIFY(LivroDeTeste::encargo(2, QStringLiteral("condominio"), 450));
        for (int mes = 1; mes <= 12; ++mes) {
            const QString comp = QStringLiteral("2024-%1").arg(mes, 2, 10, QLatin1Char('0'));
            QVERIFY(LivroDeTeste::gerarMes(comp) > 0);
            const QDate vence(2024, mes, 5);
            for (int c : {1, 2, 3}) {
                // The entry has to be found before it is received, because the search accepts only
                // open ones.
                const int id = LivroDeTeste::lancamentoDe(c, comp);
                // In March, June, September and December contract 1 pays on day 17, twelve days
                // late. The amount then comes from the calculation for that day, not from the bare
                // rent.
                if (c == 1 && mes % 3 == 0)
                    QVERIFY(LivroDeTeste::receber(id, vence.addDays(12))); // com atraso: multa e juros
                else if (c == 2 && mes == 6)
                    QVERIFY(LivroDeTeste::receber(id, vence, 33333)); // em parte; o resto fica aberto
                else if (c == 3 && mes == 12)
                    ; // dezembro do 3 fica aberto
                else
                    QVERIFY(LivroDeTeste::receber(id, vence));
            }
        }
        // A fine paid by the same tenant within the year gives the book a receipt that is not of
        // type aluguel, which the file and the reader must treat alike.
        LivroDeTeste::multa(1, 4, QStringLiteral("2024-05"), 37.77, QDate(2024, 5, 20));
        // O aluguel de dezembro de 2023 pago em 2 de janeiro entra em janeiro de 2024
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2023-12")) > 0);
        // What decides the year is the day of payment, not the competência, so January 2024 of
        // contract 2 gathers two rents.
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(2, QStringLiteral("2023-12")), QDate(2024, 1, 2)));

        const Dimob::Resultado r = Dimob::gerar(2024, cpfOk(), false, QString());
        QVERIFY2(r.erros.isEmpty(), qPrintable(r.erros.join('\n')));
        // Two owners in contract 1, one in contract 2 and two in contract 3 make five records, one
        // for each owner and contract.
        QCOMPARE(r.locacoes, 5);
        // The test holds whether char is signed or not: a byte above 127 is either negative, below
        // the blank, or greater than the tilde.
        for (const char c : r.arquivo)
            QVERIFY2(c == '\r' || c == '\n' || (c >= ' ' && c <= '~'), "fora do ASCII imprimível");

        // The directory and what is in it are deleted when the object goes out of scope, even if a
        // check below ends the test early.
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("DIMOB-2024.txt"));
        const QString tabela = dir.filePath(QStringLiteral("municipios.txt"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(r.arquivo), r.arquivo.size());
        // Closing writes out what is still in the buffer, which the other process needs before it
        // opens the file by its path.
        f.close();
        // The table lives in the Qt resources, a path that only this program can open, so the
        // reader gets a copy on disk.
        QVERIFY(QFile::copy(QStringLiteral(":/resources/dimob_municipios.txt"), tabela));
        // Brings the pages still in the write-ahead log into the main database file, the one whose
        // path goes to the reader.
        QVERIFY(BancoTeste::exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
        const QString leitor = QFINDTESTDATA("informes/conferir_dimob.py");
        QVERIFY(!leitor.isEmpty());
        QProcess p;
        // Output and errors arrive in one channel, so the failure message below can show
        // everything the reader printed.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"), {leitor, arquivo, b.caminhoDb(), QStringLiteral("2024"), tabela});
        // The limit is one minute; it also returns false when the interpreter could not be
        // started, and errorString tells which it was.
        QVERIFY2(p.waitForFinished(60000), qPrintable(p.errorString()));
        // The exit code means something only after a normal end, so both are checked.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAll())));

        // O mesmo leitor pega um arquivo estragado (um campo a mais no R02)
        QByteArray estragado = r.arquivo;
        estragado.insert(estragado.indexOf("R02") + 50, ' ');
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(estragado);
        f.close();
        p.start(QStringLiteral("/usr/bin/python3"), {leitor, arquivo, b.caminhoDb(), QStringLiteral("2024"), tabela});
        QVERIFY(p.waitForFinished(60000));
        // The refusal of the damaged file is what gives value to the approval above: a reader that
        // accepted anything would fail here.
        QCOMPARE(p.exitCode(), 1);
    }
};

// Creates the main function that runs the private slots in order, once per row when a function
// with the same name and _data exists. The .moc is included after it because the Q_OBJECT class is
// declared in this .cpp and not in a header.
QTEST_MAIN(TstDimob)
#include "tst_dimob.moc"
