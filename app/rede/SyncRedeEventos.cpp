// Pedidos de entrada a aprovar, eventos da rede e os computadores da rede.
#include "rede/SyncRede.h"

#include "api/ApiHttp.h"
#include "banco/SyncLocal.h"
#include "rede/SyncLotes.h"
#include "usuarios/Usuarios.h"

#include "comum/json/OndrelJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QUrl>

#include <sodium.h>

namespace {

// Talks to the /v1/sync/ service about entry requests, network events and the network's computers,
// and turns the answers into signals, saved state and sentences for the user. Requests go out
// through pedirAoServidor; those that change who belongs to the network or who is responsible
// check for an administrator first, and nothing is sent on a refusal. conferirPedidos is the
// throttled entry point: it starts the event check and then, for an administrator, reads the
// pending requests. Results are handled in callbacks, which share the list of announced requests
// in memory and the saved evento_id and responsavel. An event about the responsible computer makes
// conferirEventos fetch the list of computers, which rewrites responsavel.
constexpr int kPrazoMs = 120000;
// Shortest gap between two rounds of conferirPedidos, and so also for the event check that each
// round starts.
constexpr int kIntervaloDosPedidosS = 30;

const QString kSoAdministrador = QStringLiteral("Só um administrador do tarvelo pode fazer isso na rede.");
const QString kSemChaveParaOutro = QStringLiteral("Não consegui preparar a chave para o outro computador.");

// As ações dos outros computadores que os usuários daqui precisam saber
const QStringList kAcoesAvisadas = {
    QStringLiteral("entrou_senha"),        QStringLiteral("aprovou_pedido"),
    QStringLiteral("revogou"),             QStringLiteral("reativou"),
    QStringLiteral("responsavel_trocado"), QStringLiteral("responsavel_forcado"),
    QStringLiteral("responsavel_assumido"),
};

// Um corpo que não é um objeto JSON não é resposta do serviço (um proxy, uma página de erro): não
// vale como lista vazia nem como aprovação
bool ehObjetoJson(const QByteArray &bytes)
{
    // An empty body gives a parse error, and [] parses but fails isObject, so both are turned
    // down. {} passes, and callers then read its missing fields as an empty list or as 0.
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    return erro.error == QJsonParseError::NoError && doc.isObject();
}

// An id may come as text or as a number; both become text, so 7 and "7" count as the same request
// in m_pedidosAvisados. Any other type gives an empty string, which conferirPedidos skips.
QString textoDoId(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // isDouble is also true for whole JSON numbers. toInteger keeps 64-bit ids exact, where a
    // double would round above 2^53.
    if (v.isDouble())
        return QString::number(v.toInteger());
    return QString();
}

QString entreAspas(const QString &texto) { return QLatin1Char('"') + texto + QLatin1Char('"'); }

// O id do pedido vem do servidor: no caminho vai codificado, como na consulta de quem pediu
QString caminhoDoPedido(const QString &pedidoId, const char *acao)
{
    // An id such as a/b becomes a%2Fb, so it stays a single path segment and cannot change which
    // action the address names.
    return QStringLiteral("/v1/sync/pedidos/") + QString::fromLatin1(QUrl::toPercentEncoding(pedidoId)) + QLatin1Char('/')
           + QLatin1String(acao);
}

} // namespace

// --- Apoio: os pedidos de /v1/sync/ desta parte ---

void SyncRede::pedirAoServidor(const QByteArray &verbo, const QString &caminho, const QByteArray &corpo,
                               std::function<void(int, const QByteArray &, const QJsonObject &, const QString &)> fim)
{
    Cabecalhos cab = cabecalhos();
    // Refusing, removing and reactivating are POSTs with an empty body, and they go without a
    // content type.
    if (!corpo.isEmpty())
        cab.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // The callback gets the raw bytes besides the parsed object because an empty object alone
    // cannot tell {} from a body that was not JSON. Callers that read fields of a 200 answer test
    // the bytes with ehObjetoJson first.
    ApiHttp::requisitarBruto(rede(), verbo, caminho, corpo, cab, std::move(fim), kPrazoMs);
}

