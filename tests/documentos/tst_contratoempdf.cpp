/*
 * Produces contract PDFs through the configured document engine and checks what a reader would
 * see, by passing the bytes to the external pdftotext program. One test goes through the emission
 * dialog and reads the stored row back from the database; the other builds a page header by hand
 * and calls the PDF generator directly. Both open a BancoTeste and insert their rows first, then
 * call DocumentosTarvelo::configurar(). That configuration is global, so it is replaced by an
 * empty one after each test.
 */
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "crm/Vendas.h"
#include "documentos/DocumentosTarvelo.h"
#include "documentos/ValoresDocumento.h"
#include "janela/VizinhosDosDocumentos.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// O caminho inteiro como o usuário o faz: configurar na partida, emitir o contrato residencial pelo diálogo,
// e o PDF guardado lido por uma ferramenta de fora (pdftotext).
class TstContratoEmPdf : public QObject
{
    Q_OBJECT

private slots:
    // The neighbour callbacks serve both tests, so they are set once here and emptied in
    // cleanupTestCase(), while each test configures the product for itself.
    void initTestCase()
    {
        ValoresDocumento::definirVizinhos(VizinhosDosDocumentos::dosValores());
    }
    void cleanupTestCase() { ValoresDocumento::definirVizinhos({}); }
    void cleanup() { ModelosDocumento::configurar(ModelosDocumento::Produto{}); }

    void contratoEmitidoMostraOValorEPorExtenso();
    void cabecalhoComLogotipoSemNumeroDePagina();

private:
    static QStringList textoDoPdf(const QByteArray &pdf);
};

// Returns the non-blank lines of the PDF's text. An empty list means that the file could not be
// written or that the program failed or timed out. A missing program gives one placeholder line
// instead, a case both tests rule out before coming here.
QStringList TstContratoEmPdf::textoDoPdf(const QByteArray &pdf)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (programa.isEmpty())
        return {QStringLiteral("(sem pdftotext)")};
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("doc.pdf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    // Closing flushes what QFile still buffers; otherwise the other process could read a truncated
    // PDF.
    f.close();
    QProcess proc;
    proc.start(programa, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), f.fileName(), QStringLiteral("-")});
    if (!proc.waitForFinished(30000) || proc.exitCode() != 0)
        return {};
    QStringList linhas;
    // simplified() also strips the form feed that pdftotext puts at a page break, so the first
    // line of a page compares like the others.
    for (const QString &linha : QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!linha.simplified().isEmpty())
            linhas.append(linha.simplified());
    return linhas;
}

