#include "banco/DbLocal.h"

#include "banco/ErroDoBanco.h"
#include "banco/Esquema.h"
#include "banco/LeituraDireta.h"
#include "banco/Linha.h"
#include "banco/Migracoes.h"
#include "banco/SyncLocal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <optional>

#include <sqlite3.h>

namespace {

QString &pastaFixada()
{
    static QString pasta;
    return pasta;
}

const char *const kSufixos[] = {"", "-wal", "-shm"};

QString horaParaNome() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")); }

// Tenta até 40 vezes, esperando 250 ms depois de cada falha (no máximo 10 s por arquivo).
template<typename F>
bool tentarComEspera(F &&operacao)
{
    for (int tentativa = 0; tentativa < 40; ++tentativa) {
        if (operacao())
            return true;
        QThread::msleep(250);
    }
    return false;
}

// Vazio: arquivo ausente, ou as três contagens rodaram e deram 0. Banco que não abre ou
// cuja contagem falha conta como tendo dados, para ir à cópia de segurança, nunca ao lixo.
bool bancoVazio(const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    const QString nomeConexao = QStringLiteral("verificacao_banco_vazio");
    // Ler um banco WAL sem "-shm" cria o "-shm"; o que esta leitura criou ela mesma apaga.
    const QString shm = caminho + QStringLiteral("-shm");
    const bool tinhaShm = QFileInfo::exists(shm);
    bool vazio = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            vazio = true;
            for (const char *tabela : {"meu_cadastro", "pessoas", "imoveis"}) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))) || !q.next()
                    || q.value(0).toLongLong() > 0) {
                    vazio = false;
                    break;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    if (!tinhaShm)
        QFile::remove(shm);
    return vazio;
}

// O arquivo deixado para restaurar precisa ser um banco SQLite legível e de versão que este
// programa abre; senão o banco atual nem é mexido.
bool arquivoRestauravel(const QString &caminho, QString *motivo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("não foi possível ler o arquivo da restauração.");
        return false;
    }
    const QByteArray cabecalho = f.read(16);
    f.close();
    if (cabecalho != QByteArray("SQLite format 3\0", 16)) {
        *motivo = QStringLiteral("o arquivo da restauração não é um banco de dados do tarvelo.");
        return false;
    }
    const QString nomeConexao = QStringLiteral("verificacao_restauracao");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *motivo = QStringLiteral("o arquivo da restauração não abre como banco de dados.");
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
                || q.value(0).toString() != QLatin1String("ok")) {
                *motivo = QStringLiteral("o arquivo da restauração está danificado.");
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                *motivo = QStringLiteral("o arquivo da restauração não abre como banco de dados.");
            } else if (q.value(0).toInt() > DbLocal::versaoAtual) {
                *motivo = QStringLiteral("o backup é de uma versão mais nova do tarvelo (banco v%1, sistema v%2). "
                                         "Atualize o tarvelo e abra-o de novo.")
                              .arg(q.value(0).toInt())
                              .arg(DbLocal::versaoAtual);
            } else {
                ok = true;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return ok;
}

bool executar(QSqlQuery &q, const QString &sql) { return q.exec(sql); }

