/*
 * Keeps the public showcase settings: reads them with fallbacks, saves them under a rights check
 * and turns them into the JSON for the site. Values go from CfgApp into a Vitrine, from there to a
 * caller that edits it, and back through salvarVitrine. The small text functions are shared by
 * both directions: limparDominio runs on the domain before it is stored, whatsappDaVitrine only
 * when the JSON is built. The site address is worked out on each call, and limparDominio uses its
 * host to refuse the product's own domains.
 */
#include "anuncios/Anuncios.h"

#include "banco/CfgApp.h"
#include "banco/Transacao.h"
#include "comum/documentos/ModelosDocumento.h"
#include "usuarios/Usuarios.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

// O site público do produto e o site da Ondrel Tec: vêm da configuração da compilação de cada entrega
#ifndef TARVELO_SITE_PADRAO
#define TARVELO_SITE_PADRAO "https://www.tarvelo.com.br"
#endif
#ifndef ONDREL_DOMINIO
#define ONDREL_DOMINIO "ondreltec.com.br"
#endif

namespace {

// A vitrine é o que o público vê: muda só quem altera os anúncios e tem o direito de publicar
bool podeMudarAVitrine(QString *erro)
{
    // erro goes to the level check, so the text for this refusal is left to it; only the missing
    // right to publish gets its message here.
    if (!Usuarios::exigirNivel(QStringLiteral("anuncios"), 2, erro))
        return false;
    if (Usuarios::podePublicarAnuncios())
        return true;
    if (erro)
        *erro = QStringLiteral("O seu usuário não pode publicar anúncios. Fale com o administrador do tarvelo.");
    return false;
}

QString semWww(QString host)
{
    host = host.toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

// The dot in the suffix keeps whole labels apart: with "example.com" barred, "loja.example.com"
// matches and "myexample.com" does not. An empty proibido bars nothing.
bool ehOuDentroDe(const QString &dominio, const QString &proibido)
{
    return !proibido.isEmpty() && (dominio == proibido || dominio.endsWith(QLatin1Char('.') + proibido));
}

} // namespace

// The environment variable wins over the address set at build time. Trailing slashes are cut so
// that callers can append a path starting with "/", as enderecoDoExemplo does.
QString Anuncios::enderecoDoSite()
{
    QString site = qEnvironmentVariable("TARVELO_SITE").trimmed();
    if (site.isEmpty())
        site = QStringLiteral(TARVELO_SITE_PADRAO);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString Anuncios::hostDoSite() { return QUrl(enderecoDoSite()).host(); }

// Accepts only http and https addresses with a host, so a "file:" address or a bare path fails.
// Strict parsing rejects malformed text instead of repairing it.
bool Anuncios::enderecoAbrivel(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

QString Anuncios::soDigitos(const QString &texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

// More than 11 digits counts as already having the country code. "(11) 91234-5678" gives 11 digits
// and becomes "5511912345678", while a number typed with 55 in front has 12 or 13 and stays as it
// is.
QString Anuncios::whatsappDaVitrine(const QString &texto)
{
    const QString d = soDigitos(texto);
    return d.size() > 11 ? d : QStringLiteral("55") + d;
}

Anuncios::Vitrine Anuncios::vitrine()
{
    QString nome, creci, celular, email;
    QSqlQuery q;
    // Only the row with the lowest id counts. If the query fails or the table is empty, the four
    // texts stay empty and reading goes on with those as fallbacks.
    if (q.exec(QStringLiteral("SELECT nome, creci, celular, email FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        nome = q.value(0).toString();
        creci = q.value(1).toString();
        celular = q.value(2).toString();
        email = q.value(3).toString();
    }
    Vitrine v;
    v.nome = CfgApp::valor(QStringLiteral("anuncio_nome"), nome);
    v.creci = CfgApp::valor(QStringLiteral("anuncio_creci"), creci);
    v.whatsapp = CfgApp::valor(QStringLiteral("anuncio_whatsapp"), celular);
    v.email = CfgApp::valor(QStringLiteral("anuncio_email"), email);
    // Just "1" means on, and anything else reads as off. Without a stored value the portal starts
    // on and the forms, further down, start off.
    v.portal = CfgApp::valor(QStringLiteral("anuncio_portal"), QStringLiteral("1")) == QLatin1String("1");
    v.modelo = CfgApp::valor(QStringLiteral("anuncio_modelo"), QStringLiteral("classico"));
    v.dominio = CfgApp::valor(QStringLiteral("anuncio_dominio"), QString());
    v.formularios = CfgApp::valor(QStringLiteral("anuncio_formularios"), QStringLiteral("0")) == QLatin1String("1");
    // The slug and the two addresses are read here but salvarVitrine does not write them, so
    // editing a Vitrine and saving it leaves them untouched.
    v.slug = CfgApp::valor(QStringLiteral("anuncio_slug"), QString());
    v.url = CfgApp::valor(QStringLiteral("anuncio_url_vitrine"), QString());
    v.dominio_url = CfgApp::valor(QStringLiteral("anuncio_dominio_url"), QString());
    return v;
}

bool Anuncios::salvarVitrine(const Vitrine &v, QString *erro)
{
    if (!podeMudarAVitrine(erro))
        return false;
    // Tudo ou nada: meia vitrine gravada iria assim para o site na próxima publicação
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    // Texts are trimmed and flags become "1" or "0", the form vitrine() compares with.
    // limparDominio is called without aceito, so it tidies the domain but refuses nothing; a
    // caller that wants a check must make it beforehand.
    const QList<QPair<QString, QString>> valores = {
        {QStringLiteral("anuncio_nome"), v.nome.trimmed()},
        {QStringLiteral("anuncio_creci"), v.creci.trimmed()},
        {QStringLiteral("anuncio_whatsapp"), v.whatsapp.trimmed()},
        {QStringLiteral("anuncio_email"), v.email.trimmed()},
        {QStringLiteral("anuncio_portal"), v.portal ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("anuncio_modelo"), v.modelo},
        {QStringLiteral("anuncio_formularios"), v.formularios ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("anuncio_dominio"), limparDominio(v.dominio)},
    };
    // A failed write leaves before confirmar, so the keys already written in this loop are not
    // confirmed either.
    for (const auto &[chave, valor] : valores)
        if (!CfgApp::salvar(chave, valor, erro))
            return false;
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// Asks for the same right as salvarVitrine but is stored on its own, outside that transaction. An
// empty logotipo is how the dialog removes the logo.
bool Anuncios::salvarLogotipo(const QString &logotipo, QString *erro)
{
    if (!podeMudarAVitrine(erro))
        return false;
    if (ModelosDocumento::salvarLogotipo(logotipo))
        return true;
    if (erro)
        *erro = QStringLiteral("O logotipo não foi gravado (o cadastro da imobiliária ainda não existe?).");
    return false;
}

// Reduces what was typed to a bare domain and returns it even when it is refused; the verdict goes
// only to aceito. The pattern wants 4 to 253 characters, labels of up to 63 without a hyphen at
// either end, and a last label of at least two letters.
QString Anuncios::limparDominio(const QString &dominio, bool *aceito)
{
    static const QRegularExpression forma(
        QStringLiteral("^(?=.{4,253}\\z)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,}\\z"));
    QString d = dominio.trimmed().toLower();
    if (d.startsWith(QLatin1String("https://")))
        d = d.mid(8);
    if (d.startsWith(QLatin1String("http://")))
        d = d.mid(7);
    const qsizetype barra = d.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        d = d.left(barra);
    if (d.startsWith(QLatin1String("www.")))
        d = d.mid(4);
    while (d.endsWith(QLatin1Char('.')))
        d.chop(1);
    if (aceito) {
        // Both the built-in site and the one in use are barred, since the environment variable can
        // make them differ. An empty domain is accepted and means that the agency has none of its
        // own.
        const QString produto = semWww(QUrl(QStringLiteral(TARVELO_SITE_PADRAO)).host());
        const QString atual = semWww(hostDoSite());
        *aceito = d.isEmpty()
                  || (!ehOuDentroDe(d, produto) && !ehOuDentroDe(d, atual)
                      && !ehOuDentroDe(d, QStringLiteral(ONDREL_DOMINIO)) && forma.match(d).hasMatch());
    }
    return d;
}

// The number gets its country code here, so the stored setting stays as the user typed it. The
// flags go as JSON booleans, not as the "1" and "0" of the configuration.
QJsonObject Anuncios::jsonDaVitrine(const Vitrine &v)
{
    return QJsonObject{
        {QStringLiteral("nome_exibicao"), v.nome},
        {QStringLiteral("slug_sugerido"), QString()},
        {QStringLiteral("creci"), v.creci},
        {QStringLiteral("whatsapp"), whatsappDaVitrine(v.whatsapp)},
        {QStringLiteral("email_contato"), v.email},
        {QStringLiteral("aparecer_no_portal"), v.portal},
        {QStringLiteral("modelo"), v.modelo},
        {QStringLiteral("dominio"), v.dominio},
        {QStringLiteral("formularios"), v.formularios},
    };
}
