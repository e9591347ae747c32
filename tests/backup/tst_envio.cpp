/*
 * Exercises the cloud backup from end to end against an in-process fake server, a fresh database
 * and an in-memory credential vault. init() sets up the same account, token and data key on both
 * sides; a test then sends through BackupNuvem and inspects three places: the result given to the
 * callback, the requests and versions the fake received, and the mark of the last send kept in
 * meu_cadastro. That mark is a fingerprint of the data, and it decides whether an unforced send
 * goes out or is skipped. Tests of closing the program poll for the dialog with a timer, since
 * enviarAoFechar blocks, and tests of the background work hold it at a chosen step with
 * TravaDeFundo. cleanup() checks after each test that no secret was logged and no working file was
 * left.
 */
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeBackup.h"
#include "FakeWebApi.h"
#include "TravaDeFundo.h"

#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "backup/BackupVizinhos.h"
#include "backup/DbBackup.h"
#include "banco/DbLocal.h"
#include "banco/Segredos.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Atividades.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using BackupNuvem::ResultadoEnvio;

namespace {

const QString kId = QStringLiteral("ABCD1234EFGH");
// The outer spaces and the accent are deliberate: a password trimmed or encoded differently on one
// side would derive another key.
const QString kSenha = QStringLiteral(" senha do backup é esta ");
const QString kToken = QStringLiteral("token-da-conta");

// Gives a repeatable 32-byte key in which byte i is the seed plus 13 times i, reduced to one byte.
// With seed 31 it starts 31, 44, 57 and the last value, 434, wraps to 178. Different seeds give
// different keys, so a test can tell which one it got back.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// The column name goes into the SQL text because a name cannot be bound as a parameter; callers
// pass literals only. A NULL reads as an empty string, so comparing with QString() accepts both.
QString coluna(const QString &nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro WHERE id = 1").arg(nome)).toString();
}

// A file that cannot be opened and an empty one give the same result. Callers looking for the
// absence of some bytes must therefore also ask for a non-empty result, or accept that the file
// may not exist, as with the -wal.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pastaDoBanco() { return QFileInfo(DbLocal::caminhoDb()).absolutePath(); }

// The plain copy and the encrypted file are written beside the database during a send; both must
// be gone however the send ended, including on error or cancellation.
bool semArquivosDeTrabalho()
{
    return !QFileInfo::exists(pastaDoBanco() + QStringLiteral("/.backup-copia.db"))
           && !QFileInfo::exists(pastaDoBanco() + QStringLiteral("/.backup-envio.bin"));
}

// Um cofre de credenciais na memória
struct CofreDeTeste
{
    // Keyed by service and account joined with a bar.
    QHash<QString, QString> itens;
    // True imitates a computer without a vault, where the key has to stay in the database.
    bool semCofre = false;

    // The functions capture this object's address and read its fields at each call. The object
    // must outlive their use, which is why cleanup() replaces them with an empty set of functions.
    BackupNuvem::AcessoAoCofre acesso()
    {
        BackupNuvem::AcessoAoCofre a;
        a.ler = [this](const QString &servico, const QString &conta, QString *valor) {
            // Tested before the lookup: without a vault, items stored earlier are out of reach
            // too. The output value is written only when an item is found.
            if (semCofre)
                return Cofre::Leitura::SemCofre;
            const auto it = itens.constFind(servico + QLatin1Char('|') + conta);
            if (it == itens.constEnd())
                return Cofre::Leitura::NaoEncontrado;
            *valor = *it;
            return Cofre::Leitura::Encontrado;
        };
        a.gravar = [this](const QString &servico, const QString &conta, const QString &valor, bool *sem) {
            // The pointer is optional; through it the caller can tell "there is no vault" from a
            // write that failed for another reason.
            if (sem)
                *sem = semCofre;
            if (semCofre)
                return false;
            itens.insert(servico + QLatin1Char('|') + conta, valor);
            return true;
        };
        return a;
    }
};

// Counts the callbacks as well as keeping the last one, since a send must report exactly once. The
// type starts as an error so that a callback that never came cannot pass for success.
struct Resultado
{
    int vezes = 0;
    ResultadoEnvio tipo = BackupNuvem::Erro;
    QString mensagem;
};

} // namespace

// O envio de uma versão do backup na nuvem: a cópia, a impressão dos dados, o arquivo cifrado, o
// pedido e a marca do último envio; o envio ao fechar; as cópias locais sem os segredos.
class TstEnvio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void enviaEGuardaAVersao_data();
    void enviaEGuardaAVersao();
    void impressaoDoBanco_data();
    void impressaoDoBanco();
    void falhaNaoMudaAMarca_data();
    void falhaNaoMudaAMarca();
    void sobrasDeUmEnvioMortoNoMeio();
    void semTokenSemChaveSemRede_data();
    void semTokenSemChaveSemRede();
    void outroComputadorDaRedeNaoEnvia();
    void responsavelDaRedeLigaOBackup_data();
    void responsavelDaRedeLigaOBackup();
    void nivelDasConfiguracoes();
    void aoFecharRapidoSemJanela();
    void aoFecharPularNaoGuardaNada();
    void preparoForaDaLinhaDaJanela();
    void aoFecharPularDuranteOPreparo();
    void sessaoSemMudancaNaoEnvia();
    void copiasLocaisSemSegredos();
    void chaveQueVaiParaOCofreSaiDosBytes();
    void versaoAbertaSoComASenhaPorOutraImplementacao();

private:
    // A null network here means the test's own m_rede, so the case without a network has to call
    // BackupNuvem::enviar directly.
    Resultado enviar(bool forcar, QNetworkAccessManager *rede = nullptr);

    // Members are destroyed in reverse order: the network goes first, then the fake backup, then
    // the server it was built on, and the database last.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeBackup> m_backup;
    std::unique_ptr<QNetworkAccessManager> m_rede;
    CofreDeTeste m_cofre;
    QString m_token;
    QByteArray m_chave;
};

