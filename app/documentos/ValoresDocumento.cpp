/*
 * Collects the values that fill a document template, as a map from key to text. valoresDoRegistro
 * first puts in the agency's data and the dates, then hands the same map to the one function that
 * fits the context, which adds to it or replaces entries. A record that is not found leaves just
 * the common values in most contexts, and an absent key means there was nothing to say. Names and
 * descriptions owned by other modules come through the functions registered with definirVizinhos,
 * which are shared by the whole program. Most values are plain text, but the qualifications and
 * the list of debts are HTML with their stored texts already escaped.
 */
#include "documentos/ValoresDocumento.h"

#include "banco/SyncLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "comuns/Dinheiro.h"
#include "documentos/TextosDocumento.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using Valores = QMap<QString, QString>;

namespace {

// The single shared instance. Being local to the function, it is built on first use, so it does
// not depend on the initialization order of other global objects.
ValoresDocumento::Vizinhos &vizinhosGuardados()
{
    static ValoresDocumento::Vizinhos v;
    return v;
}

// Without a registered function the stored text comes back as it is, so a code such as "pago"
// would be shown raw and not lost.
QString aplicar(const std::function<QString(const QString &)> &f, const QString &t) { return f ? f(t) : t; }

QString texto(const QSqlQuery &q, const char *coluna) { return q.value(QLatin1String(coluna)).toString(); }
// Money becomes whole cents as soon as it leaves the database, so sums and the written-out amounts
// work from the same integer.
qint64 centavos(const QSqlQuery &q, const char *coluna) { return Dinheiro::centavos(q.value(QLatin1String(coluna)).toDouble()); }
QString dinheiro(qint64 c) { return ModelosDocumento::valorBr(c); }
QString data(const QSqlQuery &q, const char *coluna) { return ModelosDocumento::dataBr(texto(q, coluna)); }
QString inteiro(const QSqlQuery &q, const char *coluna) { return QString::number(q.value(QLatin1String(coluna)).toLongLong()); }

// Percentual com duas casas em português, qualquer que seja a língua do programa
QString percentual(const QSqlQuery &q, const char *coluna)
{
    static const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    return ptBr.toString(q.value(QLatin1String(coluna)).toDouble(), 'f', 2);
}

// Várias partes: nomes com " e ", qualificações com "; ", na ordem da consulta
struct Partes
{
    QStringList nomes;
    QStringList qualificacoes;

    void pessoa(int id)
    {
        QString nome;
        // This call fills nome, so it must come before the name is appended. Both lists grow by
        // one per person and keep the same order.
        qualificacoes << TextosDocumento::qualificacaoDaPessoa(id, nome);
        nomes << nome;
    }
    QString nomesJuntos() const { return nomes.join(QStringLiteral(" e ")); }
    QString qualificacoesJuntas() const { return qualificacoes.join(QStringLiteral("; ")); }
};

// The first column of the SELECT must be the person's id, and the parameters must follow the order
// of the question marks. A query that fails or finds nobody gives empty lists, which join into
// empty texts.
Partes partesDaConsulta(const QString &sql, const QVariantList &parametros)
{
    Partes p;
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : parametros)
        q.addBindValue(v);
    if (q.exec())
        while (q.next())
            p.pessoa(q.value(0).toInt());
    return p;
}

