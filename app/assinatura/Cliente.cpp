/*
 * Speaks GraphQL over HTTP to the Autentique service, to check a key or to send a stored PDF for
 * signature. Requests share one builder for address, key and timeout, and their replies go through
 * the same size limit, parser and error text. A send leaves a row in assinaturas only after the
 * service has returned an id, so the steps run in order: permission, PDF, upload, local record.
 * Results reach the caller through a callback run from the event loop, with the client as context
 * object.
 */
#include "assinatura/Assinatura.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "comuns/Fmt.h"
#include "comum/http/OndrelHttp.h"
#include "comum/json/OndrelJson.h"
#include "usuarios/Usuarios.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <optional>

namespace Assinatura {

namespace {

const QString kCaminho = QStringLiteral("/v2/graphql");
constexpr int kPrazoMs = 60000;

} // namespace

// Invalid JSON, or JSON whose top level is not an object, also ends as an empty object. Callers
// therefore only test for the field they expect and leave the explanation to textoDoErro.
QJsonObject Cliente::objetoDaResposta(QNetworkReply *r)
{
    QByteArray corpo;
    return OndrelHttp::inteira(r, &corpo) ? QJsonDocument::fromJson(corpo).object() : QJsonObject();
}

// Returns the pointer it was given, so a post call can be wrapped in place. The tracking has to
// start here, before the reply finishes, because the finished handlers later ask
// OndrelHttp::inteira about this same reply.
QNetworkReply *Cliente::acompanhada(QNetworkReply *r, qint64 limite)
{
    OndrelHttp::acompanhar(r, limite);
    return r;
}

namespace {

} // namespace

Cliente::Cliente(QObject *pai)
    : QObject(pai)
    , m_rede(new QNetworkAccessManager(this))
{
}

Cliente::~Cliente()
{
    // Os pedidos em andamento caem junto, sem chamar nenhuma conclusão: o gerenciador, ao ser
    // destruído, encerra cada resposta, e o aviso dela não pode chegar a um cliente pela metade
    for (QNetworkReply *r : m_rede->findChildren<QNetworkReply *>())
        r->disconnect(this);
    // The manager is a child of this object and would be deleted by the QObject destructor anyway.
    // Deleting it here ends the replies while the client's own members still exist, and a deleted
    // child leaves its parent's list, so it is not deleted twice.
    delete m_rede;
}

// Sets no Content-Type, because the callers differ: conferirChave sends plain JSON, while enviar
// needs the multipart type with its boundary, which Qt fills in from the QHttpMultiPart.
QNetworkRequest Cliente::requisicaoGraphQL(const QString &token)
{
    // enderecoDoServico strips trailing slashes, so joining it with the path gives exactly one
    // slash.
    QNetworkRequest req(QUrl(enderecoDoServico() + kCaminho));
    req.setRawHeader("Authorization", QByteArrayLiteral("Bearer ") + token.toUtf8());
    // Qt counts this limit as time without any bytes moving, so a large PDF that keeps uploading
    // slowly is not cut off at 60 seconds.
    req.setTransferTimeout(kPrazoMs);
    OndrelHttp::pedirSemCompressao(req);
    return req;
}

QByteArray Cliente::corpoGraphQL(const QString &consulta, const QJsonObject &variaveis)
{
    QJsonObject corpo{{QStringLiteral("query"), consulta}};
    if (!variaveis.isEmpty())
        corpo.insert(QStringLiteral("variables"), variaveis);
    return QJsonDocument(corpo).toJson(QJsonDocument::Compact);
}

QString Cliente::telefoneInternacional(const QString &celular)
{
    QString digitos;
    // isDigit also accepts decimal digits of other scripts; digitValue brings them to 0-9, so the
    // result holds ASCII digits only.
    for (const QChar c : celular)
        if (c.isDigit())
            digitos += QString::number(c.digitValue());
    if (digitos.isEmpty())
        return QString();
    // Up to 11 digits is read as a Brazilian number with area code but no country code: "(11)
    // 90000-0000" has 11 and becomes "+5511900000000". With 12 or more, the country code is taken
    // as present and nothing is added.
    if (digitos.size() <= 11)
        digitos.prepend(QStringLiteral("55"));
    return QLatin1Char('+') + digitos;
}

// The order of the tests decides the text: a refused key first, then whatever the service said,
// and the network error only when there was no HTTP status.
QString Cliente::textoDoErro(int status, const QJsonObject &objeto, const QString &erroDeRede)
{
    QStringList mensagens;
    // Entries without a text message, or with a blank one, are skipped, so an empty list means the
    // service gave no usable explanation.
    for (const QJsonValue &e : objeto.value(QStringLiteral("errors")).toArray()) {
        const QJsonValue m = e.toObject().value(QStringLiteral("message"));
        if (m.isString() && !m.toString().trimmed().isEmpty())
            mensagens.append(m.toString().trimmed());
    }
    const QString lista = mensagens.join(QStringLiteral("; "));
    const QString chaveRecusada =
        QStringLiteral("A Autentique não aceitou a chave (token). Confira em Documentos → Assinatura digital.");
    if (status == 401)
        return chaveRecusada;
    // A GraphQL service can report a refused key inside the body with a status other than 401, so
    // the messages are searched too, whatever the status.
    if (lista.contains(QLatin1String("unauthenticated"), Qt::CaseInsensitive)
        || lista.contains(QLatin1String("token"), Qt::CaseInsensitive))
        return chaveRecusada;
    // Status 200 with the messages "a" and "b" gives "A Autentique respondeu: a; b"; status 500
    // without messages gives the text with code 500.
    if (status != 0)
        return lista.isEmpty() ? QStringLiteral("A Autentique respondeu com o código %1.").arg(status)
                               : QStringLiteral("A Autentique respondeu: ") + lista;
    return QStringLiteral("Sem resposta da Autentique: ") + erroDeRede + QStringLiteral(". Confira a internet e tente de novo.");
}

QString Cliente::textoDoErro(QNetworkReply *resposta, const QJsonObject &objeto)
{
    if (!resposta)
        return textoDoErro(0, objeto, QString());
    // A resposta que caiu no meio, a comprimida cortada e a que passou do limite são sem resposta, não um
    // "código 200": o motivo é o da leitura do corpo
    QString motivo;
    if (!OndrelHttp::inteira(resposta, nullptr, &motivo))
        return textoDoErro(0, objeto, motivo);
    // Without an HTTP status the attribute is an invalid QVariant and toInt gives 0, which selects
    // the "Sem resposta" text with errorString as the reason.
    return textoDoErro(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), objeto, resposta->errorString());
}

