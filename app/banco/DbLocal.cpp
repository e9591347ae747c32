#include "banco/DbLocal.h"

#include "banco/ChaveLocal.h"
#include "banco/ConexaoPropria.h"
#include "banco/ErroDoBanco.h"
#include "banco/Esquema.h"
#include "banco/LeituraDireta.h"
#include "banco/Linha.h"
#include "banco/Migracoes.h"
#include "banco/PastaSegura.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "banco/TravaDaPasta.h"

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
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <memory>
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

// Uma conexão só de leitura que não cria nada ao lado do arquivo. Sem "-wal" com conteúdo e sem diário de
// reversão, o arquivo tem tudo e é lido como imutável: nem "-shm" nem "-wal" nascem (e não há o que apagar
// depois; apagar os de outro processo que abriu o banco no meio perde o que ele gravou). Com um deles, a
// leitura comum, que o SQLite coordena com quem mais estiver no banco; o que ela criar fica.
void prepararLeitura(QSqlDatabase &db, const QString &caminho)
{
    bool imutavel = true;
    for (const char *sufixo : {"-wal", "-journal"}) {
        const QFileInfo vizinho(caminho + QLatin1String(sufixo));
        if (vizinho.exists() && vizinho.size() > 0)
            imutavel = false;
    }
    if (imutavel) {
        db.setDatabaseName(QUrl::fromLocalFile(caminho).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
}

// Vazio: arquivo ausente, ou as três contagens rodaram e deram 0. Banco que não abre ou
// cuja contagem falha conta como tendo dados, para ir à cópia de segurança, nunca ao lixo.
bool bancoVazio(const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    const QString nomeConexao = QStringLiteral("verificacao_banco_vazio");
    bool vazio = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        prepararLeitura(db, caminho);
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
// um banco antigo, faz ali mesmo a cópia de segurança (antes de qualquer mudança). A leitura não
// cria -wal nem -shm ao lado (prepararLeitura) e não apaga nenhum.
// O PRAGMA user_version não lê o esquema (centenas de gatilhos a interpretar): o banco da versão
// atual tem o esquema lido uma vez só, pela conexão que grava (em inicializar); o de outra versão
// tem o esquema conferido aqui mesmo, antes da cópia.
enum class Previa { Ok, NaoEBanco, Recusado };
Previa lerSemMexer(const QString &caminho, int *versao, QString *erro)
{
    const QString nomeConexao = QStringLiteral("previa_do_banco");
    Previa resultado = Previa::Ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        prepararLeitura(db, caminho);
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

// A pasta aceita um arquivo novo: a prova é criar um (e apagá-lo), que vale também para um disco montado só
// para leitura e para listas de acesso que as permissões não mostram
bool pastaGravavel(const QString &pasta)
{
    QTemporaryFile prova(pasta + QStringLiteral("/.prova-XXXXXX"));
    return prova.open();
}

// O arquivo abre para gravar (sem gravar nada nele)
bool arquivoGravavel(const QString &caminho)
{
    QFile f(caminho);
    const bool ok = f.open(QIODevice::ReadWrite);
    f.close();
    return ok;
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
    std::optional<QSqlQuery> lembrado, sequencia, gravar, comecar, confirmar;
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

bool DbLocal::reservarPasta(int esperaMs, QString *erro)
{
    const QString pastaDoBanco = QFileInfo(caminhoDb()).absolutePath();
    // Um atalho no lugar da pasta do banco levaria a trava para fora da pasta de dados: a abertura do banco o
    // recusa e diz o que é
    if (PastaSegura::passaPorAtalho(pastaDoBanco))
        return true;
    return TravaDaPasta::tomar(pastaDoBanco + QStringLiteral("/tarvelo.db.lock"), pastaDeDados(), esperaMs, erro);
}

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
        // A pasta própria do usuário nasce só dele (a do programa, numa instalação portátil, fica como está)
        if (!QFileInfo::exists(pasta) && QDir().mkpath(pasta))
            PastaSegura::proteger(pasta);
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
    // A falha (um atalho no lugar da pasta) não é dita aqui: a abertura do banco recusa e diz
    PastaSegura::criar(pasta);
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

    // O arquivo preparado posto no lugar faria do próprio banco um atalho para fora da pasta de dados: o
    // atalho sai (o arquivo para onde ele aponta fica onde está) e o banco atual segue
    if (PastaSegura::ehAtalho(preparado)) {
        QFile::remove(preparado);
        dizer(QStringLiteral("A restauração do backup não foi feita: o arquivo da restauração era um atalho (link) para "
                             "outro lugar, não o banco preparado pelo tarvelo, e foi tirado. O banco atual foi mantido."));
        return false;
    }

    QString motivo;
    if (!arquivoRestauravel(preparado, &motivo)) {
        // Guarda o arquivo recusado na pasta de cópias, para não avisar a cada partida
        // e sem perder nada (com a pasta de cópias que não se usa, ele fica onde está).
        if (PastaSegura::criar(pastaBackup)) {
            const QString recusado = QDir::cleanPath(pastaBackup + QStringLiteral("/restauracao-recusada-")
                                                     + horaParaNome() + QStringLiteral(".db"));
            QFile::rename(preparado, recusado);
        }
        dizer(QStringLiteral("A restauração do backup não foi feita: %1 O banco atual foi mantido.").arg(motivo));
        return false;
    }

    const bool vazio = bancoVazio(banco);
    const QString pastaSeguranca = pastaBackup + QStringLiteral("/antes-da-restauracao-") + horaParaNome();
    QString erroDaPasta;
    if (!vazio && !PastaSegura::criar(pastaSeguranca, &erroDaPasta)) {
        dizer(QStringLiteral("A restauração do backup não foi feita: %1 O banco atual foi mantido.").arg(erroDaPasta));
        return false;
    }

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
        PastaSegura::proteger(banco);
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
    auto dizer = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };

    // Um atalho no lugar da pasta do banco, do banco ou dos arquivos dele levaria cada gravação para fora
    // da pasta de dados
    for (const char *sufixo : kSufixos)
        if (PastaSegura::passaPorAtalho(caminho + QLatin1String(sufixo)))
            return dizer(QStringLiteral("O banco de dados não foi aberto: ")
                         + PastaSegura::recusaDeAtalho(caminho + QLatin1String(sufixo)));

    if (existia) {
        QFile leitura(caminho);
        if (!leitura.open(QIODevice::ReadOnly))
            return dizer(QStringLiteral("O arquivo %1 não pode ser lido por este usuário (%2). Os dados dele não foram "
                                        "alterados; confira as permissões do arquivo e abra o tarvelo de novo.")
                             .arg(QDir::toNativeSeparators(caminho), leitura.errorString()));
    }

    QString motivo;
    if (!arquivoInteiro(caminho, &motivo))
        return dizer(danificado(caminho, motivo));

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
        case Previa::NaoEBanco: {
            // O cabeçalho e o tamanho já se conferiram: o que não abre por causa do disco ou da pasta (o -shm
            // que falta ao lado de um -wal com o que foi gravado, e que a pasta não deixa criar) é dito assim;
            // "danificado" levaria a restaurar um backup e perder o que está no -wal
            const QString explicado = semGravar(detalhe);
            return dizer(explicado.isEmpty() ? danificado(caminho, detalhe) : explicado);
        }
        case Previa::Recusado:
            return dizer(detalhe);
        case Previa::Ok:
            break;
        }
    }

    // Daqui em diante o arquivo (quando existia) já foi lido inteiro: o que falhar é a gravação (disco
    // cheio, pasta ou arquivo que não deixam gravar), dito como tal, nunca como um banco danificado
    auto naoGravou = [&](const QString &detalhe) {
        const QString explicado = semGravar(detalhe);
        return dizer(explicado.isEmpty() ? detalhe : explicado);
    };

    // O -wal que esta conexão criar: num banco recusado, ela fecha como a última (o SQLite então apaga o
    // -wal e o -shm, e só se ninguém mais estiver no banco)
    const bool semWal = !QFileInfo::exists(caminho + QStringLiteral("-wal"));

    QSqlDatabase db = QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))
                          ? QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(caminho);
    if (!db.open()) {
        QString motivoDoDriver = ErroDoBanco::texto(db.lastError());
        if (motivoDoDriver.endsWith(QLatin1Char('.')))
            motivoDoDriver.chop(1);
        return dizer(QStringLiteral("O arquivo %1 não pôde ser aberto (%2). Confira se a pasta existe e se este "
                                    "usuário pode gravar nela.")
                         .arg(QDir::toNativeSeparators(caminho), motivoDoDriver));
    }
    // O SQLite cria o arquivo como a umask deixa (644 em geral); os -wal e -shm nascem com o modo dele
    PastaSegura::proteger(caminho);

    // O esquema do banco que já existia é lido aqui, uma vez, antes de qualquer mudança (a leitura
    // prévia só olhou a versão). O que não se lê é recusado como lá: a conexão fecha sem gravar
    // nada e sem deixar -wal ou -shm que ela criou.
    if (existia) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
            const QString detalhe = ErroDoBanco::texto(q.lastError());
            q = QSqlQuery();
            // Com um -wal que já estava lá, nem o checkpoint de quem fecha por último (ele levaria ao
            // arquivo o que o -wal guardava); sem ele, o -wal é o desta conexão, sem nada gravado
            if (!semWal)
                if (sqlite3 *h = LeituraDireta::conexao(db))
                    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int *>(nullptr));
            db.close();
            const QString explicado = semGravar(detalhe);
            return dizer(explicado.isEmpty() ? danificado(caminho, detalhe) : explicado);
        }
    }

    // Ajustes só desta conexão; o WAL, que muda o arquivo, vem depois do esquema e dos passos
    ConexaoPropria::ajustar(db);

    QString detalhe;
    if (!criarEsquema(db, &detalhe))
        return naoGravou(detalhe);

    auto gravarVersao = [&db](int versao, QString *falha) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versao)))
            return true;
        if (falha)
            *falha = ErroDoBanco::texto(q.lastError());
        return false;
    };

    if (!existia) {
        QString falha;
        // A falha do carimbo de um banco novo: a do disco (cheio, só de leitura) dita como tal, a outra como veio
        if (!gravarVersao(versaoAtual, &falha))
            return naoGravou(falha);
    } else {
        if (v == 0) {
            gravarVersao(1, nullptr);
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
    for (const char *sufixo : kSufixos)
        PastaSegura::proteger(caminho + QLatin1String(sufixo));

    // A troca de arquivos da rede e a auditoria se preparam depois, pela partida (que as conhece)
    if (!SyncLocal::preparar(db, &detalhe))
        return naoGravou(detalhe);
    // O que versões anteriores criaram aberto a todas as contas do computador (pastas 755, arquivos 644) abaixo
    // de db e db-backup não é percorrido aqui: são centenas de milhares de fotos numa imobiliária de anos, e a
    // partida (Partida::protegerPastaAntiga) faz isso uma vez, depois da janela e fora da linha dela
    ChaveLocal::protegerConfiguracoes();
    return true;
}

QString DbLocal::semGravar(const QString &detalhe)
{
    const QString caminho = arquivoAberto();
    const QString pasta = QFileInfo(caminho).absolutePath();
    // O arquivo vazio é o que a própria abertura de um banco novo criou (num disco cheio ele fica assim): não
    // havia dados para dizer que estão inteiros
    const QFileInfo wal(caminho + QStringLiteral("-wal"));
    const bool existe = QFileInfo(caminho).size() > 0 || (wal.exists() && wal.size() > 0);
    const ErroDoBanco::Tipo tipo = ErroDoBanco::tipoDoTexto(detalhe);
    QString oQue, fazer;
    const QStorageInfo disco(pasta);
    const bool semEspaco = disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < 1024 * 1024;
    if (tipo == ErroDoBanco::Tipo::DiscoCheio || (semEspaco && tipo != ErroDoBanco::Tipo::Outro)) {
        oQue = QStringLiteral("o disco está cheio");
        fazer = QStringLiteral("libere espaço no disco e abra o tarvelo de novo.");
    } else if (tipo == ErroDoBanco::Tipo::Outro) {
        return QString();
    } else if (!pastaGravavel(pasta)) {
        oQue = QStringLiteral("a pasta %1 não deixa gravar").arg(QDir::toNativeSeparators(pasta));
        fazer = QStringLiteral("confira as permissões da pasta (e se o disco dela não é só de leitura) e abra o tarvelo "
                               "de novo.");
    } else if (existe && !arquivoGravavel(caminho)) {
        oQue = QStringLiteral("o arquivo está só para leitura");
        fazer = QStringLiteral("tire do arquivo a marca de só leitura (ou dê a este usuário a permissão de gravar nele) "
                               "e abra o tarvelo de novo.");
    } else if (tipo == ErroDoBanco::Tipo::Ocupado) {
        oQue = QStringLiteral("outro programa está usando o banco de dados");
        fazer = QStringLiteral("feche o outro programa e abra o tarvelo de novo.");
    } else if (tipo == ErroDoBanco::Tipo::SoLeitura) {
        oQue = QStringLiteral("o banco de dados está só para leitura");
        fazer = QStringLiteral("confira as permissões do arquivo e da pasta e abra o tarvelo de novo.");
    } else {
        oQue = QStringLiteral("o disco não deixou ler ou gravar");
        fazer = QStringLiteral("confira o disco e abra o tarvelo de novo.");
    }
    if (!existe)
        return QStringLiteral("O banco de dados %1 não pôde ser criado: %2. Nada foi perdido; %3")
            .arg(QDir::toNativeSeparators(caminho), oQue, fazer);
    return QStringLiteral("O banco de dados %1 está inteiro, mas não pôde ser aberto para gravar: %2. Os dados dele não "
                          "foram alterados; %3")
        .arg(QDir::toNativeSeparators(caminho), oQue, fazer);
}

bool DbLocal::copiarBanco(const QString &origem, const QString &destino, QString *erro, const std::function<bool()> &continuar)
{
    auto falhar = [erro, &destino](const QString &texto) {
        QFile::remove(destino);
        if (erro)
            *erro = texto;
        return false;
    };
    // O destino nasce aqui, só do dono; um atalho no lugar dele levaria a cópia (com os dados de todos) para
    // onde ele aponta
    if (PastaSegura::ehAtalho(destino))
        return falhar(PastaSegura::recusaDeAtalho(destino));
    if (!QFileInfo::exists(destino)) {
        QString motivo;
        if (!PastaSegura::criarVazio(destino, &motivo))
            return falhar(motivo);
    }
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
    QString texto = rc == SQLITE_INTERRUPT ? QStringLiteral("a cópia foi interrompida.") : QString::fromUtf8(sqlite3_errmsg(db));
    // Disco cheio, pasta só de leitura...: a frase de sempre, não o texto do SQLite
    const QString frase = ErroDoBanco::frase(ErroDoBanco::tipoDoTexto(texto));
    if (rc != SQLITE_INTERRUPT && !frase.isEmpty())
        texto = frase;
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

namespace {

// O primeiro de `quantos` ids seguidos da faixa do computador `n` que ninguém recebeu, já reservados em sync_ids (o
// próximo a dar fica depois deles), pelas consultas dadas (preparadas na conexão de quem reserva, dentro da
// transação dela); 0 quando uma falha, que fica em *falhou
qint64 reservarNaFaixa(const QString &tabela, qint64 n, qint64 quantos, QSqlQuery &maior, QSqlQuery &lembrado, QSqlQuery &sequencia,
                       QSqlQuery &gravar, const QSqlQuery **falhou)
{
    const qint64 inicio = n > 0 ? n * 10000000LL : 1;
    const qint64 fim = n > 0 ? n * 10000000LL + 10000000LL : 10000000LL;

    qint64 candidato = inicio;
    maior.bindValue(0, inicio);
    maior.bindValue(1, fim);
    if (!maior.exec() || !maior.next()) {
        *falhou = &maior;
        return 0;
    }
    if (!maior.value(0).isNull())
        candidato = qMax(maior.value(0).toLongLong() + 1, inicio);
    maior.finish();

    lembrado.bindValue(0, tabela);
    if (!lembrado.exec()) {
        *falhou = &lembrado;
        return 0;
    }
    if (lembrado.next()) {
        const qint64 p = lembrado.value(0).toLongLong();
        if (p >= inicio && p < fim && p > candidato)
            candidato = p;
    }
    lembrado.finish();

    if (n == 0) {
        sequencia.bindValue(0, tabela);
        if (sequencia.exec() && sequencia.next() && sequencia.value(0).toLongLong() + 1 > candidato)
            candidato = sequencia.value(0).toLongLong() + 1;
        sequencia.finish();
    }

    gravar.bindValue(0, tabela);
    gravar.bindValue(1, candidato + quantos);
    if (!gravar.exec()) {
        *falhou = &gravar;
        return 0;
    }
    return candidato;
}

const char *const kSqlLembrado = "SELECT proximo FROM sync_ids WHERE tabela = ?";
const char *const kSqlSequencia = "SELECT seq FROM sqlite_sequence WHERE name = ?";
const char *const kSqlGravar = "INSERT INTO sync_ids (tabela, proximo) VALUES (?, ?) ON CONFLICT(tabela) DO UPDATE SET proximo = excluded.proximo";

QString sqlDoMaior(const QString &tabela) { return QStringLiteral("SELECT MAX(id) FROM %1 WHERE id >= ? AND id < ?").arg(tabela); }

} // namespace

qint64 DbLocal::novoId(const QString &tabela, QString *erro)
{
    // Sem ler o maior id, o lembrado e gravar o próximo não há como garantir um id que ninguém
    // recebeu: qualquer falha devolve 0, e quem chama trata <= 0 como falha.
    ConsultasDeId &c = consultasDeId();
    // Ler e reservar sob a trava de gravação: outro processo no mesmo banco (uma segunda cópia, um
    // computador que grava pela mesma pasta) espera a reserva terminar e lê o que ela gravou. Dentro da
    // transação de quem chama, é a dela que vale (e se outro gravou depois da leitura dela, a gravação da
    // reserva falha em vez de dar um id repetido)
    QSqlDatabase db = QSqlDatabase::database();
    const bool propria = !Transacao::emAndamento(db);
    if (propria) {
        QSqlQuery &comecar = preparada(c.comecar, "BEGIN IMMEDIATE");
        if (!comecar.exec()) {
            if (erro)
                *erro = ErroDoBanco::texto(comecar.lastError());
            return 0;
        }
    }
    auto falhar = [erro, propria, &db](const QSqlQuery &q) -> qint64 {
        if (erro)
            *erro = ErroDoBanco::texto(q.lastError());
        if (propria)
            db.rollback();
        return 0;
    };
    auto it = c.maior.find(tabela);
    if (it == c.maior.end()) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(sqlDoMaior(tabela));
        it = c.maior.insert(tabela, q);
    }
    const QSqlQuery *falhou = nullptr;
    const qint64 candidato = reservarNaFaixa(tabela, SyncLocal::computador(), 1, *it, preparada(c.lembrado, kSqlLembrado),
                                             preparada(c.sequencia, kSqlSequencia), preparada(c.gravar, kSqlGravar), &falhou);
    if (candidato == 0)
        return falhar(*falhou);
    if (propria) {
        QSqlQuery &confirmar = preparada(c.confirmar, "COMMIT");
        if (!confirmar.exec())
            return falhar(confirmar);
    }
    return candidato;
}

qint64 DbLocal::reservarIds(const QSqlDatabase &db, const QString &tabela, qint64 quantos, QString *erro)
{
    if (quantos < 1)
        return 0;
    Transacao t(db);
    auto falhar = [erro](const QString &texto) -> qint64 {
        if (erro)
            *erro = texto;
        return 0;
    };
    if (!t.ok())
        return falhar(t.erro());
    // O número do computador lido nesta conexão (o de SyncLocal lê pela padrão, que é de outra linha)
    QSqlQuery estado(db);
    estado.setForwardOnly(true);
    if (!estado.prepare(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = 'computador'")) || !estado.exec())
        return falhar(ErroDoBanco::texto(estado.lastError()));
    bool numero = false;
    const qint64 n = estado.next() ? estado.value(0).toString().toLongLong(&numero) : 0;
    estado.finish();
    QSqlQuery maior(db), lembrado(db), sequencia(db), gravar(db);
    for (QSqlQuery *q : {&maior, &lembrado, &sequencia, &gravar})
        q->setForwardOnly(true);
    maior.prepare(sqlDoMaior(tabela));
    lembrado.prepare(QLatin1String(kSqlLembrado));
    sequencia.prepare(QLatin1String(kSqlSequencia));
    gravar.prepare(QLatin1String(kSqlGravar));
    const QSqlQuery *falhou = nullptr;
    const qint64 primeiro = reservarNaFaixa(tabela, numero ? n : 0, quantos, maior, lembrado, sequencia, gravar, &falhou);
    if (primeiro == 0)
        return falhar(ErroDoBanco::texto(falhou->lastError()));
    if (!t.confirmar())
        return falhar(t.erro());
    return primeiro;
}
