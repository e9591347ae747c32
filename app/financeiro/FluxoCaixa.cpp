#include "financeiro/FluxoCaixa.h"

#include "banco/LeituraDireta.h"
#include "financeiro/ContasPagar.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>

namespace FluxoCaixa {

namespace {

QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// As datas de um mês se repetem muito (poucos dias, milhares de linhas): cada texto é lido uma vez
class Datas
{
public:
    QDate de(QByteArrayView bytes)
    {
        const QByteArray k = QByteArray::fromRawData(bytes.data() ? bytes.data() : "", bytes.size());
        auto it = m_lidas.constFind(k);
        if (it == m_lidas.constEnd())
            it = m_lidas.insert(QByteArray(k.constData(), k.size()),
                                QDate::fromString(QString::fromUtf8(k), QStringLiteral("yyyy-MM-dd")));
        return *it;
    }

private:
    QHash<QByteArray, QDate> m_lidas;
};

// "descrição - nome" (com o prefixo das previstas), montado nos bytes e decodificado uma vez só
QString descricaoComNome(const QByteArray &prefixo, QByteArrayView descricao, QByteArrayView nome, QByteArray &buffer)
{
    buffer.clear();
    buffer.append(prefixo);
    buffer.append(descricao);
    buffer.append(" - ");
    buffer.append(nome);
    return QString::fromUtf8(buffer);
}

// A descrição de uma conta: " - " e o favorecido só quando há nome
QString descricaoDaConta(const QString &prefixo, const ContasPagar::Conta &c)
{
    return c.nome_pessoa.isEmpty() ? prefixo + c.descricao : prefixo + c.descricao + QStringLiteral(" - ") + c.nome_pessoa;
}

} // namespace

QList<LinhaFluxo> recebidos(const QDate &de, const QDate &ate)
{
    QList<LinhaFluxo> linhas;
    // Pelo índice (situacao, pago_em): já sai na ordem do dia. O "+" deixa de fora o índice das cotas, que
    // o SQLite escolheria pela igualdade e que leria quase a tabela inteira
    LeituraDireta q(QStringLiteral("SELECT l.pago_em, l.descricao, COALESCE(p.nome, ''), l.valor_pago FROM lancamentos l "
                                   "LEFT JOIN pessoas p ON p.id = l.id_pessoa "
                                   "WHERE l.situacao = 'pago' AND l.pago_em BETWEEN ? AND ? AND +l.id_cota = 0 "
                                   "ORDER BY l.pago_em"));
    q.ligar(1, iso(de));
    q.ligar(2, iso(ate));
    Datas datas;
    QByteArray buffer;
    while (q.proxima()) {
        LinhaFluxo l;
        l.data = datas.de(q.bytes(0));
        l.descricao = descricaoComNome(QByteArray(), q.bytes(1), q.bytes(2), buffer);
        l.entrada = q.numero(3);
        linhas.append(std::move(l));
    }
    if (q.falhou())
        linhas.clear();
    return linhas;
}

QList<LinhaFluxo> aReceber(const QDate &de, const QDate &ate)
{
    QList<LinhaFluxo> linhas;
    // "Nem pago nem cancelado" não serve ao índice (situacao, vencimento) como está; as situações que
    // existem são poucas e saem do próprio índice, uma busca por situação (a consulta recursiva), e cada
    // uma vai ao índice com a faixa dos vencimentos
    LeituraDireta q(QStringLiteral(
        "WITH RECURSIVE situacoes(s) AS (SELECT (SELECT MIN(situacao) FROM lancamentos) UNION ALL "
        "SELECT (SELECT MIN(situacao) FROM lancamentos WHERE situacao > situacoes.s) FROM situacoes WHERE situacoes.s IS NOT NULL) "
        "SELECT l.vencimento, l.descricao, COALESCE(p.nome, ''), l.valor, l.valor_pago FROM lancamentos l "
        "LEFT JOIN pessoas p ON p.id = l.id_pessoa "
        "WHERE l.situacao IN (SELECT s FROM situacoes WHERE s NOT IN ('pago', 'cancelado')) "
        "AND l.vencimento BETWEEN ? AND ? AND +l.id_cota = 0"));
    q.ligar(1, iso(de));
    q.ligar(2, iso(ate));
    Datas datas;
    QByteArray buffer;
    const QByteArray prefixo = QByteArrayLiteral("(a receber) ");
    while (q.proxima()) {
        const double resto = q.numero(3) - q.numero(4);
        if (!(resto > 0.004))
            continue;
        LinhaFluxo l;
        l.data = datas.de(q.bytes(0));
        l.descricao = descricaoComNome(prefixo, q.bytes(1), q.bytes(2), buffer);
        l.entrada = resto;
        l.previsto = true;
        linhas.append(std::move(l));
    }
    if (q.falhou())
        linhas.clear();
    return linhas;
}

QList<LinhaFluxo> linhasDoMes(const QDate &mes, bool comPrevisto)
{
    if (!mes.isValid())
        return {};
    const QDate primeiro(mes.year(), mes.month(), 1);
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);

    QList<LinhaFluxo> linhas = recebidos(primeiro, ultimo);
    // As contas pagas no mês, na ordem da lista (pagamento mais recente primeiro)
    for (const ContasPagar::Conta &c : ContasPagar::listar(QStringLiteral("pagas"), primeiro, ultimo, QString()))
        linhas.append(LinhaFluxo{c.pago_em, descricaoDaConta(QString(), c), 0, c.valor_pago, false});
    if (comPrevisto) {
        linhas.append(aReceber(primeiro, ultimo));
        // As não pagas que vencem até o fim do mês, só as deste mês (as vencidas antes ficam nos seus meses)
        const QString aPagar = QStringLiteral("(a pagar) ");
        for (const ContasPagar::Conta &c : ContasPagar::listar(QStringLiteral("apagar"), QDate(), ultimo, QString()))
            if (c.vencimento.isValid() && c.vencimento >= primeiro)
                linhas.append(LinhaFluxo{c.vencimento, descricaoDaConta(aPagar, c), 0, c.valor, true});
    }
    // Por data (a inválida é a menor de todas); no mesmo dia o realizado antes do previsto; a ordem de
    // coleta desempata
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaFluxo &a, const LinhaFluxo &b) {
        if (a.data != b.data)
            return a.data < b.data;
        return !a.previsto && b.previsto;
    });
    return linhas;
}

Totais somar(const QList<LinhaFluxo> &linhas)
{
    Totais t;
    for (const LinhaFluxo &l : linhas) {
        if (l.previsto) {
            t.aReceber += l.entrada;
            t.aPagar += l.saida;
        } else {
            t.entrou += l.entrada;
            t.saiu += l.saida;
        }
    }
    return t;
}

} // namespace FluxoCaixa