QString Cliente::nomeNoCabecalho(const QString &nomeArquivo)
{
    QString nome;
    nome.reserve(nomeArquivo.size());
    for (const QChar c : nomeArquivo) {
        // Carriage return and line feed are control characters, so the name cannot end the header
        // line. The Unicode line and paragraph separators belong to other categories and have to
        // be named separately.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        // A double quote would close the quoted filename early; a"b.pdf goes out as a'b.pdf.
        nome += c == QLatin1Char('"') ? QLatin1Char('\'') : c;
    }
    return nome;
}

// The key is a parameter so that one typed but not yet saved can be tried.
void Cliente::conferirChave(const QString &token, Conclusao fim)
{
    QNetworkRequest req = requisicaoGraphQL(token);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *r = acompanhada(m_rede->post(req, corpoGraphQL(QStringLiteral("query { me { name email } }"))));
    connect(r, &QNetworkReply::finished, this, [r, fim] {
        // deleteLater only takes effect back in the event loop, so the reply can still be read by
        // objetoDaResposta and textoDoErro below.
        r->deleteLater();
        const QJsonObject obj = objetoDaResposta(r);
        const QJsonObject me = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("me")).toObject();
        // Success is decided by the account data, not by the HTTP status, since a GraphQL error
        // may arrive with status 200.
        if (!me.isEmpty())
            fim(true, QStringLiteral("Conta: ") + me.value(QStringLiteral("name")).toString() + QStringLiteral(" (")
                          + me.value(QStringLiteral("email")).toString() + QStringLiteral(")"));
        else
            fim(false, textoDoErro(r, obj));
    });
}

