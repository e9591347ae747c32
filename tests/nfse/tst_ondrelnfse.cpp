/*
 * Checks the text, number, gzip, date, address and document-number helpers for the NFS-e through
 * their public functions. Most checks come in pairs: a _data slot fills a table, and Qt Test runs
 * the slot of the same name once per row, so a new case is normally one new row. The gzip helpers
 * are compared with the command-line gzip in both directions, so that program must be installed.
 * Checks that depend on the time zone or on configured addresses change environment variables
 * through a guard object, which puts the old values back when its scope ends.
 */
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <time.h>

namespace {

// Descomprime com o gzip de linha de comando: a prova de que o fluxo é gzip de verdade
QByteArray gunzipDeFora(const QByteArray &gz, bool *ok)
{
    // Feeds gz to the program's standard input and returns what it writes. A failed start gives an
    // empty array, which looks just like the valid result for an empty input, so callers must look
    // at *ok too.
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    *ok = p.waitForStarted(30000);
    if (!*ok)
        return QByteArray();
    p.write(gz);
    // Gives gzip its end of input. Without it the program would wait for more bytes and
    // waitForFinished would run into its 60 seconds.
    p.closeWriteChannel();
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Troca a variável de ambiente enquanto vive
struct Variavel
{
    // Both are read in the initialiser list, before the constructor body overwrites the variable.
    // tinha is needed because qgetenv returns an empty array both for an unset variable and for
    // one set to nothing.
    QByteArray nome, antes;
    bool tinha;
    Variavel(const char *n, const QByteArray &valor) : nome(n), antes(qgetenv(n)), tinha(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, valor);
    }
    ~Variavel()
    {
        // A variable that didn't exist is removed again instead of being left empty, so code that
        // asks whether it is set gets the same answer as before.
        if (tinha)
            qputenv(nome.constData(), antes);
        else
            qunsetenv(nome.constData());
    }
};

} // namespace

class TstOndrelNfse : public QObject
{
    Q_OBJECT

private slots:
    void textoParaNota_data();
    void textoParaNota();
    void valorTexto_data();
    void valorTexto();
    void gzipDeVerdade();
    void gunzipRecusa_data();
    void gunzipRecusa();
    void gunzipLimite();
    void abrirGZipB64_data();
    void abrirGZipB64();
    void soDigitos_data();
    void soDigitos();
    void datas();
    void dhEmiAgoraNoFuso_data();
    void dhEmiAgoraNoFuso();
    void textos();
    void enderecos();
    void cnpjValido_data();
    void cnpjValido();
    void cpfValido_data();
    void cpfValido();
};

