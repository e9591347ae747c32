/*
 * Keeps the property sales in the local database: reading them, saving them, moving them through
 * the stages and noting what happened. Each write demands level 2 in "vendas", checks its input
 * and reports failure by returning false, with the reason in an optional text. A stage change and
 * a commission receipt pass through one transaction that also writes a note, so the sale and its
 * history move together. Single sales are read by carregar, which the commission report reuses row
 * by row, while the list runs its own joined query. Dates travel as yyyy-MM-dd text, empty when
 * not reached.
 */
#include "crm/Vendas.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "usuarios/AuthSistema.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>

namespace {

// Year first with fixed widths, so comparing the stored texts also compares the dates. The BETWEEN
// and ORDER BY clauses below depend on that.
const QString formatoData = QStringLiteral("yyyy-MM-dd");
const QString formatoMomento = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Serves both the stage and the payment lists with a linear search by code.
QString rotuloNaLista(const QList<QPair<QString, QString>> &lista, const QString &codigo)
{
    for (const auto &par : lista)
        if (par.first == codigo)
            return par.second;
    // An unknown code is shown as it is, so a stored value outside the list still appears on
    // screen instead of a blank.
    return codigo;
}

// The gate for codes about to be written. In mudarEtapa it also limits which texts can become part
// of a column name.
bool naLista(const QList<QPair<QString, QString>> &lista, const QString &codigo)
{
    for (const auto &par : lista)
        if (par.first == codigo)
            return true;
    return false;
}

// Só a data que se lê fica; '' e NULL (e o que não é data) valem como não alcançada
QString dataLida(const QVariant &valor)
{
    // A NULL becomes an empty text here, and an impossible day such as 2023-02-30 fails the parse
    // and also comes back empty.
    const QString texto = valor.toString();
    return QDate::fromString(texto, formatoData).isValid() ? texto : QString();
}

// "yyyy-MM-dd" lido sem o analisador de formatos do Qt (a lista lê milhares delas); inválida para o resto
QDate dataIso(QStringView t)
{
    // The length is tested first because the positions 4 and 7 are read in the same condition, and
    // a shorter text would be indexed past its end.
    if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return QDate();
    int n[3] = {0, 0, 0};
    // Start and width of year, month and day within the ten characters: 2024-03-15 fills n with
    // 2024, 3 and 15.
    const int inicio[3] = {0, 5, 8}, tamanho[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = inicio[k]; i < inicio[k] + tamanho[k]; ++i) {
            const QChar c = t[i];
            // Only the ASCII digits pass, which keeps the subtraction of '0' below between 0 and
            // 9.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QDate();
            n[k] = n[k] * 10 + (c.unicode() - '0');
        }
    // Ten well-placed digits can still be no date, such as 2023-02-29, so the calendar has the
    // last word.
    return QDate::isValid(n[0], n[1], n[2]) ? QDate(n[0], n[1], n[2]) : QDate();
}

// Money and percentages are bound as text with a point and two decimals whatever the system
// locale: 1234.5 goes as 1234.50.
QString decimais(double valor) { return QString::number(valor, 'f', 2); }

bool podeAlterar(QString *erro) { return Usuarios::exigirNivel(QStringLiteral("vendas"), 2, erro); }

// Every error pointer in this code may be null; going through here spares each caller the test.
void definirErro(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
}

// One shared text, because anotar compares against it to tell a missing sale from other failures.
const QString vendaNaoEncontrada = QStringLiteral("Venda não encontrada.");

// O texto sem brancos nas pontas e com até 1000 caracteres (sem partir um caractere de dois códigos)
QString textoDaAnotacao(const QString &texto)
{
    // Trimming comes before the limit, so blanks at the ends do not use up the 1000 characters.
    QString t = texto.trimmed();
    if (t.size() > 1000) {
        qsizetype corte = 1000;
        // If position 999 holds the first half of a surrogate pair, its second half would be cut
        // off; the text then ends at 999 units instead of 1000.
        if (t.at(corte - 1).isHighSurrogate())
            --corte;
        t.truncate(corte);
    }
    return t;
}

// A anotação da venda, só quando a venda existe; falso (com o erro do banco ou a venda que falta) quando não
// gravou
bool inserirAnotacao(qint64 idVenda, const QString &texto, QString *erro)
{
    QString erroDoId;
    const qint64 id = DbLocal::novoId(QStringLiteral("venda_andamento"), &erroDoId);
    if (id <= 0) {
        definirErro(erro, erroDoId);
        return false;
    }
    QSqlQuery q;
    // With INSERT ... SELECT ... WHERE EXISTS, the check and the write are a single statement. A
    // missing sale inserts zero rows without any SQL error, which is why the row count is tested
    // after exec.
    q.prepare(QStringLiteral("INSERT INTO venda_andamento (id, id_venda, em, login, texto) SELECT ?, ?, ?, ?, ? "
                             "WHERE EXISTS (SELECT 1 FROM vendas WHERE id = ?)"));
    q.addBindValue(id);
    q.addBindValue(idVenda);
    q.addBindValue(QDateTime::currentDateTime().toString(formatoMomento));
    q.addBindValue(AuthSistema::loginAtual());
    q.addBindValue(textoDaAnotacao(texto));
    // The sale id is bound twice: once as the note's id_venda and again, last, for the EXISTS
    // test.
    q.addBindValue(idVenda);
    if (!q.exec()) {
        definirErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    if (q.numRowsAffected() < 1) {
        definirErro(erro, vendaNaoEncontrada);
        return false;
    }
    return true;
}

// Uma atualização da venda e a sua anotação, juntas ou nada
bool atualizarComAnotacao(qint64 idVenda, const QString &sql, const QVariantList &valores, const QString &nota,
                          QString *erro)
{
    // Opened before the first query, so both the update and the note fall inside it. Every failure
    // below returns before confirmar is reached.
    Transacao t;
    if (!t.ok()) {
        definirErro(erro, t.erro());
        return false;
    }
    QSqlQuery q;
    q.prepare(sql);
    // Values are bound by position, so the caller must pass them in the order of the question
    // marks in its SQL, with the sale id last.
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    // An UPDATE whose id matches nothing succeeds in SQL; without this test a sale that no longer
    // exists would look updated.
    if (q.numRowsAffected() < 1) {
        definirErro(erro, vendaNaoEncontrada);
        return false;
    }
    if (!inserirAnotacao(idVenda, nota, erro))
        return false;
    if (!t.confirmar()) {
        definirErro(erro, t.erro());
        return false;
    }
    return true;
}

} // namespace

QList<QPair<QString, QString>> Vendas::etapas()
{
    // The order is the funnel itself: proximaEtapa walks it by position and needs "desistencia" to
    // stay last. Each code is also the prefix of its date column (sinal, sinal_em) and is written
    // out in the SQL of listar, so a new stage needs changes there, in dataDaEtapa and in carregar
    // too.
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("proposta"), QStringLiteral("Proposta")},
        {QStringLiteral("aceita"), QStringLiteral("Proposta aceita")},
        {QStringLiteral("sinal"), QStringLiteral("Sinal pago")},
        {QStringLiteral("contrato"), QStringLiteral("Contrato assinado")},
        {QStringLiteral("escritura"), QStringLiteral("Escritura / registro")},
        {QStringLiteral("concluida"), QStringLiteral("Concluída")},
        {QStringLiteral("desistencia"), QStringLiteral("Desistência")},
    };
    return lista;
}

