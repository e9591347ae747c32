/*
 * Exercises the photo of the database in both directions: mandarFoto copies, cleans, encrypts and
 * posts it, while baixarEAplicarFoto fetches, checks, decrypts and swaps it into the local tables,
 * and aplicarFoto does the swap from a plain file. init() gives each test a local database with
 * one person, Ana, the last applied number 100, and a fake server where computer 1 is responsible.
 * Tests copy that database, edit the copy and use it as the photo. Success must replace data and
 * number together; a refusal must leave data, number and capture flag as they were, with no
 * temporaries or attached database behind.
 */
#include "BancoTeste.h"
#include "FakeSync.h"
#include "FakeWebApi.h"
#include "TravaDeFundo.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/nfse/OndrelNfse.h"
#include "rede/RedeAba.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("tok-1");

// Byte i is i * 5 + semente: seed 1 gives 1, 6, 11 and so on up to 156. Seed 2 shifts each byte by
// one, which makes a key of valid size that does not open what seed 1 encrypted.
QByteArray chaveDados(int semente = 1)
{
    QByteArray k;
    for (int i = 0; i < 32; ++i)
        k.append(char(i * 5 + semente));
    return k;
}

// The hex is in lower case, and the header and the announced hash are compared with case, so an
// upper-case version of the right hash is refused.
QString sha(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// Roda os comandos num banco à parte (a cópia que faz de foto); a captura e o registro de atividades
// da cópia ficam calados antes
bool mexerNoArquivo(const QString &caminho, const QStringList &comandos, QString *erro)
{
    // The first command that fails stops the rest and goes to erro with its SQL. If the file does
    // not open, no command runs and erro stays untouched.
    bool ok = true;
    {
        // A named connection keeps the default one, which the other helpers query, pointing at the
        // test's own database. The inner braces destroy db and q before removeDatabase, which
        // otherwise would find the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("teste_foto"));
        db.setDatabaseName(caminho);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : QStringList{QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'captura'"),
                                              QStringLiteral("UPDATE atividade_sessao SET ativo = 0")}
                                      + comandos) {
            if (!ok)
                break;
            ok = q.exec(sql);
            if (!ok && erro)
                *erro = sql + QStringLiteral(": ") + q.lastError().text();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("teste_foto"));
    return ok;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if all the bytes were taken. Truncate drops the tail of a longer earlier file, and the
// QFile destructor flushes and closes before the caller goes on.
bool escrever(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Os temporários das fotos que sobraram na pasta do banco
QStringList temporarios()
{
    // This looks in the data folder in use at the moment of the call. mandarComAspaNaPasta, which
    // changes that folder and puts it back, therefore lists its own folder directly.
    return QDir(DbLocal::pastaDeDados() + QStringLiteral("/db")).entryList({QStringLiteral("sync-foto*")}, QDir::Files);
}

// The query runs on the default connection, and the order by id makes the result comparable to a
// fixed list.
QStringList nomesDasPessoas()
{
    QStringList nomes;
    QSqlQuery q(QStringLiteral("SELECT nome FROM pessoas ORDER BY id"));
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

QString estado(const QString &chave)
{
    return BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"), {chave}).toString();
}

bool anexada()
{
    QSqlQuery q(QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("foto"))
            return true;
    return false;
}

// Os textos com que o arquivo cifrado do backup se recusa a abrir
const QStringList kRecusasDoBackup = {
    QStringLiteral("Chave de backup inválida."),          QStringLiteral("Não foi possível ler o arquivo do backup."),
    QStringLiteral("O arquivo não é um backup do tarvelo."), QStringLiteral("Cabeçalho do backup inválido."),
    QStringLiteral("O backup está corrompido ou a chave não corresponde."), QStringLiteral("O backup está incompleto."),
    QStringLiteral("Não foi possível descompactar o backup."), QStringLiteral("Não foi possível gravar o banco restaurado."),
};
// The trailing space belongs to the text: carregarRuim cuts off this prefix by its size and looks
// up the remainder in kRecusasDoBackup.
const QString kNaoAbriu = QStringLiteral("Não consegui abrir a foto do banco (a chave deste computador é diferente: entre pela "
                                         "recuperação do backup). ");

} // namespace

// The database and the two fakes are rebuilt for each test or data row, while m_fora and the files
// in it last for the whole run.
class TstFotos : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeSync> m_sync;
    QTemporaryDir m_fora; // as fotos montadas pelo teste, fora da pasta de dados

    // A foto: o banco de agora copiado e mexido pelos comandos
    QString montarFoto(const QStringList &comandos, const QString &nome = QStringLiteral("foto.db"))
    {
        const QString caminho = m_fora.filePath(nome);
        // VACUUM INTO refuses a target that already has content, and the same file name is reused
        // by later tests.
        QFile::remove(caminho);
        // The copy holds the tables and state of this moment. What a test changes here after
        // calling montarFoto is not in the photo, and several tests depend on that order.
        if (!BancoTeste::exec(QStringLiteral("VACUUM INTO ?"), {caminho}))
            return QString();
        QString erro;
        // The reason is only printed. Callers see an empty path, so they must check for it before
        // using the photo.
        if (!mexerNoArquivo(caminho, comandos, &erro)) {
            qWarning("%s", qPrintable(erro));
            return QString();
        }
        return caminho;
    }
    QByteArray cifrar(const QString &caminho, const QByteArray &chave)
    {
        // The encrypted file is written beside the source. An empty result means that the
        // encryption failed.
        const QString destino = caminho + QStringLiteral(".cif");
        if (!BackupCripto::cifrarArquivo(caminho, destino, chave))
            return {};
        return lerArquivo(destino);
    }
    struct Carga
    {
        // vezes counts the calls, so tests can require exactly one conclusion and not just at
        // least one.
        int vezes = 0;
        bool ok = false;
        // A refusal reports 0, so starting at -1 keeps a callback that did not run distinct from a
        // refusal.
        long long seq = -1;
        QString texto;
    };
    Carga carregar()
    {
        Carga c;
        SyncRede::instancia().baixarEAplicarFoto([&c](bool ok, long long seq, const QString &texto) {
            ++c.vezes;
            c.ok = ok;
            c.seq = seq;
            c.texto = texto;
        });
        if (!QTest::qWaitFor([&c] { return c.vezes > 0; }, 30000))
            qWarning("a carga da foto não terminou");
        // One more turn of the event loop gives a second, unwanted conclusion the chance to be
        // counted before c is returned.
        QTest::qWait(0);
        return c;
    }
    QPair<bool, QString> mandar(long long ateSeq)
    {
        int vezes = 0;
        QPair<bool, QString> r;
        SyncRede::instancia().mandarFoto(ateSeq, [&](bool ok, const QString &texto) {
            ++vezes;
            r = {ok, texto};
        });
        if (!QTest::qWaitFor([&] { return vezes > 0; }, 30000))
            return {false, QStringLiteral("sem conclusão")};
        return r;
    }

private slots:
    void init()
    {
        QVERIFY(m_fora.isValid());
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
        // The same token is handed to TokenNoCofre above, so client and fake server agree on who
        // computer 1 is.
        c.token = kToken.toLatin1();
        m_sync->computadores << c;
        m_sync->responsavel = 1;
        // The account, token and key of this row belong to this computer and have to survive a
        // photo. The key is stored as base64 text of chaveDados(), the one the tests encrypt with,
        // so their photos open here.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, email, id_sistema, token_api, backup_chave_dados) "
                                                "VALUES (1, 'Imob daqui', 'daqui@x.com', 'X1', 'tok-local', ?)"),
                                 {QString::fromLatin1(chaveDados().toBase64())}));
        // This sets the number sent in X-Computador and matches the computer registered in the
        // fake server.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'computador'")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')")));
        // The photos used below carry numbers from 5 to 77, all under 100. A refused photo
        // therefore shows as 100 unchanged, and an applied one as a number that went down.
        SyncLotes::guardarUltimaSeq(100);
    }
    void cleanup()
    {
        // The reverse of the order of creation: FakeSync was built over *m_api, so it has to go
        // before the API.
        m_sync.reset();
        m_api.reset();
        m_banco.reset();
    }

    void aplicarTrocaAsTabelas();
    void aplicarDescartaMudancasNaoEnviadas_data();
    void aplicarDescartaMudancasNaoEnviadas();
    void aplicarArquivoQueNaoEBanco_data();
    void aplicarArquivoQueNaoEBanco();
    void falhaNaDecimaTabelaDesfazTudo();
    void numeroQueNaoGravaDesfazTudo_data();
    void numeroQueNaoGravaDesfazTudo();
    void mandarComChaveRuim();
    void mandarLimpaACopia();
    void mandarSoPeloResponsavel();
    void mandarComAspaNaPasta();
    void mandarForaDaLinhaDaJanela();
    void carregarDoServidor();
    void carregarForaDaLinhaDaJanela();
    void carregarRuim_data();
    void carregarRuim();
};

