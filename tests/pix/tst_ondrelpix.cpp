/*
 * Exercises OndrelPix from key clean-up through the copy-and-paste payment text to the QR image.
 * Slots ending in _data fill tables whose rows Qt Test feeds to the slot of the same base name,
 * matched by column name. Payment texts are checked either whole, against the sample constant, or
 * split back into fields by the small parser at the top, so a wrong length shows up as a parse
 * failure. The same sample is the expected text of one test and the input of two QR tests. No
 * state passes between tests, so each can run alone.
 */
#include "comum/pix/OndrelPix.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// O exemplo do BR Code estático: CNPJ alfanumérico, nome e cidade com acento, R$ 1.234,56
const char *const exemplo = "00020126360014br.gov.bcb.pix011412ABC34501DE3552040000530398654071234.565802BR5924Imobiliaria "
                            "Exemplo Ltda6009Sao Paulo62140510C10M2026016304B637";

// The declared length is not kept: the parser has already checked it against the text, so the size
// of the value stands for it.
struct Campo
{
    QString id;
    QString valor;
};

// Lê os campos identificador + tamanho (2 dígitos) + valor; falha o teste quando um tamanho não bate
QList<Campo> campos(const QString &texto, bool *ok)
{
    // On a malformed text the caller gets the fields read so far with ok still false, so ok must
    // be checked before the list is used. An empty text counts as well formed: empty list, ok
    // true.
    QList<Campo> lidos;
    *ok = false;
    qsizetype i = 0;
    while (i < texto.size()) {
        // Id and length take four characters. With three or fewer left, the text ends in the
        // middle of a header.
        if (i + 4 > texto.size())
            return lidos;
        bool n = false;
        const int tamanho = texto.mid(i + 2, 2).toInt(&n);
        // The bound is checked before the value is cut because mid() would silently return a
        // shorter string, hiding a wrong length.
        if (!n || i + 4 + tamanho > texto.size())
            return lidos;
        lidos.append({texto.mid(i, 2), texto.mid(i + 4, tamanho)});
        // For "5802BR" at i = 0 the length is 2, the value is "BR" and i moves to 6, where the
        // next id starts.
        i += 4 + tamanho;
    }
    *ok = true;
    return lidos;
}

// A missing field gives a visible marker instead of an empty string, so it can't be confused with
// a field of length zero. The table rows use the same marker for an omitted amount. With a
// repeated id the first one wins.
QString valorDe(const QList<Campo> &lidos, const QString &id)
{
    for (const Campo &c : lidos)
        if (c.id == id)
            return c.valor;
    return QStringLiteral("(ausente)");
}

// Order and repeats are kept, so comparing this list also catches fields that are swapped or
// duplicated.
QStringList ids(const QList<Campo> &lidos)
{
    QStringList l;
    for (const Campo &c : lidos)
        l << c.id;
    return l;
}

} // namespace

// Tipos e normalização das chaves PIX.
class TstOndrelPix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tipos();
    void normalizar_data();
    void normalizar();
    void erroFicaIntocadoNoSucesso();
    void txid_data();
    void txid();
    void crcDeConferencia();
    void exemploExato();
    void campos_data();
    void campos();
    void chaveMaisLongaCabeNoCampo26();
    void crcSempreComQuatroDigitos();
    void qrCodeDesenho();
    void qrCodeLidoPeloZbar();
    void qrCodeTextoGrandeDemais();
};

