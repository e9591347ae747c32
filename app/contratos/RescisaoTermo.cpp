/*
 * Builds the HTML of the termination and settlement document, which emitirTermo() turns into a
 * PDF. The amounts come ready from the settlement, while the start date, the parties, the property
 * and the agency are read when the document is built. The text is assembled top to bottom in one
 * string: header, parties, debits, credits, balance, discharge and signatures. Optional pieces are
 * left out when their data is missing, and amounts within kFolga of zero are mostly treated as
 * nothing to print. Names, addresses and descriptions pass through esc() on their way in.
 */
#include "contratos/Rescisao.h"

#include "comum/documentos/ModelosDocumento.h"
#include "documentos/TextosDocumento.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

// O termo de rescisão e acerto de contas: montado aqui, não é um dos modelos editáveis.

namespace {

QString esc(const QString &texto) { return ModelosDocumento::escaparHtml(texto); }

// The description is inserted as HTML, so the caller escapes any free text first. This lets
// callers add their own wording around an escaped description.
QString linha(const QString &descricaoHtml, double valor)
{
    return QStringLiteral("<tr><td>") + descricaoHtml + QStringLiteral("</td><td class='v'>") + Rescisao::valorEmReais(valor)
           + QStringLiteral("</td></tr>");
}

// Each text is escaped before the caller joins them.
QStringList escapados(const QStringList &textos)
{
    QStringList saida;
    for (const QString &t : textos)
        saida.append(esc(t));
    return saida;
}

} // namespace

