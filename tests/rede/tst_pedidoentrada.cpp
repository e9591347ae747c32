/*
 * Runs the join-request side of SyncRede and the PedidoEntrada question against a fake HTTP server
 * that the fixture starts anew before each test. Join requests are opened on that server,
 * conferirPedidos fetches them and emits pedidoDeEntrada, and the approval or refusal is judged by
 * the recorded HTTP request, the callback text and the state left on the server. SyncRede is a
 * single shared instance, so its memory of announced requests and of the last check has to be
 * cleared between tests. Tests that expect silence send a harmless marker request and look at what
 * arrived before it. Message boxes are driven by handlers registered before the blocking call that
 * opens them.
 */
#include "AcessoTeste.h"
#include "Interacao.h"
#include "RedeDeTeste.h"

#include "banco/SyncLocal.h"
#include "rede/PedidoEntrada.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <sodium.h>

namespace {

// Plays the computer that asks to join: a fresh libsodium key pair whose public half goes into the
// request and whose secret half opens the sealed answer.
struct ParDeChaves
{
    // Both buffers get their full size here because crypto_box_keypair writes straight into them
    // and never allocates.
    QByteArray publica = QByteArray(crypto_box_PUBLICKEYBYTES, '\0');
    QByteArray secreta = QByteArray(crypto_box_SECRETKEYBYTES, '\0');
    ParDeChaves()
    {
        crypto_box_keypair(reinterpret_cast<unsigned char *>(publica.data()), reinterpret_cast<unsigned char *>(secreta.data()));
    }
    // Opens a sealed box and gives back its content, or an empty array when the input is too short
    // or was sealed for another key. An empty result therefore means failure here, since the
    // content the tests expect is never empty.
    QByteArray abrir(const QByteArray &selada) const
    {
        // A shorter input would make the size computed below negative. With the 48 bytes of
        // overhead of a sealed box, 80 bytes in give 32 bytes out.
        if (selada.size() < int(crypto_box_SEALBYTES))
            return {};
        QByteArray aberta(selada.size() - int(crypto_box_SEALBYTES), '\0');
        if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(aberta.data()),
                                 reinterpret_cast<const unsigned char *>(selada.constData()), quint64(selada.size()),
                                 reinterpret_cast<const unsigned char *>(publica.constData()),
                                 reinterpret_cast<const unsigned char *>(secreta.constData()))
            != 0)
            return {};
        return aberta;
    }
};

// Collects what a SyncRede call reports. veio tells "answered with failure" apart from "not
// answered yet", which ok alone can't do.
struct Resultado
{
    bool veio = false;
    bool ok = false;
    QString texto;
    // The returned callback keeps a pointer to this object, so the Resultado must stay in place
    // and outlive the request that will call it.
    SyncRede::Conclusao conclusao()
    {
        return [this](bool certo, const QString &t) {
            veio = true;
            ok = certo;
            texto = t;
        };
    }
};

// Expected whenever an approval can't be prepared locally; it is compared in two tests, so both
// must see the very same text.
const QString kSemChave = QStringLiteral("Não consegui preparar a chave para o outro computador.");

} // namespace

class TstPedidoEntrada : public QObject
{
    Q_OBJECT

private slots:
    // sodium_init returns 0 the first time, 1 if the library was already initialised and -1 on
    // failure, hence the comparison with zero. It has to come before any key pair is made.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    // Gives each test, and each data row, a new fake server, the identity of computer 1 and a
    // stored data key.
    void init()
    {
        m_rede = std::make_unique<RedeDeTeste>();
        QVERIFY2(m_rede->ok(), qPrintable(m_rede->erro()));
        m_rede->serComputador(1);
        m_rede->gravarChave(RedeDeTeste::chaveDeTeste());
        SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("0"));
        SyncRede &s = SyncRede::instancia();
        // The singleton survives from one test to the next. Without these two resets, an id
        // announced earlier would stay silent and a recent check would block the next one.
        s.m_pedidosAvisados.clear();
        s.m_ultimaConferenciaDePedidos = QDateTime();
    }
    // Signs out whoever a test signed in, as semAdministradorSoOsEventos does, so that the access
    // level doesn't leak into the next test.
    void cleanup()
    {
        Usuarios::sair();
        m_rede.reset();
    }

    void conferenciaNoMaximoACada30s();
    void semAdministradorSoOsEventos();
    void cadaPedidoAvisadoUmaVez();
    void listaComIdsEstranhos();
    void aprovarSelaAChaveParaQuemPediu();
    void aprovacaoQueNaoSePrepara_data();
    void aprovacaoQueNaoSePrepara();
    void recusasDaAprovacao_data();
    void recusasDaAprovacao();
    void recusar_data();
    void recusar();
    void idDoPedidoVaiCodificado_data();
    void idDoPedidoVaiCodificado();
    void avisoDoPedidoChegaAPergunta();

    void perguntaMostraQuemPedeEOCodigo();
    void perguntaPermitirERecusar_data();
    void perguntaPermitirERecusar();
    void decidirDepoisAvisaDeNovo_data();
    void decidirDepoisAvisaDeNovo();

