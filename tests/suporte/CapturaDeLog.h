#pragma once

#include <QStringList>

// Guarda as linhas do registro de mensagens durante um teste (e as repassa ao manipulador anterior),
// para conferir o que foi ou não foi escrito no log.
namespace CapturaDeLog {

void ligar();
void desligar();
QStringList &mensagens();

} // namespace CapturaDeLog