void TstContratoEmPdf::contratoEmitidoMostraOValorEPorExtenso()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "falta o pdftotext (poppler-utils; ferramentas/testar.sh instala)");
    BancoTeste banco;
    QVERIFY(banco.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (tipo_pessoa, nome, cidade, uf) VALUES ('PJ', 'Imobiliária Sol', 'Recife', 'PE')"));
    // The address has characters that HTML treats as markup: entered unescaped in the model, the
    // word between angle brackets would be read as a tag and vanish from the page.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, endereco, cidade, uf) VALUES "
                                    "(1, 'Ana Lima', '12345678900', 'Rua <Um> & Dois', 'Recife', 'PE'), (2, 'Davi Dono', '', '', '', '')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao, endereco, nr, cidade, uf, ativo) VALUES "
                                    "(10, 'apartamento', 'Apto 101', 'Rua do Sol', '12', 'Recife', 'PE', 1)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (10, 2, 100)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, finalidade, inicio, fim, prazo_meses, valor_aluguel, "
                                    "dia_vencimento, indice_reajuste, situacao) VALUES "
                                    "(7, 10, 'residencial', '2026-01-01', '2028-12-31', 36, 1500.50, 5, 'IGP-M', 'ativo')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (7, 1, 'locatario')"));

    DocumentosTarvelo::configurar();
    // This test inserts no models of its own, so the expected 15 changes whenever the product
    // gains or loses one.
    QCOMPARE(ModelosDocumento::listar(QString()).size(), 15);

    const QString titulo = DocumentosTarvelo::tituloDoContrato(7);
    QCOMPARE(titulo, QStringLiteral("Apto 101 - Ana Lima"));
    QString textoNaTela;
    // The handler is registered before emitir() because the dialog is modal: the clicks have to
    // happen while that call is still running, and Fechar is what lets it return.
    Interacao::quandoModal(QStringLiteral("Emitir documento — ") + titulo, [&](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>();
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Contrato de locação residencial")));
        // Campos que o banco não tem (matrícula, garantia...) ficam [preencher]: gera assim mesmo
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Gerar PDF")));
        Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
    });
    DocumentosTarvelo::emitir(nullptr, QStringLiteral("contrato"), 7, titulo);

    QSqlQuery q(QStringLiteral("SELECT nome_arquivo, conteudo, tamanho FROM documentos_emitidos WHERE contexto = 'contrato' "
                               "AND id_registro = 7"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toString().startsWith(QStringLiteral("Contrato de locação residencial - Apto 101 - Ana Lima - ")));
    const QByteArray pdf = q.value(1).toByteArray();
    QCOMPARE(q.value(2).toLongLong(), qint64(pdf.size()));
    QVERIFY(pdf.startsWith("%PDF-"));

    // Lines are joined because the page may wrap in the middle of a phrase, such as the amount in
    // words, and a search line by line would miss it.
    const QString texto = textoDoPdf(pdf).join(QLatin1Char(' '));
    QVERIFY2(texto.contains(QStringLiteral("1.500,50")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("mil e quinhentos reais e cinquenta centavos")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Ana Lima")));
    // O endereço do usuário sai como texto, sem engolir nem injetar nada
    QVERIFY2(texto.contains(QStringLiteral("Rua <Um> & Dois")), qPrintable(texto));
}

void TstContratoEmPdf::cabecalhoComLogotipoSemNumeroDePagina()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "falta o pdftotext (poppler-utils; ferramentas/testar.sh instala)");
    BancoTeste banco;
    QVERIFY(banco.ok());
    QImage logo(400, 200, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.fillRect(40, 40, 320, 120, QColor(20, 60, 160));
    }
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (tipo_pessoa, nome, telefone, logotipo) VALUES ('PJ', 'Imobiliária Sol', "
                                    "'8133334444', '%1')")
                         .arg(ModelosDocumento::imagemEmbutida(logo)));
    DocumentosTarvelo::configurar();

    // O cabeçalho como o editor o monta: a faixa com o logotipo ao lado das linhas da imobiliária
    QList<QString> linhas;
    const auto &cabecalhos = ModelosDocumento::produto().cabecalhos;
    QCOMPARE(cabecalhos.size(), 1);
    cabecalhos.first().montar(nullptr, [&](const QList<QString> &l) { linhas = l; });
    QCOMPARE(linhas.size(), 2);
    QString corpo;
    // 160 paragraphs push the text over several pages, and finding number 160 afterwards shows
    // that the last page was written too.
    for (int i = 0; i < 160; ++i)
        corpo += QStringLiteral("<p>Cláusula %1: texto do contrato.</p>").arg(i + 1);
    // Both values go into one arg() call, which replaces them in a single pass: a percent sign
    // followed by a digit inside the logo data is not taken for a placeholder. The 116 by 58 size
    // keeps the 2:1 shape of the 400 by 200 image.
    const QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\"><tr>"
                                        "<td width=\"128\" valign=\"middle\"><img src=\"%1\" width=\"116\" height=\"58\"></td>"
                                        "<td valign=\"middle\"><span style=\"font-size:10pt;\">%2</span></td></tr>"
                                        "<tr><td colspan=\"2\"><hr></td></tr></table><p></p>")
                             .arg(ModelosDocumento::logotipo(), linhas.join(QStringLiteral("<br>")))
                         + corpo;
    const QStringList texto = textoDoPdf(ModelosDocumento::gerarPdf(html));
    // On a QStringList, contains() needs a whole line to match, so the name and the formatted
    // phone must each stand alone on a line.
    QVERIFY(texto.contains(QStringLiteral("Imobiliária Sol")));
    QVERIFY(texto.contains(QStringLiteral("(81) 3333-4444")));
    QVERIFY(texto.contains(QStringLiteral("Cláusula 160: texto do contrato.")));
    // Várias páginas e nenhuma linha que seja só um número (o Qt põe o número da página quando pode)
    for (const QString &linha : texto) {
        bool numero = false;
        linha.toInt(&numero);
        QVERIFY2(!numero, qPrintable(QStringLiteral("linha só com número: ") + linha));
    }
}

QTEST_MAIN(TstContratoEmPdf)
#include "tst_contratoempdf.moc"
