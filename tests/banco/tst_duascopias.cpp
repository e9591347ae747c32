// Duas cópias do programa na mesma pasta de dados (um duplo clique, o atalho e a partida automática juntos),
// cada uma no seu processo (o copia_tarvelo, que parte como o programa): uma fica sozinha na pasta e a outra é
// recusada com a pasta no texto; nada que uma cópia disse ter gravado se perde, o banco passa no
// integrity_check e dois processos que gravam no mesmo banco nunca recebem o mesmo id. Seja o que for que o
// arquivo da trava tenha (o de uma cópia derrubada, nada, lixo, o de outro computador, gigabytes), de várias
// cópias que partem juntas só uma abre.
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
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Um processo do copia_tarvelo e as linhas que ele respondeu
class Copia
{
public:
    bool iniciar(const QString &pasta, int gravacoes, const QStringList &opcoes = {},
                 const QString &programa = QStringLiteral(TARVELO_COPIA))
    {
        m_processo = std::make_unique<QProcess>();
        m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo->start(programa, QStringList{pasta, QString::number(gravacoes)} + opcoes);
        return m_processo->waitForStarted(30000);
    }

    qint64 pid() const { return m_processo->processId(); }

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
        if (m_processo->state() != QProcess::NotRunning && !m_processo->waitForFinished(300000))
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

// Os arquivos da trava que ficam para trás: as linhas de quem a tinha, como o programa (e o QLockFile das
// versões anteriores) as escreve
const QString kOutroComputador = QStringLiteral("pc-da-recepcao");

QByteArray linhasDaTrava(qint64 pid, const QString &computador, const QByteArray &idComputador)
{
    return QByteArray::number(pid) + "\ncopia_tarvelo\n" + computador.toUtf8() + '\n' + idComputador + "\n"
           + "3f0c1b5e-0000-4000-8000-000000000000\n";
}

// O número de um processo que já acabou
qint64 processoQueAcabou()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished(30000);
    return p.processId() > 0 ? p.processId() : 999999;
}

bool gravarArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

