/*
 * Runs the sync singleton SyncRede, with SyncLocal, SyncLotes and ApiHttp behind it, against a
 * fake HTTP server and a fresh test database. Before each test, init builds the database, the HTTP
 * server and the fake sync service on top of it, installs this computer as number 3 and puts the
 * singleton back to its starting state. A test then plants local changes or server lotes, starts
 * one operation, waits for its callback and compares the message, the database rows, the
 * sync_estado keys and the requests the server saw. Since the singleton outlives each test,
 * cleanup waits for a running cycle to end before it takes the fakes and the database down, in
 * that order.
 */
#include "BancoTeste.h"
#include "FakeSync.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comum/nfse/OndrelNfse.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRede.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <sodium.h>

#include <functional>
#include <memory>

namespace {

constexpr int kEste = 3;  // este computador
// Rows that belong to this computer get ids built as kOutro * 10000000 + n, for example 50000001.
// They stay far from the small ids (1, 2, 100 and so on) that the tests insert as local rows, so a
// received row does not land on a local one.
constexpr int kOutro = 5; // o outro computador da rede
const char *const kPython = "/usr/bin/python3";
// Compared as the beginning of a message and not as the whole of it: the failure tests check with
// startsWith and skip the exact comparison when this is the expected text, because further detail
// may follow it.
const QString kSemRede = QStringLiteral("Sem conexão com o servidor do tarvelo.");
const QString kRevogado = QStringLiteral("Este computador foi tirado da rede (revogado). Peça a quem administra para reativar.");
const QString kChaveDiferente = QStringLiteral("Não consegui abrir um lote da rede: a chave dos dados deste computador é "
                                               "diferente (entre na rede pela recuperação do backup).");

// Builds a fixed 32-byte key, the length secretbox requires. Byte i is semente + 7 * i cut to one
// char, so the default gives 11, 18, 25 and so on, wrapping past the char range. Another seed
// changes each byte, so chaveDeTeste(99) is a well-formed key that cannot open what the default
// key sealed.
QByteArray chaveDeTeste(char semente = 11)
{
    QByteArray k(32, '\0');
    for (int i = 0; i < 32; ++i)
        k[i] = char(semente + i * 7);
    return k;
}

// Inserts the key or replaces its value, so a test can set a key that instalar has already
// written. The ON CONFLICT clause needs chave to be unique in sync_estado. The result of exec is
// not checked here, so a failed write shows up only in the comparisons that follow.
void gravarEstado(const QString &chave, const QString &valor)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO sync_estado (chave, valor) VALUES (?, ?) ON CONFLICT(chave) DO UPDATE SET "
                                    "valor = excluded.valor"),
                     {chave, valor});
}

QString lerEstado(const QString &chave)
{
    return BancoTeste::valor(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = ?"), {chave}).toString();
}

int contar(const QString &sql, const QVariantList &params = {}) { return BancoTeste::contar(sql, params); }

// Uma pessoa gravada aqui (a captura, ligada, anota a mudança)
void novaPessoa(int id, const QString &nome)
{
    // With capture on, each insertion counts as one pending change. The tests lean on this
    // one-to-one relation: tique inserts N people and first checks that SyncLocal::pendentes() is
    // exactly N. With capture off, the same call leaves nothing to send.
    BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"), {id, nome});
}

// O lote de outro computador, como ele o mandaria: o JSON e o envelope com a chave da rede
QByteArray loteDoOutro(const QJsonArray &mudancas, const QString &loteId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                       int computador = kOutro)
{
    // The default loteId is evaluated at each call, so two lotes built without an explicit id
    // never share one. The compact JSON has no spaces, and recebimentoRecusado depends on that
    // when it turns "formato":1 into "formato":2 by plain text replacement.
    const QJsonObject lote{{"formato", 1}, {"computador", computador}, {"nome", "Gerente"}, {"lote_id", loteId},
                           {"mudancas", mudancas}};
    return QJsonDocument(lote).toJson(QJsonDocument::Compact);
}

// The shape of one change: t is the table, o the operation (i inserts), k the key object, b the
// numeric base and c the object with the columns. The rows of loteMalformadoNaoEntra_data break
// these one at a time, so a change of shape here must be followed there.
QJsonObject insercaoDePessoa(int id, const QString &nome)
{
    return QJsonObject{{"t", "pessoas"}, {"o", "i"}, {"k", QJsonObject{{"id", id}}}, {"b", 0},
                       {"c", QJsonObject{{"id", id}, {"nome", nome}}}};
}

// Returns copies in order of arrival. The path is matched by its beginning, so "/v1/sync/lotes"
// gathers the list requests and also the downloads such as "/v1/sync/lotes/3". Add the final slash
// to get the downloads alone. The query string is a separate field and takes no part in the match.
QList<FakeWebApi::Pedido> pedidosDe(const FakeWebApi &api, const QByteArray &metodo, const QString &comeco)
{
    QList<FakeWebApi::Pedido> lista;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.metodo == metodo && p.caminho.startsWith(comeco))
            lista.append(p);
    return lista;
}

// O resultado de uma operação assíncrona do ciclo
struct Resultado
{
    // Set by the callback, so it tells "not answered yet" apart from "answered with failure",
    // which ok alone cannot do. Tests that expect an immediate refusal check it with no waiting at
    // all.
    bool veio = false;
    bool ok = false;
    QString mensagem;
    // Counts the calls instead of just noting one, so a test can prove that the conclusion comes
    // exactly once even when a cycle passes through several steps or runs twice.
    int vezes = 0;
    // The returned function keeps a pointer to this object. The Resultado must therefore stay
    // alive, and stay at the same address, until the operation has answered; the tests keep it as
    // a local variable and wait on it before returning.
    SyncRede::Conclusao conclusao()
    {
        return [this](bool o, const QString &m) {
            veio = true;
            ok = o;
            mensagem = m;
            ++vezes;
        };
    }
    // Runs the event loop until the callback comes, which the network answers need in order to
    // arrive. If the answer already came synchronously it returns true at once. On timeout it
    // returns false, so callers wrap it in QVERIFY. Tests that apply a foto pass 60000 instead of
    // the default 20 seconds.
    bool esperar(int limiteMs = 20000)
    {
        return QTest::qWaitFor([this] { return veio; }, limiteMs);
    }
};

} // namespace

// Qt Test finds the private slots by name: initTestCase runs once, init and cleanup run around
// each test and around each row of a data table, and a slot ending in _data feeds the slot with
// the same name. The tests read and set SyncRede members such as m_ocupado and m_ultimaContagem
// directly, so renaming or changing the meaning of those members breaks them.
class TstSyncCiclo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void semRede();
    void jaOcupado();
    void tique_data();
    void tique();
    void anuncio_data();
    void anuncio();
    void revogadoParaDeCapturar();
    void reativadoNoServidorVoltaACapturar();
    void revogadoReabertoSemConexao();
    void cicloCompleto();
    void fotoPendente();
    void fotoPendenteDepoisCicloInteiro();
    void fotoPendenteContaOQueFicouDeFora();
    void fotoNaoAvisaLinhaPorLinha();
    void fotoDoDia_data();
    void fotoDoDia();
    void cicloQueFalha_data();
    void cicloQueFalha();
    void registroNoServicoFalso();
    void envioComIdEConfirmacao();
    void respostaPerdidaUmaSeq();
    void respostaPerdidaConfirmadaAoReceber();
    void envioRecusado_data();
    void envioRecusado();
    void paginasDeLotesProprios();
    void recebimentoRecusado_data();
    void recebimentoRecusado();
    void loteMalformadoNaoEntra_data();
    void loteMalformadoNaoEntra();
    void loteDeOutroAplicado();
    void falhaNoTerceiroLote();
    void lotesForaDeOrdemNaPagina();
    void fotoPedidaLevaAntesAsMudancas_data();
    void fotoPedidaLevaAntesAsMudancas();
    void fotoPedidaComEnvioQueFalha_data();
    void fotoPedidaComEnvioQueFalha();
    void registroDaFalha();
    void pularLote_data();
    void pularLote();
    void pythonAbreOLoteGuardado();

private:
    // The same object for the whole process. Whatever a test leaves in it would be seen by the
    // next one, which is why init resets its fields by hand. SyncRede has a method of this name
    // too, used as rede().rede() where a request is made directly.
    SyncRede &rede() { return SyncRede::instancia(); }
    void instalar();
    // A foto da rede anunciada como f1, até o lote 4: o banco de agora com a pessoa "Da foto" (do outro
    // computador), cifrado com a chave de teste. Volta com as pessoas daqui apagadas e a captura
    // desligada; cada pedido do anúncio conta em *pedidas
    void servirFoto(int *pedidas, const std::function<void()> &aoPedir = {});

    // The order of the three members follows their dependence: the sync service is built over the
    // HTTP server, and the singleton works on the database. Members are destroyed in reverse order
    // of declaration, so the database also goes last if cleanup did not get to reset them.
    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeWebApi> m_api;
    std::unique_ptr<FakeSync> m_sync;
};

// QSignalSpy stores signal arguments through the meta-type system, and the tests read the
// QStringList of alteracoesSubstituidas back from the spy. The registration is done once, before
// the first spy exists.
void TstSyncCiclo::initTestCase() { qRegisterMetaType<QStringList>(); }

// The order matters: the database comes first because instalar writes into it and uses its folder,
// and the server must be listening and set as the API before the sync service is placed on it. If
// a QVERIFY fails here, Qt Test skips the test function of that round.
void TstSyncCiclo::init()
{
    m_banco = std::make_unique<BancoTeste>();
    QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    m_api = std::make_unique<FakeWebApi>();
    QVERIFY(m_api->ouvindo());
    m_api->usarComoApi();
    m_sync = std::make_unique<FakeSync>(*m_api);
    instalar();

    // Erases what the previous test left in the singleton. An invalid m_ultimoRecebimento means
    // that no list has been answered yet, and -1 in m_ultimaContagem cannot equal a real count, so
    // the first tick never takes the pending changes for settled ones.
    SyncRede &s = rede();
    s.m_ocupado = false;
    s.m_estado = SyncRede::EmDia;
    s.m_mensagem.clear();
    s.m_ultimaSincronizacao = QDateTime();
    s.m_ultimoRecebimento = QDateTime();
    s.m_ultimaContagem = -1;
    // Once anuncio has called iniciar, the singleton owns a timer with a 3 second interval. Left
    // running, it would tick inside other tests and add requests that they do not expect.
    if (s.m_temporizador)
        s.m_temporizador->stop();
}

// Este computador é o 3 de uma rede em que o 5 é o responsável; a chave dos dados é a de teste
void TstSyncCiclo::instalar()
{
    // The same token goes to the vault, which supplies it to the requests, and to computer 3 in
    // the fake service, which recognises the caller by it. If the two differed, the service would
    // not take the requests as coming from this computer.
    const QByteArray token = QByteArrayLiteral("tok-3");
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [token] { return QString::fromLatin1(token); }, {});
    TokenNoCofre::esquecer();
    // The data key is stored as base64 text. envioRecusado overwrites this column with an empty
    // text and with only 31 bytes to see the encryption refuse, and the receiving tests seal their
    // lotes with the same chaveDeTeste().
    BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (id, nome, backup_chave_dados) VALUES (1, 'Imobiliária', ?)"),
                     {QString::fromLatin1(chaveDeTeste().toBase64())});
    gravarEstado(QStringLiteral("computador"), QString::number(kEste));
    gravarEstado(QStringLiteral("nome"), QStringLiteral("Recepção"));
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0"));
    // Capture is switched on after the setup rows are written, so none of them can count as a
    // change to send. The tests compare SyncLocal::pendentes() with exact numbers and need to
    // start from zero.
    SyncLocal::ligarCaptura(true);

    // The true in each entry is the ativo flag; tests revoke this computer by setting it to false.
    // The highest number here is 5, so the next computer that registers with the fake service
    // becomes 6, as registroNoServicoFalso checks.
    m_sync->computadores = {{kEste, QStringLiteral("Recepção"), token, true, {}},
                            {kOutro, QStringLiteral("Gerente"), QByteArrayLiteral("tok-5"), true, {}}};
    m_sync->responsavel = kOutro;
}

