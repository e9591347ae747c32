/*
 * Fills the database of the default Qt connection, which must already be open, through the write
 * calls of the models. A caller picks a Tamanho and hands it to Gerador; gerar writes people,
 * groups and properties, draws the contract plan in memory, then walks the book one month at a
 * time and returns a Resultado. The steps are tied by position: later ones find owners, tenants,
 * guarantors and suppliers by their index in the list of saved people. One seeded random sequence
 * feeds the draws of all steps, so the order of the calls is part of the data.
 */
#pragma once
// Uma imobiliária de mentira, sempre a mesma (semente fixa), em três tamanhos, gravada pelas operações dos
// próprios modelos: cada linha é uma que o programa poderia ter feito. As pessoas com CPF e CNPJ de dígitos
// certos, os imóveis com os donos somando 100%, os contratos com inquilinos, fiadores, garantias, encargos,
// reajustes e encerramentos, e anos de livro mês a mês: a geração do mês, os recebimentos, os repasses, as
// contas a pagar e os documentos emitidos. As datas contam a partir de um "hoje" dado.
#include "banco/DbLocal.h"
#include "banco/Transacao.h"
#include "condominio/Condominio.h"
#include "contratos/Contratos.h"
#include "contratos/Reajustes.h"
#include "contratos/Rescisao.h"
#include "documentos/DocumentosEmitidos.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "pessoas/Pessoas.h"

#include "comum/digitos/OndrelDigitos.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace Agencia {

// Quantities for one run. tamanho derives them from the number of contracts; a Tamanho filled by
// hand must keep the same relations: at least as many donos as imoveis, and more than 140 people
// beyond the donos.
struct Tamanho
{
    QString nome;
    int contratos = 0; // ativos no fim
    int pessoas = 0;
    int imoveis = 0;
    int grupos = 0;
    int donos = 0;
    // Not touched by tamanho, so the three sizes get ten years; it sets both the first month of
    // the book and the span in which contracts may start.
    int anos = 10;
};

// pequena (200 contratos), media (2.000) e grande (5.000 contratos, 20 mil pessoas, 10 mil imóveis em 400
// grupos, 12 mil proprietários); vazio quando o nome não é nenhum dos três
inline Tamanho tamanho(const QString &nome)
{
    Tamanho t;
    t.nome = nome;
    if (nome == QLatin1String("pequena"))
        t.contratos = 200;
    else if (nome == QLatin1String("media"))
        t.contratos = 2000;
    else if (nome == QLatin1String("grande"))
        t.contratos = 5000;
    else
        return {};
    // As proporções da grande: 4 pessoas, 2 imóveis e 2,4 donos por contrato, 25 imóveis por grupo
    t.pessoas = t.contratos * 4;
    // With 200 contracts: 800 people, 400 properties, 16 groups and 480 owners.
    t.imoveis = t.contratos * 2;
    t.grupos = std::max(4, t.imoveis / 25);
    // Multiplies before dividing because the arithmetic is in integers: 200 * 12 / 5 gives 480,
    // while 12 / 5 taken first would be 2 and give 400.
    t.donos = t.contratos * 12 / 5;
    return t;
}

// What gerar returns. The counters go up right after each successful write, before the surrounding
// transaction is confirmed, so when ok is false they may include rows of a transaction that was
// never confirmed.
struct Resultado
{
    bool ok = false;
    QString erro;
    qint64 pessoas = 0, grupos = 0, imoveis = 0, contratos = 0, encerrados = 0, reajustes = 0, lancamentos = 0,
           recebidos = 0, repasses = 0, contas = 0, documentos = 0, despesas = 0;
};

// Os dígitos do CPF de 9 algarismos: os dois que fazem OndrelDigitos::cpfConfere aceitar
inline QString cpfComDigitos(qint64 base)
{
    // The modulo and the zero padding keep exactly nine digits for a base from zero up: 123
    // becomes 000000123. Bases that differ by a multiple of 1000000000 would give the same number.
    const QString nove = QStringLiteral("%1").arg(base % 1000000000, 9, 10, QLatin1Char('0'));
    // Tries the pairs 00 to 99 and lets the program's own check choose, so the check digit rule is
    // not written a second time here.
    for (int dv = 0; dv < 100; ++dv) {
        const QString onze = nove + QStringLiteral("%1").arg(dv, 2, 10, QLatin1Char('0'));
        if (OndrelDigitos::cpfConfere(onze))
            return onze.left(3) + QLatin1Char('.') + onze.mid(3, 3) + QLatin1Char('.') + onze.mid(6, 3) + QLatin1Char('-')
                   + onze.right(2);
    }
    // Reached only if the check refuses all hundred pairs; the caller then gets an empty text.
    return QString();
}

