// Medição da partida de uma imobiliária de anos, com as fotos das vistorias de entrada e de saída na pasta de
// dados (padrão 200000 arquivos, deixados abertos a todos como uma versão anterior os criava): a partida até o
// login (a trava da pasta e Partida::abrirBanco) ao lado do sqlite3 puro abrindo o mesmo banco; a passada que
// deixa tudo só do dono, que roda uma vez, depois da janela e fora da linha dela, ao lado de um nftw que faz as
// mesmas chamadas (lstat e chmod); e a trava da pasta tomada sobre um arquivo de trava de 2 GB deixado por um
// disco estragado, ao lado de um open e um flock.
// Uso: build/bench/bench_partida [arquivos]
#include "apoio/Medida.h"

#include "banco/DbLocal.h"
#include "banco/PastaSegura.h"
#include "banco/TravaDaPasta.h"
#include "janela/Partida.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPorPasta = 500;

// As fotos como uma versão anterior as deixava: pastas 755, arquivos 644
bool criarFotos(const QString &dados, int quantas)
{
    for (int i = 0; i < quantas; ++i) {
        const QString pasta = dados + QStringLiteral("/db/vistorias/%1").arg(1 + i / kPorPasta);
        if (i % kPorPasta == 0 && (!QDir().mkpath(pasta) || ::chmod(QFile::encodeName(pasta).constData(), 0755) != 0))
            return false;
        const QByteArray foto = QFile::encodeName(pasta + QStringLiteral("/%1-m.jpg").arg(i));
        const int fd = ::open(foto.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::fchmod(fd, 0644) != 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Volta tudo ao modo de antes (cada rodada da passada parte do mesmo estado)
int abrirDeNovo(const char *caminho, const struct stat *st, int tipo, struct FTW *)
{
    if (tipo == FTW_D || tipo == FTW_F)
        ::chmod(caminho, S_ISDIR(st->st_mode) ? 0755 : 0644);
    return 0;
}

// O piso da passada: o mesmo percurso sem entrar em atalhos, o modo lido e o chmod de quem não é só do dono
int fecharPiso(const char *caminho, const struct stat *st, int tipo, struct FTW *)
{
    if (tipo != FTW_D && tipo != FTW_F)
        return 0;
    const mode_t desejado = st->st_mode & (S_ISDIR(st->st_mode) ? 0700 : 0600);
    if ((st->st_mode & 07777) != desejado)
        ::chmod(caminho, desejado);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int arquivos = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200000;
    QTemporaryDir pasta;
    DbLocal::usarPastaDeDados(pasta.path());
    QString erro;
    if (!DbLocal::reservarPasta(0, &erro) || !Partida::abrirBanco(&erro)) {
        Medida::saida() << "não abriu: " << erro << Qt::endl;
        return 1;
    }
    DbLocal::fechar();
    TravaDaPasta::soltar();
    const QString caminho = DbLocal::caminhoDb();
    const QString pastaDoBanco = pasta.path() + QStringLiteral("/db");

    const qint64 vazia = Medida::melhorUs([] {
        DbLocal::fechar();
        TravaDaPasta::soltar();
        DbLocal::reservarPasta(0);
        Partida::abrirBanco();
    });
    DbLocal::fechar();

    QElapsedTimer t;
    t.start();
    if (!criarFotos(pasta.path(), arquivos)) {
        Medida::saida() << "não criou as fotos" << Qt::endl;
        return 1;
    }
    Medida::figura(QStringLiteral("criar %1 fotos (644, em pastas 755)").arg(arquivos), t.nsecsElapsed() / 1000);

    bool ok = true;
    const qint64 partida = Medida::melhorUs([&ok] {
        DbLocal::fechar();
        TravaDaPasta::soltar();
        ok = DbLocal::reservarPasta(0) && Partida::abrirBanco() && ok;
    });
    DbLocal::fechar();
    const qint64 piso = Medida::melhorUs([&caminho] {
        Medida::Sqlite s(caminho, false);
        s.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        s.ler(QStringLiteral("SELECT * FROM sqlite_master"));
    });
    Medida::comparar(QStringLiteral("partida até o login, com %1 fotos").arg(arquivos), partida, piso, 3.0);
    Medida::comparar(QStringLiteral("  a mesma, sem fotos"), vazia, piso, 3.0);

    // A passada, uma vez por banco e fora da linha da janela: aqui, cada rodada sobre a pasta aberta de novo
    const QByteArray c = QFile::encodeName(pastaDoBanco);
    qint64 passada = -1, pisoPassada = -1;
    for (int vez = 0; vez < 3; ++vez) {
        ::nftw(c.constData(), abrirDeNovo, 64, FTW_PHYS);
        t.restart();
        ok = PastaSegura::protegerTudo(pastaDoBanco) && ok;
        const qint64 us = t.nsecsElapsed() / 1000;
        passada = passada < 0 ? us : qMin(passada, us);
        ::nftw(c.constData(), abrirDeNovo, 64, FTW_PHYS);
        t.restart();
        ::nftw(c.constData(), fecharPiso, 64, FTW_PHYS);
        const qint64 usPiso = t.nsecsElapsed() / 1000;
        pisoPassada = pisoPassada < 0 ? usPiso : qMin(pisoPassada, usPiso);
    }
    Medida::comparar(QStringLiteral("  a passada que as deixa só do dono (fora da janela)"), passada, pisoPassada, 2.0);

    // A trava da pasta sobre um arquivo de trava de 2 GB: só o começo dele é lido
    const QString trava = caminho + QStringLiteral(".lock");
    const QByteArray cTrava = QFile::encodeName(trava);
    qint64 travar = -1, pisoTravar = -1;
    for (int vez = 0; vez < 3; ++vez) {
        TravaDaPasta::soltar();
        {
            QFile f(trava);
            ok = f.open(QIODevice::WriteOnly) && f.resize(qint64(2) * 1024 * 1024 * 1024) && ok;
        }
        t.restart();
        ok = DbLocal::reservarPasta(0) && ok;
        const qint64 us = t.nsecsElapsed() / 1000;
        travar = travar < 0 ? us : qMin(travar, us);
        TravaDaPasta::soltar();
        t.restart();
        const int fd = ::open(cTrava.constData(), O_RDWR | O_CLOEXEC);
        ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ok;
        ::close(fd);
        const qint64 usPiso = t.nsecsElapsed() / 1000;
        pisoTravar = pisoTravar < 0 ? usPiso : qMin(pisoTravar, usPiso);
    }
    Medida::comparar(QStringLiteral("trava da pasta com um arquivo de trava de 2 GB"), travar, pisoTravar);

    if (!ok)
        Medida::saida() << "ALGUMA MEDIÇÃO FALHOU" << Qt::endl;
    return ok ? 0 : 1;
}
