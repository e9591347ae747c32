#pragma once

#include <QList>
#include <QString>

// As vistorias dos imóveis (entrada, saída, intermediária).
namespace Vistorias {

// Uma linha de reparo para o acerto de saída: "Reparo: ..." e o valor em reais
struct Reparo
{
    QString texto;
    double valor = 0;
};

// Os reparos da última vistoria de saída do contrato; vazia quando não há
QList<Reparo> reparosParaAcerto(int idContrato);

} // namespace Vistorias