void TstSyncCiclo::cleanup()
{
    // Nenhum ciclo deste teste pode terminar no próximo (um passo sem corpo nunca responde)
    SyncRede &s = rede();
    // qWaitFor keeps processing events, so a cycle still in flight can receive its answers and
    // finish while the fakes and the database exist. Tests such as tique stop checking as soon as
    // the cycle has started and leave its end to this wait.
    if (s.m_ocupado && !QTest::qWaitFor([&s] { return !s.m_ocupado; }, 20000))
        QFAIL("um ciclo não terminou");
    s.m_ocupado = false;
    if (s.m_temporizador)
        s.m_temporizador->stop();
    // The servers go before the database. The qWait(0) between them gives events already in the
    // queue a turn, so a late callback that touches the database still finds it open.
    m_sync.reset();
    m_api.reset();
    QTest::qWait(0);
    m_banco.reset();
}

// --- Tique e ciclo ---

void TstSyncCiclo::semRede()
{
    // Computer number 0 means not in a network. Two ticks and one direct request must all do
    // nothing: the refusal comes synchronously, the state stays EmDia, and even with a person
    // waiting no request leaves.
    gravarEstado(QStringLiteral("computador"), QStringLiteral("0"));
    novaPessoa(1, QStringLiteral("Ana"));
    rede().tique();
    rede().tique();
    Resultado r;
    rede().sincronizar(r.conclusao());
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, QStringLiteral("Este computador não está em rede."));
    QCOMPARE(rede().estadoAtual(), SyncRede::EmDia);
    QVERIFY(!rede().m_ocupado);
    // Leaves the event loop running for a moment before checking that nothing was sent. A request
    // started by mistake would only reach the fake server once events are processed, so checking
    // at once would prove little.
    QTest::qWait(50);
    QVERIFY(m_api->pedidos().isEmpty());
}

void TstSyncCiclo::jaOcupado()
{
    // The flag is raised by hand, with no cycle behind it. The refusal must come at once and must
    // not touch the state, which is set to MudancasAEnviar so that an unwanted reset to EmDia or a
    // change to Sincronizando would show.
    rede().m_ocupado = true;
    rede().m_estado = SyncRede::MudancasAEnviar;
    Resultado r;
    rede().sincronizar(r.conclusao());
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, QStringLiteral("Já está sincronizando."));
    QCOMPARE(rede().estadoAtual(), SyncRede::MudancasAEnviar);
    // O tique também não começa outro
    rede().tique();
    QTest::qWait(50);
    QVERIFY(m_api->pedidos().isEmpty());
    // No cycle is running that could lower the flag. Left raised, it would make cleanup wait its
    // full 20 seconds and then fail the test.
    rede().m_ocupado = false;
}

// The rows give the rule for starting a cycle. It starts when no list has been answered yet, when
// the last one is 30 seconds old or more, or when there are pending changes and their count is the
// same as at the previous tick. Being revoked overrides all of these. The last column is a filler
// 0 in the rows that start a cycle and is not compared there.
void TstSyncCiclo::tique_data()
{
    QTest::addColumn<int>("pendentes");
    QTest::addColumn<int>("contagemAntes");
    QTest::addColumn<int>("segundosDaLista"); // -1: nenhuma lista respondida desde a partida
    QTest::addColumn<int>("estadoAntes");
    QTest::addColumn<bool>("ciclo");
    QTest::addColumn<int>("estadoDepois"); // quando não começa ciclo

    QTest::newRow("primeiro tique: ainda sem lista") << 0 << -1 << -1 << int(SyncRede::EmDia) << true << 0;
    QTest::newRow("quieto, lista recente") << 0 << 0 << 5 << int(SyncRede::EmDia) << false << int(SyncRede::EmDia);
    QTest::newRow("30 s desde a lista") << 0 << 0 << 30 << int(SyncRede::EmDia) << true << 0;
    // Two pending now against one at the last tick: the user is still saving, so the tick only
    // shows MudancasAEnviar and waits. In the next row the count stays at 2 across two ticks and
    // the cycle starts, so changes made close together can travel in one lote.
    QTest::newRow("mudanças ainda chegando") << 2 << 1 << 5 << int(SyncRede::EmDia) << false << int(SyncRede::MudancasAEnviar);
    QTest::newRow("mudanças paradas um tique") << 2 << 2 << 5 << int(SyncRede::MudancasAEnviar) << true << 0;
    // The count went from 1 to 3, which alone would mean waiting, but the list is 31 seconds old.
    // The age of the list wins, so someone who saves without pause cannot hold the sync back
    // forever.
    QTest::newRow("chegando, mas 30 s da lista") << 3 << 1 << 31 << int(SyncRede::MudancasAEnviar) << true << 0;
    QTest::newRow("sem conexão e mudanças esperando") << 2 << 2 << 40 << int(SyncRede::SemConexao) << true << 0;
    QTest::newRow("revogado não tica") << 2 << 2 << -1 << int(SyncRede::Revogado) << false << int(SyncRede::Revogado);
}

void TstSyncCiclo::tique()
{
    QFETCH(int, pendentes);
    QFETCH(int, contagemAntes);
    QFETCH(int, segundosDaLista);
    QFETCH(int, estadoAntes);
    QFETCH(bool, ciclo);
    QFETCH(int, estadoDepois);
    for (int i = 0; i < pendentes; ++i)
        novaPessoa(100 + i, QStringLiteral("Pessoa %1").arg(i));
    QCOMPARE(SyncLocal::pendentes(), pendentes);
    SyncRede &s = rede();
    s.m_ultimaContagem = contagemAntes;
    // A negative age becomes an invalid date, the same as never having received a list. Time only
    // moves on between this line and the tick, so the row with 30 seconds is at or just past the
    // limit and shows that 30 already counts.
    s.m_ultimoRecebimento = segundosDaLista < 0 ? QDateTime() : QDateTime::currentDateTime().addSecs(-segundosDaLista);
    s.m_estado = SyncRede::Estado(estadoAntes);
    QSignalSpy mudou(&s, &SyncRede::mudou);

    s.tique();
    QCOMPARE(s.m_ultimaContagem, estadoAntes == SyncRede::Revogado ? contagemAntes : pendentes);
    // The tick marks itself busy before it returns, so a second tick cannot slip in while the
    // first request is on its way. The request arrives later through the event loop, and it must
    // be the list of lotes: receiving comes first even when there are changes to send.
    if (ciclo) {
        QVERIFY(s.m_ocupado);
        QCOMPARE(s.estadoAtual(), SyncRede::Sincronizando);
        QVERIFY(m_api->esperarPedidos(1));
        QCOMPARE(m_api->pedidos().first().caminho, QStringLiteral("/v1/sync/lotes"));
    } else {
        QVERIFY(!s.m_ocupado);
        QCOMPARE(int(s.estadoAtual()), estadoDepois);
        // The signal is expected only on a real change of state. Among the rows without a cycle,
        // that happens once, from EmDia to MudancasAEnviar; the quiet row and the revoked row must
        // emit nothing.
        QCOMPARE(mudou.size(), estadoDepois != estadoAntes ? 1 : 0);
        QTest::qWait(50);
        QVERIFY(m_api->pedidos().isEmpty());
    }
}

// The stored flag starts at "1" in all the rows, because anuncio writes it first. An expected "1"
// for the revoked and the 500 rows therefore means that the old value was kept, while "0" means
// that a 200 answer cleared it, either by saying false or by not carrying a usable boolean.
void TstSyncCiclo::anuncio_data()
{
    QTest::addColumn<int>("caso"); // 0: responsável, 1: não responsável, 2: revogado, 3: erro do servidor, 4: sem nome,
                                   // 5: 200 sem o campo, 6: 200 com o campo em texto
    QTest::addColumn<QString>("responsavelDepois");

    QTest::newRow("200, é o responsável") << 0 << "1";
    QTest::newRow("200, não é o responsável") << 1 << "0";
    QTest::newRow("revogado") << 2 << "1";
    QTest::newRow("500 ainda sincroniza") << 3 << "1";
    QTest::newRow("sem nome vai como Computador") << 4 << "0";
    // Sem o valor, este computador não é o responsável: dois não podem rodar as tarefas do dia
    QTest::newRow("200 sem responsavel") << 5 << "0";
    // The text "true" is not the JSON boolean true. It must be read as not responsible, the same
    // as a missing field.
    QTest::newRow("200 com responsavel em texto") << 6 << "0";
}

void TstSyncCiclo::anuncio()
{
    QFETCH(int, caso);
    QFETCH(QString, responsavelDepois);
    gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    if (caso == 0)
        m_sync->responsavel = kEste;
    if (caso == 2)
        m_sync->computador(kEste)->ativo = false;
    if (caso == 3)
        m_api->rota("POST", QStringLiteral("/v1/sync/computadores"), 500, QJsonObject{{"erro", "falhou"}});
    if (caso == 4)
        BancoTeste::exec(QStringLiteral("DELETE FROM sync_estado WHERE chave = 'nome'"));
    if (caso == 5)
        m_api->rota("POST", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"ok", true}});
    if (caso == 6)
        m_api->rota("POST", QStringLiteral("/v1/sync/computadores"), 200, QJsonObject{{"responsavel", "true"}});
    SyncRede &s = rede();
    QSignalSpy mudou(&s, &SyncRede::mudou);

    // iniciar does two things that are checked apart: it creates and starts the timer, and it
    // sends the announcement. The timer is stopped right after its interval is read, so that the
    // requests counted below come only from the announcement and what follows it.
    s.iniciar(nullptr);
    QVERIFY(s.m_temporizador);
    QCOMPARE(s.m_temporizador->interval(), 3000);
    QVERIFY(s.m_temporizador->isActive());
    s.m_temporizador->stop();
    QVERIFY(m_api->esperarPedidos(1));
    const FakeWebApi::Pedido anuncio = m_api->pedidos().first();
    QCOMPARE(anuncio.metodo, QByteArray("POST"));
    QCOMPARE(anuncio.caminho, QStringLiteral("/v1/sync/computadores"));
    // The announcement goes without the computer number, unlike the lote requests, which carry
    // X-Computador. The service knows who is calling by the token alone, which also lets a
    // computer without a number yet use the same route.
    QVERIFY(!anuncio.tem("X-Computador"));
    QCOMPARE(anuncio.cabecalho("Content-Type"), QByteArray("application/json"));
    QCOMPARE(anuncio.json(), (QJsonObject{{"nome", caso == 4 ? "Computador" : "Recepção"}}));

    // A revoked computer goes no further than the announcement. Capture is switched off, and a
    // tick made by hand must leave the number of requests at 1 even though no list was ever
    // received, which would normally start a cycle.
    if (caso == 2) {
        QVERIFY(QTest::qWaitFor([&s] { return s.estadoAtual() == SyncRede::Revogado; }, 10000));
        QCOMPARE(s.mensagem(), QString());
        QCOMPARE(s.textoDoEstado(), QStringLiteral("⛔ Rede: computador revogado"));
        QVERIFY(!SyncLocal::capturaLigada());
        QVERIFY(!s.m_ocupado);
        s.tique();
        QTest::qWait(100);
        QCOMPARE(m_api->pedidos().size(), 1);
    } else {
        // A resposta leva a um ciclo, que começa pela lista de lotes
        QVERIFY(m_api->esperarPedidos(2));
        // Reached in the other cases too, including the 500: a failed announcement does not hold
        // back the exchange of lotes.
        QCOMPARE(m_api->pedidos().at(1).caminho, QStringLiteral("/v1/sync/lotes"));
        QVERIFY(s.m_ocupado || s.estadoAtual() != SyncRede::EmDia || mudou.size() > 0);
    }
    // Read only after the second request was seen or the revoked state was reached. Both come
    // after the answer to the announcement was handled, so the flag already has its final value.
    QCOMPARE(lerEstado(QStringLiteral("responsavel")), responsavelDepois);
}

