/*
 * Runs a scriptable HTTP server on a loopback port and points code under test at it through
 * environment variables. Bytes from an accepted socket go to ler, which cuts whole requests out of
 * a buffer kept for that connection; atender then picks a route and records the request, and
 * responder writes the reply and closes. All of it is driven by Qt signals, so nothing is served
 * unless the event loop runs. usarTls has to come before apontar, because it changes both scheme
 * and port while apontar stores the address of that moment.
 */
#include "FakeWebApi.h"
#include "HttpDeTeste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct FakeWebApi::Rota
{
    QByteArray metodo;
    QRegularExpression padrao;
    QStringList nomes;
    Tratador tratador;
};

// A body that is not a JSON object, broken JSON and arrays included, comes out as an empty object
// rather than an error.
QJsonObject FakeWebApi::Pedido::json() const { return QJsonDocument::fromJson(corpo).object(); }

FakeWebApi::Resposta FakeWebApi::Resposta::json(int status, const QJsonObject &objeto)
{
    return bytes(status, QJsonDocument(objeto).toJson(QJsonDocument::Compact), "application/json");
}

FakeWebApi::Resposta FakeWebApi::Resposta::json(int status, const QJsonArray &lista)
{
    return bytes(status, QJsonDocument(lista).toJson(QJsonDocument::Compact), "application/json");
}

FakeWebApi::Resposta FakeWebApi::Resposta::bytes(int status, const QByteArray &corpo, const QByteArray &tipo,
                                                 const Cabecalhos &extras)
{
    Resposta r;
    r.status = status;
    r.corpo = corpo;
    if (!tipo.isEmpty())
        r.cabecalhos.append({QByteArrayLiteral("Content-Type"), tipo});
    r.cabecalhos += extras;
    return r;
}

FakeWebApi::FakeWebApi(QObject *parent)
    : QObject(parent)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &FakeWebApi::aceitar);
    // Port 0 lets the system pick a free port, so several instances can listen side by side. A
    // failure only warns; ouvindo() reports it.
    if (!m_servidor->listen(QHostAddress::LocalHost, 0))
        qWarning("FakeWebApi: não consegui ouvir em 127.0.0.1: %s", qPrintable(m_servidor->errorString()));
}

