/*
 * Builds the HTML of the stock templates and puts them into the database in three batches. Small
 * helpers produce paragraphs, clauses and signature blocks, one function per template joins them,
 * and the modelosPadraoVersao lists pair each result with a name and a context. An empty table
 * takes all the batches through criarModelosPadrao, while an existing one goes through
 * atualizarModelosPadrao, which uses the stored version to decide which batches to try. Names in
 * braces stay in the stored HTML as fields, and "[preencher ...]" is ordinary text for the user to
 * complete.
 */
#include "documentos/ModelosPadrao.h"

#include "banco/CfgApp.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QSqlQuery>
#include <QVariant>

// Os modelos que vêm com o programa. Todos seguem o mesmo desenho, montado pelas funções abaixo:
// título centrado em negrito e maiúsculas, linhas em branco como parágrafo com uma quebra, as partes
// qualificadas, cláusulas com o título em negrito, texto justificado (declarações e avisos com recuo
// da primeira linha), cidade e data à direita e as assinaturas. Nenhum traz o cabeçalho com o
// logotipo: o usuário o põe pelo editor ("Logotipo + meus dados").
//
// A versão guardada em modelos_padrao_versao diz a última leva que este banco recebeu; cada leva
// nova entra só com os nomes que faltam, de modo que um modelo que o usuário mudou nunca é tocado.