// Capture stays on for the whole class; init() empties the messages, so each test answers only for
// its own.
void TstEnvio::initTestCase() { CapturaDeLog::ligar(); }

void TstEnvio::cleanupTestCase() { CapturaDeLog::desligar(); }

void TstEnvio::init()
{
    // Repeats the teardown because a failed check in cleanup() returns before reaching it. The old
    // database is also destroyed before the new one is built, which assigning the new object alone
    // would not do.
    m_rede.reset();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    // Row 1 is the one the tests and coluna() read; the name is looked for later in the decrypted
    // versions.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, id_sistema) VALUES (1, ?, ?)"),
                             {QStringLiteral("Imobiliária Marco Zero"), kId}));
    m_token = kToken;
    // The reader returns m_token as it is at the moment of the call, so a test changes the token
    // by changing the member. The writer accepts anything and stores nothing.
    TokenNoCofre::configurar(
        QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), [this] { return m_token; },
        [](const QString &, QString *) { return true; });
    TokenNoCofre::esquecer();
    m_cofre = CofreDeTeste();
    // Must come after the vault is emptied and before the key is stored, so that the key lands in
    // this test's vault. Assigning to m_cofre keeps its address, so functions handed out earlier
    // still point to it.
    BackupNuvem::usarCofre(m_cofre.acesso());
    BackupNuvem::definirVizinhos({});
    m_chave = chaveDeTeste(31);
    QVERIFY(BackupNuvem::gravarChaveDados(m_chave));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chaveiro_versao = 1 "
                                            "WHERE id = 1")));
    m_api = std::make_unique<FakeWebApi>();
    m_api->usarComoApi();
    m_backup = std::make_unique<FakeBackup>(*m_api);
    // The same id, password, key and token as on the local side; a difference in any of them would
    // make the tests fail for reasons of their own.
    m_backup->criarConta(kId, kSenha, m_chave, kToken.toLatin1());
    m_rede = std::make_unique<QNetworkAccessManager>();
    // Last step, so whatever the setup logged is not attributed to the test.
    CapturaDeLog::mensagens().clear();
}

void TstEnvio::cleanup()
{
    // Nenhum segredo no registro
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        QVERIFY2(!m.contains(QString::fromLatin1(m_chave.toBase64())) && !m.contains(kSenha.trimmed()), qPrintable(m));
    QVERIFY(semArquivosDeTrabalho());
    // Ends the session one of the tests opens, while its database still exists.
    Usuarios::sair();
    BackupNuvem::definirVizinhos({});
    // Drops the functions that point into m_cofre.
    BackupNuvem::usarCofre({});
    m_rede.reset();
    m_backup.reset();
    m_api.reset();
    m_banco.reset();
}

// Runs one send to its end and turns the asynchronous callback into a return value. On a timeout
// it returns with vezes at 0, which the callers' checks on count or type then reject.
Resultado TstEnvio::enviar(bool forcar, QNetworkAccessManager *rede)
{
    // Shared with the callback, so an answer arriving after the timeout still writes to living
    // memory instead of to a finished stack frame.
    auto r = std::make_shared<Resultado>();
    BackupNuvem::enviar(rede ? rede : m_rede.get(), forcar, [r](ResultadoEnvio tipo, const QString &mensagem) {
        ++r->vezes;
        r->tipo = tipo;
        r->mensagem = mensagem;
    });
    if (!QTest::qWaitFor([r] { return r->vezes > 0; }, 30000))
        qWarning() << "o envio não concluiu";
    // A few more turns of the event loop give a wrongly repeated callback the chance to be
    // counted.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return *r;
}

void TstEnvio::enviaEGuardaAVersao_data()
{
    // Version 0 must leave the keyring header out altogether; version 3 must send it as "3".
    QTest::addColumn<int>("versaoChaveiro");
    QTest::newRow("sem chaveiro") << 0;
    QTest::newRow("chaveiro 3") << 3;
}

