/*
 * Imitates the server of the field inspection together with the phone that fills it in. One
 * catch-all route serves both the application's session calls and the phone's calls, after giving
 * queued failures the first chance to answer. The phone side learns the key from the link, opens
 * the sealed package and seals entries, which go into the same m_sessoes the routes read. Entries
 * wait there until the application confirms them, and then they are removed. The VistoriaDeTeste
 * helpers at the end fill the local database and photo folder with sample inspections.
 */
#include "FakeVistoriaCampo.h"

#include "banco/DbLocal.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>

namespace {

// O rótulo dos dados associados, como a página do celular o escreve
const char *const kRotulo = "tarvelo-campo-v01";
// 5,242,880 bytes; a package of exactly this size is still accepted.
constexpr qsizetype kLimitePacote = 5 * 1024 * 1024;

using Resposta = FakeWebApi::Resposta;

Resposta naoEncontrada() { return Resposta::json(404, QJsonObject{{"erro", "sessao_nao_encontrada"}}); }

QRegularExpression comoPadrao(const QString &padrao)
{
    // Escaping comes first so that dots and the like stay literal. It also escapes the braces,
    // which the next line has to restore before placeholders can be recognised.
    QString re = QRegularExpression::escape(padrao);
    re.replace(QStringLiteral("\\{"), QStringLiteral("{")).replace(QStringLiteral("\\}"), QStringLiteral("}"));
    re.replace(QRegularExpression(QStringLiteral("\\{[a-z_]+\\}")), QStringLiteral("[^/]+"));
    // Only a star at the very end is a wildcard. The two characters cut off are the backslash and
    // the star.
    if (re.endsWith(QStringLiteral("\\*")))
        re = re.chopped(2) + QStringLiteral(".*");
    return QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$'));
}

// AES-256-GCM pelo OpenSSL, onde a CPU não tem o que a libsodium pede
QByteArray gcm(bool cifrar, const QByteArray &chave, const QByteArray &nonce, const QByteArray &ad,
               const QByteArray &entrada, QByteArray *etiqueta, bool *ok)
{
    *ok = false;
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    QByteArray saida(entrada.size() + 16, '\0');
    int n = 0, f = 0;
    auto u = [](const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); };
    // The order is required by OpenSSL: choose the cipher, set the nonce length, then give key and
    // nonce, then the associated data (null output), and last the content. The && chain stops at
    // the first step that fails.
    bool bom = EVP_CipherInit_ex(c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, cifrar ? 1 : 0) == 1
               && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1
               && EVP_CipherInit_ex(c, nullptr, nullptr, u(chave), u(nonce), cifrar ? 1 : 0) == 1
               && EVP_CipherUpdate(c, nullptr, &n, u(ad), int(ad.size())) == 1
               && EVP_CipherUpdate(c, reinterpret_cast<unsigned char *>(saida.data()), &n, u(entrada),
                                   int(entrada.size()))
                      == 1;
    // When decrypting, the expected tag must be in place before the final step, because that is
    // where it is compared. A wrong key, altered data or other associated data make that step
    // fail.
    if (bom && !cifrar)
        bom = EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, etiqueta->data()) == 1;
    bom = bom && EVP_CipherFinal_ex(c, reinterpret_cast<unsigned char *>(saida.data()) + n, &f) == 1;
    // When encrypting, the tag exists only after the final step, so it is fetched here.
    if (bom && cifrar) {
        etiqueta->resize(16);
        bom = EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, etiqueta->data()) == 1;
    }
    EVP_CIPHER_CTX_free(c);
    *ok = bom;
    // GCM output is as long as its input, so the 16 spare bytes are cut off. On failure nothing is
    // returned, not even the partly decrypted bytes.
    saida.resize(entrada.size());
    return bom ? saida : QByteArray();
}

} // namespace

FakeVistoriaCampo::FakeVistoriaCampo()
{
    if (sodium_init() < 0)
        qWarning("FakeVistoriaCampo: a libsodium não iniciou");
    montarRotas();
}

