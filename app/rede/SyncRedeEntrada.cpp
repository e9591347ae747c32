// Ligar a rede, pedir para entrar, entrar com a senha do backup e guardar a entrada.
#include "rede/SyncRede.h"

QString SyncRede::impedimentoParaLigar() const { return QString(); }

void SyncRede::ligar(const QString &, Conclusao aoTerminar)
{
    if (aoTerminar)
        aoTerminar(false, QStringLiteral("Ligar a rede ainda não está disponível nesta versão."));
}

QString SyncRede::codigoDoPedido(const QByteArray &, const QString &) { return QString(); }
