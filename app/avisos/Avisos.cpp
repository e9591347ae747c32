/*
 * Works out which reminders and collection notices are due, and reads the log back to tell what
 * failed, why, and whether it can go again. pendentes applies the due date rule to the open
 * charges. problemas takes the failed attempts, and refazer rebuilds each one from what is open
 * now; falhadosParaMandar drops those that pendentes already covers, and motivosDasFalhas groups
 * the rest by cause. Times are kept as fixed-width text, so comparing the text compares the time.
 * The current time comes from agora(), whose clock can be replaced.
 */
#include "avisos/Avisos.h"

#include "api/ApiHttp.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <optional>

// A configuração, a regra do vencimento e o registro lido de volta. A passada fica em AvisosEnvio.cpp.
namespace Avisos {

namespace {

// Year first and zero-padded, so the text sorts in date order; the SQL comparisons with <= and >=
// depend on it.
const QString kFormatoData = QStringLiteral("yyyy-MM-dd");
const QString kFormatoHora = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Held inside the function so that it exists at first use, whatever the order in which globals are
// built. An empty function means the system clock.
std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> r;
    return r;
}

// Text that isn't a number becomes 0, which in pendentes turns that kind of notice off.
int inteiroDoTexto(const QString &texto)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    return ok ? v : 0;
}

// Os n dígitos a partir de i, ou -1 quando algum não é dígito
int digitos(QStringView t, qsizetype i, int n)
{
    // Doesn't check the bounds: the callers have already made sure that i + n fits in the text.
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const char16_t c = t[i + k].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Só "yyyy-MM-dd", com os dez caracteres, conta como data (lido à mão: milhares de linhas por consulta)
QDate dataDoTexto(QStringView t)
{
    if (t.size() != 10 || t[4] != u'-' || t[7] != u'-')
        return QDate();
    const int a = digitos(t, 0, 4), m = digitos(t, 5, 2), d = digitos(t, 8, 2);
    if (a < 0 || m < 0 || d < 0)
        return QDate();
    // The digits alone don't make a date: month 13 or day 31 of February gets here and comes out
    // as an invalid QDate.
    return QDate(a, m, d);
}

// A data de um "yyyy-MM-dd HH:mm:ss" válido; inválida quando o texto não é isso
QDate dataDaHora(QStringView t)
{
    if (t.size() != 19 || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return QDate();
    const int h = digitos(t, 11, 2), mi = digitos(t, 14, 2), s = digitos(t, 17, 2);
    if (h < 0 || mi < 0 || s < 0 || !QTime(h, mi, s).isValid())
        return QDate();
    // The time was fine, but the date part may still be invalid, so the result needs isValid() all
    // the same.
    return dataDoTexto(t.left(10));
}

// Without a description, the notice names only the kind of charge.
QString imovelDoItem(const QString &descricao, const QString &assunto)
{
    if (!descricao.isEmpty())
        return descricao;
    return assunto == QLatin1String("aluguel") ? QStringLiteral("Aluguel") : QStringLiteral("Condomínio");
}

// --- Leituras em conjunto (uma consulta para muitas pessoas ou unidades) ---

struct Pessoa
{
    QString nome;  // sem espaços em volta
    QString email; // sem espaços em volta
    QString whatsapp; // já pelo numeroWhatsApp
    bool querEmail = false;
    bool querWhatsApp = false;
};

// ok tells a failed read from people who don't exist: in both cases they are missing from the
// result, but only the failure sets it to false. With no ids there is no query and ok is true.
QHash<int, Pessoa> lerPessoas(const QList<int> &ids, bool *ok)
{
    QHash<int, Pessoa> r;
    if (ok)
        *ok = true;
    if (ids.isEmpty())
        return r;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, nome, email, celular, avisar_email, avisar_whats FROM pessoas "
                             "WHERE id IN (SELECT value FROM json_each(?))"));
    // The whole list goes as one JSON text in a single placeholder, so the statement is the same
    // for any number of ids.
    q.addBindValue(DbLocal::listaJson(ids));
    if (!q.exec()) {
        qWarning("[Avisos] ler as pessoas dos avisos: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        if (ok)
            *ok = false;
        return r;
    }
    while (q.next()) {
        Pessoa p;
        p.nome = q.value(1).toString().trimmed();
        p.email = q.value(2).toString().trimmed();
        p.whatsapp = numeroWhatsApp(q.value(3).toString());
        // Only 1 means the person wants the channel; null and any other value mean no.
        p.querEmail = q.value(4).toInt() == 1;
        p.querWhatsApp = q.value(5).toInt() == 1;
        r.insert(q.value(0).toInt(), p);
    }
    return r;
}

// A descrição de cada unidade, como Imoveis::descricao a compõe
QHash<int, QString> lerDescricoes(const QList<int> &idsImoveis)
{
    QHash<int, QString> r;
    if (idsImoveis.isEmpty())
        return r;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i "
                             "LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id IN (SELECT value FROM json_each(?))"));
    q.addBindValue(DbLocal::listaJson(idsImoveis));
    // A failure here is only logged: without descriptions the notices still go out, with the
    // general text of imovelDoItem.
    if (!q.exec()) {
        qWarning("[Avisos] ler as descrições dos imóveis: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        return r;
    }
    while (q.next())
        r.insert(q.value(0).toInt(), Imoveis::comporDescricao(q.value(1).toString(), q.value(2).toString(), q.value(5).toString(),
                                                              q.value(3).toString(), q.value(4).toString()));
    return r;
}

} // namespace

