/*
 * Runs the batch side of the sync through its whole path: change rows in sync_mudancas are packed
 * into a JSON batch, sealed in an encrypted envelope, opened again, read, and later trimmed once
 * applied. The tests share state through the database that init() opens: sync_estado holds
 * settings and the last applied number, sync_lotes_enviados the batches, and an empty lote_id
 * marks a change still to be packed. Order matters, because SyncLotes::montar returns the same
 * batch until confirmarEnvio is called with its id. Envelopes are checked against SyncLotes
 * itself, against boxes sealed by hand with libsodium, and against Python.
 */
#include "BancoTeste.h"

#include "lancamentos/Recebimento.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <sodium.h>

namespace {

// 4 * 1024 * 1024. It has to stay an int: the rows of corteDosLotes_data stream it into a column
// declared as int, and Qt Test requires the streamed type to match the column type exactly.
constexpr int k4MiB = 4194304;
const char *const kPython = "/usr/bin/python3";

// Upsert on chave, so a test can set the same key twice and the last value wins;
// recebimentoVaiComORestante relies on this to switch captura off and on again.
void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

// Uma mudança não empacotada cuja estimativa (colunas + chave + 40) é exatamente `estimativa`
qint64 mudancaDeTamanho(int id, qint64 estimativa)
{
    // The id inside the key doubles as the order number of the change: corteDosLotes reads it back
    // from the JSON to prove which changes went into which batch.
    const QString chave = QStringLiteral("{\"id\":%1}").arg(id);
    // The 8 is the wrapper around the filler, six characters before it and two after. For id 1 and
    // an estimate of 100: the key {"id":1} has 8 characters, so the filler is 100 - 40 - 8 - 8 =
    // 44, colunas has 52, and 52 + 8 + 40 = 100. An estimate below 48 plus the key length can't be
    // met, as the filler has no negative size.
    const qint64 recheio = estimativa - 40 - chave.size() - 8; // {"x":"..."}
    const QString colunas = QStringLiteral("{\"x\":\"") + QString(recheio, QLatin1Char('a')) + QStringLiteral("\"}");
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram) "
                                    "VALUES ('pessoas', ?, 'i', ?, '*')"),
                     {chave, colunas});
    // The rowid is per connection, so it has to be read right after the insert, before another
    // insert replaces it.
    return BancoTeste::valor(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

// Builds a fixed 32-byte key, so the runs are repeatable. The sum wraps at 256 through the cast to
// char; since 13 is odd, the 32 bytes are all different, and two different seeds give keys that
// differ in every position.
QByteArray chaveDeTeste(char semente)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 13);
    return k;
}

// Text that isn't a JSON object, the empty text included, gives an empty object. A batch that
// failed to build therefore shows up in the tests as missing fields, not as a parse error.
QJsonObject objeto(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

// An empty lote_id means the change belongs to no batch yet; montar fills it in when it packs the
// change.
int naoEmpacotadas() { return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ''")); }

} // namespace

class TstSyncLotes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and before every data row, so no row sees
    // changes, batches or settings left by another.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        // Number of this computer, which montar copies into the batch; jsonDoLote and
        // pythonAbreOLote expect to find this 3 there.
        gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
    }
    // Runs after a failed test too. The reset also matters for the order: make_unique builds the
    // new object before the assignment frees the old one, so without it two databases would be
    // alive at once in init().
    void cleanup() { m_banco.reset(); }

    void semNadaNaoHaLote();
    void corteDosLotes_data();
    void corteDosLotes();
    void recebimentoVaiComORestante();
    void loteNaoConfirmadoVaiDeNovo();
    void falhaAoMarcarNaoDeixaMeioLote();
    void jsonDoLote();
    void nomeAusenteSemNome();
    void envelopeIdaEVolta_data();
    void envelopeIdaEVolta();
    void envelopeRecusado_data();
    void envelopeRecusado();
    void envelopeQueIncha_data();
    void envelopeQueIncha();
    void pythonAbreOLote();
    void pythonFechaEOProgramaAbre();
    void lerLote_data();
    void lerLote();
    void ultimaSeq();
    void limpar();
    void limparSemSeqAplicadaNaoMexe();
    void operacoesDaFalhaSemRegistro();

private:
    std::unique_ptr<BancoTeste> m_banco;
};

void TstSyncLotes::semNadaNaoHaLote()
{
    // The empty id is how montar says there is nothing to send. It must not leave a row in
    // sync_lotes_enviados either, or pendenteDeEnvio would find a batch without changes.
    const SyncLotes::LoteMontado lote = SyncLotes::montar(k4MiB);
    QVERIFY(lote.id.isEmpty());
    QCOMPARE(lote.quantidade, 0);
    QVERIFY(SyncLotes::pendenteDeEnvio().id.isEmpty());
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 0);
}

