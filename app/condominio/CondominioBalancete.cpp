#include "condominio/Condominio.h"

#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "documentos/DocumentosEmitidos.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

QString esc(const QString &t) { return ModelosDocumento::escaparHtml(t); }

// "yyyy-MM" → "MM/yyyy"
QString mesBr(const QString &competencia)
{
    return competencia.size() == 7 ? competencia.mid(5, 2) + QLatin1Char('/') + competencia.left(4) : competencia;
}

// "yyyy-MM" → "março de 2026"
QString mesPorExtenso(const QString &competencia)
{
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return competencia;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.monthName(d.month(), QLocale::LongFormat).toLower() + QStringLiteral(" de ") + QString::number(d.year());
}

QString dataOuTraco(const QString &data)
{
    const QString br = ModelosDocumento::dataBr(data);
    return br.isEmpty() ? QStringLiteral("—") : br;
}

QString numero(double v, int casas) { return QLocale().toString(v, 'f', casas); }

// Cinco colunas com as larguras dadas: a categoria (pelo nome), as datas e o valor nunca quebram; o fornecedor e o
// rateio vão em cinza embaixo da descrição, que quebra entre as palavras
const char *const kCabecalhoDasDespesas =
    "<table class='despesas' width='100%' cellspacing='0' cellpadding='3'><tr><th width='22%' class='n'>Categoria</th>"
    "<th width='36%'>Descrição</th><th width='13%' class='n'>Vencimento</th><th width='13%' class='n'>Pago em</th>"
    "<th width='16%' class='n' align='right'>Valor</th></tr>";

// Uma despesa na tabela do balancete do mês `competencia`. A paga depois do fim do mês estava a pagar nele (o
// pagamento entra no caixa do mês em que foi feito); a de outra competência diz de que mês é
QString linhaDaDespesa(const Condominio::Despesa &d, const QString &competencia)
{
    QStringList detalhes;
    if (d.competencia != competencia)
        detalhes << QStringLiteral("despesa de ") + esc(mesBr(d.competencia));
    if (!d.fornecedor.trimmed().isEmpty())
        detalhes << esc(d.fornecedor.trimmed());
    detalhes << (d.rateavel ? QStringLiteral("rateável") : QStringLiteral("não rateável"));
    const QString fim = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                            .addMonths(1)
                            .toString(QStringLiteral("yyyy-MM-dd"));
    QString pago;
    if (d.pago_em.isEmpty())
        pago = QStringLiteral("a pagar");
    else if (d.pago_em >= fim)
        pago = QStringLiteral("a pagar<br><span class='cinza'>paga em %1</span>").arg(dataOuTraco(d.pago_em));
    else
        pago = dataOuTraco(d.pago_em);
    return QStringLiteral("<tr><td class='n'>%1</td><td>%2<br><span class='cinza'>%3</span></td><td class='n'>%4</td>"
                          "<td class='n'>%5</td><td class='n' align='right'>%6</td></tr>")
        .arg(esc(Condominio::nomeDaCategoria(d.categoria)), esc(d.descricao), detalhes.join(QStringLiteral(" · ")),
             dataOuTraco(d.vencimento), pago, Dinheiro::reaisHtml(d.valor));
}

// O que foi pago de uma cota: o valor pago, ou o da cota quando o pago não foi anotado
const char *const kValorRecebido = "CASE WHEN l.valor_pago > 0 THEN l.valor_pago ELSE l.valor END";
// Das unidades do condomínio às cotas e aos lançamentos delas (nessa ordem: o livro tem todos os aluguéis também)
const char *const kJuncao = "FROM imoveis i CROSS JOIN cotas c ON c.id_imovel = i.id CROSS JOIN lancamentos l ON l.id_cota = c.id";
// O "+" tira a situação e a data do pagamento da escolha do índice: os lançamentos de cada cota vêm pelo índice
// da cota. Pelo índice da data, o saldo levado desde o começo (sem saldo inicial) lia todos os pagamentos do livro
// para cada cota: segundos numa imobiliária de dez anos
const char *const kCondicao = " WHERE i.id_grupo = ? AND l.tipo IN ('condominio', 'fundo_reserva') AND +l.situacao = 'pago' "
                                  "AND +l.pago_em <> '' AND +l.pago_em >= ? AND +l.pago_em < ?";

} // namespace

