// A saída julgada pela base: os itens que pioraram, os reparos que vão para o acerto da rescisão e o resumo.
#include "vistorias/Vistorias.h"
#include "comuns/Fmt.h"
#include "vistorias/VistoriasApoio.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

using namespace Vistorias;

namespace {

// When two exits share a date the higher id wins. 0 stands for "no exit" and also for a failed
// query, and reparosParaAcerto answers both with an empty list.
int ultimaSaida(int idContrato)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id FROM vistorias WHERE id_contrato = ? AND tipo = 'saida' ORDER BY data DESC, id DESC LIMIT 1"));
    q.addBindValue(idContrato);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return 0;
}

// Pior que na base: as duas com nota e a de agora menor, ou a de agora "nao_tem"
bool pior(const QString &base, const QString &agora)
{
    const int nb = nota(base);
    // A base without a grade (blank, "nao_tem" or an unknown code) gives nothing to compare with,
    // so nothing counts as worse than it.
    if (nb <= 0)
        return false;
    // Has to come before the comparison of grades: nota gives 0 to "nao_tem", and the na > 0 test
    // below would reject it.
    if (agora == QLatin1String("nao_tem"))
        return true;
    const int na = nota(agora);
    // From "bom" (3) to "regular" (2) is worse; from "bom" to blank (0) is not, because the item
    // has not been graded yet.
    return na > 0 && na < nb;
}

} // namespace

// The match is by room name and item name, since a copied inspection has rooms and items with ids
// of their own. A renamed room or item no longer finds its base and gets an empty string, as it
// does without a base or on a failed query.
QString Vistorias::estadoNaBase(int idBase, const QString &comodo, const QString &item)
{
    if (idBase <= 0)
        return QString();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT i.estado FROM vistoria_itens i JOIN vistoria_comodos c ON c.id = i.id_comodo "
                             "WHERE c.id_vistoria = ? AND c.nome = ? AND i.nome = ? ORDER BY c.ordem, c.id, i.ordem, i.id LIMIT 1"));
    q.addBindValue(idBase);
    q.addBindValue(comodo);
    q.addBindValue(item);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

QList<ItemPiorado> Vistorias::piorou(int idVistoria)
{
    QList<ItemPiorado> lista;
    const Vistoria v = carregar(idVistoria);
    if (v.id == 0)
        return lista;
    // Uma leitura da base inteira em vez de uma consulta por item; o primeiro de cada nome vale,
    // como em estadoNaBase
    QHash<QPair<QString, QString>, QString> base;
    if (v.idBase > 0)
        for (const Comodo &c : comodos(v.idBase))
            for (const Item &it : c.itens) {
                const auto chave = qMakePair(c.nome, it.nome);
                if (!base.contains(chave))
                    base.insert(chave, it.estado);
            }
    for (const Comodo &c : comodos(idVistoria)) {
        for (const Item &it : c.itens) {
            // A name missing from the base gives an empty string, whose grade is 0, so the item
            // falls into the second branch below.
            const QString estadoBase = base.value(qMakePair(c.nome, it.nome));
            // With a graded base, the item is listed when it got worse or has a repair value that
            // counts; without one, only the repair value can list it. So "bom" to "bom" with a
            // repair of 50 is listed, though it is not worse.
            const bool listar = nota(estadoBase) > 0
                                    ? (pior(estadoBase, it.estado) || VistoriasApoio::conta(it.valorReparo))
                                    : VistoriasApoio::conta(it.valorReparo);
            if (!listar)
                continue;
            lista << ItemPiorado{c.nome, it.nome, estadoBase, it.estado, it.observacao, it.valorReparo};
        }
    }
    return lista;
}