// --- Configuração ---

Config config()
{
    // The values are used as stored; the limits are applied only in salvarConfig. Zero days turns
    // that kind of notice off.
    Config c;
    c.ativo = CfgApp::valor(QStringLiteral("avisos_ativo"), QStringLiteral("1")) == QLatin1String("1");
    c.diasLembrete = inteiroDoTexto(CfgApp::valor(QStringLiteral("avisos_dias_lembrete"), QStringLiteral("3")));
    c.diasCobranca = inteiroDoTexto(CfgApp::valor(QStringLiteral("avisos_dias_cobranca"), QStringLiteral("7")));
    return c;
}

bool salvarConfig(const Config &config, QString *erro)
{
    // A configuração dos avisos fica em Configurações
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro))
        return false;
    // The three keys are saved together or not at all: a failure in one undoes those already
    // written.
    Transacao transacao;
    if (!transacao.ok()) {
        if (erro)
            *erro = transacao.erro();
        return false;
    }
    // Out-of-range days are adjusted without an error: 40 becomes 15 for the reminder and 30 for
    // the collection, and a negative becomes 0.
    const QList<QPair<QString, QString>> chaves = {
        {QStringLiteral("avisos_ativo"), config.ativo ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("avisos_dias_lembrete"), QString::number(qBound(0, config.diasLembrete, 15))},
        {QStringLiteral("avisos_dias_cobranca"), QString::number(qBound(0, config.diasCobranca, 30))},
    };
    for (const auto &[chave, valor] : chaves) {
        if (!CfgApp::salvar(chave, valor, erro)) {
            transacao.desfazer();
            return false;
        }
    }
    if (!transacao.confirmar()) {
        // The error text is taken before desfazer, which could replace it.
        if (erro)
            *erro = transacao.erro();
        transacao.desfazer();
        return false;
    }
    return true;
}

namespace {

// A parte dos créditos de um acerto da rescisão gravado por uma versão de antes (o de agora os quita no livro) que abate
// o que o grupo do contrato cobra no mês (só o do inquilino do acerto): a dos meses anteriores em aberto ou, no mês da
// saída, o que sobrou deles
double creditoDoAcerto(const QHash<qint64, Lancamentos::CreditosDaRescisao> &creditos, qint64 idContrato,
                       const QString &competencia, qint64 idPessoa)
{
    const auto c = creditos.constFind(idContrato);
    // The credit belongs to the tenant of the settlement; another person charged under the same
    // contract gets no reduction.
    if (c == creditos.constEnd() || c->id_pessoa != idPessoa)
        return 0;
    return c->abatimento(competencia);
}

} // namespace

// --- A regra do vencimento ---

