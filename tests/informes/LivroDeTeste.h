#pragma once

#include "suporte/BancoTeste.h"

#include "lancamentos/Cobrancas.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"

#include <QDate>
#include <QSqlQuery>
#include <QtTest>

// Um livro de aluguéis feito pelas operações do próprio livro: a geração do mês, o recebimento (inteiro, em
// parte, com atraso e a multa do dia), o avulso e o cancelamento. Nada de soma feita à mão.
namespace LivroDeTeste {

// O lançamento do tipo gerado no mês para o contrato; 0 quando não há
inline int lancamentoDe(int contrato, const QString &competencia, const QString &tipo = QStringLiteral("aluguel"))
{
    return BancoTeste::valor(QStringLiteral("SELECT id FROM lancamentos WHERE id_contrato = ? AND competencia = ? AND tipo = ? AND "
                                            "situacao = 'aberto' ORDER BY id LIMIT 1"),
                             {contrato, competencia, tipo})
        .toInt();
}

// Gera o mês (aluguéis e cobranças de todos os contratos ativos); o número lançado
inline int gerarMes(const QString &competencia)
{
    QString erro;
    const int n = Lancamentos::gravar(Lancamentos::propostasDoMes(competencia), &erro);
    if (n < 0)
        qWarning("geração de %s: %s", qPrintable(competencia), qPrintable(erro));
    return n;
}

// Recebe o lançamento na data: o devido do dia (com a multa e os juros do atraso) ou só os centavos dados
inline bool receber(int idLancamento, const QDate &pagoEm, qint64 centavos = -1)
{
    if (centavos < 0)
        centavos = qRound64(Cobrancas::calcular(idLancamento, pagoEm).total * 100.0);
    const Recebimento::Gravacao g = Recebimento::receber(idLancamento, pagoEm, centavos, QStringLiteral("pix"), QDate(2030, 1, 1));
    if (g.resultado != Recebimento::Resultado::Gravado)
        qWarning("recebimento do %d: %s", idLancamento, qPrintable(g.mensagem));
    return g.resultado == Recebimento::Resultado::Gravado;
}

// Uma cobrança mensal do contrato (IPTU, condomínio...), que a geração do mês lança junto com o aluguel
inline bool encargo(int contrato, const QString &tipo, double valor)
{
    Lancamentos::Encargo e;
    e.tipo = tipo;
    e.descricao = Lancamentos::nomeDoTipo(tipo);
    e.valor = valor;
    QList<Lancamentos::Encargo> lista = Lancamentos::encargosDoContrato(contrato);
    lista.append(e);
    QString erro;
    const bool ok = Lancamentos::salvarEncargos(contrato, lista, &erro);
    if (!ok)
        qWarning("encargo: %s", qPrintable(erro));
    return ok;
}

// A multa do contrato em aberto, como a rescisão a lança (item "Multa / juros"), recebida na data quando dada
inline int multa(int contrato, int pagador, const QString &competencia, double valor, const QDate &pagoEm = QDate())
{
    static int proximo = 900000;
    const int id = ++proximo;
    BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, valor, "
                                    "vencimento, situacao) VALUES (?, ?, ?, ?, 'multa', 'Multa rescisória', ?, ?, 'aberto')"),
                     {id, competencia, pagador, contrato, valor,
                      Lancamentos::inicioDaCompetencia(competencia).addDays(9).toString(QStringLiteral("yyyy-MM-dd"))});
    if (pagoEm.isValid())
        receber(id, pagoEm, qRound64(valor * 100));
    return id;
}

} // namespace LivroDeTeste
