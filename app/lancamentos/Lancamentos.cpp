#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct Item
{
    QString codigo;
    QString nome;
    bool ativo = true;
};

// O catálogo dos itens de cobrança, lido de novo depois de 20 segundos (as listas pedem o nome linha a linha)
struct CacheDeItens
{
    QList<Item> itens; // na ordem do catálogo: ordem, depois nome; inativos também
    qint64 lidoEm = 0; // segundos desde a época; 0 = nunca lido
    QString banco;     // o arquivo de onde veio: outro banco aberto lê de novo
};

CacheDeItens &cache()
{
    static CacheDeItens c;
    return c;
}

const QList<Item> &itensAtuais()
{
    CacheDeItens &c = cache();
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    const QString banco = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName();
    if (c.lidoEm > 0 && agora - c.lidoEm < 21 && agora >= c.lidoEm && !c.itens.isEmpty() && c.banco == banco)
        return c.itens;
    c.itens.clear();
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT codigo, nome, ativo FROM itens_cobranca ORDER BY ordem, nome")))
        while (q.next())
            c.itens.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0});
    c.lidoEm = agora;
    c.banco = banco;
    return c.itens;
}

} // namespace

QList<QPair<QString, QString>> Lancamentos::tipos()
{
    QList<QPair<QString, QString>> pares;
    for (const Item &i : itensAtuais())
        if (i.ativo)
            pares.append(qMakePair(i.codigo, i.nome));
    return pares;
}

QString Lancamentos::nomeDoTipo(const QString &tipo)
{
    for (const Item &i : itensAtuais())
        if (i.codigo == tipo)
            return i.nome;
    return tipo;
}

QString Lancamentos::competenciaBr(const QString &competencia)
{
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : competencia;
}

// Ponto de extensão: as cobranças mensais dos contratos chegam com os contratos.
bool Lancamentos::tipoFicaComProprietario(const QString &) { return true; }
QString Lancamentos::descreverParcelas(const Encargo &) { return QStringLiteral("enquanto durar o contrato"); }
QList<Lancamentos::Encargo> Lancamentos::encargosDoContrato(qint64) { return {}; }
bool Lancamentos::salvarEncargos(qint64, const QList<Encargo> &, QString *) { return true; }
