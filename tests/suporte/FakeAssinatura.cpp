/*
 * Imitates a GraphQL signature service on top of FakeWebApi and serves the signed PDF, from there
 * or from a separate TLS server. A multipart post becomes an Envio plus a Documento under a new
 * id; a later query for that id turns the Documento's counters into a list of signatures. Tests
 * move a document forward by editing the shared state between requests, since the handlers read it
 * when each request arrives. The routes capture the object, so it has to outlive the dispatching
 * of requests by those servers.
 */
#include "FakeAssinatura.h"

#include "comum/nfse/OndrelNfse.h"
#include "CertificadosTeste.h"
#include "HttpDeTeste.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

FakeWebApi::Resposta erro(int status, const QString &mensagem)
{
    return FakeWebApi::Resposta::json(
        status, QJsonObject{{QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("message"), mensagem}}}}});
}

FakeWebApi::Resposta dados(const QJsonObject &d)
{
    return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("data"), d}});
}

// Os signatários do campo "operations" (o primeiro pedaço do multipart), contados pelo "action"
int signatariosDoEnvio(const QByteArray &corpo)
{
    // Finds the JSON by its first bytes, so "query" must be the first key, with no space after the
    // brace. Otherwise the count is 0 and the document is created without signatories.
    const qsizetype inicio = corpo.indexOf("{\"query\"");
    if (inicio < 0)
        return 0;
    // A CRLF ends the content of a multipart part. JSON escapes line breaks inside strings, so
    // compact JSON has no raw CRLF that could end the slice early.
    const qsizetype fim = corpo.indexOf("\r\n", inicio);
    const QJsonObject ops = QJsonDocument::fromJson(corpo.mid(inicio, fim - inicio)).object();
    return int(ops.value(QStringLiteral("variables")).toObject().value(QStringLiteral("signers")).toArray().size());
}

} // namespace

FakeAssinatura::FakeAssinatura(FakeWebApi &api)
    : m_api(api)
{
    api.rota("POST", QStringLiteral("/v2/graphql"), [this](const FakeWebApi::Pedido &p) { return graphql(p); });
    // The id only has to match the route: arquivo() ignores it and gives the same pdfAssinado for
    // every id.
    api.rota("GET", QStringLiteral("/arquivos/{id}"), [this](const FakeWebApi::Pedido &p) { return arquivo(p); });
    api.rota("GET", QStringLiteral("/desvio/{id}"), [this](const FakeWebApi::Pedido &p) {
        return FakeWebApi::Resposta::bytes(302, QByteArray(), QByteArray(),
                                           {{QByteArrayLiteral("Location"), m_desvios.value(p.parametros.value("id")).toUtf8()}});
    });
}

QString FakeAssinatura::enderecoDoArquivo(const QString &id, FakeWebApi *outra) const
{
    return (outra ? outra : &m_api)->endereco() + QStringLiteral("/arquivos/") + id + QStringLiteral(".pdf");
}

QString FakeAssinatura::desvio(const QString &id, const QString &destino)
{
    // The target is looked up when the request arrives, so registering the same id again redirects
    // the address already handed out to the new target.
    m_desvios.insert(id, destino);
    return m_api.endereco() + QStringLiteral("/desvio/") + id;
}

void FakeAssinatura::servirArquivoEm(FakeWebApi &outra)
{
    outra.rota("GET", QStringLiteral("/arquivos/{id}"), [this](const FakeWebApi::Pedido &p) { return arquivo(p); });
}

// Requests are split by the presence of the header, whatever its value. A request to "/desvio/" is
// not counted, only the one that reaches "/arquivos/" on the given api.
int FakeAssinatura::pedidosDoArquivo(const FakeWebApi &api, bool comAutorizacao)
{
    int n = 0;
    for (const FakeWebApi::Pedido &p : api.pedidos())
        if (p.caminho.startsWith(QLatin1String("/arquivos/")) && p.tem("authorization") == comAutorizacao)
            ++n;
    return n;
}

FakeWebApi::Resposta FakeAssinatura::arquivo(const FakeWebApi::Pedido &) const
{
    FakeWebApi::Resposta r = comprimirArquivo ? FakeWebApi::Resposta::bytes(200, OndrelNfse::gzip(pdfAssinado), "application/pdf",
                                                                            {{"Content-Encoding", "gzip"}})
                                              : FakeWebApi::Resposta::bytes(200, pdfAssinado, "application/pdf");
    r.cortarCorpoEm = cortarArquivoEm;
    return r;
}

