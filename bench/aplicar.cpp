// Medição da aplicação de um lote recebido: numa cópia da imobiliária grande, um lote de 4 MiB de alterações
// de lançamentos (pagamentos recebidos no outro computador) aplicado por SyncLotes::aplicar, ao lado do piso:
// as mesmas alterações (o mesmo UPDATE, as mesmas linhas e valores) numa transação pelo sqlite3 puro. Dois
// lotes: pagamentos (a situação e a data mexem em dois índices do livro) e valor pago e forma (sem índice, onde
// o que o programa faz além do UPDATE aparece mais). Programa e piso se alternam, o melhor de 3 de cada.
// O banco de origem não muda: a medição copia o arquivo para uma pasta temporária.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_aplicar [pasta da imobiliária]   (padrão /work/grande/dados)
#include "apoio/Medida.h"
#include "banco/DbLocal.h"
#include "janela/Partida.h"
#include "rede/SyncLotes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr qsizetype kTamanhoDoLote = 4 * 1024 * 1024;

struct Pagamento
{
    qint64 id;
    QString pagoEm;
    double valorPago;
    QString forma;
};

// As alterações da rodada r, com valores diferentes a cada rodada; o tamanho de cada uma no JSON é o
// do lote montado: {"b":10,"c":{...},"k":{"id":n},"o":"u","t":"lancamentos"}
std::vector<Pagamento> pagamentos(const std::vector<qint64> &ids, int rodada, bool indexadas)
{
    std::vector<Pagamento> lista;
    qsizetype tamanho = 80;
    for (const qint64 id : ids) {
        Pagamento p{id, QStringLiteral("2026-0%1-%2").arg(1 + rodada % 9).arg(10 + id % 18),
                    1000.0 + double(id % 5000) + rodada * 0.25,
                    rodada % 2 ? QStringLiteral("pix") : QStringLiteral("boleto")};
        tamanho += (indexadas ? 118 : 104) + QString::number(id).size();
        if (tamanho > kTamanhoDoLote)
            break;
        lista.push_back(p);
    }
    return lista;
}

QByteArray loteDe(const std::vector<Pagamento> &lista, bool indexadas)
{
    QJsonArray mudancas;
    for (const Pagamento &p : lista) {
        QJsonObject c;
        if (indexadas) {
            c.insert(QStringLiteral("situacao"), QStringLiteral("pago"));
            c.insert(QStringLiteral("pago_em"), p.pagoEm);
        } else {
            c.insert(QStringLiteral("forma_pagamento"), p.forma);
        }
        c.insert(QStringLiteral("valor_pago"), p.valorPago);
        mudancas.append(QJsonObject{{QStringLiteral("t"), QStringLiteral("lancamentos")},
                                    {QStringLiteral("o"), QStringLiteral("u")},
                                    {QStringLiteral("k"), QJsonObject{{QStringLiteral("id"), p.id}}},
                                    {QStringLiteral("b"), 10},
                                    {QStringLiteral("c"), c}});
    }
    QJsonObject lote{{QStringLiteral("formato"), 1},
                     {QStringLiteral("computador"), 2},
                     {QStringLiteral("nome"), QStringLiteral("Recepção")},
                     {QStringLiteral("lote_id"), QStringLiteral("medida")},
                     {QStringLiteral("mudancas"), mudancas}};
    return QJsonDocument(lote).toJson(QJsonDocument::Compact);
}

constexpr int kVezes = 3;

