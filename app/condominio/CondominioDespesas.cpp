/*
 * Reads and writes the expenses, unit quotas and opening balance of a condominium with QSqlQuery
 * on the default connection, keeping no state between calls. Each write asks Usuarios::exigirNivel
 * first, then checks its input, then touches the database, and reports a refusal as false plus a
 * text in the optional erro. The two expense queries share one column list and one row reader,
 * which must agree on the column order. Months travel as "yyyy-MM" text and dates as "yyyy-MM-dd"
 * text, so SQL can compare them as plain strings. Quotas are read for the whole condominium at
 * once, with the payer already worked out by the query.
 */
#include "condominio/Condominio.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// The amount is bound as text with a decimal point and two places whatever the locale: 12.5 goes
// to SQL as "12.50".
QString dinheiroSql(double v) { return QString::number(Dinheiro::arredondar(v), 'f', 2); }

// A month is accepted when competenciaAnterior can name the month before it; an empty answer means
// it is refused.
bool ehMes(const QString &competencia) { return !Condominio::competenciaAnterior(competencia).isEmpty(); }

// "yyyy-MM-dd" válida ou vazio
QString dataOuVazio(const QString &data)
{
    // "2024-02-30" does not parse, so it comes back empty and is stored as no date, without an
    // error to the caller.
    const QDate d = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Returns false in both cases so that a caller can end with return falhou(q, erro). Call it before
// the query is reused, because lastError belongs to its latest execution.
bool falhou(const QSqlQuery &q, QString *erro)
{
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

} // namespace

QString Condominio::dinheiro(double valor)
{
    return Dinheiro::reais(valor);
}

// The order matters: the synonym table in nomeDaCategoria points at these positions, from 0 for
// "Água e esgoto" to 13 for "Outras". Inserting or moving a name means renumbering that table; the
// first name is also what the expense dialog proposes.
QStringList Condominio::categoriasDeDespesa()
{
    return {QStringLiteral("Água e esgoto"),         QStringLiteral("Energia elétrica"),
            QStringLiteral("Gás"),                   QStringLiteral("Limpeza e conservação"),
            QStringLiteral("Manutenção"),            QStringLiteral("Elevadores"),
            QStringLiteral("Jardinagem"),            QStringLiteral("Portaria e segurança"),
            QStringLiteral("Salários e encargos"),   QStringLiteral("Administração"),
            QStringLiteral("Seguro"),                QStringLiteral("Material de consumo"),
            QStringLiteral("Obras e reformas"),      QStringLiteral("Outras")};
}

namespace {

// Minúsculas, sem acentos e sem os brancos das pontas: "Água" e "agua" são a mesma palavra
QString dobrar(const QString &texto)
{
    QString r;
    // Form D splits an accented letter into the letter and a combining mark, and the category test
    // drops the mark: "Manutenção" becomes "manutencao".
    for (const QChar c : texto.trimmed().toLower().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r;
}

} // namespace

// Tries the full name, then the synonyms, then the first word of each name, all in folded form. A
// text that matches nothing comes back unchanged, so a category typed freely by the user survives.
QString Condominio::nomeDaCategoria(const QString &categoria)
{
    const QString chave = dobrar(categoria);
    if (chave.isEmpty())
        return categoria;
    const QStringList nomes = categoriasDeDespesa();
    for (const QString &nome : nomes)
        if (dobrar(nome) == chave)
            return nome;
    // O código curto: a primeira palavra do nome (no singular também) ou um sinônimo de uso comum
    static const QHash<QString, int> sinonimos{
        {QStringLiteral("esgoto"), 0},      {QStringLiteral("luz"), 1},         {QStringLiteral("eletricidade"), 1},
        {QStringLiteral("conservacao"), 3}, {QStringLiteral("elevador"), 5},    {QStringLiteral("jardim"), 6},
        {QStringLiteral("seguranca"), 7},   {QStringLiteral("salario"), 8},     {QStringLiteral("encargos"), 8},
        {QStringLiteral("obra"), 12},       {QStringLiteral("reforma"), 12},    {QStringLiteral("reformas"), 12},
        {QStringLiteral("outros"), 13},     {QStringLiteral("outro"), 13},      {QStringLiteral("outra"), 13}};
    // The keys must be written as dobrar leaves them, lower case and without accents: "Segurança"
    // is folded to "seguranca" and gives 7, "Portaria e segurança". The size test keeps an index
    // past the end of a shortened list from being read.
    const auto s = sinonimos.constFind(chave);
    if (s != sinonimos.constEnd() && *s < nomes.size())
        return nomes.at(*s);
    for (const QString &nome : nomes) {
        // "energia" finds "Energia elétrica" by its first word. Dropping one final s is not enough
        // for each plural: "elevadores" would give "elevadore", so "elevador" has its own entry
        // among the synonyms.
        const QString primeira = dobrar(nome).section(QLatin1Char(' '), 0, 0);
        if (primeira == chave || (primeira.endsWith(QLatin1Char('s')) && primeira.chopped(1) == chave))
            return nome;
    }
    return categoria;
}

namespace {

// A leitura que falha diz a razão em *erro (o balancete não sai com as despesas de menos)
QList<Condominio::Despesa> lerDespesas(QSqlQuery &q, QString *erro)
{
    QList<Condominio::Despesa> lista;
    // Cleared before the query runs, so an erro still empty after the call means that the read
    // went through to the end.
    if (erro)
        erro->clear();
    if (q.exec())
        while (q.next()) {
            Condominio::Despesa d;
            // The numbers are positions in kColunasDaDespesa; a column added or moved there has to
            // be added or moved here too.
            d.id = q.value(0).toLongLong();
            d.id_grupo = q.value(1).toInt();
            d.competencia = q.value(2).toString();
            d.categoria = q.value(3).toString();
            d.descricao = q.value(4).toString();
            d.fornecedor = q.value(5).toString();
            d.valor = q.value(6).toDouble();
            d.vencimento = q.value(7).toString();
            d.pago_em = q.value(8).toString();
            d.forma_pagamento = q.value(9).toString();
            d.rateavel = q.value(10).toInt() == 1;
            d.observacoes = q.value(11).toString();
            lista.append(d);
        }
    // A falha na consulta ou no meio das linhas (um passo seguinte do SQLite) não vira uma lista mais curta
    if (q.lastError().isValid()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler as despesas do condomínio: ") + ErroDoBanco::texto(q.lastError());
        // Rows already read are dropped as well. A caller that passes no erro gets an empty list,
        // the same as for a month without expenses.
        return {};
    }
    return lista;
}

// Ends in a space because the callers append their WHERE straight after it.
const char *const kColunasDaDespesa = "SELECT id, id_grupo, competencia, categoria, descricao, fornecedor, valor, vencimento, "
                                      "pago_em, forma_pagamento, rateavel, observacoes FROM condominio_despesas ";

} // namespace

QList<Condominio::Despesa> Condominio::despesasDoMes(int idGrupo, const QString &competencia, QString *erro)
{
    QSqlQuery q;
    // lerDespesas walks the rows once with next(), so the query need not keep earlier rows for
    // going back.
    q.setForwardOnly(true);
    // Expenses without a due date, whether NULL or '', sort first; the id settles equal dates so
    // the order stays the same between loads.
    q.prepare(QLatin1String(kColunasDaDespesa)
              + QStringLiteral("WHERE id_grupo = ? AND competencia = ? ORDER BY COALESCE(vencimento, ''), id"));
    q.addBindValue(idGrupo);
    q.addBindValue(competencia);
    return lerDespesas(q, erro);
}

// Selects by the day of payment and ignores the month the expense belongs to: one with competencia
// 2024-01 paid on 2024-02-05 is listed for 2024-02.
QList<Condominio::Despesa> Condominio::despesasPagasNoMes(int idGrupo, const QString &competencia, QString *erro)
{
    if (erro)
        erro->clear();
    const QDate inicio = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // A month that does not parse gives an empty list with erro left empty, so it is not reported
    // as a failure.
    if (!inicio.isValid())
        return {};
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QLatin1String(kColunasDaDespesa)
              + QStringLiteral("WHERE id_grupo = ? AND pago_em <> '' AND pago_em >= ? AND pago_em < ? ORDER BY pago_em, id"));
    q.addBindValue(idGrupo);
    q.addBindValue(inicio.toString(QStringLiteral("yyyy-MM-dd")));
    // The upper bound is the first day of the next month and is left out, which saves knowing the
    // month's length: "2024-12" takes from 2024-12-01 up to, but not including, 2025-01-01.
    q.addBindValue(inicio.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
    return lerDespesas(q, erro);
}

// Inserts when the id is zero or less and updates otherwise. The caller's despesa is changed only
// after the statement succeeds, when it receives the id and the rounded value.
bool Condominio::salvarDespesa(Despesa &despesa, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 2, erro))
        return false;
    if (!(Dinheiro::centavos(despesa.valor) > 0)) {
        if (erro)
            *erro = QStringLiteral("Informe o valor da despesa (maior que zero).");
        return false;
    }
    if (despesa.id_grupo <= 0 || !ehMes(despesa.competencia)) {
        if (erro)
            *erro = QStringLiteral("Escolha o condomínio e o mês da despesa.");
        return false;
    }
    const bool nova = despesa.id <= 0;
    qint64 id = despesa.id;
    if (nova) {
        QString detalhe;
        // The id is obtained before the INSERT and kept in a local, so a failed insert leaves
        // despesa still marked as new.
        id = DbLocal::novoId(QStringLiteral("condominio_despesas"), &detalhe);
        if (id <= 0) {
            if (erro)
                *erro = detalhe;
            return false;
        }
    }
    QSqlQuery q;
    // Both statements take the same eleven values in the same order and both end with the id; the
    // INSERT has criado_em just before it. That is why the INSERT lists id last, and a new column
    // must keep this arrangement.
    if (nova)
        q.prepare(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, fornecedor, "
                                 "valor, vencimento, pago_em, forma_pagamento, rateavel, observacoes, criado_em, id) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    else
        q.prepare(QStringLiteral("UPDATE condominio_despesas SET id_grupo = ?, competencia = ?, categoria = ?, descricao = ?, "
                                 "fornecedor = ?, valor = ?, vencimento = ?, pago_em = ?, forma_pagamento = ?, rateavel = ?, "
                                 "observacoes = ? WHERE id = ?"));
    q.addBindValue(despesa.id_grupo);
    q.addBindValue(despesa.competencia);
    // Cut to 40 characters only on the way to the table; the caller's despesa keeps the full text
    // until it is read again. The payment code below is cut to 20 in the same way.
    q.addBindValue(despesa.categoria.trimmed().left(40));
    q.addBindValue(despesa.descricao.trimmed());
    q.addBindValue(despesa.fornecedor.trimmed());
    q.addBindValue(dinheiroSql(despesa.valor));
    q.addBindValue(dataOuVazio(despesa.vencimento));
    q.addBindValue(dataOuVazio(despesa.pago_em));
    q.addBindValue(despesa.forma_pagamento.trimmed().left(20));
    q.addBindValue(despesa.rateavel ? 1 : 0);
    q.addBindValue(despesa.observacoes.trimmed());
    // The creation time is bound for a new row only, so an update leaves criado_em as it was.
    if (nova)
        q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    // An UPDATE that matches no row is not an SQL error; only the affected count tells that the
    // expense is gone.
    if (!nova && q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("A despesa não existe mais (outro computador pode tê-la excluído).");
        return false;
    }
    despesa.id = id;
    despesa.valor = Dinheiro::arredondar(despesa.valor);
    return true;
}

// Deleting asks for level 3 in "despesas", while saving asks for 2.
bool Condominio::excluirDespesa(qint64 id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM condominio_despesas WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return falhou(q, erro);
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("A despesa não existe mais.");
        return false;
    }
    return true;
}

