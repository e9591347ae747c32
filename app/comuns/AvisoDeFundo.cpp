/*
 * Routes a notice through one shared object: if something is connected to its signal, the signal
 * carries it; otherwise a box opens on tela, its kind chosen by problema.
 */
#include "comuns/AvisoDeFundo.h"

#include "comuns/TextoPuro.h"

#include <QMetaMethod>

AvisoDeFundo &AvisoDeFundo::instancia()
{
    static AvisoDeFundo unica;
    return unica;
}

void AvisoDeFundo::avisar(QWidget *tela, bool problema, const QString &titulo, const QString &texto)
{
    AvisoDeFundo &eu = instancia();
    if (eu.isSignalConnected(QMetaMethod::fromSignal(&AvisoDeFundo::aviso))) {
        Q_EMIT eu.aviso(problema, titulo, texto);
        return;
    }
    if (problema)
        TextoPuro::avisar(tela, titulo, texto);
    else
        TextoPuro::informar(tela, titulo, texto);
}
