// O lançamento gravado, a competência nas suas formas, os vencimentos e os grupos do mês.
#include "lancamentos/Lancamentos.h"

#include "banco/CfgApp.h"
#include "usuarios/Usuarios.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The read in venceNoMesSeguinte and the write in salvarVenceNoMesSeguinte share this key, so a
// new name here would leave the saved choice unread and the default in force.
const QString chaveVencimentoMes = QStringLiteral("vencimento_mes");

// "yyyy-MM-dd" gravado; vazio (ou lixo) vira data nula
QDate dataGravada(const QVariant &v) { return QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")); }

} // namespace

// A missing id and a failed query give the same result: a default record with *achou false. The
// flag turns true only after the row has been read.
Lancamentos::Lancamento Lancamentos::lancamento(qint64 id, bool *achou)
{
    if (achou)
        *achou = false;
    Lancamento l;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, "
                             "valor, vencimento, situacao, pago_em, valor_pago, forma_pagamento, criado_em, "
                             "id_encargo, repassar FROM lancamentos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return l;
    l.id = q.value(0).toLongLong();
    l.competencia = q.value(1).toString();
    l.id_pessoa = q.value(2).toLongLong();
    l.id_imovel = q.value(3).toLongLong();
    l.id_contrato = q.value(4).toLongLong();
    l.id_cota = q.value(5).toLongLong();
    l.tipo = q.value(6).toString();
    l.descricao = q.value(7).toString();
    l.valor = q.value(8).toDouble();
    l.vencimento = dataGravada(q.value(9));
    l.situacao = q.value(10).toString();
    l.pago_em = dataGravada(q.value(11));
    l.valor_pago = q.value(12).toDouble();
    l.forma_pagamento = q.value(13).toString();
    l.criado_em = q.value(14).toString();
    l.id_encargo = q.value(15).toLongLong();
    // Any non-zero integer counts as yes; a NULL column reads as 0 and so as no.
    l.repassar = q.value(16).toLongLong() != 0;
    if (achou)
        *achou = true;
    return l;
}

QDate Lancamentos::inicioDaCompetencia(const QString &competencia)
{
    // Só "yyyy-MM" exato: "2025-3" ou "2025-03-10" não são competências
    if (competencia.size() != 7)
        return {};
    // The first day makes the text a full date, so Qt checks the month too: "2025-03" gives
    // 2025-03-01, while "2025-13" gives an invalid date.
    return QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

QString Lancamentos::competenciaPorExtenso(const QString &competencia)
{
    const QDate d = inicioDaCompetencia(competencia);
    // The quotes around "de" keep its "d" from being read as a day marker. Text that is not a
    // month comes back as it was given.
    return d.isValid() ? QLocale().toString(d, QStringLiteral("MMMM 'de' yyyy")) : competencia;
}

// Counts whole months, e.g. "2024-11" to "2025-02" is 24302 - 24299 = 3. The result is negative
// when the end comes first, so -1 can mean either "one month before" or "not a valid month";
// encargoValeNo refuses both.
int Lancamentos::mesesEntre(const QString &de, const QString &ate)
{
    const QDate a = inicioDaCompetencia(de);
    const QDate b = inicioDaCompetencia(ate);
    if (!a.isValid() || !b.isValid())
        return -1;
    return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
}

bool Lancamentos::venceNoMesSeguinte()
{
    // With nothing saved the answer is the following month; a saved value other than "seguinte"
    // means the month itself.
    return CfgApp::valor(chaveVencimentoMes, QStringLiteral("seguinte")) == QLatin1String("seguinte");
}

bool Lancamentos::salvarVenceNoMesSeguinte(bool seguinte, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("lancamentos"), 2, erro))
        return false;
    return CfgApp::salvar(chaveVencimentoMes, seguinte ? QStringLiteral("seguinte") : QStringLiteral("proprio"), erro);
}

QDate Lancamentos::vencimento(const QString &competencia, int dia, const QString &forma)
{
    return vencimento(inicioDaCompetencia(competencia), dia, forma);
}