// Gives one row for each active unit, even one without a row in cotas: it then has cota 0, fixed
// value 0 and ativa true, so it is charged by default. With several rows in cotas the lowest id
// counts. A responsavel above zero wins over tenant and owner; when nobody is found pagador is 0
// and the name is empty. A failed query returns an empty list.
QList<Condominio::CotaDaUnidade> Condominio::cotasDoCondominio(int idGrupo)
{
    QList<CotaDaUnidade> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // Quem paga sem responsável: o primeiro locatário (na ordem de inclusão) do primeiro contrato ativo que tem
    // um, senão o proprietário de maior parte — a mesma escolha de quemPaga, para todas as unidades de uma vez
    q.prepare(QStringLiteral(
        "SELECT u.id, u.identificacao, u.fracao_ideal, u.cota, u.responsavel, u.valor_fixo, u.ativa, u.pagador, "
        "COALESCE(p.nome, '') FROM (SELECT i.id, i.identificacao, i.fracao_ideal, COALESCE(c.id, 0) AS cota, "
        "COALESCE(c.id_responsavel, 0) AS responsavel, COALESCE(c.valor_fixo, 0) AS valor_fixo, "
        "COALESCE(c.ativo, 1) AS ativa, CASE WHEN COALESCE(c.id_responsavel, 0) > 0 THEN c.id_responsavel ELSE "
        "COALESCE((SELECT t.loc FROM (SELECT k.id_imovel AS imovel, (SELECT cp.id_pessoa FROM contrato_pessoas cp "
        "WHERE cp.id_contrato = k.id AND cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) AS loc FROM contratos k "
        "WHERE k.id_imovel = i.id AND k.situacao = 'ativo' ORDER BY k.id) t WHERE t.loc > 0 LIMIT 1), "
        "(SELECT ip.id_pessoa FROM imovel_proprietarios ip WHERE ip.id_imovel = i.id AND ip.id_pessoa > 0 "
        "ORDER BY ip.percentual DESC, ip.id_pessoa LIMIT 1), 0) END AS pagador "
        "FROM imoveis i LEFT JOIN cotas c ON c.id = (SELECT MIN(c2.id) FROM cotas c2 WHERE c2.id_imovel = i.id) "
        "WHERE i.id_grupo = ? AND i.ativo = 1) u LEFT JOIN pessoas p ON p.id = u.pagador ORDER BY u.id"));
    q.addBindValue(idGrupo);
    if (!q.exec())
        return lista;
    while (q.next()) {
        CotaDaUnidade c;
        c.imovel = q.value(0).toLongLong();
        c.unidade = q.value(1).toString();
        c.fracao = q.value(2).toDouble();
        c.cota = q.value(3).toLongLong();
        c.responsavel = q.value(4).toLongLong();
        c.valor_fixo = q.value(5).toDouble();
        c.ativa = q.value(6).toInt() == 1;
        c.pagador = q.value(7).toLongLong();
        c.nomePagador = q.value(8).toString();
        lista.append(c);
    }
    // As unidades na ordem das listas (Casa 2 antes de Casa 10), a mesma da nota fiscal e do balancete
    Agrupador::dasListas().ordenar(lista, [](const CotaDaUnidade &c) { return QStringView(c.unidade).trimmed(); });
    return lista;
}