void Cliente::enviar(qint64 idDocumento, const QList<Signatario> &lista, const QString &mensagem, Conclusao fim)
{
    // O pedido de assinatura é de um documento guardado: pede o nível de alterar em Documentos
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("documentos"), 2, &recusa)) {
        // The zero timer delivers the refusal after enviar has returned, so callers see the same
        // order as with a network reply. With this as context, it is dropped if the client is
        // destroyed first.
        QTimer::singleShot(0, this, [fim, recusa] { fim(false, recusa); });
        return;
    }
    QString nomeArquivo;
    QByteArray pdf;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT nome_arquivo, conteudo FROM documentos_emitidos WHERE id = ?"));
        q.addBindValue(idDocumento);
        if (q.exec() && q.next()) {
            nomeArquivo = q.value(0).toString();
            pdf = q.value(1).toByteArray();
        }
    }
    // One test covers a failed query, an unknown id and a row whose content is null or empty.
    if (pdf.isEmpty()) {
        QTimer::singleShot(0, this, [fim] {
            fim(false, QStringLiteral("O PDF deste documento não está guardado aqui (talvez ainda venha pela rede)."));
        });
        return;
    }
    // Read once and captured below, so the mutation, the stored row and the final message agree
    // even if the setting changes during the upload.
    const bool teste = modoTeste();

    // Two lists are filled in step: signatarios goes to the service, registro is stored locally
    // with the role and the contact actually used.
    QJsonArray signatarios;
    QJsonArray registro;
    for (const Signatario &s : lista) {
        if (!s.assina)
            continue;
        if (s.porWhatsApp) {
            const QString fone = telefoneInternacional(s.celular);
            signatarios.append(QJsonObject{{QStringLiteral("name"), s.nome},
                                           {QStringLiteral("phone"), fone},
                                           {QStringLiteral("delivery_method"), QStringLiteral("DELIVERY_METHOD_WHATSAPP")},
                                           {QStringLiteral("action"), QStringLiteral("SIGN")}});
            registro.append(QJsonObject{{QStringLiteral("papel"), s.papel},
                                        {QStringLiteral("nome"), s.nome},
                                        {QStringLiteral("por"), QStringLiteral("whatsapp")},
                                        {QStringLiteral("contato"), fone}});
        } else {
            signatarios.append(QJsonObject{{QStringLiteral("email"), s.email}, {QStringLiteral("action"), QStringLiteral("SIGN")}});
            registro.append(QJsonObject{{QStringLiteral("papel"), s.papel},
                                        {QStringLiteral("nome"), s.nome},
                                        {QStringLiteral("por"), QStringLiteral("email")},
                                        {QStringLiteral("contato"), s.email}});
        }
    }

    QString nome = nomeArquivo;
    if (nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        nome.chop(4);
    // The 200 character cut applies only to the name sent to the service; the local row keeps the
    // whole name without ".pdf".
    QJsonObject documento{{QStringLiteral("name"), nome.left(200)},
                          {QStringLiteral("reminder"), QStringLiteral("WEEKLY")},
                          {QStringLiteral("refusable"), true}};
    const QString msg = mensagem.trimmed();
    if (!msg.isEmpty())
        documento.insert(QStringLiteral("message"), msg.left(500));
    // The file variable is sent as null on purpose: in a GraphQL multipart request, the "map" part
    // below says that the part called "file" takes the place of variables.file.
    const QJsonObject variaveis{{QStringLiteral("document"), documento},
                                {QStringLiteral("signers"), signatarios},
                                {QStringLiteral("file"), QJsonValue::Null}};
    // The placeholder becomes "sandbox: true, " in test mode and nothing otherwise, so a real send
    // does not mention the argument at all.
    const QString mutacao =
        QStringLiteral("mutation CriarDocumento($document: DocumentInput!, $signers: [SignerInput!]!, $file: Upload!) "
                       "{ createDocument(%1document: $document, signers: $signers, file: $file) "
                       "{ id name signatures { public_id name email } } }")
            .arg(teste ? QStringLiteral("sandbox: true, ") : QString());

    auto *corpo = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart operacoes;
    operacoes.setRawHeader("Content-Disposition", QByteArrayLiteral("form-data; name=\"operations\""));
    operacoes.setBody(corpoGraphQL(mutacao, variaveis));
    QHttpPart mapa;
    mapa.setRawHeader("Content-Disposition", QByteArrayLiteral("form-data; name=\"map\""));
    mapa.setBody(QByteArrayLiteral("{\"file\": [\"variables.file\"]}"));
    QHttpPart arquivo;
    arquivo.setRawHeader("Content-Type", QByteArrayLiteral("application/pdf"));
    arquivo.setRawHeader("Content-Disposition", QByteArrayLiteral("form-data; name=\"file\"; filename=\"")
                                                    + nomeNoCabecalho(nomeArquivo).toUtf8() + QByteArrayLiteral("\""));
    arquivo.setBody(pdf);
    // The GraphQL multipart convention expects operations, then map, then the files, so the order
    // of these appends matters.
    corpo->append(operacoes);
    corpo->append(mapa);
    corpo->append(arquivo);

    QNetworkReply *r = acompanhada(m_rede->post(requisicaoGraphQL(token()), corpo));
    // The multipart body must live until the upload ends. As a child of the reply, it is released
    // together with it.
    corpo->setParent(r);
    // Counts only those who sign: three people in the list, one with assina false, store a total
    // of 2.
    const int enviados = int(signatarios.size());
    const QByteArray registroJson = QJsonDocument(registro).toJson(QJsonDocument::Compact);
    connect(r, &QNetworkReply::finished, this, [r, fim, idDocumento, nome, enviados, registroJson, teste] {
        r->deleteLater();
        const QJsonObject obj = objetoDaResposta(r);
        const QJsonValue idServico = obj.value(QStringLiteral("data"))
                                         .toObject()
                                         .value(QStringLiteral("createDocument"))
                                         .toObject()
                                         .value(QStringLiteral("id"));
        // O número que não é um inteiro de 64 bits não é id nenhum (nunca vira outro)
        const std::optional<qint64> numero = OndrelJson::inteiro(idServico);
        // The id is accepted as text or as a JSON number. A number that does not fit gives an
        // empty string and so takes the failure path below.
        const QString id = idServico.isDouble() ? (numero ? QString::number(*numero) : QString()) : idServico.toString();
        if (id.trimmed().isEmpty()) {
            fim(false, textoDoErro(r, obj));
            return;
        }
        QString erro;
        // The local id is only requested once the service has accepted the document, so a refused
        // send uses none. Both this call and the insert report through erro.
        const qint64 novo = DbLocal::novoId(QStringLiteral("assinaturas"), &erro);
        bool ok = novo > 0;
        if (ok) {
            QSqlQuery q;
            q.prepare(QStringLiteral("INSERT INTO assinaturas (id, id_documento, autentique_id, nome, signatarios, total, "
                                     "assinados, situacao, teste, enviado_em) VALUES (?, ?, ?, ?, ?, ?, 0, 'aguardando', ?, ?)"));
            q.addBindValue(novo);
            q.addBindValue(idDocumento);
            q.addBindValue(id);
            q.addBindValue(nome);
            q.addBindValue(QString::fromUtf8(registroJson));
            q.addBindValue(enviados);
            q.addBindValue(teste ? 1 : 0);
            q.addBindValue(agoraTexto());
            ok = q.exec();
            if (!ok)
                erro = ErroDoBanco::texto(q.lastError());
        }
        // The service already holds the document at this point, so the message says so instead of
        // reporting a plain failure to send.
        if (!ok) {
            fim(false, QStringLiteral("O documento foi para a Autentique, mas não deu para anotar aqui: ") + erro);
            return;
        }
        fim(true, QStringLiteral("✅ Enviado para assinar (%1).%2")
                      .arg(Fmt::contagem(enviados, QStringLiteral("pessoa"), QStringLiteral("pessoas")))
                      .arg(teste ? QStringLiteral(" MODO DE TESTE: não vale e é apagado em poucos dias.") : QString()));
    });
}

} // namespace Assinatura