FakeWebApi::Resposta FakeAssinatura::graphql(const FakeWebApi::Pedido &p)
{
    // The key is checked before anything else, so a refused request leaves no trace in envios or
    // consultados, and respostaDoEnvio is not called.
    if (p.cabecalho("authorization") != QByteArrayLiteral("Bearer ") + chave.toUtf8())
        return erro(401, QStringLiteral("Unauthenticated."));

    if (p.cabecalho("content-type").startsWith("multipart/form-data")) {
        // The replacement answer leaves before anything is recorded: envios and documentos stay as
        // they were and no "doc-N" number is used up.
        if (respostaDoEnvio)
            return respostaDoEnvio();
        Envio e;
        e.tipo = p.cabecalho("content-type");
        e.corpo = p.corpo;
        e.autorizacao = p.cabecalho("authorization");
        e.id = QStringLiteral("doc-%1").arg(m_proximo++);
        Documento d;
        // Only the total comes from the request. Signed and rejected start at 0, so a new document
        // has everybody pending until a test changes it.
        d.total = signatariosDoEnvio(p.corpo);
        documentos.insert(e.id, d);
        envios.append(e);
        return dados({{QStringLiteral("createDocument"),
                       QJsonObject{{QStringLiteral("id"), e.id},
                                   {QStringLiteral("name"), QStringLiteral("")},
                                   {QStringLiteral("signatures"), QJsonArray()}}}});
    }

    const QString consulta = p.json().value(QStringLiteral("query")).toString();
    // This is a plain text search made before the document pattern. A document query must not
    // contain this text, not even as the end of a longer field such as "name {".
    if (consulta.contains(QLatin1String("me {")))
        return dados({{QStringLiteral("me"),
                       QJsonObject{{QStringLiteral("name"), nomeDaConta}, {QStringLiteral("email"), emailDaConta}}}});

    // Spacing must match exactly. The greedy group runs to the last closing sequence on the line,
    // so an id with quotes inside is captured whole, with its escapes still in place: document(id:
    // "doc-1") { gives doc-1.
    static const QRegularExpression doc(QStringLiteral("document\\(id: \"(.*)\"\\) \\{"));
    const QRegularExpressionMatch m = doc.match(consulta);
    if (!m.hasMatch())
        return erro(400, QStringLiteral("consulta desconhecida"));
    const QString id = m.captured(1);
    // Recorded before the lookup, so ids that do not exist also show up in consultados.
    consultados.append(id);
    const auto it = documentos.constFind(id);
    // An unknown id is an error inside an HTTP 200, with a null document beside "errors", so the
    // client cannot rely on the status alone.
    if (it == documentos.constEnd())
        return FakeWebApi::Resposta::json(200, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("document"), QJsonValue::Null}}},
                                                           {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("message"), QStringLiteral("document not found")}}}}});
    if (it->resposta)
        return it->resposta();
    QJsonArray assinaturas;
    for (int i = 0; i < it->total; ++i) {
        const QJsonObject quando{{QStringLiteral("created_at"), QStringLiteral("2026-12-01 10:00:00")}};
        // Positions decide the state, and signing wins over rejecting. With total 3, assinados 1
        // and recusados 1, person 1 signed, person 2 rejected and person 3 has null in both
        // fields. Counts beyond the total have no effect.
        const bool assinou = i < it->assinados;
        const bool recusou = !assinou && i < it->assinados + it->recusados;
        assinaturas.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Pessoa %1").arg(i + 1)},
                                       {QStringLiteral("email"), QStringLiteral("p%1@exemplo.com").arg(i + 1)},
                                       {QStringLiteral("signed"), assinou ? QJsonValue(quando) : QJsonValue()},
                                       {QStringLiteral("rejected"), recusou ? QJsonValue(quando) : QJsonValue()}});
    }
    return dados({{QStringLiteral("document"),
                   QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("files"),
                                QJsonObject{{QStringLiteral("signed"), it->arquivo.isEmpty() ? QJsonValue() : QJsonValue(it->arquivo)}}},
                               {QStringLiteral("signatures"), assinaturas}}}});
}

