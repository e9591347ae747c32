#pragma once

#include <functional>

// Avisos automáticos: lembretes antes do vencimento e cobranças dos atrasados, por e-mail e WhatsApp.
namespace Avisos {

// Uma passada sobre o que vence hoje; automática (manual falso) só sai entre 7h e 20h59.
// aoTerminar (pode ser vazio) recebe enviados e falhas, uma vez.
void rodar(std::function<void(int enviados, int falhas)> aoTerminar, bool manual);

} // namespace Avisos
