// Os recebimentos de lançamentos num lote recebido: dois recebimentos do mesmo lançamento feitos sem um ver
// o outro.
#include "rede/SyncRecebimentos.h"

#include "comuns/Dinheiro.h"
#include "rede/FormaDoRecebimento.h"
#include "rede/SyncRotulos.h"

#include <QJsonValue>

namespace SyncRecebimentos {

using namespace SyncAplicacao;

namespace {

const QString kLancamentos = QStringLiteral("lancamentos");

enum Destino { Normal, Descartado, Substitui };

bool poePago(const QJsonObject &c) { return FormaDoRecebimento::poePago(c); }

Chave chaveDo(qint64 id)
{
    return montarChave(colunasDaTabela(kLancamentos), {{QStringLiteral("id"), QJsonValue(id)}});
}

// --- Dois recebimentos do mesmo lançamento ---
//
// Quando dois computadores recebem o mesmo lançamento sem um ver o outro, coluna a coluna as regras
// misturariam os dois (o valor de um, o pago do outro, o restante de um sobrando): vale inteiro o
// recebimento que o servidor pôs primeiro, o outro sai inteiro, com o restante dele, e quem o fez fica
// sabendo qual ficou e quanto devolver ou conferir.

// O lançamento de cujo recebimento a mudança faz parte: a alteração que o põe pago, as que só mexem no
// valor e no recebido dele, o restante dele; 0 para as outras
qint64 recebimentoDaMudanca(const Aplicacao &ap, const QString &operacao, const QJsonObject &k, const QJsonObject &c)
{
    if (ap.recebimentos.isEmpty())
        return 0;
    if (operacao == QLatin1String("i")) {
        const qint64 origem = FormaDoRecebimento::origem(c);
        return ap.recebimentos.contains(origem) ? origem : 0;
    }
    const qint64 id = idDaChave(k);
    if (operacao != QLatin1String("u") || !ap.recebimentos.contains(id))
        return 0;
    if (poePago(c))
        return id;
    // O desfazer (situacao de volta a aberto) vale por si; o valor e o recebido acompanham o recebimento
    if (c.contains(QStringLiteral("situacao")))
        return 0;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (!FormaDoRecebimento::colunas().contains(it.key()))
            return 0;
    return id;
}

// O recebimento daqui que ainda não tem lugar na ordem do servidor antes deste lote sai inteiro: os
// restantes que ele separou somem (e as inclusões deles não vão mais), o lançamento volta a aberto com o
// valor de antes do parcial e as mudanças do recebimento deixam de ir. Falso, com ap.erro, quando o banco
// recusa; a aplicação inteira volta.
bool desfazerRecebimentoDaqui(Aplicacao &ap, qint64 id, double valorAqui, const QList<MudancaLocal> &locais,
                              double *recebidoNosRestantes)
{
    const InfoTabela &info = colunasDaTabela(kLancamentos);
    qint64 centavos = Dinheiro::centavos(valorAqui);
    // Os restantes deste recebimento, e os que um recebimento do restante separou dele: somados, são o
    // valor que o lançamento tinha antes do parcial
    QList<qint64> origens{id};
    while (info.nomesDasColunas.contains(QStringLiteral("id_origem")) && !origens.isEmpty()) {
        const qint64 origem = origens.takeFirst();
        QSqlQuery *q = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT id, valor, CASE WHEN situacao = 'pago' THEN valor_pago ELSE 0 END FROM "
                                     "lancamentos WHERE id_origem = ?"),
                      {origem}, &q)) {
            ap.erro = erroDa(*q);
            return false;
        }
        struct Restante
        {
            qint64 id;
            double valor, recebido;
        };
        QList<Restante> restantes;
        while (q->next())
            restantes.append({q->value(0).toLongLong(), q->value(1).toDouble(), q->value(2).toDouble()});
        q->finish();
        for (const auto &[resto, valor, recebido] : std::as_const(restantes)) {
            const QList<MudancaLocal> doResto = ap.mudancasLocais(kLancamentos, chaveDo(resto));
            // Só o restante que nasceu aqui e ainda não tem lugar antes deste lote é deste recebimento
            if (!ap.colunasPendentes(doResto).contains(QStringLiteral("*")))
                continue;
            centavos += Dinheiro::centavos(valor);
            // O restante recebido aqui também sai: o que entrou por ele soma no que devolver ou conferir
            *recebidoNosRestantes += recebido;
            if (!ap.rodar(QStringLiteral("DELETE FROM lancamentos WHERE id = ?"), {resto}, &q)) {
                ap.erro = erroDa(*q);
                return false;
            }
            for (const MudancaLocal &m : doResto)
                if (m.pendente(ap.seq) && !ap.rodar(QStringLiteral("DELETE FROM sync_mudancas WHERE id = ?"), {m.id}, &q)) {
                    ap.erro = erroDa(*q);
                    return false;
                }
            origens.append(resto);
        }
    }
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("UPDATE lancamentos SET situacao = 'aberto', pago_em = '', valor_pago = 0, "
                                 "forma_pagamento = '', valor = ? WHERE id = ?"),
                  {QString::number(double(centavos) / 100.0, 'f', 2), id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    // As mudanças do recebimento daqui (as que põem pago ou tiram o pago) deixam de valer e de ir
    for (const MudancaLocal &m : locais) {
        if (m.operacao != QLatin1Char('u') || !m.pendente(ap.seq) || !m.mudaram.contains(QStringLiteral("situacao")))
            continue;
        QStringList ficam;
        for (const QString &coluna : m.mudaram)
            if (!FormaDoRecebimento::colunas().contains(coluna))
                ficam << coluna;
        const bool ok = ficam.isEmpty()
                            ? ap.rodar(QStringLiteral("DELETE FROM sync_mudancas WHERE id = ?"), {m.id}, &q)
                            : ap.rodar(QStringLiteral("UPDATE sync_mudancas SET mudaram = ? WHERE id = ?"),
                                       {ficam.join(QLatin1Char(',')), m.id}, &q);
        if (!ok) {
            ap.erro = erroDa(*q);
            return false;
        }
    }
    return true;
}

