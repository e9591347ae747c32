/*
 * Orders table cells by their text through the shared Agrupador comparison.
 */
#include "comuns/ItemDeTexto.h"

#include "comuns/Agrupador.h"

bool ItemDeTexto::operator<(const QTableWidgetItem &outro) const
{
    return Agrupador::dasListas().comparar(text(), outro.text()) < 0;
}
