/*
 * Exercises the local side of synchronisation on a SQLite database that is rebuilt for each test:
 * the giving out of ids and the queue of changes that triggers write to sync_mudancas. The id
 * tests set up rows, the computer number and the remembered next id, then compare what novoId and
 * reservarIds return with what they leave in sync_ids. The capture tests switch capture on through
 * SyncLocal, run plain SQL and read the queue back in order. The last group damages or ages the
 * schema and reopens the database to see what gets repaired. Helpers and tests share the default
 * connection, so the database must be open before they run.
 */
#include "BancoTeste.h"

#include "banco/ConexaoPropria.h"
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// This is a plain UPDATE, so it counts on the 'computador' row being there already; without that
// row it would change nothing. The number is stored as text.
void definirComputador(int n)
{
    BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = ? WHERE chave = 'computador'"), {QString::number(n)});
}

// As pessoas com os ids dados, a sequência da tabela (-1: sem mexer) e o número do computador
void prepararFaixa(int computador, const QList<qint64> &ids, qint64 sequencia)
{
    // The inserts come before the sequence is set because an explicit id also raises the
    // AUTOINCREMENT counter. With ids {90} and sequence 57, the insert moves the counter to 90 and
    // the UPDATE then brings it back to 57, which is the state the test wants.
    for (qint64 id : ids)
        BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, 'x')"), {id});
    if (sequencia >= 0)
        BancoTeste::exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'pessoas'"), {sequencia});
    definirComputador(computador);
}

// One queued change. The key and the columns are kept as parsed JSON, so tests compare names and
// values and don't depend on how the text was laid out.
struct Mudanca
{
    QString tabela, operacao, mudaram;
    QJsonObject chave, colunas;
};

// Reads the whole queue by id, which is the order in which the triggers wrote it, so m[0], m[1]
// and so on follow the order of the statements in the test. Text that does not parse as JSON
// becomes an empty object.
QList<Mudanca> mudancas()
{
    QList<Mudanca> lista;
    QSqlQuery q(QStringLiteral("SELECT tabela, operacao, mudaram, chave, colunas FROM sync_mudancas ORDER BY id"));
    while (q.next())
        lista << Mudanca{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object(),
                         QJsonDocument::fromJson(q.value(4).toString().toUtf8()).object()};
    return lista;
}

} // namespace

// QtTest calls init and cleanup around each test function and around each row of its data table,
// so no test sees rows, triggers or capture state left by another.
class TstSyncLocal : public QObject
{
    Q_OBJECT

private slots:
    // The new BancoTeste is built before the assignment would destroy an old one. Because cleanup
    // has already reset the pointer, two test databases never exist at the same time.
    void init() { m_banco = std::make_unique<BancoTeste>(); QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro())); }
    void cleanup() { m_banco.reset(); }

    void novoId_data();
    void novoId();
    // Shares the table of novoId, because a block of ids must start exactly where a single id
    // would have been given.
    void reservarIds_data() { novoId_data(); }
    void reservarIds();
    void conexaoPropriaNaoCriaBanco();
    void doisPedidosSemInclusao();
    void idApagadoNaoVolta();
    void gravacaoQueFalhaNaoDaId();
    void numeroVisivel_data();
    void numeroVisivel();
    void estadoInicial();

    void capturaDesligadaNaoGrava();
    void capturaInclusaoAlteracaoExclusao();
    void alteracoesQueNaoContam_data();
    void alteracoesQueNaoContam();
    void tabelaSoDeChavesSemGatilhoDeAlteracao();
    void guardaDoId();
    void meuCadastroSoColunasSincronizadas();
    void tabelaAusenteEIgnorada();
    void colunaNovaPassaASerCapturada();
    void reaberturaSoMexeNoQueMudou();
    void filaAntigaGanhaOQueFalta();
    void listas();

private:
    // Owns the open test database; the tests that reopen it do so through this pointer.
    std::unique_ptr<BancoTeste> m_banco;
};

