// Medição da abertura do banco, da atualização do esquema e dos ids com captura ligada.
// Uso: build/bench/bench_banco [linhas]   (padrão 200000 lançamentos)
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

namespace {
QTextStream saida(stdout);

void medir(const char *nome, const std::function<bool()> &f)
{
    QElapsedTimer t;
    t.start();
    const bool ok = f();
    saida << QString::fromUtf8(nome).leftJustified(58, QLatin1Char('.')) << ' ' << QString::number(t.elapsed()).rightJustified(7)
          << " ms" << (ok ? "" : "  (FALHOU)") << Qt::endl;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int linhas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        saida << "não abriu: " << erro << Qt::endl;
        return 1;
    }

    medir(qPrintable(QStringLiteral("montar %1 lançamentos").arg(linhas)), [&] {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO lancamentos (id, id_contrato, id_imovel, id_pessoa, competencia, tipo, descricao, "
                                 "valor, vencimento, situacao) VALUES (?, ?, ?, ?, ?, 'aluguel', 'Aluguel', ?, ?, ?)"));
        for (int i = 1; i <= linhas; ++i) {
            const int mes = i % 120;
            q.addBindValue(i);
            q.addBindValue(1 + i % 900);
            q.addBindValue(1 + i % 1000);
            q.addBindValue(1 + i % 2500);
            q.addBindValue(QStringLiteral("%1-%2").arg(2016 + mes / 12).arg(1 + mes % 12, 2, 10, QLatin1Char('0')));
            q.addBindValue(1500.0 + (i % 300));
            q.addBindValue(QStringLiteral("%1-%2-10").arg(2016 + mes / 12).arg(1 + mes % 12, 2, 10, QLatin1Char('0')));
            q.addBindValue(i % 7 == 0 ? QStringLiteral("aberto") : QStringLiteral("pago"));
            if (!q.exec())
                return false;
        }
        return db.commit();
    });
    DbLocal::fechar();
    saida << "tamanho do banco: " << QFileInfo(DbLocal::caminhoDb()).size() / (1024 * 1024) << " MiB" << Qt::endl;

    medir("inicializar (banco atual, sem migração)", [] { return DbLocal::inicializar(); });
    QSqlQuery().exec(QStringLiteral("PRAGMA user_version = 1"));
    DbLocal::fechar();
    medir("inicializar com atualização v1 -> v19 (cópia incluída)", [] { return DbLocal::inicializar() && DbLocal::versaoBanco() == 19; });

    SyncLocal::ligarCaptura(true);
    medir("100000 novoId + inclusões numa transação, captura ligada", [] {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO lancamentos (id, id_pessoa, competencia, descricao, valor, situacao) VALUES (?, 1, "
                                 "'2026-12', 'Aluguel', 1000, 'aberto')"));
        for (int i = 0; i < 100000; ++i) {
            q.addBindValue(DbLocal::novoId(QStringLiteral("lancamentos")));
            if (!q.exec())
                return false;
        }
        return db.commit();
    });
    saida << "mudanças capturadas: " << SyncLocal::pendentes() << Qt::endl;

    medir("  dos quais: 100000 novoId sozinhos", [] {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        qint64 ultimo = 0;
        for (int i = 0; i < 100000; ++i)
            ultimo = DbLocal::novoId(QStringLiteral("lancamentos"));
        db.rollback();
        return ultimo > 0;
    });
    SyncLocal::ligarCaptura(false);
    medir("100000 novoId + inclusões numa transação, captura desligada", [] {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO lancamentos (id, id_pessoa, competencia, descricao, valor, situacao) VALUES (?, 1, "
                                 "'2026-12', 'Aluguel', 1000, 'aberto')"));
        for (int i = 0; i < 100000; ++i) {
            q.addBindValue(DbLocal::novoId(QStringLiteral("lancamentos")));
            if (!q.exec())
                return false;
        }
        return db.commit();
    });
    DbLocal::fechar();
    return 0;
}
