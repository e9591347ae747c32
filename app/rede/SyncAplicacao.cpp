/*
 * Turns keys and values received as JSON into SQL conditions and bindable values, and finds which
 * changes made on this computer touch the same row. A row key goes through montarChave, whose text
 * mudancasLocais matches against sync_mudancas; the resulting list then feeds colunasPendentes,
 * naoVista and alteracaoNaoVista, which place each local change before or after the received batch
 * by its seq. Aplicacao holds the state they share: the batch seq, the prepared queries and the
 * set of tables with local changes. lerTabelasComMudancas has to run before mudancasLocais, which
 * otherwise finds every table unmarked and returns nothing.
 */
#include "rede/SyncAplicacao.h"

#include "banco/ErroDoBanco.h"
#include "banco/SyncLocal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>

#include <algorithm>
#include <cmath>

namespace SyncAplicacao {

const InfoTabela &colunasDaTabela(const QString &tabela)
{
    static QHash<QString, InfoTabela> cache;
    const auto it = cache.constFind(tabela);
    if (it != cache.constEnd())
        return *it;
    InfoTabela info;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela))) {
        const bool meuCadastro = tabela == QLatin1String("meu_cadastro");
        int i = 0;
        while (q.next()) {
            const QString nome = q.value(QStringLiteral("name")).toString();
            const bool chave = q.value(QStringLiteral("pk")).toInt() > 0;
            info.nomesDasColunas.insert(nome);
            info.posicao.insert(nome, i++);
            if (chave)
                info.colunasChave << nome;
            // In meu_cadastro only key columns and those listed by SyncLocal become writable; in
            // other tables every column does.
            if (!meuCadastro || chave || SyncLocal::colunasDoMeuCadastro().contains(nome))
                info.gravaveis.insert(nome);
        }
    }
    return *cache.insert(tabela, info);
}

QVariant nulo() { return QVariant(QMetaType::fromType<QString>()); }

QVariant valorDoJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return qint64(v.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 2^53 in magnitude a double holds whole numbers exactly, so 5.0 is bound as integer
        // 5, while 5.5 stays a real.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    default:
        return nulo();
    }
}

QString erroDa(const QSqlQuery &q) { return ErroDoBanco::motivo(q.lastError()); }

qint64 idDaChave(const QJsonObject &k)
{
    // A composite key gives 0 even if it contains id. {"id": 7} gives 7, and so does {"id": "7"},
    // since the text is converted; text that is not a number gives 0.
    if (k.size() != 1 || !k.contains(QStringLiteral("id")))
        return 0;
    return valorDoJson(k.value(QStringLiteral("id"))).toLongLong();
}