// Conferência barata do arquivo antes de abrir: cabeçalho de SQLite e tamanho que o cabeçalho
// promete. Um banco cortado (cópia interrompida, disco cheio) abre sem erro e só falharia
// depois, no meio do trabalho; aqui ele é recusado sem ser tocado.
bool arquivoInteiro(const QString &caminho, QString *motivo)
{
    QFile f(caminho);
    if (!f.exists() || f.size() == 0)
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("não foi possível ler o arquivo");
        return false;
    }
    const QByteArray cab = f.read(100);
    const qint64 tamanho = f.size();
    f.close();
    if (cab.size() < 100 || !cab.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *motivo = QStringLiteral("o arquivo não é um banco SQLite");
        return false;
    }
    const auto byte = [&cab](int i) { return quint32(quint8(cab[i])); };
    quint32 pagina = (byte(16) << 8) | byte(17);
    if (pagina == 1)
        pagina = 65536;
    const quint32 paginas = (byte(28) << 24) | (byte(29) << 16) | (byte(30) << 8) | byte(31);
    // Com o diário WAL cheio, o arquivo principal pode estar atrás do cabeçalho até o próximo checkpoint.
    const QFileInfo wal(caminho + QStringLiteral("-wal"));
    if (paginas > 0 && qint64(pagina) * paginas > tamanho && !(wal.exists() && wal.size() > 0)) {
        // Os bytes agrupados como o usuário lê os números (204.800)
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        *motivo = QStringLiteral("o arquivo está incompleto (%1 de %2 bytes)").arg(br.toString(tamanho), br.toString(qint64(pagina) * paginas));
        return false;
    }
    return true;
}

// Antes de abrir para gravar: o arquivo que já existe é lido numa conexão só de leitura (sem
// WAL, sem esquema), para um banco recusado ficar exatamente como estava. Lê a versão e, para
// um banco antigo, faz ali mesmo a cópia de segurança (antes de qualquer mudança). Os -wal e
// -shm que só esta leitura criou são apagados.
// O PRAGMA user_version não lê o esquema (centenas de gatilhos a interpretar): o banco da versão
// atual tem o esquema lido uma vez só, pela conexão que grava (em inicializar); o de outra versão
// tem o esquema conferido aqui mesmo, antes da cópia.
enum class Previa { Ok, NaoEBanco, Recusado };
Previa lerSemMexer(const QString &caminho, int *versao, QString *erro)
{
    const QString nomeConexao = QStringLiteral("previa_do_banco");
    QStringList criados;
    for (const char *sufixo : {"-wal", "-shm"})
        if (!QFileInfo::exists(caminho + QLatin1String(sufixo)))
            criados << caminho + QLatin1String(sufixo);
    Previa resultado = Previa::Ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        int v = 0;
        if (!db.open()) {
            resultado = Previa::NaoEBanco;
            if (erro)
                *erro = ErroDoBanco::texto(db.lastError());
        } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()
                   || ((v = q.value(0).toInt()) != DbLocal::versaoAtual
                       && (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()))) {
            resultado = Previa::NaoEBanco;
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
        } else {
            q.finish();
            *versao = v;
            if (v > DbLocal::versaoAtual) {
                if (erro)
                    *erro = QStringLiteral("Este banco de dados é de uma versão mais nova do tarvelo (banco v%1, sistema v%2).\n\n"
                                           "Atualize o tarvelo para abrir este banco.")
                                .arg(v)
                                .arg(DbLocal::versaoAtual);
                resultado = Previa::Recusado;
            } else if (v < DbLocal::versaoAtual && !copiaAntesDaAtualizacao(db, caminho, v == 0 ? 1 : v, erro)) {
                resultado = Previa::Recusado;
            }
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    for (const QString &f : criados)
        QFile::remove(f);
    return resultado;
}

// Um diário de reversão deixado por uma gravação interrompida (queda de energia no meio de uma
// atualização, num banco ainda sem WAL) só se desfaz numa conexão que grava: a leitura só de leitura
// nem consegue ler o arquivo. Desfazê-lo é o que o próprio SQLite faz ao abrir, e o banco volta à sua
// última gravação completa; nada além disso muda. Verdadeiro quando havia diário e ele se foi.
bool desfazerGravacaoInterrompida(const QString &caminho)
{
    const QString diario = caminho + QStringLiteral("-journal");
    const QFileInfo info(diario);
    if (!info.exists() || info.size() == 0)
        return false;
    const QString nomeConexao = QStringLiteral("diario_interrompido");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(caminho);
        if (db.open()) {
            // A primeira leitura acha o diário e desfaz a gravação pela metade
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA user_version"));
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return !QFileInfo::exists(diario);
}

QString danificado(const QString &caminho, const QString &detalhe)
{
    return QStringLiteral("O arquivo %1 não é um banco de dados do tarvelo ou está danificado (%2). Ele não foi "
                          "alterado; restaure um backup ou fale com o suporte.")
        .arg(QDir::toNativeSeparators(caminho), detalhe);
}

} // namespace

