/*
 * Exercises the backup encryption functions with Qt Test: the recovery key as text, the key
 * derivation settings, the subkeys, the locked JSON record and the encrypted file. Small helpers
 * build repeatable keys, databases and hand-made streams, and the test slots pass these through
 * encryption and decryption, comparing sizes, bytes and exact error messages. The slots share one
 * temporary folder, so each works with file names of its own. A slot ending in _data fills the
 * rows that its namesake then runs one at a time. The last slot has Python repeat the work from
 * the bytes on disk.
 */
#include "backup/BackupCripto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using namespace BackupCripto;

namespace {

const char *const kPython = "/usr/bin/python3";
// Size on disk of a full piece: 65536 bytes of compressed data plus the 17 bytes that secretstream
// adds to each message. The damage rows use it to cut or alter the file exactly at piece borders.
constexpr int kTamPedacoCifrado = 65553;

// Gives a 32-byte key that is the same on every run. Two seeds that differ give keys that differ
// in every byte, because the seed is added to each one; seed 3 starts 3, 16, 29.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// The generator is seeded from the length alone, so the same length yields the same bytes on every
// run. The search in pedacosNoLimiteDeTamanho depends on this: a size found once stays valid when
// the data is built again. For 100 bytes the seed is 100 * 7919 + 17 = 791917.
QByteArray bytesAleatorios(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gerador(uint(n) * 7919u + 17u);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gerador.bounded(256));
    return b;
}

// Um banco de mentira: texto que se repete (compacta bem) seguido de bytes ao acaso
QByteArray bancoDeTeste()
{
    // QByteArrayLiteral takes its length from the array, so the written \0 is kept and the header
    // has 16 bytes.
    QByteArray b = QByteArrayLiteral("SQLite format 3\0");
    for (int i = 0; i < 4000; ++i)
        b += "INSERT INTO pessoas VALUES (" + QByteArray::number(i) + ", 'Maria da Silva');\n";
    // The random tail barely shrinks, which keeps the compressed form above two full pieces of
    // 65536 bytes, whatever the repeated rows compress to.
    return b + bytesAleatorios(150000);
}

bool gravar(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

// Returns an empty array both for an empty file and for one that can't be opened, so tests that
// care about the difference check QFile::exists as well.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parâmetros leves para os testes (o formato aceita quaisquer limites não nulos)
Parametros parametrosLeves(char semente = 1)
{
    Parametros p;
    p.versao = 1;
    // One pass over 8 MiB keeps each derivation quick. The Python script in
    // conferidoPorOutraImplementacao repeats these two costs as literals, so they have to change
    // together.
    p.opslimit = 1;
    p.memlimit = 8u * 1024u * 1024u;
    // The seed fills all 16 salt bytes, so two seeds mean two salts and therefore two master keys
    // for the same password.
    p.sal = QByteArray(16, semente);
    return p;
}

// Uma corrente bem formada com os pedaços dados (texto claro e marca), escrita à mão com a libsodium
QByteArray correnteAMao(const QByteArray &chave, const QList<QPair<QByteArray, unsigned char>> &pedacos)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative value
    // counts as failure. The caller then gets an empty stream.
    if (sodium_init() < 0)
        return {};
    crypto_secretstream_xchacha20poly1305_state estado;
    QByteArray cab(crypto_secretstream_xchacha20poly1305_HEADERBYTES, Qt::Uninitialized);
    crypto_secretstream_xchacha20poly1305_init_push(&estado, reinterpret_cast<unsigned char *>(cab.data()),
                                                    reinterpret_cast<const unsigned char *>(chave.constData()));
    // The file starts with 8 bytes of magic and the 24-byte secretstream header. That is where the
    // offset 32 used throughout the tests comes from: the first encrypted piece begins there.
    QByteArray saida = QByteArrayLiteral("KRUVBK01") + cab;
    // The state moves on with each push, so a piece can only be opened after those before it, in
    // the same order. The caller picks the tag freely, which allows streams that cifrarArquivo
    // would not be asked to produce, such as one with no final piece or with two.
    for (const auto &[claro, marca] : pedacos) {
        // Each message grows by ABYTES, 17 bytes: one encrypted tag byte and a 16-byte
        // authenticator. A one-byte text thus takes 18 bytes.
        QByteArray c(claro.size() + crypto_secretstream_xchacha20poly1305_ABYTES, Qt::Uninitialized);
        unsigned long long tam = 0;
        crypto_secretstream_xchacha20poly1305_push(&estado, reinterpret_cast<unsigned char *>(c.data()), &tam,
                                                   reinterpret_cast<const unsigned char *>(claro.constData()),
                                                   quint64(claro.size()), nullptr, 0, marca);
        saida += c.left(qsizetype(tam));
    }
    return saida;
}

} // namespace

// A criptografia do backup: chave de recuperação em texto, parâmetros, subchaves, registro
// trancado e o arquivo cifrado (também a foto do banco da rede).
class TstBackupCripto : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots in the order declared here and treats each as a test case,
    // except those ending in _data, which it calls first to fill the table for their namesake. A
    // helper must therefore stay out of this section or it would run as a test.
    void chaveEmTextoTemTrezeGruposDoAlfabeto();
    void textoDaChaveAceitaOQueOUsuarioDigita_data();
    void textoDaChaveAceitaOQueOUsuarioDigita();
    void parametrosNovosEDeVolta();
    void parametrosRecusados_data();
    void parametrosRecusados();
    void mestreESubchaves();
    void registroTrancado();
    void arquivoIdaEVolta();
    void cifraAosPedacosComAndamento();
    void pedacosNoLimiteDeTamanho_data();
    void pedacosNoLimiteDeTamanho();
    void arquivoDanificado_data();
    void arquivoDanificado();
    void cifrarFalha_data();
    void cifrarFalha();
    void hashDoArquivo();
    void conferidoPorOutraImplementacao();

private:
    // Lives as long as the test object and is deleted with it, so files written by one slot or row
    // are still there for the next. Reusing a name means removing or overwriting the old file
    // first.
    QTemporaryDir m_dir;
    QString caminho(const QString &nome) const { return m_dir.filePath(nome); }
};