// The two sides differ in both directions. The photo has a column and a table unknown here and
// lacks grupos, while this side gains the column so_aqui. The swap has to work on the tables and
// columns that both have.
void TstFotos::aplicarTrocaAsTabelas()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome) VALUES (1, 'Só daqui')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('k', 'daqui')")));
    const QString foto = montarFoto({
        QStringLiteral("DELETE FROM pessoas"),
        QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (2, 'Bruno'), (3, 'Carla')"),
        QStringLiteral("ALTER TABLE pessoas ADD COLUMN so_na_foto TEXT DEFAULT 'x'"),
        QStringLiteral("UPDATE meu_cadastro SET nome = 'Imob da rede', email = 'rede@x.com', id_sistema = 'Y2', "
                       "token_api = 'tok-outro', backup_chave_dados = ''"),
        QStringLiteral("UPDATE cfg_app SET valor = 'da foto'"),
        QStringLiteral("DROP TABLE grupos"),
        QStringLiteral("CREATE TABLE so_na_foto (id INTEGER)"),
    });
    QVERIFY(!foto.isEmpty());
    // Do lado de cá: uma coluna que a foto não tem, um lote já confirmado, a captura e o registro ligados
    QVERIFY(BancoTeste::exec(QStringLiteral("ALTER TABLE pessoas ADD COLUMN so_aqui TEXT DEFAULT 'padrão'")));
    // A lot with a confirmed number and a change belonging to it. Both must be gone afterwards,
    // since they describe data that the photo replaced.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L1', 7, '')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, lote_id) VALUES ('pessoas', '{}', 'u', 'L1')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE atividade_sessao SET login = 'ana', ativo = 1 WHERE id = 1")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));
    // Counted after the last setup statement, so the comparison further down sees just what the
    // swap itself might have logged.
    const int atividadesDaFoto = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades"));

    QString erro;
    QVERIFY2(SyncRede::aplicarFoto(foto, 42, &erro), qPrintable(erro));
    QCOMPARE(nomesDasPessoas(), (QStringList{QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    // The photo has no so_aqui, so the column is left out of the copy and both new rows, Bruno and
    // Carla, receive its local default.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE so_aqui = 'padrão'")), 2);
    // O cadastro fica com o token, a conta e a chave daqui; só os dados da imobiliária vêm da foto
    QSqlQuery q(QStringLiteral("SELECT nome, email, id_sistema, token_api, backup_chave_dados FROM meu_cadastro"));
    // The photo brought account Y2, another token and an empty key. Name and e-mail are taken from
    // it, but X1, tok-local and the key stay, and no second row may appear.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Imob da rede"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("rede@x.com"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("X1"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("tok-local"));
    QCOMPARE(SyncRede::instancia().chave(), chaveDados());
    QVERIFY(!q.next());
    // O que não é sincronizado, ou só existe de um lado, fica como estava
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'k'")).toString(), QStringLiteral("daqui"));
    // grupos was dropped in the photo. A table missing there is left alone, not emptied.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM grupos")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'so_na_foto'")), 0);
    // A cópia não vira mudança nem atividade; o número é o da foto, mesmo menor que o de antes
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), atividadesDaFoto);
    // The swap must run with capture and activity logging off, or the copied rows would be
    // recorded as local work. Both flags have to be on again at the end.
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM atividade_sessao WHERE id = 1")).toInt(), 1);
    // 42 replaces 100. The number follows the data, so it may go backwards.
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 42LL);
    QVERIFY(!anexada());
    // Com a captura de volta, uma mudança feita depois é capturada de novo
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Bruna' WHERE id = 2")));
    // An empty lote_id marks a change that has not been put in a lot, which is how a freshly
    // captured one looks.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'pessoas' AND lote_id = ''")), 1);
}

