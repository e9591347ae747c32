/*
 * Builds an owner's monthly payout statement as HTML, turns it into a PDF filed under the owner,
 * and notifies the owner by e-mail with the PDF attached or by WhatsApp with the amount alone. The
 * statement is worked out anew through calcular, while the amount and dates in the notices are
 * read from the recorded rows of the repasses table, so a month has to be recorded before either
 * notice can go. Both senders check the owner and the recorded month first, then post JSON to the
 * server and report through a callback when the reply arrives. The two reply readers turn status
 * and error code into the text shown to the user. The network managers live as long as the
 * application object, so a reply does not depend on the window that asked.
 */
#include "documentos/TextosDocumento.h"
#include "financeiro/Repasses.h"

#include "financeiro/RepassesApoio.h"
#include "imoveis/PartesDosDonos.h"

#include "api/ApiHttp.h"
#include "avisos/Avisos.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace {

// Names, descriptions and notes are concatenated straight into the HTML, so each passes through
// here first; a name such as "A & B <C>" would otherwise be read as markup.
QString esc(const QString &texto) { return texto.toHtmlEscaped(); }

// Formats with the default locale and two decimals, so 33.3333 comes out as 33,33 under a
// Brazilian locale. The percent sign is left to the caller's text.
QString porcentagem(double valor) { return QLocale().toString(valor, 'f', 2); }

// O líquido negativo dito com todas as letras: nada a repassar, e quanto o proprietário deve
QString linhaDoQueDeve(double valor, const QString &quando)
{
    // Half-cent noise from floating-point sums must not print a debt: -0.003 gives no row, -0.01
    // gives one. The amount is negated below because the sentence already says the owner owes it.
    if (!(valor < -0.004))
        return QString();
    return QStringLiteral("<tr><td colspan='2'><b>Não há o que repassar: o(a) proprietário(a) deve%1</b></td><td class='v'><b>")
               .arg(quando)
           + Lancamentos::dinheiro(-valor) + QStringLiteral("</b></td></tr>");
}

// Com repasse em outro imóvel: o que o dono deve nos imóveis sem o que repassar, fora do total repassado
QString linhaDoQueDeveAParte(double valor)
{
    if (!(valor < -0.004))
        return QString();
    return QStringLiteral("<tr><td><b>O(a) proprietário(a) deve nos imóveis sem o que repassar</b></td><td class='v'><b>")
           + Lancamentos::dinheiro(-valor) + QStringLiteral("</b></td></tr>");
}

const QString kTitulo = QStringLiteral("Extrato de repasse");

// Um gerenciador de rede por tipo de aviso, feito no primeiro uso e do objeto da aplicação: a resposta
// chega mesmo depois de a tela que pediu ter fechado
QNetworkAccessManager *gerenciador(QPointer<QNetworkAccessManager> &guardado)
{
    // The caller's static pointer comes in by reference, so the manager made here is the one later
    // calls reuse. QPointer turns null by itself when the application object deletes its children,
    // which avoids handing out a dangling pointer.
    if (!guardado)
        guardado = new QNetworkAccessManager(QCoreApplication::instance());
    return guardado;
}
QNetworkAccessManager *redeDosExtratos()
{
    static QPointer<QNetworkAccessManager> rede;
    return gerenciador(rede);
}
QNetworkAccessManager *redeDoWhatsApp()
{
    static QPointer<QNetworkAccessManager> rede;
    return gerenciador(rede);
}

// The registration data the statement and the notices need. When the person is not found, achou
// stays false and the texts stay empty, which the senders then treat as having no e-mail or phone.
struct Pessoa
{
    bool achou = false;
    QString nome;
    QString cpfCnpj;
    QString email;
    QString celular;
    bool avisarWhats = false;
};

Pessoa pessoa(int id)
{
    // A failed query and a missing row end the same way, with the defaults returned. Callers that
    // must tell a found person from an empty one have to look at achou.
    Pessoa p;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, cpf_cnpj, email, celular, avisar_whats FROM pessoas WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        p.achou = true;
        p.nome = q.value(0).toString();
        p.cpfCnpj = q.value(1).toString();
        // Trimmed so that a field holding nothing but spaces counts as no e-mail in the isEmpty
        // test before sending.
        p.email = q.value(2).toString().trimmed();
        p.celular = q.value(3).toString();
        // Anything other than 1, NULL included, reads as not wanting WhatsApp notices.
        p.avisarWhats = q.value(4).toInt() == 1;
    }
    return p;
}

