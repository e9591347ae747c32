/*
 * Builds the invoice of a month from a sample agency, tenant, contract and condominium, and checks
 * its HTML, its PIX code and the PDF kept in the database. A test fills a fresh database through
 * montar(), asks for the invoice by the id of one entry, and then may issue it, which stores the
 * PDF and asks the desktop to open it. Those requests end up in a recorder shared by the tests and
 * emptied before each run. Message boxes are answered by a helper that has to be armed before the
 * call that shows them. Some tests also need external PDF and QR Code tools, run as separate
 * processes.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Fatura.h"
#include "lancamentos/Lancamentos.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/PixBrCode.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>

// Quem recebe os pedidos de abrir arquivo: nenhum visualizador de verdade abre nos testes
class Abridor : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through the URL handler, so it has to remain a slot named "abrir" that takes
    // a QUrl.
    void abrir(const QUrl &url) { urls << url; }
};

// A fatura do mês: os totais, o PIX do que está em aberto e o seu QR Code (lido de volta do PDF
// guardado), onde é guardada, o mês pago, a cota e a guarda que falha (avisada, e nada aberto).
class TstFatura : public QObject
{
    Q_OBJECT

private:
    // Registered as the handler by address; being a member, it lives until after cleanupTestCase()
    // has removed the registration.
    Abridor m_abridor;

    // A imobiliária com conta PIX; o inquilino 7; o imóvel 20 ("/" e ":" na identificação) do
    // contrato 3; em 02/2026 o aluguel 100 pago, o condomínio 101 em aberto e o 102 cancelado; o
    // condomínio 5 com conta PIX própria, a unidade 50 e a cota 500 de 02/2026 em aberto
    static void montar()
    {
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cpf_cnpj, tipo_pessoa, creci, telefone, email, "
                                        "cidade) VALUES (1, 'Imobiliária Exemplo Ltda', '12.345.678/0001-90', 'PJ', '1234-J', "
                                        "'(11) 3333-4444', 'contato@exemplo.com', 'São Paulo')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES "
                                        "(7, 'Maria Souza', '111.444.777-35', 'PF')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, cidade) VALUES (5, 'condominio', 'Flores', 'Lages')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) VALUES "
                                        "(20, NULL, 'casa', 'Casa 1/2: fundos', 'Rua A', '10'), (50, 5, 'apartamento', '101', '', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, valor_aluguel, dia_vencimento, inicio) VALUES "
                                        "(3, 20, 1000, 5, '2025-01-01')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (500, 50, 7)"));
        // Contract 3 in 2026-02 adds up to 1000 + 350 = 1350, with 350 still open; the cancelled
        // 999 would show at once in either sum. Entry 200 hangs on quota 500 with no contract, and
        // 300 on neither, which is the case with no invoice.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, valor, "
            "valor_pago, pago_em, vencimento, situacao) VALUES "
            "(100, '2026-02', 7, 20, 3, 0, 'aluguel', 'Aluguel de fevereiro', 1000, 1000, '2026-03-04', '2026-03-05', 'pago'), "
            "(101, '2026-02', 7, 20, 3, 0, 'condominio', '', 350, 0, '', '2026-03-10', 'aberto'), "
            "(102, '2026-02', 7, 20, 3, 0, 'extra', 'Cancelado', 999, 0, '', '2026-03-01', 'cancelado'), "
            "(200, '2026-02', 7, 50, 0, 500, 'condominio', 'Cota', 420, 0, '', '2026-03-08', 'aberto'), "
            "(300, '2026-02', 7, 20, 0, 0, 'extra', 'Avulso', 10, 0, '', '', 'aberto')"));
        // Group 0 is the agency's own account and group 5 the condominium's. The different keys
        // let a test tell which account a PIX code pays into.
        for (int grupo : {0, 5}) {
            ContasRecebimento::Conta c;
            c.idGrupo = grupo;
            c.tipo = QStringLiteral("pix");
            c.pixTipo = QStringLiteral("email");
            c.pixChave = grupo ? QStringLiteral("sindico@flores.com") : QStringLiteral("pix@exemplo.com");
            if (!ContasRecebimento::salvar(c))
                qWarning("conta não gravada");
        }
    }

    static bool temPoppler()
    {
        // Both are needed to read the QR Code back: pdftoppm turns the page into an image and
        // zbarimg decodes it.
        return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
    }
    static QString rodar(const QString &programa, const QStringList &argumentos)
    {
        // Gives an empty text if the program does not start, crashes or takes over 60 seconds. The
        // exit code is not looked at, so a program that ends with an error still returns what it
        // printed. Trimming drops the final line break, which would spoil exact comparisons.
        QProcess p;
        p.start(programa, argumentos);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        // Fixes the default locale, so that code relying on it does not vary with the machine's
        // settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Qt Test runs this before each data row as well, so counts of opened files start from zero
    // every time.
    void init() { m_abridor.urls.clear(); }

    void mesDoContrato()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        Fatura::Conteudo f;
        // Entry 101 is just the way in: the invoice covers the contract's whole month, including
        // the paid entry 100.
        QVERIFY(Fatura::montar(101, &f));
        QCOMPARE(f.contexto, QStringLiteral("contrato"));
        QCOMPARE(f.idRegistro, qint64(3));
        // Only the open 350.00 is charged, in cents, not the month's 1350.00.
        QCOMPARE(f.centavos, qint64(35000));
        QCOMPARE(f.pix, PixBrCode::copiaEColaDaCobranca(QStringLiteral("C-3"), QStringLiteral("2026-02"), 35000));
        QVERIFY(!f.pix.isEmpty());
        // The property's description contains "/" and ":", which cannot stay in a file name, hence
        // the cleaned form.
        QCOMPARE(f.nomeArquivo, QStringLiteral("Fatura 2026-02 - ") + ModelosDocumento::nomeSeguro(Imoveis::descricao(20)) + ".pdf");
        QVERIFY(!f.nomeArquivo.contains(QLatin1Char('/')) && !f.nomeArquivo.contains(QLatin1Char(':')));
        // Amounts are tied to "R$" by a non-breaking space. The due date shown is the 05/03 of the
        // paid entry 100, neither the 10/03 of the open one nor the 01/03 of the cancelled one.
        const QStringList esperados = {
            QStringLiteral("Total do mês: R$&nbsp;1.350,00"),
            QStringLiteral("A pagar: R$&nbsp;350,00"),
            QStringLiteral("<td>Aluguel</td><td>Aluguel de fevereiro</td><td align='right' class='n'>R$&nbsp;1.000,00</td><td "
                           "class='n'>pago em 04/03/2026</td>"),
            QStringLiteral("<br><b>Contrato de locação nº</b> 3<br><b>Vencimento:</b> 05/03/2026</p>"),
            QStringLiteral("CNPJ 12.345.678/0001-90 · CRECI 1234-J<br>(11) 3333-4444 · contato@exemplo.com"),
            QStringLiteral("<b>Para:</b> Maria Souza (CPF 111.444.777-35)"),
        };
        for (const QString &e : esperados)
            QVERIFY2(f.html.contains(e), qPrintable(e));
        // Sem descrição, o nome do item se repete; a descrição digitada entra escapada
        const QString condominio = Lancamentos::nomeDoTipo(QStringLiteral("condominio"));
        // A single arg() fills both %1 places, so the type's name is expected in the type column
        // and again in the description column.
        QVERIFY(f.html.contains(QStringLiteral("<tr><td>%1</td><td>%1</td><td align='right' class='n'>R$&nbsp;350,00</td><td "
                                               "class='n'></td></tr>")
                                    .arg(condominio.toHtmlEscaped())));
        // f was built before this change and keeps the old text. Neither this edit nor the later
        // one to the payer's document alters amounts, so f.pix still holds for the PDF issued at
        // the end.
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET descricao = 'Taxa <b>extra</b>' WHERE id = 101"));
        Fatura::Conteudo comMarcas;
        QVERIFY(Fatura::montar(101, &comMarcas));
        QVERIFY(comMarcas.html.contains(QStringLiteral("<td>Taxa &lt;b&gt;extra&lt;/b&gt;</td>")));
        QVERIFY(!f.html.contains(QStringLiteral("Cancelado")));
        QVERIFY(!f.html.contains(QStringLiteral("Este mês está pago")));
        // O documento do pagador guardado só com os números sai com a pontuação, como o da imobiliária
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET cpf_cnpj = '11144477735' WHERE id = 7"));
        Fatura::Conteudo soNumeros;
        QVERIFY(Fatura::montar(101, &soNumeros));
        QVERIFY2(soNumeros.html.contains(QStringLiteral("<b>Para:</b> Maria Souza (CPF 111.444.777-35)")), qPrintable(soNumeros.html));
        BancoTeste::exec(QStringLiteral("UPDATE pessoas SET cpf_cnpj = '111.444.777-35' WHERE id = 7"));

        // Emitida: guardada sob o contrato, aberta uma vez, e o QR Code do PDF lê o mesmo PIX impresso
        Recibo::emitirFatura(nullptr, 101);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' "
                                                   "AND id_registro = 3 AND nome_arquivo = ?"), {f.nomeArquivo}), 1);
        QCOMPARE(m_abridor.urls.size(), 1);
        // A missing tool fails the test instead of skipping it.
        QVERIFY2(temPoppler(), "falta o pdftoppm ou o zbarimg (poppler-utils e zbar-tools; ferramentas/testar.sh instala)");
        QTemporaryDir pasta;
        QFile pdf(pasta.filePath(QStringLiteral("fatura.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // No WHERE is needed: the database is new and this is the one document issued in it.
        pdf.write(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos")).toByteArray());
        pdf.close();
        // Rendered at 200 dpi to give the decoder a sharp image. pdftoppm takes the last argument
        // as a prefix and adds the page number and extension itself, so the files are found by
        // pattern; more than one page fails the check below.
        rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf.fileName(),
                                           pasta.filePath(QStringLiteral("pagina"))});
        const QStringList paginas = QDir(pasta.path()).entryList({QStringLiteral("pagina*.png")});
        QCOMPARE(paginas.size(), 1);
        // With --raw, zbarimg prints the content alone, without the code type in front, so it can
        // be compared directly with the PIX text.
        const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                                pasta.filePath(paginas.first())});
        QCOMPARE(lido, f.pix);
    }

    void mesDaCota()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        Fatura::Conteudo f;
        // Without a contract, the invoice is filed under the person who pays, 7. The PIX
        // identifier becomes U-500, from the quota, and the 420.00 goes to the condominium's own
        // key rather than the agency's.
        QVERIFY(Fatura::montar(200, &f));
        QCOMPARE(f.contexto, QStringLiteral("pessoa"));
        QCOMPARE(f.idRegistro, qint64(7));
        QCOMPARE(f.pix, PixBrCode::copiaEColaDaCobranca(QStringLiteral("U-500"), QStringLiteral("2026-02"), 42000));
        QVERIFY(f.pix.contains(QStringLiteral("sindico@flores.com")));
        QVERIFY(!f.html.contains(QStringLiteral("Contrato de locação")));
        Recibo::emitirFatura(nullptr, 200);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'pessoa' "
                                                   "AND id_registro = 7")), 1);
    }

    void mesPago()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Menos de meio centavo em aberto vale como pago
        BancoTeste::exec(QStringLiteral("UPDATE lancamentos SET valor_pago = 349.996 WHERE id = 101"));
        Fatura::Conteudo f;
        // Asked for through the paid entry 100, yet the result depends on 101 too: 350 - 349.996
        // leaves 0.004, under half a cent, so the month counts as paid, shows 0,00 and carries no
        // PIX.
        QVERIFY(Fatura::montar(100, &f));
        QVERIFY(f.pix.isEmpty());
        QVERIFY(f.html.contains(QStringLiteral("<p><b>✔ Este mês está pago.</b></p>")));
        QVERIFY(f.html.contains(QStringLiteral("A pagar: R$&nbsp;0,00")));
    }

    void semFatura_data()
    {
        // An empty "sql" leaves the sample data as it is; an empty "aviso" means the refusal comes
        // without a message.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("não existe") << 999 << QString() << QString();
        QTest::newRow("avulso") << 300 << QString()
                                << QStringLiteral("A fatura é do mês de um contrato ou de uma cota de condomínio. Para um "
                                                  "lançamento avulso, use o recibo.");
        // Entry 200 is the only one of its quota in the month, so cancelling it leaves nothing to
        // bill.
        QTest::newRow("tudo cancelado") << 200 << QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado' WHERE id = 200")
                                        << QStringLiteral("Não há lançamentos deste contrato no mês.");
    }

    void semFatura()
    {
        QFETCH(int, id);
        QFETCH(QString, sql);
        QFETCH(QString, aviso);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        if (!sql.isEmpty())
            BancoTeste::exec(sql);
        Fatura::Conteudo f;
        // Starts as "x" so that the empty message expected for an unknown id proves that the text
        // was cleared, not merely left alone.
        QString lido = QStringLiteral("x");
        QVERIFY(!Fatura::montar(id, &f, &lido));
        QCOMPARE(lido, aviso);
        // Issuing is tried only where there is a message to show.
        if (!aviso.isEmpty()) {
            Interacao::CaixaLida caixa;
            // Armed before issuing, because the box opens inside emitirFatura() and its title and
            // text are read as soon as that call returns.
            Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
            Recibo::emitirFatura(nullptr, id);
            QVERIFY(caixa.apareceu);
            QCOMPARE(caixa.titulo, QStringLiteral("Fatura"));
            QCOMPARE(caixa.texto, aviso);
        }
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
        QVERIFY(m_abridor.urls.isEmpty());
    }

    // Na página como o inquilino a lê: nenhum valor se parte entre duas linhas, também os de milhar com
    // descrições longas ao lado, o total e o que falta pagar
    void valoresInteirosNaPagina()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The figures add up to 12345.67 + 1000 + 987654.32 = 1000999.99, of which the first two,
        // 13345.67, are open. The long descriptions squeeze the amount column, which is what could
        // break a value in two.
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, valor, "
            "valor_pago, pago_em, vencimento, situacao) VALUES "
            "(110, '2026-04', 7, 20, 3, 0, 'aluguel', 'Aluguel de abril do imóvel comercial com a garagem e o depósito dos "
            "fundos', 12345.67, 0, '', '2026-05-05', 'aberto'), "
            "(111, '2026-04', 7, 20, 3, 0, 'condominio', 'Condomínio de abril com o rateio da reforma da fachada', 1000, 0, "
            "'', '2026-05-05', 'aberto'), "
            "(112, '2026-04', 7, 20, 3, 0, 'iptu', 'IPTU', 987654.32, 987654.32, '2026-04-20', '2026-05-05', 'pago')"));
        Fatura::Conteudo f;
        QVERIFY(Fatura::montar(110, &f));
        QTemporaryDir pasta;
        QFile pdf(pasta.filePath(QStringLiteral("fatura.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // The PDF comes straight from the HTML, with nothing issued or stored.
        pdf.write(ModelosDocumento::gerarPdf(f.html));
        pdf.close();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "falta o pdftotext (poppler-utils)");
        // -layout keeps the lines as placed on the page, so a value broken there is broken in the
        // text too; the final "-" sends the text to standard output, where rodar() picks it up.
        const QStringList linhas =
            rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.fileName(), QStringLiteral("-")}).split(u'\n');
        // Each value must sit whole inside a single line; on failure the message prints the full
        // page text.
        for (const QString &valor : {QStringLiteral("R$ 12.345,67"), QStringLiteral("R$ 1.000,00"), QStringLiteral("R$ 987.654,32"),
                                     QStringLiteral("Total do mês: R$ 1.000.999,99"), QStringLiteral("A pagar: R$ 13.345,67")})
            QVERIFY2(std::any_of(linhas.cbegin(), linhas.cend(), [&](const QString &l) { return l.contains(valor); }),
                     qPrintable(QStringLiteral("\"%1\" partido em:\n%2").arg(valor, linhas.join(u'\n'))));
    }

    // A guarda recusada pelo banco é avisada, e nada é aberto
    void guardaQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // Refuses the insert with a known text, which must then reach the user in the box after
        // the fixed opening sentence.
        BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE INSERT ON documentos_emitidos "
                                        "BEGIN SELECT RAISE(ABORT, 'guarda recusada'); END"));
        Interacao::CaixaLida caixa;
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        Recibo::emitirFatura(nullptr, 101);
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Fatura"));
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não foi possível guardar a fatura em Documentos:\n")), qPrintable(caixa.texto));
        QVERIFY2(caixa.texto.contains(QStringLiteral("guarda recusada")), qPrintable(caixa.texto));
        // Opening has to depend on the document having been stored: after the refusal neither a
        // request to open nor a row may exist.
        QVERIFY(m_abridor.urls.isEmpty());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }
};

// Needs the full GUI application, since these tests show message boxes and render PDF pages.
QTEST_MAIN(TstFatura)
#include "tst_fatura.moc"
