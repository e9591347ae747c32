/*
 * Sends issued notes by e-mail, one request at a time, with nfse_notas as the lasting queue.
 * porNaFila marks the row and schedules a pass; processar picks the first note that is due, builds
 * the PDF and the JSON, and postar sends them. tratarResposta turns the reply into a new row state
 * through gravar and schedules the next pass, so the queue drains itself, with a five-minute timer
 * behind it. Two things live in memory: m_ocupado, true while a request is in flight, and
 * proximas(), which holds back notes waiting for a retry.
 */
#include "nfse/Nfse.h"

#include "banco/ErroDoBanco.h"

#include "api/ApiHttp.h"
#include "comum/http/OndrelHttp.h"
#include "comum/nfse/Danfse.h"
#include "comuns/Dinheiro.h"
#include "nfse/DanfseLeitura.h"
#include "nfse/FilaEmailRelogio.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <cmath>

// A fila de e-mails das notas emitidas: o estado de cada e-mail fica na própria linha de nfse_notas
// ('fila', 'enviado', 'falhou'), com prazo de 3 dias e uma chave de idempotência fixa por vez na fila.
// Uma passada manda uma nota só, no computador que faz as tarefas de uma vez por imobiliária; a
// resposta do servidor diz se a nota foi, se tenta de novo (e quando) ou se desiste.
namespace Nfse {

namespace {

constexpr int kPrazoDias = 3;
constexpr int kIntervaloMs = 300000;      // a passada de 5 em 5 minutos
constexpr int kDepoisDaRespostaMs = 500;  // a próxima nota, depois de uma resposta
// One second longer than kEsperaProcessamento, so the pass finds the note's wait already over;
// with a shorter delay it would skip the note and leave it to a later pass.
constexpr int kEmProcessamentoMs = 31000; // a passada depois do "chave_em_processamento"
constexpr qint64 kEsperaProcessamento = 30000;
// A wait as long as the timer's interval can span two ticks: a reply two seconds after a tick
// holds the note until two seconds after the next one, which skips it, and the tick after that
// takes it, unless another pass runs in between.
constexpr qint64 kEsperaMinutos = 300000;
constexpr qint64 kEsperaHoras = 3600000;
const char *const kFormatoHora = "yyyy-MM-dd HH:mm:ss";

// Só na memória: depois de abrir o programa de novo, toda nota da fila é tentada na hora
QHash<int, qint64> &proximas()
{
    // Maps a note's id to the time, in milliseconds since the epoch, before which processar passes
    // over it. No entry means that the note is due.
    static QHash<int, qint64> mapa;
    return mapa;
}

const std::function<QString(int)> &descricaoDoImovel() { return vizinhos().descricaoDoImovel; }

// Time in this queue is read through here, so a function set in FilaEmailRelogio::agora moves the
// deadlines and the retry waits together.
qint64 agoraMs() { return FilaEmailRelogio::agora ? FilaEmailRelogio::agora() : QDateTime::currentMSecsSinceEpoch(); }
QDateTime agoraLocal() { return QDateTime::fromMSecsSinceEpoch(agoraMs()); }
QString agoraTexto() { return agoraLocal().toString(QString::fromLatin1(kFormatoHora)); }

// The pass is scheduled rather than called, so processar isn't re-entered from its own desistir or
// from tratarResposta. With FilaEmailRelogio::agendar set, no timer starts and that function
// decides when the pass runs.
void agendarPassada(FilaEmail *fila, int ms)
{
    if (FilaEmailRelogio::agendar)
        FilaEmailRelogio::agendar(fila, ms);
    else
        QTimer::singleShot(ms, fila, &FilaEmail::processar);
}

// Os primeiros n caracteres, sem partir um par substituto ao meio
QString primeiros(const QString &texto, int n)
{
    if (texto.size() <= n)
        return texto;
    // Lengths count UTF-16 units. With n = 3 and two letters followed by an emoji (4 units), the
    // unit at index 2 is the emoji's first half, so the cut moves back to 2 and leaves the two
    // letters.
    int corte = n;
    if (corte > 0 && texto.at(corte - 1).isHighSurrogate())
        --corte;
    return texto.left(corte);
}

// Um valor da resposta como texto: o texto como veio, o número em decimal, o resto vazio
QString comoTexto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 9.0e15 a double still holds whole numbers exactly, so an id such as 42 comes out
        // as "42", without a fraction or an exponent. Other numbers keep 17 significant digits.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// The sign and range of id_grupo carry the kind of note: -15 is "aluguel", -1 "intermediacao", 0
// "administracao", and what is left, such as 7, "condominio".
QString tipoDaNota(int idGrupo)
{
    if (idGrupo < -10)
        return QStringLiteral("aluguel");
    if (idGrupo == -1)
        return QStringLiteral("intermediacao");
    if (idGrupo == 0)
        return QStringLiteral("administracao");
    return QStringLiteral("condominio");
}

// O imóvel do primeiro lançamento da nota de aluguel: o do lançamento, senão o do contrato
int imovelDoPrimeiroLancamento(const QString &lancamentos)
{
    bool ok = false;
    // The column is a comma-separated list: "812, 813" gives 812. An empty or non-numeric first
    // item returns 0, which the caller takes as no property.
    const int idLancamento = lancamentos.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    if (!ok || idLancamento < 1)
        return 0;
    QSqlQuery q;
    // A null id_imovel also falls to ELSE, since the comparison isn't true. The LEFT JOIN keeps an
    // entry without a contract, which then yields null and so 0.
    q.prepare(QStringLiteral("SELECT CASE WHEN l.id_imovel > 0 THEN l.id_imovel ELSE c.id_imovel END FROM lancamentos l "
                             "LEFT JOIN contratos c ON c.id = l.id_contrato WHERE l.id = ?"));
    q.addBindValue(idLancamento);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

// O texto da recusa sem `mensagem` do servidor, pelo status
QString textoDoStatus(int status, const QString &erro)
{
    // The specific codes must be tested before the general "below 500" case, which would otherwise
    // swallow them. Status 0 has its own text in tratarResposta and doesn't reach this function.
    if (status == 429)
        return QStringLiteral("Muitos e-mails em pouco tempo; o envio é tentado de novo daqui a pouco.");
    if (status == 413)
        return QStringLiteral("O PDF da nota ficou grande demais para enviar por e-mail.");
    if (status == 401)
        return QStringLiteral("O servidor do tarvelo não reconheceu este computador: o token da API web foi recusado.");
    if (status < 500)
        return QStringLiteral("O servidor recusou o e-mail (código %1%2).")
            .arg(status)
            .arg(erro.isEmpty() ? QString() : QStringLiteral(", ") + erro);
    return QStringLiteral("O servidor do tarvelo está com problema (código %1).").arg(status);
}

} // namespace

namespace FilaEmailRelogio {

std::function<qint64()> agora;
std::function<void(FilaEmail *, int)> agendar;
int tempoLimiteMs = ApiHttp::kTempoLimiteMs;

// Puts back the clock, the scheduler and the timeout, but leaves the retry waits alone;
// esquecerTentativas clears those.
void restaurar()
{
    agora = nullptr;
    agendar = nullptr;
    tempoLimiteMs = ApiHttp::kTempoLimiteMs;
}

qint64 proximaTentativa(int idNota) { return proximas().value(idNota, 0); }

void esquecerTentativas() { proximas().clear(); }

} // namespace FilaEmailRelogio

FilaEmail *FilaEmail::instancia()
{
    // The first call builds the object and starts its timer, so it belongs on the thread whose
    // event loop is to run the passes.
    static FilaEmail *fila = new FilaEmail;
    return fila;
}

FilaEmail::FilaEmail()
    : m_rede(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervaloMs);
    connect(m_timer, &QTimer::timeout, this, &FilaEmail::processar);
    m_timer->start();
}

void FilaEmail::retomar() { agendarPassada(this, 0); }

bool FilaEmail::ativado() { return !ApiHttp::tokenApi().isEmpty(); }

// Both outputs are optional and are cleared first, so a failure leaves no old address behind. The
// check is loose: after trimming, the text needs an "@" and a ".", nothing more.
bool FilaEmail::emailDaNota(int idNota, QString *email, QString *erro)
{
    if (email)
        email->clear();
    if (erro)
        erro->clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT p.nome, p.email FROM nfse_notas n JOIN pessoas p ON p.id = n.id_pessoa WHERE n.id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next()) {
        if (erro)
            *erro = QStringLiteral("Não encontrei quem paga a cota desta nota.");
        return false;
    }
    const QString endereco = q.value(1).toString().trimmed();
    if (endereco.isEmpty() || !endereco.contains(QLatin1Char('@')) || !endereco.contains(QLatin1Char('.'))) {
        if (erro)
            *erro = q.value(0).toString() + QStringLiteral(" não tem e-mail no cadastro (Pessoas).");
        return false;
    }
    if (email)
        *email = endereco;
    return true;
}

