#pragma once

#include "nfse/Nfse.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// As notas já emitidas das linhas de um mês. Uma linha pode crescer depois da sua nota (uma taxa lançada
// depois, uma cota a mais): a diferença vira uma nota própria. E uma nota emitida cuja linha mudou ou saiu do
// mês (um repasse desfeito) continua listada, para ser vista e cancelada.
namespace Nfse {

// A chave de uma linha e das notas dela: a cota, ou a pessoa nas linhas sem cota
inline int chaveDaLinha(const Linha &linha) { return linha.id_cota > 0 ? linha.id_cota : linha.id_pessoa; }

// O que as notas emitidas de cada linha somam no ambiente (todas, não só a última), pela chave da linha
// (id_cota, ou id_pessoa nas linhas sem cota)
QHash<int, double> valoresEmitidos(int grupoEmissor, const QString &competencia, const QString &ambiente);
// O mesmo para uma linha só, com os números das notas emitidas dela em *numeros (na ordem da emissão)
double valorEmitido(int grupoEmissor, const Linha &linha, const QString &competencia, const QString &ambiente,
                    QStringList *numeros = nullptr);
// O total da linha menos o que as notas dela somam; 0 quando ela não tem nota emitida
double diferenca(const Linha &linha, double emitido);
// A linha ainda pede nota: sem nota emitida, ou com o total acima do que as suas notas emitidas somam (`emitido`,
// pela chave dela em valoresEmitidos). A última nota sozinha não diz: pode ser uma diferença cancelada ou recusada
bool pedeNota(const Linha &linha, double emitido);
// A linha da nota da diferença: só o que passou do emitido (o das notas `numeros`), numa cobrança, dito na descrição
Linha linhaDaDiferenca(const Linha &linha, double emitido, const QStringList &numeros);
// As notas emitidas do mês que nenhuma das linhas mostra (a linha saiu, ou a nota não é mais a última dela), como
// linhas que só mostram a nota: o valor é o da nota
QList<Linha> notasForaDasLinhas(int grupoEmissor, const QString &competencia, const QString &ambiente,
                                const QList<Linha> &linhas);

} // namespace Nfse
