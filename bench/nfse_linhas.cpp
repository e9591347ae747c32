// Medição das linhas do mês da nota fiscal: a taxa de administração da imobiliária grande (os repasses de 5 mil
// contratos, com os lançamentos da base de cada um) e as cotas de um condomínio de 400 unidades (com as notas já
// guardadas), mais a intermediação e os aluguéis de um dono PJ. O piso faz as mesmas consultas pelo sqlite3 puro,
// lendo as mesmas colunas até o fim.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_nfse_linhas [pasta de uma imobiliária de bench_agencia]
// Com a pasta, o banco dela é copiado para uma pasta temporária (o original não muda) e ganha o condomínio de 400
// unidades; sem ela, a medição monta os seus próprios 5 mil contratos com os repasses do mês.
#include "banco/DbLocal.h"
#include "comum/nfse/OndrelNfse.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "lancamentos/Lancamentos.h"
#include "janela/VizinhosDaNota.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QTableView>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

#include <cmath>

namespace {

// Binds the values to the "?" marks in list order, so each list must follow the column order of
// its INSERT. After exec() Qt starts counting positions from zero again, and that lets one
// prepared query be run thousands of times through here.
bool exec(QSqlQuery &q, const QVariantList &valores)
{
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return q.exec();
}

// Gives 0 for a failed query, for no row and for a NULL value alike. Callers that need to tell an
// empty table apart write it into the SQL, as main does with COALESCE(MAX(id), 0) + 1.
qint64 umInteiro(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

// An aggregate such as MAX over an empty table still returns one row, holding NULL, and this turns
// it into an empty string, the same result as a failed query.
QString umTexto(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

// Os contratos da imobiliária montada aqui: cada um com o seu imóvel (três em quatro num prédio), um dono (um em
// três com dois, 60/40), um inquilino e doze meses de aluguel e condomínio pagos no mês seguinte (um em dez com
// o seguro, que não é repassado); os repasses do mês medido, com a taxa de administração, e um em cinquenta com a
// intermediação
bool montarContratos(int contratos, const QString &mes)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction holds all the inserts; outside it SQLite would commit after each statement,
    // and 5,000 contracts write about 126,000 entries. A false return on the way skips the commit,
    // and main ends with code 1.
    db.transaction();
    QSqlQuery p, g, im, dono, ct, l, r;
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'predio', ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, endereco, nr) VALUES (?, ?, 'apartamento', ?, ?, ?)"));
    dono.prepare(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa, percentual) VALUES (?, ?, ?)"));
    ct.prepare(QStringLiteral("INSERT INTO contratos (id, id_imovel, taxa_adm_pct, valor_aluguel) VALUES (?, ?, 10, ?)"));
    // Twelve marks for thirteen columns: the situation is the literal 'pago', so the lists below
    // jump from the due date straight to the payment date.
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, tipo, descricao, valor, "
                             "vencimento, situacao, pago_em, valor_pago, repassar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pago', ?, ?, ?)"));
    r.prepare(QStringLiteral("INSERT INTO repasses (id, competencia, id_contrato, id_pessoa, percentual, recebido, base_taxa, taxa_pct, "
                             "taxa_valor, intermediacao, valor) VALUES (?, ?, ?, ?, ?, ?, ?, 10, ?, ?, ?)"));
    for (int grupo = 1; grupo <= 200; ++grupo)
        if (!exec(g, {grupo, QStringLiteral("Edifício %1").arg(grupo)}))
            return false;
    const QDate medido = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // People start at 10001 and share one counter between owners and tenants. Contract 1 takes
    // 10001 (owner) and 10002 (tenant); contract 3, with two owners, takes 10005, 10006 and 10007.
    qint64 idPessoa = 10000, idLanc = 0, idRep = 0;
    for (int c = 1; c <= contratos; ++c) {
        // Multiples of 4 get group 0, a property with no building. The rest spread by remainder:
        // contract 199 goes to building 200 and contract 201 to building 2. Since a multiple of
        // 200 is also a multiple of 4, building 1 stays empty; with 5,000 contracts, 150 buildings
        // receive 25 properties each.
        const int grupo = c % 4 == 0 ? 0 : 1 + c % 200;
        if (!exec(im, {c, grupo, QStringLiteral("Apto %1").arg(c), QStringLiteral("Rua das Flores"), QString::number(c % 900)}))
            return false;
        // The shares add up to 100 in both cases, which the one-row-at-a-time comparison further
        // down depends on. With 5,000 contracts, 1,666 have a second owner, so the month gets
        // 6,666 repasses.
        QList<QPair<qint64, double>> donos{{++idPessoa, c % 3 == 0 ? 60.0 : 100.0}};
        if (c % 3 == 0)
            donos.append({++idPessoa, 40.0});
        // 10000000000000 plus the id has 14 digits, and that length is what makes the readers
        // below classify the owner as CNPJ. Tenants get an empty document.
        for (const auto &d : donos)
            if (!exec(p, {d.first, QStringLiteral("Dono %1").arg(d.first), QStringLiteral("%1").arg(10000000000000 + d.first)})
                || !exec(dono, {c, d.first, d.second}))
                return false;
        const qint64 inquilino = ++idPessoa;
        // Runs from 900.00 (multiples of 50) to 2,730.15 (remainder 49), in steps that are whole
        // cents.
        const double aluguel = 900 + (c % 50) * 37.35;
        if (!exec(p, {inquilino, QStringLiteral("Inquilino %1").arg(inquilino), QString()}) || !exec(ct, {c, c, aluguel}))
            return false;
        // The entries cover the twelve months before the measured one and are paid a month after
        // their own. With 2024-05 measured, the last turn (m = 1) writes competence 2024-04 paid
        // in 2024-05, and those are the rows the fee base finds when it filters by payment date.
        for (int m = 12; m >= 1; --m) {
            const QDate comp = medido.addMonths(-m);
            const QString competencia = comp.toString(QStringLiteral("yyyy-MM"));
            // The day stays between 1 and 28, so the date exists in February too and addMonths(1)
            // keeps the same day.
            const QString vence = QDate(comp.year(), comp.month(), 1 + c % 28).toString(QStringLiteral("yyyy-MM-dd"));
            const QString pago = QDate(comp.year(), comp.month(), 1 + c % 28).addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
            // The last value is the repassar flag: 1 for rent and condominium, 0 for insurance,
            // which the fee base query therefore leaves out. The insurance insert sits behind the
            // && so that its id is consumed only for contracts ending in 3.
            if (!exec(l, {++idLanc, competencia, inquilino, c, c, QStringLiteral("aluguel"), QString(), aluguel, vence, pago, aluguel, 1})
                || !exec(l, {++idLanc, competencia, inquilino, c, c, QStringLiteral("condominio"), QString(), 350 + c % 90, vence, pago,
                             350 + c % 90, 1})
                || (c % 10 == 3 && !exec(l, {++idLanc, competencia, inquilino, c, c, QStringLiteral("seguro"), QStringLiteral("Seguro"),
                                             45.9, vence, pago, 45.9, 0})))
                return false;
        }
        for (const auto &d : donos) {
            // Here the base is the owner's share of the rent alone. Contract 3 has a rent of
            // 1,012.05, so the 60% owner gets 607.23.
            const double base = aluguel * d.second / 100;
            // Ten per cent rounded to cents in one step: 607.23 * 10 = 6072.3, rounded to 6072,
            // divided by 100 gives 60.72.
            const double taxa = std::round(base * 10) / 100;
            // The owner's whole share of one rent, rounded to cents. Multiples of 50 have a rent
            // of 900.00, so contract 50 gives 900.00 to its single owner and contract 150 gives
            // 540.00 and 360.00. In 5,000 contracts this makes 100 contracts and 133 repasses with
            // a value above zero.
            const double intermediacao = c % 50 == 0 ? std::round(aluguel * d.second) / 100 : 0;
            if (!exec(r, {++idRep, mes, c, d.first, d.second, base, base, taxa, intermediacao, base - taxa - intermediacao}))
                return false;
        }
    }
    return db.commit();
}