// With computer 0 the next id is one above the larger of the highest id and the sequence: 40 and
// 57 give 58, 90 and 57 give 91, and an empty table gives 1. With computer n the range starts at n
// times 10000000.
void TstSyncLocal::novoId_data()
{
    QTest::addColumn<int>("computador");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<qint64>("sequencia"); // -1: sem linha em sqlite_sequence
    QTest::addColumn<qint64>("esperado");

    QTest::newRow("fora de rede, vazia") << 0 << QList<qint64>{} << qint64(-1) << qint64(1);
    QTest::newRow("fora de rede, sequência acima do maior") << 0 << QList<qint64>{40} << qint64(57) << qint64(58);
    QTest::newRow("fora de rede, maior acima da sequência") << 0 << QList<qint64>{90} << qint64(57) << qint64(91);
    // Only ids inside the range of computer 3 count. The 5 lies below 30000000 and is ignored, so
    // the highest is 30000007 and the next is 30000008.
    QTest::newRow("computador 3, ignora id de fora da faixa") << 3 << QList<qint64>{5, 30000007} << qint64(-1) << qint64(30000008);
    QTest::newRow("computador 3, vazia") << 3 << QList<qint64>{} << qint64(-1) << qint64(30000000);
    QTest::newRow("computador 3 não olha a sequência") << 3 << QList<qint64>{} << qint64(30000500) << qint64(30000000);
}

void TstSyncLocal::novoId()
{
    QFETCH(int, computador);
    QFETCH(QList<qint64>, ids);
    QFETCH(qint64, sequencia);
    QFETCH(qint64, esperado);

    prepararFaixa(computador, ids, sequencia);
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), esperado);
    // The id alone is not enough: the following one must already be stored. When 58 is given out,
    // sync_ids holds 59.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT proximo FROM sync_ids WHERE tabela = 'pessoas'")).toLongLong(), esperado + 1);
}

// Os ids de muitas inclusões de uma vez, numa conexão própria fora da linha da janela (a da planilha de lotes):
// a mesma faixa e as mesmas regras do novoId, todos reservados, e o próximo novoId vem depois deles
void TstSyncLocal::reservarIds()
{
    QFETCH(int, computador);
    QFETCH(QList<qint64>, ids);
    QFETCH(qint64, sequencia);
    QFETCH(qint64, esperado);

    prepararFaixa(computador, ids, sequencia);
    // The path is read here, on the main thread, because the worker opens its own connection to
    // the same file. A Qt SQL connection may only be used by the thread that created it.
    const QString arquivo = DbLocal::arquivoAberto();
    qint64 primeiro = -1;
    QString erro;
    QThread *linha = QThread::create([&] {
        ConexaoPropria c(arquivo);
        if (!c.ok()) {
            erro = c.erro();
            return;
        }
        // Asks for three ids and gets the first of the block. If it returns 58, then 58, 59 and 60
        // belong to the caller and 61 is stored as the next one.
        primeiro = DbLocal::reservarIds(c.db(), QStringLiteral("pessoas"), 3, &erro);
    });
    linha->start();
    QVERIFY(linha->wait(20000));
    delete linha;
    // The worker writes erro and primeiro through references, so both are looked at only after
    // wait has reported that the thread ended.
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(primeiro, esperado);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT proximo FROM sync_ids WHERE tabela = 'pessoas'")).toLongLong(), esperado + 3);
    // This call goes through the default connection, so it can only see the reservation if the
    // worker wrote it to the database file.
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), esperado + 3);
}

// A conexão própria abre só o banco que existe: o que sumiu não vira um arquivo vazio no lugar dele
void TstSyncLocal::conexaoPropriaNaoCriaBanco()
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("sumiu.db"));
    {
        // The connection lives in its own block so that it is closed again before the test looks
        // for the file on disk.
        ConexaoPropria c(arquivo);
        QVERIFY(!c.ok());
        QVERIFY(!c.erro().isEmpty());
    }
    QVERIFY(!QFile::exists(arquivo));
    ConexaoPropria semBanco{QString()};
    QVERIFY(!semBanco.ok());
}