QString Vendas::nomeDaEtapa(const QString &etapa) { return rotuloNaLista(etapas(), etapa); }

QString Vendas::proximaEtapa(const QString &etapa)
{
    // O funil vai de "proposta" a "concluida"; a desistência (a última da lista) não tem seguinte
    const auto lista = etapas();
    // With seven entries, i runs from 0 to 4: "escritura" at 4 gives "concluida" at 5.
    // "concluida", "desistencia" and unknown codes are never matched and give an empty text.
    for (qsizetype i = 0; i + 2 < lista.size(); ++i)
        if (lista.at(i).first == etapa)
            return lista.at(i + 1).first;
    return QString();
}

bool Vendas::aberta(const QString &etapa)
{
    // Whatever is not one of the two final stages counts as open, unknown codes included. The
    // "andamento" filter in listar repeats this rule in SQL, so both must change together.
    return etapa != QLatin1String("concluida") && etapa != QLatin1String("desistencia");
}

QList<QPair<QString, QString>> Vendas::formasDePagamento()
{
    // salvar accepts only these codes, on updates as well as on new sales; removing one would
    // block saving the sales that still carry it.
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("avista"), QStringLiteral("À vista")},
        {QStringLiteral("financiamento"), QStringLiteral("Financiamento bancário")},
        {QStringLiteral("parcelado"), QStringLiteral("Parcelado com o vendedor")},
        {QStringLiteral("permuta"), QStringLiteral("Permuta (com ou sem torna)")},
    };
    return lista;
}

