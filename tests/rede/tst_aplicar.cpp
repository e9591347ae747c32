/*
 * Applies lots of changes to a fresh SQLite database and compares the rows, the stored lot number,
 * the capture flag and the replacement notices with what they should be afterwards. Before each
 * test init creates a BancoTeste and makes it computer 3 with capture on; the static BancoTeste
 * calls then work on whichever database is open. A lot comes either from the LoteRecebido builder,
 * which the aplicar helper turns into JSON, or from raw JSON handed straight to SyncLotes::aplicar
 * when its exact shape matters. Two tests play both ends: they build the lot in one database,
 * close it, and apply the lot in a second one. A refused lot must leave everything as it was, so
 * several tests start from values that differ from a new database.
 */
#include "BancoTeste.h"
#include "LoteRecebido.h"

#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Recebimento.h"
#include "rede/SyncLotes.h"
#include "usuarios/Atividades.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTest>

namespace {

// Writes one key of sync_estado whether or not the key is already there: a second write for the
// same chave takes the ON CONFLICT branch, where excluded.valor is the value the INSERT tried to
// store. The upsert needs chave to be unique in the table.
void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

// Reads the stored row itself instead of asking SyncLotes, so a test sees what a restart would
// find in the database.
QString estado(const QString &chave)
{
    return BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"), {chave}).toString();
}

// The column goes into the SQL text because a bound parameter can stand for a value but not for a
// column name. Pass only fixed column names here; the id is bound as usual.
QString pessoa(qint64 id, const QString &coluna)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM pessoas WHERE id = ?").arg(coluna), {id}).toString();
}

// Covers lots made with the builder. Tests that need malformed JSON, or a lot taken from another
// database, skip it and call SyncLotes::aplicar with the bytes. With erro left out, a null pointer
// is passed on and the caller sees just the true or false.
bool aplicar(const LoteRecebido &lote, qint64 seq, QString *erro = nullptr)
{
    return SyncLotes::aplicar(lote.json(), seq, erro);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row, with init and
// cleanup around every row.
class TstAplicar : public QObject
{
    Q_OBJECT

private slots:
    // The number 3 decides how lots are treated: one that says it comes from computer 3 is this
    // computer's own, one from computer 2 is applied. Capture starts at 1 so the tests can see
    // whether applying a lot leaks into the queue of local changes.
    void init()
    {
        // cleanup has already released the previous database. That matters because the assignment
        // builds the new object before it would destroy an old one, and two would then be open
        // together.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        // The result is dropped on purpose: notices left by an earlier test would break the checks
        // that expect an empty list.
        SyncLotes::tirarSubstituicoes();
    }
    // Qt Test calls this after a failed test too, so the database goes away even when a QVERIFY
    // returned early. Resetting a null pointer does nothing, which covers the tests that release
    // m_banco themselves.
    void cleanup() { m_banco.reset(); }

    void loteDesteComputadorSoGuardaOSeq();
    void loteVazioGuardaOSeq();
    void incluiAlteraEApaga();
    void gravadoSemCapturaNemAtividade();
    void loteRuimNaoMexeEmNada_data();
    void loteRuimNaoMexeEmNada();
    void numeroQueNaoGravaDizOMotivo_data();
    void numeroQueNaoGravaDizOMotivo();
    void tabelaDeForaOuAusenteFicaDeFora();
    void colunasQueNaoExistemAquiFicamDeFora();
    void valoresDoJson_data();
    void valoresDoJson();
    void cadastroDaImobiliariaSoAsColunasSincronizadas();
    void chaveRowid();
    void inclusaoSemAChaveNasColunas();
    void dentroDeOutraTransacaoNaoComeca();
    void loteMontadoNumBancoEntraNoOutro();
    void restanteDoParcialAtrasadoChegaComAMultaCobrada();
    void origemDoRestanteSoComDigitos_data();
    void origemDoRestanteSoComDigitos();
    void fotoApagadaLevaOsArquivosDepoisDoCommit();

private:
    // Owns the database the static calls use. It is null for a while in the two tests that open
    // another database in its place, so don't dereference it there.
    std::unique_ptr<BancoTeste> m_banco;
};

// The lot carries number 3, the same as this database, so its changes are already here. The
// inclusion of Ana is not carried out, and the last applied number still becomes 7, otherwise the
// same lot would be due again.
void TstAplicar::loteDesteComputadorSoGuardaOSeq()
{
    // Taken before the lot, to be compared with the whole state afterwards and not just with the
    // pessoas table.
    const QString antes = LoteRecebido::retrato();
    LoteRecebido lote(3);
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana"})"));
    QVERIFY(aplicar(lote, 7));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 7);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);
    QString depois = LoteRecebido::retrato();
    // Taking the one expected line out of the second snapshot must give back the first. This shows
    // that nothing else changed, and also that a new database has no ultima_seq line yet. replace
    // edits the string in place, so depois can't be const.
    QCOMPARE(depois.replace(QStringLiteral("ultima_seq|7\n"), QString()), antes);
}

