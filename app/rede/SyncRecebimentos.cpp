// Os recebimentos de lançamentos num lote recebido: dois recebimentos do mesmo lançamento, um recebimento
// e uma mudança do valor feitos sem um ver o outro, e o que saiu de um recebimento que não valeu.
#include "rede/SyncRecebimentos.h"

#include "comuns/Dinheiro.h"
#include "rede/FormaDoRecebimento.h"
#include "rede/SyncRotulos.h"

#include "banco/DbLocal.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>

#include <algorithm>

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

// --- O que saiu de um recebimento que não valeu ---
//
// O restante de um recebimento que não valeu não entra, e nem o que sair dele depois (o recebimento do
// restante e o restante deste), em qualquer lote que chegue: sem a marca, o lote seguinte do mesmo
// computador deixaria aqui um "(restante) (restante)" em aberto que o computador que o fez já não tem.

bool lerDescartados(Aplicacao &ap)
{
    if (ap.descartados)
        return true;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT id FROM sync_lancamentos_descartados"), {}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    QSet<qint64> ids;
    while (q->next())
        ids.insert(q->value(0).toLongLong());
    q->finish();
    ap.descartados = ids;
    return true;
}

bool descartar(Aplicacao &ap, qint64 id)
{
    if (!lerDescartados(ap))
        return false;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("INSERT OR IGNORE INTO sync_lancamentos_descartados (id, seq) VALUES (?, ?)"), {id, ap.seq},
                  &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    ap.descartados->insert(id);
    return true;
}

// O recebimento de um computador que não valeu aqui, com o lote em que chegou: o que aquele computador
// mudar depois só no recebimento do lançamento (o desfazer dele, o valor do parcial), antes de ver o
// recebimento que valeu, também fica de fora; sem a marca, o desfazer de lá punha em aberto aqui o
// lançamento recebido por outro
bool lerRecebimentosDescartados(Aplicacao &ap)
{
    if (ap.recebimentosDescartados)
        return true;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT id, seq FROM sync_recebimentos_descartados WHERE computador = ?"), {ap.computador},
                  &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    QHash<qint64, qint64> marcas;
    while (q->next())
        marcas.insert(q->value(0).toLongLong(), q->value(1).toLongLong());
    q->finish();
    ap.recebimentosDescartados = marcas;
    return true;
}

bool descartarRecebimento(Aplicacao &ap, qint64 id)
{
    if (ap.computador <= 0)
        return true;
    if (!lerRecebimentosDescartados(ap))
        return false;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("INSERT INTO sync_recebimentos_descartados (id, computador, seq) VALUES (?, ?, ?) "
                                 "ON CONFLICT (id, computador) DO UPDATE SET seq = max(seq, excluded.seq)"),
                  {id, ap.computador, ap.seq}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    ap.recebimentosDescartados->insert(id, std::max(ap.seq, ap.recebimentosDescartados->value(id)));
    return true;
}