// A change counts as unsent in two ways: captured with no lot, or in a lot whose number is still
// 0. Both are tried through aplicarFoto directly and through the server.
void TstFotos::aplicarDescartaMudancasNaoEnviadas_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("peloServidor");
    const QString capturada = QStringLiteral(
        "INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, lote_id) VALUES ('pessoas', '{\"id\":1}', 'u', '{}', 'nome', '')");
    const QString semConfirmacao = QStringLiteral(
        "INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L2', 0, '');"
        "INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, lote_id) VALUES ('pessoas', '{\"id\":1}', 'u', '{}', 'nome', 'L2')");
    QTest::newRow("mudança capturada") << capturada << false;
    QTest::newRow("lote sem confirmação") << semConfirmacao << false;
    QTest::newRow("mudança capturada, pelo servidor") << capturada << true;
    QTest::newRow("lote sem confirmação, pelo servidor") << semConfirmacao << true;
}

// A foto toma o lugar dos dados daqui: o que não tinha saído vai junto, e a rede não para por isso
void TstFotos::aplicarDescartaMudancasNaoEnviadas()
{
    QFETCH(QString, sql);
    QFETCH(bool, peloServidor);
    // The photo is taken before the unsent changes are inserted, so none of them travels inside
    // it.
    const QString foto = montarFoto({QStringLiteral("UPDATE pessoas SET nome = 'Outra'")});
    QVERIFY(!foto.isEmpty());
    // Splitting at each semicolon works because none occurs inside the SQL values and the last
    // command does not end with one, which would yield an empty statement.
    for (const QString &comando : sql.split(QLatin1Char(';')))
        QVERIFY(BancoTeste::exec(comando));
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 1);

    if (peloServidor) {
        m_sync->fotos.append({QStringLiteral("f1"), 5, cifrar(foto, chaveDados()), 1});
        const Carga c = carregar();
        QCOMPARE(c.vezes, 1);
        QVERIFY2(c.ok, qPrintable(c.texto));
        QCOMPARE(c.seq, 5LL);
        QCOMPARE(c.texto, QString());
    } else {
        QString erro;
        QVERIFY2(SyncRede::aplicarFoto(foto, 5, &erro), qPrintable(erro));
    }
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Outra")});
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 0);
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 0);
    // The number becomes the photo's, 5 instead of 100, even though unsent work was discarded.
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 5LL);
    QVERIFY(!anexada());
}

