/*
 * Simulates the ad publishing API, the public site that serves the photos and the postal code
 * lookup, keeping what arrives so tests can inspect it. The three servers share this object's
 * state: photos uploaded to the API become readable on the site once their ad is stored. A
 * publication needs an order: the config and both sizes of each listed photo must be in place
 * before the ad itself. Failures scheduled with falharProxima are answered ahead of the normal
 * rules and leave the stored data alone.
 */
#include "FakeAnuncios.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>

namespace {

using Resposta = FakeWebApi::Resposta;

Resposta erro(int status, const QString &codigo)
{
    return Resposta::json(status, QJsonObject{{QStringLiteral("erro"), codigo}});
}

} // namespace

FakeAnuncios::FakeAnuncios()
{
    m_api.usarComoApi();
    m_site.apontar("TARVELO_SITE");
    m_cep.apontar("TARVELO_CEP");
    montar();
}

FakeAnuncios::~FakeAnuncios() = default;

void FakeAnuncios::cep(const QString &cep, const QString &ibge) { m_ceps.insert(cep, ibge); }

// The key is method, space and path, as in "PUT /v1/anuncios/7", and must match the request
// exactly. An empty codigo gives the status with an empty JSON object. Only the API consults these
// failures, not the site or the postal code server.
void FakeAnuncios::falharProxima(const QString &verboECaminho, int status, const QString &codigo)
{
    m_falhas.insert(verboECaminho, {status, codigo});
}

// Both sizes share one store, keyed "7/abc-g" for the large photo and "7/abc-m" for the miniature;
// one that never arrived gives an empty array.
QByteArray FakeAnuncios::foto(int idLocal, const QString &id, bool grande) const
{
    return m_fotos.value(QStringLiteral("%1/%2-%3").arg(idLocal).arg(id, grande ? QStringLiteral("g") : QStringLiteral("m")));
}

// Sets what indice reports about the ad, which need not be published yet. Without a mark, it
// reports no_ar, on the portal and with no reason.
void FakeAnuncios::marcar(int idLocal, const QString &situacao, bool noPortal, const QString &motivo)
{
    m_estado.insert(idLocal, {situacao, {noPortal, motivo}});
}

QStringList FakeAnuncios::ordem() const
{
    QStringList lista;
    for (const FakeWebApi::Pedido &p : m_api.pedidos())
        lista << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
    return lista;
}

QString FakeAnuncios::recusaDaFoto(const QByteArray &jpeg, bool grande, const QString &id)
{
    if (jpeg.size() < 4 || !jpeg.startsWith("\xFF\xD8"))
        return QStringLiteral("nao_e_jpeg");
    if (jpeg.size() > (grande ? 614400 : 81920))
        return QStringLiteral("foto_grande");
    // Os segmentos até o começo da imagem: nenhum APP1 (EXIF, XMP)
    qsizetype i = 2;
    // Starts at 2, past the FF D8 signature. A segment is FF, a marker byte and a big-endian
    // length that counts its own two bytes but not the marker, hence 2 + tamanho: a first segment
    // of length 00 10 (16) moves i from 2 to 20. The bounds test comes first so the four header
    // bytes can be read, and it refuses a file that ends before the scan.
    for (;;) {
        if (i + 4 > jpeg.size() || quint8(jpeg.at(i)) != 0xFF)
            return QStringLiteral("nao_e_jpeg");
        const quint8 marca = quint8(jpeg.at(i + 1));
        if (marca == 0xDA)
            break;
        if (marca == 0xE1)
            return QStringLiteral("foto_com_metadados");
        const int tamanho = (quint8(jpeg.at(i + 2)) << 8) | quint8(jpeg.at(i + 3));
        i += 2 + tamanho;
    }
    // The id is the first 16 lowercase hex digits of the SHA-256 of the large version. The
    // miniature carries the same id but has other bytes, so it can't be checked this way.
    if (grande && QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha256).toHex().left(16)) != id)
        return QStringLiteral("foto_id_diferente");
    return QString();
}

// Returns true, with *r filled, when a failure was scheduled for this request. take removes the
// entry, so it is served once and a retry can reach the normal rules.
bool FakeAnuncios::roteiro(const FakeWebApi::Pedido &p, FakeWebApi::Resposta *r)
{
    const QString chave = QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
    if (!m_falhas.contains(chave))
        return false;
    const auto f = m_falhas.take(chave);
    *r = f.second.isEmpty() ? Resposta::json(f.first, QJsonObject()) : erro(f.first, f.second);
    return true;
}

