#include "loteamentos/Loteamentos.h"

#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "loteamentos/DesenhoDxf.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

// O desenho dos lotes guardado: os contornos (lote_contorno) e o fundo da planta (loteamento_desenho),
// gravados do documento de contornos que a importação do DXF monta (ou de um arquivo .json dele).

namespace {

const QString msgNaoEDesenho = QStringLiteral(
    "Este arquivo não é um desenho de loteamento do tarvelo (o arquivo de contornos gerado do DWG/DXF).");

// A quadra como fica guardada: sem a palavra "quadra" ou "qd" na frente, em maiúsculas
QString quadraNormal(const QString &texto)
{
    static const QRegularExpression palavra(QStringLiteral("^QUADRA\\s*"));
    static const QRegularExpression abreviada(QStringLiteral("^QD\\.?\\s*"));
    QString q = texto.trimmed().toUpper();
    q.remove(palavra);
    q.remove(abreviada);
    return q.trimmed();
}

// O número do lote como fica guardado: sem a palavra "lote", e inteiro sem os zeros da frente
QString loteNormal(const QString &texto)
{
    static const QRegularExpression palavra(QStringLiteral("^LOTE\\s*"));
    QString l = texto.trimmed().toUpper();
    l.remove(palavra);
    l = l.trimmed();
    bool ok = false;
    const int n = l.toInt(&ok, 10);
    return ok ? QString::number(n) : l;
}

// "lote" vem como texto ou como número (7, não "7")
QString textoDoValor(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

// Os pontos de uma linha: cada elemento um par de números; o que não é par de números fica de fora, e
// também o ponto longe demais para um levantamento (o mesmo limite da leitura do DXF)
QPolygonF pontosDe(const QJsonArray &a)
{
    QPolygonF p;
    p.reserve(a.size());
    for (const QJsonValue &v : a) {
        if (!v.isArray())
            continue;
        const QJsonArray par = v.toArray();
        if (par.size() < 2 || !par.at(0).isDouble() || !par.at(1).isDouble())
            continue;
        const double x = par.at(0).toDouble(), y = par.at(1).toDouble();
        if (!(std::fabs(x) <= DesenhoDxf::maiorCoordenada && std::fabs(y) <= DesenhoDxf::maiorCoordenada))
            continue;
        p << QPointF(x, y);
    }
    return p;
}

QByteArray jsonDosPontos(const QPolygonF &p)
{
    QJsonArray a;
    for (const QPointF &q : p)
        a.append(QJsonArray({q.x(), q.y()}));
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

} // namespace

Loteamentos::Desenho Loteamentos::desenho(int idGrupo)
{
    Desenho d;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.id_imovel, c.pontos FROM lote_contorno c JOIN imoveis i ON i.id = c.id_imovel "
                             "WHERE i.id_grupo = ? AND i.ativo = 1 AND COALESCE(c.pontos, '') <> ''"));
    q.addBindValue(idGrupo);
    if (q.exec())
        while (q.next()) {
            const QPolygonF p = pontosDe(QJsonDocument::fromJson(q.value(1).toByteArray()).array());
            if (p.size() >= 3)
                d.contornos.insert(q.value(0).toInt(), p);
        }
    QSqlQuery f;
    f.prepare(QStringLiteral("SELECT fundo FROM loteamento_desenho WHERE id_grupo = ?"));
    f.addBindValue(idGrupo);
    if (f.exec() && f.next())
        for (const QJsonValue &linha : QJsonDocument::fromJson(f.value(0).toByteArray()).array()) {
            if (!linha.isArray())
                continue;
            const QPolygonF p = pontosDe(linha.toArray());
            if (p.size() >= 2)
                d.fundo << p;
        }
    return d;
}