bool FilaEmail::adicionar(int idNota, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("nfse"), 2, erro))
        return false;
    return porNaFila(idNota, erro);
}

bool FilaEmail::porNaFila(int idNota, QString *erro)
{
    QSqlQuery q;
    // Each entry into the queue gets a new key and a new deadline, so sending a note again counts
    // as a new message, while retries within one entry reuse the stored key. The WHERE clause
    // leaves a note that isn't 'emitida' untouched.
    q.prepare(QStringLiteral("UPDATE nfse_notas SET email_situacao = 'fila', email_mensagem = '', email_prazo = ?, "
                             "email_chave = ? WHERE id = ? AND situacao = 'emitida'"));
    q.addBindValue(agoraLocal().addDays(kPrazoDias).toString(QString::fromLatin1(kFormatoHora)));
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.addBindValue(idNota);
    const bool gravou = q.exec();
    if (!gravou) {
        qWarning("[FilaEmail] pôr na fila: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
    }
    // A fila avisa e segue mesmo assim: a tela relê o que ficou gravado
    proximas().remove(idNota);
    Q_EMIT mudou();
    agendarPassada(this, 0);
    return gravou;
}

void FilaEmail::depoisDaEmissao(int idNota)
{
    if (!ativado())
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT p.avisar_email FROM nfse_notas n JOIN pessoas p ON p.id = n.id_pessoa WHERE n.id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next())
        return;
    bool ok = false;
    const int avisar = q.value(0).toInt(&ok);
    // emailDaNota is asked first so that a person without a usable address doesn't get a "falhou"
    // on the note just issued.
    if (!ok || avisar != 1 || !emailDaNota(idNota))
        return;
    // A fila que segue a emissão é do sistema: a emissão já pediu o nível de quem emitiu
    porNaFila(idNota, nullptr);
}

