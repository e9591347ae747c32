/*
 * Sends and fetches photo files and document contents through SyncRede against a fake server in
 * the same process, and checks the requests, the files on disk and the marks in the database. Each
 * test gets a new BancoTeste, a FakeWebApi that records requests and a FakeSync that answers them;
 * they are created in that order and released in reverse. The helpers write rows and files, then
 * enviar and baixar run one whole pass and wait for its end. What a pass has settled goes to
 * sync_arquivos_ok and what has to wait goes to sync_arquivos_espera, so many tests run a second
 * pass to see what is asked for again.
 */
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeSync.h"
#include "FakeWebApi.h"

#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "documentos/DocumentosEmitidos.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The same text is given to the client's vault and to the computer registered in the fake server,
// so the two agree on who is calling.
const QString kToken = QStringLiteral("tok-1");
// Sixteen lowercase hexadecimal digits, the form a photo id must have to become a file name;
// nomesRecebidosRuins goes through ids that break it.
const QString kFoto = QStringLiteral("0123456789abcdef");
const QString kFoto2 = QStringLiteral("fedcba9876543210");

// A fixed 32-byte key: with semente 1 the bytes are 1, 4, 7 and so on up to 94. Another semente
// changes every byte, which gives a wrong key of the right length.
QByteArray chaveDados(int semente = 1)
{
    QByteArray k;
    for (int i = 0; i < 32; ++i)
        k.append(char(i * 3 + semente));
    return k;
}

// Content that can be made again for the comparison instead of being kept. With semente 1 it
// begins 1, 32, 63 and wraps at 251, so the tenth byte is 280 % 251 = 29. Different sementes start
// at different values, so swapped files show up.
QByteArray bytesDe(int n, int semente)
{
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char((i * 31 + semente) % 251));
    return b;
}

QString sha(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

QString chaveDe(const QString &nome) { return SyncArquivos::chaveDoArquivo(nome); }

// pai is a QVariant so that a test can store a text such as ../x where a number belongs. The
// parent column follows from the table: id_imovel for anuncio_fotos, id_vistoria otherwise.
bool inserirFoto(const QString &tabela, const QVariant &pai, const QString &id)
{
    const QString coluna = tabela == QLatin1String("anuncio_fotos") ? QStringLiteral("id_imovel") : QStringLiteral("id_vistoria");
    return BancoTeste::exec(QStringLiteral("INSERT INTO %1 (%2, id) VALUES (?, ?)").arg(tabela, coluna), {pai, id});
}

// tamanho is passed apart from conteudo because a row received from another computer knows the
// size before it has the bytes: a NULL content with size 700 is a document still to be fetched.
bool inserirDocumento(qint64 id, const QVariant &conteudo, int tamanho)
{
    return BancoTeste::exec(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, nome_arquivo, tamanho, conteudo) "
                                           "VALUES (?, 'contrato', 'doc.pdf', ?, ?)"),
                            {id, tamanho, conteudo});
}

// Turns a name relative to the data folder into a full path. It joins the two and checks nothing,
// which nomesRecebidosRuins relies on to find where a bad name would lead.
QString noDisco(const QString &relativo) { return DbLocal::pastaDeDados() + QLatin1Char('/') + relativo; }

