/*
 * Tells which fields a document template can use in each context, and the name shown for the
 * context. Each field is a code, a label and the group it is listed under; the values are not
 * worked out here. camposDoContexto picks a single block by the context code and appends the
 * common one, with the user's own data and the dates. Both public functions compare the code
 * exactly and treat what they don't recognise as a person. Nothing is kept between calls: the
 * lists are built anew each time.
 */
#include "documentos/CamposDocumento.h"

using Campo = ModelosDocumento::Campo;

namespace {

// The fields of a rental contract: the parties, the property, the terms and the last adjustment.
// The label "Nome(s)" repeats for landlord, tenant and guarantor, so a label only makes sense
// together with its group.
QList<Campo> blocoDoContrato()
{
    // Each group name is written once, so that the fields of a group carry exactly the same text;
    // a spelling that differed in one entry would make another group of it.
    const QString locador = QStringLiteral("Locador"), locatario = QStringLiteral("Locatário"),
                  fiador = QStringLiteral("Fiador"), imovel = QStringLiteral("Imóvel"),
                  contrato = QStringLiteral("Contrato"), reajuste = QStringLiteral("Reajuste");
    // The order inside the braces is code, label, group. The three are plain texts, so swapping
    // two of them still compiles and shows only on the screen or in the document. The code is what
    // identifies the field: the label can be reworded freely, but templates already written with a
    // code depend on it staying the same.
    return {
        {QStringLiteral("locador_nome"), QStringLiteral("Nome(s)"), locador},
        {QStringLiteral("locador_qualificacao"), QStringLiteral("Qualificação completa (nome, documento, endereço)"), locador},
        {QStringLiteral("locatario_nome"), QStringLiteral("Nome(s)"), locatario},
        {QStringLiteral("locatario_qualificacao"),
         QStringLiteral("Qualificação completa (nome, nacionalidade, estado civil, profissão, documentos, endereço)"), locatario},
        {QStringLiteral("fiador_nome"), QStringLiteral("Nome(s)"), fiador},
        {QStringLiteral("fiador_qualificacao"), QStringLiteral("Qualificação completa"), fiador},
        {QStringLiteral("imovel_descricao"), QStringLiteral("Descrição (identificação e tipo)"), imovel},
        {QStringLiteral("imovel_endereco"), QStringLiteral("Endereço completo"), imovel},
        {QStringLiteral("imovel_cidade"), QStringLiteral("Cidade/UF"), imovel},
        {QStringLiteral("imovel_matricula"), QStringLiteral("Matrícula"), imovel},
        {QStringLiteral("imovel_iptu"), QStringLiteral("Inscrição imobiliária (IPTU)"), imovel},
        {QStringLiteral("contrato_numero"), QStringLiteral("Número do contrato"), contrato},
        {QStringLiteral("contrato_finalidade"), QStringLiteral("Finalidade (residencial/comercial)"), contrato},
        {QStringLiteral("contrato_inicio"), QStringLiteral("Início"), contrato},
        {QStringLiteral("contrato_fim"), QStringLiteral("Término"), contrato},
        {QStringLiteral("contrato_prazo_meses"), QStringLiteral("Prazo (meses)"), contrato},
        {QStringLiteral("contrato_valor"), QStringLiteral("Aluguel (valor)"), contrato},
        {QStringLiteral("contrato_valor_extenso"), QStringLiteral("Aluguel por extenso"), contrato},
        {QStringLiteral("contrato_dia_vencimento"), QStringLiteral("Dia do vencimento"), contrato},
        {QStringLiteral("contrato_indice"), QStringLiteral("Índice de reajuste"), contrato},
        {QStringLiteral("contrato_multa"), QStringLiteral("Multa por atraso (%)"), contrato},
        {QStringLiteral("contrato_juros"), QStringLiteral("Juros ao mês (%)"), contrato},
        {QStringLiteral("contrato_garantia"), QStringLiteral("Garantia (tipo e descrição)"), contrato},
        {QStringLiteral("reajuste_data"), QStringLiteral("Data do último reajuste"), reajuste},
        {QStringLiteral("reajuste_indice"), QStringLiteral("Índice usado"), reajuste},
        {QStringLiteral("reajuste_percentual"), QStringLiteral("Percentual (%)"), reajuste},
        {QStringLiteral("reajuste_periodo"), QStringLiteral("Período do índice (10/2025 a 09/2026)"), reajuste},
        {QStringLiteral("reajuste_valor_anterior"), QStringLiteral("Aluguel antes"), reajuste},
        {QStringLiteral("reajuste_valor_novo"), QStringLiteral("Aluguel novo"), reajuste},
        {QStringLiteral("reajuste_valor_novo_extenso"), QStringLiteral("Aluguel novo por extenso"), reajuste},
    };
}

// The fields of a receipt. They keep apart what was due (lancamento_valor) and what was paid
// (pagamento_valor), which may differ, and only the amount paid is also offered in words.
QList<Campo> blocoDoLancamento()
{
    const QString pagador = QStringLiteral("Pagador"), lancamento = QStringLiteral("Lançamento"),
                  pagamento = QStringLiteral("Pagamento"), recebedor = QStringLiteral("Recebedor");
    // pessoa_nome and pessoa_documento are also codes of the person's block, here with labels that
    // speak of who pays. The two blocks are never joined in one list, so the codes don't clash.
    // The property has a single field in this block, which is why its group name is written in
    // place.
    return {
        {QStringLiteral("pessoa_nome"), QStringLiteral("Nome de quem paga"), pagador},
        {QStringLiteral("pessoa_documento"), QStringLiteral("CPF/CNPJ de quem paga"), pagador},
        {QStringLiteral("lancamento_descricao"), QStringLiteral("Descrição"), lancamento},
        {QStringLiteral("lancamento_competencia"), QStringLiteral("Mês (competência)"), lancamento},
        {QStringLiteral("lancamento_vencimento"), QStringLiteral("Vencimento"), lancamento},
        {QStringLiteral("lancamento_valor"), QStringLiteral("Valor"), lancamento},
        {QStringLiteral("pagamento_valor"), QStringLiteral("Valor pago"), pagamento},
        {QStringLiteral("pagamento_valor_extenso"), QStringLiteral("Valor pago por extenso"), pagamento},
        {QStringLiteral("pagamento_data"), QStringLiteral("Data do pagamento"), pagamento},
        {QStringLiteral("pagamento_forma"), QStringLiteral("Forma de pagamento"), pagamento},
        {QStringLiteral("imovel_descricao"), QStringLiteral("Imóvel"), QStringLiteral("Imóvel")},
        {QStringLiteral("recebedor_nome"), QStringLiteral("Quem recebe (você ou o condomínio)"), recebedor},
        {QStringLiteral("recebedor_documento"), QStringLiteral("CPF/CNPJ de quem recebe"), recebedor},
    };
}

// The person's fields, with the open debts and the active rental. It is also the fallback block:
// "balancete", "repasse", "informe_ir" and any unknown code receive it, so a field added here
// appears in those contexts too.
QList<Campo> blocoDaPessoa()
{
    const QString pessoa = QStringLiteral("Pessoa"), debitos = QStringLiteral("Débitos"), locacao = QStringLiteral("Locação");
    // The prefix pessoa_ runs through the three groups: pessoa_debitos_total belongs to "Débitos"
    // and pessoa_contrato_inicio to "Locação". The debts come both as a total, in figures and in
    // words, and as a list.
    return {
        {QStringLiteral("pessoa_nome"), QStringLiteral("Nome"), pessoa},
        {QStringLiteral("pessoa_documento"), QStringLiteral("CPF/CNPJ"), pessoa},
        {QStringLiteral("pessoa_endereco"), QStringLiteral("Endereço"), pessoa},
        {QStringLiteral("pessoa_qualificacao"), QStringLiteral("Qualificação completa"), pessoa},
        {QStringLiteral("pessoa_debitos_total"), QStringLiteral("Total em aberto"), debitos},
        {QStringLiteral("pessoa_debitos_total_extenso"), QStringLiteral("Total em aberto por extenso"), debitos},
        {QStringLiteral("pessoa_debitos_lista"), QStringLiteral("Lista do que está em aberto"), debitos},
        {QStringLiteral("pessoa_imovel_endereco"), QStringLiteral("Endereço do imóvel que ela aluga (contrato ativo)"), locacao},
        {QStringLiteral("pessoa_contrato_inicio"), QStringLiteral("Início do contrato ativo"), locacao},
    };
}

// The fields of a property sale: seller, buyer, property and the terms of the deal, including the
// commission and who pays it.
QList<Campo> blocoDaVenda()
{
    const QString vendedor = QStringLiteral("Vendedor"), comprador = QStringLiteral("Comprador"),
                  imovel = QStringLiteral("Imóvel"), venda = QStringLiteral("Venda");
    // The five imovel_ entries repeat those of the rental contract, with the same codes, labels
    // and order. A text that uses them serves both contexts, and a change to one of them has to be
    // made in both blocks to keep that. corretor_nome sits in the "Venda" group, so the group
    // can't be deduced from the code's prefix.
    return {
        {QStringLiteral("vendedor_nome"), QStringLiteral("Nome(s)"), vendedor},
        {QStringLiteral("vendedor_qualificacao"), QStringLiteral("Qualificação completa"), vendedor},
        {QStringLiteral("comprador_nome"), QStringLiteral("Nome"), comprador},
        {QStringLiteral("comprador_qualificacao"), QStringLiteral("Qualificação completa"), comprador},
        {QStringLiteral("imovel_descricao"), QStringLiteral("Descrição (identificação e tipo)"), imovel},
        {QStringLiteral("imovel_endereco"), QStringLiteral("Endereço completo"), imovel},
        {QStringLiteral("imovel_cidade"), QStringLiteral("Cidade/UF"), imovel},
        {QStringLiteral("imovel_matricula"), QStringLiteral("Matrícula"), imovel},
        {QStringLiteral("imovel_iptu"), QStringLiteral("Inscrição imobiliária (IPTU)"), imovel},
        {QStringLiteral("venda_numero"), QStringLiteral("Número da venda"), venda},
        {QStringLiteral("venda_valor"), QStringLiteral("Valor da venda"), venda},
        {QStringLiteral("venda_valor_extenso"), QStringLiteral("Valor da venda por extenso"), venda},
        {QStringLiteral("venda_forma_pagamento"), QStringLiteral("Forma de pagamento"), venda},
        {QStringLiteral("venda_sinal"), QStringLiteral("Sinal (arras)"), venda},
        {QStringLiteral("venda_sinal_extenso"), QStringLiteral("Sinal por extenso"), venda},
        {QStringLiteral("venda_comissao_pct"), QStringLiteral("Comissão (%)"), venda},
        {QStringLiteral("venda_comissao_valor"), QStringLiteral("Comissão (valor)"), venda},
        {QStringLiteral("venda_comissao_pagador"), QStringLiteral("Quem paga a comissão (vendedor/comprador)"), venda},
        {QStringLiteral("corretor_nome"), QStringLiteral("Corretor"), venda},
    };
}

// The condominium's own fields, used only by the "condominio" context. The "balancete" context,
// despite its label, does not get them. sindico_nome shares the "Condomínio" group with the rest,
// so its label has to say whose name it is.
QList<Campo> blocoDoCondominio()
{
    const QString condominio = QStringLiteral("Condomínio");
    return {
        {QStringLiteral("condominio_nome"), QStringLiteral("Nome"), condominio},
        {QStringLiteral("condominio_cnpj"), QStringLiteral("CNPJ"), condominio},
        {QStringLiteral("condominio_endereco"), QStringLiteral("Endereço"), condominio},
        {QStringLiteral("sindico_nome"), QStringLiteral("Nome do síndico"), condominio},
        {QStringLiteral("condominio_unidades"), QStringLiteral("Quantidade de unidades"), condominio},
    };
}

// Joined to the list of every context. A code added here becomes available in all of them, and
// must therefore differ from the codes of each of the other blocks, or the same code would appear
// twice in one list.
QList<Campo> blocoComum()
{
    const QString eu = QStringLiteral("Meus dados"), datas = QStringLiteral("Datas");
    // The examples in brackets in the date labels are fixed text that shows the format; they are
    // not calculated from the current day.
    return {
        {QStringLiteral("eu_nome"), QStringLiteral("Nome"), eu},
        {QStringLiteral("eu_documento"), QStringLiteral("CPF/CNPJ"), eu},
        {QStringLiteral("eu_creci"), QStringLiteral("CRECI"), eu},
        {QStringLiteral("eu_telefone"), QStringLiteral("Telefone"), eu},
        {QStringLiteral("eu_email"), QStringLiteral("E-mail"), eu},
        {QStringLiteral("eu_endereco"), QStringLiteral("Endereço"), eu},
        {QStringLiteral("data_hoje"), QStringLiteral("Data de hoje (02/10/2026)"), datas},
        {QStringLiteral("data_hoje_extenso"), QStringLiteral("Data de hoje por extenso (2 de outubro de 2026)"), datas},
        {QStringLiteral("cidade_data"), QStringLiteral("Cidade e data (Curitiba, 2 de outubro de 2026)"), datas},
    };
}

} // namespace