namespace {

// The reader and both writers of the version share this key. Changing its text would make existing
// databases lose track of the batches they have already received.
const QString kChaveVersao = QStringLiteral("modelos_padrao_versao");

// --- As peças do desenho comum ---

QString titulo(const QString &texto, int pontos = 15)
{
    // The text goes in as markup, without escaping, which is what lets a caller break the title
    // with a <br>. A literal "<" or "&" would have to be passed already escaped.
    return QStringLiteral("<p align=\"center\"><b><span style=\"font-size:") + QString::number(pontos)
           + QStringLiteral("pt;\">") + texto + QStringLiteral("</span></b></p>\n");
}

QString branco() { return QStringLiteral("<p><br></p>\n"); }

QString centrado(const QString &texto) { return QStringLiteral("<p align=\"center\">") + texto + QStringLiteral("</p>\n"); }

QString justificado(const QString &texto)
{
    // Base of most body text: parte and clausula go through it too, so a change of alignment here
    // reaches them all. Recuado writes its own paragraph and has to be changed separately.
    return QStringLiteral("<p align=\"justify\">") + texto + QStringLiteral("</p>\n");
}

// Declarações e avisos: primeira linha recuada 1,25 cm. O texto rico do Qt só lê o recuo em px
// (o "cm" ele descarta), então vai também em px, 1,25 cm a 96 pontos por polegada; o editor,
// ao gravar, escreve só o px.
QString recuado(const QString &texto)
{
    // 1.25 / 2.54 * 96 is about 47.2, hence 47px. The px value comes second because a reader that
    // understands both units keeps the last declaration.
    return QStringLiteral("<p align=\"justify\" style=\"text-indent:1.25cm; text-indent:47px;\">") + texto
           + QStringLiteral("</p>\n");
}

// "<b>LOCADOR(A):</b> {locador_qualificacao}." (a qualificação vem sem ponto final)
QString parte(const QString &papel, const QString &qualificacao)
{
    // The caller supplies the colon in papel and this function supplies the final stop, so a
    // qualification that already ends in a stop would show two.
    return justificado(QStringLiteral("<b>") + papel + QStringLiteral("</b> ") + qualificacao + QStringLiteral("."));
}

QString clausula(const QString &cabecalho, const QString &texto)
{
    // Unlike parte, nothing is added after the text, so each clause has to bring its own final
    // punctuation.
    return justificado(QStringLiteral("<b>") + cabecalho + QStringLiteral("</b> ") + texto);
}

QString cidadeEData() { return QStringLiteral("<p align=\"right\">{cidade_data}.</p>\n"); }

// The width is a count of underscore characters, so the printed length of the line also depends on
// the font.
QString traco(int largura) { return QString(largura, QLatin1Char('_')); }

// Uma assinatura: a linha, o nome em negrito e uma segunda linha (documento, contatos ou papel)
QString assinatura(const QString &nome, const QString &segunda, int largura = 39)
{
    // The two leading breaks leave room to sign above the line. Nome and segunda share one centred
    // paragraph, so a long name can wrap without changing the line, whose length depends only on
    // largura.
    return centrado(QStringLiteral("<br><br>") + traco(largura) + QStringLiteral("<br><b>") + nome
                    + QStringLiteral("</b><br>") + segunda);
}

QString celula(const QString &conteudo, const QString &atributos = QStringLiteral(" width=\"50%\""))
{
    // The attributes are glued straight onto "<td", so they must begin with a space. Passing them
    // replaces the default width altogether: the colspan cell has no width of its own. The
    // alignment and the 31-character line are common to every cell.
    return QStringLiteral("<td") + atributos + QStringLiteral(" align=\"center\"><br><br>") + traco(31)
           + QStringLiteral("<br>") + conteudo + QStringLiteral("</td>");
}

QString tabelaSemBorda(const QString &linhas)
{
    // The rows must arrive complete with their <tr> tags, since only the table around them is
    // written here. The empty paragraph in front separates the table from the text above it.
    return QStringLiteral("<p></p>\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n") + linhas
           + QStringLiteral("</table>\n");
}

// Locações, vistoria e distrato: locador e locatário; fiador e testemunha
QString assinaturasDaLocacao()
{
    // Each cell takes half the width, giving two rows of two: landlord and tenant on top,
    // guarantor and witness below. The witness cell has only the word, with no field for a name.
    return tabelaSemBorda(
        QStringLiteral("<tr>") + celula(QStringLiteral("<b>{locador_nome}</b><br>LOCADOR(A)"))
        + celula(QStringLiteral("<b>{locatario_nome}</b><br>LOCATÁRIO(A)")) + QStringLiteral("</tr>\n<tr>")
        + celula(QStringLiteral("{fiador_nome}<br>FIADOR(A)")) + celula(QStringLiteral("Testemunha"))
        + QStringLiteral("</tr>\n"));
}

// Promessa de compra e venda: vendedor e comprador; a intermediadora na linha de baixo
QString assinaturasDaVenda()
{
    // The second row has a single cell spanning both columns, so the intermediary is centred under
    // the seller and the buyer. Without the colspan it would sit under the seller alone.
    return tabelaSemBorda(
        QStringLiteral("<tr>") + celula(QStringLiteral("<b>{vendedor_nome}</b><br>VENDEDOR(A)"))
        + celula(QStringLiteral("<b>{comprador_nome}</b><br>COMPRADOR(A)")) + QStringLiteral("</tr>\n<tr>")
        + celula(QStringLiteral("<b>{eu_nome}</b><br>INTERMEDIADORA · CRECI {eu_creci}"),
                 QStringLiteral(" colspan=\"2\""))
        + QStringLiteral("</tr>\n"));
}

// --- Leva 1 ---

// A residencial e a comercial são o mesmo contrato: muda o título, a finalidade e a cláusula do uso
QString contratoDeLocacao(bool comercial)
{
    // The flag is tested again at each point where the two contracts differ, so a change to the
    // shared clauses reaches both of them. Anything meant for one kind only needs its own test.
    QString h = titulo(comercial ? QStringLiteral("CONTRATO DE LOCAÇÃO NÃO RESIDENCIAL (COMERCIAL)")
                                 : QStringLiteral("CONTRATO DE LOCAÇÃO RESIDENCIAL"));
    h += branco();
    h += parte(QStringLiteral("LOCADOR(A):"), QStringLiteral("{locador_qualificacao}"));
    h += parte(QStringLiteral("LOCATÁRIO(A):"), QStringLiteral("{locatario_qualificacao}"));
    h += parte(QStringLiteral("FIADOR(A):"), QStringLiteral("{fiador_qualificacao}"));
    // Both variants end in a comma and the shared text after them starts with a space, so the
    // sentence joins correctly either way: "exclusivamente residenciais, que se regerá". The
    // commercial one also leaves the activity to be filled in by the user.
    h += justificado(
        QStringLiteral("As partes acima qualificadas têm entre si, justo e contratado, a locação do imóvel descrito "
                       "abaixo, para fins exclusivamente ")
        + (comercial ? QStringLiteral("<b>comerciais</b>, na atividade de [preencher: a atividade],")
                     : QStringLiteral("<b>residenciais</b>,"))
        + QStringLiteral(" que se regerá pela Lei 8.245/1991 e pelas cláusulas seguintes."));
    h += clausula(QStringLiteral("CLÁUSULA 1ª - DO IMÓVEL."),
                  QStringLiteral("O(A) LOCADOR(A) dá em locação ao(à) LOCATÁRIO(A) o imóvel <b>{imovel_descricao}</b>, "
                                 "situado em {imovel_endereco}, matrícula nº {imovel_matricula}, inscrição imobiliária "
                                 "(IPTU) nº {imovel_iptu}."));
    h += clausula(QStringLiteral("CLÁUSULA 2ª - DO PRAZO."),
                  QStringLiteral("A locação terá o prazo de {contrato_prazo_meses} meses, com início em {contrato_inicio} "
                                 "e término em {contrato_fim}."));
    // The amount appears in figures and in words through two separate fields. Nothing is converted
    // here, so the two must be kept together when the clause is edited.
    h += clausula(QStringLiteral("CLÁUSULA 3ª - DO ALUGUEL."),
                  QStringLiteral("O aluguel mensal é de <b>R$ {contrato_valor}</b> ({contrato_valor_extenso}), a ser "
                                 "pago até o dia {contrato_dia_vencimento} de cada mês."));
    h += clausula(QStringLiteral("CLÁUSULA 4ª - DO REAJUSTE."),
                  QStringLiteral("O aluguel será reajustado a cada 12 (doze) meses pela variação do índice "
                                 "{contrato_indice} acumulada no período."));
    h += clausula(QStringLiteral("CLÁUSULA 5ª - DO ATRASO."),
                  QStringLiteral("O pagamento feito após o vencimento sujeita o(a) LOCATÁRIO(A) à multa de "
                                 "{contrato_multa}% e a juros de {contrato_juros}% ao mês, além da correção "
                                 "monetária."));
    h += clausula(QStringLiteral("CLÁUSULA 6ª - DOS ENCARGOS."),
                  QStringLiteral("Correm por conta do(a) LOCATÁRIO(A) as contas de consumo (água, luz e gás), o "
                                 "imposto predial e territorial urbano (IPTU) e as despesas ordinárias de condomínio, "
                                 "se houver."));
    h += clausula(QStringLiteral("CLÁUSULA 7ª - DA CONSERVAÇÃO."),
                  QStringLiteral("O(A) LOCATÁRIO(A) recebe o imóvel em perfeito estado, conforme o termo de vistoria, "
                                 "e se obriga a restituí-lo no mesmo estado ao fim da locação, ressalvado o desgaste "
                                 "natural do uso; benfeitorias e alterações dependem do consentimento prévio e por "
                                 "escrito do(a) LOCADOR(A)."));
    // The field is the entire clause and only the final stop is added, so its text has to read as
    // a full sentence by itself.
    h += clausula(QStringLiteral("CLÁUSULA 8ª - DA GARANTIA."), QStringLiteral("{contrato_garantia}."));
    // This clause exists only in the commercial contract and takes number 9, which pushes the
    // venue clause to 10. It refers back to the activity left to fill in near the top of the
    // document.
    if (comercial) {
        h += clausula(QStringLiteral("CLÁUSULA 9ª - DO USO."),
                      QStringLiteral("O imóvel destina-se exclusivamente à atividade acima indicada, cabendo ao(à) "
                                     "LOCATÁRIO(A) obter, à sua custa, os alvarás e as licenças necessários ao seu "
                                     "funcionamento."));
    }
    // The clause numbers are typed by hand. The residential contract goes from 8 to this one as 9,
    // the commercial one has 9 above and gets 10 here. A new clause before this point means
    // changing both texts.
    h += clausula(comercial ? QStringLiteral("CLÁUSULA 10ª - DO FORO.") : QStringLiteral("CLÁUSULA 9ª - DO FORO."),
                  QStringLiteral("Fica eleito o foro da comarca de {imovel_cidade} para dirimir qualquer questão "
                                 "oriunda deste contrato."));
    h += justificado(QStringLiteral("E, por estarem assim justas e contratadas, as partes assinam o presente contrato "
                                    "em 2 (duas) vias de igual teor e forma."));
    h += branco();
    h += cidadeEData();
    h += assinaturasDaLocacao();
    return h;
}

QString reciboDePagamento()
{
    QString h = titulo(QStringLiteral("RECIBO"), 16);
    // The amount stands alone at the right, under the title, and is repeated in the body from the
    // same field, so both always show the same figure.
    h += QStringLiteral("<p align=\"right\"><b>R$ {pagamento_valor}</b></p>\n");
    h += branco();
    h += justificado(QStringLiteral(
        "Recebi(emos) de <b>{pessoa_nome}</b>, CPF/CNPJ {pessoa_documento}, a importância de <b>R$ {pagamento_valor}</b> "
        "({pagamento_valor_extenso}), referente a {lancamento_descricao} ({lancamento_competencia}) do imóvel "
        "{imovel_descricao}, paga em {pagamento_data} por {pagamento_forma}."));
    h += justificado(QStringLiteral("Pelo presente recibo, dou(damos) plena quitação do valor acima."));
    h += branco();
    h += cidadeEData();
    // The receipt is signed by the receiver's own fields, recebedor_nome and recebedor_documento,
    // and not by the eu_ fields that sign the other letters to a person.
    h += assinatura(QStringLiteral("{recebedor_nome}"), QStringLiteral("{recebedor_documento}"));
    return h;
}

QString declaracaoDeQuitacao()
{
    QString h = titulo(QStringLiteral("DECLARAÇÃO DE QUITAÇÃO"), 16);
    h += branco() + branco();
    // Every field of this declaration starts with pessoa_ or eu_, apart from the city and date
    // line, which fits the "pessoa" context it is listed under. It states a fact about debts but
    // has no field that shows them.
    h += recuado(QStringLiteral(
        "Declaramos, para os devidos fins, que <b>{pessoa_nome}</b>, CPF/CNPJ {pessoa_documento}, nada nos deve a título "
        "de aluguéis, encargos ou cotas de condomínio até a presente data."));
    h += branco() + branco();
    h += cidadeEData();
    h += assinatura(QStringLiteral("{eu_nome}"), QStringLiteral("{eu_documento}"));
    return h;
}

QString notificacaoDeDebito()
{
    QString h = titulo(QStringLiteral("NOTIFICAÇÃO DE DÉBITO"), 16);
    h += branco();
    h += justificado(QStringLiteral("A <b>{pessoa_nome}</b>, CPF/CNPJ {pessoa_documento}, {pessoa_endereco}"));
    // The sentence says that the total excludes fines and interest, so the value behind
    // pessoa_debitos_total must be the plain sum for the letter to be true.
    h += recuado(QStringLiteral(
        "Notificamos V. Sa. de que, até a presente data, constam em aberto os valores abaixo, no total de "
        "<b>R$ {pessoa_debitos_total}</b> ({pessoa_debitos_total_extenso}), sem multa e juros:"));
    // A plain paragraph, not a justified one, so that the short lines of the list keep to the left
    // instead of being stretched.
    h += QStringLiteral("<p>{pessoa_debitos_lista}</p>\n");
    h += recuado(QStringLiteral(
        "Solicitamos a regularização do pagamento no prazo de 10 (dez) dias a contar do recebimento desta. Caso o "
        "pagamento já tenha sido efetuado, pedimos que desconsidere esta notificação."));
    h += branco();
    h += cidadeEData();
    h += assinatura(QStringLiteral("{eu_nome}"), QStringLiteral("{eu_telefone} · {eu_email}"));
    return h;
}

// --- Leva 2 ---

QString termoDeVistoria()
{
    QString h = titulo(QStringLiteral("TERMO DE VISTORIA DO IMÓVEL"));
    // The brackets are ordinary characters to be marked by hand. The &nbsp; entities hold the gap
    // between the two options, because HTML collapses a run of normal spaces into one.
    h += centrado(QStringLiteral("[ ] de entrada &nbsp;&nbsp;&nbsp; [ ] de saída"));
    h += branco();
    // The four items are lines of a single paragraph, split by <br>, which keeps them close
    // together. Separate paragraphs would add the paragraph spacing between them.
    h += justificado(QStringLiteral("<b>Imóvel:</b> {imovel_descricao}, {imovel_endereco}<br>"
                                    "<b>Locador(a):</b> {locador_nome}<br>"
                                    "<b>Locatário(a):</b> {locatario_nome}<br>"
                                    "<b>Contrato:</b> de {contrato_inicio} a {contrato_fim}"));
    h += justificado(QStringLiteral(
        "As partes vistoriaram juntas o imóvel e registram abaixo o estado em que se encontra cada cômodo (pintura, "
        "piso, portas, janelas, fechaduras, vidros, instalações elétricas e hidráulicas, louças e metais). As fotos, "
        "se houver, fazem parte integrante deste termo."));
    // This table is written directly, since tabelaSemBorda would drop the border and the cell
    // padding that make it usable as a form. It stays open until the rows below have been added.
    h += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
                        "<tr><th width=\"25%\">Cômodo</th><th>Estado e observações</th></tr>\n");
    // One row is printed for each name, in this order, so adding a room here is enough to extend
    // the form. The names are inserted as markup, like the other texts.
    const QStringList comodos = {QStringLiteral("Sala"),         QStringLiteral("Cozinha"),
                                 QStringLiteral("Quarto(s)"),    QStringLiteral("Banheiro(s)"),
                                 QStringLiteral("Área de serviço"), QStringLiteral("Garagem / área externa")};
    // "Sala", for instance, becomes a row with the name on the left and an empty cell on the
    // right, where the notes are written. The widths come from the header row.
    for (const QString &comodo : comodos)
        h += QStringLiteral("<tr><td>") + comodo + QStringLiteral("</td><td></td></tr>\n");
    h += QStringLiteral("</table>\n");
    h += justificado(QStringLiteral("<b>Chaves entregues:</b> [preencher: quantas e de quais portas]<br>"
                                    "<b>Medidores:</b> água [preencher], luz [preencher], gás [preencher]"));
    h += branco();
    h += cidadeEData();
    h += assinaturasDaLocacao();
    return h;
}