// Creates the folder when needed and is true only when every byte was accepted. The file is closed
// when f goes out of scope.
bool escrever(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives an empty array both for an empty file and for one that can't be opened; where the
// difference matters, the tests ask QFileInfo::exists.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Os ".parcial" que sobraram em qualquer lugar da pasta de dados
QStringList parciais()
{
    // Searches the whole data folder and not just the folder of the file under test, so a partial
    // file left in an unexpected place is found too.
    QStringList achados;
    QDirIterator it(DbLocal::pastaDeDados(), {QStringLiteral("*.parcial")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        achados << it.next();
    return achados;
}

// Counts the rows of one file key in either of the two control tables. The table name is put in
// the text because it can't be bound.
int marcadas(const QString &tabela, const QString &chave)
{
    return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE chave = ?").arg(tabela), {chave});
}

// Keeps the order in which the requests arrived, so a test can check the order of the files as
// well as which ones went.
QStringList caminhosDosPedidos(const FakeWebApi &api, const QByteArray &metodo)
{
    QStringList lista;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.metodo == metodo)
            lista << p.caminho;
    return lista;
}

} // namespace

// Besides the tests, the class holds the two wrappers that make the asynchronous passes look
// synchronous to them.
class TstArquivos : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Has to outlive m_sync, which is built on it. Members are destroyed in reverse order of
    // declaration, so keep this one first.
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeSync> m_sync;

    // Uma passada de envio inteira; a conclusão vem uma vez só
    bool enviar(QString *mensagem = nullptr)
    {
        // The lambda writes to these locals by reference while qWaitFor runs the event loop, so
        // the function must not leave before the pass ends. Up to 20 seconds are allowed for that.
        int vezes = 0;
        bool ok = false;
        QString texto;
        SyncRede::instancia().enviarArquivos([&](bool o, const QString &t) {
            ++vezes;
            ok = o;
            texto = t;
        });
        if (!QTest::qWaitFor([&] { return vezes > 0; }, 20000))
            return false;
        // Lets events that are already queued run once more, so that a conclusion reported a
        // second time is counted before the check.
        QTest::qWait(0);
        if (vezes != 1)
            qWarning("a conclusão veio %d vezes", vezes);
        // Filled in for a failed pass as well, because several tests compare the text of the
        // failure. After a timeout it is left untouched.
        if (mensagem)
            *mensagem = texto;
        return ok && vezes == 1;
    }
    bool baixar()
    {
        // The conclusion of a download carries no result. True means that the pass ended, and
        // ended once, even if a file failed, so the tests have to look at the files and the marks.
        int vezes = 0;
        SyncRede::instancia().baixarArquivos([&] { ++vezes; });
        return QTest::qWaitFor([&] { return vezes > 0; }, 20000) && vezes == 1;
    }
    // Makes the envelope that another computer with the same key would have uploaded, so the tests
    // can fill the server without sending anything.
    QByteArray selar(const QByteArray &b) const { return SyncLotes::cifrar(b, chaveDados()); }

private slots:
    // The order counts: the vault lives in the folder of the database, and FakeSync needs the
    // FakeWebApi that it answers through.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_api = std::make_unique<FakeWebApi>();
        QVERIFY(m_api->ouvindo());
        m_api->usarComoApi();
        m_sync = std::make_unique<FakeSync>(*m_api);
        FakeSync::Computador c;
        c.numero = 1;
        c.nome = QStringLiteral("Balcão");
        c.token = kToken.toLatin1();
        m_sync->computadores << c;
        m_sync->responsavel = 1;
        // The key is stored in base64, since the column holds text. It must be the key that selar
        // uses, or no file placed on the server could be opened here.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, backup_chave_dados) VALUES (1, 'Imob', ?)"),
                                 {QString::fromLatin1(chaveDados().toBase64())}));
        // An UPDATE, so it counts on the row being there in a new database. With no such row it
        // would change nothing and still succeed.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'computador'")));
        // SyncRede is one object for the whole run. This checks that it works with the key of the
        // present database before any test depends on it.
        QCOMPARE(SyncRede::instancia().chave(), chaveDados());
        CapturaDeLog::ligar();
        CapturaDeLog::mensagens().clear();
    }
    // Reverse order of creation: the fake answers go before the server they are built on, and the
    // database goes last.
    void cleanup()
    {
        CapturaDeLog::desligar();
        m_sync.reset();
        m_api.reset();
        m_banco.reset();
    }

    void chaveDoArquivo();
    void enviaFotosEDocumentosUmaVez();
    void respostaDoEnvio_data();
    void respostaDoEnvio();
    void recusaRepetidaFicaAnotada();
    void limitesDeTamanho();
    void vinteCincoEmDuasPassadas();
    void baixaFotosEDocumentos();
    void baixadoRuim_data();
    void baixadoRuim();
    void nomesRecebidosRuins_data();
    void nomesRecebidosRuins();
    void gravarQueNaoTrocaApagaOParcial();
    void apagarArquivosDaLinha();
};

// The expected keys are written out instead of calculated. Both ends must get the same key from
// the same name, so a change in the calculation has to fail here: files already sent would no
// longer be found.
void TstArquivos::chaveDoArquivo()
{
    QCOMPARE(SyncArquivos::chaveDoArquivo(QStringLiteral("db/anuncios/5/0123456789abcdef-g.jpg")),
             QStringLiteral("a6bb39d6b661b7ede516d019f2da87326545b204a51f4dd90a1ef30b6baa1303"));
    // A document has no path on disk, because its bytes are in the database. Its key is the one of
    // the name documentos_emitidos/7, and descricao gives the text that failure messages use for
    // it.
    const SyncArquivos::Arquivo doc = SyncArquivos::arquivoDoDocumento(7);
    QCOMPARE(doc.chave, QStringLiteral("5c76eef7ff1b6ff440e44459fecaddadd744a1e2e16266699743afae2be4091c"));
    QCOMPARE(doc.caminho, QString());
    QCOMPARE(doc.idDocumento, qint64(7));
    QCOMPARE(doc.descricao(), QStringLiteral("documento 7"));
}

