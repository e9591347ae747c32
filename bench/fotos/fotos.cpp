// Medição da foto do banco sobre a imobiliária grande (a pasta de dados dada é só lida: o banco é copiado
// antes): a carga de uma foto (SyncRede::aplicarFoto, as 56 tabelas sincronizadas trocadas numa transação)
// ao lado do sqlite3 puro rodando o mesmo ATTACH, os mesmos DELETE e INSERT ... SELECT de cada tabela e o
// DETACH, sobre uma cópia igual do banco; e, sem piso, a cópia que a foto mandada começa (VACUUM INTO) e a
// cifra e a decifra do arquivo.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_fotos [pasta de dados] [vezes]
#include "backup/BackupCripto.h"
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "rede/SyncRede.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "apoio/Medida.h"

namespace {

QString literal(QString texto) { return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

QStringList colunasPiso(sqlite3 *db, const QString &esquema, const QString &tabela)
{
    QStringList nomes;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA %1.table_info(%2)").arg(esquema, tabela).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return nomes;
    while (sqlite3_step(st) == SQLITE_ROW)
        nomes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return nomes;
}

QString aspas(QString nome) { return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// O mesmo trabalho de SQL da carga, pelo sqlite3 puro: anexar, calar captura e registro, trocar cada tabela,
// o cadastro só nas colunas da imobiliária, esvaziar o registro de mudanças, voltar a captura, confirmar
bool cargaPiso(const Medida::Sqlite &piso, const QString &foto)
{
    sqlite3 *db = piso.db();
    bool ok = piso.exec(QStringLiteral("ATTACH DATABASE %1 AS foto").arg(literal(foto))) && piso.exec(QStringLiteral("BEGIN"))
              && piso.exec(QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'captura'"))
              && piso.exec(QStringLiteral("UPDATE atividade_sessao SET ativo = 0 WHERE id = 1 AND login <> ''"));
    for (const QString &tabela : SyncLocal::tabelasSincronizadas()) {
        if (!ok)
            break;
        const QStringList daFoto = colunasPiso(db, QStringLiteral("foto"), tabela);
        const QStringList daqui = colunasPiso(db, QStringLiteral("main"), tabela);
        if (daFoto.isEmpty() || daqui.isEmpty())
            continue;
        QStringList comuns;
        for (const QString &c : daqui)
            if (daFoto.contains(c))
                comuns << c;
        if (tabela == QLatin1String("meu_cadastro")) {
            QStringList sets;
            for (const QString &c : SyncLocal::colunasDoMeuCadastro())
                if (comuns.contains(c))
                    sets << QStringLiteral("%1 = (SELECT %1 FROM foto.meu_cadastro ORDER BY id LIMIT 1)").arg(aspas(c));
            if (!sets.isEmpty())
                ok = piso.exec(QStringLiteral("UPDATE main.meu_cadastro SET ") + sets.join(QStringLiteral(", "))
                               + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM foto.meu_cadastro)"));
            continue;
        }
        QStringList nomes;
        for (const QString &c : comuns)
            nomes << aspas(c);
        ok = piso.exec(QStringLiteral("DELETE FROM main.") + tabela)
             && piso.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM foto.%1").arg(tabela, nomes.join(QStringLiteral(", "))));
    }
    ok = ok && piso.exec(QStringLiteral("DELETE FROM sync_mudancas")) && piso.exec(QStringLiteral("DELETE FROM sync_lotes_enviados"))
         && piso.exec(QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'captura'")) && piso.exec(QStringLiteral("COMMIT"));
    if (!ok)
        Medida::saida() << "piso falhou: " << sqlite3_errmsg(db) << Qt::endl;
    piso.exec(QStringLiteral("ROLLBACK"));
    piso.exec(QStringLiteral("DETACH DATABASE foto"));
    return ok;
}

qint64 linhas(const QString &esquema = QStringLiteral("main"))
{
    qint64 total = 0;
    for (const QString &t : SyncLocal::tabelasSincronizadas()) {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(esquema, t)) && q.next())
            total += q.value(0).toLongLong();
    }
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString origem = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/grande/dados");
    const int vezes = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 3;
    const QString bancoDeOrigem = origem + QStringLiteral("/db/tarvelo.db");
    if (!QFileInfo::exists(bancoDeOrigem)) {
        Medida::saida() << "não achei " << bancoDeOrigem << Qt::endl;
        return 1;
    }
    QTemporaryDir pasta;
    QDir().mkpath(pasta.filePath(QStringLiteral("db")));
    // A origem só é lida: o arquivo copiado, sem abrir o banco de lá (o -wal dela está vazio)
    if (QFileInfo(bancoDeOrigem + QStringLiteral("-wal")).size() > 0
        || !QFile::copy(bancoDeOrigem, pasta.filePath(QStringLiteral("db/tarvelo.db")))) {
        Medida::saida() << "não consegui copiar " << bancoDeOrigem << " (ou o -wal dele não está vazio)" << Qt::endl;
        return 1;
    }
    DbLocal::usarPastaDeDados(pasta.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta.path() + QStringLiteral("/config"));
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    QSqlQuery(QStringLiteral("DELETE FROM sync_mudancas"));
    QSqlQuery(QStringLiteral("DELETE FROM sync_lotes_enviados"));

    // A foto e o banco do piso: cópias do banco aberto, como o envio da foto as faz
    const QString foto = pasta.filePath(QStringLiteral("foto.db"));
    const QString bancoPiso = pasta.filePath(QStringLiteral("piso.db"));
    QElapsedTimer t;
    t.start();
    QSqlQuery q;
    if (!q.exec(QStringLiteral("VACUUM INTO %1").arg(literal(foto)))) {
        Medida::saida() << "VACUUM INTO falhou: " << q.lastError().text() << Qt::endl;
        return 1;
    }
    Medida::figura(QStringLiteral("foto: cópia do banco (VACUUM INTO, %1 MB)").arg(QFileInfo(foto).size() / 1048576), t.nsecsElapsed() / 1000);
    q.exec(QStringLiteral("VACUUM INTO %1").arg(literal(bancoPiso)));

    const qint64 total = linhas();
    Medida::Sqlite piso(bancoPiso, false);
    // As mesmas condições da conexão do programa (DbLocal::inicializar): WAL, sincronia, cache, temporários
    // em memória e a exclusão que zera o que sai
    for (const char *pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA cache_size = -20000",
                               "PRAGMA foreign_keys = OFF", "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON"})
        piso.exec(QLatin1String(pragma));

    bool okPrograma = true;
    bool okPiso = true;
    const qint64 programa = Medida::melhorUs(
        [&] {
            QString e;
            if (!SyncRede::aplicarFoto(foto, 0, &e)) {
                okPrograma = false;
                Medida::saida() << "carga falhou: " << e << Qt::endl;
            }
        },
        vezes);
    const qint64 pisoUs = Medida::melhorUs([&] { okPiso = cargaPiso(piso, foto) && okPiso; }, vezes);
    Medida::comparar(QStringLiteral("foto: carga (%1 linhas em 56 tabelas)").arg(total), programa, pisoUs, 2.0);
    if (!okPrograma || !okPiso || linhas() != total)
        Medida::saida() << "ATENÇÃO: a carga não deu o mesmo banco" << Qt::endl;

    // A cifra e a decifra do arquivo (zlib 9 e as peças seladas), sem piso
    QByteArray chave(32, '\0');
    for (int i = 0; i < 32; ++i)
        chave[i] = char(i * 7 + 3);
    const QString cifrado = pasta.filePath(QStringLiteral("foto.cif"));
    t.restart();
    if (BackupCripto::cifrarArquivo(foto, cifrado, chave, &erro)) {
        Medida::figura(QStringLiteral("foto: cifrar (%1 MB cifrados)").arg(QFileInfo(cifrado).size() / 1048576), t.nsecsElapsed() / 1000);
        t.restart();
        const bool abriu = BackupCripto::decifrarArquivo(cifrado, pasta.filePath(QStringLiteral("volta.db")), chave, &erro);
        Medida::figura(QStringLiteral("foto: decifrar"), t.nsecsElapsed() / 1000, abriu ? QString() : erro);
    } else {
        Medida::saida() << "foto: cifrar e decifrar: sem medida (" << erro << ")" << Qt::endl;
    }
    return 0;
}
