/*
 * Checks the encryption between this program and the phone, together with the texts and id rules
 * around it. Envelopes are sealed with cifrar, opened with decifrar and compared in both
 * directions with a Python implementation; other tests alter the key, the bytes or the associated
 * data and expect a refusal. The sealed-key test switches between two data folders to play two
 * computers. The rest are tables of error texts, summaries and ids. No server is contacted, and
 * initTestCase must point the data folder at a temporary one first.
 */
#include "vistorias/VistoriaCampo.h"
#include "vistorias/VistoriaCampoInterno.h"

#include "banco/DbLocal.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace VistoriaCampo;

namespace {

const char *const kPython = "/usr/bin/python3";

// A repeatable key, for tests that must not depend on chance. Values wrap at 256, and since 29 is
// odd the 32 bytes are all different. Seeds 3 and 9 give keys that differ in every byte.
QByteArray chaveDeTeste(char semente = 3)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 29);
    return k;
}

// Trying the import itself covers both needs: a missing interpreter fails to finish normally, and
// a missing package ends with a non-zero exit code.
bool pythonComCryptography()
{
    QProcess p;
    p.start(QString::fromLatin1(kPython), {QStringLiteral("-c"),
                                          QStringLiteral("from cryptography.hazmat.primitives.ciphers.aead import AESGCM")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Roda um trecho de python com os argumentos em hexadecimal e devolve a saída (hexadecimal)
QByteArray python(const QString &trecho, const QList<QByteArray> &args, bool *ok)
{
    // With -c, Python places what follows the snippet in sys.argv from index 1, which is why the
    // snippets read argv[1:4]. Hexadecimal carries zero bytes and other binary data through the
    // command line intact.
    QStringList lista{QStringLiteral("-c"), trecho};
    for (const QByteArray &a : args)
        lista << QString::fromLatin1(a.toHex());
    QProcess p;
    p.start(QString::fromLatin1(kPython), lista);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << p.readAllStandardError();
    // trimmed drops the newline that print adds. A failed run still returns whatever was printed,
    // so callers have to check ok before using it.
    return QByteArray::fromHex(p.readAllStandardOutput().trimmed());
}

} // namespace

// O envelope do celular (AES-256-GCM), os dados associados, o Base64 do link, a chave selada
// deste computador e os textos que o usuário lê.
class TstVistoriaCampo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first and then the other slots in declaration order; a slot ending
    // in _data is not a test but fills the table for the one it is named after.
    void initTestCase();
    void envelopeIdaEVolta_data();
    void envelopeIdaEVolta();
    void envelopeRecusado_data();
    void envelopeRecusado();
    void chaveDeTamanhoErrado_data();
    void chaveDeTamanhoErrado();
    void dadosAssociados();
    void base64url();
    void conferidoPeloPythonCryptography();
    void chaveSeladaNaoAbreNoutroComputador();
    void chaveAntigaEmBase64();
    void textoDoErro_data();
    void textoDoErro();
    void resumoDoRecebido_data();
    void resumoDoRecebido();
    void idsDoServidor_data();
    void idsDoServidor();

private:
    QTemporaryDir m_dados;
};

void TstVistoriaCampo::initTestCase()
{
    QVERIFY(disponivel());
    QVERIFY(m_dados.isValid());
    // Sends the keys and settings written by these tests to a temporary folder, away from the
    // user's own. m_dados lives as long as the test object, so later tests can return to it.
    DbLocal::usarPastaDeDados(m_dados.path());
}

void TstVistoriaCampo::envelopeIdaEVolta_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::newRow("vazio") << 0;
    QTest::newRow("um byte") << 1;
    QTest::newRow("um bloco e pouco") << 17;
    QTest::newRow("uma foto") << 250000;
}

void TstVistoriaCampo::envelopeIdaEVolta()
{
    QFETCH(int, tamanho);
    const QByteArray chave = novaChave();
    QCOMPARE(chave.size(), 32);
    QByteArray claro(tamanho, Qt::Uninitialized);
    for (int i = 0; i < tamanho; ++i)
        claro[i] = char(i * 7 + 1);
    const QByteArray ad = aad(QStringLiteral("vc0001"), QStringLiteral("e1"));
    const QByteArray a = cifrar(chave, ad, claro);
    const QByteArray b = cifrar(chave, ad, claro);
    // The fixed cost is 29 bytes: 1 for the version, 12 for the nonce and 16 for the GCM tag. An
    // empty text therefore still gives a 29-byte envelope.
    QCOMPARE(a.size(), tamanho + 29);
    QCOMPARE(a.at(0), '\x01');
    QVERIFY(a != b); // nonce novo a cada envelope
    for (const QByteArray &env : {a, b}) {
        bool ok = false;
        QCOMPARE(decifrar(chave, ad, env, &ok), claro);
        // For size 0, an opened envelope and a refused one both give an empty array; ok is what
        // tells them apart.
        QVERIFY(ok);
    }
}

