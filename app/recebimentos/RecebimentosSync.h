#pragma once

#include <QObject>
#include <QStringList>

class QNetworkAccessManager;

// Busca no serviço de recebimentos os PIX pagos e dá baixa nos lançamentos em aberto.
namespace RecebimentosSync {

// Avisos do processo inteiro sobre as baixas automáticas, mostrados pela janela principal
class Notificador : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void baixasFeitas(int quantidade, bool algumaDeTeste, const QStringList &detalhes);
    void aviso(const QString &texto);
};

Notificador *notificador();
// Uma busca agora (ou nada, quando não é tarefa deste computador ou já há uma rodando)
void sincronizar(QNetworkAccessManager *rede);

} // namespace RecebimentosSync