// Checks the shape of the text and that it reads back to the same key. The 256 bits of a key need
// 52 characters of 5 bits, which make 13 groups of 4; with 12 dashes that is 64 characters. An
// empty key gives an empty text.
void TstBackupCripto::chaveEmTextoTemTrezeGruposDoAlfabeto()
{
    QVERIFY(chaveRecuperacaoParaTexto({}).isEmpty());
    const QString alfabeto = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
    QSet<QChar> ultimos;
    for (int i = 0; i < 64; ++i) {
        QByteArray chave = aleatorio(32);
        // The first two rounds use fixed extremes, all bits set and all clear. They guarantee that
        // both possible last characters turn up, so the check on the set after the loop does not
        // depend on chance.
        if (i == 0)
            chave = QByteArray(32, '\xff');
        if (i == 1)
            chave = QByteArray(32, '\0');
        const QString texto = chaveRecuperacaoParaTexto(chave);
        QCOMPARE(texto.size(), 64);
        const QStringList grupos = texto.split(QLatin1Char('-'));
        QCOMPARE(grupos.size(), 13);
        for (const QString &g : grupos) {
            QCOMPARE(g.size(), 4);
            for (QChar c : g)
                QVERIFY2(alfabeto.contains(c), qPrintable(texto));
        }
        // The first 51 characters carry 255 bits, which leaves one for the last. It sits at the
        // top of the 5-bit group, so it is worth 0 or 16, and position 16 of the alphabet is G.
        ultimos.insert(texto.back());
        QCOMPARE(chaveRecuperacaoDeTexto(texto), chave);
    }
    // O último caractere leva um bit só
    QVERIFY(ultimos.contains(QLatin1Char('G')) && ultimos.contains(QLatin1Char('0')));
    QCOMPARE(ultimos.size(), 2);
    QCOMPARE(chaveRecuperacaoParaTexto(QByteArray(32, '\0')), QStringLiteral("0000-").repeated(12) + QStringLiteral("0000"));
    QCOMPARE(chaveRecuperacaoParaTexto(QByteArray(32, '\xff')).right(9), QStringLiteral("ZZZZ-ZZZG"));
}

void TstBackupCripto::textoDaChaveAceitaOQueOUsuarioDigita_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("vale");

    // Chave com 1 e 0 em vários lugares, para as trocas I/L/O
    QByteArray chave;
    // The slot that runs the rows builds this key again with the same formula, so both places have
    // to change together.
    for (int i = 0; i < 32; ++i)
        chave += char(i * 37 + 1);
    const QString certo = chaveRecuperacaoParaTexto(chave);
    QVERIFY(certo.contains(QLatin1Char('1')) && certo.contains(QLatin1Char('0')));
    const QString semTracos = QString(certo).remove(QLatin1Char('-'));

    QTest::newRow("como impressa") << certo << true;
    QTest::newRow("minúsculas") << certo.toLower() << true;
    QTest::newRow("sem traços") << semTracos << true;
    QTest::newRow("espaços e quebras") << QString(certo).replace(QLatin1Char('-'), QStringLiteral(" \n ")) << true;
    QTest::newRow("I por 1") << QString(certo).replace(QLatin1Char('1'), QLatin1Char('I')) << true;
    QTest::newRow("l por 1") << QString(certo).replace(QLatin1Char('1'), QLatin1Char('l')) << true;
    QTest::newRow("O por 0") << QString(certo).replace(QLatin1Char('0'), QLatin1Char('O')) << true;
    // U is not in the alphabet and has no digit it stands in for, unlike I, L and O, so the reader
    // drops it like a dash instead of refusing the text.
    QTest::newRow("U some como traço") << QString(certo).replace(QLatin1Char('-'), QLatin1Char('U')) << true;
    QTest::newRow("pontuação e acento somem") << QStringLiteral("  ç.") + certo + QStringLiteral("!é ") << true;
    // One character fewer or more than 52 is refused rather than padded or cut. The row with a
    // group missing keeps 12 groups and 11 dashes, 48 + 11 = 59 characters.
    QTest::newRow("51 caracteres") << semTracos.left(51) << false;
    QTest::newRow("53 caracteres") << semTracos + QLatin1Char('7') << false;
    QTest::newRow("um grupo a menos") << certo.left(59) << false;
    QTest::newRow("vazio") << QString() << false;
    QTest::newRow("uma senha") << QStringLiteral("minha senha do backup") << false;
}

void TstBackupCripto::textoDaChaveAceitaOQueOUsuarioDigita()
{
    QFETCH(QString, digitado);
    QFETCH(bool, vale);
    QByteArray chave;
    for (int i = 0; i < 32; ++i)
        chave += char(i * 37 + 1);
    // A refusal shows as an empty array, which can't be confused with a key because a valid one
    // has 32 bytes.
    const QByteArray lida = chaveRecuperacaoDeTexto(digitado);
    if (vale)
        QCOMPARE(lida, chave);
    else
        QVERIFY(lida.isEmpty());
}

void TstBackupCripto::parametrosNovosEDeVolta()
{
    const Parametros p = Parametros::novos();
    QCOMPARE(p.versao, 1);
    QCOMPARE(p.opslimit, quint64(3));
    QCOMPARE(p.memlimit, quint64(268435456));
    QCOMPARE(p.sal.size(), 16);
    // Each call draws a new salt. Equal salts would make the same password give the same master
    // key in two backups.
    QVERIFY(Parametros::novos().sal != p.sal);

    const QJsonObject json = p.paraJson();
    QCOMPARE(json.value(QStringLiteral("alg")).toString(), QStringLiteral("argon2id13"));
    QCOMPARE(json.value(QStringLiteral("versao")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("opslimit")).toInteger(), 3);
    QCOMPARE(json.value(QStringLiteral("memlimit")).toInteger(), 268435456);
    QCOMPARE(json.value(QStringLiteral("sal")).toString(), QString::fromLatin1(p.sal.toBase64()));

    // Pelo texto JSON, como chega do servidor
    bool ok = false;
    // Going through the text form matters because numbers and strings are parsed again, which a
    // copy of the object in memory would not exercise.
    const Parametros lido = Parametros::deJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object(), &ok);
    QVERIFY(ok);
    QCOMPARE(lido.versao, p.versao);
    QCOMPARE(lido.opslimit, p.opslimit);
    QCOMPARE(lido.memlimit, p.memlimit);
    QCOMPARE(lido.sal, p.sal);
}

