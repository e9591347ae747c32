/*
 * Builds the receipt of one paid entry as HTML, turns it into a PDF, saves it and opens it.
 * Recibo::emitir drives the whole path: montar reads the entry and fills a Conteudo with the HTML
 * and a suggested file name, then gravar has pdf make the bytes and writes them where the user
 * chose. The helpers at the top find who signs the receipt and the city of its date line. Nothing
 * is kept between calls: the queries run again on the default database connection, so a receipt
 * shows the entry as it stands at that moment.
 */
#include "documentos/TextosDocumento.h"
#include "lancamentos/Recibo.h"

#include "comuns/Arquivos.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"
#include "pessoas/EscolherPessoa.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QBuffer>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

// Text from the records passes through here on its way into the HTML, so an ampersand or a
// less-than sign in a name prints as typed instead of being read as HTML.
QString esc(const QString &texto) { return texto.toHtmlEscaped(); }

// Any type other than "PJ", an empty one included, gets the CPF label. The callers skip an empty
// number first, so the label doesn't print alone.
QString documento(const QString &tipoPessoa, const QString &cpfCnpj)
{
    return (tipoPessoa == QLatin1String("PJ") ? QStringLiteral("CNPJ ") : QStringLiteral("CPF ")) + cpfCnpj;
}

// Quem dá o recibo: o condomínio da cota, senão os proprietários do imóvel, senão a imobiliária
void quemDaORecibo(int idCota, int idImovel, QString *nome, QString *documentoDele)
{
    // The outputs are written only when a source is found. The caller passes empty strings and
    // takes a name still empty as "nobody can sign".
    QSqlQuery q;
    q.setForwardOnly(true);
    if (idCota > 0) {
        q.prepare(QStringLiteral("SELECT g.nome, g.cnpj FROM cotas c JOIN imoveis i ON i.id = c.id_imovel "
                                 "JOIN grupos g ON g.id = i.id_grupo WHERE c.id = ?"));
        q.addBindValue(idCota);
        // The inner joins give no row when the unit's property has no group, and the search then
        // goes on to the owners instead of stopping here.
        if (q.exec() && q.next()) {
            *nome = q.value(0).toString();
            const QString cnpj = q.value(1).toString();
            *documentoDele = cnpj.isEmpty() ? QString() : QStringLiteral("CNPJ ") + cnpj;
            return;
        }
    }
    if (idImovel > 0) {
        // The owner with the largest share comes first and the name breaks ties, so the same
        // property gives the same order on every receipt. Three owners print as "A e B e C"; one
        // without a document is left out of the second list, which can then be shorter than the
        // list of names.
        q.prepare(QStringLiteral("SELECT p.nome, p.cpf_cnpj, p.tipo_pessoa FROM imovel_proprietarios ip "
                                 "JOIN pessoas p ON p.id = ip.id_pessoa WHERE ip.id_imovel = ? "
                                 "ORDER BY ip.percentual DESC, p.nome"));
        q.addBindValue(idImovel);
        if (q.exec()) {
            QStringList nomes;
            QStringList documentos;
            while (q.next()) {
                nomes << q.value(0).toString();
                const QString doc = TextosDocumento::documentoFormatado(q.value(1).toString());
                if (!doc.isEmpty())
                    documentos << documento(q.value(2).toString(), doc);
            }
            if (!nomes.isEmpty()) {
                *nome = nomes.join(QStringLiteral(" e "));
                *documentoDele = documentos.join(QStringLiteral(", "));
                return;
            }
        }
    }
    // The last resort is the first row by id, the same row that cidadeDaImobiliaria reads, so the
    // name and the city come from one record.
    q.prepare(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM meu_cadastro ORDER BY id LIMIT 1"));
    if (q.exec() && q.next()) {
        *nome = q.value(0).toString();
        const QString doc = TextosDocumento::documentoFormatado(q.value(1).toString());
        *documentoDele = doc.isEmpty() ? QString() : documento(q.value(2).toString(), doc);
    }
}

QString cidadeDaImobiliaria()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT cidade FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

} // namespace

QString Recibo::dinheiro(double valor) { return Lancamentos::dinheiro(valor); }

