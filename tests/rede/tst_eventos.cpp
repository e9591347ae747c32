/*
 * Checks how SyncRede turns the network's event list into notices, a stored cursor and, when the
 * responsible computer changes, a fresh read of the computers list. A test seeds either the fake
 * server's event log or one fixed reply, and conferir() then runs the check and waits for the HTTP
 * answers. Results are read from the "evento_id" state, the eventosDaRede and mudou signals and
 * the requests the fake API recorded. SyncRede is a singleton that outlives a test, so init()
 * clears two of its remembered fields besides building a new fake network.
 */
#include "RedeDeTeste.h"

#include "banco/SyncLocal.h"
#include "rede/SyncRede.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// An empty cursor and a cursor of "0" are different states: with an empty one the check only
// stores the greatest id and stays silent, while tests that seed "0" get notices from the first
// check.
QString cursor() { return SyncLocal::estado(QStringLiteral("evento_id")); }

// The target is null and unnamed. Tests that need an id that is not a usable whole number
// overwrite "id" afterwards, since the parameter can only carry integers.
QJsonObject eventoJson(long long id, int computador, const QString &acao, const QString &nome = QString())
{
    return QJsonObject{{"id", id}, {"computador", computador}, {"nome", nome}, {"acao", acao},
                       {"alvo", QJsonValue::Null}, {"alvo_nome", ""}, {"em", "2026-03-10T13:05:00Z"}};
}

// A hora de "em" como a linha a mostra, no fuso daqui
QString horaLocal(const QString &em)
{
    // The result depends on the time zone of the machine, so expected lines are computed here
    // instead of written out. At UTC-3, "2026-03-10T13:05:00Z" becomes "10/03/2026 10:05".
    return QDateTime::fromString(em, Qt::ISODate).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

// A slot ending in _data feeds rows to the slot of the same name, and QTest runs init() and
// cleanup() around each row, so a row starts with its own RedeDeTeste.
class TstEventos : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_rede = std::make_unique<RedeDeTeste>();
        QVERIFY2(m_rede->ok(), qPrintable(m_rede->erro()));
        // From here on this side acts as computer 1: requests carry "1" in X-Computador, and
        // events made by 2 count as somebody else's.
        m_rede->serComputador(1);
        SyncRede &s = SyncRede::instancia();
        // Left alone, what an earlier test put in these two fields would still be there, because
        // resetting m_rede does not recreate the singleton.
        s.m_pedidosAvisados.clear();
        s.m_ultimaConferenciaDePedidos = QDateTime();
    }
    void cleanup() { m_rede.reset(); }

    void textoDoEvento_data();
    void textoDoEvento();
    void primeiraConferenciaSoAndaOCursor();
    void cursorFicaNoMaior();
    void eventoQueVoltaAvisaUmaVez();
    void avisaSoAsAcoesDosOutros();
    void conferenciaQueFalhaNaoMudaNada_data();
    void conferenciaQueFalhaNaoMudaNada();
    void listarEventos_data();
    void listarEventos();
    void trocaDeResponsavelEmOutroComputadorReleALista();

private:
    // Confere e espera as respostas (a lista dos eventos e, quando for o caso, a dos computadores)
    void conferir(int respostas = 1)
    {
        // A failing QVERIFY leaves only this helper, not the test that called it. The failure is
        // recorded, but the caller's next lines still run.
        QVERIFY(RedeDeTeste::esperarRespostas(respostas, [] { SyncRede::instancia().conferirEventos(); }));
    }

    std::unique_ptr<RedeDeTeste> m_rede;
};