// A alteração só do recebimento do lançamento, feita lá sem ver o lote em que o recebimento de lá não valeu
bool mudancaDeRecebimentoDescartado(Aplicacao &ap, const QString &operacao, qint64 id, const QJsonObject &c, qint64 base,
                                    bool *descartada)
{
    *descartada = false;
    if (operacao != QLatin1String("u") || base < 0 || c.isEmpty())
        return true;
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (!FormaDoRecebimento::colunas().contains(it.key()))
            return true;
    if (!lerRecebimentosDescartados(ap))
        return false;
    const auto marca = ap.recebimentosDescartados->constFind(id);
    *descartada = marca != ap.recebimentosDescartados->constEnd() && base < *marca;
    return true;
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
        // O valor de cada restante é o com que ele nasceu (a inclusão mandada): o restante mudado ou apagado
        // aqui depois também volta ao lançamento como o parcial o separou; o restante que um recebimento do
        // restante separou já está nesse valor e só sai
        QSqlQuery *q = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT l.id, COALESCE((SELECT json_extract(m.colunas, '$.valor') FROM sync_mudancas m "
                                     "WHERE m.tabela = 'lancamentos' AND m.chave = json_object('id', l.id) AND m.operacao = "
                                     "'i' AND json_valid(m.colunas) ORDER BY m.id DESC LIMIT 1), l.valor), CASE WHEN "
                                     "l.situacao = 'pago' THEN l.valor_pago ELSE 0 END FROM lancamentos l WHERE l.id_origem = ? "
                                     "UNION SELECT json_extract(m.chave, '$.id'), json_extract(m.colunas, '$.valor'), 0 FROM "
                                     "sync_mudancas m WHERE m.tabela = 'lancamentos' AND m.operacao = 'i' AND "
                                     "json_valid(m.colunas) AND json_valid(m.chave) AND json_extract(m.colunas, '$.id_origem') = ? "
                                     "AND NOT EXISTS (SELECT 1 FROM lancamentos x WHERE x.id = json_extract(m.chave, '$.id'))"),
                      {origem, origem}, &q)) {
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
            if (origem == id)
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
            // Se ele já tinha ido (num lote depois deste), os outros computadores também o deixam de fora
            if (!descartar(ap, resto))
                return false;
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
    const bool existe = q->next();
    const bool pagoAqui = existe && q->value(0).toString() == QLatin1String("pago");
    const double valorAqui = existe ? q->value(1).toDouble() : 0;
    const double recebidoAqui = pagoAqui ? q->value(2).toDouble() : 0;
    const QString diaAqui = pagoAqui ? q->value(3).toString() : QString();
    q->finish();
    // O recebimento daqui já desfeito aqui, ainda sem lugar antes deste lote: o recebimento e o desfazer
    // saem juntos (foram mandados, e os outros os deixam de fora), com o restante que ele separou
    const QList<MudancaLocal> locais = existe ? ap.mudancasLocais(kLancamentos, chave) : QList<MudancaLocal>();
    const bool desfeitoAqui = !pagoAqui && std::any_of(locais.cbegin(), locais.cend(), [&ap](const MudancaLocal &m) {
        return m.poePago && m.pendente(ap.seq);
    });
    const QJsonObject &la = ap.recebimentos.value(id);
    const double recebidoLa = ap.recebidosNoLote.value(id, valorDoJson(la.value(QStringLiteral("valor_pago"))).toDouble());
    const QString diaLa = textoDe(valorDoJson(la.value(QStringLiteral("pago_em"))));
    if (desfeitoAqui) {
        double recebidoNosRestantes = 0;
        if (!desfazerRecebimentoDaqui(ap, id, valorAqui, locais, &recebidoNosRestantes))
            return false;
        ap.avisos << SyncRotulos::recebimentoDeLaSobreODesfeitoAqui(
            SyncRotulos::rotuloDoRegistro(kLancamentos, info.nomesDasColunas, chave.condicao, chave.valores), ap.origem,
            recebidoLa, diaLa, ap.restantes.value(id));
        *destino = Substitui;
    } else if (pagoAqui) {
        const QString rotulo = SyncRotulos::rotuloDoRegistro(kLancamentos, info.nomesDasColunas, chave.condicao, chave.valores);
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
            if (!descartarRecebimento(ap, id))
                return false;
        }
    }
    ap.destinos.insert(id, *destino);
    return true;
}

// --- Recebimento e mudança do valor ---
//
// O valor diz quanto o lançamento cobra; o recebimento, quanto entrou por ele. Feitos em computadores
// diferentes sem um ver o outro, os dois valem: o recebido fica recebido, o que falta do valor novo fica
// em aberto num restante e o recebido a mais é dito, para devolver ou conferir. Quem acerta o lançamento é
// o computador cuja mudança vem depois na ordem do servidor (ela ainda está pendente quando chega a outra):
// o acerto é gravado com a captura ligada e vai aos outros como qualquer mudança daqui, de modo que todos
// terminam iguais. Os dois computadores ficam sabendo como o lançamento ficou.

