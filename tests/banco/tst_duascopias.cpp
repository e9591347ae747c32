// Duas cópias do programa na mesma pasta de dados (um duplo clique, o atalho e a partida automática juntos),
// cada uma no seu processo (o copia_tarvelo, que parte como o programa): uma fica sozinha na pasta e a outra é
// recusada com a pasta no texto; nada que uma cópia disse ter gravado se perde, o banco passa no
// integrity_check e dois processos que gravam no mesmo banco nunca recebem o mesmo id.
#include "BancoTeste.h"
#include "SemPrivilegio.h"

#include "banco/DbLocal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Um processo do copia_tarvelo e as linhas que ele respondeu
class Copia
{
public:
    bool iniciar(const QString &pasta, int gravacoes, const QStringList &opcoes = {})
    {
        m_processo = std::make_unique<QProcess>();
        m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo->start(QStringLiteral(TARVELO_COPIA), QStringList{pasta, QString::number(gravacoes)} + opcoes);
        return m_processo->waitForStarted(30000);
    }

    // Espera uma linha que comece com o texto (ou o fim do processo); o prazo só segura um teste travado
    bool esperar(const QString &inicio)
    {
        for (;;) {
            for (int i = m_lidas; i < m_linhas.size(); ++i)
                if (m_linhas.at(i).startsWith(inicio)) {
                    m_lidas = i + 1;
                    return true;
                }
            if (m_processo->state() == QProcess::NotRunning) {
                ler();
                for (int i = m_lidas; i < m_linhas.size(); ++i)
                    if (m_linhas.at(i).startsWith(inicio)) {
                        m_lidas = i + 1;
                        return true;
                    }
                return false;
            }
            if (!m_processo->waitForReadyRead(120000) && m_processo->state() != QProcess::NotRunning)
                return false;
            ler();
        }
    }

    void mandar(const QByteArray &comando) { m_processo->write(comando + '\n'); }

    // Espera o fim; o código de saída (-1 quando não terminou ou caiu)
    int terminar()
    {
        m_processo->closeWriteChannel();
        if (!m_processo->waitForFinished(300000))
            return -1;
        ler();
        return m_processo->exitStatus() == QProcess::NormalExit ? m_processo->exitCode() : -1;
    }

    void derrubar()
    {
        ::kill(pid_t(m_processo->processId()), SIGKILL);
        m_processo->waitForFinished(60000);
        ler();
    }

    QList<qint64> salvos() const
    {
        QList<qint64> ids;
        for (const QString &l : m_linhas)
            if (l.startsWith(QLatin1String("salvo ")))
                ids << l.mid(6).toLongLong();
        return ids;
    }
    QStringList com(const QString &inicio) const
    {
        QStringList r;
        for (const QString &l : m_linhas)
            if (l.startsWith(inicio))
                r << l;
        return r;
    }
    QString todas() const { return m_linhas.join(QLatin1Char('\n')); }

private:
    void ler()
    {
        m_resto += m_processo->readAllStandardOutput();
        qsizetype fim;
        while ((fim = m_resto.indexOf('\n')) >= 0) {
            m_linhas << QString::fromUtf8(m_resto.left(fim));
            m_resto.remove(0, fim + 1);
        }
    }

    std::unique_ptr<QProcess> m_processo;
    QByteArray m_resto;
    QStringList m_linhas;
    int m_lidas = 0;
};

// O banco da pasta, lido por uma conexão à parte: o integrity_check e os ids das pessoas
struct Conferencia
{
    QString integridade;
    QList<qint64> ids;
};

