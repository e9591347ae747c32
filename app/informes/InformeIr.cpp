/*
 * Adds up the rent paid in a year per person, as owner or as tenant, and turns one person's year
 * into HTML and then into a PDF that is stored and opened. The reading works in stages: payments
 * grouped in the database, then owners, addresses and names fetched in one query per subject, and
 * finally the summaries assembled in memory. For owners, each contract's month is first joined
 * across payers and then divided by their shares, with the intermediation fee added afterwards.
 * Amounts are rounded as they accumulate, so the totals match the rows printed. A replaceable
 * source for today's date is the one state kept between calls.
 */
#include "documentos/TextosDocumento.h"
#include "informes/InformeIr.h"

#include "banco/DbLocal.h"
#include "banco/LeituraDireta.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "comuns/TextoPuro.h"
#include "documentos/DocumentosEmitidos.h"
#include "imoveis/Imoveis.h"
#include "imoveis/PartesDosDonos.h"
#include "informes/TaxasDoAno.h"
#include "usuarios/Usuarios.h"

#include "comum/documentos/ModelosDocumento.h"

#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Returns a reference to a static created on first use, so hoje reads and definirHoje replaces the
// same object. It starts empty, which hoje takes as "use the clock".
std::function<QDate()> &fonteDeHoje()
{
    static std::function<QDate()> fonte;
    return fonte;
}

