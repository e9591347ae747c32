/*
 * Keeps accounts, charges and payment pages in memory and answers the HTTP routes that read and
 * change them. The constructor creates the key pair and registers its routes through servir(),
 * which looks for a matching planned failure before it runs the route's own handler. Account
 * submissions go through enviarConta(), which opens the sealed credentials with abrir() before it
 * stores anything; charges go through criarCobranca(), which finds repeats by their idempotency
 * key. Tests set up replies through the setters and read results from the same lists the handlers
 * use, so a change made by either side shows in the next reply.
 */
#include "FakeRecebimentos.h"
#include "HttpDeTeste.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <sodium.h>

namespace {

const QString kBase = QStringLiteral("/v1/recebimentos");

FakeWebApi::Resposta ok(const QJsonObject &json) { return FakeWebApi::Resposta::json(200, json); }

FakeWebApi::Resposta erro(int status, const QString &codigo)
{
    return FakeWebApi::Resposta::json(status, QJsonObject{{QStringLiteral("erro"), codigo}});
}

// The time is in UTC, so the ISO text ends in "Z"; comMs adds the three millisecond digits.
QString agoraMais(qint64 segundos, bool comMs)
{
    return QDateTime::currentDateTimeUtc().addSecs(segundos).toString(comMs ? Qt::ISODateWithMs : Qt::ISODate);
}

} // namespace

// One planned failure, kept in m_falhas. The reply is built once by falhar() and sent for each
// match; vezes is the number of matches left, and a negative value is not counted down, so that
// failure stays until limparFalhas().
struct FakeRecebimentos::Falha
{
    QByteArray metodo;
    QRegularExpression padrao;
    FakeWebApi::Resposta resposta;
    int vezes = -1;
};

