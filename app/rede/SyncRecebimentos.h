#pragma once

// Os recebimentos de lançamentos num lote recebido (só para dentro de app/rede). Receber é um passo só:
// o lançamento fica pago (com o valor do parcial) e o restante, quando há, nasce logo atrás. Coluna a
// coluna, as regras de conflito misturariam dois recebimentos do mesmo lançamento, ou um recebimento e
// uma mudança do valor feitos sem um ver o outro; aqui o lançamento termina inteiro e igual em todos os
// computadores, e quem precisa fica sabendo.

#include "rede/SyncAplicacao.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace SyncRecebimentos {

// Antes de aplicar: os recebimentos que o lote traz e os restantes deles, em qualquer ordem dentro do lote
void lerDoLote(SyncAplicacao::Aplicacao &ap, const QJsonArray &mudancas);

// O que fazer com uma mudança de lancamentos antes das regras de conflito
struct Decisao
{
    bool pular = false;   // a mudança não entra aqui (um recebimento que não valeu, ou o que saiu dele)
    bool semAvisoDoValor = false; // o valor é acertado depois do lote: o aviso de valor mantido ou trocado não sai
};
// Falso, com ap.erro, quando o banco recusa; a aplicação inteira volta
bool antesDaMudanca(SyncAplicacao::Aplicacao &ap, const QString &operacao, const QJsonObject &k, const QJsonObject &c,
                    qint64 base, Decisao *decisao);

// Depois da última mudança: o lançamento com recebimento e valor mudados sem um ver o outro fica com o
// recebido e, do valor, o que falta em aberto (ou o recebido a mais dito); falso, com ap.erro, quando o banco recusa
bool depoisDasMudancas(SyncAplicacao::Aplicacao &ap);

} // namespace SyncRecebimentos