// Decide, na primeira mudança do recebimento recebido do lançamento, o que vale: com o lançamento já
// pago aqui, por um recebimento daqui ainda sem lugar antes deste lote, o recebido fica e o daqui sai;
// por um recebimento que o servidor pôs antes (daqui ou de outro computador), fica o que já está e o
// recebido sai inteiro. Falso, com ap.erro, quando o banco recusa.
bool decidirRecebimento(Aplicacao &ap, qint64 id, Destino *destino)
{
    const auto ja = ap.destinos.constFind(id);
    if (ja != ap.destinos.constEnd()) {
        *destino = Destino(*ja);
        return true;
    }
    *destino = Normal;
    // O restante separado no mesmo lote por um recebimento que não vale sai com ele, e o recebimento
    // desse restante também (o restante nem chega a existir aqui)
    ap.destinos.insert(id, Normal);
    const qint64 origem = ap.origemNoLote.value(id);
    if (origem > 0 && ap.recebimentos.contains(origem)) {
        Destino daOrigem = Normal;
        if (!decidirRecebimento(ap, origem, &daOrigem))
            return false;
        if (daOrigem == Descartado) {
            *destino = Descartado;
            ap.destinos.insert(id, *destino);
            return true;
        }
    }
    const InfoTabela &info = colunasDaTabela(kLancamentos);
    const Chave chave = chaveDo(id);
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT situacao, valor, valor_pago, pago_em FROM lancamentos WHERE id = ?"), {id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    const bool pagoAqui = q->next() && q->value(0).toString() == QLatin1String("pago");
    const double valorAqui = pagoAqui ? q->value(1).toDouble() : 0;
    const double recebidoAqui = pagoAqui ? q->value(2).toDouble() : 0;
    const QString diaAqui = pagoAqui ? q->value(3).toString() : QString();
    q->finish();
    if (pagoAqui) {
        const QString rotulo = SyncRotulos::rotuloDoRegistro(kLancamentos, info.nomesDasColunas, chave.condicao, chave.valores);
        const QJsonObject &la = ap.recebimentos.value(id);
        const double recebidoLa = ap.recebidosNoLote.value(id, valorDoJson(la.value(QStringLiteral("valor_pago"))).toDouble());
        const QString diaLa = textoDe(valorDoJson(la.value(QStringLiteral("pago_em"))));
        const QList<MudancaLocal> locais = ap.mudancasLocais(kLancamentos, chave);
        if (ap.colunasPendentes(locais).contains(QStringLiteral("situacao"))) {
            double recebidoNosRestantes = 0;
            if (!desfazerRecebimentoDaqui(ap, id, valorAqui, locais, &recebidoNosRestantes))
                return false;
            ap.avisos << SyncRotulos::recebimentoDesfeitoAqui(rotulo, ap.origem, recebidoLa, diaLa, ap.restantes.value(id),
                                                              recebidoAqui + recebidoNosRestantes, diaAqui);
            *destino = Substitui;
        } else {
            ap.avisos << SyncRotulos::recebimentoDescartado(rotulo, ap.origem, recebidoLa, diaLa, recebidoAqui, diaAqui);
            *destino = Descartado;
        }
    }
    ap.destinos.insert(id, *destino);
    return true;
}

} // namespace

