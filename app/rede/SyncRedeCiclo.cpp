// Partida, tique, ciclo, envio dos lotes e recebimento.
#include "rede/SyncRede.h"

#include "rede/SyncLotes.h"

void SyncRede::iniciar(QNetworkAccessManager *gerenciador)
{
    if (gerenciador)
        m_gerenciador = gerenciador;
}

void SyncRede::tique() {}

void SyncRede::sincronizar(Conclusao aoTerminar)
{
    if (aoTerminar)
        aoTerminar(false, QStringLiteral("Este computador não está em rede."));
}

void SyncRede::depoisDosArquivos(std::function<void(bool, const QString &, bool)> aoTerminar)
{
    if (aoTerminar)
        aoTerminar(true, QString(), false);
}

void SyncRede::fimDoCiclo(bool, const QString &, bool, Conclusao) {}

void SyncRede::enviar(Conclusao) {}

void SyncRede::enviarLote(Conclusao) {}

void SyncRede::receber(Conclusao) {}
