/*
 * Stores test notes in the database, reads them back with Danfse::ler, and checks the fields, the
 * PDF drawn from them and the proposed file name. Notes come from NfseDeTeste, whose values fill
 * both the table row and the XML. A test that needs another state changes the row with an UPDATE
 * after inserting it and before reading. The PDF tests write the bytes to a temporary folder and
 * look at them through command-line tools, so they check what a reader of the finished file gets.
 * Two tests need no database: one reads the XML directly and the other fills the note by hand.
 */
#include "suporte/BancoTeste.h"
#include "suporte/ConferirXml.h"
#include "suporte/NfseDeTeste.h"

#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"
#include "nfse/DanfseLeitura.h"
#include "nfse/Nfse.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// O DANFSe: a NFS-e de teste contra o esquema, os textos, o QR Code e as marcas do PDF, o nome do
// arquivo e a leitura da nota gravada (a que não existe, a guardada estragada, a que veio sem o XML, o
// rótulo da unidade por tipo de emitente e os controles que somem dos textos).
class TstDanfse : public QObject
{
    Q_OBJECT

private:
    // Runs a program and returns its standard output. A program that does not start, takes over 60
    // seconds, crashes or exits with a non-zero code gives an empty string, so the text checks
    // that follow fail and no separate error path is needed.
    static QString rodar(const QString &programa, const QStringList &argumentos)
    {
        QProcess p;
        p.start(programa, argumentos);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Looks the program up in the executable path. Tests call it first so that an absent tool is
    // reported by name and not as a puzzling empty text.
    static bool tem(const char *programa) { return !QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty(); }

    // O PDF gravado na pasta; o caminho
    static QString gravar(const QTemporaryDir &pasta, const QByteArray &bytes, const QString &nome = QStringLiteral("nota.pdf"))
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        // A short write counts as a failure too, and the caller gets an empty path. The file is
        // closed when f goes out of scope on return, so the bytes are on disk before an external
        // program opens the path.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return caminho;
    }

    // Reads a note that is expected to open. On failure it only logs the reason and returns the
    // note as ler left it; the comparisons in the calling test are what fail.
    static Danfse::Nota lida(int id)
    {
        Danfse::Nota n;
        QString erro;
        if (!Danfse::ler(id, &n, &erro))
            qWarning("ler: %s", qPrintable(erro));
        return n;
    }

    // Builds a note with twenty charges to fill the page. The types go round in sixes: i = 0 to 4
    // give "01" to "05", and i = 5, 11 and 17 give "99", the type that carries a free text here.
    static NfseDeTeste::Valores vinteCobrancas()
    {
        NfseDeTeste::Valores v;
        v.cobrancas.clear();
        double total = 0;
        for (int i = 0; i < 20; ++i) {
            const QString tipo = i % 6 == 5 ? QStringLiteral("99") : QStringLiteral("0%1").arg(i % 6 + 1);
            v.cobrancas.append({tipo, 50 + i * 3.17, i % 6 == 5 ? QStringLiteral("Multa de barulho %1").arg(i) : QString()});
            total += 50 + i * 3.17;
        }
        // The note's value has to match its charges: 20 × 50 + 3.17 × (0 + 1 + … + 19) = 1000 +
        // 602.30 = 1602.30. The unbroken word at the end of the description is 11 + 160 = 171
        // characters long.
        v.valor = total;
        // e uma "palavra" sem brancos mais larga que a página, que não pode empurrar a tabela para fora dela
        v.descricao = QStringLiteral("Cota condominial de 03/2026 - Apto 101 - Residencial Sol. ").repeated(8)
                      + QStringLiteral("Referencia:") + QStringLiteral("ABCDEFGHIJ").repeated(16);
        return v;
    }

private slots:
    // Qt Test runs this once, before the other slots. The name set here is the one
    // textosEQrCodeDoPdf later expects as the PDF's Creator, so the two texts must change
    // together.
    void initTestCase()
    {
        OndrelNfse::Programa p;
        p.nome = QStringLiteral("Tarvelo de teste");
        OndrelNfse::configurar(p);
    }

