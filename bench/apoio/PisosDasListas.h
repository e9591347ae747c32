#pragma once
// Os pisos das listas cheias (Pessoas, Imóveis, Contratos, Cobranças e o escolhedor de pessoa): as mesmas
// linhas que cada tela lê, pelo sqlite3 de linha de comando (/usr/bin/sqlite3) no mesmo banco. Usados pela
// medição da imobiliária (bench_agencia_medida) e pela dos bloqueios da janela (bench_bloqueios).
#include "contratos/ListaDeContratos.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace PisosDasListas {

// O piso: o sqlite3 de linha de comando, só leitura, com as consultas na entrada e cada linha lida até o fim
// (a saída inteira lida e jogada fora); o tempo inclui abrir o programa e o banco, como a partida do nosso
inline qint64 pisoUs(const QString &banco, const QStringList &consultas)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-readonly"), QStringLiteral("-batch"), banco});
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

} // namespace PisosDasListas