QString distrato()
{
    QString h = titulo(QStringLiteral("DISTRATO DE CONTRATO DE LOCAÇÃO"));
    h += branco();
    h += parte(QStringLiteral("LOCADOR(A):"), QStringLiteral("{locador_qualificacao}"));
    h += parte(QStringLiteral("LOCATÁRIO(A):"), QStringLiteral("{locatario_qualificacao}"));
    // The closing date is left for the user to fill in, because only the start of the contract is
    // taken from a field here.
    h += recuado(QStringLiteral(
        "As partes acima qualificadas, de comum acordo, declaram <b>encerrado</b> o contrato de locação do imóvel "
        "{imovel_descricao}, situado em {imovel_endereco}, iniciado em {contrato_inicio}, a partir de "
        "[preencher: a data da entrega das chaves]."));
    // The settlement sentence offers two wordings inside one bracket. The user has to keep one and
    // delete the other, since the bracket would otherwise be printed as it stands.
    h += recuado(QStringLiteral(
        "O(A) LOCATÁRIO(A) restitui nesta data o imóvel e as chaves, conforme o termo de vistoria de saída, e as "
        "partes declaram [preencher: que não há débitos pendentes / os débitos que ainda serão acertados], dando-se "
        "mútua quitação quanto ao contrato ora distratado."));
    h += recuado(QStringLiteral(
        "E, por estarem de acordo, as partes assinam o presente distrato em 2 (duas) vias de igual teor e forma."));
    h += branco();
    h += cidadeEData();
    h += assinaturasDaLocacao();
    return h;
}