namespace {

QString textoJson(const QJsonValue &v)
{
    // QJsonDocument accepts only an array or object at the top, so the value is wrapped in an
    // array and the two brackets are cut off: ["a"] becomes "a", quotes and escapes kept.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace

const QString &Chave::texto() const
{
    // Joined by hand because QJsonObject would sort the members by name and lose the column order
    // that the comparison with the stored key depends on. The text is kept after the first call,
    // so membros must not change afterwards.
    if (!m_texto) {
        QStringList textos;
        for (const auto &[nome, valor] : membros)
            textos << textoJson(QJsonValue(nome)) + QLatin1Char(':') + textoJson(valor);
        m_texto = QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return *m_texto;
}

Chave montarChave(const InfoTabela &info, QList<QPair<QString, QJsonValue>> membros)
{
    // A name the table doesn't have gets position -1 and goes first. Values are added in the same
    // loop as their conditions, so each one lines up with its placeholder.
    if (membros.size() > 1)
        std::stable_sort(membros.begin(), membros.end(), [&info](const auto &a, const auto &b) {
            return info.posicao.value(a.first, -1) < info.posicao.value(b.first, -1);
        });
    Chave chave;
    QStringList partes;
    for (const auto &[nome, valor] : membros) {
        partes << nome + QStringLiteral(" = ?");
        chave.valores << valorDoJson(valor);
    }
    chave.condicao = partes.join(QStringLiteral(" AND "));
    chave.membros = std::move(membros);
    return chave;
}

QSqlQuery &Aplicacao::consulta(const QString &sql)
{
    auto it = m_consultas.find(sql);
    if (it == m_consultas.end()) {
        auto q = std::make_shared<QSqlQuery>();
        q->setForwardOnly(true);
        q->prepare(sql);
        it = m_consultas.insert(sql, q);
    }
    return **it;
}

bool Aplicacao::rodar(const QString &sql, const QVariantList &valores, QSqlQuery **saida)
{
    QSqlQuery &q = consulta(sql);
    // Queries are reused, so pass a value for every placeholder: one left out would keep its
    // binding from the previous run.
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (saida)
        *saida = &q;
    return q.exec();
}

void Aplicacao::lerTabelasComMudancas()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT DISTINCT tabela FROM sync_mudancas")))
        while (q.next())
            m_tabelasComMudancas.insert(q.value(0).toString());
    else
        m_todasComMudancas = true;
}

QList<MudancaLocal> Aplicacao::mudancasLocais(const QString &tabela, const Chave &chave)
{
    QList<MudancaLocal> lista;
    if (!temMudancasAqui(tabela))
        return lista;
    QSqlQuery *q = nullptr;
    // The LEFT JOIN keeps changes that have no sent batch; their seq comes back NULL, which
    // temLote records apart from a seq of 0.
    if (rodar(QStringLiteral("SELECT m.operacao, m.mudaram, m.lote_id, l.seq, m.criada_em, m.id, CASE WHEN json_valid(m.colunas) "
                             "THEN json_extract(m.colunas, '$.situacao') = 'pago' END FROM sync_mudancas m "
                             "LEFT JOIN sync_lotes_enviados l ON l.lote_id = m.lote_id "
                             "WHERE m.tabela = ? AND m.chave = json(?) ORDER BY m.id"),
              {tabela, chave.texto()}, &q)) {
        while (q->next()) {
            MudancaLocal m;
            const QString op = q->value(0).toString();
            m.operacao = op.isEmpty() ? QChar() : op.at(0);
            m.mudaram = q->value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            m.empacotada = !q->value(2).toString().isEmpty();
            m.temLote = !q->value(3).isNull();
            m.seq = q->value(3).toLongLong();
            m.criadaEm = q->value(4).toString();
            m.id = q->value(5).toLongLong();
            m.poePago = m.operacao == QLatin1Char('u') && m.mudaram.contains(QStringLiteral("situacao")) && q->value(6).toBool();
            lista << m;
        }
    }
    // Releases the cached statement's cursor while keeping it prepared for the next row.
    q->finish();
    return lista;
}

QSet<QString> Aplicacao::colunasPendentes(const QList<MudancaLocal> &locais) const
{
    QSet<QString> p;
    for (const MudancaLocal &m : locais) {
        // With a batch seq of 50, a change sent with seq 45 is skipped, while one with seq 60, one
        // with seq 0 and one not yet packed count as pending.
        if (!m.pendente(seq))
            continue;
        if (m.operacao == QLatin1Char('i'))
            p.insert(QStringLiteral("*"));
        else
            for (const QString &c : m.mudaram)
                p.insert(c);
    }
    return p;
}

QString agoraMenos15Minutos()
{
    // Local time, in a format whose alphabetical order is also its time order, so naoVista can
    // compare it with criadaEm as text.
    return QDateTime::currentDateTime().addSecs(-900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool naoVista(const MudancaLocal &m, qint64 s, qint64 base, const QString &limite)
{
    if (!m.empacotada || !m.temLote || m.seq <= 0 || m.seq >= s)
        return false;
    // With s = 50 and base = 40, seq 45 was not seen, 40 was, and 50 is already ruled out above. A
    // negative base means none is known, and the creation time decides.
    return base >= 0 ? m.seq > base : m.criadaEm >= limite;
}

bool alteracaoNaoVista(const QList<MudancaLocal> &locais, qint64 s, qint64 base, const QString &coluna, const QString &limite)
{
    for (const MudancaLocal &m : locais)
        if (naoVista(m, s, base, limite) && m.mudaram.contains(coluna))
            return true;
    return false;
}

bool gravarParaARede(Aplicacao &ap, const QString &tabela, const QString &sql, const QVariantList &valores)
{
    // Capture stays on only around this one statement and goes off on failure too, so later writes
    // of the batch aren't recorded as local changes.
    SyncLocal::ligarCaptura(true);
    QSqlQuery *q = nullptr;
    const bool ok = ap.rodar(sql, valores, &q);
    if (!ok)
        ap.erro = erroDa(*q);
    SyncLocal::ligarCaptura(false);
    if (ok)
        ap.mudouAqui(tabela);
    return ok;
}

} // namespace SyncAplicacao