// Changes nothing in the database. A failed query does not stop the document: the piece that
// depended on it is left out or stays empty.
QString Rescisao::termoHtml(const Acerto &a)
{
    // A fixed Brazilian locale keeps the month name and the decimal comma the same whatever the
    // language of the computer.
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    const QString mes = Lancamentos::competenciaBr(a.dataSaida.toString(QStringLiteral("yyyy-MM")));

    // Stays invalid when the query fails, finds no row or returns text in another format; the
    // header then omits the start date.
    QDate inicio;
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT inicio FROM contratos WHERE id = ?"));
        q.addBindValue(a.idContrato);
        if (q.exec() && q.next())
            inicio = QDate::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
    }
    bool temAgencia = false;
    QString agNome, agDocumento, agCidade;
    {
        QSqlQuery q;
        // The agency is the first record by id. With no record the agency line is skipped, and the
        // city is missing from the place and date at the end.
        if (q.exec(QStringLiteral("SELECT nome, cpf_cnpj, cidade, uf FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
            temAgencia = true;
            agNome = q.value(0).toString();
            agDocumento = TextosDocumento::documentoFormatado(q.value(1).toString());
            agCidade = q.value(2).toString();
        }
    }
    const int imovel = imovelDoContrato(a.idContrato);
    // Owners are listed from the largest share to the smallest, with the name deciding ties. The
    // placeholder in the query receives the property id.
    const QStringList donos = rotulosDePessoas(
        QStringLiteral("SELECT p.nome, p.cpf_cnpj FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
                       "WHERE ip.id_imovel = ? ORDER BY ip.percentual DESC, p.nome"),
        imovel);
    const QStringList locatarios = locatariosDoContrato(a.idContrato);
    // The totals come from the settlement and are not added up from the rows printed below, so a
    // change in which rows are printed must stay consistent with these two methods.
    const double debitos = a.totalDebitos();
    const double creditos = a.totalCreditos();

    QString h;
    // Class v aligns the amounts to the right and is the one linha() writes into its value cell;
    // renaming it here means changing it there too.
    h += QStringLiteral(
        "<style>body { font-size: 10.5pt; }h2 { font-size: 15pt; margin: 0; }h3 { font-size: 11.5pt; margin-top: 14px; "
        "margin-bottom: 4px; border-bottom: 1px solid #999; }td, th { padding: 2px 6px; }th { background: #e8e8e8; "
        "text-align: left; }.v { text-align: right; white-space: nowrap; }.total td { font-weight: bold; border-top: 1px solid #555; }"
        ".cinza { color: #666; }</style>");

    // Cabeçalho
    h += QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    if (!logo.isEmpty())
        h += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    h += QStringLiteral("<td><h2>Termo de rescisão e acerto de contas</h2><span class='cinza'>Contrato de locação nº ")
         + QString::number(a.idContrato);
    if (inicio.isValid())
        h += QStringLiteral(", iniciado em ") + dataCurta(inicio);
    h += QStringLiteral("</span></td></tr></table>");

    // As partes
    h += QStringLiteral("<p>");
    // Owners and agency appear when known, but the tenant line further down is printed even if the
    // list is empty.
    if (!donos.isEmpty())
        h += QStringLiteral("<b>Locador(a):</b> ") + escapados(donos).join(QStringLiteral("; ")) + QStringLiteral("<br>");
    if (temAgencia && !agNome.isEmpty()) {
        h += QStringLiteral("<b>Administradora:</b> ") + esc(agNome);
        if (!agDocumento.isEmpty())
            h += QStringLiteral(" (") + esc(agDocumento) + QLatin1Char(')');
        h += QStringLiteral("<br>");
    }
    h += QStringLiteral("<b>Locatário(a):</b> ") + escapados(locatarios).join(QStringLiteral("; "))
         + QStringLiteral("<br><b>Imóvel:</b> ") + esc(Imoveis::descricao(imovel));
    const QString endereco = Imoveis::enderecoCompleto(imovel);
    if (!endereco.isEmpty())
        h += QStringLiteral(" · ") + esc(endereco);
    h += QStringLiteral("<br><b>Entrega das chaves:</b> ") + dataCurta(a.dataSaida) + QStringLiteral("</p>");

    // Débitos
    h += QStringLiteral("<h3>Débitos do(a) locatário(a)</h3><table width='100%'><tr><th>Descrição</th>"
                        "<th class='v'>Valor</th></tr>");
    // Charges already open are listed without the tolerance filter. The suffix is added after
    // escaping, so it stays out of the escaped text.
    for (const ItemAcerto &i : a.emAberto)
        h += linha(esc(i.descricao) + QStringLiteral(" (em aberto)"), i.valor);
    const double aluguel = a.aluguelAPagar();
    // Nothing is printed when the part already paid covers the days used. With 500 proportional
    // and 200 paid, the row explains both figures and shows 300.
    if (aluguel > kFolga) {
        QString texto = QStringLiteral("Aluguel de %1, proporcional: %2 de %3 dias").arg(mes, ptBr.toString(a.diasUsados), ptBr.toString(a.diasDoMes));
        // Pago em parte: o que falta é o proporcional menos a parte de aluguel já recebida
        if (a.valorPago > kFolga)
            texto += QStringLiteral(" (%1), menos %2 já pago").arg(valorEmReais(a.aluguelProporcional), valorEmReais(a.valorPago));
        h += linha(texto, aluguel);
    }
    // The number of rents is formatted without useless decimals: 3.0 prints as 3 and 2.5 as 2,5.
    // The singular is chosen by comparing that printed text with "1", so the noun always matches
    // the number shown.
    if (a.valorMulta > kFolga)
        h += linha(QStringLiteral("Multa por devolução antes do prazo (Lei 8.245/91, art. 4º): %1 %2, proporcional a "
                                  "%3 de %4 dias que faltavam (prazo até %5)")
                       .arg(ptBr.toString(a.multaAlugueis, 'g', 3))
                       .arg(ptBr.toString(a.multaAlugueis, 'g', 3) == QLatin1String("1") ? QStringLiteral("aluguel")
                                                                                           : QStringLiteral("aluguéis"))
                       .arg(ptBr.toString(a.diasQueFaltam))
                       .arg(ptBr.toString(a.diasDoPrazo))
                       .arg(dataCurta(a.fimDoPrazo)),
                   a.valorMulta);
    // The user's own debits; rows left at zero are skipped.
    for (const ItemAcerto &i : a.itens)
        if (!i.credito && i.valor > kFolga)
            h += linha(esc(i.descricao), i.valor);
    h += QStringLiteral("<tr class='total'><td>Total dos débitos</td><td class='v'>") + valorEmReais(debitos)
         + QStringLiteral("</td></tr></table>");

    // Créditos
    if (creditos > kFolga) {
        h += QStringLiteral("<h3>Créditos do(a) locatário(a)</h3><table width='100%'><tr><th>Descrição</th>"
                            "<th class='v'>Valor</th></tr>");
        for (const ItemAcerto &i : a.linhasDeCredito())
            h += linha(esc(i.descricao), i.valor);
        h += QStringLiteral("<tr class='total'><td>Total dos créditos</td><td class='v'>") + valorEmReais(creditos)
             + QStringLiteral("</td></tr></table>");
    }

    // Saldo
    const double saldo = a.saldo();
    // The bold tag opened here is closed inside each of the three branches, because the due date
    // and the full stop after it are not bold.
    h += QStringLiteral("<h3>Saldo</h3><p><b>");
    if (saldo > kFolga) {
        h += QStringLiteral("A pagar pelo(a) locatário(a): ") + valorEmReais(saldo) + QStringLiteral("</b>");
        // A due date makes sense just for a balance the tenant has to pay, so the other two
        // branches do not mention it.
        if (a.vencimento.isValid())
            h += QStringLiteral(", até ") + dataCurta(a.vencimento);
        h += QLatin1Char('.');
    } else if (saldo < -kFolga) {
        h += QStringLiteral("A devolver ao(à) locatário(a): ") + valorEmReais(-saldo) + QStringLiteral("</b>.");
    } else {
        h += QStringLiteral("Sem saldo: as contas estão acertadas.</b>");
    }
    h += QStringLiteral("</p>");

    // Fixed wording, the same whatever the sign of the balance.
    h += QStringLiteral(
        "<p align='justify'>O(A) LOCATÁRIO(A) devolve o imóvel e as chaves nesta data, conforme o termo de vistoria de "
        "saída. Com o acerto do saldo acima, as partes dão mútua e plena quitação quanto ao contrato de locação, nada "
        "mais tendo a reclamar uma da outra a qualquer título, ressalvados os débitos de consumo (água, luz, gás) e os "
        "tributos do período da locação que ainda vierem a ser cobrados.</p>");

    // Local e data: a da entrega das chaves, não a da impressão
    h += QStringLiteral("<p><br></p><p align='right'>");
    if (!agCidade.isEmpty())
        h += esc(agCidade) + QStringLiteral(", ");
    // The quotes around "de" are needed because a bare d in the format would be replaced by the
    // day number. The fifth of March prints as "5 de março de" and the year.
    h += ptBr.toString(a.dataSaida, QStringLiteral("d 'de' MMMM 'de' yyyy")) + QStringLiteral(".</p>");

    const QString traco(30, QLatin1Char('_'));
    h += QStringLiteral("<p><br></p><table width='100%'><tr>");
    h += QStringLiteral("<td width='50%' align='center'>") + traco + QStringLiteral("<br>Locador(a) / Administradora</td>");
    h += QStringLiteral("<td width='50%' align='center'>") + traco + QStringLiteral("<br>Locatário(a)</td></tr>");
    h += QStringLiteral("<tr><td colspan='2'><p><br></p></td></tr><tr>");
    h += QStringLiteral("<td align='center'>") + traco + QStringLiteral("<br>Testemunha</td>");
    h += QStringLiteral("<td align='center'>") + traco + QStringLiteral("<br>Testemunha</td></tr></table>");
    return h;
}