// Revogado, o computador para de anotar mudanças: readmitido, manda só o que mudou depois de voltar
void TstSyncCiclo::revogadoParaDeCapturar()
{
    // This change is captured before the revocation and must survive it. It stays in the queue
    // while the computer is out and is one of the two names expected on the server at the end.
    novaPessoa(6, QStringLiteral("Antes de sair"));
    QCOMPARE(SyncLocal::pendentes(), 1);
    m_sync->computador(kEste)->ativo = false;
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, kRevogado);
    QCOMPARE(rede().estadoAtual(), SyncRede::Revogado);
    QVERIFY(!SyncLocal::capturaLigada());

    // Cada gravação feita enquanto isso diz que fica só aqui; a que não grava nada não diz nada
    QSignalSpy salvos(&rede(), &SyncRede::salvoSoNesteComputador);
    novaPessoa(7, QStringLiteral("Editada enquanto revogado"));
    QTRY_COMPARE(salvos.size(), 1);
    QCOMPARE(salvos.first().first().toString(),
             QStringLiteral("Salvo só neste computador: ele foi tirado da rede (revogado), e o que se salva aqui não vai para "
                            "os outros computadores."));
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Editada de novo' WHERE id = 7")));
    QTRY_COMPARE(salvos.size(), 2);
    // No row has id 999, so the statement succeeds without changing data. The spy must stay at 2,
    // after the event queue had its turn, which shows that the notice follows changed rows and not
    // executed statements.
    QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE pessoas SET nome = 'Ninguém' WHERE id = 999")));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(salvos.size(), 2);
    QCOMPARE(SyncLocal::pendentes(), 1);
    // The two counters differ on purpose: pendentes() has only the 1 change captured for the
    // network, while mudancasNaoEnviadas() adds the 2 made while revoked, the insertion and the
    // update of person 7, and gives 3.
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 3);
    // Matches the count of pending changes, so the tick has a settled change and no list received:
    // both reasons to start a cycle. Only the revoked state is left to stop it.
    rede().m_ultimaContagem = 1;
    rede().tique();
    QVERIFY(!rede().m_ocupado);

    // Readmitido com o mesmo número: a captura volta e a troca recomeça
    m_sync->computador(kEste)->ativo = true;
    Resultado entrada;
    // The computer enters again with its old number 3 and its old token. In that case the local
    // data is kept, capture for the network returns, and the message counts the 2 changes that
    // stayed local. They are reported, not queued.
    rede().gravarEntrada(QStringLiteral("ABCD-1234-EF"), QString(), chaveDeTeste(),
                         QJsonObject{{"token", QString::fromLatin1(m_sync->computador(kEste)->token)}, {"computador", kEste}},
                         entrada.conclusao());
    QVERIFY(entrada.esperar());
    QVERIFY2(entrada.ok, qPrintable(entrada.mensagem));
    QCOMPARE(entrada.mensagem, QStringLiteral("Pronto: este computador (nº 3) voltou a conversar com a rede. Os dados daqui "
                                              "ficaram como estavam.\n\n2 alteração(ões) feita(s) aqui enquanto ele estava fora "
                                              "da rede ficaram só neste computador (não vão para os outros)."));
    QVERIFY(SyncLocal::capturaLigada());
    novaPessoa(8, QStringLiteral("Depois de voltar"));
    QTest::qWait(0);
    QCOMPARE(salvos.size(), 2);
    // The entry sets the exchange going again, so the test waits until nothing is running before
    // it calls enviarLote directly. That call then sends whatever the cycle had not taken, so
    // person 8 reaches the server whichever of the two carried it.
    QTRY_VERIFY_WITH_TIMEOUT(!rede().m_ocupado, 20000);
    Resultado e;
    rede().enviarLote(e.conclusao());
    QVERIFY(e.esperar());
    QVERIFY2(e.ok, qPrintable(e.mensagem));
    QStringList nomes;
    // Opens the lotes that the fake service kept and gathers the names of the people in them.
    // Looking at what reached the server proves more than the local counters: "Editada enquanto
    // revogado" and "Editada de novo" must be absent. The names are sorted because the split into
    // lotes is not fixed.
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes)) {
        const QJsonObject lote = QJsonDocument::fromJson(SyncLotes::decifrar(l.corpo, chaveDeTeste())).object();
        for (const QJsonValue &m : lote.value("mudancas").toArray())
            if (m.toObject().value("t").toString() == QLatin1String("pessoas"))
                nomes << m.toObject().value("c").toObject().value("nome").toString();
    }
    nomes.sort();
    QCOMPARE(nomes, (QStringList{QStringLiteral("Antes de sair"), QStringLiteral("Depois de voltar")}));
}

// Revogado e depois reativado no servidor, sem entrar de novo: a primeira lista aceita traz a captura de
// volta; o que se gravou enquanto ele estava fora fica só aqui, e isso é dito
void TstSyncCiclo::reativadoNoServidorVoltaACapturar()
{
    novaPessoa(6, QStringLiteral("Antes de sair"));
    m_sync->computador(kEste)->ativo = false;
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QCOMPARE(rede().estadoAtual(), SyncRede::Revogado);
    novaPessoa(7, QStringLiteral("Enquanto fora"));

    m_sync->computador(kEste)->ativo = true;
    QSignalSpy avisos(&rede(), &SyncRede::alteracoesSubstituidas);
    Resultado ciclo;
    // sincronizar is called directly because a tick never starts a cycle from the revoked state.
    // The direct call is allowed to try, and the accepted list is what ends the revocation.
    rede().sincronizar(ciclo.conclusao());
    QVERIFY(ciclo.esperar());
    QVERIFY2(ciclo.ok, qPrintable(ciclo.mensagem));
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.first().first().toStringList(),
             QStringList{QStringLiteral("Este computador voltou para a rede. 1 alteração(ões) feita(s) aqui enquanto ele estava "
                                        "fora da rede ficaram só neste computador (não vão para os outros).")});
    QVERIFY(SyncLocal::capturaLigada());
    // Zero comes from two sides: the change from before the revocation was sent and confirmed, and
    // the one made while out stopped being counted once the user was told about it. The same
    // notice would otherwise come back in later cycles.
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 0);
    QStringList nomes;
    for (const FakeSync::Lote &l : std::as_const(m_sync->lotes))
        for (const QJsonValue &m : QJsonDocument::fromJson(SyncLotes::decifrar(l.corpo, chaveDeTeste())).object().value("mudancas").toArray())
            nomes << m.toObject().value("c").toObject().value("nome").toString();
    QCOMPARE(nomes, QStringList{QStringLiteral("Antes de sair")});
    // One pending change shows that capture is really recording for the network again, and not
    // merely that the flag says so.
    novaPessoa(8, QStringLiteral("Depois de voltar"));
    QCOMPARE(SyncLocal::pendentes(), 1);
}

// O revogado reaberto sem conexão (o servidor ainda não disse de novo que ele está fora): cada gravação
// diz que ele foi tirado da rede, nunca que os dados da rede vão tomar o lugar do que se salva
void TstSyncCiclo::revogadoReabertoSemConexao()
{
    // Sets up what a restart finds: local-only capture stored in the database and no foto
    // expected, while the in-memory state says just SemConexao. The wording must therefore come
    // from what is stored. With foto_pendente at "1" the same save gives the other sentence, as
    // fotoPendenteContaOQueFicouDeFora checks.
    QVERIFY(SyncLocal::usarCaptura(SyncLocal::Captura::SoNesteComputador));
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("0"));
    rede().m_estado = SyncRede::SemConexao;
    rede().vigiarGravacoes();

    QSignalSpy salvos(&rede(), &SyncRede::salvoSoNesteComputador);
    novaPessoa(7, QStringLiteral("Editada depois de reabrir"));
    QTRY_COMPARE(salvos.size(), 1);
    QCOMPARE(salvos.first().first().toString(),
             QStringLiteral("Salvo só neste computador: ele foi tirado da rede (revogado), e o que se salva aqui não vai para "
                            "os outros computadores."));
    // The singleton would otherwise go on watching after this test, when the database it was
    // watching has been replaced by another.
    rede().pararDeVigiarGravacoes();
}

void TstSyncCiclo::cicloCompleto()
{
    novaPessoa(1, QStringLiteral("Ana"));
    novaPessoa(2, QStringLiteral("Bruno"));
    SyncRede &s = rede();
    QSignalSpy mudou(&s, &SyncRede::mudou);
    Resultado r;
    s.sincronizar(r.conclusao());
    QVERIFY(s.m_ocupado);
    QCOMPARE(s.estadoAtual(), SyncRede::Sincronizando);
    QCOMPARE(s.textoDoEstado(), QStringLiteral("🔄 Rede: sincronizando..."));
    // Um segundo pedido enquanto este roda
    Resultado segundo;
    // The refusal goes to the second caller at once and alone. The first conclusion must still
    // arrive exactly once, which the check of r.vezes further down confirms.
    s.sincronizar(segundo.conclusao());
    QCOMPARE(segundo.mensagem, QStringLiteral("Já está sincronizando."));

    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.mensagem, QStringLiteral("Sincronizado."));
    QCOMPARE(r.vezes, 1);
    QVERIFY(!s.m_ocupado);
    QCOMPARE(s.estadoAtual(), SyncRede::EmDia);
    QVERIFY(s.m_ultimaSincronizacao.isValid());
    QCOMPARE(s.textoDoEstado(), QStringLiteral("🔄 Rede: em dia") + s.m_ultimaSincronizacao.toString(QStringLiteral(" (HH:mm)")));
    // The cycle leaves the count at what is still pending, here 0. The next tick compares against
    // this number, so a stale value would make it misjudge whether changes are still arriving.
    QCOMPARE(s.m_ultimaContagem, 0);
    QVERIFY(s.m_ultimoRecebimento.isValid());
    // At least two signals: one on entering Sincronizando and one on leaving it. The exact number
    // is left open, because steps in between may emit it as well.
    QVERIFY(mudou.size() >= 2);

    // Recebeu antes de mandar; o lote foi confirmado com o número do servidor
    const QList<FakeWebApi::Pedido> listas = pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes"));
    const QList<FakeWebApi::Pedido> envios = pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/lotes"));
    QCOMPARE(listas.size(), 1);
    // The query starts after the last applied number, 0 in a new database, and asks for at most
    // 200 lotes. There is a single list in the cycle, so the lote sent by this cycle is not listed
    // back until a later one.
    QCOMPARE(listas.first().consulta, QStringLiteral("depois=0&limite=200"));
    QCOMPARE(envios.size(), 1);
    QCOMPARE(m_sync->lotes.size(), 1);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE seq = 1 AND lote_id = ?"),
                    {QString::fromLatin1(envios.first().cabecalho("X-Lote-Id"))}),
             1);
    QCOMPARE(SyncLocal::pendentes(), 0);
    // Não é o responsável: sem foto do dia
    QVERIFY(pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/fotos")).isEmpty());
}

void TstSyncCiclo::fotoPendente()
{
    // The flag says that the data of the network has not arrived yet, and capture is off as it
    // would be in that wait. No route for the foto is set up, so the first step of the cycle
    // fails.
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("1"));
    SyncLocal::ligarCaptura(false);
    // O servidor sem foto: o passo falha, e o ciclo para nele
    Resultado r;
    rede().sincronizar(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY(!r.ok);
    QVERIFY2(r.mensagem.startsWith(QStringLiteral("Não consegui trazer os dados da rede: ")), qPrintable(r.mensagem));
    QCOMPARE(rede().estadoAtual(), SyncRede::Erro);
    // The caller receives the sentence with its introduction, while the singleton keeps only the
    // cause. textoDoEstado() puts its own beginning before that cause.
    QCOMPARE(rede().mensagem(), r.mensagem.mid(QStringLiteral("Não consegui trazer os dados da rede: ").size()));
    QVERIFY(!rede().m_ocupado);
    // After the failure the foto is still due and capture is still off. No list was requested
    // either: lotes applied on top of a database without the foto would start from the wrong base.
    QCOMPARE(lerEstado(QStringLiteral("foto_pendente")), QStringLiteral("1"));
    QVERIFY(!SyncLocal::capturaLigada());
    QVERIFY(pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes")).isEmpty());
}

// Com a foto no servidor: ela entra, a captura liga, e um segundo ciclo inteiro roda; a conclusão vem uma vez, no fim dele
void TstSyncCiclo::fotoPendenteDepoisCicloInteiro()
{
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("1"));
    SyncLocal::ligarCaptura(false);
    novaPessoa(kOutro * 10000000 + 1, QStringLiteral("Da foto"));
    const QString fotoDb = m_banco->pasta() + QStringLiteral("/foto-pendente.db");
    const QString fotoCif = m_banco->pasta() + QStringLiteral("/foto-pendente.cif");
    // VACUUM INTO writes a complete copy of the current database to a new file. The person is
    // inserted before it and deleted after it, so the foto holds a row that this database lacks,
    // and finding it later proves that the foto was applied. Capture is off, so neither step
    // becomes a change to send.
    QVERIFY(BancoTeste::exec(QStringLiteral("VACUUM INTO '%1'").arg(fotoDb)));
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas"));
    QString erro;
    QVERIFY2(BackupCripto::cifrarArquivo(fotoDb, fotoCif, chaveDeTeste(), &erro), qPrintable(erro));
    QFile cif(fotoCif);
    QVERIFY(cif.open(QIODevice::ReadOnly));
    const QByteArray foto = cif.readAll();
    // The server is at lote 3 and the foto covers up to 3. The following list must therefore ask
    // for depois=3 and bring nothing. This answer has no sha256, unlike the one in servirFoto, so
    // it also shows that a foto without a digest is accepted.
    m_sync->ultimaSeq = 3;
    m_api->rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), 200, QJsonObject{{"foto_id", "f2"}, {"ate_seq", 3}});
    m_api->rotaBruta("GET", QStringLiteral("/v1/sync/fotos/f2"), 200, foto);

    Resultado r;
    rede().sincronizar(r.conclusao());
    QVERIFY(r.esperar(60000));
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.mensagem, QStringLiteral("Sincronizado."));
    // Gives a second, unwanted call of the conclusion time to appear before the count is checked.
    // Two cycles run here, and only the end of the second may answer the caller.
    QTest::qWait(100);
    QCOMPARE(r.vezes, 1);
    QCOMPARE(lerEstado(QStringLiteral("foto_pendente")), QStringLiteral("0"));
    QVERIFY(SyncLocal::capturaLigada());
    QCOMPARE(rede().estadoAtual(), SyncRede::EmDia);
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM pessoas")).toString(), QStringLiteral("Da foto"));
    const QList<FakeWebApi::Pedido> listas = pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes"));
    // One list in total: the part that brought the foto made none, and the cycle after it made
    // one.
    QCOMPARE(listas.size(), 1);
    QCOMPARE(listas.first().consulta, QStringLiteral("depois=3&limite=200"));
}

