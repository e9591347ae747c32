/*
 * Exercises DbLocal from outside: where the data folder is resolved, how a prepared restore
 * replaces the database, and how opening creates, updates or refuses a file. Tests build SQLite
 * files by hand through separate named connections, let DbLocal act on them, then compare the
 * returned message, the bytes on disk and the folder of copies. Log lines with the DbLocal prefix
 * are diverted into one shared list, which is emptied before each test and shows which update
 * steps ran. The connection is closed before file bytes are read for comparison, so that what
 * SQLite writes on closing is included. Version 19 is the current schema throughout, and the
 * migration list starts at version 2.
 */
#include "BancoTeste.h"

#include "banco/DbLocal.h"
#include "banco/Migracoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Linhas de log "[DbLocal] ..." recolhidas durante um teste
QStringList &logDb()
{
    // Built on first use and shared by the message handler and the tests. It outlives each test,
    // so init() has to clear it or the counts would add up.
    static QStringList linhas;
    return linhas;
}
// Receives what qInstallMessageHandler returned in initTestCase(), so that ordinary messages still
// reach the test output.
QtMessageHandler manipuladorAnterior = nullptr;
// Captured lines are kept and not forwarded, so the size of logDb() counts DbLocal messages alone.
// Everything else goes on to the previous handler.
void recolherLog(QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg)
{
    if (msg.startsWith(QLatin1String("[DbLocal]")))
        logDb() << msg;
    else if (manipuladorAnterior)
        manipuladorAnterior(tipo, ctx, msg);
}

// Cria um banco SQLite avulso (fora da conexão padrão) e roda os comandos nele
void montarArquivo(const QString &caminho, const QStringList &comandos)
{
    // SQLite creates the file when it opens it, but not the folders above it.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    {
        // The connection has a name of its own, so the default connection used by DbLocal is left
        // alone. The inner block destroys db and q before removeDatabase(), which must run when no
        // object refers to the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("montagem"));
        db.setDatabaseName(caminho);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &c : comandos)
            QVERIFY2(q.exec(c), qPrintable(c));
        // Closing the last connection also merges a WAL into the main file, so a file assembled in
        // WAL mode ends up complete in one piece.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("montagem"));
}

// Reads user_version without going through DbLocal, whose opening would update the file and change
// the very number being checked. Returns -1 when the file can't be opened or read, which no test
// confuses with 0, the value of an unstamped file.
int versaoDoArquivo(const QString &caminho)
{
    int v = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("leitura"));
        db.setDatabaseName(caminho);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                v = q.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("leitura"));
    return v;
}

