#include "financeiro/Repasses.h"

#include "financeiro/RepassesApoio.h"

#include "banco/DbLocal.h"
#include "banco/LeituraDireta.h"
#include "comuns/Agrupador.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "imoveis/PartesDosDonos.h"
#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

QString RepassesApoio::ultimoDiaDoMes(const QString &competencia)
{
    const QDate primeiro = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!primeiro.isValid())
        return QString();
    return primeiro.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

QString RepassesApoio::duasCasas(double valor) { return QString::number(valor, 'f', 2); }

namespace {

// Um lançamento pago no mês, ainda inteiro (a parte de cada dono sai dele)
struct Pago
{
    QString pago_em;
    QString descricao;
    QString tipo;
    QString competencia;
    double valor = 0;
};

struct Dono
{
    int id = 0;
    QString nome;
    double percentual = 100;
};

// O repasse gravado do mês, contrato e dono
struct Gravado
{
    int id = 0;
    double recebido = 0, base_taxa = 0, taxa_pct = 0, taxa_valor = 0, descontos = 0, valor = 0, intermediacao = 0;
    QString repassado_em, forma, observacao;
};

// O que um mês registrado deixou um dono devendo no contrato
struct Devido
{
    QString mes;
    double valor = 0;
};

struct Contrato
{
    qint64 id = 0;
    qint64 imovel = 0;
    bool encerrado = false;
    bool soPeloDevido = false; // no mês só pelo que um dono ficou devendo: só a linha dele
    double taxa = 0;
    double intermediacaoValor = 0;
    QString imovelTexto;
    QString inquilino;
    QString primeiroMes; // o mês do primeiro aluguel, quando ele já foi pago (vazio sem taxa de intermediação)
    bool intermediacaoNoMes = false;
    std::vector<Pago> pagos;
    QList<Repasses::Desconto> descontos;
};

} // namespace

// O mês em poucas consultas, cada uma para o mês inteiro (nunca uma por contrato): os pagos, os descontos e
// os repasses gravados dão os contratos; deles saem numa consulta cada os contratos com o imóvel, os
// inquilinos, os donos e o primeiro aluguel de quem tem taxa de intermediação.
QList<Repasses::Linha> Repasses::doMes(const QString &competencia, QString *erro)
{
    return calcular(competencia, QString(), nullptr, erro);
}

QList<Repasses::Linha> Repasses::doMesDosContratos(const QString &competencia, const QList<int> &idsContratos, QString *erro)
{
    if (idsContratos.isEmpty())
        return {};
    return calcular(competencia, DbLocal::listaJson(idsContratos), nullptr, erro);
}

QString Repasses::textoDoSaldoDevedor(const QString &competencia)
{
    return QStringLiteral("Saldo devedor do repasse de %1").arg(Lancamentos::competenciaBr(competencia));
}

