#pragma once
// Os pisos das telas cheias (Pessoas, Imóveis, Contratos, Cobranças, o escolhedor de pessoa, os lançamentos do
// mês, o diálogo de gerar o mês e o informe para o IR): as mesmas
// linhas que cada tela lê, pelo sqlite3 de linha de comando (/usr/bin/sqlite3) no mesmo banco. Usados pela
// medição da imobiliária (bench_agencia_medida) e pela dos bloqueios da janela (bench_bloqueios).
#include "contratos/ListaDeContratos.h"
#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace PisosDasListas {

// O piso: o sqlite3 de linha de comando, só leitura, com as consultas na entrada e cada linha lida até o fim
// (a saída inteira lida e jogada fora); o tempo inclui abrir o programa e o banco, como a partida do nosso
// (com `soLeitura` falso, o banco aberto para gravar: as gravações do piso vão numa transação desfeita no fim)
inline qint64 pisoUs(const QString &banco, const QStringList &consultas, bool soLeitura = true)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/usr/bin/sqlite3"),
            soLeitura ? QStringList{QStringLiteral("-readonly"), QStringLiteral("-batch"), banco} : QStringList{QStringLiteral("-batch"), banco});
    if (!p.waitForStarted())
        qFatal("o /usr/bin/sqlite3 não abriu");
    p.write(consultas.join(QStringLiteral(";\n")).toUtf8() + ";\n");
    p.closeWriteChannel();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        p.readAllStandardOutput();
    }
    p.readAllStandardOutput();
    const qint64 us = t.nsecsElapsed() / 1000;
    const QByteArray erro = p.readAllStandardError();
    if (!erro.isEmpty())
        qFatal("consulta do piso não roda: %s", erro.constData());
    return us;
}

inline QStringList pessoas()
{
    return {QStringLiteral("SELECT id, nome, cpf_cnpj, celular, email, cidade, uf, ativo FROM pessoas WHERE ativo = 1"),
            QStringLiteral("SELECT id_pessoa, COUNT(*) FROM imovel_proprietarios WHERE 1 = 1 GROUP BY id_pessoa"),
            QStringLiteral("SELECT cp.id_pessoa, cp.papel, COUNT(*) FROM contrato_pessoas cp JOIN contratos c ON c.id = "
                           "cp.id_contrato WHERE c.situacao = 'ativo' AND cp.papel IN ('locatario', 'fiador') GROUP BY "
                           "cp.id_pessoa, cp.papel"),
            QStringLiteral("SELECT id_responsavel, COUNT(*) FROM cotas WHERE ativo = 1 GROUP BY id_responsavel"),
            QStringLiteral("SELECT id_sindico, COUNT(*) FROM grupos WHERE ativo = 1 GROUP BY id_sindico"),
            QStringLiteral("SELECT id_pessoa, servico FROM pessoas_pagamento WHERE fornecedor = 1"),
            QStringLiteral("SELECT id_pessoa, papel, registro FROM pessoa_papeis WHERE 1 = 1")};
}

inline QStringList imoveis()
{
    return {QStringLiteral("SELECT i.id, i.id_grupo, i.tipo, i.identificacao, i.endereco, i.nr, i.complemento, i.bairro, "
                           "i.cidade, i.uf, i.matricula, i.ativo, COALESCE(g.nome, ''), COALESCE(g.endereco, ''), "
                           "COALESCE(g.nr, ''), COALESCE(g.bairro, ''), COALESCE(g.cidade, ''), COALESCE(g.uf, ''), "
                           "COALESCE(g.complemento, '') FROM imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.ativo = 1 "
                           "ORDER BY i.id"),
            QStringLiteral("SELECT c.id_imovel, p.nome FROM contratos c JOIN contrato_pessoas cp ON cp.id_contrato = c.id AND "
                           "cp.papel = 'locatario' JOIN pessoas p ON p.id = cp.id_pessoa WHERE c.situacao = 'ativo' ORDER BY "
                           "c.id_imovel, p.nome"),
            QStringLiteral("SELECT ip.id_imovel, p.nome FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa ORDER "
                           "BY ip.id_imovel, ip.percentual DESC, p.nome"),
            QStringLiteral("SELECT id, tipo, nome, endereco, nr, bairro, cidade, uf, ativo FROM grupos WHERE ativo = 1 OR id = 0"),
            QStringLiteral("SELECT i.id, i.id_grupo, l.quadra, COALESCE(l.lote, i.identificacao), l.situacao, l.reservado_ate "
                           "FROM imoveis i LEFT JOIN lote_dados l ON l.id_imovel = i.id WHERE i.id_grupo IN (SELECT id FROM "
                           "grupos WHERE tipo = 'loteamento') AND i.ativo = 1 ORDER BY i.id_grupo, i.id")};
}