Conferencia conferir(const QString &pasta)
{
    Conferencia c;
    const QString nome = QStringLiteral("conferencia_duas_copias");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(pasta + QStringLiteral("/db/tarvelo.db"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                c.integridade = q.value(0).toString();
            if (q.exec(QStringLiteral("SELECT id FROM pessoas ORDER BY id")))
                while (q.next())
                    c.ids << q.value(0).toLongLong();
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return c;
}

// Uma pasta com o banco de uma partida anterior fechada normalmente (sem -wal nem -shm ao lado)
bool pastaComBanco(const QString &pasta)
{
    Copia primeira;
    return primeira.iniciar(pasta, 0) && primeira.terminar() == 0
           && !QFileInfo::exists(pasta + QStringLiteral("/db/tarvelo.db-wal"));
}

} // namespace

class TstDuasCopias : public QObject
{
    Q_OBJECT

private slots:
    void duasCopiasAoMesmoTempo();
    void segundaCopiaRecusadaSemMexerNaPrimeira();
    void reiniciadaEsperaAAnterior();
    void travaDeUmaCopiaQueCaiu();
    void travaDeUmaCopiaQueCaiuNumaPastaSemGravar_data();
    void travaDeUmaCopiaQueCaiuNumaPastaSemGravar();
    void gravadoSoNoWalNumaPastaSemGravar_data();
    void gravadoSoNoWalNumaPastaSemGravar();
    void doisProcessosGravandoNoMesmoBanco_data();
    void doisProcessosGravandoNoMesmoBanco();
};

void TstDuasCopias::duasCopiasAoMesmoTempo()
{
    // Várias partidas juntas: em cada uma, uma cópia fica e a outra é recusada antes de tocar no banco
    for (int rodada = 0; rodada < 6; ++rodada) {
        QTemporaryDir dir;
        QVERIFY(pastaComBanco(dir.path()));
        Copia a, b;
        QVERIFY(a.iniciar(dir.path(), 150));
        QVERIFY(b.iniciar(dir.path(), 150));
        const int fimA = a.terminar(), fimB = b.terminar();
        QVERIFY2((fimA == 0 && fimB == 3) || (fimA == 3 && fimB == 0),
                 qPrintable(QStringLiteral("saídas %1 e %2\n%3\n---\n%4").arg(fimA).arg(fimB).arg(a.todas(), b.todas())));
        const Copia &ficou = fimA == 0 ? a : b;
        const Copia &recusada = fimA == 0 ? b : a;
        QCOMPARE(ficou.com(QStringLiteral("falha")), QStringList());
        QCOMPARE(ficou.salvos().size(), 150);
        QCOMPARE(recusada.salvos().size(), 0);
        const QStringList recusa = recusada.com(QStringLiteral("recusado "));
        QCOMPARE(recusa.size(), 1);
        QVERIFY2(recusa.first().contains(QStringLiteral("O tarvelo já está aberto com a pasta de dados"))
                     && recusa.first().contains(QDir::toNativeSeparators(dir.path())),
                 qPrintable(recusa.first()));

        const Conferencia c = conferir(dir.path());
        QCOMPARE(c.integridade, QStringLiteral("ok"));
        QCOMPARE(c.ids, ficou.salvos());
    }
}

void TstDuasCopias::segundaCopiaRecusadaSemMexerNaPrimeira()
{
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia a;
    QVERIFY(a.iniciar(dir.path(), 40, {QStringLiteral("--segurar")}));
    QVERIFY(a.esperar(QStringLiteral("aberto")));
    for (int i = 0; i < 40; ++i)
        QVERIFY(a.esperar(QStringLiteral("salvo")));
    // Uma trava antiga de uma cópia que ainda roda não é de ninguém: a idade não conta, só se o processo vive
    const QString trava = dir.path() + QStringLiteral("/db/tarvelo.db.lock");
    QVERIFY(QFileInfo::exists(trava));
    {
        QFile f(trava);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }

    Copia b;
    QVERIFY(b.iniciar(dir.path(), 40));
    QCOMPARE(b.terminar(), 3);
    QCOMPARE(b.salvos().size(), 0);
    QVERIFY(b.com(QStringLiteral("recusado ")).value(0).contains(QDir::toNativeSeparators(dir.path())));
    // A primeira segue com os arquivos dela (nada apagado por baixo) e grava mais
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/db/tarvelo.db-wal")));
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/db/tarvelo.db-shm")));
    a.mandar("gravar 40");
    QVERIFY(a.esperar(QStringLiteral("pronto")));
    a.mandar("sair");
    QCOMPARE(a.terminar(), 0);
    QCOMPARE(a.com(QStringLiteral("falha")), QStringList());
    QCOMPARE(a.salvos().size(), 80);

    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids, a.salvos());
}

void TstDuasCopias::reiniciadaEsperaAAnterior()
{
    // A restauração reinicia o programa: a cópia nova ("--reiniciando") espera a anterior fechar, não é recusada
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia anterior;
    QVERIFY(anterior.iniciar(dir.path(), 20, {QStringLiteral("--segurar")}));
    QVERIFY(anterior.esperar(QStringLiteral("aberto")));
    Copia nova;
    QVERIFY(nova.iniciar(dir.path(), 20, {QStringLiteral("--reiniciando")}));
    anterior.mandar("gravar 20");
    QVERIFY(anterior.esperar(QStringLiteral("pronto")));
    anterior.mandar("sair");
    QCOMPARE(anterior.terminar(), 0);
    QCOMPARE(nova.terminar(), 0);
    QCOMPARE(nova.com(QStringLiteral("recusado")), QStringList());
    QCOMPARE(anterior.salvos().size() + nova.salvos().size(), 60);

    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids.size(), 60);
}