void TstSyncLotes::corteDosLotes_data()
{
    QTest::addColumn<QList<qint64>>("estimativas");
    QTest::addColumn<int>("limite");
    QTest::addColumn<QList<int>>("lotes"); // quantas mudanças em cada lote, na ordem

    // Cutting rule shown by the rows: changes are taken in order while the sum stays at or below
    // the limit, and the first change goes in even if it alone is over it. With 1000: 400 + 600 =
    // 1000 fits and the 1 starts a new batch; 400 + 601 = 1001 doesn't, so 400 goes alone and 601
    // + 1 follow together.
    const qint64 mib = 1048576;
    QTest::newRow("3 MiB e 2 MiB com limite de 4 MiB") << QList<qint64>{3 * mib, 2 * mib} << k4MiB << QList<int>{1, 1};
    QTest::newRow("uma de 5 MiB vai sozinha") << QList<qint64>{5 * mib} << k4MiB << QList<int>{1};
    QTest::newRow("a grande primeiro, depois as pequenas")
        << QList<qint64>{5 * mib, 100, 100} << k4MiB << QList<int>{1, 2};
    QTest::newRow("soma igual ao limite ainda entra") << QList<qint64>{400, 600, 1} << 1000 << QList<int>{2, 1};
    QTest::newRow("um a mais do limite não entra") << QList<qint64>{400, 601, 1} << 1000 << QList<int>{1, 2};
    QTest::newRow("tudo cabe") << QList<qint64>{100, 100, 100, 100} << 1000 << QList<int>{4};
}

void TstSyncLotes::corteDosLotes()
{
    QFETCH(QList<qint64>, estimativas);
    QFETCH(int, limite);
    QFETCH(QList<int>, lotes);
    QList<qint64> ids;
    for (int i = 0; i < estimativas.size(); ++i)
        ids << mudancaDeTamanho(i + 1, estimativas.at(i));
    // Checks the helper itself, with the sum done by SQLite: if the filler arithmetic were off,
    // the rows that sit exactly on the limit would prove nothing.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT length(colunas) + length(chave) + 40 FROM sync_mudancas WHERE id = ?"),
                               {ids.first()})
                 .toLongLong(),
             estimativas.first());

    // Changes already seen in earlier batches. The ids start at 1, so item j of the current batch
    // must have id usadas + j + 1; a change skipped, repeated or out of order breaks the
    // comparison.
    int usadas = 0;
    QStringList vistos;
    for (int i = 0; i < lotes.size(); ++i) {
        const SyncLotes::LoteMontado lote = SyncLotes::montar(limite);
        // 36 characters is a UUID written with hyphens and without braces.
        QCOMPARE(lote.id.size(), 36);
        QVERIFY(!QUuid(lote.id).isNull());
        QVERIFY(!vistos.contains(lote.id));
        vistos << lote.id;
        QCOMPARE(lote.quantidade, lotes.at(i));
        const QJsonArray mudancas = objeto(lote.json).value(QStringLiteral("mudancas")).toArray();
        QCOMPARE(mudancas.size(), lotes.at(i));
        // As mudanças do lote são as seguintes, em ordem
        for (int j = 0; j < lotes.at(i); ++j)
            QCOMPARE(mudancas.at(j).toObject().value(QStringLiteral("k")).toObject().value(QStringLiteral("id")).toInt(),
                     usadas + j + 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ?"), {lote.id}),
                 lotes.at(i));
        usadas += lotes.at(i);
        // Without the confirmation the next montar would return this same batch again. The number
        // i + 10 is arbitrary, only distinct per batch, so the query below can tell that it was
        // stored on the right row.
        SyncLotes::confirmarEnvio(lote.id, i + 10);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT seq FROM sync_lotes_enviados WHERE lote_id = ?"), {lote.id})
                     .toLongLong(),
                 qint64(i + 10));
    }
    QCOMPARE(usadas, int(estimativas.size()));
    // With everything packed and confirmed, one more call has to report nothing, so no change was
    // left over by the cut.
    QVERIFY(SyncLotes::montar(limite).id.isEmpty());
}