inline QStringList contratos()
{
    QStringList c = ListaDeContratos::consultas(false);
    for (QString &sql : c)
        sql = sql.trimmed();
    return c;
}

inline QStringList cobrancas()
{
    return {QStringLiteral("SELECT id, nome FROM pessoas"),
            QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i LEFT JOIN "
                           "grupos g ON g.id = i.id_grupo"),
            QStringLiteral("SELECT id, multa_atraso_pct, juros_mes_pct FROM contratos"),
            QStringLiteral("SELECT c.id, i.id_grupo FROM cotas c JOIN imoveis i ON i.id = c.id_imovel"),
            QStringLiteral("SELECT id, id_pessoa, id_imovel, descricao, vencimento, valor, valor_pago, forma_pagamento, id_contrato, "
                           "id_cota FROM lancamentos NOT INDEXED WHERE situacao = 'aberto' AND vencimento BETWEEN '0000-01-01' "
                           "AND '9999-12-31'")};
}

inline QStringList escolhedorDePessoa()
{
    return {QStringLiteral("SELECT id, nome, cpf_cnpj, celular FROM pessoas WHERE ativo = 1 AND id <> 0")};
}

// "Lançamentos do mês": os lançamentos da competência com o nome de quem paga, e a descrição dos imóveis deles
inline QStringList lancamentosDoMes(const QString &competencia)
{
    return {QStringLiteral("SELECT l.id, COALESCE(p.nome, ''), l.id_imovel, l.tipo, l.descricao, l.vencimento, l.valor, l.situacao, "
                           "l.valor_pago FROM lancamentos l LEFT JOIN pessoas p ON p.id = l.id_pessoa WHERE l.competencia = '%1'")
                .arg(competencia),
            QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i LEFT JOIN grupos g "
                           "ON g.id = i.id_grupo WHERE i.id IN (SELECT id_imovel FROM lancamentos WHERE competencia = '%1')")
                .arg(competencia)};
}

// As propostas da geração do mês `competencia` (as consultas de Lancamentos::propostasDoMes); `mesDasDespesas`, o mês
// das despesas do rateio
inline QStringList geracao(const QString &competencia, const QString &mesDasDespesas)
{
    const QDate inicio = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QString fim = inicio.addMonths(1).addDays(-1).toString(Qt::ISODate);
    QStringList c = {
        QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'vencimento_mes'"),
        QStringLiteral("SELECT id_contrato, id_cota, id_encargo, tipo FROM lancamentos WHERE competencia = '%1' AND "
                       "COALESCE(situacao, '') <> 'cancelado'").arg(competencia),
        QStringLiteral("SELECT c.id, c.id_imovel, c.valor_aluguel, c.dia_vencimento, c.inicio, c.forma_aluguel, (SELECT cp.id_pessoa FROM "
                       "contrato_pessoas cp WHERE cp.id_contrato = c.id AND cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) FROM contratos c "
                       "WHERE c.situacao = 'ativo' AND c.inicio <= '%1' ORDER BY c.id").arg(fim),
        QStringLiteral("SELECT e.id_contrato, e.id, e.tipo, e.descricao, e.valor, e.inicio, e.parcelas, e.repassar FROM contrato_encargos e "
                       "JOIN contratos c ON c.id = e.id_contrato WHERE c.situacao = 'ativo' AND c.inicio <= '%1' ORDER BY e.id_contrato, e.id")
            .arg(fim),
        QStringLiteral("SELECT COALESCE(c.id, 0), i.id, COALESCE(c.id_responsavel, 0), COALESCE(c.valor_fixo, 0), g.dia_vencimento, g.id, "
                       "i.fracao_ideal FROM imoveis i JOIN grupos g ON g.id = i.id_grupo LEFT JOIN cotas c ON c.id_imovel = i.id WHERE "
                       "i.ativo = 1 AND g.tipo = 'condominio' AND g.ativo = 1 AND COALESCE(c.ativo, 1) = 1 ORDER BY g.id, i.id, c.id"),
        QStringLiteral("SELECT c.id_imovel, (SELECT cp.id_pessoa FROM contrato_pessoas cp WHERE cp.id_contrato = c.id AND cp.papel = "
                       "'locatario' ORDER BY cp.rowid LIMIT 1) FROM contratos c JOIN imoveis i ON i.id = c.id_imovel JOIN grupos g ON g.id = "
                       "i.id_grupo WHERE i.ativo = 1 AND g.tipo = 'condominio' AND g.ativo = 1 AND c.situacao = 'ativo' ORDER BY c.id"),
        QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa FROM imovel_proprietarios ip JOIN imoveis i ON i.id = ip.id_imovel JOIN grupos g ON "
                       "g.id = i.id_grupo WHERE i.ativo = 1 AND g.tipo = 'condominio' AND g.ativo = 1 AND ip.id_pessoa > 0 ORDER BY "
                       "ip.id_imovel, ip.percentual DESC, ip.id_pessoa")};
    QSqlQuery g(QStringLiteral("SELECT g.id, COALESCE(cc.modo, '') FROM grupos g LEFT JOIN condominio_config cc ON cc.id_grupo = g.id "
                               "WHERE g.tipo = 'condominio' AND g.ativo = 1 ORDER BY g.id"));
    while (g.next()) {
        c << QStringLiteral("SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao FROM condominio_config WHERE "
                            "id_grupo = %1").arg(g.value(0).toLongLong());
        if (g.value(1).toString() == QLatin1String("rateio"))
            c << QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM condominio_despesas WHERE id_grupo = %1 AND competencia = '%2' AND "
                                "rateavel = 1").arg(g.value(0).toLongLong()).arg(mesDasDespesas);
    }
    return c;
}