QString comunicadoDeReajuste()
{
    QString h = titulo(QStringLiteral("COMUNICADO DE REAJUSTE DO ALUGUEL"));
    h += branco();
    h += justificado(QStringLiteral("A <b>{locatario_nome}</b>"));
    h += recuado(QStringLiteral(
        "Conforme o contrato de locação do imóvel {imovel_descricao}, o aluguel é reajustado a cada 12 (doze) meses "
        "pelo índice <b>{contrato_indice}</b>."));
    // The old rent, the new rent, the percentage, the index and the period all come from reajuste_
    // fields, so the letter shows figures worked out beforehand. No arithmetic is done here, and
    // the old rent is not read from contrato_valor.
    h += recuado(QStringLiteral(
        "Assim, a partir do próximo vencimento, o aluguel de <b>R$ {reajuste_valor_anterior}</b> passa a ser de "
        "<b>R$ {reajuste_valor_novo}</b> ({reajuste_valor_novo_extenso}), pela variação acumulada de "
        "<b>{reajuste_percentual}%</b> do {reajuste_indice} ({reajuste_periodo})."));
    h += recuado(QStringLiteral("Permanecemos à disposição para qualquer esclarecimento."));
    h += branco();
    h += cidadeEData();
    h += assinatura(QStringLiteral("{eu_nome}"), QStringLiteral("{eu_telefone} · {eu_email}"));
    return h;
}

