/*
 * Runs received sync batches against a local test database and compares three results: the rows
 * left, the warnings for the user and the changes queued for other computers. Most cases insert
 * rows without capture, write a local change by hand in a chosen state (pending, sent or confirmed
 * at some seq), build a batch with LoteRecebido and pass it to SyncLotes::aplicar. The warnings
 * pile up until SyncLotes::tirarSubstituicoes takes them, so each case starts with an emptied
 * list. One case moves real batches between two databases, and the last ones check the label texts
 * used inside the warnings.
 */
#include "BancoTeste.h"
#include "LoteRecebido.h"

#include "banco/DbLocal.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRotulos.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Local seqs in the cases are read against this number: 80 has its place before the received
// batch, so the received value wins, while 150 comes after it, so the local value stays.
constexpr qint64 kSeq = 100; // o seq do lote recebido em todos os casos
const QString kOrigem = QStringLiteral("computador \"Sala\"");

// An upsert, because init, semCaptura and preparar write the same keys repeatedly; a plain INSERT
// would collide on chave the second time.
void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

// Grava como se fosse de antes (sem captura)
bool semCaptura(const QString &sql, const QVariantList &valores = {})
{
    // With captura at "0" the statement should leave no row in sync_mudancas, so a test row counts
    // as already confirmed unless mudancaLocal adds a change for it.
    gravarEstado(QStringLiteral("captura"), QStringLiteral("0"));
    const bool ok = BancoTeste::exec(sql, valores);
    // Turned back on even when the statement failed, and set to "1" whatever it was before. The
    // result is kept in ok first, so the caller still sees the failure.
    gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
    return ok;
}

// An invalid QVariant becomes "<sem linha>", so a deleted row can be told from a row whose column
// is empty. The matriz cases that delete the person expect exactly this text.
QString valor(const QString &sql, const QVariantList &valores = {})
{
    const QVariant v = BancoTeste::valor(sql, valores);
    return v.isValid() ? v.toString() : QStringLiteral("<sem linha>");
}