QList<Repasses::Linha> Repasses::calcular(const QString &competencia, const QString &soContratos, const Simulacao *simulacao,
                                          QString *erro)
{
    // A leitura que falhou deixa o mês pela metade: quem pede o erro não o toma pelo mês inteiro
    const auto conferir = [erro](const LeituraDireta &l) {
        if (erro && erro->isEmpty() && l.falhou())
            *erro = l.erro().isEmpty() ? QStringLiteral("a consulta não pôde ser feita") : l.erro();
    };
    const QString filtro = soContratos.isEmpty() ? QString()
                                                 : QStringLiteral(" AND id_contrato IN (SELECT value FROM json_each(?))");
    const QString primeiroDia = competencia + QStringLiteral("-01");
    const QString ultimoDia = RepassesApoio::ultimoDiaDoMes(competencia);

    std::vector<Contrato> contratos;
    QHash<qint64, int> posicao;
    auto contrato = [&](qint64 id) -> Contrato & {
        auto it = posicao.constFind(id);
        if (it != posicao.constEnd())
            return contratos[size_t(*it)];
        posicao.insert(id, int(contratos.size()));
        contratos.push_back(Contrato());
        contratos.back().id = id;
        return contratos.back();
    };

    // 1. O que foi pago no mês (pela data do pagamento), na ordem do pagamento
    if (!ultimoDia.isEmpty()) {
        LeituraDireta l(QStringLiteral("SELECT id_contrato, pago_em, tipo, descricao, competencia, valor_pago FROM lancamentos "
                                       "WHERE situacao = 'pago' AND pago_em BETWEEN ? AND ? AND repassar = 1 "
                                       "AND id_contrato > 0%1 ORDER BY pago_em, id").arg(filtro));
        l.ligar(1, primeiroDia);
        l.ligar(2, ultimoDia);
        if (!filtro.isEmpty())
            l.ligar(3, soContratos);
        // O nome de cada tipo e o " · MM/yyyy" de cada competência, feitos uma vez
        QHash<QString, QString> nomesDosTipos;
        QHash<QString, QString> meses;
        while (l.proxima()) {
            Pago p;
            p.pago_em = l.textoRepetido(1);
            p.tipo = l.textoRepetido(2);
            p.competencia = l.textoRepetido(4);
            p.valor = l.numero(5);
            auto mes = meses.constFind(p.competencia);
            if (mes == meses.constEnd())
                mes = meses.insert(p.competencia, QStringLiteral(" · ") + Lancamentos::competenciaBr(p.competencia));
            const QString descricao = l.texto(3).trimmed();
            if (descricao.isEmpty()) {
                auto it = nomesDosTipos.constFind(p.tipo);
                if (it == nomesDosTipos.constEnd())
                    it = nomesDosTipos.insert(p.tipo, Lancamentos::nomeDoTipo(p.tipo));
                p.descricao = *it + *mes;
            } else {
                p.descricao = descricao + *mes;
            }
            contrato(l.inteiro(0)).pagos.push_back(std::move(p));
        }
        conferir(l);
    }

    // 2. Os descontos do mês, pela ordem em que foram lançados
    {
        LeituraDireta l(QStringLiteral("SELECT id_contrato, id, descricao, valor, tipo FROM repasse_descontos "
                                       "WHERE competencia = ? AND id_contrato > 0%1 ORDER BY id").arg(filtro));
        l.ligar(1, competencia);
        if (!filtro.isEmpty())
            l.ligar(2, soContratos);
        while (l.proxima()) {
            Desconto d;
            d.id = int(l.inteiro(1));
            if (simulacao && simulacao->semDesconto > 0 && d.id == simulacao->semDesconto)
                continue;
            d.descricao = l.texto(2);
            d.valor = l.numero(3);
            d.tipo = l.texto(4);
            if (d.tipo.isEmpty())
                d.tipo = QStringLiteral("outro");
            contrato(l.inteiro(0)).descontos.append(d);
        }
        conferir(l);
        if (simulacao && simulacao->idContrato > 0)
            contrato(simulacao->idContrato).descontos.append(Desconto{0, QString(), simulacao->valor, QStringLiteral("outro")});
    }

    // 3. Os repasses já gravados do mês
    QHash<QPair<qint64, qint64>, Gravado> gravados;
    {
        LeituraDireta l(QStringLiteral("SELECT id_contrato, id_pessoa, id, recebido, base_taxa, taxa_pct, taxa_valor, descontos, "
                                       "valor, repassado_em, forma, observacao, intermediacao FROM repasses "
                                       "WHERE competencia = ? AND id_contrato > 0%1").arg(filtro));
        l.ligar(1, competencia);
        if (!filtro.isEmpty())
            l.ligar(2, soContratos);
        while (l.proxima()) {
            Gravado g;
            g.id = int(l.inteiro(2));
            g.recebido = l.numero(3);
            g.base_taxa = l.numero(4);
            g.taxa_pct = l.numero(5);
            g.taxa_valor = l.numero(6);
            g.descontos = l.numero(7);
            g.valor = l.numero(8);
            g.repassado_em = l.texto(9);
            g.forma = l.texto(10);
            g.observacao = l.texto(11);
            g.intermediacao = l.numero(12);
            const qint64 idContrato = l.inteiro(0);
            gravados.insert({idContrato, l.inteiro(1)}, g);
            contrato(idContrato);
        }
        conferir(l);
    }

    // 3b. O que um mês registrado deixou o dono devendo: o último repasse gravado antes deste mês, quando negativo,
    // desconta dos repasses seguintes do mesmo contrato e dono até ser coberto (o mês que o desconta grava o que
    // sobrou, e o seguinte parte dele). O mês ainda não registrado antes de um já registrado não o desconta: o de
    // depois já o levou
    QHash<QPair<qint64, qint64>, Devido> devidos;
    {
        LeituraDireta l(QStringLiteral(
            "SELECT r.id_contrato, r.id_pessoa, r.competencia, r.valor, EXISTS (SELECT 1 FROM repasses y WHERE y.id_contrato = "
            "r.id_contrato AND y.id_pessoa = r.id_pessoa AND y.competencia > ?) FROM repasses r WHERE r.competencia < ? AND "
            "r.valor < -0.004 AND r.id_pessoa > 0 AND r.id_contrato > 0 AND NOT EXISTS (SELECT 1 FROM repasses x WHERE "
            "x.id_contrato = r.id_contrato AND x.id_pessoa = r.id_pessoa AND x.competencia > r.competencia AND "
            "x.competencia < ?)%1").arg(filtro));
        l.ligar(1, competencia);
        l.ligar(2, competencia);
        l.ligar(3, competencia);
        if (!filtro.isEmpty())
            l.ligar(4, soContratos);
        while (l.proxima()) {
            const QPair<qint64, qint64> chave{l.inteiro(0), l.inteiro(1)};
            if (l.inteiro(4) != 0 && !gravados.contains(chave))
                continue;
            devidos.insert(chave, Devido{l.texto(2), Dinheiro::arredondar(-l.numero(3))});
            const bool novo = !posicao.contains(chave.first);
            Contrato &c = contrato(chave.first);
            c.soPeloDevido = c.soPeloDevido || novo;
        }
        conferir(l);
    }
    if (contratos.empty())
        return {};

    std::vector<qint64> ids;
    ids.reserve(contratos.size());
    for (const Contrato &c : contratos)
        ids.push_back(c.id);
    const QString idsJson = DbLocal::listaJson(ids);

    // 4. Os contratos com o texto do imóvel (o de Imoveis::descricao, montado aqui para todos de uma vez)
    std::vector<qint64> imoveis;
    std::vector<qint64> comIntermediacao;
    {
        LeituraDireta l(QStringLiteral("SELECT c.id, c.id_imovel, c.taxa_adm_pct, c.intermediacao_valor, i.id, i.identificacao, "
                                       "i.tipo, i.endereco, i.nr, COALESCE(g.nome, ''), c.situacao FROM contratos c "
                                       "LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
                                       "WHERE c.id IN (SELECT value FROM json_each(?))"));
        l.ligar(1, idsJson);
        while (l.proxima()) {
            Contrato &c = contratos[size_t(posicao.value(l.inteiro(0)))];
            c.imovel = l.inteiro(1);
            c.encerrado = l.texto(10) == QLatin1String("encerrado");
            c.taxa = l.numero(2);
            c.intermediacaoValor = l.numero(3);
            if (!l.nulo(4))
                c.imovelTexto = Imoveis::comporDescricao(l.texto(5), l.textoRepetido(6), l.texto(9), l.texto(7), l.texto(8));
            imoveis.push_back(c.imovel);
            if (c.intermediacaoValor > 0.004)
                comIntermediacao.push_back(c.id);
        }
        conferir(l);
    }

    // 5. O inquilino que vem primeiro pelo nome
    {
        LeituraDireta l(QStringLiteral("SELECT cp.id_contrato, MIN(p.nome) FROM contrato_pessoas cp JOIN pessoas p ON p.id = "
                                       "cp.id_pessoa WHERE cp.papel = 'locatario' AND cp.id_contrato IN (SELECT value FROM "
                                       "json_each(?)) GROUP BY cp.id_contrato"));
        l.ligar(1, idsJson);
        while (l.proxima())
            contratos[size_t(posicao.value(l.inteiro(0)))].inquilino = l.texto(1);
        conferir(l);
    }

    // 6. Os donos de cada imóvel, pelo nome; a parte que não passa de 0 conta 100
    QHash<qint64, QList<Dono>> donos;
    if (!imoveis.empty()) {
        std::sort(imoveis.begin(), imoveis.end());
        imoveis.erase(std::unique(imoveis.begin(), imoveis.end()), imoveis.end());
        LeituraDireta l(QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa, p.nome, ip.percentual FROM imovel_proprietarios ip "
                                       "JOIN pessoas p ON p.id = ip.id_pessoa WHERE ip.id_imovel IN (SELECT value FROM "
                                       "json_each(?)) ORDER BY ip.id_imovel, p.nome"));
        l.ligar(1, DbLocal::listaJson(imoveis));
        while (l.proxima()) {
            Dono d;
            d.id = int(l.inteiro(1));
            d.nome = l.texto(2);
            const double pct = l.numero(3);
            d.percentual = PartesDosDonos::parte(pct);
            donos[l.inteiro(0)].append(d);
        }
        conferir(l);
    }

    // 7. A taxa de intermediação: o primeiro mês de aluguel não cancelado e o primeiro pagamento dele. O "+" na
    // situação deixa o pagamento ser achado pelo índice do contrato e do mês: sem ele o SQLite pode escolher o
    // índice da situação e ler todos os pagos do livro a cada contrato (segundos num livro de anos)
    if (!comIntermediacao.empty()) {
        LeituraDireta l(QStringLiteral(
            "SELECT x.id, x.mes, (SELECT MIN(l.pago_em) FROM lancamentos l WHERE l.id_contrato = x.id AND l.competencia = x.mes "
            "AND l.tipo = 'aluguel' AND +l.situacao = 'pago') FROM (SELECT j.value AS id, (SELECT l.competencia FROM lancamentos "
            "l WHERE l.id_contrato = j.value AND l.tipo = 'aluguel' AND l.situacao <> 'cancelado' ORDER BY l.competencia "
            "LIMIT 1) AS mes FROM json_each(?) j) x"));
        l.ligar(1, DbLocal::listaJson(comIntermediacao));
        while (l.proxima()) {
            const QString primeiroPagamento = l.texto(2);
            if (primeiroPagamento.isEmpty())
                continue;
            Contrato &c = contratos[size_t(posicao.value(l.inteiro(0)))];
            c.primeiroMes = l.texto(1);
            c.intermediacaoNoMes = !ultimoDia.isEmpty() && primeiroPagamento >= primeiroDia && primeiroPagamento <= ultimoDia;
        }
        conferir(l);
    }
    // A taxa é cobrada uma vez por contrato: já gravada num repasse de outro mês (o primeiro pagamento mudou de
    // mês depois, um aluguel anterior foi lançado...), não volta neste
    if (!comIntermediacao.empty()) {
        LeituraDireta l(QStringLiteral("SELECT DISTINCT id_contrato FROM repasses WHERE competencia <> ? AND intermediacao > "
                                       "0.004 AND id_contrato IN (SELECT value FROM json_each(?))"));
        l.ligar(1, competencia);
        l.ligar(2, DbLocal::listaJson(comIntermediacao));
        while (l.proxima())
            contratos[size_t(posicao.value(l.inteiro(0)))].intermediacaoNoMes = false;
        conferir(l);
    }

    // As linhas: cada dono leva a sua parte sobre a soma das partes do imóvel, e as partes de cada valor somam
    // o valor inteiro (o centavo do arredondamento fica com um dono, pela regra de Dinheiro::repartir)
    const QString semDono = QStringLiteral("(imóvel sem proprietário cadastrado)");
    const QString aluguel = QStringLiteral("aluguel");
    QHash<QString, bool> naBase;
    QList<Linha> linhas;
    linhas.reserve(int(contratos.size() * 3 / 2));
    for (const Contrato &c : contratos) {
        QList<Item> itens;
        itens.reserve(int(c.pagos.size()));
        double base = 0;
        for (const Pago &p : c.pagos) {
            Item it;
            it.pago_em = p.pago_em;
            it.descricao = p.descricao;
            it.valor = p.valor;
            // O aluguel do primeiro mês paga a intermediação, não a taxa de administração, em que mês for pago
            if (!c.primeiroMes.isEmpty() && p.tipo == aluguel && p.competencia == c.primeiroMes) {
                it.naBaseDaTaxa = false;
            } else {
                auto b = naBase.constFind(p.tipo);
                if (b == naBase.constEnd())
                    b = naBase.insert(p.tipo, Lancamentos::tipoNaBaseDaTaxa(p.tipo));
                it.naBaseDaTaxa = *b;
            }
            if (it.naBaseDaTaxa)
                base += p.valor;
            itens.append(it);
        }
        const double intermediacao = c.intermediacaoNoMes ? c.intermediacaoValor : 0;

        QList<Dono> dosImovel = donos.value(c.imovel);
        if (dosImovel.isEmpty())
            dosImovel.append(Dono{0, semDono, 100});
        double soma = 0;
        QList<Dinheiro::Peso> partes;
        partes.reserve(dosImovel.size());
        for (const Dono &d : dosImovel) {
            soma += d.percentual;
            partes.append({d.id, d.percentual});
        }
        const auto repartir = [&partes](double valor) { return Dinheiro::repartir(valor, partes); };
        const QList<double> bases = repartir(base);
        const QList<double> intermediacoes = repartir(intermediacao);
        // Cada item e cada desconto repartidos de modo que o extrato de cada dono feche: os itens dele somam o
        // recebido dele, e os descontos listados, o desconto dele (os dois, a parte dele no total do mês)
        QList<double> valores;
        valores.reserve(itens.size());
        for (const Item &it : std::as_const(itens))
            valores.append(it.valor);
        const QList<QList<double>> dosItens = Dinheiro::repartirCada(valores, partes);
        valores.clear();
        for (const Desconto &desc : c.descontos)
            valores.append(desc.valor);
        const QList<QList<double>> dosDescontos = Dinheiro::repartirCada(valores, partes);
        const auto somaDe = [](const QList<QList<double>> &tabela, qsizetype k) {
            qint64 centavos = 0;
            for (const QList<double> &linha : tabela)
                centavos += Dinheiro::centavos(linha.at(k));
            return double(centavos) / 100.0;
        };

        for (qsizetype k = 0; k < dosImovel.size(); ++k) {
            const Dono &d = dosImovel.at(k);
            if (c.soPeloDevido && !devidos.contains({c.id, qint64(d.id)}))
                continue;
            Linha r;
            r.id_contrato = int(c.id);
            r.id_pessoa = d.id;
            r.proprietario = d.nome;
            r.imovel = c.imovelTexto;
            r.inquilino = c.inquilino;
            r.percentual = d.percentual;
            r.somaDosPercentuais = soma;
            r.recebido = somaDe(dosItens, k);
            r.base_taxa = bases.at(k);
            r.taxa_pct = c.taxa;
            r.taxa_valor = Dinheiro::arredondar(r.base_taxa * r.taxa_pct / 100.0);
            r.descontos = somaDe(dosDescontos, k);
            r.contratoEncerrado = c.encerrado;
            // O que o mês registrado deixou devendo vem antes dos descontos do mês, com o mês que o deixou
            if (const auto devido = devidos.constFind({c.id, qint64(d.id)}); d.id > 0 && devido != devidos.constEnd()) {
                r.saldoDevedor = devido->valor;
                r.mesDoSaldoDevedor = devido->mes;
                r.descontos = Dinheiro::arredondar(r.descontos + devido->valor);
                r.listaDescontos.append({textoDoSaldoDevedor(devido->mes), devido->valor});
            }
            r.intermediacao = intermediacoes.at(k);
            r.valor = Dinheiro::arredondar(r.recebido - r.taxa_valor - r.descontos - r.intermediacao);
            r.itens = itens;
            for (qsizetype i = 0; i < r.itens.size(); ++i)
                r.itens[i].valor = dosItens.at(i).at(k);
            for (qsizetype i = 0; i < c.descontos.size(); ++i)
                r.listaDescontos.append({c.descontos.at(i).descricao, dosDescontos.at(i).at(k)});
            r.valorCalculado = r.valor;
            auto g = gravados.constFind({c.id, qint64(d.id)});
            if (d.id > 0 && g != gravados.constEnd()) {
                r.id = g->id;
                r.recebido = g->recebido;
                r.base_taxa = g->base_taxa;
                r.taxa_pct = g->taxa_pct;
                r.taxa_valor = g->taxa_valor;
                r.descontos = g->descontos;
                r.valor = g->valor;
                r.repassado_em = g->repassado_em;
                r.forma = g->forma;
                r.observacao = g->observacao;
                r.intermediacao = g->intermediacao;
            }
            linhas.append(std::move(r));
        }
    }

    // Pelo proprietário, depois pelo imóvel, na ordem do português das listas; a chave de cada texto uma vez
    const int n = int(linhas.size());
    std::vector<QStringView> textos;
    textos.reserve(size_t(2 * n));
    for (const Linha &l : std::as_const(linhas))
        textos.emplace_back(l.proprietario);
    for (const Linha &l : std::as_const(linhas))
        textos.emplace_back(l.imovel);
    Agrupador::Chaves chaves;
    Agrupador::dasListas().montar(textos, &chaves);
    std::vector<int> ordem(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        ordem[size_t(i)] = i;
    std::sort(ordem.begin(), ordem.end(), [&chaves, n](int a, int b) {
        const int c = chaves.comparar(a, b);
        return c != 0 ? c < 0 : chaves.comparar(n + a, n + b) < 0;
    });
    QList<Linha> ordenadas;
    ordenadas.reserve(linhas.size());
    for (const int i : ordem)
        ordenadas.append(std::move(linhas[i]));
    return ordenadas;
}

