#pragma once

#include <QString>

// Configura o cliente do serviço de recebimentos para o tarvelo: o nome, a impressão digital aceita da chave
// do serviço, os pedidos pela API web e o texto próprio do prazo do PIX.
namespace RecebimentosTarvelo {

void configurar();
// A impressão digital aceita, da configuração da compilação
QString impressaoDaChave();

} // namespace RecebimentosTarvelo