FakeRecebimentos::FakeRecebimentos()
{
    // sodium_init() returns 1 when the library was already started, which is normal with several
    // of these objects in one process; only a negative value is a failure.
    if (sodium_init() < 0)
        qWarning("FakeRecebimentos: a libsodium não iniciou");
    // crypto_box_keypair() writes through raw pointers and checks no sizes, so both buffers must
    // have their full length first.
    m_publica.resize(crypto_box_PUBLICKEYBYTES);
    m_secreta.resize(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(reinterpret_cast<unsigned char *>(m_publica.data()),
                       reinterpret_cast<unsigned char *>(m_secreta.data()));
    m_bancos = QJsonArray{banco(QStringLiteral("inter"), QStringLiteral("Banco Inter"))};
    // These values are sent as they stand, with no link between them: vence_em is worked out as
    // 300 days from now and dias_para_vencer is a separate 300. A test that replaces one through
    // definirCertificado() has to keep the other in step.
    m_certificado = QJsonObject{{QStringLiteral("titular"), QStringLiteral("IMOBILIARIA DE TESTE LTDA")},
                                {QStringLiteral("documento"), QStringLiteral("11222333000181")},
                                {QStringLiteral("vence_em"), agoraMais(300LL * 86400, true)},
                                {QStringLiteral("alerta_vencimento"), false},
                                {QStringLiteral("dias_para_vencer"), 300},
                                {QStringLiteral("formato"), QStringLiteral("atual")}};

    // The handlers capture this and read the members when a request arrives, so a setter called
    // after construction takes effect from the next request on.
    servir("GET", kBase + QStringLiteral("/chave-publica"), [this](const FakeWebApi::Pedido &) {
        return ok({{QStringLiteral("chave_publica"),
                    m_chaveRespondida.isEmpty() ? chavePublicaBase64() : m_chaveRespondida}});
    });
    servir("GET", kBase + QStringLiteral("/bancos"),
           [this](const FakeWebApi::Pedido &) { return ok({{QStringLiteral("bancos"), m_bancos}}); });

    servir("GET", kBase + QStringLiteral("/contas"), [this](const FakeWebApi::Pedido &p) {
        const QString ambiente = p.query().queryItemValue(QStringLiteral("ambiente"));
        QJsonArray lista;
        // as_const keeps the loop from detaching the list, which would copy it if it were shared.
        for (const QJsonObject &c : std::as_const(m_contas))
            if (ambiente.isEmpty() || c.value(QStringLiteral("ambiente")).toString() == ambiente)
                lista.append(c);
        return ok({{QStringLiteral("contas"), lista}});
    });
    servir("POST", kBase + QStringLiteral("/contas"), [this](const FakeWebApi::Pedido &p) { return enviarConta(p, QString()); });
    servir("PUT", kBase + QStringLiteral("/contas/{id}"),
           [this](const FakeWebApi::Pedido &p) { return enviarConta(p, p.parametros.value(QStringLiteral("id"))); });
    servir("PATCH", kBase + QStringLiteral("/contas/{id}"), [this](const FakeWebApi::Pedido &p) {
        const qsizetype i = indiceDaConta(p.parametros.value(QStringLiteral("id")));
        if (i < 0)
            return erro(404, QStringLiteral("conta_nao_encontrada"));
        // A body without apelido gives an empty string here, so the old name is cleared rather
        // than kept.
        m_contas[i].insert(QStringLiteral("apelido"), p.json().value(QStringLiteral("apelido")).toString());
        return ok(m_contas.at(i));
    });
    servir("POST", kBase + QStringLiteral("/contas/{id}/confirmar"), [this](const FakeWebApi::Pedido &p) {
        const QString id = p.parametros.value(QStringLiteral("id"));
        const qsizetype i = indiceDaConta(id);
        if (i < 0)
            return erro(404, QStringLiteral("conta_nao_encontrada"));
        // A reference, because the changes below must reach the stored account; a copy would be
        // lost when the handler returns.
        QJsonObject &c = m_contas[i];
        // There are two ways to be waiting for a code: a new account has the pending status
        // itself, while a resubmitted active one keeps "ativa" and carries a "pendente" object
        // instead.
        const bool pendente = c.value(QStringLiteral("status")).toString() == QLatin1String("pendente_confirmacao")
                              || c.contains(QStringLiteral("pendente"));
        if (!pendente)
            return erro(409, QStringLiteral("nada_a_confirmar"));
        if (p.json().value(QStringLiteral("codigo")).toString() != m_codigo) {
            // The counter goes up before the subtraction, so the wrong codes in a row report 3, 2,
            // 1 and 0, and qMax holds it at 0 from then on. A right code removes the counter, and
            // the next wrong one reports 3 again.
            const int restantes = qMax(0, 4 - ++m_tentativas[id]);
            return FakeWebApi::Resposta::json(400, QJsonObject{{QStringLiteral("erro"), QStringLiteral("codigo_incorreto")},
                                                               {QStringLiteral("tentativas_restantes"), restantes}});
        }
        m_tentativas.remove(id);
        // Both forms of waiting end here: without removing "pendente", an active account could be
        // confirmed a second time instead of getting "nada_a_confirmar".
        c.remove(QStringLiteral("pendente"));
        c.insert(QStringLiteral("status"), m_statusAoConfirmar);
        return ok({{QStringLiteral("status"), m_statusAoConfirmar}});
    });
    servir("DELETE", kBase + QStringLiteral("/contas/{id}"), [this](const FakeWebApi::Pedido &p) {
        const qsizetype i = indiceDaConta(p.parametros.value(QStringLiteral("id")));
        if (i < 0)
            return erro(404, QStringLiteral("conta_nao_encontrada"));
        if (m_contas.at(i).value(QStringLiteral("status")).toString() == QLatin1String("desativada"))
            return erro(409, QStringLiteral("conta_ja_desativada"));
        // The account stays in the list with its new status, so it can still be read and a second
        // DELETE gets 409 instead of 404.
        m_contas[i].insert(QStringLiteral("status"), QStringLiteral("desativada"));
        return ok({{QStringLiteral("conta_id"), m_contas.at(i).value(QStringLiteral("conta_id"))},
                   {QStringLiteral("status"), QStringLiteral("desativada")}});
    });

    servir("POST", kBase + QStringLiteral("/cobrancas"), [this](const FakeWebApi::Pedido &p) { return criarCobranca(p); });
    servir("GET", kBase + QStringLiteral("/cobrancas/{id}"), [this](const FakeWebApi::Pedido &p) {
        const qsizetype i = indiceDaCobranca(p.parametros.value(QStringLiteral("id")));
        return i < 0 ? erro(404, QStringLiteral("cobranca_nao_encontrada")) : ok(m_cobrancas.at(i));
    });
    servir("DELETE", kBase + QStringLiteral("/cobrancas/{id}"), [this](const FakeWebApi::Pedido &p) {
        const QString id = p.parametros.value(QStringLiteral("id"));
        const qsizetype i = indiceDaCobranca(id);
        if (i < 0)
            return erro(404, QStringLiteral("cobranca_nao_encontrada"));
        // Recorded before the status is looked at, so cancelamentos() also lists a DELETE sent for
        // a paid charge, whose status stays as it was.
        m_cancelamentos << id;
        QJsonObject &c = m_cobrancas[i];
        if (c.value(QStringLiteral("status")).toString() != QLatin1String("CONCLUIDA"))
            c.insert(QStringLiteral("status"), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
        return ok({{QStringLiteral("cobranca_id"), id}, {QStringLiteral("status"), c.value(QStringLiteral("status"))}});
    });

    servir("GET", kBase + QStringLiteral("/pagamentos"), [this](const FakeWebApi::Pedido &p) {
        // FullyDecoded turns percent codes back into characters, for instance %3A into a colon, so
        // the handler and the echoed marker get the plain text.
        const QString desde = p.query().queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
        if (m_tratarPagamentos)
            return ok(m_tratarPagamentos(desde));
        if (!m_paginas.isEmpty())
            return ok(m_paginas.takeFirst());
        // With nothing queued the marker goes back unchanged, so a client that stores
        // proximo_desde stays at the same point.
        return ok({{QStringLiteral("pagamentos"), QJsonArray()}, {QStringLiteral("proximo_desde"), desde}});
    });
    servir("POST", kBase + QStringLiteral("/simulado/pagar/{id}"), [this](const FakeWebApi::Pedido &p) {
        const QString id = p.parametros.value(QStringLiteral("id"));
        // Checked here because mudarStatus() silently ignores an unknown id, which would otherwise
        // be answered with ok. Paying changes only the charge: it adds no page to the payments
        // route, so a test that needs one must queue it.
        if (indiceDaCobranca(id) < 0)
            return erro(404, QStringLiteral("cobranca_nao_encontrada"));
        mudarStatus(id, QStringLiteral("CONCLUIDA"));
        return ok({{QStringLiteral("ok"), true}});
    });
    servir("POST", kBase + QStringLiteral("/simulado/devolver/{id}"), [this](const FakeWebApi::Pedido &p) {
        if (indiceDaCobranca(p.parametros.value(QStringLiteral("id"))) < 0)
            return erro(404, QStringLiteral("cobranca_nao_encontrada"));
        return ok({{QStringLiteral("ok"), true}});
    });
}

// sodium_memzero() is used because the compiler may drop an ordinary memset on memory that is
// about to be freed.
FakeRecebimentos::~FakeRecebimentos() { sodium_memzero(m_secreta.data(), size_t(m_secreta.size())); }

QStringList FakeRecebimentos::chamadas() const
{
    QStringList r;
    const auto lista = m_api.pedidos();
    for (const FakeWebApi::Pedido &p : lista)
        r << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
    return r;
}

QString FakeRecebimentos::chavePublicaBase64() const { return QString::fromLatin1(m_publica.toBase64()); }

// The hash is taken over the 32 raw key bytes, not over their base64 text. It follows the real key
// even when responderChave() makes the route send another one, which lets a test present a key
// that doesn't match the fingerprint.
QString FakeRecebimentos::impressao() const
{
    return QString::fromLatin1(QCryptographicHash::hash(m_publica, QCryptographicHash::Sha256).toHex());
}

QJsonObject FakeRecebimentos::abrir(const QString &seladas, bool *ok) const
{
    if (ok)
        *ok = false;
    const QByteArray caixa = QByteArray::fromBase64(seladas.toLatin1());
    // A sealed box is 48 bytes longer than its text (a one-time public key and an authentication
    // tag). Anything shorter can't be a box, and the subtraction below would give a negative size.
    // A box of 148 bytes leaves 100 bytes of text.
    if (caixa.size() < qsizetype(crypto_box_SEALBYTES))
        return QJsonObject();
    QByteArray texto(caixa.size() - qsizetype(crypto_box_SEALBYTES), '\0');
    // Opening a sealed box takes both halves of the recipient's key pair; a nonzero result means
    // it was made for another key or was altered.
    if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(texto.data()),
                             reinterpret_cast<const unsigned char *>(caixa.constData()),
                             static_cast<unsigned long long>(caixa.size()),
                             reinterpret_cast<const unsigned char *>(m_publica.constData()),
                             reinterpret_cast<const unsigned char *>(m_secreta.constData()))
        != 0)
        return QJsonObject();
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &e);
    // The parsed document holds its own data, so the decrypted bytes can be wiped at once, before
    // the early return for invalid JSON.
    sodium_memzero(texto.data(), size_t(texto.size()));
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return QJsonObject();
    if (ok)
        *ok = true;
    return doc.object();
}