// Entrou na rede e espera os dados dela: cada gravação diz que fica só aqui, e quando a foto chega o
// usuário fica sabendo quantas mudanças ficaram de fora e onde
void TstSyncCiclo::fotoPendenteContaOQueFicouDeFora()
{
    int fotosPedidas = 0;
    servirFoto(&fotosPedidas);
    // The QVERIFY lines inside servirFoto return only from servirFoto. Without this check the test
    // would carry on with half of the foto set up and fail later for a misleading reason.
    if (QTest::currentTestFailed())
        return;
    m_sync->ultimaSeq = 4;
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("1"));
    // In this mode a change is counted and announced as local but is not queued for the network.
    // That is why pendentes() stays at 0 after the save, and yet the notice at the end can say
    // that 1 change was left out and name its record.
    QVERIFY(SyncLocal::usarCaptura(SyncLocal::Captura::SoNesteComputador));
    rede().vigiarGravacoes();

    QSignalSpy salvos(&rede(), &SyncRede::salvoSoNesteComputador);
    novaPessoa(6, QStringLiteral("Antes dos dados"));
    QTRY_COMPARE(salvos.size(), 1);
    QCOMPARE(salvos.first().first().toString(),
             QStringLiteral("Salvo só neste computador: os dados da rede ainda não chegaram aqui, e quando chegarem tomam o "
                            "lugar do que se salvar agora."));
    QCOMPARE(SyncLocal::pendentes(), 0);

    QSignalSpy avisos(&rede(), &SyncRede::alteracoesSubstituidas);
    Resultado r;
    rede().sincronizar(r.conclusao());
    QVERIFY(r.esperar(60000));
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(fotosPedidas, 1);
    // The foto replaces the table instead of adding to it. "Antes dos dados" is gone and only the
    // person of the foto remains, which is exactly what the notice below has to tell the user.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(nome, '|') FROM pessoas")).toString(), QStringLiteral("Da foto"));
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.first().first().toStringList(),
             QStringList{QStringLiteral("Os dados da rede chegaram a este computador. 1 alteração(ões) feita(s) neste computador "
                                        "sem chegar à rede ficaram de fora: os dados daqui agora são os da rede. Estavam em: "
                                        "Pessoa \"Antes dos dados\".")});
    QVERIFY(SyncLocal::capturaLigada());
    novaPessoa(7, QStringLiteral("Depois dos dados"));
    QTest::qWait(0);
    // The spy stays at 1 while the pending count goes to 1: this save was captured for the
    // network, so the sentence about staying only on this computer no longer applies.
    QCOMPARE(salvos.size(), 1);
    QCOMPARE(SyncLocal::pendentes(), 1);
}

// Os avisos que o banco põe na fila da janela
class ContaAvisos : public QObject
{
public:
    int avisos = 0;
    // Calls made through a queued connection, or queued by invokeMethod, reach an object as
    // MetaCall events. Installed on the database driver, the filter counts those calls. It returns
    // false so that the driver still handles them and the behaviour under test is not altered.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MetaCall)
            ++avisos;
        return false;
    }
};

// À espera dos dados da rede, as gravações são vigiadas; a foto troca todas as linhas das tabelas, e o
// banco não pode pôr um aviso por linha na fila da janela (numa imobiliária grande, milhões). Depois da
// foto, ainda sem a captura para a rede, a gravação seguinte é dita
void TstSyncCiclo::fotoNaoAvisaLinhaPorLinha()
{
    constexpr int kLinhas = 3000;
    SyncLocal::ligarCaptura(false);
    // The recursive query produces 1 to 3000 inside SQLite in one statement. The first arg fills
    // %1 with the count and the second fills %2 with 50000100, so the ids run from 50000101 to
    // 50003100 and do not meet the 50000001 that servirFoto inserts.
    QVERIFY(BancoTeste::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                            "INSERT INTO pessoas (id, nome) SELECT %2 + i, 'Da rede ' || i FROM n")
                                 .arg(kLinhas)
                                 .arg(kOutro * 10000000 + 100)));
    int fotosPedidas = 0;
    servirFoto(&fotosPedidas);
    if (QTest::currentTestFailed())
        return;
    gravarEstado(QStringLiteral("foto_pendente"), QStringLiteral("1"));
    QVERIFY(SyncLocal::usarCaptura(SyncLocal::Captura::SoNesteComputador));
    rede().vigiarGravacoes();
    QSqlDriver *driver = QSqlDatabase::database().driver();
    // Empties the queue of calls already posted to the driver by the setup, so that the filter
    // installed next counts only those caused by the foto.
    QCoreApplication::sendPostedEvents(driver, QEvent::MetaCall);

    ContaAvisos conta;
    driver->installEventFilter(&conta);
    Resultado r;
    // This callback has a number between the result and the message. The lambda drops the number
    // and passes the rest to the usual conclusion of the Resultado.
    rede().baixarEAplicarFoto([&r](bool ok, long long, const QString &m) { r.conclusao()(ok, m); });
    QVERIFY(r.esperar(60000));
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // Calls posted near the end of the foto may still be queued when the answer comes. They are
    // delivered while the filter is in place, otherwise they would escape the count.
    QCoreApplication::sendPostedEvents(driver, QEvent::MetaCall);
    driver->removeEventFilter(&conta);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), kLinhas + 1);
    // The foto brings 3001 rows, so one notice per row would give thousands. The limit of 20
    // leaves room for a handful of calls that do not depend on the number of rows.
    QVERIFY2(conta.avisos < 20, qPrintable(QString::number(conta.avisos)));

    QSignalSpy salvos(&rede(), &SyncRede::salvoSoNesteComputador);
    novaPessoa(6, QStringLiteral("Depois da foto"));
    QTRY_COMPARE(salvos.size(), 1);
    rede().pararDeVigiarGravacoes();
}

// A foto do dia: só o responsável, com tudo enviado e confirmado, uma vez por dia; nunca derruba o ciclo
void TstSyncCiclo::fotoDoDia_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<bool>("manda");

    // Each of the first four rows breaks a single condition and leaves the others as they are in
    // the last one, so a failure points at the condition that stopped being respected.
    QTest::newRow("não é o responsável") << 0 << false;
    QTest::newRow("mudanças esperando") << 1 << false;
    QTest::newRow("lote sem confirmação") << 2 << false;
    QTest::newRow("a de hoje já foi") << 3 << false;
    QTest::newRow("manda a de hoje") << 4 << true;
}

void TstSyncCiclo::fotoDoDia()
{
    QFETCH(int, caso);
    QFETCH(bool, manda);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    gravarEstado(QStringLiteral("responsavel"), caso == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    gravarEstado(QStringLiteral("foto_dia"), caso == 3 ? hoje : QStringLiteral("2026-01-02"));
    // The foto is labelled with the last lote applied here. With 7 stored, the request must carry
    // X-Ate-Seq: 7, which tells a computer that loads it to continue from lote 8.
    SyncLotes::guardarUltimaSeq(7);
    if (caso == 1 || caso == 2)
        novaPessoa(1, QStringLiteral("Ana"));
    // montar takes the pending change into a lote that has no server number yet. The change no
    // longer counts as pending, so this case is caught only by looking for unconfirmed lotes,
    // while case 1 is caught by the pending count.
    if (caso == 2)
        QVERIFY(!SyncLotes::montar(4194304).id.isEmpty());

    // semConexao starts as true, the opposite of what is expected, so the later check also proves
    // that the callback really wrote it.
    bool veio = false, ok = false, semConexao = true;
    rede().depoisDosArquivos([&](bool o, const QString &, bool s) {
        veio = true;
        ok = o;
        semConexao = s;
    });
    // When there is no foto to send, the answer must come inside the call itself, with no network
    // and no waiting. It still answers ok, because skipping the foto is not a failure of the
    // cycle.
    if (!manda)
        QVERIFY(veio);
    QVERIFY(QTest::qWaitFor([&veio] { return veio; }, 60000));
    QVERIFY(ok);
    QVERIFY(!semConexao);
    const QList<FakeWebApi::Pedido> fotos = pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/fotos"));
    QCOMPARE(fotos.isEmpty(), !manda);
    if (manda)
        QCOMPARE(fotos.first().cabecalho("X-Ate-Seq"), QByteArray("7"));
    else
        QCOMPARE(lerEstado(QStringLiteral("foto_dia")), caso == 3 ? hoje : QStringLiteral("2026-01-02"));
}

// O fim de um ciclo que falhou: sem resposta é o estado 4 com a hora do último bom, a recusa é o 5
// com a frase, e o revogado marcado no meio fica
void TstSyncCiclo::cicloQueFalha_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("texto");

    QTest::newRow("sem conexão") << 0 << int(SyncRede::SemConexao) << "⚠ Rede: sem conexão desde 14:05";
    // The server gave an answer, so this is an error with its sentence and not a lost connection.
    // The user sees the status and the erro field of the reply.
    QTest::newRow("recusa do servidor") << 1 << int(SyncRede::Erro) << "⚠ Rede: O servidor respondeu 500 (falhou).";
    QTest::newRow("revogado no meio") << 2 << int(SyncRede::Revogado) << "⛔ Rede: computador revogado";
    // Sem o token nenhum servidor foi chamado: a frase diz que falta o cadastro, não que o servidor recusou
    QTest::newRow("sem o token da API") << 3 << int(SyncRede::Erro)
                                        << QStringLiteral("⚠ Rede: ") + ApiHttp::textoSemCadastro(QStringLiteral("nada foi trocado com a rede"));
}

