#pragma once

#include <QList>
#include <QPair>
#include <QString>

// O que a tela das notas (e o cartão do início) lê do banco além das linhas do mês.
namespace Nfse {

// Os condomínios ativos (id, nome), pelo nome: os emissores acima de 0
QList<QPair<int, QString>> condominiosAtivos();
// O CEP de quem emite (o proprietário, o Meu Cadastro ou o condomínio), aparado; vazio quando não há
QString cepDoEmitente(int grupoEmissor);

} // namespace Nfse
