/*
 * Supplies the list of showcase models from the first source that gives at least one: the JSON
 * stored in the configuration, the JSON embedded in the resources, or one model written in code.
 * lerModelosVitrine parses both JSON sources by the same rules. The result is kept in memory and
 * read again when the stored version text changes, and lookups by code go through that list.
 */
#include "anuncios/ModelosVitrine.h"

#include "banco/CfgApp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Makes the list non-empty even when both JSON sources fail, which modeloVitrinePorCodigo relies
// on. escuro and exemplo_url keep their defaults, false and empty.
ModeloVitrine ultimoRecurso()
{
    ModeloVitrine m;
    m.codigo = QStringLiteral("classico");
    m.nome = QStringLiteral("Clássico");
    m.descricao = QStringLiteral("Azul-marinho e dourado, cartões em grade");
    m.layout = QStringLiteral("grade");
    m.topo = QStringLiteral("faixa");
    m.cartao = QStringLiteral("arredondado");
    m.fonte = QStringLiteral("serifa");
    m.principal = QStringLiteral("#1f3a5f");
    m.destaque = QStringLiteral("#c9a227");
    m.fundo = QStringLiteral("#ffffff");
    m.texto = QStringLiteral("#1d1d1f");
    return m;
}

// A missing key or a value of another type, such as a number, becomes an empty text.
QString texto(const QJsonObject &o, const char *chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

} // namespace

QList<ModeloVitrine> lerModelosVitrine(const QByteArray &json)
{
    QList<ModeloVitrine> lista;
    QJsonParseError falha{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &falha);
    if (falha.error != QJsonParseError::NoError)
        return lista;
    // Takes a bare array or an object with "modelos"; any other shape gives an empty array and so
    // an empty list.
    const QJsonArray itens = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("modelos")).toArray();
    for (const QJsonValue &v : itens) {
        const QJsonObject o = v.toObject();
        ModeloVitrine m;
        m.codigo = texto(o, "codigo");
        m.nome = texto(o, "nome");
        m.descricao = texto(o, "descricao");
        m.layout = texto(o, "layout");
        m.topo = texto(o, "topo");
        m.cartao = texto(o, "cartao");
        m.fonte = texto(o, "fonte");
        m.principal = texto(o, "principal");
        m.destaque = texto(o, "destaque");
        m.fundo = texto(o, "fundo");
        m.texto = texto(o, "texto");
        m.escuro = o.value(QStringLiteral("escuro")).toBool(false);
        m.exemplo_url = texto(o, "exemplo_url");
        // An item that is not an object reads as an empty one, has no code and drops out here.
        // Repeated codes are kept, and a lookup finds the first.
        if (!m.codigo.isEmpty())
            lista << m;
    }
    return lista;
}

// The cache sits in static variables without a lock, so calls must not come from several threads
// at once.
QList<ModeloVitrine> modelosVitrine()
{
    static QString versaoLida;
    static QList<ModeloVitrine> lista;
    const QString versao = CfgApp::valor(QStringLiteral("anuncio_modelos_versao"), QString());
    // versaoLida starts empty, just like a version that was not stored, so the second test is what
    // forces the first reading. New JSON under an unchanged version is not noticed while the
    // program runs.
    if (versao == versaoLida && !lista.isEmpty())
        return lista;
    versaoLida = versao;
    lista = lerModelosVitrine(CfgApp::valor(QStringLiteral("anuncio_modelos_json"), QString()).toUtf8());
    if (lista.isEmpty()) {
        QFile f(QStringLiteral(":/resources/modelos_vitrine.json"));
        if (f.open(QIODevice::ReadOnly))
            lista = lerModelosVitrine(f.readAll());
    }
    if (lista.isEmpty())
        lista << ultimoRecurso();
    return lista;
}

// first() requires a non-empty list, which modelosVitrine guarantees.
ModeloVitrine modeloVitrinePorCodigo(const QString &codigo)
{
    const QList<ModeloVitrine> lista = modelosVitrine();
    for (const ModeloVitrine &m : lista)
        if (m.codigo == codigo)
            return m;
    return lista.first();
}