void TstOndrelPix::tipos()
{
    QCOMPARE(OndrelPix::nomeDoTipo(OndrelPix::Aleatoria), QString("Chave aleatória"));
    QCOMPARE(OndrelPix::nomeDoTipo(OndrelPix::Email), QString("E-mail"));
    // Values outside the enum are treated differently: the display name comes back empty, while
    // the code below falls back to "cpf".
    QVERIFY(OndrelPix::nomeDoTipo(static_cast<OndrelPix::TipoChave>(7)).isEmpty());
    QCOMPARE(OndrelPix::codigoDoTipo(OndrelPix::Celular), QString("celular"));
    QCOMPARE(OndrelPix::codigoDoTipo(static_cast<OndrelPix::TipoChave>(-1)), QString("cpf"));
    QCOMPARE(OndrelPix::tipoDoCodigo("aleatoria"), OndrelPix::Aleatoria);
    QCOMPARE(OndrelPix::tipoDoCodigo("email"), OndrelPix::Email);
    // The match is case sensitive: uppercase "CNPJ" is not recognised and falls back to Cpf, as
    // the empty code does.
    QCOMPARE(OndrelPix::tipoDoCodigo("CNPJ"), OndrelPix::Cpf);
    QCOMPARE(OndrelPix::tipoDoCodigo(""), OndrelPix::Cpf);
    // The numbers are pinned because the rows of normalizar_data give the type as a plain integer
    // from 0 to 4.
    QCOMPARE(int(OndrelPix::Cpf), 0);
    QCOMPARE(int(OndrelPix::Aleatoria), 4);
}

void TstOndrelPix::normalizar_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QString>("erro");
    // Messages are compared whole, so any change of wording in OndrelPix has to be repeated here.
    const QString cpf("CPF inválido. Confira os 11 números.");
    const QString cnpj("CNPJ inválido. Confira os 14 caracteres.");
    const QString cel("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000).");
    const QString mail("E-mail inválido.");
    QTest::newRow("cpf pontuado") << 0 << " 529.982.247-25 " << "52998224725" << "";
    // Eleven equal digits satisfy the CPF check-digit sum (for all ones both digits come out as
    // 1), so this needs a rejection of its own. The all-zero CNPJ below is the same case.
    QTest::newRow("cpf iguais") << 0 << "11111111111" << "" << cpf;
    QTest::newRow("cpf 10 dígitos") << 0 << "5299822472" << "" << cpf;
    QTest::newRow("cnpj minúsculo") << 1 << "12.abc.345/01de-35" << "12ABC34501DE35" << "";
    QTest::newRow("cnpj numérico") << 1 << "11.222.333/0001-81" << "11222333000181" << "";
    // Letters are accepted in the first twelve positions, but the last two are check digits and
    // must be numeric.
    QTest::newRow("cnpj letras no fim") << 1 << "12ABC34501DEAB" << "" << cnpj;
    QTest::newRow("cnpj iguais") << 1 << "00000000000000" << "" << cnpj;
    QTest::newRow("celular com 55") << 2 << "55 (49) 99999-0000" << "+5549999990000" << "";
    QTest::newRow("celular sem 55") << 2 << "49999990000" << "+5549999990000" << "";
    QTest::newRow("fixo de 10") << 2 << "4933334444" << "" << cel;
    // Dropping the leading 55 would leave ten digits, one short of DDD plus a nine-digit mobile
    // number.
    QTest::newRow("12 começando com 55") << 2 << "559999990000" << "" << cel;
    // The length is right, but the digit after DDD 49 is 8 instead of 9.
    QTest::newRow("11 sem o 9") << 2 << "49899990000" << "" << cel;
    QTest::newRow("email minúsculo") << 3 << "ANA@IMOB.COM" << "ana@imob.com" << "";
    // "@imob.com" has 9 characters, so 68 + 9 = 77 is the longest accepted e-mail and the next
    // row, with 78, is the first refused.
    QTest::newRow("email de 77") << 3 << QString(68, 'a') + "@imob.com" << QString(68, 'a') + "@imob.com" << "";
    QTest::newRow("email de 78") << 3 << QString(69, 'a') + "@imob.com" << "" << mail;
    QTest::newRow("email sem arroba") << 3 << "ana.imob.com" << "" << mail;
    QTest::newRow("aleatória maiúscula") << 4 << "123E4567-E89B-12D3-A456-426614174000"
                                         << "123e4567-e89b-12d3-a456-426614174000" << "";
    QTest::newRow("tipo desconhecido") << 9 << "x" << "" << "Tipo de chave desconhecido.";
}