void TstEnvio::enviaEGuardaAVersao()
{
    QFETCH(int, versaoChaveiro);
    // The 'x' cannot equal a 64-digit fingerprint, so the unforced send below has something to
    // send.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chaveiro_versao = ?, backup_ultimo_hash = 'x' "
                                            "WHERE id = 1"),
                             {versaoChaveiro}));

    Resultado r = enviar(false);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
    QVERIFY(semArquivosDeTrabalho());
    const FakeBackup::Conta &conta = m_backup->contas[kId];
    QCOMPARE(conta.versoes.size(), 1);
    // Kept apart because the account's list grows with the sends further down.
    const QByteArray arquivo = conta.versoes.first().arquivo;
    // Whole kilobytes, rounded down but never below 1: 900 bytes are shown as 1 KB and 5000 bytes
    // as 4 KB.
    QCOMPARE(r.mensagem, QStringLiteral("Backup enviado (%1 KB).").arg(qMax<qsizetype>(1, arquivo.size() / 1024)));

    const FakeWebApi::Pedido pedido = m_api->ultimo();
    QCOMPARE(pedido.metodo, QByteArray("POST"));
    QCOMPARE(pedido.caminho, QStringLiteral("/v1/backup/versoes"));
    QCOMPARE(pedido.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toLatin1());
    QCOMPARE(pedido.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(pedido.cabecalho("Content-Length").toLongLong(), qint64(arquivo.size()));
    // The digest covers the encrypted bytes as they travel, so the server can check the arrival
    // without being able to read the content.
    QCOMPARE(pedido.cabecalho("X-Backup-Sha256"), QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex());
    QCOMPARE(pedido.tem("X-Backup-Chaveiro-Versao"), versaoChaveiro >= 1);
    if (versaoChaveiro >= 1)
        QCOMPARE(pedido.cabecalho("X-Backup-Chaveiro-Versao"), QByteArray::number(versaoChaveiro));
    QCOMPARE(conta.versoes.first().chaveiroVersao, versaoChaveiro);

    // The mark is 64 lower-case hex digits, and the time is UTC with milliseconds and a final Z.
    const QString impressao = coluna(QStringLiteral("backup_ultimo_hash"));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(impressao).hasMatch(), qPrintable(impressao));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                .match(coluna(QStringLiteral("backup_ultimo_envio")))
                .hasMatch());

    // A versão guardada abre com a chave dos dados e é este banco
    QTemporaryDir dir;
    QFile bin(dir.filePath(QStringLiteral("v.bin")));
    QVERIFY(bin.open(QIODevice::WriteOnly));
    bin.write(arquivo);
    bin.close();
    QString erro;
    QVERIFY2(BackupCripto::decifrarArquivo(bin.fileName(), dir.filePath(QStringLiteral("v.db")), m_chave, &erro),
             qPrintable(erro));
    // Ties the mark to what was really uploaded: the fingerprint of the decrypted version equals
    // the one saved here, although the live database has had the mark written into it since.
    QCOMPARE(BackupNuvem::impressaoDoBanco(dir.filePath(QStringLiteral("v.db"))), impressao);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versao"));
        db.setDatabaseName(dir.filePath(QStringLiteral("v.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Imobiliária Marco Zero"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("versao"));

    // Nada mudou (nem a marca do envio conta): pulado, sem pedido; forçado, vai
    m_api->limparPedidos();
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_envio = '2020-01-01T00:00:00.000Z'")));
    r = enviar(false);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(r.tipo, BackupNuvem::Pulado);
    QCOMPARE(r.mensagem, QStringLiteral("Nada mudou desde o último backup."));
    QCOMPARE(m_api->pedidos().size(), 0);
    r = enviar(true);
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
    QCOMPARE(m_backup->contas[kId].versoes.size(), 2);
    // Uma mudança de verdade vai sem forçar
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('qualquer', '1')")));
    r = enviar(false);
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
    QCOMPARE(m_backup->contas[kId].versoes.size(), 3);
}

void TstEnvio::impressaoDoBanco_data()
{
    // Each row is a statement run on the live database, with whether the fingerprint must change
    // because of it.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("muda");
    // If these two columns counted, recording a send would itself look like a change and every
    // later send would go out.
    QTest::newRow("marca do envio") << "UPDATE meu_cadastro SET backup_ultimo_hash = 'a', backup_ultimo_envio = 'b'" << false;
    QTest::newRow("outra coluna do cadastro") << "UPDATE meu_cadastro SET celular = '11999990000'" << true;
    QTest::newRow("cfg_app") << "INSERT INTO cfg_app (chave, valor) VALUES ('x', 'y')" << true;
    QTest::newRow("linha apagada") << "DELETE FROM meu_cadastro" << true;
    // The table has no rows, so it is the schema that has to enter the fingerprint.
    QTest::newRow("tabela nova") << "CREATE TABLE nova (a)" << true;
    // Such a table has no rowid to read or sort by, and reading it must work all the same.
    QTest::newRow("tabela sem rowid") << "CREATE TABLE sem_rowid (a PRIMARY KEY) WITHOUT ROWID" << true;
    QTest::newRow("versão do esquema") << "PRAGMA user_version = 77" << true;
    // The test sets the column to an empty string first, so this checks that NULL and '' are told
    // apart.
    QTest::newRow("null e vazio") << "UPDATE meu_cadastro SET celular = NULL" << true;
    // A sessão deste computador não é dado da imobiliária: fechar sem mudar nada não é uma versão nova
    QTest::newRow("entrada no registro")
        << "INSERT INTO atividades (id, em, login, computador, acao) VALUES ('a1', '2026-03-07 08:00:00', 'ana', 'ana', 'entrou')"
        << false;
    QTest::newRow("saída no registro")
        << "INSERT INTO atividades (id, em, login, computador, acao) VALUES ('a2', '2026-03-07 18:00:00', 'ana', 'ana', 'saiu')"
        << false;
    QTest::newRow("quem está logado") << "UPDATE atividade_sessao SET login = 'ana', computador = 'ana', ativo = 1" << false;
    QTest::newRow("troca com a rede")
        << "INSERT INTO sync_mudancas (tabela, chave, operacao) VALUES ('atividades', '{\"id\":\"a1\"}', 'i')" << false;
    // The exchange between computers and its state are bookkeeping, left out like the session.
    QTest::newRow("estado da rede") << "INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('foto_dia', '2026-03-07')"
                                    << false;
    // O que o usuário fez, registrado, conta
    QTest::newRow("alteração no registro")
        << "INSERT INTO atividades (id, em, login, computador, acao, tabela, registro) VALUES ('a3', '2026-03-07 09:00:00', "
           "'ana', 'ana', 'alterou', 'pessoas', 4)"
        << true;
}

void TstEnvio::impressaoDoBanco()
{
    QFETCH(QString, sql);
    QFETCH(bool, muda);
    // Has to come before the first fingerprint, or the row that sets NULL would find NULL already
    // there and change nothing.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET celular = '' WHERE id = 1")));
    const QString antes = BackupNuvem::impressaoDoBanco(DbLocal::caminhoDb());
    QCOMPARE(antes.size(), 64);
    // Two readings of an unchanged database must agree; otherwise every unforced send would go
    // out.
    QCOMPARE(BackupNuvem::impressaoDoBanco(DbLocal::caminhoDb()), antes);
    QVERIFY(BancoTeste::exec(sql));
    const QString depois = BackupNuvem::impressaoDoBanco(DbLocal::caminhoDb());
    QCOMPARE(depois.size(), 64);
    QCOMPARE(depois != antes, muda);
    // A fingerprint that could not be computed is an empty string, never 64 digits that might be
    // stored as a mark.
    QVERIFY(BackupNuvem::impressaoDoBanco(m_banco->pasta() + QStringLiteral("/nao-existe.db")).isEmpty());
    // No connection of this name may stay registered, even after the file that could not be read.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("backup_impressao")));
}

void TstEnvio::falhaNaoMudaAMarca_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro");
    QTest::addColumn<QString>("texto");
    // The server's error code in the body chooses the sentence shown; with no known code, the
    // sentence carries the HTTP status.
    QTest::newRow("409") << 409 << "chaveiro_desatualizado"
                         << "A configuração do backup foi alterada em outro computador. Tente de novo.";
    QTest::newRow("500") << 500 << "" << "Erro no servidor (código 500).";
    QTest::newRow("chegou incompleto") << 400 << "sha256_divergente"
                                       << "O envio chegou incompleto (a conexão pode ter caído). Tente de novo.";
    QTest::newRow("corpo que não é JSON") << 502 << "<html>" << "Erro no servidor (código 502).";
    // A conexão cai no meio do envio
    QTest::newRow("cortado") << 0 << "" << "Sem conexão com o servidor do tarvelo (";
}