// Of the two photos and two documents, four files can go: two sizes of the first photo, the one
// size of the second that is on disk, and document 7. Document 8 has a size but no content here,
// so there is nothing to send.
void TstArquivos::enviaFotosEDocumentosUmaVez()
{
    const QString g = QStringLiteral("db/anuncios/5/%1-g.jpg").arg(kFoto);
    const QString m = QStringLiteral("db/anuncios/5/%1-m.jpg").arg(kFoto);
    const QString vg = QStringLiteral("db/vistorias/9/%1-g.jpg").arg(kFoto2);
    QVERIFY(inserirFoto(QStringLiteral("anuncio_fotos"), 5, kFoto));
    QVERIFY(inserirFoto(QStringLiteral("vistoria_fotos"), 9, kFoto2)); // só a grande está aqui
    QVERIFY(escrever(noDisco(g), bytesDe(3000, 1)));
    QVERIFY(escrever(noDisco(m), bytesDe(500, 2)));
    QVERIFY(escrever(noDisco(vg), bytesDe(800, 3)));
    QVERIFY(inserirDocumento(7, bytesDe(1200, 4), 1200));
    QVERIFY(inserirDocumento(8, QVariant(QMetaType(QMetaType::QByteArray)), 900)); // veio de outro computador

    QString texto;
    QVERIFY2(enviar(&texto), qPrintable(texto));
    QCOMPARE(texto, QString());
    // The order is part of the check: photos of ads, photos of inspections, then documents, with
    // -g before -m for the same photo.
    const QStringList esperados = {chaveDe(g), chaveDe(m), chaveDe(vg), chaveDe(QStringLiteral("documentos_emitidos/7"))};
    QStringList caminhos;
    for (const QString &k : esperados)
        caminhos << QStringLiteral("/v1/sync/arquivos/") + k;
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT"), caminhos);

    // Cada corpo é o envelope dos bytes do arquivo, com os cabeçalhos na ordem certa
    const QList<QByteArray> originais = {bytesDe(3000, 1), bytesDe(500, 2), bytesDe(800, 3), bytesDe(1200, 4)};
    for (int i = 0; i < esperados.size(); ++i) {
        // The position is the same in the list of requests as in esperados, since this pass makes
        // nothing but the four PUTs compared above.
        const FakeWebApi::Pedido p = m_api->pedidos().at(i);
        QCOMPARE(p.cabecalho("X-Computador"), QByteArray("1"));
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
        // The hash is of the body as it travels, already encrypted, not of the original file; the
        // server can check it without having the key.
        QCOMPARE(p.cabecalho("X-Conteudo-Sha256"), sha(p.corpo).toLatin1());
        QVERIFY(p.corpo.startsWith("TRS1"));
        QCOMPARE(SyncLotes::decifrar(p.corpo, chaveDados()), originais.at(i));
        QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), esperados.at(i)), 1);
    }

    // Tudo marcado: a passada seguinte não manda nada
    m_api->limparPedidos();
    QVERIFY(enviar());
    QCOMPARE(m_api->pedidos().size(), 0);
}

// Gives the status and error code for the first file, whether the pass should succeed, and the
// exact text for the user. 200, 201 and 204 all count as accepted.
void TstArquivos::respostaDoEnvio_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<bool>("passadaOk");
    QTest::addColumn<QString>("mensagem");

    const QString arquivo = QStringLiteral("Não consegui mandar o arquivo db/anuncios/5/%1-g.jpg: ").arg(kFoto);
    QTest::newRow("200") << 200 << QString() << true << QString();
    QTest::newRow("201") << 201 << QString() << true << QString();
    QTest::newRow("204") << 204 << QString() << true << QString();
    // The usual text gives the number of the status, and the code in brackets when the server
    // sends one, as in the 503 row.
    QTest::newRow("500 para a passada") << 500 << QString() << false << arquivo + QStringLiteral("O servidor respondeu 500.");
    QTest::newRow("503 para a passada") << 503 << QStringLiteral("manutencao") << false
                                        << arquivo + QStringLiteral("O servidor respondeu 503 (manutencao).");
    QTest::newRow("401 tenta de novo") << 401 << QString() << false
                                       << arquivo
                                              + QStringLiteral("O servidor não aceita mais o acesso deste computador (ele caiu: outro "
                                                               "computador recuperou o backup, por exemplo). Em Configurações → Usuários "
                                                               "e rede, clique em \"Entrar numa rede\" e peça para o computador "
                                                               "responsável aprovar de novo: o número e os dados daqui continuam.");
    QTest::newRow("408 tenta de novo") << 408 << QString() << false << arquivo + QStringLiteral("O servidor respondeu 408.");
    QTest::newRow("429 tenta de novo") << 429 << QStringLiteral("devagar") << false
                                       << arquivo + QStringLiteral("O servidor respondeu 429 (devagar).");
    // The same status could mean several things, so the code decides here: computador_revogado
    // gets a sentence that says what to do, instead of the number.
    QTest::newRow("403 revogado tenta de novo")
        << 403 << QStringLiteral("computador_revogado") << false
        << arquivo + QStringLiteral("Este computador foi tirado da rede (revogado). Peça a quem administra para reativar.");
    // Uma recusa 4xx não põe o arquivo como se estivesse no servidor: os outros esperariam por ele para sempre
    QTest::newRow("400 fica para a próxima") << 400 << QStringLiteral("arquivo_invalido") << false
                                             << arquivo + QStringLiteral("O servidor respondeu 400 (arquivo_invalido).");
    QTest::newRow("404 fica para a próxima") << 404 << QString() << false << arquivo + QStringLiteral("O servidor respondeu 404.");
    QTest::newRow("413 fica para a próxima") << 413 << QStringLiteral("grande_demais") << false
                                             << arquivo + QStringLiteral("O servidor respondeu 413 (grande_demais).");
}