// Two requests in a row with no INSERT between them must differ. The table is still empty at the
// second one, so the 2 can only come from the value remembered in sync_ids.
void TstSyncLocal::doisPedidosSemInclusao()
{
    QCOMPARE(DbLocal::novoId(QStringLiteral("imoveis")), qint64(1));
    QCOMPARE(DbLocal::novoId(QStringLiteral("imoveis")), qint64(2));
    // um próximo lembrado de outra faixa (outro número de computador) não vale
    BancoTeste::exec(QStringLiteral("UPDATE sync_ids SET proximo = 50000010 WHERE tabela = 'imoveis'"));
    // 50000010 lies in the range of computer 5, while this database is computer 0. The remembered
    // value is dropped and the id is worked out again from the empty table, which gives 1.
    QCOMPARE(DbLocal::novoId(QStringLiteral("imoveis")), qint64(1));
}

// After the DELETE the highest id in the table is gone, so a count based on the rows alone would
// give the same id again. The remembered next id keeps it from coming back.
void TstSyncLocal::idApagadoNaoVolta()
{
    const qint64 id = DbLocal::novoId(QStringLiteral("pessoas"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, 'x')"), {id});
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = ?"), {id});
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), id + 1);
}

void TstSyncLocal::gravacaoQueFalhaNaoDaId()
{
    // This first request leaves a row in sync_ids, so the next one has to update it and runs into
    // the trigger created below.
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), qint64(1));
    // Sem poder lembrar o próximo, nenhum id sai: o mesmo 2 nunca é dado duas vezes
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON sync_ids BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    QString erro;
    // Zero is the failure value, and the text raised by the trigger must reach the caller through
    // erro.
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas"), &erro), qint64(0));
    QVERIFY2(erro.contains(QLatin1String("disco cheio")), qPrintable(erro));
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), qint64(0));
    BancoTeste::exec(QStringLiteral("DROP TRIGGER falha"));
    // The two refused requests used nothing up: once the trigger is gone the sequence goes on with
    // 2, not 4.
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), qint64(2));
    QCOMPARE(DbLocal::novoId(QStringLiteral("pessoas")), qint64(3));
    // Tabela que não existe: falha, não um id qualquer
    QCOMPARE(DbLocal::novoId(QStringLiteral("nao_existe"), &erro), qint64(0));
    QVERIFY(!erro.isEmpty());
}

// Up to 9999999 the id is shown as it is. From 10000000 on it is split into id / 10000000 and id %
// 10000000, so 30000042 gives 3 and 42, shown as "3-42", with no padding zeros: 10000000 gives
// "1-0".
void TstSyncLocal::numeroVisivel_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("texto");
    // QtTest turns a plain string literal streamed into a row into a QString, which is why these
    // literals match the QString column.
    QTest::newRow("simples") << qint64(42) << "42";
    QTest::newRow("limite") << qint64(9999999) << "9999999";
    QTest::newRow("computador 1") << qint64(10000000) << "1-0";
    QTest::newRow("computador 2") << qint64(20000015) << "2-15";
    QTest::newRow("computador 3") << qint64(30000042) << "3-42";
}

void TstSyncLocal::numeroVisivel()
{
    QFETCH(qint64, id);
    QFETCH(QString, texto);
    QCOMPARE(SyncLocal::numeroVisivel(id), texto);
}

// A new database is computer 0, with capture off and nothing pending. A computer number that is
// not numeric must also read as 0, so damaged text means the same as not being in a network.
void TstSyncLocal::estadoInicial()
{
    QCOMPARE(SyncLocal::computador(), 0);
    QVERIFY(!SyncLocal::capturaLigada());
    QCOMPARE(SyncLocal::pendentes(), 0);
    BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = 'abc' WHERE chave = 'computador'"));
    QCOMPARE(SyncLocal::computador(), 0);
    SyncLocal::ligarCaptura(true);
    QVERIFY(SyncLocal::capturaLigada());
    SyncLocal::ligarCaptura(false);
    QVERIFY(!SyncLocal::capturaLigada());
}

void TstSyncLocal::capturaDesligadaNaoGrava()
{
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Bia' WHERE id = 1"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 1"));
    // An insert without an id is accepted while capture is off. With capture on the same statement
    // is refused, as guardaDoId checks.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (nome) VALUES ('sem id')"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
}