int modo(const QString &caminho)
{
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// O texto que a cópia recusada responde numa linha só (as quebras viram espaços)
QString recusa(QString texto) { return QStringLiteral("recusado ") + texto.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

QString jaAberto(const QString &pasta)
{
    return QStringLiteral("O tarvelo já está aberto com a pasta de dados\n%1\n\nUse a janela que já está aberta (ou "
                          "feche-a antes de abrir de novo): duas cópias do programa gravando na mesma pasta "
                          "poderiam perder o que uma delas gravou.")
        .arg(QDir::toNativeSeparators(pasta));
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
    void variasCopiasJuntasComUmaTravaDeixada_data();
    void variasCopiasJuntasComUmaTravaDeixada();
    void travaQueNaoEArquivo_data();
    void travaQueNaoEArquivo();
    void travaDeUmaCopiaEmOutroComputador();
    void programaTrocadoEnquantoRoda();
    void reiniciadaPelaCopiaQueFecha();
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

void TstDuasCopias::variasCopiasJuntasComUmaTravaDeixada_data()
{
    QTest::addColumn<QString>("trava");
    QTest::addColumn<int>("copias");
    QTest::addColumn<int>("rodadas");
    QTest::newRow("de uma cópia derrubada (kill -9)") << QStringLiteral("derrubada") << 4 << 3;
    QTest::newRow("vazia") << QStringLiteral("vazia") << 4 << 1;
    QTest::newRow("com lixo") << QStringLiteral("lixo") << 4 << 1;
    QTest::newRow("só de leitura, de um processo que acabou") << QStringLiteral("soLeitura") << 4 << 2;
    QTest::newRow("de outro computador, que caiu") << QStringLiteral("outroComputador") << 4 << 1;
    QTest::newRow("enorme (2 GB)") << QStringLiteral("enorme") << 2 << 1;
}

void TstDuasCopias::variasCopiasJuntasComUmaTravaDeixada()
{
    // Depois de uma queda (ou de um disco que estragou o arquivo), várias cópias partem juntas: só uma abre, as
    // outras ouvem que o tarvelo já está aberto aqui, e o que se gravou antes e depois está no banco
    QFETCH(QString, trava);
    QFETCH(int, copias);
    QFETCH(int, rodadas);
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        QTemporaryDir dir;
        QVERIFY(pastaComBanco(dir.path()));
        const QString arquivo = dir.path() + QStringLiteral("/db/tarvelo.db.lock");
        QList<qint64> antes;
        QStringList opcoes{QStringLiteral("--segurar")};
        if (trava == QLatin1String("derrubada")) {
            Copia caiu;
            QVERIFY(caiu.iniciar(dir.path(), 5, {QStringLiteral("--segurar")}));
            for (int i = 0; i < 5; ++i)
                QVERIFY(caiu.esperar(QStringLiteral("salvo")));
            caiu.derrubar();
            antes = caiu.salvos();
        } else if (trava == QLatin1String("vazia")) {
            QVERIFY(gravarArquivo(arquivo, QByteArray()));
        } else if (trava == QLatin1String("lixo")) {
            QVERIFY(gravarArquivo(arquivo, QByteArray("\x7f\x00\xff?? 12x\n\n\xfe\xfd\nfim", 16)));
        } else if (trava == QLatin1String("soLeitura")) {
            // Como um usuário comum: o root abriria para gravar o arquivo só de leitura
            QVERIFY(gravarArquivo(arquivo, linhasDaTrava(processoQueAcabou(), QSysInfo::machineHostName(),
                                                        QSysInfo::machineUniqueId())));
            QVERIFY(QFile::setPermissions(arquivo, QFileDevice::ReadOwner));
            opcoes << QStringLiteral("--sem-privilegio");
        } else if (trava == QLatin1String("outroComputador")) {
            // O número 1 é de um processo vivo aqui: o de outro computador não diz nada deste
            QVERIFY(gravarArquivo(arquivo, linhasDaTrava(1, kOutroComputador, "0123456789abcdef0123456789abcdef")));
        } else {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(2) * 1024 * 1024 * 1024));
        }

        std::vector<std::unique_ptr<Copia>> juntas;
        for (int i = 0; i < copias; ++i) {
            juntas.push_back(std::make_unique<Copia>());
            QVERIFY(juntas.back()->iniciar(dir.path(), 0, opcoes));
        }
        Copia *aberta = nullptr;
        QStringList recusas;
        for (const auto &c : juntas) {
            if (c->esperar(QStringLiteral("aberto"))) {
                QVERIFY2(!aberta, qPrintable(QStringLiteral("duas cópias abertas juntas na rodada %1").arg(rodada)));
                aberta = c.get();
            } else {
                QCOMPARE(c->terminar(), 3);
                recusas << c->com(QStringLiteral("recusado")).value(0);
            }
        }
        QVERIFY2(aberta, qPrintable(recusas.join(QLatin1Char('\n'))));
        QCOMPARE(recusas, QStringList(copias - 1, recusa(jaAberto(dir.path()))));

        aberta->mandar("gravar 5");
        QVERIFY(aberta->esperar(QStringLiteral("pronto")));
        const qint64 pid = aberta->pid();
        aberta->mandar("sair");
        QCOMPARE(aberta->terminar(), 0);
        QCOMPARE(aberta->com(QStringLiteral("falha")), QStringList());
        const Conferencia c = conferir(dir.path());
        QCOMPARE(c.integridade, QStringLiteral("ok"));
        QCOMPARE(c.ids, antes + aberta->salvos());
        // O arquivo fica (nunca apagado), só do dono, com as linhas de quem o teve por último
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.size() < 4096, qPrintable(QString::number(f.size())));
        QVERIFY(f.readAll().startsWith(QByteArray::number(pid) + '\n'));
        QCOMPARE(modo(arquivo), 0600);
    }
}