// Each row changes one field of an otherwise valid object. An Undefined value stands for taking
// the field out, since the running slot removes the key in that case instead of inserting it.
void TstBackupCripto::parametrosRecusados_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QJsonValue>("valor");

    QTest::newRow("alg em maiúsculas") << QStringLiteral("alg") << QJsonValue(QStringLiteral("Argon2id13"));
    QTest::newRow("outro alg") << QStringLiteral("alg") << QJsonValue(QStringLiteral("argon2i13"));
    QTest::newRow("sem alg") << QStringLiteral("alg") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("versão 2") << QStringLiteral("versao") << QJsonValue(2);
    QTest::newRow("sem versão") << QStringLiteral("versao") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("sal de 15 bytes") << QStringLiteral("sal") << QJsonValue(QString::fromLatin1(QByteArray(15, 'a').toBase64()));
    QTest::newRow("sal de 17 bytes") << QStringLiteral("sal") << QJsonValue(QString::fromLatin1(QByteArray(17, 'a').toBase64()));
    QTest::newRow("opslimit 0") << QStringLiteral("opslimit") << QJsonValue(0);
    QTest::newRow("sem memlimit") << QStringLiteral("memlimit") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("memlimit negativo") << QStringLiteral("memlimit") << QJsonValue(-5);
    QTest::newRow("opslimit texto") << QStringLiteral("opslimit") << QJsonValue(QStringLiteral("3"));
    // Custos acima do que o programa grava (3 passadas, 256 MiB) ou abaixo do mínimo da libsodium
    QTest::newRow("opslimit 4") << QStringLiteral("opslimit") << QJsonValue(4);
    QTest::newRow("opslimit enorme") << QStringLiteral("opslimit") << QJsonValue(4294967295.0);
    // 1024 bytes over the 256 MiB that new parameters use, so the row tests the upper limit
    // closely and not just a huge value.
    QTest::newRow("memlimit acima de 256 MiB") << QStringLiteral("memlimit") << QJsonValue(268435456.0 + 1024);
    QTest::newRow("memlimit de 4 GiB") << QStringLiteral("memlimit") << QJsonValue(4294967296.0);
    QTest::newRow("memlimit abaixo do mínimo") << QStringLiteral("memlimit") << QJsonValue(4096);
}

void TstBackupCripto::parametrosRecusados()
{
    QFETCH(QString, chave);
    QFETCH(QJsonValue, valor);
    // The untouched object must be accepted first. Otherwise a row could be refused for some
    // reason other than the field it changes.
    QJsonObject json = Parametros::novos().paraJson();
    bool ok = false;
    Parametros::deJson(json, &ok);
    QVERIFY(ok);
    if (valor.isUndefined())
        json.remove(chave);
    else
        json.insert(chave, valor);
    // Set to true beforehand so that deJson has to write false itself; a refusal that left the
    // flag alone would fail the next check.
    ok = true;
    bool foraDosLimites = false;
    const Parametros lido = Parametros::deJson(json, &ok, &foraDosLimites);
    QVERIFY(!ok);
    // Só um custo fora dos limites é "resposta danificada"; o resto é um formato que não é este
    const bool custo = chave == QLatin1String("opslimit") || chave == QLatin1String("memlimit");
    // Only a positive number in a cost field counts as out of limits. Zero, a negative number, a
    // text or a missing field is a format error: opslimit 4 sets the flag, while opslimit 0 and
    // the text "3" are refused without it.
    const bool deCusto = custo && valor.isDouble() && valor.toDouble() > 0;
    QCOMPARE(foraDosLimites, deCusto);
    // deJson hands back the costs even when it refuses. With a bad salt, version or algorithm the
    // costs read are still acceptable, whereas any fault in a cost field leaves the result
    // unacceptable.
    QCOMPARE(lido.custosAceitaveis(), !custo);
    // E a derivação não roda com custos assim, mesmo se chamada direto
    if (deCusto) {
        Parametros comSal = lido;
        // A known 16-byte salt goes in so that the costs are the only possible reason for the
        // empty result.
        comSal.sal = QByteArray(16, 's');
        QVERIFY(derivarMestre(QStringLiteral("senha"), comSal).isEmpty());
    }
}

// Covers the path from password to master key to the four subkeys. The same password and salt must
// give the same key each time, or a backup could not be opened later; a change in either must give
// another key, and unusable settings give an empty array.
void TstBackupCripto::mestreESubchaves()
{
    const Parametros p = parametrosLeves();
    const QByteArray mestre = derivarMestre(QStringLiteral("senha do backup"), p);
    QCOMPARE(mestre.size(), 32);
    QCOMPARE(derivarMestre(QStringLiteral("senha do backup"), p), mestre);
    // A senha vai como foi digitada: os espaços contam
    QVERIFY(derivarMestre(QStringLiteral(" senha do backup "), p) != mestre);
    QVERIFY(derivarMestre(QStringLiteral("senha do backup"), parametrosLeves(2)) != mestre);
    Parametros semSal = p;
    // A salt of 15 bytes. Argon2id in libsodium takes exactly 16, so the length has to be checked
    // before the call.
    semSal.sal.chop(1);
    QVERIFY(derivarMestre(QStringLiteral("senha do backup"), semSal).isEmpty());
    Parametros semMemoria = p;
    semMemoria.memlimit = 1; // abaixo do mínimo da libsodium
    QVERIFY(derivarMestre(QStringLiteral("senha do backup"), semMemoria).isEmpty());

    // A subkey depends on the master key, a number and an 8-byte context. The password and
    // recovery key sides both use the numbers 1 and 2, so only the context keeps their subkeys
    // apart.
    QVERIFY(std::memcmp(kContextoSenha, kContextoChave, 8) != 0);
    const QList<QByteArray> todas = {embrulhoDaSenha(mestre), comprovanteDaSenha(mestre), embrulhoDaChave(mestre),
                                     comprovanteDaChave(mestre)};
    for (int i = 0; i < todas.size(); ++i) {
        QCOMPARE(todas[i].size(), 32);
        // Compares every pair once, six in all. Two equal subkeys would mean that a proof value is
        // also a wrapping key.
        for (int j = i + 1; j < todas.size(); ++j)
            QVERIFY(todas[i] != todas[j]);
    }
    QCOMPARE(todas[0], subchave(mestre, 1, kContextoSenha));
    QCOMPARE(todas[3], subchave(mestre, 2, kContextoChave));
    // A master key of 31 or 33 bytes is refused, not padded or cut. The helpers built on subchave
    // pass the refusal on, as the empty key shows.
    QVERIFY(subchave(mestre.left(31), 1, kContextoSenha).isEmpty());
    QVERIFY(subchave(mestre + 'x', 1, kContextoSenha).isEmpty());
    QVERIFY(embrulhoDaChave({}).isEmpty());
}