// O corte nunca separa o recebimento de um lançamento do restante que ele separou, mesmo com o limite
// já estourado: os dois vão no mesmo lote, um atrás do outro
void TstSyncLotes::recebimentoVaiComORestante()
{
    // Capture is off while the two entries are created, so their inserts don't become changes and
    // the expected list below holds only what the receipts and the person in between produce.
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, descricao, valor, vencimento) "
                                            "VALUES (31, '2026-11', 1, 'Aluguel', 1000, '2026-12-10'), "
                                            "(32, '2026-11', 1, 'Condomínio', 300, '2026-12-10')")));
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    const Usuarios::PeloSistema sistema;
    const QDate ontem = QDate::currentDate().addDays(-1);
    // The amount counts hundredths of the stored valor: 60000 is 600 out of 1000, so a remainder
    // entry is split off, while the 30000 for entry 32 covers its 300 in full and leaves none.
    QCOMPARE(Recebimento::receber(31, ontem, 60000, QStringLiteral("pix")).resultado, Recebimento::Resultado::Gravado);
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (30000099, 'No meio')")));
    QCOMPARE(Recebimento::receber(32, ontem, 30000, QStringLiteral("pix")).resultado, Recebimento::Resultado::Gravado);
    // The repeated receipt is answered with JaRecebido and must record no change; otherwise the
    // last batch, or an extra one, would show it.
    QCOMPARE(Recebimento::receber(32, ontem, 30000, QStringLiteral("pix")).resultado, Recebimento::Resultado::JaRecebido);

    QStringList lotes;
    // A limit of 1 is below the estimate of any change, so by size alone each would travel by
    // itself. Two changes in one batch can then only come from the rule that keeps a receipt and
    // its remainder together. Confirming at the end of each turn is what lets the loop advance and
    // finish.
    for (SyncLotes::LoteMontado lote = SyncLotes::montar(1); !lote.id.isEmpty(); lote = SyncLotes::montar(1)) {
        QStringList mudancas;
        for (const QJsonValue &m : objeto(lote.json).value(QStringLiteral("mudancas")).toArray()) {
            const QJsonObject o = m.toObject();
            const QJsonObject c = o.value(QStringLiteral("c")).toObject();
            // Writes a change as operation, table and id. The remainder's own id is generated, so
            // when the columns carry id_origem the text names the entry it came from instead: "i
            // lancamentos de 31". Updates list only the changed columns, so entry 31 itself still
            // appears by its key.
            mudancas << o.value(QStringLiteral("o")).toString() + QLatin1Char(' ') + o.value(QStringLiteral("t")).toString()
                            + (c.contains(QStringLiteral("id_origem"))
                                   ? QStringLiteral(" de %1").arg(c.value(QStringLiteral("id_origem")).toInt())
                                   : QString::number(o.value(QStringLiteral("k")).toObject().value(QStringLiteral("id")).toInt())
                                         .prepend(QLatin1Char(' ')));
        }
        lotes << mudancas.join(QStringLiteral(", "));
        SyncLotes::confirmarEnvio(lote.id, lotes.size());
    }
    // Three batches: the receipt of 31 with its remainder, then the person inserted between the
    // receipts, then 32 alone. The person didn't slip into the first batch, so the exception to
    // the limit covers just the pair.
    QCOMPARE(lotes, (QStringList{QStringLiteral("u lancamentos 31, i lancamentos de 31"), QStringLiteral("i pessoas 30000099"),
                                 QStringLiteral("u lancamentos 32")}));
}

void TstSyncLotes::loteNaoConfirmadoVaiDeNovo()
{
    mudancaDeTamanho(1, 100);
    mudancaDeTamanho(2, 100);
    const SyncLotes::LoteMontado primeiro = SyncLotes::montar(k4MiB);
    QCOMPARE(primeiro.quantidade, 2);
    QCOMPARE(SyncLotes::pendenteDeEnvio().id, primeiro.id);

    // A change that arrives while a batch is waiting must not enter it: the resend keeps the id,
    // the count and the JSON byte for byte, and the third change stays unpacked until the
    // confirmation.
    mudancaDeTamanho(3, 100);
    const SyncLotes::LoteMontado denovo = SyncLotes::montar(k4MiB);
    QCOMPARE(denovo.id, primeiro.id);
    QCOMPARE(denovo.quantidade, 2);
    QCOMPARE(denovo.json, primeiro.json);
    QCOMPARE(naoEmpacotadas(), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 1);

    SyncLotes::confirmarEnvio(primeiro.id, 7);
    QVERIFY(SyncLotes::pendenteDeEnvio().id.isEmpty());
    const SyncLotes::LoteMontado seguinte = SyncLotes::montar(k4MiB);
    QVERIFY(seguinte.id != primeiro.id);
    QCOMPARE(seguinte.quantidade, 1);
    QCOMPARE(naoEmpacotadas(), 0);
}

void TstSyncLotes::falhaAoMarcarNaoDeixaMeioLote()
{
    mudancaDeTamanho(1, 100);
    mudancaDeTamanho(2, 100);
    // Makes the insert of the batch row fail from inside SQLite. After that montar has to return
    // an empty id and leave both changes with an empty lote_id, because changes marked with a
    // batch that has no row would never be picked up again as unpacked.
    BancoTeste::exec(QStringLiteral("CREATE TEMP TRIGGER teste_sem_lote BEFORE INSERT ON sync_lotes_enviados "
                                    "BEGIN SELECT RAISE(ABORT, 'sem lote'); END"));
    QVERIFY(SyncLotes::montar(k4MiB).id.isEmpty());
    QCOMPARE(naoEmpacotadas(), 2);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 0);

    // With the obstacle gone the same two changes are packed, so the failure cost nothing but the
    // attempt.
    BancoTeste::exec(QStringLiteral("DROP TRIGGER teste_sem_lote"));
    QCOMPARE(SyncLotes::montar(k4MiB).quantidade, 2);
    QCOMPARE(naoEmpacotadas(), 0);
}