void TstDuasCopias::travaQueNaoEArquivo_data()
{
    QTest::addColumn<QString>("lugar");
    QTest::addColumn<QString>("texto");
    const QString atalho = QStringLiteral("O tarvelo não abriu: %1 deveria ser o arquivo de trava da pasta de dados, mas é um "
                                          "atalho (link) para outro lugar. Apague o atalho %1 (só ele, não o que ele aponta) e "
                                          "abra o tarvelo de novo; o arquivo de trava o tarvelo cria sozinho.");
    QTest::newRow("uma pasta") << QStringLiteral("pasta")
                               << QStringLiteral("O tarvelo não abriu: %1 deveria ser o arquivo de trava da pasta de dados, "
                                                 "mas é uma pasta. Apague essa pasta (ou tire-a da pasta de dados) e abra o "
                                                 "tarvelo de novo; o arquivo de trava o tarvelo cria sozinho.");
    QTest::newRow("um atalho quebrado") << QStringLiteral("atalhoQuebrado") << atalho;
    QTest::newRow("um atalho para um arquivo") << QStringLiteral("atalho") << atalho;
}

void TstDuasCopias::travaQueNaoEArquivo()
{
    // No lugar do arquivo da trava, uma pasta ou um atalho: nenhuma cópia abre (o programa não apaga o que está
    // lá, nem grava pelo atalho), e todas dizem o que apagar para sair disso
    QFETCH(QString, lugar);
    QFETCH(QString, texto);
    QTemporaryDir dir;
    QTemporaryDir fora;
    QVERIFY(pastaComBanco(dir.path()));
    const QString arquivo = dir.path() + QStringLiteral("/db/tarvelo.db.lock");
    // A trava da partida anterior fica (nunca é apagada); as versões anteriores a apagavam ao fechar
    QFile::remove(arquivo);
    QVERIFY(!QFileInfo::exists(arquivo));
    const QString alvo = fora.filePath(QStringLiteral("alvo"));
    if (lugar == QLatin1String("pasta"))
        QVERIFY(QDir().mkdir(arquivo));
    else if (lugar == QLatin1String("atalho"))
        QVERIFY(gravarArquivo(alvo, "não mexa") && QFile::link(alvo, arquivo));
    else
        QVERIFY(QFile::link(alvo, arquivo));

    Copia a, b;
    QVERIFY(a.iniciar(dir.path(), 5));
    QVERIFY(b.iniciar(dir.path(), 5));
    QCOMPARE(a.terminar(), 3);
    QCOMPARE(b.terminar(), 3);
    const QString esperado = recusa(texto.arg(QDir::toNativeSeparators(arquivo)));
    QCOMPARE(a.com(QStringLiteral("recusado")), QStringList{esperado});
    QCOMPARE(b.com(QStringLiteral("recusado")), QStringList{esperado});
    // O banco nem foi aberto, e o que estava no lugar da trava continua lá
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/db/tarvelo.db-wal")));
    QCOMPARE(QFileInfo(arquivo).isDir(), lugar == QLatin1String("pasta"));
    QCOMPARE(QFileInfo(arquivo).isSymLink(), lugar != QLatin1String("pasta"));
    if (lugar == QLatin1String("atalho")) {
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("não mexa"));
    } else {
        QVERIFY(!QFileInfo::exists(alvo));
    }
}

void TstDuasCopias::travaDeUmaCopiaEmOutroComputador()
{
    // A pasta está numa pasta compartilhada, e o tarvelo de outro computador a tem (este teste faz o papel
    // dele): a cópia daqui é recusada com o nome do outro computador e o que fazer se ele não estiver mais
    // com o programa aberto. Quando o outro solta a pasta, a cópia daqui abre
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    const QString arquivo = dir.path() + QStringLiteral("/db/tarvelo.db.lock");
    QVERIFY(gravarArquivo(arquivo, linhasDaTrava(4242, kOutroComputador, "0123456789abcdef0123456789abcdef")));
    const int outro = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(outro >= 0);
    QCOMPARE(::flock(outro, LOCK_EX | LOCK_NB), 0);

    Copia aqui;
    QVERIFY(aqui.iniciar(dir.path(), 5));
    const int fim = aqui.terminar();
    ::close(outro);
    QCOMPARE(fim, 3);
    QCOMPARE(aqui.com(QStringLiteral("recusado")),
             QStringList{recusa(QStringLiteral("O tarvelo já está aberto no computador \"pc-da-recepcao\" com a pasta de dados\n"
                                               "%1\n\nFeche o tarvelo lá antes de abrir aqui: duas cópias do programa "
                                               "gravando na mesma pasta poderiam perder o que uma delas gravou.\n\nSe o "
                                               "tarvelo não está mais aberto lá (o computador desligou ou travou com o "
                                               "programa aberto), a pasta se libera sozinha quando a rede percebe que ele "
                                               "saiu: espere alguns minutos e abra de novo. Se continuar assim, reinicie o "
                                               "computador em que a pasta está guardada.")
                                    .arg(QDir::toNativeSeparators(dir.path())))});
    QCOMPARE(aqui.salvos().size(), 0);

    Copia depois;
    QVERIFY(depois.iniciar(dir.path(), 5));
    QCOMPARE(depois.terminar(), 0);
    QCOMPARE(depois.salvos().size(), 5);
}