// gatilho is the condition placed in the blocking trigger, and inicio is the start of the message
// expected when that write fails.
void TstFotos::numeroQueNaoGravaDesfazTudo_data()
{
    QTest::addColumn<QString>("gatilho");
    QTest::addColumn<QString>("inicio");
    QTest::newRow("número da foto") << QStringLiteral("NEW.chave = 'ultima_seq'")
                                    << QStringLiteral("Não consegui gravar o número da foto do banco: ");
    // The condition covers only the change to '0', so the trigger hits the moment capture is
    // switched off and no other write to that key.
    QTest::newRow("captura que não desliga") << QStringLiteral("NEW.chave = 'captura' AND NEW.valor = '0'")
                                             << QStringLiteral("Não consegui desligar a captura das mudanças para carregar a foto: ");
}

// O número da foto entra junto com os dados, e a troca não vira mudanças daqui: quando uma dessas
// gravações falha, nada muda e o motivo é dito
void TstFotos::numeroQueNaoGravaDesfazTudo()
{
    QFETCH(QString, gatilho);
    QFETCH(QString, inicio);
    const QString foto = montarFoto({QStringLiteral("UPDATE pessoas SET nome = 'Da rede'")});
    QVERIFY(!foto.isEmpty());
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));
    // The trigger has to come after montarFoto, because the copy would inherit it and the helper's
    // own switch of captura to '0' would be blocked in the second row. RAISE(ABORT) fails the
    // update with 'estado preso', a text that must reach erro after the prefix.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER barra_estado BEFORE UPDATE ON sync_estado WHEN %1 "
                                            "BEGIN SELECT RAISE(ABORT, 'estado preso'); END")
                                 .arg(gatilho)));
    QString erro;
    QVERIFY(!SyncRede::aplicarFoto(foto, 7, &erro));
    QVERIFY2(erro.startsWith(inicio) && erro.contains(QStringLiteral("estado preso")), qPrintable(erro));
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Ana")});
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 100LL);
    // Whichever write was blocked, capture is back at '1', so later local changes go on being
    // recorded.
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
    QVERIFY(!anexada());
}

// Files that are refused at two different points: the first two do not open as a database, while
// the last one opens but has no tables.
void TstFotos::aplicarArquivoQueNaoEBanco_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("inicio");
    const QString naoAbre = QStringLiteral("A foto do banco recebida não abre como banco de dados: ");
    QTest::newRow("texto") << QByteArray("isto não é um banco de dados, é só um texto comprido o bastante para o cabeçalho")
                                  .repeated(20)
                           << naoAbre;
    // The length 16 is given because the SQLite header ends in a zero byte, which a plain literal
    // would lose. The start is right, so the refusal depends on the content that follows.
    QTest::newRow("cabeçalho de sqlite e lixo") << QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f') << naoAbre;
    // SQLite accepts a file of zero bytes as a new, empty database. It opens, and the check for
    // the tables is what turns it down.
    QTest::newRow("vazio") << QByteArray() << QStringLiteral("A foto do banco recebida não tem as tabelas do tarvelo.");
}

void TstFotos::aplicarArquivoQueNaoEBanco()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, inicio);
    const QString caminho = m_fora.filePath(QStringLiteral("ruim.db"));
    QVERIFY(escrever(caminho, conteudo));
    // Capture starts at '1' so that a refusal that left it switched off would be noticed.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));

    QString erro;
    QVERIFY(!SyncRede::aplicarFoto(caminho, 9, &erro));
    QVERIFY2(erro.startsWith(inicio), qPrintable(erro));
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Ana")});
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 100LL);
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    QVERIFY(!anexada());
}

// Forces an error in the middle of the swap, after nine tables have been handled, to show that the
// whole exchange is one transaction.
void TstFotos::falhaNaDecimaTabelaDesfazTudo()
{
    // chamado_andamento é a décima da lista; na foto ela perdeu a chave e tem o id 1 duas vezes
    QCOMPARE(SyncLocal::tabelasSincronizadas().at(9), QStringLiteral("chamado_andamento"));
    // Without its key, the photo's table can hold (1, 1) and (1, 2). The table here still has the
    // key, so copying the second row fails with UNIQUE.
    const QString foto = montarFoto({
        QStringLiteral("UPDATE pessoas SET nome = 'Da foto'"),
        QStringLiteral("DROP TABLE chamado_andamento"),
        QStringLiteral("CREATE TABLE chamado_andamento (id INTEGER, id_chamado INTEGER, em TEXT, login TEXT, texto TEXT)"),
        QStringLiteral("INSERT INTO chamado_andamento (id, id_chamado) VALUES (1, 1), (1, 2)"),
    });
    QVERIFY(!foto.isEmpty());
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE atividade_sessao SET login = 'ana', ativo = 1 WHERE id = 1")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));
    // A successful swap would erase this row, so finding it still there shows that the clean-up of
    // the lots was undone or not reached.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L1', 7, '')")));

    QString erro;
    QVERIFY(!SyncRede::aplicarFoto(foto, 50, &erro));
    // The message begins with the name of the table that failed and then carries SQLite's own
    // text.
    QVERIFY2(erro.startsWith(QStringLiteral("chamado_andamento: ")), qPrintable(erro));
    QVERIFY2(erro.contains(QStringLiteral("UNIQUE")), qPrintable(erro));
    // As nove tabelas já trocadas voltam, e nada mais mudou
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Ana")});
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 100LL);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 1);
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ativo FROM atividade_sessao WHERE id = 1")).toInt(), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
    QVERIFY(!anexada());
}