// Same search as for the CPF, over eight digits plus the fixed branch 0001. People start at
// 10000000 and condominiums at 50000000, so in the three sizes the two series do not meet.
inline QString cnpjComDigitos(qint64 base)
{
    const QString doze = QStringLiteral("%1").arg(base % 100000000, 8, 10, QLatin1Char('0')) + QStringLiteral("0001");
    for (int dv = 0; dv < 100; ++dv) {
        const QString quatorze = doze + QStringLiteral("%1").arg(dv, 2, 10, QLatin1Char('0'));
        if (OndrelDigitos::cnpjConfere(quatorze))
            return quatorze.left(2) + QLatin1Char('.') + quatorze.mid(2, 3) + QLatin1Char('.') + quatorze.mid(5, 3)
                   + QLatin1Char('/') + quatorze.mid(8, 4) + QLatin1Char('-') + quatorze.right(2);
    }
    return QString();
}

// Holds the state of a single generation. The lists are only appended to and never cleared, so
// each object serves one call of gerar. Adding, removing or moving a draw shifts all the draws
// after it and changes the rest of the data.
class Gerador
{
public:
    Gerador(const Tamanho &t, const QDate &hoje)
        : m_t(t), m_hoje(hoje), m_sorte(20260615u)
    {
    }

    // Tudo, na ordem: pessoas, grupos, imóveis, o plano dos contratos e os meses do livro
    Resultado gerar(const std::function<void(const QString &)> &progresso = {})
    {
        // Kept in a member so that the steps can report through avisar without passing the
        // function along.
        m_progresso = progresso;
        // The order is required: properties need the ids of the owners and of the groups. The
        // first step that returns false stops the chain, with its message already in m_r.erro.
        if (!pessoas() || !grupos() || !imoveis())
            return falhou();
        planejarContratos();
        // Each PDF is rendered once and the same bytes are stored for all contracts, so the run
        // does not pay for rendering one per document.
        m_pdfContrato = ModelosDocumento::gerarPdf(QStringLiteral("<h2>Contrato de locação</h2><p>Locador e locatário "
                                                                  "acertam a locação do imóvel pelo prazo e valor do contrato.</p>"));
        m_pdfRecibo = ModelosDocumento::gerarPdf(QStringLiteral("<h2>Recibo</h2><p>Recebemos o valor do aluguel do mês.</p>"));
        // Day 1 keeps addMonths from ever shortening a date. With today at 2026-06-15 and ten
        // years, the loop goes from 2016-06-01 to 2026-06-01, both included: 121 months.
        const QDate primeiro(m_hoje.year() - m_t.anos, m_hoje.month(), 1);
        for (QDate mes = primeiro; mes <= m_hoje; mes = mes.addMonths(1))
            if (!umMes(mes))
                return falhou();
        m_r.ok = true;
        return m_r;
    }

private:
    // Both ends are included, and de must not be greater than ate.
    int sorteio(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(m_sorte); }
    // Draws 1 to 100: chance(5) is true for 1 to 5, chance(0) never and chance(100) always. It
    // uses up one draw whatever the answer.
    bool chance(int porCento) { return sorteio(1, 100) <= porCento; }
    // Returns the counters reached so far; the error text was already stored by recusar.
    Resultado falhou()
    {
        m_r.ok = false;
        return m_r;
    }
    // Always returns false, so a step can store its message and leave in one expression, also on
    // the right side of "confirmar() ||".
    bool recusar(const QString &oque, const QString &erro)
    {
        m_r.erro = oque + QStringLiteral(": ") + erro;
        return false;
    }
    void avisar(const QString &texto)
    {
        // The progress function is optional, and calling an empty std::function would throw.
        if (m_progresso)
            m_progresso(texto);
    }