// An absent file and an empty one both give an empty array, so tests that care about existence ask
// QFileInfo as well.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravar(const QString &caminho, const QByteArray &bytes)
{
    // Also creates missing parent folders, so a test can write into the data folder before DbLocal
    // has prepared it.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    // WriteOnly truncates, so an existing file is replaced and not extended. The bytes reach the
    // disk when f is destroyed on return.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lists the copies sorted by name, where the version comes before the time: v10 precedes v12. A
// missing folder gives an empty list, so isEmpty() covers both "no folder" and "no copies".
QStringList copiasDeAtualizacao(const QString &pastaDados)
{
    return QDir(pastaDados + QStringLiteral("/db-backup"))
        .entryList({QStringLiteral("antes-da-atualizacao-v*.db")}, QDir::Files, QDir::Name);
}

// Um banco atual com dados, para ser guardado ou substituído
QString bancoComDados(BancoTeste &b)
{
    // One row is what makes the database worth keeping in a restore; restauraSobreBancoVazio
    // covers tables without rows. Closing before returning the path lets the caller read, copy or
    // replace the file in its final state.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    b.fechar();
    return b.caminhoDb();
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row, with init() before and cleanup()
// after each run.
class TstDbLocal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { manipuladorAnterior = qInstallMessageHandler(recolherLog); }
    void init() { logDb().clear(); }
    // Testes que fixam a pasta de dados sem o BancoTeste: a conexão e a pasta voltam aqui
    void cleanup()
    {
        // Runs after failed tests too, so a test that stops halfway doesn't leave its connection
        // or folder to the next one.
        DbLocal::fechar();
        DbLocal::usarPastaDeDados(QString());
    }

    // Pasta de dados
    void pastaDeDados_data();
    void pastaDeDados();
    void caminhoDbCriaPasta();

    // Restauração preparada
    void semArquivoPreparado();
    void restauraSobreBancoAusente();
    void restauraSobreBancoVazio();
    void restauraGuardandoBancoComDados();
    void bancoIlegivelVaiParaCopia();
    void guardaSoOsArquivosQueExistem();
    void arquivoPreparadoInvalidoNaoMexeNoBanco_data();
    void arquivoPreparadoInvalidoNaoMexeNoBanco();
    void walPresoDesfazTudo();

    // Abertura e atualização do esquema
    void primeiraAberturaCarimba19();
    void arquivoVazioPassaPorTodosOsPassos();
    void bancoAtualNaoCopiaNemAtualiza();
    void bancoMaisNovoRecusadoSemMexer();
    void recusadoFicaComoEstava_data();
    void recusadoFicaComoEstava();
    void gravacaoInterrompidaSeDesfaz();
    void versao4CriaContasDeRecebimento();
    void versao19ClassificaDescontos();
    void passoQueFalhaDesfazSoEle();
    void passo12ComColunaExistente();
    void pastaDeCopiasNaoGravavel();
    void apostrofoNoCaminhoDaCopia();
    void arquivoQueNaoESqlite_data();
    void arquivoQueNaoESqlite();
    void pastaDeDadosImpossivel();
    void versaoBancoSemConexao();
    void garantirColunaSoAcrescentaQuandoFalta();
};

void TstDbLocal::pastaDeDados_data()
{
    // The columns ending in Rel are relative to a temporary root, because the real path is known
    // only at run time.
    QTest::addColumn<QString>("programaRel");
    QTest::addColumn<bool>("appImage");
    QTest::addColumn<bool>("dbAoLado");
    QTest::addColumn<bool>("temGenerica");
    QTest::addColumn<QString>("esperadaRel");

    QTest::newRow("fora de pacote") << "bin" << false << false << true << "bin";
    // An AppImage uses the generic folder even with a db folder beside the program.
    QTest::newRow("appimage com db ao lado") << "bin" << true << true << true << "gen/Tarvelo";
    // Without a generic folder there is nowhere else to go, and the program's own folder is the
    // answer.
    QTest::newRow("appimage sem pasta genérica") << "bin" << true << false << false << "bin";
    // For a macOS bundle the place that counts is the folder holding the .app: three levels above
    // x/T.app/Contents/MacOS is x, and a db folder there marks the bundle as portable.
    QTest::newRow("pacote portátil") << "x/T.app/Contents/MacOS" << false << true << true << "x";
    QTest::newRow("pacote sem db ao lado") << "x/T.app/Contents/MacOS" << false << false << true << "gen/Tarvelo";
    QTest::newRow("pacote sem pasta genérica") << "x/T.app/Contents/MacOS" << false << false << false
                                               << "x/T.app/Contents/MacOS";
}

// Recreates on disk the situation of one row and asks resolverPastaDeDados() directly, passing
// every location as an argument, so the result doesn't depend on how the test itself was started.
void TstDbLocal::pastaDeDados()
{
    QFETCH(QString, programaRel);
    QFETCH(bool, appImage);
    QFETCH(bool, dbAoLado);
    QFETCH(bool, temGenerica);
    QFETCH(QString, esperadaRel);

    QTemporaryDir raiz;
    const QString programa = raiz.filePath(programaRel);
    QDir().mkpath(programa);
    if (dbAoLado) {
        // Both candidate places receive a db folder: x/db beside the bundle and one inside the
        // program folder. The AppImage row therefore really has one next to the program and must
        // still ignore it.
        QDir().mkpath(raiz.filePath(QStringLiteral("x/db")));
        QDir().mkpath(programa + QStringLiteral("/db"));
    }
    const QString generica = temGenerica ? raiz.filePath(QStringLiteral("gen")) : QString();
    // A non-empty second argument is what stands for running from an AppImage; an empty third one
    // means the system offers no generic folder.
    const QString obtida = DbLocal::resolverPastaDeDados(programa, appImage ? QStringLiteral("/x/T.AppImage") : QString(),
                                                        generica);
    QCOMPARE(obtida, QDir(raiz.filePath(esperadaRel)).absolutePath());
    // The test never creates anything under gen, so in the rows that expect it the folder can
    // exist only because the call made it.
    QVERIFY(QFileInfo(obtida).isDir());
}

void TstDbLocal::caminhoDbCriaPasta()
{
    // Tests pass false when they want to arrange the files themselves before the first reabrir().
    BancoTeste b(false);
    // caminhoDb() has to be called before the folder is checked, since creating db is its side
    // effect. Later tests rely on this when they write beside the returned path.
    QCOMPARE(DbLocal::caminhoDb(), QDir(b.pasta()).absolutePath() + QStringLiteral("/db/tarvelo.db"));
    QVERIFY(QFileInfo(b.pasta() + QStringLiteral("/db")).isDir());
}

// With nothing prepared the result is false and the message stays empty. That is how a caller
// tells "nothing to do" from a failed restore, which is also false but carries a message.
void TstDbLocal::semArquivoPreparado()
{
    BancoTeste b(false);
    QString msg;
    QVERIFY(!DbLocal::aplicarRestauracaoPendente(&msg));
    QVERIFY(msg.isEmpty());
    QVERIFY(!QFileInfo::exists(b.pasta() + QStringLiteral("/db-backup")));
    // The message pointer is optional.
    QVERIFY(!DbLocal::aplicarRestauracaoPendente(nullptr));
}

// With no database in use there is nothing to set aside, so the restore must not create the folder
// of copies.
void TstDbLocal::restauraSobreBancoAusente()
{
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    // The prepared file is found by name alone: the database path plus ".restaurar". Stamped 19,
    // it is already current, and reopening has no step to run on it.
    montarArquivo(banco + QStringLiteral(".restaurar"),
                  {QStringLiteral("CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome VARCHAR)"),
                   QStringLiteral("INSERT INTO pessoas VALUES (7, 'Restaurada')"), QStringLiteral("PRAGMA user_version = 19")});
    QString msg;
    QVERIFY(DbLocal::aplicarRestauracaoPendente(&msg));
    QCOMPARE(msg, QStringLiteral("Backup restaurado com sucesso."));
    // The prepared file is consumed, otherwise the next start would restore it again over newer
    // data.
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral(".restaurar")));
    QVERIFY(!QFileInfo::exists(b.pasta() + QStringLiteral("/db-backup")));
    QVERIFY(b.reabrir());
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 7")).toString(), QStringLiteral("Restaurada"));
}

void TstDbLocal::restauraSobreBancoVazio()
{
    BancoTeste b; // banco novo: tabelas existem, sem linhas
    QVERIFY(b.ok());
    b.fechar();
    const QString banco = DbLocal::caminhoDb();
    // One unknown table and user_version 0 are enough for the file to be accepted: the restore
    // doesn't demand the program's tables.
    montarArquivo(banco + QStringLiteral(".restaurar"), {QStringLiteral("CREATE TABLE t (x)")});
    QString msg;
    QVERIFY(DbLocal::aplicarRestauracaoPendente(&msg));
    QCOMPARE(msg, QStringLiteral("Backup restaurado com sucesso."));
    QVERIFY(!QFileInfo::exists(b.pasta() + QStringLiteral("/db-backup")));
    // A WAL belongs to the database it was written for, so none from the replaced file may remain
    // next to the restored one.
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-wal")));
}