FakeWebApi::~FakeWebApi()
{
    m_servidor->close();
    const auto conexoes = m_servidor->findChildren<QTcpSocket *>();
    for (QTcpSocket *s : conexoes) {
        // Cut before abort(), whose disconnected signal would otherwise run the lambda from
        // aceitar in the middle of destruction.
        s->disconnect(this);
        s->abort();
    }
    // Undone newest first, for a variable pointed twice. If X was unset, the list holds (X,
    // nothing) and then (X, first address); going backwards sets the address, then unsets X, as it
    // was at the start.
    for (auto it = m_variaveis.crbegin(); it != m_variaveis.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

bool FakeWebApi::ouvindo() const { return m_servidor->isListening(); }
quint16 FakeWebApi::porta() const { return m_servidor->serverPort(); }
QString FakeWebApi::endereco() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(porta());
}

bool FakeWebApi::usarTls(const QSslConfiguration &configuracao)
{
    auto *servidor = new QSslServer(this);
    servidor->setSslConfiguration(configuracao);
    // A conexão só fica pendente depois do aperto de mão
    connect(servidor, &QTcpServer::pendingConnectionAvailable, this, &FakeWebApi::aceitar);
    // The new server must be listening before the old one goes, so a failure here leaves plain
    // HTTP working on its old port.
    if (!servidor->listen(QHostAddress::LocalHost, 0)) {
        qWarning("FakeWebApi: não consegui ouvir com TLS em 127.0.0.1: %s", qPrintable(servidor->errorString()));
        delete servidor;
        return false;
    }
    m_servidor->close();
    delete m_servidor;
    m_servidor = servidor;
    m_tls = true;
    return true;
}

void FakeWebApi::apontar(const char *variavel)
{
    const QByteArray nome(variavel);
    // Left without a value when the variable was not set, which the destructor tells apart from
    // set but empty.
    std::optional<QByteArray> antes;
    if (qEnvironmentVariableIsSet(variavel))
        antes = qgetenv(variavel);
    m_variaveis.append({nome, antes});
    qputenv(variavel, endereco().toUtf8());
}

FakeWebApi &FakeWebApi::rota(const QByteArray &metodo, const QString &padrao, int status, const QJsonObject &json)
{
    const Resposta r = Resposta::json(status, json);
    return rota(metodo, padrao, [r](const Pedido &) { return r; });
}

FakeWebApi &FakeWebApi::rota(const QByteArray &metodo, const QString &padrao, int status, const QJsonArray &json)
{
    const Resposta r = Resposta::json(status, json);
    return rota(metodo, padrao, [r](const Pedido &) { return r; });
}

FakeWebApi &FakeWebApi::rotaBruta(const QByteArray &metodo, const QString &padrao, int status, const QByteArray &corpo,
                                  const QByteArray &tipo, const Cabecalhos &extras)
{
    const Resposta r = Resposta::bytes(status, corpo, tipo, extras);
    return rota(metodo, padrao, [r](const Pedido &) { return r; });
}

FakeWebApi &FakeWebApi::rota(const QByteArray &metodo, const QString &padrao, Tratador tratador)
{
    auto r = std::make_shared<Rota>();
    r->metodo = metodo.toUpper();
    r->padrao = HttpDeTeste::compilar(padrao, &r->nomes);
    r->tratador = std::move(tratador);
    // Newest first: atender stops at the first match, so a test can override an earlier route by
    // registering the same pattern again.
    m_rotas.prepend(r);
    return *this;
}

void FakeWebApi::limparRotas() { m_rotas.clear(); }
void FakeWebApi::atrasar(int ms) { m_atrasoMs = ms; }
void FakeWebApi::fecharSemResponder(bool sim) { m_fecharSemResponder = sim; }

bool FakeWebApi::esperarPedidos(int n, int limiteMs)
{
    // n is compared with the total in m_pedidos, not with arrivals since the call. Pumping events
    // here is what lets requests come in during the wait.
    QDeadlineTimer prazo(limiteMs);
    while (m_pedidos.size() < n && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_pedidos.size() >= n;
}

void FakeWebApi::aceitar()
{
    while (QTcpSocket *s = m_servidor->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s]() { ler(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s]() {
            m_buffers.remove(s);
            s->deleteLater();
        });
        // No modo TLS o pedido pode ter chegado junto com o fim do aperto de mão
        if (s->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, [this, guarda = QPointer<QTcpSocket>(s)]() {
                if (guarda)
                    ler(guarda);
            }, Qt::QueuedConnection);
    }
}

void FakeWebApi::ler(QTcpSocket *socket)
{
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    for (;;) {
        Pedido p;
        const qsizetype usados = HttpDeTeste::separarPedido(buf, &p);
        // Negative means a malformed request, zero an incomplete one whose bytes stay buffered
        // until the next readyRead, and positive the length to remove.
        if (usados < 0) {
            responder(socket, Resposta::json(400, QJsonObject{{QStringLiteral("erro"), QStringLiteral("pedido_invalido")}}));
            return;
        }
        if (usados == 0)
            return;
        buf.remove(0, usados);
        atender(socket, p);
    }
}

void FakeWebApi::atender(QTcpSocket *socket, const Pedido &recebido)
{
    // A request dropped here is never recorded and emits no signal, so esperarPedidos does not
    // count it.
    if (m_descartar && m_descartar(recebido)) {
        // Fora daqui: quem chamou ainda lê o buffer desta conexão
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return;
    }
    Pedido p = recebido;
    Resposta r = Resposta::json(404, QJsonObject{{QStringLiteral("erro"), QStringLiteral("rota_inexistente")}});
    for (const auto &rota : std::as_const(m_rotas)) {
        if (rota->metodo != "*" && rota->metodo != p.metodo.toUpper())
            continue;
        const auto m = rota->padrao.match(p.caminho);
        if (!m.hasMatch())
            continue;
        // Capture 0 is the whole match, so the first name takes capture 1.
        for (int i = 0; i < rota->nomes.size(); ++i)
            p.parametros.insert(rota->nomes.at(i), m.captured(i + 1));
        r = rota->tratador(p);
        break;
    }
    // Recorded after the handler has run, with its path parameters; requests that got the 404 are
    // recorded too.
    m_pedidos.append(p);
    Q_EMIT pedidoRecebido();

    if (m_fecharSemResponder)
        r.fecharSemResponder = true;
    // The longer delay wins, they are not added: 200 and 50 wait 200 ms.
    const int atraso = qMax(r.atrasoMs, m_atrasoMs);
    if (atraso <= 0) {
        responder(socket, r);
        return;
    }
    QPointer<QTcpSocket> guarda(socket);
    QTimer::singleShot(atraso, this, [this, guarda, r]() {
        // The client may have hung up during the delay, and the socket may already be deleted.
        if (guarda && guarda->state() == QAbstractSocket::ConnectedState)
            responder(guarda, r);
    });
}

void FakeWebApi::responder(QTcpSocket *socket, const Resposta &r)
{
    if (!r.fecharSemResponder) {
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + HttpDeTeste::textoDoStatus(r.status) + "\r\n";
        for (const auto &[nome, valor] : r.cabecalhos)
            saida += nome + ": " + valor + "\r\n";
        if (!r.semTamanho)
            saida += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
        saida += "Connection: close\r\n\r\n";
        // Content-Length still announces the full body: with 1000 bytes cut at 400, the client is
        // promised 1000 and gets 400, as in a broken transfer. Zero sends no body; a negative
        // value sends it whole.
        saida += r.cortarCorpoEm >= 0 ? r.corpo.left(r.cortarCorpoEm) : r.corpo;
        socket->write(saida);
    }
    // Uma conexão por pedido: simples e sem estado entre pedidos.
    socket->disconnectFromHost();
}