QList<Reparo> Vistorias::reparosParaAcerto(int idContrato)
{
    QList<Reparo> linhas;
    const int id = ultimaSaida(idContrato);
    if (id == 0)
        return linhas;
    // Being worse is not enough to be charged: piorou also returns items without a repair value,
    // and those are dropped here.
    for (const ItemPiorado &p : piorou(id))
        if (VistoriasApoio::conta(p.valorReparo))
            linhas << Reparo{QStringLiteral("Reparo: %1 - %2").arg(p.comodo, p.item), p.valorReparo};
    for (const Par &p : pares(id)) {
        if (!VistoriasApoio::conta(p.valorReparo))
            continue;
        const QString obs = p.observacao.isEmpty() ? QString() : QStringLiteral(" - ") + p.observacao;
        // The three texts go in through a single arg call, so a "%1" typed in the observation
        // stays as it is instead of being taken for a placeholder.
        linhas << Reparo{QStringLiteral("Reparo: %1 (foto %2)%3").arg(p.comodo, QString::number(p.ponto), obs), p.valorReparo};
    }
    return linhas;
}

// Each point falls into exactly one of four counters, so semFotoSaida, iguais, mudaram and
// semAvaliar add up to pontos. The missing photo is tested first and wins over any result already
// recorded.
ResumoSaida VistoriasApoio::resumo(const QList<Par> &pontos, const QList<ItemPiorado> &piores)
{
    ResumoSaida r;
    for (const Par &p : pontos) {
        ++r.pontos;
        if (p.fotoSaida.isEmpty())
            ++r.semFotoSaida;
        else if (p.resultado == QLatin1String("igual"))
            ++r.iguais;
        else if (p.resultado == QLatin1String("mudou"))
            ++r.mudaram;
        else
            ++r.semAvaliar;
        r.reparos += p.valorReparo;
    }
    for (const ItemPiorado &p : piores) {
        if (conta(p.valorReparo))
            r.reparos += p.valorReparo;
        // The list also holds items that are there only for their repair value, so the comparison
        // is made again before counting.
        if (pior(p.estadoBase, p.estado))
            ++r.itensPiores;
    }
    return r;
}

ResumoSaida Vistorias::resumoDaSaida(int idVistoria) { return VistoriasApoio::resumo(pares(idVistoria), piorou(idVistoria)); }

QString ResumoSaida::texto() const
{
    if (pontos == 0 && itensPiores == 0)
        return QStringLiteral("A vistoria de entrada não tem fotos para comparar; nenhum item piorou.");
    QStringList falta;
    if (semFotoSaida > 0)
        falta << QStringLiteral("%1 ponto(s) sem a foto da saída").arg(Fmt::inteiro(semFotoSaida));
    if (semAvaliar > 0)
        falta << QStringLiteral("%1 ponto(s) sem avaliar").arg(Fmt::inteiro(semAvaliar));
    QStringList diferencas;
    if (mudaram > 0)
        diferencas << QStringLiteral("%1 ponto(s) com diferença nas fotos").arg(Fmt::inteiro(mudaram));
    if (itensPiores > 0)
        diferencas << QStringLiteral("%1 item(ns) pior(es) que na entrada").arg(Fmt::inteiro(itensPiores));
    QString t;
    // The all-clear sentence needs both lists empty. With only something missing, t stays empty
    // and the text starts straight at "Falta:".
    if (!diferencas.isEmpty())
        t = QStringLiteral("\u26A0\uFE0F ") + diferencas.join(QStringLiteral(" e ")) + QLatin1Char('.');
    else if (falta.isEmpty())
        t = QStringLiteral("\u2705 Entregue no mesmo estado da entrada.");
    // Puts the space only between sentences, so the first part never starts with a blank.
    auto juntar = [&t](const QString &parte) {
        if (!t.isEmpty())
            t += QLatin1Char(' ');
        t += parte;
    };
    if (reparos > kReparoMinimo)
        juntar(QStringLiteral("Reparos: ") + VistoriasApoio::dinheiro(reparos) + QLatin1Char('.'));
    if (!falta.isEmpty())
        juntar(QStringLiteral("Falta: ") + falta.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return t;
}