    // A NFS-e de mentira passa no esquema nacional: a cota com cobranças, o serviço sem imóvel, CPF e CNPJ
    void nfseDeTesteNoEsquema_data()
    {
        // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per
        // row. The number only selects a case; the values are put together in the test body.
        QTest::addColumn<int>("caso");
        QTest::newRow("cota com duas cobranças") << 0;
        QTest::newRow("cota com vinte cobranças") << 1;
        QTest::newRow("serviço sem imóvel, tomador CNPJ, prestador CPF") << 2;
        QTest::newRow("serviço com imóvel, produção") << 3;
    }
    void nfseDeTesteNoEsquema()
    {
        QVERIFY2(tem("xmllint"), "falta o xmllint (a suíte instala pelo ferramentas/testar.sh)");
        QFETCH(int, caso);
        // Case 0 keeps the default values and case 1 swaps in the twenty charges. Cases 2 and 3
        // share the service setup below, and then each changes what sets it apart.
        NfseDeTeste::Valores v = caso == 1 ? vinteCobrancas() : NfseDeTeste::Valores();
        if (caso >= 2) {
            v.cobrancas.clear();
            v.cTribNac = QStringLiteral("171201");
            v.tomadorDocumento = QStringLiteral("11444777000161");
        }
        // Here the usual documents trade kinds: the provider gets an 11-digit CPF and the taker
        // already has a 14-digit CNPJ. The empty street is what makes this the case without a
        // property.
        if (caso == 2) {
            v.prestadorDocumento = QStringLiteral("52998224725");
            v.imovelLogradouro.clear();
        }
        if (caso == 3)
            v.ambiente = QStringLiteral("1");
        const QByteArray xml = NfseDeTeste::xml(v);
        // An empty result means that the schema accepted the XML. Otherwise the message shows the
        // validator's text followed by the whole document, so that the line complained about can
        // be found.
        const QString saida = ConferirXml::esquemaNfse(xml);
        QVERIFY2(saida.isEmpty(), qPrintable(saida + QString::fromUtf8(xml)));
    }

