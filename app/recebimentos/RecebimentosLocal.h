#pragma once

#include "comum/recebimentos/OndrelRecebimentos.h"
#include "recebimentos/ContasRecebimento.h"

#include <QString>

class QNetworkAccessManager;

// O lado do programa das cobranças PIX criadas no serviço de recebimentos (contas com baixa automática): a
// conta de cada grupo do mês ("C-" + contrato ou "U-" + cota, com a competência), o ambiente do serviço, a
// cobrança nova ou a que já foi pedida, a situação de cada uma e o cancelamento das que ficaram em aberto
// quando o mês foi recebido à mão. Todo o SQL de recebimento_cobrancas fica aqui.
namespace RecebimentosLocal {

// A conta que recebe o grupo: a padrão do condomínio da cota ("U-"), a da imobiliária para as outras
// referências; a conta vazia (id 0) quando a cota ou o seu grupo não existe
ContasRecebimento::Conta contaDaReferencia(const QString &referencia);

// "sandbox" só quando o valor gravado é exatamente esse; senão "producao"
QString ambienteEmUso();
// Pede o nível de alterar em Cobranças; falso com a recusa ou o texto do banco quando não gravou (o
// ambiente em uso fica o de antes)
bool gravarAmbiente(const QString &ambiente, QString *erro = nullptr);

// Vale buscar pagamentos: há conta automática ligada, cobrança aberta no serviço ou baixa dos últimos 90 dias
bool valeBuscarPagamentos();

// Cria (ou reaproveita) a cobrança do grupo do mês no banco; a conclusão roda uma vez, na hora ou na resposta
void cobrar(QNetworkAccessManager *rede, const QString &referencia, const QString &competencia, qint64 valorCentavos,
            OndrelRecebimentos::Fim fim);

// Grava a situação informada pelo serviço em toda linha dessa cobrança; falso quando não gravou (o texto do
// banco em *erro; quem está numa transação a desfaz). Sem o número da cobrança não há o que gravar: verdadeiro.
bool atualizarSituacao(const QString &cobrancaId, const QString &status, QString *erro = nullptr);

// Cancela no serviço as cobranças ainda ativas do grupo e do mês, menos a de id manter (vazio = nenhuma);
// devolve quantos cancelamentos foram pedidos, sem esperar as respostas
int cancelarAbertas(const QString &referencia, const QString &competencia, const QString &manter);

} // namespace RecebimentosLocal
