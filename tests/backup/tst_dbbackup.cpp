/*
 * Runs DbBackup against a real database opened by BancoTeste, with the moment of the copy passed
 * in so that file names are predictable. A test typically makes one or more copies through
 * executarEm, then compares the exact listing of the copies folder, because what was removed
 * matters as much as what was written. Content is checked by opening the copy on a connection of
 * its own. The failure cases pin down that an attempt that does not finish leaves the day's
 * earlier copy where it was.
 */
#include "BancoTeste.h"

#include "backup/DbBackup.h"
#include "banco/DbLocal.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// The year is fixed and the month never reaches the copy's name: em(2, 7, 8, 0) and em(3, 7, 19,
// 30) both give names starting with db-07.
QDateTime em(int mes, int dia, int hora, int minuto) { return QDateTime(QDate(2025, mes, dia), QTime(hora, minuto)); }

QString pastaDeCopias() { return DbLocal::pastaDeDados() + QStringLiteral("/db-backup"); }

QStringList copias()
{
    // Folders are listed too, so an unexpected one breaks the comparison, and sorting by name lets
    // the tests compare whole lists.
    QStringList nomes = QDir(pastaDeCopias()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return nomes;
}

void criarArquivo(const QString &nome)
{
    // A test may call this before the first copy has created the folder.
    QDir().mkpath(pastaDeCopias());
    QFile f(pastaDeCopias() + QLatin1Char('/') + nome);
    // A failed check here records the failure but returns only from this helper; the calling test
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte on purpose: a size above 1 later proves that a real copy took the place of this
    // file.
    f.write("x");
}

// Lê um valor de cfg_app na cópia, por uma conexão própria
QString valorNaCopia(const QString &arquivo, const QString &chave)
{
    // Stays empty if the file does not open, the query fails or the key is absent.
    QString valor;
    {
        // The handle and the query must be gone before removeDatabase, hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
        db.setDatabaseName(pastaDeCopias() + QLatin1Char('/') + arquivo);
        // Read-only also keeps SQLite from creating an empty database when the file does not
        // exist.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = ?"));
            q.addBindValue(chave);
            if (q.exec() && q.next())
                valor = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copia"));
    return valor;
}

} // namespace

// As cópias locais do banco feitas ao fechar: uma por dia do mês.
class TstDbBackup : public QObject
{
    Q_OBJECT

private slots:
    void copiaCompletaComNomeDoMomento();
    void mesmoDiaFicaSoAUltima();
    void mesmoDiaDeOutroMesSaiOsOutrosFicam();
    void falhaGuardaACopiaAnteriorDoDia();
    void sobraDeCopiaInterrompidaSai();
    void bancoFechado();
    void arquivoNoLugarDaPasta();
};

void TstDbBackup::copiaCompletaComNomeDoMomento()
{
    BancoTeste banco;
    QVERIFY2(banco.ok(), qPrintable(banco.erro()));
    BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('marca', 'antes do fechamento')"));

    QString erro;
    QVERIFY2(DbBackup::executarEm(em(3, 7, 18, 5), &erro), qPrintable(erro));
    // Day 7 at 18:05 becomes db-07-18h05.db; the exact list also shows that no temporary file
    // stayed behind.
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-18h05.db")});
    QCOMPARE(valorNaCopia(QStringLiteral("db-07-18h05.db"), QStringLiteral("marca")), QStringLiteral("antes do fechamento"));

    // Pelo relógio de verdade também: um arquivo do dia de hoje
    QVERIFY2(DbBackup::executar(&erro), qPrintable(erro));
    const QString hoje = QDateTime::currentDateTime().toString(QStringLiteral("dd"));
    QVERIFY(!QDir(pastaDeCopias()).entryList({QStringLiteral("db-%1-*h*.db").arg(hoje)}, QDir::Files).isEmpty());
}

void TstDbBackup::mesmoDiaFicaSoAUltima()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(DbBackup::executarEm(em(3, 7, 9, 10)));
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-09h10.db")});
    QVERIFY(DbBackup::executarEm(em(3, 7, 17, 45)));
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-17h45.db")});
    // No mesmo minuto, a nova toma o lugar
    BancoTeste::exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('marca', 'segunda')"));
    QVERIFY(DbBackup::executarEm(em(3, 7, 17, 45)));
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-17h45.db")});
    QCOMPARE(valorNaCopia(QStringLiteral("db-07-17h45.db"), QStringLiteral("marca")), QStringLiteral("segunda"));
}