void TstEnvio::falhaNaoMudaAMarca()
{
    QFETCH(int, status);
    QFETCH(QString, erro);
    QFETCH(QString, texto);
    // Both values are recognisable and differ from anything a send would write, so the later
    // comparison proves that neither was touched.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = 'anterior', "
                                            "backup_ultimo_envio = '2024-01-01T00:00:00.000Z' WHERE id = 1")));
    // Picks the kind of failure: a cut connection, a raw HTML body when the error text starts with
    // '<', or a JSON answer whose object is empty when there is no error code.
    if (status == 0)
        m_backup->cortarEnvios(true);
    else if (erro.startsWith(QLatin1Char('<')))
        m_api->rotaBruta("POST", "/v1/backup/versoes", status, erro.toLatin1(), "text/html");
    else
        m_api->rota("POST", "/v1/backup/versoes", status, erro.isEmpty() ? QJsonObject() : QJsonObject{{"erro", erro}});

    Resultado r = enviar(false);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(r.tipo, BackupNuvem::Erro);
    QVERIFY2(status == 0 ? r.mensagem.startsWith(texto) : r.mensagem == texto, qPrintable(r.mensagem));
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QStringLiteral("anterior"));
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_envio")), QStringLiteral("2024-01-01T00:00:00.000Z"));
    QVERIFY(semArquivosDeTrabalho());
    QVERIFY(m_backup->contas[kId].versoes.isEmpty());

    // O serviço volta: o envio seguinte manda os mesmos dados
    m_backup->cortarEnvios(false);
    // The account lives inside the fake, so rebuilding it gives an empty one, which must be
    // registered again. The single version counted below is then the new upload.
    m_backup = std::make_unique<FakeBackup>(*m_api);
    m_backup->criarConta(kId, kSenha, m_chave, kToken.toLatin1());
    r = enviar(false);
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
    // The recovery works because the failure left the old mark: had the new one been saved, this
    // send would have been skipped as unchanged.
    QVERIFY(coluna(QStringLiteral("backup_ultimo_hash")) != QLatin1String("anterior"));
}

// O programa morto no meio de um envio deixa a cópia e o arquivo cifrado pela metade, e a marca do
// último envio como estava: o envio seguinte joga as sobras fora e manda tudo
void TstEnvio::sobrasDeUmEnvioMortoNoMeio()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = 'anterior' WHERE id = 1")));
    // 70000 bytes of 'x' are not an SQLite database, so writing the new copy over the leftover
    // instead of discarding it would not work.
    for (const char *nome : {"/.backup-copia.db", "/.backup-envio.bin"}) {
        QFile f(pastaDoBanco() + QLatin1String(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(70000, 'x'));
    }
    const Resultado r = enviar(false);
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
    QVERIFY(coluna(QStringLiteral("backup_ultimo_hash")) != QLatin1String("anterior"));
    QVERIFY(semArquivosDeTrabalho());
}

void TstEnvio::semTokenSemChaveSemRede_data()
{
    // A missing token and a missing key give the user the same sentence, since either way the
    // backup is not activated on this computer.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("texto");
    QTest::newRow("sem token") << "token" << "O backup na nuvem não está ativado neste computador.";
    QTest::newRow("sem chave") << "chave" << "O backup na nuvem não está ativado neste computador.";
    QTest::newRow("sem rede") << "rede" << "Envio cancelado.";
}

void TstEnvio::semTokenSemChaveSemRede()
{
    QFETCH(QString, caso);
    QFETCH(QString, texto);
    if (caso == QLatin1String("token")) {
        m_token.clear();
        // The token may be remembered from an earlier read; forgetting it makes the emptied member
        // count.
        TokenNoCofre::esquecer();
    } else if (caso == QLatin1String("chave")) {
        m_cofre.itens.clear();
        // Installed again after the change, so the key has to be looked up in the emptied vault.
        BackupNuvem::usarCofre(m_cofre.acesso());
    }
    Resultado r;
    if (caso == QLatin1String("rede")) {
        // Capturing the local by reference works because no event loop runs between the call and
        // the checks: this refusal has to arrive inside the call itself.
        BackupNuvem::enviar(nullptr, false, [&r](ResultadoEnvio tipo, const QString &m) {
            ++r.vezes;
            r.tipo = tipo;
            r.mensagem = m;
        });
    } else {
        // Forced, so the refusal cannot come from the check for changes.
        r = enviar(true);
    }
    QCOMPARE(r.vezes, 1);
    QCOMPARE(r.tipo, BackupNuvem::Erro);
    QCOMPARE(r.mensagem, texto);
    QCOMPARE(m_api->pedidos().size(), 0);
}