void TstOndrelNfse::textoParaNota_data()
{
    // variasLinhas says whether line breaks survive. maximo limits the length of the result and is
    // applied after the replacements.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("variasLinhas");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("travessões") << QStringLiteral("a \u2013 b \u2014 c \u2010d \u2212 e") << false << 100
                                << QStringLiteral("a - b - c -d - e");
    QTest::newRow("aspas") << QStringLiteral("\u2018um\u2019 \u201Cdois\u201D \u201Etr\u00EAs\u201F") << false << 100
                           << QStringLiteral("'um' \"dois\" \"tr\u00EAs\"");
    QTest::newRow("reticências") << QStringLiteral("e assim vai\u2026") << false << 100 << QStringLiteral("e assim vai...");
    QTest::newRow("marcador") << QStringLiteral("\u2022 água\n\u2022 luz") << true << 100 << QStringLiteral("- água\n- luz");
    QTest::newRow("espaço inseparável") << QStringLiteral("R$\u00A0100,00\u00A0\u00A0 mês") << false << 100
                                        << QStringLiteral("R$ 100,00 mês");
    // CRLF has to count as one break: handled character by character, it would leave an empty line
    // between the first two.
    QTest::newRow("CRLF e CR") << QStringLiteral("linha 1\r\nlinha 2\rlinha 3") << true << 100
                               << QStringLiteral("linha 1\nlinha 2\nlinha 3");
    // Each line is trimmed and its runs of blanks shrink to one; the empty line in the middle
    // stays, while the break at the end goes.
    QTest::newRow("várias linhas") << QStringLiteral("  Cota   de março \t\n\n   Bloco  B  \n") << true << 100
                                   << QStringLiteral("Cota de março\n\nBloco B");
    QTest::newRow("uma linha") << QStringLiteral("  Cota   de março \r\n\n   Bloco  B  \n") << false << 100
                               << QStringLiteral("Cota de março Bloco B");
    QTest::newRow("latin-1 fica") << QStringLiteral("ÁÉÍÓÚ ç ã ü ñ º ª °") << false << 100
                                  << QStringLiteral("ÁÉÍÓÚ ç ã ü ñ º ª °");
    // U+00FF is the last character let through: ó (U+00F3) stays, while the euro sign, Ł, ź and
    // the Chinese character become one "?" each.
    QTest::newRow("além de U+00FF") << QStringLiteral("5 \u20AC, \u0141\u00F3d\u017A, \u4E2D") << false << 100
                                    << QStringLiteral("5 ?, ?\u00F3d?, ?");
    // Um emoji é um caractere só (dois códigos UTF-16): um "?" só
    QTest::newRow("emoji") << QStringLiteral("ok \U0001F600!") << false << 100 << QStringLiteral("ok ?!");
    // The control character becomes a space before runs of spaces shrink, so the three blanks
    // between a and b end as one, and U+0007 still separates b from c.
    QTest::newRow("controle vira espaço") << QStringLiteral("a \u0001 b\u0007c") << false << 100 << QStringLiteral("a b c");
    QTest::newRow("controle em várias linhas") << QStringLiteral("a \u001B b\nc") << true << 100
                                               << QStringLiteral("a b\nc");
    QTest::newRow("corta") << QStringLiteral("abcdefgh") << false << 5 << QStringLiteral("abcde");
    // The cut at 4 leaves "abc " and the space is trimmed afterwards, so the result may be shorter
    // than maximo.
    QTest::newRow("corta e apara") << QStringLiteral("abc def") << false << 4 << QStringLiteral("abc");
    // The replacement comes first: the text grows to "a...b", five characters, and is then cut to
    // three. Cutting first would let the result grow past the limit.
    QTest::newRow("corta depois de trocar") << QStringLiteral("a\u2026b") << false << 3 << QStringLiteral("a..");
    QTest::newRow("corta várias linhas") << QStringLiteral("ab\ncd") << true << 3 << QStringLiteral("ab");
    QTest::newRow("zero") << QStringLiteral("abc") << false << 0 << QString();
    QTest::newRow("vazio") << QString() << true << 10 << QString();
}

void TstOndrelNfse::textoParaNota()
{
    QFETCH(QString, texto);
    QFETCH(bool, variasLinhas);
    QFETCH(int, maximo);
    QFETCH(QString, esperado);
    QCOMPARE(OndrelNfse::textoParaNota(texto, variasLinhas, maximo), esperado);
}

void TstOndrelNfse::valorTexto_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    // The double nearest to 1.005 lies slightly below it, so plain rounding of the binary value
    // would give 1.00. The expected 1.01 rounds the decimal number as written; -2.675 is the same
    // case with a sign.
    QTest::newRow("1.005") << 1.005 << QStringLiteral("1.01");
    QTest::newRow("2.5") << 2.5 << QStringLiteral("2.50");
    QTest::newRow("-0.005") << -0.005 << QStringLiteral("-0.01");
    QTest::newRow("1234.565") << 1234.565 << QStringLiteral("1234.57");
    QTest::newRow("-2.675") << -2.675 << QStringLiteral("-2.68");
    // 0.125 is exact in binary, a true tie: it goes away from zero, where rounding half to even
    // would give 0.12.
    QTest::newRow("0.125") << 0.125 << QStringLiteral("0.13");
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << QStringLiteral("0.30");
    QTest::newRow("1.004") << 1.004 << QStringLiteral("1.00");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
    QTest::newRow("zero negativo") << -0.0 << QStringLiteral("0.00");
    // A negative amount that rounds to nothing must lose its sign, like -0.0 in the row above.
    QTest::newRow("-0.004 não fica -0.00") << -0.004 << QStringLiteral("0.00");
    QTest::newRow("milhões") << 1234567.891 << QStringLiteral("1234567.89");
    // In cents this is 1e22, far above the largest 64-bit integer (about 9.2e18), so a conversion
    // through integer cents would overflow.
    QTest::newRow("grande") << 1e20 << QStringLiteral("100000000000000000000.00");
    QTest::newRow("grande negativo") << -1e20 << QStringLiteral("-100000000000000000000.00");
    // NaN and both infinities come out as 0.00, so a caller that must tell them from a real zero
    // has to test the number beforehand.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0.00");
    QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << QStringLiteral("0.00");
    QTest::newRow("-infinito") << -std::numeric_limits<double>::infinity() << QStringLiteral("0.00");
}

