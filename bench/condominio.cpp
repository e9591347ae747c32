// Medição do condomínio: o rateio e o balancete de um condomínio de 400 unidades (despesas do mês, cotas
// recebidas, saldo levado desde o saldo inicial, rateio e o PDF guardado em Documentos), no meio de uma carteira
// com outros condomínios e aluguéis.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_condominio [unidades]   (padrão 400)
#include "banco/DbLocal.h"
#include "comum/documentos/ModelosDocumento.h"
#include "condominio/Condominio.h"

#include <QApplication>
#include <QDate>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// Values go in the order of the question marks. Binding restarts at the first one after each
// exec(), so one prepared query is reused for every row.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// O condomínio 1 com `unidades` unidades (metade alugada), cotas, 24 meses de cotas e fundos pagos e 25 despesas
// por mês; mais 20 condomínios de 100 unidades e 10 mil contratos com 24 meses de aluguel cada
bool montar(int unidades)
{
    QSqlDatabase db = QSqlDatabase::database();
    // Keeps the hundreds of thousands of inserts in a single commit; with the default 400 units,
    // lancamentos alone gets 355,200 rows.
    db.transaction();
    QSqlQuery g, p, im, ip, co, ct, cp, l, d;
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'condominio', ?)"));
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, identificacao, fracao_ideal) VALUES (?, ?, ?, ?)"));
    ip.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, 100)"));
    // The responsible person is left at 0, so the payer has to be worked out from the tenant of
    // the active contract or, failing that, from the owner.
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, 0)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, situacao) VALUES (?, ?, 'ativo')"));
    cp.prepare(QStringLiteral("INSERT INTO contrato_pessoas (id_contrato, id_pessoa, papel) VALUES (?, ?, 'locatario')"));
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, valor, "
                             "valor_pago, pago_em, situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pago')"));
    d.prepare(QStringLiteral("INSERT INTO condominio_despesas (id_grupo, competencia, categoria, descricao, fornecedor, valor, "
                             "vencimento, pago_em, rateavel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QStringList categorias = Condominio::categoriasDeDespesa();
    // A fixed start instead of today's date: the 24 months run from 2025-01 to 2026-12, so the
    // month measured, 2026-06, always has 17 months of history before it.
    const QDate inicio(2025, 1, 1);
    // The counters run on through all the condominiums and the loose houses, so ids never repeat.
    // They are separate because rented units use two people and one contract, the others one
    // person and no contract.
    qint64 idPessoa = 0, idImovel = 0, idLanc = 0, idContrato = 0;
    for (int grupo = 1; grupo <= 21; ++grupo) {
        if (!exec(g, {grupo, QStringLiteral("Condomínio %1").arg(grupo)}))
            return false;
        // Condominium 1 has the requested size; the other twenty add 2,000 units that its queries
        // must pass over.
        const int n = grupo == 1 ? unidades : 100;
        for (int u = 1; u <= n; ++u) {
            ++idImovel;
            ++idPessoa;
            // The ideal fraction goes from 1.0 to 1.6 (unit 6 has 1.6, unit 7 is back at 1.0), so
            // a division by fraction gives unequal shares. The fee takes the unit's own id, which
            // the entries below rely on.
            if (!exec(p, {idPessoa, QStringLiteral("Dono %1").arg(idPessoa)})
                || !exec(im, {idImovel, grupo, QStringLiteral("Apto %1").arg(u), 1.0 + (u % 7) / 10.0})
                || !exec(ip, {idImovel, idPessoa}) || !exec(co, {idImovel, idImovel}))
                return false;
            qint64 pagador = idPessoa;
            // Even units are rented: the tenant, a new person, becomes the payer of the entries.
            // Odd units keep the owner, so both ways of finding the payer are exercised.
            if (u % 2 == 0) {
                ++idPessoa;
                ++idContrato;
                if (!exec(p, {idPessoa, QStringLiteral("Inquilino %1").arg(idPessoa)}) || !exec(ct, {idContrato, idImovel})
                    || !exec(cp, {idContrato, idPessoa}))
                    return false;
                pagador = idPessoa;
            }
            for (int m = 0; m < 24; ++m) {
                const QDate mes = inicio.addMonths(m);
                const QString comp = mes.toString(QStringLiteral("yyyy-MM"));
                // Payment falls between day 5 and day 24, always inside the month it refers to:
                // unit 19 pays on the 24th. Receipts by payment date and by reference month
                // therefore agree.
                const QString pago = mes.addDays(4 + u % 20).toString(QStringLiteral("yyyy-MM-dd"));
                // Two paid entries per month, 420 of fee and 42 of reserve fund, linked to the fee
                // and with contract 0.
                if (!exec(l, {++idLanc, comp, pagador, idImovel, 0, idImovel, QStringLiteral("condominio"), 420, 420, pago})
                    || !exec(l, {++idLanc, comp, pagador, idImovel, 0, idImovel, QStringLiteral("fundo_reserva"), 42, 42, pago}))
                    return false;
            }
        }
        for (int m = 0; m < 24; ++m) {
            const QDate mes = inicio.addMonths(m);
            // Of the 25 expenses, the 7 with k divisible by 4 have no payment date, and the 5 with
            // k divisible by 5 are not shared among the units. Those marked as shareable add up to
            // 20 × 1000 + 250 × 37.15 = 29,287.50 a month. The category list must not be empty,
            // since k is reduced by its size.
            for (int k = 0; k < 25; ++k)
                if (!exec(d, {grupo, mes.toString(QStringLiteral("yyyy-MM")), categorias.at(k % categorias.size()),
                              QStringLiteral("Despesa %1").arg(k), QStringLiteral("Fornecedor %1").arg(k % 9),
                              1000 + k * 37.15, mes.addDays(9).toString(QStringLiteral("yyyy-MM-dd")),
                              k % 4 == 0 ? QString() : mes.addDays(9).toString(QStringLiteral("yyyy-MM-dd")), k % 5 == 0 ? 0 : 1}))
                    return false;
        }
    }
    // Aluguéis de casas soltas: o livro do mês é de todos, e o balancete precisa achar só as cotas
    for (int c = 0; c < 10000; ++c) {
        // These houses have group 0 and rents with id_cota 0, so a search that goes from unit to
        // fee to entry never touches their 240,000 rows.
        ++idImovel;
        ++idContrato;
        ++idPessoa;
        if (!exec(p, {idPessoa, QStringLiteral("Locatário %1").arg(idPessoa)}) || !exec(im, {idImovel, 0, QStringLiteral("Casa"), 0})
            || !exec(ct, {idContrato, idImovel}) || !exec(cp, {idContrato, idPessoa}))
            return false;
        for (int m = 0; m < 24; ++m) {
            const QDate mes = inicio.addMonths(m);
            if (!exec(l, {++idLanc, mes.toString(QStringLiteral("yyyy-MM")), idPessoa, idImovel, idContrato, 0,
                          QStringLiteral("aluguel"), 1500, 1500, mes.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))}))
                return false;
        }
    }
    return db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument, 400 units. The same number is checked later against the size of the
    // division.
    const int unidades = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 400;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(unidades);
        Medida::figura(QStringLiteral("montar o condomínio de %1 unidades e a carteira").arg(unidades), t.nsecsElapsed() / 1000,
                       ok ? QString() : QStringLiteral("(FALHOU)"));
    }
    // Sem saldo inicial o saldo vem desde o primeiro mês: as cotas do condomínio pelo índice da cota, nunca os
    // pagamentos do livro inteiro. Medido antes do ANALYZE, como no banco de quem usa (que não tem as estatísticas)
    {
        // Uses condominium 2, with its 100 units, because nothing below or above saves an opening
        // balance for it; condominium 1 receives one further down.
        Condominio::Balancete semSaldo;
        const qint64 desdeOComeco = Medida::melhorUs([&] { Condominio::montarBalancete(2, QStringLiteral("2026-06"), &semSaldo); });
        // 100000 µs is the 100 ms target.
        Medida::figura(QStringLiteral("montar o balancete sem saldo inicial, sem ANALYZE"), desdeOComeco,
                       QStringLiteral("alvo 100 ms: %1").arg(desdeOComeco <= 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    }
    // From here on the planner has statistics, both for the application's queries and for the
    // floor.
    QSqlQuery(QStringLiteral("ANALYZE"));
    // Only the mode and the 10% fund are set; the other fields keep the defaults of Config. The
    // variable stays in use below, where its divisao goes to the division functions.
    Condominio::Config regra;
    regra.modo = QStringLiteral("rateio");
    regra.fundo_reserva_pct = 10;
    Condominio::salvarConfig(1, regra);
    // With the opening balance in 2025-01, the carried balance for 2026-06 has to add up 17
    // months, the same range the floor query uses.
    Condominio::salvarSaldoInicial(1, {QStringLiteral("2025-01"), 15000});
    const QString mes = QStringLiteral("2026-06");

    // O piso: as mesmas consultas do balancete (grupo, regra, despesas, cotas recebidas, saldo levado, unidades com
    // quem paga), lidas até o fim pelo sqlite3 puro
    const QString valor = QStringLiteral("CASE WHEN l.valor_pago > 0 THEN l.valor_pago ELSE l.valor END");
    // In SQLite, CROSS JOIN fixes the order of the tables: first the units of the condominium,
    // then their fees, then the entries of each fee. A plain JOIN would let the planner start from
    // the whole ledger.
    const QString juncao = QStringLiteral("FROM imoveis i CROSS JOIN cotas c ON c.id_imovel = i.id CROSS JOIN lancamentos l ON l.id_cota = c.id");
    // The start date is included and the end date is not, so 2026-06-01 to 2026-07-01 is exactly
    // June, with no need to know its last day. The unary + keeps SQLite from using an index on
    // those columns, leaving id_cota to drive the search.
    auto condicao = [](const QString &de, const QString &ate) {
        return QStringLiteral(" WHERE i.id_grupo = 1 AND l.tipo IN ('condominio', 'fundo_reserva') AND +l.situacao = 'pago' "
                              "AND +l.pago_em <> '' AND +l.pago_em >= '%1' AND +l.pago_em < '%2'")
            .arg(de, ate);
    };
    // The carried balance query returns two sums. With 400 units, receipts are 400 × 462 × 17 =
    // 3,141,600; paid expenses are 26,024.40 a month, 442,414.80 in all, since rows without a
    // payment date fail pago_em <> ''. The last query picks each payer in order: the named
    // responsible, the tenant of an active contract, the owner with the largest share, or 0. Keep
    // it last, because the division is compared with consultas.last().
    const QStringList consultas{
        QStringLiteral("SELECT nome FROM grupos WHERE id = 1 AND tipo = 'condominio'"),
        QStringLiteral("SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao FROM condominio_config "
                       "WHERE id_grupo = 1"),
        QStringLiteral("SELECT id, id_grupo, competencia, categoria, descricao, fornecedor, valor, vencimento, pago_em, "
                       "forma_pagamento, rateavel, observacoes FROM condominio_despesas WHERE id_grupo = 1 AND "
                       "competencia = '2026-06' ORDER BY COALESCE(vencimento, ''), id"),
        QStringLiteral("SELECT i.id, i.identificacao, COALESCE(p.nome, ''), l.tipo, l.competencia, l.pago_em, %1 %2 LEFT "
                       "JOIN pessoas p ON p.id = l.id_pessoa%3 ORDER BY i.id, l.competencia, l.pago_em, l.id_pessoa, l.id")
            .arg(valor, juncao, condicao(QStringLiteral("2026-06-01"), QStringLiteral("2026-07-01"))),
        QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'cond_saldo_mes_1'"),
        QStringLiteral("SELECT valor FROM cfg_app WHERE chave = 'cond_saldo_valor_1'"),
        QStringLiteral("SELECT (SELECT COALESCE(SUM(%1), 0) %2%3), (SELECT COALESCE(SUM(valor), 0) FROM condominio_despesas "
                       "WHERE id_grupo = 1 AND competencia >= '2025-01' AND competencia < '2026-06' AND pago_em <> '')")
            .arg(valor, juncao, condicao(QStringLiteral("2025-01-01"), QStringLiteral("2026-06-01"))),
        QStringLiteral(
            "SELECT u.id, u.identificacao, u.fracao_ideal, u.cota, u.responsavel, u.valor_fixo, u.ativa, u.pagador, "
            "COALESCE(p.nome, '') FROM (SELECT i.id, i.identificacao, i.fracao_ideal, COALESCE(c.id, 0) AS cota, "
            "COALESCE(c.id_responsavel, 0) AS responsavel, COALESCE(c.valor_fixo, 0) AS valor_fixo, "
            "COALESCE(c.ativo, 1) AS ativa, CASE WHEN COALESCE(c.id_responsavel, 0) > 0 THEN c.id_responsavel ELSE "
            "COALESCE((SELECT t.loc FROM (SELECT k.id_imovel AS imovel, (SELECT cp.id_pessoa FROM contrato_pessoas cp "
            "WHERE cp.id_contrato = k.id AND cp.papel = 'locatario' ORDER BY cp.rowid LIMIT 1) AS loc FROM contratos k "
            "WHERE k.id_imovel = i.id AND k.situacao = 'ativo' ORDER BY k.id) t WHERE t.loc > 0 LIMIT 1), "
            "(SELECT ip.id_pessoa FROM imovel_proprietarios ip WHERE ip.id_imovel = i.id AND ip.id_pessoa > 0 "
            "ORDER BY ip.percentual DESC, ip.id_pessoa LIMIT 1), 0) END AS pagador "
            "FROM imoveis i LEFT JOIN cotas c ON c.id = (SELECT MIN(c2.id) FROM cotas c2 WHERE c2.id_imovel = i.id) "
            "WHERE i.id_grupo = 1 AND i.ativo = 1) u LEFT JOIN pessoas p ON p.id = u.pagador ORDER BY u.id"),
    };
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    qint64 linhas = 0;
    const qint64 piso = Medida::melhorUs([&] {
        // Reset on each run, so the printed count is that of one pass and not the sum of the
        // repetitions.
        linhas = 0;
        for (const QString &sql : consultas)
            linhas += banco.ler(sql);
    });
    Medida::figura(QStringLiteral("  piso: as %1 consultas do balancete (%2 linhas)").arg(consultas.size()).arg(linhas), piso);

    // Filled by the timed call and used until the HTML: its totalRateavel feeds the division
    // measures and the whole of it goes to htmlDoBalancete.
    Condominio::Balancete b;
    const qint64 montagem = Medida::melhorUs([&] { Condominio::montarBalancete(1, mes, &b); });
    Medida::comparar(QStringLiteral("montar o balancete (%1 unidades no rateio)").arg(b.rateio.size()), montagem, piso, 3);
    // Checks that the time refers to complete work: the division must have no error and one line
    // for each unit of condominium 1.
    if (!b.erroDoRateio.isEmpty() || b.rateio.size() != unidades)
        Medida::saida() << "rateio FALHOU: " << b.erroDoRateio << Qt::endl;

    // O rateio sozinho: as unidades lidas de uma vez contra o rateio da geração (uma escolha de pagador por unidade)
    const qint64 rateioDeUmaVez = Medida::melhorUs([&] {
        // The list is rebuilt on each run, so reading the units counts in the time. Inactive units
        // are left out before dividing, and the shares themselves are discarded.
        QList<Condominio::UnidadeCobrada> u;
        for (const Condominio::CotaDaUnidade &c : Condominio::cotasDoCondominio(1))
            if (c.ativa)
                u.append({c.imovel, c.fracao, c.pagador});
        Condominio::dividirEntre(u, b.totalRateavel, regra.divisao);
    });
    // Same condominium, same total and same rule as above, but here dividir() obtains the units by
    // itself, so the difference between the two times lies in how they are read.
    const qint64 rateioDaGeracao = Medida::melhorUs([&] { Condominio::dividir(1, b.totalRateavel, regra.divisao); });
    // The fair floor here is the units query alone, the last of the list, and not all the queries
    // of the balance sheet.
    Medida::comparar(QStringLiteral("rateio, unidades lidas de uma vez"), rateioDeUmaVez,
                     Medida::melhorUs([&] { banco.ler(consultas.last()); }), 3);
    Medida::figura(QStringLiteral("rateio como a geração (Condominio::dividir)"), rateioDaGeracao);

    const qint64 html = Medida::melhorUs([&] { Condominio::htmlDoBalancete(b); });
    Medida::figura(QStringLiteral("HTML do balancete"), html);
    // Generated once more outside the timer, so the PDF measure below covers only the conversion
    // of ready HTML.
    const QString texto = Condominio::htmlDoBalancete(b);
    QByteArray pdf;
    const qint64 soPdf = Medida::melhorUs([&] { pdf = ModelosDocumento::gerarPdf(texto); }, 3);
    // Integer division: the size is rounded down to whole KiB.
    Medida::figura(QStringLiteral("PDF do balancete (%1 KiB)").arg(pdf.size() / 1024), soPdf);
    // Onde vai o tempo do PDF: 400 linhas de 5 colunas em tabela, em parágrafos e em texto pré-formatado
    {
        // The three texts carry the same 400 rows and differ only in layout, so the gap between
        // their times is the cost of the layout.
        QString tabela = QStringLiteral("<table width='100%'>"), paragrafos, pre = QStringLiteral("<pre>");
        for (int i = 0; i < 400; ++i) {
            tabela += QStringLiteral("<tr><td>Apto %1</td><td>Fulano de Tal %1</td><td>1,2000</td><td>R$ 1.234,56</td><td>R$ 123,45</td></tr>").arg(i);
            paragrafos += QStringLiteral("<p>Apto %1 · Fulano de Tal %1 · 1,2000 · R$ 1.234,56 · R$ 123,45</p>").arg(i);
            // Width -5 aligns the number to the left and pads it with spaces (7 becomes "7" and
            // four spaces), which keeps the columns straight in preformatted text. One arg() fills
            // both %1 marks.
            pre += QStringLiteral("Apto %1   Fulano de Tal %1   1,2000   R$ 1.234,56   R$ 123,45\n").arg(i, -5);
        }
        tabela += QStringLiteral("</table>");
        pre += QStringLiteral("</pre>");
        Medida::figura(QStringLiteral("  PDF: 400 linhas em tabela"), Medida::melhorUs([&] { ModelosDocumento::gerarPdf(tabela); }, 3));
        Medida::figura(QStringLiteral("  PDF: 400 linhas em parágrafos"), Medida::melhorUs([&] { ModelosDocumento::gerarPdf(paragrafos); }, 3));
        Medida::figura(QStringLiteral("  PDF: 400 linhas pré-formatadas"), Medida::melhorUs([&] { ModelosDocumento::gerarPdf(pre); }, 3));
    }
    qint64 id = 0;
    // Each run does the whole path again, from the queries to the stored document, and id keeps
    // the result of the last one.
    const qint64 tudo = Medida::melhorUs([&] { id = Condominio::emitirBalancete(1, mes, nullptr, nullptr, &erro); }, 3);
    // An id of zero or less counts as failure and prints the message left in erro; otherwise the
    // time is checked against 100000 µs.
    Medida::figura(QStringLiteral("balancete inteiro: montar, PDF, guardar"), tudo,
                   id <= 0 ? QStringLiteral("(FALHOU: %1)").arg(erro)
                           : QStringLiteral("alvo 100 ms: %1").arg(tudo <= 100000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
    return 0;
}