FakeVistoriaCampo::~FakeVistoriaCampo() = default;

// Gives each received request as "GET /path?query", leaving out the question mark when there is no
// query.
QStringList FakeVistoriaCampo::chamadas() const
{
    QStringList lista;
    for (const FakeWebApi::Pedido &p : m_api.pedidos())
        lista << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho
                     + (p.consulta.isEmpty() ? QString() : QLatin1Char('?') + p.consulta);
    return lista;
}

// value() returns a default session for an unknown code, so the result is then empty and no
// session is created by asking.
QByteArray FakeVistoriaCampo::pacoteSelado(const QString &codigo) const { return m_sessoes.value(codigo).pacote; }

QList<FakeVistoriaCampo::Lancamento> FakeVistoriaCampo::lancamentos(const QString &codigo) const
{
    return m_sessoes.value(codigo).lancamentos;
}

int FakeVistoriaCampo::confirmadoAte(const QString &codigo) const { return m_sessoes.value(codigo).confirmado; }

// Opens a session with no package. The counter is shared with receberPacote: if it stands at 3,
// this gives "alheia3" and the next upload gets "vc0004".
QString FakeVistoriaCampo::abrirSessaoAlheia()
{
    const QString codigo = QStringLiteral("alheia%1").arg(m_proximoCodigo++);
    m_sessoes.insert(codigo, Sessao{});
    return codigo;
}

void FakeVistoriaCampo::abertoEm(const QString &codigo, const QString &texto)
{
    // The check matters because operator[] on the next line would create the session if it were
    // missing.
    if (m_sessoes.contains(codigo))
        m_sessoes[codigo].abertoEm = texto;
}

// Queues a failure for matching requests. An empty corpo means a response with no body at all, not
// an empty JSON object.
void FakeVistoriaCampo::falhar(const QByteArray &verbo, const QString &padrao, int status, const QJsonObject &corpo,
                               int vezes)
{
    m_falhas.append(Falha{verbo, padrao,
                          corpo.isEmpty() ? Resposta::bytes(status, QByteArray(), QByteArray()) : Resposta::json(status, corpo),
                          vezes});
}

// Sends the bytes as they are but labels them JSON, so a test can deliver a body that does not
// parse.
void FakeVistoriaCampo::falharBruto(const QByteArray &verbo, const QString &padrao, int status, const QByteArray &corpo,
                                    int vezes)
{
    m_falhas.append(Falha{verbo, padrao, Resposta::bytes(status, corpo, "application/json"), vezes});
}

void FakeVistoriaCampo::responder(const QByteArray &verbo, const QString &padrao, const FakeWebApi::Resposta &resposta,
                                  int vezes)
{
    m_falhas.append(Falha{verbo, padrao, resposta, vezes});
}

bool FakeVistoriaCampo::falhaPendente(const FakeWebApi::Pedido &p, FakeWebApi::Resposta *resposta)
{
    // Searches from the newest to the oldest, so a failure queued later hides an earlier one for
    // the same route until it is used up.
    for (qsizetype i = m_falhas.size() - 1; i >= 0; --i) {
        Falha &f = m_falhas[i];
        if (f.verbo != p.metodo || !comoPadrao(f.padrao).match(p.caminho).hasMatch())
            continue;
        *resposta = f.resposta;
        // With vezes at 2 the answer is given twice; 0 or less still gives it once. The response
        // was copied out before this, because f is no longer valid after removeAt.
        if (--f.vezes <= 0)
            m_falhas.removeAt(i);
        return true;
    }
    return false;
}

