#pragma once

#include <QString>

// As cobranças: formas de pagamento e o que o recebimento mostra.
namespace Cobrancas {

// O nome da forma de pagamento (também as de PIX automático e de teste); o código sem nome volta igual
QString nomeDaForma(const QString &forma);

} // namespace Cobrancas
