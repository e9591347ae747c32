// Disco cheio, banco ocupado, pasta ou arquivo que não deixam gravar: o usuário lê o que aconteceu numa frase
// em português, a mesma em todo caminho que grava, nunca "database or disk is full Unable to commit
// transaction"; e a abertura de um banco inteiro num disco cheio ou numa pasta só de leitura diz isso e que
// os dados estão intactos, nunca que o banco está danificado (o que levaria a restaurar um backup mais velho).
#include "BancoTeste.h"
#include "SemPrivilegio.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "documentos/DocumentosEmitidos.h"
#include "lancamentos/Lancamentos.h"
#include "lancamentos/Recebimento.h"
#include "pessoas/Pessoas.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>

#include <sqlite3.h>

namespace {

const QString kCheio = ErroDoBanco::frase(ErroDoBanco::Tipo::DiscoCheio);
const QString kOcupado = ErroDoBanco::frase(ErroDoBanco::Tipo::Ocupado);

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// O banco chega ao limite de páginas da conexão padrão e o que sobrava nas páginas é ocupado: daí em diante
// uma gravação que precisa de uma página nova recebe SQLITE_FULL de verdade, como num disco cheio
bool encherOBanco()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("CREATE TABLE enchimento (x BLOB)")) || !q.exec(QStringLiteral("PRAGMA page_count"))
        || !q.next())
        return false;
    const qint64 paginas = q.value(0).toLongLong();
    if (!q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(paginas)))
        return false;
    for (int tamanho : {3000, 1000, 300, 100, 30, 1}) {
        while (q.exec(QStringLiteral("INSERT INTO enchimento VALUES (zeroblob(%1))").arg(tamanho)))
            ;
        if (ErroDoBanco::tipo(q.lastError()) != ErroDoBanco::Tipo::DiscoCheio)
            return false;
    }
    return true;
}