void TstDuasCopias::travaDeUmaCopiaQueCaiu()
{
    // A cópia que caiu (kill -9) deixa a trava no disco; a próxima partida a toma, e o que foi salvo está lá
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia caiu;
    QVERIFY(caiu.iniciar(dir.path(), 30, {QStringLiteral("--segurar")}));
    QVERIFY(caiu.esperar(QStringLiteral("aberto")));
    for (int i = 0; i < 30; ++i)
        QVERIFY(caiu.esperar(QStringLiteral("salvo")));
    caiu.derrubar();
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/db/tarvelo.db.lock")));

    Copia seguinte;
    QVERIFY(seguinte.iniciar(dir.path(), 10));
    QCOMPARE(seguinte.terminar(), 0);
    QCOMPARE(seguinte.com(QStringLiteral("recusado")), QStringList());
    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids, caiu.salvos() + seguinte.salvos());
}

void TstDuasCopias::travaDeUmaCopiaQueCaiuNumaPastaSemGravar_data()
{
    QTest::addColumn<bool>("numeroReaproveitado");
    QTest::newRow("o processo não existe mais") << false;
    // Depois de reiniciar o computador, o número da cópia que caiu pode ser de outro programa, vivo
    QTest::newRow("o número é de outro programa") << true;
}

void TstDuasCopias::travaDeUmaCopiaQueCaiuNumaPastaSemGravar()
{
    QFETCH(bool, numeroReaproveitado);
    // A cópia que caiu deixa a trava numa pasta em que já não se cria nem apaga arquivo (só de leitura, ou
    // o disco cheio): a trava não pode ser tomada, mas não há outra cópia aberta, e dizer que há levaria o
    // usuário a procurar uma janela que não existe. A partida segue, e a abertura do banco diz o que houve
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia caiu;
    QVERIFY(caiu.iniciar(dir.path(), 5, {QStringLiteral("--segurar")}));
    QVERIFY(caiu.esperar(QStringLiteral("aberto")));
    for (int i = 0; i < 5; ++i)
        QVERIFY(caiu.esperar(QStringLiteral("salvo")));
    caiu.derrubar();
    const QString pastaDoBanco = dir.path() + QStringLiteral("/db");
    const QString trava = pastaDoBanco + QStringLiteral("/tarvelo.db.lock");
    QVERIFY(QFileInfo::exists(trava));
    if (numeroReaproveitado) {
        // O número do processo na primeira linha passa a ser o deste teste (que não é o copia_tarvelo)
        QFile f(trava);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray linhas = f.readAll();
        f.close();
        linhas = QByteArray::number(QCoreApplication::applicationPid()) + linhas.mid(linhas.indexOf('\n'));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(linhas), linhas.size());
        f.close();
    }

    QVERIFY(QFile::setPermissions(pastaDoBanco, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString erro;
    bool reservou = false, abriu = false, gravou = false;
    qint64 idGravado = 0;
    {
        SemPrivilegio semPrivilegio;
        QVERIFY(semPrivilegio.ok());
        DbLocal::usarPastaDeDados(dir.path());
        reservou = DbLocal::reservarPasta(0, &erro);
        // Os arquivos do banco já estavam lá e deixam gravar: o programa abre e grava como sempre
        if (reservou) {
            abriu = DbLocal::inicializar(&erro);
            idGravado = abriu ? DbLocal::novoId(QStringLiteral("pessoas"), &erro) : 0;
            QSqlQuery q;
            gravou = idGravado > 0 && q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, 'Depois da queda')"));
            q.addBindValue(idGravado);
            gravou = gravou && q.exec();
            q = QSqlQuery();
            DbLocal::fechar();
        }
    }
    DbLocal::usarPastaDeDados(QString());
    QFile::setPermissions(pastaDoBanco, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(reservou, qPrintable(erro));
    QVERIFY2(abriu && gravou, qPrintable(erro));
    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids, caiu.salvos() << idGravado);
}