QString Vendas::nomeDaForma(const QString &forma) { return rotuloNaLista(formasDePagamento(), forma); }

QString Vendas::titulo(qint64 idVenda)
{
    // Stays empty when the sale is not found or the query fails, and the title is then just "Venda
    // nº 12", without the dash.
    QString descricao;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_imovel FROM vendas WHERE id = ?"));
    q.addBindValue(idVenda);
    if (q.exec() && q.next())
        descricao = Imoveis::descricao(q.value(0).toInt());
    const QString titulo = QStringLiteral("Venda nº %1").arg(idVenda);
    return descricao.isEmpty() ? titulo : titulo + QStringLiteral(" - ") + descricao;
}

QDate Vendas::Venda::dataDaEtapa(const QString &codigo) const
{
    // Stays null for a code outside the list, which gives an invalid date, the same answer as for
    // a stage not yet reached.
    const QString *campo = nullptr;
    if (codigo == QLatin1String("proposta"))
        campo = &proposta_em;
    else if (codigo == QLatin1String("aceita"))
        campo = &aceita_em;
    else if (codigo == QLatin1String("sinal"))
        campo = &sinal_em;
    else if (codigo == QLatin1String("contrato"))
        campo = &contrato_em;
    else if (codigo == QLatin1String("escritura"))
        campo = &escritura_em;
    else if (codigo == QLatin1String("concluida"))
        campo = &concluida_em;
    else if (codigo == QLatin1String("desistencia"))
        campo = &desistencia_em;
    return campo ? QDate::fromString(*campo, formatoData) : QDate();
}

QDate Vendas::Venda::comissaoRecebidaEm() const { return QDate::fromString(comissao_recebida_em, formatoData); }

Vendas::Venda Vendas::carregar(qint64 idVenda)
{
    // A failed query and a missing sale both return this untouched object, so callers must compare
    // its id with the one they asked for.
    Venda v;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM vendas WHERE id = ?"));
    q.addBindValue(idVenda);
    if (!q.exec() || !q.next())
        return v;
    const QSqlRecord r = q.record();
    // Columns are found by name because SELECT * promises no order, so a column added to the table
    // does not shift these reads.
    auto valor = [&q, &r](const char *coluna) { return q.value(r.indexOf(QLatin1String(coluna))); };
    v.id = valor("id").toLongLong();
    v.id_imovel = valor("id_imovel").toLongLong();
    v.id_comprador = valor("id_comprador").toLongLong();
    v.valor = valor("valor").toDouble();
    v.forma_pagamento = valor("forma_pagamento").toString();
    v.sinal_valor = valor("sinal_valor").toDouble();
    v.etapa = valor("etapa").toString();
    v.proposta_em = dataLida(valor("proposta_em"));
    v.aceita_em = dataLida(valor("aceita_em"));
    v.sinal_em = dataLida(valor("sinal_em"));
    v.contrato_em = dataLida(valor("contrato_em"));
    v.escritura_em = dataLida(valor("escritura_em"));
    v.concluida_em = dataLida(valor("concluida_em"));
    v.desistencia_em = dataLida(valor("desistencia_em"));
    v.comissao_pct = valor("comissao_pct").toDouble();
    // Anything but "comprador", NULL included, is read as "vendedor"; salvar applies the same rule
    // when writing.
    v.comissao_paga_por = valor("comissao_paga_por").toString() == QLatin1String("comprador") ? QStringLiteral("comprador")
                                                                                             : QStringLiteral("vendedor");
    v.id_corretor = valor("id_corretor").toLongLong();
    v.corretor_pct = valor("corretor_pct").toDouble();
    v.comissao_recebida_em = dataLida(valor("comissao_recebida_em"));
    v.observacoes = valor("observacoes").toString();
    return v;
}