// O primeiro arquivo recebe a resposta da tabela; o segundo é aceito quando a passada segue
void TstArquivos::respostaDoEnvio()
{
    QFETCH(int, status);
    QFETCH(QString, erro);
    QFETCH(bool, passadaOk);
    QFETCH(QString, mensagem);

    const QString g = QStringLiteral("db/anuncios/5/%1-g.jpg").arg(kFoto);
    const QString m = QStringLiteral("db/anuncios/5/%1-m.jpg").arg(kFoto);
    QVERIFY(inserirFoto(QStringLiteral("anuncio_fotos"), 5, kFoto));
    QVERIFY(escrever(noDisco(g), bytesDe(100, 1)));
    QVERIFY(escrever(noDisco(m), bytesDe(100, 2)));
    // Set for the key of the first file only, with the accepted statuses going through the same
    // door. The second file gets the normal answer of the server.
    m_sync->recusarArquivo.insert(chaveDe(g), {status, erro});

    QString texto;
    QCOMPARE(enviar(&texto), passadaOk);
    QCOMPARE(texto, mensagem);
    // A refused file must not be marked: the mark means that the others can count on finding it on
    // the server.
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(g)), passadaOk ? 1 : 0);
    // Depois de uma falha o segundo arquivo espera o próximo ciclo
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").size(), passadaOk ? 2 : 1);
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(m)), passadaOk ? 1 : 0);
    int vezes = 0;
    // The failure can also be read after the pass is over, with the number of times it happened,
    // and both agree with what the pass reported.
    QCOMPARE(SyncArquivos::falhaDeEnvio(&vezes), mensagem);
    QCOMPARE(vezes, passadaOk ? 0 : 1);

    // Cleared so that the counts below are of the second pass alone.
    m_api->limparPedidos();
    if (passadaOk) {
        // O que subiu não volta a ser mandado
        QVERIFY(enviar());
        QCOMPARE(m_api->pedidos().size(), 0);
        return;
    }
    // O que falhou vai de novo na passada seguinte, e sobe quando o servidor aceita
    m_sync->recusarArquivo.clear();
    QVERIFY(enviar(&texto));
    // Two now: the first file is tried again, and the second goes for the first time, since the
    // earlier pass stopped before it.
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").size(), 2);
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(g)), 1);
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(m)), 1);
    QCOMPARE(SyncArquivos::falhaDeEnvio(&vezes), QString());
    QCOMPARE(vezes, 0);
}

// Um documento que o servidor recusa sempre: as passadas contam a falha, o ciclo diz o que não foi
// e os lotes esperam; quando ele sobe, a anotação some
void TstArquivos::recusaRepetidaFicaAnotada()
{
    QString erro;
    // Stored through the application's own function and not by a direct INSERT, so the id isn't
    // known beforehand; the key and the sentence are built from the one returned.
    const qint64 id = DocumentosEmitidos::gravar(QStringLiteral("pessoa"), 1, QStringLiteral("Contrato.pdf"),
                                                 QByteArray("%PDF-1.4 conteudo"), &erro);
    QVERIFY2(id > 0, qPrintable(erro));
    const QString chave = SyncArquivos::arquivoDoDocumento(id).chave;
    m_sync->recusarArquivo.insert(chave, {422, QStringLiteral("conteudo_recusado")});
    const QString frase = QStringLiteral("Não consegui mandar o arquivo documento %1: O servidor respondeu 422 (conteudo_recusado).").arg(id);
    // Each pass makes one PUT, gets 422 and raises the count by one: 1, 2, 3. The text stays the
    // same, so the count is what tells a lasting refusal from a passing one.
    for (int vez = 1; vez <= 3; ++vez) {
        QString texto;
        QVERIFY(!enviar(&texto));
        QCOMPARE(texto, frase);
        int vezes = 0;
        QCOMPARE(SyncArquivos::falhaDeEnvio(&vezes), frase);
        QCOMPARE(vezes, vez);
    }
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chave), 0);
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").size(), 3);

    // O ciclo inteiro para no arquivo: a mudança capturada espera, e a frase é a do ciclo
    SyncLocal::ligarCaptura(true);
    // Gives the cycle a captured change to send, so that an empty list of lots at the server means
    // that it was held back and not that there was none.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')")));
    QString doCiclo;
    bool veio = false;
    // Runs the whole cycle, where files go before lots. A lot may speak of a document, and the
    // others would look for its content on the server in vain if the lot went first.
    SyncRede::instancia().enviar([&](bool ok, const QString &t) {
        // Set before the check: a QVERIFY that fails here leaves the lambda alone, and the wait
        // below would run its full 20 seconds.
        veio = true;
        QVERIFY(!ok);
        doCiclo = t;
    });
    QVERIFY(QTest::qWaitFor([&] { return veio; }, 20000));
    QCOMPARE(doCiclo, frase);
    QVERIFY(m_sync->lotes.isEmpty());

    m_sync->recusarArquivo.clear();
    QVERIFY(enviar());
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chave), 1);
    // Starts at -1 so that the 0 below has to come from falhaDeEnvio.
    int vezes = -1;
    QCOMPARE(SyncArquivos::falhaDeEnvio(&vezes), QString());
    QCOMPARE(vezes, 0);
}

