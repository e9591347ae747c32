#pragma once

class QObject;

// Assinatura eletrônica dos documentos guardados.
namespace Assinatura {

// Confere os pedidos que aguardam assinatura: 90 s depois e a cada 30 minutos, com timer e
// cliente filhos do pai (a janela principal)
void iniciarAcompanhamento(QObject *pai);

} // namespace Assinatura