void TstEnvio::outroComputadorDaRedeNaoEnvia()
{
    const QString frase = QStringLiteral("O backup na nuvem é feito pelo computador RESPONSÁVEL da rede (Configurações → "
                                         "Usuários e rede), para não sair em dobro. O resultado chega a este computador "
                                         "pela rede.");
    for (bool comTexto : {false, true}) {
        BackupNuvem::Vizinhos v;
        v.tarefaDesteComputador = [] { return false; };
        // When the neighbour supplies this function, its text replaces the built-in sentence; it
        // is handed the subject "O backup na nuvem", to which this one adds its suffix.
        if (comTexto)
            v.textoSoResponsavel = [](const QString &t) { return t + QStringLiteral(" (da rede)"); };
        BackupNuvem::definirVizinhos(v);
        QVERIFY(!BackupNuvem::enviaDaqui());
        // Even a forced send is skipped here: the role of the computer weighs more than the
        // request, and the outcome is a skip, not an error.
        const Resultado r = enviar(true);
        QCOMPARE(r.vezes, 1);
        QCOMPARE(r.tipo, BackupNuvem::Pulado);
        QCOMPARE(r.mensagem, comTexto ? QStringLiteral("O backup na nuvem (da rede)") : frase);
    }
    // Ao fechar: volta sem janela e sem pedido
    QWidget janela;
    BackupNuvem::enviarAoFechar(&janela);
    QCOMPARE(m_api->pedidos().size(), 0);
    QVERIFY(janela.findChildren<QDialog *>().isEmpty());

    // O responsável da rede (ou fora de rede) envia
    BackupNuvem::definirVizinhos({[] { return true; }, {}});
    QVERIFY(BackupNuvem::enviaDaqui());
    QCOMPARE(enviar(false).tipo, BackupNuvem::Enviado);
}

void TstEnvio::responsavelDaRedeLigaOBackup_data()
{
    QTest::addColumn<bool>("emRede");
    QTest::addColumn<bool>("temChave");
    QTest::addColumn<QString>("ligado");
    // The last value is compared with the column's text, so it is "0" or "1" rather than a
    // boolean.
    QTest::newRow("responsável com a chave") << true << true << "1";
    QTest::newRow("responsável sem chave") << true << false << "0";
    // Fora de uma rede quem liga é a ativação, nunca o envio
    QTest::newRow("fora de rede") << false << true << "0";
}

void TstEnvio::responsavelDaRedeLigaOBackup()
{
    QFETCH(bool, emRede);
    QFETCH(bool, temChave);
    QFETCH(QString, ligado);
    // Entrou na rede com a chave da imobiliária e o backup desligado; agora é o responsável
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 0 WHERE id = 1")));
    // A stored computer number is what puts this database in a network; without it the row
    // represents a computer on its own.
    if (emRede)
        QVERIFY(SyncLocal::gravarEstado(QStringLiteral("computador"), QStringLiteral("2")));
    if (!temChave) {
        // Removes the key that init() stored, leaving nothing to encrypt with, so the backup must
        // stay off.
        m_cofre.itens.clear();
        BackupNuvem::usarCofre(m_cofre.acesso());
    }
    BackupNuvem::definirVizinhos({[] { return true; }, {}});
    // A question with an effect: the column was set to 0 above and is read right after this, with
    // no send in between. In a network, with the key at hand, the responsible computer ends up
    // with the backup turned on.
    QVERIFY(BackupNuvem::enviaDaqui());
    QCOMPARE(coluna(QStringLiteral("backup_nuvem_ativo")), ligado);
    QCOMPARE(BackupNuvem::ativo(), ligado == QLatin1String("1"));
}

void TstEnvio::nivelDasConfiguracoes()
{
    // Level 1 is below what altering the settings needs. The forcar argument has two effects here:
    // it marks the user's own request, which is subject to the level, and it also bypasses the
    // check for changes; an unforced send counts as automatic.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("configuracoes"), 1));
    const QString recusa = QStringLiteral("O seu usuário não pode alterar em ");
    // "Fazer backup agora" e a ativação pedem o nível de alterar as configurações
    Resultado r = enviar(true);
    QCOMPARE(r.tipo, BackupNuvem::Erro);
    QVERIFY2(r.mensagem.startsWith(recusa), qPrintable(r.mensagem));
    int vezes = 0;
    QString erro;
    // The refusal is immediate: the count is checked on the next statement, before any event loop
    // runs, and the server must have received nothing.
    BackupNuvem::ativar(m_rede.get(), QStringLiteral("senha"), [&](bool ok, const QString &t, const QByteArray &) {
        ++vezes;
        QVERIFY(!ok);
        erro = t;
    });
    QCOMPARE(vezes, 1);
    QVERIFY2(erro.startsWith(recusa), qPrintable(erro));
    QCOMPARE(m_api->pedidos().size(), 0);
    // O envio automático (a cada 6 horas, ao fechar) não depende de quem está na cadeira
    r = enviar(false);
    // The same user and data as the refused send above; only the argument differs.
    QCOMPARE(r.tipo, BackupNuvem::Enviado);
}

void TstEnvio::aoFecharRapidoSemJanela()
{
    QWidget janela;
    bool apareceu = false;
    QTimer vigia;
    // enviarAoFechar does not return until it is done, so the only way to see a dialog is a timer
    // firing in the event loop it runs meanwhile. The flag remembers a dialog that was visible
    // just for a moment.
    QObject::connect(&vigia, &QTimer::timeout, &janela, [&] {
        for (QDialog *d : janela.findChildren<QDialog *>())
            if (d->isVisible())
                apareceu = true;
    });
    vigia.start(10);
    BackupNuvem::enviarAoFechar(&janela);
    // Checked with no waiting, which shows that the call returns only after the upload was stored.
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
    QVERIFY(coluna(QStringLiteral("backup_ultimo_hash")).size() == 64);
    QVERIFY(!apareceu);
    QVERIFY(janela.findChildren<QDialog *>().isEmpty());

    // Uma falha ao fechar só vai para o registro
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('x', 'y')")));
    // Replaces the fake's normal answer for this path, for the rest of the test.
    m_api->rota("POST", "/v1/backup/versoes", 500, QJsonObject());
    CapturaDeLog::mensagens().clear();
    BackupNuvem::enviarAoFechar(&janela);
    bool registrou = false;
    for (const QString &m : std::as_const(CapturaDeLog::mensagens()))
        registrou = registrou || m.contains(QStringLiteral("[BackupNuvem] envio ao fechar falhou: Erro no servidor (código 500)."));
    QVERIFY(registrou);
}