// Outra conexão segura a trava de gravação; a padrão não espera por ela (o busy_timeout volta no fim)
class BancoOcupado
{
public:
    BancoOcupado()
    {
        QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra_copia"));
        outra.setDatabaseName(DbLocal::arquivoAberto());
        QSqlQuery q(outra);
        m_ok = outra.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"))
               && q.exec(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES ('outra_copia', '1')"))
               && QSqlQuery().exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    ~BancoOcupado()
    {
        {
            QSqlDatabase outra = QSqlDatabase::database(QStringLiteral("outra_copia"), false);
            QSqlQuery(outra).exec(QStringLiteral("ROLLBACK"));
            outra.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_copia"));
        QSqlQuery().exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// Cada conexão nova do SQLite (a do programa também) começa sem poder crescer: o banco no tamanho em que está
int semCrescer(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// Cada conexão nova recusa gravar a versão do banco (PRAGMA user_version = N): uma falha que não é do disco
int negaCarimbo(void *, int acao, const char *a1, const char *a2, const char *, const char *)
{
    return acao == SQLITE_PRAGMA && a1 && a2 && sqlite3_stricmp(a1, "user_version") == 0 ? SQLITE_DENY : SQLITE_OK;
}

int semCarimbo(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_set_authorizer(db, negaCarimbo, nullptr);
    return SQLITE_OK;
}

using Gravacao = std::function<bool(QString *erro)>;

} // namespace

Q_DECLARE_METATYPE(Gravacao)

class TstErroDoBanco : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { sqlite3_reset_auto_extension(); }

    void formasDoErro_data();
    void formasDoErro();
    void gravacoesDizemOQueHouve_data();
    void gravacoesDizemOQueHouve();
    void aberturaDeBancoInteiro_data();
    void aberturaDeBancoInteiro();
    void bancoNovoNumDiscoCheio();
    void bancoNovoSemCarimbo();
};

void TstErroDoBanco::formasDoErro_data()
{
    QTest::addColumn<QSqlError>("erro");
    QTest::addColumn<QString>("texto");
    const auto sql = [](const char *banco, const char *codigo, QSqlError::ErrorType tipo = QSqlError::StatementError) {
        return QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(banco), tipo, QString::fromUtf8(codigo));
    };
    // A confirmação da transação do driver do Qt guarda só o texto, sem o código
    QTest::newRow("confirmação num disco cheio")
        << QSqlError(QStringLiteral("Unable to commit transaction"), QStringLiteral("database or disk is full"),
                     QSqlError::TransactionError)
        << kCheio;
    QTest::newRow("comando num disco cheio") << sql("database or disk is full", "13") << kCheio;
    QTest::newRow("banco travado por outro") << sql("database is locked", "5") << kOcupado;
    QTest::newRow("leitura velha ao gravar") << sql("database is locked", "517") << kOcupado;
    QTest::newRow("tabela travada") << sql("database table is locked: pessoas", "6") << kOcupado;
    QTest::newRow("banco só de leitura")
        << sql("attempt to write a readonly database", "8") << ErroDoBanco::frase(ErroDoBanco::Tipo::SoLeitura);
    QTest::newRow("erro de disco") << sql("disk I/O error", "778") << ErroDoBanco::frase(ErroDoBanco::Tipo::ErroDoDisco);
    // O que diz o motivo fica como o banco disse
    QTest::newRow("restrição") << sql("UNIQUE constraint failed: pessoas.id", "2067")
                               << QStringLiteral("UNIQUE constraint failed: pessoas.id Unable to fetch row");
}

void TstErroDoBanco::formasDoErro()
{
    QFETCH(QSqlError, erro);
    QFETCH(QString, texto);
    QCOMPARE(ErroDoBanco::texto(erro), texto);
}

void TstErroDoBanco::gravacoesDizemOQueHouve_data()
{
    QTest::addColumn<bool>("cheio");
    QTest::addColumn<Gravacao>("gravar");
    QTest::addColumn<QString>("frase");
    const QString grande(20000, QLatin1Char('x'));
    const Gravacao pessoa = [grande](QString *erro) {
        Pessoas::Ficha ficha;
        ficha.dados.nome = QStringLiteral("Ana Souza");
        ficha.dados.observacoes = grande;
        Pessoas::Gravacao g;
        return Pessoas::gravar(0, ficha, &g, erro);
    };
    const Gravacao documento = [](QString *erro) {
        return DocumentosEmitidos::gravar(QStringLiteral("pessoa"), 1, QStringLiteral("recibo.pdf"),
                                          QByteArray(30000, 'p'), erro)
               > 0;
    };
    const Gravacao mes = [](QString *erro) {
        QList<Lancamentos::Proposta> propostas;
        for (int i = 1; i <= 400; ++i) {
            Lancamentos::Proposta p;
            p.competencia = QStringLiteral("2025-05");
            p.tipo = QStringLiteral("aluguel");
            p.id_contrato = i;
            p.id_imovel = i;
            p.descricao = QStringLiteral("Aluguel de maio do contrato %1").arg(i);
            p.valor = 1000;
            p.vencimento = QDate(2025, 5, 10);
            propostas << p;
        }
        return Lancamentos::gravar(propostas, erro) > 0;
    };
    // O recebimento parcial: o pago e o restante (a linha nova) numa transação
    const Gravacao recebimento = [](QString *erro) {
        const Recebimento::Gravacao g = Recebimento::receber(90, QDate(2025, 5, 9), 60000, QStringLiteral("pix"), QDate(2025, 5, 9));
        *erro = g.mensagem;
        return g.resultado == Recebimento::Resultado::Gravado;
    };
    for (const auto &[nome, g] : {std::pair{"pessoa", pessoa}, {"documento", documento}, {"geração do mês", mes},
                                  {"recebimento", recebimento}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, disco cheio").arg(QLatin1String(nome)))) << true << g << kCheio;
        QTest::newRow(qPrintable(QStringLiteral("%1, banco ocupado").arg(QLatin1String(nome)))) << false << g << kOcupado;
    }
}

void TstErroDoBanco::gravacoesDizemOQueHouve()
{
    QFETCH(bool, cheio);
    QFETCH(Gravacao, gravar);
    QFETCH(QString, frase);
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    // O aluguel em aberto que o recebimento recebe (com uma descrição longa: o restante dele não cabe no que
    // sobrou de uma página)
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO lancamentos (id, competencia, id_pessoa, id_contrato, tipo, descricao, "
                                            "valor, vencimento, situacao) VALUES (90, '2025-05', 1, 1, 'aluguel', ?, "
                                            "1000, '2025-05-10', 'aberto')"),
                             {QStringLiteral("Aluguel ") + QString(6000, QLatin1Char('.'))}));
    QString erro;
    if (cheio) {
        QVERIFY(encherOBanco());
        QVERIFY(!gravar(&erro));
    } else {
        BancoOcupado ocupado;
        QVERIFY(ocupado.ok());
        QVERIFY(!gravar(&erro));
    }
    QVERIFY2(erro.contains(frase), qPrintable(erro));
    for (const char *ingles : {"database", "disk", "Unable", "locked"})
        QVERIFY2(!erro.contains(QLatin1String(ingles)), qPrintable(erro));
    // Nada ficou pela metade
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM pessoas")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE id <> 90")), 0);
    QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM lancamentos WHERE situacao <> 'aberto'")), 0);
}