// A lot without changes still moves the number to 12. The capture flag must also come out as 1,
// since there is no change whose handling could put it back by chance.
void TstAplicar::loteVazioGuardaOSeq()
{
    QString erro;
    QVERIFY2(aplicar(LoteRecebido(), 12, &erro), qPrintable(erro));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 12);
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    QVERIFY(SyncLotes::tirarSubstituicoes().isEmpty());
}

// The changes of a lot take effect in their order. Ana is included and then gets a new email, Bia
// is included and then removed, so one row is left, with ana@x. In any other order the alteration
// or the exclusion would find no row and pass without an error.
void TstAplicar::incluiAlteraEApaga()
{
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana","email":"a@x"})"))
        .inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000002,"nome":"Bia"})"))
        .alteracao(QStringLiteral("pessoas"), 20000001, QStringLiteral(R"({"email":"ana@x"})"))
        .exclusao(QStringLiteral("pessoas"), 20000002)
        // Alteração de linha que não existe aqui e exclusão de linha que não existe: nada, sem erro
        .alteracao(QStringLiteral("pessoas"), 20000009, QStringLiteral(R"({"nome":"Ninguém"})"))
        .exclusao(QStringLiteral("pessoas"), 20000008);
    QString erro;
    QVERIFY2(aplicar(lote, 5, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    QCOMPARE(pessoa(20000001, QStringLiteral("nome")), QStringLiteral("Ana"));
    QCOMPARE(pessoa(20000001, QStringLiteral("email")), QStringLiteral("ana@x"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 5);
    // No local change to these rows was waiting, so the received values replaced nothing that a
    // user would have to be told about.
    QVERIFY(SyncLotes::tirarSubstituicoes().isEmpty());

    // Inclusão de uma chave que já existe aqui é uma alteração de todas as colunas
    LoteRecebido denovo;
    denovo.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana Maria","email":"am@x"})"));
    QVERIFY2(aplicar(denovo, 6, &erro), qPrintable(erro));
    QCOMPARE(pessoa(20000001, QStringLiteral("nome")), QStringLiteral("Ana Maria"));
    QCOMPARE(pessoa(20000001, QStringLiteral("email")), QStringLiteral("am@x"));
    // The count stays at 1: the second inclusion rewrote row 20000001 and did not add another one.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
}

void TstAplicar::gravadoSemCapturaNemAtividade()
{
    // With a session open, local writes are recorded as activities. The counts come after this
    // call, so whatever the session itself records is already part of the baseline.
    Atividades::iniciarSessao(QStringLiteral("admin"), QStringLiteral("pc"));
    const int atividades = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades"));
    const int mudancas = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas"));

    LoteRecebido lote;
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana"})"))
        .alteracao(QStringLiteral("pessoas"), 20000001, QStringLiteral(R"({"nome":"Ana B"})"));
    QVERIFY(aplicar(lote, 3));
    // Two received changes add nothing to either table. If they entered sync_mudancas they would
    // be sent out again as if they had been made here.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), mudancas);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")), atividades);

    // Depois do lote a captura e o registro voltam a valer para o que se grava aqui
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
    // A direct UPDATE stands in for a local edit. The exact count of 1 for pessoas says two
    // things: this edit was captured, and the two changes of the lot were not.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Ana C' WHERE id = 20000001")));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'pessoas'")), 1);
    QVERIFY(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM atividades")) > atividades);

    // Com a captura desligada antes, ela continua desligada
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    // The flag goes back to the value it had before the lot, here 0. Turning it to 1 at the end of
    // every lot would pass the first half of this test and fail here.
    QVERIFY(aplicar(LoteRecebido().alteracao(QStringLiteral("pessoas"), 20000001, QStringLiteral(R"({"nome":"X"})")), 4));
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("0"));
}