bool Condominio::montarBalancete(int idGrupo, const QString &competencia, Balancete *b, QString *erro)
{
    auto recusa = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (competenciaAnterior(competencia).isEmpty())
        return recusa(QStringLiteral("O mês do balancete não é válido."));
    QSqlQuery g;
    g.prepare(QStringLiteral("SELECT nome FROM grupos WHERE id = ? AND tipo = 'condominio'"));
    g.addBindValue(idGrupo);
    if (!g.exec())
        return recusa(ErroDoBanco::texto(g.lastError()));
    if (!g.next())
        return recusa(QStringLiteral("O condomínio não existe mais."));

    Balancete r;
    r.idGrupo = idGrupo;
    r.condominio = g.value(0).toString();
    r.competencia = competencia;
    r.regra = config(idGrupo);

    const QString inicio = competencia + QStringLiteral("-01");
    const QString fim = QDate::fromString(inicio, QStringLiteral("yyyy-MM-dd")).addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));

    // As despesas do mês (o rateio divide estas) e o caixa do mês: as pagas dentro dele, pela data do pagamento
    // como as cotas, de qualquer competência. Assim o fechamento de um balancete emitido não muda quando uma conta
    // é paga depois, e é o saldo que o mês seguinte leva
    QString falha;
    r.despesas = despesasDoMes(idGrupo, competencia, &falha);
    if (!falha.isEmpty())
        return recusa(falha);
    for (const Despesa &d : std::as_const(r.despesas)) {
        r.totalDespesas += d.valor;
        if (d.rateavel)
            r.totalRateavel += d.valor;
        if (d.pago_em.isEmpty() || d.pago_em >= fim)
            r.despesasAPagar += d.valor;
    }
    const QList<Despesa> pagas = despesasPagasNoMes(idGrupo, competencia, &falha);
    if (!falha.isEmpty())
        return recusa(falha);
    for (const Despesa &d : pagas) {
        r.despesasPagas += d.valor;
        if (d.competencia != competencia)
            r.pagasDeOutrosMeses.append(d);
    }
    r.totalDespesas = Dinheiro::arredondar(r.totalDespesas);
    r.totalRateavel = Dinheiro::arredondar(r.totalRateavel);
    r.despesasPagas = Dinheiro::arredondar(r.despesasPagas);
    r.despesasAPagar = Dinheiro::arredondar(r.despesasAPagar);

    // As cotas e os fundos de reserva pagos no mês (pela data do pagamento)
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT i.id, i.identificacao, COALESCE(p.nome, ''), l.tipo, l.competencia, l.pago_em, %1 %2 "
                             "LEFT JOIN pessoas p ON p.id = l.id_pessoa%3 ORDER BY i.id, l.competencia, l.pago_em, l.id_pessoa, l.id")
                  .arg(QLatin1String(kValorRecebido), QLatin1String(kJuncao), QLatin1String(kCondicao)));
    q.addBindValue(idGrupo);
    q.addBindValue(inicio);
    q.addBindValue(fim);
    if (!q.exec())
        return recusa(ErroDoBanco::texto(q.lastError()));
    // A cota e o fundo de reserva da mesma unidade, competência, dia e pagador numa linha só
    qint64 unidadeAnterior = 0;
    while (q.next()) {
        const qint64 unidade = q.value(0).toLongLong();
        const QString pagador = q.value(2).toString();
        const QString comp = q.value(4).toString();
        const QString pago = q.value(5).toString();
        const double valor = q.value(6).toDouble();
        if (r.recebimentos.isEmpty() || unidade != unidadeAnterior || r.recebimentos.constLast().competencia != comp
            || r.recebimentos.constLast().pago_em != pago || r.recebimentos.constLast().pagador != pagador) {
            Recebimento rec;
            rec.imovel = unidade;
            rec.unidade = q.value(1).toString();
            rec.pagador = pagador;
            rec.competencia = comp;
            rec.pago_em = pago;
            r.recebimentos.append(rec);
            unidadeAnterior = unidade;
        }
        r.totalRecebido += valor;
        if (q.value(3).toString() == QLatin1String("fundo_reserva")) {
            r.recebimentos.last().fundo += valor;
            r.fundoRecebido += valor;
        } else {
            r.recebimentos.last().cota += valor;
        }
    }
    r.totalRecebido = Dinheiro::arredondar(r.totalRecebido);
    r.fundoRecebido = Dinheiro::arredondar(r.fundoRecebido);

    // O saldo que vem de antes: o inicial, mais o recebido e menos as despesas pagas (as duas pela data do
    // pagamento) desde o começo do mês do saldo inicial (desde sempre, sem ele) até o fim do mês anterior
    r.inicial = saldoInicial(idGrupo);
    if (!r.inicial.competencia.isEmpty() && competencia < r.inicial.competencia) {
        r.antesDoSaldoInicial = true;
    } else {
        // Sem saldo inicial, desde o começo: '' (nunca um nulo, que não compara com nada)
        const QString desde = r.inicial.competencia.isEmpty() ? QStringLiteral("") : r.inicial.competencia;
        QSqlQuery s;
        s.setForwardOnly(true);
        s.prepare(QStringLiteral("SELECT (SELECT COALESCE(SUM(%1), 0) %2%3), (SELECT COALESCE(SUM(valor), 0) FROM "
                                 "condominio_despesas WHERE id_grupo = ? AND pago_em <> '' AND pago_em >= ? AND pago_em < ?)")
                      .arg(QLatin1String(kValorRecebido), QLatin1String(kJuncao), QLatin1String(kCondicao)));
        const QString desdeODia = desde.isEmpty() ? desde : desde + QStringLiteral("-01");
        s.addBindValue(idGrupo);
        s.addBindValue(desdeODia);
        s.addBindValue(inicio);
        s.addBindValue(idGrupo);
        s.addBindValue(desdeODia);
        s.addBindValue(inicio);
        if (!s.exec() || !s.next())
            return recusa(ErroDoBanco::texto(s.lastError()));
        r.saldoAnterior = Dinheiro::arredondar(r.inicial.valor + s.value(0).toDouble() - s.value(1).toDouble());
    }
    r.saldoFinal = Dinheiro::arredondar(r.saldoAnterior + r.totalRecebido - r.despesasPagas);

    // O rateio das despesas rateáveis do mês entre as unidades cobradas
    if (r.totalRateavel > 0) {
        const QList<CotaDaUnidade> cotas = cotasDoCondominio(idGrupo);
        QList<UnidadeCobrada> unidades;
        QHash<qint64, const CotaDaUnidade *> porUnidade;
        for (const CotaDaUnidade &c : cotas) {
            porUnidade.insert(c.imovel, &c);
            if (c.ativa)
                unidades.append({c.imovel, c.fracao, c.pagador});
        }
        QMap<qint64, double> semPagador;
        const QMap<qint64, double> partes =
            dividirEntre(unidades, r.totalRateavel, r.regra.divisao, &r.erroDoRateio, &semPagador);
        // Cada unidade com a sua parte, na ordem dos ids; a sem quem pague aparece com a dela, que não é cobrada
        QMap<qint64, double> todas = partes;
        if (!partes.isEmpty())
            todas.insert(semPagador);
        for (auto it = todas.cbegin(); it != todas.cend(); ++it) {
            const CotaDaUnidade *c = porUnidade.value(it.key());
            const bool cobrada = partes.contains(it.key());
            ParteDoRateio p;
            p.imovel = it.key();
            p.unidade = c ? c->unidade : QString();
            p.pagador = cobrada ? (c ? c->nomePagador : QString()) : QStringLiteral("sem quem pague (não cobrada)");
            p.fracao = c ? c->fracao : 0;
            p.valor = it.value();
            p.fundo = cobrada ? fundoDeReserva(p.valor, r.regra.fundo_reserva_pct) : 0;
            r.fundoDoRateio += p.fundo;
            r.rateio.append(p);
        }
        r.fundoDoRateio = Dinheiro::arredondar(r.fundoDoRateio);
        if (!partes.isEmpty())
            r.erroDoRateio.clear();
    }
    *b = r;
    return true;
}

