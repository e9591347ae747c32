/*
 * Exercises the computer management calls of SyncRede against a fake server that runs inside the
 * test process. Each test picks which computer this one is, seeds the locally stored "responsavel"
 * mark, makes one or more calls and then compares three places: what the callback received, what
 * was stored locally, and what the fake server recorded or now holds. The local mark and the fake
 * server are the state the tests share, so both are prepared before a call is made. Answers arrive
 * through the event loop, except for refusals decided locally, which must come back before the
 * call returns.
 */
#include "AcessoTeste.h"
#include "RedeDeTeste.h"

#include "banco/SyncLocal.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the mark back from local storage rather than from SyncRede, so a check sees what was
// really persisted.
QString responsavelGravado() { return SyncLocal::estado(QStringLiteral("responsavel")); }

// Collects what a callback delivers. The lambdas capture this, so the object must stay in place
// and outlive the request. Everything starts false or empty, which lets veio tell a callback that
// never ran from one that reported failure.
struct Resultado
{
    bool veio = false;
    bool ok = false;
    QString texto;
    QJsonArray lista;
    SyncRede::Conclusao conclusao()
    {
        return [this](bool certo, const QString &t) {
            veio = true;
            ok = certo;
            texto = t;
        };
    }
    SyncRede::Lista conclusaoDaLista()
    {
        return [this](bool certo, const QJsonArray &l, const QString &t) {
            veio = true;
            ok = certo;
            lista = l;
            texto = t;
        };
    }
};

const QString kSoAdministrador = QStringLiteral("Só um administrador do tarvelo pode fazer isso na rede.");

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data feeds its rows to the slot
// without that suffix. init and cleanup run around each row, not just around each test.
class TstComputadores : public QObject
{
    Q_OBJECT

private slots:
    // Adds computer 3 to the ones the fixture already has, which puts it at index 2 of the fake
    // server's list. Tests rely on that position and on the numbers being exactly 1, 2 and 3. This
    // computer starts as number 1; a test that needs another calls serComputador again.
    void init()
    {
        m_rede = std::make_unique<RedeDeTeste>();
        QVERIFY2(m_rede->ok(), qPrintable(m_rede->erro()));
        FakeSync::Computador tres;
        tres.numero = 3;
        tres.nome = QStringLiteral("Sala do Pedro");
        tres.token = QByteArrayLiteral("tok-3");
        m_rede->sync().computadores.append(tres);
        m_rede->serComputador(1);
    }
    // Runs after failed rows too, so the user logged in by soAdministradorMudaARede does not carry
    // over into the next row.
    void cleanup()
    {
        Usuarios::sair();
        m_rede.reset();
    }

    void listaGravaOResponsavelDesteComputador_data();
    void listaGravaOResponsavelDesteComputador();
    void listaComRespostaRuim_data();
    void listaComRespostaRuim();
    void tornarResponsavel_data();
    void tornarResponsavel();
    void tirarEReativar();
    void recusasDoServidor_data();
    void recusasDoServidor();
    void semRespostaDoServidor();
    void soAdministradorMudaARede_data();
    void soAdministradorMudaARede();

private:
    // Valid only between init and cleanup; each row gets a new one, so changes to the fake server
    // never reach another row.
    std::unique_ptr<RedeDeTeste> m_rede;
};

void TstComputadores::listaGravaOResponsavelDesteComputador_data()
{
    QTest::addColumn<int>("este");
    QTest::addColumn<int>("responsavelNoServico");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("depois");
    // The mark follows the comparison of this computer's number with the responsible one in the
    // list: 1 and 1 turn "0" into "1", while 1 and 2 turn "1" into "0". Number 9 matches no entry,
    // so its "1" must survive even though the responsible computer is 1.
    QTest::newRow("este é o responsável") << 1 << 1 << "0" << "1";
    QTest::newRow("deixou de ser") << 1 << 2 << "1" << "0";
    QTest::newRow("continua não sendo") << 2 << 1 << "0" << "0";
    QTest::newRow("fora da lista: fica como estava") << 9 << 1 << "1" << "1";
}