bool Loteamentos::importarDesenho(int idGrupo, const QByteArray &dados, int *contornos, QStringList *naoCadastrados,
                                  QStringList *semContorno, QString *erro, QStringList *semLocalizacao)
{
    *contornos = 0;
    naoCadastrados->clear();
    semContorno->clear();
    if (semLocalizacao)
        semLocalizacao->clear();
    // Uma falha desfaz a importação inteira: nenhum contorno ficou gravado, e a contagem diz isso
    auto falhar = [erro, contornos](const QString &m) {
        *contornos = 0;
        if (erro)
            *erro = m;
        return false;
    };
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;

    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(dados, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falhar(msgNaoEDesenho);
    const QJsonObject raiz = doc.object();
    if (raiz.value(QLatin1String("formato")) != QJsonValue(QStringLiteral("tarvelo-loteamento")))
        return falhar(msgNaoEDesenho);
    // "lotes" e "fundo" são listas (ou faltam): outra coisa no lugar é um documento estragado, recusado inteiro
    const QJsonValue vLotes = raiz.value(QLatin1String("lotes")), vFundo = raiz.value(QLatin1String("fundo"));
    if (!(vLotes.isArray() || vLotes.isUndefined() || vLotes.isNull()) || !(vFundo.isArray() || vFundo.isUndefined() || vFundo.isNull()))
        return falhar(msgNaoEDesenho);

    // Os lotes ativos do loteamento pela quadra e o número normais; dois com a mesma chave: fica o último
    // (o que a lista dos sem contorno mostra é a quadra e o número como estão guardados)
    QHash<QString, int> indice;
    QHash<QString, QString> nomeGuardado;
    QStringList chaves;
    for (const Lote &l : lotes(idGrupo)) {
        const QString chave = quadraNormal(l.quadra) + QLatin1Char('|') + loteNormal(l.lote);
        if (!indice.contains(chave))
            chaves << chave;
        indice.insert(chave, l.id);
        nomeGuardado.insert(chave, l.quadra + l.lote);
    }

    Transacao t;
    if (!t.ok())
        return falhar(QStringLiteral("Não foi possível gravar o contorno: ") + t.erro());
    QSet<int> comContorno, comPosicao;
    QStringList semPosicao;
    QSqlQuery contorno, posicao, frente, fundos;
    contorno.prepare(QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, ?) "
                                    "ON CONFLICT(id_imovel) DO UPDATE SET pontos = excluded.pontos"));
    posicao.prepare(QStringLiteral("UPDATE imoveis SET latitude = ?, longitude = ? WHERE id = ?"));
    frente.prepare(QStringLiteral("UPDATE imoveis SET frente_m = ? WHERE id = ?"));
    // Um lote ainda sem os dados de lote ganha a linha deles (com o número que ele já mostrava): os fundos
    // contados como gravados ficam gravados
    fundos.prepare(QStringLiteral("INSERT INTO lote_dados (id_imovel, lote, fundos_m) SELECT id, identificacao, ? FROM imoveis "
                                  "WHERE id = ? ON CONFLICT(id_imovel) DO UPDATE SET fundos_m = excluded.fundos_m"));
    // Cada gravação do lote conferida: a que falha (ou não acha mais o imóvel) desfaz a importação inteira
    auto gravou = [](QSqlQuery &q) { return q.exec() && q.numRowsAffected() > 0; };
    auto motivo = [](const QSqlQuery &q) {
        const QString texto = ErroDoBanco::texto(q.lastError()).trimmed();
        return texto.isEmpty() ? QStringLiteral("o imóvel do lote não existe mais") : texto;
    };
    for (const QJsonValue &v : vLotes.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QString quadra = quadraNormal(textoDoValor(o.value(QLatin1String("quadra"))));
        const QString numero = loteNormal(textoDoValor(o.value(QLatin1String("lote"))));
        const auto it = indice.constFind(quadra + QLatin1Char('|') + numero);
        if (it == indice.constEnd()) {
            naoCadastrados->append(quadra + numero);
            continue;
        }
        const QPolygonF pontos = pontosDe(o.value(QLatin1String("pontos")).toArray());
        if (pontos.size() < 3)
            continue;
        const int id = *it;
        const QString nome = nomeGuardado.value(it.key());
        contorno.addBindValue(id);
        contorno.addBindValue(QString::fromUtf8(jsonDosPontos(pontos)));
        if (!contorno.exec())
            return falhar(QStringLiteral("Não foi possível gravar o contorno do lote %1: %2")
                              .arg(nome, ErroDoBanco::texto(contorno.lastError())));
        // Uma latitude ou longitude que não existe na Terra não vai para o cadastro (o lote fica sem localização)
        const double lat = o.value(QLatin1String("lat")).toDouble(), lon = o.value(QLatin1String("lon")).toDouble();
        if (lat != 0 && lon != 0 && std::fabs(lat) <= 90 && std::fabs(lon) <= 180) {
            posicao.addBindValue(lat);
            posicao.addBindValue(lon);
            posicao.addBindValue(id);
            if (!gravou(posicao))
                return falhar(QStringLiteral("Não foi possível gravar a localização do lote %1: %2").arg(nome, motivo(posicao)));
            comPosicao.insert(id);
            semPosicao.removeAll(nome);
        } else if (!comPosicao.contains(id) && !semPosicao.contains(nome)) {
            semPosicao << nome;
        }
        // Frente e fundos maiores que os da ficha do lote não são medidas de lote: ficam como estavam
        const double f = o.value(QLatin1String("frente")).toDouble();
        if (f > 0 && f <= maiorMedida) {
            frente.addBindValue(f);
            frente.addBindValue(id);
            if (!gravou(frente))
                return falhar(QStringLiteral("Não foi possível gravar a frente do lote %1: %2").arg(nome, motivo(frente)));
        }
        const double fu = o.value(QLatin1String("fundos")).toDouble();
        if (fu > 0 && fu <= maiorMedida) {
            fundos.addBindValue(fu);
            fundos.addBindValue(id);
            if (!gravou(fundos))
                return falhar(QStringLiteral("Não foi possível gravar os fundos do lote %1: %2").arg(nome, motivo(fundos)));
        }
        comContorno.insert(id);
        ++*contornos;
    }

    for (const QString &chave : chaves)
        if (!comContorno.contains(indice.value(chave)))
            semContorno->append(nomeGuardado.value(chave));
    std::sort(semContorno->begin(), semContorno->end());

    // Nenhum lote combinou: o documento é de outro loteamento (ou da quadra errada) e nada dele fica, nem o fundo
    if (*contornos == 0) {
        t.desfazer();
        return falhar(QStringLiteral("Nenhum lote do arquivo combina com os lotes cadastrados (pela quadra e o número)."));
    }

    QSqlQuery d;
    d.prepare(QStringLiteral("INSERT INTO loteamento_desenho (id_grupo, fundo, origem, alterado_em) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(id_grupo) DO UPDATE SET fundo = excluded.fundo, origem = excluded.origem, "
                             "alterado_em = excluded.alterado_em"));
    d.addBindValue(idGrupo);
    d.addBindValue(QString::fromUtf8(QJsonDocument(vFundo.toArray()).toJson(QJsonDocument::Compact)));
    d.addBindValue(raiz.value(QLatin1String("origem")).toString());
    d.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!d.exec())
        return falhar(QStringLiteral("Não foi possível gravar o desenho: ") + ErroDoBanco::texto(d.lastError()));
    if (!t.confirmar())
        return falhar(QStringLiteral("Não foi possível gravar o desenho: ") + t.erro());
    if (semLocalizacao)
        *semLocalizacao = semPosicao;
    return true;
}