// Tirar, reativar e trocar o responsável: só com administrador (ou ninguém) logado, também quando a
// tela não esconde o botão; o corpo da resposta boa não é lido
void SyncRede::acaoDeAdministrador(const QByteArray &verbo, const QString &caminho, const QByteArray &corpo,
                                   std::function<QString()> aoDarCerto, Conclusao aoTerminar)
{
    // On a refusal aoTerminar runs right here, before this method returns, so callers must be
    // ready for it to be called from inside their own call.
    if (!Usuarios::exigirAdministrador()) {
        if (aoTerminar)
            aoTerminar(false, kSoAdministrador);
        return;
    }
    // Both callbacks are moved into the closure, so they must not be used in this method after
    // this point.
    pedirAoServidor(verbo, caminho, corpo,
                    [this, aoDarCerto = std::move(aoDarCerto), aoTerminar = std::move(aoTerminar)](
                        int status, const QByteArray &, const QJsonObject &resposta, const QString &erroDeRede) {
                        const bool ok = status == 200;
                        // aoDarCerto runs even when there is no aoTerminar, because it may do work
                        // besides writing the sentence: the one from tornarResponsavel saves the
                        // local mark and emits mudou. It runs only on a 200.
                        const QString texto = ok ? aoDarCerto() : textoDoErro(status, resposta, erroDeRede);
                        if (aoTerminar)
                            aoTerminar(ok, texto);
                    });
}

// --- Pedidos de entrada ---

void SyncRede::conferirPedidos()
{
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    // The first call passes because the saved time is still invalid. After a round at 10:00:00, a
    // call at 10:00:29 returns here and one at 10:00:30 goes on.
    if (m_ultimaConferenciaDePedidos.isValid() && m_ultimaConferenciaDePedidos.secsTo(agora) < kIntervaloDosPedidosS)
        return;
    // Comes before the administrator check, so events are also read when an ordinary user is
    // logged in; only the entry requests are kept for administrators.
    conferirEventos();
    // A hora vai antes da resposta: uma resposta lenta não abre outra conferência nesses 30 s
    m_ultimaConferenciaDePedidos = agora;
    if (!Usuarios::ehAdministrador())
        return;
    pedirAoServidor("GET", QStringLiteral("/v1/sync/pedidos"), QByteArray(),
                    [this](int status, const QByteArray &bytes, const QJsonObject &resposta, const QString &) {
                        // A failure stays silent: no id has been marked as announced, so a later
                        // round simply asks again.
                        if (status != 200 || !ehObjetoJson(bytes))
                            return;
                        const QJsonArray pedidos = resposta.value(QStringLiteral("pedidos")).toArray();
                        for (const QJsonValue &v : pedidos) {
                            const QJsonObject p = v.toObject();
                            const QString id = textoDoId(p.value(QStringLiteral("pedido_id")));
                            // The service may list the same request in round after round. It is
                            // announced once and then skipped until esquecerPedido removes its id.
                            if (id.isEmpty() || m_pedidosAvisados.contains(id))
                                continue;
                            // Marked before the signal, since a directly connected slot runs
                            // inside Q_EMIT and may call esquecerPedido. Appending afterwards
                            // would put back the id it had just removed.
                            m_pedidosAvisados.append(id);
                            // Uma chave que não é base64 chega vazia: a aprovação recusa com a sua frase
                            const auto chave = QByteArray::fromBase64Encoding(
                                p.value(QStringLiteral("chave_publica")).toString().toLatin1(),
                                QByteArray::AbortOnBase64DecodingErrors);
                            Q_EMIT pedidoDeEntrada(id, p.value(QStringLiteral("nome")).toString(),
                                                   chave ? chave.decoded : QByteArray(),
                                                   p.value(QStringLiteral("aviso")).toString());
                        }
                    });
}