void TstDuasCopias::gravadoSoNoWalNumaPastaSemGravar_data()
{
    QTest::addColumn<bool>("semShm");
    QTest::addColumn<bool>("arquivosSoDeLeitura");
    QTest::newRow("sem o -shm") << true << false;
    QTest::newRow("arquivos só de leitura") << false << true;
    QTest::newRow("sem o -shm, arquivos só de leitura") << true << true;
}

void TstDuasCopias::gravadoSoNoWalNumaPastaSemGravar()
{
    // O que a cópia que caiu gravou ainda está só no -wal, e a pasta já não deixa criar arquivo (o -shm que
    // falta não nasce): o aviso diz que a pasta não deixa gravar e que os dados estão lá, nunca que o banco
    // está danificado (restaurar um backup perderia o que está no -wal)
    QFETCH(bool, semShm);
    QFETCH(bool, arquivosSoDeLeitura);
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia caiu;
    QVERIFY(caiu.iniciar(dir.path(), 5, {QStringLiteral("--segurar")}));
    QVERIFY(caiu.esperar(QStringLiteral("aberto")));
    for (int i = 0; i < 5; ++i)
        QVERIFY(caiu.esperar(QStringLiteral("salvo")));
    caiu.derrubar();
    const QString pastaDoBanco = dir.path() + QStringLiteral("/db");
    const QString banco = pastaDoBanco + QStringLiteral("/tarvelo.db");
    QVERIFY(QFileInfo(banco + QStringLiteral("-wal")).size() > 0);
    if (semShm)
        QVERIFY(QFile::remove(banco + QStringLiteral("-shm")));
    const QFileDevice::Permissions rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (arquivosSoDeLeitura)
        for (const char *sufixo : {"", "-wal", "-shm"})
            QFile::setPermissions(banco + QLatin1String(sufixo), QFileDevice::ReadOwner);
    QVERIFY(QFile::setPermissions(pastaDoBanco, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString erro;
    bool abriu = true;
    {
        SemPrivilegio semPrivilegio;
        QVERIFY(semPrivilegio.ok());
        DbLocal::usarPastaDeDados(dir.path());
        abriu = DbLocal::inicializar(&erro);
        DbLocal::fechar();
    }
    DbLocal::usarPastaDeDados(QString());
    QFile::setPermissions(pastaDoBanco, rw | QFileDevice::ExeOwner);
    for (const char *sufixo : {"", "-wal", "-shm"})
        QFile::setPermissions(banco + QLatin1String(sufixo), rw);
    QVERIFY(!abriu);
    QVERIFY2(erro.startsWith(QStringLiteral("O banco de dados %1 está inteiro, mas não pôde ser aberto para gravar: a pasta %2 "
                                            "não deixa gravar. Os dados dele não foram alterados; ")
                                 .arg(QDir::toNativeSeparators(banco), QDir::toNativeSeparators(pastaDoBanco))),
             qPrintable(erro));
    for (const char *errado : {"danificado", "restaure um backup"})
        QVERIFY2(!erro.contains(QLatin1String(errado)), qPrintable(erro));
    // E estão: com a pasta de volta, o que a cópia gravou está no banco
    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids, caiu.salvos());
}

void TstDuasCopias::doisProcessosGravandoNoMesmoBanco_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::newRow("id reservado e a linha gravada em seguida") << QStringList{QStringLiteral("--sem-trava")};
    QTest::newRow("id reservado dentro da transação da linha")
        << QStringList{QStringLiteral("--sem-trava"), QStringLiteral("--transacao")};
}

void TstDuasCopias::doisProcessosGravandoNoMesmoBanco()
{
    // Sem a trava da pasta (dois processos no mesmo banco): a reserva do id sob a trava de gravação não dá
    // o mesmo id aos dois
    QFETCH(QStringList, opcoes);
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia a, b;
    QVERIFY(a.iniciar(dir.path(), 300, opcoes));
    QVERIFY(b.iniciar(dir.path(), 300, opcoes));
    QCOMPARE(a.terminar(), 0);
    QCOMPARE(b.terminar(), 0);
    QCOMPARE(a.com(QStringLiteral("falha")), QStringList());
    QCOMPARE(b.com(QStringLiteral("falha")), QStringList());
    QCOMPARE(a.salvos().size() + b.salvos().size(), 600);
    QSet<qint64> distintos;
    for (qint64 id : a.salvos() + b.salvos())
        distintos.insert(id);
    QCOMPARE(distintos.size(), 600);

    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids.size(), 600);
}

QTEST_MAIN(TstDuasCopias)
#include "tst_duascopias.moc"