// Uma lista de ids como o json_each lê ("[1,2,3]"), cada id uma vez
inline QString listaJson(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList t;
    for (const qint64 id : ids)
        t << QString::number(id);
    return QLatin1Char('[') + t.join(QLatin1Char(',')) + QLatin1Char(']');
}

// O diálogo "Gerar o mês": as propostas e, de quem paga e dos imóveis delas (`pessoas`, `imoveis`), o nome com o
// documento e a descrição
inline QStringList dialogoGerarOMes(const QString &competencia, const QString &mesDasDespesas, const QList<qint64> &pessoas,
                                    const QList<qint64> &imoveis)
{
    return geracao(competencia, mesDasDespesas)
           << QStringLiteral("SELECT id, nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id IN (SELECT value FROM json_each('%1'))")
                  .arg(listaJson(pessoas))
           << QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') FROM imoveis i LEFT JOIN grupos g "
                             "ON g.id = i.id_grupo WHERE i.id IN (SELECT value FROM json_each('%1'))")
                  .arg(listaJson(imoveis));
}

// "Lançar os marcados": as propostas gravadas como lançamentos em aberto (com os gatilhos do banco), numa transação
// desfeita no fim; os ids a partir de `primeiroId`
inline QStringList gravarPropostas(const QList<Lancamentos::Proposta> &propostas, qint64 primeiroId)
{
    const auto texto = [](const QString &t) { return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QStringList c = {QStringLiteral("BEGIN")};
    qint64 id = primeiroId;
    for (const Lancamentos::Proposta &p : propostas)
        c << QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, valor, "
                            "vencimento, situacao, criado_em, id_encargo, repassar) VALUES (")
                 + QStringList{QString::number(id++), texto(p.competencia), QString::number(p.id_pessoa), QString::number(p.id_imovel),
                               QString::number(p.id_contrato), QString::number(p.id_cota), texto(p.tipo), texto(p.descricao),
                               QString::number(p.valor, 'f', 2), texto(p.vencimento.toString(QStringLiteral("yyyy-MM-dd"))),
                               QStringLiteral("'aberto'"), QStringLiteral("'2026-01-01 00:00:00'"), QString::number(p.id_encargo),
                               QString::number(p.repassar ? 1 : 0)}
                       .join(QStringLiteral(", "))
                 + QLatin1Char(')');
    c << QStringLiteral("ROLLBACK");
    return c;
}

