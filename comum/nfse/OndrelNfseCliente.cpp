/*
 * Runs sending, cancelling and certificate testing as chains of asynchronous HTTP requests, each
 * ending in the caller's function. A send keeps its state in one shared Envio that every step's
 * callback captures, so it lives until the last reply is handled. The path is an optional query,
 * then build and POST, then sorting of the reply; a conflict leads to a second query, and a note
 * without XML to one more GET. After each wait the steps test the guard before touching anything.
 * The sorting decides whether the caller may send again: "pendente" means the outcome is unknown,
 * "rejeitada" that this attempt produced no note.
 */
#include "comum/nfse/NfseCore.h"
#include "comum/nfse/OndrelNfse.h"
#include "comum/nfse/OndrelNfseSefin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

// O cliente da API nacional da NFS-e: o envio da DPS (com a consulta antes e depois), o cancelamento e o teste do
// certificado. Cada operação conclui uma vez só; com o guarda destruído antes da resposta, não conclui.
namespace OndrelNfse {

using Sefin::Retorno;

namespace {

// These spellings leave the module in Resposta::situacao and are the ones the header documents, so
// callers may compare against them.
const QString kEmitida = QStringLiteral("emitida");
const QString kPendente = QStringLiteral("pendente");
const QString kRejeitada = QStringLiteral("rejeitada");

// A conclusão de uma operação: uma vez só, e só enquanto o guarda (quando há) vive
template<typename... Args>
class Conclusao
{
public:
    Conclusao(std::function<void(Args...)> f, QObject *guarda)
        : m_f(std::move(f))
        , m_guarda(guarda)
        , m_temGuarda(guarda != nullptr)
    {
    }
    // True while the result can still be delivered. Steps ask this before starting more work,
    // since operator() would only drop the result at the end.
    bool viva() const { return !m_feita && (!m_temGuarda || m_guarda); }
    QObject *guarda() const { return m_guarda.data(); }
    void operator()(Args... a)
    {
        if (m_feita)
            return;
        // Closed before the call, so a callback that leads back here finds the operation already
        // finished and cannot run twice.
        m_feita = true;
        // The function moves to a local, so whatever it captured is released when this call ends,
        // not when the last holder of the object goes away. A moved-from std::function has no
        // defined content, hence the explicit null.
        auto f = std::move(m_f);
        m_f = nullptr;
        if ((!m_temGuarda || m_guarda) && f)
            f(a...);
    }
    // Closes without calling. It also frees the captures of the function, which could otherwise
    // live on with the shared state.
    void descartar()
    {
        m_feita = true;
        m_f = nullptr;
    }

private:
    std::function<void(Args...)> m_f;
    QPointer<QObject> m_guarda;
    // A QPointer is null both when no guard was given and when the guard was destroyed. This flag
    // tells them apart: without it, an operation started with a null guard would never conclude.
    bool m_temGuarda;
    bool m_feita = false;
};

// The text promises a check before resending, which holds only if the caller's next enviarDps
// passes consultarAntes as true.
QString tenteDeNovoEnvio()
{
    return QStringLiteral("\nTente de novo: o ") + programa().nome + QStringLiteral(" confere antes se a nota já foi gerada.");
}

QString tenteDaquiAPouco() { return QStringLiteral("\nTente de novo daqui a pouco."); }

// "\nResposta: " e os erros, quando a resposta lista algum
QString comErros(const Retorno &r)
{
    const QStringList e = Sefin::erros(r.json);
    return e.isEmpty() ? QString() : QStringLiteral("\nResposta: ") + e.join(QLatin1Char('\n'));
}

// O que a Sefin disse numa recusa: os erros, ou a própria resposta
QString motivoDaRecusa(const Retorno &r)
{
    const QStringList e = Sefin::erros(r.json);
    // A refused certificate gets its own text first and any listed errors after it; otherwise the
    // errors stand alone, and the raw reply is used only when there are none.
    if (r.certificadoRecusado)
        return Sefin::textoCertificadoRecusado() + (e.isEmpty() ? QString() : QLatin1Char('\n') + e.join(QLatin1Char('\n')));
    return e.isEmpty() ? Sefin::textoDaResposta(r) : e.join(QLatin1Char('\n'));
}

// Uma consulta que não achou nem deixou de achar a DPS
QString falhaDaConsulta(const Retorno &r)
{
    // The order matters: status 0 means there was no HTTP reply, so only r.falha has something to
    // say. A successful status reaches this point only when the reply had no access key, for
    // example "HTTP 200 sem a chave".
    if (r.status == 0)
        return r.falha;
    if (r.certificadoRecusado)
        return Sefin::textoCertificadoRecusado();
    if (r.sucesso())
        return QStringLiteral("A Sefin Nacional respondeu HTTP %1 sem a chave de acesso da nota.").arg(r.status) + comErros(r);
    return Sefin::textoDaResposta(r) + comErros(r);
}

bool idDpsValido(const QString &id)
{
    // "DPS" plus 42 digits makes 45 characters. The id becomes part of the query path, so anything
    // but ASCII digits after the prefix is turned down before a request is made.
    if (id.size() != 45 || !id.startsWith(QLatin1String("DPS")))
        return false;
    for (qsizetype i = 3; i < id.size(); ++i)
        if (id.at(i) < QLatin1Char('0') || id.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

Resposta resposta(const QString &situacao, const QString &mensagem)
{
    Resposta r;
    r.situacao = situacao;
    r.mensagem = mensagem;
    return r;
}

// Wraps the XML as a single-field object, such as {"dpsXmlGZipB64":"..."}, holding gzip in base64.
// An empty result means the compression failed, and callers must not send it.
QByteArray json(const QString &campo, const QByteArray &xml)
{
    const QByteArray gz = gzip(xml);
    if (gz.isEmpty())
        return QByteArray();
    return QJsonDocument(QJsonObject{{campo, QString::fromLatin1(gz.toBase64())}}).toJson(QJsonDocument::Compact);
}

// --- O envio de uma DPS, passo a passo
struct Envio
{
    std::shared_ptr<NfseCore::Certificado> certificado;
    QString ambiente;
    QString idDps;
    // Emptied as soon as it has run or the operation ends, so its captures do not wait for the
    // network.
    MontadorDps montador;
    Conclusao<const Resposta &> concluir;

    Envio(std::function<void(const Resposta &)> f, QObject *guarda)
        : concluir(std::move(f), guarda)
    {
    }
    QString url(const QString &caminho) const { return urlBase(ambiente) + caminho; }
};
using EnvioPtr = std::shared_ptr<Envio>;

// Every normal end of a send passes through here. The builder goes first, so its captures are
// already released when the caller's function runs.
void terminar(const EnvioPtr &e, const Resposta &r)
{
    e->montador = nullptr;
    e->concluir(r);
}

// O guarda morreu no meio: nada mais roda e a conclusão não é chamada
bool seguir(const EnvioPtr &e)
{
    if (e->concluir.viva())
        return true;
    e->montador = nullptr;
    e->concluir.descartar();
    return false;
}

// A nota achada pela consulta não trouxe o XML: ele é buscado, para a nota poder ser impressa; sem ele a nota
// continua emitida, só sem o XML
void buscarNfse(const EnvioPtr &e, Resposta r)
{
    // Reached with the result already decided as emitted. The Resposta travels by value inside the
    // callback, which is mutable so that it can add the XML; a failed GET delivers it unchanged.
    if (!seguir(e))
        return;
    Sefin::pedir(*e->certificado, "GET", e->url(QStringLiteral("/nfse/") + r.chaveAcesso), QByteArray(),
                 e->concluir.guarda(), [e, r](const Retorno &volta) mutable {
                     if (!seguir(e))
                         return;
                     if (volta.sucesso())
                         r.nfseXmlGZipB64 = Sefin::xmlGZipB64De(volta.json, QStringLiteral("nfseXmlGZipB64"));
                     terminar(e, r);
                 });
}

// Common end for the three ways of learning that the note exists. A direct send usually brings the
// XML and ends at once; both queries pass it empty and so always go through buscarNfse.
void emitida(const EnvioPtr &e, const QString &chave, const QString &mensagem, const QString &xml, bool http409)
{
    Resposta r = resposta(kEmitida, mensagem);
    r.chaveAcesso = chave;
    r.nfseXmlGZipB64 = xml;
    r.http409 = http409;
    if (xml.isEmpty())
        buscarNfse(e, r);
    else
        terminar(e, r);
}

// Only asks; the meaning of the answer belongs to the caller. Before a send a 404 allows the POST,
// while after a conflict it asks for another number.
void consultar(const EnvioPtr &e, std::function<void(const Retorno &)> depois)
{
    Sefin::pedir(*e->certificado, "GET", e->url(QStringLiteral("/dps/") + e->idDps), QByteArray(), e->concluir.guarda(),
                 std::move(depois));
}

// A DPS já tinha sido recebida (409): a consulta diz se a nota existe. Só um 404 prova que não há nota desta DPS
// e manda trocar o número; uma consulta que falhou deixa a nota pendente (trocar o número aí geraria uma segunda
// NFS-e para o mesmo serviço).
void depoisDoConflito(const EnvioPtr &e, const Retorno &conflito)
{
    // The text is taken now and captured by value, because the conflict reply is only a reference
    // and need not outlive this call.
    const QString mensagem = motivoDaRecusa(conflito);
    consultar(e, [e, mensagem](const Retorno &r) {
        if (!seguir(e))
            return;
        // Stays empty for a failed query and also for a successful one without a key; both end as
        // pending below.
        const QString chave = r.sucesso() ? Sefin::chaveDe(r.json) : QString();
        if (!chave.isEmpty()) {
            emitida(e, chave, QStringLiteral("Emitida (já estava na Sefin)."), QString(), true);
            return;
        }
        Resposta resp;
        if (r.status == 404) {
            resp = resposta(kRejeitada, mensagem + QStringLiteral("\nO número da DPS já tinha sido usado; na próxima tentativa o ")
                                            + programa().nome + QStringLiteral(" usa outro."));
            resp.trocarNumero = true;
        } else {
            resp = resposta(kPendente, mensagem + QLatin1Char('\n') + falhaDaConsulta(r) + tenteDeNovoEnvio());
        }
        resp.http409 = true;
        terminar(e, resp);
    });
}

void tratarEnvio(const EnvioPtr &e, const Retorno &r)
{
    if (!seguir(e))
        return;
    // No HTTP reply at all. Unless the certificate was refused, the DPS may have arrived and
    // produced a note, so the result is pending and not rejected.
    if (r.status == 0) {
        if (r.certificadoRecusado) // o TLS não fechou: a DPS não chegou a sair
            terminar(e, resposta(kRejeitada, r.falha));
        else
            terminar(e, resposta(kPendente, r.falha + tenteDeNovoEnvio()));
        return;
    }
    if (r.sucesso()) {
        const QString chave = Sefin::chaveDe(r.json);
        // Success without a key does not prove that there is no note, so it cannot be treated as a
        // rejection.
        if (chave.isEmpty()) {
            terminar(e, resposta(kPendente, QStringLiteral("A Sefin Nacional respondeu HTTP %1 sem a chave de acesso da nota.")
                                                    .arg(r.status)
                                                + comErros(r) + tenteDeNovoEnvio()));
            return;
        }
        QString mensagem = QStringLiteral("Emitida.");
        const QStringList alertas = Sefin::alertas(r.json);
        if (!alertas.isEmpty())
            mensagem += QStringLiteral("\nAlertas da Sefin:\n") + alertas.join(QLatin1Char('\n'));
        emitida(e, chave, mensagem, Sefin::xmlGZipB64De(r.json, QStringLiteral("nfseXmlGZipB64")), false);
        return;
    }
    if (r.status == 409) {
        depoisDoConflito(e, r);
        return;
    }
    // A server failure is pending only when it gives no definite reason. A 503 without errors, or
    // a 500 listing E999, is pending; a 500 listing only other codes falls through to the
    // rejection, as does a 400.
    if (r.status == 429
        || (r.status >= 500 && (Sefin::erros(r.json).isEmpty() || Sefin::temCodigo(r.json, QStringLiteral("E999"))))) {
        terminar(e, resposta(kPendente, Sefin::textoDaResposta(r) + comErros(r) + tenteDeNovoEnvio()));
        return;
    }
    terminar(e, resposta(kRejeitada, motivoDaRecusa(r)));
}

void montarEEnviar(const EnvioPtr &e)
{
    if (!seguir(e))
        return;
    QString erro;
    // Taken out of the shared state before the call, so the builder runs at most once per send.
    MontadorDps montador = std::move(e->montador);
    e->montador = nullptr;
    const QByteArray xml = montador ? montador(&erro) : QByteArray();
    montador = nullptr;
    // The builder is the caller's code and may have destroyed the guard while it ran; then nothing
    // is sent.
    if (!seguir(e))
        return;
    // An empty XML is the builder's failure signal. Its own message is preferred, and the fixed
    // text covers a missing builder or a blank message.
    if (xml.isEmpty()) {
        erro = erro.trimmed();
        terminar(e, resposta(kRejeitada, erro.isEmpty() ? QStringLiteral("Não foi possível montar a nota.") : erro));
        return;
    }
    // Checked again because the certificate is shared with the caller and may have changed since
    // enviarDps looked at it, during the query or the builder.
    if (e->certificado->chavePem.empty()) {
        terminar(e, resposta(kRejeitada, Sefin::semCertificado()));
        return;
    }
    const QByteArray corpo = json(QStringLiteral("dpsXmlGZipB64"), xml);
    if (corpo.isEmpty()) {
        terminar(e, resposta(kRejeitada, QStringLiteral("Não foi possível compactar a nota.")));
        return;
    }
    Sefin::pedir(*e->certificado, "POST", e->url(QStringLiteral("/nfse")), corpo, e->concluir.guarda(),
                 [e](const Retorno &r) { tratarEnvio(e, r); });
}

} // namespace

void enviarDps(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
               const QString &idDps, bool consultarAntes, MontadorDps montador,
               std::function<void(const Resposta &)> concluir, QObject *guarda)
{
    auto e = std::make_shared<Envio>(std::move(concluir), guarda);
    e->certificado = certificado;
    e->ambiente = ambiente;
    e->idDps = idDps;
    e->montador = std::move(montador);
    // The refusals here conclude before enviarDps returns, so the caller must be ready for its
    // function to run inside the call itself.
    if (!certificado || certificado->chavePem.empty()) {
        terminar(e, resposta(kRejeitada, Sefin::semCertificado()));
        return;
    }
    if (!idDpsValido(idDps)) {
        terminar(e, resposta(kRejeitada, QStringLiteral("O identificador da DPS não é válido: ") + Sefin::limpo(idDps, 60)));
        return;
    }
    if (!consultarAntes) {
        montarEEnviar(e);
        return;
    }
    // Three ways out: 404 builds and sends, a key ends as emitted with the builder never called,
    // and anything else stays pending. Sending on a doubtful answer could issue a second note for
    // a DPS that already has one.
    consultar(e, [e](const Retorno &r) {
        if (!seguir(e))
            return;
        if (r.status == 404) {
            montarEEnviar(e);
            return;
        }
        const QString chave = r.sucesso() ? Sefin::chaveDe(r.json) : QString();
        if (!chave.isEmpty()) {
            emitida(e, chave, QStringLiteral("Emitida (confirmada depois)."), QString(), false);
            return;
        }
        terminar(e, resposta(kPendente, falhaDaConsulta(r) + tenteDaquiAPouco()));
    });
}

void cancelar(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
              const QString &chaveAcesso, const QString &codigoMotivo, const QString &motivo,
              std::function<void(const RespostaCancelamento &)> concluir, QObject *guarda)
{
    Conclusao<const RespostaCancelamento &> fim(std::move(concluir), guarda);
    RespostaCancelamento recusa;
    if (!certificado || certificado->chavePem.empty()) {
        recusa.mensagem = Sefin::semCertificado();
        fim(recusa);
        return;
    }
    if (!Sefin::chaveValida(chaveAcesso)) {
        recusa.mensagem = QStringLiteral("A chave de acesso da nota não é válida (são 50 dígitos).");
        fim(recusa);
        return;
    }
    NfseCore::Cancelamento evento;
    // Follows the same rule as urlBase, where any value but "1" is the test environment, so the
    // event and the address it goes to agree. An empty ambiente gives "2".
    evento.tpAmb = ambiente == QLatin1String("1") ? "1" : "2";
    evento.verAplic = programa().versaoAplicativo.toStdString();
    evento.dhEvento = dhEmiAgora().toStdString();
    evento.chNFSe = chaveAcesso.toStdString();
    evento.nPedRegEvento = "1";
    evento.cMotivo = codigoMotivo.toStdString();
    evento.xMotivo = textoParaNota(motivo, false, 255).toStdString();
    std::string erro;
    const std::string xml = NfseCore::cancelamentoAssinado(evento, *certificado, &erro);
    if (xml.empty()) {
        const QString e = QString::fromStdString(erro).trimmed();
        recusa.mensagem = e.isEmpty() ? QStringLiteral("Não foi possível montar o pedido de cancelamento.") : e;
        fim(recusa);
        return;
    }
    // The guard goes on as a raw pointer to the next call, so it must still be alive at this
    // point.
    if (!fim.viva())
        return;
    // The lambda carries its own copy of fim, with its own "done" flag. From here on only that
    // copy may conclude; calling the local one too would notify the caller twice.
    Sefin::enviarCancelamento(certificado, ambiente, chaveAcesso, QByteArray::fromStdString(xml),
                              [fim](const RespostaCancelamento &r) mutable { fim(r); }, guarda);
}

namespace Sefin {

// Takes an event that is already signed and can be entered without going through cancelar, which
// is why certificate and key are checked again.
void enviarCancelamento(const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &ambiente,
                        const QString &chaveAcesso, const QByteArray &eventoXml,
                        std::function<void(const RespostaCancelamento &)> concluir, QObject *guarda)
{
    auto fim = std::make_shared<Conclusao<const RespostaCancelamento &>>(std::move(concluir), guarda);
    RespostaCancelamento r;
    if (!certificado || certificado->chavePem.empty()) {
        r.mensagem = semCertificado();
        (*fim)(r);
        return;
    }
    if (!chaveValida(chaveAcesso)) {
        r.mensagem = QStringLiteral("A chave de acesso da nota não é válida (são 50 dígitos).");
        (*fim)(r);
        return;
    }
    const QByteArray corpo = json(QStringLiteral("pedidoRegistroEventoXmlGZipB64"), eventoXml);
    // The XML is tested on its own because compressing nothing can still give a non-empty body.
    if (eventoXml.isEmpty() || corpo.isEmpty()) {
        r.mensagem = QStringLiteral("Não foi possível montar o pedido de cancelamento.");
        (*fim)(r);
        return;
    }
    // The certificate is captured though the callback never reads it: that keeps it alive for as
    // long as the request holds the callback.
    pedir(*certificado, "POST", urlBase(ambiente) + QStringLiteral("/nfse/") + chaveAcesso + QStringLiteral("/eventos"),
          corpo, guarda, [fim, certificado](const Retorno &volta) {
              if (!fim->viva()) {
                  fim->descartar();
                  return;
              }
              RespostaCancelamento resp;
              if (volta.status == 0) {
                  // With a refused certificate the failure text goes alone, since trying again
                  // later would not change the outcome.
                  resp.mensagem = volta.certificadoRecusado ? volta.falha : volta.falha + tenteDaquiAPouco();
              } else if (volta.sucesso()) {
                  // Aceito só com o evento registrado legível: sem ele a nota não fica cancelada aqui
                  resp.eventoXmlGZipB64 = xmlGZipB64De(volta.json, QStringLiteral("eventoXmlGZipB64"));
                  resp.aceito = !resp.eventoXmlGZipB64.isEmpty();
                  resp.mensagem = resp.aceito
                                   ? QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada.")
                                   : QStringLiteral("A Sefin Nacional respondeu HTTP %1 sem o evento de cancelamento registrado.")
                                             .arg(volta.status)
                                         + comErros(volta) + tenteDaquiAPouco();
              } else if (volta.status >= 500) {
                  // A server error leaves room for another try; whatever remains after it, such as
                  // a 400, is reported as a refusal with its reasons.
                  resp.mensagem = textoDaResposta(volta) + comErros(volta) + tenteDaquiAPouco();
              } else {
                  resp.mensagem = QStringLiteral("A Sefin recusou o cancelamento:\n") + motivoDaRecusa(volta);
              }
              (*fim)(resp);
          });
}

} // namespace Sefin

void testarConexao(const QString &ambiente, const std::shared_ptr<NfseCore::Certificado> &certificado,
                   std::function<void(bool aceito, const QString &mensagem)> concluir, QObject *guarda)
{
    auto fim = std::make_shared<Conclusao<bool, const QString &>>(std::move(concluir), guarda);
    if (!certificado || certificado->chavePem.empty()) {
        (*fim)(false, Sefin::semCertificado());
        return;
    }
    // 42 zeros after "DPS" give the same 45-character form that idDpsValido demands, so the path
    // looks like that of a normal query. Nothing is created by a HEAD, and its reply has no body,
    // so the decision rests on the status.
    Sefin::pedir(*certificado, "HEAD", urlBase(ambiente) + QStringLiteral("/dps/DPS") + QString(42, QLatin1Char('0')),
                 QByteArray(), guarda, [fim, certificado](const Retorno &r) {
                     if (!fim->viva()) {
                         fim->descartar();
                         return;
                     }
                     // A 404 also counts as success: the server got as far as looking for the DPS,
                     // so the certificate had already been accepted.
                     if (r.status == 200 || r.status == 404)
                         (*fim)(true, QStringLiteral("A Sefin Nacional aceitou o certificado."));
                     else if (r.certificadoRecusado)
                         (*fim)(false, Sefin::textoCertificadoRecusado());
                     else
                         (*fim)(false, Sefin::textoDaResposta(r));
                 });
}

} // namespace OndrelNfse