void TstDbLocal::restauraGuardandoBancoComDados()
{
    BancoTeste b;
    QVERIFY(b.ok());
    const QString banco = bancoComDados(b);
    // Taken after bancoComDados() closed the file and before the restore, to be compared with the
    // copy at the end.
    const QByteArray antigo = conteudo(banco);
    montarArquivo(banco + QStringLiteral(".restaurar"), {QStringLiteral("CREATE TABLE t (x)")});

    QString msg;
    QVERIFY(DbLocal::aplicarRestauracaoPendente(&msg));
    const QStringList pastas = QDir(b.pasta() + QStringLiteral("/db-backup"))
                                   .entryList({QStringLiteral("antes-da-restauracao-*")}, QDir::Dirs);
    QCOMPARE(pastas.size(), 1);
    // The folder name carries date and time down to the second. walPresoDesfazTudo depends on this
    // exact format to predict it.
    QVERIFY(QRegularExpression(QStringLiteral("^antes-da-restauracao-\\d{4}-\\d{2}-\\d{2}-\\d{6}$")).match(pastas[0]).hasMatch());
    const QString guardada = QDir::cleanPath(b.pasta() + QStringLiteral("/db-backup/") + pastas[0]);
    // cleanPath gives the same spelling as the message, which is compared whole, path included.
    QCOMPARE(msg, QStringLiteral("Backup restaurado com sucesso.\n\nO banco que estava em uso foi guardado em:\n") + guardada);
    QCOMPARE(conteudo(guardada + QStringLiteral("/tarvelo.db")), antigo);
}

// Rows can't be counted in a file that isn't SQLite. It must then be treated as having data and be
// kept, never taken for an empty database and dropped.
void TstDbLocal::bancoIlegivelVaiParaCopia()
{
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    gravar(banco, QByteArray("isto não é um banco, mas pode ser o único dado do cliente"));
    montarArquivo(banco + QStringLiteral(".restaurar"), {QStringLiteral("CREATE TABLE t (x)")});
    QString msg;
    QVERIFY(DbLocal::aplicarRestauracaoPendente(&msg));
    QVERIFY(msg.contains(QLatin1String("O banco que estava em uso foi guardado em:")));
    const QStringList pastas = QDir(b.pasta() + QStringLiteral("/db-backup"))
                                   .entryList({QStringLiteral("antes-da-restauracao-*")}, QDir::Dirs);
    QCOMPARE(pastas.size(), 1);
    QVERIFY(conteudo(b.pasta() + QStringLiteral("/db-backup/") + pastas[0] + QStringLiteral("/tarvelo.db")).startsWith("isto"));
}

void TstDbLocal::guardaSoOsArquivosQueExistem()
{
    BancoTeste b;
    QVERIFY(b.ok());
    const QString banco = bancoComDados(b);
    // An empty -wal and no -shm: whatever exists is moved, even with zero bytes, and an absent
    // companion is not an error.
    gravar(banco + QStringLiteral("-wal"), QByteArray());
    QFile::remove(banco + QStringLiteral("-shm"));
    montarArquivo(banco + QStringLiteral(".restaurar"), {QStringLiteral("CREATE TABLE t (x)")});
    QVERIFY(DbLocal::aplicarRestauracaoPendente());
    const QStringList pastas = QDir(b.pasta() + QStringLiteral("/db-backup"))
                                   .entryList({QStringLiteral("antes-da-restauracao-*")}, QDir::Dirs);
    QCOMPARE(pastas.size(), 1);
    const QStringList guardados = QDir(b.pasta() + QStringLiteral("/db-backup/") + pastas[0]).entryList(QDir::Files, QDir::Name);
    QCOMPARE(guardados, QStringList({QStringLiteral("tarvelo.db"), QStringLiteral("tarvelo.db-wal")}));
}

// With versao above 0 the prepared file is assembled with that version and the bytes are ignored.
// With 0 the bytes are written as they are, except "cortado", a marker that asks for a truncated
// database.
void TstDbLocal::arquivoPreparadoInvalidoNaoMexeNoBanco_data()
{
    QTest::addColumn<QByteArray>("preparado");
    QTest::addColumn<int>("versao");
    QTest::newRow("texto qualquer") << QByteArray("não é um banco") << 0;
    QTest::newRow("vazio") << QByteArray() << 0;
    QTest::newRow("versão mais nova") << QByteArray() << 25;
    QTest::newRow("cortado") << QByteArray("cortado") << 0;
}