// Os repasses gravados do dono no mês: o que foi pago (só as linhas com o que repassar: o imóvel em que ele
// fica devendo não desconta do que foi a ele pelos outros), o líquido de todas, e as datas do último gravado e do
// último pago; data vazia quando não há (ou a leitura falhou)
struct Gravados
{
    // Sums the positive rows alone. With rows of 1000.00 and -200.00 for two properties, pago is
    // 1000.00 and liquido is 800.00; the notices announce the 1000.00 that went to the owner.
    double pago = 0;
    double liquido = 0;
    // Answers whether the month was recorded at all, even if every row was zero or negative; the
    // senders refuse to go on while it is empty.
    QString ultimo;
    // The date that goes into the notices. It can be earlier than ultimo when the row recorded
    // last had nothing to pay.
    QString ultimoPago;
};

Gravados gravados(int idPessoa, const QString &competencia)
{
    // An aggregate without GROUP BY gives one row even when nothing matches. Its columns are then
    // NULL, which convert to 0 and empty text, the same as the defaults kept when the query fails.
    Gravados g;
    QSqlQuery q;
    // The CASE without ELSE yields NULL for rows with nothing to pay, and MAX skips NULL, so
    // ultimoPago comes from paid rows. The test on repassado_em drops both empty and NULL dates,
    // leaving rows not yet marked out of the sums.
    q.prepare(QStringLiteral("SELECT SUM(CASE WHEN valor > 0.004 THEN valor ELSE 0 END), SUM(valor), MAX(repassado_em), "
                             "MAX(CASE WHEN valor > 0.004 THEN repassado_em END) FROM repasses WHERE id_pessoa = ? "
                             "AND competencia = ? AND repassado_em <> ''"));
    q.addBindValue(idPessoa);
    q.addBindValue(competencia);
    if (q.exec() && q.next()) {
        g.pago = q.value(0).toDouble();
        g.liquido = q.value(1).toDouble();
        g.ultimo = q.value(2).toString();
        g.ultimoPago = q.value(3).toString();
    }
    return g;
}

// O aviso é do repasse feito: sem linha com o que repassar nada foi ao proprietário, e o aviso diria
// que um repasse de R$ 0,00 (ou negativo) foi feito. Vazio quando há o que avisar
QString semRepasseAAvisar(const QString &nome, const QString &competencia, const Gravados &g)
{
    // Compared in whole cents, the same unit sent as valor_centavos, so a notice that passes this
    // test carries an amount above zero.
    if (Dinheiro::centavos(g.pago) > 0)
        return QString();
    // The three values are replaced in a single arg call, so a name that happens to contain %2 is
    // not itself expanded.
    return QStringLiteral("Não houve repasse a %1 em %2: o líquido do mês é %3. O extrato (PDF) mostra a conta.")
        .arg(nome, Lancamentos::competenciaBr(competencia), Lancamentos::dinheiro(g.liquido));
}

// Going through QVariant lets a numeric error code come out as text too; a reply without the field
// gives an empty string.
QString textoDoErro(const QJsonObject &resposta) { return resposta.value(QStringLiteral("erro")).toVariant().toString(); }

// Status 200 is required but not enough: a reply with no "ok" field is accepted, while one whose
// "ok" is false, or is not a JSON boolean, is refused.
bool aceito(int status, const QJsonObject &resposta)
{
    if (status != 200)
        return false;
    return !resposta.contains(QStringLiteral("ok")) || resposta.value(QStringLiteral("ok")).toBool(false);
}

QString semConexao(const QString &erroRede)
{
    // A refusal for size also arrives in the network error text, so it is looked for first;
    // otherwise the user would be told to retry a connection that was not the problem.
    if (const QString recusa = ApiHttp::recusaPorTamanho(erroRede); !recusa.isEmpty())
        return recusa;
    QString t = QStringLiteral("Sem conexão com o servidor do tarvelo. Tente de novo.");
    if (!erroRede.isEmpty())
        t += QStringLiteral("\n(") + erroRede + QStringLiteral(")");
    return t;
}