    // --- Pessoas: os primeiros `donos` são proprietários, um em vinte pessoa jurídica; depois inquilinos e
    // fiadores; as últimas 40, fornecedores com PIX (as contas a pagar) ---
    bool pessoas()
    {
        static const QStringList nomes = {
            QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Célia"), QStringLiteral("Diego"),
            QStringLiteral("Élida"), QStringLiteral("Fábio"), QStringLiteral("Gisele"), QStringLiteral("Heitor"),
            QStringLiteral("Íris"), QStringLiteral("João"), QStringLiteral("Kátia"), QStringLiteral("Luís"),
            QStringLiteral("Mônica"), QStringLiteral("Nélson"), QStringLiteral("Otávio"), QStringLiteral("Patrícia")};
        static const QStringList sobrenomes = {
            QStringLiteral("Silva"), QStringLiteral("Souza"), QStringLiteral("Ávila"), QStringLiteral("Costa"),
            QStringLiteral("Pereira"), QStringLiteral("Lima"), QStringLiteral("Araújo"), QStringLiteral("Gonçalves"),
            QStringLiteral("Rocha"), QStringLiteral("Mendes"), QStringLiteral("Conceição"), QStringLiteral("Zanetti")};
        static const QStringList cidades = {QStringLiteral("Joaçaba"), QStringLiteral("Herval d'Oeste"),
                                            QStringLiteral("Luzerna"), QStringLiteral("Capinzal"), QStringLiteral("Chapecó")};
        avisar(QStringLiteral("pessoas"));
        // One transaction for the whole loop, instead of one for each person.
        Transacao tr;
        for (int i = 1; i <= m_t.pessoas; ++i) {
            Pessoas::Ficha f;
            // i counts from 1, so in 20,000 people the suppliers are 19,961 to 20,000.
            const bool fornecedor = i > m_t.pessoas - 40;
            // Suppliers are always companies; among the owners, i = 20, 40, 60 and so on. In the
            // large size that is 600 owners and 40 suppliers.
            const bool juridica = fornecedor || (i <= m_t.donos && i % 20 == 0);
            const QString nome = nomes.at(sorteio(0, int(nomes.size()) - 1)) + QLatin1Char(' ')
                                 + sobrenomes.at(sorteio(0, int(sobrenomes.size()) - 1)) + QLatin1Char(' ')
                                 + sobrenomes.at(sorteio(0, int(sobrenomes.size()) - 1));
            if (juridica) {
                f.dados.tipoPessoa = QStringLiteral("PJ");
                f.dados.nome = fornecedor ? QStringLiteral("Serviços %1 Ltda").arg(nome) : nome + QStringLiteral(" Participações Ltda");
                // The base depends only on i and grows by 37, so no two companies share a CNPJ and
                // no random draw is spent on it.
                f.dados.cpfCnpj = cnpjComDigitos(10000000 + qint64(i) * 37);
            } else {
                f.dados.nome = nome;
                // The same idea with a step of 7919: for person 20,000 the base is 258,380,000,
                // still under the nine digit limit, so the CPFs do not repeat.
                f.dados.cpfCnpj = cpfComDigitos(100000000 + qint64(i) * 7919);
                // Days stop at 28 so that any month drawn, February too, makes a valid date.
                f.dados.nascimento = QDate(1950 + sorteio(0, 50), sorteio(1, 12), sorteio(1, 28)).toString(Qt::ISODate);
            }
            f.dados.cidade = cidades.at(sorteio(0, int(cidades.size()) - 1));
            f.dados.uf = QStringLiteral("SC");
            f.dados.endereco = QStringLiteral("Rua %1").arg(sobrenomes.at(sorteio(0, int(sobrenomes.size()) - 1)));
            f.dados.nr = QString::number(sorteio(1, 2000));
            f.dados.bairro = QStringLiteral("Centro");
            f.dados.celular = QStringLiteral("(49) 9%1-%2").arg(sorteio(8000, 9999)).arg(sorteio(1000, 9999));
            f.dados.email = QStringLiteral("pessoa%1@exemplo.com.br").arg(i);
            if (fornecedor) {
                f.pagamento.fornecedor = true;
                f.pagamento.servico = i % 2 ? QStringLiteral("Manutenção") : QStringLiteral("Limpeza");
                f.pagamento.pixTipo = QStringLiteral("email");
                // The PIX key repeats the e-mail to agree with the pixTipo set just above; the i
                // in the address makes it distinct for each supplier.
                f.pagamento.pixChave = f.dados.email;
            }
            Pessoas::Gravacao g;
            QString erro;
            if (!Pessoas::gravar(0, f, &g, &erro))
                return recusar(QStringLiteral("pessoa %1").arg(i), erro);
            // Person i lands at index i - 1. Later steps choose people by this index, so saving
            // them in another order, or skipping one, would mix up owners, tenants and suppliers.
            m_idPessoa.push_back(g.id);
            ++m_r.pessoas;
        }
        // recusar runs only when the confirmation fails; on success the whole expression is true.
        return tr.confirmar() || recusar(QStringLiteral("pessoas"), tr.erro());
    }

