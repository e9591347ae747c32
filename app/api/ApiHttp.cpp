/*
 * Sends HTTP requests to the API and hands back status, body, JSON object and error text through a
 * callback. The public functions fill an Envio and pass it to enviar, which checks the manager and
 * the token, opens the destination file if there is one, builds the request and judges the reply
 * when it finishes. A refusal before sending calls the callback synchronously, so callers must be
 * ready for it to run before their call returns. The state kept between requests here is the table
 * of size limits, which trocarLimite can change.
 */
#include "api/ApiHttp.h"

#include "comum/cofre/TokenNoCofre.h"
#include "comum/http/OndrelHttp.h"
#include "comuns/Arquivos.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <utility>

namespace ApiHttp {

namespace {

// Endereço de fábrica da API; os testes e as instalações de homologação usam TARVELO_API.
const char *const kEnderecoDeFabrica = "https://api.ondreltec.com.br";

// The 64-bit type matters: 8192 * kMiB is 8,589,934,592, which does not fit in a 32-bit int.
constexpr qint64 kMiB = 1024 * 1024;

// Returns a reference into the table, so limite reads and trocarLimite writes the same slot.
qint64 &limiteGuardado(Tamanho tamanho)
{
    // Indexed by the numeric value of Tamanho, so the entries must stay in the order of the enum.
    // A new enum value needs its entry at the same position, or the index reads another limit or
    // runs past the end.
    static qint64 limites[] = {
        16 * kMiB,       // Json: a maior página de lista da API fica longe disto
        40 * kMiB,       // Foto: a foto de um celular, com folga
        64 * kMiB,       // Lote: lotes de uns 4 MiB, e o de uma mudança só maior que isso
        24 * kMiB,       // Arquivo: até 20 MiB antes de selado, e o envelope
        8192 * kMiB,     // FotoDoBanco: o banco inteiro da imobiliária, que vai para o disco
        8192 * kMiB,     // Backup: o mesmo banco, cifrado
    };
    return limites[int(tamanho)];
}

// An empty body, invalid JSON and a JSON array all give the same empty object, so callers can look
// up keys without checking first.
QJsonObject comoObjeto(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Runs fim at once, with no request made. The error code is the one semCadastroAqui compares
// against, so the two strings must change together.
void semAutorizacao(const RespostaBruta &fim)
{
    if (fim)
        fim(401, QByteArray(), QJsonObject{{QStringLiteral("erro"), QStringLiteral("roraz_ivarodo")}}, QString());
}

// Describes one request for enviar. The defaults are those of an ordinary JSON call: with token,
// 60 s limit, Json size and the reply kept in memory.
struct Envio
{
    QByteArray verbo;
    QString caminho;
    QByteArray corpo;
    Cabecalhos cabecalhos;
    int tempoLimiteMs = kTempoLimiteMs;
    bool comToken = true;
    Tamanho tamanho = Tamanho::Json;
    QString arquivo; // não vazio: o corpo de um 200 vai para este arquivo
};

// Takes e by reference but uses it just until it returns; the finished handler captures what it
// needs by value. After the connect, fim has been moved away and must not be used in this
// function.
void enviar(QNetworkAccessManager *rede, const Envio &e, RespostaBruta fim)
{
    // The answer depends on the kind of call: one that needs the token gets the 401 refusal, one
    // without it gets status 0 with "cancelado".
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
    // The token was found but the manager was destroyed during the wait, so rede now dangles and
    // must not be touched. This is reported as a cancellation, not as a missing token.
    if (!guarda) {
        if (fim)
            fim(0, QByteArray(), QJsonObject(), QStringLiteral("cancelado"));
        return;
    }

    // O corpo vai para o arquivo enquanto chega; o que não abre não chega a pedir nada
    std::shared_ptr<Arquivos::AosPedacos> destino;
    // Opened before the request exists, so a path that cannot be written costs no network traffic
    // and comes back as status 0 with the reason.
    if (!e.arquivo.isEmpty()) {
        destino = std::make_shared<Arquivos::AosPedacos>(e.arquivo);
        QString motivo;
        if (!destino->abrir(&motivo)) {
            if (fim)
                fim(0, QByteArray(), QJsonObject(), QStringLiteral("não consegui gravar o que viria do servidor (%1)").arg(motivo));
            return;
        }
    }

    // Base and path are joined as plain text, so caminho must bring its own leading slash when the
    // base ends without one.
    QNetworkRequest pedido(QUrl(urlBase() + e.caminho));
    // Qt counts this as time without any bytes moving, not as total duration, so a large download
    // may run longer than the limit while data keeps arriving.
    pedido.setTransferTimeout(e.tempoLimiteMs);
    OndrelHttp::pedirSemCompressao(pedido);
    // O token não segue um redirecionamento para outro servidor.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[nome, valor] : e.cabecalhos)
        pedido.setRawHeader(nome, valor);
    // Set after the extra headers: setRawHeader replaces a header of the same name, so an
    // Authorization in the caller's list loses to the account token.
    if (e.comToken)
        pedido.setRawHeader("Authorization", "Bearer " + token);

    QNetworkReply *resposta = nullptr;
    if (e.verbo == "GET")
        resposta = rede->get(pedido);
    else if (e.verbo == "POST")
        resposta = rede->post(pedido, e.corpo);
    else
        resposta = rede->sendCustomRequest(pedido, e.verbo, e.corpo);

    // The limit is read now, so a later trocarLimite affects the next requests, not this one.
    // Without a destination file the device is null.
    OndrelHttp::acompanhar(resposta, limite(e.tamanho), destino ? destino->dispositivo() : nullptr);

    // The lambda shares ownership of destino, which keeps the file object alive after enviar
    // returns and until the reply and its connection go away.
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, destino, fim = std::move(fim)]() {
        const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QString erro = resposta->error() == QNetworkReply::NoError ? QString() : resposta->errorString();
        // No status attribute means no HTTP response arrived, which becomes 0. An HTTP error such
        // as 404 keeps its number, and erro then holds Qt's text as well.
        int status = codigo.isValid() ? codigo.toInt() : 0;
        // A conexão que caiu no meio do corpo, o corpo comprimido cortado e o que passou do limite não trouxeram
        // resposta: o pedaço que chegou não vale como corpo
        QByteArray bytes;
        QString motivo;
        // Completeness is tested first, so a truncated download never reaches concluir and cannot
        // take the final file name. A complete reply with another status, say 404, skips concluir
        // too: the status stays 404 and the partial file is discarded below.
        if (!OndrelHttp::inteira(resposta, &bytes, &motivo)) {
            status = 0;
            erro = motivo;
        } else if (destino && status == 200 && !destino->concluir(&motivo)) {
            status = 0;
            erro = QStringLiteral("não consegui gravar o que veio do servidor (%1)").arg(motivo);
        }
        // O que não ficou sai antes da conclusão, não quando a resposta for apagada
        if (destino)
            destino->descartar();
        // The reply is still emitting its signal here, so it is only scheduled for deletion.
        resposta->deleteLater();
        if (fim)
            fim(status, bytes, comoObjeto(bytes), erro);
    });
}

// Shared filling for the calls that take raw headers. A body given with GET is dropped. The token
// stays on and the file stays empty; baixar and requisitarSemToken change those afterwards.
Envio bruto(const QByteArray &verbo, const QString &caminho, const QByteArray &corpo, const Cabecalhos &cabecalhos,
            int tempoLimiteMs, Tamanho tamanho)
{
    Envio e;
    e.verbo = verbo;
    e.caminho = caminho;
    e.corpo = verbo == "GET" ? QByteArray() : corpo;
    e.cabecalhos = cabecalhos;
    e.tempoLimiteMs = tempoLimiteMs;
    e.tamanho = tamanho;
    return e;
}

// Adapts a callback that has no use for the raw bytes to the form enviar expects. An empty fim is
// accepted and simply not called.
RespostaBruta soObjeto(Resposta fim)
{
    return [fim = std::move(fim)](int status, const QByteArray &, const QJsonObject &objeto, const QString &erro) {
        if (fim)
            fim(status, objeto, erro);
    };
}

} // namespace

