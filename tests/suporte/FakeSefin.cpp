/*
 * Runs an HTTPS server on the loopback address that answers HTTP/1.1 requests from a table of
 * routes and keeps what it received for tests to inspect. A socket goes from aceitar to ler, which
 * gathers bytes in m_buffers until a whole request can be cut out; atender unpacks it, picks a
 * route and records it, and responder writes the reply. The m_buffers entry also marks a
 * connection as still in use: responder removes it when closing, and ler stops once it is gone.
 * All of this is driven by Qt signals, so requests appear only while the event loop runs.
 */
#include "FakeSefin.h"
#include "HttpDeTeste.h"
#include "CertificadosTeste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <zlib.h>

struct FakeSefin::Rota
{
    // Stored in upper case by rota(), so a route registered as "post" still matches; "*" matches
    // any method.
    QByteArray metodo;
    QRegularExpression padrao;
    // Placeholder names in the order of the capture groups of padrao: nomes[i] belongs to group i
    // + 1.
    QStringList nomes;
    Tratador tratador;
};

namespace {

// Unpacks a gzip stream whole or not at all: on failure saida is left empty and the result is
// false, so a half-read XML never reaches a test.
bool inflar(const QByteArray &gz, QByteArray *saida)
{
    saida->clear();
    z_stream z{};
    // The added 16 makes zlib expect a gzip wrapper, so a bare zlib stream is refused. Empty input
    // returns before inflateInit2 runs, which is why no inflateEnd is needed here.
    if (gz.isEmpty() || inflateInit2(&z, 15 + 16) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.constData()));
    z.avail_in = uInt(gz.size());
    char pedaco[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(pedaco);
        z.avail_out = sizeof(pedaco);
        r = inflate(&z, Z_NO_FLUSH);
        saida->append(pedaco, qsizetype(sizeof(pedaco) - z.avail_out));
        // Used-up input counts as truncation only if pedaco was not filled: after exactly 16384
        // bytes of output zlib may still hold more, so the loop must go round again.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            r = Z_DATA_ERROR; // acabou antes do fim do gzip
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END)
        saida->clear();
    return r == Z_STREAM_END;
}

// Packs everything in a single deflate call, which works because the buffer is sized by
// deflateBound beforehand. An empty result means failure, since even empty input yields a gzip
// header and trailer.
QByteArray comprimir(const QByteArray &dados)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray saida;
    saida.resize(qsizetype(deflateBound(&z, uLong(dados.size())) + 64));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

// O certificado autoassinado (127.0.0.1) feito uma vez por processo
struct Autoassinado
{
    // Deletes the files when the object dies, so the paths in cert and chave are good only while
    // it lives.
    QTemporaryDir dir;
    QString cert, chave, erro;

    // Blocks until openssl ends, for at most 60 seconds. The relative file names land in dir
    // because it is the working directory.
    Autoassinado()
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("auto.key"), QStringLiteral("-out"),
                 QStringLiteral("auto.pem"), QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                 QStringLiteral("/O=Fora da ICP/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        // The fixed prefix keeps erro non-empty even when openssl never started and printed
        // nothing; the FakeSefin constructor tests exactly that.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            erro = QStringLiteral("openssl (autoassinado): ") + QString::fromLocal8Bit(p.readAll());
            return;
        }
        cert = dir.filePath(QStringLiteral("auto.pem"));
        chave = dir.filePath(QStringLiteral("auto.key"));
    }
};

} // namespace

// A body that is not a JSON object gives an empty object, so callers see missing fields rather
// than an error.
QJsonObject FakeSefin::Pedido::json() const { return QJsonDocument::fromJson(corpo).object(); }

FakeSefin::Resposta FakeSefin::Resposta::json(int status, const QJsonObject &objeto)
{
    return bytes(status, QJsonDocument(objeto).toJson(QJsonDocument::Compact));
}

