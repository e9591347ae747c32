/*
 * Starts a copy of the real executable in an empty temporary folder and watches from outside, over
 * a read-only connection, until the database it creates there reaches the current schema.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// O programa de verdade, numa pasta nova: deixa lá um banco atual.
class TstPrograma : public QObject
{
    Q_OBJECT

private slots:
    void primeiraPartidaCriaBancoAtual();
};

void TstPrograma::primeiraPartidaCriaBancoAtual()
{
    QTemporaryDir pasta;
    const QString exe = pasta.filePath(QStringLiteral("tarvelo"));
    QVERIFY(QFile::copy(QStringLiteral(TARVELO_EXE), exe));
    QFile(exe).setPermissions(QFile(exe).permissions() | QFileDevice::ExeOwner);

    QProcess programa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The copy must behave as a plain executable even when the tests themselves run from an
    // AppImage.
    env.remove(QStringLiteral("APPIMAGE"));
    programa.setProcessEnvironment(env);
    programa.start(exe, {});
    QVERIFY(programa.waitForStarted());

    const QString banco = pasta.filePath(QStringLiteral("db/tarvelo.db"));
    int versao = 0;
    // At 50 ms a turn this waits about 10 seconds at most. A missing file, a failed open or an
    // absent table just means trying again.
    for (int i = 0; i < 200 && versao != 19; ++i) {
        QTest::qWait(50);
        if (!QFileInfo::exists(banco))
            continue;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("olhar"));
        db.setDatabaseName(banco);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sync_arquivos_espera'")) && q.next()
                && q.value(0).toInt() == 1 && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                versao = q.value(0).toInt();
            db.close();
        }
        // The handle must be emptied before removeDatabase, or Qt warns that the connection is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("olhar"));
    }
    QCOMPARE(programa.state(), QProcess::Running);
    programa.kill();
    programa.waitForFinished();
    QCOMPARE(versao, 19);
}

QTEST_MAIN(TstPrograma)
#include "tst_programa.moc"
