/*
 * Exercises BackupNuvem's restore from an encrypted copy up to the restart of the program, on a
 * test database rebuilt for every test. versaoCifrada turns the database in use into an encrypted
 * file, prepararRestauracao makes the .restaurar file beside the database from it, and the helpers
 * read that file through connections of their own. Making the copy writes to the database in use,
 * so the hash that shows it untouched is taken after that step. The restart test comes last
 * because it leaves reinicioPendente set, which other tests expect to be false. It also depends on
 * the extra arguments that main hands to the application.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"

#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"
#include "banco/Segredos.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

const QString kId = QStringLiteral("ABCD1234EFGH");

// Gives a repeatable 32-byte key. Byte i is the seed plus 13 times i, cut to a char: seed 41
// starts 41, 54, 67. Two seeds such as 41 and 99 differ in every byte.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// A file that cannot be opened reads as empty, so callers cannot tell a missing file from an empty
// one.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates what was there, so the same path can be rewritten with shorter
// contents. A partial write counts as a failure.
bool gravar(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Worked out on every call, not kept in a constant, because the path follows the database DbLocal
// has at that moment.
QString preparado() { return DbLocal::caminhoDb() + QStringLiteral(".restaurar"); }

// O que está no banco em uso, para conferir que nada nele mudou
QByteArray marcaDoBancoEmUso()
{
    // The -wal is hashed too, since in WAL mode a committed change can sit there while the main
    // file stays the same. A missing -wal adds nothing to the hash. Moving pages from one file to
    // the other changes the mark even if no row changed.
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(ler(DbLocal::caminhoDb()));
    h.addData(ler(DbLocal::caminhoDb() + QStringLiteral("-wal")));
    return h.result();
}

// Sem sobras ao lado do banco
QStringList sobras()
{
    QStringList s;
    const QDir pasta(QFileInfo(DbLocal::caminhoDb()).absolutePath());
    // Hidden is needed because the downloaded file's name starts with a dot. The pattern
    // ".restaurar." ends in a dot so that the prepared file itself, whose name ends in
    // ".restaurar", is not taken for a leftover.
    for (const QString &nome : pasta.entryList(QDir::Files | QDir::Hidden))
        if (nome.contains(QLatin1String(".tmp")) || nome.startsWith(QLatin1String(".backup-baixado"))
            || nome.contains(QLatin1String(".restaurar.")))
            s << nome;
    return s;
}

// Lê uma coluna da linha 1 de meu_cadastro num arquivo à parte
QString colunaDe(const QString &arquivo, const QString &coluna)
{
    // An empty result covers several cases alike: a file that does not open, a missing column, no
    // row, NULL or empty text. A comparison with QString() therefore does not prove that the
    // column exists.
    QString valor;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conferencia"));
        db.setDatabaseName(arquivo);
        // Read-only keeps SQLite from creating an empty file when the path does not exist, which
        // would make later checks for the prepared file pass or fail wrongly.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // A column name cannot be a bound parameter, so it goes into the SQL text. Callers
            // pass only fixed names.
            if (q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro ORDER BY id LIMIT 1").arg(coluna)) && q.next())
                valor = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conferencia"));
    return valor;
}

// Um banco à parte, criado pelo SQL dado
bool bancoAParte(const QString &caminho, const QStringList &sql)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aparte"));
        db.setDatabaseName(caminho);
        ok = db.open();
        QSqlQuery q(db);
        // After the first failure ok stays false and the remaining statements are not run, so the
        // result is true only if all of them worked.
        for (const QString &s : sql)
            ok = ok && q.exec(s);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("aparte"));
    return ok;
}

} // namespace

// A restauração preparada ao lado do banco (decifrada, conferida e com o estado do backup deste
// computador) e o recomeço do programa.
class TstRestauracao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void preparaComOEstadoDoBackup_data();
    void preparaComOEstadoDoBackup();
    void arquivoRecusadoNaoMexeEmNada_data();
    void arquivoRecusadoNaoMexeEmNada();
    void preparadoDuasVezesFicaOSegundo();
    void cadastroVazioPreparaSemEstado();
    void descidaCortadaOuAlterada_data();
    void descidaCortadaOuAlterada();
    void nivelDasConfiguracoes();
    // Por último: depois da saída pedida à aplicação, os laços de evento novos voltam na hora
    void reiniciarComOsArgumentos();

private:
    // A versão cifrada do banco em uso (com o cadastro de nome dado) num arquivo
    QString versaoCifrada(const QByteArray &chave, const QString &nome = QStringLiteral("Imobiliária do Backup"));

    // Rebuilt by init for every test, so rows changed by one test do not reach the next.
    std::unique_ptr<BancoTeste> m_banco;
    // Lives as long as the test object and lies apart from the database folder, so the source
    // files made here do not show up in sobras.
    QTemporaryDir m_fora;
    QByteArray m_chave;
    // Numbers the files in m_fora, for versaoCifrada and the plain databases alike. It is never
    // reset, because VACUUM INTO refuses a target that already has contents.
    int m_arquivos = 0;
};

void TstRestauracao::initTestCase() { CapturaDeLog::ligar(); }

void TstRestauracao::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstRestauracao::init()
{
    // The old database is destroyed before the new one is built. Assigning make_unique directly
    // would have both alive for a moment.
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema, token_api) VALUES "
                                            "(1, 'Imobiliária em Uso', ?, 'token-de-dentro')"),
                             {kId}));
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [] { return QStringLiteral("token-da-conta"); },
        [](const QString &, QString *) { return true; });
    // Stands in for a computer without a vault: reading answers SemCofre, and writing fails with
    // the flag raised. The tests then look for the data key in the backup_chave_dados column.
    BackupNuvem::usarCofre({[](const QString &, const QString &, QString *) { return Cofre::Leitura::SemCofre; },
                            [](const QString &, const QString &, const QString &, bool *sem) {
                                if (sem)
                                    *sem = true;
                                return false;
                            }});
    m_chave = chaveDeTeste(41);
    CapturaDeLog::mensagens().clear();
}

void TstRestauracao::cleanup()
{
    // Runs after a failed test too, so a user logged in by nivelDasConfiguracoes does not limit
    // the tests that follow.
    Usuarios::sair();
    BackupNuvem::usarCofre({});
    m_banco.reset();
}

// Renames the row, copies the whole database, and puts back the name that init inserted; the two
// literals must stay equal. The name is what later tells the restored data from the data in use. A
// failed encryption only logs a warning, and the path is returned all the same, so the failure
// shows up in the caller.
QString TstRestauracao::versaoCifrada(const QByteArray &chave, const QString &nome)
{
    const QString base = m_fora.filePath(QStringLiteral("origem-%1").arg(++m_arquivos));
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET nome = ? WHERE id = 1"), {nome});
    QString literal = base + QStringLiteral(".db");
    // The path goes inside an SQL literal, where a single quote is written twice: a folder named
    // d'x becomes d''x.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // VACUUM INTO writes one complete file, including what is still in the -wal, which a plain
    // copy of the main file would miss.
    BancoTeste::exec(QStringLiteral("VACUUM INTO '%1'").arg(literal));
    BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET nome = 'Imobiliária em Uso' WHERE id = 1"));
    QString erro;
    if (!BackupCripto::cifrarArquivo(base + QStringLiteral(".db"), base + QStringLiteral(".bin"), chave, &erro))
        qWarning() << erro;
    return base + QStringLiteral(".bin");
}

void TstRestauracao::preparaComOEstadoDoBackup_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("tokenEsperado");
    QTest::newRow("token da recuperação") << "token-novo" << "token-novo";
    // With an empty token the expected value is the one init inserted in the row, which travels
    // inside the encrypted copy.
    QTest::newRow("sem token: fica o do backup") << "" << "token-de-dentro";
}

void TstRestauracao::preparaComOEstadoDoBackup()
{
    QFETCH(QString, token);
    QFETCH(QString, tokenEsperado);
    const QString bin = versaoCifrada(m_chave);
    const QByteArray emUso = marcaDoBancoEmUso();
    QString erro = QStringLiteral("nada");
    QVERIFY(BackupNuvem::prepararRestauracao(bin, m_chave, token, 5, &erro));
    QVERIFY(QFileInfo::exists(preparado()));
    QVERIFY2(sobras().isEmpty(), qPrintable(sobras().join(QLatin1Char(','))));
    // Preparing must not consume its source file; whoever supplied it decides when to delete it.
    QVERIFY(QFileInfo::exists(bin));
    QCOMPARE(marcaDoBancoEmUso(), emUso);
    QCOMPARE(colunaDe(preparado(), QStringLiteral("nome")), QStringLiteral("Imobiliária do Backup"));
    QCOMPARE(colunaDe(preparado(), QStringLiteral("token_api")), tokenEsperado);
    QCOMPARE(colunaDe(preparado(), QStringLiteral("backup_nuvem_ativo")), QStringLiteral("1"));
    // A chave vai selada sob a chave deste computador: o arquivo preparado sozinho não a entrega
    const QString guardada = colunaDe(preparado(), QStringLiteral("backup_chave_dados"));
    QVERIFY2(Segredos::ehSelado(guardada), qPrintable(guardada));
    // Sealing must be reversible here: opening the stored text gives back the same 32 bytes that
    // were passed in.
    QCOMPARE(Segredos::abrir(guardada), m_chave);
    QCOMPARE(colunaDe(preparado(), QStringLiteral("backup_chaveiro_versao")), QStringLiteral("5"));
    QCOMPARE(colunaDe(preparado(), QStringLiteral("backup_ultimo_hash")), QString());
    // The prepared file has to be complete by itself. A -wal or -journal beside it could hold
    // changes that the main file lacks.
    QVERIFY(!QFileInfo::exists(preparado() + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(preparado() + QStringLiteral("-journal")));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("restauracao_backup")));
    // A partida seguinte põe no lugar, e a chave dos dados chega com ele
    m_banco->fechar();
    QString mensagem;
    // The order matters: the database in use is closed first, the prepared file is applied, and
    // only then is the database reopened to read the restored row.
    QVERIFY2(DbLocal::aplicarRestauracaoPendente(&mensagem), qPrintable(mensagem));
    QVERIFY(m_banco->reabrir(&erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1")).toString(),
             QStringLiteral("Imobiliária do Backup"));
    QCOMPARE(BackupNuvem::chaveDados(), m_chave);
    // Neither preparing nor applying a restore marks a restart as pending.
    QVERIFY(!BackupNuvem::reinicioPendente());
}

void TstRestauracao::arquivoRecusadoNaoMexeEmNada_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("texto");
    // An empty texto means the refusal must carry the message of decifrarArquivo, which the test
    // obtains by running the decryption itself.
    QTest::newRow("outra chave") << "outra chave" << "";
    QTest::newRow("cifrado cortado") << "cortado" << "";
    QTest::newRow("não é banco") << "texto" << "O arquivo da restauração não é um banco de dados do tarvelo.";
    QTest::newRow("versão mais nova") << "nova"
                                      << "O backup é de uma versão mais nova do tarvelo (banco v20, sistema v19). Atualize o "
                                         "tarvelo e abra-o de novo.";
    QTest::newRow("sem meu_cadastro") << "sem cadastro" << "O arquivo restaurado não parece um banco do tarvelo.";
    QTest::newRow("danificado") << "danificado" << "O arquivo da restauração está danificado.";
}

void TstRestauracao::arquivoRecusadoNaoMexeEmNada()
{
    QFETCH(QString, caso);
    QFETCH(QString, texto);
    // Uma restauração preparada antes, que fica como estava
    QVERIFY(BackupNuvem::prepararRestauracao(versaoCifrada(m_chave, QStringLiteral("Primeira")), m_chave, QString(), 2));
    const QByteArray anterior = ler(preparado());
    QVERIFY(!anterior.isEmpty());

    QString bin;
    const QString claro = m_fora.filePath(QStringLiteral("claro-%1.db").arg(++m_arquivos));
    if (caso == QLatin1String("outra chave")) {
        // Encrypted with the key of seed 99 but opened below with m_chave, of seed 41.
        bin = versaoCifrada(chaveDeTeste(99));
    } else if (caso == QLatin1String("cortado")) {
        bin = versaoCifrada(m_chave);
        QByteArray b = ler(bin);
        QVERIFY(gravar(bin, b.left(b.size() - 20)));
    } else {
        if (caso == QLatin1String("texto")) {
            QVERIFY(gravar(claro, QByteArray("isto não é um banco de dados, é só um texto qualquer\n").repeated(50)));
        } else if (caso == QLatin1String("nova")) {
            // The table is present, so the version alone causes the refusal: 20 is one above the
            // 19 that the expected message gives for the system.
            QVERIFY(bancoAParte(claro, {QStringLiteral("CREATE TABLE meu_cadastro (id INTEGER PRIMARY KEY)"),
                                        QStringLiteral("PRAGMA user_version = 20")}));
        } else if (caso == QLatin1String("sem cadastro")) {
            // Version 19 is the system's own, so the version cannot be the reason for the refusal,
            // and the missing meu_cadastro is what remains.
            QVERIFY(bancoAParte(claro, {QStringLiteral("CREATE TABLE pessoas (id INTEGER PRIMARY KEY)"),
                                        QStringLiteral("PRAGMA user_version = 19")}));
        } else {
            // The page size only takes effect if set before the first table is created. The 400
            // rows hold 120 hexadecimal characters each, about 48,000 bytes in the table and as
            // much again in the index, so the file goes well past the page spoiled below.
            QVERIFY(bancoAParte(claro, {QStringLiteral("PRAGMA page_size = 1024"),
                                        QStringLiteral("CREATE TABLE meu_cadastro (id INTEGER PRIMARY KEY, t TEXT)"),
                                        QStringLiteral("CREATE INDEX i ON meu_cadastro (t)"),
                                        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                       "WHERE x < 400) INSERT INTO meu_cadastro SELECT x, hex(randomblob(60)) "
                                                       "FROM n")}));
            // Uma página do meio com lixo: o cabeçalho e o tamanho conferem, o conteúdo não
            QByteArray b = ler(claro);
            // Overwrites bytes 5120 to 6143, the whole sixth page, and leaves the first page with
            // the header intact.
            for (int i = 0; i < 1024; ++i)
                b[5 * 1024 + i] = char(0x5A);
            QVERIFY(gravar(claro, b));
        }
        bin = claro + QStringLiteral(".bin");
        // The right key is used, so decryption succeeds and the refusal has to come from checking
        // the decrypted contents.
        QVERIFY(BackupCripto::cifrarArquivo(claro, bin, m_chave));
    }
    const QByteArray emUso = marcaDoBancoEmUso();
    QString erro;
    // The token and version differ from those of the first preparation, so even a partial
    // overwrite of the earlier file would show in the byte comparison below.
    QVERIFY(!BackupNuvem::prepararRestauracao(bin, m_chave, QStringLiteral("token-novo"), 7, &erro));
    QVERIFY(!erro.isEmpty());
    if (texto.isEmpty()) {
        // O texto da decifração
        QString esperado;
        QVERIFY(!BackupCripto::decifrarArquivo(bin, m_fora.filePath(QStringLiteral("x.db")), m_chave, &esperado));
        QCOMPARE(erro, esperado);
    } else {
        QCOMPARE(erro, texto);
    }
    QCOMPARE(ler(preparado()), anterior);
    QCOMPARE(marcaDoBancoEmUso(), emUso);
    QVERIFY2(sobras().isEmpty(), qPrintable(sobras().join(QLatin1Char(','))));
    QVERIFY(!BackupNuvem::reinicioPendente());
}

void TstRestauracao::preparadoDuasVezesFicaOSegundo()
{
    QVERIFY(BackupNuvem::prepararRestauracao(versaoCifrada(m_chave, QStringLiteral("Primeira")), m_chave, QString(), 1));
    // A pending restore does not block another one. The name and the keyring version are both
    // checked, so a mixture of the two preparations would be noticed.
    QVERIFY(BackupNuvem::prepararRestauracao(versaoCifrada(m_chave, QStringLiteral("Segunda")), m_chave, QString(), 2));
    QCOMPARE(colunaDe(preparado(), QStringLiteral("nome")), QStringLiteral("Segunda"));
    QCOMPARE(colunaDe(preparado(), QStringLiteral("backup_chaveiro_versao")), QStringLiteral("2"));
    QVERIFY(sobras().isEmpty());
}

void TstRestauracao::cadastroVazioPreparaSemEstado()
{
    // Without row 1 the updates in versaoCifrada match nothing, and the copy has an empty
    // meu_cadastro. Preparing still succeeds, but there is no row to hold the backup state, so the
    // column reads as empty.
    QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro")));
    const QString bin = versaoCifrada(m_chave);
    QString erro;
    QVERIFY2(BackupNuvem::prepararRestauracao(bin, m_chave, QStringLiteral("token-novo"), 3, &erro), qPrintable(erro));
    QCOMPARE(colunaDe(preparado(), QStringLiteral("backup_nuvem_ativo")), QString());
}

void TstRestauracao::descidaCortadaOuAlterada_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("desce");
    QTest::addColumn<QString>("texto");
    const QString naoConfere =
        QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo.");
    QTest::newRow("cortada no meio") << "cortada" << false << naoConfere;
    QTest::newRow("sem o hash") << "sem hash" << false << naoConfere;
    QTest::newRow("outro hash") << "outro hash" << false << naoConfere;
    QTest::newRow("hash em maiúsculas") << "maiusculas" << true << "";
    // O servidor serve um arquivo mexido com o hash dele: a descida confere, a decifração recusa
    QTest::newRow("alterada com o hash que confere") << "alterada" << true << "decifrar";
    QTest::newRow("encurtada com o hash que confere") << "encurtada" << true << "decifrar";
}

void TstRestauracao::descidaCortadaOuAlterada()
{
    QFETCH(QString, caso);
    QFETCH(bool, desce);
    QFETCH(QString, texto);
    FakeWebApi api;
    api.usarComoApi();
    FakeBackup backup(api);
    backup.criarConta(kId, QStringLiteral("senha"), m_chave);
    const QByteArray arquivo = ler(versaoCifrada(m_chave));
    // Guards the cases below, which cut the file in half or take 100 bytes off its end and need
    // something left.
    QVERIFY(arquivo.size() > 1000);
    // Kept as a reference so that the changes below reach the version the fake server holds, and
    // so that the downloaded bytes can be compared with what it served.
    FakeBackup::Versao &v = backup.guardarVersao(kId, QStringLiteral("v-1"), arquivo, 1);
    const QByteArray sha = QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex();
    if (caso == QLatin1String("cortada"))
        v.cortarEm = arquivo.size() / 2;
    else if (caso == QLatin1String("sem hash"))
        v.sha256Declarado = QByteArray();
    else if (caso == QLatin1String("outro hash"))
        v.sha256Declarado = QCryptographicHash::hash("outro", QCryptographicHash::Sha256).toHex();
    else if (caso == QLatin1String("maiusculas"))
        v.sha256Declarado = sha.toUpper();
    else if (caso == QLatin1String("alterada"))
        v.arquivo[arquivo.size() / 2] = char(v.arquivo.at(arquivo.size() / 2) ^ 0x01);
    else if (caso == QLatin1String("encurtada"))
        v.arquivo.chop(100);

    // Placed in the database folder under a name that sobras looks for, so a download left behind
    // would fail the final check.
    const QString destino = QFileInfo(DbLocal::caminhoDb()).absolutePath() + QStringLiteral("/.backup-baixado.bin");
    const QByteArray emUso = marcaDoBancoEmUso();
    QNetworkAccessManager rede;
    int vezes = 0;
    bool ok = false;
    QString erro;
    BackupNuvem::baixarVersao(&rede, QString(), QStringLiteral("v-1"), destino, {}, [&](bool s, const QString &e) {
        ++vezes;
        ok = s;
        erro = e;
    });
    QVERIFY(QTest::qWaitFor([&] { return vezes > 0; }, 30000));
    // Keeps the event loop running a little longer, so that a second call of the callback would be
    // counted before vezes is compared with 1.
    QTest::qWait(50);
    QCOMPARE(vezes, 1);
    QCOMPARE(ok, desce);
    if (!desce) {
        QCOMPARE(erro, texto);
        QVERIFY(!QFileInfo::exists(destino));
    } else {
        QCOMPARE(ler(destino), v.arquivo);
        const bool preparou = BackupNuvem::prepararRestauracao(destino, m_chave, QString(), 1, &erro);
        // Removed whatever the outcome, because prepararRestauracao leaves its source in place and
        // sobras would list it.
        QFile::remove(destino);
        if (texto.isEmpty()) {
            QVERIFY2(preparou, qPrintable(erro));
            // The one row that prepares a restore deletes it, so the checks below hold for all
            // rows.
            QFile::remove(preparado());
        } else {
            QVERIFY(!preparou);
            QVERIFY(!erro.isEmpty());
        }
    }
    QVERIFY(!QFileInfo::exists(preparado()));
    QCOMPARE(marcaDoBancoEmUso(), emUso);
    QVERIFY2(sobras().isEmpty(), qPrintable(sobras().join(QLatin1Char(','))));
    QVERIFY(!BackupNuvem::reinicioPendente());
}

void TstRestauracao::nivelDasConfiguracoes()
{
    const QString bin = versaoCifrada(m_chave);
    // Level 1 lets the user in but is not enough to prepare a restore. The refusal must come
    // before anything is written beside the database.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("configuracoes"), 1));
    QString erro;
    QVERIFY(!BackupNuvem::prepararRestauracao(bin, m_chave, QString(), 1, &erro));
    // Only the beginning is compared, since the rest of the message varies with what follows "em".
    QVERIFY2(erro.startsWith(QStringLiteral("O seu usuário não pode alterar em ")), qPrintable(erro));
    QVERIFY(!QFileInfo::exists(preparado()));
    Usuarios::sair();
    // Sem usuário (a recuperação na tela de login) passa
    QVERIFY2(BackupNuvem::prepararRestauracao(bin, m_chave, QString(), 1, &erro), qPrintable(erro));
}

void TstRestauracao::reiniciarComOsArgumentos()
{
    // O programa "reiniciado" é um script que anota os argumentos que recebeu
    const QString script = m_fora.filePath(QStringLiteral("tarvelo.AppImage"));
    const QString anotado = m_fora.filePath(QStringLiteral("argumentos.txt"));
    // The script writes to a .tmp name and then renames it, so once the final file exists it is
    // complete. Waiting on a file still being written could read only part of the arguments.
    QVERIFY(gravar(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                               .arg(anotado)
                               .toUtf8()));
    // A newly written file has no execute permission, and without it the script could not be
    // started as the program.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("APPIMAGE", script.toLocal8Bit());
    QCOMPARE(DbLocal::programaParaReiniciar(), script);

    QVERIFY(!BackupNuvem::reinicioPendente());
    BackupNuvem::reiniciarSistema();
    QVERIFY(BackupNuvem::reinicioPendente());
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(anotado); }, 20000));
    // A partida deste teste levou "--reiniciando", "--outro" e "--reiniciando" (main abaixo)
    QCOMPARE(QString::fromUtf8(ler(anotado)), QStringLiteral("--outro\n--reiniciando\n"));
    QVERIFY(BackupNuvem::reinicioPendente());
    qunsetenv("APPIMAGE");
}

// Os argumentos da aplicação levam os do recomeço; o QTest recebe só os de verdade
int main(int argc, char **argv)
{
    std::vector<char *> argumentos(argv, argv + argc);
    // QApplication takes non-const char pointers, so these are arrays and not string literals.
    // They are declared before app and so outlive it.
    char reiniciando[] = "--reiniciando";
    char outro[] = "--outro";
    argumentos.push_back(reiniciando);
    argumentos.push_back(outro);
    argumentos.push_back(reiniciando);
    // Counted before the closing null pointer is added, so it covers the real arguments only.
    // QApplication keeps a reference to n, which must live as long as app.
    int n = int(argumentos.size());
    argumentos.push_back(nullptr);
    QApplication app(n, argumentos.data());
    TstRestauracao teste;
    // qExec gets the untouched argc and argv, since it would reject options it does not know, such
    // as --outro.
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_restauracao.moc"