QList<Item> pendentes(const QDate &hoje)
{
    const Config c = config();
    const bool comLembretes = c.diasLembrete >= 1;
    const bool comCobrancas = c.diasCobranca >= 1;
    // With both kinds off, or without a valid date, the database isn't even read.
    if (!hoje.isValid() || (!comLembretes && !comCobrancas))
        return {};

    // Os grupos em aberto e, de cada um, a linha de controle do tipo que ele teria hoje, numa consulta só.
    // Só os que vencem até o fim da janela dos lembretes interessam (os outros não dão aviso hoje); uma data
    // que não se lê fica para o C++ descartar.
    const QString hojeTexto = hoje.toString(kFormatoData);
    // With 3 days of reminder, it reads what falls due up to today + 3. With reminders off, it
    // stops at yesterday, since what falls due today isn't a collection yet.
    const QString ate = (comLembretes ? hoje.addDays(c.diasLembrete) : hoje.addDays(-1)).toString(kFormatoData);
    QSqlQuery q;
    q.setForwardOnly(true);
    // The CASE on g.venc must follow the same rule as the sign of d below (due today is still a
    // reminder), and the "U-" and "C-" references must be composed as in the loop. If they differ,
    // the control row isn't found and the notice goes out again.
    q.prepare(QStringLiteral(
        "SELECT g.id_pessoa, g.id_contrato, g.id_cota, g.competencia, g.venc, g.soma, g.imovel, c.ultimo_em FROM ("
        "SELECT l.id_pessoa, l.id_contrato, l.id_cota, l.competencia, MIN(l.vencimento) AS venc, SUM(l.valor) AS soma, "
        "MAX(l.id_imovel) AS imovel FROM lancamentos l WHERE l.situacao = 'aberto' AND (l.id_contrato > 0 OR l.id_cota > 0) "
        "GROUP BY l.id_pessoa, l.id_contrato, l.id_cota, l.competencia HAVING MIN(l.vencimento) <= ?) g "
        "LEFT JOIN avisos_controle c ON c.tipo = (CASE WHEN g.venc >= ? THEN 'lembrete' ELSE 'cobranca' END) "
        "AND c.referencia = (CASE WHEN g.id_cota > 0 THEN 'U-' || g.id_cota ELSE 'C-' || g.id_contrato END) "
        "AND c.competencia = g.competencia"));
    q.addBindValue(ate);
    q.addBindValue(hojeTexto);
    if (!q.exec()) {
        // Sem saber o que já saiu, nada sai: um lembrete entregue não se repete por uma falha de leitura
        qWarning("[Avisos] ler os grupos em aberto e o controle: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        return {};
    }

    QList<Item> itens;
    QList<int> idsPessoas;
    QList<int> idsImoveis;
    QList<int> imovelDoItemN;
    QSet<int> vistasPessoas, vistosImoveis;
    // Read once for the whole loop instead of once per contract.
    const QHash<qint64, Lancamentos::CreditosDaRescisao> creditos = Lancamentos::creditosDasRescisoes();
    while (q.next()) {
        const QDate vencimento = dataDoTexto(q.value(4).toString());
        const int idPessoa = q.value(0).toInt();
        // The credit comes off only from contract groups; the charge of a unit (id_cota > 0) stays
        // whole.
        const double soma = q.value(5).toDouble()
                            - (q.value(2).toInt() > 0 ? 0 : creditoDoAcerto(creditos, q.value(1).toLongLong(),
                                                                            q.value(3).toString(), idPessoa));
        const qint64 centavos = Dinheiro::centavos(soma);
        // The check is in whole centavos, so a tiny remainder of the floating-point subtraction
        // doesn't become a notice. A group covered by the credit stops here too.
        if (!vencimento.isValid() || centavos < 1 || idPessoa <= 0)
            continue;
        Item it;
        const int cota = q.value(2).toInt();
        if (cota > 0) {
            it.referencia = QStringLiteral("U-%1").arg(cota);
            it.assunto = QStringLiteral("condominio");
        } else {
            it.referencia = QStringLiteral("C-%1").arg(q.value(1).toInt());
            it.assunto = QStringLiteral("aluguel");
        }
        const qint64 d = hoje.daysTo(vencimento);
        // Invalid when there is no control row or its time can't be read; the notice then counts
        // as not sent yet.
        const QDate ultimo = dataDaHora(q.value(7).toString());
        if (d >= 0) {
            // A reminder goes out once per group and month: any valid control time holds it back.
            // With 3 days, d = 3 and d = 0 get in and d = 4 stays out.
            if (!comLembretes || d > c.diasLembrete || ultimo.isValid())
                continue;
            it.tipo = QStringLiteral("lembrete");
        } else {
            if (!comCobrancas)
                continue;
            // A collection repeats after the interval: with 7 days, one sent 6 days ago holds it
            // back and one sent 7 days ago doesn't.
            if (ultimo.isValid() && ultimo.daysTo(hoje) < c.diasCobranca)
                continue;
            it.tipo = QStringLiteral("cobranca");
        }
        it.competencia = q.value(3).toString();
        it.idPessoa = idPessoa;
        it.vencimento = vencimento;
        it.valor = double(centavos) / 100.0;
        const int imovel = q.value(6).toInt();
        itens.append(it);
        // Runs parallel to itens, so the two must always grow together; the second loop reads both
        // with the same i.
        imovelDoItemN.append(imovel);
        // The sets avoid repeated ids in the two reads below when a person or a unit has several
        // charges.
        if (!vistasPessoas.contains(idPessoa)) {
            vistasPessoas.insert(idPessoa);
            idsPessoas.append(idPessoa);
        }
        if (imovel > 0 && !vistosImoveis.contains(imovel)) {
            vistosImoveis.insert(imovel);
            idsImoveis.append(imovel);
        }
    }
    if (itens.isEmpty())
        return {};

    bool pessoasOk = true;
    const QHash<int, Pessoa> pessoas = lerPessoas(idsPessoas, &pessoasOk);
    // Without the people there is no telling who accepts notices, so none go out.
    if (!pessoasOk)
        return {};
    const QHash<int, QString> descricoes = lerDescricoes(idsImoveis);

    QList<Item> r;
    r.reserve(itens.size());
    for (qsizetype i = 0; i < itens.size(); ++i) {
        Item it = itens.at(i);
        const auto p = pessoas.constFind(it.idPessoa);
        if (p == pessoas.cend())
            continue;
        it.nome = p->nome;
        it.email = p->email;
        it.whatsapp = p->whatsapp;
        // Each channel needs the person's wish and a usable contact. With neither channel left,
        // the item is dropped.
        it.porEmail = p->querEmail && it.email.contains(QLatin1Char('@'));
        it.porWhatsApp = p->querWhatsApp && !it.whatsapp.isEmpty();
        if (!it.porEmail && !it.porWhatsApp)
            continue;
        // Uses the index in itens, not in r, which may already have skipped some.
        it.imovel = imovelDoItem(descricoes.value(imovelDoItemN.at(i)), it.assunto);
        r.append(it);
    }
    return r;
}

// An empty text means that nothing prevents the sending; otherwise it is the reason to show. A
// manual sending skips only the check of the hour.
QString impedimento(bool manual)
{
    if (!SyncRede::tarefaDesteComputador())
        return QStringLiteral("Em rede, os avisos saem só do computador responsável (Configurações → Usuários e rede).");
    if (!config().ativo)
        return QStringLiteral("Os avisos estão desligados (Configurações).");
    if (!manual) {
        const int hora = agora().time().hour();
        // Only the hour is compared, so it accepts from 7:00 to 20:59 and refuses from 21:00 on.
        if (hora < 7 || hora > 20)
            return QStringLiteral("Os avisos só saem das 7h às 21h.");
    }
    return QString();
}

// Giving it an empty function brings the system clock back.
void definirRelogio(std::function<QDateTime()> r) { relogio() = std::move(r); }
QDateTime agora() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

// Keeps only the digits and returns the number ready for sending, or an empty text when it can't
// be one; callers take empty as "no WhatsApp".
QString numeroWhatsApp(const QString &celular)
{
    QString digitos;
    for (const QChar c : celular)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (celular.trimmed().startsWith(QLatin1Char('+'))) {
        // A Brazilian number typed with "+" loses it, and so comes out the same as one typed
        // without the country code.
        if (digitos.startsWith(QLatin1String("55")) && (digitos.size() == 12 || digitos.size() == 13))
            return digitos;
        // From another country: the "+" stays, which sets it apart from a Brazilian number.
        if (digitos.size() >= 8 && digitos.size() <= 15)
            return QLatin1Char('+') + digitos;
        return QString();
    }
    if (digitos.size() < 10)
        return QString();
    // Area code and number, 10 or 11 digits, get the 55 and come out with 12 or 13. Longer ones
    // are taken as already having the country code.
    if (digitos.size() <= 11)
        return QStringLiteral("55") + digitos;
    return digitos;
}

// --- O registro ---

namespace {

// What refazer needs to know of one log row. pessoaLida with temPessoa false says that the person
// was looked for and is no longer there; with pessoaLida false, refazer does the reading itself.
struct Pedido
{
    QString referencia;
    QString competencia;
    QString canal;
    int idPessoa = 0;
    bool pessoaLida = false; // a pessoa já veio na consulta do registro (existe quando temPessoa)
    bool temPessoa = false;
    Pessoa pessoa;
};

// When ok, item is ready to send; otherwise motivo says why not, and item may be only partly
// filled.
struct Refeito
{
    bool ok = false;
    Item item;
    QString motivo;
};

const QString kSemOrigem = QStringLiteral("Esta linha não tem a cobrança de origem.");
const QString kJaPaga = QStringLiteral("Esta cobrança já foi paga (ou não está mais em aberto): não há o que mandar.");

// Refaz os avisos de várias linhas do registro com poucas consultas: o que está em aberto de cada grupo, mês
// e pessoa, as pessoas e os imóveis, cada um numa leitura só
QList<Refeito> refazer(const QList<Pedido> &pedidos)
{
    // One result per request, in the same order. The index i goes into the SQL as a key and comes
    // back with each row, so it is what ties an open charge to its request.
    QList<Refeito> r(pedidos.size());
    const QDate hoje = agora().date();
    // [índice, grupo, competência, pessoa] de cada linha com origem, separadas em cotas e contratos
    QJsonArray chavesDeCotas, chavesDeContratos;
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const Pedido &p = pedidos.at(i);
        Item &it = r[i].item;
        it.referencia = p.referencia;
        it.competencia = p.competencia;
        it.idPessoa = p.idPessoa;
        it.assunto = p.referencia.startsWith(QLatin1String("U-")) ? QStringLiteral("condominio") : QStringLiteral("aluguel");
        bool numero = false;
        // "U-12" gives 12. What isn't a number becomes 0 and ends in kSemOrigem, like a row
        // without a person or with another prefix.
        int grupo = p.referencia.mid(2).toInt(&numero);
        if (!numero)
            grupo = 0;
        const bool cota = p.referencia.startsWith(QLatin1String("U-"));
        if (p.idPessoa <= 0 || grupo <= 0 || (!cota && !p.referencia.startsWith(QLatin1String("C-")))) {
            r[i].motivo = kSemOrigem;
            continue;
        }
        // Requests that find no open charge leave with this reason; the others have it replaced or
        // cleared in the last loop.
        r[i].motivo = kJaPaga; // até achar o que está em aberto
        (cota ? chavesDeCotas : chavesDeContratos).append(QJsonArray{int(i), grupo, p.competencia, p.idPessoa});
    }

    struct Aberto
    {
        QDate vencimento;
        double valor = 0;
        QString descricao; // a do imóvel de maior id do grupo
    };
    // By index in pedidos. Only requests that still have something to charge get in.
    QHash<int, Aberto> abertos;
    // The credits matter only to contracts, so they aren't read when all the rows are of units.
    const QHash<qint64, Lancamentos::CreditosDaRescisao> creditos =
        chavesDeContratos.isEmpty() ? QHash<qint64, Lancamentos::CreditosDaRescisao>() : Lancamentos::creditosDasRescisoes();
    {
        // Cada perna pelo seu índice, (id_cota, competencia) ou (id_contrato, competencia)
        const QString base = QStringLiteral(
            "SELECT x.k, x.venc, x.soma, x.n, i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM ("
            "SELECT json_extract(j.value, '$[0]') AS k, MIN(l.vencimento) AS venc, SUM(l.valor) AS soma, "
            "MAX(l.id_imovel) AS imovel, COUNT(*) AS n FROM json_each(?) j JOIN lancamentos l ON l.%1 = json_extract(j.value, '$[1]') "
            "AND l.competencia = json_extract(j.value, '$[2]') AND l.id_pessoa = json_extract(j.value, '$[3]') "
            "AND l.situacao = 'aberto' GROUP BY j.key) x LEFT JOIN imoveis i ON i.id = x.imovel LEFT JOIN grupos g ON g.id = i.id_grupo");
        for (const auto &[coluna, chaves] : {QPair<QString, QJsonArray>{QStringLiteral("id_cota"), chavesDeCotas},
                                             QPair<QString, QJsonArray>{QStringLiteral("id_contrato"), chavesDeContratos}}) {
            if (chaves.isEmpty())
                continue;
            // Milhares de linhas: direto no SQLite, sem um QVariant por célula
            LeituraDireta q(base.arg(coluna));
            if (q.ok())
                q.ligar(1, QString::fromUtf8(QJsonDocument(chaves).toJson(QJsonDocument::Compact)));
            while (q.proxima()) {
                const int i = int(q.inteiro(0));
                double soma = q.numero(2);
                // Same reduction as in pendentes, so a resent notice asks for the same value as a
                // new one.
                if (coluna == QLatin1String("id_contrato") && i >= 0 && i < pedidos.size()) {
                    const Pedido &p = pedidos.at(i);
                    soma -= creditoDoAcerto(creditos, p.referencia.mid(2).toLongLong(), p.competencia, p.idPessoa);
                }
                const qint64 centavos = Dinheiro::centavos(soma);
                if (q.inteiro(3) <= 0 || centavos < 1)
                    continue;
                Aberto a;
                a.vencimento = dataDoTexto(q.texto(1));
                a.valor = double(centavos) / 100.0;
                // Without a unit the description stays empty, and imovelDoItem uses the general
                // text.
                if (!q.nulo(4))
                    a.descricao = Imoveis::comporDescricao(q.texto(5), q.texto(6), q.texto(9), q.texto(7), q.texto(8));
                abertos.insert(int(q.inteiro(0)), a);
            }
            if (q.falhou())
                qWarning("[Avisos] ler o que está em aberto: %s", qPrintable(q.erro()));
        }
    }

    QList<int> idsPessoas;
    // Only the people that the caller didn't bring along; coming from problemas, none is left to
    // read.
    for (auto it = abertos.cbegin(); it != abertos.cend(); ++it)
        if (!pedidos.at(it.key()).pessoaLida)
            idsPessoas.append(pedidos.at(it.key()).idPessoa);
    bool pessoasOk = true;
    QHash<int, Pessoa> pessoas = lerPessoas(idsPessoas, &pessoasOk);

    for (auto a = abertos.cbegin(); a != abertos.cend(); ++a) {
        const int i = a.key();
        Refeito &f = r[i];
        Item &it = f.item;
        it.vencimento = a->vencimento;
        it.valor = a->valor;
        // The type follows today's date, not the one in the log: a failed reminder comes back as a
        // collection once the due date has passed. Due today is still a reminder.
        it.tipo = a->vencimento.isValid() && a->vencimento < hoje ? QStringLiteral("cobranca") : QStringLiteral("lembrete");
        const Pedido &pedido = pedidos.at(i);
        const Pessoa *p = nullptr;
        if (pedido.pessoaLida) {
            if (pedido.temPessoa)
                p = &pedido.pessoa;
        } else {
            const auto achada = pessoas.constFind(it.idPessoa);
            if (achada != pessoas.cend())
                p = &*achada;
            else if (!pessoasOk) {
                f.motivo = kJaPaga;
                continue;
            }
        }
        if (!p) {
            f.motivo = QStringLiteral("A pessoa não está mais no cadastro.");
            continue;
        }
        it.nome = p->nome;
        it.email = p->email;
        it.whatsapp = p->whatsapp;
        // It goes by the channel of the attempt that failed, and the other one is off. The address
        // is the one on the person's record now, so correcting the e-mail there is enough for the
        // notice to go.
        if (pedidos.at(i).canal == QLatin1String("email")) {
            it.porWhatsApp = false;
            it.porEmail = it.email.contains(QLatin1Char('@'));
            if (!it.porEmail) {
                f.motivo = QStringLiteral("%1 está sem e-mail na ficha (Pessoas).").arg(it.nome);
                continue;
            }
        } else {
            it.porEmail = false;
            it.porWhatsApp = !it.whatsapp.isEmpty();
            if (!it.porWhatsApp) {
                f.motivo = QStringLiteral("%1 está sem celular válido na ficha (Pessoas).").arg(it.nome);
                continue;
            }
        }
        it.imovel = imovelDoItem(a->descricao, it.assunto);
        f.ok = true;
        // Clears the initial kJaPaga, now that everything was found.
        f.motivo.clear();
    }
    return r;
}

// The numbers are positions in the caller's SELECT, so changing the order of its columns means
// changing the call. Success and cause are left to the caller.
Registro registroDaLinha(const QSqlQuery &q, int dataHora, int tipo, int canal, int referencia, int competencia, int nome,
                         int destino, int detalhe, int valor, int idPessoa)
{
    Registro g;
    g.dataHora = q.value(dataHora).toString();
    g.tipo = q.value(tipo).toString();
    g.canal = q.value(canal).toString();
    g.referencia = q.value(referencia).toString();
    g.competencia = q.value(competencia).toString();
    g.nome = q.value(nome).toString();
    g.destino = q.value(destino).toString();
    g.detalhe = q.value(detalhe).toString();
    g.valor = q.value(valor).toDouble();
    g.idPessoa = q.value(idPessoa).toInt();
    return g;
}

} // namespace