void TstVistoriaCampo::envelopeRecusado_data()
{
    QTest::addColumn<int>("caso");
    QTest::newRow("28 bytes") << 0;
    QTest::newRow("versão 0x02") << 1;
    QTest::newRow("nonce mexido") << 2;
    QTest::newRow("texto cifrado mexido") << 3;
    QTest::newRow("etiqueta mexida") << 4;
    QTest::newRow("outra chave") << 5;
    QTest::newRow("outro id de envio") << 6;
    QTest::newRow("outra sessão") << 7;
    QTest::newRow("cortado no fim") << 8;
    QTest::newRow("pacote aberto como envio") << 9;
}

void TstVistoriaCampo::envelopeRecusado()
{
    QFETCH(int, caso);
    const QByteArray chave = chaveDeTeste();
    QByteArray ad = aad(QStringLiteral("vc0001"), QStringLiteral("e1"));
    // The text has 15 bytes, so the envelope has 44: version at 0, nonce at 1 to 12, ciphertext at
    // 13 to 27 and tag at 28 to 43. The cases below that change index 5, index 14 and the last
    // byte therefore hit one part each, and 28 bytes is one short of the smallest possible
    // envelope.
    QByteArray env = cifrar(chave, ad, QByteArrayLiteral("{\"tipo\":\"item\"}"));
    QByteArray chaveAoAbrir = chave;
    switch (caso) {
    case 0: env = env.left(28); break;
    case 1: env[0] = '\x02'; break;
    case 2: env[5] = char(env.at(5) ^ 0x01); break;
    case 3: env[14] = char(env.at(14) ^ 0x80); break;
    case 4: env[env.size() - 1] = char(env.at(env.size() - 1) ^ 0x01); break;
    // Cases 5, 6, 7 and 9 leave the envelope untouched and change what it is opened with. The
    // session and the sending id are not secret, but the tag covers them, so an envelope cannot be
    // moved to another place.
    case 5: chaveAoAbrir = chaveDeTeste(9); break;
    case 6: ad = aad(QStringLiteral("vc0001"), QStringLiteral("e2")); break;
    case 7: ad = aad(QStringLiteral("vc0002"), QStringLiteral("e1")); break;
    case 8: env.chop(1); break;
    case 9: ad = aadDoPacote(); break;
    }
    // Starts as true, so that the last check passes only if decifrar itself reports the failure.
    bool ok = true;
    QVERIFY(decifrar(chaveAoAbrir, ad, env, &ok).isEmpty());
    QVERIFY(!ok);
}

void TstVistoriaCampo::chaveDeTamanhoErrado_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::newRow("31") << 31;
    QTest::newRow("33") << 33;
    QTest::newRow("vazia") << 0;
}

void TstVistoriaCampo::chaveDeTamanhoErrado()
{
    QFETCH(int, tamanho);
    // 31 cuts a byte off, 0 gives an empty key, and 33 is the good key plus one "x". In that last
    // case the first 32 bytes would open the envelope, so a version that silently cut the key to
    // size would be caught.
    const QByteArray chave = chaveDeTeste().left(std::min(tamanho, 32)) + QByteArray(std::max(0, tamanho - 32), 'x');
    QVERIFY(cifrar(chave, aadDoPacote(), QByteArrayLiteral("abc")).isEmpty());
    const QByteArray bom = cifrar(chaveDeTeste(), aadDoPacote(), QByteArrayLiteral("abc"));
    bool ok = true;
    QVERIFY(decifrar(chave, aadDoPacote(), bom, &ok).isEmpty());
    QVERIFY(!ok);
}

void TstVistoriaCampo::dadosAssociados()
{
    const QByteArray rotulo(Interno::kRotulo);
    // The label's alphabet excludes "|", so the separator cannot be confused with it. Its 17
    // characters plus the 7 of "|pacote" make the 24 expected below.
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z0-9-]{17}$")).match(QString::fromLatin1(rotulo)).hasMatch());
    QCOMPARE(aadDoPacote(), rotulo + "|pacote");
    QCOMPARE(aadDoPacote().size(), 24);
    QCOMPARE(aad(QStringLiteral("vc0001"), QStringLiteral("e-17_x")), rotulo + "|vc0001|e-17_x");
}