bool Recibo::montar(int idLancamento, Conteudo *conteudo, QString *aviso)
{
    // Cleared first because emitir shows a message only when this string isn't empty; text left by
    // an earlier call would pass for the reason of this one.
    if (aviso)
        aviso->clear();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id_pessoa, id_imovel, id_cota, descricao, competencia, valor, valor_pago, pago_em, "
                             "forma_pagamento, situacao FROM lancamentos WHERE id = ?"));
    q.addBindValue(idLancamento);
    if (!q.exec() || !q.next())
        return false;
    // A null id becomes 0 through toInt, which is why the tests below and in quemDaORecibo ask for
    // an id above zero.
    const int idPessoa = q.value(0).toInt();
    const int idImovel = q.value(1).toInt();
    const int idCota = q.value(2).toInt();
    const QString descricao = q.value(3).toString();
    const QString competencia = q.value(4).toString();
    const double valor = q.value(5).toDouble();
    const double valorPago = q.value(6).toDouble();
    const QDate pagoEm = QDate::fromString(q.value(7).toString(), QStringLiteral("yyyy-MM-dd"));
    const QString forma = q.value(8).toString();
    if (q.value(9).toString() != QLatin1String("pago")) {
        if (aviso)
            *aviso = QStringLiteral("O recibo só sai de um lançamento já recebido.");
        return false;
    }
    // O aluguel negativo do acerto da rescisão (os dias pagos e não usados) é dinheiro que volta ao inquilino: dele não
    // sai um "recebi a importância de R$ -669,68" com plena quitação
    if (valorPago < -0.004) {
        if (aviso)
            *aviso = QStringLiteral("Este lançamento não recebeu nada: ele devolve %1 ao inquilino (o termo de rescisão, em "
                                    "Documentos, mostra o acerto).")
                         .arg(Dinheiro::reais(-valorPago));
        return false;
    }

    // The signer is looked for before any of the text is composed, so a refusal here leaves
    // *conteudo as the caller passed it.
    QString quem;
    QString documentoDeQuem;
    quemDaORecibo(idCota, idImovel, &quem, &documentoDeQuem);
    if (quem.isEmpty()) {
        if (aviso)
            *aviso = QStringLiteral("Falta quem dá o recibo: cadastre o proprietário do imóvel (em Imóveis) ou o seu nome "
                                    "no Meu Cadastro.");
        return false;
    }

    QString referente = descricao;
    if (idImovel > 0) {
        // Sem endereço nenhum (nem o do prédio), o imóvel vai só pela descrição, sem parênteses vazios
        const QString endereco = Imoveis::enderecoCompleto(idImovel);
        referente += QStringLiteral(", do imóvel ") + Imoveis::descricao(idImovel)
                     + (endereco.trimmed().isEmpty() ? QString() : QStringLiteral(" (") + endereco + QLatin1Char(')'));
    }

    // Goes into the HTML without esc because it carries its own line break tag and its amounts
    // come from reaisHtml. It stays empty when the amount paid doesn't exceed the value.
    QString multaEJuros;
    // Amounts in cents differ by at least 0.01, so 0.004 absorbs the rounding of doubles without
    // hiding a real cent. With a value of 1000 and 1030 paid, the line shows 1000 as the original
    // value and 30 as fine and interest.
    if (valorPago - valor > 0.004) {
        // O parcial de um atrasado fica com a parte do valor que pagou (a multa e os juros saíram primeiro do
        // recebido) e o que falta num restante: essa parte não é o valor original, que o recibo diria errado
        QSqlQuery resto;
        // An entry whose id_origem points here holds what is still owed, which marks this one as
        // partial. If 1030 was due on 1000 and 500 came in, the charges take 30 and this entry
        // keeps a value of 470: the text then says 470 of the value and 30 of charges. If just 20
        // came in, the value left here is 0 and the shorter sentence is used.
        resto.prepare(QStringLiteral("SELECT 1 FROM lancamentos WHERE id_origem = ? LIMIT 1"));
        resto.addBindValue(idLancamento);
        if (resto.exec() && resto.next())
            multaEJuros = valor > 0.004 ? QStringLiteral("<br>Pagamento parcial: %1 do valor e %2 de multa e juros por atraso; "
                                                         "o que falta é cobrado à parte.")
                                              .arg(Dinheiro::reaisHtml(valor), Dinheiro::reaisHtml(valorPago - valor))
                                        : QStringLiteral("<br>Pagamento parcial, só de multa e juros por atraso; o que falta é "
                                                         "cobrado à parte.");
        else
            multaEJuros = QStringLiteral("<br>Valor original %1 + multa e juros por atraso %2.")
                              .arg(Dinheiro::reaisHtml(valor), Dinheiro::reaisHtml(valorPago - valor));
    }

    const QString cidade = cidadeDaImobiliaria();
    // Already escaped here, so it enters the template as it is; a second esc would show the
    // entities as text. Without a city the comma goes too, and the line starts at the date.
    const QString local = cidade.isEmpty() ? QString() : esc(cidade) + QStringLiteral(", ");
    // The receipt carries the day of the payment, not the day it is issued; today is used when the
    // stored date can't be read.
    const QString dataLonga = ModelosDocumento::dataExtenso(pagoEm.isValid() ? pagoEm : QDate::currentDate());
    const QString pagador = EscolherPessoa::nomeComDocumento(idPessoa);

    // Um só preenchimento, da esquerda para a direita: um "%1" que venha dos dados fica como está
    conteudo->html =
        QStringLiteral(
            "<div style='font-family: sans-serif; font-size: 11pt;'><h2 style='text-align:center'>RECIBO</h2>"
            "<p style='text-align:right; font-size: 14pt'><b>%1</b></p><p style='line-height: 160%'>Recebi(emos) de "
            "<b>%2</b> a importância de <b>%1</b> (%3), referente a %4, paga em %5 por %6.%7</p><p>Para clareza, "
            "firmo(amos) o presente recibo, dando plena quitação do valor acima.</p><p style='text-align:right'>%8%9</p>"
            "<br><br><br><p style='text-align:center'>_______________________________________________<br><b>%10</b><br>%11"
            "</p></div>")
            // Os valores com o espaço inseparável: "R$" nunca fica no fim de uma linha e o número na outra
            .arg(Dinheiro::reaisHtml(valorPago), esc(pagador),
                 esc(Cobrancas::valorPorExtenso(valorPago)), esc(referente),
                 pagoEm.isValid() ? pagoEm.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                 esc(Cobrancas::nomeDaForma(forma)), multaEJuros, local, esc(dataLonga), esc(quem),
                 esc(documentoDeQuem));

    // The payer is cut at the first " (", which keeps the document number out of the file name.
    // The slash of the month becomes a dash before the loop below, which would otherwise drop it
    // and turn 03/2025 into 032025.
    QString nome = QStringLiteral("Recibo - %1 - %2.pdf")
                       .arg(pagador.section(QStringLiteral(" ("), 0, 0),
                            Lancamentos::competenciaBr(competencia).replace(QLatin1Char('/'), QLatin1Char('-')));
    // These are the characters Windows refuses in file names. They are removed from the suggested
    // name alone; the receipt text keeps them.
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        nome.remove(c);
    conteudo->nomeArquivo = nome;
    return true;
}

