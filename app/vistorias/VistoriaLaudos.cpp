// Os laudos da vistoria (o de uma vistoria e o comparativo da entrada com a saída): HTML, PDF e a
// guarda entre os documentos do contrato.
#include "vistorias/Vistorias.h"

#include "banco/ErroDoBanco.h"
#include "comuns/Dinheiro.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "vistorias/VistoriasApoio.h"

#include "comum/documentos/ModelosDocumento.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QFile>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Vistorias;

namespace {

// Builds an inspection report as one HTML string, turns it into a PDF, stores that PDF among the
// contract's documents and opens it. The two emit functions load the inspection, take the HTML
// from the matching builder and hand it to emitir, which checks the permission, renders and
// stores; abrir runs only once there is a stored document id. Both builders share the style
// pieces, the heading and the block of parties, and pass names, notes and other typed text through
// esc or escLinhas. No state is kept between calls: each report is read again from the database
// and the photo files.
const QString kEstilo = QStringLiteral(
    "<style>body { font-size: 10pt; }h2 { font-size: 15pt; margin: 0; }h3 { font-size: 11.5pt; margin-top: 12px; "
    "margin-bottom: 4px; border-bottom: 1px solid #999; }td, th { padding: 2px 5px; vertical-align: top; }th { background: "
    "#e8e8e8; text-align: left; }.v { text-align: right; white-space: nowrap; }.cinza { color: #666; }.pior { color: #b00020; font-weight: bold; }");
// kEstilo leaves its style element open and kFimEstilo closes it, so a report can slip extra rules
// in between. The comparative report adds this one for points judged equal; it has to stay between
// the two pieces, or the rule would fall outside the style element.
const QString kEstiloOk = QStringLiteral(".ok { color: #2f7d32; font-weight: bold; }");
const QString kFimEstilo = QStringLiteral("</style>");

QString esc(const QString &t) { return ModelosDocumento::escaparHtml(t); }

// Escapado, com as quebras de linha em <br>
QString escLinhas(QString t)
{
    // Windows line breaks become a single newline first; otherwise a stray carriage return would
    // stay in the text before each break tag.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Escaping comes before the break tags are put in: the other way round, the tags would be
    // escaped too and show up as text.
    return esc(t).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// An invalid date gives an empty string, so the report is still built, with a blank where the date
// would be.
QString data(const QDate &d, const char *formato) { return d.isValid() ? d.toString(QLatin1String(formato)) : QString(); }

// The query passed in must have one placeholder, filled with id, and return the name in the first
// column and the document number in the second. No rows and a failed query both give an empty
// string.
QString pessoas(const QString &sql, int id)
{
    QStringList nomes;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(id);
    if (q.exec())
        while (q.next()) {
            QString p = q.value(0).toString();
            const QString doc = q.value(1).toString();
            // A person without a document number gets no empty parentheses: "Ana" with "123" gives
            // "Ana (123)", and with nothing gives "Ana".
            if (!doc.isEmpty())
                p += QStringLiteral(" (") + doc + QLatin1Char(')');
            // Name and number are escaped here, together, so callers insert the joined list as it
            // is and must not escape it again.
            nomes << esc(p);
        }
    return nomes.join(QStringLiteral("; "));
}

int imovelDoContrato(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    // The conditional applies to the whole "ran and found a row" test; a failed query and an
    // unknown contract both give 0, which partes then uses as the property id.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Both arguments go into the page as ready HTML, without escaping here, so whoever passes typed
// text has to escape it first.
QString cabecalho(const QString &titulo, const QString &linhaCinza)
{
    QString h = QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    // Without a logo the whole cell is left out, so the title starts at the left edge instead of
    // after a gap.
    if (!logo.isEmpty())
        h += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    h += QStringLiteral("<td><h2>") + titulo + QStringLiteral("</h2><span class='cinza'>") + linhaCinza
         + QStringLiteral("</span></td></tr></table>");
    return h;
}

// Locador(a), locatário(a) e imóvel; sem o fechamento do parágrafo (o laudo simples põe o vistoriador)
QString partes(int idContrato)
{
    const int idImovel = imovelDoContrato(idContrato);
    // Owners come from the property and not from the contract, the largest share first and ties
    // settled by person id, which keeps the order the same each time the report is issued.
    const QString donos = pessoas(QStringLiteral("SELECT p.nome, p.cpf_cnpj FROM imovel_proprietarios ip JOIN pessoas p ON p.id = "
                                                 "ip.id_pessoa WHERE ip.id_imovel = ? ORDER BY ip.percentual DESC, p.id"),
                                  idImovel);
    const QString inquilinos =
        pessoas(QStringLiteral("SELECT p.nome, p.cpf_cnpj FROM contrato_pessoas cp JOIN pessoas p ON p.id = cp.id_pessoa "
                               "WHERE cp.id_contrato = ? AND cp.papel = 'locatario' ORDER BY p.id"),
                idContrato);
    QString h = QStringLiteral("<p>");
    if (!donos.isEmpty())
        h += QStringLiteral("<b>Locador(a):</b> ") + donos + QStringLiteral("<br>");
    // The tenant line is printed even with no tenant found, unlike the owner line, which
    // disappears when there is nobody to name.
    h += QStringLiteral("<b>Locatário(a):</b> ") + inquilinos + QStringLiteral("<br><b>Imóvel:</b> ") + esc(Imoveis::descricao(idImovel));
    const QString endereco = Imoveis::enderecoCompleto(idImovel);
    if (!endereco.isEmpty())
        h += QStringLiteral(" · ") + esc(endereco);
    return h;
}

// Os bytes da cópia pequena em base64; vazio quando o arquivo não abre
QString base64DaFoto(int idVistoria, const QString &idFoto)
{
    // A point with no exit photo arrives here with an empty id; returning now avoids building a
    // path that has only the file suffix.
    if (idFoto.isEmpty())
        return QString();
    QFile f(arquivoFoto(idVistoria, idFoto, false));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

// Picks the class attribute for the exit state's cell. The entry state must have a grade above
// zero, or there is nothing to compare with. With entry grade 3, an exit grade of 2 is marked and
// 3 is not; a grade of 0 is marked only when the state is "nao_tem", since the item is gone.
QString marcacao(const QString &base, const QString &agora)
{
    const int nb = nota(base);
    if (nb <= 0)
        return QString();
    const int na = nota(agora);
    if ((na > 0 && na < nb) || agora == QLatin1String("nao_tem"))
        return QStringLiteral(" class='pior'");
    return QString();
}

void avisar(QWidget *pai, const QString &texto) { TextoPuro::avisar(pai, QStringLiteral("Vistoria"), texto); }

// Gera, guarda e abre; o id do documento, 0 quando não guardou
int emitir(QWidget *pai, const Vistoria &v, const QString &html, const QString &nome, const QString &semPdf, QByteArray *saida)
{
    // O laudo é um relato do que está gravado: quem vê os contratos o emite (o botão não some para quem
    // só vê), e a cópia guardada em Documentos vai com ele
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("contratos"), 1, &recusa)) {
        avisar(pai, recusa);
        return 0;
    }
    const QByteArray pdf = ModelosDocumento::gerarPdf(html);
    // The message comes from the caller, so the user reads which of the two reports failed;
    // nothing has been stored yet at this point.
    if (pdf.isEmpty()) {
        avisar(pai, semPdf);
        return 0;
    }
    QString erro;
    // The document is filed under the contract's id, not the inspection's, which is what places it
    // among the contract's documents.
    const qint64 id = DocumentosEmitidos::gravar(QStringLiteral("contrato"), v.idContrato, ModelosDocumento::nomeSeguro(nome), pdf, &erro);
    if (id <= 0) {
        avisar(pai, QStringLiteral("Não foi possível guardar o laudo em Documentos:\n") + erro);
        return 0;
    }
    *saida = pdf;
    // saida is filled only on the way to this return, so callers may use the bytes only when the
    // id is above zero. The pointer itself must not be null.
    return int(id);
}

// Called after the document is stored, so a failure to open is just a warning: it neither removes
// the document nor changes the id returned to the caller.
void abrir(QWidget *pai, const QString &nome, const QByteArray &pdf)
{
    QString erro;
    // The name goes through the same nomeSeguro as in emitir, so the opened file and the stored
    // document are named from the same text.
    if (!ModelosDocumento::abrirPdf(ModelosDocumento::nomeSeguro(nome), pdf, &erro))
        avisar(pai, QStringLiteral("O laudo foi guardado em Documentos, mas não abriu:\n") + erro);
}

} // namespace

QString Vistorias::laudoHtml(int idVistoria)
{
    const Vistoria v = carregar(idVistoria);
    // An exit inspection with no base is reported like an entry one: no Entrada or Reparo columns
    // and no summary at the end. This flag governs the table header, the rows and the closing
    // text, which must agree.
    const bool comparar = v.tipo == QLatin1String("saida") && v.idBase > 0;
    QString h;
    h.reserve(64 * 1024);
    h += kEstilo + kFimEstilo;
    h += cabecalho(QStringLiteral("Laudo de vistoria de ") + nomeDoTipo(v.tipo).toLower(),
                   QStringLiteral("Contrato de locação nº %1 · vistoria de %2").arg(v.idContrato).arg(data(v.data, "dd/MM/yyyy")));
    // partes leaves its paragraph open; the inspector and the companion are added to it, and it is
    // closed just below.
    h += partes(v.idContrato);
    if (!v.vistoriador.isEmpty())
        h += QStringLiteral("<br><b>Vistoria feita por:</b> ") + esc(v.vistoriador);
    if (!v.acompanhante.isEmpty())
        h += QStringLiteral(" · <b>acompanhada por:</b> ") + esc(v.acompanhante);
    h += QStringLiteral("</p>");

    QStringList leituras;
    if (!v.leituraAgua.isEmpty())
        leituras << QStringLiteral("água ") + esc(v.leituraAgua);
    if (!v.leituraLuz.isEmpty())
        leituras << QStringLiteral("luz ") + esc(v.leituraLuz);
    if (!v.leituraGas.isEmpty())
        leituras << QStringLiteral("gás ") + esc(v.leituraGas);
    if (!leituras.isEmpty())
        h += QStringLiteral("<p><b>Leitura dos medidores:</b> ") + leituras.join(QStringLiteral(" · ")) + QStringLiteral("</p>");
    if (!v.chaves.isEmpty())
        h += QStringLiteral("<p><b>Chaves:</b> ") + escLinhas(v.chaves) + QStringLiteral("</p>");

    for (const Comodo &c : comodos(idVistoria)) {
        // The comparison table has five columns and the simple one three. A column added to the
        // header needs its cell in the item loop under the same condition, or the rows go out of
        // line.
        h += QStringLiteral("<h3>") + esc(c.nome) + QStringLiteral("</h3><table width='100%'><tr><th width='30%'>Item</th>");
        if (comparar)
            h += QStringLiteral("<th width='13%'>Entrada</th>");
        h += QStringLiteral("<th width='13%'>") + (comparar ? QStringLiteral("Saída") : QStringLiteral("Estado"))
             + QStringLiteral("</th><th>Observação</th>");
        if (comparar)
            h += QStringLiteral("<th class='v' width='15%'>Reparo</th>");
        h += QStringLiteral("</tr>");
        for (const Item &it : c.itens) {
            h += QStringLiteral("<tr><td>") + esc(it.nome) + QStringLiteral("</td>");
            QString marca;
            if (comparar) {
                // The entry state is looked up by room name and item name, not by id, because the
                // rooms and items of the two inspections are separate records.
                const QString base = estadoNaBase(v.idBase, c.nome, it.nome);
                h += QStringLiteral("<td>") + esc(nomeDoEstado(base)) + QStringLiteral("</td>");
                marca = marcacao(base, it.estado);
            }
            // arg runs on the short literal before the joins, so a percent sign followed by a
            // digit in an item's note is never taken for a placeholder. An empty marca leaves a
            // plain cell.
            h += QStringLiteral("<td%1>").arg(marca) + esc(nomeDoEstado(it.estado)) + QStringLiteral("</td><td>") + esc(it.observacao)
                 + QStringLiteral("</td>");
            if (comparar)
                h += QStringLiteral("<td class='v'>")
                     + (VistoriasApoio::conta(it.valorReparo) ? Dinheiro::reaisHtml(it.valorReparo) : QString()) + QStringLiteral("</td>");
            h += QStringLiteral("</tr>");
        }
        h += QStringLiteral("</table>");
        const QStringList fotos = fotosDoComodo(idVistoria, c.id);
        if (!fotos.isEmpty()) {
            h += QStringLiteral("<table><tr>");
            for (int i = 0; i < fotos.size(); ++i) {
                // The image bytes travel inside the HTML, so rendering does not depend on a path
                // to the photo folder. A photo whose file cannot be read gets no cell.
                const QString b64 = base64DaFoto(idVistoria, fotos.at(i));
                if (b64.isEmpty())
                    continue;
                if (i > 0 && i % 4 == 0)
                    h += QStringLiteral("</tr><tr>");
                h += QStringLiteral("<td><img src='data:image/jpeg;base64,") + b64 + QStringLiteral("' width='150'></td>");
            }
            h += QStringLiteral("</tr></table>");
        }
    }

    if (comparar) {
        h += QStringLiteral("<h3>Resumo da saída</h3>");
        // The list also brings items that have a repair value, as the sentence below says, so its
        // size is not just the number of worse states.
        const QList<ItemPiorado> piores = piorou(idVistoria);
        if (piores.isEmpty()) {
            h += QStringLiteral("<p>Nenhum item pior que na vistoria de entrada.</p>");
        } else {
            double soma = 0;
            for (const ItemPiorado &p : piores)
                soma += p.valorReparo;
            h += QStringLiteral("<p>%1 item(ns) pior(es) que na entrada ou com reparo. Total dos reparos: <b>%2</b>.</p>")
                     .arg(Fmt::inteiro(piores.size()), VistoriasApoio::dinheiro(soma));
        }
    }
    if (!v.observacoes.isEmpty())
        h += QStringLiteral("<h3>Observações</h3><p>") + escLinhas(v.observacoes) + QStringLiteral("</p>");
    h += QStringLiteral("<p align='justify'>As partes declaram que conferiram o imóvel e que ele se encontra no estado descrito neste laudo")
         + (comparar ? QStringLiteral(", comparado com a vistoria de entrada") : QString()) + QStringLiteral(".</p>");
    const QString linha = QString(30, QLatin1Char('_'));
    // A single arg fills all four signature lines, because QString::arg replaces every occurrence
    // of the lowest-numbered marker.
    h += QStringLiteral("<p><br></p><table width='100%'><tr><td width='50%' align='center'>%1<br>Locador(a) / Administradora</td>"
                        "<td width='50%' align='center'>%1<br>Locatário(a)</td></tr><tr><td colspan='2'><p><br></p></td></tr>"
                        "<tr><td align='center'>%1<br>Vistoriador(a)</td><td align='center'>%1<br>Testemunha</td></tr></table>")
             .arg(linha);
    return h;
}

// Puts the paired photos first, then the items that got worse, then the declaration. Without a
// base inspection pares returns an empty list, and the photo table is left out.
QString Vistorias::laudoComparativoHtml(int idVistoria)
{
    const Vistoria v = carregar(idVistoria);
    // The entry inspection is loaded just for its date in the heading; its photos are reached
    // through v.idBase.
    const Vistoria entrada = carregar(v.idBase);
    // Pontos e itens lidos uma vez só: o resumo sai deles
    const QList<Par> pontos = pares(idVistoria);
    const QList<ItemPiorado> piores = piorou(idVistoria);
    const ResumoSaida r = VistoriasApoio::resumo(pontos, piores);
    QString h;
    h.reserve(256 * 1024);
    // The extra rule has to go between the opening piece and the closing one.
    h += kEstilo + kEstiloOk + kFimEstilo;
    h += cabecalho(QStringLiteral("Laudo comparativo de vistoria (entrada × saída)"),
                   QStringLiteral("Contrato de locação nº %1 · entrada em %2 · saída em %3")
                       .arg(v.idContrato)
                       .arg(data(entrada.data, "dd/MM/yyyy"), data(v.data, "dd/MM/yyyy")));
    h += partes(v.idContrato) + QStringLiteral("</p>");
    h += QStringLiteral("<h3>Resultado</h3><p><b>") + esc(r.texto()) + QStringLiteral("</b><br><span class='cinza'>")
         + QStringLiteral("%1 ponto(s) fotografados: %2 igual(is), %3 com diferença.")
                  .arg(Fmt::inteiro(r.pontos), Fmt::inteiro(r.iguais), Fmt::inteiro(r.mudaram))
         + QStringLiteral("</span></p>");

    if (!pontos.isEmpty()) {
        // Receives the inspection id along with the photo because each inspection keeps its photos
        // in its own folder: the entry ones are under v.idBase and the exit ones under idVistoria.
        // An empty id and an unreadable file both show the same "sem foto" text, so the row keeps
        // its four cells.
        auto celula = [](int idDaVistoria, const QString &foto) {
            const QString b64 = base64DaFoto(idDaVistoria, foto);
            if (b64.isEmpty())
                return QStringLiteral("<span class='cinza'>(sem foto)</span>");
            return QStringLiteral("<img src='data:image/jpeg;base64,") + b64 + QStringLiteral("' width='230'>");
        };
        h += QStringLiteral("<h3>Fotos do mesmo ponto: entrada × saída</h3><table width='100%'><tr><th width='6%'>Nº</th>"
                            "<th width='37%'>Entrada</th><th width='37%'>Saída</th><th>Resultado</th></tr>");
        for (const Par &p : pontos) {
            // Any result other than "igual" or "mudou", including an empty one, is shown as not
            // evaluated.
            QString veredito;
            if (p.resultado == QLatin1String("igual"))
                veredito = QStringLiteral("<span class='ok'>Igual</span>");
            else if (p.resultado == QLatin1String("mudou"))
                veredito = QStringLiteral("<span class='pior'>Mudou</span>");
            else
                veredito = QStringLiteral("<span class='cinza'>Não avaliado</span>");
            if (!p.observacao.isEmpty())
                veredito += QStringLiteral("<br>") + esc(p.observacao);
            if (VistoriasApoio::conta(p.valorReparo))
                veredito += QStringLiteral("<br>Reparo: ") + Dinheiro::reaisHtml(p.valorReparo);
            // The point number is filled in before the room name is joined, so the name cannot be
            // mistaken for a placeholder.
            h += QStringLiteral("<tr><td>%1<br><span class='cinza'>").arg(p.ponto) + esc(p.comodo) + QStringLiteral("</span></td><td>")
                 + celula(v.idBase, p.fotoEntrada) + QStringLiteral("</td><td>") + celula(idVistoria, p.fotoSaida)
                 + QStringLiteral("</td><td>") + veredito + QStringLiteral("</td></tr>");
        }
        h += QStringLiteral("</table>");
    }

    h += QStringLiteral("<h3>Itens que mudaram</h3>");
    if (piores.isEmpty()) {
        h += QStringLiteral("<p>Nenhum item pior que na vistoria de entrada.</p>");
    } else {
        h += QStringLiteral("<table width='100%'><tr><th>Cômodo</th><th>Item</th><th>Entrada</th><th>Saída</th><th>Observação</th>"
                            "<th class='v'>Reparo</th></tr>");
        for (const ItemPiorado &p : piores)
            h += QStringLiteral("<tr><td>") + esc(p.comodo) + QStringLiteral("</td><td>") + esc(p.item) + QStringLiteral("</td><td>")
                 + esc(nomeDoEstado(p.estadoBase)) + QStringLiteral("</td><td class='pior'>") + esc(nomeDoEstado(p.estado))
                 + QStringLiteral("</td><td>") + esc(p.observacao) + QStringLiteral("</td><td class='v'>")
                 + (VistoriasApoio::conta(p.valorReparo) ? Dinheiro::reaisHtml(p.valorReparo) : QString()) + QStringLiteral("</td></tr>");
        h += QStringLiteral("</table>");
    }
    // The same strict comparison is used for mesmoEstado below, so the report never shows a repair
    // total and also declares the property returned in the same state. A total exactly equal to
    // kReparoMinimo counts as no repair in both places.
    if (r.reparos > kReparoMinimo)
        h += QStringLiteral("<p><b>Total dos reparos: ") + VistoriasApoio::dinheiro(r.reparos)
             + QStringLiteral("</b> (vai para o acerto da rescisão).</p>");
    // "No mesmo estado" só quando nada mudou, nada falta e não há reparo a cobrar na rescisão
    const bool mesmoEstado = r.itensPiores == 0 && r.mudaram == 0 && r.semAvaliar == 0 && r.semFotoSaida == 0
                             && !(r.reparos > kReparoMinimo);
    // One pending point is enough to change the wording: with no worse item, no difference and no
    // repair, but semAvaliar at 1, the text speaks of differences and repairs.
    h += QStringLiteral("<p align='justify'>As partes declaram que conferiram as fotos e os itens acima, tirados do mesmo ponto na "
                        "entrada e na saída, e que o imóvel foi devolvido ")
         + (mesmoEstado ? QStringLiteral("no mesmo estado em que foi recebido.")
                        : QStringLiteral("com as diferenças e os reparos descritos neste laudo."))
         + QStringLiteral(" A assinatura deste laudo vale como <b>aprovação</b>; a recusa em assinar, com o motivo, como "
                          "<b>contestação</b>.</p>");
    return h;
}

// Returns the stored document's id, or 0 after warning the user. A PDF that is stored but does not
// open still returns its id.
int Vistorias::emitirLaudo(QWidget *pai, int idVistoria)
{
    const Vistoria v = carregar(idVistoria);
    if (v.id == 0) {
        avisar(pai, QStringLiteral("A vistoria não foi encontrada."));
        return 0;
    }
    const QString html = laudoHtml(idVistoria);
    // The date uses hyphens here and slashes inside the report, because a slash cannot be part of
    // a file name: contract 12 on 5 March 2024 ends in "contrato 12 - 05-03-2024.pdf".
    const QString nome = QStringLiteral("Vistoria de %1 - contrato %2 - %3.pdf")
                             .arg(nomeDoTipo(v.tipo).toLower())
                             .arg(v.idContrato)
                             .arg(data(v.data, "dd-MM-yyyy"));
    QByteArray pdf;
    const int id = emitir(pai, v, html, nome, QStringLiteral("Não foi possível gerar o PDF do laudo."), &pdf);
    if (id > 0)
        abrir(pai, nome, pdf);
    return id;
}

// Works like emitirLaudo, with one more step: the inspection records which document is its
// comparative report. Issuing it again stores another document and points the inspection to the
// newest.
int Vistorias::emitirLaudoComparativo(QWidget *pai, int idVistoria)
{
    const Vistoria v = carregar(idVistoria);
    if (v.id == 0) {
        avisar(pai, QStringLiteral("A vistoria não foi encontrada."));
        return 0;
    }
    const QString html = laudoComparativoHtml(idVistoria);
    const QString nome =
        QStringLiteral("Laudo comparativo - entrada x saída - contrato %1 - %2.pdf").arg(v.idContrato).arg(data(v.data, "dd-MM-yyyy"));
    QByteArray pdf;
    const int id = emitir(pai, v, html, nome, QStringLiteral("Não foi possível gerar o PDF do laudo comparativo."), &pdf);
    // Leaves before the update, so an earlier link stays as it was when the new report could not
    // be stored.
    if (id <= 0)
        return 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE vistorias SET id_doc_comparativo = ? WHERE id = ?"));
    q.addBindValue(id);
    q.addBindValue(idVistoria);
    // Uma falha aqui não desfaz o laudo guardado, mas a vistoria não saberia dele (nem da aprovação)
    if (!q.exec())
        avisar(pai, QStringLiteral("O laudo comparativo foi guardado em Documentos, mas a vistoria não ficou ligada a ele:\n")
                        + ErroDoBanco::texto(q.lastError()));
    // The report opens even when the link failed, since the document exists by then.
    abrir(pai, nome, pdf);
    return id;
}