// 20 MiB are 20971520 bytes: a file of exactly that size goes, one byte more doesn't. Neither the
// empty nor the oversized file is reported as a failure, so the pass goes on to the third one.
void TstArquivos::limitesDeTamanho()
{
    // Na ordem das fotos: o vazio, o de 20 MiB + 1 e o de 20 MiB certinho
    QVERIFY(inserirFoto(QStringLiteral("anuncio_fotos"), 1, kFoto));
    const QString vazio = QStringLiteral("db/anuncios/1/%1-g.jpg").arg(kFoto);
    const QString grande = QStringLiteral("db/anuncios/1/%1-m.jpg").arg(kFoto);
    QVERIFY(inserirFoto(QStringLiteral("anuncio_fotos"), 2, kFoto));
    const QString noLimite = QStringLiteral("db/anuncios/2/%1-g.jpg").arg(kFoto);
    QVERIFY(escrever(noDisco(vazio), QByteArray()));
    QVERIFY(escrever(noDisco(grande), QByteArray(20971521, 'x')));
    QVERIFY(escrever(noDisco(noLimite), QByteArray(20971520, 'y')));

    QVERIFY(enviar());
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT"), QStringList{QStringLiteral("/v1/sync/arquivos/") + chaveDe(noLimite)});
    QCOMPARE(SyncLotes::decifrar(m_sync->arquivos.value(chaveDe(noLimite)), chaveDados()).size(), 20971520);
    // The two that were not sent are marked as well. Otherwise each pass would look at them again
    // and they would take places among the files to send.
    for (const QString &c : {vazio, grande, noLimite})
        QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(c)), 1);
    m_api->limparPedidos();
    QVERIFY(enviar());
    QCOMPARE(m_api->pedidos().size(), 0);
}

// A pass takes at most 20 files, so 25 documents need two: 20 and then 5.
void TstArquivos::vinteCincoEmDuasPassadas()
{
    for (int i = 1; i <= 25; ++i)
        QVERIFY(inserirDocumento(i, bytesDe(50, i), 50));
    QCOMPARE(SyncArquivos::paraEnviar(20).size(), 20);
    QVERIFY(enviar());
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").size(), 20);
    // The last one is document 20, so the documents go in the order of their ids and the second
    // pass continues with 21.
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").last(),
             QStringLiteral("/v1/sync/arquivos/") + chaveDe(QStringLiteral("documentos_emitidos/20")));
    m_api->limparPedidos();
    QVERIFY(enviar());
    QCOMPARE(caminhosDosPedidos(*m_api, "PUT").size(), 5);
    QCOMPARE(m_sync->arquivos.size(), 25);
}

// Here there are rows and no files, as after receiving a lot. Three requests are expected: two
// sizes of the photo and document 4. Document 5 has size 0, so its empty content is complete as it
// is.
void TstArquivos::baixaFotosEDocumentos()
{
    const QString g = QStringLiteral("db/vistorias/3/%1-g.jpg").arg(kFoto);
    const QString m = QStringLiteral("db/vistorias/3/%1-m.jpg").arg(kFoto);
    QVERIFY(inserirFoto(QStringLiteral("vistoria_fotos"), 3, kFoto));
    QVERIFY(inserirDocumento(4, QVariant(QMetaType(QMetaType::QByteArray)), 700));
    QVERIFY(inserirDocumento(5, QVariant(QMetaType(QMetaType::QByteArray)), 0)); // sem conteúdo nenhum: não se busca
    m_sync->arquivos.insert(chaveDe(g), selar(bytesDe(2000, 7)));
    m_sync->arquivos.insert(chaveDe(m), selar(bytesDe(300, 8)));
    m_sync->arquivos.insert(chaveDe(QStringLiteral("documentos_emitidos/4")), selar(bytesDe(700, 9)));
    // Capture has to be on for the last comparison of sync_mudancas to mean anything: with it off,
    // storing the content would add no change in any case.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));
    const int mudancas = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas"));

    // Connected before the pass, so no signal can be missed while the pass runs.
    QSignalSpy dados(&SyncRede::instancia(), &SyncRede::dadosRecebidos);
    QVERIFY(baixar());
    QCOMPARE(caminhosDosPedidos(*m_api, "GET").size(), 3);
    QCOMPARE(lerArquivo(noDisco(g)), bytesDe(2000, 7));
    QCOMPARE(lerArquivo(noDisco(m)), bytesDe(300, 8));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id = 4")).toByteArray(), bytesDe(700, 9));
    // A download goes through a .parcial file first; none may be left once the real names are in
    // place.
    QCOMPARE(parciais(), QStringList());
    for (const QString &c : {g, m, QStringLiteral("documentos_emitidos/4")})
        QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(c)), 1);
    // O conteúdo que chega não vira mudança a mandar de volta
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), mudancas);
    // wait accepts a signal that comes after it is called, so the notice to the screens is
    // expected once the pass has ended, within 5 seconds.
    QVERIFY(dados.wait(5000));

    // Nada mais falta: a passada seguinte não pede nada
    m_api->limparPedidos();
    QVERIFY(baixar());
    QCOMPARE(m_api->pedidos().size(), 0);
    // Uma foto apagada à mão é buscada de novo
    QVERIFY(QFile::remove(noDisco(m)));
    QVERIFY(baixar());
    QCOMPARE(caminhosDosPedidos(*m_api, "GET"), QStringList{QStringLiteral("/v1/sync/arquivos/") + chaveDe(m)});
    QCOMPARE(lerArquivo(noDisco(m)), bytesDe(300, 8));
}