// Builds one entry for definirBancos(). exigeTokenSandbox affects only the "sandbox" environment;
// "producao" is fixed at false.
QJsonObject FakeRecebimentos::banco(const QString &id, const QString &nome, bool disponivel, bool exigeTokenSandbox)
{
    auto ambiente = [](const char *qual, bool token) {
        return QJsonObject{{QStringLiteral("ambiente"), QLatin1String(qual)},
                           {QStringLiteral("exige_certificado"), true},
                           {QStringLiteral("exige_token_sandbox"), token}};
    };
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("nome"), nome},
                       {QStringLiteral("disponivel"), disponivel},
                       {QStringLiteral("portal"), QStringLiteral("https://developers.") + id + QStringLiteral(".exemplo")},
                       {QStringLiteral("escopos"), QJsonArray{QStringLiteral("cob.read"), QStringLiteral("cob.write"),
                                                              QStringLiteral("pix.read"), QStringLiteral("webhook.read"),
                                                              QStringLiteral("webhook.write")}},
                       {QStringLiteral("ambientes"), QJsonArray{ambiente("sandbox", exigeTokenSandbox), ambiente("producao", false)}}};
}

QJsonArray FakeRecebimentos::contas() const
{
    QJsonArray r;
    for (const QJsonObject &c : m_contas)
        r.append(c);
    return r;
}