void TstOndrelNfse::valorTexto()
{
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(OndrelNfse::valorTexto(valor), esperado);
}

void TstOndrelNfse::gzipDeVerdade()
{
    // About 270 KB of repetitive XML, well below the 4 MiB that gunzip accepts by default, so the
    // round trip needs no limit argument.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DPS>";
    for (int i = 0; i < 5000; ++i)
        xml += "<item n=\"" + QByteArray::number(i) + "\">Cota condominial de março – ç</item>";
    xml += "</DPS>";
    for (const QByteArray &dados : {xml, QByteArray(), QByteArray("x")}) {
        const QByteArray gz = OndrelNfse::gzip(dados);
        // A gzip stream has at least a 10-byte header and an 8-byte trailer, even for empty input.
        // The check comes first because the at() calls below need those bytes to exist.
        QVERIFY(gz.size() >= 18);
        QCOMPARE(quint8(gz.at(0)), quint8(0x1f));
        QCOMPARE(quint8(gz.at(1)), quint8(0x8b));
        QCOMPARE(quint8(gz.at(2)), quint8(8));  // deflate
        QCOMPARE(quint8(gz.at(8)), quint8(2));  // XFL: compressão máxima (nível 9)
        bool ok = false;
        // An outside program has to judge the stream, because gzip and gunzip of the same code
        // could agree on a wrong format. For the empty input just the ok below can reveal a failed
        // run.
        QCOMPARE(gunzipDeFora(gz, &ok), dados);
        QVERIFY(ok);
        // Starts with junk, so the comparison also proves that gunzip replaces the old content
        // instead of appending to it.
        QByteArray volta = "sobra";
        QVERIFY(OndrelNfse::gunzip(gz, &volta));
        QCOMPARE(volta, dados);
    }
    QVERIFY(OndrelNfse::gzip(xml).size() < xml.size() / 10);

    // O que o gzip de fora comprime, a volta abre
    QProcess p;
    // This header is written by another program, so gunzip must not depend on the exact header
    // bytes that OndrelNfse::gzip produces.
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    QVERIFY(p.waitForStarted(30000));
    p.write(xml);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QByteArray volta;
    QVERIFY(OndrelNfse::gunzip(p.readAllStandardOutput(), &volta));
    QCOMPARE(volta, xml);
}