void TstBackupCripto::registroTrancado()
{
    const QByteArray chave = chaveDeTeste(3);
    const QByteArray segredo = aleatorio(32);
    const QJsonObject r1 = trancar(segredo, chave);
    const QJsonObject r2 = trancar(segredo, chave);
    QCOMPARE(QByteArray::fromBase64(r1.value(QStringLiteral("nonce")).toString().toLatin1()).size(), 24);
    // The 32 secret bytes plus the 16-byte authenticator of secretbox make 48.
    QCOMPARE(QByteArray::fromBase64(r1.value(QStringLiteral("cifra")).toString().toLatin1()).size(), 48);
    // Locking draws a fresh nonce each time, so the same secret and key give two different records
    // that both open.
    QVERIFY(r1 != r2);
    QCOMPARE(destrancar(r1, chave), segredo);
    QCOMPARE(destrancar(r2, chave), segredo);

    QVERIFY(destrancar(r1, chaveDeTeste(4)).isEmpty());
    QVERIFY(destrancar(r1, chave.left(31)).isEmpty());
    QJsonObject nonceCurto = r1;
    nonceCurto[QStringLiteral("nonce")] = QString::fromLatin1(QByteArray(23, 'n').toBase64());
    QVERIFY(destrancar(nonceCurto, chave).isEmpty());
    QJsonObject cifraCurta = r1;
    // Keeps only 16 bytes, the length of the authenticator alone. Nothing is left to decrypt, so
    // the record is refused.
    cifraCurta[QStringLiteral("cifra")] =
        QString::fromLatin1(QByteArray::fromBase64(r1.value(QStringLiteral("cifra")).toString().toLatin1()).left(16).toBase64());
    QVERIFY(destrancar(cifraCurta, chave).isEmpty());
    QJsonObject mexido = r1;
    QByteArray c = QByteArray::fromBase64(r1.value(QStringLiteral("cifra")).toString().toLatin1());
    // The authenticator takes the first 16 bytes, so byte 20 falls in the encrypted secret.
    // Changing a single bit there must make the whole record fail to open.
    c[20] = char(c[20] ^ 1);
    mexido[QStringLiteral("cifra")] = QString::fromLatin1(c.toBase64());
    QVERIFY(destrancar(mexido, chave).isEmpty());
    QVERIFY(destrancar(QJsonObject(), chave).isEmpty());
}

void TstBackupCripto::arquivoIdaEVolta()
{
    QVERIFY(m_dir.isValid());
    const QByteArray banco = bancoDeTeste();
    QVERIFY(gravar(caminho(QStringLiteral("banco.db")), banco));
    const QByteArray chave = chaveDeTeste(9);
    QString erro = QStringLiteral("sobra");
    QVERIFY2(cifrarArquivo(caminho(QStringLiteral("banco.db")), caminho(QStringLiteral("b.bin")), chave, &erro),
             qPrintable(erro));
    const QByteArray cifrado = ler(caminho(QStringLiteral("b.bin")));
    QVERIFY(cifrado.startsWith("KRUVBK01"));
    const QByteArray compactado = qCompress(banco, 9);
    // Rounds up to whole pieces; 65537 compressed bytes need two. The file size then follows
    // exactly: 32 bytes of prefix, the compressed data and 17 bytes for each piece.
    const qsizetype pedacos = (compactado.size() + 65535) / 65536;
    QVERIFY(pedacos >= 2);
    QCOMPARE(cifrado.size(), 32 + compactado.size() + 17 * pedacos);

    // The destination already holds a file, so this also checks that a successful restore replaces
    // it entirely.
    QVERIFY(gravar(caminho(QStringLiteral("volta.db")), "o banco que estava aqui"));
    QVERIFY2(decifrarArquivo(caminho(QStringLiteral("b.bin")), caminho(QStringLiteral("volta.db")), chave, &erro),
             qPrintable(erro));
    QCOMPARE(ler(caminho(QStringLiteral("volta.db"))), banco);

    // Duas cifras do mesmo banco nunca são iguais (cabeçalho novo a cada vez)
    QVERIFY(cifrarArquivo(caminho(QStringLiteral("banco.db")), caminho(QStringLiteral("c.bin")), chave));
    QVERIFY(ler(caminho(QStringLiteral("c.bin"))) != cifrado);
}

// Um banco grande é lido e compactado aos pedaços: o andamento sobe de 0 a 1, o arquivo é o mesmo que o banco
// inteiro compactado de uma vez daria (o mesmo tamanho, a mesma volta), e o andamento que diz "para" deixa o
// destino como estava, sem sobra ao lado
void TstBackupCripto::cifraAosPedacosComAndamento()
{
    QByteArray banco;
    for (int i = 0; i < 60000; ++i)
        banco += "INSERT INTO lancamentos VALUES (" + QByteArray::number(i) + ", 'Aluguel " + QByteArray::number(i % 12)
                 + "/2026', 1500.00);\n";
    // These bytes hardly compress, so the output spans many pieces as well as the input being
    // several megabytes long.
    banco += bytesAleatorios(3000000);
    QVERIFY(gravar(caminho(QStringLiteral("grande.db")), banco));
    const QByteArray chave = chaveDeTeste(5);
    QList<double> feitos;
    QString erro;
    QVERIFY2(cifrarArquivo(caminho(QStringLiteral("grande.db")), caminho(QStringLiteral("grande.bin")), chave, &erro,
                           [&feitos](double feito) {
                               feitos << feito;
                               return true;
                           }),
             qPrintable(erro));
    // Five reports or more show that progress comes during the work and not just at its start and
    // end. Values may repeat but must not go back.
    QVERIFY2(feitos.size() >= 5, qPrintable(QString::number(feitos.size())));
    QCOMPARE(feitos.first(), 0.0);
    QCOMPARE(feitos.last(), 1.0);
    for (int i = 1; i < feitos.size(); ++i)
        QVERIFY(feitos[i] >= feitos[i - 1]);
    const qsizetype compactado = qCompress(banco, 9).size();
    QCOMPARE(ler(caminho(QStringLiteral("grande.bin"))).size(), 32 + compactado + 17 * ((compactado + 65535) / 65536));
    QVERIFY(decifrarArquivo(caminho(QStringLiteral("grande.bin")), caminho(QStringLiteral("grande-volta.db")), chave));
    QCOMPARE(ler(caminho(QStringLiteral("grande-volta.db"))), banco);

    QVERIFY(gravar(caminho(QStringLiteral("interrompido.bin")), "o que estava aqui"));
    int vezes = 0;
    QVERIFY(!cifrarArquivo(caminho(QStringLiteral("grande.db")), caminho(QStringLiteral("interrompido.bin")), chave, &erro,
                           [&vezes](double feito) {
                               ++vezes;
                               // The 0.0 report lets the work go on, and the first one at 0.4 or
                               // above stops it. The stop therefore comes with part of the file
                               // already processed, which is when leftovers could appear.
                               return feito < 0.4;
                           }));
    QCOMPARE(erro, QStringLiteral("O backup foi interrompido."));
    QVERIFY(vezes >= 2);
    QCOMPARE(ler(caminho(QStringLiteral("interrompido.bin"))), QByteArray("o que estava aqui"));
    // The pattern also matches names that merely begin with the destination's name, so a temporary
    // file left beside it would show up here.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("interrompido.bin*")}, QDir::Files),
             QStringList{QStringLiteral("interrompido.bin")});
}

