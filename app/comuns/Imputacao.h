#pragma once

#include <QtGlobal>

// Como um pagamento se divide numa dívida em atraso: o recebido paga primeiro a multa e os juros do dia (o Código
// Civil imputa o pagamento primeiro nos juros vencidos), depois o valor. O que falta é o devido do dia menos o
// recebido, com a multa e os juros que o recebido não cobriu; desse restante a multa já está cobrada, e ele vence
// no dia do pagamento, rendendo só os juros dali em diante. A mesma regra vale no recebimento à mão e na baixa
// automática do PIX: tudo em centavos.
namespace Imputacao {

// Quando o recebido deixa um restante em aberto
enum class Falta {
    // Só quando não cobre o valor: receber à mão o valor sem parte da multa e dos juros é um desconto combinado
    DoValor,
    // Quando não cobre o devido do dia (valor, multa e juros): na baixa automática ninguém combinou desconto
    DoDevido,
};

struct Divisao
{
    bool parcial = false;                  // sobra um restante em aberto
    qint64 encargosPagos = 0;              // a multa e os juros que o recebido pagou
    qint64 valorPago = 0;                  // a parte do valor que o recebido pagou (o valor que fica no pago)
    qint64 restante = 0;                   // o que fica em aberto, num lançamento novo
    bool restanteVenceNoPagamento = false; // atrasado: o restante vence no dia do pagamento, com a multa já cobrada
};

// `valor` é o da dívida, `encargos` a multa e os juros dela no dia do pagamento (0 em dia) e `recebido` o que entrou
Divisao dividir(qint64 valor, qint64 encargos, qint64 recebido, Falta falta);

} // namespace Imputacao