void TstFotos::mandarComChaveRuim()
{
    // 31 bytes não são chave: nada é cifrado nem mandado, e a cópia sem cifra não fica
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ?"),
                             {QString::fromLatin1(chaveDados().left(31).toBase64())}));
    const auto r = mandar(3);
    QVERIFY(!r.first);
    QCOMPARE(r.second, QStringLiteral("Chave de backup inválida."));
    // The key is rejected before any contact with the server, so the request log is empty.
    QCOMPARE(m_api->pedidos().size(), 0);
    QCOMPARE(temporarios(), QStringList());
}

// Plants what must not leave this computer, an access row, a lot, a change, the token and the key,
// sends the photo, and then decrypts the posted body to look inside. Session and capture are on,
// so cleaning the copy could itself leave traces if they stayed active there.
void TstFotos::mandarLimpaACopia()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO cfg_acesso (id) VALUES (1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('L1', 7, '')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, lote_id) VALUES ('pessoas', '{}', 'u', 'L1')")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE atividade_sessao SET login = 'ana', ativo = 1 WHERE id = 1")));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '1' WHERE chave = 'captura'")));
    const int atividades = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades"));

    const auto r = mandar(17);
    QVERIFY2(r.first, qPrintable(r.second));
    QCOMPARE(r.second, QString());
    QCOMPARE(temporarios(), QStringList());
    QCOMPARE(m_sync->fotos.size(), 1);
    const FakeWebApi::Pedido p = m_api->ultimo();
    QCOMPARE(p.metodo, QByteArray("POST"));
    QCOMPARE(p.caminho, QStringLiteral("/v1/sync/fotos"));
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray("1"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(p.cabecalho("X-Ate-Seq"), QByteArray("17"));
    // The hash covers the encrypted bytes as sent, not the database inside them.
    QCOMPARE(p.cabecalho("X-Conteudo-Sha256"), sha(p.corpo).toLatin1());

    // Aberta com a chave: o banco inteiro, sem o que é só deste computador
    const QString cif = m_fora.filePath(QStringLiteral("mandada.cif"));
    const QString db = m_fora.filePath(QStringLiteral("mandada.db"));
    QVERIFY(escrever(cif, p.corpo));
    QString erro;
    QVERIFY2(BackupCripto::decifrarArquivo(cif, db, chaveDados(), &erro), qPrintable(erro));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mandada"));
        c.setDatabaseName(db);
        QVERIFY(c.open());
        // The query lives inside the lambda and is gone on return, so no statement stays open when
        // c is closed and removed.
        auto um = [&c](const QString &sql) {
            QSqlQuery q(c);
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        };
        // Token and key must be empty text and not NULL: in SQLite, joining with NULL gives NULL,
        // and the whole result would be empty instead of "||Imob daqui".
        QCOMPARE(um(QStringLiteral("SELECT token_api || '|' || backup_chave_dados || '|' || nome FROM meu_cadastro")).toString(),
                 QStringLiteral("||Imob daqui"));
        QCOMPARE(um(QStringLiteral("SELECT COUNT(*) FROM cfg_acesso")).toInt(), 0);
        QCOMPARE(um(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")).toInt(), 0);
        QCOMPARE(um(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")).toInt(), 0);
        // The same number as here: the activities travel with the photo, and cleaning the copy
        // added none.
        QCOMPARE(um(QStringLiteral("SELECT COUNT(*) FROM atividades")).toInt(), atividades);
        QCOMPARE(um(QStringLiteral("SELECT nome FROM pessoas WHERE id = 1")).toString(), QStringLiteral("Ana"));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mandada"));
    // Aqui nada mudou
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_acesso")), 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(), QStringLiteral("tok-local"));
}

void TstFotos::mandarSoPeloResponsavel()
{
    // Only the fake server changes its mind: 2 is now responsible, while this side is still
    // computer 1. The refusal arrives as a ready sentence, and the temporaries go away on this
    // path too.
    m_sync->responsavel = 2;
    const auto r = mandar(0);
    QVERIFY(!r.first);
    QCOMPARE(r.second, QStringLiteral("Só o computador RESPONSÁVEL da rede pode fazer isso."));
    QCOMPARE(temporarios(), QStringList());
}

// Os temporários da foto numa pasta com aspa simples: o VACUUM INTO leva a aspa dobrada
void TstFotos::mandarComAspaNaPasta()
{
    const QString pasta = m_fora.filePath(QStringLiteral("d'Ávila"));
    QVERIFY(QDir().mkpath(pasta));
    DbLocal::usarPastaDeDados(pasta);
    const auto r = mandar(4);
    // The folder is put back before the first check, because a failing one ends the test and would
    // leave later tests in the wrong folder.
    DbLocal::usarPastaDeDados(m_banco->pasta());
    QVERIFY2(r.first, qPrintable(r.second));
    QCOMPARE(m_sync->fotos.size(), 1);
    QCOMPARE(m_sync->fotos.last().ateSeq, 4LL);
    // With the usual folder in use again, temporarios() would look elsewhere, so this folder is
    // listed by its path and has to hold no file at all.
    QCOMPARE(QDir(pasta + QStringLiteral("/db")).entryList(QDir::Files), QStringList());
}

// A foto do dia de um banco grande: a cópia, a limpeza, a cifra e a leitura do arquivo rodam fora da linha da
// janela; enquanto isso o passo aparece no estado da rede (o botão da barra e a aba da rede) e, no fim, a foto vai
// e o ciclo segue pela conclusão
void TstFotos::mandarForaDaLinhaDaJanela()
{
    SyncRede &sync = SyncRede::instancia();
    // The starting state decides what the text returns to: while the photo is made it shows the
    // step, and at the end it is "sincronizando..." again.
    sync.definirEstado(SyncRede::Sincronizando);
    QSignalSpy mudou(&sync, &SyncRede::mudou);
    // Holds the background work when it reaches the named step and keeps it there until soltar(),
    // so the state in the middle of the work can be examined without depending on timing.
    TravaDeFundo trava(QStringLiteral("compactando e cifrando"));
    int vezes = 0;
    QPair<bool, QString> r;
    sync.mandarFoto(9, [&](bool ok, const QString &texto) {
        ++vezes;
        r = {ok, texto};
    });
    QVERIFY(trava.esperarChegar());
    const QString passo = QStringLiteral("🔄 Rede: foto do banco: compactando e cifrando (0%)...");
    // The text may change a little after the work has reached the step, so it is awaited instead
    // of compared at once.
    QVERIFY(QTest::qWaitFor([&] { return sync.textoDoEstado() == passo; }, 10000));
    QVERIFY(mudou.count() >= 1);
    {
        // The tab is created while the work is held, so it has to show the current step from the
        // start and not only after a later signal.
        RedeAba aba;
        auto *situacao = aba.findChild<QLabel *>(QStringLiteral("situacaoRede"));
        QVERIFY(situacao);
        // The label holds HTML, so the step is searched in its escaped form.
        QVERIFY2(situacao->text().contains(passo.toHtmlEscaped()), qPrintable(situacao->text()));
    }
    // While the work is held, neither the conclusion nor the upload may have happened.
    QCOMPARE(vezes, 0);
    QVERIFY(m_sync->fotos.isEmpty());
    QVERIFY(!trava.algumNaJanela());

    trava.soltar();
    QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 30000));
    QVERIFY2(r.first, qPrintable(r.second));
    QCOMPARE(m_sync->fotos.size(), 1);
    QCOMPARE(m_sync->fotos.last().ateSeq, 9LL);
    // The order matters: the copy is cleaned before it is encrypted, so what belongs only to this
    // computer never enters the encrypted file.
    QCOMPARE(trava.passos(), (QStringList{QStringLiteral("copiando o banco"),
                                          QStringLiteral("tirando da cópia o que é só deste computador"),
                                          QStringLiteral("compactando e cifrando")}));
    QCOMPARE(sync.textoDoEstado(), QStringLiteral("🔄 Rede: sincronizando..."));
    QCOMPARE(temporarios(), QStringList());
    // The singleton keeps its state after this test, so it is put back to rest for the next ones.
    sync.definirEstado(SyncRede::EmDia);
}

// A foto que chega (dezenas de MB numa imobiliária grande) é conferida, gravada e decifrada fora da linha da
// janela; só a troca das tabelas, numa transação da conexão padrão, roda nela, depois
void TstFotos::carregarForaDaLinhaDaJanela()
{
    const QString foto = montarFoto({QStringLiteral("UPDATE pessoas SET nome = 'Da rede'")});
    QVERIFY(!foto.isEmpty());
    m_sync->fotos.append({QStringLiteral("f-8"), 35, cifrar(foto, chaveDados()), 1});
    // The work stops before the photo is open, so nothing can have reached the tables yet.
    TravaDeFundo trava(QStringLiteral("conferindo e decifrando"));
    Carga c;
    SyncRede::instancia().baixarEAplicarFoto([&c](bool ok, long long seq, const QString &texto) {
        ++c.vezes;
        c.ok = ok;
        c.seq = seq;
        c.texto = texto;
    });
    QVERIFY(trava.esperarChegar());
    // Gives the window's thread time to run. A swap or conclusion that did not wait for the
    // decryption would show in the two checks that follow.
    QTest::qWait(50);
    QCOMPARE(c.vezes, 0);
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Ana")});
    QVERIFY(!trava.algumNaJanela());
    trava.soltar();
    QVERIFY(QTest::qWaitFor([&c] { return c.vezes > 0; }, 30000));
    QVERIFY2(c.ok, qPrintable(c.texto));
    QCOMPARE(c.seq, 35LL);
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Da rede")});
    QCOMPARE(temporarios(), QStringList());
}

void TstFotos::carregarDoServidor()
{
    const QString foto = montarFoto({QStringLiteral("UPDATE pessoas SET nome = 'Da rede'")});
    QVERIFY(!foto.isEmpty());
    const QByteArray cifrada = cifrar(foto, chaveDados());
    QVERIFY(!cifrada.isEmpty());
    m_sync->fotos.append({QStringLiteral("f-7"), 33, cifrada, 1});
    // Both spies must exist before the load, or signals sent during it would be missed.
    QSignalSpy mudou(&SyncRede::instancia(), &SyncRede::mudou);
    QSignalSpy dados(&SyncRede::instancia(), &SyncRede::dadosRecebidos);

    const Carga c = carregar();
    QCOMPARE(c.vezes, 1);
    QVERIFY2(c.ok, qPrintable(c.texto));
    QCOMPARE(c.seq, 33LL);
    QCOMPARE(c.texto, QString());
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Da rede")});
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 33LL);
    QCOMPARE(temporarios(), QStringList());
    QVERIFY(mudou.size() >= 1);
    // wait() counts only signals that arrive while it waits, so dadosRecebidos has to come after
    // the conclusion has been delivered.
    QVERIFY(dados.wait(5000));
    // A load makes two requests: the first learns the id of the latest photo, and the second
    // fetches that id.
    QCOMPARE(m_api->pedidos().at(0).caminho, QStringLiteral("/v1/sync/fotos/ultima"));
    QCOMPARE(m_api->pedidos().at(1).caminho, QStringLiteral("/v1/sync/fotos/f-7"));
    QCOMPARE(m_api->pedidos().at(1).cabecalho("X-Computador"), QByteArray("1"));

    // Sem "sha256" no anúncio a conferência não é feita, e a carga vale igual
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Mudada'")));
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM sync_mudancas")));
    m_sync->shaAnunciado = QString();
    const Carga d = carregar();
    QVERIFY2(d.ok, qPrintable(d.texto));
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Da rede")});
}

// Each row names one fault and the message it must lead to. The rows with cifrada false are
// refused because of the hash, the id or the absence of a photo, before any decryption, so they
// need no real encrypted content.
void TstFotos::carregarRuim_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("cifrada"); // o servidor guarda uma foto cifrada de verdade
    QTest::addColumn<QString>("texto");  // exato; vazio quando é o de não abrir seguido da recusa do backup
    QTest::addColumn<QString>("inicio"); // quando o texto não é exato

    const QString diferente = QStringLiteral("A foto do banco chegou diferente da enviada (tente de novo).");
    QTest::newRow("sha diferente") << "sha diferente" << false << diferente << QString();
    // The hash is the right one, only in capitals: the comparison is exact.
    QTest::newRow("sha em maiúsculas") << "sha em maiúsculas" << false << diferente << QString();
    QTest::newRow("sem foto no servidor") << "sem foto" << false << QStringLiteral("O servidor respondeu 404 (sem_foto).") << QString();
    // An id from the server becomes part of a request path, so "../lotes/1" is refused before it
    // can lead to another route.
    QTest::newRow("id com barras") << "id com barras" << false
                                   << QStringLiteral("O servidor respondeu sem uma foto do banco válida (tente de novo).") << QString();
    // In this row and the next four the altered bytes are what the server stores, so the hash
    // check passes and the refusal comes from opening the encrypted file.
    QTest::newRow("outra marca") << "outra marca" << true << QString() << kNaoAbriu;
    QTest::newRow("44 bytes") << "44 bytes" << true << QString() << kNaoAbriu;
    QTest::newRow("outra chave") << "outra chave" << true << QString() << kNaoAbriu;
    QTest::newRow("byte trocado") << "byte trocado" << true << QString() << kNaoAbriu;
    QTest::newRow("cortada no fim") << "cortada" << true << QString() << kNaoAbriu;
    // The encryption is valid here and the content is not a database, so the refusal comes one
    // stage later, from the swap.
    QTest::newRow("não é banco") << "não é banco" << true << QString()
                                 << QStringLiteral("A foto do banco recebida não abre como banco de dados: ");
    // Comprimida sem ser pedida e cortada: sem resposta, nada gravado
    QTest::newRow("gzip cortado na origem") << "gzip cortado" << true << QString() << QStringLiteral("Sem conexão com o servidor do tarvelo.");
    // In the row above, the shortened gzip arrives as a whole reply; in this one, the transfer
    // itself stops halfway. Both end as no connection, not as a damaged photo.
    QTest::newRow("gzip com a conexão que cai") << "gzip caiu" << true << QString() << QStringLiteral("Sem conexão com o servidor do tarvelo.");
    // Maior que o limite da foto do banco (aqui, 1 KB): recusada enquanto chega, com a frase
    QTest::newRow("passou do limite") << "grande" << true
                                      << QStringLiteral("A resposta do servidor passou de 1 KB, o máximo para o que ela traz, e foi "
                                                        "recusada: nada dela foi usado.")
                                      << QString();
}