void TstDbBackup::mesmoDiaDeOutroMesSaiOsOutrosFicam()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(DbBackup::executarEm(em(2, 7, 8, 0)));
    QVERIFY(DbBackup::executarEm(em(2, 6, 8, 0)));
    QVERIFY(DbBackup::executarEm(em(2, 17, 8, 0)));
    // Shares the day's prefix but not the full name pattern of a copy, so the clean-up must leave
    // it alone.
    criarArquivo(QStringLiteral("db-07-x.txt"));
    criarArquivo(QStringLiteral("antes-da-atualizacao-v18-2025-03-01-101010.db"));
    QVERIFY(QDir().mkpath(pastaDeCopias() + QStringLiteral("/antes-da-restauracao-2025-03-02-111111")));

    QVERIFY(DbBackup::executarEm(em(3, 7, 19, 30)));
    // In the order copias() sorts them; of the three February copies only day 7 gave way.
    const QStringList esperadas = {QStringLiteral("antes-da-atualizacao-v18-2025-03-01-101010.db"),
                                   QStringLiteral("antes-da-restauracao-2025-03-02-111111"),
                                   QStringLiteral("db-06-08h00.db"),
                                   QStringLiteral("db-07-19h30.db"),
                                   QStringLiteral("db-07-x.txt"),
                                   QStringLiteral("db-17-08h00.db")};
    QCOMPARE(copias(), esperadas);
}

void TstDbBackup::falhaGuardaACopiaAnteriorDoDia()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(DbBackup::executarEm(em(3, 7, 9, 10)));
    // Uma pasta no lugar do arquivo temporário faz a cópia falhar
    QVERIFY(QDir().mkpath(pastaDeCopias() + QStringLiteral("/db-07-17h45.db.tmp/ocupado")));

    QString erro;
    QVERIFY(!DbBackup::executarEm(em(3, 7, 17, 45), &erro));
    QVERIFY2(erro.startsWith(QStringLiteral("Falha ao gerar backup: ")), qPrintable(erro));
    // Some cause must follow the fixed prefix.
    QVERIFY(erro.size() > QStringLiteral("Falha ao gerar backup: ").size());
    QVERIFY(QFile::exists(pastaDeCopias() + QStringLiteral("/db-07-09h10.db")));
    QVERIFY(!QFile::exists(pastaDeCopias() + QStringLiteral("/db-07-17h45.db")));
}

void TstDbBackup::sobraDeCopiaInterrompidaSai()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    // One leftover from another minute and one with the very name the next copy will use: both
    // must go.
    criarArquivo(QStringLiteral("db-07-09h10.db.tmp"));
    criarArquivo(QStringLiteral("db-07-17h45.db.tmp"));
    QVERIFY(DbBackup::executarEm(em(3, 7, 17, 45)));
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-17h45.db")});
    QVERIFY(QFile(pastaDeCopias() + QStringLiteral("/db-07-17h45.db")).size() > 1);
}

void TstDbBackup::bancoFechado()
{
    BancoTeste banco;
    QVERIFY(banco.ok());
    QVERIFY(DbBackup::executarEm(em(3, 7, 9, 10)));
    banco.fechar();
    QString erro;
    QVERIFY(!DbBackup::executarEm(em(3, 7, 17, 45), &erro));
    QCOMPARE(erro, QStringLiteral("Banco de dados não está aberto."));
    // The refusal comes before any removal, so the morning copy survives.
    QCOMPARE(copias(), QStringList{QStringLiteral("db-07-09h10.db")});
}

void TstDbBackup::arquivoNoLugarDaPasta()
{
    // Um arquivo com o nome da pasta das cópias: o aviso diz que ele não é uma pasta, e o arquivo fica
    BancoTeste banco;
    QVERIFY(banco.ok());
    // Whichever of the two exists, file or folder, the path is free after both calls.
    QFile::remove(pastaDeCopias());
    QDir(pastaDeCopias()).removeRecursively();
    {
        // Closed at the end of the block, so the content is on disk before the copy is tried.
        QFile f(pastaDeCopias());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é pasta");
    }
    QString erro;
    QVERIFY(!DbBackup::executarEm(em(3, 7, 9, 10), &erro));
    QCOMPARE(erro, QStringLiteral("Falha ao gerar backup: %1 não é uma pasta; nada foi gravado nela.")
                       .arg(QDir::toNativeSeparators(pastaDeCopias())));
    QVERIFY(QFileInfo(pastaDeCopias()).isFile());
}

// The class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TstDbBackup)
#include "tst_dbbackup.moc"