// Gives local time as text, not UTC; with 600 it returns the moment ten minutes ago. The age cases
// in matriz depend on it.
QString agoraMenos(int segundos)
{
    return QDateTime::currentDateTime().addSecs(-segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// QTest calls init and cleanup around each test function and around each data row, so no row sees
// what another one wrote. A slot whose name ends in _data feeds the slot with the same name
// without that ending.
class TstConflitos : public QObject
{
    Q_OBJECT

private slots:
    // The new database gets computer number 3, which differs from the senders used in the batches
    // (2 and 5), so those batches count as coming from elsewhere.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        // A failed check in init makes QTest skip the test body, so nothing runs on a database
        // that didn't open.
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        gravarEstado(QStringLiteral("computador"), QStringLiteral("3"));
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        // Throws away warnings that an earlier case may have left unread; without this they would
        // show up in the exact list comparisons of the next case.
        SyncLotes::tirarSubstituicoes();
    }
    // Drops the database before the next init builds another. It also works after
    // anaNosDoisComputadores, which has already reset the pointer.
    void cleanup() { m_banco.reset(); }

    void matriz_data();
    void matriz();
    void avisosNaOrdemEPublicadosUmaVez();
    void choquesDeValorUnico_data();
    void choquesDeValorUnico();
    void loginTrocadoVaiParaOsOutros();
    void semValorLivreAteMil();
    void anaNosDoisComputadores();
    void alteracaoComValorUnicoJaUsado_data();
    void alteracaoComValorUnicoJaUsado();
    void rotulos_data();
    void rotulos();
    void rotuloDoRegistro();

private:
    // Owns the database of the current case; it is empty between cleanup and the next init, and
    // while anaNosDoisComputadores works with its own two.
    std::unique_ptr<BancoTeste> m_banco;
};

// Linha 10 daqui ("Ana", "a@x") com uma mudança local em algum estado, e uma mudança recebida num lote de seq 100
void TstConflitos::matriz_data()
{
    // The values of each row are streamed in the order of these columns and must have the same
    // types, which is why the seqs are written as 0LL and not 0.
    QTest::addColumn<QString>("operacaoLocal");
    QTest::addColumn<QString>("mudaramLocal");
    QTest::addColumn<QString>("lote");  // "": não empacotada
    // Means something only together with lote: "L" with 0 is a batch sent and not answered, "L"
    // with 80 is a batch confirmed at seq 80.
    QTest::addColumn<qint64>("seqLocal"); // 0: enviada sem resposta
    QTest::addColumn<int>("idadeLocal"); // segundos
    QTest::addColumn<QString>("recebida"); // "u"/"i"/"d" e o objeto de colunas
    // The last seq the sender had applied when it made the change. A base of 50 hasn't seen a
    // local change confirmed at 80, a base of 90 has, and -1 stands for an unknown base.
    QTest::addColumn<qint64>("base");
    QTest::addColumn<QString>("nome");  // "<sem linha>" quando apagada
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("avisos");

    // Expected when the local value wins over a different received one. The texts are compared
    // whole, so a change of wording or punctuation in the warnings must be made here too.
    const QString mantido = QStringLiteral("Pessoa \"Ana\" \u2014 e-mail: ficou o seu \"a@x\"; o \"b@y\" posto no computador "
                                           "\"Sala\" foi descartado (as duas alterações foram feitas sem uma ver a outra).");
    // Expected when the received value wins over a local one that the sender hadn't seen.
    const QString trocado = QStringLiteral("Pessoa \"Ana\" \u2014 e-mail: o seu \"a@x\" foi trocado por \"b@y\" (alterado "
                                           "também no computador \"Sala\", que sincronizou depois).");
    // Expected when a received deletion takes away local edits. It names no column, because the
    // whole row is gone.
    const QString perdidas = QStringLiteral("Pessoa \"Ana\": foi apagado no computador \"Sala\"; as alterações feitas aqui "
                                            "nele se perderam (apagar vale mais que alterar).");
    const QString semLinha = QStringLiteral("<sem linha>");
    const QString u = QStringLiteral("u"), i = QStringLiteral("i"), d = QStringLiteral("d");
    const QString email = QStringLiteral("email"), tudo = QStringLiteral("*");
    // The leading letter is the operation and the rest is the JSON of the columns; matriz splits
    // them apart.
    const QString soEmail = QStringLiteral(R"(u{"email":"b@y"})");

    // Colunas diferentes: as duas mudanças ficam
    QTest::newRow("outra coluna, pendente") << u << email << QString() << 0LL << 0 << QStringLiteral(R"(u{"nome":"Bia"})")
                                            << 50LL << "Bia" << "a@x" << QStringList{};
    // Mesma coluna, mudança daqui ainda sem lugar antes do lote: fica a daqui
    QTest::newRow("mesma coluna, não empacotada") << u << email << QString() << 0LL << 0 << soEmail << 50LL << "Ana"
                                                  << "a@x" << QStringList{mantido};
    // Without a seq it isn't known where the sent batch will land, so the change counts as coming
    // after the received one, just like a pending change.
    QTest::newRow("mesma coluna, enviada sem seq") << u << email << "L" << 0LL << 0 << soEmail << 50LL << "Ana" << "a@x"
                                                   << QStringList{mantido};
    // Confirmed at 150, after the received 100. The local value is the final one in server order,
    // so it stays although the batch is applied here later.
    QTest::newRow("mesma coluna, confirmada depois") << u << email << "L" << 150LL << 0 << soEmail << 50LL << "Ana" << "a@x"
                                                     << QStringList{mantido};
    // Both sides wrote "a@x", so there is nothing to report; the nome that came along is still
    // applied.
    QTest::newRow("mesma coluna e mesmo valor") << u << email << QString() << 0LL << 0
                                                << QStringLiteral(R"(u{"email":"a@x","nome":"Bia"})") << 50LL << "Bia"
                                                << "a@x" << QStringList{};
    // Confirmada antes do lote: vale a recebida; avisa só quando quem mandou não tinha visto a daqui
    QTest::newRow("confirmada antes, não vista") << u << email << "L" << 80LL << 0 << soEmail << 50LL << "Ana" << "b@y"
                                                 << QStringList{trocado};
    // The base of 90 covers the local change at 80: the sender replaced a value it knew, so the
    // swap is silent.
    QTest::newRow("confirmada antes e vista") << u << email << "L" << 80LL << 0 << soEmail << 90LL << "Ana" << "b@y"
                                              << QStringList{};
    // Base and local seq are both 80. The comparison includes equality: a change at the base
    // itself counts as seen.
    QTest::newRow("confirmada antes no seq da base") << u << email << "L" << 80LL << 0 << soEmail << 80LL << "Ana" << "b@y"
                                                     << QStringList{};
    // With no base, the age of the local change decides: ten minutes old is recent enough to warn
    // about.
    QTest::newRow("sem base, daqui recente") << u << email << "L" << 80LL << 600 << soEmail << -1LL << "Ana" << "b@y"
                                             << QStringList{trocado};
    // Same case with a change one hour old: the value is still replaced, but without a warning.
    // The limit lies somewhere between 600 and 3600 seconds.
    QTest::newRow("sem base, daqui antiga") << u << email << "L" << 80LL << 3600 << soEmail << -1LL << "Ana" << "b@y"
                                            << QStringList{};
    // The changed columns are a comma-separated list and must be compared as whole names. A plain
    // text search would find "email" inside "emailx" and wrongly keep "a@x".
    QTest::newRow("coluna de nome parecido não conta") << u << QStringLiteral("nome_x,emailx") << QString() << 0LL << 0 << soEmail << 50LL
                                       << "Ana" << "b@y" << QStringList{};
    // Linha criada aqui e ainda sem lugar antes do lote: a alteração recebida é ignorada inteira
    QTest::newRow("criada aqui, pendente") << i << tudo << QString() << 0LL << 0
                                           << QStringLiteral(R"(u{"nome":"Bia","email":"b@y"})") << 50LL << "Ana" << "a@x"
                                           << QStringList{};
    // Once confirmed at 80 the created row loses its protection and takes both received columns.
    // No warning is expected, although base 50 hadn't seen the creation.
    QTest::newRow("criada aqui, confirmada antes") << i << tudo << "L" << 80LL << 0
                                                   << QStringLiteral(R"(u{"nome":"Bia","email":"b@y"})") << 50LL << "Bia"
                                                   << "b@y" << QStringList{};
    // Inclusão de uma chave que já existe: alteração com as mesmas regras
    QTest::newRow("inclusão de chave existente") << u << email << QString() << 0LL << 0
                                                 << QStringLiteral(R"(i{"id":10,"nome":"Bia","email":"b@y"})") << 50LL
                                                 << "Bia" << "a@x" << QStringList{mantido};
    // Apagar vale mais que alterar
    QTest::newRow("apagada com alteração pendente") << u << email << QString() << 0LL << 0 << d << 50LL << semLinha
                                                    << semLinha << QStringList{perdidas};
    // An unanswered batch counts as not seen by whoever deleted the row, so the loss is reported.
    QTest::newRow("apagada com alteração sem seq") << u << email << "L" << 0LL << 0 << d << 50LL << semLinha << semLinha
                                                   << QStringList{perdidas};
    // Even a local edit placed after the deletion, 150 against 100, doesn't bring the row back.
    // This is where deletion differs from a column conflict, in which 150 would win.
    QTest::newRow("apagada, alteração confirmada depois") << u << email << "L" << 150LL << 0 << d << 50LL << semLinha
                                                          << semLinha << QStringList{perdidas};
    // The edit at 80 comes before the deletion but after base 50, so whoever deleted the row
    // didn't know about it and the user is told.
    QTest::newRow("apagada, alteração antes e não vista") << u << email << "L" << 80LL << 0 << d << 50LL << semLinha
                                                          << semLinha << QStringList{perdidas};
    // With base 90 the edit at 80 was known when the row was deleted, so nothing unexpected was
    // lost.
    QTest::newRow("apagada, alteração antes e vista") << u << email << "L" << 80LL << 0 << d << 90LL << semLinha << semLinha
                                                      << QStringList{};
    // No warning here although the local edit is brand new (age 0). The recent-change rule seen in
    // the column cases without a base doesn't extend to deletions.
    QTest::newRow("apagada sem base, alteração antes") << u << email << "L" << 80LL << 0 << d << -1LL << semLinha << semLinha
                                                       << QStringList{};
    // A pending creation with no later edit goes away silently; the warning is kept for edits made
    // to the row.
    QTest::newRow("apagada, só a inclusão daqui") << i << tudo << QString() << 0LL << 0 << d << 50LL << semLinha << semLinha
                                                  << QStringList{};
}

// Each row goes through the same path: person 10 is created, one local change is recorded, one
// received change is applied, and then the row, the warnings and the stored seq are checked.
void TstConflitos::matriz()
{
    QFETCH(QString, operacaoLocal);
    QFETCH(QString, mudaramLocal);
    QFETCH(QString, lote);
    QFETCH(qint64, seqLocal);
    QFETCH(int, idadeLocal);
    QFETCH(QString, recebida);
    QFETCH(qint64, base);
    QFETCH(QString, nome);
    QFETCH(QString, email);
    QFETCH(QStringList, avisos);

    // Inserted without capture so that the change recorded next is the only one this row has. A
    // captured insert would count as a pending creation and alter every result.
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO pessoas (id, nome, email) VALUES (10, 'Ana', 'a@x')")));
    // Written directly instead of through a real UPDATE, because only this way can the batch, the
    // seq and the time be chosen for each case.
    LoteRecebido::mudancaLocal(QStringLiteral("pessoas"), 10, operacaoLocal, mudaramLocal, lote, seqLocal, 0,
                               agoraMenos(idadeLocal));

    // Sent by computer 2 under the name "Sala"; the warnings show the name when there is one and
    // the number otherwise.
    LoteRecebido lote2(2, QStringLiteral("Sala"));
    const QString op = recebida.left(1);
    // Empty for "d", which carries no columns.
    const QString c = recebida.mid(1);
    if (op == QLatin1String("d"))
        lote2.exclusao(QStringLiteral("pessoas"), 10, base);
    else if (op == QLatin1String("i"))
        lote2.inclusao(QStringLiteral("pessoas"), c, base);
    else
        lote2.alteracao(QStringLiteral("pessoas"), 10, c, base);
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote2.json(), kSeq, &erro), qPrintable(erro));

    QCOMPARE(valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 10")), nome);
    QCOMPARE(valor(QStringLiteral("SELECT email FROM pessoas WHERE id = 10")), email);
    // Taking the list also empties it, so it can be compared only once per batch.
    QCOMPARE(SyncLotes::tirarSubstituicoes(), avisos);
    // The seq advances even when the received change was dropped in full; otherwise the same batch
    // would be asked for again.
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), kSeq);
}