void TstSyncLotes::jsonDoLote()
{
    gravarEstado(QStringLiteral("nome"), QStringLiteral("Recepção"));
    const QString cheia = QStringLiteral("{\"id\":5,\"valor\":120.5,\"vencimento\":\"2026-04-10\",\"obs\":\"x\"}");
    // Four shapes of change in one batch: '*' sends all the columns, a list in mudaram sends only
    // those named, the list may also come with commas at both ends, and a deletion sends only its
    // key, here one made of three fields.
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, base_seq) VALUES "
                                    "('lancamentos', '{\"id\":5}', 'i', ?, '*', 0), "
                                    "('lancamentos', '{\"id\":5}', 'u', ?, 'valor,vencimento', 9007199254740000), "
                                    "('lancamentos', '{\"id\":5}', 'u', ?, ',obs,', 41), "
                                    "('avisos_controle', '{\"tipo\":\"lembrete\",\"referencia\":\"C-1\",\"competencia\":\"2026-04\"}', "
                                    "'d', '', '', 42)"),
                     {cheia, cheia, cheia});

    const SyncLotes::LoteMontado lote = SyncLotes::montar(k4MiB);
    QCOMPARE(lote.quantidade, 4);
    QVERIFY(!lote.json.contains('\n'));
    const QJsonObject o = objeto(lote.json);
    QCOMPARE(o.value(QStringLiteral("formato")).toInteger(), 1);
    QCOMPARE(o.value(QStringLiteral("computador")).toInteger(), 3);
    QCOMPARE(o.value(QStringLiteral("nome")).toString(), QStringLiteral("Recepção"));
    QCOMPARE(o.value(QStringLiteral("lote_id")).toString(), lote.id);
    const QJsonArray m = o.value(QStringLiteral("mudancas")).toArray();
    QCOMPARE(m.size(), 4);

    const QJsonObject inclusao = m.at(0).toObject();
    QCOMPARE(inclusao.value(QStringLiteral("t")).toString(), QStringLiteral("lancamentos"));
    QCOMPARE(inclusao.value(QStringLiteral("o")).toString(), QStringLiteral("i"));
    QCOMPARE(inclusao.value(QStringLiteral("k")).toObject(), QJsonObject({{QStringLiteral("id"), 5}}));
    // The default of -1 separates a b that is present with value 0 from one that is absent.
    QCOMPARE(inclusao.value(QStringLiteral("b")).toInteger(-1), 0);
    QCOMPARE(inclusao.value(QStringLiteral("c")).toObject(), objeto(cheia.toUtf8()));

    const QJsonObject alteracao = m.at(1).toObject();
    QCOMPARE(alteracao.value(QStringLiteral("o")).toString(), QStringLiteral("u"));
    // The number is close to 2^53 (9007199254740992), large enough to expose a conversion to int
    // or a rounded text form such as 9.0072e15.
    QCOMPARE(alteracao.value(QStringLiteral("b")).toInteger(), qint64(9007199254740000));
    const QJsonObject c = alteracao.value(QStringLiteral("c")).toObject();
    // QJsonObject returns its keys sorted, so this compares the set of columns and not the order
    // in mudaram. id and obs are in the stored row but not in the list, so they must be missing
    // here.
    QCOMPARE(c.keys(), QStringList({QStringLiteral("valor"), QStringLiteral("vencimento")}));
    QCOMPARE(c.value(QStringLiteral("valor")).toDouble(), 120.5);
    QCOMPARE(c.value(QStringLiteral("vencimento")).toString(), QStringLiteral("2026-04-10"));

    QCOMPARE(m.at(2).toObject().value(QStringLiteral("c")).toObject().keys(), QStringList({QStringLiteral("obs")}));

    const QJsonObject exclusao = m.at(3).toObject();
    QCOMPARE(exclusao.value(QStringLiteral("o")).toString(), QStringLiteral("d"));
    QVERIFY(!exclusao.contains(QStringLiteral("c")));
    QCOMPARE(exclusao.value(QStringLiteral("k")).toObject().value(QStringLiteral("referencia")).toString(),
             QStringLiteral("C-1"));
    QCOMPARE(exclusao.value(QStringLiteral("b")).toInteger(), 42);
}

