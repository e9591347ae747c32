#include "backup/DbBackup.h"

#include "banco/DbLocal.h"
#include "banco/PastaSegura.h"
#include "banco/Segredos.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool falhar(QString *erro, const QString &motivo)
{
    const QString texto = QStringLiteral("Falha ao gerar backup: %1").arg(motivo);
    if (erro)
        *erro = texto;
    qWarning().noquote() << "DbBackup::executar falhou:" << texto;
    return false;
}

} // namespace

bool DbBackup::executar(QString *erro) { return executarEm(QDateTime::currentDateTime(), erro); }

bool DbBackup::executarEm(const QDateTime &agora, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen()) {
        if (erro)
            *erro = QStringLiteral("Banco de dados não está aberto.");
        return false;
    }
    return copiar(DbLocal::arquivoAberto(), DbLocal::pastaDeDados() + QStringLiteral("/db-backup"), agora, erro);
}

bool DbBackup::copiar(const QString &banco, const QString &pasta, const QDateTime &agora, QString *erro,
                      const std::function<bool()> &continuar)
{
    QDir dir(pasta);
    // Só do dono e nunca por um atalho: a cópia leva os dados de todos
    QString motivoDaPasta;
    if (!PastaSegura::criar(pasta, &motivoDaPasta))
        return falhar(erro, motivoDaPasta);

    const QString dia = agora.toString(QStringLiteral("dd"));
    const QString nome = QStringLiteral("db-%1-%2h%3.db")
                             .arg(dia, agora.toString(QStringLiteral("HH")), agora.toString(QStringLiteral("mm")));
    const QString destino = dir.filePath(nome);
    // A cópia nova nasce com outro nome: só depois de pronta ela toma o lugar das antigas do dia,
    // para que uma falha não deixe o dia sem cópia nenhuma.
    const QString temporario = destino + QStringLiteral(".tmp");
    QFile::remove(temporario);

    QString motivo;
    if (!DbLocal::copiarBanco(banco, temporario, &motivo, continuar))
        return falhar(erro, motivo);
    if (continuar && !continuar()) {
        QFile::remove(temporario);
        return falhar(erro, QStringLiteral("a cópia foi interrompida."));
    }
    // A cópia fica sem cifra na pasta: o token e a chave dos dados (onde não há cofre) saem antes dela ganhar o nome
    if (!Segredos::limparCopia(temporario, &motivo)) {
        QFile::remove(temporario);
        return falhar(erro, motivo);
    }

    if (QFile::exists(destino) && !QFile::remove(destino)) {
        QFile::remove(temporario);
        return falhar(erro, QStringLiteral("não foi possível substituir %1.").arg(nome));
    }
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        return falhar(erro, QStringLiteral("não foi possível gravar %1.").arg(nome));
    }

    // As cópias anteriores do mesmo dia do mês (deste mês ou de outro), e sobras de cópias interrompidas
    const QStringList antigas =
        dir.entryList({QStringLiteral("db-%1-*.db").arg(dia), QStringLiteral("db-%1-*.db.tmp").arg(dia)}, QDir::Files);
    for (const QString &antiga : antigas)
        if (antiga != nome)
            QFile::remove(dir.filePath(antiga));
    return true;
}
