#include "loteamentos/Loteamentos.h"

#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

// O documento de contornos (os lotes do desenho do topógrafo) e o desenho guardado de cada loteamento.

namespace {

QPolygonF pontosDe(const QJsonArray &a)
{
    QPolygonF p;
    for (const QJsonValue &v : a) {
        const QJsonArray par = v.toArray();
        if (v.isArray() && par.size() >= 2)
            p << QPointF(par.at(0).toDouble(), par.at(1).toDouble());
    }
    return p;
}

QJsonArray jsonDe(const QPolygonF &p)
{
    QJsonArray a;
    for (const QPointF &ponto : p)
        a.append(QJsonArray{ponto.x(), ponto.y()});
    return a;
}

} // namespace

bool Loteamentos::importarDesenho(int idGrupo, const QByteArray &dados, int *contornos, QStringList *naoCadastrados,
                                  QStringList *semContorno, QString *erro)
{
    *contornos = 0;
    naoCadastrados->clear();
    semContorno->clear();
    if (Usuarios::nivel(QStringLiteral("imoveis")) < 2) {
        *erro = textoSemPermissao();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(dados);
    const QJsonObject raiz = doc.object();
    if (!doc.isObject() || raiz.value(QStringLiteral("formato")).toString() != QLatin1String("tarvelo-loteamento")) {
        *erro = QStringLiteral("Este arquivo não é um desenho de loteamento do tarvelo (o arquivo de contornos gerado do DWG/DXF).");
        return false;
    }
    QHash<QString, int> porChave;
    for (const Lote &l : lotes(idGrupo))
        porChave.insert(l.quadra + QLatin1Char('|') + l.lote, l.id);
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) {
        *erro = QStringLiteral("Não foi possível gravar o contorno: ") + db.lastError().text();
        return false;
    }
    QSet<int> comContorno;
    int n = 0;
    for (const QJsonValue &v : raiz.value(QStringLiteral("lotes")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString quadra = normalizarQuadra(o.value(QStringLiteral("quadra")).toString());
        const QJsonValue valorLote = o.value(QStringLiteral("lote"));
        const QString numero = normalizarLote(valorLote.isDouble() ? QString::number(valorLote.toDouble(), 'g', 15) : valorLote.toString());
        const auto achado = porChave.constFind(quadra + QLatin1Char('|') + numero);
        if (achado == porChave.constEnd()) {
            naoCadastrados->append(quadra + numero);
            continue;
        }
        const QPolygonF pontos = pontosDe(o.value(QStringLiteral("pontos")).toArray());
        if (pontos.size() < 3)
            continue;
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO lote_contorno (id_imovel, pontos) VALUES (?, ?) ON CONFLICT(id_imovel) DO UPDATE SET pontos = excluded.pontos"));
        q.addBindValue(*achado);
        q.addBindValue(QString::fromUtf8(QJsonDocument(jsonDe(pontos)).toJson(QJsonDocument::Compact)));
        if (!q.exec()) {
            *erro = QStringLiteral("Não foi possível gravar o contorno: ") + q.lastError().text();
            db.rollback();
            *contornos = 0;
            return false;
        }
        const double lat = o.value(QStringLiteral("lat")).toDouble(), lon = o.value(QStringLiteral("lon")).toDouble();
        QSqlQuery u;
        if (lat != 0 && lon != 0) {
            u.prepare(QStringLiteral("UPDATE imoveis SET latitude = ?, longitude = ? WHERE id = ?"));
            u.addBindValue(lat);
            u.addBindValue(lon);
            u.addBindValue(*achado);
            u.exec();
        }
        if (const double frente = o.value(QStringLiteral("frente")).toDouble(); frente > 0) {
            u.prepare(QStringLiteral("UPDATE imoveis SET frente_m = ? WHERE id = ?"));
            u.addBindValue(frente);
            u.addBindValue(*achado);
            u.exec();
        }
        if (const double fundos = o.value(QStringLiteral("fundos")).toDouble(); fundos > 0) {
            u.prepare(QStringLiteral("UPDATE lote_dados SET fundos_m = ? WHERE id_imovel = ?"));
            u.addBindValue(fundos);
            u.addBindValue(*achado);
            u.exec();
        }
        comContorno.insert(*achado);
        ++n;
    }
    QSqlQuery d;
    d.prepare(QStringLiteral("INSERT INTO loteamento_desenho (id_grupo, fundo, origem, alterado_em) VALUES (?, ?, ?, ?) ON CONFLICT(id_grupo) "
                             "DO UPDATE SET fundo = excluded.fundo, origem = excluded.origem, alterado_em = excluded.alterado_em"));
    d.addBindValue(idGrupo);
    d.addBindValue(QString::fromUtf8(QJsonDocument(raiz.value(QStringLiteral("fundo")).toArray()).toJson(QJsonDocument::Compact)));
    d.addBindValue(raiz.value(QStringLiteral("origem")).toString());
    d.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!d.exec() || !db.commit()) {
        *erro = QStringLiteral("Não foi possível gravar o desenho: ") + (d.lastError().isValid() ? d.lastError().text() : db.lastError().text());
        db.rollback();
        return false;
    }
    *contornos = n;
    for (auto it = porChave.constBegin(); it != porChave.constEnd(); ++it)
        if (!comContorno.contains(it.value()))
            semContorno->append(QString(it.key()).remove(QLatin1Char('|')));
    std::sort(semContorno->begin(), semContorno->end());
    if (n == 0) {
        *erro = QStringLiteral("Nenhum lote do arquivo combina com os lotes cadastrados (pela quadra e o número).");
        return false;
    }
    return true;
}

Loteamentos::Desenho Loteamentos::desenho(int idGrupo)
{
    Desenho d;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT c.id_imovel, c.pontos FROM lote_contorno c JOIN imoveis i ON i.id = c.id_imovel "
                             "WHERE i.id_grupo = ? AND i.ativo = 1 AND COALESCE(c.pontos, '') <> ''"));
    q.addBindValue(idGrupo);
    if (q.exec())
        while (q.next()) {
            const QPolygonF p = pontosDe(QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array());
            if (p.size() >= 3)
                d.contornos.insert(q.value(0).toInt(), p);
        }
    QSqlQuery f;
    f.prepare(QStringLiteral("SELECT fundo FROM loteamento_desenho WHERE id_grupo = ?"));
    f.addBindValue(idGrupo);
    if (f.exec() && f.next())
        for (const QJsonValue &v : QJsonDocument::fromJson(f.value(0).toString().toUtf8()).array()) {
            const QPolygonF p = pontosDe(v.toArray());
            if (p.size() >= 2)
                d.fundo << p;
        }
    return d;
}