// Packs five kinds of warning into one batch to fix their order, which isn't the order of the
// changes in the batch, and then checks that reading them empties the list.
void TstConflitos::avisosNaOrdemEPublicadosUmaVez()
{
    // The document number is stored with punctuation here and comes as bare digits in the batch;
    // the duplicate warning is expected all the same, so the comparison must ignore punctuation.
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO pessoas (id, nome, email, cpf_cnpj) VALUES "
                                      "(10, 'Ana', 'a@x', '123.456.789-09')")));
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO imoveis (id, identificacao) VALUES (11, 'Sala 1')")));
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO contratos (id, id_imovel) VALUES (12, 11), (13, 11)")));
    // The third record tied to imóvel 11: contracts 12 and 13 plus this entry make the 3 in the
    // deletion warning. The zeros leave it without a person or a contract.
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_imovel, id_pessoa, id_contrato) VALUES (14, '2026-01', 11, 0, 0)")));
    // e-mail mudado aqui e não enviado; nome confirmado no seq 80, que quem mandou (base 50) não viu
    LoteRecebido::mudancaLocal(QStringLiteral("pessoas"), 10, QStringLiteral("u"), QStringLiteral("email"));
    LoteRecebido::mudancaLocal(QStringLiteral("pessoas"), 10, QStringLiteral("u"), QStringLiteral("nome"), QStringLiteral("L"),
                               80);

    LoteRecebido lote(2, QStringLiteral("Sala"));
    // The new contract points to imóvel 99, which doesn't exist here, and the last change deletes
    // imóvel 11, which still has records tied to it. Each must give its own warning without
    // stopping the batch.
    lote.inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000001,"nome":"Ana Souza","cpf_cnpj":"12345678909"})"),
                  50)
        .inclusao(QStringLiteral("contratos"), QStringLiteral(R"({"id":20000002,"id_imovel":99})"), 50)
        .alteracao(QStringLiteral("pessoas"), 10, QStringLiteral(R"({"nome":"Ana Lima","email":"b@y"})"), 50)
        .exclusao(QStringLiteral("imoveis"), 11, 50);
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote.json(), kSeq, &erro), qPrintable(erro));
    // One row, two outcomes: nome was confirmed at 80, before the batch, and gives way, while
    // email is pending and stays.
    QCOMPARE(valor(QStringLiteral("SELECT nome || '|' || email FROM pessoas WHERE id = 10")), QStringLiteral("Ana Lima|a@x"));

    // The column conflicts come first, then the duplicate, then the broken links. The duplicate
    // already says "Ana Lima", so it is looked for after the whole batch is applied, while "Sala
    // 1" has to be read before its row is deleted.
    const QStringList esperados{
        QStringLiteral("Pessoa \"Ana\" \u2014 e-mail: ficou o seu \"a@x\"; o \"b@y\" posto no computador \"Sala\" foi "
                       "descartado (as duas alterações foram feitas sem uma ver a outra)."),
        QStringLiteral("Pessoa \"Ana\" \u2014 nome: o seu \"Ana\" foi trocado por \"Ana Lima\" (alterado também no "
                       "computador \"Sala\", que sincronizou depois)."),
        QStringLiteral("Possível cadastro duplicado: \"Ana Souza\" (veio do computador \"Sala\") e \"Ana Lima\" têm o mesmo "
                       "CPF/CNPJ 12345678909. Se for a mesma pessoa, confira em Pessoas."),
        QStringLiteral("Imóvel \"Sala 1\" foi apagado no computador \"Sala\", mas aqui há 3 registro(s) ligados a ele "
                       "(contratos, lançamentos...). Confira esses registros."),
        QStringLiteral("Contrato que veio do computador \"Sala\" está ligado a um(a) imóvel que foi apagado(a) aqui. "
                       "Confira."),
    };
    QCOMPARE(SyncLotes::tirarSubstituicoes(), esperados);
    // The second read must be empty, or the user would see the same warnings again.
    QVERIFY(SyncLotes::tirarSubstituicoes().isEmpty());

    // Os avisos de dois lotes se juntam, na ordem dos lotes
    LoteRecebido outro(5);
    // The local email is still pending after the first batch, so this value is dropped too and
    // produces a warning. This sender has no name, so the text says "computador 5".
    outro.alteracao(QStringLiteral("pessoas"), 10, QStringLiteral(R"({"email":"c@z"})"), 50);
    QVERIFY(SyncLotes::aplicar(outro.json(), kSeq + 1));
    LoteRecebido terceiro(5);
    terceiro.alteracao(QStringLiteral("pessoas"), 10, QStringLiteral(R"({"email":"d@z"})"), 50);
    QVERIFY(SyncLotes::aplicar(terceiro.json(), kSeq + 2));
    const QStringList dois = SyncLotes::tirarSubstituicoes();
    // Nothing was read between the two batches: the second one must add to the list, not replace
    // it.
    QCOMPARE(dois.size(), 2);
    QVERIFY2(dois.at(0).contains(QLatin1String("\"c@z\" posto no computador 5")), qPrintable(dois.at(0)));
    QVERIFY2(dois.at(1).contains(QLatin1String("\"d@z\" posto no computador 5")), qPrintable(dois.at(1)));
}