void TstDbLocal::arquivoPreparadoInvalidoNaoMexeNoBanco()
{
    QFETCH(QByteArray, preparado);
    QFETCH(int, versao);
    BancoTeste b;
    QVERIFY(b.ok());
    const QString banco = bancoComDados(b);
    const QByteArray antigo = conteudo(banco);
    const QString arquivo = banco + QStringLiteral(".restaurar");
    // 25 is above 19, so this file is sound but too new to be opened after a restore.
    if (versao > 0) {
        montarArquivo(arquivo, {QStringLiteral("CREATE TABLE t (x)"), QStringLiteral("PRAGMA user_version = %1").arg(versao)});
    } else if (preparado == "cortado") {
        // um banco de verdade sem a metade final
        QStringList cmds{QStringLiteral("CREATE TABLE t (x)")};
        // 200 rows of 1000 random bytes make a file of about 200 kB. Its first half keeps a valid
        // header that announces more pages than are present, so checking the header alone would
        // not catch it.
        for (int i = 0; i < 200; ++i)
            cmds << QStringLiteral("INSERT INTO t VALUES (randomblob(1000))");
        montarArquivo(arquivo, cmds);
        QByteArray bytes = conteudo(arquivo);
        gravar(arquivo, bytes.left(bytes.size() / 2));
    } else {
        gravar(arquivo, preparado);
    }
    QString msg;
    // Each refusal has to return false, explain itself and say that the current database stayed.
    // Only the middle of the message varies with the cause.
    QVERIFY(!DbLocal::aplicarRestauracaoPendente(&msg));
    QVERIFY2(msg.startsWith(QStringLiteral("A restauração do backup não foi feita:")), qPrintable(msg));
    QVERIFY(msg.endsWith(QLatin1String("O banco atual foi mantido.")));
    if (versao > 0)
        QVERIFY(msg.contains(QLatin1String("banco v25, sistema v19")));
    // The bytes are compared before reabrir(), because opening could write to the file.
    QCOMPARE(conteudo(banco), antigo);
    // Once refused, the file no longer sits beside the database, and the next start finds nothing
    // to restore.
    QVERIFY(!QFileInfo::exists(arquivo));
    // o arquivo recusado não se perde: vai para a pasta de cópias
    QCOMPARE(QDir(b.pasta() + QStringLiteral("/db-backup")).entryList({QStringLiteral("restauracao-recusada-*.db")}).size(), 1);
    QVERIFY(b.reabrir());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
}

void TstDbLocal::walPresoDesfazTudo()
{
    // O destino do "-wal" já existe como pasta na pasta de segurança de cada segundo próximo:
    // o arquivo principal vai, o "-wal" não, e tudo volta ao lugar.
    BancoTeste b;
    QVERIFY(b.ok());
    const QString banco = bancoComDados(b);
    gravar(banco + QStringLiteral("-wal"), QByteArray("wal"));
    // The safety folder is named after the second of the call, which can't be known beforehand.
    // Blocking the current second and the next three (s from 0 to 3) leaves time for the rest of
    // the setup.
    const QDateTime agora = QDateTime::currentDateTime();
    for (int s = 0; s < 4; ++s)
        QDir().mkpath(b.pasta() + QStringLiteral("/db-backup/antes-da-restauracao-")
                      + agora.addSecs(s).toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral("/tarvelo.db-wal"));
    montarArquivo(banco + QStringLiteral(".restaurar"), {QStringLiteral("CREATE TABLE t (x)")});
    const QByteArray antigo = conteudo(banco);

    QString msg;
    QVERIFY(!DbLocal::aplicarRestauracaoPendente(&msg));
    // The message names the file that could not be moved, here the second of the set, when the
    // main one had already gone and had to be brought back.
    QCOMPARE(msg, QStringLiteral("Não foi possível guardar o banco atual antes de restaurar (tarvelo.db-wal). Nada foi alterado."));
    QCOMPARE(conteudo(banco), antigo);
    QCOMPARE(conteudo(banco + QStringLiteral("-wal")), QByteArray("wal"));
    // The prepared file stays in place, unlike one refused for its content, so the restore can be
    // tried again at the next start.
    QVERIFY(QFileInfo::exists(banco + QStringLiteral(".restaurar")));
}

// A database that didn't exist is created complete and stamped 19 at once: no step is logged and
// no copy is made, since there was nothing to preserve.
void TstDbLocal::primeiraAberturaCarimba19()
{
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    QCOMPARE(DbLocal::versaoBanco(), 19);
    // Apart from the journal mode, which WAL records in the file, these settings belong to the
    // connection. They must be read through the one DbLocal opened; another connection would show
    // SQLite's defaults.
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA secure_delete")).toInt(), 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA synchronous")).toInt(), 1);
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA temp_store")).toInt(), 2);
    // A negative cache_size is measured in KiB and not in pages: -20000 is about 20 MB.
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA cache_size")).toInt(), -20000);
    QVERIFY(copiasDeAtualizacao(b.pasta()).isEmpty());
    QVERIFY(logDb().isEmpty());
    // as preparações finais rodaram
    for (const char *t : {"sync_ids", "sync_estado", "sync_mudancas", "sync_lotes_enviados", "sync_arquivos_ok",
                          "sync_arquivos_espera"})
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"),
                                    {QString::fromLatin1(t)}),
                 1);
}