void TstOndrelPix::normalizar()
{
    QFETCH(int, tipo);
    QFETCH(QString, chave);
    QFETCH(QString, esperado);
    QFETCH(QString, erro);
    QString lido;
    QCOMPARE(OndrelPix::normalizarChave(static_cast<OndrelPix::TipoChave>(tipo), chave, &lido), esperado);
    QCOMPARE(lido, erro);
    // The error pointer is optional, and leaving it out must not change the result.
    QCOMPARE(OndrelPix::normalizarChave(static_cast<OndrelPix::TipoChave>(tipo), chave), esperado);
}

void TstOndrelPix::erroFicaIntocadoNoSucesso()
{
    // Starts with text in it because the table test starts from an empty string, where "left
    // alone" and "cleared" would look the same.
    QString erro = "de antes";
    QCOMPARE(OndrelPix::normalizarChave(OndrelPix::Cpf, "52998224725", &erro), QString("52998224725"));
    QCOMPARE(erro, QString("de antes"));
}

void TstOndrelPix::txid_data()
{
    QTest::addColumn<QString>("referencia");
    QTest::addColumn<QString>("competencia");
    QTest::addColumn<QString>("esperado");
    // Reference without symbols, then M, then the month without its hyphen: C10 + M + 202601.
    QTest::newRow("contrato") << "C-10" << "2026-01" << "C10M202601";
    QTest::newRow("cota") << "U-7" << "2025-12" << "U7M202512";
    // Accented letters are dropped here, not reduced to their base letter as happens with the
    // receiver's name and city.
    QTest::newRow("acentos e símbolos caem") << "Ç-ã/9" << "2026-01" << "9M202601";
    // C plus 25 digits is already 26 characters, so the cut removes the last digit and nothing of
    // the month remains.
    QTest::newRow("corta em 25") << "C-1234567890123456789012345" << "2026-01" << "C123456789012345678901234";
}

void TstOndrelPix::txid()
{
    QFETCH(QString, referencia);
    QFETCH(QString, competencia);
    QFETCH(QString, esperado);
    QCOMPARE(OndrelPix::txid(referencia, competencia), esperado);
}

void TstOndrelPix::crcDeConferencia()
{
    // 0x29B1 is the well-known check value of CRC-16/CCITT-FALSE for "123456789". Empty input
    // gives back the starting value, 0xFFFF.
    QCOMPARE(OndrelPix::crc16("123456789"), quint16(0x29B1));
    QCOMPARE(OndrelPix::crc16(QByteArray()), quint16(0xFFFF));
}

void TstOndrelPix::exemploExato()
{
    const QString chave = OndrelPix::normalizarChave(OndrelPix::Cnpj, "12.abc.345/01de-35");
    const QString p = OndrelPix::montarCopiaECola(chave, QString::fromUtf8("Imobiliária Exemplo Ltda"),
                                                  QString::fromUtf8("São Paulo"), 123456,
                                                  OndrelPix::txid("C-10", "2026-01"));
    // Compares every byte, including what the field tests look at separately: accents reduced to
    // ASCII, and 123456 cents written as "1234.56" with length 07.
    QCOMPARE(p, QString::fromLatin1(exemplo));
    // O CRC cobre tudo até o "6304", inclusive
    QCOMPARE(OndrelPix::crc16(p.left(p.size() - 4).toUtf8()), quint16(0xB637));
}