// Covers a received inclusion whose unique value already belongs to row 10. The state of the local
// row decides who gives way, and the table decides whether the loser gets a new value or is
// discarded.
void TstConflitos::choquesDeValorUnico_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("daqui");     // INSERT da linha 10 daqui
    QTest::addColumn<QString>("mudancaDaqui"); // "": a linha daqui já está confirmada; "*": criada aqui e pendente
    QTest::addColumn<QString>("recebida");  // colunas da inclusão recebida (id 20000001)
    QTest::addColumn<QString>("consulta");  // o que fica
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QStringList>("avisos");

    const QString usuarioDaqui = QStringLiteral("INSERT INTO usuarios (id, login, nome) VALUES (10, 'ana', 'Ana Daqui')");
    // The login differs from the local one only in case, so these rows also check that "ANA" and
    // "ana" count as the same login.
    const QString usuarioDeLa = QStringLiteral(R"({"id":20000001,"login":"ANA","nome":"Ana de Lá"})");
    // Joins both rows in one text so that a single comparison covers them. The inner query sorts
    // them, and the id filter leaves out other users.
    const QString usuarios = QStringLiteral("SELECT group_concat(id || '=' || login, ';') FROM (SELECT id, login FROM "
                                            "usuarios WHERE id IN (10, 20000001) ORDER BY id)");
    // The pending local row hasn't reached anyone else, so it is the one renamed. The suffix goes
    // on the received spelling: 'ana' becomes "ANA (2)".
    QTest::newRow("login: o daqui pendente cede")
        << "usuarios" << usuarioDaqui << "*" << usuarioDeLa << usuarios << "10=ANA (2);20000001=ANA"
        << QStringList{QStringLiteral("Usuário \"Ana Daqui\" \u2014 login: \"ANA\" também foi usado no computador 2, que "
                                      "sincronizou antes. Aqui passou a \"ANA (2)\" (vale para todos os computadores); "
                                      "troque, se precisar.")};
    // A pending edit of the login alone gives way just like a pending creation.
    QTest::newRow("login mudado aqui e pendente cede")
        << "usuarios" << usuarioDaqui << "login" << usuarioDeLa << usuarios << "10=ANA (2);20000001=ANA"
        << QStringList{QStringLiteral("Usuário \"Ana Daqui\" \u2014 login: \"ANA\" também foi usado no computador 2, que "
                                      "sincronizou antes. Aqui passou a \"ANA (2)\" (vale para todos os computadores); "
                                      "troque, se precisar.")};
    // The local login already has its place before the batch, so the received user takes the
    // suffix and the local one keeps its own spelling, 'ana'.
    QTest::newRow("login: o daqui confirmado fica")
        << "usuarios" << usuarioDaqui << QString() << usuarioDeLa << usuarios << "10=ana;20000001=ANA (2)"
        << QStringList{QStringLiteral("Usuário \u2014 login: o computador 2 também usou \"ANA\"; o de lá ficou \"ANA (2)\".")};

    // An item code isn't given a suffix: two items with the same code are taken as the same
    // record, and only one remains.
    const QString itemDaqui = QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome) VALUES (10, 'TAXA', 'Taxa daqui')");
    const QString itemDeLa =
        QStringLiteral(R"({"id":20000001,"codigo":"TAXA","nome":"Taxa de lá"})");
    // Has no id filter, unlike the users query, because the test empties this table before it
    // inserts its own rows.
    const QString itens = QStringLiteral("SELECT group_concat(id || '=' || nome, ';') FROM (SELECT id, nome FROM "
                                         "itens_cobranca ORDER BY id)");
    QTest::newRow("duplicado: o daqui pendente sai")
        << "itens_cobranca" << itemDaqui << "*" << itemDeLa << itens << "20000001=Taxa de lá"
        << QStringList{QStringLiteral("Item de cobrança \"Taxa daqui\": foi criado também no computador 2, que sincronizou "
                                      "antes. Ficou o de lá e o daqui foi descartado: confira se faltou alguma informação.")};
    // The confirmed local item wins and the received one is left out, with a warning that says
    // which of the two stayed.
    QTest::newRow("duplicado: o daqui confirmado fica")
        << "itens_cobranca" << itemDaqui << QString() << itemDeLa << itens << "10=Taxa daqui"
        << QStringList{QStringLiteral("Item de cobrança \"Taxa daqui\": o computador 2 criou o mesmo registro sem ver o "
                                      "daqui. Ficou o daqui e o de lá foi descartado.")};
    // Valor vazio nunca é comparado com os daqui; a recusa não passa calada
    QTest::newRow("código vazio nos dois")
        << "itens_cobranca"
        << QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome) VALUES (10, '', 'Taxa daqui')")
        << "*"
        << QStringLiteral(R"({"id":20000001,"codigo":"","nome":"Taxa de lá"})")
        << itens << "10=Taxa daqui"
        << QStringList{QStringLiteral("Item de cobrança \"Taxa de lá\": a inclusão feita no computador 2 (codigo) NÃO foi "
                                      "aplicada aqui, porque o valor já é usado em outro registro deste computador. Confira e "
                                      "corrija nos dois computadores.")};
}

