#include "banco/TravaDaPasta.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QThread>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// O que o arquivo diz de quem tem a trava. As linhas são as que o QLockFile também escreve (o número do
// processo, o programa, o nome do computador, a identidade do computador e a da partida dele): uma versão
// anterior do programa, aberta ao mesmo tempo, lê a trava como a de uma cópia viva
struct Dono
{
    bool lido = false;
    qint64 pid = 0;
    QString computador;
    QByteArray idComputador;
};

// Só o começo do arquivo é lido: um arquivo de trava enorme (estragado) não é carregado inteiro
constexpr qint64 kLidoNoMaximo = 4096;

QByteArray textoDoDono()
{
    const QString programa =
        QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programa.toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId()
           + '\n';
}

bool soImprimiveis(const QString &texto)
{
    for (const QChar c : texto)
        if (!c.isPrint())
            return false;
    return true;
}

// Um texto vazio, cortado ou de lixo não diz nada (a mensagem fica a de sempre)
Dono lerTexto(const QByteArray &bytes)
{
    Dono d;
    const QList<QByteArray> linhas = bytes.split('\n');
    if (linhas.size() < 3)
        return d;
    const QByteArray &numero = linhas.at(0);
    if (numero.isEmpty() || numero.size() > 10)
        return d;
    for (const char c : numero)
        if (c < '0' || c > '9')
            return d;
    d.pid = numero.toLongLong();
    const QString computador = QString::fromUtf8(linhas.at(2)).trimmed();
    if (d.pid <= 0 || computador.size() > 255 || !soImprimiveis(computador))
        return d;
    d.computador = computador;
    if (linhas.size() > 3 && linhas.at(3).size() <= 128 && soImprimiveis(QString::fromLatin1(linhas.at(3))))
        d.idComputador = linhas.at(3).trimmed();
    d.lido = true;
    return d;
}

Dono lerDono(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return Dono();
    return lerTexto(f.read(kLidoNoMaximo));
}

bool deOutroComputador(const Dono &d)
{
    const QByteArray nosso = QSysInfo::machineUniqueId();
    if (!d.idComputador.isEmpty() && !nosso.isEmpty())
        return d.idComputador != nosso;
    return !d.computador.isEmpty() && d.computador != QSysInfo::machineHostName();
}