void TstOndrelNfse::gunzipRecusa_data()
{
    QTest::addColumn<QByteArray>("entrada");
    // The rows below damage this good stream. Its last eight bytes are the trailer: four of CRC,
    // then four with the length of the original data.
    const QByteArray gz = OndrelNfse::gzip(QByteArray(20000, 'a') + "fim");
    QByteArray crcErrado = gz;
    // The sixth byte from the end lies inside the CRC. XOR with a non-zero value changes the byte
    // whatever it was, so the row can't become valid by chance.
    crcErrado[crcErrado.size() - 6] = char(crcErrado.at(crcErrado.size() - 6) ^ 0x55);
    QByteArray tamanhoErrado = gz;
    // The last byte is the top byte of the stored length (20003 here): the length now disagrees
    // with the data while the CRC still matches.
    tamanhoErrado[tamanhoErrado.size() - 1] = char(tamanhoErrado.at(tamanhoErrado.size() - 1) ^ 0x01);
    QTest::newRow("vazio") << QByteArray();
    // Cuts off just the length field; data and CRC are complete, yet the stream must count as
    // damaged.
    QTest::newRow("cortado no fim") << gz.left(gz.size() - 4);
    QTest::newRow("cortado no meio") << gz.left(gz.size() / 2);
    QTest::newRow("só o cabeçalho") << gz.left(10);
    QTest::newRow("CRC errado") << crcErrado;
    QTest::newRow("tamanho errado") << tamanhoErrado;
    QTest::newRow("texto") << QByteArray("<DPS>isto não é gzip</DPS>");
    // qCompress writes a four-byte length and then a zlib stream, with neither the gzip signature
    // nor its trailer.
    QTest::newRow("zlib sem gzip") << qCompress(QByteArray(1000, 'a'));
    QTest::newRow("gzip de outra coisa") << QByteArray::fromHex("1f8b0800000000000003ffffffff");
}

void TstOndrelNfse::gunzipRecusa()
{
    QFETCH(QByteArray, entrada);
    // After a refusal the old content must be gone, so a caller that overlooks the result doesn't
    // go on with stale or half-opened data.
    QByteArray saida = "sobra";
    QVERIFY(!OndrelNfse::gunzip(entrada, &saida));
    QVERIFY(saida.isEmpty());
}

void TstOndrelNfse::gunzipLimite()
{
    // These 5 MiB shrink to less than 64 KiB, which is why the limit has to count opened bytes:
    // the input size says little about the output size.
    const QByteArray zeros(5 * 1024 * 1024, '\0');
    const QByteArray gz = OndrelNfse::gzip(zeros);
    QVERIFY(gz.size() < 64 * 1024);
    QByteArray saida;
    QVERIFY(!OndrelNfse::gunzip(gz, &saida)); // o padrão é 4 MiB
    QVERIFY(saida.isEmpty());
    // The limit is inclusive: one byte less than the content is refused, exactly the content is
    // accepted.
    QVERIFY(!OndrelNfse::gunzip(gz, &saida, zeros.size() - 1));
    QVERIFY(OndrelNfse::gunzip(gz, &saida, zeros.size()));
    QCOMPARE(saida, zeros);
    const QString b64 = QString::fromLatin1(gz.toBase64());
    // saida still holds the 5 MiB from the successful call above, so the next check proves that a
    // failure clears it.
    QVERIFY(!OndrelNfse::abrirGZipB64(b64, &saida));
    QVERIFY(saida.isEmpty());
    QVERIFY(OndrelNfse::abrirGZipB64(b64, &saida, zeros.size()));
    QCOMPARE(saida.size(), zeros.size());
}

void TstOndrelNfse::abrirGZipB64_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("abre");
    const QByteArray xml = "<NFSe><infNFSe Id=\"NFS123\">São José – nota</infNFSe></NFSe>";
    const QByteArray b64 = OndrelNfse::gzip(xml).toBase64();
    QString quebrado;
    for (int i = 0; i < b64.size(); i += 20)
        quebrado += QString::fromLatin1(b64.mid(i, 20)) + QStringLiteral("\r\n");
    QTest::newRow("base64") << QString::fromLatin1(b64) << true;
    QTest::newRow("com quebras de linha") << quebrado << true;
    QTest::newRow("com espaços em volta") << QStringLiteral("  ") + QString::fromLatin1(b64) + QStringLiteral("\n") << true;
    QTest::newRow("vazio") << QString() << false;
    QTest::newRow("não é base64") << QStringLiteral("***não é base64***") << false;
    // The foreign character stands between complete groups of four. A decoder that skips unknown
    // characters, as QByteArray::fromBase64 does by default, would still recover the whole stream,
    // so this row demands a strict check.
    QTest::newRow("caractere estranho no meio")
        << QString::fromLatin1(b64.left(8)) + QStringLiteral("\u00E7") + QString::fromLatin1(b64.mid(8)) << false;
    QTest::newRow("base64 de texto") << QString::fromLatin1(xml.toBase64()) << false;
    // The URL alphabet has - and _ in place of + and /. The row differs from ordinary base64 only
    // while the encoded stream contains one of them, which matters when changing the content.
    QTest::newRow("base64url") << QString::fromLatin1(OndrelNfse::gzip(QByteArray(3000, '\xfb')).toBase64(
                                      QByteArray::Base64UrlEncoding)) << false;
}

