/*
 * Keeps maintenance requests and their history in the local database and ties a concluded request
 * to the money it generates, either an extra charge to the tenant or a discount on the owner's
 * repasse. Concluding validates first, then writes the charge or discount, the request and a
 * history line in one transaction; the ids saved in the request let reopening find and undo them.
 * The public write functions demand level 2 on the module, while the SemConferir variants skip
 * that check. Failures come back as false with an optional message, and plain reads answer with an
 * empty or zero result. The list takes a separate path: a direct read, sorted in memory.
 */
#include "chamados/Chamados.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace Chamados {

namespace {

const QString kModulo = QStringLiteral("chamados");

// Local time in a fixed-width format, so sorting the stored text also sorts by time. Two notes can
// share the same second, which is why andamento() also orders by rowid.
QString agoraComoTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString mesCorrente() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

// Null, empty or malformed text gives an invalid QDate, which the rest of the code tests with
// isValid() instead of treating as an error.
QDate lerData(const QVariant &v) { return QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")); }

void porErro(QString *erro, const QString &texto)
{
    // The message pointer is optional, so callers that only need the true or false result may pass
    // null.
    if (erro)
        *erro = texto;
}

// Dinheiro do banco: texto com dois decimais e ponto, feito dos centavos (sem o erro do double)
QString valorGravado(qint64 centavos)
{
    // The sign is taken off before dividing because integer division would lose it on small
    // amounts: -5 gives 0 and 5, written "-0.05", and 1250 gives "12.50". The two-digit padding
    // keeps 5 centavos from becoming "0.5".
    const bool negativo = centavos < 0;
    const qint64 a = negativo ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Custo abaixo de meio centavo não é custo
bool temCusto(double custo) { return Dinheiro::centavos(custo) >= 1; }

// Rounds before formatting, so the text shown does not depend on stray digits of the double.
QString dinheiro(double valor) { return Lancamentos::dinheiro(Dinheiro::arredondar(valor)); }

// Runs on the caller's query object and opens no transaction itself: it joins the one already
// open, if there is one. On failure the reason stays in q.lastError() for the caller to report.
// The text is trimmed and cut to 1000 characters.
bool anotarNaTransacao(QSqlQuery &q, qint64 idChamado, const QString &texto)
{
    q.prepare(QStringLiteral("INSERT INTO chamado_andamento (id, id_chamado, em, login, texto) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(DbLocal::novoId(QStringLiteral("chamado_andamento")));
    q.addBindValue(idChamado);
    q.addBindValue(agoraComoTexto());
    q.addBindValue(AuthSistema::loginAtual());
    q.addBindValue(texto.trimmed().left(1000));
    return q.exec();
}

// One row for the contract and month is enough to count the repasse as made. A query that fails
// also answers false.
bool repasseFeito(qint64 idContrato, const QString &competencia)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM repasses WHERE id_contrato = ? AND competencia = ? LIMIT 1"));
    q.addBindValue(idContrato);
    q.addBindValue(competencia);
    return q.exec() && q.next();
}

} // namespace

// A gravação sem a conferência do nível: a entrada do portal roda para quem abre a lista
bool salvarSemConferir(Chamado &c, QString *erro);
bool anotarSemConferir(qint64 idChamado, const QString &texto, QString *erro);

// --- Vocabulário ---

Pares categorias()
{
    // The first text of each pair is the key that is matched against the stored category, and the
    // second is only for display. Renaming a key would make existing rows show the raw key, since
    // nomeDaCategoria() would no longer find it.
    return {{QStringLiteral("hidraulica"), QStringLiteral("Hidráulica (vazamento, entupimento)")},
            {QStringLiteral("eletrica"), QStringLiteral("Elétrica")},
            {QStringLiteral("telhado"), QStringLiteral("Telhado e infiltração")},
            {QStringLiteral("pintura"), QStringLiteral("Pintura e reboco")},
            {QStringLiteral("fechadura"), QStringLiteral("Fechadura, portão e portas")},
            {QStringLiteral("vidros"), QStringLiteral("Vidros e janelas")},
            {QStringLiteral("aparelhos"), QStringLiteral("Aparelhos (aquecedor, interfone...)")},
            {QStringLiteral("outros"), QStringLiteral("Outros")}};
}

QString nomeDaCategoria(const QString &chave)
{
    // Built once, on the first call, because this lookup may run many times.
    static const Pares lista = categorias();
    for (const auto &p : lista)
        if (p.first == chave)
            return p.second;
    // An unknown key is shown as it is, so a category outside the list still appears on screen.
    return chave;
}

QString nomeDaSituacao(const QString &chave)
{
    if (chave == QLatin1String("aberto"))
        return QStringLiteral("Aberto");
    if (chave == QLatin1String("agendado"))
        return QStringLiteral("Agendado");
    if (chave == QLatin1String("concluido"))
        return QStringLiteral("Concluído");
    if (chave == QLatin1String("cancelado"))
        return QStringLiteral("Cancelado");
    // As with categories, an unexpected state is shown raw instead of being hidden.
    return chave;
}

QString nomeDeQuemPaga(const QString &chave)
{
    if (chave == QLatin1String("inquilino"))
        return QStringLiteral("o inquilino");
    if (chave == QLatin1String("imobiliaria"))
        return QStringLiteral("a imobiliária");
    // Every other value, including an empty one, means the owner. carregar() and concluir() follow
    // the same default, so the three must change together.
    return QStringLiteral("o proprietário");
}

// The same two states are written out in the SQL of abertos(), lista() and
// autorizacoesNosAbertos(); a new open state has to be added there too.
bool situacaoAberta(const QString &s) { return s == QLatin1String("aberto") || s == QLatin1String("agendado"); }

// --- O chamado e o andamento ---

Chamado carregar(qint64 id)
{
    // A missing row and a failed query both return this untouched record. Callers recognise it by
    // testing for an id that is not positive.
    Chamado c;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, id_imovel, id_contrato, id_solicitante, aberto_em, categoria, prioridade, descricao, "
                             "situacao, agendado_para, prestador, concluido_em, custo, quem_paga, id_lancamento, id_desconto, "
                             "competencia_desconto FROM chamados WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return c;
    c.id = q.value(0).toLongLong();
    c.id_imovel = q.value(1).toLongLong();
    c.id_contrato = q.value(2).toLongLong();
    c.id_solicitante = q.value(3).toLongLong();
    c.aberto_em = lerData(q.value(4));
    c.categoria = q.value(5).toString();
    // Anything other than "urgente" is read as normal, so the rest of the program deals with two
    // priorities only.
    c.prioridade = q.value(6).toString() == QLatin1String("urgente") ? QStringLiteral("urgente") : QStringLiteral("normal");
    c.descricao = q.value(7).toString();
    c.situacao = q.value(8).toString();
    c.agendado_para = lerData(q.value(9));
    c.prestador = q.value(10).toString();
    c.concluido_em = lerData(q.value(11));
    c.custo = q.value(12).toDouble();
    c.quem_paga = q.value(13).toString();
    // A row with no payer recorded is treated as the owner's, in line with the default used when
    // concluding.
    if (c.quem_paga.isEmpty())
        c.quem_paga = QStringLiteral("proprietario");
    c.id_lancamento = q.value(14).toLongLong();
    c.id_desconto = q.value(15).toLongLong();
    c.competencia_desconto = q.value(16).toString();
    return c;
}

bool salvarSemConferir(Chamado &c, QString *erro)
{
    // The id alone decides between inserting and updating, so a record must keep the id it was
    // loaded with or the save creates a second request.
    const bool novo = c.id <= 0;
    QSqlQuery q;
    // Both statements start with the same nine columns in the same order, which lets them share
    // the binds below. Only the tail differs: id, opening date and creation time for the insert,
    // id for the update. A new column must go into both statements at the same position. The
    // update leaves the opening date and the conclusion columns alone.
    if (novo)
        q.prepare(QStringLiteral("INSERT INTO chamados (id_imovel, id_contrato, id_solicitante, categoria, prioridade, descricao, "
                                 "situacao, agendado_para, prestador, id, aberto_em, criado_em) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    else
        q.prepare(QStringLiteral("UPDATE chamados SET id_imovel = ?, id_contrato = ?, id_solicitante = ?, categoria = ?, "
                                 "prioridade = ?, descricao = ?, situacao = ?, agendado_para = ?, prestador = ? WHERE id = ?"));
    q.addBindValue(c.id_imovel);
    q.addBindValue(c.id_contrato);
    q.addBindValue(c.id_solicitante);
    q.addBindValue(c.categoria);
    q.addBindValue(c.prioridade);
    q.addBindValue(c.descricao.trimmed());
    q.addBindValue(c.situacao);
    // An invalid date is stored as NULL through a typed null value, not as text.
    q.addBindValue(c.agendado_para.isValid() ? QVariant(c.agendado_para.toString(QStringLiteral("yyyy-MM-dd")))
                                             : QVariant(QMetaType::fromType<QString>()));
    q.addBindValue(c.prestador.trimmed());
    qint64 idNovo = 0;
    QDate abertoEm = c.aberto_em;
    if (novo) {
        // O id sorteado só fica no registro depois que a linha existe: uma falha aqui não deixa
        // um id sem linha para a próxima gravação "alterar"
        idNovo = DbLocal::novoId(QStringLiteral("chamados"));
        // An opening date already set by the caller is kept; today is only the fallback.
        if (!abertoEm.isValid())
            abertoEm = QDate::currentDate();
        q.addBindValue(idNovo);
        q.addBindValue(abertoEm.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(agoraComoTexto());
    } else {
        q.addBindValue(c.id);
    }
    if (!q.exec()) {
        porErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    // The caller's record changes only after the insert has succeeded. For an update, SQLite
    // counts matched rows even when the values are the same, so a count other than one means the
    // id is gone, not that nothing was edited.
    if (novo) {
        c.id = idNovo;
        c.aberto_em = abertoEm;
    } else if (q.numRowsAffected() != 1) {
        porErro(erro, QStringLiteral("Chamado não encontrado."));
        return false;
    }
    return true;
}

bool salvar(Chamado &c, QString *erro)
{
    if (!Usuarios::exigirNivel(kModulo, 2, erro))
        return false;
    return salvarSemConferir(c, erro);
}

QList<Andamento> andamento(qint64 idChamado)
{
    QList<Andamento> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // rowid settles notes written in the same second, keeping them in the order they were
    // inserted.
    q.prepare(QStringLiteral("SELECT em, login, texto FROM chamado_andamento WHERE id_chamado = ? ORDER BY em, rowid"));
    q.addBindValue(idChamado);
    // A failed read looks the same to the caller as a request with no history.
    if (!q.exec())
        return lista;
    while (q.next())
        lista.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return lista;
}

bool anotarSemConferir(qint64 idChamado, const QString &texto, QString *erro)
{
    QSqlQuery q;
    // A single INSERT needs no transaction of its own, so the same helper serves here and inside
    // concluir() and reabrir().
    if (!anotarNaTransacao(q, idChamado, texto)) {
        porErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    return true;
}

bool anotar(qint64 idChamado, const QString &texto, QString *erro)
{
    if (!Usuarios::exigirNivel(kModulo, 2, erro))
        return false;
    return anotarSemConferir(idChamado, texto, erro);
}

QPair<int, int> abertos()
{
    QSqlQuery q;
    // In SQLite a comparison yields 0 or 1, so the SUM counts the urgent ones: three open requests
    // with one urgent give {3, 1}. With no rows SUM is NULL, and COALESCE turns it into 0.
    if (!q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(prioridade = 'urgente'), 0) FROM chamados "
                               "WHERE situacao IN ('aberto', 'agendado')"))
        || !q.next())
        return {0, 0};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

QString pastaDasFotos(qint64 idChamado)
{
    // The folder is named after the request id, so it only makes sense for a request that has been
    // saved.
    return DbLocal::pastaDeDados() + QStringLiteral("/db/chamados/") + QString::number(idChamado);
}

int quantasFotos(qint64 idChamado)
{
    // An unsaved request has no folder of its own. For a saved one, a folder that does not exist
    // simply lists no files and the count is 0.
    if (idChamado <= 0)
        return 0;
    // Só arquivos (pastas não), ".jpg" em qualquer caixa
    int n = 0;
    for (const QString &nome : QDir(pastaDasFotos(idChamado)).entryList(QDir::Files | QDir::Hidden))
        if (nome.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            ++n;
    return n;
}

// --- Contrato, conclusão e reabertura ---

qint64 contratoAtivo(qint64 idImovel)
{
    // If the property has more than one active contract, the one that started last wins. Zero
    // stands for none and also for a failed query.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id FROM contratos WHERE id_imovel = ? AND situacao = 'ativo' ORDER BY inicio DESC LIMIT 1"));
    q.addBindValue(idImovel);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 inquilinoDoContrato(qint64 idContrato)
{
    // A contract may have several tenants; the first one recorded is the one who gets the charge.
    // Zero means there is none.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_pessoa FROM contrato_pessoas WHERE id_contrato = ? AND papel = 'locatario' "
                             "ORDER BY rowid LIMIT 1"));
    q.addBindValue(idContrato);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 contratoDoChamado(const Chamado &c)
{
    // The contract saved in the request is used only while it is still active. If request 7 points
    // to contract 12, already ended, and the property now has active contract 15, the cost goes to
    // 15; with no active contract the result is 0.
    if (c.id_contrato > 0) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT situacao FROM contratos WHERE id = ?"));
        q.addBindValue(c.id_contrato);
        if (q.exec() && q.next() && q.value(0).toString() == QLatin1String("ativo"))
            return c.id_contrato;
    }
    return contratoAtivo(c.id_imovel);
}

QString descricaoDoConserto(const Chamado &c)
{
    // Line breaks and repeated spaces collapse so the text fits on one line of a charge. Up to 70
    // characters pass whole; an 80-character text keeps its first 67 plus the dots, again 70.
    QString texto = c.descricao.simplified();
    if (texto.size() > 70)
        texto = texto.left(67) + QStringLiteral("...");
    // Both values go into one arg() call, which replaces them in a single pass. Chained calls
    // would treat a "%1" or "%2" typed in the description as a placeholder.
    return QStringLiteral("Conserto (chamado nº %1): %2")
        .arg(QString::number(c.id), texto.isEmpty() ? nomeDaCategoria(c.categoria) : texto);
}

QString competenciaDoDesconto(qint64 idContrato)
{
    // O desconto num mês já repassado nunca seria descontado (e travaria a reabertura): vai para o
    // primeiro mês, do corrente em diante, cujo repasse deste contrato ainda não foi feito
    QDate mes = QDate::currentDate();
    // Only year and month matter here, so the walk uses the first day of each month. If it is May
    // and the repasses for May and June are made, the answer is July.
    mes = QDate(mes.year(), mes.month(), 1);
    // The limit of 240 months, twenty years, only guarantees that the loop ends; past it the next
    // month is returned without being checked.
    for (int i = 0; i < 240; ++i, mes = mes.addMonths(1)) {
        const QString competencia = mes.toString(QStringLiteral("yyyy-MM"));
        if (!repasseFeito(idContrato, competencia))
            return competencia;
    }
    return mes.toString(QStringLiteral("yyyy-MM"));
}

// Serves both as the preview text and as the validation for concluir(): an empty result means the
// request cannot be concluded this way, with the reason in erro. Any new refusal must therefore
// return an empty text, and any accepted case a non-empty one.
QString resumoDaConclusao(const Chamado &c, double custo, const QString &quemPaga, QString *erro)
{
    // The no-cost and agency-paid cases return before the contract is looked up, so a property
    // without an active contract can still have its request concluded in those two ways.
    if (!temCusto(custo))
        return QStringLiteral("Sem custo: o chamado só fica como concluído.");
    if (quemPaga == QLatin1String("imobiliaria"))
        return QStringLiteral("Custo de %1 por conta da imobiliária: só fica registrado.").arg(dinheiro(custo));
    const qint64 contrato = contratoDoChamado(c);
    if (contrato <= 0) {
        if (quemPaga == QLatin1String("inquilino"))
            porErro(erro, QStringLiteral("O imóvel não tem contrato ativo: não há inquilino para cobrar."));
        else
            porErro(erro, QStringLiteral("O imóvel não tem contrato ativo: não há repasse de onde descontar. Escolha "
                                         "\"a imobiliária\" e combine o pagamento com o proprietário por fora."));
        return QString();
    }
    // Tests for "not the tenant" instead of for the owner's key, so an unknown payer falls to the
    // owner, just as in concluir().
    if (quemPaga != QLatin1String("inquilino")) {
        const QString mes = competenciaDoDesconto(contrato);
        QString texto = QStringLiteral("Um desconto de %1 no repasse de %2 do proprietário (\"%3\").")
                            .arg(dinheiro(custo), Lancamentos::competenciaPorExtenso(mes), descricaoDoConserto(c));
        // O conserto que passa do que o mês tem a repassar deixa o proprietário devendo: a conferência diz quanto
        if (const QString aviso = Repasses::avisoDoDesconto(mes, contrato, custo); !aviso.isEmpty())
            texto += QStringLiteral("\n\n") + aviso;
        return texto;
    }
    // A charge needs a person to be addressed to, so an active contract alone is not enough for
    // this case.
    if (inquilinoDoContrato(contrato) <= 0) {
        porErro(erro, QStringLiteral("O contrato do imóvel não tem locatário."));
        return QString();
    }
    return QStringLiteral("Uma cobrança de %1 para o inquilino, em %2, junto com o aluguel (mesmo vencimento, aviso e PIX). "
                          "O dinheiro fica com a imobiliária (não vai no repasse).")
        .arg(dinheiro(custo), Lancamentos::competenciaPorExtenso(mesCorrente()));
}

bool concluir(qint64 id, const QDate &data, double custo, const QString &quemPaga, QString *erro)
{
    if (!Usuarios::exigirNivel(kModulo, 2, erro))
        return false;
    const Chamado c = carregar(id);
    if (c.id <= 0) {
        porErro(erro, QStringLiteral("Chamado não encontrado."));
        return false;
    }
    // Concluir de novo lançaria uma segunda cobrança (ou desconto) e perderia o elo da primeira
    if (c.situacao == QLatin1String("concluido")) {
        porErro(erro, QStringLiteral("O chamado já está concluído."));
        return false;
    }
    // The same rules that produced the preview are applied again to the freshly loaded record,
    // since the contract or the request may have changed since the user saw it.
    QString motivo;
    if (resumoDaConclusao(c, custo, quemPaga, &motivo).isEmpty()) {
        porErro(erro, motivo);
        return false;
    }
    const QString competencia = mesCorrente();
    const qint64 contrato = contratoDoChamado(c);
    // The amount is turned into whole centavos once, and both the charge or discount and the
    // request are written from that number, so they cannot differ by a rounding.
    const qint64 centavos = Dinheiro::centavos(custo);
    const bool comCusto = temCusto(custo);

    // From here on the charge or discount, the request and the history line are confirmed together
    // at the end. Each early return leaves the transaction unconfirmed, so a failure must not be
    // skipped over.
    Transacao t;
    if (!t.ok()) {
        porErro(erro, t.erro());
        return false;
    }
    QSqlQuery q;
    qint64 idLancamento = 0;
    qint64 idDesconto = 0;
    QString competenciaDesconto;
    const QString agora = agoraComoTexto();
    if (comCusto && quemPaga == QLatin1String("inquilino")) {
        // Day 10 is used only if the contract row cannot be read; normally the charge falls due on
        // the contract's own day, following the rent's payment form.
        int dia = 10;
        QSqlQuery d;
        d.prepare(QStringLiteral("SELECT dia_vencimento FROM contratos WHERE id = ?"));
        d.addBindValue(contrato);
        if (d.exec() && d.next())
            dia = d.value(0).toInt();
        const QDate vencimento = Lancamentos::vencimento(competencia, dia, Lancamentos::formaDoAluguel(contrato));
        const qint64 novo = DbLocal::novoId(QStringLiteral("lancamentos"));
        // The charge is an open "extra" item for the current month. The final zero goes into
        // repassar, which matches the preview's statement that this money stays with the agency.
        q.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, "
                                 "descricao, valor, vencimento, situacao, criado_em, id_encargo, repassar) "
                                 "VALUES (?, ?, ?, ?, ?, 0, 'extra', ?, ?, ?, 'aberto', ?, 0, 0)"));
        q.addBindValue(novo);
        q.addBindValue(competencia);
        q.addBindValue(inquilinoDoContrato(contrato));
        q.addBindValue(c.id_imovel);
        q.addBindValue(contrato);
        q.addBindValue(descricaoDoConserto(c));
        q.addBindValue(valorGravado(centavos));
        q.addBindValue(vencimento.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(agora);
        if (!q.exec()) {
            porErro(erro, ErroDoBanco::texto(q.lastError()));
            return false;
        }
        // Kept only once the row exists, then saved in the request, where reabrir() looks for it.
        idLancamento = novo;
    } else if (comCusto && quemPaga != QLatin1String("imobiliaria")) {
        // The discount may land in a later month than the current one, so the chosen month is
        // stored with the discount and also in the request.
        competenciaDesconto = competenciaDoDesconto(contrato);
        const qint64 novo = DbLocal::novoId(QStringLiteral("repasse_descontos"));
        q.prepare(QStringLiteral("INSERT INTO repasse_descontos (id, competencia, id_contrato, descricao, valor, criado_em, tipo) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'conserto')"));
        q.addBindValue(novo);
        q.addBindValue(competenciaDesconto);
        q.addBindValue(contrato);
        q.addBindValue(descricaoDoConserto(c).left(120));
        q.addBindValue(valorGravado(centavos));
        q.addBindValue(agora);
        if (!q.exec()) {
            porErro(erro, ErroDoBanco::texto(q.lastError()));
            return false;
        }
        idDesconto = novo;
        // O conserto sai do repasse do mês: a conta do repasse ainda não paga segue o líquido
        QString erroDasContas;
        // Has to run after the insert and inside the same transaction, so that the payable account
        // is worked out with the new discount included. If it fails, the discount is not confirmed
        // either.
        if (!ContasPagar::acompanharRepasses(competenciaDesconto, int(contrato), &erroDasContas)) {
            porErro(erro, erroDasContas);
            return false;
        }
    }
    // Só o chamado ainda não concluído, exatamente uma linha (outro computador pode ter concluído antes)
    q.prepare(QStringLiteral("UPDATE chamados SET situacao = 'concluido', concluido_em = ?, custo = ?, quem_paga = ?, "
                             "id_lancamento = ?, id_desconto = ?, competencia_desconto = ? "
                             "WHERE id = ? AND situacao <> 'concluido'"));
    // Without a valid date the conclusion is dated today.
    q.addBindValue((data.isValid() ? data : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd")));
    // A cost too small to count is stored as 0.00, the same rule that decided whether to create a
    // charge or discount.
    q.addBindValue(valorGravado(comCusto ? centavos : 0));
    q.addBindValue(quemPaga);
    q.addBindValue(idLancamento);
    q.addBindValue(idDesconto);
    // The month is filled only when there is a discount; with a tenant charge or no cost it stays
    // NULL.
    q.addBindValue(idDesconto > 0 ? QVariant(competenciaDesconto) : QVariant(QMetaType::fromType<QString>()));
    q.addBindValue(id);
    if (!q.exec()) {
        porErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    // The state was checked when the request was loaded, but it may have changed since. Leaving
    // here also drops the charge or discount inserted above, so a request concluded on another
    // computer is not charged twice.
    if (q.numRowsAffected() != 1) {
        porErro(erro, QStringLiteral("O chamado já está concluído."));
        return false;
    }
    if (!anotarNaTransacao(q, id,
                           QStringLiteral("Concluído. Custo %1; quem paga: %2.")
                               .arg(dinheiro(comCusto ? custo : 0), nomeDeQuemPaga(quemPaga)))) {
        porErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    if (!t.confirmar())
        return false;
    return true;
}

bool reabrir(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(kModulo, 2, erro))
        return false;
    // The checks before the transaction exist to explain a refusal in precise words, saying what
    // must be undone first. The deletions come only after them.
    const Chamado c = carregar(id);
    if (c.id <= 0) {
        porErro(erro, QStringLiteral("Chamado não encontrado."));
        return false;
    }
    QSqlQuery q;
    if (c.id_lancamento > 0) {
        q.prepare(QStringLiteral("SELECT situacao, forma_pagamento FROM lancamentos WHERE id = ?"));
        q.addBindValue(c.id_lancamento);
        if (q.exec() && q.next() && q.value(0).toString() == QLatin1String("pago")) {
            // A quitada pelos créditos do acerto não se desfaz em Cobranças: quem a desfaz é a reabertura do contrato
            if (q.value(1).toString() == Lancamentos::kFormaDaRescisao)
                porErro(erro, QStringLiteral("A cobrança deste conserto foi quitada no acerto da rescisão do contrato: reabra o "
                                             "contrato antes (Contratos), o que desfaz o acerto no livro."));
            else
                porErro(erro, QStringLiteral("A cobrança deste conserto já foi paga pelo inquilino: desfaça o recebimento "
                                             "antes (Cobranças)."));
            return false;
        }
    }
    if (c.id_desconto > 0) {
        // The repasse is matched to the discount by contract and month, not by an id. Finding one
        // means the month was already settled with this discount in it.
        q.prepare(QStringLiteral("SELECT 1 FROM repasses r JOIN repasse_descontos d ON d.id_contrato = r.id_contrato "
                                 "AND d.competencia = r.competencia WHERE d.id = ? LIMIT 1"));
        q.addBindValue(c.id_desconto);
        if (q.exec() && q.next()) {
            porErro(erro, QStringLiteral("O desconto deste conserto já entrou num repasse feito: desfaça o repasse antes "
                                         "(Repasses)."));
            return false;
        }
    }
    const QString falha = QStringLiteral("Não foi possível reabrir o chamado.");
    Transacao t;
    if (!t.ok()) {
        porErro(erro, falha);
        return false;
    }
    if (c.id_lancamento > 0) {
        // The condition on the state makes the DELETE skip a paid charge without reporting an
        // error, so success alone proves nothing; the SELECT that follows tells whether the row is
        // still there. A charge that was already gone passes, and the reopening goes on.
        q.prepare(QStringLiteral("DELETE FROM lancamentos WHERE id = ? AND situacao <> 'pago'"));
        q.addBindValue(c.id_lancamento);
        if (!q.exec()) {
            porErro(erro, falha);
            return false;
        }
        // Paga entre a conferência e agora: a cobrança fica, e o chamado também
        QSqlQuery paga;
        paga.prepare(QStringLiteral("SELECT 1 FROM lancamentos WHERE id = ?"));
        paga.addBindValue(c.id_lancamento);
        if (paga.exec() && paga.next()) {
            porErro(erro, QStringLiteral("A cobrança deste conserto já foi paga pelo inquilino: desfaça o recebimento antes "
                                         "(Cobranças)."));
            return false;
        }
    }
    if (c.id_desconto > 0) {
        // O mês e o contrato do desconto, para a conta do repasse voltar a ter o que ele tirava
        QString mesDoDesconto;
        int contratoDoDesconto = 0;
        // Must be read before the DELETE, because the month and contract are needed afterwards and
        // the row will no longer exist.
        q.prepare(QStringLiteral("SELECT competencia, id_contrato FROM repasse_descontos WHERE id = ?"));
        q.addBindValue(c.id_desconto);
        if (q.exec() && q.next()) {
            mesDoDesconto = q.value(0).toString();
            contratoDoDesconto = q.value(1).toInt();
        }
        q.prepare(QStringLiteral("DELETE FROM repasse_descontos WHERE id = ?"));
        q.addBindValue(c.id_desconto);
        if (!q.exec()) {
            porErro(erro, falha);
            return false;
        }
        QString erroDasContas;
        // Called after the deletion so that the recalculation no longer counts the discount.
        if (!ContasPagar::acompanharRepasses(mesDoDesconto, contratoDoDesconto, &erroDasContas)) {
            porErro(erro, erroDasContas);
            return false;
        }
    }
    // The links are cleared so that a later conclusion starts afresh, while custo and quem_paga
    // keep their last values. The current state is not tested, so a cancelled request also goes
    // back to open through here.
    q.prepare(QStringLiteral("UPDATE chamados SET situacao = 'aberto', concluido_em = '', id_lancamento = 0, id_desconto = 0, "
                             "competencia_desconto = '' WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1) {
        porErro(erro, falha);
        return false;
    }
    // Decided from the record loaded at the start, since the row itself now has both ids at zero.
    const bool tinha = c.id_lancamento > 0 || c.id_desconto > 0;
    if (!anotarNaTransacao(q, id,
                           tinha ? QStringLiteral("Reaberto (a cobrança ou o desconto gerado na conclusão foi desfeito).")
                                 : QStringLiteral("Reaberto."))) {
        porErro(erro, falha);
        return false;
    }
    return t.confirmar();
}

QList<QPair<int, QString>> proprietariosDoImovel(int idImovel)
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    // The owner with the largest share comes first and equal shares go by name. An empty list
    // means no owners or a failed query.
    q.prepare(QStringLiteral("SELECT p.id, p.nome FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
                             "WHERE ip.id_imovel = ? ORDER BY ip.percentual DESC, p.nome"));
    q.addBindValue(idImovel);
    if (q.exec())
        while (q.next())
            lista.append({q.value(0).toInt(), q.value(1).toString()});
    return lista;
}

// --- A lista ---

namespace {
// "yyyy-MM-dd" dos bytes da célula, sem passar pelo formato do QDate (a lista lê dezenas de milhares)
QDate dataRapida(QByteArrayView t)
{
    // The exact length is tested first, which keeps the fixed positions below within range. Text
    // that also carries a time is longer than ten characters and gives an invalid date.
    if (t.size() != 10 || t.at(4) != '-' || t.at(7) != '-')
        return QDate();
    // Reads the digits from de up to, but not including, ate, and gives -1 at the first character
    // that is not a digit. "2024-03-09" yields 2024, 3 and 9.
    auto n = [&t](int de, int ate) {
        int v = 0;
        for (int i = de; i < ate; ++i) {
            const char c = t.at(i);
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int a = n(0, 4), m = n(5, 7), d = n(8, 10);
    // Only the digits are checked here; an impossible date such as month 13 is rejected by QDate
    // itself, which becomes invalid.
    return a < 0 || m < 0 || d < 0 ? QDate() : QDate(a, m, d);
}
} // namespace

std::vector<Linha> lista(const QString &filtro)
{
    std::vector<Linha> linhas;
    QString onde;
    // The filter only picks one of these fixed clauses and its text does not enter the SQL. Any
    // other value, including an empty one, lists every request.
    if (filtro == QLatin1String("abertos"))
        onde = QStringLiteral(" WHERE c.situacao IN ('aberto', 'agendado')");
    else if (filtro == QLatin1String("concluido"))
        onde = QStringLiteral(" WHERE c.situacao = 'concluido'");
    else if (filtro == QLatin1String("cancelado"))
        onde = QStringLiteral(" WHERE c.situacao = 'cancelado'");
    // Direto no SQLite (milhares de linhas); a descrição do imóvel vem na mesma consulta (a composição é
    // a de Imoveis::descricao), feita uma vez por imóvel; a ordem sai de uma chave por linha, fora do banco
    LeituraDireta q(sqlDaLista() + onde);
    // A chave de ordem: aberto, urgente, o dia (juliano, do mais novo) e o número
    struct Chave
    {
        qint64 grupo; // 0 aberto e urgente, 1 aberto, 2 fechado e urgente, 3 fechado; menos o dia
        qint64 id;
        size_t posicao;
    };
    // Sorting these small keys avoids moving whole rows around; posicao is the row's index in
    // linhas, so nothing may reorder that vector before the final copy.
    std::vector<Chave> chaves;
    chaves.reserve(1024);
    linhas.reserve(1024);
    // Many requests can belong to the same property, so its description is composed on first sight
    // and reused by id.
    QHash<int, QString> descricoes;
    descricoes.reserve(1024);
    while (q.proxima()) {
        Linha l;
        // The column numbers from here down follow the order of the SELECT in sqlDaLista().
        // Inserting a column in the middle there would shift the fields here without any compile
        // error.
        l.id = q.inteiro(0);
        l.aberto_em = dataRapida(q.bytes(1));
        l.id_imovel = int(q.inteiro(2));
        l.categoria = q.textoRepetido(3);
        l.descricao = q.texto(4);
        l.prioridade = q.textoRepetido(5);
        l.situacao = q.textoRepetido(6);
        l.agendado_para = dataRapida(q.bytes(7));
        l.custo = q.numero(8);
        l.quem_paga = q.textoRepetido(9);
        auto achada = descricoes.constFind(l.id_imovel);
        if (achada == descricoes.constEnd())
            // Sem a unidade (apagada em outro computador), o tipo vem nulo: sem descrição
            achada = descricoes.insert(l.id_imovel, q.nulo(11) ? QString()
                                                               : Imoveis::comporDescricao(q.texto(10), q.texto(11), q.texto(14),
                                                                                          q.texto(12), q.texto(13)));
        l.imovel = *achada;
        // Open or closed adds 0 or 2, and urgent or not adds 0 or 1: an ordinary open request gets
        // 1, and an urgent closed one gets 2.
        const qint64 grupo = (situacaoAberta(l.situacao) ? 0 : 2) + (l.prioridade == QLatin1String("urgente") ? 0 : 1);
        // Sem data válida, depois de todas as datas do grupo
        const qint64 dia = l.aberto_em.isValid() ? l.aberto_em.toJulianDay() : 0;
        // Group and day are packed into one number. 2^40 is far larger than any real Julian day,
        // so the groups cannot overlap: group 1 on day 2460000 gives 1099511627776 - 2460000 =
        // 1099509167776. Subtracting makes newer days smaller, so they come first, and a day of 0
        // ends its group.
        chaves.push_back({grupo * (qint64(1) << 40) - dia, l.id, linhas.size()});
        linhas.push_back(std::move(l));
    }
    // A read that broke off midway returns nothing, so a partial list is not mistaken for the full
    // one.
    if (q.falhou())
        return {};
    // On the same group and day, the higher request number comes first.
    std::sort(chaves.begin(), chaves.end(), [](const Chave &a, const Chave &b) {
        return a.grupo != b.grupo ? a.grupo < b.grupo : a.id > b.id;
    });
    // Each row is moved out once, in key order, which leaves linhas with emptied rows that must
    // not be read afterwards.
    std::vector<Linha> ordenadas;
    ordenadas.reserve(linhas.size());
    for (const Chave &c : chaves)
        ordenadas.push_back(std::move(linhas[c.posicao]));
    return ordenadas;
}

QString sqlDaLista()
{
    // The LEFT JOINs keep a request in the list even when its property or group row is missing.
    // The text ends without WHERE or ORDER BY because lista() appends its own filter right after
    // it.
    return QStringLiteral("SELECT c.id, c.aberto_em, c.id_imovel, c.categoria, c.descricao, c.prioridade, c.situacao, "
                          "c.agendado_para, c.custo, c.quem_paga, i.identificacao, i.tipo, i.endereco, i.nr, g.nome "
                          "FROM chamados c LEFT JOIN imoveis i ON i.id = c.id_imovel "
                          "LEFT JOIN grupos g ON g.id = i.id_grupo");
}

QPair<int, int> autorizacoesNosAbertos()
{
    QSqlQuery q;
    // The first number counts authorisations still pending and the second those answered, whether
    // yes or no. As in abertos(), the comparisons add up as 0 or 1 and COALESCE covers the case of
    // no rows.
    if (!q.exec(QStringLiteral("SELECT COALESCE(SUM(p.autorizacao = 'pendente'), 0), "
                               "COALESCE(SUM(p.autorizacao IN ('autorizo', 'nao_autorizo')), 0) FROM chamados_portal p "
                               "JOIN chamados c ON c.id = p.id_chamado WHERE c.situacao IN ('aberto', 'agendado') "
                               "AND p.id_portal <> ''"))
        || !q.next())
        return {0, 0};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

bool temAcessoAtivo()
{
    QSqlQuery q;
    // Only existence matters, so one row is enough. A failed query answers false, the same as
    // having no active access.
    return q.exec(QStringLiteral("SELECT 1 FROM portal_acessos WHERE revogado = 0 LIMIT 1")) && q.next();
}

} // namespace Chamados