// Seals the 32 bytes from chave() to the asking computer's public key and posts the result. Only
// the holder of the matching private key can open it, so the service carries the key without being
// able to read it.
void SyncRede::aprovarPedido(const QString &pedidoId, const QByteArray &chavePublica, Conclusao aoTerminar)
{
    // Takes a copy of aoTerminar, as it serves both the early returns here and the reply handler,
    // which holds its own copy of concluir.
    auto concluir = [aoTerminar](bool ok, const QString &texto) {
        if (aoTerminar)
            aoTerminar(ok, texto);
    };
    if (!Usuarios::exigirAdministrador())
        return concluir(false, kSoAdministrador);
    const QByteArray dados = chave();
    // crypto_box_seal gets the public key as a bare pointer with no length, so a shorter array
    // would be read past its end. A key that failed base64 decoding arrives empty and stops here.
    // sodium_init returns 1 when the library is already initialised, hence the test for a negative
    // value.
    if (dados.size() != 32 || chavePublica.size() != qsizetype(crypto_box_PUBLICKEYBYTES) || sodium_init() < 0)
        return concluir(false, kSemChaveParaOutro);
    // The sealed box is 48 bytes longer than its content: 48 + 32 = 80 bytes, which become 108
    // characters in base64. The buffer can start uninitialised because a successful seal fills all
    // of it.
    QByteArray selada(int(crypto_box_SEALBYTES) + dados.size(), Qt::Uninitialized);
    // Uma chave pública de ordem pequena (zeros, por exemplo) não dá segredo comum: a selagem recusa
    if (crypto_box_seal(reinterpret_cast<unsigned char *>(selada.data()),
                        reinterpret_cast<const unsigned char *>(dados.constData()), quint64(dados.size()),
                        reinterpret_cast<const unsigned char *>(chavePublica.constData()))
        != 0)
        return concluir(false, kSemChaveParaOutro);
    const QByteArray corpo = QJsonDocument(QJsonObject{{QStringLiteral("chave_embrulhada"), QString::fromLatin1(selada.toBase64())}})
                                 .toJson(QJsonDocument::Compact);
    pedirAoServidor("POST", caminhoDoPedido(pedidoId, "aprovar"), corpo,
                    [this, concluir](int status, const QByteArray &bytes, const QJsonObject &resposta, const QString &erroDeRede) {
                        // A 200 whose body is not an object does not count as an approval: it
                        // falls through, matches none of the codes below and ends in textoDoErro.
                        if (status == 200 && ehObjetoJson(bytes))
                            return concluir(true, QStringLiteral("Pronto: o computador entrou na rede (computador %1).")
                                                      .arg(resposta.value(QStringLiteral("computador")).toInteger()));
                        // These codes are matched from the body alone, whatever the status, since
                        // each one calls for a different next step from the user. Any other code
                        // gets the general text.
                        const QString erro = resposta.value(QStringLiteral("erro")).toString();
                        if (erro == QLatin1String("expirado"))
                            return concluir(false, QStringLiteral("O pedido já expirou. Peça para o outro computador pedir de novo."));
                        if (erro == QLatin1String("pedido_ja_decidido"))
                            return concluir(false, QStringLiteral("Esse pedido já foi respondido (em outro computador da rede)."));
                        if (erro == QLatin1String("computador_revogado"))
                            return concluir(false, QStringLiteral("Esse computador tinha sido tirado da rede. Reative-o antes na lista "
                                                                  "de computadores."));
                        concluir(false, textoDoErro(status, resposta, erroDeRede));
                    });
}

// The id stays in m_pedidosAvisados, so a refused request that the service still lists is not
// announced again.
void SyncRede::recusarPedido(const QString &pedidoId, Conclusao aoTerminar)
{
    acaoDeAdministrador("POST", caminhoDoPedido(pedidoId, "recusar"), QByteArray(),
                        [] { return QStringLiteral("Pedido recusado."); }, std::move(aoTerminar));
}

// If the service still lists the request, the next round that reads the list emits pedidoDeEntrada
// for it again. An id that is not in the list is ignored.
void SyncRede::esquecerPedido(const QString &pedidoId) { m_pedidosAvisados.removeAll(pedidoId); }

// --- Eventos ---