QString declaracaoDeResidencia()
{
    QString h = titulo(QStringLiteral("DECLARAÇÃO DE RESIDÊNCIA"), 16);
    h += branco() + branco();
    // The address and the start of the lease are read through pessoa_ fields, not the imovel_ and
    // contrato_ ones used in the contracts, because this template is listed under the "pessoa"
    // context.
    h += recuado(QStringLiteral(
        "Declaramos, para os devidos fins, que <b>{pessoa_nome}</b>, CPF/CNPJ {pessoa_documento}, reside em "
        "<b>{pessoa_imovel_endereco}</b>, imóvel que ocupa na qualidade de locatário(a), por contrato de locação "
        "iniciado em {pessoa_contrato_inicio}."));
    h += branco() + branco();
    h += cidadeEData();
    h += assinatura(QStringLiteral("{eu_nome}"), QStringLiteral("{eu_documento}"));
    return h;
}

QString editalDeAssembleia()
{
    // The <br> works because titulo inserts its text unescaped; both lines share the same bold
    // centred paragraph. The kind of assembly is chosen by the user inside the bracket.
    QString h = titulo(QStringLiteral("EDITAL DE CONVOCAÇÃO<br>ASSEMBLEIA GERAL [preencher: ORDINÁRIA / EXTRAORDINÁRIA]"));
    h += centrado(QStringLiteral("<b>{condominio_nome}</b><br>CNPJ {condominio_cnpj}"));
    h += branco();
    // The hour appears twice on purpose, once for each call, and the two brackets are filled in
    // independently.
    h += recuado(QStringLiteral(
        "O(A) síndico(a) do {condominio_nome}, nos termos da convenção do condomínio, convoca os senhores condôminos "
        "para a assembleia geral a realizar-se em <b>[preencher: data]</b>, em <b>[preencher: local]</b>, às "
        "<b>[preencher: hora]</b> em primeira convocação, com o quórum previsto na convenção, ou às "
        "<b>[preencher: hora]</b> em segunda convocação, com qualquer número de presentes, para deliberar sobre a "
        "seguinte ordem do dia:"));
    h += justificado(QStringLiteral("<b>ORDEM DO DIA:</b>"));
    // The agenda numbers are typed text separated by breaks, not an HTML list, so a user who adds
    // an item must renumber the ones that follow.
    h += justificado(QStringLiteral("1. [preencher]<br>2. [preencher]<br>3. Assuntos gerais."));
    h += recuado(QStringLiteral(
        "O(A) condômino(a) poderá fazer-se representar por procurador munido de procuração por escrito. Somente "
        "poderão votar os condôminos quites com as suas contribuições (Código Civil, art. 1.335, III)."));
    h += branco();
    h += cidadeEData();
    // The second line is a fixed role here, where the letters to a person show a document or
    // contact details.
    h += assinatura(QStringLiteral("{sindico_nome}"), QStringLiteral("Síndico(a)"));
    return h;
}