    // Follows the values from the fixture through the stored XML and back into the note, checking
    // the formatting on the way. The charge added here joins the two default ones, hence the three
    // expected below.
    void leituraDosCampos()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        NfseDeTeste::Valores v;
        v.cobrancas.append({QStringLiteral("99"), 0.5, QStringLiteral("Taxa da mudança")});
        const int id = NfseDeTeste::inserirNota(v, 5, QStringLiteral("Apto 101"));
        QVERIFY(id > 0);
        Danfse::Nota n;
        QString erro;
        QVERIFY2(Danfse::ler(id, &n, &erro), qPrintable(erro));
        QCOMPARE(n.id, id);
        QCOMPARE(n.competencia, QStringLiteral("2026-03"));
        // The unit label is the text given to inserirNota, because group 5 is a condominium;
        // rotuloDaUnidade covers the groups that ignore that text.
        QCOMPARE(n.unidade, QStringLiteral("Apto 101"));
        QVERIFY(n.teste);
        QVERIFY(!n.cancelada);
        QCOMPARE(n.chaveAcesso, NfseDeTeste::chave(12));
        QCOMPARE(n.numero, QStringLiteral("12"));
        QCOMPARE(n.nDps, QStringLiteral("7"));
        QCOMPARE(n.serie, QStringLiteral("1"));
        QCOMPARE(n.emitente, QStringLiteral("Condomínio Residencial Sol"));
        QCOMPARE(n.emitenteDocumento, QStringLiteral("11.222.333/0001-81"));
        // The issuer's address shows its CEP with a hyphen, 01310-100, while the property's
        // address further down is expected with the eight bare digits, 01001000. Both forms are
        // part of what the test fixes.
        QCOMPARE(n.emitenteEndereco, QStringLiteral("Avenida Paulista, 1000 - Sala 12 - Bela Vista - SP - CEP 01310-100"));
        QCOMPARE(n.municipio, QStringLiteral("São Paulo"));
        QCOMPARE(n.tomador, QStringLiteral("Maria Souza"));
        QCOMPARE(n.tomadorDocumento, QStringLiteral("529.982.247-25"));
        QCOMPARE(n.enderecoImovel, QStringLiteral("Rua das Acácias - 100 - Apto 101 - Centro - 01001000"));
        QCOMPARE(n.descricao, v.descricao);
        QCOMPARE(n.codigoServico, QStringLiteral("990501"));
        QCOMPARE(n.dataEmissao, QStringLiteral("02/04/2026 09:41"));
        QCOMPARE(n.dataCompetencia, QStringLiteral("01/03/2026"));
        QCOMPARE(n.vencimento, QStringLiteral("10/03/2026"));
        // The value is the one the note declares, not a sum of charges. The two default charges
        // give 1122.33 + 112.23 = 1234.56; with the added 0.50 a sum would be 1235.06 and this
        // would fail. QCOMPARE compares doubles with a small tolerance.
        QCOMPARE(n.valorServico, 1234.56);
        QCOMPARE(n.valorLiquido, 1234.56);
        QCOMPARE(n.cobrancas.size(), 3);
        const QStringList tipos{QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("99")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(n.cobrancas.at(i).tipo, tipos.at(i));
            // The description is worked out from the type code, while the text typed for the
            // charge stays apart in texto. So the third charge has "Outra" in one field and "Taxa
            // da mudança" in the other.
            QCOMPARE(n.cobrancas.at(i).descricao, Nfse::nomeDoTipoCobranca(tipos.at(i)));
        }
        QCOMPARE(n.cobrancas.at(0).valor, 1122.33);
        QCOMPARE(n.cobrancas.at(2).texto, QStringLiteral("Taxa da mudança"));
        QCOMPARE(n.cobrancas.at(2).descricao, QStringLiteral("Outra"));
    }

    // O rótulo da unidade: a identificação da unidade da cota, ou o fixo do tipo de nota
    void rotuloDaUnidade_data()
    {
        // The group decides the label: 5 shows the unit, while -1 and 0 have fixed texts of their
        // own. Two different negative numbers, -11 and -37, stand for rent, so the label cannot
        // hang on one particular number.
        QTest::addColumn<int>("grupo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("condomínio") << 5 << "Bloco B - Apto 202";
        QTest::newRow("intermediação") << -1 << "Intermediação de locação";
        QTest::newRow("administração") << 0 << "Administração de imóveis";
        QTest::newRow("aluguel -11") << -11 << "Aluguel de imóvel";
        QTest::newRow("aluguel -37") << -37 << "Aluguel de imóvel";
    }
    void rotuloDaUnidade()
    {
        QFETCH(int, grupo);
        QFETCH(QString, esperado);
        BancoTeste b;
        QVERIFY(b.ok());
        // The same unit text is stored for every row, so the rows with a fixed label also prove
        // that the label wins over a unit that is filled in.
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), grupo, QStringLiteral("Bloco B - Apto 202"));
        QVERIFY(id > 0);
        QCOMPARE(lida(id).unidade, esperado);
    }

    void naoEncontrada()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // One note is stored first so that the table is not empty. The ids tried next are zero, a
        // negative one and one far above the single row inserted.
        QVERIFY(NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5) > 0);
        for (int id : {0, -3, 999}) {
            Danfse::Nota n;
            // A value left over from an earlier use must be gone after a failed read; otherwise a
            // reused note object would show the old number beside the error.
            n.numero = QStringLiteral("velho");
            QString erro;
            QVERIFY(!Danfse::ler(id, &n, &erro));
            QCOMPARE(erro, QStringLiteral("Nota não encontrada."));
            QVERIFY(n.numero.isEmpty());
        }
    }

    // Cada jeito de a NFS-e guardada não abrir, com o seu motivo
    void guardadaEstragada_data()
    {
        // The rows go one step further each time along the reading path: base64, gzip, inflated
        // size, XML syntax, and then the expected elements. A row must get through the steps
        // before its own, or it would end with another row's message.
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QString>("motivo");
        const QString prefixo = QStringLiteral("Não foi possível ler a NFS-e guardada desta nota:\n");
        const QByteArray bom = NfseDeTeste::xml(NfseDeTeste::Valores());
        const QByteArray gz = OndrelNfse::gzip(bom);
        QTest::newRow("não é base64") << "isto não é base64 @@" << prefixo + "O texto guardado não é base64.";
        // Valid base64 around XML that was never compressed, so decoding works and the gzip check
        // is the one that refuses it.
        QTest::newRow("não é gzip") << QString::fromLatin1(bom.toBase64()) << prefixo + "O conteúdo não está compactado em gzip.";
        // The gzip bytes are cut before the base64 encoding. The text still decodes and starts
        // like gzip, but the compressed data ends too soon.
        QTest::newRow("gzip cortado") << QString::fromLatin1(gz.left(gz.size() / 2).toBase64())
                                      << prefixo + "O gzip está incompleto ou corrompido.";
        // 4 × 1024 × 1024 + 1 = 4,194,305 spaces, one byte over the limit. They compress to very
        // little, so the limit has to be applied to the inflated size and not to the stored text.
        QTest::newRow("grande demais") << NfseDeTeste::guardada(QByteArray(4 * 1024 * 1024 + 1, ' '))
                                       << prefixo + "Descompactada, ela passa de 4 MiB.";
        QTest::newRow("não é XML") << NfseDeTeste::guardada("isto <não> é XML")
                                   << prefixo + "O XML está malformado (linha 1).";
        // The %1 stays in the expected text on purpose: the line number depends on where the
        // halved XML ends, and the test body compares only what comes before the mark.
        QTest::newRow("XML cortado") << NfseDeTeste::guardada(bom.left(bom.size() / 2))
                                     << prefixo + "O XML está malformado (linha %1).";
        QTest::newRow("gzip de nada") << NfseDeTeste::guardada("  \n") << prefixo + "O XML está vazio.";
        QTest::newRow("uma DPS, não a NFS-e")
            << NfseDeTeste::guardada("<DPS xmlns=\"http://www.sped.fazenda.gov.br/nfse\"><infDPS/></DPS>")
            << prefixo + "O XML não é uma NFS-e.";
        QTest::newRow("NFSe sem infNFSe") << NfseDeTeste::guardada("<NFSe versao=\"1.01\"><outra/></NFSe>")
                                          << prefixo + "O XML não é uma NFS-e.";
        // Well-formed XML with 100,000 nested elements. The read has to come back with an ordinary
        // error; code that called itself once per level could run out of stack here.
        QTest::newRow("aninhado sem fim")
            << NfseDeTeste::guardada("<NFSe><infNFSe>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)
                                     + "</infNFSe></NFSe>")
            << prefixo + "O XML não é uma NFS-e.";
        // The entity b would expand to 8 × 8 = 64 characters, which is tiny. The refusal is
        // therefore expected for the declaration itself, whatever size the expansion has.
        QTest::newRow("com entidades") << NfseDeTeste::guardada("<?xml version=\"1.0\"?><!DOCTYPE NFSe [<!ENTITY a \"aaaaaaaa\">"
                                                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><NFSe><infNFSe>"
                                                                "<nNFSe>&b;</nNFSe></infNFSe></NFSe>")
                                       << prefixo + "O XML traz uma declaração de tipo (DTD), que uma NFS-e não tem.";
    }
    void guardadaEstragada()
    {
        QFETCH(QString, guardada);
        QFETCH(QString, motivo);
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        QVERIFY(id > 0);
        // The note goes in whole and only then is its stored text replaced, so the rest of the row
        // stays good and the error can come only from this column.
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET nfse_xml_gz_b64 = ? WHERE id = ?"), {guardada, id});
        Danfse::Nota n;
        QString erro;
        QVERIFY(!Danfse::ler(id, &n, &erro));
        // section takes the text before "%1", so for the cut XML the error must begin with
        // everything up to "(linha " and the number after it is free.
        if (motivo.contains(QLatin1String("%1"))) { // a linha onde o XML cortado acaba
            QVERIFY2(erro.startsWith(motivo.section(QLatin1String("%1"), 0, 0)), qPrintable(erro));
        } else {
            QCOMPARE(erro, motivo);
        }
        // O que veio da linha fica, para a consulta pública
        QCOMPARE(n.chaveAcesso, NfseDeTeste::chave(12));
        // The number comes from the XML, so it stays empty when the XML cannot be read, whereas
        // the access key comes from the table row.
        QVERIFY(n.numero.isEmpty());
    }

    // A nota que a Sefin confirmou pela consulta não tem o XML: a impressão ainda não existe
    void semXmlGuardado_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("motivo");
        const QString aindaNao = QStringLiteral("A impressão desta nota ainda não está disponível: a Sefin confirmou a nota, "
                                                "mas não mandou o XML dela. Tente de novo mais tarde.");
        QTest::newRow("emitida") << "emitida" << aindaNao;
        QTest::newRow("cancelada") << "cancelada" << aindaNao;
        // A pending note has no XML either, but it gets its own message. The situation must
        // therefore be looked at before the empty column, or the user would be told to try again
        // later for a note that was never issued.
        QTest::newRow("pendente") << "pendente" << "Esta nota não foi emitida (situação: pendente); não há o que imprimir.";
    }
    void semXmlGuardado()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, motivo);
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5, QStringLiteral("Apto 101"), situacao);
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET nfse_xml_gz_b64 = '' WHERE id = ?"), {id});
        Danfse::Nota n;
        QString erro;
        QVERIFY(!Danfse::ler(id, &n, &erro));
        QCOMPARE(erro, motivo);
        // The cancelled mark is set even though ler returns false: it is taken from the row and
        // does not wait for the XML.
        QCOMPARE(n.cancelada, situacao == QLatin1String("cancelada"));
    }

    // Os controles dos textos da NFS-e somem; tabulação e quebra viram espaço, e a discriminação guarda as linhas
    void controlesSomem()
    {
        NfseDeTeste::Valores v;
        // The tab becomes a space, while U+0085 and U+007F vanish without leaving one.
        // "Residencial" and "Sol" stay apart only because a real space follows the control
        // character.
        v.prestadorNome = QStringLiteral("Condomínio\tResidencial\u0085 Sol\u007f");
        v.tomadorNome = QStringLiteral("Maria\u009f Souza\nLima");
        v.imovelComplemento = QStringLiteral("Apto\u0080 101");
        // In the description each \r\n becomes a single \n and U+0090 vanishes. The tab after the
        // second break becomes a space, which is why the last line is expected to begin with one.
        v.descricao = QStringLiteral("Cota de março\r\nApto 101\u0090\r\n\tFundo de reserva");
        v.cobrancas = {{QStringLiteral("99"), 10, QStringLiteral("Taxa\u0086 extra")}};
        Danfse::Nota n;
        // Set before the read, because this test calls the XML reader directly with no database
        // and then checks that a field belonging to the row is left alone.
        n.competencia = QStringLiteral("2026-03");
        QString erro;
        QVERIFY2(Danfse::lerXmlNfse(NfseDeTeste::xml(v), &n, &erro), qPrintable(erro));
        QCOMPARE(n.emitente, QStringLiteral("Condomínio Residencial Sol"));
        QCOMPARE(n.tomador, QStringLiteral("Maria Souza Lima"));
        QCOMPARE(n.enderecoImovel, QStringLiteral("Rua das Acácias - 100 - Apto 101 - Centro - 01001000"));
        QCOMPARE(n.descricao, QStringLiteral("Cota de março\nApto 101\n Fundo de reserva"));
        // value(0) gives an empty charge if the list is empty, so a failed read shows up as a
        // wrong text and not as an out-of-range access.
        QCOMPARE(n.cobrancas.value(0).texto, QStringLiteral("Taxa extra"));
        // lerXmlNfse não mexe nos campos da nota gravada
        QCOMPARE(n.competencia, QStringLiteral("2026-03"));
    }

    // Os nomes dos tipos de cobrança da cota: só "01" a "05" têm nome; o resto é "Outra"
    void nomeDoTipoCobranca_data()
    {
        // The code is matched as text and not as a number: "1" is not "01" and gets "Outra", as do
        // the empty code and the unknown "06" and "00".
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("01") << "01" << "Cota ordinária";
        QTest::newRow("02") << "02" << "Despesa privativa";
        QTest::newRow("03") << "03" << "Fundo de obras";
        QTest::newRow("04") << "04" << "Impostos e taxas";
        QTest::newRow("05") << "05" << "Fundo de reserva";
        QTest::newRow("99") << "99" << "Outra";
        QTest::newRow("06") << "06" << "Outra";
        QTest::newRow("00") << "00" << "Outra";
        QTest::newRow("sem zero") << "1" << "Outra";
        QTest::newRow("vazio") << "" << "Outra";
    }
    void nomeDoTipoCobranca()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QCOMPARE(Nfse::nomeDoTipoCobranca(codigo), nome);
    }

    void nomeArquivo_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("nDps");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("esperado");
        // The name is built from the number, the test mark, the unit and the month written out,
        // and 2026-03 becomes março-2026.
        QTest::newRow("completo") << "12" << "7" << true << "Apto 101" << "2026-03" << "NFS-e 12 (teste) - Apto 101 - março-2026.pdf";
        QTest::newRow("produção") << "12" << "7" << false << "Apto 101" << "2026-12" << "NFS-e 12 - Apto 101 - dezembro-2026.pdf";
        // With no NFS-e number the DPS number takes its place, so the name still tells one note
        // from another.
        QTest::newRow("sem número: a DPS") << "" << "7" << false << "Loja 2" << "2026-01" << "NFS-e 7 - Loja 2 - janeiro-2026.pdf";
        // An empty unit takes its separator with it; the name has one " - " and not two in a row.
        QTest::newRow("sem unidade") << "40" << "9" << false << "" << "2025-02" << "NFS-e 40 - fevereiro-2025.pdf";
        // A month outside 01 to 12 is left as it was stored, and so is one written with a single
        // digit in the next row; neither is guessed at nor makes the name fail.
        QTest::newRow("mês inválido") << "40" << "9" << false << "Apto 1" << "2026-13" << "NFS-e 40 - Apto 1 - 2026-13.pdf";
        QTest::newRow("mês sem zero") << "40" << "9" << false << "Apto 1" << "2026-3" << "NFS-e 40 - Apto 1 - 2026-3.pdf";
        // Characters that file systems refuse are dropped, not replaced: 1/2 becomes 12 and A/101:
        // becomes A101. The space before the removed <*?|\> remains, hence the two spaces before
        // the last hyphen.
        QTest::newRow("proibidos") << "1/2" << "9" << true << "Bl. A/101: \"fundos\" <*?|\\>" << "2026-05"
                                   << "NFS-e 12 (teste) - Bl. A101 fundos  - maio-2026.pdf";
    }
    void nomeArquivo()
    {
        QFETCH(QString, numero);
        QFETCH(QString, nDps);
        QFETCH(bool, teste);
        QFETCH(QString, unidade);
        QFETCH(QString, competencia);
        QFETCH(QString, esperado);
        Danfse::Nota n;
        n.numero = numero;
        n.nDps = nDps;
        n.teste = teste;
        n.unidade = unidade;
        n.competencia = competencia;
        QCOMPARE(Danfse::nomeArquivo(n), esperado);
    }

    // Os textos do PDF, uma página só, o autor e o QR Code da consulta pública
    void textosEQrCodeDoPdf()
    {
        QVERIFY2(tem("pdftotext") && tem("pdfinfo"), "falta o pdftotext ou o pdfinfo (a suíte instala pelo ferramentas/testar.sh)");
        BancoTeste b;
        QVERIFY(b.ok());
        const int id = NfseDeTeste::inserirNota(NfseDeTeste::Valores(), 5);
        const Danfse::Nota n = lida(id);
        const QByteArray bytes = Danfse::pdf(n);
        QVERIFY(bytes.startsWith("%PDF-"));
        QTemporaryDir pasta;
        const QString caminho = gravar(pasta, bytes);
        // -layout keeps the columns in place, so a label and its value stay on one line, and the
        // final "-" sends the text to standard output, where rodar picks it up.
        const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
        for (const QString &e : {QStringLiteral("DANFSe"), QStringLiteral("12"), NfseDeTeste::chave(12), QStringLiteral("Maria Souza"),
                                 QStringLiteral("529.982.247-25"), QStringLiteral("Condomínio Residencial Sol"),
                                 QStringLiteral("11.222.333/0001-81"), QStringLiteral("São Paulo"), QStringLiteral("R$ 1.234,56"),
                                 QStringLiteral("R$ 1.122,33"), QStringLiteral("R$ 112,23"), QStringLiteral("Cota ordinária"),
                                 QStringLiteral("Fundo de reserva"), QStringLiteral("02/04/2026 09:41"), QStringLiteral("01/03/2026"),
                                 QStringLiteral("Rua das Acácias - 100 - Apto 101 - Centro - 01001000"), QStringLiteral("Apto 101")})
            QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral("\nno texto:\n") + texto));
        // MultilineOption lets ^ and $ match at each line of the pdfinfo output; without it the
        // pattern would have to match the whole text. Anchoring the end also keeps 1 from matching
        // 10.
        const QString info = rodar(QStringLiteral("pdfinfo"), {caminho});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Creator:\\s+Tarvelo de teste$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("A4")), qPrintable(info));

        QVERIFY2(tem("pdftoppm") && tem("zbarimg"), "falta o pdftoppm ou o zbarimg (a suíte instala pelo ferramentas/testar.sh)");
        // pdftoppm takes "pagina" as a prefix and adds the page number and extension itself, so
        // the image has to be found by pattern. Exactly one image also confirms the single page.
        rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), caminho,
                                           pasta.filePath(QStringLiteral("pagina"))});
        const QStringList paginas = QDir(pasta.path()).entryList({QStringLiteral("pagina*.png")});
        QCOMPARE(paginas.size(), 1);
        // --raw leaves out the symbol type that zbarimg would put before the content, and -q
        // silences its summary; trimmed removes the final line break so that the address can be
        // compared exactly.
        const QString lido = rodar(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                                pasta.filePath(paginas.first())})
                                 .trimmed();
        QCOMPARE(lido, OndrelNfse::urlConsultaPublica(NfseDeTeste::chave(12)));
        // The address is also compared with a written-out text, because the check above would
        // still pass if the function and the QR Code changed together.
        QCOMPARE(lido, QStringLiteral("https://127.0.0.1:9/ConsultaPublica/?tpc=1&chave=") + NfseDeTeste::chave(12));
    }

    // Vinte cobranças e uma discriminação comprida ainda cabem numa página
    void vinteCobrancasNumaPagina()
    {
        QVERIFY2(tem("pdftotext") && tem("pdfinfo"), "falta o pdftotext ou o pdfinfo (a suíte instala pelo ferramentas/testar.sh)");
        BancoTeste b;
        QVERIFY(b.ok());
        const NfseDeTeste::Valores v = vinteCobrancas();
        const Danfse::Nota n = lida(NfseDeTeste::inserirNota(v, 5));
        // Confirms that the twenty charges survived the reading; otherwise the single page below
        // would prove nothing.
        QCOMPARE(n.cobrancas.size(), 20);
        QTemporaryDir pasta;
        const QString caminho = gravar(pasta, Danfse::pdf(n));
        const QString info = rodar(QStringLiteral("pdfinfo"), {caminho});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
        // 17 is the highest index that gives a type "99" charge, so this text comes from near the
        // end of the table, and the next check takes the very last row. Together they show that
        // the table was not cut short to fit the page.
        QVERIFY2(texto.contains(QStringLiteral("Multa de barulho 17")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("R$ 110,23")), qPrintable(texto)); // a última: 50 + 19 × 3,17
    }

    // As marcas: de teste (pelo ambiente gravado ou pelo da NFS-e) e de cancelada
    void marcas_data()
    {
        // A note is a test one if the row or the XML says so. In the last row the table has "1"
        // and the XML has "2", and the mark is still expected.
        QTest::addColumn<QString>("ambienteLinha");
        QTest::addColumn<QString>("ambienteNfse");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<bool>("cancelada");
        QTest::newRow("produção emitida") << "1" << "1" << "emitida" << false << false;
        QTest::newRow("teste emitida") << "2" << "2" << "emitida" << true << false;
        QTest::newRow("produção cancelada") << "1" << "1" << "cancelada" << false << true;
        QTest::newRow("teste cancelada") << "2" << "2" << "cancelada" << true << true;
        QTest::newRow("linha de produção, NFS-e de teste") << "1" << "2" << "emitida" << true << false;
    }
    void marcas()
    {
        QVERIFY2(tem("pdftotext"), "falta o pdftotext (a suíte instala pelo ferramentas/testar.sh)");
        QFETCH(QString, ambienteLinha);
        QFETCH(QString, ambienteNfse);
        QFETCH(QString, situacao);
        QFETCH(bool, teste);
        QFETCH(bool, cancelada);
        BancoTeste b;
        QVERIFY(b.ok());
        NfseDeTeste::Valores v;
        v.ambiente = ambienteNfse;
        const int id = NfseDeTeste::inserirNota(v, 5, QStringLiteral("Apto 101"), situacao);
        // inserirNota received the XML's environment through the values, so the column is changed
        // afterwards; this is how the row and the XML can disagree.
        BancoTeste::exec(QStringLiteral("UPDATE nfse_notas SET ambiente = ? WHERE id = ?"), {ambienteLinha, id});
        const Danfse::Nota n = lida(id);
        QCOMPARE(n.teste, teste);
        QCOMPARE(n.cancelada, cancelada);
        QTemporaryDir pasta;
        const QString texto = rodar(QStringLiteral("pdftotext"), {gravar(pasta, Danfse::pdf(n)), QStringLiteral("-")});
        // Comparing contains with the expected flag checks both directions: the mark must be there
        // when due and absent when not. The value is looked for as well, since the marks must not
        // take the note's own text away.
        QCOMPARE(texto.contains(QStringLiteral("SEM VALOR FISCAL - AMBIENTE DE TESTE")), teste);
        QCOMPARE(texto.contains(QStringLiteral("NFS-e CANCELADA")), cancelada);
        QVERIFY2(texto.contains(QStringLiteral("R$ 1.234,56")), qPrintable(texto));
    }
};

// Supplies the main function that runs the slots. The class has Q_OBJECT and lives in a .cpp, so
// the .moc file with its meta-object code has to be included after the class.
QTEST_MAIN(TstDanfse)
#include "tst_danfse.moc"