namespace {
// Consultas preparadas de novoId, que roda a cada inclusão: preparar de novo a cada chamada
// custava mais que a própria consulta. Descartadas quando a conexão padrão fecha.
struct ConsultasDeId
{
    QHash<QString, QSqlQuery> maior;
    std::optional<QSqlQuery> lembrado, sequencia, gravar;
};
ConsultasDeId &consultasDeId()
{
    static ConsultasDeId c;
    return c;
}
QSqlQuery &preparada(std::optional<QSqlQuery> &q, const char *sql)
{
    if (!q) {
        q.emplace();
        q->setForwardOnly(true);
        q->prepare(QLatin1String(sql));
    }
    return *q;
}
} // namespace

void DbLocal::usarPastaDeDados(const QString &pasta) { pastaFixada() = pasta; }

QString DbLocal::pastaDeDados()
{
    if (!pastaFixada().isEmpty()) {
        QDir().mkpath(pastaFixada());
        return QDir(pastaFixada()).absolutePath();
    }
    return resolverPastaDeDados(QCoreApplication::applicationDirPath(), qEnvironmentVariable("APPIMAGE"),
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString DbLocal::resolverPastaDeDados(const QString &pastaPrograma, const QString &appImage, const QString &generica)
{
    auto porUsuario = [&generica]() {
        const QString pasta = generica + QStringLiteral("/Tarvelo");
        QDir().mkpath(pasta);
        return QDir(pasta).absolutePath();
    };
    if (!appImage.isEmpty() && !generica.isEmpty())
        return porUsuario();
    if (pastaPrograma.contains(QLatin1String(".app/Contents/MacOS"))) {
        QDir d(pastaPrograma);
        if (d.cdUp() && d.cdUp() && d.cdUp() && d.exists(QStringLiteral("db")))
            return d.absolutePath();
        if (!generica.isEmpty())
            return porUsuario();
    }
    return pastaPrograma;
}

QString DbLocal::caminhoDb()
{
    const QString pasta = pastaDeDados() + QStringLiteral("/db");
    QDir().mkpath(pasta);
    return pasta + QStringLiteral("/tarvelo.db");
}

QString DbLocal::programaParaReiniciar()
{
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile())
        return appImage;
    return QCoreApplication::applicationFilePath();
}

bool DbLocal::conferirRestauracao(const QString &caminho, QString *motivo)
{
    QString texto;
    const bool ok = arquivoRestauravel(caminho, &texto);
    if (motivo)
        *motivo = texto;
    return ok;
}

bool DbLocal::aplicarRestauracaoPendente(QString *mensagem)
{
    const QString banco = caminhoDb();
    const QString preparado = banco + QStringLiteral(".restaurar");
    if (!QFileInfo::exists(preparado))
        return false;

    auto dizer = [mensagem](const QString &texto) {
        if (mensagem)
            *mensagem = texto;
    };

    const QFileInfo infoBanco(banco);
    const QString pastaBackup = infoBanco.absolutePath() + QStringLiteral("/../db-backup");

    QString motivo;
    if (!arquivoRestauravel(preparado, &motivo)) {
        // Guarda o arquivo recusado na pasta de cópias, para não avisar a cada partida
        // e sem perder nada.
        QDir().mkpath(pastaBackup);
        const QString recusado = QDir::cleanPath(pastaBackup + QStringLiteral("/restauracao-recusada-")
                                                 + horaParaNome() + QStringLiteral(".db"));
        QFile::rename(preparado, recusado);
        dizer(QStringLiteral("A restauração do backup não foi feita: %1 O banco atual foi mantido.").arg(motivo));
        return false;
    }

    const bool vazio = bancoVazio(banco);
    const QString pastaSeguranca = pastaBackup + QStringLiteral("/antes-da-restauracao-") + horaParaNome();
    if (!vazio)
        QDir().mkpath(pastaSeguranca);

    QStringList movidos; // sufixos já guardados, para desfazer
    for (const char *sufixoC : kSufixos) {
        const QString sufixo = QLatin1String(sufixoC);
        const QString origem = banco + sufixo;
        if (!QFileInfo::exists(origem))
            continue;
        if (vazio) {
            if (!tentarComEspera([&] { return QFile::remove(origem); })) {
                dizer(QStringLiteral("Não foi possível substituir o banco vazio. Feche o sistema e tente de novo."));
                return false;
            }
        } else {
            const QString destino = pastaSeguranca + QLatin1Char('/') + infoBanco.fileName() + sufixo;
            if (!tentarComEspera([&] { return QFile::rename(origem, destino); })) {
                for (const QString &s : movidos)
                    QFile::rename(pastaSeguranca + QLatin1Char('/') + infoBanco.fileName() + s, banco + s);
                dizer(QStringLiteral("Não foi possível guardar o banco atual antes de restaurar (%1). Nada foi alterado.")
                          .arg(QFileInfo(origem).fileName()));
                return false;
            }
            movidos << sufixo;
        }
    }

    if (QFile::rename(preparado, banco)) {
        if (vazio)
            dizer(QStringLiteral("Backup restaurado com sucesso."));
        else
            dizer(QStringLiteral("Backup restaurado com sucesso.\n\nO banco que estava em uso foi guardado em:\n")
                  + QDir::cleanPath(pastaSeguranca));
        return true;
    }
    for (const char *sufixoC : kSufixos) {
        const QString sufixo = QLatin1String(sufixoC);
        QFile::rename(pastaSeguranca + QLatin1Char('/') + infoBanco.fileName() + sufixo, banco + sufixo);
    }
    dizer(QStringLiteral("Não foi possível colocar o banco restaurado no lugar. O banco anterior foi mantido."));
    return false;
}

bool DbLocal::inicializar(QString *erro)
{
    consultasDeId() = ConsultasDeId();
    SyncLocal::esquecerConsultas();
    Linha::esquecerColunas();
    const QString caminho = caminhoDb();
    const bool existia = QFileInfo::exists(caminho);

    QString motivo;
    if (!arquivoInteiro(caminho, &motivo)) {
        if (erro)
            *erro = danificado(caminho, motivo);
        return false;
    }

    // Um arquivo que já existe é conferido antes, sem ser tocado: um banco recusado (mais novo,
    // ilegível, sem a cópia de segurança) fica como estava, sem -wal nem -shm ao lado.
    int v = 0;
    if (existia) {
        QString detalhe;
        Previa previa = lerSemMexer(caminho, &v, &detalhe);
        if (previa == Previa::NaoEBanco && desfazerGravacaoInterrompida(caminho)) {
            detalhe.clear();
            previa = lerSemMexer(caminho, &v, &detalhe);
        }
        switch (previa) {
        case Previa::NaoEBanco:
            if (erro)
                *erro = danificado(caminho, detalhe);
            return false;
        case Previa::Recusado:
            if (erro)
                *erro = detalhe;
            return false;
        case Previa::Ok:
            break;
        }
    }

    // Os -wal e -shm que esta conexão criar, para um banco recusado ficar sem eles
    QStringList criados;
    for (const char *sufixo : {"-wal", "-shm"})
        if (!QFileInfo::exists(caminho + QLatin1String(sufixo)))
            criados << caminho + QLatin1String(sufixo);

    QSqlDatabase db = QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))
                          ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(caminho);
    if (!db.open()) {
        if (erro)
            *erro = QStringLiteral("O arquivo %1 não pôde ser aberto (%2). Confira se a pasta existe e se este "
                                   "usuário pode gravar nela.")
                        .arg(QDir::toNativeSeparators(caminho), db.lastError().text());
        return false;
    }

    // O esquema do banco que já existia é lido aqui, uma vez, antes de qualquer mudança (a leitura
    // prévia só olhou a versão). O que não se lê é recusado como lá: a conexão fecha sem gravar
    // nada (nem o checkpoint de quem fecha por último) e sem deixar -wal ou -shm que ela criou.
    if (existia) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
            const QString detalhe = ErroDoBanco::texto(q.lastError());
            q = QSqlQuery();
            if (sqlite3 *h = LeituraDireta::conexao(db))
                sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int *>(nullptr));
            db.close();
            for (const QString &f : criados)
                QFile::remove(f);
            if (erro)
                *erro = danificado(caminho, detalhe);
            return false;
        }
    }

    // Ajustes só desta conexão; o WAL, que muda o arquivo, vem depois do esquema e dos passos
    {
        QSqlQuery q(db);
        for (const char *pragma : {"PRAGMA cache_size = -20000", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = OFF",
                                   "PRAGMA busy_timeout = 5000", "PRAGMA temp_store = MEMORY", "PRAGMA secure_delete = ON"})
            executar(q, QLatin1String(pragma));
    }

    if (!criarEsquema(db, erro))
        return false;

    auto gravarVersao = [&db](int versao) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versao));
    };

    if (!existia) {
        if (!gravarVersao(versaoAtual))
            return false;
    } else {
        if (v == 0) {
            gravarVersao(1);
            v = 1;
        }
        // A cópia de segurança já foi feita na leitura prévia, antes de qualquer mudança
        if (v < versaoAtual && !aplicarMigracoes(db, v, erro))
            return false;
    }

    {
        QSqlQuery q(db);
        executar(q, QStringLiteral("PRAGMA journal_mode = WAL"));
    }

    // A troca de arquivos da rede e a auditoria se preparam depois, pela partida (que as conhece)
    return SyncLocal::preparar(db, erro);
}

