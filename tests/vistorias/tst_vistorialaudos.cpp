// Os laudos: o HTML de cada parte, e os PDFs guardados entre os documentos do contrato, conferidos por
// fora (pdftotext para os textos, pdfimages para as fotos).
#include "vistorias/Vistorias.h"

#include "BancoTeste.h"
#include "Interacao.h"
#include "VistoriasDeTeste.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace VistoriasDeTeste;

namespace {

// Takes the place of the system's PDF viewer. QDesktopServices hands it each file: address, so the
// tests can see what would have been opened without a window appearing.
class Visualizador : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they were opened. The object lives through the whole run, so init
    // empties the list before each test.
    QList<QUrl> abertos;
public Q_SLOTS:
    // QDesktopServices finds this slot by name and calls it with a QUrl, so the name and the
    // parameter must match the registration in initTestCase.
    void abrir(const QUrl &url) { abertos.append(url); }
};

// No exit code here: a tool that fails or runs out of time gives little or no text, and the
// caller's search for a phrase then fails.
QString rodar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// O texto e a lista de figuras do PDF guardado na linha dada
QString pdfDoDocumento(qint64 id, const QString &pasta, const QString &ferramenta, const QStringList &opcoes)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(id);
    // A missing row gives an empty text, like a file that cannot be written, so the caller needs
    // no separate error path.
    if (!q.exec() || !q.next())
        return QString();
    // The same name is used in each call and opening for writing truncates it, so nothing of an
    // earlier report is left in the file.
    const QString caminho = pasta + QStringLiteral("/laudo.pdf");
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(q.value(0).toByteArray());
    // The tool is another process and reads from disk, so the bytes must be flushed before it
    // starts.
    f.close();
    QStringList args = opcoes;
    args << caminho;
    // pdftotext writes to a file unless the output name is a dash. pdfimages -list prints its
    // table anyway and would take an extra argument as something else.
    if (ferramenta == QLatin1String("pdftotext"))
        args << QStringLiteral("-");
    // O texto do PDF com as quebras de linha e os brancos juntados, para procurar frases inteiras
    return ferramenta == QLatin1String("pdftotext") ? rodar(ferramenta, args).simplified() : rodar(ferramenta, args);
}

} // namespace

// Each test starts from one contract with an entry and an exit inspection, each with its own Sala.
// The tests on wording compare the HTML directly, which is quick and exact; emitirEGuardar follows
// the whole path to the stored PDF and reads it back with outside tools.
class TstVistoriaLaudos : public QObject
{
    Q_OBJECT
    Visualizador visualizador;
    std::unique_ptr<BancoTeste> banco;
    // The E and S endings stand for the entry and exit inspections. init fills these ids again for
    // each test.
    int contratoId = 0, imovelId = 0, entrada = 0, saida = 0, salaE = 0, salaS = 0;

