#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// Como um recebimento fica no livro e anda na rede: uma alteração só do lançamento (o pago, o dia, o
// recebido, a forma e, no parcial, o valor) e, quando sobra o que pagar, o restante logo atrás, uma
// inclusão que aponta para ele por id_origem. O recebimento à mão, a baixa do PIX, o corte dos lotes e a
// aplicação de um lote recebido leem a forma daqui: um recebimento que não vale na rede sai inteiro, com
// os restantes dele, só porque todos a escrevem e a leem do mesmo jeito.
namespace FormaDoRecebimento {

// Põe o lançamento pago, só enquanto ainda em aberto (sem linha mexida: outro já recebeu). Os valores, na
// ordem: pago_em ("yyyy-MM-dd"), valor_pago, forma_pagamento, o valor (só no parcial) e o id
QString comandoDoPago(bool parcial);
// O restante de um lançamento, em aberto, com o mesmo encargo e o mesmo repasse e " (restante)" na
// descrição. Os valores, na ordem: o id novo, o valor do restante, o vencimento (nulo: o do lançamento),
// criado_em, a multa já cobrada (1 ou 0; nulo: a do lançamento) e o id de origem
QString comandoDoRestante();

// As colunas que o recebimento (e o desfazer dele) grava no lançamento
const QSet<QString> &colunas();
// As colunas recebidas (uma alteração) põem o lançamento pago
bool poePago(const QJsonObject &c);
// O lançamento de que a inclusão é o restante (0: não é restante)
qint64 origem(const QJsonObject &c);

// Para o corte dos lotes, numa linha de sync_mudancas: o lançamento em que a mudança mexe e, na inclusão
// de um restante, o lançamento de origem (expressões SQL; NULL quando não se aplicam)
QString lancamentoDaMudanca();
QString origemDaMudanca();

} // namespace FormaDoRecebimento