private:
    // Conferência com o passo de 30 s já vencido (ou não) e as respostas esperadas
    static void conferir(int respostas)
    {
        // 31 seconds ago is just past the 30 second step, so the call below is let through without
        // any real waiting. The count passed in is the number of replies to wait for: two when
        // events and requests are both fetched, one when only events are.
        SyncRede::instancia().m_ultimaConferenciaDePedidos = QDateTime::currentDateTimeUtc().addSecs(-31);
        QVERIFY(RedeDeTeste::esperarRespostas(respostas, [] { SyncRede::instancia().conferirPedidos(); }));
    }
    // Um pedido de referência, depois do que se quer ver, para saber que nada mais saiu antes dele
    static void marco()
    {
        // Waits for its own reply, so a request that had wrongly left before it would already be
        // in the server's record. This proves an absence without a fixed sleep.
        QVERIFY(RedeDeTeste::esperarRespostas(1, [] { SyncRede::instancia().listarComputadores({}); }));
    }
    // Paths in the order in which the server recorded them, since the start of the test or the
    // last limparPedidos.
    QStringList caminhos() const
    {
        QStringList lista;
        for (const FakeWebApi::Pedido &p : m_rede->api().pedidos())
            lista << p.caminho;
        return lista;
    }

    std::unique_ptr<RedeDeTeste> m_rede;
};

void TstPedidoEntrada::conferenciaNoMaximoACada30s()
{
    SyncRede &s = SyncRede::instancia();
    // Ten seconds is inside the 30 second step, so the call must send nothing and the marker is
    // the only path recorded.
    s.m_ultimaConferenciaDePedidos = QDateTime::currentDateTimeUtc().addSecs(-10);
    s.conferirPedidos();
    marco();
    QCOMPARE(caminhos(), QStringList{QStringLiteral("/v1/sync/computadores")});

    m_rede->api().limparPedidos();
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    conferir(2);
    // The two requests go out together, so the test asks for both paths but not for an order
    // between them.
    QCOMPARE(caminhos().size(), 2);
    QVERIFY(caminhos().contains(QStringLiteral("/v1/sync/eventos")));
    QVERIFY(caminhos().contains(QStringLiteral("/v1/sync/pedidos")));
    QVERIFY(s.m_ultimaConferenciaDePedidos >= antes);

    // Logo depois: a hora foi marcada antes das respostas, nada sai de novo
    m_rede->api().limparPedidos();
    s.conferirPedidos();
    marco();
    QCOMPARE(caminhos(), QStringList{QStringLiteral("/v1/sync/computadores")});
}

void TstPedidoEntrada::semAdministradorSoOsEventos()
{
    // The other tests sign nobody in and get both requests; with this level for "pessoas" the
    // check must fetch the events only.
    QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("pessoas"), 3));
    // There has to be a request waiting on the server, otherwise a signal count of zero would
    // prove nothing.
    m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), ParDeChaves().publica);
    QSignalSpy pedidos(&SyncRede::instancia(), &SyncRede::pedidoDeEntrada);
    conferir(1);
    marco();
    // Here the order can be compared, because the marker leaves only after the reply to the events
    // has come.
    QCOMPARE(caminhos(), (QStringList{QStringLiteral("/v1/sync/eventos"), QStringLiteral("/v1/sync/computadores")}));
    QCOMPARE(pedidos.count(), 0);
    // The time of the check must advance even when the requests are skipped. conferir had put it
    // 31 seconds back, so a difference below 5 shows that it was written again.
    QVERIFY(SyncRede::instancia().m_ultimaConferenciaDePedidos.secsTo(QDateTime::currentDateTimeUtc()) < 5);
}

