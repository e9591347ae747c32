#pragma once

#include "financeiro/ContasPagar.h"
#include "financeiro/Repasses.h"

#include <QHash>
#include <QList>
#include <QString>

// O que as contas a pagar dos repasses dividem entre o leitor das contas, a geração do mês e quem muda o líquido de um
// repasse: a conta ainda não paga segue o repasse dela.
namespace ContasDosRepasses {

// Uma conta de repasse como gravada
struct Gravada
{
    int id = 0;
    bool paga = false;
    double valor = 0;
};

// A chave "mês|contrato|proprietário" em partes; falso quando não é a de uma conta de repasse
bool partesDaChave(const QString &chave, QString *mes, int *idContrato, int *idPessoa);

// As linhas dos repasses pela chave de cada uma (só as com proprietário)
QHash<QString, Repasses::Linha> porChave(const QString &competencia, const QList<Repasses::Linha> &linhas);

// As contas em aberto das chaves dadas seguem as linhas dos seus repasses: a do repasse ainda não feito vai ao líquido
// dele; a que ficou sem o que pagar (líquido de zero ou menos, ou sem linha no mês) sai; a do repasse feito fica.
// Quantas saíram em *removidas. Falso na primeira falha, com o texto do banco em *motivo e *aoTirar verdadeiro quando
// foi ao tirar as que saem
bool ajustar(const QHash<QString, Gravada> &contas, const QHash<QString, Repasses::Linha> &linhas, int *removidas,
             QString *motivo, bool *aoTirar);

// As contas de repasse ainda não pagas da lista ficam com o valor de hoje do repasse (o do leitor das contas)
void valoresDeHoje(QList<ContasPagar::Conta> &contas);

} // namespace ContasDosRepasses