void TstConflitos::choquesDeValorUnico()
{
    QFETCH(QString, tabela);
    QFETCH(QString, daqui);
    QFETCH(QString, mudancaDaqui);
    QFETCH(QString, recebida);
    QFETCH(QString, consulta);
    QFETCH(QString, resultado);
    QFETCH(QStringList, avisos);

    // Os itens de cobrança de fábrica ocupam os ids 1 a 12
    QVERIFY(semCaptura(QStringLiteral("DELETE FROM itens_cobranca")));
    QVERIFY(semCaptura(daqui));
    // An empty text records no change, which leaves row 10 as confirmed. "*" becomes a creation
    // ("i"), and a column name such as "login" becomes an edit ("u") of that column.
    if (!mudancaDaqui.isEmpty())
        LoteRecebido::mudancaLocal(tabela, 10, mudancaDaqui == QLatin1String("*") ? QStringLiteral("i") : QStringLiteral("u"),
                                   mudancaDaqui);
    // O que vem depois no mesmo lote entra normalmente
    LoteRecebido lote;
    // The person comes after the clash on purpose: if a refused inclusion aborted the batch,
    // "Depois" would be missing at the end.
    lote.inclusao(tabela, recebida).inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000009,"nome":"Depois"})"));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote.json(), kSeq, &erro), qPrintable(erro));
    QCOMPARE(valor(consulta), resultado);
    QCOMPARE(SyncLotes::tirarSubstituicoes(), avisos);
    QCOMPARE(valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 20000009")), QStringLiteral("Depois"));
}

