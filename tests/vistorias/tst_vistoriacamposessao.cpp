/*
 * Runs the calls that open, resend, query and close a phone session against a fake relay and a
 * test database, checking the request sent, the rows kept and the message for each outcome. Before
 * each test, init builds the database, the token, the relay and one inspection; abrir then opens a
 * session with the real creation call. Calls answer through a callback, which guardar turns into a
 * Fim that the test can wait on. Results are read back through sessaoDa, plain SQL and the
 * requests the relay recorded.
 */
#include "vistorias/VistoriaCampo.h"
#include "vistorias/VistoriaCampoInterno.h"
#include "vistorias/Vistorias.h"

#include "BancoTeste.h"
#include "FakeVistoriaCampo.h"

#include "banco/DbLocal.h"
#include "comum/cofre/TokenNoCofre.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace VistoriaCampo;
using namespace VistoriaDeTeste;

namespace {

const QString kToken = QStringLiteral("tok-vistoria-celular");

// What one call answered. chamado tells "no answer yet" from "answered with a failure", since ok
// is false in both. Reset it with f = Fim() before reusing it, or a wait on chamado passes at once
// on the previous answer.
struct Fim
{
    bool chamado = false;
    bool ok = false;
    QString mensagem;
};

// The callback writes through the raw pointer, so the Fim must outlive the call that is still
// pending.
Concluido guardar(Fim *f)
{
    return [f](bool ok, const QString &mensagem) {
        f->chamado = true;
        f->ok = ok;
        f->mensagem = mensagem;
    };
}

// Creates a one-byte file, but only below the data folder in use; a path that doesn't start there
// returns false and nothing is created. The slash added to the prefix matters: with the data
// folder /tmp/a, the path /tmp/ab/x is refused.
bool tocar(const QString &caminho)
{
    if (!caminho.startsWith(DbLocal::pastaDeDados() + QLatin1Char('/')))
        return false;
    // QFile creates the file but not its missing folders, so they come first.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

// As sessões do celular contra o retransmissor falso: criar, mandar de novo, situação, encerrar,
// e os textos de cada resposta que falha.
class TstVistoriaCampoSessao : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    // Declared after m_banco so that, if cleanup doesn't run, the relay is still destroyed before
    // the database.
    std::unique_ptr<FakeVistoriaCampo> m_relay;
    int m_idVistoria = 0;

    // Cria a sessão e devolve o código (vazio quando não criou)
    QString abrir(int dias = 7)
    {
        Fim f;
        criar(m_idVistoria, dias, guardar(&f));
        // Keeps the event loop running for up to 10 s, because the answer comes over the network.
        // The || reads f.ok only once the callback has come.
        if (!QTest::qWaitFor([&] { return f.chamado; }, 10000) || !f.ok) {
            qWarning().noquote() << "não criou:" << f.mensagem;
            return QString();
        }
        // The callback carries only ok and a message, so the code is read from the row that the
        // creation stored.
        return sessaoDa(m_idVistoria).codigo;
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        // The database must exist by now, because its folder goes to the vault. The provider is
        // set again for each test, since the "sem token" case replaces it with one that returns an
        // empty token.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_relay = std::make_unique<FakeVistoriaCampo>();
        QVERIFY(m_relay->ouvindo());
        m_relay->usarComoApi();
        const int imovel = novoImovel(QStringLiteral("Apto 302"), QStringLiteral("Rua das Flores"), QStringLiteral("12"),
                                      QStringLiteral("Curitiba"));
        // Each row hangs from the previous one: property, contract, inspection, room, item. The
        // package therefore has something to carry.
        m_idVistoria = novaVistoria(novoContrato(imovel));
        const int sala = novoComodo(m_idVistoria, QStringLiteral("Sala"), 1);
        novoItem(sala, QStringLiteral("Piso"), 1, QStringLiteral("bom"));
    }

    void cleanup()
    {
        // A receive still running would use the relay and the database, so it has to end before
        // either is dropped.
        QTRY_VERIFY(!recebendo());
        m_relay.reset();
        m_banco.reset();
    }

    void criarMandaOPacoteSeladoEGuardaAChaveSelada_data()
    {
        QTest::addColumn<int>("dias");
        QTest::addColumn<QByteArray>("cabecalho");
        QTest::newRow("7 dias") << 7 << QByteArray("7");
        // 45 days is cut to 30, the highest value sent; 30 itself passes unchanged in the next
        // row.
        QTest::newRow("45 vira 30") << 45 << QByteArray("30");
        QTest::newRow("30") << 30 << QByteArray("30");
        // An empty cabecalho means that the header must be absent, not sent empty; zero and
        // negative days both leave it out.
        QTest::newRow("0 não manda") << 0 << QByteArray();
        QTest::newRow("negativo não manda") << -3 << QByteArray();
    }

    // Follows one creation from end to end: the request, the stored row, the package as the phone
    // opens it, and a second creation that finds the session already there.
    void criarMandaOPacoteSeladoEGuardaAChaveSelada()
    {
        QFETCH(int, dias);
        QFETCH(QByteArray, cabecalho);
        const QString codigo = abrir(dias);
        QVERIFY(!codigo.isEmpty());
        // value(0) gives a blank request when none was recorded, so the comparisons below fail
        // instead of reading past the end of the list.
        const FakeWebApi::Pedido p = m_relay->pedidos().value(0);
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.caminho, QStringLiteral("/v1/vistorias/campo"));
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(p.cabecalho("Authorization"), "Bearer " + kToken.toUtf8());
        // The hash is worked out again from the body that arrived, so it must cover the sealed
        // bytes and not the JSON inside them.
        QCOMPARE(p.cabecalho("X-Conteudo-Sha256"), FakeVistoriaCampo::sha256(p.corpo).toLatin1());
        QCOMPARE(p.tem("X-Expira-Dias"), !cabecalho.isEmpty());
        QCOMPARE(p.cabecalho("X-Expira-Dias"), cabecalho);

        // A linha: o código, o link do servidor, a validade; a chave selada, não em claro
        const Sessao s = sessaoDa(m_idVistoria);
        QVERIFY(s.existe);
        QCOMPARE(s.link_base, m_relay->api().endereco() + QStringLiteral("/v/") + codigo);
        // The same date is expected in every row of the table, whatever the days: the validity is
        // the one the server answers, not one counted from dias.
        QCOMPARE(s.expira_em, QStringLiteral("2027-01-05T12:00:00.000Z"));
        QCOMPARE(s.ultima_seq, 0);
        QCOMPARE(s.chave.size(), 32);
        // sessaoDa returns the key already opened, so the column is read directly to see the form
        // in which it is stored.
        const QString guardada =
            BancoTeste::valor(QStringLiteral("SELECT chave FROM vistoria_campo WHERE id_vistoria = ?"), {m_idVistoria}).toString();
        QVERIFY(guardada.startsWith(QLatin1String("sb1:")));
        QVERIFY(!guardada.contains(QString::fromLatin1(s.chave.toBase64())));
        // Both encodings are looked for because they can differ in the characters for 62 and 63
        // and in the padding; a search for one could miss the other.
        QVERIFY(!guardada.contains(base64url(s.chave)));
        QVERIFY(!BancoTeste::valor(QStringLiteral("SELECT criado_em FROM vistoria_campo")).toString().isEmpty());

        // O celular tira a chave do fragmento do link e abre o pacote
        QCOMPARE(s.link(), s.link_base + QLatin1Char('#') + base64url(s.chave));
        // The part of a link after # doesn't travel in an HTTP request, so the fake learns the key
        // only here. This has to come before pacoteAberto.
        QVERIFY(m_relay->conhecerLink(s.link()));
        const QJsonObject pacote = m_relay->pacoteAberto(codigo);
        QCOMPARE(pacote.value("formato").toInt(), 1);
        QCOMPARE(pacote.value("vistoria").toObject().value("tipo").toString(), QStringLiteral("entrada"));

        // Criar de novo não pede nada
        m_relay->api().limparPedidos();
        Fim f;
        criar(m_idVistoria, 7, guardar(&f));
        // No wait here: with a session already stored, the callback must run before criar returns
        // and no request goes out.
        QVERIFY(f.chamado);
        QVERIFY(f.ok);
        QVERIFY(f.mensagem.isEmpty());
        QCOMPARE(m_relay->pedidos().size(), 0);
        QCOMPARE(sessaoDa(m_idVistoria).codigo, codigo);
    }