// Keeps the fallback message tidy: status 500 with error "x" reads "(500, x)", and without an
// error text just "(500)".
QString comErro(const QString &erro) { return erro.isEmpty() ? QString() : QStringLiteral(", ") + erro; }

// O que vai em "dados" e "referencia" nos dois avisos
QJsonObject dados(const QString &nome, const QString &competencia, const Gravados &g, const QString &repasse)
{
    // The name is cut to 120 characters and the amount goes as integer cents, so no decimal
    // separator or rounding is left for the receiver to interpret.
    return QJsonObject{
        {QStringLiteral("nome"), nome.left(120)},
        {QStringLiteral("competencia"), competencia},
        {QStringLiteral("valor_centavos"), Dinheiro::centavos(g.pago)},
        {QStringLiteral("repasse_iso"), repasse},
    };
}

QJsonObject referencia(int idPessoa, const QString &competencia)
{
    // The id goes as text, not as a JSON number. Both notices send the same key names, so renaming
    // one here changes the request of both.
    return QJsonObject{
        {QStringLiteral("id_paciente"), QString::number(idPessoa)},
        {QStringLiteral("competencia"), competencia},
    };
}

// A fresh key is made for each request body, so asking twice for the same owner and month sends
// two different keys.
QString novaChaveDeEnvio() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

// Translates the server's reply into the user's message and returns whether the e-mail was
// accepted. It needs a valid mensagem pointer, which is written on every path, and touches neither
// the network nor the screen.
bool RepassesApoio::respostaDoEmail(int status, const QJsonObject &resposta, const QString &erroRede, const QString &email,
                                    QString *mensagem)
{
    if (aceito(status, resposta)) {
        *mensagem = QStringLiteral("✅ Extrato enviado por e-mail para ") + email + QStringLiteral(".");
        return true;
    }
    const QString erro = textoDoErro(resposta);
    // The order of the tests matters: the missing registration case is settled first, then the
    // statuses, then the error codes, and whatever is left falls to the generic text. Status 413
    // and the code anexo_grande lead to the same sentence, as the size can be refused in two ways.
    if (ApiHttp::semCadastroAqui(status, erro))
        *mensagem = ApiHttp::textoSemCadastro(QStringLiteral("o e-mail do extrato não foi mandado"));
    else if (status == 413)
        *mensagem = QStringLiteral("O PDF do extrato ficou grande demais para o e-mail.");
    else if (status == 0)
        *mensagem = semConexao(erroRede);
    else if (erro == QLatin1String("anexo_grande"))
        *mensagem = QStringLiteral("O PDF do extrato ficou grande demais para o e-mail.");
    else if (erro == QLatin1String("smtp_recusou"))
        *mensagem = QStringLiteral("O servidor de e-mail do destinatário recusou a mensagem. Confira o e-mail do proprietário.");
    else
        *mensagem = QStringLiteral("O servidor não aceitou (%1%2).").arg(status).arg(comErro(erro));
    return false;
}

// Follows the same pattern as the e-mail reader, but names the owner rather than the address and
// has no size branches, since this request carries no attachment.
bool RepassesApoio::respostaDoWhatsApp(int status, const QJsonObject &resposta, const QString &erroRede, const QString &nome,
                                       QString *mensagem)
{
    if (aceito(status, resposta)) {
        *mensagem = QStringLiteral("✅ Aviso do repasse enviado pelo WhatsApp para ") + nome + QStringLiteral(".");
        return true;
    }
    const QString erro = textoDoErro(resposta);
    if (ApiHttp::semCadastroAqui(status, erro))
        *mensagem = ApiHttp::textoSemCadastro(QStringLiteral("o aviso pelo WhatsApp não foi mandado"));
    else if (status == 0)
        *mensagem = semConexao(erroRede);
    else if (erro == QLatin1String("tipo_indisponivel"))
        *mensagem = QStringLiteral("O modelo do aviso de repasse ainda não está liberado no WhatsApp.");
    else if (erro == QLatin1String("whatsapp_nao_configurado"))
        *mensagem = QStringLiteral("O WhatsApp do tarvelo ainda não está configurado no servidor.");
    else
        *mensagem = QStringLiteral("O servidor não aceitou o WhatsApp (%1%2).").arg(status).arg(comErro(erro));
    return false;
}

