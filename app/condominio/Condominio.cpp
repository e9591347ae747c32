/*
 * Reads and saves the charging rules of a condominium group, finds who pays for a unit and splits
 * a total among the units to the cent. dividir fetches the units through unidadesCobradas and
 * passes them to dividirEntre, which works only on the list it is given. pagadoresAutomaticos, for
 * many units, and quemPaga, for one, follow the same order: the first tenant of an active
 * contract, then the owner with the largest share. A change to that order has to be made in both.
 */
#include "condominio/Condominio.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "comuns/Dinheiro.h"
#include "usuarios/Usuarios.h"

#include <QDate>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Applied both on reading and on saving, so a percentage out of range is pulled to the nearest
// limit: 150 becomes 100 and -3 becomes 0.
double percentual(double v) { return std::clamp(v, 0.0, 100.0); }
} // namespace

Condominio::Config Condominio::config(int idGrupo)
{
    Config c;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao "
                             "FROM condominio_config WHERE id_grupo = ?"));
    q.addBindValue(idGrupo);
    // A failed query and a group without a row look the same to the caller: both give the defaults
    // of Config.
    if (!q.exec() || !q.next())
        return c;
    // Text other than "rateio" or "igual", NULL included, reads as "fixa" or "fracao";
    // salvarConfig normalises the same way.
    c.modo = q.value(0).toString() == QLatin1String("rateio") ? QStringLiteral("rateio") : QStringLiteral("fixa");
    c.divisao = q.value(1).toString() == QLatin1String("igual") ? QStringLiteral("igual") : QStringLiteral("fracao");
    c.fundo_reserva_pct = percentual(q.value(2).toDouble());
    c.multa_pct = percentual(q.value(3).toDouble());
    c.juros_mes_pct = percentual(q.value(4).toDouble());
    c.cota_padrao = std::max(0.0, q.value(5).toDouble());
    return c;
}

bool Condominio::salvarConfig(int idGrupo, const Config &config, QString *erro)
{
    // The permission test comes before the write, and erro is handed to it so it can give the
    // reason.
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    // Two decimals with a point, whatever the system locale: 1.5 is written as "1.50".
    auto texto = [](double v) { return QString::number(v, 'f', 2); };
    QSqlQuery q;
    // When a unique key makes this replace an existing row, the whole row is rewritten; a column
    // not listed here would fall back to its default.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO condominio_config (id_grupo, modo, divisao, fundo_reserva_pct, multa_pct, "
                             "juros_mes_pct, cota_padrao) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(idGrupo);
    q.addBindValue(config.modo == QLatin1String("rateio") ? QStringLiteral("rateio") : QStringLiteral("fixa"));
    q.addBindValue(config.divisao == QLatin1String("igual") ? QStringLiteral("igual") : QStringLiteral("fracao"));
    q.addBindValue(texto(percentual(config.fundo_reserva_pct)));
    q.addBindValue(texto(percentual(config.multa_pct)));
    q.addBindValue(texto(percentual(config.juros_mes_pct)));
    q.addBindValue(texto(std::max(0.0, config.cota_padrao)));
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

bool Condominio::haCondominioAtivo()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT 1 FROM grupos WHERE tipo = 'condominio' AND ativo = 1 LIMIT 1")) && q.next();
}

QHash<qint64, qint64> Condominio::pagadoresAutomaticos(int idGrupo)
{
    QHash<qint64, qint64> pagador;
    // A positive idGrupo filters by group alone, without testing whether the unit or group is
    // active; otherwise only active units of active condominiums count. The %2 is filled at once,
    // and %1 stays open for the column name that each query below supplies.
    const QString unidades =
        QStringLiteral("JOIN imoveis i ON i.id = %1 JOIN grupos g ON g.id = i.id_grupo WHERE ")
        + (idGrupo > 0 ? QStringLiteral("g.id = %2").arg(idGrupo)
                       : QStringLiteral("i.ativo = 1 AND g.tipo = 'condominio' AND g.ativo = 1"));
    {
        LeituraDireta l(QStringLiteral("SELECT c.id_imovel, (SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE "
                                       "cp.id_contrato = c.id AND cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) "
                                       "FROM contratos c ")
                        + unidades.arg(QStringLiteral("c.id_imovel"))
                        + QStringLiteral(" AND c.situacao = 'ativo' ORDER BY c.id"));
        while (l.proxima()) {
            const qint64 pessoa = l.inteiro(1);
            // Contracts come by ascending id, so the lowest one with a tenant wins. One without a
            // tenant leaves the unit open for the next contract.
            if (pessoa > 0 && !pagador.contains(l.inteiro(0)))
                pagador.insert(l.inteiro(0), pessoa);
        }
    }
    {
        // Runs second and fills only the units still without a payer. On equal shares, such as 50
        // and 50, the lower person id wins.
        LeituraDireta l(QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa FROM imovel_proprietarios ip ")
                        + unidades.arg(QStringLiteral("ip.id_imovel"))
                        + QStringLiteral(" AND ip.id_pessoa > 0 ORDER BY ip.id_imovel, ip.percentual DESC, ip.id_pessoa"));
        while (l.proxima())
            if (!pagador.contains(l.inteiro(0)))
                pagador.insert(l.inteiro(0), l.inteiro(1));
    }
    return pagador;
}