bool FilaEmail::naFila(int idNota) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT email_situacao FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("fila");
}

QString FilaEmail::situacao(int idNota) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT email_situacao, email_mensagem, email_enviado_em FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next())
        return QString();
    const QString estado = q.value(0).toString();
    const QString mensagem = q.value(1).toString();
    if (estado == QLatin1String("fila"))
        return QStringLiteral("⏳ Enviando por e-mail...") + (mensagem.isEmpty() ? QString() : QStringLiteral("\n") + mensagem);
    if (estado == QLatin1String("enviado")) {
        const QString guardado = q.value(2).toString();
        // "2024-03-05 14:07:00" is shown as "05/03/2024 às 14:07"; a stored text that doesn't
        // parse is shown as it is.
        const QDateTime quando = QDateTime::fromString(guardado, QString::fromLatin1(kFormatoHora));
        return QStringLiteral("✅ Enviada por e-mail em ")
               + (quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm")) : guardado) + QStringLiteral(".");
    }
    if (estado == QLatin1String("falhou"))
        return QStringLiteral("❌ O e-mail não foi: ") + mensagem;
    return QString();
}

void FilaEmail::gravar(int idNota, const QString &situacao, const QString &texto, const QString &avisoId)
{
    const bool enviado = situacao == QLatin1String("enviado");
    // The placeholders are positional: the two optional columns are added here under the same
    // conditions, and in the same order, as their values are bound below. An empty avisoId leaves
    // the stored id in place instead of erasing it.
    QString sql = QStringLiteral("UPDATE nfse_notas SET email_situacao = ?, email_mensagem = ?");
    if (enviado)
        sql += QStringLiteral(", email_enviado_em = ?");
    if (!avisoId.isEmpty())
        sql += QStringLiteral(", email_aviso_id = ?");
    sql += QStringLiteral(" WHERE id = ?");
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(situacao);
    q.addBindValue(texto);
    if (enviado)
        q.addBindValue(agoraTexto());
    if (!avisoId.isEmpty())
        q.addBindValue(avisoId);
    q.addBindValue(idNota);
    // A nota segue como estava (na fila, ela é tentada de novo com a mesma chave, e o servidor não manda duas vezes)
    if (!q.exec())
        qWarning("[FilaEmail] gravar a situação do e-mail da nota %d: %s", idNota, qPrintable(ErroDoBanco::texto(q.lastError())));
    Q_EMIT mudou();
}