void TstConflitos::loginTrocadoVaiParaOsOutros()
{
    // O login daqui que cede é gravado como mudança deste computador, para os outros receberem
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO usuarios (id, login, nome) VALUES (10, 'ana', 'Ana Daqui')")));
    // A pending creation, so that the local user is the one who has to give up the login.
    LoteRecebido::mudancaLocal(QStringLiteral("usuarios"), 10, QStringLiteral("i"), QStringLiteral("*"));
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("usuarios"), QStringLiteral(R"({"id":20000001,"login":"ana","nome":"Ana de Lá"})"));
    QVERIFY(SyncLotes::aplicar(lote.json(), kSeq));
    // The rename must be recorded as an edit of login only, even though it happens while a
    // received batch is being applied. Without this row the other computers would never learn of
    // "ana (2)". The key is matched as exact JSON text, with no spaces.
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'usuarios' AND "
                                               "operacao = 'u' AND chave = '{\"id\":10}' AND mudaram = 'login' AND "
                                               "json_extract(colunas, '$.login') = 'ana (2)'")),
             1);
    // O usuário recebido não vira mudança daqui
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE chave = '{\"id\":20000001}'")), 0);
}

// Takes every numbered form of a login, so that the search for a free value has to use its last
// resort.
void TstConflitos::semValorLivreAteMil()
{
    // The recursion yields i from 2 to 999, so ids 102 to 1099 hold "ana (2)" to "ana (999)". With
    // 'ana' itself on row 10, no numbered name below 1000 is left.
    QVERIFY(semCaptura(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO usuarios (id, login) SELECT 100 + i, 'ana (' || i || ')' FROM n")));
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO usuarios (id, login) VALUES (10, 'ana')")));
    LoteRecebido lote;
    lote.inclusao(QStringLiteral("usuarios"), QStringLiteral(R"({"id":20000001,"login":"ana"})"));
    QVERIFY(SyncLotes::aplicar(lote.json(), kSeq));
    const QString login = valor(QStringLiteral("SELECT login FROM usuarios WHERE id = 20000001"));
    // The last resort is a suffix of eight hexadecimal digits. Only its shape is checked, not its
    // value.
    QVERIFY2(QRegularExpression(QStringLiteral("^ana \\([0-9a-f]{8}\\)$")).match(login).hasMatch(), qPrintable(login));
}

// Os computadores 1 e 2 criam cada um o usuário "ana"; o lote do 2 chega antes ao servidor (seq 10), o do 1
// depois (seq 11). Os dois terminam com o mesmo "ana" e o mesmo "ana (2)".
void TstConflitos::anaNosDoisComputadores()
{
    // Closes the database made by init before the two of this test are created.
    m_banco.reset();
    BancoTeste um, dois;
    // DbLocal holds one open database at a time, and the helpers and SyncLotes work on whichever
    // it is. Switching computers therefore means closing, pointing to the other folder and
    // reopening, in that order.
    auto usar = [](BancoTeste &b) {
        DbLocal::fechar();
        DbLocal::usarPastaDeDados(b.pasta());
        return b.reabrir();
    };
    // The insert runs with capture on, unlike in the other tests, because montar needs real
    // recorded changes to pack. The two ids differ, so both users can exist in the same table.
    auto preparar = [](const QString &numero, qint64 id, const QString &nome) {
        gravarEstado(QStringLiteral("computador"), numero);
        gravarEstado(QStringLiteral("captura"), QStringLiteral("1"));
        return BancoTeste::exec(QStringLiteral("INSERT INTO usuarios (id, login, nome) VALUES (?, 'ana', ?)"), {id, nome});
    };
    auto usuarios = [] {
        return valor(QStringLiteral("SELECT group_concat(id || '=' || login, ';') FROM (SELECT * FROM usuarios WHERE "
                                    "id IN (10000001, 20000001) ORDER BY id)"));
    };

    QVERIFY(usar(um));
    QVERIFY(preparar(QStringLiteral("1"), 10000001, QStringLiteral("Ana Um")));
    QVERIFY(usar(dois));
    QVERIFY(preparar(QStringLiteral("2"), 20000001, QStringLiteral("Ana Dois")));
    const SyncLotes::LoteMontado loteDois = SyncLotes::montar(4194304);
    // Gives the batch its place, seq 10. Without it the "ana" of computer 2 would still count as
    // pending and would give way when seq 11 arrives.
    SyncLotes::confirmarEnvio(loteDois.id, 10);
    QVERIFY(SyncLotes::aplicar(loteDois.json, 10)); // o próprio lote: só o seq

    // No 1: o usuário daqui ainda não foi enviado, então ele cede o login (e a troca vai no lote dele)
    QVERIFY(usar(um));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(loteDois.json, 10, &erro), qPrintable(erro));
    // Ids and logins must match exactly what computer 2 shows at the end; this is the agreement
    // the test is about.
    QCOMPARE(usuarios(), QStringLiteral("10000001=ana (2);20000001=ana"));
    QCOMPARE(SyncLotes::tirarSubstituicoes(),
             QStringList{QStringLiteral("Usuário \"Ana Um\" \u2014 login: \"ana\" também foi usado no computador 2, que "
                                        "sincronizou antes. Aqui passou a \"ana (2)\" (vale para todos os computadores); "
                                        "troque, se precisar.")});
    // Packed only after seq 10 was applied, so the batch carries the rename made by that step.
    const SyncLotes::LoteMontado loteUm = SyncLotes::montar(4194304);
    QCOMPARE(loteUm.quantidade, 2); // a inclusão com "ana" e a troca para "ana (2)"
    // The inclusion and the rename get the same seq, 11, and computer 2 applies them in order.
    SyncLotes::confirmarEnvio(loteUm.id, 11);

    // No 2: o daqui já tem lugar antes do seq 11, então o recebido ganha "ana (2)"; a troca que vem depois
    // grava o mesmo valor
    QVERIFY(usar(dois));
    QVERIFY2(SyncLotes::aplicar(loteUm.json, 11, &erro), qPrintable(erro));
    // The received "ana" clashes with the confirmed local one and enters as "ana (2)". The edit in
    // the same batch then writes that same value, so the clash is reported once.
    QCOMPARE(usuarios(), QStringLiteral("10000001=ana (2);20000001=ana"));
    QCOMPARE(SyncLotes::tirarSubstituicoes(),
             QStringList{QStringLiteral("Usuário \u2014 login: o computador 1 também usou \"ana\"; o de lá ficou \"ana (2)\".")});
    // Nada do que o 2 recebeu volta como mudança dele
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM sync_mudancas WHERE lote_id = ''")), 0);
}

// Here the clash comes from an edit of an existing row: row 11 is asked to take the unique value
// that row 10 holds.
void TstConflitos::alteracaoComValorUnicoJaUsado_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("daqui"); // linhas 10 (a que tem o valor) e 11 (a que a alteração recebida muda)
    QTest::addColumn<QString>("mudancaDaqui");
    QTest::addColumn<QString>("alteracao"); // colunas da alteração da linha 11
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QStringList>("avisos");

    const QString usuarios = QStringLiteral("INSERT INTO usuarios (id, login, nome) VALUES (10, 'ana', 'Ana'), (11, 'bia', 'Bia')");
    const QString logins = QStringLiteral("SELECT group_concat(id || '=' || login || '/' || nome, ';') FROM (SELECT * FROM "
                                          "usuarios WHERE id IN (10, 11) ORDER BY id)");
    // The confirmed login on row 10 stays and row 11 keeps 'bia'. The edit isn't given a suffix
    // here; the warning says the value will get " (2)" on the other computer.
    QTest::newRow("login confirmado aqui: recusada")
        << "usuarios" << usuarios << QString() << QStringLiteral(R"({"login":"ana"})") << logins << "10=ana/Ana;11=bia/Bia"
        << QStringList{QStringLiteral("Usuário \"Bia\" \u2014 login: o computador 2 também usou um valor que já é usado "
                                      "aqui; lá ele vai ganhar \" (2)\".")};
    // When the edit brings other columns as well, none of them is applied: nome stays 'Bia' too,
    // and the warning lists both columns so that the user can correct them by hand.
    QTest::newRow("login e nome: recusada inteira")
        << "usuarios" << usuarios << QString() << QStringLiteral(R"({"login":"ana","nome":"Bia Nova"})") << logins
        << "10=ana/Ana;11=bia/Bia"
        << QStringList{QStringLiteral("Usuário \"Bia\": a alteração feita no computador 2 (login, nome) NÃO foi aplicada "
                                      "aqui, porque o valor já é usado em outro registro deste computador. Confira e "
                                      "corrija nos dois computadores.")};
    // With the login of row 10 still pending, that row is renamed first; this frees "ana", and the
    // edit then goes in whole, with the new nome.
    QTest::newRow("login daqui pendente cede")
        << "usuarios" << usuarios << "login" << QStringLiteral(R"({"login":"ana","nome":"Bia Nova"})") << logins
        << "10=ana (2)/Ana;11=ana/Bia Nova"
        << QStringList{QStringLiteral("Usuário \"Ana\" \u2014 login: \"ana\" também foi usado no computador 2, que "
                                      "sincronizou antes. Aqui passou a \"ana (2)\" (vale para todos os computadores); "
                                      "troque, se precisar.")};
    // Codes get no suffix on an edit either, so the edit is refused and both items keep their
    // codes, "A;B".
    QTest::newRow("código de item já usado")
        << "itens_cobranca"
        << QStringLiteral("INSERT INTO itens_cobranca (id, codigo, nome) VALUES (10, 'A', 'Item A'), (11, 'B', 'Item B')")
        << QString() << QStringLiteral(R"({"codigo":"A"})")
        << QStringLiteral("SELECT group_concat(codigo, ';') FROM (SELECT codigo FROM itens_cobranca ORDER BY id)") << "A;B"
        << QStringList{QStringLiteral("Item de cobrança \"Item B\": a alteração feita no computador 2 (codigo) NÃO foi "
                                      "aplicada aqui, porque o valor já é usado em outro registro deste computador. Confira "
                                      "e corrija nos dois computadores.")};
}