    // --- Grupos: metade prédios, um em cinco condomínio (cota fixa ou rateio das despesas), o resto
    // loteamentos; assim o livro de dez anos da grande fica perto das 600 mil cobranças ---
    bool grupos()
    {
        avisar(QStringLiteral("grupos"));
        Transacao tr;
        for (int i = 0; i < m_t.grupos; ++i) {
            Imoveis::Grupo g;
            // In each ten groups, 0 to 4 are buildings, 5 and 6 condominiums, 7 to 9 land
            // developments. For 400 groups: 200, 80 and 120.
            const int tipo = i % 10;
            g.tipo = tipo < 5 ? QStringLiteral("predio") : tipo < 7 ? QStringLiteral("condominio") : QStringLiteral("loteamento");
            g.nome = (g.tipo == QLatin1String("predio")        ? QStringLiteral("Edifício %1")
                      : g.tipo == QLatin1String("condominio") ? QStringLiteral("Residencial %1")
                                                              : QStringLiteral("Loteamento %1"))
                         .arg(i + 1);
            g.endereco = QStringLiteral("Avenida %1").arg(i % 40 + 1);
            g.nr = QString::number(100 + i);
            g.bairro = QStringLiteral("Centro");
            g.cidade = QStringLiteral("Joaçaba");
            g.uf = QStringLiteral("SC");
            g.diaVencimento = 10;
            if (g.tipo == QLatin1String("condominio")) {
                g.cnpj = cnpjComDigitos(50000000 + qint64(i) * 13);
                // Numbers the condominiums without gaps, so the rules below can alternate by k:
                // groups 5, 6, 15 and 16 get k = 0, 1, 2 and 3.
                const int k = i / 10 * 2 + tipo - 5; // o k-ésimo condomínio
                // One condominium in four shares out its expenses. As k % 4 == 3 is always odd,
                // those also get the division by "fracao" on the next line.
                g.cobranca.modo = k % 4 == 3 ? QStringLiteral("rateio") : QStringLiteral("fixa");
                g.cobranca.divisao = k % 2 ? QStringLiteral("fracao") : QStringLiteral("igual");
                g.cobranca.fundo_reserva_pct = k % 3 == 0 ? 10 : 0;
                // Goes from 250 to 535 in steps of 15 and starts over after twenty condominiums.
                g.cobranca.cota_padrao = 250 + (k % 20) * 15;
            }
            if (g.tipo == QLatin1String("loteamento"))
                g.matricula = QStringLiteral("Matrícula %1").arg(9000 + i);
            // Goes in as zero and comes back with the id of the new group, which salvarConfig and
            // m_grupos need; the charging rule can therefore only be saved after the group.
            int id = 0;
            QString erro;
            if (!Imoveis::gravarGrupo(&id, g, &erro))
                return recusar(QStringLiteral("grupo %1").arg(i + 1), erro);
            if (g.tipo == QLatin1String("condominio") && !Condominio::salvarConfig(id, g.cobranca, &erro))
                return recusar(QStringLiteral("regra do condomínio %1").arg(i + 1), erro);
            m_grupos.push_back({id, g.tipo});
            ++m_r.grupos;
        }
        return tr.confirmar() || recusar(QStringLiteral("grupos"), tr.erro());
    }

    // --- Imóveis: todos num grupo; um dono cada, os últimos donos como segundo (60/40) ou terceiro (34/33/33) ---
    bool imoveis()
    {
        avisar(QStringLiteral("imóveis"));
        Transacao tr;
        // In the large size, 12,000 - 10,000 = 2,000 owners are left to share a property with a
        // first owner.
        const int segundos = m_t.donos - m_t.imoveis; // donos além de um por imóvel
        // Counted before the main loop because the ideal fraction of the very first unit already
        // needs the final number of units in its group.
        std::map<int, int> porGrupo;
        for (int i = 0; i < m_t.imoveis; ++i)
            ++porGrupo[i % m_t.grupos];
        // Owners below this index are the first owner of one property each; those from here up to
        // donos are handed out once each.
        int proximoDono = m_t.imoveis; // índice em m_idPessoa do próximo segundo dono
        for (int i = 0; i < m_t.imoveis; ++i) {
            const auto &[idGrupo, tipoGrupo] = m_grupos[size_t(i % m_t.grupos)];
            Imoveis::Unidade u;
            u.idGrupo = idGrupo;
            // When the number of groups is a multiple of ten, as with 160 and 400, i % 10 follows
            // the group's index, so "sala" fills whole buildings instead of being scattered.
            u.tipo = tipoGrupo == QLatin1String("predio")       ? (i % 10 == 0 ? QStringLiteral("sala") : QStringLiteral("apartamento"))
                     : tipoGrupo == QLatin1String("condominio") ? QStringLiteral("casa_condominio")
                                                                : QStringLiteral("terreno");
            // Properties are dealt to the groups in turn, so i / grupos is the unit's place inside
            // its group: with 400 groups, i = 0 is Apto 101 and i = 400 is Apto 102 of the same
            // building.
            u.identificacao = tipoGrupo == QLatin1String("loteamento") ? QStringLiteral("Lote %1").arg(i / m_t.grupos + 1)
                              : tipoGrupo == QLatin1String("condominio") ? QStringLiteral("Casa %1").arg(i / m_t.grupos + 1)
                                                                        : QStringLiteral("Apto %1").arg(101 + i / m_t.grupos);
            u.area = 40 + sorteio(0, 160);
            u.quartos = sorteio(1, 4);
            u.banheiros = sorteio(1, 3);
            u.vagas = sorteio(0, 2);
            u.matricula = QStringLiteral("%1").arg(20000 + i);
            u.inscricaoIptu = QStringLiteral("01.%1").arg(300000 + i);
            // Rounded to four decimals: 25 units give 0.04 each, which add up to 1.
            if (tipoGrupo == QLatin1String("condominio"))
                u.fracaoIdeal = std::round(10000.0 / porGrupo[i % m_t.grupos]) / 10000.0;
            const int dono = m_idPessoa[size_t(i)];
            // In the large size this takes the even i below 1,000: 500 properties that use 1,000
            // extra owners. The test on proximoDono + 1 makes sure two are still left.
            if (i < segundos / 2 && proximoDono + 1 < m_t.donos && i % 2 == 0) {
                u.proprietarios = {{dono, 34}, {m_idPessoa[size_t(proximoDono)], 33}, {m_idPessoa[size_t(proximoDono + 1)], 33}};
                proximoDono += 2;
            } else if (proximoDono < m_t.donos && i % 4 == 1) {
                u.proprietarios = {{dono, 60}, {m_idPessoa[size_t(proximoDono)], 40}};
                ++proximoDono;
            } else {
                u.proprietarios = {{dono, 100}};
            }
            // As with the groups, zero goes in and the new id comes back.
            int id = 0;
            QString erro;
            if (!Imoveis::gravarImovel(&id, u, &erro))
                return recusar(QStringLiteral("imóvel %1").arg(i + 1), erro);
            // Kept in the order of i, because the contract plan refers to properties by this
            // index.
            m_imoveis.push_back({id, idGrupo});
            ++m_r.imoveis;
        }
        return tr.confirmar() || recusar(QStringLiteral("imóveis"), tr.erro());
    }