void TstEnvio::aoFecharPularNaoGuardaNada()
{
    QWidget janela;
    // Holds the answer back long enough for the dialog to appear and its button to be pressed.
    m_api->atrasar(2500);
    bool pulou = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &janela, [&] {
        for (QDialog *d : janela.findChildren<QDialog *>()) {
            // Once the button was pressed the timer ignores the dialog, so there is exactly one
            // click.
            if (!d->isVisible() || pulou)
                continue;
            QCOMPARE(d->windowTitle(), QStringLiteral("Backup na nuvem"));
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Pular desta vez")) {
                    pulou = true;
                    b->click();
                }
        }
    });
    vigia.start(20);
    BackupNuvem::enviarAoFechar(&janela);
    // If the dialog had never appeared, the empty marks below would prove nothing about skipping.
    QVERIFY(pulou);
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QString());
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_envio")), QString());
    QVERIFY(janela.findChildren<QDialog *>().isEmpty());
    // A resposta que chega depois não grava nada nem chama ninguém
    QTest::qWait(3000);
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QString());
    m_api->atrasar(0);
}

// A cópia, a impressão e a cifra rodam fora da linha da janela: com o trabalho preso na cifra, a janela
// segue (um temporizador dela dispara), o servidor ainda não recebeu nada e o andamento chega à tela
void TstEnvio::preparoForaDaLinhaDaJanela()
{
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = 'x' WHERE id = 1")));
    // Armed before the send starts, so the background work cannot slip past the step where it is
    // to be held.
    TravaDeFundo trava(QStringLiteral("Compactando e cifrando"));
    auto r = std::make_shared<Resultado>();
    QStringList andamento;
    // Called directly: the enviar() helper would wait for a result that cannot come while the work
    // is held.
    BackupNuvem::enviar(
        m_rede.get(), false,
        [r](ResultadoEnvio tipo, const QString &mensagem) {
            ++r->vezes;
            r->tipo = tipo;
            r->mensagem = mensagem;
        },
        [&andamento](const QString &texto) { andamento << texto; });
    // The call has returned with the work still pending, so it only starts the send.
    QCOMPARE(r->vezes, 0);
    QVERIFY(trava.esperarChegar());
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&batidas] { ++batidas; });
    relogio.start(5);
    // Two proofs at once: the 5 ms timer fired at least three times, so the window's event loop is
    // free, and the progress text of the held step crossed over to it.
    QVERIFY(QTest::qWaitFor([&] { return batidas >= 3 && andamento.contains(QStringLiteral("Compactando e cifrando... 0%")); },
                            10000));
    QCOMPARE(r->vezes, 0);
    // Nothing reaches the server before the encrypted file is complete.
    QCOMPARE(m_api->pedidos().size(), 0);
    QVERIFY(andamento.contains(QStringLiteral("Copiando o banco...")));
    QVERIFY(andamento.contains(QStringLiteral("Conferindo o que mudou...")));

    trava.soltar();
    QVERIFY(QTest::qWaitFor([r] { return r->vezes > 0; }, 30000));
    QCOMPARE(r->tipo, BackupNuvem::Enviado);
    QCOMPARE(m_backup->contas[kId].versoes.size(), 1);
    // None of the steps seen ran on the window's thread.
    QVERIFY(!trava.algumNaJanela());
    // The order is fixed: copy first, then fingerprint, and encryption only once the fingerprint
    // shows there is something to send.
    QCOMPARE(trava.passos().mid(0, 3), (QStringList{QStringLiteral("Copiando o banco"), QStringLiteral("Conferindo o que mudou"),
                                                   QStringLiteral("Compactando e cifrando")}));
    QVERIFY(andamento.contains(QStringLiteral("Compactando e cifrando... 100%")));
    QVERIFY(andamento.last().startsWith(QStringLiteral("Enviando... ")));
}

// Ao fechar, o diálogo aparece enquanto o preparo anda (não depois dele), mostra o passo, e "Pular desta vez"
// fecha na hora: o preparo para, nada é enviado nem guardado, e os arquivos de trabalho somem
void TstEnvio::aoFecharPularDuranteOPreparo()
{
    TravaDeFundo trava(QStringLiteral("Compactando e cifrando"));
    QWidget janela;
    bool pulou = false;
    QString passo;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &janela, [&] {
        for (QDialog *d : janela.findChildren<QDialog *>()) {
            if (!d->isVisible() || pulou)
                continue;
            // Found by object name; an empty label is passed over so that a step text is on screen
            // when the button is pressed.
            auto *rotulo = d->findChild<QLabel *>(QStringLiteral("andamentoDoEnvio"));
            if (!rotulo || rotulo->text().isEmpty())
                continue;
            passo = rotulo->text();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Pular desta vez")) {
                    pulou = true;
                    b->click();
                }
        }
    });
    vigia.start(20);
    BackupNuvem::enviarAoFechar(&janela);
    // Stopped here because the waits below run the event loop again and the watcher has no more to
    // do.
    vigia.stop();
    QVERIFY(pulou);
    // The work was really held in the middle of the preparation when the dialog closed, so the
    // call did not wait for it.
    QVERIFY(trava.chegou());
    QCOMPARE(passo, QStringLiteral("Compactando e cifrando... 0%"));
    QVERIFY(janela.findChildren<QDialog *>().isEmpty());
    // O trabalho que estava preso vê o cancelamento e para sem cifrar nem mandar
    trava.soltar();
    // Without this wait the absence of a request could just mean that the work had not got there
    // yet; cleanup() also needs the working files to be gone by then.
    QVERIFY(TravaDeFundo::esperarTodos());
    QVERIFY(!trava.passos().contains(QStringLiteral("Enviando")));
    QCOMPARE(m_api->pedidos().size(), 0);
    QVERIFY(m_backup->contas[kId].versoes.isEmpty());
    QCOMPARE(coluna(QStringLiteral("backup_ultimo_hash")), QString());
}