void TstSyncCiclo::cicloQueFalha()
{
    QFETCH(int, caso);
    QFETCH(int, estado);
    QFETCH(QString, texto);
    for (int i = 0; i < 5; ++i)
        novaPessoa(10 + i, QStringLiteral("Esperando %1").arg(i));
    SyncRede &s = rede();
    // The text for a lost connection shows the time of the last good sync and not the time of the
    // failure. The fixed hour today lets the test expect exactly 14:05.
    s.m_ultimaSincronizacao = QDateTime(QDate::currentDate(), QTime(14, 5));
    if (caso == 0)
        m_api->fecharSemResponder();
    if (caso == 1)
        m_api->rota("GET", QStringLiteral("/v1/sync/lotes"), 500, QJsonObject{{"erro", "falhou"}});
    if (caso == 2)
        m_sync->computador(kEste)->ativo = false;
    if (caso == 3) {
        // Replaces the token reader from instalar with one that gives an empty text. The request
        // is then refused before any connection is made, which is why the last block leaves this
        // case out.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
        TokenNoCofre::esquecer();
    }

    Resultado r;
    s.sincronizar(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY(!r.ok);
    QVERIFY(!s.m_ocupado);
    QCOMPARE(int(s.estadoAtual()), estado);
    QCOMPARE(s.textoDoEstado(), texto);
    // The count is stored after a failure too. The next tick then finds 5 again, takes the changes
    // as settled and tries at once, without spending a tick to notice them.
    QCOMPARE(s.m_ultimaContagem, 5);
    // For the revoked case the singleton keeps no message, since its state text says it all, while
    // the caller still receives the full sentence.
    if (caso != 2)
        QCOMPARE(s.mensagem(), r.mensagem);
    // Nada foi mandado: as cinco mudanças esperam, e o próximo tique tenta de novo
    QCOMPARE(SyncLocal::pendentes(), 5);
    // Sem o token a resposta vem na hora, sem servidor: não há passada em andamento para ver
    if (caso < 2) {
        // The server answers again and the old requests are cleared, then one tick must start a
        // new cycle. In case 1 the route still gives 500, but here it only matters that the
        // attempt begins; cleanup waits for it to end.
        m_api->fecharSemResponder(false);
        m_api->limparPedidos();
        s.tique();
        QVERIFY(s.m_ocupado);
    }
}

// O serviço falso: o token da conta que não é de ninguém registra o próximo número; o de um computador anuncia
void TstSyncCiclo::registroNoServicoFalso()
{
    // Checks the fake service itself, because the other tests trust its behaviour. The account
    // token belongs to no computer yet, so the first call registers a new one, and its answer is
    // the only one of the two that carries a number.
    m_sync->tokenDaConta = "tok-da-conta";
    TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok-da-conta"); }, {});
    TokenNoCofre::esquecer();
    // A negative value marks that no answer has come yet, and the wait below looks for anything
    // from 0 up. It has to be set back to -1 before the second request, or that wait would end on
    // the old answer.
    int status = -1;
    QJsonObject resposta;
    ApiHttp::requisitarBruto(rede().rede(), "POST", QStringLiteral("/v1/sync/computadores"), R"({"nome":"Caixa"})",
                             {{"Content-Type", "application/json"}},
                             [&](int st, const QByteArray &, const QJsonObject &o, const QString &) {
                                 status = st;
                                 resposta = o;
                             },
                             120000);
    QVERIFY(QTest::qWaitFor([&status] { return status >= 0; }, 10000));
    QCOMPARE(status, 200);
    QCOMPARE(resposta, (QJsonObject{{"computador", 6}, {"responsavel", false}}));
    QCOMPARE(m_sync->computador(6)->nome, QStringLiteral("Caixa"));
    QCOMPARE(m_sync->computador(6)->token, QByteArray("tok-da-conta"));

    // De novo com o mesmo token: agora é o anúncio do 6
    status = -1;
    ApiHttp::requisitarBruto(rede().rede(), "POST", QStringLiteral("/v1/sync/computadores"), R"({"nome":"Caixa 2"})",
                             {{"Content-Type", "application/json"}},
                             [&](int st, const QByteArray &, const QJsonObject &o, const QString &) {
                                 status = st;
                                 resposta = o;
                             },
                             120000);
    QVERIFY(QTest::qWaitFor([&status] { return status >= 0; }, 10000));
    QCOMPARE(status, 200);
    QCOMPARE(resposta, (QJsonObject{{"responsavel", false}}));
    // Two computers from the setup plus the new one make 3. The second call with the same token
    // renamed number 6 and did not create a number 7.
    QCOMPARE(m_sync->computadores.size(), 3);
    QCOMPARE(m_sync->computador(6)->nome, QStringLiteral("Caixa 2"));
}

// --- Envio ---

void TstSyncCiclo::envioComIdEConfirmacao()
{
    novaPessoa(1, QStringLiteral("Ana"));
    Resultado r;
    rede().enviarLote(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.mensagem, QString());
    const QList<FakeWebApi::Pedido> envios = pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/lotes"));
    QCOMPARE(envios.size(), 1);
    const FakeWebApi::Pedido &p = envios.first();
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray("3"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-3"));
    // The digest covers the encrypted body exactly as it travels, so the server can check what it
    // received without having the key.
    QCOMPARE(p.cabecalho("X-Lote-Sha256"),
             QCryptographicHash::hash(p.corpo, QCryptographicHash::Sha256).toHex());
    const QString id = QString::fromLatin1(p.cabecalho("X-Lote-Id"));
    // A UUID in text has 36 characters with its hyphens and without braces. The same id goes in
    // the header, inside the encrypted lote and in sync_lotes_enviados, and this is what links a
    // resend to the first attempt.
    QCOMPARE(id.size(), 36);
    QVERIFY(p.corpo.startsWith("TRS1"));
    const QJsonObject lote = QJsonDocument::fromJson(SyncLotes::decifrar(p.corpo, chaveDeTeste())).object();
    QCOMPARE(lote.value("lote_id").toString(), id);
    QCOMPARE(lote.value("computador").toInt(), kEste);
    QCOMPARE(contar(QStringLiteral("SELECT seq FROM sync_lotes_enviados WHERE lote_id = ?"), {id}), 1);
    QCOMPARE(m_sync->lotes.first().computador, kEste);
}

// A resposta do envio se perde: o mesmo lote vai de novo, com o mesmo id, e o servidor guarda um só
void TstSyncCiclo::respostaPerdidaUmaSeq()
{
    novaPessoa(1, QStringLiteral("Ana"));
    // The hook works on the reply after the service has stored the lote, as the count of 1 below
    // shows. The client sees a dropped connection while the server already has the data, which is
    // the doubtful case this test is about.
    m_sync->mexerNosLotes = [](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
        if (p.metodo == "POST")
            r->fecharSemResponder = true;
    };
    Resultado primeiro;
    rede().enviarLote(primeiro.conclusao());
    QVERIFY(primeiro.esperar());
    QVERIFY(!primeiro.ok);
    QVERIFY2(primeiro.mensagem.startsWith(kSemRede), qPrintable(primeiro.mensagem));
    QCOMPARE(m_sync->lotes.size(), 1);
    // seq 0 marks a lote that was made but not confirmed. It stays so until a server number is
    // known.
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE seq = 0")), 1);

    novaPessoa(2, QStringLiteral("Bruno")); // captada depois: vai num lote seguinte
    m_sync->mexerNosLotes = {};
    Resultado segundo;
    rede().enviarLote(segundo.conclusao());
    QVERIFY(segundo.esperar());
    QVERIFY2(segundo.ok, qPrintable(segundo.mensagem));
    const QList<FakeWebApi::Pedido> envios = pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/lotes"));
    // The expected sends are the first, its repetition and the lote with Bruno. The number is a
    // minimum, because the first attempt may reach the server more than once, so the other two are
    // found by counting from the end.
    QVERIFY(envios.size() >= 3);
    const FakeWebApi::Pedido &reenvio = envios.at(envios.size() - 2);
    QCOMPARE(reenvio.cabecalho("X-Lote-Id"), envios.first().cabecalho("X-Lote-Id"));
    // The id is the same but the digest is not: the lote is encrypted again for the resend and
    // gives other bytes. The service must therefore recognise a repetition by its id and not by
    // its content.
    QVERIFY(reenvio.cabecalho("X-Lote-Sha256") != envios.first().cabecalho("X-Lote-Sha256"));
    QVERIFY(envios.last().cabecalho("X-Lote-Id") != envios.first().cabecalho("X-Lote-Id"));
    // One lote for Ana and one for Bruno, in spite of the repeated send. Ana keeps number 1 and no
    // unconfirmed lote remains.
    QCOMPARE(m_sync->lotes.size(), 2);
    QCOMPARE(contar(QStringLiteral("SELECT seq FROM sync_lotes_enviados WHERE lote_id = ?"),
                    {QString::fromLatin1(envios.first().cabecalho("X-Lote-Id"))}),
             1);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE seq = 0")), 0);
}

// A resposta perdida e, antes do reenvio, a lista traz o lote: ele é daqui, e fica confirmado por ela
void TstSyncCiclo::respostaPerdidaConfirmadaAoReceber()
{
    novaPessoa(1, QStringLiteral("Ana"));
    m_sync->mexerNosLotes = [](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
        if (p.metodo == "POST")
            r->fecharSemResponder = true;
    };
    Resultado envio;
    rede().enviarLote(envio.conclusao());
    QVERIFY(envio.esperar());
    QVERIFY(!envio.ok);
    m_sync->mexerNosLotes = {};
    const QString id = BancoTeste::valor(QStringLiteral("SELECT lote_id FROM sync_lotes_enviados")).toString();

    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // The list names lote 1 as coming from this computer. It is not applied again: the applied
    // number moves to 1, the waiting lote receives seq 1, the person is still a single row and no
    // failure is recorded.
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 1LL);
    QCOMPARE(contar(QStringLiteral("SELECT seq FROM sync_lotes_enviados WHERE lote_id = ?"), {id}), 1);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 1);
    QCOMPARE(SyncLotes::loteComFalha(), 0LL);
}

// The pedidos column only separates "nothing was sent" from "something was sent". Without a usable
// key the failure comes before the network, so those two rows expect no request at all.
void TstSyncCiclo::envioRecusado_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensagem"); // começo da mensagem
    QTest::addColumn<int>("pedidos");

    QTest::newRow("sem a chave dos dados") << 0 << "Não consegui cifrar o lote (a chave dos dados)." << 0;
    QTest::newRow("chave de 31 bytes") << 1 << "Não consegui cifrar o lote (a chave dos dados)." << 0;
    QTest::newRow("500") << 2 << "O servidor respondeu 500 (falhou)." << 1;
    QTest::newRow("200 sem seq") << 3 << "O servidor respondeu 200." << 1;
    QTest::newRow("200 que não é JSON") << 4 << "O servidor respondeu 200." << 1;
    QTest::newRow("resposta cortada no meio") << 5 << kSemRede << 1;
    QTest::newRow("revogado") << 6 << kRevogado << 1;
    QTest::newRow("sem resposta") << 7 << kSemRede << 1;
}

void TstSyncCiclo::envioRecusado()
{
    QFETCH(int, caso);
    QFETCH(QString, mensagem);
    QFETCH(int, pedidos);
    novaPessoa(1, QStringLiteral("Ana"));
    if (caso == 0)
        BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ''"));
    // The stored value is valid base64 but decodes to 31 bytes, one short of the key. The length
    // has to be checked after decoding, since the text itself looks normal.
    if (caso == 1)
        BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ?"),
                         {QString::fromLatin1(chaveDeTeste().left(31).toBase64())});
    if (caso == 6)
        m_sync->computador(kEste)->ativo = false;
    m_sync->mexerNosLotes = [caso](const FakeWebApi::Pedido &, FakeWebApi::Resposta *r) {
        if (caso == 2)
            *r = FakeWebApi::Resposta::json(500, QJsonObject{{"erro", "falhou"}});
        if (caso == 3)
            *r = FakeWebApi::Resposta::json(200, QJsonObject{{"ok", true}});
        if (caso == 4)
            *r = FakeWebApi::Resposta::bytes(200, "seq=1", "text/plain");
        // Only the first 3 bytes of the reply arrive. The status line said 200, but a truncated
        // body must be treated as no reply, because the number of the lote cannot be known from
        // it.
        if (caso == 5)
            r->cortarCorpoEm = 3;
        if (caso == 7)
            r->fecharSemResponder = true;
    };
    Resultado r;
    rede().enviarLote(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY(!r.ok);
    QVERIFY2(r.mensagem.startsWith(mensagem), qPrintable(r.mensagem));
    if (caso != 5 && caso != 7)
        QCOMPARE(r.mensagem, mensagem);
    // Compares having requests with having none instead of an exact count, because a connection
    // that drops may lead to more than one attempt.
    QCOMPARE(pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/lotes")).isEmpty(), pedidos == 0);
    // O lote fica feito e sem confirmação, para ir de novo igual
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_lotes_enviados WHERE seq = 0")), 1);
    QCOMPARE(SyncLocal::pendentes(), 0);
    // Asking for a lote gives back the waiting one, still with its single change. The change left
    // the pending queue when the lote was made, so this unconfirmed lote is the only thing that
    // will carry it to the server.
    QCOMPARE(SyncLotes::montar(4194304).quantidade, 1);
}

// --- Recebimento ---

// Uma página só de lotes daqui não baixa nenhum; "mais" pede a página seguinte de onde chegou
void TstSyncCiclo::paginasDeLotesProprios()
{
    // With a page limit of 200, the 230 lotes take two pages: 1 to 200, then 201 to 230. The
    // content is not a real envelope, so downloading one would end in an error, and the row
    // written to sync_lotes_enviados marks each as sent from here.
    for (int i = 1; i <= 230; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const long long seq = m_sync->guardarLote(kEste, QByteArrayLiteral("TRS1 não é baixado"), id);
        BancoTeste::exec(QStringLiteral("INSERT INTO sync_lotes_enviados (lote_id, seq, criado_em) VALUES (?, ?, '')"), {id, seq});
    }
    QSignalSpy substituidas(&rede(), &SyncRede::alteracoesSubstituidas);
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.mensagem, QString());
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 230LL);
    const QList<FakeWebApi::Pedido> listas = pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes"));
    // The helper matches by the beginning of the path, so downloads would be counted here as well.
    // A size of 2, with both paths equal to the list, proves that no lote was downloaded.
    QCOMPARE(listas.size(), 2);
    QCOMPARE(listas.at(0).consulta, QStringLiteral("depois=0&limite=200"));
    QCOMPARE(listas.at(1).consulta, QStringLiteral("depois=200&limite=200"));
    for (const FakeWebApi::Pedido &p : listas) {
        QCOMPARE(p.caminho, QStringLiteral("/v1/sync/lotes"));
        QCOMPARE(p.cabecalho("X-Computador"), QByteArray("3"));
    }
    QCOMPARE(substituidas.size(), 0);
    QVERIFY(rede().m_ultimoRecebimento.isValid());

    // Lista vazia: termina bem na hora
    m_api->limparPedidos();
    Resultado vazia;
    rede().receber(vazia.conclusao());
    QVERIFY(vazia.esperar());
    QVERIFY(vazia.ok);
    QCOMPARE(m_api->pedidos().size(), 1);
    QCOMPARE(m_api->pedidos().first().consulta, QStringLiteral("depois=230&limite=200"));
}