void TstVistoriaCampo::base64url()
{
    for (int i = 0; i < 20; ++i) {
        const QString t = VistoriaCampo::base64url(novaChave());
        // 32 bytes take 44 characters in ordinary Base64, the last one being "="; without the
        // padding 43 remain.
        QCOMPARE(t.size(), 43);
        QVERIFY(!t.contains(QLatin1Char('+')) && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('=')));
    }
    // The bytes fb ff split into the six-bit values 62, 63 and 60. Ordinary Base64 writes them as
    // "+/8=", so this short input covers both replaced characters and the dropped padding.
    QCOMPARE(VistoriaCampo::base64url(QByteArray::fromHex("fbff")), QStringLiteral("-_8"));
    QCOMPARE(VistoriaCampo::base64url(QByteArray()), QString());
}

// O mesmo envelope aberto e feito por outra implementação: o AESGCM do python3-cryptography
void TstVistoriaCampo::conferidoPeloPythonCryptography()
{
    QVERIFY2(pythonComCryptography(), "falta o /usr/bin/python3 com python3-cryptography (ferramentas/testar.sh instala)");
    const QByteArray chave = novaChave();
    const QByteArray ad = aad(QStringLiteral("vc0042"), QStringLiteral("f9"));
    const QByteArray claro = QStringLiteral("{\"tipo\":\"vistoria\",\"chaves\":\"3 chaves, 1 controle\"}").toUtf8();

    // O python abre o que este programa selou
    bool ok = false;
    // The slices spell out the layout the other side relies on: version at 0, nonce at 1 to 12,
    // then ciphertext with the tag at its end.
    const QByteArray aberto = python(QStringLiteral(
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "k, ad, env = (bytes.fromhex(a) for a in sys.argv[1:4])\n"
        "assert env[0] == 1 and len(env) >= 29\n"
        "print(AESGCM(k).decrypt(env[1:13], env[13:], ad).hex())\n"), {chave, ad, cifrar(chave, ad, claro)}, &ok);
    QVERIFY(ok);
    QCOMPARE(aberto, claro);

    // Este programa abre o que o python selou
    const QByteArray envelope = python(QStringLiteral(
        "import sys, os\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "k, ad, claro = (bytes.fromhex(a) for a in sys.argv[1:4])\n"
        "n = os.urandom(12)\n"
        "print((b'\\x01' + n + AESGCM(k).encrypt(n, claro, ad)).hex())\n"), {chave, ad, claro}, &ok);
    QVERIFY(ok);
    QCOMPARE(envelope.size(), claro.size() + 29);
    QCOMPARE(decifrar(chave, ad, envelope, &ok), claro);
    QVERIFY(ok);
    // The same envelope with another sending id must fail, which shows that the Python side's
    // associated data is really being checked.
    decifrar(chave, aad(QStringLiteral("vc0042"), QStringLiteral("f10")), envelope, &ok);
    QVERIFY(!ok);
}

// Uma cópia do banco sozinha não abre o link: a chave da sessão está selada sob a chave deste
// computador, que fica fora do banco (no cofre; sem cofre, num arquivo só do usuário)
void TstVistoriaCampo::chaveSeladaNaoAbreNoutroComputador()
{
    // Drops the copy in memory, so that the computer's key has to come from storage or be made
    // anew under the temporary folder.
    Interno::esquecerChaveDoComputador();
    const QByteArray chave = novaChave();
    const QString selada = Interno::selarChave(chave);
    QVERIFY(selada.startsWith(QLatin1String("sb1:")));
    QVERIFY(!selada.contains(QString::fromLatin1(chave.toBase64())));
    QVERIFY(!selada.contains(VistoriaCampo::base64url(chave)));
    QCOMPARE(Interno::abrirChave(selada), chave);
    QVERIFY(Interno::selarChave(chave) != selada); // nonce novo
    // A mesma chave volta depois de esquecida em memória (lida de onde ficou guardada)
    Interno::esquecerChaveDoComputador();
    QCOMPARE(Interno::abrirChave(selada), chave);

    // Sem cofre nestes testes: o arquivo de configurações guarda a chave do computador, só para o dono
    QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
    QVERIFY(QFileInfo::exists(cfg.fileName()));
    const QFileDevice::Permissions permissoes = QFile::permissions(cfg.fileName());
    QVERIFY(permissoes & QFileDevice::ReadOwner);
    QVERIFY(!(permissoes & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                            | QFileDevice::WriteOther)));
    QFile arquivo(cfg.fileName());
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    // This file holds the computer's key; the session key may not appear in it, or one file would
    // be enough to open the link.
    QVERIFY(!conteudo.contains(chave.toBase64()));

    // Outro computador (outra pasta de dados, outra chave): a coluna copiada não abre
    QTemporaryDir outra;
    DbLocal::usarPastaDeDados(outra.path());
    // Changing the folder is not enough: the key still in memory would open the sealed text and
    // hide the difference. The same pair of calls afterwards brings the first computer back,
    // before outra is deleted and for the tests that follow.
    Interno::esquecerChaveDoComputador();
    QVERIFY(Interno::abrirChave(selada).isEmpty());
    DbLocal::usarPastaDeDados(m_dados.path());
    Interno::esquecerChaveDoComputador();
    QCOMPARE(Interno::abrirChave(selada), chave);

    // Bytes mexidos na coluna não abrem
    QString mexida = selada;
    // Index 10 lies past the four characters of the "sb1:" prefix, so the sealed bytes change and
    // not the marker. Choosing between A and B guarantees a different character whatever stood
    // there.
    mexida[10] = mexida.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY(Interno::abrirChave(mexida).isEmpty());
    QVERIFY(Interno::abrirChave(QStringLiteral("sb1:")).isEmpty());
    QVERIFY(Interno::abrirChave(QStringLiteral("sb1:!!!")).isEmpty());
}