// Entrar e sair sem mudar nada não manda uma versão nova (o limite diário do servidor acabaria com o envio de
// verdade); a próxima mudança de verdade leva as linhas de entrada e saída junto
void TstEnvio::sessaoSemMudancaNaoEnvia()
{
    // Sets the baseline mark that the three sessions below are compared with.
    QCOMPARE(enviar(false).tipo, BackupNuvem::Enviado);
    for (int vez = 0; vez < 3; ++vez) {
        Atividades::iniciarSessao(QStringLiteral("ana"), QStringLiteral("ana"));
        Atividades::encerrarSessao();
        // Emptied in each round, so the count of zero speaks only of the send that follows.
        m_api->limparPedidos();
        const Resultado r = enviar(false);
        QCOMPARE(r.tipo, BackupNuvem::Pulado);
        QCOMPARE(r.mensagem, QStringLiteral("Nada mudou desde o último backup."));
        QCOMPARE(m_api->pedidos().size(), 0);
    }
    // Three sessions with one entry and one exit each: the 6 rows are there, although none of them
    // caused a send.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao IN ('entrou', 'saiu')")), 6);

    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET celular = '48999990000' WHERE id = 1")));
    QCOMPARE(enviar(false).tipo, BackupNuvem::Enviado);
    const FakeBackup::Conta &conta = m_backup->contas[kId];
    // The baseline and the one caused by the phone number; the three rounds added none.
    QCOMPARE(conta.versoes.size(), 2);
    QTemporaryDir dir;
    QFile bin(dir.filePath(QStringLiteral("v.bin")));
    QVERIFY(bin.open(QIODevice::WriteOnly));
    // A mais recente vem primeiro
    bin.write(conta.versoes.first().arquivo);
    bin.close();
    QVERIFY(BackupCripto::decifrarArquivo(bin.fileName(), dir.filePath(QStringLiteral("v.db")), m_chave));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versao"));
        db.setDatabaseName(dir.filePath(QStringLiteral("v.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM atividades WHERE acao IN ('entrou', 'saiu')")) && q.next());
        // What is ignored when deciding is not left out of the copy: all 6 rows travel with the
        // next version.
        QCOMPARE(q.value(0).toInt(), 6);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("versao"));
}

// Onde não há cofre, o token e a chave dos dados (selada) ficam no banco: nenhuma cópia sem cifra os leva
void TstEnvio::copiasLocaisSemSegredos()
{
    // The flag comes first, then the functions are installed and the key is stored again, so that
    // this time it goes to the database column instead of the vault.
    m_cofre.semCofre = true;
    BackupNuvem::usarCofre(m_cofre.acesso());
    QVERIFY(BackupNuvem::gravarChaveDados(m_chave));
    const QByteArray tokenNoBanco = "tok-segredo-9f8e7d6c5b4a";
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET token_api = ? WHERE id = 1"),
                             {QString::fromLatin1(tokenNoBanco)}));
    const QByteArray chave64 = m_chave.toBase64();
    // No banco em uso a chave fica selada sob a chave deste computador: nem ele a tem em claro
    QVERIFY(coluna(QStringLiteral("backup_chave_dados")).startsWith(QLatin1String("sl1:")));
    // Recent writes may still be only in the -wal file, so both files are searched.
    QVERIFY(!ler(DbLocal::caminhoDb()).contains(chave64) && !ler(DbLocal::caminhoDb() + QStringLiteral("-wal")).contains(chave64));

    // Demands a non-empty file, since an unreadable one would trivially contain nothing. The key
    // is sought both in base64 and as raw bytes.
    auto semSegredos = [&](const QString &caminho) {
        const QByteArray bytes = ler(caminho);
        return !bytes.isEmpty() && !bytes.contains(tokenNoBanco) && !bytes.contains(chave64) && !bytes.contains(m_chave);
    };

    // A cópia do dia
    QString erro;
    QVERIFY2(DbBackup::executarEm(QDateTime(QDate(2025, 3, 7), QTime(18, 5)), &erro), qPrintable(erro));
    const QString dia = DbLocal::pastaDeDados() + QStringLiteral("/db-backup/db-07-18h05.db");
    QVERIFY(semSegredos(dia));
    QVERIFY(!QFileInfo::exists(dia + QStringLiteral(".tmp")));

    // A cópia de antes de atualizar o esquema
    QVERIFY(BancoTeste::exec(QStringLiteral("PRAGMA user_version = 18")));
    QVERIFY(m_banco->reabrir(&erro));
    const QStringList antes = QDir(DbLocal::pastaDeDados() + QStringLiteral("/db-backup"))
                                  .entryList({QStringLiteral("antes-da-atualizacao-v18-*")}, QDir::Files);
    QCOMPARE(antes.size(), 1);
    // The search pattern ends in a wildcard, so it would also accept a temporary file; this rules
    // that out.
    QVERIFY(antes.first().endsWith(QLatin1String(".db")));
    QVERIFY(semSegredos(DbLocal::pastaDeDados() + QStringLiteral("/db-backup/") + antes.first()));
    // O banco em uso continua com os dois
    QCOMPARE(coluna(QStringLiteral("token_api")), QString::fromLatin1(tokenNoBanco));
    // Only the copies are stripped; the database in use can still return its key.
    QCOMPARE(BackupNuvem::chaveDados(), m_chave);

    // Um esquema antigo, sem a coluna da chave: o token sai do mesmo jeito
    const QString velho = m_banco->pasta() + QStringLiteral("/velho.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("velho"));
        db.setDatabaseName(velho);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // No backup_chave_dados column here: a clean-up that assumed it would fail in SQL and
        // leave the token behind.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE meu_cadastro (id INTEGER PRIMARY KEY, nome TEXT, token_api TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO meu_cadastro VALUES (1, 'x', '%1')").arg(QString::fromLatin1(tokenNoBanco))));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("velho"));
    QVERIFY2(Segredos::limparCopia(velho, &erro), qPrintable(erro));
    QVERIFY(semSegredos(velho));
    // A rollback journal holds pages as they were before the change, so one left on disk would
    // still contain the token.
    QVERIFY(!QFileInfo::exists(velho + QStringLiteral("-journal")));
}