// The column anotaFalha separates two kinds of failure. Only lotes that opened with the right key
// but cannot be used (not JSON, another format, too large when unpacked) are recorded against
// their number. Trouble on the way, a wrong key or a bad list leaves no record.
void TstSyncCiclo::recebimentoRecusado_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("mensagem"); // começo
    QTest::addColumn<bool>("anotaFalha");

    const QString formato = QStringLiteral("Não consegui aplicar o lote 1: lote em formato desconhecido (atualize o tarvelo)");
    QTest::newRow("lista que não é JSON") << 0 << "O servidor respondeu 200." << false;
    QTest::newRow("lista sem lotes") << 1 << "O servidor respondeu 200." << false;
    QTest::newRow("lista 500") << 2 << "O servidor respondeu 500 (falhou)." << false;
    QTest::newRow("lista revogada") << 3 << kRevogado << false;
    QTest::newRow("lista sem resposta") << 4 << kSemRede << false;
    QTest::newRow("lista cortada no meio") << 5 << kSemRede << false;
    QTest::newRow("lote diferente do resumo") << 6 << "O lote 1 chegou diferente do que foi enviado (tente de novo)." << false;
    QTest::newRow("lote com outra chave") << 7 << kChaveDiferente << false;
    QTest::newRow("lote que não é envelope") << 8 << kChaveDiferente << false;
    QTest::newRow("lote que não é JSON") << 9 << formato << true;
    QTest::newRow("lote de formato 2") << 10 << formato << true;
    QTest::newRow("lote que sumiu") << 11 << "O servidor respondeu 404 (lote_inexistente)." << false;
    QTest::newRow("lote cortado no meio, sem resumo") << 12 << kSemRede << false;
    // Selado com a chave certa, mas o texto compactado diz ter 4 GiB: não é aberto, e fica anotado
    QTest::newRow("lote que diz ter 4 GiB")
        << 13 << "Não consegui aplicar o lote 1: aberto, ele passaria de 64 MiB, mais do que um lote da rede pode ter." << true;
    // Comprimido sem ser pedido e cortado (na origem, com o tamanho dele, ou com a conexão que cai): sem resposta
    QTest::newRow("lote em gzip cortado na origem, sem resumo") << 14 << kSemRede << false;
    QTest::newRow("lote em gzip com a conexão que cai") << 15 << kSemRede << false;
    // Maior que o limite de um lote (aqui, 100 bytes): recusado enquanto chega, com a frase
    QTest::newRow("lote maior que o limite")
        << 16 << "A resposta do servidor passou de 100 bytes, o máximo para o que ela traz, e foi recusada: nada dela foi usado."
        << false;
    // Um item da lista sem o número do lote não é pulado: os números dos seguintes passariam por cima dele
    QTest::newRow("lista com um item sem número")
        << 17 << "O servidor mandou a lista de lotes com um item sem o número do lote (o 1º da página). Nada dele em diante "
                 "foi aplicado; tente de novo mais tarde."
        << false;
}

void TstSyncCiclo::recebimentoRecusado()
{
    QFETCH(int, caso);
    QFETCH(QString, mensagem);
    QFETCH(bool, anotaFalha);
    QByteArray texto = loteDoOutro({insercaoDePessoa(kOutro * 10000000 + 1, QStringLiteral("Carla"))});
    if (caso == 9)
        texto = QByteArrayLiteral("isto não é um lote");
    if (caso == 10)
        texto.replace("\"formato\":1", "\"formato\":2");
    // For case 7 the lote is well formed but sealed with another key. The authentication of the
    // box fails, and the user is told that the key is different, not that the lote is damaged.
    QByteArray envelope = SyncLotes::cifrar(texto, caso == 7 ? chaveDeTeste(99) : chaveDeTeste());
    if (caso == 13) {
        // O mesmo lote, com os 4 bytes do tamanho trocados, selado de novo com a chave da rede
        QByteArray compactado = qCompress(texto, 6);
        // qCompress puts the unpacked length in the first 4 bytes, highest byte first. Four ff
        // bytes announce 4294967295 bytes, one short of 4 GiB, while the compressed data after
        // them is untouched. The refusal must come from reading the announced size, before that
        // memory is reserved.
        compactado.replace(0, 4, QByteArray("\xff\xff\xff\xff", 4));
        QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
        randombytes_buf(nonce.data(), size_t(nonce.size()));
        QByteArray caixa(compactado.size() + int(crypto_secretbox_MACBYTES), '\0');
        const QByteArray chave = chaveDeTeste();
        // The altered text is sealed properly with the key of the network, so it opens without
        // complaint. Changing bytes of a finished envelope would only fail the authentication and
        // never reach the size check.
        crypto_secretbox_easy(reinterpret_cast<unsigned char *>(caixa.data()),
                              reinterpret_cast<const unsigned char *>(compactado.constData()), quint64(compactado.size()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()),
                              reinterpret_cast<const unsigned char *>(chave.constData()));
        envelope = QByteArrayLiteral("TRS1") + nonce + caixa;
    }
    m_sync->guardarLote(kOutro, caso == 8 ? QByteArray(300, 'x') : envelope);
    // Without a digest in the list there is nothing to compare the body with. In these cases the
    // cut has to be noticed by the transfer or by the decompression itself.
    if (caso == 12 || caso == 14)
        m_sync->listarSemSha256 = true;
    if (caso == 3)
        m_sync->computador(kEste)->ativo = false;
    m_sync->mexerNosLotes = [caso](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
        // The exact path is the list, and any longer one is a download. The hook sees both kinds,
        // so each case spoils only one of them and leaves the other as the service made it.
        const bool lista = p.caminho == QLatin1String("/v1/sync/lotes");
        if (lista && caso == 0)
            *r = FakeWebApi::Resposta::bytes(200, "<html>lotes</html>", "text/html");
        if (lista && caso == 1)
            *r = FakeWebApi::Resposta::json(200, QJsonObject{{"mais", false}});
        if (lista && caso == 2)
            *r = FakeWebApi::Resposta::json(500, QJsonObject{{"erro", "falhou"}});
        if (lista && caso == 4)
            r->fecharSemResponder = true;
        if (lista && caso == 5)
            r->cortarCorpoEm = 10;
        if (lista && caso == 17) {
            QJsonObject corpo = QJsonDocument::fromJson(r->corpo).object();
            QJsonArray lotes = corpo.value("lotes").toArray();
            // The first item carries its number as the text "1" and not as a JSON number, and the
            // genuine lote 1 comes after it. Nothing may be applied, because going on to the next
            // item would move the applied number past a lote whose place is unknown.
            lotes.prepend(QJsonObject{{"seq", "1"}, {"computador", kOutro}});
            corpo.insert("lotes", lotes);
            *r = FakeWebApi::Resposta::json(200, corpo);
        }
        // Flips one bit of byte 40. The length stays the same, so only the digest sent in the list
        // can reveal the difference, and the message speaks of a changed lote instead of a wrong
        // key.
        if (!lista && caso == 6)
            r->corpo[40] = char(r->corpo[40] ^ 1);
        if (!lista && caso == 11)
            *r = FakeWebApi::Resposta::json(404, QJsonObject{{"erro", "lote_inexistente"}});
        if (!lista && caso == 12)
            r->cortarCorpoEm = r->corpo.size() / 2;
        if (!lista && (caso == 14 || caso == 15)) {
            const QByteArray gz = OndrelNfse::gzip(r->corpo);
            // In case 14 the stream is cut before it is sent, so the HTTP reply is complete with
            // its own length and only the gzip data ends early. In case 15 the gzip is whole and
            // the connection falls halfway.
            r->corpo = caso == 14 ? gz.left(gz.size() / 2) : gz;
            r->cabecalhos.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            if (caso == 15)
                r->cortarCorpoEm = gz.size() / 2;
        }
    };
    // The limit belongs to ApiHttp and holds for the whole process. The value found here is put
    // back after the loop, since the other tests receive real lotes through the same limit.
    const qint64 limiteAntes = ApiHttp::limite(ApiHttp::Tamanho::Lote);
    if (caso == 16)
        ApiHttp::trocarLimite(ApiHttp::Tamanho::Lote, 100);
    BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'ultima_seq'"));
    const int pessoasAntes = contar(QStringLiteral("SELECT COUNT(*) FROM pessoas"));

    // The second round repeats the same failure. It shows that the first left nothing half applied
    // and that the failure count of a recorded lote goes from 1 to 2, while the unrecorded ones
    // stay without a record.
    for (int vez = 1; vez <= 2; ++vez) {
        Resultado r;
        rede().receber(r.conclusao());
        QVERIFY(r.esperar());
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.startsWith(mensagem), qPrintable(r.mensagem));
        if (mensagem != kSemRede)
            QCOMPARE(r.mensagem, mensagem);
        QCOMPARE(r.vezes, 1);
        QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0LL);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), pessoasAntes);
        int vezes = 0;
        QString erro;
        QCOMPARE(SyncLotes::loteComFalha(&vezes, &erro), anotaFalha ? 1LL : 0LL);
        if (anotaFalha) {
            QCOMPARE(vezes, vez);
            QCOMPARE(erro, mensagem.mid(QStringLiteral("Não consegui aplicar o lote 1: ").size()));
        }
    }
    ApiHttp::trocarLimite(ApiHttp::Tamanho::Lote, limiteAntes);
    // Só uma lista que chegou inteira conta para o intervalo de 30 s
    QCOMPARE(rede().m_ultimoRecebimento.isValid(), caso >= 6);
    QCOMPARE(rede().estadoAtual() == SyncRede::Revogado, caso == 3);
    // Só a revogação desliga a captura
    QCOMPARE(SyncLocal::capturaLigada(), caso != 3);
}

