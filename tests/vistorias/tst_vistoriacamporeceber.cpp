/*
 * Drives receber, which collects what the phone sent, against a fake relay and a temporary
 * database. For each test, init sets the token, starts the relay, inserts an inspection with two
 * rooms and three items, opens a session with criar and gives the relay the session's link so it
 * can seal envelopes. A test then queues submissions with lancar, lancarFoto or lancarBruto, runs
 * buscar and compares the tables, the requests seen by the relay and ultima_seq, the last number
 * applied. Many tests finish with a second collection, which shows what is asked for again and
 * what isn't.
 */
#include "vistorias/VistoriaCampo.h"
#include "vistorias/VistoriaCampoInterno.h"
#include "vistorias/Vistorias.h"

#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeVistoriaCampo.h"

#include "api/ApiHttp.h"
#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/nfse/OndrelNfse.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace VistoriaCampo;
using namespace VistoriaDeTeste;

namespace {

const QString kToken = QStringLiteral("tok-vistoria-receber");

// Result of one receber call, copied out of its callback. chamado separates a callback that ran
// with ok false from one that hasn't run yet. The order of the members matters: some tests fill it
// as Busca{true, ok, r, m}.
struct Busca
{
    bool chamado = false;
    bool ok = false;
    Recebido r;
    QString mensagem;
};

// Reads the column straight from the table, so the tests compare what was stored and not what a
// loading method makes of it.
QString estadoDoItem(int id)
{
    return BancoTeste::valor(QStringLiteral("SELECT estado FROM vistoria_itens WHERE id = ?"), {id}).toString();
}

QString observacaoDoItem(int id)
{
    return BancoTeste::valor(QStringLiteral("SELECT observacao FROM vistoria_itens WHERE id = ?"), {id}).toString();
}

// Um lançamento que nenhuma versão conhece: passa sem contar e sem o modelo
QJsonObject desconhecido(int n) { return QJsonObject{{"tipo", "de_outra_versao"}, {"n", n}}; }

} // namespace

