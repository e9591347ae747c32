#include "LivroDeTeste.h"

#include "informes/InformeIr.h"

#include "comuns/Dinheiro.h"
#include "financeiro/Repasses.h"

#include "comum/documentos/ModelosDocumento.h"
#include "suporte/Interacao.h"

#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Interacao;

// O visualizador de PDF do desktop, trocado nos testes: só anota o que abriria
class Abridor : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    void abrir(const QUrl &url) { abertos << url; }
};

// Os aluguéis do ano de cada proprietário e de cada inquilino: o que entra (pela data do pagamento, só o
// aluguel e a multa), a parte de cada dono sobre a soma das partes, a ordem dos nomes, a falha de leitura,
// e o informe em PDF guardado em Documentos.
class TstInformeIr : public QObject
{
    Q_OBJECT

    Abridor m_abridor;

    // Pessoas 2 Beatriz e 3 Carlos (donos do imóvel 10), 4 Daniel (inquilino do contrato 1, 1.000,00 no dia 5,
    // taxa de 10%); 5 álvaro e 6 Bruno, inquilinos do contrato 2 no imóvel 11, de Carlos
    static void montar(const QList<QPair<int, QVariant>> &donos10 = {{2, 60}, {3, 40}})
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (2, 'Beatriz Lima', '529.982.247-25'), "
                                        "(3, 'Carlos Souza', '111.444.777-35'), (4, 'Daniel Rocha', '390.533.447-05'), "
                                        "(5, 'álvaro Dias', ''), (6, 'Bruno <Neto> & Cia', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES (10, 'apartamento', "
                                        "'Apto 101', 'Rua das Flores', '20'), (11, 'casa', 'Casa 7', 'Rua B', '7')"));
        for (const auto &d : donos10)
            BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, ?, ?)"),
                             {d.first, d.second});
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (11, 3, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel, dia_vencimento, inicio, "
                                        "situacao, forma_aluguel) VALUES (1, 10, 10, 1000, 5, '2024-01-01', 'ativo', 'antecipado'), "
                                        "(2, 11, 8, 500, 10, '2024-01-01', 'ativo', 'antecipado')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario'), "
                                        "(2, 5, 'locatario'), (2, 6, 'locatario')"));
    }

    // Só o contrato 1 no livro: dezembro pago em 31/12, novembro pago em 01/01 do ano seguinte
    static void livroDoContrato1()
    {
        for (const QString &mes : {QStringLiteral("2024-11"), QStringLiteral("2024-12")})
            QVERIFY(LivroDeTeste::gerarMes(mes) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-11")), QDate(2025, 1, 1)));
    }

    static InformeIr::Resumo daPessoa(const QList<InformeIr::Resumo> &lista, int id)
    {
        for (const InformeIr::Resumo &r : lista)
            if (r.idPessoa == id)
                return r;
        return InformeIr::Resumo();
    }

    static QString textoDoPdf(const QByteArray &pdf)
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("x.pdf")));
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return QString();
        f.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("(pdftotext falhou: %1)").arg(p.errorString());
        // As linhas quebram onde o PDF quebrou: junta tudo num texto só, com um branco entre as palavras
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi")).simplified();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
        InformeIr::definirHoje([] { return QDate(2025, 3, 10); });
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // O ano é o da data do pagamento; só o aluguel e a multa pagos com contrato entram
    void oQueEntraNoAno()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar({{2, 100}});
        QVERIFY(LivroDeTeste::encargo(1, QStringLiteral("iptu"), 80));
        for (const QString &mes : {QStringLiteral("2024-10"), QStringLiteral("2024-11"), QStringLiteral("2024-12")})
            QVERIFY(LivroDeTeste::gerarMes(mes) > 0);
        // Outubro em dia, inteiro; novembro em parte (600 de 1.000, o resto fica aberto); dezembro pago em 31/12,
        // com atraso: a multa e os juros do dia vão no valor pago
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-10")), QDate(2024, 10, 5)));
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-11")), QDate(2024, 11, 5), 60000));
        const int dezembro = LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12"));
        const double comAtraso = Cobrancas::calcular(dezembro, QDate(2024, 12, 31)).total;
        QVERIFY(comAtraso > 1000.0);
        QVERIFY(LivroDeTeste::receber(dezembro, QDate(2024, 12, 31)));
        // O resto de novembro pago em 01/01, com atraso: é do ano seguinte
        const int resto = LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-11"));
        const double restoComAtraso = Cobrancas::calcular(resto, QDate(2025, 1, 1)).total;
        QVERIFY(restoComAtraso > 400.0);
        QVERIFY(LivroDeTeste::receber(resto, QDate(2025, 1, 1)));
        // Uma multa do contrato paga em outubro entra; uma aberta e uma cancelada, não
        LivroDeTeste::multa(1, 4, QStringLiteral("2024-10"), 20, QDate(2024, 10, 5));
        LivroDeTeste::multa(1, 4, QStringLiteral("2024-10"), 50);
        QVERIFY(Lancamentos::cancelarEmAberto(LivroDeTeste::multa(1, 4, QStringLiteral("2024-10"), 70)));
        // O IPTU do contrato, lançado pela geração e pago, não entra
        const int iptu = LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-10"), QStringLiteral("iptu"));
        QVERIFY(iptu > 0);
        QVERIFY(LivroDeTeste::receber(iptu, QDate(2024, 10, 5)));
        // O contrato 2 só tem lançamentos abertos: não entra
        const QList<InformeIr::Resumo> donos = InformeIr::doAno(2024, true);
        QCOMPARE(donos.size(), 1);
        const InformeIr::Resumo &r = donos.at(0);
        QCOMPARE(r.idPessoa, 2);
        QCOMPARE(r.nome, QStringLiteral("Beatriz Lima"));
        QCOMPARE(r.blocos.size(), 1);
        const InformeIr::Bloco &bl = r.blocos.at(0);
        QCOMPARE(bl.meses.size(), 3);
        QCOMPARE(bl.meses.at(0).mes, 10);
        QCOMPARE(bl.meses.at(0).bruto, 1020.0);
        QCOMPARE(bl.meses.at(0).taxa, 102.0);
        QCOMPARE(bl.meses.at(1).mes, 11);
        QCOMPARE(bl.meses.at(1).bruto, 600.0);
        QCOMPARE(bl.meses.at(2).mes, 12);
        QCOMPARE(bl.meses.at(2).bruto, Dinheiro::arredondar(comAtraso));
        QCOMPARE(r.totalBruto, Dinheiro::arredondar(1620.0 + comAtraso));
        QCOMPARE(bl.contrapartes, QStringLiteral("Daniel Rocha"));
        QCOMPARE(bl.documentos, QStringLiteral("390.533.447-05"));
        // 2025 só tem o resto de novembro
        const QList<InformeIr::Resumo> seguinte = InformeIr::doAno(2025, true);
        QCOMPARE(seguinte.size(), 1);
        QCOMPARE(seguinte.at(0).totalBruto, Dinheiro::arredondar(restoComAtraso));
        QVERIFY(InformeIr::doAno(2023, true).isEmpty());
    }

    // A parte de cada dono sobre a soma das partes: a que não passa de 0 vale 100, e o imóvel nunca
    // declara mais do que entrou
    void partesDosDonos_data()
    {
        QTest::addColumn<QVariant>("parteBeatriz");
        QTest::addColumn<QVariant>("parteCarlos");
        QTest::addColumn<double>("brutoBeatriz");
        QTest::addColumn<double>("brutoCarlos");
        QTest::addColumn<double>("percentualBeatriz");
        QTest::newRow("60 e 40") << QVariant(60) << QVariant(40) << 600.0 << 400.0 << 60.0;
        QTest::newRow("60 e 60") << QVariant(60) << QVariant(60) << 500.0 << 500.0 << 50.0;
        QTest::newRow("zero vale 100") << QVariant(0) << QVariant(100) << 500.0 << 500.0 << 50.0;
        QTest::newRow("nulo e negativo") << QVariant() << QVariant(-5) << 500.0 << 500.0 << 50.0;
        QTest::newRow("texto e 300") << QVariant(QStringLiteral("metade")) << QVariant(300) << 250.0 << 750.0 << 25.0;
        // 15,625 e 984,375 dariam 15,63 e 984,38 (um centavo a mais): o centavo sai do de maior parte
        QTest::newRow("1 e 63") << QVariant(1) << QVariant(63) << 15.63 << 984.37 << 1.5625;
    }
    void partesDosDonos()
    {
        QFETCH(QVariant, parteBeatriz);
        QFETCH(QVariant, parteCarlos);
        QFETCH(double, brutoBeatriz);
        QFETCH(double, brutoCarlos);
        QFETCH(double, percentualBeatriz);
        BancoTeste b;
        QVERIFY(b.ok());
        montar({{2, parteBeatriz}, {3, parteCarlos}});
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-12")) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
        const QList<InformeIr::Resumo> donos = InformeIr::doAno(2024, true);
        QCOMPARE(donos.size(), 2);
        const InformeIr::Resumo beatriz = daPessoa(donos, 2), carlos = daPessoa(donos, 3);
        QCOMPARE(beatriz.totalBruto, brutoBeatriz);
        QCOMPARE(beatriz.totalTaxa, Dinheiro::arredondar(brutoBeatriz / 10));
        QCOMPARE(carlos.totalBruto, brutoCarlos);
        QCOMPARE(beatriz.totalBruto + carlos.totalBruto, 1000.0);
        QCOMPARE(beatriz.blocos.at(0).percentual, percentualBeatriz);
    }

    // Dois inquilinos do contrato pagam cada um a sua parte do aluguel no mês: o informe de cada dono reparte o mês
    // inteiro do contrato, como o repasse (200,02 entre três dá 66,68, 66,67 e 66,67), e não cada pagamento
    void doisPagamentosNoMesComoORepasse()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar({{2, 33.33}, {3, 33.33}, {6, 33.33}});
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET taxa_adm_pct = 10 WHERE id = 1"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 5, 'locatario')"));
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, valor, valor_pago, pago_em, situacao, repassar) "
            "VALUES (1, '2024-12', 4, 1, 'aluguel', 100.01, 100.01, '2024-12-05', 'pago', 1), "
            "(2, '2024-12', 5, 1, 'aluguel', 100.01, 100.01, '2024-12-06', 'pago', 1)"));
        const QList<Repasses::Linha> repasses = Repasses::doMes(QStringLiteral("2024-12"));
        QCOMPARE(repasses.size(), 3);
        const QList<InformeIr::Resumo> donos = InformeIr::doAno(2024, true);
        QCOMPARE(donos.size(), 3);
        for (const Repasses::Linha &r : repasses) {
            const InformeIr::Resumo informe = daPessoa(donos, r.id_pessoa);
            QCOMPARE(informe.blocos.size(), 1);
            QCOMPARE(informe.blocos.first().meses.size(), 1);
            QCOMPARE(informe.totalBruto, r.recebido);
            QCOMPARE(informe.totalTaxa, r.taxa_valor);
        }
        QCOMPARE(daPessoa(donos, 2).totalBruto, 66.68);
    }

    // O comprovante do inquilino: o pago inteiro, sem taxa, com os donos e as partes; dois inquilinos de um
    // contrato são um mês só no informe do dono, e cada um tem o seu comprovante
    void doInquilino()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-12")) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
        // O contrato 2 (500,00) pago em duas partes, uma por inquilino
        const int aluguel2 = LivroDeTeste::lancamentoDe(2, QStringLiteral("2024-12"));
        QVERIFY(LivroDeTeste::receber(aluguel2, QDate(2024, 12, 10), 30000));
        const int resto = LivroDeTeste::lancamentoDe(2, QStringLiteral("2024-12"));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET id_pessoa = 6 WHERE id = ?"), {resto}));
        QVERIFY(LivroDeTeste::receber(resto, QDate(2024, 12, 10)));

        const QList<InformeIr::Resumo> inquilinos = InformeIr::doAno(2024, false);
        QCOMPARE(inquilinos.size(), 3);
        // A ordem do português: "álvaro" (minúscula, acento) antes de "Bruno" e "Daniel"
        QCOMPARE(inquilinos.at(0).nome, QStringLiteral("álvaro Dias"));
        QCOMPARE(inquilinos.at(1).nome, QStringLiteral("Bruno <Neto> & Cia"));
        QCOMPARE(inquilinos.at(2).nome, QStringLiteral("Daniel Rocha"));
        QCOMPARE(inquilinos.at(0).totalBruto, 300.0);
        QCOMPARE(inquilinos.at(1).totalBruto, 200.0);
        const InformeIr::Bloco daniel = inquilinos.at(2).blocos.at(0);
        QCOMPARE(daniel.contrapartes, QStringLiteral("Beatriz Lima (60,00%); Carlos Souza (40,00%)"));
        QCOMPARE(daniel.documentos, QStringLiteral("529.982.247-25; 111.444.777-35"));
        QCOMPARE(daniel.meses.at(0).bruto, 1000.0);
        QCOMPARE(daniel.meses.at(0).taxa, 0.0);
        QCOMPARE(inquilinos.at(0).blocos.at(0).contrapartes, QStringLiteral("Carlos Souza"));

        // No informe de Carlos: dois blocos, o do contrato 2 com os dois pagadores num mês só
        const InformeIr::Resumo carlos = daPessoa(InformeIr::doAno(2024, true), 3);
        QCOMPARE(carlos.blocos.size(), 2);
        const InformeIr::Bloco dois = carlos.blocos.at(0).idContrato == 2 ? carlos.blocos.at(0) : carlos.blocos.at(1);
        QCOMPARE(dois.meses.size(), 1);
        QCOMPARE(dois.meses.at(0).bruto, 500.0);
        QCOMPARE(dois.meses.at(0).taxa, 40.0);
        QVERIFY(dois.contrapartes.contains(QStringLiteral("álvaro Dias")));
        QVERIFY(dois.contrapartes.contains(QStringLiteral("Bruno <Neto> & Cia")));
        QCOMPARE(carlos.totalBruto, 900.0);
        QCOMPARE(carlos.totalTaxa, 80.0);
    }

    // Uma leitura que falha não vira "nenhum aluguel": a lista vem vazia com a razão
    void leituraQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        livroDoContrato1();
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE contratos RENAME TO contratos_fora")));
        QString erro;
        QVERIFY(InformeIr::doAno(2024, true, &erro).isEmpty());
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível ler os aluguéis de 2024: ")), qPrintable(erro));
        QVERIFY(erro.contains(QStringLiteral("contratos")));
        QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE contratos_fora RENAME TO contratos")));
        QVERIFY(!InformeIr::doAno(2024, true, &erro).isEmpty());
        QVERIFY(erro.isEmpty());
    }

    // O informe do dono em PDF, guardado em Documentos: 60% de 1.000,00 com 10% de taxa
    void informeEmPdf()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, tipo_pessoa, nome, cpf_cnpj) VALUES (1, 'PJ', "
                                        "'Imobiliária Sol & Mar', '11.222.333/0001-81')"));
        livroDoContrato1();
        const InformeIr::Resumo beatriz = daPessoa(InformeIr::doAno(2024, true), 2);
        m_abridor.abertos.clear();
        InformeIr::emitir(nullptr, beatriz, 2024, true);
        QCOMPARE(m_abridor.abertos.size(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'informe_ir' AND "
                                                   "id_registro = 2 AND nome_arquivo = 'Informe de aluguéis 2024 - Beatriz Lima.pdf'")),
                 1);
        const QString texto =
            textoDoPdf(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id_registro = 2")).toByteArray());
        for (const QString &esperado :
             {QStringLiteral("Informe de rendimentos de aluguéis · ano-"), QStringLiteral("calendário 2024"), QStringLiteral("Beatriz Lima"),
              QStringLiteral("529.982.247-25"), QStringLiteral("Imobiliária Sol & Mar"), QStringLiteral("Dezembro"),
              QStringLiteral("R$ 600,00"), QStringLiteral("R$ 60,00"), QStringLiteral("R$ 540,00"),
              QStringLiteral("a sua parte no imóvel: 60,00%"), QStringLiteral("Emitido em 10/03/2025")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral("\n---\n") + texto));
        QVERIFY(!texto.contains(QStringLiteral("Total do ano")));
        QVERIFY(!texto.contains(QStringLiteral("Novembro")));

        // Carlos (dois contratos) tem o total do ano; o comprovante do inquilino não tem taxa nem líquido
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(2, QStringLiteral("2024-12")), QDate(2024, 12, 10)));
        const QString carlos = textoDoPdf(ModelosDocumento::gerarPdf(InformeIr::html(daPessoa(InformeIr::doAno(2024, true), 3), 2024, true)));
        QVERIFY2(carlos.contains(QStringLiteral("Total do ano")), qPrintable(carlos));
        QVERIFY(carlos.contains(QStringLiteral("R$ 900,00")));
        const QString daniel = textoDoPdf(ModelosDocumento::gerarPdf(InformeIr::html(daPessoa(InformeIr::doAno(2024, false), 4), 2024, false)));
        QVERIFY2(daniel.contains(QStringLiteral("Comprovante de aluguéis pagos")), qPrintable(daniel));
        QVERIFY(daniel.contains(QStringLiteral("Beatriz Lima (60,00%); Carlos Souza (40,00%)")));
        QVERIFY(!daniel.contains(QStringLiteral("Taxa de administração")));
        QVERIFY(!daniel.contains(QStringLiteral("Líquido")));
    }

    // O documento da imobiliária guardado só com os dígitos sai pontuado no informe (e no comprovante)
    void documentoDaImobiliariaPontuado_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("impresso");
        QTest::newRow("CNPJ só dígitos") << "PJ" << "11222333000181" << "CPF/CNPJ 11.222.333/0001-81";
        QTest::newRow("CNPJ pontuado") << "PJ" << "11.222.333/0001-81" << "CPF/CNPJ 11.222.333/0001-81";
        QTest::newRow("CPF só dígitos") << "PF" << "52998224725" << "CPF/CNPJ 529.982.247-25";
    }
    void documentoDaImobiliariaPontuado()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, guardado);
        QFETCH(QString, impresso);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, tipo_pessoa, nome, cpf_cnpj) VALUES (1, ?, "
                                                "'Imobiliária Sol', ?)"),
                                 {tipo, guardado}));
        livroDoContrato1();
        for (const bool proprietario : {true, false}) {
            const InformeIr::Resumo r = daPessoa(InformeIr::doAno(2024, proprietario), proprietario ? 2 : 4);
            const QString texto = textoDoPdf(ModelosDocumento::gerarPdf(InformeIr::html(r, 2024, proprietario)));
            QVERIFY2(texto.contains(QStringLiteral("Fonte: Imobiliária Sol · ") + impresso), qPrintable(texto));
        }
    }

    // O informe do dono avisa, como a DIMOB, quando as partes do imóvel não somam 100%; e mostra o endereço do
    // imóvel, o do prédio quando a unidade não tem o seu
    void partesForaDe100EEnderecoDoPredio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar({{2, 70}, {3, 50}});
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES (9, "
                                                "'predio', 'Edifício Sol', 'Av. Sete', '700', 'Centro', 'Lages', 'SC')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE imoveis SET id_grupo = 9, endereco = '', nr = '', complemento = 'ap. 101' "
                                                "WHERE id = 10")));
        QVERIFY(LivroDeTeste::gerarMes(QStringLiteral("2024-12")) > 0);
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(1, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
        QVERIFY(LivroDeTeste::receber(LivroDeTeste::lancamentoDe(2, QStringLiteral("2024-12")), QDate(2024, 12, 5)));
        const QList<InformeIr::Resumo> donos = InformeIr::doAno(2024, true);
        const InformeIr::Resumo beatriz = daPessoa(donos, 2);
        QCOMPARE(beatriz.blocos.size(), 1);
        QCOMPARE(beatriz.blocos.at(0).somaDasPartes, 120.0);
        const QString texto = textoDoPdf(ModelosDocumento::gerarPdf(InformeIr::html(beatriz, 2024, true)));
        for (const QString &esperado : {QStringLiteral("As partes dos proprietários não somam 100% (somam 120,00%)"),
                                        QStringLiteral("Endereço: Av. Sete, 700, ap. 101 - Centro - Lages/SC"),
                                        QStringLiteral("a sua parte no imóvel: 58,33%")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral("\n---\n") + texto));
        // O imóvel de um dono só (Casa 7 de Carlos, 100%) não tem aviso, e a descrição já traz a rua
        const QString carlos = InformeIr::html(daPessoa(donos, 3), 2024, true);
        QCOMPARE(carlos.count(QStringLiteral("não somam 100%")), 1);
        QVERIFY(!carlos.contains(QStringLiteral("Endereço: Rua B")));
    }

    // O HTML escapa os nomes; sem documento não há " · CPF/CNPJ"
    void htmlEscapado()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        InformeIr::Resumo r;
        r.nome = QStringLiteral("Bruno <Neto> & Cia");
        InformeIr::Bloco bl;
        bl.imovel = QStringLiteral("Casa <7>");
        bl.contrapartes = QStringLiteral("Ana; Rui");
        bl.documentos = QStringLiteral("; ");
        bl.meses = {InformeIr::Mes{3, 100, 8.33}};
        r.blocos = {bl};
        const QString h = InformeIr::html(r, 2024, true);
        QVERIFY(h.contains(QStringLiteral("Bruno &lt;Neto&gt; &amp; Cia")));
        QVERIFY(h.contains(QStringLiteral("Casa &lt;7&gt;")));
        QVERIFY(!h.contains(QStringLiteral("CPF/CNPJ")));
        QVERIFY(h.contains(QStringLiteral("R$ 91,67")));
        QVERIFY(!h.contains(QStringLiteral("a sua parte")));
    }

    // A gravação em Documentos é conferida: quando falha, o usuário sabe (e o PDF ainda abre)
    void gravacaoQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        livroDoContrato1();
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER nao_grava BEFORE INSERT ON documentos_emitidos BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        m_abridor.abertos.clear();
        InformeIr::emitir(nullptr, daPessoa(InformeIr::doAno(2024, true), 2), 2024, true);
        QCOMPARE(lida.titulo, QStringLiteral("Informe para o IR"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("O PDF não foi guardado em Documentos:")), qPrintable(lida.texto));
        QVERIFY(lida.texto.contains(QStringLiteral("disco cheio")));
        QCOMPARE(m_abridor.abertos.size(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }
};

QTEST_MAIN(TstInformeIr)
#include "tst_informeir.moc"
