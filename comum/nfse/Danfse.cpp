/*
 * Turns the XML of an NFS-e into a Nota, and a Nota into an A4 PDF with a QR Code for the public
 * consultation. Reading walks the XML as a stream: a stack of open elements tells which block a
 * value belongs to, and the value is stored when its element closes. Drawing goes the other way:
 * the Nota becomes HTML, a text document lays it out, a marked image is swapped for a painted QR
 * Code, and the result is shrunk until it fits the page. The two halves meet only in the Nota,
 * where the caller also supplies what reading leaves untouched, such as the unit, the competence
 * month and the test and cancelled flags.
 */
#include "comum/nfse/Danfse.h"

#include "comum/nfse/DanfseQrCode.h"
#include "comum/nfse/OndrelNfse.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QXmlStreamReader>
#include <cmath>
#include <qrcodegen.hpp>

namespace Danfse {

namespace {

// Os controles somem dos textos lidos da NFS-e; tabulação e quebras viram espaço, e só a
// discriminação do serviço guarda as suas linhas
QString semControles(QStringView texto, bool variasLinhas = false)
{
    // Walks the text one character at a time, so line breaks can be normalised in the same pass
    // that drops the controls.
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r')) {
            // In a CR LF pair the CR is skipped and the LF that follows writes the break, so
            // "a\r\nb" gives one break and not two.
            if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                continue;
            r.append(variasLinhas ? QLatin1Char('\n') : QLatin1Char(' '));
        } else if (c == QLatin1Char('\n')) {
            r.append(variasLinhas ? QLatin1Char('\n') : QLatin1Char(' '));
        } else if (c == QLatin1Char('\t')) {
            r.append(QLatin1Char(' '));
        } else if (c.category() != QChar::Other_Control) {
            // Tab, CR and LF are controls too, which is why they are handled before this test;
            // here they would simply vanish and glue words together.
            r.append(c);
        }
    }
    // Trimming also empties the indentation between tags, so an element that only holds other
    // elements yields an empty value.
    return r.trimmed();
}