void TstSyncLotes::nomeAusenteSemNome()
{
    // Without a stored name the field is left out of the batch altogether rather than sent empty,
    // and the rest of the batch is still valid.
    BancoTeste::exec(QStringLiteral("DELETE FROM sync_estado WHERE chave = 'nome'"));
    mudancaDeTamanho(1, 100);
    const QJsonObject o = objeto(SyncLotes::montar(k4MiB).json);
    QVERIFY(!o.contains(QStringLiteral("nome")));
    QCOMPARE(o.value(QStringLiteral("formato")).toInteger(), 1);
}

void TstSyncLotes::envelopeIdaEVolta_data()
{
    QTest::addColumn<QByteArray>("dados");
    // 200000 bytes cycling through 0 to 250, so zero bytes and bytes above 127 are included;
    // treating the data as text or as a C string anywhere on the way would cut or change it.
    QByteArray grande;
    for (int i = 0; i < 200000; ++i)
        grande.append(char(i % 251));
    QTest::newRow("JSON de lote") << QByteArray("{\"formato\":1,\"mudancas\":[]}");
    QTest::newRow("um byte") << QByteArray("x");
    QTest::newRow("binário grande") << grande;
}

void TstSyncLotes::envelopeIdaEVolta()
{
    QFETCH(QByteArray, dados);
    const QByteArray chave = chaveDeTeste(1);
    const QByteArray env = SyncLotes::cifrar(dados, chave);
    QVERIFY(env.startsWith("TRS1"));
    QVERIFY(env.size() > 44);
    // Magia, nonce, etiqueta e o texto no formato compactado do Qt
    QCOMPARE(env.size(), 4 + 24 + 16 + qCompress(dados, 6).size());
    QCOMPARE(SyncLotes::decifrar(env, chave), dados);

    // Same data and same key must still give another envelope, because the nonce in bytes 4 to 27
    // is drawn anew each time. Reusing one with the same key would break the secrecy of this
    // cipher.
    const QByteArray outro = SyncLotes::cifrar(dados, chave);
    QVERIFY(outro != env);
    QVERIFY(outro.mid(4, 24) != env.mid(4, 24));
    QCOMPARE(SyncLotes::decifrar(outro, chave), dados);
}

void TstSyncLotes::envelopeRecusado_data()
{
    QTest::addColumn<QByteArray>("envelope");
    QTest::addColumn<QByteArray>("chave");

    const QByteArray chave = chaveDeTeste(1);
    // Qt Test calls the _data functions before init(), so no database is open here; cifrar and
    // decifrar need only the data and the key.
    const QByteArray bom = SyncLotes::cifrar(QByteArray("{\"formato\":1}"), chave);
    QVERIFY(!bom.isEmpty());
    // Flips one bit at a position. The layout is magic in 0 to 3, nonce in 4 to 27, tag in 28 to
    // 43 and the sealed text from 44 on, so positions 10, 30 and the last byte hit one section
    // each.
    auto trocado = [&](int pos) {
        QByteArray e = bom;
        e[pos] = char(e.at(pos) ^ 0x01);
        return e;
    };
    QByteArray outraMagia = bom;
    // Only the prefix changes, and the magic isn't part of what is sealed: the rest would still
    // open, so the refusal has to come from comparing the prefix.
    outraMagia.replace(0, 4, "TRS2");

    QTest::newRow("outra chave") << bom << chaveDeTeste(2);
    QTest::newRow("outra magia") << outraMagia << chave;
    QTest::newRow("byte trocado no nonce") << trocado(10) << chave;
    QTest::newRow("byte trocado na etiqueta") << trocado(30) << chave;
    QTest::newRow("byte trocado no fim") << trocado(int(bom.size()) - 1) << chave;
    QTest::newRow("cortado") << bom.left(bom.size() - 1) << chave;
    // Exactly magic, nonce and tag, with no sealed text after them: the boundary case of the size
    // check.
    QTest::newRow("44 bytes") << bom.left(44) << chave;
    QTest::newRow("só a magia") << QByteArray("TRS1") << chave;
    QTest::newRow("vazio") << QByteArray() << chave;
    QTest::newRow("chave de 31 bytes") << bom << chave.left(31);
    // The first 32 bytes are the right key. libsodium reads only 32 bytes through the pointer and
    // doesn't know the length, so without a check of the size this envelope would open.
    QTest::newRow("chave de 33 bytes") << bom << (chave + 'x');
    QTest::newRow("sem chave") << bom << QByteArray();
}

void TstSyncLotes::envelopeRecusado()
{
    QFETCH(QByteArray, envelope);
    QFETCH(QByteArray, chave);
    QVERIFY(SyncLotes::decifrar(envelope, chave).isEmpty());
}