void TstConflitos::alteracaoComValorUnicoJaUsado()
{
    QFETCH(QString, tabela);
    QFETCH(QString, daqui);
    QFETCH(QString, mudancaDaqui);
    QFETCH(QString, alteracao);
    QFETCH(QString, consulta);
    QFETCH(QString, resultado);
    QFETCH(QStringList, avisos);

    QVERIFY(semCaptura(QStringLiteral("DELETE FROM itens_cobranca")));
    QVERIFY(semCaptura(daqui));
    // Only row 10 ever gets a local change; row 11 has none, so the unique value is the sole
    // reason an edit can be refused.
    if (!mudancaDaqui.isEmpty())
        LoteRecebido::mudancaLocal(tabela, 10, QStringLiteral("u"), mudancaDaqui);
    LoteRecebido lote;
    // As in the inclusion cases, the person at the end shows that a refused edit doesn't stop the
    // rest of the batch.
    lote.alteracao(tabela, 11, alteracao).inclusao(QStringLiteral("pessoas"), QStringLiteral(R"({"id":20000009,"nome":"Depois"})"));
    QString erro;
    QVERIFY2(SyncLotes::aplicar(lote.json(), kSeq, &erro), qPrintable(erro));
    QCOMPARE(valor(consulta), resultado);
    QCOMPARE(SyncLotes::tirarSubstituicoes(), avisos);
    QCOMPARE(valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 20000009")), QStringLiteral("Depois"));
}

void TstConflitos::rotulos_data()
{
    QTest::addColumn<QString>("funcao");
    // A QVariant, because textoDoValor is tested with texts, a number and a null. Each row has to
    // wrap its value in QVariant to match the column type.
    QTest::addColumn<QVariant>("entrada");
    QTest::addColumn<QString>("saida");

    // Sits exactly on the length limit: 40 characters pass untouched, while with a 41st the text
    // is cut to the first 40 plus the ellipsis character.
    const QString quarenta = QString(40, QLatin1Char('a'));
    QTest::newRow("40 caracteres inteiros") << "valor" << QVariant(quarenta) << quarenta;
    QTest::newRow("41 caracteres cortados") << "valor" << QVariant(quarenta + QLatin1Char('b')) << quarenta + QChar(0x2026);
    QTest::newRow("só espaços") << "valor" << QVariant(QStringLiteral("   ")) << "(vazio)";
    // A null that still carries the string type. It must read "(vazio)", the same as a text made
    // only of spaces.
    QTest::newRow("NULL") << "valor" << QVariant(QMetaType::fromType<QString>()) << "(vazio)";
    // Line breaks and runs of spaces shrink to one space and the ends are trimmed, so a value with
    // several lines fits in a one-line warning.
    QTest::newRow("quebras de linha") << "valor" << QVariant(QStringLiteral(" Rua A\n  nº 5\r\n")) << "Rua A nº 5";
    QTest::newRow("número") << "valor" << QVariant(qint64(1500)) << "1500";
    // A column with no label of its own only has its underscore turned into a space; the next two
    // rows check names that do have one.
    QTest::newRow("valor_pago") << "coluna" << QVariant(QStringLiteral("valor_pago")) << "valor pago";
    QTest::newRow("cpf_cnpj") << "coluna" << QVariant(QStringLiteral("cpf_cnpj")) << "CPF/CNPJ";
    QTest::newRow("nr") << "coluna" << QVariant(QStringLiteral("nr")) << "número";
    // An unknown table gives back its own name, so a warning never lacks a subject.
    QTest::newRow("tabela fora da lista") << "tabela" << QVariant(QStringLiteral("documentos_emitidos"))
                                          << "documentos_emitidos";
    QTest::newRow("contas_pagar_recorrentes") << "tabela" << QVariant(QStringLiteral("contas_pagar_recorrentes"))
                                              << "Conta recorrente";
}

void TstConflitos::rotulos()
{
    QFETCH(QString, funcao);
    QFETCH(QVariant, entrada);
    QFETCH(QString, saida);
    // The name in funcao picks the function to call; anything other than "valor" or "coluna" goes
    // to rotuloDaTabela.
    if (funcao == QLatin1String("valor"))
        QCOMPARE(SyncRotulos::textoDoValor(entrada), saida);
    else if (funcao == QLatin1String("coluna"))
        QCOMPARE(SyncRotulos::rotuloDaColuna(entrada.toString()), saida);
    else
        QCOMPARE(SyncRotulos::rotuloDaTabela(entrada.toString()), saida);
}

void TstConflitos::rotuloDoRegistro()
{
    // User 11 has a nome made only of spaces, which must count as empty.
    QVERIFY(semCaptura(QStringLiteral("INSERT INTO usuarios (id, login, nome) VALUES (10, 'ana', 'Ana Maria'), (11, 'bia', '  ')")));
    // The caller says which columns the table has, and the label can only use a name column that
    // appears in this set.
    const QSet<QString> colunas{QStringLiteral("id"), QStringLiteral("login"), QStringLiteral("nome")};
    QCOMPARE(SyncRotulos::rotuloDoRegistro(QStringLiteral("usuarios"), colunas, QStringLiteral("id = ?"), {10}),
             QStringLiteral("Usuário \"Ana Maria\""));
    // Nome vazio: só o tipo; tabela sem coluna de nome: só o tipo
    QCOMPARE(SyncRotulos::rotuloDoRegistro(QStringLiteral("usuarios"), colunas, QStringLiteral("id = ?"), {11}),
             QStringLiteral("Usuário"));
    // The set has no name column and no row was inserted by this test; the table label alone must
    // come back, not an error or an empty text.
    QCOMPARE(SyncRotulos::rotuloDoRegistro(QStringLiteral("cotas"), {QStringLiteral("id"), QStringLiteral("valor")},
                                           QStringLiteral("id = ?"), {1}),
             QStringLiteral("Cota"));
}

// Supplies main and runs the private slots in the order they are declared. The moc include after
// it is needed because a class with Q_OBJECT is defined in a .cpp, and it must come after the
// class.
QTEST_MAIN(TstConflitos)
#include "tst_conflitos.moc"