void lerDoLote(Aplicacao &ap, const QJsonArray &mudancas)
{
    struct Mudanca
    {
        QString operacao;
        qint64 id;
        QJsonObject c;
    };
    QList<Mudanca> doLivro;
    for (const QJsonValue &valor : mudancas) {
        const QJsonObject m = valor.toObject();
        const qint64 id = idDaChave(m.value(QStringLiteral("k")).toObject());
        if (m.value(QStringLiteral("t")).toString() != kLancamentos || id <= 0)
            continue;
        doLivro.append({m.value(QStringLiteral("o")).toString(), id, m.value(QStringLiteral("c")).toObject()});
        const Mudanca &d = doLivro.last();
        if (d.operacao == QLatin1String("u") && poePago(d.c) && !ap.recebimentos.contains(id))
            ap.recebimentos.insert(id, d.c);
    }
    if (ap.recebimentos.isEmpty())
        return;
    // Como cada lançamento termina o lote: a inclusão e as alterações, na ordem em que vêm
    QHash<qint64, QJsonObject> comoFica;
    QHash<qint64, QList<qint64>> filhos;
    for (const auto &[operacao, id, c] : std::as_const(doLivro)) {
        if (operacao == QLatin1String("i")) {
            comoFica.insert(id, c);
            const qint64 origem = FormaDoRecebimento::origem(c);
            if (origem > 0 && origem != id && !ap.origemNoLote.contains(id)) {
                ap.origemNoLote.insert(id, origem);
                filhos[origem].append(id);
            }
        } else if (operacao == QLatin1String("u")) {
            QJsonObject &linha = comoFica[id];
            for (auto it = c.constBegin(); it != c.constEnd(); ++it)
                linha.insert(it.key(), it.value());
        }
    }
    for (auto it = ap.recebimentos.constBegin(); it != ap.recebimentos.constEnd(); ++it) {
        double recebido = 0, emAberto = 0;
        QSet<qint64> vistos;
        QList<qint64> fila{it.key()};
        while (!fila.isEmpty()) {
            const qint64 id = fila.takeFirst();
            if (vistos.contains(id))
                continue;
            vistos.insert(id);
            const QJsonObject linha = comoFica.value(id);
            if (poePago(linha))
                recebido += valorDoJson(linha.value(QStringLiteral("valor_pago"))).toDouble();
            else if (id != it.key() && linha.value(QStringLiteral("situacao")).toString() == QLatin1String("aberto"))
                emAberto += valorDoJson(linha.value(QStringLiteral("valor"))).toDouble();
            fila << filhos.value(id);
        }
        ap.recebidosNoLote.insert(it.key(), recebido);
        ap.restantes.insert(it.key(), emAberto);
    }
}

bool antesDaMudanca(Aplicacao &ap, const QString &operacao, const QJsonObject &k, const QJsonObject &c, qint64,
                    Decisao *decisao)
{
    *decisao = {};
    // O recebimento de um lançamento já recebido por outro caminho: um dos dois vale inteiro
    if (const qint64 recebido = recebimentoDaMudanca(ap, operacao, k, c)) {
        Destino destino = Normal;
        if (!decidirRecebimento(ap, recebido, &destino))
            return false;
        decisao->pular = destino == Descartado;
    }
    return true;
}

} // namespace SyncRecebimentos