QString comunicadoAosCondominos()
{
    QString h = titulo(QStringLiteral("COMUNICADO AOS CONDÔMINOS"));
    h += centrado(QStringLiteral("<b>{condominio_nome}</b>"));
    h += branco();
    h += recuado(QStringLiteral("Prezados condôminos,"));
    // The body is only a bracket to be replaced, so this template provides the frame: title,
    // condominium, greeting, date and signature.
    h += recuado(QStringLiteral("[preencher: o comunicado]"));
    h += branco();
    h += cidadeEData();
    h += assinatura(QStringLiteral("{sindico_nome}"), QStringLiteral("Síndico(a)"));
    return h;
}

// --- Leva 3 ---

QString autorizacaoDeVenda()
{
    QString h = titulo(QStringLiteral("AUTORIZAÇÃO DE VENDA"));
    h += branco();
    h += parte(QStringLiteral("PROPRIETÁRIO(A):"), QStringLiteral("{vendedor_qualificacao}"));
    // The intermediary's details are assembled here from separate eu_ fields, while the owner's
    // come as one ready qualification. The text ends without a stop because parte adds it.
    h += parte(QStringLiteral("AUTORIZADA:"),
               QStringLiteral("<b>{eu_nome}</b>, CPF/CNPJ {eu_documento}, CRECI {eu_creci}, {eu_endereco}"));
    // The numbered items carry their bold number inside the text and go through justificado, as
    // they have no heading for clausula to set in bold.
    h += justificado(QStringLiteral(
        "<b>1.</b> O(A) PROPRIETÁRIO(A) autoriza a AUTORIZADA a promover a venda do imóvel <b>{imovel_descricao}</b>, "
        "situado em {imovel_endereco}, matrícula nº {imovel_matricula}, inscrição imobiliária (IPTU) nº {imovel_iptu}, "
        "pelo valor de <b>R$ {venda_valor}</b> ({venda_valor_extenso}), podendo anunciá-lo, mostrá-lo aos interessados "
        "e receber propostas."));
    h += justificado(QStringLiteral(
        "<b>2.</b> Esta autorização é dada [preencher: COM / SEM] exclusividade, pelo prazo de [preencher] dias a "
        "contar desta data."));
    // The commission is expressed only as a percentage of the sale. The amount in reais appears in
    // the promise of sale, through its own field.
    h += justificado(QStringLiteral(
        "<b>3.</b> Concluída a venda com comprador apresentado pela AUTORIZADA, ainda que após o prazo acima, o(a) "
        "PROPRIETÁRIO(A) pagará a comissão de <b>{venda_comissao_pct}%</b> sobre o valor da venda (Código Civil, "
        "arts. 722 a 729)."));
    h += branco();
    h += cidadeEData();
    // Each call is a paragraph of its own, so the two signatures are stacked and not placed side
    // by side as in the tables. The width of 31 matches the lines used in those tables.
    h += assinatura(QStringLiteral("{vendedor_nome}"), QStringLiteral("PROPRIETÁRIO(A)"), 31);
    h += assinatura(QStringLiteral("{eu_nome}"), QStringLiteral("AUTORIZADA"), 31);
    return h;
}

QString propostaDeCompra()
{
    QString h = titulo(QStringLiteral("PROPOSTA DE COMPRA DE IMÓVEL"));
    h += branco();
    h += parte(QStringLiteral("PROPONENTE (COMPRADOR):"), QStringLiteral("{comprador_qualificacao}"));
    h += parte(QStringLiteral("PROPRIETÁRIO(A) (VENDEDOR):"), QStringLiteral("{vendedor_qualificacao}"));
    // The total and the down payment each appear in figures and in words. The down payment is
    // described as part of the total ("sendo"), so it must not be added to the price by whoever
    // fills in the payment terms.
    h += justificado(QStringLiteral(
        "O PROPONENTE oferece, pelo imóvel <b>{imovel_descricao}</b>, situado em {imovel_endereco}, matrícula nº "
        "{imovel_matricula}, o valor de <b>R$ {venda_valor}</b> ({venda_valor_extenso}), com pagamento "
        "<b>{venda_forma_pagamento}</b>, sendo R$ {venda_sinal} ({venda_sinal_extenso}) a título de sinal, na "
        "assinatura do compromisso de compra e venda."));
    h += justificado(QStringLiteral(
        "Esta proposta é válida por [preencher] dias. Aceita pelo(a) PROPRIETÁRIO(A), as partes firmarão o "
        "compromisso de compra e venda, com a intermediação de <b>{eu_nome}</b> (CRECI {eu_creci})."));
    h += branco();
    h += cidadeEData();
    // The buyer signs as proponent and the owner signs below to accept, so one sheet serves as
    // both offer and agreement.
    h += assinatura(QStringLiteral("{comprador_nome}"), QStringLiteral("PROPONENTE"), 31);
    h += assinatura(QStringLiteral("{vendedor_nome}"), QStringLiteral("DE ACORDO (PROPRIETÁRIO)"), 31);
    return h;
}

