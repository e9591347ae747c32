/*
 * Checks the owner's statement from its HTML to the PDF that is stored and opened. The HTML tests
 * join cabecalho(), apto() and rodape() into the expected text and compare it whole or in part
 * with Repasses::extratoHtml(), over the data from montar(). The issuing tests follow the bytes
 * returned by Repasses::emitirExtrato() into documentos_emitidos and into the file handed to
 * m_abridor, which stands in for the desktop viewer. Two of them make the storing or the opening
 * fail and read the message box. The list of opened files is shared by the tests and cleared
 * before each one.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Quem recebe os pedidos de abrir arquivo: nenhum visualizador de verdade abre nos testes
class Abridor : public QObject
{
    Q_OBJECT
public:
    // Grows with each request; init() empties it, so a size checked in a test counts that test's
    // openings alone.
    QList<QUrl> urls;
public slots:
    // Called by name through Qt's meta-object system, so it must stay a slot taking a single QUrl,
    // and a rename must also be made in initTestCase().
    void abrir(const QUrl &url) { urls << url; }
};

// O extrato do proprietário: o HTML inteiro (um imóvel, dois, nenhum), o PDF guardado em Documentos e
// lido de volta pelo pdftotext, e só aberto o que ficou guardado.
class TstRepassesExtrato : public QObject
{
    Q_OBJECT

private:
    // Registered as the handler of "file" URLs for the whole run, so it has to live until
    // cleanupTestCase() unregisters it.
    Abridor m_abridor;

    // Beatriz (2) tem metade do Apto 101 (com Carlos, 3) e o Casa 2 inteiro. Em maio: aluguel 1000 do
    // Apto (contrato 1, taxa 10%, inquilino Daniel, desconto de 100, repasse da Beatriz gravado) e 200 de
    // água da Casa (contrato 2, sem inquilino, sem taxa).
    static void montar()
    {
        // The "&" here and the "<", ">" and "&" in the names and descriptions below show whether
        // each text is escaped on its way into the HTML.
        BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, cpf_cnpj) VALUES (1, 'Imobiliária & Cia', "
                                        "'12.345.678/0001-90')"));
        // The empty cpf_cnpj of Carlos makes his header end at the name, with no " · " left over.
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (2, 'Beatriz Lima', '111.444.777-35'), "
                                        "(3, 'Carlos <Souza>', ''), (4, 'Daniel Rocha', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr) VALUES "
                                        "(10, 'apartamento', 'Apto 101', 'Rua das Flores', '20'), (11, 'casa', 'Casa 2', '', '')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES "
                                        "(10, 2, 50), (10, 3, 50), (11, 2, 100)"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct) VALUES (1, 10, 10), (2, 11, 0)"));
        // Contract 2 gets no locatario. Its entry below still carries id_pessoa 4, so the missing
        // tenant line shows that the name comes from this table and not from the entry.
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (1, 4, 'locatario')"));
        // The water entry has an empty description, so the statement has to fall back on the name
        // of the type: "Água · 05/2025".
        BancoTeste::exec(QStringLiteral(
            "INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, valor_pago, pago_em, "
            "situacao) VALUES (1, '2025-05', 4, 1, 'aluguel', 'Aluguel <maio>', 1000, 1000, '2025-05-05', 'pago'), "
            "(2, '2025-05', 4, 2, 'agua', '', 200, 200, '2025-05-10', 'pago')"));
        // The 100 belongs to the contract as a whole; each 50% owner bears 50 of it.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, tipo) VALUES "
                                        "(1, '2025-05', 1, 'Conserto & pintura', 100, 'conserto')"));
        // Beatriz's recorded figures agree with the calculation: 1000 × 50% = 500, less 10% (50),
        // less 50 of discount, gives 400. Carlos has no recorded row, so his statement tests the
        // same numbers worked out from the entries.
        BancoTeste::exec(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, "
                                        "base_taxa, taxa_pct, taxa_valor, descontos, intermediacao, valor, repassado_em, forma, "
                                        "observacao) VALUES (5, '2025-05', 1, 2, 50, 500, 500, 10, 50, 50, 0, 400, '2025-06-03', "
                                        "'pix', 'Nota <1>')"));
    }

    // The caller passes dono already escaped, and documento together with its leading " · ", or
    // empty when there is none.
    static QString cabecalho(const QString &dono, const QString &documento, const QString &logo = QString())
    {
        // Compared character by character with the real output, so any change to the style sheet
        // or to its spacing has to be made here too.
        QString t = QStringLiteral(
            "<style>body { font-size: 10pt; }h2 { font-size: 15pt; margin: 0; }h3 { font-size: 11.5pt; margin-top: 14px; "
            "margin-bottom: 4px; border-bottom: 1px solid #999; }td, th { padding: 2px 6px; }th { background: #e8e8e8; "
            "text-align: left; }.v { text-align: right; white-space: nowrap; }.total td { font-weight: bold; border-top: 1px solid #555; }"
            ".cinza { color: #666; }</style><table width='100%'><tr>");
        if (!logo.isEmpty())
            t += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
        t += QStringLiteral("<td><h2>Extrato de repasse · ") + Lancamentos::competenciaPorExtenso(QStringLiteral("2025-05"))
             + QStringLiteral("</h2>Proprietário(a): <b>") + dono + QStringLiteral("</b>") + documento
             + QStringLiteral("<br><span class='cinza'>Administração: Imobiliária &amp; Cia · 12.345.678/0001-90</span>"
                              "<br><span class='cinza'>O que foi recebido dos inquilinos de 05/2025 (pela data do pagamento)."
                              "</span></td></tr></table>");
        return t;
    }
    static QString rodape()
    {
        // The issue date is the current day, not one of the dates in the data.
        return QStringLiteral("<p class='cinza' style='margin-top:18px'>Emitido em ")
               + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" pelo tarvelo.</p>");
    }
    // The section of property 10 for an owner. All amounts arrive formatted, and parte and
    // repassado may be empty, which leaves out the share or the last table row.
    static QString apto(const QString &parte, const QString &recebido, const QString &taxa, const QString &desconto,
                        const QString &liquido, const QString &repassado)
    {
        // %2 fills three places, because the one rent received is also the total and the base of
        // the fee. Only the middle literal goes through arg(): the property's description and
        // repassado are joined outside it, so a "%" in them is not taken as a placeholder.
        return QStringLiteral("<h3>") + Imoveis::descricao(10).toHtmlEscaped()
               + QStringLiteral("</h3><p class='cinza' style='margin:0 0 4px 0'>Inquilino(a): Daniel Rocha%1</p>"
                                "<table width='100%'><tr><th>Pago em</th><th>Recebido</th><th class='v'>Valor</th></tr>"
                                "<tr><td>05/05/2025</td><td>Aluguel &lt;maio&gt; · 05/2025</td><td class='v'>R$ %2</td></tr>"
                                "<tr class='total'><td colspan='2'>Total recebido</td><td class='v'>R$ %2</td></tr>"
                                "<tr><td colspan='2'>(−) Taxa de administração: 10,00% sobre R$ %2</td><td class='v'>R$ %3</td></tr>"
                                "<tr><td colspan='2'>(−) Conserto &amp; pintura</td><td class='v'>R$ %4</td></tr>"
                                "<tr class='total'><td colspan='2'>Líquido a repassar</td><td class='v'>R$ %5</td></tr>")
                     .arg(parte, recebido, taxa, desconto, liquido)
               + repassado + QStringLiteral("</table>");
    }

    // Gives back the text of a PDF, or an empty string when the file can't be written or pdftotext
    // doesn't start or finish within 60 seconds. The temporary folder is removed on return.
    static QString pdfTexto(const QByteArray &pdf)
    {
        QTemporaryDir pasta;
        QFile f(pasta.filePath(QStringLiteral("extrato.pdf")));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(pdf);
        // Closing flushes the bytes to disk before the other process reads the file.
        f.close();
        QProcess p;
        // "-layout" keeps the cells of a table row on one line of text, and the final "-" sends
        // the result to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        // The expected amounts are written the Brazilian way, such as "500,00".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // From here on, QDesktopServices::openUrl() with a "file" URL calls m_abridor.abrir()
        // instead of the system's viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_abridor, "abrir");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Qt Test calls this before each test and also before each data row of parteEscrita().
    void init() { m_abridor.urls.clear(); }

    // Dois imóveis: as duas seções e o total do mês; o repassado com a data, a forma e a nota; sem taxa e sem
    // inquilino, nem a linha da taxa nem a do inquilino
    void doisImoveis()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const QString casa = QStringLiteral(
            "<h3>Casa 2</h3><table width='100%'><tr><th>Pago em</th><th>Recebido</th><th class='v'>Valor</th></tr>"
            "<tr><td>10/05/2025</td><td>Água · 05/2025</td><td class='v'>R$ 200,00</td></tr>"
            "<tr class='total'><td colspan='2'>Total recebido</td><td class='v'>R$ 200,00</td></tr>"
            "<tr class='total'><td colspan='2'>Líquido a repassar</td><td class='v'>R$ 200,00</td></tr></table>");
        // The section above has "Casa 2" written out, so this first makes sure that is the
        // property's description; a failure here points at the description and not at the
        // statement.
        QCOMPARE(Imoveis::descricao(11), QStringLiteral("Casa 2"));
        // The month's total joins both net amounts: 400 from the Apto and 200 from the Casa make
        // 600. The form stored as 'pix' is shown as "PIX", and the note comes out escaped.
        const QString esperado =
            cabecalho(QStringLiteral("Beatriz Lima"), QStringLiteral(" · 111.444.777-35"))
            + apto(QStringLiteral(" · a sua parte: 50,00%"), QStringLiteral("500,00"), QStringLiteral("50,00"),
                   QStringLiteral("50,00"), QStringLiteral("400,00"),
                   QStringLiteral("<tr><td colspan='3' class='cinza'>Repassado em 03/06/2025 · PIX · Nota &lt;1&gt;</td></tr>"))
            + casa
            + QStringLiteral("<h3>Total do mês</h3><table width='100%'><tr class='total'><td>Líquido a repassar (todos os "
                             "imóveis)</td><td class='v'>R$ 600,00</td></tr></table>")
            + rodape();
        QCOMPARE(Repasses::extratoHtml(2, QStringLiteral("2025-05")), esperado);
    }

    // Um imóvel só: sem o total; o não repassado sem a linha do repasse; o nome escapado; o logotipo
    void umImovel()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // A data URL, expected unchanged inside the src of the image.
        const QString logo = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET logotipo = ?"), {logo});
        // The amounts equal Beatriz's because the halves are equal: 500 − 50 − 50 = 400. The last
        // argument is empty since no repasse was recorded for Carlos.
        const QString esperado = cabecalho(QStringLiteral("Carlos &lt;Souza&gt;"), QString(), logo)
                                 + apto(QStringLiteral(" · a sua parte: 50,00%"), QStringLiteral("500,00"),
                                        QStringLiteral("50,00"), QStringLiteral("50,00"), QStringLiteral("400,00"), QString())
                                 + rodape();
        QCOMPARE(Repasses::extratoHtml(3, QStringLiteral("2025-05")), esperado);
    }

    // A parte escrita é a que o dono leva: a dele sobre a soma das partes do imóvel; inteira, nenhuma
    void parteEscrita_data()
    {
        QTest::addColumn<double>("beatriz");
        // A negative value means that Carlos is removed as an owner, not that he has a negative
        // share.
        QTest::addColumn<double>("carlos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("metade") << 50.0 << 50.0 << " · a sua parte: 50,00%";
        QTest::newRow("um terço") << 33.33 << 66.67 << " · a sua parte: 33,33%";
        // The shares add up to 200, so the one written is 100 / 200 = 50%, not the registered
        // 100%.
        QTest::newRow("os dois com 100%") << 100.0 << 100.0 << " · a sua parte: 50,00%";
        QTest::newRow("sozinha") << 100.0 << -1.0 << "";
    }
    void parteEscrita()
    {
        QFETCH(double, beatriz);
        QFETCH(double, carlos);
        QFETCH(QString, texto);
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = ? WHERE id_imovel = 10 AND id_pessoa = 2"), {beatriz});
        // Filtering by person is enough here, since Carlos owns a share of property 10 alone.
        if (carlos < 0)
            BancoTeste::exec(QStringLiteral("DELETE FROM imovel_proprietarios WHERE id_pessoa = 3"));
        else
            BancoTeste::exec(QStringLiteral("UPDATE imovel_proprietarios SET percentual = ? WHERE id_pessoa = 3"), {carlos});
        const QString html = Repasses::extratoHtml(2, QStringLiteral("2025-05"));
        // The closing tag is part of the text sought: with an empty texto it proves that nothing
        // follows the tenant's name, which a search for the name alone would not.
        QVERIFY2(html.contains(QStringLiteral("Inquilino(a): Daniel Rocha") + texto + QStringLiteral("</p>")), qPrintable(html));
    }

    // Nenhuma linha: a frase logo depois do cabeçalho; a taxa de intermediação tem a sua linha
    void semLinhaEIntermediacao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // section(..., 1) drops what comes before the first "</table>", that is the whole header,
        // whose month differs from the May written in cabecalho().
        QCOMPARE(Repasses::extratoHtml(2, QStringLiteral("2025-04")).section(QStringLiteral("</table>"), 1),
                 QStringLiteral("<p>Nenhum recebimento neste mês.</p>") + rodape());
        BancoTeste::exec(QStringLiteral("UPDATE contratos SET intermediacao_valor = 300 WHERE id = 1"));
        BancoTeste::exec(QStringLiteral("DELETE FROM repasses"));
        const QString html = Repasses::extratoHtml(3, QStringLiteral("2025-05"));
        // Carlos bears 300 × 50% = 150. The text sought runs on into the discount's row, so it
        // also fixes the order of the two and that nothing comes between them.
        QVERIFY2(html.contains(QStringLiteral("<tr><td colspan='2'>(−) Taxa de intermediação (1º aluguel do contrato)</td>"
                                              "<td class='v'>R$ 150,00</td></tr><tr><td colspan='2'>(−) Conserto &amp; pintura")),
                 qPrintable(html));
        // O 1º aluguel paga a intermediação: não há base, nem linha da taxa de administração
        QVERIFY(!html.contains(QStringLiteral("Taxa de administração")));
        // 500 received − 150 of intermediation − 50 of discount = 300, with no administration fee
        // taken.
        QVERIFY(html.contains(QStringLiteral("Líquido a repassar</td><td class='v'>R$ 300,00")));
    }

    // O PDF guardado sob o dono ('repasse'), com o nome do arquivo, aberto uma vez; sem abrir, só guardado
    void emitir()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        const QByteArray pdf = Repasses::emitirExtrato(nullptr, 2, QStringLiteral("2025-05"), true);
        QVERIFY(pdf.startsWith("%PDF"));
        // The document is filed under the owner's id, and its recorded size must be that of the
        // bytes returned.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'repasse' AND "
                                                   "id_registro = 2 AND nome_arquivo = 'Repasse 2025-05 - Beatriz Lima.pdf' "
                                                   "AND tamanho = ?"),
                                    {pdf.size()}),
                 1);
        // No WHERE is needed while there is a single document, so this check has to stay before
        // the second issue below.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos")).toByteArray(), pdf);
        QCOMPARE(m_abridor.urls.size(), 1);
        QVERIFY(m_abridor.urls.first().toLocalFile().endsWith(QStringLiteral("Repasse 2025-05 - Beatriz Lima.pdf")));
        // The file handed to the viewer must still be on disk after emitirExtrato() returns, with
        // the same bytes as the stored copy.
        QFile aberto(m_abridor.urls.first().toLocalFile());
        QVERIFY(aberto.open(QIODevice::ReadOnly));
        QCOMPARE(aberto.readAll(), pdf);

        // Person 77 doesn't exist: a PDF is still made and stored, with "proprietario" in the file
        // name in place of the person's name. The last argument is false, so the count of openings
        // stays at 1.
        QVERIFY(!Repasses::emitirExtrato(nullptr, 77, QStringLiteral("2025-05"), false).isEmpty());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE id_registro = 77 AND "
                                                   "nome_arquivo = 'Repasse 2025-05 - proprietario.pdf'")),
                 1);
        QCOMPARE(m_abridor.urls.size(), 1);

        // Without the tool the test fails instead of being skipped, and says which package is
        // needed.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "sem o pdftotext (poppler-utils)");
        // simplified() turns runs of spaces and line breaks into single spaces, so the checks
        // don't depend on how the columns were padded.
        const QString texto = pdfTexto(pdf).simplified();
        // The text is sought unescaped: "<maio>" on the page shows that the entities of the HTML
        // were rendered as characters and not printed literally.
        for (const QString &e : {QStringLiteral("Extrato de repasse · maio de 2025"), QStringLiteral("Beatriz Lima"),
                                 QStringLiteral("Aluguel <maio> · 05/2025"), QStringLiteral("Repassado em 03/06/2025 · PIX"),
                                 QStringLiteral("Líquido a repassar (todos os imóveis) R$ 600,00"), QStringLiteral("Casa 2")})
            QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" em: ") + texto));
    }

    // A guarda recusada pelo banco é avisada e nada abre; o PDF feito ainda volta
    void guardaQueFalha()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        // The trigger makes SQLite refuse the INSERT with this message, which is then sought in
        // the box. Being TEMP, it goes away with the connection.
        BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER recusa BEFORE INSERT ON documentos_emitidos "
                                        "BEGIN SELECT RAISE(ABORT, 'guarda recusada'); END"));
        Interacao::CaixaLida caixa;
        // Arranged before the call because the box appears while emitirExtrato() is running; caixa
        // is filled in then and read afterwards.
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        const QByteArray pdf = Repasses::emitirExtrato(nullptr, 2, QStringLiteral("2025-05"), true);
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Extrato de repasse"));
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("Não foi possível guardar o extrato em Documentos:\nguarda recusada")),
                 qPrintable(caixa.texto));
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(m_abridor.urls.isEmpty());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    }

    // Guardado, mas a subpasta da pasta temporária é um arquivo: não há onde gravar para abrir, e o aviso
    // diz que ficou em Documentos
    void naoAbriu()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        montar();
        QTemporaryDir pasta;
        // Sem produto configurado (como aqui), a subpasta é "documentos"
        QVERIFY(ModelosDocumento::produto().nome.isEmpty());
        // A plain file occupies the name the subfolder would have, so the folder can't be created
        // and the PDF has nowhere to be written.
        QFile arquivo(pasta.filePath(QStringLiteral("documentos")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        // The value is kept so it can be put back. The folder was created before the change, so it
        // lies in the usual temporary place.
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(pasta.path()));
        Interacao::CaixaLida caixa;
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        const QByteArray pdf = Repasses::emitirExtrato(nullptr, 2, QStringLiteral("2025-05"), true);
        // Restored before the first check, because a failing QVERIFY leaves the method at once and
        // the later code would keep the altered TMPDIR. A null value means the variable wasn't
        // set, which is not the same as set but empty, so it is removed instead of being set to
        // "".
        if (antes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", antes);
        QVERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Extrato de repasse"));
        QVERIFY2(caixa.texto.startsWith(QStringLiteral("O PDF foi guardado em Documentos, mas não abriu:\n")), qPrintable(caixa.texto));
        QVERIFY(!pdf.isEmpty());
        QVERIFY(m_abridor.urls.isEmpty());
        // The storing comes before the opening and isn't undone when that fails: the document
        // remains, as the message says.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 1);
    }
};

// Runs the private slots as tests. The include after it brings in the moc output that Q_OBJECT
// classes declared in a .cpp need, here for both Abridor and the test class.
QTEST_MAIN(TstRepassesExtrato)
#include "tst_repassesextrato.moc"