// Um lote com uma mudança fora da forma (as colunas num texto, a mudança ou a chave que não são objetos)
// não entra: nada dele é gravado, o número não anda, a falha fica anotada e o ciclo diz qual lote e por
// quê. A mudança de uma tabela que não existe aqui (de uma versão mais nova) fica de fora, e o resto entra.
void TstSyncCiclo::loteMalformadoNaoEntra_data()
{
    QTest::addColumn<QJsonValue>("mudanca");
    QTest::addColumn<QString>("motivo"); // vazio: o lote entra

    // The malformed change uses 50000002, next to the good insertion of 50000001 that goes first
    // in the same lote. The messages count from 1, so they all name change 2.
    const int id = kOutro * 10000000 + 2;
    const QJsonObject chave{{"id", id}};
    QTest::newRow("inclusão com as colunas num texto")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"o", "i"}, {"k", chave}, {"b", 0}, {"c", "lixo"}})
        << "a mudança 2 (em pessoas) está malformada (as colunas não são um objeto)";
    QTest::newRow("alteração com as colunas num número")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"o", "u"}, {"k", chave}, {"b", 0}, {"c", 5}})
        << "a mudança 2 (em pessoas) está malformada (as colunas não são um objeto)";
    QTest::newRow("mudança que não é objeto") << QJsonValue(7) << "a mudança 2 está malformada (não é um objeto)";
    QTest::newRow("chave que não é objeto")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"o", "u"}, {"k", QJsonArray{id}}, {"c", QJsonObject{{"nome", "X"}}}})
        << "a mudança 2 (em pessoas) está malformada (a chave não é um objeto)";
    QTest::newRow("exclusão sem chave")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"o", "d"}, {"b", 0}})
        << "a mudança 2 (em pessoas) está malformada (a chave não é um objeto)";
    // Without a table the message cannot say "em pessoas", so the check of the table has to come
    // before those of the operation, the key, the base and the columns.
    QTest::newRow("mudança sem a tabela")
        << QJsonValue(QJsonObject{{"o", "i"}, {"k", chave}, {"c", QJsonObject{{"id", id}}}})
        << "a mudança 2 está malformada (não diz a tabela)";
    QTest::newRow("mudança sem a operação")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"k", chave}, {"c", QJsonObject{{"id", id}, {"nome", "X"}}}})
        << "a mudança 2 (em pessoas) está malformada (não diz a operação)";
    QTest::newRow("base em texto")
        << QJsonValue(QJsonObject{{"t", "pessoas"}, {"o", "u"}, {"k", chave}, {"b", "3"}, {"c", QJsonObject{{"nome", "X"}}}})
        << "a mudança 2 (em pessoas) está malformada (a base não é um número)";
    // Uma versão mais nova pode ter tabelas (e mudanças nelas) que esta não conhece
    QTest::newRow("tabela de uma versão mais nova")
        << QJsonValue(QJsonObject{{"t", "tabela_nova"}, {"o", "x"}, {"k", "outra forma"}, {"c", "lixo"}}) << QString();
}

void TstSyncCiclo::loteMalformadoNaoEntra()
{
    QFETCH(QJsonValue, mudanca);
    QFETCH(QString, motivo);
    // The valid insertion of Carla comes first on purpose. If the lote were applied change by
    // change without a transaction or an earlier check, she would already be in the table when the
    // second change is refused.
    const QByteArray texto = loteDoOutro({insercaoDePessoa(kOutro * 10000000 + 1, QStringLiteral("Carla")), mudanca});
    m_sync->guardarLote(kOutro, SyncLotes::cifrar(texto, chaveDeTeste()));
    const int pessoasAntes = contar(QStringLiteral("SELECT COUNT(*) FROM pessoas"));

    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    // With the unknown table the operation, the key and the columns are also out of shape, but
    // they are not examined. Carla enters, the applied number goes to 1 and no failure is
    // recorded.
    if (motivo.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(SyncLotes::ultimaSeqAplicada(), 1LL);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(nome, '|') FROM pessoas")).toString(), QStringLiteral("Carla"));
        QCOMPARE(SyncLotes::loteComFalha(), 0LL);
        return;
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, QStringLiteral("Não consegui aplicar o lote 1: ") + motivo);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 0LL);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), pessoasAntes);
    int vezes = 0;
    QString erro;
    QCOMPARE(SyncLotes::loteComFalha(&vezes, &erro), 1LL);
    QCOMPARE(erro, motivo);
}

void TstSyncCiclo::loteDeOutroAplicado()
{
    const int id = kOutro * 10000000 + 1;
    m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(id, QStringLiteral("Carla"))}), chaveDeTeste()));
    m_sync->listarSemSha256 = true; // sem o resumo também entra
    QSignalSpy mudou(&rede(), &SyncRede::mudou);
    QSignalSpy dados(&rede(), &SyncRede::dadosRecebidos);
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = ?"), {id}).toString(), QStringLiteral("Carla"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 1LL);
    QVERIFY(mudou.size() >= 1);
    // QSignalSpy::wait succeeds only with an emission that happens during the wait. This therefore
    // pins that dadosRecebidos comes after the conclusion has been called and not before it.
    QVERIFY(dados.wait(2000));
    // O que chegou de fora não é mudança daqui
    QCOMPARE(SyncLocal::pendentes(), 0);
}

// Dois lotes entram, o terceiro não: o número aplicado fica no segundo, e o próximo recebimento começa no terceiro
void TstSyncCiclo::falhaNoTerceiroLote()
{
    const int base = kOutro * 10000000;
    for (int i = 1; i <= 2; ++i)
        m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(base + i, QStringLiteral("P%1").arg(i))}),
                                                      chaveDeTeste()));
    // O terceiro apaga uma linha com uma chave que a tabela não tem
    const QJsonObject ruim{{"t", "pessoas"}, {"o", "d"}, {"k", QJsonObject{{"coluna_que_nao_ha", 1}}}};
    m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(base + 3, "P3"), ruim}), chaveDeTeste()));
    m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(base + 4, "P4")}), chaveDeTeste()));

    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY(!r.ok);
    QVERIFY2(r.mensagem.startsWith(QStringLiteral("Não consegui aplicar o lote 3: ")), qPrintable(r.mensagem));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 2LL);
    // P1 and P2 only. P3 was in the same lote as the bad deletion and is undone with it, so a lote
    // enters whole or not at all.
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id > ?"), {base}), 2);
    QCOMPARE(SyncLotes::loteComFalha(), 3LL);
    // Lotes 1, 2 and 3 were downloaded and 4 was not. Receiving stops at the first failure,
    // because going on would carry the applied number past lote 3.
    QCOMPARE(pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes/")).size(), 3);

    // Pulado o terceiro, o quarto entra
    QVERIFY(SyncLotes::pularLote(3));
    m_api->limparPedidos();
    Resultado depois;
    rede().receber(depois.conclusao());
    QVERIFY(depois.esperar());
    QVERIFY2(depois.ok, qPrintable(depois.mensagem));
    QCOMPARE(m_api->pedidos().first().consulta, QStringLiteral("depois=3&limite=200"));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 4LL);
    // The three rows are now P1, P2 and P4. Skipping moved the applied number to 3, so the list
    // continues from there, and P3 does not enter.
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id > ?"), {base}), 3);
}

// A lista que vem fora da ordem dos números (3, 1, 2): os lotes entram pela ordem deles. Aplicado o 3 primeiro, o
// número passava do 1 e do 2, que ficavam de fora calados para sempre
void TstSyncCiclo::lotesForaDeOrdemNaPagina()
{
    const int base = kOutro * 10000000;
    for (int i = 1; i <= 3; ++i)
        m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(base + i, QStringLiteral("P%1").arg(i))}),
                                                      chaveDeTeste()));
    m_sync->mexerNosLotes = [](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
        if (p.caminho != QLatin1String("/v1/sync/lotes"))
            return;
        QJsonObject corpo = QJsonDocument::fromJson(r->corpo).object();
        QJsonArray lotes = corpo.value("lotes").toArray();
        // The rotation expects exactly three items. A list with another number of lotes passes
        // through unchanged, so at() is never called past the end.
        if (lotes.size() == 3)
            lotes = QJsonArray{lotes.at(2), lotes.at(0), lotes.at(1)};
        corpo.insert("lotes", lotes);
        *r = FakeWebApi::Resposta::json(200, corpo);
    };
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE id > ?"), {base}), 3);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 3LL);
    QStringList pedidos;
    for (const FakeWebApi::Pedido &p : pedidosDe(*m_api, "GET", QStringLiteral("/v1/sync/lotes/")))
        pedidos << p.caminho;
    // The order of the downloads shows that the page was sorted by number before the first
    // request, and not merely that the final count came out right.
    QCOMPARE(pedidos, (QStringList{"/v1/sync/lotes/1", "/v1/sync/lotes/2", "/v1/sync/lotes/3"}));
}

// A foto pedida pelo servidor: o que espera aqui vai antes, a foto entra uma vez por passada, e os
// lotes daqui que ela não tem voltam para este banco como os dos outros
void TstSyncCiclo::fotoPedidaLevaAntesAsMudancas_data()
{
    // Chooses up to which number the fake service says it has discarded lotes. With 4, the foto of
    // lote 4 is enough. With 1000, the list after the foto is answered with another request for
    // it.
    QTest::addColumn<bool>("pedeDeNovo"); // o servidor insiste na foto depois de ela entrar

    QTest::newRow("uma foto e os lotes depois dela") << false;
    QTest::newRow("o servidor pede outra foto logo depois") << true;
}

void TstSyncCiclo::fotoPedidaLevaAntesAsMudancas()
{
    QFETCH(bool, pedeDeNovo);

    // A foto do servidor (até o lote 4) tem uma pessoa que este banco não tem
    const int daFoto = kOutro * 10000000 + 1;
    // Starts at -1 so that a foto that is never requested cannot pass for one requested while the
    // server had no lotes.
    int lotesQuandoAFotoFoiPedida = -1;
    int fotosPedidas = 0;
    servirFoto(&fotosPedidas, [&] { lotesQuandoAFotoFoiPedida = int(m_sync->lotes.size()); });
    if (QTest::currentTestFailed())
        return;
    // servirFoto left capture off. It has to be on before the next insertion, or that person would
    // not be a pending change and nothing would need to go up before the foto.
    SyncLocal::ligarCaptura(true);

    // Aqui, uma mudança ainda não enviada; no servidor, depois da foto, um lote do outro computador
    novaPessoa(1, QStringLiteral("Feita aqui e ainda não enviada"));
    // The numbering continues from 4: the lote of the other computer becomes 5, and the one sent
    // from here during the receiving becomes 6. The service no longer has anything up to 4, so a
    // list from 0 is answered with a request for the foto.
    m_sync->ultimaSeq = 4;
    m_sync->lotesDescartadosAte = pedeDeNovo ? 1000 : 4;
    m_sync->guardarLote(kOutro, SyncLotes::cifrar(loteDoOutro({insercaoDePessoa(daFoto + 1, QStringLiteral("Depois da foto"))}),
                                                  chaveDeTeste()));

    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar(60000));
    // A single foto in both rows. This is what stops an endless exchange with a server that goes
    // on asking: the second request ends the pass with a message, and the applied number stays at
    // the 4 of the foto already loaded.
    QCOMPARE(fotosPedidas, 1);
    QCOMPARE(lotesQuandoAFotoFoiPedida, 2); // o do outro e o daqui, já no servidor
    QCOMPARE(m_sync->lotes.last().computador, kEste);
    if (pedeDeNovo) {
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem, QStringLiteral("O servidor pediu a foto do banco de novo logo depois de ela ser aplicada. "
                                            "Tente de novo mais tarde."));
        QCOMPARE(SyncLotes::ultimaSeqAplicada(), 4LL);
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), 6LL);
    // The foto erased "Feita aqui e ainda não enviada" together with the rest of the table. It is
    // back because lote 6, sent before the foto, was applied again like one from another computer.
    // In order of id the rows are 1, 50000001 and 50000002.
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(nome, '|') FROM (SELECT nome FROM pessoas ORDER BY id)")).toString(),
             QStringLiteral("Feita aqui e ainda não enviada|Da foto|Depois da foto"));
    QCOMPARE(SyncLocal::pendentes(), 0);
}

// Capture is off throughout, so neither the insertion nor the deletion becomes a change to send;
// callers that need it switch it on afterwards. The QVERIFY lines leave only this method on
// failure, so callers must look at QTest::currentTestFailed() before going on.
void TstSyncCiclo::servirFoto(int *pedidas, const std::function<void()> &aoPedir)
{
    SyncLocal::ligarCaptura(false);
    novaPessoa(kOutro * 10000000 + 1, QStringLiteral("Da foto"));
    const QString fotoDb = m_banco->pasta() + QStringLiteral("/foto-teste.db");
    const QString fotoCif = m_banco->pasta() + QStringLiteral("/foto-teste.cif");
    // VACUUM INTO refuses a target file that already has content, so a copy left by an earlier
    // call has to go first.
    QFile::remove(fotoDb);
    QVERIFY(BancoTeste::exec(QStringLiteral("VACUUM INTO '%1'").arg(fotoDb)));
    QString erro;
    QVERIFY2(BackupCripto::cifrarArquivo(fotoDb, fotoCif, chaveDeTeste(), &erro), qPrintable(erro));
    QFile cif(fotoCif);
    QVERIFY(cif.open(QIODevice::ReadOnly));
    const QByteArray foto = cif.readAll();
    // The route keeps its own copies of the foto and of aoPedir, but pedidas is a pointer to the
    // counter of the caller. That counter, and whatever aoPedir refers to, must live as long as
    // the route can be called.
    m_api->rota("GET", QStringLiteral("/v1/sync/fotos/ultima"), [pedidas, aoPedir, foto](const FakeWebApi::Pedido &) {
        ++*pedidas;
        if (aoPedir)
            aoPedir();
        return FakeWebApi::Resposta::json(
            200, QJsonObject{{"foto_id", "f1"}, {"ate_seq", 4},
                             {"sha256", QString::fromLatin1(QCryptographicHash::hash(foto, QCryptographicHash::Sha256).toHex())}});
    });
    m_api->rotaBruta("GET", QStringLiteral("/v1/sync/fotos/f1"), 200, foto);
    // Comes after the copy was written, so the person exists in the foto and not here. Rows that a
    // test wants in the local database must be inserted after this method returns.
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas"));
}