// Each row gives a lot and the exact message expected for it. The rows built with inclusao put a
// good inclusion before the bad change, so the failure comes when there is already work to undo.
// Messages that give a position say 3: the test adds one change at the front, the inclusion is
// second and the bad one third.
void TstAplicar::loteRuimNaoMexeEmNada_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("erro");

    // One sentence serves for a lot whose outer shape can't be read, among them bytes that aren't
    // JSON, an array at the top and a mudancas that isn't a list. No position is given because no
    // change was reached.
    const QString formato = QStringLiteral("lote em formato desconhecido (atualize o tarvelo)");
    QTest::newRow("não é JSON") << QByteArray("isto não é json") << formato;
    QTest::newRow("JSON sem objeto") << QByteArray("[1,2]") << formato;
    QTest::newRow("formato 2") << QByteArray(R"({"formato":2,"computador":2,"mudancas":[]})") << formato;
    QTest::newRow("formato em texto") << QByteArray(R"({"formato":"1","computador":2,"mudancas":[]})") << formato;
    QTest::newRow("sem formato") << QByteArray(R"({"computador":2,"mudancas":[]})") << formato;
    QTest::newRow("mudancas não é lista") << QByteArray(R"({"formato":1,"computador":2,"mudancas":{"t":"pessoas"}})")
                                         << formato;

    // Falhas no meio do lote desfazem também o que veio antes
    const QByteArray inclusao = R"({"t":"pessoas","o":"i","k":{"id":20000001},"c":{"id":20000001,"nome":"Ana"}})";
    QTest::newRow("chave com coluna desconhecida")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"u","k":{"id_errado":1},"c":{"nome":"X"}}]})")
        << QStringLiteral("chave desconhecida em pessoas");
    // Id 10 is the row that the test inserts beforehand. It has to exist: an UPDATE that matches
    // no row breaks no constraint, and the lot would be accepted.
    QTest::newRow("alteração que o banco recusa")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"u","k":{"id":10},"c":{"nome":null}}]})")
        << QStringLiteral("NOT NULL constraint failed: pessoas.nome");
    // Uma mudança fora da forma recusa o lote inteiro, como a chave desconhecida
    QTest::newRow("inclusão com as colunas num texto")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"i","k":{"id":20000005},"c":"lixo"}]})")
        << QStringLiteral("a mudança 3 (em pessoas) está malformada (as colunas não são um objeto)");
    // The message names no table here, because a bare text has no "t" to take the name from.
    QTest::newRow("mudança que não é objeto")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao + R"(,"pessoas"]})")
        << QStringLiteral("a mudança 3 está malformada (não é um objeto)");
    // The digits are right but the key is a text and not an object with a column name, so there is
    // no column to search by.
    QTest::newRow("chave em texto")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"u","k":"20000001","c":{"nome":"X"}}]})")
        << QStringLiteral("a mudança 3 (em pessoas) está malformada (a chave não é um objeto)");
    // The same refusal by the database as for the alteration, now through the INSERT path. The key
    // is fine, so the message is the one from SQLite and not the one about a malformed change.
    QTest::newRow("inclusão que o banco recusa")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"i","k":{"id":20000005},"c":{"id":20000005,"nome":null}}]})")
        << QStringLiteral("NOT NULL constraint failed: pessoas.nome");
    // A chave sem um valor que a ache: com NULL no id, a inclusão ganharia um id novo daqui, e a linha ficaria com
    // um número nos outros computadores e outro neste
    QTest::newRow("chave com o id nulo")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"i","k":{"id":null},"c":{"id":null,"nome":"Sem número"}}]})")
        << QStringLiteral("a mudança 3 (em pessoas) está malformada (o valor de id na chave não é um número nem um texto)");
    // An object can't be compared with the id column. The lot is refused, while the same kind of
    // value in an ordinary column is stored as NULL, as valoresDoJson shows.
    QTest::newRow("chave com um objeto no id")
        << QByteArray(R"({"formato":1,"computador":2,"mudancas":[)" + inclusao
                      + R"(,{"t":"pessoas","o":"u","k":{"id":{"n":10}},"c":{"nome":"X"}}]})")
        << QStringLiteral("a mudança 3 (em pessoas) está malformada (o valor de id na chave não é um número nem um texto)");
}