// O condomínio de `unidades` unidades (o grupo `id`), cada uma com a sua cota e quem paga, 24 meses de condomínio
// e fundo de reserva, um em dez meses com multa (e o restante dela); as notas dos quatro últimos meses no
// ambiente de teste, e uma em cinco unidades com uma nota rejeitada depois e outra de produção
bool montarCondominio(int id, int unidades, const QString &mes)
{
    QSqlDatabase db = QSqlDatabase::database();
    // As with the contracts, everything goes in under one commit, and a failed insert leaves the
    // function before reaching it.
    db.transaction();
    QSqlQuery g, p, im, co, l, n;
    g.prepare(QStringLiteral("INSERT INTO grupos (id, tipo, nome, endereco, nr, bairro, cep) VALUES (?, 'condominio', ?, "
                             "'Avenida Central', '500', 'Centro', '89600-000')"));
    p.prepare(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (?, ?, ?)"));
    im.prepare(QStringLiteral("INSERT INTO imoveis (id, id_grupo, tipo, identificacao, inscricao_iptu) VALUES (?, ?, 'apartamento', ?, ?)"));
    co.prepare(QStringLiteral("INSERT INTO cotas (id, id_imovel, id_responsavel) VALUES (?, ?, ?)"));
    // id_contrato is fixed at 0 and the situation at 'aberto': these entries hang from the cota,
    // so the queries that go through a contract do not pick them up.
    l.prepare(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_imovel, id_contrato, id_cota, tipo, descricao, "
                             "valor, vencimento, situacao) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 'aberto')"));
    n.prepare(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, situacao, "
                             "chave_acesso, n_dps, mensagens) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!exec(g, {id, QStringLiteral("Residencial Grande")}))
        return false;
    const qint64 base = 90000000; // ids fora dos da imobiliária
    const QDate medido = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // Entries and notes also count from the high base. The largest ids stay near 90 million, well
    // inside an int, which matters because the readers take them with toInt().
    qint64 idLanc = base, idNota = base;
    for (int u = 1; u <= unidades; ++u) {
        // Person, property and cota of a unit share the same number, in three different tables:
        // unit 1 is 90000001 in all of them.
        const qint64 pessoa = base + u, imovel = base + u, cota = base + u;
        // The document has 11 digits, so residents are read as CPF. The unit number is padded to
        // four digits ("Apto 0101" to "Apto 0500"), which makes the text order of ORDER BY
        // identificacao match the numeric order. One unit in 40 has responsible 0, ten in 400, and
        // exercises the LEFT JOIN with no person.
        if (!exec(p, {pessoa, QStringLiteral("Condômino %1").arg(u), QStringLiteral("%1").arg(10000000000 + u)})
            || !exec(im, {imovel, id, QStringLiteral("Apto %1").arg(100 + u, 4, 10, QLatin1Char('0')), QStringLiteral("01.%1").arg(u)})
            || !exec(co, {cota, imovel, u % 40 == 0 ? 0 : pessoa}))
            return false;
        // Unlike the contracts, the months here run up to the measured one (m = 0), because the
        // condominium's lines are picked by competence and not by payment date.
        for (int m = 23; m >= 0; --m) {
            const QDate comp = medido.addMonths(-m);
            const QString competencia = comp.toString(QStringLiteral("yyyy-MM"));
            // The competence date is the first of the month, so one month plus nine days gives the
            // 10th of the following month: 2024-05 is due on 2024-06-10.
            const QString vence = comp.addMonths(1).addDays(9).toString(QStringLiteral("yyyy-MM-dd"));
            if (!exec(l, {++idLanc, competencia, pessoa, imovel, cota, QStringLiteral("condominio"), QString(), 420 + u % 7, vence})
                || !exec(l, {++idLanc, competencia, pessoa, imovel, cota, QStringLiteral("fundo_reserva"), QString(), 42, vence}))
                return false;
            // In the measured month this hits units 10, 20, 30 and so on, 40 of the 400. The two
            // rows differ in the "(restante)" suffix, and the readers strip it before comparing
            // descriptions, so 8.40 and 1.60 can end up as one charge of 10.00.
            if ((u + m) % 10 == 0
                && (!exec(l, {++idLanc, competencia, pessoa, imovel, cota, QStringLiteral("multa"), QStringLiteral("Multa de atraso"), 8.4, vence})
                    || !exec(l, {++idLanc, competencia, pessoa, imovel, cota, QStringLiteral("multa"),
                                 QStringLiteral("Multa de atraso (restante)"), 1.6, vence})))
                return false;
            if (m <= 3) {
                // The lambda advances the shared idNota before inserting, so the order of the
                // calls is the order of the ids. That order decides which note counts as the
                // latest.
                auto nota = [&](const QString &ambiente, const QString &situacao) {
                    ++idNota;
                    return exec(n, {idNota, id, cota, pessoa, competencia, ambiente, 462, situacao, QStringLiteral("chave%1").arg(idNota),
                                    QString::number(idNota), QString()});
                };
                // For units that are multiples of 5 the rejected note gets a higher id than the
                // issued one in the same environment, so a search for the newest note in '2' must
                // return the rejected one. The note in '1' is newer still and must be dropped by
                // the environment filter.
                if (!nota(QStringLiteral("2"), QStringLiteral("emitida"))
                    || (u % 5 == 0 && (!nota(QStringLiteral("2"), QStringLiteral("rejeitada")) || !nota(QStringLiteral("1"), QStringLiteral("emitida")))))
                    return false;
            }
        }
    }
    return db.commit();
}

// Notas da taxa de administração do mês já guardadas para um em três donos
bool notasDaImobiliaria(const QString &mes)
{
    QSqlQuery q;
    // Group 0 is the issuer number the administration queries use, and cota 0 keeps these notes
    // out of the searches by cota. The GROUP BY gives one note per owner with the sum of the fees,
    // even when the owner has several contracts in the month. It reads repasses, so they must
    // already be stored.
    q.prepare(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, situacao) "
                             "SELECT 0, 0, id_pessoa, competencia, '2', SUM(taxa_valor), 'emitida' FROM repasses WHERE competencia = ? "
                             "AND taxa_valor > 0 AND id_pessoa % 3 = 0 GROUP BY id_pessoa"));
    q.addBindValue(mes);
    return q.exec();
}

