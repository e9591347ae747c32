/*
 * Looks up a postal code over HTTP without blocking and hands the JSON object to a callback.
 * Network errors, timeouts and unusable bodies all arrive at the same finished handler, which
 * turns them into an empty object. The timer and the handler are both tied to the reply, so they
 * go away with it.
 */
#include "comuns/CepLookup.h"
#include "comum/digitos/OndrelDigitos.h"
#include "comum/http/OndrelHttp.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {
constexpr qint64 kLimiteDaResposta = 64 * 1024;
}

QString CepLookup::enderecoDoServico()
{
    // Read on each call, so a changed variable applies to the next lookup. Trailing slashes are
    // cut because the path appended in buscar starts with one.
    const QString doAmbiente = qEnvironmentVariable("TARVELO_CEP").trimmed();
    QString base = doAmbiente.isEmpty() ? QStringLiteral("https://viacep.com.br") : doAmbiente;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void CepLookup::buscar(QNetworkAccessManager *rede, const QString &cep,
                       std::function<void(const QJsonObject &)> concluir, int tempoLimiteMs)
{
    const QString digitos = OndrelDigitos::soDigitos(cep);
    if (digitos.size() != 8 || !rede)
        return;

    QNetworkRequest pedido(QUrl(enderecoDoServico() + QStringLiteral("/ws/%1/json/").arg(digitos)));
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *resposta = rede->get(pedido);
    // Um endereço é uma linha de texto
    OndrelHttp::acompanhar(resposta, kLimiteDaResposta);

    // Um limite de tempo total: um serviço que aceita e não responde não prende a tela.
    auto *relogio = new QTimer(resposta);
    relogio->setSingleShot(true);
    // Aborting makes the reply emit finished with an error, so a timeout reaches the callback
    // through the normal path.
    QObject::connect(relogio, &QTimer::timeout, resposta, [resposta]() { resposta->abort(); });
    relogio->start(tempoLimiteMs);

    // Shared by pointer, so the flag outlives this function and a second finished cannot call
    // concluir again.
    auto chamada = std::make_shared<bool>(false);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, concluir, chamada]() {
        // Deletion waits for the event loop, so the body can still be read below.
        resposta->deleteLater();
        if (*chamada)
            return;
        *chamada = true;
        QJsonObject objeto;
        QByteArray corpo;
        if (resposta->error() == QNetworkReply::NoError && OndrelHttp::inteira(resposta, &corpo)) {
            const QJsonDocument doc = QJsonDocument::fromJson(corpo);
            // The mere presence of the "erro" key counts as not found, whatever its value; a JSON
            // array is refused by isObject.
            if (doc.isObject() && !doc.object().contains(QStringLiteral("erro")))
                objeto = doc.object();
        }
        if (concluir)
            concluir(objeto);
    });
}