void TstOndrelPix::campos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cidade");
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("tx");
    QTest::addColumn<QString>("nome59");
    QTest::addColumn<QString>("cidade60");
    QTest::addColumn<QString>("valor54");
    // Holds the whole content of field 62, which is itself id + length + value: "0510C10M202601"
    // is subfield 05, length 10, then the txid.
    QTest::addColumn<QString>("campo62");
    QTest::newRow("um centavo") << "Ana" << "Lages" << qint64(1) << "C10M202601" << "Ana" << "Lages" << "0.01"
                                << "0510C10M202601";
    QTest::newRow("cinco centavos") << "Ana" << "Lages" << qint64(5) << "X" << "Ana" << "Lages" << "0.05" << "0501X";
    QTest::newRow("reais redondos") << "Ana" << "Lages" << qint64(100000) << "X" << "Ana" << "Lages" << "1000.00"
                                    << "0501X";
    // Zero and negative amounts leave field 54 out altogether instead of writing "0.00".
    QTest::newRow("zero sem campo 54") << "Ana" << "Lages" << qint64(0) << "X" << "Ana" << "Lages" << "(ausente)"
                                       << "0501X";
    QTest::newRow("negativo sem campo 54") << "Ana" << "Lages" << qint64(-300) << "X" << "Ana" << "Lages"
                                           << "(ausente)" << "0501X";
    // When cleaning leaves nothing, fixed words take the place of name and city, so neither field
    // is empty.
    QTest::newRow("nome só de símbolos") << "#@!*" << "" << qint64(10) << "X" << "RECEBEDOR" << "BRASIL" << "0.10"
                                         << "0501X";
    QTest::newRow("nome de 30 cortado em 25") << "Administradora Predial Sul SAS" << "Lages" << qint64(10) << "X"
                                              << "Administradora Predial Su" << "Lages" << "0.10" << "0501X";
    // The cut at 25 would end in a space, which is trimmed afterwards, leaving 24 characters.
    QTest::newRow("espaço na posição 25") << "ABCDEFGHIJKLMNOPQRSTUVWX YZ" << "Lages" << qint64(10) << "X"
                                          << "ABCDEFGHIJKLMNOPQRSTUVWX" << "Lages" << "0.10" << "0501X";
    // Symbols go before the cut: "Sao Joao dAlianca" has 17 characters and loses the last two. The
    // spaces around the removed & become one.
    QTest::newRow("acentos e cidade de 15") << "Conceição & Filhos" << "São João d'Aliança" << qint64(10) << "X"
                                            << "Conceicao Filhos" << "Sao Joao dAlian" << "0.10" << "0501X";
    // Ø, ß and Æ don't decompose into an ASCII letter plus an accent, so they disappear instead of
    // being replaced.
    QTest::newRow("letras sem base ASCII somem") << "Øster Straße" << "Æro" << qint64(10) << "X" << "ster Strae"
                                                 << "ro" << "0.10" << "0501X";
    QTest::newRow("espaços juntados, caixa mantida") << "  ana   MARIA  " << " lages " << qint64(10) << "X"
                                                     << "ana MARIA" << "lages" << "0.10" << "0501X";
    // A txid with no usable character becomes "***".
    QTest::newRow("txid só de símbolos") << "Ana" << "Lages" << qint64(10) << "-/-" << "Ana" << "Lages" << "0.10"
                                         << "0503***";
    // The txid is cleaned again while the text is assembled, so a caller may pass one that still
    // has hyphens.
    QTest::newRow("txid limpo de novo") << "Ana" << "Lages" << qint64(10) << "U-7M2025-12" << "Ana" << "Lages"
                                        << "0.10" << "0509U7M202512";
}