// Serves both the first upload and the replacement. The hash and size checks apply to both, the
// session limit only to new ones.
FakeWebApi::Resposta FakeVistoriaCampo::receberPacote(const FakeWebApi::Pedido &p, const QString &codigo, bool novo)
{
    if (p.cabecalho("X-Conteudo-Sha256") != sha256(p.corpo).toLatin1())
        return Resposta::json(400, QJsonObject{{"erro", "sha256_diferente"}});
    if (p.corpo.size() > kLimitePacote)
        return Resposta::json(413, QJsonObject{{"erro", "grande_demais"}});
    // Only the package changes: entries already received and the confirmed position stay. The
    // route has already made sure that the session exists.
    if (!novo) {
        m_sessoes[codigo].pacote = p.corpo;
        return Resposta::bytes(204, QByteArray(), QByteArray());
    }
    // Sessions opened by abrirSessaoAlheia count too, so a test can use them to fill up the 20
    // places.
    if (m_sessoes.size() >= 20)
        return Resposta::json(409, QJsonObject{{"erro", "sessoes_demais"},
                                               {"mensagem", QString()}});
    // Padded to four digits: counter 7 gives "vc0007".
    QString novoCodigo = QStringLiteral("vc%1").arg(m_proximoCodigo++, 4, 10, QLatin1Char('0'));
    // A forced code serves one upload only. If it is empty, the answer is a 201 without "codigo"
    // and no session is stored.
    if (m_forcarCodigo) {
        m_forcarCodigo = false;
        if (m_codigoForcado.isEmpty())
            return Resposta::json(201, QJsonObject{{"expira_em", m_expira}});
        novoCodigo = m_codigoForcado;
    }
    Sessao s;
    s.pacote = p.corpo;
    s.expira = m_expira;
    s.diasPedidos = p.cabecalho("X-Expira-Dias").toInt();
    m_sessoes.insert(novoCodigo, s);
    QJsonObject r{{"codigo", novoCodigo}, {"expira_em", m_expira}};
    if (!m_semLinkBase)
        r.insert("link_base", m_api.endereco() + QStringLiteral("/v/") + novoCodigo);
    return Resposta::json(201, r);
}

