#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Pergunta ao usuário se aprova o pedido de outro computador para entrar na rede.
namespace PedidoEntrada {

void perguntar(QWidget *parent, const QString &pedidoId, const QString &nome, const QByteArray &chavePublica);

} // namespace PedidoEntrada