// Combines the stored ads, photos and broker photos. grande and miniatura say whether those bytes
// really arrived, not just that the ad mentions the photo.
QJsonObject FakeAnuncios::indice() const
{
    QJsonArray anuncios;
    for (auto it = m_anuncios.cbegin(); it != m_anuncios.cend(); ++it) {
        const int id = it.key();
        QJsonArray fotos;
        for (const QJsonValue &v : it.value().value(QStringLiteral("fotos")).toArray()) {
            const QString foto = v.toObject().value(QStringLiteral("id")).toString();
            fotos.append(QJsonObject{{QStringLiteral("id"), foto},
                                     {QStringLiteral("grande"), m_fotos.contains(QStringLiteral("%1/%2-g").arg(id).arg(foto))},
                                     {QStringLiteral("miniatura"), m_fotos.contains(QStringLiteral("%1/%2-m").arg(id).arg(foto))}});
        }
        // A "pausado" in the ad's own data overrides the marked situation, but no_portal and the
        // reason still come from the mark.
        const auto estado = m_estado.value(id, {QStringLiteral("no_ar"), {true, QString()}});
        QJsonObject e{{QStringLiteral("id_local"), id},
                      {QStringLiteral("codigo"), codigo(id)},
                      {QStringLiteral("url"), QStringLiteral("https://vitrine.exemplo/imovel/") + codigo(id)},
                      {QStringLiteral("situacao_servidor"), it.value().value(QStringLiteral("situacao")).toString() == QLatin1String("pausado")
                                                                ? QStringLiteral("pausado") : estado.first},
                      {QStringLiteral("no_portal"), estado.second.first},
                      {QStringLiteral("motivo_fora_do_portal"), estado.second.second},
                      {QStringLiteral("fotos"), fotos}};
        anuncios.append(e);
    }
    // As fotos que chegaram antes do anúncio também contam (publicação que caiu no meio)
    QHash<int, QSet<QString>> soFotos;
    for (auto it = m_fotos.cbegin(); it != m_fotos.cend(); ++it) {
        // A key such as "7/0123456789abcdef-g" splits into ad 7 and the 16-digit id; left(16)
        // drops the -g or -m, and the set joins both sizes into one entry.
        const int id = it.key().section(QLatin1Char('/'), 0, 0).toInt();
        if (!m_anuncios.contains(id))
            soFotos[id].insert(it.key().section(QLatin1Char('/'), 1).left(16));
    }
    for (auto it = soFotos.cbegin(); it != soFotos.cend(); ++it) {
        QJsonArray fotos;
        for (const QString &foto : it.value())
            fotos.append(QJsonObject{{QStringLiteral("id"), foto},
                                     {QStringLiteral("grande"), m_fotos.contains(QStringLiteral("%1/%2-g").arg(it.key()).arg(foto))},
                                     {QStringLiteral("miniatura"), m_fotos.contains(QStringLiteral("%1/%2-m").arg(it.key()).arg(foto))}});
        anuncios.append(QJsonObject{{QStringLiteral("id_local"), it.key()},
                                    {QStringLiteral("situacao_servidor"), QStringLiteral("incompleto")},
                                    {QStringLiteral("fotos"), fotos}});
    }
    QJsonArray corretores;
    for (auto it = m_corretores.cbegin(); it != m_corretores.cend(); ++it)
        corretores.append(QJsonObject{
            {QStringLiteral("id_pessoa"), it.key()},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex().toUpper())}});
    return QJsonObject{{QStringLiteral("anuncios"), anuncios}, {QStringLiteral("corretores_com_foto"), corretores}};
}