// Inserts when the id is 0 or less and updates otherwise. The update leaves the stage and its
// dates alone, since those change through mudarEtapa, and the caller's object is altered only
// after the database accepts the write.
bool Vendas::salvar(Venda &venda, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    // Finiteness is tested before the conversion to whole cents, which has no meaning for NaN or
    // infinity. Comparing in cents also refuses a value such as 0.004, which is worth no cent at
    // all.
    if (venda.id_imovel < 1 || !std::isfinite(venda.valor) || Dinheiro::centavos(venda.valor) <= 0) {
        definirErro(erro, QStringLiteral("Escolha o imóvel e digite o valor da venda."));
        return false;
    }
    // NaN is neither below 0 nor above the maximum, so without isfinite it would pass as a valid
    // number.
    const auto fora = [](double v, double maximo) { return !std::isfinite(v) || v < 0 || v > maximo; };
    if (fora(venda.sinal_valor, 1e12) || fora(venda.comissao_pct, 100) || fora(venda.corretor_pct, 100)) {
        definirErro(erro, QStringLiteral("Confira os valores: o sinal não pode ser negativo e as porcentagens ficam "
                                         "entre 0 e 100."));
        return false;
    }
    // O sinal é parte do preço: acima dele, o recibo de sinal diria recebido mais do que a venda vale
    if (Dinheiro::centavos(venda.sinal_valor) > Dinheiro::centavos(venda.valor)) {
        definirErro(erro, QStringLiteral("O sinal (%1) não pode passar do valor da venda (%2).")
                              .arg(Dinheiro::reais(venda.sinal_valor), Dinheiro::reais(venda.valor)));
        return false;
    }
    if (!naLista(formasDePagamento(), venda.forma_pagamento)) {
        definirErro(erro, QStringLiteral("Forma de pagamento desconhecida."));
        return false;
    }
    const QString pagaPor =
        venda.comissao_paga_por == QLatin1String("comprador") ? QStringLiteral("comprador") : QStringLiteral("vendedor");

    const bool nova = venda.id <= 0;
    QSqlQuery q;
    // Both statements begin with the same ten columns in the same order, with the id as the
    // eleventh value, so one run of binds serves both. Moving a column means moving it in the two
    // texts and in the binds.
    q.prepare(nova ? QStringLiteral("INSERT INTO vendas (id_imovel, id_comprador, valor, forma_pagamento, sinal_valor, "
                                    "comissao_pct, comissao_paga_por, id_corretor, corretor_pct, observacoes, id, etapa, "
                                    "proposta_em, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'proposta', ?, ?)")
                   : QStringLiteral("UPDATE vendas SET id_imovel = ?, id_comprador = ?, valor = ?, forma_pagamento = ?, "
                                    "sinal_valor = ?, comissao_pct = ?, comissao_paga_por = ?, id_corretor = ?, "
                                    "corretor_pct = ?, observacoes = ? WHERE id = ?"));
    q.addBindValue(venda.id_imovel);
    q.addBindValue(venda.id_comprador);
    q.addBindValue(decimais(venda.valor));
    q.addBindValue(venda.forma_pagamento);
    q.addBindValue(decimais(venda.sinal_valor));
    q.addBindValue(decimais(venda.comissao_pct));
    q.addBindValue(pagaPor);
    q.addBindValue(venda.id_corretor);
    // Without a broker the percentage is stored as zero, so no share remains attached to nobody.
    q.addBindValue(venda.id_corretor > 0 ? decimais(venda.corretor_pct) : QStringLiteral("0.00"));
    q.addBindValue(venda.observacoes.trimmed());

    qint64 id = venda.id;
    // A valid proposal date brought by the caller is kept on a new sale; otherwise today is used.
    // An update does not write it.
    QDate proposta = venda.dataDaEtapa(QStringLiteral("proposta"));
    if (nova) {
        QString erroDoId;
        // The id is requested only after all the checks have passed, so refused input does not ask
        // for one.
        id = DbLocal::novoId(QStringLiteral("vendas"), &erroDoId);
        if (id <= 0) {
            definirErro(erro, erroDoId);
            return false;
        }
        if (!proposta.isValid())
            proposta = QDate::currentDate();
        q.addBindValue(id);
        q.addBindValue(proposta.toString(formatoData));
        q.addBindValue(QDateTime::currentDateTime().toString(formatoMomento));
    } else {
        q.addBindValue(id);
    }
    if (!q.exec()) {
        definirErro(erro, ErroDoBanco::texto(q.lastError()));
        return false;
    }
    // On an update, zero rows means that no sale has this id any more.
    if (q.numRowsAffected() < 1) {
        definirErro(erro, vendaNaoEncontrada);
        return false;
    }
    // Só a venda gravada fica com o id, a etapa e a data da proposta: uma inclusão recusada continua nova
    if (nova) {
        venda.id = id;
        venda.etapa = QStringLiteral("proposta");
        venda.proposta_em = proposta.toString(formatoData);
    }
    // The caller gets the payer as it was stored, in case it arrived empty or with another text.
    venda.comissao_paga_por = pagaPor;
    return true;
}