void TstPedidoEntrada::cadaPedidoAvisadoUmaVez()
{
    const ParDeChaves a, b;
    const QString idA = m_rede->sync().abrirPedido(QStringLiteral("Notebook <novo>"), a.publica);
    QSignalSpy pedidos(&SyncRede::instancia(), &SyncRede::pedidoDeEntrada);
    // The request stays open on the server and comes back in all three lists, yet only the first
    // one may raise the signal.
    for (int i = 0; i < 3; ++i)
        conferir(2);
    QCOMPARE(pedidos.count(), 1);
    QCOMPARE(pedidos.at(0).at(0).toString(), idA);
    // The name travels in the signal exactly as sent, angle brackets included; escaping is left to
    // the question that displays it.
    QCOMPARE(pedidos.at(0).at(1).toString(), QStringLiteral("Notebook <novo>"));
    QCOMPARE(pedidos.at(0).at(2).toByteArray(), a.publica);

    // Um novo entra; o primeiro, já avisado, não volta
    const QString idB = m_rede->sync().abrirPedido(QStringLiteral("Caixa"), b.publica);
    conferir(2);
    QCOMPARE(pedidos.count(), 2);
    QCOMPARE(pedidos.at(1).at(0).toString(), idB);

    // Deixado para depois: volta na próxima conferência
    SyncRede::instancia().esquecerPedido(idA);
    conferir(2);
    // The count goes from 2 to 3, not 4: forgetting the first id must leave the second one
    // remembered.
    QCOMPARE(pedidos.count(), 3);
    QCOMPARE(pedidos.at(2).at(0).toString(), idA);
}

void TstPedidoEntrada::listaComIdsEstranhos()
{
    const ParDeChaves a;
    // Of the four entries only two may be announced. The empty id and the missing id are dropped,
    // the numeric 77 is accepted as the text "77", and x9 passes although its key is unreadable.
    const QJsonArray lista{
        QJsonObject{{"pedido_id", ""}, {"nome", "Sem id"}, {"chave_publica", QString::fromLatin1(a.publica.toBase64())}},
        QJsonObject{{"pedido_id", 77}, {"nome", "Número"}, {"chave_publica", QString::fromLatin1(a.publica.toBase64())}},
        QJsonObject{{"nome", "Sem a chave do id"}},
        QJsonObject{{"pedido_id", "x9"}, {"nome", "Chave torta"}, {"chave_publica", "isto não é base64!"}},
    };
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/pedidos"), 200, QJsonObject{{"pedidos", lista}});
    QSignalSpy pedidos(&SyncRede::instancia(), &SyncRede::pedidoDeEntrada);
    conferir(2);
    QCOMPARE(pedidos.count(), 2);
    QCOMPARE(pedidos.at(0).at(0).toString(), QStringLiteral("77"));
    QCOMPARE(pedidos.at(0).at(2).toByteArray(), a.publica);
    QCOMPARE(pedidos.at(1).at(0).toString(), QStringLiteral("x9"));
    // Uma chave que não se lê chega vazia: a aprovação recusa antes de mandar qualquer coisa
    QVERIFY(pedidos.at(1).at(2).toByteArray().isEmpty());
    Resultado r;
    SyncRede::instancia().aprovarPedido(QStringLiteral("x9"), pedidos.at(1).at(2).toByteArray(), r.conclusao());
    // Checked right after the call, with no event loop in between: the refusal is reported before
    // aprovarPedido returns.
    QVERIFY(r.veio);
    QCOMPARE(r.texto, kSemChave);

    // Lista que não é JSON: nada é avisado
    m_rede->api().rotaBruta("GET", QStringLiteral("/v1/sync/pedidos"), 200, "pedidos: 78", "text/plain");
    // The reply still counts as one of the two awaited, but its body yields no requests, so the
    // signal count stays where it was.
    conferir(2);
    QCOMPARE(pedidos.count(), 2);
}

