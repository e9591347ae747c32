/*
 * Splits a payment between charges and principal and returns what stays open, by plain arithmetic
 * on its arguments with no stored state.
 */
#include "comuns/Imputacao.h"

#include <algorithm>

Imputacao::Divisao Imputacao::dividir(qint64 valor, qint64 encargos, qint64 recebido, Falta falta)
{
    Divisao d;
    encargos = std::max<qint64>(encargos, 0);
    recebido = std::max<qint64>(recebido, 0);
    d.parcial = recebido < valor || (falta == Falta::DoDevido && recebido < valor + encargos);
    if (!d.parcial) {
        d.valorPago = valor;
        // Under DoValor, 10100 received on 10000 plus 300 closes the debt with encargosPagos 100.
        d.encargosPagos = std::clamp<qint64>(recebido - valor, 0, encargos);
        return d;
    }
    if (encargos == 0) {
        // Em dia: o recebido fica como o valor, e o que falta, com o mesmo vencimento
        d.valorPago = recebido;
        d.restante = valor - recebido;
        return d;
    }
    // With valor 10000, encargos 300 and recebido 5000: encargosPagos 300, valorPago 4700,
    // restante 5300.
    d.encargosPagos = std::min(recebido, encargos);
    d.valorPago = recebido - d.encargosPagos;
    d.restante = valor + encargos - recebido;
    d.restanteVenceNoPagamento = true;
    return d;
}