void TstComputadores::listaGravaOResponsavelDesteComputador()
{
    QFETCH(int, este);
    QFETCH(int, responsavelNoServico);
    QFETCH(QString, antes);
    QFETCH(QString, depois);
    m_rede->serComputador(este == 9 ? 1 : este);
    if (este == 9) // um número que a lista não tem, com um token que o serviço aceita
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE sync_estado SET valor = '9' WHERE chave = 'computador'")));
    m_rede->sync().responsavel = responsavelNoServico;
    // The service reports the inverse of this flag: ativo false here must come out as revogado
    // true in the third entry below.
    m_rede->sync().computadores[2].ativo = false;
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), antes);

    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().listarComputadores(r.conclusaoDaLista()); }));
    QVERIFY(r.veio);
    QVERIFY(r.ok);
    QVERIFY(r.texto.isEmpty());
    QCOMPARE(responsavelGravado(), depois);
    // A lista vem como o serviço mandou, na ordem dele
    QCOMPARE(r.lista.size(), 3);
    const QJsonObject dois = r.lista.at(1).toObject();
    QCOMPARE(dois.value("computador").toInt(), 2);
    QCOMPARE(dois.value("nome").toString(), QStringLiteral("Notebook"));
    QCOMPARE(dois.value("revogado").toBool(), false);
    QCOMPARE(r.lista.at(2).toObject().value("computador").toInt(), 3);
    QCOMPARE(r.lista.at(2).toObject().value("revogado").toBool(), true);
    QCOMPARE(m_rede->api().ultimo().cabecalho("X-Computador"), QByteArray::number(SyncLocal::computador()));
}

void TstComputadores::listaComRespostaRuim_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("texto");
    // A body that would be accepted with status 200. It names computer 1, which is this computer,
    // as responsible, so wrongly using it would turn the stored "0" into "1" and be noticed.
    const QByteArray lista = "{\"computadores\":[{\"computador\":1,\"responsavel\":true}]}";
    QTest::newRow("201 não é 200") << 201 << lista << false << QStringLiteral("O servidor respondeu 201.");
    QTest::newRow("204 não é 200") << 204 << QByteArray() << false << QStringLiteral("O servidor respondeu 204.");
    QTest::newRow("200 que não é JSON") << 200 << QByteArray("<html>") << false << QStringLiteral("O servidor respondeu 200.");
    // The first 30 bytes end right after the inner "computador" key, before its colon, so the JSON
    // cannot be parsed.
    QTest::newRow("200 com JSON cortado") << 200 << lista.left(30) << false << QStringLiteral("O servidor respondeu 200.");
    // Valid JSON without a usable list counts as success with an empty list, and the mark still
    // stays as it was.
    QTest::newRow("computadores não é lista") << 200 << QByteArray("{\"computadores\":{\"computador\":1}}") << true << QString();
    QTest::newRow("sem computadores") << 200 << QByteArray("{}") << true << QString();
    // When the body carries a known error code, its own sentence replaces the generic one with the
    // status number.
    QTest::newRow("recusa com código") << 409 << QByteArray("{\"erro\":\"so_responsavel\"}") << false
                                       << QStringLiteral("Só o computador RESPONSÁVEL da rede pode fazer isso.");
}

void TstComputadores::listaComRespostaRuim()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(bool, ok);
    QFETCH(QString, texto);
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("0"));
    m_rede->api().rotaBruta("GET", QStringLiteral("/v1/sync/computadores"), status, corpo, "application/json");
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().listarComputadores(r.conclusaoDaLista()); }));
    QVERIFY(r.veio);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.texto, texto);
    QVERIFY(r.lista.isEmpty());
    QCOMPARE(responsavelGravado(), QStringLiteral("0")); // nada é gravado de uma resposta que não vale
}

void TstComputadores::tornarResponsavel_data()
{
    QTest::addColumn<int>("este");
    QTest::addColumn<int>("alvo");
    QTest::addColumn<bool>("forcar");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QString>("gravado");
    // The stored mark ends as "1" only when the target is this computer. The forcar key is sent
    // only when true; the first two rows expect a body without it.
    QTest::newRow("passar do 1 para o 3") << 1 << 3 << false << QByteArray("{\"computador\":3}") << "0";
    QTest::newRow("o 1 fica com ela") << 1 << 1 << false << QByteArray("{\"computador\":1}") << "1";
    QTest::newRow("trazer para o 3, forçando") << 3 << 3 << true << QByteArray("{\"computador\":3,\"forcar\":true}") << "1";
}