// Sorts first because std::unique drops just neighbouring repeats: 7, 3, 7 becomes 3, 7, 7 and
// then 3, 7.
std::vector<qint64> semRepetir(std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

struct Dono
{
    qint64 id = 0;
    double parte = 100; // a gravada como conta (a que não passa de 0 vale 100)
};

// A person missing from the register comes out of the lookup in doAno as this struct with both
// texts empty.
struct Pessoa
{
    QString nome;
    QString documento;
};

// As partes dos donos como pesos da divisão de um valor entre eles
QList<Dinheiro::Peso> pesos(const QList<Dono> &donos)
{
    QList<Dinheiro::Peso> p;
    // Keeps the order of the owners: callers take item k of the divided amounts as belonging to
    // owner k.
    p.reserve(donos.size());
    for (const Dono &d : donos)
        p.append({d.id, d.parte});
    return p;
}

QString esc(const QString &texto) { return texto.toHtmlEscaped(); }

QString dinheiro(double valor) { return Dinheiro::reais(valor); }

// A month outside 1 to 12 gives an empty text instead of reading past the table. The names are
// decoded as UTF-8 because of the ç in Março.
QString nomeDoMes(int mes)
{
    static const char *const nomes[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                        "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}

} // namespace

// The months are already rounded, but adding doubles can leave a tiny residue, as in 0.1 + 0.2;
// the final rounding removes it.
double InformeIr::Bloco::totalBruto() const
{
    double soma = 0;
    for (const Mes &m : meses)
        soma += m.bruto;
    return Dinheiro::arredondar(soma);
}

double InformeIr::Bloco::totalTaxa() const
{
    double soma = 0;
    for (const Mes &m : meses)
        soma += m.taxa;
    return Dinheiro::arredondar(soma);
}

QDate InformeIr::hoje()
{
    const auto &fonte = fonteDeHoje();
    return fonte ? fonte() : QDate::currentDate();
}

void InformeIr::definirHoje(std::function<QDate()> fonte) { fonteDeHoje() = std::move(fonte); }

// Both modes share the reading in steps 1 to 3 and part ways in step 4: a tenant's rows go
// straight to the summary, while an owner's wait to be joined by contract and month. A failed read
// at any stage drops what was built and returns an empty list.
QList<InformeIr::Resumo> InformeIr::doAno(int ano, bool proprietario, QString *erro)
{
    // Cleared at the start so that, with an empty list, the text tells a failed read from a year
    // without rent.
    if (erro)
        erro->clear();
    auto falhou = [&](const QString &razao) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler os aluguéis de %1: %2").arg(ano).arg(razao);
        return QList<Resumo>();
    };

    // 1. O que foi pago no ano, por contrato, pagador e mês do pagamento
    // (a base da taxa de administração deixa de fora o 1º aluguel do contrato com taxa de intermediação, como
    // os repasses: esse aluguel paga a intermediação, que entra na taxa do mês em que foi cobrada)
    struct Linha
    {
        // One group of the query: a contract, a payer and a month. taxaPct is the contract's
        // percentage and base the amount it applies to, which can be smaller than valor.
        qint64 contrato, pagador, imovel;
        int mes;
        double valor, taxaPct, base;
    };
    std::vector<Linha> linhas;
    {
        // The arg call acts on the literal alone, not on the prefix before it, and leaves '%m'
        // untouched because it is not a numbered marker. The LEFT JOIN keeps contracts without a
        // row in primeiros. The 3 in GROUP BY is the third column, the month of payment.
        LeituraDireta l(TaxasDoAno::comPrimeiros()
                        + QStringLiteral("SELECT l.id_contrato, l.id_pessoa, CAST(strftime('%m', l.pago_em) AS INTEGER), "
                                         "SUM(l.valor_pago), c.id_imovel, c.taxa_adm_pct, %1 FROM lancamentos l JOIN contratos c "
                                         "ON c.id = l.id_contrato LEFT JOIN primeiros pr ON pr.contrato = l.id_contrato WHERE "
                                         "l.situacao = 'pago' AND l.id_contrato > 0 AND l.tipo IN ('aluguel', 'multa') AND "
                                         "l.pago_em BETWEEN ? AND ? GROUP BY l.id_contrato, l.id_pessoa, 3")
                              .arg(TaxasDoAno::somaDaBase()));
        l.ligar(1, QStringLiteral("%1-01-01").arg(ano));
        l.ligar(2, QStringLiteral("%1-12-31").arg(ano));
        // The columns don't follow the order of the fields: column 4 fills imovel and column 2
        // fills mes.
        while (l.proxima())
            linhas.push_back({l.inteiro(0), l.inteiro(1), l.inteiro(4), int(l.inteiro(2)), l.numero(3), l.numero(5), l.numero(6)});
        // The loop ends the same way at the last row and on an error, so the error has to be asked
        // for afterwards; otherwise a partial read would pass for a complete year.
        if (l.falhou())
            return falhou(l.erro());
    }
    if (linhas.empty())
        return {};

    // pessoas collects the payers here and the owners in step 2, so a single query later brings
    // the names of both.
    std::vector<qint64> imoveis, pessoas;
    for (const Linha &r : linhas) {
        imoveis.push_back(r.imovel);
        pessoas.push_back(r.pagador);
    }
    imoveis = semRepetir(std::move(imoveis));
    // The ids travel as one JSON text bound to a single parameter, which json_each opens into
    // rows; the query stays the same whatever their number.
    const QString imoveisJson = DbLocal::listaJson(imoveis);

    // 2. Os donos de cada imóvel (numa consulta), com a soma das partes
    QHash<qint64, QList<Dono>> donos;
    QHash<qint64, double> somaDasPartes;
    {
        // The order by name is the one in which a tenant's document lists the owners, with the id
        // settling equal names. The LEFT JOIN keeps an owner whose register row is missing.
        LeituraDireta l(QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip LEFT JOIN "
                                       "pessoas p ON p.id = ip.id_pessoa WHERE ip.id_imovel IN (SELECT value FROM json_each(?)) "
                                       "ORDER BY ip.id_imovel, p.nome, ip.id_pessoa"));
        l.ligar(1, imoveisJson);
        while (l.proxima()) {
            Dono d;
            d.id = l.inteiro(1);
            // The sum adds the parts after this adjustment, the same ones used as weights, so the
            // two agree. Owners with 60 and 50 give 110.
            d.parte = PartesDosDonos::parte(l.numero(2));
            donos[l.inteiro(0)].append(d);
            somaDasPartes[l.inteiro(0)] += d.parte;
            pessoas.push_back(d.id);
        }
        if (l.falhou())
            return falhou(l.erro());
    }

    // 3. A descrição e o endereço de cada imóvel (o do prédio quando a unidade não tem o seu) e o nome e o
    // documento de cada pessoa, uma vez cada
    QHash<qint64, QString> descricoes, enderecos;
    {
        LeituraDireta l(QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, ''), %1 FROM "
                                       "imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id IN (SELECT value FROM "
                                       "json_each(?))")
                            .arg(Imoveis::colunasDoEndereco(QStringLiteral("i"), QStringLiteral("g"))));
        l.ligar(1, imoveisJson);
        while (l.proxima()) {
            descricoes.insert(l.inteiro(0), Imoveis::comporDescricao(l.texto(1), l.texto(2), l.texto(5), l.texto(3), l.texto(4)));
            // Skips the six columns before the address: parte(0) to parte(6) are the unit's,
            // parte(7) to parte(13) the building's. So parte(7) reads column 13.
            auto parte = [&l](int k) { return l.texto(6 + k); };
            const Imoveis::Endereco e = Imoveis::enderecoEfetivo({parte(0), parte(1), parte(2), parte(3), parte(4), parte(5), parte(6)},
                                                                 {parte(7), parte(8), parte(9), parte(10), parte(11), parte(12), parte(13)});
            enderecos.insert(l.inteiro(0), Imoveis::comporEndereco(e.endereco, e.nr, e.complemento, e.bairro, e.cidade, e.uf));
        }
        if (l.falhou())
            return falhou(l.erro());
    }
    QHash<qint64, Pessoa> cadastro;
    {
        LeituraDireta l(QStringLiteral("SELECT id, nome, cpf_cnpj FROM pessoas WHERE id IN (SELECT value FROM json_each(?))"));
        // Moves the list away; pessoas must not be read after this point.
        l.ligar(1, DbLocal::listaJson(semRepetir(std::move(pessoas))));
        while (l.proxima())
            cadastro.insert(l.inteiro(0), Pessoa{l.texto(1), l.texto(2)});
        if (l.falhou())
            return falhou(l.erro());
    }
    auto pessoa = [&cadastro](qint64 id) { return cadastro.value(id); };

    // 4. Os resumos, por pessoa (em ordem do id) e, dentro dela, por contrato na ordem em que aparecem
    std::map<qint64, Resumo> resumos;
    // Payers of each contract without repeats, in the order found; used at the end as the other
    // side in the owners' summaries.
    QHash<qint64, QList<qint64>> pagadoresDoContrato;
    // Finds the contract's block or appends an empty one. The reference points into the list, so
    // it holds just until another block is appended to the same summary.
    auto blocoDe = [](Resumo &r, qint64 idContrato) -> Bloco & {
        for (Bloco &b : r.blocos)
            if (b.idContrato == idContrato)
                return b;
        Bloco b;
        b.idContrato = int(idContrato);
        r.blocos.append(b);
        return r.blocos.last();
    };
    // Adds to the month's row or creates it, rounding at each step. A month with a fee of 100.00
    // that then receives 500.00 of intermediation ends with 600.00 and the same gross.
    auto somarNoMes = [](Bloco &b, int mes, double bruto, double taxa) {
        for (Mes &m : b.meses)
            if (m.mes == mes) {
                m.bruto = Dinheiro::arredondar(m.bruto + bruto);
                m.taxa = Dinheiro::arredondar(m.taxa + taxa);
                return;
            }
        b.meses.append(Mes{mes, Dinheiro::arredondar(bruto), Dinheiro::arredondar(taxa)});
    };

    // Do lado do dono, o mês de cada contrato com todos os pagadores juntos: ele leva a parte dele no mês inteiro,
    // como no repasse (a parte de cada pagamento, somada, pode dar um centavo a mais ou a menos)
    std::vector<Linha> doContratoNoMes;
    // Keeps positions rather than pointers, because the vector may move its items as it grows.
    QHash<QPair<qint64, int>, size_t> posicaoNoMes;
    for (const Linha &r : linhas) {
        QList<qint64> &pagadores = pagadoresDoContrato[r.contrato];
        if (!pagadores.contains(r.pagador))
            pagadores.append(r.pagador);
        const QList<Dono> dosImovel = donos.value(r.imovel);
        // A property with no owners has no entry in the sum and counts as 100, so no warning about
        // shares arises from it.
        const double soma = somaDasPartes.value(r.imovel, 100);
        if (proprietario) {
            const auto chave = qMakePair(r.contrato, r.mes);
            const auto it = posicaoNoMes.constFind(chave);
            // Payers of 600.00 and 400.00 in the same contract and month become one row of
            // 1000.00. That row keeps the first payer's id, which is not used from here on; the
            // full list is in pagadoresDoContrato.
            if (it == posicaoNoMes.constEnd()) {
                posicaoNoMes.insert(chave, doContratoNoMes.size());
                doContratoNoMes.push_back(r);
            } else {
                doContratoNoMes[*it].valor += r.valor;
                doContratoNoMes[*it].base += r.base;
            }
        } else {
            Resumo &res = resumos[r.pagador];
            res.idPessoa = int(r.pagador);
            Bloco &b = blocoDe(res, r.contrato);
            // An empty description marks a block just created, so the property and its owners are
            // normally filled in once per contract and not again for each month.
            if (b.imovel.isEmpty()) {
                b.imovel = descricoes.value(r.imovel);
                b.endereco = enderecos.value(r.imovel);
                b.somaDasPartes = soma;
                QStringList nomes, documentos;
                for (const Dono &d : dosImovel) {
                    const Pessoa p = pessoa(d.id);
                    // The share relative to the sum: 60 in a sum of 120 counts as 50%.
                    const double parte = PartesDosDonos::efetiva(d.parte, soma);
                    // From 99.995 up, two decimals would print 100,00, so a sole owner appears by
                    // name alone.
                    nomes << (parte < 99.995 ? QStringLiteral("%1 (%2%)").arg(p.nome, QLocale().toString(parte, 'f', 2)) : p.nome);
                    documentos << p.documento;
                }
                b.contrapartes = nomes.join(QStringLiteral("; "));
                b.documentos = documentos.join(QStringLiteral("; "));
            }
            somarNoMes(b, r.mes, r.valor, 0);
        }
    }
    for (const Linha &r : doContratoNoMes) {
        // Um imóvel sem dono não entra no informe de ninguém. As partes dos donos somam o pago inteiro (o
        // centavo do arredondamento fica com um deles, pela regra dos repasses)
        const QList<Dono> dosImovel = donos.value(r.imovel);
        const double soma = somaDasPartes.value(r.imovel, 100);
        const QList<Dinheiro::Peso> partes = pesos(dosImovel);
        const QList<double> alugueis = Dinheiro::repartir(r.valor, partes);
        // The base is divided separately from the rent because they can differ: a first rent left
        // out of the base still counts in full as gross.
        const QList<double> bases = Dinheiro::repartir(r.base, partes);
        // With no owners the loop doesn't run, and the rent enters no summary.
        for (qsizetype k = 0; k < dosImovel.size(); ++k) {
            const Dono &d = dosImovel.at(k);
            Resumo &res = resumos[d.id];
            res.idPessoa = int(d.id);
            Bloco &b = blocoDe(res, r.contrato);
            b.imovel = descricoes.value(r.imovel);
            b.endereco = enderecos.value(r.imovel);
            b.somaDasPartes = soma;
            b.percentual = PartesDosDonos::efetiva(d.parte, soma);
            // Percentage times the owner's part of the base: 10% on 500.00 gives 50.00, rounded
            // inside somarNoMes.
            somarNoMes(b, r.mes, alugueis.at(k), r.taxaPct * bases.at(k) / 100.0);
        }
    }

    // A taxa de intermediação, no mês em que foi cobrada, repartida entre os donos como nos repasses
    if (proprietario) {
        // Holds just the contracts with rent paid in the year. An intermediation fee of a contract
        // outside it is skipped below, as there is no block to receive it.
        QHash<qint64, qint64> imovelDoContrato;
        for (const Linha &r : linhas)
            imovelDoContrato.insert(r.contrato, r.imovel);
        QHash<qint64, TaxasDoAno::Intermediacao> intermediacoes;
        // A failure here also discards the summaries already assembled: an informe without this
        // fee would show too high a net amount.
        if (QString razao; !TaxasDoAno::intermediacoes(ano, &intermediacoes, &razao))
            return falhou(razao);
        for (auto it = intermediacoes.cbegin(); it != intermediacoes.cend(); ++it) {
            const auto imovel = imovelDoContrato.constFind(it.key());
            if (imovel == imovelDoContrato.cend())
                continue;
            const QList<Dono> dosImovel = donos.value(*imovel);
            const QList<double> taxas = Dinheiro::repartir(it->valor, pesos(dosImovel));
            // The block already exists, since these same owners received the contract's rent
            // above, so its property and share are filled in. If no rent was paid in the month of
            // the fee, a row with gross 0 and a negative net appears.
            for (qsizetype k = 0; k < dosImovel.size(); ++k)
                somarNoMes(blocoDe(resumos[dosImovel.at(k).id], it.key()), it->mes, 0, taxas.at(k));
        }
    }

    QList<Resumo> lista;
    lista.reserve(int(resumos.size()));
    // Taken by reference: the summary is completed inside the map and then moved to the list, so
    // the map is not to be read after the loop.
    for (auto &[id, res] : resumos) {
        const Pessoa p = pessoa(id);
        res.nome = p.nome;
        res.cpfCnpj = p.documento;
        double bruto = 0, taxa = 0;
        for (Bloco &b : res.blocos) {
            // Months can arrive out of order: a second payer may have paid in January after the
            // first one's March, and intermediation months are appended last.
            std::sort(b.meses.begin(), b.meses.end(), [](const Mes &x, const Mes &y) { return x.mes < y.mes; });
            if (proprietario) {
                QStringList nomes, documentos;
                // Filled in here and not when the block was created, because the payers are
                // complete only after all the rows were read.
                for (qint64 pagador : pagadoresDoContrato.value(b.idContrato)) {
                    const Pessoa pg = pessoa(pagador);
                    nomes << pg.nome;
                    documentos << pg.documento;
                }
                b.contrapartes = nomes.join(QStringLiteral("; "));
                b.documentos = documentos.join(QStringLiteral("; "));
            }
            bruto += b.totalBruto();
            taxa += b.totalTaxa();
        }
        // Adds the already rounded totals of the blocks, so the year matches the sum of the
        // contract totals printed.
        res.totalBruto = Dinheiro::arredondar(bruto);
        res.totalTaxa = Dinheiro::arredondar(taxa);
        lista.append(std::move(res));
    }

    // Pelo nome, na ordem do português das listas (estável: os homônimos ficam como vieram)
    Agrupador::dasListas().ordenar(lista, [](const Resumo &r) { return QStringView(r.nome); });
    return lista;
}

