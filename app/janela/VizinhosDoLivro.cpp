/*
 * Gives "Gerar o mês" two callbacks over the contract adjustments: one counts those of the month,
 * the other shows them in a modal dialog.
 */
#include "janela/VizinhosDoLivro.h"

#include "contratos/Reajustes.h"
#include "contratos/ReajustesDialog.h"

GerarMesDialog::ReajustesDoMes VizinhosDoLivro::reajustesDoMes()
{
    GerarMesDialog::ReajustesDoMes r;
    r.pendentes = [](const QDate &mes) { return int(Reajustes::doMes(mes).size()); };
    r.abrir = [](QWidget *pai, const QDate &mes) {
        ReajustesDialog dialogo(pai);
        dialogo.mostrarMes(mes);
        dialogo.exec();
    };
    return r;
}
