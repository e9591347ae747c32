#include "FakeWebApi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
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

namespace {

QByteArray textoDoStatus(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// "{nome}" vira um grupo sem "/", "*" no fim casa o resto; o resto do padrão vale literalmente.
QRegularExpression compilar(const QString &padrao, QStringList *nomes)
{
    static const QRegularExpression marca(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QString re = QStringLiteral("^");
    qsizetype pos = 0;
    auto it = marca.globalMatch(padrao);
    while (it.hasNext()) {
        const auto m = it.next();
        re += QRegularExpression::escape(padrao.mid(pos, m.capturedStart() - pos));
        re += QStringLiteral("([^/]+)");
        nomes->append(m.captured(1));
        pos = m.capturedEnd();
    }
    QString resto = padrao.mid(pos);
    const bool curinga = resto.endsWith(QLatin1Char('*'));
    if (curinga)
        resto.chop(1);
    re += QRegularExpression::escape(resto);
    if (curinga)
        re += QStringLiteral(".*");
    re += QStringLiteral("$");
    return QRegularExpression(re);
}

// Um pedido completo no começo do buffer: devolve quantos bytes usou (0 = falta chegar).
qsizetype separarPedido(const QByteArray &buf, FakeWebApi::Pedido *p)
{
    const qsizetype fimCab = buf.indexOf("\r\n\r\n");
    if (fimCab < 0)
        return 0;
    const QList<QByteArray> linhas = buf.left(fimCab).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    p->metodo = primeira.value(0);
    const QByteArray alvo = primeira.value(1);
    const qsizetype q = alvo.indexOf('?');
    p->caminho = QString::fromUtf8(q < 0 ? alvo : alvo.left(q));
    p->consulta = q < 0 ? QString() : QString::fromUtf8(alvo.mid(q + 1));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray &l = linhas.at(i);
        const qsizetype dp = l.indexOf(':');
        if (dp > 0)
            p->cabecalhos.insert(l.left(dp).trimmed().toLower(), l.mid(dp + 1).trimmed());
    }
    qsizetype pos = fimCab + 4;
    if (p->cabecalho("transfer-encoding").toLower().contains("chunked")) {
        QByteArray corpo;
        for (;;) {
            const qsizetype fimLinha = buf.indexOf("\r\n", pos);
            if (fimLinha < 0)
                return 0;
            bool ok = false;
            const qsizetype tam = buf.mid(pos, fimLinha - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return -1;
            pos = fimLinha + 2;
            if (buf.size() < pos + tam + 2)
                return 0;
            if (tam == 0) {
                // pula os trailers até a linha vazia
                const qsizetype fimTrailer = buf.indexOf("\r\n", pos);
                if (fimTrailer < 0)
                    return 0;
                pos = fimTrailer + 2;
                break;
            }
            corpo += buf.mid(pos, tam);
            pos += tam + 2;
        }
        p->corpo = corpo;
        return pos;
    }
    const qsizetype tam = p->cabecalho("content-length").toLongLong();
    if (buf.size() < pos + tam)
        return 0;
    p->corpo = buf.mid(pos, tam);
    return pos + tam;
}

} // namespace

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
    if (!m_servidor->listen(QHostAddress::LocalHost, 0))
        qWarning("FakeWebApi: não consegui ouvir em 127.0.0.1: %s", qPrintable(m_servidor->errorString()));
}

FakeWebApi::~FakeWebApi()
{
    m_servidor->close();
    const auto conexoes = m_servidor->findChildren<QTcpSocket *>();
    for (QTcpSocket *s : conexoes) {
        s->disconnect(this);
        s->abort();
    }
    for (auto it = m_variaveis.crbegin(); it != m_variaveis.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

bool FakeWebApi::ouvindo() const { return m_servidor->isListening(); }
quint16 FakeWebApi::porta() const { return m_servidor->serverPort(); }
QString FakeWebApi::endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta()); }

void FakeWebApi::apontar(const char *variavel)
{
    const QByteArray nome(variavel);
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
    r->padrao = compilar(padrao, &r->nomes);
    r->tratador = std::move(tratador);
    m_rotas.prepend(r);
    return *this;
}

void FakeWebApi::limparRotas() { m_rotas.clear(); }
void FakeWebApi::atrasar(int ms) { m_atrasoMs = ms; }
void FakeWebApi::fecharSemResponder(bool sim) { m_fecharSemResponder = sim; }

bool FakeWebApi::esperarPedidos(int n, int limiteMs)
{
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
    }
}

void FakeWebApi::ler(QTcpSocket *socket)
{
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    for (;;) {
        Pedido p;
        const qsizetype usados = separarPedido(buf, &p);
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
    Pedido p = recebido;
    Resposta r = Resposta::json(404, QJsonObject{{QStringLiteral("erro"), QStringLiteral("rota_inexistente")}});
    for (const auto &rota : std::as_const(m_rotas)) {
        if (rota->metodo != "*" && rota->metodo != p.metodo.toUpper())
            continue;
        const auto m = rota->padrao.match(p.caminho);
        if (!m.hasMatch())
            continue;
        for (int i = 0; i < rota->nomes.size(); ++i)
            p.parametros.insert(rota->nomes.at(i), m.captured(i + 1));
        r = rota->tratador(p);
        break;
    }
    m_pedidos.append(p);
    Q_EMIT pedidoRecebido();

    if (m_fecharSemResponder)
        r.fecharSemResponder = true;
    const int atraso = qMax(r.atrasoMs, m_atrasoMs);
    if (atraso <= 0) {
        responder(socket, r);
        return;
    }
    QPointer<QTcpSocket> guarda(socket);
    QTimer::singleShot(atraso, this, [this, guarda, r]() {
        if (guarda && guarda->state() == QAbstractSocket::ConnectedState)
            responder(guarda, r);
    });
}

void FakeWebApi::responder(QTcpSocket *socket, const Resposta &r)
{
    if (!r.fecharSemResponder) {
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + textoDoStatus(r.status) + "\r\n";
        for (const auto &[nome, valor] : r.cabecalhos)
            saida += nome + ": " + valor + "\r\n";
        saida += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n";
        saida += r.corpo;
        socket->write(saida);
    }
    // Uma conexão por pedido: simples e sem estado entre pedidos.
    socket->disconnectFromHost();
}