void TstEventos::textoDoEvento_data()
{
    QTest::addColumn<QJsonObject>("evento");
    QTest::addColumn<QString>("texto");

    const QString em = QStringLiteral("2026-03-10T13:05:00Z");
    // Rows whose time cannot be read expect the line without this whole prefix, dash included.
    const QString hora = horaLocal(em) + QStringLiteral(" — ");
    // The author is computer 3, which matters only when nome is empty. alvo is a QJsonValue so
    // that a row can pass a number or null.
    auto ev = [em](const QString &acao, const QString &nome, const QJsonValue &alvo, const QString &alvoNome) {
        return QJsonObject{{"id", 1}, {"computador", 3}, {"nome", nome}, {"acao", acao},
                           {"alvo", alvo}, {"alvo_nome", alvoNome}, {"em", em}};
    };
    const QString r = QStringLiteral("\"Recepção\"");
    QTest::newRow("registrou") << ev("registrou", "Recepção", QJsonValue::Null, "") << hora + r + " ligou a rede neste cadastro";
    QTest::newRow("entrou_senha") << ev("entrou_senha", "Recepção", QJsonValue::Null, "")
                                  << hora + r + " entrou na rede pela senha do backup";
    QTest::newRow("entrou_pedido") << ev("entrou_pedido", "Recepção", QJsonValue::Null, "")
                                   << hora + r + " entrou na rede (pedido aprovado)";
    // With a number but no name, the target is shown as "computador 5", inside the same quotes a
    // name would get.
    QTest::newRow("aprovou_pedido, alvo só com número")
        << ev("aprovou_pedido", "Recepção", 5, "") << hora + r + " aprovou a entrada de \"computador 5\"";
    // A null target with no name gives empty quotes. A missing "alvo" key behaves differently and
    // counts as 0, as a row further down shows.
    QTest::newRow("recusou_pedido, alvo null sem nome")
        << ev("recusou_pedido", "Recepção", QJsonValue::Null, "") << hora + r + " recusou o pedido de \"\"";
    QTest::newRow("revogou") << ev("revogou", "Recepção", 2, "Notebook") << hora + r + " tirou \"Notebook\" da rede";
    QTest::newRow("reativou") << ev("reativou", "Recepção", 2, "Notebook") << hora + r + " reativou \"Notebook\"";
    QTest::newRow("responsavel_trocado") << ev("responsavel_trocado", "Recepção", 2, "Notebook")
                                         << hora + r + " passou a responsabilidade para \"Notebook\"";
    QTest::newRow("responsavel_forcado")
        << ev("responsavel_forcado", "Recepção", 2, "Notebook")
        << hora + r + " assumiu a responsabilidade (o responsável estava sumido) de \"Notebook\"";
    QTest::newRow("responsavel_assumido")
        << ev("responsavel_assumido", "Recepção", 2, "Notebook")
        << hora + r + " assumiu como responsável pela senha do backup (antes: \"Notebook\")";
    // The fallback for the author has no quotes, unlike a real name: Computador 3, not "Computador
    // 3".
    QTest::newRow("sem nome: o número") << ev("revogou", "", 2, "Notebook") << hora + "Computador 3 tirou \"Notebook\" da rede";
    // An unknown action still produces a line, with its raw code after a colon, so an event of a
    // new kind is not lost from the list.
    QTest::newRow("ação desconhecida") << ev("xyz", "Recepção", QJsonValue::Null, "") << hora + r + ": xyz";
    // Actions are compared with case, so "Revogou" takes the same path as "xyz".
    QTest::newRow("ação com outra caixa não vale") << ev("Revogou", "Recepção", 2, "Notebook") << hora + r + ": Revogou";

    QJsonObject semAlvo = ev("reativou", "Recepção", QJsonValue::Null, "");
    semAlvo.remove("alvo");
    QTest::newRow("alvo ausente conta 0") << semAlvo << hora + r + " reativou \"computador 0\"";
    // Empty, free text, a month 13 with hour 99, and a date that is not ISO: in these four the
    // line begins directly at the name.
    for (const char *ruim : {"", "ontem", "2026-13-40T99:00:00Z", "10/03/2026 13:05"}) {
        QJsonObject e = ev("revogou", "Recepção", 2, "Notebook");
        e["em"] = QString::fromLatin1(ruim);
        QTest::newRow(qPrintable(QStringLiteral("hora ilegível '%1'").arg(ruim))) << e << r + " tirou \"Notebook\" da rede";
    }
    QJsonObject emNumero = ev("revogou", "Recepção", 2, "Notebook");
    // A number is not converted into a time, so the line comes out as it does for unreadable text.
    emNumero["em"] = 1773147900;
    QTest::newRow("hora em número") << emNumero << r + " tirou \"Notebook\" da rede";
    QJsonObject comMs = ev("revogou", "Recepção", 2, "Notebook");
    // 10:05 at -03:00 is 13:05 in UTC, the same minute as em. The 250 ms disappear because the
    // format stops at minutes, so the expected prefix is unchanged.
    comMs["em"] = QStringLiteral("2026-03-10T10:05:00.250-03:00");
    QTest::newRow("hora com fuso e milissegundos") << comMs << hora + r + " tirou \"Notebook\" da rede";
}