void TstBackupCripto::pedacosNoLimiteDeTamanho_data()
{
    QTest::addColumn<int>("compactado");
    QTest::addColumn<QList<int>>("pedacos");
    // Compressed data that fills a piece exactly makes that piece the final one, with no empty
    // piece after it. One byte more opens a second piece of 1 + 17 = 18 bytes.
    QTest::newRow("exatamente 65536") << 65536 << QList<int>{65553};
    QTest::newRow("65537") << 65537 << QList<int>{65553, 18};
    QTest::newRow("dois inteiros") << 131072 << QList<int>{65553, 65553};
    QTest::newRow("pequeno") << 100 << QList<int>{117};
}

void TstBackupCripto::pedacosNoLimiteDeTamanho()
{
    QFETCH(int, compactado);
    QFETCH(QList<int>, pedacos);
    // Bytes ao acaso quase não compactam: acha o tamanho do banco cuja forma compactada tem o tamanho pedido
    qsizetype n = compactado - 20;
    QByteArray banco;
    for (int tentativa = 0; tentativa < 60; ++tentativa) {
        banco = bytesAleatorios(n);
        const qsizetype tam = qCompress(banco, 9).size();
        if (tam == compactado)
            break;
        // Moves the input size by the amount missed. If the target is 100 and 80 bytes compress to
        // 95, the next try uses 85. The loop may run out of tries, so the comparison after it
        // confirms that the size was really reached.
        n += compactado - tam;
    }
    QCOMPARE(qCompress(banco, 9).size(), qsizetype(compactado));
    QVERIFY(gravar(caminho(QStringLiteral("limite.db")), banco));
    const QByteArray chave = chaveDeTeste(1);
    QVERIFY(cifrarArquivo(caminho(QStringLiteral("limite.db")), caminho(QStringLiteral("limite.bin")), chave));
    const QByteArray cifrado = ler(caminho(QStringLiteral("limite.bin")));
    int total = 32;
    for (int p : pedacos)
        total += p;
    QCOMPARE(cifrado.size(), qsizetype(total));

    // Cada pedaço abre sozinho, com a marca certa: FINAL só no último
    QVERIFY(sodium_init() >= 0);
    crypto_secretstream_xchacha20poly1305_state estado;
    // The header starts after the 8 bytes of magic. The pulls below share this state, so they have
    // to follow the order of the file.
    QCOMPARE(crypto_secretstream_xchacha20poly1305_init_pull(
                 &estado, reinterpret_cast<const unsigned char *>(cifrado.constData() + 8),
                 reinterpret_cast<const unsigned char *>(chave.constData())),
             0);
    qsizetype pos = 32;
    for (int i = 0; i < pedacos.size(); ++i) {
        QByteArray claro(pedacos[i], '\0');
        unsigned long long tam = 0;
        // 0xff is not a secretstream tag, so a value that the pull did not write can't pass for a
        // real one.
        unsigned char marca = 0xff;
        QCOMPARE(crypto_secretstream_xchacha20poly1305_pull(
                     &estado, reinterpret_cast<unsigned char *>(claro.data()), &tam, &marca,
                     reinterpret_cast<const unsigned char *>(cifrado.constData() + pos), quint64(pedacos[i]), nullptr, 0),
                 0);
        QCOMPARE(int(tam), pedacos[i] - 17);
        // 3 is the FINAL tag and 0 is MESSAGE. A reader needs FINAL to tell the true end of the
        // file from a cut between two pieces, where each piece still opens.
        QCOMPARE(int(marca), i + 1 == pedacos.size() ? 3 : 0);
        pos += pedacos[i];
    }
    QVERIFY(decifrarArquivo(caminho(QStringLiteral("limite.bin")), caminho(QStringLiteral("limite-volta.db")), chave));
    QCOMPARE(ler(caminho(QStringLiteral("limite-volta.db"))), banco);
}