// Sets up a row, a stored number and a pending local change, applies the bad lot and expects the
// snapshot to be identical. Keep the setup before the snapshot, or the comparison will report the
// setup as damage done by the lot.
void TstAplicar::loteRuimNaoMexeEmNada()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, erro);
    // Capture is off while row 10 is inserted, so that the insertion doesn't become a local change
    // of its own. The one local change wanted here is added explicitly further down.
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (10, 'Daqui', 'd@x')")));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    // A number other than 0 and other than the 9 of the lot shows whether the old one was kept,
    // cleared or overwritten.
    SyncLotes::guardarUltimaSeq(4);
    // Um aviso que o lote produziria antes da falha não pode sair
    LoteRecebido::mudancaLocal(QStringLiteral("pessoas"), 10, QStringLiteral("u"), QStringLiteral("email"));
    QByteArray comAviso = json;
    // Puts a valid change of the email of row 10 at the front of the list. The same column has a
    // local change pending, so this one leads to a notice before the bad change is reached. Where
    // the marker isn't found, as in plain text, the bytes stay as they were.
    comAviso.replace(R"("mudancas":[)", R"("mudancas":[{"t":"pessoas","o":"u","k":{"id":10},"c":{"email":"outro@x"}},)");
    const QString antes = LoteRecebido::retrato();

    // The starting text can't be mistaken for a real message: the comparison below passes only if
    // aplicar wrote to it.
    QString mensagem = QStringLiteral("não mexido");
    QVERIFY(!SyncLotes::aplicar(comAviso, 9, &mensagem));
    QCOMPARE(mensagem, erro);
    QCOMPARE(LoteRecebido::retrato(), antes);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 4);
    // The notice about row 10 has to go with the rest: the local email was not replaced in the
    // end.
    QVERIFY(SyncLotes::tirarSubstituicoes().isEmpty());
}

// The two cases reach the write of the number by different ways: for computer 3 it is the one
// thing to store, for computer 2 it comes with an inclusion that must be undone.
void TstAplicar::numeroQueNaoGravaDizOMotivo_data()
{
    QTest::addColumn<int>("computador");
    QTest::newRow("lote deste computador") << 3;
    QTest::newRow("lote de outro computador") << 2;
}

void TstAplicar::numeroQueNaoGravaDizOMotivo()
{
    // O número do lote aplicado que o banco não grava: nada do lote fica, e a falha anotada (a aba da rede a
    // mostra) diz o motivo do banco, não o último erro da conexão (vazio)
    QFETCH(int, computador);
    // The row has to exist before the trigger is made. The trigger watches UPDATE, so it would not
    // fire for a first INSERT of ultima_seq.
    SyncLotes::guardarUltimaSeq(4);
    // RAISE(ABORT) undoes the statement and gives its text as the error of that statement, but
    // leaves the transaction open. Undoing the inclusion of Ana is therefore up to aplicar.
    QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa_seq BEFORE UPDATE ON sync_estado WHEN NEW.chave = 'ultima_seq' "
                                            "BEGIN SELECT RAISE(ABORT, 'o disco recusou o número'); END")));
    LoteRecebido lote(computador);
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana"})"));
    QString erro;
    QVERIFY(!aplicar(lote, 7, &erro));
    // contains is used because the text of the database may come inside a longer message.
    QVERIFY2(erro.contains(QStringLiteral("o disco recusou o número")), qPrintable(erro));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 4);
    // Zero for both rows of the table, for different reasons: the own lot doesn't try the
    // inclusion, the other one has it rolled back.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);
}

void TstAplicar::tabelaDeForaOuAusenteFicaDeFora()
{
    // Uma tabela sincronizada que este banco não tem (nenhum outro teste usa esta)
    QVERIFY(BancoTeste::exec(QStringLiteral("DROP TABLE credito_consultas")));
    // Five changes that are skipped without an error and a good one at the end. "Pessoas" is
    // skipped although SQLite itself ignores the case of table names, so the name is compared
    // exactly before any SQL runs. An empty key is skipped too, unlike a key with an unknown
    // column, which refuses the lot.
    const QByteArray json = R"({"formato":1,"computador":2,"mudancas":[)"
                            R"({"t":"cfg_acesso","o":"i","k":{"id":1},"c":{"id":1,"login":"x"}},)"
                            R"({"t":"credito_consultas","o":"i","k":{"id":1},"c":{"id":1}},)"
                            R"({"t":"Pessoas","o":"i","k":{"id":7},"c":{"id":7,"nome":"Maiúscula"}},)"
                            R"({"t":"sqlite_master","o":"d","k":{"name":"pessoas"}},)"
                            R"({"t":"pessoas","o":"i","k":{},"c":{"id":8,"nome":"Sem chave"}},)"
                            R"({"t":"pessoas","o":"i","k":{"id":20000001},"c":{"id":20000001,"nome":"Ana"}}]})";
    // Compared with a count from before, so the test doesn't depend on how many rows a new
    // database has in cfg_acesso.
    const int acessos = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_acesso"));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(json, 2, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM cfg_acesso")), acessos);
    // Exactly one row: neither id 7 from "Pessoas" nor id 8 from the change without a key came in,
    // and the exclusion in sqlite_master didn't take the table away.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    QCOMPARE(pessoa(20000001, QStringLiteral("nome")), QStringLiteral("Ana"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 2);
}