qint64 limite(Tamanho tamanho) { return limiteGuardado(tamanho); }

QString recusaPorTamanho(const QString &erroRede) { return OndrelHttp::recusaPorTamanho(erroRede); }

// With status 0 the size refusal wins over the generic no-connection sentence. Otherwise the
// server's "erro" text is preferred, and the network error fills in when that field is absent or
// not a string: status 500 with erro "x" gives "O servidor respondeu 500 (x)."
QString motivoDaFalha(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (status == 0) {
        const QString limite = recusaPorTamanho(erroRede);
        return limite.isEmpty() ? QStringLiteral("Sem conexão com o servidor do tarvelo.") : limite;
    }
    const QJsonValue erro = resposta.value(QLatin1String("erro"));
    return QStringLiteral("O servidor respondeu %1 (%2).").arg(status).arg(erro.isString() ? erro.toString() : erroRede);
}

// The returned old value lets a test put the limit back when it ends.
qint64 trocarLimite(Tamanho tamanho, qint64 bytes) { return std::exchange(limiteGuardado(tamanho), bytes); }

QString enderecoDeFabrica() { return QString::fromLatin1(kEnderecoDeFabrica); }

// The environment is read on each call, so a change to the variable applies from the next request.
QString urlBase()
{
    const QString doAmbiente = qEnvironmentVariable("TARVELO_API");
    return doAmbiente.isEmpty() ? enderecoDeFabrica() : doAmbiente;
}