// Writes the page from top to bottom: header, explanation, a table per contract and the year's
// total. Names, documents, addresses and descriptions pass through esc, so a & or < in the
// register doesn't break the markup. Owners get two more columns, fee and net, and the same
// condition must guard them in the header, the rows and the total.
QString InformeIr::html(const Resumo &resumo, int ano, bool proprietario)
{
    QString h;
    h += QStringLiteral("<style>body { font-size: 10pt; }h2 { font-size: 15pt; margin: 0; }h3 { font-size: 11.5pt; margin-top: 14px; "
                        "margin-bottom: 4px; border-bottom: 1px solid #999; }td, th { padding: 2px 6px; }th { background: #e8e8e8; "
                        "text-align: left; }.v { text-align: right; white-space: nowrap; }.total td { font-weight: bold; border-top: 1px solid #555; }"
                        ".cinza { color: #666; }</style>");
    h += QStringLiteral("<table width='100%'><tr>");
    const QString logo = ModelosDocumento::logotipo();
    if (!logo.isEmpty())
        h += QStringLiteral("<td width='90'><img src='") + logo + QStringLiteral("' height='60'></td>");
    h += QStringLiteral("<td><h2>%1 · ano-calendário %2</h2>")
             .arg(proprietario ? QStringLiteral("Informe de rendimentos de aluguéis") : QStringLiteral("Comprovante de aluguéis pagos"))
             .arg(ano);
    h += (proprietario ? QStringLiteral("Beneficiário(a): <b>") : QStringLiteral("Locatário(a): <b>")) + esc(resumo.nome) +
         QStringLiteral("</b>");
    if (!resumo.cpfCnpj.isEmpty())
        h += QStringLiteral(" · CPF/CNPJ ") + esc(resumo.cpfCnpj);
    {
        QSqlQuery q;
        // With no row or a failed query the source line is left out, and the document comes out
        // all the same.
        if (q.exec(QStringLiteral("SELECT nome, cpf_cnpj FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
            h += QStringLiteral("<br><span class='cinza'>Fonte: ") + esc(q.value(0).toString());
            // Pontuado também quando foi guardado só com os dígitos
            const QString doc = TextosDocumento::documentoFormatado(q.value(1).toString());
            if (!doc.isEmpty())
                h += QStringLiteral(" · CPF/CNPJ ") + esc(doc);
            h += QStringLiteral(" (administração do imóvel)</span>");
        }
    }
    h += QStringLiteral("</td></tr></table>");
    h += proprietario
             ? QStringLiteral("<p class='cinza'>Aluguéis recebidos no ano pela data do pagamento, com a multa e os juros de atraso. A taxa "
                              "de administração paga é despesa dedutível no Carnê-Leão. IPTU, condomínio e outras contas pagas pelo "
                              "inquilino não entram (são reembolso, não rendimento).</p>")
             : QStringLiteral("<p class='cinza'>Aluguéis pagos no ano pela data do pagamento, com a multa e os juros de atraso. IPTU, "
                              "condomínio e outras contas não entram.</p>");

    for (const Bloco &b : resumo.blocos) {
        h += QStringLiteral("<h3>") + esc(b.imovel) + QStringLiteral("</h3><p style='margin:0 0 4px 0'>");
        // O imóvel também pelo endereço, quando a descrição não o traz (a unidade de um prédio)
        if (!b.endereco.isEmpty() && !b.imovel.contains(b.endereco))
            h += QStringLiteral("Endereço: ") + esc(b.endereco) + QStringLiteral("<br>");
        h += (proprietario ? QStringLiteral("Locatário(a): ") : QStringLiteral("Locador(a): ")) + esc(b.contrapartes);
        // People without a document still leave their separators: two of them give "; ". Removing
        // the semicolons from a copy shows whether there is something to print.
        if (!QString(b.documentos).remove(QLatin1Char(';')).trimmed().isEmpty())
            h += QStringLiteral(" · CPF/CNPJ: ") + esc(b.documentos);
        // The same limit as in the tenant's list: a share that would print as 100,00% is not
        // mentioned.
        if (proprietario && b.percentual < 99.995)
            h += QStringLiteral(" · a sua parte no imóvel: ") + QLocale().toString(b.percentual, 'f', 2) + QStringLiteral("%");
        h += QStringLiteral("</p>");
        if (proprietario && !avisoDasPartes(b).isEmpty())
            h += QStringLiteral("<p style='margin:0 0 4px 0; color:#b08900'>⚠ ") + esc(avisoDasPartes(b)) + QStringLiteral("</p>");
        h += QStringLiteral("<table width='100%'><tr><th>Mês do pagamento</th><th class='v'>Aluguel</th>");
        if (proprietario)
            h += QStringLiteral("<th class='v'>Taxa de administração</th><th class='v'>Líquido</th>");
        h += QStringLiteral("</tr>");
        for (const Mes &m : b.meses) {
            h += QStringLiteral("<tr><td>") + nomeDoMes(m.mes) + QStringLiteral("</td><td class='v'>") + dinheiro(m.bruto) +
                 QStringLiteral("</td>");
            // The net comes from the rounded amounts shown in the row, so it can be checked by
            // hand: 1000.00 less 100.00 gives 900.00.
            if (proprietario)
                h += QStringLiteral("<td class='v'>") + dinheiro(m.taxa) + QStringLiteral("</td><td class='v'>") +
                     dinheiro(Dinheiro::arredondar(m.bruto - m.taxa)) + QStringLiteral("</td>");
            h += QStringLiteral("</tr>");
        }
        h += QStringLiteral("<tr class='total'><td>Total</td><td class='v'>") + dinheiro(b.totalBruto()) + QStringLiteral("</td>");
        if (proprietario)
            h += QStringLiteral("<td class='v'>") + dinheiro(b.totalTaxa()) + QStringLiteral("</td><td class='v'>") +
                 dinheiro(Dinheiro::arredondar(b.totalBruto() - b.totalTaxa())) + QStringLiteral("</td>");
        h += QStringLiteral("</tr></table>");
    }

    // With a single contract this would repeat the total of its table.
    if (resumo.blocos.size() > 1) {
        h += QStringLiteral("<h3>Total do ano</h3><table width='100%'><tr class='total'><td>") +
             (proprietario ? QStringLiteral("Aluguéis recebidos") : QStringLiteral("Aluguéis pagos")) +
             QStringLiteral("</td><td class='v'>") + dinheiro(resumo.totalBruto) + QStringLiteral("</td></tr>");
        if (proprietario)
            h += QStringLiteral("<tr><td>Taxa de administração</td><td class='v'>") + dinheiro(resumo.totalTaxa) +
                 QStringLiteral("</td></tr><tr class='total'><td>Líquido</td><td class='v'>") +
                 dinheiro(Dinheiro::arredondar(resumo.totalBruto - resumo.totalTaxa)) + QStringLiteral("</td></tr>");
        h += QStringLiteral("</table>");
    }

    // The date comes from hoje(), so a replaced source also fixes the text of the document.
    h += QStringLiteral("<p class='cinza' style='margin-top:18px'>Emitido em ") + hoje().toString(QStringLiteral("dd/MM/yyyy")) +
         QStringLiteral(" pelo tarvelo, a partir dos recebimentos lançados. Confira com o seu contador.</p>");
    return h;
}

// With 60 and 50 the sum is 110, and the text says so with two decimals in the default locale's
// format. html shows it in the owner's block as a warning; the amounts don't change because of it.
QString InformeIr::avisoDasPartes(const Bloco &b)
{
    if (PartesDosDonos::somam100(b.somaDasPartes))
        return QString();
    return QStringLiteral("As partes dos proprietários não somam 100% (somam %1%): a parte de cada um foi contada sobre a "
                          "soma. Confira no imóvel.")
        .arg(QLocale().toString(b.somaDasPartes, 'f', 2));
}

// Runs in order: permission, PDF, stored copy, opening. The first two stop the process when they
// fail; the last two are both tried, and the message at the end depends on which of them worked.
void InformeIr::emitir(QWidget *pai, const Resumo &resumo, int ano, bool proprietario)
{
    const QString titulo = QStringLiteral("Informe para o IR");
    // O informe relata o que foi recebido: quem vê os informes o emite (o botão não some para quem só
    // vê), e a cópia guardada em Documentos vai com ele
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("informe_ir"), 1, &recusa)) {
        TextoPuro::avisar(pai, titulo, recusa);
        return;
    }
    const QByteArray pdf = ModelosDocumento::gerarPdf(html(resumo, ano, proprietario));
    // Empty bytes mean the generation failed; leaving here avoids storing and opening an empty
    // document.
    if (pdf.isEmpty()) {
        TextoPuro::avisar(pai, titulo, QStringLiteral("Não foi possível gerar o PDF."));
        return;
    }
    // The person's name becomes part of the file name and may contain characters a file name
    // doesn't accept, so the whole text goes through nomeSeguro.
    const QString nome = ModelosDocumento::nomeSeguro(
        QStringLiteral("%1 %2 - %3.pdf")
            .arg(proprietario ? QStringLiteral("Informe de aluguéis") : QStringLiteral("Aluguéis pagos"))
            .arg(ano)
            .arg(resumo.nome));

    // A gravação é conferida: o PDF que não ficou em Documentos é dito, e ainda assim abre
    QString erroGravar;
    const bool guardado = DocumentosEmitidos::gravar(QStringLiteral("informe_ir"), resumo.idPessoa, nome, pdf, &erroGravar) > 0;
    QString erroAbrir;
    // Receives the bytes, not the stored copy, so it can work even when the storing failed.
    const bool abriu = ModelosDocumento::abrirPdf(nome, pdf, &erroAbrir);
    if (guardado && abriu)
        return;
    // Reached when at least one step failed. The message passes both texts in one arg call, which
    // replaces them in a single pass, so a %1 or %2 inside a database error is not taken for a
    // marker.
    if (!guardado)
        TextoPuro::avisar(pai, titulo,
                             QStringLiteral("O PDF não foi guardado em Documentos:\n%1%2")
                                 .arg(erroGravar,
                                      abriu ? QStringLiteral("\n\nEle foi aberto: salve uma cópia por lá.")
                                            : QStringLiteral("\n\nE também não abriu:\n") + erroAbrir));
    else
        TextoPuro::avisar(pai, titulo, QStringLiteral("O PDF foi guardado em Documentos, mas não abriu:\n") + erroAbrir);
}