// Accepts any listed stage from any other, without requiring the next one. Only the date of the
// target stage is written; dates of other stages stay as they were, and setting a stage again
// replaces its date.
bool Vendas::mudarEtapa(qint64 idVenda, const QString &etapa, const QDate &data, QString *erro)
{
    if (!naLista(etapas(), etapa)) {
        definirErro(erro, QStringLiteral("Etapa desconhecida."));
        return false;
    }
    if (!podeAlterar(erro))
        return false;
    // An invalid date means today here, unlike in registrarComissaoRecebida, where it undoes the
    // receipt.
    const QDate dia = data.isValid() ? data : QDate::currentDate();
    // O nome da coluna vem da lista fixa das etapas, nunca do texto recebido
    const QString sql = QStringLiteral("UPDATE vendas SET etapa = ?, %1_em = ? WHERE id = ?").arg(etapa);
    // For "sinal" the SQL above sets sinal_em and the note reads "Etapa: Sinal pago em", followed
    // by the day in dd/MM/yyyy.
    const QString nota =
        QStringLiteral("Etapa: %1 em %2.").arg(nomeDaEtapa(etapa), dia.toString(QStringLiteral("dd/MM/yyyy")));
    return atualizarComAnotacao(idVenda, sql, {etapa, dia.toString(formatoData), idVenda}, nota, erro);
}

bool Vendas::registrarComissaoRecebida(qint64 idVenda, const QDate &data, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    // A null text variant writes NULL in the column, which clears the receipt and takes the sale
    // out of comissoesRecebidas.
    const QVariant dia = data.isValid() ? QVariant(data.toString(formatoData)) : QVariant(QMetaType(QMetaType::QString));
    const QString nota = data.isValid()
                             ? QStringLiteral("Comissão recebida em %1.").arg(data.toString(QStringLiteral("dd/MM/yyyy")))
                             : QStringLiteral("Recebimento da comissão desfeito.");
    return atualizarComAnotacao(idVenda, QStringLiteral("UPDATE vendas SET comissao_recebida_em = ? WHERE id = ?"),
                                {dia, idVenda}, nota, erro);
}