// Registers a single route for every verb and path and sorts them out inside, so that queued
// failures can intercept any call, even one to an unknown path.
void FakeVistoriaCampo::montarRotas()
{
    m_api.rota("*", "/*", [this](const FakeWebApi::Pedido &p) -> Resposta {
        Resposta falha;
        if (falhaPendente(p, &falha))
            return falha;

        static const QRegularExpression raiz(QStringLiteral("^/v1/vistorias/campo$"));
        static const QRegularExpression sessao(QStringLiteral("^/v1/vistorias/campo/([^/]+)(/.*)?$"));
        // Group 1 is the session code and group 3 the entry id. Group 3 is empty for "pacote",
        // which is how the POST branch below tells the two apart.
        static const QRegularExpression celular(QStringLiteral("^/celular/([^/]+)/(pacote|lancamentos/([^/]+))$"));

        if (raiz.match(p.caminho).hasMatch() && p.metodo == "POST")
            return receberPacote(p, QString(), true);

        if (const auto m = celular.match(p.caminho); m.hasMatch()) {
            const QString codigo = m.captured(1);
            if (!m_sessoes.contains(codigo))
                return naoEncontrada();
            Sessao &s = m_sessoes[codigo];
            if (m.captured(2) == QLatin1String("pacote") && p.metodo == "GET") {
                // Only the first download sets the opening time, so a text put there through
                // abertoEm is kept.
                if (s.abertoEm.isEmpty())
                    s.abertoEm = QStringLiteral("2026-12-29T13:45:00Z");
                return Resposta::bytes(200, s.pacote);
            }
            if (p.metodo == "POST" && !m.captured(3).isEmpty()) {
                const QString id = m.captured(3);
                // Ids must be unique among the entries still held by this session. A confirmed
                // entry has been removed, so its id no longer counts.
                for (const Lancamento &l : std::as_const(s.lancamentos))
                    if (l.id == id)
                        return Resposta::json(409, QJsonObject{{"erro", "id_repetido"}});
                Lancamento l;
                // The counter serves all sessions, so numbers rise within a session but may have
                // gaps.
                l.seq = m_proximoSeq++;
                l.id = id;
                // Anything other than "foto", including a missing header, is stored as "json".
                l.tipo = p.cabecalho("X-Tipo") == "foto" ? QStringLiteral("foto") : QStringLiteral("json");
                l.envelope = p.corpo;
                l.sha256 = sha256(p.corpo);
                s.lancamentos.append(l);
                return Resposta::json(201, QJsonObject{{"seq", l.seq}});
            }
            return Resposta::json(405, QJsonObject{{"erro", "metodo"}});
        }

        // Group 2 keeps its leading slash and is empty for the session itself, which is why the
        // comparisons below use "/pacote" and not "pacote".
        const auto m = sessao.match(p.caminho);
        if (!m.hasMatch())
            return Resposta::json(404, QJsonObject{{"erro", "rota_inexistente"}});
        const QString codigo = m.captured(1);
        const QString resto = m.captured(2);
        if (!m_sessoes.contains(codigo))
            return naoEncontrada();
        Sessao &s = m_sessoes[codigo];

        if (resto.isEmpty() && p.metodo == "GET") {
            int pendentes = 0;
            // Counts entries beyond the confirmed position; those waiting count whether or not
            // they have been listed.
            for (const Lancamento &l : std::as_const(s.lancamentos))
                pendentes += l.seq > s.confirmado ? 1 : 0;
            QJsonObject r{{"expira_em", s.expira}, {"pendentes", pendentes}};
            r.insert("aberto_em", s.abertoEm.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.abertoEm));
            return Resposta::json(200, r);
        }
        if (resto.isEmpty() && p.metodo == "DELETE") {
            // This leaves the reference s without a target, so the branch must return without
            // using it again.
            m_sessoes.remove(codigo);
            return Resposta::bytes(204, QByteArray(), QByteArray());
        }
        if (resto == QLatin1String("/pacote") && p.metodo == "PUT")
            return receberPacote(p, codigo, false);
        if (resto == QLatin1String("/lancamentos") && p.metodo == "GET") {
            // With m_ignorarDepois set, the cursor is treated as 0 and entries the application has
            // already seen are listed again.
            const int depois = m_ignorarDepois ? 0 : p.query().queryItemValue("depois").toInt();
            // A missing or zero limit becomes 1, so a page can always move forward.
            const int limite = std::max(1, p.query().queryItemValue("limite").toInt());
            QList<Lancamento> lista;
            for (const Lancamento &l : std::as_const(s.lancamentos))
                if (l.seq > depois)
                    lista.append(l);
            // Worked out before the cut, when the full count is still known: three entries with a
            // limit of 2 give true.
            const bool mais = lista.size() > limite;
            lista = lista.mid(0, limite);
            // Reverses only the chosen page, so a test changes the order of its entries but not
            // which ones are in it.
            if (m_embaralhar)
                std::reverse(lista.begin(), lista.end());
            QJsonArray itens;
            for (const Lancamento &l : std::as_const(lista)) {
                QJsonObject o{{"seq", l.seq}, {"id", l.id}, {"tipo", l.tipo}};
                if (!l.sha256.isEmpty())
                    o.insert("sha256", l.sha256);
                itens.append(o);
            }
            return Resposta::json(200, QJsonObject{{"lancamentos", itens}, {"mais", mais}});
        }
        if (resto.startsWith(QLatin1String("/arquivos/")) && p.metodo == "GET") {
            // "/arquivos/" has 10 characters, so the id is whatever follows it.
            const QString id = resto.mid(10);
            for (const Lancamento &l : std::as_const(s.lancamentos))
                if (l.id == id)
                    return Resposta::bytes(200, l.envelope);
            return Resposta::json(404, QJsonObject{{"erro", "arquivo_nao_encontrado"}});
        }
        if (resto == QLatin1String("/confirmar") && p.metodo == "POST") {
            const int ate = p.json().value("ate_seq").toInt();
            // The position never goes back: confirming 5 after 8 leaves it at 8.
            s.confirmado = std::max(s.confirmado, ate);
            // Confirming deletes the entries, so their files answer 404 from then on. The
            // application must have saved them before it calls this.
            s.lancamentos.erase(std::remove_if(s.lancamentos.begin(), s.lancamentos.end(),
                                               [ate](const Lancamento &l) { return l.seq <= ate; }),
                                s.lancamentos.end());
            return Resposta::json(200, QJsonObject{{"ok", true}});
        }
        return Resposta::json(405, QJsonObject{{"erro", "metodo"}});
    });
}