void TstSyncLocal::capturaInclusaoAlteracaoExclusao()
{
    SyncLocal::ligarCaptura(true);
    // The triggers copy this number into base_seq of each change they record, which the count of
    // rows with base_seq = 77 confirms further down.
    BancoTeste::exec(QStringLiteral("INSERT OR REPLACE INTO sync_estado (chave, valor) VALUES ('ultima_seq', '77')"));
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (5, 'Ana', 'a@x.com')"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Ana Maria', email = 'am@x.com' WHERE id = 5"));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 5"));

    const QList<Mudanca> m = mudancas();
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[0].operacao, QStringLiteral("i"));
    // An insert has no earlier values to compare with, so mudaram holds '*' in place of a list of
    // column names.
    QCOMPARE(m[0].mudaram, QStringLiteral("*"));
    QCOMPARE(m[0].chave, QJsonObject({{QStringLiteral("id"), 5}}));
    QCOMPARE(m[0].colunas.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));
    QCOMPARE(m[1].operacao, QStringLiteral("u"));
    QCOMPARE(m[1].colunas.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana Maria"));
    // The order of the names in mudaram is not promised, so both orders are accepted.
    QVERIFY(m[1].mudaram == QStringLiteral("nome,email") || m[1].mudaram == QStringLiteral("email,nome"));
    QCOMPARE(m[2].operacao, QStringLiteral("d"));
    QCOMPARE(m[2].chave, QJsonObject({{QStringLiteral("id"), 5}}));
    // A delete records only the key; the column values are not kept.
    QVERIFY(m[2].colunas.isEmpty());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE base_seq = 77 AND lote_id = ''")), 3);
    QVERIFY(BancoTeste::valor(QStringLiteral("SELECT criada_em FROM sync_mudancas LIMIT 1")).toString().contains(QLatin1Char(' ')));
    QCOMPARE(SyncLocal::pendentes(), 3);
    // Pending means that lote_id is still empty. Giving one of the three rows a batch takes it out
    // of the count and leaves two.
    BancoTeste::exec(QStringLiteral("UPDATE sync_mudancas SET lote_id = 'L1' WHERE id = (SELECT MIN(id) FROM sync_mudancas)"));
    QCOMPARE(SyncLocal::pendentes(), 2);
}

// UPDATEs that must leave no 'u' row in the queue: one that writes the value already there, one
// that touches only the key, one that touches only a blob, and one that touches columns of
// meu_cadastro outside the synchronised list.
void TstSyncLocal::alteracoesQueNaoContam_data()
{
    QTest::addColumn<QString>("preparo");
    QTest::addColumn<QString>("alteracao");
    QTest::newRow("mesmo valor") << "INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"
                                 << "UPDATE pessoas SET nome = 'Ana' WHERE id = 1";
    QTest::newRow("só a chave") << "INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')" << "UPDATE pessoas SET id = 2 WHERE id = 1";
    QTest::newRow("só blob") << "INSERT INTO documentos_emitidos (id, contexto, nome_arquivo, conteudo) VALUES (1, 'contrato', 'a.pdf', x'00')"
                             << "UPDATE documentos_emitidos SET conteudo = x'0102' WHERE id = 1";
    QTest::newRow("meu_cadastro fora da lista") << "INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Imob')"
                                                << "UPDATE meu_cadastro SET token_api = 'segredo', id_sistema = 'X1' WHERE id = 1";
}

void TstSyncLocal::alteracoesQueNaoContam()
{
    QFETCH(QString, preparo);
    QFETCH(QString, alteracao);
    BancoTeste::exec(preparo);
    // Capture goes on only after the setup row exists, so the statement under test is the only one
    // that could be recorded.
    SyncLocal::ligarCaptura(true);
    BancoTeste::exec(alteracao);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE operacao = 'u'")), 0);
}