// The largest share comes first, so that owner is named first in the document.
Partes proprietarios(int idImovel)
{
    return partesDaConsulta(
        QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel = ? ORDER BY percentual DESC"), {idImovel});
}

// Descrição, endereço, cidade/UF (as do prédio quando a unidade não tem), matrícula e IPTU
void dadosDoImovel(int idImovel, Valores &v)
{
    QSqlQuery q;
    // The building's city and state get the g_ prefix because i.* already brings columns named
    // cidade and uf; without the aliases a lookup by name could not tell them apart.
    q.prepare(QStringLiteral("SELECT i.*, g.cidade AS g_cidade, g.uf AS g_uf FROM imoveis i "
                             "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id = ?"));
    q.addBindValue(idImovel);
    if (!q.exec() || !q.next())
        return;
    // City and state fall back separately: a unit with its own city but no state takes only the
    // state from the building.
    const QString cidade = texto(q, "cidade").isEmpty() ? texto(q, "g_cidade") : texto(q, "cidade");
    const QString uf = texto(q, "uf").isEmpty() ? texto(q, "g_uf") : texto(q, "uf");
    v[QStringLiteral("imovel_descricao")] = ValoresDocumento::descricaoDoImovel(idImovel);
    v[QStringLiteral("imovel_endereco")] = ValoresDocumento::enderecoDoImovel(idImovel);
    v[QStringLiteral("imovel_cidade")] = ModelosDocumento::juntar({cidade, uf}, QStringLiteral("/"));
    v[QStringLiteral("imovel_matricula")] = texto(q, "matricula");
    v[QStringLiteral("imovel_iptu")] = texto(q, "inscricao_iptu");
}

// Meus dados e as datas; devolve a cidade da imobiliária
void camposComuns(const QDate &hoje, Valores &v)
{
    QString cidade;
    QSqlQuery q;
    // Without the agency's record the eu_ keys stay absent, but the dates below are still filled
    // in.
    if (q.exec(QStringLiteral("SELECT * FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        v[QStringLiteral("eu_nome")] = texto(q, "nome");
        v[QStringLiteral("eu_documento")] = TextosDocumento::documentoFormatado(texto(q, "cpf_cnpj"));
        v[QStringLiteral("eu_creci")] = texto(q, "creci");
        const QString telefone = texto(q, "telefone").trimmed();
        // The mobile number stands in when the landline is blank or only spaces.
        v[QStringLiteral("eu_telefone")] = telefone.isEmpty() ? texto(q, "celular") : telefone;
        v[QStringLiteral("eu_email")] = texto(q, "email");
        v[QStringLiteral("eu_endereco")] = TextosDocumento::enderecoEmLinha(q);
        cidade = texto(q, "cidade").trimmed();
    }
    const QString extenso = ModelosDocumento::dataExtenso(hoje);
    v[QStringLiteral("data_hoje")] = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    v[QStringLiteral("data_hoje_extenso")] = extenso;
    // The city leaves this function only inside this value, which doCondominio may replace later.
    v[QStringLiteral("cidade_data")] = ModelosDocumento::juntar({cidade, extenso}, QStringLiteral(", "));
}

void doContrato(int id, Valores &v)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM contratos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    // The contract stores only the property; the landlords and the property's data are both
    // reached through this id.
    const int idImovel = q.value(QStringLiteral("id_imovel")).toInt();

    const Partes locadores = proprietarios(idImovel);
    v[QStringLiteral("locador_nome")] = locadores.nomesJuntos();
    v[QStringLiteral("locador_qualificacao")] = locadores.qualificacoesJuntas();
    // One statement serves tenants and guarantors, with the role bound as the second parameter.
    // Ordering by rowid keeps the people of each role in a stable order.
    const QString sqlPapel =
        QStringLiteral("SELECT id_pessoa FROM contrato_pessoas WHERE id_contrato = ? AND papel = ? ORDER BY rowid");
    const Partes locatarios = partesDaConsulta(sqlPapel, {id, QStringLiteral("locatario")});
    v[QStringLiteral("locatario_nome")] = locatarios.nomesJuntos();
    v[QStringLiteral("locatario_qualificacao")] = locatarios.qualificacoesJuntas();
    const Partes fiadores = partesDaConsulta(sqlPapel, {id, QStringLiteral("fiador")});
    v[QStringLiteral("fiador_nome")] = fiadores.nomesJuntos();
    v[QStringLiteral("fiador_qualificacao")] = fiadores.qualificacoesJuntas();

    dadosDoImovel(idImovel, v);

    const qint64 aluguel = centavos(q, "valor_aluguel");
    v[QStringLiteral("contrato_numero")] = SyncLocal::numeroVisivel(q.value(QStringLiteral("id")).toLongLong());
    v[QStringLiteral("contrato_finalidade")] = texto(q, "finalidade");
    v[QStringLiteral("contrato_inicio")] = data(q, "inicio");
    v[QStringLiteral("contrato_fim")] = data(q, "fim");
    v[QStringLiteral("contrato_prazo_meses")] = inteiro(q, "prazo_meses");
    v[QStringLiteral("contrato_valor")] = dinheiro(aluguel);
    v[QStringLiteral("contrato_valor_extenso")] = ModelosDocumento::valorPorExtenso(aluguel);
    v[QStringLiteral("contrato_dia_vencimento")] = inteiro(q, "dia_vencimento");
    v[QStringLiteral("contrato_indice")] = texto(q, "indice_reajuste");
    v[QStringLiteral("contrato_multa")] = percentual(q, "multa_atraso_pct");
    v[QStringLiteral("contrato_juros")] = percentual(q, "juros_mes_pct");
    // O contrato impresso diz o nome da garantia, não o código guardado ("Caução (depósito)", não "caucao")
    const QString garantia = texto(q, "garantia_tipo").trimmed();
    // An empty code is not passed to nomeDaGarantia, so a contract without a guarantee type does
    // not receive whatever name that function gives to an empty code.
    v[QStringLiteral("contrato_garantia")] = ModelosDocumento::juntar(
        {garantia.isEmpty() ? QString() : ValoresDocumento::nomeDaGarantia(garantia), texto(q, "garantia_descricao")},
        QStringLiteral(": "));

    QSqlQuery r;
    // Only the adjustment with the highest id is used, even if another has a later date.
    r.prepare(QStringLiteral("SELECT data, indice, percentual, periodo, valor_anterior, valor_novo "
                             "FROM contrato_reajustes WHERE id_contrato = ? ORDER BY id DESC LIMIT 1"));
    r.addBindValue(id);
    // A contract that was never adjusted ends here with no reajuste_ keys. A value that does not
    // depend on an adjustment must be set above this point.
    if (!r.exec() || !r.next())
        return;
    // The figure and its written-out form below both come from this one amount, so they cannot
    // disagree.
    const qint64 novo = centavos(r, "valor_novo");
    const QString periodo = texto(r, "periodo");
    v[QStringLiteral("reajuste_data")] = data(r, "data");
    v[QStringLiteral("reajuste_indice")] = texto(r, "indice");
    v[QStringLiteral("reajuste_percentual")] = percentual(r, "percentual");
    v[QStringLiteral("reajuste_periodo")] = periodo.isEmpty() ? QStringLiteral("últimos 12 meses") : periodo;
    v[QStringLiteral("reajuste_valor_anterior")] = dinheiro(centavos(r, "valor_anterior"));
    v[QStringLiteral("reajuste_valor_novo")] = dinheiro(novo);
    v[QStringLiteral("reajuste_valor_novo_extenso")] = ModelosDocumento::valorPorExtenso(novo);
}

void doLancamento(int id, Valores &v)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM lancamentos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;

    QString nome, documento;
    // Only the name and document are wanted, so the returned paragraph is dropped. If the person
    // is not found, both stay empty.
    TextosDocumento::qualificacaoDaPessoa(q.value(QStringLiteral("id_pessoa")).toInt(), nome, &documento);
    v[QStringLiteral("pessoa_nome")] = nome;
    v[QStringLiteral("pessoa_documento")] = documento;

    const QString descricao = texto(q, "descricao").trimmed();
    v[QStringLiteral("lancamento_descricao")] = descricao.isEmpty() ? ValoresDocumento::nomeDoTipo(texto(q, "tipo")) : descricao;
    v[QStringLiteral("lancamento_competencia")] = ValoresDocumento::competenciaBr(texto(q, "competencia"));
    v[QStringLiteral("lancamento_vencimento")] = data(q, "vencimento");
    v[QStringLiteral("lancamento_valor")] = dinheiro(centavos(q, "valor"));
    // The pagamento_ keys exist only for a paid entry; for an open one the template finds no
    // payment amount, date or method.
    if (texto(q, "situacao") == QLatin1String("pago")) {
        const qint64 pago = centavos(q, "valor_pago");
        v[QStringLiteral("pagamento_valor")] = dinheiro(pago);
        v[QStringLiteral("pagamento_valor_extenso")] = ModelosDocumento::valorPorExtenso(pago);
        v[QStringLiteral("pagamento_data")] = data(q, "pago_em");
        v[QStringLiteral("pagamento_forma")] = aplicar(ValoresDocumento::vizinhos().formaDaCobranca, texto(q, "forma_pagamento"));
    }
    v[QStringLiteral("imovel_descricao")] = ValoresDocumento::descricaoDoImovel(q.value(QStringLiteral("id_imovel")).toInt());

    // A cota do condomínio é recebida em nome dele; o resto, pela imobiliária
    v[QStringLiteral("recebedor_nome")] = v.value(QStringLiteral("eu_nome"));
    // This and the name above are copied from the map, so camposComuns must already have run;
    // otherwise the receiver would be blank.
    v[QStringLiteral("recebedor_documento")] = v.value(QStringLiteral("eu_documento"));
    // A null id_cota converts to 0, which means the entry is not a condominium fee.
    const int idCota = q.value(QStringLiteral("id_cota")).toInt();
    if (idCota > 0) {
        QSqlQuery c;
        c.prepare(QStringLiteral("SELECT g.nome, g.cnpj FROM cotas c JOIN imoveis i ON i.id = c.id_imovel "
                                 "JOIN grupos g ON g.id = i.id_grupo WHERE c.id = ?"));
        c.addBindValue(idCota);
        // The fee leads to its unit and the unit to its building. If a link is missing, the inner
        // joins give no row and the agency remains as receiver.
        if (c.exec() && c.next()) {
            v[QStringLiteral("recebedor_nome")] = c.value(0).toString();
            v[QStringLiteral("recebedor_documento")] = TextosDocumento::documentoFormatado(c.value(1).toString());
        }
    }
}

void daPessoa(int id, Valores &v)
{
    QString nome, documento, endereco;
    // The call fills the three local variables that the next lines copy, so they must be read
    // after it.
    v[QStringLiteral("pessoa_qualificacao")] = TextosDocumento::qualificacaoDaPessoa(id, nome, &documento, &endereco);
    v[QStringLiteral("pessoa_nome")] = nome;
    v[QStringLiteral("pessoa_documento")] = documento;
    v[QStringLiteral("pessoa_endereco")] = endereco;

    // O que está em aberto, do vencimento mais antigo ao mais novo. A lista entra no modelo sem escape:
    // cada texto guardado nela (descrição, mês) é escapado aqui.
    QStringList linhas;
    // Adding integers avoids the drift of repeated decimal sums: three debts of R$ 0,10 are 10 +
    // 10 + 10 = 30 cents, exactly R$ 0,30.
    qint64 total = 0;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT descricao, tipo, competencia, vencimento, valor FROM lancamentos "
                             "WHERE id_pessoa = ? AND situacao = 'aberto' ORDER BY vencimento"));
    q.addBindValue(id);
    if (q.exec()) {
        while (q.next()) {
            const qint64 c = centavos(q, "valor");
            QString descricao = texto(q, "descricao").trimmed();
            if (descricao.isEmpty())
                descricao = ValoresDocumento::nomeDoTipo(texto(q, "tipo"));
            // Passing the four texts in one arg call replaces the markers in a single pass. With
            // chained calls, a "%2" typed in a description would be taken for a marker and filled
            // with the month.
            linhas << QStringLiteral("• %1 (%2), vencimento %3: R$ %4")
                          .arg(ModelosDocumento::escaparHtml(descricao),
                               ModelosDocumento::escaparHtml(ValoresDocumento::competenciaBr(texto(q, "competencia"))),
                               ModelosDocumento::escaparHtml(data(q, "vencimento")), dinheiro(c));
            total += c;
        }
    }
    v[QStringLiteral("pessoa_debitos_total")] = dinheiro(total);
    v[QStringLiteral("pessoa_debitos_total_extenso")] = ModelosDocumento::valorPorExtenso(total);
    // The lines are joined with a break tag because this value enters the template as HTML. With
    // no debts, or if the query fails, the fixed phrase is used and the total above is zero.
    v[QStringLiteral("pessoa_debitos_lista")] =
        linhas.isEmpty() ? QStringLiteral("nenhum valor em aberto") : linhas.join(QStringLiteral("<br>"));

    QSqlQuery l;
    // Only active contracts where the person is the tenant count, so being a guarantor brings no
    // address. With several, the one that started last is chosen; with none, both keys stay
    // absent.
    l.prepare(QStringLiteral("SELECT c.id_imovel, c.inicio FROM contrato_pessoas cp JOIN contratos c ON c.id = cp.id_contrato "
                             "WHERE cp.id_pessoa = ? AND cp.papel = 'locatario' AND c.situacao = 'ativo' "
                             "ORDER BY c.inicio DESC LIMIT 1"));
    l.addBindValue(id);
    if (l.exec() && l.next()) {
        v[QStringLiteral("pessoa_imovel_endereco")] = ValoresDocumento::enderecoDoImovel(l.value(0).toInt());
        v[QStringLiteral("pessoa_contrato_inicio")] = ModelosDocumento::dataBr(l.value(1).toString());
    }
}

