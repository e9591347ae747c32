#include "rede/SyncRede.h"

#include "banco/SyncLocal.h"

#include <QSqlQuery>
#include <QVariant>

// Ponto de extensão: a sincronização chega com o subsistema de rede. Até lá este computador
// não está em rede (ou está, se o banco disser), e faz as tarefas quando é o responsável.

SyncRede &SyncRede::instancia()
{
    static SyncRede *rede = new SyncRede;
    return *rede;
}

void SyncRede::iniciar(QNetworkAccessManager *) {}

void SyncRede::usarNome(const QString &) {}

void SyncRede::sincronizar(std::function<void(bool, const QString &)> concluido)
{
    if (concluido)
        concluido(false, QStringLiteral("Este computador não está em uma rede."));
}

QString SyncRede::textoDoEstado() const { return QString(); }

bool SyncRede::tarefaDesteComputador()
{
    if (SyncLocal::computador() <= 0)
        return true;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT valor FROM sync_estado WHERE chave = 'responsavel'"));
    return q.exec() && q.next() && q.value(0).toString() == QLatin1String("1");
}

QString SyncRede::textoSoResponsavel(const QString &tarefa)
{
    return tarefa
           + QStringLiteral(" é feito pelo computador RESPONSÁVEL da rede (Configurações → Usuários e rede), para não sair "
                            "em dobro. O resultado chega a este computador pela rede.");
}

bool SyncRede::redeVisivel()
{
    return SyncLocal::computador() > 0 || qEnvironmentVariable("TARVELO_REDE_TESTE") == QLatin1String("1");
}
