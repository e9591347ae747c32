/*
 * Reduces the answer to a question to a bool, and sends a result text to informar or avisar by its
 * success flag.
 */
#include "comuns/TextoPuro.h"

namespace TextoPuro {

bool confirmar(QWidget *pai, const QString &titulo, const QString &texto)
{
    return perguntar(pai, titulo, texto) == QMessageBox::Yes;
}

void resultado(QWidget *pai, bool ok, const QString &titulo, const QString &texto)
{
    if (ok)
        informar(pai, titulo, texto);
    else
        avisar(pai, titulo, texto);
}

} // namespace TextoPuro