// --- O jeito de antes, para comparar: as consultas de uma linha por vez (o imóvel e a descrição de cada contrato,
// os lançamentos da base de cada repasse, a nota de cada linha; os lançamentos e a nota de cada cota). Dá as
// mesmas linhas quando as partes dos donos somam 100, como nesta imobiliária.
void notaDe(Nfse::Linha &l, QSqlQuery &q)
{
    // The caller binds the values beforehand, and its SELECT must bring the columns in this order:
    // id, situation, key, messages, DPS number and value. With no row the line keeps its initial
    // values.
    if (q.exec() && q.next()) {
        l.id_nota = q.value(0).toInt();
        l.situacao = q.value(1).toString();
        l.chave_acesso = q.value(2).toString();
        l.mensagens = q.value(3).toString();
        l.n_dps = q.value(4).toString();
        l.valor_nota = q.value(5).toDouble();
    }
}

QList<Nfse::Linha> administracaoLinhaALinha(const QString &mes)
{
    QList<Nfse::Linha> linhas;
    // Keeps the position in the list and not a pointer, since an append may move the elements. The
    // list thus holds one line per owner in the order the owners first appear, which is the
    // alphabetical order of the query.
    QHash<int, int> porPessoa;
    QSqlQuery r, c, b, n;
    c.prepare(QStringLiteral("SELECT id_imovel FROM contratos WHERE id = ?"));
    b.prepare(QStringLiteral("SELECT tipo, competencia, valor_pago, descricao FROM lancamentos WHERE id_contrato = ? AND situacao = "
                             "'pago' AND repassar = 1 AND pago_em BETWEEN ? AND ? ORDER BY competencia, id"));
    n.prepare(QStringLiteral("SELECT id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_grupo = ? AND "
                             "id_pessoa = ? AND competencia = ? AND ambiente = ? ORDER BY id DESC LIMIT 1"));
    // The second sort key matters for the comparison: for an owner with several contracts it fixes
    // the order of the charges, details and joined unit names, all of which iguais compares by
    // position.
    r.prepare(QStringLiteral("SELECT r.id_pessoa, p.nome, p.cpf_cnpj, r.id_contrato, r.taxa_valor, r.id, r.percentual, r.competencia "
                             "FROM repasses r JOIN pessoas p ON p.id = r.id_pessoa WHERE r.competencia = ? AND r.taxa_valor > 0 ORDER BY ")
              + DbLocal::ordemAlfabetica(QStringLiteral("p.nome")) + QStringLiteral(", r.id_contrato"));
    r.addBindValue(mes);
    const QDate primeiro = QDate::fromString(mes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (!r.exec())
        return linhas;
    while (r.next()) {
        const int pessoa = r.value(0).toInt();
        if (!porPessoa.contains(pessoa)) {
            Nfse::Linha l;
            l.id_pessoa = pessoa;
            l.nome = r.value(1).toString();
            l.documento = OndrelNfse::soDigitos(r.value(2).toString());
            // Whatever does not have exactly 14 digits becomes CPF, an empty document included.
            l.tipo_documento = l.documento.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
            porPessoa.insert(pessoa, int(linhas.size()));
            linhas.append(l);
        }
        // The reference holds for this turn only; the append that could invalidate it happens
        // above, before it is taken.
        Nfse::Linha &l = linhas[porPessoa.value(pessoa)];
        c.addBindValue(r.value(3));
        const QString descricao = c.exec() && c.next() ? Imoveis::descricao(c.value(0).toInt()) : QString();
        const double taxa = r.value(4).toDouble();
        l.cobrancas.append({QStringLiteral("99"), descricao.isEmpty() ? QStringLiteral("Taxa de administração") : descricao, taxa});
        l.total += taxa;
        // In administration lines this list carries repasse ids, while in condominium lines it
        // carries entry ids.
        l.lancamentos.append(r.value(5).toInt());
        l.com_repasse = true;
        // A share of zero or less is taken as 100, the same rule as the CASE in the sum of shares
        // that main puts in the floor queries.
        const double pct = r.value(6).toDouble() > 0 ? r.value(6).toDouble() : 100;
        // Contract, then first and last day of the month. The dates are yyyy-MM-dd text, so
        // BETWEEN compares them in calendar order and includes both ends: 2024-02 goes from
        // 2024-02-01 to 2024-02-29. A contract with two owners runs this query twice, once for
        // each share.
        b.addBindValue(r.value(3));
        b.addBindValue(primeiro.toString(QStringLiteral("yyyy-MM-dd")));
        b.addBindValue(primeiro.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        if (b.exec())
            while (b.next()) {
                const QString tipo = b.value(0).toString();
                if (!Lancamentos::tipoNaBaseDaTaxa(tipo))
                    continue;
                // The share is rounded entry by entry, before the sum, so base_taxa adds up the
                // same amounts that the details print. On contract 3 a condominium of 353.00 gives
                // 211.80 to the 60% owner; anything below half a cent, negatives included, is left
                // out.
                const double parte = Dinheiro::arredondar(b.value(2).toDouble() * pct / 100.0);
                if (parte < 0.005)
                    continue;
                // The value is written the Brazilian way, as in 1.012,05, and the property's
                // description follows the type name when there is one.
                l.detalhes.append(QStringLiteral("%1 - %2: %3")
                                      .arg(Lancamentos::nomeDoTipo(tipo) + (descricao.isEmpty() ? QString() : QStringLiteral(" ") + descricao),
                                           Lancamentos::competenciaBr(b.value(1).toString()), br.toString(parte, 'f', 2)));
                l.base_taxa += parte;
            }
        // The joined text is split again and whole items are compared. A plain substring search
        // would find "Apto 1" inside "Apto 10" and drop the second property.
        if (!descricao.isEmpty() && !l.unidade.split(QStringLiteral("; ")).contains(descricao))
            l.unidade = l.unidade.isEmpty() ? descricao : l.unidade + QStringLiteral("; ") + descricao;
    }
    // The notes come in a second pass, when the lines are already grouped, so there is one search
    // per owner and not one per repasse. Group 0 and environment 2 match what notasDaImobiliaria
    // writes.
    for (Nfse::Linha &l : linhas) {
        n.addBindValue(0);
        n.addBindValue(l.id_pessoa);
        n.addBindValue(mes);
        n.addBindValue(QStringLiteral("2"));
        notaDe(l, n);
    }
    return linhas;
}

QList<Nfse::Linha> condominioLinhaALinha(int grupo, const QString &mes)
{
    QList<Nfse::Linha> linhas;
    QSqlQuery q, e, n;
    // Each address field falls back to the group's when the property's is empty, and a NULL also
    // takes the ELSE, because NULL <> '' is not true. The complement falls back to the unit's own
    // name. The LEFT JOIN keeps cotas with no responsible: they come with person 0 and empty name
    // and document.
    q.prepare(QStringLiteral("SELECT c.id, i.id, p.id, i.identificacao, p.nome, p.cpf_cnpj,  CASE WHEN i.cep <> '' THEN i.cep ELSE g.cep "
                             "END,  CASE WHEN i.endereco <> '' THEN i.endereco ELSE g.endereco END,  CASE WHEN i.nr <> '' THEN i.nr "
                             "ELSE g.nr END,  CASE WHEN i.complemento <> '' THEN i.complemento ELSE i.identificacao END,  CASE WHEN "
                             "i.bairro <> '' THEN i.bairro ELSE g.bairro END,  i.inscricao_iptu FROM cotas c JOIN imoveis i ON i.id = "
                             "c.id_imovel JOIN grupos g ON g.id = i.id_grupo LEFT JOIN pessoas p ON p.id = c.id_responsavel WHERE "
                             "g.id = ? ORDER BY i.identificacao"));
    // The order by id is part of the result: it decides the order of the charges and which entry
    // sets the due date first.
    e.prepare(QStringLiteral("SELECT id, tipo, descricao, valor, vencimento FROM lancamentos WHERE id_cota = ? AND competencia = ? AND "
                             "situacao <> 'cancelado' ORDER BY id"));
    n.prepare(QStringLiteral("SELECT id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_cota = ? AND "
                             "competencia = ? AND ambiente = ? ORDER BY id DESC LIMIT 1"));
    q.addBindValue(grupo);
    if (!q.exec())
        return linhas;
    while (q.next()) {
        Nfse::Linha l;
        l.id_cota = q.value(0).toInt();
        l.id_imovel = q.value(1).toInt();
        l.id_pessoa = q.value(2).toInt();
        l.unidade = q.value(3).toString();
        l.nome = q.value(4).toString();
        l.documento = OndrelNfse::soDigitos(q.value(5).toString());
        l.tipo_documento = l.documento.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
        l.cep = OndrelNfse::soDigitos(q.value(6).toString());
        l.endereco = q.value(7).toString();
        l.nr = q.value(8).toString();
        l.complemento = q.value(9).toString();
        l.bairro = q.value(10).toString();
        l.inscricao_iptu = q.value(11).toString();
        e.addBindValue(l.id_cota);
        e.addBindValue(mes);
        if (e.exec())
            while (e.next()) {
                const QString item = e.value(1).toString();
                const QString tipo = Nfse::tipoCobranca(item);
                QString descricao;
                // Only type 99 carries a text of its own, taken from the entry or, when blank,
                // from the name of its type. For the other types the description stays empty and
                // the type alone identifies the charge.
                if (tipo == QLatin1String("99")) {
                    descricao = e.value(2).toString().trimmed();
                    if (descricao.isEmpty())
                        descricao = Lancamentos::nomeDoTipo(item);
                }
                const double valor = e.value(3).toDouble();
                // Skips zeros and negative values as well, before they touch the total, the ids or
                // the due date.
                if (valor < 0.005)
                    continue;
                l.total += valor;
                l.lancamentos.append(e.value(0).toInt());
                const QDate vence = QDate::fromString(e.value(4).toString(), QStringLiteral("yyyy-MM-dd"));
                // A condominium entry imposes its due date even over one already set; any other
                // entry fills it only while there is none. An invalid date changes nothing.
                if (vence.isValid() && (item == QLatin1String("condominio") || !l.vencimento.isValid()))
                    l.vencimento = vence;
                // Must come before the search below: with the suffix still there, the two parts of
                // a fine would not have equal descriptions.
                descricao.remove(QStringLiteral(" (restante)"));
                bool junto = false;
                // Adds to an existing charge of the same type, through a reference so that the sum
                // stays in the list. Type 99 also requires the same description, otherwise
                // unrelated items would be merged under one text.
                for (Nfse::Cobranca &c : l.cobrancas)
                    if (c.tipo == tipo && (tipo != QLatin1String("99") || c.descricao == descricao)) {
                        c.valor += valor;
                        junto = true;
                        break;
                    }
                if (!junto)
                    l.cobrancas.append({tipo, descricao, valor});
            }
        // A cota with no charge in the month yields no line, and its note is not searched.
        if (l.cobrancas.isEmpty())
            continue;
        // For unit 5 this search returns the rejected note, the one with the highest id in
        // environment 2.
        n.addBindValue(l.id_cota);
        n.addBindValue(mes);
        n.addBindValue(QStringLiteral("2"));
        notaDe(l, n);
        linhas.append(l);
    }
    return linhas;
}

// As duas listas dizem o mesmo? (as linhas na mesma ordem, com as mesmas cobranças, textos, valores e notas)
bool iguais(const QList<Nfse::Linha> &a, const QList<Nfse::Linha> &b)
{
    // Equal sizes are required first, so the indexing of both lists below stays in range.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const Nfse::Linha &x = a[i], &y = b[i];
        // Money is compared in cents, because sums of doubles made in a different order may differ
        // in the last bits without being a different value. Texts and lists must match exactly,
        // order included. The sizes of the charge lists are checked here so that the next loop can
        // index both.
        if (x.id_cota != y.id_cota || x.id_imovel != y.id_imovel || x.id_pessoa != y.id_pessoa || x.unidade != y.unidade
            || x.nome != y.nome || x.documento != y.documento || x.tipo_documento != y.tipo_documento
            || x.cobrancas.size() != y.cobrancas.size() || Dinheiro::centavos(x.total) != Dinheiro::centavos(y.total)
            || x.lancamentos != y.lancamentos || x.vencimento != y.vencimento || x.detalhes != y.detalhes
            || x.com_repasse != y.com_repasse || Dinheiro::centavos(x.base_taxa) != Dinheiro::centavos(y.base_taxa) || x.cep != y.cep
            || x.endereco != y.endereco || x.nr != y.nr || x.complemento != y.complemento || x.bairro != y.bairro
            || x.inscricao_iptu != y.inscricao_iptu || x.id_nota != y.id_nota || x.situacao != y.situacao || x.n_dps != y.n_dps)
            return false;
        for (int k = 0; k < x.cobrancas.size(); ++k)
            if (x.cobrancas[k].tipo != y.cobrancas[k].tipo || x.cobrancas[k].descricao != y.cobrancas[k].descricao
                || Dinheiro::centavos(x.cobrancas[k].valor) != Dinheiro::centavos(y.cobrancas[k].valor))
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // QApplication has already removed the options it recognises, so after dropping the program
    // name what remains is the folder, if one was given.
    const QStringList args = app.arguments().mid(1);
    // The folder and everything in it are deleted when main returns, on the early exits too, so
    // each run starts from a new database.
    QTemporaryDir pasta;
    QDir().mkpath(pasta.path() + QStringLiteral("/db"));
    if (!args.isEmpty()) {
        const QString origem = QDir(args.at(0)).absolutePath() + QStringLiteral("/db/tarvelo.db");
        // Code 2 means the given folder has no database; the steps that fail later return 1.
        if (!QFileInfo::exists(origem)) {
            Medida::saida() << "Não há banco em " << origem << Qt::endl;
            return 2;
        }
        // A named connection leaves the default one free for DbLocal, and the read-only option has
        // to be set before open().
        QSqlDatabase copia = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
        copia.setDatabaseName(origem);
        copia.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // VACUUM INTO copia o banco inteiro, com o que está no WAL, sem escrever no original
        bool copiou = copia.open()
                      && QSqlQuery(copia).exec(QStringLiteral("VACUUM INTO '%1'").arg(pasta.path() + QStringLiteral("/db/tarvelo.db")));
        copia.close();
        // The variable has to let go of the connection before removeDatabase, otherwise Qt warns
        // that it is still in use. The query was a temporary and is already gone by this point.
        copia = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copia"));
        if (!copiou) {
            Medida::saida() << "Não foi possível copiar " << origem << Qt::endl;
            return 1;
        }
    }
    // The data folder is chosen before inicializar so that it opens the copy, or creates the
    // database, inside the temporary folder. setPath affects only QSettings objects created after
    // it, hence its place ahead of the rest.
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());

    QString mes;
    {
        QElapsedTimer t;
        t.start();
        bool ok = true;
        if (args.isEmpty()) {
            // The previous month, so a run in May measures April.
            mes = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
            ok = montarContratos(5000, mes);
        } else {
            // With a given database the measured month is the latest one that has repasses.
            mes = umTexto(QStringLiteral("SELECT MAX(competencia) FROM repasses"));
        }
        // The next free id, 201 after the 200 buildings made above. Being the highest, it is also
        // how the condominium is found again further down.
        const int condominio = int(umInteiro(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM grupos")));
        // The && stops at the first failure. notasDaImobiliaria comes after the repasses because
        // it derives its notes from them.
        ok = ok && montarCondominio(condominio, 400, mes) && notasDaImobiliaria(mes);
        // Collects the statistics of the loaded tables, so the SQLite planner chooses indexes from
        // real row counts both for the program and for the floor.
        QSqlQuery(QStringLiteral("ANALYZE"));
        // When the contracts are built here, expect 6,666 repasses in the month. The entries built
        // are 126,000 from the contracts and 21,120 from the condominium: 19,200 of monthly
        // charges and 1,920 of fines.
        Medida::figura(args.isEmpty() ? QStringLiteral("montar 5 mil contratos e o condomínio de 400")
                                      : QStringLiteral("copiar a imobiliária e montar o condomínio de 400"),
                       t.nsecsElapsed() / 1000,
                       (ok ? QString() : QStringLiteral("(FALHOU) "))
                           + QStringLiteral("mês %1: %2 repasses, %3 lançamentos")
                                 .arg(mes)
                                 .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM repasses WHERE competencia = '%1'").arg(mes)))
                                 .arg(umInteiro(QStringLiteral("SELECT COUNT(*) FROM lancamentos"))));
        if (!ok)
            return 1;
    }
    const int condominio = int(umInteiro(QStringLiteral("SELECT MAX(id) FROM grupos WHERE tipo = 'condominio'")));
    const QString primeiro = mes + QStringLiteral("-01");
    // Going one month ahead and one day back gives the last day whatever the month's length:
    // 2024-02-01 becomes 2024-02-29.
    const QString ultimo = QDate::fromString(primeiro, QStringLiteral("yyyy-MM-dd")).addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const Medida::Sqlite banco(DbLocal::caminhoDb());
    // The counter is zeroed inside the timed block, so repeated runs do not add up and it ends
    // with the rows of a single run.
    auto piso = [&](const QStringList &consultas, qint64 *linhas) {
        return Medida::melhorUs([&] {
            *linhas = 0;
            for (const QString &sql : consultas)
                *linhas += banco.ler(sql);
        });
    };
    const QString nome = DbLocal::ordemAlfabetica(QStringLiteral("p.nome"));
    // A subquery correlated with the outer one: %1 receives the column holding the property id.
    // Shares of zero or less count as 100, and a 60/40 pair gives 100.
    const QString soma = QStringLiteral("(SELECT SUM(CASE WHEN CAST(x.percentual AS REAL) > 0 THEN CAST(x.percentual AS REAL) "
                                        "ELSE 100 END) FROM imovel_proprietarios x WHERE x.id_imovel = %1)");

    // --- A taxa de administração (0) e a intermediação (−1): os contratos dos repasses com o imóvel, os
    // lançamentos da base (só na 0), os repasses e as notas guardadas
    for (const int emissor : {0, -1}) {
        // The two issuers share the same queries except for this column, the base entries (only
        // for 0) and the sales (only for −1).
        const QString coluna = emissor == 0 ? QStringLiteral("r.taxa_valor") : QStringLiteral("r.intermediacao");
        const QString repassesDoMes = QStringLiteral("(SELECT r.id_contrato FROM repasses r WHERE r.competencia = '%1' AND %2 > 0)")
                                          .arg(mes, coluna);
        QStringList consultas{
            QStringLiteral("SELECT c.id, c.id_imovel, i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, ''), %1 FROM "
                           "contratos c LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo WHERE "
                           "c.id IN %2")
                .arg(soma.arg(QStringLiteral("c.id_imovel")), repassesDoMes)};
        // The unary plus in "+id_contrato" keeps SQLite from using an index on that column for the
        // IN, leaving it to search by the other conditions, such as the payment date. Without it
        // the planner could walk the whole history of thousands of contracts to find one month.
        if (emissor == 0)
            consultas << QStringLiteral("SELECT id_contrato, tipo, competencia, valor_pago, descricao FROM lancamentos WHERE "
                                        "+id_contrato IN %1 AND situacao = 'pago' AND repassar = 1 AND pago_em BETWEEN '%2' AND "
                                        "'%3' ORDER BY id_contrato, competencia, id")
                             .arg(repassesDoMes, primeiro, ultimo);
        consultas << QStringLiteral("SELECT r.id_pessoa, p.nome, p.cpf_cnpj, r.id_contrato, %1, r.id, r.percentual, r.competencia "
                                    "FROM repasses r JOIN pessoas p ON p.id = r.id_pessoa WHERE r.competencia = '%2' AND %1 > 0 "
                                    "ORDER BY %3, r.id_contrato")
                         .arg(coluna, mes, nome);
        // The final % has no digit after it, so arg() leaves it alone and it reaches SQLite as the
        // LIKE wildcard: '2024-05-%'.
        if (emissor == -1)
            consultas << QStringLiteral("SELECT id FROM vendas WHERE etapa <> 'desistencia' AND comissao_recebida_em LIKE '%1-%' ORDER BY id")
                             .arg(mes);
        // There is no LIMIT: all the month's notes of the issuer come in id order, so the last row
        // seen for a person is the newest, the same one that ORDER BY id DESC LIMIT 1 finds one at
        // a time.
        consultas << QStringLiteral("SELECT id_pessoa, id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE "
                                    "id_grupo = %1 AND competencia = '%2' AND ambiente = '2' ORDER BY id")
                         .arg(emissor)
                         .arg(mes);
        qint64 linhasDoPiso = 0;
        const qint64 p = piso(consultas, &linhasDoPiso);
        QList<Nfse::Linha> linhas;
        // Each run replaces the list, and the one left by the last run feeds the counts and the
        // comparison below.
        const qint64 programa = Medida::melhorUs([&] { linhas = Nfse::linhasDaCompetencia(emissor, mes, QStringLiteral("2")); });
        int detalhes = 0, comNota = 0;
        for (const Nfse::Linha &l : linhas) {
            detalhes += int(l.detalhes.size());
            comNota += l.id_nota > 0 ? 1 : 0;
        }
        Medida::comparar(QStringLiteral("%1: %2 linhas, %3 detalhes, %4 com nota")
                             .arg(emissor == 0 ? QStringLiteral("administração") : QStringLiteral("intermediação"))
                             .arg(linhas.size())
                             .arg(detalhes)
                             .arg(comNota),
                         programa, p, 3);
        // Times are in microseconds, so 200000 is the 200 ms target. Going over it only changes
        // the printed text.
        Medida::figura(QStringLiteral("  piso: %1 consultas, %2 linhas lidas").arg(consultas.size()).arg(linhasDoPiso), p,
                       QStringLiteral("alvo 200 ms: %1").arg(programa <= 200000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
        if (emissor == 0) {
            QList<Nfse::Linha> antes;
            // Three runs are asked for here, as this path makes several queries per repasse, over
            // six thousand of them in the data built above.
            const qint64 us = Medida::melhorUs([&] { antes = administracaoLinhaALinha(mes); }, 3);
            Medida::figura(QStringLiteral("  antes: uma consulta por repasse e por linha"), us,
                           iguais(linhas, antes) ? QStringLiteral("as mesmas linhas") : QStringLiteral("LINHAS DIFERENTES"));
            // A tela "Nota fiscal" cheia com as linhas do mês (as mesmas consultas, mais a tabela)
            NfseView tela;
            tela.resize(1200, 760);
            // The window is shown and its pending events handled before any timing, so the cost of
            // the first display does not enter the measured switch.
            tela.show();
            QApplication::processEvents();
            auto *meses = tela.findChild<QComboBox *>(QStringLiteral("comboMes"));
            auto *tabela = tela.findChild<QTableView *>(QStringLiteral("tabelaNotas"));
            // findChild gives null when no child has that name and findData gives -1 when the
            // month is not listed; both are checked before use.
            if (meses && tabela && meses->findData(mes) >= 0) {
                meses->setCurrentIndex(meses->findData(mes));
                // Vinda da intermediação (133 linhas, fora da conta), a troca para a administração: as linhas do mês
                // e a tabela cheia
                qint64 carga = -1;
                // Going back to −1 before each turn makes the choice of 0 a real change of issuer
                // and not a repeat of the current one. The second processEvents is inside the
                // timed stretch, so events queued by the switch, such as repainting, are counted
                // too. carga starts at -1 to mark that there is no time yet, and then keeps the
                // smallest.
                for (int vez = 0; vez < 3; ++vez) {
                    tela.escolherCondominio(-1);
                    QApplication::processEvents();
                    QElapsedTimer t;
                    t.start();
                    tela.escolherCondominio(0);
                    QApplication::processEvents();
                    const qint64 gasto = t.nsecsElapsed() / 1000;
                    carga = carga < 0 ? gasto : std::min(carga, gasto);
                }
                Medida::comparar(QStringLiteral("tela Nota fiscal: a administração do mês (%1 linhas)").arg(tabela->model()->rowCount()),
                                 carga, p, 3);
            } else {
                Medida::saida() << "tela Nota fiscal: o mês " << mes << " não está na lista de meses da tela" << Qt::endl;
            }
        }
    }

    // --- O condomínio de 400 unidades: as cotas, os lançamentos do mês de todas e as notas guardadas
    {
        const QString cotasDoGrupo = QStringLiteral("(SELECT c.id FROM cotas c JOIN imoveis i ON i.id = c.id_imovel WHERE i.id_grupo = %1)")
                                         .arg(condominio);
        // The same data as the line-by-line version, but with the entries and the notes of all
        // cotas fetched at once. For the condominium built here that is 400 cotas, 880 entries
        // (800 monthly charges and 80 fine rows) and 480 notes in environment 2: 1,760 rows read.
        const QStringList consultas{
            QStringLiteral("SELECT c.id, i.id, p.id, i.identificacao, p.nome, p.cpf_cnpj,  CASE WHEN i.cep <> '' THEN i.cep ELSE g.cep "
                           "END,  CASE WHEN i.endereco <> '' THEN i.endereco ELSE g.endereco END,  CASE WHEN i.nr <> '' THEN i.nr "
                           "ELSE g.nr END,  CASE WHEN i.complemento <> '' THEN i.complemento ELSE i.identificacao END,  CASE WHEN "
                           "i.bairro <> '' THEN i.bairro ELSE g.bairro END,  i.inscricao_iptu FROM cotas c JOIN imoveis i ON i.id = "
                           "c.id_imovel JOIN grupos g ON g.id = i.id_grupo LEFT JOIN pessoas p ON p.id = c.id_responsavel WHERE "
                           "g.id = %1 ORDER BY i.identificacao")
                .arg(condominio),
            QStringLiteral("SELECT l.id_cota, l.id, l.tipo, l.descricao, l.valor, l.vencimento FROM lancamentos l WHERE l.id_cota IN %1 "
                           "AND l.competencia = '%2' AND l.situacao <> 'cancelado' ORDER BY l.id_cota, l.id")
                .arg(cotasDoGrupo, mes),
            QStringLiteral("SELECT id_cota, id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_cota IN %1 AND "
                           "competencia = '%2' AND ambiente = '2' ORDER BY id")
                .arg(cotasDoGrupo, mes)};
        qint64 linhasDoPiso = 0;
        const qint64 p = piso(consultas, &linhasDoPiso);
        QList<Nfse::Linha> linhas;
        const qint64 programa = Medida::melhorUs([&] { linhas = Nfse::linhasDaCompetencia(condominio, mes, QStringLiteral("2")); });
        int cobrancas = 0, comNota = 0;
        for (const Nfse::Linha &l : linhas) {
            cobrancas += int(l.cobrancas.size());
            comNota += l.id_nota > 0 ? 1 : 0;
        }
        Medida::comparar(QStringLiteral("condomínio: %1 linhas, %2 cobranças, %3 com nota").arg(linhas.size()).arg(cobrancas).arg(comNota),
                         programa, p, 3);
        Medida::figura(QStringLiteral("  piso: %1 consultas, %2 linhas lidas").arg(consultas.size()).arg(linhasDoPiso), p,
                       QStringLiteral("alvo 200 ms: %1").arg(programa <= 200000 ? QStringLiteral("ok") : QStringLiteral("ACIMA")));
        QList<Nfse::Linha> antes;
        // Makes two queries per unit with charges, after the one that lists the cotas, and its
        // result must match the program's list line by line.
        const qint64 us = Medida::melhorUs([&] { antes = condominioLinhaALinha(condominio, mes); }, 3);
        Medida::figura(QStringLiteral("  antes: uma consulta por cota e por linha"), us,
                       iguais(linhas, antes) ? QStringLiteral("as mesmas linhas") : QStringLiteral("LINHAS DIFERENTES"));
        // O que a tela faz com cada linha: os problemas e a descrição
        const qint64 textos = Medida::melhorUs([&] {
            for (const Nfse::Linha &l : linhas) {
                Nfse::problemaDaLinha(l);
                Nfse::montarDescricao(QString(), l, mes, QStringLiteral("Residencial Grande"));
            }
        });
        Medida::figura(QStringLiteral("  problemas e descrição das %1 linhas").arg(linhas.size()), textos);
    }

    // --- Os aluguéis do dono PJ com mais imóveis (uma consulta do livro, mais as notas)
    {
        // Counts the rows of properties joined to contracts and breaks ties by the lowest id, so
        // the choice is the same on every run. In the data built here each owner has one property,
        // and the choice falls on 10001.
        const qint64 dono = umInteiro(QStringLiteral("SELECT ip.id_pessoa FROM imovel_proprietarios ip JOIN contratos c ON c.id_imovel = "
                                                     "ip.id_imovel GROUP BY ip.id_pessoa ORDER BY COUNT(*) DESC, ip.id_pessoa LIMIT 1"));
        // Encodes the owner in the issuer number: 10001 becomes -10011. With ids from 1 up the
        // result is at most -11, clear of the 0 and −1 used above and of the positive condominium
        // ids.
        const int emissor = int(-dono - 10);
        // The paid value takes precedence over the billed one, and the property comes from the
        // entry or, when it has none, from the contract. In the data built here, owner 10001 gets
        // two rows in the month: rent of 937.35 and condominium of 351.00.
        const QStringList consultas{
            QStringLiteral("SELECT l.id, l.id_pessoa, p.nome, p.cpf_cnpj, i.id, i.identificacao, ip.percentual,  CASE WHEN l.valor_pago > 0 "
                           "THEN l.valor_pago ELSE l.valor END,  CASE WHEN i.cep <> '' THEN i.cep ELSE COALESCE(g.cep, '') END,  CASE "
                           "WHEN i.endereco <> '' THEN i.endereco ELSE COALESCE(g.endereco, '') END,  CASE WHEN i.nr <> '' THEN i.nr ELSE "
                           "COALESCE(g.nr, '') END,  i.complemento,  CASE WHEN i.bairro <> '' THEN i.bairro ELSE COALESCE(g.bairro, '') "
                           "END,  i.inscricao_iptu, l.competencia, l.tipo, l.descricao, %1 FROM lancamentos l JOIN contratos c ON c.id "
                           "= l.id_contrato JOIN imoveis i ON i.id = (CASE WHEN l.id_imovel > 0 THEN l.id_imovel ELSE c.id_imovel END) "
                           "LEFT JOIN grupos g ON g.id = i.id_grupo JOIN imovel_proprietarios ip ON ip.id_imovel = i.id AND "
                           "ip.id_pessoa = %2 JOIN pessoas p ON p.id = l.id_pessoa WHERE l.situacao = 'pago' AND l.pago_em LIKE '%3-%' "
                           "AND l.id_contrato > 0 ORDER BY %4, l.id")
                .arg(soma.arg(QStringLiteral("i.id")))
                .arg(dono)
                .arg(mes, nome),
            QStringLiteral("SELECT id_pessoa, id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_grupo = %1 AND "
                           "competencia = '%2' AND ambiente = '2' ORDER BY id")
                .arg(emissor)
                .arg(mes)};
        qint64 linhasDoPiso = 0;
        const qint64 p = piso(consultas, &linhasDoPiso);
        QList<Nfse::Linha> linhas;
        const qint64 programa = Medida::melhorUs([&] { linhas = Nfse::linhasDaCompetencia(emissor, mes, QStringLiteral("2")); });
        Medida::comparar(QStringLiteral("aluguéis do dono %1: %2 linhas").arg(dono).arg(linhas.size()), programa, p, 3);
    }
    // Reaching the end gives 0 even if a list differed or a target was missed; those results are
    // in the printed text, not in the exit code.
    return 0;
}
