/*
 * Runs each vault operation, which QtKeychain only offers as an asynchronous job, as a blocking
 * call. ler, gravar and apagar create a job, set its key and hand it to executar, which spins a
 * local event loop until the job finishes or 20 seconds pass, then reduces the library's error to
 * a Desfecho. Each method translates that Desfecho into its own result. Since the loop processes
 * other events meanwhile, code elsewhere in the program can run during a call.
 */
#include "comum/cofre/Cofre.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Um Secret Service travado (pedindo senha sem ninguém para responder) não pode prender o programa.
constexpr int kPrazoMs = 20000;

enum class Desfecho { Ok, NaoEncontrado, Recusado, SemCofre };

// Roda o job até terminar ou o prazo vencer. O job se apaga sozinho quando termina, mesmo depois do prazo.
Desfecho executar(QKeychain::Job *job, QString *texto = nullptr)
{
    QEventLoop laco;
    bool terminou = false;
    QKeychain::Error erro = QKeychain::NoError;
    QString mensagem;
    // laco is the context object: after a timeout it is destroyed with this function, which drops
    // the connection, so a late finish cannot write to these dead local variables.
    QObject::connect(job, &QKeychain::Job::finished, &laco, [&](QKeychain::Job *j) {
        terminou = true;
        erro = j->error();
        mensagem = j->errorString();
        if (erro == QKeychain::NoError && texto)
            if (auto *leitura = qobject_cast<QKeychain::ReadPasswordJob *>(j))
                *texto = leitura->textData();
        laco.quit();
    });
    QTimer::singleShot(kPrazoMs, &laco, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job may finish inside start(); quit() would then have come before exec() and be lost,
    // leaving the loop waiting for the deadline.
    if (!terminou)
        laco.exec();
    if (!terminou) {
        qWarning() << "[Cofre] o cofre de credenciais não respondeu a tempo";
        return Desfecho::SemCofre;
    }
    switch (erro) {
    case QKeychain::NoError:
        return Desfecho::Ok;
    case QKeychain::EntryNotFound:
        return Desfecho::NaoEncontrado;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::CouldNotDeleteEntry:
        qWarning() << "[Cofre] o cofre recusou:" << mensagem;
        return Desfecho::Recusado;
    default:
        // Sem serviço de cofre (sem D-Bus, sem Secret Service): o chamador usa o seu plano B.
        qInfo() << "[Cofre] sem cofre de credenciais:" << mensagem;
        return Desfecho::SemCofre;
    }
}

} // namespace

QString Cofre::rotulo(const QString &servico) { return QStringLiteral("Ondrel Tec - ") + servico; }

Cofre::Leitura Cofre::ler(const QString &servico, const QString &conta, QString *valor)
{
    auto *job = new QKeychain::ReadPasswordJob(rotulo(servico));
    job->setKey(conta);
    QString lido;
    switch (executar(job, &lido)) {
    case Desfecho::Ok:
        if (valor)
            *valor = lido;
        return Leitura::Encontrado;
    case Desfecho::NaoEncontrado:
        return Leitura::NaoEncontrado;
    case Desfecho::Recusado:
    case Desfecho::SemCofre:
        break;
    }
    // A refusal is reported as SemCofre too, so a reader uses the same fallback in both cases.
    return Leitura::SemCofre;
}

bool Cofre::gravar(const QString &servico, const QString &conta, const QString &valor, bool *semCofre)
{
    auto *job = new QKeychain::WritePasswordJob(rotulo(servico));
    job->setKey(conta);
    job->setTextData(valor);
    const Desfecho d = executar(job);
    // Only here can a caller tell a refusal (false returned, *semCofre false) from an absent
    // vault.
    if (semCofre)
        *semCofre = d == Desfecho::SemCofre;
    return d == Desfecho::Ok;
}

void Cofre::apagar(const QString &servico, const QString &conta)
{
    auto *job = new QKeychain::DeletePasswordJob(rotulo(servico));
    job->setKey(conta);
    executar(job);
}