    // --- O plano dos contratos: cada um dos `contratos` primeiros imóveis tem um contrato ativo; três em dez
    // tiveram antes outro contrato, encerrado no mês anterior ao do atual. Inquilinos e fiadores vêm das
    // pessoas depois dos donos, sem repetir dentro do contrato ---
    struct Plano
    {
        // Position in m_imoveis, not the database id.
        int indiceImovel = 0;
        // Only the month and year count here; the day is drawn when the contract is opened.
        QDate inicio;
        QDate encerrar; // inválida = fica ativo
        // Zero until the contract is opened. It stays filled after the contract ends, which is
        // what keeps umMes from opening it again.
        int id = 0;
    };

    // Only draws dates and fills m_plano; nothing is written until umMes reaches each month.
    void planejarContratos()
    {
        const QDate primeiro(m_hoje.year() - m_t.anos, m_hoje.month(), 1);
        const int meses = m_t.anos * 12;
        for (int i = 0; i < m_t.contratos; ++i) {
            // Over ten years the start falls 40 to 119 months after the first month. The last one
            // is before the current month, so all planned contracts are open when the book ends.
            const QDate inicio = primeiro.addMonths(sorteio(meses / 3, meses - 1));
            if (i % 10 < 3) {
                // O anterior começou pelo menos um ano antes do atual (quando há esse tempo no livro)
                const qint64 dias = primeiro.daysTo(inicio);
                // Months available for the earlier start. If the current contract starts 60 months
                // in, that is 1,826 days: 1826 / 31 - 12 = 46, so the earlier one starts by month
                // 46 and ends in month 59. Dividing by 31 rounds the months down, never up.
                const int folga = dias > 400 ? int(dias / 31) - 12 : 0;
                const QDate antes = primeiro.addMonths(sorteio(0, std::max(0, folga)));
                Plano p{i, antes, inicio.addMonths(-1), 0};
                // In a short book the earlier contract could end in the month it starts, or
                // before; such a plan is dropped and the property keeps only its current contract.
                if (p.encerrar > p.inicio)
                    m_plano.push_back(p);
            }
            // The invalid QDate marks a contract with no planned end.
            m_plano.push_back({i, inicio, QDate(), 0});
        }
    }

    // Turns a planned entry into a saved contract with its document, and fills p.id. It runs
    // inside the month's transaction opened by umMes.
    bool abrirContrato(Plano &p)
    {
        Contratos::Contrato c;
        c.idImovel = m_imoveis[size_t(p.indiceImovel)].first;
        // Uses the same i % 10 rule as the property, so a "sala" gets a commercial contract.
        c.finalidade = p.indiceImovel % 10 == 0 ? QStringLiteral("comercial") : QStringLiteral("residencial");
        // The drawn day replaces that of the plan; up to 28 it exists in every month.
        c.inicio = QDate(p.inicio.year(), p.inicio.month(), sorteio(1, 28));
        c.prazoMeses = chance(70) ? 30 : 12;
        c.valorAluguel = 800 + sorteio(0, 60) * 50;
        c.diaVencimento = sorteio(1, 28);
        static const QStringList indices = {QStringLiteral("IGP-M"), QStringLiteral("IPCA"), QStringLiteral("INPC")};
        c.indiceReajuste = indices.at(sorteio(0, 2));
        c.taxaAdmPct = 8 + sorteio(0, 4);
        // Goes round the people between the owners and the last 140. The large size has 7,860 of
        // them, enough for no repetition; the small one has 180, so the 181st contract returns to
        // the first tenant. The divisor must stay above zero.
        const int quemAluga = m_t.donos + (m_proximoInquilino++ % (m_t.pessoas - m_t.donos - 140));
        c.locatarios = {m_idPessoa[size_t(quemAluga)]};
        switch (sorteio(0, 3)) {
        case 0:
            c.garantiaTipo = QStringLiteral("fiador");
            // The hundred people just before the 40 suppliers, a range the tenants never reach, so
            // a tenant cannot be the guarantor of the same contract.
            c.fiadores = {m_idPessoa[size_t(m_t.pessoas - 140 + sorteio(0, 99))]};
            break;
        case 1:
            c.garantiaTipo = QStringLiteral("caucao");
            c.garantiaValor = c.valorAluguel * 3;
            c.garantiaDescricao = QStringLiteral("Três aluguéis depositados");
            break;
        case 2:
            c.garantiaTipo = QStringLiteral("seguro");
            c.garantiaDescricao = QStringLiteral("Seguro fiança");
            c.garantiaVence = c.inicio.addMonths(c.prazoMeses);
            break;
        // The value 3 leaves the contract without a guarantee.
        default:
            break;
        }
        if (chance(20)) {
            c.intermediacaoValor = c.valorAluguel;
            // Indexes pessoas - 100 to pessoas - 41: inside the guarantors' range and short of the
            // suppliers.
            c.idCorretor = m_idPessoa[size_t(m_t.pessoas - 100 + sorteio(0, 59))];
            c.corretorPct = 30;
        }
        QList<Lancamentos::Encargo> encargos;
        if (chance(15)) {
            Lancamentos::Encargo e;
            e.tipo = QStringLiteral("seguro");
            e.descricao = QStringLiteral("Seguro incêndio");
            e.valor = 35 + sorteio(0, 30);
            e.repassar = false;
            encargos << e;
        }
        QString erro;
        // Must come before the lines below: the id read from c is the key for the active list and
        // for the document.
        if (!Contratos::salvar(&c, encargos, &erro))
            return recusar(QStringLiteral("contrato do imóvel %1").arg(c.idImovel), erro);
        p.id = c.id;
        // Stores the real start, with the drawn day; reajustes takes the anniversary from it.
        m_ativos[p.id] = c.inicio;
        ++m_r.contratos;
        // O contrato assinado fica em Documentos
        if (DocumentosEmitidos::gravar(QStringLiteral("contrato"), p.id, QStringLiteral("Contrato %1.pdf").arg(p.id), m_pdfContrato,
                                       &erro) == 0)
            return recusar(QStringLiteral("documento do contrato %1").arg(p.id), erro);
        ++m_r.documentos;
        return true;
    }

