#include "banco/PastaSegura.h"

#include "banco/DbLocal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
    return false;
}

QString nativo(const QString &caminho) { return QDir::toNativeSeparators(caminho); }

#ifdef Q_OS_UNIX
QString motivoDoSistema() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray bytesDoCaminho(const QString &caminho) { return QFile::encodeName(caminho); }

// Uma parte do caminho: cria quando falta, recusa atalho ou arquivo, e deixa só para o dono (a pasta de
// dados mesma fica como quem instalou a deixou: numa instalação portátil ela é a pasta do programa)
bool garantirPasta(const QString &pasta, QString *erro, bool soDoDono = true, bool criarSeFaltar = true)
{
    const QByteArray c = bytesDoCaminho(pasta);
    struct stat st;
    if (::lstat(c.constData(), &st) != 0) {
        if (errno != ENOENT || !criarSeFaltar)
            return falhar(erro, QStringLiteral("Não foi possível usar a pasta %1 (%2).").arg(nativo(pasta), motivoDoSistema()));
        if (::mkdir(c.constData(), 0700) != 0 && errno != EEXIST)
            return falhar(erro, QStringLiteral("Não foi possível criar a pasta %1 (%2).").arg(nativo(pasta), motivoDoSistema()));
        if (::lstat(c.constData(), &st) != 0)
            return falhar(erro, QStringLiteral("Não foi possível criar a pasta %1 (%2).").arg(nativo(pasta), motivoDoSistema()));
    }
    if (S_ISLNK(st.st_mode))
        return falhar(erro, PastaSegura::recusaDeAtalho(pasta));
    if (!S_ISDIR(st.st_mode))
        return falhar(erro, QStringLiteral("%1 não é uma pasta; nada foi gravado nela.").arg(nativo(pasta)));
    // Tira o que os outros podem; o que o dono pode fica (uma pasta que ele deixou só para ler segue assim)
    if (soDoDono && (st.st_mode & 07777) != (st.st_mode & 0700) && st.st_uid == ::geteuid())
        ::chmod(c.constData(), st.st_mode & 0700);
    return true;
}
#endif

// A pasta de dados, sem a barra do fim; os atalhos acima dela são escolha de quem instalou
QString base() { return QDir::cleanPath(DbLocal::pastaDeDados()); }