// A zero-byte file is a valid SQLite database with user_version 0. Because it exists, it isn't
// treated as a first opening: it counts as version 1, is copied and goes through the steps.
void TstDbLocal::arquivoVazioPassaPorTodosOsPassos()
{
    BancoTeste b(false);
    gravar(DbLocal::caminhoDb(), QByteArray());
    QVERIFY(b.reabrir());
    QCOMPARE(DbLocal::versaoBanco(), 19);
    const QStringList copias = copiasDeAtualizacao(b.pasta());
    QCOMPARE(copias.size(), 1);
    QVERIFY(copias[0].startsWith(QLatin1String("antes-da-atualizacao-v1-")));
    QVERIFY2(QRegularExpression(QStringLiteral("^antes-da-atualizacao-v1-\\d{4}-\\d{2}-\\d{2}-\\d{6}-\\d{3}\\.db$"))
                 .match(copias[0])
                 .hasMatch(),
             qPrintable(copias[0]));
    // Steps 2 to 19 make 18 lines, one per step. The first and last texts below also fix the
    // order.
    QCOMPARE(logDb().size(), 18);
    QCOMPARE(logDb().first(), QStringLiteral("[DbLocal] banco atualizado para a versão 2 - situação do e-mail da nota fiscal"));
    QCOMPARE(logDb().last(), QStringLiteral("[DbLocal] banco atualizado para a versão 19 - tipo do desconto do repasse"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")), 0);
}

// The second opening finds version 19 and must leave no trace: copies are for openings that are
// about to update.
void TstDbLocal::bancoAtualNaoCopiaNemAtualiza()
{
    BancoTeste b;
    QVERIFY(b.ok());
    QVERIFY(b.reabrir());
    QVERIFY(copiasDeAtualizacao(b.pasta()).isEmpty());
    QVERIFY(logDb().isEmpty());
}

void TstDbLocal::bancoMaisNovoRecusadoSemMexer()
{
    BancoTeste b;
    QVERIFY(b.ok());
    // One above the current version is the smallest difference that must be refused.
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 20"));
    b.fechar();
    const QByteArray antes = conteudo(DbLocal::caminhoDb());
    // The time is checked besides the bytes, since rewriting identical content would pass the
    // comparison alone.
    const QDateTime modificado = QFileInfo(DbLocal::caminhoDb()).lastModified();
    QString erro;
    QVERIFY(!b.reabrir(&erro));
    QCOMPARE(erro, QStringLiteral("Este banco de dados é de uma versão mais nova do tarvelo (banco v20, sistema v19).\n\n"
                                  "Atualize o tarvelo para abrir este banco."));
    // The comparison comes after closing, so a write made on closing would be noticed too.
    b.fechar();
    QCOMPARE(conteudo(DbLocal::caminhoDb()), antes);
    QCOMPARE(QFileInfo(DbLocal::caminhoDb()).lastModified(), modificado);
    QVERIFY(copiasDeAtualizacao(b.pasta()).isEmpty());
}

// Each row holds the SQL that builds the file, whether the folder of copies is blocked, and how
// the error must begin. The rest of the message may bring SQLite's own text, so it isn't fixed
// here.
void TstDbLocal::recusadoFicaComoEstava_data()
{
    QTest::addColumn<QStringList>("montagem");
    QTest::addColumn<bool>("semPastaDeCopias");
    QTest::addColumn<QString>("inicioDoErro");
    const QString maisNovo = QStringLiteral("Este banco de dados é de uma versão mais nova do tarvelo (banco v20, sistema v19).");
    // Feitos à mão, sem o esquema do programa e sem WAL: abrir para gravar os mudaria
    QTest::newRow("versão mais nova") << QStringList{"CREATE TABLE notas (x TEXT)", "INSERT INTO notas VALUES ('a')",
                                                     "PRAGMA user_version = 20"}
                                      << false << maisNovo;
    // WAL mode is recorded in the file. Even reading such a database can create -wal and -shm next
    // to it, which is what this row watches for.
    QTest::newRow("versão mais nova em WAL")
        << QStringList{"PRAGMA journal_mode = WAL", "CREATE TABLE notas (x TEXT)", "PRAGMA user_version = 20"} << false << maisNovo;
    // Version 17 has steps pending and therefore needs a copy first. With the folder blocked, the
    // opening has to stop there.
    QTest::newRow("sem onde guardar a cópia")
        << QStringList{"CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome VARCHAR)", "PRAGMA user_version = 17"} << true
        << QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: a pasta ");
    // Tables and indexes share one namespace in SQLite, so an index called cfg_app prevents the
    // table of that name from being created. Version 19 keeps the update steps out of the way.
    QTest::newRow("esquema que não se cria")
        << QStringList{"CREATE TABLE apoio (x INTEGER)", "CREATE INDEX cfg_app ON apoio(x)", "PRAGMA user_version = 19"}
        << false << QStringLiteral("Erro ao criar tabela cfg_app: ");
    // Da versão atual, o esquema só é lido pela conexão que grava: mesmo assim nada muda nem fica ao lado
    const QString danificado = QStringLiteral("O arquivo %1 não é um banco de dados do tarvelo ou está danificado (");
    // writable_schema allows the stored CREATE text to be overwritten with one whose parenthesis
    // never closes. The connection that does it already has the schema in memory and carries on;
    // the next one to parse it fails.
    const QStringList esquemaQuebrado = {"CREATE TABLE notas (x TEXT)", "INSERT INTO notas VALUES ('a')",
                                         "PRAGMA writable_schema = ON",
                                         "UPDATE sqlite_master SET sql = 'CREATE TABLE notas (x' WHERE name = 'notas'"};
    QTest::newRow("versão atual com o esquema ilegível")
        << (QStringList(esquemaQuebrado) << "PRAGMA user_version = 19") << false << danificado;
    QTest::newRow("versão atual com o esquema ilegível, em WAL")
        << (QStringList{"PRAGMA journal_mode = WAL"} << esquemaQuebrado << "PRAGMA user_version = 19") << false << danificado;
    QTest::newRow("versão antiga com o esquema ilegível")
        << (QStringList(esquemaQuebrado) << "PRAGMA user_version = 17") << false << danificado;
}

void TstDbLocal::recusadoFicaComoEstava()
{
    QFETCH(QStringList, montagem);
    QFETCH(bool, semPastaDeCopias);
    QFETCH(QString, inicioDoErro);
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    montarArquivo(banco, montagem);
    // A file with the folder's name makes it impossible to create the folder.
    if (semPastaDeCopias)
        gravar(b.pasta() + QStringLiteral("/db-backup"), QByteArray("x"));
    // Returns the suffixes found and not a yes or no, so a failed comparison shows which companion
    // file was left behind.
    const auto vizinhos = [&banco] {
        QStringList v;
        for (const char *sufixo : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(banco + QLatin1String(sufixo)))
                v << QLatin1String(sufixo);
        return v;
    };
    // Confirms the starting point: without it, a companion left by the assembly would be blamed on
    // DbLocal.
    QCOMPARE(vizinhos(), QStringList());
    const QByteArray antes = conteudo(banco);

    QString erro;
    QVERIFY(!b.reabrir(&erro));
    // The path is known only now, so rows that quote it carry a %1. The others are left alone
    // because arg() warns when there is no marker to replace.
    if (inicioDoErro.contains(QLatin1String("%1")))
        inicioDoErro = inicioDoErro.arg(QDir::toNativeSeparators(banco));
    QVERIFY2(erro.startsWith(inicioDoErro), qPrintable(erro));
    b.fechar();
    // Igual byte a byte, nada ao lado, nenhuma cópia nem tabela nova
    QCOMPARE(vizinhos(), QStringList());
    QVERIFY(conteudo(banco) == antes);
    QVERIFY(copiasDeAtualizacao(b.pasta()).isEmpty());
}

// Uma atualização cortada no meio num banco ainda sem WAL deixa o -journal: a partida desfaz a gravação
// pela metade (como o SQLite faz) e segue, em vez de dizer que o banco está danificado
void TstDbLocal::gravacaoInterrompidaSeDesfaz()
{
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    const QString rascunho = b.pasta() + QStringLiteral("/rascunho.db");
    // A scratch file with 3000 rows, stamped 17 and left in rollback mode: a -journal exists only
    // there, not in WAL. The recursive query generates the ids from 1 to 3000.
    montarArquivo(rascunho, {QStringLiteral("CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome VARCHAR)"),
                             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                            "INSERT INTO pessoas (id, nome) SELECT i, 'Pessoa ' || i FROM n"),
                             QStringLiteral("PRAGMA user_version = 17")});
    {
        // Com um cache mínimo a gravação transborda para o arquivo antes do fim; o par copiado nesse
        // instante é o que sobra de uma queda de energia
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("meio"));
        db.setDatabaseName(rascunho);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // With room for a single page, the UPDATE of 3000 rows can't stay in memory. Changed pages
        // go to the file before the commit, after their originals are saved in the journal.
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = 1")));
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("UPDATE pessoas SET nome = 'estragado ' || id")));
        // Without a journal on disk the copies below would not represent an interrupted write and
        // the test would prove nothing. size() is 0 for a missing file too.
        QVERIFY(QFileInfo(rascunho + QStringLiteral("-journal")).size() > 0);
        // QFile::copy refuses to overwrite, so the destination must be free.
        QFile::remove(banco);
        QVERIFY(QFile::copy(rascunho, banco));
        // SQLite pairs a journal with its database by name, so the copy needs the same suffix
        // after the new path. Both copies are taken while the transaction is open.
        QVERIFY(QFile::copy(rascunho + QStringLiteral("-journal"), banco + QStringLiteral("-journal")));
        // Undoes the change in the scratch file alone; the copied pair stays interrupted.
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        // Releases the query's hold on the connection before it is closed and removed.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("meio"));

    QString erro;
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    // The undone file is version 17 again, so the same start also takes it through steps 18 and
    // 19.
    QCOMPARE(DbLocal::versaoBanco(), 19);
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-journal")));
    // Not one half-written row may survive, and a row near the end must have its original text
    // back.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE nome LIKE 'estragado%'")).toInt(), 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 2999")).toString(),
             QStringLiteral("Pessoa 2999"));
}

