#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

// O que as cobranças no banco pedem ao livro. O livro chama o recebimento (cancelarAbertas depois de um
// recebimento à mão) e a inclusão de volta fecharia um ciclo entre as pastas: quem enxerga os dois (a partida)
// entrega a função; os testes e as medições também.
namespace RecebimentosLocal {

// A regra de atraso do grupo do mês que vai como "encargos" da cobrança (Cobrancas::regraDoAtrasoParaPix);
// sem ela a cobrança vai sem encargos
using RegraDoAtraso = std::function<QJsonObject(const QString &referencia, const QString &competencia)>;
void definirRegraDoAtraso(RegraDoAtraso regra);

} // namespace RecebimentosLocal