// --- Celular ---

bool FakeVistoriaCampo::conhecerLink(const QString &link)
{
    const QUrl url(link);
    const QByteArray chave =
        QByteArray::fromBase64(url.fragment(QUrl::FullyEncoded).toLatin1(),
                               QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (chave.size() != 32)
        return false;
    m_chave = chave;
    return true;
}

// An unknown session, a missing key and a package that does not open all give the same empty
// object.
QJsonObject FakeVistoriaCampo::pacoteAberto(const QString &codigo) const
{
    bool ok = false;
    const QByteArray claro = abrir(dadosDoPacote(), pacoteSelado(codigo), &ok);
    return ok ? QJsonDocument::fromJson(claro).object() : QJsonObject();
}

// Adds an entry without going through HTTP and without checking for a repeated id or a readable
// envelope, so tests can plant broken ones. Returns the id, or an empty string if the session does
// not exist.
QString FakeVistoriaCampo::lancarBruto(const QString &codigo, const QString &tipo, const QByteArray &envelope,
                                       const QString &id, const QString &sha)
{
    if (!m_sessoes.contains(codigo))
        return QString();
    Lancamento l;
    l.seq = m_proximoSeq++;
    l.id = id.isEmpty() ? QStringLiteral("e%1").arg(m_proximoId++) : id;
    l.tipo = tipo;
    l.envelope = envelope;
    // "auto" computes the real hash. Any other text is stored as it is, so a test can announce a
    // wrong hash, or with an empty one have the listing leave the field out.
    l.sha256 = sha == QLatin1String("auto") ? sha256(envelope) : sha;
    m_sessoes[codigo].lancamentos.append(l);
    return l.id;
}

QString FakeVistoriaCampo::lancar(const QString &codigo, const QJsonObject &entrada, const QString &idFixo)
{
    // The id must be fixed before sealing because it is part of the associated data. The same id
    // is then passed on, so that lancarBruto does not draw another.
    const QString id = idFixo.isEmpty() ? QStringLiteral("e%1").arg(m_proximoId++) : idFixo;
    return lancarBruto(codigo, QStringLiteral("json"),
                       selar(dadosAssociados(codigo, id), QJsonDocument(entrada).toJson(QJsonDocument::Compact)), id);
}

QString FakeVistoriaCampo::lancarFoto(const QString &codigo, const QByteArray &jpeg, const QString &idFixo)
{
    // Shares its counter with lancar, so an entry "e1" is followed by a photo "f2".
    const QString id = idFixo.isEmpty() ? QStringLiteral("f%1").arg(m_proximoId++) : idFixo;
    return lancarBruto(codigo, QStringLiteral("foto"), selar(dadosAssociados(codigo, id), jpeg), id);
}

// Builds the envelope as one version byte, a 12-byte nonce, the ciphertext and a 16-byte tag: 100
// bytes of content give 129. Without a known key the result is empty.
QByteArray FakeVistoriaCampo::selar(const QByteArray &ad, const QByteArray &claro) const
{
    if (m_chave.size() != 32)
        return {};
    QByteArray nonce(12, '\0');
    // The nonce must be new for each envelope, since repeating one under the same key breaks GCM's
    // protection.
    randombytes_buf(nonce.data(), 12);
    QByteArray cifrado;
    // libsodium offers AES-GCM only on processors with the needed instructions; elsewhere OpenSSL
    // does the work.
    if (crypto_aead_aes256gcm_is_available()) {
        // libsodium writes the tag right after the ciphertext. The other branch appends it by
        // hand, so both give the same layout and either can open what the other sealed.
        cifrado.resize(claro.size() + crypto_aead_aes256gcm_ABYTES);
        unsigned long long n = 0;
        crypto_aead_aes256gcm_encrypt(reinterpret_cast<unsigned char *>(cifrado.data()), &n,
                                      reinterpret_cast<const unsigned char *>(claro.constData()), quint64(claro.size()),
                                      reinterpret_cast<const unsigned char *>(ad.constData()), quint64(ad.size()),
                                      nullptr, reinterpret_cast<const unsigned char *>(nonce.constData()),
                                      reinterpret_cast<const unsigned char *>(m_chave.constData()));
    } else {
        QByteArray etiqueta;
        bool ok = false;
        cifrado = gcm(true, m_chave, nonce, ad, claro, &etiqueta, &ok) + etiqueta;
    }
    return QByteArray(1, '\x01') + nonce + cifrado;
}

// Reverses selar and needs the same associated data. ok may be null; when given, it tells a
// failure apart from content that is really empty.
QByteArray FakeVistoriaCampo::abrir(const QByteArray &ad, const QByteArray &envelope, bool *ok) const
{
    if (ok)
        *ok = false;
    // 29 is 1 + 12 + 16, an envelope with empty content. The check also keeps the size computed
    // below from going negative.
    if (m_chave.size() != 32 || envelope.size() < 29 || envelope.at(0) != '\x01')
        return {};
    const QByteArray nonce = envelope.mid(1, 12);
    const QByteArray cifrado = envelope.mid(13);
    QByteArray claro;
    bool aberto = false;
    if (crypto_aead_aes256gcm_is_available()) {
        claro.resize(cifrado.size() - crypto_aead_aes256gcm_ABYTES);
        unsigned long long n = 0;
        aberto = crypto_aead_aes256gcm_decrypt(reinterpret_cast<unsigned char *>(claro.data()), &n, nullptr,
                                               reinterpret_cast<const unsigned char *>(cifrado.constData()),
                                               quint64(cifrado.size()),
                                               reinterpret_cast<const unsigned char *>(ad.constData()), quint64(ad.size()),
                                               reinterpret_cast<const unsigned char *>(nonce.constData()),
                                               reinterpret_cast<const unsigned char *>(m_chave.constData()))
                 == 0;
    } else {
        // The last 16 bytes are the tag, and what comes before them is the ciphertext.
        QByteArray etiqueta = cifrado.right(16);
        claro = gcm(false, m_chave, nonce, ad, cifrado.chopped(16), &etiqueta, &aberto);
    }
    if (ok)
        *ok = aberto;
    return aberto ? claro : QByteArray();
}

// For session "vc0007" and entry "e3" this gives "tarvelo-campo-v01|vc0007|e3". An envelope copied
// to another session or id therefore fails to open.
QByteArray FakeVistoriaCampo::dadosAssociados(const QString &codigo, const QString &id)
{
    return QByteArray(kRotulo) + '|' + codigo.toUtf8() + '|' + id.toUtf8();
}

// Carries no session code, so a package opens under whichever code the server gives it.
QByteArray FakeVistoriaCampo::dadosDoPacote() { return QByteArray(kRotulo) + "|pacote"; }

QString FakeVistoriaCampo::sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// --- Vistorias de teste ---

namespace VistoriaDeTeste {

namespace {

// Runs one INSERT on the default database connection, which must be open already. Returns the new
// row id, or 0 after a warning if the statement fails.
int inserir(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q;
    // Values are bound by position, so each list must follow the order of the question marks in
    // its SQL.
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning().noquote() << "VistoriaDeTeste:" << q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toInt();
}

} // namespace

int novoImovel(const QString &identificacao, const QString &endereco, const QString &nr, const QString &cidade)
{
    return inserir(QStringLiteral("INSERT INTO imoveis (tipo, identificacao, endereco, nr, cidade) VALUES ('apartamento', ?, ?, ?, ?)"),
                   {identificacao, endereco, nr, cidade});
}

int novoContrato(int idImovel)
{
    return inserir(QStringLiteral("INSERT INTO contratos (id_imovel, situacao) VALUES (?, 'ativo')"), {idImovel});
}

int novaVistoria(int idContrato, const QString &tipo, int idBase, const QString &data)
{
    return inserir(QStringLiteral("INSERT INTO vistorias (id_contrato, tipo, data, vistoriador, id_base, criado_em) "
                                  "VALUES (?, ?, ?, 'Marta Vistoriadora', ?, '2026-12-01 09:00:00')"),
                   {idContrato, tipo, data, idBase});
}

int novoComodo(int idVistoria, const QString &nome, int ordem)
{
    // The columns put ordem before nome, the reverse of the parameters, and the value list follows
    // the columns.
    return inserir(QStringLiteral("INSERT INTO vistoria_comodos (id_vistoria, ordem, nome) VALUES (?, ?, ?)"),
                   {idVistoria, ordem, nome});
}

int novoItem(int idComodo, const QString &nome, int ordem, const QString &estado, const QString &observacao)
{
    return inserir(QStringLiteral("INSERT INTO vistoria_itens (id_comodo, ordem, nome, estado, observacao, valor_reparo) "
                                  "VALUES (?, ?, ?, ?, ?, '0.00')"),
                   {idComodo, ordem, nome, estado, observacao});
}

// Draws a picture that depends only on its arguments, so different seeds give tests
// distinguishable photos and the same seed repeats the drawing.
QByteArray jpeg(int largura, int altura, int semente, int qualidade)
{
    QImage imagem(largura, altura, QImage::Format_RGB32);
    // The modulo keeps the hue in range: seed 10 gives 470 % 360 = 110.
    imagem.fill(QColor::fromHsv((semente * 47) % 360, 120, 220));
    QPainter p(&imagem);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv((semente * 31 + i * 67) % 360, 200, 150));
        // std::max avoids a division by zero for an empty size. With seed 1, width 100 and i = 3,
        // x is (13 + 291) % 100 = 4.
        p.drawEllipse((semente * 13 + i * 97) % std::max(1, largura), (semente * 7 + i * 53) % std::max(1, altura),
                      largura / 5 + i, altura / 6 + i);
    }
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "JPEG", qualidade);
    return bytes;
}

