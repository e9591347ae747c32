/*
 * Puts a Qt message handler in front of the current one, storing each text before passing it on;
 * the list keeps growing until the test clears it.
 */
#include "CapturaDeLog.h"

#include <QtGlobal>

namespace CapturaDeLog {

namespace {
QtMessageHandler g_anterior = nullptr;
bool g_ligada = false;

void guardar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    mensagens().append(texto);
    if (g_anterior)
        g_anterior(tipo, contexto, texto);
}
} // namespace

QStringList &mensagens()
{
    static QStringList linhas;
    return linhas;
}

void ligar()
{
    // Installing twice would save guardar as its own predecessor and make it call itself
    // endlessly.
    if (g_ligada)
        return;
    g_anterior = qInstallMessageHandler(guardar);
    g_ligada = true;
}

void desligar()
{
    if (!g_ligada)
        return;
    qInstallMessageHandler(g_anterior);
    g_anterior = nullptr;
    g_ligada = false;
}

} // namespace CapturaDeLog