// An explicit payer goes first, then the tenant, then the owner; 0 means nobody was found. If the
// contract query fails, the search simply goes on to the owners.
int Condominio::quemPaga(int idImovel, int idResponsavel)
{
    if (idResponsavel > 0)
        return idResponsavel;
    // O primeiro locatário do contrato ativo (o de menor id, como na geração do mês)
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT (SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE cp.id_contrato = c.id AND "
                             "cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) FROM contratos c WHERE c.id_imovel = ? "
                             "AND c.situacao = 'ativo' ORDER BY c.id"));
    q.addBindValue(idImovel);
    if (q.exec())
        while (q.next())
            if (q.value(0).toInt() > 0)
                return q.value(0).toInt();
    QSqlQuery p;
    p.setForwardOnly(true);
    p.prepare(QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel = ? AND id_pessoa > 0 "
                             "ORDER BY percentual DESC, id_pessoa LIMIT 1"));
    p.addBindValue(idImovel);
    if (p.exec() && p.next())
        return p.value(0).toInt();
    return 0;
}

// A fixed value of zero or less means the group's standard applies: 0 with cota_padrao 350 gives
// 350.
double Condominio::valorDaCota(double valorFixo, const Config &regra) { return valorFixo > 0 ? valorFixo : regra.cota_padrao; }

// Returns the id of the unit's quota, creating one only when there is none, or 0 on failure. If
// there are several, the lowest id is used. The new row has no explicit payer and a fixed value of
// 0, which quemPaga and valorDaCota read as automatic payer and standard quota.
qint64 Condominio::garantirCota(qint64 idImovel, QString *erro)
{
    QString detalhe;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM cotas WHERE id_imovel = ? ORDER BY id LIMIT 1"));
    q.addBindValue(idImovel);
    if (!q.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        return 0;
    }
    if (q.next())
        return q.value(0).toLongLong();
    const qint64 id = DbLocal::novoId(QStringLiteral("cotas"), &detalhe);
    if (id <= 0) {
        if (erro)
            *erro = detalhe;
        return 0;
    }
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel, calculo, valor_fixo, ativo) "
                               "VALUES (?, ?, 0, 'fixo', 0, 1)"));
    ins.addBindValue(id);
    ins.addBindValue(idImovel);
    if (!ins.exec()) {
        if (erro)
            *erro = ErroDoBanco::texto(ins.lastError());
        return 0;
    }
    return id;
}

QString Condominio::competenciaAnterior(const QString &competencia)
{
    // The first day is added to make a full date, so "2025-01" gives "2024-12". Text that is not a
    // valid seven-character month gives an empty string.
    const QDate d = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() && competencia.size() == 7 ? d.addMonths(-1).toString(QStringLiteral("yyyy-MM")) : QString();
}

double Condominio::totalDespesas(int idGrupo, const QString &competencia, bool soRateaveis)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // SUM over no rows is NULL, and COALESCE turns it into 0. A failed query also returns 0.
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM condominio_despesas WHERE id_grupo = ? AND "
                             "competencia = ?")
              + (soRateaveis ? QStringLiteral(" AND rateavel = 1") : QString()));
    q.addBindValue(idGrupo);
    q.addBindValue(competencia);
    return q.exec() && q.next() ? q.value(0).toDouble() : 0.0;
}