// Returns at most limite attempts, newest first, with both successes and failures; a failed read
// gives an empty list.
QList<Registro> historico(int limite)
{
    QList<Registro> r;
    QSqlQuery q;
    q.setForwardOnly(true);
    // Pela hora de cada tentativa: em rede, os ids vêm das faixas de cada computador e não dizem o que é mais novo
    q.prepare(QStringLiteral("SELECT a.data_hora, a.tipo, a.canal, a.referencia, a.competencia, p.nome, a.destino, a.detalhe, "
                             "a.valor, a.sucesso, a.id_pessoa, a.causa FROM avisos_log a LEFT JOIN pessoas p ON p.id = a.id_pessoa "
                             "ORDER BY a.data_hora DESC, a.id DESC LIMIT ?"));
    q.addBindValue(limite);
    if (!q.exec()) {
        qWarning("[Avisos] ler o histórico: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        return r;
    }
    while (q.next()) {
        Registro g = registroDaLinha(q, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10);
        g.sucesso = q.value(9).toInt() == 1;
        // A notice that went out keeps the default cause, even if the column has something in it.
        if (!g.sucesso)
            g.causa = causaDoCodigo(q.value(11).toString());
        r.append(g);
    }
    return r;
}

QList<Problema> problemas(int dias)
{
    QList<Problema> r;
    const QString desde = agora().addDays(-dias).toString(kFormatoHora);
    // Takes a failure only when it is the last attempt for that reference, month, person and
    // channel. A later attempt hides it whether it worked or not, so three failures in a row show
    // as one. Within the same second, the higher id counts as the later.
    LeituraDireta q(QStringLiteral(
        "SELECT a.data_hora, a.tipo, a.canal, a.referencia, a.competencia, a.id_pessoa, a.detalhe, p.nome, a.destino, a.valor, "
        "p.id, p.email, p.celular, p.avisar_email, p.avisar_whats, a.causa FROM avisos_log a LEFT JOIN pessoas p ON p.id = a.id_pessoa WHERE a.sucesso = 0 AND a.data_hora >= ? "
        "AND NOT EXISTS (SELECT 1 FROM avisos_log b WHERE b.referencia = a.referencia AND b.competencia = a.competencia "
        "AND b.id_pessoa = a.id_pessoa AND b.canal = a.canal AND b.data_hora >= a.data_hora "
        "AND (b.data_hora > a.data_hora OR b.id > a.id)) "
        "ORDER BY a.data_hora DESC, a.id DESC"));
    if (q.ok())
        q.ligar(1, desde);
    QList<Pedido> pedidos;
    while (q.proxima()) {
        Problema p;
        Registro &g = p.registro;
        g.dataHora = q.texto(0);
        g.tipo = q.textoRepetido(1);
        g.canal = q.textoRepetido(2);
        g.referencia = q.texto(3);
        g.competencia = q.textoRepetido(4);
        g.idPessoa = int(q.inteiro(5));
        g.detalhe = q.textoRepetido(6);
        g.nome = q.texto(7);
        g.destino = q.texto(8);
        g.valor = q.numero(9);
        g.sucesso = false;
        g.causa = causaDoCodigo(q.textoRepetido(15));
        r.append(p);
        // The person already came in this query, so refazer doesn't read it again. A null p.id
        // means that the person was deleted.
        Pedido pedido{p.registro.referencia, p.registro.competencia, p.registro.canal, p.registro.idPessoa, true,
                      !q.nulo(10), Pessoa()};
        if (pedido.temPessoa) {
            pedido.pessoa.nome = p.registro.nome.trimmed();
            pedido.pessoa.email = q.texto(11).trimmed();
            pedido.pessoa.whatsapp = numeroWhatsApp(q.texto(12));
            pedido.pessoa.querEmail = q.inteiro(13) == 1;
            pedido.pessoa.querWhatsApp = q.inteiro(14) == 1;
        }
        pedidos.append(pedido);
    }
    if (q.falhou()) {
        qWarning("[Avisos] ler os avisos que falharam: %s", qPrintable(q.erro()));
        // Rows already read are thrown away, so a list cut short isn't taken for the whole.
        return {};
    }
    const QList<Refeito> refeitos = refazer(pedidos);
    for (qsizetype i = 0; i < r.size(); ++i) {
        // r, pedidos and refeitos grew row by row in the same order, so the same i serves all of
        // them.
        r[i].podeMandar = refeitos.at(i).ok;
        if (refeitos.at(i).ok)
            r[i].item = refeitos.at(i).item;
        else
            r[i].motivo = refeitos.at(i).motivo;
    }
    return r;
}

// Rebuilds the notice at the moment of sending, because the list on screen may be old and the
// charge paid since then. item and motivo may be null; each is written only in its own case.
bool avisoParaMandarDeNovo(const Registro &registro, Item *item, QString *motivo)
{
    Pedido pedido;
    pedido.referencia = registro.referencia;
    pedido.competencia = registro.competencia;
    pedido.canal = registro.canal;
    pedido.idPessoa = registro.idPessoa;
    // pessoaLida was left false, so the person is read again from the record.
    const QList<Refeito> r = refazer({pedido});
    if (!r.first().ok) {
        if (motivo)
            *motivo = r.first().motivo;
        return false;
    }
    if (item)
        *item = r.first().item;
    return true;
}

// Keeps the failures that can go again, except those whose charge, person and channel are already
// in pendentes; otherwise the person would get the same notice twice.
QList<Falhado> falhadosParaMandar(const QList<Item> &pendentes, int dias)
{
    QSet<QString> cobertos;
    for (const Item &it : pendentes) {
        // The parts are reference, month and person, then the channel. The comparison below must
        // build the key in the same way, or nothing matches.
        const QString base = it.referencia + QLatin1Char('|') + it.competencia + QLatin1Char('|') + QString::number(it.idPessoa);
        if (it.porEmail)
            cobertos.insert(base + QStringLiteral("|email"));
        if (it.porWhatsApp)
            cobertos.insert(base + QStringLiteral("|whatsapp"));
    }
    QList<Falhado> r;
    for (const Problema &p : problemas(dias)) {
        if (!p.podeMandar)
            continue;
        // What isn't "email" counts as WhatsApp, the same choice refazer makes.
        const QString canal = p.registro.canal == QLatin1String("email") ? QStringLiteral("email") : QStringLiteral("whatsapp");
        if (cobertos.contains(p.registro.referencia + QLatin1Char('|') + p.registro.competencia + QLatin1Char('|')
                              + QString::number(p.registro.idPessoa) + QLatin1Char('|') + canal))
            continue;
        Falhado f;
        f.item = p.item;
        const QString &t = p.registro.dataHora;
        // Cuts the text by position into day/month/year and hour, as in "dd/MM/yyyy HHhmm",
        // without the seconds. A text in another format is shown as it is.
        f.quando = dataDaHora(t).isValid() ? t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4)
                                                 + QLatin1Char(' ') + t.mid(11, 2) + QLatin1Char('h') + t.mid(14, 2)
                                           : t;
        f.detalhe = p.registro.detalhe;
        f.causa = p.registro.causa;
        // Kept in the original format because motivosDasFalhas compares it with the time of the
        // last success.
        f.dataHora = t;
        r.append(f);
    }
    return r;
}