QString reciboDeSinal()
{
    QString h = titulo(QStringLiteral("RECIBO DE SINAL (ARRAS)"));
    h += branco();
    // Uses the same venda_sinal and venda_valor fields as the proposal and the promise, which
    // keeps the amounts equal across the documents of one sale.
    h += recuado(QStringLiteral(
        "Recebi de <b>{comprador_nome}</b> a importância de <b>R$ {venda_sinal}</b> ({venda_sinal_extenso}), como "
        "<b>sinal e princípio de pagamento</b> da compra do imóvel <b>{imovel_descricao}</b>, situado em "
        "{imovel_endereco}, matrícula nº {imovel_matricula}, pelo preço total de R$ {venda_valor} "
        "({venda_valor_extenso}), a ser pago da seguinte forma: {venda_forma_pagamento}."));
    h += recuado(QStringLiteral(
        "Se o comprador desistir do negócio, perderá o sinal em favor do vendedor; se a desistência for do vendedor, "
        "este o devolverá mais o equivalente (Código Civil, art. 418)."));
    h += branco();
    h += cidadeEData();
    // Only the seller signs, being the one who receives the money.
    h += assinatura(QStringLiteral("{vendedor_nome}"), QStringLiteral("VENDEDOR(A)"), 31);
    return h;
}

QString promessaDeCompraEVenda()
{
    QString h = titulo(QStringLiteral("INSTRUMENTO PARTICULAR DE PROMESSA DE COMPRA E VENDA"));
    h += branco();
    h += parte(QStringLiteral("PROMITENTE VENDEDOR(A):"), QStringLiteral("{vendedor_qualificacao}"));
    h += parte(QStringLiteral("PROMITENTE COMPRADOR(A):"), QStringLiteral("{comprador_qualificacao}"));
    // The clauses are numbered by hand up to 6, so one inserted in the middle requires the later
    // headings to be changed as well.
    h += clausula(QStringLiteral("CLÁUSULA 1ª - DO IMÓVEL."),
                  QStringLiteral("O(A) PROMITENTE VENDEDOR(A), legítimo(a) proprietário(a), promete vender ao(à) "
                                 "PROMITENTE COMPRADOR(A) o imóvel <b>{imovel_descricao}</b>, situado em "
                                 "{imovel_endereco}, matrícula nº {imovel_matricula}, inscrição imobiliária (IPTU) nº "
                                 "{imovel_iptu}, livre e desembaraçado de quaisquer ônus."));
    h += clausula(QStringLiteral("CLÁUSULA 2ª - DO PREÇO."),
                  QStringLiteral("O preço é de <b>R$ {venda_valor}</b> ({venda_valor_extenso}), pago da seguinte forma: "
                                 "{venda_forma_pagamento}, sendo R$ {venda_sinal} ({venda_sinal_extenso}) a título de "
                                 "sinal, nesta data."));
    h += clausula(QStringLiteral("CLÁUSULA 3ª - DA ESCRITURA."),
                  QStringLiteral("Quitado o preço, as partes outorgarão a escritura definitiva no prazo de [preencher] "
                                 "dias; as despesas de escritura, o imposto de transmissão (ITBI) e o registro correm "
                                 "por conta do(a) PROMITENTE COMPRADOR(A), salvo ajuste em contrário."));
    h += clausula(QStringLiteral("CLÁUSULA 4ª - DA POSSE."),
                  QStringLiteral("A posse do imóvel será transmitida ao(à) PROMITENTE COMPRADOR(A) "
                                 "[preencher: na assinatura / na escritura]."));
    // The percentage and the amount are two fields printed side by side, and neither is derived
    // from the other here. The payer is a field too, placed after "pelo(a)", so its text has to
    // fit that wording.
    h += clausula(QStringLiteral("CLÁUSULA 5ª - DA INTERMEDIAÇÃO."),
                  QStringLiteral("A venda foi intermediada por <b>{eu_nome}</b> (CRECI {eu_creci}), cuja comissão de "
                                 "{venda_comissao_pct}% (R$ {venda_comissao_valor}) será paga pelo(a) "
                                 "{venda_comissao_pagador}."));
    h += clausula(QStringLiteral("CLÁUSULA 6ª - DO FORO."),
                  QStringLiteral("Fica eleito o foro da comarca de {imovel_cidade} para dirimir qualquer questão "
                                 "oriunda deste instrumento."));
    h += justificado(QStringLiteral("E, por estarem assim justas e contratadas, as partes assinam o presente "
                                    "instrumento."));
    h += branco();
    h += cidadeEData();
    // This is the one sale template that uses the table of signatures, with seller and buyer side
    // by side and the intermediary below; the others stack their lines with assinatura.
    h += assinaturasDaVenda();
    return h;
}

// --- A versão ---

// O número da última leva; texto que não é um inteiro decimal de 32 bits conta como 0
int versaoGravada()
{
    bool ok = false;
    // A stored "2" gives 2, while "abc" or an empty text makes ok false and gives 0. A 0 is below
    // both thresholds in atualizarModelosPadrao, so an unreadable version leads to both later
    // batches being tried, and the check by name prevents repeats.
    const int versao = CfgApp::valor(kChaveVersao, QStringLiteral("1")).toInt(&ok, 10);
    return ok ? versao : 0;
}

