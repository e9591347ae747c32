#pragma once

#include <QString>

class QWidget;

namespace OndrelTexto {

// O nome de um campo no seu formulário, para as mensagens sobre ele ("Vencimento"): o rótulo que aponta
// para ele ou o da linha do formulário em que ele está (com outros campos ao lado: "Início:", o campo e o
// prazo), sem o "&" e os dois-pontos; vazio quando não há
QString nomeDoCampo(const QWidget *campo);

} // namespace OndrelTexto