bool processoVivo(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Quem acabou de tomar a trava escreve o texto dele logo depois: até lá o arquivo tem o texto do dono
// anterior (ou nada). O texto de uma cópia viva deste computador vale na hora; outro espera um instante
Dono donoAtual(const QString &arquivo)
{
    Dono d;
    for (int vez = 0; vez < 5; ++vez) {
        d = lerDono(arquivo);
        if (d.lido && !deOutroComputador(d) && processoVivo(d.pid))
            break;
        QThread::msleep(40);
    }
    return d;
}

QString nativo(const QString &caminho) { return QDir::toNativeSeparators(caminho); }

QString textoOcupada(const QString &pastaDeDados, const Dono &d)
{
    const QString pasta = nativo(pastaDeDados);
    if (d.lido && deOutroComputador(d)) {
        const QString onde = d.computador.isEmpty() ? QStringLiteral("em outro computador")
                                                    : QStringLiteral("no computador \"%1\"").arg(d.computador);
        return QStringLiteral("O tarvelo já está aberto %1 com a pasta de dados\n%2\n\nFeche o tarvelo lá antes de abrir "
                              "aqui: duas cópias do programa gravando na mesma pasta poderiam perder o que uma delas "
                              "gravou.\n\nSe o tarvelo não está mais aberto lá (o computador desligou ou travou com o "
                              "programa aberto), a pasta se libera sozinha quando a rede percebe que ele saiu: espere "
                              "alguns minutos e abra de novo. Se continuar assim, reinicie o computador em que a pasta "
                              "está guardada.")
            .arg(onde, pasta);
    }
    return QStringLiteral("O tarvelo já está aberto com a pasta de dados\n%1\n\nUse a janela que já está aberta (ou "
                          "feche-a antes de abrir de novo): duas cópias do programa gravando na mesma pasta "
                          "poderiam perder o que uma delas gravou.")
        .arg(pasta);
}

enum class Lugar { Pasta, Atalho, Outro };

QString naoEArquivo(const QString &arquivo, Lugar lugar)
{
    const QString c = nativo(arquivo);
    const QString cria = QStringLiteral(" e abra o tarvelo de novo; o arquivo de trava o tarvelo cria sozinho.");
    switch (lugar) {
    case Lugar::Pasta:
        return QStringLiteral("O tarvelo não abriu: %1 deveria ser o arquivo de trava da pasta de dados, mas é uma pasta. "
                              "Apague essa pasta (ou tire-a da pasta de dados)")
                   .arg(c)
               + cria;
    case Lugar::Atalho:
        return QStringLiteral("O tarvelo não abriu: %1 deveria ser o arquivo de trava da pasta de dados, mas é um atalho "
                              "(link) para outro lugar. Apague o atalho %1 (só ele, não o que ele aponta)")
                   .arg(c)
               + cria;
    case Lugar::Outro:
        break;
    }
    return QStringLiteral("O tarvelo não abriu: %1 deveria ser o arquivo de trava da pasta de dados, mas não é um arquivo "
                          "comum. Apague %1")
               .arg(c)
           + cria;
}

enum class Tentativa {
    Obtida,
    Ocupada,
    Recusada,
    // Outro arquivo tomou o lugar do que foi travado (uma versão anterior apaga a trava dela ao fechar)
    Trocado,
    // O sistema de arquivos não trava (nem a pasta abre)
    SemTrava
};

#ifdef Q_OS_UNIX

struct Posse
{
    QString arquivo;
    int fd = -1;
};

bool mesmoArquivo(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Abre sem seguir atalho e sem esperar (um canal com esse nome não prende a partida). O arquivo de trava deste
// usuário que ficou só para leitura (marcado à mão, copiado de um disco só de leitura) volta a 600, como o
// programa o cria; o de outro usuário, ou num disco só de leitura, trava do mesmo jeito aberto só para ler
int abrirArquivo(const QByteArray &c, bool *gravavel)
{
    const int modoDeAbrir = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    *gravavel = true;
    int fd = ::open(c.constData(), O_RDWR | O_CREAT | modoDeAbrir, 0600);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
        return fd;
    const int leitura = ::open(c.constData(), O_RDONLY | modoDeAbrir);
    if (leitura < 0)
        return leitura;
    struct stat st;
    if (::fstat(leitura, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::fchmod(leitura, 0600) == 0) {
        fd = ::open(c.constData(), O_RDWR | modoDeAbrir);
        struct stat outro;
        if (fd >= 0 && ::fstat(fd, &outro) == 0 && mesmoArquivo(st, outro)) {
            ::close(leitura);
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
    }
    *gravavel = false;
    return leitura;
}

// O texto de quem tem a trava, no lugar do texto do dono anterior. O arquivo fica só do dono, como o resto da
// pasta; sem gravar (disco cheio, só de leitura) a trava vale do mesmo jeito, e o arquivo fica vazio (ou como
// estava) em vez de um texto pela metade
void anotarDono(int fd, const struct stat &st)
{
    // O mesmo arquivo com outro nome (link físico): esvaziá-lo apagaria o outro
    if (st.st_nlink != 1)
        return;
    if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    const QByteArray texto = textoDoDono();
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, texto.constData(), size_t(texto.size()), 0) != ssize_t(texto.size()))
        (void)::ftruncate(fd, 0);
}

Tentativa tentar(const QString &arquivo, Posse &posse, Lugar *lugar)
{
    const QByteArray c = QFile::encodeName(arquivo);
    struct stat st;
    if (::lstat(c.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
            *lugar = S_ISLNK(st.st_mode) ? Lugar::Atalho : S_ISDIR(st.st_mode) ? Lugar::Pasta : Lugar::Outro;
            return Tentativa::Recusada;
        }
    }
    bool gravavel = true;
    int fd = abrirArquivo(c, &gravavel);
    bool daPasta = false;
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR) {
            *lugar = errno == ELOOP ? Lugar::Atalho : Lugar::Pasta;
            return Tentativa::Recusada;
        }
        // Onde o arquivo não se cria nem se abre (a pasta só de leitura, o disco cheio, o arquivo de outro
        // usuário), a trava é a da própria pasta do banco: a mesma para todas as cópias nessa pasta
        fd = ::open(QFile::encodeName(QFileInfo(arquivo).absolutePath()).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return Tentativa::SemTrava;
        daPasta = true;
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *lugar = Lugar::Outro;
        return Tentativa::Recusada;
    }
    int r = 0;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int motivo = errno;
        ::close(fd);
        return motivo == EWOULDBLOCK ? Tentativa::Ocupada : Tentativa::SemTrava;
    }
    if (!daPasta) {
        struct stat agora;
        if (::lstat(c.constData(), &agora) != 0 || !mesmoArquivo(st, agora)) {
            ::close(fd);
            return Tentativa::Trocado;
        }
        if (gravavel)
            anotarDono(fd, st);
    }
    posse.fd = fd;
    return Tentativa::Obtida;
}

bool segura(const Posse &p) { return p.fd >= 0; }