// Põe os modelos da leva cujo nome ainda não está na tabela (o nome exato, qualquer contexto)
void inserirOsQueFaltam(const QList<ModelosPadrao::ModeloPadrao> &leva)
{
    for (const ModelosPadrao::ModeloPadrao &m : leva) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT 1 FROM documento_modelos WHERE nome = ? LIMIT 1"));
        // The name is bound as a value, so accents, parentheses or quotes in it need no escaping
        // in the SQL.
        q.addBindValue(m.nome);
        // Consulta que falha: não arrisca um repetido, segue com o próximo
        if (!q.exec() || q.next())
            continue;
        // Reached only when the query ran and found no row. If the user has edited "Distrato (fim
        // do contrato)" under that name, it is skipped, while a missing "Termo de vistoria" still
        // goes in. A renamed template counts as missing, which is why the version check has to
        // come before this function.
        ModelosDocumento::inserirModelo(m.nome, m.contexto, m.html);
    }
}

} // namespace

QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao1()
{
    // This batch goes in only through criarModelosPadrao, since the update path starts at the
    // second one. A template added here would therefore never reach a database that already has
    // its templates. Both leases come from one function, told apart by the flag.
    return {
        {QStringLiteral("Contrato de locação residencial"), QStringLiteral("contrato"), contratoDeLocacao(false)},
        {QStringLiteral("Contrato de locação comercial"), QStringLiteral("contrato"), contratoDeLocacao(true)},
        {QStringLiteral("Recibo de pagamento"), QStringLiteral("lancamento"), reciboDePagamento()},
        {QStringLiteral("Declaração de quitação"), QStringLiteral("pessoa"), declaracaoDeQuitacao()},
        {QStringLiteral("Notificação de débito"), QStringLiteral("pessoa"), notificacaoDeDebito()},
    };
}

QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao2()
{
    // The name is what inserirOsQueFaltam compares. Changing one here makes a database still below
    // version 2 treat it as a different template, even when a row with the former name exists.
    return {
        {QStringLiteral("Termo de vistoria"), QStringLiteral("contrato"), termoDeVistoria()},
        {QStringLiteral("Distrato (fim do contrato)"), QStringLiteral("contrato"), distrato()},
        {QStringLiteral("Comunicado de reajuste do aluguel"), QStringLiteral("contrato"), comunicadoDeReajuste()},
        {QStringLiteral("Declaração de residência"), QStringLiteral("pessoa"), declaracaoDeResidencia()},
        {QStringLiteral("Edital de convocação de assembleia"), QStringLiteral("condominio"), editalDeAssembleia()},
        {QStringLiteral("Comunicado aos condôminos"), QStringLiteral("condominio"), comunicadoAosCondominos()},
    };
}

QList<ModelosPadrao::ModeloPadrao> ModelosPadrao::modelosPadraoVersao3()
{
    // The names must also stay distinct from those of the other batches: the check looks at the
    // entire table, so a repeated name would be skipped on update but inserted twice in an empty
    // table.
    return {
        {QStringLiteral("Autorização de venda"), QStringLiteral("venda"), autorizacaoDeVenda()},
        {QStringLiteral("Proposta de compra"), QStringLiteral("venda"), propostaDeCompra()},
        {QStringLiteral("Recibo de sinal (arras)"), QStringLiteral("venda"), reciboDeSinal()},
        {QStringLiteral("Promessa de compra e venda"), QStringLiteral("venda"), promessaDeCompraEVenda()},
    };
}

void ModelosPadrao::criarModelosPadrao()
{
    // Tabela vazia: as três levas inteiras, na ordem, sem olhar nomes
    for (const QList<ModeloPadrao> &leva : {modelosPadraoVersao1(), modelosPadraoVersao2(), modelosPadraoVersao3()})
        for (const ModeloPadrao &m : leva)
            ModelosDocumento::inserirModelo(m.nome, m.contexto, m.html);
    // Storing the number of the last batch makes a later atualizarModelosPadrao do nothing. A
    // fourth batch would need to join the loop above, raise this number and get its own step in
    // the update.
    CfgApp::salvar(kChaveVersao, QStringLiteral("3"));
}

void ModelosPadrao::atualizarModelosPadrao()
{
    // A versão sobe mesmo quando algum ficou de fora: o que o usuário apagou ou renomeou depois
    // não volta a cada partida
    if (versaoGravada() < 2) {
        // The batch goes in before the version is saved. If the program stops between the two, the
        // next run repeats the batch and the check by name skips what had already been inserted.
        inserirOsQueFaltam(modelosPadraoVersao2());
        CfgApp::salvar(kChaveVersao, QStringLiteral("2"));
    }
    // The version is read again, so the steps chain: a database at 1 runs the first block, reads 2
    // here and takes the third batch too. One at 2 enters only here, and one at 3 or above is left
    // alone.
    if (versaoGravada() < 3) {
        inserirOsQueFaltam(modelosPadraoVersao3());
        CfgApp::salvar(kChaveVersao, QStringLiteral("3"));
    }
}