// Um envelope selado com a chave certa, de um texto compactado qualquer (feito à mão)
static QByteArray selarAMao(const QByteArray &compactado, const QByteArray &chave)
{
    // A new nonce even in a test helper, stored in the envelope because the opening side needs the
    // same one.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // crypto_secretbox_easy writes the 16-byte tag first and the sealed text after it, so the
    // output needs that much more room than the input.
    QByteArray caixa(compactado.size() + int(crypto_secretbox_MACBYTES), '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(caixa.data()),
                          reinterpret_cast<const unsigned char *>(compactado.constData()), quint64(compactado.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(chave.constData()));
    return QByteArrayLiteral("TRS1") + nonce + caixa;
}

void TstSyncLotes::envelopeQueIncha_data()
{
    QTest::addColumn<QByteArray>("compactado");
    QTest::addColumn<qint64>("limite");
    QTest::addColumn<bool>("acimaDoLimite");
    // O texto de 9 bytes que diz ter 4 GiB: o qUncompress reservaria tudo isso antes de começar
    QByteArray quatroGiB = qCompress(QByteArray("{}"), 6);
    // qCompress puts the original size in the first four bytes, most significant first, and this
    // overwrites it with 4294967295, the largest it can state. The zlib data after it stays
    // intact, so only the stated size is false.
    quatroGiB.replace(0, 4, QByteArray("\xff\xff\xff\xff", 4));
    QTest::newRow("diz 4 GiB") << quatroGiB << SyncLotes::kMaiorTextoDeLote << true;
    // Honesto, mas maior que um lote pode ter (65 MiB de zeros viram menos de 70 KB)
    QTest::newRow("65 MiB de verdade") << qCompress(QByteArray(65 * 1024 * 1024, '\0'), 9) << SyncLotes::kMaiorTextoDeLote
                                       << true;
    // Diz pouco e dá muito: para no que disse
    QByteArray daMais = qCompress(QByteArray(8 * 1024 * 1024, '\0'), 9);
    // The explicit length 4 is needed because the literal begins with zero bytes and would
    // otherwise be taken as empty. The size now reads 16, well under the limit, so the text is
    // refused without being reported as over it.
    daMais.replace(0, 4, QByteArray("\0\0\0\x10", 4));
    QTest::newRow("diz 16 bytes, dá 8 MiB") << daMais << SyncLotes::kMaiorTextoDeLote << false;
    // Um arquivo guardado nunca sobe com mais de 20 MiB: aberto, também não passa disso
    QTest::newRow("arquivo de 20 MiB e 1 byte") << qCompress(QByteArray(20971521, 'a'), 9) << qint64(20971520) << true;
}

void TstSyncLotes::envelopeQueIncha()
{
    QFETCH(QByteArray, compactado);
    QFETCH(qint64, limite);
    QFETCH(bool, acimaDoLimite);
    const QByteArray chave = chaveDeTeste(3);
    const QByteArray envelope = selarAMao(compactado, chave);
    // Starts as the opposite of what is expected, so a decifrar that never wrote the flag would
    // fail in every row.
    bool acima = !acimaDoLimite;
    QVERIFY(SyncLotes::decifrar(envelope, chave, limite, &acima).isEmpty());
    QCOMPARE(acima, acimaDoLimite);
    // O mesmo texto honesto e dentro do limite abre
    const QByteArray dados = QByteArray("{\"formato\":1}").repeated(100);
    // 13 bytes repeated 100 times make 1300, under each limit used. In the rows that left acima as
    // true this also proves that a successful opening sets it back to false.
    QCOMPARE(SyncLotes::decifrar(selarAMao(qCompress(dados, 6), chave), chave, limite, &acima), dados);
    QVERIFY(!acima);
}

// Conferência independente: o PyNaCl e o zlib do Python abrem o lote selado aqui
void TstSyncLotes::pythonAbreOLote()
{
    QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "sem /usr/bin/python3 (o comando dos testes instala)");
    gravarEstado(QStringLiteral("nome"), QStringLiteral("Vendas"));
    mudancaDeTamanho(1, 300);
    const SyncLotes::LoteMontado lote = SyncLotes::montar(k4MiB);
    const QByteArray chave = chaveDeTeste(5);
    const QByteArray env = SyncLotes::cifrar(lote.json, chave);
    QVERIFY(!env.isEmpty());
    // Sealing refuses a short key as well, with an empty result, instead of reading past its end.
    QVERIFY(SyncLotes::cifrar(lote.json, chave.left(31)).isEmpty());

    // Written to a file, and closed before the process starts, so Python reads the complete
    // envelope and not what is still in the buffer.
    const QString arquivo = m_banco->pasta() + QStringLiteral("/lote.trs");
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(env);
    f.close();

    // The slices follow the envelope: env[4:28] is the nonce and env[28:] the tag with the sealed
    // text. After opening, comp[:4] is the size that Qt puts before the zlib stream; zlib itself
    // doesn't know it, so it is cut off and compared separately.
    const QString script = QStringLiteral(
        "import sys, json, zlib, nacl.secret\n"
        "env = open(sys.argv[1], 'rb').read()\n"
        "assert env[:4] == b'TRS1'\n"
        "comp = nacl.secret.SecretBox(bytes.fromhex(sys.argv[2])).decrypt(env[28:], env[4:28])\n"
        "texto = zlib.decompress(comp[4:])\n"
        "assert int.from_bytes(comp[:4], 'big') == len(texto)\n"
        "lote = json.loads(texto)\n"
        "print(lote['formato'], lote['computador'], lote['nome'], lote['lote_id'], len(lote['mudancas']))\n");
    QProcess py;
    // The key goes as hexadecimal because a program argument can't carry arbitrary bytes, a zero
    // byte above all.
    py.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script, arquivo, QString::fromLatin1(chave.toHex())});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    // Format, computer number from init(), name, batch id and number of changes. Matching the id
    // shows that the text Python read is this batch.
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
             QStringLiteral("1 3 Vendas %1 1").arg(lote.id));
}