// A lot from a computer whose tables have more columns can still be applied: the unknown ones are
// dropped and the known ones in the same change are written. Refusing the lot would hold back what
// this database can store.
void TstAplicar::colunasQueNaoExistemAquiFicamDeFora()
{
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana","coluna_nova":"x"})"))
        .alteracao(QStringLiteral("pessoas"), 20000001, QStringLiteral(R"({"outra_nova":1,"email":"a@x"})"))
        // A chave primária nunca muda numa alteração
        .alteracao(QStringLiteral("pessoas"), 20000001, QStringLiteral(R"({"id":5,"nome":"Ana B"})"));
    QString erro;
    QVERIFY2(aplicar(lote, 2, &erro), qPrintable(erro));
    QCOMPARE(pessoa(20000001, QStringLiteral("email")), QStringLiteral("a@x"));
    // The row is still found under 20000001 with the new name, so the id 5 in the columns was
    // ignored while nome was taken.
    QCOMPARE(pessoa(20000001, QStringLiteral("nome")), QStringLiteral("Ana B"));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
}

// Pairs a piece of JSON with the text it should have in the database after the lot.
void TstAplicar::valoresDoJson_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("texto"); // nulo: NULL

    // Numa coluna de texto o SQLite guarda o inteiro 3 como "3" e o real 3.0 como "3.0": o texto diz o que foi ligado
    QTest::newRow("3.0 é inteiro") << QStringLiteral("3.0") << QStringLiteral("3");
    QTest::newRow("2.5 é real") << QStringLiteral("2.5") << QStringLiteral("2.5");
    QTest::newRow("2^53 - 1 é inteiro") << QStringLiteral("9007199254740991") << QStringLiteral("9007199254740991");
    // 2^53 - 1 is the last integer that a double holds without sharing its value with a neighbour,
    // so the next one up is no longer bound as an integer. SQLite writes the real with 15
    // significant digits: 9007199254740992 becomes 9.00719925474099e+15.
    QTest::newRow("2^53 é real") << QStringLiteral("9007199254740992") << QStringLiteral("9.00719925474099e+15");
    QTest::newRow("null é NULL") << QStringLiteral("null") << QString();
    QTest::newRow("true é 1") << QStringLiteral("true") << QStringLiteral("1");
    QTest::newRow("false é 0") << QStringLiteral("false") << QStringLiteral("0");
    QTest::newRow("texto") << QStringLiteral("\"abc\"") << QStringLiteral("abc");
    // A list or an object has no counterpart in a column. The change goes in with NULL there and
    // the lot is not refused.
    QTest::newRow("lista é NULL") << QStringLiteral("[1]") << QString();
    QTest::newRow("objeto é NULL") << QStringLiteral("{\"a\":1}") << QString();
}

// Sends the value through both paths, in the columns of an inclusion (20000001) and of an
// alteration (20000002), because each makes its own SQL. %1 stands without quotes in the JSON, so
// the value keeps its own type; texts bring their quotes with them.
void TstAplicar::valoresDoJson()
{
    QFETCH(QString, valor);
    QFETCH(QString, texto);
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana","profissao":%1})").arg(valor))
        .inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000002,"nome":"Bia"})"))
        .alteracao(QStringLiteral("pessoas"), 20000002, QStringLiteral(R"({"profissao":%1})").arg(valor));
    QString erro;
    QVERIFY2(aplicar(lote, 2, &erro), qPrintable(erro));
    for (const qint64 id : {20000001LL, 20000002LL}) {
        const QVariant v = BancoTeste::valor(QStringLiteral("SELECT profissao FROM pessoas WHERE id = ?"), {id});
        // Checked apart from the text, since toString gives an empty string for NULL and would
        // hide the difference between NULL and an empty text.
        QCOMPARE(v.isNull(), texto.isNull());
        if (!texto.isNull())
            QCOMPARE(v.toString(), texto);
    }
}