QString tokenApi() { return TokenNoCofre::ler(); }

// A server could answer with the same 401 and code, so the token is read again: only its absence
// marks the refusal as local. If a token was saved since the refusal, this returns false.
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

// consequencia lands in the middle of the text and gets its full stop here, so pass it without
// final punctuation.
QString textoSemCadastro(const QString &consequencia)
{
    return QStringLiteral("A imobiliária não está cadastrada neste computador (falta o token da API): ") + consequencia
           + QStringLiteral(". ") + comoCadastrar();
}

// corpo is serialized before this returns, so the pointer need only be valid during the call. A
// null pointer sends neither body nor Content-Type, while an empty object sends "{}".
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

// An empty tipoConteudo leaves the Content-Type header unset; with GET both the body and its type
// are ignored.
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
                     const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim, int tempoLimiteMs,
                     Tamanho tamanho)
{
    enviar(rede, bruto(verbo, caminho, corpo, cabecalhos, tempoLimiteMs, tamanho), std::move(fim));
}

// The file name set on the Envio is what makes enviar write to disk instead of memory.
void baixar(QNetworkAccessManager *rede, const QString &caminho, const Cabecalhos &cabecalhos, const QString &arquivo,
            RespostaBruta fim, int tempoLimiteMs, Tamanho tamanho)
{
    Envio e = bruto(QByteArrayLiteral("GET"), caminho, QByteArray(), cabecalhos, tempoLimiteMs, tamanho);
    e.arquivo = arquivo;
    enviar(rede, e, std::move(fim));
}

// With comToken off, the token is never read, so this path does not wait for the vault and a null
// manager gives status 0 rather than 401.
void requisitarSemToken(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho,
                        const QByteArray &corpo, const Cabecalhos &cabecalhos, RespostaBruta fim)
{
    Envio e = bruto(verbo, caminho, corpo, cabecalhos, kTempoLimiteMs, Tamanho::Json);
    e.comToken = false;
    enviar(rede, e, std::move(fim));
}

} // namespace ApiHttp

// Passing the address of corpo is fine because requisitar serializes it before returning. fim must
// hold a function: the wrapper calls it without testing.
void ApiHttp::postar(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
                     std::function<void(int status, const QJsonObject &resposta)> fim)
{
    requisitar(rede, QByteArrayLiteral("POST"), caminho, &corpo,
               [fim = std::move(fim)](int status, const QJsonObject &resposta, const QString &) { fim(status, resposta); });
}