// Programa nas rodadas pares e piso nas ímpares, alternados: valores sempre novos, nenhuma rodada grava de graça
void medir(const QString &nome, const QString &banco, const std::vector<qint64> &ids, bool indexadas, long long *seq,
           bool *falhou)
{
    std::vector<std::vector<Pagamento>> rodadas;
    std::vector<QByteArray> lotes;
    for (int r = 0; r < 2 * kVezes; ++r) {
        rodadas.push_back(pagamentos(ids, r, indexadas));
        lotes.push_back(loteDe(rodadas.back(), indexadas));
    }
    Medida::saida() << QStringLiteral("%1: lote de %2 KiB com %3 alterações de lançamentos")
                           .arg(nome)
                           .arg(lotes.front().size() / 1024)
                           .arg(rodadas.front().size())
                    << Qt::endl;

    // O piso numa conexão ajustada como a do programa (DbLocal): mesmo cache, mesma gravação
    Medida::Sqlite puro(banco, false);
    for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF",
                               "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON"})
        puro.exec(QLatin1String(pragma));
    auto captura = [](const char *valor) {
        QSqlQuery q;
        q.exec(QStringLiteral("UPDATE sync_estado SET valor = '%1' WHERE chave = 'captura'").arg(QLatin1String(valor)));
    };

    // Programa e piso alternados, para nenhum dos dois ficar com os caches que o outro aqueceu
    qint64 programa = LLONG_MAX, piso = LLONG_MAX;
    for (int vez = 0; vez < kVezes; ++vez) {
        // O programa com a captura ligada, como num computador em rede (ele mesmo a cala durante o lote)
        captura("1");
        programa = std::min(programa, Medida::melhorUs(
            [&] {
                QString erro;
                if (!SyncLotes::aplicar(lotes.at(2 * vez), ++*seq, &erro)) {
                    Medida::saida() << "aplicar falhou: " << erro << Qt::endl;
                    *falhou = true;
                }
            },
            1));
        SyncLotes::tirarSubstituicoes();

        // O piso com a captura desligada, como o programa a deixa durante o lote
        captura("0");
        piso = std::min(piso, Medida::melhorUs(
            [&] {
                sqlite3 *db = puro.db();
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(db,
                                   indexadas ? "UPDATE lancamentos SET pago_em = ?, situacao = ?, valor_pago = ? WHERE id = ?"
                                             : "UPDATE lancamentos SET forma_pagamento = ?, valor_pago = ? WHERE id = ?",
                                   -1, &st, nullptr);
                for (const Pagamento &p : rodadas.at(2 * vez + 1)) {
                    int i = 1;
                    const QByteArray texto = (indexadas ? p.pagoEm : p.forma).toUtf8();
                    sqlite3_bind_text(st, i++, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
                    if (indexadas)
                        sqlite3_bind_text(st, i++, "pago", 4, SQLITE_STATIC);
                    sqlite3_bind_double(st, i++, p.valorPago);
                    sqlite3_bind_int64(st, i++, p.id);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            },
            1));
    }

    Medida::comparar(QStringLiteral("  aplicar o lote"), programa, piso);
    // Só a leitura do texto do lote, que o piso não tem (parte do número do programa)
    const qint64 leitura = Medida::melhorUs([&] { QJsonDocument::fromJson(lotes.front()).object().size(); }, kVezes);
    Medida::figura(QStringLiteral("    dos quais: ler o JSON do lote"), leitura);
    Medida::saida() << QStringLiteral("    alvo: menos de 1 s por lote: %1")
                           .arg(programa < 1000000 ? QStringLiteral("ok") : QStringLiteral("ACIMA"))
                    << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString origem = QDir(app.arguments().value(1, QStringLiteral("/work/grande/dados"))).absolutePath();
    const QString bancoOrigem = origem + QStringLiteral("/db/tarvelo.db");
    if (!QFileInfo::exists(bancoOrigem)) {
        Medida::saida() << "Não há banco em " << bancoOrigem << Qt::endl;
        return 2;
    }
    QTemporaryDir pasta;
    QDir().mkpath(pasta.path() + QStringLiteral("/db"));
    const QString banco = pasta.path() + QStringLiteral("/db/tarvelo.db");
    if (!QFile::copy(bancoOrigem, banco)) {
        Medida::saida() << "Não consegui copiar " << bancoOrigem << Qt::endl;
        return 1;
    }
    QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (pasta.path() + QStringLiteral("/config")).toUtf8());
    DbLocal::usarPastaDeDados(pasta.path());
    Partida::configurarAplicacao(app);
    if (!Partida::abrirBanco()) {
        Medida::saida() << "O banco não abriu." << Qt::endl;
        return 1;
    }
    {
        QSqlQuery q;
        q.exec(QStringLiteral("UPDATE sync_estado SET valor = '3' WHERE chave = 'computador'"));
    }
    Medida::saida() << QStringLiteral("Cópia de %1").arg(bancoOrigem) << Qt::endl;

    std::vector<qint64> ids;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT id FROM lancamentos ORDER BY id DESC LIMIT 60000"));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
    }

    long long seq = 1000;
    bool falhou = false;
    medir(QStringLiteral("Pagamentos (situação e data, com índice, e valor pago)"), banco, ids, true, &seq, &falhou);
    medir(QStringLiteral("Valor pago e forma (colunas sem índice)"), banco, ids, false, &seq, &falhou);
    return falhou ? 1 : 0;
}