QString Condominio::nomeDoBalancete(const Balancete &b)
{
    return ModelosDocumento::nomeSeguro(
        QStringLiteral("Balancete %1 - %2.pdf").arg(mesBr(b.competencia).replace(QLatin1Char('/'), QLatin1Char('-')), b.condominio));
}

QString Condominio::htmlDoBalancete(const Balancete &b)
{
    QString html = QStringLiteral(
        "<style>body { font-size: 10pt; } h2 { font-size: 15pt; margin: 0; } h3 { font-size: 11pt; margin-top: 14px; } "
        "td, th { padding: 3px 6px; vertical-align: top; } th { background: #e8e8e8; text-align: left; } "
        ".cinza { color: #666; } .total { font-weight: bold; } .n { white-space: nowrap; } .despesas { font-size: 9pt; } "
        ".unidade { font-size: 9pt; margin-top: 0; margin-bottom: 4px; }</style>");
    html += QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    if (!logo.isEmpty())
        html += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    html += QStringLiteral("<td><h2>Balancete de ") + esc(mesPorExtenso(b.competencia)) + QStringLiteral("</h2><b>")
            + esc(b.condominio) + QStringLiteral("</b></td></tr></table><hr>");

    // O resumo do dinheiro do condomínio no mês
    html += QStringLiteral("<h3>Resumo do mês</h3><table width='60%'>");
    auto linhaResumo = [&](const QString &rotulo, double valor, bool negrito = false) {
        // O rótulo e o valor inteiros, cada um numa linha só
        html += QStringLiteral("<tr><td class='n%1'>%2</td><td align='right' class='n%1'>%3</td></tr>")
                    .arg(negrito ? QStringLiteral(" total") : QString(), esc(rotulo), Dinheiro::reaisHtml(valor));
    };
    linhaResumo(QStringLiteral("Saldo anterior"), b.saldoAnterior);
    linhaResumo(QStringLiteral("(+) Cotas recebidas no mês"), b.totalRecebido);
    linhaResumo(QStringLiteral("(−) Despesas pagas do mês"), b.despesasPagas);
    linhaResumo(QStringLiteral("Saldo do fim do mês"), b.saldoFinal, true);
    html += QStringLiteral("</table>");
    if (b.antesDoSaldoInicial)
        html += QStringLiteral("<p class='cinza'>O saldo inicial é de %1: antes dele não há saldo a levar.</p>")
                    .arg(mesBr(b.inicial.competencia));
    else if (!b.inicial.competencia.isEmpty())
        html += QStringLiteral("<p class='cinza'>Saldo inicial de %1: %2.</p>")
                    .arg(mesBr(b.inicial.competencia), Dinheiro::reaisHtml(b.inicial.valor));

    // As despesas
    html += QStringLiteral("<h3>Despesas do mês</h3>");
    if (b.despesas.isEmpty()) {
        html += QStringLiteral("<p>Nenhuma despesa lançada neste mês.</p>");
    } else {
        html += QString::fromUtf8(kCabecalhoDasDespesas);
        for (const Despesa &d : b.despesas)
            html += linhaDaDespesa(d, b.competencia);
        html += QStringLiteral("<tr><td colspan='4' class='total'>Total das despesas</td><td align='right' "
                               "class='total n'>%1</td></tr></table>")
                    .arg(Dinheiro::reaisHtml(b.totalDespesas));
    }
    // As de outros meses pagas neste entram no caixa do mês: ficam listadas para a conta fechar
    if (!b.pagasDeOutrosMeses.isEmpty()) {
        html += QStringLiteral("<p>Pagas neste mês, de outros meses:</p>") + QString::fromUtf8(kCabecalhoDasDespesas);
        for (const Despesa &d : b.pagasDeOutrosMeses)
            html += linhaDaDespesa(d, b.competencia);
        html += QStringLiteral("</table>");
    }
    if (!b.despesas.isEmpty() || !b.pagasDeOutrosMeses.isEmpty())
        html += QStringLiteral("<p class='cinza'>Rateáveis: %1 · pagas no mês: %2 · a pagar: %3</p>")
                    .arg(Dinheiro::reaisHtml(b.totalRateavel), Dinheiro::reaisHtml(b.despesasPagas),
                         Dinheiro::reaisHtml(b.despesasAPagar));

    // As unidades: a parte de cada uma no rateio e o que pagou no mês, uma por parágrafo na letra do documento:
    // a unidade e quem paga (o nome inteiro, quebrando em linhas) e, embaixo, os valores. Tabela não: o texto
    // diagrama tabelas longas devagar demais (um condomínio grande passa de 400 linhas)
    const bool comFundo = b.regra.fundo_reserva_pct > 0;
    html += QStringLiteral("<h3>Rateio e cotas recebidas</h3>");
    if (!(b.totalRateavel > 0))
        html += QStringLiteral("<p>Não há despesas rateáveis neste mês.</p>");
    else if (b.rateio.isEmpty())
        html += QStringLiteral("<p>Sem rateio: ") + esc(b.erroDoRateio) + QStringLiteral(".</p>");
    else
        html += QStringLiteral("<p class='cinza'>%1 de despesas rateáveis dividido %2%3.</p>")
                    .arg(Dinheiro::reaisHtml(b.totalRateavel),
                         b.regra.divisao == QLatin1String("igual") ? QStringLiteral("em partes iguais")
                                                                     : QStringLiteral("pela fração ideal"),
                         b.regra.modo == QLatin1String("rateio") ? QStringLiteral(", cobrado nas cotas do mês seguinte")
                                                                 : QString());
    if (b.recebimentos.isEmpty())
        html += QStringLiteral("<p>Nenhuma cota recebida neste mês.</p>");
    else
        html += QStringLiteral("<p class='cinza'>Recebido no mês: %1 (cotas %2, fundo de reserva %3).</p>")
                    .arg(Dinheiro::reaisHtml(b.totalRecebido), Dinheiro::reaisHtml(b.totalRecebido - b.fundoRecebido),
                         Dinheiro::reaisHtml(b.fundoRecebido));
    struct Linha
    {
        QString unidade, pagador;
        double fracao = -1; // -1: fora do rateio
        double parte = 0, fundo = 0, pago = 0;
    };
    QList<Linha> linhasDasUnidades;
    QHash<qint64, qsizetype> posicao;
    for (const ParteDoRateio &p : b.rateio) {
        posicao.insert(p.imovel, linhasDasUnidades.size());
        linhasDasUnidades.append({p.unidade, p.pagador, p.fracao, p.valor, p.fundo, 0});
    }
    for (const Recebimento &r : b.recebimentos) {
        auto it = posicao.find(r.imovel);
        if (it == posicao.end()) {
            it = posicao.insert(r.imovel, linhasDasUnidades.size());
            linhasDasUnidades.append({r.unidade, r.pagador, -1, 0, 0, 0});
        }
        linhasDasUnidades[*it].pago += r.cota + r.fundo;
    }
    // Na ordem das listas das unidades (Casa 2 antes de Casa 10), a da tela das cotas
    Agrupador::dasListas().ordenar(linhasDasUnidades, [](const Linha &l) { return QStringView(l.unidade).trimmed(); });
    if (!linhasDasUnidades.isEmpty()) {
        // Rótulo e valor nunca se separam: os espaços de dentro não quebram a linha
        auto valor = [](const QString &rotulo, const QString &texto) {
            return (rotulo + QLatin1Char(' ') + texto).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        };
        auto valores = [&](double fracao, double parte, double fundo, double pago, bool noRateio) {
            QStringList partes;
            if (noRateio) {
                if (fracao >= 0)
                    partes << valor(QStringLiteral("Fração"), numero(fracao, 4));
                partes << valor(QStringLiteral("Parte"), dinheiro(parte));
                if (comFundo)
                    partes << valor(QStringLiteral("Fundo"), dinheiro(fundo));
            } else {
                partes << QStringLiteral("fora do rateio");
            }
            partes << valor(QStringLiteral("Pago no mês"), pago > 0 ? dinheiro(pago) : QStringLiteral("—"));
            return partes.join(QStringLiteral(" · "));
        };
        html += QStringLiteral("<div class='unidades'>");
        for (const Linha &u : std::as_const(linhasDasUnidades)) {
            html += QStringLiteral("<p class='unidade'><b>") + esc(u.unidade.isEmpty() ? QStringLiteral("—") : u.unidade)
                    + QStringLiteral("</b>");
            if (!u.pagador.trimmed().isEmpty())
                html += QStringLiteral(" — ") + esc(u.pagador.trimmed());
            html += QStringLiteral("<br><span class='cinza'>") + valores(u.fracao, u.parte, u.fundo, u.pago, u.fracao >= 0)
                    + QStringLiteral("</span></p>");
        }
        html += QStringLiteral("<p class='unidade total'>Total<br>")
                + valores(-1, b.rateio.isEmpty() ? 0 : b.totalRateavel, b.fundoDoRateio, b.totalRecebido, !b.rateio.isEmpty())
                + QStringLiteral("</p></div>");
    }

    // O fundo de reserva
    html += QStringLiteral("<h3>Fundo de reserva</h3><p>");
    if (comFundo)
        html += QStringLiteral("%1% sobre a cota. Recebido no mês: %2.")
                    .arg(QLocale().toString(b.regra.fundo_reserva_pct, 'g', 4), Dinheiro::reaisHtml(b.fundoRecebido));
    else
        html += QStringLiteral("O condomínio não cobra fundo de reserva.");
    html += QStringLiteral("</p>");
    return html;
}