// Trigger names follow the pattern sync_, table, then i, u, d or semid. A table made only of key
// columns has nothing an update could report, so it gets i and d but no u. The table meu_cadastro
// has no semid trigger, so it accepts inserts without an id.
void TstSyncLocal::tabelaSoDeChavesSemGatilhoDeAlteracao()
{
    const auto existe = [](const char *nome) {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name=?"),
                                  {QString::fromLatin1(nome)});
    };
    QCOMPARE(existe("sync_contrato_pessoas_i"), 1);
    QCOMPARE(existe("sync_contrato_pessoas_d"), 1);
    QCOMPARE(existe("sync_contrato_pessoas_u"), 0);
    QCOMPARE(existe("sync_pessoas_semid"), 1);
    QCOMPARE(existe("sync_meu_cadastro_semid"), 0);
}

void TstSyncLocal::guardaDoId()
{
    SyncLocal::ligarCaptura(true);
    QSqlQuery q;
    // Uses QSqlQuery directly because the statement is expected to fail and the error text of the
    // trigger has to be read afterwards.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO pessoas (nome) VALUES ('sem id')")));
    QVERIFY2(q.lastError().text().contains(QStringLiteral("tarvelo em rede: inclusão em pessoas sem DbLocal::novoId")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Imob')")));
    const qint64 id = DbLocal::novoId(QStringLiteral("pessoas"));
    q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, 'com id')"));
    q.addBindValue(id);
    QVERIFY(q.exec());
}

void TstSyncLocal::meuCadastroSoColunasSincronizadas()
{
    SyncLocal::ligarCaptura(true);
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, token_api) VALUES (1, 'Imob', 'segredo')"));
    const QList<Mudanca> m = mudancas();
    QCOMPARE(m.size(), 1);
    QVERIFY(m[0].colunas.contains(QStringLiteral("nome")));
    QVERIFY(m[0].colunas.contains(QStringLiteral("id")));
    QVERIFY(!m[0].colunas.contains(QStringLiteral("token_api")));
    QVERIFY(!m[0].colunas.contains(QStringLiteral("backup_chave_dados")));
    // The insert named three columns, yet the change carries each synchronised column, set or not,
    // plus the id. With the 17 names that listas checks, that makes 18.
    QCOMPARE(m[0].colunas.size(), SyncLocal::colunasDoMeuCadastro().size() + 1);
}

// One listed table is missing here. Preparing must skip it and still succeed, not fail while
// creating triggers for a table that isn't there.
void TstSyncLocal::tabelaAusenteEIgnorada()
{
    BancoTeste::exec(QStringLiteral("DROP TABLE vistoria_pares"));
    QSqlDatabase db = QSqlDatabase::database();
    QString erro;
    QVERIFY2(SyncLocal::preparar(db, &erro), qPrintable(erro));
}

void TstSyncLocal::colunaNovaPassaASerCapturada()
{
    BancoTeste::exec(QStringLiteral("ALTER TABLE pessoas ADD COLUMN apelido VARCHAR DEFAULT ''"));
    // The triggers are brought up to date when the database is opened, so the new column is
    // captured only after this reopening.
    QVERIFY(m_banco->reabrir());
    SyncLocal::ligarCaptura(true);
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, apelido) VALUES (1, 'Ana', 'Aninha')"));
    BancoTeste::exec(QStringLiteral("UPDATE pessoas SET apelido = 'Nana' WHERE id = 1"));
    const QList<Mudanca> m = mudancas();
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].colunas.value(QStringLiteral("apelido")).toString(), QStringLiteral("Aninha"));
    QCOMPARE(m[1].mudaram, QStringLiteral("apelido"));
}