// Uma mudança do valor feita aqui, sem o recebimento junto
bool mudouOValor(const MudancaLocal &m)
{
    return m.operacao == QLatin1Char('u') && m.mudaram.contains(QStringLiteral("valor"))
           && !m.mudaram.contains(QStringLiteral("situacao"));
}

bool recebeu(const MudancaLocal &m)
{
    return m.operacao == QLatin1Char('u') && m.mudaram.contains(QStringLiteral("situacao"));
}

// Procura, entre as mudanças daqui do lançamento, a do tipo dado: pendente (este computador acerta) ou
// confirmada antes deste lote sem que quem o mandou a tivesse visto
template <typename Teste>
bool acharMudanca(Aplicacao &ap, qint64 id, qint64 base, Teste teste, bool *pendente)
{
    *pendente = false;
    if (!ap.temMudancasAqui(kLancamentos))
        return false;
    const QString limite = base >= 0 ? QString() : agoraMenos15Minutos();
    bool achou = false;
    for (const MudancaLocal &m : ap.mudancasLocais(kLancamentos, chaveDo(id))) {
        if (!teste(m))
            continue;
        if (m.pendente(ap.seq)) {
            *pendente = true;
            return true;
        }
        achou = achou || naoVista(m, ap.seq, base, limite);
    }
    return achou;
}

void anotarValor(Aplicacao &ap, qint64 id, const ValorERecebimento &v)
{
    ap.valores.insert(id, v);
    ap.ordemDosValores << id;
}

// O recebimento recebido de um lançamento cujo valor foi mudado aqui
bool examinarRecebimento(Aplicacao &ap, qint64 id, qint64 base)
{
    if (ap.valores.contains(id))
        return true;
    bool pendente = false;
    if (!acharMudanca(ap, id, base, mudouOValor, &pendente))
        return true;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT valor FROM lancamentos WHERE id = ?"), {id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    const bool existe = q->next();
    const double valor = existe ? q->value(0).toDouble() : 0;
    q->finish();
    if (existe)
        anotarValor(ap, id, {true, pendente, valor});
    return true;
}

// A mudança do valor recebida de um lançamento recebido aqui
bool examinarValor(Aplicacao &ap, qint64 id, const QJsonValue &valor, qint64 base)
{
    if (!valor.isDouble())
        return true;
    const auto ja = ap.valores.find(id);
    if (ja != ap.valores.end()) {
        // O valor mudado de novo no mesmo lote: vale o último
        if (!ja->valorAqui)
            ja->valor = valor.toDouble();
        return true;
    }
    if (!ap.temMudancasAqui(kLancamentos))
        return true;
    QSqlQuery *q = nullptr;
    if (!ap.rodar(QStringLiteral("SELECT situacao FROM lancamentos WHERE id = ?"), {id}, &q)) {
        ap.erro = erroDa(*q);
        return false;
    }
    const bool pago = q->next() && q->value(0).toString() == QLatin1String("pago");
    q->finish();
    bool pendente = false;
    if (pago && acharMudanca(ap, id, base, recebeu, &pendente))
        anotarValor(ap, id, {false, pendente, valor.toDouble()});
    return true;
}

struct Linha
{
    qint64 id = 0;
    bool pago = false;
    qint64 valor = 0;   // centavos
    qint64 recebido = 0;
    QString pagoEm;
};

