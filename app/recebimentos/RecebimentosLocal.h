#pragma once

#include <QString>

// O que o recebimento à mão pede ao serviço de recebimentos para as cobranças PIX de um grupo do mês.
namespace RecebimentosLocal {

// Cancela no serviço as cobranças PIX ainda ativas do grupo ("C-id" ou "U-id") e do mês, menos a de id
// manter (vazio = nenhuma); devolve quantos cancelamentos foram pedidos
int cancelarAbertas(const QString &referencia, const QString &competencia, const QString &manter);

} // namespace RecebimentosLocal