// A foto pedida pelo servidor com mudanças daqui que não sobem: recusadas pelo servidor, a foto entra e o
// usuário fica sabendo quantas ficaram de fora e em quais registros; sem conexão ou numa pane do
// servidor, nada entra nem se perde (a próxima passada tenta de novo)
void TstSyncCiclo::fotoPedidaComEnvioQueFalha_data()
{
    // Only 409 counts as a refusal of the changes themselves, and then the foto enters without
    // them. With the other values the changes stay and the foto waits, since sending may still
    // work later or the refusal was about something else.
    QTest::addColumn<int>("status"); // a resposta ao envio do lote; 0: a conexão cai

    QTest::newRow("recusado pelo servidor") << 409;
    QTest::newRow("pane do servidor") << 500;
    QTest::newRow("sem conexão") << 0;
    // O prazo do pedido e o excesso de pedidos passam: a próxima passada ainda manda as mudanças
    QTest::newRow("prazo do pedido") << 408;
    QTest::newRow("pedidos demais") << 429;
    // O acesso negado e o lote grande demais (que nem em partes entra) não são recusa das mudanças: elas ficam
    QTest::newRow("acesso negado") << 401;
    QTest::newRow("grande demais") << 413;
}

void TstSyncCiclo::fotoPedidaComEnvioQueFalha()
{
    QFETCH(int, status);
    int fotosPedidas = 0;
    servirFoto(&fotosPedidas);
    if (QTest::currentTestFailed())
        return;
    // The person is inserted while capture is off and deleted once it is on, so the deletion is
    // the only captured trace of it. With the 12 insertions that follow, the total is the 13
    // changes quoted in the messages.
    novaPessoa(2, QStringLiteral("Apagada aqui"));
    SyncLocal::ligarCaptura(true);
    BancoTeste::exec(QStringLiteral("DELETE FROM pessoas WHERE id = 2"));
    for (int i = 1; i <= 12; ++i)
        novaPessoa(100 + i, QStringLiteral("Nova %1").arg(i));
    m_sync->ultimaSeq = 4;
    m_sync->lotesDescartadosAte = 4;
    // Here the request is discarded and never reaches the service. In the other branch the service
    // has already stored the lote when the hook runs, so the hook removes it and takes one from
    // the number, which leaves the server as if it had refused from the start.
    if (status == 0)
        m_api->descartarPedidos([](const FakeWebApi::Pedido &p) { return p.metodo == "POST" && p.caminho == QLatin1String("/v1/sync/lotes"); });
    else
        m_sync->mexerNosLotes = [this, status](const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r) {
            if (p.metodo != "POST" || p.caminho != QLatin1String("/v1/sync/lotes"))
                return;
            m_sync->lotes.removeLast();
            --m_sync->ultimaSeq;
            *r = FakeWebApi::Resposta::json(status, status == 409 ? QJsonObject{{"erro", "comecar_pela_foto"}} : QJsonObject{});
        };

    QSignalSpy avisos(&rede(), &SyncRede::alteracoesSubstituidas);
    Resultado r;
    rede().receber(r.conclusao());
    QVERIFY(r.esperar(60000));
    m_api->descartarPedidos({});
    m_sync->mexerNosLotes = {};
    const QString pessoas = QStringLiteral("SELECT group_concat(nome, '|') FROM (SELECT nome FROM pessoas ORDER BY id)");
    if (status != 409) {
        QVERIFY(!r.ok);
        // Each status has its own wording: no reply, access refused, lote too large, and the plain
        // sentence with the number for 408, 429 and 500. Only the beginning is compared here; the
        // promise that nothing was lost is checked right after it.
        const QString comeco = status == 0     ? kSemRede
                               : status == 401 ? QStringLiteral("O servidor não aceita mais o acesso deste computador")
                               : status == 413 ? QStringLiteral("O servidor não aceitou o lote por ser grande demais (O servidor "
                                                                "respondeu 413), e ele não dá para dividir mais.")
                                               : QStringLiteral("O servidor respondeu %1.").arg(status);
        QVERIFY2(r.mensagem.startsWith(comeco), qPrintable(r.mensagem));
        // O ciclo diz que nada se perdeu
        QVERIFY2(r.mensagem.endsWith(QStringLiteral(" A foto do banco pedida pelo servidor fica para depois: 13 alteração(ões) "
                                                    "feita(s) neste computador sem chegar à rede continuam guardadas aqui.")),
                 qPrintable(r.mensagem));
        QCOMPARE(fotosPedidas, 0);
        QCOMPARE(avisos.size(), 0);
        QCOMPARE(SyncRede::mudancasNaoEnviadas(), 13);
        // The 12 new people are still here and no foto was even requested. Applying it first would
        // have erased changes that exist nowhere else.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 12);
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(fotosPedidas, 1);
    QCOMPARE(BancoTeste::valor(pessoas).toString(), QStringLiteral("Da foto"));
    QCOMPARE(SyncRede::mudancasNaoEnviadas(), 0);
    // The notice lists 10 records and counts the others. The deletion comes first, without a name
    // because its row no longer exists, then "Nova 1" to "Nova 9"; from 13 changes that leaves "e
    // mais 3 registro(s)".
    QStringList nomes{QStringLiteral("Pessoa (apagado aqui)")};
    for (int i = 1; i <= 9; ++i)
        nomes << QStringLiteral("Pessoa \"Nova %1\"").arg(i);
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.first().first().toStringList(),
             QStringList{QStringLiteral("O servidor pediu que este computador recomeçasse pela foto do banco da rede e não aceitou "
                                        "antes as mudanças daqui (O servidor respondeu 409 (comecar_pela_foto)). 13 alteração(ões) "
                                        "feita(s) neste computador sem chegar à rede ficaram de fora: os dados daqui agora são os "
                                        "da rede. Estavam em: ")
                         + nomes.join(QStringLiteral(", ")) + QStringLiteral(" e mais 3 registro(s).")});
}

// --- O registro da falha ---

void TstSyncCiclo::registroDaFalha()
{
    QCOMPARE(SyncLotes::loteComFalha(), 0LL);
    SyncLotes::anotarFalha(7, QStringLiteral("primeira"));
    SyncLotes::anotarFalha(7, QStringLiteral("segunda"));
    // The third failure of lote 7 brings 400 characters and only the first 300 are kept. The count
    // reaches 3, and the error kept is the latest one and not the first.
    SyncLotes::anotarFalha(7, QString(400, QLatin1Char('e')));
    int vezes = 0;
    QString erro;
    QCOMPARE(SyncLotes::loteComFalha(&vezes, &erro), 7LL);
    QCOMPARE(vezes, 3);
    QCOMPARE(erro, QString(300, QLatin1Char('e')));
    QCOMPARE(lerEstado(QStringLiteral("falha_seq")), QStringLiteral("7"));

    // Outro lote recomeça a conta
    SyncLotes::anotarFalha(8, QStringLiteral("outra"));
    QCOMPARE(SyncLotes::loteComFalha(&vezes, &erro), 8LL);
    QCOMPARE(vezes, 1);
    QCOMPARE(erro, QStringLiteral("outra"));

    // Sem falha_vezes, a mesma seq conta 1
    BancoTeste::exec(QStringLiteral("DELETE FROM sync_estado WHERE chave = 'falha_vezes'"));
    // With the counter missing, the repetition is counted from the start and gives 1, although
    // lote 8 had already failed once.
    SyncLotes::anotarFalha(8, QStringLiteral("de novo"));
    QCOMPARE(lerEstado(QStringLiteral("falha_vezes")), QStringLiteral("1"));

    // Passado pelo número aplicado, o lote não está mais falhando (o registro fica)
    SyncLotes::guardarUltimaSeq(8);
    // The record still says 8, but the applied number is now 8 as well, so the lote counts as
    // solved. The answer depends on comparing the two numbers and not only on the record being
    // there.
    QCOMPARE(SyncLotes::loteComFalha(&vezes), 0LL);
    QCOMPARE(lerEstado(QStringLiteral("falha_seq")), QStringLiteral("8"));

    // limparFalha só tira o registro do lote dado ou de um anterior
    SyncLotes::limparFalha(7);
    QCOMPARE(lerEstado(QStringLiteral("falha_seq")), QStringLiteral("8"));
    SyncLotes::limparFalha(9);
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_estado WHERE chave LIKE 'falha_%'")), 0);
}

void TstSyncCiclo::pularLote_data()
{
    QTest::addColumn<long long>("aplicada");
    QTest::addColumn<long long>("seq");
    QTest::addColumn<bool>("pula");

    // Skipping is accepted only when the number is ahead of the applied one: 5 with 4 applied.
    // Equal or smaller numbers would repeat lotes already applied, and zero and negative numbers
    // do not name a lote.
    QTest::newRow("à frente") << 4LL << 5LL << true;
    QTest::newRow("igual ao aplicado") << 5LL << 5LL << false;
    QTest::newRow("atrás do aplicado") << 6LL << 5LL << false;
    QTest::newRow("zero") << 0LL << 0LL << false;
    QTest::newRow("negativo") << 0LL << -2LL << false;
}

void TstSyncCiclo::pularLote()
{
    QFETCH(long long, aplicada);
    QFETCH(long long, seq);
    QFETCH(bool, pula);
    SyncLotes::guardarUltimaSeq(aplicada);
    SyncLotes::anotarFalha(seq, QStringLiteral("não entra"));
    QCOMPARE(SyncLotes::pularLote(seq), pula);
    QCOMPARE(SyncLotes::ultimaSeqAplicada(), pula ? seq : aplicada);
    // A failure takes three falha_ keys in sync_estado. An accepted skip removes them together
    // with moving the number, and a refused one must leave both the keys and the number untouched.
    QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM sync_estado WHERE chave LIKE 'falha_%'")), pula ? 0 : 3);
}

// O lote como o servidor o guarda abre com o PyNaCl: o formato e o id são os do cabeçalho
void TstSyncCiclo::pythonAbreOLoteGuardado()
{
    QVERIFY2(QFile::exists(QString::fromLatin1(kPython)), "sem /usr/bin/python3 (o comando dos testes instala)");
    novaPessoa(1, QStringLiteral("Ana"));
    Resultado r;
    rede().enviarLote(r.conclusao());
    QVERIFY(r.esperar());
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    const FakeWebApi::Pedido envio = pedidosDe(*m_api, "POST", QStringLiteral("/v1/sync/lotes")).first();
    const QString arquivo = m_banco->pasta() + QStringLiteral("/guardado.trs");
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file receives the bytes as the fake service stored them, so the script reads what
    // another computer would download and not something built again on this side.
    f.write(m_sync->lotes.first().corpo);
    f.close();

    // A reading of the format that shares no code with the program: 4 bytes TRS1, 24 of nonce in
    // env[4:28], then the box. Inside it, 4 bytes give the unpacked length, highest first, and the
    // rest is plain zlib. A change in the envelope that the C++ side reads back happily still
    // fails here.
    const QString script = QStringLiteral(
        "import sys, json, zlib, nacl.secret\n"
        "env = open(sys.argv[1], 'rb').read()\n"
        "assert env[:4] == b'TRS1'\n"
        "comp = nacl.secret.SecretBox(bytes.fromhex(sys.argv[2])).decrypt(env[28:], env[4:28])\n"
        "texto = zlib.decompress(comp[4:])\n"
        "assert int.from_bytes(comp[:4], 'big') == len(texto)\n"
        "lote = json.loads(texto)\n"
        "print(lote['formato'], lote['lote_id'], lote['mudancas'][0]['c']['nome'])\n");
    QProcess py;
    // After -c and the script, Python numbers the arguments from sys.argv[1]: the file first, then
    // the key in hexadecimal, which bytes.fromhex turns back into its 32 bytes.
    py.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script, arquivo, QString::fromLatin1(chaveDeTeste().toHex())});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
             QStringLiteral("1 %1 Ana").arg(QString::fromLatin1(envio.cabecalho("X-Lote-Id"))));
}

QTEST_MAIN(TstSyncCiclo)
#include "tst_syncciclo.moc"