void TstComputadores::tornarResponsavel()
{
    QFETCH(int, este);
    QFETCH(int, alvo);
    QFETCH(bool, forcar);
    QFETCH(QByteArray, corpo);
    QFETCH(QString, gravado);
    m_rede->serComputador(este);
    // Starts computer 1 as responsible and any other as not, so passing to 3 must change "1" to
    // "0" and bringing it to 3 must change "0" to "1".
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), este == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    QSignalSpy mudou(&SyncRede::instancia(), &SyncRede::mudou);
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().tornarResponsavel(alvo, forcar, r.conclusao()); }));
    QVERIFY(r.veio);
    QVERIFY2(r.ok, qPrintable(r.texto));
    QCOMPARE(r.texto, QStringLiteral("O computador %1 passou a ser o responsável.").arg(alvo));
    QCOMPARE(responsavelGravado(), gravado);
    QCOMPARE(mudou.count(), 1);
    const FakeWebApi::Pedido p = m_rede->api().ultimo();
    QCOMPARE(p.metodo, QByteArray("PUT"));
    QCOMPARE(p.caminho, QStringLiteral("/v1/sync/responsavel"));
    // Compared byte for byte, so key order and spacing count as well.
    QCOMPARE(p.corpo, corpo);
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray::number(este));
    QCOMPARE(m_rede->sync().responsavel, alvo);
}

// The two calls depend on their order: reativar brings back the computer that revogar has just
// disabled. The mark is never seeded here, so the last check expects it to be still empty.
void TstComputadores::tirarEReativar()
{
    SyncRede &s = SyncRede::instancia();
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { s.revogar(2, r.conclusao()); }));
    QVERIFY(r.ok);
    QCOMPARE(r.texto, QStringLiteral("O computador 2 foi tirado da rede."));
    QCOMPARE(m_rede->api().ultimo().caminho, QStringLiteral("/v1/sync/computadores/2/revogar"));
    QCOMPARE(m_rede->api().ultimo().metodo, QByteArray("POST"));
    // The target number travels in the path, so the request has no body.
    QVERIFY(m_rede->api().ultimo().corpo.isEmpty());
    QVERIFY(!m_rede->sync().computador(2)->ativo);

    // A new object, so success left over from the first call cannot pass for the second.
    Resultado r2;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { s.reativar(2, r2.conclusao()); }));
    QVERIFY(r2.ok);
    QCOMPARE(r2.texto, QStringLiteral("O computador 2 foi reativado. Para voltar, ele pede para entrar de novo (Configurações → "
                                      "Configurações → Usuários e rede → Entrar numa rede) e alguém aqui aprova; o número "
                                      "continua o 2."));
    QCOMPARE(m_rede->api().ultimo().caminho, QStringLiteral("/v1/sync/computadores/2/reativar"));
    QVERIFY(m_rede->sync().computador(2)->ativo);
    // Nada muda aqui: a marca do responsável fica como estava
    QVERIFY(SyncLocal::estado(QStringLiteral("responsavel")).isEmpty());
}

void TstComputadores::recusasDoServidor_data()
{
    QTest::addColumn<int>("este");
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("alvo");
    QTest::addColumn<QString>("texto");
    // The first row is refused because of the target, the next two because of the caller: computer
    // 2 is not responsible, although target 3 exists. Number 8 is outside the list of 1 to 3.
    QTest::newRow("tirar o responsável") << 1 << "revogar" << 1
                                         << "Esse computador é o responsável: passe a responsabilidade para outro antes de "
                                            "tirá-lo da rede.";
    QTest::newRow("tirar sem ser o responsável") << 2 << "revogar" << 3
                                                 << "Só o computador RESPONSÁVEL da rede pode fazer isso.";
    QTest::newRow("passar sem ser o responsável") << 2 << "passar" << 3
                                                  << "Só o computador RESPONSÁVEL da rede pode fazer isso.";
    QTest::newRow("número que a rede não tem") << 1 << "reativar" << 8 << "Este computador não está registrado na rede.";
}