// The names are also the values that the test compares to choose how to spoil the envelope. They
// have to match letter by letter: a name without a branch would leave the envelope good.
void TstArquivos::baixadoRuim_data()
{
    QTest::addColumn<QString>("caso");
    for (const char *c : {"outra marca", "44 bytes", "outra chave", "byte trocado", "sem arquivo no servidor", "vazio",
                          "aberto passa de 20 MiB"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// Nada se grava, nada fica pela metade, e a chave espera 10 minutos antes de ser pedida de novo
void TstArquivos::baixadoRuim()
{
    QFETCH(QString, caso);
    const QString g = QStringLiteral("db/anuncios/8/%1-g.jpg").arg(kFoto);
    const QString m = QStringLiteral("db/anuncios/8/%1-m.jpg").arg(kFoto);
    QVERIFY(inserirFoto(QStringLiteral("anuncio_fotos"), 8, kFoto));
    // Kept whole, because the end of the test puts it on the server to see the file recover.
    const QByteArray bom = selar(bytesDe(900, 5));
    QByteArray ruim = bom;
    // Each case spoils one thing: the mark at the start, the length, the key, a single bit in the
    // middle, or the size once opened. The last one has a perfectly good envelope around 20971521
    // bytes and is refused for its size alone.
    if (caso == QLatin1String("outra marca"))
        ruim.replace(0, 4, "TRS2");
    else if (caso == QLatin1String("44 bytes"))
        ruim = bom.left(44);
    else if (caso == QLatin1String("outra chave"))
        ruim = SyncLotes::cifrar(bytesDe(900, 5), chaveDados(2));
    else if (caso == QLatin1String("byte trocado"))
        ruim[ruim.size() / 2] = char(ruim.at(ruim.size() / 2) ^ 0x01);
    else if (caso == QLatin1String("vazio"))
        ruim.clear();
    else if (caso == QLatin1String("aberto passa de 20 MiB")) // nenhum arquivo sobe com mais que isso
        ruim = selar(QByteArray(20971521, 'j'));
    // Without an entry for the key the server has no such file. This case must be treated like a
    // spoiled one and get the same wait.
    if (caso != QLatin1String("sem arquivo no servidor"))
        m_sync->arquivos.insert(chaveDe(g), ruim);
    // The second file is good and comes after the bad one, so its arrival shows that a bad file
    // doesn't end the pass.
    m_sync->arquivos.insert(chaveDe(m), selar(bytesDe(100, 6)));

    // Taken before the pass, as the lower limit for the end of the wait.
    const QDateTime antes = QDateTime::currentDateTime();
    QVERIFY(baixar());
    QVERIFY(!QFileInfo::exists(noDisco(g)));
    QCOMPARE(lerArquivo(noDisco(m)), bytesDe(100, 6)); // a falha não para a passada
    QCOMPARE(parciais(), QStringList());
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_ok"), chaveDe(g)), 0);
    const QDateTime ate = QDateTime::fromString(
        BancoTeste::valor(QStringLiteral("SELECT ate FROM sync_arquivos_espera WHERE chave = ?"), {chaveDe(g)}).toString(),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(ate.isValid());
    // Ten minutes are 600 seconds, with one second of slack each way because ate is stored without
    // milliseconds. A pass at 12:00:00.900 stores 12:10:00, which is 599.1 seconds later.
    QVERIFY(ate >= antes.addSecs(599) && ate <= QDateTime::currentDateTime().addSecs(601));

    // Dentro dos 10 minutos não se pede de novo; vencida a espera, sim, e a boa marca tira a espera
    m_api->limparPedidos();
    QVERIFY(baixar());
    QCOMPARE(m_api->pedidos().size(), 0);
    // Moves the end of the wait into the past, so the test doesn't have to sit through the ten
    // minutes.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_arquivos_espera SET ate = '2000-01-01 00:00:00'")));
    m_sync->arquivos.insert(chaveDe(g), bom);
    QVERIFY(baixar());
    QCOMPARE(lerArquivo(noDisco(g)), bytesDe(900, 5));
    // The row has to go after a success, or a past failure would stay on record for a file that is
    // already here.
    QCOMPARE(marcadas(QStringLiteral("sync_arquivos_espera"), chaveDe(g)), 0);
}

// Each row has one bad part, the parent or the id, and the other is valid, so a refusal can be put
// down to that part alone. A parent has to be a positive whole number; an id has to have exactly
// 16 lowercase hexadecimal digits, so 15, 17, a capital or a g are enough to reject it.
void TstArquivos::nomesRecebidosRuins_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QVariant>("pai");
    QTest::addColumn<QString>("id");

    const QString a = QStringLiteral("anuncio_fotos");
    const QString v = QStringLiteral("vistoria_fotos");
    QTest::newRow("pai ../x") << a << QVariant(QStringLiteral("../x")) << kFoto;
    QTest::newRow("pai ..") << v << QVariant(QStringLiteral("..")) << kFoto;
    QTest::newRow("pai 0") << a << QVariant(0) << kFoto;
    QTest::newRow("pai negativo") << v << QVariant(-3) << kFoto;
    QTest::newRow("pai com barra") << a << QVariant(QStringLiteral("1/2")) << kFoto;
    QTest::newRow("pai com letra") << a << QVariant(QStringLiteral("12a")) << kFoto;
    QTest::newRow("pai com espaço") << v << QVariant(QStringLiteral("7 x")) << kFoto;
    QTest::newRow("id ../x") << a << QVariant(5) << QStringLiteral("../x");
    QTest::newRow("id ../../../../etc/senha") << v << QVariant(5) << QStringLiteral("../../../../etc/senha");
    QTest::newRow("id maiúsculo") << a << QVariant(5) << QStringLiteral("0123456789ABCDEF");
    QTest::newRow("id de 15") << a << QVariant(5) << QStringLiteral("0123456789abcde");
    QTest::newRow("id de 17") << v << QVariant(5) << QStringLiteral("0123456789abcdef0");
    QTest::newRow("id com g") << a << QVariant(5) << QStringLiteral("0123456789abcdeg");
    QTest::newRow("id com barra") << a << QVariant(5) << QStringLiteral("01234567/9abcdef");
    QTest::newRow("id vazio") << v << QVariant(5) << QStringLiteral("");
}

// Uma linha recebida com nome fora do formato não vira caminho: nem para mandar, nem para baixar,
// nem para apagar, e nenhum arquivo fora da pasta é lido ou escrito
void TstArquivos::nomesRecebidosRuins()
{
    QFETCH(QString, tabela);
    QFETCH(QVariant, pai);
    QFETCH(QString, id);

    // The database takes the row as it is. The name is examined when a path is to be made from it,
    // and that is what the rest of the test goes through.
    QVERIFY(inserirFoto(tabela, pai, id));
    const QString pasta = tabela == QLatin1String("anuncio_fotos") ? QStringLiteral("anuncios") : QStringLiteral("vistorias");
    // Built the way a good name would be, to find the place that the row would point to if nobody
    // checked it.
    const QString relativo = QStringLiteral("db/%1/%2/%3-g.jpg").arg(pasta, pai.toString(), id);
    // Um arquivo onde o nome montado cairia, para ver que ninguém o lê nem o apaga
    const QString alvo = QDir::cleanPath(noDisco(relativo));
    // cleanPath resolves the .. parts: the parent ../x leads to db/x, still in the data folder,
    // and gets a bait file. The id ../../../../etc/senha climbs out of the folder, so nothing is
    // written there and criou stays false.
    const bool criou = alvo.startsWith(QDir::cleanPath(DbLocal::pastaDeDados()) + QLatin1Char('/')) && escrever(alvo, "isca");
    m_sync->arquivos.insert(chaveDe(relativo), selar("de fora"));

    // The row is left out of both lists already, so the two passes below have nothing to ask the
    // server for, although it has a file under that key.
    QCOMPARE(SyncArquivos::paraEnviar(20).size(), 0);
    QCOMPARE(SyncArquivos::paraBaixar(20).size(), 0);
    QVERIFY(enviar());
    QVERIFY(baixar());
    QCOMPARE(m_api->pedidos().size(), 0);

    // O arquivo montado a partir do nome ruim também não passa por ler, gravar nem apagar
    const SyncArquivos::Arquivo arquivo{chaveDe(relativo), relativo, 0};
    QCOMPARE(SyncArquivos::ler(arquivo), QByteArray());
    QString erro;
    QVERIFY(!SyncArquivos::gravar(arquivo, "sobrescrito", &erro));
    QVERIFY(!erro.isEmpty());
    const QString coluna = tabela == QLatin1String("anuncio_fotos") ? QStringLiteral("id_imovel") : QStringLiteral("id_vistoria");
    // fromVariant keeps a number as a number and a text as a text, so the key looks as it would in
    // a received change.
    SyncArquivos::apagarArquivosDaLinha(tabela, QJsonObject{{coluna, QJsonValue::fromVariant(pai)}, {QStringLiteral("id"), id}});
    // Checked last, after sending, fetching, writing and deleting have had their turn. Unchanged
    // bytes show that none of them reached the bait.
    if (criou)
        QCOMPARE(lerArquivo(alvo), QByteArray("isca"));
    QCOMPARE(parciais(), QStringList());
}

// Um alvo que não pode ser trocado (é uma pasta): a frase com o caminho e o motivo, e o ".parcial" não fica
void TstArquivos::gravarQueNaoTrocaApagaOParcial()
{
    const QString g = QStringLiteral("db/anuncios/4/%1-g.jpg").arg(kFoto);
    // Creates a folder with the name of the photo, and another one inside it, so that it can't be
    // replaced as if it were an empty folder.
    QVERIFY(QDir().mkpath(noDisco(g) + QStringLiteral("/dentro")));
    const SyncArquivos::Arquivo arquivo{chaveDe(g), g, 0};
    QString erro;
    QVERIFY(!SyncArquivos::gravar(arquivo, "bytes", &erro));
    // O motivo vem junto: um disco cheio diz que está cheio
    QCOMPARE(erro, QDir::toNativeSeparators(noDisco(g)) + QStringLiteral(" não é um arquivo comum; nada foi gravado."));
    QCOMPARE(parciais(), QStringList());

    // E o caminho que dá certo troca um arquivo antigo pelo novo, inteiro
    const QString m = QStringLiteral("db/anuncios/4/%1-m.jpg").arg(kFoto);
    // The old content is longer than the new on purpose: writing over it in place would leave its
    // end behind the word novo.
    QVERIFY(escrever(noDisco(m), "antigo e mais comprido"));
    QVERIFY(SyncArquivos::gravar({chaveDe(m), m, 0}, "novo", &erro));
    QCOMPARE(lerArquivo(noDisco(m)), QByteArray("novo"));
    QCOMPARE(parciais(), QStringList());
}

void TstArquivos::apagarArquivosDaLinha()
{
    // The first four share the parent 5 and the photo id and differ in folder or size; the fifth
    // has another id. A deletion that looks at too little of the key would take one file too many.
    const QStringList arquivos = {QStringLiteral("db/anuncios/5/%1-g.jpg").arg(kFoto), QStringLiteral("db/anuncios/5/%1-m.jpg").arg(kFoto),
                                  QStringLiteral("db/vistorias/5/%1-g.jpg").arg(kFoto), QStringLiteral("db/vistorias/5/%1-m.jpg").arg(kFoto),
                                  QStringLiteral("db/anuncios/5/%1-g.jpg").arg(kFoto2)};
    for (const QString &a : arquivos)
        QVERIFY(escrever(noDisco(a), "x"));

    // Outra tabela com as mesmas chaves não apaga nada
    SyncArquivos::apagarArquivosDaLinha(QStringLiteral("anuncios"), QJsonObject{{"id_imovel", 5}, {"id", kFoto}});
    for (const QString &a : arquivos)
        QVERIFY(QFileInfo::exists(noDisco(a)));

    SyncArquivos::apagarArquivosDaLinha(QStringLiteral("anuncio_fotos"), QJsonObject{{"id_imovel", 5}, {"id", kFoto}});
    QVERIFY(!QFileInfo::exists(noDisco(arquivos.at(0))));
    QVERIFY(!QFileInfo::exists(noDisco(arquivos.at(1))));
    // The same parent number and the same id under vistorias: the folder follows the table, so
    // this photo is not touched.
    QVERIFY(QFileInfo::exists(noDisco(arquivos.at(2))));
    // O número do pai em texto vale igual; um arquivo que já não existe não é erro
    SyncArquivos::apagarArquivosDaLinha(QStringLiteral("vistoria_fotos"), QJsonObject{{"id_vistoria", "5"}, {"id", kFoto}});
    // Repeats the deletion with the number as a number. The files went in the call before, so this
    // one finds nothing and must pass quietly.
    SyncArquivos::apagarArquivosDaLinha(QStringLiteral("vistoria_fotos"), QJsonObject{{"id_vistoria", 5}, {"id", kFoto}});
    QVERIFY(!QFileInfo::exists(noDisco(arquivos.at(2))));
    QVERIFY(!QFileInfo::exists(noDisco(arquivos.at(3))));
    // The other photo of the same property has survived every call: files are deleted by photo,
    // not by folder.
    QVERIFY(QFileInfo::exists(noDisco(arquivos.at(4))));
}

// Supplies main for this program, and the .moc include below belongs to the class with Q_OBJECT
// defined above; without it the meta-object code of the class would be missing at link time.
QTEST_MAIN(TstArquivos)
#include "tst_arquivos.moc"
