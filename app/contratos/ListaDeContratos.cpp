/*
 * Loads the contract list in two queries, one for contracts with their property and one for tenant
 * names, and joins them in memory by contract id. ler() builds each row's searchable texts, lets
 * Busca accept or reject it, and only then reads the remaining columns. A failed contract read
 * yields an empty list rather than a partial one. A separate check counts the linked records that
 * stop a contract from being deleted.
 */
#include "contratos/ListaDeContratos.h"

#include "banco/LeituraDireta.h"
#include "banco/SyncLocal.h"
#include "imoveis/Imoveis.h"

#include <QHash>

namespace {

// Os contratos com o que a descrição do imóvel pede (a do Imoveis::descricao, pela mesma junção)
QString sqlContratos(bool comEncerrados)
{
    // ler() reads these columns by position, so a column added or moved here shifts its indexes;
    // position 7 is the property's own id, null when the LEFT JOIN finds none.
    return QStringLiteral("SELECT c.id, c.id_imovel, c.valor_aluguel, c.dia_vencimento, c.inicio, c.fim, c.situacao, "
                          "i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM contratos c "
                          "LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo")
           + (comEncerrados ? QString() : QStringLiteral(" WHERE c.situacao = 'ativo'"))
           + QStringLiteral(" ORDER BY c.inicio DESC");
}

// Os locatários de todos os contratos listados, os de cada contrato juntos e em ordem de nome
QString sqlLocatarios(bool comEncerrados)
{
    return QStringLiteral("SELECT cp.id_contrato, p.nome FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa")
           + (comEncerrados ? QString()
                            : QStringLiteral(" JOIN contratos c ON c.id = cp.id_contrato AND c.situacao = 'ativo'"))
           + QStringLiteral(" WHERE cp.papel = 'locatario' ORDER BY cp.id_contrato, p.nome");
}

// Relies on the query's order: rows of one contract arrive together, so (5, Ana), (5, Bia), (7,
// Caio) give 5 = "Ana e Bia" and 7 = "Caio".
QHash<qint64, QString> lerLocatarios(bool comEncerrados)
{
    QHash<qint64, QString> nomes;
    LeituraDireta q(sqlLocatarios(comEncerrados));
    if (!q.ok())
        return nomes;
    const QString e = QStringLiteral(" e ");
    qint64 atual = 0;
    QString *texto = nullptr;
    while (q.proxima()) {
        const qint64 id = q.inteiro(0);
        // The pointer into the hash is renewed at each new id, the only moment an insertion can
        // move the entries; the null test covers the first row whatever its id.
        if (!texto || id != atual) {
            atual = id;
            texto = &nomes[id];
        } else {
            texto->append(e);
        }
        texto->append(q.texto(1));
    }
    // Sem a leitura inteira, nenhum nome: antes vazio que pela metade
    if (q.falhou())
        nomes.clear();
    return nomes;
}

} // namespace

namespace ListaDeContratos {

Busca::Busca(const QString &texto) : m_texto(texto.trimmed())
{
    if (m_texto.isEmpty())
        return;
    bool ok = false;
    const qint64 id = m_texto.toLongLong(&ok);
    // Only the plain spelling counts: "15" is id 15, but "015" and "+15" are not.
    if (ok && QString::number(id) == m_texto)
        m_id = id;
    const qsizetype traco = m_texto.indexOf(QLatin1Char('-'));
    if (traco > 0) {
        bool okComputador = false, okNumero = false;
        const qint64 computador = m_texto.left(traco).toLongLong(&okComputador);
        const qint64 numero = m_texto.mid(traco + 1).toLongLong(&okNumero);
        // These limits keep the composed number within qint64; the largest possible is
        // 8999999999999999.
        if (okComputador && okNumero && computador > 0 && computador < 900000000 && numero >= 0 && numero < 10000000) {
            // "2-15" becomes 2 * 10000000 + 15 = 20000015.
            const qint64 candidato = computador * 10000000 + numero;
            // Kept only if converting it back gives exactly the typed text.
            if (SyncLocal::numeroVisivel(candidato) == m_texto)
                m_visivel = candidato;
        }
    }
}

bool Busca::casa(const Linha &linha) const
{
    if (m_texto.isEmpty())
        return true;
    return linha.id == m_id || linha.id == m_visivel || linha.imovel.contains(m_texto, Qt::CaseInsensitive)
           || linha.locatarios.contains(m_texto, Qt::CaseInsensitive);
}

std::vector<Linha> ler(bool comEncerrados, const QString &texto, bool *ok)
{
    // Set to false first so that each early return already reports failure.
    if (ok)
        *ok = false;
    std::vector<Linha> linhas;
    LeituraDireta q(sqlContratos(comEncerrados));
    if (!q.ok())
        return linhas;
    const QHash<qint64, QString> locatarios = lerLocatarios(comEncerrados);
    const Busca busca(texto);
    // Vários contratos (os antigos e o atual) no mesmo imóvel: a descrição feita uma vez
    QHash<qint64, QString> descricoes;
    const QByteArrayView ativo("ativo");
    // The size of the last complete load, kept between calls as a reserve hint; a filtered load
    // lowers it, which costs the next one only some reallocations.
    static size_t ultimas = 0;
    linhas.reserve(ultimas + 16);
    while (q.proxima()) {
        Linha l;
        l.id = q.inteiro(0);
        if (!q.nulo(7)) {
            const qint64 idImovel = q.inteiro(7);
            auto d = descricoes.find(idImovel);
            if (d == descricoes.end())
                d = descricoes.insert(idImovel, Imoveis::comporDescricao(q.texto(8), q.texto(9), q.texto(12), q.texto(10),
                                                                         q.texto(11)));
            l.imovel = *d;
        }
        l.locatarios = locatarios.value(l.id);
        // Must come after imovel and locatarios are set, since those and the id are all the search
        // looks at.
        if (!busca.casa(l))
            continue;
        l.aluguel = q.numero(2);
        l.diaVencimento = int(q.inteiro(3));
        l.inicio = q.texto(4);
        l.fim = q.texto(5);
        l.ativo = q.bytes(6) == ativo;
        linhas.push_back(std::move(l));
    }
    if (q.falhou()) {
        linhas.clear();
        return linhas;
    }
    ultimas = linhas.size();
    if (ok)
        *ok = true;
    return linhas;
}

QStringList consultas(bool comEncerrados) { return {sqlContratos(comEncerrados), sqlLocatarios(comEncerrados)}; }

QString motivoParaNaoExcluir(qint64 id)
{
    // Each query must return one count and take the contract id as its only placeholder. The
    // reasons hold accents, hence fromUtf8, while the SQL is plain ASCII.
    static const struct
    {
        const char *sql;
        const char *motivo;
    } conferencias[] = {
        {"SELECT COUNT(*) FROM lancamentos WHERE id_contrato = ?", "já tem aluguéis lançados"},
        {"SELECT COUNT(*) FROM documentos_emitidos WHERE contexto = 'contrato' AND id_registro = ?", "tem documentos emitidos"},
        {"SELECT COUNT(*) FROM vistorias WHERE id_contrato = ?", "tem vistorias"},
    };
    for (const auto &c : conferencias) {
        LeituraDireta q(QString::fromLatin1(c.sql), {id});
        if (q.ok() && q.proxima() && q.inteiro(0) > 0)
            return QString::fromUtf8(c.motivo);
    }
    return QString();
}

} // namespace ListaDeContratos
