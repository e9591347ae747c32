#pragma once

#include "lancamentos/Lancamentos.h"

#include <QList>
#include <QString>

namespace Lancamentos {

// A unidade de condomínio que a geração deixa sem lançar por não ter quem pague: a cota do mês dela (a sua
// parte no rateio ou a cota fixa), que não é cobrada de ninguém nem passa para as outras unidades
struct SemPagador
{
    qint64 id_imovel = 0;
    double valor = 0;
};
// As propostas do mês (propostasDoMes) e, em *semPagador, as unidades que ficaram de fora por não ter quem pague
QList<Proposta> propostasDoMes(const QString &competencia, QList<SemPagador> *semPagador);

} // namespace Lancamentos