QList<QPair<QString, double>> Repasses::quemFicaDevendo(const QString &competencia, int idContrato, double valor,
                                                        int idSubstituido)
{
    QList<QPair<QString, double>> devendo;
    if (idContrato <= 0)
        return devendo;
    const Simulacao simulacao{idContrato, valor, idSubstituido};
    for (const Linha &l : calcular(competencia, QStringLiteral("[%1]").arg(idContrato), &simulacao))
        if (l.id_contrato == idContrato && l.id_pessoa > 0 && l.valorCalculado < -0.004)
            devendo.append({l.proprietario, -l.valorCalculado});
    return devendo;
}

QString Repasses::avisoDoDesconto(const QString &competencia, int idContrato, double valor, int idSubstituido)
{
    const QList<QPair<QString, double>> devendo = quemFicaDevendo(competencia, idContrato, valor, idSubstituido);
    if (devendo.isEmpty())
        return QString();
    const QString mes = Lancamentos::competenciaBr(competencia);
    QString texto;
    if (devendo.size() == 1) {
        texto = QStringLiteral("Com este desconto, %1 fica devendo %2 no repasse de %3 (o líquido do mês fica negativo).")
                    .arg(devendo.first().first, Dinheiro::reais(devendo.first().second), mes);
    } else {
        QStringList linhas;
        for (const auto &d : devendo)
            linhas << QStringLiteral("• %1: %2").arg(d.first, Dinheiro::reais(d.second));
        texto = QStringLiteral("Com este desconto, ficam devendo no repasse de %1 (o líquido do mês fica negativo):\n%2")
                    .arg(mes, linhas.join(QLatin1Char('\n')));
    }
    return texto;
}

bool Repasses::partesSomam100(const Linha &linha) { return PartesDosDonos::somam100(linha.somaDosPercentuais); }

QString Repasses::chave(const QString &competencia, int idContrato, int idPessoa)
{
    return QStringLiteral("%1|%2|%3").arg(competencia).arg(idContrato).arg(idPessoa);
}