// E o contrário: um envelope feito pelo Python abre aqui
void TstSyncLotes::pythonFechaEOProgramaAbre()
{
    QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "sem /usr/bin/python3 (o comando dos testes instala)");
    const QByteArray chave = chaveDeTeste(9);
    // The script repeats the size prefix by hand, four bytes with the most significant first,
    // since qUncompress expects it. The output goes through sys.stdout.buffer because the envelope
    // is binary and text output would encode it.
    const QString script = QStringLiteral(
        "import sys, zlib, nacl.secret, nacl.utils\n"
        "dados = b'{\"formato\":1,\"lote_id\":\"py\"}'\n"
        "comp = len(dados).to_bytes(4, 'big') + zlib.compress(dados, 6)\n"
        "nonce = nacl.utils.random(24)\n"
        "caixa = nacl.secret.SecretBox(bytes.fromhex(sys.argv[1])).encrypt(comp, nonce).ciphertext\n"
        "sys.stdout.buffer.write(b'TRS1' + nonce + caixa)\n");
    QProcess py;
    py.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script, QString::fromLatin1(chave.toHex())});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    const QByteArray env = py.readAllStandardOutput();
    QCOMPARE(SyncLotes::decifrar(env, chave), QByteArray("{\"formato\":1,\"lote_id\":\"py\"}"));
    QVERIFY(SyncLotes::decifrar(env, chaveDeTeste(8)).isEmpty());
}

void TstSyncLotes::lerLote_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    // Only the JSON number 1 is accepted as the format. The last rows guard against lenient
    // conversions: the text "1" isn't a number, and 1.5 must not be truncated to 1.
    QTest::newRow("formato 1") << QByteArray("{\"formato\":1,\"computador\":2,\"mudancas\":[]}") << true;
    QTest::newRow("não é JSON") << QByteArray("TRS1 isto não é JSON") << false;
    QTest::newRow("vazio") << QByteArray() << false;
    QTest::newRow("lista") << QByteArray("[{\"formato\":1}]") << false;
    QTest::newRow("sem formato") << QByteArray("{\"mudancas\":[]}") << false;
    QTest::newRow("formato 2") << QByteArray("{\"formato\":2}") << false;
    QTest::newRow("formato 0") << QByteArray("{\"formato\":0}") << false;
    QTest::newRow("formato em texto") << QByteArray("{\"formato\":\"1\"}") << false;
    QTest::newRow("formato 1.5") << QByteArray("{\"formato\":1.5}") << false;
}

void TstSyncLotes::lerLote()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QJsonObject lote;
    // A marker that shows whether erro was written: on success it must stay as it was, and on
    // failure it is replaced by the message while lote remains empty.
    QString erro = QStringLiteral("intocado");
    QCOMPARE(SyncLotes::lerLote(json, &lote, &erro), ok);
    if (ok) {
        QCOMPARE(erro, QStringLiteral("intocado"));
        QCOMPARE(lote.value(QStringLiteral("computador")).toInt(), 2);
    } else {
        QCOMPARE(erro, QStringLiteral("lote em formato desconhecido (atualize o tarvelo)"));
        QVERIFY(lote.isEmpty());
    }
}

void TstSyncLotes::ultimaSeq()
{
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0LL);
    // 2^53 + 1, the first whole number a double can't hold. If the value passed through a double
    // on the way to the database or back, it would return as 9007199254740992.
    SyncLotes::guardarUltimaSeq(9007199254740993LL);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 9007199254740993LL);
    SyncLotes::guardarUltimaSeq(0); // volta, também para baixo
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = 'ultima_seq'")).toString(),
             QStringLiteral("0"));
    // A stored value that isn't a number reads as 0, the same as no value at all.
    gravarEstado(QStringLiteral("ultima_seq"), QStringLiteral("abc"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0LL);
}