qint64 Condominio::emitirBalancete(int idGrupo, const QString &competencia, QByteArray *pdf, QString *nomeArquivo,
                                   QString *erro)
{
    // O balancete relata as despesas gravadas: quem as vê o emite, e a cópia guardada vai com ele
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 1, erro))
        return 0;
    Balancete b;
    if (!montarBalancete(idGrupo, competencia, &b, erro))
        return 0;
    const QByteArray bytes = ModelosDocumento::gerarPdf(htmlDoBalancete(b));
    const qint64 id = guardarBalancete(b, bytes, erro);
    if (id <= 0)
        return 0;
    if (pdf)
        *pdf = bytes;
    if (nomeArquivo)
        *nomeArquivo = nomeDoBalancete(b);
    return id;
}

qint64 Condominio::guardarBalancete(const Balancete &b, const QByteArray &bytes, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 1, erro))
        return 0;
    if (bytes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gerar o PDF do balancete.");
        return 0;
    }
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    // O total que foi dividido entre as unidades (só quando houve rateio)
    if (!b.rateio.isEmpty()
        && !CfgApp::salvar(QStringLiteral("cond_total_%1").arg(b.idGrupo), QString::number(b.totalRateavel, 'f', 2), erro))
        return 0;
    const qint64 id = DocumentosEmitidos::gravar(QStringLiteral("balancete"), b.idGrupo, nomeDoBalancete(b), bytes, erro);
    if (id <= 0)
        return 0;
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    return id;
}
