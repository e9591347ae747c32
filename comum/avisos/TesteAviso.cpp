#include "comum/avisos/TesteAviso.h"

// Provisório: o teste dos avisos chega com os avisos.
namespace TesteAviso {
bool valorParaCentavos(const QString &, qint64 *) { return false; }
QString numeroWhatsApp(const QString &) { return QString(); }
} // namespace TesteAviso
