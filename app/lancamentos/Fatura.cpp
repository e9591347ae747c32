/*
 * Builds a month's invoice as HTML and takes it through to a stored PDF opened on screen.
 * Recibo::emitirFatura drives the sequence: montar reads the entries and fills a Conteudo, the
 * HTML becomes PDF bytes, guardar files them, and the same bytes are then opened. Storing comes
 * before opening, so a viewer that fails still leaves the copy in Documentos. Conteudo is the only
 * state passed between the steps: it carries the page, the amount, the file name and the record to
 * file it under.
 */
#include "documentos/TextosDocumento.h"
#include "lancamentos/Fatura.h"

#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "recebimentos/PixBrCode.h"
#include "usuarios/Usuarios.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comum/pix/OndrelPix.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

QString esc(const QString &texto) { return texto.toHtmlEscaped(); }

// Only the exact text PJ gives the CNPJ label; any other value, even an empty one, gives CPF.
// Callers check for an empty number first, otherwise the label would print alone.
QString documento(const QString &tipoPessoa, const QString &cpfCnpj)
{
    return (tipoPessoa == QLatin1String("PJ") ? QStringLiteral("CNPJ ") : QStringLiteral("CPF ")) + cpfCnpj;
}

} // namespace

// The PNG is encoded in memory and inlined as base64, so the HTML depends on no image file on
// disk. An empty result also covers a failed encoding; montar then prints the PIX code without the
// picture.
QString Fatura::imagemDoQrCode(const QString &texto)
{
    const QImage imagem = OndrelPix::gerarQrCode(texto, 4);
    if (imagem.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !imagem.save(&buffer, "PNG"))
        return QString();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// *conteudo is written only at the end, after the last early return, so a false result leaves it
// as the caller passed it. It must not be null, while aviso may be.
bool Fatura::montar(int idLancamento, Conteudo *conteudo, QString *aviso)
{
    if (aviso)
        aviso->clear();
    // One query object serves all four statements in turn. Preparing or running the next one
    // discards the current row, so values are copied into locals before it is reused.
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id_contrato, id_cota, competencia, id_pessoa, id_imovel FROM lancamentos WHERE id = ?"));
    q.addBindValue(idLancamento);
    // A failed query and an unknown id both leave *aviso empty, and emitirFatura then returns
    // without a message.
    if (!q.exec() || !q.next())
        return false;
    const qint64 idContrato = q.value(0).toLongLong();
    const qint64 idCota = q.value(1).toLongLong();
    const QString competencia = q.value(2).toString();
    const int idPessoa = q.value(3).toInt();
    const int idImovel = q.value(4).toInt();
    // A null column reads as 0, so zero or less means the entry is not tied to that kind of
    // record.
    if (idContrato <= 0 && idCota <= 0) {
        if (aviso)
            *aviso = QStringLiteral("A fatura é do mês de um contrato ou de uma cota de condomínio. Para um lançamento "
                                    "avulso, use o recibo.");
        return false;
    }
    // The contract wins when an entry has both ids, and this choice sets the grouping, the PIX
    // reference and the place where the PDF is filed.
    const bool doContrato = idContrato > 0;

    // O grupo do mês, sem os cancelados
    q.prepare(QStringLiteral("SELECT tipo, descricao, valor, valor_pago, situacao, pago_em, vencimento FROM lancamentos "
                             "WHERE competencia = ? AND %1 = ? AND situacao <> 'cancelado' ORDER BY vencimento, id")
                  .arg(doContrato ? QStringLiteral("id_contrato") : QStringLiteral("id_cota")));
    // The bind order follows the SQL: month, then id. Only the column name goes in through arg,
    // from two fixed strings, because a placeholder cannot stand for a column.
    q.addBindValue(competencia);
    q.addBindValue(doContrato ? idContrato : idCota);
    if (!q.exec()) {
        if (aviso)
            *aviso = QStringLiteral("Não foi possível ler os lançamentos do mês.");
        return false;
    }
    double total = 0;
    double aPagar = 0;
    QDate vencimento;
    QString linhas;
    int quantos = 0;
    while (q.next()) {
        ++quantos;
        const QString nomeDoTipo = Lancamentos::nomeDoTipo(q.value(0).toString());
        const QString descricao = q.value(1).toString();
        const double valor = q.value(2).toDouble();
        const bool pago = q.value(4).toString() == QLatin1String("pago");
        total += valor;
        // Partial payments count here: an open entry of 500 with 200 paid adds 300. A paid entry
        // adds nothing, whatever its valor_pago says, but its full value still goes into total.
        if (!pago)
            aPagar += valor - q.value(3).toDouble();
        const QDate vence = QDate::fromString(q.value(6).toString(), QStringLiteral("yyyy-MM-dd"));
        // Keeps the earliest valid date of the group, paid entries included. The comparison is
        // needed despite the ORDER BY, since rows with an empty or unreadable date may come first.
        if (vence.isValid() && (!vencimento.isValid() || vence < vencimento))
            vencimento = vence;
        QString nota;
        if (pago)
            nota = QStringLiteral("pago em ") + ModelosDocumento::dataBr(q.value(5).toString());
        // O valor e o "pago em" nunca se partem: a coluna fica da largura deles e a descrição quebra
        linhas += QStringLiteral("<tr><td>") + esc(nomeDoTipo) + QStringLiteral("</td><td>")
                  + esc(descricao.isEmpty() ? nomeDoTipo : descricao) + QStringLiteral("</td><td align='right' class='n'>")
                  + Dinheiro::reaisHtml(valor) + QStringLiteral("</td><td class='n'>") + nota + QStringLiteral("</td></tr>");
    }
    // Happens, for one, when the entry asked for is cancelled and the group has no other live
    // entry that month.
    if (quantos == 0) {
        if (aviso)
            *aviso = QStringLiteral("Não há lançamentos deste contrato no mês.");
        return false;
    }

    // Um contrato encerrado com acerto gravado por uma versão de antes: os créditos do inquilino (a caução devolvida,
    // os dias pagos e não usados) ficaram fora do livro e abatem o que a fatura pede, como no termo da rescisão:
    // primeiro o que ficou em aberto dos meses anteriores (a parte que coube a este mês, numa linha) e o que sobra deles,
    // no mês da saída. Só na fatura de quem paga o acerto, como nos avisos. O acerto de agora os quita no próprio livro
    const Lancamentos::CreditosDaRescisao creditos = doContrato ? Lancamentos::creditosDaRescisao(idContrato, competencia, idPessoa)
                                                                : Lancamentos::CreditosDaRescisao();
    const double abatido = creditos.abatimento(competencia);
    // The exit month lists each credit in full and then adds back what earlier months used:
    // credits of 1000 with 300 already used print as -1000 and +300, a net of -700. An earlier
    // month gets one line with its own share instead. The empty test keeps a blank month from
    // matching blank credits.
    if (!creditos.competencia.isEmpty() && competencia == creditos.competencia) {
        for (const Lancamentos::CreditoDaRescisao &c : creditos.itens)
            linhas += QStringLiteral("<tr><td>Crédito da rescisão</td><td>") + esc(c.descricao)
                      + QStringLiteral("</td><td align='right' class='n'>") + Dinheiro::reaisHtml(-c.valor)
                      + QStringLiteral("</td><td></td></tr>");
        const double antes = creditos.usadoNosMesesAnteriores();
        // Up to 0.004 the amount would print as zero, so the line is left out.
        if (antes > 0.004)
            linhas += QStringLiteral("<tr><td>Crédito da rescisão</td><td>Já abatido do que estava em aberto nos meses "
                                     "anteriores</td><td align='right' class='n'>")
                      + Dinheiro::reaisHtml(antes) + QStringLiteral("</td><td></td></tr>");
    } else if (abatido > 0.004) {
        linhas += QStringLiteral("<tr><td>Crédito da rescisão</td><td>Parte dos créditos do acerto de ")
                  + esc(Lancamentos::competenciaBr(creditos.competencia))
                  + QStringLiteral(" (caução e dias não usados)</td><td align='right' class='n'>") + Dinheiro::reaisHtml(-abatido)
                  + QStringLiteral("</td><td></td></tr>");
    }
    // Must run before aPagar is reduced below. With 800 open and 1000 of credit, 200 is to be
    // returned and aPagar becomes 0; with 300 of credit, nothing is returned and 500 remains.
    const double aDevolver = abatido > aPagar ? Dinheiro::arredondar(abatido - aPagar) : 0;
    aPagar = abatido > 0 ? qMax(0.0, aPagar - abatido) : aPagar;

    // A imobiliária
    QString nomeDaImobiliaria;
    QString linhaDoDocumento;
    QString contato;
    // Uses the record with the lowest id. Without one, the invoice is still built, with no name in
    // the heading and a generic one in the closing line.
    if (q.exec(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa, creci, telefone, celular, email FROM meu_cadastro "
                              "ORDER BY id LIMIT 1"))
        && q.next()) {
        nomeDaImobiliaria = q.value(0).toString();
        if (!q.value(1).toString().isEmpty())
            linhaDoDocumento = documento(q.value(2).toString(), TextosDocumento::documentoFormatado(q.value(1).toString()));
        if (!q.value(3).toString().isEmpty())
            linhaDoDocumento += (linhaDoDocumento.isEmpty() ? QString() : QStringLiteral(" · ")) + QStringLiteral("CRECI ")
                                + q.value(3).toString();
        QStringList meios;
        // Indexes 4 to 6 are telefone, celular and email, so they must follow any change to the
        // column order in the SELECT.
        for (int i = 4; i <= 6; ++i)
            if (!q.value(i).toString().isEmpty())
                meios << q.value(i).toString();
        contato = meios.join(QStringLiteral(" · "));
    }

    // O pagador
    QString pagador;
    QString documentoDoPagador;
    // The payer is the person on the entry asked for, even if other rows of the group name someone
    // else.
    q.prepare(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = ?"));
    q.addBindValue(idPessoa);
    if (q.exec() && q.next()) {
        pagador = q.value(0).toString();
        if (!q.value(1).toString().isEmpty())
            documentoDoPagador = documento(q.value(2).toString(), TextosDocumento::documentoFormatado(q.value(1).toString()));
    }

    const QString imovel = Imoveis::descricao(idImovel);
    const QString endereco = Imoveis::enderecoCompleto(idImovel);
    // The prefix keeps contract 12 (C-12) apart from cota 12 (U-12) in the PIX reference.
    const QString referencia = doContrato ? QStringLiteral("C-%1").arg(idContrato) : QStringLiteral("U-%1").arg(idCota);
    // Whole cents, so the PIX charge and the amount in Conteudo are the same number. Below one
    // cent no PIX is requested.
    const qint64 centavos = Dinheiro::centavos(aPagar);
    const QString pix = centavos >= 1 ? PixBrCode::copiaEColaDaCobranca(referencia, competencia, centavos) : QString();

    QString html = QStringLiteral(
        "<style>body { font-size: 10pt; } h2 { font-size: 15pt; margin: 0; } td, th { padding: 3px 6px; vertical-align: top; } "
        "th { background: #e8e8e8; text-align: left; } .cinza { color: #666; } .total { font-size: 12pt; font-weight: bold; }"
        " .n { white-space: nowrap; }</style>");
    html += QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    if (!logo.isEmpty())
        html += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    html += QStringLiteral("<td><h2>Fatura de ") + esc(Lancamentos::competenciaPorExtenso(competencia))
            + QStringLiteral("</h2><b>") + esc(nomeDaImobiliaria) + QStringLiteral("</b><br><span class='cinza'>")
            + esc(linhaDoDocumento);
    if (!contato.isEmpty())
        html += QStringLiteral("<br>") + esc(contato);
    html += QStringLiteral("</span></td></tr></table><hr>");

    html += QStringLiteral("<p><b>Para:</b> ") + esc(pagador);
    if (!documentoDoPagador.isEmpty())
        html += QStringLiteral(" (") + esc(documentoDoPagador) + QStringLiteral(")");
    html += QStringLiteral("<br><b>Imóvel:</b> ") + esc(imovel);
    if (!endereco.isEmpty())
        html += QStringLiteral(" · ") + esc(endereco);
    if (doContrato)
        html += QStringLiteral("<br><b>Contrato de locação nº</b> ") + QString::number(idContrato);
    html += QStringLiteral("<br><b>Vencimento:</b> ")
            + (vencimento.isValid() ? vencimento.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("—"))
            + QStringLiteral("</p>");

    html += QStringLiteral("<table width='100%'><tr><th width='22%'>Item</th><th>Descrição</th><th width='16%' "
                           "align='right'>Valor</th><th width='18%'></th></tr>")
            + linhas + QStringLiteral("</table>");
    // The gross sum, paid entries included: 500 paid and 300 open show 800 here and 300 under "A
    // pagar".
    html += QStringLiteral("<p align='right'>Total do mês: ") + Dinheiro::reaisHtml(total);
    if (abatido > 0.004)
        html += QStringLiteral("<br>Créditos da rescisão: ") + Dinheiro::reaisHtml(-abatido);
    html += QStringLiteral("<br><span class='total'>A pagar: ") + Dinheiro::reaisHtml(aPagar) + QStringLiteral("</span></p>");

    // At most one of these endings prints. A refund implies aPagar is 0, hence no PIX, and it is
    // tested before the "paid" message so that it takes its place. With an amount open but no PIX
    // code, none prints and the total stands alone.
    if (!pix.isEmpty()) {
        html += QStringLiteral("<table><tr>");
        const QString qr = imagemDoQrCode(pix);
        if (!qr.isEmpty())
            html += QStringLiteral("<td><img src='") + qr + QStringLiteral("' width='150'></td>");
        html += QStringLiteral("<td><b>Pague com PIX</b><br>Leia o QR Code no aplicativo do banco ou use o código copia e "
                               "cola:<br><span style='font-family: monospace; font-size: 8pt;'>")
                + esc(pix) + QStringLiteral("</span></td></tr></table>");
    } else if (aDevolver > 0.004) {
        html += QStringLiteral("<p><b>A devolver ao(à) locatário(a): ") + Dinheiro::reaisHtml(aDevolver) + QStringLiteral(".</b></p>");
    } else if (centavos < 1) {
        html += QStringLiteral("<p><b>✔ Este mês está pago.</b></p>");
    }
    html += QStringLiteral("<p class='cinza'>Depois do vencimento, valem a multa e os juros do contrato. Em caso de dúvida, "
                           "fale com ")
            + esc(nomeDaImobiliaria.isEmpty() ? QStringLiteral("a administradora") : nomeDaImobiliaria)
            + QStringLiteral(".</p>");

    conteudo->html = html;
    conteudo->pix = pix;
    conteudo->centavos = centavos;
    // The two-argument arg replaces both markers in one pass, so a %1 inside the property's
    // description stays as text. nomeSeguro then takes the whole name, as that description is free
    // text.
    conteudo->nomeArquivo = ModelosDocumento::nomeSeguro(QStringLiteral("Fatura %1 - %2.pdf").arg(competencia, imovel));
    // A contract's invoice is filed under the contract, a cota's under the payer, so contexto and
    // idRegistro must change together.
    conteudo->contexto = doContrato ? QStringLiteral("contrato") : QStringLiteral("pessoa");
    conteudo->idRegistro = doContrato ? idContrato : qint64(idPessoa);
    return true;
}

qint64 Fatura::guardar(const Conteudo &conteudo, const QByteArray &pdf, QString *erro)
{
    // A fatura relata o que está lançado: quem vê as cobranças a emite, e a cópia guardada vai com ela
    if (!Usuarios::exigirNivel(QStringLiteral("cobrancas"), 1, erro))
        return 0;
    // A result of 0 can come from here or from the permission check above; the caller tells them
    // apart only by the text in *erro.
    return DocumentosEmitidos::gravar(conteudo.contexto, conteudo.idRegistro, conteudo.nomeArquivo, pdf, erro);
}

void Recibo::emitirFatura(QWidget *parent, int idLancamento)
{
    const QString titulo = QStringLiteral("Fatura");
    Fatura::Conteudo fatura;
    QString aviso;
    if (!Fatura::montar(idLancamento, &fatura, &aviso)) {
        if (!aviso.isEmpty())
            TextoPuro::informar(parent, titulo, aviso);
        return;
    }
    const QByteArray pdf = ModelosDocumento::gerarPdf(fatura.html);
    // An empty array is the sign of failure, checked before storing so that no blank document is
    // filed.
    if (pdf.isEmpty()) {
        TextoPuro::avisar(parent, titulo, QStringLiteral("Não foi possível gerar o PDF da fatura."));
        return;
    }
    QString erro;
    if (Fatura::guardar(fatura, pdf, &erro) == 0) {
        TextoPuro::avisar(parent, titulo,
                             QStringLiteral("Não foi possível guardar a fatura em Documentos:\n") + erro);
        return;
    }
    // Cleared so that the message below carries only the reason from opening the PDF.
    erro.clear();
    if (!ModelosDocumento::abrirPdf(fatura.nomeArquivo, pdf, &erro))
        TextoPuro::avisar(parent, titulo, QStringLiteral("A fatura foi guardada em Documentos, mas não abriu:\n") + erro);
}