QJsonObject FakeRecebimentos::conta(const QString &contaId) const
{
    const qsizetype i = indiceDaConta(contaId);
    return i < 0 ? QJsonObject() : m_contas.at(i);
}

QJsonObject FakeRecebimentos::credenciais(const QString &contaId) const { return m_credenciais.value(contaId); }

// Stores an account without sealed credentials or a code, so credenciais() stays empty for it
// until a submission arrives. Fields already given are kept; only a missing id, status or
// environment is filled in.
QString FakeRecebimentos::adicionarConta(const QJsonObject &conta)
{
    QJsonObject c = conta;
    // Going through QVariant accepts an id given as a number or as text, where
    // QJsonValue::toString() would give an empty string for a number.
    QString id = c.value(QStringLiteral("conta_id")).toVariant().toString();
    if (id.isEmpty()) {
        id = QString::number(m_proximaConta++);
        c.insert(QStringLiteral("conta_id"), id);
    }
    if (!c.contains(QStringLiteral("status")))
        c.insert(QStringLiteral("status"), QStringLiteral("ativa"));
    if (!c.contains(QStringLiteral("ambiente")))
        c.insert(QStringLiteral("ambiente"), QStringLiteral("sandbox"));
    m_contas.append(c);
    return id;
}

QJsonArray FakeRecebimentos::cobrancas() const
{
    QJsonArray r;
    for (const QJsonObject &c : m_cobrancas)
        r.append(c);
    return r;
}

QJsonObject FakeRecebimentos::cobranca(const QString &cobrancaId) const
{
    const qsizetype i = indiceDaCobranca(cobrancaId);
    return i < 0 ? QJsonObject() : m_cobrancas.at(i);
}

// Sets status and paga together, so that the two agree: moving a charge from "CONCLUIDA" to
// another status also turns paga back to false.
void FakeRecebimentos::mudarStatus(const QString &cobrancaId, const QString &status)
{
    const qsizetype i = indiceDaCobranca(cobrancaId);
    if (i < 0)
        return;
    m_cobrancas[i].insert(QStringLiteral("status"), status);
    m_cobrancas[i].insert(QStringLiteral("paga"), status == QLatin1String("CONCLUIDA"));
}

