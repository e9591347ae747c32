#pragma once

#include "comum/documentos/ModelosDocumento.h"

#include <QList>
#include <QString>

// Os contextos de documento do tarvelo e o catálogo de campos de cada um (o vocabulário dos modelos).
namespace CamposDocumento {

// "Contrato", "Lançamento (recibo)", ...; código desconhecido (e "pessoa") dá "Pessoa"
QString rotuloDoContexto(const QString &contexto);
// Os campos do contexto na ordem do menu do editor, com o bloco comum (meus dados e datas) por último
QList<ModelosDocumento::Campo> camposDoContexto(const QString &contexto);

} // namespace CamposDocumento
