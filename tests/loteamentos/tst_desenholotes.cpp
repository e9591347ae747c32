// O desenho guardado do loteamento: o documento de contornos gravado (importarDesenho) e lido (desenho).
#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "TravaDeFundo.h"
#include "comuns/TrabalhoDeFundo.h"
#include "loteamentos/Loteamentos.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// recusados and grava compare these two texts with the returned error character by character, so
// the wording here has to change together with the message that importarDesenho gives.
const QString msgNaoEDesenho = QStringLiteral(
    "Este arquivo não é um desenho de loteamento do tarvelo (o arquivo de contornos gerado do DWG/DXF).");
const QString msgNenhum = QStringLiteral("Nenhum lote do arquivo combina com os lotes cadastrados (pela quadra e o número).");

// Builds a list of points as nested JSON: pontos({{0, 0}, {1, 0}}) gives [[0,0],[1,0]]. The size
// of each inner array is not checked, and the tests use that to pass broken points such as {1}.
QJsonArray pontos(std::initializer_list<QJsonArray> pares)
{
    QJsonArray a;
    // Appending a QJsonArray to another adds it as a single element, so each point stays an array
    // of its own and its numbers are not spread through the outer list.
    for (const QJsonArray &p : pares)
        a.append(p);
    return a;
}

// Only lotes is mandatory; the defaults give an empty background and the origin that grava later
// looks for. The compact output matters: recusados_data replaces exact pieces of this text, and
// indentation or spaces would make the replacement miss.
QByteArray documento(const QJsonArray &lotes, const QJsonArray &fundo = {}, const QString &origem = QStringLiteral("x.dxf (camada L)"))
{
    return QJsonDocument(QJsonObject({{"formato", "tarvelo-loteamento"}, {"versao", 1}, {"origem", origem}, {"lotes", lotes},
                                      {"fundo", fundo}}))
        .toJson(QJsonDocument::Compact);
}

// Adds the contours of the lots to the drawings of the loteamentos, without filtering by group. A
// sum of 0 therefore means that both tables are empty, which is how the tests check that a refused
// import left nothing behind.
int linhasGravadas()
{
    return BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_contorno"))
           + BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM loteamento_desenho"));
}

} // namespace