void TstSyncLocal::reaberturaSoMexeNoQueMudou()
{
    // SQLite raises schema_version whenever the schema changes, so an equal number before and
    // after shows that no trigger was dropped or created, even one with the same text.
    const auto versaoDoEsquema = [] { return BancoTeste::valor(QStringLiteral("PRAGMA schema_version")).toLongLong(); };
    const auto textoDe = [](const char *nome) {
        return BancoTeste::valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                                 {QLatin1String(nome)})
            .toString();
    };
    // Nada mudou: nenhum gatilho é refeito (a versão do esquema do SQLite não anda)
    const qint64 antes = versaoDoEsquema();
    // Keeps the right text of the trigger so that the repaired one can be compared with it
    // character by character further down.
    const QString certo = textoDe("sync_pessoas_i");
    QVERIFY(m_banco->reabrir());
    QCOMPARE(versaoDoEsquema(), antes);

    // Um gatilho nosso com outro texto volta ao certo; um que ninguém pede mais sai; o de outro fica
    BancoTeste::exec(QStringLiteral("DROP TRIGGER sync_pessoas_i"));
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER sync_pessoas_i AFTER INSERT ON pessoas BEGIN SELECT 1; END"));
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER sync_sobra_i AFTER INSERT ON pessoas BEGIN SELECT 1; END"));
    // The prefix atividade_ is managed in the same way as sync_: an extra trigger goes away, and
    // atividade_imoveis_u, dropped below, must come back. The trigger de_fora has neither prefix
    // and is left alone.
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER atividade_sobra_i AFTER INSERT ON pessoas BEGIN SELECT 1; END"));
    BancoTeste::exec(QStringLiteral("CREATE TRIGGER de_fora AFTER INSERT ON pessoas BEGIN SELECT 1; END"));
    BancoTeste::exec(QStringLiteral("DROP TRIGGER atividade_imoveis_u"));
    QString erro;
    QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));
    QCOMPARE(textoDe("sync_pessoas_i"), certo);
    QVERIFY(textoDe("sync_sobra_i").isEmpty());
    QVERIFY(textoDe("atividade_sobra_i").isEmpty());
    QVERIFY(!textoDe("de_fora").isEmpty());
    QVERIFY(!textoDe("atividade_imoveis_u").isEmpty());
}

void TstSyncLocal::filaAntigaGanhaOQueFalta()
{
    // A fila de um banco antigo: sem base_seq, sem os índices, sem a linha do computador; e uma
    // mudança já na fila, que não pode se perder
    for (const char *sql : {"DROP TABLE sync_mudancas",
                            "CREATE TABLE sync_mudancas (id INTEGER PRIMARY KEY AUTOINCREMENT, tabela VARCHAR(40) NOT NULL, "
                            "chave TEXT NOT NULL, operacao CHAR(1) NOT NULL, colunas TEXT DEFAULT '', mudaram TEXT DEFAULT '', "
                            "criada_em DATETIME DEFAULT '', lote_id VARCHAR(36) DEFAULT '')",
                            "INSERT INTO sync_mudancas (tabela, chave, operacao) VALUES ('pessoas', '{\"id\":9}', 'd')",
                            "DROP TABLE sync_lotes_enviados", "DELETE FROM sync_estado WHERE chave = 'computador'"})
        BancoTeste::exec(QLatin1String(sql));
    QString erro;
    QVERIFY2(m_banco->reabrir(&erro), qPrintable(erro));

    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('sync_mudancas') WHERE name = 'base_seq'")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                               "('sync_mudancas_lote', 'sync_mudancas_chave')")),
             2);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 0);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = 'computador'")).toString(),
             QStringLiteral("0"));
    // The old delete must still be queued after the upgrade, with base_seq filled in as 0 for a
    // change recorded before the column existed.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE base_seq = 0 AND operacao = 'd'")), 1);

    // A captura segue gravando com a coluna nova
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES ('ultima_seq', '5')"));
    SyncLocal::ligarCaptura(true);
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')"));
    // The upgraded queue must take the current ultima_seq, so the new insert is stamped with 5
    // while the old row keeps 0.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE base_seq = 5 AND operacao = 'i'")), 1);
}

// Pins the sizes of both lists and the two ends of the table order. Adding or removing a
// synchronised table or column means changing these numbers as well.
void TstSyncLocal::listas()
{
    QCOMPARE(SyncLocal::tabelasSincronizadas().size(), 56);
    QCOMPARE(SyncLocal::tabelasSincronizadas().first(), QStringLiteral("pessoas"));
    QCOMPARE(SyncLocal::tabelasSincronizadas().last(), QStringLiteral("itens_cobranca"));
    QCOMPARE(SyncLocal::colunasDoMeuCadastro().size(), 17);
    QVERIFY(!SyncLocal::tabelasSincronizadas().contains(QStringLiteral("cfg_app")));
}

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp needs its
// generated code in the same translation unit.
QTEST_MAIN(TstSyncLocal)
#include "tst_synclocal.moc"