void FakeAnuncios::montar()
{
    m_api.rota("*", QStringLiteral("/v1/anuncios*"), [this](const FakeWebApi::Pedido &p) {
        Resposta r;
        if (roteiro(p, &r))
            return r;
        // "/v1/anuncios/7/fotos/abc" gives v1, anuncios, 7, fotos, abc: index 2 is the ad id or a
        // fixed word, and the number of parts helps tell the routes apart.
        const QStringList partes = p.caminho.mid(1).split(QLatin1Char('/'));
        // /v1/anuncios
        if (partes.size() == 2) {
            if (p.metodo == "GET")
                return Resposta::json(200, indice());
            return erro(405, QStringLiteral("metodo"));
        }
        const QString terceiro = partes.at(2);
        if (terceiro == QLatin1String("modelos") && partes.size() == 3)
            return Resposta::json(200, QJsonObject{{QStringLiteral("versao"), m_versaoModelos},
                                                   {QStringLiteral("modelos"), m_modelos}});
        if (terceiro == QLatin1String("config")) {
            if (partes.size() == 3 && p.metodo == "PUT") {
                const QJsonObject c = p.json();
                if (c.isEmpty() || !c.value(QStringLiteral("whatsapp")).isString())
                    return erro(400, QStringLiteral("dados_invalidos"));
                // Replaces the whole previous config. While m_config is empty, publishing an ad is
                // refused with sem_config.
                m_config = c;
                QJsonObject resposta{{QStringLiteral("slug"), QStringLiteral("imobiliaria-teste")},
                                     {QStringLiteral("url"), QStringLiteral("https://vitrine.exemplo/imobiliaria-teste")}};
                if (!c.value(QStringLiteral("dominio")).toString().isEmpty()) {
                    resposta.insert(QStringLiteral("dominio"), c.value(QStringLiteral("dominio")));
                    resposta.insert(QStringLiteral("dominio_url"),
                                    QStringLiteral("https://") + c.value(QStringLiteral("dominio")).toString());
                }
                return Resposta::json(200, resposta);
            }
            if (partes.size() == 4 && partes.at(3) == QLatin1String("logotipo")) {
                if (p.metodo == "DELETE") {
                    if (m_logo.isEmpty())
                        return erro(404, QStringLiteral("sem_logotipo"));
                    m_logo.clear();
                    return Resposta::bytes(204, QByteArray());
                }
                const QByteArray tipo = p.cabecalho("content-type");
                if (tipo != "image/png" && tipo != "image/jpeg")
                    return erro(415, QStringLiteral("nao_e_imagem"));
                if (p.corpo.size() > 204800)
                    return erro(413, QStringLiteral("logotipo_grande"));
                m_logo = p.corpo;
                m_tipoLogo = tipo;
                ++m_vezesLogo;
                return Resposta::json(200, QJsonObject{{QStringLiteral("ok"), true}});
            }
        }
        if (terceiro == QLatin1String("corretores") && partes.size() == 5) {
            const int pessoa = partes.at(3).toInt();
            if (p.metodo == "DELETE") {
                m_corretores.remove(pessoa);
                return Resposta::bytes(204, QByteArray());
            }
            if (!p.corpo.startsWith("\xFF\xD8") || p.corpo.size() > 204800)
                return erro(413, QStringLiteral("foto_grande"));
            m_corretores.insert(pessoa, p.corpo);
            return Resposta::json(200, QJsonObject{{QStringLiteral("ok"), true}});
        }
        // A config, modelos or corretores path whose shape or method didn't match above falls down
        // to here, fails the conversion and ends as rota_inexistente.
        bool numero = false;
        const int id = terceiro.toInt(&numero);
        if (!numero)
            return erro(404, QStringLiteral("rota_inexistente"));
        // The ad is not required to exist: photos may go up before it, and indice lists them as
        // incompleto until it is stored.
        if (partes.size() == 5 && partes.at(3) == QLatin1String("fotos") && p.metodo == "PUT") {
            const QString foto = partes.at(4);
            const QString tamanho = p.query().queryItemValue(QStringLiteral("tamanho"));
            if (tamanho != QLatin1String("grande") && tamanho != QLatin1String("miniatura"))
                return erro(400, QStringLiteral("dados_invalidos"));
            const bool grande = tamanho == QLatin1String("grande");
            const QString recusa = recusaDaFoto(p.corpo, grande, foto);
            if (!recusa.isEmpty())
                return erro(422, recusa);
            m_fotos.insert(QStringLiteral("%1/%2-%3").arg(id).arg(foto, grande ? QStringLiteral("g") : QStringLiteral("m")),
                           p.corpo);
            m_recebidas << foto + (grande ? QStringLiteral("-g") : QStringLiteral("-m"));
            return Resposta::json(201, QJsonObject{{QStringLiteral("ok"), true}});
        }
        if (partes.size() == 3 && p.metodo == "DELETE") {
            if (!m_anuncios.contains(id))
                return erro(404, QStringLiteral("nao_achei"));
            m_anuncios.remove(id);
            // keys() returns a separate list, so m_fotos can be changed inside the loop. The slash
            // in the prefix keeps ad 1 from taking the photos of ad 12.
            for (const QString &k : m_fotos.keys())
                if (k.startsWith(QString::number(id) + QLatin1Char('/')))
                    m_fotos.remove(k);
            return Resposta::bytes(204, QByteArray());
        }
        if (partes.size() == 3 && p.metodo == "PUT") {
            // Nothing is stored until the checks below pass, so a refused update leaves the
            // earlier version of the ad as it was.
            if (m_config.isEmpty())
                return erro(409, QStringLiteral("sem_config"));
            const QJsonObject a = p.json();
            if (a.value(QStringLiteral("titulo")).toString().trimmed().isEmpty()
                || !a.value(QStringLiteral("valor_aluguel")).isString())
                return erro(422, QStringLiteral("dados_invalidos"));
            // Both sizes must already be stored under this same ad id; an identical photo uploaded
            // for another ad doesn't count. An ad without photos passes, since the loop has
            // nothing to check.
            for (const QJsonValue &v : a.value(QStringLiteral("fotos")).toArray()) {
                const QString foto = v.toObject().value(QStringLiteral("id")).toString();
                if (!m_fotos.contains(QStringLiteral("%1/%2-g").arg(id).arg(foto))
                    || !m_fotos.contains(QStringLiteral("%1/%2-m").arg(id).arg(foto)))
                    return erro(409, QStringLiteral("foto_desconhecida"));
            }
            if (a.value(QStringLiteral("destaque")).toBool()) {
                int destaques = 0;
                // The ad being saved is left out of the count, so republishing a highlighted one
                // isn't refused by its own presence. With five others it passes as the sixth; with
                // six others it gets destaques_demais.
                for (auto it = m_anuncios.cbegin(); it != m_anuncios.cend(); ++it)
                    if (it.key() != id && it.value().value(QStringLiteral("destaque")).toBool())
                        ++destaques;
                if (destaques >= 6)
                    return erro(409, QStringLiteral("destaques_demais"));
            }
            m_anuncios.insert(id, a);
            return Resposta::json(200, QJsonObject{{QStringLiteral("codigo"), codigo(id)},
                                                   {QStringLiteral("url"), QStringLiteral("https://vitrine.exemplo/imovel/")
                                                                               + codigo(id)}});
        }
        return erro(404, QStringLiteral("rota_inexistente"));
    });

    // O site público: as fotos guardadas dos anúncios publicados
    m_site.rota("GET", QStringLiteral("/f/{codigo}/{nome}"), [this](const FakeWebApi::Pedido &p) {
        const QString codigo = QUrl::fromPercentEncoding(p.parametros.value(QStringLiteral("codigo")).toUtf8());
        const QString nome = p.parametros.value(QStringLiteral("nome"));
        // The ad is found by trying codigo() on the stored ids, so photos still without an ad give
        // 404. From "abc-g.jpg" the last four characters go, leaving the store key "7/abc-g" for
        // ad 7.
        for (auto it = m_anuncios.cbegin(); it != m_anuncios.cend(); ++it)
            if (this->codigo(it.key()) == codigo) {
                const QString chave = QStringLiteral("%1/%2").arg(it.key()).arg(nome.chopped(4));
                if (nome.endsWith(QLatin1String(".jpg")) && m_fotos.contains(chave))
                    return Resposta::bytes(200, m_fotos.value(chave), "image/jpeg");
            }
        return Resposta::bytes(404, "<html><body>Não achei</body></html>", "text/html");
    });

    m_cep.rota("GET", QStringLiteral("/ws/{cep}/json/"), [this](const FakeWebApi::Pedido &p) {
        const QString cep = p.parametros.value(QStringLiteral("cep"));
        const QString ibge = m_ceps.value(cep);
        // An unknown code still answers 200, with erro true in the body, so a client has to look
        // beyond the status. The lookup uses the text as it came: 01001000 and 01001-000 are
        // different keys.
        if (ibge.isEmpty())
            return Resposta::json(200, QJsonObject{{QStringLiteral("erro"), true}});
        return Resposta::json(200, QJsonObject{{QStringLiteral("cep"), cep}, {QStringLiteral("ibge"), ibge}});
    });
}
