#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Recebimento.h"
#include "lancamentos/Recibo.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

// Quem recebe os pedidos de abrir arquivo: nenhum visualizador de verdade abre nos testes
class Abridor : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void abrir(const QUrl &url) { urls << url; }
};

// O recibo de um lançamento pago: os textos lidos do PDF gravado, quem assina, o nome do arquivo,
// os casos sem recibo e a gravação que falha (avisada, e nada aberto).
class TstRecibo : public QObject
{
    Q_OBJECT

private:
    Abridor m_abridor;

    // A imobiliária em São Paulo; o inquilino 7 (com "/" e ":" no nome); o imóvel 20 com dois donos
    // (60% com CPF guardado só com os números, 40% sem); o contrato 3; o aluguel 100 de 02/2026 pago a mais, por PIX, em 05/03/2026
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cpf_cnpj, tipo_pessoa, cidade) VALUES "
                                        "(1, 'Imobiliária Exemplo Ltda', '12.345.678/0001-90', 'PJ', 'São Paulo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES "
                                        "(7, 'Maria / Souza: Lima', '111.444.777-35', 'PF'), (8, 'Ana Dona', '52998224725', 'PF'), "
                                        "(9, 'Bruno Dono', '', 'PF')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade) VALUES "
                                        "(20, 'casa', 'Casa 1', 'Rua das Flores', '10', 'Lages')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(20, 9, 40), (20, 8, 60)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio) VALUES "
                                        "(3, 20, 1000, 5, '2025-01-01')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                        "descricao, valor, valor_pago, pago_em, forma_pagamento, situacao) VALUES "
                                        "(100, '2026-02', 7, 20, 3, 'aluguel', 'Aluguel %1 <i>fev</i>', 1000, 1020.33, "
                                        "'2026-03-05', 'pix', 'pago')"));
    }

    // O texto do PDF com os brancos juntados; vazio sem o pdftotext (e o teste falha)
    static QString textoDoPdf(const QString &caminho)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {caminho, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // Responde ao diálogo de salvar com o caminho, escrito no campo do nome (selectFile não troca o
    // texto do campo quando ele já tem o foco)
    static void salvarComo(const QString &caminho)
    {
        Interacao::quandoModal<QFileDialog>([caminho](QFileDialog *d) {
            QLineEdit *campo = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(campo);
            campo->setText(caminho);
            static_cast<QDialog *>(d)->accept();
        });
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() { m_abridor.urls.clear(); }

    void textosDoPdf()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "o pdftotext (poppler-utils) é preciso para ler o recibo");
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("recibo.pdf"));
        salvarComo(caminho);
        Recibo::emitir(nullptr, 100);
        QCOMPARE(m_abridor.urls, QList<QUrl>{QUrl::fromLocalFile(caminho)});

        const QString texto = textoDoPdf(caminho);
        QVERIFY(!texto.isEmpty());
        const QStringList esperados = {
            QStringLiteral("RECIBO"),
            QStringLiteral("Recebi(emos) de Maria / Souza: Lima (CPF 111.444.777-35) a importância de R$ 1.020,33"),
            QStringLiteral("(mil e vinte reais e trinta e três centavos)"),
            // O "%1" e as marcas digitados na descrição saem como estão
            QStringLiteral("referente a Aluguel %1 <i>fev</i>, do imóvel ") + Imoveis::descricao(20) + QStringLiteral(" (")
                + Imoveis::enderecoCompleto(20) + QStringLiteral("), paga em 05/03/2026 por PIX."),
            QStringLiteral("Valor original R$ 1.000,00 + multa e juros por atraso R$ 20,33."),
            QStringLiteral("São Paulo, 5 de março de 2026"),
            QStringLiteral("Ana Dona e Bruno Dono CPF 529.982.247-25"),
        };
        // O pdftotext junta a palavra partida no fim da linha tirando o hífen: compara sem brancos nem hífens
        auto compacto = [](QString t) { return t.remove(QLatin1Char('-')).remove(QLatin1Char(' ')); };
        for (const QString &e : esperados)
            QVERIFY2(compacto(texto).contains(compacto(e)), qPrintable(e + QStringLiteral("\nno texto: ") + texto));
        QCOMPARE(texto.count(QStringLiteral("R$ 1.020,33")), 2);
    }

    // Na página: nenhum valor se parte entre duas linhas ("R$" no fim de uma, o número na outra), seja qual for
    // o tamanho do nome de quem pagou que empurra o valor para o fim da linha
    void valoresInteirosNaPagina()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "falta o pdftotext (poppler-utils)");
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("recibo.pdf"));
        for (int n = 0; n < 48; ++n) {
            const QString nome = QStringLiteral("Maria ") + QStringLiteral("x ").repeated(n) + QStringLiteral("Lima");
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = ? WHERE id = 7"), {nome}));
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET descricao = ? WHERE id = 100"),
                                     {QStringLiteral("Aluguel") + QStringLiteral(" y").repeated(n)}));
            Recibo::Conteudo r;
            QVERIFY(Recibo::montar(100, &r));
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(Recibo::pdf(r.html));
            f.close();
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
            const QStringList linhas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
            // O pago vai em cima, sozinho, e no texto; o original e a multa, uma vez cada
            const QList<QPair<QString, int>> valores = {
                {QStringLiteral("R$ 1.020,33"), 2}, {QStringLiteral("R$ 1.000,00"), 1}, {QStringLiteral("R$ 20,33"), 1}};
            for (const auto &[valor, vezes] : valores) {
                int inteiros = 0;
                for (const QString &l : linhas)
                    inteiros += int(l.count(valor));
                QVERIFY2(inteiros == vezes, qPrintable(QStringLiteral("\"%1\" partido (o nome com %2 palavras a mais) em:\n%3")
                                                         .arg(valor).arg(n).arg(linhas.join(QLatin1Char('\n')))));
            }
        }
    }

    // O extenso do recibo é o do programa todo, com "quatorze" (o da fatura, dos contratos e dos modelos)
    void valorPorExtenso_data()
    {
        QTest::addColumn<QString>("pago");
        QTest::addColumn<QString>("extenso");
        QTest::newRow("quatorze") << "1014.14" << "mil e quatorze reais e quatorze centavos";
        QTest::newRow("catorze mil") << "14000" << "quatorze mil reais";
        QTest::newRow("um milhão") << "1000000" << "um milhão de reais";
        QTest::newRow("centavos") << "0.50" << "cinquenta centavos";
    }
    void valorPorExtenso()
    {
        QFETCH(QString, pago);
        QFETCH(QString, extenso);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET valor = ?, valor_pago = ? WHERE id = 100"), {pago, pago});
        Recibo::Conteudo r;
        QVERIFY(Recibo::montar(100, &r));
        QVERIFY2(r.html.contains(QStringLiteral("</b> (") + extenso + QStringLiteral("), referente a")), qPrintable(r.html));
    }

    void nomeEQuemAssina()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        Recibo::Conteudo r;
        QVERIFY(Recibo::montar(100, &r));
        QCOMPARE(r.nomeArquivo, QStringLiteral("Recibo - Maria  Souza Lima - 02-2026.pdf"));

        // Pago o valor exato: sem a linha da multa; a cota é assinada pelo condomínio
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cnpj) VALUES (5, 'condominio', 'Cond. <Flores>', '11.222.333/0001-81')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao) VALUES (50, 5, 'apartamento', '101')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (500, 50, 7)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, "
                                        "valor, valor_pago, pago_em, forma_pagamento, situacao) VALUES (101, '2026-02', 7, 20, "
                                        "500, 'condominio', 'Cota', 300, 300, '2026-03-01', 'dinheiro', 'pago')"));
        QVERIFY(Recibo::montar(101, &r));
        QVERIFY(!r.html.contains(QStringLiteral("multa e juros")));
        QVERIFY(r.html.contains(QStringLiteral("<b>Cond. &lt;Flores&gt;</b><br>CNPJ 11.222.333/0001-81")));

        // Data de pagamento que não é data: "paga em" vazio e a data de hoje embaixo
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET pago_em = '05/03/2026' WHERE id = 101"));
        QVERIFY(Recibo::montar(101, &r));
        QVERIFY(r.html.contains(QStringLiteral(", paga em  por Dinheiro.")));
        QVERIFY(r.html.contains(ModelosDocumento::dataExtenso(QDate::currentDate()) + QStringLiteral("</p>")));
    }

    // O recibo do parcial de um atrasado: R$ 1.234,56 vencido em 10/03/2026 (2% de multa, 1% ao mês), recebido em
    // 10/04 (31 dias: multa 24,69 e juros 12,76). O recebido paga primeiro a multa e os juros e fica com o resto do
    // valor: o recibo diz que foi parcial e quanto foi de cada, sem chamar de "valor original" a parte paga
    // (562,55), que o aluguel nunca teve; recebido o restante inteiro, o recibo dele volta à linha de sempre
    void parcialDeUmAtrasado_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("linha");
        QTest::newRow("600,00") << qint64(60000)
                                << "Pagamento parcial: R$ 562,55 do valor e R$ 37,45 de multa e juros por atraso; o que falta "
                                   "é cobrado à parte.";
        QTest::newRow("menos que a multa e os juros") << qint64(2000)
                                                      << "Pagamento parcial, só de multa e juros por atraso; o que falta é "
                                                         "cobrado à parte.";
    }
    void parcialDeUmAtrasado()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, linha);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE contratos SET multa_atraso_pct = 2, juros_mes_pct = 1 WHERE id = 3")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, "
                                                "descricao, valor, vencimento, situacao) VALUES (110, '2026-03', 7, 20, 3, "
                                                "'aluguel', 'Aluguel 03/2026', 1234.56, '2026-03-10', 'aberto')")));
        const QDate dia(2026, 4, 10);
        const Recebimento::Gravacao g = Recebimento::receber(110, dia, centavos, QStringLiteral("pix"), dia);
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        QVERIFY(g.idRestante > 0);
        Recibo::Conteudo r;
        QVERIFY(Recibo::montar(110, &r));
        QVERIFY2(!r.html.contains(QStringLiteral("Valor original")), qPrintable(r.html));
        QTextDocument documento;
        documento.setHtml(r.html);
        const QString texto = documento.toPlainText().simplified();
        QVERIFY2(texto.contains(linha), qPrintable(texto));

        // O restante recebido inteiro no dia: o valor dele mais os juros que nada tem a ver com parcial
        const Cobrancas::Calculo c = Cobrancas::calcular(g.idRestante, dia.addDays(30));
        QVERIFY(Recebimento::receber(g.idRestante, dia.addDays(30), Dinheiro::centavos(c.total), QStringLiteral("pix"),
                                     dia.addDays(30))
                    .resultado
                == Recebimento::Resultado::Gravado);
        QVERIFY(Recibo::montar(g.idRestante, &r));
        documento.setHtml(r.html);
        QVERIFY2(documento.toPlainText().simplified().contains(
                     QStringLiteral("Valor original %1 + multa e juros por atraso %2.")
                         .arg(Recibo::dinheiro(c.total - c.juros), Recibo::dinheiro(c.juros))),
                 qPrintable(documento.toPlainText()));
    }

    // O imóvel do recibo pelo endereço que vale (o do prédio, na unidade sem endereço próprio); sem endereço
    // nenhum, só a descrição, sem parênteses vazios
    void enderecoDoImovelNoRecibo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cidade, uf) VALUES (6, 'predio', "
                                        "'Edifício Sete', 'Av. Sete', '700', 'Centro', 'Lages', 'SC')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, complemento) VALUES "
                                        "(60, 6, 'apartamento', 'Apto 61', 'ap. 61'), (70, 0, 'casa', 'Casa 70', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, tipo, descricao, valor, "
                                        "valor_pago, pago_em, forma_pagamento, situacao) VALUES (102, '2026-02', 7, 60, 'extra', "
                                        "'Chaves', 50, 50, '2026-03-01', 'pix', 'pago'), (103, '2026-02', 7, 70, 'extra', "
                                        "'Chaves', 50, 50, '2026-03-01', 'pix', 'pago')"));
        Recibo::Conteudo r;
        QVERIFY(Recibo::montar(102, &r));
        QVERIFY2(r.html.contains(QStringLiteral("referente a Chaves, do imóvel Apto 61 - Edifício Sete (Av. Sete, 700, ap. 61 - "
                                                "Centro - Lages/SC), paga em")),
                 qPrintable(r.html));
        QVERIFY(Recibo::montar(103, &r));
        QVERIFY2(r.html.contains(QStringLiteral("referente a Chaves, do imóvel Casa 70, paga em")), qPrintable(r.html));
        QVERIFY(!r.html.contains(QStringLiteral("()")));
    }

    void semRecibo_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("não existe") << QString() << 999 << QString();
        QTest::newRow("aberto") << QStringLiteral("UPDATE lancamentos SET situacao = 'aberto' WHERE id = 100") << 100
                                << QStringLiteral("O recibo só sai de um lançamento já recebido.");
        QTest::newRow("avulso sem nome da imobiliária")
            << QStringLiteral("UPDATE lancamentos SET id_imovel = 0, id_contrato = 0 WHERE id = 100; "
                              "UPDATE meu_cadastro SET nome = ''")
            << 100
            << QStringLiteral("Falta quem dá o recibo: cadastre o proprietário do imóvel (em Imóveis) ou o seu nome no Meu "
                              "Cadastro.");
        // O aluguel negativo do acerto da rescisão devolve os dias pagos e não usados: não recebeu nada, não há recibo
        // (um "recebi a importância de R$ -669,68 (zero real)" com plena quitação)
        QTest::newRow("os dias não usados que o acerto devolve")
            << QStringLiteral("UPDATE lancamentos SET valor = -669.68, valor_pago = -669.68, forma_pagamento = 'rescisao', "
                              "descricao = 'Aluguel de 02/2026 já pago: 12 dias não usados (rescisão)' WHERE id = 100")
            << 100
            << QStringLiteral("Este lançamento não recebeu nada: ele devolve R$ 669,68 ao inquilino (o termo de rescisão, em "
                              "Documentos, mostra o acerto).");
    }

    void semRecibo()
    {
        QFETCH(QString, sql);
        QFETCH(int, id);
        QFETCH(QString, aviso);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        for (const QString &s : sql.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            BancoTeste::exec(s);
        Recibo::Conteudo r;
        QString lido = QStringLiteral("x");
        QVERIFY(!Recibo::montar(id, &r, &lido));
        QCOMPARE(lido, aviso);
        if (!aviso.isEmpty()) {
            Interacao::CaixaLida caixa;
            Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
            Recibo::emitir(nullptr, id);
            QVERIFY(caixa.apareceu);
            QCOMPARE(caixa.titulo, QStringLiteral("Recibo"));
            QCOMPARE(caixa.texto, aviso);
        }
        QVERIFY(m_abridor.urls.isEmpty());
    }

    // Um caminho que não se deixa gravar é avisado, e nada é aberto
    void gravacaoQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QTemporaryDir pasta;
        QFile arquivo(pasta.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        const QString caminho = pasta.filePath(QStringLiteral("arquivo/recibo.pdf"));
        QString erro;
        QVERIFY(!Recibo::gravar(caminho, QStringLiteral("<p>x</p>"), &erro));
        QVERIFY(!erro.isEmpty());

        salvarComo(caminho);
        Interacao::CaixaLida caixa;
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        Recibo::emitir(nullptr, 100);
        QVERIFY(caixa.apareceu);
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não foi possível gravar o recibo em ")), qPrintable(caixa.texto));
        QVERIFY(m_abridor.urls.isEmpty());
        QVERIFY(!QFile::exists(caminho));
    }
};

QTEST_MAIN(TstRecibo)
#include "tst_recibo.moc"