// Builds one good file and derives most rows from it by cutting, changing or appending bytes; the
// rest are streams written by hand. The messages follow a rule: a piece that doesn't authenticate
// is corrupt, while pieces that open but don't end properly at a final one are incomplete.
void TstBackupCripto::arquivoDanificado_data()
{
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QByteArray>("chave");
    QTest::addColumn<QString>("erro");

    const QByteArray chave = chaveDeTeste(7);
    const QByteArray outra = chaveDeTeste(8);
    // Um banco de dois pedaços e meio depois de compactado
    QByteArray banco = bytesAleatorios(150000);
    QVERIFY(gravar(caminho(QStringLiteral("danificar.db")), banco));
    QVERIFY(cifrarArquivo(caminho(QStringLiteral("danificar.db")), caminho(QStringLiteral("danificar.bin")), chave));
    const QByteArray bom = ler(caminho(QStringLiteral("danificar.bin")));
    // Ensures two full pieces and part of a third, which the cuts and the change in the middle
    // rely on.
    QVERIFY(bom.size() > 32 + 2 * kTamPedacoCifrado);

    // Changes one bit at a position of a copy and leaves the good file as it is for the other
    // rows.
    auto trocado = [&](qsizetype pos) {
        QByteArray b = bom;
        b[pos] = char(b[pos] ^ 0x20);
        return b;
    };

    const QString corrompido = QStringLiteral("O backup está corrompido ou a chave não corresponde.");
    const QString incompleto = QStringLiteral("O backup está incompleto.");
    const QString naoEBackup = QStringLiteral("O arquivo não é um backup do tarvelo.");

    QTest::newRow("bom") << bom << chave << QString();
    QTest::newRow("chave curta") << bom << chave.left(31) << QStringLiteral("Chave de backup inválida.");
    QTest::newRow("chave vazia") << bom << QByteArray() << QStringLiteral("Chave de backup inválida.");
    QTest::newRow("outra chave") << bom << outra << corrompido;
    QTest::newRow("outra mágica") << QByteArray("KRUVBK02") + bom.mid(8) << chave << naoEBackup;
    QTest::newRow("mágica em minúsculas") << QByteArray("kruvbk01") + bom.mid(8) << chave << naoEBackup;
    // One byte short of the 32-byte prefix, so it isn't recognised as a backup at all. With all 32
    // bytes and no piece after them, the row further down gets the incomplete message instead.
    QTest::newRow("31 bytes com a mágica") << bom.left(31) << chave << naoEBackup;
    QTest::newRow("vazio") << QByteArray() << chave << naoEBackup;
    QTest::newRow("um banco sem cifra") << QByteArray("SQLite format 3") + banco.left(100) << chave << naoEBackup;
    // A libsodium aceita qualquer cabeçalho de 24 bytes: um cabeçalho mexido só aparece no primeiro pedaço
    QTest::newRow("cabeçalho mexido") << trocado(10) << chave << corrompido;
    QTest::newRow("só o cabeçalho") << bom.left(32) << chave << incompleto;
    QTest::newRow("byte mexido no primeiro pedaço") << trocado(40) << chave << corrompido;
    QTest::newRow("byte mexido no meio") << trocado(32 + kTamPedacoCifrado + 5000) << chave << corrompido;
    QTest::newRow("byte mexido no fim") << trocado(bom.size() - 1) << chave << corrompido;
    // The piece that remains is authentic, so no decryption error occurs. Only the absence of the
    // FINAL tag shows that data is gone.
    QTest::newRow("cortado no fim de um pedaço") << bom.left(32 + kTamPedacoCifrado) << chave << incompleto;
    QTest::newRow("cortado no fim de dois pedaços") << bom.left(32 + 2 * kTamPedacoCifrado) << chave << incompleto;
    QTest::newRow("cortado no meio do último") << bom.left(bom.size() - 10) << chave << corrompido;
    // The second piece comes right after the header. It is intact, but the state expects the first
    // one, so it fails to open.
    QTest::newRow("sem o último pedaço e um pedaço trocado de lugar")
        << bom.left(32) + bom.mid(32 + kTamPedacoCifrado, kTamPedacoCifrado) << chave << corrompido;
    // Depois de um último pedaço menor, o que sobra entra na mesma fatia e ela não abre
    QTest::newRow("bytes depois do final curto") << bom + QByteArray(1, 'x') << chave << corrompido;
    QTest::newRow("um pedaço inteiro depois do final curto") << bom + bom.mid(32, kTamPedacoCifrado) << chave << corrompido;

    // Correntes bem formadas cujo conteúdo não é um banco compactado
    QTest::newRow("não descompacta")
        << correnteAMao(chave, {{QByteArray("isto não é zlib"), crypto_secretstream_xchacha20poly1305_TAG_FINAL}})
        << chave << QStringLiteral("Não foi possível descompactar o backup.");
    // The stream is valid and complete but holds an empty database, which is refused just like
    // data that can't be decompressed.
    QTest::newRow("compactado vazio")
        << correnteAMao(chave, {{qCompress(QByteArray(), 9), crypto_secretstream_xchacha20poly1305_TAG_FINAL}}) << chave
        << QStringLiteral("Não foi possível descompactar o backup.");
    // Um último pedaço inteiro (65.536 bytes) com alguma coisa depois dele
    const QByteArray inteiro = bytesAleatorios(65536);
    // Here the final piece fills its slice, so it opens and the extra byte falls outside it. That
    // gives the incomplete message, unlike the short final piece above, where the extra byte
    // spoils the slice itself.
    QTest::newRow("bytes depois do final inteiro")
        << correnteAMao(chave, {{inteiro, crypto_secretstream_xchacha20poly1305_TAG_FINAL}}) + QByteArray(1, 'x') << chave
        << incompleto;
    QTest::newRow("pedaço depois do final inteiro")
        << correnteAMao(chave, {{inteiro, crypto_secretstream_xchacha20poly1305_TAG_FINAL},
                                {QByteArray("b"), crypto_secretstream_xchacha20poly1305_TAG_FINAL}})
        << chave << incompleto;
    // The content would decompress to one byte, yet it must not be restored, because no piece is
    // marked as the last.
    QTest::newRow("sem pedaço final")
        << correnteAMao(chave, {{qCompress(QByteArray("a"), 9), crypto_secretstream_xchacha20poly1305_TAG_MESSAGE}})
        << chave << incompleto;
    QTest::newRow("inteiro sem marca final")
        << correnteAMao(chave, {{inteiro, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE}}) << chave << incompleto;

    // Bombas: o tamanho que o texto compactado declara não é de confiança (4 GiB por 13 bytes; um
    // tamanho pequeno com um zlib que dá muito mais)
    const QString naoDescompacta = QStringLiteral("Não foi possível descompactar o backup.");
    QByteArray quatroGiB = qCompress(QByteArray("x"), 9);
    // qCompress puts the uncompressed size in the first 4 bytes, most significant first.
    // Overwriting them changes the claim and leaves the zlib data valid.
    quatroGiB.replace(0, 4, QByteArray("\xff\xff\xff\xff", 4));
    QTest::newRow("declara 4 GiB e dá um byte")
        << correnteAMao(chave, {{quatroGiB, crypto_secretstream_xchacha20poly1305_TAG_FINAL}}) << chave << naoDescompacta;
    QByteArray daMais = qCompress(QByteArray(4 * 1024 * 1024, '\0'), 9);
    // The explicit length is needed because the text begins with a zero byte and would otherwise
    // be read as empty. The bytes 00 00 10 00 are 0x1000.
    daMais.replace(0, 4, QByteArray("\0\0\x10\0", 4)); // declara 4096
    QTest::newRow("declara 4 KiB e dá 4 MiB")
        << correnteAMao(chave, {{daMais, crypto_secretstream_xchacha20poly1305_TAG_FINAL}}) << chave << naoDescompacta;
}