void FilaEmail::processar()
{
    // A pass that arrives during a request can simply be dropped, because tratarResposta schedules
    // another one when the reply ends.
    if (m_ocupado || !SyncRede::tarefaDesteComputador())
        return;
    const QString token = ApiHttp::tokenApi();
    if (token.isEmpty())
        return;

    // A primeira nota da fila que já pode ser tentada; as que esperam a vez ficam para depois
    const qint64 agora = agoraMs();
    int idNota = 0;
    QString prazoGuardado;
    {
        // The inner scope ends this SELECT before desistir or gravar updates the same table.
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, email_prazo FROM nfse_notas WHERE email_situacao = 'fila' ORDER BY id")))
            return;
        bool achou = false;
        while (q.next()) {
            const int id = q.value(0).toInt();
            const auto it = proximas().constFind(id);
            if (it != proximas().constEnd() && it.value() > agora)
                continue;
            idNota = id;
            prazoGuardado = q.value(1).toString();
            achou = true;
            break;
        }
        if (!achou || idNota < 1)
            return;
    }

    // Uma falha desta nota não para a fila: a próxima vem na hora
    auto desistir = [this, idNota](const QString &motivo) {
        // m_ocupado is still false at this point, since postar is what sets it, so the scheduled
        // pass isn't turned away by this one.
        gravar(idNota, QStringLiteral("falhou"), motivo, QString());
        agendarPassada(this, 0);
    };

    const QDateTime prazo = QDateTime::fromString(prazoGuardado, QString::fromLatin1(kFormatoHora));
    // An empty or unreadable deadline doesn't parse, and such a note stays in the queue without a
    // time limit.
    if (prazo.isValid() && QDateTime::fromMSecsSinceEpoch(agora) > prazo) {
        // The last refusal is read back and appended, so the final message still tells why the
        // attempts failed after gravar overwrites the column.
        QString ultima;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT email_mensagem FROM nfse_notas WHERE id = ?"));
        q.addBindValue(idNota);
        if (q.exec() && q.next())
            ultima = q.value(0).toString();
        desistir(QStringLiteral("não deu para enviar em %1 dias.%2")
                     .arg(kPrazoDias)
                     .arg(ultima.isEmpty() ? QString() : QStringLiteral(" ") + ultima));
        return;
    }

    QString destino;
    QString erro;
    // Address, note and PDF are read anew on each attempt: an address corrected since the last try
    // is used, and a note cancelled while waiting is stopped below.
    if (!emailDaNota(idNota, &destino, &erro)) {
        desistir(erro);
        return;
    }
    Danfse::Nota nota;
    if (!Danfse::ler(idNota, &nota, &erro)) {
        desistir(erro);
        return;
    }
    if (nota.cancelada) {
        desistir(QStringLiteral("a nota foi cancelada."));
        return;
    }
    const QByteArray pdf = Danfse::pdf(nota);
    if (pdf.isEmpty()) {
        desistir(QStringLiteral("não foi possível montar o PDF da nota."));
        return;
    }

    double valorColuna = 0;
    QString nome;
    QString chaveEnvio;
    int idGrupo = 0;
    QString lancamentos;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT n.valor, p.nome, n.email_chave, n.id_grupo, n.lancamentos FROM nfse_notas n "
                                 "LEFT JOIN pessoas p ON p.id = n.id_pessoa WHERE n.id = ?"));
        q.addBindValue(idNota);
        if (q.exec() && q.next()) {
            valorColuna = q.value(0).toDouble();
            nome = q.value(1).toString();
            chaveEnvio = q.value(2).toString();
            idGrupo = q.value(3).toInt();
            lancamentos = q.value(4).toString();
        }
    }
    const QString tipoNota = tipoDaNota(idGrupo);
    const bool aluguel = tipoNota == QLatin1String("aluguel");

    // For rent the property's description comes first, then its address, then the note's own unit;
    // a fixed word fills in when all are empty, so the field isn't sent blank.
    QString unidade = nota.unidade.trimmed();
    if (aluguel) {
        QString doImovel;
        const int idImovel = imovelDoPrimeiroLancamento(lancamentos);
        // The std::function may be unset, and calling an empty one throws, hence the test before
        // the call.
        if (idImovel >= 1 && descricaoDoImovel())
            doImovel = descricaoDoImovel()(idImovel).trimmed();
        if (doImovel.isEmpty())
            doImovel = nota.enderecoImovel.trimmed();
        if (!doImovel.isEmpty())
            unidade = doImovel;
    }
    if (unidade.isEmpty())
        unidade = QStringLiteral("unidade");

    // valor_centavos comes from the note when its value is above 0.004; a value such as 0.003
    // would be less than half a cent, so the valor column is used instead.
    QJsonObject dados{
        {QStringLiteral("nome"), primeiros(nome, 120)},
        {QStringLiteral("unidade"), primeiros(unidade, 80)},
        {QStringLiteral("tipo_nota"), tipoNota},
        {QStringLiteral("competencia"), nota.competencia},
        {QStringLiteral("valor_centavos"), Dinheiro::centavos(nota.valorServico > 0.004 ? nota.valorServico : valorColuna)},
        {QStringLiteral("numero_nfse"), nota.numero},
        {QStringLiteral("chave_acesso"), nota.chaveAcesso},
        {QStringLiteral("nota_teste"), nota.teste},
    };
    if (aluguel && !nota.emitente.trimmed().isEmpty())
        dados.insert(QStringLiteral("emitente"), primeiros(nota.emitente.trimmed(), 120));
    QJsonObject corpo{
        {QStringLiteral("tipo"), QStringLiteral("nota_fiscal")},
        {QStringLiteral("destino"), destino},
        {QStringLiteral("dados"), dados},
        {QStringLiteral("anexo"),
         QJsonObject{{QStringLiteral("nome"), Danfse::nomeArquivo(nota)},
                     {QStringLiteral("tipo"), QStringLiteral("application/pdf")},
                     {QStringLiteral("conteudo_base64"), QString::fromLatin1(pdf.toBase64())}}},
    };
    if (!chaveEnvio.isEmpty())
        corpo.insert(QStringLiteral("chave_envio"), chaveEnvio);

    postar(idNota, QJsonDocument(corpo).toJson(QJsonDocument::Compact), token.toUtf8());
}