void TstOndrelNfse::abrirGZipB64()
{
    QFETCH(QString, texto);
    QFETCH(bool, abre);
    QByteArray saida = "sobra";
    QCOMPARE(OndrelNfse::abrirGZipB64(texto, &saida), abre);
    // The XML compared here repeats the one in abrirGZipB64_data; change both together.
    if (abre)
        QCOMPARE(saida, QByteArray("<NFSe><infNFSe Id=\"NFS123\">São José – nota</infNFSe></NFSe>"));
    else
        QVERIFY(saida.isEmpty());
}

void TstOndrelNfse::soDigitos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("CNPJ com pontuação") << QStringLiteral("11.222.333/0001-81") << QStringLiteral("11222333000181");
    QTest::newRow("sem dígitos") << QStringLiteral("abc -./") << QString();
    QTest::newRow("vazio") << QString() << QString();
    // Decimal digits of other scripts are kept as they are, not turned into 0 to 9. Code that
    // needs plain digits has to check for itself, as the last row of cnpjValido_data expects.
    QTest::newRow("arábico-índico") << QStringLiteral("a\u0661\u0662b3") << QStringLiteral("\u0661\u06623");
    QTest::newRow("largura total") << QStringLiteral("\uFF11-\uFF12") << QStringLiteral("\uFF11\uFF12");
    QTest::newRow("devanágari") << QStringLiteral("\u0967\u0968") << QStringLiteral("\u0967\u0968");
    // Fora do plano básico (pares UTF-16): dígitos matemáticos
    QTest::newRow("fora do plano básico") << QStringLiteral("x\U0001D7D9y\U0001D7DA") << QStringLiteral("\U0001D7D9\U0001D7DA");
    // Números que não são dígitos decimais
    QTest::newRow("sobrescrito e fração") << QStringLiteral("2\u00B2\u00BD\u2167") << QStringLiteral("2");
}

void TstOndrelNfse::soDigitos()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(OndrelNfse::soDigitos(texto), esperado);
}