void largar(Posse &p)
{
    if (p.fd >= 0)
        ::close(p.fd);
    p.fd = -1;
}

#elif defined(Q_OS_WIN)

struct Posse
{
    QString arquivo;
    HANDLE h = INVALID_HANDLE_VALUE;
};

Tentativa tentar(const QString &arquivo, Posse &posse, Lugar *lugar)
{
    const QFileInfo info(arquivo);
    if (info.isSymLink() || info.isDir() || (info.exists() && !info.isFile())) {
        *lugar = info.isSymLink() ? Lugar::Atalho : info.isDir() ? Lugar::Pasta : Lugar::Outro;
        return Tentativa::Recusada;
    }
    const std::wstring nome = nativo(arquivo).toStdWString();
    const DWORD partilha = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    bool gravavel = true;
    HANDLE h = CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE, partilha, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // Um arquivo de trava só para leitura trava do mesmo jeito
        gravavel = false;
        h = CreateFileW(nome.c_str(), GENERIC_READ, partilha, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE)
        // Uma versão anterior do programa segura a trava dela sem deixar abrir o arquivo para gravar
        return GetLastError() == ERROR_SHARING_VIOLATION ? Tentativa::Ocupada : Tentativa::SemTrava;
    BY_HANDLE_FILE_INFORMATION fi = {};
    if (!GetFileInformationByHandle(h, &fi) || (fi.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(h);
        *lugar = (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Lugar::Pasta : Lugar::Atalho;
        return Tentativa::Recusada;
    }
    // Um byte bem além do texto (em 4 GiB): a trava do Windows impede ler o que ela cobre, e o texto fica
    // legível para quem for recusado
    OVERLAPPED ov = {};
    ov.Offset = 0;
    ov.OffsetHigh = 1;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
        const DWORD motivo = GetLastError();
        CloseHandle(h);
        return motivo == ERROR_LOCK_VIOLATION || motivo == ERROR_IO_PENDING ? Tentativa::Ocupada : Tentativa::SemTrava;
    }
    if (gravavel && fi.nNumberOfLinks == 1) {
        const QByteArray texto = textoDoDono();
        LARGE_INTEGER zero = {};
        DWORD escritos = 0;
        if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)
            || !WriteFile(h, texto.constData(), DWORD(texto.size()), &escritos, nullptr) || escritos != DWORD(texto.size())) {
            SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
            SetEndOfFile(h);
        }
    }
    posse.h = h;
    return Tentativa::Obtida;
}

bool segura(const Posse &p) { return p.h != INVALID_HANDLE_VALUE; }

void largar(Posse &p)
{
    if (p.h != INVALID_HANDLE_VALUE)
        CloseHandle(p.h);
    p.h = INVALID_HANDLE_VALUE;
}

#else

// Sem trava do sistema que se conheça aqui: a pasta não é recusada
struct Posse
{
    QString arquivo;
};
Tentativa tentar(const QString &, Posse &, Lugar *) { return Tentativa::SemTrava; }
bool segura(const Posse &) { return false; }
void largar(Posse &) {}

#endif

Posse &posse()
{
    static Posse p;
    return p;
}

} // namespace

namespace TravaDaPasta {

bool tomar(const QString &arquivo, const QString &pastaDeDados, int esperaMs, QString *erro)
{
    Posse &p = posse();
    if (segura(p) && p.arquivo == arquivo)
        return true;
    soltar();
    const QDeadlineTimer prazo(qMax(0, esperaMs));
    int trocas = 0;
    for (;;) {
        Lugar lugar = Lugar::Outro;
        switch (tentar(arquivo, p, &lugar)) {
        case Tentativa::Obtida:
            p.arquivo = arquivo;
            return true;
        case Tentativa::Recusada:
            if (erro)
                *erro = naoEArquivo(arquivo, lugar);
            return false;
        case Tentativa::SemTrava:
            // Não há como recusar a outra cópia; recusar esta deixaria a pasta sem ninguém
            qWarning().noquote() << "[TravaDaPasta] o sistema de arquivos não trava" << nativo(arquivo)
                                 << "(duas cópias do programa abertas nesta pasta não seriam recusadas)";
            return true;
        case Tentativa::Trocado:
            if (++trocas < 20)
                continue;
            break;
        case Tentativa::Ocupada:
            break;
        }
        if (prazo.hasExpired())
            break;
        QThread::msleep(ulong(qBound(qint64(1), prazo.remainingTime(), qint64(25))));
    }
    if (erro)
        *erro = textoOcupada(pastaDeDados, donoAtual(arquivo));
    return false;
}

void soltar()
{
    Posse &p = posse();
    largar(p);
    p.arquivo.clear();
}

} // namespace TravaDaPasta