void TstBackupCripto::arquivoDanificado()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(QByteArray, chave);
    QFETCH(QString, erro);
    const QString origem = caminho(QStringLiteral("entrada.bin"));
    const QString destino = caminho(QStringLiteral("restaurado.db"));
    // The row for the good file leaves its result in the shared folder, so the destination is
    // cleared before the checks that it does not exist.
    QFile::remove(destino);
    QVERIFY(gravar(origem, arquivo));

    // Filled beforehand so that a failure which left the text alone would not match the expected
    // message.
    QString texto = QStringLiteral("sobra");
    const bool ok = decifrarArquivo(origem, destino, chave, &texto);
    if (erro.isEmpty()) {
        QVERIFY2(ok, qPrintable(texto));
        QVERIFY(QFile::exists(destino));
        return;
    }
    QVERIFY(!ok);
    QCOMPARE(texto, erro);
    QVERIFY(!QFile::exists(destino));

    // Um banco que já estava no destino fica como estava, e nada sobra ao lado dele
    QVERIFY(gravar(destino, "banco de antes"));
    // Second run of the same failure, now with a file in place and no error pointer. Output must
    // not reach the destination until the whole backup has been verified and decompressed.
    QVERIFY(!decifrarArquivo(origem, destino, chave));
    QCOMPARE(ler(destino), QByteArray("banco de antes"));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("restaurado*")}, QDir::Files),
             QStringList{QStringLiteral("restaurado.db")});
    QFile::remove(destino);
}

// Failures caused by keys and paths, not by damaged content. Paths are relative to the temporary
// folder, and the name pasta is a real folder that the running slot creates.
void TstBackupCripto::cifrarFalha_data()
{
    QTest::addColumn<bool>("cifrar");
    QTest::addColumn<QString>("origem");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<int>("tamChave");
    QTest::addColumn<QString>("erro");

    const QString banco = QStringLiteral("falha.db");
    const QString cifrado = QStringLiteral("falha.bin");
    QTest::newRow("cifrar: chave de 31") << true << banco << cifrado << 31 << QStringLiteral("Chave de backup inválida.");
    QTest::newRow("cifrar: chave de 33") << true << banco << cifrado << 33 << QStringLiteral("Chave de backup inválida.");
    QTest::newRow("cifrar: banco que não existe")
        << true << QStringLiteral("nao-existe.db") << cifrado << 32 << QStringLiteral("Não foi possível ler o banco para o backup.");
    QTest::newRow("cifrar: uma pasta no lugar do banco")
        << true << QStringLiteral("pasta") << cifrado << 32 << QStringLiteral("Não foi possível ler o banco para o backup.");
    QTest::newRow("cifrar: destino numa pasta que não existe")
        << true << banco << QStringLiteral("nao/existe/falha.bin") << 32
        << QStringLiteral("Não foi possível criar o arquivo do backup.");
    QTest::newRow("cifrar: destino é uma pasta")
        << true << banco << QStringLiteral("pasta") << 32 << QStringLiteral("Não foi possível criar o arquivo do backup.");
    QTest::newRow("decifrar: chave de 0") << false << cifrado << banco << 0 << QStringLiteral("Chave de backup inválida.");
    QTest::newRow("decifrar: arquivo que não existe")
        << false << QStringLiteral("nao-existe.bin") << QStringLiteral("falha-volta.db") << 32
        << QStringLiteral("Não foi possível ler o arquivo do backup.");
    QTest::newRow("decifrar: destino numa pasta que não existe")
        << false << cifrado << QStringLiteral("nao/existe/falha-volta.db") << 32
        << QStringLiteral("Não foi possível gravar o banco restaurado.");
    QTest::newRow("decifrar: destino é uma pasta")
        << false << cifrado << QStringLiteral("pasta") << 32 << QStringLiteral("Não foi possível gravar o banco restaurado.");
}

void TstBackupCripto::cifrarFalha()
{
    QFETCH(bool, cifrar);
    QFETCH(QString, origem);
    QFETCH(QString, destino);
    QFETCH(int, tamChave);
    QFETCH(QString, erro);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pasta")));
    QVERIFY(gravar(caminho(QStringLiteral("falha.db")), bancoDeTeste()));
    const QByteArray chave = QByteArray(tamChave, 'k');
    // An earlier row may have produced this file, and the encryption rows later check that it does
    // not exist.
    QFile::remove(caminho(QStringLiteral("falha.bin")));
    // The decryption rows need a valid backup at the start, so that the failure comes from the key
    // or path under test. Its key matches the row's key whenever the row asks for 32 bytes.
    if (!cifrar)
        QVERIFY(cifrarArquivo(caminho(QStringLiteral("falha.db")), caminho(QStringLiteral("falha.bin")), QByteArray(32, 'k')));
    // Only the row that decrypts over falha.db itself compares against this: with a refused key,
    // the database must keep its old bytes.
    const QByteArray antes = ler(caminho(cifrar ? QStringLiteral("falha.bin") : QStringLiteral("falha.db")));

    QString texto;
    const bool ok = cifrar ? cifrarArquivo(caminho(origem), caminho(destino), chave, &texto)
                           : decifrarArquivo(caminho(origem), caminho(destino), chave, &texto);
    QVERIFY(!ok);
    QCOMPARE(texto, erro);
    // Nenhum arquivo pela metade: o destino não nasce, e um destino que já existia fica igual
    if (destino == QLatin1String("falha.bin"))
        QVERIFY(!QFile::exists(caminho(destino)));
    if (destino == QLatin1String("falha.db"))
        QCOMPARE(ler(caminho(destino)), antes);
    QVERIFY(!QFile::exists(caminho(QStringLiteral("falha-volta.db"))));
    // A destination that is a folder must neither be replaced by a file nor removed.
    QVERIFY(QFileInfo(caminho(QStringLiteral("pasta"))).isDir());
    // Sem o ponteiro do erro também só devolve falso
    QVERIFY(!(cifrar ? cifrarArquivo(caminho(origem), caminho(destino), chave)
                     : decifrarArquivo(caminho(origem), caminho(destino), chave)));
}