void SyncRede::listarEventos(long long depois, Lista aoTerminar)
{
    // Asks for one page of at most 500 events after depois. There is no loop: conferirEventos
    // saves the highest id it saw and its next call goes on from there.
    pedirAoServidor("GET", QStringLiteral("/v1/sync/eventos?depois=%1&limite=500").arg(depois), QByteArray(),
                    [this, aoTerminar = std::move(aoTerminar)](int status, const QByteArray &bytes, const QJsonObject &resposta,
                                                               const QString &erroDeRede) {
                        // Nothing is stored here, so without a callback the answer has no use.
                        // listarComputadores differs: it updates the saved state even then.
                        if (!aoTerminar)
                            return;
                        if (status == 200 && ehObjetoJson(bytes))
                            return aoTerminar(true, resposta.value(QStringLiteral("eventos")).toArray(), QString());
                        aoTerminar(false, QJsonArray(), textoDoErro(status, resposta, erroDeRede));
                    });
}

// Builds one line from the local time, the actor, the action and the target. With nome Caixa, acao
// revogou, alvo 3 without a name and em at 15:30 UTC, a computer at UTC-3 shows 12:30 and then:
// "Caixa" tirou "computador 3" da rede.
QString SyncRede::textoDoEvento(const QJsonObject &evento)
{
    const QString nome = evento.value(QStringLiteral("nome")).toString();
    const QString ator = nome.isEmpty()
                             ? QStringLiteral("Computador %1").arg(evento.value(QStringLiteral("computador")).toInteger())
                             : entreAspas(nome);
    QString alvo = evento.value(QStringLiteral("alvo_nome")).toString();
    if (alvo.isEmpty() && !evento.value(QStringLiteral("alvo")).isNull())
        alvo = QStringLiteral("computador %1").arg(evento.value(QStringLiteral("alvo")).toInteger());
    // The quotes go on even when the target is empty, so only the branches for actions that have a
    // target may print alvo.
    alvo = entreAspas(alvo);

    // An action that the chain does not know is not dropped: the last branch prints the actor
    // followed by the raw code.
    const QString acao = evento.value(QStringLiteral("acao")).toString();
    QString linha;
    if (acao == QLatin1String("registrou"))
        linha = ator + QStringLiteral(" ligou a rede neste cadastro");
    else if (acao == QLatin1String("entrou_senha"))
        linha = ator + QStringLiteral(" entrou na rede pela senha do backup");
    else if (acao == QLatin1String("entrou_pedido"))
        linha = ator + QStringLiteral(" entrou na rede (pedido aprovado)");
    else if (acao == QLatin1String("aprovou_pedido"))
        linha = ator + QStringLiteral(" aprovou a entrada de ") + alvo;
    else if (acao == QLatin1String("recusou_pedido"))
        linha = ator + QStringLiteral(" recusou o pedido de ") + alvo;
    else if (acao == QLatin1String("revogou"))
        linha = ator + QStringLiteral(" tirou ") + alvo + QStringLiteral(" da rede");
    else if (acao == QLatin1String("reativou"))
        linha = ator + QStringLiteral(" reativou ") + alvo;
    else if (acao == QLatin1String("responsavel_trocado"))
        linha = ator + QStringLiteral(" passou a responsabilidade para ") + alvo;
    else if (acao == QLatin1String("responsavel_forcado"))
        linha = ator + QStringLiteral(" assumiu a responsabilidade (o responsável estava sumido) de ") + alvo;
    else if (acao == QLatin1String("responsavel_assumido"))
        linha = ator + QStringLiteral(" assumiu como responsável pela senha do backup (antes: ") + alvo + QLatin1Char(')');
    else
        linha = ator + QStringLiteral(": ") + acao;

    // A time with a zone is converted to local time below. A missing or unreadable one leaves the
    // line without its date instead of losing the event.
    const QDateTime em = QDateTime::fromString(evento.value(QStringLiteral("em")).toString(), Qt::ISODateWithMs);
    if (!em.isValid())
        return linha;
    return em.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" — ") + linha;
}