void TstOndrelNfse::datas()
{
    static const QRegularExpression dhEmi(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}[+-]\\d{2}:\\d{2}$"));
    const QString dh = OndrelNfse::dhEmiAgora();
    QVERIFY2(dhEmi.match(dh).hasMatch(), qPrintable(dh));
    // The pattern would accept month 99; reading the text back proves that it is a real date, and
    // the offset must be the local one.
    const QDateTime lido = QDateTime::fromString(dh, Qt::ISODate);
    QVERIFY(lido.isValid());
    QCOMPARE(lido.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());

    static const QRegularExpression agora(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QString a = OndrelNfse::agora();
    QVERIFY2(agora.match(a).hasMatch(), qPrintable(a));
    QVERIFY(QDateTime::fromString(a, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());

    QCOMPARE(OndrelNfse::dataCompetencia(QStringLiteral("2025-03")), QStringLiteral("2025-03-01"));
    QCOMPARE(OndrelNfse::dataCompetencia(QStringLiteral("2024-12")), QStringLiteral("2024-12-01"));
}

void TstOndrelNfse::dhEmiAgoraNoFuso_data()
{
    QTest::addColumn<QByteArray>("fuso");
    QTest::addColumn<QString>("sufixo");
    // Holds while the tz tables keep São Paulo at -03:00 all year; with summer time it would need
    // the treatment of Terra Nova.
    QTest::newRow("São Paulo") << QByteArray("America/Sao_Paulo") << QStringLiteral("-03:00");
    QTest::newRow("Índia (meia hora)") << QByteArray("Asia/Kolkata") << QStringLiteral("+05:30");
    // An empty sufixo tells the test to accept both seasons. A negative half hour catches a wrong
    // split: -210 minutes is -03:30, but rounding the hours down would give -04:30.
    QTest::newRow("Terra Nova (meia hora negativa)") << QByteArray("America/St_Johns") << QString();
    QTest::newRow("UTC") << QByteArray("UTC") << QStringLiteral("+00:00");
}

void TstOndrelNfse::dhEmiAgoraNoFuso()
{
    QFETCH(QByteArray, fuso);
    QFETCH(QString, sufixo);
    // For a zone it can't find, the C library quietly works in UTC, and the failure would look
    // like an error in dhEmiAgora.
    QVERIFY2(fuso == "UTC" || QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(fuso)),
             "falta a tabela de fusos horários do sistema (tzdata; ferramentas/testar.sh instala)");
    QString dh;
    int deslocamento = 0;
    {
        // tzset makes the C library read the new TZ. The expected offset is taken in the same
        // block, because afterwards the original zone applies again.
        Variavel tz("TZ", fuso);
        tzset();
        dh = OndrelNfse::dhEmiAgora();
        deslocamento = QDateTime::currentDateTime().offsetFromUtc();
    }
    // The destructor restored the variable, but the C library still has to read it; without this
    // call later tests could run in the wrong zone.
    tzset();
    if (sufixo.isEmpty()) // Terra Nova tem horário de verão: -03:30 ou -02:30
        QVERIFY2(dh.endsWith(QLatin1String("-03:30")) || dh.endsWith(QLatin1String("-02:30")), qPrintable(dh));
    else
        QVERIFY2(dh.endsWith(sufixo), qPrintable(dh));
    QCOMPARE(QDateTime::fromString(dh, Qt::ISODate).offsetFromUtc(), deslocamento);
}

void TstOndrelNfse::textos()
{
    QCOMPARE(OndrelNfse::nomeDoAmbiente(QStringLiteral("1")), QStringLiteral("Produção"));
    QCOMPARE(OndrelNfse::nomeDoAmbiente(QStringLiteral("2")), QStringLiteral("Teste (produção restrita)"));
    // An empty code reads as the test environment, so a missing setting isn't shown as production.
    QCOMPARE(OndrelNfse::nomeDoAmbiente(QString()), QStringLiteral("Teste (produção restrita)"));
    QCOMPARE(OndrelNfse::textoDoMotivo(QStringLiteral("1"), QStringLiteral("valor errado")),
             QStringLiteral("Erro na emissão: valor errado"));
    QCOMPARE(OndrelNfse::textoDoMotivo(QStringLiteral("2"), QStringLiteral("obra parada")),
             QStringLiteral("Serviço não prestado: obra parada"));
    QCOMPARE(OndrelNfse::textoDoMotivo(QStringLiteral("9"), QStringLiteral("duplicada")),
             QStringLiteral("Outros: duplicada"));
    QCOMPARE(OndrelNfse::textoDoMotivo(QString(), QStringLiteral("x")), QStringLiteral("Outros: x"));
}

void TstOndrelNfse::enderecos()
{
    const QString chave = QStringLiteral("42054072211222333000181000000000001025030123456789");
    {
        // Blanks and slashes at the ends are trimmed, even a double slash, so that joining a path
        // gives a single one; the inner path /api stays.
        Variavel portal("ONDREL_NFSE_PORTAL", "https://portal.exemplo//");
        Variavel producao("ONDREL_NFSE_PRODUCAO", " https://producao.exemplo/api/ ");
        Variavel teste("ONDREL_NFSE_TESTE", "https://teste.exemplo");
        QCOMPARE(OndrelNfse::urlConsultaPublica(chave),
                 QStringLiteral("https://portal.exemplo/ConsultaPublica/?tpc=1&chave=") + chave);
        QCOMPARE(OndrelNfse::urlBase(QStringLiteral("1")), QStringLiteral("https://producao.exemplo/api"));
        QCOMPARE(OndrelNfse::urlBase(QStringLiteral("2")), QStringLiteral("https://teste.exemplo"));
    }
    {
        // Set but empty counts as not configured, and the built-in addresses return. Setting the
        // variables here also keeps values of the machine running the test out of the comparison.
        Variavel portal("ONDREL_NFSE_PORTAL", "");
        Variavel producao("ONDREL_NFSE_PRODUCAO", "");
        Variavel teste("ONDREL_NFSE_TESTE", "");
        QCOMPARE(OndrelNfse::urlConsultaPublica(chave),
                 QStringLiteral("https://www.nfse.gov.br/ConsultaPublica/?tpc=1&chave=") + chave);
        QCOMPARE(OndrelNfse::urlBase(QStringLiteral("1")), QStringLiteral("https://sefin.nfse.gov.br/SefinNacional"));
        QCOMPARE(OndrelNfse::urlBase(QStringLiteral("2")),
                 QStringLiteral("https://sefin.producaorestrita.nfse.gov.br/SefinNacional"));
    }
}

void TstOndrelNfse::cnpjValido_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    // By the public modulo-11 rule, the first twelve digits with weights 5,4,3,2,9,8,7,6,5,4,3,2
    // add up to 102, remainder 3, so the first check digit is 11 - 3 = 8. With it the second sum
    // is 120, remainder 10, which gives 1.
    QTest::newRow("válido") << QStringLiteral("11222333000181") << true;
    QTest::newRow("válido 2") << QStringLiteral("11444777000161") << true;
    QTest::newRow("com pontuação") << QStringLiteral("11.222.333/0001-81") << true;
    QTest::newRow("primeiro verificador errado") << QStringLiteral("11222333000191") << false;
    QTest::newRow("segundo verificador errado") << QStringLiteral("11222333000182") << false;
    // Zeros satisfy the arithmetic (sum 0, check digits 0), so equal digits need a rule of their
    // own.
    QTest::newRow("todos iguais") << QStringLiteral("00000000000000") << false;
    QTest::newRow("todos iguais (1)") << QStringLiteral("11111111111111") << false;
    QTest::newRow("curto") << QStringLiteral("1122233300018") << false;
    QTest::newRow("longo") << QStringLiteral("112223330001811") << false;
    QTest::newRow("vazio") << QString() << false;
    QTest::newRow("um CPF") << QStringLiteral("52998224725") << false;
    // Read as plain digits this would be the valid number of the first row; it must fail all the
    // same.
    QTest::newRow("dígitos de largura total") << QStringLiteral("\uFF11\uFF11222333000181") << false;
}