QByteArray Recibo::pdf(const QString &html)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        // The writer holds a pointer to the buffer, so the inner block ends its life before the
        // buffer is closed and the bytes are returned. Page size and margins are set before
        // printing because they decide how the text is laid out.
        QPdfWriter escritor(&buffer);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        escritor.setTitle(QStringLiteral("Recibo"));
        escritor.setCreator(QStringLiteral("tarvelo"));
        // Inside this block the name hides the helper documento() declared above.
        QTextDocument documento;
        documento.setHtml(html);
        documento.print(&escritor);
    }
    buffer.close();
    return bytes;
}

bool Recibo::gravar(const QString &caminho, const QString &html, QString *erro)
{
    // The whole PDF is made in memory before the path is touched, so when generation fails a file
    // already there stays as it was.
    const QByteArray bytes = pdf(html);
    if (bytes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gerar o PDF do recibo.");
        return false;
    }
    return Arquivos::gravarInteiro(caminho, bytes, erro);
}

void Recibo::emitir(QWidget *parent, int idLancamento)
{
    Conteudo recibo;
    QString aviso;
    if (!montar(idLancamento, &recibo, &aviso)) {
        if (!aviso.isEmpty())
            TextoPuro::informar(parent, QStringLiteral("Recibo"), aviso);
        return;
    }
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString caminho = QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar o recibo"),
                                                         QDir(pasta).filePath(recibo.nomeArquivo),
                                                         QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user closed the dialog; that is a choice and not an error, so no
    // message appears.
    if (caminho.isEmpty())
        return;
    QString erro;
    if (!gravar(caminho, recibo.html, &erro)) {
        TextoPuro::avisar(parent, QStringLiteral("Recibo"),
                             QStringLiteral("Não foi possível gravar o recibo em %1:\n%2").arg(QDir::toNativeSeparators(caminho), erro));
        return;
    }
    // By now the receipt is on disk. A failure to open it gets its own message with the path, so
    // the user doesn't take it for a failed save.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
        TextoPuro::avisar(parent, QStringLiteral("Recibo"),
                             QStringLiteral("O recibo foi gravado em %1, mas não abriu:\n%2")
                                 .arg(QDir::toNativeSeparators(caminho), ModelosDocumento::semProgramaParaAbrir(QStringLiteral("pdf"))));
}