void TstBackupCripto::hashDoArquivo()
{
    const QByteArray dados = bancoDeTeste();
    QVERIFY(gravar(caminho(QStringLiteral("hash.db")), dados));
    const QString hash = sha256Arquivo(caminho(QStringLiteral("hash.db")));
    // The expected digest comes from hashing the whole data in memory, so reading the file must
    // cover every byte, in order. The text is 64 lowercase hexadecimal digits.
    QCOMPARE(hash, QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(hash.size(), 64);
    QCOMPARE(hash, hash.toLower());
    QVERIFY(gravar(caminho(QStringLiteral("vazio.db")), QByteArray()));
    // An empty file still has a digest, while a file that can't be read gives an empty string; the
    // two cases must stay distinct.
    QCOMPARE(sha256Arquivo(caminho(QStringLiteral("vazio.db"))),
             QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QVERIFY(sha256Arquivo(caminho(QStringLiteral("nao-existe.db"))).isEmpty());
}

// O arquivo, a chave mestra, as subchaves e o registro trancado conferidos pela PyNaCl e pelo
// BLAKE2b do Python (o crypto_kdf da libsodium é um BLAKE2b com a chave, o número e o contexto)
void TstBackupCripto::conferidoPorOutraImplementacao()
{
    QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "sem /usr/bin/python3 (o comando dos testes instala)");
    QProcess temNacl;
    // Importing the module in a short process first turns a missing package into a clear message.
    // The test fails in that case; it does not skip.
    temNacl.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import nacl.bindings")});
    QVERIFY2(temNacl.waitForFinished(60000) && temNacl.exitCode() == 0, "sem python3-nacl (o comando dos testes instala)");

    const QByteArray banco = bancoDeTeste();
    QVERIFY(gravar(caminho(QStringLiteral("py.db")), banco));
    const QByteArray chave = chaveDeTeste(11);
    QVERIFY(cifrarArquivo(caminho(QStringLiteral("py.db")), caminho(QStringLiteral("py.bin")), chave));
    const Parametros p = parametrosLeves(5);
    // Outer spaces and accents are there on purpose: the derivation must use the UTF-8 bytes of
    // the password without trimming it.
    const QString senha = QStringLiteral(" Senha com acento é espaço ");
    const QByteArray mestre = derivarMestre(senha, p);
    const QJsonObject registro = trancar(QByteArray("a chave dos dados"), embrulhoDaSenha(mestre));

    // The script takes eight arguments in the order of its second line. It opens the file in
    // slices of 65553 bytes, skips the 4-byte length before the zlib data, and derives the master
    // key and subkeys anew before opening the record with the first subkey. The magic, costs and
    // contexts are written out as literals, so a change of format has to be made here too.
    const QString script = QStringLiteral(
        "import sys, zlib, json, base64, hashlib, nacl.bindings as b\n"
        "arq, chave, banco, senha, sal, mestre, subs, reg = sys.argv[1:9]\n"
        "d = open(arq, 'rb').read(); chave = bytes.fromhex(chave)\n"
        "assert d[:8] == b'KRUVBK01'\n"
        "st = b.crypto_secretstream_xchacha20poly1305_state()\n"
        "b.crypto_secretstream_xchacha20poly1305_init_pull(st, d[8:32], chave)\n"
        "pos, claro, marca = 32, b'', 0\n"
        "while pos < len(d):\n"
        "    m, marca = b.crypto_secretstream_xchacha20poly1305_pull(st, d[pos:pos+65553])\n"
        "    claro += m; pos += 65553\n"
        "assert marca == b.crypto_secretstream_xchacha20poly1305_TAG_FINAL\n"
        "original = zlib.decompress(claro[4:])\n"
        "assert int.from_bytes(claro[:4], 'big') == len(original)\n"
        "assert original == open(banco, 'rb').read()\n"
        "m = b.crypto_pwhash_alg(32, bytes.fromhex(senha), bytes.fromhex(sal), 1, 8*1024*1024, b.crypto_pwhash_ALG_ARGON2ID13)\n"
        "assert m.hex() == mestre, 'mestre'\n"
        "def kdf(k, n, ctx): return hashlib.blake2b(b'', digest_size=32, key=k, salt=n.to_bytes(8, 'little') + bytes(8), "
        "person=ctx + bytes(8)).digest()\n"
        "esperadas = [kdf(m, 1, b'trvSenha'), kdf(m, 2, b'trvSenha'), kdf(m, 1, b'trvChave'), kdf(m, 2, b'trvChave')]\n"
        "assert b''.join(esperadas).hex() == subs, 'subchaves'\n"
        "r = json.loads(reg)\n"
        "s = b.crypto_secretbox_open(base64.b64decode(r['cifra']), base64.b64decode(r['nonce']), esperadas[0])\n"
        "assert s == b'a chave dos dados'\n"
        "print('ok')\n");
    // Same order as the list in the script: password 1 and 2, then recovery key 1 and 2. Joined,
    // they are 128 bytes compared in a single step.
    const QByteArray subs =
        embrulhoDaSenha(mestre) + comprovanteDaSenha(mestre) + embrulhoDaChave(mestre) + comprovanteDaChave(mestre);
    QProcess py;
    py.start(QString::fromLatin1(kPython),
             {QStringLiteral("-c"), script, caminho(QStringLiteral("py.bin")), QString::fromLatin1(chave.toHex()),
              caminho(QStringLiteral("py.db")), QString::fromLatin1(senha.toUtf8().toHex()), QString::fromLatin1(p.sal.toHex()),
              QString::fromLatin1(mestre.toHex()), QString::fromLatin1(subs.toHex()),
              QString::fromUtf8(QJsonDocument(registro).toJson(QJsonDocument::Compact))});
    QVERIFY(py.waitForFinished(60000));
    // A failed assert ends Python with a non-zero code and writes its traceback to standard error,
    // which becomes the failure message here.
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    QCOMPARE(py.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

// Provides main and runs the class. Because the Q_OBJECT class is defined in a .cpp, the moc
// output has to be included after it; otherwise the meta-object code would not be linked.
QTEST_MAIN(TstBackupCripto)
#include "tst_backupcripto.moc"
