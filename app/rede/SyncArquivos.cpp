/*
 * Picks, reads and stores the photos and issued documents that the computers exchange, and keeps
 * the local notes on each transfer. A photo is a file under the data folder, two per row of a
 * photo table, while a document is the content of a row in documentos_emitidos; both travel as an
 * Arquivo, and a non-empty caminho is what makes it a photo. paraEnviar and paraBaixar compare the
 * tables with the disk and with the marks, ler and gravar move the bytes, and the marks then
 * decide what the next lists contain. preparar has to run first, because the lists query the
 * tables it creates.
 */
#include "rede/SyncArquivos.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/PastaSegura.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comuns/Arquivos.h"
#include "usuarios/Usuarios.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Zero-padded with the largest unit first, so that SQL comparing these as text gets the order of
// time: "09:59:00" sorts before "10:00:00". paraBaixar relies on this in its "ate > ?".
const char *const kFormatoHora = "yyyy-MM-dd HH:mm:ss";

QString agora() { return QDateTime::currentDateTime().toString(QLatin1String(kFormatoHora)); }

// As duas tabelas de fotos: pasta dentro de db/ e a coluna do dono da foto
struct TabelaDeFotos
{
    const char *tabela;
    const char *pasta;
    const char *pai;
};
constexpr TabelaDeFotos kTabelasDeFotos[] = {
    {"anuncio_fotos", "anuncios", "id_imovel"},
    {"vistoria_fotos", "vistorias", "id_vistoria"},
};

const TabelaDeFotos *tabelaDeFotos(const QString &tabela)
{
    for (const TabelaDeFotos &t : kTabelasDeFotos)
        if (tabela == QLatin1String(t.tabela))
            return &t;
    return nullptr;
}

// The path without its ending; callers append "-g.jpg" or "-m.jpg". For anuncio_fotos and owner 12
// it gives "db/anuncios/12/<foto>".
QString base(const TabelaDeFotos &t, const QString &pai, const QString &foto)
{
    return QStringLiteral("db/%1/%2/%3").arg(QLatin1String(t.pasta), pai, foto);
}

// Os dois arquivos de cada foto cujo dono e id são aceitos, na ordem guardada de cada tabela
QStringList arquivosDeFotos()
{
    QStringList caminhos;
    for (const TabelaDeFotos &t : kTabelasDeFotos) {
        QSqlQuery q;
        q.setForwardOnly(true);
        // Table and column names cannot be bound as parameters, so they are put into the text, and
        // they come from the constant array above. If one table cannot be read, the other is still
        // listed.
        if (!q.exec(QStringLiteral("SELECT %1, id FROM %2").arg(QLatin1String(t.pai), QLatin1String(t.tabela))))
            continue;
        while (q.next()) {
            const QString pai = q.value(0).toString();
            const QString foto = q.value(1).toString();
            if (!SyncArquivos::paiValido(pai) || !SyncArquivos::idDeFotoValido(foto))
                continue;
            const QString b = base(t, pai, foto);
            caminhos << b + QStringLiteral("-g.jpg") << b + QStringLiteral("-m.jpg");
        }
    }
    return caminhos;
}

// Runs a query that the caller prepared once and reuses for each file; finish() releases the
// result so that the next call can bind and run again. A query that fails counts as "not found",
// which leaves the file in the list. quando is bound when given, for the query with a second
// placeholder.
bool existe(QSqlQuery &q, const QString &chave, const QString &quando = QString())
{
    q.bindValue(0, chave);
    if (!quando.isNull())
        q.bindValue(1, quando);
    const bool achou = q.exec() && q.next();
    q.finish();
    return achou;
}

SyncArquivos::Arquivo daFoto(const QString &caminho)
{
    return {SyncArquivos::chaveDoArquivo(caminho), caminho, 0};
}

} // namespace

QString SyncArquivos::Arquivo::descricao() const
{
    if (!caminho.isEmpty())
        return caminho;
    return QStringLiteral("documento %1").arg(idDocumento);
}