// Returns the full HTML of the statement, read fresh from the database at each call: a header with
// owner and administrator, one block per property line, then a grand total when there is more than
// one line. It writes nothing, so it can be called repeatedly.
QString Repasses::extratoHtml(int idPessoa, const QString &competencia)
{
    // Só os contratos dos imóveis de que a pessoa é dona hoje (as linhas seguem os donos de hoje)
    QStringList contratos;
    QSqlQuery c;
    // The rows are read once in order, so the driver need not cache them for moving backwards.
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT DISTINCT c.id FROM contratos c JOIN imovel_proprietarios ip ON ip.id_imovel = c.id_imovel "
                             "WHERE ip.id_pessoa = ? AND c.id > 0"));
    c.addBindValue(idPessoa);
    if (c.exec())
        while (c.next())
            contratos << c.value(0).toString();
    // (a pessoa 0 é a das linhas dos imóveis sem dono: essas vêm do mês inteiro)
    QList<Linha> linhas;
    // Contracts 7 and 12 go to calcular as the text "[7,12]". An owner with no contracts skips the
    // call, because an empty filter is the form used for the whole month; linhas then stays empty
    // and the statement says nothing was received.
    if (idPessoa <= 0 || !contratos.isEmpty())
        for (const Linha &l : calcular(competencia, idPessoa <= 0 ? QString()
                                                               : QLatin1Char('[') + contratos.join(QLatin1Char(',')) + QLatin1Char(']')))
            if (l.id_pessoa == idPessoa)
                linhas.append(l);
    const Pessoa dono = pessoa(idPessoa);

    QString html = QStringLiteral(
        "<style>body { font-size: 10pt; }h2 { font-size: 15pt; margin: 0; }h3 { font-size: 11.5pt; margin-top: 14px; "
        "margin-bottom: 4px; border-bottom: 1px solid #999; }td, th { padding: 2px 6px; }th { background: #e8e8e8; "
        "text-align: left; }.v { text-align: right; white-space: nowrap; }.total td { font-weight: bold; border-top: 1px solid #555; }"
        ".cinza { color: #666; }</style>");
    html += QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    if (!logo.isEmpty())
        html += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    html += QStringLiteral("<td><h2>Extrato de repasse · ") + esc(Lancamentos::competenciaPorExtenso(competencia))
            + QStringLiteral("</h2>Proprietário(a): <b>") + esc(dono.nome) + QStringLiteral("</b>");
    if (!dono.cpfCnpj.isEmpty())
        html += QStringLiteral(" · ") + esc(dono.cpfCnpj);
    QSqlQuery q;
    // The administrator is the first row of meu_cadastro by id; with no row the header simply goes
    // without that part.
    if (q.exec(QStringLiteral("SELECT nome, cpf_cnpj FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        html += QStringLiteral("<br><span class='cinza'>Administração: ") + esc(q.value(0).toString());
        const QString doc = TextosDocumento::documentoFormatado(q.value(1).toString());
        if (!doc.isEmpty())
            html += QStringLiteral(" · ") + esc(doc);
        html += QStringLiteral("</span>");
    }
    html += QStringLiteral("<br><span class='cinza'>O que foi recebido dos inquilinos de ")
            + esc(Lancamentos::competenciaBr(competencia))
            + QStringLiteral(" (pela data do pagamento).</span></td></tr></table>");

    // O total soma o que vai ao dono; o que ele deve nos outros imóveis é dito à parte (não sai do repasse)
    double aRepassar = 0, devido = 0;
    for (const Linha &l : std::as_const(linhas)) {
        html += QStringLiteral("<h3>") + esc(l.imovel) + QStringLiteral("</h3>");
        if (!l.inquilino.isEmpty()) {
            html += QStringLiteral("<p class='cinza' style='margin:0 0 4px 0'>Inquilino(a): ") + esc(l.inquilino);
            // A parte que o dono leva de fato: a dele sobre a soma das partes do imóvel
            const double parte = PartesDosDonos::efetiva(l.percentual, l.somaDosPercentuais);
            // The share prints with two decimals, so from 99.995 up it would read as 100,00%; a
            // sole owner therefore gets no share text.
            if (parte < 99.995)
                html += QStringLiteral(" · a sua parte: %1%").arg(porcentagem(parte));
            html += QStringLiteral("</p>");
        }
        html += QStringLiteral("<table width='100%'><tr><th>Pago em</th><th>Recebido</th><th class='v'>Valor</th></tr>");
        for (const Item &it : l.itens)
            html += QStringLiteral("<tr><td>") + esc(ModelosDocumento::dataBr(it.pago_em)) + QStringLiteral("</td><td>")
                    + esc(it.descricao) + QStringLiteral("</td><td class='v'>") + Lancamentos::dinheiro(it.valor)
                    + QStringLiteral("</td></tr>");
        if (l.itens.isEmpty())
            html += QStringLiteral("<tr><td colspan='3' class='cinza'>Nada recebido neste mês.</td></tr>");
        html += QStringLiteral("<tr class='total'><td colspan='2'>Total recebido</td><td class='v'>")
                + Lancamentos::dinheiro(l.recebido) + QStringLiteral("</td></tr>");
        // The base is shown beside the rate so the reader can redo the sum, for example 10,00%
        // over 1000.00 giving 100.00. Rows for fees that round to zero are left out.
        if (l.taxa_valor > 0.004)
            html += QStringLiteral("<tr><td colspan='2'>(−) Taxa de administração: %1% sobre %2</td><td class='v'>%3</td></tr>")
                        .arg(porcentagem(l.taxa_pct), Lancamentos::dinheiro(l.base_taxa), Lancamentos::dinheiro(l.taxa_valor));
        if (l.intermediacao > 0.004)
            html += QStringLiteral("<tr><td colspan='2'>(−) Taxa de intermediação (1º aluguel do contrato)</td><td class='v'>")
                    + Lancamentos::dinheiro(l.intermediacao) + QStringLiteral("</td></tr>");
        // The minus sign sits in the label, and the amount is printed just as it is stored in the
        // list.
        for (const auto &d : l.listaDescontos)
            html += QStringLiteral("<tr><td colspan='2'>(−) ") + esc(d.first) + QStringLiteral("</td><td class='v'>")
                    + Lancamentos::dinheiro(d.second) + QStringLiteral("</td></tr>");
        html += QStringLiteral("<tr class='total'><td colspan='2'>Líquido a repassar</td><td class='v'>")
                + Lancamentos::dinheiro(l.valor) + QStringLiteral("</td></tr>");
        html += linhaDoQueDeve(l.valor, QStringLiteral(" neste mês"));
        // The closing row appears for lines with a positive id. A line of 850.00 reads "Repassado
        // em", one of 0 or -200.00 reads "Registrado em", followed by the payment form and the
        // note when they are filled in.
        if (l.id > 0) {
            // Sem o que repassar nada foi pago: o mês ficou registrado
            html += QStringLiteral("<tr><td colspan='3' class='cinza'>%1 em ")
                        .arg(l.valor < 0.005 ? QStringLiteral("Registrado") : QStringLiteral("Repassado"))
                    + esc(ModelosDocumento::dataBr(l.repassado_em));
            if (!l.forma.isEmpty())
                html += QStringLiteral(" · ") + esc(nomeDaForma(l.forma));
            if (!l.observacao.isEmpty())
                html += QStringLiteral(" · ") + esc(l.observacao);
            html += QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table>");
        (l.valor > 0.004 ? aRepassar : devido) += l.valor;
    }
    // A single property already shows its own net value, so the total is for two lines or more.
    // When nothing is payable, as with -50.00 and -30.00, it shows -80.00 and the row beneath says
    // the owner owes 80.00 for the month.
    if (linhas.size() > 1)
        html += QStringLiteral("<h3>Total do mês</h3><table width='100%'><tr class='total'><td>Líquido a repassar (todos os "
                               "imóveis)</td><td class='v'>")
                + Lancamentos::dinheiro(aRepassar > 0.004 ? aRepassar : devido) + QStringLiteral("</td></tr>")
                + (aRepassar > 0.004 ? linhaDoQueDeveAParte(devido) : linhaDoQueDeve(devido, QStringLiteral(" no mês (todos os imóveis)")))
                + QStringLiteral("</table>");
    else if (linhas.isEmpty())
        html += QStringLiteral("<p>Nenhum recebimento neste mês.</p>");
    html += QStringLiteral("<p class='cinza' style='margin-top:18px'>Emitido em ")
            + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" pelo tarvelo.</p>");
    return html;
}

// O extrato vira PDF, é guardado em Documentos (contexto 'repasse', sob o dono) e, pedido, aberto: só o
// que ficou guardado abre. Uma guarda recusada é avisada e não impede o extrato (os bytes voltam).
QByteArray Repasses::emitirExtrato(QWidget *pai, int idPessoa, const QString &competencia, bool abrir)
{
    // O extrato relata o que está gravado: quem vê os repasses o emite (o botão não some para quem só vê)
    QString recusa;
    // Level 1 is enough because this reads payouts without changing them. An empty result tells
    // the caller that no PDF exists, and the reason has already been shown to the user here.
    if (!Usuarios::exigirNivel(QStringLiteral("repasses"), 1, &recusa)) {
        TextoPuro::avisar(pai, kTitulo, recusa);
        return {};
    }
    const QByteArray pdf = ModelosDocumento::gerarPdf(extratoHtml(idPessoa, competencia));
    if (pdf.isEmpty()) {
        TextoPuro::avisar(pai, kTitulo, QStringLiteral("Não foi possível gerar o PDF."));
        return {};
    }
    const Pessoa dono = pessoa(idPessoa);
    // The file name needs some owner text even when the person is not found, as with the lines of
    // properties without an owner.
    const QString nome = dono.achou ? dono.nome : QStringLiteral("proprietario");
    const QString arquivo = ModelosDocumento::nomeSeguro(QStringLiteral("Repasse %1 - %2.pdf").arg(competencia, nome));
    QString erro;
    // An id of zero or less means the document was not stored. The bytes are still returned so an
    // e-mail can go on, but the function leaves before the opening step.
    if (DocumentosEmitidos::gravar(QStringLiteral("repasse"), idPessoa, arquivo, pdf, &erro) <= 0) {
        TextoPuro::avisar(pai, kTitulo, QStringLiteral("Não foi possível guardar o extrato em Documentos:\n") + erro);
        return pdf;
    }
    erro.clear();
    if (abrir && !ModelosDocumento::abrirPdf(arquivo, pdf, &erro))
        TextoPuro::avisar(pai, kTitulo, QStringLiteral("O PDF foi guardado em Documentos, mas não abriu:\n") + erro);
    return pdf;
}

// Sends the statement PDF to the owner's registered address. The result reaches fim at once when a
// check fails, or later from the network reply, so callers must be ready for both.
void Repasses::enviarExtratoPorEmail(QWidget *pai, int idPessoa, const QString &competencia,
                                     std::function<void(bool, const QString &)> fim)
{
    // Holding fim by reference is fine here because responder runs only before this function
    // returns; the network callback below takes its own copy.
    auto responder = [&fim](bool ok, const QString &texto) {
        if (fim)
            fim(ok, texto);
    };
    const Pessoa dono = pessoa(idPessoa);
    if (dono.email.isEmpty())
        return responder(false, dono.nome + QStringLiteral(" não tem e-mail no cadastro (Pessoas)."));
    const Gravados g = gravados(idPessoa, competencia);
    // The checks on the record come before emitirExtrato, so a refused request does not leave a
    // new document filed.
    if (g.ultimo.isEmpty())
        return responder(false, QStringLiteral("Marque o repasse do mês como feito (Repassar...) antes de mandar o extrato."));
    if (const QString sem = semRepasseAAvisar(dono.nome, competencia, g); !sem.isEmpty())
        return responder(false, sem);
    // Passing false keeps the PDF from opening on screen; it is still stored under the owner, as
    // with a statement issued by hand.
    const QByteArray pdf = emitirExtrato(pai, idPessoa, competencia, false);
    if (pdf.isEmpty())
        return responder(false, QStringLiteral("Não foi possível gerar o PDF do extrato."));
    // The limit is applied to the raw PDF bytes. Base64 then turns every 3 bytes into 4
    // characters, so the request body is about a third larger than the size tested here.
    if (!RepassesApoio::cabeNoEmail(pdf.size()))
        return responder(false, QStringLiteral("O PDF do extrato ficou com mais de 2 MB (o limite do e-mail)."));

    const QJsonObject corpo{
        {QStringLiteral("tipo"), QStringLiteral("repasse")},
        {QStringLiteral("destino"), dono.email},
        {QStringLiteral("dados"), dados(dono.nome, competencia, g, g.ultimoPago)},
        {QStringLiteral("anexo"),
         QJsonObject{
             {QStringLiteral("nome"), QStringLiteral("extrato-%1.pdf").arg(competencia)},
             {QStringLiteral("tipo"), QStringLiteral("application/pdf")},
             {QStringLiteral("conteudo_base64"), QString::fromLatin1(pdf.toBase64())},
         }},
        {QStringLiteral("referencia"), referencia(idPessoa, competencia)},
        {QStringLiteral("chave_envio"), novaChaveDeEnvio()},
    };
    // Copied into the callback together with fim, since dono and the parameters are gone by the
    // time the reply arrives.
    const QString email = dono.email;
    ApiHttp::requisitar(redeDosExtratos(), "POST", QStringLiteral("/v1/avisos/email"), &corpo,
                        [fim, email](int status, const QJsonObject &resposta, const QString &erroRede) {
                            QString texto;
                            const bool ok = RepassesApoio::respostaDoEmail(status, resposta, erroRede, email, &texto);
                            if (fim)
                                fim(ok, texto);
                        });
}

// Announces the payout by WhatsApp, with no PDF generated or attached. The second flag given to
// fim is true when the owner has no usable number or does not accept these notices, and false for
// other refusals and for server replies, so the caller can tell an unavailable channel from a
// failed send.
void Repasses::avisarPorWhatsApp(int idPessoa, const QString &competencia, std::function<void(bool, bool, const QString &)> fim)
{
    auto responder = [&fim](bool ok, bool semCanal, const QString &texto) {
        if (fim)
            fim(ok, semCanal, texto);
    };
    const Pessoa dono = pessoa(idPessoa);
    // The number is normalised before anything else, and an empty result stands for a missing or
    // invalid phone. The same normalised value is the one sent as destination.
    const QString numero = Avisos::numeroWhatsApp(dono.celular);
    if (numero.isEmpty())
        return responder(false, true, dono.nome + QStringLiteral(" não tem celular válido no cadastro (Pessoas): o WhatsApp não foi."));
    if (!dono.avisarWhats)
        return responder(false, true,
                         dono.nome + QStringLiteral(" não recebe avisos pelo WhatsApp (ficha da pessoa): o WhatsApp não foi."));
    const Gravados g = gravados(idPessoa, competencia);
    if (g.ultimo.isEmpty())
        return responder(false, false, QStringLiteral("Marque o repasse do mês como feito (Repassar...) antes de avisar."));
    if (const QString sem = semRepasseAAvisar(dono.nome, competencia, g); !sem.isEmpty())
        return responder(false, false, sem);

    // The date is cut to its first ten characters, unlike in the e-mail: a text like 2024-05-10
    // 14:30 goes as 2024-05-10.
    const QJsonObject corpo{
        {QStringLiteral("tipo"), QStringLiteral("repasse")},
        {QStringLiteral("destino"), numero},
        {QStringLiteral("dados"), dados(dono.nome, competencia, g, g.ultimoPago.left(10))},
        {QStringLiteral("referencia"), referencia(idPessoa, competencia)},
        {QStringLiteral("chave_envio"), novaChaveDeEnvio()},
    };
    const QString nome = dono.nome;
    ApiHttp::requisitar(redeDoWhatsApp(), "POST", QStringLiteral("/v1/avisos/whatsapp"), &corpo,
                        [fim, nome](int status, const QJsonObject &resposta, const QString &erroRede) {
                            QString texto;
                            const bool ok = RepassesApoio::respostaDoWhatsApp(status, resposta, erroRede, nome, &texto);
                            // Once the request has gone out the channel did exist, so the second
                            // flag is false even when the server refuses the notice.
                            if (fim)
                                fim(ok, false, texto);
                        });
}
