#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Num computador da rede: outro computador pede para entrar. Mostra quem pede, o aviso que o servidor
// mandou com o pedido (quando manda) e o código que ele vê, e aprova, recusa ou deixa para depois (o
// pedido volta na próxima conferência).
class PedidoEntrada
{
public:
    static void perguntar(QWidget *parent, const QString &pedidoId, const QString &nome, const QByteArray &chavePublica,
                          const QString &aviso = QString());
};