QList<Condominio::UnidadeCobrada> Condominio::unidadesCobradas(int idGrupo)
{
    // As unidades ativas com a cota ativa ou sem cota, com quem paga cada uma, lidas numa consulta só
    QList<UnidadeCobrada> unidades;
    for (const CotaDaUnidade &c : cotasDoCondominio(idGrupo))
        if (c.ativa)
            unidades.append({c.imovel, c.fracao, c.pagador});
    return unidades;
}

QMap<qint64, double> Condominio::dividir(int idGrupo, double total, const QString &divisao, QString *erro,
                                         QMap<qint64, double> *semPagador)
{
    return dividirEntre(unidadesCobradas(idGrupo), total, divisao, erro, semPagador);
}

QMap<qint64, double> Condominio::dividirEntre(QList<UnidadeCobrada> unidades, double total, const QString &divisao,
                                              QString *erro, QMap<qint64, double> *semPagador)
{
    QMap<qint64, double> valores;
    // Cleared before the checks, so an early return does not leave shares from a previous call.
    if (semPagador)
        semPagador->clear();
    // Toda unidade entra na conta, com ou sem quem pague: a parte da que não tem ninguém não vai para as outras
    QList<UnidadeCobrada> cobradas;
    // Only the first entry of a repeated property is kept; a duplicate would take a second share.
    for (const UnidadeCobrada &u : unidades)
        if (std::none_of(cobradas.cbegin(), cobradas.cend(), [&](const UnidadeCobrada &c) { return c.imovel == u.imovel; }))
            cobradas.append(u);
    // With a fixed order, the leftover cents go to the same unit however the list arrived.
    std::sort(cobradas.begin(), cobradas.end(), [](const UnidadeCobrada &a, const UnidadeCobrada &b) { return a.imovel < b.imovel; });
    // Also true for an empty list, so past this point there is at least one unit, which the
    // division by size and the use of max_element below both need.
    if (std::none_of(cobradas.cbegin(), cobradas.cend(), [](const UnidadeCobrada &u) { return u.pagador > 0; })) {
        if (erro)
            *erro = QStringLiteral("o condomínio não tem unidades cobradas (com dono, inquilino ou quem paga, em Cotas de "
                                   "condomínio)");
        return valores;
    }
    // The split is done in whole cents, so the parts can add up exactly to the total.
    const qint64 centavos = Dinheiro::centavos(total);
    const bool igual = divisao == QLatin1String("igual");
    double somaFracoes = 0;
    for (const UnidadeCobrada &u : cobradas)
        somaFracoes += u.fracao;
    // Written as a negation so that a NaN sum is refused too, before it is used as a divisor.
    if (!igual && !(somaFracoes > 0)) {
        if (erro)
            *erro = QStringLiteral("as unidades não têm fração ideal (em Imóveis); cadastre as frações ou divida em partes "
                                   "iguais");
        return valores;
    }
    std::vector<qint64> partes;
    qint64 repartido = 0;
    for (const UnidadeCobrada &u : cobradas) {
        // Both ways cut towards zero. 100.00 in three equal parts gives 3333 cents each, 9999 in
        // all, and the missing cent goes to the first: 33.34, 33.33, 33.33. With fractions 1 and 2
        // the parts are 3333 and 6666, and the larger becomes 6667.
        const qint64 parte = igual ? centavos / qint64(cobradas.size())
                                   : qint64(std::trunc(u.fracao / somaFracoes * double(centavos)));
        partes.push_back(parte);
        repartido += parte;
    }
    const auto maior = std::max_element(partes.begin(), partes.end()); // a primeira das maiores
    *maior += centavos - repartido;
    // partes and cobradas are matched by index, so neither may be reordered after the split. The
    // share of a unit without a payer goes to semPagador; when that is null it is left out, and
    // the returned values add up to less than the total.
    for (qsizetype i = 0; i < cobradas.size(); ++i) {
        const double parte = double(partes[size_t(i)]) / 100.0;
        if (cobradas.at(i).pagador > 0)
            valores.insert(cobradas.at(i).imovel, parte);
        else if (semPagador)
            semPagador->insert(cobradas.at(i).imovel, parte);
    }
    return valores;
}

// A value or percentage of zero or less gives no reserve; 350.00 at 10 gives 35.00.
double Condominio::fundoDeReserva(double valor, double percentual)
{
    return valor > 0 && percentual > 0 ? Dinheiro::arredondar(valor * percentual / 100.0) : 0.0;
}