void TstVistoriaCampo::chaveAntigaEmBase64()
{
    const QByteArray chave = chaveDeTeste(5);
    const QString antiga = QString::fromLatin1(chave.toBase64());
    QCOMPARE(antiga.size(), 44);
    // Text without the "sb1:" prefix is read as a plain Base64 key, so keys stored in that form
    // keep opening.
    QCOMPARE(Interno::abrirChave(antiga), chave);
    QVERIFY(Interno::abrirChave(antiga.left(40)).isEmpty());
    // 31 bytes also take 44 characters, the same as 32, so the length of the text proves nothing:
    // the decoded size has to be checked.
    QVERIFY(Interno::abrirChave(QString::fromLatin1(chave.left(31).toBase64())).isEmpty());
    QVERIFY(Interno::abrirChave(QString()).isEmpty());
}

void TstVistoriaCampo::textoDoErro_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("resposta");
    QTest::addColumn<QString>("erroRede");
    QTest::addColumn<QString>("esperado");
    const QString sumiu = QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado).");
    // The rows pin an order of choice. 404 wins whatever code the body carries, and status 0 means
    // that no answer came. Then come the known codes, and after them the general sentence with the
    // status number.
    QTest::newRow("404 vence tudo") << 404 << QJsonObject{{"erro", "sessoes_demais"}} << QString() << sumiu;
    QTest::newRow("sem resposta") << 0 << QJsonObject() << QStringLiteral("Connection refused")
                                  << QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
    QTest::newRow("20 abertas") << 409 << QJsonObject{{"erro", "sessoes_demais"}} << QString()
                                << QStringLiteral("Já há 20 vistorias abertas pelo celular. Encerre alguma "
                                                  "(\"Encerrar o celular\") e tente de novo.");
    const QString grande = QStringLiteral("A vistoria ficou grande demais para mandar ao celular (mais de 5 MB).");
    QTest::newRow("413 sem corpo") << 413 << QJsonObject() << QString() << grande;
    QTest::newRow("grande_demais") << 400 << QJsonObject{{"erro", "grande_demais"}} << QString() << grande;
    QTest::newRow("sha256") << 400 << QJsonObject{{"erro", "sha256_diferente"}} << QString()
                            << QStringLiteral("O pacote chegou diferente ao servidor (falha na rede). Tente de novo.");
    // Codes are compared with their exact case: this one falls through to the general sentence.
    QTest::newRow("código em outra caixa") << 400 << QJsonObject{{"erro", "Sha256_Diferente"}} << QString()
                                           << QStringLiteral("O servidor respondeu 400 (Sha256_Diferente).");
    QTest::newRow("500 com código") << 500 << QJsonObject{{"erro", "interno"}} << QString()
                                    << QStringLiteral("O servidor respondeu 500 (interno).");
    // In the general sentence, mensagem replaces the code, detalhes is used when mensagem is not a
    // string, as with the number 3 in the next row, and the network error serves when the body
    // says nothing.
    QTest::newRow("500 com mensagem") << 500 << QJsonObject{{"erro", "interno"}, {"mensagem", "banco fora do ar"}}
                                      << QString() << QStringLiteral("O servidor respondeu 500: banco fora do ar.");
    QTest::newRow("detalhes sem mensagem") << 502 << QJsonObject{{"mensagem", 3}, {"detalhes", "proxy"}} << QString()
                                           << QStringLiteral("O servidor respondeu 502: proxy.");
    QTest::newRow("só o erro de rede") << 503 << QJsonObject() << QStringLiteral("Service Unavailable")
                                       << QStringLiteral("O servidor respondeu 503: Service Unavailable.");
    QTest::newRow("nada") << 418 << QJsonObject() << QString() << QStringLiteral("O servidor respondeu 418.");
    QTest::newRow("sem token") << 401 << QJsonObject{{"erro", "roraz_ivarodo"}} << QString()
                               << QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): nada foi mandado ao celular. Ponha o token da API, "
                               "que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no servidor do tarvelo\").");
}

