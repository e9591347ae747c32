/*
 * Data-driven Qt tests check three text functions of Nfse: the list of problems that hold a line
 * back, the description built from a template, and the cleaning of text for the note. Each _data
 * slot fills a table, and the slot of the same name without the suffix runs once per row, building
 * a fresh Nfse::Linha and comparing the whole returned string. The neighbours set at the start are
 * shared by all rows and cleared at the end. A cota of 0 makes the line a service, and the cota
 * rows use 7; that choice drives both the checks and the default description.
 */
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"

#include <QtTest>

// O que falta a uma linha para a nota sair, e a descrição da nota feita do modelo do emissor.
class TstNfseProblemas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function and its data, so every row runs with
    // the same neighbours.
    void initTestCase() { Nfse::definirVizinhos(VizinhosDaNota::dasLinhas()); }
    void cleanupTestCase() { Nfse::definirVizinhos({}); }

    // Values are matched to columns by position, and their types must agree with addColumn, which
    // is why amounts are written as 50.0 and not 50.
    void problemas_data()
    {
        QTest::addColumn<int>("cota");
        QTest::addColumn<int>("imovel");
        QTest::addColumn<int>("pessoa");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("nr");
        QTest::addColumn<bool>("vencimento");
        QTest::addColumn<int>("cobrancas");
        QTest::addColumn<QString>("problema");
        const QString cpf = QStringLiteral("52998224725");
        const QString cnpj = QStringLiteral("11222333000181");
        const QString documento = QStringLiteral("O CPF/CNPJ de Maria está vazio ou inválido (cadastro de Pessoas).");
        const QString enderecoServico = QStringLiteral("Falta o endereço (CEP, rua e número) do imóvel.");
        const QString cep = QStringLiteral("Falta o CEP do imóvel ou do condomínio.");
        const QString endereco = QStringLiteral("Falta o endereço (rua e número) do imóvel ou do condomínio.");
        const QString pagador = QStringLiteral("A cota não tem quem paga (Condomínio → Cotas).");
        const QString vencimento = QStringLiteral("A cota não tem vencimento.");
        // Serviço (taxa da imobiliária, aluguel)
        QTest::newRow("taxa sem imóvel nem endereço") << 0 << 0 << 5 << cnpj << "CNPJ" << 50.0 << "" << "" << "" << false << 1 << "";
        // 0.004 is above zero but below half a cent, so it still counts as no value. The document
        // message comes first, then the value, joined by a line break.
        QTest::newRow("serviço sem documento e sem valor")
            << 0 << 0 << 5 << "" << "CPF" << 0.004 << "" << "" << "" << false << 0 << documento + "\nSem valor neste mês.";
        // Only the last check digit differs from the valid CNPJ above, so a test of length alone
        // would let this through.
        QTest::newRow("CNPJ com dígito errado") << 0 << 0 << 5 << "11222333000182" << "CNPJ" << 50.0 << "" << "" << "" << false << 1 << documento;
        // The number is a valid CPF, yet the declared type decides which rule applies, so it fails
        // as a CNPJ.
        QTest::newRow("CPF certo marcado CNPJ") << 0 << 0 << 5 << cpf << "CNPJ" << 50.0 << "" << "" << "" << false << 1 << documento;
        // Eleven equal digits satisfy the CPF check-digit arithmetic, so they have to be refused
        // separately.
        QTest::newRow("CPF de dígitos iguais") << 0 << 0 << 5 << "11111111111" << "CPF" << 50.0 << "" << "" << "" << false << 1 << documento;
        // A service with a property (imovel 12) needs an address, while the first row, with imovel
        // 0, leaves it blank without complaint. Seven digits do not make a CEP.
        QTest::newRow("aluguel com CEP de 7 dígitos")
            << 0 << 12 << 5 << cpf << "CPF" << 100.0 << "8960000" << "Rua A" << "5" << false << 1 << enderecoServico;
        // A number made only of spaces counts as missing.
        QTest::newRow("aluguel sem número") << 0 << 12 << 5 << cpf << "CPF" << 100.0 << "89600000" << "Rua A" << "  " << false << 1
                                            << enderecoServico;
        QTest::newRow("aluguel completo") << 0 << 12 << 5 << cpf << "CPF" << 100.0 << "89600000" << "Rua A" << "5" << false << 1 << "";
        QTest::newRow("aluguel sem nada")
            << 0 << 12 << 5 << "" << "CPF" << 0.0 << "" << "" << "" << false << 0
            << documento + "\nSem valor neste mês.\n" + enderecoServico;
        // Cota
        QTest::newRow("cota completa") << 7 << 10 << 2 << cpf << "CPF" << 300.0 << "89600000" << "Rua" << "1" << true << 1 << "";
        // Unlike a service, a cota with total 0.0 gets no message about the value.
        QTest::newRow("cota sem valor não é problema") << 7 << 10 << 2 << cpf << "CPF" << 0.0 << "89600000" << "Rua" << "1" << true << 1 << "";
        QTest::newRow("cota com CEP de 7 dígitos") << 7 << 10 << 2 << cpf << "CPF" << 300.0 << "8960000" << "Rua" << "1" << true << 1 << cep;
        // A cota reports the CEP and the street with number as two separate messages, where a
        // service has a single one for the whole address.
        QTest::newRow("cota com CEP de 7 e sem rua")
            << 7 << 10 << 2 << cpf << "CPF" << 300.0 << "8960000" << " " << "1" << true << 1 << cep + "\n" + endereco;
        // With pessoa 0 the missing payer is reported in place of the invalid document, even
        // though the document is empty too.
        QTest::newRow("cota sem pagador e sem vencimento")
            << 7 << 10 << 0 << "" << "CPF" << 300.0 << "89600000" << "Rua" << "1" << false << 1 << pagador + "\n" + vencimento;
        // Fixes the full order for a cota: payer, CEP, address, due date.
        QTest::newRow("cota sem pagador, endereço e vencimento")
            << 7 << 10 << 0 << "" << "CPF" << 300.0 << "" << "" << "" << false << 1
            << pagador + "\n" + cep + "\n" + endereco + "\n" + vencimento;
        QTest::newRow("cota com pagador sem documento")
            << 7 << 10 << 2 << "123" << "CPF" << 300.0 << "89600000" << "Rua" << "1" << true << 1 << documento;
        QTest::newRow("cota com CNPJ") << 7 << 10 << 2 << cnpj << "CNPJ" << 300.0 << "89600000" << "Rua" << "1" << true << 1 << "";
        // 20 charges is the last accepted count; the next row, with 21, gets the limit message.
        QTest::newRow("cota com 20 cobranças") << 7 << 10 << 2 << cpf << "CPF" << 300.0 << "89600000" << "Rua" << "1" << true << 20 << "";
        QTest::newRow("cota com 21 cobranças") << 7 << 10 << 2 << cpf << "CPF" << 300.0 << "89600000" << "Rua" << "1" << true << 21
                                               << "Mais de 20 cobranças no mês (o limite da nota).";
    }
    void problemas()
    {
        QFETCH(int, cota);
        QFETCH(int, imovel);
        QFETCH(int, pessoa);
        QFETCH(QString, documento);
        QFETCH(QString, tipo);
        QFETCH(double, total);
        QFETCH(QString, cep);
        QFETCH(QString, endereco);
        QFETCH(QString, nr);
        QFETCH(bool, vencimento);
        QFETCH(int, cobrancas);
        QFETCH(QString, problema);
        Nfse::Linha l;
        l.id_cota = cota;
        l.id_imovel = imovel;
        l.id_pessoa = pessoa;
        l.nome = QStringLiteral("Maria");
        l.documento = documento;
        l.tipo_documento = tipo;
        l.total = total;
        l.cep = cep;
        l.endereco = endereco;
        l.nr = nr;
        // Without this assignment the date stays null, which is how a row says that the cota has
        // no due date.
        if (vencimento)
            l.vencimento = QDate(2025, 4, 10);
        for (int i = 0; i < cobrancas; ++i)
            l.cobrancas.append({QStringLiteral("99"), QStringLiteral("Item %1").arg(i), 1});
        // The comparison is exact, so the order of messages, the line breaks and the absence of a
        // trailing one all matter. An empty string means the line has no problem.
        QCOMPARE(Nfse::problemaDaLinha(l), problema);
    }

    void descricao_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<int>("cota");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QStringList>("competencias");
        QTest::addColumn<QStringList>("detalhes");
        QTest::addColumn<bool>("comRepasse");
        QTest::addColumn<double>("baseTaxa");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("descricao");
        const QStringList nada;
        // An empty template falls back to the default for the kind of line. With no competencias
        // of its own, the line takes the month passed by the test, 2025-03, shown as 03/2025.
        QTest::newRow("cota, modelo padrão") << "" << 7 << "Apto 101" << nada << nada << false << 0.0 << 300.0
                                             << "Cota condominial de 03/2025 - Apto 101 - Residencial Sol";
        QTest::newRow("serviço, modelo só de brancos")
            << " \n\t " << 0 << "Apto 101 - Edifício Sol; Casa" << nada << nada << false << 0.0 << 80.0
            << "Taxa de administração de imóveis - Apto 101 - Edifício Sol; Casa";
        QTest::newRow("cota, modelo só de brancos") << "   " << 7 << "Apto 9" << nada << nada << false << 0.0 << 1.0
                                                    << "Cota condominial de 03/2025 - Apto 9 - Residencial Sol";
        // The line's own months win over the month passed in and are sorted: 2025-03 and 2025-01
        // become "01/2025 e 03/2025".
        QTest::newRow("dois meses fora de ordem, qualquer que seja o mês dado")
            << "Aluguel de {competencia} - {imoveis}" << 0 << "Sala 1" << QStringList{"2025-03", "2025-01"} << nada << false
            << 0.0 << 1.0 << "Aluguel de 01/2025 e 03/2025 - Sala 1";
        // Sorting goes by year before month, so 12/2024 precedes 02/2025. Commas separate the
        // months except before the last, which takes "e".
        QTest::newRow("três meses") << "{competencia}" << 0 << "" << QStringList{"2025-02", "2024-12", "2025-03"} << nada << false
                                    << 0.0 << 1.0 << "12/2024, 02/2025 e 03/2025";
        QTest::newRow("um mês") << "{competencia}" << 0 << "" << QStringList{"2025-02"} << nada << false << 0.0 << 1.0 << "02/2025";
        // Markers are case-sensitive and unknown ones stay as written, so {Competencia} and
        // {outro} survive. {unidade} and {imoveis} both give the line's unidade.
        QTest::newRow("marcadores, com caixa")
            << "{proprietario}/{unidade}/{imoveis}/{condominio}/{Competencia}/{outro}/{competencia}" << 7 << "U1" << nada << nada
            << false << 0.0 << 1.0 << "Maria/U1/U1/Residencial Sol/{Competencia}/{outro}/03/2025";
        // The details follow the text, then come the transfer and the total. The transfer is base
        // minus total: 1000.00 - 100.00 = 900,00.
        QTest::newRow("administração com o repasse")
            << "" << 0 << "Casa" << nada << QStringList{"Aluguel Casa - 03/2025: 1.000,00"} << true << 1000.0 << 100.0
            << "Taxa de administração de imóveis - Casa\nAluguel Casa - 03/2025: 1.000,00\nRepasse ao proprietário: 900,00\n"
               "Total da nota: R$ 100,00";
        QTest::newRow("intermediação sem o repasse")
            << "Taxa de intermediação de locação de {competencia} - {imoveis}" << 0 << "Casa" << nada << nada << false << 1000.0
            << 100.0 << "Taxa de intermediação de locação de 03/2025 - Casa";
        // Although comRepasse is true, a base of 0.005 is too small, and both the transfer and the
        // total lines are left out.
        QTest::newRow("base de meio centavo não mostra o repasse")
            << "{imoveis}" << 0 << "Casa" << nada << nada << true << 0.005 << 100.0 << "Casa";
        // 12345.60 - 1234.50 = 11111.10, printed with a dot for thousands and a comma for
        // decimals.
        QTest::newRow("milhares") << "{imoveis}" << 0 << "Casa" << nada << nada << true << 12345.6 << 1234.5
                                  << "Casa\nRepasse ao proprietário: 11.111,10\nTotal da nota: R$ 1.234,50";
        // Dashes and bullets become "-", curly quotes become straight, the ellipsis becomes three
        // dots and the no-break space a plain one. Runs of spaces shrink to one, spaces around
        // line breaks go, and CRLF becomes a single line break. The details get the same cleaning
        // as the template.
        QTest::newRow("texto tipográfico e brancos")
            << QStringLiteral("Cota \u2013  \u201c{unidade}\u201d\u2026\r\n  fim ") << 7 << "Apto\u00a01" << nada
            << QStringList{"a  \u2022 b"} << false << 0.0 << 1.0 << "Cota - \"Apto 1\"...\nfim\na - b";
    }
    void descricao()
    {
        QFETCH(QString, modelo);
        QFETCH(int, cota);
        QFETCH(QString, unidade);
        QFETCH(QStringList, competencias);
        QFETCH(QStringList, detalhes);
        QFETCH(bool, comRepasse);
        QFETCH(double, baseTaxa);
        QFETCH(double, total);
        QFETCH(QString, descricao);
        Nfse::Linha l;
        l.id_cota = cota;
        l.unidade = unidade;
        l.nome = QStringLiteral("Maria");
        l.competencias = competencias;
        l.detalhes = detalhes;
        l.com_repasse = comRepasse;
        l.base_taxa = baseTaxa;
        l.total = total;
        QCOMPARE(Nfse::montarDescricao(modelo, l, QStringLiteral("2025-03"), QStringLiteral("Residencial Sol")), descricao);
    }

    // Os detalhes entram inteiros, e a descrição inteira é cortada em 2000 caracteres
    void descricaoLonga()
    {
        Nfse::Linha l;
        // Each detail has 23 + 60 = 83 characters, so 40 of them with their line breaks go well
        // past 2000.
        for (int i = 0; i < 40; ++i)
            l.detalhes << QStringLiteral("Aluguel %1 - 03/2025: ").arg(i, 3, 10, QLatin1Char('0')) + QString(60, QLatin1Char('x'));
        // unidade was never set, so {imoveis} expands to nothing and the description begins at
        // "Início".
        const QString d = Nfse::montarDescricao(QStringLiteral("{imoveis}Início"), l, QStringLiteral("2025-03"), QString());
        QCOMPARE(d.size(), 2000);
        // "Início" and its line break take 7 characters and each detail with its break 84, so 23
        // details fit whole (1939) and the 24th is cut after 61 characters. The cut may therefore
        // fall inside a detail.
        QCOMPARE(d, (QStringLiteral("Início\n") + l.detalhes.join(QLatin1Char('\n'))).left(2000));
    }

    void textoParaNota()
    {
        // The second argument tells whether line breaks are kept: false turns them into a space,
        // true keeps them but still trims each line. The third is the maximum length.
        QCOMPARE(Nfse::textoParaNota(QStringLiteral("  a \u2014 b\n  c  "), false, 100), QStringLiteral("a - b c"));
        QCOMPARE(Nfse::textoParaNota(QStringLiteral("  a \u2014 b\n  c  "), true, 100), QStringLiteral("a - b\nc"));
        QCOMPARE(Nfse::textoParaNota(QStringLiteral("abcdef"), false, 3), QStringLiteral("abc"));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TstNfseProblemas)
#include "tst_nfseproblemas.moc"