void doCondominio(int id, const QDate &hoje, Valores &v)
{
    QSqlQuery q;
    // The manager's name is aliased to sindico so that "nome" still reads the condominium's own
    // name from g.*. The LEFT JOIN keeps a condominium that has no manager.
    q.prepare(QStringLiteral("SELECT g.*, p.nome AS sindico FROM grupos g LEFT JOIN pessoas p ON p.id = g.id_sindico "
                             "WHERE g.id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    v[QStringLiteral("condominio_nome")] = texto(q, "nome");
    v[QStringLiteral("condominio_cnpj")] = TextosDocumento::documentoFormatado(texto(q, "cnpj"));
    v[QStringLiteral("condominio_endereco")] = TextosDocumento::enderecoEmLinha(q);
    v[QStringLiteral("sindico_nome")] = texto(q, "sindico");

    QSqlQuery n;
    n.prepare(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ? AND ativo = 1"));
    n.addBindValue(id);
    // A failed count gives an empty text and not "0", which would state that the building has no
    // units.
    v[QStringLiteral("condominio_unidades")] = n.exec() && n.next() ? QString::number(n.value(0).toLongLong()) : QString();

    // O documento do condomínio é datado na cidade dele
    const QString cidade = texto(q, "cidade").trimmed();
    // Replaces the value that camposComuns wrote with the agency's city, so this must run after
    // it. When the condominium has no city, the agency's stays.
    if (!cidade.isEmpty())
        v[QStringLiteral("cidade_data")] =
            ModelosDocumento::juntar({cidade, ModelosDocumento::dataExtenso(hoje)}, QStringLiteral(", "));
}

void daVenda(int id, Valores &v)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM vendas WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    const int idImovel = q.value(QStringLiteral("id_imovel")).toInt();

    // The sellers are not stored in the sale: they are whoever the property lists as owners when
    // the document is issued.
    const Partes vendedores = proprietarios(idImovel);
    v[QStringLiteral("vendedor_nome")] = vendedores.nomesJuntos();
    v[QStringLiteral("vendedor_qualificacao")] = vendedores.qualificacoesJuntas();

    QString comprador;
    // comprador is filled by this call, so the name is copied to the map only afterwards.
    v[QStringLiteral("comprador_qualificacao")] =
        TextosDocumento::qualificacaoDaPessoa(q.value(QStringLiteral("id_comprador")).toInt(), comprador);
    v[QStringLiteral("comprador_nome")] = comprador;

    dadosDoImovel(idImovel, v);

    const qint64 valor = centavos(q, "valor");
    const qint64 sinal = centavos(q, "sinal_valor");
    // For 6% of R$ 250.000,00, valor is 25000000 cents and the commission below is 6 × 25000000 /
    // 10000 = 15000 reais. The divisor joins 100 for the percentage and 100 for the cents, since
    // Dinheiro::centavos expects reais.
    const double pct = q.value(QStringLiteral("comissao_pct")).toDouble();
    v[QStringLiteral("venda_numero")] = QString::number(id);
    v[QStringLiteral("venda_valor")] = dinheiro(valor);
    v[QStringLiteral("venda_valor_extenso")] = ModelosDocumento::valorPorExtenso(valor);
    v[QStringLiteral("venda_forma_pagamento")] = aplicar(ValoresDocumento::vizinhos().formaDaVenda, texto(q, "forma_pagamento"));
    v[QStringLiteral("venda_sinal")] = dinheiro(sinal);
    v[QStringLiteral("venda_sinal_extenso")] = ModelosDocumento::valorPorExtenso(sinal);
    v[QStringLiteral("venda_comissao_pct")] = percentual(q, "comissao_pct");
    // pct por cento dos centavos da venda, arredondado ao centavo
    v[QStringLiteral("venda_comissao_valor")] = dinheiro(Dinheiro::centavos(pct * double(valor) / 10000.0));
    // Anything other than "comprador", an empty field included, is printed as the seller paying.
    v[QStringLiteral("venda_comissao_pagador")] = texto(q, "comissao_paga_por") == QLatin1String("comprador")
                                                       ? QStringLiteral("comprador(a)")
                                                       : QStringLiteral("vendedor(a)");

    const int idCorretor = q.value(QStringLiteral("id_corretor")).toInt();
    // The broker is optional: a null or zero id leaves corretor_nome out of the map.
    if (idCorretor > 0) {
        QString corretor;
        TextosDocumento::qualificacaoDaPessoa(idCorretor, corretor);
        v[QStringLiteral("corretor_nome")] = corretor;
    }
}

} // namespace

// Replaces the whole set at once, so a function left empty in the new set loses its earlier
// registration.
void ValoresDocumento::definirVizinhos(const Vizinhos &vizinhos) { vizinhosGuardados() = vizinhos; }

const ValoresDocumento::Vizinhos &ValoresDocumento::vizinhos() { return vizinhosGuardados(); }

QString ValoresDocumento::descricaoDoImovel(int idImovel)
{
    const auto &f = vizinhos().descricaoDoImovel;
    // There is no stored text to fall back on here, only an id, so an unregistered function gives
    // an empty description.
    return f ? f(idImovel) : QString();
}

QString ValoresDocumento::enderecoDoImovel(int idImovel)
{
    const auto &f = vizinhos().enderecoDoImovel;
    return f ? f(idImovel) : QString();
}

QString ValoresDocumento::nomeDoTipo(const QString &tipo) { return aplicar(vizinhos().nomeDoTipo, tipo); }

QString ValoresDocumento::competenciaBr(const QString &mes) { return aplicar(vizinhos().competenciaBr, mes); }

QString ValoresDocumento::tituloDaVenda(qint64 idVenda)
{
    const auto &f = vizinhos().tituloDaVenda;
    // Without a registered function, sale 12 is titled "Venda nº 12".
    return f ? f(idVenda) : QStringLiteral("Venda nº %1").arg(idVenda);
}

QString ValoresDocumento::etapaDaVenda(const QString &etapa) { return aplicar(vizinhos().etapaDaVenda, etapa); }

QString ValoresDocumento::nomeDaGarantia(const QString &tipo) { return aplicar(vizinhos().nomeDaGarantia, tipo); }

QMap<QString, QString> ValoresDocumento::valoresDoRegistro(const QString &contexto, int idRegistro)
{
    // The date is read once and passed on, so a document issued around midnight does not carry two
    // different days.
    const QDate hoje = QDate::currentDate();
    Valores v;
    // Must come before the context's own function: doLancamento reads the eu_ values from the map
    // and doCondominio replaces cidade_data. A context that matches none of the four names below
    // is treated as a person, so a new context needs its own branch.
    camposComuns(hoje, v);
    if (contexto == QLatin1String("contrato"))
        doContrato(idRegistro, v);
    else if (contexto == QLatin1String("lancamento"))
        doLancamento(idRegistro, v);
    else if (contexto == QLatin1String("condominio"))
        doCondominio(idRegistro, hoje, v);
    else if (contexto == QLatin1String("venda"))
        daVenda(idRegistro, v);
    else
        daPessoa(idRegistro, v);
    return v;
}