void TstEventos::textoDoEvento()
{
    QFETCH(QJsonObject, evento);
    QFETCH(QString, texto);
    QCOMPARE(SyncRede::textoDoEvento(evento), texto);
}

// Three events exist before this computer has a cursor. The check asks from 0, stores 3 and gives
// no notice, so old history is not announced. The fourth event is then requested with depois=3 and
// does raise one.
void TstEventos::primeiraConferenciaSoAndaOCursor()
{
    FakeSync &f = m_rede->sync();
    f.evento(2, QStringLiteral("registrou"));
    f.evento(2, QStringLiteral("revogou"), 1);
    f.evento(2, QStringLiteral("reativou"), 1);
    QVERIFY(cursor().isEmpty());

    QSignalSpy avisos(&SyncRede::instancia(), &SyncRede::eventosDaRede);
    conferir();
    QCOMPARE(cursor(), QStringLiteral("3"));
    QCOMPARE(avisos.count(), 0);
    QCOMPARE(m_rede->api().ultimo().query().queryItemValue("depois"), QStringLiteral("0"));
    QCOMPARE(m_rede->api().ultimo().query().queryItemValue("limite"), QStringLiteral("500"));
    QCOMPARE(m_rede->api().ultimo().cabecalho("X-Computador"), QByteArray("1"));

    // A seguinte pede só o que veio depois
    f.evento(2, QStringLiteral("revogou"), 1);
    conferir();
    QCOMPARE(m_rede->api().ultimo().query().queryItemValue("depois"), QStringLiteral("3"));
    QCOMPARE(cursor(), QStringLiteral("4"));
    QCOMPARE(avisos.count(), 1);
}

// The ids arrive as 7, 12, 9, so taking the last one would store 9. Event 12 has an unknown action
// and still moves the cursor, which shows that moving does not depend on the event being
// announced.
void TstEventos::cursorFicaNoMaior()
{
    SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("5"));
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/eventos"), 200,
                       QJsonObject{{"eventos", QJsonArray{eventoJson(7, 2, "revogou"), eventoJson(12, 2, "x"),
                                                          eventoJson(9, 2, "reativou")}}});
    conferir();
    QCOMPARE(cursor(), QStringLiteral("12"));

    // O cursor nunca volta: uma lista com ids menores não o puxa para trás
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/eventos"), 200,
                       QJsonObject{{"eventos", QJsonArray{eventoJson(3, 2, "revogou")}}});
    conferir();
    QCOMPARE(cursor(), QStringLiteral("12"));
}

// O evento que volta (o servidor ignorou "depois", ou o repete na página) não avisa de novo; o sem id que sirva
// (1.5, 1e19) não avisa nem move o cursor
void TstEventos::eventoQueVoltaAvisaUmaVez()
{
    // Starting from 5, the six entries below yield a single line: 4 and 5 are already seen, 7
    // comes twice and the other two ids are unusable.
    SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("5"));
    QJsonObject casas = eventoJson(0, 2, "revogou");
    // 6.5 lies between the cursor and 7. If it were cut down to 6 it would count as new and add a
    // second line.
    casas.insert("id", 6.5);
    QJsonObject enorme = eventoJson(0, 2, "revogou");
    // 1e19 is above the largest long long, about 9.22e18, so it cannot be stored as an id.
    // Accepting it in any form would leave the cursor at something other than 7.
    enorme.insert("id", 1e19);
    m_rede->api().rota("GET", QStringLiteral("/v1/sync/eventos"), 200,
                       QJsonObject{{"eventos", QJsonArray{eventoJson(4, 2, "revogou"), eventoJson(5, 2, "reativou"),
                                                          eventoJson(7, 2, "revogou"), eventoJson(7, 2, "revogou"), casas,
                                                          enorme}}});
    QSignalSpy avisos(&SyncRede::instancia(), &SyncRede::eventosDaRede);
    conferir();
    QCOMPARE(cursor(), QStringLiteral("7"));
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.first().first().toStringList().size(), 1);

    // A mesma lista de novo (o servidor não andou): nada novo para avisar
    conferir();
    QCOMPARE(cursor(), QStringLiteral("7"));
    QCOMPARE(avisos.count(), 1);
}

