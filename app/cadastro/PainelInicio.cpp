/*
 * Builds the cards of the home screen by reading counts and sums from the database and from the
 * other modules. A card function with data to look up first asks Usuarios::nivel for the user's
 * access to the subject and stops there when it is zero or less, so the queries are not run for a
 * user who could not open the target screen. An empty optional means there is nothing to show, and
 * a failed query is treated the same way as no data. cartoes() calls the functions in screen order
 * and keeps the filled results, and cor() turns a card's tone into its stripe colour. Nothing is
 * kept between calls.
 */
#include "cadastro/PainelInicio.h"

#include "cadastro/MeuCadastro.h"
#include "chamados/Chamados.h"
#include "comuns/Fmt.h"
#include "crm/Crm.h"
#include "financeiro/ContasPagar.h"
#include "lancamentos/Lancamentos.h"
#include "nfse/Nfse.h"
#include "nfse/NotasEmitidas.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace PainelInicio {

namespace {
// Runs a query whose first column is a count. A query that fails gives 0 just like an empty table,
// and the callers hide the card in both cases, so an error here is not visible on the screen. The
// SQL goes in as it is, with no bound values, so pass only fixed text.
int contar(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}
} // namespace

// Count and sum come from the same query, so the title and the amount on the card describe the
// same rows.
std::optional<Cartao> lancamentosEmAtraso()
{
    if (Usuarios::nivel(QStringLiteral("cobrancas")) <= 0)
        return std::nullopt;
    // Em aberto com vencimento antes de hoje (sem vencimento não atrasa)
    QSqlQuery q;
    // Dates are compared as text, which works because yyyy-MM-dd puts the year first: '2024-09-30'
    // < '2024-10-01'. The comparison is strict, so a charge due today is not late yet. COALESCE
    // turns the null that SUM gives over no rows into 0.
    q.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(valor), 0) FROM lancamentos "
                             "WHERE situacao = 'aberto' AND vencimento <> '' AND vencimento < ?"));
    // The bound date must keep the same yyyy-MM-dd layout as the column. With dd/MM/yyyy the text
    // comparison would order by day first and pick the wrong rows.
    q.addBindValue(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (!q.exec() || !q.next())
        return std::nullopt;
    // COUNT returns a row even when nothing matches, so q.next() succeeding does not mean there
    // are late charges. Zero has to be tested apart.
    const int n = q.value(0).toInt();
    if (n <= 0)
        return std::nullopt;
    return Cartao{QStringLiteral("lancamentosEmAtraso"), QStringLiteral("💳"),
                  Fmt::contagem(n, QStringLiteral("cobrança em atraso"), QStringLiteral("cobranças em atraso")),
                  QStringLiteral("R$ %1 sem multa e juros. Ver em Cobranças").arg(QLocale().toString(q.value(1).toDouble(), 'f', 2)),
                  QStringLiteral("Cobranças em atraso"), Tom::Atraso};
}

// Asks the same question twice with different limits: everything unpaid up to a week ahead, then
// the overdue part of it. The first gives the title and the sum, the second only adds a note to
// the detail and decides the tone.
std::optional<Cartao> contasAPagar()
{
    if (Usuarios::nivel(QStringLiteral("contas_pagar")) <= 0)
        return std::nullopt;
    // As não pagas que vencem até daqui a uma semana; as vencidas (antes de hoje) entre elas
    const QDate hoje = QDate::currentDate();
    const QDate ate = hoje.addDays(7);
    int n = 0;
    double soma = 0;
    int vencidas = 0;
    double somaVencidas = 0;
    // The order of the conditions matters: when the first call fails or finds nothing, the second
    // is not made. The second limit is yesterday, so a bill due today is not called overdue. On
    // the 10th the limits are the 17th and the 9th. If either call fails the whole card is left
    // out, rather than shown without its overdue part.
    if (!ContasPagar::emAbertoAte(ate, &n, &soma) || n <= 0
        || !ContasPagar::emAbertoAte(hoje.addDays(-1), &vencidas, &somaVencidas))
        return std::nullopt;
    QString detalhe = Lancamentos::dinheiro(soma) + QStringLiteral(" até ") + ate.toString(QStringLiteral("dd/MM/yyyy"));
    if (vencidas > 0)
        detalhe += QStringLiteral(", ") + Fmt::contagem(vencidas, QStringLiteral("vencida"), QStringLiteral("vencidas"));
    detalhe += QStringLiteral(". Ver em Financeiro");
    // One overdue bill is enough to turn the card red, even if the others are still to come. With
    // none overdue it stays yellow.
    return Cartao{QStringLiteral("contasAPagar"), QStringLiteral("🧾"),
                  Fmt::contagem(n, QStringLiteral("conta a pagar"), QStringLiteral("contas a pagar")), detalhe,
                  QStringLiteral("Financeiro"), vencidas > 0 ? Tom::Atraso : Tom::Vence};
}