// Reads the events after the saved evento_id, moves that mark forward, refreshes the responsible
// computer when an event touches it, and announces what other computers did.
void SyncRede::conferirEventos()
{
    // The text itself is kept besides the number: empty means that no mark was saved yet, and that
    // round only sets the mark, without announcing past events as news.
    const QString texto = valorDoEstado(QStringLiteral("evento_id"));
    bool numero = false;
    const long long lido = texto.toLongLong(&numero);
    const long long cursor = numero ? lido : 0;
    listarEventos(cursor, [this, texto, cursor](bool ok, const QJsonArray &eventos, const QString &) {
        // On a failure or an empty page the mark stays where it was, so the same events can be
        // asked for again.
        if (!ok || eventos.isEmpty())
            return;
        const int este = SyncLocal::computador();
        // Starts at the cursor, so the saved mark never moves back.
        long long maior = cursor;
        bool responsavelMudou = false;
        QStringList avisos;
        QSet<long long> vistos;
        for (const QJsonValue &v : eventos) {
            const QJsonObject e = v.toObject();
            // O evento na marca ou abaixo dela (o servidor o mandou de novo), repetido na página ou sem um id que
            // sirva já foi visto ou não tem lugar: não avisa de novo
            const long long id = OndrelJson::naoNegativo(e.value(QStringLiteral("id"))).value_or(0);
            // With the mark at 40 and a page holding 41, 41, 39 and 43, only the first 41 and the
            // 43 are handled, and the mark becomes 43.
            if (id <= cursor || vistos.contains(id))
                continue;
            vistos.insert(id);
            maior = qMax(maior, id);
            const QString acao = e.value(QStringLiteral("acao")).toString();
            // Checked for events from this computer too, and also when no mark was saved yet,
            // unlike the notices below: the local mark has to be right even when nobody needs
            // telling.
            if (acao.startsWith(QLatin1String("responsavel_")))
                responsavelMudou = true;
            // Needs an earlier mark, an event from another computer and a listed action.
            // registrou, entrou_pedido and recusou_pedido are not in the list, so they move the
            // mark without a notice.
            if (!texto.isEmpty() && e.value(QStringLiteral("computador")).toInteger() != este && kAcoesAvisadas.contains(acao))
                avisos.append(textoDoEvento(e));
        }
        // Written once for the whole page, covering events that gave no notice as well; otherwise
        // they would be fetched again in each round.
        gravarNoEstado(QStringLiteral("evento_id"), QString::number(maior));
        // O responsável mudou em algum lugar (até pela senha do backup em outro computador): a marca
        // daqui é lida de novo da lista, senão as tarefas de uma vez por imobiliária rodam em dois
        if (responsavelMudou) {
            // Read before the request because listarComputadores rewrites the saved mark before it
            // calls back. Comparing the two values emits mudou only on a real change; if the
            // request fails the mark is untouched and nothing is emitted.
            const bool antes = responsavel();
            listarComputadores([this, antes](bool, const QJsonArray &, const QString &) {
                if (responsavel() != antes)
                    Q_EMIT mudou();
            });
        }
        // All the lines of a page go in a single signal, so the user does not get one notice per
        // event.
        if (!avisos.isEmpty())
            Q_EMIT eventosDaRede(avisos);
    });
}

// --- Computadores da rede ---

void SyncRede::listarComputadores(Lista aoTerminar)
{
    pedirAoServidor("GET", QStringLiteral("/v1/sync/computadores"), QByteArray(),
                    [this, aoTerminar = std::move(aoTerminar)](int status, const QByteArray &bytes, const QJsonObject &resposta,
                                                               const QString &erroDeRede) {
                        // A failed answer must not touch the saved responsavel: the last known
                        // value stays in force.
                        if (status != 200 || !ehObjetoJson(bytes)) {
                            if (aoTerminar)
                                aoTerminar(false, QJsonArray(), textoDoErro(status, resposta, erroDeRede));
                            return;
                        }
                        const QJsonArray lista = resposta.value(QStringLiteral("computadores")).toArray();
                        const int este = SyncLocal::computador();
                        for (const QJsonValue &v : lista) {
                            const QJsonObject c = v.toObject();
                            // A row without a computador field reads as 0, so without the test for
                            // a positive number it would match a computer whose own number is 0.
                            // If this computer is not in the list, its mark stays as it is.
                            if (este > 0 && c.value(QStringLiteral("computador")).toInteger() == este)
                                gravarNoEstado(QStringLiteral("responsavel"),
                                               c.value(QStringLiteral("responsavel")).toBool() ? QStringLiteral("1")
                                                                                               : QStringLiteral("0"));
                        }
                        // Called only after the mark is saved, an order that conferirEventos
                        // relies on when it compares responsavel() in its callback.
                        if (aoTerminar)
                            aoTerminar(true, lista, QString());
                    });
}