bool SyncArquivos::preparar(QString *erro)
{
    QSqlQuery q;
    // Safe to repeat at each opening, since existing tables are kept. The primary key on chave is
    // what lets INSERT OR REPLACE hold a single row per file.
    for (const char *sql : {"CREATE TABLE IF NOT EXISTS sync_arquivos_ok (chave CHAR(64) PRIMARY KEY, em DATETIME DEFAULT '')",
                            "CREATE TABLE IF NOT EXISTS sync_arquivos_espera (chave CHAR(64) PRIMARY KEY, ate DATETIME DEFAULT '')"}) {
        if (!q.exec(QLatin1String(sql))) {
            if (erro)
                *erro = ErroDoBanco::texto(q.lastError());
            return false;
        }
    }
    return true;
}

// --- Nomes ---

QString SyncArquivos::chaveDoArquivo(const QString &nome)
{
    // The key comes from the name and not from the bytes, so a file keeps its key and its marks
    // whatever it contains. Changing the prefix would change the key of each file, and the marks
    // already stored would no longer match.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("tarvelo-arquivo:") + nome.toUtf8(), QCryptographicHash::Sha256).toHex());
}

SyncArquivos::Arquivo SyncArquivos::arquivoDoDocumento(qint64 id)
{
    return {chaveDoArquivo(QStringLiteral("documentos_emitidos/%1").arg(id)), QString(), id};
}

bool SyncArquivos::paiValido(const QString &pai)
{
    // Up to 18 digits always fit in a qint64. "0" and "012" are refused, so a number has a single
    // spelling and a single folder. \z is used because $ would also accept a line break at the
    // end.
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{0,17}\\z"));
    return re.match(pai).hasMatch();
}

bool SyncArquivos::idDeFotoValido(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{16}\\z"));
    return re.match(id).hasMatch();
}

bool SyncArquivos::caminhoDeFotoValido(const QString &caminho)
{
    static const QRegularExpression re(QStringLiteral("^db/(anuncios|vistorias)/([1-9][0-9]{0,17})/([0-9a-f]{16})-[gm]\\.jpg\\z"));
    if (!re.match(caminho).hasMatch())
        return false;
    // A forma já impede "..", mas o caminho final ainda tem de ficar debaixo da pasta de dados
    const QString pasta = QDir::cleanPath(DbLocal::pastaDeDados());
    const QString alvo = QDir::cleanPath(pasta + QLatin1Char('/') + caminho);
    // The slash after the folder matters: without it, "/x/dados2/foto" would pass as being inside
    // "/x/dados". An unknown data folder refuses every path.
    return !pasta.isEmpty() && alvo.startsWith(pasta + QLatin1Char('/'));
}

QString SyncArquivos::caminhoNoDisco(const QString &caminho)
{
    if (!caminhoDeFotoValido(caminho))
        return QString();
    return DbLocal::pastaDeDados() + QLatin1Char('/') + caminho;
}

// --- Escolha ---