// This table has columns that belong to one computer. The lot brings new values for token_api and
// backup_chave_dados together with nome, and only nome may change.
void TstAplicar::cadastroDaImobiliariaSoAsColunasSincronizadas()
{
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    // Clears whatever row a new database may bring, so that the INSERT with id 1 can't collide
    // with it.
    BancoTeste::exec(QStringLiteral("DELETE FROM meu_cadastro"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, token_api, backup_chave_dados) "
                                            "VALUES (1, 'Imob', 'token-daqui', 'chave-daqui')")));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));

    LoteRecebido lote;
    lote.alteracao(QStringLiteral("meu_cadastro"), 1,
                   QStringLiteral(R"({"nome":"Imob Nova","token_api":"token-de-la","backup_chave_dados":"chave-de-la"})"))
        .inclusao(QStringLiteral("meu_cadastro"), QStringLiteral(R"({"id":2,"nome":"Outra","token_api":"token-de-la"})"));
    QString erro;
    QVERIFY2(aplicar(lote, 2, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1")).toString(),
             QStringLiteral("Imob Nova"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(),
             QStringLiteral("token-daqui"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro WHERE id = 1")).toString(),
             QStringLiteral("chave-daqui"));
    // An inclusion follows the same rule: row 2 is created with its name, and the token sent along
    // is left out. IFNULL accepts a column that is either NULL or empty.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 2")).toString(), QStringLiteral("Outra"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT IFNULL(token_api, '') FROM meu_cadastro WHERE id = 2")).toString(),
             QString());
}

// A key may name rowid instead of id. The row inserted with id 10 is found by rowid 10, which
// holds because the id of this table is an alias of the rowid. A wrong column name such as
// id_errado refuses the lot.
void TstAplicar::chaveRowid()
{
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (10, 'Daqui')")));
    const QByteArray json = R"({"formato":1,"computador":2,"mudancas":[)"
                            R"({"t":"pessoas","o":"u","k":{"rowid":10},"c":{"nome":"Pelo rowid"}}]})";
    QString erro;
    QVERIFY2(SyncLotes::aplicar(json, 2, &erro), qPrintable(erro));
    QCOMPARE(pessoa(10, QStringLiteral("nome")), QStringLiteral("Pelo rowid"));
}

// The id comes in the key but not among the columns, and the inclusion has to use it. Otherwise
// SQLite would choose an id, and the alteration that follows would match no row and say nothing.
void TstAplicar::inclusaoSemAChaveNasColunas()
{
    const QByteArray json = R"({"formato":1,"computador":2,"mudancas":[)"
                            R"({"t":"pessoas","o":"i","k":{"id":20000007},"c":{"nome":"Sem id"}},)"
                            R"({"t":"pessoas","o":"u","k":{"id":20000007},"c":{"email":"s@x"}}]})";
    QString erro;
    QVERIFY2(SyncLotes::aplicar(json, 2, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    // This is the check that proves it, not the count: the email is there only if the row was
    // created as 20000007.
    QCOMPARE(pessoa(20000007, QStringLiteral("email")), QStringLiteral("s@x"));
}

// aplicar needs a transaction of its own to be able to undo a lot. SQLite doesn't nest them, so
// inside someone else's it has to give up with an error before writing.
void TstAplicar::dentroDeOutraTransacaoNaoComeca()
{
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    QString erro;
    // Kept in a variable so the outer transaction can be closed before anything is checked; a
    // failed QVERIFY returns at once and would leave it open.
    const bool aplicou = aplicar(LoteRecebido().inclusao(QStringLiteral("pessoas"),
                                                         QStringLiteral(R"({"id":20000001,"nome":"Ana"})")),
                                 3, &erro);
    // Its success is a check too: if aplicar had ended the outer transaction when it failed, there
    // would be nothing left to roll back.
    QVERIFY(db.rollback());
    QVERIFY(!aplicou);
    QVERIFY2(erro.contains(QLatin1String("transaction")), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0);
    // The flag is still 1, so the refused attempt didn't leave capture off for the writes that
    // come later.
    QCOMPARE(estado(QStringLiteral("captura")), QStringLiteral("1"));
}

// The full way of a change: captured in one database, packed by montar, unpacked by aplicar in
// another. It catches a disagreement between the two ends that JSON written by hand would miss.
void TstAplicar::loteMontadoNumBancoEntraNoOutro()
{
    // Computador 2: cria, altera e apaga com a captura ligada, e monta o lote
    m_banco.reset();
    // Declared outside the block, since it has to outlive the database that produces it. The block
    // closes outro before the next BancoTeste is created.
    QByteArray json;
    {
        BancoTeste outro;
        QVERIFY2(outro.ok(), qPrintable(outro.erro()));
        gravarEstado(QStringLiteral("computador"), QStringLiteral("2"));
        // Has to come before the writes: what is written with capture off doesn't enter the lot.
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, email) VALUES "
                                                "(20000001, 'Ana', '123.456.789-09', 'a@x'), (20000002, 'Bia', '', '')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, endereco) VALUES (20000001, 'Rua A')")));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET email = 'ana@x' WHERE id = 20000001")));
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 20000002")));
        const SyncLotes::LoteMontado lote = SyncLotes::montar(4194304);
        // Five changes: two people from the single INSERT, one property, one alteration and one
        // exclusion. Bia counts twice, since her inclusion and exclusion are not cancelled against
        // each other.
        QCOMPARE(lote.quantidade, 5);
        json = lote.json;
    }

    // Computador 3 recebe
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY(m_banco->ok());
    // Must differ from the 2 of the sender. With the same number the lot would pass for an own one
    // and nothing but its number would be stored.
    gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(json, 41, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    QCOMPARE(pessoa(20000001, QStringLiteral("email")), QStringLiteral("ana@x"));
    QCOMPARE(pessoa(20000001, QStringLiteral("cpf_cnpj")), QStringLiteral("123.456.789-09"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT endereco FROM imoveis WHERE id = 20000001")).toString(),
             QStringLiteral("Rua A"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 41);
    // Capture was on while the lot was applied and the queue is still empty, so the changes won't
    // travel back to computer 2.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas")), 0);
}

// O restante de um parcial atrasado recebido em outro computador chega com a multa já cobrada: aqui ele também
// rende só os juros (672,01 dez dias depois do vencimento dele: 2,24, sem os 13,44 de outra multa)
void TstAplicar::restanteDoParcialAtrasadoChegaComAMultaCobrada()
{
    // Everything counts from this day: the original fell due 31 days before it, the payment is
    // made on it, and the remainder falls due on it, which makes the remainder ten days late
    // today.
    const QDate pago = QDate::currentDate().addDays(-10);
    m_banco.reset();
    QByteArray json;
    qint64 resto = 0;
    {
        BancoTeste outro;
        QVERIFY2(outro.ok(), qPrintable(outro.erro()));
        gravarEstado(QStringLiteral("computador"), QStringLiteral("2"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) "
                                                "VALUES (7, 0, 2, 1)")));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, "
                                                "valor, vencimento, situacao) VALUES (20000001, '2026-01', 1, 7, 'aluguel', "
                                                "'Aluguel', 1234.56, ?, 'aberto')"),
                                 {pago.addDays(-31).toString(Qt::ISODate)}));
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        // A named object, so it lives until the end of the block and is still there during
        // receber. As an unnamed temporary it would be destroyed before the next line.
        const Usuarios::PeloSistema sistema;
        // The 60000 are cents, 600.00. The debt on that day is 1234.56 plus a 2% fine of 24.69
        // plus 31 days of interest at 1% a month, 12.76, in all 1272.01. After the payment 672.01
        // is left, and it already contains the fine.
        const Recebimento::Gravacao g = Recebimento::receber(20000001, pago, 60000, QStringLiteral("pix"));
        QCOMPARE(g.resultado, Recebimento::Resultado::Gravado);
        resto = g.idRestante;
        json = SyncLotes::montar(4194304).json;
    }

    m_banco = std::make_unique<BancoTeste>();
    QVERIFY(m_banco->ok());
    gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
    // Computer 3 needs the same contract and the same original entry before the lot comes, as it
    // would have from earlier lots. The percentages used in the calculation at the end are in
    // contract 7.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, multa_atraso_pct, juros_mes_pct) VALUES (7, 0, 2, 1)")));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                            "vencimento, situacao) VALUES (20000001, '2026-01', 1, 7, 'aluguel', 'Aluguel', 1234.56, "
                                            "?, 'aberto')"),
                             {pago.addDays(-31).toString(Qt::ISODate)}));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(json, 41, &erro), qPrintable(erro));
    // Joins three columns in one text, so a single comparison covers the amount, the due date and
    // the mark that the fine was charged.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor || '|' || vencimento || '|' || multa_cobrada FROM lancamentos WHERE id = ?"),
                               {resto})
                 .toString(),
             QStringLiteral("672.01|%1|1").arg(pago.toString(Qt::ISODate)));
    // Calculated in the receiving database from what the lot brought: 672.01 plus 2.24 of interest
    // gives 674.25. If multa_cobrada were lost on the way, the fine would be added a second time.
    const Cobrancas::Calculo c = Cobrancas::calcular(int(resto), QDate::currentDate());
    QCOMPARE(c.multa, 0.0);
    QCOMPARE(c.total, 674.25);
}