// Checks access, then whether this computer is the one that does the task, and only then works out
// the proposals, the costly part.
std::optional<Cartao> propostasDoMes()
{
    if (Usuarios::nivel(QStringLiteral("lancamentos")) <= 0)
        return std::nullopt;
    // Numa rede, só o computador responsável gera o mês: nos outros o cartão não leva a nada
    if (!SyncRede::tarefaDesteComputador())
        return std::nullopt;
    // A mesma conta do "Gerar o mês": poucas consultas por conjunto, só lendo
    const QString competencia = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    // The whole list is built just to take its size, so the number follows the rules of
    // Lancamentos::propostasDoMes and needs no query of its own here.
    const qsizetype n = Lancamentos::propostasDoMes(competencia).size();
    if (n <= 0)
        return std::nullopt;
    return Cartao{QStringLiteral("propostasDoMes"), QStringLiteral("📅"),
                  Fmt::contagem(int(n), QStringLiteral("lançamento a gerar"), QStringLiteral("lançamentos a gerar")),
                  QStringLiteral("%1: confira e lance pelo Gerar o mês em Lançamentos do mês")
                      .arg(Lancamentos::competenciaPorExtenso(competencia)),
                  QStringLiteral("Lançamentos do mês"), Tom::Vence};
}

// Counts billing lines, not condominiums: two condominiums with three and four lines asking for a
// note give 7 on a single card.
std::optional<Cartao> notasAEmitir()
{
    if (Usuarios::nivel(QStringLiteral("nfse")) <= 0)
        return std::nullopt;
    // A nota sai só do computador responsável: nos outros o cartão não leva a nada
    if (!SyncRede::tarefaDesteComputador())
        return std::nullopt;
    // As linhas do mês de cada condomínio, no ambiente dele, que ainda pedem nota: sem nota emitida ou acima do
    // que as notas emitidas delas somam (a cobrança lançada depois da nota), como a tela da nota mostra
    const QString competencia = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    int n = 0;
    // The environment is read per condominium and used in both the issued amounts and the lines.
    // Mixing environments would compare a line with notes issued somewhere else.
    for (const auto &condominio : Nfse::condominiosAtivos()) {
        const QString ambiente = Nfse::config(condominio.first).ambiente;
        const QHash<int, double> emitidos = Nfse::valoresEmitidos(condominio.first, competencia, ambiente);
        // Each line is matched to its issued total through chaveDaLinha, the key the hash is read
        // by. A line with no issued note is not in the hash and gets 0.0, so Nfse::pedeNota
        // receives a plain amount in both cases and makes the decision alone.
        for (const Nfse::Linha &l : Nfse::linhasDaCompetencia(condominio.first, competencia, ambiente))
            if (Nfse::pedeNota(l, emitidos.value(Nfse::chaveDaLinha(l), 0.0)))
                ++n;
    }
    if (n <= 0)
        return std::nullopt;
    return Cartao{QStringLiteral("notasAEmitir"), QStringLiteral("🧾"),
                  Fmt::contagem(n, QStringLiteral("unidade sem nota fiscal"), QStringLiteral("unidades sem nota fiscal")),
                  QStringLiteral("%1: as cotas do condomínio ainda sem NFS-e. Emita em Nota fiscal")
                      .arg(Lancamentos::competenciaPorExtenso(competencia)),
                  QStringLiteral("Nota fiscal"), Tom::Vence};
}

std::optional<Cartao> garantiasVencendo() { return std::nullopt; }

// The detail names only the first appointment, while the title counts the whole list. It relies on
// Crm::agenda returning the earliest first, since nothing is sorted here.
std::optional<Cartao> agendaDeHoje()
{
    if (Usuarios::nivel(QStringLiteral("crm")) <= 0)
        return std::nullopt;
    // Os compromissos em aberto de hoje e de amanhã, o mais cedo primeiro
    const QDate hoje = QDate::currentDate();
    // The window goes from midnight today to 23:59:59 tomorrow, so an appointment from earlier
    // today still counts if it is open.
    const QList<Crm::Compromisso> lista =
        Crm::agenda(QDateTime(hoje, QTime(0, 0, 0)), QDateTime(hoje.addDays(1), QTime(23, 59, 59)));
    if (lista.isEmpty())
        return std::nullopt;
    const Crm::Compromisso &primeiro = lista.first();
    // Only two days fit in the window, so whatever is not today must be tomorrow. Widening the
    // window above would make this label wrong for the later days.
    const QString dia = primeiro.agendado_para.date() == hoje ? QStringLiteral("Hoje") : QStringLiteral("Amanhã");
    return Cartao{QStringLiteral("agendaDeHoje"), QStringLiteral("🎯"),
                  Fmt::contagem(int(lista.size()), QStringLiteral("compromisso hoje e amanhã"),
                           QStringLiteral("compromissos hoje e amanhã")),
                  QStringLiteral("%1 às %2: %3 com %4. Ver em Interessados")
                      .arg(dia, primeiro.agendado_para.toString(QStringLiteral("HH'h'mm")),
                           Crm::nomeDaAtividade(primeiro.tipo), primeiro.nome),
                  QStringLiteral("Interessados"), Tom::Vence};
}