void FilaEmail::postar(int idNota, const QByteArray &corpo, const QByteArray &token)
{
    QNetworkRequest pedido(QUrl(ApiHttp::urlBase() + QStringLiteral("/v1/avisos/email")));
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    pedido.setRawHeader("Authorization", "Bearer " + token);
    // The timeout ends a stalled request, which still emits finished; without it a silent server
    // could keep m_ocupado true and hold up the whole queue.
    pedido.setTransferTimeout(FilaEmailRelogio::tempoLimiteMs);
    // Como no cliente da API: o token não segue um redirecionamento para outro servidor
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    m_ocupado = true;
    // Request settings have to be complete before post(), which works from its own copy.
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *resposta = m_rede->post(pedido, corpo);
    OndrelHttp::acompanhar(resposta, ApiHttp::limite(ApiHttp::Tamanho::Json));
    connect(resposta, &QNetworkReply::finished, this, [this, resposta, idNota]() { tratarResposta(resposta, idNota); });
}

void FilaEmail::tratarResposta(QNetworkReply *resposta, int idNota)
{
    // Deletion is deferred to the event loop, so resposta stays usable to the end of this
    // function, including errorString() below.
    resposta->deleteLater();
    m_ocupado = false;

    const QVariant codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A que caiu no meio é sem resposta: vai de novo mais tarde (com a mesma chave), não vira "falhou"
    QByteArray corpo;
    QString motivo;
    const bool inteira = OndrelHttp::inteira(resposta, &corpo, &motivo);
    // Status 0 stands for "no complete reply", even if an HTTP code had already arrived before the
    // connection dropped.
    const int status = inteira && codigo.isValid() ? codigo.toInt() : 0;
    const QJsonDocument doc = QJsonDocument::fromJson(inteira ? corpo : QByteArray());
    const QJsonObject r = doc.isObject() ? doc.object() : QJsonObject();
    const QString avisoId = comoTexto(r.value(QStringLiteral("aviso_id")));
    const QString erro = comoTexto(r.value(QStringLiteral("erro")));

    if (status == 200 && r.value(QStringLiteral("ok")).toBool(false)) {
        gravar(idNota, QStringLiteral("enviado"), QString(), avisoId);
        agendarPassada(this, kDepoisDaRespostaMs);
        return;
    }
    // This case has to come before the general rule: without advice from the server, a 409 falls
    // within 1 to 499 and would end as "falhou" although the earlier send may still finish.
    if (status == 409 && r.value(QStringLiteral("erro")).toString() == QLatin1String("chave_em_processamento")) {
        proximas().insert(idNota, agoraMs() + kEsperaProcessamento);
        gravar(idNota, QStringLiteral("fila"), QStringLiteral("o servidor ainda está terminando o envio anterior."), avisoId);
        agendarPassada(this, kEmProcessamentoMs);
        return;
    }

    QString conselho = comoTexto(r.value(QStringLiteral("tentar_de_novo")));
    // Without advice from the server the status decides: 404 gives "nao", as does a 200 without
    // ok; 429, 503 and 0 give "minutos".
    if (conselho.isEmpty())
        conselho = status >= 1 && status <= 499 && status != 429 ? QStringLiteral("nao") : QStringLiteral("minutos");

    QString texto;
    if (status == 0 && OndrelHttp::grandeDemais(motivo)) {
        texto = OndrelHttp::recusaPorTamanho(motivo);
    } else if (status == 0) {
        texto = QStringLiteral("Sem conexão com o servidor do tarvelo (") + (motivo.isEmpty() ? resposta->errorString() : motivo)
                + QStringLiteral(").");
    } else {
        texto = comoTexto(r.value(QStringLiteral("mensagem"))).trimmed();
        if (texto.isEmpty())
            texto = textoDoStatus(status, erro);
    }

    if (conselho == QLatin1String("nao")) {
        gravar(idNota, QStringLiteral("falhou"), texto, avisoId);
    } else {
        // Only "horas" waits an hour; other advice, including words unknown here, waits five
        // minutes.
        proximas().insert(idNota, agoraMs() + (conselho == QLatin1String("horas") ? kEsperaHoras : kEsperaMinutos));
        gravar(idNota, QStringLiteral("fila"), texto, avisoId);
    }
    // This soon, a note put back in the queue is still held by proximas(), so the pass moves on to
    // the next one due.
    agendarPassada(this, kDepoisDaRespostaMs);
}

} // namespace Nfse