void TstOndrelPix::campos()
{
    QFETCH(QString, nome);
    QFETCH(QString, cidade);
    QFETCH(qint64, centavos);
    QFETCH(QString, tx);
    QFETCH(QString, nome59);
    QFETCH(QString, cidade60);
    QFETCH(QString, valor54);
    QFETCH(QString, campo62);
    const QString p = OndrelPix::montarCopiaECola("ana@imob.com", nome, cidade, centavos, tx);
    bool ok = false;
    // The leading :: is required: inside the class, the plain name finds the test slot, which
    // hides the parser.
    const QList<Campo> lidos = ::campos(p, &ok);
    QVERIFY2(ok, qPrintable(p));
    QStringList esperados = {"00", "26", "52", "53", "54", "58", "59", "60", "62", "63"};
    if (valor54 == QLatin1String("(ausente)"))
        esperados.removeAll("54");
    // The full list is compared, so an extra, missing, repeated or misplaced field fails here
    // before any value is looked at.
    QCOMPARE(ids(lidos), esperados);
    QCOMPARE(valorDe(lidos, "00"), QString("01"));
    QCOMPARE(valorDe(lidos, "26"), QString("0014br.gov.bcb.pix0112ana@imob.com"));
    QCOMPARE(valorDe(lidos, "52"), QString("0000"));
    QCOMPARE(valorDe(lidos, "53"), QString("986"));
    QCOMPARE(valorDe(lidos, "54"), valor54);
    QCOMPARE(valorDe(lidos, "58"), QString("BR"));
    QCOMPARE(valorDe(lidos, "59"), nome59);
    QCOMPARE(valorDe(lidos, "60"), cidade60);
    QCOMPARE(valorDe(lidos, "62"), campo62);
    const QString crc = valorDe(lidos, "63");
    QCOMPARE(crc.size(), 4);
    QCOMPARE(crc, QString("%1").arg(OndrelPix::crc16(p.left(p.size() - 4).toUtf8()), 4, 16, QLatin1Char('0')).toUpper());
    // Tudo ASCII: caracteres e bytes são os mesmos
    QCOMPARE(p.toUtf8().size(), p.size());
}

void TstOndrelPix::chaveMaisLongaCabeNoCampo26()
{
    const QString email = OndrelPix::normalizarChave(OndrelPix::Email, QString(68, 'A') + "@imob.com");
    QCOMPARE(email.size(), 77);
    const QString p = OndrelPix::montarCopiaECola(email, "Ana", "Lages", 100, "X");
    bool ok = false;
    const QList<Campo> lidos = ::campos(p, &ok);
    QVERIFY(ok);
    // 4 + 14 for the br.gov.bcb.pix subfield and 4 + 77 for the key make 99, the largest size two
    // digits can express. One more character in the key would break the format.
    QCOMPARE(valorDe(lidos, "26").size(), 99);
    QVERIFY(p.startsWith("00020126990014br.gov.bcb.pix0177" + email));
}