void TstAplicar::origemDoRestanteSoComDigitos_data()
{
    QTest::addColumn<QJsonValue>("origem");
    QTest::addColumn<bool>("entra");
    QTest::newRow("número") << QJsonValue(5) << false;
    QTest::newRow("texto do número") << QJsonValue(QStringLiteral("5")) << false;
    // The length 3 is needed: without it fromUtf8 would stop at the NUL and give a plain "5". The
    // literal is split in two to keep the \0 apart from the digit after it.
    QTest::newRow("texto com NUL depois do número") << QJsonValue(QString::fromUtf8("5\0" "9", 3)) << true;
}

// O restante de um recebimento que não valeu fica de fora pela origem dele; o texto com um NUL depois do 5 não é a
// origem 5 (o toLongLong parava no NUL), e o lançamento entra como veio
void TstAplicar::origemDoRestanteSoComDigitos()
{
    QFETCH(QJsonValue, origem);
    QFETCH(bool, entra);
    // Marks entry 5 as discarded. A remainder that arrives with id_origem 5 is then left out,
    // whether the origin is a number or a text.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO sync_lancamentos_descartados (id, seq) VALUES (5, 1)")));
    QJsonObject c{{"id", 20000002}, {"competencia", "2026-01"}, {"id_pessoa", 1}, {"tipo", "aluguel"},
                  {"descricao", "Aluguel (restante)"}, {"valor", 100}, {"vencimento", "2026-01-10"}, {"situacao", "aberto"}};
    // Inserted as the QJsonValue it is, so the number and the text reach aplicar as different JSON
    // types.
    c.insert(QStringLiteral("id_origem"), origem);
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("lancamentos"), QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact)));
    QString erro;
    // The lot succeeds in all three cases. Leaving a remainder out is not a failure, and the other
    // changes of a lot would go on.
    QVERIFY2(aplicar(lote, 2, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id = 20000002")), entra ? 1 : 0);
}

// A foto apagada no outro computador leva os dois arquivos dela; um lote que não entra não apaga nada
void TstAplicar::fotoApagadaLevaOsArquivosDepoisDoCommit()
{
    const QString foto = QStringLiteral("00112233445566ff");
    // Without the ending, because a photo has two files on disk, -g.jpg and -m.jpg, and the checks
    // add the ending they need.
    const QString base = DbLocal::pastaDeDados() + QStringLiteral("/db/anuncios/7/") + foto;
    QVERIFY(QDir().mkpath(QFileInfo(base).path()));
    for (const char *fim : {"-g.jpg", "-m.jpg"}) {
        QFile f(base + QLatin1String(fim));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
    }
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO anuncio_fotos (id_imovel, id) VALUES (7, ?)"), {foto}));
    // The bad lot below needs this row: without row 10, its alteration to a null name would match
    // nothing and the lot would go in.
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (10, 'Daqui')")));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    // The key has two columns, so the change is written out as an object; the exclusao helper
    // takes a single id.
    const QJsonObject exclusao{{"t", "anuncio_fotos"}, {"o", "d"}, {"k", QJsonObject{{"id_imovel", 7}, {"id", foto}}}};

    // Falha depois da exclusão: a linha volta e os arquivos ficam
    LoteRecebido ruim;
    // The photo is deleted first and the null name fails afterwards. The rollback brings the row
    // back, but no rollback can bring back a file, so the files may go only once the lot is
    // committed.
    ruim.mudanca(exclusao).alteracao(QStringLiteral("pessoas"), 10, QStringLiteral(R"({"nome":null})"));
    QString erro;
    QVERIFY(!aplicar(ruim, 8, &erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), 1);
    QVERIFY(QFileInfo::exists(base + QStringLiteral("-g.jpg")));
    QVERIFY(QFileInfo::exists(base + QStringLiteral("-m.jpg")));

    // The same exclusion alone, now in a lot that is committed: the row and both files go.
    LoteRecebido bom;
    bom.mudanca(exclusao);
    QVERIFY2(aplicar(bom, 9, &erro), qPrintable(erro));
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), 0);
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("-g.jpg")));
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("-m.jpg")));
}

// Creates the main function that runs the class. The .moc include is needed because a class with
// Q_OBJECT is defined in a .cpp file, and its meta-object code has to be compiled with it.
QTEST_MAIN(TstAplicar)
#include "tst_aplicar.moc"