// Writes the large ("-g.jpg") and small ("-m.jpg") files and then the database row. The row comes
// last, so a failed write returns false without leaving a row that points to it.
bool novaFoto(int idVistoria, int idComodo, const QString &idFoto, int ordem, const QByteArray &grande,
              const QByteArray &pequena, const QString &idFotoBase)
{
    const QString pasta = DbLocal::pastaDeDados() + QStringLiteral("/db/vistorias/") + QString::number(idVistoria);
    if (!QDir().mkpath(pasta))
        return false;
    for (const auto &[sufixo, bytes] : {qMakePair(QStringLiteral("-g.jpg"), grande), qMakePair(QStringLiteral("-m.jpg"), pequena)}) {
        // An empty array skips that file but not the row, which lets a test register a photo whose
        // file is missing.
        if (bytes.isEmpty())
            continue;
        QFile f(pasta + QLatin1Char('/') + idFoto + sufixo);
        // A short write counts as a failure too, not just a file that does not open.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return inserir(QStringLiteral("INSERT INTO vistoria_fotos (id_vistoria, id, id_comodo, ordem, criado_em, id_foto_base) "
                                  "VALUES (?, ?, ?, ?, '2026-12-01 10:00:00', ?)"),
                   {idVistoria, idFoto, idComodo, ordem, idFotoBase})
           > 0;
}

} // namespace VistoriaDeTeste