// A form other than "antecipado", even an empty one, moves to the next month.
QDate Lancamentos::vencimento(const QDate &inicioDaCompetencia, int dia, const QString &forma)
{
    QDate mes = inicioDaCompetencia;
    if (!mes.isValid())
        return {};
    // "vencido" (o padrão dos contratos) paga o mês depois de usado; "antecipado", no próprio mês
    if (forma != QLatin1String("antecipado"))
        mes = mes.addMonths(1);
    // The day is held inside the month reached: "2025-01" with day 31 and "vencido" gives
    // 2025-02-28, and day 0 becomes day 1.
    return QDate(mes.year(), mes.month(), qBound(1, dia, mes.daysInMonth()));
}

// Without a contract to give the form, the saved setting chooses it.
QDate Lancamentos::vencimento(const QString &competencia, int dia)
{
    return vencimento(competencia, dia,
                      venceNoMesSeguinte() ? QStringLiteral("vencido") : QStringLiteral("antecipado"));
}

QString Lancamentos::formaDoAluguel(qint64 idContrato)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT forma_aluguel FROM contratos WHERE id = ?"));
    q.addBindValue(idContrato);
    // Only the exact text "antecipado" changes the answer; a missing contract, a NULL or a failed
    // query falls to "vencido".
    if (q.exec() && q.next() && q.value(0).toString() == QLatin1String("antecipado"))
        return QStringLiteral("antecipado");
    return QStringLiteral("vencido");
}

bool Lancamentos::encargoValeNo(const Encargo &encargo, const QString &competencia)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(encargo.valor > 0))
        return false;
    // Sem mês de início vale todo mês: o limite das parcelas precisa de onde contar
    if (encargo.inicio.isEmpty())
        return true;
    // Negative when the month comes before the start or when either text is not a valid month.
    const int n = mesesEntre(encargo.inicio, competencia);
    if (n < 0)
        return false;
    // The start month is number 0: with 3 instalments from "2025-01", March (2) still counts and
    // April (3) does not. Zero or fewer instalments means no limit.
    return encargo.parcelas <= 0 || n < encargo.parcelas;
}

// Inverse of referenciaDoContrato and referenciaDaCota: "C-12" becomes contract 12. The group is
// filled only after every check, so a refused text returns it untouched.
Lancamentos::Grupo Lancamentos::lerReferencia(const QString &referencia)
{
    Grupo g;
    Grupo::Tipo tipo = Grupo::Nenhum;
    if (referencia.startsWith(QLatin1String("C-")))
        tipo = Grupo::Contrato;
    else if (referencia.startsWith(QLatin1String("U-")))
        tipo = Grupo::Cota;
    else
        return g;
    // Eighteen digits always fit in a qint64, whose largest value has nineteen.
    const QString numero = referencia.mid(2);
    // Só algarismos: sem sinal, espaços ou outra base
    if (numero.isEmpty() || numero.size() > 18)
        return g;
    for (const QChar c : numero)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return g;
    bool ok = false;
    const qint64 id = numero.toLongLong(&ok, 10);
    if (!ok || id < 1)
        return g;
    g.tipo = tipo;
    g.id = id;
    return g;
}

QString Lancamentos::referenciaDoContrato(qint64 idContrato) { return QStringLiteral("C-%1").arg(idContrato); }

QString Lancamentos::referenciaDaCota(qint64 idCota) { return QStringLiteral("U-%1").arg(idCota); }

// The contract wins when both ids are set; with neither, the entry belongs to no group and the
// reference is empty.
QString Lancamentos::referenciaDoLancamento(qint64 idContrato, qint64 idCota)
{
    if (idContrato > 0)
        return referenciaDoContrato(idContrato);
    if (idCota > 0)
        return referenciaDaCota(idCota);
    return {};
}

bool Lancamentos::existeLancamento(const QString &coluna, qint64 id, const QString &competencia, const QString &tipo)
{
    // O nome da coluna entra no SQL: só as duas que fazem grupo
    if (coluna != QLatin1String("id_contrato") && coluna != QLatin1String("id_cota"))
        return false;
    QSqlQuery q;
    q.setForwardOnly(true);
    // COALESCE matters for a NULL status: NULL <> 'cancelado' is not true in SQL, and that entry
    // would go uncounted. Cancelled entries do not count as existing.
    q.prepare(QStringLiteral("SELECT 1 FROM lancamentos WHERE %1 = ? AND competencia = ? AND tipo = ? "
                             "AND COALESCE(situacao, '') <> 'cancelado' LIMIT 1")
                  .arg(coluna));
    q.addBindValue(id);
    q.addBindValue(competencia);
    q.addBindValue(tipo);
    return q.exec() && q.next();
}
