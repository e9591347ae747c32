#include "backup/BackupNuvem.h"

// Ponto de extensão: o backup na nuvem chega com o subsistema de backup. Até lá ele está desligado.
namespace BackupNuvem {

void enviar(QNetworkAccessManager *, bool, std::function<void(ResultadoEnvio, const QString &)> fim)
{
    if (fim)
        fim(Pulado, QString());
}

void enviarAoFechar(QWidget *) {}

// Nenhuma recuperação pede para recomeçar enquanto o backup não chega
bool reinicioPendente() { return false; }

QByteArray chaveDados() { return {}; }

bool gravarChaveDados(const QByteArray &) { return false; }

void comprovante(QNetworkAccessManager *, const QString &, bool, const QString &,
                 std::function<void(const QByteArray &, const QString &)> fim)
{
    if (fim)
        fim({}, QStringLiteral("Não foi possível preparar a recuperação."));
}

void chaveDaVersao(QNetworkAccessManager *, const QString &, const QString &, int, bool, const QString &,
                   std::function<void(const QByteArray &, const QString &)> fim, bool)
{
    if (fim)
        fim({}, QStringLiteral("A senha de backup não abre este backup."));
}

} // namespace BackupNuvem