// Eleven actions, each done once by computer 2 and once by computer 1, give ids 1 to 22. Seven of
// those done by 2 are announced; registrou, entrou_pedido, recusou_pedido and the unknown xyz are
// not, yet they move the cursor too.
void TstEventos::avisaSoAsAcoesDosOutros()
{
    // With an empty cursor this would be the silent first check and no line would come.
    SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("0"));
    FakeSync &f = m_rede->sync();
    f.computadores[1].nome = QStringLiteral("Recepção 2");
    const QStringList todas = {"registrou", "entrou_senha", "entrou_pedido", "aprovou_pedido", "recusou_pedido",
                               "revogou", "reativou", "responsavel_trocado", "responsavel_forcado",
                               "responsavel_assumido", "xyz"};
    for (const QString &acao : todas) {
        f.evento(2, acao, 1);
        f.evento(1, acao, 2); // as deste computador nunca são avisadas
    }
    QSignalSpy avisos(&SyncRede::instancia(), &SyncRede::eventosDaRede);
    conferir(2); // há troca de responsável na lista: a dos computadores vem atrás
    QCOMPARE(cursor(), QString::number(todas.size() * 2));
    QCOMPARE(avisos.count(), 1);
    const QStringList linhas = avisos.first().first().toStringList();
    QStringList esperadas;
    // The expected prefixes follow the order of the server's log, so the comparison by index below
    // also requires the notices to keep that order.
    for (const FakeSync::Evento &e : f.eventos) {
        const QStringList avisadas = {"entrou_senha", "aprovou_pedido", "revogou", "reativou", "responsavel_trocado",
                                      "responsavel_forcado", "responsavel_assumido"};
        if (e.computador == 2 && avisadas.contains(e.acao))
            esperadas << horaLocal(e.em.toUTC().toString(Qt::ISODate)) + QStringLiteral(" — ");
    }
    QCOMPARE(linhas.size(), 7);
    // Index 2 is revogou, after entrou_senha and aprovou_pedido, the two announced actions before
    // it in todas.
    QCOMPARE(linhas.at(2), esperadas.at(2) + QStringLiteral("\"Recepção 2\" tirou \"Recepção\" da rede"));
    for (int i = 0; i < linhas.size(); ++i)
        QVERIFY2(linhas.at(i).startsWith(esperadas.at(i) + QStringLiteral("\"Recepção 2\"")), qPrintable(linhas.at(i)));
}

void TstEventos::conferenciaQueFalhaNaoMudaNada_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::newRow("500") << 500 << QByteArray("{\"erro\":\"interno\"}");
    QTest::newRow("200 que não é JSON") << 200 << QByteArray("<html>proxy</html>");
    QTest::newRow("200 com lista vazia") << 200 << QByteArray("{\"eventos\":[]}");
    QTest::newRow("200 sem eventos") << 200 << QByteArray("{}");
}

void TstEventos::conferenciaQueFalhaNaoMudaNada()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    // A stored cursor rules out the silence of a first check, so having no notice here comes from
    // the reply itself.
    SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("8"));
    // The content type says JSON even for the HTML row, so the body has to be recognised as
    // unusable by parsing it.
    m_rede->api().rotaBruta("GET", QStringLiteral("/v1/sync/eventos"), status, corpo, "application/json");
    QSignalSpy avisos(&SyncRede::instancia(), &SyncRede::eventosDaRede);
    conferir();
    QCOMPARE(cursor(), QStringLiteral("8"));
    QCOMPARE(avisos.count(), 0);
}