// "R$ 1.234,56", meio centavo para longe do zero
QString dinheiro(double valor)
{
    // NaN and infinity have no integer to round to, so they are shown as zero.
    if (!std::isfinite(valor))
        valor = 0;
    // The 1e-7 makes up for decimals that binary cannot hold: 1.005 * 100 comes out just under
    // 100.5 and would round to 100, but with the nudge it rounds to 101 and prints "R$ 1,01".
    const qint64 centavos = std::llround(valor * 100.0 + (valor >= 0 ? 1e-7 : -1e-7));
    // The magnitude is taken in unsigned arithmetic because negating the lowest qint64 would
    // overflow.
    const quint64 c = centavos < 0 ? 0 - quint64(centavos) : quint64(centavos);
    const QString reais = QString::number(c / 100);
    QString agrupado;
    for (qsizetype i = 0; i < reais.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: in "1234" that is at i = 1,
        // giving "1.234". The i > 0 test keeps "123" from starting with a dot.
        if (i > 0 && (reais.size() - i) % 3 == 0)
            agrupado += QLatin1Char('.');
        agrupado += reais.at(i);
    }
    // The sign comes from the rounded cents, so -0.001 prints "R$ 0,00" without a minus. The cents
    // are padded to two digits, 5 becoming "05".
    return (centavos < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + agrupado + QLatin1Char(',')
           + QStringLiteral("%1").arg(c % 100, 2, 10, QLatin1Char('0'));
}

// 14 posições: CNPJ (também o alfanumérico); 11: CPF; outro tamanho fica como veio
QString documentoFormatado(const QString &doc)
{
    // The multi-argument arg() replaces the markers in one pass, so a "%1" inside the value would
    // not be taken for a marker. The result has 18 characters, a length rotuloDoDocumento relies
    // on.
    if (doc.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(doc.mid(0, 2), doc.mid(2, 3), doc.mid(5, 3), doc.mid(8, 4), doc.mid(12, 2));
    // Eleven characters plus three separators give 14, the other length rotuloDoDocumento looks
    // for.
    if (doc.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(doc.mid(0, 3), doc.mid(3, 3), doc.mid(6, 3), doc.mid(9, 2));
    return doc;
}

// Tells the kind of document by its length after documentoFormatado, punctuation included. It must
// not receive the bare value: an unformatted CNPJ has 14 characters and would be labelled as a
// CPF.
QString rotuloDoDocumento(const QString &formatado)
{
    if (formatado.size() == 18)
        return QStringLiteral("CNPJ");
    if (formatado.size() == 14)
        return QStringLiteral("CPF");
    return QStringLiteral("Documento");
}

// "(11) 3333-4444" e "(11) 93333-4444"; outro tamanho fica como veio
QString telefoneFormatado(const QString &fone)
{
    // The middle part takes what is left after the two-digit area code and the last four digits: 4
    // digits when there are 10, 5 when there are 11.
    if (fone.size() == 10 || fone.size() == 11)
        return QStringLiteral("(%1) %2-%3").arg(fone.left(2), fone.mid(2, fone.size() - 6), fone.right(4));
    return fone;
}

// Splits eight characters as five and three, "01310100" becoming "01310-100"; another length is
// returned unchanged.
QString cepFormatado(const QString &cep)
{
    return cep.size() == 8 ? cep.left(5) + QLatin1Char('-') + cep.mid(5) : cep;
}

// "yyyy-MM-dd..." → "dd/MM/yyyy"; "yyyy-MM-ddTHH:mm..." → "dd/MM/yyyy HH:mm" (a hora como a nota traz)
QString dataBr(const QString &iso, bool comHora)
{
    // Only the first ten characters are parsed, so a time and an offset after the date do not get
    // in the way.
    const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    // What is not a date goes to the page as it came, so the reader still sees the value.
    if (!d.isValid())
        return iso;
    QString r = d.toString(QStringLiteral("dd/MM/yyyy"));
    // The hour is copied as text, with no time zone conversion: "2024-05-03T14:07:09-03:00" gives
    // "03/05/2024 14:07". The size test guarantees that the five characters of HH:mm exist.
    if (comHora && iso.size() >= 16 && iso.at(10) == QLatin1Char('T'))
        r += QLatin1Char(' ') + iso.mid(11, 5);
    return r;
}

// Maps the code to the wording printed on the page; an unknown code is returned as is, so it shows
// up instead of leaving a blank cell.
QString textoDoIssqn(const QString &codigo)
{
    if (codigo == QLatin1String("1"))
        return QStringLiteral("Operação tributável");
    if (codigo == QLatin1String("2"))
        return QStringLiteral("Imunidade");
    if (codigo == QLatin1String("3"))
        return QStringLiteral("Exportação de serviço");
    if (codigo == QLatin1String("4"))
        return QStringLiteral("Não incidência");
    return codigo;
}

// Joins the parts that have something in them, trimmed, so a missing one leaves no doubled
// separator: "Rua A", "" and "Centro" with " - " give "Rua A - Centro".
QString juntar(const QStringList &partes, const QString &separador)
{
    QStringList boas;
    for (const QString &p : partes)
        if (!p.trimmed().isEmpty())
            boas << p.trimmed();
    return boas.join(separador);
}

double numero(const QString &texto)
{
    bool ok = false;
    const double v = texto.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Texts from the note pass through here before entering the HTML, so that "<" or "&" in a name is
// printed and not read as markup.
QString esc(const QString &texto) { return texto.toHtmlEscaped(); }

// --- Leitura do XML

struct Leitor
{
    // Points to the working copy held by lerXmlNfse, which must outlive this reader.
    Nota *nota = nullptr;
    // The names of the open elements, root first. While fim runs, the element being closed is
    // still the last one.
    QStringList pilha;
    // The text gathered since the last opening or closing tag; lerXmlNfse clears it at both, so a
    // parent does not inherit the text of its children.
    QString texto;
    bool temInfNfse = false;
    // Set when the first "end" inside "imovel" closes, after which later elements no longer change
    // that address.
    bool enderecoImovelLido = false;
    // True between the opening of a gCobranca inside condominios and its closing; cobranca is only
    // meaningful in that interval.
    bool emCobranca = false;
    Cobranca cobranca;
    QHash<QString, QString> imovel;   // as partes do endereço do imóvel
    QHash<QString, QString> emitente; // as do endereço do prestador
    // Kept aside because the processing date dhProc has precedence; lerXmlNfse falls back to this
    // one after the whole document has been read.
    QString dhEmi;
    // Used as the municipality when the note brings no xLocEmi.
    QString cLocEmi;

    // Looks at the whole stack, including the element that is closing, so it answers for an
    // ancestor at any depth.
    bool dentro(const char *nome) const { return pilha.contains(QLatin1String(nome)); }
    // The immediate parent of the closing element, or an empty text when it is the root.
    QString pai() const { return pilha.size() >= 2 ? pilha.at(pilha.size() - 2) : QString(); }

    // Stores the value of the element that is closing. The branches run from the most specific
    // block to the most general, and most return at the end so that a name repeated in another
    // block, such as CNPJ or xNome, does not land in the wrong field.
    void fim(const QString &nome)
    {
        const QString valor = semControles(texto, nome == QLatin1String("xDescServ"));
        texto.clear();
        const QString p = pai();
        Nota &n = *nota;
        // The DPS sits inside the NFS-e and reuses some of its names, so this flag separates what
        // was declared in the DPS from what the note itself states.
        const bool naDps = dentro("infDPS");
        if (nome == QLatin1String("gCobranca") && emCobranca) {
            // A charge without tpCobranca still gets a name: the empty code becomes "Outra".
            if (cobranca.descricao.isEmpty())
                cobranca.descricao = nomeDoTipoCobranca(cobranca.tipo);
            n.cobrancas << cobranca;
            emCobranca = false;
            return;
        }
        // Direct children of the charge stop here even when unknown, so they cannot reach the
        // branches below.
        if (emCobranca && p == QLatin1String("gCobranca")) {
            if (nome == QLatin1String("tpCobranca")) {
                cobranca.tipo = valor;
                cobranca.descricao = nomeDoTipoCobranca(valor);
            } else if (nome == QLatin1String("xTpCobranca")) {
                cobranca.texto = valor;
            } else if (nome == QLatin1String("vCobranca")) {
                cobranca.valor = numero(valor);
            }
            return;
        }
        // The address parts are gathered by name and joined when "end" closes, so the printed
        // order does not depend on the order in the XML.
        if (dentro("imovel") && !enderecoImovelLido) {
            if (nome == QLatin1String("end")) {
                enderecoImovelLido = true;
                n.enderecoImovel = juntar({imovel.value(QStringLiteral("xLgr")), imovel.value(QStringLiteral("nro")),
                                           imovel.value(QStringLiteral("xCpl")), imovel.value(QStringLiteral("xBairro")),
                                           imovel.value(QStringLiteral("CEP"))},
                                          QStringLiteral(" - "));
            } else if (p == QLatin1String("end")) {
                imovel.insert(nome, valor);
            }
            return;
        }
        if (!naDps && p == QLatin1String("infNFSe")) {
            if (nome == QLatin1String("nNFSe"))
                n.numero = valor;
            else if (nome == QLatin1String("xLocEmi"))
                n.municipio = valor;
            else if (nome == QLatin1String("xLocPrestacao"))
                n.localPrestacao = valor;
            else if (nome == QLatin1String("xTribNac"))
                n.tributacaoNacional = valor;
            else if (nome == QLatin1String("dhProc"))
                n.dataEmissao = dataBr(valor, true);
            return;
        }
        if (!naDps && p == QLatin1String("emit")) {
            if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF"))
                n.emitenteDocumento = documentoFormatado(valor);
            else if (nome == QLatin1String("xNome"))
                n.emitente = valor;
            else if (nome == QLatin1String("IM"))
                n.emitenteInscricao = valor;
            else if (nome == QLatin1String("fone"))
                n.emitenteTelefone = valor;
            else if (nome == QLatin1String("email"))
                n.emitenteEmail = valor;
            return;
        }
        if (!naDps && p == QLatin1String("enderNac") && dentro("emit")) {
            // The address is rebuilt as each part closes, and the last one leaves it complete:
            // "Rua A" first, then "Rua A, 10", then "Rua A, 10 - Centro".
            emitente.insert(nome, valor);
            const QString cep = emitente.value(QStringLiteral("CEP"));
            n.emitenteEndereco = juntar({juntar({emitente.value(QStringLiteral("xLgr")), emitente.value(QStringLiteral("nro"))},
                                                QStringLiteral(", ")),
                                         emitente.value(QStringLiteral("xCpl")), emitente.value(QStringLiteral("xBairro")),
                                         emitente.value(QStringLiteral("UF")),
                                         cep.isEmpty() ? QString() : QStringLiteral("CEP ") + cepFormatado(cep)},
                                        QStringLiteral(" - "));
            return;
        }
        // Takes the totals computed for the note. The valores of the DPS are kept out by naDps,
        // and those under IBSCBS by the last test.
        if (!naDps && p == QLatin1String("valores") && dentro("infNFSe") && !dentro("IBSCBS")) {
            if (nome == QLatin1String("vLiq"))
                n.valorLiquido = numero(valor);
            else if (nome == QLatin1String("vISSQN"))
                n.valorIssqn = numero(valor);
            return;
        }
        // From here on the element is inside the DPS; what is left over from the outer note is
        // ignored.
        if (!naDps)
            return;
        // For serie and nDPS an already filled value wins, including one the caller put in the
        // Nota before reading; the other fields take the value read.
        if (p == QLatin1String("infDPS")) {
            if (nome == QLatin1String("tpAmb"))
                n.ambienteNfse = valor;
            else if (nome == QLatin1String("dhEmi"))
                dhEmi = valor;
            else if (nome == QLatin1String("dCompet"))
                n.dataCompetencia = dataBr(valor, false);
            else if (nome == QLatin1String("serie") && n.serie.isEmpty())
                n.serie = valor;
            else if (nome == QLatin1String("nDPS") && n.nDps.isEmpty())
                n.nDps = valor;
            else if (nome == QLatin1String("cLocEmi"))
                cLocEmi = valor;
        } else if (p == QLatin1String("toma")) {
            if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF"))
                n.tomadorDocumento = documentoFormatado(valor);
            else if (nome == QLatin1String("xNome"))
                n.tomador = valor;
            else if (nome == QLatin1String("email"))
                n.tomadorEmail = valor;
        } else if (p == QLatin1String("cServ")) {
            if (nome == QLatin1String("cTribNac"))
                n.codigoServico = valor;
            else if (nome == QLatin1String("xDescServ"))
                n.descricao = valor;
        } else if (p == QLatin1String("vServPrest") && nome == QLatin1String("vServ")) {
            n.valorServico = numero(valor);
        } else if (p == QLatin1String("tribMun") && nome == QLatin1String("tribISSQN")) {
            n.issqn = textoDoIssqn(valor);
        } else if (p == QLatin1String("condominios") && nome == QLatin1String("dVencOrig")) {
            n.vencimento = dataBr(valor, false);
        }
    }
};

} // namespace

// The side is in the units of the device the document is laid out for, and the parent owns the
// object.
DesenhoQr::DesenhoQr(qreal lado, QObject *pai) : QObject(pai), m_lado(lado) {}

// Reserves a square in the text flow; drawObject later receives the rectangle that came out of
// this size.
QSizeF DesenhoQr::intrinsicSize(QTextDocument *, int, const QTextFormat &) { return QSizeF(m_lado, m_lado); }

// Um caminho só, de faixas horizontais: sem emendas entre os módulos quando o PDF vira imagem
void DesenhoQr::drawObject(QPainter *pintor, const QRectF &r, QTextDocument *, int, const QTextFormat &formato)
{
    // The text to encode travels in the character format, where pdf() put it, so this object keeps
    // no state of the note.
    const QString texto = formato.property(kPropriedadeQr).toString();
    try {
        const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(texto.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int n = qr.getSize();
        // The 8 extra modules are the blank border a QR Code needs, 4 on each side: with n = 33
        // the width is split into 41 modules and the drawing starts at the fifth.
        const qreal modulo = r.width() / (n + 8);
        QPainterPath caminho;
        caminho.setFillRule(Qt::WindingFill);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n;) {
                if (!qr.getModule(x, y)) {
                    ++x;
                    continue;
                }
                // Advances to the first light module, or to the end of the row, so seven dark
                // modules in a row become one rectangle seven modules wide.
                int fim = x;
                while (fim < n && qr.getModule(fim, y))
                    ++fim;
                caminho.addRect(QRectF(r.left() + (x + 4) * modulo, r.top() + (y + 4) * modulo, (fim - x) * modulo, modulo));
                x = fim;
            }
        }
        pintor->save();
        // Without smoothing the edges stay sharp black on white, which helps a scanner tell the
        // modules apart.
        pintor->setRenderHint(QPainter::Antialiasing, false);
        // The white goes under the border as well, and covers the part of a watermark that passes
        // behind the code.
        pintor->fillRect(r, Qt::white);
        pintor->fillPath(caminho, Qt::black);
        pintor->restore();
    } catch (const qrcodegen::data_too_long &) {
    }
}

// Builds names such as "NFS-e 123 (teste) - Apto 12 - março-2024.pdf", with the DPS number
// standing in while the note has no number.
QString nomeArquivo(const Nota &nota)
{
    static const char *const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    QString nome = QStringLiteral("NFS-e ") + (nota.numero.isEmpty() ? nota.nDps : nota.numero);
    if (nota.teste)
        nome += QStringLiteral(" (teste)");
    if (!nota.unidade.isEmpty())
        nome += QStringLiteral(" - ") + nota.unidade;
    // The month arrives as "2024-03"; adding a day lets QDate validate it, and a valid date keeps
    // the index into meses between 0 and 11.
    const QDate mes = QDate::fromString(nota.competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (nota.competencia.size() == 7 && mes.isValid())
        nome += QStringLiteral(" - ") + QString::fromUtf8(meses[mes.month() - 1]) + QLatin1Char('-') + QString::number(mes.year());
    else
        nome += QStringLiteral(" - ") + nota.competencia;
    nome += QStringLiteral(".pdf");
    // The filter runs over the finished name, so it also covers what came from the number and the
    // unit: "12/A" becomes "12A".
    QString limpo;
    limpo.reserve(nome.size());
    for (const QChar c : nome) // os proibidos nos nomes de arquivo, e os controles, que nenhum sistema quer
        if (!QStringView(u"\\/:*?\"<>|").contains(c) && c.category() != QChar::Other_Control)
            limpo.append(c);
    return limpo;
}

// Reads into a copy and hands it over only at the end, so a false return leaves the caller's Nota
// exactly as it was.
bool lerXmlNfse(const QByteArray &xml, Nota *nota, QString *erro)
{
    // Writes the message when the caller asked for one and returns false, so each refusal fits in
    // a single return.
    auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (!nota)
        return falha(QStringLiteral("Sem onde guardar a NFS-e lida."));
    // Starting from the caller's Nota keeps the fields the XML does not bring. The charges are
    // emptied because reading appends to them, and a second reading of the same note would double
    // them.
    Nota lida = *nota;
    lida.cobrancas.clear();
    Leitor leitor;
    leitor.nota = &lida;
    if (xml.trimmed().isEmpty())
        return falha(QStringLiteral("O XML está vazio."));
    // Nada de DTD: uma NFS-e não declara entidades, e assim nenhuma é expandida
    QXmlStreamReader r(xml);
    // Stays true until the first element, which must be NFSe; the comparison uses the local name,
    // without a namespace prefix.
    bool raiz = true;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            return falha(QStringLiteral("O XML traz uma declaração de tipo (DTD), que uma NFS-e não tem."));
        if (t == QXmlStreamReader::StartElement) {
            const QString nome = r.name().toString();
            if (raiz) {
                if (nome != QLatin1String("NFSe"))
                    return falha(QStringLiteral("O XML não é uma NFS-e."));
                raiz = false;
            }
            // Uma NFS-e tem uns dez níveis; o aninhamento sem fim de um XML forjado para aqui
            if (leitor.pilha.size() >= 64)
                return falha(QStringLiteral("O XML não é uma NFS-e."));
            // The stack does not hold this element yet, so a size of 1 means it is a direct child
            // of the root; an infNFSe deeper down does not count.
            if (nome == QLatin1String("infNFSe") && leitor.pilha.size() == 1) {
                leitor.temInfNfse = true;
                const QString id = semControles(r.attributes().value(QStringLiteral("Id")));
                // A key already present in the Nota is kept. Otherwise it is the Id without its
                // three-letter prefix "NFS".
                if (lida.chaveAcesso.isEmpty() && id.startsWith(QLatin1String("NFS")))
                    lida.chaveAcesso = id.mid(3);
            }
            if (nome == QLatin1String("gCobranca") && leitor.dentro("condominios")) {
                leitor.emCobranca = true;
                // A fresh charge for each gCobranca, so a field missing in this one does not show
                // the value of the previous one.
                leitor.cobranca = Cobranca();
            }
            // Pushed after the checks above, which count on seeing only the ancestors.
            leitor.pilha << nome;
            leitor.texto.clear();
        } else if (t == QXmlStreamReader::Characters) {
            // The parser may deliver one text in several pieces, for instance around a CDATA
            // section, so they are added up.
            leitor.texto += r.text();
        } else if (t == QXmlStreamReader::EndElement) {
            // fim must run before the pop, since it needs the closing element on the stack to find
            // its parent.
            if (leitor.temInfNfse)
                leitor.fim(leitor.pilha.constLast());
            leitor.pilha.removeLast();
            leitor.texto.clear();
        }
    }
    // A syntax error also ends the loop, so it has to be told apart here from a normal end of the
    // document.
    if (r.hasError())
        return falha(QStringLiteral("O XML está malformado (linha %1).").arg(r.lineNumber()));
    if (!leitor.temInfNfse)
        return falha(QStringLiteral("O XML não é uma NFS-e."));
    if (lida.dataEmissao.isEmpty() && !leitor.dhEmi.isEmpty())
        lida.dataEmissao = dataBr(leitor.dhEmi, true);
    if (lida.municipio.isEmpty())
        lida.municipio = leitor.cLocEmi;
    *nota = lida;
    return true;
}

namespace {

// Builds one table cell. The label is escaped here, but valorHtml goes in as HTML and must arrive
// escaped, and extra is raw attributes for the td. An empty value becomes a non-breaking space, so
// the cell keeps its line.
QString celula(const QString &rotulo, const QString &valorHtml, const QString &extra = QString())
{
    return QStringLiteral("<td %1><span style='font-size:6.5pt; color:#555555'>%2</span><br>%3</td>")
        .arg(extra, esc(rotulo), valorHtml.isEmpty() ? QStringLiteral("&nbsp;") : valorHtml);
}

QString secao(const QString &titulo)
{
    return QStringLiteral("<p style='margin-top:7px; margin-bottom:2px; font-size:8pt'><b>%1</b></p>").arg(esc(titulo));
}

// Only the opening tag: whoever uses it must write the rows and close the table.
const QString kTabela = QStringLiteral("<table width='100%' cellspacing='0' cellpadding='3' border='1' "
                                       "style='border-collapse:collapse; border-color:#777777'>");

// Assembles the whole page as HTML within the subset that QTextDocument understands, hence the
// tables and inline styles. The url is printed in the footer; the QR Code gets it separately, in
// pdf().
QString html(const Nota &n, const QString &url)
{
    QString h;
    h.reserve(16384);
    h += QStringLiteral("<html><body style='font-size:8.5pt'>");

    // Cabeçalho: o prestador e o QR Code da consulta
    h += kTabela + QStringLiteral("<tr><td width='80%'>");
    h += QStringLiteral("<span style='font-size:13pt'><b>DANFSe</b></span>&nbsp;&nbsp;<span style='font-size:8pt'>"
                        "Documento Auxiliar da Nota Fiscal de Serviço Eletrônica</span><br>");
    h += QStringLiteral("<span style='font-size:10.5pt'><b>%1</b></span><br>").arg(esc(n.emitente));
    QStringList linha;
    if (!n.emitenteDocumento.isEmpty())
        linha << rotuloDoDocumento(n.emitenteDocumento) + QLatin1Char(' ') + n.emitenteDocumento;
    if (!n.emitenteInscricao.isEmpty())
        linha << QStringLiteral("Inscrição municipal ") + n.emitenteInscricao;
    if (!linha.isEmpty())
        h += esc(linha.join(QStringLiteral(" · "))) + QStringLiteral("<br>");
    if (!n.emitenteEndereco.isEmpty())
        h += esc(n.emitenteEndereco) + QStringLiteral("<br>");
    const QString contato = juntar({n.municipio.isEmpty() ? QString() : QStringLiteral("Município: ") + n.municipio,
                                    telefoneFormatado(n.emitenteTelefone), n.emitenteEmail},
                                   QStringLiteral(" · "));
    if (!contato.isEmpty())
        h += esc(contato);
    h += QStringLiteral("</td><td width='20%' align='center'>");
    // Just a marker: pdf() looks for an image with this exact name and puts the QR Code in its
    // place, so both names must change together.
    h += QStringLiteral("<img src='qrcode-danfse'><br><span style='font-size:6.5pt'>Consulta pública</span>");
    h += QStringLiteral("</td></tr></table>");

    if (n.cancelada)
        h += QStringLiteral("<p align='center' style='margin-top:5px; margin-bottom:0px; font-size:13pt; color:#b00000'>"
                            "<b>NFS-e CANCELADA</b></p>");
    if (n.teste)
        h += QStringLiteral("<p align='center' style='margin-top:5px; margin-bottom:0px; font-size:11pt; color:#b00000'>"
                            "<b>SEM VALOR FISCAL - AMBIENTE DE TESTE</b></p>");

    // A identificação da nota
    h += QStringLiteral("<p style='margin:3px'></p>") + kTabela + QStringLiteral("<tr>");
    h += celula(QStringLiteral("Número da NFS-e"), QStringLiteral("<span style='font-size:11pt'><b>%1</b></span>").arg(esc(n.numero)),
                QStringLiteral("width='22%'"));
    h += celula(QStringLiteral("Competência"), esc(n.dataCompetencia), QStringLiteral("width='18%'"));
    h += celula(QStringLiteral("Data e hora da emissão"), esc(n.dataEmissao), QStringLiteral("width='26%'"));
    h += celula(QStringLiteral("Série e número da DPS"),
                esc(juntar({n.serie, n.nDps}, QStringLiteral(" / "))), QStringLiteral("width='34%'"));
    h += QStringLiteral("</tr><tr>");
    h += celula(QStringLiteral("Chave de acesso"),
                QStringLiteral("<span style='font-family:\"DejaVu Sans Mono\",monospace; font-size:9pt'>%1</span>").arg(esc(n.chaveAcesso)),
                QStringLiteral("colspan='4'"));
    h += QStringLiteral("</tr></table>");

    // O tomador
    h += secao(QStringLiteral("TOMADOR DO SERVIÇO")) + kTabela + QStringLiteral("<tr>");
    h += celula(QStringLiteral("Nome / razão social"), QStringLiteral("<b>%1</b>").arg(esc(n.tomador)), QStringLiteral("width='50%'"));
    h += celula(n.tomadorDocumento.isEmpty() ? QStringLiteral("CPF / CNPJ") : rotuloDoDocumento(n.tomadorDocumento),
                esc(n.tomadorDocumento), QStringLiteral("width='22%'"));
    h += celula(QStringLiteral("E-mail"), esc(n.tomadorEmail), QStringLiteral("width='28%'"));
    h += QStringLiteral("</tr></table>");

    // O imóvel
    if (!n.enderecoImovel.isEmpty() || !n.unidade.isEmpty()) {
        h += secao(QStringLiteral("IMÓVEL")) + kTabela + QStringLiteral("<tr>");
        h += celula(QStringLiteral("Unidade"), esc(n.unidade), QStringLiteral("width='28%'"));
        h += celula(QStringLiteral("Endereço"), esc(n.enderecoImovel), QStringLiteral("width='72%'"));
        h += QStringLiteral("</tr></table>");
    }

    // O serviço
    h += secao(QStringLiteral("SERVIÇO")) + kTabela + QStringLiteral("<tr>");
    h += celula(QStringLiteral("Código de tributação nacional"),
                esc(juntar({n.codigoServico, n.tributacaoNacional}, QStringLiteral(" - "))), QStringLiteral("width='72%'"));
    h += celula(QStringLiteral("Local da prestação"), esc(n.localPrestacao), QStringLiteral("width='28%'"));
    h += QStringLiteral("</tr><tr>");
    // Escaping comes first; in the other order the inserted <br> tags would themselves be escaped
    // and printed as text.
    h += celula(QStringLiteral("Discriminação do serviço"), esc(n.descricao).replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                QStringLiteral("colspan='2'"));
    h += QStringLiteral("</tr></table>");

    // As cobranças da cota
    if (!n.cobrancas.isEmpty()) {
        h += secao(n.vencimento.isEmpty() ? QStringLiteral("COBRANÇAS")
                                          : QStringLiteral("COBRANÇAS (vencimento %1)").arg(n.vencimento));
        h += kTabela;
        for (const Cobranca &c : n.cobrancas) {
            QString nome = c.descricao.isEmpty() ? nomeDoTipoCobranca(c.tipo) : c.descricao;
            // The free text is added only when it says something new: type "01" with "Taxa extra"
            // prints "Cota ordinária - Taxa extra", while a text equal to the name is not
            // repeated.
            if (!c.texto.isEmpty() && c.texto != nome)
                nome += QStringLiteral(" - ") + c.texto;
            h += QStringLiteral("<tr><td width='10%'>%1</td><td width='65%'>%2</td><td width='25%' align='right'>%3</td></tr>")
                     .arg(esc(c.tipo), esc(nome), esc(dinheiro(c.valor)));
        }
        h += QStringLiteral("</table>");
    }

    // Os valores
    h += secao(QStringLiteral("VALORES")) + kTabela + QStringLiteral("<tr>");
    h += celula(QStringLiteral("Valor do serviço"), QStringLiteral("<b>%1</b>").arg(esc(dinheiro(n.valorServico))),
                QStringLiteral("width='25%'"));
    h += celula(QStringLiteral("ISSQN"), esc(n.issqn), QStringLiteral("width='25%'"));
    h += celula(QStringLiteral("Valor do ISSQN"), esc(dinheiro(n.valorIssqn)), QStringLiteral("width='25%'"));
    h += celula(QStringLiteral("Valor líquido"), QStringLiteral("<b>%1</b>").arg(esc(dinheiro(n.valorLiquido))),
                QStringLiteral("width='25%'"));
    h += QStringLiteral("</tr></table>");

    h += QStringLiteral("<p style='margin-top:8px; font-size:7pt; color:#444444'>Consulte a autenticidade desta NFS-e "
                        "no portal nacional:<br>%1</p>")
             .arg(esc(url));
    h += QStringLiteral("</body></html>");
    return h;
}

} // namespace

// Returns the bytes of the PDF, or an empty array when the buffer, the painter or the final check
// fails.
QByteArray pdf(const Nota &nota)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    const QString url = OndrelNfse::urlConsultaPublica(nota.chaveAcesso);
    bool ok = false;
    {
        // This inner block makes the writer, the document and the painter go away before the
        // buffer is closed and the bytes are examined.
        QPdfWriter escritor(&buffer);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        escritor.setResolution(300);
        escritor.setTitle(QStringLiteral("DANFSe - NFS-e ") + (nota.numero.isEmpty() ? nota.nDps : nota.numero));
        escritor.setCreator(OndrelNfse::programa().nome);

        QTextDocument documento;
        QFont fonte;
        fonte.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        fonte.setPointSizeF(8.5);
        documento.setDefaultFont(fonte);
        // The page margins of the writer already give the white space, so the document adds none
        // of its own.
        documento.setDocumentMargin(0);
        // Diagramado na resolução do PDF; a página é pintada aqui mesmo (sem o print, que põe margens de 2 cm
        // e número de página), e um conteúdo que não cabe é reduzido para ficar numa página só
        documento.documentLayout()->setPaintDevice(&escritor);
        // The printable area in device units: A4 less 12 mm on each side leaves 186 by 273 mm,
        // about 2197 by 3224 units at 300 dpi.
        const QRectF area(QPointF(0, 0), escritor.pageLayout().paintRectPixels(escritor.resolution()).size());
        // Converts 96 dpi pixels to device units: 300 / 96 = 3.125, so the side of 110 becomes
        // 343.75 units, about 29 mm on paper.
        const qreal pontosPorPixel = escritor.logicalDpiX() / 96.0;
        // The document is the parent and frees the drawer, since registering a handler does not
        // transfer ownership. The handler has to be registered before the object it draws is laid
        // out.
        auto *desenho = new DesenhoQr(110 * pontosPorPixel, &documento);
        documento.documentLayout()->registerHandler(kObjetoQr, desenho);
        documento.setHtml(html(nota, url));

        // Troca a figura marcada pelo QR Code pintado
        QTextCursor busca(&documento);
        bool trocou = false;
        for (QTextBlock bloco = documento.begin(); bloco.isValid() && !trocou; bloco = bloco.next()) {
            for (QTextBlock::iterator it = bloco.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.charFormat().isImageFormat() && f.charFormat().toImageFormat().name() == QLatin1String("qrcode-danfse")) {
                    QTextCharFormat qr;
                    qr.setObjectType(kObjetoQr);
                    qr.setProperty(kPropriedadeQr, url);
                    // Selects the image and types over it the object replacement character, whose
                    // format carries the object type and the url that drawObject will read.
                    busca.setPosition(f.position());
                    busca.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                    busca.insertText(QString(QChar::ObjectReplacementCharacter), qr);
                    trocou = true;
                    // The insertion has just changed the block being walked, so the iterator
                    // cannot be used any further.
                    break;
                }
            }
        }

        qreal escala = 1;
        documento.setTextWidth(area.width());
        // Compares the size after scaling with the page; the width gets one unit of slack for
        // rounding.
        auto naoCabe = [&] {
            const QSizeF tamanho = documento.size();
            return tamanho.height() * escala > area.height() || tamanho.width() * escala > area.width() + 1;
        };
        // Each step shrinks by 8% and lays the text out wider, so that once scaled it still fills
        // the page width: at 0.92 the text width is 1.087 times the area. It stops after eleven
        // steps at most, near 0.3996, whether or not the content fits by then.
        while (naoCabe() && escala > 0.4) {
            escala *= 0.92;
            documento.setTextWidth(area.width() / escala);
        }
        QPainter pintor;
        if (pintor.begin(&escritor)) {
            // As marcas d'água primeiro, leves e atravessadas na página: o texto fica por cima
            QStringList marcas;
            if (nota.cancelada)
                marcas << QStringLiteral("CANCELADA");
            if (nota.teste)
                marcas << QStringLiteral("SEM VALOR FISCAL");
            if (!marcas.isEmpty()) {
                // The saved state keeps the rotation, the font and the pale pen from reaching the
                // text of the note.
                pintor.save();
                pintor.translate(area.center());
                pintor.rotate(-35);
                QFont grande = fonte;
                grande.setBold(true);
                // With both marks on the page the letters are smaller, to leave room for two
                // lines.
                grande.setPointSizeF(marcas.size() > 1 ? 44 : 60);
                pintor.setFont(grande);
                pintor.setPen(QColor(200, 0, 0, 45));
                const qreal alto = QFontMetricsF(grande, &escritor).height();
                for (int i = 0; i < marcas.size(); ++i) {
                    // The origin is the page centre, so the lines are spread around it: one mark
                    // starts at -alto / 2, two start at -alto and 0. Dividing by 2.0 keeps the
                    // half that integer division would lose.
                    const QRectF faixa(-area.width(), (i - marcas.size() / 2.0) * alto, 2 * area.width(), alto);
                    pintor.drawText(faixa, Qt::AlignCenter, marcas.at(i));
                }
                pintor.restore();
            }
            // Applied after the watermarks, which therefore keep their size however much the text
            // had to shrink.
            pintor.scale(escala, escala);
            QAbstractTextDocumentLayout::PaintContext contexto;
            // The clip is in document units, before scaling, so the page area is divided by the
            // scale.
            contexto.clip = QRectF(QPointF(0, 0), QSizeF(area.width() / escala, area.height() / escala));
            documento.documentLayout()->draw(&pintor, contexto);
            // The only place where ok becomes true; if begin fails, it stays false and the result
            // is empty.
            ok = pintor.end();
        }
    }
    buffer.close();
    // Also checks the signature that opens a PDF, so an incomplete start is not handed over as a
    // document.
    if (!ok || !bytes.startsWith("%PDF-"))
        return QByteArray();
    return bytes;
}

// Names the codes "01" to "05" by their second digit: "03" gives index 2, "Fundo de obras".
// Everything else, the empty code included, is "Outra", and the size test comes first so that at()
// stays within the text.
QString nomeDoTipoCobranca(const QString &codigo)
{
    static const char *const nomes[] = {"Cota ordinária", "Despesa privativa", "Fundo de obras", "Impostos e taxas",
                                        "Fundo de reserva"};
    if (codigo.size() == 2 && codigo.at(0) == QLatin1Char('0') && codigo.at(1) >= QLatin1Char('1')
        && codigo.at(1) <= QLatin1Char('5'))
        return QString::fromUtf8(nomes[codigo.at(1).unicode() - '1']);
    return QStringLiteral("Outra");
}

} // namespace Danfse