// An empty tipo leaves Content-Type out. Content-Length and Connection are added by responder, so
// putting them in cabecalhos would send them twice.
FakeSefin::Resposta FakeSefin::Resposta::bytes(int status, const QByteArray &corpo, const QByteArray &tipo)
{
    Resposta r;
    r.status = status;
    r.corpo = corpo;
    if (!tipo.isEmpty())
        r.cabecalhos.append({QByteArrayLiteral("Content-Type"), tipo});
    return r;
}

// A failure leaves its text in m_erro and the server not listening, so check ouvindo() first. The
// test PKI is needed for both identities, because client certificates are checked against its
// root.
FakeSefin::FakeSefin(Identidade identidade, QObject *parent)
    : QObject(parent)
    , m_servidor(new QSslServer(this))
{
    const auto &pki = CertificadosTeste::pki();
    if (!pki.ok) {
        m_erro = pki.erro;
        return;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cadeia;
    QByteArray chave;
    if (identidade == Identidade::Autoassinada) {
        // Built only when the first self-signed server is requested. A failure is kept too, so
        // later ones report the same error without running openssl again.
        static Autoassinado autoassinado;
        if (!autoassinado.erro.isEmpty()) {
            m_erro = autoassinado.erro;
            return;
        }
        cadeia = QSslCertificate::fromData(CertificadosTeste::ler(autoassinado.cert), QSsl::Pem);
        chave = CertificadosTeste::ler(autoassinado.chave);
    } else {
        cadeia = QSslCertificate::fromData(CertificadosTeste::ler(pki.servidorCadeiaPem), QSsl::Pem);
        chave = CertificadosTeste::ler(pki.servidorChavePem);
    }
    const QSslKey k(chave, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    // Unreadable PEM yields an empty list or a null key, not an exception, so it is caught here
    // instead of surfacing as a puzzling handshake error.
    if (cadeia.isEmpty() || k.isNull()) {
        m_erro = QStringLiteral("certificado do servidor falso ilegível");
        return;
    }
    // Sends the intermediate along with the server certificate, so a client that knows only the
    // root can build the path.
    c.setLocalCertificateChain(cadeia);
    c.setPrivateKey(k);
    // Só a raiz de teste vale para o certificado do cliente; sem ele (ou sem a cadeia) o TLS não fecha
    c.setCaCertificates(QSslCertificate::fromData(CertificadosTeste::ler(pki.raizPem), QSsl::Pem));
    // By default a Qt server socket asks for the client certificate without insisting on a valid
    // one; VerifyPeer makes the check binding.
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Como um servidor de verdade: a recusa do certificado do cliente vai num alerta do TLS, não num silêncio
    c.setHandshakeMustInterruptOnError(true);
    c.setMissingCertificateIsFatal(true);
    m_servidor->setSslConfiguration(c);

    // A conexão só fica pendente depois do aperto de mão
    connect(m_servidor, &QTcpServer::newConnection, this, &FakeSefin::aceitar);
    // Either signal may come first, or both: aceitar drains the queue and does nothing when it is
    // empty.
    connect(m_servidor, &QTcpServer::pendingConnectionAvailable, this, &FakeSefin::aceitar);
    connect(m_servidor, &QSslServer::errorOccurred, this, [this](QSslSocket *s, QAbstractSocket::SocketError) {
        m_falhasTls.append(s->errorString());
    });
    connect(m_servidor, &QSslServer::handshakeInterruptedOnError, this, [this](QSslSocket *, const QSslError &e) {
        m_falhasTls.append(e.errorString());
    });
    // One handshake can add several texts here, so the length of m_falhasTls is not a count of
    // failed connections.
    connect(m_servidor, &QSslServer::sslErrors, this, [this](QSslSocket *, const QList<QSslError> &erros) {
        for (const QSslError &e : erros)
            m_falhasTls.append(e.errorString());
    });
    // Port 0 lets the system pick a free port, so several servers can run at once; porta() is
    // meaningful only after this succeeds.
    if (!m_servidor->listen(QHostAddress::LocalHost, 0))
        m_erro = QStringLiteral("não consegui ouvir em 127.0.0.1: ") + m_servidor->errorString();
}

FakeSefin::~FakeSefin()
{
    m_servidor->close();
    const auto conexoes = m_servidor->findChildren<QSslSocket *>();
    for (QSslSocket *s : conexoes) {
        // abort() can emit disconnected, whose lambda touches m_buffers; cutting the connections
        // first keeps it from running during teardown.
        s->disconnect(this);
        s->abort();
    }
    // Undone newest first, which matters if apontar ran twice: the second call saved this server's
    // own address, and going backwards lets the value from before the first call win.
    for (auto it = m_variaveis.crbegin(); it != m_variaveis.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

bool FakeSefin::ouvindo() const { return m_servidor->isListening(); }
quint16 FakeSefin::porta() const { return m_servidor->serverPort(); }
QString FakeSefin::endereco() const { return QStringLiteral("https://127.0.0.1:%1").arg(porta()); }

// The address includes the port, so the server must already be listening. A nullopt in antes
// records "was not set", which the destructor restores by unsetting instead of writing an empty
// value.
void FakeSefin::apontar()
{
    for (const char *variavel : {"ONDREL_NFSE_TESTE", "ONDREL_NFSE_PRODUCAO"}) {
        std::optional<QByteArray> antes;
        if (qEnvironmentVariableIsSet(variavel))
            antes = qgetenv(variavel);
        m_variaveis.append({QByteArray(variavel), antes});
        qputenv(variavel, endereco().toUtf8());
    }
}

FakeSefin &FakeSefin::rota(const QByteArray &metodo, const QString &padrao, const Resposta &resposta)
{
    return rota(metodo, padrao, [resposta](const Pedido &) { return resposta; });
}

FakeSefin &FakeSefin::rota(const QByteArray &metodo, const QString &padrao, Tratador tratador)
{
    auto r = std::make_shared<Rota>();
    r->metodo = metodo.toUpper();
    r->padrao = HttpDeTeste::compilar(padrao, &r->nomes);
    r->tratador = std::move(tratador);
    // atender takes the first match from the front, so prepending is what lets a later route
    // override an earlier one.
    m_rotas.prepend(r);
    return *this;
}

void FakeSefin::limparRotas() { m_rotas.clear(); }

// Changes a copy of the current configuration and sets it back, which keeps the certificate and
// the client check in place.
void FakeSefin::soTls12()
{
    QSslConfiguration c = m_servidor->sslConfiguration();
    c.setProtocol(QSsl::TlsV1_2);
    m_servidor->setSslConfiguration(c);
}

// The method is compared exactly, case included, and prefixo is plain text, not a pattern: "/nfse"
// also finds "/nfse/123/eventos".
QList<FakeSefin::Pedido> FakeSefin::pedidos(const QByteArray &metodo, const QString &prefixo) const
{
    QList<Pedido> r;
    for (const Pedido &p : m_pedidos)
        if (p.metodo == metodo && p.caminho.startsWith(prefixo))
            r.append(p);
    return r;
}

// Routes and the count of encrypted connections survive this.
void FakeSefin::limparPedidos()
{
    m_pedidos.clear();
    m_dps.clear();
    m_eventos.clear();
    m_falhasTls.clear();
}

// Pumps events itself, since sleeping would stop the slots that read requests in this thread. n is
// the total kept since the last limparPedidos: with 2 stored, waiting for 3 means one more.
bool FakeSefin::esperarPedidos(int n, int limiteMs)
{
    QDeadlineTimer prazo(limiteMs);
    while (m_pedidos.size() < n && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_pedidos.size() >= n;
}

void FakeSefin::aceitar()
{
    while (QTcpSocket *t = m_servidor->nextPendingConnection()) {
        auto *s = qobject_cast<QSslSocket *>(t);
        if (!s) {
            t->abort();
            continue;
        }
        ++m_cifradas;
        connect(s, &QSslSocket::readyRead, this, [this, s]() { ler(s); });
        connect(s, &QSslSocket::disconnected, this, [this, s]() {
            // The key is a raw pointer; a stale entry could hand its leftover bytes to a later
            // socket at the same address.
            m_buffers.remove(s);
            s->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        if (s->bytesAvailable() > 0)
            ler(s);
    }
}

void FakeSefin::ler(QSslSocket *socket)
{
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    // One read may bring several requests or part of one. Complete ones are served in turn, and an
    // unfinished tail stays in buf for the next readyRead.
    for (;;) {
        Pedido p;
        const qsizetype usados = HttpDeTeste::separarPedido(buf, &p);
        // After malformed bytes the start of the next request is unknown, so the connection closes
        // with a 400 and nothing is recorded.
        if (usados < 0) {
            responder(socket, erro(400, QStringLiteral("X400"), QStringLiteral("pedido inválido")), true);
            return;
        }
        if (usados == 0)
            return;
        buf.remove(0, usados);
        p.certificadoCliente = socket->peerCertificate();
        p.cadeiaCliente = socket->peerCertificateChain();
        atender(socket, std::move(p));
        // buf refers into m_buffers, and responder may have removed that entry; check before
        // touching buf again.
        if (!m_buffers.contains(socket))
            return;
    }
}

// The order matters: unpacking comes first so the handler sees gz and xml, and recording comes
// after it so the stored copy has parametros. The signal fires before the reply is written.
void FakeSefin::atender(QSslSocket *socket, Pedido p)
{
    // Abre o que veio compactado: a DPS ou o pedido de evento
    if (p.metodo == "POST") {
        const QJsonObject o = p.json();
        const bool ehDps = p.caminho == QLatin1String("/nfse");
        const bool ehEvento = p.caminho.startsWith(QLatin1String("/nfse/")) && p.caminho.endsWith(QLatin1String("/eventos"));
        const QString campo = ehDps ? QStringLiteral("dpsXmlGZipB64") : QStringLiteral("pedidoRegistroEventoXmlGZipB64");
        // A string field adds an entry even when its base64 or gzip is bad, with empty XML; a
        // missing or non-string field adds none.
        if ((ehDps || ehEvento) && o.value(campo).isString()) {
            const auto gz = QByteArray::fromBase64Encoding(o.value(campo).toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
            if (gz) {
                p.gz = *gz;
                inflar(p.gz, &p.xml);
            }
            (ehDps ? m_dps : m_eventos).append(p.xml);
        }
    }

    Resposta r = erro(404, QStringLiteral("X404"), QStringLiteral("rota inexistente no servidor falso"));
    for (const auto &rota : std::as_const(m_rotas)) {
        if (rota->metodo != "*" && rota->metodo != p.metodo.toUpper())
            continue;
        const auto m = rota->padrao.match(p.caminho);
        if (!m.hasMatch())
            continue;
        // Group 0 is the whole match, hence i + 1: "/dps/{id}" against "/dps/7" gives
        // parametros["id"] = "7".
        for (int i = 0; i < rota->nomes.size(); ++i)
            p.parametros.insert(rota->nomes.at(i), m.captured(i + 1));
        r = rota->tratador(p);
        break;
    }
    const bool fechar = p.cabecalho("connection").toLower().contains("close");
    m_pedidos.append(p);
    Q_EMIT pedidoRecebido();
    // Applied after the handler so it overrides any reply; the request is still recorded.
    if (m_fecharSemResponder)
        r.fecharSemResponder = true;
    responder(socket, r, fechar);
}

void FakeSefin::responder(QSslSocket *socket, const Resposta &r, bool fechar)
{
    if (r.fecharSemResponder) {
        m_buffers.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + HttpDeTeste::textoDoStatus(r.status) + "\r\n";
    for (const auto &[nome, valor] : r.cabecalhos)
        saida += nome + ": " + valor + "\r\n";
    saida += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
    const bool cortar = r.cortarCorpoEm >= 0;
    saida += fechar || cortar ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    // A cut at 0 sends headers only; one past the end sends the whole body but still closes.
    saida += cortar ? r.corpo.left(r.cortarCorpoEm) : r.corpo;
    socket->write(saida);
    if (fechar || cortar) {
        m_buffers.remove(socket);
        // Bytes already queued still go out before the close, where abort() would drop them.
        socket->disconnectFromHost();
    }
}

// For n = 12 the number part is "0000000000012" and the last digit is 12 % 10 = 2, not computed
// from the other digits. n must not be negative.
QString FakeSefin::chave(int n)
{
    // município (7) + ambiente (1) + tipo (1) + CNPJ (14) + número (13) + data (4) + código (9) + DV (1)
    return QStringLiteral("4205407") + QStringLiteral("2") + QStringLiteral("2") + QStringLiteral("11222333000181")
           + QStringLiteral("%1").arg(n, 13, 10, QLatin1Char('0')) + QStringLiteral("2607") + QStringLiteral("123456789")
           + QString::number(n % 10);
}

// chave goes in unescaped, so it must hold only characters legal in an XML attribute.
QByteArray FakeSefin::nfseXml(const QString &chave)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.01\">"
           "<infNFSe Id=\"NFS" + chave.toLatin1() + "\"><xLocEmi>Florianópolis</xLocEmi><nNFSe>1</nNFSe></infNFSe></NFSe>";
}

QByteArray FakeSefin::eventoXml(const QString &chave)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><evento xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.01\">"
           "<infEvento Id=\"EVT" + chave.toLatin1() + "101101001\"><nSeqEvento>1</nSeqEvento></infEvento></evento>";
}

QString FakeSefin::gzB64(const QByteArray &dados) { return QString::fromLatin1(comprimir(dados).toBase64()); }

// idDps is fixed, whatever DPS was sent, so it cannot be matched to the request. An empty alertas
// omits the key instead of sending [].
FakeSefin::Resposta FakeSefin::emitida(const QString &chave, const QByteArray &xml, const QJsonArray &alertas)
{
    QJsonObject o{{QStringLiteral("tipoAmbiente"), 2},
                  {QStringLiteral("versaoAplicativo"), QStringLiteral("SefinNacional_1.0")},
                  {QStringLiteral("idDps"), QStringLiteral("DPS") + QString(42, QLatin1Char('0'))},
                  {QStringLiteral("chaveAcesso"), chave},
                  {QStringLiteral("nfseXmlGZipB64"), gzB64(xml)}};
    if (!alertas.isEmpty())
        o.insert(QStringLiteral("alertas"), alertas);
    return Resposta::json(201, o);
}

// Builds a reply with a single error; the overload without arguments instead tells why the server
// is not listening.
FakeSefin::Resposta FakeSefin::erro(int status, const QString &codigo, const QString &descricao, const QString &complemento)
{
    QJsonObject e{{QStringLiteral("Codigo"), codigo}, {QStringLiteral("Descricao"), descricao}};
    if (!complemento.isEmpty())
        e.insert(QStringLiteral("Complemento"), complemento);
    return Resposta::json(status, QJsonObject{{QStringLiteral("erros"), QJsonArray{e}}});
}

FakeSefin::Resposta FakeSefin::dpsEncontrada(const QString &chave)
{
    return Resposta::json(200, QJsonObject{{QStringLiteral("chaveAcesso"), chave}});
}

// The XML is packed as given, without parsing, so a test can also deliver a malformed document.
FakeSefin::Resposta FakeSefin::nfse(const QByteArray &xml)
{
    return Resposta::json(200, QJsonObject{{QStringLiteral("nfseXmlGZipB64"), gzB64(xml)}});
}

FakeSefin::Resposta FakeSefin::evento(const QByteArray &xml)
{
    return Resposta::json(201, QJsonObject{{QStringLiteral("eventoXmlGZipB64"), gzB64(xml)}});
}