void SyncRede::tornarResponsavel(int computador, bool forcar, Conclusao aoTerminar)
{
    QJsonObject corpo{{QStringLiteral("computador"), computador}};
    // The field is sent only when forcing, so an ordinary handover carries just the number of the
    // computer.
    if (forcar)
        corpo.insert(QStringLiteral("forcar"), true);
    acaoDeAdministrador("PUT", QStringLiteral("/v1/sync/responsavel"), QJsonDocument(corpo).toJson(QJsonDocument::Compact),
                        [this, computador] {
                            QString erro;
                            // The mark is updated here without waiting for the event to come back:
                            // 1 if the chosen computer is this one, 0 otherwise, so a computer
                            // that hands the role over gives it up at once.
                            const bool gravou = SyncLocal::gravarEstado(
                                QStringLiteral("responsavel"),
                                computador == SyncLocal::computador() ? QStringLiteral("1") : QStringLiteral("0"), &erro);
                            // Emitted even if the local write failed, because the service has
                            // already made the change. It comes before aoTerminar, which gets the
                            // sentence returned below.
                            Q_EMIT mudou();
                            const QString feito = QStringLiteral("O computador %1 passou a ser o responsável.").arg(computador);
                            // O servidor já trocou: o que não ficou gravado aqui se acerta na próxima partida
                            if (!gravou)
                                return feito + QStringLiteral(" Mas este computador não gravou a troca (%1): feche e abra o "
                                                              "tarvelo para ele saber quem é o responsável.")
                                                   .arg(erro);
                            return feito;
                        },
                        std::move(aoTerminar));
}

void SyncRede::reativar(int computador, Conclusao aoTerminar)
{
    acaoDeAdministrador("POST", QStringLiteral("/v1/sync/computadores/%1/reativar").arg(computador), QByteArray(),
                        [computador] {
                            // A single arg call fills both places marked %1. Reactivating does not
                            // bring the computer back by itself; the sentence tells the user the
                            // steps that remain.
                            return QStringLiteral("O computador %1 foi reativado. Para voltar, ele pede para entrar de novo "
                                                  "(Configurações → Configurações → Usuários e rede → Entrar numa rede) e "
                                                  "alguém aqui aprova; o número continua o %1.")
                                .arg(computador);
                        },
                        std::move(aoTerminar));
}

void SyncRede::revogar(int computador, Conclusao aoTerminar)
{
    acaoDeAdministrador("POST", QStringLiteral("/v1/sync/computadores/%1/revogar").arg(computador), QByteArray(),
                        [computador] { return QStringLiteral("O computador %1 foi tirado da rede.").arg(computador); },
                        std::move(aoTerminar));
}

// Answers at once through its return value, with no callback. After a false, the text in erro
// tells the two cases apart: filled means that no administrator allowed it, empty means that
// pularLote itself returned false.
bool SyncRede::pularLoteComFalha(long long seq, QString *erro)
{
    if (!Usuarios::exigirAdministrador()) {
        if (erro)
            *erro = kSoAdministrador;
        return false;
    }
    // Clears what an earlier call may have left, so that old text is not taken for the reason of
    // this result.
    if (erro)
        erro->clear();
    const bool pulou = SyncLotes::pularLote(seq);
    // Runs whether or not the batch was skipped, and the value returned is still that of
    // pularLote, not the outcome of the synchronisation.
    sincronizar();
    return pulou;
}