bool DbLocal::copiarBanco(const QString &origem, const QString &destino, QString *erro, const std::function<bool()> &continuar)
{
    auto falhar = [erro, &destino](const QString &texto) {
        QFile::remove(destino);
        if (erro)
            *erro = texto;
        return false;
    };
    sqlite3 *db = nullptr;
    // Só leitura: a cópia nunca grava no banco em uso (nem o checkpoint de quem fecha por último)
    if (sqlite3_open_v2(QFile::encodeName(origem).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const QString texto = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        sqlite3_close(db);
        return falhar(texto);
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int *>(nullptr));
    if (continuar)
        sqlite3_progress_handler(
            db, 1000, [](void *f) { return (*static_cast<const std::function<bool()> *>(f))() ? 0 : 1; },
            const_cast<std::function<bool()> *>(&continuar));
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray alvo = destino.toUtf8();
        sqlite3_bind_text(st, 1, alvo.constData(), int(alvo.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    const QString texto = rc == SQLITE_INTERRUPT ? QStringLiteral("a cópia foi interrompida.")
                                                 : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        return falhar(texto);
    return true;
}

bool DbLocal::aberto()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
}

QString DbLocal::arquivoAberto()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return db.isOpen() && !db.databaseName().isEmpty() ? db.databaseName() : caminhoDb();
}

int DbLocal::versaoBanco()
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.isOpen())
        return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void DbLocal::fechar()
{
    consultasDeId() = ConsultasDeId();
    SyncLocal::esquecerConsultas();
    Linha::esquecerColunas();
    const QString nome = QLatin1String(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

QString DbLocal::ordemAlfabetica(const QString &expressao)
{
    static const char *const primeira[][2] = {
        {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"Á", "a"}, {"À", "a"}, {"Â", "a"}, {"Ã", "a"},
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"É", "e"}, {"È", "e"}, {"Ê", "e"}, {"í", "i"}, {"Í", "i"},
        {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"õ", "o"}, {"Ó", "o"}, {"Ò", "o"}, {"Ô", "o"}, {"Õ", "o"},
        {"ú", "u"}, {"ü", "u"}, {"Ú", "u"}, {"Ü", "u"}, {"ç", "c"}, {"Ç", "c"}};
    static const char *const resto[][2] = {{"á", "a"}, {"â", "a"}, {"ã", "a"}, {"é", "e"}, {"ê", "e"}, {"í", "i"},
                                           {"ó", "o"}, {"ô", "o"}, {"õ", "o"}, {"ú", "u"}, {"ç", "c"}};

    const QString e = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(expressao);
    QString chave1 = QStringLiteral("CASE SUBSTR(%1, 1, 1)").arg(e);
    for (const auto &par : primeira)
        chave1 += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QString::fromUtf8(par[0]), QString::fromUtf8(par[1]));
    chave1 += QStringLiteral(" ELSE LOWER(SUBSTR(%1, 1, 1)) END").arg(e);

    QString chave2 = QStringLiteral("LOWER(SUBSTR(%1, 2))").arg(e);
    for (const auto &par : resto)
        chave2 = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(chave2, QString::fromUtf8(par[0]), QString::fromUtf8(par[1]));

    return QStringLiteral("%1, %2, %3").arg(chave1, chave2, expressao);
}

