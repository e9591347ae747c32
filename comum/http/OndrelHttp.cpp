#include "comum/http/OndrelHttp.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace OndrelHttp {

namespace {

// Os erros que o Qt tira do próprio status HTTP (o servidor respondeu, e o corpo é a resposta dele);
// os outros são da conexão: o que chegou até ali é só um pedaço
bool erroDoStatus(QNetworkReply::NetworkError erro)
{
    const int e = int(erro);
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
           || erro == QNetworkReply::ProtocolInvalidOperationError
           || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

} // namespace

bool erroDeTransporte(QNetworkReply *resposta)
{
    if (!resposta)
        return true;
    const QNetworkReply::NetworkError erro = resposta->error();
    const bool temStatus = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    return erro != QNetworkReply::NoError && !(temStatus && erroDoStatus(erro));
}

QString textoDeIncompleta(qint64 chegou, qint64 declarado)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("a resposta chegou incompleta (%1 de %2 bytes)").arg(br.toString(chegou), br.toString(declarado));
}

bool inteira(QNetworkReply *resposta, const QByteArray &corpo, QString *motivo)
{
    return inteira(resposta, qint64(corpo.size()), motivo);
}

bool inteira(QNetworkReply *resposta, qint64 recebidos, QString *motivo)
{
    if (!resposta) {
        if (motivo)
            *motivo = QStringLiteral("sem resposta");
        return false;
    }
    if (erroDeTransporte(resposta)) {
        if (motivo)
            *motivo = resposta->errorString();
        return false;
    }
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // O tamanho declarado só vale para o corpo como veio (descomprimido, o Qt entrega outro tamanho), e
    // 204 e 304 não trazem corpo nenhum
    if (status == 204 || status == 304)
        return true;
    const QByteArray declarado = resposta->rawHeader("Content-Length");
    if (!declarado.isEmpty() && resposta->rawHeader("Content-Encoding").isEmpty()
        && resposta->operation() != QNetworkAccessManager::HeadOperation) {
        bool ok = false;
        const qint64 tamanho = declarado.trimmed().toLongLong(&ok);
        if (ok && tamanho >= 0 && tamanho != recebidos) {
            if (motivo)
                *motivo = textoDeIncompleta(recebidos, tamanho);
            return false;
        }
    }
    return true;
}

} // namespace OndrelHttp