    // Makes a photo from a seed and adds it through the real code. The seed decides both the file
    // name and the picture, so use a different one for each photo of an inspection: a repeated
    // picture is refused and the id comes back empty.
    QString fotoDe(int idVistoria, int idComodo, int semente)
    {
        const QString arquivo = gravarImagem(banco->pasta() + QStringLiteral("/origem"), QStringLiteral("f%1.jpg").arg(semente),
                                             imagem(640, 480, semente));
        QString erro;
        const QString id = Vistorias::acrescentarFoto(idVistoria, idComodo, arquivo, &erro);
        // QVERIFY returns without a value and cannot be used in a function that returns one. The
        // reason goes to the log and the caller sees the empty id.
        if (id.isEmpty())
            qWarning() << erro;
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // From here on, local files opened through QDesktopServices go to visualizador. The
        // registration keeps a pointer to the object, so cleanupTestCase withdraws it while the
        // object still exists.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir");
        for (const char *ferramenta : {"pdftotext", "pdfimages"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(ferramenta)).isEmpty(), "falta o poppler-utils");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        visualizador.abertos.clear();
        // The angle brackets here and the ampersand in a tenant's name below are there on purpose:
        // they show whether the reports escape what the user typed.
        imovelId = imovel(QStringLiteral("apartamento"), 2, 0, 1, 0, QStringLiteral("Apto <101>"));
        contratoId = contrato(imovelId);
        const int ana = pessoa(QStringLiteral("Ana Souza"), QStringLiteral("111.222.333-44"));
        const int bruno = pessoa(QStringLiteral("Bruno & Lima"));
        // Two tenants, one with a document number and one without, to cover both ways of printing
        // a person.
        BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario'), (?, ?, 'locatario')"),
                         {contratoId, ana, contratoId, bruno});
        entrada = vistoria(contratoId, QStringLiteral("entrada"), QStringLiteral("2024-01-10"));
        // The entry inspection is passed in as the one to compare with, so it has to be created
        // first.
        saida = vistoria(contratoId, QStringLiteral("saida"), QStringLiteral("2025-02-03"), entrada);
        salaE = comodo(entrada, QStringLiteral("Sala"), 1);
        salaS = comodo(saida, QStringLiteral("Sala"), 1);
    }
    void cleanup() { banco.reset(); }

    void laudoDeEntrada()
    {
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1, 0, QStringLiteral("sem <riscos>"));
        // Two meters are filled in, and the report must list just those two. The keys text has a
        // line break, which must become <br> in the HTML.
        BancoTeste::exec(QStringLiteral("UPDATE vistorias SET vistoriador = 'Rui', leitura_agua = '123', leitura_gas = '9', "
                                        "chaves = '2 da porta\n1 do portão' WHERE id = ?"),
                         {entrada});
        const QString h = Vistorias::laudoHtml(entrada);
        QVERIFY(h.startsWith(QStringLiteral("<style>body { font-size: 10pt; }")));
        // The markup is compared character by character, so a change in an attribute or a space in
        // the report has to be repeated here. The % in 100% is followed by a quote and not by a
        // digit, so arg() leaves it alone and replaces only %1.
        QVERIFY(h.contains(QStringLiteral(".pior { color: #b00020; font-weight: bold; }</style><table width='100%'><tr><td><h2>Laudo de "
                                          "vistoria de entrada</h2><span class='cinza'>Contrato de locação nº %1 · vistoria de 10/01/2024"
                                          "</span></td></tr></table>")
                               .arg(contratoId)));
        // The property has no owner registered in this test, so the label must be left out and not
        // printed with nothing after it.
        QVERIFY(!h.contains(QStringLiteral("Locador(a)</b>")));
        QVERIFY(!h.contains(QStringLiteral("<b>Locador(a):</b>")));
        // The number in parentheses appears only for the tenant who has one, and the special
        // characters come out escaped.
        QVERIFY(h.contains(QStringLiteral("<b>Locatário(a):</b> Ana Souza (111.222.333-44); Bruno &amp; Lima<br><b>Imóvel:</b> Apto &lt;101&gt;")));
        QVERIFY(h.contains(QStringLiteral("<br><b>Vistoria feita por:</b> Rui</p>")));
        QVERIFY(h.contains(QStringLiteral("<p><b>Leitura dos medidores:</b> água 123 · gás 9</p>")));
        QVERIFY(h.contains(QStringLiteral("<p><b>Chaves:</b> 2 da porta<br>1 do portão</p>")));
        // An entry report has nothing to compare with, so it has a single state column and no
        // repair column.
        QVERIFY(h.contains(QStringLiteral("<h3>Sala</h3><table width='100%'><tr><th width='30%'>Item</th><th width='13%'>Estado</th>"
                                          "<th>Observação</th></tr><tr><td>Piso</td><td>Bom</td><td>sem &lt;riscos&gt;</td></tr></table>")));
        QVERIFY(!h.contains(QStringLiteral("Resumo da saída")));
        QVERIFY(h.contains(QStringLiteral("no estado descrito neste laudo.</p>")));
        QVERIFY(h.endsWith(QStringLiteral("<td align='center'>______________________________<br>Testemunha</td></tr></table>")));
    }

    void laudoDeSaidaComparaComAEntrada()
    {
        const int dono = pessoa(QStringLiteral("Carla Dona"), QStringLiteral("999"));
        BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, 100)"),
                         {imovelId, dono});
        // The four items cover four kinds of change between entry and exit: worse (bom to
        // regular), better (regular to novo), no state recorded at entry, and an item that is gone
        // (bom to nao_tem).
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        item(salaE, QStringLiteral("Teto"), QStringLiteral("regular"), 2);
        item(salaE, QStringLiteral("Porta"), QString(), 3);
        item(salaE, QStringLiteral("Janela"), QStringLiteral("bom"), 4);
        item(salaS, QStringLiteral("Piso"), QStringLiteral("regular"), 1, 1234.5);
        // Less than half a cent, which rounds to 0.00. The repair cell must stay empty and the
        // item must not count in the summary.
        item(salaS, QStringLiteral("Teto"), QStringLiteral("novo"), 2, 0.004);
        item(salaS, QStringLiteral("Porta"), QStringLiteral("ruim"), 3);
        item(salaS, QStringLiteral("Janela"), QStringLiteral("nao_tem"), 4);
        for (int i = 0; i < 9; ++i)
            QVERIFY(!fotoDe(saida, salaS, 20 + i).isEmpty());
        const QString h = Vistorias::laudoHtml(saida);
        QVERIFY(h.contains(QStringLiteral("<b>Locador(a):</b> Carla Dona (999)<br><b>Locatário(a):</b>")));
        QVERIFY(h.contains(QStringLiteral("Laudo de vistoria de saída</h2>")));
        QVERIFY(h.contains(QStringLiteral("<th width='13%'>Entrada</th><th width='13%'>Saída</th><th>Observação</th>"
                                          "<th class='v' width='15%'>Reparo</th></tr>")));
        QVERIFY(h.contains(QStringLiteral("<tr><td>Piso</td><td>Bom</td><td class='pior'>Regular</td><td></td><td class='v'>R$&nbsp;1.234,50</td></tr>")));
        QVERIFY(h.contains(QStringLiteral("<tr><td>Teto</td><td>Regular</td><td>Novo</td><td></td><td class='v'></td></tr>")));
        // With no state at entry there is nothing to be worse than: a dash is shown, and Ruim
        // comes without the red class.
        QVERIFY(h.contains(QStringLiteral("<tr><td>Porta</td><td>—</td><td>Ruim</td>")));
        // A missing item ranks below one in good state, so it is marked as worse.
        QVERIFY(h.contains(QStringLiteral("<tr><td>Janela</td><td>Bom</td><td class='pior'>Não tem</td>")));
        // 9 fotos: três linhas (4, 4 e 1)
        const qsizetype inicio = h.indexOf(QStringLiteral("<table><tr><td><img"));
        QVERIFY(inicio > 0);
        // Cuts out the photo table, from its first image to its closing tag, so the counts below
        // are not disturbed by other tables of the report. The check before it matters because
        // indexOf gives -1 when nothing is found.
        const QString fotos = h.mid(inicio, h.indexOf(QStringLiteral("</table>"), inicio) - inicio);
        QCOMPARE(fotos.count(QStringLiteral("<img src='data:image/jpeg;base64,")), 9);
        // Nine photos at four per row break after the 4th and the 8th, which makes two row
        // changes.
        QCOMPARE(fotos.count(QStringLiteral("</tr><tr>")), 2);
        // The two items are Piso and Janela. Teto improved and its repair rounds to nothing, and
        // Porta has no entry state, so neither of them counts.
        QVERIFY(h.contains(QStringLiteral("<h3>Resumo da saída</h3><p>2 item(ns) pior(es) que na entrada ou com reparo. Total dos reparos: "
                                          "<b>R$ 1.234,50</b>.</p>")));
        QVERIFY(h.contains(QStringLiteral("neste laudo, comparado com a vistoria de entrada.</p>")));
    }

    void fotoIlegivelSaiSemQuebrarALinha()
    {
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids << fotoDe(entrada, salaE, 40 + i);
        QFile::remove(Vistorias::arquivoFoto(entrada, ids.at(4), false)); // a da posição 4 não abre
        const QString h = Vistorias::laudoHtml(entrada);
        // With four photos per row, the fifth would open the second row. Since its file is gone,
        // that row must not be started at all, or the table would end with an empty one.
        QVERIFY(!h.contains(QStringLiteral("</tr><tr><td><img")));
        QCOMPARE(h.count(QStringLiteral("width='150'")), 4);
    }

    void comparativo_data()
    {
        QTest::addColumn<QStringList>("resultados"); // um por ponto: "igual", "mudou" ou "" (não avaliado)
        QTest::addColumn<double>("reparo");          // no primeiro ponto
        QTest::addColumn<bool>("mesmoEstado");
        // The sentence about the same state needs each point judged equal and no repair. The next
        // three rows break one condition each: a point not judged, a repair, a point that changed.
        QTest::newRow("tudo igual") << QStringList{"igual", "igual"} << 0.0 << true;
        QTest::newRow("um sem julgar") << QStringList{"igual", ""} << 0.0 << false;
        QTest::newRow("igual, mas com reparo") << QStringList{"igual", "igual"} << 80.0 << false;
        QTest::newRow("mudou") << QStringList{"mudou", "igual"} << 0.0 << false;
    }
    void comparativo()
    {
        QFETCH(QStringList, resultados);
        QFETCH(double, reparo);
        QFETCH(bool, mesmoEstado);
        QStringList pontos;
        for (int i = 0; i < resultados.size(); ++i) {
            // The two inspections use separate seed ranges, so no photo is repeated: 60 and 61 at
            // entry, 70 and 71 at exit.
            pontos << fotoDe(entrada, salaE, 60 + i);
            fotoDe(saida, salaS, 70 + i);
        }
        for (int i = 0; i < resultados.size(); ++i) {
            // The pairs are read again in each round, after the previous one was saved, and the
            // whole pair is sent back with just three fields changed.
            Vistorias::Par p = Vistorias::pares(saida).at(i);
            p.resultado = resultados.at(i);
            p.valorReparo = i == 0 ? reparo : 0;
            p.observacao = i == 0 ? QStringLiteral("parede <riscada>") : QString();
            QVERIFY(Vistorias::salvarPar(saida, p));
        }
        const QString h = Vistorias::laudoComparativoHtml(saida);
        QVERIFY(h.contains(QStringLiteral(".pior { color: #b00020; font-weight: bold; }.ok { color: #2f7d32; font-weight: bold; }</style>")));
        QVERIFY(h.contains(QStringLiteral("<h2>Laudo comparativo de vistoria (entrada × saída)</h2><span class='cinza'>Contrato de locação nº "
                                          "%1 · entrada em 10/01/2024 · saída em 03/02/2025</span>")
                               .arg(contratoId)));
        QVERIFY(!h.contains(QStringLiteral("Vistoria feita por")));
        // Each point shows its entry and its exit photo side by side, so two points give four
        // images.
        QCOMPARE(h.count(QStringLiteral("' width='230'>")), 2 * resultados.size());
        QVERIFY(h.contains(QStringLiteral("<tr><td>1<br><span class='cinza'>Sala</span></td><td><img")));
        QVERIFY(h.contains(QStringLiteral("<br>parede &lt;riscada&gt;")));
        if (reparo > 0) {
            QVERIFY(h.contains(QStringLiteral("<br>Reparo: R$&nbsp;80,00</td></tr>")));
            QVERIFY(h.contains(QStringLiteral("<p><b>Total dos reparos: R$ 80,00</b> (vai para o acerto da rescisão).</p>")));
        } else {
            QVERIFY(!h.contains(QStringLiteral("Reparo: ")));
            QVERIFY(!h.contains(QStringLiteral("Total dos reparos")));
        }
        // The two closing sentences exclude each other, and tenants sign under them. Comparing
        // contains() with the expected flag checks both that the right one is there and that the
        // other one is not.
        QCOMPARE(h.contains(QStringLiteral("e que o imóvel foi devolvido no mesmo estado em que foi recebido. A assinatura deste laudo vale")),
                 mesmoEstado);
        QCOMPARE(h.contains(QStringLiteral("devolvido com as diferenças e os reparos descritos neste laudo.")), !mesmoEstado);
        // No items were created in this test, so the section says that nothing got worse instead
        // of disappearing.
        QVERIFY(h.contains(QStringLiteral("<h3>Itens que mudaram</h3><p>Nenhum item pior que na vistoria de entrada.</p>")));
    }

    void comparativoSemFotosNaEntrada()
    {
        // Neither inspection has photos or items. The report must still close with a result and
        // zero counts, without the heading of the photo comparison.
        const QString h = Vistorias::laudoComparativoHtml(saida);
        QVERIFY(!h.contains(QStringLiteral("Fotos do mesmo ponto")));
        QVERIFY(h.contains(QStringLiteral("<h3>Resultado</h3><p><b>A vistoria de entrada não tem fotos para comparar; nenhum item piorou.</b>"
                                          "<br><span class='cinza'>0 ponto(s) fotografados: 0 igual(is), 0 com diferença.</span></p>")));
    }

    void emitirEGuardar()
    {
        item(salaE, QStringLiteral("Piso"), QStringLiteral("bom"), 1);
        item(salaS, QStringLiteral("Piso"), QStringLiteral("ruim"), 1, 350);
        // Two photos at entry and one at exit: the comparison has a point whose exit photo is
        // missing, which must be printed as "(sem foto)".
        fotoDe(entrada, salaE, 80);
        fotoDe(entrada, salaE, 81);
        fotoDe(saida, salaS, 82);
        QTemporaryDir pasta;

        const int doc = Vistorias::emitirLaudo(nullptr, entrada);
        QVERIFY(doc > 0);
        // One query checks four columns. The comparison inside it gives 1 when the recorded size
        // matches the stored bytes, and a null in any column makes the whole text null and fails
        // the test. The date uses dashes because a slash cannot be part of a file name.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT contexto || '|' || id_registro || '|' || nome_arquivo || '|' || (tamanho = length(conteudo)) "
                                                  "FROM documentos_emitidos WHERE id = ?"),
                                   {doc})
                     .toString(),
                 QStringLiteral("contrato|%1|Vistoria de entrada - contrato %1 - 10-01-2024.pdf|1").arg(contratoId));
        // Issuing a report also opens it, once, under the same name that was stored.
        QCOMPARE(visualizador.abertos.size(), 1);
        QVERIFY(visualizador.abertos.first().toLocalFile().endsWith(QStringLiteral("Vistoria de entrada - contrato %1 - 10-01-2024.pdf").arg(contratoId)));
        const QString texto = pdfDoDocumento(doc, pasta.path(), QStringLiteral("pdftotext"), {QStringLiteral("-layout")});
        QVERIFY2(texto.contains(QStringLiteral("Laudo de vistoria de entrada")), qPrintable(texto));
        // In the PDF the ampersand is plain again: the escaping belongs to the HTML and must not
        // reach the reader.
        QVERIFY(texto.contains(QStringLiteral("Ana Souza (111.222.333-44); Bruno & Lima")));
        QVERIFY(texto.contains(QStringLiteral("Locatário(a)")));
        const QString figuras = pdfDoDocumento(doc, pasta.path(), QStringLiteral("pdfimages"), {QStringLiteral("-list")});
        // pdfimages lists one line per picture with its type in a column, so this counts the two
        // entry photos.
        QCOMPARE(figuras.count(QStringLiteral(" image ")), 2);

        const int comp = Vistorias::emitirLaudoComparativo(nullptr, saida);
        QVERIFY(comp > doc);
        // The inspection keeps the id of its comparative report, which links it to the stored
        // document.
        QCOMPARE(Vistorias::carregar(saida).idDocComparativo, comp);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos WHERE id = ?"), {comp}).toString(),
                 QStringLiteral("Laudo comparativo - entrada x saída - contrato %1 - 03-02-2025.pdf").arg(contratoId));
        const QString t2 = pdfDoDocumento(comp, pasta.path(), QStringLiteral("pdftotext"), {});
        QVERIFY2(t2.contains(QStringLiteral("Laudo comparativo de vistoria (entrada × saída)")), qPrintable(t2));
        QVERIFY(t2.contains(QStringLiteral("Total dos reparos: R$ 350,00")));
        QVERIFY(t2.contains(QStringLiteral("(sem foto)")));
        QVERIFY(t2.contains(QStringLiteral("contestação")));
        // Two entry photos plus one exit photo. The missing one is text and adds no image.
        QCOMPARE(pdfDoDocumento(comp, pasta.path(), QStringLiteral("pdfimages"), {QStringLiteral("-list")}).count(QStringLiteral(" image ")), 3);

        // Emitir de novo guarda outro documento
        QVERIFY(Vistorias::emitirLaudoComparativo(nullptr, saida) > comp);
        // The entry report and two issues of the comparative. Issuing again does not replace the
        // earlier document, which may already have been signed.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato'")), 3);
    }

    // Os dois laudos dizem quando não conseguem guardar; nada fica marcado
    void guardaQueFalhaAvisa_data()
    {
        QTest::addColumn<bool>("comparativo");
        QTest::newRow("laudo") << false;
        QTest::newRow("comparativo") << true;
    }
    void guardaQueFalhaAvisa()
    {
        QFETCH(bool, comparativo);
        // Makes the database refuse the document with a known message, so the test can look for
        // that message in the warning.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER cheio BEFORE INSERT ON documentos_emitidos BEGIN "
                                                "SELECT RAISE(ABORT, 'disco cheio'); END")));
        Interacao::CaixaLida lida;
        // Has to be set up before the call that fails, because the message box holds that call
        // until someone answers. lida is filled at that moment and read afterwards.
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        const int id = comparativo ? Vistorias::emitirLaudoComparativo(nullptr, saida) : Vistorias::emitirLaudo(nullptr, entrada);
        // 0 is the answer for a report that was not stored; real documents have ids above zero.
        QCOMPARE(id, 0);
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Vistoria"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível guardar o laudo em Documentos:\n")), qPrintable(lida.texto));
        QVERIFY(lida.texto.contains(QStringLiteral("disco cheio")));
        // The inspection must not point to a document that does not exist, and nothing is opened
        // for the user.
        QCOMPARE(Vistorias::carregar(saida).idDocComparativo, 0);
        QVERIFY(visualizador.abertos.isEmpty());
    }
};

// The .moc included below covers both Q_OBJECT classes of this file, Visualizador and the test
// class, so it has to come after them.
QTEST_MAIN(TstVistoriaLaudos)
#include "tst_vistorialaudos.moc"