// Plans a failure for routes registered through servir(); one added straight on api() doesn't
// consult this list. The route's own handler doesn't run for a failed request, so no account or
// charge changes.
void FakeRecebimentos::falhar(const QByteArray &metodo, const QString &padrao, int status, const QString &erro,
                              const QJsonObject &extras, int vezes)
{
    auto f = std::make_shared<Falha>();
    f->metodo = metodo.toUpper();
    QStringList nomes;
    f->padrao = HttpDeTeste::compilar(padrao, &nomes);
    QJsonObject corpo = extras;
    // Inserted after the extras, so the erro argument wins over a key of the same name in them.
    corpo.insert(QStringLiteral("erro"), erro);
    f->resposta = FakeWebApi::Resposta::json(status, corpo);
    f->vezes = vezes;
    // servir() takes the first match from the front, so putting new failures there lets the newest
    // win; an older one for the same path applies again once the newer has run out.
    m_falhas.prepend(f);
}

void FakeRecebimentos::servir(const QByteArray &metodo, const QString &caminho, Tratador tratador)
{
    m_api.rota(metodo, caminho, [this, tratador = std::move(tratador)](const FakeWebApi::Pedido &p) {
        for (qsizetype i = 0; i < m_falhas.size(); ++i) {
            // A copy of the shared pointer, not a reference into the list: removeAt() below may
            // drop the list's own copy, and f->resposta is still read after that.
            const std::shared_ptr<Falha> f = m_falhas.at(i);
            if (f->metodo != p.metodo.toUpper() || !f->padrao.match(p.caminho).hasMatch())
                continue;
            // With vezes 2, the first match leaves 1, and the second reaches 0 and removes the
            // entry but still gets the failure; the third request goes to the handler.
            if (f->vezes > 0 && --f->vezes == 0)
                m_falhas.removeAt(i);
            return f->resposta;
        }
        return tratador(p);
    });
}

// Creates at most one charge per idempotency key. A repeat returns the charge as it is now,
// including any status change since then, and uses up neither an id nor a queued status.
FakeWebApi::Resposta FakeRecebimentos::criarCobranca(const FakeWebApi::Pedido &p)
{
    const QJsonObject corpo = p.json();
    const QString chave = corpo.value(QStringLiteral("idempotencia")).toString();
    if (chave.isEmpty())
        return erro(400, QStringLiteral("payload_invalido"));
    for (const QJsonObject &c : std::as_const(m_cobrancas)) {
        if (c.value(QStringLiteral("idempotencia")).toString() != chave)
            continue;
        // The values are compared as JSON, so the number 1500 and the text "1500" count as
        // different and give a conflict. Other fields, such as referencia, are not compared.
        if (c.value(QStringLiteral("valor_centavos")) != corpo.value(QStringLiteral("valor_centavos"))
            || c.value(QStringLiteral("conta_id")) != corpo.value(QStringLiteral("conta_id")))
            return erro(409, QStringLiteral("idempotencia_conflito"));
        return ok(c);
    }
    const QString id = QString::number(m_proximaCobranca++);
    const QString status = m_statusDasNovas.isEmpty() ? QStringLiteral("ATIVA") : m_statusDasNovas.takeFirst();
    QJsonObject c{{QStringLiteral("cobranca_id"), id},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("paga"), status == QLatin1String("CONCLUIDA")},
                  {QStringLiteral("link"), QStringLiteral("https://pix.exemplo/c/") + id},
                  {QStringLiteral("link_expira_em"), agoraMais(86400, true)},
                  {QStringLiteral("idempotencia"), chave},
                  {QStringLiteral("valor_centavos"), corpo.value(QStringLiteral("valor_centavos"))},
                  {QStringLiteral("conta_id"), corpo.value(QStringLiteral("conta_id"))},
                  {QStringLiteral("referencia"), corpo.value(QStringLiteral("referencia"))}};
    if (corpo.contains(QStringLiteral("encargos")))
        c.insert(QStringLiteral("encargos"), corpo.value(QStringLiteral("encargos")));
    // Stored before the connection may be closed below, so the repeated request finds this charge
    // through its key instead of creating a second one.
    m_cobrancas.append(c);
    // m_primeiraFechada is never reset, so this happens once per object, even if
    // fecharPrimeiraCobranca() is called again.
    if (m_fecharPrimeira && !m_primeiraFechada) {
        m_primeiraFechada = true;
        FakeWebApi::Resposta r = ok(c);
        r.fecharSemResponder = true;
        return r;
    }
    return ok(c);
}