bool Condominio::salvarCota(qint64 idImovel, qint64 idResponsavel, double valorFixo, bool ativa, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("cotas"), 2, erro))
        return false;
    // The isfinite test is needed because NaN < 0 is false and would pass the first test.
    if (valorFixo < 0 || !std::isfinite(valorFixo)) {
        if (erro)
            *erro = QStringLiteral("A cota fixa não pode ser negativa.");
        return false;
    }
    // Holds garantirCota and the UPDATE together; each early return below leaves without reaching
    // confirmar.
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    const qint64 cota = garantirCota(idImovel, erro);
    if (cota <= 0)
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cotas SET id_responsavel = ?, valor_fixo = ?, ativo = ? WHERE id = ?"));
    // Zero means that nobody was chosen, which makes cotasDoCondominio look for the tenant or the
    // owner; negative ids are brought to that same value.
    q.addBindValue(std::max<qint64>(0, idResponsavel));
    q.addBindValue(dinheiroSql(valorFixo));
    q.addBindValue(ativa ? 1 : 0);
    q.addBindValue(cota);
    if (!q.exec())
        return falhou(q, erro);
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// The balance lives in two settings per condominium; for group 7 they are "cond_saldo_mes_7" and
// "cond_saldo_valor_7". Without a valid month the stored value is ignored and the result has an
// empty competencia, which callers read as no opening balance.
Condominio::SaldoInicial Condominio::saldoInicial(int idGrupo)
{
    SaldoInicial s;
    const QString mes = CfgApp::valor(QStringLiteral("cond_saldo_mes_%1").arg(idGrupo));
    if (!ehMes(mes))
        return s;
    s.competencia = mes;
    s.valor = Dinheiro::arredondar(CfgApp::valor(QStringLiteral("cond_saldo_valor_%1").arg(idGrupo), QStringLiteral("0")).toDouble());
    return s;
}