// O que veio do celular: as páginas por seq, os envelopes um a um, a conferência e a abertura, o que
// se aplica, o que não se lê, o que para a busca, a confirmação e o que aplicar duas vezes dá.
class TstVistoriaCampoReceber : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Plays the server from init to cleanup. It lists a submission until it is confirmed, so its
    // remaining list shows what a later collection would still find.
    std::unique_ptr<FakeVistoriaCampo> m_relay;
    int m_idVistoria = 0;
    // The rooms and items that init inserts in the inspection: m_piso and m_parede belong to
    // m_sala, m_pia to m_cozinha. Tests that pair an item with the wrong room rely on that split.
    int m_sala = 0;
    int m_cozinha = 0;
    int m_piso = 0;
    int m_parede = 0;
    int m_pia = 0;
    // Code of the open session. It is part of the relay's routes and, through dadosAssociados, of
    // what an envelope is sealed to.
    QString m_codigo;

    // Turns the asynchronous receber into a plain call: qWaitFor runs the event loop until the
    // callback has filled b. After 20 seconds without it, a warning is logged and ok comes back
    // false with an empty message.
    Busca buscar()
    {
        Busca b;
        receber(m_idVistoria, [&b](bool ok, const Recebido &r, const QString &mensagem) {
            b.chamado = true;
            b.ok = ok;
            b.r = r;
            b.mensagem = mensagem;
        });
        if (!QTest::qWaitFor([&] { return b.chamado; }, 20000))
            qWarning("a busca não terminou");
        return b;
    }

    // Bodies of the requests to /confirmar, in order of arrival since the last limparPedidos.
    // Tests compare the whole list, so one confirmation too many fails just like a wrong number.
    QStringList confirmacoes() const
    {
        QStringList lista;
        for (const FakeWebApi::Pedido &p : m_relay->pedidos())
            if (p.caminho.endsWith(QLatin1String("/confirmar")))
                lista << QString::fromUtf8(p.corpo);
        return lista;
    }

    // Counts the requests that contain the text. It matches substrings, so an id that begins
    // another id would count both; ids compared this way must not be prefixes of each other.
    int pedidosDe(const QString &trecho) const
    {
        int n = 0;
        for (const QString &c : m_relay->chamadas())
            n += c.contains(trecho) ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The token comes from the function given here, so each test sends the same one.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_relay = std::make_unique<FakeVistoriaCampo>();
        QVERIFY(m_relay->ouvindo());
        // Has to come before criar, which opens the session on whatever server the API points to
        // at that moment.
        m_relay->usarComoApi();
        m_idVistoria = novaVistoria(novoContrato(novoImovel(QStringLiteral("Casa 4"))), QStringLiteral("saida"));
        m_sala = novoComodo(m_idVistoria, QStringLiteral("Sala"), 1);
        m_cozinha = novoComodo(m_idVistoria, QStringLiteral("Cozinha"), 2);
        // The starting values matter: tests of refused or interrupted submissions expect "bom" and
        // "sem riscos" to be still here afterwards.
        m_piso = novoItem(m_sala, QStringLiteral("Piso"), 1, QStringLiteral("bom"), QStringLiteral("sem riscos"));
        m_parede = novoItem(m_sala, QStringLiteral("Parede"), 2, QStringLiteral("bom"));
        m_pia = novoItem(m_cozinha, QStringLiteral("Pia"), 1, QStringLiteral("novo"));
        bool criou = false;
        // criar answers through a callback, so the event loop must run until it succeeds; only
        // then does sessaoDa have a session with a code and a link.
        criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(criou, 10000);
        const Sessao s = sessaoDa(m_idVistoria);
        m_codigo = s.codigo;
        // The link carries the session key after the "#". With it the relay seals envelopes that
        // receber can open.
        QVERIFY(m_relay->conhecerLink(s.link()));
        // Forgets the requests made by criar, so chamadas().value(0) is the first request of the
        // collection and confirmacoes holds just what the test caused.
        m_relay->api().limparPedidos();
        CapturaDeLog::ligar();
        CapturaDeLog::mensagens().clear();
    }

    void cleanup()
    {
        CapturaDeLog::desligar();
        // A collection in progress still uses the relay and the database, so both are destroyed
        // just after recebendo turns false. The macro keeps the event loop running while it waits.
        QTRY_VERIFY(!recebendo());
        m_relay.reset();
        m_banco.reset();
    }

    // Both refusals are delivered before receber returns, so chamado is checked right after the
    // call without waiting.
    void semSessaoOuComBuscaEmAndamento()
    {
        Busca b;
        // An id well past the one created by init, so no session belongs to it.
        receber(m_idVistoria + 100, [&b](bool ok, const Recebido &r, const QString &m) {
            b = Busca{true, ok, r, m};
        });
        QVERIFY(b.chamado);
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("Esta vistoria não está aberta no celular."));
        QVERIFY(!recebendo());

        m_relay->lancar(m_codigo, desconhecido(1));
        // The delay of 300 ms keeps the first collection open while the second one is asked for;
        // without it the overlap would depend on timing.
        m_relay->api().atrasar(300);
        Busca primeira;
        receber(m_idVistoria, [&primeira](bool ok, const Recebido &r, const QString &m) {
            primeira = Busca{true, ok, r, m};
        });
        QVERIFY(recebendo());
        Busca segunda;
        receber(m_idVistoria, [&segunda](bool ok, const Recebido &r, const QString &m) {
            segunda = Busca{true, ok, r, m};
        });
        QVERIFY(segunda.chamado);
        QVERIFY(!segunda.ok);
        QCOMPARE(segunda.mensagem, QStringLiteral("Já estou buscando o que veio do celular. Espere um pouco."));
        QVERIFY(recebendo()); // a primeira segue
        QTRY_VERIFY_WITH_TIMEOUT(primeira.chamado, 10000);
        QVERIFY(primeira.ok);
        QVERIFY(!recebendo());
        // One confirmation for two calls: the refused one neither reached the server nor disturbed
        // the one in progress.
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":1}")});
    }

    // Fora de ordem na página, aplicado por seq e confirmado até o maior
    void paginaForaDeOrdem()
    {
        // The states are numbered 1, 2 and 3, and the relay lists them in another order. The item
        // ends as "bom" only if number 3 is applied last, whatever its place on the page.
        m_relay->embaralharPaginas();
        for (const char *estado : {"ruim", "regular", "bom"})
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso},
                                                  {"estado", estado}});
        const Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        // Counts submissions applied, not distinct items: the same item changed three times gives
        // 3.
        QCOMPARE(b.r.itens, 3);
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("bom"));
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":3}")});
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 3);
        const QString primeira = m_relay->chamadas().value(0);
        // A session that hasn't collected anything starts after 0. The second collection below
        // starts after 3, the value kept in ultima_seq.
        QCOMPARE(primeira, QStringLiteral("GET /v1/vistorias/campo/") + m_codigo + QStringLiteral("/lancamentos?depois=0&limite=200"));

        // Nada novo: sem confirmação, e a próxima página pede depois de 3
        m_relay->api().limparPedidos();
        const Busca nada = buscar();
        QVERIFY(nada.ok);
        QCOMPARE(nada.r.texto(), QStringLiteral("Nada novo do celular."));
        QVERIFY(confirmacoes().isEmpty());
        QVERIFY(m_relay->chamadas().value(0).endsWith(QLatin1String("depois=3&limite=200")));
    }

    // O item e o cabeçalho, só o que o lançamento traz
    void itemECabecalho()
    {
        // Fills fields that the header submission won't mention. The two readings must survive it,
        // while chaves goes from "1" to the text from the phone.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistorias SET leitura_agua = '123', leitura_luz = '456', chaves = '1' "
                                                "WHERE id = ?"), {m_idVistoria}));
        // The repair value isn't part of the item submission, so it has to be still 80 after the
        // state and the note change.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistoria_itens SET valor_reparo = '80.00' WHERE id = ?"), {m_piso}));
        // The notes are 2500 characters long and end up with 2000: text over the limit is cut, and
        // the rest of the submission still applies.
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "vistoria"}, {"chaves", "3 chaves e 1 controle"},
                                              {"observacoes", QString(2500, QLatin1Char('o'))}});
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso},
                                              {"estado", "ruim"}, {"observacao", "risco perto da porta"}});
        // Estado que não é código: fica o estado, vale a observação
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_parede},
                                              {"estado", "Péssimo"}, {"observacao", "mancha"}});
        // O item de outro cômodo não muda nada
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_pia},
                                              {"estado", "ruim"}});
        // Cômodo de outra vistoria, id que não é inteiro, id como texto de número
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala + 1000}, {"id_item", m_piso},
                                              {"estado", "novo"}});
        // Cutting the decimals would turn this into m_sala and write "novo" on m_piso. It has to
        // be refused, which is why the item is expected to end as "ruim".
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala + 0.5}, {"id_item", m_piso},
                                              {"estado", "novo"}});
        const Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        // Of the six submissions, one is the header, two change items and three are refused.
        // m_parede counts as changed although its state wasn't accepted, because its note was.
        QCOMPARE(b.r.itens, 2);
        QVERIFY(b.r.cabecalho);
        // Os três que não se aplicam (o item de outro cômodo, o cômodo de outra vistoria, o id com casas) não somem
        // calados: contam como envios que não se leram, e só então a confirmação passa deles
        QCOMPARE(b.r.naoLidos, 3);
        QCOMPARE(b.r.texto(), QStringLiteral("Chegaram do celular: 2 itens, leituras/chaves/observações. "
                                             "3 envio(s) não puderam ser lidos."));
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":6}")});
        const Vistorias::Vistoria v = Vistorias::carregar(m_idVistoria);
        QCOMPARE(v.chaves, QStringLiteral("3 chaves e 1 controle"));
        QCOMPARE(v.leituraAgua, QStringLiteral("123"));
        QCOMPARE(v.leituraLuz, QStringLiteral("456"));
        // 2500 characters arrived and 2000 were kept.
        QCOMPARE(v.observacoes.size(), 2000);
        QCOMPARE(v.vistoriador, QStringLiteral("Marta Vistoriadora"));
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("ruim"));
        QCOMPARE(observacaoDoItem(m_piso), QStringLiteral("risco perto da porta"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_reparo FROM vistoria_itens WHERE id = ?"), {m_piso}).toDouble(), 80.0);
        QCOMPARE(estadoDoItem(m_parede), QStringLiteral("bom"));
        QCOMPARE(observacaoDoItem(m_parede), QStringLiteral("mancha"));
        QCOMPARE(estadoDoItem(m_pia), QStringLiteral("novo"));

        // Um estado que não é texto limpa o estado
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_parede}, {"estado", 3}});
        // Compare with "Péssimo" above: a text that isn't a known code leaves the state as it was,
        // while a value of another type, here the number 3, empties it.
        QVERIFY(buscar().ok);
        QCOMPARE(estadoDoItem(m_parede), QString());
    }

    // Cômodo e item com id provisório: um só, por mais que o lançamento se repita
    void idsProvisoriosNaoDuplicam()
    {
        // The spaces around the name are there to be trimmed: the count below looks for exactly
        // 'Varanda gourmet'.
        const QJsonObject comodo{{"tipo", "comodo"}, {"id_comodo", "tmp-c1"}, {"comodo_nome", "  Varanda gourmet  "}};
        // Carries the room's provisional id and name as well as its own. The room was already
        // created from tmp-c1 by the submission before it, so this one must find that room and not
        // add a second.
        const QJsonObject item{{"tipo", "item"}, {"id_comodo", "tmp-c1"}, {"comodo_nome", "Varanda gourmet"},
                               {"id_item", "tmp-i1"}, {"item_nome", "Churrasqueira"}, {"estado", "regular"}};
        m_relay->lancar(m_codigo, comodo);
        m_relay->lancar(m_codigo, item);
        // Um cômodo provisório sem nome, e um item provisório sem nome num cômodo conhecido
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "comodo"}, {"id_comodo", "tmp-c2"}});
        // The name has 100 letters and is stored with 80, as the count by exact name shows. The
        // room without a name gets 'Cômodo novo'.
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_cozinha}, {"id_item", "tmp-i2"},
                                              {"item_nome", QString(100, QLatin1Char('g'))}});
        Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.comodosNovos, 2);
        QCOMPARE(b.r.itens, 2);
        QCOMPARE(b.r.texto(), QStringLiteral("Chegaram do celular: 2 itens, 2 cômodos novos."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = ? AND nome = 'Varanda gourmet'"),
                                    {m_idVistoria}), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = ? AND nome = 'Cômodo novo'"),
                                    {m_idVistoria}), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE nome = ?"), {QString(80, QLatin1Char('g'))}), 1);
        const int churrasqueira =
            BancoTeste::valor(QStringLiteral("SELECT id FROM vistoria_itens WHERE nome = 'Churrasqueira'")).toInt();
        QVERIFY(churrasqueira > 0);
        QCOMPARE(estadoDoItem(churrasqueira), QStringLiteral("regular"));

        // O mesmo de novo (outro envio, os mesmos ids provisórios): muda o item, não cria nada
        QJsonObject outra = item;
        // Same provisional ids, another state: the item created before must be updated in place.
        outra.insert("estado", "ruim");
        m_relay->lancar(m_codigo, comodo);
        m_relay->lancar(m_codigo, outra);
        b = buscar();
        QVERIFY(b.ok);
        QCOMPARE(b.r.comodosNovos, 0);
        QCOMPARE(b.r.itens, 1);
        // Sala and Cozinha from init, plus Varanda gourmet and Cômodo novo from the first
        // collection; the repeated submission adds none.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = ?"), {m_idVistoria}), 4);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE nome = 'Churrasqueira'")), 1);
        QCOMPARE(estadoDoItem(churrasqueira), QStringLiteral("ruim"));

        // O item apagado aqui não volta pelo celular
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM vistoria_itens WHERE id = ?"), {churrasqueira}));
        // The submission still has a room, a name and a state, enough to create the item if tmp-i1
        // were taken for a new id. Zero items show that the id is remembered.
        m_relay->lancar(m_codigo, outra);
        b = buscar();
        QVERIFY(b.ok);
        QCOMPARE(b.r.itens, 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE nome = 'Churrasqueira'")), 0);
    }

    // Nada pela metade: o mapa do id provisório não grava, o cômodo criado também sai, e a busca
    // para sem confirmar
    void falhaDoBancoNaoDeixaMetade()
    {
        // The trigger refuses the row that ties the provisional id to the real one, while the room
        // table still accepts writes. That puts the failure between two writes of the same
        // submission, so the room must be rolled back.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_campo_ids "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "vistoria"}, {"chaves", "2"}});
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "comodo"}, {"id_comodo", "tmp-9"}, {"comodo_nome", "Garagem"}});
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QVERIFY2(b.mensagem.startsWith(QStringLiteral("Não consegui gravar o que veio do celular.")), qPrintable(b.mensagem));
        QVERIFY(b.mensagem.contains(QLatin1String("disco cheio")));
        QVERIFY(b.r.cabecalho); // o que veio antes fica
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE nome = 'Garagem'")), 0);
        QVERIFY(confirmacoes().isEmpty());
        // Number 1 was applied, as r.cabecalho shows, but ultima_seq stays at 0 because the page
        // didn't finish. The next collection receives number 1 again, which is harmless: it writes
        // the same values.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 0);

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        const Busca depois = buscar();
        QVERIFY(depois.ok);
        // With the trigger gone, the same provisional id creates the room once, and both numbers
        // are confirmed together.
        QCOMPARE(depois.r.comodosNovos, 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE nome = 'Garagem'")), 1);
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});
    }

    // Cada envio que não se lê conta, é confirmado com os outros e não impede o seguinte
    void naoLidos_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("byte mexido") << 1;
        QTest::newRow("envelope curto") << 2;
        QTest::newRow("versão 2") << 3;
        QTest::newRow("selado para outro id") << 4;
        QTest::newRow("outra chave") << 5;
        QTest::newRow("não é JSON") << 6;
        QTest::newRow("lista JSON") << 7;
        QTest::newRow("objeto vazio") << 8;
        QTest::newRow("id que não cabe num caminho") << 9;
        QTest::newRow("id número") << 10;
        QTest::newRow("404 do envelope") << 11;
        QTest::newRow("410 do envelope") << 12;
        QTest::newRow("arquivo da foto com barra") << 13;
        QTest::newRow("arquivo da foto vazio") << 14;
    }

    void naoLidos()
    {
        QFETCH(int, caso);
        // A submission of an unknown type passes without counting, so the single naoLidos expected
        // below can come from nothing but the damage done in each case.
        const QByteArray claro = QJsonDocument(desconhecido(0)).toJson(QJsonDocument::Compact);
        const QString id = QStringLiteral("ruim1");
        // Sealed to the session code and to the id "ruim1" together; an envelope opens just with
        // the same pair and the same key.
        QByteArray env = m_relay->selar(FakeVistoriaCampo::dadosAssociados(m_codigo, id), claro);
        switch (caso) {
        case 0: m_relay->lancarBruto(m_codigo, "json", env, id, QString(64, QLatin1Char('0'))); break;
        case 1:
            // Flips a single bit. The envelope is authenticated, so that is enough for it not to
            // open.
            env[20] = char(env.at(20) ^ 0x04);
            m_relay->lancarBruto(m_codigo, "json", env, id);
            break;
        case 2: m_relay->lancarBruto(m_codigo, "json", env.left(20), id); break;
        case 3:
            // The first byte is the version of the envelope; the rest stays as it was sealed.
            env[0] = '\x02';
            m_relay->lancarBruto(m_codigo, "json", env, id);
            break;
        // Sealed for "ruim1" but listed as "ruim2". The id is part of the associated data, so an
        // envelope delivered under another id doesn't open, even with the right key.
        case 4: m_relay->lancarBruto(m_codigo, "json", env, QStringLiteral("ruim2")); break;
        case 5: {
            // A second relay with a new key seals the same content for the same code and id, so
            // the key is the one thing that differs.
            FakeVistoriaCampo outro;
            QVERIFY(outro.conhecerLink(QStringLiteral("https://x/v/y#") + base64url(novaChave())));
            m_relay->lancarBruto(m_codigo, "json", outro.selar(FakeVistoriaCampo::dadosAssociados(m_codigo, id), claro), id);
            break;
        }
        case 6:
            m_relay->lancarBruto(m_codigo, "json", m_relay->selar(FakeVistoriaCampo::dadosAssociados(m_codigo, id), "não é json"), id);
            break;
        case 7:
            m_relay->lancarBruto(m_codigo, "json", m_relay->selar(FakeVistoriaCampo::dadosAssociados(m_codigo, id), "[1,2]"), id);
            break;
        case 8:
            m_relay->lancarBruto(m_codigo, "json", m_relay->selar(FakeVistoriaCampo::dadosAssociados(m_codigo, id), "{}"), id);
            break;
        case 9: {
            // The id is properly sealed, so the contents aren't the problem. It must not become
            // part of a request path, and the count of /arquivos/ requests below confirms that it
            // was never asked for.
            const QString mau = QStringLiteral("..%2F..%2Fbackup");
            m_relay->lancarBruto(m_codigo, "json", m_relay->selar(FakeVistoriaCampo::dadosAssociados(m_codigo, mau), claro), mau);
            break;
        }
        case 10:
            // Replaces the whole list with one entry whose id is the number 77 and not a text. As
            // nothing else can be listed, this case confirms up to 1 and asks for no file.
            m_relay->api().rota("GET", "/v1/vistorias/campo/{c}/lancamentos", 200,
                                QJsonObject{{"lancamentos", QJsonArray{QJsonObject{{"seq", 1}, {"id", 77}, {"tipo", "json"}}}},
                                            {"mais", false}});
            break;
        case 11:
        case 12:
            m_relay->lancarBruto(m_codigo, "json", env, id);
            // 404 and 410 mean that the envelope no longer exists, so asking again wouldn't help:
            // it is counted and passed over. The statuses in paraSemConfirmar stop the collection
            // instead.
            m_relay->falhar("GET", "/v1/vistorias/campo/{c}/arquivos/ruim1", caso == 11 ? 404 : 410);
            break;
        case 13:
        case 14:
            // The envelope opens normally here; what is refused is the photo's file name, one with
            // a path in it and the other empty.
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", caso == 13 ? "../vistorias/1/x" : ""},
                                                  {"id_comodo", m_sala}},
                            id);
            break;
        }
        // A second, good submission shows that the unreadable one doesn't block what follows: the
        // confirmation has to reach 2.
        if (caso != 10)
            m_relay->lancar(m_codigo, desconhecido(2));
        const Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.naoLidos, 1);
        // An unreadable submission isn't news from the phone, so the text says that nothing new
        // came and gives the count after it.
        QCOMPARE(b.r.texto(), QStringLiteral("Nada novo do celular. 1 envio(s) não puderam ser lidos."));
        QCOMPARE(confirmacoes(), QStringList{caso == 10 ? QStringLiteral("{\"ate_seq\":1}") : QStringLiteral("{\"ate_seq\":2}")});
        if (caso == 9 || caso == 10)
            QCOMPARE(pedidosDe(QStringLiteral("/arquivos/")), caso == 9 ? 1 : 0); // só o envio bom foi pedido
        // Just the envelopes that don't open leave this line in the log, with the number of the
        // submission to locate it.
        if (caso <= 5) {
            QVERIFY(CapturaDeLog::mensagens().join('\n').contains(
                QStringLiteral("VistoriaCampo: um arquivo do celular não decifrou (seq 1)")));
        }
    }

    // O que não é "não tem mais": para sem confirmar nada da página; a próxima busca pede de novo
    void paraSemConfirmar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem resposta") << 0 << QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
        QTest::newRow("401") << 401 << QStringLiteral("O servidor respondeu 401 (token_invalido).");
        QTest::newRow("403") << 403 << QStringLiteral("O servidor respondeu 403 (token_invalido).");
        QTest::newRow("408") << 408 << QStringLiteral("O servidor respondeu 408 (token_invalido).");
        QTest::newRow("429") << 429 << QStringLiteral("O servidor respondeu 429 (token_invalido).");
        QTest::newRow("500") << 500 << QStringLiteral("O servidor respondeu 500 (token_invalido).");
        QTest::newRow("503") << 503 << QStringLiteral("O servidor respondeu 503 (token_invalido).");
    }

    void paraSemConfirmar()
    {
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        m_relay->lancar(m_codigo, desconhecido(1));
        // The failure hits the second of three, so the test can tell what happens before it, at it
        // and after it.
        const QString segundo = m_relay->lancar(m_codigo, desconhecido(2));
        m_relay->lancar(m_codigo, desconhecido(3));
        const QString caminho = QStringLiteral("/v1/vistorias/campo/") + m_codigo + QStringLiteral("/arquivos/") + segundo;
        if (status == 0)
            m_relay->api().descartarPedidos([caminho](const FakeWebApi::Pedido &p) { return p.caminho == caminho; });
        else
            m_relay->falhar("GET", caminho, status, QJsonObject{{"erro", "token_invalido"}});
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, mensagem);
        QVERIFY(!recebendo());
        QVERIFY(confirmacoes().isEmpty());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 0);
        // Index 2 is the third submission: it was never asked for, because the collection stops at
        // the failure and doesn't jump over it.
        QCOMPARE(pedidosDe(QStringLiteral("/arquivos/") + m_relay->lancamentos(m_codigo).value(2).id), 0);

        // Lifts the rule that drops requests. The rows with a status need nothing undone, because
        // falhar answers a single request.
        m_relay->api().descartarPedidos({});
        m_relay->api().limparPedidos();
        const Busca depois = buscar();
        QVERIFY(depois.ok);
        // All three are confirmed at once, and the relay then drops them from its list.
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":3}")});
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 0);
    }

    // 404 da página: o link acabou no servidor, e acaba aqui também
    void paginaSumiuEsqueceASessao()
    {
        // Leaves a file waiting in the photo folder, as when a photo arrived without its
        // description, so the test can see it removed with the session.
        if (!Vistorias::pastaDasFotos(m_idVistoria).isEmpty()) {
            QDir().mkpath(Vistorias::pastaDasFotos(m_idVistoria));
            QFile f(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("f77")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_fotos (codigo, arquivo, tem_arquivo) VALUES (?, 'f77', 1)"),
                                 {m_codigo}));
        // From here on the relay answers 404 for the page. Unlike a 404 for one envelope, this
        // ends the whole session: its record, the waiting rows and their files all go.
        m_relay->vencer(m_codigo);
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado)."));
        QVERIFY(!sessaoDa(m_idVistoria).existe);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        if (!Vistorias::pastaDasFotos(m_idVistoria).isEmpty())
            QVERIFY(!QFile::exists(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("f77"))));
    }

    // An answer without a list is an error. A list that is empty, or whose entries aren't objects,
    // is accepted as nothing new. The empty body in the last row selects the separate branch for a
    // repeated page.
    void respostasEstranhasDaPagina_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("ok");
        QTest::newRow("sem JSON") << QByteArray("<html>oi</html>") << false;
        QTest::newRow("sem a lista") << QByteArray("{\"mais\":true}") << false;
        // The server promises more but sends nothing. Following "mais" alone would ask forever, so
        // an empty page has to end the collection.
        QTest::newRow("lista vazia e mais") << QByteArray("{\"lancamentos\":[],\"mais\":true}") << true;
        QTest::newRow("itens que não são objetos") << QByteArray("{\"lancamentos\":[1,\"x\",null]}") << true;
        QTest::newRow("seq repetido e antigo") << QByteArray() << true;
    }

    void respostasEstranhasDaPagina()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, ok);
        if (corpo.isEmpty()) {
            // Um servidor que repete a página: o que já foi confirmado não se aplica outra vez
            m_relay->lancar(m_codigo, desconhecido(1));
            QVERIFY(buscar().ok);
            m_relay->lancar(m_codigo, desconhecido(2));
            const QString dois = m_relay->lancamentos(m_codigo).value(0).id;
            QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistoria_campo SET ultima_seq = 1")));
            // This route gives the same page each time: number 2, number 1, number 2 again, and
            // always "mais". Number 1 isn't above ultima_seq and isn't fetched; the same envelope
            // listed twice is fetched once.
            m_relay->api().rota("GET", "/v1/vistorias/campo/{c}/lancamentos", [dois](const FakeWebApi::Pedido &) {
                const QJsonObject e1{{"seq", 1}, {"id", "velho"}, {"tipo", "json"}};
                const QJsonObject e2{{"seq", 2}, {"id", dois}, {"tipo", "json"}};
                return FakeWebApi::Resposta::json(200, QJsonObject{{"lancamentos", QJsonArray{e2, e1, e2}}, {"mais", true}});
            });
            m_relay->api().limparPedidos();
            const Busca b = buscar();
            QVERIFY2(b.ok, qPrintable(b.mensagem));
            QCOMPARE(pedidosDe(QStringLiteral("/arquivos/velho")), 0);
            QCOMPARE(pedidosDe(QStringLiteral("/arquivos/") + dois), 1);
            // "mais" com tudo já visto: a segunda volta não tem nada novo e para
            QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});
            QCOMPARE(pedidosDe(QStringLiteral("/lancamentos?")), 2);
            return;
        }
        // Sends the body as it is with status 200, so the decision rests on the content and not on
        // the status.
        m_relay->falharBruto("GET", "/v1/vistorias/campo/{c}/lancamentos", 200, corpo);
        const Busca b = buscar();
        QCOMPARE(b.ok, ok);
        if (!ok)
            QCOMPARE(b.mensagem, QStringLiteral("O servidor respondeu sem a lista do que veio do celular. Tente de novo."));
        // Holds for the accepted and the refused answers alike: entries that aren't objects don't
        // even count as unreadable.
        QCOMPARE(b.r.texto(), QStringLiteral("Nada novo do celular."));
        QVERIFY(confirmacoes().isEmpty());
        // A strange answer doesn't prove that the link has ended, so the session stays, unlike
        // after the 404 above.
        QVERIFY(sessaoDa(m_idVistoria).existe);
    }

    // Páginas de 200 por seq: a seguinte começa depois do que foi confirmado
    void paginasDe200()
    {
        // 230 submissions make one full page of 200 and another of 30.
        for (int i = 1; i <= 230; ++i)
            m_relay->lancar(m_codigo, desconhecido(i));
        const Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(confirmacoes(), (QStringList{QStringLiteral("{\"ate_seq\":200}"), QStringLiteral("{\"ate_seq\":230}")}));
        QStringList paginas;
        for (const QString &c : m_relay->chamadas())
            if (c.contains(QLatin1String("/lancamentos?")))
                paginas << c.mid(c.indexOf(QLatin1Char('?')) + 1);
        QCOMPARE(paginas, (QStringList{QStringLiteral("depois=0&limite=200"), QStringLiteral("depois=200&limite=200")}));
        QCOMPARE(pedidosDe(QStringLiteral("/arquivos/")), 230);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 230);
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 0);
    }

    // A confirmação que falha: o número anda aqui (foi aplicado), o servidor guarda
    void confirmacaoQueFalha()
    {
        m_relay->lancar(m_codigo, desconhecido(1));
        m_relay->falhar("POST", "/v1/vistorias/campo/{c}/confirmar", 502, QJsonObject{{"erro", "proxy"}});
        const Busca b = buscar();
        // The submission was applied, yet the collection reports failure, because the server
        // wasn't told. ultima_seq moves to 1 all the same, and that is what prevents a second
        // application.
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("O servidor respondeu 502 (proxy)."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 1);
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 1);
        m_relay->api().limparPedidos();
        QVERIFY(buscar().ok);
        // The relay still holds number 1, but the request asks for what comes after it, so it
        // isn't fetched again.
        QVERIFY(m_relay->chamadas().value(0).endsWith(QLatin1String("depois=1&limite=200")));
    }

    // As duas metades de uma foto, em qualquer ordem e em buscas diferentes
    void fotoEmDuasMetades_data()
    {
        QTest::addColumn<bool>("descricaoAntes");
        QTest::addColumn<bool>("buscasSeparadas");
        QTest::addColumn<QString>("fotoEntrada");
        QTest::addColumn<bool>("liga");
        QTest::newRow("descrição antes, mesma busca") << true << false << QStringLiteral("00aa11bb22cc33dd") << true;
        QTest::newRow("arquivo antes, mesma busca") << false << false << QStringLiteral("00aa11bb22cc33dd") << true;
        QTest::newRow("descrição antes, outra busca") << true << true << QString() << false;
        QTest::newRow("arquivo antes, outra busca") << false << true << QStringLiteral("00aa11bb22cc33dd") << true;
        QTest::newRow("ponto em maiúsculas não liga") << true << false << QStringLiteral("00AA11BB22CC33DD") << false;
        QTest::newRow("ponto curto não liga") << false << false << QStringLiteral("00aa11") << false;
    }

    void fotoEmDuasMetades()
    {
        QFETCH(bool, descricaoAntes);
        QFETCH(bool, buscasSeparadas);
        QFETCH(QString, fotoEntrada);
        QFETCH(bool, liga);
        const QString arquivo = QStringLiteral("foto-17");
        const QJsonObject descricao{{"tipo", "foto"}, {"arquivo", arquivo}, {"id_comodo", m_sala},
                                    {"foto_entrada", fotoEntrada}};
        // This local name hides the helper function jpeg, which is why the call has to be
        // qualified.
        const QByteArray jpeg = VistoriaDeTeste::jpeg(1200, 900, 4);
        Busca b;
        if (descricaoAntes)
            m_relay->lancar(m_codigo, descricao);
        else
            m_relay->lancarFoto(m_codigo, jpeg, arquivo);
        // With one half alone, no photo enters and one row waits for the other half. A file is on
        // disk just when the image came first; a description that came first leaves only the row.
        if (buscasSeparadas) {
            b = buscar();
            QVERIFY2(b.ok, qPrintable(b.mensagem));
            QCOMPARE(b.r.fotos, 0);
            QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 1);
            QCOMPARE(QFile::exists(Interno::arquivoDoCelular(m_idVistoria, arquivo)), !descricaoAntes);
        }
        if (descricaoAntes)
            m_relay->lancarFoto(m_codigo, jpeg, arquivo);
        else
            m_relay->lancar(m_codigo, descricao);
        b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.fotos, 1);
        QCOMPARE(b.r.texto(), QStringLiteral("Chegaram do celular: 1 foto."));
        const QStringList fotos = Vistorias::fotosDoComodo(m_idVistoria, m_sala);
        QCOMPARE(fotos.size(), 1);
        // No photo with this id is inserted in the test, so what the check shows is that the value
        // is stored by its form, not looked up.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_foto_base FROM vistoria_fotos WHERE id = ?"), {fotos.at(0)}).toString(),
                 liga ? fotoEntrada : QString());
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(m_idVistoria, fotos.at(0), true)));
        // Once the halves have met, neither the waiting row nor the waiting file may remain, or a
        // later collection could find them again.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        QVERIFY(!QFile::exists(Interno::arquivoDoCelular(m_idVistoria, arquivo)));

        // Os dois de novo (uma busca que parou antes de confirmar): a foto já está, nada muda
        m_relay->lancarFoto(m_codigo, jpeg, arquivo + QStringLiteral("b"));
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", arquivo + QStringLiteral("b")}, {"id_comodo", m_sala}});
        b = buscar();
        QVERIFY(b.ok);
        QCOMPARE(b.r.fotos, 0);
        QCOMPARE(b.r.naoLidos, 0);
        QCOMPARE(Vistorias::fotosDoComodo(m_idVistoria, m_sala).size(), 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        QVERIFY(!CapturaDeLog::mensagens().join('\n').contains(QStringLiteral("foto do celular não entrou")));
    }

    // A foto do celular que entrou na vistoria, mas cujo lançamento o banco não terminou de gravar: a
    // linha dela volta e os dois arquivos dela saem da pasta (só o que veio do celular fica, para a próxima
    // busca); com o banco de volta, a foto entra inteira
    void fotoQueOBancoNaoTerminaNaoDeixaArquivos()
    {
        const QString arquivo = QStringLiteral("foto-31");
        // Refuses the removal of the waiting row, which comes after the photo has been put in the
        // inspection. The failure therefore comes at the last step, with the photo's row and files
        // already made.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON vistoria_campo_fotos "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", arquivo}, {"id_comodo", m_sala}});
        m_relay->lancarFoto(m_codigo, VistoriaDeTeste::jpeg(1200, 900, 6), arquivo);
        Busca b = buscar();
        QVERIFY(!b.ok);
        QVERIFY2(b.mensagem.contains(QLatin1String("disco cheio")), qPrintable(b.mensagem));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 0);
        const QString doCelular = QFileInfo(Interno::arquivoDoCelular(m_idVistoria, arquivo)).fileName();
        // The folder holds exactly one file, the one that came from the phone. Files are outside
        // the database transaction, so undoing the row wouldn't remove the other two by itself.
        QCOMPARE(QDir(Vistorias::pastaDasFotos(m_idVistoria)).entryList(QDir::Files), QStringList{doCelular});

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.fotos, 1);
        const QStringList fotos = Vistorias::fotosDoComodo(m_idVistoria, m_sala);
        QCOMPARE(fotos.size(), 1);
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(m_idVistoria, fotos.at(0), true)));
        // The last argument chooses between the two files of a photo; both must be back after the
        // retry.
        QVERIFY(QFile::exists(Vistorias::arquivoFoto(m_idVistoria, fotos.at(0), false)));
    }

    // A transferência que cai no meio (o tamanho prometido não chegou) é "sem resposta": nada se conta
    // como ilegível, nada se confirma, e a próxima busca pede o mesmo envio de novo, inteiro. O envelope
    // comprimido que o servidor mandou sem ser pedido e chegou cortado (com a conexão que cai, ou cortado na
    // origem com o tamanho dele) também; o inteiro e comprimido vale pelo que descomprime
    void transferenciaCortada_data()
    {
        QTest::addColumn<bool>("foto");
        QTest::addColumn<int>("compressao"); // 0: nenhuma; 1: gzip, a conexão cai; 2: gzip cortado na origem
        QTest::newRow("item") << false << 0;
        QTest::newRow("foto") << true << 0;
        QTest::newRow("item em gzip, conexão que cai") << false << 1;
        QTest::newRow("item em gzip cortado na origem") << false << 2;
        QTest::newRow("foto em gzip, conexão que cai") << true << 1;
        QTest::newRow("foto em gzip cortada na origem") << true << 2;
    }

    void transferenciaCortada()
    {
        QFETCH(bool, foto);
        QFETCH(int, compressao);
        if (foto) {
            m_relay->lancarFoto(m_codigo, VistoriaDeTeste::jpeg(1200, 900, 7), QStringLiteral("foto-3"));
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", "foto-3"}, {"id_comodo", m_sala}});
        } else {
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso},
                                                  {"estado", "ruim"}, {"observacao", "trinca grande"}});
        }
        // First in the list: the image itself in the photo rows, with its description behind it as
        // number 2, or the item in the others.
        const FakeVistoriaCampo::Lancamento l = m_relay->lancamentos(m_codigo).value(0);
        const QByteArray gz = OndrelNfse::gzip(l.envelope);
        const FakeWebApi::Cabecalhos comprimido{{"Content-Encoding", "gzip"}};
        const QString caminho = QStringLiteral("/v1/vistorias/campo/{c}/arquivos/") + l.id;
        // Three ways to lose half the content. With 0 the plain envelope is sent, with 1 the
        // complete gzip, and both are cut on the way. With 2 the body is half a gzip whose length
        // agrees with what is announced, so just the decompression can show that it is incomplete.
        FakeWebApi::Resposta cortada = compressao == 0   ? FakeWebApi::Resposta::bytes(200, l.envelope)
                                       : compressao == 1 ? FakeWebApi::Resposta::bytes(200, gz, "application/octet-stream", comprimido)
                                                         : FakeWebApi::Resposta::bytes(200, gz.left(gz.size() / 2),
                                                                                       "application/octet-stream", comprimido);
        // Cuts the transfer at half the body, so the size promised doesn't arrive. Case 2 is
        // already short and isn't cut again.
        if (compressao < 2)
            cortada.cortarCorpoEm = cortada.corpo.size() / 2;
        m_relay->responder("GET", caminho, cortada);

        const Busca b = buscar();
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo."));
        QCOMPARE(b.r.naoLidos, 0);
        QCOMPARE(b.r.texto(), QStringLiteral("Nada novo do celular."));
        QVERIFY(confirmacoes().isEmpty());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 0);
        // Nothing leaves the relay: one submission for the item, two for the photo.
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), foto ? 2 : 1);
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("bom"));
        QCOMPARE(observacaoDoItem(m_piso), QStringLiteral("sem riscos"));
        QVERIFY(Vistorias::fotosDoComodo(m_idVistoria, m_sala).isEmpty());
        QVERIFY(!QFile::exists(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("foto-3"))));

        // For the gzip rows, the retry gets the whole body, still compressed, and has to be
        // accepted for what it holds once decompressed. The uncompressed rows get the relay's
        // normal answer.
        if (compressao > 0)
            m_relay->responder("GET", caminho, FakeWebApi::Resposta::bytes(200, gz, "application/octet-stream", comprimido));
        const Busca depois = buscar();
        QVERIFY2(depois.ok, qPrintable(depois.mensagem));
        QCOMPARE(depois.r.naoLidos, 0);
        if (foto) {
            QCOMPARE(depois.r.texto(), QStringLiteral("Chegaram do celular: 1 foto."));
            QCOMPARE(Vistorias::fotosDoComodo(m_idVistoria, m_sala).size(), 1);
        } else {
            QCOMPARE(depois.r.texto(), QStringLiteral("Chegaram do celular: 1 item."));
            QCOMPARE(estadoDoItem(m_piso), QStringLiteral("ruim"));
            QCOMPARE(observacaoDoItem(m_piso), QStringLiteral("trinca grande"));
        }
        // A photo takes two submissions, the image and its description, so its confirmation goes
        // to 2, while the item's goes to 1.
        QCOMPARE(confirmacoes(), QStringList{foto ? QStringLiteral("{\"ate_seq\":2}") : QStringLiteral("{\"ate_seq\":1}")});
    }

    // A foto que o banco não gravou não é foto ilegível: a busca para com o motivo do banco, o arquivo de
    // espera e o envio ficam, e a próxima busca a importa
    void fotoQueNaoGravaFicaParaDepois()
    {
        // Refuses the photo's own row, at an earlier step than in
        // fotoQueOBancoNaoTerminaNaoDeixaArquivos.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_fotos "
                                                "BEGIN SELECT RAISE(ABORT, 'banco travado'); END")));
        m_relay->lancarFoto(m_codigo, VistoriaDeTeste::jpeg(1200, 900, 9), QStringLiteral("foto-8"));
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", "foto-8"}, {"id_comodo", m_sala}});
        const Busca b = buscar();
        QVERIFY(!b.ok);
        // QSqlError joins the database's text and the driver's with a space: "banco travado" is
        // the trigger's reason and "Unable to fetch row" comes from Qt's SQLite driver.
        QCOMPARE(b.mensagem, QStringLiteral("Não consegui gravar o que veio do celular.\nbanco travado Unable to fetch row"));
        QCOMPARE(b.r.fotos, 0);
        QCOMPARE(b.r.naoLidos, 0);
        QVERIFY(confirmacoes().isEmpty());
        // Both halves are still on the server and the image also waits on disk, so the retry has
        // what it needs once the database accepts the row.
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 2);
        QVERIFY(QFile::exists(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("foto-8"))));
        QVERIFY(Vistorias::fotosDoComodo(m_idVistoria, m_sala).isEmpty());

        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        const Busca depois = buscar();
        QVERIFY2(depois.ok, qPrintable(depois.mensagem));
        QCOMPARE(depois.r.texto(), QStringLiteral("Chegaram do celular: 1 foto."));
        QCOMPARE(Vistorias::fotosDoComodo(m_idVistoria, m_sala).size(), 1);
        QVERIFY(!QFile::exists(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("foto-8"))));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});
    }

    // A mensagem da falha traz o motivo do comando que falhou, não o da conexão
    void motivoDoBancoNaMensagem_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<int>("caso");
        QTest::newRow("item mudado") << QStringLiteral("BEFORE UPDATE ON vistoria_itens") << 0;
        QTest::newRow("cômodo novo") << QStringLiteral("BEFORE INSERT ON vistoria_comodos") << 1;
        QTest::newRow("item novo") << QStringLiteral("BEFORE INSERT ON vistoria_itens") << 2;
    }

    void motivoDoBancoNaMensagem()
    {
        QFETCH(QString, gatilho);
        QFETCH(int, caso);
        // The trigger's text is unusual enough that finding it in the message proves that the
        // reason came from the failed statement.
        QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'sem espaco'); END").arg(gatilho)));
        if (caso == 0)
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso}, {"estado", "ruim"}});
        else if (caso == 1)
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "comodo"}, {"id_comodo", "tmp-c"}, {"comodo_nome", "Quintal"}});
        else
            m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", "tmp-i"},
                                                  {"item_nome", "Rodapé"}});
        const Busca b = buscar();
        QVERIFY(!b.ok);
        QVERIFY2(b.mensagem.startsWith(QStringLiteral("Não consegui gravar o que veio do celular.\n")), qPrintable(b.mensagem));
        QVERIFY2(b.mensagem.contains(QLatin1String("sem espaco")), qPrintable(b.mensagem));
        QVERIFY(confirmacoes().isEmpty());
    }

    // Cada envio da lista é pedido, também o de número repetido, zero, em texto ou com casas; a
    // confirmação vai até o maior número válido, e nenhum envio que não se viu é confirmado
    void numerosEstranhosDaPagina()
    {
        // The ids are given by hand so that the list written below can name them. The relay
        // numbers these submissions itself, but that list replaces its numbers.
        const QString a = m_relay->lancar(m_codigo, desconhecido(1), QStringLiteral("env-a"));
        const QString repetido = m_relay->lancar(m_codigo, desconhecido(2), QStringLiteral("env-b"));
        const QString zero = m_relay->lancar(m_codigo, desconhecido(3), QStringLiteral("env-c"));
        const QString texto = m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso},
                                                                    {"estado", "ruim"}, {"observacao", "trinca grande"}},
                                              QStringLiteral("env-d"));
        const QString casas = m_relay->lancar(m_codigo, desconhecido(5), QStringLiteral("env-e"));
        const QString tres = m_relay->lancar(m_codigo, desconhecido(6), QStringLiteral("env-f"));
        const QString enorme = m_relay->lancar(m_codigo, desconhecido(7), QStringLiteral("env-g"));
        // The numbers are 1, 1 again, 0, the text "7", 1.5, 3 and 1.3e23. Just 1 and 3 are usable
        // for the confirmation, so 3 is the limit, even though the entry with "7" is applied.
        m_relay->falharBruto("GET", "/v1/vistorias/campo/{c}/lancamentos", 200,
                             QByteArrayLiteral("{\"lancamentos\":[{\"seq\":1,\"id\":\"env-a\"},{\"seq\":1,\"id\":\"env-b\"},"
                                               "{\"seq\":0,\"id\":\"env-c\"},{\"seq\":\"7\",\"id\":\"env-d\"},"
                                               "{\"seq\":1.5,\"id\":\"env-e\"},{\"seq\":3,\"id\":\"env-f\"},"
                                               "{\"seq\":1.3e23,\"id\":\"env-g\"}],\"mais\":false}"));
        const Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        // Two entries with number 1 are both fetched because their ids differ. In
        // respostasEstranhasDaPagina, it was the same id listed twice, and that was fetched once.
        for (const QString &id : {a, repetido, zero, texto, casas, tres, enorme})
            QCOMPARE(pedidosDe(QStringLiteral("/arquivos/") + id), 1);
        // The item came under the number written as text, so a bad number doesn't keep a readable
        // submission from being applied.
        QCOMPARE(b.r.itens, 1);
        QCOMPARE(b.r.naoLidos, 0);
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("ruim"));
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":3}")});
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 3);
    }

    // O envelope que não é o que o servidor listou (outro SHA-256: um pedaço, outro arquivo) é uma resposta a
    // pedir de novo, não um envio ilegível: a busca para sem confirmar nada, o item fica como estava, e a busca
    // seguinte, com o envelope certo, aplica e confirma
    void envioDiferenteDoListado_data()
    {
        QTest::addColumn<int>("caso");
        QTest::newRow("outro sha256 na lista") << 0;
        QTest::newRow("cortado na origem, resposta completa") << 1;
        QTest::newRow("sha256 em maiúsculas confere") << 2;
    }

    void envioDiferenteDoListado()
    {
        QFETCH(int, caso);
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_parede}, {"estado", "ruim"}});
        const QString alvo = m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", m_sala}, {"id_item", m_piso},
                                                                   {"estado", "ruim"}, {"observacao", "trinca grande"}});
        const FakeVistoriaCampo::Lancamento l = m_relay->lancamentos(m_codigo).value(1);
        // The first entry has no sha256, so there is nothing to compare it with and it is
        // accepted; case 2 confirms this by counting two items.
        QByteArray lista = QJsonDocument(QJsonObject{
            {"lancamentos", QJsonArray{QJsonObject{{"seq", 1}, {"id", m_relay->lancamentos(m_codigo).value(0).id}, {"tipo", "json"}},
                                       QJsonObject{{"seq", 2}, {"id", alvo}, {"tipo", "json"},
                                                   {"sha256", caso == 0   ? QString(64, QLatin1Char('a'))
                                                              : caso == 2 ? l.sha256.toUpper()
                                                                          : l.sha256}}}},
            {"mais", false}}).toJson(QJsonDocument::Compact);
        m_relay->falharBruto("GET", "/v1/vistorias/campo/{c}/lancamentos", 200, lista);
        // The answer is complete as far as HTTP can tell, so the comparison with the listed hash
        // is what reveals the missing half.
        if (caso == 1)
            m_relay->falharBruto("GET", QStringLiteral("/v1/vistorias/campo/{c}/arquivos/") + alvo, 200,
                                 l.envelope.left(l.envelope.size() / 2));
        const Busca b = buscar();
        if (caso == 2) {
            QVERIFY2(b.ok, qPrintable(b.mensagem));
            QCOMPARE(b.r.itens, 2);
            QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});
            return;
        }
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("Um envio do celular chegou diferente do que o servidor listou (um pedaço, ou outro "
                                            "arquivo). Nada desta busca foi confirmado ao servidor: tente de novo."));
        QCOMPARE(b.r.naoLidos, 0);
        QVERIFY(confirmacoes().isEmpty());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT ultima_seq FROM vistoria_campo")).toInt(), 0);
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 2);
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("bom"));
        QCOMPARE(observacaoDoItem(m_piso), QStringLiteral("sem riscos"));

        // The replaced answers served one request each, so this time the relay's own list and the
        // whole envelope arrive.
        const Busca depois = buscar();
        QVERIFY2(depois.ok, qPrintable(depois.mensagem));
        QCOMPARE(depois.r.naoLidos, 0);
        QCOMPARE(estadoDoItem(m_piso), QStringLiteral("ruim"));
        QCOMPARE(observacaoDoItem(m_piso), QStringLiteral("trinca grande"));
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});
    }

    // Um envio maior que uma foto (um servidor que manda sem parar) é recusado enquanto chega, com a frase, e nada
    // se confirma
    void envioGrandeDemais()
    {
        // Lowers the limit for photos to 32 KB so that an ordinary test image exceeds it. The
        // previous limit is returned and kept for putting back.
        const qint64 antes = ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, 32 * 1024);
        m_relay->lancarFoto(m_codigo, VistoriaDeTeste::jpeg(1200, 900, 7), QStringLiteral("foto-6"));
        const Busca b = buscar();
        // Restored before the first check: a QVERIFY that fails leaves the function at once, and
        // the small limit would then stay for the following tests.
        ApiHttp::trocarLimite(ApiHttp::Tamanho::Foto, antes);
        QVERIFY(!b.ok);
        QCOMPARE(b.mensagem, QStringLiteral("A resposta do servidor passou de 32 KB, o máximo para o que ela traz, e foi "
                                            "recusada: nada dela foi usado."));
        QCOMPARE(b.r.naoLidos, 0);
        QVERIFY(confirmacoes().isEmpty());
        // The photo stays on the server, since a refusal for size is a failed collection and not
        // an unreadable submission.
        QCOMPARE(m_relay->lancamentos(m_codigo).size(), 1);
    }

    // O celular pode dar o mesmo id provisório a um cômodo e a um item ("p1" para os dois): são dois, cada um no
    // seu tipo. O item entra no cômodo novo, nada some calado, e o mesmo par de novo não cria nada
    void comodoEItemComOMesmoIdProvisorio()
    {
        // The room and the item share "p1". If the type weren't part of the lookup, the item would
        // be resolved to the room's id, or taken for one already created.
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "comodo"}, {"id_comodo", "p1"}, {"comodo_nome", "Varanda"}});
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", "p1"}, {"comodo_nome", "Varanda"}, {"id_item", "p1"},
                                              {"item_nome", "Churrasqueira"}, {"estado", "ruim"}});
        // O item provisório "p1" num cômodo conhecido também é o mesmo item
        Busca b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.comodosNovos, 1);
        QCOMPARE(b.r.itens, 1);
        QCOMPARE(b.r.naoLidos, 0);
        QCOMPARE(b.r.texto(), QStringLiteral("Chegaram do celular: 1 item, 1 cômodo novo."));
        const int varanda = BancoTeste::valor(QStringLiteral("SELECT id FROM vistoria_comodos WHERE nome = 'Varanda'")).toInt();
        QVERIFY(varanda > 0);
        const int churrasqueira =
            BancoTeste::valor(QStringLiteral("SELECT id FROM vistoria_itens WHERE nome = 'Churrasqueira' AND id_comodo = ?"), {varanda})
                .toInt();
        QVERIFY(churrasqueira > 0);
        QCOMPARE(estadoDoItem(churrasqueira), QStringLiteral("ruim"));
        // Joins the two mappings of "p1" in order of type into one text, such as
        // "comodo:3,item:4", so a missing, extra or swapped mapping shows in a single comparison.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(tipo || ':' || id_real, ',') FROM "
                                                  "(SELECT tipo, id_real FROM vistoria_campo_ids WHERE provisorio = 'p1' ORDER BY tipo)"))
                     .toString(),
                 QStringLiteral("comodo:%1,item:%2").arg(varanda).arg(churrasqueira));
        QCOMPARE(confirmacoes(), QStringList{QStringLiteral("{\"ate_seq\":2}")});

        // Without any names this time: the room and the item can be found just through the ids
        // remembered from the first collection.
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "item"}, {"id_comodo", "p1"}, {"id_item", "p1"}, {"estado", "regular"}});
        b = buscar();
        QVERIFY2(b.ok, qPrintable(b.mensagem));
        QCOMPARE(b.r.itens, 1);
        QCOMPARE(b.r.comodosNovos, 0);
        QCOMPARE(estadoDoItem(churrasqueira), QStringLiteral("regular"));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_itens WHERE id_comodo = ?"), {varanda}), 1);
        // Sala, Cozinha and Varanda: the repeated "p1" made no further room.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_comodos WHERE id_vistoria = ?"), {m_idVistoria}), 3);
    }

    // Bytes que não são imagem, e a imagem cortada no celular (o BMP cortado o Qt ainda abre, com o que falta em
    // preto): não entram, e o usuário sabe que algo não se leu
    void fotoQueNaoEImagem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("não é imagem") << QByteArray("isto não é um JPEG");
        QImage imagem(120, 90, QImage::Format_RGB32);
        imagem.fill(qRgb(30, 140, 200));
        // Each image is saved whole in memory and cut to 60% of its bytes, so it starts with a
        // valid header and lacks the end of the data.
        for (const char *formato : {"BMP", "PNG"}) {
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            QVERIFY(imagem.save(&b, formato));
            QTest::newRow(qPrintable(QStringLiteral("%1 cortado").arg(QLatin1String(formato)))) << b.data().left(b.data().size() * 6 / 10);
        }
    }
    void fotoQueNaoEImagem()
    {
        QFETCH(QByteArray, bytes);
        m_relay->lancarFoto(m_codigo, bytes, QStringLiteral("ruim"));
        m_relay->lancar(m_codigo, QJsonObject{{"tipo", "foto"}, {"arquivo", "ruim"}, {"id_comodo", m_sala}});
        const Busca b = buscar();
        // A bad image doesn't fail the collection, because asking for the same bytes again would
        // give the same result.
        QVERIFY(b.ok);
        QCOMPARE(b.r.fotos, 0);
        // Two submissions arrived, but the broken photo counts once.
        QCOMPARE(b.r.naoLidos, 1);
        QVERIFY(CapturaDeLog::mensagens().join('\n').contains(QStringLiteral("VistoriaCampo: foto do celular não entrou:")));
        // The waiting row and file go too, so later collections don't try the image again. In
        // fotoQueNaoGravaFicaParaDepois they stay, because there the fault was the database's and
        // a retry can work.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        QVERIFY(!QFile::exists(Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("ruim"))));
    }
};

// Also creates the application object, which the network requests and the waits on the event loop
// in these tests need.
QTEST_MAIN(TstVistoriaCampoReceber)
#include "tst_vistoriacamporeceber.moc"