void TstComputadores::recusasDoServidor()
{
    QFETCH(int, este);
    QFETCH(QString, operacao);
    QFETCH(int, alvo);
    QFETCH(QString, texto);
    m_rede->serComputador(este);
    // Neither "0" nor "1", so any write to the mark after a refusal would show, whichever value it
    // wrote.
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("x"));
    QSignalSpy mudou(&SyncRede::instancia(), &SyncRede::mudou);
    Resultado r;
    SyncRede &s = SyncRede::instancia();
    // Any other operation name means passing the responsibility, without forcing; with forcar true
    // a computer that is not responsible can take it, as tornarResponsavel shows.
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] {
        if (operacao == QLatin1String("revogar"))
            s.revogar(alvo, r.conclusao());
        else if (operacao == QLatin1String("reativar"))
            s.reativar(alvo, r.conclusao());
        else
            s.tornarResponsavel(alvo, false, r.conclusao());
    }));
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, texto);
    QCOMPARE(responsavelGravado(), QStringLiteral("x"));
    QCOMPARE(mudou.count(), 0);
}

void TstComputadores::semRespostaDoServidor()
{
    // Uma porta onde ninguém ouve: status 0, a frase de sem conexão com o erro de rede
    qputenv("TARVELO_API", "http://127.0.0.1:9");
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().revogar(2, r.conclusao()); }));
    // The variable belongs to the whole process, so the fake server's address goes back before the
    // result is checked.
    qputenv("TARVELO_API", m_rede->api().endereco().toUtf8());
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    // Only the beginning is compared, because the network error text in the parentheses can vary
    // between systems.
    QVERIFY2(r.texto.startsWith(QStringLiteral("Sem conexão com o servidor do tarvelo. (")), qPrintable(r.texto));
    QVERIFY(m_rede->sync().computador(2)->ativo);
}

void TstComputadores::soAdministradorMudaARede_data()
{
    QTest::addColumn<QString>("operacao");
    for (const char *op : {"passar", "trazer", "revogar", "reativar", "aprovar", "recusar", "pular"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TstComputadores::soAdministradorMudaARede()
{
    QFETCH(QString, operacao);
    // Logs in a user with access to one area who is not an administrator. The other tests log
    // nobody in, and their changes do reach the server.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("cadastro"), 3));
    QVERIFY(!Usuarios::ehAdministrador());
    m_rede->gravarChave(RedeDeTeste::chaveDeTeste());
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    // Drops whatever the setup may have sent, so the final check on pedidos() covers the operation
    // alone.
    m_rede->api().limparPedidos();

    // A recusa vem na hora, sem pedido ao servidor, também quando a tela não escondeu o botão
    Resultado r;
    SyncRede &s = SyncRede::instancia();
    // There is no esperarRespostas here: the callback must run inside the call itself. For aprovar
    // and recusar the request is opened directly on the fake server object, so it does not count
    // among the HTTP requests.
    if (operacao == QLatin1String("passar"))
        s.tornarResponsavel(3, true, r.conclusao());
    else if (operacao == QLatin1String("trazer"))
        s.tornarResponsavel(1, true, r.conclusao());
    else if (operacao == QLatin1String("revogar"))
        s.revogar(2, r.conclusao());
    else if (operacao == QLatin1String("reativar"))
        s.reativar(2, r.conclusao());
    else if (operacao == QLatin1String("aprovar"))
        s.aprovarPedido(m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), QByteArray(32, 'k')), QByteArray(32, 'k'),
                        r.conclusao());
    else if (operacao == QLatin1String("recusar"))
        s.recusarPedido(m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), QByteArray(32, 'k')), r.conclusao());
    else {
        // This call has no callback: it returns its result at once and the message through the
        // pointer, so both are copied into r for the shared checks.
        QString erro;
        r.veio = true;
        r.ok = s.pularLoteComFalha(5, &erro);
        r.texto = erro;
    }
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, kSoAdministrador);
    // Lets pending events run first, so a request that was only queued has a chance to show up
    // before the list is checked.
    QTest::qWait(0);
    QVERIFY(m_rede->api().pedidos().isEmpty());
    QCOMPARE(responsavelGravado(), QStringLiteral("1"));
    QCOMPARE(m_rede->sync().responsavel, 1);
}

// Supplies main with the application object and event loop the requests need. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstComputadores)
#include "tst_computadores.moc"