void TstPedidoEntrada::aprovarSelaAChaveParaQuemPediu()
{
    const ParDeChaves par;
    const QString id = m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), par.publica);
    Resultado r;
    // The callback captures r by address, so the wait must finish while r is alive.
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().aprovarPedido(id, par.publica, r.conclusao()); }));
    QVERIFY(r.veio);
    QVERIFY2(r.ok, qPrintable(r.texto));
    QCOMPARE(r.texto, QStringLiteral("Pronto: o computador entrou na rede (computador 3)."));

    const FakeWebApi::Pedido p = m_rede->api().ultimo();
    QCOMPARE(p.metodo, QByteArray("POST"));
    QCOMPARE(p.caminho, QStringLiteral("/v1/sync/pedidos/%1/aprovar").arg(id));
    QCOMPARE(p.cabecalho("X-Computador"), QByteArray("1"));
    QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
    QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-1"));
    const QJsonObject corpo = QJsonDocument::fromJson(p.corpo).object();
    QCOMPARE(corpo.keys(), QStringList{QStringLiteral("chave_embrulhada")});
    // Serialising the parsed body again gives the same bytes only if it was sent as compact JSON;
    // together with the key check above, this shows that nothing else travels in it.
    QCOMPARE(p.corpo, QJsonDocument(corpo).toJson(QJsonDocument::Compact));
    const QString embrulhada = corpo.value("chave_embrulhada").toString();
    // The 32 byte data key plus 48 bytes of sealing makes 80 bytes, and base64 turns 80 bytes into
    // 27 groups of 4 characters, which is 108.
    QCOMPARE(embrulhada.size(), 108);
    // Só a chave secreta de quem pediu abre: dentro está a chave dos dados da imobiliária
    QCOMPARE(par.abrir(QByteArray::fromBase64(embrulhada.toLatin1())), RedeDeTeste::chaveDeTeste());
    // A second, unrelated pair must fail to open the same box, which shows that it was sealed to
    // the requester's key.
    QVERIFY(ParDeChaves().abrir(QByteArray::fromBase64(embrulhada.toLatin1())).isEmpty());
    QCOMPARE(m_rede->sync().pedidoAberto(id)->situacao, QStringLiteral("aprovado"));
}

// Each row spoils one of the two inputs and keeps the other good, so a failure points to the input
// that was not checked. The sizes sit one byte either side of the required 32.
void TstPedidoEntrada::aprovacaoQueNaoSePrepara_data()
{
    QTest::addColumn<QByteArray>("chaveDosDados");
    QTest::addColumn<QByteArray>("publica");
    const QByteArray boa = ParDeChaves().publica;
    QTest::newRow("sem a chave dos dados") << QByteArray() << boa;
    QTest::newRow("chave dos dados de 31 bytes") << QByteArray(31, 'd') << boa;
    QTest::newRow("chave pública de 31 bytes") << RedeDeTeste::chaveDeTeste() << boa.left(31);
    QTest::newRow("chave pública de 33 bytes") << RedeDeTeste::chaveDeTeste() << boa + 'x';
    QTest::newRow("chave pública vazia") << RedeDeTeste::chaveDeTeste() << QByteArray();
    // Um ponto de ordem pequena não dá segredo comum: não é chave pública de ninguém
    QTest::newRow("chave pública só de zeros") << RedeDeTeste::chaveDeTeste() << QByteArray(32, '\0');
}

void TstPedidoEntrada::aprovacaoQueNaoSePrepara()
{
    QFETCH(QByteArray, chaveDosDados);
    QFETCH(QByteArray, publica);
    // init has already stored a good key, so the row without one has to blank the column itself;
    // the other rows overwrite the key through the fixture.
    if (chaveDosDados.isEmpty())
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE meu_cadastro SET backup_chave_dados = ''")));
    else
        m_rede->gravarChave(chaveDosDados);
    const QString id = m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), publica);
    Resultado r;
    SyncRede::instancia().aprovarPedido(id, publica, r.conclusao());
    QVERIFY(r.veio); // na hora, sem esperar servidor
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, kSemChave);
    marco();
    // Only the marker reached the server: a key that can't be used must stop the approval before
    // any POST.
    QCOMPARE(caminhos(), QStringList{QStringLiteral("/v1/sync/computadores")});
}