// The name of the context for the screen. The comparison is exact, capitals included: "venda"
// gives "Venda", while "VENDA" or an empty text falls through to "Pessoa".
QString CamposDocumento::rotuloDoContexto(const QString &contexto)
{
    if (contexto == QLatin1String("contrato"))
        return QStringLiteral("Contrato");
    if (contexto == QLatin1String("lancamento"))
        return QStringLiteral("Lançamento (recibo)");
    // This context and the two after it have a name of their own but no block of their own in
    // camposDoContexto, where they end up in the last branch.
    if (contexto == QLatin1String("balancete"))
        return QStringLiteral("Balancete do condomínio");
    if (contexto == QLatin1String("repasse"))
        return QStringLiteral("Extrato de repasse");
    if (contexto == QLatin1String("informe_ir"))
        return QStringLiteral("Informe para o IR");
    if (contexto == QLatin1String("condominio"))
        return QStringLiteral("Condomínio");
    if (contexto == QLatin1String("venda"))
        return QStringLiteral("Venda");
    // Serves "pessoa" itself as well as any code not listed above, matching the last branch of
    // camposDoContexto.
    return QStringLiteral("Pessoa");
}

// The fields offered for a context, its own first and the common ones last. For "venda" the groups
// come out as Vendedor, Comprador, Imóvel, Venda, Meus dados and Datas. The list is never empty,
// even for an unknown code.
QList<Campo> CamposDocumento::camposDoContexto(const QString &contexto)
{
    QList<Campo> campos;
    // This chain is separate from the one in rotuloDoContexto. A new context with its own fields
    // needs a branch in both: with only the label it would show its name and offer the person's
    // fields, and with only the block it would be called "Pessoa".
    if (contexto == QLatin1String("contrato"))
        campos = blocoDoContrato();
    else if (contexto == QLatin1String("lancamento"))
        campos = blocoDoLancamento();
    else if (contexto == QLatin1String("venda"))
        campos = blocoDaVenda();
    else if (contexto == QLatin1String("condominio"))
        // Sem o bloco da pessoa: num condomínio ninguém preenche aqueles campos, e o menu só ofereceria
        // marcas que sempre saem "[preencher]"
        campos = blocoDoCondominio();
    else
        campos = blocoDaPessoa();
    // Appended after the choice, so that no branch can leave it out and the fields specific to the
    // context stay at the top of the list.
    campos += blocoComum();
    return campos;
}