void TstOndrelNfse::cnpjValido()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(NfseCore::cnpjValido(texto), valido);
}

void TstOndrelNfse::cpfValido_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::newRow("válido") << QStringLiteral("52998224725") << true;
    QTest::newRow("válido 2") << QStringLiteral("39053344705") << true;
    // 1x10 + 1x2 = 12 leaves remainder 1, and 11 - 1 = 10 doesn't fit in one digit, so the check
    // digit is 0. The second sum, 11 + 3 = 14, leaves 3 and gives 8.
    QTest::newRow("verificador 0") << QStringLiteral("10000000108") << true;
    QTest::newRow("com pontuação") << QStringLiteral("529.982.247-25") << true;
    QTest::newRow("primeiro verificador errado") << QStringLiteral("52998224735") << false;
    QTest::newRow("segundo verificador errado") << QStringLiteral("52998224724") << false;
    // Equal ones pass the sums of a CPF: 54 and 65 both leave remainder 10, which gives check
    // digits 1 and 1.
    QTest::newRow("todos iguais") << QStringLiteral("11111111111") << false;
    QTest::newRow("zeros") << QStringLiteral("00000000000") << false;
    QTest::newRow("curto") << QStringLiteral("5299822472") << false;
    QTest::newRow("longo") << QStringLiteral("529982247250") << false;
    QTest::newRow("vazio") << QString() << false;
    QTest::newRow("um CNPJ") << QStringLiteral("11222333000181") << false;
}

void TstOndrelNfse::cpfValido()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(NfseCore::cpfValido(texto), valido);
}

QTEST_GUILESS_MAIN(TstOndrelNfse)
#include "tst_ondrelnfse.moc"
