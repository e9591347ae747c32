// Medição do crédito: a aba "Crédito" de uma pessoa com 200 consultas entre 20 mil guardadas (respostas de
// 30 KB), sem ler resposta nenhuma, ao lado das mesmas três consultas pelo sqlite3 puro; e abrir uma consulta
// de resposta de 2 MB (16 quadros de 1.000 registros) até o relatório aparecer, ao lado da leitura da linha.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_credito
#include "banco/DbLocal.h"
#include "comum/credito/ConsultaCredito.h"
#include "credito/AbaCredito.h"
#include "credito/ConsultaCreditoBanco.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

// People get ids 1 to 100, which the measurements walk through in turn.
constexpr int kPessoas = 100;
constexpr int kPorPessoa = 200; // 100 × 200 = 20.000 consultas

// Uma resposta do SPC com os 16 quadros e n registros em cada
QByteArray resposta(int registrosPorQuadro)
{
    // These names become keys directly under "resultado", and their number sets how many sections
    // the report measurement has to go through.
    static const char *const quadros[] = {"spc", "pendenciaFinanceira", "restricaoFinanceira", "protesto", "acao",
                                          "informacaoPoderJudiciario", "ccf", "chequeLojista", "chequeSemFundoVarejo",
                                          "chequeSemFundoAchei", "chequeSemFundoAcheiCcf", "contraOrdem", "contumacia",
                                          "participacaoFalencia", "alertaDocumento", "consultaRealizada"};
    // The protocol number is a whole double, which QJsonDocument writes as plain 998877. montar
    // searches for exactly that text, so changing the number here means changing it there too.
    QJsonObject r{{QStringLiteral("restricao"), true},
                  {QStringLiteral("protocolo"), QJsonObject{{QStringLiteral("numero"), 998877.0}, {QStringLiteral("digito"), 3}}},
                  {QStringLiteral("data"), 1764590400000.0},
                  {QStringLiteral("consumidor"),
                   QJsonObject{{QStringLiteral("consumidorPessoaFisica"),
                                QJsonObject{{QStringLiteral("nome"), QStringLiteral("ANA LIMA")}, {QStringLiteral("cpf"), QStringLiteral("52998224725")}}}}}};
    // The counter runs on across all sections, so values, names and contracts differ between
    // records: with 12 per section the second one starts at 12. At 1000 per section it ends at
    // 15999, and 15999 * 7919 = 126696081 still fits an int.
    int k = 0;
    for (const char *q : quadros) {
        QJsonArray registros;
        for (int i = 0; i < registrosPorQuadro; ++i, ++k)
            registros.append(QJsonObject{{QStringLiteral("dataInclusao"), QStringLiteral("2024-03-05T10:00:00")},
                                         {QStringLiteral("valor"), 100.0 + k},
                                         {QStringLiteral("nomeAssociado"), QStringLiteral("Associado número %1").arg(k)},
                                         {QStringLiteral("contrato"), QStringLiteral("CT-%1").arg(k * 7919)},
                                         {QStringLiteral("cidadeAssociado"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("Osasco")}}}});
        // quantidadeTotal follows the real number of records, while valorTotal is fixed and is not
        // the sum of the details.
        r.insert(QLatin1String(q), QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), registrosPorQuadro},
                                                                                     {QStringLiteral("valorTotal"), 1500.0}}},
                                               {QStringLiteral("detalhe"), registros}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("resultado"), r}}).toJson(QJsonDocument::Compact);
}