    // --- As despesas do condomínio no mês (a base do rateio do mês seguinte); gravadas direto na tabela ---
    // As despesas do mês de cada condomínio, gravadas pelo modelo do condomínio
    bool despesasDoCondominio(const QString &competencia, const QDate &mes)
    {
        // Runs once a month for each condominium; the three shared expenses are always written,
        // the building work only now and then.
        for (const auto &[idGrupo, tipo] : m_grupos) {
            if (tipo != QLatin1String("condominio"))
                continue;
            const struct { const char *categoria, *descricao; int base; bool rateavel; } itens[] = {
                {"agua", "Água e esgoto", 1800, true}, {"energia", "Energia das áreas comuns", 900, true},
                {"limpeza", "Limpeza", 2500, true}, {"obra", "Reforma da fachada", 6000, false}};
            for (const auto &it : itens) {
                // The draw happens only for the expense that is not shared, because && stops at
                // the first false; on average it appears in one month out of twenty.
                if (!it.rateavel && !chance(5))
                    continue;
                const QDate vence(mes.year(), mes.month(), 10);
                Condominio::Despesa d;
                d.id_grupo = int(idGrupo);
                d.competencia = competencia;
                d.categoria = QString::fromLatin1(it.categoria);
                // Descriptions have accents and are read as UTF-8; read as Latin-1, each accented
                // letter would turn into two wrong characters. The categories are plain ASCII, so
                // fromLatin1 is enough there.
                d.descricao = QString::fromUtf8(it.descricao);
                d.fornecedor = QStringLiteral("Fornecedor %1").arg(idGrupo);
                d.valor = it.base + sorteio(0, 400);
                d.vencimento = vence.toString(Qt::ISODate);
                d.pago_em = vence.toString(Qt::ISODate);
                d.forma_pagamento = QStringLiteral("pix");
                d.rateavel = it.rateavel;
                QString erro;
                if (!Condominio::salvarDespesa(d, &erro))
                    return recusar(QStringLiteral("despesa do condomínio %1").arg(idGrupo), erro);
                ++m_r.despesas;
            }
        }
        return true;
    }

    // --- Os reajustes de aniversário (um ano depois do início e a cada ano) ---
    bool reajustes(const QDate &mes)
    {
        // The map is walked in order of contract id, which fixes which contract gets which draw.
        for (const auto &[id, inicio] : m_ativos) {
            // Skips other months and also contracts opened in this very year: a start in March
            // 2020 is first adjusted in March 2021.
            if (inicio.month() != mes.month() || inicio.year() >= mes.year())
                continue;
            // From 2.5 to 7.5 percent in steps of 0.1; the 10.0 keeps the division from being an
            // integer one.
            const double pct = 2.5 + sorteio(0, 50) / 10.0;
            QString erro;
            if (!Reajustes::aplicar(id, QStringLiteral("IGP-M"), pct, QStringLiteral("12 meses até %1").arg(mes.addMonths(-1).toString(QStringLiteral("MM/yyyy"))),
                                    QDate(mes.year(), mes.month(), 1), &erro))
                return recusar(QStringLiteral("reajuste do contrato %1").arg(id), erro);
            ++m_r.reajustes;
        }
        return true;
    }