// Expired, already decided and revoked have sentences of their own. Anything else falls back to
// the status, with the error code in brackets when the body has one: 400 with chave_invalida gives
// "400 (chave_invalida)", while an HTML 502 gives just "502". A 200 counts as success only when
// its body is a JSON object.
void TstPedidoEntrada::recusasDaAprovacao_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("expirado") << 410 << QByteArray("{\"erro\":\"expirado\"}")
                              << "O pedido já expirou. Peça para o outro computador pedir de novo.";
    QTest::newRow("já decidido") << 409 << QByteArray("{\"erro\":\"pedido_ja_decidido\"}")
                                 << "Esse pedido já foi respondido (em outro computador da rede).";
    QTest::newRow("revogado") << 403 << QByteArray("{\"erro\":\"computador_revogado\"}")
                              << "Esse computador tinha sido tirado da rede. Reative-o antes na lista de computadores.";
    QTest::newRow("outro código") << 400 << QByteArray("{\"erro\":\"chave_invalida\"}")
                                  << "O servidor respondeu 400 (chave_invalida).";
    QTest::newRow("não é JSON") << 502 << QByteArray("<html>Bad gateway</html>") << "O servidor respondeu 502.";
    QTest::newRow("200 que não é JSON") << 200 << QByteArray("ok") << "O servidor respondeu 200.";
    QTest::newRow("200 com JSON que não é objeto") << 200 << QByteArray("[4]") << "O servidor respondeu 200.";
}

void TstPedidoEntrada::recusasDaAprovacao()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(QString, texto);
    // The forced reply is labelled as JSON in every row, even for the HTML body, so the result has
    // to depend on parsing the body and not on its content type. It also makes opening request 55
    // unnecessary.
    m_rede->api().rotaBruta("POST", QStringLiteral("/v1/sync/pedidos/{id}/aprovar"), status, corpo, "application/json");
    const ParDeChaves par;
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().aprovarPedido("55", par.publica, r.conclusao()); }));
    QVERIFY(r.veio);
    QVERIFY(!r.ok);
    QCOMPARE(r.texto, texto);
}

// Unlike approval, a refusal that comes too late gets the general text with the 409. The row
// without a connection holds only the start of the message, because the detail in the brackets
// comes from the network layer.
void TstPedidoEntrada::recusar_data()
{
    QTest::addColumn<bool>("semServidor");
    QTest::addColumn<bool>("jaDecidido");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("texto");
    QTest::newRow("recusado") << false << false << true << "Pedido recusado.";
    QTest::newRow("já decidido") << false << true << false << "O servidor respondeu 409 (pedido_ja_decidido).";
    QTest::newRow("sem resposta") << true << false << false << "Sem conexão com o servidor do tarvelo. (";
}

void TstPedidoEntrada::recusar()
{
    QFETCH(bool, semServidor);
    QFETCH(bool, jaDecidido);
    QFETCH(bool, ok);
    QFETCH(QString, texto);
    const QString id = m_rede->sync().abrirPedido(QStringLiteral("Estranho"), ParDeChaves().publica);
    // The state is changed on the server behind the client's back, as if another computer had
    // answered first.
    if (jaDecidido)
        m_rede->sync().pedidoAberto(id)->situacao = QStringLiteral("aprovado");
    // Redirects only the refusal: the request was already opened on the fake server, whose address
    // is put back right after the call.
    if (semServidor)
        qputenv("TARVELO_API", "http://127.0.0.1:9");
    Resultado r;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] { SyncRede::instancia().recusarPedido(id, r.conclusao()); }));
    qputenv("TARVELO_API", m_rede->api().endereco().toUtf8());
    QVERIFY(r.veio);
    QCOMPARE(r.ok, ok);
    QVERIFY2(r.texto.startsWith(texto), qPrintable(r.texto));
    if (semServidor)
        QVERIFY(r.texto.endsWith(QLatin1Char(')')));
    else
        QCOMPARE(r.texto, texto);
    // Only a successful refusal changes the state. An approved request stays approved, and one
    // whose refusal never arrived is still waiting.
    QCOMPARE(m_rede->sync().pedidoAberto(id)->situacao,
             ok ? QStringLiteral("recusado") : jaDecidido ? QStringLiteral("aprovado") : QStringLiteral("aguardando"));
    // Without a connection the fake server never saw the refusal, so there is no body to look at
    // in that row.
    if (!semServidor)
        QVERIFY(m_rede->api().ultimo().corpo.isEmpty());
}