// The tone depends on the urgent ones alone: a single urgent call turns the card red, otherwise it
// is grey however many are open.
std::optional<Cartao> chamadosAbertos()
{
    if (Usuarios::nivel(QStringLiteral("chamados")) <= 0)
        return std::nullopt;
    const auto [abertos, urgentes] = Chamados::abertos();
    if (abertos <= 0)
        return std::nullopt;
    // Dos que vieram do portal: o que espera o proprietário e o que ele já respondeu
    const auto [pendentes, respondidas] = Chamados::autorizacoesNosAbertos();
    // Parts with a zero count are left out, and the order here is the order read on the card. With
    // 2 urgent, 0 answers and 1 pending, the detail has the urgent part, the pending part and the
    // closing hint, joined by dots. The hint is added without a condition, so the detail is not
    // left blank.
    QStringList partes;
    if (urgentes > 0)
        partes << Fmt::contagem(urgentes, QStringLiteral("urgente"), QStringLiteral("urgentes"));
    if (respondidas > 0)
        partes << Fmt::contagem(respondidas, QStringLiteral("resposta do proprietário"), QStringLiteral("respostas dos proprietários"));
    if (pendentes > 0)
        partes << Fmt::contagem(pendentes, QStringLiteral("autorização esperando o proprietário"),
                           QStringLiteral("autorizações esperando o proprietário"));
    partes << QStringLiteral("Ver em Chamados");
    return Cartao{QStringLiteral("chamadosAbertos"), QStringLiteral("🔧"),
                  Fmt::contagem(abertos, QStringLiteral("chamado aberto"), QStringLiteral("chamados abertos")),
                  partes.join(QStringLiteral(" · ")), QStringLiteral("Chamados"), urgentes > 0 ? Tom::Atraso : Tom::Pendente};
}

// Works the other way round from the count cards: it appears while the name is empty and goes away
// once there is one. The other registration fields named in the detail are not checked.
std::optional<Cartao> cadastroPendente()
{
    if (Usuarios::nivel(QStringLiteral("configuracoes")) <= 0)
        return std::nullopt;
    if (!MeuCadastro::nome().isEmpty())
        return std::nullopt;
    return Cartao{QStringLiteral("cadastroPendente"), QStringLiteral("🏢"),
                  QStringLiteral("Complete o cadastro da imobiliária"),
                  QStringLiteral("O nome, o CPF/CNPJ, o endereço e o logotipo vão nos recibos e documentos."),
                  QStringLiteral("Configurações"), Tom::Pendente};
}

// Counts the active properties only. With none, or if the query fails, the card is left out
// instead of showing zero.
std::optional<Cartao> imoveisCadastrados()
{
    if (Usuarios::nivel(QStringLiteral("imoveis")) <= 0)
        return std::nullopt;
    const int n = contar(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE ativo = 1"));
    if (n <= 0)
        return std::nullopt;
    return Cartao{QStringLiteral("imoveisCadastrados"), QStringLiteral("🏢"),
                  Fmt::contagem(n, QStringLiteral("imóvel cadastrado"), QStringLiteral("imóveis cadastrados")),
                  QStringLiteral("Ver os imóveis"), QStringLiteral("Imóveis"), Tom::Informa};
}

std::optional<Cartao> pessoasCadastradas()
{
    if (Usuarios::nivel(QStringLiteral("pessoas")) <= 0)
        return std::nullopt;
    const int n = contar(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE ativo = 1"));
    if (n <= 0)
        return std::nullopt;
    return Cartao{QStringLiteral("pessoasCadastradas"), QStringLiteral("👥"),
                  Fmt::contagem(n, QStringLiteral("pessoa cadastrada"), QStringLiteral("pessoas cadastradas")),
                  QStringLiteral("Ver as pessoas"), QStringLiteral("Pessoas"), Tom::Informa};
}

// The braced list is evaluated from left to right, so the order written here is both the order of
// the queries and the order on the screen. The queries run again on each call, before the function
// returns.
QList<Cartao> cartoes()
{
    QList<Cartao> lista;
    for (const auto &cartao : {lancamentosEmAtraso(), contasAPagar(), propostasDoMes(), notasAEmitir(),
                               garantiasVencendo(), agendaDeHoje(), chamadosAbertos(), cadastroPendente(), imoveisCadastrados(),
                               pessoasCadastradas()})
        if (cartao)
            lista.append(*cartao);
    return lista;
}

// There is no default on purpose of the enum: a compiler that checks switches can point out a tone
// added later and not handled here. The two grey tones leave the switch and share the final
// return.
QString cor(Tom tom)
{
    switch (tom) {
    case Tom::Atraso:
        return QStringLiteral("#d64545");
    case Tom::Vence:
        return QStringLiteral("#b08900");
    case Tom::Pendente:
    case Tom::Informa:
        break;
    }
    return QStringLiteral("#888888");
}

} // namespace PainelInicio