    // When the server's answer has no link base, the link is built from the TARVELO_CELULAR
    // address. The slash at the end of that address must not be doubled before "v/".
    void semLinkBaseUsaAPaginaDeFabrica()
    {
        qputenv("TARVELO_CELULAR", "https://campo.exemplo.com.br/");
        m_relay->semLinkBase();
        const QString codigo = abrir();
        // Unset before the check: a failing QCOMPARE leaves the function at once, and the variable
        // would stay set for the next tests.
        qunsetenv("TARVELO_CELULAR");
        QCOMPARE(sessaoDa(m_idVistoria).link_base, QStringLiteral("https://campo.exemplo.com.br/v/") + codigo);
    }

    // caso chooses what criacaoRecusada prepares. The message is compared whole, except in cases 5
    // and 7, where only fixed pieces of it are checked.
    void criacaoRecusada_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem código") << 0 << QStringLiteral("O servidor não devolveu o código da vistoria.");
        QTest::newRow("código que não cabe num caminho") << 1 << QStringLiteral("O servidor não devolveu o código da vistoria.");
        QTest::newRow("20 abertas") << 2
                                    << QStringLiteral("Já há 20 vistorias abertas pelo celular. Encerre alguma "
                                                      "(\"Encerrar o celular\") e tente de novo.");
        QTest::newRow("413") << 3 << QStringLiteral("A vistoria ficou grande demais para mandar ao celular (mais de 5 MB).");
        QTest::newRow("sha256") << 4 << QStringLiteral("O pacote chegou diferente ao servidor (falha na rede). Tente de novo.");
        QTest::newRow("sem JSON") << 5 << QStringLiteral("O servidor respondeu 502.");
        QTest::newRow("sem token") << 6 << QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): nada foi mandado ao celular. Ponha o token da API, "
                               "que vem da Ondrel Tec, em Configurações → Sistema (\"Conta no servidor do tarvelo\").");
        QTest::newRow("banco recusa") << 7 << QStringLiteral("Não consegui gravar a vistoria do celular: ");
    }

    // Whatever the cause, a refused creation must end with a message for the user and no row in
    // vistoria_campo.
    void criacaoRecusada()
    {
        QFETCH(int, caso);
        QFETCH(QString, mensagem);
        switch (caso) {
        case 0: m_relay->codigoDaProxima(QString()); break;
        // The code becomes part of request paths such as /v1/vistorias/campo/{c}/pacote. With
        // slashes and ".." it would lead to another route, so it is treated like a missing code.
        case 1: m_relay->codigoDaProxima(QStringLiteral("../../v1/backup")); break;
        case 2:
            // Takes up the 20 places with sessions that don't belong to this inspection, so the
            // one asked for below would be the 21st.
            for (int i = 0; i < 20; ++i)
                m_relay->abrirSessaoAlheia();
            break;
        case 3: m_relay->falhar("POST", "/v1/vistorias/campo", 413); break;
        case 4: m_relay->falhar("POST", "/v1/vistorias/campo", 400, QJsonObject{{"erro", "sha256_diferente"}}); break;
        // The body is HTML, so there is no error code to read and the message can count only on
        // the status.
        case 5: m_relay->falharBruto("POST", "/v1/vistorias/campo", 502, "<html>Bad Gateway</html>"); break;
        case 6:
            TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QString(); }, {});
            TokenNoCofre::esquecer();
            break;
        case 7:
            // Here the server accepts the session and the local INSERT fails afterwards, which
            // leaves a session open on the server with no row pointing to it.
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON vistoria_campo "
                                                    "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
            break;
        }
        Fim f;
        criar(m_idVistoria, 7, guardar(&f));
        QTRY_VERIFY_WITH_TIMEOUT(f.chamado, 10000);
        QVERIFY(!f.ok);
        if (caso == 5) {
            QVERIFY2(f.mensagem.startsWith(QLatin1String("O servidor respondeu 502")), qPrintable(f.mensagem));
        } else if (caso == 7) {
            // The fixed beginning and the trigger's own text must both appear, so the user sees
            // the real reason from the database.
            QVERIFY2(f.mensagem.startsWith(mensagem) && f.mensagem.contains(QLatin1String("disco cheio")),
                     qPrintable(f.mensagem));
            // A sessão que o servidor abriu não fica ocupando uma das 20
            QTRY_COMPARE(m_relay->codigos().size(), 0);
        } else {
            QCOMPARE(f.mensagem, mensagem);
        }
        QVERIFY(!sessaoDa(m_idVistoria).existe);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo")), 0);
    }

    // Three stages on one inspection: without a session it fails at once, with one it resends the
    // package, and after the server drops the session everything kept for it is forgotten.
    void atualizarManda_semValidade_e404Esquece()
    {
        Fim f;
        atualizarPacote(m_idVistoria, guardar(&f));
        QVERIFY(f.chamado);
        QCOMPARE(f.mensagem, QStringLiteral("Esta vistoria não está aberta no celular."));

        const QString codigo = abrir();
        QVERIFY(m_relay->conhecerLink(sessaoDa(m_idVistoria).link()));
        m_relay->api().limparPedidos();
        f = Fim();
        atualizarPacote(m_idVistoria, guardar(&f));
        QTRY_VERIFY(f.chamado);
        QVERIFY2(f.ok, qPrintable(f.mensagem));
        const FakeWebApi::Pedido p = m_relay->pedidos().value(0);
        QCOMPARE(p.metodo, QByteArray("PUT"));
        QCOMPARE(p.caminho, QStringLiteral("/v1/vistorias/campo/") + codigo + QStringLiteral("/pacote"));
        // Resending doesn't ask for a new validity, although the session was created with 7 days.
        QVERIFY(!p.tem("X-Expira-Dias"));
        QCOMPARE(p.cabecalho("X-Conteudo-Sha256"), FakeVistoriaCampo::sha256(p.corpo).toLatin1());
        QCOMPARE(m_relay->pacoteAberto(codigo).value("formato").toInt(), 1);

        // O servidor não conhece mais o link: esquecido aqui, com o que esperava
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_ids (codigo, provisorio, id_real) VALUES (?, 'p1', 5)"), {codigo}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_fotos (codigo, arquivo, tem_arquivo) VALUES (?, 'f1', 1)"),
                                 {codigo}));
        // f1 is a file still waiting to be imported; the other one already sits in the
        // inspection's photo folder. Only the first belongs to the session.
        const QString espera = Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("f1"));
        const QString importada = Vistorias::pastaDasFotos(m_idVistoria) + QStringLiteral("/0123456789abcdef-g.jpg");
        QVERIFY(tocar(espera));
        QVERIFY(tocar(importada));
        m_relay->vencer(codigo);
        f = Fim();
        atualizarPacote(m_idVistoria, guardar(&f));
        QTRY_VERIFY(f.chamado);
        QVERIFY(!f.ok);
        QCOMPARE(f.mensagem, QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado)."));
        QVERIFY(!sessaoDa(m_idVistoria).existe);
        // Counting the whole table is enough, because the only row in it was the one inserted
        // above.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_ids")), 0);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);
        QVERIFY(!QFile::exists(espera));
        // Forgetting a session must not take photos that are already part of the inspection.
        QVERIFY(QFile::exists(importada));
    }

    // Reads three server answers in turn: a complete one, one with fields missing, and a 404,
    // which forgets the session just as a resend does.
    void situacaoLeOServidor()
    {
        const QString codigo = abrir();
        QVERIFY(m_relay->conhecerLink(sessaoDa(m_idVistoria).link()));
        m_relay->lancar(codigo, QJsonObject{{"tipo", "vistoria"}, {"chaves", "2"}});
        m_relay->lancar(codigo, QJsonObject{{"tipo", "vistoria"}, {"chaves", "3"}});
        m_relay->abertoEm(codigo, QStringLiteral("2026-12-29T13:45:00.250Z"));
        struct
        {
            bool chamado = false, ok = false;
            QString aberto, msg;
            // Starts at -1 so that a 0 seen later must have come from the callback.
            int pendentes = -1;
        } r;
        auto fim = [&r](bool ok, const QString &aberto, int pendentes, const QString &msg) {
            r.chamado = true;
            r.ok = ok;
            r.aberto = aberto;
            r.pendentes = pendentes;
            r.msg = msg;
        };
        situacao(m_idVistoria, fim);
        QTRY_VERIFY(r.chamado);
        QVERIFY(r.ok);
        QCOMPARE(r.aberto, QStringLiteral("2026-12-29T13:45:00.250Z"));
        QCOMPARE(r.pendentes, 2);
        QVERIFY(r.msg.isEmpty());

        // Sem "pendentes" e sem "expira_em": 0 e a validade vazia
        m_relay->api().rota("GET", "/v1/vistorias/campo/{c}", 200, QJsonObject{{"aberto_em", QJsonValue::Null}});
        // Puts the starting values back, with pendentes at -1 again; otherwise the wait would pass
        // on the previous answer.
        r = {};
        situacao(m_idVistoria, fim);
        QTRY_VERIFY(r.chamado);
        QVERIFY(r.ok);
        QCOMPARE(r.pendentes, 0);
        QVERIFY(r.aberto.isEmpty());
        // The validity stored at creation is replaced even when the answer brings none.
        QCOMPARE(sessaoDa(m_idVistoria).expira_em, QString());

        m_relay->api().rota("GET", "/v1/vistorias/campo/{c}", 404, QJsonObject{{"erro", "sessao_nao_encontrada"}});
        r = {};
        situacao(m_idVistoria, fim);
        QTRY_VERIFY(r.chamado);
        QVERIFY(!r.ok);
        QCOMPARE(r.pendentes, 0);
        QCOMPARE(r.msg, QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado)."));
        QVERIFY(!sessaoDa(m_idVistoria).existe);
    }

    // Status 0 stands for no answer at all. A 404 counts as success, because the link is already
    // gone, which is what closing wanted.
    void encerrar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("204") << 204 << true << QString();
        QTest::newRow("200") << 200 << true << QString();
        QTest::newRow("404 também") << 404 << true << QString();
        QTest::newRow("500 fica") << 500 << false << QStringLiteral("O servidor respondeu 500 (interno).");
        QTest::newRow("sem resposta fica") << 0 << false
                                           << QStringLiteral("Sem conexão com o servidor do tarvelo. Confira a internet e tente de novo.");
    }

    void encerrar()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        Fim f;
        // The namespace is needed: inside this class, plain encerrar would find the test method
        // itself.
        VistoriaCampo::encerrar(m_idVistoria, guardar(&f));
        QVERIFY(f.chamado && f.ok); // sem sessão: sucesso na hora
        const QString codigo = abrir();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_ids (codigo, provisorio, id_real) VALUES (?, 'p1', 5)"), {codigo}));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo_fotos (codigo, arquivo, id_comodo) VALUES (?, 'f2', 3)"),
                                 {codigo}));
        // f9 has no row in vistoria_campo_fotos (the row above is f2), so a cleanup that followed
        // only the table would leave this file behind.
        const QString espera = Interno::arquivoDoCelular(m_idVistoria, QStringLiteral("f9"));
        QVERIFY(tocar(espera));
        if (status == 0)
            m_relay->api().descartarPedidos([](const FakeWebApi::Pedido &p) { return p.metodo == "DELETE"; });
        else if (status != 204)
            m_relay->falhar("DELETE", "/v1/vistorias/campo/{c}", status,
                            status == 500 ? QJsonObject{{"erro", "interno"}} : QJsonObject());
        f = Fim();
        VistoriaCampo::encerrar(m_idVistoria, guardar(&f));
        QTRY_VERIFY_WITH_TIMEOUT(f.chamado, 10000);
        QCOMPARE(f.ok, ok);
        QCOMPARE(f.mensagem, mensagem);
        // All or nothing: on success the session, its rows and the waiting file go; on failure all
        // of them stay, so closing can be tried again.
        QCOMPARE(sessaoDa(m_idVistoria).existe, !ok);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_ids")), ok ? 0 : 1);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), ok ? 0 : 1);
        QCOMPARE(QFile::exists(espera), !ok);
        if (status == 204)
            QVERIFY(!m_relay->existe(codigo));
    }

    // Uma cópia do banco em outro computador: a chave não abre, nada se manda nem se busca
    void chaveQueNaoAbreSoEncerra()
    {
        const QString codigo = abrir();
        QVERIFY(!codigo.isEmpty());
        // substr counts from 1, so position 5 is the first character after "sb1:". The prefix and
        // 8 characters stay and the rest is replaced: the value still looks sealed but no longer
        // opens.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistoria_campo SET chave = 'sb1:' || substr(chave, 5, 8) || "
                                                "'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'")));
        const Sessao s = sessaoDa(m_idVistoria);
        // A key that doesn't open still counts as a session; if it didn't, there would be nothing
        // left to close.
        QVERIFY(s.existe);
        QVERIFY(!s.chaveAbre());
        QVERIFY(s.link().isEmpty());
        m_relay->api().limparPedidos();
        Fim f;
        atualizarPacote(m_idVistoria, guardar(&f));
        QVERIFY(f.chamado && !f.ok);
        QVERIFY2(f.mensagem.contains(QStringLiteral("não abre neste computador")), qPrintable(f.mensagem));
        bool recebeu = false;
        QString msg;
        // recebeu becomes true only if the callback ran and reported a failure, before receber
        // returned.
        receber(m_idVistoria, [&](bool ok, const Recebido &, const QString &m) {
            recebeu = !ok;
            msg = m;
        });
        QVERIFY(recebeu);
        QCOMPARE(msg, f.mensagem);
        QVERIFY(!recebendo());
        QCOMPARE(m_relay->pedidos().size(), 0);
        f = Fim();
        // Closing works without the key; the session's code is enough.
        VistoriaCampo::encerrar(m_idVistoria, guardar(&f));
        QTRY_VERIFY(f.chamado);
        QVERIFY(f.ok);
        QVERIFY(!m_relay->existe(codigo));
    }

    // Um banco antigo guardava a chave em Base64 simples: ainda abre, e passa a ficar selada
    void chaveAntigaPassaASerSelada()
    {
        const QByteArray chave = novaChave();
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_campo (id_vistoria, codigo, chave, link_base) "
                                                "VALUES (?, 'vc9', ?, 'https://campo.exemplo/v/vc9')"),
                                 {m_idVistoria, QString::fromLatin1(chave.toBase64())}));
        const Sessao s = sessaoDa(m_idVistoria);
        // Reading an old row must give back the same 32 bytes that were stored in plain Base64.
        QCOMPARE(s.chave, chave);
        QCOMPARE(s.link(), QStringLiteral("https://campo.exemplo/v/vc9#") + base64url(chave));
        // Read after sessaoDa on purpose: that first read is what replaces the plain key with the
        // sealed one.
        const QString agora =
            BancoTeste::valor(QStringLiteral("SELECT chave FROM vistoria_campo WHERE id_vistoria = ?"), {m_idVistoria}).toString();
        QVERIFY(agora.startsWith(QLatin1String("sb1:")));
        QCOMPARE(sessaoDa(m_idVistoria).chave, chave);
    }
};

// The .moc is included below because the Q_OBJECT class lives in a .cpp file; without it the
// class's meta-object code would not be compiled in.
QTEST_MAIN(TstVistoriaCampoSessao)
#include "tst_vistoriacamposessao.moc"
