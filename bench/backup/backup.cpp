// Medição do backup na nuvem sobre a imobiliária grande (a pasta de dados dada é só lida: o banco é
// copiado antes): o arquivo cifrado do backup (compactar com zlib 9 e cifrar, BackupCripto::cifrarArquivo)
// ao lado do gzip -9 do mesmo arquivo, e a impressão dos dados que decide se há o que enviar
// (BackupNuvem::impressaoDoBanco, todas as linhas de todas as tabelas) ao lado do ".sha3sum" do sqlite3,
// que também lê todas as linhas de todas as tabelas e as passa por um hash.
// Uso: QT_QPA_PLATFORM=offscreen build/bench/bench_backup [pasta de dados] [vezes]
#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "banco/DbLocal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "apoio/Medida.h"

namespace {

bool rodar(const QString &programa, const QStringList &argumentos, const QString &saida = QString())
{
    QProcess p;
    if (!saida.isEmpty())
        p.setStandardOutputFile(saida);
    p.start(programa, argumentos);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString origem = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/grande/dados");
    const int vezes = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 2;
    QTextStream &out = Medida::saida();

    const QString bancoDeOrigem = origem + QStringLiteral("/db/tarvelo.db");
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("copia.db"));
    if (!QFileInfo::exists(bancoDeOrigem) || !QFile::copy(bancoDeOrigem, copia)) {
        out << "sem o banco em " << bancoDeOrigem << Qt::endl;
        return 1;
    }
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
    out << "banco: " << bancoDeOrigem << " (" << QFileInfo(copia).size() / (1024 * 1024) << " MiB), melhor de "
        << vezes << Qt::endl;

    const QByteArray chave = BackupCripto::aleatorio(32);
    const QString cifrado = pasta.filePath(QStringLiteral("copia.bin"));
    const QString gz = pasta.filePath(QStringLiteral("copia.db.gz"));
    bool ok = true;
    const qint64 cifrar = Medida::melhorUs(
        [&] {
            QString erro;
            ok = BackupCripto::cifrarArquivo(copia, cifrado, chave, &erro) && ok;
        },
        vezes);
    const qint64 gzip = Medida::melhorUs(
        [&] { ok = rodar(QStringLiteral("gzip"), {QStringLiteral("-9"), QStringLiteral("-c"), copia}, gz) && ok; }, vezes);
    Medida::comparar(QStringLiteral("compactar e cifrar (cifrarArquivo) x gzip -9"), cifrar, gzip, 1.2);
    out << "  tamanhos: cifrado " << QFileInfo(cifrado).size() / 1024 << " KiB, gzip " << QFileInfo(gz).size() / 1024
        << " KiB" << Qt::endl;

    QString impressao;
    const qint64 programa = Medida::melhorUs([&] { impressao = BackupNuvem::impressaoDoBanco(copia); }, vezes);
    const QString sha3 = pasta.filePath(QStringLiteral("sha3.txt"));
    const qint64 piso = Medida::melhorUs(
        [&] { ok = rodar(QStringLiteral("sqlite3"), {copia, QStringLiteral(".sha3sum")}, sha3) && ok; }, vezes);
    Medida::comparar(QStringLiteral("impressão dos dados x sqlite3 .sha3sum"), programa, piso, 2.0);
    out << "  impressão " << impressao << Qt::endl;
    if (!ok || impressao.size() != 64) {
        out << "FALHOU uma das medições" << Qt::endl;
        return 1;
    }
    return 0;
}