// Starts from a current database, adds PIX keys in the old places and stamps it back to 4. The
// steps therefore run over tables that already exist and must tolerate that.
void TstDbLocal::versao4CriaContasDeRecebimento()
{
    BancoTeste b;
    QVERIFY(b.ok());
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, pix_tipo, pix_chave) VALUES (3, 'Imob', 'email', 'pix@imob.com')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, pix_tipo, pix_chave) VALUES (9, 'Outra', 'cpf', '11111111111')"));
    // Three cases: a condomínio with a key (10), one without (11) and a group of another type that
    // has a key (12). Only the first may produce an account.
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome, tipo, pix_tipo, pix_chave) VALUES (10, 'Cond A', 'condominio', 'cnpj', '11222333000181')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome, tipo, pix_tipo, pix_chave) VALUES (11, 'Cond B', 'condominio', '', '')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, nome, tipo, pix_tipo, pix_chave) VALUES (12, 'Prédio', 'predio', 'email', 'p@x.com')"));
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 4"));
    QVERIFY(b.reabrir());
    QCOMPARE(DbLocal::versaoBanco(), 19);
    // Steps 5 to 19 make 15 lines.
    QCOMPARE(logDb().size(), 15);
    QSqlQuery q(QStringLiteral("SELECT id_grupo, nome, tipo, pix_tipo, pix_chave, padrao, ativo FROM contas_recebimento ORDER BY id_grupo"));
    QVERIFY(q.next());
    // id_grupo 0 is the account that comes from meu_cadastro and not from a group. Of the two
    // records there, the one with the lower id supplies the key.
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toString(), QStringLiteral("PIX"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("pix"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("pix@imob.com"));
    QCOMPARE(q.value(5).toInt(), 1);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 10);
    QCOMPARE(q.value(1).toString(), QStringLiteral("PIX do condomínio"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("cnpj"));
    // Exactly two accounts: nothing for groups 11 and 12, nor for the second record.
    QVERIFY(!q.next());
    QCOMPARE(copiasDeAtualizacao(b.pasta()).size(), 1);
    QVERIFY(copiasDeAtualizacao(b.pasta())[0].startsWith(QLatin1String("antes-da-atualizacao-v4-")));
}