// An empty competencia removes the opening balance by storing an empty month and "0". The value
// may be negative, for a condominium that owed money.
bool Condominio::salvarSaldoInicial(int idGrupo, const SaldoInicial &saldo, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("despesas"), 2, erro))
        return false;
    if (!saldo.competencia.isEmpty() && !ehMes(saldo.competencia)) {
        if (erro)
            *erro = QStringLiteral("O mês do saldo inicial não é válido.");
        return false;
    }
    // Month and value are separate settings; the transaction keeps a new month from being
    // confirmed beside the old value when the second write fails.
    Transacao t;
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    const bool tem = !saldo.competencia.isEmpty();
    if (!CfgApp::salvar(QStringLiteral("cond_saldo_mes_%1").arg(idGrupo), tem ? saldo.competencia : QString(), erro)
        || !CfgApp::salvar(QStringLiteral("cond_saldo_valor_%1").arg(idGrupo), tem ? dinheiroSql(saldo.valor) : QStringLiteral("0"), erro))
        return false;
    if (!t.confirmar()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

// The id after the name keeps condominiums of equal name in a fixed order. A failed query gives an
// empty list.
QList<QPair<int, QString>> Condominio::condominiosAtivos()
{
    QList<QPair<int, QString>> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, nome FROM grupos WHERE tipo = 'condominio' AND ativo = 1 ORDER BY ")
                + DbLocal::ordemAlfabetica(QStringLiteral("nome")) + QStringLiteral(", id")))
        return lista;
    while (q.next())
        lista.append({q.value(0).toInt(), q.value(1).toString()});
    return lista;
}