// Gives the id of the person who owes the commission, or 0 when no owner is found or the query
// fails.
int Vendas::pagadorDaComissao(const Venda &venda)
{
    if (venda.comissao_paga_por == QLatin1String("comprador"))
        return int(venda.id_comprador);
    // O vendedor: o dono do imóvel vendido com a maior parte
    QSqlQuery q;
    // Only one payer is named even when there are several owners: with shares of 60 and 40, the
    // one with 60.
    q.prepare(QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel = ? ORDER BY percentual DESC LIMIT 1"));
    q.addBindValue(venda.id_imovel);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QList<Vendas::ComissaoRecebida> Vendas::comissoesRecebidas(const QDate &de, const QDate &ate, bool *ok)
{
    QList<ComissaoRecebida> lista;
    // Starts as false so that every early return reports failure; it becomes true only after the
    // whole list is built.
    if (ok)
        *ok = false;
    if (!de.isValid() || !ate.isValid())
        return lista;
    // Toda comissão com o dia do recebimento, em qualquer etapa: o dinheiro entrou, mesmo que a venda
    // tenha parado depois
    QSqlQuery q;
    q.setForwardOnly(true);
    // Both ends of the period are included. NULL and empty dates fall outside the range.
    q.prepare(QStringLiteral("SELECT id FROM vendas WHERE comissao_recebida_em BETWEEN ? AND ? "
                             "ORDER BY comissao_recebida_em, id"));
    q.addBindValue(de.toString(formatoData));
    q.addBindValue(ate.toString(formatoData));
    if (!q.exec())
        return lista;
    // The ids are gathered first, so the further queries for each sale start only after this
    // reading has ended.
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    for (qint64 id : std::as_const(ids)) {
        const Venda v = carregar(id);
        // A sale that cannot be loaded discards the whole list with ok still false, because a
        // partial list would give a total that is too low without any sign of it.
        if (v.id != id)
            return {};
        ComissaoRecebida c;
        c.idVenda = id;
        c.data = v.comissaoRecebidaEm();
        c.valor = comissao(v.valor, v.comissao_pct);
        // The commission is already rounded to cents, so less than half a cent means zero, as with
        // a rate of 0%. A text like 2024-03-32 can pass the BETWEEN and still be no date; such
        // rows are skipped without counting as failure.
        if (!c.data.isValid() || c.valor < 0.005)
            continue;
        c.titulo = titulo(id);
        // The payer's name is optional: if it cannot be found, the commission still enters the
        // list with the name empty.
        if (const int pagador = pagadorDaComissao(v); pagador > 0) {
            QSqlQuery nome;
            nome.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE id = ?"));
            nome.addBindValue(pagador);
            if (nome.exec() && nome.next())
                c.pagador = nome.value(0).toString();
        }
        lista.append(c);
    }
    if (ok)
        *ok = true;
    return lista;
}

QList<Vendas::Andamento> Vendas::andamento(qint64 idVenda)
{
    QList<Andamento> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The moment has no fraction of a second, so rowid settles the order of notes written within
    // the same second.
    q.prepare(QStringLiteral("SELECT em, login, texto FROM venda_andamento WHERE id_venda = ? ORDER BY em, rowid"));
    q.addBindValue(idVenda);
    // A failed query gives an empty list, which the caller cannot tell from a sale without notes.
    if (q.exec())
        while (q.next())
            lista.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return lista;
}

bool Vendas::anotar(qint64 idVenda, const QString &texto, QString *erro)
{
    if (!podeAlterar(erro))
        return false;
    // The test uses the trimmed text, since inserirAnotacao trims too and blanks alone would be
    // stored as an empty note.
    if (texto.trimmed().isEmpty()) {
        definirErro(erro, QStringLiteral("Escreva a anotação."));
        return false;
    }
    QString motivo;
    if (inserirAnotacao(idVenda, texto, &motivo))
        return true;
    // Only the missing sale keeps its own message; database details are replaced by a general
    // text.
    definirErro(erro, motivo == vendaNaoEncontrada ? motivo : QStringLiteral("Não foi possível anotar."));
    return false;
}

// O arredondamento do dinheiro de todo o programa (o das notas e dos repasses): 7,5% de R$ 8,20 é R$ 0,62
// também aqui, e não R$ 0,61 por o double guardar 61,5 um fio abaixo
double Vendas::comissao(double valor, double pct) { return Dinheiro::arredondar(valor * pct / 100.0); }

// The percentage applies to the commission, not to the price: a sale of 200,000 at 6% gives
// 12,000, and 40% of that is 4,800.
double Vendas::parteDoCorretor(double comissao, double pct) { return Dinheiro::arredondar(comissao * pct / 100.0); }

QList<Vendas::Linha> Vendas::listar(const QString &filtro, bool *ok)
{
    // The filter is "andamento", "todas" or a stage code. A stage is bound as a parameter instead
    // of being placed in the SQL, so an unknown one just finds no rows.
    QString condicao;
    if (filtro == QLatin1String("andamento"))
        condicao = QStringLiteral("v.etapa NOT IN ('concluida', 'desistencia')");
    else if (filtro == QLatin1String("todas"))
        condicao = QStringLiteral("1 = 1");
    else
        condicao = QStringLiteral("v.etapa = ?");
    // The CASE brings only the date of the current stage. The LEFT JOINs keep sales whose
    // property, group or buyer is missing. In the ORDER BY, the IN test is 0 for open sales and 1
    // for finished ones, so open sales come first, each part with the newest proposal on top.
    LeituraDireta q(QStringLiteral("SELECT v.id, v.id_imovel, v.id_comprador, v.valor, v.etapa, CASE v.etapa "
                                   "WHEN 'proposta' THEN v.proposta_em WHEN 'aceita' THEN v.aceita_em "
                                   "WHEN 'sinal' THEN v.sinal_em WHEN 'contrato' THEN v.contrato_em "
                                   "WHEN 'escritura' THEN v.escritura_em WHEN 'concluida' THEN v.concluida_em "
                                   "WHEN 'desistencia' THEN v.desistencia_em ELSE '' END, v.comissao_pct, "
                                   "v.comissao_recebida_em, i.id IS NOT NULL, i.identificacao, i.tipo, i.endereco, i.nr, "
                                   "COALESCE(g.nome, ''), p.nome FROM vendas v LEFT JOIN imoveis i ON i.id = v.id_imovel "
                                   "LEFT JOIN grupos g ON g.id = i.id_grupo LEFT JOIN pessoas p ON p.id = v.id_comprador "
                                   "WHERE %1 ORDER BY v.etapa IN ('concluida', 'desistencia'), v.proposta_em DESC, v.id DESC")
                        .arg(condicao));
    // The final question mark tells that the condition takes a parameter; the other two have none
    // to bind.
    if (condicao.endsWith(QLatin1Char('?')))
        q.ligar(1, filtro);
    QList<Linha> lista;
    // Columns are read by position, counted from 0, so any change in the SELECT list must be
    // repeated in the numbers below.
    while (q.proxima()) {
        Linha l;
        l.id = q.inteiro(0);
        l.id_imovel = q.inteiro(1);
        l.id_comprador = q.inteiro(2);
        l.valor = q.numero(3);
        l.etapa = q.textoRepetido(4);
        l.dataDaEtapa = dataIso(q.texto(5));
        // Uses the same rounding function as the commission report, so both show the same amount
        // for a sale.
        l.comissao = comissao(l.valor, q.numero(6));
        l.comissaoRecebidaEm = dataIso(q.texto(7));
        // Column 8 tells whether the join found the property; without it the description is left
        // unset. The group name, column 13, goes in before the address and the number, 11 and 12.
        if (q.inteiro(8) != 0)
            l.imovel = Imoveis::comporDescricao(q.texto(9), q.texto(10), q.texto(13), q.texto(11), q.texto(12));
        // Como o texto de EscolherPessoa::nomeComDocumento antes do primeiro " ("
        const QString nome = q.texto(14);
        // "Fulano (loja)" becomes "Fulano"; a name without " (" is kept whole.
        const qsizetype parenteses = nome.indexOf(QLatin1String(" ("));
        l.comprador = parenteses < 0 ? nome : nome.left(parenteses);
        lista.append(l);
    }
    // Lets the caller tell an empty result from a reading that broke off, in which case the rows
    // read so far are still returned.
    if (ok)
        *ok = !q.falhou();
    return lista;
}
