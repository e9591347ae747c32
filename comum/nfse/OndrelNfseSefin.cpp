#include "comum/nfse/OndrelNfseSefin.h"

#include "comum/http/OndrelHttp.h"
#include "comum/nfse/NfseCore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <openssl/crypto.h>

namespace OndrelNfse::Sefin {

namespace {

constexpr int kTempoLimiteMs = 60000;                 // sem resposta em 60 s: a Sefin não respondeu
constexpr qint64 kMaiorResposta = 16 * 1024 * 1024;   // nenhuma resposta da Sefin chega perto disso

// Um só gerenciador para o cliente, criado no primeiro uso, na linha da interface. Vai embora no começo do fim
// da aplicação, enquanto o TLS ainda está de pé para fechar as conexões guardadas.
QPointer<QNetworkAccessManager> g_rede;

QNetworkAccessManager *rede()
{
    if (!g_rede) {
        g_rede = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine([] { delete g_rede.data(); });
    }
    return g_rede;
}

// O TLS mútuo: o certificado do titular com a cadeia, a chave, e o servidor conferido pelas ACs do sistema
bool configuracaoTls(const NfseCore::Certificado &c, QSslConfiguration *tls, QString *erro)
{
    const QList<QSslCertificate> titular =
        QSslCertificate::fromData(QByteArray::fromStdString(c.certificadoPem), QSsl::Pem);
    if (titular.isEmpty()) {
        *erro = QStringLiteral("O certificado A1 não pôde ser lido para falar com a Sefin Nacional.");
        return false;
    }
    QByteArray pem(c.chavePem.data(), qsizetype(c.chavePem.size()));
    QSslKey chave(pem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (chave.isNull())
        chave = QSslKey(pem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    OPENSSL_cleanse(pem.data(), size_t(pem.size()));
    if (chave.isNull()) {
        *erro = QStringLiteral("A chave do certificado A1 não pôde ser lida para falar com a Sefin Nacional.");
        return false;
    }
    QList<QSslCertificate> cadeia{titular.first()};
    cadeia += QSslCertificate::fromData(QByteArray::fromStdString(c.cadeiaPem), QSsl::Pem);

    *tls = QSslConfiguration::defaultConfiguration();
    // setLocalCertificate refaz a cadeia: a cadeia vem depois
    tls->setLocalCertificate(titular.first());
    tls->setLocalCertificateChain(cadeia);
    tls->setPrivateKey(chave);
    tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls->setSslOption(QSsl::SslOptionDisableSessionSharing, true);
    tls->setSslOption(QSsl::SslOptionDisableSessionPersistence, true);
    return true;
}

QString semResposta(const QString &motivo) { return QStringLiteral("Sem resposta da Sefin Nacional (") + motivo + QStringLiteral(")."); }

struct Andamento
{
    QList<QSslError> errosSsl; // o que este lado achou do certificado do servidor
    bool cifrou = false;       // o aperto de mão fechou deste lado
    bool grandeDemais = false;
    bool abortado = false;     // o guarda morreu
};

// A falha pede a conexão de prova: o TLS não fechou sem que este lado recusasse o servidor, ou fechou e a conexão
// caiu sem resposta (no TLS 1.3 a recusa do certificado do cliente chega depois do aperto de mão visto daqui, e o
// Qt só diz "Connection closed")
bool pedeProva(QNetworkReply::NetworkError erro, const Andamento &a)
{
    if (!a.errosSsl.isEmpty() || a.grandeDemais || a.abortado)
        return false;
    if (erro == QNetworkReply::SslHandshakeFailedError)
        return true;
    return a.cifrou && (erro == QNetworkReply::RemoteHostClosedError || erro == QNetworkReply::UnknownNetworkError);
}

Retorno lerResposta(QNetworkReply *resposta, const Andamento &a)
{
    Retorno r;
    const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError erro = resposta->error();
    const QString erroQt = resposta->errorString();
    if (a.grandeDemais) {
        r.falha = semResposta(QStringLiteral("a resposta passou do tamanho aceito"));
        return r;
    }
    // O cabeçalho chegou e a conexão caiu no meio do corpo: não há resposta que valha (a nota não se lê pela
    // metade), e o passo seguinte consulta antes de mandar de novo. A queda da conexão tem o seu texto abaixo;
    // aqui só o corpo mais curto que o tamanho declarado sem erro nenhum da conexão
    if (codigo.isValid() && codigo.toInt() > 0 && !OndrelHttp::erroDeTransporte(resposta)) {
        QByteArray corpo;
        QString motivo;
        if (!OndrelHttp::inteira(resposta, &corpo, &motivo)) {
            r.falha = semResposta(motivo);
            return r;
        }
        r.status = codigo.toInt();
        r.corpo = corpo;
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
        if (doc.isObject())
            r.json = doc.object();
        if (r.status == 401 || r.status == 403)
            r.certificadoRecusado = true;
        return r;
    }
    if (a.abortado) {
        r.falha = semResposta(QStringLiteral("o pedido foi cancelado"));
        return r;
    }
    if (!a.errosSsl.isEmpty()) {
        QStringList motivos;
        for (const QSslError &e : a.errosSsl)
            if (!motivos.contains(e.errorString()))
                motivos.append(e.errorString());
        r.falha = semResposta(QStringLiteral("o servidor não provou ser a Sefin Nacional; o certificado dele não vale: ")
                              + motivos.join(QStringLiteral("; ")));
        return r;
    }
    switch (erro) {
    case QNetworkReply::SslHandshakeFailedError:
        r.falha = semResposta(QStringLiteral("a conexão segura não foi estabelecida: ") + erroQt);
        break;
    case QNetworkReply::ConnectionRefusedError:
        r.falha = semResposta(QStringLiteral("a conexão foi recusada"));
        break;
    case QNetworkReply::RemoteHostClosedError:
        r.falha = semResposta(QStringLiteral("a conexão foi fechada antes da resposta"));
        break;
    case QNetworkReply::HostNotFoundError:
        r.falha = semResposta(QStringLiteral("o endereço não foi encontrado; confira a internet"));
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        r.falha = semResposta(QStringLiteral("o tempo de espera de %1 s acabou").arg(kTempoLimiteMs / 1000));
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        r.falha = semResposta(QStringLiteral("a rede deste computador caiu"));
        break;
    default:
        r.falha = semResposta(QStringLiteral("falha na rede: ") + erroQt);
        break;
    }
    return r;
}

bool alertaDeCertificado(QSsl::AlertType tipo)
{
    switch (tipo) {
    case QSsl::AlertType::HandshakeFailure:
    case QSsl::AlertType::NoCertificate:
    case QSsl::AlertType::BadCertificate:
    case QSsl::AlertType::UnsupportedCertificate:
    case QSsl::AlertType::CertificateRevoked:
    case QSsl::AlertType::CertificateExpired:
    case QSsl::AlertType::CertificateUnknown:
    case QSsl::AlertType::UnknownCa:
    case QSsl::AlertType::AccessDenied:
    case QSsl::AlertType::CertificateRequired:
        return true;
    default:
        return false;
    }
}

// A conexão de prova: o mesmo TLS numa conexão só, que ouve os alertas do servidor. `fim(true)` quando o
// servidor recusou o certificado; qualquer outra coisa (resposta HTTP, queda, tempo) é `fim(false)`.
void provarCertificado(const QSslConfiguration &tls, const QUrl &url, std::function<void(bool recusado)> fim)
{
    auto *s = new QSslSocket;
    s->setSslConfiguration(tls);
    auto feito = std::make_shared<bool>(false);
    auto recusado = std::make_shared<bool>(false);
    // Termina fora dos sinais do soquete: o alerta chega de dentro da leitura do OpenSSL
    auto terminar = [s, feito, recusado, fim = std::move(fim)]() {
        if (*feito)
            return;
        *feito = true;
        QTimer::singleShot(0, s, [s, recusado, fim]() {
            s->abort();
            s->deleteLater();
            fim(*recusado);
        });
    };
    QObject::connect(s, &QSslSocket::alertReceived, s, [terminar, recusado](QSsl::AlertLevel nivel, QSsl::AlertType tipo, const QString &) {
        if (nivel != QSsl::AlertLevel::Fatal)
            return;
        *recusado = alertaDeCertificado(tipo);
        terminar();
    });
    QObject::connect(s, &QSslSocket::encrypted, s, [s, url]() {
        const QByteArray caminho = url.path(QUrl::FullyEncoded).toLatin1();
        s->write("HEAD " + (caminho.isEmpty() ? QByteArray("/") : caminho) + " HTTP/1.1\r\nHost: "
                 + url.host(QUrl::FullyEncoded).toLatin1() + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(s, &QSslSocket::readyRead, s, terminar); // respondeu: o certificado passou
    QObject::connect(s, &QSslSocket::sslErrors, s, terminar);
    // O alerta chega antes do erro da mesma leitura
    QObject::connect(s, &QSslSocket::errorOccurred, s, terminar);
    QTimer::singleShot(15000, s, terminar);
    s->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

// A vez de cada titular: o gerenciador guarda as conexões abertas com o certificado com que foram abertas, e um
// pedido de outro titular iria pela conexão do anterior. Um titular novo espera os pedidos em andamento acabarem
// e começa com as conexões esquecidas.
struct Vez
{
    QByteArray titular;
    int emAndamento = 0;
    QList<QPair<QByteArray, std::function<void()>>> esperando;
};

Vez &vez()
{
    static Vez v;
    return v;
}

void naVez(const QByteArray &titular, std::function<void()> comecar)
{
    Vez &v = vez();
    if (v.emAndamento > 0 && titular != v.titular) {
        v.esperando.append({titular, std::move(comecar)});
        return;
    }
    if (titular != v.titular) {
        rede()->clearConnectionCache();
        v.titular = titular;
    }
    ++v.emAndamento;
    comecar();
}

void acabouAVez()
{
    Vez &v = vez();
    if (v.emAndamento > 0)
        --v.emAndamento;
    if (v.emAndamento > 0 || v.esperando.isEmpty())
        return;
    const auto fila = std::move(v.esperando);
    v.esperando.clear();
    for (const auto &[titular, comecar] : fila)
        naVez(titular, comecar);
}

QString textoDoErro(const QJsonValue &v)
{
    if (v.isString())
        return limpo(v.toString());
    if (!v.isObject())
        return QString();
    const QJsonObject o = v.toObject();
    auto texto = [&o](const QString &nome) {
        const QJsonValue x = campo(o, nome);
        return limpo(x.isDouble() ? QString::number(x.toDouble(), 'g', 15) : x.toString());
    };
    const QString codigo = texto(QStringLiteral("codigo"));
    const QString descricao = texto(QStringLiteral("descricao"));
    const QString complemento = texto(QStringLiteral("complemento"));
    QString t = codigo;
    if (!descricao.isEmpty())
        t += (t.isEmpty() ? QString() : QStringLiteral(": ")) + descricao;
    if (!complemento.isEmpty())
        t += (t.isEmpty() ? complemento : QStringLiteral(" (") + complemento + QLatin1Char(')'));
    return t;
}

// Uma lista de itens ou um item só
QStringList textos(const QJsonValue &v)
{
    constexpr int kMaximo = 30;
    QStringList r;
    const QJsonArray lista = v.isArray() ? v.toArray() : QJsonArray{v};
    for (const QJsonValue &item : lista) {
        const QString t = textoDoErro(item);
        if (!t.isEmpty())
            r.append(t);
        if (r.size() == kMaximo)
            break;
    }
    return r;
}

} // namespace

QString semCertificado() { return QStringLiteral("O certificado não está carregado."); }

QString textoCertificadoRecusado()
{
    const QString dono = programa().donoDoCertificado.trimmed();
    return QStringLiteral("A Sefin Nacional recusou o certificado. Use o certificado A1 ")
           + (dono.isEmpty() ? QStringLiteral("de quem emite a nota.") : dono);
}

QString limpo(const QString &texto, int maximo)
{
    QString t;
    t.reserve(texto.size());
    for (const QChar c : texto) {
        const QChar::Category cat = c.category();
        t.append(cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line
                         || cat == QChar::Separator_Paragraph
                     ? QLatin1Char(' ')
                     : c);
    }
    t = t.simplified();
    if (t.size() > maximo)
        t = t.left(maximo - 3).trimmed() + QStringLiteral("...");
    return t;
}

QString textoDaResposta(const Retorno &r)
{
    if (r.status == 0)
        return r.falha;
    QString t = QStringLiteral("A Sefin Nacional respondeu HTTP %1").arg(r.status);
    if (erros(r.json).isEmpty()) {
        const QString trecho = limpo(QString::fromUtf8(r.corpo), 300);
        if (!trecho.isEmpty())
            return t + QStringLiteral(": ") + trecho;
    }
    return t + QLatin1Char('.');
}

QJsonValue campo(const QJsonObject &o, const QString &nome)
{
    const auto exato = o.constFind(nome);
    if (exato != o.constEnd())
        return *exato;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return *it;
    return QJsonValue(QJsonValue::Undefined);
}

QStringList erros(const QJsonObject &o)
{
    for (const QString &nome : {QStringLiteral("erros"), QStringLiteral("erro")}) {
        const QJsonValue v = campo(o, nome);
        if (!v.isUndefined() && !v.isNull())
            return textos(v);
    }
    return {};
}

bool temCodigo(const QJsonObject &o, const QString &codigo)
{
    for (const QString &nome : {QStringLiteral("erros"), QStringLiteral("erro")}) {
        const QJsonValue v = campo(o, nome);
        if (v.isUndefined() || v.isNull())
            continue;
        const QJsonArray lista = v.isArray() ? v.toArray() : QJsonArray{v};
        for (const QJsonValue &item : lista)
            if (campo(item.toObject(), QStringLiteral("codigo")).toString().trimmed().compare(codigo, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return false;
}

QStringList alertas(const QJsonObject &o)
{
    const QJsonValue v = campo(o, QStringLiteral("alertas"));
    return v.isUndefined() || v.isNull() ? QStringList() : textos(v);
}

bool chaveValida(const QString &chave)
{
    if (chave.size() != 50)
        return false;
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString chaveDe(const QJsonObject &o)
{
    const QString chave = campo(o, QStringLiteral("chaveAcesso")).toString();
    return chaveValida(chave) ? chave : QString();
}

bool xmlBemFormado(const QByteArray &xml)
{
    QXmlStreamReader leitor(xml);
    bool raiz = false;
    while (!leitor.atEnd()) {
        const QXmlStreamReader::TokenType t = leitor.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            return false; // a nota não tem DTD nem entidades
        if (t == QXmlStreamReader::StartElement)
            raiz = true;
    }
    return raiz && !leitor.hasError();
}

QString xmlGZipB64De(const QJsonObject &o, const QString &nome)
{
    const QJsonValue v = campo(o, nome);
    if (!v.isString())
        return QString();
    QByteArray xml;
    if (!abrirGZipB64(v.toString(), &xml) || !xmlBemFormado(xml))
        return QString();
    return v.toString();
}

void pedir(const NfseCore::Certificado &certificado, const QByteArray &verbo, const QString &url,
           const QByteArray &corpoJson, QObject *guarda, std::function<void(const Retorno &)> fim)
{
    Retorno falhou;
    if (certificado.chavePem.empty() || certificado.certificadoPem.empty()) {
        falhou.falha = semCertificado();
        fim(falhou);
        return;
    }
    QSslConfiguration tls;
    if (!configuracaoTls(certificado, &tls, &falhou.falha)) {
        fim(falhou);
        return;
    }
    const QUrl endereco(url);
    if (!endereco.isValid() || endereco.scheme() != QLatin1String("https")) {
        falhou.falha = semResposta(QStringLiteral("o endereço configurado não é válido: ") + url);
        fim(falhou);
        return;
    }

    QNetworkRequest pedido(endereco);
    pedido.setSslConfiguration(tls);
    pedido.setTransferTimeout(kTempoLimiteMs);
    OndrelHttp::pedirSemCompressao(pedido);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pedido.setRawHeader("Accept", "application/json");
    if (verbo == "POST")
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray titular =
        QCryptographicHash::hash(QByteArray::fromStdString(certificado.certificadoPem + '\n' + certificado.cadeiaPem),
                                 QCryptographicHash::Sha256);

    QPointer<QObject> vigia(guarda);
    const bool temGuarda = guarda != nullptr;
    naVez(titular, [pedido, verbo, corpoJson, vigia, temGuarda, tls, endereco, fim = std::move(fim)]() mutable {
        if (temGuarda && !vigia) { // morreu enquanto esperava a vez: nada sai
            Retorno r;
            r.falha = semResposta(QStringLiteral("o pedido foi cancelado"));
            acabouAVez();
            fim(r);
            return;
        }
        QNetworkReply *resposta = nullptr;
        if (verbo == "POST")
            resposta = rede()->post(pedido, corpoJson);
        else if (verbo == "HEAD")
            resposta = rede()->head(pedido);
        else
            resposta = rede()->get(pedido);

        auto andamento = std::make_shared<Andamento>();
        QObject::connect(resposta, &QNetworkReply::encrypted, resposta, [andamento]() { andamento->cifrou = true; });
        QObject::connect(resposta, &QNetworkReply::sslErrors, resposta,
                         [andamento](const QList<QSslError> &e) { andamento->errosSsl += e; });
        QObject::connect(resposta, &QNetworkReply::downloadProgress, resposta, [resposta, andamento](qint64 recebido, qint64) {
            if (recebido > kMaiorResposta && !andamento->grandeDemais) {
                andamento->grandeDemais = true;
                resposta->abort();
            }
        });
        if (temGuarda)
            QObject::connect(vigia.data(), &QObject::destroyed, resposta, [resposta, andamento]() {
                andamento->abortado = true;
                resposta->abort();
            });
        QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, andamento, tls, endereco, fim]() {
            Retorno r = lerResposta(resposta, *andamento);
            // A prova do certificado só quando nem o cabeçalho veio (o servidor que recusa o certificado fecha
            // a conexão logo depois do TLS); a resposta que caiu no meio do corpo não é recusa de ninguém
            const bool provar = r.status == 0 && !resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                                && pedeProva(resposta->error(), *andamento);
            resposta->deleteLater();
            acabouAVez();
            if (!provar) {
                fim(r);
                return;
            }
            provarCertificado(tls, endereco, [r, fim](bool recusado) mutable {
                if (recusado) {
                    r.certificadoRecusado = true;
                    r.falha = textoCertificadoRecusado();
                }
                fim(r);
            });
        });
    });
}

} // namespace OndrelNfse::Sefin