// Handles both new accounts (empty contaId) and resubmissions. The unknown id and the unreadable
// seal are turned down before anything changes, so a rejected request uses no id and leaves the
// stored account and credentials as they were.
FakeWebApi::Resposta FakeRecebimentos::enviarConta(const FakeWebApi::Pedido &p, const QString &contaId)
{
    const QJsonObject corpo = p.json();
    qsizetype i = -1;
    if (!contaId.isEmpty()) {
        i = indiceDaConta(contaId);
        if (i < 0)
            return erro(404, QStringLiteral("conta_nao_encontrada"));
    }
    bool abriu = false;
    const QJsonObject credenciais = abrir(corpo.value(QStringLiteral("credenciais_seladas")).toString(), &abriu);
    if (!abriu)
        return erro(400, QStringLiteral("selo_invalido"));

    QJsonObject c;
    if (i < 0) {
        c.insert(QStringLiteral("conta_id"), QString::number(m_proximaConta++));
        c.insert(QStringLiteral("ambiente"), corpo.value(QStringLiteral("ambiente")).toString());
        c.insert(QStringLiteral("da_empresa"), corpo.value(QStringLiteral("da_empresa")).toBool());
        c.insert(QStringLiteral("status"), QStringLiteral("pendente_confirmacao"));
    } else {
        // Works on a copy that replaces the stored account further down. An active account keeps
        // its status while the new data waits for its code; one in another status, including
        // "desativada", goes back to waiting.
        c = m_contas.at(i);
        if (c.value(QStringLiteral("status")).toString() == QLatin1String("ativa"))
            c.insert(QStringLiteral("pendente"), QJsonObject{{QStringLiteral("status"), QStringLiteral("pendente_confirmacao")}});
        else
            c.insert(QStringLiteral("status"), QStringLiteral("pendente_confirmacao"));
    }
    // Only keys present in the body are copied, so a resubmission that leaves out apelido keeps
    // the old one.
    for (const char *k : {"banco", "client_id", "chave_pix", "apelido"})
        if (corpo.contains(QLatin1String(k)))
            c.insert(QLatin1String(k), corpo.value(QLatin1String(k)));
    // Copied at the time of submission: a later definirCertificado() doesn't change accounts
    // already stored.
    c.insert(QStringLiteral("titular"), m_certificado.value(QStringLiteral("titular")));
    c.insert(QStringLiteral("documento"), m_certificado.value(QStringLiteral("documento")));
    c.insert(QStringLiteral("dias_para_vencer"), m_certificado.value(QStringLiteral("dias_para_vencer")));
    const QString id = c.value(QStringLiteral("conta_id")).toString();
    if (i < 0)
        m_contas.append(c);
    else
        m_contas[i] = c;
    m_credenciais.insert(id, credenciais);
    return ok({{QStringLiteral("conta_id"), id},
               {QStringLiteral("certificado"), m_certificado},
               {QStringLiteral("codigo_enviado_para"), QStringLiteral("dono@imobiliaria.exemplo")}});
}

// Returns the first match in insertion order, or -1, which callers must check before indexing. The
// id is compared as text, so a stored number 501 matches "501" from the path. The index holds only
// until the list changes.
qsizetype FakeRecebimentos::indiceDaConta(const QString &contaId) const
{
    for (qsizetype i = 0; i < m_contas.size(); ++i)
        if (m_contas.at(i).value(QStringLiteral("conta_id")).toVariant().toString() == contaId)
            return i;
    return -1;
}

qsizetype FakeRecebimentos::indiceDaCobranca(const QString &cobrancaId) const
{
    for (qsizetype i = 0; i < m_cobrancas.size(); ++i)
        if (m_cobrancas.at(i).value(QStringLiteral("cobranca_id")).toVariant().toString() == cobrancaId)
            return i;
    return -1;
}