// O lançamento e os restantes que saíram dele (e dos restantes deles), na ordem em que saíram; vazio
// quando o lançamento não existe aqui
bool lerCadeia(Aplicacao &ap, qint64 id, QList<Linha> *cadeia)
{
    const QString colunas = QStringLiteral("SELECT id, situacao, valor, valor_pago, pago_em FROM lancamentos WHERE ");
    QSet<qint64> vistos;
    QList<qint64> fila;
    const auto ler = [&](const QString &condicao, qint64 valor) {
        QSqlQuery *q = nullptr;
        if (!ap.rodar(colunas + condicao, {valor}, &q)) {
            ap.erro = erroDa(*q);
            return false;
        }
        while (q->next()) {
            const qint64 linha = q->value(0).toLongLong();
            if (vistos.contains(linha))
                continue;
            vistos.insert(linha);
            cadeia->append({linha, q->value(1).toString() == QLatin1String("pago"), Dinheiro::centavos(q->value(2).toDouble()),
                            Dinheiro::centavos(q->value(3).toDouble()), q->value(4).toString()});
            fila << linha;
        }
        q->finish();
        return true;
    };
    if (!ler(QStringLiteral("id = ?"), id))
        return false;
    while (!fila.isEmpty())
        if (!ler(QStringLiteral("id_origem = ? ORDER BY id"), fila.takeFirst()))
            return false;
    return true;
}

QString reais(qint64 centavos) { return QString::number(double(centavos) / 100.0, 'f', 2); }

// A mudança recebida que mexe na cadeia de um lançamento pago (o valor dele ou de um restante, um restante
// incluído ou apagado, como no acerto de outro computador) cujo valor foi mudado aqui e ainda não tem lugar
// na ordem do servidor: o valor daqui vem depois e vale em todos, e a cadeia volta a ele depois do lote (sem
// isso, o restante aberto lá para um valor que não ficou seguiria cobrado aqui e nos outros). O total é o da
// cadeia antes do lote, que já está acertado ao valor daqui
bool examinarCadeia(Aplicacao &ap, const QString &operacao, qint64 id, const QJsonObject &c, qint64 base)
{
    if (!ap.temMudancasAqui(kLancamentos))
        return true;
    qint64 acima = 0;
    if (operacao == QLatin1String("i"))
        acima = FormaDoRecebimento::origem(c);
    else if (operacao == QLatin1String("d")
             || (operacao == QLatin1String("u") && c.contains(QStringLiteral("valor")) && !c.contains(QStringLiteral("situacao"))))
        acima = id;
    QSet<qint64> vistos;
    while (acima > 0 && !vistos.contains(acima) && vistos.size() < 64) {
        vistos.insert(acima);
        if (ap.valores.contains(acima))
            return true;
        QSqlQuery *q = nullptr;
        if (!ap.rodar(QStringLiteral("SELECT situacao, id_origem FROM lancamentos WHERE id = ?"), {acima}, &q)) {
            ap.erro = erroDa(*q);
            return false;
        }
        if (!q->next()) {
            q->finish();
            return true;
        }
        const bool pago = q->value(0).toString() == QLatin1String("pago");
        const qint64 origem = q->value(1).toLongLong();
        q->finish();
        bool pendente = false;
        if (pago && acharMudanca(ap, acima, base, mudouOValor, &pendente) && pendente) {
            QList<Linha> cadeia;
            if (!lerCadeia(ap, acima, &cadeia))
                return false;
            qint64 total = 0;
            for (const Linha &l : std::as_const(cadeia))
                total += l.valor;
            ValorERecebimento v{true, true, double(total) / 100.0};
            v.avisar = false;
            anotarValor(ap, acima, v);
            return true;
        }
        acima = origem;
    }
    return true;
}