void TstErroDoBanco::aberturaDeBancoInteiro_data()
{
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("oQue");
    QTest::newRow("disco cheio") << QStringLiteral("cheio") << QStringLiteral("o disco está cheio");
    QTest::newRow("pasta só de leitura") << QStringLiteral("pasta") << QStringLiteral("a pasta %1 não deixa gravar");
    QTest::newRow("arquivo só de leitura") << QStringLiteral("arquivo") << QStringLiteral("o arquivo está só para leitura");
}

void TstErroDoBanco::aberturaDeBancoInteiro()
{
    QFETCH(QString, situacao);
    QFETCH(QString, oQue);
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')")));
    const QString banco = b.caminhoDb();
    const QString pasta = QFileInfo(banco).absolutePath();
    if (situacao == QLatin1String("cheio")) {
        // Uma tabela que a abertura cria de novo: ela precisa de uma página que o disco não tem
        QVERIFY(BancoTeste::exec(QStringLiteral("DROP TABLE crm_atividades")));
        QVERIFY(BancoTeste::exec(QStringLiteral("VACUUM")));
    }
    b.fechar();
    QVERIFY(!QFileInfo::exists(banco + QStringLiteral("-wal")));
    const QByteArray antes = conteudo(banco);

    QString erro;
    {
        SemPrivilegio semPrivilegio;
        QVERIFY(semPrivilegio.ok());
        if (situacao == QLatin1String("cheio"))
            QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(semCrescer)), SQLITE_OK);
        else if (situacao == QLatin1String("pasta"))
            QVERIFY(QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(QFile::setPermissions(banco, QFileDevice::ReadOwner));
        QVERIFY(!b.reabrir(&erro));
        b.fechar();
        sqlite3_reset_auto_extension();
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(banco, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    if (oQue.contains(QLatin1String("%1")))
        oQue = oQue.arg(QDir::toNativeSeparators(pasta));
    QVERIFY2(erro.startsWith(QStringLiteral("O banco de dados %1 está inteiro, mas não pôde ser aberto para gravar: %2. "
                                            "Os dados dele não foram alterados; ")
                                 .arg(QDir::toNativeSeparators(banco), oQue)),
             qPrintable(erro));
    for (const char *errado : {"danificado", "restaure um backup", "database", "disk"})
        QVERIFY2(!erro.contains(QLatin1String(errado)), qPrintable(erro));
    // E está mesmo: o arquivo como estava, e com o problema resolvido ele abre com o que tinha
    QVERIFY(conteudo(banco) == antes);
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM pessoas WHERE id = 1")).toString(), QStringLiteral("Ana"));
}

void TstErroDoBanco::bancoNovoNumDiscoCheio()
{
    // A primeira partida num disco cheio: não havia banco, e o aviso não fala de um banco inteiro com dados
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    const QString banco = b.caminhoDb();
    b.fechar();
    for (const char *sufixo : {"", "-wal", "-shm"})
        QFile::remove(banco + QLatin1String(sufixo));
    QVERIFY(!QFileInfo::exists(banco));

    QString erro;
    QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(semCrescer)), SQLITE_OK);
    QVERIFY(!b.reabrir(&erro));
    b.fechar();
    sqlite3_reset_auto_extension();
    QVERIFY2(erro.startsWith(QStringLiteral("O banco de dados %1 não pôde ser criado: o disco está cheio. Nada foi perdido; "
                                            "libere espaço no disco e abra o tarvelo de novo.")
                                 .arg(QDir::toNativeSeparators(banco))),
             qPrintable(erro));
    for (const char *errado : {"inteiro", "danificado", "database", "disk"})
        QVERIFY2(!erro.contains(QLatin1String(errado)), qPrintable(erro));
    // Com espaço, a partida seguinte cria o banco
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    QCOMPARE(BancoTeste::valor(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TstErroDoBanco::bancoNovoSemCarimbo()
{
    // O banco novo que não recebe a versão por um motivo que não é do disco: o aviso diz o motivo, nunca fica
    // vazio depois de "Não foi possível abrir o banco de dados:"
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    const QString banco = b.caminhoDb();
    b.fechar();
    for (const char *sufixo : {"", "-wal", "-shm"})
        QFile::remove(banco + QLatin1String(sufixo));

    QString erro;
    QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(semCarimbo)), SQLITE_OK);
    QVERIFY(!b.reabrir(&erro));
    b.fechar();
    sqlite3_reset_auto_extension();
    QVERIFY2(erro.contains(QLatin1String("not authorized")), qPrintable(erro));
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
}

QTEST_MAIN(TstErroDoBanco)
#include "tst_errodobanco.moc"
