#include "financeiro/FluxoCaixa.h"

#include "banco/LeituraDireta.h"
#include "crm/Vendas.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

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

// O texto de um repasse, como o da sua conta a pagar com o favorecido: "Repasse MM/yyyy - imóvel - dono"
QString descricaoDoRepasse(const QString &prefixo, const QString &competencia, const QString &imovel, const QString &dono)
{
    QString texto = prefixo + QStringLiteral("Repasse %1 - %2").arg(Lancamentos::competenciaBr(competencia), imovel);
    if (!dono.isEmpty())
        texto += QStringLiteral(" - ") + dono;
    return texto;
}

// As chaves dos repasses feitos entre as chaves dadas ("mês|contrato|dono"), uma leitura por mês citado
QSet<QString> chavesFeitas(const QStringList &chaves)
{
    QHash<QString, QSet<QString>> porMes;
    for (const QString &chave : chaves)
        porMes[chave.section(QLatin1Char('|'), 0, 0)].insert(chave);
    QSet<QString> feitas;
    for (auto it = porMes.constBegin(); it != porMes.constEnd(); ++it) {
        LeituraDireta q(QStringLiteral("SELECT id_contrato, id_pessoa FROM repasses WHERE competencia = ?"));
        q.ligar(1, it.key());
        while (q.proxima()) {
            const QString chave = Repasses::chave(it.key(), int(q.inteiro(0)), int(q.inteiro(1)));
            if (it.value().contains(chave))
                feitas.insert(chave);
        }
    }
    return feitas;
}

} // namespace

QList<LinhaFluxo> repassados(const QDate &de, const QDate &ate)
{
    QList<LinhaFluxo> linhas;
    // Uma leitura só: o dono e o texto do imóvel do contrato vêm juntos (o imóvel como Imoveis::descricao).
    // O mês registrado sem o que repassar (o proprietário ficou devendo) não tirou dinheiro do caixa
    LeituraDireta q(QStringLiteral(
        "SELECT r.repassado_em, r.competencia, r.valor, COALESCE(p.nome, ''), i.id, i.identificacao, i.tipo, "
        "COALESCE(g.nome, ''), i.endereco, i.nr FROM repasses r "
        "LEFT JOIN pessoas p ON p.id = r.id_pessoa LEFT JOIN contratos c ON c.id = r.id_contrato "
        "LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
        "WHERE r.repassado_em BETWEEN ? AND ? AND r.valor > 0.004 ORDER BY r.repassado_em, r.id"));
    q.ligar(1, iso(de));
    q.ligar(2, iso(ate));
    Datas datas;
    while (q.proxima()) {
        const QString imovel = q.nulo(4) ? QString()
                                         : Imoveis::comporDescricao(q.texto(5), q.texto(6), q.texto(7), q.texto(8), q.texto(9));
        LinhaFluxo l;
        l.data = datas.de(q.bytes(0));
        l.descricao = descricaoDoRepasse(QString(), q.texto(1), imovel, q.texto(3));
        l.saida = q.numero(2);
        linhas.append(std::move(l));
    }
    if (q.falhou())
        linhas.clear();
    return linhas;
}

QList<LinhaFluxo> repassesAPagar(const QDate &mes)
{
    QList<LinhaFluxo> linhas;
    if (!mes.isValid())
        return linhas;
    // O que foi recebido num mês vai aos donos no dia do repasse do mês seguinte (como as contas dos repasses)
    const QDate primeiro(mes.year(), mes.month(), 1);
    const QString competencia = primeiro.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    const QDate vencimento = primeiro.addDays(ContasPagar::diaDoRepasse() - 1);

    // O repasse que já tem conta (paga ou não) está nas contas: não entra duas vezes
    QSet<QString> comConta;
    {
        LeituraDireta q(QStringLiteral("SELECT chave_repasse FROM contas_pagar WHERE chave_repasse LIKE ?"));
        q.ligar(1, competencia + QStringLiteral("|%"));
        while (q.proxima())
            comConta.insert(q.texto(0));
        if (q.falhou())
            return linhas;
    }
    const QString prefixo = QStringLiteral("(a pagar) ");
    for (const Repasses::Linha &r : Repasses::doMes(competencia)) {
        if (r.id_pessoa <= 0 || r.id >= 1 || !(r.valor > 0.004))
            continue;
        if (comConta.contains(Repasses::chave(competencia, r.id_contrato, r.id_pessoa)))
            continue;
        linhas.append(LinhaFluxo{vencimento, descricaoDoRepasse(prefixo, competencia, r.imovel, r.proprietario), 0, r.valor,
                                 true});
    }
    return linhas;
}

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

QList<LinhaFluxo> comissoesRecebidas(const QDate &de, const QDate &ate)
{
    QList<LinhaFluxo> linhas;
    for (const Vendas::ComissaoRecebida &c : Vendas::comissoesRecebidas(de, ate)) {
        QString descricao = QStringLiteral("Comissão - ") + c.titulo;
        if (!c.pagador.isEmpty())
            descricao += QStringLiteral(" - ") + c.pagador;
        linhas.append(LinhaFluxo{c.data, descricao, c.valor, 0, false});
    }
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
    // A comissão de uma venda entra no caixa da imobiliária como o aluguel recebido
    linhas.append(comissoesRecebidas(primeiro, ultimo));
    // As contas pagas no mês, na ordem da lista (pagamento mais recente primeiro). A conta de um repasse
    // feito sai no repasse (o registro paga a conta junto): contada aqui também, sairia duas vezes
    const QList<ContasPagar::Conta> pagas = ContasPagar::listar(QStringLiteral("pagas"), primeiro, ultimo, QString());
    QStringList chaves;
    for (const ContasPagar::Conta &c : pagas)
        if (!c.chave_repasse.isEmpty())
            chaves << c.chave_repasse;
    const QSet<QString> feitas = chavesFeitas(chaves);
    for (const ContasPagar::Conta &c : pagas)
        if (c.chave_repasse.isEmpty() || !feitas.contains(c.chave_repasse))
            linhas.append(LinhaFluxo{c.pago_em, descricaoDaConta(QString(), c), 0, c.valor_pago, false});
    // Os repasses feitos no mês, pela tela Repasses ou pelas contas: o dinheiro que foi aos donos
    linhas.append(repassados(primeiro, ultimo));
    if (comPrevisto) {
        linhas.append(aReceber(primeiro, ultimo));
        // As não pagas que vencem até o fim do mês, só as deste mês (as vencidas antes ficam nos seus meses)
        const QString aPagar = QStringLiteral("(a pagar) ");
        for (const ContasPagar::Conta &c : ContasPagar::listar(QStringLiteral("apagar"), QDate(), ultimo, QString()))
            if (c.vencimento.isValid() && c.vencimento >= primeiro)
                linhas.append(LinhaFluxo{c.vencimento, descricaoDaConta(aPagar, c), 0, c.valor, true});
        linhas.append(repassesAPagar(primeiro));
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