void TstDbLocal::versao19ClassificaDescontos()
{
    BancoTeste b;
    QVERIFY(b.ok());
    // um banco da versão 18: repasse_descontos ainda sem a coluna tipo
    BancoTeste::exec(QStringLiteral("DROP TABLE repasse_descontos"));
    BancoTeste::exec(QStringLiteral("CREATE TABLE repasse_descontos (id INTEGER PRIMARY KEY, descricao VARCHAR DEFAULT '')"));
    const QList<QPair<int, QString>> linhas = {{1, QStringLiteral("IPTU 2024")},
                                               {2, QStringLiteral("Taxa de condomínio")},
                                               {3, QStringLiteral("Conserto do portão")},
                                               {4, QStringLiteral("IPTU e conserto")},
                                               {5, QStringLiteral("Pintura")},
                                               {6, QStringLiteral("Reparo hidráulico")},
                                               {7, QStringLiteral("Manutenção")},
                                               {8, QStringLiteral("Limpeza")},
                                               {9, QStringLiteral("Condomínio de março")}};
    for (const auto &l : linhas)
        BancoTeste::exec(QStringLiteral("INSERT INTO repasse_descontos (id, descricao) VALUES (?, ?)"), {l.first, l.second});
    // Links count besides the description: discount 9 speaks of condomínio but belongs to a
    // chamado, and becomes 'conserto'.
    BancoTeste::exec(QStringLiteral("INSERT INTO chamados (id, id_imovel, id_desconto) VALUES (1, 1, 9)"));
    BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, id_desconto) VALUES (1, 5)"));
    // Discount 1 is tied to a conta as well, yet stays 'iptu': this kind of link doesn't override
    // a type already found in the description.
    BancoTeste::exec(QStringLiteral("INSERT INTO contas_pagar (id, id_desconto) VALUES (2, 1)"));
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 18"));
    QVERIFY(b.reabrir());

    const QStringList esperados = {QStringLiteral("iptu"),     QStringLiteral("condominio"), QStringLiteral("conserto"),
                                   QStringLiteral("conserto"), QStringLiteral("conserto"),   QStringLiteral("conserto"),
                                   QStringLiteral("conserto"), QStringLiteral("outro"),      QStringLiteral("conserto")};
    // 4: "IPTU e conserto" fica 'iptu' (o terceiro só vale para 'outro'); 9 ligado a um chamado vira 'conserto'
    QStringList obtidos;
    QSqlQuery q(QStringLiteral("SELECT tipo FROM repasse_descontos ORDER BY id"));
    while (q.next())
        obtidos << q.value(0).toString();
    QStringList corrigidos = esperados;
    // Index 3 is id 4, since the list counts from 0 and the ids from 1. The comparison uses this
    // adjusted list.
    corrigidos[3] = QStringLiteral("iptu");
    QCOMPARE(obtidos, corrigidos);
}

// From version 10, steps 11 and 12 succeed and step 13 fails. Each step stands by itself, so the
// file must keep the first two and stop at 12.
void TstDbLocal::passoQueFalhaDesfazSoEle()
{
    BancoTeste b(false);
    // repasses com a coluna em maiúsculas: a comparação do nome é exata, o ALTER recusa o nome repetido
    montarArquivo(DbLocal::caminhoDb(), {QStringLiteral("CREATE TABLE repasses (id INTEGER PRIMARY KEY, INTERMEDIACAO DECIMAL)"),
                                         QStringLiteral("PRAGMA user_version = 10")});
    QString erro;
    QVERIFY(!b.reabrir(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Falha ao atualizar o banco para a versão 13 (taxa de intermediação do contrato): ")),
             qPrintable(erro));
    QVERIFY(erro.endsWith(QStringLiteral("\n\nNada foi alterado. Uma cópia do banco foi guardada em db-backup.")));
    QCOMPARE(logDb().size(), 2); // 11 e 12
    b.fechar();
    // Read after closing and through another connection, to see what was really committed to the
    // file.
    QCOMPARE(versaoDoArquivo(DbLocal::caminhoDb()), 12);
    // The copy carries the version found at the start, 10, and not the one reached before the
    // failure.
    QVERIFY(copiasDeAtualizacao(b.pasta())[0].startsWith(QLatin1String("antes-da-atualizacao-v10-")));

    // a próxima partida, logo em seguida, copia de novo (outro nome), agora como versão 12
    logDb().clear();
    // Starting at 12, the first step tried is the one that fails, so this time nothing is logged.
    QVERIFY(!b.reabrir(&erro));
    QVERIFY(logDb().isEmpty());
    const QStringList copias = copiasDeAtualizacao(b.pasta());
    QCOMPARE(copias.size(), 2);
    // Sorted by name, v10 comes before v12, so index 1 is the copy from the second start.
    QVERIFY(copias[1].startsWith(QLatin1String("antes-da-atualizacao-v12-")));
}

// Takes away just the index and stamps 11. The columns are all still there, so the steps from 12
// on must accept them and the index must come back.
void TstDbLocal::passo12ComColunaExistente()
{
    BancoTeste b;
    QVERIFY(b.ok());
    BancoTeste::exec(QStringLiteral("DROP INDEX lanc_encargo"));
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 11"));
    QVERIFY(b.reabrir());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='lanc_encargo'")), 1);
}

void TstDbLocal::pastaDeCopiasNaoGravavel()
{
    BancoTeste b;
    QVERIFY(b.ok());
    // Any version below 19 would do: a pending update is what makes the copy mandatory.
    BancoTeste::exec(QStringLiteral("PRAGMA user_version = 17"));
    b.fechar();
    // um arquivo no lugar da pasta: nem o root consegue criá-la
    gravar(b.pasta() + QStringLiteral("/db-backup"), QByteArray("x"));
    QString erro;
    QVERIFY(!b.reabrir(&erro));
    const QString pasta = QDir::toNativeSeparators(QDir::cleanPath(b.pasta() + QStringLiteral("/db-backup")));
    QCOMPARE(erro, QStringLiteral("Não foi possível fazer a cópia de segurança antes de atualizar o banco: a pasta \n") + pasta
                       + QStringLiteral("\nnão existe ou não é gravável para este usuário (se ela foi criada por um programa "
                                        "aberto com sudo, o dono é o root)."));
    b.fechar();
    // No copy, no update: the version in the file must not have moved.
    QCOMPARE(versaoDoArquivo(DbLocal::caminhoDb()), 17);
}

// An apostrophe ends a text literal in SQL, so a path containing one breaks any command it is
// pasted into unescaped. The folder is set by hand here, and cleanup() undoes it.
void TstDbLocal::apostrofoNoCaminhoDaCopia()
{
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("D'Ávila"));
    DbLocal::fechar();
    DbLocal::usarPastaDeDados(pasta);
    QVERIFY(DbLocal::inicializar());
    // A QSqlQuery without arguments uses the default connection, the one DbLocal has just opened.
    // Stamping 18 leaves one step pending, which forces a copy at the next opening.
    QSqlQuery().exec(QStringLiteral("PRAGMA user_version = 18"));
    DbLocal::fechar();
    QString erro;
    QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    QCOMPARE(copiasDeAtualizacao(pasta).size(), 1);
}