QJsonObject FakeAssinatura::lerComPython(const Envio &envio)
{
    // The directory is removed when this object is destroyed, so it has to live until Python has
    // finished reading.
    QTemporaryDir pasta;
    // Each file is closed when the lambda returns, which flushes it before the process starts. A
    // short write counts as a failure.
    const auto gravar = [&](const QString &nome, const QByteArray &bytes) {
        QFile f(pasta.filePath(nome));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!gravar(QStringLiteral("tipo"), envio.tipo) || !gravar(QStringLiteral("corpo"), envio.corpo))
        return {{QStringLiteral("erro"), QStringLiteral("não gravou os arquivos")}};
    // The boundary exists only in the request's Content-Type, so the script puts that header back
    // in front of the body before parsing. File content travels as base64 because JSON cannot
    // carry raw bytes; the other parts must be valid UTF-8 or the script fails.
    const QString roteiro = QStringLiteral(R"PY(
import sys, json, base64, email.parser, email.policy
tipo = open(sys.argv[1], 'rb').read()
corpo = open(sys.argv[2], 'rb').read()
msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b'Content-Type: ' + tipo + b'\r\nMIME-Version: 1.0\r\n\r\n' + corpo)
if not msg.is_multipart():
    print(json.dumps({'erro': 'não é multipart: ' + msg.get_content_type()})); sys.exit(0)
def texto(s):
    return None if s is None else s.encode('utf-8', 'surrogateescape').decode('utf-8')
saida = {'partes': [], 'tipos': [], 'cabecalhos': []}
for p in msg.iter_parts():
    nome = p.get_param('name', header='content-disposition')
    saida['partes'].append(texto(nome))
    saida['tipos'].append(p.get('content-type') or '')
    saida['cabecalhos'].append(len(p.keys()))
    dados = p.get_payload(decode=True)
    if nome == 'file':
        saida['arquivo'] = texto(p.get_filename())
        saida['bytes'] = base64.b64encode(dados).decode('ascii')
    else:
        saida[nome] = dados.decode('utf-8')
print(json.dumps(saida))
)PY");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), roteiro, pasta.filePath(QStringLiteral("tipo")),
                                                  pasta.filePath(QStringLiteral("corpo"))});
    // A failed start, a timeout of 30 seconds and a non-zero exit all end here. The error text may
    // be empty, as when Python does not start, so test for the key "erro" and not for its text.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {{QStringLiteral("erro"), QString::fromUtf8(py.readAllStandardError())}};
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Uses the default database connection, which must be open and already have the table. A failed
// insert is reported only through the return value.
bool FakeAssinatura::guardarDocumento(qint64 id, const QString &contexto, qint64 idRegistro, const QString &nomeArquivo,
                                      const QVariant &conteudo)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, "
                             "criado_em) VALUES (?, ?, ?, ?, ?, ?, '2026-12-01 09:00:00')"));
    q.addBindValue(id);
    q.addBindValue(contexto);
    q.addBindValue(idRegistro);
    q.addBindValue(nomeArquivo);
    // The size is taken from the bytes, while the value is bound as it came: a null conteudo gives
    // size 0.
    q.addBindValue(conteudo.toByteArray().size());
    q.addBindValue(conteudo);
    return q.exec();
}

ArquivoHttps::ArquivoHttps(QObject *parent)
    : QObject(parent)
    , m_servidor(new QSslServer(this))
{
    const CertificadosTeste::Pki &pki = CertificadosTeste::pki();
    // Without certificates the constructor stops before listening, so ouvindo() is false and
    // erro() holds the reason.
    if (!pki.ok) {
        m_erro = pki.erro;
        return;
    }
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(QSslCertificate::fromData(CertificadosTeste::ler(pki.servidorCadeiaPem), QSsl::Pem));
    c.setPrivateKey(QSslKey(CertificadosTeste::ler(pki.servidorChavePem), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey));
    // The server does not ask the client for a certificate; the client still verifies the
    // server's.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_servidor->setSslConfiguration(c);
    connect(m_servidor, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *t = m_servidor->nextPendingConnection()) {
            connect(t, &QTcpSocket::readyRead, this, [this, t] {
                // A request may arrive in several reads, so the bytes accumulate per socket until
                // the parser accepts them as complete.
                QByteArray &buf = m_buffers[t];
                buf += t->readAll();
                struct P
                {
                    QByteArray metodo;
                    QString caminho, consulta;
                    QHash<QByteArray, QByteArray> cabecalhos;
                    QByteArray corpo;
                    QByteArray cabecalho(const QByteArray &n) const { return cabecalhos.value(n.toLower()); }
                } p;
                if (HttpDeTeste::separarPedido(buf, &p) <= 0)
                    return;
                // Recorded once per parsed request, before the path is checked, so requests
                // answered with 404 count too.
                comAutorizacao.append(p.cabecalhos.contains("authorization"));
                const bool achou = p.caminho.startsWith(QLatin1String("/arquivos/"));
                const QByteArray corpo = achou ? pdf : QByteArray("{}");
                t->write("HTTP/1.1 " + QByteArray(achou ? "200 OK" : "404 Not Found") + "\r\nContent-Type: "
                         + (achou ? "application/pdf" : "application/json") + "\r\nContent-Length: "
                         + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
                // Qt sends the bytes still waiting in the socket before it closes the connection.
                t->disconnectFromHost();
            });
            connect(t, &QTcpSocket::disconnected, this, [this, t] {
                // The key is the socket's address, which a later socket may reuse. Removing the
                // entry keeps old bytes out of a new request.
                m_buffers.remove(t);
                t->deleteLater();
            });
        }
    });
    // Port 0 lets the system choose a free one; endereco() is only useful after this succeeds.
    if (!m_servidor->listen(QHostAddress::LocalHost, 0))
        m_erro = m_servidor->errorString();
}

ArquivoHttps::~ArquivoHttps() { m_servidor->close(); }

bool ArquivoHttps::ouvindo() const { return m_servidor->isListening(); }

QString ArquivoHttps::endereco() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_servidor->serverPort()); }

void ArquivoHttps::confiar()
{
    // Changes the default for the whole process, keeping the authorities already there. Call it
    // before the client takes its copy of the default configuration, because existing copies do
    // not change.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificates(QSslCertificate::fromData(CertificadosTeste::ler(CertificadosTeste::pki().raizPem), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(c);
}
