#pragma once

#include <QString>

namespace Versao {
// O texto de versão do programa, mostrado na barra de status e dado à busca de versão nova.
inline QString texto() { return QStringLiteral("0.0.24"); }
} // namespace Versao
