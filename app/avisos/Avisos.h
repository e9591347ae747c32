#pragma once

#include <QString>

#include <functional>

// Avisos automáticos: lembretes antes do vencimento e cobranças dos atrasados, por e-mail e WhatsApp.
namespace Avisos {

// Uma passada sobre o que vence hoje; automática (manual falso) só sai entre 7h e 20h59.
// aoTerminar (pode ser vazio) recebe enviados e falhas, uma vez.
void rodar(std::function<void(int enviados, int falhas)> aoTerminar, bool manual);

// O número para mandar WhatsApp a partir do celular do cadastro; vazio quando não serve. Só os dígitos
// contam: com "+" na frente, 55 e 12 ou 13 dígitos vão como estão, senão "+" e os dígitos (8 a 15); sem
// "+", 10 ou 11 dígitos ganham o 55 do Brasil, mais que isso vão como estão, menos não serve.
QString numeroWhatsApp(const QString &celular);

} // namespace Avisos
