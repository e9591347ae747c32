#include "api/ApiHttp.h"

#include "comum/cofre/TokenNoCofre.h"
#include "comum/http/OndrelHttp.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace ApiHttp {

namespace {

// Endereço de fábrica da API; os testes e as instalações de homologação usam TARVELO_API.
const char *const kEnderecoDeFabrica = "https://api.ondreltec.com.br";

QJsonObject comoObjeto(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void semAutorizacao(const RespostaBruta &fim)
{
    if (fim)
        fim(401, QByteArray(), QJsonObject{{QStringLiteral("erro"), QStringLiteral("roraz_ivarodo")}}, QString());
}

struct Envio
{
    QByteArray verbo;
    QString caminho;
    QByteArray corpo;
    Cabecalhos cabecalhos;
    int tempoLimiteMs = kTempoLimiteMs;
    bool comToken = true;
};

void enviar(QNetworkAccessManager *rede, const Envio &e, RespostaBruta fim)
{
    if (!rede) {
        if (e.comToken)
            semAutorizacao(fim);
        else if (fim)
            fim(0, QByteArray(), QJsonObject(), QStringLiteral("cancelado"));
        return;
    }
    QPointer<QNetworkAccessManager> guarda(rede);
    QByteArray token;
    if (e.comToken) {
        // A primeira leitura pode esperar o cofre num laço local: o gerenciador pode sumir nesse meio.
        token = tokenApi().toUtf8();
        if (token.isEmpty()) {
            semAutorizacao(fim);
            return;
        }
    }
    if (!guarda) {
        if (fim)
            fim(0, QByteArray(), QJsonObject(), QStringLiteral("cancelado"));
        return;
    }

    QNetworkRequest pedido(QUrl(urlBase() + e.caminho));
    pedido.setTransferTimeout(e.tempoLimiteMs);
    // O token não segue um redirecionamento para outro servidor.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[nome, valor] : e.cabecalhos)
        pedido.setRawHeader(nome, valor);
    if (e.comToken)
        pedido.setRawHeader("Authorization", "Bearer " + token);

    QNetworkReply *resposta = nullptr;
    if (e.verbo == "GET")
        resposta = rede->get(pedido);
    else if (e.verbo == "POST")
        resposta = rede->post(pedido, e.corpo);
    else
        resposta = rede->sendCustomRequest(pedido, e.verbo, e.corpo);

    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, fim = std::move(fim)]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QByteArray bytes = resposta->readAll();
        QString erro = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        int status = codigo.isValid() ? codigo.toInt() : 0;
        // A conexão que caiu no meio do corpo não trouxe resposta: o pedaço que chegou não vale como corpo
        QString motivo;
        if (!OndrelHttp::inteira(resposta, bytes, &motivo)) {
            status = 0;
            bytes.clear();
            if (erro.isEmpty())
                erro = motivo;
        }
        resposta->deleteLater();
        if (fim)
            fim(status, bytes, comoObjeto(bytes), erro);
    });
}

RespostaBruta soObjeto(Resposta fim)
{
    return [fim = std::move(fim)](int status, const QByteArray &, const QJsonObject &objeto, const QString &erro) {
        if (fim)
            fim(status, objeto, erro);
    };
}

} // namespace

QString enderecoDeFabrica() { return QString::fromLatin1(kEnderecoDeFabrica); }

QString urlBase()
{
    const QString doAmbiente = qEnvironmentVariable("TARVELO_API");
    return doAmbiente.isEmpty() ? enderecoDeFabrica() : doAmbiente;
}

QString tokenApi() { return TokenNoCofre::ler(); }

bool semCadastroAqui(int status, const QString &erro)
{
    return status == 401 && erro == QLatin1String("roraz_ivarodo") && tokenApi().isEmpty();
}

bool semCadastroAqui(int status, const QJsonObject &resposta)
{
    return semCadastroAqui(status, resposta.value(QStringLiteral("erro")).toString());
}

QString comoCadastrar()
{
    return QStringLiteral("Ponha o token da API, que vem da Ondrel Tec, em Configurações → Sistema "
                          "(\"Conta no servidor do tarvelo\").");
}

QString textoSemCadastro(const QString &consequencia)
{
    return QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): ") + consequencia
           + QStringLiteral(". ") + comoCadastrar();
}

void requisitar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                const QJsonObject *corpo, Resposta fim)
{
    Envio e;
    e.verbo = verbo;
    e.caminho = caminho;
    if (corpo && verbo != "GET") {
        e.corpo = QJsonDocument(*corpo).toJson(QJsonDocument::Compact);
        e.cabecalhos.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    }
    enviar(rede, e, soObjeto(std::move(fim)));
}

void requisitarBytes(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                     const QByteArray &corpo, const QByteArray &tipoConteudo, Resposta fim)
{
    Envio e;
    e.verbo = verbo;
    e.caminho = caminho;
    if (verbo != "GET") {
        e.corpo = corpo;
        if (!tipoConteudo.isEmpty())
            e.cabecalhos.append({QByteArrayLiteral("Content-Type"), tipoConteudo});
    }
    enviar(rede, e, soObjeto(std::move(fim)));
}

void requisitarBruto(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                     const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim, int tempoLimiteMs)
{
    Envio e;
    e.verbo = verbo;
    e.caminho = caminho;
    e.corpo = verbo == "GET" ? QByteArray() : corpo;
    e.cabecalhos = cabecalhos;
    e.tempoLimiteMs = tempoLimiteMs;
    enviar(rede, e, std::move(fim));
}

void requisitarSemToken(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                        const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim)
{
    Envio e;
    e.verbo = verbo;
    e.caminho = caminho;
    e.corpo = verbo == "GET" ? QByteArray() : corpo;
    e.cabecalhos = cabecalhos;
    e.comToken = false;
    enviar(rede, e, std::move(fim));
}

} // namespace ApiHttp

void ApiHttp::postar(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
                     std::function<void(int status, const QJsonObject &resposta)> fim)
{
    requisitar(rede, QByteArrayLiteral("POST"), caminho, &corpo,
               [fim = std::move(fim)](int status, const QJsonObject &resposta, const QString &) { fim(status, resposta); });
}