// Cada recusa com a sua frase; o banco fica como estava e nenhum temporário sobra
void TstFotos::carregarRuim()
{
    QFETCH(QString, caso);
    QFETCH(bool, cifrada);
    QFETCH(QString, texto);
    QFETCH(QString, inicio);

    const QString foto = montarFoto({QStringLiteral("UPDATE pessoas SET nome = 'Da rede'")});
    QVERIFY(!foto.isEmpty());
    QByteArray bytes = cifrada ? cifrar(foto, chaveDados()) : QByteArray(5000, 'z');
    QVERIFY(!bytes.isEmpty());
    QString id = QStringLiteral("f-1");
    // Applies the one fault that caso names. The cases of the missing photo, the gzip and the size
    // limit match nothing here and are prepared further down.
    if (caso == QStringLiteral("sha diferente"))
        m_sync->shaAnunciado = QString(64, QLatin1Char('0'));
    else if (caso == QStringLiteral("sha em maiúsculas"))
        m_sync->shaAnunciado = sha(bytes).toUpper();
    else if (caso == QStringLiteral("id com barras"))
        id = QStringLiteral("../lotes/1");
    else if (caso == QStringLiteral("outra marca"))
        bytes[0] = char(bytes.at(0) ^ 0x20);
    else if (caso == QStringLiteral("44 bytes"))
        bytes = bytes.left(44);
    else if (caso == QStringLiteral("outra chave"))
        bytes = cifrar(foto, chaveDados(2));
    else if (caso == QStringLiteral("byte trocado"))
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
    else if (caso == QStringLiteral("cortada"))
        bytes.chop(1);
    else if (caso == QStringLiteral("não é banco")) {
        // Plain text encrypted with the right key, so it gets through decryption and fails only
        // when opened as a database.
        const QString texto2 = m_fora.filePath(QStringLiteral("texto.db"));
        QVERIFY(escrever(texto2, QByteArray("nada de banco aqui, só texto ").repeated(200)));
        bytes = cifrar(texto2, chaveDados());
    }
    // With no photo added the server answers 404. Otherwise the number is 77, which must not show
    // up as the last applied one.
    if (caso != QStringLiteral("sem foto"))
        m_sync->fotos.append({id, 77, bytes, 1});
    // The hook is stored and runs later, when the reply is built, so caso is captured by value.
    if (caso.startsWith(QStringLiteral("gzip")))
        m_sync->mexerNaFoto = [caso](FakeWebApi::Resposta *r) {
            const QByteArray gz = OndrelNfse::gzip(r->corpo);
            // "gzip cortado" sends half of the compressed bytes as if they were all. "gzip caiu"
            // keeps the full body and has the sending cut at the half.
            r->corpo = caso == QStringLiteral("gzip cortado") ? gz.left(gz.size() / 2) : gz;
            r->cabecalhos.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            if (caso == QStringLiteral("gzip caiu"))
                r->cortarCorpoEm = gz.size() / 2;
        };
    // trocarLimite returns the former limit, kept to be restored, and -1 means that it was not
    // touched. At 1024 bytes, the photo is over the limit.
    const qint64 limiteAntes = caso == QStringLiteral("grande") ? ApiHttp::trocarLimite(ApiHttp::Tamanho::FotoDoBanco, 1024) : -1;

    const Carga c = carregar();
    // Restored before the first check: the limit is shared by the whole program, and a failing
    // check would end the test and leave it at 1 KB for the others.
    if (limiteAntes >= 0)
        ApiHttp::trocarLimite(ApiHttp::Tamanho::FotoDoBanco, limiteAntes);
    QCOMPARE(c.vezes, 1);
    QVERIFY(!c.ok);
    // A refusal reports 0, not the 77 the server announced.
    QCOMPARE(c.seq, 0LL);
    if (!texto.isEmpty()) {
        QCOMPARE(c.texto, texto);
    } else {
        QVERIFY2(c.texto.startsWith(inicio), qPrintable(c.texto));
        // After the fixed prefix comes the reason given by the backup code. Any of its known
        // sentences will do, since the stage at which damaged bytes are noticed differs from case
        // to case.
        if (inicio == kNaoAbriu)
            QVERIFY2(kRecusasDoBackup.contains(c.texto.mid(inicio.size())), qPrintable(c.texto));
    }
    QCOMPARE(nomesDasPessoas(), QStringList{QStringLiteral("Ana")});
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 100LL);
    QCOMPARE(temporarios(), QStringList());
    QVERIFY(!anexada());
}

QTEST_MAIN(TstFotos)
#include "tst_fotos.moc"