// O acerto do lançamento, gravado para a rede: o pago fica com o que recebeu, e o que falta do valor
// fica em aberto no último restante (ou num restante novo, logo atrás do lançamento, como o do recebimento
// parcial); sem nada faltando, os restantes em aberto saem
bool acertar(Aplicacao &ap, qint64 id, const ValorERecebimento &v, const QList<Linha> &cadeia)
{
    const Linha &lancamento = cadeia.first();
    const qint64 valor = Dinheiro::centavos(v.valor);
    qint64 recebido = 0, pagoNosRestantes = 0, emAberto = 0;
    QList<Linha> abertos;
    for (const Linha &l : cadeia) {
        if (l.pago) {
            recebido += l.recebido;
            if (l.id != id)
                pagoNosRestantes += l.valor;
        } else if (l.id != id) {
            abertos << l;
            emAberto += l.valor;
        }
    }
    const qint64 falta = valor - recebido;
    const qint64 valorDoLancamento = falta > 0 ? lancamento.recebido : std::max<qint64>(valor - pagoNosRestantes, 0);

    if (valorDoLancamento != lancamento.valor) {
        // O valor mudado aqui que ainda pode deixar de ir dá lugar ao do acerto: sem isso os outros
        // computadores passariam por um lançamento pago com o valor de antes do acerto
        if (v.valorAqui) {
            for (const MudancaLocal &m : ap.mudancasLocais(kLancamentos, chaveDo(id))) {
                if (!mudouOValor(m) || !m.semConfirmacao())
                    continue;
                QStringList ficam = m.mudaram;
                ficam.removeAll(QStringLiteral("valor"));
                QSqlQuery *q = nullptr;
                const bool ok = ficam.isEmpty() ? ap.rodar(QStringLiteral("DELETE FROM sync_mudancas WHERE id = ?"), {m.id}, &q)
                                                : ap.rodar(QStringLiteral("UPDATE sync_mudancas SET mudaram = ? WHERE id = ?"),
                                                           {ficam.join(QLatin1Char(',')), m.id}, &q);
                if (!ok) {
                    ap.erro = erroDa(*q);
                    return false;
                }
            }
        }
        if (!gravarParaARede(ap, kLancamentos, QStringLiteral("UPDATE lancamentos SET valor = ? WHERE id = ?"),
                             {reais(valorDoLancamento), id}))
            return false;
    }

    // Os restantes em aberto passam a somar o que falta, do último para o primeiro
    qint64 diferenca = std::max<qint64>(falta, 0) - emAberto;
    for (qsizetype i = abertos.size() - 1; i >= 0 && diferenca != 0; --i) {
        const qint64 novo = abertos.at(i).valor + diferenca;
        if (novo > 0) {
            if (!gravarParaARede(ap, kLancamentos, QStringLiteral("UPDATE lancamentos SET valor = ? WHERE id = ?"),
                                 {reais(novo), abertos.at(i).id}))
                return false;
            diferenca = 0;
        } else {
            if (!gravarParaARede(ap, kLancamentos, QStringLiteral("DELETE FROM lancamentos WHERE id = ?"), {abertos.at(i).id}))
                return false;
            diferenca = novo;
        }
    }
    if (diferenca <= 0)
        return true;
    QString erroId;
    const qint64 novo = DbLocal::novoId(kLancamentos, &erroId);
    if (novo <= 0) {
        ap.erro = erroId;
        return false;
    }
    return gravarParaARede(ap, kLancamentos, FormaDoRecebimento::comandoDoRestante(),
                           {novo, reais(diferenca), QVariant(), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            QVariant(), id});
}

} // namespace