// "Informe para o IR" dos proprietários do ano: o que foi pago no ano por contrato, pagador e mês, os donos, os
// imóveis e as pessoas que aparecem (as listas de ids lidas antes, fora do tempo do piso)
inline QStringList informeIr(int ano)
{
    // O 1º aluguel de cada contrato com taxa de intermediação: fora da base da taxa de administração, e o mês em
    // que foi pago é o da intermediação
    const QString primeiros = QStringLiteral(
        "WITH primeiros AS (SELECT c.id AS contrato, (SELECT MIN(x.competencia) FROM lancamentos x WHERE x.id_contrato = c.id AND "
        "x.tipo = 'aluguel' AND x.situacao <> 'cancelado') AS mes FROM contratos c WHERE c.intermediacao_valor > 0.004) ");
    const QString pagos = primeiros + QStringLiteral(
        "SELECT l.id_contrato, l.id_pessoa, CAST(strftime('%m', l.pago_em) AS INTEGER), SUM(l.valor_pago), c.id_imovel, c.taxa_adm_pct, "
        "SUM(CASE WHEN l.tipo = 'aluguel' AND l.competencia = pr.mes THEN 0 ELSE l.valor_pago END) FROM lancamentos l JOIN contratos c "
        "ON c.id = l.id_contrato LEFT JOIN primeiros pr ON pr.contrato = l.id_contrato WHERE l.situacao = 'pago' AND l.id_contrato > 0 "
        "AND l.tipo IN ('aluguel', 'multa') AND l.pago_em BETWEEN '%1-01-01' AND '%1-12-31' GROUP BY l.id_contrato, l.id_pessoa, 3").arg(ano);
    const QString intermediacoes = primeiros + QStringLiteral(
        "SELECT pr.contrato, c.intermediacao_valor, (SELECT MIN(x.pago_em) FROM lancamentos x WHERE x.id_contrato = pr.contrato AND "
        "x.tipo = 'aluguel' AND +x.situacao = 'pago' AND x.competencia = pr.mes) FROM primeiros pr JOIN contratos c ON c.id = pr.contrato");
    QList<qint64> imoveis, pessoas;
    {
        QSqlQuery q(pagos);
        while (q.next()) {
            pessoas << q.value(1).toLongLong();
            imoveis << q.value(4).toLongLong();
        }
    }
    const QString listaImoveis = listaJson(imoveis);
    {
        QSqlQuery q(QStringLiteral("SELECT id_pessoa FROM imovel_proprietarios WHERE id_imovel IN (SELECT value FROM json_each('%1'))")
                        .arg(listaImoveis));
        while (q.next())
            pessoas << q.value(0).toLongLong();
    }
    return {pagos, intermediacoes,
            QStringLiteral("SELECT ip.id_imovel, ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip WHERE ip.id_imovel IN (SELECT value "
                           "FROM json_each('%1'))").arg(listaImoveis),
            QStringLiteral("SELECT i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, ''), i.cep, i.endereco, i.nr, "
                           "i.complemento, i.bairro, i.cidade, i.uf, g.cep, g.endereco, g.nr, g.complemento, g.bairro, g.cidade, g.uf FROM "
                           "imoveis i LEFT JOIN grupos g ON g.id = i.id_grupo WHERE i.id IN (SELECT value FROM json_each('%1'))").arg(listaImoveis),
            QStringLiteral("SELECT id, nome, cpf_cnpj FROM pessoas WHERE id IN (SELECT value FROM json_each('%1'))").arg(listaJson(pessoas))};
}

// A planilha de lotes gravada: as mesmas linhas que a importação grava (o imóvel e os dados do lote de cada um, ou
// a troca dos números quando o lote já existe), pelo sqlite3 numa transação desfeita no fim, com os gatilhos do
// banco, um comando por tabela para todas as linhas (o menor custo de gravar essas linhas). `primeiroId`: o id do
// primeiro lote (os outros seguem); lote i da quadra A, de 300 m²
inline QStringList gravarLotes(int idGrupo, int quantos, qint64 primeiroId, bool atualizar)
{
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(quantos);
    const QString p = QString::number(primeiroId), u = QString::number(primeiroId + quantos - 1);
    if (atualizar)
        return {QStringLiteral("BEGIN"),
                QStringLiteral("UPDATE imoveis SET identificacao = 'Quadra A - Lote ' || (id - %1 + 1), area_m2 = 300, area_terreno_m2 = 300, "
                               "frente_m = 12, caracteristicas = '' WHERE id BETWEEN %1 AND %2")
                    .arg(p, u),
                QStringLiteral("UPDATE lote_dados SET quadra = 'A', lote = CAST(id_imovel - %1 + 1 AS TEXT), declividade_pct = 5, fundos_m = 25, "
                               "valor = 90000 WHERE id_imovel BETWEEN %1 AND %2")
                    .arg(p, u),
                QStringLiteral("ROLLBACK")};
    return {QStringLiteral("BEGIN"),
            QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, cidade, uf, area_m2, area_terreno_m2, frente_m, "
                           "caracteristicas, ativo) %1SELECT %2 + i - 1, %3, 'terreno', 'Quadra A - Lote ' || i, '', '', 300, 300, 12, '', 1 FROM n")
                .arg(n, p)
                .arg(idGrupo),
            QStringLiteral("INSERT INTO lote_dados (id_imovel, quadra, lote, declividade_pct, fundos_m, valor, situacao, id_interessado, "
                           "observacoes) %1SELECT %2 + i - 1, 'A', CAST(i AS TEXT), 5, 25, 90000, 'disponivel', 0, '' FROM n")
                .arg(n, p),
            QStringLiteral("ROLLBACK")};
}

} // namespace PisosDasListas
