#pragma once

class QWidget;

// O encerramento do contrato com o acerto de saída.
namespace Rescisao {

// O diálogo do acerto; verdadeiro quando o contrato foi encerrado
bool executar(QWidget *pai, int idContrato);

} // namespace Rescisao