// Os pedaços do caminho abaixo da pasta de dados, em ordem (vazio quando está fora dela)
QStringList partesAbaixo(const QString &caminho, QString *raiz)
{
    const QString b = base();
    const QString alvo = QDir::cleanPath(caminho);
    *raiz = b;
    if (b.isEmpty() || !alvo.startsWith(b + QLatin1Char('/')))
        return {};
    return alvo.mid(b.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

namespace PastaSegura {

QString recusaDeAtalho(const QString &caminho)
{
    return QStringLiteral("%1 é um atalho (link) para outro lugar, não faz parte da pasta de dados do tarvelo; por "
                          "segurança nada foi gravado por ele.")
        .arg(nativo(caminho));
}

bool dentro(const QString &caminho)
{
    QString raiz;
    return !partesAbaixo(caminho, &raiz).isEmpty();
}

bool ehAtalho(const QString &caminho)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::lstat(bytesDoCaminho(caminho).constData(), &st) == 0 && S_ISLNK(st.st_mode);
#else
    return QFileInfo(caminho).isSymLink();
#endif
}

bool passaPorAtalho(const QString &caminho)
{
    QString atual;
    const QStringList partes = partesAbaixo(caminho, &atual);
    if (partes.isEmpty())
        return ehAtalho(caminho);
    for (const QString &p : partes) {
        atual += QLatin1Char('/') + p;
        if (ehAtalho(atual))
            return true;
    }
    return false;
}

namespace {

// As pastas do caminho, da pasta de dados para baixo: criadas quando faltam (ou, sem criar, a falta é
// uma falha), nunca um atalho, só do dono
bool percorrer(const QString &pasta, QString *erro, bool criarSeFaltar)
{
    QString atual;
    QStringList partes = partesAbaixo(pasta, &atual);
    const QString alvo = QDir::cleanPath(pasta);
    const bool propria = alvo != atual;
    if (partes.isEmpty()) {
        // Fora da pasta de dados (ou ela mesma): as de cima como o sistema cria, a última conferida
        const QString pai = QFileInfo(alvo).absolutePath();
        if (pai != alvo && criarSeFaltar)
            QDir().mkpath(pai);
        atual = QString();
        partes = {alvo};
    }
    for (const QString &p : partes) {
        atual = atual.isEmpty() ? p : atual + QLatin1Char('/') + p;
#ifdef Q_OS_UNIX
        if (!garantirPasta(atual, erro, propria, criarSeFaltar))
            return false;
#else
        const QFileInfo info(atual);
        if (info.isSymLink())
            return falhar(erro, recusaDeAtalho(atual));
        if (!info.exists() && (!criarSeFaltar || !QDir().mkdir(atual)))
            return falhar(erro, QStringLiteral("Não foi possível criar a pasta %1.").arg(nativo(atual)));
        QFile::setPermissions(atual, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    }
    return true;
}

} // namespace

bool criar(const QString &pasta, QString *erro) { return percorrer(pasta, erro, true); }

bool gravar(const QString &caminho, const QByteArray &bytes, QString *erro)
{
    // A pasta já existe (quem grava a cria antes, com o motivo na falha); aqui ela só é conferida
    const QFileInfo info(caminho);
    if (!percorrer(info.absolutePath(), erro, false))
        return false;
#ifdef Q_OS_UNIX
    struct stat st;
    const QByteArray destino = bytesDoCaminho(caminho);
    if (::lstat(destino.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return falhar(erro, QStringLiteral("%1 não é um arquivo comum; nada foi gravado.").arg(nativo(caminho)));
    // mkstemp cria o temporário novo (O_EXCL) e só para o dono
    QByteArray modelo = bytesDoCaminho(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0)
        return falhar(erro, QStringLiteral("Não foi possível gravar %1 (%2).").arg(nativo(caminho), motivoDoSistema()));
    ::fchmod(fd, 0600);
    qint64 escritos = 0;
    bool ok = true;
    while (ok && escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + escritos, size_t(bytes.size() - escritos));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            escritos += n;
    }
    // Sem o fdatasync, uma queda de energia logo depois da troca pode deixar o nome com um arquivo vazio
    ok = ok && ::fdatasync(fd) == 0;
    const QString motivo = ok ? QString() : motivoDoSistema();
    ok = ::close(fd) == 0 && ok;
    // rename troca o nome (também um atalho que estivesse lá) sem seguir atalho nenhum
    if (ok && ::rename(modelo.constData(), destino.constData()) == 0)
        return true;
    const QString texto = motivo.isEmpty() ? motivoDoSistema() : motivo;
    ::unlink(modelo.constData());
    return falhar(erro, QStringLiteral("Não foi possível gravar %1 (%2).").arg(nativo(caminho), texto));
#else
    if (info.isSymLink())
        QFile::remove(caminho);
    QSaveFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.flush() && arquivo.commit()) {
        QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    const QString texto = arquivo.errorString();
    arquivo.cancelWriting();
    return falhar(erro, QStringLiteral("Não foi possível gravar %1 (%2).").arg(nativo(caminho), texto));
#endif
}

bool criarVazio(const QString &caminho, QString *erro)
{
    const QFileInfo info(caminho);
    if (!percorrer(info.absolutePath(), erro, false))
        return false;
#ifdef Q_OS_UNIX
    const int fd = ::open(bytesDoCaminho(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return falhar(erro, QStringLiteral("Não foi possível criar %1 (%2).").arg(nativo(caminho), motivoDoSistema()));
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
#else
    if (info.exists() || info.isSymLink())
        return falhar(erro, QStringLiteral("Não foi possível criar %1 (já existe).").arg(nativo(caminho)));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return falhar(erro, QStringLiteral("Não foi possível criar %1 (%2).").arg(nativo(caminho), f.errorString()));
    f.close();
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
#endif
}

void proteger(const QString &caminho)
{
#ifdef Q_OS_UNIX
    const QByteArray c = bytesDoCaminho(caminho);
    struct stat st;
    if (::lstat(c.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    // O grupo e os outros perdem tudo; o dono fica com o que tinha (um arquivo que ele marcou só para ler
    // continua só para ler)
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return;
    const mode_t desejado = st.st_mode & (S_ISDIR(st.st_mode) ? 0700 : 0600);
    if ((st.st_mode & 07777) != desejado)
        ::chmod(c.constData(), desejado);
#else
    const QFileInfo info(caminho);
    if (!info.exists() || info.isSymLink())
        return;
    QFile::setPermissions(caminho, info.isDir() ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

bool protegerTudo(const QString &pasta, const std::function<bool()> &continuar)
{
    if (ehAtalho(pasta))
        return true;
    proteger(pasta);
    // Sem FollowSymlinks: um atalho lá dentro não leva a proteção (nem a leitura) para fora da pasta
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (continuar && !continuar())
            return false;
        proteger(it.next());
    }
    return true;
}

} // namespace PastaSegura