void TstDuasCopias::programaTrocadoEnquantoRoda()
{
    // Uma atualização troca o arquivo do programa enquanto uma cópia roda (o arquivo antigo sai, o novo toma o
    // nome): a cópia que roda continua dona da pasta, e a que parte pelo arquivo novo é recusada
    QTemporaryDir dir, programas;
    QVERIFY(pastaComBanco(dir.path()));
    const QString programa = programas.filePath(QStringLiteral("copia_tarvelo"));
    QVERIFY(QFile::copy(QStringLiteral(TARVELO_COPIA), programa));
    Copia antiga;
    QVERIFY(antiga.iniciar(dir.path(), 5, {QStringLiteral("--segurar")}, programa));
    QVERIFY(antiga.esperar(QStringLiteral("aberto")));
    const QString novo = programa + QStringLiteral(".novo");
    QVERIFY(QFile::copy(QStringLiteral(TARVELO_COPIA), novo));
    QCOMPARE(::rename(QFile::encodeName(novo).constData(), QFile::encodeName(programa).constData()), 0);

    Copia nova;
    QVERIFY(nova.iniciar(dir.path(), 5, {}, programa));
    QCOMPARE(nova.terminar(), 3);
    QCOMPARE(nova.com(QStringLiteral("recusado")), QStringList{recusa(jaAberto(dir.path()))});
    antiga.mandar("gravar 5");
    QVERIFY(antiga.esperar(QStringLiteral("pronto")));
    antiga.mandar("sair");
    QCOMPARE(antiga.terminar(), 0);
    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids, antiga.salvos());
    QCOMPARE(c.ids.size(), 10);
}

void TstDuasCopias::reiniciadaPelaCopiaQueFecha()
{
    // Como na restauração: a cópia aberta começa a nova (que herda dela os arquivos abertos que não se fecham
    // ao começar outro programa) e fecha; a nova espera por ela e abre
    QTemporaryDir dir;
    QVERIFY(pastaComBanco(dir.path()));
    Copia anterior;
    QVERIFY(anterior.iniciar(dir.path(), 5, {QStringLiteral("--segurar")}));
    QVERIFY(anterior.esperar(QStringLiteral("aberto")));
    const QString saida = dir.filePath(QStringLiteral("nova.txt"));
    anterior.mandar("reiniciar " + QFile::encodeName(saida));
    QVERIFY(anterior.esperar(QStringLiteral("reiniciou")));
    QCOMPARE(anterior.terminar(), 0);
    // A nova não é filha do teste: o que ela responde vai para o arquivo, e ela acaba sozinha
    const auto linhas = [&saida] {
        QFile f(saida);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    };
    QTRY_COMPARE_WITH_TIMEOUT(linhas().filter(QStringLiteral("salvo ")).size(), 5, 60000);
    QCOMPARE(linhas().value(0), QStringLiteral("aberto"));
    const Conferencia c = conferir(dir.path());
    QCOMPARE(c.integridade, QStringLiteral("ok"));
    QCOMPARE(c.ids.size(), 10);
}

QTEST_MAIN(TstDuasCopias)
#include "tst_duascopias.moc"