// --- As causas ---

namespace {

struct DadosDaCausa
{
    Causa causa;
    const char *codigo;
    const char *nome;
};

// The codes are what the causa column of avisos_log holds: changing one makes the rows already
// saved with it read as Causa::Nenhuma. The names are only for display and can change.
const DadosDaCausa kCausas[] = {
    {Causa::SemCadastro, "sem_cadastro", "A imobiliária não está cadastrada neste computador (falta o token da API)"},
    {Causa::AcessoRecusado, "acesso_recusado", "O servidor não aceitou o acesso deste computador (o token ou a conta)"},
    {Causa::SemConexao, "sem_conexao", "Sem conexão com a internet ou com o servidor"},
    {Causa::ServidorOcupado, "servidor_ocupado", "O servidor estava fora do ar ou ocupado"},
    {Causa::WhatsAppNaoConfigurado, "whatsapp_nao_configurado", "O WhatsApp da imobiliária não está configurado no servidor"},
    {Causa::Recusado, "recusado", "Recusado pelo servidor"},
};

const DadosDaCausa *dadosDaCausa(Causa causa)
{
    for (const DadosDaCausa &d : kCausas)
        if (d.causa == causa)
            return &d;
    // Causa::Nenhuma has no entry, so its code and name come out empty.
    return nullptr;
}

// A hora do último aviso que saiu (só os de WhatsApp, quando pedido); vazio quando nenhum saiu ou a leitura falhou
QString ultimoQueSaiu(bool soWhatsApp)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(soWhatsApp ? QStringLiteral("SELECT data_hora FROM avisos_log WHERE sucesso = 1 AND canal = 'whatsapp' "
                                            "ORDER BY data_hora DESC LIMIT 1")
                           : QStringLiteral("SELECT data_hora FROM avisos_log WHERE sucesso = 1 ORDER BY data_hora DESC LIMIT 1"))) {
        qWarning("[Avisos] ler o último aviso que saiu: %s", qPrintable(ErroDoBanco::texto(q.lastError())));
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

QString codigoDaCausa(Causa causa)
{
    const DadosDaCausa *d = dadosDaCausa(causa);
    return d ? QString::fromLatin1(d->codigo) : QString();
}

// An empty or unknown code, as in rows saved without a cause, gives Causa::Nenhuma.
Causa causaDoCodigo(const QString &codigo)
{
    for (const DadosDaCausa &d : kCausas)
        if (codigo == QLatin1String(d.codigo))
            return d.causa;
    return Causa::Nenhuma;
}

QString nomeDaCausa(Causa causa)
{
    const DadosDaCausa *d = dadosDaCausa(causa);
    return d ? QString::fromUtf8(d->nome) : QString();
}

// Empty for the causes that ask nothing of the user, such as no connection or a busy server.
QString comoResolver(Causa causa)
{
    switch (causa) {
    case Causa::SemCadastro:
        return ApiHttp::comoCadastrar();
    case Causa::AcessoRecusado:
        return QStringLiteral("Confira o token da API em Configurações → Sistema; se ele estiver certo, fale "
                              "com a Ondrel Tec sobre a conta da imobiliária.");
    case Causa::WhatsAppNaoConfigurado:
        return QStringLiteral("Peça à Ondrel Tec para configurar o WhatsApp da imobiliária; até lá, os avisos "
                              "por WhatsApp não saem.");
    default:
        return QString();
    }
}

// Without a cause, the detail is the whole text. For the others, it follows the name after a dash,
// and the dash is left out when there is no detail.
QString textoDaFalha(Causa causa, const QString &detalhe)
{
    switch (causa) {
    case Causa::Nenhuma:
        return detalhe;
    case Causa::SemCadastro:
    case Causa::AcessoRecusado:
        // O detalhe não diz mais que isso (o das linhas antigas era só o código da recusa, que este computador
        // mesmo deu quando não tinha o token)
        return nomeDaCausa(causa) + QStringLiteral(": o aviso não foi mandado. ") + comoResolver(causa);
    default:
        return nomeDaCausa(causa) + (detalhe.isEmpty() ? QString() : QStringLiteral(" — ") + detalhe);
    }
}

// Groups the failures by reason, counts each group and marks the reasons that still hold, with
// what to do about them.
QList<MotivoDasFalhas> motivosDasFalhas(const QList<Falhado> &falhas)
{
    // O que diz se uma causa ainda vale, lido só quando alguma falha precisa
    std::optional<bool> semToken;
    // Without a value means not read yet, which is different from read and empty; each one is read
    // at most once per call.
    std::optional<QString> ultimo, ultimoWhatsApp;
    auto persiste = [&](const Falhado &f) {
        switch (f.causa) {
        case Causa::SemCadastro:
            if (!semToken)
                semToken = ApiHttp::tokenApi().isEmpty();
            return *semToken;
        case Causa::AcessoRecusado:
            if (!ultimo)
                ultimo = ultimoQueSaiu(false);
            // A notice that went out after the failure shows that the access is working again. The
            // comparison is between texts; when none ever went out, the empty text is never
            // greater and the cause still holds.
            return !(*ultimo > f.dataHora);
        case Causa::WhatsAppNaoConfigurado:
            // Only WhatsApp successes count: an e-mail that went out says nothing about the
            // WhatsApp configuration.
            if (!ultimoWhatsApp)
                ultimoWhatsApp = ultimoQueSaiu(true);
            return !(*ultimoWhatsApp > f.dataHora);
        default:
            // The other causes belong to one attempt and don't say that the next one will fail.
            return false;
        }
    };

    QList<MotivoDasFalhas> r;
    QHash<QString, qsizetype> posicao; // causa (com o detalhe, quando é ele que diz o motivo) → posição em r
    for (const Falhado &f : falhas) {
        // Uma recusa só se explica pelo texto dela (quase sempre o do servidor); a linha antiga, pelo que gravou
        const bool peloDetalhe = f.causa == Causa::Nenhuma || f.causa == Causa::Recusado;
        // Two refusals with different texts make two groups, "recusado|..." each with its text,
        // while all the connection failures fall under "sem_conexao".
        const QString chave = codigoDaCausa(f.causa) + (peloDetalhe ? QStringLiteral("|") + f.detalhe.trimmed() : QString());
        const bool vale = persiste(f);
        auto it = posicao.constFind(chave);
        if (it == posicao.cend()) {
            MotivoDasFalhas m;
            m.causa = f.causa;
            m.texto = peloDetalhe ? f.detalhe.trimmed() : nomeDaCausa(f.causa);
            if (m.texto.isEmpty())
                m.texto = QStringLiteral("Não saiu (o motivo não ficou gravado)");
            m.persiste = vale;
            // Stores the position and not a pointer, since append can move the elements of r. The
            // insert comes before the append, so r.size() is the place the new one will take.
            it = posicao.insert(chave, r.size());
            r.append(m);
        }
        MotivoDasFalhas &m = r[*it];
        ++m.quantos;
        // A single failure that no longer holds is enough to unmark the whole group.
        m.persiste = m.persiste && vale;
    }
    for (MotivoDasFalhas &m : r) {
        if (!m.persiste)
            continue;
        m.resolver = comoResolver(m.causa);
        // These two stop the notices of both channels; a missing WhatsApp configuration still lets
        // the e-mails out.
        m.impedeTudo = m.causa == Causa::SemCadastro || m.causa == Causa::AcessoRecusado;
    }
    // Os motivos mais frequentes primeiro; no empate, a ordem das falhas (as mais novas primeiro)
    std::stable_sort(r.begin(), r.end(),
                     [](const MotivoDasFalhas &a, const MotivoDasFalhas &b) { return a.quantos > b.quantos; });
    return r;
}

} // namespace Avisos