void TstPedidoEntrada::perguntaMostraQuemPedeEOCodigo()
{
    const ParDeChaves par;
    // The code depends on the public key and on the request id, so both must match what is later
    // handed to perguntar.
    const QString codigo = SyncRede::codigoDoPedido(par.publica, QStringLiteral("31"));
    QWidget janela;
    QString titulo, texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList botoes;
    QString padrao;
    Qt::TextFormat formato = Qt::PlainText;
    // perguntar blocks while the box is open, so the handler is registered first. It copies
    // everything out, since the box can't be relied on afterwards, and then closes it, without
    // which the call wouldn't return.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
        titulo = caixa->windowTitle();
        texto = caixa->text();
        icone = caixa->icon();
        formato = caixa->textFormat();
        for (QAbstractButton *b : caixa->buttons())
            botoes << b->text() + QLatin1Char('/') + QString::number(caixa->buttonRole(b));
        padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
        caixa->escapeButton()->click();
    });
    // The name carries markup, an ampersand and a "%2" on purpose: it must be shown as plain text
    // inside rich text and must not be taken for a placeholder.
    PedidoEntrada::perguntar(&janela, QStringLiteral("31"), QStringLiteral("Sala <2> %2 & cia"), par.publica);
    QCOMPARE(titulo, QStringLiteral("Pedido para entrar na rede"));
    QCOMPARE(icone, QMessageBox::Question);
    QCOMPARE(formato, Qt::RichText);
    // The order of the buttons in a message box varies with the platform, so the list is sorted
    // before comparing.
    botoes.sort();
    QCOMPARE(botoes, (QStringList{QStringLiteral("Decidir depois/%1").arg(QMessageBox::RejectRole),
                                  QStringLiteral("Permitir/%1").arg(QMessageBox::AcceptRole),
                                  QStringLiteral("Recusar/%1").arg(QMessageBox::DestructiveRole)}));
    // Pressing Enter without reading must not let a computer in.
    QCOMPARE(padrao, QStringLiteral("Recusar"));
    // arg replaces the lowest numbered marker, here %1, with the code, and the "%2" that belongs
    // to the name stays as it is.
    const QString esperado =
        QStringLiteral("<b>\"Sala &lt;2&gt; %2 &amp; cia\"</b> quer entrar na rede da imobiliária.<br><br>Confira se o código que "
                       "aparece no outro computador é:<br><span style='font-size: 26px; font-weight: 700; letter-spacing: "
                       "3px;'>%1</span><br><br>Se o código for diferente, ou se você não reconhece esse computador, clique em "
                       "<b>Recusar</b>.<br>Ao permitir, ele passa a ver e a alterar todos os dados da imobiliária.")
            .arg(codigo);
    QCOMPARE(texto, esperado);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{3} \\d{3}$")).match(codigo).hasMatch(), qPrintable(codigo));
}

// The last two rows have the request already refused on the server, so either button gets a 409
// and the state stays "recusado".
void TstPedidoEntrada::perguntaPermitirERecusar_data()
{
    QTest::addColumn<QString>("botao");
    QTest::addColumn<bool>("servidorRecusa");
    QTest::addColumn<QString>("tituloDaCaixa");
    QTest::addColumn<QString>("textoDaCaixa");
    QTest::addColumn<QString>("situacao");
    QTest::newRow("permitir") << "Permitir" << false << "Rede" << "Pronto: o computador entrou na rede (computador 3)."
                              << "aprovado";
    QTest::newRow("recusar") << "Recusar" << false << "Rede" << "Pedido recusado." << "recusado";
    QTest::newRow("permitir, já decidido") << "Permitir" << true << "Rede"
                                           << "Esse pedido já foi respondido (em outro computador da rede)." << "recusado";
    QTest::newRow("recusar, já decidido") << "Recusar" << true << "Rede" << "O servidor respondeu 409 (pedido_ja_decidido)."
                                          << "recusado";
}