void TstSyncLotes::limpar()
{
    // 31 and 29 days stand on either side of the age at which applied batches are dropped, far
    // enough from it that the time the test takes doesn't matter.
    const QString antigo = QDateTime::currentDateTime().addDays(-31).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString recente = QDateTime::currentDateTime().addDays(-29).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    struct Lote
    {
        const char *id;
        int seq;
        QString criado;
    };
    // With the last applied number at 5: 3 is applied and old, so batch and changes go; 5 is
    // applied but recent, so only the contents of colunas go; 9 is still ahead and 0 was never
    // confirmed, so both stay whole despite their age.
    const Lote lotes[] = {{"antigo-passado", 3, antigo},
                          {"recente-passado", 5, recente},
                          {"antigo-a-frente", 9, antigo},
                          {"antigo-sem-seq", 0, antigo}};
    for (const Lote &l : lotes) {
        BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES (?, ?, ?)"),
                         {QString::fromLatin1(l.id), l.seq, l.criado});
        for (int i = 0; i < 2; ++i)
            BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, lote_id) "
                                            "VALUES ('pessoas', '{\"id\":1}', 'u', '{\"id\":1,\"nome\":\"A\"}', 'nome', ?)"),
                             {QString::fromLatin1(l.id)});
    }
    mudancaDeTamanho(50, 100); // não empacotada: fica como está
    // Has to come before limpar, which decides by this number what was already applied. The
    // comparison includes the number itself, as the batch with seq 5 shows.
    SyncLotes::guardarUltimaSeq(5);
    SyncLotes::limpar();

    auto mudancasDe = [](const char *id) {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ?"),
                                  {QString::fromLatin1(id)});
    };
    auto comColunas = [](const char *id) {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ? AND colunas <> ''"),
                                  {QString::fromLatin1(id)});
    };
    auto loteExiste = [](const char *id) {
        return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE lote_id = ?"),
                                  {QString::fromLatin1(id)}) == 1;
    };
    QCOMPARE(mudancasDe("antigo-passado"), 0);
    QVERIFY(!loteExiste("antigo-passado"));
    QCOMPARE(mudancasDe("recente-passado"), 2);
    QCOMPARE(comColunas("recente-passado"), 0);
    QVERIFY(loteExiste("recente-passado"));
    // Emptying colunas must leave the rest of the row: the operation and the names of the changed
    // columns are still there after the cleanup.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = 'recente-passado' AND "
                                               "mudaram = 'nome' AND operacao = 'u'")),
             2);
    QCOMPARE(comColunas("antigo-a-frente"), 2);
    QVERIFY(loteExiste("antigo-a-frente"));
    QCOMPARE(comColunas("antigo-sem-seq"), 2);
    QVERIFY(loteExiste("antigo-sem-seq"));
    QCOMPARE(naoEmpacotadas(), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = '' AND colunas <> ''")), 1);
}

void TstSyncLotes::limparSemSeqAplicadaNaoMexe()
{
    // Old enough to be dropped by age alone. Since no number was ever applied, the last one reads
    // as 0 and the batch with seq 4 is ahead of it, so nothing may be touched.
    const QString antigo = QDateTime::currentDateTime().addDays(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES ('l', 4, ?)"), {antigo});
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_mudancas (tabela, chave, operacao, colunas, mudaram, lote_id) VALUES "
                                    "('pessoas', '{\"id\":1}', 'i', '{\"id\":1}', '*', 'l')"));
    SyncLotes::limpar();
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE colunas = '{\"id\":1}'")), 1);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados")), 1);
}

// Ainda sem o ciclo: nada de falha anotada, nada pulado
// Sem registro de falha: nada a mostrar, e pular é só andar o número aplicado
void TstSyncLotes::operacoesDaFalhaSemRegistro()
{
    // Both start with values that loteComFalha would have to overwrite; with no failure recorded
    // it returns 0 and leaves them alone.
    int vezes = -1;
    QString erro = QStringLiteral("intocado");
    QCOMPARE(SyncLotes::loteComFalha(&vezes, &erro), 0LL);
    QCOMPARE(vezes, -1);
    QCOMPARE(erro, QStringLiteral("intocado"));
    QVERIFY(!SyncLotes::pularLote(0));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0LL);
    // Skipping moves the applied number forward only: 0 is refused at the start, 5 is accepted and
    // stored, and the second 5 is refused because the number is already there.
    QVERIFY(SyncLotes::pularLote(5));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 5LL);
    QVERIFY(!SyncLotes::pularLote(5));
    QVERIFY(SyncLotes::tirarSubstituicoes().isEmpty());
}

// Generates main(), which creates the Qt application and runs the private slots. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp, and the code moc
// generates for it must see that definition.
QTEST_MAIN(TstSyncLotes)
#include "tst_synclotes.moc"
