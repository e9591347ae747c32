#pragma once

#include <QString>
#include <string>

// Peças internas do núcleo da NFS-e, divididas entre a validação, a montagem da DPS e o cancelamento.
// Não fazem parte da interface: só os arquivos de comum/nfse as incluem.
namespace NfseCore {

struct Cancelamento;
struct Certificado;
struct Dados;

namespace Interno {

// Um valor em reais ("123.45", "123.4", "123") em centavos; falso quando não é um número sem sinal com
// até duas casas decimais ou quando passa de `digitosInteiros` dígitos antes do ponto
bool centavos(const std::string &valor, int digitosInteiros, long long *resultado);

// Centavos como o XML pede: dois decimais e ponto ("1234.50")
std::string textoDeCentavos(long long centavos);

// A soma das cobranças da cota em centavos; falso quando uma delas não é um valor válido
bool somaDasCobrancas(const Dados &d, long long *total);

// Os problemas do pedido de cancelamento, um por linha; `documento` é o CNPJ ou CPF do certificado
QString validarCancelamento(const Cancelamento &c, const std::string &documento);

// Solta a chave aberta pela assinatura para este certificado (chamada quando a chave é apagada)
void esquecerChave(const Certificado *certificado);

} // namespace Interno
} // namespace NfseCore