void TstPedidoEntrada::perguntaPermitirERecusar()
{
    QFETCH(QString, botao);
    QFETCH(bool, servidorRecusa);
    QFETCH(QString, tituloDaCaixa);
    QFETCH(QString, textoDaCaixa);
    QFETCH(QString, situacao);
    const ParDeChaves par;
    const QString id = m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), par.publica);
    if (servidorRecusa)
        m_rede->sync().pedidoAberto(id)->situacao = QStringLiteral("recusado");
    QWidget janela;
    Interacao::CaixaLida resultado;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QPointer<QWidget> paiDoResultado;
    // The handler for the result box is registered inside the first one, before the click:
    // registered earlier, it could catch the question instead.
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
        // A caixa do resultado vem depois desta fechar
        Interacao::quandoModal<QMessageBox>([&](QMessageBox *fim) {
            resultado.apareceu = true;
            resultado.titulo = fim->windowTitle();
            resultado.texto = fim->text();
            icone = fim->icon();
            paiDoResultado = fim->parentWidget();
            fim->accept();
        });
        Interacao::clicar(Interacao::botao(caixa, botao));
    });
    PedidoEntrada::perguntar(&janela, id, QStringLiteral("Notebook novo"), par.publica);
    // The result box depends on the server's reply and may open after perguntar has returned, so
    // the test waits for it instead of checking at once.
    QVERIFY(Interacao::esperar([&] { return resultado.apareceu; }, 15000));
    QCOMPARE(resultado.titulo, tituloDaCaixa);
    QCOMPARE(resultado.texto, textoDaCaixa);
    QCOMPARE(icone, servidorRecusa ? QMessageBox::Warning : QMessageBox::Information);
    // The result box must belong to the window given to perguntar, not to the question, which is
    // closed by then.
    QCOMPARE(paiDoResultado.data(), &janela);
    QCOMPARE(m_rede->sync().pedidoAberto(id)->situacao, situacao);
}

// Three ways to leave the question without deciding; all must count as "later" and none as a
// refusal.
void TstPedidoEntrada::decidirDepoisAvisaDeNovo_data()
{
    QTest::addColumn<QString>("jeito");
    QTest::newRow("Decidir depois") << "botao";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("fechar a janela") << "fechar";
}

void TstPedidoEntrada::decidirDepoisAvisaDeNovo()
{
    QFETCH(QString, jeito);
    const ParDeChaves par;
    const QString id = m_rede->sync().abrirPedido(QStringLiteral("Notebook novo"), par.publica);
    QSignalSpy pedidos(&SyncRede::instancia(), &SyncRede::pedidoDeEntrada);
    conferir(2);
    QCOMPARE(pedidos.count(), 1);
    // A second check first shows that the request is remembered as announced; otherwise the new
    // signal at the end would prove nothing about the question.
    conferir(2);
    QCOMPARE(pedidos.count(), 1);

    Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
        if (jeito == QLatin1String("botao"))
            Interacao::clicar(Interacao::botao(caixa, QStringLiteral("Decidir depois")));
        else if (jeito == QLatin1String("esc"))
            QTest::keyClick(caixa, Qt::Key_Escape);
        else
            caixa->close();
    });
    // Also shows that the question works without a parent window.
    PedidoEntrada::perguntar(nullptr, id, QStringLiteral("Notebook novo"), par.publica);
    QCOMPARE(m_rede->sync().pedidoAberto(id)->situacao, QStringLiteral("aguardando"));
    // Leaving the question must make SyncRede forget the id, so this check announces it again and
    // the count goes from 1 to 2.
    conferir(2);
    QCOMPARE(pedidos.count(), 2);
    QCOMPARE(pedidos.at(1).at(0).toString(), id);
}