void TstVistoriaCampo::textoDoErro()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, resposta);
    QFETCH(QString, erroRede);
    QFETCH(QString, esperado);
    QCOMPARE(Interno::textoDoErroDoCelular(status, resposta, erroRede), esperado);
}

void TstVistoriaCampo::resumoDoRecebido_data()
{
    QTest::addColumn<int>("itens");
    QTest::addColumn<int>("fotos");
    QTest::addColumn<int>("comodos");
    QTest::addColumn<bool>("cabecalho");
    QTest::addColumn<int>("naoLidos");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("nada") << 0 << 0 << 0 << false << 0 << QStringLiteral("Nada novo do celular.");
    QTest::newRow("só não lidos") << 0 << 0 << 0 << false << 3
                                  << QStringLiteral("Nada novo do celular. 3 envio(s) não puderam ser lidos.");
    QTest::newRow("um de cada") << 1 << 1 << 1 << false << 0
                                << QStringLiteral("Chegaram do celular: 1 item, 1 foto, 1 cômodo novo.");
    QTest::newRow("2 itens, 1 foto e o cabeçalho")
        << 2 << 1 << 0 << true << 0 << QStringLiteral("Chegaram do celular: 2 itens, 1 foto, leituras/chaves/observações.");
    QTest::newRow("vários e um não lido") << 12 << 5 << 2 << false << 1
                                         << QStringLiteral("Chegaram do celular: 12 itens, 5 fotos, 2 cômodos novos. "
                                                           "1 envio(s) não puderam ser lidos.");
}

void TstVistoriaCampo::resumoDoRecebido()
{
    QFETCH(int, itens);
    QFETCH(int, fotos);
    QFETCH(int, comodos);
    QFETCH(bool, cabecalho);
    QFETCH(int, naoLidos);
    QFETCH(QString, esperado);
    Recebido r;
    r.itens = itens;
    r.fotos = fotos;
    r.comodosNovos = comodos;
    r.cabecalho = cabecalho;
    r.naoLidos = naoLidos;
    QCOMPARE(r.texto(), esperado);
    // Unread envelopes do not count as news: with 3 unread and nothing else the text still opens
    // with "Nada novo" and chegouAlgo is false. The header alone does count, although it adds to
    // no number.
    QCOMPARE(r.chegouAlgo(), itens + fotos + comodos > 0 || cabecalho);
}

void TstVistoriaCampo::idsDoServidor_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("simples") << QStringLiteral("e17") << true;
    QTest::newRow("com - e _") << QStringLiteral("A-b_9") << true;
    // The rows for 60 and 61 fix the longest id accepted. Up to there, ASCII letters, digits, "-"
    // and "_" pass; slashes, dots and accented letters do not.
    QTest::newRow("60") << QString(60, QLatin1Char('x')) << true;
    QTest::newRow("61") << QString(61, QLatin1Char('x')) << false;
    QTest::newRow("vazio") << QString() << false;
    QTest::newRow("subir pasta") << QStringLiteral("../../etc/passwd") << false;
    QTest::newRow("barra") << QStringLiteral("a/b") << false;
    QTest::newRow("ponto") << QStringLiteral("a.jpg") << false;
    QTest::newRow("consulta") << QStringLiteral("a?x=1") << false;
    QTest::newRow("acento") << QStringLiteral("ção") << false;
    QTest::newRow("espaço") << QStringLiteral("a b") << false;
    // O "$" de uma expressão aceita uma quebra de linha no fim: o id dela iria para o caminho
    QTest::newRow("quebra de linha no fim") << QStringLiteral("ok\n") << false;
    QTest::newRow("quebra de linha no meio") << QStringLiteral("ok\nx") << false;
}

void TstVistoriaCampo::idsDoServidor()
{
    QFETCH(QString, id);
    QFETCH(bool, aceito);
    QCOMPARE(Interno::idAceitavel(id), aceito);
}

QTEST_MAIN(TstVistoriaCampo)
#include "tst_vistoriacampo.moc"
