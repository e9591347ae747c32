/*
 * Compares what a month's lines are worth with what their issued notes already add up to, so that
 * a line that grew gets a second note for just the excess. The sums come from nfse_notas rows in
 * situacao 'emitida', keyed by cota or, without one, by person. That sum is the `emitido` that
 * diferenca(), pedeNota() and linhaDaDiferenca() take, so it must come from the same group, month
 * and environment as the line. notasForaDasLinhas() works the other way round and finds issued
 * notes that the lines don't show.
 */
#include "nfse/NotasEmitidas.h"

#include "banco/LeituraDireta.h"
#include "comuns/Dinheiro.h"

#include <QSet>

namespace Nfse {

namespace {

// Must pick the same id as chaveDaLinha() and the CASE in valorEmitido(); if one of the three
// changed alone, a line would no longer find its own sum.
int chaveDaNota(qint64 idCota, qint64 idPessoa) { return int(idCota > 0 ? idCota : idPessoa); }

} // namespace

QHash<int, double> valoresEmitidos(int grupoEmissor, const QString &competencia, const QString &ambiente)
{
    QHash<int, double> emitidos;
    LeituraDireta q(QStringLiteral("SELECT id_cota, id_pessoa, valor FROM nfse_notas WHERE id_grupo = ? AND competencia = ? "
                                   "AND ambiente = ? AND situacao = 'emitida'"),
                    {grupoEmissor});
    // Positions count from 1 and the group in the braces takes the first placeholder, so the ones
    // bound by hand start at 2.
    q.ligar(2, competencia);
    q.ligar(3, ambiente);
    while (q.proxima())
        emitidos[chaveDaNota(q.inteiro(0), q.inteiro(1))] += q.numero(2);
    // Rounds once per key, after all its notes are added, so the residue of adding doubles doesn't
    // reach the comparisons with the line's total.
    for (double &v : emitidos)
        v = Dinheiro::arredondar(v);
    return emitidos;
}

double valorEmitido(int grupoEmissor, const Linha &linha, const QString &competencia, const QString &ambiente,
                    QStringList *numeros)
{
    // Emptied before the query, so numbers left from an earlier call don't mix in when this line
    // has no issued note.
    if (numeros)
        numeros->clear();
    // Pela mesma chave de valoresEmitidos: a cota, ou a pessoa nas notas sem cota
    LeituraDireta q(QStringLiteral("SELECT valor, n_dps FROM nfse_notas WHERE id_grupo = ? AND competencia = ? AND ambiente = ? "
                                   "AND situacao = 'emitida' AND (CASE WHEN id_cota > 0 THEN id_cota ELSE id_pessoa END) = ? "
                                   "ORDER BY id"),
                    {grupoEmissor});
    q.ligar(2, competencia);
    q.ligar(3, ambiente);
    q.ligar(4, qint64(chaveDaLinha(linha)));
    double soma = 0;
    while (q.proxima()) {
        soma += q.numero(0);
        if (numeros)
            numeros->append(q.texto(1));
    }
    return Dinheiro::arredondar(soma);
}

// The 0.004 margin is under half a cent, so rounding residue counts as zero. With a total of 150
// and 100 issued it gives 50; with a total of 80 it gives -20, since a line can also shrink below
// its notes. With nothing issued it gives 0, not the whole total.
double diferenca(const Linha &linha, double emitido)
{
    if (!(emitido > 0.004))
        return 0;
    const double d = Dinheiro::arredondar(linha.total - emitido);
    return d > 0.004 || d < -0.004 ? d : 0;
}

// Once something is issued, only a positive difference asks for another note: 150 against 100
// does, 80 against 100 doesn't. The line's own situacao decides only while the issued sum is zero.
bool pedeNota(const Linha &linha, double emitido)
{
    return emitido > 0.004 ? diferenca(linha, emitido) > 0 : linha.situacao != QLatin1String("emitida");
}

// Starts from a copy so the person, the unit and the rest of the line carry over, then replaces
// the charges and clears what belongs to the earlier note. It expects a line for which pedeNota()
// holds with something already issued; otherwise `valor` could be zero or negative. Three numbers
// 4, 5 and 6 read as "das notas nº 4, 5 e 6".
Linha linhaDaDiferenca(const Linha &linha, double emitido, const QStringList &numeros)
{
    Linha d = linha;
    const double valor = diferenca(linha, emitido);
    // As notas que já valem, todas: a última pode ser uma diferença cancelada ou recusada, que não conta
    const QString quais = numeros.size() > 1 ? QStringLiteral("das notas nº ") + numeros.mid(0, numeros.size() - 1).join(QStringLiteral(", "))
                                                   + QStringLiteral(" e ") + numeros.last()
                                             : QStringLiteral("da nota nº ") + numeros.value(0);
    const QString texto = QStringLiteral("Diferença %1 (%2 com %3; o mês soma %4)")
                              .arg(quais, numeros.size() > 1 ? QStringLiteral("emitidas") : QStringLiteral("emitida"),
                                   Dinheiro::reais(emitido), Dinheiro::reais(linha.total));
    d.cobrancas = {Cobranca{QStringLiteral("99"), texto, valor}};
    d.total = valor;
    d.detalhes = {texto};
    // A nota da diferença não é a do repasse: o repasse e o total dele já estão na nota emitida
    d.com_repasse = false;
    d.base_taxa = 0;
    // From here on the copy forgets the earlier note, so the new line isn't taken for one that
    // already has its number, key or status.
    d.id_nota = 0;
    d.situacao.clear();
    d.chave_acesso.clear();
    d.mensagens.clear();
    d.n_dps.clear();
    d.valor_nota = 0;
    return d;
}

QList<Linha> notasForaDasLinhas(int grupoEmissor, const QString &competencia, const QString &ambiente,
                                const QList<Linha> &linhas)
{
    QSet<int> mostradas;
    for (const Linha &l : linhas)
        if (l.id_nota > 0)
            mostradas.insert(l.id_nota);
    QList<Linha> fora;
    // The LEFT JOINs keep a note in the result even when its cota, property or person no longer
    // matches a row, and COALESCE turns those gaps into empty text.
    LeituraDireta q(QStringLiteral("SELECT n.id, n.id_cota, n.id_pessoa, n.valor, n.chave_acesso, n.n_dps, n.mensagens, "
                                   "COALESCE(i.identificacao, ''), COALESCE(p.nome, ''), COALESCE(p.cpf_cnpj, '') "
                                   "FROM nfse_notas n LEFT JOIN cotas c ON c.id = n.id_cota AND n.id_cota > 0 "
                                   "LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN pessoas p ON p.id = n.id_pessoa "
                                   "WHERE n.id_grupo = ? AND n.competencia = ? AND n.ambiente = ? AND n.situacao = 'emitida' "
                                   "ORDER BY n.id"),
                    {grupoEmissor});
    q.ligar(2, competencia);
    q.ligar(3, ambiente);
    while (q.proxima()) {
        const int id = int(q.inteiro(0));
        if (mostradas.contains(id))
            continue;
        Linha l;
        l.id_cota = int(q.inteiro(1));
        l.id_pessoa = int(q.inteiro(2));
        l.total = q.numero(3);
        l.id_nota = id;
        l.situacao = QStringLiteral("emitida");
        l.chave_acesso = q.texto(4);
        l.n_dps = q.texto(5);
        l.mensagens = q.texto(6);
        l.valor_nota = l.total;
        l.unidade = l.id_cota > 0 ? q.texto(7) : QStringLiteral("Nota nº %1").arg(l.n_dps);
        l.nome = q.texto(8);
        QString digitos;
        for (const QChar c : q.texto(9))
            if (c.isDigit())
                digitos += c;
        l.documento = digitos;
        // Only 14 digits make a CNPJ; other lengths, including an empty document, are labelled
        // CPF.
        l.tipo_documento = digitos.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
        fora.append(l);
    }
    return fora;
}

} // namespace Nfse