// The slash, question mark, equals sign and hash must be escaped, while dots may stay:
// "7/../9?x=1" becomes "7%2F..%2F9%3Fx%3D1", a single path segment. The "ç" is encoded as its two
// UTF-8 bytes, %C3%A7.
void TstPedidoEntrada::idDoPedidoVaiCodificado_data()
{
    QTest::addColumn<bool>("aprovar");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("caminho");
    QTest::newRow("aprovar com barra e consulta") << true << QStringLiteral("7/../9?x=1") << QStringLiteral("/v1/sync/pedidos/7%2F..%2F9%3Fx%3D1/aprovar");
    QTest::newRow("recusar com barra") << false << QStringLiteral("../computadores/3/revogar#")
                                       << QStringLiteral("/v1/sync/pedidos/..%2Fcomputadores%2F3%2Frevogar%23/recusar");
    QTest::newRow("aprovar com espaço e acento") << true << QStringLiteral("a b ç") << QStringLiteral("/v1/sync/pedidos/a%20b%20%C3%A7/aprovar");
}

// O id vem do servidor: no caminho da aprovação e da recusa ele não muda o caminho
void TstPedidoEntrada::idDoPedidoVaiCodificado()
{
    QFETCH(bool, aprovar);
    QFETCH(QString, id);
    QFETCH(QString, caminho);
    const ParDeChaves par;
    Resultado r;
    // These ids were never opened on the server, so success isn't checked; what matters is the
    // request that was sent.
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] {
        if (aprovar)
            SyncRede::instancia().aprovarPedido(id, par.publica, r.conclusao());
        else
            SyncRede::instancia().recusarPedido(id, r.conclusao());
    }));
    QVERIFY(r.veio);
    const FakeWebApi::Pedido p = m_rede->api().ultimo();
    QCOMPARE(p.metodo, QByteArray("POST"));
    QCOMPARE(p.caminho, caminho);
    // If the "?" had gone out unescaped, "x=1" would have landed here instead of in the path.
    QVERIFY(p.consulta.isEmpty());
}

// O texto que o servidor manda com o pedido vai no sinal e aparece na pergunta, como texto
void TstPedidoEntrada::avisoDoPedidoChegaAPergunta()
{
    const ParDeChaves par;
    // Only the first entry has "aviso"; the second shows that a missing one arrives as an empty
    // string and doesn't hold the request back.
    const QJsonArray lista{
        QJsonObject{{"pedido_id", "p1"}, {"nome", "Notebook"}, {"chave_publica", QString::fromLatin1(par.publica.toBase64())},
                    {"aviso", "Pedido feito de <b>outra cidade</b> & IP novo"}},
        QJsonObject{{"pedido_id", "p2"}, {"nome", "Caixa"}, {"chave_publica", QString::fromLatin1(par.publica.toBase64())}},
    };
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/pedidos"), 200, QJsonObject{{"pedidos", lista}});
    QSignalSpy pedidos(&SyncRede::instancia(), &SyncRede::pedidoDeEntrada);
    conferir(2);
    QCOMPARE(pedidos.count(), 2);
    QCOMPARE(pedidos.at(0).size(), 4);
    QCOMPARE(pedidos.at(0).at(3).toString(), QStringLiteral("Pedido feito de <b>outra cidade</b> & IP novo"));
    QCOMPARE(pedidos.at(1).at(3).toString(), QString());

    QWidget janela;
    QString texto;
    Interacao::quandoModal<QMessageBox>([&](QMessageBox *caixa) {
        texto = caixa->text();
        caixa->escapeButton()->click();
    });
    PedidoEntrada::perguntar(&janela, QStringLiteral("p1"), QStringLiteral("Notebook"), par.publica,
                             pedidos.at(0).at(3).toString());
    // The notice stands between the opening sentence and the code, with its tags escaped so that
    // they show as typed. Only the start is compared, as the rest of the text is checked in
    // perguntaMostraQuemPedeEOCodigo.
    QVERIFY2(texto.startsWith(QStringLiteral("<b>\"Notebook\"</b> quer entrar na rede da imobiliária.<br><br>Pedido feito de "
                                             "&lt;b&gt;outra cidade&lt;/b&gt; &amp; IP novo<br><br>Confira se o código")),
             qPrintable(texto));
}

// The test class is declared in this .cpp, so the generated moc code has to be included below,
// after the class.
QTEST_MAIN(TstPedidoEntrada)
#include "tst_pedidoentrada.moc"