void TstEventos::listarEventos_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("quantos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("dois") << 200 << QByteArray("{\"eventos\":[{\"id\":1},{\"id\":2}]}") << true << 2 << QString();
    // A JSON object without "eventos" is a success with an empty list, while a 200 that is not
    // JSON is a failure.
    QTest::newRow("sem a chave") << 200 << QByteArray("{\"outra\":1}") << true << 0 << QString();
    QTest::newRow("não é JSON") << 200 << QByteArray("eventos: 1, 2") << false << 0
                                << QStringLiteral("O servidor respondeu 200.");
    // A known error code becomes a full sentence. Without one, as in the 503 row, the text falls
    // back to the status number.
    QTest::newRow("recusa") << 403 << QByteArray("{\"erro\":\"computador_revogado\"}") << false << 0
                            << QStringLiteral("Este computador foi tirado da rede (revogado). Peça a quem administra para "
                                              "reativar.");
    QTest::newRow("erro sem código") << 503 << QByteArray("fora do ar") << false << 0
                                     << QStringLiteral("O servidor respondeu 503.");
}

void TstEventos::listarEventos()
{
    QFETCH(int, status);
    QFETCH(QByteArray, corpo);
    QFETCH(bool, ok);
    QFETCH(int, quantos);
    QFETCH(QString, texto);
    m_rede->api().rotaBruta("GET", QStringLiteral("/v1/sync/eventos"), status, corpo, "application/json");
    // deu starts as the opposite of the expected result, so a callback that never runs cannot
    // satisfy the comparison.
    bool veio = false, deu = !ok;
    QJsonArray lista;
    QString mensagem;
    QVERIFY(RedeDeTeste::esperarRespostas(1, [&] {
        SyncRede::instancia().listarEventos(42, [&](bool certo, const QJsonArray &eventos, const QString &t) {
            veio = true;
            deu = certo;
            lista = eventos;
            mensagem = t;
        });
    }));
    QVERIFY(veio);
    QCOMPARE(deu, ok);
    QCOMPARE(lista.size(), quantos);
    QCOMPARE(mensagem, texto);
    // The query is compared as one string, which fixes the order of the parameters as well as
    // their values.
    QCOMPARE(m_rede->api().ultimo().consulta, QStringLiteral("depois=42&limite=500"));
}

void TstEventos::trocaDeResponsavelEmOutroComputadorReleALista()
{
    // Este (1) era o responsável; o 2 assumiu por lá (o 1 parecia sumido)
    SyncLocal::gravarEstado(QStringLiteral("responsavel"), QStringLiteral("1"));
    // Starting at "0" makes the event below count as new and be announced, instead of being
    // swallowed by a first check.
    SyncLocal::gravarEstado(QStringLiteral("evento_id"), QStringLiteral("0"));
    FakeSync &f = m_rede->sync();
    f.responsavel = 2;
    f.evento(2, QStringLiteral("responsavel_forcado"), 1);
    QVERIFY(SyncRede::tarefaDesteComputador());

    QSignalSpy mudou(&SyncRede::instancia(), &SyncRede::mudou);
    QSignalSpy avisos(&SyncRede::instancia(), &SyncRede::eventosDaRede);
    // Two replies are awaited: the events, where responsavel_forcado is found, and then the
    // computers list, from which the new state is taken.
    conferir(2);
    // The state says whether this computer is the responsible one, not which computer is: with 2
    // in charge it holds "0", and it returns to "1" when 1 takes over.
    QCOMPARE(SyncLocal::estado(QStringLiteral("responsavel")), QStringLiteral("0"));
    QVERIFY(!SyncRede::tarefaDesteComputador());
    QCOMPARE(mudou.count(), 1);
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(m_rede->api().ultimo().caminho, QStringLiteral("/v1/sync/computadores"));

    // E o contrário: trouxeram a responsabilidade para cá em outro computador
    f.responsavel = 1;
    f.evento(2, QStringLiteral("responsavel_trocado"), 1);
    conferir(2);
    QCOMPARE(SyncLocal::estado(QStringLiteral("responsavel")), QStringLiteral("1"));
    QVERIFY(SyncRede::tarefaDesteComputador());

    // Eventos sem troca de responsável não pedem a lista
    m_rede->api().limparPedidos();
    f.evento(2, QStringLiteral("revogou"), 1);
    conferir();
    // One more turn of the event loop, so that a follow-up request for the computers list would
    // already be in the log when it is counted.
    QTest::qWait(0);
    QCOMPARE(m_rede->api().pedidos().size(), 1);
}

QTEST_MAIN(TstEventos)
#include "tst_eventos.moc"