    // --- As contas da imobiliária no mês: aluguel do escritório, energia, imposto e um conserto de fornecedor;
    // pagas no vencimento, as do mês de hoje ainda em aberto ---
    bool contas(const QDate &mes)
    {
        const struct { const char *descricao, *categoria; int valor, dia; } lista[] = {
            {"Aluguel do escritório", "escritorio", 3500, 5}, {"Energia do escritório", "escritorio", 420, 12},
            {"ISS do mês", "imposto", 1800, 20}, {"Conserto hidráulico", "fornecedor", 380, 15}};
        for (const auto &c : lista) {
            ContasPagar::Conta conta;
            conta.descricao = QString::fromUtf8(c.descricao);
            conta.categoria = QString::fromLatin1(c.categoria);
            conta.vencimento = QDate(mes.year(), mes.month(), c.dia);
            conta.valor = c.valor + sorteio(0, 100);
            // One of the last 40 people, the ones saved as suppliers.
            conta.id_pessoa = m_idPessoa[size_t(m_t.pessoas - 40 + sorteio(0, 39))];
            QString erro;
            const int id = ContasPagar::salvar(conta, &erro);
            if (id <= 0)
                return recusar(QStringLiteral("conta %1").arg(conta.descricao), erro);
            ++m_r.contas;
            // Strictly before today: with today on the 15th, the bills of days 5 and 12 are paid,
            // those of days 15 and 20 stay open.
            if (conta.vencimento < m_hoje && !ContasPagar::pagar(id, conta.vencimento, conta.valor, QStringLiteral("pix"), &erro))
                return recusar(QStringLiteral("pagamento da conta %1").arg(id), erro);
        }
        return true;
    }

    // --- Os recebimentos: o que venceu até hoje, pago no vencimento ou alguns dias depois (com multa e juros
    // pelas regras do contrato); um em cem fica em aberto para sempre, e o que vence depois de hoje também ---
    bool recebimentos(const QString &competencia)
    {
        QSqlQuery q;
        // The order by id keeps the draws below attached to the same charges from one run to the
        // next.
        q.prepare(QStringLiteral("SELECT id, vencimento, id_contrato FROM lancamentos WHERE competencia = ? AND situacao = 'aberto' ORDER BY id"));
        q.addBindValue(competencia);
        if (!q.exec())
            return recusar(QStringLiteral("abertos de %1").arg(competencia), q.lastError().text());
        struct Aberto
        {
            int id = 0;
            QDate vence;
            // A charge without a contract reads as 0, since toInt of a NULL gives 0; it can be
            // received but gets no receipt document.
            int contrato = 0;
        };
        // The whole list is read before the first payment, so receber does not change the table
        // while the query is still walking it.
        std::vector<Aberto> abertos;
        while (q.next())
            abertos.push_back({q.value(0).toInt(), QDate::fromString(q.value(1).toString(), Qt::ISODate), q.value(2).toInt()});
        // With today at 2026-06-15, true from competence 2025-07 on: 2025-06 plus twelve months is
        // 2026-06-01, already past.
        const bool recente = Lancamentos::inicioDaCompetencia(competencia).addMonths(12) > m_hoje;
        for (const auto &[id, vence, contrato] : abertos) {
            if (!vence.isValid() || chance(1))
                continue;
            // Mostly on the due date or up to three days early, otherwise 1 to 20 days late: a
            // charge due on the 10th is paid between the 7th and the 10th, or between the 11th and
            // the 30th.
            const QDate pago = chance(85) ? vence.addDays(-sorteio(0, 3)) : vence.addDays(sorteio(1, 20));
            // Compared with the book's fixed today, not with the month being generated; a payment
            // can't lie in the future, so the charge stays open.
            if (pago > m_hoje)
                continue;
            // Calculated for the payment date, so a late payment covers what is due on that day
            // and not just the original value.
            const Cobrancas::Calculo devido = Cobrancas::calcular(id, pago);
            // Rounds instead of truncating: 19.99 * 100 is 1998.9999… in a double, and a plain
            // cast would lose one cent.
            const qint64 centavos = qint64(std::llround(devido.total * 100));
            const Recebimento::Gravacao g = Recebimento::receber(id, pago, centavos, chance(70) ? QStringLiteral("pix") : QStringLiteral("boleto"), pago);
            if (g.resultado != Recebimento::Resultado::Gravado)
                return recusar(QStringLiteral("recebimento do lançamento %1").arg(id), g.mensagem);
            ++m_r.recebidos;
            // No último ano, um recibo em vinte guardado em Documentos
            if (recente && contrato > 0 && id % 20 == 0) {
                QString erro;
                if (DocumentosEmitidos::gravar(QStringLiteral("contrato"), contrato, QStringLiteral("Recibo %1.pdf").arg(id), m_pdfRecibo, &erro) == 0)
                    return recusar(QStringLiteral("recibo %1").arg(id), erro);
                ++m_r.documentos;
            }
        }
        return true;
    }