// Com cofre, a chave que estava na coluna vai para lá e some dos bytes do banco (e do -wal)
void TstEnvio::chaveQueVaiParaOCofreSaiDosBytes()
{
    const QByteArray outra = chaveDeTeste(77);
    // The vault already holds the key from init(), with seed 31. This one, with seed 77, is
    // returned instead, so a key found in the column takes precedence before being moved.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ? WHERE id = 1"),
                             {QString::fromLatin1(outra.toBase64())}));
    QCOMPARE(BackupNuvem::chaveDados(), outra);
    QCOMPARE(coluna(QStringLiteral("backup_chave_dados")), QString());
    // An emptied column is not enough: SQLite can leave old content in freed space or in earlier
    // -wal frames, so the search is over the raw bytes.
    const QByteArray bytes = ler(DbLocal::caminhoDb()) + ler(DbLocal::caminhoDb() + QStringLiteral("-wal"));
    QVERIFY(!bytes.contains(outra.toBase64()));
}

// Uma versão enviada abre só com a senha, pela PyNaCl e o sqlite3 do sistema
void TstEnvio::versaoAbertaSoComASenhaPorOutraImplementacao()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString sqlite = QStringLiteral("/usr/bin/sqlite3");
    // The external tools are required: without them the test fails instead of being skipped, so
    // the format never goes unchecked unnoticed.
    QVERIFY2(QFile::exists(python), "sem /usr/bin/python3 (o comando dos testes instala)");
    QVERIFY2(QFile::exists(sqlite), "sem /usr/bin/sqlite3 (o comando dos testes instala)");
    QProcess temNacl;
    temNacl.start(python, {QStringLiteral("-c"), QStringLiteral("import nacl.pwhash, nacl.secret, nacl.bindings")});
    QVERIFY2(temNacl.waitForFinished(60000) && temNacl.exitCode() == 0, "sem python3-nacl (o comando dos testes instala)");

    QCOMPARE(enviar(false).tipo, BackupNuvem::Enviado);
    const FakeBackup::Conta &conta = m_backup->contas[kId];
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("versao.bin"));
    const QString anel = dir.filePath(QStringLiteral("chaveiro.json"));
    const QString banco = dir.filePath(QStringLiteral("versao.db"));
    {
        // The block closes both files, so their content is on disk before Python opens them.
        QFile f(bin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conta.versoes.first().arquivo);
        QFile a(anel);
        QVERIFY(a.open(QIODevice::WriteOnly));
        // The keyring goes along because it holds the salt, the limits and the data key sealed
        // under the password; m_chave itself is never passed to the script.
        a.write(QJsonDocument(conta.chaveiros.value(conta.versaoAtual)).toJson());
    }
    // Password to file, step by step: Argon2id turns the password into a master key, a BLAKE2b
    // derivation laid out like libsodium's crypto_kdf gives subkey 1, and that opens the data key.
    // In the file, 8 bytes of mark and 24 of stream header come first, so the blocks start at 32,
    // 65585 and 131138, each holding 65536 bytes plus 17 added by the stream; the last may be
    // shorter. The final tag shows that nothing was cut off the end. Four bytes are then dropped
    // before the zlib data.
    const QString script = QStringLiteral(
        "import sys, json, zlib, base64, hashlib\n"
        "import nacl.pwhash, nacl.secret, nacl.bindings as b\n"
        "arq, anel, senha, saida = sys.argv[1:5]\n"
        "r = json.load(open(anel)); p = r['parametros']\n"
        "m = nacl.pwhash.argon2id.kdf(32, bytes.fromhex(senha), base64.b64decode(p['sal']), "
        "opslimit=int(p['opslimit']), memlimit=int(p['memlimit']))\n"
        "def kdf(k, n, ctx): return hashlib.blake2b(b'', digest_size=32, key=k, salt=n.to_bytes(8, 'little') + bytes(8), "
        "person=ctx + bytes(8)).digest()\n"
        "s = r['por_senha']\n"
        "chave = nacl.secret.SecretBox(kdf(m, 1, b'trvSenha')).decrypt(base64.b64decode(s['cifra']), "
        "base64.b64decode(s['nonce']))\n"
        "d = open(arq, 'rb').read(); assert d[:8] == b'KRUVBK01'\n"
        "st = b.crypto_secretstream_xchacha20poly1305_state()\n"
        "b.crypto_secretstream_xchacha20poly1305_init_pull(st, d[8:32], chave)\n"
        "pos, claro, marca = 32, b'', 0\n"
        "while pos < len(d):\n"
        "    m2, marca = b.crypto_secretstream_xchacha20poly1305_pull(st, d[pos:pos+65553])\n"
        "    claro += m2; pos += 65553\n"
        "assert marca == b.crypto_secretstream_xchacha20poly1305_TAG_FINAL\n"
        "open(saida, 'wb').write(zlib.decompress(claro[4:]))\n"
        "print('ok')\n");
    QProcess py;
    // The order matches the script's argv slice. The password travels as hex of its UTF-8 bytes,
    // so its spaces and accent do not depend on how arguments are encoded.
    py.start(python, {QStringLiteral("-c"), script, bin, anel, QString::fromLatin1(kSenha.toUtf8().toHex()), banco});
    QVERIFY(py.waitForFinished(120000));
    // A failed assert or decryption ends Python with a non-zero code, and its error output becomes
    // the test's message.
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    QCOMPARE(py.readAllStandardOutput().trimmed(), QByteArray("ok"));

    QProcess sql;
    // The recovered file must be a database that the standard sqlite3 tool opens, with the name
    // that init() inserted.
    sql.start(sqlite, {banco, QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1;")});
    QVERIFY(sql.waitForFinished(60000));
    QCOMPARE(sql.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(sql.readAllStandardOutput().trimmed()), QStringLiteral("Imobiliária Marco Zero"));
}

QTEST_MAIN(TstEnvio)
#include "tst_envio.moc"