void TstDbLocal::arquivoQueNaoESqlite_data()
{
    QTest::addColumn<bool>("cortado");
    QTest::newRow("texto") << false;
    QTest::newRow("banco cortado") << true;
}

void TstDbLocal::arquivoQueNaoESqlite()
{
    QFETCH(bool, cortado);
    BancoTeste b(false);
    const QString banco = DbLocal::caminhoDb();
    if (cortado) {
        QVERIFY(b.reabrir());
        // 300 rows with 800 characters each come to some 240 kB. Cut to a third, the file still
        // has a valid SQLite header but lacks most of its pages.
        for (int i = 1; i <= 300; ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, observacoes) VALUES (?, 'Pessoa', ?)"),
                             {i, QString(800, QLatin1Char('x'))});
        // Closing brings the rows from the WAL into the main file; reading before that could miss
        // them.
        b.fechar();
        QByteArray bytes = conteudo(banco);
        gravar(banco, bytes.left(bytes.size() / 3));
    } else {
        gravar(banco, QByteArray("planilha de aluguéis, não um banco"));
    }
    const QByteArray antes = conteudo(banco);
    QString erro;
    QVERIFY(!b.reabrir(&erro));
    QVERIFY2(erro.contains(QStringLiteral("não é um banco de dados do tarvelo ou está danificado")), qPrintable(erro));
    b.fechar();
    // A file that is refused may still be the user's only copy of something, so not one byte may
    // change.
    QCOMPARE(conteudo(banco), antes);
}

// The data folder is placed beneath a regular file, where no user can create one. The message must
// speak of the folder and permissions, not of a damaged database.
void TstDbLocal::pastaDeDadosImpossivel()
{
    QTemporaryDir raiz;
    const QString arquivo = raiz.filePath(QStringLiteral("arquivo"));
    gravar(arquivo, QByteArray("x"));
    DbLocal::fechar();
    DbLocal::usarPastaDeDados(arquivo + QStringLiteral("/dados"));
    QString erro;
    QVERIFY(!DbLocal::inicializar(&erro));
    QVERIFY2(erro.contains(QStringLiteral("não pôde ser aberto")), qPrintable(erro));
    QVERIFY(erro.contains(QStringLiteral("Confira se a pasta existe e se este usuário pode gravar nela.")));
}

// Without an open connection the answer is 0, below any version in the migration list.
void TstDbLocal::versaoBancoSemConexao()
{
    DbLocal::fechar();
    QCOMPARE(DbLocal::versaoBanco(), 0);
}

void TstDbLocal::garantirColunaSoAcrescentaQuandoFalta()
{
    BancoTeste b;
    QVERIFY(b.ok());
    QSqlDatabase db = QSqlDatabase::database();
    // cfg_app already has valor, so this succeeds without altering the table.
    QVERIFY(garantirColuna(db, QStringLiteral("cfg_app"), QStringLiteral("valor"), QStringLiteral("INTEGER")));
    QVERIFY(garantirColuna(db, QStringLiteral("cfg_app"), QStringLiteral("nova"), QStringLiteral("INTEGER DEFAULT 3")));
    // The new column is left out of the INSERT, so reading 3 shows that its DEFAULT was applied
    // along with the type.
    BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave) VALUES ('k')"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nova FROM cfg_app WHERE chave = 'k'")).toInt(), 3);
    QString erro;
    QVERIFY(!garantirColuna(db, QStringLiteral("tabela_que_nao_existe"), QStringLiteral("x"), QStringLiteral("INTEGER"), &erro));
    QVERIFY(!erro.isEmpty());
    // Position i holds version i + 2: the list runs from 2 to 19 without gaps or repeats, 18
    // entries in all. A new step changes this count, as well as the 19 and the log totals expected
    // in other tests.
    QCOMPARE(migracoes().size(), 18);
    for (int i = 0; i < migracoes().size(); ++i)
        QCOMPARE(migracoes()[i].versao, i + 2);
}

// Generates main(). The .moc include has to follow because a class with Q_OBJECT is declared in
// this .cpp and not in a header.
QTEST_MAIN(TstDbLocal)
#include "tst_dblocal.moc"