void lerDoLote(Aplicacao &ap, const QJsonArray &mudancas)
{
    // As mudanças de lançamentos do lote (a posição de cada uma), lidas duas vezes só quando há recebimentos
    QList<qsizetype> doLivro;
    const auto ler = [&mudancas](qsizetype i, QString *operacao, qint64 *id, QJsonObject *c) {
        const QJsonObject m = mudancas.at(i).toObject();
        *id = idDaChave(m.value(QStringLiteral("k")).toObject());
        if (m.value(QStringLiteral("t")).toString() != kLancamentos || *id <= 0)
            return false;
        *operacao = m.value(QStringLiteral("o")).toString();
        *c = m.value(QStringLiteral("c")).toObject();
        return true;
    };
    for (qsizetype i = 0; i < mudancas.size(); ++i) {
        QString operacao;
        qint64 id = 0;
        QJsonObject c;
        if (!ler(i, &operacao, &id, &c))
            continue;
        doLivro << i;
        if (operacao == QLatin1String("u") && poePago(c) && !ap.recebimentos.contains(id))
            ap.recebimentos.insert(id, c);
    }
    if (ap.recebimentos.isEmpty())
        return;
    // Como cada lançamento termina o lote: a inclusão e as alterações, na ordem em que vêm
    QHash<qint64, QJsonObject> comoFica;
    QHash<qint64, QList<qint64>> filhos;
    for (const qsizetype i : std::as_const(doLivro)) {
        QString operacao;
        qint64 id = 0;
        QJsonObject c;
        ler(i, &operacao, &id, &c);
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

bool antesDaMudanca(Aplicacao &ap, const QString &operacao, const QJsonObject &k, const QJsonObject &c, qint64 base,
                    Decisao *decisao)
{
    *decisao = {};
    const qint64 id = idDaChave(k);
    if (id <= 0)
        return true;
    if (!lerDescartados(ap))
        return false;
    if (ap.descartados->contains(id)) {
        decisao->pular = true;
        return true;
    }
    const bool inclusao = operacao == QLatin1String("i");
    if (inclusao && ap.descartados->contains(FormaDoRecebimento::origem(c))) {
        decisao->pular = true;
        return descartar(ap, id);
    }
    if (!mudancaDeRecebimentoDescartado(ap, operacao, id, c, base, &decisao->pular))
        return false;
    if (decisao->pular)
        return true;

    // O recebimento de um lançamento já recebido por outro caminho: um dos dois vale inteiro
    if (const qint64 recebido = recebimentoDaMudanca(ap, operacao, k, c)) {
        Destino destino = Normal;
        if (!decidirRecebimento(ap, recebido, &destino))
            return false;
        if (destino == Descartado) {
            decisao->pular = true;
            return !inclusao || descartar(ap, id);
        }
        // Na primeira mudança do recebimento (um lote antigo traz o valor do parcial antes do pago), com o
        // valor daqui ainda como estava
        if (recebido == id && operacao == QLatin1String("u") && !examinarRecebimento(ap, id, base))
            return false;
    } else {
        if (operacao == QLatin1String("u") && c.contains(QStringLiteral("valor")) && !c.contains(QStringLiteral("situacao"))
            && !examinarValor(ap, id, c.value(QStringLiteral("valor")), base))
            return false;
        // O recebimento (o pago e o restante juntos) não muda o total da cadeia: só o que vem fora dele
        if (!examinarCadeia(ap, operacao, id, c, base))
            return false;
    }
    decisao->semAvisoDoValor = ap.valores.contains(id);
    return true;
}

bool depoisDasMudancas(Aplicacao &ap)
{
    const InfoTabela &info = colunasDaTabela(kLancamentos);
    for (const qint64 id : std::as_const(ap.ordemDosValores)) {
        const ValorERecebimento v = ap.valores.value(id);
        QList<Linha> cadeia;
        if (!lerCadeia(ap, id, &cadeia))
            return false;
        // Apagado, ou com o recebimento desfeito no mesmo lote: não há o que acertar
        if (cadeia.isEmpty() || !cadeia.first().pago)
            continue;
        if (v.acertaAqui && !acertar(ap, id, v, cadeia))
            return false;
        if (!v.avisar)
            continue;
        qint64 recebido = 0;
        for (const Linha &l : std::as_const(cadeia))
            if (l.pago)
                recebido += l.recebido;
        const qint64 falta = Dinheiro::centavos(v.valor) - recebido;
        const Chave chave = chaveDo(id);
        const QString rotulo = SyncRotulos::rotuloDoRegistro(kLancamentos, info.nomesDasColunas, chave.condicao, chave.valores);
        ap.avisos << SyncRotulos::valorERecebimento(rotulo, ap.origem, v.valorAqui, v.acertaAqui, v.valor,
                                                    double(recebido) / 100.0, cadeia.first().pagoEm,
                                                    double(std::max<qint64>(falta, 0)) / 100.0,
                                                    double(std::max<qint64>(-falta, 0)) / 100.0);
    }
    return true;
}

} // namespace SyncRecebimentos