qint64 DbLocal::novoId(const QString &tabela, QString *erro)
{
    // Sem ler o maior id, o lembrado e gravar o próximo não há como garantir um id que ninguém
    // recebeu: qualquer falha devolve 0, e quem chama trata <= 0 como falha.
    auto falhar = [erro](const QSqlQuery &q) -> qint64 {
        if (erro)
            *erro = q.lastError().text();
        return 0;
    };
    const qint64 n = SyncLocal::computador();
    const qint64 inicio = n > 0 ? n * 10000000LL : 1;
    const qint64 fim = n > 0 ? n * 10000000LL + 10000000LL : 10000000LL;
    ConsultasDeId &c = consultasDeId();

    qint64 candidato = inicio;
    auto it = c.maior.find(tabela);
    if (it == c.maior.end()) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT MAX(id) FROM %1 WHERE id >= ? AND id < ?").arg(tabela));
        it = c.maior.insert(tabela, q);
    }
    QSqlQuery &maior = *it;
    maior.bindValue(0, inicio);
    maior.bindValue(1, fim);
    if (!maior.exec() || !maior.next())
        return falhar(maior);
    if (!maior.value(0).isNull())
        candidato = qMax(maior.value(0).toLongLong() + 1, inicio);
    maior.finish();

    QSqlQuery &lembrado = preparada(c.lembrado, "SELECT proximo FROM sync_ids WHERE tabela = ?");
    lembrado.bindValue(0, tabela);
    if (!lembrado.exec())
        return falhar(lembrado);
    if (lembrado.next()) {
        const qint64 p = lembrado.value(0).toLongLong();
        if (p >= inicio && p < fim && p > candidato)
            candidato = p;
    }
    lembrado.finish();

    if (n == 0) {
        QSqlQuery &seq = preparada(c.sequencia, "SELECT seq FROM sqlite_sequence WHERE name = ?");
        seq.bindValue(0, tabela);
        if (seq.exec() && seq.next() && seq.value(0).toLongLong() + 1 > candidato)
            candidato = seq.value(0).toLongLong() + 1;
        seq.finish();
    }

    QSqlQuery &gravar = preparada(c.gravar, "INSERT INTO sync_ids (tabela, proximo) VALUES (?, ?) "
                                            "ON CONFLICT(tabela) DO UPDATE SET proximo = excluded.proximo");
    gravar.bindValue(0, tabela);
    gravar.bindValue(1, candidato + 1);
    if (!gravar.exec())
        return falhar(gravar);
    return candidato;
}