void TstOndrelPix::crcSempreComQuatroDigitos()
{
    // Procura um valor cujo CRC fica abaixo de 0x1000: os zeros da frente continuam no texto
    bool achou = false;
    // About one CRC in sixteen is below 0x1000, so the search normally ends soon. The limit just
    // stops it from running forever.
    for (qint64 c = 1; c < 100000 && !achou; ++c) {
        const QString p = OndrelPix::montarCopiaECola("52998224725", "Ana", "Lages", c, "X");
        const quint16 crc = OndrelPix::crc16(p.left(p.size() - 4).toUtf8());
        if (crc < 0x1000) {
            achou = true;
            // "6304" is the id and length of the CRC field, and the fifth character is the leading
            // zero that must survive.
            QVERIFY(p.right(8).startsWith("63040"));
            QCOMPARE(p.right(4), QString("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper());
        }
    }
    // Without this, a search that found nothing would pass having checked nothing.
    QVERIFY(achou);
}

void TstOndrelPix::qrCodeDesenho()
{
    const int escala = 5;
    const QImage img = OndrelPix::gerarQrCode(QString::fromLatin1(exemplo), escala);
    QVERIFY(!img.isNull());
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QCOMPARE(img.width(), img.height());
    QCOMPARE(img.width() % escala, 0);
    // Takes off the 4 margin modules on each side. A 265-pixel image at scale 5 is 53 modules
    // wide, 45 of them the code itself.
    const int n = img.width() / escala - 8;
    // QR sizes start at 21 modules and grow by 4 per version: 45 - 21 = 24 fits.
    QVERIFY(n >= 21 && (n - 21) % 4 == 0);
    // Margem branca de 4 módulos em volta
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool margem = x < 4 * escala || y < 4 * escala || x >= (n + 4) * escala || y >= (n + 4) * escala;
            if (margem && img.pixel(x, y) != qRgb(255, 255, 255))
                QFAIL(qPrintable(QString("pixel escuro na margem em %1,%2").arg(x).arg(y)));
        }
    // Cada módulo é um quadrado inteiro de uma cor só, preto ou branco
    for (int my = 0; my < n; ++my)
        for (int mx = 0; mx < n; ++mx) {
            // The top-left pixel sets the colour that all 25 pixels of the module must share.
            const QRgb cor = img.pixel((mx + 4) * escala, (my + 4) * escala);
            QVERIFY(cor == qRgb(0, 0, 0) || cor == qRgb(255, 255, 255));
            for (int dy = 0; dy < escala; ++dy)
                for (int dx = 0; dx < escala; ++dx)
                    if (img.pixel((mx + 4) * escala + dx, (my + 4) * escala + dy) != cor)
                        QFAIL("módulo com duas cores");
        }
    // Nível de correção M nos bits de formato: módulo (0, 8) escuro e (1, 8) claro
    auto escuro = [&](int mx, int my) {
        return img.pixel((mx + 4) * escala + escala / 2, (my + 4) * escala + escala / 2) == qRgb(0, 0, 0);
    };
    // These modules hold the two correction-level bits after the fixed format mask. Level M is 00
    // and the mask starts with 10, giving dark then light. The other levels give a different pair,
    // and the data mask chosen doesn't affect it.
    QVERIFY(escuro(0, 8));
    QVERIFY(!escuro(1, 8));
    // O padrão de localização no canto de cima à esquerda
    QVERIFY(escuro(0, 0) && escuro(6, 6) && !escuro(1, 1) && escuro(3, 3) && !escuro(7, 7));
}

void TstOndrelPix::qrCodeLidoPeloZbar()
{
    const QString zbar = QStandardPaths::findExecutable("zbarimg");
    // A missing reader fails the test instead of skipping it.
    QVERIFY2(!zbar.isEmpty(), "falta o zbarimg (zbar-tools; ferramentas/testar.sh instala)");
    // Must outlive the loop: the directory and its images are deleted when this object is
    // destroyed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList textos = {
        QString::fromLatin1(exemplo),
        OndrelPix::montarCopiaECola(OndrelPix::normalizarChave(OndrelPix::Aleatoria, "123E4567-E89B-12D3-A456-426614174000"),
                                    QString::fromUtf8("Condomínio Edifício Aurora"), QString::fromUtf8("Florianópolis"),
                                    98765, OndrelPix::txid("U-42", "2026-03")),
    };
    for (int i = 0; i < textos.size(); ++i) {
        const QString arquivo = dir.filePath(QString("qr%1.png").arg(i));
        QVERIFY(OndrelPix::gerarQrCode(textos.at(i), 4).save(arquivo));
        QProcess p;
        // --raw leaves out the symbology prefix, so the output can be compared directly with the
        // text.
        p.start(zbar, {"--quiet", "--raw", arquivo});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // trimmed() removes the line break zbarimg prints after the text. It can't hide a
        // difference at the end, since the texts finish with the CRC digits.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), textos.at(i));
    }
}

void TstOndrelPix::qrCodeTextoGrandeDemais()
{
    // The largest QR code at level M holds 2331 bytes: 8000 can't fit and must give a null image,
    // while 2000 still does.
    QVERIFY(OndrelPix::gerarQrCode(QString(8000, 'x'), 4).isNull());
    QVERIFY(!OndrelPix::gerarQrCode(QString(2000, 'x'), 1).isNull());
}

// No GUI application is created: QImage can be drawn, read and saved without one, so the tests
// need no display.
QTEST_GUILESS_MAIN(TstOndrelPix)
#include "tst_ondrelpix.moc"