QList<SyncArquivos::Arquivo> SyncArquivos::paraEnviar(int limite)
{
    // Photos take the places first and documents fill what is left: with a limit of 10 and 7
    // photos to send, at most 3 documents go in.
    QList<Arquivo> lista;
    if (limite <= 0)
        return lista;
    QSqlQuery ok;
    ok.prepare(QStringLiteral("SELECT 1 FROM sync_arquivos_ok WHERE chave = ?"));
    for (const QString &caminho : arquivosDeFotos()) {
        if (lista.size() >= limite)
            return lista;
        const Arquivo a = daFoto(caminho);
        // A photo that is listed in the table but not on this disk has nothing to send; it is a
        // candidate for paraBaixar instead.
        if (existe(ok, a.chave) || !QFileInfo::exists(caminhoNoDisco(caminho)))
            continue;
        lista << a;
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id FROM documentos_emitidos WHERE conteudo IS NOT NULL ORDER BY id")))
        return lista;
    // The size is tested before next(), so no row is fetched once the list is full.
    while (lista.size() < limite && q.next()) {
        const Arquivo a = arquivoDoDocumento(q.value(0).toLongLong());
        if (!existe(ok, a.chave))
            lista << a;
    }
    return lista;
}

QList<SyncArquivos::Arquivo> SyncArquivos::paraBaixar(int limite)
{
    QList<Arquivo> lista;
    if (limite <= 0)
        return lista;
    // Taken once, so that all files in this list are compared with the same moment.
    const QString hora = agora();
    QSqlQuery espera;
    // A wait ends by itself when its time passes: the row stays in the table but stops matching,
    // and the file is offered again.
    espera.prepare(QStringLiteral("SELECT 1 FROM sync_arquivos_espera WHERE chave = ? AND ate > ?"));
    for (const QString &caminho : arquivosDeFotos()) {
        if (lista.size() >= limite)
            return lista;
        const Arquivo a = daFoto(caminho);
        if (QFileInfo::exists(caminhoNoDisco(caminho)) || existe(espera, a.chave, hora))
            continue;
        lista << a;
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    // A row with a size but no content is a document known here whose bytes have not arrived.
    // Those with size 0 have nothing to fetch.
    if (!q.exec(QStringLiteral("SELECT id FROM documentos_emitidos WHERE conteudo IS NULL AND tamanho > 0 ORDER BY id")))
        return lista;
    while (lista.size() < limite && q.next()) {
        const Arquivo a = arquivoDoDocumento(q.value(0).toLongLong());
        if (!existe(espera, a.chave, hora))
            lista << a;
    }
    return lista;
}

// --- Leitura e gravação ---

QByteArray SyncArquivos::ler(const Arquivo &arquivo)
{
    if (!arquivo.caminho.isEmpty()) {
        const QString disco = caminhoNoDisco(arquivo.caminho);
        if (disco.isEmpty())
            return {};
        QFile f(disco);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    if (arquivo.idDocumento <= 0)
        return {};
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT conteudo FROM documentos_emitidos WHERE id = ?"));
    q.addBindValue(arquivo.idDocumento);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toByteArray();
}

bool SyncArquivos::gravar(const Arquivo &arquivo, const QByteArray &bytes, QString *erro)
{
    // O arquivo chega de outro computador da rede: quem grava é o sistema
    const Usuarios::PeloSistema sistema;
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (!arquivo.caminho.isEmpty()) {
        const QString destino = caminhoNoDisco(arquivo.caminho);
        if (destino.isEmpty())
            return falhar(QStringLiteral("O nome do arquivo recebido não é aceito: %1").arg(arquivo.caminho));
        // Com o nome final o arquivo está sempre inteiro (grava ao lado e só então troca), só do dono e
        // nunca através de um atalho deixado na pasta (nem no lugar do temporário)
        QString motivo;
        // The folder comes first because the first photo of an owner has none yet; if it cannot be
        // created, the write is not tried. Both calls share motivo, and the general phrase covers
        // a failure that left it empty.
        if (!PastaSegura::criar(QFileInfo(destino).absolutePath(), &motivo) || !Arquivos::gravarInteiro(destino, bytes, &motivo))
            return falhar(motivo.isEmpty() ? QStringLiteral("Não consegui gravar %1.").arg(QDir::toNativeSeparators(destino)) : motivo);
        return true;
    }
    if (arquivo.idDocumento <= 0)
        return falhar(QStringLiteral("O documento recebido não tem número."));
    QSqlQuery q;
    // Filling conteudo is also what takes the document out of the next paraBaixar, which looks for
    // NULL there.
    q.prepare(QStringLiteral("UPDATE documentos_emitidos SET conteudo = ? WHERE id = ?"));
    q.addBindValue(bytes);
    q.addBindValue(arquivo.idDocumento);
    if (!q.exec())
        return falhar(ErroDoBanco::texto(q.lastError()));
    return true;
}

// --- Marcas ---

void SyncArquivos::marcarNoServidor(const QString &chave)
{
    // The mark and the end of the wait are confirmed together. The failure note is cleared after
    // that, so a mark that was not stored leaves the note in place.
    Transacao t;
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO sync_arquivos_ok (chave, em) VALUES (?, ?)"));
    q.addBindValue(chave);
    q.addBindValue(agora());
    if (!q.exec())
        return;
    q.prepare(QStringLiteral("DELETE FROM sync_arquivos_espera WHERE chave = ?"));
    q.addBindValue(chave);
    if (q.exec() && t.confirmar())
        limparFalhaDeEnvio(chave);
}

// O arquivo que não sobe fica anotado em sync_estado (a chave, quantas passadas seguidas, a última
// frase), como o lote recebido que não entra: a aba da rede mostra quando a falha se repete
void SyncArquivos::anotarFalhaDeEnvio(const Arquivo &arquivo, const QString &frase)
{
    int vezes = 1;
    // The stored key has to be read before it is overwritten below. The same file with 2 failures
    // goes to 3; another file starts again at 1. A missing or unreadable count reads as 0 and also
    // gives 1.
    if (SyncLocal::estado(QStringLiteral("arquivo_falha")) == arquivo.chave)
        vezes = SyncLocal::estado(QStringLiteral("arquivo_falha_vezes")).toInt() + 1;
    Transacao t;
    // The three values describe one failure, so the transaction is confirmed when all were
    // written; otherwise a new key could stand beside an old count.
    if (SyncLocal::gravarEstado(QStringLiteral("arquivo_falha"), arquivo.chave)
        && SyncLocal::gravarEstado(QStringLiteral("arquivo_falha_vezes"), QString::number(vezes))
        && SyncLocal::gravarEstado(QStringLiteral("arquivo_falha_erro"), frase.left(1000)))
        t.confirmar();
}

QString SyncArquivos::falhaDeEnvio(int *vezes)
{
    // Zeroed first so that the caller gets a defined count even when there is no note.
    if (vezes)
        *vezes = 0;
    if (SyncLocal::estado(QStringLiteral("arquivo_falha")).isEmpty())
        return QString();
    if (vezes)
        *vezes = SyncLocal::estado(QStringLiteral("arquivo_falha_vezes")).toInt();
    return SyncLocal::estado(QStringLiteral("arquivo_falha_erro"));
}

void SyncArquivos::limparFalhaDeEnvio(const QString &chave)
{
    const QString anotada = SyncLocal::estado(QStringLiteral("arquivo_falha"));
    // A file that went up clears its own note and not that of another one: with a note about A,
    // marking B changes nothing here.
    if (anotada.isEmpty() || (!chave.isEmpty() && anotada != chave))
        return;
    QSqlQuery q;
    q.exec(QStringLiteral("DELETE FROM sync_estado WHERE chave IN ('arquivo_falha', 'arquivo_falha_vezes', 'arquivo_falha_erro')"));
}

void SyncArquivos::marcarEspera(const QString &chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO sync_arquivos_espera (chave, ate) VALUES (?, ?)"));
    q.addBindValue(chave);
    // Ten minutes: a failure at 10:00:00 keeps the file out of paraBaixar until 10:10:00. A new
    // failure replaces the time and starts the wait again.
    q.addBindValue(QDateTime::currentDateTime().addSecs(600).toString(QLatin1String(kFormatoHora)));
    q.exec();
}

void SyncArquivos::apagarArquivosDaLinha(const QString &tabela, const QJsonObject &linha)
{
    const TabelaDeFotos *t = tabelaDeFotos(tabela);
    if (!t)
        return;
    // Going through QVariant accepts the id both as a JSON number and as text: 12 and "12" give
    // the same folder.
    const QString foto = linha.value(QStringLiteral("id")).toVariant().toString();
    const QString pai = linha.value(QLatin1String(t->pai)).toVariant().toString();
    if (!paiValido(pai) || !idDeFotoValido(foto))
        return;
    const QString b = base(*t, pai, foto);
    // Files that are already gone are not an error, so the result of remove is not looked at.
    // aplicar calls this after its commit, because a rollback could not bring the files back.
    for (const QString &caminho : {b + QStringLiteral("-g.jpg"), b + QStringLiteral("-m.jpg")}) {
        const QString disco = caminhoNoDisco(caminho);
        if (!disco.isEmpty())
            QFile::remove(disco);
    }
}