    // --- Os repasses do mês (dos últimos doze meses antes de hoje): cada linha com líquido acima de zero ---
    bool repasses(const QString &competencia)
    {
        Transacao tr;
        // The 10th of the following month: for 2026-03, April 1 plus nine days is 2026-04-10.
        const QDate dia = Lancamentos::inicioDaCompetencia(competencia).addMonths(1).addDays(9);
        for (const Repasses::Linha &l : Repasses::doMes(competencia)) {
            // Passes over lines that already have an id and those with nothing to pay; the limit
            // under half a cent also discards leftovers of floating point sums.
            if (l.id > 0 || l.valor <= 0.004)
                continue;
            QString erro;
            if (!Repasses::marcarRepassado(competencia, l, dia, QStringLiteral("pix"), QString(), &erro))
                return recusar(QStringLiteral("repasse do contrato %1").arg(l.id_contrato), erro);
            ++m_r.repasses;
        }
        return tr.confirmar() || recusar(QStringLiteral("repasses de %1").arg(competencia), tr.erro());
    }

    // Um mês do livro: encerra e abre os contratos, reajusta, lança as despesas, gera o mês (uma transação),
    // recebe o mês anterior, repassa e paga as contas
    bool umMes(const QDate &mes)
    {
        const QString competencia = mes.toString(QStringLiteral("yyyy-MM"));
        // Reports only each January and the last month, to keep the progress output short.
        if (mes.month() == 1 || mes.addMonths(1) > m_hoje)
            avisar(competencia);
        {
            Transacao tr;
            // Endings come before openings, so a contract that ends this month is already out of
            // m_ativos when reajustes runs.
            for (Plano &p : m_plano) {
                if (p.id > 0 && p.encerrar.isValid() && p.encerrar.year() == mes.year() && p.encerrar.month() == mes.month()) {
                    QString erro;
                    // First day plus one month minus one day is the last day of the month, leap
                    // years included: 2024-02 gives 2024-02-29.
                    if (!Rescisao::encerrarSemAcerto(p.id, QDate(mes.year(), mes.month(), 1).addMonths(1).addDays(-1), &erro))
                        return recusar(QStringLiteral("encerramento do contrato %1").arg(p.id), erro);
                    m_ativos.erase(p.id);
                    ++m_r.encerrados;
                }
            }
            // abrirContrato comes last in the condition, so it runs only for entries not yet
            // opened whose month has arrived; a false from it stops the month.
            for (Plano &p : m_plano)
                if (p.id == 0 && p.inicio.year() == mes.year() && p.inicio.month() == mes.month() && !abrirContrato(p))
                    return false;
            if (!reajustes(mes) || !despesasDoCondominio(competencia, mes))
                return false;
            QString erro;
            // The proposals are asked for after the openings, endings, adjustments and expenses,
            // so they are worked out from contracts already up to date.
            const int gravados = Lancamentos::gravar(Lancamentos::propostasDoMes(competencia), &erro);
            // A negative number means failure; zero is a valid month with nothing new to write.
            if (gravados < 0)
                return recusar(QStringLiteral("geração de %1").arg(competencia), erro);
            m_r.lancamentos += gravados;
            if (!contas(mes))
                return false;
            if (!tr.confirmar())
                return recusar(QStringLiteral("mês %1").arg(competencia), tr.erro());
        }
        // O mês anterior recebido (o vencimento dos aluguéis vencidos cai neste mês)
        const QString anterior = mes.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
        // Comes after the block that confirmed the month, since recebimentos looks up the charges
        // generated there. The current competence is included for charges that fall due in their
        // own month.
        if (!recebimentos(anterior) || !recebimentos(competencia))
            return false;
        // With today at 2026-06-15 this holds for months 2025-06 to 2026-05, and so transfers
        // competences 2025-05 to 2026-04. It comes after the receipts of that competence.
        if (mes.addMonths(13) > m_hoje && mes.addMonths(1) <= m_hoje && !repasses(mes.addMonths(-1).toString(QStringLiteral("yyyy-MM"))))
            return false;
        return true;
    }

    Tamanho m_t;
    QDate m_hoje;
    // The only source of chance in the class; its fixed seed is what makes a run repeatable.
    std::mt19937 m_sorte;
    std::function<void(const QString &)> m_progresso;
    Resultado m_r;
    std::vector<int> m_idPessoa;
    std::vector<std::pair<int, QString>> m_grupos;
    std::vector<std::pair<int, int>> m_imoveis; // id, grupo
    // Complete before the first month and not resized afterwards, so the Plano references held by
    // umMes and abrirContrato stay valid.
    std::vector<Plano> m_plano;
    std::map<int, QDate> m_ativos; // contrato ativo -> início
    // Goes up by one for each contract opened, in order of opening; the remainder in abrirContrato
    // turns it into a person.
    int m_proximoInquilino = 0;
    QByteArray m_pdfContrato, m_pdfRecibo;
};

} // namespace Agencia