// Each test starts from the lots inserted by init, calls importarDesenho (or its background
// version) on group 5, and then checks three things: the returned lists and error, the rows in the
// tables, and what desenho reads back. Most of the import tests run with nobody logged in; only
// the ones about permission log in, through AcessoTeste.
class TstDesenhoLotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what another one recorded. If a check fails here, the test function itself is not run.
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'loteamento', 'Jardim'), "
                                                "(6, 'loteamento', 'Outro')")));
        // Group 5 has four active lots: A7, A12, B1 and Casa. Lot 104 (A9) is inactive, and 105
        // gets no row in lote_dados below, so it is known only by its identificacao. The expected
        // lists in the tests come from this set; a new active lot here would change them.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, area_terreno_m2, ativo) VALUES "
                                                "(101, 5, 'terreno', 'L7', 360, 1), (102, 5, 'terreno', 'L12', 300, 1), "
                                                "(103, 5, 'terreno', 'B1', 250, 1), (104, 5, 'terreno', 'L9', 300, 0), "
                                                "(105, 5, 'terreno', 'Casa', 0, 1), (201, 6, 'terreno', 'X', 0, 1)")));
        // Lot 201 of the other group is also quadra A, lote 7, the same as 101. It shows that the
        // match stays inside the group being imported.
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote) VALUES (101, 'A', '7'), "
                                                "(102, 'A', '12'), (103, 'B', '1'), (104, 'A', '9'), (201, 'A', '7')")));
    }
    // Runs even after a test that stopped at a failed check. gravaAoFundo ends with a level 1 user
    // still logged in, and without sair that session would reach the next test.
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    void recusados_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("mensagem");
        // A lot that would be accepted, since it matches A7 and has three points. The rows that
        // use it are thus refused only for the one thing they change in the document.
        const QJsonArray umLote = {QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"pontos", pontos({{0, 0}, {1, 0}, {1, 1}})}})};
        QTest::newRow("não é JSON") << QByteArray("{\"formato\": \"tarvelo-loteamento\", ") << msgNaoEDesenho;
        QTest::newRow("lista") << QByteArray("[{\"formato\": \"tarvelo-loteamento\"}]") << msgNaoEDesenho;
        QTest::newRow("vazio") << QByteArray() << msgNaoEDesenho;
        // The format name is compared with upper and lower case: changing just the two initials is
        // enough for the refusal.
        QByteArray outro = documento(umLote);
        outro.replace("tarvelo-loteamento", "Tarvelo-Loteamento");
        QTest::newRow("outro formato") << outro << msgNaoEDesenho;
        QTest::newRow("lotes não é lista") << QByteArray("{\"formato\":\"tarvelo-loteamento\",\"lotes\":\"A7\"}") << msgNaoEDesenho;
        QByteArray fundo = documento(umLote);
        // If the text searched for were not found, the document would stay valid, the import would
        // be accepted and this row would fail, so the replacement checks itself.
        fundo.replace("\"fundo\":[]", "\"fundo\":{\"a\":1}");
        QTest::newRow("fundo não é lista") << fundo << msgNaoEDesenho;
        // The number 7 exists, but in quadra A and not in Z: the number alone is not enough to
        // match. The valid background line does not save the import either.
        QTest::newRow("nenhum combina") << documento({QJsonObject({{"quadra", "Z"}, {"lote", "7"}, {"pontos", pontos({{0, 0}, {1, 0}, {1, 1}})}})},
                                                     {pontos({{0, 0}, {5, 5}})})
                                        << msgNenhum;
        // The three points with one value are dropped and only (3,4) and (5,6) remain. Two points
        // do not make a contour, so the lot does not count, even though its quadra and number
        // match.
        QTest::newRow("pontos de um valor") << documento({QJsonObject({{"quadra", "A"}, {"lote", "7"},
                                                                      {"pontos", pontos({{0}, {1}, {2}, {3, 4}, {5, 6}})}})})
                                            << msgNenhum;
    }

    void recusados()
    {
        QFETCH(QByteArray, dados);
        QFETCH(QString, mensagem);
        // Starting from -1 shows that the 0 checked below was written by the import and is not
        // just the initial value.
        int n = -1;
        QStringList nao{"velho"}, sem{"velho"};
        QString erro;
        QVERIFY(!Loteamentos::importarDesenho(5, dados, &n, &nao, &sem, &erro));
        QCOMPARE(erro, mensagem);
        QCOMPARE(n, 0);
        // Recusado não muda nada: nem os contornos nem o fundo da planta
        QCOMPARE(linhasGravadas(), 0);
        QVERIFY(Loteamentos::desenho(5).fundo.isEmpty());
    }

    void grava()
    {
        // The first lot must match 101 in spite of the "qd. " prefix, the lower case and the zeros
        // on the left. The positions matter further down: at(0) is used again as the import with
        // only the 7, and at(3) as the one that matches nothing.
        const QJsonArray lotes = {
            QJsonObject({{"quadra", "qd. a"}, {"lote", "007"}, {"area", 360.5}, {"lat", -27.1079795}, {"lon", -48.9824943},
                         {"frente", 12.5}, {"fundos", 11.25},
                         {"pontos", pontos({{700000.125, 7000000.5}, {700012.5, 7000000.5}, {700012.5, 7000030}, {700000.125, 7000030}})}}),
            // "lote" como número, e um ponto de um valor só (fica de fora)
            QJsonObject({{"quadra", "A"}, {"lote", 12}, {"lat", 0}, {"lon", -48.9}, {"frente", 0},
                         {"pontos", pontos({{0, 0}, {1}, {5, 0}, {5, 5}})}}),
            QJsonObject({{"quadra", "B"}, {"lote", "1"}, {"pontos", pontos({{0, 0}, {5, 0}})}}),
            QJsonObject({{"quadra", "Z"}, {"lote", "99"}, {"pontos", pontos({{0, 0}, {5, 0}, {5, 5}})}}),
            QJsonObject({{"quadra", "A"}, {"lote", "9"}, {"pontos", pontos({{0, 0}, {5, 0}, {5, 5}})}}), // inativo
        };
        // The second line has a single point. The three are recorded exactly as they came, and the
        // short one is left out only when desenho reads them.
        const QJsonArray fundo = {pontos({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), pontos({{1, 1}}), pontos({{2, 2}, {3, 3}})};
        int n = -1;
        QStringList nao, sem;
        QString erro;
        QVERIFY2(Loteamentos::importarDesenho(5, documento(lotes, fundo), &n, &nao, &sem, &erro), qPrintable(erro));
        // Of the five lots, only A7 and A12 are recorded: B1 has two points, Z99 does not exist
        // and A9 is inactive.
        QCOMPARE(n, 2);
        // An inactive lot is reported just like one that was never registered.
        QCOMPARE(nao, QStringList({"Z99", "A9"}));
        // Active lots that got no contour in this import: B1 came with too few points, and Casa
        // was not in the document at all.
        QCOMPARE(sem, QStringList({"B1", "Casa"}));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pontos FROM lote_contorno WHERE id_imovel = 102")).toString(),
                 QStringLiteral("[[0,0],[5,0],[5,5]]"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT latitude FROM imoveis WHERE id = 101")).toDouble(), -27.1079795);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT longitude FROM imoveis WHERE id = 101")).toDouble(), -48.9824943);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 101")).toDouble(), 12.5);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundos_m FROM lote_dados WHERE id_imovel = 101")).toDouble(), 11.25);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT longitude FROM imoveis WHERE id = 102")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT origem FROM loteamento_desenho WHERE id_grupo = 5")).toString(),
                 QStringLiteral("x.dxf (camada L)"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundo FROM loteamento_desenho WHERE id_grupo = 5")).toByteArray(),
                 QJsonDocument(fundo).toJson(QJsonDocument::Compact));

        // O contorno de um lote inativo não volta; o fundo só com as linhas de 2 pontos ou mais
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (104, '[[0,0],[1,0],[1,1]]')")));
        // Lot 104 was put in by hand because the import does not accept inactive lots. The table
        // now has three contours, and desenho must return two.
        Loteamentos::Desenho d = Loteamentos::desenho(5);
        QCOMPARE(d.contornos.size(), 2);
        QCOMPARE(d.contornos.value(101).size(), 4);
        // Coordinates of this size must keep their fraction on the way through the JSON text and
        // back; rounding to whole metres would fail here.
        QCOMPARE(d.contornos.value(101).at(0), QPointF(700000.125, 7000000.5));
        QCOMPARE(d.fundo.size(), 2);
        QCOMPARE(d.fundo.at(0).size(), 4);
        QVERIFY(Loteamentos::desenho(6).contornos.isEmpty());

        // Outra importação só com o 7: o 12 fica com o contorno de antes e aparece entre os sem contorno novo
        QVERIFY2(Loteamentos::importarDesenho(5, documento({lotes.at(0)}), &n, &nao, &sem, &erro), qPrintable(erro));
        // Contours are replaced lot by lot, so 102 keeps its own and desenho still returns two.
        // The background is replaced as a whole: this document brings an empty one, and the
        // previous lines disappear.
        QCOMPARE(n, 1);
        QVERIFY(nao.isEmpty());
        QCOMPARE(sem, QStringList({"A12", "B1", "Casa"}));
        QCOMPARE(Loteamentos::desenho(5).contornos.size(), 2);
        QVERIFY(Loteamentos::desenho(5).fundo.isEmpty());

        // Um que não combina depois: o desenho guardado fica como estava
        QVERIFY(!Loteamentos::importarDesenho(5, documento({lotes.at(3)}, fundo, QStringLiteral("outro")), &n, &nao, &sem, &erro));
        QCOMPARE(erro, msgNenhum);
        QCOMPARE(nao, QStringList({"Z99"}));
        QCOMPARE(sem.size(), 4);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT origem FROM loteamento_desenho WHERE id_grupo = 5")).toString(),
                 QStringLiteral("x.dxf (camada L)"));
    }

    void gravacaoRecusada_data()
    {
        // gatilho is the part of the CREATE TRIGGER between the name and BEGIN, and comeco is how
        // the error must start. Each row makes a different write of the same import fail.
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("comeco");
        // Recusado só no lote A7, que vem depois do A12 (já contado quando o A7 falha)
        QTest::newRow("contorno") << QStringLiteral("BEFORE INSERT ON lote_contorno WHEN NEW.id_imovel = 101")
                                  << QStringLiteral("Não foi possível gravar o contorno do lote A7: ");
        QTest::newRow("localização") << QStringLiteral("BEFORE UPDATE OF latitude ON imoveis WHEN NEW.id = 101")
                                     << QStringLiteral("Não foi possível gravar a localização do lote A7: ");
        QTest::newRow("frente") << QStringLiteral("BEFORE UPDATE OF frente_m ON imoveis WHEN NEW.id = 101")
                                << QStringLiteral("Não foi possível gravar a frente do lote A7: ");
        QTest::newRow("fundos") << QStringLiteral("BEFORE UPDATE OF fundos_m ON lote_dados WHEN NEW.id_imovel = 101")
                                << QStringLiteral("Não foi possível gravar os fundos do lote A7: ");
    }

    // O contorno, a localização, a frente e os fundos recusados pelo banco: a importação falha inteira, diz
    // de que lote foi, conta 0 contornos, e fica sem contorno, sem fundo e sem nada no cadastro dos lotes
    void gravacaoRecusada()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, comeco);
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open. What was already written for A12 goes away only if the import itself rolls back.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'recusado aqui'); END").arg(gatilho)));
        const QJsonArray lotes = {QJsonObject({{"quadra", "A"}, {"lote", "12"}, {"lat", -27.2}, {"lon", -48.8}, {"frente", 10},
                                               {"fundos", 10}, {"pontos", pontos({{0, 0}, {10, 0}, {10, 30}})}}),
                                  QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"lat", -27.1}, {"lon", -48.9}, {"frente", 12.5},
                                               {"fundos", 11.25}, {"pontos", pontos({{0, 0}, {12, 0}, {12, 30}})}})};
        int n = -1;
        QStringList nao, sem;
        QString erro;
        QVERIFY(!Loteamentos::importarDesenho(5, documento(lotes, {pontos({{0, 0}, {5, 5}})}), &n, &nao, &sem, &erro));
        // The message has two parts: which value of which lot failed, and then the text that came
        // from the database.
        QVERIFY2(erro.startsWith(comeco) && erro.contains(QStringLiteral("recusado aqui")), qPrintable(erro));
        QCOMPARE(n, 0);
        QCOMPARE(linhasGravadas(), 0);
        // A12 came with a frente of 10 and no trigger touched it. The 0 here shows that the
        // rollback also reaches the lots that had been accepted.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 102")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT latitude FROM imoveis WHERE id = 101")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 101")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundos_m FROM lote_dados WHERE id_imovel = 101")).toDouble(), 0.0);
    }

    // O lote ainda sem os dados de lote fica com os fundos que foram contados (e com o número dele); os que
    // vieram sem latitude e longitude são ditos
    void loteSemDadosGuardaOsFundos()
    {
        // Casa has no quadra and is matched by its identificacao. A12 brings latitude 0, which
        // counts as no location, the same as the missing fields of Casa.
        const QJsonArray lotes = {
            QJsonObject({{"quadra", ""}, {"lote", "Casa"}, {"frente", 10.5}, {"fundos", 9.75}, {"pontos", pontos({{0, 0}, {10, 0}, {10, 20}})}}),
            QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"lat", -27.1}, {"lon", -48.9}, {"pontos", pontos({{20, 0}, {30, 0}, {30, 20}})}}),
            QJsonObject({{"quadra", "A"}, {"lote", "12"}, {"lat", 0}, {"lon", -48.9}, {"pontos", pontos({{40, 0}, {50, 0}, {50, 20}})}}),
        };
        int n = -1;
        // The old value must disappear: the list is replaced by the import, not added to.
        QStringList nao, sem, semLocalizacao{"velho"};
        QString erro;
        QVERIFY2(Loteamentos::importarDesenho(5, documento(lotes), &n, &nao, &sem, &erro, &semLocalizacao), qPrintable(erro));
        QCOMPARE(n, 3);
        QCOMPARE(semLocalizacao, QStringList({"Casa", "A12"}));
        // There was no row in lote_dados for 105, so the import had to create one to keep the
        // 9.75. The title and the empty quadra checked below show that the new row did not change
        // how the lot is identified.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundos_m FROM lote_dados WHERE id_imovel = 105")).toDouble(), 9.75);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 105")).toDouble(), 10.5);
        const Loteamentos::Lote casa = Loteamentos::carregar(105);
        QCOMPARE(casa.fundos, 9.75);
        QCOMPARE(casa.titulo(), QStringLiteral("Casa"));
        QCOMPARE(casa.quadra, QString());

        // Todos com a localização: a lista volta vazia
        QVERIFY2(Loteamentos::importarDesenho(5, documento({lotes.at(1)}), &n, &nao, &sem, &erro, &semLocalizacao), qPrintable(erro));
        QVERIFY(semLocalizacao.isEmpty());
    }

    // Números que não são de lote nem de levantamento: a latitude fora da Terra não vai para o cadastro,
    // a frente enorme também não, e o ponto longe demais sai do contorno
    void numerosForaDoAlcance()
    {
        // Good and bad values are mixed in the same lot on purpose. Each one is judged on its own:
        // fundos 11.5 is recorded, the frente of 1e12 is not, and the lot still counts as
        // imported.
        const QJsonArray lotes = {QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"lat", 1e300}, {"lon", -48.9}, {"frente", 1e12},
                                               {"fundos", 11.5},
                                               {"pontos", pontos({{0, 0}, {12, 0}, {5e12, 1}, {12, 30}})}})};
        int n = -1;
        QStringList nao, sem, semLocalizacao;
        QString erro;
        QVERIFY2(Loteamentos::importarDesenho(5, documento(lotes), &n, &nao, &sem, &erro, &semLocalizacao), qPrintable(erro));
        QCOMPARE(n, 1);
        // The longitude was good, but with the latitude refused the lot has no location and is
        // listed as such.
        QCOMPARE(semLocalizacao, QStringList({"A7"}));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT latitude FROM imoveis WHERE id = 101")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 101")).toDouble(), 0.0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT fundos_m FROM lote_dados WHERE id_imovel = 101")).toDouble(), 11.5);
        // Of the four points, the one at 5e12 is gone and the other three keep their order, still
        // enough for a contour.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pontos FROM lote_contorno WHERE id_imovel = 101")).toString(),
                 QStringLiteral("[[0,0],[12,0],[12,30]]"));
    }

    void falhaDoBancoDesfazTudo()
    {
        // Sem a tabela do fundo, a gravação falha no fim: os contornos gravados antes voltam atrás
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TABLE loteamento_desenho")));
        int n = -1;
        QStringList nao, sem;
        QString erro;
        const QByteArray doc = documento({QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"pontos", pontos({{0, 0}, {1, 0}, {1, 1}})}})});
        QVERIFY(!Loteamentos::importarDesenho(5, doc, &n, &nao, &sem, &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o desenho: ")), qPrintable(erro));
        // Only lote_contorno is counted, and not linhasGravadas, because that one also queries the
        // table dropped above.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lote_contorno")), 0);
    }

    void soQuemPodeAlterar()
    {
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 1));
        int n = -1;
        QStringList nao, sem;
        QString erro;
        // The same document is used with both levels, so the only difference between the refusal
        // and the success is the permission of the user.
        const QByteArray doc = documento({QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"pontos", pontos({{0, 0}, {1, 0}, {1, 1}})}})});
        QVERIFY(!Loteamentos::importarDesenho(5, doc, &n, &nao, &sem, &erro));
        QVERIFY(!erro.isEmpty());
        QCOMPARE(linhasGravadas(), 0);
        Usuarios::sair();
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE login = 'u'")));
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 2));
        QVERIFY2(Loteamentos::importarDesenho(5, doc, &n, &nao, &sem, &erro), qPrintable(erro));
        QCOMPARE(n, 1);
    }
    // Gravado como as telas gravam: fora da linha da janela, numa conexão própria; cancelado no meio, nada fica
    void gravaAoFundo()
    {
        const QJsonArray lotes = {QJsonObject({{"quadra", "A"}, {"lote", "7"}, {"lat", -27.1}, {"lon", -48.9}, {"frente", 12.5},
                                               {"pontos", pontos({{0, 0}, {10, 0}, {10, 30}, {0, 30}})}}),
                                  QJsonObject({{"quadra", "A"}, {"lote", "12"}, {"pontos", pontos({{0, 0}, {5, 0}, {5, 5}})}}),
                                  QJsonObject({{"quadra", "Z"}, {"lote", "99"}, {"pontos", pontos({{0, 0}, {5, 0}, {5, 5}})}})};
        // Starts the import and waits for its end, up to 30 seconds. Returns what
        // importarDesenhoAoFundo gave back and whether the final callback came. The wait has to be
        // qWaitFor, which keeps processing events; a plain blocking wait would stop the event loop
        // of this thread.
        auto gravar = [](const QByteArray &dados, Loteamentos::ImportacaoDoDesenho *r) {
            bool acabou = false;
            const auto andamento = Loteamentos::importarDesenhoAoFundo(nullptr, 5, dados, {}, [&](const Loteamentos::ImportacaoDoDesenho &fim) {
                *r = fim;
                // Set only after the result is copied, so whoever sees acabou as true finds r
                // complete.
                acabou = true;
            });
            return std::make_pair(andamento, QTest::qWaitFor([&] { return acabou; }, 30000));
        };
        Loteamentos::ImportacaoDoDesenho r;
        QVERIFY(gravar(documento(lotes), &r).second);
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(r.contornos, 2);
        QCOMPARE(r.naoCadastrados, QStringList({"Z99"}));
        QCOMPARE(r.semContorno, QStringList({"B1", "Casa"}));
        QCOMPARE(r.semLocalizacao, QStringList({"A12"}));
        QCOMPARE(Loteamentos::desenho(5).contornos.size(), 2);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT frente_m FROM imoveis WHERE id = 101")).toDouble(), 12.5);

        // Clears what the first import recorded. Without this, the count of 0 after the
        // cancellation would fail because of the old rows.
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM lote_contorno")));
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM loteamento_desenho")));
        bool acabou = false;
        // The cancellation is tied to the step with this name, so the import is interrupted while
        // recording and not before it starts. The last function tells when the final callback has
        // come.
        QVERIFY(TravaDeFundo::cancelarNoPasso(
            QStringLiteral("gravando o desenho"),
            [&] {
                return Loteamentos::importarDesenhoAoFundo(nullptr, 5, documento(lotes), {}, [&](const Loteamentos::ImportacaoDoDesenho &fim) {
                    r = fim;
                    acabou = true;
                });
            },
            [&] { return acabou; }));
        // A cancellation also arrives through the normal callback, with ok false; cancelada is
        // what tells it apart from an error.
        QVERIFY(r.cancelada);
        QVERIFY(!r.ok);
        QCOMPARE(r.contornos, 0);
        QCOMPARE(r.erro, QStringLiteral("Importação cancelada: nenhum contorno foi gravado."));
        QCOMPARE(linhasGravadas(), 0);

        // Quem só vê recebe a recusa na hora, e nada começa
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("imoveis"), 1));
        // With level 1 nothing is returned to follow the import (semNivel is null), but the
        // callback still comes with the error. Whoever waits only for the callback is therefore
        // not left hanging.
        const auto [semNivel, veio] = gravar(documento(lotes), &r);
        QVERIFY(!semNivel);
        QVERIFY(veio);
        QVERIFY(!r.ok);
        QVERIFY(!r.erro.isEmpty());
        QCOMPARE(linhasGravadas(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the code generated by moc has to be
// included here, after the class; without it the program does not link.
QTEST_MAIN(TstDesenhoLotes)
#include "tst_desenholotes.moc"