// Fills the database and puts the id of the large consultation in grande, which must point to a
// valid variable.
bool montar(qint64 *grande)
{
    // Respostas de ~30 KB (16 quadros de 12 registros); cada linha com a sua (o número muda)
    const QByteArray base = resposta(12);
    QSqlDatabase db = QSqlDatabase::database();
    // All rows share one transaction, since 20,000 separate commits would make the preparation far
    // slower.
    db.transaction();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO credito_consultas (id, id_pessoa, fonte, documento, tipo, produto, ambiente, protocolo, "
                             "restricao, autorizacao_data, autorizacao_forma, usuario, consultado_em, resposta_gz_b64) "
                             "VALUES (?, ?, 'spc', '52998224725', 'F', '325', 'producao', ?, ?, '2026-01-02', 'ficha', 'Maria', ?, ?)"));
    // Runs across all people and does not restart: the first row of person 2 has n = 200, id 201
    // and protocol "100200-3".
    int n = 0;
    for (int p = 1; p <= kPessoas; ++p)
        for (int i = 0; i < kPorPessoa; ++i, ++n) {
            QByteArray r = base;
            // The copy detaches from base when it is changed, so the next row still finds the
            // original number. The new numbers, 100000 to 119999, also have six digits, so the
            // JSON keeps its size.
            r.replace("998877", QByteArray::number(100000 + n));
            q.addBindValue(n + 1);
            q.addBindValue(p);
            // Repeats the number just written into the JSON, with the same digit 3, so column and
            // response agree.
            q.addBindValue(QStringLiteral("%1-3").arg(100000 + n));
            q.addBindValue(n % 3 == 0 ? 1 : 0);
            // Consultations are 3671 seconds apart, so n = 1 falls at 09:01:11 on the first day
            // and no two dates are equal. Year-first text sorts in time order, which ORDER BY
            // consultado_em relies on.
            q.addBindValue(QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(n) * 3671).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // Encoded once per row, after the number is replaced, so each row stores its own
            // response; this work counts in the preparation time.
            q.addBindValue(ConsultaCredito::codificarResposta(r));
            if (!q.exec())
                return false;
        }
    // Passing SQL to the QSqlQuery constructor runs it at once, and arg replaces both occurrences
    // of %1 with the id.
    for (int p = 1; p <= kPessoas; ++p)
        QSqlQuery(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, tipo_pessoa) VALUES (%1, 'Pessoa %1', '529.982.247-25', 'PF')").arg(p));
    QSqlQuery(QStringLiteral("INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente) VALUES (1, '12345', '325', '326', 'producao')"));
    ConsultaCredito::Consulta c;
    // This extra consultation gives person 50 a total of 201. Its date is later than the generated
    // ones, which end in 2022, so it comes first in descending order.
    c.idPessoa = 50;
    c.ambiente = QStringLiteral("producao");
    c.consultadoEm = QStringLiteral("2026-12-01 10:00:00");
    const QByteArray r = resposta(1000);
    Medida::saida() << "resposta grande: " << r.size() << " bytes" << Qt::endl;
    *grande = ConsultaCredito::gravar(c, r);
    // The commit runs first and the id is checked afterwards, so a non-positive id from gravar
    // makes the result false even if the commit succeeded.
    return db.commit() && *grande > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    qint64 grande = 0;
    {
        QElapsedTimer t;
        t.start();
        const bool ok = montar(&grande);
        // The time is printed before the result is tested, so a failed preparation still leaves a
        // line marked as failed.
        Medida::figura(QStringLiteral("montar %1 consultas").arg(kPessoas * kPorPessoa + 1), t.nsecsElapsed() / 1000,
                       ok ? QString() : QStringLiteral("(FALHOU)"));
        if (!ok)
            return 1;
        // Collects table statistics for SQLite's planner once the data is in place. The plain
        // connection is opened after this, so it can use them too.
        QSqlQuery(QStringLiteral("ANALYZE"));
    }
    const Medida::Sqlite puro(DbLocal::caminhoDb());

    // --- A aba: a lista (13 colunas, sem a resposta), as configurações e a pessoa ---
    AbaCredito aba;
    aba.resize(900, 500);
    aba.show();
    // Handles the first showing and painting before the clock starts, so the measurement covers
    // changing person.
    app.processEvents();
    int linhas = 0;
    int p = 0;
    const qint64 abaUs = Medida::melhorUs([&]() {
        // Each round moves to another person, going back to 1 after 100, so no round asks again
        // for the person already shown.
        aba.definirPessoa(1 + (p++ % kPessoas));
        linhas = aba.findChild<QTableWidget *>()->rowCount();
    });
    // A separate counter gives the floor the same sequence of people, starting from 1.
    int q = 0;
    const qint64 pisoAba = Medida::melhorUs([&]() {
        const int id = 1 + (q++ % kPessoas);
        puro.ler(QStringLiteral("SELECT id, id_pessoa, fonte, documento, tipo, produto, ambiente, protocolo, restricao, autorizacao_data, "
                                "autorizacao_forma, usuario, consultado_em FROM credito_consultas WHERE id_pessoa = %1 "
                                "ORDER BY consultado_em DESC, id DESC").arg(id));
        puro.ler(QStringLiteral("SELECT operador, produto_pf, produto_pj, ambiente FROM credito_config WHERE id = 1"));
        puro.ler(QStringLiteral("SELECT nome, cpf_cnpj, tipo_pessoa FROM pessoas WHERE id = %1").arg(id));
    });
    Medida::comparar(QStringLiteral("aba Crédito: %1 consultas entre 20 mil").arg(linhas), abaUs, pisoAba);
    // Times are in microseconds, so 20000 is the 20 ms target.
    Medida::figura(QStringLiteral("aba Crédito (alvo < 20 ms)"), abaUs, abaUs < 20000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));

    // --- Abrir a consulta de 2 MB até o relatório aparecer ---
    QTextBrowser leitor;
    leitor.resize(760, 600);
    leitor.show();
    int quadros = 0;
    const qint64 abrirUs = Medida::melhorUs([&]() {
        // Declared inside the lambda so that each round starts with an empty response and reads it
        // again.
        QByteArray r;
        const ConsultaCredito::Consulta c = ConsultaCredito::carregar(grande, &r);
        const ConsultaCredito::Resultado res = ConsultaCredito::interpretar(200, r);
        leitor.setHtml(ConsultaCredito::html(res, c, QStringLiteral("Pessoa 50")));
        // Painting happens through posted events; without this call the time would stop at
        // setHtml, before the report is drawn.
        app.processEvents();
        quadros = int(res.quadros.size());
    });
    const qint64 pisoAbrir = Medida::melhorUs([&]() {
        // The floor reads the stored text as it is, without decoding, interpreting or building
        // HTML, so the difference shows what those steps cost.
        puro.ler(QStringLiteral("SELECT id, id_pessoa, fonte, documento, tipo, produto, ambiente, protocolo, restricao, autorizacao_data, "
                                "autorizacao_forma, usuario, consultado_em, resposta_gz_b64 FROM credito_consultas WHERE id = %1").arg(grande));
    });
    Medida::comparar(QStringLiteral("abrir a consulta de 2 MB (%1 quadros)").arg(quadros), abrirUs, pisoAbrir);
    Medida::figura(QStringLiteral("abrir a consulta de 2 MB (alvo < 200 ms)"), abrirUs,
                   abrirUs < 200000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    return 0;
}
